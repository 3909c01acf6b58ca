#include "geometry/PresetGeometry.h"

#include "geometry/PresetDefinitions.h"
#include "geometry/PresetMaps.h"
#include "geometry/vml/VmlParsers.h"
#include "vmlshapes/VmlShapetypeIds.h"
#include "platform/base/Utf.h"
#include "platform/drawing/PropertyIds.h"

#include <algorithm>
#include <array>
#include <set>
#include <string_view>

namespace dgxio {

bool IsKeptPreset(std::int32_t ordinal) {
  // Found by drawing every preset both ways in a wide, a square and a tall frame at several adjust
  // sets (the preset fidelity test): these differ by more than 1 % of the frame.
  static const std::set<std::u16string_view> kept = {
      u"actionButtonBackPrevious", u"actionButtonBeginning", u"actionButtonBlank", u"actionButtonDocument",
      u"actionButtonEnd", u"actionButtonForwardNext", u"actionButtonHelp", u"actionButtonHome",
      u"actionButtonInformation", u"actionButtonMovie", u"actionButtonReturn", u"actionButtonSound",
      u"bevel", u"bracePair", u"bracketPair", u"can", u"chevron", u"cloudCallout", u"cube",
      u"curvedDownArrow", u"curvedLeftArrow", u"curvedRightArrow", u"curvedUpArrow", u"downArrow",
      u"downArrowCallout", u"flowChartAlternateProcess", u"flowChartDisplay", u"flowChartDocument",
      u"flowChartInternalStorage", u"flowChartMagneticDisk", u"flowChartMagneticTape",
      u"flowChartMultidocument", u"flowChartOnlineStorage", u"foldedCorner", u"hexagon", u"homePlate",
      u"horizontalScroll", u"leftArrow", u"leftArrowCallout", u"leftBrace", u"leftBracket", u"leftRightArrow",
      u"leftRightArrowCallout", u"lineInv", u"notchedRightArrow", u"octagon", u"parallelogram", u"pentagon",
      u"plaque", u"plus", u"rightArrow", u"rightArrowCallout", u"rightBrace", u"rightBracket", u"star5",
      u"upArrow", u"upArrowCallout", u"upDownArrow", u"upDownArrowCallout", u"verticalScroll", u"wave",
      u"wedgeEllipseCallout", u"wedgeRectCallout", u"wedgeRoundRectCallout",
  };
  return kept.count(PresetNameOf(ordinal)) != 0;
}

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
  kept_ = false;
  // The binding gives the preset's ordinal; a value outside the list counts as none.
  std::optional<int> prst = prstGeom ? prstGeom->get_prst() : std::nullopt;
  if (prst && !PresetNameOf(*prst).empty()) {
    const std::int32_t ordinal = *prst;
    if (IsKeptPreset(ordinal)) {
      preset_ = ordinal;  // drawn from its definition, whatever editor type the tables name
      kept_ = true;
    } else if (auto type = cnv::Lookup(cnv::theConnectors().forward, ordinal)) {
      shapeType_ = *type;  // lines and connectors: the ordinal stays 0
    } else {
      if (auto t = cnv::Lookup(cnv::x2p::theShapeTypes(), ordinal)) shapeType_ = *t;
      preset_ = ordinal;
    }
  }
  if (prstGeom) ReadAdjustGuides(prstGeom->get_avLst());
  read_ = guides_;
  values_.assign(drawing::prop::kAdjustCount, AdjustValue{});
  if (kept_) {
    if (CustomGeometry* custom = C_presetShapeDefinitions::Get(Scope(), *preset_)) {
      custom->ApplyAdjustValues(*this);
      custom_ = custom;
    }
    return;
  }
  if (shapeType_ && *shapeType_ >= 33 && *shapeType_ <= 40) {
    // Bent and curved connectors place their bends by adj1 ... adj3 in 100000ths of the frame; the
    // editor's routes by adjust values in 21600ths.
    for (int i = 0; i < 3; ++i) {
      const AdjustGuide g = FindAdjustGuide(u"adj" + std::u16string(1, static_cast<char16_t>(u'1' + i)));
      if (!g.GetName().empty()) values_[static_cast<std::size_t>(i)] = {i, cnv::Round(g.GetValue(), 0.216, 0, -cnv::kBound, cnv::kBound)};
    }
  }
  cnv::ShapeRef entry = cnv::x2p::theMap().Find(*preset_);
  if (entry) {
    // Adjust values the file leaves out take the preset's own defaults (not the editor shape's),
    // so the converters see every value the preset draws with.
    for (const auto& [name, formula] : C_presetShapeDefinitions::DefaultAdjustGuides(*preset_))
      if (FindAdjustGuide(name).GetName().empty()) guides_.emplace_back(name, formula);
  }
  if (entry) {
    entry->Apply(*this, true);
    shapeType_ = entry->GetTarget();
  } else if (!shapeType_) {
    if (CustomGeometry* custom = C_presetShapeDefinitions::Get(Scope(), *preset_)) {
      custom->ApplyAdjustValues(*this);
      custom_ = custom;
    }
  }
}

void PresetGeometry::LoadVml(const sbind::Element* shape) {
  if (!shape) return;
  for (std::size_t i = 0; i < shape->attribute_count(); ++i) {
    const sbind::AttributeView attr = shape->attribute(i);
    if (attr.slot < 0 || attr.ns != sbind::ns::none) continue;
    if (attr.local == "type") {
      int number = 1;  // a reference the catalogue does not know reads as the rectangle
      LookupVmlShapetypeId(shape->attr_text(attr.slot).value_or(u""), number);
      shapeType_ = number;
    }
  }
  for (std::size_t i = 0; i < shape->attribute_count(); ++i) {
    const sbind::AttributeView attr = shape->attribute(i);
    if (attr.slot < 0 || attr.ns != sbind::ns::none || attr.local != "adj") continue;
    try {
      VmlAVParser::ReadAdjustValues(shape->attr_text(attr.slot).value_or(u""), *this);
    } catch (const vlo::parse::parse_exception&) {
      // A list that does not read gives no adjust values; the shape itself still loads.
    }
  }
}

void PresetGeometry::ApplyTo(IAttributeSet* set) const {
  if (!set) return;
  for (const AdjustValue& v : values_)
    if (v.index >= 0 && v.index < drawing::prop::kAdjustCount) set->SetValue(drawing::prop::kAdjustValue + v.index, v.value);
}

bool PresetGeometry::Build(IDrawing* drawing, const RectD& frame) {
  const bool built = custom_ ? custom_->Build(drawing, frame) : BuildFallbackRectangle(drawing, frame);
  // Kept presets, and presets the editor has no type for, are drawn from their definition: either
  // goes back as the preset it was read as.
  if (built && custom_ && preset_ && !PresetNameOf(*preset_).empty()) {
    // The drawing remembers the preset as read, so that it is written back as the same preset.
    vlo::T_com_ptr_0<IAttributeSet> set;
    if (SUCCEEDED(drawing->GetAttributes(set.Receive())) && set) {
      std::u16string text;
      for (const AdjustGuide& g : read_) text += g.GetName() + u' ' + g.GetFormula() + u'\n';
      set->SetValue(drawing::prop::kKeptPreset, *preset_);
      set->SetString(drawing::prop::kKeptPresetGuides, text);
    }
  }
  return built;
}

bool PresetGeometry::LoadKept(IAttributeSet* set) {
  std::int32_t ordinal = 0;
  if (!set || set->Lookup(drawing::prop::kKeptPreset, 0, &ordinal) != S_OK || PresetNameOf(ordinal).empty())
    return false;
  preset_ = ordinal;
  guides_.clear();
  std::u16string text;
  if (set->GetString(drawing::prop::kKeptPresetGuides, 0, &text) == S_OK) {
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find(u'\n', at);
      if (end == std::u16string::npos) end = text.size();
      const std::u16string line = text.substr(at, end - at);
      const std::size_t space = line.find(u' ');
      if (space != std::u16string::npos && space > 0) guides_.emplace_back(line.substr(0, space), line.substr(space + 1));
      at = end + 1;
    }
  }
  return true;
}

int PresetGeometry::ExtractFrom(std::int32_t shapeType, IAttributeSet* set) {
  shapeType_ = shapeType == 202 ? 1 : shapeType;
  // A preset kept from an import is written back as it was read.
  if (LoadKept(set)) {
    values_.clear();
    return kPresetFound;
  }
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
