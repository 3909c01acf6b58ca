/*
 * Carries a shape's line between markup, either DrawingML or VML, and the drawing property set.
 * Reading goes from LoadLine or the VML loaders into optional fields and on through ApplyTo into
 * the set; writing goes from ExtractFrom into the same fields and on through SaveLine or SaveVml.
 * The unit of the width depends on the direction: the readers leave points, which ApplyTo stores,
 * while ExtractFrom leaves EMU, which the writers format. One object therefore serves one
 * direction at a time.
 */
#include "drawingml/ShapeOutline.h"

#include <cmath>

#include "drawingml/TokenMap.h"
#include "drawingml/VmlDashStyles.h"
#include "drawingml/colour/VmlColor.h"
#include "drawingml/colour/XmlColor.h"
#include "platform/base/Utf.h"
#include "platform/drawing/PropertyIds.h"
#include "platform/xml/generated/msox_dml.h"
#include "platform/xml/generated/msox_vml.h"
#include "platform/xml/generated/msox_w10.h"

namespace a = msox::ooxml::dml::_2006::main;
namespace v = msox::vml;
namespace w10 = msox::office::word;

namespace dgxio {

namespace {

// One EMU in points, 1/12700: 9525 EMU gives 0.75 points. The constant below takes 0.75 points
// back to 9525, so the two have to stay reciprocal.
constexpr double kPointsPerEmu = 7.874015748031496e-05;
constexpr double kEmuPerPoint = 12700.0;

// A map's value for an optional token; unset for an absent token or one the map lacks.
std::optional<std::int32_t> Forward(const TokenMap& map, std::optional<int> token) { return map.FindByToken(token); }

// The setter is not called for an unset value or one the map lacks, so the attribute stays
// unwritten.
template <typename Setter>
void Reverse(const TokenMap& map, const std::optional<std::int32_t>& value, Setter set) {
  if (!value) return;
  if (auto token = map.FindByValue(*value)) set(*token);
}

// Casting a double outside the int32 range is undefined, hence the clamp; NaN would pass through
// the clamp, so it is caught first. 3e9 gives 2147483647, -2.7 gives -2, infinity gives 0.
std::int32_t Truncated(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// EMU of a width computed from float points: a value within float noise of a whole EMU is that EMU
// (so 12345 EMU read as points writes 12345 again); any other value is truncated toward zero.
std::int32_t WidthEmu(double v) {
  // 12344.9995 lies 0.0005 from 12345 and is written as 12345, where a bare cast would give 12344.
  // 12345.6 lies 0.4 from 12346 and is cut to 12345.
  const double nearest = std::round(v);
  return Truncated(std::fabs(v - nearest) < 0.01 ? nearest : v);
}

// Without the element the three fields keep what they held. With it all three are replaced, so an
// absent attribute clears its field.
void ReadEnd(const a::C_CT_LineEndProperties* end, std::optional<std::int32_t>& length, std::optional<std::int32_t>& type,
             std::optional<std::int32_t>& width) {
  if (!end) return;
  length = Forward(maps::LineEndLength(), end->get_len());
  type = Forward(maps::LineEndType(), end->get_type());
  width = Forward(maps::LineEndWidth(), end->get_w());
}

// The member pointer selects the head or the tail element, so one routine serves both ends. It is
// called after the test for a set field, because the call itself creates the element.
void WriteEnd(a::C_CT_LineEndProperties& (a::C_CT_LineProperties::*ensure)(), a::C_CT_LineProperties& ln,
              const std::optional<std::int32_t>& length, const std::optional<std::int32_t>& type,
              const std::optional<std::int32_t>& width) {
  if (!length && !type && !width) return;
  a::C_CT_LineEndProperties& end = (ln.*ensure)();
  Reverse(maps::LineEndLength(), length, [&](int t) { end.set_len(t); });
  Reverse(maps::LineEndType(), type, [&](int t) { end.set_type(t); });
  Reverse(maps::LineEndWidth(), width, [&](int t) { end.set_w(t); });
}

// A VML length in EMU as points; unset for a text that is no length.
std::optional<double> VmlWeight(std::string_view text) {
  auto emu = sbind::utils::ParseVmlLength(text);
  if (!emu) return std::nullopt;
  return static_cast<double>(*emu) * kPointsPerEmu;
}

}  // namespace

// Cap and compound are overwritten even when absent from the markup; width, dash, join and the
// line ends keep their earlier values in that case.
void ShapeOutline::LoadLine(const sbind::Element* element) {
  auto* ln = sbind::cast<a::C_CT_LineProperties>(element);
  if (!ln) return;
  XML_color reader(GetColorManager());
  // The first fill child decides and ends the loop; children that are not fills are passed over by
  // the continue.
  for (std::size_t i = 0; i < ln->node_count(); ++i) {
    const sbind::Element* child = ln->node(i);
    if (!child || !child->type()) continue;
    if (child->IsType(a::C_CT_NoFillProperties::kType)) {
      fillKind = 0;
    } else if (child->IsType(a::C_CT_SolidColorFillProperties::kType)) {
      reader.LoadChoice(color, child);
      fillKind = 1;
    } else if (auto* patt = sbind::cast<a::C_CT_PatternFillProperties>(child)) {
      // The foreground becomes the line colour and the background the second colour. Pattern and
      // gradient share kind 2; neither the pattern's preset nor the gradient's stops are kept.
      reader.LoadChoice(color, patt->get_fgClr());
      reader.LoadChoice(backColor, patt->get_bgClr());
      fillKind = 2;
    } else if (child->IsType(a::C_CT_GradientFillProperties::kType)) {
      fillKind = 2;
    } else {
      continue;
    }
    break;
  }
  if (auto w = ln->get_w()) width = *w * kPointsPerEmu;
  cap = Forward(maps::LineCap(), ln->get_cap());
  compound = Forward(maps::CompoundLine(), ln->get_cmpd());
  // A preset dash wins over a custom one. The lengths of a custom pattern are not kept: all such
  // patterns become the value 5.
  if (auto* prst = ln->get_prstDash()) dash = Forward(maps::PresetDash(), prst->get_val());
  else if (ln->get_custDash()) dash = 5;
  // The join codes are 0 for bevel, 1 for miter and 2 for round; SaveLine turns the same codes
  // back into elements.
  if (ln->get_bevel()) {
    join = 0;
  } else if (ln->get_round()) {
    join = 2;
  } else if (auto* miter = ln->get_miter()) {
    join = 1;
    if (auto lim = miter->get_lim(); lim && std::isfinite(*lim)) miterLimit = *lim;
  }
  ReadEnd(ln->get_headEnd(), headLength, headType, headWidth);
  ReadEnd(ln->get_tailEnd(), tailLength, tailType, tailWidth);
}

// Fields that are unset leave their properties alone, which lets a shape's own line be applied
// over a theme style and override just what it states.
void ShapeOutline::ApplyTo(ThemeProvider* context, AttrSet& set, color::Value placeholder) {
  vlo::smart_pointer<color::AScheme> scheme;
  if (context) context->GetColorScheme(scheme);
  auto resolve = [&](const color::Value& value) {
    color::RGBA c{0, 0, 0, 1};
    value->ResolveWithPlaceholder(c, scheme.get(), placeholder.get());
    return c;
  };
  if (color) {
    color::RGBA c = resolve(color);
    SetColorProperty(c, set, pid::kLineColor);
    set.Set(pid::kLineOpacity, OpacityToFixed(resolve(color).a));
  }
  if (backColor) SetColorProperty(resolve(backColor), set, pid::kLineBackColor);
  // Any kind but 0 switches the line on, so pattern and gradient lines are stored as ordinary
  // lines.
  if (fillKind) set.Set(pid::kLine, *fillKind != 0 ? 1 : 0);
  // Has to follow the colour step, which puts the colour's alpha into the same property; a VML
  // opacity then replaces it.
  if (opacity) set.Set(pid::kLineOpacity, ToFixed(*opacity));
  // The property holds the bit pattern of a float in points. An EMU width from ExtractFrom would
  // come out 12700 times too large here.
  if (width) set.Set(pid::kLineWidth, drawing::prop::FloatBits(static_cast<float>(*width)));
  const std::pair<const std::optional<std::int32_t>*, std::int32_t> plain[] = {
      {&cap, pid::kLineEndCapStyle}, {&join, pid::kLineJoinStyle}};
  for (auto [field, id] : plain)
    if (*field) set.Set(id, **field);
  if (miterLimit) set.Set(pid::kLineMiterLimit, ToFixed(*miterLimit));
  const std::pair<const std::optional<std::int32_t>*, std::int32_t> rest[] = {
      {&compound, pid::kLineStyle},          {&dash, pid::kLineDashing},
      {&headLength, pid::kLineStartArrowLength}, {&headType, pid::kLineStartArrowhead},
      {&headWidth, pid::kLineStartArrowWidth},   {&tailLength, pid::kLineEndArrowLength},
      {&tailType, pid::kLineEndArrowhead},       {&tailWidth, pid::kLineEndArrowWidth}};
  for (auto [field, id] : rest)
    if (*field) set.Set(id, **field);
}

// The false argument leaves inherited values out. Opacity is not in the list, so a set that holds
// just a line opacity counts as having no line of its own.
bool ShapeOutline::HasOwnLineProperty(AttrSet& set) {
  for (std::int32_t id : {pid::kLine, pid::kLineColor, pid::kLineBackColor, pid::kLineWidth, pid::kLineEndCapStyle,
                          pid::kLineJoinStyle, pid::kLineMiterLimit, pid::kLineStyle, pid::kLineDashing,
                          pid::kLineStartArrowLength, pid::kLineStartArrowhead, pid::kLineStartArrowWidth,
                          pid::kLineEndArrowLength, pid::kLineEndArrowhead, pid::kLineEndArrowWidth})
    if (set.Has(id, false)) return true;
  return false;
}

// The kind ends as 0 when the set itself turns the line off, and as -1 when the line is off by
// inheritance or the set holds no line property of its own. With -1 the other fields stay as they
// were, and SaveLine returns before reading them.
void ShapeOutline::ExtractFrom(ThemeProvider* context, AttrSet& set) {
  fillKind = -1;
  std::int32_t v = 0;
  auto own = [&](std::int32_t id) { return set.Find(id, false); };
  // A property the set does not hold clears its field, so a reused outline keeps no cap, join or
  // line end from an earlier set.
  auto takeShape = [&]() {
    cap = own(pid::kLineEndCapStyle);
    join = own(pid::kLineJoinStyle);
    if (auto m = own(pid::kLineMiterLimit)) miterLimit = FromFixed(*m);
    else miterLimit.reset();
    compound = own(pid::kLineStyle);
    dash = own(pid::kLineDashing);
    headLength = own(pid::kLineStartArrowLength);
    headType = own(pid::kLineStartArrowhead);
    headWidth = own(pid::kLineStartArrowWidth);
    tailLength = own(pid::kLineEndArrowLength);
    tailType = own(pid::kLineEndArrowhead);
    tailWidth = own(pid::kLineEndArrowWidth);
  };
  // The first lookup takes inherited values into account, the second does not. A line that is off
  // by inheritance needs no markup, while one the shape turns off itself has to be written as
  // a:noFill.
  if (set.Get(pid::kLine, true, v) && v == 0) {
    if (set.Get(pid::kLine, false, v) && v == 0) {
      // No line, but the line's own width, joins and ends stay (a:ln w="..." with a:noFill), so
      // that the line keeps its shape when it is switched on again.
      fillKind = 0;
      if (auto w = own(pid::kLineWidth)) {
        const double points = drawing::prop::BitsFloat(*w);
        // Infinity or NaN would pass through WidthEmu and come out as a width of 0, so such a
        // width is dropped instead.
        if (std::isfinite(points)) width = points * kEmuPerPoint;
        else width.reset();
      } else {
        width.reset();
      }
      takeShape();
    }
    return;
  }
  if (!HasOwnLineProperty(set)) return;
  fillKind = 1;
  vlo::smart_pointer<color::DG_color_translator> translator;
  if (context) context->GetColorTranslator(translator);
  vlo::smart_pointer<color::Manager> manager = GetColorManager();
  // Cleared first so that the tests below show whether the translator found a colour. If it did
  // not, accent1 stands in for the line colour and bg1 for the back colour.
  color.reset();
  backColor.reset();
  if (translator) translator->TranslateColorWithOpacity(color, set, pid::kLineColor, pid::kLineOpacity);
  if (!color && manager) manager->NewSchemeEntry(color, color::kAccent1);
  if (translator) translator->TranslateColor(backColor, set, pid::kLineBackColor);
  if (!backColor && manager) manager->NewSchemeEntry(backColor, color::kBg1);
  if (auto w = set.GetLineWidth(); w && std::isfinite(*w)) width = *w * kEmuPerPoint;
  else width.reset();
  takeShape();
}

// The theme takes several styles from one set, so the width goes into a copy and the caller's set
// stays unchanged. Storing it also makes HasOwnLineProperty true, so the style is extracted unless
// the line is off.
void ShapeOutline::ExtractThemeStyle(std::int32_t id, ThemeProvider* context, AttrSet& set) {
  AttrSet copy;
  copy.CreateInstance();
  copy.CopyFrom(set.get());
  // 0x102 gives 25400 EMU or 2 points, 0x103 gives 38100 or 3 points, and any other id gives 9525
  // or 0.75 points.
  const double emu = id == 0x102 ? 25400 : id == 0x103 ? 38100 : 9525;
  copy.Set(pid::kLineWidth, drawing::prop::FloatBits(static_cast<float>(emu * kPointsPerEmu)));
  ExtractFrom(context, copy);
}

std::unique_ptr<sbind::Element> ShapeOutline::SaveLine() {
  if (fillKind && *fillKind == -1) return nullptr;
  auto ln = NewElement<a::C_CT_LineProperties>(scope);
  SetDmlName(ln.get(), "ln");
  // An outline read from an a:ln without a fill child has no fill kind: it writes no fill child,
  // but the rest of its properties. No line writes a:noFill and the line's own properties.
  if (fillKind && *fillKind == 0) {
    ln->ensure_noFill();
  } else if (fillKind) {
    // Kinds 1 and 2 both arrive here, so a pattern or gradient line is saved as a solid one.
    auto& solid = ln->ensure_solidFill();
    if (auto c = XML_color::Save(scope ? scope->GetIoScope() : nullptr, color)) solid.adopt_node(std::move(c));
  }
  if (width) ln->set_w(WidthEmu(*width));
  Reverse(maps::LineCap(), cap, [&](int t) { ln->set_cap(t); });
  Reverse(maps::CompoundLine(), compound, [&](int t) { ln->set_cmpd(t); });
  // Under a:noFill the dash element appears only for a dash that has a token. Otherwise a:prstDash
  // is created in any case, even if it ends up without a value.
  if (fillKind && *fillKind == 0) {
    Reverse(maps::PresetDash(), dash, [&](int t) { ln->ensure_prstDash().set_val(t); });
  } else {
    auto& prst = ln->ensure_prstDash();
    Reverse(maps::PresetDash(), dash, [&](int t) { prst.set_val(t); });
  }
  if (join) {
    if (*join == 0) {
      ln->ensure_bevel();
    } else if (*join == 1) {
      auto& miter = ln->ensure_miter();
      if (miterLimit) miter.set_lim(*miterLimit);
    } else if (*join == 2) {
      ln->ensure_round();
    }
  }
  WriteEnd(&a::C_CT_LineProperties::ensure_headEnd, *ln, headLength, headType, headWidth);
  WriteEnd(&a::C_CT_LineProperties::ensure_tailEnd, *ln, tailLength, tailType, tailWidth);
  return ln;
}

void ShapeOutline::LoadVmlAttributes(const sbind::Element* shape) {
  if (!shape) return;
  VML_color reader(GetColorManager());
  for (std::size_t i = 0; i < shape->attribute_count(); ++i) {
    sbind::AttributeView attr = shape->attribute(i);
    if (attr.local == "strokecolor") {
      reader.Parse(color, scope->GetIoScope(), base::Utf8ToUtf16(attr.value));
    } else if (attr.local == "stroked") {
      if (auto on = sbind::utils::ParseBool(attr.value)) fillKind = *on ? 1 : 0;
    } else if (attr.local == "strokeweight") {
      // A text that is no length clears the width instead of keeping the old one.
      width = VmlWeight(attr.value);
    }
  }
}

// All children write to the same fields, so later ones overwrite earlier ones; of several borders,
// the last in document order decides whether the line is on.
void ShapeOutline::LoadVmlChildren(const sbind::Element* shape) {
  if (!shape) return;
  for (std::size_t i = 0; i < shape->node_count(); ++i) {
    const sbind::Element* child = shape->node(i);
    if (HasLocalName(child, "stroke")) {
      if (sbind::cast<v::C_CT_Stroke>(child)) LoadStroke(child);
    } else if (HasLocalName(child, "borderleft") || HasLocalName(child, "borderright") ||
               HasLocalName(child, "bordertop") || HasLocalName(child, "borderbottom")) {
      if (sbind::cast<w10::C_CT_Border>(child)) LoadWordBorder(child);
    }
  }
}

// Apart from the opacity, which is assigned on each call, an absent attribute leaves its field
// alone, so the element refines values read before it.
void ShapeOutline::LoadStroke(const sbind::Element* element) {
  auto* stroke = sbind::cast<v::C_CT_Stroke>(element);
  if (!stroke) return;
  sbind::impl::IOSCOPE* io = scope->GetIoScope();
  std::u16string opacityText = stroke->get_opacity().value_or(u"");
  if (auto c = stroke->get_color()) VML_color(GetColorManager()).Parse(color, io, *c, opacityText);
  opacity = VML_color::ParseNumber(io, opacityText);
  if (auto on = stroke->get_on()) fillKind = *on ? 1 : 0;
  if (auto w = stroke->get_weight()) width = VmlWeight(base::Utf16ToUtf8(*w));
  if (auto js = stroke->get_joinstyle()) {
    join = maps::VmlJoinStyle().FindByToken(*js);
    // The limit is taken when a joinstyle attribute is present and maps to miter. It is cut to a
    // whole number, as in BuildStroke: 8.7 becomes 8.
    if (auto m = stroke->get_miterlimit(); m && std::isfinite(*m) && join == 1)
      miterLimit = static_cast<double>(Truncated(*m));
  }
  if (auto c = stroke->get_endcap()) cap = maps::VmlEndCap().FindByToken(*c);
  if (auto s = stroke->get_linestyle()) compound = maps::VmlLineStyle().FindByToken(*s);
  if (auto d = stroke->get_dashstyle()) {
    std::int32_t value = 0;
    VmlDashStyles().FindByName(*d, value);
    dash = value;
  }
  // An absent attribute keeps the field, while a token the map lacks clears it. VML's end arrow
  // fills the tail fields and its start arrow the head fields, the same pairing ApplyTo uses.
  auto arrow = [](const TokenMap& map, std::optional<int> token, std::optional<std::int32_t>& field) {
    if (token) field = map.FindByToken(*token);
  };
  arrow(maps::VmlArrowType(), stroke->get_endarrow(), tailType);
  arrow(maps::VmlArrowLength(), stroke->get_endarrowlength(), tailLength);
  arrow(maps::VmlArrowWidth(), stroke->get_endarrowwidth(), tailWidth);
  arrow(maps::VmlArrowType(), stroke->get_startarrow(), headType);
  arrow(maps::VmlArrowLength(), stroke->get_startarrowlength(), headLength);
  arrow(maps::VmlArrowWidth(), stroke->get_startarrowwidth(), headWidth);
}

void ShapeOutline::LoadWordBorder(const sbind::Element* element) {
  auto* border = sbind::cast<w10::C_CT_Border>(element);
  if (!border) return;
  // A border without a type counts as a solid line; only the type "none" turns it off again.
  fillKind = 1;
  if (auto type = border->get_type()) {
    if (*type == EnumToken(w10::C_CT_Border::kType, "type", "none")) fillKind = 0;
    else dash = maps::BorderDash().FindByToken(*type).value_or(0);
    compound = maps::BorderCompound().FindByToken(*type);
  }
  // The attribute counts eighths of a point: 4 gives 0.5 points and 12 gives 1.5.
  if (auto w = border->get_width()) width = static_cast<double>(*w) * 0.125;
}

// Kind -1 is not tested here, unlike in SaveLine: the element is built for every kind and is on
// unless the kind is 0.
std::unique_ptr<sbind::Element> ShapeOutline::BuildStroke() {
  auto stroke = NewElement<v::C_CT_Stroke>(scope);
  sbind::impl::IOSCOPE* io = scope ? scope->GetIoScope() : nullptr;
  if (color) {
    VML_color::Texts texts = VML_color::Save(io, color);
    if (texts.color) stroke->set_color(*texts.color);
    if (texts.opacity) stroke->set_opacity(*texts.opacity);
  }
  if (width) stroke->set_weight(base::Latin1ToUtf16(sbind::utils::FormatVmlLength(WidthEmu(*width))));
  stroke->set_on(!(fillKind && *fillKind == 0));
  if (join) {
    if (auto token = maps::VmlJoinStyle().FindByValue(*join)) {
      stroke->set_joinstyle(*token);
      if (*join == 1 && miterLimit) stroke->set_miterlimit(Truncated(*miterLimit));
    }
  }
  Reverse(maps::VmlEndCap(), cap, [&](int t) { stroke->set_endcap(t); });
  Reverse(maps::VmlLineStyle(), compound, [&](int t) { stroke->set_linestyle(t); });
  if (dash) {
    std::u16string name;
    VmlDashStyles styles;
    // A dash without a VML name gets the default name, whereas caps, joins and arrows without a
    // token are left out.
    if (!styles.FindName(*dash, name)) VmlDashStyles::DefaultName(name);
    stroke->set_dashstyle(name);
  }
  Reverse(maps::VmlArrowType(), tailType, [&](int t) { stroke->set_endarrow(t); });
  Reverse(maps::VmlArrowLength(), tailLength, [&](int t) { stroke->set_endarrowlength(t); });
  Reverse(maps::VmlArrowWidth(), tailWidth, [&](int t) { stroke->set_endarrowwidth(t); });
  Reverse(maps::VmlArrowType(), headType, [&](int t) { stroke->set_startarrow(t); });
  Reverse(maps::VmlArrowLength(), headLength, [&](int t) { stroke->set_startarrowlength(t); });
  Reverse(maps::VmlArrowWidth(), headWidth, [&](int t) { stroke->set_startarrowwidth(t); });
  return stroke;
}

std::unique_ptr<sbind::Element> ShapeOutline::SaveVml() {
  auto e = BuildStroke();
  SetElementQName(e.get(), kVmlNamespace, "vml", "stroke");
  return e;
}

}  // namespace dgxio
