// Import and export runs and the two entry points: what a run makes first, what it answers when
// anything fails, and that a failed save leaves the file that was there as it was.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "platform/xml/Sbind.h"
#include "pptx/PackageIO.h"
#include "pptx/tests/Fixtures.h"
#include "pptx/tests/StandInPages.h"
#include "tests/support/ChildRun.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;
using namespace pptxtest;

namespace {

// The order of the members matters: use is given the address of pages, so pages has to be
// constructed before it and destroyed after it. Members are destroyed in reverse order, which
// gives just that.
struct Runs : ::testing::Test, DocFixture {
  StandInFactory pages;
  UsePages use{&pages};
  fs::path dir = vltest::TempDir("runs");

  /// A document with one master and two slides.
  void Fill() {
    doc->OnNewDocument();
    doc->NewSlide(2, true, false);
  }
  // Writes a package with one master, one layout and one slide, each no more than what Root makes.
  // Master and layout name each other, and the slide names the layout. Targets are relative to the
  // part that holds the relationship, hence the "../" in those between the folders.
  fs::path SmallDeck() {
    PackageSpec spec;
    spec.presentation = "<p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/></p:sldMasterIdLst>"
                        "<p:sldIdLst><p:sldId id=\"256\" r:id=\"rId2\"/></p:sldIdLst>";
    spec.presentationRels = {{"rId1", "slideMaster", "slideMasters/slideMaster1.xml"},
                             {"rId2", "slide", "slides/slide1.xml"}};
    spec.parts["ppt/slideMasters/slideMaster1.xml"] = {Root("sldMaster"), {{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"}}};
    spec.parts["ppt/slideLayouts/slideLayout1.xml"] = {Root("sldLayout"), {{"rId1", "slideMaster", "../slideMasters/slideMaster1.xml"}}};
    spec.parts["ppt/slides/slide1.xml"] = {Root("sld"), {{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"}}};
    fs::path file = dir / "small.pptx";
    // EXPECT and not ASSERT: a fatal assertion needs a function that returns void, and this one
    // returns the path.
    EXPECT_TRUE(WritePackage(file, spec));
    return file;
  }
};

TEST_F(Runs, APackageWithoutAMainPartImportsNothing) {
  // A package that opens without an officeDocument relationship.
  auto empty = opc::zip_package(dir / "empty.pptx", opc::OpenMode::create);
  msoxie::RunReport report;
  EXPECT_FALSE(msoxie::RunImport(&site, empty, &report));
  EXPECT_FALSE(report.error.empty());
  // The run must fail before it asks for a page, so the factory's log is still empty.
  EXPECT_TRUE(pages.log.calls.empty());

  // Through the door: the document is reset first (the default master and text style), then the
  // open fails.
  EXPECT_TRUE(Masters().empty());
  fs::path noMain = dir / "nomain.pptx";
  oracles::PackageWriter w;
  w.AddDefault("xml", "application/xml");
  // The presentation part is in the package, but no _rels/.rels is written, so no relationship
  // leads to it.
  w.Add("ppt/presentation.xml", "<p:presentation xmlns:p=\"" + kPmlNs + "\"/>");
  ASSERT_TRUE(w.Write(noMain));
  // Set by hand so that the check for an unmodified document after the failed load means
  // something: the reset has to clear the flag even though the open fails.
  doc->SetModifiedFlag(true);
  EXPECT_FALSE(msoxie::LoadPresentation(&site, noMain, &report));
  EXPECT_FALSE(report.error.empty());
  EXPECT_EQ(Masters().size(), 1u);  // reset: the default master
  EXPECT_NE(doc->GetDefaultTextStyle(), nullptr);
  EXPECT_FALSE(doc->IsModified());
  // Whatever the load suspends of the undo history has to be resumed on the failure path as well,
  // or the count would stay above zero.
  EXPECT_FALSE(doc->UndoHistory().SuspendCount() != 0);

  // One that leads to a missing part: the same.
  oracles::PackageWriter missing;
  missing.AddDefault("xml", "application/xml");
  missing.Add("_rels/.rels", RelsXml({{"rId1", "officeDocument", "ppt/presentation.xml"}}));
  ASSERT_TRUE(missing.Write(dir / "missing.pptx"));
  // Kept for its address only. It is compared after the load and not dereferenced, as the reset
  // replaces the style.
  const CPTextStyle* style = doc->GetDefaultTextStyle();
  EXPECT_FALSE(msoxie::LoadPresentation(&site, dir / "missing.pptx", &report));
  EXPECT_NE(doc->GetDefaultTextStyle(), style);  // reset: a fresh default text style

  // A file that is no package leaves the document alone.
  const auto before = Masters().size();
  EXPECT_FALSE(msoxie::LoadPresentation(&site, WriteFile(dir / "not.pptx", "not a zip"), &report));
  EXPECT_EQ(Masters().size(), before);
}

TEST_F(Runs, AnExceptionOfAPageFailsTheRun) {
  const fs::path deck = SmallDeck();
  // Four kinds of throw, one of them an int: that one has no common base with the others and is
  // stopped by nothing but a catch-all handler. The same thrower serves the load and the save half
  // of each round.
  struct Case {
    const char* what;
    std::function<void()> thrower;
  } cases[] = {
      {"layer", [] { throw msoxie::exception("layer"); }},
      {"binding", [] { throw sbind::exception("binding"); }},
      {"other", [] { throw std::runtime_error("other"); }},
      {"anything", [] { throw 42; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pages.onSlideCreate = c.thrower;
    msoxie::RunReport report;
    EXPECT_FALSE(msoxie::LoadPresentation(&site, deck, &report));
    EXPECT_FALSE(report.error.empty());
    EXPECT_FALSE(doc->UndoHistory().SuspendCount() != 0);
    // Cleared before the save half, so that NewSlide and the save below do not run into the load's
    // thrower.
    pages.onSlideCreate = nullptr;

    // The failed load may have left no slide, and without one the save would have no page to throw
    // from.
    if (Slides().empty()) doc->NewSlide(2, true, false);
    pages.onSlideSave = c.thrower;
    com::IoStatus status;
    EXPECT_FALSE(msoxie::SavePresentation(&site, dir / "thrown.pptx", &status, &report));
    EXPECT_EQ(status.code, E_FAIL);
    EXPECT_FALSE(fs::exists(dir / "thrown.pptx"));
    pages.onSlideSave = nullptr;
  }
  EXPECT_EQ(LiveStandIns(), 0);
}

TEST_F(Runs, TheExportMakesTheMainPartFirstWithItsTypeByExtension) {
  Fill();
  // The content type follows the extension whatever its case: "DECK.PPTX" and "Show.PpSx" get the
  // types of their lower-case forms.
  struct Case {
    const char* file;
    const char* type;
  } cases[] = {
      {"a.pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml"},
      {"b.ppsx", "application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml"},
      {"c.potx", "application/vnd.openxmlformats-officedocument.presentationml.template.main+xml"},
      {"DECK.PPTX", "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml"},
      {"Show.PpSx", "application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Set again in each round, since the successful save before it has cleared the flag.
    doc->SetModifiedFlag(true);
    // Starts at 123 so that the 0 found afterwards can only have been written by the save.
    com::IoStatus status{123};
    ASSERT_TRUE(msoxie::SavePresentation(&site, dir / c.file, &status));
    EXPECT_EQ(status.code, 0);
    EXPECT_FALSE(doc->IsModified());
    // Opens the saved file anew, so the checks below look at what is on disk and not at the state
    // of the run.
    auto pkg = opc::zip_package(dir / c.file);
    ASSERT_TRUE(pkg->valid()) << base::Utf16ToUtf8(pkg->error_message());
    ASSERT_FALSE(pkg->parts().empty());
    opc::Part* main = pkg->part(u"/ppt/presentation.xml");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(pkg->parts().front(), main);  // made before every other part
    EXPECT_EQ(base::Utf16ToUtf8(main->content_type().str()), c.type);
    // The package has one relationship of its own, and it leads to the main part.
    ASSERT_EQ(pkg->relationships().count(), 1u);
    EXPECT_EQ(pkg->relationships().item(0)->target_part(), main);
    EXPECT_EQ(base::Utf16ToUtf8(pkg->default_content_type(u"png").str()), "image/png");
    EXPECT_EQ(base::Utf16ToUtf8(pkg->default_content_type(u"xml").str()), "application/xml");
    EXPECT_EQ(base::Utf16ToUtf8(pkg->default_content_type(u"rels").str()),
              "application/vnd.openxmlformats-package.relationships+xml");
  }
  // The main part is the first part the run makes: before any page asked for one.
  EXPECT_EQ(pages.log.calls.front().rfind("save master", 0), 0u);
}

TEST_F(Runs, TheStructurePartsValidate) {
  VL_REQUIRE_SHARED(shared);
  if (!vltest::HaveProgram("xmllint") || !vltest::HaveProgram("unzip")) GTEST_SKIP() << "xmllint or unzip missing";
  Fill();
  // Gives the master a layout to point to, as its relationship part is among those validated
  // below.
  pages.layoutsPerMaster = 1;
  ASSERT_TRUE(msoxie::SavePresentation(&site, dir / "s.pptx", nullptr));
  const fs::path opc = shared / "schemas" / "opc";
  // Pairs each package entry with the schema it has to satisfy: the content types have one of
  // their own, the three relationship parts share the other.
  const std::pair<const char*, const char*> parts[] = {
      {"[Content_Types].xml", "opc-contentTypes.xsd"},
      {"_rels/.rels", "opc-relationships.xsd"},
      {"ppt/_rels/presentation.xml.rels", "opc-relationships.xsd"},
      {"ppt/slideMasters/_rels/slideMaster1.xml.rels", "opc-relationships.xsd"}};
  for (auto [entry, xsd] : parts) {
    SCOPED_TRACE(entry);
    const std::string bytes = Entry(dir / "s.pptx", entry);
    // An entry that is not in the package is reported here, ahead of any schema error about an
    // empty file.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(Validate(opc / xsd, WriteFile(dir / "part.xml", bytes)), "");
  }
}

TEST_F(Runs, AFailedSaveLeavesTheFileAsItWas) {
  Fill();
  const std::string old = "the previous file";
  struct Case {
    const char* name;
    bool touchesStatus;
  } cases[] = {{"deck.pptm", false}, {"deck.ppsm", false}, {"deck.potm", false}, {"deck.PPTM", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path file = WriteFile(dir / c.name, old);
    // 77 is a marker. These extensions are refused without the status being written, whereas the
    // page that throws further down leaves E_FAIL in it.
    com::IoStatus status{77};
    msoxie::RunReport report;
    // The document still has unsaved changes after a refused save, so the flag has to stay set.
    doc->SetModifiedFlag(true);
    EXPECT_FALSE(msoxie::SavePresentation(&site, file, &status, &report));
    EXPECT_EQ(status.code, 77);  // not touched
    EXPECT_FALSE(report.error.empty());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(ReadFile(file), old);
  }

  // A page that throws while the package is written.
  fs::path file = WriteFile(dir / "over.pptx", old);
  pages.onSlideSave = [] { throw std::runtime_error("refused"); };
  com::IoStatus status;
  EXPECT_FALSE(msoxie::SavePresentation(&site, file, &status));
  EXPECT_EQ(status.code, E_FAIL);
  EXPECT_EQ(ReadFile(file), old);
  pages.onSlideSave = nullptr;
  // Nothing of the failed saves is left beside the files.
  for (const auto& e : fs::directory_iterator(dir)) {
    // The folder may hold the four deck files and over.pptx and nothing else, so a temporary file
    // left by a failed save shows up by its name.
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(name.rfind("deck.", 0) == 0 || name == "over.pptx") << name;
  }
}

TEST_F(Runs, ASaveIntoAReadOnlyFolderReportsTheStatus) {
  Fill();
  const fs::path ro = dir / "ro";
  fs::create_directories(ro);
  const fs::path file = WriteFile(ro / "deck.pptx", "the previous file");
  // The child may run as another user, which still has to pass through this folder to reach the
  // read-only one inside; execute permission for others allows that.
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  // The file itself is readable for others and writable for its owner. The folder around it loses
  // its write permission in the next step, after the file has been created in it.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                          fs::perms::others_read | fs::perms::others_exec);
  // Root writes anywhere: the save then runs as an unprivileged user in a child.
  auto outcome = vltest::RunInChild([&]() -> std::string {
    // The group has to go first: once the user id is dropped, the process no longer has the right
    // to change its group.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return "could not drop privileges";
    com::IoStatus status;
    msoxie::RunReport report;
    if (msoxie::SavePresentation(&site, file, &status, &report)) return "the save succeeded";
    // Failure codes are negative, so zero or more would mean that the save failed without
    // reporting a status.
    if (status.code >= 0) return "no failure status: " + std::to_string(status.code);
    if (report.error.empty()) return "no message";
    return "";
  });
  // Gives the owner write permission back, so that the folder's contents can be removed again.
  fs::permissions(ro, fs::perms::owner_all);
  EXPECT_EQ(outcome.Failure(), "");
  EXPECT_EQ(ReadFile(file), "the previous file");
}

}  // namespace
