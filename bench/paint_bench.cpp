// Painting a slide: a 1920 x 1080 image showing a 720 x 405 point slide of 200 shapes, each covering
// 1 to 10 % of the slide, 20 of them with shades, 10 with pictures of 1024 x 768 pixels and 20 with
// shadows. "Cold" decodes the pictures in the paint; "Repaint" finds them decoded.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "platform/com/ClassRegistry.h"
#include "platform/drawing/DrawingGroup.h"
#include "platform/drawing/ImageHeaders.h"
#include "platform/drawing/ImageSource.h"
#include "platform/drawing/PropertyIds.h"
#include "platform/drawing/paint/DrawContext.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Dc.h"

namespace {

// Both directions scale by the same factor, 1920 / 720 = 1080 / 405 = 8/3, so shapes keep their
// proportions.
constexpr int kWidth = 1920, kHeight = 1080;
constexpr float kSlideW = 720, kSlideH = 405;

struct Slide {
  drawing::GroupDrawing* group = nullptr;
  drawing::ImageSource* store = nullptr;
  gfx::Bitmap bitmap{kWidth, kHeight};
  std::unique_ptr<gfx::Dc> dc = gfx::Dc::ForBitmap(bitmap);
  IDrawingsDrawContext* context = drawing::paint::CreateDrawContext();

  Slide() {
    // The fixed seed gives every run the same slide. Adding, removing or reordering a draw changes
    // all the shapes after it.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> share(0.01, 0.10), aspect(0.5, 2.0), unit(0, 1);
    store = com::MakeObject<drawing::ImageSource>();
    std::vector<std::int32_t> pictures;
    for (int k = 0; k < 10; ++k) {
      std::vector<std::uint8_t> rgb(1024u * 768u * 3u);
      for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>((i * (k + 3) / 7) ^ (i >> 11));
      std::int32_t id = 0;
      store->AddPictureData(drawing::EncodePng(1024, 768, rgb), 0, &id);
      pictures.push_back(id);
    }
    group = com::MakeObject<drawing::GroupDrawing>();
    for (int i = 0; i < 200; ++i) {
      // Width and height follow from the area and the ratio w / h = a: 4 % of the slide is 11664
      // square points, which at a ratio of 1 gives 108 x 108.
      const double area = share(rng) * kSlideW * kSlideH, a = aspect(rng);
      const double w = std::min<double>(kSlideW, std::sqrt(area * a)), h = std::min<double>(kSlideH, area / w);
      const double l = unit(rng) * (kSlideW - w), t = unit(rng) * (kSlideH - h);
      auto* s = com::MakeObject<drawing::ShapeDrawing>(i < 10 ? 75 : (i % 3 == 0 ? 3 : 1));
      s->SetBounds(float(l), float(t), float(l + w), float(t + h));
      if (i % 7 == 0) s->SetRotation(float(unit(rng) * 360));
      auto& set = s->attributes();
      set.SetValue(drawing::prop::kFillColor, static_cast<std::int32_t>(rng() & 0xFFFFFF));
      set.SetValue(drawing::prop::kLineWidth, drawing::prop::FloatBits(1.5f));
      if (i < 10) set.SetValue(drawing::prop::kPictureId, pictures[static_cast<std::size_t>(i)]);
      // Indexes 0 to 9 have pictures, 10 to 29 shades and 30 to 49 shadows, so no shape carries
      // two of these. Of the 20 shades, the 5 whose index divides by 4 get type 5.
      if (i >= 10 && i < 30) {
        set.SetValue(drawing::prop::kFillType, i % 4 == 0 ? 5 : 7);
        set.SetValue(drawing::prop::kFillBackColor, static_cast<std::int32_t>(rng() & 0xFFFFFF));
        // Degrees in 16.16 fixed point: 90 would be stored as 5898240.
        set.SetValue(395, static_cast<std::int32_t>(unit(rng) * 360 * 65536));
      }
      if (i >= 30 && i < 50) {
        set.SetValue(drawing::prop::kShadow, 1);
        set.SetValue(517, drawing::prop::FloatBits(4));
        set.SetValue(518, drawing::prop::FloatBits(4));
      }
      group->Insert(s, -1);
      // Drops the creating reference; the group keeps the shape from here on.
      s->Release();
    }
    context->SetDC(dc.get());
    context->SetViewport({0, 0, kWidth, kHeight}, {0, 0, kSlideW, kSlideH});
    context->UpdateTransform();
    context->SetPictureSource(store);
  }
  // The body runs before the members are destroyed, so the context is released while its device
  // context and bitmap still exist.
  ~Slide() {
    context->Release();
    group->Release();
    store->Release();
  }
  void Paint() {
    // Clears the previous paint, so shadows always blend onto white; the fill is part of the
    // measured time.
    dc->FillSolidRect({0, 0, kWidth, kHeight}, 0xFFFFFF);
    drawing::paint::DrawTree(context, group);
  }
};

void BM_PaintSlideCold(benchmark::State& state) {
  Slide slide;
  for (auto _ : state) {
    // Emptying the cache is kept out of the time, while decoding the pictures again falls inside
    // it.
    state.PauseTiming();
    drawing::paint::ClearPictureCache();
    state.ResumeTiming();
    slide.Paint();
  }
}
BENCHMARK(BM_PaintSlideCold)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_PaintSlideRepaint(benchmark::State& state) {
  Slide slide;
  slide.Paint();  // decodes the pictures
  for (auto _ : state) slide.Paint();
}
// Each of the ten repetitions builds its own slide and warms it up before its single timed paint.
BENCHMARK(BM_PaintSlideRepaint)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
