// Streaming mixed-format RTF in and out of the text model.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/textsvc/Rtf.h"

using namespace textsvc;

namespace {

// A story of about `bytes` of RTF: paragraphs of runs in changing faces, sizes, effects and colours,
// some bulleted, with tabs, Unicode and 8-bit text.
std::string MakeRtf(std::size_t bytes) {
  TextStory s;
  s.Clear();
  auto& f = s.formats();
  const char16_t* faces[] = {u"Arial", u"Liberation Serif", u"Courier New"};
  std::uint32_t para = 0, cf = 0;
  for (int i = 0; ; ++i) {
    ParaProps pp;
    pp.alignment = static_cast<WORD>(1 + i % 4);
    pp.numbering = i % 3 == 0 ? PFN_BULLET : 0;
    pp.tabCount = 2;
    pp.tabs[0] = 720;
    // As in a rich edit PARAFORMAT, the low 24 bits are the position in twips and the bits above
    // them the alignment, here 2 for a right tab.
    pp.tabs[1] = (2 << 24) | 2880;
    para = f.paras.Intern(pp);
    for (int r = 0; r < 6; ++r) {
      CharProps c;
      c.face = faces[(i + r) % 3];
      // Heights are in twips and run from 200 to 380, which is 10 to 19 points.
      c.height = 200 + 20 * ((i + r) % 10);
      c.effects = (r % 2 ? CFE_BOLD : 0) | (r % 3 ? 0 : CFE_ITALIC);
      c.weight = r % 2 ? FW_BOLD : FW_NORMAL;
      c.color = RGB(r * 40, i % 256, 0);
      cf = f.chars.Intern(c);
      s.Append(r == 3 ? u"Gr\u00fc\u00dfe \u03a9 caf\u00e9\t" : u"The quick brown fox jumps ", cf);
    }
    s.EndParagraph(cf, para);
    // Measuring writes the whole story out, so it is done only after paragraphs 1, 65, 129 and so
    // on. The result may therefore pass the wanted size by up to 64 paragraphs.
    if (i % 64 == 0 && WriteRtf(s).size() >= bytes) break;
  }
  s.Finish(cf, para);
  return WriteRtf(s);
}

void StreamIn(benchmark::State& state) {
  // The argument is in MiB: 10 << 20 asks for at least 10 485 760 bytes.
  std::string rtf = MakeRtf(static_cast<std::size_t>(state.range(0)) << 20);
  for (auto _ : state) {
    // A new story per pass keeps the text from piling up; its construction and destruction are in
    // the time.
    TextStory s;
    ReadRtf(rtf, s);
    benchmark::DoNotOptimize(s.Length());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(rtf.size()));
}

void StreamOut(benchmark::State& state) {
  std::string rtf = MakeRtf(static_cast<std::size_t>(state.range(0)) << 20);
  TextStory s;
  ReadRtf(rtf, s);
  for (auto _ : state) benchmark::DoNotOptimize(WriteRtf(s).size());
  // The rate is reckoned on the generated input, not on the bytes written in the loop.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(rtf.size()));
}

}  // namespace

BENCHMARK(StreamIn)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(StreamOut)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
