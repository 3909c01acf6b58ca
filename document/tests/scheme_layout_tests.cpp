/*
 * Checks colour schemes and the lists that hold them, the slide layout lookup tables, and header
 * and footer settings. The list tests start from the built-in set and follow schemes by index
 * through find, copy and removal. The layout tests feed the first value of a slide layout record
 * into the placement lookup, and expect a usable record even for numbers outside the tables. Each
 * test builds its own objects, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "document/CPColorScheme.h"
#include "document/CPHeaderFooterSettings.h"

TEST(ColorScheme, NewSchemeIsEightBlackEntriesEqualToAnyBlackScheme) {
  CPColorScheme a;
  EXPECT_EQ(a.GetCount(), 8);
  CPColorScheme b;
  const COLORREF black[8] = {};
  b.SetColors(black, 8);
  EXPECT_TRUE(a == b);
  // Changing just the last entry shows that the comparison reaches index 7.
  b.SetColor(7, 1);
  EXPECT_FALSE(a == b);
}

TEST(ColorScheme, BuiltInListFindRemoveAndAssign) {
  CPColorSchemes list;
  list.AddBuiltIn();
  ASSERT_EQ(list.GetCount(), 12);
  CPColorScheme copy(*list.GetAt(3));
  EXPECT_EQ(list.Find(copy), 3);
  EXPECT_EQ(list.GetAt(-1), nullptr);
  EXPECT_EQ(list.GetAt(12), nullptr);
  list.RemoveAt(12);
  list.RemoveAt(-1);
  EXPECT_EQ(list.GetCount(), 12);

  // The alias makes this a self-assignment; an operator that emptied its target before copying
  // would lose the entries.
  auto& self = list;
  list = self;
  ASSERT_EQ(list.GetCount(), 12);
  EXPECT_EQ(list.GetAt(11)->GetColor(0), 0x263E52u);

  CPColorSchemes other;
  other = list;
  other.GetAt(0)->SetColor(0, 0x123456);
  EXPECT_EQ(list.GetAt(0)->GetColor(0), 0xFFFFFFu);  // independent copies
  // Removal shifts later schemes down by one, so the scheme from index 3 is found at 2.
  other.RemoveAt(0);
  EXPECT_EQ(other.GetCount(), 11);
  EXPECT_EQ(other.Find(*list.GetAt(3)), 2);
}

TEST(ColorScheme, PaletteOfSchemeZero) {
  CPColorSchemes list;
  list.AddBuiltIn();
  const CPPalette p = list.GetAt(0)->CreatePalette();
  const CPPalette expected = {{{255, 255, 255, 0}, {0, 0, 0, 0}, {128, 128, 128, 0}, {0, 0, 0, 0},
                               {187, 224, 227, 0}, {51, 51, 153, 0}, {0, 153, 153, 0}, {153, 204, 0, 0}}};
  EXPECT_EQ(p, expected);
}

TEST(ColorScheme, SetColorsResizesAndGetColorsCopies) {
  CPColorScheme s;
  const COLORREF three[3] = {1, 2, 3};
  s.SetColors(three, 3);
  // GetColors is given no capacity, so the buffer must have room for the whole scheme.
  COLORREF out[8] = {};
  std::int32_t n = 0;
  s.GetColors(out, n);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(out[2], 3u);
  EXPECT_EQ(s.GetColor(5), 0u);  // past the count
  s.SetColor(5, 9);              // ignored
  EXPECT_EQ(s.GetCount(), 3);
}

TEST(SlideLayouts, TablesForKnownEntries) {
  const CPLayoutRecord& blank = *GetSlideLayoutInfo(6);
  EXPECT_EQ(blank[0], layout::kBlank);
  for (int i = 1; i < 9; ++i) EXPECT_EQ(blank[i], 0);
  EXPECT_EQ((*GetLayoutPlacementInfo(blank[0]))[0], 0);
  EXPECT_EQ(*GetSlideLayoutInfo(24), *GetSlideLayoutInfo(20));
  EXPECT_EQ(*GetSlideLayoutInfo(25), *GetSlideLayoutInfo(21));
  EXPECT_EQ((*GetSlideLayoutInfo(12))[5], layout::kObject);
  // The leading 5 equals the number of values after it, just as the blank layout's record starts
  // with 0.
  const CPPlacementRecord four = {5, 0, 5, 8, 6, 7};
  EXPECT_EQ(*GetLayoutPlacementInfo(layout::kFourObjects), four);
  EXPECT_EQ((*GetPlaceholderDefaultRect(2))[3], 0.895f);
  EXPECT_EQ((*GetPlaceholderDefaultRect(24))[2], 1.0f);
  EXPECT_EQ(GetMasterPlaceholderType(layout::kMasterHeader), layout::kMasterBody);
  EXPECT_EQ(GetMasterPlaceholderType(layout::kCenterTitle), layout::kMasterCenterTitle);
  EXPECT_EQ(GetMasterPlaceholderType(layout::kNotesBody), layout::kMasterNotesBody);
  EXPECT_EQ(GetMasterPlaceholderType(layout::kMasterFooter), layout::kMasterFooter);
}

TEST(SlideLayouts, ValuesFromFilesOutsideTheTables) {
  for (int geometry : {-1, 19, 255}) {
    const CPPlacementRecord& p = *GetLayoutPlacementInfo(geometry);
    EXPECT_EQ(p[0], 0) << geometry;
    EXPECT_EQ(p[1], -1) << geometry;
  }
  for (int type : {-1, 27, 1000}) {
    EXPECT_EQ(GetMasterPlaceholderType(type), layout::kMasterBody) << type;
    const CPPlaceholderRect whole = {0, 0, 1, 1};
    EXPECT_EQ(*GetPlaceholderDefaultRect(type), whole) << type;
  }
  for (int number : {-1, 29, 4096}) EXPECT_EQ((*GetSlideLayoutInfo(number))[0], layout::kBlank) << number;
}

TEST(SlideLayouts, TextTypeOfPlaceholders) {
  // Position matters for some types: 14 gives 8 at position 6 but 1 at position 0, while 16 gives
  // 5 at both 0 and 7. The unknown type -5 falls back to 4.
  struct Case {
    int type, position, text;
  } cases[] = {{14, 6, 8}, {14, 0, 1}, {18, 3, 7}, {19, 0, 4}, {16, 0, 5}, {16, 7, 5},
               {17, 0, 0}, {15, 0, 6}, {2, 9, 1}, {-5, 0, 4}};
  for (const Case& c : cases) EXPECT_EQ(PlaceholderTypeToTextType(c.type, c.position), c.text) << c.type;
  EXPECT_TRUE(IsTitlePlaceholderType(13, 5));
  EXPECT_TRUE(IsTitlePlaceholderType(15, 0));
  EXPECT_FALSE(IsTitlePlaceholderType(17, 0));
}

TEST(HeaderFooterSettings, DateFlagsAndTexts) {
  CPHeaderFooterSettings hf;
  hf.SetUserDateText(u"1 May");
  // The user date flag has no effect without the date flag, so the stored text stays hidden until
  // both are set.
  hf.SetFlags(CPHeaderFooterSettings::kHasUserDate);
  EXPECT_FALSE(hf.HasUserDate());
  EXPECT_EQ(hf.GetDateText(), u"");
  hf.SetFlags(CPHeaderFooterSettings::kHasUserDate | CPHeaderFooterSettings::kHasDate);
  EXPECT_TRUE(hf.HasUserDate());
  EXPECT_FALSE(hf.HasTodayDate());
  EXPECT_EQ(hf.GetDateText(), u"1 May");
  hf.SetFooterText(u"f");
  // Clear empties the texts but leaves the date flag set.
  hf.Clear();
  EXPECT_EQ(hf.GetFooterText(), u"");
  EXPECT_EQ(hf.GetDateText(), u"");
  EXPECT_TRUE(hf.HasDate());
}
