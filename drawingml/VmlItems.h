#pragma once
// The VML items that the shape tree drives: a VML shape's style (placement, size, flips and the
// rest of its `style` attribute, with "from", "to" and the kept w10:wrap), its text box (the
// text-box declarations of the style and the kept v:textbox), its shadow (v:shadow, in the shadow
// properties 0x200-0x23F) and its path geometry. The factory makes them; each belongs to its
// scope's collector.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "drawingml/RectD.h"
#include "drawingml/fill/ShapeFill.h"
#include "geometry/vml/VmlParsers.h"

namespace msox::vml {
class C_CT_Textbox;
class C_CT_Shadow;
}  // namespace msox::vml

namespace dgxio {

/// The style of a VML shape, parsed and typed (VmlStyleData), and its kept w10:wrap child.
class VmlStyle : public AItem, public VmlStyleData {
public:
  explicit VmlStyle(AScope* scope) : AItem(scope) {}
  ~VmlStyle() override = default;
  /// Parses the text of a `style` attribute; declarations it does not hold keep their values, and
  /// a text that does not read changes nothing.
  virtual void Parse(std::u16string_view style);
  /// Reads the element's "style", "from" and "to" attributes (the four points only when both hold
  /// two lengths) and keeps its last w10:wrap child. Nothing for null.
  virtual void ReadShapeAttributes(const sbind::Element* shape);
  /// Position absolute, left/top/width/height in points from the frame, flips from its corner
  /// order (kept when the corners are in order) and the rotation in radians.
  virtual void SetFrame(const RectD& frame, float rotation);
  /// The frame in points from left, top, width and height when all four are numbers in an absolute
  /// unit (pt, in, cm, mm, pc, or px at 96 per inch); false otherwise.
  bool GetFrame(RectD& out) const;
  /// The `style` attribute text of the held style (WriteVmlStyle).
  virtual std::u16string GetText() const;
  /// The kept w10:wrap element; null when there is none.
  virtual const sbind::Element* GetWrap() const { return wrap; }

  const sbind::Element* wrap = nullptr;
};

/// The style text of the item, the set fields in the table's order, each "name:value;".
void WriteVmlStyle(const VmlStyle& item, std::u16string& out);

/// The text-box declarations of a VML shape's style (VmlTextboxData). Read on import only.
class VmlTextboxProps : public AItem, public VmlTextboxData {
public:
  explicit VmlTextboxProps(AScope* scope) : AItem(scope) {}
  ~VmlTextboxProps() override = default;
};

/// A VML shape's text box: the text-box declarations of its style and its kept v:textbox, which
/// the writers write back unchanged (the element belongs to the document read, which must outlive
/// the item).
class VmlTextbox : public AItem {
public:
  explicit VmlTextbox(AScope* scope) : AItem(scope) {}
  ~VmlTextbox() override = default;
  /// Every "style" attribute of the shape element as the properties, and its last v:textbox child
  /// as the kept element. Nothing for null.
  virtual void ReadShapeElement(const sbind::Element* shape);
  /// New properties from a style text.
  void ParseStyle(std::u16string_view style);
  /// Keeps one v:textbox element.
  virtual void Load(const sbind::Element* textbox);
  virtual const sbind::Element* GetElement() const { return textbox; }

  VmlTextboxProps* props = nullptr;
  const sbind::Element* textbox = nullptr;
};

/// The shadow of a VML shape (v:shadow): its colours, offsets and on/off. Import: LoadVml, then
/// ApplyTo; export: ExtractFrom, then SaveVml. Nothing is applied or written until loaded.
class VmlShadow : public ShapePropsBase {
public:
  using ShapePropsBase::ShapePropsBase;
  ~VmlShadow() override = default;
  /// shadowColor and shadowOpacity from the colour, shadowOffsetX and Y from an offset of two
  /// lengths (each only in points), fShadow from on.
  void ApplyTo(ThemeProvider* context, AttrSet& set, color::Value placeholder) override;
  /// Loaded only when the set's own fShadow is 1: the offsets in points and the colour.
  void ExtractFrom(ThemeProvider* context, AttrSet& set) override;
  std::unique_ptr<sbind::Element> SaveXml() override { return nullptr; }
  /// A new v:shadow: colour and opacity, offset and offset2 of two lengths or more, on.
  std::unique_ptr<sbind::Element> SaveVml() override;
  /// Each v:shadow child of the shape in turn.
  virtual void LoadVml(const sbind::Element* shape);
  /// One v:shadow: the colours (grey when not given), the offsets (2pt,2pt when not given), on.
  void ReadShadowElement(const msox::vml::C_CT_Shadow& shadow);

  color::Value color;
  color::Value color2;
  VmlMeasureList offset;
  VmlMeasureList offset2;
  bool on = true;
  bool loaded = false;
};

/// The path of a VML shape. The imported path is kept as text and not built into the editor: the
/// shape reads as its frame's rectangle. The path and connection texts to write come from an export
/// (ExportFrom) only, so a shape that was only read is written back without a path.
class VmlCustomGeometry : public AItem {
public:
  /// One named geometry value as read.
  class CGItem : public AItem {
  public:
    CGItem(VmlCustomGeometry* owner, std::u16string name, std::u16string text)
        : AItem(owner->GetScope()), owner(owner), name(std::move(name)), text(std::move(text)) {}
    VmlCustomGeometry* owner;
    std::u16string name;
    std::u16string text;
    std::optional<double> real;
    std::optional<std::int32_t> integer;
  };

  explicit VmlCustomGeometry(AScope* scope) : AItem(scope) {}
  ~VmlCustomGeometry() override = default;
  /// The shape's "path" as an item named "path"; nothing for null or without "path".
  virtual void LoadVml(const sbind::Element* shape);
  /// Writes the path and a v:path with the connection sites onto a VML `shape`; nothing while the
  /// path is empty.
  virtual void SaveVml(sbind::Element* shape) const;
  /// The path and connection texts of an editor drawing's curve (replacing those held).
  virtual void ExportFrom(IUnknown* ignored, IDrawing* drawing);

  std::vector<CGItem*> items;
  std::u16string path;
  std::u16string connectLocs;
  std::u16string connectAngles;
};

}  // namespace dgxio
