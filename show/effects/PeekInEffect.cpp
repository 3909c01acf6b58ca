// Peek-in: the picture moves in from an edge or a corner and shows only where it has entered the
// picture rectangle. The arithmetic runs in single precision and truncates toward zero.
#include "platform/gfx/Dc.h"
#include "platform/gfx/Region.h"
#include "show/effects/RevealEffects.h"

namespace {
int Trunc(float v) { return static_cast<int>(v); }
}  // namespace

void CVLAnimPeekIn::Draw(gfx::Dc* dc, std::int32_t x, std::int32_t y, void* context) {
  Frame f;
  if (!BeginFrame(dc, x, y, f)) return;
  if (f.p >= 1.0f) {
    PaintSource(dc, x, y, context);
    return;
  }
  const int W = f.r - f.l, H = f.b - f.t;
  const float p = f.p;
  const bool left = direction_ == 0 || direction_ == 4 || direction_ == 6;    // moves rightwards
  const bool right = direction_ == 1 || direction_ == 5 || direction_ == 7;   // moves leftwards
  const bool top = direction_ == 2 || direction_ == 4 || direction_ == 5;     // moves downwards
  const bool bottom = direction_ == 3 || direction_ == 6 || direction_ == 7;  // moves upwards
  base::Rect visible{f.l, f.t, f.r, f.b};
  int px = x, py = y;
  if (left) {
    visible.right = Trunc(f.l + p * W);
    px = Trunc(x + p * W - W);
  } else if (right) {
    visible.left = Trunc(f.r - p * W);
    px = Trunc(x - p * W + W);
  }
  if (top) {
    visible.bottom = Trunc(f.t + p * H);
    py = Trunc(y + p * H - H);
  } else if (bottom) {
    visible.top = Trunc(f.b - p * H);
    py = Trunc(y - p * H + H);
  }
  CombineClip(*dc, gfx::Region::FromRect(visible), gfx::RGN_AND);
  PaintSource(dc, px, py, context);
}
