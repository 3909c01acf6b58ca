#pragma once
// Style references: a shape's a:style (fill, line, effect and font references into the theme's format
// and font schemes), a slide background's p:bgRef, and a table border's a:ln or a:lnRef.
#include <cstdint>
#include <memory>

#include "drawingml/AttrSet.h"
#include "drawingml/Item.h"
#include "drawingml/colour/Color.h"

namespace msox::ooxml::dml::_2006::main {
class C_CT_ShapeStyle;
}

namespace dgxio {

class ShapeOutline;

/// One reference: its index as read (unset when absent) and its colour, which replaces phClr.
struct StyleRef {
  StyleRef() = default;
  static StyleRef StyleRefWithColor(color::Value c) {
    StyleRef r;
    r.color = std::move(c);
    return r;
  }
  /// The idx and colour child of a:fillRef, a:lnRef, a:effectRef, a:fontRef or p:bgRef; the colour
  /// stays when the element has none.
  void Load(vlo::smart_pointer<color::Manager> manager, const sbind::Element* element);
  bool IsSet() const { return !unset; }

  std::uint32_t idx = 0;
  bool unset = true;
  color::Value color;
};

class ShapeStyle : public AItem {
public:
  using AItem::AItem;
  virtual ~ShapeStyle() = default;
  virtual void LoadFillRef(const sbind::Element* ref);
  virtual void Load(const msox::ooxml::dml::_2006::main::C_CT_ShapeStyle* style);

  /// Fill, line and effect of the theme at the references, with their colours as placeholder;
  /// nothing without a theme. The font reference is not applied.
  void ApplyTo(ThemeProvider* context, AttrSet& set);
  void GetFontRef(StyleRef& out) const { out = fontRef; }
  /// The a:style every exported shape with a style writes.
  std::unique_ptr<msox::ooxml::dml::_2006::main::C_CT_ShapeStyle> SaveDefault();
  /// A shape whose own line is off (a:ln with a:noFill) can still hold a line colour of its own,
  /// which its a:ln cannot carry: it goes into `lnRef`, with the index of the first of the theme's
  /// line styles that gives exactly that colour (and opacity) back when it is read. False, and
  /// `lnRef` unset, when the line is on, has no colour of its own, or no line style gives it back.
  bool KeepColorOfUnlinedShape(ThemeProvider* context, AttrSet& set);
  /// The a:style of a kept line colour: that line reference, the other references at idx 0 (and
  /// "none" for the font), so that nothing else is taken from the theme; null without one.
  std::unique_ptr<msox::ooxml::dml::_2006::main::C_CT_ShapeStyle> SaveKeptLineColor();

  StyleRef fillRef, lnRef, effectRef, fontRef;
};

/// A table border: its own a:ln, or a reference into the theme's line styles.
class ThemeableOutline : public AItem {
public:
  using AItem::AItem;
  virtual ~ThemeableOutline() = default;
  virtual void ApplyTo(ThemeProvider* context, AttrSet& set, color::Value placeholder);
  /// Reads the a:ln or a:lnRef child of the element.
  void Load(const sbind::Element* element);
  void LoadLn(const sbind::Element* ln);

  ShapeOutline* outline = nullptr;
  StyleRef lnRef;
};

}  // namespace dgxio
