// Character and paragraph properties of DrawingML text and the master text styles: elements into the
// editor's attribute records and list styles into editor text styles, and back.
#include <functional>

#include "drawingml/ShapeStyle.h"
#include "pptx/tests/TextFixture.h"
#include "pptx/text/TextCharProperties.h"
#include "pptx/text/TextParaProperties.h"
#include "pptx/text/TextStyles.h"

using namespace texttest;
using namespace textattr;

namespace {

// Carries character properties through the whole trip: Load turns XML into an item, Apply puts the
// item into an editor record, and Save takes a record through a second item back to an element.
// Nothing but the record passes from Apply to Save, so a test sees exactly what the record
// preserves.
struct CharRun : TextRun {
  /// An a:rPr with the given attributes and children, loaded into a new item.
  msoxie::TextCharProperties* Load(const std::string& attrs, const std::string& children = "") {
    auto* item = new msoxie::TextCharProperties(root);
    item->Load(Parse<mdml::C_CT_TextCharacterProperties>("<a:rPr " + attrs + ">" + children + "</a:rPr>"));
    return item;
  }
  /// The item applied to an empty record.
  CPCharAttr Apply(msoxie::TextCharProperties* item, const dgxio::StyleRef* fontRef = nullptr) {
    // Starting from a default record means that the mask bits found afterwards come from the item
    // and not from earlier content.
    CPCharAttr out;
    item->ApplyTo(&context, fontRef, out);
    return out;
  }
  /// An editor record written back: null when nothing is written.
  std::unique_ptr<mdml::C_CT_TextCharacterProperties> Save(const CPCharAttr& attr) {
    auto* item = new msoxie::TextCharProperties(root);
    // Paragraph attributes of the set stay at their defaults; ExtractFrom takes both kinds in one
    // set, since paragraph properties can carry default run properties too.
    msoxie::TextAttrSet set;
    set.chars = attr;
    item->ExtractFrom(&context, set);
    return item->Save();
  }
};

// Each row names an attribute text, the record expected from it, and a check on the element
// written from that record. The written value often differs from the one read, because the record
// keeps less than the file.
TEST(TextCharProperties, AttributesReadAndWrittenBack) {
  CharRun run;
  struct Case {
    const char* attrs;
    // effectMask holds the effects that the run states, effects those that are on. A row with the
    // mask set and the effect clear is an explicit "off", which must be written back and not
    // dropped.
    std::uint16_t effectMask, effects, size;
    std::int16_t position;
    std::function<void(const mdml::C_CT_TextCharacterProperties&)> written;
  };
  // Losses to expect: size 1850 becomes 18 points and returns as 1800, and the underline kinds
  // return as a single one. Baselines are kept in whole percent; 29000 is a useful row because
  // 0.29 * 100 falls just below 29 in floating point and would be cut to 28. The last row adds
  // b="1" since small capitals alone leave the record empty.
  const Case cases[] = {
      {"sz=\"1850\"", 0, 0, 18, 0, [](auto& e) { EXPECT_EQ(e.get_sz(), 1800); }},
      {"b=\"0\"", kBold, 0, 0, 0, [](auto& e) { EXPECT_EQ(e.get_b(), 0); }},
      {"b=\"1\" i=\"1\"", kBold | kItalic, kBold | kItalic, 0, 0,
       [](auto& e) { EXPECT_EQ(e.get_b(), 1); EXPECT_EQ(e.get_i(), 1); }},
      {"u=\"dbl\"", kUnderline, kUnderline, 0, 0, [](auto& e) { EXPECT_EQ(e.get_u(), 3); }},  // "sng"
      {"u=\"wavy\"", kUnderline, kUnderline, 0, 0, [](auto& e) { EXPECT_EQ(e.get_u(), 3); }},
      {"u=\"none\"", kUnderline, 0, 0, 0, [](auto& e) { EXPECT_EQ(e.get_u(), 1); }},
      {"strike=\"dblStrike\"", kStrike, kStrike, 0, 0, [](auto& e) { EXPECT_EQ(e.get_strike(), 2); }},  // "sngStrike"
      {"strike=\"noStrike\"", kStrike, 0, 0, 0, [](auto& e) { EXPECT_EQ(e.get_strike(), 1); }},
      {"baseline=\"-25000\"", 0, 0, 0, -25, [](auto& e) { EXPECT_DOUBLE_EQ(*e.get_baseline(), -0.25); }},
      {"baseline=\"30000\"", 0, 0, 0, 30, [](auto& e) { EXPECT_DOUBLE_EQ(*e.get_baseline(), 0.3); }},
      {"baseline=\"29000\"", 0, 0, 0, 29, [](auto& e) { EXPECT_DOUBLE_EQ(*e.get_baseline(), 0.29); }},
      {"cap=\"all\"", kCaps, kCaps, 0, 0, [](auto& e) { EXPECT_EQ(e.get_cap(), 3); }},
      {"cap=\"none\"", kCaps, 0, 0, 0, [](auto& e) { EXPECT_EQ(e.get_cap(), 1); }},
      {"cap=\"small\" b=\"1\"", kBold, kBold, 0, 0, [](auto& e) { EXPECT_FALSE(e.get_cap()); }},  // not shown
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attrs);
    const CPCharAttr got = run.Apply(run.Load(c.attrs));
    EXPECT_EQ(got.effectMask, c.effectMask);
    EXPECT_EQ(got.effects, c.effects);
    EXPECT_EQ(got.size, c.size);
    EXPECT_EQ(got.position, c.position);
    // What the editor keeps after the merge (the presence bits stay behind) is written back.
    auto saved = run.Save(got);
    // Each row states at least one thing that the record can hold, so a null result here means
    // that the attribute was lost on the way.
    ASSERT_TRUE(saved);
    c.written(*saved);
  }
}

TEST(TextCharProperties, RunsSayingNothingWriteNothing) {
  CharRun run;
  const CPCharAttr got = run.Apply(run.Load("lang=\"de-DE\" kern=\"1200\" cap=\"small\" spc=\"100\""));
  // None of these four attributes leaves a trace in the record, not even a mask bit, so it equals
  // a default one.
  EXPECT_EQ(got, CPCharAttr());
  // An empty record gives null and not an empty element, which lets a caller leave a:rPr out.
  EXPECT_FALSE(run.Save(CPCharAttr()));
}

TEST(TextCharProperties, RunFillWinsOverTheFontReferenceColour) {
  CharRun run;
  vlo::smart_pointer<dgxio::color::Manager> m;
  run.root->GetColorManager(m);
  // The components run from 0 to 1 in the order red, green, blue, alpha.
  dgxio::color::RGBA green{0, 1, 0, 1};
  dgxio::StyleRef ref;
  m->NewRGB(ref.color, &green);
  // The reference has to be marked as set; the font reference tests below do the same before they
  // use an index.
  ref.unset = false;

  // The record's colour has 0xFE in its top byte, then blue, green and red. Pure green is thus
  // 0xFE00FF00, and the run without a fill takes it from the reference.
  EXPECT_EQ(run.Apply(run.Load(""), &ref).color, 0xFE00FF00u);
  const CPCharAttr filled =
      run.Apply(run.Load("", "<a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"), &ref);
  EXPECT_TRUE(filled.Has(kCharColor));
  // FF0000 in the file is red, which sits in the lowest byte of the record: 0xFE0000FF. The green
  // of the reference must not show through.
  EXPECT_EQ(filled.color, 0xFE0000FFu);

  auto saved = run.Save(filled);
  ASSERT_TRUE(saved && saved->get_solidFill());
  // An a:solidFill without a colour child would say nothing, so the test also looks inside the
  // element.
  ASSERT_TRUE(saved->get_solidFill()->node_count() > 0);
}

TEST(TextCharProperties, AFontReferenceNamesTheThemesFontUnderTheRunsOwn) {
  CharRun run;
  dgxio::StyleRef major, minor, none;
  major.unset = minor.unset = none.unset = false;
  major.idx = 1, minor.idx = 2, none.idx = 3;  // ST_FontCollectionIndex: major, minor, none
  // The fixture's theme has Cambria as its major and Calibri as its minor Latin font, so index 1
  // has to lead to the first and index 2 to the second.
  EXPECT_EQ(run.Apply(run.Load(""), &major).font, run.FontIndex(u"Cambria"));
  const CPCharAttr body = run.Apply(run.Load(""), &minor);
  // One Latin face fills two slots of the record, font and ansiFont, and both must be marked as
  // stated.
  EXPECT_TRUE(body.Has(kCharFont) && body.Has(kCharAnsiFont));
  EXPECT_EQ(body.font, run.FontIndex(u"Calibri"));
  EXPECT_EQ(body.ansiFont, body.font);
  // With the index for "none" the font bit must stay clear, so that the merge leaves the font
  // below untouched.
  EXPECT_FALSE(run.Apply(run.Load(""), &none).Has(kCharFont));
  // The run's own face wins.
  EXPECT_EQ(run.Apply(run.Load("", "<a:latin typeface=\"Arial\"/>"), &minor).font, run.FontIndex(u"Arial"));
  // Without a theme the reference names nothing, and the font below stays.
  run.context.theme = nullptr;
  EXPECT_FALSE(run.Apply(run.Load(""), &major).Has(kCharFont));
}

TEST(TextCharProperties, FontsGoThroughTheThemeIntoTheFontTable) {
  CharRun run;
  const CPCharAttr got = run.Apply(run.Load(
      "", "<a:latin typeface=\"+mn-lt\"/><a:ea typeface=\"MS Gothic\"/><a:cs typeface=\"Mangal\"/><a:sym typeface=\"Wingdings\"/>"));
  const int calibri = run.FontIndex(u"Calibri");
  EXPECT_TRUE(got.Has(kCharFont) && got.Has(kCharAnsiFont) && got.Has(kCharEastAsianFont));
  // The a:sym face is not taken into the record, although the record has a slot and a mask bit for
  // a symbol font.
  EXPECT_FALSE(got.Has(kCharSymbolFont));
  EXPECT_EQ(got.font, calibri);
  EXPECT_EQ(got.ansiFont, calibri);
  EXPECT_EQ(got.eastAsianFont, run.FontIndex(u"MS Gothic"));
  EXPECT_EQ(run.Apply(run.Load("", "<a:latin typeface=\"+mj-lt\"/>")).font, run.FontIndex(u"Cambria"));

  // Without a theme a theme reference names no face: it states no font, so the font below it stays
  // (and nothing is written for it again).
  run.context.theme = nullptr;
  const CPCharAttr unresolved = run.Apply(run.Load("", "<a:latin typeface=\"+mj-lt\"/><a:ea typeface=\"+mn-ea\"/>"));
  EXPECT_FALSE(unresolved.Has(kCharFont) || unresolved.Has(kCharAnsiFont) || unresolved.Has(kCharEastAsianFont));

  // Export: an entry writes its face; an index without an entry writes no element.
  auto saved = run.Save(got);
  ASSERT_TRUE(saved && saved->get_latin() && saved->get_ea());
  EXPECT_EQ(saved->get_latin()->get_typeface(), u"Calibri");
  EXPECT_EQ(saved->get_ea()->get_typeface(), u"MS Gothic");
  // The a:cs face from the input does not come back either, since the record that Save works from
  // did not keep it.
  EXPECT_FALSE(saved->get_cs());
  EXPECT_FALSE(run.Save(unresolved));  // it states nothing at all
  CPCharAttr missing;
  // The mask claims fonts whose indexes have no table entry. The record does state something, so
  // an element is still written, but without a:latin and a:sym and with no empty face in it.
  missing.mask = kCharFont | kCharSymbolFont;
  missing.font = 4000;
  missing.symbolFont = 4001;
  saved = run.Save(missing);
  ASSERT_TRUE(saved);
  EXPECT_FALSE(saved->get_latin());
  EXPECT_FALSE(saved->get_sym());
}

// The same trip for paragraph properties. It passes a whole TextAttrSet and not just the paragraph
// record, because a:defRPr inside a:pPr adds character attributes that must survive as well.
struct ParaRun : TextRun {
  msoxie::TextParaProperties* Load(const std::string& attrs, const std::string& children = "") {
    auto* item = new msoxie::TextParaProperties(root);
    item->Load(Parse<mdml::C_CT_TextParagraphProperties>("<a:pPr " + attrs + ">" + children + "</a:pPr>"));
    return item;
  }
  msoxie::TextAttrSet Apply(msoxie::TextParaProperties* item) {
    msoxie::TextAttrSet out;
    item->ApplyTo(&context, nullptr, out);
    return out;
  }
  std::unique_ptr<mdml::C_CT_TextParagraphProperties> Save(const msoxie::TextAttrSet& set) {
    auto* item = new msoxie::TextParaProperties(root);
    item->ExtractFrom(&context, set);
    return item->Save();
  }
};

TEST(TextParaProperties, AttributesReadAndWrittenBack) {
  ParaRun run;
  using Check = std::function<void(const CPParaAttr&)>;
  using Written = std::function<void(const mdml::C_CT_TextParagraphProperties&)>;
  // read checks the record after loading and written the element after export. They are separate
  // functions because many rows change on the way, such as sizes and margins that are held within
  // limits.
  struct Case {
    const char* attrs;
    const char* children;
    Check read;
    Written written;
  };
  // Indents show the conversion: marL 342900 is 216 units, and indent -342900 is stored as 216 -
  // 216 = 0. An indent without marL is stored as 288 and leaves the left margin unstated, so no
  // marL is written. A bullet size of 10 % is read as 10 but written as 25 %.
  const Case cases[] = {
      {"marL=\"342900\" indent=\"-342900\"", "",
       [](auto& p) { EXPECT_EQ(p.leftMargin, 216); EXPECT_EQ(p.indent, 0); },
       [](auto& e) { EXPECT_EQ(e.get_marL(), 342900); EXPECT_EQ(e.get_indent(), -342900); }},
      {"indent=\"457200\"", "", [](auto& p) { EXPECT_EQ(p.indent, 288); EXPECT_FALSE(p.Has(kParaLeftMargin)); },
       [](auto& e) { EXPECT_EQ(e.get_indent(), 457200); EXPECT_FALSE(e.get_marL()); }},
      {"", "<a:spcBef><a:spcPts val=\"600\"/></a:spcBef>", [](auto& p) { EXPECT_EQ(p.spaceBefore, -48); },
       [](auto& e) { EXPECT_EQ(e.get_spcBef()->get_spcPts()->get_val(), 600); }},
      {"", "<a:lnSpc><a:spcPct val=\"90000\"/></a:lnSpc><a:spcAft><a:spcPts val=\"1200\"/></a:spcAft>",
       [](auto& p) { EXPECT_EQ(p.lineSpacing, 90); EXPECT_EQ(p.spaceAfter, -96); },
       [](auto& e) {
         // Spacing has one field for two meanings. A positive number is a percentage, here 90, and
         // a negative one a distance in master units: 1200 hundredths of a point give -96.
         EXPECT_DOUBLE_EQ(*e.get_lnSpc()->get_spcPct()->get_val(), 0.9);
         EXPECT_EQ(e.get_spcAft()->get_spcPts()->get_val(), 1200);
       }},
      {"", "<a:buSzPct val=\"10000\"/>", [](auto& p) { EXPECT_EQ(p.bulletSize, 10); },
       [](auto& e) { EXPECT_DOUBLE_EQ(*e.get_buSzPct()->get_val(), 0.25); }},
      {"", "<a:buSzPts val=\"1200\"/>", [](auto& p) { EXPECT_EQ(static_cast<std::int16_t>(p.bulletSize), -12); },
       [](auto& e) { EXPECT_EQ(e.get_buSzPts()->get_val(), 1200); }},
      {"algn=\"dist\"", "", [](auto& p) { EXPECT_EQ(p.alignment, 3); },
       [](auto& e) { EXPECT_EQ(e.get_algn(), 4); }},  // "just"
      {"algn=\"ctr\" lvl=\"2\" rtl=\"1\"", "",
       [](auto& p) { EXPECT_EQ(p.alignment, 1); EXPECT_EQ(p.level, 2); EXPECT_EQ(p.textDirection, 1); },
       [](auto& e) { EXPECT_EQ(e.get_algn(), 2); EXPECT_EQ(e.get_lvl(), 2); EXPECT_EQ(e.get_rtl(), 1); }},
      {"", "", [](auto& p) { EXPECT_TRUE(p.Has(kParaLevel)); EXPECT_EQ(p.level, 0); },
       [](auto& e) { EXPECT_FALSE(e.get_lvl()); }},
      {"", "<a:buAutoNum type=\"arabicPeriod\"/>",
       [](auto& p) { EXPECT_EQ(p.bulletFlags, kBulletShown); EXPECT_FALSE(p.Has(kParaBulletChar)); },
       // A numbered bullet goes back as one (the record keeps no scheme: arabicPeriod).
       [](auto& e) { ASSERT_TRUE(e.get_buAutoNum()); EXPECT_FALSE(e.get_buChar()); EXPECT_TRUE(e.get_buAutoNum()->get_type()); }},
      {"", "<a:buNone/>", [](auto& p) { EXPECT_TRUE(p.Has(kParaBulletFlags)); EXPECT_EQ(p.bulletFlags, 0); },
       [](auto& e) { EXPECT_TRUE(e.get_buNone()); }},
      // Lengths saturate at the record's 16 bits; a written bullet size stays within 25 % to 400 %.
      {"defTabSz=\"91440000\" marL=\"-91440000\"", "",
       [](auto& p) { EXPECT_EQ(p.defaultTab, 32767); EXPECT_EQ(p.leftMargin, -32768); },
       [](auto& e) { EXPECT_EQ(e.get_defTabSz(), (32767LL * 914400 + 288) / 576); }},
      // Lengths round to the nearest unit both ways, so that a value read, written and read again
      // keeps its last unit (a master unit is 1587.5 EMU and an eighth of a point).
      {"marL=\"319088\" defTabSz=\"1008063\" indent=\"-143670\"", "",
       [](auto& p) { EXPECT_EQ(p.leftMargin, 201); EXPECT_EQ(p.defaultTab, 635); EXPECT_EQ(p.indent, 201 - 91); },
       [](auto& e) {
         // 319088 EMU is 201 units, and 201 * 1587.5 = 319087.5 rounds back up to 319088. Cutting
         // the fraction instead would lose one EMU here and then a unit on the next reading.
         EXPECT_EQ(e.get_marL(), 319088);
         EXPECT_EQ(e.get_defTabSz(), 1008063);
         // -143670 / 1587.5 is about -90.5008 and rounds to -91 units. Written back, -91 * 1587.5
         // = -144462.5 goes away from zero to -144463.
         EXPECT_EQ(e.get_indent(), -144463);
       }},
      {"marL=\"-319088\"", "<a:spcBef><a:spcPts val=\"37\"/></a:spcBef><a:tabLst><a:tab pos=\"1008063\"/></a:tabLst>",
       [](auto& p) {
         EXPECT_EQ(p.leftMargin, -201);
         // 37 hundredths of a point are 37 * 576 / 7200 = 2.96 units, rounded to 3 and stored
         // negative.
         EXPECT_EQ(p.spaceBefore, -3);
         // A tab entry packs two values: the position in the lower 16 bits and the alignment above
         // them, so the position has to be masked out.
         EXPECT_EQ(p.tabs[0] & 0xFFFF, 635u);
       },
       [](auto& e) {
         EXPECT_EQ(e.get_marL(), 0);  // a written margin is never negative
         // Three units are 37.5 hundredths of a point and round to 38, so the text of the file
         // changes while the next reading again gives 3 units.
         EXPECT_EQ(e.get_spcBef()->get_spcPts()->get_val(), 38);
         EXPECT_EQ(e.get_tabLst()->item_tab(0)->get_pos(), 1008063);
       }},
      {"", "<a:buSzPct val=\"900000\"/>", [](auto& p) { EXPECT_EQ(p.bulletSize, 900); },
       [](auto& e) { EXPECT_DOUBLE_EQ(*e.get_buSzPct()->get_val(), 4.0); }},
      // An empty bullet character sets none; a character outside the 16-bit plane is replaced.
      {"", "<a:buChar char=\"\"/>",
       [](auto& p) { EXPECT_EQ(p.bulletFlags, kBulletShown); EXPECT_FALSE(p.Has(kParaBulletChar)); },
       [](auto& e) { EXPECT_FALSE(e.get_buChar()); }},
      {"", "<a:buChar char=\"\xF0\x9F\x98\x80\"/>", [](auto& p) { EXPECT_EQ(p.bulletChar, 0xFFFD); },
       [](auto& e) { EXPECT_EQ(e.get_buChar()->get_char_(), u"\uFFFD"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.attrs) + c.children);
    const msoxie::TextAttrSet got = run.Apply(run.Load(c.attrs, c.children));
    c.read(got.paras);
    auto saved = run.Save(got);
    // Even the row without attributes or children gives an element, unlike a run that states
    // nothing: loading marks the level as stated, at 0.
    ASSERT_TRUE(saved);
    c.written(*saved);
  }
}

TEST(TextParaProperties, TabStopsBeyondThirtyTwoAreDropped) {
  ParaRun run;
  std::string tabs = "<a:tabLst>";
  // Builds 40 stops one inch apart, except that the 32nd, the last one kept, lies at 100 inches.
  // That single stop tests both the count limit and the saturation: 57600 units don't fit into 16
  // bits.
  for (int i = 0; i < 40; ++i) tabs += "<a:tab pos=\"" + std::to_string(i == 31 ? 91440000 : (i + 1) * 914400) + "\" algn=\"r\"/>";
  tabs += "<a:tab pos=\"1\"/></a:tabLst>";
  const CPParaAttr p = run.Apply(run.Load("", tabs)).paras;
  // Must hold before tabs[31] is read below. The stops from the 33rd on, including the one at
  // position 1, are dropped and do not replace earlier ones.
  ASSERT_EQ(p.tabCount, 32);
  // The alignment of a right tab, 2, stands in the upper half, and one inch, 576 units, in the
  // lower half.
  EXPECT_EQ(p.tabs[0], (2u << 16) | 576u);
  EXPECT_EQ(static_cast<std::int16_t>(p.tabs[31] & 0xFFFF), 32767);  // 100 inches saturate
  msoxie::TextAttrSet set;
  set.paras = p;
  auto saved = run.Save(set);
  ASSERT_TRUE(saved && saved->get_tabLst());
  EXPECT_EQ(saved->get_tabLst()->count_tab(), 32u);
  EXPECT_EQ(saved->get_tabLst()->item_tab(0)->get_pos(), 914400);
  // The element's enumeration starts one higher than the record's numbering, so a right tab is 2
  // in the record and 3 here.
  EXPECT_EQ(saved->get_tabLst()->item_tab(0)->get_algn(), 3);
}

TEST(TextParaProperties, BulletFontColourAndSizeFollowTheText) {
  ParaRun run;
  auto got = run.Apply(run.Load("", "<a:buClr><a:srgbClr val=\"0000FF\"/></a:buClr><a:buFont typeface=\"Arial\"/><a:buChar char=\"-\"/>"));
  EXPECT_EQ(got.paras.bulletChar, u'-');
  EXPECT_EQ(got.paras.bulletFont, run.FontIndex(u"Arial"));
  // 0000FF is blue, which the record keeps in the third byte from the right, below the 0xFE on
  // top.
  EXPECT_EQ(got.paras.bulletColor, 0xFEFF0000u);
  auto saved = run.Save(got);
  ASSERT_TRUE(saved && saved->get_buFont() && saved->get_buClr() && saved->get_buChar());
  EXPECT_EQ(saved->get_buFont()->get_typeface(), u"Arial");
  EXPECT_EQ(saved->get_buChar()->get_char_(), u"-");

  // The three Tx elements give the bullet no values of its own but tie it to the text. Its colour,
  // size and font must therefore come from the a:defRPr of the same paragraph, so the character
  // properties have to be known before the bullet is settled.
  got = run.Apply(run.Load("", "<a:buClrTx/><a:buSzTx/><a:buFontTx/><a:defRPr sz=\"2400\"><a:solidFill>"
                               "<a:srgbClr val=\"00FF00\"/></a:solidFill><a:latin typeface=\"Georgia\"/></a:defRPr>"));
  EXPECT_EQ(got.chars.size, 24);
  // The bullet takes the text's 24 points. A negative size means points and a positive one a
  // percentage, hence the cast to a signed type.
  EXPECT_EQ(static_cast<std::int16_t>(got.paras.bulletSize), -24);
  EXPECT_EQ(got.paras.bulletColor, 0xFE00FF00u);
  EXPECT_EQ(got.paras.bulletFont, run.FontIndex(u"Georgia"));
  // The default run properties are written as a:defRPr.
  saved = run.Save(got);
  ASSERT_TRUE(saved && saved->get_defRPr());
  EXPECT_EQ(saved->get_defRPr()->get_sz(), 2400);
}

TEST(TextParaProperties, CentredStylesLoseAlignmentAndBullets) {
  TextRun run;
  // Types 5 and 6 are the ones to be cleared. Type 1 is the counter-example: it goes through the
  // same call and has to keep what was set.
  for (std::int32_t type : {5, 6, 1}) {
    SCOPED_TRACE(type);
    auto style = run.NewStyle(type);
    ASSERT_TRUE(style);
    CPParaAttr p;
    // Both attributes are marked as stated, so that the test can tell a cleared mask bit from one
    // that was never set.
    p.mask = kParaAlignment | kParaBulletFlags;
    p.alignment = 1;
    p.bulletFlags = kBulletShown;
    for (int level = 0; level < 3; ++level) style->SetLevelParaAttr(level, p);
    msoxie::ClearCentredStyleLevels(style.get(), type);
    // Goes through all levels of the style and not just the three set above, because a new style
    // may have levels of its own that need clearing too.
    for (int level = 0; level < style->LevelCount(); ++level) {
      CPParaAttr got;
      style->GetLevelParaAttr(level, got);
      if (type != 1) {
        EXPECT_FALSE(got.Has(kParaAlignment)) << level;
        EXPECT_EQ(got.bulletFlags, 0) << level;
      }
      // The two attributes are cleared in different ways. The alignment loses its mask bit, so it
      // is no longer stated; the bullet flags stay stated with the value 0, which is an explicit
      // "no bullet".
      if (level < 3) {
        EXPECT_EQ(got.Has(kParaAlignment), type == 1);
        EXPECT_TRUE(got.Has(kParaBulletFlags));
        EXPECT_EQ(got.bulletFlags, type == 1 ? kBulletShown : 0);
      }
    }
  }
}

// Wraps the given level elements in a:lstStyle and loads them into a new item, so that a test can
// apply the item to any editor style it makes.
struct StyleRun : TextRun {
  msoxie::TextStyles* Load(const std::string& levels) {
    auto* item = new msoxie::TextStyles(root);
    item->Load(Parse<mdml::C_CT_TextListStyle>("<a:lstStyle>" + levels + "</a:lstStyle>"));
    return item;
  }
};

TEST(TextStyles, LevelsMergeIntoTheEditorStyle) {
  StyleRun run;
  auto style = run.NewStyle(1);
  ASSERT_TRUE(style);
  // Remembers what each level was given, 40 points for the first down to 32 for the ninth, so that
  // untouched levels can be recognised after the merge.
  CPCharAttr before[9];
  for (int level = 0; level < 9; ++level) {
    CPCharAttr c;
    c.mask = kCharSize;
    c.size = static_cast<std::uint16_t>(40 - level);
    style->SetLevelCharAttr(level, c);
    before[level] = c;
  }
  // The first level states no size and the second does, which covers both outcomes of the flag
  // passed below. The other seven levels are left out on purpose.
  auto* item = run.Load("<a:lvl1pPr marL=\"0\" algn=\"ctr\"><a:defRPr b=\"1\"/></a:lvl1pPr>"
                        "<a:lvl2pPr><a:defRPr sz=\"2000\"/></a:lvl2pPr>");
  // With true, a level present in the list style but without sz falls back to 18 points; the first
  // level thereby loses its 40.
  item->ApplyTo(style.get(), &run.context, true);
  CPCharAttr c;
  CPParaAttr p;
  style->GetLevelCharAttr(0, c);
  EXPECT_EQ(c.size, 18);  // no sz: the default size
  EXPECT_TRUE(c.effectMask & kBold);
  style->GetLevelParaAttr(0, p);
  EXPECT_EQ(p.alignment, 1);
  style->GetLevelCharAttr(1, c);
  EXPECT_EQ(c.size, 20);
  // Levels that the list style does not mention must stay as they were. The default size applies
  // just to levels that are present.
  for (int level = 2; level < 9; ++level) {
    style->GetLevelCharAttr(level, c);
    EXPECT_EQ(c, before[level]) << level;
  }

  // Without the flag a level keeps its own size when the list style gives none.
  auto other = run.NewStyle(1);
  // The same starting size of 40 as above, so that the result differs through the flag alone.
  other->SetLevelCharAttr(0, before[0]);
  run.Load("<a:lvl1pPr algn=\"r\"/>")->ApplyTo(other.get(), &run.context, false);
  other->GetLevelCharAttr(0, c);
  EXPECT_EQ(c.size, 40);
}

TEST(TextStyles, AtMostFiveLevelsAreWritten) {
  StyleRun run;
  auto* item = run.Load("<a:defPPr algn=\"r\"/><a:lvl1pPr algn=\"l\"/><a:lvl6pPr algn=\"ctr\"/><a:lvl9pPr algn=\"ctr\"/>");
  // Four elements go in but three levels are counted: a:defPPr does not become a level.
  EXPECT_EQ(item->Levels().size(), 3u);
  // The keys start at 0, so a:lvl9pPr is found under 8. Reading thus keeps levels beyond the
  // fifth; the limit applies on writing.
  EXPECT_TRUE(item->Levels().count(8));
  auto saved = item->Save();
  EXPECT_TRUE(saved->get_lvl1pPr());
  EXPECT_FALSE(saved->get_defPPr());
  EXPECT_FALSE(saved->get_lvl6pPr());
  EXPECT_FALSE(saved->get_lvl9pPr());

  // An editor style of three levels is written as a:lvl1pPr to a:lvl3pPr.
  auto style = run.NewStyle(-1);  // a type without built-in levels
  ASSERT_TRUE(style);
  // Starting from zero levels proves that the three written further down come from the calls below
  // and not from built-in ones.
  ASSERT_EQ(style->LevelCount(), 0);
  CPParaAttr p;
  p.mask = kParaLeftMargin;
  for (int level = 0; level < 3; ++level) {
    p.leftMargin = static_cast<std::int16_t>(level * 288);
    // Setting a level beyond the current count makes the style grow, here from 0 to 3 levels.
    style->SetLevelParaAttr(level, p);
  }
  ASSERT_EQ(style->LevelCount(), 3);
  auto* out = new msoxie::TextStyles(run.root);
  out->ExtractFrom(style.get(), &run.context);
  saved = out->Save();
  ASSERT_TRUE(saved->get_lvl3pPr());
  // The second level has a margin of 288 units, half an inch, which is 288 * 1587.5 = 457200 EMU.
  EXPECT_EQ(saved->get_lvl2pPr()->get_marL(), 457200);
  EXPECT_FALSE(saved->get_lvl4pPr());
  EXPECT_FALSE(saved->get_defPPr());
  // A null style has to be accepted. No expectation follows, so this line checks no more than that
  // the call returns.
  out->ExtractFrom(nullptr, &run.context);  // nothing taken
}

}  // namespace
