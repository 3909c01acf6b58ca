#pragma once
// What every page item (slide, notes slide, master, layout, notes master) shares: the context its
// shapes are read and written in (theme, colours, placeholders, shape registry, background), the
// container face through which built shapes land on the editor page, and the shape builder that
// makes editor objects on one page.
//
// The shape items themselves (the page's tree among them) are in pptx/Shape.h.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "document/CPSlide.h"
#include "drawingml/colour/Color.h"
#include "pptx/Item.h"

class CPCntrItem;
class CPTextStyle;

namespace dgxio {
class DrawingPart;
class ShapeFill;
class ShapeStyle;
class Theme;
}  // namespace dgxio

namespace msox::ooxml::pml::_2006::main {
class C_CT_Background;
class C_CT_CommonSlideData;
class C_CT_GroupShape;
class C_CT_Placeholder;
}  // namespace msox::ooxml::pml::_2006::main
namespace msox::ooxml::dml::_2006::main {
class C_CT_ColorMapping;
class C_CT_ColorMappingOverride;
}

namespace msoxie {

class AShape;
class AShapeBuilder;
class AShapeContext;
class BaseSlide;
class Connector;
class Group;
class PlaceholderInfo;
class SlideBackground;
class Transition;

/// The five page classes; they decide how placeholders map and take their attributes.
enum class PageClass { kSlide, kNotesSlide, kMaster, kLayout, kNotesMaster };

/// A p:ph `type` (1 title .. 16 pic) as the editor placeholder kind on a page of that class; none
/// for types the class does not map (every type on a layout).
std::optional<std::int32_t> MapPlaceholderKind(PageClass page, std::int32_t type);

/// The master's fallback for a placeholder type it does not hold itself (ctrTitle as title, the
/// content types as body); none for title, body, dt, sldNum, ftr and hdr.
std::optional<std::int32_t> FallbackPlaceholderType(std::int32_t type);

/// Notes in the run's list (for the open's warning) a colour map whose attributes do not all read.
void CheckColorMap(PartRoot* page, const msox::ooxml::dml::_2006::main::C_CT_ColorMapping* map);

/// Where built shapes go: a page puts a shape's editor object on its editor page.
class AShapeContainer {
public:
  /// A shape built with `builder` joins the container; nothing without a builder (export).
  virtual void Add(AShape* shape, AShapeBuilder* builder) = 0;

protected:
  ~AShapeContainer() = default;
};

/// Makes editor objects on one page for the shapes built through it.
class AShapeBuilder {
public:
  /// A new object of the kind with the bounds (left, top, right, bottom in points); null when the
  /// page's factory makes none.
  virtual void CreateObject(CPRef<CPSlideObject>& out, std::int32_t kind, const double bounds[4]) = 0;
  /// A free-form object (kind 20) at 0, 0, 100, 100, into which custom geometry is built.
  virtual void CreateFreeform(CPRef<CPSlideObject>& out) = 0;
  /// Makes the shape's editor object a placeholder of that kind.
  virtual void SetPlaceholderKind(AShape* shape, std::int32_t kind) = 0;
  virtual void CreateOleContent(AShape* shape, CPCntrItem* data) = 0;
  virtual void CreateChartContent(AShape* shape, CPCntrItem* data) = 0;
  /// Takes an object out of the page's top-level objects (it went into a group).
  virtual void DetachObject(CPSlideObject* object) = 0;
  virtual void DetachShape(AShape* shape) = 0;
  /// The page takes the shape's editor object into its objects.
  virtual void AttachShape(AShape* shape) = 0;

protected:
  ~AShapeBuilder() = default;
};

/// The p:ph of one shape: its idx and type as read (either may be absent) and the placeholder of the
/// page above it inherits from.
class PlaceholderInfo : public PItem {
public:
  explicit PlaceholderInfo(AShape* owner);
  /// Links to the placeholder above; a missing type is taken from it.
  virtual void SetInherited(PlaceholderInfo* info);
  /// Import: `type` and `idx` of a p:ph, each only when present.
  void Load(const msox::ooxml::pml::_2006::main::C_CT_Placeholder* ph);
  /// Export: the index and the type of the owner's editor object on the owner's page (no type for a
  /// body in a body area other than the first).
  void ExtractFrom(CPSlideObject* object);
  /// A new p:ph with the type and the index that are set.
  std::unique_ptr<msox::ooxml::pml::_2006::main::C_CT_Placeholder> BuildElement() const;

  AShape* owner;
  std::optional<std::uint32_t> index;
  std::optional<std::int32_t> type;
  PlaceholderInfo* inherited = nullptr;
};

/// A page background: a theme reference (p:bgRef) or a fill (p:bgPr).
class SlideBackground : public PItem {
public:
  explicit SlideBackground(PartRoot* root);
  /// Reads p:bg: the reference when there is one, else the first fill of p:bgPr.
  virtual void Load(const msox::ooxml::pml::_2006::main::C_CT_Background* element);
  /// The reference through the context's theme, then the fill.
  virtual void ApplyTo(dgxio::ThemeProvider* context, dgxio::AttrSet& set);
  /// The fill of the set, when it has a fill type.
  virtual void ExtractFrom(dgxio::ThemeProvider* context, dgxio::AttrSet& set);
  /// p:bgPr with the fill, or p:bgRef idx 1001 with bg1 when the background holds no fill.
  virtual std::unique_ptr<msox::ooxml::pml::_2006::main::C_CT_Background> BuildElement();

  /// A background from a page's attributes: one extracted from them when they hold a fill type of
  /// their own; otherwise an empty one, or none when `onlyWhenFilled`.
  static SlideBackground* Create(PartRoot* root, bool onlyWhenFilled, dgxio::ThemeProvider* context,
                                 dgxio::AttrSet& set);

  dgxio::ShapeStyle* style = nullptr;
  dgxio::ShapeFill* fill = nullptr;
};

/// The context a page's shapes are read and written in.
class AShapeContext : public dgxio::AShapePropsContext {
public:
  virtual PageClass GetPageClass() const = 0;
  /// The next shape id of the page on export: 1, 2, 3 ...
  virtual std::uint32_t NextShapeId() = 0;
  virtual void RegisterShape(AShape* shape) = 0;
  virtual void RegisterPlaceholder(AShape* shape) = 0;
  virtual bool IsWrittenInFull(AShape* shape) = 0;
  virtual BaseSlide* GetPageItem() = 0;
  /// Links a placeholder of this page to the page above.
  virtual void LinkPlaceholder(AShape* shape) = 0;
  /// Offers this page's placeholders to a placeholder of a page below.
  virtual void ResolvePlaceholder(AShape* shape) = 0;
  /// Marks the shape's editor object as a placeholder and puts the attributes it takes into `set`.
  virtual void ApplyPlaceholder(AShapeBuilder* builder, AShape* shape, dgxio::AttrSet& set) = 0;
  virtual std::optional<std::int32_t> MapPlaceholderKind(std::int32_t type) const = 0;
  virtual void FinishShapeExport(AShape* shape) = 0;
  virtual void AddPending(Item* item) = 0;
  virtual AShape* FindShapeById(std::int32_t id) const = 0;
  virtual AShape* FindShapeByEditorId(std::int32_t id) const = 0;
  /// The page's own background into the set; nothing without one.
  virtual void ApplyBackground(dgxio::AttrSet& set) = 0;
  /// Appends a connector to the page's connector list.
  virtual void AddConnector(Connector* connector) { (void)connector; }
  /// The text style a shape's text starts from before its placeholders' list styles are laid over
  /// it (the master's title, body or other style); nothing by default.
  virtual void ApplyMasterTextStyle(AShape* shape, CPTextStyle* style) {
    (void)shape;
    (void)style;
  }
  /// The page's legacy VML drawing part (the companions of embedded objects); null by default.
  virtual dgxio::DrawingPart* GetDrawingPart() { return nullptr; }
  /// Notes in the open's warning that the page left content out (graphic frames, groups nested too
  /// deep); nothing by default.
  virtual void NoteSkippedContent(const char* what, std::size_t count) {
    (void)what;
    (void)count;
  }

protected:
  ~AShapeContext() = default;
};

/// The shape builder of one editor page.
class ShapeBuilder : public PItem, public AShapeBuilder {
public:
  ShapeBuilder(AShapeContext* context, CPSlide* page);
  void CreateObject(CPRef<CPSlideObject>& out, std::int32_t kind, const double bounds[4]) override;
  void CreateFreeform(CPRef<CPSlideObject>& out) override;
  void SetPlaceholderKind(AShape* shape, std::int32_t kind) override;
  void CreateOleContent(AShape* shape, CPCntrItem* data) override;
  void CreateChartContent(AShape* shape, CPCntrItem* data) override;
  void DetachObject(CPSlideObject* object) override;
  void DetachShape(AShape* shape) override;
  void AttachShape(AShape* shape) override;
  CPSlide* GetPage() const { return page; }

private:
  CPSlide* page;
};

/// What the page items have in common: the context and container faces and their fields.
class SlideCommon : public AShapeContext, public AShapeContainer {
public:
  explicit SlideCommon(BaseSlide* page);
  virtual ~SlideCommon();

  // ThemeProvider
  void GetColorScheme(vlo::smart_pointer<dgxio::color::AScheme>& out) override { out = colorScheme; }
  void GetColorTranslator(vlo::smart_pointer<dgxio::color::DG_color_translator>& out) override { out = translator; }
  bool Flag() const override { return false; }

  // AShapeContext
  std::uint32_t NextShapeId() override { return ++shapeCounter; }
  void RegisterShape(AShape* shape) override;
  void RegisterPlaceholder(AShape* shape) override;
  bool IsWrittenInFull(AShape*) override { return true; }
  BaseSlide* GetPageItem() override { return page; }
  void LinkPlaceholder(AShape*) override {}
  void ResolvePlaceholder(AShape*) override {}
  void ApplyPlaceholder(AShapeBuilder* builder, AShape* shape, dgxio::AttrSet& set) override;
  std::optional<std::int32_t> MapPlaceholderKind(std::int32_t type) const override;
  void FinishShapeExport(AShape*) override {}
  void AddPending(Item* item) override;
  AShape* FindShapeById(std::int32_t id) const override;
  AShape* FindShapeByEditorId(std::int32_t id) const override;
  void ApplyBackground(dgxio::AttrSet& set) override;
  void AddConnector(Connector* connector) override;
  void NoteSkippedContent(const char* what, std::size_t count) override;
  /// Import: the item of the VML part the page relates, read on first use. Export: an item that
  /// makes the page's VML part when the first embedded object asks (pptx/ole/PageDrawing.cpp).
  dgxio::DrawingPart* GetDrawingPart() override;
  /// Export: writes the VML part, when an object asked for one.
  void SaveDrawingPart();

  // AShapeContainer: the shape's editor object goes onto the builder's page.
  void Add(AShape* shape, AShapeBuilder* builder) override;

  /// Links the shape to this page's placeholder of its type (body when it has none); false when the
  /// shape is no placeholder or the page holds none of that type.
  bool FindPlaceholderByType(AShape* shape);
  /// Links the shape to this page's placeholder of its idx; false when there is none.
  bool FindPlaceholderByIndex(AShape* shape);

  /// Reads p:cSld: the page's VML drawing relationship (noted), p:spTree into the group (the page's
  /// own tree registers its placeholders for the pages below), p:bg.
  void LoadCommonData(Group* tree, const msox::ooxml::pml::_2006::main::C_CT_CommonSlideData* element);
  /// The colour scheme of a page with p:clrMapOvr over its base scheme: an a:overrideClrMapping
  /// makes a new mapping over the theme's scheme and sets the override flag.
  void LoadColorOverride(vlo::smart_pointer<dgxio::color::AScheme>& out,
                         const msox::ooxml::dml::_2006::main::C_CT_ColorMappingOverride* element,
                         dgxio::color::AScheme* base);
  /// The page's transition item, bound to the element (which may be null).
  void LoadTransition(const sbind::Element* element);
  /// Export: the page's shape tree from the editor page, and the pending items' write step.
  void SaveShapes(CPSlide* editorPage);
  void ResolvePending();
  void SaveResolvedPending();
  /// A new p:cSld holding the shape tree's p:spTree and, with a background, p:bg.
  std::unique_ptr<msox::ooxml::pml::_2006::main::C_CT_CommonSlideData> BuildCommonSlideData();
  /// The follow flags of a slide or layout: bit 0 master objects, bit 1 no colour override, bit 2 no
  /// background of its own.
  std::uint32_t OwnFollowFlags(bool showMasterShapes) const;
  /// Export: makes the page's VML drawing part ("/ppt/drawings/vmlDrawing" + page number + ".vml",
  /// or the next free number when that name is taken) with its relationship from the page's part.
  opc::Part* CreateDrawingPart();
  /// The eight editor scheme colours from the page's colour scheme (bg1, tx1, -, tx2, accent1..4);
  /// entry 2 keeps the page's own value. Nothing without a scheme.
  void FillEditorScheme(CPSlide* editorPage) const;

  BaseSlide* page;
  /// Import: the page's VML drawing part, when it relates one (noted only).
  opc::Part* vmlDrawingPart = nullptr;
  /// Export: the VML drawing part made for the page, on first use.
  opc::Part* createdDrawingPart = nullptr;
  /// The VML drawing part item, made on first use (collected by the page's scope).
  dgxio::DrawingPart* drawingPart = nullptr;
  Group* shapeTree = nullptr;
  std::vector<Item*> pending;
  bool hasColorOverride = false;
  std::map<std::int32_t, PlaceholderInfo*> placeholdersByType;
  std::map<std::uint32_t, PlaceholderInfo*> placeholdersByIndex;
  std::uint32_t shapeCounter = 0;
  std::map<std::int32_t, AShape*> shapesById;
  std::map<std::int32_t, AShape*> shapesByEditorId;
  std::vector<Connector*> connectorList;
  vlo::smart_pointer<dgxio::color::AScheme> colorScheme;
  vlo::smart_pointer<dgxio::color::DG_color_translator> translator;
  Transition* transition = nullptr;
  SlideBackground* background = nullptr;
};

/// The base of the five page items: a part root with the common page part.
class BaseSlide : public PartRoot, public SlideCommon {
public:
  /// Import: the editor page is made later.
  BaseSlide(Item* parent, ItemOwner* owner, opc::Part* part);
  /// Export: the editor page the item writes; the page number is its id.
  BaseSlide(Item* parent, ItemOwner* owner, CPSlide* editorPage, opc::Part* part);
  ~BaseSlide() override;

  CPSlide* GetEditorPage() const { return editorPage; }
  std::uint32_t GetPageNumber() const { return pageNumber; }

protected:
  CPSlide* editorPage = nullptr;
  std::uint32_t pageNumber = 0;
  /// Import: the page's element as read (its transition and background items point into it).
  std::unique_ptr<sbind::Element> readElement;
};

class Slide;

/// A container that passes a layout's non-placeholder shapes on to a slide.
class LayoutApplicator : public AShapeContainer {
public:
  explicit LayoutApplicator(Slide* target) : target(target) {}
  void Add(AShape* shape, AShapeBuilder* builder) override;

private:
  Slide* target;
};

}  // namespace msoxie

#include "pptx/Shape.h"  // the shape items, which build on the declarations above
