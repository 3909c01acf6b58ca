/*
 * Checks axis scales, number texts, layouts and the drawn picture of charts. The scale and format
 * tests run tables of cases straight through ValueScale and FormatNumber. The drawing tests build
 * a chart with AddSeries, have Play render it to a metafile and play that into a bitmap, then read
 * pixels at places worked out from ComputeLayout. Layout and picture must therefore come from the
 * same chart settings and the same size, or the probes miss their targets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/chart/Render.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Dc.h"
#include "platform/gfx/emf/MetafilePlayer.h"

namespace {

using com::Variant;

TEST(ChartAxis, AutomaticScaleReachesZeroRoundsOutAndKeepsRoomAtTheEnds) {
  struct Case {
    double low, high;
    chart::ScaleLimits limits;
    double minimum, maximum, unit;
  };
  // The room at the ends counts towards the 10 units. For 5 and 5, a unit of 0.5 needs 10 units
  // from 0 and one more for room, so the unit becomes 1 and the end 6. For 52 and 60, 52 / 60 is
  // about 0.87 and above 5/6, so the axis stays away from 0; both values sit on whole units, and
  // each end moves out by one to 51 and 61. A fixed end is not moved, even when data lies beyond
  // it, as with the start 2 and the value 1.
  const Case cases[] = {
      {1, 4, {}, 0, 4.5, 0.5},             // from 0; 4 sits on the end, so one more unit
      {-3, 7, {}, -4, 8, 2},               // 1 would give 12 units
      {0, 100, {}, 0, 120, 20},
      {0.1, 0.4, {}, 0, 0.45, 0.05},
      {-10, -2, {}, -12, 0, 2},            // negative values end at 0
      {52, 60, {}, 51, 61, 1},             // close together: not from 0
      {5, 5, {}, 0, 6, 1},
      {0, 0, {}, 0, 1, 0.2},
      {1000, 4000, {}, 0, 4500, 500},
      {3, 32, {}, 0, 35, 5},
      {1, 4, {std::nullopt, 10.0, std::nullopt}, 0, 10, 1},  // a fixed end
      {1, 4, {2.0, std::nullopt, 0.25}, 2, 4.25, 0.25},     // a fixed start and unit
  };
  for (const Case& c : cases) {
    chart::AxisScale s = chart::ValueScale(c.low, c.high, c.limits);
    // Compared with a tolerance because units such as 0.05 have no exact binary form.
    EXPECT_NEAR(s.minimum, c.minimum, 1e-9) << c.low << ".." << c.high;
    EXPECT_NEAR(s.maximum, c.maximum, 1e-9) << c.low << ".." << c.high;
    EXPECT_NEAR(s.unit, c.unit, 1e-9) << c.low << ".." << c.high;
    EXPECT_LE(s.Units(), 10);
  }
  EXPECT_EQ(chart::AxisNumber(0.5), u"0.5");
  EXPECT_EQ(chart::AxisNumber(-4), u"-4");
  // Adding up units can miss 0 by such a remainder; its label must be a plain 0 without sign or
  // exponent.
  EXPECT_EQ(chart::AxisNumber(-1e-17), u"0");
}

TEST(ChartAxis, NumberFormatsOfAxesAndLabels) {
  struct Case {
    const char16_t* code;
    double value;
    const char16_t* text;
  };
  // A bare % multiplies by 100 (0.25 gives 25%), while a quoted or escaped one is only text (5
  // gives 5%). A second section replaces the minus sign, so -1500 shows just the parentheses
  // written in the code. Dates count days: 36526 is 1 January 2000, and 37261 is 735 days later,
  // 366 + 365 + 4, which is 5 January 2002.
  const Case cases[] = {
      {u"", 0.5, u"0.5"},
      {u"General", -12.25, u"-12.25"},
      {u"0%", 0.25, u"25%"},
      {u"0.00%", 0.1234, u"12.34%"},
      {u"#,##0", 1234567, u"1,234,567"},
      {u"#,##0.00", 1234.5, u"1,234.50"},
      {u"0.0", -2.26, u"-2.3"},
      {u"0.0#", 1.5, u"1.5"},
      {u"#,##0;\\(#,##0\\)", -1500, u"(1,500)"},
      {u"0\"%\"", 5, u"5%"},
      {u"General\\%", 5, u"5%"},
      {u"0;-0;\"zero\"", 0, u"zero"},
      {u"m/d/yy", 37261, u"1/5/02"},
      {u"[$-409]mm/dd/yyyy", 37261, u"01/05/2002"},
      {u"d mmm yyyy", 36526, u"1 Jan 2000"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(chart::FormatNumber(c.value, c.code), std::u16string(c.text)) << std::string(c.code, c.code + std::char_traits<char16_t>::length(c.code));
  // Codes from a file that make no sense still give a bounded text.
  const std::u16string zeros(400, u'0');
  // The values strain the codes as well: 1e308 has 309 digits before the point, and times 100, as
  // % asks, it exceeds the range of double; 4e6 as a day number lies beyond the year 9999.
  for (const std::u16string& code : {std::u16string(u"\"open"), std::u16string(u"[Red"), std::u16string(u";;;;"),
                                     std::u16string(u"0.") + zeros, zeros + u"%", std::u16string(u"yyyy mmmm dddd"),
                                     std::u16string(u"_"), std::u16string(u"*"), std::u16string(u"\\")})
    for (double v : {0.0, -1.5, 1e308, -1e308, 4e6})
      EXPECT_LT(chart::FormatNumber(v, code).size(), 1200u);
}

// The values fill column 0 from row 0 down. An empty Variant uses up its row too, so the values
// after it keep their places.
std::shared_ptr<chart::DataSource> Column(std::initializer_list<Variant> values) {
  auto s = std::make_shared<chart::DataSource>();
  std::int32_t row = 0;
  for (const Variant& v : values) s->SetValue(row++, 0, v);
  return s;
}

// Returns the series inside the chart, so that a test can go on to give it categories or bubble
// sizes.
chart::Series* AddSeries(chart::Chart& c, std::initializer_list<Variant> values) {
  chart::Series* s = c.GetSeriesCollection()->Add();
  s->SetData(chart::kValues, Column(values));
  return s;
}

gfx::Bitmap Play(const chart::Chart& c, int w, int h) {
  std::vector<std::byte> emf = chart::RenderChart(c, w, h);
  gfx::Bitmap bitmap(w, h);
  auto dc = gfx::Dc::ForBitmap(bitmap);
  gfx::emf::PlayResult r = gfx::emf::Play(emf, *dc, {0, 0, w, h});
  // A function that returns a value cannot use ASSERT, so a failed playback is reported and the
  // bitmap is returned all the same. Requiring no skipped records means that RenderChart may only
  // write records the player can handle.
  EXPECT_TRUE(r.complete) << r.message;
  EXPECT_EQ(r.skipped, 0u);
  return bitmap;
}

TEST(ChartRendering, ColumnTopsSitAtTheirValuesOnTheAxis) {
  chart::Chart c;
  chart::Series* s = AddSeries(c, {Variant::R8(1), Variant::R8(2), Variant::R8(3), Variant::R8(4)});
  s->SetData(chart::kCategories, Column({Variant::Bstr(u"a"), Variant::Bstr(u"b"), Variant::Bstr(u"c"),
                                         Variant::Bstr(u"d")}));
  const chart::AxisScale axis = chart::ValueAxisOf(c);
  // The expected bar tops below divide by 4.5, so a different axis stops the test here.
  ASSERT_EQ(axis.minimum, 0);
  ASSERT_EQ(axis.maximum, 4.5);
  const chart::Layout l = chart::ComputeLayout(c, 400, 300);
  gfx::Bitmap b = Play(c, 400, 300);
  const std::uint32_t color = chart::SeriesColor(0);
  for (int k = 0; k < 4; ++k) {
    // The plot is split into four equal categories and x is the middle of the k-th. Its bar has
    // the value k + 1, so the last one reaches 4 / 4.5 of the plot's height.
    const int x = static_cast<int>(l.plot.left + (k + 0.5) * l.plot.Width() / 4);
    const double expected = l.plot.bottom - (k + 1) / 4.5 * l.plot.Height();
    int top = -1;
    // Scans down from the top edge to the first pixel of exactly the series' colour; top stays -1
    // if there is none.
    for (int y = 0; y < 300 && top < 0; ++y)
      if (b.GetPixel(x, y) == color) top = y;
    EXPECT_NEAR(top, expected, 2.0) << "bar " << k;
    EXPECT_EQ(b.GetPixel(x, static_cast<int>(l.plot.bottom) - 2), color) << "bar " << k << " reaches the axis";
  }
}

TEST(ChartRendering, PieSlicesTakeTheirShareOfTheCircle) {
  chart::Chart c;
  c.SetChartType(chart::kPie, 0);
  // Out of a total of 4 the slices take 90, 90 and 180 degrees, which puts the borders at 0, 90
  // and 180. The probes below stay 10 degrees or more away from them.
  AddSeries(c, {Variant::R8(1), Variant::R8(1), Variant::R8(2)});
  const chart::Layout l = chart::ComputeLayout(c, 400, 300);
  gfx::Bitmap b = Play(c, 400, 300);
  const double cx = (l.plot.left + l.plot.right) / 2, cy = (l.plot.top + l.plot.bottom) / 2, r = l.plot.Width() / 2;
  auto at = [&](double degrees) {  // clockwise from the top
    const double a = degrees * std::numbers::pi / 180;
    // The cosine is subtracted because y grows downwards: 0 degrees is above the centre and 90 to
    // its right. At 0.6 of the radius a probe is well clear of both the centre and the rim.
    return b.GetPixel(static_cast<int>(cx + 0.6 * r * std::sin(a)), static_cast<int>(cy - 0.6 * r * std::cos(a)));
  };
  EXPECT_EQ(at(10), chart::SeriesColor(0));
  EXPECT_EQ(at(80), chart::SeriesColor(0));
  EXPECT_EQ(at(100), chart::SeriesColor(1));
  EXPECT_EQ(at(170), chart::SeriesColor(1));
  for (double d : {190.0, 230.0, 270.0, 310.0, 350.0}) EXPECT_EQ(at(d), chart::SeriesColor(2)) << d;
}

TEST(ChartRendering, LegendOnlyWhereTheChartHasOneAndWhereItsPositionPutsIt) {
  // Builds a new chart for each call, so that two layouts differ only through the legend settings.
  auto chartWith = [](bool legend, std::int32_t position) {
    chart::Chart c;
    AddSeries(c, {Variant::R8(1), Variant::R8(2)});
    AddSeries(c, {Variant::R8(3), Variant::R8(4)});
    c.Settings().legend = legend;
    c.Settings().legendPosition = position;
    return chart::ComputeLayout(c, 400, 300);
  };
  const chart::Layout none = chartWith(false, chart::kLegendRight);
  EXPECT_LE(none.legend.Width(), 0);
  struct Case {
    std::int32_t position;
    bool (*placed)(const chart::Layout&);
  };
  // Top right has to pass the same test as right and also start within the top 60 of the 300
  // units.
  const Case cases[] = {
      {chart::kLegendRight, [](const chart::Layout& l) { return l.legend.left >= l.plot.right; }},
      {chart::kLegendLeft, [](const chart::Layout& l) { return l.legend.right <= l.plot.left; }},
      {chart::kLegendTop, [](const chart::Layout& l) { return l.legend.bottom <= l.plot.top; }},
      {chart::kLegendBottom, [](const chart::Layout& l) { return l.legend.top >= l.plot.bottom; }},
      {chart::kLegendTopRight, [](const chart::Layout& l) { return l.legend.left >= l.plot.right && l.legend.top < 60; }},
  };
  for (const Case& c : cases) {
    const chart::Layout l = chartWith(true, c.position);
    EXPECT_GT(l.legend.Width(), 0) << c.position;
    EXPECT_TRUE(c.placed(l)) << c.position;
  }
  // Without a legend the plot takes its room.
  EXPECT_GT(none.plot.Width(), chartWith(true, chart::kLegendRight).plot.Width());
  // A legend at the right costs width and one at the bottom costs height, so each is compared in
  // its own direction.
  EXPECT_GT(none.plot.Height(), chartWith(true, chart::kLegendBottom).plot.Height());
}

TEST(ChartRendering, DeletedAxesDrawNothingAndGiveTheirRoomToThePlot) {
  chart::Chart c;
  AddSeries(c, {Variant::R8(10), Variant::R8(20)});
  // The legend and the gridlines go first, as they would leave pixels of other colours in the
  // second picture.
  c.Settings().legend = false;
  c.GetValueAxis()->SetMajorGridlines(false);
  const chart::Layout shown = chart::ComputeLayout(c, 400, 300);
  gfx::Bitmap with = Play(c, 400, 300);
  c.GetValueAxis()->Settings().deleted = true;
  c.GetCategoryAxis()->Settings().deleted = true;
  const chart::Layout hidden = chart::ComputeLayout(c, 400, 300);
  // The room of the value axis is gained at the left and that of the category axis at the bottom,
  // where a larger y is lower.
  EXPECT_LT(hidden.plot.left, shown.plot.left);
  EXPECT_GT(hidden.plot.bottom, shown.plot.bottom);
  gfx::Bitmap without = Play(c, 400, 300);
  // Nothing but the white background and the bars' colour.
  int other = 0, otherWith = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x) {
      // Counts pixels that are neither white nor exactly the bar colour, so even a blended bar
      // edge would count.
      other += without.GetPixel(x, y) != 0xFFFFFF && without.GetPixel(x, y) != chart::SeriesColor(0);
      otherWith += with.GetPixel(x, y) != 0xFFFFFF && with.GetPixel(x, y) != chart::SeriesColor(0);
    }
  EXPECT_EQ(other, 0);
  // Shows that the axes did draw something before they were deleted; without this, the 0 above
  // would prove little.
  EXPECT_GT(otherWith, 100);
}

TEST(ChartRendering, PointsTakeTheirOwnFillsAndVaryOnlyByTheRule) {
  struct Case {
    std::optional<bool> vary;
    bool ownFill;
    bool secondDiffers;  // the second bar's colour differs from the first's
  };
  // An unset vary acts like false for this chart, and a point's own fill applies even with vary
  // off.
  const Case cases[] = {{std::nullopt, false, false}, {false, false, false}, {true, false, true}, {false, true, true}};
  for (const Case& k : cases) {
    chart::Chart c;
    AddSeries(c, {Variant::R8(4), Variant::R8(4)});
    c.Settings().legend = false;
    c.Settings().varyColors = k.vary;
    // COLORREF keeps red in the lowest byte, so these are red and green. Green appears only when
    // the second point takes its own palette entry.
    c.Settings().palette = {0x0000FF, 0x00FF00};
    if (k.ownFill) c.GetSeriesCollection()->At(0)->Settings().pointFills[1] = 0x123456;
    const chart::Layout l = chart::ComputeLayout(c, 400, 300);
    gfx::Bitmap b = Play(c, 400, 300);
    const int y = static_cast<int>(l.plot.bottom) - 5;
    // Two categories have their middles at 1/4 and 3/4 of the plot's width.
    const auto first = b.GetPixel(static_cast<int>(l.plot.left + l.plot.Width() * 0.25), y);
    const auto second = b.GetPixel(static_cast<int>(l.plot.left + l.plot.Width() * 0.75), y);
    EXPECT_EQ(first, 0x0000FFu);
    EXPECT_EQ(first != second, k.secondDiffers);
    if (k.ownFill) {
      EXPECT_EQ(second, 0x123456u);
    }
  }
}

TEST(ChartRendering, ShadedStylesFillBarsLighterAtTheTopAndOwnFillsStayPlain) {
  chart::Chart c;
  AddSeries(c, {Variant::R8(4)});
  c.Settings().legend = false;
  c.Settings().shadedFills = true;
  c.Settings().palette = {0xBD814F};
  const chart::Layout l = chart::ComputeLayout(c, 400, 300);
  const int x = static_cast<int>((l.plot.left + l.plot.right) / 2);
  // A single value of 4 gives an axis from 0 to 4.5, so the bar ends at 4 / 4.5 of the height, and
  // 3.9 / 4.5 is just inside its top.
  const int top = static_cast<int>(l.plot.bottom - 3.9 / 4.5 * l.plot.Height()), bottom = static_cast<int>(l.plot.bottom) - 3;
  // The sum of the three colour channels, from 0 to 765; the test asks for a difference of more
  // than 60.
  auto lightness = [](std::uint32_t c) { return (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF); };
  gfx::Bitmap shaded = Play(c, 400, 300);
  EXPECT_GT(lightness(shaded.GetPixel(x, top)), lightness(shaded.GetPixel(x, bottom)) + 60);
  // A fill of the series' own is drawn as it is.
  c.GetSeriesCollection()->At(0)->Attributes()->SetValue(0x181, 0x0000FF);
  gfx::Bitmap plain = Play(c, 400, 300);
  EXPECT_EQ(plain.GetPixel(x, top), 0x0000FFu);
  EXPECT_EQ(plain.GetPixel(x, bottom), 0x0000FFu);
}

TEST(ChartRendering, NegativeValuesExtendTheAxisBelowZero) {
  chart::Chart c;
  AddSeries(c, {Variant::R8(-3), Variant::R8(7)});
  // The values of a row in the scale table, this time gathered from a chart's series: whole units
  // of 2 around -3 and 7 end at -4 and 8.
  const chart::AxisScale axis = chart::ValueAxisOf(c);
  EXPECT_EQ(axis.minimum, -4);
  EXPECT_EQ(axis.maximum, 8);
  EXPECT_EQ(axis.unit, 2);
}

TEST(ChartRendering, EveryTypeAndSubtypePlaysCompletely) {
  // Runs 8 types with 5 subtypes each, 40 pictures in all, judged only by the checks inside Play.
  for (std::int32_t type = 0; type <= 7; ++type)
    for (std::int32_t sub : {0, 1, 2, 4, 8}) {
      chart::Chart c;
      c.SetChartType(type, sub);
      c.GetTitle()->SetText(u"Two\nlines");
      for (int i = 0; i < 3; ++i) {
        // Mixes a number, a gap, a negative number and a number stored as text, so that each type
        // meets all four.
        chart::Series* s = AddSeries(c, {Variant::R8(1 + i), Variant(), Variant::R8(-2), Variant::Bstr(u"4")});
        s->SetData(chart::kCategories, Column({Variant::R8(1), Variant::R8(2), Variant::R8(3), Variant::R8(4)}));
        s->SetData(chart::kBubbleSizes, Column({Variant::R8(1), Variant::R8(2), Variant::R8(3), Variant::R8(4)}));
      }
      // A failure is reported from inside Play, at the same place for every chart; the trace tells
      // which type and subtype it was.
      SCOPED_TRACE(testing::Message() << "type " << type << " subtype " << sub);
      Play(c, 320, 200);
    }
  chart::Chart empty;
  // A chart without series in a tiny extent must still give a metafile that plays to its end.
  Play(empty, 10, 10);
}

}  // namespace
