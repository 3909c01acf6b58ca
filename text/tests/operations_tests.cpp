/*
 * Runs the text operations on a body owned by a document: case changes, font size steps, the word
 * list, word replacement and field text. Each test loads a text, applies an operation and looks at
 * the text or the runs, and several count the undo steps as well. Range ends differ by operation:
 * case changes and spelling words name the last character itself, while runs and font size ranges
 * stop before their end. So 1 to 2 changes two letters, but 3 to 6 covers three.
 */
#include <gtest/gtest.h>

#include "text/CPTextOperations.h"
#include "text/tests/OwnedBody.h"

namespace {

using namespace text_ops;

struct Ops : OwnedBodyTest {
  // Loads a text without leaving an undo step, so that UndoDepth afterwards counts the operation
  // under test alone.
  void Fill(std::u16string_view text) {
    doc->SuspendUndo();
    body->SetText(text);
    doc->ResumeUndo();
    doc->UndoHistory().Clear();
  }
  CPCharRun Run(std::int32_t start, std::int32_t end, std::int32_t size) {
    CPCharRun r;
    r.start = start, r.end = end;
    // A size of 0 leaves kCharSize out of the mask: the run then says nothing about its size, and
    // the default passed by the caller applies.
    if (size > 0) r.attr.mask = textattr::kCharSize, r.attr.size = static_cast<std::uint16_t>(size);
    return r;
  }
};

TEST_F(Ops, CaseChangesOnMixedText) {
  using Op = bool (*)(CPText&, std::int32_t, std::int32_t);
  struct Case {
    Op op;
    std::u16string in, out;
    std::int32_t start = 0, end = -1;
  };
  // Word case breaks at a hyphen but not at an apostrophe. Sentence case starts anew after a
  // period, a question mark or a paragraph break, yet a text that opens with spaces keeps its
  // small first letter.
  const Case cases[] = {
      {&ToLowerCase, u"ÄRGER Über Straße", u"ärger über straße"},
      {&ToUpperCase, u"grüße, élan ΩMEGA ω", u"GRÜßE, ÉLAN ΩMEGA Ω"},  // ß has no one-unit capital,
      {&ToggleCase, u"abcDEFghi", u"ABCdefGHI"},
      {&ToggleCase, u"éÉ", u"Éé"},
      {&CapitalizeWords, u"o'neil smith-jones ÉMILE", u"O'neil Smith-Jones Émile"},
      {&ToSentenceCase, u"the first. THE SECOND", u"The first. The second"},
      {&ToSentenceCase, u"  leading spaces", u"  leading spaces"},
      {&ToSentenceCase, u"one\rtwo? ünd", u"One\rTwo? Ünd"},
      {&ToUpperCase, u"abcdef", u"aBCdef", 1, 2},
      {&ToUpperCase, u"abc", u"abc", 3, 10},  // at or past the end: nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.out.begin(), c.out.end()));
    Fill(c.in);
    EXPECT_TRUE(c.op(*body, c.start, c.end));
    EXPECT_EQ(body->GetText(), c.out);
  }
  // One undo step that gives the old text back.
  Fill(u"Mixed Text");
  ToUpperCase(*body, 0, -1);
  EXPECT_EQ(UndoDepth(), 1u);
  doc->Undo();
  EXPECT_EQ(body->GetText(), u"Mixed Text");
}

TEST_F(Ops, FontStepsFollowTheSizeTableAndStopAtTheLimits) {
  Fill(u"abcdefghij");
  EXPECT_TRUE(GrowFontSize(*body, 0, -1, 18));  // no runs: one run from the default
  ASSERT_EQ(body->CharRuns().size(), 1u);
  EXPECT_EQ(body->CharRuns()[0].attr.size, 20);
  struct Case {
    bool grow;
    std::int32_t from, to;
  };
  // Sizes between two steps go to the next step: 11 shrinks to 10, just as 12 does. Shrinking
  // stops at 1, and 65530 no longer grows, being close to the top of the 16 bits that Run casts a
  // size to.
  const Case cases[] = {{true, 9, 10}, {true, 18, 20}, {true, 20, 24}, {true, 48, 54}, {true, 72, 81},
                        {true, 100, 115}, {false, 12, 10}, {false, 11, 10}, {false, 1, 1}, {true, 65530, 65530}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    doc->SuspendUndo();
    body->SetCharRuns({Run(0, 10, c.from)});
    doc->ResumeUndo();
    (c.grow ? GrowFontSize : ShrinkFontSize)(*body, 0, -1, 18);
    EXPECT_EQ(body->CharRuns()[0].attr.size, c.to);
  }
}

TEST_F(Ops, GrowingInsideOneRunSplitsItAndUndoJoinsIt) {
  Fill(u"abcdefghij");
  doc->SuspendUndo();
  body->SetCharRuns({Run(0, 10, 0)});  // no size: the default applies
  doc->ResumeUndo();
  doc->UndoHistory().Clear();
  ASSERT_TRUE(GrowFontSize(*body, 3, 6, 18));
  const CPCharRunList& runs = body->CharRuns();
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[1].start, 3);
  EXPECT_EQ(runs[1].end, 6);
  EXPECT_EQ(runs[1].attr.size, 20);
  EXPECT_FALSE(runs[0].attr.Has(textattr::kCharSize));
  EXPECT_FALSE(runs[2].attr.Has(textattr::kCharSize));
  EXPECT_EQ(UndoDepth(), 1u);
  doc->Undo();
  EXPECT_EQ(body->CharRuns().size(), 1u);
  // A range that cannot be split changes nothing.
  EXPECT_FALSE(ShrinkFontSize(*body, 7, 3, 18));
  EXPECT_EQ(body->CharRuns().size(), 1u);
}

TEST_F(Ops, WordListCutsAtBreaksAndLanguageRuns) {
  Fill(u"ab, cde");
  EXPECT_EQ(BuildWordList(*body), (std::vector<CPSpellWord>{{0, 1, 0, u"ab"}, {4, 6, 0, u"cde"}}));
  CPLangRun first, second;
  first.start = 0, first.end = 5;
  // The boundary at 5 falls inside "cde" (4 to 6) and cuts the word: "c" keeps language 0, "e"
  // gets 1031, and the "d" at the cut belongs to neither entry.
  second.start = 5, second.end = 7, second.attr.mask = textattr::kLangId, second.attr.language = 1031;
  body->SetLangRuns({first, second});
  EXPECT_EQ(BuildWordList(*body),
            (std::vector<CPSpellWord>{{0, 1, 0, u"ab"}, {4, 4, 0, u"c"}, {6, 6, 1031, u"e"}}));
  struct Case {
    std::u16string text;
    std::vector<std::pair<std::int32_t, std::int32_t>> words;
  };
  const Case cases[] = {
      {u"x", {{0, 0}}},
      {u"", {}},
      {u"  don't\rstop. ", {{2, 6}, {8, 11}}},
      {u"\"Grüße\"", {{1, 5}}},
  };
  for (const Case& c : cases) {
    Fill(c.text);
    body->SetLangRuns({});
    std::vector<std::pair<std::int32_t, std::int32_t>> got;
    for (const CPSpellWord& w : BuildWordList(*body)) got.emplace_back(w.start, w.end);
    EXPECT_EQ(got, c.words) << std::string(c.text.begin(), c.text.end());
  }
}

TEST_F(Ops, ReplaceAllUsesTheListRebuiltAfterEachReplacement) {
  Fill(u"cat and cat, cats");
  CPSpellWordList list(*body);
  EXPECT_EQ(list.GetWordCount(), 4);
  // Once the first "cat" is "tiger", the second starts at 10 instead of 8, so positions taken
  // earlier no longer fit. Whole words are compared, which is why "cats" stays.
  ASSERT_TRUE(ReplaceAllWords(*body, u"cat", u"tiger"));
  EXPECT_EQ(body->GetText(), u"tiger and tiger, cats");
  EXPECT_EQ(list.GetWordCount(), 4);
  EXPECT_EQ(list.GetWord(2).word, u"tiger");
  EXPECT_EQ(list.GetWord(2).start, 10);
  EXPECT_EQ(UndoDepth(), 1u);
  doc->Undo();
  EXPECT_EQ(body->GetText(), u"cat and cat, cats");
}

TEST_F(Ops, FieldTextReplacesTheFieldCharacterWithoutUndo) {
  Fill(u"Slide *");
  InsertFieldText(*body, u"12");  // no field position: nothing
  EXPECT_EQ(body->GetText(), u"Slide *");
  body->SetFieldPosition(6);
  InsertFieldText(*body, u"12");
  EXPECT_EQ(body->GetText(), u"Slide 12");
  body->SetFieldPosition(0);
  // An empty text still replaces the field character, with a space, so the length of the body
  // stays the same.
  InsertFieldText(*body, u"");
  EXPECT_EQ(body->GetText(), u" lide 12");
  body->SetFieldPosition(40);
  InsertFieldText(*body, u"x");
  EXPECT_EQ(body->GetText(), u" lide 12");
  EXPECT_EQ(UndoDepth(), 0u);
}

}  // namespace
