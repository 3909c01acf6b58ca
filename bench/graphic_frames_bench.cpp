// Tables of 10 x 10, 50 x 50 and 200 x 200 cells (each cell a paragraph of two runs, a style with
// bands and lines) and a diagram drawing of 100, 1000 and 10 000 shapes, in packages the fixture
// writes as XML text: microseconds per cell ("us_per_cell") and per drawing shape ("us_per_shape")
// to import the package into the model (linear when the figure at the largest size stays near the
// one at the smallest). The GUI application is there, as in the program, so that the cells' text is
// laid out to size the rows.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder

#include <benchmark/benchmark.h>

#include <QGuiApplication>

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
#include "text/CPText.h"
#include "tests/oracles/PackageWriter.h"

namespace fs = std::filesystem;

namespace {

// Only the diagram parts declare this namespace themselves; the table markup uses the a: prefix
// undeclared and relies on the slide around it to bind it.
const std::string kA = "http://schemas.openxmlformats.org/drawingml/2006/main";

// `side` becomes the element's own name, opening and closing, so it has to be one of the border
// elements of a:tcBdr. The width is in EMU: 12700 is one point.
std::string Line(const char* side) {
  return std::string("<a:") + side + "><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln></a:" + side + ">";
}

// The schema fixes the order here: text style before cell style, and borders before fill. `rgb`
// goes in as it is, so it must be six hex digits without a #.
std::string TablePart(const char* name, const char* rgb) {
  return std::string("<a:") + name + "><a:tcTxStyle b=\"on\"/><a:tcStyle><a:tcBdr>" + Line("left") + Line("right") +
         Line("top") + Line("bottom") + "</a:tcBdr><a:fill><a:solidFill><a:srgbClr val=\"" + rgb +
         "\"/></a:solidFill></a:fill></a:tcStyle></a:" + name + ">";
}

// The style is written inline in a:tblPr, so the table needs no separate table styles part. `n`
// must be above zero, as the slide's size is divided by it.
std::string TableSlide(int n) {
  std::string t = "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"2\" name=\"t\"/><p:cNvGraphicFramePr/><p:nvPr/>"
                  "</p:nvGraphicFramePr><p:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"9144000\" cy=\"6858000\"/></p:xfrm>"
                  "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl>"
                  "<a:tblPr firstRow=\"1\" bandRow=\"1\"><a:tableStyle styleId=\"{B}\" styleName=\"b\">" +
                  TablePart("wholeTbl", "EEEEEE") + TablePart("band1H", "DDDDDD") + TablePart("firstRow", "4F81BD") +
                  "</a:tableStyle></a:tblPr><a:tblGrid>";
  // The cast comes first so that the product is computed in size_t. The 260 bytes per cell exceed
  // the roughly 200 that a cell takes, so the string does not regrow while the rows are added.
  t.reserve(static_cast<std::size_t>(n) * n * 260);
  // Whole EMU: 200 columns give 45720 each and 200 rows 34290. The three sizes in use divide
  // evenly; another `n` could lose a remainder.
  const std::string w = std::to_string(9144000 / n), h = std::to_string(6858000 / n);
  for (int j = 0; j < n; ++j) t += "<a:gridCol w=\"" + w + "\"/>";
  t += "</a:tblGrid>";
  for (int i = 0; i < n; ++i) {
    t += "<a:tr h=\"" + h + "\">";
    // As many cells per row as there are a:gridCol entries. Numbering runs on across rows: with n
    // = 10, row 3, column 4 reads "Cell 34".
    for (int j = 0; j < n; ++j)
      t += "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\" sz=\"800\"/><a:t>Cell</a:t></a:r>"
           "<a:r><a:rPr lang=\"en-US\" sz=\"800\" i=\"1\"/><a:t> " + std::to_string(i * n + j) +
           "</a:t></a:r></a:p></a:txBody><a:tcPr/></a:tc>";
    t += "</a:tr>";
  }
  return t + "</a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
}

std::string Drawing(int shapes) {
  std::string d = "<dsp:drawing xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\" xmlns:a=\"" + kA +
                  "\"><dsp:spTree><dsp:nvGrpSpPr><dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvGrpSpPr/></dsp:nvGrpSpPr><dsp:grpSpPr/>";
  d.reserve(static_cast<std::size_t>(shapes) * 600);
  // Shapes step right by 9144 EMU, 900 to a row, then down by 6858: shape 1000 lies at x = 914400,
  // y = 6858. They overlap heavily, but even the last place of a row ends at 9134856, inside the
  // frame's width of 9144000.
  for (int i = 0; i < shapes; ++i)
    d += "<dsp:sp modelId=\"{" + std::to_string(i) + "}\"><dsp:nvSpPr><dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvSpPr/></dsp:nvSpPr>"
         "<dsp:spPr><a:xfrm><a:off x=\"" + std::to_string(9144LL * (i % 900)) + "\" y=\"" + std::to_string(6858LL * ((i / 900) % 900)) +
         "\"/><a:ext cx=\"914400\" cy=\"457200\"/></a:xfrm><a:prstGeom prst=\"roundRect\"><a:avLst/></a:prstGeom>"
         "<a:solidFill><a:srgbClr val=\"4F81BD\"/></a:solidFill></dsp:spPr><dsp:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r>"
         "<a:rPr lang=\"en-US\" sz=\"1400\"/><a:t>Step " + std::to_string(i) + "</a:t></a:r></a:p></dsp:txBody></dsp:sp>";
  return d + "</dsp:spTree></dsp:drawing>";
}

// Writes each package once per process and then returns the stored path, since the library may
// call a benchmark function several times while it settles the iteration count.
const fs::path& Package(const std::string& kind, int size) {
  static std::map<std::string, fs::path> files;
  const std::string key = kind + std::to_string(size);
  if (auto it = files.find(key); it != files.end()) return it->second;
  const fs::path dir = fs::temp_directory_path() / ("vl-frames-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / (key + ".pptx");
  oracles::DeckSpec deck;
  if (kind == "table") {
    deck.slides = {TableSlide(size)};
  } else {
    // The frame holds no shapes, only relationship ids. The schema requires all four, so layout,
    // style and colours simply repeat the id of the data part.
    deck.slides = {"<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"2\" name=\"d\"/><p:cNvGraphicFramePr/><p:nvPr/>"
                   "</p:nvGraphicFramePr><p:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"9144000\" cy=\"6858000\"/></p:xfrm>"
                   "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\">"
                   "<dgm:relIds xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" r:dm=\"rIdDm\" "
                   "r:lo=\"rIdDm\" r:qs=\"rIdDm\" r:cs=\"rIdDm\"/></a:graphicData></a:graphic></p:graphicFrame>"};
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // Targets are relative to the slide's folder and must match the two part names used as keys
    // below.
    deck.slideRels = {"<Relationship Id=\"rIdDm\" Type=\"" + rel + "diagramData\" Target=\"../diagrams/data1.xml\"/>"
                      "<Relationship Id=\"rIdDr\" Type=\"http://schemas.microsoft.com/office/2007/relationships/diagramDrawing\" "
                      "Target=\"../diagrams/drawing1.xml\"/>"};
    // The point and connection lists are empty; the shapes are reached through relId, which names
    // the slide's relationship to the drawing part.
    deck.media["ppt/diagrams/data1.xml"] =
        "<dgm:dataModel xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" xmlns:a=\"" + kA +
        "\"><dgm:ptLst/><dgm:cxnLst/><dgm:bg/><dgm:whole/><dgm:extLst><a:ext uri=\"x\"><dsp:dataModelExt "
        "xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\" relId=\"rIdDr\" minVer=\"x\"/></a:ext>"
        "</dgm:extLst></dgm:dataModel>";
    deck.media["ppt/diagrams/drawing1.xml"] = Drawing(size);
  }
  oracles::WritePresentation(file, deck);
  // The assignment yields the map's own element, so the returned reference outlives the local
  // path, and later insertions do not move it.
  return files[key] = file;
}

// Member order matters: `site` is built on a raw pointer to `doc` and, being declared later, is
// destroyed first.
struct Doc {
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  std::unique_ptr<DocIOSite> site;
  Doc() {
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    site = std::make_unique<DocIOSite>(doc.get());
  }
};

// Times LoadPresentation alone: the package is written before the loop, and each document is built
// and destroyed with the clock paused.
void Import(benchmark::State& state, const std::string& kind, int size, int units, const char* counter) {
  static DrawingClasses classes;
  RegisterTextBodyClass();
  const fs::path& file = Package(kind, size);
  double objects = 0;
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
    // Read before the reset below, while the document still holds the slide. With no slides the
    // count keeps its former value.
    if (CPSlide* slide = d->doc->Slides().GetCount() > 0 ? d->doc->Slides().GetAt(0).get() : nullptr)
      objects = static_cast<double>(slide->ObjectCount());
    d.reset();
    state.ResumeTiming();
  }
  // The rate divides by the measured seconds and the inversion turns it over, giving microseconds
  // per unit: 50 imports of 100 cells in 0.1 s make 0.005 / 0.1 = 0.05, inverted 20.
  state.counters[counter] = benchmark::Counter(static_cast<double>(state.iterations()) * units * 1e-6,
                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["objects"] = objects;
}

void BM_TableImport(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Import(state, "table", n, n * n, "us_per_cell");
}
BENCHMARK(BM_TableImport)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_DiagramImport(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Import(state, "diagram", n, n, "us_per_shape");
}
BENCHMARK(BM_DiagramImport)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The platform plugin is chosen when the application is constructed, so the default has to be
  // set before; a value already in the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);  // fonts need it
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
