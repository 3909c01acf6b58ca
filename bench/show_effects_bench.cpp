// Transition frames: every effect draws frames at p = 0.1, 0.5 and 0.9 from a 32-bit source picture
// into a surface of 1280 x 720, 1920 x 1080 and 3840 x 2160 (the source has the surface's size, as a
// slide picture has the slide rectangle's). The median frame time per effect and size is what
// matters: at 1920 x 1080 it should stay under 10 ms, and grow no faster than the pixel count.
//
// The dissolve keeps its revealed squares from frame to frame: its frame at p is the one that follows
// a frame one 60 Hz period earlier of a 1400 ms transition. The flash captures the picture at its
// first frame; that setup is measured apart (FlashSetup). PlainCopy is the floor of a frame that
// shows the whole picture: one copy of the surface's rows, nothing else.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "document/CPObject.h"
#include "platform/base/Timers.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Dc.h"
#include "show/IPPaintContext.h"
#include "show/effects/CVLAnimatedObject.h"

namespace {

/// A 32-bit picture, copied into the frame as the show manager copies its slide images.
class BitmapSource final : public CPSSObject {
public:
  BitmapSource(int w, int h) : bitmap_(w, h) {
    auto dc = gfx::Dc::ForBitmap(bitmap_);
    dc->FillSolidRect({0, 0, w, h}, gfx::RGB(200, 30, 30));
    dc->FillSolidRect({w / 4, h / 4, w / 2, h / 2}, gfx::RGB(30, 200, 30));
  }
  std::int32_t GetHeight() override { return bitmap_.Height(); }
  std::int32_t GetWidth() override { return bitmap_.Width(); }
  void Draw(IPPaintContext* c, std::int32_t x, std::int32_t y, std::int32_t v) override { Paint(c, x, y, v); }
  void Paint(IPPaintContext* c, std::int32_t x, std::int32_t y, std::int32_t) override {
    c->dc->StretchBlt(x, y, bitmap_.Width(), bitmap_.Height(), bitmap_, 0, 0, bitmap_.Width(), bitmap_.Height(),
                      gfx::SRCCOPY);
  }

private:
  gfx::Bitmap bitmap_;
};

constexpr int kDuration = 1000;     // the frames are asked for by elapsed share in thousandths
constexpr int kTransition = 1400;  // speed 0
constexpr std::uint32_t kFramePeriod = 16;
constexpr int kDissolve = 13;
constexpr int kFlash = 14;

void Frame(benchmark::State& state) {
  const int effect = static_cast<int>(state.range(0));
  const int w = static_cast<int>(state.range(1)), h = static_cast<int>(state.range(2));
  const int permille = static_cast<int>(state.range(3));
  auto clock = std::make_unique<base::ManualTimerService>(1000);
  base::ManualTimerService* timers = clock.get();
  base::SetTimers(std::move(clock));
  BitmapSource source(w, h);
  gfx::Bitmap surface(w, h);
  auto dc = gfx::Dc::ForBitmap(surface);
  auto object = CreateTransitionEffect(effect, 0, &source);
  object->Start();
  const auto at = static_cast<std::uint32_t>(kTransition * permille / kDuration);
  if (effect == kDissolve) {
    for (auto _ : state) {
      state.PauseTiming();
      object->Reset();
      object->GetProgress();
      timers->Advance(at - kFramePeriod);
      object->Draw(dc.get(), 0, 0, nullptr);
      timers->Advance(kFramePeriod);
      state.ResumeTiming();
      object->Draw(dc.get(), 0, 0, nullptr);
      benchmark::DoNotOptimize(surface.GetPixel(0, 0));
    }
  } else {
    object->GetProgress();
    timers->Advance(at);
    object->Draw(dc.get(), 0, 0, nullptr);  // the flash's setup, outside the measure
    for (auto _ : state) {
      object->Draw(dc.get(), 0, 0, nullptr);
      benchmark::DoNotOptimize(surface.GetPixel(0, 0));
    }
  }
  state.counters["pixels"] = static_cast<double>(w) * h;
  object.reset();
  base::SetTimers(nullptr);
}

/// The flash's first frame: the picture captured into its copy and the square made.
void FlashSetup(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  auto clock = std::make_unique<base::ManualTimerService>(1000);
  base::SetTimers(std::move(clock));
  BitmapSource source(w, h);
  gfx::Bitmap surface(w, h);
  auto dc = gfx::Dc::ForBitmap(surface);
  for (auto _ : state) {
    state.PauseTiming();
    auto object = CreateTransitionEffect(kFlash, 0, &source);
    object->Start();
    state.ResumeTiming();
    object->Draw(dc.get(), 0, 0, nullptr);  // p = 0: the setup and an empty frame
    benchmark::DoNotOptimize(surface.GetPixel(0, 0));
    state.PauseTiming();
    object.reset();
    state.ResumeTiming();
  }
  base::SetTimers(nullptr);
}

/// One copy of every row of the picture into the surface.
void PlainCopy(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  gfx::Bitmap from(w, h), to(w, h);
  const gfx::PixelRows src = from.Rows(), dst = to.Rows();
  for (auto _ : state) {
    for (int y = 0; y < h; ++y)
      std::memcpy(dst.bits + static_cast<std::ptrdiff_t>(y) * dst.stride,
                  src.bits + static_cast<std::ptrdiff_t>(y) * src.stride, static_cast<std::size_t>(w) * 4);
    benchmark::DoNotOptimize(dst.bits);
  }
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}, {3840, 2160}}) b->Args({w, h});
  b->ArgNames({"w", "h"});
  b->Unit(benchmark::kMillisecond);
  b->MinTime(0.05);
  b->Repetitions(3);
  b->ReportAggregatesOnly(true);
}

void Args(benchmark::internal::Benchmark* b) {
  for (int effect = 0; effect < 30; ++effect)
    for (auto [w, h] : {std::pair{1280, 720}, {1920, 1080}, {3840, 2160}})
      for (int p : {100, 500, 900}) b->Args({effect, w, h, p});
  b->ArgNames({"effect", "w", "h", "permille"});
  b->Unit(benchmark::kMillisecond);
  b->MinTime(0.05);
  b->Repetitions(3);
  b->ReportAggregatesOnly(true);  // mean, median and spread of the repetitions
}

BENCHMARK(Frame)->Apply(Args);
BENCHMARK(FlashSetup)->Apply(Sizes);
BENCHMARK(PlainCopy)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
