// A whole spelling check of decks of 10 000, 50 000 and 200 000 words, 5 % of them misspelt, answered
// with "ignore all", beside `hunspell -l` over the same words in the same run. Reports words per
// second and the check's time over hunspell's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "document/CPDoc.h"
#include "document/CPGlobalSettings.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/CPSelection.h"
#include "document/CPSlide.h"
#include "document/tests/SlideTestSupport.h"
#include "objects/CPSlideObject.h"
#include "objects/CPSpellTextProvider.h"
#include "platform/base/Utf.h"
#include "platform/spell/Speller.h"
#include "text/CPText.h"

namespace fs = std::filesystem;

namespace {

// Words repeat freely, as every position draws from these short lists; a deck of 200 000 words has
// no more distinct words than one of 10 000.
const char* const kWords[] = {"the", "of", "and", "to", "in", "is", "that", "for", "it", "as", "was", "with",
                              "be", "by", "on", "not", "he", "this", "are", "or", "his", "from", "at",
                              "which", "but", "have", "an", "had", "they", "you", "were", "their", "one",
                              "all", "we", "can", "her", "has", "there", "been", "presentation", "slide",
                              "chart", "market", "growth", "quarter", "results", "customer", "product"};
const char* const kMisspelt[] = {"teh", "recieve", "seperate", "occured", "definately", "goverment", "wich",
                                 "beleive", "untill", "accomodate", "adress", "begining", "calender",
                                 "comming", "dissapear", "enviroment", "existance", "foriegn", "harrass",
                                 "independant"};

// With these sizes 10 000 words make 100 bodies on 50 slides, and 200 000 words make 2000 bodies
// on 1000 slides.
constexpr int kWordsPerBody = 100;
constexpr int kBodiesPerSlide = 2;

/// The deck's words, 5 % misspelt, in bodies of kWordsPerBody words (12 to a paragraph).
std::vector<std::u16string> MakeBodies(int words, std::vector<std::string>& flat) {
  // The seed is fixed and the draws use a plain modulo, so each size gets the same words on every
  // run, and a smaller deck's words are the first words of a larger one.
  std::mt19937 rng(7);
  std::vector<std::u16string> bodies;
  std::string body;
  for (int i = 0; i < words; ++i) {
    const bool wrong = rng() % 20 == 0;
    const std::string w = wrong ? kMisspelt[rng() % std::size(kMisspelt)] : kWords[rng() % std::size(kWords)];
    flat.push_back(w);
    // The paragraph break goes by i over the whole deck, not by the place in the body. The second
    // body starts at word 100, so its first paragraph has 8 words and ends before word 108. The
    // test for an empty body keeps a separator from opening one.
    if (!body.empty()) body += (i % 12 == 0) ? ".\r" : " ";
    body += w;
    // The second condition flushes a last, shorter body when the count is not a multiple of 100;
    // without it those words would be in flat but not in the deck.
    if ((i + 1) % kWordsPerBody == 0 || i + 1 == words) {
      bodies.push_back(base::Utf8ToUtf16(body + "."));
      body.clear();
    }
  }
  return bodies;
}

// The members are built in order and destroyed in reverse, so classes is there before the document
// and outlives it.
struct BenchDeck {
  DrawingClasses classes;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  explicit BenchDeck(const std::vector<std::u16string>& bodies) {
    RegisterTextBodyClass();
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    doc->EnsureSelection();
    doc->OnNewDocument();
    doc->SuspendUndo();
    // Rounded up, so an odd last body still gets a slide: 3 bodies give (3 + 1) / 2 = 2 slides.
    const int slides = static_cast<int>((bodies.size() + kBodiesPerSlide - 1) / kBodiesPerSlide);
    // The count starts at 1 because the new document is counted on for slide 0; 50 slides take 49
    // calls.
    for (int i = 1; i < slides; ++i) doc->NewSlide(12, false, false);
    for (std::size_t b = 0; b < bodies.size(); ++b) {
      CPSlide* s = doc->Current().GetAt(static_cast<int>(b / kBodiesPerSlide)).get();
      CPRef<CPSlideObject> o;
      CPRectF r{10, 10 + 200.0f * static_cast<float>(b % kBodiesPerSlide), 700, 200};
      s->CreateObjectWithBounds(o, 202, &r, 0);
      if (auto* text = dynamic_cast<CPText*>(o->GetText())) text->AssignText(bodies[b]);
      // The reference is moved into the call, so the text has to be assigned before this line and
      // o is not to be used after it.
      s->UpdateObjectMap(std::move(o), -1);
    }
    doc->ResumeUndo();
    doc->GetSelection()->SelectSlide(doc->Current().GetAt(0).get(), 4);
  }
};

// Stands in for the dialog: it answers each reported word from inside the callback, so a check
// needs no user. The speller is given the address of this object, which must therefore stay in
// place while a check runs. The count of reports runs on over all iterations.
struct IgnoreAll : CSpellUIProviderBase {
  CSpeller& s;
  long wrong = 0;
  explicit IgnoreAll(CSpeller& sp) : s(sp) { s.setUIProvider(this); }
  void onWrongWord(const SpellWrongWord&) override {
    ++wrong;
    s.IgnoreAll();
  }
  void endSpell() override {}
};

// Gives the wall time of one hunspell process, shell and start included, or -1 when the command
// ends with anything but status 0, as when hunspell is not installed.
double HunspellSeconds(const std::vector<std::string>& words) {
  const fs::path dir = fs::temp_directory_path() / ("vl-spelling-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "words.txt", none = dir / "none.lex";
  {
    // The stream closes with this block, so the whole list is written out before hunspell reads
    // it.
    std::ofstream out(file);
    for (const auto& w : words) out << w << "\n";
    // An empty personal dictionary, passed with -p, keeps the user's own word list out of the
    // comparison.
    std::ofstream{none};
  }
  const std::string command = "hunspell -i utf-8 -d en_US -p '" + none.string() + "' -l < '" + file.string() + "' > /dev/null 2>&1";
  const auto start = std::chrono::steady_clock::now();
  const int rc = std::system(command.c_str());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  fs::remove_all(dir);
  return rc == 0 ? seconds : -1.0;
}

void BM_SpellingCheck(benchmark::State& state) {
  const int words = static_cast<int>(state.range(0));
  std::vector<std::string> flat;
  const auto bodies = MakeBodies(words, flat);
  BenchDeck deck(bodies);
  CSpeller speller;
  if (!speller.IsSpellDictionaryPresent(1)) {
    state.SkipWithError("hunspell-en-us is not installed");
    return;
  }
  // Matches the empty personal dictionary given to hunspell, so that neither side accepts words of
  // the user's own.
  speller.setUseUserDictionary(false);
  // The settings keep a pointer to a local object, so it is taken back after the loop, before
  // speller goes out of scope.
  GlobalSettings().SetSpeller(&speller);
  GlobalSettings().SetLanguage(1);
  IgnoreAll ui(speller);
  // The dictionary is loaded before the timing (the program loads it once a run); the figure of
  // `hunspell -l` includes its own loading.
  speller.CheckWord(u"warm", 1);
  double checkSeconds = 0;
  for (auto _ : state) {
    // Timed by hand as well, because the ratio to hunspell needs the seconds as a number here.
    // Each pass gets a new text provider, and making it is part of the figure.
    const auto start = std::chrono::steady_clock::now();
    speller.setTextProvider(CPSpellTextProvider::Create(deck.doc.get()));
    speller.beginSpell();
    speller.doSpell();
    checkSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  GlobalSettings().SetSpeller(nullptr);
  const double perCheck = checkSeconds / static_cast<double>(state.iterations());
  state.counters["words_per_second"] = static_cast<double>(words) / perCheck;
  // The reports of all passes divided by their number, so the figure stands for one check.
  state.counters["wrong_reported"] = static_cast<double>(ui.wrong) / static_cast<double>(state.iterations());
  const double hunspell = HunspellSeconds(flat);
  // A failed hunspell run leaves both counters out instead of giving a false ratio. A check of 0.3
  // s beside 0.1 s for hunspell gives 3.
  if (hunspell > 0) {
    state.counters["hunspell_l_seconds"] = hunspell;
    state.counters["check_over_hunspell"] = perCheck / hunspell;
  }
  state.SetItemsProcessed(state.iterations() * words);
}
BENCHMARK(BM_SpellingCheck)->Arg(10000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
