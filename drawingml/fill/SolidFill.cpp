#include "drawingml/fill/SolidFill.h"

#include "drawingml/colour/XmlColor.h"
#include "platform/xml/generated/msox_dml.h"

namespace a = msox::ooxml::dml::_2006::main;

namespace dgxio {

void SolidFill::ApplyTo(ThemeProvider* context, AttrSet& set, color::Value placeholder) {
  if (color) ApplyColor(context, color, placeholder, set, pid::kFillColor, pid::kFillOpacity);
  if (opacity) set.Set(pid::kFillOpacity, ToFixed(*opacity));
  ApplyFilled(set);
  set.Set(pid::kFillType, 0);
}

void SolidFill::ExtractFrom(ThemeProvider* context, AttrSet& set) {
  on = true;
  color = Translate(context, set, pid::kFillColor, pid::kFillOpacity, color::kAccent1);
}

bool SolidFill::HasLocalFill(AttrSet& set) {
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
  if (auto c = XML_color::Save(scope->GetIoScope(), color)) e->adopt_node(std::move(c));
  return e;
}

}  // namespace dgxio
