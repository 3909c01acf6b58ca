// The tool controller and the selection states, driving the slide view offscreen at 96 dpi: event
// records, the command filter, capture, deferred deletion of heap states, the track host (sites and
// their dots), clicks with and without Shift, drags through the selection's tracker and the band.
#include "views/tests/ToolFixture.h"

#include "platform/framework/RuntimeClass.h"
#include "views/CPCreateStates.h"

namespace {

using namespace tool_test;

/// A state that reads the records when it runs.
struct ProbeState final : CPToolState {
  // Both records are copied inside the handlers, not read afterwards, so a test can tell that the
  // controller had filled them before it called the state.
  CPToolEvent pressSeen, moveSeen;
  std::uint32_t bitsSeen = 0;
  // What IsCreateTool answers, so that one probe can serve as an ordinary state or as a create
  // stage.
  bool create = false;
  std::int32_t OnLButtonDown(CPTool& t, std::uint32_t, float, float) override {
    pressSeen = t.Left().press;
    bitsSeen = t.Left().bits;
    // An arbitrary result that the test expects back from the controller's OnLButtonDown: the
    // state's return value is passed through unchanged.
    return 7;
  }
  std::int32_t OnMouseMove(CPTool& t, std::uint32_t, float, float) override {
    moveSeen = t.Move().move;
    return 0;
  }
  bool IsCreateTool() const override { return create; }
};

/// A heap stage that gives up in the middle of its handler and still reads its own data afterwards.
struct SelfEndingState final : CPToolState {
  // Counts the live instances through the constructor and destructor, which is how the test sees
  // the moment of deletion without touching a freed object.
  static inline int alive = 0;
  int data = 42;
  SelfEndingState() { ++alive; }
  ~SelfEndingState() override { --alive; }
  // Hands the object to the tool instead of deleting it here, because the state can be replaced
  // while one of its own handlers is still on the stack.
  void Release(CPTool& t) override { t.DeleteLater(this); }
  std::int32_t OnLButtonUp(CPTool& t, std::uint32_t, float, float) override {
    // Replacing the state releases this object in the middle of its own handler. From here on it
    // exists only because its deletion is put off.
    t.SetState(CPSelectState::GetInstance());
    EXPECT_EQ(alive, 1);  // still here while the handler runs
    return data;          // a freed state would be read here
  }
};

// ---- the controller ------------------------------------------------------------------------------

TEST_F(ToolTest, RecordsAreWrittenBeforeTheStateRunsAndButtonBitsFollowTheGesture) {
  slide = AddSlide();
  Open();
  // The probe lives on the stack, so it has to be taken out of the tool again before the test
  // returns; the last line does that.
  ProbeState probe;
  tool->SetState(&probe);
  EXPECT_EQ(tool->OnLButtonDown(view_keys::kLeftButton | view_keys::kShift, 12.5f, 30), 7);
  EXPECT_EQ(probe.pressSeen.flags, view_keys::kLeftButton | view_keys::kShift);
  EXPECT_FLOAT_EQ(probe.pressSeen.x, 12.5f);
  EXPECT_FLOAT_EQ(probe.pressSeen.y, 30);
  // The lowest bit means the button is held: set by the time the state runs, still set in the move
  // record, and clear after the release.
  EXPECT_EQ(probe.bitsSeen & 1, 1u);
  tool->OnMouseMove(view_keys::kLeftButton, 40, 41);
  EXPECT_FLOAT_EQ(probe.moveSeen.x, 40);
  EXPECT_EQ(tool->Move().bits & 1, 1u);
  tool->OnLButtonUp(0, 40, 41);
  // The stray release still overwrites the release point (x becomes 41) but must leave the held
  // bit clear. If a release toggled the bit instead of clearing it, this second one would set it
  // again.
  tool->OnLButtonUp(0, 41, 42);  // a second release without a press
  EXPECT_EQ(tool->Left().bits & 1, 0u);
  EXPECT_FLOAT_EQ(tool->Left().release.x, 41);
  // The double click leaves 4 in the bits. The press and release after it may add and remove only
  // the lowest bit, so the result is exactly 4, not 5 or 0.
  tool->OnLButtonDblClk(view_keys::kLeftButton, 1, 2);
  tool->OnLButtonDown(view_keys::kLeftButton, 1, 2);
  tool->OnLButtonUp(0, 1, 2);
  EXPECT_EQ(tool->Left().bits, 4u);  // the double-click bit stays
  // The right button keeps a record of its own under the same rules: after press, double click and
  // release only the 4 remains.
  tool->OnRButtonDown(view_keys::kRightButton, 3, 4);
  tool->OnRButtonDblClk(view_keys::kRightButton, 3, 4);
  tool->OnRButtonUp(0, 3, 4);
  EXPECT_EQ(tool->Right().bits, 4u);
  // Key presses and releases have separate records. The later release of 0x42 must not disturb the
  // 0x41 and repeat count 2 kept from the press.
  tool->OnKeyDown(0x41, 2, 5);
  tool->OnKeyUp(0x42, 1, 6);
  EXPECT_EQ(tool->KeyDown().key, 0x41u);
  EXPECT_EQ(tool->KeyDown().repeat, 2u);
  EXPECT_EQ(tool->KeyUp().flags, 6u);
  tool->SetState(CPSelectState::GetInstance());
}

TEST_F(ToolTest, TheFirstEventPicksSelectOrNoSlideAndAClickWithoutSlidesInsertsOne) {
  Open();
  // Opening the view picks no state by itself; the choice waits for the first event, when the
  // number of slides is looked at.
  EXPECT_EQ(tool->GetState(), CPInitialState::GetInstance());
  ASSERT_EQ(doc->GetSlideCount(), 0);
  QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
  EXPECT_EQ(tool->GetState(), CPNoSlideState::GetInstance());
  EXPECT_EQ(doc->GetSlideCount(), 0);  // inserted on the release, not the press
  QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
  EXPECT_EQ(doc->GetSlideCount(), 1);
  // Once the slide exists the tool leaves the no-slide state by itself, and the new slide is
  // already its current one.
  EXPECT_EQ(tool->GetState(), CPSelectState::GetInstance());
  EXPECT_NE(tool->GetCurrentSlide(), nullptr);
}

TEST_F(ToolTest, EditCommandsAreDisabledAndSwallowedDuringAGestureOnly) {
  slide = AddSlide();
  CPSlideObject* box = AddBox(CPRectF(100, 100, 200, 150));
  Open();
  // The press hits the middle of the box, which selects it and leaves the button down. The gesture
  // stays open until the mouseRelease further down, and the filter is tested in between.
  QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, Dev(150, 125));
  ASSERT_EQ(tool->pressedButton, 1);
  ASSERT_TRUE(Selected(box));
  // Each id is sent twice: as an update, which is answered with a disabled item, and as a command,
  // which is reported as handled so that it goes no further and has no effect.
  for (std::uint32_t id : {57632u, 57634u, 57637u, 57644u}) {
    framework::CCmdUI ui(id);
    framework::CmdMsg update = framework::CmdMsg::Update(ui);
    EXPECT_TRUE(view->OnCmdMsg(update)) << id;
    EXPECT_FALSE(ui.Enabled()) << id;
    framework::CmdMsg run = framework::CmdMsg::Command(id);
    EXPECT_TRUE(tool->OnCmdMsg(run)) << id;  // swallowed
  }
  // An id outside the filtered group is not held back, even though the button is still down.
  framework::CmdMsg outside = framework::CmdMsg::Command(57645);
  EXPECT_FALSE(tool->OnCmdMsg(outside));
  QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, Dev(150, 125));
  // The same id as in the loop, now with no button down: the tool claims neither the update nor
  // the command.
  framework::CCmdUI ui(57634);
  framework::CmdMsg update = framework::CmdMsg::Update(ui);
  EXPECT_FALSE(tool->OnCmdMsg(update));
  framework::CmdMsg copy = framework::CmdMsg::Command(57634);
  EXPECT_FALSE(tool->OnCmdMsg(copy));  // travels on to its handler
}

TEST_F(ToolTest, AnOtherCommandLeavesACreateToolButEscapeAndUpdatesDoNot) {
  slide = AddSlide();
  Open();
  ProbeState stage;
  stage.create = true;
  // Makes the stage current and stores the kind and the extra value, which are read back below as
  // 202 and 3.
  tool->StartCreate(202, &stage, 3);
  EXPECT_EQ(tool->GetCreateKind(), 202);
  EXPECT_EQ(tool->GetCreateExtra(), 3);
  framework::CCmdUI ui(33000);
  // Three messages that must leave the stage in place follow: an update, a probe and the cancel
  // command. Update and probe carry the same id 33000 that ends the stage when it arrives as a
  // real command, so the kind of message decides, not just the id.
  framework::CmdMsg update = framework::CmdMsg::Update(ui);
  EXPECT_FALSE(tool->OnCmdMsg(update));
  framework::CmdMsg probe = framework::CmdMsg::ProbeCommand(33000);
  EXPECT_FALSE(tool->OnCmdMsg(probe));
  framework::CmdMsg escape = framework::CmdMsg::Command(tool_ids::kCancelTool);
  EXPECT_FALSE(tool->OnCmdMsg(escape));
  EXPECT_EQ(tool->GetState(), &stage);
  // The probe makes no object, so nothing comes back here, and GetCreatedObject is still null
  // after the tool has been left.
  ASSERT_FALSE(tool->CreateObject());
  framework::CmdMsg other = framework::CmdMsg::Command(33000);
  EXPECT_FALSE(tool->OnCmdMsg(other));  // not handled: it still runs
  EXPECT_EQ(tool->GetState(), CPSelectState::GetInstance());
  EXPECT_EQ(tool->GetCreatedObject(), nullptr);
  // The kind is kept but reported only while a create stage is current.
  for (CPToolState* s : std::initializer_list<CPToolState*>{CPSelectState::GetInstance(),
                                                            CPRectSelectState::GetInstance(),
                                                            CPTransformState::GetInstance()}) {
    // None of these three is a create stage, so the kind must read 0 although 202 was stored
    // earlier.
    tool->SetState(s);
    EXPECT_EQ(tool->GetCreateKind(), 0);
  }
  tool->SetState(CPSelectState::GetInstance());
}

TEST_F(ToolTest, CaptureIsTakenAndReleasedOncePerGesture) {
  slide = AddSlide();
  Open();
  // Capture does not nest: the second call finds it already held and is not counted, and a single
  // release is enough to give it up. Two calls of each therefore leave both counters at 1.
  tool->CaptureMouse();
  tool->CaptureMouse();
  EXPECT_TRUE(tool->HasCapture());
  tool->ReleaseMouse();
  tool->ReleaseMouse();
  EXPECT_EQ(tool->CaptureCount(), 1);
  EXPECT_EQ(tool->ReleaseCount(), 1);
  EXPECT_FALSE(tool->HasCapture());
  // A whole drag, release included, takes and gives back the capture once, which brings both
  // counters from 1 to 2.
  Drag(QPoint(300, 300), QPoint(360, 340));
  EXPECT_EQ(tool->CaptureCount(), 2);
  EXPECT_EQ(tool->ReleaseCount(), 2);
  // Checked with Qt as well as through the tool's counters, since a grab left behind would keep
  // sending mouse events to the view.
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(ToolTest, AHeapStateReleasedInItsHandlerIsDeletedAfterTheDispatch) {
  slide = AddSlide();
  Open();
  tool->SetState(new SelfEndingState);
  EXPECT_EQ(SelfEndingState::alive, 1);
  // The handler swaps the state and still returns its own 42. The instance is gone as soon as this
  // call returns, without any event processing: the deletion waits for the dispatch, not for the
  // event loop.
  EXPECT_EQ(tool->OnLButtonUp(0, 1, 1), 42);
  EXPECT_EQ(SelfEndingState::alive, 0);
  EXPECT_EQ(tool->GetState(), CPSelectState::GetInstance());
  // Released outside any dispatch, it goes at once.
  tool->SetState(new SelfEndingState);
  // No handler is running here, so nothing has to be put off and the count drops to 0 within
  // SetState.
  tool->SetState(CPSelectState::GetInstance());
  EXPECT_EQ(SelfEndingState::alive, 0);
}

TEST_F(ToolTest, TheTrackHostFindsSitesAndShowsThemAsBlueDotsUntilTheNextRepaint) {
  slide = AddSlide();
  AddBox(CPRectF(100, 100, 200, 150));
  Open();
  EXPECT_EQ(tool->GetCoordsMapping(), static_cast<IPCoordsMapping*>(view.get()));
  // A tool that was never attached has no mapping to offer, and attaching it to a null view is
  // refused.
  CPTool detached;
  EXPECT_EQ(detached.GetCoordsMapping(), nullptr);
  EXPECT_FALSE(detached.Attach(nullptr));

  CPPointF empty{400, 400};
  EXPECT_EQ(tool->HitTestAt(empty), nullptr);
  // The point is remembered even though the test hit nothing.
  EXPECT_FLOAT_EQ(tool->LastHitPoint().x, 400);
  // The box ends at y = 150, so this point is 2 units outside it and is still accepted.
  CPPointF near{150, 152};  // within five units below the box
  ComRef<IConnectionSites> sites(tool->HitTestAt(near));
  ASSERT_TRUE(sites);
  std::int32_t n = 0;
  ASSERT_EQ(sites->GetCount(&n), S_OK);
  ASSERT_GT(n, 0);

  tool->DrawConnectionSites(nullptr);
  tool->DrawConnectionSites(sites.get());
  // The dots last for one repaint, so everything about them has to be checked on this one image.
  // The next Grab is the repaint that must come without them.
  const QImage shown = Grab();
  for (std::int32_t i = 0; i < n; ++i) {
    float x = 0, y = 0;
    sites->GetSite(i, &x, &y);
    const QPoint p = Dev(x, y);
    EXPECT_EQ(shown.pixel(p), qRgb(0, 0, 255)) << i;
    // The centre is blue and the pixels two to either side are white, which fixes the size of the
    // dot as well as its colour.
    EXPECT_EQ(shown.pixel(p + QPoint(-2, 0)), qRgb(255, 255, 255)) << i;  // the outline
    EXPECT_EQ(shown.pixel(p + QPoint(2, 0)), qRgb(255, 255, 255)) << i;
  }
  const QImage after = Grab();
  for (std::int32_t i = 0; i < n; ++i) {
    float x = 0, y = 0;
    sites->GetSite(i, &x, &y);
    EXPECT_NE(after.pixel(Dev(x, y)), qRgb(0, 0, 255)) << i;
  }
}

TEST_F(ToolTest, TheModifierQueryFollowsTheKeyboard) {
  slide = AddSlide();
  Open();
  QTest::keyPress(view.get(), Qt::Key_Shift, Qt::ShiftModifier);
  EXPECT_TRUE(IsModifierKeyHeld());
  QTest::keyRelease(view.get(), Qt::Key_Shift, Qt::NoModifier);
  EXPECT_FALSE(IsModifierKeyHeld());
}

// ---- the selection states ----------------------------------------------------------------------

TEST_F(ToolTest, ClicksSelectShiftAddsAndShiftClickOnASelectedObjectRemovesIt) {
  slide = AddSlide();
  CPSlideObject* a = AddBox(CPRectF(100, 100, 200, 150));
  CPSlideObject* b = AddBox(CPRectF(300, 100, 400, 150));
  Open();
  QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, Dev(150, 125));
  EXPECT_TRUE(Selected(a));
  // With Shift the click adds b and leaves a selected; the next Shift click, on a, takes only a
  // out again.
  QTest::mouseClick(view.get(), Qt::LeftButton, Qt::ShiftModifier, Dev(350, 125));
  EXPECT_TRUE(Selected(a));
  EXPECT_TRUE(Selected(b));
  QTest::mouseClick(view.get(), Qt::LeftButton, Qt::ShiftModifier, Dev(150, 125));
  EXPECT_FALSE(Selected(a));
  EXPECT_TRUE(Selected(b));
  // A plain click on an unselected object replaces the selection, so b goes as a comes in.
  QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, Dev(150, 125));
  EXPECT_TRUE(Selected(a));
  EXPECT_FALSE(Selected(b));
  // Emptied here so that the hint found below can only come from the click on empty space.
  log.hints.clear();
  QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier, Dev(600, 400));  // empty space
  EXPECT_EQ(selection->GetObjectCount(), 0);
  EXPECT_TRUE(log.Saw(0x101));
  EXPECT_EQ(tool->pressedButton, 0);
}

TEST_F(ToolTest, APressOnAnUnselectedObjectDragsItWholeAndEscapePutsItBack) {
  slide = AddSlide();
  CPSlideObject* box = AddBox(CPRectF(100, 100, 200, 150));
  Open();
  // The press lies where the top-left handle will be once the box is selected; the box moves by the
  // distance between the snapped press and release points.
  const QPoint press = Dev(100, 100), release = press + QPoint(40, 20);
  Drag(press, release);
  // The expected movement is worked out from the same two points with snapping applied; the raw 40
  // by 20 pixels need not match it.
  const CPPointF offset = SnappedOffset(press, release);
  EXPECT_NEAR(box->GetBounds().left, 100 + offset.x, 0.01);
  EXPECT_NEAR(box->GetBounds().top, 100 + offset.y, 0.01);
  EXPECT_GT(offset.x, 0);
  // An unchanged width shows that the press on the corner moved the box and did not resize it: the
  // handle is not there until the box is selected.
  EXPECT_NEAR(box->GetBounds().Width(), 100, 0.01);
  EXPECT_TRUE(log.Saw(0x10002));
  EXPECT_EQ(tool->GetState(), CPSelectState::GetInstance());
  EXPECT_FALSE(tool->IsTransforming());
  EXPECT_EQ(tool->activeTracker, nullptr);

  const CPRectF before = box->GetBounds();
  // Noted before the drag because an abandoned drag must leave no undo step behind, besides
  // putting the bounds back.
  const std::int32_t undo = doc->UndoHistory().UndoCount();
  const QPoint centre = Dev(before.left + 50, before.top + 25);
  // The last argument keeps the button down, so the drag is still in progress when the keys
  // arrive.
  Drag(centre, centre + QPoint(60, 60), Qt::NoModifier, false);
  EXPECT_EQ(tool->GetState(), CPTransformState::GetInstance());
  // The arrow keys stay the view's during a drag.
  EXPECT_EQ(tool->OnKeyDown(vk::kRight, 1, 0), 0);
  QTest::keyClick(view.get(), Qt::Key_Escape);
  EXPECT_EQ(tool->GetState(), CPSelectState::GetInstance());
  EXPECT_FLOAT_EQ(box->GetBounds().left, before.left);
  EXPECT_FLOAT_EQ(box->GetBounds().top, before.top);
  EXPECT_EQ(doc->UndoHistory().UndoCount(), undo);
  // The button was still down after Escape. Its late release reaches the select state and must not
  // apply the abandoned movement.
  QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, centre + QPoint(60, 60));
  EXPECT_FLOAT_EQ(box->GetBounds().left, before.left);
  // With nothing in progress Escape clears the selection.
  QTest::keyClick(view.get(), Qt::Key_Escape);
  EXPECT_EQ(selection->GetObjectCount(), 0);
}

TEST_F(ToolTest, ShiftDragOnASelectedObjectMovesTheWholeSelection) {
  slide = AddSlide();
  CPSlideObject* a = AddBox(CPRectF(100, 100, 200, 150));
  CPSlideObject* b = AddBox(CPRectF(300, 100, 400, 150));
  Open();
  selection->SelectObject(a, select_flags::kReplace);
  selection->SelectObject(b, select_flags::kAdd);
  const QPoint press = Dev(150, 125), release = press + QPoint(30, 30);
  // A Shift click on a selected object would remove it from the selection. Here the same press
  // turns into a drag, so a has to stay selected, and both objects move by one common offset.
  Drag(press, release, Qt::ShiftModifier);
  EXPECT_TRUE(Selected(a));
  EXPECT_TRUE(Selected(b));
  const CPPointF offset = SnappedOffset(press, release);
  EXPECT_GT(offset.x, 0);
  EXPECT_NEAR(a->GetBounds().left, 100 + offset.x, 0.01);
  EXPECT_NEAR(b->GetBounds().left, 300 + offset.x, 0.01);
  EXPECT_NEAR(b->GetBounds().top, 100 + offset.y, 0.01);
}

TEST_F(ToolTest, ABandFromEmptySpaceIsShownWhileDraggingAndSelectsWhatItEncloses) {
  slide = AddSlide();
  CPSlideObject* a = AddBox(CPRectF(100, 100, 200, 150));
  CPSlideObject* b = AddBox(CPRectF(300, 100, 400, 150));
  CPSlideObject* c = AddBox(CPRectF(100, 300, 200, 350));
  Open();
  // The band runs from 80 to 420 across and from 80 to 200 down. It encloses a and b, whose far
  // edges are at 400 and 150, while c starts at y = 300 and stays out.
  const QPoint from = Dev(80, 80), to = Dev(420, 200);
  // The picture without a band, used twice: to see that the band is drawn and, after the release,
  // that it left no trace.
  const QImage plain = Grab();
  Drag(from, to, Qt::NoModifier, false);
  // (The instance getter forgets the corner, so the state is only looked at here.)
  EXPECT_NE(dynamic_cast<CPRectSelectState*>(tool->GetState()), nullptr);
  ASSERT_EQ(tool->Overlay().Items().size(), 1u);  // the previous bands were taken away
  // The band's corners: the slide points truncated, then mapped.
  base::Rect band{static_cast<int>(tool->Left().press.x), static_cast<int>(tool->Left().press.y),
                  static_cast<int>(tool->Move().move.x), static_cast<int>(tool->Move().move.y)};
  // Converts the band in place from slide to device coordinates, the ones the overlay item and the
  // pixel checks below use.
  view->SlideToDeviceRect(band);
  EXPECT_EQ(tool->Overlay().Items()[0], gfx::FeedbackItem::FocusRect(band));
  const int top = band.top;
  const QImage banded = Grab();
  int changed = 0;
  // Looks at 20 pixels of the top edge, starting 10 in from the corner. With every other one
  // changed about 10 differ, so the limit of 8 leaves some room.
  for (int x = band.left + 10; x < band.left + 30; ++x) changed += banded.pixel(x, top) != plain.pixel(x, top);
  EXPECT_GE(changed, 8);  // every other pixel of the edge
  QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, to);
  EXPECT_TRUE(Selected(a));
  EXPECT_TRUE(Selected(b));
  EXPECT_FALSE(Selected(c));
  EXPECT_TRUE(tool->Overlay().Empty());
  const QImage released = Grab();
  for (int x = band.left + 10; x < band.left + 30; ++x) EXPECT_EQ(released.pixel(x, top), plain.pixel(x, top));
  EXPECT_EQ(tool->GetState(), CPSelectState::GetInstance());
  EXPECT_EQ(tool->pressedButton, 0);
}

TEST_F(ToolTest, SpaceOrEnterDuringABandSelectsAndEscapeAbandonsIt) {
  slide = AddSlide();
  CPSlideObject* a = AddBox(CPRectF(100, 100, 200, 150));
  Open();
  for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
    // Without this the box would still be selected from the Space pass when the Enter pass starts,
    // and its check would prove nothing.
    selection->ClearObjectSelection(0);
    Drag(Dev(80, 80), Dev(220, 170), Qt::NoModifier, false);
    QTest::keyClick(view.get(), key);
    EXPECT_TRUE(Selected(a)) << key;
    EXPECT_EQ(tool->GetState(), CPSelectState::GetInstance());
    // The key ended the band but not the gesture: the mouse button is physically still down, so it
    // stays recorded until its release arrives.
    EXPECT_EQ(tool->pressedButton, 1);  // the release is the select state's
    QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, Dev(220, 170));
    EXPECT_EQ(tool->pressedButton, 0);
    EXPECT_TRUE(tool->Overlay().Empty());
  }
  selection->ClearObjectSelection(0);
  Drag(Dev(80, 80), Dev(220, 170), Qt::NoModifier, false);
  // Escape takes the band away like the other two keys but does not apply it, although it encloses
  // the box.
  QTest::keyClick(view.get(), Qt::Key_Escape);
  EXPECT_FALSE(Selected(a));
  EXPECT_TRUE(tool->Overlay().Empty());
  EXPECT_EQ(tool->GetState(), CPSelectState::GetInstance());
  QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, Dev(220, 170));
}

TEST_F(ToolTest, TabWalksTheObjectsInDrawingOrderAndWraps) {
  slide = AddSlide();
  Open();
  EXPECT_EQ(tool->OnChar(9, 1, 0), 0);  // characters wait for the first pointer or key event
  EXPECT_EQ(tool->GetState(), CPInitialState::GetInstance());
  // Even a key release counts as a first event: the slide exists, so the tool goes from the
  // initial state to the select state and characters are looked at from now on.
  tool->OnKeyUp(0x10, 1, 0);
  ASSERT_EQ(tool->GetState(), CPSelectState::GetInstance());
  EXPECT_EQ(tool->OnChar(9, 1, 0), 0);  // an empty slide: nothing
  EXPECT_EQ(selection->GetObjectCount(), 0);
  CPSlideObject* a = AddBox(CPRectF(100, 100, 200, 150));
  CPSlideObject* b = AddBox(CPRectF(300, 100, 400, 150));
  CPSlideObject* c = AddBox(CPRectF(100, 300, 200, 350));
  // The boxes were added in the order a, b, c, which is their drawing order. With nothing selected
  // the first Tab takes a, and the fourth wraps from c back to a.
  for (CPSlideObject* want : {a, b, c, a}) {
    tool->OnChar(9, 1, view_keys::kShift);  // Shift does not reverse
    EXPECT_EQ(selection->GetObjectCount(), 1);
    EXPECT_TRUE(Selected(want));
  }
  // No Tab during a gesture.
  QTest::mousePress(view.get(), Qt::LeftButton, Qt::NoModifier, Dev(150, 125));
  // While the button is down the answer is -1, not the 0 of the empty slide, and a stays selected
  // where a working Tab would have moved on to b.
  EXPECT_EQ(tool->OnChar(9, 1, 0), -1);
  EXPECT_TRUE(Selected(a));
  QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, Dev(150, 125));
}

TEST_F(ToolTest, EscapeDuringARightDragDoesNothingAndTheReleaseEndsIt) {
  slide = AddSlide();
  CPSlideObject* box = AddBox(CPRectF(100, 100, 200, 150));
  Open();
  const QPoint press = Dev(150, 125);
  // The right-button events go straight to the tool in slide coordinates, so 150, 125 is the
  // middle of the box without any mapping.
  tool->OnRButtonDown(view_keys::kRightButton, 150, 125);
  EXPECT_TRUE(Selected(box));
  // The field tells the buttons apart: 2 for the right one, 1 for the left.
  EXPECT_EQ(tool->pressedButton, 2);
  tool->OnMouseMove(view_keys::kRightButton, 190, 165);
  ASSERT_EQ(tool->GetState(), CPTransformState::GetInstance());
  // In a left-button drag this key returns to the select state and restores the box; here the
  // transform has to go on.
  tool->OnKeyDown(vk::kEscape, 1, 0);
  EXPECT_EQ(tool->GetState(), CPTransformState::GetInstance());
  // Emptied so that the hint looked for below belongs to the release and not to the press or the
  // move.
  log.hints.clear();
  EXPECT_EQ(tool->OnRButtonUp(0, 190, 165), -1);
  EXPECT_EQ(tool->GetState(), CPSelectState::GetInstance());
  EXPECT_TRUE(log.Saw(0x10003));
  EXPECT_EQ(tool->pressedButton, 0);
  // The movement is kept, not undone by the earlier Escape. Only the direction is checked, not the
  // snapped distance.
  EXPECT_GT(box->GetBounds().left, 100);
  (void)press;
}

TEST_F(ToolTest, TypingOpensTextEditingOnTheOneSelectedShapeOrTheTitle) {
  slide = AddSlide(3);
  CPSlideObject* title = slide->GetPlaceholder(13);
  ASSERT_NE(title, nullptr);
  CPSlideObject* a = AddBox(CPRectF(100, 300, 200, 350));
  CPSlideObject* b = AddBox(CPRectF(300, 300, 400, 350));
  Open();
  RecordingEditor editor;
  // The view keeps using this editor, which is a local of the test, so it is detached again at the
  // end before the editor goes out of scope.
  view->SetTextEdit(&editor);
  // Establishes that the shape starts without a text body, so the one found after the key was made
  // by typing.
  ASSERT_EQ(a->TextContent(), nullptr);
  // One plain shape: it gets a text body centred vertically, and the letter opens its editor.
  selection->SelectObject(a, select_flags::kReplace);
  QTest::keyClick(view.get(), Qt::Key_X);
  EXPECT_NE(a->TextContent(), nullptr);
  ASSERT_NE(a->GetText(), nullptr);
  EXPECT_EQ(a->GetTextAnchor(), 1);
  EXPECT_EQ(editor.begins, 1);
  EXPECT_EQ(editor.owner, a);
  ASSERT_EQ(editor.chars.size(), 1u);
  // The editor receives the character, a small x, and not the code of the key.
  EXPECT_EQ(editor.chars[0].first, static_cast<std::uint32_t>('x'));
  EXPECT_EQ(editor.chars[0].second, 1u);  // repeat 1 in the low word, no flags in the high word
  EXPECT_EQ(selection->GetObjectCount(), 1);
  // Editing is ended and the shape deactivated after each case, so that the next key starts from a
  // plain selection and not inside an open editor.
  editor.EndEdit();
  a->Deactivate();
  // Two selected: nothing opens.
  editor = RecordingEditor{};
  selection->SelectObject(a, select_flags::kReplace);
  selection->SelectObject(b, select_flags::kAdd);
  QTest::keyClick(view.get(), Qt::Key_Y);
  EXPECT_EQ(editor.begins, 0);
  // The second shape has had no text so far, and typing with two objects selected must not give it
  // a body either.
  EXPECT_EQ(b->TextContent(), nullptr);
  // Nothing selected: the title placeholder takes the letter.
  selection->ClearObjectSelection(0);
  QTest::keyClick(view.get(), Qt::Key_Z);
  EXPECT_EQ(editor.owner, title);
  ASSERT_EQ(editor.chars.size(), 1u);
  EXPECT_EQ(editor.chars[0].first, static_cast<std::uint32_t>('z'));
  EXPECT_TRUE(Selected(title));
  editor.EndEdit();
  title->Deactivate();
  // A selected placeholder is activated as it is, without a new body or anchor.
  const std::int32_t anchor = title->GetTextAnchor();
  // Assigning a fresh value clears the recorded calls but keeps the same object, so the view does
  // not have to be given the editor again.
  editor = RecordingEditor{};
  selection->SelectObject(title, select_flags::kReplace);
  QTest::keyClick(view.get(), Qt::Key_W);
  EXPECT_EQ(editor.owner, title);
  // The plain shape above had its anchor set to 1 by typing; a placeholder keeps the one it had.
  EXPECT_EQ(title->GetTextAnchor(), anchor);
  editor.EndEdit();
  title->Deactivate();
  view->SetTextEdit(nullptr);
}

TEST_F(ToolTest, TheArrowKeysNudgeBy5PointsWhenTheToolLeavesThemAlsoDuringADrag) {
  slide = AddSlide();
  CPSlideObject* box = AddBox(CPRectF(100, 100, 200, 150));
  Open();
  selection->SelectObject(box, select_flags::kReplace);
  log.hints.clear();
  QTest::keyClick(view.get(), Qt::Key_Right);
  // One step of 5 from 100. The Up key below takes the top from 100 to 95 in the same way.
  EXPECT_FLOAT_EQ(box->GetBounds().left, 105);
  EXPECT_TRUE(log.Saw(0x10002));
  QTest::keyClick(view.get(), Qt::Key_Up);
  EXPECT_FLOAT_EQ(box->GetBounds().top, 95);
  // The middle of the box after the two nudges: it now covers 105 to 205 across and 95 to 145
  // down.
  const QPoint centre = Dev(155, 120);
  Drag(centre, centre + QPoint(30, 30), Qt::NoModifier, false);
  ASSERT_EQ(tool->GetState(), CPTransformState::GetInstance());
  // Read in the middle of the drag, because the pointer has already moved the box and the nudge
  // must come on top of that position.
  const float during = box->GetBounds().top;
  QTest::keyClick(view.get(), Qt::Key_Down);
  EXPECT_FLOAT_EQ(box->GetBounds().top, during + 5);  // nudged in the middle of the drag
  QTest::mouseRelease(view.get(), Qt::LeftButton, Qt::NoModifier, centre + QPoint(30, 30));
  EXPECT_EQ(tool->GetState(), CPSelectState::GetInstance());
}

TEST_F(ToolTest, TheViewsCommandRouteMeetsItsOwnToolBeforeTheViewAndAnArmedToolGoesBackToSelection) {
  slide = AddSlide();
  Open();
  tool->StartCreate(1, CPNormalShape1::GetInstance(), 0);
  ASSERT_EQ(tool->GetCreateKind(), 1);
  // Has to exist before the command is sent, as it collects the targets the command passes.
  framework::RouteRecorder trace;
  // An id nobody handles travels the whole route. A handled one could stop at its handler and
  // leave the view out of the trace.
  EXPECT_FALSE(view->OnCommand(9000));  // nobody's command
  const auto& targets = trace.targets;
  // Compared as CCmdTarget pointers, the type the recorder stores; with several base classes the
  // address of another base can differ.
  const auto toolAt = std::find(targets.begin(), targets.end(), static_cast<const framework::CCmdTarget*>(tool));
  const auto viewAt =
      std::find(targets.begin(), targets.end(), static_cast<const framework::CCmdTarget*>(view.get()));
  ASSERT_NE(toolAt, targets.end());
  ASSERT_NE(viewAt, targets.end());
  // The tool has to come first, otherwise the view could handle a command before the tool had a
  // chance to filter it.
  EXPECT_LT(toolAt - targets.begin(), viewAt - targets.begin());
  // The armed tool is dropped although the command found no handler: passing through the tool is
  // enough.
  EXPECT_EQ(tool->GetState(), CPSelectState::GetInstance());
  EXPECT_EQ(tool->GetCreateKind(), 0);
}

}  // namespace
