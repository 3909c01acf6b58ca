// Outline building of the DrawingML presets: n outlines at random sizes, the presets taken in turn,
// each through a new builder as an import does (guides parsed, evaluated, paths built).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/drawing/dml/PresetShapes.h"

namespace {

using drawing::dml::PresetLibrary;
namespace geom = drawing::geom;

void BM_DmlPresetOutlines(benchmark::State& state) {
  const auto& presets = PresetLibrary::Embedded().All();
  const auto n = static_cast<std::size_t>(state.range(0));
  std::mt19937 random(42);
  std::uniform_real_distribution<double> side(1.0, 1000.0);
  std::vector<geom::RectF> frames(n);
  for (auto& f : frames) {
    double x = side(random), y = side(random);
    f = {x, y, x + side(random), y + side(random)};
  }
  std::size_t failed = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < n; ++i) {
      geom::Geometry g;
      if (FAILED(drawing::dml::BuildPreset(presets[i % presets.size()], frames[i], {}, &g))) ++failed;
      benchmark::DoNotOptimize(g);
    }
  }
  if (failed) state.SkipWithError("a preset failed to build");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
  state.counters["us_per_outline"] = benchmark::Counter(
      static_cast<double>(state.iterations() * n) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_DmlPresetOutlines)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
