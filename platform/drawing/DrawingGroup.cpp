/*
 * Keeps an ordered list of drawings and lets them act as one drawing. Each entry carries one
 * counted reference and a parent pointer back to the group; Insert and Detach change both
 * together. List order is stacking order: drawing runs first to last, hit testing last to first.
 * Members keep their own slide coordinates without the group's turn, so points pass through
 * Unrotate on the way in and Rotate on the way out. Bounds are the union of the members until
 * DoSetBounds gives the group a stored frame.
 */
#include "platform/drawing/DrawingGroup.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace drawing {

GroupDrawing::GroupDrawing() : DrawingObject(203) {}

// Deep copy: members are cloned in order, and a member whose clone fails is left out, so the copy
// can be shorter.
GroupDrawing::GroupDrawing(const GroupDrawing& other) : DrawingObject(other), framed_(other.framed_) {
  for (DrawingBase* m : other.members_) {
    IDrawing* copy = m->MakeClone();
    if (!copy) continue;
    DrawingBase* base = AsDrawing(copy);
    base->set_parent(this);
    members_.push_back(base);  // the clone's reference
  }
}

GroupDrawing::~GroupDrawing() {
  // The list is emptied before any Release, so code reached from a release finds no half-dead
  // members. The parent is cleared first because a member may outlive the group through other
  // references.
  auto members = std::move(members_);
  for (DrawingBase* m : members) {
    m->set_parent(nullptr);
    m->Self()->Release();
  }
}

IDrawing* GroupDrawing::MakeClone() { auto* copy = new GroupDrawing(*this);
  copy->AddRef();
  return copy; }

HRESULT GroupDrawing::Insert(IDrawing* drawing, std::int32_t position) {
  DrawingBase* base = AsDrawing(drawing);
  if (!base) return E_INVALIDARG;
  // A group cannot hold itself or one of the groups it sits in.
  for (const DrawingBase* g = this; g; g = g->parent())
    if (g == base) return E_INVALIDARG;
  // Taken before Detach, which drops the old group's reference and could otherwise destroy the
  // drawing.
  base->Self()->AddRef();
  if (GroupDrawing* old = base->parent()) old->Detach(base);
  // Computed after the detach, so a move within the same group counts positions without the
  // drawing: in A, B, C, inserting A at 2 gives B, C, A. A negative or too large position appends.
  std::size_t at = (position < 0 || static_cast<std::size_t>(position) > members_.size())
                       ? members_.size()
                       : static_cast<std::size_t>(position);
  members_.insert(members_.begin() + static_cast<std::ptrdiff_t>(at), base);
  base->set_parent(this);
  Invalidate();
  return S_OK;
}

void GroupDrawing::Detach(DrawingBase* member) {
  auto it = std::find(members_.begin(), members_.end(), member);
  if (it == members_.end()) return;
  members_.erase(it);
  member->set_parent(nullptr);
  Invalidate();
  // Last, since this may destroy the member.
  member->Self()->Release();
}

HRESULT GroupDrawing::GetItem(std::int32_t index, IDrawing** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (index < 0 || static_cast<std::size_t>(index) >= members_.size()) return E_INVALIDARG;
  *out = members_[index]->Self();
  (*out)->AddRef();
  return S_OK;
}

// Returns the first match in list order; Insert does not check that ids are unique.
HRESULT GroupDrawing::GetItemById(std::int32_t id, IDrawing** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  for (DrawingBase* m : members_)
    if (m->id() == id) {
      *out = m->Self();
      (*out)->AddRef();
      return S_OK;
    }
  return E_INVALIDARG;
}

HRESULT GroupDrawing::GetCount(std::int32_t* count) {
  if (!count) return E_POINTER;
  *count = static_cast<std::int32_t>(members_.size());
  return S_OK;
}

HRESULT GroupDrawing::PrepareUngroup() {
  // Members are kept in slide coordinates already; a turned group hands its turn to its members.
  float turn = rotation();
  if (turn != 0) {
    for (DrawingBase* m : members_) {
      BoundsF b = m->bounds();
      geom::RectF f = b.Normalized();
      // Only the centre is turned and the raw bounds shift by the same offset, so size and flips
      // survive. If centre (20, 5) lands on (25, 20), bounds 10..30 by 0..10 become 15..35 by
      // 15..25.
      geom::PointF c = Rotate({(f.left + f.right) / 2, (f.top + f.bottom) / 2});
      double dx = c.x - (f.left + f.right) / 2, dy = c.y - (f.top + f.bottom) / 2;
      m->DoSetBounds({static_cast<float>(b.left + dx), static_cast<float>(b.top + dy),
                      static_cast<float>(b.right + dx), static_cast<float>(b.bottom + dy)});
      m->DoSetRotation(m->rotation() + turn);
    }
    DrawingBase::DoSetRotation(0);
  }
  return S_OK;
}

HRESULT GroupDrawing::Remove(std::int32_t id, std::int32_t) {
  for (DrawingBase* m : members_)
    if (m->id() == id) {
      // Must return straight after this: the erase invalidates the loop's iterator.
      Detach(m);
      return S_OK;
    }
  return E_INVALIDARG;
}

BoundsF GroupDrawing::bounds() const {
  if (framed_) return DrawingBase::bounds();
  double l = std::numeric_limits<double>::infinity(), t = l, r = -l, b = -l;
  for (const DrawingBase* m : members_) {
    geom::RectF f = m->bounds().Normalized();
    l = std::min(l, f.left), t = std::min(t, f.top), r = std::max(r, f.right), b = std::max(b, f.bottom);
  }
  // Without members l is still +infinity and r -infinity, so the result is the zero rectangle.
  if (!(l <= r)) return {};
  return {static_cast<float>(l), static_cast<float>(t), static_cast<float>(r), static_cast<float>(b)};
}

HRESULT GroupDrawing::DoSetBounds(const BoundsF& to) {
  if (!std::isfinite(to.left) || !std::isfinite(to.top) || !std::isfinite(to.right) || !std::isfinite(to.bottom))
    return E_INVALIDARG;
  // Read before framed_ is set, because bounds() then switches from the members' union to the
  // stored frame.
  BoundsF from = bounds();
  // With no old extent to map from, the call just records the frame and leaves members where they
  // are.
  bool declareOnly = (!framed_ && members_.empty()) || (framed_ && from.IsNull());
  framed_ = true;
  SetBoundsQuietly(to);
  if (!declareOnly) {
    // Members follow from the old rectangle to the new one; a zero extent only moves.
    RectMap m = RectMap::Between({from.left, from.top, from.right, from.bottom}, {to.left, to.top, to.right, to.bottom});
    // A mapping that mirrors in one direction (a flip) turns the members' rotations the other way.
    const bool mirrors = ((from.left > from.right) != (to.left > to.right)) != ((from.top > from.bottom) != (to.top > to.bottom));
    auto members = members_;
    // Example: widening 0..100 to 0..200 takes a member at 10..30 to 20..60. Reversing it to
    // 100..0 gives 90..70, a flipped member, and a rotation of 30 becomes -30. Flipping both axes
    // keeps the sign.
    for (DrawingBase* member : members) {
      BoundsF b = member->bounds();
      geom::PointF a = m({b.left, b.top}), c = m({b.right, b.bottom});
      member->DoSetBounds({static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(c.x),
                           static_cast<float>(c.y)});
      if (mirrors && member->rotation() != 0) member->DoSetRotation(-member->rotation());
    }
  }
  NotifyBoundsChanged();
  return S_OK;
}

HRESULT GroupDrawing::DoSetRotation(float degrees) { return DrawingBase::DoSetRotation(degrees); }

HRESULT GroupDrawing::DoHitTest(float x, float y, float tolerance, std::int32_t* part) {
  if (!part) return E_POINTER;
  *part = kHitNone;
  geom::PointF p = Unrotate({x, y});
  auto px = static_cast<float>(p.x), py = static_cast<float>(p.y);
  for (auto it = members_.rbegin(); it != members_.rend(); ++it) {
    DrawingBase* m = *it;
    // Cheap rejection before the full test; the tolerance widens the box so near misses still
    // reach the member.
    geom::RectF o = m->OuterBounds();
    if (px < o.left - tolerance || px > o.right + tolerance || py < o.top - tolerance || py > o.bottom + tolerance)
      continue;
    std::int32_t hit = kHitNone;
    m->DoHitTest(px, py, tolerance, &hit);
    if (hit != kHitNone) {
      *part = hit;
      return S_OK;
    }
  }
  return S_OK;
}

HRESULT GroupDrawing::DoDraw(IDrawingsDrawContext* context) {
  auto members = members_;
  for (DrawingBase* m : members) m->DoDraw(context);
  if (sink()) sink()->Paint(1, context, 0);
  return S_OK;
}

geom::RectF GroupDrawing::OuterBounds() {
  double l = std::numeric_limits<double>::infinity(), t = l, r = -l, b = -l;
  for (DrawingBase* m : members_) {
    geom::RectF o = m->OuterBounds();
    // Boxes the turned corners of each member's outer rectangle, not its outline, so the result
    // may be larger than needed: a 10 by 10 box turned 45 degrees becomes about 14.1 wide.
    for (geom::PointF c : {geom::PointF{o.left, o.top}, geom::PointF{o.right, o.top},
                           geom::PointF{o.left, o.bottom}, geom::PointF{o.right, o.bottom}}) {
      c = Rotate(c);
      l = std::min(l, c.x), t = std::min(t, c.y), r = std::max(r, c.x), b = std::max(b, c.y);
    }
  }
  if (!(l <= r)) return bounds().Normalized();
  return {l, t, r, b};
}

std::int32_t GroupDrawing::IndexOf(const DrawingBase* member) const {
  auto it = std::find(members_.begin(), members_.end(), member);
  return it == members_.end() ? -1 : static_cast<std::int32_t>(it - members_.begin());
}

// Codes 2 and -2 go to the front and back, 1 and -1 move one step; a step past either end leaves
// the order unchanged and still succeeds.
HRESULT GroupDrawing::Reorder(DrawingBase* member, std::int32_t code) {
  std::int32_t at = IndexOf(member);
  if (at < 0) return E_FAIL;
  auto last = static_cast<std::int32_t>(members_.size()) - 1;
  std::int32_t to = at;
  switch (code) {
    case 2: to = last; break;
    case 1: to = std::min(at + 1, last); break;
    case -1: to = std::max(at - 1, 0); break;
    case -2: to = 0; break;
    default: return E_INVALIDARG;
  }
  members_.erase(members_.begin() + at);
  // The index stays valid after the erase, as it is at most the new size. In A, B, C, D, code 2 on
  // B gives 3: A, C, D remain and B goes to the end.
  members_.insert(members_.begin() + to, member);
  return S_OK;
}

}  // namespace drawing
