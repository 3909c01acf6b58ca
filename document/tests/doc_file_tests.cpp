// Opening, saving and closing a document file: the route by format, the messages of refused files,
// saving in place and under a new name without losing the file that was there, the question before
// closing, and the summary counts.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <fstream>
#include <sstream>

#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/IPAppServices.h"
#include "document/tests/SlideTestSupport.h"
#include "objects/CPSlideObject.h"
#include "platform/base/Resources.h"
#include "platform/base/UiServices.h"
#include "platform/base/Utf.h"
#include "tests/oracles/PackageWriter.h"
#include "tests/support/ChildRun.h"
#include "tests/support/TestPaths.h"
#include "text/CPText.h"

namespace fs = std::filesystem;

namespace {

const std::string kRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";
const std::string kPmlNs = "http://schemas.openxmlformats.org/presentationml/2006/main";

// Reads the whole file in binary mode, so that bytes can be compared exactly. A file that cannot
// be opened gives an empty string.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces whatever the file held. The temporary stream is closed at the end of its statement, so
// the bytes are in the file before the path is returned, and the call can stand inside a table of
// cases.
fs::path WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
  return p;
}

// Expected texts are looked up by message id, so the tests do not depend on the wording.
std::u16string Str(std::uint32_t id) { return base::LoadStringOrEmpty(id); }

/// The shell as the document sees it, scripted: the standard format lists, the show-only flag, and
/// the file prompt answering from a queue (an empty answer cancels).
struct ScriptedApp : IPAppServices {
  bool showOnly = false;
  int logoEnds = 0;
  std::deque<fs::path> answers;
  struct Prompt {
    fs::path proposed;
    std::uint32_t title;
    std::uint32_t flags;
  };
  std::vector<Prompt> prompts;
  std::vector<fs::path> recent;

  // Uses the standard mapping from path to format, so the tests take the routes that mapping gives
  // and not ones made up here.
  int GetDocFormatFromPath(const fs::path& path) override { return app_services::StandardDocFormat(path); }
  // Records the proposed name first, because the answer overwrites it. An exhausted queue cancels
  // just as an empty path does, but only the path is taken off the queue. A real answer also sets
  // the format that belongs to the chosen name.
  bool DoPromptFileName(fs::path& name, std::uint32_t title, std::uint32_t flags, bool open, int& format) override {
    EXPECT_FALSE(open);
    prompts.push_back({name, title, flags});
    if (answers.empty() || answers.front().empty()) {
      if (!answers.empty()) answers.pop_front();
      return false;
    }
    name = answers.front();
    answers.pop_front();
    format = GetDocFormatFromPath(name);
    return true;
  }
  bool IsShowOnly() override { return showOnly; }
  void EndLogo() override { ++logoEnds; }
  void AddToRecentFileList(const fs::path& path) override { recent.push_back(path); }
};

/// A document that records the show starts and the hints it sends, with the wait cursor's depth.
class RecordingDoc : public CPDoc {
public:
  std::vector<std::int32_t> showStarts;
  // Only notes the start slide, so no show runs during a test.
  void StartSlideShow(std::int32_t start) override { showStarts.push_back(start); }
};

// Each hint adds one entry to both vectors, so the same index gives a hint and the depth of the
// wait cursor at the moment it came. The depth is -1 when no cursor is set.
struct HintLog : IPDocObserver {
  std::vector<std::uint32_t> hints;
  std::vector<int> cursorDepths;
  base::CountingWaitCursor* cursor = nullptr;
  std::int32_t id = 0;
  void OnDocEvent(void*, std::uint32_t hint, std::uintptr_t) override {
    hints.push_back(hint);
    cursorDepths.push_back(cursor ? cursor->depth : -1);
  }
  void SetSite(IPSObserver*) override {}
  std::int32_t* GetIdSlot() override { return &id; }
  bool Saw(std::uint32_t hint) const { return std::count(hints.begin(), hints.end(), hint) > 0; }
};

struct DocFile : ::testing::Test {
  DrawingClasses classes;
  ScriptedApp app;
  base::ScriptedMessageBoxHost* boxes = nullptr;
  base::CountingWaitCursor* cursor = nullptr;
  CPRef<RecordingDoc> doc;
  HintLog log;
  fs::path dir = vltest::TempDir("docfile");

  void SetUp() override {
    RegisterTextBodyClass();
    app_services::Install(&app);
    auto host = std::make_unique<base::ScriptedMessageBoxHost>();
    // The pointer is taken before the host is moved away; afterwards the local unique_ptr is
    // empty.
    boxes = host.get();
    base::SetMessageBoxHost(std::move(host));
    auto wait = std::make_unique<base::CountingWaitCursor>();
    cursor = wait.get();
    base::SetWaitCursor(std::move(wait));
    // Set before the document is made, so that even its first hints record a real depth.
    log.cursor = cursor;
    doc = NewDoc();
  }
  void TearDown() override {
    // The document goes first, while the services it may call are still installed and the log
    // still exists. Only then are the services withdrawn, since `app` is a member of this fixture.
    if (doc) doc->RemoveObserver(&log);
    doc = {};
    app_services::Install(nullptr);
    base::SetMessageBoxHost(nullptr);
    base::SetWaitCursor(nullptr);
  }
  // The log is attached last, so the set-up of slide classes and selection is not observed.
  CPRef<RecordingDoc> NewDoc() {
    auto d = CPRef<RecordingDoc>::Adopt(new RecordingDoc);
    d->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    d->EnsureSelection();
    d->AddObserver(&log);
    return d;
  }
  /// A fresh document in place of the fixture's (as the shell makes one per open).
  void Renew() {
    // The same log serves every document in turn, so it is detached from the old one before the
    // new one is made. Both vectors are emptied together to keep their indices matched. The
    // prompts, answers and counters of `app` are left alone and go on adding up.
    doc->RemoveObserver(&log);
    doc = NewDoc();
    log.hints.clear();
    log.cursorDepths.clear();
  }
  // The file gets `slides` empty slides. The name may include a folder below the test directory,
  // but that folder has to exist already.
  fs::path Deck(const std::string& name, int slides = 1) {
    oracles::DeckSpec spec;
    for (int i = 0; i < slides; ++i) spec.slides.push_back("");
    const fs::path file = dir / name;
    EXPECT_TRUE(oracles::WritePresentation(file, spec));
    return file;
  }
  /// The texts of the boxes shown since the last call.
  std::vector<std::u16string> Shown() {
    std::vector<std::u16string> out;
    for (const auto& s : boxes->shown) out.push_back(s.text);
    boxes->shown.clear();
    return out;
  }
  static std::u16string Filled(std::uint32_t id, const std::vector<std::u16string>& inserts) {
    return base::FormatMessage(Str(id), inserts);
  }
};

// ---- opening ------------------------------------------------------------------------------------

TEST_F(DocFile, PackagesOpenWhateverTheCaseOfTheirExtension) {
  for (const char* name : {"deck.pptx", "DECK.PPTX", "Deck.Pptx", "deck.potx", "deck.POTM", "deck.pptm"}) {
    SCOPED_TRACE(name);
    Renew();
    const fs::path file = Deck(name);
    // Set beforehand, so that the next check proves that opening clears it.
    doc->SetModifiedFlag(true);
    EXPECT_TRUE(doc->OnOpenDocument(file.u16string()));
    EXPECT_FALSE(doc->IsModified());
    ASSERT_FALSE(log.hints.empty());
    EXPECT_EQ(log.hints.back(), CPDoc::kHintOpened);  // once, at the end
    EXPECT_EQ(std::count(log.hints.begin(), log.hints.end(), CPDoc::kHintOpened), 1);
    EXPECT_TRUE(doc->showStarts.empty());
    EXPECT_TRUE(Shown().empty());
    std::u16string shown;
    doc->GetDisplayName(shown);
    EXPECT_EQ(shown, file.u16string());
  }
}

TEST_F(DocFile, ShowFilesStartTheShowOnlyInShowOnlyMode) {
  const struct {
    const char* name;
    bool showOnly;
    bool starts;
  } cases[] = {{"TALK.PPSX", true, true}, {"a.ppsm", true, true},   {"TALK.PPSX", false, false},
               {"a.ppsm", false, false},  {"talk.pptx", true, false}, {"talk.potx", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.showOnly ? " show-only" : " normal"));
    Renew();
    app.showOnly = c.showOnly;
    ASSERT_TRUE(doc->OnOpenDocument(Deck(c.name).u16string()));
    // A show name (.ppsx or .ppsm, in either case) and show-only mode must come together to start
    // the show, once and from slide 0. With just one of the two the file is simply opened.
    EXPECT_EQ(doc->showStarts, c.starts ? std::vector<std::int32_t>{0} : std::vector<std::int32_t>{});
    EXPECT_TRUE(log.Saw(CPDoc::kHintOpened));
  }
}

TEST_F(DocFile, BinaryAndUnknownFormatsAreRefusedAndChangeNothing) {
  // The same bytes go into all five files, so the message can differ only by name: 19201 for .ppt
  // and .pps, 15108 for an unknown or absent extension.
  const std::string bytes = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 a compound file";
  const struct {
    const char* name;
    bool showOnly;
    std::uint32_t message;
  } cases[] = {{"old.ppt", false, 19201}, {"b.PPS", true, 19201}, {"b.pps", false, 19201}, {"notes.txt", false, 15108},
               {"noextension", false, 15108}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Renew();
    app.showOnly = c.showOnly;
    // Gives the document one slide, so that a refusal which emptied or replaced it would show in
    // the count below.
    doc->OnNewDocument();
    log.hints.clear();
    const fs::path file = WriteFile(dir / c.name, bytes);
    EXPECT_FALSE(doc->OnOpenDocument(file.u16string()));
    // The message carries the file name alone, not the whole path.
    EXPECT_EQ(Shown(), std::vector<std::u16string>{Filled(c.message, {fs::path(c.name).u16string()})});
    EXPECT_TRUE(doc->showStarts.empty());
    EXPECT_TRUE(log.hints.empty());
    EXPECT_EQ(doc->GetSlideCount(), 1);  // the new presentation is left as it was
    EXPECT_EQ(ReadFile(file), bytes);
  }
  // `app` is not renewed between the cases, so the calls add up: three binary names give 3, and
  // the two unknown names give none.
  EXPECT_EQ(app.logoEnds, 3);  // the binary refusals close the start-up logo first
}

// Writes the smallest package that shows the strict form: a root relationship and a main part,
// both in the strict namespaces. There are no slides, since the refusal has to come before any
// would be read.
fs::path StrictPackage(const fs::path& file) {
  oracles::PackageWriter w;
  w.AddDefault("xml", "application/xml");
  w.AddDefault("rels", "application/vnd.openxmlformats-package.relationships+xml");
  w.Add("_rels/.rels", "<Relationships xmlns=\"" + kRelNs +
                           "\"><Relationship Id=\"rId1\" Type=\"http://purl.oclc.org/ooxml/officeDocument/"
                           "relationships/officeDocument\" Target=\"ppt/presentation.xml\"/></Relationships>");
  w.Add("ppt/presentation.xml", "<p:presentation xmlns:p=\"http://purl.oclc.org/ooxml/presentationml/main\"/>");
  EXPECT_TRUE(w.Write(file));
  return file;
}

TEST_F(DocFile, ARefusedPackageSaysWhy) {
  // Packages that open no further than their directory, each with the reason shown under 19158.
  const std::string compound = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0');
  // Starts from a good deck, so that the missing end is the only thing wrong with it.
  std::string truncated = ReadFile(Deck("whole.pptx"));
  truncated.resize(truncated.size() - 30);  // the end of the central directory is cut off
  // The main part is there, but no root relationship part points to it, so it cannot be found as
  // the main part.
  oracles::PackageWriter noMain;
  noMain.AddDefault("xml", "application/xml");
  noMain.Add("ppt/presentation.xml", "<p:presentation xmlns:p=\"" + kPmlNs + "\"/>");
  ASSERT_TRUE(noMain.Write(dir / "nomain.pptx"));
  const struct {
    fs::path file;
    std::uint32_t reason;
  } cases[] = {
      {WriteFile(dir / "text.pptx", "just some words, no archive"), 19190},
      {WriteFile(dir / "locked.pptx", compound), 19191},
      {StrictPackage(dir / "strict.pptx"), 19192},
      {dir / "nomain.pptx", 19193},
      {WriteFile(dir / "cut.pptx", truncated), 19194},
      {dir / "absent.pptx", 19195},
  };
  // Each case needs a fresh document and log, or a hint from an earlier case could be taken for
  // one of this case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.filename().string());
    Renew();
    EXPECT_FALSE(doc->OnOpenDocument(c.file.u16string()));
    // The refusal text has two inserts: the file name, then the reason, which is a resource string
    // of its own.
    EXPECT_EQ(Shown(), std::vector<std::u16string>{Filled(19158, {c.file.filename().u16string(), Str(c.reason)})});
    EXPECT_FALSE(log.Saw(CPDoc::kHintOpened));
  }
}

TEST_F(DocFile, TheCorpusRefusalsNameEncryptionAndTheStrictForm) {
  // The macro also declares `shared`, the folder the paths below start from.
  VL_REQUIRE_SHARED(shared);
  const fs::path folder = shared / "corpus" / "powerpoint";
  const std::pair<const char*, std::uint32_t> cases[] = {{"openxml-sdk__encrypted_pptx.pptx", 19191},
                                                         {"openxml-sdk__strict-Photo-Album3.pptx", 19192},
                                                         {"openxml-sdk__strict-2D-Area-Charts.pptx", 19192}};
  for (const auto& [name, reason] : cases) {
    SCOPED_TRACE(name);
    Renew();
    EXPECT_FALSE(doc->OnOpenDocument((folder / name).u16string()));
    EXPECT_EQ(Shown(), std::vector<std::u16string>{Filled(19158, {fs::path(name).u16string(), Str(reason)})});
  }
}

TEST_F(DocFile, ALongPathOpensAndSaves) {
  fs::path folder = dir;
  while (folder.native().size() < 560) folder /= std::string(60, 'd');
  fs::create_directories(folder);
  // The 6 taken off is one separator and the five characters of .pptx. With a folder path of 570
  // characters the name gets 24 letters, and 570 + 1 + 24 + 5 = 600.
  const fs::path file = folder / (std::string(600 - folder.native().size() - 6, 'f') + ".pptx");
  ASSERT_EQ(file.native().size(), 600u);
  oracles::DeckSpec spec;
  spec.slides = {""};
  ASSERT_TRUE(oracles::WritePresentation(file, spec));
  ASSERT_TRUE(doc->OnOpenDocument(file.u16string()));
  // DoFileSave writes to the document's path name; the empty prompt list below shows that it did
  // not ask for another one.
  doc->SetPathName(file.u16string());
  doc->SetModifiedFlag(true);
  EXPECT_TRUE(doc->DoFileSave());
  EXPECT_FALSE(doc->IsModified());
  EXPECT_TRUE(app.prompts.empty());
  Renew();
  EXPECT_TRUE(doc->OnOpenDocument(file.u16string()));
  EXPECT_TRUE(Shown().empty());

  // A file name as long as the file system allows saves too (the writer's temporary name is kept short).
  const fs::path longName = dir / (std::string(250, 'n') + ".pptx");
  // 250 letters and .pptx make 255 bytes, the usual limit for one name on Linux file systems.
  EXPECT_TRUE(doc->SaveToPath(longName, false));
  EXPECT_TRUE(Shown().empty());
  EXPECT_TRUE(fs::exists(longName));
}

// ---- saving ---------------------------------------------------------------------------------------

TEST_F(DocFile, SaveAsAsksWithTheTitlesFirstWordAndMakesTheNameTheDocuments) {
  doc->OnNewDocument();
  // Only the first word goes into the proposed name, so the space, the later word and the # do not
  // appear in it.
  doc->SetTitle(u"Quarterly review#2");
  doc->SetModifiedFlag(true);
  const fs::path target = dir / "chosen.pptx";
  app.answers = {target};
  ASSERT_TRUE(doc->DoSave(nullptr, true));
  ASSERT_EQ(app.prompts.size(), 1u);
  EXPECT_EQ(app.prompts[0].proposed, fs::path("Quarterly.pptx"));
  EXPECT_EQ(app.prompts[0].title, CPDoc::kTitleSaveAs);
  EXPECT_EQ(app.prompts[0].flags, 0x8806u);
  EXPECT_EQ(doc->GetPathName(), target.u16string());
  EXPECT_EQ(app.recent, std::vector<fs::path>{target});
  EXPECT_FALSE(doc->IsModified());
  EXPECT_TRUE(log.Saw(CPDoc::kHintSaved));
  // The hint of the save came while the wait cursor was shown; it is gone afterwards.
  const auto at = std::find(log.hints.begin(), log.hints.end(), CPDoc::kHintSaved) - log.hints.begin();
  // The index of the hint also finds the cursor depth at that moment: 1 means a single wait cursor
  // was up, and 0 below that it was taken down again.
  EXPECT_EQ(log.cursorDepths[static_cast<std::size_t>(at)], 1);
  EXPECT_EQ(cursor->depth, 0);

  // A cancelled dialog saves nothing.
  doc->SetModifiedFlag(true);
  // An empty path is the scripted way to cancel the dialog.
  app.answers = {fs::path()};
  EXPECT_FALSE(doc->DoSave(nullptr, true));
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(app.prompts.back().proposed, target);  // the document's own name is proposed now
}

TEST_F(DocFile, ACopyKeepsTheDocumentsNameAndItsChanges) {
  doc->OnNewDocument();
  const fs::path own = Deck("own.pptx");
  doc->SetPathName(own.u16string());
  doc->SetModifiedFlag(true);
  const fs::path copy = dir / "copy.pptx";
  app.answers = {copy};
  // With false as the second argument DoSave writes a copy: the dialog has another title, and
  // neither the path name nor the modified flag changes.
  ASSERT_TRUE(doc->DoSave(nullptr, false));
  EXPECT_EQ(app.prompts.at(0).title, CPDoc::kTitleSaveCopy);
  EXPECT_TRUE(fs::exists(copy));
  EXPECT_EQ(doc->GetPathName(), own.u16string());
  EXPECT_TRUE(doc->IsModified());  // the document's own file still lacks the changes
  ASSERT_TRUE(doc->SaveCopyToPath(dir / "copy2.pptx"));
  EXPECT_TRUE(doc->IsModified());
  // Unlike SaveCopyToPath above, this makes the target the document's own file, so the name
  // changes and the modified flag is cleared.
  ASSERT_TRUE(doc->SaveToPath(dir / "moved.pptx", false));
  EXPECT_EQ(doc->GetPathName(), (dir / "moved.pptx").u16string());
  EXPECT_FALSE(doc->IsModified());
}

TEST_F(DocFile, AFailedSaveAsKeepsTheOldFileAndSaysWhy) {
  doc->OnNewDocument();
  // The bytes of a real deck serve as the old content, so that any overwriting shows in the
  // comparison.
  const std::string old = ReadFile(Deck("keep.pptx"));
  const struct {
    const char* name;
    std::uint32_t reason;  // under 19158
  } cases[] = {{"over.pptm", 19197}, {"over.PPSM", 19197}, {"over.potm", 19197}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = WriteFile(dir / c.name, old);
    doc->SetModifiedFlag(true);
    app.answers = {file};
    // The three macro formats are refused on saving with reason 19197, whatever the case of the
    // extension.
    EXPECT_FALSE(doc->DoSave(nullptr, true));
    EXPECT_EQ(Shown(), std::vector<std::u16string>{Filled(19158, {fs::path(c.name).u16string(), Str(c.reason)})});
    EXPECT_EQ(ReadFile(file), old);
    EXPECT_TRUE(doc->IsModified());
    // A name from a failed save must not stick, or the next plain save would go to that file.
    EXPECT_TRUE(doc->GetPathName().empty());
  }
  // The binary formats: nothing is written at all.
  const fs::path ppt = WriteFile(dir / "over.ppt", old);
  EXPECT_FALSE(doc->SaveToPath(ppt, false));
  // This message stands alone with the file name as its one insert; it is not wrapped in 19158 as
  // the failures above are.
  EXPECT_EQ(Shown(), std::vector<std::u16string>{Filled(19202, {u"over.ppt"})});
  EXPECT_EQ(ReadFile(ppt), old);

  // A writer that fails part-way (the file-size limit stops it) leaves the old file as it was.
  const fs::path target = WriteFile(dir / "limited.pptx", old);
  // The size limit must bind only the child process, or the test run itself would be unable to
  // write. The child reports by its returned string, empty when all went well, because a failed
  // expectation there would not be counted in the parent.
  auto outcome = vltest::RunInChild(
      [&]() -> std::string {
        if (doc->SaveToPath(target, false)) return "the save succeeded";
        const auto shown = Shown();
        // Looks for the reason inside the text, since it appears as an insert of a longer message.
        if (shown.size() != 1 || shown[0].find(Str(19199)) == std::u16string::npos)
          return "not the write failure: " + (shown.empty() ? std::string() : base::Utf16ToUtf8(shown[0]));
        return doc->IsModified() ? "" : "no longer modified";
      },
      {.fileSize = 512});
  EXPECT_EQ(outcome.Failure(), "");
  // Read in the parent, after the child has ended and without its size limit.
  EXPECT_EQ(ReadFile(target), old);
  // Nothing of the failed saves is left beside the files.
  for (const auto& e : fs::directory_iterator(dir)) EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

TEST_F(DocFile, ASaveIntoAFolderThatBecameReadOnlyKeepsTheOldFile) {
  doc->OnNewDocument();
  const fs::path folder = dir / "ro";
  fs::create_directories(folder);
  const std::string old = ReadFile(Deck("ro/deck.pptx"));
  const fs::path file = folder / "deck.pptx";
  // The child may give up root below and become another user, who needs the search permission on
  // this directory to reach the folder inside it.
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  // The folder can still be listed and entered, but no file can be created, renamed or removed in
  // it.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  auto outcome = vltest::RunInChild([&]() -> std::string {
    // Permission bits do not stop root, so the child becomes an ordinary user. The group is
    // changed first, because after setuid the process would no longer be allowed to change it.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return "could not drop privileges";
    doc->SetModifiedFlag(true);
    if (doc->SaveToPath(file, false)) return "the save succeeded";
    const auto shown = Shown();
    if (shown != std::vector<std::u16string>{Filled(19158, {u"deck.pptx", Str(19198)})})
      return "wrong message: " + (shown.empty() ? std::string() : base::Utf16ToUtf8(shown[0]));
    return doc->IsModified() ? "" : "no longer modified";
  });
  // Write permission is given back before the checks, so that the folder's contents can be removed
  // afterwards.
  fs::permissions(folder, fs::perms::owner_all);
  EXPECT_EQ(outcome.Failure(), "");
  EXPECT_EQ(ReadFile(file), old);
}

/// In a child: a private mount namespace with a small file system at `folder`. "" when it is there.
std::string SmallDisk(const fs::path& folder, std::size_t bytes) {
  // Needs rights that a test run often lacks. Failures here come back with a "skip:" prefix, which
  // the callers pass on so that the parent can skip the test instead of failing it.
  if (::unshare(CLONE_NEWNS) != 0) return "skip: no mount namespace";
  // Without this, a mount made below could spread to the namespace of the parent and be left
  // there.
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "skip: mounts not private";
  const std::string options = "size=" + std::to_string(bytes);
  if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) return "skip: no tmpfs";
  return "";
}

TEST_F(DocFile, AFullDiskGivesItsOwnMessage) {
  doc->OnNewDocument();
  const fs::path disk = dir / "disk";
  fs::create_directories(disk);
  const std::string old = "the previous file";
  auto outcome = vltest::RunInChild([&]() -> std::string {
    if (std::string s = SmallDisk(disk, 64 * 1024); !s.empty()) return s;
    // The old file has to be written before the disk is filled, while there is still room for it.
    const fs::path file = WriteFile(disk / "deck.pptx", old);
    // Fill the disk but for a few bytes.
    {
      std::ofstream fill(disk / "fill", std::ios::binary);
      const std::string block(1024, 'x');
      // At most 200 blocks of 1 KiB are tried on a disk of 64 KiB, so the stream fails well before
      // the loop runs out. Flushing after each block makes that failure visible at once instead of
      // leaving it in the buffer.
      for (int i = 0; i < 200 && fill; ++i) fill << block << std::flush;
    }
    doc->SetModifiedFlag(true);
    if (doc->SaveToPath(file, false)) return "the save succeeded";
    // The full-disk text is shown as it is, without the file name or the frame of 19158.
    if (Shown() != std::vector<std::u16string>{Str(14604)}) return "not the full-disk message";
    if (ReadFile(file) != old) return "the old file changed";
    return doc->IsModified() ? "" : "no longer modified";
  });
  // rfind from position 0 tests for a prefix. The skip has to be declared here, in the parent,
  // where the test framework sees it.
  if (outcome.report.rfind("skip:", 0) == 0) GTEST_SKIP() << outcome.report;
  EXPECT_EQ(outcome.Failure(), "");
}

TEST_F(DocFile, FullDiskStatusesMapToTheirMessages) {
  // The name matters for one status only: STG_E_MEDIUMFULL gives 17487 for a .TMP file and 14604
  // otherwise, while ERROR_DISK_FULL gives 14604 for both. A general failure falls back to the
  // message id passed in.
  const struct {
    const char* path;
    HRESULT status;
    std::uint32_t message;
  } cases[] = {{"a.pptx", STG_E_MEDIUMFULL, 14604},
               {"a.TMP", STG_E_MEDIUMFULL, 17487},
               {"a.pptx", HRESULT_FROM_WIN32(ERROR_DISK_FULL), 14604},
               {"a.tmp", HRESULT_FROM_WIN32(ERROR_DISK_FULL), 14604},
               {"a.pptx", E_FAIL, 19158}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    doc->ReportSaveLoadException(c.path, c.status, true, 19158, u"why");
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    // Only 19158 has inserts to fill, the name and the reason; the full-disk messages are compared
    // as plain strings.
    EXPECT_EQ(shown[0], c.message == 19158 ? Filled(19158, {base::Utf8ToUtf16(c.path), u"why"}) : Str(c.message));
  }
  // Loading: the readers of known formats report their own failures.
  doc->ReportSaveLoadException("a.pptx", E_FAIL, false, 19158);
  EXPECT_TRUE(Shown().empty());
  // For an extension with no known format the report is 15108, not the 19158 passed in.
  doc->ReportSaveLoadException("a.doc", E_FAIL, false, 19158);
  EXPECT_EQ(Shown(), std::vector<std::u16string>{Filled(15108, {u"a.doc"})});
}

TEST_F(DocFile, SaveInPlaceAsksForANewNameWhereTheFileMayNotBeWritten) {
  doc->OnNewDocument();
  // Read-only: 19162, then Save As.
  const fs::path ro = Deck("readonly.pptx");
  const std::string old = ReadFile(ro);
  // Write permission is removed for everyone, which is what message 19162 reports before the new
  // name is asked for.
  fs::permissions(ro, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  doc->SetPathName(ro.u16string());
  doc->SetModifiedFlag(true);
  app.answers = {dir / "elsewhere.pptx"};
  EXPECT_TRUE(doc->DoFileSave());
  EXPECT_EQ(Shown(), std::vector<std::u16string>{Str(19162)});
  ASSERT_EQ(app.prompts.size(), 1u);
  EXPECT_EQ(app.prompts[0].title, CPDoc::kTitleSaveAs);
  EXPECT_EQ(ReadFile(ro), old);
  // The document moves to the file chosen in the dialog, and the read-only one keeps its bytes.
  EXPECT_EQ(doc->GetPathName(), (dir / "elsewhere.pptx").u16string());

  // Format 5 is never saved in place.
  const fs::path macro = Deck("macro.pptm");
  doc->SetPathName(macro.u16string());
  app.answers = {fs::path()};
  EXPECT_FALSE(doc->DoFileSave());
  // The prompts are not cleared between the parts of this test: the cancelled dialogs bring the
  // total to 2 and then 3, and it stays at 3 when the last file is saved in place.
  EXPECT_EQ(app.prompts.size(), 2u);
  EXPECT_TRUE(Shown().empty());

  // A file that is gone: Save As.
  doc->SetPathName((dir / "gone.pptx").u16string());
  app.answers = {fs::path()};
  EXPECT_FALSE(doc->DoFileSave());
  EXPECT_EQ(app.prompts.size(), 3u);

  // A writable file is saved in place, without a prompt.
  const fs::path plain = Deck("plain.pptx");
  doc->SetPathName(plain.u16string());
  doc->SetModifiedFlag(true);
  EXPECT_TRUE(doc->DoFileSave());
  EXPECT_EQ(app.prompts.size(), 3u);
  EXPECT_FALSE(doc->IsModified());
}

TEST_F(DocFile, SaveInPlaceOfAFileThatCannotBeOpenedForWritingSaysItIsLocked) {
  doc->OnNewDocument();
  const fs::path disk = dir / "rodisk";
  fs::create_directories(disk);
  auto outcome = vltest::RunInChild([&]() -> std::string {
    if (std::string s = SmallDisk(disk, 1 << 20); !s.empty()) return s;
    const fs::path file = disk / "deck.pptx";
    oracles::DeckSpec spec;
    if (!oracles::WritePresentation(file, spec)) return "no deck";
    // The deck is written first and the disk made read-only afterwards. The permission bits of the
    // file are unchanged, so it is opening it for writing that fails, which gives 19163 and not
    // 19162.
    if (::mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return "skip: no remount";
    doc->SetPathName(file.u16string());
    doc->SetModifiedFlag(true);
    // The dialog that follows the message is cancelled, so DoFileSave must answer false and leave
    // exactly one prompt behind.
    app.answers = {fs::path()};
    if (doc->DoFileSave()) return "saved";
    if (Shown() != std::vector<std::u16string>{Str(19163)}) return "not the locked message";
    return app.prompts.size() == 1 ? "" : "no Save As prompt";
  });
  if (outcome.report.rfind("skip:", 0) == 0) GTEST_SKIP() << outcome.report;
  EXPECT_EQ(outcome.Failure(), "");
}

// ---- closing --------------------------------------------------------------------------------------

TEST_F(DocFile, ANeverSavedDocumentIsAskedOnceAndNoIsNotAskedAgain) {
  doc->OnNewDocument();
  doc->SetTitle(u"Presentation1");
  doc->SetModifiedFlag(true);
  boxes->answers = {base::MessageAnswer::No};
  // True means that the document may close. Answering No gives that too, without any save.
  EXPECT_TRUE(doc->SaveModified());
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].text, Filled(14974, {u"Presentation1"}));
  EXPECT_EQ(boxes->shown[0].buttons, base::MessageButtons::YesNo);
  EXPECT_TRUE(doc->SaveModified());
  EXPECT_EQ(boxes->shown.size(), 1u);  // not asked again
  EXPECT_TRUE(app.prompts.empty());
  // The flag is still set, so it is the remembered No, and not a cleared flag, that kept the
  // second call from asking.
  EXPECT_TRUE(doc->IsModified());
}

TEST_F(DocFile, YesSavesThroughSaveAsAndANamedDocumentIsSavedWithoutAsking) {
  doc->OnNewDocument();
  doc->SetTitle(u"Presentation1");
  doc->SetModifiedFlag(true);
  boxes->answers = {base::MessageAnswer::Yes};
  app.answers = {dir / "first.pptx"};
  EXPECT_TRUE(doc->SaveModified());
  EXPECT_FALSE(doc->IsModified());
  EXPECT_TRUE(fs::exists(dir / "first.pptx"));
  // Called to throw away the Yes/No question, so that the later check sees only boxes from the
  // second round.
  Shown();
  doc->SetModifiedFlag(true);
  // The document now has a path name, so it is saved there directly: no question, and the prompt
  // count stays at one.
  EXPECT_TRUE(doc->SaveModified());
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(app.prompts.size(), 1u);
  EXPECT_FALSE(doc->IsModified());
}

TEST_F(DocFile, ClosingAfterAFailedSaveKeepsTheDocumentOpenAndModified) {
  doc->OnNewDocument();
  const fs::path macro = Deck("named.pptm");
  doc->SetPathName(macro.u16string());
  doc->SetModifiedFlag(true);
  // Format 5 goes to Save As; the name chosen there cannot be written.
  app.answers = {dir / "again.pptm"};
  // False tells the caller not to close, since the changes are not yet in any file.
  EXPECT_FALSE(doc->SaveModified());
  EXPECT_TRUE(doc->IsModified());
  // A single box also shows that a document with a name gets no Yes/No question first.
  EXPECT_EQ(Shown().size(), 1u);  // the save failure
  // The question runs again next time (no flag is left set).
  app.answers = {fs::path()};
  EXPECT_FALSE(doc->SaveModified());
  EXPECT_EQ(app.prompts.size(), 2u);
}

// Kept at namespace scope, so that the hook's lambda can reach it without capturing anything.
int g_spellingEnds = 0;

TEST_F(DocFile, ClosingEndsTheSpellingCheckAndTellsTheObservers) {
  doc->OnNewDocument();
  log.hints.clear();
  // Installing a hook returns the one before it, which is put back straight after the close so
  // that later tests are not counted here.
  auto previous = app_services::SetEndSpellingCheckHook([] { ++g_spellingEnds; });
  doc->OnCloseDocument();
  app_services::SetEndSpellingCheckHook(previous);
  EXPECT_EQ(g_spellingEnds, 1);
  EXPECT_TRUE(log.Saw(CPDoc::kHintClosing));
  EXPECT_EQ(doc->OnGetEmbeddedItem(), nullptr);
}

// ---- the summary ----------------------------------------------------------------------------------

TEST_F(DocFile, TheSummaryCountsSlidesNotesTextAndHiddenSlides) {
  // The title slide and the two slides added after it make the three expected below.
  doc->OnNewDocument();
  doc->NewSlide(2, false, false);
  doc->NewSlide(2, false, false);
  CPSlide* second = doc->Slides().GetAt(1).get();
  second->GetAnimationSettings().SetHidden(1);
  // The hidden slide also gets the notes page, so one slide is counted under both headings.
  ASSERT_NE(doc->CreateNotesPage(second), nullptr);
  // A text box on the first slide.
  CPSlide* first = doc->Slides().GetAt(0).get();
  CPRef<CPSlideObject> box;
  const CPRectF bounds(36, 36, 300, 100);
  first->CreateObjectWithBounds(box, 1, &bounds, 0);
  ASSERT_TRUE(box);
  first->AppendObject(box);
  ASSERT_TRUE(box->EnsureText());
  auto* text = dynamic_cast<CPText*>(box->GetText());
  ASSERT_NE(text, nullptr);
  // The carriage return separates paragraphs, so this is two paragraphs with 3 + 2 = 5 words. The
  // totals below equal these numbers, so the empty placeholders and the notes page add nothing.
  text->AssignText(u"Hello big world\rsecond line");
  // The counts are brought up to date by this call, so it has to come after all the changes and
  // before the summary is read.
  doc->UpdateSummaryInfo();
  const CPSummaryInfo& s = doc->GetSummaryInfo();
  EXPECT_EQ(s.slides, 3);
  EXPECT_EQ(s.hiddenSlides, 1);
  EXPECT_EQ(s.notes, 1);
  EXPECT_EQ(s.paragraphs, 2);
  EXPECT_EQ(s.words, 5);
  EXPECT_EQ(s.multimediaClips, 0);
  std::u16string name;
  // The expected format name is taken from the page setup itself, and the last check makes sure
  // that two empty names do not pass as equal.
  doc->Settings().PageSetup().GetPageSizeName(name);
  EXPECT_EQ(s.presentationFormat, name);
  EXPECT_FALSE(name.empty());
}

}  // namespace

namespace {

TEST_F(DocFile, PartsThatCannotBeReadGiveOneWarningAfterTheOpen) {
  oracles::PackageWriter w;
  w.AddDefault("xml", "application/xml");
  w.AddDefault("rels", "application/vnd.openxmlformats-package.relationships+xml");
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  w.Add("_rels/.rels", "<Relationships xmlns=\"" + kRelNs + "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                           "officeDocument\" Target=\"ppt/presentation.xml\"/></Relationships>");
  // A main part with just the two page sizes, and no slides or masters, is enough for the open to
  // succeed.
  w.Add("ppt/presentation.xml", "<p:presentation xmlns:p=\"" + kPmlNs + "\"><p:sldSz cx=\"9144000\" cy=\"6858000\"/>"
                                "<p:notesSz cx=\"6858000\" cy=\"9144000\"/></p:presentation>");
  w.Add("ppt/_rels/presentation.xml.rels",
        "<Relationships xmlns=\"" + kRelNs + "\"><Relationship Id=\"rId1\" Type=\"" + rel +
            "presProps\" Target=\"presProps.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel +
            "tableStyles\" Target=\"tableStyles.xml\"/></Relationships>");
  // Both parts are reachable through the relationships above but are not well-formed XML: here a
  // tag is never closed, and the next part has no markup at all.
  w.Add("ppt/presProps.xml", "<p:presentationPr xmlns:p=\"" + kPmlNs + "\"><unclosed");
  w.Add("ppt/tableStyles.xml", "not xml at all");
  ASSERT_TRUE(w.Write(dir / "parts.pptx"));
  EXPECT_TRUE(doc->OnOpenDocument((dir / "parts.pptx").u16string()));
  const auto shown = Shown();
  ASSERT_EQ(shown.size(), 1u);  // one warning, naming both parts
  // With an empty second insert the expected text stops where the list of parts begins, so it is
  // compared as a prefix. The part names are then looked for one by one, which leaves their order
  // open.
  EXPECT_EQ(shown[0].rfind(Filled(19200, {u"parts.pptx", u""}), 0), 0u);
  EXPECT_NE(shown[0].find(u"/ppt/tableStyles.xml"), std::u16string::npos);
  EXPECT_NE(shown[0].find(u"/ppt/presProps.xml"), std::u16string::npos);
  EXPECT_EQ(std::count(log.hints.begin(), log.hints.end(), CPDoc::kHintOpened), 1);
}

}  // namespace

namespace {

TEST_F(DocFile, SlideSizesOutOfRangeAreClampedThroughOpenSaveAndOpen) {
  // The saved package is read with this program further down, so without it the test is skipped.
  if (!vltest::HaveProgram("unzip")) GTEST_SKIP() << "unzip missing";
  // Sizes in the file are in EMU, 12700 to a point, so 6858000 is 540 points. The widths 0 and the
  // height 100 are raised to 72 points. The width 51206401 is one more than 4032 x 12700 =
  // 51206400 and is lowered to 4032.
  const struct {
    long long cx, cy;
    std::int32_t width, height;  // points
  } cases[] = {{0, 6858000, 72, 540}, {9144000, 100, 720, 72}, {51206401, 6858000, 4032, 540}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cx);
    Renew();
    oracles::DeckSpec spec;
    spec.cx = c.cx;
    spec.cy = c.cy;
    spec.slides = {""};
    ASSERT_TRUE(oracles::WritePresentation(dir / "size.pptx", spec));
    ASSERT_TRUE(doc->OnOpenDocument((dir / "size.pptx").u16string()));
    EXPECT_EQ(doc->PageSetup().width, c.width);
    EXPECT_EQ(doc->PageSetup().height, c.height);
    ASSERT_TRUE(doc->SaveToPath(dir / "resaved.pptx", false));
    // Looks at the written XML directly. Opening the file again would not be enough, since the
    // reader clamps and could hide a wrong value.
    const std::string xml = vltest::RunCommand("unzip -p '" + (dir / "resaved.pptx").string() + "' ppt/presentation.xml");
    EXPECT_NE(xml.find("cx=\"" + std::to_string(c.width * 12700) + "\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("cy=\"" + std::to_string(c.height * 12700) + "\""), std::string::npos) << xml;
    // A new document, so that the sizes checked next can only come from the saved file.
    Renew();
    ASSERT_TRUE(doc->OnOpenDocument((dir / "resaved.pptx").u16string()));
    EXPECT_EQ(doc->PageSetup().width, c.width);
    EXPECT_EQ(doc->PageSetup().height, c.height);
  }
}

}  // namespace
