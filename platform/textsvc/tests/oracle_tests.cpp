// RTF exchanged with an independent program (LibreOffice), in both directions, and lines laid out
// against LibreOffice's own. Skipped where it is not installed. Each test runs one conversion,
// through the oracles' cache.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/base/Utf.h"
#include "platform/textsvc/Rtf.h"
#include "platform/textsvc/layout/StoryLayout.h"
#include "platform/textsvc/layout/tests/FontFile.h"
#include "platform/textsvc/tests/TestHost.h"
#include "tests/oracles/Oracles.h"
#include "tests/support/TestPaths.h"

using namespace textsvc;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are on disk, which matters for RTF and UTF-8 XML alike. A
// file that cannot be opened gives an empty string rather than an error, so the failure shows in
// the caller's own checks.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Converts one file with LibreOffice through the oracles (cached by content); the result's path, or
// empty on failure with the reason in `why`.
fs::path Convert(const fs::path& file, const std::string& to, std::string& why) {
  // One file goes in, so the first entry of the result is the one that belongs to it.
  const oracles::Conversion c = oracles::Convert({file}, to);
  // The message is copied on success as well; the empty path, not the text in `why`, is what tells
  // the caller that the conversion failed.
  why = c[0].message;
  return c[0].ok() ? c[0].output : fs::path{};
}

// A flat ODF document, one XML file with styles and body together. The numbers checked after
// conversion come from here: 20pt is 400 twips, the right tab at 2in is 2880 twips, and the red is
// #ff0000. The last paragraph mixes Latin, Greek and Japanese so that no single 8-bit code page
// can hold it.
const char* kFodt = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:font-face-decls><style:font-face style:name="Liberation Sans" svg:font-family="Liberation Sans" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"/></office:font-face-decls>
 <office:automatic-styles>
  <style:style style:name="P1" style:family="paragraph"><style:paragraph-properties><style:tab-stops>
   <style:tab-stop style:position="2in" style:type="right"/></style:tab-stops></style:paragraph-properties></style:style>
  <style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold" style:font-name="Liberation Sans"/></style:style>
  <style:style style:name="T2" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>
  <style:style style:name="T3" style:family="text"><style:text-properties fo:color="#ff0000" fo:font-size="20pt"/></style:style>
  <text:list-style style:name="L1"><text:list-level-style-bullet text:level="1" text:bullet-char="•">
   <style:list-level-properties text:space-before="0.25in" text:min-label-width="0.25in"/></text:list-level-style-bullet></text:list-style>
 </office:automatic-styles>
 <office:body><office:text>
  <text:p><text:span text:style-name="T1">Bold</text:span> <text:span text:style-name="T2">italic</text:span> <text:span text:style-name="T3">red</text:span></text:p>
  <text:list text:style-name="L1"><text:list-item><text:p>first item</text:p></text:list-item><text:list-item><text:p>second item</text:p></text:list-item></text:list>
  <text:p text:style-name="P1">left<text:tab/>right</text:p>
  <text:p>Grüße Ωμέγα 日本語</text:p>
 </office:text></office:body></office:document>
)";

// The offset counts UTF-16 units, the same unit as story positions, so it can go straight into the
// format lookups. The first match wins: a word that also occurs earlier in the text has to be
// searched for with some of its surroundings.
LONG Find(const TextStory& s, std::u16string_view what) {
  auto at = s.Text().find(what);
  return at == std::u16string::npos ? -1 : static_cast<LONG>(at);
}

}  // namespace

TEST(RtfOracle, ReadsWhatLibreOfficeWrites) {
  // The reason for LibreOffice's absence becomes the skip message, so a machine without it reports
  // the test as skipped and not as failed.
  if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;
  fs::path dir = vltest::TempDir("rtf_from_lo");
  fs::path src = dir / "made.fodt";
  // The stream is a temporary, destroyed at the end of this statement. That flushes and closes the
  // file before the conversion opens it.
  std::ofstream(src, std::ios::binary) << kFodt;
  std::string why;
  fs::path rtf = Convert(src, "rtf", why);
  ASSERT_FALSE(rtf.empty()) << why;

  TextStory s;
  RtfReadStatus st = ReadRtf(Slurp(rtf), s);
  // Without this the remaining checks would run on a story that did not come from RTF at all, and
  // their messages would mislead.
  ASSERT_TRUE(st.rtf);
  EXPECT_FALSE(st.damaged) << base::Utf16ToUtf8(st.message);
  const std::u16string& t = s.Text();
  LONG bold = Find(s, u"Bold"), italic = Find(s, u"italic"), red = Find(s, u"red"), item = Find(s, u"first item"),
       second = Find(s, u"second item"), tab = Find(s, u"left\tright"), intl = Find(s, u"Grüße Ωμέγα 日本語");
  // Find gives -1 for missing text, and these values are used as positions below, so the test
  // stops here if one of them is negative.
  ASSERT_TRUE(bold >= 0 && italic >= 0 && red >= 0 && item >= 0 && second >= 0 && tab >= 0 && intl >= 0)
      << base::Utf16ToUtf8(t);
  // The lambda's return type is deduced without a reference, so the caller gets a copy of the
  // properties and not a view into the story.
  auto cf = [&](LONG p) { return s.CharFormat(s.CharFormatAt(p)); };
  // Paragraph formats take one step more than character formats: position to paragraph index,
  // paragraph to format id, id to properties.
  auto pf = [&](LONG p) { return s.ParaFormat(s.Paragraphs()[s.ParaIndexAt(p)].format); };
  EXPECT_TRUE(cf(bold).effects & CFE_BOLD);
  EXPECT_EQ(cf(bold).face, u"Liberation Sans");
  // Bold ends with its own span; this catches a reader that lets it run on into the next one.
  EXPECT_FALSE(cf(italic).effects & CFE_BOLD);
  EXPECT_TRUE(cf(italic).effects & CFE_ITALIC);
  EXPECT_EQ(cf(red).color, RGB(255, 0, 0));
  // Heights are in twips, twenty to the point: 20pt × 20 = 400.
  EXPECT_EQ(cf(red).height, 400);
  EXPECT_EQ(pf(item).numbering, PFN_BULLET);
  EXPECT_EQ(pf(second).numbering, PFN_BULLET);
  // The first paragraph stands before the list and must not pick up its bullet.
  EXPECT_EQ(pf(bold).numbering, 0);
  // A tab stop packs its kind into the top byte and its position in twips into the lower 24 bits.
  // Kind 2 is a right tab and 2 inches × 1440 = 2880. The loop looks for that one value, so
  // further stops written by LibreOffice do not fail the test.
  bool rightTab = false;
  for (int i = 0; i < pf(tab).tabCount; ++i)
    if (pf(tab).tabs[i] == ((2 << 24) | 2880)) rightTab = true;
  EXPECT_TRUE(rightTab) << "a right tab at 2 inches";
  // The bullet text of the list is not part of the story.
  EXPECT_EQ(t.find(u"\u2022"), std::u16string::npos);
}

TEST(RtfOracle, LibreOfficeReadsWhatWeWrite) {
  if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;
  test::Engine e;
  // The ranges below are counted by hand in this string: "Bold" is 0 to 4, "italic" 5 to 11, "red"
  // 12 to 15. The second paragraph starts at 16 and the third at 28. Changing the text means
  // recounting them.
  e.ts->TxSetText(u"Bold italic red\rbullet item\rleft\tright\rGrüße Ωμέγα 日本語");
  // SetCharFormat with SCF_SELECTION works on the current selection, so the selection has to be
  // set first.
  auto charFormat = [&](LONG a, LONG b, CHARFORMAT2W cf) {
    e.Select(a, b);
    e.ts->SetCharFormat(SCF_SELECTION, cf);
  };
  CHARFORMAT2W all;
  // The mask names face and size alone. The calls after this one mask a single attribute apiece,
  // so they add to this format without resetting it.
  all.dwMask = CFM_FACE | CFM_SIZE;
  SetFace(all, u"Liberation Serif");
  // 440 twips is 22 points, the size searched for in LibreOffice's XML as "22pt".
  all.yHeight = 440;
  // The pair 0, -1 selects the whole text.
  charFormat(0, -1, all);
  CHARFORMAT2W b;
  b.dwMask = CFM_BOLD;
  b.dwEffects = CFE_BOLD;
  charFormat(0, 4, b);
  CHARFORMAT2W i;
  i.dwMask = CFM_ITALIC;
  i.dwEffects = CFE_ITALIC;
  charFormat(5, 11, i);
  CHARFORMAT2W r;
  r.dwMask = CFM_COLOR;
  r.crTextColor = RGB(255, 0, 0);
  charFormat(12, 15, r);
  PARAFORMAT2 bullet;
  bullet.dwMask = PFM_NUMBERING | PFM_STARTINDENT | PFM_OFFSET;
  bullet.wNumbering = PFN_BULLET;
  bullet.dxStartIndent = 0;
  // With a start indent of 0 and an offset of 360 twips, the first line begins at the margin and
  // the following lines a quarter of an inch further in.
  bullet.dxOffset = 360;
  // An empty selection inside the second paragraph, which covers 16 to 27, is enough: paragraph
  // formats apply to the whole paragraph that holds the caret.
  e.Select(17, 17);
  e.ts->SetParaFormat(bullet);
  PARAFORMAT2 tabs;
  tabs.dwMask = PFM_TABSTOPS;
  tabs.cTabCount = 1;
  // Kind 2 in the top byte and 2880 twips below it: a right tab at 2 inches.
  tabs.rgxTabs[0] = (2 << 24) | 2880;
  // Position 30 lies within "left", in the paragraph with the tab character.
  e.Select(30, 30);
  e.ts->SetParaFormat(tabs);

  fs::path dir = vltest::TempDir("rtf_to_lo");
  fs::path ours = dir / "ours.rtf";
  std::ofstream(ours, std::ios::binary) << test::StreamOutRtf(e.ts);
  std::string why;
  fs::path odf = Convert(ours, "fodt", why);
  ASSERT_FALSE(odf.empty()) << why;
  std::string xml = Slurp(odf);

  // The text, with the markup taken out of the body.
  std::string body = xml.substr(xml.find("<office:body>"));
  std::string text;
  bool tag = false;
  // Characters between angle brackets are dropped, and a space replaces the end of a tag, so words
  // in neighbouring elements do not run together: "left<text:tab/>right" becomes "left right".
  // Going byte by byte does not harm the UTF-8 text, because the bytes of its multi-byte
  // characters are 0x80 or higher and cannot equal a bracket.
  for (char c : body) {
    if (c == '<') tag = true;
    else if (c == '>') tag = false, text += ' ';
    else if (!tag) text += c;
  }
  // A phrase such as "bullet item" has to stand inside one element to be found; a tag in its
  // middle would put an extra space there.
  for (const char* s : {"Bold", "italic", "red", "bullet item", "left", "right", "Grüße Ωμέγα 日本語"})
    EXPECT_NE(text.find(s), std::string::npos) << s << " in " << text;
  // These are searched for in the whole file and not in the body, because ODF keeps the formatting
  // in styles that stand ahead of the body.
  for (const char* s : {"fo:font-weight=\"bold\"", "fo:font-style=\"italic\"", "fo:color=\"#ff0000\"",
                        "fo:font-size=\"22pt\"", "Liberation Serif", "style:type=\"right\"", "<text:list"})
    EXPECT_NE(xml.find(s), std::string::npos) << s;
}

namespace {

// The root element is left open here. Whoever uses this head appends the automatic styles, the
// body and the closing office:document tag; kKinds and PitchFodt both do so.
constexpr const char* kOdfHead = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.text">
 <office:font-face-decls><style:font-face style:name="Liberation Sans" svg:font-family="Liberation Sans"/>
  <style:font-face style:name="Liberation Serif" svg:font-family="Liberation Serif"/>
  <style:font-face style:name="Liberation Mono" svg:font-family="Liberation Mono"/>
  <style:font-face style:name="DejaVu Sans" svg:font-family="DejaVu Sans"/></office:font-face-decls>
)";

// Underline kinds, hidden text, raised and lowered runs, numbering kinds, every kind of tab stop,
// paragraph spacing and text in scripts of several code pages.
const std::string kKinds = std::string(kOdfHead) + R"fodt(<office:automatic-styles>
  <style:style style:name="Dbl" style:family="text"><style:text-properties style:text-underline-style="solid" style:text-underline-type="double" style:text-underline-width="auto"/></style:style>
  <style:style style:name="Dot" style:family="text"><style:text-properties style:text-underline-style="dotted" style:text-underline-width="auto"/></style:style>
  <style:style style:name="Wave" style:family="text"><style:text-properties style:text-underline-style="wave" style:text-underline-width="auto"/></style:style>
  <style:style style:name="Hid" style:family="text"><style:text-properties text:display="none"/></style:style>
  <style:style style:name="Sup" style:family="text"><style:text-properties style:text-position="super 58%"/></style:style>
  <style:style style:name="Sub" style:family="text"><style:text-properties style:text-position="sub 58%"/></style:style>
  <style:style style:name="Tabs" style:family="paragraph"><style:paragraph-properties><style:tab-stops>
   <style:tab-stop style:position="1in"/><style:tab-stop style:position="3in" style:type="center"/>
   <style:tab-stop style:position="5in" style:type="right"/><style:tab-stop style:position="6in" style:type="char" style:char="."/>
  </style:tab-stops></style:paragraph-properties></style:style>
  <style:style style:name="Space" style:family="paragraph"><style:paragraph-properties fo:margin-top="0.1in" fo:margin-bottom="0.05in" fo:line-height="150%"/></style:style>
  <style:style style:name="Exact" style:family="paragraph"><style:paragraph-properties fo:line-height="20pt"/></style:style>
  <style:style style:name="Least" style:family="paragraph"><style:paragraph-properties style:line-height-at-least="18pt"/></style:style>
  <style:style style:name="Centre" style:family="paragraph"><style:paragraph-properties fo:text-align="center" fo:margin-left="0.5in" fo:margin-right="0.25in"/></style:style>
  <style:style style:name="Intl" style:family="paragraph"><style:text-properties style:font-name="DejaVu Sans" style:font-name-complex="DejaVu Sans" style:font-name-asian="DejaVu Sans"/></style:style>
  <text:list-style style:name="Lower"><text:list-level-style-number text:level="1" style:num-format="a" style:num-suffix="."/></text:list-style>
  <text:list-style style:name="Roman"><text:list-level-style-number text:level="1" style:num-format="I" style:num-suffix=")"/></text:list-style>
  <text:list-style style:name="From3"><text:list-level-style-number text:level="1" style:num-format="1" style:num-prefix="(" style:num-suffix=")" text:start-value="3"/></text:list-style>
  <text:list-style style:name="Dots"><text:list-level-style-bullet text:level="1" text:bullet-char="•"/></text:list-style>
 </office:automatic-styles>
 <office:body><office:text>
  <text:p>a <text:span text:style-name="Dbl">dbl</text:span> <text:span text:style-name="Dot">dots</text:span> <text:span text:style-name="Wave">wavy</text:span> shown<text:span text:style-name="Hid">secret</text:span> E=mc<text:span text:style-name="Sup">2</text:span> H<text:span text:style-name="Sub">2</text:span>O after</text:p>
  <text:list text:style-name="Lower"><text:list-item><text:p>alpha</text:p></text:list-item><text:list-item><text:p>beta</text:p></text:list-item></text:list>
  <text:list text:style-name="Roman"><text:list-item><text:p>one</text:p></text:list-item></text:list>
  <text:list text:style-name="From3"><text:list-item><text:p>three</text:p></text:list-item></text:list>
  <text:list text:style-name="Dots"><text:list-item><text:p>dot</text:p></text:list-item></text:list>
  <text:p text:style-name="Tabs">l<text:tab/>c<text:tab/>r<text:tab/>12.5</text:p>
  <text:p text:style-name="Space">spaced</text:p>
  <text:p text:style-name="Exact">exact</text:p>
  <text:p text:style-name="Least">least</text:p>
  <text:p text:style-name="Centre">centred</text:p>
  <text:p text:style-name="Intl">שלום עולם</text:p>
  <text:p text:style-name="Intl">Tiếng Việt</text:p>
  <text:p text:style-name="Intl">ภาษาไทย</text:p>
  <text:p text:style-name="Intl">日本語のテキスト</text:p>
 </office:text></office:body></office:document>
)fodt";

// Five paragraphs in three fonts, single, one and a half and double spaced, on a page whose text
// column is 6.5 inches wide from 1 inch below the top.
struct PitchPara {
  // The name serves both sides: as the ODF font name and as the face in the story. The layout test
  // also picks the font file for its metrics by it, and takes Liberation Mono for a face that is
  // neither Sans nor Serif.
  const char16_t* face;
  // The font height, not the line height. PitchFodt divides it by 20 in integers to get points, so
  // it has to be a multiple of 20; 240 gives 12pt.
  LONG twips;
  // The value is used twice: as an index into the percentages in PitchFodt and, unchanged, as the
  // story's line spacing rule. A further value needs an entry in that array and a factor in the
  // pitch calculation.
  BYTE rule;  // 0 single, 1 one and a half, 2 double
};
constexpr PitchPara kPitchParas[] = {{u"Liberation Sans", 240, 0},
                                     {u"Liberation Serif", 240, 1},
                                     {u"Liberation Mono", 240, 2},
                                     {u"Liberation Sans", 400, 0},
                                     {u"Liberation Serif", 320, 1}};
// The text is long enough to wrap, so the comparison covers where lines break and the distance
// between lines inside a paragraph, besides the step from one paragraph to the next.
constexpr const char16_t* kPitchText =
    u"The quick brown fox jumps over the lazy dog and keeps running far into the evening light while the "
    u"quick brown fox jumps over the lazy dog and keeps running far into the evening light while the quick "
    u"brown fox jumps over the lazy dog and keeps running far into the evening light.";

// Builds LibreOffice's side of the comparison from the same table that the layout test turns into
// a story, so a changed entry reaches both sides at once.
std::string PitchFodt() {
  std::string styles, body;
  // Indexed by PitchPara::rule: 0, 1 and 2 give 100%, 150% and 200%.
  const char* heights[] = {"100%", "150%", "200%"};
  for (std::size_t i = 0; i < std::size(kPitchParas); ++i) {
    const PitchPara& p = kPitchParas[i];
    std::string name = "P" + std::to_string(i);
    // Zero space above and below leaves the line height as the sole source of vertical distance,
    // which is what the test measures.
    styles += "<style:style style:name=\"" + name + "\" style:family=\"paragraph\"><style:paragraph-properties "
              "fo:line-height=\"" + heights[p.rule] + "\" fo:margin-top=\"0in\" fo:margin-bottom=\"0in\"/>"
              "<style:text-properties style:font-name=\"" + base::Utf16ToUtf8(p.face) + "\" fo:font-size=\"" +
              std::to_string(p.twips / 20) + "pt\"/></style:style>";
    body += "<text:p text:style-name=\"" + name + "\">" + base::Utf16ToUtf8(kPitchText) + "</text:p>";
  }
  // Letter paper of 8.5 inches less two margins of 1 inch leaves the 6.5 inch column that the test
  // passes to Layout, and the top margin is the 72 points it adds to its own line tops. The body
  // names no page style, so the layout reaches it through the master page called Standard. Page
  // numbers here and in the test have to change together.
  return std::string(kOdfHead) + "<office:automatic-styles>" + styles +
         "<style:page-layout style:name=\"pm1\"><style:page-layout-properties fo:page-width=\"8.5in\" "
         "fo:page-height=\"11in\" fo:margin-top=\"1in\" fo:margin-bottom=\"1in\" fo:margin-left=\"1in\" "
         "fo:margin-right=\"1in\"/></style:page-layout></office:automatic-styles><office:master-styles>"
         "<style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\"/></office:master-styles>"
         "<office:body><office:text>" + body + "</office:text></office:body></office:document>\n";
}

}  // namespace

TEST(RtfOracle, ReadsLibreOfficesKindsOfUnderlineNumberingSpacingAndScripts) {
  if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;
  fs::path dir = vltest::TempDir("rtf_kinds_from_lo");
  std::string why;
  // WriteFixture's result is the path handed on to the conversion, so the file is written before
  // LibreOffice is asked to read it.
  fs::path rtf = Convert(oracles::WriteFixture(dir, "kinds.fodt", kKinds), "rtf", why);
  ASSERT_FALSE(rtf.empty()) << why;
  TextStory s;
  RtfReadStatus st = ReadRtf(Slurp(rtf), s);
  // The lookups below walk the story's runs and paragraphs, so its consistency is settled first.
  ASSERT_TRUE(s.Valid());
  EXPECT_FALSE(st.damaged) << base::Utf16ToUtf8(st.message);
  // Text that is missing is reported once and then treated as position 0, which keeps the lookups
  // in range and lets the other checks still run.
  auto at = [&](std::u16string_view what) {
    LONG p = Find(s, what);
    EXPECT_GE(p, 0) << base::Utf16ToUtf8(std::u16string(what)) << " in " << base::Utf16ToUtf8(s.Text());
    return std::max<LONG>(p, 0);
  };
  auto cf = [&](std::u16string_view what) { return s.CharFormat(s.CharFormatAt(at(what))); };
  auto pf = [&](std::u16string_view what) { return s.ParaFormat(s.Paragraphs()[s.ParaIndexAt(at(what))].format); };

  // The three kinds of underline are checked through one flag; which kind it was plays no part
  // here.
  for (const char16_t* u : {u"dbl", u"dots", u"wavy"}) EXPECT_TRUE(cf(u).effects & CFE_UNDERLINE) << base::Utf16ToUtf8(u);
  // "shown" touches the hidden "secret" without a space, so this also checks that the run boundary
  // falls exactly between the two words.
  EXPECT_FALSE(cf(u"shown").effects & (CFE_UNDERLINE | CFE_HIDDEN));
  EXPECT_TRUE(cf(u"secret").effects & CFE_HIDDEN);
  // The text holds two raised or lowered 2s, so the character after them tells them apart: "2 H"
  // starts at the one in "E=mc2", "2O" at the one in "H2O".
  EXPECT_TRUE(cf(u"2 H").effects & CFE_SUPERSCRIPT);
  EXPECT_TRUE(cf(u"2O").effects & CFE_SUBSCRIPT);
  EXPECT_FALSE(cf(u"O after").effects & (CFE_SUBSCRIPT | CFE_SUPERSCRIPT));

  struct Numbering { const char16_t* at; WORD kind, start, style; };
  // The start belongs to the list and not to the paragraph, so "beta" expects 1 just like "alpha".
  // "dot" is searched for with its paragraph mark because "dots" occurs earlier in the text.
  // "spaced" follows the lists and shows that numbering ends with them.
  for (const Numbering& n : {Numbering{u"alpha", PFN_LCLETTER, 1, PFNS_PERIOD}, Numbering{u"beta", PFN_LCLETTER, 1, PFNS_PERIOD},
                             Numbering{u"one", PFN_UCROMAN, 1, PFNS_PAREN}, Numbering{u"three", PFN_ARABIC, 3, PFNS_PARENS},
                             Numbering{u"dot\r", PFN_BULLET, 0, 0}, Numbering{u"spaced", 0, 0, 0}}) {
    SCOPED_TRACE(base::Utf16ToUtf8(n.at));
    EXPECT_EQ(pf(n.at).numbering, n.kind);
    EXPECT_EQ(pf(n.at).numberingStart, n.start);
    EXPECT_EQ(pf(n.at).numberingStyle, n.style);
  }

  // The lambda returns a copy; binding it to a const reference keeps that copy alive to the end of
  // the test.
  const ParaProps& tabs = pf(u"l\tc\tr\t12.5");
  ASSERT_EQ(tabs.tabCount, 4);
  // The top byte holds the kind of stop and the rest its position at 1440 twips to the inch. A
  // plain left stop is kind 0, so 1in is just 1440; the centred one at 3in is kind 1 with 4320,
  // the right one at 5in kind 2 with 7200, the "char" one at 6in kind 3 with 8640.
  EXPECT_EQ(tabs.tabs[0], 1440);
  EXPECT_EQ(tabs.tabs[1], (1 << 24) | 4320);
  EXPECT_EQ(tabs.tabs[2], (2 << 24) | 7200);
  EXPECT_EQ(tabs.tabs[3], (3 << 24) | 8640);
  // 0.1in × 1440 = 144 twips, and the 0.05in below the paragraph gives 72.
  EXPECT_EQ(pf(u"spaced").spaceBefore, 144);
  EXPECT_EQ(pf(u"spaced").spaceAfter, 72);
  // A line height of 150% has a rule of its own, 1, and is not expected as a general multiple.
  EXPECT_EQ(pf(u"spaced").lineSpacingRule, 1);
  // Rule 4 is an exact height and rule 3 a least height, with the height in twips: 20pt gives 400
  // and 18pt gives 360.
  EXPECT_EQ(pf(u"exact").lineSpacingRule, 4);
  EXPECT_EQ(pf(u"exact").lineSpacing, 400);
  EXPECT_EQ(pf(u"least").lineSpacingRule, 3);
  EXPECT_EQ(pf(u"least").lineSpacing, 360);
  EXPECT_EQ(pf(u"centred").alignment, PFA_CENTER);
  EXPECT_EQ(pf(u"centred").startIndent, 720);
  EXPECT_EQ(pf(u"centred").rightIndent, 360);
  // The lookup itself is the check, since `at` records a failure for missing text. The paragraph
  // mark at the end of the strings makes sure that the last character of a run was not lost in its
  // code page.
  for (const char16_t* t : {u"שלום עולם\r", u"Tiếng Việt\r", u"ภาษาไทย\r", u"日本語のテキスト\r"}) at(t);
}

TEST(RtfOracle, LibreOfficeKeepsOurNumberingRaisedRunsAndAllText) {
  if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;
  test::Engine e;
  // Positions used below: the 2 is at 4, "alpha" starts at 22, "beta" at 28, "four" at 33, "five"
  // at 38 and "Hidden" at 43.
  e.ts->TxSetText(u"E=mc2 after the raise\ralpha\rbeta\rfour\rfive\rHidden here\rlast");
  auto chars = [&](LONG a, LONG b, DWORD mask, DWORD effects) {
    CHARFORMAT2W cf;
    cf.dwMask = mask;
    cf.dwEffects = effects;
    e.Select(a, b);
    e.ts->SetCharFormat(SCF_SELECTION, cf);
  };
  chars(4, 5, CFM_SUPERSCRIPT, CFE_SUPERSCRIPT);
  chars(43, 49, CFM_HIDDEN, CFE_HIDDEN);  // "Hidden"
  // A selection that reaches over several paragraphs formats all of them, so one call numbers two
  // paragraphs as one list.
  auto number = [&](LONG a, LONG b, WORD kind, WORD start, WORD style) {
    PARAFORMAT2 pf;
    pf.dwMask = PFM_NUMBERING | PFM_NUMBERINGSTART | PFM_NUMBERINGSTYLE;
    pf.wNumbering = kind;
    pf.wNumberingStart = start;
    pf.wNumberingStyle = style;
    e.Select(a, b);
    e.ts->SetParaFormat(pf);
  };
  number(22, 32, PFN_LCLETTER, 1, PFNS_PERIOD);  // alpha, beta
  number(33, 42, PFN_UCROMAN, 4, PFNS_PARENS);   // four, five
  // Guards the hand-counted positions: if the text above changes, the test stops here and does not
  // go on to format the wrong words.
  ASSERT_EQ(e.Text().substr(43, 6), u"Hidden");

  fs::path dir = vltest::TempDir("rtf_kinds_to_lo");
  std::string why;
  fs::path odf = Convert(oracles::WriteFixture(dir, "ours.rtf", test::StreamOutRtf(e.ts)), "fodt", why);
  ASSERT_FALSE(odf.empty()) << why;
  std::string xml = Slurp(odf);
  // The search for paragraph text is limited to the body, so that a match in the styles or the
  // document's metadata does not count.
  std::string body = xml.substr(xml.find("<office:body>"));
  // The angle brackets carry meaning. ">2<" shows that the raised 2 became an element of its own,
  // and ">alpha<" shows that the paragraph holds nothing but its word, so the "a." label did not
  // end up in the text.
  for (const char* t : {"E=mc", ">2<", " after the raise", ">alpha<", ">beta<", ">four<", ">five<", "Hidden", " here", ">last<"})
    EXPECT_NE(body.find(t), std::string::npos) << t << " in " << body;
  // The start value of 4 and the opening parenthesis come from the second list, numbered in
  // upper-case roman from 4 with PFNS_PARENS.
  for (const char* t : {"style:text-position=\"super", "text:display=\"none\"", "style:num-format=\"a\"",
                        "style:num-format=\"I\"", "text:start-value=\"4\"", "style:num-prefix=\"(\""})
    EXPECT_NE(xml.find(t), std::string::npos) << t;
  // Each numbering is a list of its own, holding its two paragraphs.
  std::size_t lists = 0;
  // The space after the tag name keeps "<text:list-item>" from being counted. If the two
  // paragraphs of a numbering were split into separate lists, the count would be above 2.
  for (std::size_t p = body.find("<text:list "); p != std::string::npos; p = body.find("<text:list ", p + 1)) ++lists;
  EXPECT_EQ(lists, 2u) << body;
}

// Lines stand where LibreOffice puts them: the same fixture laid out here and in LibreOffice's PDF,
// line by line, within 1 % of the line pitch. LibreOffice's line tops come from its word boxes: a
// box spans 0.95 of the size above the baseline and 0.35 below (the PDF's fonts give no ascent of
// their own), and the line holds the font's line gap and ascent above the baseline.
TEST(LayoutOracle, LinePositionsMatchLibreOfficeWithinOnePercentOfThePitch) {
  if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;
  // QGuiApplication keeps references to argc and argv for as long as it lives, so they are static
  // and not locals of the test.
  static int argc = 1;
  static char arg0[] = "textsvc_tests";
  static char* argv[] = {arg0, nullptr};
  // Qt allows one application object per process, so an existing one is reused and `app` is then
  // null. One created here is left alive until the process ends.
  static QGuiApplication* app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
  (void)app;
  fs::path dir = vltest::TempDir("pitch_lo");
  std::string why;
  fs::path pdf = Convert(oracles::WriteFixture(dir, "pitch.fodt", PitchFodt()), "pdf", why);
  ASSERT_FALSE(pdf.empty()) << why;

  // LibreOffice's lines: words of page 1 grouped by their boxes' top, in order down the page.
  std::vector<std::pair<double, double>> boxes;  // yMin, yMax of each line
  // The first word met on a line stands for the whole line: later words whose top lies within 0.5
  // of it add nothing. That tolerance is far below the pitch of 12pt text, so two lines do not
  // merge. Words on other pages are passed over, so the fixture has to fit on page 1 for the line
  // counts to agree.
  for (const oracles::Word& w : oracles::WordBoxes(pdf)) {
    if (w.page != 1) continue;
    auto it = std::find_if(boxes.begin(), boxes.end(), [&](const auto& b) { return std::abs(b.first - w.yMin) < 0.5; });
    if (it == boxes.end()) boxes.emplace_back(w.yMin, w.yMax);
  }
  // Pairs are ordered by their first member, the top edge, which makes index k here the same line
  // as index k in the layout.
  std::sort(boxes.begin(), boxes.end());

  TextStory s;
  s.Clear();
  for (std::size_t i = 0; i < std::size(kPitchParas); ++i) {
    CharProps cp;
    cp.face = kPitchParas[i].face;
    cp.height = kPitchParas[i].twips;
    ParaProps pp;
    pp.lineSpacingRule = kPitchParas[i].rule;
    // Formats are stored once in the story's tables, and text and paragraphs refer to them by the
    // ids that Intern returns.
    std::uint32_t c = s.formats().chars.Intern(cp), p = s.formats().paras.Intern(pp);
    s.Append(kPitchText, c);
    // EndParagraph closes the paragraphs between, and Finish closes the last one together with the
    // story, so it comes once, at the end.
    if (i + 1 < std::size(kPitchParas)) s.EndParagraph(c, p); else s.Finish(c, p);
  }
  ASSERT_TRUE(s.Valid());
  layout::StoryLayout l;
  l.SetLineHeight(layout::LineHeight::kWithLineGap);  // the word processor's page keeps the font's line gap above every line
  // 6.5 inches × 1440 = 9360 twips, the width of the text column on the fixture's page.
  l.Layout(s, 6.5 * 1440);
  // The loop below uses one index for both lists, so a different number of lines has to stop the
  // test.
  ASSERT_EQ(l.Lines().size(), boxes.size()) << "the lines break alike";
  for (std::size_t k = 0; k < boxes.size(); ++k) {
    const layout::LineInfo& line = l.Lines()[k];
    const PitchPara& para = kPitchParas[line.paragraph];
    // Comparing string views compares the characters of the names; comparing the pointers would
    // depend on how the literals are stored.
    const auto& font = std::u16string_view(para.face) == u"Liberation Sans" ? layout::test::LiberationSans()
                       : std::u16string_view(para.face) == u"Liberation Serif" ? layout::test::LiberationSerif()
                                                                              : layout::test::LiberationMono();
    const double size = para.twips / 20.0;
    // The box is 0.95 + 0.35 = 1.3 sizes high, so 0.35 / 1.3 of its height lies below the
    // baseline. At 12pt the box is 15.6 high and the baseline 4.2 above its bottom edge.
    // Coordinates grow downwards, hence the subtraction.
    const double baseline = boxes[k].second - (boxes[k].second - boxes[k].first) * 0.35 / 1.3;
    const double theirTop = baseline - (font.LineGap(size) + font.Ascent(size));
    // Layout gives tops in twips from the start of the text; dividing by 20 makes points, and 72
    // is the page's 1 inch top margin.
    const double ourTop = 72 + line.top / 20.0;
    // The spacing rule affects the tolerance and not the expected top. If the font's line spacing
    // were 14 points, double spacing would give a pitch of 28 and allow a difference of 0.28.
    const double pitch = font.LineSpacing(size) * (para.rule == 0 ? 1 : para.rule == 1 ? 1.5 : 2);
    EXPECT_NEAR(ourTop, theirTop, 0.01 * pitch) << "line " << k << " of paragraph " << line.paragraph;
  }
}
