/*
 * Chooses a concrete fill for a shape and passes loading, applying and saving on to it. The holder
 * keeps up to three fills: one from the VML shape's attributes, one from v:fill and the main one.
 * ApplyTo lays them over each other in that order, and SaveVml prefers the VML one. On export
 * ExtractFrom picks the kind by the fill type in the set and drops a fill with no local
 * properties. The colour helpers here are shared by the concrete fills.
 */
#include "drawingml/fill/ShapeFill.h"

#include "drawingml/fill/BlipFill.h"
#include "drawingml/fill/GradientFill.h"
#include "drawingml/fill/PatternFill.h"
#include "drawingml/fill/SolidFill.h"
#include "drawingml/fill/VmlGradientFill.h"
#include "drawingml/TokenMap.h"
#include "drawingml/colour/VmlColor.h"
#include "platform/xml/generated/msox_dml.h"
#include "platform/xml/generated/msox_vml.h"

namespace a = msox::ooxml::dml::_2006::main;
namespace v = msox::vml;

namespace dgxio {

void ConcreteFill::ApplyFilled(AttrSet& set) const { set.Set(pid::kFilled, on.has_value() && !*on ? 0 : 1); }

std::unique_ptr<sbind::Element> ConcreteFill::SaveVml() {
  auto e = CreateVmlFill();
  SetElementQName(e.get(), kVmlNamespace, "vml", "fill");
  return e;
}

void ConcreteFill::WriteVmlFillCommon(v::C_CT_Fill& fill) const {
  if (color) {
    VML_color::Texts texts = VML_color::Save(scope ? scope->GetIoScope() : nullptr, color);
    if (texts.color) fill.set_color(*texts.color);
    if (texts.opacity) fill.set_opacity(*texts.opacity);
  }
  // An unset `on` leaves the attribute out, which differs from writing it as true.
  if (on) fill.set_on(*on);
}

color::RGBA ConcreteFill::Resolve(ThemeProvider* context, const color::Value& value, const color::Value& placeholder) {
  color::RGBA c{0, 0, 0, 1};
  // An empty colour resolves to opaque black, which is why the solid and pattern fills test a
  // colour before calling ApplyColor.
  if (!value) return c;
  vlo::smart_pointer<color::AScheme> scheme;
  if (context) context->GetColorScheme(scheme);
  value->ResolveWithPlaceholder(c, scheme.get(), placeholder.get());
  return c;
}

void ConcreteFill::ApplyColor(ThemeProvider* context, const color::Value& value, const color::Value& placeholder,
                              AttrSet& set, std::int32_t colorId, std::int32_t opacityId) {
  color::RGBA c = Resolve(context, value, placeholder);
  SetColorProperty(c, set, colorId);
  // The opacity is written even for an opaque colour, replacing what an earlier fill left in the
  // set.
  set.Set(opacityId, OpacityToFixed(c.a));
}

color::Value ConcreteFill::Translate(ThemeProvider* context, AttrSet& set, std::int32_t colorId,
                                     std::int32_t opacityId, std::int32_t fallback) const {
  color::Value v;
  vlo::smart_pointer<color::DG_color_translator> translator;
  if (context) context->GetColorTranslator(translator);
  if (translator) translator->TranslateColorWithOpacity(v, set, colorId, opacityId);
  // The fallback covers both a missing translator and one that found no colour. Without a colour
  // manager the result stays empty.
  if (!v)
    if (auto m = GetColorManager()) m->NewSchemeEntry(v, fallback);
  return v;
}

std::unique_ptr<sbind::Element> NoFill::SaveXml() {
  auto e = NewElement<a::C_CT_NoFillProperties>(scope);
  SetDmlName(e.get(), "noFill");
  return e;
}

std::unique_ptr<sbind::Element> NoFill::CreateVmlFill() {
  auto e = NewElement<v::C_CT_Fill>(scope);
  // After ExtractFrom `on` is false, and this call writes it out; that is how the absence of a
  // fill reaches the VML.
  WriteVmlFillCommon(*e);
  return e;
}

// The new fill is still unloaded, so callers run LoadXml on it. Null means the element is not a
// known fill.
ConcreteFill* ShapeFill::MakeFor(const sbind::Element* e) {
  if (!e || !e->type()) return nullptr;
  if (e->IsType(a::C_CT_NoFillProperties::kType)) return new NoFill(scope);
  if (e->IsType(a::C_CT_SolidColorFillProperties::kType)) return new SolidFill(scope);
  if (e->IsType(a::C_CT_GradientFillProperties::kType)) return new GradientFill(scope);
  if (e->IsType(a::C_CT_BlipFillProperties::kType)) return new BlipFill(scope);
  if (e->IsType(a::C_CT_PatternFillProperties::kType)) return new PatternFill(scope);
  return nullptr;
}

void ShapeFill::ReadFillChoice(const sbind::Element* element) {
  if (!element) return;
  for (std::size_t i = 0; i < element->node_count(); ++i) {
    const sbind::Element* child = element->node(i);
    // Children of other types are passed over. If no fill is found, the previous one stays.
    if (ConcreteFill* made = MakeFor(child)) {
      fill = made;
      fill->LoadXml(child);
      return;
    }
  }
}

bool ShapeFill::ReadFillElement(const sbind::Element* element) {
  ConcreteFill* made = MakeFor(element);
  if (!made) return false;
  fill = made;
  fill->LoadXml(element);
  return true;
}

void ShapeFill::ApplyTo(ThemeProvider* context, AttrSet& set, color::Value placeholder) {
  // Later fills overwrite what earlier ones wrote, property by property. If the shape has a
  // fillcolor and its v:fill gives just an opacity, the colour comes from the attributes and the
  // opacity from the v:fill.
  for (ConcreteFill* f : {attributeFill, vmlFill, fill})
    if (f) f->ApplyTo(context, set, placeholder);
}

void ShapeFill::ExtractFrom(ThemeProvider* context, AttrSet& set) {
  std::int32_t filled = 1;
  if (set.Get(pid::kFilled, true, filled) && filled == 0) {
    std::int32_t own = 1;
    // A fill switched off by inheritance alone creates no NoFill, so the inherited state is not
    // written out as the shape's own.
    if (set.Get(pid::kFilled, false, own) && own == 0) fill = new NoFill(scope);
  } else {
    std::int32_t t = 0;
    // The set's own type decides. Without one, the inherited type is consulted only if a colour or
    // opacity is local: a set with its own fillColor and an inherited type 7 becomes a gradient,
    // whereas one with no such property stays at 0.
    if (!set.Get(pid::kFillType, false, t)) {
      t = 0;
      for (std::int32_t id : {pid::kFillColor, pid::kFillOpacity, pid::kFillBackColor, pid::kFillBackOpacity})
        if (set.Has(id, false)) {
          set.Get(pid::kFillType, true, t);
          break;
        }
    }
    if (t == 0) fill = new SolidFill(scope);
    else if (t == 1) fill = new PatternFill(scope);
    else if (t == 2 || t == 3) fill = new BlipFill(scope);
    else if (t >= 4 && t <= 8) {
      // Types 4 to 8 need two objects, because GradientFill makes an empty v:fill and
      // VmlGradientFill supplies the VML form. A type above 8 creates neither.
      fill = new GradientFill(scope);
      vmlFill = new VmlGradientFill(scope);
    }
  }
  // Walks the addresses of the pointers so that a fill without local properties can be set to
  // null. NoFill reports true and therefore survives.
  for (ConcreteFill** f : {&fill, &vmlFill}) {
    if (!*f) continue;
    if ((*f)->HasLocalFill(set)) (*f)->ExtractFrom(context, set);
    else *f = nullptr;
  }
}

std::unique_ptr<sbind::Element> ShapeFill::SaveXml() { return fill ? fill->SaveXml() : nullptr; }

void ShapeFill::ExtractThemeStyle(std::int32_t code, ThemeProvider* context, AttrSet& set) {
  if (code == 2 || code == 3 || code == 0x202 || code == 0x203) fill = new GradientFill(scope);
  else fill = new SolidFill(scope);
  fill->ExtractThemeStyle(code, context, set);
}

void ShapeFill::LoadVmlAttributes(const sbind::Element* shape) {
  if (!shape) return;
  // Created even if the shape has neither attribute; ApplyTo then still writes the filled flag and
  // type 0.
  attributeFill = new SolidFill(scope);
  attributeFill->LoadVmlAttributes(shape);
}

std::unique_ptr<sbind::Element> ShapeFill::SaveVml() {
  if (vmlFill) return vmlFill->SaveVml();
  if (fill) return fill->SaveVml();
  return nullptr;
}

void ShapeFill::LoadVml(const sbind::Element* element) {
  auto* e = sbind::cast<v::C_CT_Fill>(element);
  if (!e) return;
  auto is = [&](const char* word) { return e->get_type() == EnumToken(v::C_CT_Fill::kType, "type", word); };
  ConcreteFill* made = nullptr;
  if (is("gradient") || is("gradientRadial")) made = new VmlGradientFill(scope);
  else if (is("tile") || is("frame")) made = new BlipFill(scope);
  else if (is("pattern")) made = new PatternFill(scope);
  else made = new SolidFill(scope);
  vmlFill = made;
  vmlFill->LoadVml(e);
}

void ShapeFill::LoadVmlChildren(const sbind::Element* shape) {
  if (!shape) return;
  for (std::size_t i = 0; i < shape->node_count(); ++i) {
    const sbind::Element* child = shape->node(i);
    // The name test keeps out a child of the same type under another local name.
    if (HasLocalName(child, "fill") && sbind::cast<v::C_CT_Fill>(child)) LoadVml(child);
  }
}

}  // namespace dgxio
