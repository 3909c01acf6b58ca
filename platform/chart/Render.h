#pragma once
// Drawing a chart: the layout of its title, legend and plot area in an extent, the value axis
// scale, and the picture (an enhanced metafile) of the whole chart.
//
// The value axis runs from 0 (or, with negative values, from the minimum rounded down to a whole
// major unit) to the maximum plus 5 %, rounded up to a whole major unit; the major unit is the
// smallest of 1, 2 or 5 times a power of ten that gives at most 6 units. Axis numbers are written
// with "." whatever the locale.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/chart/Chart.h"

namespace chart {

struct RectD {
  double left = 0, top = 0, right = 0, bottom = 0;
  double Width() const { return right - left; }
  double Height() const { return bottom - top; }
};

struct AxisScale {
  double minimum = 0, maximum = 1, unit = 1;
  std::int32_t Units() const;
};

/// The scale for values from `low` to `high` (any order; equal values give a scale of one unit).
AxisScale ValueScale(double low, double high);
/// The axis number text: up to 10 significant digits, "." as the decimal separator, no "-0".
std::u16string AxisNumber(double v);

struct Layout {
  RectD chart;   // the whole extent
  RectD title;   // empty without a title text
  RectD legend;  // empty without legend entries
  RectD plot;    // the inner plot rectangle (inside the axes of axis charts)
  double fontSize = 10;
};

/// The layout of the chart in an extent of width x height units.
Layout ComputeLayout(const Chart& chart, double width, double height);

/// The value range the chart's type and subtype draw (stacked sums; 0 to 100 for 100 % stacking);
/// for scatter and bubble charts the Y range.
AxisScale ValueAxisOf(const Chart& chart);

/// The default colour of series (or pie slice) i, COLORREF.
std::uint32_t SeriesColor(std::size_t i);

/// The chart drawn into an enhanced metafile of width x height units, 96 of them an inch.
std::vector<std::byte> RenderChart(const Chart& chart, double width, double height);

}  // namespace chart
