// Copy and paste of 10, 100 and 1000 mixed objects (shapes, text boxes with text, lines) through
// the drawing exchange format on a clipboard in memory; reported per object for copy and paste
// together.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <memory>

#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "objects/CPClipboardIO.h"
#include "objects/CPSelection.h"
#include "objects/CPSlideObject.h"
#include "objects/IPClipboard.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "platform/drawing/presets/PresetGeometrySource.h"
#include "text/CPText.h"

namespace {

// A minimal slide for documents without a window: adding and removing go straight to the base
// class's object map, and both size queries report 720 by 540.
class BenchSlide : public CPSlide {
public:
  static CPSlide* Make() { return new BenchSlide; }
  std::int32_t RemoveObject(CPSlideObject* o) override { return DetachObject(o); }
  bool AddObject(CPSlideObject* o, std::int32_t position) override {
    UpdateObjectMap(CPRef<CPSlideObject>(o), position);
    return true;
  }
  void GetSlideSize(float& w, float& h) const override { w = 720, h = 540; }
  bool GetSlideRect(CPRectF& out) const override {
    out = CPRectF(0, 0, 720, 540);
    return true;
  }
};

// A document with one selected slide. Member order matters: `selection` is constructed from `doc`,
// and is destroyed before it.
struct Deck {
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  CPSelection selection{doc.get()};
  CPSlide* slide = nullptr;
  Deck() {
    doc->SetSlideClasses(&BenchSlide::Make, &BenchSlide::Make);
    doc->SetSelection(&selection);
    auto s = doc->CreateSlide();
    // Kept as a plain pointer because the reference itself is moved into the document on the next
    // line.
    slide = s.get();
    doc->InsertSlide(std::move(s), 0);
    selection.SelectSlide(slide, 0x4);
  }
  ~Deck() {
    doc->UndoHistory().Clear();
    // The selection member goes before the document does, so the document must let go of its
    // pointer here.
    doc->SetSelection(nullptr);
  }
};

// Fills one source deck untimed, then copies from it and pastes into a fresh deck in each
// iteration.
void BM_CopyPaste(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  clipboard::MemoryClipboard clip;
  clipboard::IPClipboard* previous = clipboard::Install(&clip);
  Deck source;
  source.doc->SuspendUndo();
  for (std::int32_t i = 0; i < n; ++i) {
    // A grid of 30 columns and 20 rows, 20 units apart: object 35 lands at x 100, y 20, and object
    // 600 starts over at the origin. The 60 by 40 frames overlap but stay within the slide.
    const float x = static_cast<float>(i % 30) * 20, y = static_cast<float>(i / 30 % 20) * 20;
    const std::int32_t kinds[] = {1, 202, 20, 3};
    CPRectF bounds(x, y, x + 60, y + 40);
    CPRef<CPSlideObject> o;
    source.slide->CreateObjectWithBounds(o, kinds[i % 4], &bounds, 0);
    if (!o) continue;
    if (kinds[i % 4] == 202 && o->EnsureText())
      if (auto* body = dynamic_cast<CPText*>(o->GetText())) body->m_xText.SetText(0, BSTR(u"Some words of text"));
    // Taken before `o` is moved into the slide, since the selection still needs the object.
    CPSlideObject* raw = o.get();
    source.slide->UpdateObjectMap(std::move(o), -1);
    source.selection.SelectObject(raw, 0x1);
  }
  source.doc->ResumeUndo();
  for (auto _ : state) {
    std::unique_ptr<CPClipboardIO> from;
    CPClipboardIO::Create(source.doc.get(), source.slide, from);
    if (!from || from->Copy() != S_OK) state.SkipWithError("copy failed");
    // Creating and destroying the target is kept out of the time. A new one per iteration stops
    // pasted objects from piling up.
    state.PauseTiming();
    auto target = std::make_unique<Deck>();
    state.ResumeTiming();
    std::unique_ptr<CPClipboardIO> to;
    CPClipboardIO::Create(target->doc.get(), target->slide, to);
    if (!to || to->Paste() != S_OK) state.SkipWithError("paste failed");
    state.PauseTiming();
    target.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
  // Time per object for a copy and paste pair: 50 iterations of 100 objects in 1 second give 0.2
  // milliseconds.
  state.counters["per_object"] =
      benchmark::Counter(static_cast<double>(state.iterations() * n), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // `clip` lives on this stack frame, so it must not stay installed after the return.
  clipboard::Install(previous);
}
BENCHMARK(BM_CopyPaste)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Has to precede the application object, which reads the variable when constructed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // The registrations come before any benchmark runs, as the benchmarks create shapes and text
  // bodies.
  drawing::RegisterClasses();
  drawing::presets::RegisterPresetGeometry();
  RegisterTextBodyClass();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
