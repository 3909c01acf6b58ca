// Dragging a selection with the slide view's tool: 1, 10 and 50 selected objects over the 200 shapes
// of the painter bench (1 to 10 % of the slide each, 20 shades, 10 pictures of 1024 x 768 pixels, 20
// shadows) on a 720 x 405 point slide, fitted into a 1920 x 1080 view. One iteration is a drag of 100
// pointer moves; each move is the tool's move (the tracker follows the pointer) and the repaint that
// shows it (the composed picture with the selection marks and the tracker's outline). The time
// reported is per move. Median of 5.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cmath>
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
#include "views/CPSelectionStates.h"
#include "views/CPSlideView.h"
#include "views/CPTool.h"

namespace {

constexpr float kSlideW = 720, kSlideH = 405;
constexpr int kMoves = 100;

/// The components are registered before the document is made: it takes its drawing provider then.
struct Registered {
  Registered() { vl::RegisterComponents(); }
};

struct Deck {
  Registered registered;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  CPSlide* slide = nullptr;
  std::filesystem::path folder;
  std::vector<CPSlideObject*> objects;  // in drawing order

  Deck() {
    doc->EnsureSelection();
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    doc->Settings().PageSetup().SetWidth(static_cast<int>(kSlideW));
    doc->Settings().PageSetup().SetHeight(static_cast<int>(kSlideH));
    doc->CreateDefaultMaster();
    CPRef<CPSlide> s = doc->CreateNormalSlide(6);
    slide = s.get();
    doc->InsertSlide(std::move(s), -1);
    doc->GetSelection()->SelectSlide(slide, select_flags::kReplace);
    auto change = doc->ChangeScope();
    AddShapes();
  }
  ~Deck() {
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  }

  void AddShapes() {
    folder = std::filesystem::temp_directory_path() / ("vl-drag-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::vector<std::int32_t> pictures;
    for (int k = 0; k < 10; ++k) {
      std::vector<std::uint8_t> rgb(1024u * 768u * 3u);
      for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>((i * (k + 3) / 7) ^ (i >> 11));
      const auto png = drawing::EncodePng(1024, 768, rgb);
      const auto path = folder / ("picture" + std::to_string(k) + ".png");
      std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                   static_cast<std::streamsize>(png.size()));
      pictures.push_back(doc->AddPictureFile(path));
    }
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> share(0.01, 0.10), aspect(0.5, 2.0), unit(0, 1);
    for (int i = 0; i < 200; ++i) {
      const double area = share(rng) * kSlideW * kSlideH, a = aspect(rng);
      const double w = std::min<double>(kSlideW, std::sqrt(area * a)), h = std::min<double>(kSlideH, area / w);
      const double l = unit(rng) * (kSlideW - w), t = unit(rng) * (kSlideH - h);
      const CPRectF r(float(l), float(t), float(l + w), float(t + h));
      CPRef<CPSlideObject> o;
      slide->CreateObjectWithBounds(o, i < 10 ? 75 : (i % 3 == 0 ? 3 : 1), &r, 0);
      if (!o) continue;
      if (i % 7 == 0) o->SetRotation(float(unit(rng) * 360));
      ComRef<IAttributeSet> set;
      o->ClientDrawing()->GetAttributes(set.Receive());
      set->SetValue(drawing::prop::kFillColor, static_cast<std::int32_t>(rng() & 0xFFFFFF));
      set->SetValue(drawing::prop::kLineWidth, drawing::prop::FloatBits(1.5f));
      if (i < 10) set->SetValue(drawing::prop::kPictureId, pictures[static_cast<std::size_t>(i)]);
      if (i >= 10 && i < 30) {
        set->SetValue(drawing::prop::kFillType, i % 4 == 0 ? 5 : 7);
        set->SetValue(drawing::prop::kFillBackColor, static_cast<std::int32_t>(rng() & 0xFFFFFF));
        set->SetValue(395, static_cast<std::int32_t>(unit(rng) * 360 * 65536));
      }
      if (i >= 30 && i < 50) {
        set->SetValue(drawing::prop::kShadow, 1);
        set->SetValue(517, drawing::prop::FloatBits(4));
        set->SetValue(518, drawing::prop::FloatBits(4));
      }
      objects.push_back(o.get());
      slide->AppendObject(std::move(o));
    }
  }
};

struct Window {
  Deck deck;
  CPSlideView view;
  gfx::Bitmap target;
  std::unique_ptr<gfx::Dc> dc;
  Window(int w, int h) : target(w, h) {
    framework::ui::CCreateContext context;
    context.document = deck.doc.get();
    view.Create(context, nullptr);
    view.resize(w, h);
    view.show();
    QApplication::processEvents();
    view.OnInitialUpdate();
    dc = gfx::Dc::ForBitmap(target);
    view.PaintTo(*dc);  // the first paint decodes the pictures and notes the outlines
  }
};

void BM_DragSelection(benchmark::State& state) {
  const int selected = static_cast<int>(state.range(0));
  Window window(1920, 1080);
  CPSelection* selection = window.deck.doc->GetSelection();
  CPTool& tool = window.view.Tool();
  // The topmost objects are selected, and the drag starts at the centre of the topmost one, where
  // nothing covers it.
  const auto& objects = window.deck.objects;
  for (int i = 0; i < selected; ++i)
    selection->SelectObject(objects[objects.size() - 1 - static_cast<std::size_t>(i)], i == 0 ? select_flags::kReplace
                                                                                                 : select_flags::kAdd);
  window.view.PaintTo(*window.dc);
  std::int64_t moves = 0;
  bool tracked = true;
  for (auto _ : state) {
    const CPPointF start = objects.back()->GetBounds().Center();
    tool.OnLButtonDown(view_keys::kLeftButton, start.x, start.y);
    const auto began = std::chrono::steady_clock::now();
    for (int m = 1; m <= kMoves; ++m) {
      // Out and back along a loop, so that the selection ends where it began.
      const double a = 2 * 3.14159265358979 * m / kMoves;
      const float x = start.x + static_cast<float>(60 * std::sin(a)), y = start.y + static_cast<float>(30 * (1 - std::cos(a)));
      tool.OnMouseMove(view_keys::kLeftButton, x, y);
      tracked = tracked && tool.GetState() == CPTransformState::GetInstance();
      window.view.PaintTo(*window.dc);
    }
    const auto ended = std::chrono::steady_clock::now();
    tool.OnLButtonUp(0, start.x, start.y);
    state.SetIterationTime(std::chrono::duration<double>(ended - began).count() / kMoves);
    moves += kMoves;
  }
  state.counters["selected"] = static_cast<double>(selection->GetObjectCount());
  state.counters["moves"] = static_cast<double>(moves);
  state.counters["tracked"] = tracked ? 1 : 0;  // every move went to the selection's tracker
}
BENCHMARK(BM_DragSelection)
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
