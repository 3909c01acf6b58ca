// The presentation part: the pages it makes on import and in which order, the slide size both
// ways, and the package it lays out on export.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder
#include <gtest/gtest.h>

#include "drawingml/Theme.h"
#include "pptx/PackageIO.h"
#include "pptx/Presentation.h"
#include "pptx/Resources.h"
#include "pptx/Task.h"
#include "pptx/tests/Fixtures.h"
#include "pptx/tests/StandInPages.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;
using namespace pptxtest;
using Strings = std::vector<std::string>;

namespace {

struct PresentationPart : ::testing::Test, DocFixture {
  StandInFactory pages;
  // It holds the address of pages, so pages has to be declared above it: members are destroyed in
  // reverse order, and use goes before the factory it points to.
  UsePages use{&pages};
  fs::path dir = vltest::TempDir("presentation");

  /// Two masters (the first with two layouts, the second with one), a notes master and slides that
  /// the list names in another order than their part numbers.
  PackageSpec Deck(const std::string& slideList, const std::string& extra = "") {
    // The master list names rId9, which has no relationship below, between the two real masters.
    // An import must pass over it, so two masters are expected although the list has three
    // entries.
    PackageSpec spec;
    spec.presentation =
        "<p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/><p:sldMasterId id=\"2147483652\" r:id=\"rId9\"/>"
        "<p:sldMasterId id=\"2147483660\" r:id=\"rId2\"/></p:sldMasterIdLst>"
        "<p:notesMasterIdLst><p:notesMasterId r:id=\"rId3\"/></p:notesMasterIdLst>"
        "<p:sldIdLst>" + slideList + "</p:sldIdLst>" + extra;
    // The relationship ids run rId4 to rId7 for slide1 to slide4. A test picks the slide order by
    // the order in which its slideList uses them; a slide whose id is left out of the list is not
    // imported.
    spec.presentationRels = {{"rId1", "slideMaster", "slideMasters/slideMaster1.xml"},
                             {"rId2", "slideMaster", "slideMasters/slideMaster2.xml"},
                             {"rId3", "notesMaster", "notesMasters/notesMaster1.xml"},
                             {"rId4", "slide", "slides/slide1.xml"},
                             {"rId5", "slide", "slides/slide2.xml"},
                             {"rId6", "slide", "slides/slide3.xml"},
                             {"rId7", "slide", "slides/slide4.xml"}};
    spec.parts["ppt/slideMasters/slideMaster1.xml"] = {
        Root("sldMaster"),
        {{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"}, {"rId2", "slideLayout", "../slideLayouts/slideLayout2.xml"}}};
    spec.parts["ppt/slideMasters/slideMaster2.xml"] = {Root("sldMaster"),
                                                       {{"rId1", "slideLayout", "../slideLayouts/slideLayout3.xml"}}};
    // Each layout links back to the master that lists it above: 1 and 2 to slideMaster1, 3 to
    // slideMaster2. The two directions have to agree when a layout is added.
    for (int i = 1; i <= 3; ++i)
      spec.parts["ppt/slideLayouts/slideLayout" + std::to_string(i) + ".xml"] = {
          Root("sldLayout"), {{"rId1", "slideMaster", std::string("../slideMasters/slideMaster") + (i < 3 ? "1" : "2") + ".xml"}}};
    spec.parts["ppt/notesMasters/notesMaster1.xml"] = {Root("notesMaster"), {}};
    spec.parts["ppt/slides/slide1.xml"] = {Root("sld"), {{"rId1", "slideLayout", "../slideLayouts/slideLayout2.xml"}}};
    spec.parts["ppt/slides/slide2.xml"] = {Root("sld"), {{"rId1", "slideLayout", "../slideLayouts/slideLayout3.xml"}}};
    spec.parts["ppt/slides/slide3.xml"] = {Root("sld"), {}};  // no layout: placed on the first master
    spec.parts["ppt/slides/slide4.xml"] = {Root("sld"), {{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"}}};
    return spec;
  }
  // Writes the spec to deck.pptx and loads it into the fixture's document. Without a report from
  // the caller, a failed open is itself a test failure and prints the error; with one, the result
  // is left to the caller, which is how a test can expect a failure.
  bool Open(const PackageSpec& spec, msoxie::RunReport* report = nullptr) {
    fs::path file = dir / "deck.pptx";
    // EXPECT and not ASSERT, because the fatal form returns without a value and cannot be used in
    // a function that returns bool.
    EXPECT_TRUE(WritePackage(file, spec));
    msoxie::RunReport own;
    if (!report) report = &own;
    bool ok = msoxie::LoadPresentation(&site, file, report);
    if (!ok && report == &own) ADD_FAILURE() << "open failed: " << own.error;
    return ok;
  }
};

// Of the seven entries four are kept: 300/rId5 (slide2), 256/rId4 (slide1), 302/rId6 (slide3) and
// 303/rId7 (slide4). Entry 300/rId6 is dropped for its repeated id, yet it must not use up slide3,
// which still comes in under id 302. Entry 301/rId5 is dropped because slide2 has been taken
// already.
TEST_F(PresentationPart, PagesAreLoadedThenMadeInListOrder) {
  // rId9 names nothing; the slide with id 300 comes twice, slide2's part twice under two ids.
  ASSERT_TRUE(Open(Deck("<p:sldId id=\"300\" r:id=\"rId5\"/><p:sldId id=\"257\" r:id=\"rId9\"/>"
                        "<p:sldId id=\"256\" r:id=\"rId4\"/><p:sldId id=\"300\" r:id=\"rId6\"/>"
                        "<p:sldId id=\"301\" r:id=\"rId5\"/><p:sldId id=\"302\" r:id=\"rId6\"/>"
                        "<p:sldId id=\"303\" r:id=\"rId7\"/>")));
  // All loads come before the first create, and both passes go masters, notes master, slides. For
  // slide3 the log shows no layout and no master; its place on the first master shows only in the
  // document checks further down.
  EXPECT_EQ(pages.log.calls,
            (Strings{"load master /ppt/slideMasters/slideMaster1.xml id=2147483648",
                     "load master /ppt/slideMasters/slideMaster2.xml id=2147483660",
                     "load notes /ppt/notesMasters/notesMaster1.xml",
                     "load slide /ppt/slides/slide2.xml layout=/ppt/slideLayouts/slideLayout3.xml "
                     "master=/ppt/slideMasters/slideMaster2.xml",
                     "load slide /ppt/slides/slide1.xml layout=/ppt/slideLayouts/slideLayout2.xml "
                     "master=/ppt/slideMasters/slideMaster1.xml",
                     "load slide /ppt/slides/slide3.xml layout=- master=-",
                     "load slide /ppt/slides/slide4.xml layout=/ppt/slideLayouts/slideLayout1.xml "
                     "master=/ppt/slideMasters/slideMaster1.xml",
                     "create master /ppt/slideMasters/slideMaster1.xml",
                     "create master /ppt/slideMasters/slideMaster2.xml",
                     "create notes /ppt/notesMasters/notesMaster1.xml",
                     "create slide /ppt/slides/slide2.xml", "create slide /ppt/slides/slide1.xml",
                     "create slide /ppt/slides/slide3.xml", "create slide /ppt/slides/slide4.xml"}));
  EXPECT_EQ(LiveStandIns(), 0);

  // The document: four slides in list order; the one without a layout on the first master; the
  // default master and the unused layouts gone.
  const auto slides = Slides();
  ASSERT_EQ(slides.size(), 4u);
  const auto masters = Masters();
  std::vector<CPSlide*> tops;
  // Masters() holds layouts as well as masters. A layout has a master of its own, so the pages
  // without one are the real masters, in document order.
  for (CPSlide* m : masters)
    if (!m->GetMaster()) tops.push_back(m);
  ASSERT_EQ(tops.size(), 2u);
  // Climbs from a slide through its layout to the page that has no master above it. The result is
  // null if the slide has no master at all.
  auto top = [](CPSlide* s) {
    CPSlide* m = s->GetMaster();
    while (m && m->GetMaster()) m = m->GetMaster();
    return m;
  };
  // The slides follow the list, so slides[0] is slide2, whose slideLayout3 belongs to the second
  // master. The others are slide1, slide3 and slide4, all under the first.
  EXPECT_EQ(top(slides[0]), tops[1]);
  EXPECT_EQ(top(slides[1]), tops[0]);
  EXPECT_EQ(top(slides[2]), tops[0]);
  EXPECT_EQ(top(slides[3]), tops[0]);
  EXPECT_EQ(masters.size(), 5u);  // two masters and the three layouts the slides use
}

// Two degrees of failure: a broken presentation part fails the whole open with an error, while a
// broken properties part leaves the open successful with a warning that names the part.
TEST_F(PresentationPart, APresentationPartThatDoesNotParseFailsTheOpen) {
  PackageSpec spec = Deck("");
  // Both elements are left open, so the text is not well-formed XML.
  spec.presentation = "<p:presentation xmlns:p=\"" + kPmlNs + "\"><p:sldIdLst>";
  msoxie::RunReport report;
  EXPECT_FALSE(Open(spec, &report));
  EXPECT_NE(report.error.find("presentation part"), std::string::npos) << report.error;

  // A page part that does not parse is the page's business; the parts that fail are listed for one
  // warning after the open (here the presentation properties).
  spec = Deck("<p:sldId id=\"256\" r:id=\"rId4\"/>");
  spec.presentationRels.push_back({"rId8", "presProps", "presProps.xml"});
  spec.parts["ppt/presProps.xml"] = {"<p:presentationPr", {}};
  // The report is the one the failed open has already used. The exact count of one below therefore
  // also requires that no warning from that first open is left in it.
  EXPECT_TRUE(Open(spec, &report));
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_NE(report.warnings[0].find("/ppt/presProps.xml"), std::string::npos) << report.warnings[0];
}

// Both theme parts get the same text, so the different pointers below show that themes are told
// apart by part and not by content.
TEST_F(PresentationPart, OneThemeItemPerThemePart) {
  const std::string theme =
      "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"T\"><a:themeElements/></a:theme>";
  auto pkg = opc::zip_package(dir / "t.pptx", opc::OpenMode::create);
  opc::Part* main = pkg->create_part(u"/ppt/presentation.xml", u"application/xml");
  opc::Part* t1 = pkg->create_part(u"/ppt/theme/theme1.xml", u"application/xml");
  opc::Part* t2 = pkg->create_part(u"/ppt/theme/theme2.xml", u"application/xml");
  WriteText(t1, theme);
  WriteText(t2, theme);
  // The task is held by the reference taken here until the Release at the end. The presentation
  // and its themes hang below the task's root item and are not used after that.
  auto* task = new vlo::FINAL_ref_count<msoxie::Task>(&site, pkg);
  task->AddRef();
  auto* p = new msoxie::Presentation(task->GetRootItem(), main);
  dgxio::Theme* a = p->GetTheme(t1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(p->GetTheme(t1), a);
  EXPECT_NE(p->GetTheme(t2), a);
  // A null part gives a null theme and adds no entry, so the count below stays at two.
  EXPECT_EQ(p->GetTheme(nullptr), nullptr);
  EXPECT_EQ(p->themes.size(), 2u);
  task->Release();
}

// The expected page setup after an import: width and height are in points, while p:sldSz is in
// EMU, 12700 to the point.
struct SizeCase {
  const char* sldSz;  // the p:sldSz element, or "" for none
  std::int32_t index, width, height;
};

// For the first row 9144000 / 12700 = 720 and 6858000 / 12700 = 540. One EMU more, as in the
// 9144001 row, still gives 720. In the clamped row 60000000 becomes 51206400, which is 4032
// points, and 100 becomes 914400, which is 72. The widescreen types and a missing type all give
// index 8.
TEST_F(PresentationPart, SlideSizesOnImport) {
  const SizeCase cases[] = {
      {"<p:sldSz cx=\"9144000\" cy=\"6858000\" type=\"screen4x3\"/>", 12, 720, 540},
      {"<p:sldSz cx=\"12192000\" cy=\"6858000\" type=\"screen16x9\"/>", 8, 960, 540},
      {"<p:sldSz cx=\"12192000\" cy=\"6858000\" type=\"screen16x10\"/>", 8, 960, 540},
      {"<p:sldSz cx=\"9906000\" cy=\"6858000\" type=\"custom\"/>", 8, 780, 540},
      {"<p:sldSz cx=\"10287000\" cy=\"6858000\"/>", 8, 810, 540},
      {"<p:sldSz cx=\"9906000\" cy=\"6858000\" type=\"A4\"/>", 2, 780, 540},
      {"<p:sldSz cx=\"9144001\" cy=\"6858000\" type=\"screen4x3\"/>", 12, 720, 540},
      {"<p:sldSz cx=\"60000000\" cy=\"100\"/>", 8, 4032, 72},  // clamped into the schema's range
      {"<p:sldSz cx=\"12192000\"/>", 1, 100, 200},             // half a size: the page setup is kept
      {"", 1, 100, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sldSz);
    // The same document serves every row. Setting an unlikely size first keeps a row from passing
    // on the size left by the row before, and lets the last two rows show that nothing was
    // touched.
    doc->Settings().PageSetup().SetStandardSize(1, 100, 200);
    ASSERT_TRUE(Open(Deck("<p:sldId id=\"256\" r:id=\"rId4\"/>", c.sldSz)));
    const auto& setup = doc->Settings().PageSetup();
    EXPECT_EQ(setup.GetPageSize(), c.index);
    EXPECT_EQ(setup.GetWidth(), c.width);
    EXPECT_EQ(setup.GetHeight(), c.height);
  }
}

// Every page size index from 0 to 13 must survive the way to a type and back. The other direction
// is not one to one: 15 and 16 also read as index 8. Outside the table the index lookup returns an
// empty optional and the type lookup returns -1.
TEST_F(PresentationPart, SlideSizeTypeTables) {
  for (std::int32_t index = 0; index <= 13; ++index) {
    auto type = msoxie::PageSizeToSlideSizeType(index);
    ASSERT_TRUE(type) << index;
    EXPECT_EQ(msoxie::SlideSizeTypeToPageSize(*type), index);
  }
  EXPECT_FALSE(msoxie::PageSizeToSlideSizeType(14));
  EXPECT_FALSE(msoxie::PageSizeToSlideSizeType(-1));
  EXPECT_EQ(msoxie::SlideSizeTypeToPageSize(15), 8);
  EXPECT_EQ(msoxie::SlideSizeTypeToPageSize(16), 8);
  EXPECT_EQ(msoxie::SlideSizeTypeToPageSize(17), -1);
  EXPECT_EQ(msoxie::SlideSizeTypeToPageSize(0), -1);
}

// ---- export ----

struct Saved : PresentationPart {
  fs::path file = dir / "saved.pptx";
  fs::path part = dir / "part.xml";
  // Skipping in SetUp also keeps the test body from running, so the tests below can rely on both
  // programs and on a document with two slides.
  void SetUp() override {
    if (!vltest::HaveProgram("xmllint") || !vltest::HaveProgram("unzip")) GTEST_SKIP() << "xmllint or unzip missing";
    doc->OnNewDocument();  // one master, slide 1
    doc->NewSlide(2, true, false);
  }
  // Also extracts the presentation part, which X and P read, so their answers describe the latest
  // Save. A failed ASSERT leaves only this function, not the test that called it.
  void Save() {
    com::IoStatus status;
    msoxie::RunReport report;
    ASSERT_TRUE(msoxie::SavePresentation(&site, file, &status, &report)) << report.error;
    WriteFile(part, Entry(file, "ppt/presentation.xml"));
  }
  std::string X(const std::string& path) { return XPath(part, path); }
  /// count(...) or string(...) of a path below p:presentation.
  std::string P(const std::string& call) {
    // Splits after the first bracket and puts the root step in between: count(x) becomes count(/
    // then the presentation step, then /x). The call must therefore begin with its function, and
    // the path must be relative.
    const auto open = call.find('(') + 1;
    return X(call.substr(0, open) + "/" + L("presentation") + "/" + call.substr(open));
  }
};

TEST_F(Saved, SlidesAndTheirNotesAreNumberedByEditorId) {
  Save();
  EXPECT_EQ(P("count(" + L("sldIdLst") + "/" + L("sldId") + ")"), "2");
  EXPECT_EQ(P("string(" + L("sldIdLst") + "/" + L("sldId") + "[1]/@id)"), "256");
  EXPECT_EQ(P("string(" + L("sldIdLst") + "/" + L("sldId") + "[2]/@id)"), "257");
  // Each r:id names the slide part of the same number.
  const std::string rels = Entry(file, "ppt/_rels/presentation.xml.rels");
  fs::path relsFile = WriteFile(dir / "rels.xml", rels);
  for (int i = 1; i <= 2; ++i) {
    // The element has a plain id and an r:id. Asking for an id attribute with a namespace picks
    // the relationship id without needing a prefix bound in the query.
    std::string rid = P("string(" + L("sldIdLst") + "/" + L("sldId") + "[" + std::to_string(i) + "]/@*[local-name()='id' and namespace-uri()!=''])");
    EXPECT_EQ(XPath(relsFile, "string(/" + L("Relationships") + "/" + L("Relationship") + "[@Id='" + rid + "']/@Target)"),
              "slides/slide" + std::to_string(i) + ".xml");
    EXPECT_FALSE(Entry(file, "ppt/slides/_rels/slide" + std::to_string(i) + ".xml.rels").empty());
    EXPECT_NE(Entry(file, "ppt/slides/_rels/slide" + std::to_string(i) + ".xml.rels").find("notesSlide" + std::to_string(i) + ".xml"),
              std::string::npos);
  }
  // The slides have notes parts, but nothing in this test asks for the notes master, so neither
  // its list nor its part may be written.
  EXPECT_EQ(P("count(" + L("notesMasterIdLst") + ")"), "0");
  EXPECT_TRUE(Entry(file, "ppt/notesMasters/notesMaster1.xml").empty());
  EXPECT_EQ(P("count(" + L("sldMasterIdLst") + "/" + L("sldMasterId") + ")"), "1");
  EXPECT_EQ(P("string(" + L("sldMasterIdLst") + "/" + L("sldMasterId") + "/@id)"), "2147483649");
  // 540 by 720 points: 540 * 12700 = 6858000 and 720 * 12700 = 9144000.
  EXPECT_EQ(P("string(" + L("notesSz") + "/@cx)"), "6858000");
  EXPECT_EQ(P("string(" + L("notesSz") + "/@cy)"), "9144000");
  EXPECT_EQ(P("count(" + L("defaultTextStyle") + ")"), "1");
  // The order of the first pass, then the parts' writes.
  EXPECT_EQ(pages.log.calls, (Strings{"save master /ppt/slideMasters/slideMaster1.xml",
                                      "save slide /ppt/slides/slide1.xml master=/ppt/slideMasters/slideMaster1.xml",
                                      "save slide /ppt/slides/slide2.xml master=/ppt/slideMasters/slideMaster1.xml",
                                      "write master /ppt/slideMasters/slideMaster1.xml",
                                      "write slide /ppt/slides/slide1.xml", "write slide /ppt/slides/slide2.xml"}));
  EXPECT_EQ(LiveStandIns(), 0);
}

TEST_F(Saved, ANotesMasterGetsItsPartAndList) {
  // More than a check: asking for the notes master here is what sets this case apart from the one
  // above, where none is written.
  ASSERT_NE(doc->GetNotesMaster(), nullptr);
  Save();
  EXPECT_EQ(P("count(" + L("notesMasterIdLst") + "/" + L("notesMasterId") + ")"), "1");
  EXPECT_EQ(pages.log.With("save notes"), Strings{"save notes /ppt/notesMasters/notesMaster1.xml"});
  EXPECT_EQ(pages.log.With("write notes"), Strings{"write notes /ppt/notesMasters/notesMaster1.xml"});
}

// Two masters with two layouts each give parts 1 to 4. The numbering must not start again at the
// second master, or its layouts would take the names of the first master's; hence slideLayout4
// among the relationships of slideMaster2.
TEST_F(Saved, LayoutPartsAreNumberedAcrossThePackage) {
  doc->CreateDefaultMaster();
  pages.layoutsPerMaster = 2;
  Save();
  EXPECT_EQ(pages.log.With("layout part"),
            (Strings{"layout part /ppt/slideLayouts/slideLayout1.xml", "layout part /ppt/slideLayouts/slideLayout2.xml",
                     "layout part /ppt/slideLayouts/slideLayout3.xml", "layout part /ppt/slideLayouts/slideLayout4.xml"}));
  EXPECT_NE(Entry(file, "ppt/slideMasters/_rels/slideMaster2.xml.rels").find("slideLayout4.xml"), std::string::npos);
  EXPECT_EQ(P("count(" + L("sldMasterIdLst") + "/" + L("sldMasterId") + ")"), "2");
}

// types is indexed by page size, so its order has to match the index values.
TEST_F(Saved, SlideSizesOnExport) {
  const char* types[] = {"35mm", "A3", "A4", "B4ISO", "B4JIS", "B5ISO", "B5JIS",
                         "banner", "custom", "hagakiCard", "ledger", "letter", "screen4x3", "overhead"};
  for (std::int32_t index = 0; index <= 13; ++index) {
    SCOPED_TRACE(index);
    auto& setup = doc->Settings().PageSetup();
    // Index 8 is reached by setting width and height by hand. The numbers equal those of the other
    // rows, so the custom type comes from the way the size was set and not from its value.
    if (index == 8) {
      setup.SetWidth(720);
      setup.SetHeight(540);
    } else {
      setup.SetStandardSize(index, 720, 540);
    }
    Save();
    EXPECT_EQ(P("string(" + L("sldSz") + "/@type)"), types[index]);
    EXPECT_EQ(P("string(" + L("sldSz") + "/@cx)"), "9144000");
    EXPECT_EQ(P("string(" + L("sldSz") + "/@cy)"), "6858000");
  }
  // A size outside the schema's range is written at its end.
  doc->Settings().PageSetup().SetWidth(5000);
  Save();
  EXPECT_EQ(P("string(" + L("sldSz") + "/@cx)"), "51206400");
}

TEST_F(Saved, WrittenPartsValidate) {
  VL_REQUIRE_SHARED(shared);
  // Asks for the notes master so that its list is in the part that gets validated.
  ASSERT_NE(doc->GetNotesMaster(), nullptr);
  Save();
  const fs::path schemas = shared / "schemas" / "ecma376-transitional";
  EXPECT_EQ(Validate(schemas / "pml.xsd", part), "");
  EXPECT_EQ(Validate(schemas / "pml.xsd", WriteFile(dir / "props.xml", Entry(file, "ppt/presProps.xml"))), "");
  const std::string styles = Entry(file, "ppt/tableStyles.xml");
  const auto resource = msoxie::TableStylesResource();
  EXPECT_EQ(styles, std::string(reinterpret_cast<const char*>(resource.data()), resource.size()));
  // The comparison above takes both sides from the same resource and would still hold if that
  // resource changed. The fixed size catches such a change.
  EXPECT_EQ(styles.size(), 182u);
  fs::path stylesFile = WriteFile(dir / "styles.xml", styles);
  EXPECT_EQ(Validate(schemas / "dml-main.xsd", stylesFile), "");
  EXPECT_EQ(XPath(stylesFile, "string(/" + L("tblStyleLst") + "/@def)"), "{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}");
  const std::string types = Entry(file, "[Content_Types].xml");
  EXPECT_NE(types.find("tableStyles+xml"), std::string::npos);
  EXPECT_NE(types.find("presProps+xml"), std::string::npos);
}

}  // namespace
