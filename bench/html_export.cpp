// HTML export: the decks of the slide-images bench (bench/slide_images_deck.js, written by pptxgenjs)
// at 10, 50 and 200 slides, opened once, then exported as web pages with the wizard's defaults (JPG
// pictures of 800 x 600, thumbnails of 100 x 100, the "Board" template, "Slide n of N") through the
// HTML writer over the document (the time in its pictures and thumbnails counted apart), beside the image export of the same slides at the same size
// (CPSaveToImageManager, every slide as JPG), in the same run. Each is run three times, alternately,
// each from cold paint caches (decoded pictures, kept coverage); the medians are reported.
//
// pptxgenjs is taken from VL_BENCH_NODE_MODULES, or ~/.cache/vlpresent-bench/node_modules; without
// node or the package the benchmarks skip with that message.
//
// Targets: the whole HTML export within 1.2 times the image export plus 5 ms a page (counters html_s,
// image_s, target_s and within, 1 when met); the time per slide at 200 slides within 1.2 times that at
// 10 (per_slide_s).
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "bench/SlideImagesDeck.h"
#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/DocIOSite.h"
#include "export/HtmlDocumentSource.h"
#include "objects/CPSaveToImageManager.h"
#include "platform/base/Paths.h"
#include "platform/base/UiServices.h"
#include "platform/base/Utf.h"
#include "platform/drawing/paint/DrawContext.h"
#include "platform/html/HtmlWriter.h"
#include "pptx/PackageIO.h"

namespace fs = std::filesystem;

namespace {

fs::path WorkDir() {
  static const fs::path dir = slidedeck::MakeWorkDir("vl_html_export_bench_");
  return dir;
}

/// The wizard's defaults for an export to `folder`/index.html.
HtmlExportSettings Defaults(const fs::path& folder, const fs::path& deck) {
  HtmlExportSettings s;
  SetWizardDefaults(s);
  s.exportCode = 5;
  const std::string templates = VL_TEMPLATE_DIR "/";
  s.templateRoot = base::Utf8ToUtf16(templates);
  s.templateFolder = base::Utf8ToUtf16(templates + "Board/");
  s.pageExtension = u"html";
  s.outputPath = base::Utf8ToUtf16((folder / "index.html").string());
  s.documentPath = base::Utf8ToUtf16(deck.string());
  return s;
}

double Seconds(std::chrono::steady_clock::time_point since);

/// The document source with the time spent in its pictures and thumbnails counted.
class TimedSource final : public html::IHtmlSource {
public:
  explicit TimedSource(html::IHtmlSource& inner) : inner_(inner) {}
  int SlideCount() const override { return inner_.SlideCount(); }
  std::u16string SlideTitle(int i) const override { return inner_.SlideTitle(i); }
  std::vector<std::u16string> SlideTexts(int i) const override { return inner_.SlideTexts(i); }
  std::u16string SlideNotes(int i) const override { return inner_.SlideNotes(i); }
  bool IsSlideHidden(int i) const override { return inner_.IsSlideHidden(i); }
  void SlideSize(double& w, double& h) const override { inner_.SlideSize(w, h); }
  std::array<std::uint32_t, 5> SchemeColors() const override { return inner_.SchemeColors(); }
  bool WriteSlidePicture(int i, const fs::path& path, int w, int h, std::uint32_t format, std::string& reason) override {
    const auto start = std::chrono::steady_clock::now();
    const bool ok = inner_.WriteSlidePicture(i, path, w, h, format, reason);
    pictures += Seconds(start);
    return ok;
  }
  bool WriteSlideThumbnail(int i, const fs::path& path, int w, int h, std::uint32_t format, std::string& reason) override {
    const auto start = std::chrono::steady_clock::now();
    const bool ok = inner_.WriteSlideThumbnail(i, path, w, h, format, reason);
    thumbnails += Seconds(start);
    return ok;
  }
  double pictures = 0, thumbnails = 0;

private:
  html::IHtmlSource& inner_;
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void BM_HtmlExport(benchmark::State& state) {
  const int slides = static_cast<int>(state.range(0));
  const fs::path deck = slidedeck::DeckOrSkip(state, WorkDir(), slides);
  if (deck.empty()) return;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
  DocIOSite site(doc.get());
  if (!msoxie::LoadPresentation(&site, deck) || doc->GetSlideCount() != slides) {
    state.SkipWithError("the deck did not open");
    return;
  }
  constexpr int kRounds = 3;
  std::vector<double> html, image, pictureTimes, thumbnailTimes;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      const fs::path pictures = WorkDir() / ("images" + std::to_string(slides));
      fs::remove_all(pictures);
      fs::create_directories(pictures);
      // Each export starts with cold paint caches, as the first export after opening does.
      drawing::paint::ClearPaintCaches();
      auto start = std::chrono::steady_clock::now();
      {
        CPSaveToImageManager manager(800, 600);
        if (!manager.SaveAllSlides(doc.get(), base::PathToText(pictures) + u"/", u"Slide", u".jpg")) {
          state.SkipWithError("the image export failed");
          return;
        }
      }
      image.push_back(Seconds(start));

      const fs::path output = WorkDir() / ("site" + std::to_string(slides));
      fs::remove_all(output);
      const HtmlExportSettings settings = Defaults(output, deck);
      drawing::paint::ClearPaintCaches();
      start = std::chrono::steady_clock::now();
      {
        HtmlExportUI::CHtmlDocumentSource document(*doc);
        TimedSource source(document);
        auto writer = html::CreateHtmlWriter();
        writer->setSource(source);
        if (writer->exportHtml(settings) != 0) {
          const std::string message = base::Utf16ToUtf8(writer->lastResult().Message());
          state.SkipWithError(message.c_str());
          return;
        }
        pictureTimes.push_back(source.pictures);
        thumbnailTimes.push_back(source.thumbnails);
      }
      html.push_back(Seconds(start));
      if (!fs::exists(output / ("slide" + std::to_string(slides) + ".html"))) {
        state.SkipWithError("the last slide page was not written");
        return;
      }
    }
    state.SetIterationTime(Median(html));
  }
  const double h = Median(html), i = Median(image), target = 1.2 * i + 0.005 * slides;
  state.counters["html_s"] = h;
  state.counters["image_s"] = i;
  state.counters["target_s"] = target;
  state.counters["within"] = h <= target ? 1 : 0;
  state.counters["per_slide_s"] = h / slides;
  state.counters["pictures_s"] = Median(pictureTimes);
  state.counters["thumbnails_s"] = Median(thumbnailTimes);
  state.counters["image_per_slide_s"] = i / slides;
}

BENCHMARK(BM_HtmlExport)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  return slidedeck::RunInApplication<QApplication>(argc, argv, "html_export_bench", &WorkDir, [] {
    vl::RegisterComponents();
    base::SetMessageBoxHost(base::MakeHeadlessMessageBoxHost());
  });
}
