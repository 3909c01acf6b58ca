// Hit testing of points against a slide's group drawing of many shapes.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/drawing/DrawingGroup.h"

namespace {

void BM_HitTestSlide(benchmark::State& state) {
  const int shapes = static_cast<int>(state.range(0));
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> x(0, 680), y(0, 500), size(10, 60), turn(0, 360);
  auto* group = com::MakeObject<drawing::GroupDrawing>();
  for (int i = 0; i < shapes; ++i) {
    auto* s = com::MakeObject<drawing::ShapeDrawing>(i % 2 ? 3 : 1);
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
BENCHMARK(BM_HitTestSlide)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
