#include "geometry/PresetGeometry.h"

#include "geometry/PresetDefinitions.h"
#include "geometry/PresetMaps.h"
#include "platform/base/Utf.h"
#include "platform/drawing/PropertyIds.h"

namespace dgxio {

void PresetGeometry::ReadAdjustGuides(pugi::xml_node avLst) {
  for (pugi::xml_node gd = avLst.first_child(); gd; gd = gd.next_sibling())
    if (gd.type() == pugi::node_element && xml::LocalName(gd) == "gd")
      guides_.emplace_back(xml::Text(gd.attribute("name")), xml::Text(gd.attribute("fmla")));
}

AdjustGuide PresetGeometry::FindAdjustGuide(std::u16string_view name) const {
  for (const AdjustGuide& g : guides_)
    if (g.GetName() == name) return g;
  return {};
}

void PresetGeometry::LoadXml(pugi::xml_node prstGeom) {
  preset_ = 0;
  if (pugi::xml_attribute prst = prstGeom.attribute("prst")) {
    if (auto ordinal = PresetOrdinalOf(base::Utf8ToUtf16(prst.value()))) {
      if (auto type = cnv::Lookup(cnv::theConnectors().forward, *ordinal)) {
        shapeType_ = *type;  // lines and connectors: the ordinal stays 0
      } else {
        if (auto t = cnv::Lookup(cnv::x2p::theShapeTypes(), *ordinal)) shapeType_ = *t;
        preset_ = *ordinal;
      }
    }
  }
  if (pugi::xml_node avLst = xml::Child(prstGeom, "avLst")) ReadAdjustGuides(avLst);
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

pugi::xml_node PresetGeometry::SaveXml(pugi::xml_node parent) const {
  pugi::xml_node e = xml::Append(parent, "prstGeom");
  std::u16string_view name = PresetNameOf(preset_.value_or(5));
  if (name.empty()) name = u"rect";
  xml::SetText(e, "prst", name);
  pugi::xml_node avLst = xml::Append(e, "avLst");
  for (const AdjustGuide& g : guides_) {
    pugi::xml_node gd = xml::Append(avLst, "gd");
    xml::SetText(gd, "name", g.GetName());
    xml::SetText(gd, "fmla", g.GetFormula());
  }
  return e;
}

pugi::xml_node PresetGeometry::SaveAsCustomGeometry(pugi::xml_node parent) const {
  pugi::xml_node e = xml::Append(parent, "custGeom");
  auto gd = [](pugi::xml_node list, const char* name, const char* fmla) {
    pugi::xml_node g = xml::Append(list, "gd");
    g.append_attribute("name").set_value(name);
    g.append_attribute("fmla").set_value(fmla);
  };
  gd(xml::Append(e, "avLst"), "tovum1", "val 0");
  gd(xml::Append(e, "gdLst"), "x1", "*/ tovum1 1 1");
  pugi::xml_node path = xml::Append(xml::Append(e, "pathLst"), "path");
  auto to = [&](const char* command, const char* x, const char* y) {
    pugi::xml_node pt = xml::Append(xml::Append(path, command), "pt");
    pt.append_attribute("x").set_value(x);
    pt.append_attribute("y").set_value(y);
  };
  to("moveTo", "x1", "t");
  to("lnTo", "r", "b");
  to("lnTo", "l", "b");
  xml::Append(path, "close");
  return e;
}

}  // namespace dgxio
