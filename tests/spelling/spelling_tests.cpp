// The document's spelling text provider: the walk over slides, objects and words, the corrections it
// writes back, the language it gives the words, the spelling language of the settings over a folder
// of chosen dictionaries, a closing document ending its check, and the pane base writing a chosen
// suggestion into the text.
#include <gtest/gtest.h>

#include <QPushButton>

#include "document/CPGlobalSettings.h"
#include "document/IPAppServices.h"
#include "platform/framework/ui/tests/WidgetsApp.h"
#include "platform/spell/tests/SpellTestSupport.h"
#include "platform/spell/ui/SpellPane.h"
#include "tests/spelling/SpellDoc.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;
using spelldoc::Deck;
using Words = std::vector<std::pair<std::u16string, std::uint32_t>>;

namespace {

// Each case fills a fresh three-slide deck and compares the (word, slide) pairs that Walk
// collects. Slides count from 0 and the walk wraps round past the last one, so a start on slide 1
// gives the order 1, 2, 0.
TEST(SpellTextProvider, WalksSlidesFromTheCurrentOneObjectsAndWords) {
  struct Case {
    const char* name;
    std::function<void(Deck&)> build;
    Words expected;
  } cases[] = {
      {"one text", [](Deck& d) { d.AddText(0, u"One two, three."); }, {{u"One", 0}, {u"two", 0}, {u"three", 0}}},
      {"three slides started on the second: 2, 3, 1",
       [](Deck& d) {
         // Added first but expected last: the selected slide is 1, so slide 0 is reached only
         // after the wrap.
         d.AddText(0, u"first");
         d.AddText(1, u"second");
         d.AddText(1, u"again", 60);
         d.AddText(2, u"third");
         d.SelectSlide(1);
       },
       {{u"second", 1}, {u"again", 1}, {u"third", 2}, {u"first", 0}}},
      {"empty texts, texts without words and groups are skipped",
       [](Deck& d) {
         // An empty body and a body of separators alone give no words, so slide 0 adds nothing to
         // the expected list.
         d.AddText(0, u"");
         d.AddText(0, u" ... , ;", 60);
         CPSlideObject* a = d.AddText(1, u"grouped", 10);
         CPSlideObject* b = d.AddText(1, u"members", 60);
         CPSlideObjectCollection members;
         members.Add(CPRef<CPSlideObject>(a));
         members.Add(CPRef<CPSlideObject>(b));
         CPRef<CPSlideObject> group;
         d.Slide(1)->GroupObjects(group, members);
         // A failed ASSERT in this lambda leaves only the lambda; the case then still runs its
         // comparison in the loop below.
         ASSERT_TRUE(group);
         d.AddText(1, u"loose", 120);
       },
       {{u"loose", 1}}},
      {"no words anywhere", [](Deck& d) { d.AddText(1, u"  "); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Deck deck(3);
    c.build(deck);
    EXPECT_EQ(spelldoc::Walk(deck.doc.get()), c.expected);
  }

  // No current slide, and an empty collection.
  Deck deck(2);
  deck.AddText(0, u"words");
  // The deck does hold a word, so when Begin fails below the cause is the lack of a current slide,
  // which the next line confirms, and not a lack of text.
  deck.doc->GetSelection()->SelectSlide(deck.Slide(0), 8);
  ASSERT_EQ(deck.doc->GetSelection()->GetCurrentSlide(), nullptr);
  CPSpellTextProvider* p = CPSpellTextProvider::Create(deck.doc.get());
  EXPECT_FALSE(p->Begin());
  p->Release();
  CPRef<CPDoc> empty = CPRef<CPDoc>::Adopt(new CPDoc);
  empty->EnsureSelection();
  p = CPSpellTextProvider::Create(empty.get());
  EXPECT_FALSE(p->Begin());
  // After a failed Begin the provider must still answer: no more words, and no slide to return to.
  SpellItem item;
  EXPECT_EQ(p->GetNextWord(item), spell_result::kNoMoreWords);
  EXPECT_FALSE(p->ReturnToStart());
  p->Release();
  // Without a document there is no provider at all, so there is nothing to release here.
  EXPECT_EQ(CPSpellTextProvider::Create(nullptr), nullptr);
}

// The two runs mark "Haus" (0 to 4) and "house" (5 to 10) with different languages, yet both words
// must come out with the one language of the settings. LanguageNumber does map 1031 to 7, but the
// walk does not apply that to the runs.
TEST(SpellTextProvider, EveryWordGoesWithTheGlobalSpellingLanguage) {
  Deck deck;
  CPSlideObject* o = deck.AddText(0, u"Haus house");
  CPText* body = Deck::Body(o);
  CPLangRun german{0, 4, {}};
  german.attr.mask = 0x2;
  german.attr.language = 1031;
  CPLangRun english{5, 10, {}};
  english.attr.mask = 0x2;
  english.attr.language = 1033;
  body->SetLangRuns({german, english});
  EXPECT_EQ(CPSpellTextProvider::LanguageNumber(1031), 7);
  std::vector<std::int32_t> languages;
  spelldoc::Walk(deck.doc.get(), &languages);
  // Read from the settings instead of written as a number, so the test holds whatever language is
  // set when it runs.
  const std::int32_t global = GlobalSettings().GetSpellLanguage();
  EXPECT_EQ(languages, (std::vector<std::int32_t>{global, global}));
}

// Deleting "two" from "one two three" takes the space after it too and leaves "one three"; "three"
// has nothing after it, so the space before it goes and "one two" is left.
TEST(SpellTextProvider, DeletesWordsWithTheCharacterBesideThem) {
  struct Case {
    std::u16string text;
    int word;  // the word to delete (0-based)
    std::u16string expected;
  } cases[] = {
      {u"one two three", 1, u"one three"},  // and the character after it
      {u"one two three", 0, u"two three"},
      {u"one two three", 2, u"one two"},    // the last word: the character before it
      {u"Wrod", 0, u""},                    // the only word: the empty text
      {u"Wrod.", 0, u""},                   // the only word at the start: the character after it
      {u" Wrod", 0, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    Deck deck;
    CPSlideObject* o = deck.AddText(0, c.text);
    CPSpellTextProvider* p = CPSpellTextProvider::Create(deck.doc.get());
    ASSERT_TRUE(p->Begin());
    SpellItem item;
    // The word number is 0-based, so word 1 takes two calls; the last word fetched is the one
    // DeleteWord removes.
    for (int i = 0; i <= c.word; ++i) ASSERT_EQ(p->GetNextWord(item), spell_result::kWord);
    const std::int32_t index = p->WordIndex();
    ASSERT_TRUE(p->DeleteWord());
    EXPECT_EQ(Deck::Body(o)->GetText(), c.expected);
    // The words behind the deleted one each move down by one number, so the index has to step back
    // with them.
    EXPECT_EQ(p->WordIndex(), index - 1);
    p->Release();
  }
}

TEST(SpellTextProvider, ChangeAWordAndGoOnReadsNoFreedMemory) {
  // Under the address sanitizer a dangling word would be reported here.
  Deck deck;
  CPSlideObject* o = deck.AddText(0, u"Teh quik brown fox");
  spelldoc::HintLog log;
  deck.doc->AddObserver(&log);
  CPSpellTextProvider* p = CPSpellTextProvider::Create(deck.doc.get());
  ASSERT_TRUE(p->Begin());
  SpellItem item;
  ASSERT_EQ(p->GetNextWord(item), spell_result::kWord);
  // Kept as a bare pointer, not copied, so that reading it after the replacement tests how long
  // the provider keeps the word alive.
  const char16_t* held = item.word;
  ASSERT_TRUE(p->ReplaceWord(SpellReplacement{u"The very long replacement of the first word"}));
  EXPECT_EQ(std::u16string(held), u"Teh") << "the word handed out lives until the next call";
  ASSERT_EQ(p->GetNextWord(item), spell_result::kWord);
  // The walk counts words in the text as it now stands: word 0 has become "The", so the next one
  // is "very", from inside the replacement, and not "quik".
  EXPECT_EQ(std::u16string(item.word), u"very");
  EXPECT_EQ(Deck::Body(o)->GetText(), u"The very long replacement of the first word quik brown fox");
  EXPECT_EQ(log.Count(0x10004, reinterpret_cast<std::uintptr_t>(o)), 1);
  // Undone while the walk is still open: the text shrinks from eleven words back to four under the
  // provider, which must go on from there.
  deck.doc->Undo();
  EXPECT_EQ(Deck::Body(o)->GetText(), u"Teh quik brown fox") << "one undo step";
  ASSERT_EQ(p->GetNextWord(item), spell_result::kWord) << "the walk goes on over the changed text";
  // The log is a local declared after the deck and so destroyed before it; it has to be taken off
  // the document while both exist.
  deck.doc->RemoveObserver(&log);
  p->Release();
}

TEST(SpellTextProvider, ChangeAllReplacesInEveryBodyOneUndoStepEach) {
  Deck deck(3);
  CPSlideObject* a = deck.AddText(0, u"teh cat and teh dog");
  CPSlideObject* b = deck.AddText(1, u"no such word");
  CPSlideObject* c = deck.AddText(2, u"teh end");
  // Holds the letters of the word twice but not as a word of its own, so it shows that whole words
  // are matched.
  CPSlideObject* d = deck.AddText(2, u"tehteh stays", 60);
  CPSpellTextProvider* p = CPSpellTextProvider::Create(deck.doc.get());
  ASSERT_TRUE(p->Begin());
  SpellItem item;
  // ReplaceAll is given only the new text; the word to look for is the current one, so "teh" must
  // be fetched first.
  ASSERT_EQ(p->GetNextWord(item), spell_result::kWord);
  const std::int32_t before = deck.doc->UndoHistory().UndoCount();
  p->ReplaceAll(SpellReplacement{u"the"});
  EXPECT_EQ(Deck::Body(a)->GetText(), u"the cat and the dog");
  EXPECT_EQ(Deck::Body(b)->GetText(), u"no such word");
  EXPECT_EQ(Deck::Body(c)->GetText(), u"the end");
  EXPECT_EQ(Deck::Body(d)->GetText(), u"tehteh stays");
  // Bodies a and c held the word. The two replacements in a count as one step, so the total grows
  // by 2 and not by 3.
  EXPECT_EQ(deck.doc->UndoHistory().UndoCount(), before + 2) << "one step for each body that held the word";
  // Takes back the newest step only, which is the one for c; a keeps its corrected text.
  deck.doc->Undo();
  EXPECT_EQ(Deck::Body(c)->GetText(), u"teh end");
  EXPECT_EQ(Deck::Body(a)->GetText(), u"the cat and the dog");
  p->Release();
}

TEST(SpellTextProvider, ReturnToStartAndShowCurrentWordSelectTheSlides) {
  Deck deck(3);
  deck.AddText(0, u"zero");
  CPSlideObject* two = deck.AddText(2, u"two words");
  deck.SelectSlide(1);
  spelldoc::HintLog log;
  deck.doc->AddObserver(&log);
  CPSpellTextProvider* p = CPSpellTextProvider::Create(deck.doc.get());
  ASSERT_TRUE(p->Begin());
  // Slide 1 is current but has no text, so Begin has already moved on to slide 2 while the start
  // position still remembers 1.
  EXPECT_EQ(p->StartPosition(), 1u);
  EXPECT_EQ(p->SlidePosition(), 2u);
  SpellItem item;
  ASSERT_EQ(p->GetNextWord(item), spell_result::kWord);
  p->ShowCurrentWord();
  EXPECT_EQ(deck.doc->GetSelection()->GetCurrentSlide(), deck.Slide(2));
  EXPECT_EQ(log.Count(4, reinterpret_cast<std::uintptr_t>(two)), 1) << "the views start editing the object";
  EXPECT_TRUE(p->ReturnToStart());
  EXPECT_EQ(deck.doc->GetSelection()->GetCurrentSlide(), deck.Slide(1));
  deck.doc->RemoveObserver(&log);
  p->Release();
}

// ---- the settings' spelling language over chosen dictionaries --------------------------------------

TEST(SpellingLanguage, TheSettingsFollowTheDictionariesPresent) {
  const fs::path dir = vltest::TempDir("spell-language");
  spelltest::WriteDictionary(dir, "fr_FR", {"chat"});   // 6
  spelltest::WriteDictionary(dir, "sv_SE", {"katt"});   // 11
  const fs::path none = vltest::TempDir("spell-language-none");
  struct Case {
    fs::path folder;
    // An expected value of -1 stands for the speller's own default language. With 6 and 11
    // present, a configured 11 is kept and a missing 7 becomes 6; in the empty folder there is
    // nothing to change to, so 7 stays 7.
    std::int32_t configured, expected;
  } cases[] = {{dir, 0, -1}, {dir, 11, 11}, {dir, 7, 6}, {none, 7, 7}, {none, 0, -1}};
  CPGlobalSettings& settings = GlobalSettings();
  ISpellerSettings* previous = settings.GetSpeller();
  const std::int32_t previousLanguage = settings.GetLanguage();
  for (const Case& c : cases) {
    CSpeller speller(std::vector<fs::path>{c.folder});
    settings.SetSpeller(&speller);
    settings.SetLanguage(c.configured);
    const std::int32_t expected = c.expected == -1 ? speller.GetDefaultLang() : c.expected;
    EXPECT_EQ(settings.GetSpellLanguage(), expected) << c.configured << " in " << c.folder;
    EXPECT_EQ(speller.GetPrimarySpellLanguage(), c.configured) << "the setting reaches the speller";
  }
  // The speller goes back before the language, because setting the language passes it on to the
  // current speller, and those made in the loop no longer exist.
  settings.SetSpeller(previous);
  settings.SetLanguage(previousLanguage);
}

// ---- the application's speller and a closing document -----------------------------------------------

TEST(SpellingEngine, AClosingDocumentEndsTheRunningCheck) {
  const fs::path dir = vltest::TempDir("spell-close");
  spelltest::WriteDictionary(dir, "en_US", {"right"});
  CSpeller speller(std::vector<fs::path>{dir});
  ISpellerSettings* previous = GlobalSettings().GetSpeller();
  // Installing the engine changes process-wide state, so the hook is saved with the speller and
  // both are put back at the end, before the local speller is destroyed.
  auto previousHook = app_services::GetEndSpellingCheckHook();
  InstallSpellingEngine(speller);
  EXPECT_EQ(GlobalSettings().GetSpeller(), &speller);
  speller.setUseUserDictionary(false);

  Deck deck;
  deck.AddText(0, u"right wrnog right");
  spelldoc::Answering ui(speller);
  // With no answer the check stops at "wrnog" and stays waiting, which is the state in which the
  // document is then closed.
  ui.answer = nullptr;  // the user has not answered yet
  speller.setTextProvider(CPSpellTextProvider::Create(deck.doc.get()));
  ASSERT_TRUE(speller.beginSpell());
  speller.doSpell();
  ASSERT_TRUE(speller.IsWaiting());
  deck.doc->OnCloseDocument();
  EXPECT_FALSE(speller.isInSpell());
  // The provider walks the closed document, so the speller must let go of it as well as end the
  // check.
  EXPECT_EQ(speller.getTextProvider(), nullptr);

  GlobalSettings().SetSpeller(previous);
  app_services::SetEndSpellingCheckHook(previousHook);
}

// ---- the pane base over a document ------------------------------------------------------------------

TEST(SpellPane, AChosenSuggestionIsWrittenIntoTheTextAndTheCheckGoesOn) {
  const fs::path dir = vltest::TempDir("spell-pane-doc");
  spelltest::WriteDictionary(dir, "en_US", {"the", "cat", "sat", "on", "mat"});
  CSpeller speller(std::vector<fs::path>{dir});
  speller.setUseUserDictionary(false);
  ISpellerSettings* previous = GlobalSettings().GetSpeller();
  GlobalSettings().SetSpeller(&speller);
  GlobalSettings().SetLanguage(1);

  Deck deck(2);
  CPSlideObject* first = deck.AddText(0, u"the cta sat");
  deck.AddText(1, u"on teh mat");
  spelldoc::HintLog log;
  deck.doc->AddObserver(&log);
  {
    // The inner block destroys the pane before the observer is removed and before the speller it
    // was given goes away.
    CVLSpellPane pane(&speller);
    speller.setTextProvider(CPSpellTextProvider::Create(deck.doc.get()));
    ASSERT_TRUE(speller.beginSpell());
    speller.doSpell();
    ASSERT_EQ(pane.ShownWord(), "cta");
    // Found by its text, as its place in the list is not fixed; indexOf gives -1 when it is
    // missing, which the next line catches.
    const int cat = static_cast<int>(pane.ShownSuggestions().indexOf("cat"));
    ASSERT_GE(cat, 0);
    pane.ChooseSuggestion(cat);
    EXPECT_EQ(Deck::Body(first)->GetText(), u"the cat sat");
    EXPECT_EQ(log.Count(0x10004, reinterpret_cast<std::uintptr_t>(first)), 1);
    EXPECT_EQ(pane.ShownWord(), "teh") << "the next wrong word, on the next slide";
    // "teh" is the last wrong word, since "mat" is in the dictionary, so ignoring it lets the
    // check run to its end.
    pane.findChild<QPushButton*>("ignore")->click();
    EXPECT_FALSE(speller.isInSpell());
  }
  deck.doc->RemoveObserver(&log);
  GlobalSettings().SetSpeller(previous);
}

}  // namespace
