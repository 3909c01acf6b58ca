// The text of one shape cut into paragraphs and runs on export: one paragraph of 1000 to 100 000
// runs (bold and plain in turn, so that none merge) and as many paragraphs of one run, written as XML
// text by the fixture, opened into the model once and saved again per iteration. The figure is
// microseconds per run ("us_per_run"); the cut is linear when it stays flat as the runs grow.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/DocIOSite.h"
#include "document/tests/SlideTestSupport.h"
#include "pptx/PackageIO.h"
#include "tests/oracles/PackageWriter.h"

namespace fs = std::filesystem;

namespace {

enum class Shape { kOneParagraph, kParagraphs };

std::string Slide(int runs, Shape shape) {
  std::string body;
  body.reserve(static_cast<std::size_t>(runs) * 80);
  if (shape == Shape::kOneParagraph) body += "<a:p>";
  for (int i = 0; i < runs; ++i) {
    if (shape == Shape::kParagraphs) body += "<a:p>";
    body += std::string("<a:r><a:rPr lang=\"en-US\" sz=\"1400\" b=\"") + (i % 2 ? "1" : "0") + "\"/><a:t>w" +
            std::to_string(i) + " </a:t></a:r>";
    if (shape == Shape::kParagraphs) body += "</a:p>";
  }
  if (shape == Shape::kOneParagraph) body += "</a:p>";
  return "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Text\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr>"
         "<a:xfrm><a:off x=\"457200\" y=\"457200\"/><a:ext cx=\"8229600\" cy=\"5943600\"/></a:xfrm>"
         "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr><p:txBody><a:bodyPr/><a:lstStyle/>" +
         body + "</p:txBody></p:sp>";
}

const fs::path& Package(int runs, Shape shape) {
  static std::map<std::pair<int, Shape>, fs::path> files;
  auto it = files.find({runs, shape});
  if (it != files.end()) return it->second;
  const fs::path dir = fs::temp_directory_path() / ("vl-text-body-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path file =
      dir / ((shape == Shape::kOneParagraph ? "runs" : "paragraphs") + std::to_string(runs) + ".pptx");
  oracles::DeckSpec deck;
  deck.slides = {Slide(runs, shape)};
  oracles::WritePresentation(file, deck);
  return files[{runs, shape}] = file;
}

struct Doc {
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  std::unique_ptr<DocIOSite> site;
  Doc() {
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    site = std::make_unique<DocIOSite>(doc.get());
  }
};

void Export(benchmark::State& state, Shape shape) {
  static DrawingClasses classes;
  RegisterTextBodyClass();
  const int runs = static_cast<int>(state.range(0));
  Doc d;
  msoxie::RunReport report;
  if (!msoxie::LoadPresentation(d.site.get(), Package(runs, shape), &report)) {
    state.SkipWithError(("open failed: " + report.error).c_str());
    return;
  }
  const fs::path out = Package(runs, shape).parent_path() / "saved.pptx";
  for (auto _ : state) {
    com::IoStatus status;
    if (!msoxie::SavePresentation(d.site.get(), out, &status, &report)) {
      state.SkipWithError(("save failed: " + report.error).c_str());
      break;
    }
  }
  state.counters["us_per_run"] = benchmark::Counter(static_cast<double>(state.iterations()) * runs * 1e-6,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TextExportOneParagraph(benchmark::State& state) { Export(state, Shape::kOneParagraph); }
void BM_TextExportParagraphs(benchmark::State& state) { Export(state, Shape::kParagraphs); }
BENCHMARK(BM_TextExportOneParagraph)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextExportParagraphs)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
