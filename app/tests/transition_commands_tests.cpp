// The transition commands of the selected slides, sent through the selection's route: the cached
// state that the ribbon's controls show, the gallery, speed, advance and time controls, apply to all,
// hide slide, and the transition dialog with its effect names and speed buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <functional>

#include "app/ControlUpdates.h"
#include "app/TransitionCommands.h"
#include "app/TransitionEffects.h"
#include "app/tests/SelectionFixture.h"
#include "document/IPDocObserver.h"
#include "platform/base/Resources.h"
#include "show/CPSSPreviewWnd.h"
#include "views/CPListCtrl.h"

namespace {

using namespace transition_ids;
using framework::ui::IDCANCEL;
using framework::ui::IDOK;

// Records the hints a document sends, so that a test can count them. It must be removed from the
// document before it goes out of scope, and its id slot points into the object itself.
struct HintCount final : IPDocObserver {
  std::vector<std::uint32_t> hints;
  std::int32_t id = -1;
  void OnDocEvent(void*, std::uint32_t h, std::uintptr_t) override { hints.push_back(h); }
  void SetSite(IPSObserver*) override {}
  std::int32_t* GetIdSlot() override { return &id; }
  int Count(std::uint32_t h) const { return static_cast<int>(std::count(hints.begin(), hints.end(), h)); }
};

/// The gallery control's side of the update: the item it is told to check.
struct RecordingGallery final : CPGalleryCmdUI {
  RecordingGallery() : CPGalleryCmdUI(ID_PREZ_GALLERY_TRANSITIONS) {}
  void SetCheckedItem(std::int32_t id) override { checked = id; }
  // Starts at a value that is neither -1 nor one of the expected ids, so a test notices when the
  // update never calls SetCheckedItem.
  std::int32_t checked = 12345;
};

// Two selected slides and a transition handler of the tests' own. The handler's commands work from
// state cached by an update, so the helpers differ in whether they refresh it: Update() and
// Command() do, Route() and a direct OnCommand() don't.
struct Transitions : sel_test::SelectionTest {
  CPSlide* second = nullptr;
  Transitions() {
    CPRef<CPSlide> s = doc->CreateNormalSlide(2);
    // Taken before the move below empties the reference.
    second = s.get();
    doc->InsertSlide(std::move(s), -1);
    selection->SelectSlide(second, select_flags::kAdd);
    // The insertion must not count as a step, since tests compare Steps() with exact numbers.
    doc->UndoHistory().Clear();
  }
  // Writes only effect and speed and keeps the slide's other settings, then drops the undo history
  // so that the setup adds nothing to Steps(). Calling it in mid-test also discards the steps made
  // so far.
  void Set(CPSlide* s, std::int32_t effect, std::int32_t speed) {
    CPAnimationSettings a = s->GetAnimationSettings();
    a.effect = effect;
    a.speed = speed;
    s->SetAnimationSettings(a);
    doc->UndoHistory().Clear();
  }
  // The update of this one id makes the handler read the selected slides into its cache; the ui
  // object itself is thrown away.
  void Refresh() {
    framework::CCmdUI ui(ID_PREZ_SLIDESHOW_SLIDETRANSITION);
    ui.DoUpdate(*handler, true);
  }
  // A handler of the selection's class whose cached state the tests read (the selection's own one
  // answers the same commands on its route).
  std::unique_ptr<IMP_commands_selection_transition> owned =
      std::make_unique<IMP_commands_selection_transition>(selection);
  // Members are initialised in order of declaration, so `owned` has to stay above this line. Both
  // are set before the constructor body selects the second slide; the handler learns of it at the
  // next Refresh().
  IMP_commands_selection_transition* handler = owned.get();
  bool Route(framework::CmdMsg& msg) { return handler->OnCmdMsg(msg); }
  void Update(framework::CCmdUI& ui) {
    // The cache is filled first, because the routed message below only shows what is cached.
    Refresh();
    framework::CmdMsg m = framework::CmdMsg::Update(ui);
    handler->OnCmdMsg(m);
  }
  void Command(std::uint32_t id) {
    Refresh();
    handler->OnCommand(id);
  }
};

TEST_F(Transitions, DifferingSpeedsShowNoSpeedAndDifferingEffectsNoCheckedItem) {
  Set(slide, 26, 0);
  Set(second, 26, 2);
  QComboBox combo;
  combo.addItems({QStringLiteral("Slow"), QStringLiteral("Medium"), QStringLiteral("Fast")});
  // Set to a real entry beforehand, so that the -1 below can only come from the update.
  combo.setCurrentIndex(1);
  CPComboCmdUI speed(ID_PREZ_TRANSITION_SPEED_COMBO, &combo);
  Update(speed);
  EXPECT_EQ(combo.currentIndex(), -1) << "two speeds: none shown";
  EXPECT_TRUE(speed.Enabled());
  RecordingGallery gallery;
  Update(gallery);
  EXPECT_EQ(gallery.checked, 40408) << "the shared effect 26 is the first item of it";

  // Now the speeds agree (0 and 0) while the effects differ (26 and 27), the reverse of the first
  // case.
  Set(second, 27, 0);
  Update(speed);
  EXPECT_EQ(combo.currentIndex(), 0);
  Update(gallery);
  EXPECT_EQ(gallery.checked, -1) << "two effects: no item checked";

  // Effect 0 stands for many gallery items: the first of them in id order is checked.
  Set(slide, 0, 0);
  Set(second, 0, 0);
  Update(gallery);
  EXPECT_EQ(gallery.checked, 40402);

  selection->SelectSlide(slide, select_flags::kRemove);
  selection->SelectSlide(second, select_flags::kRemove);
  Update(speed);
  EXPECT_FALSE(speed.Enabled()) << "no slide selected";
}

TEST_F(Transitions, ApplyToAllKeepsEachSlidesOwnEffectWhenOnlyTheSpeedWasSet) {
  Set(slide, 5, 0);
  Set(second, 9, 0);
  Refresh();
  QComboBox combo;
  combo.addItems({QStringLiteral("Slow"), QStringLiteral("Medium"), QStringLiteral("Fast")});
  // The index is the speed itself: Slow 0, Medium 1, Fast 2.
  combo.setCurrentIndex(2);
  CPControlNotify notify{{0, ID_PREZ_TRANSITION_SPEED_COMBO, control_notify::kExecute}, &combo};
  std::int32_t result = 0;
  framework::CmdMsg msg = framework::CmdMsg::Notify(ID_PREZ_TRANSITION_SPEED_COMBO, control_notify::kExecute, notify, result);
  // The notification carries the combo, and its current entry becomes the speed of both selected
  // slides. Their effects 5 and 9 differ, so the cache holds no common effect.
  EXPECT_TRUE(Route(msg));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(slide->GetAnimationSettings().speed, 2);
  EXPECT_EQ(second->GetAnimationSettings().speed, 2);
  EXPECT_EQ(Steps(), 1) << "one undo step for both slides";

  // A third slide outside the selection takes the speed from apply to all, and keeps its effect.
  CPRef<CPSlide> t = doc->CreateNormalSlide(2);
  CPSlide* third = t.get();
  doc->InsertSlide(std::move(t), -1);
  // Besides giving the new slide its values this clears the undo history, so apply to all below is
  // the only step there and a single Undo() takes it back.
  Set(third, 13, 1);
  handler->OnCommand(ID_PREZ_TRANSITION_APPLY_ALL);  // the state cached before: effect mixed, speed 2
  EXPECT_EQ(slide->GetAnimationSettings().effect, 5);
  EXPECT_EQ(second->GetAnimationSettings().effect, 9);
  EXPECT_EQ(third->GetAnimationSettings().effect, 13);
  EXPECT_EQ(third->GetAnimationSettings().speed, 2);
  CPSlide* master = slide->GetMaster();
  ASSERT_NE(master, nullptr);
  EXPECT_EQ(master->GetAnimationSettings().speed, 2) << "the masters take the values too";
  // The third slide goes from speed 2 back to the 1 it was set up with.
  doc->Undo();
  EXPECT_EQ(third->GetAnimationSettings().speed, 1) << "apply to all is one undo step";
}

TEST_F(Transitions, GalleryClickAndTimeControlsWriteTheSelectedSlides) {
  // The gallery item's id is the command; the effect is looked up from it and written to both
  // selected slides.
  Command(40445);
  EXPECT_EQ(slide->GetAnimationSettings().effect, 6);
  EXPECT_EQ(second->GetAnimationSettings().effect, 6);
  Command(40446);
  EXPECT_EQ(second->GetAnimationSettings().effect, 7);
  Command(40425);
  EXPECT_EQ(second->GetAnimationSettings().effect, 0) << "an id without an entry gives 0";

  // Read first and compared with afterwards, so the test checks the toggle and not a particular
  // default.
  const std::int32_t onClick = slide->GetAnimationSettings().IsAdvanceOnClick();
  Command(ID_PREZ_TRANSITION_MOUSE_CLICK);
  EXPECT_NE(slide->GetAnimationSettings().IsAdvanceOnClick(), onClick);
  framework::CCmdUI click(ID_PREZ_TRANSITION_MOUSE_CLICK);
  Update(click);
  EXPECT_EQ(click.Checked(), onClick ? 0 : 1);

  QLineEdit edit;
  // Minutes and seconds: 1 * 60 + 5 = 65 seconds. The update further down writes the same time
  // with two digits for the minutes.
  edit.setText(QStringLiteral("1:05"));
  CPControlNotify entered{{0, ID_PREZ_TRANSITION_AUTOMATIC_EDIT, control_notify::kExecute}, &edit};
  std::int32_t result = 0;
  framework::CmdMsg msg =
      framework::CmdMsg::Notify(ID_PREZ_TRANSITION_AUTOMATIC_EDIT, control_notify::kExecute, entered, result);
  // Route() doesn't refresh, so the cache is brought up to date by hand after the commands above.
  Refresh();
  EXPECT_TRUE(Route(msg));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(slide->GetAnimationSettings().GetAdvanceTime(), 65);
  EXPECT_TRUE(second->GetAnimationSettings().IsAdvanceOnTime());
  EXPECT_EQ(handler->m_bAutomatic, 1);
  CPEditCmdUI shown(ID_PREZ_TRANSITION_AUTOMATIC_EDIT, &edit);
  // Emptied so that the text checked next can only have come from the update.
  edit.clear();
  Update(shown);
  EXPECT_EQ(edit.text(), QStringLiteral("01:05"));

  // Turning automatic advance off clears the time's flag; on again brings the shared time back.
  Command(ID_PREZ_TRANSITION_AUTOMATIC);
  EXPECT_FALSE(slide->GetAnimationSettings().IsAdvanceOnTime());
  Command(ID_PREZ_TRANSITION_AUTOMATIC);
  EXPECT_TRUE(slide->GetAnimationSettings().IsAdvanceOnTime());
}

TEST_F(Transitions, SpinningTheTimeDownAtZeroStaysAtZero) {
  QLineEdit edit;
  // One notification serves all the sends: the lambda changes its delta and passes the code
  // separately, so the code in its header stays at kSpinDown.
  CPSpinNotify spin{{0, ID_PREZ_TRANSITION_AUTOMATIC_EDIT, control_notify::kSpinDown}, &edit, -1};
  auto send = [&](std::uint32_t code, std::int32_t delta) {
    spin.delta = delta;
    std::int32_t result = 0;
    framework::CmdMsg msg = framework::CmdMsg::Notify(ID_PREZ_TRANSITION_AUTOMATIC_EDIT, code, spin, result);
    EXPECT_TRUE(Route(msg));
    EXPECT_EQ(result, 1);
  };
  Refresh();
  ASSERT_EQ(handler->m_nTime, 0);
  // 0 - 1 is held at 0, yet the spin still counts as an entry: the text is written, and the slides
  // get the time together with its flag.
  send(control_notify::kSpinDown, -1);
  EXPECT_EQ(handler->m_nTime, 0);
  EXPECT_EQ(edit.text(), QStringLiteral("00:00"));
  EXPECT_EQ(slide->GetAnimationSettings().GetAdvanceTime(), 0);
  EXPECT_TRUE(slide->GetAnimationSettings().IsAdvanceOnTime()) << "a spin turns timed advance on";
  // Counts on from the handler's cached time, 0 + 1 = 1, with no refresh in between.
  send(control_notify::kSpinUp, 1);
  EXPECT_EQ(handler->m_nTime, 1);
  EXPECT_EQ(second->GetAnimationSettings().GetAdvanceTime(), 1);
}

TEST_F(Transitions, HideSlideHidesAMixedSelectionAndShowsAHiddenOne) {
  HintCount hints;
  doc->AddObserver(&hints);
  // Only the second slide is hidden beforehand, which makes the selection a mixed one.
  CPAnimationSettings a = second->GetAnimationSettings();
  a.SetHidden(1);
  second->SetAnimationSettings(a);
  framework::CCmdUI check(ID_PREZ_SLIDESHOW_HIDESLIDE);
  Update(check);
  EXPECT_EQ(check.Checked(), 0) << "not every selected slide is hidden";
  EXPECT_TRUE(selection->OnCommand(ID_PREZ_SLIDESHOW_HIDESLIDE)) << "through the selection's route";
  EXPECT_TRUE(slide->GetAnimationSettings().IsHidden());
  EXPECT_TRUE(second->GetAnimationSettings().IsHidden());
  // One notice covers the whole command, although it goes to two slides.
  EXPECT_EQ(hints.Count(hint::kHiddenSlides), 1);
  {
    // The thumbnail pane frames the numbers of hidden slides in grey.
    QWidget host;
    host.resize(320, 480);
    auto* list = new CPListCtrl;
    framework::ui::CCreateContext context;
    context.document = doc.get();
    ASSERT_TRUE(list->Create(0x50000000, QRect(0, 0, 320, 480), &host, thumbnail_ids::kList, context));
    list->Initialize();
    host.show();
    // Lets the pending show and layout events run before the pane is drawn.
    QApplication::processEvents();
    const QImage picture = list->RenderClient();
    const gfx::COLORREF g = gfx::GetSysColor(17);
    // A COLORREF keeps its channels in an order of its own, so it is taken apart here instead of
    // being handed to QColor as a number.
    const QColor grey(gfx::GetRValue(g), gfx::GetGValue(g), gfx::GetBValue(g));
    for (int item : {0, 1}) {
      const QRect box = list->NumberRect(item);
      ASSERT_FALSE(box.isEmpty());
      // One pixel in from the left edge at half height falls on the frame and clear of the digits.
      EXPECT_EQ(picture.pixelColor(box.left() + 1, box.center().y()), grey) << "item " << item;
    }
    // The pane is removed within this block, before the slides are shown again below.
    delete list;
  }
  Update(check);
  EXPECT_EQ(check.Checked(), 1);
  // The refresh inside Command() now finds both slides hidden, so the same command shows them
  // instead.
  Command(ID_PREZ_SLIDESHOW_HIDESLIDE);
  EXPECT_FALSE(slide->GetAnimationSettings().IsHidden());
  EXPECT_FALSE(second->GetAnimationSettings().IsHidden());
  // The document belongs to the fixture and outlives `hints`, so the observer has to be taken off
  // before the test returns.
  doc->RemoveObserver(&hints);
}

// ---- the effect table -----------------------------------------------------------------------------

TEST(TransitionEffects, AnEffectHasOneNameInTheGalleryAndInTheDialog) {
  // A plain TEST without the fixture, so it sets up the registrations the dialog needs itself.
  sel_test::Registrations registrations;
  EXPECT_EQ(transition_effects::EffectOfGalleryId(40445), 6);
  EXPECT_EQ(transition_effects::EffectOfGalleryId(40446), 7);
  CPSlideTransDlg dlg(nullptr);
  ASSERT_TRUE(dlg.OnInitDialog());
  QListWidget* list = dlg.EffectList();
  ASSERT_EQ(list->count(), 31);
  // The row in the dialog's list is the effect number, from 0 to 30.
  for (std::int32_t effect = 0; effect < 31; ++effect) {
    // The gallery item's id is also the id of its string, so one number leads from the effect to
    // its name.
    const std::uint32_t item = static_cast<std::uint32_t>(transition_effects::FirstGalleryIdOf(effect));
    const QString galleryName = QString::fromStdU16String(base::LoadStringOrEmpty(item));
    EXPECT_FALSE(galleryName.isEmpty()) << effect;
    EXPECT_EQ(list->item(effect)->text(), galleryName) << "effect " << effect;
  }
  EXPECT_EQ(list->item(6)->text(), QStringLiteral("Cover Right")) << "the peek that moves rightwards";
}

// ---- the dialog -----------------------------------------------------------------------------------

template <typename T>
void WhenOpen(std::function<void(T&)> act) {
  // Must be called before the dialog opens. The timer can't fire until an event loop runs, and the
  // next one is the dialog's own modal loop. `act` is captured by copy because this function has
  // returned by then.
  QTimer::singleShot(0, [act] {
    auto* dlg = dynamic_cast<T*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    act(*dlg);
    // Ends the dialog if `act` left it open; otherwise the modal call would never return and the
    // test would hang.
    if (dlg->isVisible()) dlg->EndDialog(IDCANCEL);
  });
}

TEST_F(Transitions, TheDialogShowsTheLastSlideDisablesSpeedsForEffectZeroAndApplies) {
  // The two slides differ in effect and speed, so the checks in the dialog tell which of them it
  // reads: effect 0 is the second one's.
  Set(slide, 3, 0);
  Set(second, 0, 1);
  WhenOpen<CPSlideTransDlg>([](CPSlideTransDlg& d) {
    EXPECT_EQ(framework::ui::lists::GetCurSel(d.EffectList()), 0) << "the last selected slide's effect";
    EXPECT_FALSE(d.GetDlgItem(CPSlideTransDlg::kSlow)->isEnabled());
    EXPECT_FALSE(d.GetDlgItem(CPSlideTransDlg::kFast)->isEnabled());
    EXPECT_EQ(d.m_wndPreview->EffectNumber(), 0);
    // Choosing a row is enough to enable the speed buttons and hand the new effect to the preview.
    d.EffectList()->setCurrentRow(26);
    EXPECT_TRUE(d.GetDlgItem(CPSlideTransDlg::kSlow)->isEnabled());
    EXPECT_EQ(d.m_wndPreview->EffectNumber(), 26);
    EXPECT_TRUE(d.m_wndPreview->IsPlaying()) << "a new effect plays at once";
    d.CheckDlgButton(CPSlideTransDlg::kFast, 1);
    // The button was set from code, so the test calls the handler of the speed buttons itself.
    d.OnSpeedChange();
    EXPECT_EQ(d.m_nSpeed, 2);
    EXPECT_EQ(d.m_wndPreview->Speed(), 2);
    d.TimeSpin()->Step(1);
    EXPECT_EQ(d.m_editTime->text(), QStringLiteral("00:01"));
    EXPECT_EQ(d.m_bAutomatic, 1);
    // The first step goes from 1 to 0 and the second would go to -1, which is held at 0.
    d.TimeSpin()->Step(-1);
    d.TimeSpin()->Step(-1);
    EXPECT_EQ(d.m_editTime->text(), QStringLiteral("00:00")) << "not below zero";
    // Apply writes the values without ending the dialog, so they must stay on the slides even when
    // WhenOpen then closes it with IDCANCEL.
    d.OnApply();
  });
  Refresh();
  handler->OnCommand(ID_PREZ_SLIDESHOW_SLIDETRANSITION);
  EXPECT_EQ(slide->GetAnimationSettings().effect, 26);
  EXPECT_EQ(second->GetAnimationSettings().effect, 26);
  EXPECT_EQ(second->GetAnimationSettings().speed, 2);
  EXPECT_TRUE(second->GetAnimationSettings().IsAdvanceOnTime());
  // Effect, speed and time on both slides together make one undo step.
  EXPECT_EQ(Steps(), 1);

  WhenOpen<CPSlideTransDlg>([](CPSlideTransDlg& d) { d.OnCancel(); });
  handler->OnCommand(ID_PREZ_SLIDESHOW_SLIDETRANSITION);
  EXPECT_EQ(Steps(), 1) << "Cancel changes nothing";
}

}  // namespace
