// The selection's slide commands, sent by command id: their update rules, the layout request, moving
// and deleting slides, saving the current slide as a picture through the picture-size dialog, the
// colour scheme command with its three results, and the background sheet.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include "app/CPRequests.h"
#include "app/PropertyPages.h"
#include "app/SlideCommands.h"
#include "app/tests/SelectionFixture.h"
#include "document/IPDocObserver.h"
#include "platform/base/UiServices.h"
#include "platform/framework/ui/OlePropSheet.h"

namespace {

using namespace slide_command_ids;
using framework::ui::IDCANCEL;
using framework::ui::IDOK;
using Dlg = CPImagePropertiesDlg;

// Records each hint with its parameter in arrival order, so a test can search afterwards for the
// one it expects. It lives on the test's stack, so the tests call RemoveObserver before it goes
// out of scope.
struct HintLog final : IPDocObserver {
  std::vector<std::pair<std::uint32_t, std::uintptr_t>> hints;
  std::int32_t id = -1;
  void OnDocEvent(void*, std::uint32_t h, std::uintptr_t p) override { hints.emplace_back(h, p); }
  void SetSite(IPSObserver*) override {}
  std::int32_t* GetIdSlot() override { return &id; }
};

// Must be called before the command that opens the dialog, because that command blocks until the
// dialog closes. The assertion inside ends only the lambda, not the calling test.
template <typename T>
void WhenOpen(std::function<void(T&)> act) {
  // A zero timer waits for an event loop, and the next one to run is the modal dialog's own, so
  // act finds the dialog open. act is captured by copy because WhenOpen has returned by then.
  QTimer::singleShot(0, [act] {
    auto* dlg = dynamic_cast<T*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    act(*dlg);
    // Without this, an act that leaves the dialog open would keep the modal loop, and with it the
    // test, waiting for good.
    if (dlg->isVisible()) dlg->EndDialog(IDCANCEL);
  });
}

// Replaces process-wide hooks: the message box host, the save dialog and the colour scheme sheet.
// The destructor puts them back or clears them, so that a script does not leak into the next test.
struct SlideCommands : sel_test::SelectionTest {
  // Not owned. The installed host belongs to the global setting, so this pointer is good until the
  // destructor clears that setting.
  base::ScriptedMessageBoxHost* messages = nullptr;
  slide_commands::SaveDialog previousDialog;
  slide_commands::ColorSchemeSheet previousSheet;
  SlideCommands() {
    auto host = std::make_unique<base::ScriptedMessageBoxHost>();
    // Taken before the move, which leaves the unique_ptr empty.
    messages = host.get();
    base::SetMessageBoxHost(std::move(host));
  }
  ~SlideCommands() override {
    // Still empty when the test did not call ScriptSave; the installed dialog is then left alone.
    if (previousDialog) slide_commands::SetSaveDialog(std::move(previousDialog));
    slide_commands::SetColorSchemeSheet(std::move(previousSheet));
    base::SetMessageBoxHost(nullptr);
  }
  // Asks for the command's state by the update route instead of running it, so the check has no
  // effect on the document's slides.
  bool Enabled(std::uint32_t id) {
    framework::CCmdUI ui(id);
    ui.DoUpdate(*selection, true);
    return ui.Enabled();
  }
  // Appends a slide: with the fixture's one slide already there, the first call puts the new one
  // at position 1. The history is cleared so that Steps() counts only what the command under test
  // records.
  CPSlide* AddSlide(std::int32_t layout) {
    CPRef<CPSlide> s = doc->CreateNormalSlide(layout);
    // The pointer is read before the reference is moved into the document. It is usable while the
    // document still holds the slide.
    CPSlide* raw = s.get();
    doc->InsertSlide(std::move(s), -1);
    doc->UndoHistory().Clear();
    return raw;
  }
  // Answers the file dialog with a fixed path and checks the request on the way: a save, with PNG
  // on offer and no default extension. A null path plays the user's Cancel.
  void ScriptSave(const QString& path) {
    auto old = slide_commands::SetSaveDialog([path](framework::ui::FileDialogRequest& r) {
      EXPECT_FALSE(r.open);
      EXPECT_TRUE(r.filter.contains(QStringLiteral("*.png"))) << r.filter.toStdString();
      EXPECT_TRUE(r.defaultExtension.isEmpty());
      return path;
    });
    // A second call gets the first script back as the old dialog; the test keeps what it saved
    // earlier, so the destructor does not reinstall a script.
    if (!previousDialog) previousDialog = std::move(old);
  }
  // The script edits the live list, may fill the output scheme, and returns the button pressed:
  // IDOK applies to all, ID_APPLY_NOW to the selection, IDCANCEL drops the changes. Call it once
  // per test, since each call overwrites previousSheet.
  void ScriptSheet(std::function<int(CPColorSchemes&, const CPColorScheme&, CPColorScheme&)> play) {
    previousSheet = slide_commands::SetColorSchemeSheet(
        [play](const std::u16string& caption, CPColorSchemes& list, const CPColorScheme& applying, CPColorScheme& out) {
          EXPECT_EQ(caption, u"Colour Scheme");
          return play(list, applying, out);
        });
  }
  // Fills the eight colours with consecutive values: Scheme(0x101010) holds 0x101010 to 0x101017.
  // Schemes started far apart therefore differ in all eight entries.
  static CPColorScheme Scheme(COLORREF first) {
    CPColorScheme s;
    COLORREF c[8];
    for (int i = 0; i < 8; ++i) c[i] = first + static_cast<COLORREF>(i);
    s.SetColors(c, 8);
    return s;
  }
};

TEST_F(SlideCommands, TheUpdateRulesFollowTheSelectionAndTheView) {
  EXPECT_TRUE(Enabled(ID_PREZ_SLIDELAYOUT));
  EXPECT_TRUE(Enabled(ID_PREZ_SLIDEUP));
  EXPECT_TRUE(Enabled(ID_PREZ_SLIDEDOWN));
  EXPECT_TRUE(Enabled(ID_PREZ_SLIDEDELETE));
  EXPECT_TRUE(Enabled(ID_PREZ_FORMAT_BACKGROUND));
  EXPECT_TRUE(Enabled(kRibbonCommand));
  // Taking the only slide out of the selection separates two groups: layout and moving need a
  // selected slide, while deleting and the background stay available.
  selection->SelectSlide(slide, select_flags::kRemove);
  EXPECT_FALSE(Enabled(ID_PREZ_SLIDELAYOUT)) << "no slide selected";
  EXPECT_FALSE(Enabled(ID_PREZ_SLIDEUP));
  EXPECT_TRUE(Enabled(ID_PREZ_SLIDEDELETE)) << "the presentation has slides";
  EXPECT_TRUE(Enabled(ID_PREZ_FORMAT_BACKGROUND));
  doc->ActivateMasters();
  EXPECT_FALSE(Enabled(ID_PREZ_SLIDEDELETE)) << "in the master view";
  // Back to the normal slides first, so that the last check fails for lack of slides and not
  // because of the master view.
  doc->ActivateSlides();
  selection->SelectSlide(slide, select_flags::kReplace);
  selection->DeleteSlides(1);
  ASSERT_EQ(doc->GetSlideCount(), 0);
  EXPECT_FALSE(Enabled(ID_PREZ_SLIDEDELETE)) << "without normal slides";
}

TEST_F(SlideCommands, ALayoutRequestAppliesTheItemsLayoutAndAnUnknownItemLayoutZero) {
  struct Case {
    std::int32_t item;
    std::int32_t layout;
  };
  // The unknown item comes last on purpose: 28 is pending from the row before, so a request that
  // was merely ignored would leave 28 and not 0.
  for (const Case& c : std::vector<Case>{{17271, 3}, {17293, 12}, {17277, 28}, {4711, 0}}) {
    EXPECT_EQ(SendSlideLayoutRequest(*selection, c.item), 1) << c.item;
    EXPECT_EQ(static_cast<CPNormalSlide*>(slide)->PendingLayout(), c.layout) << c.item;
  }
}

TEST_F(SlideCommands, UpAndDownMoveTheCurrentSlideOnePlace) {
  CPSlide* second = AddSlide(3);
  selection->SelectSlide(second, select_flags::kReplace);
  EXPECT_TRUE(selection->OnCommand(ID_PREZ_SLIDEUP));
  EXPECT_EQ(second->GetPosition(), 0);
  EXPECT_TRUE(selection->OnCommand(ID_PREZ_SLIDEUP));
  EXPECT_EQ(second->GetPosition(), 0) << "the first stays first";
  EXPECT_TRUE(selection->OnCommand(ID_PREZ_SLIDEDOWN));
  EXPECT_EQ(second->GetPosition(), 1);
  // Takes back only the move down, the last step, so the slide returns from position 1 to 0.
  doc->Undo();
  EXPECT_EQ(second->GetPosition(), 0);
}

TEST_F(SlideCommands, DeleteRemovesTheSelectedSlidesButNeverAMaster) {
  CPSlide* second = AddSlide(3);
  selection->SelectSlide(second, select_flags::kReplace);
  EXPECT_TRUE(selection->OnCommand(ID_PREZ_SLIDEDELETE));
  EXPECT_EQ(doc->GetSlideCount(), 1);
  EXPECT_EQ(selection->GetCurrentSlide(), slide) << "a neighbour is selected";
  doc->ActivateMasters();
  CPSlide* master = doc->Masters().GetAt(0).get();
  selection->SelectSlide(master, select_flags::kReplace);
  // The return value is left unchecked; what counts is that the master is still there afterwards.
  selection->OnCommand(ID_PREZ_SLIDEDELETE);
  EXPECT_EQ(doc->Masters().GetCount(), 1);
}

// ---- save as picture ------------------------------------------------------------------------------

TEST_F(SlideCommands, ThePictureSizeIsOfferedFromTheLastChoiceOfTheProcess) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Photos")));
  // These statics outlive a dialog and a test, so they are zeroed to play a process in which no
  // size has been chosen yet.
  Dlg::s_nLastWidth = 0;
  Dlg::s_nLastHeight = 0;
  const QString path = dir.path() + QStringLiteral("/Photos/Slide1.png");
  ScriptSave(path);

  WhenOpen<Dlg>([](Dlg& d) {
    EXPECT_TRUE(d.IsDlgButtonChecked(Dlg::kSlideSize)) << "the first time: the slide size";
    EXPECT_EQ(d.GetDlgItemText(Dlg::kWidth), u"720");
    EXPECT_EQ(d.GetDlgItemText(Dlg::kHeight), u"540");
    // One click on a preset has to do three things: move the check mark, fill in the size, and let
    // OK save at that size, here 800 by 600.
    dynamic_cast<QRadioButton*>(d.GetDlgItem(Dlg::kSize800))->click();
    EXPECT_FALSE(d.IsDlgButtonChecked(Dlg::kSlideSize));
    EXPECT_EQ(d.GetDlgItemText(Dlg::kWidth), u"800");
    d.OnOK();
  });
  EXPECT_TRUE(selection->OnCommand(ID_PREZ_SAVESLIDETOIMAGE));
  ASSERT_TRUE(QFileInfo::exists(path)) << "the folder and name exactly as chosen";
  // On a case-sensitive file system the lower-case path is another file, so this shows that the
  // chosen path was not folded.
  EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/photos/slide1.png")));
  EXPECT_EQ(QImage(path).size(), QSize(800, 600));
  // A second opinion on format and size from outside Qt. The tool is optional, and without it the
  // check is skipped.
  const QString identify = QStandardPaths::findExecutable(QStringLiteral("identify"));
  if (!identify.isEmpty()) {
    QProcess p;
    p.start(identify, {QStringLiteral("-format"), QStringLiteral("%m %w %h"), path});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("PNG 800 600"));
  }

  WhenOpen<Dlg>([](Dlg& d) {
    EXPECT_TRUE(d.IsDlgButtonChecked(Dlg::kSize800));
    // Shown explicitly, and events are processed below, because the switch to the custom size
    // hangs on the edit receiving focus.
    d.show();
    auto* width = dynamic_cast<QLineEdit*>(d.GetDlgItem(Dlg::kWidth));
    width->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(d.IsDlgButtonChecked(Dlg::kCustom)) << "focus on a size edit chooses the custom size";
    EXPECT_FALSE(d.IsDlgButtonChecked(Dlg::kSize800));
    d.SetDlgItemText(Dlg::kWidth, u"1000");
    // 1000 by 500 does not have the slide's 4:3 shape, so the picture must take both numbers as
    // typed.
    d.SetDlgItemText(Dlg::kHeight, u"500");
    d.OnOK();
  });
  EXPECT_TRUE(selection->OnCommand(ID_PREZ_SAVESLIDETOIMAGE));
  EXPECT_EQ(QImage(path).size(), QSize(1000, 500));

  WhenOpen<Dlg>([](Dlg& d) {
    EXPECT_TRUE(d.IsDlgButtonChecked(Dlg::kCustom));
    EXPECT_EQ(d.GetDlgItemText(Dlg::kWidth), u"1000");
    EXPECT_EQ(d.GetDlgItemText(Dlg::kHeight), u"500");
    d.EndDialog(IDCANCEL);
  });
  EXPECT_TRUE(selection->OnCommand(ID_PREZ_SAVESLIDETOIMAGE));
  EXPECT_EQ(Dlg::s_nLastWidth, 1000) << "Cancel keeps the last size";
}

TEST_F(SlideCommands, ASizeOutsideTheRangeKeepsTheDialogOpenAndCancelSavesNothing) {
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/Big.png");
  ScriptSave(path);
  // A known last size that matches a preset, so the dialog opens with that preset checked in each
  // round, and a rejected size that was stored anyway would show up.
  Dlg::s_nLastWidth = 640;
  Dlg::s_nLastHeight = 480;
  // One value above the range, one negative and one that is no number; each must give exactly one
  // message.
  for (const char16_t* width : {u"10001", u"-1", u"wide"}) {
    messages->shown.clear();
    WhenOpen<Dlg>([width](Dlg& d) {
      EXPECT_TRUE(d.IsDlgButtonChecked(Dlg::kSize640));
      d.SetDlgItemText(Dlg::kWidth, width);
      d.OnOK();
      // OK was refused, so the dialog is still up; WhenOpen then cancels it and no file is
      // written.
      EXPECT_TRUE(d.isVisible());
    });
    selection->OnCommand(ID_PREZ_SAVESLIDETOIMAGE);
    EXPECT_EQ(messages->shown.size(), 1u);
    EXPECT_FALSE(QFileInfo::exists(path));
  }
  EXPECT_EQ(Dlg::s_nLastWidth, 640);
  ScriptSave(QString());  // the file dialog cancelled: no size dialog at all
  selection->OnCommand(ID_PREZ_SAVESLIDETOIMAGE);
  EXPECT_FALSE(QFileInfo::exists(path));
}

// ---- the colour scheme ----------------------------------------------------------------------------

TEST_F(SlideCommands, CancelOnTheSheetGivesTheListItsDeletedSchemeBack) {
  CPColorSchemes* list = slide->GetColorSchemes();
  ASSERT_NE(list, nullptr);
  const std::int32_t count = list->GetCount();
  ASSERT_GT(count, 1);
  // A copy, not a pointer, because the script removes this very entry from the list.
  const CPColorScheme first = *list->GetAt(0);
  ScriptSheet([](CPColorSchemes& l, const CPColorScheme&, CPColorScheme&) {
    // Changes the slide's own list directly, so after Cancel the command has to restore it, and
    // without an undo step.
    l.RemoveAt(0);
    return IDCANCEL;
  });
  selection->OnCommand(ID_PREZ_FORMAT_SLIDECOLORSCHEME);
  EXPECT_EQ(list->GetCount(), count);
  EXPECT_TRUE(*list->GetAt(0) == first);
  EXPECT_EQ(Steps(), 0);
}

TEST_F(SlideCommands, ApplyToAllInTheNormalViewChangesOneMasterAndEverySlideFollows) {
  CPSlide* masterA = slide->GetMaster();
  CPSlide* masterB = doc->CreateDefaultMaster();
  CPSlide* other = AddSlide(3);
  // A slide on a different master shows how far the command reaches: it must drop its own scheme
  // too, although its master keeps its colours.
  other->SetMaster(masterB);
  const CPColorScheme own = Scheme(0x101010), chosen = Scheme(0x404040);
  // Both slides get a scheme of their own, so FollowsMasterScheme has to turn from false to true.
  slide->SetColorScheme(own, false);
  other->SetColorScheme(own, false);
  const CPColorScheme masterBBefore = masterB->GetEffectiveColorScheme();
  doc->UndoHistory().Clear();
  HintLog log;
  doc->AddObserver(&log);
  ScriptSheet([&](CPColorSchemes& l, const CPColorScheme& applying, CPColorScheme& out) {
    EXPECT_TRUE(applying == own) << "the scheme that applies to the current slide";
    l.Add(std::make_unique<CPColorScheme>(chosen));  // a scheme added in the sheet stays
    out = chosen;
    return IDOK;
  });
  // Read before the command, since the script adds one entry while the sheet runs.
  const std::int32_t listCount = masterA->GetColorSchemes()->GetCount();
  selection->OnCommand(ID_PREZ_FORMAT_SLIDECOLORSCHEME);
  doc->RemoveObserver(&log);
  EXPECT_TRUE(masterA->GetEffectiveColorScheme() == chosen);
  EXPECT_TRUE(masterB->GetEffectiveColorScheme() == masterBBefore) << "only the current slide's master";
  EXPECT_TRUE(slide->FollowsMasterScheme());
  EXPECT_TRUE(other->FollowsMasterScheme());
  EXPECT_TRUE(slide->GetEffectiveColorScheme() == chosen);
  EXPECT_EQ(masterA->GetColorSchemes()->GetCount(), listCount + 1);
  EXPECT_EQ(Steps(), 1);
  // The parameter is 1 when the scheme goes to all slides; applying to the selection sends 0.
  EXPECT_NE(std::find(log.hints.begin(), log.hints.end(), std::make_pair(hint::kColorSchemes, std::uintptr_t{1})),
            log.hints.end());
  // One undo must bring back the slide's own scheme and the master's earlier one together.
  doc->Undo();
  EXPECT_FALSE(slide->FollowsMasterScheme());
  EXPECT_TRUE(slide->GetEffectiveColorScheme() == own);
  EXPECT_FALSE(masterA->GetEffectiveColorScheme() == chosen);
}

TEST_F(SlideCommands, ApplyToAllInTheMasterViewChangesEveryMaster) {
  CPSlide* masterB = doc->CreateDefaultMaster();
  const CPColorScheme chosen = Scheme(0x505050);
  doc->ActivateMasters();
  selection->SelectSlide(masterB, select_flags::kReplace);
  ScriptSheet([&](CPColorSchemes&, const CPColorScheme&, CPColorScheme& out) {
    out = chosen;
    return IDOK;
  });
  selection->OnCommand(ID_PREZ_FORMAT_SLIDECOLORSCHEME);
  for (std::int32_t i = 0; i < doc->Masters().GetCount(); ++i)
    EXPECT_TRUE(doc->Masters().GetAt(i)->GetEffectiveColorScheme() == chosen) << i;
  // One step, although at least two masters changed.
  EXPECT_EQ(Steps(), 1);
}

TEST_F(SlideCommands, ApplyToTheSelectionGivesOnlyTheSelectedSlidesTheScheme) {
  CPSlide* second = AddSlide(3);
  CPSlide* third = AddSlide(3);
  // Adds to the selection, so the first and third slides are selected and the one between them is
  // not.
  selection->SelectSlide(third, select_flags::kAdd);
  const CPColorScheme chosen = Scheme(0x606060);
  HintLog log;
  doc->AddObserver(&log);
  ScriptSheet([&](CPColorSchemes&, const CPColorScheme&, CPColorScheme& out) {
    out = chosen;
    return framework::ui::ID_APPLY_NOW;
  });
  selection->OnCommand(ID_PREZ_FORMAT_SLIDECOLORSCHEME);
  doc->RemoveObserver(&log);
  EXPECT_TRUE(slide->GetEffectiveColorScheme() == chosen);
  EXPECT_TRUE(third->GetEffectiveColorScheme() == chosen);
  EXPECT_FALSE(third->FollowsMasterScheme());
  EXPECT_TRUE(second->FollowsMasterScheme()) << "not selected";
  EXPECT_FALSE(slide->GetMaster()->GetEffectiveColorScheme() == chosen);
  EXPECT_EQ(Steps(), 1);
  EXPECT_NE(std::find(log.hints.begin(), log.hints.end(), std::make_pair(hint::kColorSchemes, std::uintptr_t{0})),
            log.hints.end());
}

TEST_F(SlideCommands, WithoutASheetOrACurrentSlideTheSchemeCommandChangesNothing) {
  // Runs before ScriptSheet, while no sheet is installed; the second half has a sheet but no
  // current slide.
  selection->OnCommand(ID_PREZ_FORMAT_SLIDECOLORSCHEME);  // no sheet installed
  int runs = 0;
  ScriptSheet([&](CPColorSchemes&, const CPColorScheme&, CPColorScheme&) {
    ++runs;
    return IDOK;
  });
  selection->SelectSlide(slide, select_flags::kRemove);
  selection->OnCommand(ID_PREZ_FORMAT_SLIDECOLORSCHEME);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(Steps(), 0);
}

// ---- the background -------------------------------------------------------------------------------

TEST_F(SlideCommands, TheBackgroundCommandOpensTheBackgroundPagesAndTheFillShows) {
  OpenView();
  const base::Rect r = view->DeviceSlideRect();
  // Ten pixels inside the slide's corner, away from its edge, so the pixel shows the background.
  const int x = r.left + 10, y = r.top + 10;
  // The mask drops the top byte and leaves the three colour bytes to compare.
  ASSERT_EQ(view->CompositionImage().GetPixel(x, y) & 0xFFFFFF, sel_test::kWhite);
  WhenOpen<framework::ui::COlePropSheet>([](framework::ui::COlePropSheet& sheet) {
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    auto* colour = sheet.findChild<QPushButton*>(QString::fromLatin1(vl::page_controls::kFillColor));
    ASSERT_NE(colour, nullptr);
    // The colour is put straight into the button's property, so no colour picker has to be driven.
    colour->setProperty("vlRgb", QVariant::fromValue<quint32>(sel_test::kBlue));
    sheet.Button(IDOK)->click();
  });
  EXPECT_TRUE(selection->OnCommand(ID_PREZ_FORMAT_BACKGROUND));
  // The pixel is read from the composition image, so the view paints again before the second
  // reading.
  view->repaint();
  EXPECT_EQ(view->CompositionImage().GetPixel(x, y) & 0xFFFFFF, sel_test::kBlue);
  EXPECT_EQ(Steps(), 1);
}

}  // namespace
