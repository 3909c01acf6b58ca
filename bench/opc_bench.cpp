// The package layer: opening a generated 300-slide deck with a picture on every slide reads the
// content types and relationships only (bytes inflated at open are reported), then reading every
// slide part, and saving the deck with its pictures copied through unread.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/DeckGen.h"
#include "platform/opc/Package.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Deck() {
  static const fs::path path = [] {
    fs::path p = fs::temp_directory_path() / "vl-opc-bench-300.pptx";
    deckgen::WriteDeck(p, 300, 200 * 1024);
    return p;
  }();
  return path;
}

void BM_OpenDeckWithPictures(benchmark::State& state) {
  Deck();  // made before the timing
  std::uint64_t inflated = 0, total = 0;
  for (auto _ : state) {
    auto pkg = opc::zip_package(Deck());
    if (!pkg->valid()) return state.SkipWithError("the generated deck did not open");
    inflated = pkg->bytes_inflated();
    total = 0;
    for (const opc::Part* p : pkg->parts()) total += p->content()->size();
  }
  state.counters["bytes_inflated_at_open"] = static_cast<double>(inflated);
  state.counters["bytes_in_parts"] = static_cast<double>(total);
}
BENCHMARK(BM_OpenDeckWithPictures)->Unit(benchmark::kMillisecond);

void BM_OpenDeckAndReadSlides(benchmark::State& state) {
  Deck();
  std::uint64_t inflated = 0;
  for (auto _ : state) {
    auto pkg = opc::zip_package(Deck());
    for (const opc::Part* p : pkg->parts())
      if (p->uri().str().find(u"/slides/") != std::u16string::npos) benchmark::DoNotOptimize(p->content()->data().data());
    inflated = pkg->bytes_inflated();
  }
  state.counters["bytes_inflated"] = static_cast<double>(inflated);
}
BENCHMARK(BM_OpenDeckAndReadSlides)->Unit(benchmark::kMillisecond);

void BM_SaveDeckCopyingPicturesThrough(benchmark::State& state) {
  fs::path copy = fs::temp_directory_path() / "vl-opc-bench-300-copy.pptx";
  Deck();
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(Deck(), copy, fs::copy_options::overwrite_existing);
    auto pkg = opc::zip_package(copy);
    state.ResumeTiming();
    if (!pkg->commit()) return state.SkipWithError("commit failed");
    state.counters["bytes_inflated"] = static_cast<double>(pkg->bytes_inflated());
  }
}
BENCHMARK(BM_SaveDeckCopyingPicturesThrough)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
