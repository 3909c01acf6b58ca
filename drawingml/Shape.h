#pragma once
// The members of a slide's shape tree: what every member has (BShape), the face the tree and its
// users see (AShape), and the drawing shape (Shape: p:sp, p:pic, p:cxnSp or a VML shape), which holds
// the items of its parts and drives them in both directions: on import it reads the markup into them
// and writes them all into an attribute set; on export it builds them from the editor object's set
// and writes them back as markup.
#include <cstdint>
#include <memory>
#include <optional>

#include "drawingml/AttrSet.h"
#include "drawingml/Item.h"

namespace msox::ooxml::dml::_2006::main {
class C_CT_NonVisualDrawingProps;
class C_CT_NonVisualConnectorProperties;
class C_CT_NonVisualDrawingShapeProps;
class C_CT_NonVisualPictureProperties;
class C_CT_ShapeProperties;
class C_CT_ShapeStyle;
class C_CT_TextBody;
class C_CT_BlipFillProperties;
}  // namespace msox::ooxml::dml::_2006::main

namespace dgxio {

class ThemeProvider;
class Group;
class Shape;
class Graphic;
class PresetGeometry;
class CustomGeometry;
class VmlStyle;
class VmlTextbox;
class VmlShadow;
class VmlCustomGeometry;
namespace tx {
class Body;
}

/// Walks the shape tree: one operation per kind of member.
class AShapeVisitor {
public:
  virtual void VisitGroup(Group& group) = 0;
  virtual void VisitShape(Shape& shape) = 0;
  virtual void VisitGraphic(Graphic& graphic) = 0;

protected:
  ~AShapeVisitor() = default;
};

/// What every member of a shape tree holds.
class BShape : public AItem {
public:
  BShape(AScope* scope, Group* parent) : AItem(scope), parent(parent) {}
  ~BShape() override = default;

  Group* parent = nullptr;
  /// The cNvPr id, or the VML shape's number.
  std::optional<std::int32_t> id;
  Transform2D* transform = nullptr;
  VmlStyle* vmlStyle = nullptr;
  VmlTextbox* vmlTextbox = nullptr;
  /// 1 when the aspect ratio is locked (fLockAspectRatio).
  std::uint8_t aspectLock = 0;
};

/// The face of a shape-tree member.
class AShape {
public:
  virtual void Accept(AShapeVisitor& visitor) = 0;
  virtual const BShape& GetItem() const = 0;
  virtual BShape& GetItem() = 0;
  const Group* GetParent() const { return GetItem().parent; }
  Group* GetParent() { return GetItem().parent; }
  const Transform2D* GetTransform() const { return GetItem().transform; }
  Transform2D* GetTransform() { return GetItem().transform; }
  /// A new transform, made through the factory, in place of the one held.
  Transform2D* CreateTransform();
  std::optional<std::int32_t> GetId() const { return GetItem().id; }
  void SetId(std::int32_t value) { GetItem().id = value; }
  const VmlStyle* GetVmlStyle() const { return GetItem().vmlStyle; }
  VmlStyle* GetVmlStyle() { return GetItem().vmlStyle; }
  /// Made through the factory; null while the factory makes no VML styles.
  VmlStyle* CreateVmlStyle();
  const VmlTextbox* GetVmlTextbox() const { return GetItem().vmlTextbox; }
  VmlTextbox* GetVmlTextbox() { return GetItem().vmlTextbox; }
  VmlTextbox* CreateVmlTextbox();
  /// Reads a VML element of the member's kind.
  virtual void LoadVml(const sbind::Element* element) = 0;

protected:
  ~AShape() = default;
};

/// A new cNvPr with the id (left out when unset) and an empty name.
std::unique_ptr<msox::ooxml::dml::_2006::main::C_CT_NonVisualDrawingProps> WriteNonVisualId(
    AScope* scope, const std::optional<std::int32_t>& id);

class Shape : public BShape, public AShape {
public:
  Shape(AScope* scope, Group* parent) : BShape(scope, parent) {}
  ~Shape() override = default;

  void Accept(AShapeVisitor& visitor) override { visitor.VisitShape(*this); }
  const BShape& GetItem() const override { return *this; }
  BShape& GetItem() override { return *this; }

  // Import, in the order of the markup. Each makes its parts anew; a null element is ignored.
  /// The VML style, text boxes, picture, fill and stroke of a VML element.
  virtual void LoadVmlParts(const sbind::Element* element);
  /// The VML style of the element's `style` attribute.
  virtual void LoadVmlStyle(const sbind::Element* element);
  /// a:stCxn and a:endCxn of a cNvCxnSpPr.
  virtual void LoadConnections(const msox::ooxml::dml::_2006::main::C_CT_NonVisualConnectorProperties* e);
  virtual void LoadTextBody(const msox::ooxml::dml::_2006::main::C_CT_TextBody* txBody);
  /// The blipFill of a picture.
  virtual void LoadPictureFill(const msox::ooxml::dml::_2006::main::C_CT_BlipFillProperties* blipFill);
  /// The cNvPr's id (the element is required).
  virtual void ReadId(const msox::ooxml::dml::_2006::main::C_CT_NonVisualDrawingProps* cNvPr);
  virtual void LoadStyle(const msox::ooxml::dml::_2006::main::C_CT_ShapeStyle* style);
  /// Transform, geometry (a preset before a custom one), fill, effects and line of an spPr.
  virtual void LoadShapeProperties(const msox::ooxml::dml::_2006::main::C_CT_ShapeProperties* spPr);
  /// Style, fill, outline, effect, picture fill, adjust values and VML shadow, in this order, into
  /// the set; each later part replaces what an earlier one wrote for the same property.
  virtual void ApplyTo(ThemeProvider* context, AttrSet& set);

  // Export: ExtractFrom (or ExtractStyleAndLock) first, then the save operations, each giving a new
  // element or null when there is nothing to write.
  virtual std::unique_ptr<msox::ooxml::dml::_2006::main::C_CT_ShapeProperties> SaveShapeProperties();
  /// The fixed style every exported shape with a style writes.
  virtual std::unique_ptr<msox::ooxml::dml::_2006::main::C_CT_ShapeStyle> SaveStyle();
  /// The a:style that keeps the line colour of a shape whose line is off (ShapeStyle::
  /// KeepColorOfUnlinedShape); null when there is none to keep.
  std::unique_ptr<msox::ooxml::dml::_2006::main::C_CT_ShapeStyle> SaveKeptLineColor();
  virtual std::unique_ptr<msox::ooxml::dml::_2006::main::C_CT_NonVisualDrawingProps> WriteId();
  virtual std::unique_ptr<msox::ooxml::dml::_2006::main::C_CT_NonVisualDrawingShapeProps> CreateShapeNonVisual();
  virtual std::unique_ptr<msox::ooxml::dml::_2006::main::C_CT_NonVisualPictureProperties> CreatePictureNonVisual();
  virtual std::unique_ptr<msox::ooxml::dml::_2006::main::C_CT_BlipFillProperties> SavePictureFill();
  virtual std::unique_ptr<msox::ooxml::dml::_2006::main::C_CT_NonVisualConnectorProperties> SaveConnections();
  /// An empty style, the fill, outline and effect from the set, the picture of a set with a picture
  /// id, the VML shadow of a set with its own shadow on, and the aspect lock.
  virtual void ExtractFrom(ThemeProvider* context, AttrSet& set);
  /// Only the empty style and the aspect lock.
  virtual void ExtractStyleAndLock(ThemeProvider* context, AttrSet& set);
  /// The v:shape of a VML drawing part: id, shape type, style, adjust values, picture, fill, stroke.
  virtual std::unique_ptr<sbind::Element> SaveVmlForDrawing();
  /// The VML element of the geometry's kind (v:rect, v:roundrect, v:oval, v:arc, v:line or v:shape);
  /// null without a preset or a VML geometry.
  virtual std::unique_ptr<sbind::Element> SaveVml();
  void LoadVml(const sbind::Element* element) override;

  /// The preset geometry, made on first use.
  PresetGeometry* GetPresetGeometry();
  const PresetGeometry* FindPresetGeometry() const { return presetGeometry; }
  CustomGeometry* GetCustomGeometry() const { return customGeometry; }
  CustomGeometry* GetOrCreateCustomGeometry();
  /// n > 0 the end connection, otherwise the start connection.
  Connection* GetConnection(int n) const { return n > 0 ? endConnection : startConnection; }
  Connection* CreateConnection(int n);

  ShapeStyle* style = nullptr;
  ShapeFill* fill = nullptr;
  ShapeOutline* outline = nullptr;
  ShapeEffect* effect = nullptr;
  PresetGeometry* presetGeometry = nullptr;
  CustomGeometry* customGeometry = nullptr;
  PictureFill* pictureFill = nullptr;
  Connection* startConnection = nullptr;
  Connection* endConnection = nullptr;
  tx::Body* textBody = nullptr;
  VmlCustomGeometry* vmlGeometry = nullptr;
  VmlShadow* vmlShadow = nullptr;

private:
  /// The fill and outline of a VML element: its attributes, then its children.
  void LoadVmlFillAndStroke(const sbind::Element* element);
  /// A new picture fill with the element's v:imagedata.
  void LoadVmlPicture(const sbind::Element* element);
  /// Fills a VML element made by SaveVml or SaveVmlForDrawing with the id, style and children.
  void WriteVmlCommon(sbind::Element& element, bool all);
};

}  // namespace dgxio
