/*
 * Drives the document's slide commands and its selection in memory and checks both the resulting
 * model and the hints an observer records. The fixture makes a document, gives it the slide
 * classes and attaches the recorder; each test then starts from OnNewDocument. Where a test is
 * about hints of one step, it clears the recorder just before that step. Some tests call
 * Synchronize before they look at layout kinds or placeholders, because a layout can still be
 * pending on a slide that was never drawn.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/tests/SlideTestSupport.h"

namespace {

// Keeps each hint with its parameter in order of arrival, so that both the presence and the
// sequence of hints can be checked.
struct Recorder : IPDocObserver {
  std::vector<std::pair<std::uint32_t, std::uintptr_t>> hints;
  std::int32_t id = 0;
  void OnDocEvent(void*, std::uint32_t hint, std::uintptr_t parameter) override { hints.emplace_back(hint, parameter); }
  void SetSite(IPSObserver*) override {}
  std::int32_t* GetIdSlot() override { return &id; }
};

struct CommandFixture : ::testing::Test {
  DrawingClasses classes;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  Recorder recorder;
  CommandFixture() {
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    doc->AddObserver(&recorder);
  }
  // Members are destroyed in reverse order, the recorder before the document, so it must be
  // detached while both still exist.
  ~CommandFixture() override { doc->RemoveObserver(&recorder); }
  CPSelection& Sel() { return *doc->GetSelection(); }
  // Picks the hints asked for, keeping their order and repeats, so that other hints in between do
  // not disturb a comparison.
  std::vector<std::uint32_t> Hints(std::initializer_list<std::uint32_t> of) {
    std::vector<std::uint32_t> out;
    for (auto [h, p] : recorder.hints)
      if (std::find(of.begin(), of.end(), h) != of.end()) out.push_back(h);
    return out;
  }
};

TEST_F(CommandFixture, NewPresentationHasOneMasterAndATitleSlide) {
  ASSERT_TRUE(doc->OnNewDocument());
  EXPECT_EQ(doc->Masters().GetCount(), 1);
  ASSERT_EQ(doc->GetSlideCount(), 1);
  CPSlide* slide = doc->Slides().GetAt(0).get();
  EXPECT_EQ(slide->GetMaster(), doc->Masters().GetAt(0).get());
  EXPECT_EQ(Sel().GetCurrentSlide(), slide);
  EXPECT_EQ(Hints({0x10001, 0x100, 0x204}), (std::vector<std::uint32_t>{0x10001, 0x100, 0x204}));
  // Making the new presentation leaves nothing to undo, although it adds a slide.
  EXPECT_FALSE(doc->UndoHistory().CanUndo());
  ASSERT_NE(doc->GetDefaultTextStyle(), nullptr);
  EXPECT_EQ(doc->GetDefaultTextStyle()->GetTextType(), 4);
  slide->Synchronize();
  EXPECT_EQ(slide->GetLayoutKind(), 2);
  EXPECT_NE(slide->GetPlaceholder(15), nullptr);
  EXPECT_NE(slide->GetPlaceholder(16), nullptr);
}

TEST_F(CommandFixture, AddingSlidesAfterTheCurrentOne) {
  doc->OnNewDocument();
  // The title slide was never drawn, so its layout is still pending: it counts all the same.
  CPSlide* second = doc->InsertNewSlide();  // after a title slide: title and body
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(doc->Slides().GetAt(1).get(), second);
  EXPECT_EQ(second->GetPosition(), 1);
  EXPECT_TRUE(doc->UndoHistory().CanUndo());  // the second slide is an undo step
  second->Synchronize();
  EXPECT_EQ(second->GetLayoutKind(), 3);
  doc->NewSlide(5, true, true);
  doc->Slides().GetAt(1)->Select(select_flags::kReplace);  // slide 2 of 3 is current
  CPSlide* fourth = doc->NewSlide(4, true, false);
  // The current slide is at position 1, so the new one goes to position 2; appended, it would be
  // at 3.
  EXPECT_EQ(fourth->GetPosition(), 2);
  EXPECT_EQ(Sel().GetCurrentSlide(), fourth);
  // Takes back the last insertion alone: four slides become three.
  doc->Undo();
  EXPECT_EQ(doc->GetSlideCount(), 3);
}

TEST_F(CommandFixture, VisitingSlides) {
  // Through the document's command route, as the shell sends them.
  auto command = [this](std::uint32_t id) {
    framework::CmdMsg msg = framework::CmdMsg::Command(id);
    EXPECT_TRUE(doc->OnCmdMsg(msg)) << id;
  };
  using Slides = IMP_commands_document_slides;
  doc->OnNewDocument();
  doc->NewSlide(3, false, false);
  doc->NewSlide(3, false, false);
  CPSlide* first = doc->Slides().GetAt(0).get();
  CPSlide* last = doc->Slides().GetAt(2).get();
  command(Slides::ID_GOTO_NEXT_SLIDE);
  EXPECT_EQ(Sel().GetCurrentSlide(), doc->Slides().GetAt(1).get());
  command(Slides::ID_GOTO_LAST_SLIDE);
  EXPECT_EQ(Sel().GetCurrentSlide(), last);
  // The earlier moves sent hints of their own, which would hide what this one sends.
  recorder.hints.clear();
  command(Slides::ID_GOTO_NEXT_SLIDE);  // on the last slide: objects cleared, nothing else
  EXPECT_EQ(Sel().GetCurrentSlide(), last);
  EXPECT_EQ(Hints({0x100, 0x101}), (std::vector<std::uint32_t>{0x101}));
  command(Slides::ID_GOTO_FIRST_SLIDE);
  EXPECT_EQ(Sel().GetCurrentSlide(), first);
  // Before the first slide there is nowhere to go, so the current slide stays.
  command(Slides::ID_GOTO_PREVIOUS_SLIDE);
  EXPECT_EQ(Sel().GetCurrentSlide(), first);
}

TEST_F(CommandFixture, DuplicatingSlidesByCommand) {
  doc->OnNewDocument();
  for (int i = 0; i < 3; ++i) doc->NewSlide(3, false, false);
  CPSlide* s1 = doc->Slides().GetAt(0).get();
  CPSlide* s3 = doc->Slides().GetAt(2).get();
  // Slides 1 and 3 of four are selected, slide 3 last. Two copies make six slides, and the copy of
  // slide 3 is expected at the end, position 5, and current.
  s1->Select(select_flags::kReplace);
  s3->Select(select_flags::kAdd);
  EXPECT_TRUE(doc->OnCommand(CPDoc::ID_PREZ_DUPLICATE_SLIDE));
  ASSERT_EQ(doc->GetSlideCount(), 6);
  CPSlide* copy3 = doc->Slides().GetAt(5).get();
  EXPECT_EQ(Sel().GetCurrentSlide(), copy3);
  EXPECT_EQ(copy3->GetLayoutKind(), 3);
  EXPECT_EQ(copy3->GetMaster(), s3->GetMaster());
  EXPECT_NE(copy3->GetPlaceholder(13), nullptr);
  // The copy must have a placeholder object of its own, not share the one on the source slide.
  EXPECT_NE(copy3->GetPlaceholder(13), s3->GetPlaceholder(13));

  framework::CCmdUI ui(CPDoc::ID_PREZ_DUPLICATE_SLIDE);
  // While the masters are active the command must be shown as disabled.
  doc->ActivateMasters();
  ui.DoUpdate(*doc, true);
  EXPECT_FALSE(ui.Enabled());
}

TEST_F(CommandFixture, SelectionOfObjectsAndSlides) {
  doc->OnNewDocument();
  doc->NewSlide(3, false, false);
  CPSlide* a = doc->Slides().GetAt(0).get();
  CPSlide* b = doc->Slides().GetAt(1).get();
  a->Synchronize();
  b->Synchronize();
  a->Select(select_flags::kReplace);
  b->Select(select_flags::kAdd);
  EXPECT_EQ(Sel().GetCurrentSlide(), b);
  CPSlideObject* onA = a->GetPlaceholder(15);
  CPSlideObject* onB = b->GetPlaceholder(13);
  recorder.hints.clear();
  Sel().SelectObject(onA, select_flags::kReplace);  // not on the current slide
  EXPECT_EQ(Sel().GetObjectCount(), 0);
  EXPECT_TRUE(recorder.hints.empty());  // no hint unless asked
  // The first toggle adds the object and, with the notify flag, sends one hint; the second toggle
  // takes it out again.
  Sel().SelectObject(onB, select_flags::kToggle | select_flags::kNotify);
  EXPECT_EQ(Sel().GetObjectCount(), 1);
  EXPECT_EQ(Hints({0x101}).size(), 1u);
  Sel().SelectObject(onB, select_flags::kToggle);
  EXPECT_EQ(Sel().GetObjectCount(), 0);
  Sel().SelectObject(onB, select_flags::kAdd);
  Sel().SelectObject(b->GetPlaceholder(14), select_flags::kAdd);
  EXPECT_TRUE(Sel().HasSeveralObjects());
  Sel().SelectObject(onB, select_flags::kRemove);
  EXPECT_EQ(Sel().GetObjectCount(), 1);
  a->Select(select_flags::kAdd);  // any slide change empties the object selection
  EXPECT_EQ(Sel().GetObjectCount(), 0);

  recorder.hints.clear();
  Sel().DeleteObjects(1);  // nothing selected: nothing at all
  EXPECT_TRUE(recorder.hints.empty());
}

TEST_F(CommandFixture, DeletingSlidesSelectsASurvivor) {
  doc->OnNewDocument();
  for (int i = 0; i < 7; ++i) doc->NewSlide(3, false, false);
  ASSERT_EQ(doc->GetSlideCount(), 8);
  CPSlide* s4 = doc->Slides().GetAt(3).get();
  CPSlide* s5 = doc->Slides().GetAt(4).get();
  CPSlide* s3 = doc->Slides().GetAt(2).get();
  s5->Select(select_flags::kReplace);
  s3->Select(select_flags::kAdd);  // the last selected is slide 3, whose follower (slide 4) survives
  Sel().DeleteSlides(1);
  EXPECT_EQ(doc->GetSlideCount(), 6);
  EXPECT_EQ(Sel().GetCurrentSlide(), s4);

  // The follower of the last selected slide is deleted too: a slide still in the document.
  CPSlide* t2 = doc->Slides().GetAt(1).get();
  CPSlide* t3 = doc->Slides().GetAt(2).get();
  t3->Select(select_flags::kReplace);
  t2->Select(select_flags::kAdd);
  Sel().DeleteSlides(0);
  ASSERT_EQ(doc->GetSlideCount(), 4);
  CPSlide* now = Sel().GetCurrentSlide();
  ASSERT_NE(now, nullptr);
  EXPECT_GE(doc->Slides().GetIndexOf(CPRef<CPSlide>(now)), 0);
  // Of six slides, positions 1 and 2 are deleted, so position 1 now holds the slide that was at 3,
  // the first survivor after the deleted pair.
  EXPECT_EQ(doc->Slides().GetIndexOf(CPRef<CPSlide>(now)), 1);

  // The last slide has no follower, so the selection falls back to the slide that is last after
  // the deletion.
  doc->Slides().GetLast()->Select(select_flags::kReplace);
  Sel().DeleteSlides(0);
  EXPECT_EQ(Sel().GetCurrentSlide(), doc->Slides().GetLast().get());
  // Each pass removes the first slide, so this ends with an empty document, which has no current
  // slide.
  while (doc->GetSlideCount() > 0) {
    doc->Slides().GetFirst()->Select(select_flags::kReplace);
    Sel().DeleteSlides(0);
  }
  EXPECT_EQ(Sel().GetCurrentSlide(), nullptr);
}

}  // namespace
