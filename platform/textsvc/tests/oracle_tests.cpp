// RTF exchanged with an independent program (LibreOffice), in both directions. Skipped where it is
// not installed. Each test runs one conversion, through the oracles' cache.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/base/Utf.h"
#include "platform/textsvc/Rtf.h"
#include "platform/textsvc/tests/TestHost.h"
#include "tests/oracles/Oracles.h"
#include "tests/support/TestPaths.h"

using namespace textsvc;
namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Converts one file with LibreOffice through the oracles (cached by content); the result's path, or
// empty on failure with the reason in `why`.
fs::path Convert(const fs::path& file, const std::string& to, std::string& why) {
  const oracles::Conversion c = oracles::Convert({file}, to);
  why = c[0].message;
  return c[0].ok() ? c[0].output : fs::path{};
}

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

LONG Find(const TextStory& s, std::u16string_view what) {
  auto at = s.Text().find(what);
  return at == std::u16string::npos ? -1 : static_cast<LONG>(at);
}

}  // namespace

TEST(RtfOracle, ReadsWhatLibreOfficeWrites) {
  if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;
  fs::path dir = vltest::TempDir("rtf_from_lo");
  fs::path src = dir / "made.fodt";
  std::ofstream(src, std::ios::binary) << kFodt;
  std::string why;
  fs::path rtf = Convert(src, "rtf", why);
  ASSERT_FALSE(rtf.empty()) << why;

  TextStory s;
  RtfReadStatus st = ReadRtf(Slurp(rtf), s);
  ASSERT_TRUE(st.rtf);
  EXPECT_FALSE(st.damaged) << base::Utf16ToUtf8(st.message);
  const std::u16string& t = s.Text();
  LONG bold = Find(s, u"Bold"), italic = Find(s, u"italic"), red = Find(s, u"red"), item = Find(s, u"first item"),
       second = Find(s, u"second item"), tab = Find(s, u"left\tright"), intl = Find(s, u"Grüße Ωμέγα 日本語");
  ASSERT_TRUE(bold >= 0 && italic >= 0 && red >= 0 && item >= 0 && second >= 0 && tab >= 0 && intl >= 0)
      << base::Utf16ToUtf8(t);
  auto cf = [&](LONG p) { return s.CharFormat(s.CharFormatAt(p)); };
  auto pf = [&](LONG p) { return s.ParaFormat(s.Paragraphs()[s.ParaIndexAt(p)].format); };
  EXPECT_TRUE(cf(bold).effects & CFE_BOLD);
  EXPECT_EQ(cf(bold).face, u"Liberation Sans");
  EXPECT_FALSE(cf(italic).effects & CFE_BOLD);
  EXPECT_TRUE(cf(italic).effects & CFE_ITALIC);
  EXPECT_EQ(cf(red).color, RGB(255, 0, 0));
  EXPECT_EQ(cf(red).height, 400);
  EXPECT_EQ(pf(item).numbering, PFN_BULLET);
  EXPECT_EQ(pf(second).numbering, PFN_BULLET);
  EXPECT_EQ(pf(bold).numbering, 0);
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
  e.ts->TxSetText(u"Bold italic red\rbullet item\rleft\tright\rGrüße Ωμέγα 日本語");
  auto charFormat = [&](LONG a, LONG b, CHARFORMAT2W cf) {
    e.Select(a, b);
    e.ts->SetCharFormat(SCF_SELECTION, cf);
  };
  CHARFORMAT2W all;
  all.dwMask = CFM_FACE | CFM_SIZE;
  SetFace(all, u"Liberation Serif");
  all.yHeight = 440;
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
  bullet.dxOffset = 360;
  e.Select(17, 17);
  e.ts->SetParaFormat(bullet);
  PARAFORMAT2 tabs;
  tabs.dwMask = PFM_TABSTOPS;
  tabs.cTabCount = 1;
  tabs.rgxTabs[0] = (2 << 24) | 2880;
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
  for (char c : body) {
    if (c == '<') tag = true;
    else if (c == '>') tag = false, text += ' ';
    else if (!tag) text += c;
  }
  for (const char* s : {"Bold", "italic", "red", "bullet item", "left", "right", "Grüße Ωμέγα 日本語"})
    EXPECT_NE(text.find(s), std::string::npos) << s << " in " << text;
  for (const char* s : {"fo:font-weight=\"bold\"", "fo:font-style=\"italic\"", "fo:color=\"#ff0000\"",
                        "fo:font-size=\"22pt\"", "Liberation Serif", "style:type=\"right\"", "<text:list"})
    EXPECT_NE(xml.find(s), std::string::npos) << s;
}
