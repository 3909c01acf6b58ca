// Appear, wipe, split and box. Every float-to-integer step truncates toward zero and every halving of
// an integer is a signed division by 2.
#include "platform/gfx/Dc.h"
#include "platform/gfx/Region.h"
#include "show/effects/RevealEffects.h"

namespace {
int Trunc(double v) { return static_cast<int>(v); }
}  // namespace

void CVLAnimAppear::Draw(gfx::Dc* dc, std::int32_t x, std::int32_t y, void* context) {
  if (!dc || !GetSource()) return;
  // Progress is -1 before the start, so this test covers both the waiting state and p = 0. Appear
  // does without BeginFrame and therefore checks dc and the source itself.
  if (GetProgress() > 0.0f) {
    dc->SelectClipRgn(nullptr);
    PaintSource(dc, x, y, context);
  }
}

void CVLAnimWipe::Draw(gfx::Dc* dc, std::int32_t x, std::int32_t y, void* context) {
  Frame f;
  if (!BeginFrame(dc, x, y, f)) return;
  if (f.p < 1.0f) {
    const int W = f.r - f.l, H = f.b - f.t;
    base::Rect r{f.l, f.t, f.r, f.b};
    // Only the moving edge changes; the other three stay on the frame. With l = 100, r = 500 and p
    // = 0.25, direction 0 sets right to 200 and direction 1 sets left to 400. An unknown direction
    // leaves the full rectangle.
    switch (direction_) {
      case 0: r.right = Trunc(f.l + f.p * W); break;
      case 1: r.left = Trunc(f.r - f.p * W); break;
      case 2: r.bottom = Trunc(f.t + f.p * H); break;
      case 3: r.top = Trunc(f.b - f.p * H); break;
      default: break;
    }
    CombineClip(*dc, gfx::Region::FromRect(r), gfx::RGN_AND);
  }
  PaintSource(dc, x, y, context);
}

void CVLAnimSplit::Draw(gfx::Dc* dc, std::int32_t x, std::int32_t y, void* context) {
  Frame f;
  if (!BeginFrame(dc, x, y, f)) return;
  const int W = f.r - f.l, H = f.b - f.t;
  gfx::Region region;
  switch (variant_) {
    case 0: {
      // Each band takes half of the revealed height: H = 300 and p = 0.5 give s = 75, so rows
      // 0..75 and 225..300 show when t = 0. At p = 1 both inner edges are the same value and the
      // bands meet without a gap.
      const double s = H * f.p * 0.5;
      region.Combine(gfx::Region::FromRect({f.l, f.t, f.r, Trunc(f.t + s)}),
                     gfx::Region::FromRect({f.l, Trunc(f.b - s), f.r, f.b}), gfx::RGN_OR);
      break;
    }
    case 1: {
      const double s = f.h * f.p * 0.5;
      const int c = f.h / 2;
      region = gfx::Region::FromRect(dc->LPtoDP(base::Rect{0, Trunc(c - s), f.w, Trunc(c + s)}));
      break;
    }
    case 2: {
      const double s = W * f.p * 0.5;
      region.Combine(gfx::Region::FromRect({f.l, f.t, Trunc(f.l + s), f.b}),
                     gfx::Region::FromRect({Trunc(f.r - s), f.t, f.r, f.b}), gfx::RGN_OR);
      break;
    }
    case 3: {
      const double s = f.w * f.p * 0.5;
      const int c = f.w / 2;
      region = gfx::Region::FromRect(dc->LPtoDP(base::Rect{Trunc(c - s), 0, Trunc(c + s), f.h}));
      break;
    }
    // An unknown variant shows the whole picture from the first frame.
    default: region = gfx::Region::FromRect({f.l, f.t, f.r, f.b}); break;
  }
  CombineClip(*dc, region, gfx::RGN_AND);
  PaintSource(dc, x, y, context);
}

void CVLAnimBox::Draw(gfx::Dc* dc, std::int32_t x, std::int32_t y, void* context) {
  Frame f;
  if (!BeginFrame(dc, x, y, f)) return;
  // The clip is skipped at p = 1 because truncation would cost the opening box a column: for l = 0
  // and W = 401, cx = 200 and sx = 200.5 end it at 400.
  if (f.p < 1.0f) {
    const int W = f.r - f.l, H = f.b - f.t;
    const double sx = W * f.p * 0.5, sy = H * f.p * 0.5;
    // Variant 0 cuts the shrinking inner rectangle out of the clip, leaving a frame that thickens;
    // any other variant keeps only the box. For 400 x 300 at p = 0.5 both rectangles are {100, 75,
    // 300, 225}, once hidden and once shown.
    if (variant_ == 0) {
      const base::Rect inner{Trunc(f.l + sx), Trunc(f.t + sy), Trunc(f.r - sx), Trunc(f.b - sy)};
      CombineClip(*dc, gfx::Region::FromRect(inner), gfx::RGN_DIFF);
    } else {
      const int cx = (f.r + f.l) / 2, cy = (f.b + f.t) / 2;
      const base::Rect box{Trunc(cx - sx), Trunc(cy - sy), Trunc(cx + sx), Trunc(cy + sy)};
      CombineClip(*dc, gfx::Region::FromRect(box), gfx::RGN_AND);
    }
  }
  PaintSource(dc, x, y, context);
}
