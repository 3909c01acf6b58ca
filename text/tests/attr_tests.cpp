/*
 * Checks the character and paragraph attribute records and their conversions without a document or
 * a text control. A record pairs its fields with mask bits saying which of them count, so the
 * tests look at masks as well as values. Records are merged, reduced to their differences and
 * intersected, then sent into the rich-edit formats and the external byte form and read back, so
 * that a change to one direction shows up against the other. Distances in the records run 576 to
 * the inch, while the rich edit takes 1440 twips to the inch, a factor of 2.5.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "text/CPTextAttr.h"
#include "text/CPTextRun.h"

using namespace textattr;

namespace {

// An effect has three states: absent from `mask`, or present there and on or off in `values`.
// Effects(kBold, 0) therefore says "not bold", which differs from saying nothing.
CPCharAttr Effects(std::uint16_t mask, std::uint16_t values) {
  CPCharAttr a;
  a.effectMask = mask;
  a.effects = values;
  return a;
}

CPCharAttr Sized(std::uint16_t size, std::uint32_t color) {
  CPCharAttr a;
  a.mask = kCharSize | kCharColor;
  a.size = size;
  a.color = color;
  return a;
}

}  // namespace

TEST(TextCharAttr, MergeOverlayWinsFieldByField) {
  CPCharAttr base = Sized(24, 0xFE0000FF);
  base.mask |= kCharFont | kCharAnsiFont;
  base.font = 3;
  base.ansiFont = 7;
  CPCharAttr out;

  MergeCharAttr(base, CPCharAttr(), out);  // an empty overlay gives the base (without the ANSI font)
  CPCharAttr expected = base;
  // The ANSI font is cleared in both the mask and the field, because the whole records are
  // compared.
  expected.mask &= ~kCharAnsiFont;
  expected.ansiFont = 0;
  EXPECT_EQ(out, expected);

  // `out` still holds the previous result, so this passes only if the merge drops the old font bit
  // instead of adding to what is there.
  MergeCharAttr(CPCharAttr(), Sized(10, 5), out);  // an empty base gives the overlay
  EXPECT_EQ(out, Sized(10, 5));

  // Both records carry size and colour, so the overlay's 10 and 5 replace 24 and the old colour;
  // font 3 is in the base alone and survives.
  MergeCharAttr(base, Sized(10, 5), out);
  EXPECT_EQ(out.size, 10);
  EXPECT_EQ(out.color, 5u);
  EXPECT_EQ(out.font, 3);

  // Effects: bold from the base and italic from the overlay; an overlay bold of false wins.
  MergeCharAttr(Effects(kBold, kBold), Effects(kItalic, kItalic), out);
  EXPECT_EQ(out.effectMask, kBold | kItalic);
  EXPECT_EQ(out.effects, kBold | kItalic);
  MergeCharAttr(Effects(kBold, kBold), Effects(kBold, 0), out);
  // The mask bit has to stay although the value is off, or a later merge would let an outer bold
  // show through again.
  EXPECT_EQ(out.effectMask, kBold);
  EXPECT_EQ(out.effects, 0);

  // The output may be the base itself.
  CPCharAttr self = Effects(kBold, kBold);
  // Clearing the output before the base has been read would lose bold here.
  MergeCharAttr(self, Effects(kItalic, kItalic), self);
  EXPECT_EQ(self.effects, kBold | kItalic);
}

TEST(TextCharAttr, DiffAndIntersect) {
  // A run repeating its style's size and colour keeps only what differs.
  CPCharAttr style = Sized(24, 0xFE000000);
  style.effectMask = kBold | kItalic;
  style.effects = kBold;
  CPCharAttr run = Sized(24, 0xFE000000);
  run.mask |= kCharFont;
  run.font = 2;
  run.effectMask = kBold | kItalic | kUnderline;
  run.effects = kBold | kItalic | kUnderline;
  // The second argument is reduced in place, and the result tells whether anything is left in it.
  // Size 24 and the colour match the style, so only the font bit remains in the mask.
  EXPECT_TRUE(DiffCharAttr(style, run));
  EXPECT_EQ(run.mask, kCharFont);
  // Bold repeats the style; italic differs; underline the style does not say, so the run keeps it.
  EXPECT_EQ(run.effectMask, kItalic | kUnderline);
  EXPECT_EQ(run.effects, kItalic | kUnderline);

  CPCharAttr same = style;
  // Nothing differs from the style, so the run needs no attributes of its own.
  EXPECT_FALSE(DiffCharAttr(style, same));

  CPCharAttr a = Sized(24, 1);
  a.effectMask = kBold | kItalic;
  a.effects = kBold;
  CPCharAttr b = Sized(24, 2);
  b.effectMask = kBold | kItalic;
  b.effects = kBold | kItalic;
  CPCharAttr out;
  // A field survives only where both records have it with the same value: size 24 does, colours 1
  // and 2 do not. Italic is in both effect masks but on in one only, so it leaves the mask as
  // well.
  EXPECT_TRUE(IntersectCharAttr(a, b, out));
  EXPECT_EQ(out.mask, kCharSize);
  EXPECT_EQ(out.effectMask, kBold);
  EXPECT_EQ(out.effects, kBold);
}

TEST(TextCharAttr, ToCharFormat) {
  CHARFORMAT2W cf;
  CPCharAttr::ToCharFormat(Effects(kItalic, kItalic), cf);
  EXPECT_EQ(cf.cbSize, 116u);
  // The weight is written although the record says nothing of bold; 400 is the normal weight.
  EXPECT_EQ(cf.dwMask, CFM_ITALIC | CFM_WEIGHT);
  EXPECT_EQ(cf.dwEffects, CFE_ITALIC);
  EXPECT_EQ(cf.wWeight, 400);

  CPCharAttr sub;
  sub.mask = kCharSize | kCharPosition;
  sub.size = 20;
  sub.position = -33;
  CPCharAttr::ToCharFormat(sub, cf);
  // Twenty points are 400 twips, and the position is a percentage of that height: -33% of 400 is
  // -132. The negative sign selects subscript.
  EXPECT_EQ(cf.yHeight, 400);
  EXPECT_EQ(cf.yOffset, -132);
  EXPECT_EQ(cf.dwMask, CFM_SIZE | CFM_SUBSCRIPT | CFM_OFFSET);
  EXPECT_EQ(cf.dwEffects, CFE_SUBSCRIPT);

  sub.mask = kCharPosition;  // a position without a size gives no offset at all
  CPCharAttr::ToCharFormat(sub, cf);
  EXPECT_EQ(cf.dwMask, 0u);

  CPCharAttr sym;
  sym.mask = kCharSymbolFont | kCharFont;
  sym.symbolFont = 4;
  sym.font = 0xFFFF;  // negative as a signed index: no face of its own
  CPCharAttr::ToCharFormat(sym, cf);
  EXPECT_EQ(cf.dwMask, CFM_FACE | CFM_CHARSET);
  // The symbol font bit decides the character set, even with a plain font bit beside it.
  EXPECT_EQ(cf.bCharSet, SYMBOL_CHARSET);
}

TEST(TextCharAttr, FromCharFormatReadsBackWhatToCharFormatWrote) {
  CPCharAttr a = Sized(18, 0x00336699);
  a.mask |= kCharFont | kCharPosition;
  a.position = 30;
  // Underline and shadow are in the mask but switched off below, so the round trip must keep "off"
  // apart from "not said".
  a.effectMask = kBold | kUnderline | kStrike | kShadow | kEmboss;
  a.effects = kBold | kStrike | kEmboss;
  CHARFORMAT2W cf;
  CPCharAttr::ToCharFormat(a, cf);
  const CPCharAttr back(cf);
  EXPECT_EQ(back.mask, a.mask);
  EXPECT_EQ(back.size, 18);
  EXPECT_EQ(back.color, 0x00336699u);
  // 18 points are 360 twips and 30% of them is 108; reading back divides 108 by 360 again.
  EXPECT_EQ(back.position, 30);
  EXPECT_EQ(back.effectMask, a.effectMask);
  EXPECT_EQ(back.effects, a.effects);

  // An offset over a zero height gives no position (there is nothing to take a percentage of).
  CHARFORMAT2W zero;
  zero.dwMask = CFM_SIZE | CFM_OFFSET;
  zero.yOffset = 100;
  EXPECT_FALSE(CPCharAttr(zero).Has(kCharPosition));
}

TEST(TextCharAttr, ExternalFormCarriesEffectPresenceInTheMaskLowByte) {
  CPCharAttr a = Sized(12, 0x08000002);
  a.effectMask = kBold | kShadow | kEmboss | kEffect80;
  a.effects = kShadow;
  PPTCharAttr ext;
  CPCharAttr::ToPPT(a, ext);
  // Each of the four effects in the mask sets its bit in the low byte whether it is on or off;
  // only shadow is on here.
  EXPECT_EQ(ext.mask, kCharSize | kCharColor | kCharEffectsPresent | 0x1 | 0x8 | 0x80 | 0x20);
  CPCharAttr back;
  CPCharAttr::FromPPT(ext, back);
  EXPECT_EQ(back.effectMask, a.effectMask);
  EXPECT_EQ(back.effects, a.effects);
  EXPECT_EQ(back.size, 12);

  CPCharAttr carriedOnly = Effects(kEffect20, kEffect20);  // no rich-edit effect: no presence bit 0x1000
  CPCharAttr::ToPPT(carriedOnly, ext);
  EXPECT_EQ(ext.mask, 0x10u);

  // A stored run is the start and end positions in the first 8 bytes, followed by the attribute
  // record; 32 bytes are the least that is accepted.
  std::vector<std::byte> entry(32);
  const std::int32_t se[2] = {3, 9};
  std::memcpy(entry.data(), se, 8);
  std::memcpy(entry.data() + 8, &ext, sizeof ext);
  auto run = CPCharRun::FromPPT(entry);
  ASSERT_TRUE(run);
  EXPECT_EQ(run->start, 3);
  EXPECT_EQ(run->end, 9);
  EXPECT_EQ(run->attr.effectMask, kEffect20);
  EXPECT_FALSE(CPCharRun::FromPPT(std::span(entry).first(31)));
}

TEST(TextParaAttr, MergeKeepsBulletFieldsTogether) {
  CPParaAttr base;
  // The character and size below have no mask bits of their own: the bullet flags bit brings them
  // along in the merge.
  base.mask = kParaBulletFlags | kParaAlignment | kParaTabs;
  base.bulletFlags = kBulletShown;
  base.bulletChar = u'-';
  base.bulletSize = 80;
  base.alignment = 2;
  base.tabCount = 2;
  base.tabs[0] = 100;
  base.tabs[1] = 200;
  CPParaAttr overlay;
  overlay.mask = kParaBulletChar | kParaLevel;
  overlay.bulletChar = 0x2022;
  overlay.level = 3;
  CPParaAttr out;
  MergeParaAttr(base, overlay, out);
  EXPECT_EQ(out.mask, base.mask | overlay.mask);
  EXPECT_EQ(out.bulletFlags, kBulletShown);
  EXPECT_EQ(out.bulletChar, 0x2022);  // the overlay's character bit overwrites the one bit 0x2 carried
  EXPECT_EQ(out.bulletSize, 80);      // a size of 0 in the overlay does not count
  EXPECT_EQ(out.level, 3);
  EXPECT_EQ(out.tabCount, 2);
  EXPECT_EQ(out.tabs[1], 200u);

  MergeParaAttr(CPParaAttr(), base, out);
  EXPECT_EQ(out, base);

  // Level and bullet character are never dropped by the difference.
  CPParaAttr rec = base;
  rec.mask |= kParaLevel | kParaBulletChar;
  CPParaAttr ref = rec;
  // The result is the mask of what remains. Flags, alignment and tabs equal the reference and go,
  // but these two stay even when equal.
  EXPECT_EQ(DiffParaAttr(ref, rec), kParaLevel | kParaBulletChar);
}

TEST(TextParaAttr, ToParaFormatCases) {
  struct Case {
    std::uint32_t mask;
    std::int16_t lineSpacing, spaceBefore, leftMargin, indent;
    std::uint16_t bullet;
    BYTE rule;
    LONG dyLine, dyBefore, start, offset;
    WORD numberingTab;
  };
  // Line spacing of 150% has its own rule 1, while 120% uses rule 5 in twentieths of a line, 120 /
  // 5 = 24. The first line starts at the indent and the offset leads from there to the margin: 0
  // and 216 give 0 and 540, 288 and 0 give 720 and -720. With a bullet shown and the indent right
  // of the margin, the start is the margin, 144 * 2.5 = 360, and the gap of 144 becomes a
  // numbering tab of 360.
  const Case cases[] = {
      {kParaLineSpacing, 150, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0},
      {kParaLineSpacing, 120, 0, 0, 0, 0, 5, 24, 0, 0, 0, 0},
      {kParaLineSpacing, -288, 0, 0, 0, 0, 4, 720, 0, 0, 0, 0},  // half an inch
      {kParaSpaceBefore, 0, -16, 0, 0, 0, 0, 0, 40, 0, 0, 0},    // two points
      {kParaSpaceBefore, 0, 50, 0, 0, 0, 0, 0, -50, 0, 0, 0},    // half a line: hundredths of a line, negative
      {kParaLeftMargin | kParaIndent, 0, 0, 216, 0, 0, 0, 0, 0, 0, 540, 0},
      {kParaLeftMargin | kParaIndent, 0, 0, 0, 288, 0, 0, 0, 0, 720, -720, 0},
      {kParaLeftMargin | kParaIndent | kParaBulletFlags, 0, 0, 144, 288, kBulletShown, 0, 0, 0, 360, 0, 360},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.lineSpacing << " margin " << c.leftMargin << " indent " << c.indent);
    CPParaAttr a;
    a.mask = c.mask;
    a.lineSpacing = c.lineSpacing;
    a.spaceBefore = c.spaceBefore;
    a.leftMargin = c.leftMargin;
    a.indent = c.indent;
    a.bulletFlags = c.bullet;
    PARAFORMAT2 pf;
    CPParaAttr::ToParaFormat(a, pf);
    EXPECT_EQ(pf.cbSize, 188u);
    EXPECT_EQ(pf.bLineSpacingRule, c.rule);
    EXPECT_EQ(pf.dyLineSpacing, c.dyLine);
    EXPECT_EQ(pf.dySpaceBefore, c.dyBefore);
    EXPECT_EQ(pf.dxStartIndent, c.start);
    EXPECT_EQ(pf.dxOffset, c.offset);
    EXPECT_EQ(pf.wNumberingTab, c.numberingTab);
    EXPECT_EQ((pf.dwMask & PFM_NUMBERINGTAB) != 0, c.numberingTab != 0);
  }
}

TEST(TextParaAttr, FromParaFormatReadsBackLineSpacingAndSpaces) {
  // The values -7 and -1 are 17.5 and 2.5 twips, which whole twips cannot hold. Truncating in both
  // directions would bring them back as -6 and 0.
  for (std::int16_t spacing : {100, 150, 200, 120, 85, -288, -7, -1}) {
    CPParaAttr a;
    a.mask = kParaLineSpacing | kParaSpaceBefore | kParaSpaceAfter | kParaAlignment;
    a.lineSpacing = spacing;
    a.spaceBefore = -24;
    a.spaceAfter = -8;
    a.alignment = 3;
    PARAFORMAT2 pf;
    CPParaAttr::ToParaFormat(a, pf);
    const CPParaAttr back(pf);
    EXPECT_EQ(back.lineSpacing, spacing);
    EXPECT_EQ(back.spaceBefore, -24);
    EXPECT_EQ(back.spaceAfter, -8);
    EXPECT_EQ(back.alignment, 3);
    // Reading a paragraph format adds the level bit although the record written had none.
    EXPECT_EQ(back.mask, a.mask | kParaLevel);
  }
  // Space before and after in points and in percent of a line come back as they went.
  for (auto [before, after] : {std::pair<std::int16_t, std::int16_t>{50, 20}, {150, -8}, {-48, 100}, {0, 0}}) {
    // The sign tells the units apart and flips on the way: 150 percent is stored as -150, and -8
    // as 20 twips.
    CPParaAttr a;
    a.mask = kParaSpaceBefore | kParaSpaceAfter;
    a.spaceBefore = before;
    a.spaceAfter = after;
    PARAFORMAT2 pf;
    CPParaAttr::ToParaFormat(a, pf);
    const CPParaAttr back(pf);
    EXPECT_EQ(back.spaceBefore, before);
    EXPECT_EQ(back.spaceAfter, after);
  }
  // The spacing is read with PFM_LINESPACING alone.
  PARAFORMAT2 only;
  only.dwMask = PFM_LINESPACING;
  only.bLineSpacingRule = 1;
  EXPECT_EQ(CPParaAttr(only).lineSpacing, 150);

  PARAFORMAT2 bullets;
  bullets.dwMask = PFM_NUMBERING;
  bullets.wNumbering = PFN_BULLET;
  const CPParaAttr b(bullets);
  // Numbering alone yields the bullet flags and a default bullet character, since the format names
  // none.
  EXPECT_EQ(b.mask, kParaLevel | kParaBulletFlags | kParaBulletChar);
  EXPECT_EQ(b.bulletChar, 0x2022);
}

TEST(TextParaAttr, ExternalFormBoundsTheTabStops) {
  // `count` is what the header claims and `stops` is what really follows it, so that the two can
  // disagree.
  auto block = [](std::int16_t count, std::size_t stops) {
    PPTParaAttrHeader h;
    h.mask = kParaTabs | kParaAlignment;
    h.alignment = 1;
    h.tabCount = count;
    std::vector<std::byte> b(sizeof h + 4 * stops);
    std::memcpy(b.data(), &h, sizeof h);
    for (std::size_t i = 0; i < stops; ++i) {
      const std::uint32_t stop = static_cast<std::uint32_t>(i + 1) * 100;
      std::memcpy(b.data() + sizeof h + 4 * i, &stop, 4);
    }
    return b;
  };
  CPParaAttr a;
  ASSERT_TRUE(CPParaAttr::FromPPT(block(40, 40), a));  // a count of 40 yields 32 stops
  EXPECT_EQ(a.tabCount, 32);
  EXPECT_EQ(a.tabs[31], 3200u);
  // A negative count must not turn into a huge length when the stops are sized.
  ASSERT_TRUE(CPParaAttr::FromPPT(block(-3, 0), a));  // a negative count counts as none
  EXPECT_EQ(a.tabCount, 0);
  EXPECT_EQ(a.alignment, 1);
  EXPECT_FALSE(CPParaAttr::FromPPT(block(5, 4), a));  // the stops run past the block
  const auto bare = block(0, 0);
  // The header takes 44 bytes, so 43 cannot hold it even with no stops.
  EXPECT_FALSE(CPParaAttr::FromPPT(std::span(bare).first(43), a));

  ASSERT_TRUE(CPParaAttr::FromPPT(block(3, 3), a));
  std::vector<std::byte> out(CPParaAttr::PPTSize(a));
  // 44 bytes of header and three stops of 4 bytes each.
  EXPECT_EQ(out.size(), 56u);
  EXPECT_FALSE(CPParaAttr::ToPPT(a, std::span(out).first(55)));
  ASSERT_TRUE(CPParaAttr::ToPPT(a, out));
  EXPECT_EQ(out, block(3, 3));
}
