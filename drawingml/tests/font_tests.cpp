// Fonts: theme references, the character format record in both directions, font collections and
// the built-in collection.
#include <gtest/gtest.h>

#include <cstring>

#include "drawingml/Theme.h"
#include "drawingml/tests/Support.h"
#include "drawingml/text/Font.h"

namespace a = msox::ooxml::dml::_2006::main;
using namespace dgxio;

namespace {

// Checks how fonts travel between parsed XML, the in-memory font objects and the character format
// record, and how theme references and whole collections are resolved along the way. Each test
// gets a fresh fixture; run is declared before theme because theme is created from its scope.
// Tests usually parse an element, load it into a font, then convert that font to or from a record
// and compare fields. Fonts come from the scope's factory as raw pointers that the tests never
// delete.
class Fonts_ : public ::testing::Test {
protected:
  dmltest::Run run;
  Theme* theme = run.scope->GetFactory()->CreateTheme(run.scope.get());

  // The parsed element goes out of scope on return, so whatever the tests read from the font must
  // have been taken over by Load.
  Font* Make(const std::string& xml) {
    auto e = dmltest::Parse<a::C_CT_TextFont>(run.io, xml);
    Font* f = run.scope->GetFactory()->CreateFont(run.scope.get());
    f->Load(e.get());
    return f;
  }
  // The two collections have deliberate gaps: minor has no complex-script font and major has no
  // East Asian one. The fallback cases depend on these gaps, so filling one in changes the
  // expected faces.
  void SetThemeFonts() {
    auto e = dmltest::Parse<a::C_CT_FontCollection>(
        run.io, "<a:minorFont><a:latin typeface=\"Minor Latin\"/><a:ea typeface=\"Minor EA\"/></a:minorFont>");
    theme->minorFonts->Load(e.get());
    auto m = dmltest::Parse<a::C_CT_FontCollection>(
        run.io, "<a:majorFont><a:latin typeface=\"Major Latin\"/><a:cs typeface=\"Major CS\"/></a:majorFont>");
    theme->majorFonts->Load(m.get());
  }
};

// Reads up to the first zero, so the record's face name must be terminated.
std::u16string Face(const CHARFORMAT2W& cf) { return std::u16string(cf.szFaceName); }

TEST_F(Fonts_, ThemeReferencesResolveThroughTheThemeOrFallBackToTheReferenceText) {
  SetThemeFonts();
  struct Case {
    const char* typeface;
    std::u16string face;
  } cases[] = {
      {"+mn-lt", u"Minor Latin"}, {"+mnlt", u"Minor Latin"}, {"+mn-ea", u"Minor EA"},
      {"+mj-lt", u"Major Latin"}, {"+mjcs", u"Major CS"},
      {"+MN-LT", u"+MN-LT"},      // capitals: no reference
      {"+mn-cs", u"+mn-cs"},      // the minor collection has no complex-script font
      {"+mj-ea", u"+mj-ea"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typeface);
    // Every reference is placed in an a:latin element, even +mn-ea and +mjcs, so the reference
    // text alone decides which theme font is used.
    Font* f = Make(std::string("<a:latin typeface=\"") + c.typeface + "\"/>");
    CHARFORMAT2W cf;
    f->InitCharFormat(theme, cf);
    EXPECT_EQ(Face(cf), c.face);
    // The face bit is set even when a reference stays unresolved, because its own text then
    // becomes the face.
    EXPECT_EQ(cf.dwMask, kCfmFace);
  }
  // 0 is a valid reference, so callers must test whether a result is present, not whether it is
  // nonzero.
  EXPECT_EQ(Font::ThemeReferenceOf(u"+mnlt"), 0);
  EXPECT_EQ(Font::ThemeReferenceOf(u"+mj-cs"), 5);
  // The whole text has to match; a trailing space is not trimmed.
  EXPECT_FALSE(Font::ThemeReferenceOf(u"+mn-lt "));
  // Without a theme a reference cannot be resolved.
  CHARFORMAT2W cf;
  Make("<a:latin typeface=\"+mn-lt\"/>")->InitCharFormat(nullptr, cf);
  EXPECT_EQ(Face(cf), u"+mn-lt");
}

TEST_F(Fonts_, RecordConversions) {
  // Pitch and family needs no mask bit; the charset stays 0 when unset.
  Font* arial = Make("<a:latin typeface=\"Arial\" pitchFamily=\"34\"/>");
  CHARFORMAT2W cf;
  arial->InitCharFormat(theme, cf);
  EXPECT_EQ(cf.dwMask, kCfmFace);
  EXPECT_EQ(Face(cf), u"Arial");
  EXPECT_EQ(cf.bPitchAndFamily, 34);
  EXPECT_EQ(cf.bCharSet, 0);

  // The XML charset is a signed byte while the record's is unsigned: -128 + 256 = 128. The record
  // still holds Arial from the previous call, so this also shows that a reused record is
  // overwritten.
  Font* withCharset = Make("<a:ea typeface=\"X\" charset=\"-128\"/>");
  withCharset->InitCharFormat(theme, cf);
  EXPECT_EQ(cf.dwMask, kCfmFace | kCfmCharset);
  EXPECT_EQ(cf.bCharSet, 128);

  // An empty font: 116 zero bytes but the size.
  Font* empty = run.scope->GetFactory()->CreateFont(run.scope.get());
  // Filling the record with a nonzero pattern first proves that InitCharFormat clears it, not that
  // it happened to start clean.
  std::memset(static_cast<void*>(&cf), 0xAB, sizeof cf);
  empty->InitCharFormat(theme, cf);
  ASSERT_EQ(sizeof cf, 116u);
  EXPECT_EQ(cf.cbSize, 116u);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&cf);
  // Skips only the leading size field. The mask is among the checked bytes, so an empty font
  // claims neither face nor charset.
  for (std::size_t i = sizeof(UINT); i < sizeof cf; ++i) EXPECT_EQ(bytes[i], 0) << i;

  // A record with a face is left alone, charset included.
  CHARFORMAT2W has;
  has.dwMask = kCfmFace | kCfmCharset;
  has.bCharSet = 2;
  std::u16string_view times = u"Times";
  std::copy(times.begin(), times.end(), has.szFaceName);
  // The byte comparison with this copy also catches changes to fields that the mask does not
  // cover.
  CHARFORMAT2W before = has;
  withCharset->FillFaceIfMissing(theme, has);
  EXPECT_EQ(std::memcmp(&before, &has, sizeof has), 0);
  CHARFORMAT2W none;
  withCharset->FillFaceIfMissing(theme, none);
  EXPECT_EQ(Face(none), u"X");

  // Back from a record: pitch 0 stays unset, the reference stays.
  Font* back = Make("<a:latin typeface=\"+mn-lt\"/>");
  CHARFORMAT2W src;
  src.dwMask = kCfmFace;
  // No terminator is copied, so reading back exactly "Times" relies on the rest of szFaceName
  // already being zero.
  std::copy(times.begin(), times.end(), src.szFaceName);
  back->FromCharFormat(src);
  EXPECT_EQ(back->typeface, u"Times");
  EXPECT_FALSE(back->pitchFamily);
  EXPECT_FALSE(back->charset);
  // The typeface is now "Times" while themeRef still names the minor Latin font, so the two fields
  // may disagree after this call.
  EXPECT_EQ(back->themeRef, 0);
}

// One element and one record are reused through all the stages, so each write lands on the
// attributes left by the previous one.
TEST_F(Fonts_, TypefaceWrittenFromRecordOnlyWithAFace) {
  auto e = NewElement<a::C_CT_TextFont>(run.scope.get());
  CHARFORMAT2W cf;
  WriteTypefaceFromCharFormat(e.get(), cf);
  EXPECT_FALSE(e->has_typeface());
  EXPECT_FALSE(e->has_pitchFamily());
  cf.dwMask = kCfmFace | kCfmCharset;
  cf.bCharSet = 7;
  cf.szFaceName[0] = u'Q';
  WriteTypefaceFromCharFormat(e.get(), cf);
  EXPECT_EQ(e->get_typeface(), u"Q");
  // The getter returns a token, not the record's byte: 0 gives token 1 and 34 gives token 9. Pitch
  // 0 is written here, whereas FromCharFormat leaves it unset.
  EXPECT_EQ(e->get_pitchFamily(), 1);  // the token of value 0
  cf.bPitchAndFamily = 34;
  WriteTypefaceFromCharFormat(e.get(), cf);
  EXPECT_EQ(e->get_pitchFamily(), 9);
  cf.bPitchAndFamily = 3;  // not a value of the schema
  WriteTypefaceFromCharFormat(e.get(), cf);
  // The 9 from the previous write is removed, so an unmappable pitch does not leave a stale
  // attribute behind.
  EXPECT_FALSE(e->has_pitchFamily());
  // The charset is not written although its mask bit has been set since the second write.
  EXPECT_FALSE(e->has_charset());
}

TEST_F(Fonts_, LongTypefacesAreCutToTheRecord) {
  // 31 is the longest name that fits beside the terminator; the longer ones are cut. Only the
  // record is shortened, as the font keeps its full typeface.
  for (std::size_t length : {31u, 40u, 10000u}) {
    SCOPED_TRACE(length);
    Font* f = Make("<a:latin typeface=\"" + std::string(length, 'w') + "\"/>");
    EXPECT_EQ(f->typeface.size(), length);
    CHARFORMAT2W cf;
    f->InitCharFormat(theme, cf);
    EXPECT_EQ(Face(cf), std::u16string(31, u'w'));
    EXPECT_EQ(cf.szFaceName[31], 0);
  }
}

TEST_F(Fonts_, CollectionsAndTheBuiltInCollection) {
  std::string xml = "<a:majorFont><a:latin typeface=\"Calibri Light\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>"
                    "<a:font script=\"Jpan\" typeface=\"First\"/><a:font script=\"Hang\" typeface=\"H\"/>"
                    "<a:font script=\"Jpan\" typeface=\"Second\"/></a:majorFont>";
  auto e = dmltest::Parse<a::C_CT_FontCollection>(run.io, xml);
  Fonts* fonts = run.scope->GetFactory()->CreateFonts(run.scope.get());
  fonts->Load(e.get());
  // An empty typeface attribute still yields a font object. The assertion stops the test before a
  // null pointer could be dereferenced.
  ASSERT_TRUE(fonts->latin && fonts->ea && fonts->cs);
  EXPECT_EQ(fonts->latin->typeface, u"Calibri Light");
  // Supplemental fonts are keyed by script, so three entries with two scripts leave two, and the
  // later Jpan replaces "First".
  EXPECT_EQ(fonts->supplemental.size(), 2u);
  EXPECT_EQ(fonts->supplemental.at(u"Jpan")->typeface, u"Second");

  // The built-in collection does not reflect what was loaded: Latin comes out as Arial, not
  // Calibri Light.
  auto out = fonts->WriteDefault();
  ASSERT_TRUE(out);
  EXPECT_EQ(out->get_latin()->get_typeface(), u"Arial");
  EXPECT_EQ(out->get_ea()->get_typeface(), u"");
  EXPECT_EQ(out->get_cs()->get_typeface(), u"");
  // Fatal on mismatch, because index 28 below is valid only with 29 entries.
  ASSERT_EQ(out->count_font(), 29u);
  EXPECT_EQ(out->item_font(0)->get_script(), u"Jpan");
  EXPECT_EQ(out->item_font(0)->get_typeface(), u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF");
  EXPECT_EQ(out->item_font(6)->get_typeface(), u"Angsana New");
  EXPECT_EQ(out->item_font(28)->get_script(), u"Uigh");
  EXPECT_EQ(out->item_font(28)->get_typeface(), u"Microsoft Uighur");

  // A collection of many entries reads without trouble.
  std::string many = "<a:minorFont><a:latin typeface=\"L\"/>";
  // i % 500 yields 500 distinct scripts, each repeated 200 times, so 100000 entries collapse to
  // 500.
  for (int i = 0; i < 100000; ++i) many += "<a:font script=\"S" + std::to_string(i % 500) + "\" typeface=\"T\"/>";
  many += "</a:minorFont>";
  auto big = dmltest::Parse<a::C_CT_FontCollection>(run.io, many);
  Fonts* bigFonts = run.scope->GetFactory()->CreateFonts(run.scope.get());
  bigFonts->Load(big.get());
  EXPECT_EQ(bigFonts->supplemental.size(), 500u);
}

}  // namespace
