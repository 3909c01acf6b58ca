#pragma once
// The base of the shape-property items, the concrete fills' common part, no fill, and the fill
// holder that picks the concrete fill from DrawingML, from VML (v:fill and the fill attributes of a
// VML shape) or from an attribute set on export.
#include <cstdint>
#include <memory>
#include <optional>

#include "drawingml/AttrSet.h"
#include "drawingml/Item.h"
#include "drawingml/colour/Color.h"

namespace msox::vml {
class C_CT_Fill;
}

namespace dgxio {

/// Base of the fills, the outline, the effects and the VML shadow.
class ShapePropsBase : public AItem {
public:
  using AItem::AItem;
  /// Writes the item into the set; `placeholder` replaces phClr (empty outside theme styles).
  virtual void ApplyTo(ThemeProvider* context, AttrSet& set, color::Value placeholder) = 0;
  virtual void ExtractFrom(ThemeProvider* context, AttrSet& set) = 0;
  /// A new DrawingML element of the item; null when it has none.
  virtual std::unique_ptr<sbind::Element> SaveXml() = 0;
  virtual void LoadVmlAttributes(const sbind::Element* shape) {}
  virtual std::unique_ptr<sbind::Element> SaveVml() { return nullptr; }
};

class ConcreteFill : public ShapePropsBase {
public:
  using ShapePropsBase::ShapePropsBase;
  virtual void LoadXml(const sbind::Element* element) = 0;
  /// True when the set itself holds a property this kind of fill exports.
  virtual bool HasLocalFill(AttrSet& set) = 0;
  virtual void ExtractThemeStyle(std::int32_t code, ThemeProvider* context, AttrSet& set) {}
  /// Reads a v:fill element (nothing for null).
  virtual void LoadVml(const sbind::Element* fill) {}
  /// A new, unnamed v:fill holding the fill.
  virtual std::unique_ptr<sbind::Element> CreateVmlFill() = 0;
  /// CreateVmlFill's element named v:fill.
  std::unique_ptr<sbind::Element> SaveVml() override;

  /// fFilled: false only when `on` is set and false.
  void ApplyFilled(AttrSet& set) const;
  /// What every v:fill starts with: `color` and `opacity` from the colour, then `on`.
  void WriteVmlFillCommon(msox::vml::C_CT_Fill& fill) const;

  color::Value color;
  std::optional<bool> on;
  std::optional<double> opacity;

protected:
  /// The value resolved through the context's scheme with the placeholder colour.
  static color::RGBA Resolve(ThemeProvider* context, const color::Value& value, const color::Value& placeholder);
  /// A colour and its opacity twin from a resolved value.
  static void ApplyColor(ThemeProvider* context, const color::Value& value, const color::Value& placeholder,
                         AttrSet& set, std::int32_t colorId, std::int32_t opacityId);
  /// The translator's colour of a property pair, or the scheme entry `fallback`.
  color::Value Translate(ThemeProvider* context, AttrSet& set, std::int32_t colorId, std::int32_t opacityId,
                         std::int32_t fallback) const;
};

class NoFill final : public ConcreteFill {
public:
  using ConcreteFill::ConcreteFill;
  void ApplyTo(ThemeProvider*, AttrSet& set, color::Value) override { set.Set(pid::kFilled, 0); }
  void ExtractFrom(ThemeProvider*, AttrSet&) override { on = false; }
  std::unique_ptr<sbind::Element> SaveXml() override;
  void LoadXml(const sbind::Element*) override {}
  bool HasLocalFill(AttrSet&) override { return true; }
  std::unique_ptr<sbind::Element> CreateVmlFill() override;
};

class ShapeFill final : public ShapePropsBase {
public:
  using ShapePropsBase::ShapePropsBase;

  /// The main fill from the first fill element among the element's children.
  void ReadFillChoice(const sbind::Element* element);
  /// The main fill from one fill element; true when there is one.
  bool ReadFillElement(const sbind::Element* element);

  void ApplyTo(ThemeProvider* context, AttrSet& set, color::Value placeholder) override;
  void ExtractFrom(ThemeProvider* context, AttrSet& set) override;
  std::unique_ptr<sbind::Element> SaveXml() override;
  /// The built-in theme's fill styles: gradients for codes 2, 3, 0x202 and 0x203, else solid.
  void ExtractThemeStyle(std::int32_t code, ThemeProvider* context, AttrSet& set);
  /// The solid fill of the VML shape's own "fillcolor" and "filled".
  void LoadVmlAttributes(const sbind::Element* shape) override;
  /// The v:fill of the VML fill, else of the main fill.
  std::unique_ptr<sbind::Element> SaveVml() override;
  /// The VML fill of a v:fill, chosen by its type.
  void LoadVml(const sbind::Element* fill);
  /// Every v:fill child of a VML shape in turn; a later one replaces an earlier one.
  void LoadVmlChildren(const sbind::Element* shape);

  ConcreteFill* fill = nullptr;
  ConcreteFill* vmlFill = nullptr;
  ConcreteFill* attributeFill = nullptr;

private:
  ConcreteFill* MakeFor(const sbind::Element* element);
};

}  // namespace dgxio
