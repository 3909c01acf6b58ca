/*
 * Converts a two-colour pattern between DrawingML, VML and the attribute set. The load methods and
 * ExtractFrom fill the members; ApplyTo and the two writers read them. The pattern itself is
 * either a preset token or a picture held in a nested BlipFill. ExtractFrom decides which form
 * SaveXml writes, by setting `pictureId` and the two resolved colours, so it has to run first when
 * a picture pattern is to be exported.
 */
#include "drawingml/fill/PatternFill.h"

#include "drawingml/TokenMap.h"
#include "drawingml/colour/VmlColor.h"
#include "drawingml/colour/XmlColor.h"
#include "drawingml/fill/Images.h"
#include "platform/xml/generated/msox_dml.h"
#include "platform/xml/generated/msox_vml.h"

namespace a = msox::ooxml::dml::_2006::main;
namespace v = msox::vml;

namespace dgxio {

void PatternFill::LoadXml(const sbind::Element* element) {
  auto* e = sbind::cast<a::C_CT_PatternFillProperties>(element);
  if (!e) return;
  XML_color reader(GetColorManager());
  reader.LoadChoice(color, e->get_fgClr());
  reader.LoadChoice(backColor, e->get_bgClr());
  // Without prst the preset is cleared, and ApplyTo then writes 0 to fillBlip.
  if (auto p = e->get_prst()) preset = *p;
  else preset.reset();
}

void PatternFill::ApplyTo(ThemeProvider* context, AttrSet& set, color::Value placeholder) {
  if (color) ApplyColor(context, color, placeholder, set, pid::kFillColor, pid::kFillOpacity);
  // ApplyColor has just written the opacity carried by the colour, so an explicit opacity must
  // come after it to win. The background pair follows the same order.
  if (opacity) set.Set(pid::kFillOpacity, ToFixed(*opacity));
  if (backColor) ApplyColor(context, backColor, placeholder, set, pid::kFillBackColor, pid::kFillBackOpacity);
  if (backOpacity) set.Set(pid::kFillBackOpacity, ToFixed(*backOpacity));
  ApplyFilled(set);
  // A picture takes precedence over the preset. A preset token missing from the map gives 0.
  if (picture) picture->ApplyTo(context, set, placeholder);
  else set.Set(pid::kFillBlip, preset ? maps::PresetPattern().FindByToken(*preset).value_or(0) : 0);
  // Set last, so that the type ends as 1 whatever the picture's ApplyTo put into the set.
  set.Set(pid::kFillType, 1);
}

namespace {
// Resolves through the context's scheme; an empty colour gives black.
std::uint32_t Rgb(ThemeProvider* context, const color::Value& v) {
  color::RGBA c{0, 0, 0, 1};
  if (v) {
    vlo::smart_pointer<color::AScheme> scheme;
    if (context) context->GetColorScheme(scheme);
    v->Resolve(c, scheme.get());
  }
  return ToColorRef(c);
}
}  // namespace

void PatternFill::ExtractFrom(ThemeProvider* context, AttrSet& set) {
  on = true;
  color = Translate(context, set, pid::kFillColor, pid::kFillOpacity, color::kAccent1);
  backColor = Translate(context, set, pid::kFillBackColor, pid::kFillBackOpacity, color::kBg1);
  // Resolved now because SaveXml has no theme context, yet needs plain colours to draw a pattern
  // picture.
  foreRgb = Rgb(context, color);
  backRgb = Rgb(context, backColor);
  // pct5 stands when no fillBlip is found, or when its value is not a preset number.
  preset = EnumToken(a::C_CT_PatternFillProperties::kType, "prst", "pct5");
  std::int32_t blip = 0;
  if (!set.Get(pid::kFillBlip, true, blip)) return;
  if (auto token = maps::PresetPattern().FindByValue(blip)) {
    preset = *token;
    return;
  }
  std::int32_t own = 0;
  // Only a blip held by the set itself becomes `pictureId`. With an inherited one SaveXml still
  // writes a pattFill with pct5, while `picture` serves the VML form.
  if (set.Get(pid::kFillBlip, false, own)) pictureId = own;
  picture = new BlipFill(scope);
  picture->ExtractFrom(context, set);
}

bool PatternFill::HasLocalFill(AttrSet& set) {
  // Unlike a solid fill, a pattern also counts as local when the set holds nothing but its own
  // fillBlip.
  for (std::int32_t id : {pid::kFillColor, pid::kFillBackColor, pid::kFillOpacity, pid::kFillBackOpacity, pid::kFillBlip})
    if (set.Has(id, false)) return true;
  return false;
}

std::unique_ptr<sbind::Element> PatternFill::SaveXml() {
  if (pictureId) {
    std::u16string id;
    if (scope && scope->GetImages())
      if (opc::Relationship* rel = scope->GetImages()->ExportPatternPicture(*pictureId, foreRgb, backRgb, scope->GetPart()))
        id = rel->id();
    // When the export yields no relationship, the element is still made, with an empty id.
    auto e = BlipFill::MakeBlipElement(scope, id, false);
    SetDmlName(e.get(), "blipFill");
    return e;
  }
  auto e = NewElement<a::C_CT_PatternFillProperties>(scope);
  SetDmlName(e.get(), "pattFill");
  if (preset) e->set_prst(*preset);
  sbind::impl::IOSCOPE* io = scope ? scope->GetIoScope() : nullptr;
  if (auto c = XML_color::Save(io, color)) e->ensure_fgClr().adopt_node(std::move(c));
  if (auto c = XML_color::Save(io, backColor)) e->ensure_bgClr().adopt_node(std::move(c));
  return e;
}

void PatternFill::LoadVml(const sbind::Element* element) {
  auto* e = sbind::cast<v::C_CT_Fill>(element);
  if (!e) return;
  if (auto o = e->get_on()) on = *o != 0;
  else on.reset();
  sbind::impl::IOSCOPE* io = scope->GetIoScope();
  VML_color reader(GetColorManager());
  // Each opacity text is used twice: passed along with its colour here, and parsed below into a
  // separate number that ApplyTo writes after the colour.
  std::u16string opacityText = e->get_opacity().value_or(u""), opacity2Text = e->get_opacity2().value_or(u"");
  reader.Parse(color, io, e->get_color().value_or(u""), opacityText);
  reader.Parse(backColor, io, e->get_color2().value_or(u""), opacity2Text);
  // Made for every pattern v:fill, so ApplyTo goes through the picture and not the preset.
  picture = new BlipFill(scope);
  picture->LoadVml(e);
  opacity = VML_color::ParseNumber(io, opacityText);
  backOpacity = VML_color::ParseNumber(io, opacity2Text);
}

std::unique_ptr<sbind::Element> PatternFill::CreateVmlFill() {
  auto e = NewElement<v::C_CT_Fill>(scope);
  WriteVmlFillCommon(*e);
  e->set_type(EnumToken(v::C_CT_Fill::kType, "type", "pattern"));
  // A pattern read from DrawingML or exported with a preset has no picture: no o:relid then.
  if (picture) {
    std::u16string id;
    if (picture->pictureId && scope && scope->GetImages())
      if (opc::Relationship* rel = scope->GetImages()->ExportPicture(*picture->pictureId, scope->GetPart()))
        id = rel->id();
    e->set_relid(id);
  }
  // Overrides the value WriteVmlFillCommon may have copied from `on`.
  e->set_on(true);
  sbind::impl::IOSCOPE* io = scope ? scope->GetIoScope() : nullptr;
  VML_color::Texts fore = VML_color::Save(io, color);
  if (fore.color) e->set_color(*fore.color);
  if (fore.opacity) e->set_opacity(*fore.opacity);
  VML_color::Texts back = VML_color::Save(io, backColor);
  if (back.color) e->set_color2(*back.color);
  if (back.opacity) e->set_opacity2(*back.opacity);
  return e;
}

}  // namespace dgxio
