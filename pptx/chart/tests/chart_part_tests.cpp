// The chart part reader and writer on chart spaces written as XML text: the type and subtype
// table, titles, series data, axes, the data sheet, the skeleton written per type (validated
// against the schema) and hostile sizes and indexes.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder
#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <sstream>

#include "drawingml/tests/Support.h"
#include "platform/xml/generated/msox_chart.h"
#include "pptx/chart/CPOOXMLChart.h"
#include "pptx/tests/StandInPages.h"
#include "tests/support/TestPaths.h"

namespace {

using com::Variant;
namespace ch = msox::ooxml::dml::_2006::chart;
namespace fs = std::filesystem;

// Starts with a blank so that it can be inserted straight after an element name. The fragments in
// the tests use the prefixes c and a without declaring them, and parsing needs the declarations on
// the root.
const std::string kNamespaces =
    " xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// Shared ground for the tests: run supplies the element factory, context and scope that parsing,
// the bridge and saving use. Import goes from XML text to a chart and Export from a chart to XML
// text, so a round trip is Export, then Parse and a second bridge.
struct ChartPart : ::testing::Test {
  dmltest::Run run;

  // Loads XML text into a chart space element owned by the caller. A failed load is recorded with
  // the text, but the element is still returned, so the test runs on and may report further
  // failures.
  std::unique_ptr<ch::C_CT_ChartSpace> Parse(const std::string& xml) {
    std::string text = xml;
    // The first blank, slash or bracket ends the root's name: in "<c:chartSpace><c:chart>" that is
    // index 13, and the declarations go in there. The text must therefore begin with the root tag,
    // since an XML declaration in front would receive them instead.
    text.insert(text.find_first_of(" />", 1), kNamespaces);
    auto e = run.io->Create<ch::C_CT_ChartSpace>();
    auto s = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream(text, "chart.xml"));
    EXPECT_TRUE(sbind::sax::load_element_here(run.io, nullptr, s.get(), e.get())) << text;
    return e;
  }
  /// A chart space whose c:chart holds `chart` (title, plot area, legend ...).
  bool Import(const std::string& chart, chart::Chart& into) {
    // The bridge works on a raw pointer to the element, so e is declared first and outlives it.
    // The result of ImportChart is passed on unchecked because one test expects false.
    auto e = Parse("<c:chartSpace><c:chart>" + chart + "</c:chart></c:chartSpace>");
    msoxie::CPOOXMLChart bridge(e.get(), nullptr, &run.context, run.scope.get());
    return bridge.ImportChart(&into);
  }
  // Writes the chart into a new element and returns the saved text. A false result from the bridge
  // is recorded as a failure, while an exception passes through to the caller.
  std::string Export(chart::Chart& c) {
    auto e = run.io->Create<ch::C_CT_ChartSpace>();
    // A newly created element is given its name by hand here. The callers that read the text back
    // search for "<c:chartSpace", so the root must be saved under exactly that name.
    e->SetQName(sbind::ns::ch, "chartSpace");
    msoxie::CPOOXMLChart bridge(e.get(), nullptr, &run.context, run.scope.get());
    EXPECT_TRUE(bridge.Export(&c));
    return dmltest::Save(run.io, *e);
  }
};

// Wraps plots and axes in a plot area with an empty c:layout, which the reader takes as no manual
// layout.
std::string Plot(const std::string& inner) { return "<c:plotArea><c:layout/>" + inner + "</c:plotArea>"; }

// Builds a number reference whose cache has no gaps: {"1", "2"} gives ptCount 2 with 1 at index 0
// and 2 at index 1. The formula is the same fixed cell whatever the count, so the data a test sees
// must come from the cache.
std::string NumCache(const std::vector<std::string>& values) {
  std::string x = "<c:numRef><c:f>Sheet1!$B$2</c:f><c:numCache><c:ptCount val=\"" + std::to_string(values.size()) + "\"/>";
  for (std::size_t i = 0; i < values.size(); ++i)
    x += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + values[i] + "</c:v></c:pt>";
  return x + "</c:numCache></c:numRef>";
}

// One series with the values 1 and 2, and with c:idx and c:order both set to order. What is passed
// as extra lands between c:order and c:val, which is where the schema wants elements such as
// c:explosion.
std::string Ser(int order, const std::string& extra = "") {
  return "<c:ser><c:idx val=\"" + std::to_string(order) + "\"/><c:order val=\"" + std::to_string(order) + "\"/>" + extra +
         "<c:val>" + NumCache({"1", "2"}) + "</c:val></c:ser>";
}

// Gives an empty list both for a null series and for a series without a source of that kind, so a
// comparison fails cleanly instead of dereferencing null. Where the difference matters, a test
// calls GetData itself.
std::vector<com::Variant> Values(const chart::Series* s, std::int32_t kind) {
  chart::DataSourceRef d = s ? s->GetData(kind) : nullptr;
  return d ? d->Values() : std::vector<com::Variant>{};
}

// Pins the numbers the reader gives to each plot element. The subtype is built from the grouping,
// the 3-D shape, the line marker or the pie explosion, depending on the type.
TEST_F(ChartPart, PlotsGiveTypeAndSubtype) {
  struct Case {
    std::string plot;
    int type, subtype;
  };
  // For bars, clustered and standard give 0, stacked 1 and percentStacked 2. A cylinder adds 6, so
  // percentStacked becomes 8, and a clustered pyramidToMax gives 12. For lines a marker moves
  // standard to 3 and stacked to 4 but leaves percentStacked at 2, and c:marker without val counts
  // as on. A pie is 1 when one of its series has a nonzero explosion, and 0 for an explosion of 0.
  const Case cases[] = {
      {"<c:barChart><c:barDir val=\"bar\"/><c:grouping val=\"stacked\"/>" + Ser(0) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>", 1, 1},
      {"<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/><c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>", 0, 0},
      {"<c:barChart><c:barDir val=\"bar\"/><c:grouping val=\"standard\"/><c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>", 1, 0},
      {"<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"percentStacked\"/><c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>", 0, 2},
      {"<c:bar3DChart><c:barDir val=\"col\"/><c:grouping val=\"percentStacked\"/><c:shape val=\"cylinder\"/><c:axId val=\"1\"/><c:axId val=\"2\"/></c:bar3DChart>", 0, 8},
      {"<c:bar3DChart><c:barDir val=\"col\"/><c:grouping val=\"percentStacked\"/><c:axId val=\"1\"/><c:axId val=\"2\"/></c:bar3DChart>", 0, 2},
      {"<c:bar3DChart><c:barDir val=\"bar\"/><c:grouping val=\"clustered\"/><c:shape val=\"pyramidToMax\"/><c:axId val=\"1\"/><c:axId val=\"2\"/></c:bar3DChart>", 1, 12},
      {"<c:lineChart><c:grouping val=\"stacked\"/><c:marker val=\"1\"/><c:axId val=\"1\"/><c:axId val=\"2\"/></c:lineChart>", 2, 4},
      {"<c:lineChart><c:grouping val=\"percentStacked\"/><c:marker val=\"1\"/><c:axId val=\"1\"/><c:axId val=\"2\"/></c:lineChart>", 2, 2},
      {"<c:lineChart><c:grouping val=\"standard\"/><c:marker/><c:axId val=\"1\"/><c:axId val=\"2\"/></c:lineChart>", 2, 3},
      {"<c:line3DChart><c:grouping val=\"stacked\"/><c:axId val=\"1\"/><c:axId val=\"2\"/><c:axId val=\"3\"/></c:line3DChart>", 2, 1},
      {"<c:area3DChart><c:grouping val=\"percentStacked\"/><c:axId val=\"1\"/><c:axId val=\"2\"/></c:area3DChart>", 4, 2},
      {"<c:pieChart>" + Ser(0) + Ser(1) + Ser(2, "<c:explosion val=\"25\"/>") + "</c:pieChart>", 3, 1},
      {"<c:pie3DChart>" + Ser(0, "<c:explosion val=\"0\"/>") + "</c:pie3DChart>", 3, 0},
      {"<c:doughnutChart>" + Ser(0) + "<c:holeSize val=\"50\"/></c:doughnutChart>", 6, 0},
      {"<c:ofPieChart><c:ofPieType val=\"pie\"/><c:serLines/></c:ofPieChart>", 3, 0},
      {"<c:stockChart>" + Ser(0) + Ser(1) + Ser(2) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:stockChart>", 2, 0},
      {"<c:scatterChart><c:scatterStyle val=\"line\"/><c:axId val=\"1\"/><c:axId val=\"2\"/></c:scatterChart>", 5, 0},
      {"<c:bubbleChart><c:axId val=\"1\"/><c:axId val=\"2\"/></c:bubbleChart>", 7, 0},
  };
  for (const Case& c : cases) {
    chart::Chart into;
    // The chart starts as 4/2, so a result such as 0/0 for clustered columns has to be written by
    // the import and cannot be left over from a new chart.
    into.SetChartType(4, 2);
    EXPECT_TRUE(Import(Plot(c.plot), into)) << c.plot;
    EXPECT_EQ(into.GetChartType(), c.type) << c.plot;
    EXPECT_EQ(into.GetChartSubType(), c.subtype) << c.plot;
    // Neither setting the type beforehand nor the import may leave the chart marked as changed.
    EXPECT_FALSE(into.IsModified());
  }
  // A plot of a kind not read: the title is read, the result false and the type untouched.
  chart::Chart radar;
  radar.SetChartType(4, 1);
  // The return value reports whether a plot was understood. A false result does not undo what was
  // read before it, so a caller can be left with a chart that has the new title and its old type.
  EXPECT_FALSE(Import("<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>R</a:t></a:r></a:p></c:rich></c:tx></c:title>" +
                          Plot("<c:radarChart><c:radarStyle val=\"marker\"/><c:axId val=\"1\"/><c:axId val=\"2\"/></c:radarChart>"),
                      radar));
  EXPECT_EQ(radar.GetChartType(), 4);
  EXPECT_EQ(radar.title().GetText(), u"R");
}

TEST_F(ChartPart, PlotsOneAfterAnotherAddTheirSeriesAndTheLastTypeStays) {
  chart::Chart c;
  // Two series in the bar plot and one in the line plot. The c:order of the line series counts
  // across the whole chart, as it does in combined charts, although its own plot has a single
  // place.
  ASSERT_TRUE(Import(Plot("<c:barChart><c:barDir val=\"col\"/>" + Ser(0) + Ser(1) +
                          "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                          "<c:lineChart><c:grouping val=\"standard\"/>" + Ser(2) +
                          "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:lineChart>"),
                     c));
  // The line plot comes last and has no c:marker, so the chart ends as 2/0 and the column type of
  // the first plot is overwritten. The series of both plots stay: two and one make three.
  EXPECT_EQ(c.GetChartType(), 2);
  EXPECT_EQ(c.GetChartSubType(), 0);
  EXPECT_EQ(c.series().GetCount(), 3);
  // c:order 2 in a plot of one series falls back to its place: the line series has its values.
  EXPECT_EQ(Values(c.series().At(2), chart::kValues).size(), 2u);
}

// Covers where the title text comes from: rich text, the cached string, the formula when there is
// no cache, and no text at all.
TEST_F(ChartPart, TitlesTakeRichTextOrTheCachedString) {
  struct Case {
    std::string title;
    // An empty optional means the chart has no title text, which is different from a title holding
    // an empty string.
    std::optional<std::u16string> text;
  };
  // In the first row the paragraphs are joined by a line feed, while the line break and the field
  // add nothing: "Sec" and "ond" become "Second", without the F of the field. In the third row the
  // reference has no cache, so its formula stands in as the title.
  const Case cases[] = {
      {"<c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>First</a:t></a:r></a:p><a:p><a:r><a:t>Sec</a:t></a:r><a:br/>"
       "<a:r><a:t>ond</a:t></a:r><a:fld id=\"{1}\" type=\"x\"><a:t>F</a:t></a:fld></a:p></c:rich></c:tx>",
       u"First\nSecond"},
      {"<c:tx><c:strRef><c:f>Sheet1!$B$1</c:f><c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>Revenue</c:v></c:pt>"
       "</c:strCache></c:strRef></c:tx>",
       u"Revenue"},
      {"<c:tx><c:strRef><c:f>Sheet1!$B$1</c:f></c:strRef></c:tx>", u"Sheet1!$B$1"},
      {"<c:overlay val=\"0\"/>", std::nullopt},
  };
  for (const Case& c : cases) {
    chart::Chart into;
    // The pie has no series whose name could serve as a title, so the text found must come from
    // c:title. It also shows that an empty plot still imports with a true result.
    ASSERT_TRUE(Import("<c:title>" + c.title + "</c:title>" + Plot("<c:pieChart/>"), into)) << c.title;
    EXPECT_EQ(into.title().GetText(), c.text) << c.title;
  }
}

TEST_F(ChartPart, SeriesDataFromCachesLiteralsAndNames) {
  const char* previous = std::setlocale(LC_ALL, nullptr);
  // The string returned by setlocale may be overwritten by the next call, so it is copied before
  // the locale is changed.
  const std::string saved = previous ? previous : "C";
  // If the system lacks this locale, the call returns null and changes nothing. The test then runs
  // with the point it had before and still holds.
  std::setlocale(LC_ALL, "de_DE.UTF-8");  // a decimal comma where the system has it
  chart::Chart c;
  // The first series has string points written in reverse and a number cache with index 2 missing,
  // one point that is no number and one with a blank before and a letter after it. The second has
  // a multi-level reference without a cache and a literal list that lacks index 0.
  ASSERT_TRUE(Import(Plot("<c:barChart><c:barDir val=\"col\"/>"
                          "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/><c:tx><c:v>Literal name</c:v></c:tx>"
                          "<c:cat><c:strLit><c:ptCount val=\"2\"/><c:pt idx=\"1\"><c:v>b</c:v></c:pt><c:pt idx=\"0\"><c:v>a</c:v></c:pt></c:strLit></c:cat>"
                          "<c:val><c:numRef><c:f>S!$A$1:$A$4</c:f><c:numCache><c:formatCode>General</c:formatCode><c:ptCount val=\"4\"/>"
                          "<c:pt idx=\"0\"><c:v>1.5</c:v></c:pt><c:pt idx=\"1\"><c:v>abc</c:v></c:pt><c:pt idx=\"3\"><c:v> 2e3x</c:v></c:pt>"
                          "</c:numCache></c:numRef></c:val></c:ser>"
                          "<c:ser><c:idx val=\"1\"/><c:order val=\"1\"/><c:tx><c:strRef><c:f>S!$B$1</c:f><c:strCache><c:ptCount val=\"1\"/>"
                          "<c:pt idx=\"0\"><c:v>Cached</c:v></c:pt></c:strCache></c:strRef></c:tx>"
                          "<c:cat><c:multiLvlStrRef><c:f>S!$A$1</c:f></c:multiLvlStrRef></c:cat>"
                          "<c:val><c:numLit><c:ptCount val=\"2\"/><c:pt idx=\"1\"><c:v>7</c:v></c:pt></c:numLit></c:val></c:ser>"
                          "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"),
                     c));
  // The import is over, so the numbers are already parsed and the checks below do not depend on
  // the locale.
  std::setlocale(LC_ALL, saved.c_str());
  ASSERT_EQ(c.series().GetCount(), 2);
  const chart::Series* first = c.series().At(0);
  EXPECT_EQ(first->Name(), u"Literal name");
  // Points are placed by their idx and not by their order in the text: b is written first with
  // index 1 and ends up second.
  EXPECT_EQ(Values(first, chart::kCategories), (std::vector<Variant>{Variant::Bstr(u"a"), Variant::Bstr(u"b")}));
  // Four points are promised, so four come back. "1.5" is read with a point even under a comma
  // locale, "abc" becomes 0, the missing index 2 stays an empty Variant, and " 2e3x" gives 2000
  // because the blank is skipped and the x ends the number.
  EXPECT_EQ(Values(first, chart::kValues),
            (std::vector<Variant>{Variant::R8(1.5), Variant::R8(0), Variant(), Variant::R8(2000)}));
  const chart::Series* second = c.series().At(1);
  EXPECT_EQ(second->Name(), u"Cached");
  // A reference without cached points leaves the series with no category source at all, not with
  // an empty one. Code that uses the categories must therefore test for null.
  EXPECT_EQ(second->GetData(chart::kCategories), nullptr);
  // The gap at index 0 is kept as an empty Variant, so 7 stays the second point and does not slide
  // to the front.
  EXPECT_EQ(Values(second, chart::kValues), (std::vector<Variant>{Variant(), Variant::R8(7)}));

  // The data sheet: categories in column 0 from row 1, names in row 0, values below them.
  const chart::DataSheet& sheet = c.sheet();
  // GetValue takes the column first and then the row. Point k of a series is in row k + 1, so (2,
  // 2) is the second value of the second series, 7.
  EXPECT_EQ(sheet.GetValue(0, 1), Variant::Bstr(u"a"));
  EXPECT_EQ(sheet.GetValue(1, 0), Variant::Bstr(u"Literal name"));
  EXPECT_EQ(sheet.GetValue(2, 0), Variant::Bstr(u"Cached"));
  EXPECT_EQ(sheet.GetValue(1, 1), Variant::R8(1.5));
  EXPECT_EQ(sheet.GetValue(2, 2), Variant::R8(7));
}

TEST_F(ChartPart, ScatterOrderAndBubbleColumns) {
  // One series with the X values 10 and 20 and the Y values 1 and 2, and on request the bubble
  // sizes 5 and 6. The three ranges do not overlap, so a value found in the wrong sheet column
  // gives itself away.
  auto xy = [](int order, const std::string& name, bool sizes) {
    return "<c:ser><c:idx val=\"" + std::to_string(order) + "\"/><c:order val=\"" + std::to_string(order) + "\"/>"
           "<c:tx><c:v>" + name + "</c:v></c:tx><c:xVal>" + NumCache({"10", "20"}) + "</c:xVal><c:yVal>" +
           NumCache({"1", "2"}) + "</c:yVal>" + (sizes ? "<c:bubbleSize>" + NumCache({"5", "6"}) + "</c:bubbleSize>" : "") +
           "</c:ser>";
  };
  chart::Chart scatter;
  // The series with c:order 1 is written before the one with c:order 0, so the places checked
  // below can only come from c:order.
  ASSERT_TRUE(Import(Plot("<c:scatterChart><c:scatterStyle val=\"marker\"/>" + xy(1, "second", false) + xy(0, "first", false) +
                          "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:scatterChart>"),
                     scatter));
  EXPECT_EQ(scatter.series().At(0)->Name(), u"first");
  EXPECT_EQ(scatter.series().At(1)->Name(), u"second");
  // A scatter series keeps its X values under kCategories, as numbers, so code that handles
  // categories must not assume text.
  EXPECT_EQ(Values(scatter.series().At(0), chart::kCategories), (std::vector<Variant>{Variant::R8(10), Variant::R8(20)}));

  chart::Chart bubble;
  ASSERT_TRUE(Import(Plot("<c:bubbleChart>" + xy(0, "a", true) + xy(1, "b", true) +
                          "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:bubbleChart>"),
                     bubble));
  // A bubble series takes three sheet columns: X, Y and size. Series i begins at column 3i with
  // its name above the Y column, so a is at 1 and b at 4. The sizes are in columns 2 and 5, where
  // (5, 2) is the second size of b, 6.
  const chart::DataSheet& s = bubble.sheet();
  EXPECT_EQ(s.GetValue(1, 0), Variant::Bstr(u"a"));
  EXPECT_EQ(s.GetValue(4, 0), Variant::Bstr(u"b"));
  EXPECT_EQ(s.GetValue(1, 2), Variant::R8(2));
  EXPECT_EQ(s.GetValue(2, 1), Variant::R8(5));
  EXPECT_EQ(s.GetValue(5, 2), Variant::R8(6));
  // Each series' X values in its own column.
  EXPECT_EQ(s.GetValue(0, 1), Variant::R8(10));
  EXPECT_EQ(s.GetValue(3, 2), Variant::R8(20));
}

TEST_F(ChartPart, AxesSetGridlinesAndTickMarks) {
  chart::Chart c;
  // Gridlines are switched on beforehand. The axis that is read has no c:majorGridlines, and the
  // import must turn them off instead of keeping the old state.
  c.GetValueAxis()->SetMajorGridlines(true);
  // Both axes of a scatter chart are c:valAx, so the element name cannot tell them apart. The one
  // at the bottom has the tick mark cross and the one at the left has out, and the value axis must
  // end up with the settings of the left one.
  ASSERT_TRUE(Import(Plot("<c:scatterChart><c:scatterStyle val=\"marker\"/><c:axId val=\"1\"/><c:axId val=\"2\"/></c:scatterChart>"
                          "<c:valAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:majorTickMark val=\"cross\"/><c:crossAx val=\"2\"/></c:valAx>"
                          "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:minorGridlines/><c:majorTickMark val=\"out\"/>"
                          "<c:minorTickMark val=\"in\"/><c:crossAx val=\"1\"/></c:valAx>"),
                     c));
  EXPECT_FALSE(c.valueAxis().GetMajorGridlines());
  EXPECT_TRUE(c.valueAxis().GetMinorGridlines());
  EXPECT_EQ(c.valueAxis().GetMajorTickMark(), chart::kTickOut);
  EXPECT_EQ(c.valueAxis().GetMinorTickMark(), chart::kTickIn);
}

TEST_F(ChartPart, LegendAxesLayoutAndPointsGiveTheDrawingSettings) {
  chart::Chart c;
  // A single column series that carries its own point fill, label format and value format. Its
  // categories have two levels, of which the first c:lvl is the innermost.
  const std::string series =
      "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
      "<c:dPt><c:idx val=\"1\"/><c:spPr><a:solidFill><a:srgbClr val=\"102030\"/></a:solidFill></c:spPr></c:dPt>"
      "<c:dLbls><c:numFmt formatCode=\"#,##0\" sourceLinked=\"0\"/><c:showLegendKey val=\"0\"/><c:showVal val=\"1\"/>"
      "<c:showCatName val=\"0\"/><c:showSerName val=\"0\"/><c:showPercent val=\"0\"/></c:dLbls>"
      "<c:cat><c:multiLvlStrRef><c:f>Sheet1!$A$2:$A$3</c:f><c:multiLvlStrCache><c:ptCount val=\"2\"/>"
      "<c:lvl><c:pt idx=\"0\"><c:v>Jan</c:v></c:pt><c:pt idx=\"1\"><c:v>Feb</c:v></c:pt></c:lvl>"
      "<c:lvl><c:pt idx=\"0\"><c:v>2024</c:v></c:pt></c:lvl></c:multiLvlStrCache></c:multiLvlStrRef></c:cat>"
      "<c:val><c:numRef><c:f>Sheet1!$B$2:$B$3</c:f><c:numCache><c:formatCode>0.0</c:formatCode><c:ptCount val=\"2\"/>"
      "<c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"1\"><c:v>2</c:v></c:pt></c:numCache></c:numRef></c:val></c:ser>";
  // The category axis is deleted and unlabelled while the value axis has a scale, a grid line
  // style, a number format and a text style, so a setting that landed on the wrong axis would
  // show.
  ASSERT_TRUE(Import(
      "<c:plotArea><c:layout><c:manualLayout><c:layoutTarget val=\"inner\"/><c:xMode val=\"edge\"/><c:yMode val=\"edge\"/>"
      "<c:x val=\"0.1\"/><c:y val=\"0.2\"/><c:w val=\"0.5\"/><c:h val=\"0.6\"/></c:manualLayout></c:layout>"
      "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/><c:varyColors val=\"1\"/>" + series +
          "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
          "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:delete val=\"1\"/><c:axPos val=\"b\"/><c:tickLblPos val=\"none\"/>"
          "<c:crossAx val=\"2\"/></c:catAx>"
          "<c:valAx><c:axId val=\"2\"/><c:scaling><c:orientation val=\"minMax\"/><c:max val=\"50\"/><c:min val=\"-5\"/></c:scaling>"
          "<c:delete val=\"0\"/><c:axPos val=\"l\"/><c:majorGridlines><c:spPr><a:ln w=\"25400\"><a:solidFill>"
          "<a:srgbClr val=\"888888\"/></a:solidFill></a:ln></c:spPr></c:majorGridlines>"
          "<c:numFmt formatCode=\"0%\" sourceLinked=\"0\"/><c:majorTickMark val=\"out\"/>"
          "<c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr sz=\"1400\" b=\"1\"/></a:pPr></a:p></c:txPr>"
          "<c:crossAx val=\"1\"/><c:majorUnit val=\"5\"/></c:valAx></c:plotArea>"
          "<c:legend><c:legendPos val=\"b\"/></c:legend>",
      c));
  const chart::ChartSettings& s = c.Settings();
  EXPECT_TRUE(s.legend);
  EXPECT_EQ(s.legendPosition, chart::kLegendBottom);
  // The setting is optional, so a chart that does not mention c:varyColors can be told from one
  // that switches it on or off.
  EXPECT_EQ(s.varyColors, std::optional<bool>(true));
  ASSERT_TRUE(s.plotLayout);
  EXPECT_DOUBLE_EQ(s.plotLayout->x, 0.1);
  EXPECT_DOUBLE_EQ(s.plotLayout->h, 0.6);
  EXPECT_TRUE(s.plotLayout->inner);
  const chart::AxisSettings& cat = c.categoryAxis().Settings();
  EXPECT_TRUE(cat.deleted);
  // The position none switches the labels off. This flag is separate from deleted, which comes
  // from c:delete.
  EXPECT_FALSE(cat.labels);
  const chart::AxisSettings& val = c.valueAxis().Settings();
  EXPECT_FALSE(val.deleted);
  EXPECT_EQ(val.format.code, u"0%");
  EXPECT_FALSE(val.format.sourceLinked);
  // A negative lower bound shows that the limits are read as signed numbers. They are optional
  // too, because 0 is a valid limit and could not stand for "not given".
  EXPECT_EQ(val.minimum, std::optional<double>(-5));
  EXPECT_EQ(val.maximum, std::optional<double>(50));
  EXPECT_EQ(val.majorUnit, std::optional<double>(5));
  EXPECT_EQ(val.gridColor, std::optional<std::uint32_t>(0x888888));
  // Line widths are written in EMU, 12700 to a point, and kept in points: 25400 / 12700 = 2.
  EXPECT_EQ(val.gridWidth, std::optional<double>(2));
  // Font sizes are written in hundredths of a point, so 1400 is 14.
  EXPECT_DOUBLE_EQ(c.valueAxis().GetTextStyle().size, 14);
  EXPECT_EQ(c.valueAxis().GetTextStyle().bold, std::optional<bool>(true));
  const chart::Series* ser = c.series().At(0);
  ASSERT_NE(ser, nullptr);
  // The XML lists red 10, green 20 and blue 30. A COLORREF has red in its lowest byte, so the
  // number reads 0x302010.
  EXPECT_EQ(ser->Settings().pointFills.at(1), 0x302010u);  // COLORREF
  // A point without a c:dPt has no entry, so a lookup with at() needs a check first.
  EXPECT_EQ(ser->Settings().pointFills.count(0), 0u);
  EXPECT_TRUE(ser->Settings().labels.value);
  EXPECT_EQ(ser->Settings().labels.format.code, u"#,##0");
  // This is the format code from the number cache of the values. It is kept apart from the format
  // of the data labels, which is #,##0 here.
  EXPECT_EQ(ser->Settings().valueFormat, u"0.0");
  const std::vector<com::Variant> categories = Values(ser, chart::kCategories);
  // Two categories come from the first level, Jan and Feb. The 2024 of the outer level is not
  // added as a third.
  ASSERT_EQ(categories.size(), 2u);
  EXPECT_EQ(categories[1].bstr(), u"Feb");

  // Without c:legend no legend; without c:delete the axes stay.
  chart::Chart bare;
  ASSERT_TRUE(Import(Plot("<c:barChart><c:barDir val=\"col\"/>" + Ser(0) + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                          "<c:catAx><c:axId val=\"1\"/><c:scaling/><c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"),
                     bare));
  EXPECT_FALSE(bare.Settings().legend);
  EXPECT_FALSE(bare.categoryAxis().Settings().deleted);
  // A missing c:tickLblPos means labels are shown, in contrast to the explicit none above.
  EXPECT_TRUE(bare.categoryAxis().Settings().labels);
  // The empty c:layout written by Plot has no manual layout inside, so the optional stays empty
  // and does not become a rectangle of zeros.
  EXPECT_FALSE(bare.Settings().plotLayout);
}

TEST_F(ChartPart, PlotDetailsGiveTheirDrawingSettings) {
  // Bars: gap width and overlap; a value axis title.
  chart::Chart bars;
  ASSERT_TRUE(Import(Plot("<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"stacked\"/>" + Ser(0) +
                          "<c:gapWidth val=\"50\"/><c:overlap val=\"100\"/><c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
                          "<c:valAx><c:axId val=\"2\"/><c:scaling/><c:axPos val=\"l\"/><c:title><c:tx><c:rich><a:bodyPr/>"
                          "<a:p><a:pPr><a:defRPr sz=\"900\" b=\"0\"/></a:pPr><a:r><a:t>Units</a:t></a:r></a:p></c:rich></c:tx></c:title>"
                          "<c:crossAx val=\"1\"/></c:valAx>"),
                     bars));
  // Gap width and overlap are percentages in the XML and fractions in the settings: 50 becomes 0.5
  // and 100 becomes 1.0.
  EXPECT_DOUBLE_EQ(bars.Settings().gapWidth, 0.5);
  EXPECT_DOUBLE_EQ(bars.Settings().overlap, 1.0);
  EXPECT_EQ(bars.valueAxis().Settings().title, std::optional<std::u16string>(u"Units"));
  EXPECT_DOUBLE_EQ(bars.valueAxis().Settings().titleStyle.size, 9);
  // An explicit b="0" is kept as false and not as an empty optional. The two differ when a style
  // is merged with a default that is bold.
  EXPECT_EQ(bars.valueAxis().Settings().titleStyle.bold, std::optional<bool>(false));

  // Lines: smoothing and markers.
  chart::Chart lines;
  // There are two c:marker elements with different meanings: the one inside c:ser describes symbol
  // and size, the one after the series is the on/off flag of the whole plot.
  ASSERT_TRUE(Import(Plot("<c:lineChart><c:grouping val=\"standard\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
                          "<c:marker><c:symbol val=\"circle\"/><c:size val=\"10\"/></c:marker><c:val>" + NumCache({"1", "2"}) +
                          "</c:val><c:smooth val=\"1\"/></c:ser><c:marker val=\"1\"/><c:axId val=\"1\"/><c:axId val=\"2\"/></c:lineChart>"),
                     lines));
  const chart::Series* line = lines.series().At(0);
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->Settings().smooth);
  EXPECT_EQ(line->Settings().marker.symbol, chart::Marker::kCircle);
  // The marker size is taken as written, unlike font sizes, which are divided by 100.
  EXPECT_DOUBLE_EQ(line->Settings().marker.size, 10);

  // A 3-D pie: tilted, its slices exploded by their c:explosion; a single series names the title
  // when the automatic title is not deleted.
  chart::Chart pie;
  // No c:title is present here, so the title checked below can only come from the name of the
  // single series.
  ASSERT_TRUE(Import("<c:autoTitleDeleted val=\"0\"/>" +
                         Plot("<c:pie3DChart><c:varyColors val=\"1\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
                              "<c:tx><c:v>Sales</c:v></c:tx><c:explosion val=\"25\"/><c:val>" + NumCache({"1", "2"}) +
                              "</c:val></c:ser></c:pie3DChart>"),
                     pie));
  // There is no c:view3D in the text, so the tilt follows from the 3-D pie element itself.
  EXPECT_TRUE(pie.Settings().tilted);
  // The explosion is stored as a fraction as well: 25 becomes 0.25.
  EXPECT_DOUBLE_EQ(pie.Settings().explosion, 0.25);
  EXPECT_EQ(pie.title().GetText(), std::optional<std::u16string>(u"Sales"));
}

TEST_F(ChartPart, HostileCountsIndexesAndOrdersStayInBounds) {
  chart::Chart c;
  // Both orders lie outside a plot of two series, and 4294967295 would turn into -1 as a signed
  // 32-bit number. Each series falls back to its place in the text. The first also claims four
  // billion points while holding one.
  ASSERT_TRUE(Import(Plot("<c:barChart><c:barDir val=\"col\"/>"
                          "<c:ser><c:idx val=\"0\"/><c:order val=\"5\"/><c:val><c:numLit><c:ptCount val=\"4000000000\"/>"
                          "<c:pt idx=\"1\"><c:v>1</c:v></c:pt></c:numLit></c:val></c:ser>"
                          "<c:ser><c:idx val=\"1\"/><c:order val=\"4294967295\"/><c:val><c:numLit><c:ptCount val=\"4\"/>"
                          "<c:pt idx=\"7\"><c:v>1</c:v></c:pt><c:pt idx=\"2\"><c:v>2</c:v></c:pt></c:numLit></c:val></c:ser>"
                          "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"),
                     c));
  ASSERT_EQ(c.series().GetCount(), 2);
  // The length follows the data and not the claimed count: the highest index present is 1, so
  // there are two values with an empty one in front.
  EXPECT_EQ(Values(c.series().At(0), chart::kValues), (std::vector<Variant>{Variant(), Variant::R8(1)}));
  // A small count is honoured, so the list has four places even though the last is empty. The
  // point at index 7 lies beyond them and is dropped, while the one at index 2 is kept.
  EXPECT_EQ(Values(c.series().At(1), chart::kValues), (std::vector<Variant>{Variant(), Variant(), Variant::R8(2), Variant()}));

  std::string many = "<c:lineChart><c:grouping val=\"standard\"/>";
  // Here the orders 0 to 9999 are all valid places, so a large but honest number of series must
  // come through complete.
  for (int i = 0; i < 10000; ++i) many += Ser(i);
  chart::Chart big;
  ASSERT_TRUE(Import(Plot(many + "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:lineChart>"), big));
  EXPECT_EQ(big.series().GetCount(), 10000);
}

// ---- export ----

std::unique_ptr<chart::Chart> Sample(int type, int subtype, int series = 2) {
  auto made = std::make_unique<chart::Chart>();
  chart::Chart& c = *made;
  c.SetChartType(type, subtype);
  c.GetTitle()->SetText(u"Two\nlines");
  for (int i = 0; i < series; ++i) {
    chart::Series* s = c.GetSeriesCollection()->Add();
    auto name = std::make_shared<chart::DataSource>();
    // The name is built from one digit, so the helper is good for up to ten series.
    name->SetValue(0, 0, Variant::Bstr(u"S" + std::u16string(1, char16_t(u'0' + i))));
    s->SetData(chart::kName, name);
    auto cat = std::make_shared<chart::DataSource>();
    auto val = std::make_shared<chart::DataSource>();
    for (int k = 0; k < 3; ++k) {
      cat->SetValue(k, 0, Variant::Bstr(u"c" + std::u16string(1, char16_t(u'0' + k))));
      val->SetValue(k, 0, Variant::R8(k + 0.5 + i));
    }
    s->SetData(chart::kCategories, cat);
    s->SetData(chart::kValues, val);
    // Values and bubble sizes share one source object, so changing it through one of them would
    // change the other too.
    s->SetData(chart::kBubbleSizes, val);
    // This attribute is read back through Word(0x181, -1) after a round trip, where -1 would mean
    // that it was lost.
    s->Attributes()->SetValue(0x181, 0x0000FF);
  }
  return made;
}

TEST_F(ChartPart, TheSkeletonPerTypeValidatesAndReadsBack) {
  VL_REQUIRE_SHARED(shared);
  // The skip comes before the locale is changed, so leaving the test here has nothing to restore.
  if (!vltest::HaveProgram("xmllint")) GTEST_SKIP() << "xmllint missing";
  const fs::path xsd = shared / "schemas/ecma376-transitional/dml-chart.xsd";
  const fs::path dir = vltest::TempDir("chart_parts");
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous ? previous : "C";
  // Under a decimal comma a writer that follows the locale would produce 0,5, which neither passes
  // the schema nor reads back as 0.5.
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  std::vector<fs::path> files;
  // Every type from 0 to 7 appears at least once, some with several subtypes, including the higher
  // bar numbers that need a 3-D shape.
  const std::pair<int, int> kinds[] = {{0, 0}, {0, 1}, {1, 2}, {1, 7}, {0, 13}, {2, 0}, {2, 4}, {3, 0}, {3, 1},
                                       {4, 1}, {5, 0}, {5, 1}, {5, 2}, {6, 1}, {7, 0}};
  for (auto [type, subtype] : kinds) {
    chart::Chart& c = *Sample(type, subtype).release();  // kept to the end of the test
    // keep takes the chart over again straight after the release and frees it at the end of this
    // pass of the loop, or earlier if an ASSERT leaves the test. c stays valid for the comparisons
    // with back below.
    std::unique_ptr<chart::Chart> keep(&c);
    const std::string xml = Export(c);
    const fs::path file = dir / ("chart_" + std::to_string(type) + "_" + std::to_string(subtype) + ".xml");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and is complete when the validation reads it.
    std::ofstream(file, std::ios::binary) << xml;
    files.push_back(file);
    chart::Chart back;
    // Whatever precedes the root tag is cut off, because Parse inserts the namespaces into the
    // first tag it meets.
    auto e = Parse(xml.substr(xml.find("<c:chartSpace")));
    msoxie::CPOOXMLChart bridge(e.get(), nullptr, &run.context, run.scope.get());
    ASSERT_TRUE(bridge.ImportChart(&back)) << xml;
    SCOPED_TRACE(xml);
    // A scatter chart comes back as subtype 0 whichever subtype was written, so 5/2 returns as
    // 5/0. The other types return the subtype they had, for example 1/7 or 0/13.
    const int expected = type == 5 ? 0 : type == 0 && subtype == 13 ? 13 : subtype;
    EXPECT_EQ(back.GetChartType(), type);
    EXPECT_EQ(back.GetChartSubType(), expected);
    EXPECT_EQ(back.title().GetText(), u"Two\nlines");
    ASSERT_EQ(back.series().GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(back.series().At(i)->Name(), c.series().At(i)->Name());
      EXPECT_EQ(Values(back.series().At(i), chart::kValues), Values(c.series().At(i), chart::kValues));
      // Scatter and bubble series keep X values in the place of categories, so the text labels c0
      // to c2 of the sample are not expected back for types 5 and 7.
      if (type != 5 && type != 7) {
        EXPECT_EQ(Values(back.series().At(i), chart::kCategories), Values(c.series().At(i), chart::kCategories));
      }
      // Pie and doughnut series are written without formatting, so there is nothing from which
      // attribute 0x181 could be restored.
      if (type != 3 && type != 6) {
        EXPECT_EQ(back.series().At(i)->Word(0x181, -1), 0x0000FF);
      }
    }
  }
  std::setlocale(LC_ALL, saved.c_str());
  // The files of all kinds are checked in one go after the loop. An empty string means there were
  // no complaints; otherwise the failure shows the text that was returned.
  EXPECT_EQ(pptxtest::ValidateAll(xsd, files), "");
}

TEST_F(ChartPart, WrittenElementsFollowTheTypeAndTheSeries) {
  struct Case {
    int type, subtype;
    std::vector<std::string> present;
  };
  // The subtype numbers mirror the import table: 1/7 is the cylinder's 6 plus stacked 1, and 2/4
  // is a stacked line with markers, which needs both the grouping and the marker flag in the text.
  const Case cases[] = {
      {1, 7, {"<c:bar3DChart>", "<c:barDir val=\"bar\"/>", "<c:grouping val=\"stacked\"/>", "<c:shape val=\"cylinder\"/>"}},
      {0, 1, {"<c:barChart>", "<c:barDir val=\"col\"/>", "<c:axPos val=\"b\"/>", "<c:axPos val=\"l\"/>", "<c:legendPos val=\"r\"/>"}},
      {2, 4, {"<c:grouping val=\"stacked\"/>", "<c:marker val=\"1\"/>"}},
      {5, 9, {"<c:scatterStyle val=\"marker\"/>", "<c:varyColors val=\"0\"/>"}},
      {7, 0, {"<c:bubbleSize>"}},
  };
  for (const Case& k : cases) {
    auto made = Sample(k.type, k.subtype);
    chart::Chart& c = *made;
    const std::string xml = Export(c);
    for (const std::string& p : k.present) EXPECT_NE(xml.find(p), std::string::npos) << p << "\n" << xml;
    EXPECT_NE(xml.find("<c:style val=\"2\"/>"), std::string::npos);
    // The second series must carry its own index. This relies on Sample making two series by
    // default.
    EXPECT_NE(xml.find("<c:idx val=\"1\"/><c:order val=\"1\"/>"), std::string::npos) << xml;
    // The line feed of the title stays inside one text run and is not split into two paragraphs,
    // though the reader would also accept paragraphs and join them.
    EXPECT_NE(xml.find("<a:t>Two\nlines</a:t>"), std::string::npos) << xml;
  }
  // Subtype 1 is the exploded form. With three series, a writer that marks just the first or the
  // last one would be noticed by the count below.
  auto doughnut = Sample(6, 1, 3);
  const std::string xml = Export(*doughnut);
  EXPECT_NE(xml.find("<c:holeSize val=\"50\"/>"), std::string::npos) << xml;
  std::size_t explosions = 0;
  // Moving one character past the start of a match lets the search go on. Without the step it
  // would find the same place forever.
  for (std::size_t at = 0; (at = xml.find("<c:explosion val=\"25\"/>", at)) != std::string::npos; ++at) ++explosions;
  EXPECT_EQ(explosions, 3u);
  // Sample sets attribute 0x181 on these series too, so the missing c:spPr shows that the writer
  // leaves it out for this type.
  EXPECT_EQ(xml.find("<c:spPr>"), std::string::npos) << "pie series carry no formatting";

  // A category source of two columns and three rows: six points, column 0 first.
  auto gridChart = Sample(0, 0, 1);
  chart::Chart& grid = *gridChart;
  auto cat = std::make_shared<chart::DataSource>();
  // The value encodes its place: column times 10 plus row plus 0.25. With three rows, point 3 is
  // column 1, row 0, which is 10.25, and point 5 is column 1, row 2, which is 12.25. Walking by
  // rows first would put 1.25 at point 3.
  for (int col = 0; col < 2; ++col)
    for (int row = 0; row < 3; ++row) cat->SetValue(row, col, Variant::R8(col * 10 + row + 0.25));
  grid.GetSeriesCollection()->At(0)->SetData(chart::kCategories, cat);
  const std::string g = Export(grid);
  EXPECT_NE(g.find("<c:ptCount val=\"6\"/><c:pt idx=\"0\"><c:v>0.25</c:v></c:pt>"), std::string::npos) << g;
  EXPECT_NE(g.find("<c:pt idx=\"3\"><c:v>10.25</c:v></c:pt>"), std::string::npos) << g;
  EXPECT_NE(g.find("<c:pt idx=\"5\"><c:v>12.25</c:v></c:pt>"), std::string::npos) << g;
}

// Every drawing setting the reader takes, as one line per part, for comparing two charts.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }
// Prints an absent value as "-", so that it differs in the comparison from a zero, a false or an
// empty string.
template <typename T>
std::string Opt(const std::optional<T>& v) {
  if (!v) return "-";
  std::ostringstream o;
  // A narrow stream cannot print a UTF-16 string, so that type goes through Narrow. The choice is
  // made at compile time because the other branch would not compile for it.
  if constexpr (std::is_same_v<T, std::u16string>) o << Narrow(*v);
  else o << *v;
  return o.str();
}
// The Describe overloads turn settings into text for comparison. A setting left out here can be
// lost in a save without the round-trip test noticing, so a new one has to be added by hand.
std::string Describe(const chart::TextStyle& t) {
  std::ostringstream o;
  o << "text(" << Narrow(t.face) << "," << t.size << "," << Opt(t.color) << "," << Opt(t.bold) << ")";
  return o.str();
}
std::string Describe(const chart::NumberFormat& f) { return "fmt(" + Narrow(f.code) + "," + std::to_string(f.sourceLinked) + ")"; }
// The flags are printed as adjacent digits, so "grid 10" means major lines on and minor lines off.
std::string Describe(const chart::Axis& a) {
  const chart::AxisSettings& s = a.Settings();
  std::ostringstream o;
  o << "grid " << s.major << s.minor << " ticks " << s.majorTick << s.minorTick << " deleted " << s.deleted << " labels "
    << s.labels << " " << Describe(s.format) << " scale " << Opt(s.minimum) << "/" << Opt(s.maximum) << "/" << Opt(s.majorUnit)
    << " gridline " << Opt(s.gridColor) << "/" << Opt(s.gridWidth) << " title " << Opt(s.title) << " " << Describe(s.titleStyle)
    << " between " << s.betweenCategories << " " << Describe(a.GetTextStyle());
  return o.str();
}
// Joins the chart's own settings, its title, both axes and its series, separated by line feeds so
// that a failed comparison points at the part that differs. Of the palette it prints the size and
// the first colour, with 0 for an empty one.
std::string Describe(const chart::Chart& c) {
  const chart::ChartSettings& s = c.Settings();
  std::ostringstream o;
  o << "type " << c.GetChartType() << "/" << c.GetChartSubType() << "\nlegend " << s.legend << " at " << s.legendPosition << " "
    << Describe(c.legend().GetTextStyle()) << "\nvary " << Opt(s.varyColors) << " gap " << s.gapWidth << " overlap " << s.overlap
    << " text " << s.textSize << "/" << s.textSizeGiven << "/" << Narrow(s.face) << " " << Describe(c.chartArea().GetTextStyle())
    << " palette " << s.palette.size() << ":" << (s.palette.empty() ? 0u : s.palette[0]) << " shaded " << s.shadedFills
    << " explosion " << s.explosion << " tilted " << s.tilted << "\nlayout ";
  // Without a manual layout nothing follows the word layout, which keeps a missing rectangle apart
  // from one of zeros.
  if (s.plotLayout) o << s.plotLayout->x << "," << s.plotLayout->y << "," << s.plotLayout->w << "," << s.plotLayout->h << "," << s.plotLayout->inner;
  o << "\ntitle " << Opt(c.title().GetText()) << " " << Describe(c.title().GetTextStyle()) << "\ncategory axis "
    << Describe(c.categoryAxis()) << "\nvalue axis " << Describe(c.valueAxis());
  for (std::int32_t i = 0; i < c.series().GetCount(); ++i) {
    const chart::SeriesSettings& ss = c.series().At(i)->Settings();
    o << "\nseries " << i << " marker " << ss.marker.symbol << "/" << ss.marker.size << "/" << Opt(ss.marker.fill) << " smooth "
      << ss.smooth << " values " << Narrow(ss.valueFormat) << " points";
    for (const auto& [k, v] : ss.pointFills) o << " " << k << ":" << v;
    const chart::DataLabels& l = ss.labels;
    o << " labels " << l.value << l.percent << l.category << l.seriesName << " " << Describe(l.format) << " " << Describe(l.text);
  }
  return o.str();
}

// Each case is read, written and read again, and the two charts must have the same description.
// This catches settings that the reader takes but the writer drops or converts differently, such
// as a percentage that is scaled on one side alone.
TEST_F(ChartPart, DrawingSettingsSurviveASaveAndValidate) {
  VL_REQUIRE_SHARED(shared);
  // Builds one series, with inner placed before the data. When data is empty it gets the values 1,
  // 2 and 3; otherwise data replaces c:val entirely, which the scatter case needs for its X and Y
  // values and the line case for c:smooth.
  const auto ser = [](int i, const std::string& inner, const std::string& data = "") {
    return "<c:ser><c:idx val=\"" + std::to_string(i) + "\"/><c:order val=\"" + std::to_string(i) + "\"/>" + inner +
           (data.empty() ? "<c:val>" + NumCache({"1", "2", "3"}) + "</c:val>" : data) + "</c:ser>";
  };
  // One text style used for the chart space, the legend, the value axis and the data labels. Size,
  // weight, colour and typeface are all given, so the loss of any of them changes the description.
  const std::string rich = "<c:txPr><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr sz=\"1100\" b=\"1\"><a:solidFill>"
                           "<a:srgbClr val=\"203040\"/></a:solidFill><a:latin typeface=\"Georgia\"/></a:defRPr></a:pPr>"
                           "<a:endParaRPr lang=\"en-US\"/></a:p></c:txPr>";
  const std::string axisTitle = "<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:pPr><a:defRPr sz=\"900\" b=\"0\"/></a:pPr>"
                                "<a:r><a:t>Units</a:t></a:r></a:p></c:rich></c:tx><c:overlay val=\"0\"/></c:title>";
  // An axis that is deleted and unlabelled but still has gridlines and a minor tick mark, so the
  // writer must keep such settings even when the axis is not drawn.
  const std::string catAx = "<c:catAx><c:axId val=\"1\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling>"
                            "<c:delete val=\"1\"/><c:axPos val=\"b\"/><c:majorGridlines/><c:majorTickMark val=\"none\"/>"
                            "<c:minorTickMark val=\"cross\"/><c:tickLblPos val=\"none\"/><c:crossAx val=\"2\"/></c:catAx>";
  // The children stand in schema order. The grid colour 884422 has three different bytes, so a
  // swap of red and blue between reading and writing would show up, which a grey would hide.
  const std::string valAx =
      "<c:valAx><c:axId val=\"2\"/><c:scaling><c:orientation val=\"minMax\"/><c:max val=\"50\"/><c:min val=\"-5\"/></c:scaling>"
      "<c:delete val=\"0\"/><c:axPos val=\"l\"/><c:majorGridlines><c:spPr><a:ln w=\"25400\"><a:solidFill><a:srgbClr val=\"884422\"/>"
      "</a:solidFill></a:ln></c:spPr></c:majorGridlines><c:minorGridlines/>" + axisTitle +
      "<c:numFmt formatCode=\"0.0%\" sourceLinked=\"0\"/><c:majorTickMark val=\"in\"/><c:minorTickMark val=\"none\"/>"
      "<c:tickLblPos val=\"nextTo\"/>" + rich + "<c:crossAx val=\"1\"/><c:crossBetween val=\"midCat\"/><c:majorUnit val=\"5\"/></c:valAx>";
  // These four numbers are exact binary fractions, so they can pass through text and back without
  // a rounding difference.
  const std::string layout = "<c:layout><c:manualLayout><c:layoutTarget val=\"inner\"/><c:xMode val=\"edge\"/><c:yMode val=\"edge\"/>"
                             "<c:x val=\"0.125\"/><c:y val=\"0.25\"/><c:w val=\"0.5\"/><c:h val=\"0.625\"/></c:manualLayout></c:layout>";
  const std::string labels = "<c:dLbls><c:numFmt formatCode=\"#,##0.00\" sourceLinked=\"0\"/>" + rich +
                             "<c:showLegendKey val=\"0\"/><c:showVal val=\"1\"/><c:showCatName val=\"1\"/><c:showSerName val=\"0\"/>"
                             "<c:showPercent val=\"0\"/></c:dLbls>";
  // Index 2 is the last of the three default values, so this point fill belongs with series built
  // without their own data.
  const std::string points = "<c:dPt><c:idx val=\"2\"/><c:spPr><a:solidFill><a:srgbClr val=\"102030\"/></a:solidFill></c:spPr></c:dPt>";
  const std::string title = "<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:pPr><a:defRPr sz=\"2000\" b=\"0\"><a:solidFill><a:srgbClr "
                            "val=\"AA0000\"/></a:solidFill><a:latin typeface=\"Courier New\"/></a:defRPr></a:pPr><a:r><a:t>Sales</a:t>"
                            "</a:r></a:p></c:rich></c:tx><c:overlay val=\"0\"/></c:title><c:autoTitleDeleted val=\"0\"/>";
  const std::string legend = "<c:legend><c:legendPos val=\"t\"/><c:overlay val=\"0\"/>" + rich + "</c:legend>";
  const std::string space = "<c:style val=\"26\"/>" + rich;
  const std::string axes = "<c:axId val=\"1\"/><c:axId val=\"2\"/>";
  // The two strings go to different depths: chartSpace in front of c:chart, for the style number
  // and the default text, and chart inside it.
  struct Case {
    const char* name;
    std::string chartSpace;  // before c:chart
    std::string chart;       // the content of c:chart
  };
  // The cases differ in what they leave out as well as in what they set. The line chart has no
  // legend and its automatic title is deleted, the doughnut and the scatter chart have no title,
  // and the bars use a negative overlap, which must keep its sign.
  const Case cases[] = {
      {"bars", space,
       title + "<c:plotArea>" + layout + "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/><c:varyColors val=\"1\"/>" +
           ser(0, points + labels) + ser(1, "") + "<c:gapWidth val=\"60\"/><c:overlap val=\"-20\"/>" + axes + "</c:barChart>" + catAx +
           valAx + "</c:plotArea>" + legend},
      {"lines", "<c:style val=\"34\"/>",
       "<c:autoTitleDeleted val=\"1\"/><c:plotArea><c:layout/><c:lineChart><c:grouping val=\"standard\"/><c:varyColors val=\"0\"/>" +
           ser(0, "<c:marker><c:symbol val=\"diamond\"/><c:size val=\"9\"/><c:spPr><a:solidFill><a:srgbClr val=\"00AA00\"/>"
                  "</a:solidFill></c:spPr></c:marker>", "<c:val>" + NumCache({"4", "5"}) + "</c:val><c:smooth val=\"1\"/>") +
           ser(1, "<c:marker><c:symbol val=\"none\"/></c:marker>", "<c:val>" + NumCache({"1", "2"}) + "</c:val><c:smooth val=\"0\"/>") +
           "<c:marker val=\"1\"/>" + axes + "</c:lineChart>" + catAx + valAx + "</c:plotArea>"},
      {"tilted pie", "",
       title + "<c:view3D><c:rotX val=\"30\"/></c:view3D><c:plotArea><c:layout/><c:pie3DChart><c:varyColors val=\"1\"/>" +
           ser(0, "<c:explosion val=\"40\"/>" + points + labels) + "</c:pie3DChart></c:plotArea><c:legend><c:legendPos val=\"l\"/></c:legend>"},
      {"doughnut", "<c:style val=\"2\"/>",
       "<c:plotArea><c:layout/><c:doughnutChart><c:varyColors val=\"1\"/>" +
           ser(0, "<c:dLbls><c:showLegendKey val=\"0\"/><c:showVal val=\"0\"/><c:showCatName val=\"0\"/><c:showSerName val=\"1\"/>"
                  "<c:showPercent val=\"1\"/></c:dLbls>") + "<c:firstSliceAng val=\"0\"/><c:holeSize val=\"50\"/></c:doughnutChart>"
           "</c:plotArea><c:legend><c:legendPos val=\"b\"/></c:legend>"},
      {"scatter", "",
       "<c:plotArea><c:layout/><c:scatterChart><c:scatterStyle val=\"lineMarker\"/><c:varyColors val=\"0\"/>" +
           ser(0, "<c:marker><c:symbol val=\"triangle\"/></c:marker>",
               "<c:xVal>" + NumCache({"1", "2"}) + "</c:xVal><c:yVal><c:numRef><c:f>S!B1</c:f><c:numCache><c:formatCode>0.00"
               "</c:formatCode><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>3</c:v></c:pt><c:pt idx=\"1\"><c:v>4</c:v></c:pt>"
               "</c:numCache></c:numRef></c:yVal><c:smooth val=\"1\"/>") + axes + "</c:scatterChart>"
           "<c:valAx><c:axId val=\"1\"/><c:scaling><c:orientation val=\"minMax\"/><c:max val=\"3\"/></c:scaling><c:delete val=\"0\"/>"
           "<c:axPos val=\"b\"/><c:numFmt formatCode=\"0.0\" sourceLinked=\"1\"/><c:tickLblPos val=\"none\"/><c:crossAx val=\"2\"/>"
           "<c:majorUnit val=\"0.5\"/></c:valAx>" + valAx + "</c:plotArea><c:legend><c:legendPos val=\"tr\"/></c:legend>"},
  };
  // Without xmllint the round-trip comparison still runs and just the schema check at the end is
  // left out.
  const bool validate = vltest::HaveProgram("xmllint");
  const fs::path dir = vltest::TempDir("chart_settings");
  std::vector<fs::path> files;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    chart::Chart first;
    {
      // The element and its bridge are gone by the time the chart is exported, so the chart must
      // have taken over everything it needs from the parsed tree.
      auto e = Parse("<c:chartSpace>" + k.chartSpace + "<c:chart>" + k.chart + "</c:chart></c:chartSpace>");
      msoxie::CPOOXMLChart bridge(e.get(), nullptr, &run.context, run.scope.get());
      ASSERT_TRUE(bridge.ImportChart(&first));
    }
    const std::string xml = Export(first);
    chart::Chart back;
    auto e = Parse(xml.substr(xml.find("<c:chartSpace")));
    msoxie::CPOOXMLChart bridge(e.get(), nullptr, &run.context, run.scope.get());
    ASSERT_TRUE(bridge.ImportChart(&back)) << xml;
    // Comparing with the first import, and not with the XML text, leaves the writer free to choose
    // its own elements and defaults as long as the reader sees the same settings.
    EXPECT_EQ(Describe(back), Describe(first)) << xml;
    const fs::path file = dir / (std::string(k.name) + ".xml");
    std::ofstream(file, std::ios::binary) << xml;
    files.push_back(file);
  }
  if (validate) EXPECT_EQ(pptxtest::ValidateAll(shared / "schemas/ecma376-transitional/dml-chart.xsd", files), "");
}

TEST_F(ChartPart, AValueThatCannotBecomeTextFailsTheExport) {
  auto made = Sample(0, 0, 1);
  chart::Chart& c = *made;
  auto bad = std::make_shared<chart::DataSource>();
  // A Variant holding an object pointer has no text form for a c:v element. It takes the place of
  // the sample's values, while the name and the categories stay valid.
  bad->SetValue(0, 0, Variant::Unknown(nullptr));
  c.GetSeriesCollection()->At(0)->SetData(chart::kValues, bad);
  auto e = run.io->Create<ch::C_CT_ChartSpace>();
  // The bridge is built by hand instead of going through the fixture's Export, so that the
  // expected exception is tied to the one call that may throw it. Nothing is saved afterwards, so
  // the element needs no name.
  msoxie::CPOOXMLChart bridge(e.get(), nullptr, &run.context, run.scope.get());
  EXPECT_THROW(bridge.Export(&c), ChartValueError);
}

}  // namespace
