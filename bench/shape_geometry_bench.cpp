// Outline building of the editor's shape types: n outlines at random sizes and adjust values left
// at their defaults, the defined types taken in turn (primitives, catalogued records, our own).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/drawing/presets/ShapeGeometry.h"

namespace {

namespace geom = drawing::geom;
using drawing::presets::BuildShape;
using drawing::presets::GeometryOrigin;

void BM_ShapeTypeOutlines(benchmark::State& state) {
  const auto types = drawing::presets::DefinedShapeTypes();
  const auto n = static_cast<std::size_t>(state.range(0));
  std::mt19937 random(42);
  std::uniform_real_distribution<double> side(1.0, 1000.0);
  std::vector<geom::RectF> frames(n);
  for (auto& f : frames) {
    double x = side(random), y = side(random);
    f = {x, y, x + side(random), y + side(random)};
  }
  const std::optional<std::int32_t> none[10] = {};
  std::size_t failed = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < n; ++i) {
      auto built = BuildShape(types[i % types.size()], frames[i], none);
      if (built.origin == GeometryOrigin::Fallback) ++failed;
      benchmark::DoNotOptimize(built);
    }
  }
  if (failed) state.SkipWithError("a shape type fell back to the rectangle");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
  state.counters["us_per_outline"] = benchmark::Counter(
      static_cast<double>(state.iterations() * n) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_ShapeTypeOutlines)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
