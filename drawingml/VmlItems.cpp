/*
 * Converts the style, text box, shadow and path data of VML shapes to and from the editor's form.
 * Readers walk a shape element's attributes and children, hand their text to parsers and keep the
 * results in fields; writers turn the fields into style text or new elements. The shadow also
 * passes its fields to and from a property set, and it applies or saves nothing until a read or an
 * extraction has marked it loaded. A custom path is written only once its path text is filled,
 * which ExportFrom does.
 */
#include "drawingml/VmlItems.h"

#include <algorithm>

#include "drawingml/TokenMap.h"
#include "drawingml/colour/VmlColor.h"
#include "geometry/vml/VmlCurveXporter.h"
#include "platform/drawing/PropertyIds.h"
#include "platform/xml/generated/msox_vml.h"
#include "platform/xml/generated/msox_w10.h"

namespace v = msox::vml;

namespace dgxio {

namespace {

// The text of each plain (unprefixed) attribute of that name, in order.
template <typename F>
void ForEachAttribute(const sbind::Element* e, std::string_view local, F&& f) {
  for (std::size_t i = 0; i < e->attribute_count(); ++i) {
    const sbind::AttributeView attr = e->attribute(i);
    // The text is fetched by slot, so attributes without one are passed over, as are those in a
    // namespace.
    if (attr.slot < 0 || attr.ns != sbind::ns::none || attr.local != local) continue;
    if (auto text = e->attr_text(attr.slot)) f(*text);
  }
}

VmlMeasure Points(double v) { return VmlMeasure{false, v, VmlUnit::pt}; }

}  // namespace

// --- Style --------------------------------------------------------------------------------------

void VmlStyle::Parse(std::u16string_view style) { ParserVmlStyle::Parse(*this, style); }

void VmlStyle::ReadShapeAttributes(const sbind::Element* shape) {
  if (!shape) return;
  VmlMeasureList from, to;
  for (std::size_t i = 0; i < shape->attribute_count(); ++i) {
    const sbind::AttributeView attr = shape->attribute(i);
    if (attr.slot < 0 || attr.ns != sbind::ns::none) continue;
    std::optional<std::u16string> text = shape->attr_text(attr.slot);
    if (!text) continue;
    if (attr.local == "style") Parse(*text);
    else if (attr.local == "from") ParserMeasures::Parse(*text, from);
    else if (attr.local == "to") ParserMeasures::Parse(*text, to);
  }
  // Checked after the loop because the two attributes may come in either order. Both must hold
  // exactly two measures; otherwise neither end of the line is set.
  if (from.size() == 2 && to.size() == 2) {
    fromX = from[0], fromY = from[1];
    toX = to[0], toY = to[1];
  }
  for (std::size_t i = 0; i < shape->node_count(); ++i) {
    const sbind::Element* child = shape->node(i);
    // The last wrap child counts; the cast gives null if it is not of the expected type.
    if (HasLocalName(child, "wrap")) wrap = sbind::cast<msox::office::word::C_CT_Wrap>(child);
  }
}

void VmlStyle::SetFrame(const RectD& frame, float rotationRadians) {
  const double x1 = frame.x1, y1 = frame.y1, x2 = frame.x2, y2 = frame.y2;
  position = 1;  // absolute
  // Reversed corners mean a flip: 0 is horizontal, 1 vertical, 2 both. Both is tested first, since
  // the single tests would also match it. For x1=110, x2=10, y1=20, y2=50 the flip is 0, left 10,
  // top 20, width 100 and height 30.
  if (x1 > x2 && y1 > y2) flip = 2;
  else if (x1 > x2) flip = 0;
  else if (y1 > y2) flip = 1;
  left = Points(std::min(x1, x2));
  top = Points(std::min(y1, y2));
  width = Points(std::max(x1, x2) - std::min(x1, x2));
  height = Points(std::max(y1, y2) - std::min(y1, y2));
  rotation = rotationRadians;
}

namespace {
std::optional<double> InPoints(const std::optional<VmlMeasure>& m) {
  if (!m || m->isAuto) return std::nullopt;
  // An inch is 72 points, 2.54 cm or 96 pixels, so 48px gives 36 points. Units not listed have no
  // fixed size here and give none, as does "auto".
  switch (m->unit) {
    case VmlUnit::pt: return m->value;
    case VmlUnit::in: return m->value * 72.0;
    case VmlUnit::cm: return m->value * 72.0 / 2.54;
    case VmlUnit::mm: return m->value * 72.0 / 25.4;
    case VmlUnit::pc: return m->value * 12.0;
    case VmlUnit::px: return m->value * 0.75;
    default: return std::nullopt;
  }
}
}  // namespace

bool VmlStyle::GetFrame(RectD& out) const {
  auto l = InPoints(left), t = InPoints(top), w = InPoints(width), h = InPoints(height);
  // All four measures are needed, and `out` is untouched if one is missing or cannot be converted.
  // Flip and rotation are not applied: left 10pt with width 1in gives x1=10 and x2=82.
  if (!l || !t || !w || !h) return false;
  out.Set(*l, *t, *l + *w, *t + *h);
  return true;
}

std::u16string VmlStyle::GetText() const {
  std::u16string out;
  WriteVmlStyle(*this, out);
  return out;
}

void WriteVmlStyle(const VmlStyle& item, std::u16string& out) { out = ParserVmlStyle::Write(item); }

// --- Text box -----------------------------------------------------------------------------------

void VmlTextbox::ParseStyle(std::u16string_view style) {
  // New properties are made for each style text, so nothing from an earlier style carries over.
  props = new VmlTextboxProps(scope);
  ParserVmlTextboxProps::Parse(*props, style);
}

void VmlTextbox::ReadShapeElement(const sbind::Element* shape) {
  if (!shape) return;
  ForEachAttribute(shape, "style", [&](const std::u16string& text) { ParseStyle(text); });
  // Of several text boxes the last one is kept.
  for (std::size_t i = 0; i < shape->node_count(); ++i)
    if (const auto* box = sbind::cast<v::C_CT_Textbox>(shape->node(i))) textbox = box;
}

void VmlTextbox::Load(const sbind::Element* box) {
  // The cast serves only as a type test; an element of another type leaves the current text box in
  // place.
  if (sbind::cast<v::C_CT_Textbox>(box)) textbox = box;
}

// --- Shadow -------------------------------------------------------------------------------------

void VmlShadow::LoadVml(const sbind::Element* shape) {
  if (!shape) return;
  for (std::size_t i = 0; i < shape->node_count(); ++i) {
    const sbind::Element* child = shape->node(i);
    if (HasLocalName(child, "shadow"))
      if (const auto* shadow = sbind::cast<v::C_CT_Shadow>(child)) ReadShadowElement(*shadow);
  }
}

void VmlShadow::ReadShadowElement(const v::C_CT_Shadow& shadow) {
  vlo::smart_pointer<color::Manager> manager = GetColorManager();
  // Leaving here keeps `loaded` false, so ApplyTo and SaveVml then do nothing with this shadow.
  if (!manager) return;
  VML_color reader(manager);
  sbind::impl::IOSCOPE* io = scope ? scope->GetIoScope() : nullptr;
  const std::u16string opacity = shadow.get_opacity().value_or(u"");
  // Both colours share the shadow's single opacity. A missing colour becomes an opaque grey, with
  // the opacity added as a modifier so that it still takes effect on the default.
  auto read = [&](const std::optional<std::u16string>& text, double grey, color::Value& out) {
    if (text) {
      reader.Parse(out, io, *text, opacity);
      return;
    }
    const float g = static_cast<float>(grey);
    color::RGBA c{g, g, g, 1.0f};
    color::C_mod_list mods;
    reader.ParseOpacity(mods, io, opacity);
    manager->NewRGB(out, &c, mods);
  };
  read(shadow.get_color(), 128.0 / 255.0, color);
  read(shadow.get_color2(), 203.0 / 255.0, color2);
  auto offsets = [](const std::optional<std::u16string>& text, VmlMeasureList& list) {
    if (text) {
      list.clear();
      ParserMeasures::Parse(*text, list);
    } else {
      // A missing offset stands for 2 points in each direction.
      list.push_back(Points(2.0));
      list.push_back(Points(2.0));
    }
  };
  offsets(shadow.get_offset(), offset);
  offsets(shadow.get_offset2(), offset2);
  // Only an explicit false switches the shadow off; a missing value leaves `on` as it was.
  if (auto value = shadow.get_on(); value && !*value) on = false;
  loaded = true;
}

void VmlShadow::ApplyTo(ThemeProvider* context, AttrSet& set, color::Value placeholder) {
  if (!loaded) return;
  if (color) {
    color::RGBA c{0, 0, 0, 1};
    vlo::smart_pointer<color::AScheme> scheme;
    if (context) context->GetColorScheme(scheme);
    // Scheme colours need the theme's scheme, which stays null without a context. The opacity
    // written below is the alpha of the resolved colour, so it already includes the colour's
    // modifiers.
    color->ResolveWithPlaceholder(c, scheme.get(), placeholder.get());
    SetColorProperty(c, set, pid::kShadowColor);
    set.Set(pid::kShadowOpacity, ToFixed(c.a));
  }
  if (offset.size() == 2) {
    // Each axis is written only when its measure is in points; another unit leaves that property
    // unset. The integer property holds the bits of a float, so 2.0 is stored as 0x40000000, and
    // ExtractFrom casts the bits back.
    if (offset[0].unit == VmlUnit::pt)
      set.Set(pid::kShadowOffsetX, drawing::prop::FloatBits(static_cast<float>(offset[0].value)));
    if (offset[1].unit == VmlUnit::pt)
      set.Set(pid::kShadowOffsetY, drawing::prop::FloatBits(static_cast<float>(offset[1].value)));
  }
  // Written for off as well as on, so that the set states a disabled shadow explicitly.
  set.Set(pid::kShadow, on ? 1 : 0);
}

void VmlShadow::ExtractFrom(ThemeProvider* context, AttrSet& set) {
  std::int32_t shadow = 0;
  // A set without an active shadow leaves the item as it was, and SaveVml then writes no element
  // unless one was loaded before.
  if (!set.Get(pid::kShadow, false, shadow) || shadow != 1) return;
  std::int32_t bits = 0;
  double x = 0, y = 0;
  if (set.Get(pid::kShadowOffsetX, true, bits)) x = std::bit_cast<float>(bits);
  if (set.Get(pid::kShadowOffsetY, true, bits)) y = std::bit_cast<float>(bits);
  offset.push_back(Points(x));
  offset.push_back(Points(y));
  // Without a colour in the set, or without a translator, `color` is not changed here, and SaveVml
  // omits both colour and opacity while it is null.
  if (set.Has(pid::kShadowColor, true)) {
    vlo::smart_pointer<color::DG_color_translator> translator;
    if (context) context->GetColorTranslator(translator);
    if (translator) translator->TranslateColorWithOpacity(color, set, pid::kShadowColor, pid::kShadowOpacity);
  }
  loaded = true;
}

std::unique_ptr<sbind::Element> VmlShadow::SaveVml() {
  if (!loaded) return nullptr;
  auto e = NewElement<v::C_CT_Shadow>(scope);
  sbind::impl::IOSCOPE* io = scope ? scope->GetIoScope() : nullptr;
  if (color) {
    VML_color::Texts texts = VML_color::Save(io, color);
    if (texts.opacity) e->set_opacity(*texts.opacity);
    if (texts.color) e->set_color(*texts.color);
  }
  if (offset.size() >= 2) e->set_offset(ParserMeasures::Write(offset));
  // ExtractFrom fills only the first offset, so the second is written just when it has been given
  // two measures elsewhere, as by reading.
  if (offset2.size() >= 2) e->set_offset2(ParserMeasures::Write(offset2));
  e->set_on(on);
  SetElementQName(e.get(), kVmlNamespace, "vml", "shadow");
  return e;
}

// --- Path geometry ------------------------------------------------------------------------------

void VmlCustomGeometry::LoadVml(const sbind::Element* shape) {
  if (!shape) return;
  ForEachAttribute(shape, "path", [&](const std::u16string& text) {
    items.push_back(new CGItem(this, u"path", text));
  });
  // The v:path children give connection sites that the editor does not take from VML; the
  // formulas and handles are not read either.
}

void VmlCustomGeometry::SaveVml(sbind::Element* shape) const {
  auto* target = sbind::cast<v::C_CT_Shape>(shape);
  // Without a path no v:path child is written either, since its connection sites would belong to
  // no outline.
  if (!target || path.empty()) return;
  target->set_path_attr(path);
  auto e = NewElement<v::C_CT_Path>(scope);
  e->set_arrowok(true);
  e->set_connecttype(EnumToken(v::C_CT_Path::kType, "connecttype", "custom"));
  e->set_connectlocs(connectLocs);
  e->set_connectangles(connectAngles);
  SetElementQName(e.get(), kVmlNamespace, "vml", "path");
  target->adopt_node(std::move(e));
}

void VmlCustomGeometry::ExportFrom(IUnknown*, IDrawing* drawing) {
  VmlCurveXporter exporter;
  // One export run yields the path, the sites and their angles, so the three texts describe the
  // same drawing.
  exporter.Export(drawing);
  path = exporter.GetPath();
  connectLocs = exporter.GetConnectLocs();
  connectAngles = exporter.GetConnectAngles();
}

}  // namespace dgxio
