// Preset names, the preset definitions, the direct preset maps and the preset geometry item.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "geometry/PresetDefinitions.h"
#include "geometry/PresetGeometry.h"
#include "geometry/PresetMaps.h"
#include "geometry/tests/GeometryTestSupport.h"
#include "platform/base/Utf.h"
#include "platform/drawing/dml/PresetShapes.h"

using namespace dgxio;

namespace {
// A view that does not own its bytes. The tests pass a temporary string, which lives until the end
// of the full expression, so Load may read the span but the view must not be kept afterwards.
std::span<const std::byte> Bytes(const std::string& s) { return std::as_bytes(std::span(s.data(), s.size())); }
}  // namespace

// Pins the numbering that the other tests and the map tables rely on: ordinals are one-based and
// run to kPresetCount. A few fixed pairs catch a shifted table, which the round trip alone would
// miss, since names and ordinals could shift together.
TEST(PresetNames, OrdinalsBothWays) {
  EXPECT_EQ(PresetOrdinalOf(u"line"), 1);
  EXPECT_EQ(PresetOrdinalOf(u"trapezoid"), 8);
  EXPECT_EQ(PresetOrdinalOf(u"nonIsoscelesTrapezoid"), 9);
  EXPECT_EQ(PresetOrdinalOf(u"upArrow"), 46);
  EXPECT_EQ(PresetOrdinalOf(u"chartPlus"), 187);
  // Names are matched with case, so "Rect" is not "rect".
  EXPECT_EQ(PresetOrdinalOf(u"Rect"), std::nullopt);
  std::set<std::u16string_view> names;
  for (int i = 1; i <= kPresetCount; ++i) {
    names.insert(PresetNameOf(i));
    EXPECT_EQ(PresetOrdinalOf(PresetNameOf(i)), i);
  }
  // The set drops duplicates, so 187 entries mean that no two ordinals share a name.
  EXPECT_EQ(names.size(), 187u);
  // Ordinals just outside the range give an empty name rather than an error.
  EXPECT_TRUE(PresetNameOf(0).empty());
  EXPECT_TRUE(PresetNameOf(188).empty());
}

TEST(PresetDefinitions, LaterChildWinsAndUnknownNamesAreSkipped) {
  HELPER h;
  // Five children, of which two distinct presets should remain: rect and upDownArrow each occur
  // twice with different content, so the checks below can tell which occurrence was kept.
  ASSERT_TRUE(h.Load(Bytes(R"(<defs xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">
      <rect><a:pathLst><a:path/></a:pathLst></rect>
      <notAPreset><a:pathLst><a:path/></a:pathLst></notAPreset>
      <upDownArrow><a:gdLst><a:gd name="g" fmla="val 1"/></a:gdLst></upDownArrow>
      <upDownArrow><a:gdLst><a:gd name="g" fmla="val 2"/></a:gdLst></upDownArrow>
      <rect><a:pathLst><a:path/><a:path/></a:pathLst></rect></defs>)")));
  EXPECT_EQ(h.DefinitionCount(), 2u);
  CGScope scope;
  // Ordinal 5 is rect. Its first definition has one path and its second two, so a count of 2 shows
  // that the later one replaced the earlier and was not merged with it, which would give 3.
  CustomGeometry* rect = h.CreateGeometry(scope, 5);
  ASSERT_TRUE(rect);
  EXPECT_EQ(rect->paths.size(), 2u);
  CustomGeometry* arrows = h.CreateGeometry(scope, 52);
  ASSERT_TRUE(arrows);
  ASSERT_EQ(arrows->guides.size(), 1u);
  EXPECT_EQ(arrows->guides[0]->formula, u"val 2");
  // Ordinal 6 is a valid preset that this text does not define; 0 and 188 lie outside the
  // numbering. Callers get null in both situations and must check for it.
  EXPECT_EQ(h.CreateGeometry(scope, 6), nullptr);
  EXPECT_EQ(h.CreateGeometry(scope, 0), nullptr);
  EXPECT_EQ(h.CreateGeometry(scope, 188), nullptr);
  // Two requests give two items of equal content.
  CustomGeometry* again = h.CreateGeometry(scope, 5);
  EXPECT_NE(again, rect);
  EXPECT_EQ(again->paths.size(), 2u);

  // A text that fails to parse makes Load return false, and a request afterwards gives null rather
  // than a partial geometry.
  HELPER broken;
  EXPECT_FALSE(broken.Load(Bytes("<not xml")));
  EXPECT_EQ(broken.CreateGeometry(scope, 5), nullptr);
}

namespace {
// Formulas with more operands than their operator takes.
int SpareOperands(const std::u16string& formula) {
  // Operand counts by operator, not counting the operator itself. An operator missing here would
  // have its spare operands go uncounted.
  static const std::pair<const char*, int> kArity[] = {
      {"val", 1}, {"*/", 3}, {"+-", 3}, {"+/", 3}, {"?:", 3}, {"abs", 1}, {"at2", 2}, {"cat2", 3}, {"cos", 2},
      {"max", 2}, {"min", 2}, {"mod", 3}, {"pin", 3}, {"sat2", 3}, {"sin", 2}, {"sqrt", 1}, {"tan", 2}};
  std::istringstream in(base::Utf16ToUtf8(formula));
  std::string op, word;
  in >> op;
  int n = 0;
  while (in >> word) ++n;
  for (auto [name, arity] : kArity)
    if (op == name) return n > arity ? 1 : 0;
  return 0;
}
}  // namespace

// Every published preset comes out of the process's definitions and builds with the guide engine
// (no rectangle fallback), the eight guides with a spare operand among them.
TEST(PresetDefinitions, EveryPresetOfTheResourceBuilds) {
  // Summed over the formulas of the presets' guide lists; adjust formulas are not looked at.
  int spare = 0;
  for (int ordinal = 1; ordinal <= kPresetCount; ++ordinal) {
    CGScope scope;
    CustomGeometry* g = C_presetShapeDefinitions::Get(scope, ordinal);
    ASSERT_TRUE(g) << base::Utf16ToUtf8(PresetNameOf(ordinal));
    for (const Guide* guide : g->guides) spare += SpareOperands(guide->formula);
    auto drawing = geotest::FreeForm();
    // Starts as true so that a Build which never writes the flag fails the check below.
    bool fellBack = true;
    EXPECT_TRUE(g->Build(drawing.get(), RectD{10, 20, 310, 220}, &fellBack));
    EXPECT_FALSE(fellBack) << base::Utf16ToUtf8(PresetNameOf(ordinal));
  }
  // Guards the input as well as the engine: if the definitions lost these formulas, the loop would
  // still pass but no longer show that spare operands are tolerated.
  EXPECT_EQ(spare, 8);
}

TEST(DirectMaps, ConnectorsAndSpecialCases) {
  const auto& c = cnv::theConnectors();
  // The forward table is many to one: three presets lead to type 32. The reverse table can name
  // only one of them, so a preset 1 or 2 that went through type 32 would come back as 96.
  for (int preset : {1, 2, 96}) EXPECT_EQ(cnv::Lookup(c.forward, preset), 32);
  EXPECT_EQ(cnv::Lookup(c.reverse, 32), 96);
  // The remaining connector types run in parallel with their presets: 33 pairs with 97, and 40
  // with 104.
  for (int type = 33; type <= 40; ++type) EXPECT_EQ(cnv::Lookup(c.reverse, type), type + 64);
  // The shape type table gives preset 1 type 20, while the connector table gives it 32, so the
  // answer depends on which table is asked.
  EXPECT_EQ(cnv::Lookup(cnv::x2p::theShapeTypes(), 1), 20);
  // The two directions differ in size, so they are not exact inverses of each other; an entry
  // added to one does not imply an entry in the other.
  EXPECT_EQ(cnv::p2x::thePresets().size(), 135u);
  EXPECT_EQ(cnv::x2p::theShapeTypes().size(), 129u);
  EXPECT_EQ(cnv::Lookup(cnv::x2p::theShapeTypes(), 84), std::nullopt);  // frame
  // These are the direct table's answers only. Reading an item can end elsewhere: callout1, preset
  // 105, is 178 here but is read as type 41 in the Reading test, and preset 118 is read as custom
  // geometry.
  for (auto [preset, type] : {std::pair{105, 178}, {108, 179}, {111, 180}, {114, 181}, {118, 17}})
    EXPECT_EQ(cnv::Lookup(cnv::x2p::theShapeTypes(), preset), type);
  // Types with no preset in either the direct table or theMap. An export of such a type needs
  // handling of its own: 202 still comes out as rect in the export test, while 23 reports that
  // there is no preset.
  for (int type : {8, 14, 18, 19, 23, 24, 31, 57, 76, 83, 89, 91, 93, 95, 99, 101, 136, 175, 182, 201, 202}) {
    EXPECT_FALSE(cnv::Lookup(cnv::p2x::thePresets(), type)) << type;
    EXPECT_FALSE(cnv::p2x::theMap().Find(type)) << type;
  }
}

namespace {
struct Loaded {
  int type;
  bool hasType, hasCustom;
  // Holds -1 when the item has no ordinal at all, which is different from an item that reports 0.
  int ordinal;
};
// Reads the text into a new item made in the caller's scope. The xml helper ends with this
// function while tests go on using the item through out, so the item has to stay usable after its
// source is gone.
Loaded Load(CGScope& scope, const char* text, PresetGeometry** out = nullptr) {
  geotest::Xml<a::C_CT_PresetGeometry2D> xml(text);
  auto* item = scope.New<PresetGeometry>();
  item->LoadXml(xml.root());
  if (out) *out = item;
  return {item->GetShapeType(), item->HasShapeType(), item->HasCustomGeometry(), item->PresetOrdinal().value_or(-1)};
}
}  // namespace

// Three outcomes are covered: an editor type without custom geometry, custom geometry with the
// type left at 1, and neither for a name that is unknown or absent. Type 1 is therefore ambiguous,
// and callers must look at hasType to tell a real rect from a preset without an editor type.
TEST(PresetGeometryItem, Reading) {
  struct Case {
    const char* xml;
    int type;
    bool hasType, hasCustom;
    int ordinal;
  } cases[] = {
      {R"(<a:prstGeom prst="line"/>)", 32, true, false, 0},
      {R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom>)", 1, true, false, 5},
      {R"(<a:prstGeom prst="callout1"/>)", 41, true, false, 105},
      // Kept presets: drawn from their definition (the line rising to the right, the callout with its
      // corner radius of the shorter side), not as the editor's types.
      {R"(<a:prstGeom prst="lineInv"/>)", 1, false, true, 2},
      {R"(<a:prstGeom prst="wedgeRoundRectCallout"/>)", 1, false, true, 118},
      {R"(<a:prstGeom prst="donut"/>)", 1, false, true, 42},
      {R"(<a:prstGeom prst="frame"/>)", 1, false, true, 84},
      {R"(<a:prstGeom prst="Donut"/>)", 1, false, false, 0},
      {R"(<a:prstGeom/>)", 1, false, false, 0},
  };
  for (const Case& c : cases) {
    CGScope scope;
    Loaded l = Load(scope, c.xml);
    EXPECT_EQ(l.type, c.type) << c.xml;
    EXPECT_EQ(l.hasType, c.hasType) << c.xml;
    EXPECT_EQ(l.hasCustom, c.hasCustom) << c.xml;
    EXPECT_EQ(l.ordinal, c.ordinal) << c.xml;
  }
}

TEST(PresetGeometryItem, ApplyToWritesOnlyTheValuesRead) {
  CGScope scope;
  PresetGeometry* item = nullptr;
  // The value 16667 in the file arrives as 3600 in property 327; the Writing test checks the way
  // back.
  Load(scope, R"(<a:prstGeom prst="roundRect"><a:avLst><a:gd name="adj" fmla="val 16667"/></a:avLst></a:prstGeom>)", &item);
  auto set = geotest::Set();
  item->ApplyTo(set.get());
  EXPECT_EQ(geotest::Words(set.get()), (std::map<std::int32_t, std::int32_t>{{327, 3600}}));
  // The file gives no adjust values here, so nothing may be written: a default written out would
  // look like a value of the object's own.
  Load(scope, R"(<a:prstGeom prst="line"/>)", &item);
  auto none = geotest::Set();
  item->ApplyTo(none.get());
  EXPECT_TRUE(geotest::Words(none.get()).empty());
}

// A preset without editor type takes its definition with the file's adjust values.
TEST(PresetGeometryItem, PresetWithoutEditorTypeBuildsItsDefinition) {
  CGScope scope;
  PresetGeometry* item = nullptr;
  // The file gives one value the donut's definition knows and one, "other", that it does not. Only
  // adj may come through, with the file's formula in place of the default.
  Load(scope, R"(<a:prstGeom prst="donut"><a:avLst><a:gd name="adj" fmla="val 10000"/>
                 <a:gd name="other" fmla="val 3"/></a:avLst></a:prstGeom>)", &item);
  ASSERT_TRUE(item->HasCustomGeometry());
  ASSERT_EQ(item->GetCustomGeometry()->adjustValues.size(), 1u);
  EXPECT_EQ(item->GetCustomGeometry()->adjustValues[0]->formula, u"val 10000");
  auto drawing = geotest::FreeForm();
  EXPECT_TRUE(item->Build(drawing.get(), RectD{0, 0, 100, 100}));
  EXPECT_EQ(geotest::OutlineOf(drawing.get()).paths.size(), 2u);  // the ring and its hole

  // Without a definition the frame is drawn as a rectangle.
  Load(scope, R"(<a:prstGeom prst="bogus"/>)", &item);
  auto plain = geotest::FreeForm();
  EXPECT_TRUE(item->Build(plain.get(), RectD{0, 0, 10, 20}));
  const drawing::geom::Outline outline = geotest::OutlineOf(plain.get());
  ASSERT_EQ(outline.paths.size(), 1u);
  EXPECT_EQ(outline.paths[0].segments.size(), 6u);
}

// Several types fall together on export: 1, 75 and 202 become rect, so the type cannot be
// recovered from the preset alone. Types 0 and 23 have no preset and give result 2.
TEST(PresetGeometryItem, ExportThroughTheDirectMaps) {
  struct Case {
    int type;
    int result;
    const char16_t* preset;
  } cases[] = {
      {1, 0, u"rect"},        {202, 0, u"rect"},       {32, 0, u"straightConnector1"},
      {20, 0, u"line"},       {75, 0, u"rect"},        {3, 0, u"ellipse"},
      {23, 2, nullptr},       {0, 2, nullptr},         {200, 0, u"actionButtonMovie"},
  };
  for (const Case& c : cases) {
    CGScope scope;
    auto* item = scope.New<PresetGeometry>();
    // A value is set on purpose: these types must export without guides even when property 327 is
    // present.
    auto set = geotest::Set({{327, 5000}});
    EXPECT_EQ(item->ExtractFrom(c.type, set.get()), c.result) << c.type;
    EXPECT_TRUE(item->Guides().empty()) << c.type;
    if (c.preset) {
      // The ordinal is dereferenced only where a preset is expected, since it may be empty for the
      // others.
      EXPECT_EQ(PresetNameOf(*item->PresetOrdinal()), c.preset) << c.type;
    }
  }
}

TEST(PresetGeometryItem, AdjustValuesAreTakenUpToTheFirstGap) {
  CGScope scope;
  auto* item = scope.New<PresetGeometry>();
  // Property 328 is left out. Reading starts at 327 as index 0 and stops at the gap, so the 30 in
  // 329 is not taken.
  auto set = geotest::Set({{327, 10}, {329, 30}});
  item->ExtractFrom(13, set.get());
  EXPECT_EQ(item->AdjustValues(), (std::vector<AdjustValue>{{0, 10}}));
  // Only the object's own values count, not those it inherits.
  auto own = geotest::Set();
  // The parent holds 327, but the child set has no value of its own. The same item is extracted
  // into again, so the empty result also shows that the values of the first call do not linger.
  own->SetParent(set.get());
  item->ExtractFrom(13, own.get());
  EXPECT_TRUE(item->AdjustValues().empty());
}

TEST(PresetGeometryItem, Writing) {
  CGScope scope;
  auto* item = scope.New<PresetGeometry>();
  auto set = geotest::Set({{327, 3600}});
  item->ExtractFrom(2, set.get());
  EXPECT_EQ(geotest::Written(*item->CreateElement()),
            R"(<a:prstGeom prst="roundRect"><a:avLst><a:gd name="adj" fmla="val 16667"/></a:avLst></a:prstGeom>)");

  // An item that was neither read nor extracted writes itself as a rect with an empty avLst, so
  // the output is still a complete element.
  auto* unset = scope.New<PresetGeometry>();
  EXPECT_EQ(geotest::Written(*unset->CreateElement()), R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom>)");
}

TEST(PresetGeometryItem, FixedCustomGeometryIsATriangle) {
  CGScope scope;
  auto* item = scope.New<PresetGeometry>();
  // Called on an item with nothing loaded, so the triangle does not depend on a preset. The
  // element is read back and built, which checks that the output is a geometry the reader accepts.
  auto e = item->SaveAsCustomGeometry();
  auto* g = scope.New<CustomGeometry>();
  g->LoadXml(e.get());
  auto drawing = geotest::FreeForm();
  bool fellBack = true;
  ASSERT_TRUE(g->Build(drawing.get(), RectD{0, 0, 100, 50}, &fellBack));
  EXPECT_FALSE(fellBack);
  const drawing::geom::Outline outline = geotest::OutlineOf(drawing.get());
  ASSERT_EQ(outline.paths.size(), 1u);
  const auto& s = outline.paths[0].segments;
  ASSERT_EQ(s.size(), 4u);
  // In the 100 by 50 frame the corners are top left, bottom right and bottom left, which shows the
  // path is stretched to the frame on both axes.
  EXPECT_EQ(s[0].p[0], (drawing::geom::PointF{0, 0}));
  EXPECT_EQ(s[1].p[0], (drawing::geom::PointF{100, 50}));
  EXPECT_EQ(s[2].p[0], (drawing::geom::PointF{0, 50}));
}

TEST(PresetGeometryItem, KeptPresetsAreWrittenBackAsRead) {
  geotest::RegisterLibrary();
  CGScope scope;
  PresetGeometry* item = nullptr;
  geotest::Xml<a::C_CT_PresetGeometry2D> xml(
      R"(<a:prstGeom prst="rightArrow"><a:avLst><a:gd name="adj2" fmla="val 30000"/></a:avLst></a:prstGeom>)");
  item = scope.New<PresetGeometry>();
  item->LoadXml(xml.root());
  ASSERT_TRUE(item->IsKept());
  ASSERT_TRUE(item->HasCustomGeometry());
  auto d = geotest::FreeForm();
  // Build must come before the attributes are read: the new item below gets nothing but this set,
  // so the preset's name and its values have to travel through the drawing's attributes.
  ASSERT_TRUE(item->Build(d.get(), RectD{0, 0, 200, 100}));
  vlo::T_com_ptr_0<IAttributeSet> set;
  d->GetAttributes(set.Receive());
  // The writer asks for the preset of whatever type the object has: the one read comes back, with
  // the values the file gave and no others.
  CGScope out;
  auto* written = out.New<PresetGeometry>();
  // Type 20 on its own exports as line, as the export test shows. Getting rightArrow back proves
  // that what the set carries takes precedence over the type.
  ASSERT_EQ(written->ExtractFrom(20, set.get()), PresetGeometry::kPresetFound);
  EXPECT_EQ(geotest::Written(*written->CreateElement()),
            R"(<a:prstGeom prst="rightArrow"><a:avLst><a:gd name="adj2" fmla="val 30000"/></a:avLst></a:prstGeom>)");
  // An editor shape of the same type is written through the tables as before.
  auto plain = geotest::Set({{327, 16200}});
  // The same item is used again with a set that never went through Build, so what it held of the
  // kept preset must not leak into this result. Type 13 leads to rightArrow through the tables,
  // and the guides now come from property 327.
  ASSERT_EQ(written->ExtractFrom(13, plain.get()), PresetGeometry::kPresetFound);
  EXPECT_EQ(base::Utf16ToUtf8(PresetNameOf(*written->PresetOrdinal())), "rightArrow");
  EXPECT_FALSE(written->Guides().empty());
}

TEST(PresetGeometryItem, FreeFormsKeepTheFrameTheirOutlineDoesNotFill) {
  // blockArc, arc, chord and mathEqual reach no side or not every side of their frame; the object's
  // bounds are still the frame (the shape's position and size in the file).
  geotest::RegisterLibrary();
  // Read without an avLst, so the outlines are those of the definitions' default adjust values.
  for (const char* prst : {"blockArc", "arc", "chord", "mathEqual"}) {
    CGScope scope;
    geotest::Xml<a::C_CT_PresetGeometry2D> xml(std::string("<a:prstGeom prst=\"") + prst + "\"/>");
    auto* item = scope.New<PresetGeometry>();
    item->LoadXml(xml.root());
    auto d = geotest::FreeForm();
    ASSERT_TRUE(item->Build(d.get(), RectD{0, 0, 100, 60})) << prst;
    float l, t, r, b;
    d->GetBounds(&l, &t, &r, &b);
    // Compared exactly, without a tolerance: the bounds are expected to be the frame handed to
    // Build, not something computed from the outline.
    EXPECT_EQ(l, 0) << prst;
    EXPECT_EQ(t, 0) << prst;
    EXPECT_EQ(r, 100) << prst;
    EXPECT_EQ(b, 60) << prst;
  }
}
