// LibreOffice's own times for whole conversions, the reference that benches of our open, render and
// export paths are read against. Each measurement is one soffice process without the cache; the
// bare start-up (an empty deck) is measured in the same run and reported beside it, and the
// benchmark's time is the net conversion.
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <algorithm>
#include <string>

#include "tests/oracles/Oracles.h"

namespace {

// A flat ODF presentation of `slides` pages, each with a title and a filled shape.
std::string Deck(int slides) {
  std::string pages;
  for (int i = 0; i < slides; ++i)
    pages += "<draw:page draw:name=\"p" + std::to_string(i) +
             "\" draw:master-page-name=\"M\"><draw:rect draw:style-name=\"g\" svg:x=\"2cm\" svg:y=\"4cm\" "
             "svg:width=\"10cm\" svg:height=\"6cm\"/><draw:frame svg:x=\"2cm\" svg:y=\"1cm\" svg:width=\"20cm\" "
             "svg:height=\"2cm\"><draw:text-box><text:p>Slide " +
             std::to_string(i + 1) + " of the bench deck</text:p></draw:text-box></draw:frame></draw:page>";
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.presentation"><office:styles/>
 <office:automatic-styles><style:page-layout style:name="PM"><style:page-layout-properties fo:page-width="25.4cm"
 fo:page-height="19.05cm"/></style:page-layout><style:style style:name="g" style:family="graphic">
 <style:graphic-properties draw:fill="solid" draw:fill-color="#4472c4"/></style:style></office:automatic-styles>
 <office:master-styles><style:master-page style:name="M" style:page-layout-name="PM"/></office:master-styles>
 <office:body><office:presentation>)" +
         pages + "</office:presentation></office:body></office:document>\n";
}

void BM_LibreOfficeConvert(benchmark::State& state, const char* target) {
  if (auto why = oracles::LibreOfficeUnavailable()) {
    state.SkipWithError(why->c_str());
    return;
  }
  const int slides = int(state.range(0));
  const auto file = oracles::WriteFixture(oracles::TestOutputDir() / "oracle-bench",
                                          "deck" + std::to_string(slides) + ".fodp", Deck(slides));
  for (auto _ : state) {
    const oracles::Timing t = oracles::TimeConversion(file, target);
    if (!t.ok) {
      state.SkipWithError(t.message.c_str());
      return;
    }
    state.SetIterationTime(std::max(0.0, t.net()));  // on a busy machine the two start-ups can differ by more
    state.counters["whole_s"] = t.seconds;
    state.counters["startup_s"] = t.startup;
  }
}
BENCHMARK_CAPTURE(BM_LibreOfficeConvert, pptx, "pptx")->Arg(10)->Arg(100)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LibreOfficeConvert, pdf, "pdf")->Arg(10)->Arg(100)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
