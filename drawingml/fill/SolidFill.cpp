/*
 * Converts a one-colour fill between DrawingML, VML and the attribute set. `color`, `opacity` and
 * `on` are loaded independently, and ApplyTo writes a colour or opacity only when it is present,
 * so a partly specified fill leaves the rest to fills applied before it. The VML loaders and
 * SaveXml use the scope without a test, so it must be set.
 */
#include "drawingml/fill/SolidFill.h"

#include "drawingml/TokenMap.h"
#include "drawingml/colour/VmlColor.h"
#include "drawingml/colour/XmlColor.h"
#include "platform/base/Utf.h"
#include "platform/xml/generated/msox_dml.h"
#include "platform/xml/generated/msox_vml.h"

namespace a = msox::ooxml::dml::_2006::main;
namespace v = msox::vml;

namespace dgxio {

void SolidFill::ApplyTo(ThemeProvider* context, AttrSet& set, color::Value placeholder) {
  if (color) ApplyColor(context, color, placeholder, set, pid::kFillColor, pid::kFillOpacity);
  // Follows ApplyColor because that call writes the colour's own opacity to the same property; the
  // explicit one has to win.
  if (opacity) set.Set(pid::kFillOpacity, ToFixed(*opacity));
  ApplyFilled(set);
  set.Set(pid::kFillType, 0);
}

void SolidFill::ExtractFrom(ThemeProvider* context, AttrSet& set) {
  on = true;
  color = Translate(context, set, pid::kFillColor, pid::kFillOpacity, color::kAccent1);
}

bool SolidFill::HasLocalFill(AttrSet& set) {
  // These are the four properties ShapeFill::ExtractFrom looks for, so a set it took as solid
  // merely for lack of them is turned down here.
  for (std::int32_t id : {pid::kFillColor, pid::kFillBackColor, pid::kFillOpacity, pid::kFillBackOpacity})
    if (set.Has(id, false)) return true;
  return false;
}

void SolidFill::LoadXml(const sbind::Element* element) {
  XML_color(GetColorManager()).LoadChoice(color, element);
}

std::unique_ptr<sbind::Element> SolidFill::SaveXml() {
  auto e = NewElement<a::C_CT_SolidColorFillProperties>(scope);
  SetDmlName(e.get(), "solidFill");
  // An empty colour still gives a solidFill element, without a child.
  if (auto c = XML_color::Save(scope->GetIoScope(), color)) e->adopt_node(std::move(c));
  return e;
}

void SolidFill::LoadVmlAttributes(const sbind::Element* shape) {
  if (!shape) return;
  VML_color reader(GetColorManager());
  for (std::size_t i = 0; i < shape->attribute_count(); ++i) {
    sbind::AttributeView attr = shape->attribute(i);
    // Attributes are matched by local name. One that is missing leaves its member as it was.
    if (attr.local == "fillcolor") reader.Parse(color, scope->GetIoScope(), base::Utf8ToUtf16(attr.value));
    else if (attr.local == "filled") on = sbind::utils::ParseBool(attr.value);
  }
}

void SolidFill::LoadVml(const sbind::Element* element) {
  auto* e = sbind::cast<v::C_CT_Fill>(element);
  if (!e) return;
  if (auto o = e->get_on()) on = *o != 0;
  else on.reset();
  sbind::impl::IOSCOPE* io = scope->GetIoScope();
  std::u16string opacityText = e->get_opacity().value_or(u"");
  if (auto c = e->get_color()) VML_color(GetColorManager()).Parse(color, io, *c, opacityText);
  // Kept apart from the colour so that it works without one: a v:fill with opacity="0.5" and no
  // color changes just the opacity when applied.
  opacity = VML_color::ParseNumber(io, opacityText);
}

std::unique_ptr<sbind::Element> SolidFill::CreateVmlFill() {
  auto e = NewElement<v::C_CT_Fill>(scope);
  // An empty colour and an unset `on` add nothing, so the element may carry its type alone.
  WriteVmlFillCommon(*e);
  e->set_type(EnumToken(v::C_CT_Fill::kType, "type", "solid"));
  return e;
}

}  // namespace dgxio
