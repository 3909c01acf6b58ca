/*
 * Moves pictures between three forms: fill elements in DrawingML or VML, the fields of the fill
 * object, and drawing properties. Loading records just a relationship id; ApplyTo resolves it
 * through the scope's part, imports the picture and stores the resulting picture id. In the other
 * direction ExtractFrom reads the picture id, and building the XML exports that picture to obtain
 * a relationship id again. PictureFill shares the import and export steps but uses the picture and
 * crop properties instead of the fill ones.
 */
#include "drawingml/fill/BlipFill.h"

#include "drawingml/TokenMap.h"
#include "drawingml/fill/Images.h"
#include "platform/drawing/PropertyIds.h"
#include "platform/opc/Package.h"
#include "platform/xml/generated/msox_dml.h"
#include "platform/xml/generated/msox_vml.h"

namespace a = msox::ooxml::dml::_2006::main;
namespace v = msox::vml;

namespace dgxio {

void BlipFill::LoadXml(const sbind::Element* element) {
  auto* e = sbind::cast<a::C_CT_BlipFillProperties>(element);
  // Without an embedded picture the whole element is ignored, so stretch, grey and crops keep
  // their earlier values too.
  if (!e || !e->get_blip()) return;
  auto embed = e->get_blip()->get_embed();
  if (!embed) return;
  relId = *embed;
  gray = e->get_blip()->count_grayscl() > 0;
  // Only raises the flag; any other fill mode leaves it as it was.
  if (e->kind_FillModeProperties() == a::C_CT_BlipFillProperties::kFillModeProperties_stretch) stretched = true;
  if (auto* src = e->get_srcRect()) {
    cropTop = src->get_t();
    cropBottom = src->get_b();
    cropLeft = src->get_l();
    cropRight = src->get_r();
  }
}

void BlipFill::LoadVml(const sbind::Element* element) {
  auto* e = sbind::cast<v::C_CT_Fill>(element);
  if (!e) return;
  // An absent attribute clears the setting, so a value from earlier does not survive the load.
  if (auto o = e->get_on()) on = *o != 0;
  else on.reset();
  if (auto id = e->get_relid()) relId = *id;
  else if (auto rid = e->get_rel_id()) relId = *rid;
}

// True means that the target part was found, not that id is set: without an image store in the
// scope, or if the import yields none, id stays empty. Callers therefore test id separately.
bool BlipFill::Import(std::optional<std::int32_t>& id) {
  id.reset();
  if (relId.empty() || !scope) return false;
  opc::Part* part = scope->GetPart();
  opc::Relationship* rel = part ? part->relationships().by_id(relId) : nullptr;
  opc::Part* target = rel ? rel->target_part() : nullptr;
  if (!target) return false;
  if (AImages* images = scope->GetImages()) images->ImportPicture(id, target->uri().fname().full(), target->content());
  return true;
}

void BlipFill::ApplyTo(ThemeProvider*, AttrSet& set, color::Value) {
  std::optional<std::int32_t> id;
  // Leaves the set untouched when the picture cannot be resolved, so no fill type is written for a
  // picture that is not there.
  if (!Import(id)) return;
  ApplyFilled(set);
  if (id) set.Set(pid::kFillBlip, *id);
  set.Set(pid::kFillType, stretched ? 3 : 2);
}

void PictureFill::ApplyTo(ThemeProvider*, AttrSet& set, color::Value) {
  std::optional<std::int32_t> id;
  if (!Import(id)) return;
  if (id) set.Set(pid::kPib, *id);
  const std::pair<const std::optional<double>*, std::int32_t> crops[] = {
      {&cropTop, pid::kCropFromTop}, {&cropBottom, pid::kCropFromBottom},
      {&cropLeft, pid::kCropFromLeft}, {&cropRight, pid::kCropFromRight}};
  // Absent crops are not written, which leaves any crop already in the set in place.
  for (auto [crop, pidv] : crops)
    if (*crop) set.Set(pidv, ToFixed(**crop));
  if (gray) set.Set(drawing::prop::kPictureGray, 1);
}

void BlipFill::ExtractFrom(ThemeProvider*, AttrSet& set) {
  on = true;
  std::int32_t v = 0;
  if (set.Get(pid::kFillBlip, false, v)) {
    pictureId = v;
    std::int32_t type = 0;
    // A set without a fill type leaves type at 0, and the fill then counts as tiled.
    if (set.Get(pid::kFillType, true, type) && type == 3) stretched = true;
  }
}

void PictureFill::ExtractFrom(ThemeProvider*, AttrSet& set) {
  std::int32_t v = 0;
  if (!set.Get(pid::kPib, false, v)) return;
  // Has to be stored now, because v is reused for the grey flag and the crops below.
  pictureId = v;
  // The picture of a frame has no fill type to consult, so it is marked as stretched and BuildXml
  // writes a:stretch instead of a:tile.
  stretched = true;
  gray = set.Get(drawing::prop::kPictureGray, false, v) && v != 0;
  const std::pair<std::optional<double>*, std::int32_t> crops[] = {
      {&cropTop, pid::kCropFromTop}, {&cropBottom, pid::kCropFromBottom},
      {&cropLeft, pid::kCropFromLeft}, {&cropRight, pid::kCropFromRight}};
  for (auto [crop, pidv] : crops)
    if (set.Get(pidv, false, v)) *crop = FromFixed(v);
}

bool BlipFill::HasLocalFill(AttrSet& set) { return set.Has(pid::kFillBlip, false) || set.Has(pid::kFillAngle, false); }

// Adds the picture to the scope's own part and gives back the id of that relationship, so the id
// is meaningful within that part.
std::u16string BlipFill::Export() {
  if (!pictureId || !scope || !scope->GetImages()) return {};
  opc::Relationship* rel = scope->GetImages()->ExportPicture(*pictureId, scope->GetPart());
  return rel ? rel->id() : std::u16string();
}

std::unique_ptr<sbind::Element> BlipFill::MakeBlipElement(AScope* scope, const std::u16string& id, bool stretched) {
  auto e = NewElement<a::C_CT_BlipFillProperties>(scope);
  auto& blip = e->ensure_blip();
  blip.set_embed(id);
  blip.set_cstate(EnumToken(a::C_CT_Blip::kType, "cstate", "print"));
  if (stretched) {
    e->ensure_stretch().ensure_fillRect();
  } else {
    // Writes the tile defaults in full: no offset, full scale, no mirroring, laid out from the top
    // left corner.
    auto& tile = e->ensure_tile();
    tile.set_tx(0);
    tile.set_ty(0);
    tile.set_sx(1.0);
    tile.set_sy(1.0);
    tile.set_flip(EnumToken(a::C_CT_TileInfoProperties::kType, "flip", "none"));
    tile.set_algn(EnumToken(a::C_CT_TileInfoProperties::kType, "algn", "tl"));
  }
  return e;
}

std::unique_ptr<sbind::Element> BlipFill::BuildXml() {
  auto made = MakeBlipElement(scope, Export(), stretched);
  // The cast holds because MakeBlipElement creates exactly this type.
  auto* e = static_cast<a::C_CT_BlipFillProperties*>(made.get());
  if (gray) e->ensure_blip().append_grayscl();
  // The source rectangle is made only when at least one crop is set, and then carries just the
  // sides that have a value.
  if (cropTop || cropBottom || cropLeft || cropRight) {
    auto& src = e->ensure_srcRect();
    if (cropLeft) src.set_l(*cropLeft);
    if (cropTop) src.set_t(*cropTop);
    if (cropRight) src.set_r(*cropRight);
    if (cropBottom) src.set_b(*cropBottom);
  }
  return made;
}

std::unique_ptr<sbind::Element> BlipFill::SaveXml() {
  auto e = BuildXml();
  SetDmlName(e.get(), "blipFill");
  return e;
}

void PictureFill::LoadImageData(const sbind::Element* shape) {
  if (!shape) return;
  for (std::size_t i = 0; i < shape->node_count(); ++i)
    if (const auto* data = sbind::cast<v::C_CT_ImageData>(shape->node(i))) {
      if (auto id = data->get_relid()) relId = *id;
      else if (auto rid = data->get_rel_id()) relId = *rid;
      // The first image data child ends the search even when it has no id; relId then keeps its
      // earlier value.
      return;
    }
}

std::unique_ptr<sbind::Element> PictureFill::BuildImageData() {
  const std::u16string id = Export();
  // No relationship means no element, so SaveImageData has to test for null before naming it.
  if (id.empty()) return nullptr;
  auto e = NewElement<v::C_CT_ImageData>(scope);
  // Both attributes carry the same id, and LoadImageData accepts either.
  e->set_relid(id);
  e->set_rel_id(id);
  e->set_title(u"");
  return e;
}

std::unique_ptr<sbind::Element> PictureFill::SaveImageData() {
  auto e = BuildImageData();
  if (e) SetElementQName(e.get(), kVmlNamespace, "vml", "imagedata");
  return e;
}

}  // namespace dgxio
