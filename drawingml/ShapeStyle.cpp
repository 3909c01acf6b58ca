/*
 * Connects shapes, slide backgrounds and table borders to a theme's format lists through an index
 * and a colour. StyleRef reads one such reference; ShapeStyle and ThemeableOutline look the index
 * up in the theme and let the style found there write into the property set, with the reference's
 * colour as placeholder. On export, SaveDefault supplies a fixed style, while
 * KeepColorOfUnlinedShape has to succeed before SaveKeptLineColor has anything to write.
 */
#include "drawingml/ShapeStyle.h"

#include <algorithm>
#include <utility>

#include "drawingml/ShapeEffect.h"
#include "drawingml/ShapeOutline.h"
#include "drawingml/Theme.h"
#include "drawingml/TokenMap.h"
#include "drawingml/colour/XmlColor.h"
#include "drawingml/fill/ShapeFill.h"
#include "platform/drawing/PropertyIds.h"
#include "platform/xml/generated/msox_all.h"

namespace a = msox::ooxml::dml::_2006::main;

namespace dgxio {

namespace {

// Index 1 picks the first line, fill and effect style, coloured with accent1; the line's accent is
// shaded to 50%. SaveDefault throws if this text does not parse, so it has to stay well formed.
constexpr std::string_view kDefaultStyle =
    R"(<a:style xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">)"
    R"(<a:lnRef idx="1"><a:schemeClr val="accent1"><a:shade val="50000"/></a:schemeClr></a:lnRef>)"
    R"(<a:fillRef idx="1"><a:schemeClr val="accent1"/></a:fillRef>)"
    R"(<a:effectRef idx="1"><a:schemeClr val="accent1"/></a:effectRef>)"
    R"(<a:fontRef idx="minor"><a:schemeClr val="dk1"/></a:fontRef>)"
    R"(</a:style>)";

/// The item at a 1-based position clamped into the list; null for an empty list.
template <typename T>
T* AtClamped(const std::vector<T*>& list, std::uint32_t idx) {
  // Tested first because std::clamp needs its lower bound not to exceed its upper one. In a list
  // of three, index 0 gives the first item and index 7 the third.
  if (list.empty()) return nullptr;
  return list[std::clamp<std::size_t>(idx, 1, list.size()) - 1];
}

Theme* ThemeOf(ThemeProvider* context) { return context ? context->GetTheme() : nullptr; }

}  // namespace

void StyleRef::Load(vlo::smart_pointer<color::Manager> manager, const sbind::Element* element) {
  if (!element) return;
  std::optional<std::uint32_t> read;
  if (const auto* m = sbind::cast<a::C_CT_StyleMatrixReference>(element)) {
    read = m->get_idx();
  } else if (const auto* f = sbind::cast<a::C_CT_FontReference>(element)) {
    if (auto token = f->get_idx()) read = static_cast<std::uint32_t>(*token);
  }
  // An absent index and an explicit 0 both leave idx at 0, and this flag tells them apart. For a
  // font reference idx holds the enumeration token instead of a position.
  unset = !read;
  idx = read.value_or(0);
  // Read into a local value so that a reference without a colour child keeps the colour it had.
  color::Value c;
  XML_color(std::move(manager)).LoadChoice(c, element);
  if (c) color = c;
}

void ShapeStyle::LoadFillRef(const sbind::Element* ref) { fillRef.Load(GetColorManager(), ref); }

void ShapeStyle::Load(const a::C_CT_ShapeStyle* style) {
  if (!style) return;
  if (const auto* e = style->get_lnRef()) lnRef.Load(GetColorManager(), e);
  if (const auto* e = style->get_fillRef()) LoadFillRef(e);
  if (const auto* e = style->get_effectRef()) effectRef.Load(GetColorManager(), e);
  if (const auto* e = style->get_fontRef()) fontRef.Load(GetColorManager(), e);
}

void ShapeStyle::ApplyTo(ThemeProvider* context, AttrSet& set) {
  Theme* theme = ThemeOf(context);
  if (!theme) return;
  if (fillRef.IsSet() && fillRef.idx != 0) {
    // Indexes from 1000 up address the background fills: 2 is the second fill style, 1002 the
    // second background fill.
    ShapeFill* fill = fillRef.idx < 1000 ? theme->GetFillStyle(fillRef.idx) : theme->GetBgFillStyle(fillRef.idx - 1000);
    if (fill) fill->ApplyTo(context, set, fillRef.color);
  }
  // Index 0 means that nothing is taken from the theme. It has to be caught here, since AtClamped
  // would turn it into the first style.
  if (lnRef.IsSet() && lnRef.idx != 0)
    if (ShapeOutline* line = AtClamped(theme->lineStyles, lnRef.idx)) line->ApplyTo(context, set, lnRef.color);
  if (effectRef.IsSet() && effectRef.idx != 0)
    if (ShapeEffect* effect = AtClamped(theme->effectStyles, effectRef.idx))
      effect->ApplyTo(context, set, effectRef.color);
}

std::unique_ptr<a::C_CT_ShapeStyle> ShapeStyle::SaveDefault() {
  auto out = NewElement<a::C_CT_ShapeStyle>(scope);
  auto stream = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream(kDefaultStyle, "style.xml"));
  if (!sbind::sax::load_element_here(scope ? scope->GetIoScope() : nullptr, nullptr, stream.get(), out.get()))
    throw sbind::exception("the fixed shape style does not parse");
  return out;
}

bool ShapeStyle::KeepColorOfUnlinedShape(ThemeProvider* context, AttrSet& set) {
  // Reset before any test, so that each early return leaves the reference unset, as
  // SaveKeptLineColor expects.
  lnRef = StyleRef();
  std::int32_t on = 1;
  if (!set || !set.Has(pid::kLineColor, false) || !set.Get(pid::kLine, false, on) || on != 0) return false;
  Theme* theme = ThemeOf(context);
  vlo::smart_pointer<color::DG_color_translator> translator;
  vlo::smart_pointer<color::AScheme> scheme;
  if (context) {
    context->GetColorTranslator(translator);
    context->GetColorScheme(scheme);
  }
  if (!theme || !translator) return false;
  // Fills the colour value and returns its resolved colour with the opacity as a byte, so
  // candidates are compared at that precision and not as floating-point numbers.
  auto resolved = [&](AttrSet& from, color::Value& value) {
    translator->TranslateColorWithOpacity(value, from, pid::kLineColor, pid::kLineOpacity);
    color::RGBA c{0, 0, 0, 1};
    if (value) value->Resolve(c, scheme.get());
    return std::pair{ToColorRef(c), UnitToByte(c.a)};
  };
  color::Value value;
  const auto wanted = resolved(set, value);
  if (!value) return false;
  // Read back, the reference applies its line style with the colour in place of phClr, then the
  // shape's own a:ln: a style that hands the colour on unchanged, and sets nothing else that the
  // a:ln does not state, keeps the shape as it is.
  const std::vector<ShapeOutline*>& lines = theme->WrittenLineStyles();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Each candidate gets a fresh set, so nothing left by the style before it can affect the
    // comparison.
    AttrSet probe;
    if (!lines[i] || FAILED(probe.CreateInstance())) continue;
    lines[i]->ApplyTo(context, probe, value);
    color::Value back;
    if (resolved(probe, back) != wanted) continue;
    bool covered = true;
    // A style is refused if it sets a property the shape does not hold itself. If the style sets a
    // width and the shape has none of its own, reading the file back would give the shape that
    // width.
    for (std::int32_t id : {pid::kLineBackColor, pid::kLineWidth, pid::kLineEndCapStyle, pid::kLineJoinStyle,
                            pid::kLineMiterLimit, pid::kLineStyle, pid::kLineDashing, pid::kLineStartArrowLength,
                            pid::kLineStartArrowhead, pid::kLineStartArrowWidth, pid::kLineEndArrowLength,
                            pid::kLineEndArrowhead, pid::kLineEndArrowWidth})
      covered = covered && (!probe.Has(id, false) || set.Has(id, false));
    if (!covered) continue;
    // References count from 1, so the line at position 1 in the list is written as index 2.
    lnRef.idx = static_cast<std::uint32_t>(i + 1);
    lnRef.unset = false;
    lnRef.color = value;
    return true;
  }
  return false;
}

std::unique_ptr<a::C_CT_ShapeStyle> ShapeStyle::SaveKeptLineColor() {
  if (lnRef.unset || !lnRef.color) return nullptr;
  auto out = NewElement<a::C_CT_ShapeStyle>(scope);
  a::C_CT_StyleMatrixReference& ln = out->ensure_lnRef();
  ln.set_idx(lnRef.idx);
  if (auto c = XML_color::Save(scope ? scope->GetIoScope() : nullptr, lnRef.color)) ln.adopt_node(std::move(c));
  out->ensure_fillRef().set_idx(0);
  out->ensure_effectRef().set_idx(0);
  out->ensure_fontRef().set_idx(EnumToken(a::C_CT_FontReference::kType, "idx", "none"));
  return out;
}

// A line of its own takes precedence over a reference.
void ThemeableOutline::Load(const sbind::Element* element) {
  const auto* choice = sbind::cast<a::C_CT_ThemeableLineStyle>(element);
  if (!choice) return;
  if (const auto* ln = choice->get_ln()) {
    LoadLn(ln);
    return;
  }
  if (const auto* ref = choice->get_lnRef()) {
    // StyleRef::Load keeps the old colour when the element has none, so it is cleared here to stop
    // an earlier reference's colour from carrying over.
    lnRef.color.reset();
    lnRef.Load(GetColorManager(), ref);
  }
}

void ThemeableOutline::LoadLn(const sbind::Element* ln) {
  if (!ln) return;
  // A new outline replaces the former one, because LoadLine keeps some old values for markup that
  // is absent.
  outline = new ShapeOutline(scope);
  outline->LoadLine(ln);
}

// The caller's placeholder serves the border's own line; a line taken from the theme gets the
// reference's colour instead.
void ThemeableOutline::ApplyTo(ThemeProvider* context, AttrSet& set, color::Value placeholder) {
  if (outline) {
    outline->ApplyTo(context, set, placeholder);
    return;
  }
  if (!lnRef.IsSet()) return;
  Theme* theme = ThemeOf(context);
  if (!theme) return;
  if (ShapeOutline* line = AtClamped(theme->lineStyles, lnRef.idx)) line->ApplyTo(context, set, lnRef.color);
}

}  // namespace dgxio
