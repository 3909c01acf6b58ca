/*
 * Draws editing marks and keeps the list of feedback items shown over a picture. Toggle and Remove
 * find items by value, Bounds tells what area to repaint, and Paint draws the list in device
 * pixels with an inverting pen. Focus rectangles take another path: they are inverted pixel by
 * pixel on the native painter.
 */
#include "platform/gfx/Overlay.h"

#include <algorithm>

#include "platform/gfx/Dc.h"
#include "platform/gfx/qt/Internal.h"
#include "platform/gfx/qt/QtBridge.h"

namespace gfx {

using base::Point;
using base::Rect;

void DrawHandleCircle(Dc& dc, Point at, COLORREF fill) {
  const Brush previous = dc.SelectBrush(Brush::Solid(fill));
  // For x = 10 the box runs from 7 to 14, seven units with the point in the middle one.
  dc.Ellipse(at.x - 3, at.y - 3, at.x + 4, at.y + 4);
  dc.SelectBrush(previous);
}

void DrawSiteDot(Dc& dc, Point at) { dc.Ellipse(at.x - 2, at.y - 2, at.x + 3, at.y + 3); }

namespace {

// Inverts every other pixel of the border of a device rectangle, starting with the top-left pixel.
void InvertDotted(QPainter* p, const QRect& r) {
  if (r.isEmpty()) return;
  // This operation inverts the destination whatever the source, so the black passed to fillRect
  // has no effect on the result.
  p->setCompositionMode(QPainter::RasterOp_NotDestination);
  auto dot = [&](int x, int y) {
    // Parity is counted from the top-left corner, so the pattern runs on around corners: in a box
    // four pixels wide the top row inverts offsets 0 and 2, and the right column (offset 3) starts
    // at row 1.
    if (((x - r.left()) + (y - r.top())) % 2 == 0) p->fillRect(QRect(x, y, 1, 1), Qt::black);
  };
  for (int x = r.left(); x <= r.right(); ++x) {
    dot(x, r.top());
    // In a box one pixel high both rows are the same; a second inversion would undo the first.
    if (r.bottom() != r.top()) dot(x, r.bottom());
  }
  // The corners belong to the horizontal loop and are left out here, or they would be inverted
  // twice.
  for (int y = r.top() + 1; y < r.bottom(); ++y) {
    dot(r.left(), y);
    if (r.right() != r.left()) dot(r.right(), y);
  }
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

QRect DeviceRect(const Dc& dc, const Rect& r) {
  // Normalized after mapping, because a mapping with a reversed axis swaps the edges and the box
  // would count as empty.
  return detail::ToQRect(dc.LPtoDP(r).Normalized());
}

}  // namespace

void DrawFocusRect(Dc& dc, const Rect& r) {
  const QRect box = DeviceRect(dc, r);
  QPainter* p = qt::BeginNative(dc);
  InvertDotted(p, box);
  // The pixels went past the context's own drawing calls, so their bounds are added by hand.
  dc.impl().AddBounds(QRectF(box));
  qt::Resync(dc);
}

FeedbackItem FeedbackItem::FocusRect(const Rect& r) {
  return FeedbackItem{Kind::FocusRect, {r.TopLeft(), r.BottomRight()}, 0};
}
FeedbackItem FeedbackItem::Line(Point a, Point b, COLORREF pen) { return FeedbackItem{Kind::Polyline, {a, b}, pen}; }
FeedbackItem FeedbackItem::Polyline(std::vector<Point> points, COLORREF pen) {
  return FeedbackItem{Kind::Polyline, std::move(points), pen};
}
FeedbackItem FeedbackItem::Beziers(std::vector<Point> points, COLORREF pen) {
  return FeedbackItem{Kind::Beziers, std::move(points), pen};
}
FeedbackItem FeedbackItem::Ellipse(const Rect& r, COLORREF pen) {
  return FeedbackItem{Kind::Ellipse, {r.TopLeft(), r.BottomRight()}, pen};
}

void Overlay::Add(FeedbackItem item) { items_.push_back(std::move(item)); }

bool Overlay::Toggle(const FeedbackItem& item) {
  if (Remove(item)) return false;
  items_.push_back(item);
  return true;
}

bool Overlay::Remove(const FeedbackItem& item) {
  // Searched from the back, so among equal items the one added last goes first.
  const auto it = std::find(items_.rbegin(), items_.rend(), item);
  if (it == items_.rend()) return false;
  // A reverse iterator's base lies one past its element, hence the step: for the last item,
  // next(it).base() is end() - 1.
  items_.erase(std::next(it).base());
  return true;
}

void Overlay::Clear() { items_.clear(); }

Rect Overlay::Bounds() const {
  Rect out;
  for (const auto& item : items_) {
    if (item.points.empty()) continue;
    Rect box{item.points[0].x, item.points[0].y, item.points[0].x, item.points[0].y};
    for (const Point& p : item.points) {
      box.left = std::min(box.left, p.x);
      box.top = std::min(box.top, p.y);
      box.right = std::max(box.right, p.x);
      box.bottom = std::max(box.bottom, p.y);
    }
    // Gives flat shapes an area: a line from (10, 5) to (20, 5) yields (9, 4, 21, 6). Bezier
    // control points are included as they are, since the curve stays within their hull.
    box.Inflate(1, 1);
    out = out.United(box);
  }
  return out;
}

void Overlay::Paint(Dc& dc) const {
  if (items_.empty()) return;
  const int saved = dc.SaveDC();
  dc.SetMapMode(MM_TEXT);
  dc.SetViewportOrg(0, 0);
  dc.SetWindowOrg(0, 0);
  dc.ModifyWorldTransform(Xform{}, MWT_IDENTITY);
  dc.SelectBrush(Brush::Null());
  // The result is not (pen xor destination): a white pen changes nothing, and drawing the same
  // item twice restores the picture, so duplicates put in by Add cancel each other.
  dc.SetROP2(R2_NOTXORPEN);
  for (const auto& item : items_) {
    switch (item.kind) {
      case FeedbackItem::Kind::FocusRect:
        if (item.points.size() == 2) DrawFocusRect(dc, Rect{item.points[0].x, item.points[0].y, item.points[1].x, item.points[1].y});
        break;
      case FeedbackItem::Kind::Polyline:
        dc.SelectPen(Pen::Create(PS_SOLID, 1, item.penColor));
        dc.Polyline(item.points);
        break;
      case FeedbackItem::Kind::Beziers:
        dc.SelectPen(Pen::Create(PS_SOLID, 1, item.penColor));
        dc.PolyBezier(item.points);
        break;
      case FeedbackItem::Kind::Ellipse:
        dc.SelectPen(Pen::Create(PS_SOLID, 1, item.penColor));
        if (item.points.size() == 2) dc.Ellipse(item.points[0].x, item.points[0].y, item.points[1].x, item.points[1].y);
        break;
    }
  }
  dc.RestoreDC(saved);
}

}  // namespace gfx
