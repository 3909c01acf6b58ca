// Imported presets against the standard: every one of the 187 presets, read as an a:prstGeom, built
// into the editor object the import makes of it (an editor shape of the mapped type, or the free form
// the preset's definition is built into), and its outline taken back; compared with an independent
// evaluation of the standard's definition (PresetEvaluator.h) in two frames, one of them not square,
// at the preset's defaults, at explicit defaults and at two other adjust sets.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "geometry/PresetDefinitions.h"
#include "geometry/PresetGeometry.h"
#include "geometry/tests/GeometryTestSupport.h"
#include "geometry/tests/PresetEvaluator.h"
#include "platform/base/Utf.h"
#include "platform/drawing/Drawing.h"
#include "platform/drawing/PropertyIds.h"
#include "platform/drawing/presets/PresetGeometrySource.h"
#include "tests/support/TestPaths.h"

using namespace dgxio;

namespace {

struct Imported {
  std::vector<presettest::Polyline> lines;
  drawing::BoundsF bounds;
  bool freeForm = false;
};

// The import route: a:prstGeom read, the editor object made as the importer makes it, its outline.
Imported Import(const std::string& prst, const std::string& avLst, const drawing::geom::RectF& frame) {
  drawing::presets::RegisterPresetGeometry();
  geotest::RegisterLibrary();
  CGScope scope;
  geotest::Xml<a::C_CT_PresetGeometry2D> xml("<a:prstGeom prst=\"" + prst + "\">" + avLst + "</a:prstGeom>");
  auto* item = scope.New<PresetGeometry>();
  item->LoadXml(xml.root());
  Imported out;
  vlo::T_com_ptr_0<IDrawing> d;
  if (item->HasShapeType() && !item->HasCustomGeometry()) {
    d = geotest::MakeDrawing(drawing::CLSID_ShapeDrawing);
    d->SetShapeType(item->GetShapeType());
    vlo::T_com_ptr_0<IAttributeSet> set;
    d->GetAttributes(set.Receive());
    item->ApplyTo(set.get());
    d->SetBounds(static_cast<float>(frame.left), static_cast<float>(frame.top), static_cast<float>(frame.right),
                 static_cast<float>(frame.bottom));
  } else {
    d = geotest::FreeForm();
    out.freeForm = true;
    item->Build(d.get(), RectD{frame.left, frame.top, frame.right, frame.bottom});
  }
  d->GetBounds(&out.bounds.left, &out.bounds.top, &out.bounds.right, &out.bounds.bottom);
  drawing::DrawingBase* base = drawing::AsDrawing(d.get());
  for (const auto& line : drawing::geom::Flatten(base->GeometryInSlideSpace().outline, 0.02)) {
    presettest::Polyline p;
    for (const auto& q : line) p.push_back({q.x, q.y});
    out.lines.push_back(std::move(p));
  }
  return out;
}

// The adjust sets: the definition's own values scaled, as formulas "val n".
std::map<std::string, std::string> Scaled(const presettest::Preset& preset, double factor) {
  std::map<std::string, std::string> out;
  for (const auto& [name, fmla] : preset.adjust) {
    double v = std::atof(fmla.c_str() + 4);
    out[name] = "val " + std::to_string(static_cast<long long>(std::llround(v * factor)));
  }
  return out;
}

std::string AvLst(const std::map<std::string, std::string>& values, const presettest::Preset& preset) {
  std::string xml = "<a:avLst>";
  for (const auto& [name, fmla] : preset.adjust) xml += "<a:gd name=\"" + name + "\" fmla=\"" + values.at(name) + "\"/>";
  return xml + "</a:avLst>";
}

}  // namespace

TEST(PresetFidelity, EveryImportedPresetDrawsAsTheStandardDefinesIt) {
  VL_REQUIRE_SHARED(shared);
  presettest::Definitions defs;
  ASSERT_TRUE(defs.Load((shared / "schemas/ecma376-transitional/presetShapeDefinitions.xml").string()));
  ASSERT_EQ(defs.All().size(), 187u);
  const drawing::geom::RectF frames[] = {{10, 20, 210, 120}, {0, 0, 150, 150}, {5, 5, 85, 245}};
  std::ostringstream report;
  int compared = 0;
  for (const presettest::Preset& preset : defs.All()) {
    ASSERT_TRUE(PresetOrdinalOf(base::Utf8ToUtf16(preset.name))) << preset.name;
    struct Set {
      const char* label;
      std::map<std::string, std::string> values;
      bool written;
    };
    std::map<std::string, std::string> defaults;
    for (const auto& [name, fmla] : preset.adjust) defaults[name] = fmla;
    const Set sets[] = {{"default", defaults, false},
                        {"explicit default", defaults, true},
                        {"x0.7", Scaled(preset, 0.7), true},
                        {"x1.2", Scaled(preset, 1.2), true}};
    for (const auto& frame : frames) {
      const double limit = 0.01 * std::max(frame.Width(), frame.Height());
      for (const Set& s : sets) {
        if (s.written && preset.adjust.empty() && &s != &sets[1]) continue;
        const presettest::Evaluator expected(
            preset, {frame.left, frame.top, frame.Width(), frame.Height()}, s.values);
        const Imported got = Import(preset.name, s.written ? AvLst(s.values, preset) : "", frame);
        const double d = presettest::Apart(got.lines, expected.Lines(), limit / 2);
        ++compared;
        if (!(d <= limit))
          report << preset.name << " in " << frame.Width() << " x " << frame.Height() << " (" << s.label
                 << "): " << d << " points apart" << (got.freeForm ? " [free form]" : " [editor shape]") << "\n";
        // The object keeps the shape's frame whatever its outline reaches.
        const drawing::geom::RectF b = got.bounds.Normalized();
        if (std::fabs(b.left - frame.left) > 1e-3 || std::fabs(b.top - frame.top) > 1e-3 ||
            std::fabs(b.right - frame.right) > 1e-3 || std::fabs(b.bottom - frame.bottom) > 1e-3)
          report << preset.name << ": bounds " << b.left << "," << b.top << " - " << b.right << "," << b.bottom
                 << " are not the frame\n";
      }
    }
  }
  EXPECT_EQ(report.str(), "");
  EXPECT_GT(compared, 1000);
}
