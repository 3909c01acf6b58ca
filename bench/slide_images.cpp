// Slide images: open a deck, then export every slide as PNG at 1920 x 1080, for decks of 10, 50 and
// 200 slides written by pptxgenjs (bench/slide_images_deck.js: text, preset shapes, gradients and
// pictures on every slide). The peer is LibreOffice on the same file in the same run: --convert-to
// pdf, then pdftoppm at 1920 x 1080, its bare start-up (an empty deck) subtracted.
//
// pptxgenjs is taken from VL_BENCH_NODE_MODULES, or ~/.cache/vlpresent-bench/node_modules (made by
// `npm install --prefix ~/.cache/vlpresent-bench pptxgenjs`); without node or the package the
// benchmarks skip with that message.
//
// Targets: at most 1/4 of the peer's time at 50 slides and 1/10 at 200; the per-slide time at 200
// slides within 1.2 times that at 10 (counters per_slide_s and peer_net_s).
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/SlideImagesDeck.h"
#include "bench/PeerTiming.h"
#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/DocIOSite.h"
#include "objects/CPSaveToImageManager.h"
#include "platform/base/Paths.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "platform/drawing/paint/DrawContext.h"
#include "platform/drawing/presets/PresetGeometrySource.h"
#include "pptx/PackageIO.h"
#include "tests/oracles/Oracles.h"
#include "text/CPText.h"

namespace fs = std::filesystem;

namespace {

constexpr int kW = 1920, kH = 1080;

fs::path WorkDir() {
  static const fs::path dir = slidedeck::MakeWorkDir("vl_slide_images_bench_");
  return dir;
}

void Register() {
  static bool done = false;
  if (done) return;
  done = true;
  drawing::RegisterClasses();
  drawing::presets::RegisterPresetGeometry();
  drawing::paint::RegisterClasses();
  RegisterTextBodyClass();
}

/// Opens the deck and writes every slide as PNG; the number of slides written.
int Export(const fs::path& deck, const fs::path& folder) {
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
  DocIOSite site(doc.get());
  if (!msoxie::LoadPresentation(&site, deck)) return 0;
  CPSaveToImageManager manager(kW, kH);
  if (!manager.SaveAllSlides(doc.get(), base::PathToText(folder) + u"/", u"Slide", u".png")) return 0;
  return doc->GetSlideCount();
}

void BM_ExportSlidesAsPng(benchmark::State& state) {
  Register();
  const int slides = static_cast<int>(state.range(0));
  const fs::path deck = slidedeck::DeckOrSkip(state, WorkDir(), slides);
  if (deck.empty()) return;
  const fs::path folder = WorkDir() / ("ours" + std::to_string(slides));
  int written = 0;
  for (auto _ : state) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    written = Export(deck, folder);
  }
  if (written != slides) state.SkipWithError("not every slide was written");
  state.counters["slides"] = written;
  state.counters["per_slide_s"] =
      benchmark::Counter(static_cast<double>(slides), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_LibreOfficePdfAndPng(benchmark::State& state) {
  const int slides = static_cast<int>(state.range(0));
  if (!peertiming::PeerAvailable(state)) return;
  const fs::path deck = slidedeck::DeckOrSkip(state, WorkDir(), slides);
  if (deck.empty()) return;
  double net = 0;
  for (auto _ : state) {
    oracles::Timing t;
    if (!peertiming::TimePeerConversion(state, deck, "pdf", &t)) return;
    // The same PDF again (through the harness's cache, not timed) for the rasterisation, which is timed.
    const oracles::Conversion c = oracles::Convert({deck}, "pdf");
    if (!c[0].ok()) {
      state.SkipWithError(c[0].message.c_str());
      return;
    }
    // pdftoppm alone, writing its PNG files as our export does (reading them back is not timed).
    const fs::path pages = WorkDir() / ("peer" + std::to_string(slides));
    fs::remove_all(pages);
    fs::create_directories(pages);
    const std::string command = "pdftoppm -png -scale-to-x " + std::to_string(kW) + " -scale-to-y " + std::to_string(kH) +
                                " '" + c[0].output.string() + "' '" + (pages / "page").string() + "'";
    const auto start = std::chrono::steady_clock::now();
    const int rc = std::system(command.c_str());
    const double raster = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto count = std::distance(fs::directory_iterator(pages), fs::directory_iterator());
    if (rc != 0 || count != slides) {
      state.SkipWithError("pdftoppm did not write a page for every slide");
      return;
    }
    net = t.net() + raster;
    state.SetIterationTime(net);
    state.counters["pages"] = static_cast<double>(count);
    state.counters["convert_net_s"] = t.net();
    state.counters["raster_s"] = raster;
  }
  state.counters["peer_net_s"] = net;
  state.counters["per_slide_s"] = net / slides;
}

BENCHMARK(BM_ExportSlidesAsPng)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_LibreOfficePdfAndPng)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  static int qtArgc = 1;
  static char name[] = "slide_images_bench";
  static char* qtArgv[] = {name, nullptr};
  QGuiApplication app(qtArgc, qtArgv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // VL_BENCH_KEEP=1 keeps the decks and the images, to look at them or to time their encoding.
  if (const char* keep = std::getenv("VL_BENCH_KEEP"); keep && *keep == '1')
    std::printf("kept in %s\n", WorkDir().c_str());
  else
    fs::remove_all(WorkDir());
  return 0;
}
