// The selection's command handlers: the live previews, the gallery requests, the client value, the
// has-selection request and the update rules; the arrange commands and the size boxes.
#include <gtest/gtest.h>

#include <cmath>

#include "app/CPRequests.h"
#include "app/tests/SelectionFixture.h"
#include "document/IPDocObserver.h"

namespace {

using namespace sel_test;
using namespace selection_ids;

// Collects the hints a document sends, for counting by kind. It lives on a test's stack while the
// document belongs to the fixture, so it has to be removed from the document before the test ends.
struct HintLog final : IPDocObserver {
  std::vector<std::uint32_t> hints;
  std::int32_t id = -1;
  void OnDocEvent(void*, std::uint32_t h, std::uintptr_t) override { hints.push_back(h); }
  void SetSite(IPSObserver*) override {}
  std::int32_t* GetIdSlot() override { return &id; }
  int Count(std::uint32_t h) const { return static_cast<int>(std::count(hints.begin(), hints.end(), h)); }
};

// Both helpers address the selection directly instead of going through the main frame, so a result
// is the selection's own and no other target can have answered.
struct Commands : SelectionTest {
  // The colour travels as a signed value in the request. 0xFFFFFFFF becomes -1 that way and stands
  // for the end of the preview, not for a colour.
  std::int32_t Preview(std::uint32_t control, std::uint32_t colour) {
    std::int32_t value = static_cast<std::int32_t>(colour);
    return framework::SendRequest(*selection, control, request_ids::kColorPreview, value);
  }
  // Uses a new CCmdUI for every question, so no state from an earlier update carries over.
  bool Enabled(std::uint32_t id) {
    framework::CCmdUI ui(id);
    ui.DoUpdate(*selection, true);
    return ui.Enabled();
  }
};

TEST_F(Commands, AColourPreviewShowsEachColourAndLeavesTheDocumentAsItWas) {
  CPSlideObject* box = AddBox(CPRectF(100, 100, 300, 250), kRed);
  // ShownAt tells what the view has painted and Fill what the document holds. A preview makes the
  // two differ, so a view has to be open here.
  OpenView();
  ASSERT_EQ(ShownAt(box), kRed);
  HintLog log;
  // Added after the box and the view exist, so only hints caused by the previews are counted.
  doc->AddObserver(&log);

  EXPECT_EQ(Preview(kFillColorPreview, kGreen), 1);
  EXPECT_EQ(ShownAt(box), kGreen) << "the view repainted while the colour was in the document";
  EXPECT_EQ(Fill(box), kRed) << "and it was taken back at once";
  EXPECT_EQ(Preview(kFillColorPreview, kBlue), 1);
  EXPECT_EQ(ShownAt(box), kBlue);
  EXPECT_EQ(Fill(box), kRed);
  EXPECT_EQ(Preview(kFillColorPreview, 0xFFFFFFFF), 1);
  EXPECT_EQ(ShownAt(box), kRed) << "the end of the preview shows the object as it was";
  EXPECT_EQ(Fill(box), kRed);
  EXPECT_GE(log.Count(hint::kObjectsChanged), 3) << "two preview repaints and the final one";
  EXPECT_EQ(Steps(), 0);
  EXPECT_FALSE(doc->UndoHistory().Recording());
  // Each suspension made by a preview must be matched by a resume. One left over would keep later
  // commands from being recorded for undo.
  EXPECT_EQ(doc->UndoHistory().SuspendCount(), 0);
  doc->RemoveObserver(&log);
}

TEST_F(Commands, AFirstEndOfPreviewWhileIdleOnlyEntersThePreview) {
  CPSlideObject* box = AddBox(CPRectF(100, 100, 300, 250), kRed);
  HintLog log;
  doc->AddObserver(&log);
  EXPECT_EQ(Preview(kLineColorPreview, 0xFFFFFFFF), 1);
  EXPECT_EQ(log.Count(hint::kObjectsChanged), 0) << "nothing changed";
  EXPECT_EQ(Fill(box), kRed);
  // The first call found no preview running and only began one; this call finds it running and
  // therefore ends it.
  EXPECT_EQ(Preview(kLineColorPreview, 0xFFFFFFFF), 1);
  EXPECT_GE(log.Count(hint::kObjectsChanged), 1) << "the second one restores, with a hint";
  ComRef<IAttributeSet> a(box->GetProperties());
  std::int32_t line = -7;
  EXPECT_NE(a->Lookup(448, 0, &line), S_OK) << "the line colour never reached the object";
  EXPECT_EQ(Steps(), 0);
  doc->RemoveObserver(&log);
}

TEST_F(Commands, ApplyingAGallerySetAfterAPreviewIsOneUndoableStep) {
  CPSlideObject* box = AddBox(CPRectF(100, 100, 300, 250), kRed);
  // The preview is left open on purpose. Applying the set has to end it first, otherwise the green
  // shadow would stay in the object next to the new fill.
  Preview(kShadowColorPreview, kGreen);
  ComRef<IAttributeSet> set(NewSet());
  set->SetValue(385, static_cast<std::int32_t>(kBlue));
  CPGalleryAttributesRequest r;
  // The request carries a plain pointer while the ComRef keeps the ownership, so the set must live
  // until the request has been answered.
  r.attributes = set.get();
  EXPECT_EQ(framework::SendRequest(*selection, kGallery, request_ids::kGalleryApply, r), 1);
  EXPECT_EQ(Fill(box), kBlue);
  // Only the applied set counts as a step; showing the preview and taking it back add none.
  EXPECT_EQ(Steps(), 1);
  ComRef<IAttributeSet> own(box->GetProperties());
  std::int32_t shadow = 0;
  EXPECT_NE(own->Lookup(513, 0, &shadow), S_OK) << "the shadow preview was taken back before";
  doc->Undo();
  EXPECT_EQ(Fill(box), kRed);

  // A later preview starts afresh: the saved copies were emptied.
  selection->SelectObject(box, select_flags::kReplace);
  Preview(kFillColorPreview, kGreen);
  Preview(kFillColorPreview, 0xFFFFFFFF);
  EXPECT_EQ(Fill(box), kRed);

  CPGalleryAttributesRequest none;
  EXPECT_EQ(framework::SendRequest(*selection, kGallery, request_ids::kGalleryApply, none), 1)
      << "an empty record applies nothing but ends the preview";
}

TEST_F(Commands, TheGalleryReadMergesEverySelectedObjectFirstSelectedFirst) {
  CPSlideObject* first = AddBox(CPRectF(10, 10, 50, 50), kRed);
  CPSlideObject* second = AddBox(CPRectF(100, 10, 150, 50), kGreen);
  {
    ComRef<IAttributeSet> a(second->GetProperties());
    a->SetValue(459, 12345);
  }
  ComRef<IAttributeSet> into(NewSet());
  CPGalleryAttributesRequest r;
  r.attributes = into.get();
  EXPECT_EQ(framework::SendRequest(*selection, kGallery, request_ids::kGalleryGet, r), 1);
  // What both show stays; what they show differently goes (the gallery shows it as mixed).
  EXPECT_EQ(Word(into.get(), 443), 1);
  EXPECT_EQ(Word(into.get(), 385), -1);

  // With only the red box left there is nothing to disagree with, so the fill colour now comes
  // through.
  selection->SelectObject(second, select_flags::kRemove);
  ComRef<IAttributeSet> one(NewSet());
  r.attributes = one.get();
  EXPECT_EQ(framework::SendRequest(*selection, kGallery, request_ids::kGalleryGet, r), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(Word(one.get(), 385)), kRed);
  (void)first;

  // With no object selected the request answers 0 and the caller's set stays empty.
  selection->ClearObjectSelection(0);
  ComRef<IAttributeSet> untouched(NewSet());
  r.attributes = untouched.get();
  EXPECT_EQ(framework::SendRequest(*selection, kGallery, request_ids::kGalleryGet, r), 0);
  EXPECT_EQ(Word(untouched.get(), 385), -1);
}

TEST_F(Commands, TheClientValueOfThreeObjectsIsOneStepAndAnswersZero) {
  std::vector<CPSlideObject*> boxes;
  for (int i = 0; i < 3; ++i) boxes.push_back(AddBox(CPRectF(10.f + 60 * i, 10, 60.f + 60 * i, 50), kRed));
  CPClientValueRequest r;
  r.value = 5;
  // Starts at 7 so that the 0 checked below must have been written by the handler. The message is
  // built by hand for this reason: an answer of 0 from a sending helper would look the same as no
  // answer at all.
  std::int32_t result = 7;
  framework::CmdMsg msg = framework::CmdMsg::Notify(kClientValue, kClientValueCode, r, result);
  selection->OnCmdMsg(msg);
  EXPECT_EQ(result, 0);
  for (CPSlideObject* b : boxes) EXPECT_EQ(b->GetClientValue(), 5);
  EXPECT_EQ(Steps(), 1);
  doc->Undo();
  // 1 is the value the boxes had before the command, and a single undo brings it back for all
  // three.
  for (CPSlideObject* b : boxes) EXPECT_EQ(b->GetClientValue(), 1);
}

TEST_F(Commands, HasSelectionAndTheUpdateRulesFollowTheSelection) {
  bool has = true;
  EXPECT_EQ(SendHasSelectionRequest(*selection, has), 1) << "answered even with nothing selected";
  EXPECT_FALSE(has);
  // These commands act on objects, so they are disabled while only a slide is selected. Below, the
  // same list must be enabled as soon as one box is selected.
  for (std::uint32_t id : {kFormatObject, kFillProperties, kShadowProperties, kNudgeLeft, kDelete, kClientValue})
    EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_TRUE(Enabled(kIgnored)) << "it has a handler";
  EXPECT_TRUE(Enabled(kPrintPreview)) << "a slide is selected";
  EXPECT_FALSE(Enabled(kAlignLeft));

  CPSlideObject* box = AddBox(CPRectF(10, 10, 50, 50), kRed);
  EXPECT_EQ(SendHasSelectionRequest(*selection, has), 1);
  EXPECT_TRUE(has);
  for (std::uint32_t id : {kFormatObject, kFillProperties, kShadowProperties, kNudgeLeft, kDelete, kClientValue})
    EXPECT_TRUE(Enabled(id)) << id;
  EXPECT_FALSE(Enabled(kAlignLeft)) << "aligning needs two objects";
  EXPECT_FALSE(Enabled(kGroup));
  selection->SetAlignToSlide(true);
  EXPECT_TRUE(Enabled(kAlignLeft)) << "one is enough against the slide";
  EXPECT_TRUE(Enabled(kDistributeVertically));
  // The check mark mirrors the flag set above, and the command toggles that flag, so sending it
  // once switches aligning to the slide off again.
  framework::CCmdUI check(kAlignToSlide);
  check.DoUpdate(*selection, true);
  EXPECT_EQ(check.Checked(), 1);
  EXPECT_TRUE(selection->OnCommand(kAlignToSlide));
  EXPECT_FALSE(selection->IsAlignToSlide());
  (void)box;

  // Print preview depends on the selected slides and not on the objects, so taking the slide out
  // of the selection is enough to disable it.
  selection->SelectSlide(slide, select_flags::kRemove);
  EXPECT_EQ(selection->GetSlideCount(), 0);
  EXPECT_FALSE(Enabled(kPrintPreview)) << "no slide selected";
}

// ---- arrange ----------------------------------------------------------------------------------

TEST_F(Commands, DistributingPutsEqualGapsBeforeBetweenAndAfterTheObjects) {
  // The boxes span 0 to 100 and are 30, 10 and 20 wide, which leaves 40 for four gaps of 10.
  // Placed by position and not by order of selection, b starts at 10, c at 10 + 10 + 10 = 30 and a
  // at 30 + 20 + 10 = 60.
  CPSlideObject* a = AddBox(CPRectF(70, 0, 100, 20), kRed);  // selected first, rightmost
  CPSlideObject* b = AddBox(CPRectF(0, 30, 10, 50), kRed);
  CPSlideObject* c = AddBox(CPRectF(40, 60, 60, 80), kRed);
  EXPECT_TRUE(selection->OnCommand(kDistributeHorizontally));
  EXPECT_FLOAT_EQ(b->GetBounds().left, 10);
  EXPECT_FLOAT_EQ(c->GetBounds().left, 30);
  EXPECT_FLOAT_EQ(a->GetBounds().left, 60);
  EXPECT_FLOAT_EQ(a->GetBounds().top, 0) << "the other axis stays";
  EXPECT_EQ(Steps(), 1);
  doc->Undo();
  EXPECT_FLOAT_EQ(b->GetBounds().left, 0);
  EXPECT_FLOAT_EQ(a->GetBounds().left, 70);
}

TEST_F(Commands, ObjectsWiderThanTheSlideOverlapByTheExcess) {
  selection->SetAlignToSlide(true);
  const float w = SlideWidth();
  CPSlideObject* a = AddBox(CPRectF(10, 0, 10 + w * 0.7f, 20), kRed);
  CPSlideObject* b = AddBox(CPRectF(30, 30, 30 + w * 0.7f, 50), kRed);
  EXPECT_TRUE(selection->OnCommand(kDistributeHorizontally));
  // The two widths add up to 1.4 slides, 0.4 more than there is room for. The first box therefore
  // starts at 0, the second ends at the slide's right edge, and they share the excess of 0.4 slide
  // widths.
  const float overlap = a->GetBounds().right - b->GetBounds().left;
  EXPECT_FLOAT_EQ(a->GetBounds().left, 0);
  EXPECT_NEAR(overlap, w * 1.4f - w, 0.01) << "S - D";
  EXPECT_NEAR(b->GetBounds().right, w, 0.01);
}

TEST_F(Commands, OneObjectDistributedAgainstTheSlideIsCentred) {
  selection->SetAlignToSlide(true);
  CPSlideObject* a = AddBox(CPRectF(0, 0, 100, 40), kRed);
  EXPECT_TRUE(selection->OnCommand(kDistributeHorizontally));
  // One object has two gaps, one on either side, so each gets half of what the slide has left
  // over.
  EXPECT_FLOAT_EQ(a->GetBounds().left, (SlideWidth() - 100) / 2);
}

TEST_F(Commands, NudgeRotateAndFlipChangeExactlyByTheirSteps) {
  // A nudge moves by 5, so the left edge goes from 100 to 105 and the top from 100 to 95.
  CPSlideObject* a = AddBox(CPRectF(100, 100, 200, 150), kRed);
  EXPECT_TRUE(selection->OnCommand(kNudgeRight));
  EXPECT_FLOAT_EQ(a->GetBounds().left, 105);
  EXPECT_TRUE(selection->OnCommand(kNudgeUp));
  EXPECT_FLOAT_EQ(a->GetBounds().top, 95);
  EXPECT_TRUE(selection->OnCommand(kRotateRight));
  EXPECT_FLOAT_EQ(a->GetRotation(), 90);
  EXPECT_TRUE(selection->OnCommand(kRotateLeft));
  EXPECT_TRUE(selection->OnCommand(kRotateLeft));
  // From 90 two left turns lead through 0 to -90; the angle is not wrapped round to 270.
  EXPECT_FLOAT_EQ(a->GetRotation(), -90);
  // An angle off the quarter turns shows that flipping twice along the same axis restores the
  // rotation.
  a->SetRotation(30);
  for (std::uint32_t flip : {kFlipHorizontal, kFlipVertical}) {
    EXPECT_TRUE(selection->OnCommand(flip));
    EXPECT_TRUE(selection->OnCommand(flip));
    EXPECT_NEAR(a->GetRotation(), 30, 1e-4) << flip;
  }
  EXPECT_TRUE(Enabled(kRotateRight));
}

TEST_F(Commands, DeleteRemovesTheSelectedObjectsInOneStep) {
  CPSlideObject* a = AddBox(CPRectF(0, 0, 10, 10), kRed);
  CPSlideObject* b = AddBox(CPRectF(20, 0, 30, 10), kRed);
  // The ids are read before the delete, because afterwards the objects are looked up by id and the
  // old pointers are no longer used.
  const std::int32_t idA = a->GetClientId(), idB = b->GetClientId();
  EXPECT_TRUE(selection->OnCommand(kDelete));
  EXPECT_EQ(slide->GetObjectById(idA), nullptr);
  EXPECT_EQ(slide->GetObjectById(idB), nullptr);
  EXPECT_EQ(Steps(), 1);
  doc->Undo();
  EXPECT_NE(slide->GetObjectById(idA), nullptr);
  EXPECT_NE(slide->GetObjectById(idB), nullptr);
}

// Takes the place of the toolbar's edit box: the commands read the typed text from it and write
// the formatted size back. The focus flag tells them that the user is typing.
struct Box final : IPBarEdit {
  std::u16string text;
  bool focus = false;
  std::u16string GetEditText() const override { return text; }
  void SetEditText(std::u16string_view t) override { text = t; }
  bool HasFocus() const override { return focus; }
};

TEST_F(Commands, TheSizeBoxesSetWidthsInTheUsersUnitAndKeepWhatIsBeingTyped) {
  // A metric machine makes a number without a unit count as centimetres and makes sizes read back
  // in cm.
  base::SetMachine(std::make_unique<FixedMachine>(base::MeasurementSystem::Metric));
  CPSlideObject* a = AddBox(CPRectF(10, 10, 110, 60), kRed);
  Box box;
  auto send = [&](std::uint32_t id, std::uint32_t code, std::int32_t step = 0) {
    CPBarEditRequest r;
    r.control = &box;
    r.step = step;
    return framework::SendRequest(*selection, id, code, r);
  };
  // Nothing set before: an empty or zero text changes nothing.
  for (const char16_t* t : {u"", u"0", u"abc"}) {
    box.text = t;
    EXPECT_EQ(send(kWidthBox, kEditCommitted), 1);
    EXPECT_FLOAT_EQ(a->GetBounds().Width(), 100) << "empty box";
  }
  // A commit that changes nothing must not leave an empty step in the undo history either.
  EXPECT_EQ(Steps(), 0);

  box.text = u"5 cm";
  EXPECT_EQ(send(kWidthBox, kEditCommitted), 1);
  // 5 cm at 72 points to the inch and 2.54 cm to the inch is 5 * 72 / 2.54 = 141.73 points.
  EXPECT_NEAR(a->GetBounds().Width(), 141.73, 0.01);
  EXPECT_FLOAT_EQ(a->GetBounds().left, 10) << "the left edge stays";
  box.text = u"2";  // in the user's unit
  send(kHeightBox, kEditCommitted);
  // The bare 2 is read as 2 cm, which gives 2 * 72 / 2.54 = 56.69 points.
  EXPECT_NEAR(a->GetBounds().Height(), 56.69, 0.01);

  // The spin adds its step to the last width when the box reads 0.
  box.text = u"0";
  EXPECT_EQ(send(kWidthBox, kSpinUp, 10), 1);
  // The step is in points: 141.73 + 10 = 151.73, which is written back as 151.73 * 2.54 / 72 =
  // 5.35 cm.
  EXPECT_NEAR(a->GetBounds().Width(), 151.73, 0.01);
  EXPECT_EQ(box.text, u"5.35 cm");

  // Updates fill the box, except while the user types in it.
  framework::CCmdUI* ui = nullptr;
  CPBarEditCmdUI update(kWidthBox, &box);
  ui = &update;
  // The same update is run twice and only the focus differs. The typed 7 survives the first run
  // and is replaced by the real width in the second.
  box.focus = true;
  box.text = u"7";
  ui->DoUpdate(*selection, true);
  EXPECT_EQ(box.text, u"7");
  box.focus = false;
  ui->DoUpdate(*selection, true);
  EXPECT_EQ(box.text, u"5.35 cm");
  EXPECT_TRUE(update.Enabled());

  selection->ClearObjectSelection(0);
  ui->DoUpdate(*selection, true);
  EXPECT_EQ(box.text, u"") << "nothing selected: an empty box";
}

TEST_F(Commands, OrderCommandsRecordNothing) {
  CPSlideObject* a = AddBox(CPRectF(0, 0, 10, 10), kRed);
  // This box lies in front of the first one, so bringing the first to the front has to raise its
  // order.
  AddBox(CPRectF(5, 5, 15, 15), kRed, false);
  const std::int32_t before = a->GetZOrder();
  EXPECT_TRUE(selection->OnCommand(kBringToFront));
  EXPECT_GT(a->GetZOrder(), before);
  EXPECT_EQ(Steps(), 0);
}

}  // namespace
