// The slide editing view's paint at three window sizes (1280 x 720, 1920 x 1080, 2560 x 1440) over
// three slides of 720 x 405 points, fitted: an empty slide, the 200 shapes of the painter bench
// (1 to 10 % of the slide each, 20 shades, 10 pictures of 1024 x 768 pixels, 20 shadows) and 20 text
// boxes of 200 characters. "Repaint" is an ordinary paint (the cache copied, selection marks and
// feedback on top, one copy to the window); "Rebuild" marks the slide cache dirty first, so the
// desk, the slide, the grid and the guides are drawn again. Median of 20.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "objects/CPSelection.h"
#include "objects/CPSlideObject.h"
#include "platform/drawing/ImageHeaders.h"
#include "platform/drawing/PropertyIds.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Dc.h"
#include "text/CPText.h"
#include "views/CPSlideView.h"

namespace {

// Page setup and shape placement both read these, so random shapes follow a changed slide size.
// The text grid in AddText does not: its offsets are literals that fit 720 x 405.
constexpr float kSlideW = 720, kSlideH = 405;

enum class Content { Empty, Shapes, Text };

IAttributeSet* AttributesOf(CPSlideObject* o) {
  IAttributeSet* a = nullptr;
  o->ClientDrawing()->GetAttributes(&a);
  return a;
}

// The components are registered before the document exists, so that it finds its drawing provider.
struct Registered {
  Registered() { vl::RegisterComponents(); }
};

// Members initialise in declaration order, which is what runs the registration ahead of doc; keep
// registered first.
struct Deck {
  Registered registered;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  CPSlide* slide = nullptr;
  std::filesystem::path folder;

  explicit Deck(Content content) {
    doc->EnsureSelection();
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    doc->Settings().PageSetup().SetWidth(static_cast<int>(kSlideW));
    doc->Settings().PageSetup().SetHeight(static_cast<int>(kSlideH));
    doc->CreateDefaultMaster();
    CPRef<CPSlide> s = doc->CreateNormalSlide(6);
    slide = s.get();
    doc->InsertSlide(std::move(s), -1);
    doc->GetSelection()->SelectSlide(slide, select_flags::kReplace);
    // Held in a named local so that it lasts to the end of the constructor and covers everything
    // AddShapes or AddText adds.
    auto change = doc->ChangeScope();
    if (content == Content::Shapes) AddShapes();
    if (content == Content::Text) AddText();
  }
  // The picture files stay on disk as long as the deck lives. The error_code overload reports a
  // failed removal through ec instead of throwing out of the destructor; folder is empty unless
  // AddShapes ran.
  ~Deck() {
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  }

  void AddShapes() {
    folder = std::filesystem::temp_directory_path() / ("vl-view-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::vector<std::int32_t> pictures;
    for (int k = 0; k < 10; ++k) {
      std::vector<std::uint8_t> rgb(1024u * 768u * 3u);
      // Each k gives a different slope, so the ten pictures differ. For k = 0 and i = 2100: 2100 *
      // 3 / 7 = 900, xor 1 gives 901, and the cast keeps 133.
      for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>((i * (k + 3) / 7) ^ (i >> 11));
      const auto png = drawing::EncodePng(1024, 768, rgb);
      const auto path = folder / ("picture" + std::to_string(k) + ".png");
      // The temporary stream closes at the end of this statement, so the file is complete before
      // AddPictureFile gets its path.
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                   static_cast<std::streamsize>(png.size()));
      pictures.push_back(doc->AddPictureFile(path));
    }
    // The fixed seed repeats the same shapes in every run. Colours, positions and rotations share
    // this generator, so one added or dropped draw changes all the shapes after it.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> share(0.01, 0.10), aspect(0.5, 2.0), unit(0, 1);
    for (int i = 0; i < 200; ++i) {
      const double area = share(rng) * kSlideW * kSlideH, a = aspect(rng);
      // Solves w * h = area with w / h = a. A share of 0.05 is 14580 square points; with a = 1.25,
      // w = sqrt(18225) = 135 and h = 108. With the present ranges neither side exceeds about 242,
      // so the clamps matter only if the ranges grow.
      const double w = std::min<double>(kSlideW, std::sqrt(area * a)), h = std::min<double>(kSlideH, area / w);
      const double l = unit(rng) * (kSlideW - w), t = unit(rng) * (kSlideH - h);
      const CPRectF r(float(l), float(t), float(l + w), float(t + h));
      CPRef<CPSlideObject> o;
      // The first ten objects are of type 75 and get a picture id below; after them, indices
      // divisible by 3 get type 3 and the others type 1.
      slide->CreateObjectWithBounds(o, i < 10 ? 75 : (i % 3 == 0 ? 3 : 1), &r, 0);
      if (!o) continue;
      if (i % 7 == 0) o->SetRotation(float(unit(rng) * 360));
      ComRef<IAttributeSet> set(AttributesOf(o.get()));
      set->SetValue(drawing::prop::kFillColor, static_cast<std::int32_t>(rng() & 0xFFFFFF));
      set->SetValue(drawing::prop::kLineWidth, drawing::prop::FloatBits(1.5f));
      if (i < 10) set->SetValue(drawing::prop::kPictureId, pictures[static_cast<std::size_t>(i)]);
      // The index bands do not overlap: 0 to 9 pictures, 10 to 29 shades, 30 to 49 shadows, and
      // the rest keep a plain colour.
      if (i >= 10 && i < 30) {
        set->SetValue(drawing::prop::kFillType, i % 4 == 0 ? 5 : 7);
        set->SetValue(drawing::prop::kFillBackColor, static_cast<std::int32_t>(rng() & 0xFFFFFF));
        // 16.16 fixed point: 90 is stored as 5898240, and the top of the range, 23592960, still
        // fits 32 bits.
        set->SetValue(395, static_cast<std::int32_t>(unit(rng) * 360 * 65536));
      }
      if (i >= 30 && i < 50) {
        set->SetValue(drawing::prop::kShadow, 1);
        set->SetValue(517, drawing::prop::FloatBits(4));
        set->SetValue(518, drawing::prop::FloatBits(4));
      }
      slide->AppendObject(std::move(o));
    }
  }

  void AddText() {
    const std::u16string words = u"The quick brown fox jumps over the lazy dog; ";
    std::u16string text;
    while (text.size() < 200) text += words;
    // The phrase has 45 characters, so the loop stops at 225 and this cuts the text to exactly
    // 200.
    text.resize(200);
    for (int i = 0; i < 20; ++i) {
      const float col = static_cast<float>(i % 4), row = static_cast<float>(i / 4);
      // Four columns by five rows. The last box, i = 19, has col 3 and row 4 and spans 541 to 711
      // by 322 to 392, inside the slide.
      const CPRectF r(10 + col * 177, 10 + row * 78, 180 + col * 177, 80 + row * 78);
      CPRef<CPSlideObject> o;
      slide->CreateObjectWithBounds(o, 202, &r, 0);
      if (!o) continue;
      o->PrepareTextEntry();
      if (auto* body = dynamic_cast<CPText*>(o->GetText())) body->SetText(text);
      slide->AppendObject(std::move(o));
    }
  }
};

// Destruction runs in reverse order: dc goes before the bitmap it draws on, and the view before
// the deck whose document it shows.
struct Window {
  Deck deck;
  CPSlideView view;
  gfx::Bitmap target;
  std::unique_ptr<gfx::Dc> dc;
  Window(Content content, int w, int h) : deck(content), target(w, h) {
    framework::ui::CCreateContext context;
    context.document = deck.doc.get();
    view.Create(context, nullptr);
    view.resize(w, h);
    view.show();
    QApplication::processEvents();
    view.OnInitialUpdate();
    dc = gfx::Dc::ForBitmap(target);
    view.PaintTo(*dc);  // the first paint decodes the pictures and notes the outlines
    // Rebuilds once more after the pictures are decoded, so the timed loop starts from a warm view
    // in both modes.
    view.InvalidateSlide(false, 1);
    view.PaintTo(*dc);
  }
};

void Run(benchmark::State& state, Content content, bool rebuild) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Window window(content, w, h);
  for (auto _ : state) {
    // Inside the timed loop, so a rebuild figure includes the cost of the invalidation.
    if (rebuild) window.view.InvalidateSlide(false, 1);
    window.view.PaintTo(*window.dc);
  }
  state.counters["rebuilds"] = window.view.CacheRebuilds();
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({1280, 720})->Args({1920, 1080})->Args({2560, 1440});
  // Each repetition averages five paints, so the reported median is taken over 20 such averages,
  // not over single paints.
  b->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(20)->ReportAggregatesOnly(true);
}

void BM_RepaintEmpty(benchmark::State& s) { Run(s, Content::Empty, false); }
void BM_RepaintShapes(benchmark::State& s) { Run(s, Content::Shapes, false); }
void BM_RepaintText(benchmark::State& s) { Run(s, Content::Text, false); }
void BM_RebuildEmpty(benchmark::State& s) { Run(s, Content::Empty, true); }
void BM_RebuildShapes(benchmark::State& s) { Run(s, Content::Shapes, true); }
void BM_RebuildText(benchmark::State& s) { Run(s, Content::Text, true); }
BENCHMARK(BM_RepaintEmpty)->Apply(Sizes);
BENCHMARK(BM_RepaintShapes)->Apply(Sizes);
BENCHMARK(BM_RepaintText)->Apply(Sizes);
BENCHMARK(BM_RebuildEmpty)->Apply(Sizes);
BENCHMARK(BM_RebuildShapes)->Apply(Sizes);
BENCHMARK(BM_RebuildText)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
  // Must precede QApplication, which picks its platform plugin on construction. A value already
  // set in the environment wins, for instance to paint on a real display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
