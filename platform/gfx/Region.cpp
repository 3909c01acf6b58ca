/*
 * Wraps QRegion as a value type whose copies are independent. The shape builders start from an
 * empty region and fill it only for usable input, so degenerate shapes come back empty, not as
 * errors. Combine joins two regions into this one and, like Kind, answers with the class of the
 * result: empty, one rectangle or several.
 */
#include "platform/gfx/Region.h"

#include <QPainterPath>
#include <QPolygon>

#include "platform/gfx/qt/Internal.h"

namespace gfx {

namespace detail {
int RegionKind(const QRegion& r) {
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
}  // namespace detail

namespace {
QPolygon ToPolygon(std::span<const base::Point> pts) {
  QPolygon poly;
  poly.reserve(static_cast<int>(pts.size()));
  for (const auto& p : pts) poly << QPoint(p.x, p.y);
  return poly;
}
// Any mode other than WINDING means alternate filling.
Qt::FillRule Rule(int mode) { return mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill; }
}  // namespace

Region::Region() : impl_(std::make_unique<Impl>()) {}
Region::~Region() = default;
Region::Region(const Region& o) : impl_(std::make_unique<Impl>(*o.impl_)) {}
Region& Region::operator=(const Region& o) {
  if (this != &o) *impl_ = *o.impl_;
  return *this;
}
// The source receives a fresh empty region in exchange, so it stays usable; the other methods use
// impl_ without testing it.
Region::Region(Region&& o) noexcept : impl_(std::make_unique<Impl>()) { std::swap(impl_, o.impl_); }
Region& Region::operator=(Region&& o) noexcept {
  // The source ends up with this region's former content, and moving a region onto itself changes
  // nothing.
  std::swap(impl_, o.impl_);
  return *this;
}

Region Region::FromRect(const base::Rect& r) {
  Region out;
  out.impl_->rgn = QRegion(detail::ToQRect(r.Normalized()));
  return out;
}

Region Region::Ellipse(const base::Rect& r) {
  Region out;
  const base::Rect n = r.Normalized();
  if (!n.IsEmpty()) out.impl_->rgn = QRegion(detail::ToQRect(n), QRegion::Ellipse);
  return out;
}

Region Region::RoundRect(const base::Rect& r, int ew, int eh) {
  Region out;
  const base::Rect n = r.Normalized();
  if (n.IsEmpty()) return out;
  QPainterPath path;
  // The arguments are full corner widths and heights, while Qt takes radii: ew = 10 gives 5. Signs
  // are ignored.
  path.addRoundedRect(QRectF(detail::ToQRect(n)), std::abs(ew) / 2.0, std::abs(eh) / 2.0);
  // The curves are flattened to a polygon and its points rounded to whole coordinates.
  out.impl_->rgn = QRegion(path.toFillPolygon().toPolygon());
  return out;
}

Region Region::Polygon(std::span<const base::Point> points, int fillMode) {
  Region out;
  if (points.size() >= 3) out.impl_->rgn = QRegion(ToPolygon(points), Rule(fillMode));
  return out;
}

Region Region::PolyPolygon(std::span<const base::Point> points, std::span<const int> counts, int fillMode) {
  Region out;
  std::size_t at = 0;
  for (int n : counts) {
    // Subtracting from the size avoids an overflowing sum; `at` never passes the end. With 7
    // points and counts {4, 5}, the second asks for 5 of the 3 left, and the polygon already added
    // is discarded too.
    if (n < 0 || static_cast<std::size_t>(n) > points.size() - at) return Region();
    QRegion part = n >= 3 ? QRegion(ToPolygon(points.subspan(at, static_cast<std::size_t>(n))), Rule(fillMode)) : QRegion();
    // Alternate filling lets overlapping polygons cancel; winding keeps their union.
    out.impl_->rgn = fillMode == WINDING ? out.impl_->rgn.united(part) : out.impl_->rgn.xored(part);
    // Advances past parts with fewer than three points as well; they add no area, but their points
    // must still be skipped to keep later polygons aligned.
    at += static_cast<std::size_t>(n);
  }
  return out;
}

Region Region::FromRects(std::span<const base::Rect> rects) {
  Region out;
  // Adds by union, so overlapping or repeated rectangles count once.
  for (const auto& r : rects) out.impl_->rgn += detail::ToQRect(r.Normalized());
  return out;
}

int Region::Combine(const Region& a, const Region& b, int mode) {
  // Built apart from impl_, so this region may also be `a` or `b`, and an unknown mode returns
  // RGN_ERROR with it unchanged. RGN_COPY ignores `b`.
  QRegion result;
  switch (mode) {
    case RGN_AND: result = a.impl_->rgn.intersected(b.impl_->rgn); break;
    case RGN_OR: result = a.impl_->rgn.united(b.impl_->rgn); break;
    case RGN_XOR: result = a.impl_->rgn.xored(b.impl_->rgn); break;
    case RGN_DIFF: result = a.impl_->rgn.subtracted(b.impl_->rgn); break;
    case RGN_COPY: result = a.impl_->rgn; break;
    default: return RGN_ERROR;
  }
  impl_->rgn = result;
  return Kind();
}

int Region::Kind() const { return detail::RegionKind(impl_->rgn); }
bool Region::IsEmpty() const { return impl_->rgn.isEmpty(); }
base::Rect Region::Box() const { return detail::FromQRect(impl_->rgn.boundingRect()); }
bool Region::Contains(base::Point p) const { return impl_->rgn.contains(QPoint(p.x, p.y)); }
void Region::Offset(int dx, int dy) { impl_->rgn.translate(dx, dy); }

std::vector<base::Rect> Region::Rects() const {
  std::vector<base::Rect> out;
  // QRegion yields rectangles that do not overlap, so their areas can be summed; an empty region
  // gives an empty list.
  for (const QRect& r : impl_->rgn) out.push_back(detail::FromQRect(r));
  return out;
}

bool operator==(const Region& a, const Region& b) { return a.impl_->rgn == b.impl_->rgn; }

}  // namespace gfx
