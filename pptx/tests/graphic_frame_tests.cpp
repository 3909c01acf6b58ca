// Graphic frames on small packages: the content chosen by the frame, tables (style distribution,
// grid, merges, text boxes and border lines), table styles, diagrams from their cached drawing, and
// hostile tables and diagrams. Each package is opened the way a document opens it, and saved back.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>

#include <bit>
#include <cmath>
#include <set>
#include <sstream>

#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "objects/CPSaveToImageManager.h"
#include "objects/CPSlideObject.h"
#include "objects/ComRef.h"
#include "platform/drawing/PropertyIds.h"
#include "platform/drawing/paint/DrawContext.h"
#include "platform/gfx/OffscreenImage.h"
#include "pptx/PackageIO.h"
#include "pptx/tests/Fixtures.h"
#include "pptx/tests/StandInPages.h"
#include "tests/oracles/Oracles.h"
#include "tests/support/TestPaths.h"
#include "text/CPText.h"
#include "text/CPTextAttr.h"

namespace {

namespace fs = std::filesystem;
using namespace pptxtest;

const std::string kA = "http://schemas.openxmlformats.org/drawingml/2006/main";
const std::string kDgm = "http://schemas.openxmlformats.org/drawingml/2006/diagram";
const std::string kDsp = "http://schemas.microsoft.com/office/drawing/2008/diagram";

// Only the first fill style takes the colour of the reference (phClr); the second and third are
// plain green and blue. A fill reference that picked the wrong entry would therefore show up as
// one of those two colours instead of its own.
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

const std::string kClrMap = "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" "
                            "accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" "
                            "accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/>";

// The last argument goes after p:cSld, where the schema wants a master's colour map and layout
// list. The p, a and r prefixes are declared here on the root, so the fragments built by the
// helpers below can use them without declaring them again.
std::string Page(const std::string& root, const std::string& shapes, const std::string& after) {
  return "<p:" + root + " xmlns:p=\"" + kPmlNs + "\" xmlns:a=\"" + kA + "\" xmlns:r=\"" + kRelNs +
         "\"><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
         "<p:grpSpPr/>" + shapes + "</p:spTree></p:cSld>" + after + "</p:" + root + ">";
}

// There are 12700 EMU to a point. Rounding matters for fractions that have no exact binary form:
// 3.6 points must come out as 45720 and not be cut to one less.
std::string E(double points) { return std::to_string(static_cast<long long>(std::llround(points * 12700))); }

/// A graphic frame at (x, y) points holding `data` in its a:graphicData; no p:xfrm when x < 0.
std::string Frame(int id, double x, double y, double cx, double cy, const std::string& data) {
  std::string xfrm = x < 0 ? "" : "<p:xfrm><a:off x=\"" + E(x) + "\" y=\"" + E(y) + "\"/><a:ext cx=\"" + E(cx) +
                                      "\" cy=\"" + E(cy) + "\"/></p:xfrm>";
  // Tables, charts and diagrams all get the same made-up uri, so a test passes only if the frame's
  // content is chosen by the child element and not by this attribute.
  return "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"" + std::to_string(id) +
         "\" name=\"f\"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr>" + xfrm +
         "<a:graphic><a:graphicData uri=\"urn:frame\">" + data + "</a:graphicData></a:graphic></p:graphicFrame>";
}

std::string Solid(const std::string& rgb) { return "<a:solidFill><a:srgbClr val=\"" + rgb + "\"/></a:solidFill>"; }

// The attributes are pasted right behind the tag name and must begin with a space. The last
// argument becomes the content of a:tcPr, which suits fills and lines but not margins, as those
// are attributes. An empty text leaves out the text body altogether.
std::string Cell(const std::string& text, const std::string& attrs = "", const std::string& tcPr = "") {
  std::string body = text.empty() ? "" : "<a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\"/><a:t>" +
                                             text + "</a:t></a:r></a:p></a:txBody>";
  return "<a:tc" + attrs + ">" + body + "<a:tcPr" + (tcPr.empty() ? "/>" : ">" + tcPr + "</a:tcPr>") + "</a:tc>";
}

/// An a:tbl: `tblPr` attributes and content, the column widths in points (negative: no `w`), rows.
std::string Tbl(const std::string& tblPr, const std::vector<double>& widths, const std::string& rows) {
  // The first argument is pasted into an open a:tblPr tag and has to close it itself: "
  // firstRow=\"1\">" followed by a style id, or just ">" when there are no flags. Without that ">"
  // the XML is broken.
  std::string grid = "<a:tblGrid>";
  for (double w : widths) grid += w < 0 ? "<a:gridCol/>" : "<a:gridCol w=\"" + E(w) + "\"/>";
  return "<a:tbl><a:tblPr" + tblPr + "</a:tblPr>" + grid + "</a:tblGrid>" + rows + "</a:tbl>";
}

// A negative height leaves the attribute out, which is not the same as a height of 0: a row
// without one is 10 points high, while a row written as 0 grows to its text.
std::string Tr(double h, const std::string& cells) {
  return std::string("<a:tr") + (h < 0 ? "" : " h=\"" + E(h) + "\"") + ">" + cells + "</a:tr>";
}

/// A style part with a fill, optionally bold (`b` as given) and the four sides' lines.
std::string Part(const std::string& name, const std::string& rgb, const std::string& b = "", bool lines = false) {
  // With lines on, the part gives the two inside lines as well as the four outer ones, each black
  // and 12700 EMU (1 point) wide. With no colour the fill is left out, so the part leaves the fill
  // to other parts.
  std::string tx = b.empty() ? "" : "<a:tcTxStyle b=\"" + b + "\"/>";
  std::string bdr;
  if (lines)
    for (const char* side : {"left", "right", "top", "bottom", "insideH", "insideV"})
      bdr += std::string("<a:") + side + "><a:ln w=\"12700\">" + Solid("000000") + "</a:ln></a:" + side + ">";
  return "<a:" + name + ">" + tx + "<a:tcStyle>" + (bdr.empty() ? "" : "<a:tcBdr>" + bdr + "</a:tcBdr>") +
         (rgb.empty() ? "" : "<a:fill>" + Solid(rgb) + "</a:fill>") + "</a:tcStyle></a:" + name + ">";
}

std::string Style(const std::string& id, const std::string& parts) {
  return "<a:tblStyle styleId=\"" + id + "\" styleName=\"s\">" + parts + "</a:tblStyle>";
}

std::string StyleId(const std::string& id) { return "<a:tableStyleId>" + id + "</a:tableStyleId>"; }

// One master, one layout and one slide, enough for a package that opens, with the parts a test
// cares about filled in. rId1 of the slide is taken by its layout, so the relationships a test
// adds start at rId2. Extra parts are stored last and get no relationships of their own.
struct Deck {
  std::string slideShapes;
  std::string tableStyles;  // the a:tblStyle children of the style part; no part when empty
  std::vector<Rel> slideRels;
  std::map<std::string, std::string> extraParts;

  PackageSpec Spec() const {
    PackageSpec s;
    s.presentation = "<p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst>"
                     "<p:sldIdLst><p:sldId id=\"256\" r:id=\"rId2\"/></p:sldIdLst><p:sldSz cx=\"9144000\" cy=\"6858000\"/>"
                     "<p:notesSz cx=\"6858000\" cy=\"9144000\"/>";
    s.presentationRels = {{"rId1", "slideMaster", "slideMasters/slideMaster1.xml"}, {"rId2", "slide", "slides/slide1.xml"}};
    if (!tableStyles.empty()) {
      s.presentationRels.push_back({"rId3", "tableStyles", "tableStyles.xml"});
      s.parts["ppt/tableStyles.xml"] = {"<a:tblStyleLst xmlns:a=\"" + kA + "\" def=\"{X}\">" + tableStyles + "</a:tblStyleLst>", {}};
    }
    s.parts["ppt/slideMasters/slideMaster1.xml"] = {
        Page("sldMaster", "", kClrMap + "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst>"),
        {{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"}, {"rId2", "theme", "../theme/theme1.xml"}}};
    s.parts["ppt/theme/theme1.xml"] = {Theme(), {}};
    s.parts["ppt/slideLayouts/slideLayout1.xml"] = {Page("sldLayout", "", ""),
                                                    {{"rId1", "slideMaster", "../slideMasters/slideMaster1.xml"}}};
    std::vector<Rel> rels = {{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"}};
    rels.insert(rels.end(), slideRels.begin(), slideRels.end());
    s.parts["ppt/slides/slide1.xml"] = {Page("sld", slideShapes, ""), rels};
    for (const auto& [name, xml] : extraParts) s.parts[name] = {xml, {}};
    return s;
  }
};

// A test fills a Deck, opens it through the real package reader and looks at the objects on the
// first slide. Several tests open one deck after another in the same document, so the pointers
// taken from one open must not be used after the next.
struct Frames : ::testing::Test, DocFixture {
  fs::path dir = vltest::TempDir("frames");
  fs::path in = dir / "in.pptx", out = dir / "out.pptx";
  msoxie::RunReport report;

  void SetUp() override {
    if (!vltest::HaveProgram("xmllint") || !vltest::HaveProgram("unzip")) GTEST_SKIP() << "xmllint or unzip missing";
  }
  // The report is cleared first, so the warnings and the error a test prints belong to this load.
  // False can also mean that the package could not be written, and then the report still holds
  // what an earlier run left.
  bool Open(const Deck& deck) {
    if (!WritePackage(in, deck.Spec())) return false;
    report = {};
    return msoxie::LoadPresentation(&site, in, &report);
  }
  // The assertion leaves only this helper when saving fails; the calling test goes on to its next
  // line.
  void Save() {
    com::IoStatus status;
    ASSERT_TRUE(msoxie::SavePresentation(&site, out, &status, &report)) << report.error;
  }
  /// The saved slide part (named after the editor's slide id, which grows with each open).
  fs::path SavedSlide() {
    // The list of names may have several lines and the first is taken, which is enough as the
    // decks here have one slide. The extracted file is overwritten by each call.
    const std::string name = RunCommand("unzip -Z1 " + Quote(out.string()) + " 'ppt/slides/slide*.xml' 2>/dev/null");
    std::string xml = Entry(out, name.substr(0, name.find('\n')));
    fs::path file = dir / "slide.xml";
    std::ofstream(file, std::ios::binary) << xml;
    return file;
  }
  std::string Warnings() const {
    std::string w;
    for (const std::string& s : report.warnings) w += s + "\n";
    return w;
  }
  CPSlide* Slide() {
    auto slides = Slides();
    return slides.empty() ? nullptr : slides.front();
  }
  std::vector<CPSlideObject*> TopLevel() {
    std::vector<CPSlideObject*> objects;
    CPSlide* page = Slide();
    if (!page) return objects;
    CPDrawingGroupIterator it;
    page->GetDrawingIterator(it);
    for (; !it.IsDone(); it.Next()) objects.push_back(it.GetCurrentObject());
    return objects;
  }
  // An object whose drawing is no group gives an empty list, so the size checks in the tests fail
  // instead of the call. The members are found by asking the slide for the object that belongs to
  // each drawing. The references taken here end with each step, so the pointers returned are
  // borrowed from the slide.
  static std::vector<CPSlideObject*> Members(CPSlideObject* group) {
    std::vector<CPSlideObject*> objects;
    ComRef<IDrawingGroup> g;
    if (!group || g.Attach(group->ClientDrawing()) != S_OK) return objects;
    std::int32_t n = 0;
    g->GetCount(&n);
    for (std::int32_t i = 0; i < n; ++i) {
      ComRef<IDrawing> d;
      if (g->GetItem(i, d.Receive()) != S_OK) continue;
      CPRef<CPSlideObject> o;
      group->GetSlide()->FindObjectByDrawing(o, d.get());
      objects.push_back(o.get());
    }
    return objects;
  }
  /// The table group's cells and borders: the only top-level object's two member groups.
  struct Built {
    std::vector<CPSlideObject*> cells, borders;
    std::size_t groups = 0;
  };
  // With anything but one top-level object the result stays empty, and the caller's check on the
  // number of cells fails. The number of groups is kept because a table without lines has one
  // group and no second, empty one for borders.
  Built Table() {
    Built b;
    auto top = TopLevel();
    if (top.size() != 1) return b;
    auto groups = Members(top[0]);
    b.groups = groups.size();
    if (!groups.empty()) b.cells = Members(groups[0]);
    if (groups.size() > 1) b.borders = Members(groups[1]);
    return b;
  }
  /// Whether text is laid out (the text layout needs the GUI application for its fonts).
  static bool Laid() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }
  static std::optional<std::int32_t> Prop(CPSlideObject* o, std::int32_t id) {
    IAttributeSet* set = o ? o->GetProperties() : nullptr;
    if (!set) return std::nullopt;
    dgxio::AttrSet holder(set);
    return holder.Find(id, true);
  }
  // The order is left, top, right, bottom. The stream's default of six significant digits prints
  // whole numbers without decimals and rounds away small float noise, so the tests can compare
  // with strings such as "10,20,160,50".
  static std::string Bounds(CPSlideObject* o) {
    if (!o) return "-";
    CPRectF b = o->GetBounds();
    std::ostringstream s;
    s << b.left << "," << b.top << "," << b.right << "," << b.bottom;
    return s.str();
  }
  static std::string Text(CPSlideObject* o) {
    auto* text = o ? dynamic_cast<CPText*>(o->GetText()) : nullptr;
    if (!text) return "";
    std::string s;
    // Characters outside ASCII turn into a question mark. The paragraph marks at the end are then
    // taken off, so a cell with one paragraph reads as its bare text.
    for (char16_t c : text->GetText()) s += c < 0x80 ? static_cast<char>(c) : '?';
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
    return s;
  }
  static bool Bold(CPSlideObject* o) {
    auto* text = o ? dynamic_cast<CPText*>(o->GetText()) : nullptr;
    if (!text || text->CharRuns().empty()) return false;
    return (text->CharRuns().front().attr.effects & textattr::kBold) != 0;
  }
};

// Red is in the low byte of the stored colour, so the bytes are printed from low to high: 0x0000FF
// becomes "FF0000", the form used in the XML.
std::string Rgb(std::uint32_t bgr) {
  char b[8];
  std::snprintf(b, sizeof b, "%02X%02X%02X", bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
  return b;
}

// "none" means the fill is off or not set, "?" that it is on but has no colour. The two are kept
// apart so that a failed comparison tells which property is wrong.
std::string FillOf(CPSlideObject* o) {
  auto filled = Frames::Prop(o, dgxio::pid::kFilled);
  if (!filled || *filled == 0) return "none";
  auto c = Frames::Prop(o, dgxio::pid::kFillColor);
  return c ? Rgb(static_cast<std::uint32_t>(*c)) : "?";
}

// ---- style distribution ----

TEST_F(Frames, StylePartsGoToRowsColumnsAndCellsInOrder) {
  // Every part has its own colour, so the fill found in a cell names the part that had the last
  // word there.
  const std::string parts = Part("wholeTbl", "AAAAAA") + Part("band1H", "00FF00") + Part("band2H", "0000FF") +
                            Part("firstRow", "FF0000") + Part("firstCol", "FFFF00");
  // The first row does not count for the bands: with both flags on, row 1 is band 1 and green.
  // Without a first row, row 0 is band 1 and row 1 band 2, blue.
  struct Case {
    const char* flags;
    std::vector<std::string> fills;  // row-major
  } cases[] = {
      // firstRow and bandRow: row 0 the first row's part, row 1 band 1 after the whole table's.
      {" firstRow=\"1\" bandRow=\"1\">", {"FF0000", "FF0000", "00FF00", "00FF00"}},
      // firstRow and firstCol: the top-left cell has the whole table's part only.
      {" firstRow=\"1\" firstCol=\"1\">", {"AAAAAA", "FF0000", "FFFF00", "AAAAAA"}},
      // Bands alone, starting with band 1.
      {" bandRow=\"1\">", {"00FF00", "00FF00", "0000FF", "0000FF"}},
      {">", {"AAAAAA", "AAAAAA", "AAAAAA", "AAAAAA"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    Deck deck;
    deck.tableStyles = Style("{S}", parts);
    deck.slideShapes = Frame(5, 10, 20, 200, 60,
                             Tbl(std::string(c.flags) + StyleId("{S}"), {100, 100},
                                 Tr(30, Cell("a") + Cell("b")) + Tr(30, Cell("c") + Cell("d"))));
    ASSERT_TRUE(Open(deck)) << report.error;
    Built t = Table();
    ASSERT_EQ(t.cells.size(), 4u) << Warnings();
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(FillOf(t.cells[i]), c.fills[i]) << i;
    EXPECT_EQ(Text(t.cells[3]), "d");
    // The style draws no lines: the table group holds the cells only.
    EXPECT_EQ(t.groups, 1u);
  }
}

TEST_F(Frames, TableStylesByIdBoldFillReferencesAndOwnFills) {
  Deck deck;
  // Two styles with one id: the later wins. Bold "on" in the whole table, "def" in the first row
  // keeps it; a fill reference of index 0 takes the theme's first fill style with its colour.
  deck.tableStyles =
      Style("{S}", Part("wholeTbl", "111111")) +
      Style("{S}", "<a:wholeTbl><a:tcTxStyle b=\"on\"><a:srgbClr val=\"FF0000\"/></a:tcTxStyle><a:tcStyle>"
                   "<a:fillRef idx=\"0\"><a:srgbClr val=\"123456\"/></a:fillRef></a:tcStyle></a:wholeTbl>" +
                   Part("firstRow", "", "def") + Part("band1H", "", "off"));
  deck.slideShapes =
      Frame(5, 0, 0, 200, 60,
            Tbl(" firstRow=\"1\" bandRow=\"1\">" + StyleId("{S}"), {100, 100},
                Tr(30, Cell("a") + Cell("b", "", Solid("ABCDEF"))) + Tr(30, Cell("c") + Cell("d")))) +
      // An id that names no style: only the cells' own properties.
      Frame(6, 0, 300, 100, 30, Tbl(">" + StyleId("{none}"), {100}, Tr(30, Cell("e", "", Solid("00FF00")))));
  ASSERT_TRUE(Open(deck)) << report.error;
  auto top = TopLevel();
  ASSERT_EQ(top.size(), 2u) << Warnings();
  // With two tables on the slide Table() would return nothing, so the groups are walked by hand.
  // The first member group of a table holds its cells.
  auto cells = Members(Members(top[0]).at(0));
  ASSERT_EQ(cells.size(), 4u);
  // The first of the two styles would have given 111111. The first row's part has no fill of its
  // own, so the whole table's fill shows through.
  EXPECT_EQ(FillOf(cells[0]), "123456");
  EXPECT_EQ(FillOf(cells[1]), "ABCDEF");  // the cell's own fill over the style's
  EXPECT_TRUE(Bold(cells[0]));            // "def" keeps the whole table's bold
  EXPECT_FALSE(Bold(cells[2]));           // band 1 "off"
  EXPECT_EQ(Prop(cells[0], dgxio::pid::kFilled), 1);
  auto* text = dynamic_cast<CPText*>(cells[0]->GetText());
  ASSERT_TRUE(text && !text->CharRuns().empty());
  EXPECT_EQ(text->CharRuns().front().attr.color & 0xFFFFFF, 0x0000FFu);  // the text style's colour
  auto other = Members(Members(top[1]).at(0));
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(FillOf(other[0]), "00FF00");
}

// ---- grid, merges and borders ----

TEST_F(Frames, GridMergesAndBorderSegments) {
  // All six sides are drawn by the style, so a missing or extra line comes from the grid and the
  // merges alone.
  const std::string lines = Style("{L}", Part("wholeTbl", "", "", true));
  // A table of R rows and C columns without merges has R + 1 horizontal and C + 1 vertical grid
  // lines: one row of two cells gives 2 + 3 = 5, two rows of two give 3 + 3 = 6. A merge over the
  // whole table leaves the 4 outer sides.
  struct Case {
    const char* name;
    std::string table;
    std::vector<std::string> boxes;
    std::size_t borders;  // one line for each run of equal lines along a grid line
  } cases[] = {
      {"gridSpan 2 over two columns, no inner line between them",
       Tbl(">" + StyleId("{L}"), {100, 50}, Tr(30, Cell("ab", " gridSpan=\"2\"") + Cell("", " hMerge=\"1\""))),
       {"10,20,160,50"}, 4},
      {"a 2 x 2 merged block: one box, outer lines only",
       Tbl(">" + StyleId("{L}"), {100, 50},
           Tr(30, Cell("x", " gridSpan=\"2\" rowSpan=\"2\"") + Cell("", " hMerge=\"1\"")) +
               Tr(20, Cell("", " vMerge=\"1\"") + Cell("", " hMerge=\"1\" vMerge=\"1\""))),
       {"10,20,160,70"}, 4},
      {"no sizes: 10 points each",
       Tbl(">" + StyleId("{L}"), {-1, -1}, Tr(-1, Cell("p") + Cell("q"))), {"10,20,20,30", "20,20,30,30"}, 5},
      {"spans past the end are held at the table's end",
       Tbl(">" + StyleId("{L}"), {100, 50},
           Tr(30, Cell("s", " gridSpan=\"100000\" rowSpan=\"9\"") + Cell("", " hMerge=\"1\""))),
       {"10,20,160,50"}, 4},
      {"merge flags in the first row and column stand for themselves",
       Tbl(">" + StyleId("{L}"), {100, 50}, Tr(30, Cell("u", " vMerge=\"1\"") + Cell("v", " vMerge=\"1\"")) +
                                                Tr(30, Cell("w", " hMerge=\"1\"") + Cell("z"))),
       {"10,20,110,50", "110,20,160,50", "10,50,110,80", "110,50,160,80"}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Deck deck;
    deck.tableStyles = lines;
    // The frame is 150 by 50 points in each case, but the boxes follow the column widths and row
    // heights. A single row of 30 points ends at 20 + 30 = 50, not at the frame's bottom edge of
    // 70.
    deck.slideShapes = Frame(5, 10, 20, 150, 50, c.table);
    ASSERT_TRUE(Open(deck)) << report.error;
    Built t = Table();
    ASSERT_EQ(t.cells.size(), c.boxes.size()) << Warnings();
    for (std::size_t i = 0; i < c.boxes.size(); ++i) EXPECT_EQ(Bounds(t.cells[i]), c.boxes[i]) << i;
    EXPECT_EQ(t.borders.size(), c.borders);
    for (CPSlideObject* line : t.borders) {
      EXPECT_EQ(line->GetClientValue(), 20);
      EXPECT_EQ(Prop(line, dgxio::pid::kLine), 1);
    }
  }
}

TEST_F(Frames, CellLinesWinOverTheStyleAndFramesWithoutTransformStartAtZero) {
  Deck deck;
  // Only the inside lines in the style: none is drawn. The cell's own left line draws one segment;
  // its own a:noFill bottom line takes back the style's.
  deck.tableStyles = Style("{I}", "<a:wholeTbl><a:tcStyle><a:tcBdr><a:insideH><a:ln w=\"12700\">" + Solid("000000") +
                                      "</a:ln></a:insideH><a:insideV><a:ln w=\"12700\">" + Solid("000000") +
                                      "</a:ln></a:insideV></a:tcBdr></a:tcStyle></a:wholeTbl>");
  // The negative x leaves out p:xfrm, so the frame gives neither a place nor a size. The boxes
  // then start at 0 and take their widths from the grid: 0 to 40, and 40 to 100.
  deck.slideShapes = Frame(5, -1, 0, 0, 0,
                           Tbl(">" + StyleId("{I}"), {40, 60},
                               Tr(30, Cell("a", "", "<a:lnL w=\"25400\">" + Solid("FF0000") + "</a:lnL>") + Cell("b"))));
  ASSERT_TRUE(Open(deck)) << report.error;
  Built t = Table();
  ASSERT_EQ(t.cells.size(), 2u) << Warnings();
  EXPECT_EQ(Bounds(t.cells[0]), "0,0,40,30");
  EXPECT_EQ(Bounds(t.cells[1]), "40,0,100,30");
  ASSERT_EQ(t.borders.size(), 1u);
  EXPECT_EQ(Bounds(t.borders[0]), "0,0,0,30");
  // The cell's line is written as FF0000, red, which is stored with red in the low byte.
  EXPECT_EQ(Prop(t.borders[0], dgxio::pid::kLineColor), 0x0000FF);
}

/// A straight line shape from (x1, y1) to (x2, y2) points, `w` points wide, in the colour given.
std::string LineShape(int id, double x1, double y1, double x2, double y2, double w, const std::string& rgb) {
  return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"l\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>"
         "<p:spPr><a:xfrm><a:off x=\"" + E(x1) + "\" y=\"" + E(y1) + "\"/><a:ext cx=\"" + E(x2 - x1) + "\" cy=\"" +
         E(y2 - y1) + "\"/></a:xfrm><a:prstGeom prst=\"line\"><a:avLst/></a:prstGeom><a:ln w=\"" + E(w) + "\">" +
         Solid(rgb) + "</a:ln></p:spPr></p:sp>";
}

TEST_F(Frames, BorderLinesRunAlongTheirGridLinesAndDrawAsTheCellSidesDo) {
  // 3 x 3 cells of 80 x 40 points at (100, 100) with black lines of 1 point on every side; the
  // middle cell's own top line is red and 3 points wide; the last row's first two cells are merged.
  Deck deck;
  deck.tableStyles = Style("{L}", Part("wholeTbl", "", "", true));
  const std::string red = "<a:lnT w=\"38100\">" + Solid("FF0000") + "</a:lnT>";
  deck.slideShapes =
      Frame(5, 100, 100, 240, 120,
            Tbl(">" + StyleId("{L}"), {80, 80, 80},
                Tr(40, Cell("") + Cell("") + Cell("")) + Tr(40, Cell("") + Cell("", "", red) + Cell("")) +
                    Tr(40, Cell("", " gridSpan=\"2\"") + Cell("", " hMerge=\"1\"") + Cell(""))));
  ASSERT_TRUE(Open(deck)) << report.error;
  // Each grid line is one line, or one per stretch of equal lines; x = 180 stops above the merge.
  auto Lines = [&] {
    // A multiset leaves the order of the lines open but still counts doubles, so a side drawn
    // twice at the same place fails the comparison.
    std::multiset<std::string> lines;
    // Naming the member directly keeps the whole temporary returned by Table() alive for the loop.
    // Going through a function that returns a reference to it would not, before C++23.
    for (CPSlideObject* line : Table().borders)
      lines.insert(Bounds(line) + (Prop(line, dgxio::pid::kLineColor) == 0x0000FF ? " red" : ""));
    return lines;
  };
  // The line at y = 140 falls into three because its middle stretch differs in colour and width,
  // while the one at y = 180 has equal sides along its whole length and stays one. That makes 4
  // outer and 6 inner lines.
  const std::multiset<std::string> expected = {
      "100,100,100,220", "340,100,340,220", "100,100,340,100", "100,220,340,220",  // outer sides
      "100,140,180,140", "180,140,260,140 red", "260,140,340,140", "100,180,340,180",
      "180,100,180,180", "260,100,260,220"};
  EXPECT_EQ(Lines(), expected);

  drawing::paint::RegisterClasses();
  auto Render = [&] {
    // The slide is 9144000 by 6858000 EMU, which is 720 by 540 points. The picture therefore has
    // one pixel to a point, and the tests can use slide coordinates as pixel positions. The pixels
    // are copied out because the image belongs to this local manager.
    CPSaveToImageManager manager(720, 540);
    if (!Slide() || !manager.RenderSlide(Slide())) return QImage();
    const gfx::OffscreenImage& image = *manager.Image();
    QImage out(image.GetWidth(), image.GetHeight(), QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y)
      for (int x = 0; x < out.width(); ++x) {
        const auto c = image.GetPixel(x, y);
        out.setPixel(x, y, qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
      }
    return out;
  };
  const QImage table = Render();
  ASSERT_FALSE(table.isNull());
  // Two blank pictures would compare as equal further down. Counting dark pixels along the line at
  // y = 180, more than 200 of the 241 sampled, shows first that the borders are really drawn.
  int dark = 0;
  for (int x = 100; x <= 340; ++x) dark += qGray(table.pixel(x, 180)) < 128 ? 1 : 0;
  EXPECT_GT(dark, 200);

  // Saved and opened again, the lines are the same and draw the same.
  Save();
  const fs::path saved = out;
  {
    report = {};
    ASSERT_TRUE(msoxie::LoadPresentation(&site, saved, &report)) << report.error;
    EXPECT_EQ(Lines(), expected);
    const oracles::Comparison c = oracles::Compare(Render(), table);
    EXPECT_EQ(c.differing, 0) << c.message;
  }

  // The same sides drawn as one line each, the way the cells give them, draw the same picture.
  std::string sides;
  int id = 10;
  for (int row = 0; row <= 3; ++row)
    for (int col = 0; col < 3; ++col) {
      // This is the top side of the middle cell, from (180, 140) to (260, 140).
      const bool isRed = row == 1 && col == 1;
      sides += LineShape(id++, 100 + 80 * col, 100 + 40 * row, 180 + 80 * col, 100 + 40 * row, isRed ? 3 : 1,
                         isRed ? "FF0000" : "000000");
    }
  // The side left out is the one between the first two cells of the last row, which are merged.
  // That leaves 4 x 3 = 12 horizontal and 4 x 3 - 1 = 11 vertical sides, the 23 objects checked
  // after opening.
  for (int col = 0; col <= 3; ++col)
    for (int row = 0; row < 3; ++row)
      if (!(col == 1 && row == 2))
        sides += LineShape(id++, 100 + 80 * col, 100 + 40 * row, 100 + 80 * col, 140 + 40 * row, 1, "000000");
  Deck bySides;
  bySides.slideShapes = sides;
  ASSERT_TRUE(Open(bySides)) << report.error;
  ASSERT_EQ(TopLevel().size(), 23u);
  const oracles::Comparison c = oracles::Compare(Render(), table);
  EXPECT_EQ(c.differing, 0) << c.message;
}

TEST_F(Frames, ATableOfMoreSidesThanAPageHasIdsKeepsEveryCellAndLine) {
  // 200 x 200 cells have 80 400 sides, more than a page's 65 535 object ids: as runs, the 201
  // horizontal and 201 vertical grid lines are one line each, and every cell keeps its text box.
  constexpr int kN = 200;
  std::string rows;
  rows.reserve(kN * kN * 32);
  for (int i = 0; i < kN; ++i) {
    std::string cells;
    for (int j = 0; j < kN; ++j) cells += "<a:tc><a:tcPr/></a:tc>";
    rows += Tr(2, cells);
  }
  Deck deck;
  deck.tableStyles = Style("{L}", Part("wholeTbl", "", "", true));
  // 200 columns of 3 points and 200 rows of 2 points make the table 600 by 400 points.
  deck.slideShapes = Frame(5, 0, 0, 600, 400, Tbl(">" + StyleId("{L}"), std::vector<double>(kN, 3), rows));
  ASSERT_TRUE(Open(deck)) << report.error;
  Built t = Table();
  EXPECT_EQ(t.cells.size(), static_cast<std::size_t>(kN * kN));
  ASSERT_EQ(t.borders.size(), static_cast<std::size_t>(2 * (kN + 1)));
  // The last line in the group is the inner one before the last column, at 199 x 3 = 597, and not
  // the outer side at 600: the outer sides come earlier in the list. The last cell starts at 597
  // and at 199 x 2 = 398.
  EXPECT_EQ(Bounds(t.borders.back()), "597,0,597,400");
  EXPECT_EQ(Bounds(t.cells.back()), "597,398,600,400");
}

TEST_F(Frames, RowsGrowToTheHeightTheirTextNeeds) {
  if (!Laid()) GTEST_SKIP() << "no text layout (fonts need the GUI application)";
  // Each "|" starts a new paragraph, so "a|b|c" needs three lines whatever the column width.
  // Unlike in Cell, the cell properties given here are attributes, as the margins are. The size is
  // written in hundredths of a point, 10 points as 1000.
  auto Sized = [](const std::string& text, double points, const std::string& tcPr = "", const std::string& attrs = "") {
    std::string paragraphs;
    // The last paragraph sets the start to one past the text's length, which ends the loop. An
    // empty text still passes once and gives one empty paragraph.
    for (std::size_t from = 0; from <= text.size();) {
      const std::size_t bar = std::min(text.find('|', from), text.size());
      paragraphs += "<a:p><a:r><a:rPr lang=\"en-US\" sz=\"" + std::to_string(static_cast<int>(points * 100)) +
                    "\"/><a:t>" + text.substr(from, bar - from) + "</a:t></a:r></a:p>";
      from = bar + 1;
    }
    return "<a:tc" + attrs + "><a:txBody><a:bodyPr/><a:lstStyle/>" + paragraphs + "</a:txBody><a:tcPr" +
           (tcPr.empty() ? "/>" : tcPr + "/>") + "</a:tc>";
  };
  Deck deck;
  // Row 0 is written 0 high with 10-point text; row 1 is higher than its text needs; row 2 has no
  // height (10 points whatever its text); rows 3 and 4 are 0 high, spanned by a box of three lines
  // with margins of 0.5 inch above and below.
  const std::string rows =
      Tr(0, Sized("one", 10) + Sized("two", 10)) + Tr(100, Sized("tall", 10) + Sized("row", 10)) +
      Tr(-1, Sized("free", 10) + Sized("size", 10)) +
      Tr(0, Sized("a|b|c", 10, " marT=\"457200\" marB=\"457200\" marL=\"0\"", " rowSpan=\"2\"") + Sized("d", 10)) +
      Tr(0, "<a:tc vMerge=\"1\"><a:tcPr/></a:tc>" + Sized("e", 10));
  deck.tableStyles = Style("{L}", Part("wholeTbl", "", "", true));
  deck.slideShapes = Frame(5, 0, 0, 300, 100, Tbl(">" + StyleId("{L}"), {150, 150}, rows));
  ASSERT_TRUE(Open(deck)) << report.error;
  Built t = Table();
  // The boxes come row by row without the merged-away cell: 0 and 1 in row 0, 2 and 3 in row 1, 4
  // and 5 in row 2, 6 (the spanning box) and 7 in row 3, 8 in row 4. The index numbers below
  // follow this.
  ASSERT_EQ(t.cells.size(), 9u) << Warnings();
  auto Height = [&](std::size_t k) { return t.cells[k]->GetBounds().bottom - t.cells[k]->GetBounds().top; };
  auto Top = [&](std::size_t k) { return t.cells[k]->GetBounds().top; };
  // One 10-point line and the default margins (3.6 points above and below).
  const float line = Height(0) - 7.2f;
  // The height of a line depends on the font the system supplies, so it is held to a range here
  // and then used as the measure for the other heights.
  EXPECT_GT(line, 9.0f);
  EXPECT_LT(line, 15.0f);
  EXPECT_FLOAT_EQ(Height(1), Height(0));
  EXPECT_FLOAT_EQ(Height(2), 100.0f);
  EXPECT_FLOAT_EQ(Top(2), Height(0));
  EXPECT_FLOAT_EQ(Height(4), 10.0f);
  // The spanning box needs three lines and 72 points of margins; row 3 is as high as its own cell
  // "d" needs, row 4 takes the rest.
  EXPECT_NEAR(Height(6), 72.0f + 3 * line, 0.5f * line);
  EXPECT_FLOAT_EQ(Height(7), Height(0));
  EXPECT_FLOAT_EQ(Top(8), Top(7) + Height(7));
  EXPECT_FLOAT_EQ(Top(8) + Height(8), Top(6) + Height(6));
  // The margins are the boxes' insets (points, as float bits).
  EXPECT_EQ(Prop(t.cells[6], 129), std::bit_cast<std::int32_t>(0.0f));
  // The margin of 457200 EMU is 36 points. The values are compared bit by bit, so a margin that is
  // off by the smallest rounding fails.
  EXPECT_EQ(Prop(t.cells[6], 130), std::bit_cast<std::int32_t>(36.0f));
  EXPECT_EQ(Prop(t.cells[7], 131), std::bit_cast<std::int32_t>(7.2f));
  EXPECT_EQ(Prop(t.cells[7], 132), std::bit_cast<std::int32_t>(3.6f));
  // The lines follow the grown grid: the inner line under row 0 runs at its grown bottom.
  bool under = false;
  for (CPSlideObject* b : t.borders) {
    const CPRectF r = b->GetBounds();
    // A horizontal line has equal top and bottom. Row 0 was written with height 0, so a line laid
    // out before the rows grew would be at 0 and not be found.
    if (r.top == r.bottom && std::fabs(r.top - Height(0)) < 0.01f) under = true;
  }
  EXPECT_TRUE(under);
}

// ---- frames ----

TEST_F(Frames, TheFirstRecognisedChildChoosesTheContent) {
  Deck deck;
  deck.slideShapes =
      Frame(5, 10, 10, 100, 30, "<x:unknown xmlns:x=\"urn:x\"/>" + Tbl(">", {100}, Tr(30, Cell("t")))) +
      // A chart whose part is missing, and an empty frame: left out, named in the warning.
      Frame(6, 10, 100, 100, 30, "<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"rId9\"/>") +
      Frame(7, 10, 200, 100, 30, "");
  ASSERT_TRUE(Open(deck)) << report.error;
  // Table() wants exactly one top-level object, so a cell count of 1 also shows that the chart
  // frame and the empty frame left nothing on the slide.
  Built t = Table();
  ASSERT_EQ(t.cells.size(), 1u) << Warnings();
  EXPECT_EQ(Text(t.cells[0]), "t");
  EXPECT_NE(Warnings().find("2 graphic frames"), std::string::npos) << Warnings();
}

TEST_F(Frames, AFrameInAlternateContentArrivesAsTheChosenBranch) {
  Deck deck;
  // The choice requires a namespace this program does not know: the fallback's table is read.
  const std::string mc = "http://schemas.openxmlformats.org/markup-compatibility/2006";
  deck.slideShapes = "<mc:AlternateContent xmlns:mc=\"" + mc + "\"><mc:Choice xmlns:z=\"urn:unknown\" Requires=\"z\">" +
                     Frame(5, 0, 0, 100, 30, Tbl(">", {100}, Tr(30, Cell("choice")))) + "</mc:Choice><mc:Fallback>" +
                     Frame(6, 0, 0, 100, 30, Tbl(">", {100}, Tr(30, Cell("fallback")))) + "</mc:Fallback></mc:AlternateContent>";
  ASSERT_TRUE(Open(deck)) << report.error;
  Built t = Table();
  ASSERT_EQ(t.cells.size(), 1u) << Warnings();
  // Both branches hold a table with one cell of the same size, so the text is what tells which of
  // them was read.
  EXPECT_EQ(Text(t.cells[0]), "fallback");
}

// ---- diagrams ----

std::string DataModel(const std::string& drawingRel) {
  // The relId is an id among the slide's relationships, not the data part's: the tests put rId6
  // into the slide's list, and the data part is stored without any relationships.
  return "<dgm:dataModel xmlns:dgm=\"" + kDgm + "\" xmlns:a=\"" + kA + "\"><dgm:ptLst/><dgm:cxnLst/><dgm:bg/><dgm:whole/>"
         "<dgm:extLst><a:ext uri=\"http://schemas.microsoft.com/office/drawing/2008/diagram\">"
         "<dsp:dataModelExt xmlns:dsp=\"" + kDsp + "\" relId=\"" + drawingRel + "\" minVer=\"x\"/></a:ext></dgm:extLst>"
         "</dgm:dataModel>";
}

// The position is measured from the drawing's own origin. The frame's place is added on opening: a
// shape at (200, 150) in a frame at (100, 50) ends up at (300, 200).
std::string DspSp(int id, double x, double y, double cx, double cy, const std::string& text) {
  return "<dsp:sp modelId=\"{" + std::to_string(id) + "}\"><dsp:nvSpPr><dsp:cNvPr id=\"" + std::to_string(id) +
         "\" name=\"\"/><dsp:cNvSpPr/></dsp:nvSpPr><dsp:spPr><a:xfrm><a:off x=\"" + E(x) + "\" y=\"" + E(y) +
         "\"/><a:ext cx=\"" + E(cx) + "\" cy=\"" + E(cy) + "\"/></a:xfrm><a:prstGeom prst=\"ellipse\"><a:avLst/></a:prstGeom>" +
         Solid("4F81BD") + "</dsp:spPr><dsp:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\"/><a:t>" + text +
         "</a:t></a:r></a:p></dsp:txBody></dsp:sp>";
}

std::string Drawing(const std::string& shapes) {
  return "<dsp:drawing xmlns:dsp=\"" + kDsp + "\" xmlns:a=\"" + kA + "\"><dsp:spTree><dsp:nvGrpSpPr><dsp:cNvPr id=\"0\" "
         "name=\"\"/><dsp:cNvGrpSpPr/></dsp:nvGrpSpPr><dsp:grpSpPr/>" + shapes + "</dsp:spTree></dsp:drawing>";
}

// Of the four ids the tests give a relationship to rId2 alone, the data model. The diagrams must
// open with the other three leading nowhere.
const std::string kRelIds = "<dgm:relIds xmlns:dgm=\"" + kDgm + "\" r:dm=\"rId2\" r:lo=\"rId3\" r:qs=\"rId4\" r:cs=\"rId5\"/>";

TEST_F(Frames, ADiagramBecomesAGroupOfItsDrawingsShapes) {
  Deck deck;
  deck.slideShapes = Frame(5, 100, 50, 300, 200, kRelIds);
  deck.slideRels = {{"rId2", "diagramData", "../diagrams/data1.xml"}, {"rId6", "diagramDrawing", "../diagrams/drawing1.xml"}};
  deck.extraParts["ppt/diagrams/data1.xml"] = DataModel("rId6");
  deck.extraParts["ppt/diagrams/drawing1.xml"] =
      Drawing(DspSp(1, 0, 0, 100, 50, "one") + DspSp(2, 100, 75, 100, 50, "two") +
              "<dsp:grpSp><dsp:nvGrpSpPr><dsp:cNvPr id=\"9\" name=\"\"/><dsp:cNvGrpSpPr/></dsp:nvGrpSpPr><dsp:grpSpPr/></dsp:grpSp>" +
              DspSp(3, 200, 150, 100, 50, "three"));
  ASSERT_TRUE(Open(deck)) << report.error;
  auto top = TopLevel();
  ASSERT_EQ(top.size(), 1u) << Warnings();
  EXPECT_EQ(Bounds(top[0]), "100,50,400,250");
  auto members = Members(top[0]);
  // The four are a rectangle over the whole frame, without fill and line, and the three shapes.
  // The empty nested group in the drawing adds no member, so "three" comes directly after "two".
  ASSERT_EQ(members.size(), 4u);
  EXPECT_EQ(Bounds(members[0]), "100,50,400,250");
  EXPECT_EQ(Prop(members[0], dgxio::pid::kFilled), 0);
  EXPECT_EQ(Prop(members[0], dgxio::pid::kLine), 0);
  EXPECT_EQ(Bounds(members[1]), "100,50,200,100");
  EXPECT_EQ(Bounds(members[3]), "300,200,400,250");
  EXPECT_EQ(members[2]->GetClientValue(), 3);  // ellipse
  EXPECT_EQ(Text(members[2]), "two");
  EXPECT_EQ(FillOf(members[1]), "4F81BD");
  EXPECT_EQ(Warnings().find("graphic frame"), std::string::npos) << Warnings();

  // Saved as a group of shapes; nothing of the diagram's parts is written.
  Save();
  const fs::path slide = SavedSlide();
  EXPECT_EQ(XPath(slide, "count(//" + L("graphicFrame") + ")"), "0");
  // The rectangle is written along with the three shapes, which makes four and puts the text
  // "three" in the fourth.
  EXPECT_EQ(XPath(slide, "count(/*/*/" + L("spTree") + "/" + L("grpSp") + "/" + L("sp") + ")"), "4");
  EXPECT_EQ(XPath(slide, "string(//" + L("grpSp") + "/" + L("sp") + "[4]/" + L("txBody") + ")"), "three");
  EXPECT_EQ(Entry(out, "ppt/diagrams/drawing1.xml"), "");
  if (auto shared = vltest::SharedDir()) {
    EXPECT_EQ(Validate(*shared / "schemas" / "ecma376-transitional" / "pml.xsd", slide), "");
  }
}

TEST_F(Frames, ADiagramWithoutUsableDrawingIsAnEmptyFrameWrittenAsARectangle) {
  // The rows break the chain from the frame to its shapes one step later each time: no
  // relationship, a data model that cannot be read, a relationship to a part that is not in the
  // package, and a drawing that is there but empty.
  struct Case {
    const char* name;
    std::vector<Rel> rels;
    std::map<std::string, std::string> parts;
  } cases[] = {
      {"no data model part", {}, {}},
      {"a data model that does not parse", {{"rId2", "diagramData", "../diagrams/data1.xml"}}, {{"ppt/diagrams/data1.xml", "<dgm:dataModel"}}},
      {"a drawing part that is missing",
       {{"rId2", "diagramData", "../diagrams/data1.xml"}, {"rId6", "diagramDrawing", "../diagrams/drawing1.xml"}},
       {{"ppt/diagrams/data1.xml", DataModel("rId6")}}},
      {"a drawing without shapes",
       {{"rId2", "diagramData", "../diagrams/data1.xml"}, {"rId6", "diagramDrawing", "../diagrams/drawing1.xml"}},
       {{"ppt/diagrams/data1.xml", DataModel("rId6")}, {"ppt/diagrams/drawing1.xml", Drawing("")}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Deck deck;
    deck.slideShapes = Frame(5, 100, 50, 300, 200, kRelIds);
    deck.slideRels = c.rels;
    deck.extraParts = c.parts;
    ASSERT_TRUE(Open(deck)) << report.error;
    auto top = TopLevel();
    // The frame still takes its place on the slide with its full bounds, so a diagram that cannot
    // be shown is kept as an object and not dropped.
    ASSERT_EQ(top.size(), 1u) << Warnings();
    EXPECT_EQ(top[0]->GetClientValue(), 75);
    EXPECT_EQ(Bounds(top[0]), "100,50,400,250");
    EXPECT_EQ(Prop(top[0], dgxio::pid::kFilled), 0);
    EXPECT_EQ(Prop(top[0], dgxio::pid::kLine), 0);
    Save();
    const fs::path slide = SavedSlide();
    EXPECT_EQ(XPath(slide, "string(//" + L("sp") + "/" + L("spPr") + "/" + L("prstGeom") + "/@prst)"), "rect");
  }
}

// ---- hostile tables and diagrams ----

TEST_F(Frames, HostileTablesOpenAndSave) {
  std::string cells;
  // The row span is the largest 32-bit integer, so adding even a row index of 1 to it overflows in
  // 32-bit arithmetic. The column span is negative, and three such cells share a grid of one
  // column.
  for (int i = 0; i < 3; ++i) cells += Cell("c", " gridSpan=\"-5\" rowSpan=\"2147483647\"");
  // 2 to the power of 40, which does not fit in 32 bits.
  const std::string huge = std::to_string(1LL << 40);
  struct Case {
    const char* name;
    std::string data;
    // 0 means that the table is left out as a whole: that happens with no rows, and also when one
    // row has no cells although another has. A missing grid alone does not drop the table.
    std::size_t objects;
  } cases[] = {
      {"an empty table", "<a:tbl/>", 0},
      {"a row without cells", Tbl(">", {10}, Tr(10, Cell("a")) + "<a:tr h=\"10\"/>"), 0},
      {"more cells than grid columns, spans out of range", Tbl(">", {10}, Tr(10, cells)), 1},
      {"sizes of -1 and beyond 32 bits",
       "<a:tbl><a:tblPr/><a:tblGrid><a:gridCol w=\"-1\"/><a:gridCol w=\"" + huge + "\"/></a:tblGrid><a:tr h=\"" + huge +
           "\">" + Cell("a") + Cell("b") + "</a:tr><a:tr h=\"-1\">" + Cell("c") + Cell("d") + "</a:tr></a:tbl>",
       1},
      {"no grid", "<a:tbl><a:tr h=\"12700\">" + Cell("a") + "</a:tr></a:tbl>", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Deck deck;
    deck.slideShapes = Frame(5, 10, 10, 100, 100, c.data);
    ASSERT_TRUE(Open(deck)) << report.error;
    auto top = TopLevel();
    EXPECT_EQ(top.size(), c.objects) << Warnings();
    for (CPSlideObject* o : top) {
      CPRectF b = o->GetBounds();
      // The exact place of such a table is left open; what counts is that the sizes do not end as
      // infinity or NaN before the slide is saved.
      EXPECT_TRUE(std::isfinite(b.left) && std::isfinite(b.right) && std::isfinite(b.top) && std::isfinite(b.bottom));
    }
    Save();
  }
}

TEST_F(Frames, ADrawingOfManyShapesOpens) {
  std::string shapes;
  // The shapes lie on a grid of 100 columns and 200 rows, 1 point apart. Their ids start at 1, as
  // 0 is used by the drawing's own root group.
  for (int i = 0; i < 20000; ++i) shapes += DspSp(i + 1, i % 100, i / 100, 5, 5, "s");
  Deck deck;
  deck.slideShapes = Frame(5, 0, 0, 500, 500, kRelIds);
  deck.slideRels = {{"rId2", "diagramData", "../diagrams/data1.xml"}, {"rId6", "diagramDrawing", "../diagrams/drawing1.xml"}};
  deck.extraParts["ppt/diagrams/data1.xml"] = DataModel("rId6");
  deck.extraParts["ppt/diagrams/drawing1.xml"] = Drawing(shapes);
  ASSERT_TRUE(Open(deck)) << report.error;
  auto top = TopLevel();
  ASSERT_EQ(top.size(), 1u);
  // 20000 shapes and the rectangle that stands for the frame. A limit on the number of members, or
  // a shape dropped on the way, would show here.
  EXPECT_EQ(Members(top[0]).size(), 20001u);
}

}  // namespace
