/*
 * Turns mouse and key events on a slide into selection, dragging and text entry, as a state
 * machine in which the tool holds the current state. The first event picks the select or the
 * no-slide state; from the select state, a move with a button down leads to the rubber band or to
 * the transform state, and both return to it at the end. Each state is one static object shared by
 * all tools, so the gesture's own data (pressedButton, activeTracker, the press records) lives in
 * the tool. pressedButton is 0 when idle, 1 for a left gesture and 2 for a right one, and it
 * decides which release ends the gesture.
 */
#include "views/CPSelectionStates.h"

#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "objects/CPSelection.h"
#include "objects/CPSlideObject.h"
#include "objects/IPObjectActivationHost.h"
#include "views/CPSlideView.h"

namespace {

constexpr std::uint32_t kSelectionChanged = 0x101;
// The left value also goes out when Escape cancels a left drag, so receiving it does not prove
// that an object has a new position.
constexpr std::uint32_t kObjectsMoved = 0x10002, kObjectsMovedRight = 0x10003;
constexpr std::int32_t kTitlePlaceholder = 13, kCentredTitlePlaceholder = 15;

IPObjectActivationHost* HostOf(CPTool& t) {
  return t.GetView() ? static_cast<IPObjectActivationHost*>(t.GetView()) : nullptr;
}

/// A click record filled by the tracker's hit test at the point.
CPClickEvent ClickAt(CPTool& t, IPTrackObject* tracker, const CPToolEvent& at, std::int32_t kind) {
  // One hit test fills two fields: its return value is the part hit, and the tracker in the result
  // becomes the target. Callers compare hit with kMiss before they hand the record to OnClick.
  CPClickEvent click;
  CPHitResult result;
  click.hit = tracker->HitTestEx(CPPointF{at.x, at.y}, result);
  click.target = result.tracker;
  click.host = HostOf(t);
  click.keys = at.flags;
  click.kind = kind;
  return click;
}

// Only the start of a drag can name a part here; later moves and the release pass kMiss.
CPTrackEvent TrackAt(std::uint32_t flags, float x, float y, std::int32_t part) {
  CPTrackEvent e;
  e.x = x;
  e.y = y;
  e.keys = flags;
  e.kind = 0;
  e.handle = part;
  e.unused = -1;
  e.changed = false;
  return e;
}

}  // namespace

// ---- initial ---------------------------------------------------------------------------------------

CPInitialState* CPInitialState::GetInstance() {
  static CPInitialState instance;
  return &instance;
}

// The new state is installed before the event is forwarded, and the same event then runs in it. So
// the first click on a slide already selects an object and is not spent on leaving the initial
// state.
CPToolState* CPInitialState::Pick(CPTool& t) {
  CPToolState* next = t.GetCurrentSlide() ? static_cast<CPToolState*>(CPSelectState::GetInstance())
                                          : static_cast<CPToolState*>(CPNoSlideState::GetInstance());
  t.SetState(next);
  return next;
}

std::int32_t CPInitialState::OnLButtonDown(CPTool& t, std::uint32_t f, float x, float y) {
  return Pick(t)->OnLButtonDown(t, f, x, y);
}
std::int32_t CPInitialState::OnLButtonUp(CPTool& t, std::uint32_t f, float x, float y) {
  return Pick(t)->OnLButtonUp(t, f, x, y);
}
std::int32_t CPInitialState::OnLButtonDblClk(CPTool& t, std::uint32_t f, float x, float y) {
  return Pick(t)->OnLButtonDblClk(t, f, x, y);
}
std::int32_t CPInitialState::OnRButtonDown(CPTool& t, std::uint32_t f, float x, float y) {
  return Pick(t)->OnRButtonDown(t, f, x, y);
}
std::int32_t CPInitialState::OnRButtonUp(CPTool& t, std::uint32_t f, float x, float y) {
  return Pick(t)->OnRButtonUp(t, f, x, y);
}
std::int32_t CPInitialState::OnRButtonDblClk(CPTool& t, std::uint32_t f, float x, float y) {
  return Pick(t)->OnRButtonDblClk(t, f, x, y);
}
std::int32_t CPInitialState::OnMouseMove(CPTool& t, std::uint32_t f, float x, float y) {
  return Pick(t)->OnMouseMove(t, f, x, y);
}
std::int32_t CPInitialState::OnKeyDown(CPTool& t, std::uint32_t k, std::uint32_t r, std::uint32_t f) {
  return Pick(t)->OnKeyDown(t, k, r, f);
}
std::int32_t CPInitialState::OnKeyUp(CPTool& t, std::uint32_t k, std::uint32_t r, std::uint32_t f) {
  return Pick(t)->OnKeyUp(t, k, r, f);
}

// ---- no slide ----------------------------------------------------------------------------------------

CPNoSlideState* CPNoSlideState::GetInstance() {
  static CPNoSlideState instance;
  return &instance;
}

// The state changes only when the document reports a successful insertion. Without a document, or
// after a failed insertion, the tool stays here and the next release tries again.
void CPNoSlideState::InsertSlide(CPTool& t) {
  CPDoc* doc = t.GetDocument();
  if (doc && doc->InsertNewSlide()) t.SetState(CPSelectState::GetInstance());
}

std::int32_t CPNoSlideState::OnLButtonUp(CPTool& t, std::uint32_t, float, float) {
  InsertSlide(t);
  return 0;
}

std::int32_t CPNoSlideState::OnRButtonUp(CPTool& t, std::uint32_t, float, float) {
  InsertSlide(t);
  return 0;
}

// ---- select ------------------------------------------------------------------------------------------

CPSelectState* CPSelectState::GetInstance() {
  static CPSelectState instance;
  return &instance;
}

// A press is offered first to the tracker of the existing selection, then to the object under the
// pointer, and then to the tracker of the selection that results. An OnClick answer of 0 means the
// tracker has dealt with the press: pressedButton goes to 0 and the mouse is not captured, so no
// drag can follow.
std::int32_t CPSelectState::OnLButtonDown(CPTool& t, std::uint32_t flags, float x, float y) {
  // A left press during a right-button gesture is ignored, otherwise the right release would no
  // longer find its own value in pressedButton.
  if (t.pressedButton == 2) return 0;
  CPSlide* slide = t.GetCurrentSlide();
  CPSelection* selection = t.GetSelection();
  if (!slide || !selection) {
    t.SetState(CPNoSlideState::GetInstance());
    return 0;
  }
  bool handleHit = false;
  const CPToolEvent press = t.Left().press;
  if (IPTrackObject* tracker = selection->GetTracker(&t)) {
    alreadySelected_ = true;
    CPClickEvent click = ClickAt(t, tracker, press, CPClickEvent::kLeftDown);
    if (click.hit != hit::kMiss) {
      if (tracker->OnClick(click) == 0) {
        t.pressedButton = 0;
        return 0;
      }
      handleHit = true;
      // A hit on any other part, such as a resize handle, settles the press: the selection stays
      // and a drag may start. Body and frame hits go on, because the object below is still needed
      // to set alreadySelected_.
      if (click.hit != hit::kBody && click.hit != hit::kFrame) {
        t.CaptureMouse();
        t.pressedButton = 1;
        return 0;
      }
    }
  }
  CPHitInfo info;
  slide->HitTest(info, 0, CPPointF{x, y});
  // A press on empty slide clears the selection whatever modifier keys are down. If the selection
  // then offers no tracker, the next move starts the rubber band.
  if (!handleHit && !info.object) {
    selection->ClearObjectSelection(select_flags::kNotify);
  } else {
    alreadySelected_ = false;
    if (info.object) {
      // Must be read before SelectObject, which would make the answer true for an object that was
      // not selected until now. After a body or frame hit the selection is left alone, so several
      // selected objects can be dragged together.
      alreadySelected_ = selection->IsSelectedById(info.object->GetClientId());
      if (!handleHit) selection->SelectObject(info.object.get(), GetSelectionMode(flags));
    }
    // Fetched again because the selection may just have changed; a newly selected object's tracker
    // thus gets the same press.
    if (IPTrackObject* tracker = selection->GetTracker(&t)) {
      CPClickEvent click = ClickAt(t, tracker, press, CPClickEvent::kLeftDown);
      if (click.hit != hit::kMiss && tracker->OnClick(click) == 0) {
        t.pressedButton = 0;
        return 0;
      }
    }
  }
  // These two belong together: moves count only while pressedButton is non-zero, and the matching
  // release gives the capture back.
  t.CaptureMouse();
  t.pressedButton = 1;
  return 0;
}

// Reached only when the press did not become a drag, since a drag ends in another state. A Shift
// or Ctrl press on the body of the selection changed nothing at the time, so its effect on the
// selection is applied here.
std::int32_t CPSelectState::OnLButtonUp(CPTool& t, std::uint32_t flags, float x, float y) {
  if (alreadySelected_ && (flags & (view_keys::kShift | view_keys::kControl))) {
    CPSlide* slide = t.GetCurrentSlide();
    CPSelection* selection = t.GetSelection();
    if (slide && selection) {
      // The pressed object is not stored, so it is looked up again at the release point.
      CPHitInfo info;
      slide->HitTest(info, 0, CPPointF{x, y});
      if (info.object) selection->SelectObject(info.object.get(), 0xF0000008u);
    }
    alreadySelected_ = false;
  }
  if (t.pressedButton == 1) {
    t.pressedButton = 0;
    t.ReleaseMouse();
  }
  return 0;
}

// Only the selection's tracker is asked; no object is looked up. If it consumes the click,
// clearing pressedButton keeps later moves from starting a drag.
std::int32_t CPSelectState::OnLButtonDblClk(CPTool& t, std::uint32_t, float, float) {
  CPSelection* selection = t.GetSelection();
  if (!t.GetCurrentSlide() || !selection) {
    t.SetState(CPNoSlideState::GetInstance());
    return 0;
  }
  if (IPTrackObject* tracker = selection->GetTracker(&t)) {
    CPClickEvent click = ClickAt(t, tracker, t.Left().press, CPClickEvent::kDoubleClick);
    if (click.hit != hit::kMiss && tracker->OnClick(click) == 0) t.pressedButton = 0;
  }
  return 0;
}

// Unlike a left press, any hit on the selection's tracker ends the handling here, the body
// included. A right click on one of several selected objects therefore keeps them all selected.
// Only a miss selects the object below or clears the selection.
std::int32_t CPSelectState::OnRButtonDown(CPTool& t, std::uint32_t flags, float x, float y) {
  if (t.pressedButton == 1) return 0;
  CPSlide* slide = t.GetCurrentSlide();
  CPSelection* selection = t.GetSelection();
  if (!slide || !selection) {
    t.SetState(CPNoSlideState::GetInstance());
    return 0;
  }
  if (IPTrackObject* tracker = selection->GetTracker(&t)) {
    CPClickEvent click = ClickAt(t, tracker, t.Right().press, CPClickEvent::kRightDown);
    if (click.hit != hit::kMiss) {
      if (tracker->OnClick(click) == 0) return 0;
      t.CaptureMouse();
      t.pressedButton = 2;
      return 0;
    }
  }
  CPHitInfo info;
  slide->HitTest(info, 0, CPPointF{x, y});
  if (!info.object)
    selection->ClearObjectSelection(select_flags::kNotify);
  else
    selection->SelectObject(info.object.get(), GetSelectionMode(flags));
  t.CaptureMouse();
  t.pressedButton = 2;
  return 0;
}

// Answers -1 whether or not a right gesture was running, while the left release answers 0.
std::int32_t CPSelectState::OnRButtonUp(CPTool& t, std::uint32_t, float, float) {
  if (t.pressedButton == 2) {
    t.pressedButton = 0;
    t.ReleaseMouse();
  }
  return -1;
}

// The first move with a button down turns the press into a drag; no minimum distance is required.
// The move is passed on to the new state, so the band or the shifted objects show at once.
std::int32_t CPSelectState::OnMouseMove(CPTool& t, std::uint32_t flags, float x, float y) {
  if (t.pressedButton == 0) return 0;
  const CPToolEvent press = t.GesturePress();
  CPSelection* selection = t.GetSelection();
  IPTrackObject* tracker = selection ? selection->GetTracker(&t) : nullptr;
  if (!tracker) {
    // Fetching the instance also clears its corner, so the band starts with nothing to erase.
    CPRectSelectState* band = CPRectSelectState::GetInstance();
    t.SetState(band);
    return band->OnMouseMove(t, flags, x, y);
  }
  // The drag begins at the press point, not at the present one, so the distance covered so far
  // counts. With a press at x = 100 and a first move at x = 104, BeginTrack gets 100 and TrackTo
  // gets 104, a shift of 4. An object that was not selected before the press starts with its body
  // as the part.
  CPTrackEvent begin = TrackAt(press.flags, press.x, press.y, alreadySelected_ ? hit::kMiss : hit::kBody);
  const std::int32_t r = tracker->BeginTrack(begin);
  // Any other answer refuses the drag. State and pressedButton stay as they are, so the next move
  // asks again.
  if (r != 0 && r != 1) return 0;
  // Has to be set before the move is forwarded, because the transform state takes its tracker from
  // the tool.
  t.activeTracker = tracker;
  CPTransformState* transform = CPTransformState::GetInstance();
  t.SetState(transform);
  return transform->OnMouseMove(t, flags, x, y);
}

// Escape clears the selection only between gestures; while a button is down the key is answered
// with -1.
std::int32_t CPSelectState::OnKeyDown(CPTool& t, std::uint32_t key, std::uint32_t, std::uint32_t) {
  if (t.pressedButton != 0) return -1;
  if (key == vk::kEscape)
    if (CPSelection* selection = t.GetSelection()) selection->ClearObjectSelection(select_flags::kNotify);
  return 0;
}

std::int32_t CPSelectState::OnChar(CPTool& t, std::uint32_t c, std::uint32_t r, std::uint32_t f) {
  if (t.pressedButton != 0) return -1;
  CPSelection* selection = t.GetSelection();
  if (!selection) return 0;
  // 9 is the Tab character.
  if (c != 9) {
    OpenTextEditing(t, *selection, c, r, f);
    return 0;
  }
  CPSlide* slide = t.GetCurrentSlide();
  if (!slide) return 0;
  CPSlideObjectCollection* all = slide->GetObjectsInDrawingOrder();
  if (!all) return 0;
  CPRef<CPSlideObject> next;
  if (all->GetCount() > 0) {
    next = all->GetAt(0);  // nothing selected, the reference last or not found: the first
    if (selection->GetObjectCount() > 0) {
      // Tab continues from the last object in the selection. With ids 5, 7, 9 in drawing order, 7
      // leads to 9. The loop stops before the final object, so 9 is not matched and the preset
      // first object, 5, remains: the walk wraps round.
      CPRef<CPSlideObject> reference = selection->GetSelectedObjects()->GetLast();
      const std::int32_t id = reference ? reference->GetClientId() : -1;
      for (std::int32_t i = 0; i + 1 < all->GetCount(); ++i)
        if (CPRef<CPSlideObject> o = all->GetAt(i); o && o->GetClientId() == id) {
          next = all->GetAt(i + 1);
          break;
        }
    }
  }
  // The collection comes with a count that is given back here; next holds its own reference, so it
  // can still be used below.
  all->ReleaseCount();
  if (next) next->Select(0xF0000004u);
  return 0;
}

// With several objects selected there is no single target, so the character is dropped. With none,
// the title is used, and without a title nothing happens.
void CPSelectState::OpenTextEditing(CPTool& t, CPSelection& selection, std::uint32_t c, std::uint32_t repeat,
                                    std::uint32_t flags) {
  const std::int32_t count = selection.GetObjectCount();
  if (count > 1) return;
  CPRef<CPSlideObject> target;
  if (count == 1) {
    CPSelection::ObjectCollection* selected = selection.GetSelectedObjects();
    target = selected ? selected->GetAt(0) : CPRef<CPSlideObject>();
    if (!target) return;
    // A plain shape gets a text body first, centred vertically. A placeholder fills itself when it
    // is activated, and keeps its own anchor.
    if (!target->TextContent() && !target->IsTextArt() && !target->HasPlaceholderType()) {
      target->PrepareTextEntry();
      if (IPTextBody* text = target->GetText()) text->MarkWithoutParaRuns(1);
      target->SetTextAnchor(1);
    }
  } else {
    CPSlide* slide = t.GetCurrentSlide();
    if (!slide) return;
    // The ordinary title wins; the centred one is tried only when the slide has no ordinary title.
    CPSlideObject* title = slide->GetPlaceholder(kTitlePlaceholder);
    if (!title) title = slide->GetPlaceholder(kCentredTitlePlaceholder);
    if (!title) return;
    target = CPRef<CPSlideObject>(title);
  }
  // The character becomes the editor's first input: WM_CHAR with the flags in the high word of
  // lParam and the repeat count in the low word.
  const CPEditMessage message{edit_message::kChar, c, (flags << 16) | (repeat & 0xFFFFu)};
  // With flags 0x1E and a repeat count of 1, the message's last value is 0x001E0001. The mask
  // keeps a large count from spilling into the flags.
  target->SetTextEditor(HostOf(t), message, select_flags::kReplace);
}

std::int32_t CPSelectState::OnSetCursor(CPTool& t, float x, float y, std::uint32_t) {
  CPSlide* slide = t.GetCurrentSlide();
  CPSelection* selection = t.GetSelection();
  if (!slide || !selection) {
    t.SetState(CPNoSlideState::GetInstance());
    return 0;
  }
  // The selection's tracker goes first, so its handles win over objects beneath them; kNone passes
  // the question on to the object hit.
  if (IPTrackObject* tracker = selection->GetTracker(&t))
    if (const std::int32_t c = tracker->GetCursor(CPPointF{x, y}); c != cursor::kNone) return c;
  CPHitInfo info;
  slide->HitTest(info, 0, CPPointF{x, y});
  if (!info.object) return 0;
  return slide->GetHitCursor(&t, info);
}

// ---- rubber band -------------------------------------------------------------------------------------

CPRectSelectState* CPRectSelectState::GetInstance() {
  static CPRectSelectState instance;
  // Every call resets the one shared corner. Fetching the instance while a band is showing would
  // lose the point needed to erase it.
  instance.corner_.reset();
  return &instance;
}

// Forgets the corner without erasing, so the band must already be off the screen.
void CPRectSelectState::Release(CPTool&) { corner_.reset(); }

std::int32_t CPRectSelectState::OnMouseMove(CPTool& t, std::uint32_t, float x, float y) {
  const CPToolEvent start = t.GesturePress();
  // Toggling the same band twice removes it. After a press at (10, 10) and a move to (50, 40), a
  // move to (60, 45) first toggles the band to (50, 40) away, then draws the one to (60, 45) and
  // stores that corner.
  if (corner_) t.ToggleBand({start.x, start.y}, *corner_);  // takes the previous band away
  t.ToggleBand({start.x, start.y}, {x, y});
  corner_ = CPPointF{x, y};
  return 0;
}

void CPRectSelectState::SelectInRect(CPTool& t, const CPRectF& rect) {
  CPSlide* slide = t.GetCurrentSlide();
  if (!slide) return;
  // Objects are added one by one to what is already selected. The hint below follows once after
  // the loop, even when the rectangle holds nothing.
  if (CPSlideObjectCollection* inside = slide->GetObjectsInRect(0, rect)) {
    for (std::int32_t i = 0; i < inside->GetCount(); ++i)
      if (CPRef<CPSlideObject> o = inside->GetAt(i)) o->Select(select_flags::kAdd);
    inside->ReleaseCount();
  }
  if (CPDoc* doc = t.GetDocument()) doc->NotifyObservers(kSelectionChanged, 0);
}

// The band is erased before the selection changes, so that the toggle still meets the picture it
// was drawn on.
std::int32_t CPRectSelectState::EndBand(CPTool& t, const CPPointF& start, float x, float y) {
  // The band shown is the one of the last move; the release point closes the selected rectangle.
  if (corner_) t.ToggleBand(start, *corner_);
  corner_.reset();
  SelectInRect(t, CPRectF(start.x, start.y, x, y));
  return 0;
}

std::int32_t CPRectSelectState::OnLButtonUp(CPTool& t, std::uint32_t, float x, float y) {
  // The release of the other button is refused and the band goes on.
  if (t.pressedButton != 1) return -1;
  const CPToolEvent start = t.Left().press;
  EndBand(t, {start.x, start.y}, x, y);
  t.pressedButton = 0;
  t.ReleaseMouse();
  t.SetState(CPSelectState::GetInstance());
  return 0;
}

std::int32_t CPRectSelectState::OnRButtonUp(CPTool& t, std::uint32_t, float x, float y) {
  if (t.pressedButton != 2) return -1;
  const CPToolEvent start = t.Right().press;
  EndBand(t, {start.x, start.y}, x, y);
  t.pressedButton = 0;
  t.ReleaseMouse();
  t.SetState(CPSelectState::GetInstance());
  return 0;
}

std::int32_t CPRectSelectState::OnKeyDown(CPTool& t, std::uint32_t key, std::uint32_t, std::uint32_t) {
  const CPToolEvent start = t.GesturePress();
  // A key brings no pointer position, so Space (32) and Enter (13) close the rectangle at the last
  // recorded move. Escape erases the band and selects nothing.
  const CPToolEvent end = t.Move().move;
  if (key == vk::kEscape) {
    if (corner_) t.ToggleBand({start.x, start.y}, *corner_);
    corner_.reset();
    t.pressedButton = 0;
    t.ReleaseMouse();
    t.SetState(CPSelectState::GetInstance());
    return 0;
  }
  if (key == 32 || key == 13) {
    EndBand(t, {start.x, start.y}, end.x, end.y);
    t.ReleaseMouse();
    t.SetState(CPSelectState::GetInstance());
    return 0;
  }
  return -1;
}

// ---- transform ---------------------------------------------------------------------------------------

CPTransformState* CPTransformState::GetInstance() {
  static CPTransformState instance;
  return &instance;
}

// The tracker moves first and the view is invalidated afterwards, so the repaint shows the new
// position.
std::int32_t CPTransformState::OnMouseMove(CPTool& t, std::uint32_t flags, float x, float y) {
  if (t.activeTracker) {
    CPTrackEvent e = TrackAt(flags, x, y, hit::kMiss);
    t.activeTracker->TrackTo(e);
  }
  t.MarkTransforming();
  t.InvalidateView();
  t.ReleaseCachedDC();
  return 0;
}

// The tracker is taken out of the tool before EndTrack, so code that runs during that call finds
// no active drag. Observers are told after EndTrack, when the tracker has finished.
void CPTransformState::Finish(CPTool& t, std::uint32_t hint) {
  t.InvalidateView();
  t.ReleaseCachedDC();
  IPTrackObject* tracker = t.activeTracker;
  t.activeTracker = nullptr;
  if (tracker) {
    // Depends on pressedButton, which therefore may be cleared only further down.
    const CPToolEvent& release = t.pressedButton == 2 ? t.Right().release : t.Left().release;
    CPTrackEvent e = TrackAt(release.flags, release.x, release.y, hit::kMiss);
    tracker->EndTrack(e);
  }
  if (CPDoc* doc = t.GetDocument()) doc->NotifyObservers(hint, 0);
  t.pressedButton = 0;
  t.ReleaseMouse();
  t.ClearTransforming();
  t.SetState(CPSelectState::GetInstance());
}

std::int32_t CPTransformState::OnLButtonUp(CPTool& t, std::uint32_t, float, float) {
  if (t.pressedButton == 1) Finish(t, kObjectsMoved);
  return 0;
}

std::int32_t CPTransformState::OnRButtonUp(CPTool& t, std::uint32_t, float, float) {
  if (t.pressedButton == 2) Finish(t, kObjectsMovedRight);
  return -1;
}

// Escape cancels a left drag only; during a right drag it does nothing. The steps match Finish,
// except that CancelTrack replaces EndTrack and no release point is needed.
std::int32_t CPTransformState::OnKeyDown(CPTool& t, std::uint32_t key, std::uint32_t, std::uint32_t) {
  if (key == vk::kEscape && t.pressedButton == 1) {
    t.InvalidateView();
    t.ReleaseCachedDC();
    IPTrackObject* tracker = t.activeTracker;
    t.activeTracker = nullptr;
    if (tracker) tracker->CancelTrack();
    if (CPDoc* doc = t.GetDocument()) doc->NotifyObservers(kObjectsMoved, 0);
    t.pressedButton = 0;
    t.ReleaseMouse();
    t.ClearTransforming();
    t.SetState(CPSelectState::GetInstance());
  }
  return 0;
}

// Leaves the drag without calling EndTrack or CancelTrack and without a hint to the observers.
void CPTransformState::Abandon(CPTool& t) {
  t.activeTracker = nullptr;
  t.InvalidateView();
  t.pressedButton = 0;
  t.ReleaseMouse();
  t.ClearTransforming();
  t.SetState(CPSelectState::GetInstance());
}

// A second left press during a left drag means that its release never arrived here, so the drag is
// dropped. The press itself is not passed on to the select state. During a right drag it is
// ignored.
std::int32_t CPTransformState::OnLButtonDown(CPTool& t, std::uint32_t, float, float) {
  if (t.pressedButton != 2) Abandon(t);
  return 0;
}

std::int32_t CPTransformState::OnRButtonDown(CPTool& t, std::uint32_t, float, float) {
  if (t.pressedButton != 1) Abandon(t);
  return 0;
}
