// Circle, diamond and plus: a shape growing from the centre of the picture's device rectangle.
#include <array>

#include "platform/gfx/Dc.h"
#include "platform/gfx/Region.h"
#include "show/effects/ConvexRegion.h"
#include "show/effects/RevealEffects.h"

namespace {
int Trunc(double v) { return static_cast<int>(v); }
}  // namespace

base::Rect CVLAnimCircle::BoxFor(const base::Rect& d, float p, bool enlarged) {
  const int cx = (d.right + d.left) / 2, cy = (d.bottom + d.top) / 2;
  const double sx = (d.right - d.left) * p * 0.5, sy = (d.bottom - d.top) * p * 0.5;
  base::Rect box{Trunc(cx - sx), Trunc(cy - sy), Trunc(cx + sx), Trunc(cy + sy)};
  if (!enlarged) return box;
  // An ellipse passes through the corners of a box when its own box is larger by the square root
  // of 2, about 1.414, so 142 % lets the circle reach the picture's corners as p nears 1. For 400
  // x 300 at p = 0.5, {100, 75, 300, 225} becomes {58, 44, 342, 256}. The 64-bit type keeps the
  // sums and the product from overflowing.
  auto grow = [](std::int64_t v, std::int64_t m) { return static_cast<int>((v - m) * 142 / 100 + m); };
  const std::int64_t mx = (static_cast<std::int64_t>(box.left) + box.right) / 2;
  const std::int64_t my = (static_cast<std::int64_t>(box.top) + box.bottom) / 2;
  return {grow(box.left, mx), grow(box.top, my), grow(box.right, mx), grow(box.bottom, my)};
}

void CVLAnimCircle::Draw(gfx::Dc* dc, std::int32_t x, std::int32_t y, void* context) {
  Frame f;
  if (!BeginFrame(dc, x, y, f)) return;
  if (f.p < 1.0f) CombineClip(*dc, gfx::Region::Ellipse(BoxFor({f.l, f.t, f.r, f.b}, f.p, true)), gfx::RGN_AND);
  PaintSource(dc, x, y, context);
}

void CVLAnimDiamond::Draw(gfx::Dc* dc, std::int32_t x, std::int32_t y, void* context) {
  Frame f;
  if (!BeginFrame(dc, x, y, f)) return;
  if (f.p < 1.0f) {
    const int cx = (f.r + f.l) / 2, cy = (f.b + f.t) / 2;
    // The half-diagonals use the full width and height, not half of them: at p = 0.5 the points
    // only touch the middles of the sides, and the rhombus needs twice that to reach the corners.
    // Points beyond the picture are cut off by ConvexRegion's limit.
    const double dx = (f.r - f.l) * static_cast<double>(f.p), dy = (f.b - f.t) * static_cast<double>(f.p);
    const std::array<base::Point, 4> points{base::Point{Trunc(cx - dx), cy}, base::Point{cx, Trunc(cy - dy)},
                                            base::Point{Trunc(cx + dx), cy}, base::Point{cx, Trunc(cy + dy)}};
    CombineClip(*dc, show_effects::ConvexRegion(points, {f.l, f.t, f.r, f.b}), gfx::RGN_AND);
  }
  PaintSource(dc, x, y, context);
}

void CVLAnimPlus::Draw(gfx::Dc* dc, std::int32_t x, std::int32_t y, void* context) {
  Frame f;
  if (!BeginFrame(dc, x, y, f)) return;
  if (f.p < 1.0f) {
    const int cx = (f.r + f.l) / 2, cy = (f.b + f.t) / 2;
    const double sx = (f.r - f.l) * f.p * 0.5, sy = (f.b - f.t) * f.p * 0.5;
    const int x0 = Trunc(cx - sx), x1 = Trunc(cx + sx), y0 = Trunc(cy - sy), y1 = Trunc(cy + sy);
    // The cross is what remains after the four corners are removed, so its arms span the picture
    // from the start and only thicken. For 400 x 300 at p = 0.5 each corner is 100 x 75; at p = 0
    // the corners meet in the centre and nothing shows.
    const std::array<base::Rect, 4> corners{base::Rect{f.l, f.t, x0, y0}, base::Rect{x1, f.t, f.r, y0},
                                            base::Rect{f.l, y1, x0, f.b}, base::Rect{x1, y1, f.r, f.b}};
    CombineClip(*dc, gfx::Region::FromRects(corners), gfx::RGN_DIFF);
  }
  PaintSource(dc, x, y, context);
}
