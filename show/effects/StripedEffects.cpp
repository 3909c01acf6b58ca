// Blinds and strips: unions of many rectangles, ANDed with the clip until the last frame.
#include <vector>

#include "platform/gfx/Dc.h"
#include "platform/gfx/Region.h"
#include "show/effects/RevealEffects.h"

namespace {
// Rounds towards zero, so Trunc(-D) is exactly -Trunc(D) and the left and right strips move by
// equal amounts.
int Trunc(double v) { return static_cast<int>(v); }
}  // namespace

void CVLAnimBlinds::Draw(gfx::Dc* dc, std::int32_t x, std::int32_t y, void* context) {
  Frame f;
  if (!BeginFrame(dc, x, y, f)) return;
  if (f.p < 1.0f) {
    const int n = count_;
    std::vector<base::Rect> rects;
    rects.reserve(static_cast<std::size_t>(n));
    if (direction_ == 0) {
      const float s = f.p * static_cast<float>(f.h) / static_cast<float>(n);
      for (int i = 0; i < n; ++i) {
        // Multiplying before dividing spreads the remainder over the bands, and 64 bits keep the
        // product from overflowing: 1000 pixels in 6 bands start at 0, 166, 333, 500, 666 and 833.
        const int top = static_cast<int>(static_cast<std::int64_t>(i) * f.h / n) + f.t;
        rects.push_back({f.l, top, f.r, Trunc(top + s)});
      }
    } else {
      const float s = f.p * static_cast<float>(f.w) / static_cast<float>(n);
      for (int i = 0; i < n; ++i) {
        const int left = static_cast<int>(static_cast<std::int64_t>(i) * f.w / n) + f.l;
        rects.push_back({left, f.t, Trunc(left + s), f.b});
      }
    }
    CombineClip(*dc, gfx::Region::FromRects(rects), gfx::RGN_AND);
  }
  PaintSource(dc, x, y, context);
}

// The strip height is set here so that it can be asked for before the first frame; Draw works it
// out again from the frame's height.
CVLAnimStrips::CVLAnimStrips(std::int32_t duration, CPSSObject* source, bool reverse, std::int32_t delay,
                             std::int32_t direction)
    : CVLAnimatedObject(duration, source, reverse, delay), direction_(direction),
      strip_(source ? StripHeightFor(source->GetHeight()) : 1) {}

void CVLAnimStrips::Draw(gfx::Dc* dc, std::int32_t x, std::int32_t y, void* context) {
  Frame f;
  if (!BeginFrame(dc, x, y, f)) return;
  strip_ = StripHeightFor(f.h);
  if (f.p < 1.0f && f.h > 0) {
    const std::int64_t k = strip_ > 0 ? strip_ : 1;
    // The loop below makes N + 1 rows, so that the last one covers the remainder: 700 / 51 = 13,
    // and row 13 spans 663 to 714.
    const std::int64_t N = f.h / k;
    const std::int64_t w = f.w, h = f.h;
    // D runs up to w + h because the last row trails the first by up to h and still has to cross
    // the whole width.
    const float D = f.p * static_cast<float>(w + h);
    const bool left = direction_ == 0 || direction_ == 1;
    const bool down = direction_ == 1 || direction_ == 3;
    const std::int64_t dx = left ? Trunc(-D) : Trunc(D);
    std::vector<base::Rect> rects;
    rects.reserve(static_cast<std::size_t>(N + 1));
    for (std::int64_t j = 0; j <= N; ++j) {
      const std::int64_t i = down ? j : N - j;  // left-down and right-down from the top, the others from N down
      std::int64_t l, r;
      if (left) {
        // Row i trails row 0 by k * i, which gives the staircase edge. With w = 1000, k = 51 and D
        // = 850, row 1 starts at 1051 - 850 = 201.
        l = k * i + w;
        r = k * i + 2 * w + h;
      } else {
        l = -(k * i + w + h);
        r = -(k * i);
      }
      const std::int64_t dy = down ? k * i : (N - i) * k;
      const base::Rect row{static_cast<int>(l + x + dx), static_cast<int>(y + dy), static_cast<int>(r + x + dx),
                           static_cast<int>(k + y + dy)};
      // The rows are built in logical coordinates, while a clip region is in device ones.
      rects.push_back(dc->LPtoDP(row));
    }
    CombineClip(*dc, gfx::Region::FromRects(rects), gfx::RGN_AND);
  }
  PaintSource(dc, x, y, context);
}
