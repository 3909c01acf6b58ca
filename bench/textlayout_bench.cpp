// Laying out and drawing text boxes of mixed formats, and relaying out a large box after typing one
// character. Per-box figures are in the "per_box" counter (seconds per box).
#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <memory>
#include <string>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Dc.h"
#include "platform/textsvc/Rtf.h"
#include "platform/textsvc/TextServices.h"
#include "platform/textsvc/layout/StoryLayout.h"
#include "platform/textsvc/tests/TestHost.h"

using namespace textsvc;

namespace {

constexpr int kBoxes = 100;
constexpr double kBoxWidth = 6000;  // twips, about 4 inches

// A story of about `chars` characters: paragraphs of runs in changing faces, sizes, effects and
// colours, some bulleted, some with tabs, in every alignment.
TextStory MakeStory(std::size_t chars, const std::shared_ptr<Formats>& formats) {
  TextStory s(formats);
  s.Clear();
  const char16_t* faces[] = {u"Liberation Sans", u"Liberation Serif", u"Liberation Mono"};
  const char16_t* words[] = {u"The quick brown fox jumps ", u"over the lazy dog ", u"caf\u00e9 \u03a9 ",
                             u"\tprice\t12.50 ", u"and then some more words "};
  std::uint32_t cf = 0, para = 0;
  std::size_t n = 0;
  for (int i = 0; n < chars; ++i) {
    ParaProps pp;
    pp.alignment = static_cast<WORD>(1 + i % 4);
    pp.numbering = i % 3 == 0 ? PFN_BULLET : 0;
    pp.offset = pp.numbering ? 360 : 0;
    pp.tabCount = 2;
    pp.tabs[0] = 1440;
    pp.tabs[1] = (3 << 24) | 3600;
    pp.lineSpacingRule = static_cast<BYTE>(i % 2);
    pp.spaceAfter = 60;
    para = formats->paras.Intern(pp);
    std::size_t target = n + 120 + (i % 5) * 30;
    for (int r = 0; n < target && n < chars; ++r) {
      CharProps c;
      c.face = faces[(i + r) % 3];
      c.height = 200 + 40 * ((i + r) % 6);
      c.effects = (r % 2 ? CFE_BOLD : 0) | (r % 3 ? 0 : CFE_ITALIC) | (r % 7 == 6 ? CFE_UNDERLINE : 0);
      c.color = RGB(r * 40, i % 256, 0);
      cf = formats->chars.Intern(c);
      std::u16string_view w = words[(i + r) % 5];
      s.Append(w, cf);
      n += w.size();
    }
    s.EndParagraph(cf, para);
  }
  s.Finish(cf, para);
  return s;
}

void BM_LayOutAndDrawBoxes(benchmark::State& state) {
  auto formats = std::make_shared<Formats>();
  std::vector<TextStory> stories;
  for (int i = 0; i < kBoxes; ++i) stories.push_back(MakeStory(static_cast<std::size_t>(state.range(0)), formats));
  gfx::Bitmap bitmap(800, 1200);
  auto dc = gfx::Dc::ForBitmap(bitmap);
  layout::DrawParams p;
  p.scaleX = p.scaleY = 96.0 / 1440;
  for (auto _ : state) {
    for (const TextStory& s : stories) {
      layout::StoryLayout l;  // a cold layout: every paragraph shaped
      l.Layout(s, kBoxWidth);
      l.Draw(*dc, p);
      benchmark::DoNotOptimize(l.Height());
    }
  }
  state.counters["per_box"] =
      benchmark::Counter(kBoxes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LayOutAndDrawBoxes)->Arg(200)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// Layout alone, for comparison with the figures above.
void BM_LayOutBoxes(benchmark::State& state) {
  auto formats = std::make_shared<Formats>();
  std::vector<TextStory> stories;
  for (int i = 0; i < kBoxes; ++i) stories.push_back(MakeStory(static_cast<std::size_t>(state.range(0)), formats));
  for (auto _ : state) {
    for (const TextStory& s : stories) {
      layout::StoryLayout l;
      l.Layout(s, kBoxWidth);
      benchmark::DoNotOptimize(l.Height());
    }
  }
  state.counters["per_box"] =
      benchmark::Counter(kBoxes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LayOutBoxes)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_RelayoutAfterTypingOneCharacter(benchmark::State& state) {
  auto formats = std::make_shared<Formats>();
  TextStory s = MakeStory(5000, formats);
  layout::StoryLayout l;
  l.Layout(s, kBoxWidth);
  LONG at = s.Length() / 2;
  // A character typed, then erased: the box stays at its size however many iterations run, so
  // the figure does not grow with them.
  bool typed = false;
  for (auto _ : state) {
    if (typed) {
      s.Replace(at, at + 1, u"", s.InsertionFormatAt(at));
    } else {
      s.Replace(at, at, u"x", s.InsertionFormatAt(at));
    }
    typed = !typed;
    l.Layout(s, kBoxWidth);
    benchmark::DoNotOptimize(l.Height());
  }
}
BENCHMARK(BM_RelayoutAfterTypingOneCharacter)->Unit(benchmark::kMicrosecond);

// One word of n characters without a break opportunity, laid out in a box: lines break by
// characters, so the time grows with n, not with its square.
void BM_LayOutOneLongWord(benchmark::State& state) {
  TextStory s;
  CharProps cp;
  cp.face = u"Liberation Sans";
  cp.height = 240;
  s.SetText(std::u16string(static_cast<std::size_t>(state.range(0)), u'x'), s.formats().chars.Intern(cp),
            s.formats().paras.Intern(ParaProps{}));
  for (auto _ : state) {
    layout::StoryLayout l;
    l.Layout(s, kBoxWidth);
    benchmark::DoNotOptimize(l.Lines().size());
  }
  state.counters["per_char"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}
BENCHMARK(BM_LayOutOneLongWord)->Arg(100000)->Arg(200000)->Arg(400000)->Unit(benchmark::kMillisecond);

// The same through the text services: an undoable insertion, then the natural size.
struct Host : textsvc::test::TestHost {
  HRESULT TxGetExtent(base::Size* s) override {
    *s = {10583, 0};  // 6000 twips
    return S_OK;
  }
};

void BM_ServicesTypeAndMeasure(benchmark::State& state) {
  Host host;
  IUnknown* unk = nullptr;
  CreateTextServices(nullptr, &host, &unk);
  ITextServices* ts = nullptr;
  com::QueryInterface(unk, &ts);
  unk->Release();
  std::string rtf = WriteRtf(MakeStory(5000, std::make_shared<Formats>()));
  struct Cursor {
    const std::string* s;
    std::size_t pos = 0;
  } cur{&rtf};
  EDITSTREAM es{reinterpret_cast<std::uintptr_t>(&cur), 0, [](std::uintptr_t c, BYTE* b, LONG cb, LONG* done) -> DWORD {
                  auto* k = reinterpret_cast<Cursor*>(c);
                  std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(cb), k->s->size() - k->pos);
                  std::copy_n(k->s->data() + k->pos, n, b);
                  k->pos += n;
                  *done = static_cast<LONG>(n);
                  return 0;
                }};
  ts->StreamIn(SF_RTF, es);
  LONG w = 400, h = 0;
  ts->TxGetNaturalSize(DVASPECT_CONTENT, nullptr, nullptr, nullptr, TXTNS_FITTOCONTENT, nullptr, &w, &h);
  LONG at = ts->Story().Length() / 2;
  ts->ExSetSel({at, at});
  bool typed = false;  // typed, then erased, as above
  for (auto _ : state) {
    if (typed) ts->ExSetSel({at, at + 1});
    ts->ReplaceSel(typed ? u"" : u"x", true);
    typed = !typed;
    w = 400;
    ts->TxGetNaturalSize(DVASPECT_CONTENT, nullptr, nullptr, nullptr, TXTNS_FITTOCONTENT, nullptr, &w, &h);
    benchmark::DoNotOptimize(h);
  }
  ts->Release();
}
BENCHMARK(BM_ServicesTypeAndMeasure)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
