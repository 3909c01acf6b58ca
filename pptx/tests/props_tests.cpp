// The presentation properties: p:showPr into the document's show settings and back.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder
#include <gtest/gtest.h>

#include <algorithm>

#include "pptx/Presentation.h"
#include "pptx/PresentationProps.h"
#include "pptx/Task.h"
#include "pptx/tests/StandInPages.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;
using namespace pptxtest;

namespace {

// Only the opening tag; ImportText adds the closing one. The a prefix is declared for the colour
// elements inside p:penClr.
const std::string kPresPrOpen = "<p:presentationPr xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
                                "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">";

/// One run over a package holding a presProps part: read it into the document, or write the
/// document's settings into a new part.
struct PropsRun : DocFixture {
  vlo::smart_pointer<opc::Package> pkg;
  vlo::FINAL_ref_count<msoxie::Task>* task = nullptr;
  msoxie::Presentation* presentation = nullptr;

  // Without a package it makes an empty one. With one, as in the corpus test, it uses the
  // presentation part found under the usual name and creates that part only if there is none. The
  // presentation part itself is not loaded here.
  explicit PropsRun(vlo::smart_pointer<opc::Package> p = {}) {
    pkg = p ? p : opc::zip_package(vltest::TempDir("props") / "p.pptx", opc::OpenMode::create);
    task = new vlo::FINAL_ref_count<msoxie::Task>(&site, pkg);
    task->AddRef();
    opc::Part* main = pkg->part(u"/ppt/presentation.xml");
    if (!main) main = pkg->create_part(u"/ppt/presentation.xml", u"application/xml");
    presentation = new msoxie::Presentation(task->GetRootItem(), main);
  }
  // Gives back the reference taken in the constructor. What Export returned is a copied string and
  // may outlive the run.
  ~PropsRun() { task->Release(); }
  CPSlideShowSettings& Show() { return doc->Settings().ShowSettings(); }

  // Load has to come before FinishLoad. The part may be null, which is the case of a presentation
  // without properties.
  void Import(opc::Part* part) {
    auto* props = new msoxie::PresentationProps(presentation, part);
    props->Load();
    props->FinishLoad();
  }
  // The part name is fixed, so this is meant to be called once for each run.
  void ImportText(const std::string& showPr) {
    opc::Part* part = pkg->create_part(u"/ppt/presProps.xml", u"application/xml");
    WriteText(part, kPresPrOpen + showPr + "</p:presentationPr>");
    Import(part);
  }
  /// The written part's bytes.
  std::string Export() {
    // The counter gives each export a new part name (out1.xml, out2.xml), so a presProps part
    // already in the package is not written over.
    opc::Part* part = pkg->create_part(u"/ppt/out" + base::Utf8ToUtf16(std::to_string(++written)) + u".xml",
                                       u"application/xml");
    auto* props = new msoxie::PresentationProps(presentation, part);
    // Collect takes the settings from the document before Save writes them, so a test has to
    // change the settings before it calls Export.
    props->Collect();
    props->Save();
    auto data = part->content()->data();
    return std::string(reinterpret_cast<const char*>(data.data()), data.size());
  }
  int written = 0;
};

// flags is the whole flag word after the import. pen has red in the lowest byte, so the file's
// 00FF80 is 0x80FF00 here and 255 is pure red.
struct ImportCase {
  const char* showPr;
  std::uint32_t flags;
  std::int32_t restart, first, last;
  std::uint32_t pen;
};

// A new document starts at 0x1, timings on. Reading p:showPr adds 0x40 unless showNarration is
// true, hence 0x41 for an empty element. Further bits are 0x2 animation off, 0x4 slide range, 0x10
// browse, 0x20 kiosk, 0x80 loop and 0x100 scrollbar. A plain p:browse thus gives 0x1 + 0x10 + 0x40
// + 0x100 = 0x151.
TEST(PresentationProperties, ShowSettingsFromTheFile) {
  const ImportCase cases[] = {
      {"", 0x1, 0, 0, 0, 255},  // no p:showPr: the settings stay
      {"<p:showPr/>", 0x41, 0, 0, 0, 255},
      {"<p:showPr showNarration=\"1\" useTimings=\"0\" showAnimation=\"0\" loop=\"1\"/>", 0x82, 0, 0, 0, 255},
      {"<p:showPr><p:browse/></p:showPr>", 0x151, 0, 0, 0, 255},
      {"<p:showPr><p:browse showScrollbar=\"0\"/></p:showPr>", 0x51, 0, 0, 0, 255},
      {"<p:showPr><p:kiosk restart=\"0\"/></p:showPr>", 0x61, 0, 0, 0, 255},
      {"<p:showPr><p:kiosk restart=\"300000\"/></p:showPr>", 0x61, 300000, 0, 0, 255},
      {"<p:showPr><p:present/><p:sldRg st=\"2\" end=\"5\"/></p:showPr>", 0x45, 0, 2, 5, 255},
      {"<p:showPr><p:sldRg st=\"2\"/></p:showPr>", 0x41, 0, 0, 0, 255},
      {"<p:showPr><p:custShow id=\"0\"/></p:showPr>", 0x41, 0, 0, 0, 255},
      {"<p:showPr><p:penClr><a:srgbClr val=\"00FF80\"/></p:penClr></p:showPr>", 0x41, 0, 0, 0, 0x80FF00},
      {"<p:showPr><p:penClr><a:prstClr val=\"blue\"/></p:penClr></p:showPr>", 0x41, 0, 0, 0, 0xFF0000},
      {"<p:showPr><p:penClr><a:schemeClr val=\"accent1\"/></p:penClr></p:showPr>", 0x41, 0, 0, 0, 255},
      {"<p:showPr><p:penClr/></p:showPr>", 0x41, 0, 0, 0, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.showPr);
    // A new run for every case, so flags and pen colour start from the defaults and not from the
    // case before.
    PropsRun run;
    run.ImportText(c.showPr);
    EXPECT_EQ(run.Show().GetFlags(), c.flags);
    EXPECT_EQ(run.Show().GetRestartTime(), c.restart);
    std::int32_t first = 0, last = 0;
    run.Show().GetRange(first, last);
    // The range counts only while 0x4 is set. In the other rows first and last are fillers that
    // nothing compares, as with a p:sldRg that lacks its end.
    if (c.flags & 0x4) {
      EXPECT_EQ(first, c.first);
      EXPECT_EQ(last, c.last);
    }
    EXPECT_EQ(run.Show().GetPenColor(), c.pen);
  }
}

// The result is the default 0x1 plus the 0x80 set here. Bit 0x40 must not appear: it comes from
// reading a p:showPr, and there is none.
TEST(PresentationProperties, WithoutAPartTheSettingsStay) {
  PropsRun run;
  run.Show().SetFlag(0x80, true);
  run.Import(nullptr);
  EXPECT_EQ(run.Show().GetFlags(), 0x81u);
}

// set changes the settings of a new document; expect then lists what the written element must
// contain.
struct ExportCase {
  const char* what;
  std::function<void(CPSlideShowSettings&)> set;
  std::vector<std::pair<std::string, std::string>> expect;  // XPath below p:showPr → value
};

// The defaults write three children: p:present, p:sldAll and p:penClr. In the named show case 0x8
// outranks the range set just before it, and none of the three slide choices is written. In the
// flags case 0x40 leaves showNarration out instead of writing it as 0.
TEST(PresentationProperties, ShowSettingsIntoTheFile) {
  if (!vltest::HaveProgram("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  const ExportCase cases[] = {
      {"defaults", [](CPSlideShowSettings&) {},
       {{"count(*)", "3"}, {"count(" + L("present") + ")", "1"}, {"count(" + L("sldAll") + ")", "1"},
        {"string(@showNarration)", "1"}, {"count(@loop)", "0"}, {"count(@showAnimation)", "0"}, {"count(@useTimings)", "0"},
        {"string(" + L("penClr") + "/" + L("srgbClr") + "/@val)", "FF0000"}}},
      {"browse", [](CPSlideShowSettings& s) { s.SetFlag(0x10 | 0x100, true); },
       {{"string(" + L("browse") + "/@showScrollbar)", "1"}}},
      {"kiosk", [](CPSlideShowSettings& s) { s.SetFlag(0x20, true); s.SetRestartTime(5000); },
       {{"string(" + L("kiosk") + "/@restart)", "5000"}}},
      {"range", [](CPSlideShowSettings& s) { s.SetRange(3, 7); },
       {{"string(" + L("sldRg") + "/@st)", "3"}, {"string(" + L("sldRg") + "/@end)", "7"}}},
      {"named show", [](CPSlideShowSettings& s) { s.SetRange(3, 7); s.SetFlag(0x8, true); },
       {{"count(" + L("sldAll") + ")", "0"}, {"count(" + L("sldRg") + ")", "0"}, {"count(" + L("custShow") + ")", "0"}}},
      {"flags", [](CPSlideShowSettings& s) { s.SetFlag(0x1, false); s.SetFlag(0x2 | 0x40 | 0x80, true); },
       {{"string(@loop)", "1"}, {"string(@showAnimation)", "0"}, {"string(@useTimings)", "0"},
        {"count(@showNarration)", "0"}}},
      {"pen", [](CPSlideShowSettings& s) { s.SetPenColor(0x80FF00); },
       {{"string(" + L("penClr") + "/" + L("srgbClr") + "/@val)", "00FF80"}}},
  };
  const fs::path dir = vltest::TempDir("props-out");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PropsRun run;
    c.set(run.Show());
    const fs::path file = WriteFile(dir / "p.xml", run.Export());
    for (const auto& [call, value] : c.expect) {
      // count(...) or string(...) of a path below p:showPr
      const auto open = call.find('(') + 1;
      // For count(*) the text up to the bracket is kept, the two parent steps are put in, and the
      // rest follows, so the star counts the children of p:showPr.
      EXPECT_EQ(XPath(file, call.substr(0, open) + "/" + L("presentationPr") + "/" + L("showPr") + "/" + call.substr(open)),
                value)
          << call;
    }
  }
}

// The second run has a document of its own, so bit 0x2 can reach it only through the exported
// text.
TEST(PresentationProperties, AnimationOffSurvivesARoundTrip) {
  PropsRun run;
  run.ImportText("<p:showPr showAnimation=\"0\"/>");
  PropsRun again;
  opc::Part* part = again.pkg->create_part(u"/ppt/presProps.xml", u"application/xml");
  WriteText(part, run.Export());
  again.Import(part);
  EXPECT_EQ(again.Show().GetFlags() & 0x2, 0x2u);
}

/// Every presentation-properties part of the corpus, read and written back: the written p:showPr
/// says what the original says under the reading and writing rules, and validates.
TEST(PresentationProperties, CorpusPartsRoundTrip) {
  VL_REQUIRE_SHARED(shared);
  if (!vltest::HaveProgram("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  const fs::path xsd = shared / "schemas" / "ecma376-transitional" / "pml.xsd";
  const fs::path dir = vltest::TempDir("props-corpus");
  int seen = 0;
  std::vector<fs::path> files, writtenFiles;
  // Matches the start of the extension, so .pptx, .pptm, .potx and .ppsx files are all taken.
  for (const auto& e : fs::recursive_directory_iterator(shared / "corpus"))
    if (e.is_regular_file() && e.path().extension().string().rfind(".p", 0) == 0) files.push_back(e.path());
  // Directory iteration has no fixed order; sorting keeps the numbers in the output file names the
  // same from run to run.
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    auto pkg = opc::zip_package(path);
    if (!pkg->valid()) continue;  // the encrypted one
    opc::Relationship* main = pkg->relationships().first_of_type(
        opc::URI(u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"));
    if (!main || !main->target_part()) continue;  // Strict packages name another type
    opc::Relationship* rel = main->target_part()->relationships().first_of_type(
        opc::URI(u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/presProps"));
    if (!rel || !rel->target_part()) continue;
    SCOPED_TRACE(path.filename().string());
    ++seen;
    auto data = rel->target_part()->content()->data();
    // in.xml is reused for every file, since it is queried within the same pass. The written files
    // get numbers because they are validated together after the loop.
    const fs::path original = WriteFile(dir / "in.xml", std::string(reinterpret_cast<const char*>(data.data()), data.size()));
    PropsRun run(pkg);
    run.Import(rel->target_part());
    const fs::path written = WriteFile(dir / ("out" + std::to_string(seen) + ".xml"), run.Export());
    writtenFiles.push_back(written);

    const std::string sp = "/" + L("presentationPr") + "/" + L("showPr");
    // One xmllint call per file for everything compared.
    const std::vector<std::string> queries = {
        "count(" + sp + ")",
        "count(" + sp + "/" + L("browse") + ")",
        "count(" + sp + "/" + L("kiosk") + ")",
        "count(" + sp + "/" + L("present") + ")",
        "string(" + sp + "/" + L("browse") + "/@showScrollbar)",
        "count(" + sp + "/" + L("sldRg") + "/@st)",
        "count(" + sp + "/" + L("sldRg") + "/@end)",
        "string(" + sp + "/" + L("sldRg") + "/@st)",
        "string(" + sp + "/" + L("sldRg") + "/@end)",
        "count(" + sp + "/" + L("sldAll") + ")",
        "string(" + sp + "/@loop)",
        "string(" + sp + "/@showNarration)",
        "string(" + sp + "/@showAnimation)",
        "string(" + sp + "/@useTimings)",
        "count(" + sp + "/" + L("penClr") + ")",
        "count(" + sp + "/" + L("penClr") + "/" + L("schemeClr") + ")",
        "string(" + sp + "/" + L("penClr") + "/" + L("srgbClr") + "/@val)",
    };
    // These are positions in queries, so a query added or moved there needs the same change here.
    enum { kShowPr, kBrowse, kKiosk, kPresent, kScroll, kHasSt, kHasEnd, kSt, kEnd, kAll, kLoop, kNarration,
           kAnimation, kTimings, kPen, kPenScheme, kPenRgb };
    const auto in = XPaths(original, queries), out = XPaths(written, queries);
    // The answers are read by position below, so a short list has to stop the test first.
    ASSERT_EQ(in.size(), queries.size());
    // XPath gives an empty string for a missing attribute, which then takes the default passed as
    // absent. Both spellings of true in XML Schema are accepted.
    auto truth = [](const std::string& v, bool absent) { return v.empty() ? absent : (v == "1" || v == "true"); };
    const bool showPr = in[kShowPr] == "1";
    // Show type: browse, else kiosk, else present.
    const int wantType = showPr && in[kBrowse] == "1" ? kBrowse : showPr && in[kKiosk] == "1" ? kKiosk : kPresent;
    // wantType is a position in queries, so it selects both the answer to check and the query to
    // print.
    EXPECT_EQ(out[wantType], "1") << queries[wantType];
    if (wantType == kBrowse) {
      EXPECT_EQ(truth(out[kScroll], true), truth(in[kScroll], true));
    }
    // Range: a whole p:sldRg is kept, anything else is all slides.
    if (showPr && in[kHasSt] == "1" && in[kHasEnd] == "1") {
      EXPECT_EQ(out[kSt], in[kSt]);
      EXPECT_EQ(out[kEnd], in[kEnd]);
    } else {
      EXPECT_EQ(out[kAll], "1");
    }
    // Loop, narration, animation, timings: an absent attribute reads as the layer's default.
    if (showPr) {
      // Compared as truth values and not as text, because the writer leaves out attributes at
      // their default: loop="0" in the original and no loop in the output mean the same. Loop and
      // narration default to false, animation and timings to true.
      EXPECT_EQ(truth(out[kLoop], false), truth(in[kLoop], false));
      EXPECT_EQ(truth(out[kNarration], false), truth(in[kNarration], false));
      EXPECT_EQ(truth(out[kAnimation], true), truth(in[kAnimation], true));
      EXPECT_EQ(truth(out[kTimings], true), truth(in[kTimings], true));
    }
    // Pen colour: an RGB colour as it was; a scheme colour or none leaves the red default.
    std::string wantPen = in[kPenRgb];
    // The output has upper-case hex digits while the original may not. The cast is needed because
    // toupper is undefined for negative char values.
    for (auto& ch : wantPen) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (!showPr || in[kPen] != "1" || in[kPenScheme] == "1") wantPen = "FF0000";
    // Still empty when the pen has a colour of some other kind, such as a preset one; the written
    // value is then not compared.
    if (!wantPen.empty()) {
      EXPECT_EQ(out[kPenRgb], wantPen);
    }
  }
  // Files can be skipped for several reasons above, so this keeps the test from passing when
  // hardly any part was read.
  EXPECT_GT(seen, 20);
  EXPECT_EQ(ValidateAll(xsd, writtenFiles), "");
}

}  // namespace
