#include "geometry/PresetGeometry.h"

#include "geometry/PresetDefinitions.h"
#include "geometry/PresetMaps.h"
#include "platform/base/Utf.h"
#include "platform/drawing/PropertyIds.h"

namespace dgxio {

void PresetGeometry::ReadAdjustGuides(const a::C_CT_GeomGuideList* avLst) {
  for (std::size_t i = 0; avLst && i < avLst->count_gd(); ++i) {
    const a::C_CT_GeomGuide* gd = avLst->item_gd(i);
    guides_.emplace_back(gd->get_name().value_or(u""), gd->get_fmla().value_or(u""));
  }
}

AdjustGuide PresetGeometry::FindAdjustGuide(std::u16string_view name) const {
  for (const AdjustGuide& g : guides_)
    if (g.GetName() == name) return g;
  return {};
}

void PresetGeometry::LoadXml(const a::C_CT_PresetGeometry2D* prstGeom) {
  preset_ = 0;
  // The binding gives the preset's ordinal; a value outside the list counts as none.
  std::optional<int> prst = prstGeom ? prstGeom->get_prst() : std::nullopt;
  if (prst && !PresetNameOf(*prst).empty()) {
    const std::int32_t ordinal = *prst;
    if (auto type = cnv::Lookup(cnv::theConnectors().forward, ordinal)) {
      shapeType_ = *type;  // lines and connectors: the ordinal stays 0
    } else {
      if (auto t = cnv::Lookup(cnv::x2p::theShapeTypes(), ordinal)) shapeType_ = *t;
      preset_ = ordinal;
    }
  }
  if (prstGeom) ReadAdjustGuides(prstGeom->get_avLst());
  values_.assign(drawing::prop::kAdjustCount, AdjustValue{});
  if (cnv::ShapeRef entry = cnv::x2p::theMap().Find(*preset_)) {
    entry->Apply(*this, true);
    shapeType_ = entry->GetTarget();
  } else if (!shapeType_) {
    if (CustomGeometry* custom = C_presetShapeDefinitions::Get(Scope(), *preset_)) {
      custom->ApplyAdjustValues(*this);
      custom_ = custom;
    }
  }
}

void PresetGeometry::ApplyTo(IAttributeSet* set) const {
  if (!set) return;
  for (const AdjustValue& v : values_)
    if (v.index >= 0 && v.index < drawing::prop::kAdjustCount) set->SetValue(drawing::prop::kAdjustValue + v.index, v.value);
}

bool PresetGeometry::Build(IDrawing* drawing, const RectD& frame) {
  return custom_ ? custom_->Build(drawing, frame) : BuildFallbackRectangle(drawing, frame);
}

int PresetGeometry::ExtractFrom(std::int32_t shapeType, IAttributeSet* set) {
  shapeType_ = shapeType == 202 ? 1 : shapeType;
  values_.clear();
  for (int i = 0; set && i < drawing::prop::kAdjustCount; ++i) {
    std::int32_t value = 0;
    if (set->Lookup(drawing::prop::kAdjustValue + i, 0, &value) != S_OK) break;
    values_.push_back({i, value});
  }
  guides_.clear();
  preset_.reset();
  if (cnv::ShapeRef entry = cnv::p2x::theMap().Find(*shapeType_)) {
    entry->Apply(*this, false);
    preset_ = entry->GetTarget();
  } else if (auto p = cnv::Lookup(cnv::theConnectors().reverse, *shapeType_)) {
    preset_ = *p;
  } else if (auto q = cnv::Lookup(cnv::p2x::thePresets(), *shapeType_)) {
    preset_ = *q;
  }
  return preset_ ? kPresetFound : kNoPreset;
}

std::unique_ptr<a::C_CT_PresetGeometry2D> PresetGeometry::SaveXml() const {
  sbind::impl::IOSCOPE& io = Scope().Io();
  auto e = io.Create<a::C_CT_PresetGeometry2D>();
  const std::int32_t ordinal = preset_.value_or(5);
  e->set_prst(PresetNameOf(ordinal).empty() ? 5 : ordinal);  // rect when there is no preset
  a::C_CT_GeomGuideList& avLst = e->ensure_avLst();
  for (const AdjustGuide& g : guides_) {
    a::C_CT_GeomGuide& gd = avLst.append_gd(io.Create<a::C_CT_GeomGuide>());
    gd.set_name(g.GetName());
    gd.set_fmla(g.GetFormula());
  }
  return e;
}

std::unique_ptr<a::C_CT_PresetGeometry2D> PresetGeometry::CreateElement() const {
  auto e = SaveXml();
  e->SetQName(sbind::ns::dml, "prstGeom");
  return e;
}

std::unique_ptr<a::C_CT_CustomGeometry2D> PresetGeometry::SaveAsCustomGeometry() const {
  sbind::impl::IOSCOPE& io = Scope().Io();
  auto e = io.Create<a::C_CT_CustomGeometry2D>();
  auto gd = [&](a::C_CT_GeomGuideList& list, const char16_t* name, const char16_t* fmla) {
    a::C_CT_GeomGuide& g = list.append_gd(io.Create<a::C_CT_GeomGuide>());
    g.set_name(name);
    g.set_fmla(fmla);
  };
  gd(e->ensure_avLst(), u"tovum1", u"val 0");
  gd(e->ensure_gdLst(), u"x1", u"*/ tovum1 1 1");
  a::C_CT_Path2D& path = e->ensure_pathLst().append_path(io.Create<a::C_CT_Path2D>());
  auto point = [](a::C_CT_AdjPoint2D& pt, const char16_t* x, const char16_t* y) {
    pt.set_x(x);
    pt.set_y(y);
  };
  point(path.append_moveTo(io.Create<a::C_CT_Path2DMoveTo>()).ensure_pt(), u"x1", u"t");
  point(path.append_lnTo(io.Create<a::C_CT_Path2DLineTo>()).ensure_pt(), u"r", u"b");
  point(path.append_lnTo(io.Create<a::C_CT_Path2DLineTo>()).ensure_pt(), u"l", u"b");
  path.append_close(io.Create<a::C_CT_Path2DClose>());
  return e;
}

}  // namespace dgxio
