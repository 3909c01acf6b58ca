// Custom geometry: reading and writing a:custGeom, building it into a drawing's curve, the rectangle
// fallback, and exporting an editor curve.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include <zip.h>

#include "geometry/CGCurveXporter.h"
#include "geometry/CustomGeometry.h"
#include "geometry/tests/GeometryTestSupport.h"
#include "tests/support/TestPaths.h"

using namespace dgxio;
using drawing::geom::PointF;
using drawing::geom::SegmentKind;

namespace {

std::string Raw(const pugi::xml_node& n) {
  std::ostringstream s;
  n.print(s, "", pugi::format_raw);
  return s.str();
}

std::string Saved(const CustomGeometry& g) { return geotest::Written(*g.CreateElement()); }

std::string_view LocalName(const pugi::xml_node& node) {
  std::string_view name = node.name();
  auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node Child(const pugi::xml_node& node, std::string_view local) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && LocalName(c) == local) return c;
  return {};
}

using CustGeomXml = geotest::Xml<a::C_CT_CustomGeometry2D>;

PointF Cubic(const PointF& a, const PointF& b, const PointF& c, const PointF& d, double t) {
  double u = 1 - t;
  return {u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x,
          u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y};
}

}  // namespace

// A path in its own 1000 x 1000 box, built into a 100 x 100 point frame at (10, 20): every
// coordinate is 0.1 point per unit from the frame's corner.
TEST(CustomGeometryBuild, OutlineMatchesHandComputedPoints) {
  CustGeomXml xml(R"(<a:custGeom><a:pathLst><a:path w="1000" h="1000">
      <a:moveTo><a:pt x="0" y="0"/></a:moveTo>
      <a:lnTo><a:pt x="500" y="0"/></a:lnTo>
      <a:arcTo wR="250" hR="250" stAng="16200000" swAng="5400000"/>
      <a:arcTo wR="250" hR="250" stAng="0" swAng="10800000"/>
      <a:quadBezTo><a:pt x="0" y="500"/><a:pt x="0" y="1000"/></a:quadBezTo>
      <a:cubicBezTo><a:pt x="300" y="900"/><a:pt x="700" y="900"/><a:pt x="1000" y="1000"/></a:cubicBezTo>
      <a:close/></a:path></a:pathLst></a:custGeom>)");
  CGScope scope;
  auto* g = scope.New<CustomGeometry>();
  g->LoadXml(xml.root());
  auto drawing = geotest::FreeForm();
  bool fellBack = true;
  ASSERT_TRUE(g->Build(drawing.get(), RectD{10, 20, 110, 120}, &fellBack));
  ASSERT_FALSE(fellBack);
  const drawing::geom::Outline outline = geotest::OutlineOf(drawing.get());
  ASSERT_EQ(outline.paths.size(), 1u);
  const auto& s = outline.paths[0].segments;
  auto at = [](double x, double y) { return PointF{10 + x / 10, 20 + y / 10}; };
  auto near = [](PointF a, PointF b, double tol) { return std::hypot(a.x - b.x, a.y - b.y) <= tol; };

  ASSERT_GE(s.size(), 6u);
  EXPECT_TRUE(near(s[0].p[0], at(0, 0), 1e-4));
  EXPECT_TRUE(near(s[1].p[0], at(500, 0), 1e-4));
  // The quarter circle about (500, 250) from its top to its right, then the half circle through its
  // bottom to its left; every sampled point lies on the circle of radius 25 points.
  std::size_t i = 2;
  PointF last = s[1].p[0];
  PointF centre = at(500, 250);
  PointF ends[] = {at(750, 250), at(250, 250)};
  for (PointF end : ends) {
    while (i < s.size() && s[i].kind == SegmentKind::CubicTo && !near(last, end, 1e-3)) {
      for (double t = 0.125; t <= 1.0; t += 0.125) {
        PointF p = Cubic(last, s[i].p[0], s[i].p[1], s[i].p[2], t);
        EXPECT_NEAR(std::hypot(p.x - centre.x, p.y - centre.y), 25.0, 0.01);
      }
      last = s[i++].p[2];
    }
    EXPECT_TRUE(near(last, end, 1e-3)) << last.x << "," << last.y;
  }
  // The half circle passes through the bottom of the circle.
  bool bottom = false;
  for (std::size_t k = 2; k < i; ++k) bottom |= near(s[k].p[2], at(500, 500), 1e-3);
  EXPECT_TRUE(bottom);
  // The quadratic curve from (250, 250) over (0, 500) to (0, 1000): at t = 1/2 it is at
  // (62.5, 562.5) in the box.
  ASSERT_LT(i + 2, s.size());
  ASSERT_EQ(s[i].kind, SegmentKind::CubicTo);
  EXPECT_TRUE(near(Cubic(last, s[i].p[0], s[i].p[1], s[i].p[2], 0.5), at(62.5, 562.5), 1e-3));
  EXPECT_TRUE(near(s[i].p[2], at(0, 1000), 1e-4));
  // The cubic curve to (1000, 1000): at t = 1/2 it is at (500, 925).
  const auto& c = s[i + 1];
  ASSERT_EQ(c.kind, SegmentKind::CubicTo);
  EXPECT_TRUE(near(c.p[0], at(300, 900), 1e-4));
  EXPECT_TRUE(near(Cubic(s[i].p[2], c.p[0], c.p[1], c.p[2], 0.5), at(500, 925), 1e-3));
  EXPECT_EQ(s[i + 2].kind, SegmentKind::Close);
}

TEST(CustomGeometryBuild, GuidesAndBuiltInNames) {
  // Guides name the frame (in shape EMU); the path uses them without its own box.
  CustGeomXml xml(R"(<a:custGeom><a:avLst><a:gd name="adj" fmla="val 25000"/></a:avLst>
      <a:gdLst><a:gd name="x1" fmla="*/ w adj 100000"/></a:gdLst>
      <a:pathLst><a:path><a:moveTo><a:pt x="x1" y="t"/></a:moveTo><a:lnTo><a:pt x="r" y="vc"/></a:lnTo>
      <a:lnTo><a:pt x="wd2" y="b"/></a:lnTo><a:close/></a:path></a:pathLst></a:custGeom>)");
  CGScope scope;
  auto* g = scope.New<CustomGeometry>();
  g->LoadXml(xml.root());
  auto drawing = geotest::FreeForm();
  ASSERT_TRUE(g->Build(drawing.get(), RectD{0, 0, 200, 100}));
  const drawing::geom::Outline outline = geotest::OutlineOf(drawing.get());
  const auto& s = outline.paths.at(0).segments;
  ASSERT_EQ(s.size(), 4u);
  PointF expected[] = {{50, 0}, {200, 50}, {100, 100}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(s[k].p[0].x, expected[k].x, 1e-4) << k;
    EXPECT_NEAR(s[k].p[0].y, expected[k].y, 1e-4) << k;
  }
  EXPECT_EQ(s[3].kind, SegmentKind::Close);
  EXPECT_TRUE(g->guides[0]->index.has_value());
}

TEST(CustomGeometryBuild, RefusedGeometryBecomesTheFrameRectangle) {
  for (const char* text : {
           R"(<a:custGeom><a:gdLst><a:gd name="g" fmla="frobnicate 1"/></a:gdLst><a:pathLst/></a:custGeom>)",
           R"(<a:custGeom><a:pathLst><a:path><a:moveTo><a:pt x="nosuchguide" y="0"/></a:moveTo></a:path></a:pathLst></a:custGeom>)",
           R"(<a:custGeom><a:pathLst><a:path><a:cubicBezTo><a:pt x="0" y="0"/></a:cubicBezTo></a:path></a:pathLst></a:custGeom>)",
       }) {
    CustGeomXml xml(text);
    CGScope scope;
    auto* g = scope.New<CustomGeometry>();
    g->LoadXml(xml.root());
    auto drawing = geotest::FreeForm();
    bool fellBack = false;
    // Reversed corners are passed on unchanged.
    ASSERT_TRUE(g->Build(drawing.get(), RectD{30, 5, 10, 25}, &fellBack)) << text;
    EXPECT_TRUE(fellBack) << text;
    const drawing::geom::Outline outline = geotest::OutlineOf(drawing.get());
    const auto& s = outline.paths.at(0).segments;
    ASSERT_EQ(s.size(), 6u);
    PointF expected[] = {{30, 5}, {30, 25}, {10, 25}, {10, 5}, {30, 5}};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(s[k].p[0], expected[k]) << k;
    EXPECT_EQ(s[5].kind, SegmentKind::Close);

    // A drawing without curve (a preset shape) is left as it is.
    auto shape = geotest::MakeDrawing(drawing::CLSID_ShapeDrawing);
    shape->SetBounds(0, 0, 50, 50);
    const auto before = geotest::Records(shape.get());
    EXPECT_FALSE(g->Build(shape.get(), RectD{0, 0, 1, 1}));
    EXPECT_FALSE(g->Build(nullptr, RectD{0, 0, 1, 1}));
    EXPECT_EQ(geotest::Records(shape.get()).size(), before.size());
  }
  // No paths at all still builds, as an empty outline.
  CustGeomXml empty("<a:custGeom/>");
  CGScope scope;
  auto* g = scope.New<CustomGeometry>();
  g->LoadXml(empty.root());
  auto drawing = geotest::FreeForm();
  bool fellBack = true;
  EXPECT_TRUE(g->Build(drawing.get(), RectD{0, 0, 10, 10}, &fellBack));
  EXPECT_FALSE(fellBack);
}

// Without the drawing library's entry class there is no builder: a sound geometry is drawn as the
// frame's rectangle too.
TEST(CustomGeometryBuild, WithoutTheLibraryTheFrameIsDrawn) {
  CustGeomXml xml(R"(<a:custGeom><a:pathLst><a:path><a:moveTo><a:pt x="hc" y="t"/></a:moveTo>
      <a:lnTo><a:pt x="r" y="b"/></a:lnTo><a:lnTo><a:pt x="l" y="b"/></a:lnTo><a:close/></a:path></a:pathLst></a:custGeom>)");
  CGScope scope;
  auto* g = scope.New<CustomGeometry>();
  g->LoadXml(xml.root());
  auto drawing = geotest::FreeForm();
  ASSERT_TRUE(com::UnregisterClassFactory(drawing::CLSID_DrawingsLibrary));
  bool fellBack = false;
  const bool built = g->Build(drawing.get(), RectD{0, 0, 40, 20}, &fellBack);
  drawing::RegisterClasses();
  EXPECT_TRUE(built);
  EXPECT_TRUE(fellBack);
  EXPECT_EQ(geotest::Records(drawing.get()).size(), 5u);

  fellBack = true;
  EXPECT_TRUE(g->Build(drawing.get(), RectD{0, 0, 40, 20}, &fellBack));
  EXPECT_FALSE(fellBack);
  EXPECT_EQ(geotest::Records(drawing.get()).size(), 3u);
}

TEST(CustomGeometryXml, PathsAndCommands) {
  CustGeomXml xml(R"(<a:custGeom><a:pathLst>
      <a:path fill="none" stroke="0"><a:moveTo><a:pt x="wd2" y="0"/></a:moveTo><a:bogus/><a:close/></a:path>
      <a:path fill="darkenLess"/></a:pathLst></a:custGeom>)");
  CGScope scope;
  auto* g = scope.New<CustomGeometry>();
  g->LoadXml(xml.root());
  EXPECT_TRUE(g->guides.empty());
  ASSERT_EQ(g->paths.size(), 2u);
  EXPECT_EQ(g->paths[0]->fill, 2);
  EXPECT_EQ(g->paths[1]->fill, 7);
  // An element that is no draw command is not one of the path's commands.
  ASSERT_EQ(g->paths[0]->commands.size(), 2u);
  EXPECT_EQ(g->paths[0]->commands[0]->content->texts[0], u"wd2");
  EXPECT_EQ(g->paths[0]->commands[1]->content->code, kClose);
  EXPECT_EQ(Saved(*g),
            "<a:custGeom><a:avLst/><a:cxnLst/><a:rect l=\"l\" t=\"t\" r=\"r\" b=\"b\"/><a:pathLst>"
            "<a:path fill=\"none\" stroke=\"0\"><a:moveTo><a:pt x=\"wd2\" y=\"0\"/></a:moveTo><a:close/>"
            "</a:path><a:path fill=\"darkenLess\"/></a:pathLst></a:custGeom>");
}

namespace {

// Element names without prefix, attributes as a sorted set with booleans in one spelling.
std::string Canonical(const pugi::xml_node& n) {
  std::string out = "<" + std::string(LocalName(n));
  std::set<std::string> attrs;
  for (auto a : n.attributes()) {
    if (std::string_view(a.name()).rfind("xmlns", 0) == 0) continue;
    std::string v = a.value();
    if (v == "true") v = "1";
    if (v == "false") v = "0";
    attrs.insert(std::string(a.name()) + "=" + v);
  }
  for (const auto& a : attrs) out += " " + a;
  out += ">";
  for (auto c : n.children())
    if (c.type() == pugi::node_element) out += Canonical(c);
  return out + "</>";
}

std::vector<std::string> ZipEntries(zip_t* z) {
  std::vector<std::string> names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) names.emplace_back(zip_get_name(z, i, 0));
  return names;
}

std::string ReadEntry(zip_t* z, const std::string& name) {
  zip_stat_t st;
  if (zip_stat(z, name.c_str(), 0, &st) != 0) return {};
  std::string data(st.size, '\0');
  zip_file_t* f = zip_fopen(z, name.c_str(), 0);
  if (!f) return {};
  zip_fread(f, data.data(), st.size);
  zip_fclose(f);
  return data;
}

void CollectCustGeom(pugi::xml_node n, std::vector<pugi::xml_node>& out) {
  for (auto c : n.children()) {
    if (c.type() != pugi::node_element) continue;
    if (LocalName(c) == "custGeom") out.push_back(c);
    else CollectCustGeom(c, out);
  }
}

}  // namespace

// Custom geometries of files written by other programs are written back equal, and build.
TEST(CustomGeometryXml, CorpusGeometriesWriteBackEqual) {
  VL_REQUIRE_SHARED(shared);
  const char* files[] = {
      "corpus/powerpoint/openxml-sdk__typical.pptx",       "corpus/powerpoint/shapecrawler__021.pptx",
      "corpus/powerpoint/shapecrawler__077_grouped-shape.pptx", "corpus/libreoffice/lo74-template__Candy.pptx",
      "corpus/libreoffice/lo74-template__Beehive.pptx",   "corpus/powerpoint/powertools__TenSlides.pptx",
  };
  int geometries = 0;
  for (const char* file : files) {
    std::filesystem::path path = shared / file;
    if (!std::filesystem::exists(path)) continue;
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &error);
    ASSERT_TRUE(z) << file;
    for (const std::string& entry : ZipEntries(z)) {
      if (entry.rfind("ppt/", 0) != 0 || entry.size() < 4 || entry.substr(entry.size() - 4) != ".xml") continue;
      std::string text = ReadEntry(z, entry);
      pugi::xml_document doc;
      if (!doc.load_buffer(text.data(), text.size())) continue;
      std::vector<pugi::xml_node> found;
      CollectCustGeom(doc, found);
      for (const pugi::xml_node& original : found) {
        CustGeomXml read(Raw(original));
        CGScope scope;
        auto* g = scope.New<CustomGeometry>();
        g->LoadXml(read.root());
        pugi::xml_document out;
        const std::string text = Saved(*g);
        out.load_string(text.c_str());
        pugi::xml_node written = out.document_element();
        // A file may leave out the empty lists and the text rectangle; the writer always has them,
        // and leaves out empty guide and handle lists.
        pugi::xml_document expected;
        pugi::xml_node e = expected.append_copy(original);
        for (const char* list : {"gdLst", "ahLst"})
          if (pugi::xml_node l = Child(e, list); l && !l.first_child()) e.remove_child(l);
        for (const char* list : {"avLst", "cxnLst"})
          if (!Child(e, list)) {
            pugi::xml_node before = Child(e, list == std::string("avLst") ? "gdLst" : "rect");
            if (!before) before = Child(e, "ahLst");
            if (!before) before = Child(e, "rect");
            if (!before) before = Child(e, "pathLst");
            std::string name = std::string("a:") + list;
            before ? e.insert_child_before(name.c_str(), before) : e.append_child(name.c_str());
          }
        if (!Child(e, "rect")) {
          pugi::xml_node r = e.insert_child_before("a:rect", Child(e, "pathLst"));
          for (const char* a : {"l", "t", "r", "b"}) r.append_attribute(a).set_value(a);
        }
        EXPECT_TRUE(Canonical(written) == Canonical(e)) << file << " " << entry << "\n" << Raw(original);
        auto drawing = geotest::FreeForm();
        bool fellBack = true;
        g->Build(drawing.get(), RectD{0, 0, 300, 200}, &fellBack);
        EXPECT_FALSE(fellBack) << file << " " << entry << "\n" << Raw(original);
        ++geometries;
      }
    }
    zip_close(z);
  }
  EXPECT_GT(geometries, 10);
}

// --- export of an editor curve -------------------------------------------------------------------

namespace {

CustomGeometry* Exported(CGScope& scope, IDrawing* d) {
  auto* g = scope.New<CustomGeometry>();
  g->ExportFrom(d);
  return g;
}

// An editor free-form curve drawn through its curve face: figures of points, where a point list of
// three after 'c' is one cubic curve, and 'x' closes the figure.
vlo::T_com_ptr_0<IDrawing> Curve(const std::vector<std::vector<geotest::PathRecord>>& figures) {
  auto d = geotest::FreeForm();
  vlo::T_com_ptr_0<ICurve> curve;
  EXPECT_EQ(curve.QueryFrom(d.get()), S_OK);
  curve->NewOutline();
  for (const auto& figure : figures) {
    vlo::T_com_ptr_0<ISubpath> sub;
    EXPECT_EQ(curve->BeginSubpath(static_cast<float>(figure[0].x), static_cast<float>(figure[0].y), sub.Receive()), S_OK);
    auto pt = [](const geotest::PathRecord& r) { return PathPointF{static_cast<float>(r.x), static_cast<float>(r.y)}; };
    for (std::size_t i = 1; i < figure.size(); ++i) {
      if ((figure[i].flags & 0xF) == 2) {
        sub->AddBezier(pt(figure[i + 2]), pt(figure[i]), pt(figure[i + 1]), 1);
        i += 2;
      } else {
        PathPointF p = pt(figure[i]);
        sub->AddLines(&p, 1);
      }
    }
    if (figure.back().flags & 0x10) sub->Close(1);
  }
  return d;
}

const char kTriangle[] =
    "<a:custGeom><a:avLst/><a:cxnLst>"
    "<a:cxn ang=\"0\"><a:pos x=\"0\" y=\"0\"/></a:cxn>"
    "<a:cxn ang=\"0\"><a:pos x=\"1270000\" y=\"0\"/></a:cxn></a:cxnLst>"
    "<a:rect l=\"l\" t=\"t\" r=\"r\" b=\"b\"/><a:pathLst>"
    "<a:path w=\"1270000\" h=\"635000\" fill=\"norm\" stroke=\"1\" extrusionOk=\"1\">"
    "<a:moveTo><a:pt x=\"0\" y=\"0\"/></a:moveTo><a:lnTo><a:pt x=\"1270000\" y=\"0\"/></a:lnTo>"
    "<a:lnTo><a:pt x=\"0\" y=\"635000\"/></a:lnTo><a:close/></a:path></a:pathLst></a:custGeom>";

}  // namespace

TEST(CurveExport, EditorTriangleInShapeEmu) {
  auto d = Curve({{{10, 10, 0}, {110, 10, 1}, {10, 60, 0x11}}});
  CGScope scope;
  CustomGeometry* g = Exported(scope, d.get());
  EXPECT_EQ(Saved(*g), kTriangle);
  EXPECT_EQ(g->GetTextRect(), (RectD{10, 10, 110, 60}));

  // A mirrored drawing (reversed corners) keeps its outline in the unmirrored frame: the same
  // geometry, the mirror being the shape's.
  d->SetBounds(110, 60, 10, 10);
  CGScope again;
  EXPECT_EQ(Saved(*Exported(again, d.get())), kTriangle);
}

TEST(CurveExport, EdgeCases) {
  struct Case {
    const char* what;
    std::vector<geotest::PathRecord> records;
    std::optional<std::int32_t> count;
    std::size_t paths, sites;
    std::vector<std::u16string> firstTexts;  // texts of the first command of the first path
  } cases[] = {
      {"half and tiny points", {{0.5, -0.00001, 0}}, {}, 1, 1, {u"6350", u"0"}},
      {"open figure", {{0, 0, 0}, {1, 0, 1}, {1, 1, 1}}, {}, 1, 3, {u"0", u"0"}},
      {"two figures", {{0, 0, 0}, {1, 0, 1}, {5, 5, 0}, {6, 5, 1}}, {}, 2, 4, {u"0", u"0"}},
      {"empty list", {}, {}, 0, 0, {}},
      // The last record starts a curve that is not there: what comes before is exported.
      {"incomplete curve", {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}, {3, 0, 2}}, {}, 1, 2, {u"0", u"0"}},
      {"unknown kind", {{0, 0, 0}, {1, 0, 1}, {2, 0, 7}, {3, 0, 1}}, {}, 1, 2, {u"0", u"0"}},
      {"count beyond the block", {{0, 0, 0}}, 1000, 0, 0, {}},
      {"negative count", {{0, 0, 0}}, -1, 0, 0, {}},
      // A figure without start begins at its first point.
      {"no start", {{1, 0, 1}, {2, 0, 1}}, {}, 1, 2, {u"12700", u"0"}},
  };
  for (const Case& c : cases) {
    auto* d = com::MakeObject<geotest::BlockDrawing>();
    vlo::T_com_ptr_0<IDrawing> held(d);
    d->block = geotest::Block({0, 0, 9, 9}, c.records, c.count);
    CGScope scope;
    CustomGeometry* g = Exported(scope, d);
    EXPECT_EQ(g->paths.size(), c.paths) << c.what;
    EXPECT_EQ(g->sites.size(), c.sites) << c.what;
    EXPECT_TRUE(g->textRect.has_value()) << c.what;
    if (!c.firstTexts.empty() && !g->paths.empty()) {
      const ConcreteDrawCommand* first = g->paths[0]->commands.at(0)->content;
      ASSERT_TRUE(first) << c.what;
      EXPECT_EQ(first->code, kMoveTo) << c.what;
      EXPECT_EQ(first->texts[0], c.firstTexts[0]) << c.what;
      EXPECT_EQ(first->texts[1], c.firstTexts[1]) << c.what;
    }
  }
  // No drawing, or path data that refuses the block: nothing, and a zero text rectangle.
  auto* refusing = com::MakeObject<geotest::BlockDrawing>();
  vlo::T_com_ptr_0<IDrawing> held(refusing);
  for (IDrawing* d : {static_cast<IDrawing*>(nullptr), static_cast<IDrawing*>(refusing)}) {
    CGScope scope;
    CustomGeometry* g = Exported(scope, d);
    EXPECT_TRUE(g->paths.empty());
    EXPECT_EQ(g->GetTextRect(), RectD{});
  }
}

// An editor free-form curve exported, written, read again and built into a new free-form object
// in its bounds gives back its points within 1 EMU per point of frame size.
TEST(CurveExport, FreeFormRoundTrip) {
  auto editor = Curve({
      {{12.25, 40.5, 0}, {200.3, 41.7, 1}, {250.1, 100.9, 2}, {300.7, 50.2, 2}, {412.75, 290.125, 2},
       {100.01, 200.02, 0x11}},
      {{150.5, 150.5, 0}, {180.25, 160.75, 1}, {170.125, 190.5, 0x11}},
  });
  float l, t, r, b;
  editor->GetBounds(&l, &t, &r, &b);
  const std::vector<geotest::PathRecord> records = geotest::Records(editor.get());
  ASSERT_EQ(records.size(), 9u);

  CGScope scope;
  CustomGeometry* exported = Exported(scope, editor.get());
  CustGeomXml written(Saved(*exported));
  auto* read = scope.New<CustomGeometry>();
  read->LoadXml(written.root());
  auto built = geotest::FreeForm();
  bool fellBack = true;
  ASSERT_TRUE(read->Build(built.get(), RectD{l, t, r, b}, &fellBack));
  ASSERT_FALSE(fellBack);

  const double tolerance = std::max(r - l, b - t) / 12700.0;
  const std::vector<geotest::PathRecord> got = geotest::Records(built.get());
  ASSERT_EQ(got.size(), records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_NEAR(got[i].x, records[i].x, tolerance) << i;
    EXPECT_NEAR(got[i].y, records[i].y, tolerance) << i;
    EXPECT_EQ(got[i].flags, records[i].flags) << i;
  }
}

// A custom geometry built into an editor drawing is what the library hit-tests and hands out: a
// diamond in a 100 x 100 frame at (100, 100).
TEST(CustomGeometryBuild, EditorDrawingHitsTheBuiltOutline) {
  CustGeomXml xml(R"(<a:custGeom><a:pathLst><a:path>
      <a:moveTo><a:pt x="hc" y="t"/></a:moveTo><a:lnTo><a:pt x="r" y="vc"/></a:lnTo>
      <a:lnTo><a:pt x="hc" y="b"/></a:lnTo><a:lnTo><a:pt x="l" y="vc"/></a:lnTo><a:close/>
      </a:path></a:pathLst></a:custGeom>)");
  CGScope scope;
  auto* g = scope.New<CustomGeometry>();
  g->LoadXml(xml.root());
  auto d = geotest::FreeForm();
  ASSERT_TRUE(g->Build(d.get(), RectD{100, 100, 200, 200}));
  float l, t, r, b;
  d->GetBounds(&l, &t, &r, &b);
  EXPECT_EQ((std::vector<float>{l, t, r, b}), (std::vector<float>{100, 100, 200, 200}));
  struct Probe {
    float x, y;
    std::int32_t part;
  } probes[] = {
      {150, 150, drawing::kHitInterior}, {175, 125, drawing::kHitOutline}, {150, 100, drawing::kHitOutline},
      {110, 110, drawing::kHitNone},     {190, 190, drawing::kHitNone},    {250, 150, drawing::kHitNone},
  };
  for (const Probe& p : probes) {
    std::int32_t part = -1;
    ASSERT_EQ(d->HitTest(p.x, p.y, 1, &part), S_OK);
    EXPECT_EQ(part, p.part) << p.x << "," << p.y;
  }
}
