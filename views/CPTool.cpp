/*
 * Feeds mouse, key, cursor and paint events of the slide view to one current state object and lets
 * that state replace itself while it runs. Pointer and key-press data are stored first, then
 * Dispatch calls the state, so a handler can already read the record of its own event. A nesting
 * counter shared by Dispatch, SetState and the destructor holds back the deletion of released
 * states until the outermost call is done. Document, selection and slide are looked up through the
 * view on demand, so Attach must come first; before it those lookups give null. An object being
 * created is held in created_ until FinishCreate inserts it or it is dropped.
 */
#include "views/CPTool.h"

#include <QGuiApplication>

#include <algorithm>

#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "objects/CPSelection.h"
#include "objects/CPSlideObject.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "platform/drawing/paint/DrawContext.h"
#include "platform/gfx/Dc.h"
#include "platform/gfx/Objects.h"
#include "views/CPCreateStates.h"
#include "views/CPSelectionStates.h"
#include "views/CPSlideView.h"

namespace {

bool QtModifierHeld() {
  return (QGuiApplication::queryKeyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) != 0;
}

// A COLORREF keeps blue in its high byte and red in its low one, so 0xFF0000 is not red.
constexpr gfx::COLORREF kSiteFill = 0xFF0000;     // blue
constexpr gfx::COLORREF kSiteOutline = 0xFFFFFF;  // white

}  // namespace

std::uint32_t GetSelectionMode(std::uint32_t flags) {
  return (flags & (view_keys::kShift | view_keys::kControl)) ? 0xF0000001u : 0xF0000004u;
}

// Starting on a state instance means state_ is not null; SetState refuses null to keep it so, and
// Dispatch relies on that without a check.
CPTool::CPTool() : state_(CPInitialState::GetInstance()) {}

CPTool::~CPTool() {
  // Raising the depth by hand stops DeleteLater from deleting the state while its own Release is
  // still running.
  ++dispatchDepth_;
  if (state_) state_->Release(*this);
  --dispatchDepth_;
  FlushDeleted();
  created_.reset();
  if (capture_ && view_) view_->releaseMouse();
}

bool CPTool::Attach(CPSlideView* view) {
  if (!view) return false;
  view_ = view;
  SetModifierKeyQuery(&QtModifierHeld);
  RegisterToolCursors();
  return true;
}

// The call is bound to the state that is current on entry. If a press handler calls SetState, the
// depth goes 1, 2, 1, so the old state waits in graveyard_ and its handler can finish; it is
// deleted when the depth is back to 0.
template <typename F>
std::int32_t CPTool::Dispatch(F&& call) {
  ++dispatchDepth_;
  const std::int32_t result = call(*state_);
  --dispatchDepth_;
  if (dispatchDepth_ == 0) FlushDeleted();
  return result;
}

void CPTool::FlushDeleted() {
  // Deleting a state may not start another dispatch, but keep the list stable all the same.
  std::vector<std::unique_ptr<CPToolState>> dead;
  dead.swap(graveyard_);
}

// Takes ownership of the state. With no dispatch running it is deleted before this returns, so the
// caller must not touch it afterwards.
void CPTool::DeleteLater(CPToolState* state) {
  if (!state) return;
  // A state handed in twice must be listed once, or two owners would delete it.
  for (auto& s : graveyard_)
    if (s.get() == state) return;
  graveyard_.emplace_back(state);
  if (dispatchDepth_ == 0) FlushDeleted();
}

// ---- events ------------------------------------------------------------------------------------------

std::int32_t CPTool::OnLButtonDown(std::uint32_t flags, float x, float y) {
  left_.bits |= 1;
  left_.press = {flags, x, y};
  return Dispatch([&](CPToolState& s) { return s.OnLButtonDown(*this, flags, x, y); });
}

std::int32_t CPTool::OnLButtonUp(std::uint32_t flags, float x, float y) {
  // Only the down bit goes: after a double click, bits 5 becomes 4. The press record stays, so the
  // state can still compare press and release.
  left_.bits &= ~1u;
  left_.release = {flags, x, y};
  return Dispatch([&](CPToolState& s) { return s.OnLButtonUp(*this, flags, x, y); });
}

std::int32_t CPTool::OnLButtonDblClk(std::uint32_t flags, float x, float y) {
  // The double click has a record of its own, so the earlier press is not overwritten.
  left_.bits |= 4;
  left_.doubleClick = {flags, x, y};
  return Dispatch([&](CPToolState& s) { return s.OnLButtonDblClk(*this, flags, x, y); });
}

std::int32_t CPTool::OnRButtonDown(std::uint32_t flags, float x, float y) {
  right_.bits |= 1;
  right_.press = {flags, x, y};
  return Dispatch([&](CPToolState& s) { return s.OnRButtonDown(*this, flags, x, y); });
}

std::int32_t CPTool::OnRButtonUp(std::uint32_t flags, float x, float y) {
  right_.bits &= ~1u;
  right_.release = {flags, x, y};
  return Dispatch([&](CPToolState& s) { return s.OnRButtonUp(*this, flags, x, y); });
}

std::int32_t CPTool::OnRButtonDblClk(std::uint32_t flags, float x, float y) {
  right_.bits |= 4;
  right_.doubleClick = {flags, x, y};
  return Dispatch([&](CPToolState& s) { return s.OnRButtonDblClk(*this, flags, x, y); });
}

std::int32_t CPTool::OnMouseMove(std::uint32_t flags, float x, float y) {
  move_.bits |= 1;
  move_.move = {flags, x, y};
  return Dispatch([&](CPToolState& s) { return s.OnMouseMove(*this, flags, x, y); });
}

std::int32_t CPTool::OnKeyDown(std::uint32_t key, std::uint32_t repeat, std::uint32_t flags) {
  keyDown_ = {key, repeat, flags};
  return Dispatch([&](CPToolState& s) { return s.OnKeyDown(*this, key, repeat, flags); });
}

std::int32_t CPTool::OnKeyUp(std::uint32_t key, std::uint32_t repeat, std::uint32_t flags) {
  keyUp_ = {key, repeat, flags};
  return Dispatch([&](CPToolState& s) { return s.OnKeyUp(*this, key, repeat, flags); });
}

std::int32_t CPTool::OnChar(std::uint32_t character, std::uint32_t repeat, std::uint32_t flags) {
  return Dispatch([&](CPToolState& s) { return s.OnChar(*this, character, repeat, flags); });
}

std::int32_t CPTool::OnSetCursor(float x, float y, std::uint32_t message) {
  return Dispatch([&](CPToolState& s) { return s.OnSetCursor(*this, x, y, message); });
}

// ---- feedback ----------------------------------------------------------------------------------------

void CPTool::DrawFeedback(IDrawingsDrawContext* context) {
  if (!context) return;
  if (gfx::Dc* dc = context->GetDrawDC(0)) {
    overlay_.Paint(*dc);
    if (!siteDots_.empty()) {
      // The dots last one picture: the next repaint, without a new request, removes them.
      const int saved = dc->SaveDC();
      // Brush and pen must outlive their selection into the device context; RestoreDC deselects
      // them before they go out of scope.
      const gfx::Brush fill = gfx::Brush::Solid(kSiteFill);
      const gfx::Pen outline = gfx::Pen::Create(gfx::PS_SOLID, 1, kSiteOutline);
      dc->SelectBrush(fill);
      dc->SelectPen(outline);
      for (const base::Point& p : siteDots_) gfx::DrawSiteDot(*dc, p);
      dc->RestoreDC(saved);
      siteDots_.clear();
    }
    context->ReleaseDrawDC(dc);
  }
  // While transforming, the tracker draws in place of the state, which is not asked at all.
  if (transforming_) {
    if (activeTracker) activeTracker->DrawFeedback(context);
  } else {
    Dispatch([&](CPToolState& s) {
      s.DrawFeedback(*this, context);
      return 0;
    });
  }
}

void CPTool::ToggleBand(const CPPointF& a, const CPPointF& b) {
  if (!view_) return;
  // Coordinates are cut to whole slide units before mapping: (10.7, 20.2) and (5.9, 40.8) give 10,
  // 20, 5, 40, and the swap below then puts left before right. Points that truncate alike give the
  // same rectangle, which lets a second call take the band away again.
  base::Rect r{static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x), static_cast<int>(b.y)};
  view_->SlideToDeviceRect(r);
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  overlay_.Toggle(gfx::FeedbackItem::FocusRect(r));
  InvalidateView();
}

// ---- commands ----------------------------------------------------------------------------------------

bool CPTool::OnCmdMsg(framework::CmdMsg& msg) {
  // Edit commands cannot run in the middle of a gesture: disabled in updates, swallowed otherwise.
  if (msg.id >= tool_ids::kFirstEditCommand && msg.id <= tool_ids::kLastEditCommand && pressedButton != 0) {
    // A probe leaves the user interface item alone but still gets true, so the command travels no
    // further during the gesture.
    if (msg.kind == framework::CmdKind::Update && msg.ui && !msg.probe) msg.ui->Enable(false);
    return true;
  }
  // Any other command the view's handlers left returns to selection and travels on; the view's own
  // Escape reaches the state as a key instead.
  if (msg.kind == framework::CmdKind::Command && !msg.probe && msg.id != tool_ids::kCancelTool) {
    // Must be read before SetState, which replaces the state being asked.
    const bool wasCreating = state_->IsCreateTool();
    SetState(CPSelectState::GetInstance());
    DropCreatedObject();
    // A create tool waiting between clicks holds the capture without a button down; it goes too.
    if (wasCreating && pressedButton == 0) ReleaseMouse();
  }
  // The tool answers no command itself; the base only tells the route trace that it was asked.
  return framework::CCmdTarget::OnCmdMsg(msg);
}

// ---- track host --------------------------------------------------------------------------------------

IPCoordsMapping* CPTool::GetCoordsMapping() { return view_; }

IConnectionSites* CPTool::HitTestAt(CPPointF& point) {
  // Copied before the hit test, because the point is passed on by reference.
  lastHit_ = point;
  CPSlide* slide = GetCurrentSlide();
  return slide ? slide->HitTestDrawing(0, point) : nullptr;
}

void CPTool::DrawConnectionSites(IConnectionSites* sites) {
  if (!sites || !view_) return;
  std::int32_t n = 0;
  if (sites->GetCount(&n) != S_OK) return;
  // Sites are stored as device pixels, so the interface is not needed at paint time. A site that
  // cannot be read is skipped, and calls made before the next repaint add up.
  for (std::int32_t i = 0; i < n; ++i) {
    float x = 0, y = 0;
    if (sites->GetSite(i, &x, &y) != S_OK) continue;
    CPPointF d;
    view_->SlideToDevice(CPPointF{x, y}, d);
    siteDots_.push_back({static_cast<int>(d.x), static_cast<int>(d.y)});
  }
  InvalidateView();
}

// ---- services ----------------------------------------------------------------------------------------

void CPTool::SetState(CPToolState* state) {
  if (!state) return;
  ++dispatchDepth_;
  CPToolState* old = state_;
  // The new state is in place before the old one is released, so Release already sees its
  // successor through GetState.
  state_ = state;
  old->Release(*this);
  --dispatchDepth_;
  if (dispatchDepth_ == 0) FlushDeleted();
}

void CPTool::StartCreate(std::int32_t kind, CPToolState* firstStage, std::int32_t extra) {
  // Kind and extra are set before the switch, so they are valid as soon as the first stage is
  // current.
  createKind_ = kind;
  createExtra_ = extra;
  pressedButton = 0;
  SetState(firstStage);
}

// createKind_ keeps its value after the tool ends, so the state decides whether it still counts.
std::int32_t CPTool::GetCreateKind() const { return state_->IsCreateTool() ? createKind_ : 0; }

CPDoc* CPTool::GetDocument() const { return view_ ? view_->GetPresentation() : nullptr; }

CPSelection* CPTool::GetSelection() const {
  CPDoc* doc = GetDocument();
  return doc ? doc->GetSelection() : nullptr;
}

CPSlide* CPTool::GetCurrentSlide() const {
  CPSelection* s = GetSelection();
  return s ? s->GetCurrentSlide() : nullptr;
}

// Captures do not nest: two calls followed by one ReleaseMouse end the capture. The flag is set
// even for a hidden view, where no mouse grab is made.
void CPTool::CaptureMouse() {
  if (capture_) return;
  capture_ = true;
  ++captures_;
  if (view_ && view_->isVisible()) view_->grabMouse();
}

void CPTool::ReleaseMouse() {
  if (!capture_) return;
  capture_ = false;
  ++releases_;
  if (view_) view_->releaseMouse();
}

void CPTool::InvalidateView() {
  if (view_) view_->InvalidateSlide(true, 0);
}

bool CPTool::CreateObject() { return CreateObject(createKind_, 0); }

bool CPTool::CreateObject(std::int32_t kind, std::int32_t extra) {
  // The previous object goes first, so a failed creation leaves none behind.
  created_.reset();
  CPSlide* slide = GetCurrentSlide();
  if (!slide) return true;
  CPRef<CPSlideObject> made;
  slide->CreateObject(made, kind, extra);
  created_ = std::move(made);
  return !created_;
}

CPPointF CPTool::SnapPoint(const CPPointF& p) const {
  CPDoc* doc = GetDocument();
  return doc ? doc->SnapPoint(p) : p;
}

void CPTool::DropCreatedObject() { created_.reset(); }

bool CPTool::FinishCreate() {
  if (!created_) return false;
  CPSlide* slide = GetCurrentSlide();
  // This second reference keeps the object alive even if a call below clears created_.
  CPRef<CPSlideObject> object = created_;
  if (slide) slide->AddObjectUndoable(object);
  object->SetTextEditor(view_ ? static_cast<IPObjectActivationHost*>(view_) : nullptr, 0, 0xF0000004u);
  DropCreatedObject();
  // Sent after created_ is cleared, so observers find no pending object.
  if (CPDoc* doc = GetDocument()) doc->NotifyObservers(tool_ids::kCreatedHint, 0);
  return true;
}
