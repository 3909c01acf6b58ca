// Typing one character into a text box being edited in place: the slide view at 100 % in a window of
// 1920 x 1080, one text box of 200, 1000 or 5000 characters open in its editor. One iteration types a
// character at the end of the first paragraph and paints the editor window (the text services lay the
// story out again and draw it); characters are typed and erased in turn, so the text keeps its size.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>
#include <string>

#include "app/Startup.h"
#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "objects/CPSelection.h"
#include "objects/CPSlideObject.h"
#include "text/CPText.h"
#include "views/CPSlideView.h"
#include "views/CPTextEditWnd.h"

namespace {

struct Registered {
  Registered() { vl::RegisterComponents(); }
};

struct Editing {
  Registered registered;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  CPSlide* slide = nullptr;
  CPSlideObject* box = nullptr;
  CPSlideView view;

  explicit Editing(std::size_t length) {
    doc->EnsureSelection();
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    doc->CreateDefaultMaster();
    CPRef<CPSlide> s = doc->CreateNormalSlide(6);
    slide = s.get();
    doc->InsertSlide(std::move(s), -1);
    doc->GetSelection()->SelectSlide(slide, select_flags::kReplace);
    {
      auto change = doc->ChangeScope();
      const std::u16string words = u"The quick brown fox jumps over the lazy dog; ";
      std::u16string text;
      while (text.size() < length) text += words;
      text.resize(length);
      const CPRectF r(20, 20, 700, 520);
      CPRef<CPSlideObject> o;
      slide->CreateObjectWithBounds(o, 202, &r, 0);
      box = o.get();
      o->PrepareTextEntry();
      if (auto* body = dynamic_cast<CPText*>(o->GetText())) body->SetText(text);
      slide->AppendObject(std::move(o));
    }
    framework::ui::CCreateContext context;
    context.document = doc.get();
    view.Create(context, nullptr);
    view.resize(1920, 1080);
    view.show();
    QApplication::processEvents();
    view.OnInitialUpdate();
    view.SetZoom(1.0f, false);
    box->SetTextEditor(&view, 0, 4);
    QApplication::processEvents();
  }
  ~Editing() {
    if (box) box->Deactivate();
  }
};

void BM_TypeOneCharacter(benchmark::State& state) {
  Editing e(static_cast<std::size_t>(state.range(0)));
  CPTextEditWnd* ed = e.view.OwnTextEditor();
  if (!ed || !ed->HasWindow()) {
    state.SkipWithError("the editor did not open");
    return;
  }
  ed->Services()->ExSetSel({10, 10});
  bool type = true;
  for (auto _ : state) {
    ed->SendCharMessage(type ? u'x' : u'\b', 1);
    type = !type;
    ed->Window()->repaint();
  }
  state.counters["characters"] = static_cast<double>(state.range(0));
}

BENCHMARK(BM_TypeOneCharacter)->Arg(200)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Repetitions(5)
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
