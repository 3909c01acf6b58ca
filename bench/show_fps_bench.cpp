// The show window playing every transition effect at speed 0 (1400 ms) on the real clock, over the
// whole screen: frames drawn and copied to the window per second while the transition runs. Meant
// for a 1920 x 1080 X server (Xvfb has no vertical refresh; the pacing is the show's 60 Hz period).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>

#include <memory>

#include "app/Startup.h"
#include "app/UiResources.h"
#include "document/CPDoc.h"
#include "document/CPGlobalSettings.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "platform/com/ClassRegistry.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "show/CPSSManager.h"
#include "show/CPSlideShowWnd.h"

namespace {

IAttributeSet* SolidBackground(gfx::COLORREF c) {
  IAttributeSet* set = nullptr;
  com::CreateInstance(drawing::CLSID_AttributeSet, &set);
  set->SetValue(443, 1);
  set->SetValue(384, 0);
  set->SetValue(385, static_cast<std::int32_t>(c));
  return set;
}

struct Deck {
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  std::vector<CPNormalSlide*> slides;
  Deck() {
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    doc->CreateDefaultMaster();
    for (int i = 0; i < 3; ++i) {
      CPRef<CPSlide> s = doc->CreateNormalSlide(6);
      auto* raw = dynamic_cast<CPNormalSlide*>(s.get());
      doc->InsertSlide(std::move(s), -1);
      raw->SetBackground(SolidBackground(gfx::RGB(40 + 80 * i, 200 - 60 * i, 90)));
      slides.push_back(raw);
    }
  }
};

void Effect(benchmark::State& state) {
  const auto effect = static_cast<std::int32_t>(state.range(0));
  Deck deck;
  for (CPNormalSlide* s : deck.slides) {
    s->GetAnimationSettings().effect = effect;
    s->GetAnimationSettings().speed = 0;
  }
  double frames = 0, seconds = 0;
  for (auto _ : state) {
    CPSlideShowWnd wnd;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !wnd.CreateOn(deck.doc.get(), false, screen->geometry())) {
      state.SkipWithError("no show window");
      return;
    }
    wnd.Show();
    // The first slide comes in with the effect too: let it play out, then time the second.
    QElapsedTimer clock;
    clock.start();
    while (wnd.Manager()->IsTransitionRunning() && clock.elapsed() < 5000) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
    const std::uint64_t before = wnd.Paints();
    clock.restart();
    wnd.OnCommand(CPSlideShowWnd::ID_SS_NEXT);
    while (wnd.Manager()->IsTransitionRunning() && clock.elapsed() < 5000)
      QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const double s = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    frames += static_cast<double>(wnd.Paints() - before);
    seconds += s;
    state.SetIterationTime(s);
    wnd.EndShow();
  }
  state.counters["fps"] = seconds > 0 ? frames / seconds : 0;
}

}  // namespace

BENCHMARK(Effect)->DenseRange(0, 29)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  vl::RegisterComponents();
  vl::RegisterUiResources();
  GlobalSettings().SetBlackSlide(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
