// The binary-presentation component's face of a text body, driven as that component drives it:
// with byte blocks in the entry layouts it exchanges.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "document/CPDoc.h"
#include "text/CPText.h"
#include "text/tests/OwnedBody.h"

using namespace textattr;

namespace {

using Bytes = std::vector<std::byte>;

// Appends the first size bytes of v as they lie in memory. A size below sizeof(T) leaves off the
// tail of the struct; a larger one would read past v, so callers must not pass it.
template <typename T>
void Put(Bytes& b, const T& v, std::size_t size = sizeof(T)) {
  const std::size_t at = b.size();
  b.resize(at + size);
  // The data pointer is taken after the resize, because growing the vector may move its storage.
  std::memcpy(b.data() + at, &v, size);
}

// A character entry is two 32-bit positions followed by the whole attribute record, with nothing
// after it.
void CharEntry(Bytes& b, std::int32_t start, std::int32_t end, const PPTCharAttr& attr) {
  Put(b, start);
  Put(b, end);
  Put(b, attr);
}

// The stops are written as given, whatever header.tabCount says, so the caller keeps the two in
// step or sets them apart on purpose. A 32-bit zero closes the entry after the last stop, and also
// when there are no stops.
void ParaEntry(Bytes& b, std::int32_t start, std::int32_t end, const PPTParaAttrHeader& header,
               const std::vector<std::uint32_t>& stops = {}) {
  Put(b, start);
  Put(b, end);
  Put(b, header);
  for (std::uint32_t s : stops) Put(b, s);
  Put(b, std::uint32_t{0});
}

// Only kPPTLangAttrSize bytes of the record go into the block, not sizeof(PPTLangAttr), and two
// zero bytes close the entry.
void LangEntry(Bytes& b, std::int32_t start, std::int32_t end, const PPTLangAttr& attr) {
  Put(b, start);
  Put(b, end);
  Put(b, attr, kPPTLangAttrSize);
  Put(b, std::uint16_t{0});
}

// Bits passed in extra are set in the mask only; the fields they stand for keep the record's
// defaults.
PPTCharAttr Font(std::uint16_t font, std::uint32_t extra = 0) {
  PPTCharAttr a;
  a.mask = kCharFont | extra;
  a.font = font;
  return a;
}

PPTCharAttr Symbol(std::uint16_t symbolFont) {
  PPTCharAttr a;
  a.mask = kCharSymbolFont | 0x1 | kCharEffectsPresent;  // bold, too
  a.effects = kBold;
  a.symbolFont = symbolFont;
  return a;
}

// The part of a character run that the symbol tests compare. The stream operator lets a failed
// expectation print the ranges in readable form.
struct Piece {
  std::int32_t start, end;
  bool symbol;
  std::uint16_t symbolFont;
  friend bool operator==(const Piece&, const Piece&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Piece& p) {
    return os << "(" << p.start << "," << p.end << (p.symbol ? " sym " : " plain ") << p.symbolFont << ")";
  }
};

// Reduces the body's runs to comparable pieces in list order, so a difference in order or in the
// number of runs fails the comparison too.
std::vector<Piece> Pieces(const CPCharRunList& runs) {
  std::vector<Piece> out;
  for (const CPCharRun& r : runs) out.push_back({r.start, r.end, r.attr.Has(kCharSymbolFont), r.attr.symbolFont});
  return out;
}

// The reference is bound while the fixture is being constructed, which is before SetUp runs. The
// base class must therefore have created the body in its own construction.
struct TextFace : OwnedBodyTest {
  IVLPPTText& face = body->m_xText;
};

}  // namespace

// Ranges count the final paragraph mark: the text has 17 characters, 5 + 1 + 11, so the second
// paragraph runs from 6 to 18 and the last character run ends at 18 as well.
TEST_F(TextFace, ImportedBodyIsReadBackAsItCameIn) {
  // What an import hands in: text, kind, paragraphs (one with tab stops), characters, languages,
  // field position and ruler.
  ASSERT_EQ(face.SetText(0, BSTR(u"Title\rSecond line")), S_OK);
  ASSERT_EQ(face.SetTextKind(CPText::kKindBody), S_OK);

  Bytes paras;
  PPTParaAttrHeader first;
  first.mask = kParaLevel | kParaAlignment;
  first.alignment = 1;
  PPTParaAttrHeader second;
  second.mask = kParaLevel | kParaTabs | kParaLineSpacing;
  second.level = 1;
  second.lineSpacing = -200;
  second.tabCount = 3;
  second.textDirection = 1;
  ParaEntry(paras, 0, 6, first);
  ParaEntry(paras, 6, 18, second, {0x00000120, 0x00010240, 0x00030360});
  // An entry without stops is 56 bytes: 8 for the positions, 44 for the header, 4 for the closing
  // zero. Three stops add 12, which gives 68.
  ASSERT_EQ(paras.size(), 56u + 68u);
  ASSERT_EQ(face.SetParagraphs(2, paras), S_OK);

  Bytes chars;
  CharEntry(chars, 0, 5, Font(3, kCharSize | 0x1 | kCharEffectsPresent));
  CharEntry(chars, 5, 18, Font(0, kCharColor));
  ASSERT_EQ(face.SetCharRuns(2, chars), S_OK);

  Bytes langs;
  LangEntry(langs, 0, 18, PPTLangAttr{kLangId | kLangSpelling, 1, 0x0409, 0x0407});
  ASSERT_EQ(face.SetLangRuns(1, langs), S_OK);
  ASSERT_EQ(face.SetFieldPosition(7), S_OK);

  CPTextRuler ruler;
  ruler.mask = 0x1 | 0x4 | 0x8 | 0x100;
  ruler.defaultTab = 576;
  ruler.leftMargin[0] = 144;
  ruler.indent[0] = -144;
  ruler.tabCount = 2;
  ruler.tabs[0] = 0x00000100;
  ruler.tabs[1] = 0x00020200;
  Bytes rulerBlock;
  Put(rulerBlock, ruler);
  ASSERT_EQ(face.SetRuler(rulerBlock), S_OK);

  // The model holds what came in, and nothing went onto the undo history.
  EXPECT_EQ(body->GetText(), u"Title\rSecond line");
  EXPECT_EQ(body->GetTextKind(), CPText::kKindBody);
  EXPECT_EQ(body->GetFieldPosition(), 7);
  // The three flags together make 0x1C, so they must all be set; other flags are masked out and
  // may have either value.
  EXPECT_EQ(body->GetFlags() & (CPText::kKindSet | CPText::kRunsValid | CPText::kTextValid), 0x1Cu);
  ASSERT_EQ(body->ParaRuns().size(), 2u);
  EXPECT_EQ(body->ParaRuns()[1].attr.tabCount, 3);
  EXPECT_EQ(body->ParaRuns()[1].attr.tabs[2], 0x00030360u);
  EXPECT_EQ(body->ParaRuns()[1].attr.lineSpacing, -200);
  ASSERT_EQ(body->CharRuns().size(), 2u);
  // The entry set bit 0x1 in its mask; the body's record shows it as kBold in a separate effect
  // mask.
  EXPECT_EQ(body->CharRuns()[0].attr.effectMask, kBold);
  EXPECT_EQ(body->LangRuns().at(0).attr.language, 0x0409);
  // A stop packs two halves: 0x00020200 has 0x200 in its low 16 bits and 2 in its high 16 bits.
  EXPECT_EQ(body->GetRuler().TabStop(1), std::make_pair(0x200, 2));
  EXPECT_EQ(UndoDepth(), 0u);

  // An export reads back the same bytes.
  std::int32_t n = -1;
  // The same buffer goes through the getters in turn, so each has to replace its content.
  // Appending to the previous block would break the equality checks.
  Bytes out;
  ASSERT_EQ(face.GetParagraphs(&n, &out), S_OK);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(out, paras);
  ASSERT_EQ(face.GetCharRuns(&n, &out), S_OK);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(out, chars);
  ASSERT_EQ(face.GetLangRuns(&n, &out), S_OK);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(out, langs);
  ASSERT_EQ(face.GetRuler(&out), S_OK);
  EXPECT_EQ(out, rulerBlock);
  BSTR text;
  ASSERT_EQ(face.GetText(0, &text), S_OK);
  EXPECT_EQ(text.Text(), u"Title\rSecond line");
  std::int32_t kind = -1;
  EXPECT_EQ(face.GetTextKind(&kind), S_OK);
  EXPECT_EQ(kind, CPText::kKindBody);

  // ClearRuns drops paragraphs and characters, not languages; the runs still count as valid.
  EXPECT_EQ(face.ClearRuns(), S_OK);
  EXPECT_EQ(face.GetParagraphs(&n, &out), S_FALSE);
  EXPECT_EQ(face.GetCharRuns(&n, &out), S_FALSE);
  // The buffer still held the ruler block before these calls, so being empty shows that a getter
  // with nothing to give clears it.
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(face.GetLangRuns(&n, &out), S_OK);
  EXPECT_TRUE(body->GetFlags() & CPText::kRunsValid);
}

// The first argument of SetText and GetText picks the form: 0 for plain text, 1 for RTF bytes.
// Setting one form makes the other unavailable, while the character runs stay.
TEST_F(TextFace, RtfTextReplacesThePlainText) {
  face.SetText(0, BSTR(u"old"));
  Bytes chars;
  CharEntry(chars, 0, 4, Font(1));
  face.SetCharRuns(1, chars);

  const std::string rtf = "{\\rtf1 new}";
  // The RTF is one byte per character, so the string is allocated by byte length; its 11 bytes
  // need not fill whole UTF-16 units.
  ASSERT_EQ(face.SetText(1, SysAllocStringByteLen(rtf.data(), rtf.size())), S_OK);
  BSTR out(u"stale");
  EXPECT_EQ(face.GetText(0, &out), S_FALSE);
  EXPECT_TRUE(out.Empty());
  ASSERT_EQ(face.GetText(1, &out), S_OK);
  Bytes expected(reinterpret_cast<const std::byte*>(rtf.data()), reinterpret_cast<const std::byte*>(rtf.data()) + rtf.size());
  // The 11 bytes that went in come back as 12, with a zero byte at the end.
  expected.push_back(std::byte{0});
  EXPECT_EQ(out.Bytes(), expected);
  EXPECT_TRUE(body->GetText().empty());
  // Two of the four flags must be set and the other two, kTextAssigned and kTextValid, must be
  // clear.
  EXPECT_EQ(body->GetFlags() & (CPText::kTextAssigned | CPText::kRtfValid | CPText::kRunsValid | CPText::kTextValid),
            CPText::kRtfValid | CPText::kRunsValid);
  EXPECT_EQ(body->CharRuns().size(), 1u);  // the runs are left

  // Plain text again: the image no longer counts; an empty text is given out as none.
  face.SetText(0, BSTR());
  EXPECT_EQ(face.GetText(1, &out), S_FALSE);
  EXPECT_EQ(face.GetText(0, &out), S_FALSE);
  EXPECT_EQ(face.GetText(0, nullptr), E_INVALIDARG);
}

// A run with the symbol bit is cut wherever the text changes between symbol and ordinary
// characters. U+F0A7 inside the range becomes U+00A7 in the text, and the ordinary pieces lose the
// symbol bit and get 0xFFFF as symbol font.
TEST_F(TextFace, SymbolRunsAreSplitOverTheText) {
  struct Case {
    const char* what;
    std::int32_t start, end;
    std::u16string text;
    std::vector<Piece> pieces;
  };
  // The literals are kept apart because a hex escape takes in every hex digit that follows, and
  // both a and b are hex digits.
  const std::u16string source = u"\xF0A7" u"a" u"\xF0A7" u"b";
  // Symbol ranges are limited to the text itself: -7 to 2 becomes 0 to 2, so the symbol at
  // position 2 stays U+F0A7, and INT_MAX ends at 4, without the final mark. An empty or reversed
  // range still succeeds but adds no run.
  const Case cases[] = {
      {"symbol, plain, symbol", 0, 3, u"\xA7" u"a" u"\xA7" u"b", {{0, 1, true, 2}, {1, 2, false, 0xFFFF}, {2, 3, true, 2}}},
      {"negative start", -7, 2, u"\xA7" u"a" u"\xF0A7" u"b", {{0, 1, true, 2}, {1, 2, false, 0xFFFF}}},
      {"end past the text", 2, INT_MAX, u"\xF0A7" u"a" u"\xA7" u"b", {{2, 3, true, 2}, {3, 4, false, 0xFFFF}}},
      {"start past the text", 9, 12, source, {}},
      {"reversed range", 3, 1, source, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Setting the runs rewrites symbol characters in the text, so each case has to start from the
    // source again.
    face.SetText(0, BSTR(source));
    face.ClearRuns();
    Bytes chars;
    CharEntry(chars, c.start, c.end, Symbol(2));
    ASSERT_EQ(face.SetCharRuns(1, chars), S_OK);
    EXPECT_EQ(body->GetText(), c.text);
    EXPECT_EQ(Pieces(body->CharRuns()), c.pieces);
  }
  // The plain pieces keep the rest of the record.
  face.SetText(0, BSTR(source));
  face.ClearRuns();
  Bytes chars;
  CharEntry(chars, 0, 4, Symbol(2));
  face.SetCharRuns(1, chars);
  // Run 1 is the piece over the letter a, from 1 to 2; it is no longer a symbol run but is still
  // bold.
  EXPECT_EQ(body->CharRuns().at(1).attr.effectMask, kBold);

  // Positions of runs without the symbol bit are kept within 0 to length + 1 (the final mark).
  face.ClearRuns();
  chars.clear();
  CharEntry(chars, -3, 2, Font(1));
  CharEntry(chars, 2, INT_MAX, Font(2));
  ASSERT_EQ(face.SetCharRuns(2, chars), S_OK);
  // The text has 4 characters, so INT_MAX becomes 5 and -3 becomes 0. The symbol font is 0 here
  // because these runs were never split and keep the value Font left in the record.
  EXPECT_EQ(Pieces(body->CharRuns()), (std::vector<Piece>{{0, 2, false, 0}, {2, 5, false, 0}}));
}

TEST_F(TextFace, ParagraphEntriesCarryTheirStops) {
  face.SetText(0, BSTR(u"one\rtwo"));
  // A count above 32 in the header: the stride takes every stop, the record keeps the first 32.
  Bytes in;
  PPTParaAttrHeader many;
  many.mask = kParaTabs;
  many.tabCount = 40;
  std::vector<std::uint32_t> stops(40);
  // Stop i has the value 100 + i, so the last one kept, at index 31, must be 131.
  for (std::uint32_t i = 0; i < 40; ++i) stops[i] = 100 + i;
  ParaEntry(in, 0, 4, many, stops);
  PPTParaAttrHeader plain;
  plain.mask = kParaAlignment;
  plain.alignment = 2;
  ParaEntry(in, 4, 8, plain);
  ASSERT_EQ(face.SetParagraphs(2, in), S_OK);
  ASSERT_EQ(body->ParaRuns().size(), 2u);
  EXPECT_EQ(body->ParaRuns()[0].attr.tabCount, 32);
  EXPECT_EQ(body->ParaRuns()[0].attr.tabs[31], 131u);
  // A start of 4 proves that the reader skipped all 40 stops. A stride over only 32 would land
  // among the remaining stops and take one of them for a position.
  EXPECT_EQ(body->ParaRuns()[1].start, 4);
  EXPECT_EQ(body->ParaRuns()[1].attr.alignment, 2);

  // A record with a count but no tab bit is written without stops, and its header says so, so that
  // the block reads back entry by entry.
  CPParaRun noBit;
  noBit.start = 0;
  noBit.end = 8;
  noBit.attr.mask = kParaLevel;
  noBit.attr.tabCount = 5;
  body->SetParaRuns({noBit, body->ParaRuns()[1]});
  std::int32_t n = 0;
  Bytes out;
  ASSERT_EQ(face.GetParagraphs(&n, &out), S_OK);
  ASSERT_EQ(out.size(), 56u + 56u);
  std::int16_t written = -1;
  // The tab count is 16 bits at offset 42 of the entry: 8 bytes of positions, then 34 into the
  // header.
  std::memcpy(&written, out.data() + 42, 2);
  EXPECT_EQ(written, 0);

  CPRef<CPText> copy = CPRef<CPText>::Adopt(CPText::CreateObject());
  copy->m_xText.SetText(0, BSTR(u"one\rtwo"));
  ASSERT_EQ(copy->m_xText.SetParagraphs(n, out), S_OK);
  ASSERT_EQ(copy->ParaRuns().size(), 2u);
  // The second run is only found if the reader steps exactly 56 bytes over the first entry, which
  // the rewritten count of 0 makes possible.
  EXPECT_EQ(copy->ParaRuns()[1], body->ParaRuns()[1]);
}

TEST_F(TextFace, HostileBlocksAreRefusedAndChangeNothing) {
  face.SetText(0, BSTR(u"abc"));
  // With kRunsValid cleared beforehand, a refused call that raised the flag would show up in the
  // comparison with the saved flags.
  body->ClearFlags(CPText::kRunsValid);
  const std::uint32_t flags = body->GetFlags();

  Bytes chars;
  CharEntry(chars, 0, 1, Font(1));
  CharEntry(chars, 1, 3, Font(2));
  Bytes langs;
  LangEntry(langs, 0, 3, PPTLangAttr{kLangId, 0, 0x0409, 0});
  Bytes paras;
  ParaEntry(paras, 0, 4, PPTParaAttrHeader{});
  Bytes stopsPastBlock;
  PPTParaAttrHeader tabs;
  tabs.mask = kParaTabs;
  // The header claims 32767 stops, or 131068 bytes, while the block holds two.
  tabs.tabCount = 0x7FFF;
  ParaEntry(stopsPastBlock, 0, 4, tabs, {1, 2});
  // Works on a copy, so the whole block remains usable for the other cases. For paragraphs and
  // languages the lost byte belongs to the closing zeros, which count as part of the entry.
  auto cut = [](Bytes b) {
    b.pop_back();
    return b;
  };

  enum class Setter { Chars, Paras, Langs };
  struct Case {
    const char* what;
    Setter setter;
    std::int32_t count;
    Bytes block;
  };
  // The counts of 2^31 - 1 test the size check itself: multiplied by an entry size such as 56,
  // they no longer fit in 32 bits.
  const Case cases[] = {
      {"character count -1", Setter::Chars, -1, chars},
      {"character count 2^31 - 1", Setter::Chars, INT_MAX, chars},
      {"character count one more than the block", Setter::Chars, 3, chars},
      {"character entry cut short", Setter::Chars, 2, cut(chars)},
      {"character runs, no block", Setter::Chars, 1, {}},
      {"paragraph count -1", Setter::Paras, -1, paras},
      {"paragraph count 2^31 - 1", Setter::Paras, INT_MAX, paras},
      {"paragraph entry cut short", Setter::Paras, 1, cut(paras)},
      {"paragraph stops past the block", Setter::Paras, 1, stopsPastBlock},
      {"second paragraph entry missing", Setter::Paras, 2, [&] {
         Bytes b = paras;
         // The second entry has only 40 bytes, so the block ends before its tab count at offset
         // 42, although the first entry is complete.
         b.resize(b.size() + 40);
         return b;
       }()},
      {"language count -1", Setter::Langs, -1, langs},
      {"language count 2^31 - 1", Setter::Langs, INT_MAX, langs},
      {"language entry cut short", Setter::Langs, 1, cut(langs)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HRESULT hr = S_OK;
    switch (c.setter) {
      case Setter::Chars: hr = face.SetCharRuns(c.count, c.block); break;
      case Setter::Paras: hr = face.SetParagraphs(c.count, c.block); break;
      case Setter::Langs: hr = face.SetLangRuns(c.count, c.block); break;
    }
    EXPECT_EQ(hr, E_INVALIDARG);
    // Some blocks begin with well-formed entries, so this also shows that nothing read before the
    // bad entry is kept.
    EXPECT_TRUE(body->CharRuns().empty() && body->ParaRuns().empty() && body->LangRuns().empty());
    EXPECT_EQ(body->GetFlags(), flags);
  }

  // A ruler shorter than its 160 bytes is refused; an empty one is no ruler.
  Bytes ruler(159, std::byte{0xFF});
  EXPECT_EQ(face.SetRuler(ruler), E_INVALIDARG);
  EXPECT_EQ(face.SetRuler({}), S_FALSE);
  // The short ruler was filled with 0xFF, so even a partial copy of its start would leave a mask
  // other than 0.
  EXPECT_EQ(body->GetRuler().mask, 0u);

  // A count of 0 is nothing to do.
  EXPECT_EQ(face.SetCharRuns(0, chars), S_FALSE);
  EXPECT_EQ(face.SetParagraphs(0, {}), S_FALSE);
  EXPECT_EQ(face.SetLangRuns(0, langs), S_FALSE);
  EXPECT_EQ(body->GetFlags(), flags);
}

TEST_F(TextFace, EmptyResultsAndArguments) {
  // Both outputs start with recognisable values, to tell a getter that resets them from one that
  // leaves them alone: GetRuler does not touch the buffer, while GetLangRuns sets the count to 0
  // and empties it.
  std::int32_t n = 7;
  Bytes out{std::byte{1}};
  // A new body has nothing to give out.
  EXPECT_EQ(face.GetRuler(&out), S_FALSE);
  EXPECT_EQ(out.size(), 1u);  // left as it was
  EXPECT_EQ(face.GetLangRuns(&n, &out), S_FALSE);
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(out.empty());

  // Runs that no longer describe the text are not given out.
  face.SetText(0, BSTR(u"ab"));
  Bytes chars;
  CharEntry(chars, 0, 2, Font(1));
  Bytes paras;
  ParaEntry(paras, 0, 3, PPTParaAttrHeader{});
  face.SetCharRuns(1, chars);
  face.SetParagraphs(1, paras);
  // Only the flag is cleared and no run is removed, so the getters have to go by the flag and not
  // by whether the lists are empty.
  body->ClearFlags(CPText::kRunsValid);
  EXPECT_EQ(face.GetCharRuns(&n, &out), S_FALSE);
  EXPECT_EQ(face.GetParagraphs(&n, &out), S_FALSE);

  // kRunsValid is still clear here, so the paragraph and character getters would answer S_FALSE if
  // they looked at the flag before checking their pointers.
  for (HRESULT hr : {face.GetParagraphs(nullptr, &out), face.GetParagraphs(&n, nullptr), face.GetCharRuns(nullptr, &out),
                     face.GetLangRuns(&n, nullptr), face.GetRuler(nullptr), face.GetTextKind(nullptr)})
    EXPECT_EQ(hr, E_INVALIDARG);
  EXPECT_EQ(face.Reserved1(nullptr), E_NOTIMPL);
  EXPECT_EQ(face.Reserved4(nullptr, nullptr, nullptr), E_NOTIMPL);

  // The face is reached from the body, on the body's own count.
  IVLPPTText* reached = nullptr;
  ASSERT_EQ(body->ExternalQueryInterface(IVLPPTText::kIID, reinterpret_cast<void**>(&reached)), S_OK);
  EXPECT_EQ(reached, &face);
  EXPECT_EQ(body->ExternalRefCount(), 2u);
  // The release goes through the face yet lowers the body's count from 2 to 1. Without it the
  // reference handed out by the query would remain.
  reached->Release();
  EXPECT_EQ(body->ExternalRefCount(), 1u);
}
