// PDF export: open a deck, then export it to PDF through the slide view's export command (the page
// loop into the PDF writer), for decks of 10, 50 and 200 slides written by pptxgenjs
// (bench/slide_images_deck.js, the slide-images decks). The peer is LibreOffice's --convert-to pdf of
// the same file in the same run, its bare start-up subtracted.
//
// pptxgenjs is taken from VL_BENCH_NODE_MODULES, or ~/.cache/vlpresent-bench/node_modules; without
// node or the package the benchmarks skip with that message.
//
// Targets: at most 1/3 of the peer's time at 50 and 200 slides; the time per page at 200 slides within
// 1.2 times that at 10 (counters per_page_s and peer_net_s).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Startup.h"
#include "app/UiResources.h"
#include "bench/SlideImagesDeck.h"
#include "bench/PeerTiming.h"
#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/DocIOSite.h"
#include "platform/base/UiServices.h"
#include "platform/framework/ui/Frames.h"
#include "pptx/PackageIO.h"
#include "tests/oracles/Oracles.h"
#include "views/CPSlideView.h"
#include "views/PdfExport.h"

namespace fs = std::filesystem;

namespace {

fs::path WorkDir() {
  static const fs::path dir = slidedeck::MakeWorkDir("vl_pdf_export_bench_");
  return dir;
}

/// Opens the deck into a slide view and exports it; the number of slides.
int Export(const fs::path& deck, const fs::path& pdf) {
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
  DocIOSite site(doc.get());
  if (!msoxie::LoadPresentation(&site, deck)) return 0;
  doc->EnsureSelection();
  int slides = 0;
  {
    CPSlideView view;
    framework::ui::CCreateContext context;
    context.document = doc.get();
    if (!view.Create(context, nullptr)) return 0;
    view.resize(800, 600);
    pdf_export::CPPdfExportDialog::Driver() = [pdf](pdf_export::CPPdfExportDialog& d) {
      d.FileEdit()->setText(QString::fromStdString(pdf.string()));
      return static_cast<int>(QDialog::Accepted);
    };
    view.OnCommand(45080);
    slides = doc->GetSlideCount();
  }
  return slides;
}

void BM_ExportPdf(benchmark::State& state) {
  const int slides = static_cast<int>(state.range(0));
  const fs::path deck = slidedeck::DeckOrSkip(state, WorkDir(), slides);
  if (deck.empty()) return;
  const fs::path pdf = WorkDir() / ("ours" + std::to_string(slides) + ".pdf");
  int written = 0;
  for (auto _ : state) {
    fs::remove(pdf);
    written = Export(deck, pdf);
  }
  if (written != slides || !fs::exists(pdf)) state.SkipWithError("the PDF was not written");
  state.counters["pages"] = written;
  state.counters["per_page_s"] =
      benchmark::Counter(static_cast<double>(slides), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_LibreOfficePdf(benchmark::State& state) {
  const int slides = static_cast<int>(state.range(0));
  if (!peertiming::PeerAvailable(state)) return;
  const fs::path deck = slidedeck::DeckOrSkip(state, WorkDir(), slides);
  if (deck.empty()) return;
  double net = 0;
  for (auto _ : state) {
    oracles::Timing t;
    if (!peertiming::TimePeerConversion(state, deck, "pdf", &t)) return;
    net = t.net();
    state.SetIterationTime(net);
  }
  state.counters["peer_net_s"] = net;
  state.counters["per_page_s"] = net / slides;
}

BENCHMARK(BM_ExportPdf)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_LibreOfficePdf)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  return slidedeck::RunInApplication<QApplication>(argc, argv, "pdf_export_bench", &WorkDir, [] {
    vl::RegisterComponents();
    vl::RegisterUiResources();
    base::SetMessageBoxHost(base::MakeHeadlessMessageBoxHost());
  });
}
