/*
 * Exercises the settings a document keeps: page size and orientation, the slide show range with
 * its fixed-size record, default attributes, and snapping of points to page edges and grid. Most
 * tests run one object through a chain of calls, so an expectation often depends on the state left
 * by the steps above it. The tests that build a CPDocSettings call drawing::RegisterClasses first.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "document/CPDocSettings.h"
#include "platform/base/Resources.h"

namespace {

TEST(PageSetupSettings, SizesAndOrientation) {
  CPPageSetupSettings p;
  EXPECT_EQ(p.GetWidth(), 720);
  EXPECT_EQ(p.GetHeight(), 540);
  EXPECT_EQ(p.GetPageSize(), 12);
  EXPECT_EQ(p.GetOrientation(), 0);
  EXPECT_EQ(p.GetFirstSlideNumber(), 1);
  float r[4];
  p.GetPageRect(r);
  EXPECT_EQ(r[2], 720.0f);
  EXPECT_EQ(r[3], 540.0f);

  // Orientations 1 and 2 both count as portrait here: going from 0 to 2 swaps 720 by 540, and
  // going on from 2 to 1 must not swap back. A preset chosen while in portrait comes out portrait
  // too, as size 10 does with 792 by 1224.
  p.SetOrientation(2);
  EXPECT_EQ(p.GetWidth(), 540);
  EXPECT_EQ(p.GetHeight(), 720);
  p.SetOrientation(1);
  EXPECT_EQ(p.GetWidth(), 540);
  p.SetPageSize(10);
  EXPECT_EQ(p.GetWidth(), 792);
  EXPECT_EQ(p.GetHeight(), 1224);

  p.SetWidth(800);
  EXPECT_EQ(p.GetPageSize(), CPPageSetupSettings::kCustomSize);
  // The 100 by 100 passed in does not reach the width, which stays at the 800 set by hand.
  p.SetStandardSize(8, 100, 100);
  EXPECT_EQ(p.GetWidth(), 800);
  p.SetOrientation(0);  // a custom size is exchanged too
  EXPECT_EQ(p.GetHeight(), 800);
}

TEST(PageSetupSettings, PageSizeNames) {
  CPPageSetupSettings p;
  std::u16string name;
  p.GetPageSizeName(name);
  EXPECT_EQ(name, base::LoadStringOrEmpty(17369));
  EXPECT_FALSE(name.empty());
  // The string still holds the first preset's name, so the first pass fails if an index without a
  // name leaves the output alone instead of emptying it.
  for (int index : {4, 6, 9, 14, -1}) {
    p.SetStandardSize(index, 1, 1);
    p.GetPageSizeName(name);
    EXPECT_TRUE(name.empty()) << index;
  }
}

TEST(SlideShowSettings, RangeModesAndRecord) {
  CPSlideShowSettings s;
  EXPECT_TRUE(s.IsDefault());
  s.SetFlag(CPSlideShowSettings::kUseNamedShow, true);
  // A range and a named show exclude each other, so setting the range must also clear the named
  // show flag.
  s.SetRange(2, 5);
  EXPECT_FALSE(s.IsAllSlides());
  EXPECT_EQ(s.GetFlags() & CPSlideShowSettings::kUseNamedShow, 0u);
  s.SetAllSlides();
  EXPECT_TRUE(s.IsAllSlides());
  s.SetFlag(CPSlideShowSettings::kKiosk, true);
  EXPECT_FALSE(s.IsPresentMode());
  s.SetPresentMode();
  EXPECT_TRUE(s.IsPresentMode());

  CPSlideShowSettings defaults;
  CPShowInfoRecord rec;
  // Filling the record beforehand shows which fields get written: the flags are replaced even by
  // defaults, the pen colour only once one has been set.
  rec.penColor = 77;
  rec.flags = 9;
  defaults.GetShowInfo(rec);
  EXPECT_EQ(rec.flags, 0u);
  EXPECT_EQ(rec.penColor, 77u);  // untouched

  defaults.SetPenColor(0x00FF00);
  defaults.GetShowInfo(rec);
  EXPECT_EQ(rec.flags, 1u);
  EXPECT_EQ(rec.penColor, 0x00FF00u);
  EXPECT_EQ(rec.namedShow[0], 0);
}

TEST(SlideShowSettings, NamedShowRoundTripAndCut) {
  CPSlideShowSettings s;
  // The name has 40 characters but the record has room for 32 units, so 31 are kept and the last
  // unit is the terminating zero. Unit 30 is the fourth '0' of the digits.
  s.SetNamedShow(u"0123456789012345678901234567890123456789");
  s.SetRange(-3, 7);
  s.SetRestartTime(12);
  CPShowInfoRecord rec;
  s.GetShowInfo(rec);
  EXPECT_EQ(rec.namedShow[30], u'0');
  EXPECT_EQ(rec.namedShow[31], 0);
  CPSlideShowSettings back;
  back.SetShowInfo(rec);
  std::int32_t first = 0, last = 0;
  back.GetRange(first, last);
  EXPECT_EQ(first, -3);
  EXPECT_EQ(last, 7);
  EXPECT_EQ(back.GetNamedShow().size(), 31u);
  EXPECT_EQ(back.GetRestartTime(), 12);
  EXPECT_EQ(back.GetFlags(), s.GetFlags());

  CPShowInfoRecord unterminated;
  // With no terminating zero in the array, reading must stop at its end and give all 32 units.
  std::fill(std::begin(unterminated.namedShow), std::end(unterminated.namedShow), u'x');
  back.SetShowInfo(unterminated);
  EXPECT_EQ(back.GetNamedShow().size(), 32u);

  back.AddCustomShow(u"short", {3, 1});
  EXPECT_EQ(back.GetCustomShow(0).slideIds, (std::vector<std::int32_t>{3, 1}));
  EXPECT_THROW(back.GetCustomShow(1), std::out_of_range);
}

TEST(DocSettings, DefaultsAndAttributes) {
  drawing::RegisterClasses();
  CPDocSettings s;
  EXPECT_EQ(s.DefaultCharAttr().mask, 0x2900u);
  EXPECT_EQ(s.DefaultCharAttr().size, 12);
  EXPECT_EQ(s.DefaultCharAttr().color, 0x01000000u);
  EXPECT_EQ(s.DefaultParaAttr().mask, 0u);
  EXPECT_TRUE(s.GetSnapToGrid());
  EXPECT_FLOAT_EQ(s.GetGridSpacing(), 5.6692915f);
  IAttributeSet* attrs = nullptr;
  s.GetDefaultAttributes(&attrs);
  ASSERT_NE(attrs, nullptr);
  const std::pair<int, std::uint32_t> expected[] = {{385, 0x08000004}, {448, 0x08000001}, {513, 0x08000002},
                                                    {443, 1}, {574, 0}};
  for (auto [id, value] : expected) {
    // Starting from -1 keeps the entry that expects 0 from passing when nothing was written.
    std::int32_t v = -1;
    EXPECT_EQ(attrs->GetValue(id, &v), S_OK) << id;
    EXPECT_EQ(static_cast<std::uint32_t>(v), value) << id;
  }
  // GetDefaultAttributes hands the caller a reference, which has to be given back.
  attrs->Release();
}

TEST(DocSettings, SnapPoint) {
  drawing::RegisterClasses();
  CPDocSettings s;
  // An edge attracts a coordinate that is less than 10 away. The grid counts from the page centre
  // (360, 270): with a spacing near 5.67, x = 300 lies 10.6 steps to the left and rounds to 11, y
  // = 300 lies 5.3 steps down and rounds to 5. Moving to the grid alone still returns false; only
  // an edge makes the result true.
  const CPEdgeSnap edges{true, 10};
  const float g = s.GetGridSpacing();
  struct Case {
    float x, y;
    CPEdgeSnap edges;
    bool grid;
    float ex, ey;
    bool snapped;
  } cases[] = {
      {5, 300, edges, true, 0, 300, true},        // edge wins, y is not moved to the grid
      {715, 535, edges, true, 720, 540, true},
      {300, 300, edges, true, 360 - 11 * g, 270 + 5 * g, false},
      {300, 300, {}, false, 300, 300, false},
      {-10, 5, edges, false, -10, 0, true},       // strict: -10 is not within 10
  };
  for (const Case& c : cases) {
    s.SetSnapToGrid(c.grid);
    float x = c.x, y = c.y;
    EXPECT_EQ(s.SnapPoint(x, y, c.edges), c.snapped) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(x, c.ex) << c.x;
    EXPECT_FLOAT_EQ(y, c.ey) << c.y;
  }
  s.SetSnapToGrid(true);
  s.SetGridSpacing(0);  // a spacing of 0 from a file must not give NaN
  float x = 301, y = 7;
  s.SnapPoint(x, y, {});
  EXPECT_EQ(x, 301);
}

}  // namespace
