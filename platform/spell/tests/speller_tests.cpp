// The speller over small dictionaries written by the tests: languages and their dictionaries, the
// check loop with every choice, the user dictionary taken in, and words in a dictionary's own encoding.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/base/UiServices.h"
#include "platform/spell/Languages.h"
#include "platform/spell/Speller.h"
#include "platform/spell/tests/SpellTestSupport.h"
#include "tests/support/ChildRun.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;
using spelltest::ScriptedProvider;
using spelltest::ScriptedUi;

namespace {

// The low ten bits of a Windows language id name the primary language, the bits above it the
// country. 3081 is 0x0C09 and 2057 is 0x0809, so both are English (9), yet 2057 has a number of
// its own (2) while 3081 falls back to 1. An exact match must therefore be tried before the
// primary language.
TEST(SpellLanguages, NumbersLocalesAndWindowsIds) {
  struct Case {
    std::int32_t langId, language;
  } cases[] = {{1033, 1}, {2057, 2},  {1030, 4},  {1043, 5},  {1036, 6},  {1031, 7},  {1040, 8},
               {1044, 9}, {1034, 10}, {1053, 11}, {1035, 12}, {4105, 13}, {2070, 14}, {1029, 15},
               {1051, 16}, {3084, 17}, {1049, 18}, {1046, 19}, {1038, 20},
               // by primary language
               {3081, 1}, {2055, 7}, {0x0C0A, 10}, {2060, 6}, {0x0816, 14}, {0x0814, 9}, {0x0813, 5},
               // none
               {1041, 0}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(spell::LanguageFromLangId(c.langId), c.language) << c.langId;

  EXPECT_EQ(spell::LocaleName(1), "en_US");
  EXPECT_EQ(spell::LocaleName(7), "de_DE");
  EXPECT_EQ(spell::LocaleName(20), "hu_HU");
  // Number 3 is a gap inside the range and 21 lies just past its end; both give an empty name
  // instead of reading outside a table.
  EXPECT_EQ(spell::LocaleName(3), "");
  EXPECT_EQ(spell::LocaleName(21), "");
  // The encoding after the dot and the modifier after the @ play no part in the match.
  EXPECT_EQ(spell::LanguageFromLocaleName("de_DE.UTF-8"), 7);
  EXPECT_EQ(spell::LanguageFromLocaleName("pt_BR@euro"), 19);
  EXPECT_EQ(spell::LanguageFromLocaleName("de_AT.UTF-8"), 7) << "by language when the country is not listed";
  EXPECT_EQ(spell::LanguageFromLocaleName("en_AU"), 1);
  EXPECT_EQ(spell::LanguageFromLocaleName("ja_JP"), 0);
  EXPECT_EQ(spell::LanguageFromLocaleName("C"), 0);
}

// Sets environment variables for one scope and puts the former state back in the destructor. A
// null value unsets the variable, and a variable that was not set before is unset again rather
// than left empty.
struct EnvScope {
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  void Set(const char* name, const char* value) {
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may not survive a change of the same variable.
    const char* old = std::getenv(name);
    saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~EnvScope() {
    // Restored from last to first, so a name that was set twice ends with the value saved first,
    // the one from before the scope.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it)
      if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else ::unsetenv(it->first.c_str());
  }
};

// LC_ALL goes before LC_MESSAGES and that before LANG: with nl_NL, sv_SE and fr_FR the answer is
// 5, Dutch. A locale without a number of its own, such as ja_JP or C, and no locale at all both
// give 1.
TEST(SpellLanguages, DefaultLanguageFromTheLocale) {
  struct Case {
    const char *all, *messages, *lang;
    std::int32_t expected;
  } cases[] = {{nullptr, nullptr, "fr_FR.UTF-8", 6}, {nullptr, "sv_SE.UTF-8", "fr_FR.UTF-8", 11},
               {"nl_NL", "sv_SE", "fr_FR", 5},      {nullptr, nullptr, "ja_JP.UTF-8", 1},
               {nullptr, nullptr, "C", 1},          {nullptr, nullptr, nullptr, 1}};
  for (const Case& c : cases) {
    // Built anew for each case, so the variables are restored before the next case sets its own.
    EnvScope env;
    env.Set("LC_ALL", c.all);
    env.Set("LC_MESSAGES", c.messages);
    env.Set("LANG", c.lang);
    EXPECT_EQ(GetDefaultLang(), c.expected) << (c.lang ? c.lang : "(none)");
  }
}

TEST(Speller, DictionariesPresentWhenBothFilesAre) {
  const fs::path dir = vltest::TempDir("speller-present");
  spelltest::WriteDictionary(dir, "de_DE", {"Haus"});
  spelltest::WriteDictionary(dir, "sv_SE", {"hus"});
  fs::remove(dir / "sv_SE.dic");  // an .aff alone is no dictionary
  fs::create_directories(dir / "it_IT.aff");  // nor are folders of the names
  fs::create_directories(dir / "it_IT.dic");
  // The first folder does not exist; the search has to pass over it and still find de_DE in the
  // second.
  CSpeller speller(std::vector<fs::path>{dir / "missing", dir});
  for (std::int32_t l = 0; l <= 21; ++l) EXPECT_EQ(speller.IsSpellDictionaryPresent(l), l == 7) << l;
  const auto names = speller.enumSpellLanguages();
  // The list is indexed by language number, 0 to 20, and a language without a dictionary keeps its
  // place as an empty name. Dropping the empty ones would shift every later number.
  ASSERT_EQ(names.size(), 21u);
  for (std::size_t l = 0; l < names.size(); ++l) EXPECT_EQ(names[l].empty(), l != 7) << l;
}

// The order of the members matters: the speller is built from the folder and the user interface
// from the speller. The dictionary is written only in the constructor body, after the speller
// exists, so the tests also rely on the speller looking for its files later than at construction.
struct SpellerFixture : ::testing::Test {
  fs::path dir = vltest::TempDir("speller-check");
  CSpeller speller{std::vector<fs::path>{dir}};
  ScriptedUi ui{speller};
  std::vector<std::string> log;
  SpellerFixture() {
    spelltest::WriteDictionary(dir, "en_US", {"the", "cat", "sat", "on", "mat", "hello", "world"});
    speller.setUIProvider(&ui);
    // With the user dictionary off, the seven words above alone decide what is wrong. Tests that
    // need the user dictionary turn it on themselves.
    speller.setUseUserDictionary(false);
  }
  // Runs a check up to its end or to the first word that waits for an answer. The provider deletes
  // itself in Release, so the returned pointer may be used only while the check waits; when the
  // interface answers every word at once, it is already dangling on return.
  ScriptedProvider* Start(std::vector<std::u16string> words) {
    auto* p = new ScriptedProvider(std::move(words), &log);
    speller.setTextProvider(p);
    EXPECT_TRUE(speller.beginSpell());
    speller.doSpell();
    return p;
  }
};

// Ignore passes over one occurrence only, so the second "cta" is reported again. The empty text
// between "sat" and "on" is no word and is not reported.
TEST_F(SpellerFixture, IgnoreReportsEveryWrongWordInOrderAndEnds) {
  bool released = false;
  auto* p = new ScriptedProvider({u"the", u"cta", u"sat", u"", u"on", u"teh", u"cta", u"mat"}, &log);
  p->released = &released;
  speller.setTextProvider(p);
  ASSERT_TRUE(speller.beginSpell());
  speller.doSpell();
  EXPECT_EQ(ui.Words(), (std::vector<std::u16string>{u"cta", u"teh", u"cta"}));
  EXPECT_EQ(ui.ends, 1);
  EXPECT_TRUE(released) << "the provider goes when the check ends";
  EXPECT_EQ(speller.getTextProvider(), nullptr);
  EXPECT_FALSE(speller.isInSpell());
  EXPECT_EQ(log, (std::vector<std::string>{"Begin", "ReturnToStart", "Release"}));
  ASSERT_FALSE(ui.wrong.empty());
  const auto& s = ui.wrong[0].suggestions;
  EXPECT_NE(std::find(s.begin(), s.end(), u"cat"), s.end());
}

// The same six words run under each choice. After "change all" the provider itself has turned the
// later "cta" into "cat", so only two words are reported; "ignore all" gives the same two without
// any call to the provider. "Change" and "delete" act on one occurrence, hence three reports.
TEST_F(SpellerFixture, EachChoiceReachesTheProviderAndTheCheckGoesOn) {
  struct Case {
    const char* name;
    std::function<void(CSpeller&, const SpellWrongWord&)> answer;
    std::vector<std::u16string> reported;
    std::vector<std::string> calls;
  } cases[] = {
      {"ignore all", [](CSpeller& s, const SpellWrongWord&) { s.IgnoreAll(); }, {u"cta", u"teh"}, {}},
      {"change", [](CSpeller& s, const SpellWrongWord&) { s.Change(u"cat"); }, {u"cta", u"teh", u"cta"},
       {"ReplaceWord cat", "ReplaceWord cat", "ReplaceWord cat"}},
      {"change all", [](CSpeller& s, const SpellWrongWord& w) { s.ChangeAll(w.word == u"cta" ? u"cat" : u"the"); },
       {u"cta", u"teh"}, {"ReplaceAll cat", "ReplaceAll the"}},
      {"delete", [](CSpeller& s, const SpellWrongWord&) { s.Delete(); }, {u"cta", u"teh", u"cta"},
       {"DeleteWord", "DeleteWord", "DeleteWord"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one speller. "Ignore all" runs first and the next case still expects "cta"
    // to be reported, so the ignored words must not outlast their check.
    log.clear();
    ui.wrong.clear();
    ui.answer = c.answer;
    Start({u"the", u"cta", u"sat", u"teh", u"cta", u"mat"});
    EXPECT_EQ(ui.Words(), c.reported);
    std::vector<std::string> expected = {"Begin"};
    expected.insert(expected.end(), c.calls.begin(), c.calls.end());
    expected.insert(expected.end(), {"ReturnToStart", "Release"});
    EXPECT_EQ(log, expected);
  }
}

TEST_F(SpellerFixture, TheCheckWaitsForThePaneAndCanBeEndedAtAnyMoment) {
  ui.answer = nullptr;  // a pane: the user answers later
  bool released = false;
  auto* p = Start({u"cta", u"hello", u"wrold"});
  // The pointer is still good here, because the check stopped at "cta" and has not released its
  // provider.
  p->released = &released;
  ASSERT_TRUE(speller.IsWaiting());
  EXPECT_EQ(speller.CurrentWrongWord().word, u"cta");
  // Ignore itself carries the check on: "hello" is right, so by the time it returns "wrold" is
  // already the current word.
  EXPECT_TRUE(speller.Ignore());
  EXPECT_EQ(speller.CurrentWrongWord().word, u"wrold");
  speller.endSpell();
  EXPECT_TRUE(released);
  EXPECT_FALSE(speller.isInSpell());
  EXPECT_EQ(ui.ends, 1);
  EXPECT_FALSE(speller.Ignore()) << "no word waits any more";
  // Without a new beginSpell this does nothing: the count of wrong words stays at the two reported
  // before the end.
  speller.doSpell();
  EXPECT_EQ(ui.wrong.size(), 2u);
}

TEST_F(SpellerFixture, AFailedStartRunsNoCheckAndAReplacedProviderIsReleased) {
  auto* p = new ScriptedProvider({u"cta"}, &log);
  p->beginResult = false;
  speller.setTextProvider(p);
  // A Begin that fails leaves the provider with the speller, unreleased; that is why p can still
  // be written to a few lines below.
  EXPECT_FALSE(speller.beginSpell());
  speller.doSpell();
  EXPECT_TRUE(ui.wrong.empty());
  EXPECT_FALSE(speller.isInSpell());
  bool released = false;
  p->released = &released;
  // Setting a provider releases the one before it. The null that follows lets go of this second
  // one in the same way.
  speller.setTextProvider(new ScriptedProvider({u"cta"}));
  EXPECT_TRUE(released);
  speller.setTextProvider(nullptr);
  EXPECT_FALSE(CSpeller(std::vector<fs::path>{dir}).beginSpell()) << "no provider";
}

TEST_F(SpellerFixture, TheSentenceComesWithTheWordWhenTheProviderTellsIt) {
  ui.answer = nullptr;
  auto* p = new ScriptedProvider({u"the", u"cta"});
  p->sentence = u"the cta sat";
  speller.setTextProvider(p);
  ASSERT_TRUE(speller.beginSpell());
  speller.doSpell();
  ASSERT_EQ(ui.wrong.size(), 1u);
  EXPECT_EQ(ui.wrong[0].sentence, u"the cta sat");
  // Start and length count UTF-16 units in the sentence: "the " takes 0 to 3, so "cta" begins at 4
  // and is 3 long.
  EXPECT_EQ(ui.wrong[0].start, 4);
  EXPECT_EQ(ui.wrong[0].length, 3);
  speller.endSpell();
}

TEST_F(SpellerFixture, AddedWordsAreKeptInTheUserDictionaryAndTakenIntoTheNextCheck) {
  // The folder "user" does not exist yet; adding the first word has to create it along with the
  // file.
  const fs::path lex = dir / "user" / "USER.LEX";
  speller.setUserDictionaryName(lex);
  speller.setUseUserDictionary(true);
  ui.answer = [](CSpeller& s, const SpellWrongWord& w) {
    if (w.word == u"Zorblax") s.AddToDictionary();
    else s.Ignore();
  };
  Start({u"Zorblax", u"cta", u"Zorblax"});
  EXPECT_EQ(ui.Words(), (std::vector<std::u16string>{u"Zorblax", u"cta"})) << "right once added";
  std::ifstream in(lex);
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content, "Zorblax\n");

  ui.wrong.clear();
  // A second speller has seen none of the answers above, so it can know "Zorblax" only from the
  // file.
  CSpeller fresh(std::vector<fs::path>{dir});
  ScriptedUi freshUi(fresh);
  fresh.setUIProvider(&freshUi);
  fresh.setUserDictionaryName(lex);
  fresh.setTextProvider(new ScriptedProvider({u"Zorblax", u"cta"}));
  ASSERT_TRUE(fresh.beginSpell());
  fresh.doSpell();
  EXPECT_EQ(freshUi.Words(), (std::vector<std::u16string>{u"cta"}));

  // "Use Only Main Dictionary": the file's words are not taken.
  freshUi.wrong.clear();
  // The same speller took "Zorblax" as right one check earlier. With the setting off the word is
  // wrong again, so words read from the file must not stay behind in the loaded dictionary.
  fresh.setUseUserDictionary(false);
  fresh.setTextProvider(new ScriptedProvider({u"Zorblax"}));
  ASSERT_TRUE(fresh.beginSpell());
  fresh.doSpell();
  EXPECT_EQ(freshUi.Words(), (std::vector<std::u16string>{u"Zorblax"}));
}

TEST_F(SpellerFixture, AWordThatCannotBeWrittenIsTakenForTheRunAndTheUserIsTold) {
  // The check runs in a child whose files may not grow: the new file cannot be written whole.
  const fs::path lex = dir / "USER.LEX";
  // These are 11 bytes, under the child's limit of 12. With "Zorblax" and its line end the new
  // file would need 19, so writing fails after it has begun.
  std::ofstream(lex, std::ios::binary) << "alpha\nbeta\n";
  const auto outcome = vltest::RunInChild(
      [&]() -> std::string {
        auto host = std::make_unique<base::ScriptedMessageBoxHost>();
        // The plain pointer is taken before the host is moved away, so the recorded messages can
        // still be read afterwards.
        auto* shown = host.get();
        base::SetMessageBoxHost(std::move(host));
        speller.setUserDictionaryName(lex);
        speller.setUseUserDictionary(true);
        ui.answer = [](CSpeller& s, const SpellWrongWord& w) {
          if (w.word == u"Zorblax") s.AddToDictionary();
          else s.Ignore();
        };
        // The second "Zorblax" must neither be reported nor lead to a second message: the word
        // counts as right for this run although it was not saved.
        Start({u"Zorblax", u"Zorblax", u"cta"});
        if (ui.Words() != std::vector<std::u16string>{u"Zorblax", u"cta"}) return "the word was not taken for the run";
        if (shown->shown.size() != 1) return "the user was told " + std::to_string(shown->shown.size()) + " times";
        if (shown->shown[0].text.find(lex.u16string()) == std::u16string::npos) return "the message names no file";
        return "";
      },
      vltest::ChildLimits{.fileSize = 12});
  EXPECT_EQ(outcome.Failure(), "");
  std::ifstream in(lex, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content, "alpha\nbeta\n") << "the old file stays";
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
  // The three are en_US.aff, en_US.dic and USER.LEX.
  EXPECT_EQ(files, 3u) << "no half-written file is left beside it";
}

TEST(Speller, WordsAreConvertedToTheDictionarysEncoding) {
  const fs::path dir = vltest::TempDir("speller-latin1");
  // The literal is split after \xDF because a hex escape takes in every hex digit that follows,
  // and the "e" would become part of it. The byte DF is ß in ISO 8859-1.
  spelltest::WriteDictionary(dir, "de_DE", {"Stra\xDF" "e", "Haus"}, "ISO8859-1");
  CSpeller speller(std::vector<fs::path>{dir});
  EXPECT_TRUE(speller.CheckWord(u"Straße", 7));
  EXPECT_TRUE(speller.CheckWord(u"Haus", 7));
  EXPECT_FALSE(speller.CheckWord(u"Strasse", 7));
  EXPECT_FALSE(speller.CheckWord(u"Здравствуйте", 7)) << "a word the encoding cannot hold is no word of it";
  // Suggestions make the way back: the dictionary's bytes must be turned into UTF-16 again for
  // "Straße" to compare equal.
  const auto s = speller.Suggest(u"Strase", 7);
  EXPECT_NE(std::find(s.begin(), s.end(), u"Straße"), s.end());
  EXPECT_TRUE(speller.CheckWord(u"anything", 12)) << "a language without a dictionary reports nothing";
  EXPECT_TRUE(speller.CheckWord(u"'Haus'", 7)) << "quotation marks around a word";
  EXPECT_TRUE(speller.CheckWord(u"Haus\u2019", 7));
  // Quotation marks are taken off at the ends only. A mark alone leaves no word and is wrong, and
  // one inside a word stays part of it.
  EXPECT_FALSE(speller.CheckWord(u"'", 7));
  EXPECT_FALSE(speller.CheckWord(u"Ha'us", 7));
}

}  // namespace
