// The thumbnail list's renders over a presentation built here through the model: 50, 150 and 300
// slides rotating six kinds (a title; six bulleted paragraphs; 24 preset shapes; a 1024 x 768
// picture; 48 text cells; a gradient background with a chart picture), rendered on the calling
// thread (one core) at 180 x 127 (the sorter at zoom 0.75) and 100 x 75 (the pane, fitted to a client
// width of 120). The time per thumbnail is the render of all slides divided by their number; "first"
// is the time from the release of a held list (what the host view does on the open hint) to the
// first thumbnail stored by the worker.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Startup.h"
#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "objects/CPSelection.h"
#include "objects/CPSlideObject.h"
#include "platform/drawing/ImageHeaders.h"
#include "platform/drawing/PropertyIds.h"
#include "platform/drawing/paint/DrawContext.h"
#include "text/CPText.h"
#include "views/CPListCtrl.h"

namespace {

// A member of this type placed first in a struct runs the registration before the members after it
// are built, as Deck needs for its document.
struct Registered {
  Registered() { vl::RegisterComponents(); }
};

IAttributeSet* AttributesOf(CPSlideObject* o) {
  IAttributeSet* a = nullptr;
  o->ClientDrawing()->GetAttributes(&a);
  return a;
}

// Writes a generated picture to the folder and returns the id the document gives it, which Picture
// later sets on a shape.
std::int32_t AddPng(CPDoc& doc, const std::filesystem::path& folder, const std::string& name, int w, int h, int seed) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3u);
  // A repeatable pattern that varies by byte and by seed, so the two pictures differ: byte 700 is
  // 144 with seed 1 (400 modulo 256) and 32 with seed 5 (800 modulo 256).
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>((i * (seed + 3) / 7) ^ (i >> 11));
  const auto png = drawing::EncodePng(w, h, rgb);
  const auto path = folder / name;
  // The temporary stream is closed at the end of this statement, so the file is complete when the
  // document opens it on the next line.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return doc.AddPictureFile(path);
}

struct Deck {
  Registered registered;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  std::filesystem::path folder;
  std::int32_t photo = -1, chart = -1;

  explicit Deck(int count) {
    folder = std::filesystem::temp_directory_path() / ("vl-thumb-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    doc->EnsureSelection();
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    doc->CreateDefaultMaster();
    photo = AddPng(*doc, folder, "photo.png", 1024, 768, 1);
    chart = AddPng(*doc, folder, "chart.png", 600, 400, 5);
    for (int i = 0; i < count; ++i) {
      CPRef<CPSlide> s = doc->CreateNormalSlide(i % 6 == 0 ? 0 : 1000);
      // The plain pointer is taken before the reference moves into the document; the shapes below
      // are added through it.
      CPSlide* slide = s.get();
      doc->InsertSlide(std::move(s), -1);
      // The scope lasts to the end of the loop body, so everything put on one slide falls within
      // one change.
      auto change = doc->ChangeScope();
      // With 50 slides the first two kinds occur nine times and the others eight; 150 and 300
      // divide evenly, giving 25 and 50 of each.
      switch (i % 6) {
        case 0: Text(slide, CPRectF(60, 150, 660, 300), u"Quarterly review of the thumbnail list"); break;
        case 1: {
          std::u16string bullets;
          for (int k = 0; k < 6; ++k) bullets += u"A bulleted paragraph with a few words in it\r";
          Text(slide, CPRectF(50, 80, 670, 500), bullets);
          break;
        }
        case 2:
          // Six columns by four rows, with shape types 1 to 24. The last one, k = 23, has its
          // corner at 580, 400 and the fill 0xA3A5D7; no colour byte overflows into the next on
          // the way.
          for (int k = 0; k < 24; ++k) {
            const float x = 30.0f + (k % 6) * 110, y = 40.0f + (k / 6) * 120;
            Shape(slide, 1 + k, CPRectF(x, y, x + 90, y + 100), 0x3060C0 + k * 0x050301);
          }
          break;
        case 3: Picture(slide, CPRectF(40, 30, 680, 510), photo); break;
        case 4:
          // Six columns by eight rows; the last cell, k = 47, starts at 585, 454. The letters
          // start again at A from k = 26.
          for (int k = 0; k < 48; ++k) {
            const float x = 20.0f + (k % 6) * 113, y = 20.0f + (k / 6) * 62;
            Text(slide, CPRectF(x, y, x + 110, y + 60), u"Cell " + std::u16string(1, static_cast<char16_t>(u'A' + k % 26)));
          }
          break;
        case 5: {
          IAttributeSet* bg = nullptr;
          com::CreateInstance(drawing::CLSID_AttributeSet, &bg);
          bg->SetValue(drawing::prop::kFillType, 7);
          bg->SetValue(drawing::prop::kFillColor, 0x804020);
          bg->SetValue(drawing::prop::kFillBackColor, 0xF0E0C0);
          bg->SetValue(443, 1);
          slide->SetBackground(bg);
          Picture(slide, CPRectF(110, 90, 610, 450), chart);
          break;
        }
      }
    }
  }
  ~Deck() {
    // With an error code the removal cannot throw on a file system error, which would end the
    // program if it left the destructor.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  // Text, Shape and Picture share one order: create, leave if no object came back, set the
  // content, then append. The append comes last because it moves the reference away.
  void Text(CPSlide* slide, const CPRectF& r, const std::u16string& text) {
    CPRef<CPSlideObject> o;
    slide->CreateObjectWithBounds(o, 202, &r, 0);
    if (!o) return;
    o->PrepareTextEntry();
    if (auto* body = dynamic_cast<CPText*>(o->GetText())) body->SetText(text);
    slide->AppendObject(std::move(o));
  }
  void Shape(CPSlide* slide, std::int32_t type, const CPRectF& r, std::int32_t fill) {
    CPRef<CPSlideObject> o;
    slide->CreateObjectWithBounds(o, type, &r, 0);
    if (!o) return;
    ComRef<IAttributeSet> set(AttributesOf(o.get()));
    set->SetValue(drawing::prop::kFillColor, fill);
    slide->AppendObject(std::move(o));
  }
  void Picture(CPSlide* slide, const CPRectF& r, std::int32_t id) {
    CPRef<CPSlideObject> o;
    slide->CreateObjectWithBounds(o, 75, &r, 0);
    if (!o) return;
    ComRef<IAttributeSet> set(AttributesOf(o.get()));
    set->SetValue(drawing::prop::kPictureId, id);
    slide->AppendObject(std::move(o));
  }
};

// The deck comes first, so the document exists before the list is attached to it and is still
// there when the list is deleted. Deleting the list in the destructor's body also takes it off its
// parent, so host does not delete it a second time.
struct Listed {
  Deck deck;
  QWidget host;
  CPListCtrl* list = new CPListCtrl;
  Listed(int count, bool pane) : deck(count) {
    host.resize(pane ? 120 : 800, 600);
    framework::ui::CCreateContext context;
    context.document = deck.doc.get();
    list->Create(0x50000000, QRect(0, 0, pane ? 120 : 800, 600), &host, thumbnail_ids::kList, context);
    // A scroll bar would take its width from the client area, and the pane's thumbnails are fitted
    // to that width.
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (pane) list->SetFitToWidth();
    list->Initialize();
    host.show();
    // Lets Qt deliver the pending show and resize events now, so that they do not fall into a
    // measured pass.
    QApplication::processEvents();
  }
  ~Listed() { delete list; }
};

void Render(benchmark::State& state, bool pane) {
  const int count = static_cast<int>(state.range(0));
  Listed listed(count, pane);
  listed.list->Refresh(false);  // warm: pictures decoded, text laid out once
  for (auto _ : state) listed.list->Refresh(false);
  // An inverted rate is time divided by slides: a pass of 1.5 s over 300 slides gives 5 ms each.
  // The rate uses the CPU time of the calling thread, which does the rendering here.
  state.counters["ms/thumbnail"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["image_w"] = listed.list->ImageWidth();
  state.counters["image_h"] = listed.list->ImageHeight();
}

void BM_Sorter(benchmark::State& state) { Render(state, false); }
void BM_Pane(benchmark::State& state) { Render(state, true); }

void BM_FirstAfterRelease(benchmark::State& state) {
  Listed listed(static_cast<int>(state.range(0)), false);
  for (auto _ : state) {
    // The hold is set before the refresh, so that the renders wait for the release and none is
    // stored ahead of the clock.
    listed.list->SetHoldCount(1);
    listed.list->Refresh(true);
    listed.list->WaitForWorker();  // held: counts itself
    // Read while the list is still held, so the first change of the count after the release marks
    // the first thumbnail.
    const int before = listed.list->RenderCount();
    const auto start = std::chrono::steady_clock::now();
    listed.list->ReleaseHold();
    while (listed.list->RenderCount() == before) std::this_thread::yield();
    // Only the span from the release to the first thumbnail is reported; setting up the hold and
    // stopping the worker stay out of it.
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // The worker may still have most of the 300 slides to do; stopping it lets the next pass start
    // with none of that work running.
    listed.list->StopWorker();
  }
}

void Counts(benchmark::internal::Benchmark* b) { b->Arg(50)->Arg(150)->Arg(300)->Unit(benchmark::kMillisecond); }

BENCHMARK(BM_Sorter)->Apply(Counts);
BENCHMARK(BM_Pane)->Apply(Counts);
BENCHMARK(BM_FirstAfterRelease)->Arg(300)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Set only when the caller has chosen no platform, and before QApplication, which reads it when
  // constructed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The application object must exist before any benchmark builds a widget and must outlive them
  // all, so main is written out here. It also takes Qt's own options out of argv before the
  // benchmark library parses the rest.
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
