/*
 * Checks the RTF reader and writer from two ends: hand-written RTF is parsed straight into a
 * story, while formats set on an engine are streamed out and, for round trips, streamed into a
 * second engine and compared. Formats are looked up through a text position, which leads to a
 * format id and from there to the properties. Most of those positions are counted by hand in
 * UTF-16 units, with a paragraph mark taking one, so editing a fixture's text means recounting
 * them. The tests build their own engines and stories and can run in any order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/base/Utf.h"

#include "platform/textsvc/Rtf.h"
#include "platform/textsvc/TextServices.h"
#include "platform/textsvc/tests/TestHost.h"

using namespace textsvc;
using textsvc::test::Engine;
using textsvc::test::StreamInRtf;
using textsvc::test::StreamOutRtf;

namespace {

// The reference leads into the engine's current story, so use it at once and do not hold it across
// an edit or another stream-in.
const CharProps& CharAt(ITextServices* ts, LONG pos) { return ts->Story().CharFormat(ts->Story().CharFormatAt(pos)); }
const ParaProps& ParaAt(ITextServices* ts, LONG pos) {
  const TextStory& s = ts->Story();
  return s.ParaFormat(s.Paragraphs()[s.ParaIndexAt(pos)].format);
}

// The status is optional; tests that look at the story alone leave it out, and damage then goes
// unnoticed unless the text shows it.
TextStory Read(const std::string& rtf, RtfReadStatus* status = nullptr) {
  TextStory s;
  RtfReadStatus st = ReadRtf(rtf, s);
  if (status) *status = st;
  return s;
}

// The same lookup for a story without an engine. The story has to outlive the reference, so do not
// call this on the result of Read directly.
const CharProps& CharOf(const TextStory& s, LONG pos) { return s.CharFormat(s.CharFormatAt(pos)); }
const ParaProps& ParaOf(const TextStory& s, LONG pos) { return s.ParaFormat(s.Paragraphs()[s.ParaIndexAt(pos)].format); }

}  // namespace

// Each field the model keeps, set alone on the middle run or paragraph, comes back unchanged.
TEST(Rtf, EveryKeptFieldStreamsOutAndBackIn) {
  // The setter fills in both the mask and the value; a field whose mask bit is missing would be
  // ignored by SetCharFormat.
  struct CharCase { const char* name; std::function<void(CHARFORMAT2W&)> set; };
  // With one attribute to a row, a failure names the field that was lost. Values are chosen to fit
  // RTF's units: font sizes are written in half points, so 510 twips, or 25.5pt, is 51 of them,
  // and the offsets of 60 and -40 twips are whole half points too.
  const std::vector<CharCase> chars = {
      {"face", [](CHARFORMAT2W& c) { c.dwMask = CFM_FACE; SetFace(c, u"Liberation Mono"); c.bPitchAndFamily = 0x31; }},
      {"charset", [](CHARFORMAT2W& c) { c.dwMask = CFM_CHARSET; c.bCharSet = 238; }},
      {"size", [](CHARFORMAT2W& c) { c.dwMask = CFM_SIZE; c.yHeight = 510; }},
      {"weight", [](CHARFORMAT2W& c) { c.dwMask = CFM_WEIGHT; c.wWeight = 600; }},
      {"bold", [](CHARFORMAT2W& c) { c.dwMask = CFM_BOLD; c.dwEffects = CFE_BOLD; }},
      {"italic", [](CHARFORMAT2W& c) { c.dwMask = CFM_ITALIC; c.dwEffects = CFE_ITALIC; }},
      {"underline", [](CHARFORMAT2W& c) { c.dwMask = CFM_UNDERLINE; c.dwEffects = CFE_UNDERLINE; }},
      {"strike-out", [](CHARFORMAT2W& c) { c.dwMask = CFM_STRIKEOUT; c.dwEffects = CFE_STRIKEOUT; }},
      {"colour", [](CHARFORMAT2W& c) { c.dwMask = CFM_COLOR; c.crTextColor = RGB(12, 200, 99); }},
      {"offset up", [](CHARFORMAT2W& c) { c.dwMask = CFM_OFFSET; c.yOffset = 60; }},
      {"offset down", [](CHARFORMAT2W& c) { c.dwMask = CFM_OFFSET; c.yOffset = -40; }},
      {"superscript", [](CHARFORMAT2W& c) { c.dwMask = CFM_SUPERSCRIPT; c.dwEffects = CFE_SUPERSCRIPT; }},
      {"subscript", [](CHARFORMAT2W& c) { c.dwMask = CFM_SUBSCRIPT; c.dwEffects = CFE_SUBSCRIPT; }},
      {"language", [](CHARFORMAT2W& c) { c.dwMask = CFM_LCID; c.lcid = 0x0411; }},
      {"protected", [](CHARFORMAT2W& c) { c.dwMask = CFM_PROTECTED; c.dwEffects = CFE_PROTECTED; }},
      {"hidden", [](CHARFORMAT2W& c) { c.dwMask = CFM_HIDDEN; c.dwEffects = CFE_HIDDEN; }},
      {"shadow", [](CHARFORMAT2W& c) { c.dwMask = CFM_SHADOW; c.dwEffects = CFE_SHADOW; }},
      {"emboss", [](CHARFORMAT2W& c) { c.dwMask = CFM_EMBOSS; c.dwEffects = CFE_EMBOSS; }},
      {"capitals", [](CHARFORMAT2W& c) { c.dwMask = CFM_ALLCAPS; c.dwEffects = CFE_ALLCAPS; }},
  };
  for (const CharCase& c : chars) {
    Engine a;
    // The formatted run, 2 to 4, is é and Ł. The first exists in code page 1252 and the second
    // does not, so the text also has to survive whichever charset or face the case sets.
    a.ts->TxSetText(u"ab\u00e9\u0141cd");
    CHARFORMAT2W cf;
    c.set(cf);
    a.Select(2, 4);
    a.ts->SetCharFormat(SCF_SELECTION, cf);
    Engine b;
    StreamInRtf(b.ts, StreamOutRtf(a.ts));
    EXPECT_EQ(b.Text(), a.Text()) << c.name;
    // Position 0 lies before the run, 2 and 3 inside it, 5 after it, and 6 is the closing
    // paragraph mark. An attribute that leaks past either end of the run is caught as well as one
    // that is lost.
    for (LONG pos : {0, 2, 3, 5, 6}) EXPECT_EQ(CharAt(b.ts, pos), CharAt(a.ts, pos)) << c.name << " at " << pos;
    // Guards against an empty success: if the setter had no effect, both engines would hold
    // default formats and the comparisons above would pass.
    EXPECT_NE(CharAt(a.ts, 2), CharAt(a.ts, 0)) << c.name << " changed nothing";
  }

  struct ParaCase { const char* name; std::function<void(PARAFORMAT2&)> set; };
  // Line spacing rules carry their own units: with rule 4 the value 300 is in twips, while with
  // rule 5 it counts twentieths of a line, so 24 means 1.2 lines.
  const std::vector<ParaCase> paras = {
      {"alignment", [](PARAFORMAT2& p) { p.dwMask = PFM_ALIGNMENT; p.wAlignment = PFA_JUSTIFY; }},
      {"start indent", [](PARAFORMAT2& p) { p.dwMask = PFM_STARTINDENT; p.dxStartIndent = 720; }},
      {"right indent", [](PARAFORMAT2& p) { p.dwMask = PFM_RIGHTINDENT; p.dxRightIndent = 360; }},
      {"offset", [](PARAFORMAT2& p) { p.dwMask = PFM_OFFSET; p.dxOffset = 540; }},
      {"numbering", [](PARAFORMAT2& p) { p.dwMask = PFM_NUMBERING; p.wNumbering = PFN_BULLET; }},
      {"numbering tab", [](PARAFORMAT2& p) { p.dwMask = PFM_NUMBERING | PFM_NUMBERINGTAB; p.wNumbering = 1; p.wNumberingTab = 300; }},
      {"lower-case letters from 3 with a period", [](PARAFORMAT2& p) {
         p.dwMask = PFM_NUMBERING | PFM_NUMBERINGSTART | PFM_NUMBERINGSTYLE;
         p.wNumbering = PFN_LCLETTER;
         // A start other than 1 shows that the number itself is written and not filled in by a
         // default on reading.
         p.wNumberingStart = 3;
         p.wNumberingStyle = PFNS_PERIOD;
       }},
      {"upper-case roman in parentheses", [](PARAFORMAT2& p) {
         p.dwMask = PFM_NUMBERING | PFM_NUMBERINGSTART | PFM_NUMBERINGSTYLE;
         p.wNumbering = PFN_UCROMAN;
         p.wNumberingStart = 4;
         p.wNumberingStyle = PFNS_PARENS;
       }},
      {"arabic with a parenthesis", [](PARAFORMAT2& p) {
         // The style is missing from the mask, so the paragraph keeps the style it had, and that
         // has to come back too.
         p.dwMask = PFM_NUMBERING | PFM_NUMBERINGSTART;
         p.wNumbering = PFN_ARABIC;
         p.wNumberingStart = 7;
       }},
      {"plain upper-case letters", [](PARAFORMAT2& p) {
         p.dwMask = PFM_NUMBERING | PFM_NUMBERINGSTART | PFM_NUMBERINGSTYLE;
         p.wNumbering = PFN_UCLETTER;
         p.wNumberingStart = 1;
         p.wNumberingStyle = PFNS_PLAIN;
       }},
      {"tabs", [](PARAFORMAT2& p) {
         p.dwMask = PFM_TABSTOPS;
         p.cTabCount = 32;
         // Stops stand half an inch apart and their kinds cycle from 0 to 4 in the top byte. For i
         // = 6 that gives kind 1 at 5040 twips; the last stop, i = 31, is kind 1 at 23040.
         for (int i = 0; i < 32; ++i) p.rgxTabs[i] = ((i % 5) << 24) | (720 * (i + 1));
       }},
      {"space before", [](PARAFORMAT2& p) { p.dwMask = PFM_SPACEBEFORE; p.dySpaceBefore = 240; }},
      {"space after", [](PARAFORMAT2& p) { p.dwMask = PFM_SPACEAFTER; p.dySpaceAfter = 120; }},
      {"space before and after in lines", [](PARAFORMAT2& p) {
         p.dwMask = PFM_SPACEBEFORE | PFM_SPACEAFTER;
         // Negative space counts hundredths of a line instead of twips: -50 is half a line and
         // -120 is 1.2 lines.
         p.dySpaceBefore = -50;
         p.dySpaceAfter = -120;
       }},
      {"one and a half", [](PARAFORMAT2& p) { p.dwMask = PFM_LINESPACING; p.bLineSpacingRule = 1; }},
      {"double", [](PARAFORMAT2& p) { p.dwMask = PFM_LINESPACING; p.bLineSpacingRule = 2; }},
      {"exact", [](PARAFORMAT2& p) { p.dwMask = PFM_LINESPACING; p.bLineSpacingRule = 4; p.dyLineSpacing = 300; }},
      {"multiple", [](PARAFORMAT2& p) { p.dwMask = PFM_LINESPACING; p.bLineSpacingRule = 5; p.dyLineSpacing = 24; }},
  };
  for (const ParaCase& c : paras) {
    Engine a;
    a.ts->TxSetText(u"one\rtwo\rthree");
    PARAFORMAT2 pf;
    c.set(pf);
    // Position 5 is inside "two", which covers 4 to 7, so the paragraphs on both sides keep the
    // default format.
    a.Select(5, 5);
    a.ts->SetParaFormat(pf);
    Engine b;
    StreamInRtf(b.ts, StreamOutRtf(a.ts));
    // Stops the test if the text differs, because the positions below would then point into other
    // paragraphs.
    ASSERT_EQ(b.Text(), a.Text()) << c.name;
    for (LONG pos : {0, 4, 8}) EXPECT_EQ(ParaAt(b.ts, pos), ParaAt(a.ts, pos)) << c.name << " at " << pos;
    EXPECT_NE(ParaAt(a.ts, 4), ParaAt(a.ts, 0)) << c.name << " changed nothing";
  }
}

TEST(Rtf, ReadsUnicodeFallbacksCodePagesAndSkipsWhatIsNotText) {
  TextStory s = Read(
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fcharset238 Tahoma;}"
      "{\\f2\\fcharset128 MS Mincho;}{\\f3\\fcharset2 Symbol;}}"
      "{\\*\\generator x;}{\\info{\\title not text}}"
      "\\uc1 A\\u8364?B\\uc2\\u-3913\\'3f\\'3fC"   // a negative \u and a two-byte fallback
      "{\\f1 \\'b3\\'f3d\\'9f}"                     // code page 1250
      "{\\f2 \\'82\\'a0}"                           // code page 932: one character from two bytes
      "{\\f3 \\'b7}"                                // symbol bytes stand for themselves
      "{\\*\\unknowndest hidden}{\\pict\\pngblip 89504e47}"
      "{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}"
      "\\bin3 {}}"                                  // binary data that looks like groups
      "\\~\\emdash\\par}");
  // There are two paragraph marks at the end: one from \par and one that closes the empty
  // paragraph after it.
  EXPECT_EQ(s.Text(), u"A\u20acB\uf0b7C\u0142\u00f3d\u017a\u3042\u00b7link\u00a0\u2014\r\r")
      << base::Utf16ToUtf8(s.Text());
  // Position 6 is the ó read through code page 1250, and 10 is the symbol byte.
  EXPECT_EQ(CharOf(s, 6).face, u"Tahoma");
  EXPECT_EQ(CharOf(s, 6).charset, 238);
  EXPECT_EQ(CharOf(s, 10).charset, SYMBOL_CHARSET);
}

// Space in hundredths of a line (\lisb, \lisa) wins over the same space in twips, in either order, as
// word processors write both.
TEST(Rtf, SpaceInLinesWinsOverTwips) {
  // "one" starts at 0, "two" at 4 and "three" at 8. The first paragraph has the twips before the
  // lines for \sb and after them for \sa, and the second turns the order of \sb round.
  TextStory s = Read("{\\rtf1\\pard\\sb240\\lisb50\\lisa120\\sa60 one\\par"
                     "\\pard\\lisb50\\sb240 two\\par\\pard\\sb240\\lisb0 three}");
  ASSERT_EQ(s.Paragraphs().size(), 3u);
  // Line-based space is kept as a negative number, so \lisb50 becomes -50 and \lisa120 becomes
  // -120.
  EXPECT_EQ(ParaOf(s, 0).spaceBefore, -50);
  EXPECT_EQ(ParaOf(s, 0).spaceAfter, -120);
  EXPECT_EQ(ParaOf(s, 4).spaceBefore, -50);
  EXPECT_EQ(ParaOf(s, 8).spaceBefore, 240);  // no lines: the twips stand
}

TEST(Rtf, ReadsBulletsTabsColoursAndParagraphs) {
  // The resulting paragraphs start at 0, 9, 18 and 25. \pntext and \listtext hold the labels for
  // readers that do not number by themselves, so their content must stay out of the text. No list
  // table is given, which leaves the label as the clue to what \ls1 and \ls2 mean.
  TextStory s = Read(
      "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
      "\\pard\\qc\\li720\\fi-360\\sb120\\sa60\\tqr\\tx2880\\tx4320{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1{\\pntxtb\\'b7}}"
      "\\cf1\\fs40 red\\tab {\\b\\cf2 blue}\\par"
      "\\pard{\\listtext\\pard\\plain 1.\\tab}\\ls1 numbered\\par"
      "\\pard\\ls2{\\listtext \\'95\\tab}listed\\par"
      "\\pard\\sl-300 exact}");
  ASSERT_EQ(s.Paragraphs().size(), 4u);
  const ParaProps& p0 = ParaOf(s, 0);
  EXPECT_EQ(p0.alignment, PFA_CENTER);
  // RTF measures the first line from the left indent, while the model keeps the first line's
  // position and the distance of the other lines from it. \li720 with \fi-360 gives 720 - 360 =
  // 360 for the start and an offset of 360.
  EXPECT_EQ(p0.startIndent, 360);
  EXPECT_EQ(p0.offset, 360);
  EXPECT_EQ(p0.spaceBefore, 120);
  EXPECT_EQ(p0.spaceAfter, 60);
  EXPECT_EQ(p0.numbering, PFN_BULLET);
  ASSERT_EQ(p0.tabCount, 2);
  // \tqr applies to the next stop alone, so 2880 is a right tab and 4320 is a plain left one.
  EXPECT_EQ(p0.tabs[0], (2 << 24) | 2880);
  EXPECT_EQ(p0.tabs[1], 4320);
  // The colour table begins with an empty entry, index 0, so \cf1 is red and \cf2 is blue.
  EXPECT_EQ(CharOf(s, 0).color, RGB(255, 0, 0));
  // \fs counts half points: 40 is 20pt, or 400 twips.
  EXPECT_EQ(CharOf(s, 0).height, 400);
  EXPECT_EQ(CharOf(s, 4).color, RGB(0, 0, 255));
  EXPECT_TRUE(CharOf(s, 4).effects & CFE_BOLD);
  EXPECT_EQ(ParaOf(s, 9).numbering, 2);  // the list text holds a number
  // Byte 95 is a bullet in code page 1252, so the label makes this a bulleted paragraph.
  EXPECT_EQ(ParaOf(s, 18).numbering, PFN_BULLET);
  // A negative \sl means an exact height, kept as rule 4 with the positive value.
  EXPECT_EQ(ParaOf(s, 25).lineSpacingRule, 4);
  EXPECT_EQ(ParaOf(s, 25).lineSpacing, 300);
  // \pard resets paragraph formats, so the numbering of the paragraphs before does not carry on.
  EXPECT_EQ(ParaOf(s, 25).numbering, 0);
  EXPECT_EQ(s.Text(), u"red\tblue\rnumbered\rlisted\rexact\r");
}

// Damaged and hostile input is read as far as it is sane and never crashes or hangs.
TEST(Rtf, HostileInputIsReadAsFarAsItIsSane) {
  // `startsWith` is compared as a prefix, so a case may leave open what follows the damage. Where
  // it ends in a paragraph mark, it also pins down that the paragraph ends there.
  struct Case { const char* name; std::string rtf; std::u16string startsWith; bool damaged; };
  // Damage means that input ended early or went past a limit; odd but complete input, such as
  // extra braces or absurd numbers, is expected to read without it. The zero-byte case gives its
  // length, 11, because a string built from the bare literal would stop at the zero.
  std::vector<Case> cases = {
      {"unclosed groups", "{\\rtf1 abc{\\b def", u"abcdef", true},
      {"extra closing braces", "{\\rtf1 abc}}}}} ignored", u"abc\r", false},
      {"deep nesting", "{\\rtf1 a" + std::string(200000, '{') + "deep" + std::string(200000, '}') + "b}", u"a", true},
      {"absurd numbers", "{\\rtf1\\fs999999999999999999\\li-99999999999\\cf99999\\f-5\\uc999999 x\\u99999999999y}", u"x", false},
      {"huge bin", "{\\rtf1 ok\\bin2147483647 rest}", u"ok", true},
      {"negative bin", "{\\rtf1 ok\\bin-5 rest}", u"okrest", false},
      {"cut hex", "{\\rtf1 a\\'", u"a", true},
      {"long control word", "{\\rtf1 \\" + std::string(100000, 'a') + " x}", u"x", false},
      {"many fonts", [] {
         std::string r = "{\\rtf1{\\fonttbl";
         // Selecting font 39999, the last of 40000, makes the lookup reach the far end of a very
         // large table.
         for (int i = 0; i < 40000; ++i) r += "{\\f" + std::to_string(i) + " F" + std::to_string(i) + ";}";
         return r + "}\\f39999 z}";
       }(), u"z", false},
      {"many colours", "{\\rtf1{\\colortbl" + std::string(50000, ';') + "}\\cf49999 c}", u"c", false},
      {"many tabs", [] {
         std::string r = "{\\rtf1\\pard";
         // A hundred stops are more than the model's limit; the loop over paragraphs below checks
         // that the count stays within MAX_TAB_STOPS.
         for (int i = 0; i < 100; ++i) r += "\\tx" + std::to_string(i * 100);
         return r + " t}";
       }(), u"t", false},
      {"not rtf", "plain\xff text", u"plain", false},
      {"empty", "", u"\r", false},
      {"zero bytes", std::string("{\\rtf1 a\0b}", 11), u"ab", false},
      // Paragraph and object marks that arrive as text end the paragraph or are dropped.
      {"CR as a byte", "{\\rtf1 a\\'0db\\par c}", u"a\rb\rc\r", false},
      {"CR LF as bytes", "{\\rtf1 a\\'0d\\'0ab}", u"a\rb\r", false},
      {"LF as a byte", "{\\rtf1{\\b a\\'0a}b}", u"a\rb\r", false},
      {"CR as a Unicode escape", "{\\rtf1\\uc0 a\\u13 b\\u8233 c\\u8232 d}", u"a\rb\rc\vd\r", false},
      {"object mark", "{\\rtf1\\uc0 a\\u-4b\\u0 c}", u"abc\r", false},
      {"CR in a list text and a font name", "{\\rtf1{\\fonttbl{\\f0 A\\'0drial;}}{\\listtext \\'0d}\\f0 x}", u"x\r", false},
      {"CR at the very end", "{\\rtf1 a\\'0d}", u"a\r\r", false},
  };
  for (const Case& c : cases) {
    RtfReadStatus st;
    TextStory s = Read(c.rtf, &st);
    EXPECT_TRUE(s.Valid()) << c.name;
    EXPECT_EQ(s.Text().substr(0, c.startsWith.size()), c.startsWith) << c.name << ": " << base::Utf16ToUtf8(s.Text());
    EXPECT_EQ(st.damaged, c.damaged) << c.name;
    // A damaged read has to come with a message that can be shown to the user.
    if (st.damaged) {
      EXPECT_FALSE(st.message.empty()) << c.name;
    }
    for (const Paragraph& p : s.Paragraphs()) EXPECT_LE(s.ParaFormat(p.format).tabCount, MAX_TAB_STOPS);
    // Whatever was read streams out and reads back as itself.
    TextStory again = Read(WriteRtf(s));
    EXPECT_TRUE(again.Valid()) << c.name;
    // Text that still held a stray paragraph or object mark would come back changed here, so this
    // also checks what the reader let into the story.
    EXPECT_EQ(again.Text(), s.Text()) << c.name;
  }
}

TEST(Rtf, StreamsInPiecesAndIntoTheSelection) {
  Engine a;
  a.ts->TxSetText(u"first\rsecond");
  a.Select(6, 12);
  CHARFORMAT2W bold;
  bold.dwMask = CFM_BOLD;
  bold.dwEffects = CFE_BOLD;
  a.ts->SetCharFormat(SCF_SELECTION, bold);
  std::string rtf = StreamOutRtf(a.ts);

  // Small pieces in both directions give the same bytes and the same story.
  textsvc::test::StreamBuffer out;
  // Seven bytes to a call make control words and escapes fall across the boundaries between
  // pieces.
  out.chunk = 7;
  // The first member is the cookie that the callback gets back, here the buffer's address, so the
  // buffer has to live until StreamOut returns.
  EDITSTREAM es{reinterpret_cast<std::uintptr_t>(&out), 0, &textsvc::test::StreamBuffer::Out};
  a.ts->StreamOut(SF_RTF, es);
  EXPECT_EQ(out.bytes, rtf);
  Engine b;
  textsvc::test::StreamBuffer in;
  in.bytes = rtf;
  in.chunk = 3;
  EDITSTREAM es2{reinterpret_cast<std::uintptr_t>(&in), 0, &textsvc::test::StreamBuffer::In};
  // StreamIn returns the number of bytes read, and the whole input counts even though it arrives
  // three bytes at a time.
  EXPECT_EQ(b.ts->StreamIn(SF_RTF, es2), static_cast<LRESULT>(rtf.size()));
  // Writing the story that was just read gives the same bytes again, so nothing is lost or added
  // by going round once more.
  EXPECT_EQ(StreamOutRtf(b.ts), rtf);

  // Into the selection: the pasted paragraphs keep their formats and the caret follows them.
  Engine c;
  c.ts->TxSetText(u"[]");
  c.Select(1, 1);
  // SFF_SELECTION replaces the selection, here the empty one between the brackets, and leaves the
  // rest of the text in place.
  StreamInRtf(c.ts, rtf, SF_RTF | SFF_SELECTION);
  // No paragraph mark is added after "second": the closing bracket stays on its line.
  EXPECT_EQ(c.Text(), u"[first\rsecond]\r");
  // The inserted text moves up by one for the bracket: "first" covers 1 to 6 and "second" 7 to 13,
  // so 8 is in the bold part and 2 is not.
  EXPECT_TRUE(CharAt(c.ts, 8).effects & CFE_BOLD);
  EXPECT_FALSE(CharAt(c.ts, 2).effects & CFE_BOLD);
  // The 12 inserted characters follow position 1, which puts the caret at 13.
  EXPECT_EQ(c.ts->ExGetSel(), (CHARRANGE{13, 13}));
  EXPECT_TRUE(c.ts->CanUndo());
}

TEST(Rtf, CodePagesKeepTheirLastCharacterAndMacCharsetsDecode) {
  struct Case { const char* name; std::string rtf; std::u16string text; };
  const std::vector<Case> cases = {
      // Converters that wait for a combining mark hold the last character of a run back.
      {"Hebrew", "{\\rtf1\\ansi\\ansicpg1255 \\'f9\\'ec\\'e5\\'ed}", u"\u05e9\u05dc\u05d5\u05dd"},
      {"Hebrew by charset", "{\\rtf1{\\fonttbl{\\f0\\fcharset177 David;}}\\f0 \\'f9\\'ec\\'e5\\'ed{\\b \\'e0}}",
       u"\u05e9\u05dc\u05d5\u05dd\u05d0"},
      {"Vietnamese", "{\\rtf1\\ansi\\ansicpg1258 Vi\\'ea}", u"Vi\u00ea"},
      {"Vietnamese before an escape", "{\\rtf1\\ansi\\ansicpg1258 Vi\\'ea\\u116 ?}", u"Vi\u00eat"},
      {"Mac Roman document", "{\\rtf1\\mac caf\\'8e}", u"caf\u00e9"},
      {"Mac Roman charset", "{\\rtf1{\\fonttbl{\\f0\\fcharset77 Times;}}\\f0 \\'87\\'8e}", u"\u00e1\u00e9"},
      {"Mac Greek", "{\\rtf1{\\fonttbl{\\f0\\fcharset85 Times;}}\\f0 \\'e1}", u"\u03b1"},
      {"Mac Turkish", "{\\rtf1{\\fonttbl{\\f0\\fcharset86 Times;}}\\f0 \\'da}", u"\u011e"},
      {"Mac Arabic", "{\\rtf1{\\fonttbl{\\f0\\fcharset84 Times;}}\\f0 \\'c7}", u"\u0627"},
      {"Mac Cyrillic", "{\\rtf1{\\fonttbl{\\f0\\fcharset89 Times;}}\\f0 \\'e0}", u"\u0430"},
      {"Mac Japanese, ASCII as itself", "{\\rtf1{\\fonttbl{\\f0\\fcharset78 Osaka;}}\\f0 \\'82\\'a0~\\\\}",
       u"\u3042~\\"},
      {"Mac Central European", "{\\rtf1{\\fonttbl{\\f0\\fcharset88 Times;}}\\f0 \\'88}", u"\u0105"},
      {"DOS", "{\\rtf1\\pc \\'82}", u"\u00e9"},
      {"an unknown code page reads as 1252", "{\\rtf1\\ansicpg9999 \\'e9}", u"\u00e9"},
  };
  for (const Case& c : cases) {
    TextStory s = Read(c.rtf);
    EXPECT_TRUE(s.Valid()) << c.name;
    // The whole text is compared, closing mark included, so a last character that was held back
    // and dropped shows up, and so does one that is delivered twice.
    EXPECT_EQ(s.Text(), c.text + u"\r") << c.name << ": " << base::Utf16ToUtf8(s.Text());
  }
}

TEST(Rtf, ReadsUnderlineKindsHiddenTextAndNumberingKinds) {
  // \ls points to a list override, whose \listid names the list; \ilvl picks the level. The level
  // text starts with a length byte and holds the level's number as a placeholder byte, so
  // \'02\'00. is two characters, the number and a period. The last two paragraphs use the older
  // \pn groups, which carry kind, start and surrounding text themselves.
  TextStory s = Read(
      "{\\rtf1{\\fonttbl{\\f0 Arial;}}"
      "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext \\'02\\'00.;}"
      "{\\levelnumbers\\'01;}\\fi-360\\li720}{\\listlevel\\levelnfc2{\\leveltext \\'03(\\'01);}}\\listid7}"
      "{\\list{\\listlevel\\levelnfc1\\levelstartat4{\\leveltext \\'02\\'00);}}\\listid8}"
      "{\\list{\\listlevel\\levelnfc23{\\leveltext \\'01\\u8226 ?;}}\\listid9}}"
      "{\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}{\\listoverride\\listid8\\ls2}"
      "{\\listoverride\\listid9\\ls3}}"
      "{\\uldb dbl}{\\ulw w}{\\ulwave v}{\\ulc2 c}{\\ul\\ulnone n}{\\v hid}{\\v\\v0 vis}\\par"
      "\\pard{\\listtext a.\\tab}\\ls1 alpha\\par"
      "\\pard{\\listtext (i)\\tab}\\ls1\\ilvl1 sub\\par"
      "\\pard{\\listtext IV)\\tab}\\ls2 four\\par"
      "\\pard{\\listtext \\'95\\tab}\\ls3 dot\\par"
      "\\pard{\\*\\pn\\pnlvlbody\\pnucltr\\pnstart3{\\pntxtb (}{\\pntxta )}}old\\par"
      "\\pard{\\pntext\\f0 5.\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart5{\\pntxta .}}dec}");
  ASSERT_TRUE(s.Valid());
  EXPECT_EQ(s.Text(), u"dblwvcnhidvis\ralpha\rsub\rfour\rdot\rold\rdec\r") << base::Utf16ToUtf8(s.Text());
  // "dbl" starts at 0, "w" is 3, "v" 4, "c" 5, "n" 6, "hid" starts at 7 and "vis" at 10.
  for (LONG p : {0, 3, 4}) EXPECT_TRUE(CharOf(s, p).effects & CFE_UNDERLINE) << p;
  for (LONG p : {5, 6}) EXPECT_FALSE(CharOf(s, p).effects & CFE_UNDERLINE) << p;  // a colour, then off
  EXPECT_TRUE(CharOf(s, 7).effects & CFE_HIDDEN);
  EXPECT_FALSE(CharOf(s, 10).effects & CFE_HIDDEN);
  struct Want { std::u16string_view at; WORD numbering, start, style; };
  // "sub" takes its kind from the second level of the first list; that level gives no start, so 1
  // is expected. "dbl" comes before the lists and has no numbering.
  for (const Want& w : {Want{u"alpha", PFN_LCLETTER, 1, PFNS_PERIOD}, Want{u"sub", PFN_LCROMAN, 1, PFNS_PARENS},
                        Want{u"four", PFN_UCROMAN, 4, PFNS_PAREN}, Want{u"dot", PFN_BULLET, 0, 0},
                        Want{u"old", PFN_UCLETTER, 3, PFNS_PARENS}, Want{u"dec", PFN_ARABIC, 5, PFNS_PERIOD},
                        Want{u"dbl", 0, 0, 0}}) {
    const ParaProps& p = ParaOf(s, static_cast<LONG>(s.Text().find(w.at)));
    EXPECT_EQ(p.numbering, w.numbering) << base::Utf16ToUtf8(std::u16string(w.at));
    EXPECT_EQ(p.numberingStart, w.start) << base::Utf16ToUtf8(std::u16string(w.at));
    EXPECT_EQ(p.numberingStyle, w.style) << base::Utf16ToUtf8(std::u16string(w.at));
  }
}

// What other readers need: numbers in the list table, each numbered paragraph's label as text with
// the font control apart from it, and raised runs that end whatever the reader makes of \plain.
TEST(Rtf, WritesLabelsAndGroupsRaisedRuns) {
  Engine e;
  e.ts->TxSetText(u"E=mc2 after\ra\rb\rc");
  CHARFORMAT2W sup;
  sup.dwMask = CFM_SUPERSCRIPT;
  sup.dwEffects = CFE_SUPERSCRIPT;
  e.Select(4, 5);
  e.ts->SetCharFormat(SCF_SELECTION, sup);
  PARAFORMAT2 num;
  num.dwMask = PFM_NUMBERING | PFM_NUMBERINGSTART | PFM_NUMBERINGSTYLE;
  num.wNumbering = PFN_LCROMAN;
  num.wNumberingStart = 1;
  num.wNumberingStyle = PFNS_PERIOD;
  // The selection from 12 to 17 touches the paragraphs "a", "b" and "c", which therefore count on
  // as i, ii and iii.
  e.Select(12, 17);
  e.ts->SetParaFormat(num);
  std::string rtf = StreamOutRtf(e.ts);
  // The space before a label ends the control word in front of it, so it is not part of the label.
  // \levelnfc2 is the list table's code for lower-case roman.
  for (const char* label : {" i.\\tab}", " ii.\\tab}", " iii.\\tab}", "\\levelnfc2", "{\\leveltext \\'02\\'00.;}"})
    EXPECT_NE(rtf.find(label), std::string::npos) << label << " in " << rtf;
  std::size_t two = rtf.find("\\super\\cf1 2}");
  ASSERT_NE(two, std::string::npos) << rtf;
  // The nearest opening brace before the raised run has to be the one that starts "{\plain". A
  // group opened in between would make the two positions differ.
  EXPECT_EQ(rtf.rfind('{', two), rtf.rfind("{\\plain", two)) << "the raised run is a group of its own";
  // The index counts from 0 and is added to the start: 1 + 26 = 27, which is xxvii, with the
  // period from PFNS_PERIOD.
  EXPECT_EQ(NumberLabel(ParaOf(e.ts->Story(), 12), 26), u"xxvii.");

  // A kind of numbering the model does not know is written as a bullet, in the symbol font.
  PARAFORMAT2 odd;
  odd.dwMask = PFM_NUMBERING;
  // The value lies outside the kinds of numbering used in the other tests, so the writer has to
  // fall back.
  odd.wNumbering = 9;
  e.Select(0, 0);
  e.ts->SetParaFormat(odd);
  rtf = StreamOutRtf(e.ts);
  // The bullet needs a font with charset 2 in the font table, since its byte has a meaning in a
  // symbol font alone.
  EXPECT_NE(rtf.find("\\fcharset2 Symbol;"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\pnlvlblt"), std::string::npos) << rtf;
}
