#pragma once
// The line of a shape: a:ln in DrawingML; the stroke attributes of a VML shape, its v:stroke and
// its Word border children in VML; the line properties of the attribute set (0x1C0-0x1D7, fLine).
#include <cstdint>
#include <memory>
#include <optional>

#include "drawingml/fill/ShapeFill.h"

namespace dgxio {

class ShapeOutline : public ShapePropsBase {
public:
  using ShapePropsBase::ShapePropsBase;

  /// Reads an a:ln element; an element of another type is ignored.
  void LoadLine(const sbind::Element* ln);

  void ApplyTo(ThemeProvider* context, AttrSet& set, color::Value placeholder) override;
  void ExtractFrom(ThemeProvider* context, AttrSet& set) override;
  /// An outline writes its a:ln through SaveLine.
  std::unique_ptr<sbind::Element> SaveXml() override { return nullptr; }
  /// "strokecolor", "stroked" and "strokeweight" of a VML shape.
  void LoadVmlAttributes(const sbind::Element* shape) override;
  /// BuildStroke's element named v:stroke.
  std::unique_ptr<sbind::Element> SaveVml() override;
  /// A new a:ln; null when the line is not to be written (fill kind -1).
  virtual std::unique_ptr<sbind::Element> SaveLine();
  /// The built-in theme's line styles 0x101-0x103: widths of 0.75, 2 and 3 points.
  virtual void ExtractThemeStyle(std::int32_t id, ThemeProvider* context, AttrSet& set);
  /// The v:stroke and Word border children of a VML shape, in document order.
  virtual void LoadVmlChildren(const sbind::Element* shape);
  virtual void LoadWordBorder(const sbind::Element* border);
  virtual void LoadStroke(const sbind::Element* stroke);
  /// A new, unnamed v:stroke.
  virtual std::unique_ptr<sbind::Element> BuildStroke();

  /// True when the set itself holds one of the line properties the outline exports.
  static bool HasOwnLineProperty(AttrSet& set);

  /// -1 write no line; 0 no line; 1 solid; 2 pattern or gradient line.
  std::optional<std::int32_t> fillKind;
  color::Value color;
  color::Value backColor;
  /// VML stroke opacity; replaces the colour's alpha.
  std::optional<double> opacity;
  /// Points after the markup readers, EMU after ExtractFrom.
  std::optional<double> width;
  std::optional<std::int32_t> cap, join;
  std::optional<double> miterLimit;
  std::optional<std::int32_t> compound, dash;
  std::optional<std::int32_t> headLength, headType, headWidth;
  std::optional<std::int32_t> tailLength, tailType, tailWidth;
};

}  // namespace dgxio
