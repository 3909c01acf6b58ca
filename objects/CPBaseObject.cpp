/*
 * Gives an object on a slide its default editing behaviour: commands that move, size, turn and
 * flip it, hit tests, handles, cursors and mouse drags. Geometry lives in the owner, so without
 * one most methods do nothing. A drag starts in BeginTrack, which saves a snapshot and picks a
 * step function; TrackTo then runs that step on the live bounds for each mouse move. EndTrack puts
 * the snapshot back and applies the final geometry through an undoable setter, while CancelTrack
 * only puts the snapshot back.
 */
#include "objects/CPBaseObject.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "document/CPDoc.h"
#include "document/CPSelection.h"
#include "document/CPSlide.h"
#include "objects/CPSlideObject.h"

namespace {

// While this is null, IsModifierKeyHeld reports false.
ModifierKeyQuery g_modifierQuery = nullptr;

constexpr float kHandleRadius = 3.0f;
constexpr float kRadToDeg = 57.29577951308232f;

float Distance(const CPPointF& a, const CPPointF& b) { return std::hypot(a.x - b.x, a.y - b.y); }

CPPointF Mapped(const CPMatrix& m, CPPointF p) {
  m.TransformPoint(p);
  return p;
}

// Scales the vector from centre to p to length 100, so that only its direction counts: p at
// (30,40) from the centre gives (60,80). A point on the centre has no direction and gives (100,0).
// Rotation drags store and pass on such vectors instead of positions.
CPPointF Direction100(const CPPointF& p, const CPPointF& centre) {
  const float dx = p.x - centre.x, dy = p.y - centre.y;
  const float len = std::hypot(dx, dy);
  if (len <= 0.0f) return {100.0f, 0.0f};
  return {dx * 100.0f / len, dy * 100.0f / len};
}

// Zero counts as positive, so a size multiplied by the result never collapses to nothing.
float Sign(float v) { return v < 0 ? -1.0f : 1.0f; }

}  // namespace

void SetModifierKeyQuery(ModifierKeyQuery query) { g_modifierQuery = query; }
bool IsModifierKeyHeld() { return g_modifierQuery && g_modifierQuery(); }

CPBaseObject::CPBaseObject() = default;
CPBaseObject::~CPBaseObject() = default;

CPDoc* CPBaseObject::GetDocument() const { return owner_ ? owner_->GetDocument() : nullptr; }

bool CPBaseObject::Init() { return owner_ && owner_->ClientDrawing(); }

CPBaseObject* CPBaseObject::NewOfKind() const { return new CPBaseObject; }
CPBaseObject* CPShapeObject::NewOfKind() const { return new CPShapeObject; }

// The copy takes its kind from NewOfKind and its owner from the argument. Nothing else is carried
// over, so a drag in progress stays with the original.
CPBaseObject* CPBaseObject::Clone(CPSlideObject* newOwner) const {
  CPBaseObject* c = NewOfKind();
  c->SetOwner(newOwner);
  return c;
}

bool CPBaseObject::IsAspectRatioLocked() const {
  if (!owner_ || !owner_->ClientDrawing()) return false;
  ComRef<IAttributeSet> set(owner_->GetProperties());
  std::int32_t v = 0;
  // A failed lookup and the value -1 both count as not set, which means not locked.
  if (!set || set->Lookup(120, 1, &v) != S_OK || v == -1) return false;
  return v != 0;
}

std::int32_t CPBaseObject::Activate(IPObjectActivationHost*, std::uint32_t, std::uint32_t) { return 2; }

void CPBaseObject::AddContextMenuItems(CPContextMenuInfo& menu, bool several) {
  if (several || !owner_) return;
  ComRef<IAttributeSet> set(owner_->GetProperties());
  std::int32_t fill = 0;
  if (set && set->Lookup(384, 1, &fill) == S_OK && fill == 3)
    menu.AddItem(content_menu::kFitToSlide, content_menu::kFitToSlideText);
  BOOL canHoldText = 0;
  if (IDrawing* d = owner_->ClientDrawing()) d->IsShape(&canHoldText);
  CPBaseObject* text = owner_->TextContent();
  // Offered when the shape has no text content yet, or has one that is not the current content.
  // canHoldText stays 0 when there is no client drawing.
  if (canHoldText && (!text || text != owner_->CurrentContent()))
    menu.AddItem(content_menu::kAddText, content_menu::kAddTextText);
}

void CPBaseObject::FitToSlide() {
  if (!owner_) return;
  CPSlide* slide = owner_->GetSlide();
  CPRectF page;
  if (!slide || !slide->GetSlideRect(page)) return;  // no page to fit to: nothing changes
  owner_->SetBoundsAndRotationUndoable(page, 0.0f);
  if (CPDoc* doc = GetDocument()) doc->NotifyObservers(hint::kObjectSelection, 0);
}

void CPBaseObject::MoveBy(std::int32_t distance, bool horizontal) {
  if (!owner_) return;
  CPRectF b = owner_->GetBounds();
  const auto d = static_cast<float>(distance);
  if (horizontal) {
    b.left += d;
    b.right += d;
  } else {
    b.top += d;
    b.bottom += d;
  }
  owner_->SetBoundsUndoable(b);
}

void CPBaseObject::SetRotation(float angle) {
  if (owner_) owner_->SetRotationUndoable(angle);
}

// Mirroring is stored as left and right in reversed order, and a mirror reverses the sense of
// rotation. A vertical flip equals a horizontal one plus half a turn, so both cases swap the same
// sides: an object at 30 degrees goes to -30 horizontally and to 150 vertically.
void CPBaseObject::Flip(bool horizontal) {
  if (!owner_) return;
  CPRectF b;
  float a = 0;
  owner_->GetBoundsAndRotation(b, a);
  std::swap(b.left, b.right);
  owner_->SetBoundsAndRotationUndoable(b, horizontal ? -a : 180.0f - a);
}

// Puts the corner with the smaller coordinates at p and keeps reversed sides reversed, so a
// flipped object stays flipped. With left 50, right 20 and p.x 100, right becomes 100 and left
// 130.
void CPBaseObject::MoveTo(const CPPointF& p) {
  if (!owner_) return;
  CPRectF b = owner_->GetBounds();
  const float w = std::fabs(b.right - b.left), h = std::fabs(b.bottom - b.top);
  if (b.right < b.left) {
    b.right = p.x;
    b.left = p.x + w;
  } else {
    b.left = p.x;
    b.right = p.x + w;
  }
  if (b.bottom < b.top) {
    b.bottom = p.y;
    b.top = p.y + h;
  } else {
    b.top = p.y;
    b.bottom = p.y + h;
  }
  owner_->SetBoundsUndoable(b);
}

namespace {
/// Sets the extent along one axis: with keepMinSide the side with the smaller coordinate stays.
void SetExtent(float& lo, float& hi, float extent, bool keepMinSide) {
  // Reversed sides stay reversed. With lo 50, hi 20 and extent 40, keeping the smaller side leaves
  // hi at 20 and moves lo to 60.
  if (hi >= lo) {
    if (keepMinSide)
      hi = lo + extent;
    else
      lo = hi - extent;
  } else {
    if (keepMinSide)
      lo = hi + extent;
    else
      hi = lo - extent;
  }
}
}  // namespace

void CPBaseObject::SetWidth(float width, bool keepMinSide) {
  if (!owner_) return;
  CPRectF b = owner_->GetBounds();
  SetExtent(b.left, b.right, width, keepMinSide);
  owner_->SetBoundsUndoable(b);
}

void CPBaseObject::SetHeight(float height, bool keepMinSide) {
  if (!owner_) return;
  CPRectF b = owner_->GetBounds();
  SetExtent(b.top, b.bottom, height, keepMinSide);
  owner_->SetBoundsUndoable(b);
}

// The order of the points is a contract with HitTest, BeginTrack and the step functions: 0 to 3
// are the corners clockwise from left/top, 4 to 7 the top, right, bottom and left edges, and 8 the
// rotation handle. They are laid out in the object's unrotated frame and mapped to the slide at
// the end.
void CPBaseObject::GetHandlePoints(CPPointF out[9]) const {
  if (!owner_) {
    for (int i = 0; i < 9; ++i) out[i] = {};
    return;
  }
  const CPRectF b = owner_->GetBounds();
  CPMatrix m, inv;
  owner_->GetTransform(m);
  owner_->GetInverseTransform(inv);
  CPMatrix linear = m;
  // Without the translation, the mapped unit vector measures scale alone. k is then the length of
  // one slide unit in the object's frame, which keeps the rotation handle 14 slide units from the
  // top edge.
  linear.ClearTranslation();
  CPPointF unit{1.0f, 0.0f};
  linear.TransformPoint(unit);
  const float k = std::hypot(unit.x, unit.y);
  const float mx = (b.left + b.right) / 2, my = (b.top + b.bottom) / 2;
  out[0] = {b.left, b.top};
  out[1] = {b.right, b.top};
  out[2] = {b.right, b.bottom};
  out[3] = {b.left, b.bottom};
  out[4] = {mx, b.top};
  out[5] = {b.right, my};
  out[6] = {mx, b.bottom};
  out[7] = {b.left, my};
  out[8] = {mx, b.top - 14.0f * k};
  for (int i = 0; i < 9; ++i) inv.TransformPoint(out[i]);
}

// ---- drawing-library notifications ------------------------------------------------------------------

HRESULT CPBaseObject::GetContentFlags(std::int32_t* flags) {
  if (flags) *flags = 10;
  return 1;
}

HRESULT CPBaseObject::OnBoundsChanged() {
  if (owner_) owner_->SetCachedBounds(owner_->GetBounds());
  return 0;
}

HRESULT CPBaseObject::HitTestContent(float, float, std::int32_t* part) {
  if (part) *part = 0;
  return 0;
}

// ---- undo provider ----------------------------------------------------------------------------------

void CPBaseObject::AddRef() {
  // Takes a reference on the owner as well as on this object, and Release gives both back. The
  // owner must stay the same between the two calls, or the counts would no longer match.
  if (owner_) owner_->ExternalAddRef();
  ExternalAddRef();
}

void CPBaseObject::Release() {
  // Read before the object gives up its own reference, so that no member is touched afterwards.
  CPSlideObject* owner = owner_;
  ExternalRelease();
  if (owner) owner->ExternalRelease();
}

// ---- tracker ----------------------------------------------------------------------------------------

CPPointF CPBaseObject::Snap(const CPPointF& p) const {
  CPDoc* doc = GetDocument();
  return doc ? doc->SnapPoint(p) : p;
}

// The first match wins: adjust handles, then the rotation, edge and corner handles, then the drawn
// body, and last the frame around the bounds. For handles 0 to 8 the returned code is the index
// from GetHandlePoints.
std::int32_t CPBaseObject::HitTest(const CPPointF& p) {
  if (!owner_) return hit::kMiss;
  if (HasAdjustHandles()) {
    const std::int32_t n = owner_->GetAdjustHandleCount();
    for (std::int32_t i = 0; i < n; ++i) {
      const std::int32_t kind = owner_->GetAdjustHandleKind(i);
      // DrawHandles skips the same kinds. Keep the two tests alike, or a handle could be visible
      // but not respond, or respond without being visible.
      if (kind < 0 || kind == 0 || kind == 4 || kind == 5) continue;
      CPPointF at;
      owner_->GetAdjustHandlePos(at, i);
      if (Distance(at, p) < kHandleRadius) {
        // StepAdjust and EndTrack read this index. It is kept only while a track state exists, so
        // a hit test for the cursor outside a drag records nothing.
        if (state_) state_->adjustIndex = i;
        return hit::kAdjust;
      }
    }
  }
  CPPointF pts[9];
  GetHandlePoints(pts);
  // Counting down lets the rotation handle win over edges and edges over corners when the handles
  // of a small object overlap.
  for (int i = CanRotate() ? 8 : 7; i >= 0; --i)
    if (Distance(pts[i], p) < kHandleRadius) return i;
  if (IDrawing* d = owner_->ClientDrawing()) {
    std::int32_t part = 0;
    if (d->HitTest(p.x, p.y, 0.0f, &part) == S_OK && part != 0) return hit::kBody;
  }
  float width = 0.75f;
  ComRef<IAttributeSet> set(owner_->GetProperties());
  std::int32_t bits = 0;
  // The attribute's integer holds the bit pattern of a float, so it is reinterpreted, not
  // converted. A value of -1 means unset and leaves the default width.
  if (set && set->Lookup(459, 1, &bits) == S_OK && bits != -1) width = std::bit_cast<float>(bits);
  if (!std::isfinite(width) || width < 0) width = 0.75f;
  CPRectF b = owner_->GetBounds();
  b.Normalize();
  // The margin is half the line width plus one unit, so the default 0.75 widens each side by
  // 1.375. The bounds are normalized first because inflating reversed sides would shrink them.
  b.Inflate((width + 2.0f) / 2.0f, (width + 2.0f) / 2.0f);
  CPMatrix m;
  owner_->GetTransform(m);
  return b.Contains(Mapped(m, p)) ? hit::kFrame : hit::kMiss;
}

std::int32_t CPBaseObject::HitTestEx(const CPPointF& p, CPHitResult& out) {
  out.code = HitTest(p);
  out.extra = 0;
  return out.code;
}

// Turns the cosine m0 and sine m1 of a rotation into one of four 45 degree sectors. The arc cosine
// covers only 0 to 180 degrees, so the sign of the sine tells the two diagonals apart: at 45
// degrees a negative sine gives row 1 and a positive one row 3. Clamping absorbs rounding such as
// 1.0000001, which would otherwise give NaN.
std::int32_t CPBaseObject::CursorRow(float m0, float m1) {
  const float a = std::acos(std::clamp(m0, -1.0f, 1.0f)) * kRadToDeg;
  const float s = std::asin(std::clamp(m1, -1.0f, 1.0f));
  if (std::isnan(a) || std::isnan(s)) return 0;
  if (a <= 22.0f || a > 157.0f) return 0;
  if (a <= 67.0f) return s < 0 ? 1 : (s > 0 ? 3 : 0);
  if (a <= 112.0f) return 2;
  return s > 0 ? 1 : (s < 0 ? 3 : 0);
}

std::int32_t CPBaseObject::GetCursor(const CPPointF& p) {
  const std::int32_t code = HitTest(p);
  // Opposite handles share a column, and the rotation shifts it round the four resize cursors:
  // handle 5 has column 2, and with row 3 it gets (2 + 3) % 4 = 1. The owner needs no check here,
  // because HitTest returns a handle code only when there is one.
  auto resize = [&](std::int32_t column) {
    CPMatrix inv;
    owner_->GetInverseTransform(inv);
    const std::int32_t row = CursorRow(inv.m[0], inv.m[1]);
    return cursor::kResize0 + (column + row) % 4;
  };
  switch (code) {
    case 0: case 2: return resize(1);
    case 1: case 3: return resize(3);
    case 4: case 6: return resize(0);
    case 5: case 7: return resize(2);
    case hit::kRotation: return cursor::kRotate;
    case hit::kBody:
      if (IsModifierKeyHeld()) return cursor::kMoveCopy;
      if (owner_->GetText() || owner_->IsPlaceholder()) return cursor::kIBeam;
      return cursor::kMove;
    case hit::kAdjust: return cursor::kAdjust;
    case hit::kFrame: return IsModifierKeyHeld() ? cursor::kMoveCopy : cursor::kMove;
    default: return cursor::kNone;
  }
}

// Returns 2 when no drag starts, 1 for a drag of the body and 0 for other handles. A single or
// leading object works from the mouse point, while a follower takes the handle from the event.
std::int32_t CPBaseObject::BeginTrack(CPTrackEvent& e) {
  if (!owner_) return 2;
  moved_ = false;
  // The state must exist before HitTest runs below, since that is where the index of a grabbed
  // adjust handle is stored.
  if (!state_) state_ = std::make_unique<CPTrackState>();
  owner_->SaveGeometry(state_->snapshot);
  std::int32_t& handle = owner_->TrackHandle();
  CPPointF& last = owner_->TrackLastPoint();
  if (e.kind == CPTrackEvent::kSingle || e.kind == CPTrackEvent::kLeader) {
    if (e.handle == -1) e.handle = HitTest({e.x, e.y});
    handle = e.handle;
    last = {e.x, e.y};
    if (handle == hit::kRotation) {
      // A rotation is tracked as a direction, and the event is rewritten so that followers receive
      // that direction too and can apply it around their own centres.
      last = Direction100(last, owner_->GetBounds().Center());
      e.x = last.x;
      e.y = last.y;
    }
  } else {
    handle = e.handle;
    if (handle == hit::kRotation || handle == hit::kBody || handle == hit::kFrame) {
      last = {e.x, e.y};
    } else if (handle >= 0 && handle < 9) {
      CPPointF pts[9];
      GetHandlePoints(pts);
      // A follower starts from its own copy of the handle, because the leader's mouse point lies
      // elsewhere. TrackTo later adds the leader's movement to it.
      last = pts[handle];
    } else {
      last = {e.x, e.y};
    }
  }
  state_->start = last;
  if (handle == -1) {
    state_.reset();
    return 2;
  }
  const CPRectF& sb = state_->snapshot.bounds;
  const float h = std::fabs(sb.bottom - sb.top);
  // Width divided by height, so 200 by 100 gives 2. Zero marks a start height too small for a
  // ratio, and StepCorner then resizes freely.
  aspect_ = h <= 0.0001f ? 0.0f : std::fabs(sb.right - sb.left) / h;
  startBounds_ = sb;
  if (handle >= 0 && handle <= 3)
    step_ = &CPBaseObject::StepCorner;
  else if (handle >= 4 && handle <= 7)
    step_ = &CPBaseObject::StepEdge;
  else if (handle == hit::kRotation)
    step_ = &CPBaseObject::StepRotate;
  else if (handle == hit::kBody || handle == hit::kFrame)
    step_ = &CPBaseObject::StepMove;
  else if (handle == hit::kAdjust)
    step_ = &CPBaseObject::StepAdjust;
  else
    step_ = &CPBaseObject::StepNone;
  if (handle == hit::kRotation) state_->rotationChanged = true;
  // EndTrack uses these flags to choose which undoable setter commits the drag.
  if (handle != hit::kRotation && handle != hit::kAdjust) state_->boundsChanged = true;
  return handle == hit::kBody ? 1 : 0;
}

// Works out the previous and current point for the step function. The leader replaces its position
// in the event with the movement since the last call, so it must run before its followers: from
// (10,10) to (14,13) it passes on (4,3), and a follower last at (50,50) goes to (54,53). Rotations
// pass a direction instead.
std::int32_t CPBaseObject::TrackTo(CPTrackEvent& e) {
  if (!owner_) return 0;
  const std::int32_t handle = owner_->TrackHandle();
  if (handle == -1) return 0;
  e.handle = handle;
  const CPPointF s = owner_->TrackLastPoint();
  const CPPointF centre = owner_->GetBounds().Center();
  const CPPointF p{e.x, e.y};
  CPPointF from = s, to = p, next = p;
  if (e.kind == CPTrackEvent::kFollower) {
    if (handle == hit::kRotation) {
      from = {s.x + centre.x, s.y + centre.y};
      to = {centre.x + p.x, centre.y + p.y};
      next = p;
    } else {
      to = next = {s.x + p.x, s.y + p.y};
    }
  } else {
    if (handle == hit::kRotation) {
      next = Direction100(p, centre);
      from = {s.x + centre.x, s.y + centre.y};
      to = {centre.x + next.x, centre.y + next.y};
      e.x = next.x;
      e.y = next.y;
    }
    if (e.kind == CPTrackEvent::kLeader && handle != hit::kRotation) {
      e.x = p.x - s.x;
      e.y = p.y - s.y;
    }
  }
  // Measured from the start of the drag, not from the last call, and once set it stays set.
  // Rotation compares vectors of length 100, where one unit is roughly 0.6 degrees.
  if (state_ && (std::fabs(next.x - state_->start.x) > 1.0f || std::fabs(next.y - state_->start.y) > 1.0f))
    moved_ = true;
  const CPRectF before = owner_->GetBounds();
  // A resize step resets the owner to the start bounds before it can fail, so a negative result
  // needs the bounds from before this call put back.
  if ((this->*step_)(from, to, e.keys) < 0) owner_->SetBounds(before);
  owner_->TrackLastPoint() = next;
  return 0;
}

// An object turns about its centre, so resizing a rotated one would also move the side meant to
// stay. The new centre is therefore mapped to the slide with the start transform and the bounds
// are shifted onto it. For 0,0 to 100,100 turned 90 degrees clockwise, with right pulled to 140,
// the centre (70,50) maps to (50,70) and the bounds become -20,20 to 120,120.
std::int32_t CPBaseObject::FinishResize(CPRectF& b, const CPPointF& c, bool control) {
  CPMatrix inv;
  owner_->GetInverseTransform(inv);  // the transform of the start bounds, restored before the step
  const CPPointF c2 = b.Center();
  CPPointF shift;
  // With Control the start centre is kept. This matters when StepCorner has changed one side to
  // hold the aspect ratio.
  if (control) {
    shift = {c.x - c2.x, c.y - c2.y};
  } else {
    const CPPointF at = Mapped(inv, c2);
    shift = {at.x - c2.x, at.y - c2.y};
  }
  b.Offset(shift);
  // Rejects a collapsed width or height before the owner is touched; TrackTo then brings back the
  // previous bounds.
  if (std::fabs(b.right - b.left) < 0.001f || std::fabs(b.bottom - b.top) < 0.001f) return -1;
  owner_->SetBounds(b);
  return 0;
}

std::int32_t CPBaseObject::StepCorner(const CPPointF& fromPt, const CPPointF& toPt, std::uint32_t keys) {
  const CPPointF snapped = Snap(toPt);
  // Each step is computed afresh from the start bounds, so errors do not add up and the transform
  // read next is the one the drag began with.
  owner_->SetBounds(startBounds_);
  CPMatrix m;
  owner_->GetTransform(m);
  const CPPointF p = Mapped(m, snapped);
  (void)fromPt;
  CPRectF b = owner_->GetBounds();
  const CPPointF c = startBounds_.Center();
  const bool control = (keys & track_keys::kControl) != 0;
  const std::int32_t h = owner_->TrackHandle();
  // Indexed by corner handle, these give the two sides it moves. The opposite corner is (h + 2) %
  // 4, so handle 0 moves left and top while 2 holds right and bottom.
  float* xs[4] = {&b.left, &b.right, &b.right, &b.left};
  float* ys[4] = {&b.top, &b.top, &b.bottom, &b.bottom};
  const int o = (h + 2) % 4;
  if (control) {
    *xs[o] = 2 * c.x - p.x;
    *ys[o] = 2 * c.y - p.y;
  }
  const bool keep = (keys & track_keys::kShift) != 0 || IsAspectRatioLocked();
  if (!keep || aspect_ <= 0.0f) {
    *xs[h] = p.x;
    *ys[h] = p.y;
  } else {
    const float ox = *xs[o], oy = *ys[o];
    const float dx = p.x - ox, dy = p.y - oy;
    // The axis pulled further in proportion to the aspect ratio sets the size. With ratio 2, a
    // pull of 100 by 20 gives 5, so the width leads and the height becomes 50; a pull of 20 by 100
    // gives 0.2, so the height leads and the width becomes 200. Testing dy first avoids a division
    // by zero.
    if (std::fabs(dy) < 0.001f || aspect_ < std::fabs(dx / dy)) {
      if (std::fabs(dy) < 0.001f && std::fabs(dx) < 0.001f) return -2;
      if (std::fabs(dy) < 0.001f) return -2;
      *xs[h] = p.x;
      *ys[h] = oy + Sign(dy) * std::fabs(dx) / aspect_;
    } else {
      if (std::fabs(dx) < 0.001f) return -2;
      *ys[h] = p.y;
      *xs[h] = ox + Sign(dx) * std::fabs(dy) * aspect_;
    }
  }
  return FinishResize(b, c, control);
}

// Moves a single side, or with Control also the opposite one by mirroring it about the start
// centre: centre 50 and pointer 120 put the other side at -20.
std::int32_t CPBaseObject::StepEdge(const CPPointF&, const CPPointF& toPt, std::uint32_t keys) {
  const CPPointF snapped = Snap(toPt);
  owner_->SetBounds(startBounds_);
  CPMatrix m;
  owner_->GetTransform(m);
  const CPPointF p = Mapped(m, snapped);
  CPRectF b = owner_->GetBounds();
  const CPPointF c = startBounds_.Center();
  const bool control = (keys & track_keys::kControl) != 0;
  switch (owner_->TrackHandle()) {
    case 4:
      b.top = p.y;
      if (control) b.bottom = 2 * c.y - p.y;
      break;
    case 5:
      b.right = p.x;
      if (control) b.left = 2 * c.x - p.x;
      break;
    case 6:
      b.bottom = p.y;
      if (control) b.top = 2 * c.y - p.y;
      break;
    case 7:
      b.left = p.x;
      if (control) b.right = 2 * c.x - p.x;
      break;
    default:
      return -3;
  }
  return FinishResize(b, c, control);
}

// The cross and dot products give the signed angle between the two directions: (100,0) to (0,100)
// is +90. It is added to the current rotation, so unlike a resize this relies on TrackTo advancing
// the last point after each step.
std::int32_t CPBaseObject::StepRotate(const CPPointF& f, const CPPointF& p, std::uint32_t) {
  const CPPointF c = owner_->GetBounds().Center();
  const float ax = f.x - c.x, ay = f.y - c.y, bx = p.x - c.x, by = p.y - c.y;
  // Angles turn clockwise on the y-down slide, as the drawing library draws them.
  const float turn = std::atan2(ax * by - bx * ay, ax * bx + ay * by) * kRadToDeg;
  owner_->SetClientRotation(owner_->GetRotation() + turn);
  return 0;
}

std::int32_t CPBaseObject::StepMove(const CPPointF& f, const CPPointF& p, std::uint32_t) {
  // Both ends are snapped, and the last point is stored unsnapped, so slow movement is not lost.
  // On a grid of 10 that rounds to the nearest line, 12 to 14 moves nothing, and 14 to 16 then
  // moves the full 10.
  const CPPointF a = Snap(f), b = Snap(p);
  CPRectF r = owner_->GetBounds();
  r.Offset({b.x - a.x, b.y - a.y});
  owner_->SetBounds(r);
  return 0;
}

std::int32_t CPBaseObject::StepAdjust(const CPPointF&, const CPPointF& p, std::uint32_t) {
  if (state_ && state_->adjustIndex >= 0) owner_->SetAdjustHandlePos(state_->adjustIndex, p.x, p.y);
  return 0;
}

std::int32_t CPBaseObject::EndTrack(CPTrackEvent& e) {
  if (!owner_) return 0;
  owner_->TrackHandle() = -1;
  step_ = &CPBaseObject::StepNone;
  if (state_ && moved_) {
    CPGeometrySnapshot now;
    owner_->SaveGeometry(now);
    // The start geometry goes back first, so that the undoable setter sees it as the old state and
    // not the position of the last mouse move.
    owner_->RestoreGeometry(state_->snapshot);
    if (state_->boundsChanged) {
      owner_->SetBoundsAndRotationUndoable(now.bounds, now.angle);
    } else if (state_->rotationChanged) {
      owner_->SetRotationUndoable(now.angle);
    } else if (state_->adjustIndex >= 0) {
      const auto i = static_cast<std::size_t>(state_->adjustIndex);
      const CPPointF at = i < now.handles.size() ? now.handles[i] : CPPointF{};
      owner_->SetAdjustHandlePosUndoable(state_->adjustIndex, at.x, at.y);
    }
    if (e.kind == CPTrackEvent::kLeader) e.changed = true;
  } else if (state_) {
    owner_->RestoreGeometry(state_->snapshot);  // a drag under the threshold changes nothing
  }
  state_.reset();
  moved_ = false;
  owner_->ClearTrackHost();
  return 0;
}

// Ends a drag without committing it. The handle of -1 makes later TrackTo calls return at once,
// and moved_ is cleared by the next BeginTrack.
std::int32_t CPBaseObject::CancelTrack() {
  if (!owner_) return 0;
  owner_->TrackHandle() = -1;
  step_ = &CPBaseObject::StepNone;
  if (state_) {
    owner_->RestoreGeometry(state_->snapshot);
    state_.reset();
  }
  owner_->ClearTrackHost();
  return 0;
}

std::int32_t CPBaseObject::DrawFeedback(IDrawingsDrawContext* context) {
  if (owner_ && owner_->ClientDrawing()) owner_->ClientDrawing()->DrawFeedback(context);
  return 0;
}

std::int32_t CPBaseObject::DrawHandles(IPHandlePainter* dc, IPCoordsMapping* mapping) {
  if (!dc || !mapping || !owner_) return 0;
  dc->SaveState();
  CPPointF pts[9];
  GetHandlePoints(pts);
  for (auto& p : pts) mapping->SlideToDevice(p, p);
  // Drawn before the dots, so that they cover the ends of the line to the rotation handle.
  dc->Line(static_cast<int>(pts[4].x), static_cast<int>(pts[4].y), static_cast<int>(pts[8].x),
           static_cast<int>(pts[8].y));
  std::uint32_t color = 0x00FFFFFF;  // white corners and edges
  // Captures color by reference, so each assignment below changes the dots drawn after it. A
  // centre at 10 gives a box from 7 to 14.
  auto dot = [&](const CPPointF& p) {
    dc->Ellipse(static_cast<int>(p.x - 3), static_cast<int>(p.y - 3), static_cast<int>(p.x + 3 + 1),
                static_cast<int>(p.y + 3 + 1), color);
  };
  for (int i = 0; i < 8; ++i) dot(pts[i]);
  color = 0x0000FF00;  // green rotation handle
  dot(pts[8]);
  if (HasAdjustHandles()) {
    color = 0x0000FFFF;  // yellow adjustment handles
    const std::int32_t n = owner_->GetAdjustHandleCount();
    for (std::int32_t i = 0; i < n; ++i) {
      const std::int32_t kind = owner_->GetAdjustHandleKind(i);
      if (kind < 0 || kind == 0 || kind == 4 || kind == 5) continue;
      CPPointF at;
      owner_->GetAdjustHandlePos(at, i);
      mapping->SlideToDevice(at, at);
      dot(at);
    }
  }
  dc->RestoreState();
  return 0;
}

// Other clicks return 1. A double click returns 0 even when there is no document or selection to
// show properties for.
std::int32_t CPBaseObject::OnClick(CPClickEvent& click) {
  if (click.kind != CPClickEvent::kDoubleClick) return 1;
  CPDoc* doc = GetDocument();
  if (CPSelection* sel = doc ? doc->GetSelection() : nullptr) sel->ShowProperties(0, nullptr);
  return 0;
}
