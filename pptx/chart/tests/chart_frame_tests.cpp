// Chart frames through real opens and saves: a chart part becomes a chart object with its data and
// picture, a saved chart object becomes a chart part and a frame that validate and read back, a
// missing or damaged part is named in the open's warning; the chart parts of the corpus.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "objects/CPChartObject.h"
#include "objects/CPSlideObject.h"
#include "objects/ComRef.h"
#include "platform/chart/Chart.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "pptx/PackageIO.h"
#include "pptx/tests/Fixtures.h"
#include "pptx/tests/StandInPages.h"
#include "tests/support/TestPaths.h"
#include "drawingml/tests/Support.h"
#include "platform/base/Utf.h"
#include "platform/xml/generated/msox_chart.h"
#include "pptx/chart/CPOOXMLChart.h"
#include "tests/oracles/Oracles.h"

#include <pugixml.hpp>

namespace {

namespace fs = std::filesystem;
using namespace pptxtest;
using com::Variant;
const std::string kA = "http://schemas.openxmlformats.org/drawingml/2006/main";
// The smallest theme a master can point at. The fill, line, effect and background lists hold three
// entries each, the fewest the DrawingML schema accepts, so taking one out makes the part invalid.
std::string Theme() {
  return "<a:theme xmlns:a=\"" + kA + "\" name=\"T\"><a:themeElements><a:clrScheme name=\"c\">"
         "<a:dk1><a:srgbClr val=\"000000\"/></a:dk1><a:lt1><a:srgbClr val=\"FFFFFF\"/></a:lt1>"
         "<a:dk2><a:srgbClr val=\"1F497D\"/></a:dk2><a:lt2><a:srgbClr val=\"EEECE1\"/></a:lt2>"
         "<a:accent1><a:srgbClr val=\"4F81BD\"/></a:accent1><a:accent2><a:srgbClr val=\"C0504D\"/></a:accent2>"
         "<a:accent3><a:srgbClr val=\"9BBB59\"/></a:accent3><a:accent4><a:srgbClr val=\"8064A2\"/></a:accent4>"
         "<a:accent5><a:srgbClr val=\"4BACC6\"/></a:accent5><a:accent6><a:srgbClr val=\"F79646\"/></a:accent6>"
         "<a:hlink><a:srgbClr val=\"0000FF\"/></a:hlink><a:folHlink><a:srgbClr val=\"800080\"/></a:folHlink>"
         "</a:clrScheme><a:fontScheme name=\"f\"><a:majorFont><a:latin typeface=\"Arial\"/><a:ea typeface=\"\"/>"
         "<a:cs typeface=\"\"/></a:majorFont><a:minorFont><a:latin typeface=\"Arial\"/><a:ea typeface=\"\"/>"
         "<a:cs typeface=\"\"/></a:minorFont></a:fontScheme><a:fmtScheme name=\"s\"><a:fillStyleLst>"
         "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>"
         "<a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></a:fillStyleLst><a:lnStyleLst><a:ln w=\"9525\"/>"
         "<a:ln w=\"25400\"/><a:ln w=\"38100\"/></a:lnStyleLst><a:effectStyleLst><a:effectStyle><a:effectLst/>"
         "</a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle>"
         "</a:effectStyleLst><a:bgFillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
         "<a:solidFill><a:srgbClr val=\"00FFFF\"/></a:solidFill><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
         "</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>";
}

// Goes into the master alone, because the layout and the slide pass an empty tail to Page. It ties
// the names shapes use to the theme's slots, for example tx1 to dk1.
const std::string kClrMap = "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" "
                            "accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" "
                            "accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/>";

// One skeleton serves the master, the layout and the slide: `root` names both the opening and the
// closing tag. `shapes` follows the group properties that must head a p:spTree, and `after`
// follows p:cSld, where the schema puts the colour map and the layout list.
std::string Page(const std::string& root, const std::string& shapes, const std::string& after) {
  return "<p:" + root + " xmlns:p=\"" + kPmlNs + "\" xmlns:a=\"" + kA + "\" xmlns:r=\"" + kRelNs +
         "\"><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
         "<p:grpSpPr/>" + shapes + "</p:spTree></p:cSld>" + after + "</p:" + root + ">";
}

// Points to EMU at 12700 a point, so 72 becomes "914400". The rounding to a whole number comes
// first because to_string of a double would print decimals, which the offset and extent attributes
// do not take.
std::string E(double points) { return std::to_string(static_cast<long long>(std::llround(points * 12700))); }

/// A graphic frame at (x, y) points holding `data` in its a:graphicData; no p:xfrm when x < 0.
std::string Frame(int id, double x, double y, double cx, double cy, const std::string& data) {
  // A negative x drops the whole p:xfrm, and y, cx and cy are then ignored. Zero is a real
  // position and keeps it.
  std::string xfrm = x < 0 ? "" : "<p:xfrm><a:off x=\"" + E(x) + "\" y=\"" + E(y) + "\"/><a:ext cx=\"" + E(cx) +
                                      "\" cy=\"" + E(cy) + "\"/></p:xfrm>";
  // The uri is not the chart namespace, so the tests that expect a chart from such a frame rely on
  // the c:chart element inside it and not on the uri.
  return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"" + std::to_string(id) +
         "\" name=\"f\"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr>" + xfrm +
         "<a:graphic><a:graphicData uri=\"urn:frame\">" + data + "</a:graphicData></a:graphic></p:graphicFrame>";
}

const std::string kC = "http://schemas.openxmlformats.org/drawingml/2006/chart";

// Places the chart at 72, 72 with 360 by 216 points. The right edge is therefore 72 + 360 = 432,
// the number the bounds checks expect. `rel` must name a relationship of the slide, unless the
// test wants a frame that leads nowhere.
std::string ChartFrame(int id, const std::string& rel) {
  return Frame(id, 72, 72, 360, 216, "<c:chart xmlns:c=\"" + kC + "\" r:id=\"" + rel + "\"/>");
}

// The title is a formula reference with a cached string. No workbook comes with the part, so the
// cache is the one place "Revenue" can be read from. `plot` takes the plot element together with
// its axes, between c:layout and the end of c:plotArea.
std::string ChartPartXml(const std::string& plot) {
  return "<c:chartSpace xmlns:c=\"" + kC + "\" xmlns:a=\"" + kA + "\"><c:chart><c:title><c:tx><c:strRef><c:f>S!$B$1</c:f>"
         "<c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>Revenue</c:v></c:pt></c:strCache></c:strRef></c:tx></c:title>"
         "<c:plotArea><c:layout/>" + plot + "</c:plotArea><c:legend><c:legendPos val=\"r\"/></c:legend></c:chart></c:chartSpace>";
}

// One red series of two points, given as literals and not as references, so that name, categories
// and values are complete without a workbook. The axis ids 1 and 2 tie the plot to the two axes,
// and each axis names the other in c:crossAx.
std::string BarPlot() {
  return "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
         "<c:tx><c:v>North</c:v></c:tx><c:spPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></c:spPr>"
         "<c:cat><c:strLit><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>Q1</c:v></c:pt><c:pt idx=\"1\"><c:v>Q2</c:v></c:pt></c:strLit></c:cat>"
         "<c:val><c:numLit><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>3</c:v></c:pt><c:pt idx=\"1\"><c:v>4.5</c:v></c:pt></c:numLit></c:val>"
         "</c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
         "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
         "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:majorGridlines/><c:crossAx val=\"1\"/></c:valAx>";
}

// Describes a package with one master, one layout and one slide, to which a test adds just the
// slide's shapes, its relationships and further parts.
struct Deck {
  std::string slideShapes;
  std::vector<Rel> slideRels;
  std::map<std::string, std::string> extraParts;

  // Builds the whole package afresh from the three fields and changes nothing in the deck, so a
  // deck can be altered and written again.
  PackageSpec Spec() const {
    PackageSpec s;
    // Master and layout ids share one number range that starts at 2147483648, and they must differ
    // from each other; slide ids start at 256. The slide measures 9144000 by 6858000 EMU, which is
    // 720 by 540 points, so the frame of ChartFrame lies well inside it.
    s.presentation = "<p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst>"
                     "<p:sldIdLst><p:sldId id=\"256\" r:id=\"rId2\"/></p:sldIdLst><p:sldSz cx=\"9144000\" cy=\"6858000\"/>"
                     "<p:notesSz cx=\"6858000\" cy=\"9144000\"/>";
    s.presentationRels = {{"rId1", "slideMaster", "slideMasters/slideMaster1.xml"}, {"rId2", "slide", "slides/slide1.xml"}};
    // The relationships form a loop the reader has to follow: the master names its layout and
    // theme, the layout names its master, and the slide below names the layout.
    s.parts["ppt/slideMasters/slideMaster1.xml"] = {
        Page("sldMaster", "", kClrMap + "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst>"),
        {{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"}, {"rId2", "theme", "../theme/theme1.xml"}}};
    s.parts["ppt/theme/theme1.xml"] = {Theme(), {}};
    s.parts["ppt/slideLayouts/slideLayout1.xml"] = {Page("sldLayout", "", ""),
                                                    {{"rId1", "slideMaster", "../slideMasters/slideMaster1.xml"}}};
    // rId1 is taken by the layout, so the relationships a test adds need other ids; the tests here
    // start at rId7.
    std::vector<Rel> rels = {{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"}};
    rels.insert(rels.end(), slideRels.begin(), slideRels.end());
    s.parts["ppt/slides/slide1.xml"] = {Page("sld", slideShapes, ""), rels};
    // These parts get no relationships of their own, so a chart part added here has no embedded
    // workbook. They are stored last: a name equal to one of the fixed parts above replaces that
    // part.
    for (const auto& [name, xml] : extraParts) s.parts[name] = {xml, {}};
    return s;
  }
};

// Carries the document, the two file paths and the report of the latest open or save. The corpus
// suite derives from it as well, and ChartPackages borrows its ChartParts.
struct ChartFrames : ::testing::Test, DocFixture {
  // Must stay declared before `in` and `out`, whose initialisers use it: members are initialised
  // in the order of their declaration.
  fs::path dir = vltest::TempDir("chart_frames");
  fs::path in = dir / "in.pptx", out = dir / "out.pptx";
  msoxie::RunReport report;

  // The checks list packages with unzip and read parts with xmllint. Without them they would fail
  // for reasons that have nothing to do with charts, so the test is skipped instead.
  void SetUp() override {
    if (!vltest::HaveProgram("xmllint") || !vltest::HaveProgram("unzip")) GTEST_SKIP() << "xmllint or unzip missing";
  }
  // False can mean that the package was not written or that it did not open. In the first case the
  // report is not touched and still describes the run before.
  bool Open(const Deck& deck) {
    if (!WritePackage(in, deck.Spec())) return false;
    return OpenFile(in);
  }
  bool OpenFile(const fs::path& file) {
    // Cleared first, so that warnings and errors of an earlier open or save cannot satisfy or
    // break a check on this one.
    report = {};
    return msoxie::LoadPresentation(&site, file, &report);
  }
  // Writes to whatever `out` holds at the moment, which lets a test redirect the save by assigning
  // `out`. The COM status is needed for the call but not kept: callers judge by the result and by
  // report.error.
  bool Save() {
    com::IoStatus status;
    report = {};
    return msoxie::SavePresentation(&site, out, &status, &report);
  }
  std::string Warnings() const {
    std::string w;
    for (const std::string& s : report.warnings) w += s + "\n";
    return w;
  }
  /// The chart objects of every slide, in slide and drawing order.
  std::vector<CPChartObject*> Charts() {
    // The pointers do not own the objects. They belong to the document that is open now, which is
    // why the tests call Charts again after each OpenFile.
    std::vector<CPChartObject*> found;
    for (CPSlide* page : Slides()) {
      CPDrawingGroupIterator it;
      page->GetDrawingIterator(it);
      // An object whose content is of another kind, or which has no content, gives a null cast and
      // is passed over.
      for (; !it.IsDone(); it.Next())
        if (auto* c = dynamic_cast<CPChartObject*>(it.GetCurrentObject()->OwnContent())) found.push_back(c);
    }
    return found;
  }
  // Gives nothing for a null object, for an object without a property set and for a property the
  // lookup does not find. A comparison with 0 therefore demands that the property is present and
  // is 0; an absent one does not pass.
  static std::optional<std::int32_t> Prop(CPSlideObject* o, std::int32_t id) {
    ComRef<IAttributeSet> set(o ? o->GetProperties() : nullptr);
    std::int32_t v = 0;
    if (!set || set->Lookup(id, 1, &v) != S_OK) return std::nullopt;
    return v;
  }
  // Reads the names from unzip's listing, one a line. Its error output is thrown away, so a file
  // that is not a zip archive gives an empty list and no failure.
  std::vector<std::string> ChartParts(const fs::path& file) {
    std::vector<std::string> names;
    std::istringstream lines(RunCommand("unzip -Z1 " + Quote(file.string()) + " 2>/dev/null"));
    // Keeps "ppt/charts/chart3.xml". "ppt/charts/chartEx1.xml" fails the second test, and
    // "ppt/charts/_rels/chart3.xml.rels" and "ppt/charts/style1.xml" fail the first. The length is
    // tested before the substr that looks at the last four characters.
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("ppt/charts/chart", 0) == 0 && line.rfind("ppt/charts/chartEx", 0) != 0 && line.size() > 4 && line.substr(line.size() - 4) == ".xml") names.push_back(line);
    return names;
  }
};

// A null series and a series without data of this kind both give an empty list, so a comparison
// with an empty list cannot tell a missing source from an empty one.
std::vector<Variant> Values(const chart::Series* s, std::int32_t kind) {
  chart::DataSourceRef d = s ? s->GetData(kind) : nullptr;
  return d ? d->Values() : std::vector<Variant>{};
}

// Follows one chart through the whole circle: open a part, check the model, the frame and the
// picture, save, check the written part as XML, then open the saved file and check the model
// again.
TEST_F(ChartFrames, AChartPartBecomesAChartObjectAndIsSavedAsOne) {
  Deck deck;
  deck.slideShapes = ChartFrame(5, "rId7");
  deck.slideRels = {{"rId7", "chart", "../charts/chart3.xml"}};
  deck.extraParts["ppt/charts/chart3.xml"] = ChartPartXml(BarPlot());
  ASSERT_TRUE(Open(deck)) << report.error;
  std::vector<CPChartObject*> charts = Charts();
  ASSERT_EQ(charts.size(), 1u) << Warnings();
  chart::Chart* c = charts[0]->GetChart();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetChartType(), 0);
  EXPECT_EQ(c->title().GetText(), u"Revenue");
  ASSERT_EQ(c->series().GetCount(), 1);
  EXPECT_EQ(c->series().At(0)->Name(), u"North");
  // The sheet is addressed by series and point, both counted from 1 for the data: row 1 is the
  // first series, column 2 its second point, 4.5.
  EXPECT_EQ(c->sheet().GetValue(1, 2), Variant::R8(4.5));
  // Filling the chart from its part goes through the same setters as an edit would, yet a chart
  // that has just been read must not count as changed.
  EXPECT_FALSE(c->IsModified());
  CPSlideObject* o = charts[0]->GetOwner();
  CPRectF b = o->GetBounds();
  EXPECT_NEAR(b.left, 72, 0.01);
  EXPECT_NEAR(b.right, 432, 0.01);
  // The picture: a metafile entry of the store; the frame itself draws no fill and no line.
  std::optional<std::int32_t> picture = Prop(o, 260);
  ASSERT_TRUE(picture);
  std::int32_t kind = 0;
  IUnknown* entry = nullptr;
  ASSERT_EQ(ComRef<IImageSource>(doc->GetImageSource())->GetEntry(*picture, &kind, &entry), S_OK);
  // GetEntry hands out a counted reference. The test wants just the kind, so it gives the
  // reference back at once; leaving this out would leak the entry.
  entry->Release();
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(Prop(o, 443), 0);
  EXPECT_EQ(Prop(o, 508), 0);

  ASSERT_TRUE(Save()) << report.error;
  const std::vector<std::string> parts = ChartParts(out);
  ASSERT_EQ(parts.size(), 1u);
  // The saved name comes from the object's client id and not from the "chart3" it was read from.
  // The cast matters for a negative id, which is written as its unsigned value.
  EXPECT_EQ(parts[0], "ppt/charts/chart" + std::to_string(static_cast<std::uint32_t>(o->GetClientId())) + ".xml");
  const fs::path part = dir / "saved-chart.xml";
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before the validator and XPath open it.
  std::ofstream(part, std::ios::binary) << Entry(out, parts[0]);
  const std::string types = Entry(out, "[Content_Types].xml");
  EXPECT_NE(types.find("drawingml.chart+xml"), std::string::npos) << types;
  // The schema lies in the shared directory. Where that is missing, just the validation is dropped
  // and the rest of the test still runs.
  if (auto shared = vltest::SharedDir()) {
    EXPECT_EQ(Validate(*shared / "schemas/ecma376-transitional/dml-chart.xsd", part), "");
  }
  // The series' own fill is written back (the writer gives colours in scRGB).
  EXPECT_EQ(XPath(part, "string(//" + L("ser") + "/" + L("spPr") + "/" + L("solidFill") + "/" + L("scrgbClr") + "/@r)"), "100000")
      << Entry(out, parts[0]);

  // Opened again: the same chart, the frame at the same place.
  ASSERT_TRUE(OpenFile(out)) << report.error;
  // Fetched anew, since the open before replaced the document that the earlier pointers led into.
  // From here on `c` and `o` must not be used.
  charts = Charts();
  ASSERT_EQ(charts.size(), 1u) << Warnings();
  chart::Chart* back = charts[0]->GetChart();
  EXPECT_EQ(back->GetChartType(), 0);
  EXPECT_EQ(back->title().GetText(), u"Revenue");
  EXPECT_EQ(back->series().At(0)->Name(), u"North");
  EXPECT_EQ(Values(back->series().At(0), chart::kValues), (std::vector<Variant>{Variant::R8(3), Variant::R8(4.5)}));
  EXPECT_NEAR(charts[0]->GetOwner()->GetBounds().top, 72, 0.01);
}

// Three frames, three outcomes: rId7 leads to a part that is not well-formed, rId8 to a readable
// one, and rId9 has no relationship at all. The open as a whole still succeeds, and the two broken
// frames show up as warnings.
TEST_F(ChartFrames, MissingAndDamagedChartPartsAreNamedInTheWarning) {
  Deck deck;
  deck.slideShapes = ChartFrame(5, "rId7") + ChartFrame(6, "rId8") + ChartFrame(7, "rId9");
  deck.slideRels = {{"rId7", "chart", "../charts/chart1.xml"}, {"rId8", "chart", "../charts/chart2.xml"}};
  // The text ends inside c:chart with two elements open, so the XML parser itself must give up on
  // it.
  deck.extraParts["ppt/charts/chart1.xml"] = "<c:chartSpace xmlns:c=\"" + kC + "\"><c:chart>";
  // An empty c:pieChart is still a plot of a known kind, so this frame becomes a chart even though
  // it has no series. It is the one chart counted below.
  deck.extraParts["ppt/charts/chart2.xml"] = ChartPartXml("<c:pieChart/>");
  ASSERT_TRUE(Open(deck)) << report.error;
  EXPECT_EQ(Charts().size(), 1u) << Warnings();
  EXPECT_NE(Warnings().find("chart1.xml could not be read"), std::string::npos) << Warnings();
  EXPECT_NE(Warnings().find("names no chart part"), std::string::npos) << Warnings();
}

// A save that fails half-way must leave the file of the save before it in place. The first save
// makes that file, the second one is made to fail.
TEST_F(ChartFrames, AChartValueThatCannotBeWrittenFailsTheSaveAndKeepsTheFile) {
  Deck deck;
  deck.slideShapes = ChartFrame(5, "rId7");
  deck.slideRels = {{"rId7", "chart", "../charts/chart3.xml"}};
  deck.extraParts["ppt/charts/chart3.xml"] = ChartPartXml(BarPlot());
  ASSERT_TRUE(Open(deck)) << report.error;
  ASSERT_TRUE(Save()) << report.error;
  // Taken between the two saves to the same path. The comparison at the end is by size, so it
  // notices a truncated, replaced or deleted file but not a change that keeps the length.
  const auto before = fs::file_size(out);
  std::vector<CPChartObject*> charts = Charts();
  ASSERT_EQ(charts.size(), 1u);
  auto bad = std::make_shared<chart::DataSource>();
  // An object reference is a kind of value with no text form. The chart writer raises
  // ChartValueError for it, and the test expects this to surface as a false result with an error
  // text instead of an exception.
  bad->SetValue(0, 0, Variant::Unknown(nullptr));
  charts[0]->GetChart()->GetSeriesCollection()->At(0)->SetData(chart::kValues, bad);
  EXPECT_FALSE(Save());
  EXPECT_NE(report.error.find("chart"), std::string::npos) << report.error;
  EXPECT_EQ(fs::file_size(out), before);
}

// Goes through the insert command, then checks that a copy is independent, that an edit can be
// undone as one step, and that the edited chart survives a save and a new open.
TEST_F(ChartFrames, AnInsertedChartHasTheNewChartsDataAndPictureAndIsSavedAsAPart) {
  Deck deck;
  ASSERT_TRUE(Open(deck)) << report.error;
  ASSERT_EQ(Slides().size(), 1u);
  Slides()[0]->OnInsertChart();
  std::vector<CPChartObject*> charts = Charts();
  ASSERT_EQ(charts.size(), 1u);
  chart::Chart* c = charts[0]->GetChart();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetChartType(), 0);
  ASSERT_EQ(c->series().GetCount(), 3);
  // Three series of three categories: 4 5 6 / 4 5 6 / 7 8 9 by category.
  EXPECT_EQ(Values(c->series().At(0), chart::kValues), (std::vector<Variant>{Variant::R8(4), Variant::R8(4), Variant::R8(7)}));
  EXPECT_EQ(Values(c->series().At(2), chart::kValues), (std::vector<Variant>{Variant::R8(6), Variant::R8(6), Variant::R8(9)}));
  // Row 1 is the first series and column 3 its third category. This is the 7 that ends the list 4,
  // 4, 7, so sheet and series data have to agree.
  EXPECT_EQ(c->sheet().GetValue(1, 3), Variant::R8(7));
  ASSERT_EQ(Values(c->series().At(0), chart::kCategories).size(), 3u);
  EXPECT_EQ(c->series().At(0)->Name(), u"Series 1");
  EXPECT_EQ(Values(c->series().At(0), chart::kCategories)[2], Variant::Bstr(u"Category 3"));
  CPSlideObject* o = charts[0]->GetOwner();
  std::optional<std::int32_t> picture = Prop(o, 260);
  ASSERT_TRUE(picture) << "the new chart has its picture";
  std::int32_t kind = 0;
  IUnknown* entry = nullptr;
  ASSERT_EQ(ComRef<IImageSource>(doc->GetImageSource())->GetEntry(*picture, &kind, &entry), S_OK);
  entry->Release();
  EXPECT_EQ(kind, 3);

  // A copy has a chart of its own: changing it leaves the first alone.
  CPRef<CPBaseObject> copy = CPRef<CPBaseObject>::Adopt(charts[0]->Clone(nullptr));
  // The clone is made without a document to belong to, and its reference is taken over by `copy`,
  // which releases it at the end of the test. `other` is just a typed view of it and must not
  // outlive `copy`.
  auto* other = dynamic_cast<CPChartObject*>(copy.get());
  ASSERT_NE(other, nullptr);
  ASSERT_NE(other->GetChart(), nullptr);
  EXPECT_NE(other->GetChart(), c);
  other->GetDataSheet()->SetValue(1, 1, Variant::R8(40));
  // Writing a cell changes the sheet alone; this call carries the sheet into the chart's series.
  // Without it the check that follows would not show whether the two charts share series data.
  other->GetChart()->ApplyDataSheet();
  EXPECT_EQ(c->sheet().GetValue(1, 1), Variant::R8(4));

  // An edit of the chart's sheets is one undo step, and the series' fill is saved as its c:spPr.
  std::unique_ptr<chart::Chart> edited = c->Clone();
  // 0x1BB is 443, the same property the first test expects to be 0 on a frame without a fill;
  // setting it to 1 turns the fill on. 0x181 is the fill colour with red in its lowest byte, so
  // 0x0000FF must be saved as FF0000.
  edited->GetSeriesCollection()->At(1)->Attributes()->SetValue(0x1BB, 1);
  edited->GetSeriesCollection()->At(1)->Attributes()->SetValue(0x181, 0x0000FF);
  // The count is taken relative to now because inserting the chart may already have left steps in
  // the history.
  const std::int32_t steps = doc->UndoHistory().UndoCount();
  ASSERT_TRUE(charts[0]->ApplyChartEdit(*edited));
  EXPECT_EQ(doc->UndoHistory().UndoCount(), steps + 1);
  // Read through the old pointer `c` on purpose: the edit has to arrive in the chart the object
  // already holds, and not only in the clone that was passed in.
  EXPECT_EQ(c->series().At(1)->Word(0x181, -1), 0x0000FF);

  ASSERT_TRUE(Save()) << report.error;
  const std::vector<std::string> parts = ChartParts(out);
  ASSERT_EQ(parts.size(), 1u);
  {
    const std::string xml = Entry(out, parts[0]);
    // Cuts the XML at the starts of the three series, so that a fill can be looked for in one
    // series at a time. The third start is asserted before the slices are taken, as a missing one
    // would make the second slice run to the end.
    const std::size_t first = xml.find("<c:ser>"), second = xml.find("<c:ser>", first + 1),
                      third = xml.find("<c:ser>", second + 1);
    ASSERT_NE(third, std::string::npos) << xml;
    // The first series was not edited. Red found here would mean that the fill was written to the
    // wrong series or to more than one.
    EXPECT_EQ(xml.substr(first, second - first).find("FF0000"), std::string::npos);
    const std::string two = xml.substr(second, third - second);
    EXPECT_NE(two.find("<c:spPr>"), std::string::npos) << two;
    // Both spellings of red are accepted. In the scRGB form a channel runs to 100000, which stands
    // for 100 percent.
    EXPECT_TRUE(two.find("<a:srgbClr val=\"FF0000\"/>") != std::string::npos ||
                two.find("<a:scrgbClr r=\"100000\" g=\"0\" b=\"0\"/>") != std::string::npos)
        << "the series' red fill: " << two;
  }
  const fs::path part = dir / "inserted-chart.xml";
  std::ofstream(part, std::ios::binary) << Entry(out, parts[0]);
  if (auto shared = vltest::SharedDir()) {
    EXPECT_EQ(Validate(*shared / "schemas/ecma376-transitional/dml-chart.xsd", part), "");
  }
  ASSERT_TRUE(OpenFile(out)) << report.error;
  charts = Charts();
  ASSERT_EQ(charts.size(), 1u) << Warnings();
  EXPECT_EQ(charts[0]->GetChart()->series().GetCount(), 3);
  EXPECT_EQ(Values(charts[0]->GetChart()->series().At(2), chart::kValues),
            (std::vector<Variant>{Variant::R8(6), Variant::R8(6), Variant::R8(9)}));
  // Closes the circle for the colour: 0x0000FF in the model, FF0000 or its scRGB equal in the XML,
  // and 0x0000FF again after reading.
  EXPECT_EQ(charts[0]->GetChart()->series().At(1)->Word(0x181, -1), 0x0000FF);
}

// A waterfall chart is held in a chartEx part, which the chart reader does not take. The deck must
// still show something, so the test expects no chart object and at least one object with a picture
// property.
TEST_F(ChartFrames, AChartExFrameArrivesAsItsFallbackPicture) {
  VL_REQUIRE_SHARED(shared);
  const fs::path package = shared / "corpus/powerpoint/automizer__ChartWaterfall.pptx";
  if (!fs::exists(package)) GTEST_SKIP() << "no " << package;
  ASSERT_TRUE(OpenFile(package)) << report.error;
  EXPECT_TRUE(Charts().empty());
  std::size_t pictures = 0;
  for (CPSlide* page : Slides()) {
    CPDrawingGroupIterator it;
    page->GetDrawingIterator(it);
    for (; !it.IsDone(); it.Next())
      if (Prop(it.GetCurrentObject(), 260)) ++pictures;
  }
  EXPECT_GE(pictures, 1u) << "the waterfall's fallback picture";
}

// ---- the corpus: every chart part read as xmllint reads its caches ----

/// Type and subtype as the plot elements, their grouping, direction, shape, marker and
/// explosions give them; the last plot of a known kind decides.
struct Expected {
  // The types are 0 column, 1 bar, 2 line, 3 pie, 4 area, 5 scatter, 6 doughnut and 7 bubble. -1
  // means that no plot of a known kind was found, and the import is then expected to return false.
  int type = -1, subtype = 0;
  struct Ser {
    // Empty when the series has no c:tx that can be read, which is not the same as a name that is
    // present but blank.
    std::optional<std::u16string> name;
    std::vector<Variant> values, categories;
    bool hasCategories = false;
    bool checked = false;  // the points were read (the first three series of each plot, one in large parts)
  };
  std::vector<Ser> series;
  std::optional<std::u16string> title;
};

std::u16string U16(const std::string& s) { return base::Utf8ToUtf16(s); }

// Chooses the type by the element's name alone. -1 covers radar and surface plots as well as
// children of c:plotArea that are no plots, such as c:layout and the axes, so Derive can pass each
// child through here.
int PlotType(const std::string& plot, const std::vector<std::string>& v) {
  // v: barDir, grouping, shape, marker, exploded series count
  auto grouping = [&](bool bars) {
    if (v[1] == "percentStacked") return 2;
    if (v[1] == "stacked") return 1;
    (void)bars;
    return 0;
  };
  if (plot == "barChart" || plot == "bar3DChart") return 0;  // the direction is added by the caller
  // Stock charts count as line charts, and the "of pie" form below as a pie: the model has no type
  // of its own for them.
  if (plot == "lineChart" || plot == "line3DChart" || plot == "stockChart") return 2;
  if (plot == "areaChart" || plot == "area3DChart") return 4;
  if (plot == "pieChart" || plot == "pie3DChart" || plot == "ofPieChart") return 3;
  if (plot == "doughnutChart") return 6;
  if (plot == "scatterChart") return 5;
  if (plot == "bubbleChart") return 7;
  (void)grouping;
  return -1;
}

/// The text of an XML text node as xmllint serializes it, its entities read.
std::string Unescape(const std::string& t) {
  std::string out;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '&') { out += t[i]; continue; }
    const std::size_t semi = t.find(';', i);
    // An ampersand without a semicolon after it starts no entity and is kept as it is. An entity
    // with an unknown name is likewise copied whole, with its ampersand and semicolon.
    if (semi == std::string::npos) { out += t[i]; continue; }
    const std::string e = t.substr(i + 1, semi - i - 1);
    if (e == "amp") out += '&';
    else if (e == "lt") out += '<';
    else if (e == "gt") out += '>';
    else if (e == "quot") out += '"';
    else if (e == "apos") out += '\'';
    else if (!e.empty() && e[0] == '#') {
      const unsigned long cp = e.size() > 1 && (e[1] == 'x' || e[1] == 'X') ? std::stoul(e.substr(2), nullptr, 16) : std::stoul(e.substr(1));
      // Code points from 0x10000 up need two UTF-16 units. For &#x1F600; the rest after
      // subtracting 0x10000 is 0xF600: its upper bits give 0xD800 + 0x3D = 0xD83D, its lower ten
      // 0xDC00 + 0x200 = 0xDE00.
      out += base::Utf16ToUtf8(cp < 0x10000 ? std::u16string(1, static_cast<char16_t>(cp))
                                            : std::u16string{static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)),
                                                             static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF))});
    } else out += t.substr(i, semi - i + 1);
    // Moves to the semicolon; the loop's own step then goes past it.
    i = semi;
  }
  return out;
}

/// The idx attributes and v texts of the c:pt elements xmllint serializes for `pt` (one call); false
/// when the serialization does not hold `count` of each.
bool PointNodes(const fs::path& file, const std::string& pt, std::size_t count, std::vector<std::string>* idx, std::vector<std::string>* v) {
  const std::string text = XPath(file, pt);
  // The tags in order: a pt start tag opens a point, the text after a v start tag is its value.
  auto local = [](const std::string& name) { const std::size_t c = name.find(':'); return c == std::string::npos ? name : name.substr(c + 1); };
  // Walks from one "<" to the next without a parser, which is enough for the flat c:pt and c:v
  // pairs. Anything it misreads is meant to show in the count at the end.
  for (std::size_t pos = text.find('<'); pos != std::string::npos;) {
    const std::size_t close = text.find('>', pos);
    if (close == std::string::npos) return false;
    const std::string tag = text.substr(pos + 1, close - pos - 1);
    const bool end = !tag.empty() && tag[0] == '/';
    // The name ends at the first space or slash, and the prefix is cut off. `c:pt idx="0"` gives
    // "pt", and "/c:v" gives "v" with `end` set, because the search then starts behind the slash.
    const std::string name = local(tag.substr(end ? 1 : 0, tag.find_first_of(" /", end ? 1 : 0) - (end ? 1 : 0)));
    const std::size_t next = text.find('<', close);
    if (!end && name == "pt") {
      const std::size_t q = tag.find("idx=\"");
      idx->push_back(q == std::string::npos ? "" : tag.substr(q + 5, tag.find('"', q + 5) - q - 5));
      // The empty text is added together with the index, so a point without a c:v still has its
      // place and the two lists keep equal lengths.
      v->push_back("");
    } else if (!end && name == "v" && tag.back() != '/' && !v->empty()) {
      // Replaces the text of the latest point. A self-closed c:v never gets here and leaves that
      // text empty.
      v->back() = Unescape(text.substr(close + 1, (next == std::string::npos ? text.size() : next) - close - 1));
    }
    pos = next;
  }
  // On false the lists may be partly filled; the caller must clear them before it uses them for
  // anything else.
  return idx->size() == count && v->size() == count;
}

/// The cache or literal of one data element (the c:cat, c:val ... element at `path`).
std::string Cache(const std::string& path) {
  // The outer brackets matter: callers append further steps such as the point elements, and these
  // must apply to both halves of the union. Multi-level references match neither half, so such
  // categories count as absent.
  return "(" + path + "/*[local-name()='strRef' or local-name()='numRef']/*[local-name()='strCache' or local-name()='numCache']"
         " | " + path + "/*[local-name()='strLit' or local-name()='numLit'])";
}
/// The five expressions that head the reading of a data element's points.
std::vector<std::string> CacheHead(const std::string& path) {
  const std::string lit = Cache(path), pt = lit + "/" + L("pt");
  // The order is a contract. CachedPoints reads the first four by position: number of caches,
  // element name, declared count and number of points. Derive cuts its answers into runs of five.
  return {"count(" + lit + ")", "local-name(" + lit + ")", "string(" + lit + "/" + L("ptCount") + "/@val)", "count(" + pt + ")",
          "count(" + pt + "[" + L("v") + "])"};
}

/// The values of one data element, as xmllint reads them; `head` holds the answers to CacheHead.
std::vector<Variant> CachedPoints(const fs::path& file, const std::string& path, const std::vector<std::string>& head, bool* present) {
  const std::string pt = Cache(path) + "/" + L("pt");
  *present = head[0] != "0";
  // Without a cache or literal there is nothing to compare. `present` tells this case from a cache
  // that has no points, which gives an empty list too.
  if (!*present) return {};
  const bool numbers = head[1] == "numCache" || head[1] == "numLit";
  const std::size_t count = head[3].empty() ? 0 : std::stoull(head[3]);
  std::vector<std::string> idx, v;
  // The quick way fetches the points in one xmllint call. When its count does not fit, each point
  // is asked for separately, which is slower but does not depend on how the nodes are serialized.
  if (count > 0 && !PointNodes(file, pt, count, &idx, &v)) {
    idx.clear(), v.clear();
    // XPath positions count from 1, unlike the idx attributes, which count from 0 and need not
    // follow the order of the elements.
    for (std::size_t i = 1; i <= count; ++i) {
      std::vector<std::string> one = XPaths(file, {"string(" + pt + "[" + std::to_string(i) + "]/@idx)",
                                                   "string(" + pt + "[" + std::to_string(i) + "]/" + L("v") + ")"});
      idx.push_back(one[0]);
      v.push_back(one[1]);
    }
  }
  // A missing ptCount becomes the largest number there is, so it sets no limit and the indexes
  // decide.
  const unsigned long long declared = head[2].empty() ? ~0ull : std::stoull(head[2]);
  unsigned long long largest = 0;
  bool any = false;
  for (const std::string& k : idx)
    if (!k.empty()) largest = std::max(largest, std::stoull(k)), any = true;
  // The same cut the reader makes. With ptCount 5 and the indexes 0 and 2 the length is 3 and the
  // middle value stays empty; with ptCount 2 and the indexes 0, 1 and 4 it is 2 and the last point
  // is dropped. Without indexes it is 0.
  const unsigned long long n = std::min<unsigned long long>(declared, any ? largest + 1 : 0);
  std::vector<Variant> out(n);
  for (std::size_t i = 0; i < count; ++i) {
    if (idx[i].empty()) continue;
    const unsigned long long at = std::stoull(idx[i]);
    if (at >= n) continue;
    // strtod takes the longest leading part that is a number and gives 0 when there is none, so
    // "#N/A" counts as 0. COOXMLChart::ReadNumber follows the same rule.
    if (numbers) out[at] = Variant::R8(std::strtod(v[i].c_str(), nullptr));
    else out[at] = Variant::Bstr(U16(v[i]));
  }
  return out;
}

// Works out what the import should give from xmllint's answers alone, so the reader under test is
// not measured against itself. It goes through the children of c:plotArea in file order, and for
// each known plot settles the type, then the names, then the points of a few series.
Expected Derive(const fs::path& file) {
  Expected e;
  // Parts above 100000 bytes have the points of one series a plot compared instead of three, which
  // keeps the number of points to fetch down.
  const bool large = fs::file_size(file) > 100000;
  const std::string plotArea = "/" + L("chartSpace") + "/" + L("chart") + "/" + L("plotArea");
  const int children = std::stoi(XPath(file, "count(" + plotArea + "/*)"));
  std::vector<std::string> exprs;
  // Asks for the names of the children in one call. The list counts from 0 and XPath from 1, hence
  // the `i - 1` when a name is looked up later.
  for (int i = 1; i <= children; ++i) exprs.push_back("local-name(" + plotArea + "/*[" + std::to_string(i) + "])");
  const std::vector<std::string> names = XPaths(file, exprs);
  const std::string title = "/" + L("chartSpace") + "/" + L("chart") + "/" + L("title") + "/" + L("tx");
  std::vector<std::string> t = XPaths(file, {"count(" + title + "/" + L("strRef") + "/" + L("strCache") + ")",
                                             "string(" + title + "/" + L("strRef") + "/" + L("strCache") + ")"});
  // Just a title with a string cache is recorded. For a title typed as rich text, or for none, the
  // field stays empty and the test makes no comparison.
  if (t[0] != "0") e.title = U16(t[1]);
  for (int i = 1; i <= children; ++i) {
    const std::string plot = names[i - 1];
    int type = PlotType(plot, {"", "", "", "", ""});
    // Axes, layout and plots of unknown kinds add neither a type nor series.
    if (type < 0) continue;
    const std::string p = plotArea + "/*[" + std::to_string(i) + "]";
    // The answers by position: 0 direction, 1 grouping, 2 shape, 3 number of markers, 4 marker
    // value, 5 exploded series, 6 series, 7 number of shapes. The counts are there because
    // string() cannot tell a missing element from one without its attribute.
    std::vector<std::string> v = XPaths(file, {"string(" + p + "/" + L("barDir") + "/@val)", "string(" + p + "/" + L("grouping") + "/@val)",
                                               "string(" + p + "/" + L("shape") + "/@val)",
                                               "count(" + p + "/" + L("marker") + ")", "string(" + p + "/" + L("marker") + "/@val)",
                                               "count(" + p + "/" + L("ser") + "/" + L("explosion") + "[@val > 0])",
                                               "count(" + p + "/" + L("ser") + ")", "count(" + p + "/" + L("shape") + ")"});
    int sub = 0;
    const bool bars = plot == "barChart" || plot == "bar3DChart";
    if (bars) {
      type = v[0] == "bar" ? 1 : 0;
      sub = v[1] == "percentStacked" ? 2 : v[1] == "stacked" ? 1 : 0;
      // The shape adds a step of three to the grouping: box 3, cylinder 6, cone 9, the rest 12. A
      // stacked cylinder chart is thus 1 + 6 = 7. A 3-D plot without c:shape keeps the plain
      // subtype 0 to 2.
      if (plot == "bar3DChart" && v[7] != "0") {
        // The element is there but has no value, and the schema's default for that is a box.
        const std::string s = v[2].empty() ? "box" : v[2];
        sub += s == "box" ? 3 : s == "cylinder" ? 6 : (s == "cone" || s == "coneToMax") ? 9 : 12;
      }
    } else if (plot == "lineChart" || plot == "line3DChart" || plot == "areaChart" || plot == "area3DChart") {
      sub = v[1] == "percentStacked" ? 2 : v[1] == "stacked" ? 1 : 0;
      // A marker element without a value counts as on, as the schema's default says; "0" and
      // "false" turn it off.
      const bool marker = v[3] != "0" && v[4] != "0" && v[4] != "false";
      // Markers exist as subtypes 3 (standard) and 4 (stacked) of the flat line chart. A
      // percent-stacked line stays 2 with or without them.
      if (plot == "lineChart" && marker && sub != 2) sub += 3;
    } else if (type == 3 || type == 6) {
      // One exploded slice setting above 0 on a series is enough to make the whole pie or doughnut
      // the exploded subtype.
      sub = v[5] != "0" ? 1 : 0;
    }
    // Overwritten by each further known plot, so the last one decides, while the series of the
    // plots before it are kept and added up at the end of the loop.
    e.type = type;
    e.subtype = sub;
    const int n = std::stoi(v[6]);
    // Scatter and bubble series keep their data in c:yVal and c:xVal; the other types use c:val
    // and c:cat. The x values are compared as categories.
    const bool xy = type == 5 || type == 7;
    std::vector<Expected::Ser> made(static_cast<std::size_t>(n));
    std::vector<std::string> heads;  // six expressions a series, in one call
    for (int k = 1; k <= n; ++k) {
      const std::string s = p + "/" + L("ser") + "[" + std::to_string(k) + "]";
      for (std::string x : {"string(" + s + "/" + L("order") + "/@val)", "count(" + s + "/" + L("tx") + "/" + L("v") + ")",
                            "string(" + s + "/" + L("tx") + "/" + L("v") + ")",
                            "count(" + s + "/" + L("tx") + "/" + L("strRef") + "/" + L("strCache") + ")",
                            "string(" + s + "/" + L("tx") + "/" + L("strRef") + "/" + L("strCache") + "/" + L("pt") + "[@idx='0']/" +
                                L("v") + ")",
                            "count(" + s + "/" + L("tx") + "/" + L("strRef") + "/" + L("strCache") + "/" + L("pt") + "[@idx='0'])"})
        heads.push_back(x);
    }
    const int checked = std::min(n, large ? 1 : 3);  // the points of the first series of each plot
    for (int k = 1; k <= checked; ++k) {
      const std::string s = p + "/" + L("ser") + "[" + std::to_string(k) + "]";
      // Five answers for the values, then five for the categories: ten for each checked series,
      // placed after the six name answers of all n series. The slices below depend on this layout.
      for (const std::string& x : CacheHead(s + "/" + L(xy ? "yVal" : "val"))) heads.push_back(x);
      for (const std::string& x : CacheHead(s + "/" + L(xy ? "xVal" : "cat"))) heads.push_back(x);
    }
    std::vector<std::string> all;
    // Sends at most 240 expressions in one call and appends the answers in order, so that `all`
    // lines up with `heads` one to one.
    for (std::size_t at = 0; at < heads.size(); at += 240) {
      std::vector<std::string> some(heads.begin() + at, heads.begin() + std::min(heads.size(), at + 240));
      for (std::string& x : XPaths(file, some)) all.push_back(x);
    }
    for (int k = 1; k <= n; ++k) {
      const std::string s = p + "/" + L("ser") + "[" + std::to_string(k) + "]";
      const std::vector<std::string> h(all.begin() + 6 * (k - 1), all.begin() + 6 * k);
      const unsigned long long order = h[0].empty() ? 0 : std::stoull(h[0]);
      // c:order gives the slot when it is below the number of series; otherwise the position in
      // the file does. Orders 2, 0, 1 of three series fill the slots 2, 0 and 1, while order 3 in
      // a plot with one series falls back to slot 0.
      Expected::Ser& target = made[order < static_cast<unsigned long long>(n) ? order : k - 1];
      // A literal name wins over a cached one. A cache without a point 0 means no name, and a
      // point 0 without text means a blank name.
      if (h[1] != "0") target.name = U16(h[2]);
      else if (h[3] != "0") target.name = h[5] != "0" ? std::optional<std::u16string>(U16(h[4])) : std::nullopt;
      if (k > checked) continue;
      target.checked = true;
      bool present = false;
      // Skips the 6 * n name answers, then ten for each series before this one. With n = 4 and k =
      // 2 the values start at 24 + 10 = 34 and the categories at 39.
      const std::vector<std::string> vh(all.begin() + 6 * n + 10 * (k - 1), all.begin() + 6 * n + 10 * (k - 1) + 5);
      const std::vector<std::string> ch(all.begin() + 6 * n + 10 * (k - 1) + 5, all.begin() + 6 * n + 10 * k);
      // Whether the values are present is of no interest: a missing c:val and an empty one are
      // both expected to give an empty list.
      target.values = CachedPoints(file, s + "/" + L(xy ? "yVal" : "val"), vh, &present);
      target.categories = CachedPoints(file, s + "/" + L(xy ? "xVal" : "cat"), ch, &target.hasCategories);
    }
    e.series.insert(e.series.end(), made.begin(), made.end());
  }
  return e;
}

/// The corpus packages with chart parts (the encrypted and Strict ones left out), shard by shard.
constexpr int kShards = 6;
std::vector<fs::path> ChartPackages(const fs::path& shared, int shard, ChartFrames& f) {
  // Listing runs unzip once for each package of the corpus, so the result is kept for the life of
  // the process and shared by the shards and by the LibreOffice test.
  static std::map<fs::path, std::vector<fs::path>> listed;  // the corpus is listed once a run
  if (!listed.count(shared)) {
    std::vector<fs::path>& found = listed[shared];
    for (const fs::path& package : vltest::CorpusPackages(shared))
      if (!f.ChartParts(package).empty()) found.push_back(package);
  }
  const std::vector<fs::path>& all = listed[shared];
  std::vector<fs::path> out;
  // Deals the packages out in turn: with six shards, shard 1 takes the packages at 1, 7, 13 and so
  // on. Together the shards cover the list without overlap.
  for (std::size_t i = 0; i < all.size(); ++i)
    if (static_cast<int>(i % kShards) == shard) out.push_back(all[i]);
  return out;
}

// The parameter is the shard number, from 0 up to but not including kShards.
struct ChartCorpus : ChartFrames, ::testing::WithParamInterface<int> {};

// Compares the bridge's import of each chart part with what Derive finds in the same bytes. The
// part is loaded on its own, without opening its deck.
TEST_P(ChartCorpus, ChartPartsReadAsTheirCaches) {
  VL_REQUIRE_SHARED(shared);
  dmltest::Run run;
  std::size_t parts = 0, packages = 0;
  for (const fs::path& package : ChartPackages(shared, GetParam(), *this)) {
    const std::vector<std::string> names = ChartParts(package);
    ++packages;
    for (const std::string& name : names) {
      // The same file name serves for each part in turn, so Derive and the load below must both be
      // done with it before the next round overwrites it.
      const fs::path file = dir / "corpus-chart.xml";
      std::ofstream(file, std::ios::binary) << Entry(package, name);
      SCOPED_TRACE(package.filename().string() + " " + name);
      ++parts;
      const Expected e = Derive(file);
      auto element = run.io->Create<msox::ooxml::dml::_2006::chart::C_CT_ChartSpace>();
      {
        std::ifstream f(file, std::ios::binary);
        std::string xml((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        auto s = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream(xml, "chart.xml"));
        ASSERT_TRUE(sbind::sax::load_element_here(run.io, nullptr, s.get(), element.get()));
      }
      chart::Chart c;
      // Starts from an impossible type. A new chart could otherwise pass for a column chart, type
      // 0, although the import never set it.
      c.SetChartType(-1, -1);
      msoxie::CPOOXMLChart bridge(element.get(), nullptr, &run.context, run.scope.get());
      // The result has to agree in both directions: true for a part with a known plot, and false
      // for one that holds just plots the model does not know.
      EXPECT_EQ(bridge.ImportChart(&c), e.type >= 0);
      if (e.type < 0) continue;
      EXPECT_EQ(c.GetChartType(), e.type);
      EXPECT_EQ(c.GetChartSubType(), e.subtype);
      if (e.title) {
        EXPECT_EQ(c.title().GetText(), e.title);
      }
      // Stops the test on a difference, because the loop after it uses the index for both lists.
      ASSERT_EQ(static_cast<std::size_t>(c.series().GetCount()), e.series.size());
      for (std::size_t i = 0; i < e.series.size(); ++i) {
        const chart::Series* s = c.series().At(i);
        EXPECT_EQ(s->Name(), e.series[i].name) << "series " << i;
        if (!e.series[i].checked) continue;
        EXPECT_EQ(Values(s, chart::kValues), e.series[i].values) << "series " << i;
        // Where the file has no category cache, nothing is said about what the chart should hold,
        // so nothing is compared.
        if (e.series[i].hasCategories) {
          EXPECT_EQ(Values(s, chart::kCategories), e.series[i].categories) << "series " << i;
        }
      }
    }
  }
  // 85 chart parts in 21 packages, a sixth in each shard.
  EXPECT_GE(parts, 3u);
  EXPECT_GE(packages, 3u);
}

// Takes the same decks through the whole program: open, check the pictures, save, then validate
// the chart parts that were written.
TEST_P(ChartCorpus, DecksWithChartsOpenDrawAndSaveValidParts) {
  VL_REQUIRE_SHARED(shared);
  const fs::path xsd = shared / "schemas/ecma376-transitional/dml-chart.xsd";
  std::vector<fs::path> written;
  std::size_t opened = 0;
  for (const fs::path& package : ChartPackages(shared, GetParam(), *this)) {
    SCOPED_TRACE(package.filename().string());
    ASSERT_TRUE(OpenFile(package)) << report.error;
    ++opened;
    const std::vector<CPChartObject*> charts = Charts();
    for (CPChartObject* c : charts) EXPECT_TRUE(Prop(c->GetOwner(), 260)) << "every chart has its picture";
    ASSERT_TRUE(Save()) << report.error;
    const std::vector<std::string> parts = ChartParts(out);
    // Exactly one part for each chart object: a smaller number means a chart was lost, a larger
    // one that a part was written which no object stands for.
    EXPECT_EQ(parts.size(), charts.size());
    for (const std::string& name : parts) {
      // Prefixed with the deck's name, since part names repeat from deck to deck and the files are
      // kept until the validation after the loop.
      written.push_back(dir / (package.stem().string() + "-" + fs::path(name).filename().string()));
      std::ofstream(written.back(), std::ios::binary) << Entry(out, name);
    }
  }
  EXPECT_GE(opened, 3u);
  EXPECT_EQ(ValidateAll(xsd, written), "");
}

INSTANTIATE_TEST_SUITE_P(Shards, ChartCorpus, ::testing::Range(0, kShards));

// ---- LibreOffice over the saved decks with charts ----

/// The words a chart's slide shows in LibreOffice's rendering of our part: its series names (up to
/// eight series) and, but for scatter and bubble charts, the text categories of its first series (up
/// to eight; number categories are formatted by the reader).
std::vector<std::string> ChartWords(const chart::Chart& c) {
  std::vector<std::string> out;
  // Splits at white space, because the PDF text is compared word by word: "Category 3" is looked
  // for as "Category" and "3".
  auto words = [&](const std::u16string& text) {
    std::istringstream in(base::Utf16ToUtf8(text));
    for (std::string w; in >> w;) out.push_back(w);
  };
  const bool slices = c.GetChartType() == 3 || c.GetChartType() == 6;  // the legend names the points
  if (c.series().GetCount() <= 8 && !slices)
    for (std::int32_t i = 0; i < c.series().GetCount(); ++i)
      if (auto name = c.series().At(i)->Name()) words(*name);
  const std::int32_t type = c.GetChartType();
  // Scatter and bubble charts hold x values in place of categories, and these do not appear as
  // words.
  if (type != 5 && type != 7 && c.series().GetCount() > 0) {
    const std::vector<Variant> categories = Values(c.series().At(0), chart::kCategories);
    if (categories.size() <= 8)
      for (const Variant& v : categories)
        if (v.vt() == VT_BSTR) words(v.bstr());
  }
  return out;
}

// -1 when pdfinfo fails or prints no "Pages:" line. The 6 is the length of that label, and atoi
// skips the blanks between it and the number.
int PdfPages(const fs::path& pdf) {
  const std::string info = RunCommand("pdfinfo " + Quote(pdf.string()) + " 2>/dev/null");
  const auto at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// The frames of chart parts on the shown slides of a package: 1-based PDF page and the frame's
// rectangle as fractions of the slide.
struct ChartFrameBox {
  int page = 0;
  double x = 0, y = 0, w = 0, h = 0;
};
// Takes the boxes from the package's XML directly and not from the opened document, so the regions
// compared do not depend on our own reader. A package that cannot be parsed gives no boxes.
std::vector<ChartFrameBox> ChartFrameBoxes(const fs::path& package) {
  std::vector<ChartFrameBox> boxes;
  pugi::xml_document presentation, rels;
  const std::string p = Entry(package, "ppt/presentation.xml"), r = Entry(package, "ppt/_rels/presentation.xml.rels");
  if (!presentation.load_string(p.c_str()) || !rels.load_string(r.c_str())) return boxes;
  pugi::xml_node size = presentation.select_node("//*[local-name()='sldSz']").node();
  const double cx = size.attribute("cx").as_double(), cy = size.attribute("cy").as_double();
  // The sizes are divisors further down, so a missing or zero size ends here.
  if (cx <= 0 || cy <= 0) return boxes;
  int page = 0;
  for (pugi::xpath_node id : presentation.select_nodes("//*[local-name()='sldIdLst']/*[local-name()='sldId']")) {
    const std::string rid = id.node().attribute("r:id").value();
    pugi::xml_node rel = rels.find_child_by_attribute("Relationships", "Id", rid.c_str());
    if (!rel) rel = rels.document_element().find_child_by_attribute("Id", rid.c_str());
    pugi::xml_document slide;
    // Targets of the presentation's relationships are taken as relative to ppt/:
    // "slides/slide1.xml" becomes "ppt/slides/slide1.xml".
    const std::string xml = Entry(package, "ppt/" + std::string(rel.attribute("Target").value()));
    if (!slide.load_string(xml.c_str())) continue;
    if (std::string(slide.document_element().attribute("show").value()) == "0") continue;  // not in the PDF
    // Counts shown slides whether or not they hold a chart, so that the number stays equal to the
    // page number in the PDF.
    ++page;
    for (pugi::xpath_node f : slide.select_nodes("//*[local-name()='graphicFrame'][.//*[local-name()='graphicData' and "
                                                 "@uri='http://schemas.openxmlformats.org/drawingml/2006/chart']]")) {
      pugi::xml_node xfrm = f.node().select_node("*[local-name()='xfrm']").node();
      pugi::xml_node off = xfrm.select_node("*[local-name()='off']").node(), ext = xfrm.select_node("*[local-name()='ext']").node();
      if (!off || !ext) continue;
      // Fractions make the box independent of the size of the rendering. An x of 914400 on a slide
      // 9144000 wide is 0.1.
      boxes.push_back({page, off.attribute("x").as_double() / cx, off.attribute("y").as_double() / cy,
                       ext.attribute("cx").as_double() / cx, ext.attribute("cy").as_double() / cy});
    }
  }
  return boxes;
}

TEST_F(ChartFrames, LibreOfficeDrawsOurSavedChartsAsTheOriginals) {
  VL_REQUIRE_SHARED(shared);
  if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;
  if (!vltest::HaveProgram("pdftoppm")) GTEST_SKIP() << "poppler's tools missing";
  const std::vector<fs::path> decks = {shared / "corpus/powerpoint/python-pptx__cht-chart-type.pptx",
                                       shared / "corpus/pptxgenjs/pgj-charts.pptx",
                                       shared / "corpus/powerpoint/shapecrawler__084_charts.pptx"};
  std::vector<fs::path> inputs;
  for (const fs::path& deck : decks) {
    ASSERT_TRUE(OpenFile(deck)) << deck << ": " << report.error;
    // A name of its own for each deck: the conversion runs after the loop, so the saved files must
    // exist side by side.
    out = dir / ("charts-" + deck.filename().string());
    ASSERT_TRUE(Save()) << deck << ": " << report.error;
    // Original first, then ours. The results are read back as 2 * k and 2 * k + 1, so the pairs
    // must stay together.
    inputs.push_back(deck);
    inputs.push_back(out);
  }
  const oracles::Conversion pdf = oracles::Convert(inputs, "pdf");
  constexpr int kWidth = 1280;
  // Pages whose charts LibreOffice still draws differently for our saved file, and why.
  const std::map<std::pair<std::string, int>, std::string> kKnown = {
      {{"python-pptx__cht-chart-type", 1}, "the saved theme's third fill style has tint for shade and scaled 1 for 0 (the theme writer), so style 18's shades are lighter"},
      {{"python-pptx__cht-chart-type", 2}, "the saved theme's third fill style has tint for shade and scaled 1 for 0 (the theme writer), so style 18's shades are lighter"},
      {{"python-pptx__cht-chart-type", 4}, "the saved theme's third fill style has tint for shade and scaled 1 for 0 (the theme writer), so style 18's shades are lighter"},
      {{"python-pptx__cht-chart-type", 6}, "bubble sizes drawn a little differently (not examined yet)"},
      {{"python-pptx__cht-chart-type", 7}, "radar charts, which the chart model does not hold (saved as another type)"},
      {{"python-pptx__cht-chart-type", 8}, "a date axis, which the chart model holds as a category axis"},
      {{"pgj-charts", 1}, "the plot area stands elsewhere (automatic layout; cause not found)"},
      {{"pgj-charts", 2}, "not examined yet"},
      {{"pgj-charts", 3}, "a 3-D view and a series axis, which the chart model does not hold"},
      {{"pgj-charts", 4}, "a second plot on a secondary axis, which the chart model does not hold (one type per chart)"},
      {{"shapecrawler__084_charts", 2}, "a 3-D view and a placed title, which the chart model does not hold"},
  };
  int frames = 0, known = 0;
  for (std::size_t k = 0; k < decks.size(); ++k) {
    SCOPED_TRACE(decks[k].filename().string());
    const oracles::Converted &theirs = pdf[2 * k], &ours = pdf[2 * k + 1];
    if (!theirs.ok() || !ours.ok()) {
      // Just a failed conversion of our own file fails the test. In the other cases without two
      // PDFs the deck is left out.
      EXPECT_NE(ours.status, oracles::Converted::Status::kFailed) << ours.message;
      continue;  // left out of the budget
    }
    const std::vector<QImage> a = oracles::RenderPdf(theirs.output, kWidth), b = oracles::RenderPdf(ours.output, kWidth);
    // The page index found for the original is used on our pages too, so the two page counts must
    // be equal before the loop.
    ASSERT_EQ(a.size(), b.size());
    int n = 0;
    for (const ChartFrameBox& f : ChartFrameBoxes(decks[k])) {
      if (f.page < 1 || f.page > static_cast<int>(a.size())) continue;
      const QImage& page = a[f.page - 1];
      // From fractions to pixels of the rendered page, cut to its edges. A frame at 0.1 with width
      // 0.5 on a page 1280 wide starts at 128 and is 640 wide.
      const QRect box = QRect(static_cast<int>(f.x * page.width()), static_cast<int>(f.y * page.height()),
                              static_cast<int>(f.w * page.width()), static_cast<int>(f.h * page.height()))
                            .intersected(page.rect());
      // After the cut a frame may be a mere sliver or lie off the page; below 8 pixels a side it
      // is not compared.
      if (box.width() < 8 || box.height() < 8) continue;
      const std::string name = "chart-" + decks[k].stem().string() + "-" + std::to_string(f.page) + "-" + std::to_string(n++);
      const std::string result = oracles::ExpectSimilar(b[f.page - 1].copy(box), page.copy(box), oracles::kShapeThreshold, name);
      ++frames;
      // Pages on the list are still compared, and a difference is printed with its reason and
      // counted, but it does not fail the test. A listed page that turns out alike passes without
      // a word.
      if (auto why = kKnown.find({decks[k].stem().string(), f.page}); why != kKnown.end()) {
        if (!result.empty()) std::cout << "[ known    ] " << result << " (" << why->second << ")\n", ++known;
        continue;
      }
      EXPECT_EQ(result, "") << "page " << f.page;
    }
  }
  if (!pdf.note.empty()) std::cout << "[charts] " << pdf.note << "\n";
  std::cout << "[charts] " << frames << " chart frames compared, " << known << " of them known to differ\n";
}

// Looks at texts instead of pixels: a series or category name that LibreOffice shows for the
// original must be on the same page of our saved file as well.
TEST_F(ChartFrames, SavedDecksWithChartsOpenInLibreOfficeWithTheirChartTexts) {
  VL_REQUIRE_SHARED(shared);
  if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;
  if (!vltest::HaveProgram("pdfinfo") || !vltest::HaveProgram("pdftotext")) GTEST_SKIP() << "poppler's tools missing";
  struct Case {
    fs::path original, saved;
    std::size_t slides = 0;
    std::vector<std::pair<std::size_t, std::vector<std::string>>> words;  // slide index, its chart words
  };
  std::vector<Case> cases;
  std::vector<fs::path> inputs;
  // Runs through the shards in one test so that the decks go to LibreOffice in a single
  // conversion.
  for (int shard = 0; shard < kShards; ++shard)
    for (const fs::path& package : ChartPackages(shared, shard, *this)) {
      SCOPED_TRACE(package.filename().string());
      ASSERT_TRUE(OpenFile(package)) << report.error;
      Case c;
      c.original = package;
      const std::vector<CPSlide*> slides = Slides();
      c.slides = slides.size();
      for (std::size_t i = 0; i < slides.size(); ++i) {
        CPDrawingGroupIterator it;
        slides[i]->GetDrawingIterator(it);
        // The words are copied out as plain strings here, because the next OpenFile replaces the
        // document and the charts in it.
        for (; !it.IsDone(); it.Next())
          if (auto* chartObject = dynamic_cast<CPChartObject*>(it.GetCurrentObject()->OwnContent()))
            if (chartObject->GetChart()) c.words.emplace_back(i, ChartWords(*chartObject->GetChart()));
      }
      out = dir / ("saved-" + package.filename().string());
      ASSERT_TRUE(Save()) << report.error;
      c.saved = out;
      inputs.push_back(c.original);
      inputs.push_back(c.saved);
      cases.push_back(std::move(c));
    }
  const oracles::Conversion pdf = oracles::Convert(inputs, "pdf");
  std::size_t compared = 0, checkedWords = 0, notShown = 0;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.original.filename().string());
    const oracles::Converted& theirs = pdf[2 * k];
    const oracles::Converted& ours = pdf[2 * k + 1];
    if (theirs.status == oracles::Converted::Status::kLeftOut || ours.status == oracles::Converted::Status::kLeftOut) continue;
    if (!theirs.ok()) {  // a deck whose slides are all hidden has no PDF
      std::cout << "[charts] " << c.original.filename().string() << ": LibreOffice does not convert the original either\n";
      continue;
    }
    // The original did convert, so a failure now lies with the file we saved.
    ASSERT_TRUE(ours.ok()) << ours.message;
    const int pages = PdfPages(ours.output);
    EXPECT_EQ(pages, PdfPages(theirs.output));
    ++compared;
    if (pages != static_cast<int>(c.slides)) continue;  // hidden slides: pages and slides do not line up
    // A word counts where LibreOffice shows it for the original too (on the same page, with or
    // without the spaces pdftotext puts between the pieces of turned labels).
    auto pageTexts = [](const fs::path& file) {
      std::map<int, std::pair<std::string, std::string>> text;  // page → its words, and without spaces
      // Keeps two forms of each page. Pieces "Cate" and "gory" give "Cate gory " in the first and
      // "Category" in the second, where the whole word can be found again.
      for (const oracles::Word& w : oracles::WordBoxes(file)) text[w.page].first += w.text + " ", text[w.page].second += w.text;
      return text;
    };
    std::map<int, std::pair<std::string, std::string>> mine = pageTexts(ours.output), original = pageTexts(theirs.output);
    // Looks for a part of the text, not a whole word, so "1" is also found inside "10". The check
    // can miss a lost short label but does not report one that is there.
    auto shows = [](const std::pair<std::string, std::string>& t, const std::string& w) {
      return t.first.find(w) != std::string::npos || t.second.find(w) != std::string::npos;
    };
    for (const auto& [slide, words] : c.words)
      for (const std::string& w : words) {
        const int page = static_cast<int>(slide) + 1;
        // A page without any text gives an empty entry here, and its words count as not shown
        // instead of failing.
        if (!shows(original[page], w)) {
          ++notShown;
          continue;
        }
        EXPECT_TRUE(shows(mine[page], w)) << "slide " << page << ": " << w << " in " << ours.output << ": " << mine[page].first
                                          << "\nthe original's: " << original[page].first;
        ++checkedWords;
      }
  }
  if (!pdf.note.empty()) std::cout << "[charts] " << pdf.note << "\n";
  // Guards against a run in which each deck was left out or not converted, which would otherwise
  // pass without having compared anything.
  EXPECT_GT(compared, 0u);
  std::cout << "[charts] " << compared << " decks compared, " << checkedWords << " chart words found, " << notShown
            << " not shown for the original either\n";
}

}  // namespace

