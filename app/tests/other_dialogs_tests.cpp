/*
 * Drives the options sheet, the grid dialog, the print dialog and the frame's zoom box from code,
 * and checks what they show, accept and store. The options sheet and the print dialog are steered
 * through a replaceable driver function, the modal grid dialog through a zero-delay timer that
 * fires inside its own event loop. Checks follow a value from the control through the page member
 * to the settings or profile that OK writes. Drivers, the language notice, the speller and the
 * handler registration are shared by the whole process, so a test that replaces one clears it or
 * puts it back before it ends.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <filesystem>

#include "app/CMainFrame.h"
#include "app/CPGridDlg.h"
#include "app/CPOptionsSheet.h"
#include "app/CPPrintDialog.h"
#include "app/CPZoomBox.h"
#include "app/CommandHandlers.h"
#include "platform/framework/RuntimeClass.h"
#include "platform/framework/Requests.h"
#include "app/tests/AppFixture.h"
#include "document/CPGlobalSettings.h"
#include "platform/base/Resources.h"
#include "platform/spell/Languages.h"
#include "platform/spell/Speller.h"

namespace {

using framework::ui::IDCANCEL;
using framework::ui::IDOK;

QString Text(std::uint32_t id) { return QString::fromStdU16String(base::LoadStringOrEmpty(id)); }

// Any nonzero state counts as checked, so this cannot tell a checked box from a third state.
bool Checked(framework::ui::CXHelpDialog& page, int id) { return page.IsDlgButtonChecked(id) != 0; }

// The settings object is shared by the process, so it is reloaded and then given known values. One
// of the four is off and three are on; a page that showed the same state everywhere would fail.
struct OptionsSheet : app_test::ShellTest {
  OptionsSheet() {
    CPGlobalSettings& s = GlobalSettings();
    s.Load(&base::AppProfile());  // the fresh profile of this test
    s.SetBlackSlide(true);
    s.SetNewSlideDlg(false);
    s.SetPopupMenu(true);
    s.SetStatusBar(true);
  }
};

TEST_F(OptionsSheet, PagesShowTheSettingsRevertRestoresThemAndOkAppliesThemWithTheStatusBar) {
  CMainFrame frame;
  ASSERT_TRUE(frame.CreateStatusBar());
  // Shown explicitly, so that the hidden bar at the end of the test can only come from the
  // options.
  frame.StatusBar()->show();
  std::vector<QString> pages;
  // The driver plays the user on the built sheet, and its return value is what Show is expected to
  // answer. It captures locals by reference, so it must be cleared before they go away.
  options_sheet::SetDriver([&](CPOptionsPropertySheet& sheet) {
    EXPECT_EQ(sheet.windowTitle(), Text(frame_ids::kOptionsTitle));
    EXPECT_EQ(sheet.m_pMainFrame, &frame);
    for (int i = 0; i < sheet.GetPageCount(); ++i) pages.push_back(sheet.GetPage(i)->Caption());
    EXPECT_TRUE(sheet.Button(framework::ui::ID_APPLY_NOW)->isHidden());
    CPOptionViewPage& view = sheet.m_view;
    EXPECT_TRUE(Checked(view, options_ids::kBlackSlide));
    EXPECT_FALSE(Checked(view, options_ids::kNewSlideDlg));
    EXPECT_TRUE(Checked(view, options_ids::kPopupMenu));
    EXPECT_TRUE(Checked(view, options_ids::kStatusBar));
    // Changes, then revert: the stored values come back and Cancel reads Close.
    view.CheckDlgButton(options_ids::kBlackSlide, 0);
    view.CheckDlgButton(options_ids::kNewSlideDlg, 1);
    // Leaving the page moves its check boxes into the members, which is why m_bNewSlideDlg already
    // reads 1 although OK was not pressed.
    EXPECT_TRUE(sheet.SetActivePage(&sheet.m_recent));  // the view page keeps its changed values
    EXPECT_EQ(view.m_bNewSlideDlg, 1);
    EXPECT_EQ(sheet.m_revert->text(), Text(options_ids::kRevertText));
    // Revert is pressed while another page is active, and must still reset both the members and
    // the check boxes of the view page.
    sheet.m_revert->click();
    EXPECT_EQ(view.m_bNewSlideDlg, 0);
    EXPECT_EQ(view.m_bBlackSlide, 1);
    EXPECT_FALSE(Checked(view, options_ids::kNewSlideDlg));
    EXPECT_TRUE(Checked(view, options_ids::kBlackSlide));
    EXPECT_EQ(sheet.Button(IDCANCEL)->text(), Text(options_ids::kCloseText));
    EXPECT_FALSE(GlobalSettings().GetNewSlideDlg());  // nothing written yet
    // Now the status bar off, the new-slide dialog on, and OK.
    sheet.SetActivePage(&sheet.m_view);
    view.CheckDlgButton(options_ids::kStatusBar, 0);
    view.CheckDlgButton(options_ids::kNewSlideDlg, 1);
    sheet.Button(IDOK)->click();
    return IDOK;
  });
  // The second argument is the zero-based start page: 0 opens on the view page, 1 on the recent
  // files page.
  EXPECT_EQ(options_sheet::Show(frame, 0), IDOK);
  options_sheet::SetDriver(nullptr);
  EXPECT_EQ(pages, (std::vector<QString>{QStringLiteral("View"), QStringLiteral("Recent Files"), QStringLiteral("Spelling")}));
  EXPECT_FALSE(GlobalSettings().GetStatusBar());
  EXPECT_TRUE(GlobalSettings().GetNewSlideDlg());
  EXPECT_TRUE(GlobalSettings().GetBlackSlide());
  // The frame itself is never shown here, so isVisible would be false in either case. isVisibleTo
  // asks whether the bar would appear if the frame did.
  EXPECT_FALSE(frame.StatusBar()->isVisibleTo(&frame));
}

TEST_F(OptionsSheet, CancelWritesNothingAndTheRecentCountsGoToTheProfile) {
  CMainFrame frame;
  options_sheet::SetDriver([&](CPOptionsPropertySheet& sheet) {
    sheet.m_view.CheckDlgButton(options_ids::kPopupMenu, 0);
    sheet.Button(IDCANCEL)->click();
    return IDCANCEL;
  });
  frame.ShowOptions(0);  // the main frame's opener
  EXPECT_TRUE(GlobalSettings().GetPopupMenu());
  options_sheet::SetDriver([&](CPOptionsPropertySheet& sheet) {
    EXPECT_EQ(sheet.GetActivePage(), &sheet.m_recent);  // the start page
    EXPECT_EQ(sheet.m_recent.m_nFiles, CSetNumRecentFilesAndDirsDlg::kDefaultCount);
    auto* files = qobject_cast<QSpinBox*>(sheet.m_recent.GetDlgItem(options_ids::kRecentFiles));
    files->setValue(9);
    sheet.Button(IDOK)->click();
    return IDOK;
  });
  EXPECT_EQ(options_sheet::Show(frame, 1), IDOK);
  options_sheet::SetDriver(nullptr);
  // The default of 0 is returned when the key is missing, so reading 9 proves that OK wrote it.
  EXPECT_EQ(base::AppProfile().GetInt(CSetNumRecentFilesAndDirsDlg::kSection, CSetNumRecentFilesAndDirsDlg::kFilesKey, 0), 9);
}

TEST_F(OptionsSheet, TheSpellingPageListsTheSpellersLanguagesAndWritesTheChosenOne) {
  const bool haveEnglish = [] {
    for (const auto& folder : CSpeller::SystemDictionaryFolders())
      if (std::filesystem::exists(folder / "en_US.dic")) return true;
    return false;
  }();
  if (!haveEnglish) GTEST_SKIP() << "no en_US dictionary installed";
  CSpeller speller;
  // The test's speller lives on this stack frame, so the settings must get the previous pointer
  // back before the test ends.
  ISpellerSettings* previous = GlobalSettings().GetSpeller();
  GlobalSettings().SetSpeller(&speller);
  GlobalSettings().SetLanguage(0);
  // No language used here has the number -1, so it remains only if the notice was not called.
  std::int32_t told = -1;
  CPSpellOption::LanguageNotice() = [&](const std::int32_t* language) { told = *language; };
  {
    CPOptionsPropertySheet sheet(QStringLiteral("Options"), nullptr, 2, nullptr);
    sheet.Build();
    auto* combo = qobject_cast<QComboBox*>(sheet.m_spell.GetDlgItem(options_ids::kLanguage));
    ASSERT_NE(combo, nullptr);
    const int english = combo->findText(QString::fromStdU16String(spell::LanguageDisplayName(1)));
    ASSERT_GE(english, 0);
    // The item data holds the language number; the position in the combo box is a separate thing
    // and must not be used as the language.
    EXPECT_EQ(combo->itemData(english).toInt(), 1);
    combo->setCurrentIndex(english);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test emits it
    // to make the page take the new language.
    emit combo->activated(english);
    EXPECT_EQ(sheet.m_spell.m_nLanguage, 1);
    sheet.Button(IDOK)->click();
    // This sheet is not run through options_sheet::Show, so the test itself asks the pages to
    // write their values after OK.
    sheet.ApplyAll();
  }
  EXPECT_EQ(GlobalSettings().GetLanguage(), 1);
  EXPECT_EQ(speller.GetPrimarySpellLanguage(), 1);
  EXPECT_EQ(told, 1);
  CPSpellOption::LanguageNotice() = nullptr;
  GlobalSettings().SetSpeller(previous);
}

TEST_F(OptionsSheet, EmptyLanguageNamesAreSkippedButKeepTheNumberingAndBrowseFillsTheDictionary) {
  CPOptionsPropertySheet sheet(QStringLiteral("Options"), nullptr, 0, nullptr);
  // Of the five names, 0, 2 and 4 are empty. Alpha and Gamma become combo positions 0 and 1 but
  // keep the language numbers 1 and 3.
  sheet.m_spell.languages = [] { return std::vector<std::u16string>{u"", u"Alpha", u"", u"Gamma", u""}; };
  // This is a language number, not a position: 3 selects Gamma, the second visible entry.
  sheet.m_spell.m_nLanguage = 3;
  framework::ui::FileDialogRequest seen;
  // Takes the place of the file dialog. The request is copied for the checks below, and the
  // returned path counts as the user's choice.
  sheet.m_spell.fileDialog = [&](framework::ui::FileDialogRequest& r, QWidget*) {
    seen = r;
    return QStringLiteral("/tmp/words.lex");
  };
  sheet.Build();
  sheet.SetActivePage(&sheet.m_spell);
  auto* combo = qobject_cast<QComboBox*>(sheet.m_spell.GetDlgItem(options_ids::kLanguage));
  ASSERT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->itemData(0).toInt(), 1);
  EXPECT_EQ(combo->itemData(1).toInt(), 3);
  EXPECT_EQ(combo->currentText(), QStringLiteral("Gamma"));
  static_cast<QPushButton*>(sheet.m_spell.GetDlgItem(options_ids::kBrowse))->click();
  // The resource has two lines, a label and an ending that is appended directly to the star.
  // "Lists" and ".lex" would give "Lists|*.lex|", followed by the all-files pair.
  const QStringList fields = Text(options_ids::kDictionaryFilter).split(QLatin1Char('\n'));
  EXPECT_EQ(seen.filter, fields.value(0) + QStringLiteral("|*") + fields.value(1) + QStringLiteral("|") +
                             Text(options_ids::kAllFilesText) + QStringLiteral("|*.*||"));
  EXPECT_TRUE(seen.open);
  EXPECT_EQ(sheet.m_spell.GetDlgItemText(options_ids::kUserDictionary), u"/tmp/words.lex");
  EXPECT_EQ(sheet.m_spell.m_strUserDictionary, u"/tmp/words.lex");
}

TEST_F(OptionsSheet, TheGridDialogRefusesSpacingsBelowThreeAndTakesTheListEntries) {
  struct Case {
    const char* text;
    bool closes;
    float spacing;
    const char* shown;
  };
  // A refused entry leaves the dialog open, sets the spacing to 3 and rewrites the text as "3.00".
  // An accepted one keeps the text as typed; "12.5 pt" is read by its leading number. The start
  // value is 6, so a spacing of 3 shows that the refusal itself set it.
  for (const Case& c : {Case{"2.5", false, 3.0f, "3.00"}, Case{"abc", false, 3.0f, "3.00"}, Case{"", false, 3.0f, "3.00"},
                        Case{"1e999", false, 3.0f, "3.00"}, Case{"3", true, 3.0f, "3"},
                        Case{"12.5 pt", true, 12.5f, "12.5 pt"}}) {
    CPGridDlg dlg(nullptr);
    dlg.m_fSpacing = 6.0f;
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.m_combo.currentText(), QStringLiteral("6.00"));
    dlg.m_combo.setEditText(QString::fromLatin1(c.text));
    dlg.OnOK();
    // QDialog's result stays Rejected until the dialog is accepted, so a refused entry can be told
    // without showing the dialog.
    EXPECT_EQ(dlg.result() == QDialog::Accepted, c.closes) << c.text;
    EXPECT_FLOAT_EQ(dlg.m_fSpacing, c.spacing) << c.text;
    EXPECT_EQ(dlg.m_combo.currentText(), QString::fromLatin1(c.shown)) << c.text;
  }
  CPGridDlg dlg(nullptr);
  dlg.m_bDisplayGrid = 1;
  dlg.m_bSnapToSlideSide = 1;
  // 7.2 is not among the list entries, so the final 20 must come from choosing index 3.
  dlg.m_fSpacing = 7.2f;
  std::vector<float> picked;
  // Queued before DoModal blocks, the timer runs as soon as the dialog's event loop starts and
  // presses OK from within.
  QTimer::singleShot(0, &dlg, [&] {
    EXPECT_EQ(qobject_cast<QLabel*>(dlg.GetDlgItem(grid_ids::kUnit))->text(), Text(grid_ids::kUnitText));
    ASSERT_EQ(dlg.m_combo.count(), 5);
    for (int i = 0; i < 5; ++i) picked.push_back(static_cast<float>(CPGridDlg::ReadNumber(dlg.m_combo.itemText(i))));
    dlg.m_combo.setCurrentIndex(3);
    dlg.CheckDlgButton(grid_ids::kDisplayGuides, 1);
    dlg.CheckDlgButton(grid_ids::kDisplayGrid, 0);
    static_cast<QPushButton*>(dlg.GetDlgItem(IDOK))->click();
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(picked, (std::vector<float>{5, 10, 15, 20, 30}));
  EXPECT_FLOAT_EQ(dlg.m_fSpacing, 20.0f);
  EXPECT_EQ(dlg.m_bDisplayGrid, 0);
  EXPECT_EQ(dlg.m_bDisplayGuides, 1);
  // This box was not touched, so OK must hand back the value it started with.
  EXPECT_EQ(dlg.m_bSnapToSlideSide, 1);
}

TEST(PrintDialog, TheFlagsChooseWhatTheDialogOffersAndTheChoiceComesBack) {
  using namespace print_flags;
  CPPrintDialog dlg(false, 0x14000C, nullptr);
  // The constructor's number is the sum of these flags; PD_ALLPAGES is zero and adds nothing to
  // it.
  EXPECT_EQ(dlg.m_pd.Flags, PD_ALLPAGES | PD_USEDEVMODECOPIESANDCOLLATE | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_NOSELECTION);
  {
    QPrintDialog qt(&dlg.Printer());
    // Configure turns the PD_ flags into Qt options: the "no" and "hide" flags switch an option
    // off, and zero range bits mean all pages.
    dlg.Configure(qt);
    EXPECT_FALSE(qt.testOption(QAbstractPrintDialog::PrintToFile));
    EXPECT_FALSE(qt.testOption(QAbstractPrintDialog::PrintSelection));
    EXPECT_TRUE(qt.testOption(QAbstractPrintDialog::PrintCollateCopies));
    EXPECT_EQ(qt.printRange(), QAbstractPrintDialog::AllPages);
  }
  // The print preparation lets the user print the selection, over pages 1 to 7.
  dlg.m_pd.Flags &= ~PD_NOSELECTION;
  dlg.m_pd.nMinPage = 1;
  dlg.m_pd.nMaxPage = 7;
  // The driver receives the dialog already configured from m_pd. The range it sets there is read
  // back into the flags when it answers Accepted.
  CXPrintDialog::Driver() = [](QPrintDialog& qt) {
    EXPECT_TRUE(qt.testOption(QAbstractPrintDialog::PrintSelection));
    EXPECT_EQ(qt.minPage(), 1);
    EXPECT_EQ(qt.maxPage(), 7);
    qt.setPrintRange(QAbstractPrintDialog::Selection);
    return static_cast<int>(QDialog::Accepted);
  };
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(dlg.m_pd.Flags & PD_SELECTION);
  EXPECT_FALSE(dlg.m_pd.Flags & PD_PRINTTOFILE);
  CXPrintDialog::Driver() = [](QPrintDialog&) { return static_cast<int>(QDialog::Rejected); };
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  CXPrintDialog::Driver() = nullptr;
}

// The main frame's own handler, answering the zoom request as the active view would.
class ZoomAnswer : public IMP_commands_base {
public:
  ZoomAnswer() = default;
  explicit ZoomAnswer(CMainFrame*) {}
  // The list is one string with a line per entry, and a result of 1 tells the sender that it was
  // answered.
  void OnGetZoom(CPZoomRequest* r, std::int32_t* result) {
    r->list = u"10%\n20%\n40%\nFit";
    *result = 1;
  }

protected:
  // The map is built on the first call and chained to the base class's map, so requests not listed
  // here can still be found there.
  const framework::MessageMap* GetMessageMap() const override {
    static const framework::MessageMap map(IMP_commands_base::GetMessageMap(), {
        framework::Notify<&ZoomAnswer::OnGetZoom>(request_ids::kZoom, request_ids::kGetZoom),
    });
    return &map;
  }
};

TEST_F(OptionsSheet, TheZoomBoxOnTheFrameTakesTheActiveViewsListWhenItOpens) {
  {
    CMainFrame frame;  // nobody answers: the list stays as it is
    framework::ui::CPZoomComboBox box;
    box.addItem(QStringLiteral("50%"));
    AttachZoomBoxToFrame(box, frame);
    // Opening the drop-down is the moment at which the box asks for a list.
    box.OnSetPopup(true);
    EXPECT_EQ(box.count(), 1);
  }
  // Registered under the name of the frame's own handler class and before the frame is built, so
  // this frame gets ZoomAnswer. The real class is registered again at the end for later tests.
  framework::RegisterHandlerClass<ZoomAnswer, CMainFrame>("IMP_commands_mainframe");
  {
    CMainFrame frame;
    framework::ui::CPZoomComboBox box;
    AttachZoomBoxToFrame(box, frame);
    box.OnSetPopup(true);
    EXPECT_EQ(box.count(), 4);
    box.setEditText(QStringLiteral("500"));
    // 500% is above the largest number in the list, so the box answers 40%, that is 0.4; "Fit"
    // does not lift the limit.
    EXPECT_FLOAT_EQ(box.GetZoom(), 0.4f);
  }
  framework::RegisterHandlerClass<IMP_commands_mainframe, CMainFrame>("IMP_commands_mainframe");
}

}  // namespace
