// The layout dialogs through a scripted user interface: a new layout for the selected slides, the
// master's title and body, and the layout of a slide added from the slide view.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "document/CPDoc.h"
#include "document/CPGlobalSettings.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/IPSlideDialogs.h"
#include "document/tests/SlideTestSupport.h"

namespace {

/// Answers each dialog with the next scripted answer (none: cancel) and notes what it was shown.
struct ScriptedDialogs : IPSlideDialogs {
  // Answers are used up from the front, one for each dialog run. An empty optional is a cancel,
  // and so is running out of answers.
  std::vector<std::optional<std::int32_t>> layouts;
  std::vector<std::optional<std::pair<bool, bool>>> masterAnswers;
  struct Shown {
    std::int32_t current;
    bool change;
  };
  std::vector<Shown> newSlideShown;
  std::vector<std::pair<bool, bool>> masterShown;

  // The call is noted before the script is looked at, so cancelled dialogs count in newSlideShown
  // too. On a cancel, selected is left untouched.
  bool RunNewSlideDialog(CPDoc&, std::int32_t current, bool change, std::int32_t& selected) override {
    newSlideShown.push_back({current, change});
    if (layouts.empty()) return false;
    auto answer = layouts.front();
    layouts.erase(layouts.begin());
    if (answer) selected = *answer;
    return answer.has_value();
  }
  // title and body carry the state in and the answer out, so the incoming pair has to be stored
  // before std::tie overwrites both.
  bool RunMasterLayoutDialog(CPMasterSlide&, bool& title, bool& body) override {
    masterShown.emplace_back(title, body);
    if (masterAnswers.empty()) return false;
    auto answer = masterAnswers.front();
    masterAnswers.erase(masterAnswers.begin());
    if (answer) std::tie(title, body) = *answer;
    return answer.has_value();
  }
};

// Collects each document event with its parameter, so a test can check how many were sent as well
// as which.
struct Hints : IPDocObserver {
  std::vector<std::pair<std::uint32_t, std::uintptr_t>> got;
  std::int32_t id = 0;
  void OnDocEvent(void*, std::uint32_t hint, std::uintptr_t p) override { got.emplace_back(hint, p); }
  void SetSite(IPSObserver*) override {}
  std::int32_t* GetIdSlot() override { return &id; }
};

// The installed dialogs and GlobalSettings() are shared by the whole process. The destructor puts
// the earlier dialogs back and switches the new slide dialog off, also when an ASSERT leaves a
// test early, so the next test does not start with a dangling pointer or a changed setting.
struct ChoiceFixture : ::testing::Test {
  DrawingClasses classes;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  ScriptedDialogs dialogs;
  IPSlideDialogs* previous = nullptr;
  ChoiceFixture() {
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    doc->EnsureSelection();
    previous = slide_dialogs::Install(&dialogs);
  }
  ~ChoiceFixture() override {
    slide_dialogs::Install(previous);
    GlobalSettings().SetNewSlideDlg(false);
  }
};

TEST_F(ChoiceFixture, NewLayoutGoesToEverySelectedSlideAsOneUndoStep) {
  ASSERT_TRUE(doc->OnNewDocument());
  CPSlide* first = doc->Slides().GetAt(0).get();
  CPSlide* second = doc->NewSlide(4, false, false);
  // A layout only takes effect when the slide synchronises; doing it here gives the slides the
  // different kinds 2 and 4 that the undo check relies on.
  first->Synchronize();
  second->Synchronize();
  first->Select(select_flags::kReplace);
  second->Select(select_flags::kAdd);
  // Drops the step left by adding the slide, so any undo step found later comes from ChooseLayout.
  doc->UndoHistory().Clear();

  dialogs.layouts = {std::nullopt, 6};
  first->ChooseLayout();  // cancelled: nothing changes, no undo step
  EXPECT_FALSE(doc->UndoHistory().CanUndo());
  first->ChooseLayout();
  ASSERT_EQ(dialogs.newSlideShown.size(), 2u);
  // The dialog is opened from the first slide and shows that slide's layout, 2, although the
  // selection also holds one with layout 4.
  EXPECT_EQ(dialogs.newSlideShown[1].current, 2);
  EXPECT_TRUE(dialogs.newSlideShown[1].change);
  first->Synchronize();
  second->Synchronize();
  EXPECT_EQ(first->GetLayoutKind(), 6);
  EXPECT_EQ(second->GetLayoutKind(), 6);

  // A single undo brings back a different layout on each slide, 2 and 4, and leaves nothing more
  // to undo, which proves that both changes were one step.
  doc->Undo();
  first->Synchronize();
  second->Synchronize();
  EXPECT_EQ(first->GetLayoutKind(), 2);
  EXPECT_EQ(second->GetLayoutKind(), 4);
  EXPECT_FALSE(doc->UndoHistory().CanUndo());
}

TEST_F(ChoiceFixture, MasterLayoutDialogHidesAndBringsBackTheSameTitle) {
  ASSERT_TRUE(doc->OnNewDocument());
  auto* master = dynamic_cast<CPMasterSlide*>(doc->Masters().GetAt(0).get());
  CPSlideObject* title = master->GetPlaceholder(layout::kMasterTitlePh);
  ASSERT_NE(title, nullptr);
  Hints hints;
  doc->AddObserver(&hints);

  dialogs.masterAnswers = {std::nullopt, std::pair{false, true}, std::pair{true, true}};
  master->ChooseLayout();  // cancelled
  EXPECT_TRUE(hints.got.empty());
  master->ChooseLayout();
  EXPECT_FALSE(master->IsPlaceholderShown(layout::kMasterTitlePh));
  EXPECT_TRUE(master->IsPlaceholderShown(layout::kMasterBody));
  // One accepted dialog sends one event with the master as its parameter; the cancelled one before
  // it sent none.
  ASSERT_EQ(hints.got.size(), 1u);
  EXPECT_EQ(hints.got[0], std::make_pair(hint::kSlidesChanged, reinterpret_cast<std::uintptr_t>(master)));
  master->ChooseLayout();
  // Looking up the old title's client id yields the same pointer, so the title was put back and
  // not made anew.
  EXPECT_EQ(master->GetObjectById(title->GetClientId()), title);
  ASSERT_EQ(dialogs.masterShown.size(), 3u);
  EXPECT_EQ(dialogs.masterShown[0], std::make_pair(true, true));
  // The third dialog starts from the state the second one left, with the title hidden.
  EXPECT_EQ(dialogs.masterShown[2], std::make_pair(false, true));
  // The observer lives on this stack frame, so it has to leave the document before the test
  // returns.
  doc->RemoveObserver(&hints);
}

TEST_F(ChoiceFixture, AddingASlideAsksForItsLayoutWhenTheSettingSaysSo) {
  GlobalSettings().SetNewSlideDlg(true);
  // One cancel and two choices for three insertions. The choices differ, so each slide shows which
  // answer it received.
  dialogs.layouts = {std::nullopt, 5, 7};
  EXPECT_EQ(doc->InsertNewSlide(), nullptr);  // cancelled: no slide
  EXPECT_EQ(doc->GetSlideCount(), 0);
  CPSlide* first = doc->InsertNewSlide();
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(doc->UndoHistory().CanUndo());  // the first slide is no undo step
  first->Synchronize();
  EXPECT_EQ(first->GetLayoutKind(), 5);
  CPSlide* second = doc->InsertNewSlide();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(doc->UndoHistory().CanUndo());
  ASSERT_EQ(dialogs.newSlideShown.size(), 3u);
  EXPECT_EQ(dialogs.newSlideShown[0].current, 0);  // no current slide
  EXPECT_FALSE(dialogs.newSlideShown[0].change);
  // The second slide's dialog is offered the layout of the slide added just before it, 5.
  EXPECT_EQ(dialogs.newSlideShown[2].current, 5);

  // Without the setting the dialog stays closed: a title slide is followed by title and body.
  GlobalSettings().SetNewSlideDlg(false);
  second->Synchronize();
  EXPECT_EQ(second->GetLayoutKind(), 7);
  CPSlide* third = doc->InsertNewSlide();
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(dialogs.newSlideShown.size(), 3u);
  third->Synchronize();
  // The second slide has layout 7 and the slide added after it gets 7 as well, while the count of
  // dialogs shown stays at 3.
  EXPECT_EQ(third->GetLayoutKind(), 7);
}

}  // namespace
