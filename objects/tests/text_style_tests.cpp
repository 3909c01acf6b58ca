/*
 * Checks CPTextStyle against fixed numbers: the built-in levels for each text type, the overlay of
 * one level on the ones before it, and the undo of merges. Two kinds of getter are compared
 * throughout: the level getters give what one level sets itself, the effective getters give the
 * levels combined. The later tests start from text type -1, which has no levels, so that what they
 * store is not mixed with defaults.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "document/CPDoc.h"
#include "objects/CPTextStyle.h"
#include "text/CPFontTable.h"

namespace {

using namespace textattr;

// Googletest builds a new fixture for each TEST_F, so the undo history and the font indexes of one
// test cannot reach another. Styles made in the same test share one document and one font table.
struct StyleFixture : ::testing::Test {
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  CPRef<CPFontTable> fonts = CPRef<CPFontTable>::Adopt(CPFontTable::Create());
  CPRef<CPTextStyle> Make(std::int32_t type) {
    return CPRef<CPTextStyle>::Adopt(CPTextStyle::Create(doc.get(), nullptr, type, fonts.get()));
  }
};

TEST_F(StyleFixture, BodyDefaultsOverlayLevelByLevel) {
  CHARFORMAT2W times;
  // The sizeof covers the terminating null as well: six UTF-16 units, 12 bytes.
  std::memcpy(times.szFaceName, u"Times", sizeof(u"Times"));
  fonts->FindOrAddFont(times);  // Arial is not the first face
  auto body = Make(1);
  ASSERT_TRUE(body);
  EXPECT_EQ(body->LevelCount(), 5);

  CPCharAttr level0, level2;
  CPCharAttr own0;
  ASSERT_TRUE(body->GetLevelCharAttr(0, own0));
  EXPECT_EQ(own0.mask, 0xEF00u);
  ASSERT_TRUE(body->GetEffectiveCharAttr(0, level0));
  EXPECT_EQ(level0.mask, 0xEF00u & ~kCharAnsiFont);  // the ANSI font is not carried by an overlay
  // "Times" was added first and holds index 0, so the default face lands at 1. A font index fixed
  // at 0 would fail here.
  EXPECT_EQ(level0.font, 1);
  EXPECT_EQ(level0.symbolFont, 0xFFFF);
  EXPECT_EQ(level0.size, 32);
  ASSERT_TRUE(body->GetEffectiveCharAttr(2, level2));
  CPCharAttr expected = level0;
  expected.size = 24;
  // Comparing whole records shows that size is the one thing level 2 changes, from 32 to 24.
  EXPECT_EQ(level2, expected);

  CPCharAttr level4;
  ASSERT_TRUE(body->GetEffectiveCharAttr(4, level4));
  EXPECT_EQ(level4.size, 20);  // level 4 says nothing of its own

  CPParaAttr p0, p2;
  ASSERT_TRUE(body->GetEffectiveParaAttr(0, p0));
  // 0x7FFFF is the nineteen low bits: the paragraph defaults of level 0 fill in the whole record.
  EXPECT_EQ(p0.mask, 0x7FFFFu);
  EXPECT_EQ(p0.bulletFlags, 1);
  EXPECT_EQ(p0.leftMargin, 216);
  EXPECT_EQ(p0.spaceBefore, 20);
  ASSERT_TRUE(body->GetEffectiveParaAttr(2, p2));
  CPParaAttr expectedPara = p0;
  expectedPara.level = 2;
  expectedPara.leftMargin = 720;
  expectedPara.indent = 576;
  EXPECT_EQ(p2, expectedPara);

  // 576 is the indent of level 2, whose left margin is 720. A value that no level has gives -1.
  EXPECT_EQ(body->FindLevelByParaValue(576), 2);
  EXPECT_EQ(Make(0)->FindLevelByParaValue(576), -1);
}

TEST_F(StyleFixture, DefaultsOfEveryTextType) {
  // Types 2 and 3, and the out-of-range -1 and 9, still give a style that keeps its type but has
  // no levels.
  struct Case {
    std::int32_t type, levels;
    std::uint16_t size0, alignment0;
  } cases[] = {{0, 1, 44, 1}, {1, 5, 32, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}, {4, 5, 18, 0},
               {5, 5, 0, 1},  {6, 1, 0, 0},  {7, 5, 28, 0}, {8, 5, 24, 1}, {-1, 0, 0, 0}, {9, 0, 0, 0}};
  for (const Case& c : cases) {
    auto s = Make(c.type);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->LevelCount(), c.levels) << c.type;
    EXPECT_EQ(s->GetTextType(), c.type);
    // Without levels there is no level 0 to read, so the zeros in those rows are only
    // placeholders.
    if (c.levels == 0) continue;
    CPCharAttr ch;
    CPParaAttr pa;
    s->GetEffectiveCharAttr(0, ch);
    s->GetEffectiveParaAttr(0, pa);
    EXPECT_EQ(ch.size, c.size0) << c.type;
    EXPECT_EQ(pa.alignment, c.alignment0) << c.type;
  }
  CPParaAttr other3;
  Make(4)->GetLevelParaAttr(3, other3);
  // The level getter reports just what level 3 sets itself, so two mask bits are expected here and
  // not the full set of an overlay.
  EXPECT_EQ(other3.mask, 0xC00u);
  EXPECT_EQ(other3.leftMargin, 864);
  EXPECT_EQ(other3.indent, 864);
  CPCharAttr quarter4;
  Make(8)->GetLevelCharAttr(4, quarter4);
  EXPECT_EQ(quarter4.size, 16);
  // A document is required: without one Create returns null. The font table is optional, and
  // without it the font index stays 0xFFFF.
  EXPECT_EQ(CPTextStyle::Create(nullptr, nullptr, 1), nullptr);
  auto noFonts = CPRef<CPTextStyle>::Adopt(CPTextStyle::Create(doc.get(), nullptr, 0));
  CPCharAttr title;
  noFonts->GetLevelCharAttr(0, title);
  EXPECT_EQ(title.font, 0xFFFF);
}

TEST_F(StyleFixture, EmptyStyleAnswersFalseEverywhere) {
  auto s = Make(-1);
  // Starting from 9, and the mask below from 5, shows that the failing calls still overwrite their
  // outputs.
  std::int32_t count = 9;
  EXPECT_EQ(s->m_xTextStyle.GetLevelCount(&count), S_FALSE);
  EXPECT_EQ(count, 0);
  CPCharAttr c;
  c.mask = 5;
  EXPECT_FALSE(s->GetEffectiveCharAttr(0, c));
  EXPECT_EQ(c.mask, 0u);
  CPParaAttr p;
  EXPECT_FALSE(s->GetEffectiveParaAttr(1, p));
  // Level -1 succeeds even in a style without levels, unlike level 0 and up.
  EXPECT_TRUE(s->GetEffectiveParaAttr(-1, p));
  EXPECT_FALSE(s->GetLevelParaAttr(0, p));
  // A gap stops the effective getters.
  s->SetLevelCharAttr(1, CPCharAttr());
  // Level 1 exists now but level 0 was never set, so there is no unbroken run of levels to
  // overlay.
  EXPECT_FALSE(s->GetEffectiveCharAttr(1, c));
}

TEST_F(StyleFixture, MergeIsUndoneAndRedone) {
  auto s = Make(1);
  CPCharAttr red;
  red.mask = kCharColor;
  red.color = 0xFE0000FF;
  s->MergeLevelCharAttr(0, red);
  s->MergeLevelCharAttr(7, red);  // a new level
  CPCharAttr c;
  s->GetLevelCharAttr(0, c);
  EXPECT_EQ(c.color, 0xFE0000FFu);
  // The mask of the merged record names only the colour, so the size of 32 survives.
  EXPECT_EQ(c.size, 32);

  // Each merge is an undo step of its own: the first Undo takes back level 7, the second level 0.
  // Redo replays them in the original order.
  doc->Undo();
  s->GetLevelCharAttr(7, c);
  EXPECT_TRUE(s->GetLevelCharAttr(7, c));  // the level stays, cleared
  EXPECT_EQ(c.mask, 0u);
  doc->Undo();
  s->GetLevelCharAttr(0, c);
  EXPECT_EQ(c.color, 0x01000000u);
  doc->Redo();
  doc->Redo();
  s->GetLevelCharAttr(0, c);
  EXPECT_EQ(c.color, 0xFE0000FFu);
  s->GetLevelCharAttr(7, c);
  EXPECT_EQ(c, red);

  doc->SuspendUndo();
  CPCharAttr big;
  big.mask = kCharSize;
  big.size = 60;
  s->MergeLevelCharAttr(0, big);  // unrecorded, still applied
  doc->ResumeUndo();
  s->GetLevelCharAttr(0, c);
  EXPECT_EQ(c.size, 60);
}

TEST_F(StyleFixture, ExternalFace) {
  auto s = Make(-1);
  IVLPPTTextStyle* face = nullptr;
  ASSERT_EQ(s->ExternalQueryInterface(IVLPPTTextStyle::kIID, reinterpret_cast<void**>(&face)), S_OK);

  EXPECT_EQ(face->GetLevelCount(nullptr), E_INVALIDARG);
  EXPECT_EQ(face->SetCharAttr(0, nullptr), E_INVALIDARG);
  EXPECT_EQ(face->SetParaAttr(0, {}), E_INVALIDARG);
  EXPECT_EQ(face->GetParaAttr(0, nullptr), E_INVALIDARG);
  EXPECT_EQ(face->GetCharAttr(0, nullptr), E_INVALIDARG);

  // Ten tab stops: a block of 44 + 40 bytes, read back at its size with the level bit cleared.
  PPTParaAttrHeader h;
  h.mask = kParaTabs | kParaLevel | kParaAlignment;
  h.alignment = 2;
  h.tabCount = 10;
  // The vector starts zeroed, so the ten tab stops after the 44-byte header are all zero.
  std::vector<std::byte> in(sizeof h + 40);
  std::memcpy(in.data(), &h, sizeof h);
  // 50 bytes hold the header but only 6 of the 40 tab bytes that tabCount = 10 calls for.
  EXPECT_EQ(face->SetParaAttr(3, std::span<const std::byte>(in.data(), 50)), E_INVALIDARG);  // cut short
  EXPECT_EQ(face->SetParaAttr(3, in), S_OK);
  CPParaAttr stored;
  s->GetLevelParaAttr(3, stored);
  // No level was written into the header; the stored 3 matches the level index passed to
  // SetParaAttr.
  EXPECT_EQ(stored.level, 3);
  std::vector<std::byte> out;
  EXPECT_EQ(face->GetParaAttr(3, &out), S_OK);
  ASSERT_EQ(out.size(), 84u);
  PPTParaAttrHeader back;
  std::memcpy(&back, out.data(), sizeof back);
  EXPECT_EQ(back.mask, kParaTabs | kParaAlignment);
  EXPECT_EQ(back.alignment, 2);

  for (std::int32_t level = 0; level < 7; ++level) s->SetLevelCharAttr(level, CPCharAttr());
  std::int32_t count = 0;
  EXPECT_EQ(face->GetLevelCount(&count), S_OK);
  // Seven levels were just set, yet the external count is 5.
  EXPECT_EQ(count, 5);

  PPTCharAttr ch;
  ch.mask = kCharSize;
  ch.size = 40;
  EXPECT_EQ(face->SetCharAttr(1, &ch), S_OK);
  PPTCharAttr chBack;
  EXPECT_EQ(face->GetCharAttr(1, &chBack), S_OK);
  EXPECT_EQ(chBack.size, 40);
  EXPECT_EQ(face->GetCharAttr(20, &chBack), S_OK);  // missing level: an empty record
  // chBack still held the size bit from the read before, so a zero mask proves the record was
  // overwritten.
  EXPECT_EQ(chBack.mask, 0u);
  // Gives back the interface reference obtained at the top of the test.
  face->Release();
}

TEST_F(StyleFixture, ParagraphTabsKeptUnlessGiven) {
  auto s = Make(-1);
  CPParaAttr withTabs;
  withTabs.mask = kParaTabs;
  withTabs.tabCount = 1;
  withTabs.tabs[0] = 300;
  s->SetLevelParaAttr(0, withTabs);
  CPParaAttr plain;
  plain.mask = kParaAlignment;
  plain.alignment = 1;
  s->SetLevelParaAttr(0, plain);
  CPParaAttr got;
  s->GetLevelParaAttr(0, got);
  // Set replaces the mask, so the tab bit goes, but the old stop at 300 stays in the record
  // because the new one carried no tabs.
  EXPECT_EQ(got.mask, kParaAlignment);
  EXPECT_EQ(got.tabs[0], 300u);
  s->MergeLevelParaAttr(0, withTabs);
  s->GetLevelParaAttr(0, got);
  // Merge adds to the mask instead: the alignment bit stays and the tab bit returns.
  EXPECT_EQ(got.mask, kParaAlignment | kParaTabs);
}

}  // namespace
