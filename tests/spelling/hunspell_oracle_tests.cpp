// The whole check against hunspell's own answers: the texts of corpus decks checked with "ignore"
// report exactly the words that `hunspell -l` reports for the provider's words, with the suggestions
// of `hunspell -a`; the user dictionary as hunspell's personal dictionary; our word split against
// hunspell's over the running text of a package read with xmllint; German with language 7.
//
// The package reader does not bring shapes in yet, so the documents are made from the decks' texts:
// each shape's text body (paragraphs joined by CR, line breaks as VT) becomes a text box of the slide.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "document/CPGlobalSettings.h"
#include "platform/base/Utf.h"
#include "tests/oracles/PackageWriter.h"
#include "tests/spelling/SpellDoc.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;
using spelldoc::Deck;

namespace {

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

/// The slide parts of a package in slide order (slide1.xml, slide2.xml, ...).
std::vector<std::string> SlideParts(const fs::path& package) {
  std::vector<std::pair<int, std::string>> found;
  static const std::regex kSlide("ppt/slides/slide([0-9]+)\\.xml");
  const std::string listing = vltest::RunCommand("unzip -Z1 " + Quote(package));
  for (const std::string& name : Lines(listing)) {
    std::smatch m;
    if (std::regex_match(name, m, kSlide)) found.emplace_back(std::stoi(m[1]), name);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> out;
  for (auto& [n, name] : found) out.push_back(name);
  return out;
}

/// The text bodies of a slide part's shapes, in document order.
std::vector<std::u16string> ShapeTexts(const std::string& xml) {
  std::vector<std::u16string> out;
  pugi::xml_document doc;
  if (!doc.load_string(xml.c_str())) return out;
  for (const pugi::xpath_node& body : doc.select_nodes("//*[local-name()='sp']/*[local-name()='txBody']")) {
    std::string text;
    bool firstParagraph = true;
    for (pugi::xml_node p : body.node().children()) {
      if (std::string(p.name()).find(":p") == std::string::npos && std::string(p.name()) != "p") continue;
      if (!firstParagraph) text += '\r';
      firstParagraph = false;
      for (pugi::xml_node run : p.children()) {
        const std::string name = run.name();
        if (name.ends_with(":br")) text += '\v';
        else if (name.ends_with(":r") || name.ends_with(":fld"))
          for (pugi::xml_node t : run.children())
            if (std::string(t.name()).ends_with(":t")) text += t.text().get();
      }
    }
    out.push_back(base::Utf8ToUtf16(text));
  }
  return out;
}

bool HaveHunspell(std::string& why) {
  if (!vltest::HaveProgram("hunspell")) why = "the hunspell program is missing (scripts/test installs it)";
  else if (!CSpeller().IsSpellDictionaryPresent(1)) why = "hunspell-en-us is not installed";
  else if (!vltest::HaveProgram("unzip") || !vltest::HaveProgram("xmllint")) why = "unzip or xmllint missing";
  return why.empty();
}

/// hunspell run over a file of words: `-l` lines, or the `-a` answers.
std::string Hunspell(const std::string& options, const fs::path& input) {
  return vltest::RunCommand("hunspell -i utf-8 " + options + " < " + Quote(input) + " 2>/dev/null");
}

void WriteLines(const fs::path& file, const std::vector<std::u16string>& words, const char* prefix = "") {
  std::ofstream out(file, std::ios::binary);
  for (const auto& w : words) out << prefix << base::Utf16ToUtf8(w) << "\n";
}

std::vector<std::u16string> Words16(const std::string& lines) {
  std::vector<std::u16string> out;
  for (const std::string& w : Lines(lines)) out.push_back(base::Utf8ToUtf16(w));
  return out;
}

/// The words that hunspell's own reader takes whole when given one per line: its misspelt (-l) and
/// right (-G) tokens. A word it cuts (it does not count CJK ideographs as letters, for one) is a
/// different word to it, and is left out of the comparison on both sides.
std::set<std::u16string> WholeTokens(const std::string& options, const fs::path& words) {
  std::set<std::u16string> out;
  for (const auto& w : Words16(Hunspell(options + " -l", words))) out.insert(w);
  for (const auto& w : Words16(Hunspell(options + " -G", words))) out.insert(w);
  return out;
}

template <typename T>
std::vector<T> Keep(const std::vector<T>& v, const std::function<bool(const T&)>& keep) {
  std::vector<T> out;
  for (const T& x : v)
    if (keep(x)) out.push_back(x);
  return out;
}

/// The suggestions `hunspell -a` gives for each word of the file ("& word n offset: a, b, c").
std::vector<std::vector<std::u16string>> HunspellSuggestions(const std::string& options, const fs::path& input) {
  std::vector<std::vector<std::u16string>> out;
  for (const std::string& line : Lines(Hunspell("-a " + options, input))) {
    if (line.empty() || line[0] == '@') continue;
    std::vector<std::u16string> s;
    if (line[0] == '&') {
      std::string list = line.substr(line.find(": ") + 2);
      std::size_t at = 0;
      while (at <= list.size()) {
        const std::size_t comma = list.find(", ", at);
        s.push_back(base::Utf8ToUtf16(list.substr(at, comma == std::string::npos ? std::string::npos : comma - at)));
        if (comma == std::string::npos) break;
        at = comma + 2;
      }
    }
    out.push_back(std::move(s));
  }
  return out;
}

/// A document of the decks' texts, one slide per slide part.
struct TextDeck {
  std::vector<std::vector<std::u16string>> slides;
  std::unique_ptr<Deck> Build() const {
    auto deck = std::make_unique<Deck>(static_cast<int>(std::max<std::size_t>(1, slides.size())));
    for (std::size_t s = 0; s < slides.size(); ++s)
      for (std::size_t k = 0; k < slides[s].size(); ++k)
        deck->AddText(static_cast<int>(s), slides[s][k], 10.0f + 50.0f * static_cast<float>(k));
    return deck;
  }
  /// Every word of the provider's word lists in check order (from the first slide).
  std::vector<std::u16string> Words() const {
    std::vector<std::u16string> out;
    auto deck = Build();
    for (auto& [w, slide] : spelldoc::Walk(deck->doc.get())) out.push_back(w);
    return out;
  }
};

TextDeck ReadDeck(const fs::path& package) {
  TextDeck d;
  for (const std::string& part : SlideParts(package))
    d.slides.push_back(ShapeTexts(vltest::RunCommand("unzip -p " + Quote(package) + " " + part)));
  return d;
}

/// A check of the document with the speller, every wrong word answered by `answer`.
std::vector<SpellWrongWord> Check(CSpeller& speller, CPDoc* doc,
                                  std::function<void(CSpeller&, const SpellWrongWord&)> answer = nullptr) {
  spelldoc::Answering ui(speller);
  if (answer) ui.answer = std::move(answer);
  speller.setTextProvider(CPSpellTextProvider::Create(doc));
  EXPECT_TRUE(speller.beginSpell());
  speller.doSpell();
  EXPECT_FALSE(speller.isInSpell());
  return ui.wrong;
}

/// The settings' speller for one test: the system's dictionaries with language `language`.
struct SystemSpeller {
  CSpeller speller;
  ISpellerSettings* previous = GlobalSettings().GetSpeller();
  std::int32_t previousLanguage = GlobalSettings().GetLanguage();
  explicit SystemSpeller(std::int32_t language) {
    GlobalSettings().SetSpeller(&speller);
    GlobalSettings().SetLanguage(language);
    speller.setUseUserDictionary(false);
  }
  ~SystemSpeller() {
    GlobalSettings().SetSpeller(previous);
    GlobalSettings().SetLanguage(previousLanguage);
  }
};

const char* const kDecks[] = {"pptxgenjs/pgj-text.pptx", "powerpoint/openxml-sdk__typical.pptx",
                              "powerpoint/openxml-sdk__Bug571679_Brownbag.pptx"};

TEST(HunspellOracle, CorpusDecksReportWhatHunspellReports) {
  VL_REQUIRE_SHARED(shared);
  std::string why;
  if (!HaveHunspell(why)) GTEST_SKIP() << why;
  const fs::path dir = vltest::TempDir("hunspell-corpus");
  const fs::path noPersonal = dir / "none.lex";
  std::ofstream(noPersonal).flush();
  SystemSpeller s(1);
  for (const char* name : kDecks) {
    SCOPED_TRACE(name);
    const fs::path package = shared / "corpus" / name;
    if (!fs::exists(package)) continue;
    const TextDeck texts = ReadDeck(package);
    const auto words = texts.Words();
    ASSERT_FALSE(words.empty());
    WriteLines(dir / "words.txt", words);
    const std::string options = "-d en_US -p " + Quote(noPersonal);
    std::set<std::u16string> whole;
    for (const auto& w : WholeTokens(options, dir / "words.txt"))
      if (std::find(words.begin(), words.end(), w) != words.end()) whole.insert(w);
    auto isWhole = [&](const std::u16string& w) { return whole.count(w) != 0; };
    std::size_t cut = 0;
    for (const auto& w : words) cut += !isWhole(w);
    EXPECT_LE(cut, words.size() / 20) << "hunspell reads nearly all the words as they are";
    const auto expected = Keep<std::u16string>(Words16(Hunspell(options + " -l", dir / "words.txt")), isWhole);

    auto deck = texts.Build();
    const auto wrong = Keep<SpellWrongWord>(Check(s.speller, deck->doc.get()),
                                            [&](const SpellWrongWord& w) { return isWhole(w.word); });
    std::vector<std::u16string> reported;
    for (const auto& w : wrong) reported.push_back(w.word);
    EXPECT_EQ(reported, expected);
    ASSERT_FALSE(reported.empty()) << "a deck with words hunspell does not know";

    // "^" makes hunspell take each line as text, whatever character it starts with.
    WriteLines(dir / "wrong.txt", reported, "^");
    const auto suggestions = HunspellSuggestions(options, dir / "wrong.txt");
    ASSERT_EQ(suggestions.size(), wrong.size());
    for (std::size_t i = 0; i < wrong.size(); ++i) {
      // hunspell's search for suggestions of long words stops at a time limit, so on a loaded machine
      // either run may give fewer of them: there one list must begin the other.
      if (wrong[i].word.size() > 16) {
        const auto& a = wrong[i].suggestions.size() <= suggestions[i].size() ? wrong[i].suggestions : suggestions[i];
        const auto& b = wrong[i].suggestions.size() <= suggestions[i].size() ? suggestions[i] : wrong[i].suggestions;
        EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin())) << base::Utf16ToUtf8(wrong[i].word);
        continue;
      }
      EXPECT_EQ(wrong[i].suggestions, suggestions[i]) << base::Utf16ToUtf8(wrong[i].word);
    }

    // "Add" of two of the words: the next check reports what hunspell reports with the file as its
    // personal dictionary.
    const fs::path lex = dir / (std::string(name).substr(std::string(name).find('/') + 1) + ".USER.LEX");
    s.speller.setUserDictionaryName(lex);
    s.speller.setUseUserDictionary(true);
    std::vector<std::u16string> added;
    Check(s.speller, deck->doc.get(), [&](CSpeller& sp, const SpellWrongWord& w) {
      if (added.size() < 2 && isWhole(w.word) && std::find(added.begin(), added.end(), w.word) == added.end()) {
        added.push_back(w.word);
        sp.AddToDictionary();
      } else {
        sp.Ignore();
      }
    });
    ASSERT_EQ(added.size(), std::min<std::size_t>(2, std::set<std::u16string>(reported.begin(), reported.end()).size()));
    const auto expectedAfter =
        Keep<std::u16string>(Words16(Hunspell("-d en_US -p " + Quote(lex) + " -l", dir / "words.txt")), isWhole);
    std::vector<std::u16string> after;
    for (const auto& w : Check(s.speller, deck->doc.get()))
      if (isWhole(w.word)) after.push_back(w.word);
    EXPECT_EQ(after, expectedAfter);
    EXPECT_LT(after.size(), reported.size());
    s.speller.setUseUserDictionary(false);
  }
}

TEST(HunspellOracle, OurWordSplitFindsWhatHunspellFindsInTheRunningText) {
  std::string why;
  if (!HaveHunspell(why)) GTEST_SKIP() << why;
  const fs::path dir = vltest::TempDir("hunspell-split");
  const std::vector<std::vector<std::u16string>> paragraphs = {
      {u"Welcome to the spelling check.", u"Don't forget the students' books, it's important!",
       u"In 1999 the 3rd edition cost 2.5 dollars; the 21st one costs more."},
      {u"A well-known e-mail arrived (yesterday) from the comittee.", u"Teh results were \"definately\" good: 42%.",
       u"Are you sure? Yes, absolutly sure... maybe."},
      {u"Mixed-up spellings: recieve, seperate, occured, and well-written text."}};
  oracles::DeckSpec spec;
  for (const auto& slide : paragraphs) {
    std::string xml = "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Text\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr>"
                      "<p:spPr><a:xfrm><a:off x=\"457200\" y=\"457200\"/><a:ext cx=\"8229600\" cy=\"3000000\"/></a:xfrm>"
                      "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr><p:txBody><a:bodyPr/><a:lstStyle/>";
    for (const auto& p : slide) {
      std::string escaped;
      for (char c : base::Utf16ToUtf8(p)) escaped += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '"' ? "&quot;" : std::string(1, c);
      xml += "<a:p><a:r><a:rPr lang=\"en-US\"/><a:t>" + escaped + "</a:t></a:r></a:p>";
    }
    xml += "</p:txBody></p:sp>";
    spec.slides.push_back(xml);
  }
  const fs::path package = dir / "split.pptx";
  std::string error;
  ASSERT_TRUE(oracles::WritePresentation(package, spec, &error)) << error;

  // hunspell's own tokenizer over the running text that xmllint reads from each slide.
  std::string running;
  for (const std::string& part : SlideParts(package))
    running += vltest::RunCommand("unzip -p " + Quote(package) + " " + part +
                                  " | xmllint --xpath \"//*[local-name()='t']/text()\" -") + "\n";
  std::ofstream(dir / "running.txt", std::ios::binary) << running;
  std::ofstream(dir / "none.lex").flush();
  std::vector<std::u16string> expected;
  for (const std::string& w : Lines(Hunspell("-d en_US -p " + Quote(dir / "none.lex") + " -l", dir / "running.txt")))
    expected.push_back(base::Utf8ToUtf16(w));
  ASSERT_GE(expected.size(), 7u) << running;

  TextDeck texts;
  for (const std::string& part : SlideParts(package))
    texts.slides.push_back(ShapeTexts(vltest::RunCommand("unzip -p " + Quote(package) + " " + part)));
  auto deck = texts.Build();
  SystemSpeller s(1);
  std::vector<std::u16string> reported;
  for (const auto& w : Check(s.speller, deck->doc.get())) reported.push_back(w.word);
  EXPECT_EQ(reported, expected);
}

TEST(HunspellOracle, GermanWithLanguageSeven) {
  if (!vltest::HaveProgram("hunspell")) GTEST_SKIP() << "the hunspell program is missing";
  SystemSpeller s(7);
  if (!s.speller.IsSpellDictionaryPresent(7)) GTEST_SKIP() << "hunspell-de-de is not installed (scripts/test installs it)";
  const fs::path dir = vltest::TempDir("hunspell-german");
  WriteLines(dir / "words.txt", {u"Straße", u"Strasse", u"Häuser", u"Hauser"});
  std::ofstream(dir / "none.lex").flush();
  std::vector<std::u16string> expected;
  for (const std::string& w : Lines(Hunspell("-d de_DE -p " + Quote(dir / "none.lex") + " -l", dir / "words.txt")))
    expected.push_back(base::Utf8ToUtf16(w));
  EXPECT_NE(std::find(expected.begin(), expected.end(), u"Strasse"), expected.end());
  EXPECT_EQ(std::find(expected.begin(), expected.end(), u"Straße"), expected.end());

  Deck deck;
  deck.AddText(0, u"Straße Strasse Häuser Hauser");
  std::vector<std::u16string> reported;
  for (const auto& w : Check(s.speller, deck.doc.get())) {
    reported.push_back(w.word);
    EXPECT_EQ(w.language, 7);
  }
  EXPECT_EQ(reported, expected);
}

}  // namespace
