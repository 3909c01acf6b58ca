#pragma once
// Helpers shared by the graphics tests. Text in these tests uses Liberation Sans (fonts-liberation),
// so measured sizes and rendered pixels are the same on every machine with that package.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Dc.h"

namespace gfxtest {

constexpr gfx::COLORREF kWhite = 0xFFFFFF;
constexpr gfx::COLORREF kBlack = 0x000000;
constexpr gfx::COLORREF kRed = gfx::RGB(255, 0, 0);
constexpr gfx::COLORREF kBlue = gfx::RGB(0, 0, 255);

/// A white bitmap of the given size with a context drawing into it.
struct Canvas {
  gfx::Bitmap bitmap;
  std::unique_ptr<gfx::Dc> dc;
  Canvas(int w, int h) : bitmap(w, h), dc(gfx::Dc::ForBitmap(bitmap)) {
    dc->FillSolidRect({0, 0, w, h}, kWhite);
  }
  gfx::COLORREF At(int x, int y) const { return bitmap.GetPixel(x, y); }
};

/// One row (or column) of a bitmap as '#' for `ink` and '.' for anything else.
std::string Row(const gfx::Bitmap& b, int y, int x0, int x1, gfx::COLORREF ink = kBlack);
std::string Column(const gfx::Bitmap& b, int x, int y0, int y1, gfx::COLORREF ink = kBlack);
/// Number of pixels inside [x0, x1) x [y0, y1) that are not white.
int InkCount(const gfx::Bitmap& b, int x0, int y0, int x1, int y1);

}  // namespace gfxtest
