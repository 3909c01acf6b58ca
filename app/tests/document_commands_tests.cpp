// The document's commands through the document's route: inserting new slides with the last-kind
// rule, the grid toggles and dialog, page set-up with its undo step and hint, spelling with the real
// speller, and the image and HTML exports with scripted wizards and writers.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/CPGridDlg.h"
#include "app/CPOptionsSheet.h"
#include "app/CPRequests.h"
#include "app/DocumentCommands.h"
#include "app/SlideDialogs.h"
#include "app/tests/SelectionFixture.h"
#include "document/IPDocObserver.h"
#include "objects/CPSpellTextProvider.h"
#include "platform/base/Profile.h"
#include "platform/base/UiServices.h"
#include "platform/spell/Speller.h"
#include "text/CPText.h"

namespace {

using namespace document_command_ids;
using framework::ui::IDCANCEL;
using framework::ui::IDOK;

// Keeps each hint in order of arrival so that a test can ask how often one was sent. The document
// is given the address of a local object, so a test that adds one has to remove it before it
// returns.
struct HintCount final : IPDocObserver {
  std::vector<std::uint32_t> hints;
  // Handed out by address through GetIdSlot, so the observer must not move while it is attached.
  std::int32_t id = -1;
  void OnDocEvent(void*, std::uint32_t h, std::uintptr_t) override { hints.push_back(h); }
  void SetSite(IPSObserver*) override {}
  std::int32_t* GetIdSlot() override { return &id; }
  int Count(std::uint32_t h) const { return static_cast<int>(std::count(hints.begin(), hints.end(), h)); }
};

/// The frame's side panes, recorded.
struct RecordingFrame final : IPDocumentFrame, CSpellUIProviderBase {
  int slidePane = 0, grammarPane = 0, spellPane = 0;
  std::vector<std::u16string> wrong;
  int ended = 0;
  void ActivateSlidePane() override { ++slidePane; }
  void ActivateGrammarPane() override { ++grammarPane; }
  // Returns the frame itself as the speller's user interface, which is how wrong words and the end
  // of a check reach the records below.
  CSpellUIProviderBase* ActivateSpellPane() override {
    ++spellPane;
    return this;
  }
  void onWrongWord(const SpellWrongWord& w) override { wrong.push_back(w.word); }
  void endSpell() override { ++ended; }
};

// Has to be called before the command that opens the dialog, because that command blocks in the
// dialog's own event loop. The zero timer fires inside that loop, finds the active modal widget
// and hands it to act as a T. A dialog of another type fails the assertion.
template <typename T>
void WhenOpen(std::function<void(T&)> act) {
  // The callback is captured by copy: WhenOpen has long returned when the timer fires.
  QTimer::singleShot(0, [act] {
    auto* dlg = dynamic_cast<T*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    act(*dlg);
    // A callback that ended the dialog itself leaves it hidden. Otherwise it is cancelled here, so
    // that the command under test can return.
    if (dlg->isVisible()) dlg->EndDialog(IDCANCEL);
  });
}

// Puts recording objects in place of the frame's panes and the message boxes, then lets tests send
// commands to the document. The frame and the message box host are process-wide settings, so the
// constructor installs them and the destructor takes them out again.
struct DocumentCommands : sel_test::SelectionTest {
  RecordingFrame frame;
  base::ScriptedMessageBoxHost* messages = nullptr;
  DocumentCommands() {
    document_frame::Install(&frame);
    auto host = std::make_unique<base::ScriptedMessageBoxHost>();
    // The raw pointer is taken before ownership moves to the base services. It stays usable until
    // the destructor replaces the host.
    messages = host.get();
    base::SetMessageBoxHost(std::move(host));
  }
  // The wizard, writer, URL and speller hooks are cleared for every test, including those that set
  // none. What the hooks captured belongs to one test's fixture and must not be reached from the
  // next.
  ~DocumentCommands() override {
    document_frame::Install(nullptr);
    document_commands::SetImageExportWizard(nullptr);
    document_commands::SetHtmlExportParts({});
    document_commands::SetUrlOpener(nullptr);
    document_commands::SetSpeller(nullptr);
    base::SetMessageBoxHost(nullptr);
  }
  // Asks the document the way a menu would, by sending an update request along its command route,
  // and reads back the enabled state.
  bool Enabled(std::uint32_t id) {
    framework::CCmdUI ui(id);
    ui.DoUpdate(*doc, true);
    return ui.Enabled();
  }
  // A normal slide may still carry a layout that is only pending. A positive pending value wins;
  // otherwise, and for other slide classes, the kind stored in the slide counts.
  static std::int32_t LayoutOf(CPSlide* s) {
    auto* normal = dynamic_cast<CPNormalSlide*>(s);
    return normal && normal->PendingLayout() > 0 ? normal->PendingLayout() : s->GetLayoutKind();
  }
  CPSlide* Current() { return selection->GetCurrentSlide(); }
  // Index -1 appends the slide. The history is cleared afterwards, so a later undo count covers
  // only the command under test. The returned pointer is not an owning one; the document keeps the
  // slide.
  CPSlide* AddSlide(std::int32_t layout) {
    CPRef<CPSlide> s = doc->CreateNormalSlide(layout);
    CPSlide* raw = s.get();
    doc->InsertSlide(std::move(s), -1);
    doc->UndoHistory().Clear();
    return raw;
  }
  // Gives an empty text when fewer boxes were shown, so a missing message fails a comparison
  // instead of reading past the vector.
  std::u16string Shown(std::size_t i) const { return i < messages->shown.size() ? messages->shown[i].text : u""; }
};

// ---- new slides -----------------------------------------------------------------------------------

TEST_F(DocumentCommands, NewSlidesFollowTheLastKindRuleAndOpenTheSlidePane) {
  // The settings are global, so the test sets the value it relies on instead of trusting what an
  // earlier test left.
  GlobalSettings().SetShowSlidePane(true);
  CPSlide* title = AddSlide(2);
  selection->SelectSlide(title, select_flags::kReplace);
  EXPECT_TRUE(doc->OnCommand(ID_PREZ_INSERT_NEW_SLIDE));
  ASSERT_NE(Current(), title) << "the new slide is selected";
  EXPECT_EQ(LayoutOf(Current()), 3) << "after a title slide: title and body";
  EXPECT_EQ(frame.slidePane, 1);

  // Taking the only selected slide out of the selection leaves no current slide, which is the
  // second case of the layout rule.
  selection->SelectSlide(Current(), select_flags::kRemove);
  ASSERT_EQ(Current(), nullptr);
  doc->OnCommand(ID_PREZ_INSERT_NEW_SLIDE);
  EXPECT_EQ(LayoutOf(Current()), 2) << "without a current slide: a title slide";

  EXPECT_EQ(SendNewSlideRequest(*doc, 17280), 1) << "the gallery's third item, layout 4";
  EXPECT_EQ(LayoutOf(Current()), 4);
  doc->OnCommand(ID_PREZ_INSERT_NEW_SLIDE);
  EXPECT_EQ(LayoutOf(Current()), 4) << "a plain insertion takes the gallery's kind";

  GlobalSettings().SetShowSlidePane(false);
  // Compared against the count so far, since the earlier insertions have already opened the pane.
  const int panes = frame.slidePane;
  doc->OnCommand(ID_PREZ_INSERT_NEW_SLIDE);
  EXPECT_EQ(frame.slidePane, panes) << "the setting off: no pane";

  EXPECT_TRUE(Enabled(ID_PREZ_INSERT_NEW_SLIDE));
  EXPECT_TRUE(Enabled(kNewSlideGallery));
  doc->ActivateMasters();
  EXPECT_FALSE(Enabled(ID_PREZ_INSERT_NEW_SLIDE)) << "not in the master view";
  EXPECT_TRUE(Enabled(kNewSlideGallery));
  doc->ActivateSlides();
}

// ---- grid and guides ------------------------------------------------------------------------------

TEST_F(DocumentCommands, GridTogglesAndTheGridDialogWriteTheProfileAtOnce) {
  // The settings go on writing to this profile after Load, so it has to live until they are
  // detached at the end of the test.
  auto profile = base::MakeMemoryProfile();
  GlobalSettings().Load(profile.get());
  GlobalSettings().SetDisplayGrid(false);
  GlobalSettings().SetDisplayGuides(false);
  HintCount hints;
  doc->AddObserver(&hints);
  EXPECT_TRUE(doc->OnCommand(ID_SHOW_GRID));
  EXPECT_EQ(profile->GetInt(u"View", u"DisplayGrid", -1), 1);
  framework::CCmdUI grid(ID_SHOW_GRID);
  grid.DoUpdate(*doc, true);
  EXPECT_EQ(grid.Checked(), 1);
  // The starting value is not assumed: the toggle is checked against whatever was there. Snapping
  // is then set to true, so the dialog's unticking makes a real change.
  const bool snap = doc->Settings().GetSnapToGrid();
  doc->OnCommand(ID_SNAP_TO_GRID);
  EXPECT_NE(doc->Settings().GetSnapToGrid(), snap);
  doc->Settings().SetSnapToGrid(true);
  // One hint for each of the two commands; setting the value directly on the document adds none.
  EXPECT_EQ(hints.Count(hint::kGridChanged), 2);

  WhenOpen<CPGridDlg>([](CPGridDlg& d) {
    // The box is ticked because the ID_SHOW_GRID command above switched the grid on.
    EXPECT_TRUE(d.IsDlgButtonChecked(grid_ids::kDisplayGrid));
    d.CheckDlgButton(grid_ids::kDisplayGrid, 0);
    d.CheckDlgButton(grid_ids::kDisplayGuides, 1);
    d.CheckDlgButton(grid_ids::kSnapToGrid, 0);
    d.m_combo.setEditText(QStringLiteral("12"));
    d.OnOK();
  });
  EXPECT_TRUE(doc->OnCommand(ID_PREZ_VIEW_GRID));
  EXPECT_EQ(profile->GetInt(u"View", u"DisplayGrid", -1), 0);
  EXPECT_EQ(profile->GetInt(u"View", u"DisplayGuides", -1), 1);
  EXPECT_FALSE(doc->Settings().GetSnapToGrid());
  EXPECT_FLOAT_EQ(doc->Settings().GetGridSpacing(), 12.0f) << "the spacing is the document's";
  // The dialog changed the grid, the guides, snapping and the spacing, yet only one hint was
  // added: 2 + 1 = 3.
  EXPECT_EQ(hints.Count(hint::kGridChanged), 3);
  doc->RemoveObserver(&hints);
  // Detaches the global settings before the local profile is destroyed. The dialog switched the
  // guides on, so they are switched off again for later tests.
  GlobalSettings().Load(nullptr);
  GlobalSettings().SetDisplayGuides(false);
}

// ---- page set-up ----------------------------------------------------------------------------------

TEST_F(DocumentCommands, ACustomPageSizeIsOneUndoStepKeepsIndexEightAndSendsOneHint) {
  // A copy, not a reference, so it still holds the old values once the command has run.
  const CPPageSetup before = doc->PageSetup();
  HintCount hints;
  doc->AddObserver(&hints);
  WhenOpen<CPPagaSetupDlg>([](CPPagaSetupDlg& d) {
    d.m_nMeasurementSystem = 1;  // sizes typed in inches
    d.show();
    // The sizes are typed key by key, so the edit fields see real input. Selecting the old text
    // first makes the typed digit replace it instead of being added to it.
    for (auto [id, text] : {std::pair{slide_dialog_ids::kWidthEdit, "5"}, std::pair{slide_dialog_ids::kHeightEdit, "9"}}) {
      auto* edit = dynamic_cast<QLineEdit*>(d.GetDlgItem(id));
      ASSERT_NE(edit, nullptr);
      edit->selectAll();
      QTest::keyClicks(edit, QString::fromUtf8(text));
    }
    d.OnOK();
  });
  EXPECT_TRUE(doc->OnCommand(ID_FILE_PAGE_SETUP));
  const CPPageSetup after = doc->PageSetup();
  EXPECT_EQ(after.sizeIndex, CPPageSetup::kCustomSize);
  // The document counts 72 units to the inch: 5 inches give 360 and 9 inches give 648.
  EXPECT_EQ(after.width, 360);
  EXPECT_EQ(after.height, 648);
  EXPECT_EQ(after.orientation, 2) << "taller than wide: portrait";
  EXPECT_EQ(hints.Count(hint::kPageSetup), 1);
  // The size, the index and the orientation changed together as one step, so the single Undo below
  // has to bring back the width, height and index at once.
  EXPECT_EQ(doc->UndoHistory().UndoCount(), 1);
  doc->Undo();
  const CPPageSetup undone = doc->PageSetup();
  EXPECT_EQ(undone.width, before.width);
  EXPECT_EQ(undone.height, before.height);
  EXPECT_EQ(undone.sizeIndex, before.sizeIndex);
  doc->RemoveObserver(&hints);

  WhenOpen<CPPagaSetupDlg>([](CPPagaSetupDlg& d) { d.OnCancel(); });
  doc->OnCommand(ID_FILE_PAGE_SETUP);
  EXPECT_EQ(doc->PageSetup().width, before.width) << "Cancel changes nothing";
}

// ---- options --------------------------------------------------------------------------------------

TEST_F(DocumentCommands, TheOptionsCommandsOpenTheSheetAtTheirPageWithTheDocument) {
  struct Seen {
    int page = -1;
    CPDoc* document = nullptr;
    std::u16string title;
  };
  // The driver is stored elsewhere and returns before the checks run, so both sides share the
  // record instead of the driver pointing at a local.
  auto seen = std::make_shared<Seen>();
  // Takes the place of the sheet's modal run: it notes the page, document and title, then answers
  // Cancel so that no option is applied. The earlier driver is kept and put back at the end, as
  // the setting outlasts this test.
  auto previous = options_sheet::SetDriver([seen](CPOptionsPropertySheet& sheet) {
    seen->page = sheet.GetActiveIndex();
    seen->document = sheet.Document();
    seen->title = sheet.windowTitle().toStdU16String();
    return IDCANCEL;
  });
  for (auto [id, page] : {std::pair{ID_TOOLS_OPTIONS, 0}, std::pair{kOptionsPage1, 1}, std::pair{kOptionsPage2, 2}}) {
    *seen = {};
    EXPECT_TRUE(doc->OnCommand(id));
    // The command number is printed on failure, since one loop covers all three commands.
    EXPECT_EQ(seen->page, page) << id;
    EXPECT_EQ(seen->document, doc.get()) << "the document's own sheet";
    EXPECT_EQ(seen->title, base::LoadStringOrEmpty(kOptionsTitle));
  }
  options_sheet::SetDriver(std::move(previous));
}

// ---- set up show --------------------------------------------------------------------------------

TEST_F(DocumentCommands, SetUpShowWritesTheLoopTheTimingsAndTheRange) {
  // With the slide the fixture already has, this makes three, the count the dialog is expected to
  // hold.
  AddSlide(12);
  AddSlide(12);
  // A reference into the document's settings, so the checks after the command read what the dialog
  // wrote.
  CPSlideShowSettings& show = doc->Settings().ShowSettings();
  // The flag and the dialog's manual advance are opposites: a set flag opens the dialog with 0,
  // and choosing manual has to clear the flag.
  show.SetFlag(kShowUseTimings, true);
  WhenOpen<CPSlideSetupDlg>([](CPSlideSetupDlg& d) {
    EXPECT_EQ(d.m_nSlideCount, 3);
    EXPECT_EQ(d.m_bManualAdvance, 0) << "the timings are used";
    EXPECT_TRUE(d.IsDlgButtonChecked(slide_dialog_ids::kAllSlides));
    d.CheckDlgButton(slide_dialog_ids::kLoop, 1);
    // Clicked and not merely checked, so the button's own click handling runs as it would for a
    // user.
    dynamic_cast<QAbstractButton*>(d.GetDlgItem(slide_dialog_ids::kManual))->click();
    dynamic_cast<QAbstractButton*>(d.GetDlgItem(slide_dialog_ids::kRangeSlides))->click();
    // Numbers count from one and both ends belong to the range; 3 is the last slide here.
    d.SetDlgItemText(slide_dialog_ids::kFromEdit, u"2");
    d.SetDlgItemText(slide_dialog_ids::kToEdit, u"3");
    d.OnOK();
  });
  EXPECT_TRUE(doc->OnCommand(ID_PREZ_SLIDESHOW_SETUPSHOW));
  EXPECT_TRUE(show.GetFlags() & kShowLoop);
  EXPECT_FALSE(show.GetFlags() & kShowUseTimings) << "advance manually";
  EXPECT_FALSE(show.IsAllSlides());
  std::int32_t first = 0, last = 0;
  show.GetRange(first, last);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 3);
}

// ---- spelling -------------------------------------------------------------------------------------

TEST_F(DocumentCommands, ASpellingCheckThatCannotStartShowsItsEndAndChecksNothing) {
  // With no dictionary folders the speller has nothing to check against, and the slide has no
  // words either. The command still opens the pane and reports the check as complete, without
  // entering a check.
  CSpeller speller(std::vector<std::filesystem::path>{});
  document_commands::SetSpeller(&speller);
  EXPECT_TRUE(doc->OnCommand(ID_CHECK_SPELLING)) << "a slide without words";
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_EQ(Shown(0), base::LoadStringOrEmpty(kSpellingComplete));
  EXPECT_FALSE(speller.isInSpell());
  EXPECT_TRUE(frame.wrong.empty());
  EXPECT_EQ(frame.spellPane, 1);
}

TEST_F(DocumentCommands, TheRealSpellerStopsAtTheFirstWrongWordAndASecondCommandEndsTheCheck) {
  // Needs an installed dictionary, so machines without one skip the test instead of failing it.
  if (!std::filesystem::exists("/usr/share/hunspell/en_US.dic")) GTEST_SKIP() << "no en_US dictionary";
  CSpeller speller;
  speller.setPrimarySpellLanguage(1);
  document_commands::SetSpeller(&speller);
  CPSlide* second = AddSlide(12);
  {
    CPRef<CPSlideObject> o;
    CPRectF r{10, 10, 400, 50};
    // The object is made with undo suspended, so setting up the slide leaves no steps of its own.
    doc->SuspendUndo();
    second->CreateObjectWithBounds(o, 202, &r, 0);
    doc->ResumeUndo();
    ASSERT_TRUE(o);
    // Taken before the reference is moved into the slide, which owns the object from then on.
    CPSlideObject* raw = o.get();
    ASSERT_TRUE(second->UpdateObjectMap(std::move(o), -1));
    auto* text = dynamic_cast<CPText*>(raw->GetText());
    ASSERT_NE(text, nullptr);
    // Two words are wrong, but only the first may be reported: the check pauses there and stays
    // open until it is continued or ended.
    text->AssignText(u"Thsi is wrnog");
  }
  // Starts on the first slide, which has no words, so the check has to move on by itself to reach
  // the text.
  selection->SelectSlide(slide, select_flags::kReplace);
  EXPECT_TRUE(doc->OnCommand(ID_CHECK_SPELLING));
  ASSERT_EQ(frame.wrong.size(), 1u);
  EXPECT_EQ(frame.wrong[0], u"Thsi");
  EXPECT_TRUE(speller.isInSpell());
  auto* provider = dynamic_cast<CPSpellTextProvider*>(speller.getTextProvider());
  ASSERT_NE(provider, nullptr);
  // Positions count from zero, so 1 is the second slide.
  EXPECT_EQ(provider->SlidePosition(), 1u) << "on the second slide";
  EXPECT_TRUE(messages->shown.empty());
  doc->OnCommand(ID_CHECK_SPELLING);
  EXPECT_FALSE(speller.isInSpell()) << "a second command ends the check";
  EXPECT_EQ(frame.ended, 1);
  // The speller still points at the fixture's frame, so that link is cut before the speller goes
  // out of scope.
  speller.setUIProvider(nullptr);
}

// ---- image export ---------------------------------------------------------------------------------

struct ImageExport : DocumentCommands {
  QTemporaryDir dir;
  std::vector<CPSlide*> slides;
  ImageExport() {
    slides.push_back(slide);
    for (int i = 0; i < 4; ++i) slides.push_back(AddSlide(12));
  }
  // Installs a wizard that checks the request, fills in fixed choices and returns the given
  // answer. Scope 0 means all slides, 1 the current one and 2 the listed numbers. The values are
  // captured by copy, because Script has returned before the command calls the wizard.
  void Script(int answer, std::int32_t scope, std::vector<std::int32_t> numbers = {}) {
    // The separator at the end belongs to the folder text: file names are formed from the folder,
    // the base name, the slide number and the extension.
    const std::u16string folder = (dir.path() + QStringLiteral("/")).toStdU16String();
    document_commands::SetImageExportWizard([=](const document_commands::ImageExportRequest& r,
                                                document_commands::ImageExportChoice& c) {
      EXPECT_EQ(r.slideCount, 5);
      EXPECT_EQ(r.slideWidth, 720);
      EXPECT_EQ(r.slideHeight, 540);
      EXPECT_EQ(r.title, base::LoadStringOrEmpty(kImageWizardTitle));
      c.width = 320;
      c.height = 240;
      c.scope = scope;
      c.folder = folder;
      c.baseName = u"Slide";
      c.extension = u".jpg";
      c.slides = numbers;
      return answer;
    });
  }
  QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
};

TEST_F(ImageExport, TheCurrentSlideAndListedSlidesWriteExactlyTheirFiles) {
  selection->SelectSlide(slides[4], select_flags::kReplace);
  Script(kWizardFinish, 1);
  EXPECT_TRUE(doc->OnCommand(ID_PREZ_FILE_EXPORT_IMAGE));
  EXPECT_EQ(Files(), QStringList{QStringLiteral("Slide5.jpg")});
  Script(kWizardFinish, 2, {2, 3, 5});
  doc->OnCommand(ID_PREZ_FILE_EXPORT_IMAGE);
  // Slide5.jpg was there from the first export and is written again, so three files remain and not
  // four.
  EXPECT_EQ(Files(), (QStringList{QStringLiteral("Slide2.jpg"), QStringLiteral("Slide3.jpg"), QStringLiteral("Slide5.jpg")}));
  // The image tool is optional; where it is missing, only the file names are checked.
  const QString identify = QStandardPaths::findExecutable(QStringLiteral("identify"));
  if (!identify.isEmpty()) {
    for (const QString& f : Files()) {
      QProcess p;
      p.start(identify, {QStringLiteral("-format"), QStringLiteral("%m %w %h"), dir.filePath(f)});
      ASSERT_TRUE(p.waitForFinished(20000));
      // The size comes from the wizard's choice of 320 by 240, not from the slide's 720 by 540.
      EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("JPEG 320 240")) << f.toStdString();
    }
  }
  EXPECT_TRUE(messages->shown.empty());
}

TEST_F(ImageExport, CancelWritesNothingAndAFolderThatIsMissingIsReported) {
  selection->SelectSlide(slides[1], select_flags::kReplace);
  Script(IDCANCEL, 0);
  doc->OnCommand(ID_PREZ_FILE_EXPORT_IMAGE);
  EXPECT_TRUE(Files().isEmpty());
  EXPECT_TRUE(messages->shown.empty());
  // All slides into a folder that does not exist: nothing is written and the user is told.
  document_commands::SetImageExportWizard([&](const auto&, document_commands::ImageExportChoice& c) {
    // In order: width, height, scope, folder, base name, extension and an empty list of slides,
    // which scope 0 does not need.
    c = {320, 240, 0, (dir.path() + QStringLiteral("/missing/")).toStdU16String(), u"S", u".png", {}};
    return kWizardFinish;
  });
  doc->OnCommand(ID_PREZ_FILE_EXPORT_IMAGE);
  // Five slides could not be written, but the user sees one box, naming the first file.
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_NE(Shown(0).find(u"S1.png"), std::u16string::npos);
}

// ---- HTML export ----------------------------------------------------------------------------------

/// A writer that writes a start page and one picture per slide, and records what it was given.
struct FakeWriter final : document_commands::IPHtmlExportWriter {
  CPDoc* source = nullptr;
  // The command owns and destroys the writer, so the settings are copied out through this pointer
  // into the fixture. It may stay null when nobody wants them.
  HtmlExportSettings* seen = nullptr;
  void SetSource(CPDoc* d) override { source = d; }
  // Needs SetSource first, as it reads the slide count from the document. An output stream does
  // not create folders, so the files appear only if the command made the folder before calling
  // Run. For three slides it would write the start page and img1.png to img3.png.
  bool Run(const HtmlExportSettings& s, std::u16string&) override {
    if (seen) *seen = s;
    const std::filesystem::path start(s.outputPath.value_or(u""));
    std::ofstream(start) << "<html></html>";
    for (std::int32_t i = 1; i <= source->GetSlideCount(); ++i)
      std::ofstream(start.parent_path() / ("img" + std::to_string(i) + ".png")) << "x";
    return true;
  }
};

struct HtmlExport : DocumentCommands {
  QTemporaryDir dir;
  std::vector<QUrl> opened;
  HtmlExportSettings seen;
  bool offered = false;
  // Replaces each outside part of the export: the wizard supplies the start page and a template
  // folder, the result prompt agrees to open the page, and the opener records the URL instead of
  // starting a browser. With writerMade false no writer factory is set, which gives the case of a
  // writer that cannot be made.
  void Parts(const QString& startPage, bool writerMade = true) {
    document_commands::HtmlExportParts parts;
    // The path is captured by copy, as the caller's string may be gone when the command runs the
    // wizard.
    parts.wizard = [startPage](HtmlExportSettings& s, const CPColorScheme&, const std::u16string& title,
                               const std::u16string&, std::u16string& sub) {
      EXPECT_EQ(title, base::LoadStringOrEmpty(kHtmlWizardTitle));
      s.outputPath = startPage.toStdU16String();
      sub = u"templates/simple";
      return true;
    };
    if (writerMade)
      parts.createWriter = [this]() {
        auto w = std::make_unique<FakeWriter>();
        w->seen = &seen;
        return std::unique_ptr<document_commands::IPHtmlExportWriter>(std::move(w));
      };
    parts.showResult = [this](const std::u16string&) {
      offered = true;
      return true;
    };
    document_commands::SetHtmlExportParts(std::move(parts));
    document_commands::SetUrlOpener([this](const QUrl& u) {
      opened.push_back(u);
      return true;
    });
  }
};

TEST_F(HtmlExport, TheStartPageIsOpenedAsOneFileUrlWhateverTheFolderHolds) {
  // The second name holds a space, a semicolon, a dollar sign and both kinds of quotes. A shell
  // command line would split or expand these, while one file URL has to carry them unchanged.
  for (const QString& name : {QStringLiteral("pages"), QStringLiteral("a;b $HOME 'q' \"d\"")}) {
    // Emptied on each pass, so a size of one speaks for this folder alone.
    opened.clear();
    const QString start = dir.path() + QStringLiteral("/") + name + QStringLiteral("/index.htm");
    Parts(start);
    EXPECT_TRUE(doc->OnCommand(ID_PREZ_FILE_EXPORT_HTML));
    EXPECT_TRUE(QFileInfo::exists(start)) << "the new folder was made";
    EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/") + name + QStringLiteral("/img1.png")));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].isLocalFile());
    EXPECT_EQ(opened[0].toLocalFile(), start);
  }
  EXPECT_EQ(seen.exportCode, 5u);
  ASSERT_TRUE(seen.templateRoot.has_value());
  // The wizard's template folder comes back as part of a longer path with a separator at its end.
  EXPECT_NE(seen.templateRoot->find(u"templates/simple/"), std::u16string::npos);
  EXPECT_TRUE(messages->shown.empty());
}

TEST_F(HtmlExport, AFolderThatCannotBeMadeIsNamedAndNothingIsOffered) {
  // A file where the folder should be: the folder cannot be made.
  std::ofstream((dir.path() + QStringLiteral("/blocked")).toStdString()) << "x";
  // A regular file cannot have a folder below it, so making blocked/site fails whatever the user's
  // rights are.
  const QString start = dir.path() + QStringLiteral("/blocked/site/index.htm");
  Parts(start);
  EXPECT_TRUE(doc->OnCommand(ID_PREZ_FILE_EXPORT_HTML));
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_NE(Shown(0).find((dir.path() + QStringLiteral("/blocked/site")).toStdU16String()), std::u16string::npos)
      << std::string(Shown(0).begin(), Shown(0).end());
  EXPECT_FALSE(offered);
  EXPECT_TRUE(opened.empty());

  // This folder can be made, so the export gets as far as asking for the writer. The message list
  // is not cleared, hence the expected count of two.
  Parts(dir.path() + QStringLiteral("/ok/index.htm"), false);
  doc->OnCommand(ID_PREZ_FILE_EXPORT_HTML);
  ASSERT_EQ(messages->shown.size(), 2u);
  EXPECT_EQ(Shown(1), base::LoadStringOrEmpty(kHtmlWriterMissing)) << "a writer that cannot be made is told";
  EXPECT_FALSE(offered);
}

}  // namespace
