#pragma once
// The shape items of a page's shape tree: the common base (AShape), ordinary shapes (p:sp),
// pictures (p:pic), connectors (p:cxnSp) and groups (p:grpSp, and the page's p:spTree itself).
//
// Import runs in three steps: the page's tree loads its element into items (no editor object yet);
// when the page exists, the tree builds every item's editor object through the page's shape builder
// (Read); last the tree's connectors glue their ends to the shapes now on the page. Export runs in
// two: the tree makes one item per editor object of the page, in drawing order, and lets it take what
// it needs from the object (Write); then it asks each item for its element (SaveXml).
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <ostream>
#include <vector>

#include "drawingml/RectD.h"
#include "pptx/PageContext.h"

class CPTextStyle;

namespace dgxio {
class AShape;
class Group;
class Shape;
class Connection;
}  // namespace dgxio

namespace msox::ooxml::pml::_2006::main {
class C_CT_ApplicationNonVisualDrawingProps;
class C_CT_Connector;
class C_CT_GroupShape;
class C_CT_Picture;
class C_CT_Shape;
}  // namespace msox::ooxml::pml::_2006::main

namespace msoxie {

class Connector;
class Group;
class TextBody;

/// Set to 1 on every placeholder shape's own attributes.
inline constexpr std::int32_t kPropertyPlaceholder = 511;

/// Names an element of the PresentationML main namespace (prefix "pml").
void SetPmlElementName(sbind::Element* e, std::string_view local);

/// Makes the editor object a shape's geometry asks for at `bounds` (left, top, right, bottom): a
/// free form for custom geometry and for presets drawn from their own definition, the editor's type
/// for presets that have one, a rectangle otherwise. Null when the builder makes nothing.
CPRef<CPSlideObject> MakeObjectByGeometry(AShapeBuilder* builder, dgxio::Shape* shape, const double bounds[4]);

/// The editor's line and connector shape types (32 straight, 33 to 40 bent and curved).
bool IsConnectorShapeType(std::int32_t type);

/// The base of the shape items of a page.
class AShape : public PItem {
public:
  /// A shape item without a drawing-model item (the page's own stand-ins).
  AShape(PartRoot* root, AShapeContext* context);
  AShape(PartRoot* root, AShapeContainer* container, AShapeContext* context, dgxio::AShape* drawingItem);
  ~AShape() override;

  AShapeContext* GetContext() const { return context; }
  AShapeContainer* GetContainer() const { return container; }
  void SetContainer(AShapeContainer* c) { container = c; }
  PlaceholderInfo* GetPlaceholder() const { return placeholder; }
  /// Makes the shape a placeholder (its information item on first use).
  PlaceholderInfo* EnsurePlaceholder();
  AShape* GetInheritedShape() const { return inheritedShape; }
  CPSlideObject* GetEditorObject() const { return editorObject.get(); }
  void SetEditorObject(CPRef<CPSlideObject> o) { editorObject = std::move(o); }
  std::optional<std::int32_t> GetEditorId() const { return editorId; }
  dgxio::AShape* GetDrawingItem() const { return drawingItem; }
  /// The p:cNvPr id of the drawing-model item; none without one.
  std::optional<std::int32_t> GetDrawingId() const;
  /// The frame (left, top, right, bottom in points) with its flag.
  std::optional<dgxio::RectD> GetFrame() const { return frame; }
  void SetFrame(const dgxio::RectD& r) { frame = r; }
  TextBody* GetTextBody() const { return textBody; }
  dgxio::AttrSet& GetOwnAttributes() { return ownAttributes; }
  /// The group item holding this shape; null at the top of a page's tree.
  Group* GetParentGroup() const { return parentGroup; }
  void SetParentGroup(Group* g) { parentGroup = g; }
  /// The top-level group of the tree this shape belongs to (itself for a top-level group).
  Group* GetTree();

  /// Lets go of the editor object (before the shape is built again on another page).
  virtual void ReleaseEditorObjects();
  /// Makes the editor object through the builder and hands the shape to its container. The base
  /// makes a rectangle at the frame and lets the context apply the placeholder and the attributes.
  virtual void Read(AShapeBuilder* builder);
  /// The inherited placeholders' list styles (farthest first), then the shape's own.
  virtual void ApplyTextStyle(CPTextStyle* style);
  /// The shape's own drawing properties.
  virtual void ApplyOwnAttributes(dgxio::AttrSet& set);
  /// The inherited placeholder's attributes, then the shape's own; without one, no fill and no line
  /// under the shape's own.
  virtual void ApplyAttributes(dgxio::AttrSet& set);
  /// Export of one editor object (nothing in the base).
  virtual void Write(CPSlideObject* object);
  /// The shape's element (p:sp, p:pic, p:cxnSp, p:grpSp), or null.
  virtual std::unique_ptr<sbind::Element> SaveXml();
  /// One line naming the kind and the id (nothing in the base).
  virtual std::wostream& Dump(std::wostream& out);

  // Shared by the kinds.
  /// Reads the p:ph of a p:nvPr; nothing without one.
  void LoadPlaceholder(const msox::ooxml::pml::_2006::main::C_CT_ApplicationNonVisualDrawingProps* nvPr);
  /// The frame from the transform, else from the inherited placeholder; the inherited shape.
  void ResolveFrame();
  /// Export: takes the object (one reference), its id, the page's next shape id and its attributes;
  /// false for a null object.
  bool Bind(CPSlideObject* object);
  /// Export: the object's combined attributes (its own when the combination fails) into the own set.
  void TakeAttributes();
  /// Export: the object's bounds and rotation into the frame and the drawing-model transform.
  void TakeFrame();
  /// Export: the placeholder information of an object with a placeholder kind.
  void CollectPlaceholder();

protected:
  /// The frame as the builder takes it, and the rotation of the transform (without one, that of
  /// the placeholder the frame came from; else 0).
  void FrameAndRotation(double bounds[4], float& rotation) const;
  /// The rotation of the transform, else the one taken with the frame from above; 0 without either.
  float FrameRotation() const;
  /// Applies the build set to the object's attribute set and tells the drawing the import's
  /// attributes are in.
  void ApplyBuildSet(dgxio::AttrSet& set);
  /// Registers the editor object's id with the page and turns the object.
  void TakeEditorObject(float rotation);
  /// The placeholder's element of a p:nvPr (null when the shape is no placeholder).
  void SavePlaceholder(msox::ooxml::pml::_2006::main::C_CT_ApplicationNonVisualDrawingProps& nvPr) const;

  CPRef<CPSlideObject> editorObject;
  AShapeContainer* container = nullptr;
  AShapeContext* context;
  dgxio::AShape* drawingItem = nullptr;
  PlaceholderInfo* placeholder = nullptr;
  AShape* inheritedShape = nullptr;
  std::optional<std::int32_t> editorId;
  std::optional<dgxio::RectD> frame;
  /// The rotation of the placeholder whose frame the shape took (it has no transform of its own).
  float inheritedRotation = 0.0f;
  dgxio::AttrSet ownAttributes;
  TextBody* textBody = nullptr;
  Group* parentGroup = nullptr;
};

/// An ordinary shape (p:sp).
class Shape : public AShape {
public:
  Shape(PartRoot* root, AShapeContainer* container, AShapeContext* context, dgxio::Shape* shape);

  virtual void Load(const msox::ooxml::pml::_2006::main::C_CT_Shape* element);
  void Read(AShapeBuilder* builder) override;
  void Write(CPSlideObject* object) override;
  std::unique_ptr<sbind::Element> SaveXml() override;
  std::wostream& Dump(std::wostream& out) override;
  dgxio::Shape* GetShape() const { return shape; }

protected:
  dgxio::Shape* shape;
  /// The preset ordinal of a line or connector preset (a:prstGeom of `line`, `straightConnector1`,
  /// the bent and curved connectors ...), which the drawing item reads as an editor connector type.
  std::optional<std::int32_t> connectorPreset;
};

/// A picture (p:pic): always a picture frame (75) in the editor, always a rectangle in the file.
class Picture : public AShape {
public:
  Picture(PartRoot* root, AShapeContainer* container, AShapeContext* context, dgxio::Shape* shape);

  virtual void Load(const msox::ooxml::pml::_2006::main::C_CT_Picture* element);
  void Read(AShapeBuilder* builder) override;
  void Write(CPSlideObject* object) override;
  std::unique_ptr<sbind::Element> SaveXml() override;
  std::wostream& Dump(std::wostream& out) override;
  dgxio::Shape* GetShape() const { return shape; }

protected:
  /// Import: a linked picture, or an embedded one the store refused, kept on the object's own
  /// attributes (pptx/KeptPicture.h).
  void KeepUnreadPicture();
  /// Export: the p:blipFill of a kept picture; null when the object keeps none.
  std::unique_ptr<sbind::Element> SaveKeptPicture();

  dgxio::Shape* shape;
  std::u16string blipLink, blipEmbed;  // the a:blip's r:link and r:embed as read
  std::u16string keptLink, keptName, keptBytes;  // export: what the object keeps
};

/// Whether an object keeps a picture the editor could not read (written back as a p:pic).
bool HasKeptPicture(CPSlideObject* object);

/// A connection shape (p:cxnSp), whose ends are glued to shapes of the same page.
class Connector : public AShape {
public:
  Connector(PartRoot* root, AShapeContainer* container, AShapeContext* context, dgxio::Shape* shape);

  virtual void Load(const msox::ooxml::pml::_2006::main::C_CT_Connector* element);
  void Read(AShapeBuilder* builder) override;
  void Write(CPSlideObject* object) override;
  std::unique_ptr<sbind::Element> SaveXml() override;
  std::wostream& Dump(std::wostream& out) override;
  /// Import: glues both ends to the shapes they name (after every shape of the page exists).
  virtual void AttachConnections();
  /// Export: reads both ends' gluing into the drawing-model connections (after every object of the
  /// page has its shape id).
  virtual void CollectConnections();
  dgxio::Shape* GetShape() const { return shape; }

protected:
  void AttachEnd(dgxio::Connection* connection, std::int32_t end);
  void CollectEnd(std::int32_t end);

  dgxio::Shape* shape;
};

/// A group (p:grpSp), or the shape tree of a page (p:spTree, the same type). It reads its children
/// in document order, builds them, and on export walks the editor's group (or page) in drawing order.
class Group : public AShape, public AShapeContainer {
public:
  /// Without a drawing-model group a new root group is made in the page's scope.
  Group(PartRoot* root, AShapeContainer* container, AShapeContext* context, dgxio::Group* drawingGroup = nullptr);
  ~Group() override;

  /// Reads a p:spTree or p:grpSp: its frame, then its children (nothing for null).
  virtual void Load(const msox::ooxml::pml::_2006::main::C_CT_GroupShape* element);
  /// Builds the children of a top-level group straight onto the page: each is handed to `into`;
  /// then the connectors of the tree are glued.
  virtual void ReadChildren(AShapeBuilder* builder, AShapeContainer* into);
  /// Export of a top-level group: every object of the page in drawing order, then the connectors'
  /// ends.
  virtual void CollectPage(CPSlide* page);
  /// A new p:spTree / p:grpSp content element from the items.
  virtual std::unique_ptr<msox::ooxml::pml::_2006::main::C_CT_GroupShape> BuildElement();
  /// Indexes a child by its shape id and appends it to the children; the child is handed back to
  /// this group when it is built.
  virtual void AdoptChild(AShape* child);

  void Read(AShapeBuilder* builder) override;
  void Write(CPSlideObject* object) override;
  std::unique_ptr<sbind::Element> SaveXml() override;
  std::wostream& Dump(std::wostream& out) override;
  void ReleaseEditorObjects() override;

  // AShapeContainer: the child that handed its object back, in that order.
  void Add(AShape* shape, AShapeBuilder* builder) override;

  /// Export: the child item of one editor object, by the kind tests (group, picture, connector,
  /// shape); objects with an embedded item are skipped.
  void ExportChild(CPSlideObject* object);

  /// The shape of the tree with that shape id (this tree's shapes only; nested groups included).
  AShape* FindShapeById(std::int32_t id) const;
  /// The shape of the tree bound to that editor object id (export).
  AShape* FindShapeByEditorId(std::int32_t id) const;
  /// Called by the tree's shapes: indexes them for the tree's lookups.
  void RegisterInTree(AShape* shape);
  void AddConnectorToTree(Connector* connector);

  /// How deep groups nest: deeper ones are left out (with the open's warning).
  static constexpr int kMaxDepth = 512;

  dgxio::Group* drawingGroup;
  std::map<std::int32_t, AShape*> childrenById;
  std::vector<AShape*> children;
  std::vector<AShape*> placed;
  IDrawingGroup* editorGroup = nullptr;  // one reference
  /// The tree's own indexes (top-level group only).
  std::map<std::int32_t, AShape*> treeById;
  std::map<std::int32_t, AShape*> treeByEditorId;
  std::vector<Connector*> connectors;
  int depth = 0;
  /// Import: how many graphic frames the tree left out (top-level group only).
  std::size_t skippedFrames = 0;
  std::size_t skippedDeep = 0;

private:
  void LoadChildren(const msox::ooxml::pml::_2006::main::C_CT_GroupShape& element);
};

/// The kind tests of the export, in the order the group asks them.
bool IsGroupObject(CPSlideObject* object);
bool IsPictureObject(CPSlideObject* object);
bool IsConnectorObject(CPSlideObject* object);

/// Connection sites of shapes with four sites: DrawingML idx 0..3 to the editor's sites 2, 0, 3, 1
/// and back; other indices pass unchanged.
std::int32_t ToEditorSite(std::int32_t idx);
std::int32_t ToDrawingMLSite(std::int32_t site);

}  // namespace msoxie
