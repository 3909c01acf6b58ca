// Adjust value converters, the two adjust tables and the round trip editor -> DrawingML -> editor.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/AdjustConverters.h"
#include "geometry/PresetDefinitions.h"
#include "geometry/PresetGeometry.h"
#include "geometry/tests/GeometryTestSupport.h"
#include "platform/base/Utf.h"

using namespace dgxio;

// The result is scale times value plus offset, rounded to the nearest whole number by adding a
// half and flooring: -8333 x 0.216 is -1799.928, the half makes it -1799.428, and the floor is
// -1800. The order of the two clamps only shows when the bounds cross, as in the last row.
TEST(AdjustConverters, RoundingFloorsThenClampsMaxThenMin) {
  struct Case {
    int v;
    double scale, offset, min, max;
    int expected;
  } cases[] = {
      {10800, 4.62963, 0, 0, 100000, 50000},  // 50000.004
      {21600, 4.62963, 0, 0, 100000, 100000},
      {30000, 4.62963, 0, 0, 100000, 100000},  // clamped
      {0, 4.62963, -50000, -cnv::kBound, cnv::kBound, -50000},
      {21600, 4.62963, -50000, -cnv::kBound, cnv::kBound, 50000},
      {50000, 0.216, 0, 0, 10800, 10800},
      {16667, 0.216, 0, 0, 10800, 3600},
      {-1, 0.216, 0, 0, 10800, 0},
      {-8333, 0.216, 0, -cnv::kBound, cnv::kBound, -1800},  // floor of -1799.428, not truncation
      {5, 1, 0, 100, 50, 100},                              // min above max: min wins
  };
  for (const Case& c : cases)
    EXPECT_EQ(cnv::Round(c.v, c.scale, c.offset, c.min, c.max), c.expected) << c.v << " x " << c.scale;
}

// Only a leading val in either case, then a space, yields a number. Text after the digits is
// ignored, other formulas count as 0, and numbers beyond 32 bits stop at the limits instead of
// wrapping round.
TEST(AdjustConverters, GuideValueFromFormula) {
  struct Case {
    const char16_t* formula;
    int value;
  } cases[] = {
      {u"val 5", 5},   {u"VAL 5", 5},     {u"val  5", 5},       {u"val +5", 5},
      {u"val 12ab", 12}, {u"val -7", -7}, {u"", 0},             {u"val5", 0},
      {u"*/ w 1 2", 0}, {u"val ", 0},     {u"val 99999999999", 2147483647},
      {u"val -99999999999", -2147483647 - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(AdjustGuide(u"adj", c.formula).GetValue(), c.value) << base::Utf16ToUtf8(c.formula);
  // With no formula text, the formula is built from the number; text that was given comes back
  // untouched, so 007 does not become 7.
  EXPECT_EQ(AdjustGuide(u"adj", u"", -50000).GetFormula(), u"val -50000");
  EXPECT_EQ(AdjustGuide(u"adj", u"val 007").GetFormula(), u"val 007");
}

TEST(AdjustTables, SizesAndSharedRows) {
  auto converters = [](const cnv::MAP& map) {
    std::size_t n = 0;
    for (const auto& [key, shape] : map.Entries()) n += shape->Converters().size();
    return n;
  };
  // Exact counts, so a row or converter added to or dropped from either table has to be matched
  // here.
  EXPECT_EQ(cnv::p2x::theMap().Size(), 69u);
  EXPECT_EQ(converters(cnv::p2x::theMap()), 184u);
  EXPECT_EQ(cnv::x2p::theMap().Size(), 64u);
  EXPECT_EQ(converters(cnv::x2p::theMap()), 163u);
  EXPECT_FALSE(cnv::x2p::theMap().Find(0));
  // Paired editor types write the same preset: 17 and 62 both give wedgeRoundRectCallout. Reading
  // can therefore return only one type of a pair.
  for (auto [a, b] : {std::pair{17, 62}, {41, 178}, {44, 179}, {47, 180}, {50, 181}})
    EXPECT_EQ(cnv::p2x::theMap().Find(a)->GetTarget(), cnv::p2x::theMap().Find(b)->GetTarget()) << a;
}

namespace {

struct Written {
  // Stays -1 when the export finds no preset.
  std::int32_t preset;
  std::vector<std::pair<std::u16string, std::int32_t>> guides;
};

Written Export(int type, const std::vector<int>& values) {
  CGScope scope;
  auto* item = scope.New<PresetGeometry>();
  auto set = geotest::Set();
  // Adjust value i lives in property 327 + i. A list shorter than the shape needs leaves the later
  // properties unset, which the missing-value rows rely on.
  for (std::size_t i = 0; i < values.size(); ++i) set->SetValue(327 + static_cast<int>(i), values[i]);
  Written w{-1, {}};
  if (item->ExtractFrom(type, set.get()) == PresetGeometry::kPresetFound) w.preset = *item->PresetOrdinal();
  for (const auto& g : item->Guides()) w.guides.emplace_back(g.GetName(), g.GetValue());
  return w;
}

using Guides = std::vector<std::pair<std::u16string, std::int32_t>>;

}  // namespace

// Guide numbers need not follow value indexes. For rightArrow, adj2 comes from value 0, (21600 -
// 16200) x 4.62963 = 25000, and adj1 from value 1. That is why the row with 5400 alone still gets
// adj2 = 75000 but no adj1. Guides such as the hexagon's vf are written without an adjust value of
// their own.
TEST(AdjustTables, EditorToDrawingML) {
  struct Case {
    int type;
    std::vector<int> values;
    const char16_t* preset;
    Guides guides;
  } cases[] = {
      {2, {3600}, u"roundRect", {{u"adj", 16667}}},
      {2, {21600}, u"roundRect", {{u"adj", 50000}}},
      {13, {16200, 5400}, u"rightArrow", {{u"adj1", 50000}, {u"adj2", 25000}}},
      {9, {5400}, u"hexagon", {{u"adj", 25000}, {u"vf", 115470}}},
      {17, {1350, 25920}, u"wedgeRoundRectCallout", {{u"adj1", -43750}, {u"adj2", 70000}, {u"adj3", 16667}}},
      {62, {1350, 25920}, u"wedgeRoundRectCallout", {{u"adj1", -43750}, {u"adj2", 70000}, {u"adj3", 16667}}},
      {41, {-8280, 24300, -1800, 4050}, u"callout1",
       {{u"adj1", 112500}, {u"adj2", -38333}, {u"adj3", 18750}, {u"adj4", -8333}}},
      {44, {-8280, 24300, -1800, 4050}, u"accentCallout1",
       {{u"adj1", 18750}, {u"adj2", -8333}, {u"adj3", 112500}, {u"adj4", -38333}}},
      {96, {16515}, u"smileyFace", {{u"adj", 0}}},
      {96, {17520}, u"smileyFace", {{u"adj", 4653}}},
      {96, {15510}, u"smileyFace", {{u"adj", -4653}}},
      {183, {0}, u"sun", {{u"adj", 12500}}},
      {183, {10800}, u"sun", {{u"adj", 46875}}},
      {187, {8100}, u"star4", {{u"adj", 12500}}},
      // A converter whose adjust value is missing writes no guide: the preset's default applies.
      {13, {5400}, u"rightArrow", {{u"adj2", 75000}}},
      {2, {}, u"roundRect", {}},
  };
  for (const Case& c : cases) {
    Written w = Export(c.type, c.values);
    EXPECT_EQ(PresetNameOf(w.preset), c.preset) << c.type;
    // Compares the order of the guides as well as their names and values.
    EXPECT_EQ(w.guides, c.guides) << c.type;
  }
}

namespace {
struct Read {
  // 1 stands both for a real rectangle and for a preset left without an editor type, because
  // GetShapeType falls back to 1.
  std::int32_t type;
  std::vector<AdjustValue> values;
};
Read Import(const std::string& prst, const std::vector<std::pair<std::string, std::string>>& guides) {
  std::string text = "<a:prstGeom prst=\"" + prst + "\"><a:avLst>";
  for (const auto& [n, f] : guides) text += "<a:gd name=\"" + n + "\" fmla=\"" + f + "\"/>";
  text += "</a:avLst></a:prstGeom>";
  geotest::Xml<a::C_CT_PresetGeometry2D> xml(text);
  CGScope scope;
  auto* item = scope.New<PresetGeometry>();
  item->LoadXml(xml.root());
  std::vector<AdjustValue> set;
  // Slots with a negative index were never filled by a converter, so they are left out of the
  // comparison.
  for (const AdjustValue& v : item->AdjustValues())
    if (v.index >= 0) set.push_back(v);
  return {item->GetShapeType(), set};
}
}  // namespace

// Reading clamps too: star4 is 10800 - adj x 0.216, so 12500 gives 8100, while -10000 would give
// 12960 and stops at 10800. Guide names match by exact case and the first duplicate wins. A line
// reads as 32, the connector map's answer, not the 20 of the shape type map.
TEST(AdjustTables, DrawingMLToEditor) {
  struct Case {
    const char* prst;
    std::vector<std::pair<std::string, std::string>> guides;
    int type;
    std::vector<AdjustValue> values;
  } cases[] = {
      {"star4", {{"adj", "val 12500"}}, 187, {{0, 8100}}},
      {"star4", {{"adj", "val 50000"}}, 187, {{0, 0}}},
      {"star4", {{"adj", "val -10000"}}, 187, {{0, 10800}}},
      {"smileyFace", {{"adj", "val 4653"}}, 96, {{0, 17520}}},
      {"smileyFace", {{"adj", "val -4653"}}, 96, {{0, 15510}}},
      {"smileyFace", {{"adj", "val 0"}}, 96, {{0, 16515}}},
      {"sun", {{"adj", "val 0"}}, 183, {{0, 2700}}},
      {"sun", {{"adj", "val 50000"}}, 183, {{0, 10125}}},
      // Values the file leaves out take the preset's defaults (adj3 18750, adj4 -8333 for callout1).
      {"callout1", {{"adj2", "val -8333"}, {"adj1", "val 18750"}}, 41, {{0, -1800}, {1, 4050}, {2, -8280}, {3, 24300}}},
      {"callout1", {}, 41, {{0, -1800}, {1, 4050}, {2, -8280}, {3, 24300}}},
      {"accentCallout1", {{"adj1", "val 0"}, {"adj4", "val 100000"}}, 44, {{0, 21600}, {1, 24300}, {2, -1800}, {3, 0}}},
      // Presets the editor's types cannot draw as defined keep their own geometry: no editor type.
      {"wedgeRectCallout", {{"adj1", "val -20833"}}, 1, {}},
      {"rightArrow", {{"adj1", "val 50000"}, {"adj2", "val 50000"}}, 1, {}},
      // Bent and curved connectors: the bends in 21600ths.
      {"bentConnector3", {{"adj1", "val 25000"}}, 34, {{0, 5400}}},
      {"curvedConnector4", {{"adj1", "val 50000"}, {"adj2", "val -10000"}}, 39, {{0, 10800}, {1, -2160}}},
      {"roundRect", {{"adj", "*/ 1 2 3"}}, 2, {{0, 0}}},
      {"roundRect", {{"Adj", "val 50000"}, {"adj", "val 16667"}, {"adj", "val 50000"}}, 2, {{0, 3600}}},
      {"rect", {}, 1, {}},
      {"line", {{"adj", "val 5"}}, 32, {}},
  };
  for (const Case& c : cases) {
    Read r = Import(c.prst, c.guides);
    EXPECT_EQ(r.type, c.type) << c.prst;
    EXPECT_EQ(r.values, c.values) << c.prst;
  }
}

// Editor values taken to DrawingML and back come home within 1 unit, wherever neither conversion
// clamps. The first guide of the rectangular and cloud callouts reads back with the scale 0.21679,
// which is not the inverse of the writing scale: those drift by design, away from the centre.
TEST(AdjustTables, EditorToDrawingMLAndBack) {
  int compared = 0;
  for (const auto& [type, p2xShape] : cnv::p2x::theMap().Entries()) {
    cnv::ShapeRef x2pShape = cnv::x2p::theMap().Find(p2xShape->GetTarget());
    ASSERT_TRUE(x2pShape) << "no reading for the preset of type " << type;
    // Runs one full 21600 span beyond the frame on both sides, since callout points may lie
    // outside it.
    for (int v = -21600; v <= 43200; v += 270) {
      CGScope scope;
      auto* out = scope.New<PresetGeometry>();
      auto set = geotest::Set();
      // The same number goes into eight slots, so a converter finds its input whichever of these
      // indexes it reads.
      for (int i = 0; i < 8; ++i) set->SetValue(327 + i, v);
      out->ExtractFrom(type, set.get());
      for (const auto& c : p2xShape->Converters()) {
        // Converters of other kinds do not compute a guide from an adjust value, so there is
        // nothing to invert.
        auto* calc = dynamic_cast<const cnv::BCalc*>(c.get());
        if (!calc) continue;
        AdjustGuide g = out->FindAdjustGuide(calc->Name());
        // A guide at or past a bound may have been clamped, and the original number cannot be
        // recovered from it.
        if (g.GetValue() <= calc->Min() || g.GetValue() >= calc->Max()) continue;
        const cnv::BCalc* back = nullptr;
        // Pairs the converters by guide name, because their positions in the two tables may
        // differ.
        for (const auto& d : x2pShape->Converters())
          if (auto* b = dynamic_cast<const cnv::BCalc*>(d.get()); b && std::u16string_view(b->Name()) == calc->Name())
            back = b;
        ASSERT_TRUE(back) << type;
        CGScope s2;
        // Runs the converter directly on a fresh item holding just this guide. LoadXml would keep
        // presets such as rightArrow as custom geometry and give no adjust value to compare.
        auto* in = s2.New<PresetGeometry>();
        in->Guides().push_back(g);
        // The slots must exist beforehand, because the result is read by index below.
        in->AdjustValues().assign(10, {});
        back->Convert(*in);
        const std::int32_t r = in->AdjustValues()[back->Index()].value;
        if (r <= back->Min() || r >= back->Max()) continue;
        if ((type == 61 || type == 106) && calc->Index() == 0) {
          // The two scales multiply to about 1.00366, so the error grows with the distance from
          // 10800: at 43200 it is about 118, within the 211 allowed here.
          EXPECT_NEAR(r, v, 1 + std::abs(v - 10800) * 0.0065) << type;
          continue;
        }
        EXPECT_EQ(back->Index(), calc->Index()) << type;
        // Rounding the guide to a whole number costs at most half a guide unit, about 0.1 of an
        // editor unit at scale 0.216, before the second rounding.
        EXPECT_NEAR(r, v, 1) << "type " << type << " guide " << base::Utf16ToUtf8(calc->Name());
        ++compared;
      }
    }
  }
  // Guards against the skips above leaving the loop with little or nothing to check; the drifting
  // callout guides are not counted.
  EXPECT_GT(compared, 1000);
}
