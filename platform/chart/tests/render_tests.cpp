#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/chart/Render.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Dc.h"
#include "platform/gfx/emf/MetafilePlayer.h"

namespace {

using com::Variant;

TEST(ChartAxis, ValueScaleFollowsTheUnitRule) {
  struct Case {
    double low, high, minimum, maximum, unit;
  };
  const Case cases[] = {
      {1, 4, 0, 5, 1},        {-3, 7, -4, 8, 2},      {0, 100, 0, 120, 20},  {0.1, 0.4, 0, 0.5, 0.1},
      {-10, -2, -10, 0, 2},   {5, 5, 0, 6, 1},        {0, 0, 0, 1, 1},       {1000, 4000, 0, 5000, 1000},
  };
  for (const Case& c : cases) {
    chart::AxisScale s = chart::ValueScale(c.low, c.high);
    EXPECT_NEAR(s.minimum, c.minimum, 1e-9) << c.low << ".." << c.high;
    EXPECT_NEAR(s.maximum, c.maximum, 1e-9) << c.low << ".." << c.high;
    EXPECT_NEAR(s.unit, c.unit, 1e-9) << c.low << ".." << c.high;
    EXPECT_LE(s.Units(), 6);
  }
  EXPECT_EQ(chart::AxisNumber(0.5), u"0.5");
  EXPECT_EQ(chart::AxisNumber(-4), u"-4");
  EXPECT_EQ(chart::AxisNumber(-1e-17), u"0");
}

std::shared_ptr<chart::DataSource> Column(std::initializer_list<Variant> values) {
  auto s = std::make_shared<chart::DataSource>();
  std::int32_t row = 0;
  for (const Variant& v : values) s->SetValue(row++, 0, v);
  return s;
}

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
  ASSERT_EQ(axis.minimum, 0);
  ASSERT_EQ(axis.maximum, 5);
  const chart::Layout l = chart::ComputeLayout(c, 400, 300);
  gfx::Bitmap b = Play(c, 400, 300);
  const std::uint32_t color = chart::SeriesColor(0);
  for (int k = 0; k < 4; ++k) {
    const int x = static_cast<int>(l.plot.left + (k + 0.5) * l.plot.Width() / 4);
    const double expected = l.plot.bottom - (k + 1) / 5.0 * l.plot.Height();
    int top = -1;
    for (int y = 0; y < 300 && top < 0; ++y)
      if (b.GetPixel(x, y) == color) top = y;
    EXPECT_NEAR(top, expected, 2.0) << "bar " << k;
    EXPECT_EQ(b.GetPixel(x, static_cast<int>(l.plot.bottom) - 2), color) << "bar " << k << " reaches the axis";
  }
}

TEST(ChartRendering, PieSlicesTakeTheirShareOfTheCircle) {
  chart::Chart c;
  c.SetChartType(chart::kPie, 0);
  AddSeries(c, {Variant::R8(1), Variant::R8(1), Variant::R8(2)});
  const chart::Layout l = chart::ComputeLayout(c, 400, 300);
  gfx::Bitmap b = Play(c, 400, 300);
  const double cx = (l.plot.left + l.plot.right) / 2, cy = (l.plot.top + l.plot.bottom) / 2, r = l.plot.Width() / 2;
  auto at = [&](double degrees) {  // clockwise from the top
    const double a = degrees * std::numbers::pi / 180;
    return b.GetPixel(static_cast<int>(cx + 0.6 * r * std::sin(a)), static_cast<int>(cy - 0.6 * r * std::cos(a)));
  };
  EXPECT_EQ(at(10), chart::SeriesColor(0));
  EXPECT_EQ(at(80), chart::SeriesColor(0));
  EXPECT_EQ(at(100), chart::SeriesColor(1));
  EXPECT_EQ(at(170), chart::SeriesColor(1));
  for (double d : {190.0, 230.0, 270.0, 310.0, 350.0}) EXPECT_EQ(at(d), chart::SeriesColor(2)) << d;
}

TEST(ChartRendering, NegativeValuesExtendTheAxisBelowZero) {
  chart::Chart c;
  AddSeries(c, {Variant::R8(-3), Variant::R8(7)});
  const chart::AxisScale axis = chart::ValueAxisOf(c);
  EXPECT_EQ(axis.minimum, -4);
  EXPECT_EQ(axis.maximum, 8);
  EXPECT_EQ(axis.unit, 2);
}

TEST(ChartRendering, EveryTypeAndSubtypePlaysCompletely) {
  for (std::int32_t type = 0; type <= 7; ++type)
    for (std::int32_t sub : {0, 1, 2, 4, 8}) {
      chart::Chart c;
      c.SetChartType(type, sub);
      c.GetTitle()->SetText(u"Two\nlines");
      for (int i = 0; i < 3; ++i) {
        chart::Series* s = AddSeries(c, {Variant::R8(1 + i), Variant(), Variant::R8(-2), Variant::Bstr(u"4")});
        s->SetData(chart::kCategories, Column({Variant::R8(1), Variant::R8(2), Variant::R8(3), Variant::R8(4)}));
        s->SetData(chart::kBubbleSizes, Column({Variant::R8(1), Variant::R8(2), Variant::R8(3), Variant::R8(4)}));
      }
      SCOPED_TRACE(testing::Message() << "type " << type << " subtype " << sub);
      Play(c, 320, 200);
    }
  chart::Chart empty;
  Play(empty, 10, 10);
}

}  // namespace
