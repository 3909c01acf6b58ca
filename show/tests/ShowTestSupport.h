#pragma once
// What the show tests share: a manual clock installed for the test's life, a red picture source and
// a blue surface to reveal it on.
#include <cstdint>
#include <memory>

#include "document/CPObject.h"
#include "platform/base/Random.h"
#include "platform/base/Timers.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Dc.h"
#include "show/IPPaintContext.h"

namespace showtest {

constexpr gfx::COLORREF kRed = gfx::RGB(255, 0, 0);
constexpr gfx::COLORREF kBlue = gfx::RGB(0, 0, 255);

/// Installs a manual clock (and puts the default back at the end).
struct ManualClock {
  base::ManualTimerService* timers = nullptr;
  explicit ManualClock(std::uint32_t start = 1000) {
    auto t = std::make_unique<base::ManualTimerService>(start);
    timers = t.get();
    base::SetTimers(std::move(t));
  }
  ~ManualClock() { base::SetTimers(nullptr); }
  void Advance(std::uint32_t ms) { timers->Advance(ms); }
};

/// A picture of one colour.
class SolidSource final : public CPSSObject {
public:
  SolidSource(int width, int height, gfx::COLORREF color = kRed) : w_(width), h_(height), color_(color) {}
  std::int32_t GetHeight() override { return h_; }
  std::int32_t GetWidth() override { return w_; }
  void Draw(IPPaintContext* c, std::int32_t x, std::int32_t y, std::int32_t v) override { Paint(c, x, y, v); }
  void Paint(IPPaintContext* c, std::int32_t x, std::int32_t y, std::int32_t) override {
    ++paints;
    if (c && c->dc) c->dc->FillSolidRect({x, y, x + w_, y + h_}, color_);
  }
  int paints = 0;

private:
  int w_, h_;
  gfx::COLORREF color_;
};

/// A picture whose every pixel tells where it lies in the picture (`At`), copied in as the show
/// manager copies its slide images.
class PatternSource final : public CPSSObject {
public:
  PatternSource(int width, int height) : bitmap_(width, height) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) bitmap_.SetPixel(x, y, At(x, y));
  }
  static gfx::COLORREF At(int x, int y) { return gfx::RGB(x % 256, (x / 256) * 16 + y / 256, y % 256); }
  std::int32_t GetHeight() override { return bitmap_.Height(); }
  std::int32_t GetWidth() override { return bitmap_.Width(); }
  void Draw(IPPaintContext* c, std::int32_t x, std::int32_t y, std::int32_t v) override { Paint(c, x, y, v); }
  void Paint(IPPaintContext* c, std::int32_t x, std::int32_t y, std::int32_t) override {
    if (c && c->dc) c->dc->BitBlt(x, y, bitmap_.Width(), bitmap_.Height(), bitmap_, 0, 0, gfx::SRCCOPY);
  }

private:
  gfx::Bitmap bitmap_;
};

/// A blue bitmap with a context on it.
struct Surface {
  gfx::Bitmap bitmap;
  std::unique_ptr<gfx::Dc> dc;
  Surface(int width, int height) : bitmap(width, height), dc(gfx::Dc::ForBitmap(bitmap)) {
    dc->FillSolidRect({0, 0, width, height}, kBlue);
  }
  gfx::COLORREF At(int x, int y) const { return bitmap.GetPixel(x, y); }
  bool Red(int x, int y) const { return At(x, y) == kRed; }
  long CountRed() const {
    long n = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
      for (int x = 0; x < bitmap.Width(); ++x) n += bitmap.GetPixel(x, y) == kRed ? 1 : 0;
    return n;
  }
};

}  // namespace showtest
