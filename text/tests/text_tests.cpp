/*
 * Checks a text body's paragraphs, run lists, validity flags, undo steps, placeholders, cloning
 * and range queries, and finally the lookups of a ruler. Runs are half-open and normally end one
 * past the text length, so that the last one covers the final paragraph mark. Most expectations
 * are written as compact spans of start, end and font, which helpers turn into run lists and back.
 * The fixture fills the body with recording suspended and then empties the history, so an undo
 * depth read afterwards counts only the steps of the test itself.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "document/CPDoc.h"
#include "platform/base/Resources.h"
#include "text/CPText.h"
#include "text/tests/OwnedBody.h"

using namespace textattr;

namespace {

/// A character run told apart by its font index.
CPCharRun CharRun(std::int32_t start, std::int32_t end, std::uint16_t font) {
  CPCharRun r;
  r.start = start;
  r.end = end;
  r.attr.mask = kCharFont;
  r.attr.font = font;
  return r;
}

// Equality lets whole lists be compared at once, and the stream operator makes a failed comparison
// print readable spans such as (0,4:1).
struct Span {
  std::int32_t start, end;
  std::uint16_t font;
  friend bool operator==(const Span&, const Span&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Span& s) {
    return os << "(" << s.start << "," << s.end << ":" << s.font << ")";
  }
};

// Keeps only bounds and font, so a test that cares about other attributes has to check them
// separately.
std::vector<Span> Spans(const CPCharRunList& runs) {
  std::vector<Span> out;
  for (const CPCharRun& r : runs) out.push_back({r.start, r.end, r.attr.font});
  return out;
}

CPCharRunList Runs(const std::vector<Span>& spans) {
  CPCharRunList out;
  for (const Span& s : spans) out.push_back(CharRun(s.start, s.end, s.font));
  return out;
}

struct TextTest : OwnedBodyTest {
  /// A body filled the way an import fills it: without undo.
  void Fill(std::u16string_view text, const std::vector<Span>& runs) {
    // Both setters have to run while recording is suspended. Clearing after the resume also drops
    // steps left by earlier parts of the same test, which is what lets a loop call Fill for each
    // case and expect a fresh depth.
    doc->SuspendUndo();
    body->SetText(text);
    body->SetCharRuns(Runs(runs));
    doc->ResumeUndo();
    doc->UndoHistory().Clear();
  }
};

}  // namespace

TEST_F(TextTest, NewBody) {
  EXPECT_TRUE(body->GetText().empty());
  EXPECT_EQ(body->GetLength(), 0);
  EXPECT_EQ(body->GetTextKind(), 4);
  EXPECT_EQ(body->GetFlags(), 0x15u);
  EXPECT_TRUE(body->CharRuns().empty() && body->ParaRuns().empty() && body->LangRuns().empty());
  // An unset scale still reads as 1.0, so the value alone cannot tell "none" from a real 1.0;
  // HasAutoFitScale can.
  EXPECT_EQ(body->GetAutoFitScale(), 1.0f);
  EXPECT_FALSE(body->HasAutoFitScale());
  EXPECT_EQ(body->m_measuredWidth, -1.0f);
  EXPECT_EQ(body->m_measuredHeight, -1.0f);
  EXPECT_EQ(body->GetFieldPosition(), -1);
  EXPECT_EQ(body->GetRuler().mask, 0u);
  EXPECT_EQ(body->Size(), 0u);
}

TEST_F(TextTest, ParagraphsAndTheirRanges) {
  using Ranges = std::vector<std::pair<std::int32_t, std::int32_t>>;
  struct Case {
    std::u16string text;
    std::int32_t count;
    Ranges ranges;
  };
  // The count is the number of CRs plus one, but 0 for an empty text. Ranges leave the CR out, so
  // an empty paragraph in the middle gives an empty range such as 3 to 3. The empty paragraph
  // after a closing CR is counted but has no range, which is why "a\rb\r" has count 3 and two
  // ranges.
  const Case cases[] = {
      {u"", 0, {}},
      {u"a", 1, {}},  // no CR: the ranges of the paragraph runs (none here)
      {u"a\rb\r", 3, {{0, 1}, {2, 3}}},
      {u"Title\rA", 2, {{0, 5}, {6, 7}}},  // a one-character last paragraph is a paragraph
      {u"ab\r\rcd", 3, {{0, 2}, {3, 3}, {4, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    body->AssignText(c.text);
    EXPECT_EQ(body->GetParagraphCount(), c.count);
    EXPECT_EQ(body->GetParagraphRanges(), c.ranges);
  }
  body->AssignText(u"one line");
  CPParaRun p;
  p.start = 0;
  p.end = 9;
  body->AddParaRun(p);
  // Without a CR the run's own bounds come back, so the range reaches 9, one past the eight units
  // of text, where the CR cases stop before the mark.
  EXPECT_EQ(body->GetParagraphRanges(), (Ranges{{0, 9}}));
}

TEST_F(TextTest, TextChangesAreUndoneAndRedone) {
  body->SetText(u"first");
  body->SetText(u"second");
  EXPECT_EQ(UndoDepth(), 2u);
  doc->Undo();
  EXPECT_EQ(body->GetText(), u"first");
  doc->Undo();
  EXPECT_EQ(body->GetText(), u"");  // the text of a new body was recorded as an empty one
  // Undoing a text change leaves the runs marked valid and the RTF image marked not valid.
  EXPECT_EQ(body->GetFlags() & (CPText::kRtfValid | CPText::kRunsValid), CPText::kRunsValid);
  doc->Redo();
  doc->Redo();
  EXPECT_EQ(body->GetText(), u"second");

  // Suspended recording, or no document to record into, changes the text and records nothing.
  doc->SuspendUndo();
  body->SetText(u"quiet");
  doc->ResumeUndo();
  owner.doc = nullptr;
  body->SetText(u"orphan");
  EXPECT_EQ(body->GetText(), u"orphan");
  // The two steps are the ones put back by the redos; neither "quiet" nor "orphan" added one.
  EXPECT_EQ(UndoDepth(), 2u);
}

TEST_F(TextTest, RtfImageInvalidatesTextAndRuns) {
  Fill(u"abc", {{0, 4, 1}});
  body->SetRTF("{\\rtf1 abc}");
  // Loading an image clears the validity bits of text and runs among the low six flags, though the
  // old text itself stays readable.
  EXPECT_EQ(body->GetFlags() & 0x3Fu, CPText::kRtfValid | CPText::kKindSet);
  EXPECT_EQ(body->Size(), 11u);
  EXPECT_EQ(body->GetText(), u"abc");  // kept as it was

  body->SetCharRuns(Runs({{0, 4, 2}}));  // the one run setter that leaves the image valid
  EXPECT_TRUE(body->GetFlags() & CPText::kRtfValid);
  body->AddCharRun(CharRun(4, 5, 3));
  EXPECT_FALSE(body->GetFlags() & CPText::kRtfValid);
}

TEST_F(TextTest, SplitCharRunsAt) {
  struct Case {
    std::int32_t start, end;
    bool ok;
    std::vector<Span> runs;
  };
  // Here the last run ends at 11, the text length, without a final mark, so an end of 12 is out of
  // range. A refused split, whether empty, negative or too long, leaves the list as it was.
  const std::vector<Span> initial = {{0, 4, 1}, {4, 8, 2}, {8, 11, 3}};
  const Case cases[] = {
      {3, 3, false, initial},
      {-1, 2, false, initial},
      {2, 12, false, initial},
      {0, 11, true, initial},  // the whole text when the last run ends at the length
      {4, 8, true, initial},   // already a run
      {1, 2, true, {{0, 1, 1}, {1, 2, 1}, {2, 4, 1}, {4, 8, 2}, {8, 11, 3}}},
      {0, 2, true, {{0, 2, 1}, {2, 4, 1}, {4, 8, 2}, {8, 11, 3}}},
      {2, 6, true, {{0, 2, 1}, {2, 4, 1}, {4, 6, 2}, {6, 8, 2}, {8, 11, 3}}},
      {2, 10, true, {{0, 2, 1}, {2, 4, 1}, {4, 8, 2}, {8, 10, 3}, {10, 11, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
    Fill(u"abcdefghijk", initial);
    EXPECT_EQ(body->SplitCharRunsAt(c.start, c.end), c.ok);
    EXPECT_EQ(Spans(body->CharRuns()), c.runs);
  }
}

TEST_F(TextTest, ApplyingAttributesSplitsRunsAndUndoRestoresThem) {
  const std::vector<Span> initial = {{0, 4, 1}, {4, 8, 2}, {8, 12, 3}};
  Fill(u"abcdefghijk", initial);
  CPCharAttr italic;
  // The mask names italic alone and no font, so merging this record can change nothing else in a
  // run.
  italic.effectMask = kItalic;
  italic.effects = kItalic;
  body->ApplyCharAttr(2, 6, italic, true);
  // The range 2 to 6 cuts the first run at 2 and the second at 6; the two inner pieces turn italic
  // and the rest keep effects of 0.
  EXPECT_EQ(Spans(body->CharRuns()), (std::vector<Span>{{0, 2, 1}, {2, 4, 1}, {4, 6, 2}, {6, 8, 2}, {8, 12, 3}}));
  std::vector<std::uint16_t> italics;
  for (const CPCharRun& r : body->CharRuns()) italics.push_back(r.attr.effects);
  EXPECT_EQ(italics, (std::vector<std::uint16_t>{0, kItalic, kItalic, 0, 0}));
  EXPECT_TRUE(body->CharRuns()[1].attr.Has(kCharFont));  // merged, not replaced
  const CPCharRunList applied = body->CharRuns();

  doc->Undo();
  // Compares complete records, so the undo has to rejoin the split pieces as well as remove the
  // italics.
  EXPECT_EQ(body->CharRuns(), Runs(initial));
  doc->Redo();
  EXPECT_EQ(body->CharRuns(), applied);

  body->ApplyCharAttr(5, 5, italic, false);  // an empty range changes and records nothing
  EXPECT_EQ(body->CharRuns(), applied);
  EXPECT_EQ(UndoDepth(), 1u);

  body->ApplyCharAttr(0, 12, italic, false);  // without merge the record replaces the runs' records
  for (const CPCharRun& r : body->CharRuns()) EXPECT_EQ(r.attr, italic);
}

TEST_F(TextTest, RunUndoFromAnEmptyList) {
  body->AssignText(u"xy");
  body->AddCharRun(CharRun(0, 3, 9));
  doc->Undo();
  EXPECT_TRUE(body->CharRuns().empty());
  doc->Redo();
  EXPECT_EQ(Spans(body->CharRuns()), (std::vector<Span>{{0, 3, 9}}));

  CPParaAttr centred;
  centred.mask = kParaAlignment;
  centred.alignment = 1;
  body->AddParaRun({0, 3, CPParaAttr()});
  body->ApplyParaAttrToAll(centred);
  EXPECT_EQ(body->ParaRuns()[0].attr.alignment, 1);
  body->ClearParaRuns();
  EXPECT_TRUE(body->ParaRuns().empty());
  // The first undo brings back the cleared run with its alignment, the second takes the alignment
  // away, leaving the run as it was added, with an empty mask.
  doc->Undo();
  doc->Undo();
  ASSERT_EQ(body->ParaRuns().size(), 1u);
  EXPECT_EQ(body->ParaRuns()[0].attr.mask, 0u);

  body->SetLangRuns({{0, 3, {kLangId, 0, 0x409, 0, 0}}});
  body->ClearCharRuns();
  EXPECT_FALSE(body->GetFlags() & CPText::kRunsValid);
  // Undo goes backwards across the kinds of run: first the cleared character runs return, then the
  // language runs go.
  doc->Undo();
  doc->Undo();
  EXPECT_TRUE(body->LangRuns().empty());
  EXPECT_EQ(body->CharRuns().size(), 1u);
}

TEST_F(TextTest, ReplacementsMoveTheRuns) {
  struct Case {
    const char* what;
    std::int32_t start, end;
    std::u16string replacement;
    std::u16string text;
    std::vector<Span> runs;
  };
  // "abcd" "efgh" "ijk" + the final mark.
  const std::vector<Span> initial = {{0, 4, 1}, {4, 8, 2}, {8, 12, 3}};
  // The end given to ReplaceRange is inclusive, unlike a run's end: 1 to 2 removes "bc". The new
  // text joins the run holding the start, and runs wholly inside the range vanish. In "across two
  // runs", "cdef" gives way to "Z", so the first run becomes 0 to 3, "gh" moves to 3 to 5 and the
  // third run shifts by -3 to 5 to 9. An end past the text, such as 20, is cut to it.
  const Case cases[] = {
      {"inside one run", 1, 2, u"XYZW", u"aXYZWdefghijk", {{0, 6, 1}, {6, 10, 2}, {10, 14, 3}}},
      {"across two runs", 2, 5, u"Z", u"abZghijk", {{0, 3, 1}, {3, 5, 2}, {5, 9, 3}}},
      {"across three runs", 3, 9, u"-", u"abc-k", {{0, 4, 1}, {4, 6, 3}}},
      {"at the end", 8, 20, u"IJKL!", u"abcdefghIJKL!", {{0, 4, 1}, {4, 8, 2}, {8, 14, 3}}},
      {"the whole text", 0, 10, u"new", u"new", {{0, 3, 1}, {3, 4, 3}}},  // the last run keeps the mark
      {"same length keeps the runs", 3, 4, u"DE", u"abcDEfghijk", initial},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fill(u"abcdefghijk", initial);
    doc->SuspendUndo();
    // Set while recording is suspended, so that the replacement is the only step in the history
    // when the depth is checked.
    body->SetParaRuns({{0, 12, CPParaAttr()}});
    doc->ResumeUndo();
    ASSERT_TRUE(body->ReplaceRange(c.start, c.end, c.replacement));
    EXPECT_EQ(body->GetText(), c.text);
    EXPECT_EQ(Spans(body->CharRuns()), c.runs);
    ASSERT_EQ(body->ParaRuns().size(), 1u);
    // The paragraph run follows the new length and still covers the final mark.
    EXPECT_EQ(body->ParaRuns()[0].end, static_cast<std::int32_t>(c.text.size()) + 1);
    EXPECT_FALSE(body->GetFlags() & CPText::kRtfValid);
    // One undo step puts text and runs back.
    EXPECT_EQ(UndoDepth(), 1u);
    doc->Undo();
    EXPECT_EQ(body->GetText(), u"abcdefghijk");
    EXPECT_EQ(Spans(body->CharRuns()), initial);
    EXPECT_EQ(body->ParaRuns()[0].end, 12);
  }

  Fill(u"abc", {{0, 4, 1}});
  EXPECT_FALSE(body->ReplaceRange(3, 3, u"x"));  // start at the length
  EXPECT_FALSE(body->ReplaceRange(2, 1, u"x"));
  EXPECT_FALSE(body->ReplaceRange(-1, 1, u"x"));
  // A start has to lie below the length, so an empty body accepts no replacement at all. Fill has
  // just cleared the history, so the depth of 0 shows that this refusal records nothing.
  Fill(u"", {});
  EXPECT_FALSE(body->ReplaceRange(0, 0, u"x"));
  EXPECT_EQ(UndoDepth(), 0u);
}

TEST_F(TextTest, PlaceholderKindsAndPrompts) {
  body->SetPlaceholderType(1, 0);
  EXPECT_EQ(body->GetTextKind(), CPText::kKindTitle);
  EXPECT_EQ(body->GetText(), base::LoadStringOrEmpty(17349));
  EXPECT_FALSE(body->GetText().empty());
  // Filling in the prompt also creates one paragraph run over the text and its final mark, with
  // only the level set, and none of this becomes an undo step.
  ASSERT_EQ(body->ParaRuns().size(), 1u);
  EXPECT_EQ(body->ParaRuns()[0].start, 0);
  EXPECT_EQ(body->ParaRuns()[0].end, body->GetLength() + 1);
  EXPECT_EQ(body->ParaRuns()[0].attr.mask, kParaLevel);
  EXPECT_EQ(body->GetFlags() & 0x1Cu, 0x1Cu);
  EXPECT_EQ(UndoDepth(), 0u);

  struct Case {
    std::int32_t type, index, kind;
  };
  // The kind can depend on the index as well as the type: 14 gives 8 at index 6 but 1 at index 0.
  // One body goes through every case, so its kind keeps changing while its text remains the first
  // prompt.
  for (const Case c : {Case{14, 6, 8}, Case{14, 0, 1}, Case{18, 3, 7}, Case{19, 0, 4}, Case{16, 2, 5}, Case{15, 0, 6},
                       Case{2, 2, 7}}) {
    SCOPED_TRACE(c.type);
    body->SetPlaceholderType(c.type, c.index);
    EXPECT_EQ(body->GetTextKind(), c.kind);
  }
  EXPECT_EQ(body->GetText(), base::LoadStringOrEmpty(17349));  // a text that is not empty keeps it

  // A fresh body is needed to see another prompt, because one is loaded only into an empty text.
  CPRef<CPText> other = CPRef<CPText>::Adopt(CPText::CreateObject());
  other->SetPlaceholderType(2, 0);
  EXPECT_EQ(other->GetText(), base::LoadStringOrEmpty(17350));
}

TEST_F(TextTest, CloneCopiesTextRunsAndImageOnly) {
  Fill(u"abc", {{0, 4, 1}});
  body->SetLangRuns({{0, 4, {kLangId, 0, 0x407, 0, 0}}});
  body->AddParaRun({0, 4, CPParaAttr()});
  body->SetPlaceholderType(14, 0);
  body->GetRuler().mask = 1;
  body->SetAutoFitScale(0.5f);
  body->SetFieldPosition(1);
  ASSERT_TRUE(body->SetBytesFromString("{\\rtf1}"));
  // Everything the clone should leave behind was given a non-default value first, so a default in
  // the copy proves that it was not carried over. The owner is shared: the copy points to the same
  // one.
  CPRef<CPText> copy = CPRef<CPText>::Adopt(body->Clone());
  EXPECT_EQ(copy->GetText(), u"abc");
  EXPECT_EQ(copy->CharRuns(), body->CharRuns());
  EXPECT_EQ(copy->ParaRuns(), body->ParaRuns());
  EXPECT_TRUE(copy->LangRuns().empty());
  EXPECT_EQ(copy->GetFlags(), body->GetFlags());
  EXPECT_TRUE(copy->GetFlags() & CPText::kRunsValid);
  EXPECT_EQ(copy->GetTextKind(), CPText::kKindBody);
  EXPECT_EQ(copy->GetOwner(), &owner);
  EXPECT_EQ(copy->Size(), 7u);
  EXPECT_EQ(copy->GetRuler().mask, 0u);
  EXPECT_FALSE(copy->HasAutoFitScale());
  EXPECT_EQ(copy->GetFieldPosition(), -1);
}

TEST_F(TextTest, RunQueries) {
  Fill(u"abcdefghijk", {{0, 4, 1}, {4, 8, 2}, {8, 12, 3}});
  // The odd bounds show whether a call writes them: index 3 is past the three runs and leaves them
  // alone, while index 1 overwrites them.
  CPCharRun out = CharRun(-5, -6, 7);
  body->GetCharRun(out, 3);  // out of range: only the record is cleared
  EXPECT_EQ(out.attr, CPCharAttr());
  EXPECT_EQ(out.start, -5);
  body->GetCharRun(out, 1);
  EXPECT_EQ(out, CharRun(4, 8, 2));

  // Runs that cross an edge of the range are clipped to it, so 2 to 10 yields 2 to 4, 4 to 8 and 8
  // to 10.
  EXPECT_EQ(Spans(body->GetCharRunsInRange(2, 10)), (std::vector<Span>{{2, 4, 1}, {4, 8, 2}, {8, 10, 3}}));
  EXPECT_EQ(Spans(body->GetCharRunsInRange(5, 7)), (std::vector<Span>{{5, 7, 2}}));

  CPParaRun para;
  body->FindParaRun(para, 2, 5);  // no paragraph runs: the range with an empty record
  EXPECT_EQ(para.start, 2);
  EXPECT_EQ(para.end, 5);
  CPParaAttr right;
  right.mask = kParaAlignment;
  right.alignment = 2;
  body->SetParaRuns({{0, 6, CPParaAttr()}, {6, 12, right}});
  // The answer joins the record of the containing run with the bounds that were asked for, so
  // start is 7 and not the run's 6.
  body->FindParaRun(para, 7, 9);
  EXPECT_EQ(para.attr, right);
  EXPECT_EQ(para.start, 7);
  CPParaRun none;
  body->FindParaRun(none, 4, 8);  // no run contains it
  EXPECT_EQ(none.start, 0);
  EXPECT_EQ(none.end, 0);

  body->SetLangRuns({{0, 5, {kLangSpelling, 0, 0x409, 0, 0}}, {5, 12, {kLangId, 0, 0x40C, 0, 0}}});
  EXPECT_EQ(body->GetLanguageAt(1, 3), 0);  // that run does not set its language
  EXPECT_EQ(body->GetLanguageAt(6, 9), 0x40C);
  // The range crosses the border at 5, so no single run contains it and the language is 0.
  EXPECT_EQ(body->GetLanguageAt(3, 7), 0);

  std::u16string range;
  // The end is inclusive here too, so 2 to 4 reads three units, and an end past the text is cut to
  // it. A start past the text is not cut: 12 against a length of 11 throws.
  body->GetTextRange(range, 8, 40);
  EXPECT_EQ(range, u"ijk");
  body->GetTextRange(range, 2, 4);
  EXPECT_EQ(range, u"cde");
  EXPECT_THROW(body->GetTextRange(range, 12, 13), std::out_of_range);
}

TEST(TextRuler, Queries) {
  CPTextRuler r;
  r.mask = 0x8 | 0x100 | 0x200 | 0x4;
  r.leftMargin[0] = 144;
  r.indent[0] = 0;
  r.indent[1] = 288;
  r.tabCount = 2;
  // A tab packs its position in the low 16 bits and its kind in the high 16, so this one reads
  // back as 576 and 2.
  r.tabs[1] = (2u << 16) | 576u;
  EXPECT_EQ(r.LeftMargin(0), 144);
  EXPECT_EQ(r.LeftMargin(1), -1);
  EXPECT_EQ(r.Indent(5), -1);
  EXPECT_EQ(r.TabStop(1), (std::pair<int, int>{576, 2}));
  // Index 2 equals the tab count, so it is past the last tab and gives a pair of zeros, where a
  // missing margin or indent gives -1.
  EXPECT_EQ(r.TabStop(2), (std::pair<int, int>{0, 0}));
  EXPECT_EQ(r.FindLevelByIndent(288), 1);
  EXPECT_EQ(r.FindLevelByIndent(5), -1);
  // Bit 0x4 governs the tabs: once it is cleared, tab 1 reads as zeros although its value is still
  // stored.
  r.mask &= ~0x4u;
  EXPECT_EQ(r.TabStop(1), (std::pair<int, int>{0, 0}));
}
