// Charts rendered: one series of 10, 100 and 1000 points per chart type (bubble and scatter with X
// values and sizes), drawn into the chart's metafile picture and that picture played at 400 x 300
// pixels, as a slide draws it. Milliseconds per chart (the time), and the time per point.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include <QGuiApplication>

#include "platform/chart/Chart.h"
#include "platform/chart/Render.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Dc.h"
#include "platform/gfx/emf/MetafilePlayer.h"

namespace {

// Builds a titled chart with one named series, the same for the same arguments, so runs can be
// compared. Data goes into one-column sources indexed by point, which are then attached to the
// series by role.
std::unique_ptr<chart::Chart> MakeChart(std::int32_t type, std::int32_t points) {
  auto c = std::make_unique<chart::Chart>();
  c->SetChartType(type, 0);
  c->GetTitle()->SetText(u"Chart");
  auto values = std::make_shared<chart::DataSource>();
  auto categories = std::make_shared<chart::DataSource>();
  auto sizes = std::make_shared<chart::DataSource>();
  for (std::int32_t i = 0; i < points; ++i) {
    // A sine between 5 and 15, so values stay positive; one wave takes about 63 points.
    values->SetValue(i, 0, com::Variant::R8(10 + 5 * std::sin(i * 0.1)));
    // Types 5 and 7 need numbers on the X axis and get the point's index; the others get the same
    // label for every point.
    categories->SetValue(i, 0, type == 5 || type == 7 ? com::Variant::R8(i) : com::Variant::Bstr(u"Item"));
    // Sizes cycle through 1 to 7. They are filled for every type but attached below for type 7
    // alone.
    sizes->SetValue(i, 0, com::Variant::R8(1 + i % 7));
  }
  chart::Series* s = c->GetSeriesCollection()->Add();
  auto name = std::make_shared<chart::DataSource>();
  name->SetValue(0, 0, com::Variant::Bstr(u"Series 1"));
  s->SetData(chart::kName, name);
  s->SetData(chart::kValues, values);
  s->SetData(chart::kCategories, categories);
  if (type == 7) s->SetData(chart::kBubbleSizes, sizes);
  return c;
}

// The chart is built before the loop, so only RenderChart is timed.
void Render(benchmark::State& state) {
  const auto type = static_cast<std::int32_t>(state.range(0));
  const auto points = static_cast<std::int32_t>(state.range(1));
  std::unique_ptr<chart::Chart> c = MakeChart(type, points);
  for (auto _ : state) benchmark::DoNotOptimize(chart::RenderChart(*c, 400, 300));
  // Rate and invert together give elapsed time divided by points: 100 iterations of 1000 points in
  // 2 seconds report 20 microseconds.
  state.counters["per_point"] = benchmark::Counter(static_cast<double>(state.iterations()) * points,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Times rendering plus playback, so the difference from Render at the same arguments approximates
// the cost of playing. The bitmap is reused and drawn over, while the device context is made anew
// in each iteration.
void RenderAndPlay(benchmark::State& state) {
  const auto type = static_cast<std::int32_t>(state.range(0));
  const auto points = static_cast<std::int32_t>(state.range(1));
  std::unique_ptr<chart::Chart> c = MakeChart(type, points);
  gfx::Bitmap bitmap(400, 300);
  for (auto _ : state) {
    const std::vector<std::byte> emf = chart::RenderChart(*c, 400, 300);
    auto dc = gfx::Dc::ForBitmap(bitmap);
    benchmark::DoNotOptimize(gfx::emf::Play(emf, *dc, {0, 0, 400, 300}));
  }
  state.counters["per_point"] = benchmark::Counter(static_cast<double>(state.iterations()) * points,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Eight types by three sizes, 24 runs for each benchmark. The argument order must match range(0)
// and range(1) above.
void Sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"type", "points"});
  for (int type = 0; type <= 7; ++type)
    for (int points : {10, 100, 1000}) b->Args({type, points});
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(Render)->Apply(Sizes);
BENCHMARK(RenderAndPlay)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);  // the player's text goes through Qt's fonts
  benchmark::Initialize(&argc, argv);
  // Qt and the benchmark library have each taken their own options by now; anything left over ends
  // the program before a run starts.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
