#pragma once
// A white canvas with a context, and pixel helpers, for the player tests. Text in these tests uses
// Liberation Sans (fonts-liberation).
#include <memory>
#include <span>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Dc.h"
#include "platform/gfx/emf/MetafilePlayer.h"

namespace emftest {

/// Colours within `tolerance` on each channel: bitmaps are scaled smoothly, so a pixel near a
/// source pixel's edge mixes a little of its neighbour.
inline bool Close(gfx::COLORREF a, gfx::COLORREF b, int tolerance = 8) {
  for (int shift : {0, 8, 16}) {
    const int x = int((a >> shift) & 0xFF), y = int((b >> shift) & 0xFF);
    if (x - y > tolerance || y - x > tolerance) return false;
  }
  return true;
}

struct Canvas {
  gfx::Bitmap bitmap;
  std::unique_ptr<gfx::Dc> dc;
  Canvas(int w, int h) : bitmap(w, h), dc(gfx::Dc::ForBitmap(bitmap)) { dc->FillSolidRect({0, 0, w, h}, 0xFFFFFF); }
  gfx::COLORREF At(int x, int y) const { return bitmap.GetPixel(x, y); }
  gfx::emf::PlayResult Play(std::span<const std::byte> bytes, const base::Rect& target) {
    return gfx::emf::Play(bytes, *dc, target);
  }
  /// Pixels that are not white inside [x0, x1) x [y0, y1).
  int Ink(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += At(x, y) != 0xFFFFFF;
    return n;
  }
};

}  // namespace emftest
