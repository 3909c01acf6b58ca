// Hit testing of points against a slide's group drawing of many shapes: rectangles and ellipses, and
// shapes of many curves and sub-paths (stars, ribbons, callouts, shaded buttons) from the editor's
// shape definitions.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/drawing/DrawingGroup.h"
#include "platform/drawing/presets/PresetGeometrySource.h"

namespace {

// Types of many curves and sub-paths: seal of 32 points, ribbons, cloud callout, smiley face, can,
// cube, action button, curved arrows, wave, moon, heart, sun.
constexpr std::int32_t kComplexTypes[] = {60, 53, 54, 106, 96, 22, 16, 190, 102, 105, 64, 184, 74, 183};

void HitTestSlide(benchmark::State& state, bool complex) {
  if (complex) drawing::presets::RegisterPresetGeometry();
  const int shapes = static_cast<int>(state.range(0));
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> x(0, 680), y(0, 500), size(10, 60), turn(0, 360);
  auto* group = com::MakeObject<drawing::GroupDrawing>();
  for (int i = 0; i < shapes; ++i) {
    const std::int32_t type =
        complex ? kComplexTypes[static_cast<std::size_t>(i) % std::size(kComplexTypes)] : (i % 2 ? 3 : 1);
    auto* s = com::MakeObject<drawing::ShapeDrawing>(type);
    float l = x(rng), t = y(rng);
    s->SetBounds(l, t, l + size(rng), t + size(rng));
    if (i % 3 == 0) s->SetRotation(turn(rng));
    group->Insert(s, -1);
    s->Release();
  }
  std::vector<std::pair<float, float>> points(10000);
  std::uniform_real_distribution<float> px(0, 720), py(0, 540);
  for (auto& p : points) p = {px(rng), py(rng)};
  std::int32_t part = 0;
  group->HitTest(0, 0, 2, &part);  // fills the outline caches
  for (auto _ : state) {
    int hits = 0;
    for (const auto& [px0, py0] : points) {
      group->HitTest(px0, py0, 2.0f, &part);
      hits += part != 0;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points.size()));
  state.counters["us_per_point"] = benchmark::Counter(
      static_cast<double>(points.size()) * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
  group->Release();
}

void BM_HitTestSlide(benchmark::State& state) { HitTestSlide(state, false); }
void BM_HitTestComplexSlide(benchmark::State& state) { HitTestSlide(state, true); }
BENCHMARK(BM_HitTestSlide)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HitTestComplexSlide)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
