// The spelling pane base and the thesaurus dialog, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "platform/framework/ui/tests/WidgetsApp.h"
#include "platform/spell/tests/SpellTestSupport.h"
#include "platform/spell/ui/SpellPane.h"
#include "platform/spell/ui/ThesaurusDialog.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;
using spelltest::ScriptedProvider;

namespace {

// Gives each test a speller whose only dictionary folder is a temporary one with five known words.
// The user dictionary is switched off so that words stored there cannot change which ones count as
// wrong.
struct PaneFixture : ::testing::Test {
  fs::path dir = vltest::TempDir("spell-pane");
  CSpeller speller{std::vector<fs::path>{dir}};
  std::vector<std::string> log;
  PaneFixture() {
    spelltest::WriteDictionary(dir, "en_US", {"the", "cat", "sat", "on", "mat"});
    speller.setUseUserDictionary(false);
  }
};

TEST_F(PaneFixture, ShowsTheWrongWordAndTakesTheChosenSuggestion) {
  CVLSpellPane pane(&speller);
  EXPECT_EQ(speller.getUIProvider(), &pane);
  EXPECT_FALSE(pane.ChoicesEnabled());
  // Only "cta" and "onn" are missing from the dictionary, so the check must stop exactly twice, at
  // word indexes 1 and 3.
  auto* p = new ScriptedProvider({u"the", u"cta", u"sat", u"onn", u"mat"}, &log);
  p->sentence = u"the cta sat onn mat";
  speller.setTextProvider(p);
  ASSERT_TRUE(speller.beginSpell());
  speller.doSpell();
  EXPECT_EQ(pane.ShownWord(), "cta");
  EXPECT_EQ(pane.ShownSentence(), "the cta sat onn mat");
  EXPECT_TRUE(pane.ChoicesEnabled());
  const QStringList suggestions = pane.ShownSuggestions();
  ASSERT_TRUE(suggestions.contains("cat"));
  EXPECT_EQ(pane.ChangeToText(), suggestions.front()) << "the first suggestion is proposed";

  // The position of "cat" is looked up because the order of the suggestions is not fixed by the
  // test.
  pane.ChooseSuggestion(static_cast<int>(suggestions.indexOf("cat")));
  EXPECT_EQ(p->Words()[1], u"cat");
  EXPECT_EQ(pane.ShownWord(), "onn") << "the check went on to the next wrong word";

  // "onn" is the last wrong word, so ignoring it ends the check, which in turn clears the pane.
  pane.findChild<QPushButton*>("ignore")->click();
  EXPECT_FALSE(speller.isInSpell());
  EXPECT_FALSE(pane.ChoicesEnabled());
  EXPECT_EQ(pane.ShownWord(), "");
  // Ignoring adds no provider call of its own; the only edit in the log is the replacement.
  EXPECT_EQ(log, (std::vector<std::string>{"Begin", "ReplaceWord cat", "ReturnToStart", "Release"}));
}

// Runs one check per button over the same two wrong words. "changeAll" and "ignoreAll" settle both
// occurrences with one click, while "change" and "delete" leave the speller waiting once more. For
// "change" the full log is Begin, ReplaceWord the, ReturnToStart, Release.
TEST_F(PaneFixture, ButtonsMakeTheirChoices) {
  struct Case {
    const char* button;
    std::vector<std::string> calls;
  } cases[] = {{"change", {"ReplaceWord the"}}, {"changeAll", {"ReplaceAll the"}}, {"delete", {"DeleteWord"}},
               {"ignoreAll", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    log.clear();
    // A new pane for each case; the previous one has already given up its place as the speller's
    // interface when its scope ended.
    CVLSpellPane pane(&speller);
    speller.setTextProvider(new ScriptedProvider({u"teh", u"teh"}, &log));
    ASSERT_TRUE(speller.beginSpell());
    speller.doSpell();
    ASSERT_EQ(pane.ShownWord(), "teh");
    // Typed in explicitly so that the expected calls do not depend on which suggestion comes
    // first.
    pane.findChild<QLineEdit*>("changeTo")->setText("the");
    pane.findChild<QPushButton*>(c.button)->click();
    std::vector<std::string> expected{"Begin"};
    expected.insert(expected.end(), c.calls.begin(), c.calls.end());
    if (std::string(c.button) == "change" || std::string(c.button) == "delete") {
      // the second "teh" (or, after the delete, the same place again) comes next
      ASSERT_TRUE(speller.IsWaiting());
      speller.Ignore();
    }
    expected.insert(expected.end(), {"ReturnToStart", "Release"});
    EXPECT_EQ(log, expected);
  }
  CVLSpellPane* gone = new CVLSpellPane(&speller);
  delete gone;
  EXPECT_EQ(speller.getUIProvider(), nullptr) << "a pane that goes stops being the speller's interface";
}

TEST(ThesaurusDialog, ListsMeaningsAndSynonymsAndAnswersTheReplacement) {
  std::vector<spell::ThesMeaning> meanings = {
      {u"(adj)", {u"blessed (similar term)", u"glad (related term)"}},
      {u"(adj)", {u"felicitous", u"fortunate (similar term)"}},
  };
  CThesaurusDlg dialog(u"happy", meanings, nullptr);
  // Called directly, so the lists are filled and the first rows chosen without a modal loop.
  dialog.OnInitDialog();
  EXPECT_EQ(dialog.ShownMeanings(), (QStringList{"(adj) blessed (similar term)", "(adj) felicitous"}));
  EXPECT_EQ(dialog.ShownSynonyms(), (QStringList{"blessed (similar term)", "glad (related term)"}));
  dialog.SelectMeaning(1);
  EXPECT_EQ(dialog.ShownSynonyms(), (QStringList{"felicitous", "fortunate (similar term)"}));
  dialog.SelectSynonym(1);
  // OK moves the field's text into the replacement, which the next line reads.
  dialog.OnOK();
  EXPECT_EQ(dialog.Replacement(), u"fortunate");
}

TEST(ThesaurusDialog, CheckWordAnswersOneWithTheChosenWord) {
  // This test needs the real thesaurus files for language 1 and is skipped where they are absent.
  if (!GetThesDict(1)) GTEST_SKIP() << "mythes-en-us is not installed";
  CSpelThes thes(SpelThesOptions{1, false, {}}, nullptr);
  ASSERT_TRUE(thes.Files());
  std::u16string word = u"happy";
  // ThessCheckWord blocks in the modal dialog, so the answer is queued first; the zero timer fires
  // once the dialog's event loop runs.
  QTimer::singleShot(0, [] {
    if (auto* d = dynamic_cast<CThesaurusDlg*>(QApplication::activeModalWidget())) d->OnOK();
  });
  EXPECT_EQ(thes.ThessCheckWord(word, 0, 0), 1);
  EXPECT_EQ(word, u"blessed") << "the first synonym of the first meaning";

  word = u"happy";
  // The same lookup with Cancel must answer 0 and leave the word alone.
  QTimer::singleShot(0, [] {
    if (auto* d = dynamic_cast<CThesaurusDlg*>(QApplication::activeModalWidget())) d->OnCancel();
  });
  EXPECT_EQ(thes.ThessCheckWord(word, 0, 0), 0);
  EXPECT_EQ(word, u"happy");

  CSpelThes none(SpelThesOptions{20, false, {}}, nullptr);
  // An empty folder guarantees that no files are found. ThessCheckWord then returns before any
  // dialog opens, so no timer is needed here.
  none.SetThesaurusFolders({vltest::TempDir("no-thes")});
  EXPECT_FALSE(none.Files()) << "no thesaurus: the command is disabled";
  EXPECT_EQ(none.ThessCheckWord(word, 0, 0), 0);
}

}  // namespace
