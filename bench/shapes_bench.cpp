// One slide of 100, 1000 and 10 000 shapes (a preset with a solid fill, a line and a paragraph of two
// runs), written as XML text by the fixture: microseconds per shape to import the package into the
// model and to export the model again ("us_per_shape"; linear when the figure at 10 000 stays near
// the one at 100).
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
#include "text/CPText.h"

namespace fs = std::filesystem;

namespace {

const char* const kPresets[] = {"rect", "roundRect", "ellipse", "triangle", "diamond", "star5", "rightArrow", "hexagon"};

std::string Slide(int shapes) {
  std::string tree;
  tree.reserve(static_cast<std::size_t>(shapes) * 700);
  for (int i = 0; i < shapes; ++i) {
    const std::string id = std::to_string(i + 2);
    const long long x = 9144LL * (i % 900), y = 6858LL * ((i / 900) % 900);
    tree += "<p:sp><p:nvSpPr><p:cNvPr id=\"" + id + "\" name=\"Shape " + id + "\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>"
            "<p:spPr><a:xfrm><a:off x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
            "\"/><a:ext cx=\"914400\" cy=\"457200\"/></a:xfrm><a:prstGeom prst=\"" + kPresets[i % 8] +
            "\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"4F81BD\"/></a:solidFill>"
            "<a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"1F497D\"/></a:solidFill></a:ln></p:spPr>"
            "<p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\" sz=\"1400\" b=\"1\"/><a:t>Shape</a:t></a:r>"
            "<a:r><a:rPr lang=\"en-US\" sz=\"1400\"/><a:t> " + id + "</a:t></a:r></a:p></p:txBody></p:sp>";
  }
  return tree;
}

/// The fixture's packages, written once per size into a folder of the process.
const fs::path& Package(int shapes) {
  static std::map<int, fs::path> files;
  auto it = files.find(shapes);
  if (it != files.end()) return it->second;
  const fs::path dir = fs::temp_directory_path() / ("vl-shapes-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / ("shapes" + std::to_string(shapes) + ".pptx");
  oracles::DeckSpec deck;
  deck.slides = {Slide(shapes)};
  oracles::WritePresentation(file, deck);
  return files[shapes] = file;
}

struct Doc {
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  std::unique_ptr<DocIOSite> site;
  Doc() {
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    site = std::make_unique<DocIOSite>(doc.get());
  }
};

void PerShape(benchmark::State& state, int shapes) {
  state.counters["us_per_shape"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * shapes * 1e-6,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["shapes"] = shapes;
}

void BM_ShapesImport(benchmark::State& state) {
  static DrawingClasses classes;
  RegisterTextBodyClass();
  const int shapes = static_cast<int>(state.range(0));
  const fs::path& file = Package(shapes);
  double read = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto d = std::make_unique<Doc>();
    state.ResumeTiming();
    msoxie::RunReport report;
    if (!msoxie::LoadPresentation(d->site.get(), file, &report)) {
      state.SkipWithError(("open failed: " + report.error).c_str());
      break;
    }
    state.PauseTiming();
    read = 0;
    if (CPSlide* slide = d->doc->Slides().GetCount() > 0 ? d->doc->Slides().GetAt(0).get() : nullptr)
      read = static_cast<double>(slide->ObjectCount());
    d.reset();
    state.ResumeTiming();
  }
  PerShape(state, shapes);
  state.counters["objects_read"] = read;  // 0 while shape trees are not read
}
// Several iterations at every size (a single one at 10 000 shapes measured the process's first
// touch of fresh memory, which a virtual machine under load makes several times dearer than the
// import itself).
BENCHMARK(BM_ShapesImport)->Arg(100)->Arg(1000)->Arg(10000)->MinTime(3.0)->Unit(benchmark::kMillisecond);

void BM_ShapesExport(benchmark::State& state) {
  static DrawingClasses classes;
  RegisterTextBodyClass();
  const int shapes = static_cast<int>(state.range(0));
  Doc d;
  msoxie::RunReport report;
  if (!msoxie::LoadPresentation(d.site.get(), Package(shapes), &report)) {
    state.SkipWithError(("open failed: " + report.error).c_str());
    return;
  }
  const fs::path out = Package(shapes).parent_path() / ("saved" + std::to_string(shapes) + ".pptx");
  for (auto _ : state) {
    com::IoStatus status;
    if (!msoxie::SavePresentation(d.site.get(), out, &status, &report)) {
      state.SkipWithError(("save failed: " + report.error).c_str());
      break;
    }
  }
  PerShape(state, shapes);
}
BENCHMARK(BM_ShapesExport)->Arg(100)->Arg(1000)->Arg(10000)->MinTime(3.0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
