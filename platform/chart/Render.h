#pragma once
// Drawing a chart: the layout of its title, legend and plot area in an extent, the value axis
// scale, and the picture (an enhanced metafile) of the whole chart.
//
// The automatic value axis: positive values whose minimum is at most 5/6 of their maximum start
// at 0 (negative ones end at 0 likewise); the major unit is the smallest of 1, 2 or 5 times a power
// of ten that gives at most 10 units between the ends rounded out to whole units; an end that the
// data comes within 1/21 of the axis' length is moved out by one more unit (unless it is 0). Fixed
// ends and a fixed unit of the axis are kept. Numbers are written with "." whatever the locale.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

/// Fixed parts of a scale; nothing: automatic.
struct ScaleLimits {
  std::optional<double> minimum, maximum, unit;
  bool towardZero = true;  // positive (or negative) values wide apart are extended to 0
  int maxUnits = 10;       // units at most (1 to 10)
};

/// The scale for values from `low` to `high` (any order; equal values give a scale of one unit).
AxisScale ValueScale(double low, double high, const ScaleLimits& limits = {});
/// The axis number text: up to 10 significant digits, "." as the decimal separator, no "-0".
std::u16string AxisNumber(double v);
/// A number in a spreadsheet format code: sections for positive, negative and zero values; digit
/// places 0 # ? with "." decimals and "," grouping; %; quoted and escaped literals; dates (y m d
/// of a 1900-based serial day). An empty code or "General" writes AxisNumber.
std::u16string FormatNumber(double v, std::u16string_view code);

struct Layout {
  RectD chart;   // the whole extent
  RectD title;   // empty without a title text
  RectD legend;  // empty without legend entries
  RectD plot;    // the inner plot rectangle (inside the axes of axis charts)
  AxisScale value;  // the value axis' scale of category charts
  RectD axes;       // the plot with its axis labels and titles
  double fontSize = 10;
};

/// The layout of the chart in an extent of width x height units.
Layout ComputeLayout(const Chart& chart, double width, double height);

/// The value range the chart's type and subtype draw (stacked sums; 0 to 100 for 100 % stacking);
/// for scatter and bubble charts the Y range.
AxisScale ValueAxisOf(const Chart& chart);

/// The default colour of series (or pie slice) i, COLORREF.
std::uint32_t SeriesColor(std::size_t i);
/// The automatic colour of series (or point) i of a chart: its palette's, else SeriesColor.
std::uint32_t AutomaticColor(const Chart& chart, std::size_t i);
/// Whether the chart colours the points of a series one by one.
bool VariesColors(const Chart& chart);

/// The chart drawn into an enhanced metafile of width x height units, 96 of them an inch.
std::vector<std::byte> RenderChart(const Chart& chart, double width, double height);

}  // namespace chart
