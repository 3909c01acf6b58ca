/*
 * Draws a chart as an enhanced metafile. RenderChart reads the series once into ChartData,
 * LayoutOf divides the picture into title, legend and plot, and Painter draws from those two into
 * one EmfWriter, from the background forwards. Measuring and drawing repeat some formulas and
 * conditions (title size, legend entries, turned labels), and the pairs must stay equal for text
 * to land in the room kept for it. The writer's pen and brush carry over from shape to shape, so
 * helpers such as Tick depend on what their caller set. ValueScale picks the axis steps and
 * FormatNumber the text of axis numbers and data labels.
 */
#include "platform/chart/Render.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <optional>

#include "platform/chart/EmfWriter.h"

namespace chart {
namespace {

// Property ids of the parts' formatting.
constexpr std::int32_t kFillColor = 0x181, kFillOpacity = 0x182, kFilled = 0x1BB, kLineColor = 0x1C0, kLineWidth = 0x1CB, kLined = 0x1FC;
constexpr std::uint32_t kAxisColor = 0xB3B3B3, kGridColor = 0xB3B3B3, kMinorGridColor = 0xDDDDDD,
                        kTextColor = 0x000000, kWhite = 0xFFFFFF;
// Lengths here are 96 to the inch and points 72, so 12 points are 16 units.
constexpr double kPoint = 96.0 / 72.0;       // units of a point
// About 5.67 units.
constexpr double kTickLength = 0.15 / 2.54 * 96;  // 0.15 cm
// Points drawn for one series at most (the rest of a longer one is left out of the picture).
constexpr std::size_t kMaxPoints = 200000;

// The resolved look of one part. The width is in units, not points, and matters only while a line
// colour is set.
struct Formatting {
  std::optional<std::uint32_t> fill;  // nothing: no fill
  std::optional<std::uint32_t> line;  // nothing: no line
  double lineWidth = 1;
};

// A plain colour of a set; values with flag bits (scheme or system references) are not colours.
std::optional<std::uint32_t> PlainColor(const Component& part, std::int32_t id) {
  // -1 serves as the "not set" answer. It has its flag bits set as well, so it could not be taken
  // for a colour in any case.
  const std::int32_t v = part.Word(id, -1);
  if (v == -1) return std::nullopt;
  const auto u = static_cast<std::uint32_t>(v);
  // 0x0000FF passes as red; 0x08000001 has a bit in the top byte and counts as no colour, which
  // leaves the caller's default in force.
  if (u & 0xFF000000u) return std::nullopt;
  return u;
}

// The part's fill and line over the defaults given.
Formatting FormattingOf(const Component& part, std::optional<std::uint32_t> fill, std::optional<std::uint32_t> line,
                        double width) {
  Formatting f{fill, line, width};
  if (auto c = PlainColor(part, kFillColor)) {
    f.fill = *c;
    // A translucent fill over the white of the chart.
    const std::int32_t opacity = part.Word(kFillOpacity, 65536);
    // Opacity is a 16.16 fraction with 65536 as opaque. Black at 32768 gives a = 0.5 and 255 -
    // 127.5 = 127.5 per channel, rounded to 128, so the fill becomes 0x808080. Mixing is done here
    // because the brush takes a colour without transparency.
    if (opacity >= 0 && opacity < 65536) {
      const double a = opacity / 65536.0;
      std::uint32_t mixed = 0;
      for (int shift : {0, 8, 16})
        mixed |= static_cast<std::uint32_t>(std::lround(255 + (((*c >> shift) & 0xFF) - 255.0) * a)) << shift;
      f.fill = mixed;
    }
  }
  // The two different defaults separate three states: explicitly off removes the fill, explicitly
  // on supplies white where there is no colour yet, and a switch that is not set leaves the result
  // so far alone.
  if (part.Word(kFilled, 1) == 0) f.fill.reset();
  else if (part.Word(kFilled, -1) == 1 && !f.fill) f.fill = PlainColor(part, kFillColor).value_or(kWhite);
  if (auto c = PlainColor(part, kLineColor)) f.line = *c;
  const std::int32_t lw = part.Word(kLineWidth, -1);
  // The bits of -1 read as a float are not a number, so using it for "not set" costs no valid
  // width.
  if (lw != -1) {
    float points = 0;
    // The integer carries the bits of a float in points; copying the bytes reads it without
    // converting the number. 1.5 points become 2 units. Values that are not finite, negative or
    // 200 and more keep the default width.
    std::memcpy(&points, &lw, sizeof points);
    if (std::isfinite(points) && points >= 0 && points < 200) f.lineWidth = points * 96.0 / 72.0;
  }
  // The line switch has the same three states as the fill switch, with black as the colour of last
  // resort.
  if (part.Word(kLined, 1) == 0) f.line.reset();
  else if (part.Word(kLined, -1) == 1 && !f.line) f.line = PlainColor(part, kLineColor).value_or(0);
  return f;
}

void Apply(EmfWriter& out, const Formatting& f) {
  if (f.fill) out.SetBrush(*f.fill);
  else out.SetNoBrush();
  // The lower limit keeps a zero width visible as a thin line, because SetPen treats 0 as no
  // outline.
  if (f.line) out.SetPen(*f.line, std::max(0.5, f.lineWidth));
  else out.SetNoPen();
}

// One series as read for drawing. The three vectors are indexed by point and may differ in length,
// so readers must check each index. The series pointer borrows from the chart, which has to
// outlive this data.
struct SeriesData {
  const Series* series = nullptr;
  std::u16string name;
  std::vector<std::optional<double>> values, x, sizes;
};

std::vector<std::optional<double>> Numbers(const DataSourceRef& source) {
  std::vector<std::optional<double>> out;
  // A series without this kind of data gives an empty list, which later code reads as "nothing at
  // any index".
  if (!source) return out;
  std::vector<com::Variant> all = source->Values();
  out.reserve(std::min(all.size(), kMaxPoints));
  for (const com::Variant& v : all) {
    if (out.size() >= kMaxPoints) break;
    // An entry is added for each value read, number or not, so that an index remains the position
    // of the point.
    out.push_back(DataSource::Number(v));
  }
  return out;
}

struct ChartData {
  std::vector<SeriesData> series;
  std::vector<std::u16string> categories;
  std::size_t points = 0;  // categories drawn
};

ChartData Collect(const Chart& chart) {
  ChartData d;
  const SeriesCollection& all = chart.series();
  for (std::int32_t i = 0; i < all.GetCount(); ++i) {
    const Series* s = all.At(static_cast<std::size_t>(i));
    if (!s) continue;
    SeriesData sd;
    sd.series = s;
    // An unnamed series is shown as "Series 1", "Series 2" and so on, counted by its place in the
    // collection.
    sd.name = s->Name().value_or(u"Series " + [&] {
      std::u16string n;
      for (char c : std::to_string(i + 1)) n.push_back(static_cast<char16_t>(c));
      return n;
    }());
    sd.values = Numbers(s->GetData(kValues));
    sd.x = Numbers(s->GetData(kCategories));
    sd.sizes = Numbers(s->GetData(kBubbleSizes));
    // The names come from the first series that yields any; those of later series are not looked
    // at. The same data is also read as numbers above, for use as x values.
    if (d.categories.empty())
      if (DataSourceRef c = s->GetData(kCategories)) {
        // Number categories (dates among them) in the category axis' format.
        const std::u16string& code = chart.categoryAxis().Settings().format.code;
        for (const com::Variant& v : c->Values()) {
          if (d.categories.size() >= kMaxPoints) break;
          if (v.vt() == VT_R8 && !code.empty() && std::isfinite(v.r8())) d.categories.push_back(FormatNumber(v.r8(), code));
          else d.categories.push_back(ValueText(v).value_or(u""));
        }
      }
    // The longest series decides how many places the category axis has, and shorter ones leave
    // theirs empty.
    d.points = std::max(d.points, sd.values.size());
    d.series.push_back(std::move(sd));
  }
  // Names without values still get a place: 3 values and 5 names make 5 categories. In scatter and
  // bubble charts the same data holds x positions, so its length does not matter there.
  if (chart.GetChartType() != kScatter && chart.GetChartType() != kBubble)
    d.points = std::max(d.points, d.categories.size());
  return d;
}

// Grouping of the type and subtype: 0 side by side, 1 stacked, 2 stacked to 100 %.
std::int32_t Grouping(const Chart& chart) {
  // A negative subtype is read as the plain one, which also keeps the remainder below from being
  // negative.
  const std::int32_t s = std::max(0, chart.GetChartSubType());
  switch (chart.GetChartType()) {
    case kColumn: case kBar: case kArea: return s % 3;
    // Subtypes 3, 4 and 5 group like 0, 1 and 2; CategoryChart adds markers from 3 upwards.
    case kLine: return s == 3 ? 0 : s == 4 ? 1 : s % 3;
    default: return 0;
  }
}

bool HasAxes(std::int32_t type) { return type != kPie && type != kDoughnut; }

std::u16string Widen(const char* s) {
  std::u16string out;
  for (; *s; ++s) out.push_back(static_cast<char16_t>(*s));
  return out;
}

// Advance widths (thousandths of an em) of the printable ASCII characters in the two families the
// chart's text is mostly set in: the Arial-metric faces and the narrower Calibri-metric ones.
constexpr std::uint16_t kWideWidths[95] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278, 556, 556, 556, 556, 556, 556, 556, 556,
    556, 556, 278, 278, 584, 584, 584, 556, 1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556, 333, 556, 556, 500, 556, 556, 278, 556,
    556, 222, 222, 500, 222, 833, 556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};
// Both tables start at the space, character 32, so "A" (65) is entry 33: 579 here and 667 in the
// wide table.
constexpr std::uint16_t kNarrowWidths[95] = {
    226, 326, 401, 498, 507, 715, 682, 221, 303, 303, 498, 498, 250, 306, 252, 386, 507, 507, 507, 507, 507, 507, 507, 507,
    507, 507, 268, 268, 498, 498, 498, 463, 894, 579, 544, 533, 615, 488, 459, 631, 623, 252, 319, 520, 420, 855, 646, 662,
    517, 673, 543, 459, 487, 642, 567, 890, 519, 487, 468, 307, 386, 307, 498, 498, 291, 479, 525, 423, 525, 498, 305, 471,
    525, 229, 239, 455, 229, 799, 525, 527, 525, 525, 349, 391, 335, 525, 452, 715, 433, 453, 395, 314, 460, 314, 498};

bool NarrowFace(std::u16string_view face) {
  std::u16string lower;
  // Only ASCII is lowered, since tolower is defined for the range of unsigned char. The search
  // below looks for a part of the name, so "Calibri Light" counts as narrow too.
  for (char16_t c : face) lower.push_back(c < 0x80 ? static_cast<char16_t>(std::tolower(c)) : c);
  return lower.find(u"calibri") != std::u16string::npos || lower.find(u"carlito") != std::u16string::npos;
}

// An estimate without the real font: the widths are added up and scaled, with 600 for characters
// outside the table. "A" at size 12 is 667 / 1000 * 12, about 8 units. Bold text and kerning are
// not considered, and the layout depends on this figure throughout.
double TextWidth(std::u16string_view s, double size, std::u16string_view face = {}) {
  const std::uint16_t* widths = NarrowFace(face) ? kNarrowWidths : kWideWidths;
  double total = 0;
  for (char16_t c : s) total += c >= 32 && c < 127 ? widths[c - 32] : 600;
  return total / 1000.0 * size;
}

// Whether category names of the widest width turn by 45 degrees in places `step` apart.
bool TurnedLabels(double widest, double step, double size) { return widest > step * 0.95 && step >= size * 1.2; }

// The size of an axis title: its own, else the chart's text size.
double AxisTitleSize(const Chart& chart, const Axis& axis) {
  const double size = axis.Settings().titleStyle.size > 0 ? axis.Settings().titleStyle.size : chart.Settings().textSize;
  // The size is limited in points and then converted. LayoutOf reserves room with this result and
  // AxisTitles draws with it.
  return std::clamp(size, 1.0, 400.0) * 96.0 / 72.0;
}

// The typeface of a part's text: its own, else the chart's.
std::u16string_view FaceOf(const Chart& chart, const Component& part) {
  // The result is a view, not a copy, and is good only as long as the string it points into.
  return part.GetTextStyle().face.empty() ? std::u16string_view(chart.Settings().face) : part.GetTextStyle().face;
}

// The lowest and highest number seen. Until `any` is set the zeros mean nothing, so users test it
// first.
struct Range {
  double low = 0, high = 0;
  bool any = false;
  void Add(double v) {
    // The first value sets both ends. Starting from 0 instead would pull 0 into the range of data
    // such as 90 to 100.
    if (!any) low = high = v;
    low = std::min(low, v);
    high = std::max(high, v);
    any = true;
  }
};

std::vector<std::u16string> LegendEntries(const Chart& chart, const ChartData& d) {
  std::vector<std::u16string> out;
  const std::int32_t type = chart.GetChartType();
  // Where colours vary by point the legend lists points, otherwise series. Painter::Legend repeats
  // this condition as `slices` and uses an entry's index for d.series when it is false, so a
  // difference between the two could index past the series.
  if (type == kPie || type == kDoughnut || (VariesColors(chart) && d.series.size() == 1)) {
    // Points count even without a name and names without a value; the nameless ones are listed by
    // number.
    const std::size_t n = d.series.empty() ? 0 : std::max(d.series[0].values.size(), d.categories.size());
    for (std::size_t i = 0; i < n && i < 1000; ++i)
      out.push_back(i < d.categories.size() ? d.categories[i] : Widen(std::to_string(i + 1).c_str()));
  } else {
    for (const SeriesData& s : d.series) {
      if (out.size() >= 1000) break;
      out.push_back(s.name);
    }
  }
  return out;
}

double TextSizeOf(const Chart& chart, const Component& part, double fallback) {
  const double size = part.GetTextStyle().size > 0 ? part.GetTextStyle().size : fallback;
  // Takes points and returns units: a size of 12 gives 16. The limits keep a stray size from
  // collapsing or swamping the layout.
  return std::clamp(size, 1.0, 400.0) * kPoint;
}

bool AxisShown(const Axis& axis) { return !axis.Settings().deleted; }
bool AxisLabels(const Axis& axis) { return !axis.Settings().deleted && axis.Settings().labels; }

// The format of an axis' numbers: its own code (a linked format carries the values' code), else
// the values'; shares of a whole (100 % stacking) in percent unless a format says otherwise.
std::u16string AxisFormat(const Axis& axis, const ChartData& d, bool shares) {
  const NumberFormat& f = axis.Settings().format;
  // The axis' own code goes first, then the first series that has a format for its values. The
  // percent form applies only when neither exists, so 0.25 shows as "25%" in a 100 % stack.
  if (!f.code.empty()) return f.code;
  for (const SeriesData& s : d.series)
    if (!s.series->Settings().valueFormat.empty()) return s.series->Settings().valueFormat;
  return shares ? u"0%" : u"";
}

// Declared here because measuring needs the scale; the definition follows the public scale
// functions it is built on.
AxisScale ScaleOfData(const Chart& chart, const ChartData& d, int maxUnits);

// The value scale of an axis along x: fewer units while its numbers would run into each other.
AxisScale ScaleAcross(const Chart& chart, const ChartData& d, double length, double size, const std::u16string& format) {
  AxisScale v = ScaleOfData(chart, d, 10);
  // Adds up the width of the numbers plus half a text size of space for each, and asks for one
  // unit fewer than it just got, so 8 units lead to a limit of 7. It stops when the row fits or
  // one unit is left. A fixed major unit can ignore the limit, and then the round count ends the
  // loop.
  for (int round = 0; round < 10 && length > 0; ++round) {
    double total = 0;
    for (std::int32_t i = 0; i <= v.Units() && i <= 100; ++i)
      total += TextWidth(FormatNumber(v.minimum + i * v.unit, format), size, FaceOf(chart, chart.valueAxis())) + size * 0.5;
    if (total <= length || v.Units() <= 1) break;
    v = ScaleOfData(chart, d, v.Units() - 1);
  }
  return v;
}

// Takes strips off the picture in turn: the title from the top, the legend from one side, the axis
// titles, then the axis labels. What remains is the plot. The order matters because the legend
// starts below the title and labels are measured against the width that is left.
Layout LayoutOf(const Chart& chart, const ChartData& d, double width, double height) {
  Layout l;
  const double w = std::max(1.0, width), h = std::max(1.0, height);
  l.chart = {0, 0, w, h};
  const ChartSettings& settings = chart.Settings();
  l.fontSize = TextSizeOf(chart, chart.chartArea(), settings.textSize);
  // Space kept free along the edges and between the title, legend and plot: 2 % of the
  // extent's width across, 2 % of its height down.
  const double mx = w * 0.02, my = h * 0.02, m = std::min(mx, my);
  double top = my, bottom = h - my, left = mx, right = w - mx;
  const auto& text = chart.title().GetText();
  if (text && !text->empty()) {
    // The default title is 18 points, 24 units, unless the chart has a text size of its own.
    // Title() repeats this expression and must agree with it.
    const double ts = TextSizeOf(chart, chart.title(), chart.Settings().textSizeGiven ? chart.Settings().textSize * 1.2 : 18);
    const double lines = 1 + static_cast<double>(std::count(text->begin(), text->end(), u'\n'));
    l.title = {mx, my, w - mx, my + (lines - 1) * ts * 1.2 + ts * 1.8};
    top = l.title.bottom + my * 1.8;
  }
  const std::vector<std::u16string> entries = settings.legend ? LegendEntries(chart, d) : std::vector<std::u16string>{};
  if (!entries.empty()) {
    const double ls = TextSizeOf(chart, chart.legend(), settings.textSize);
    const double rowHeight = ls * 1.3, symbol = ls * 0.8, gap = ls * 0.6;
    double longest = 0, total = 0;
    for (const auto& e : entries) {
      const double ew = TextWidth(e, ls, FaceOf(chart, chart.legend()));
      longest = std::max(longest, ew);
      // The width of one entry in a row: symbol, half a gap, text, then a full gap before the
      // next.
      total += symbol + gap * 0.5 + ew + gap;
    }
    const std::int32_t pos = settings.legendPosition;
    if (pos == kLegendTop || pos == kLegendBottom) {
      const double lw = std::min(w - 2 * m, total + gap);
      // An estimate from the average entry: 10 entries that need 600 units in a box of 300 give 5
      // to a row and 2 rows. It only sizes the box; Legend breaks the rows by their actual widths.
      const std::size_t perRow = std::max<std::size_t>(1, static_cast<std::size_t>(entries.size() * lw / std::max(1.0, total + gap)));
      const double rows = std::ceil(static_cast<double>(entries.size()) / static_cast<double>(perRow));
      // However many entries there are, a legend above or below takes no more than a third of the
      // height.
      const double lh = std::min(h / 3, rows * rowHeight);
      const double x0 = (w - lw) / 2;
      if (pos == kLegendTop) {
        l.legend = {x0, top, x0 + lw, top + lh};
        top = l.legend.bottom + my * 1.8;
      } else {
        // A legend below sits nearer to the edge than one above, and the plot's lower limit moves
        // up to leave a gap over it.
        l.legend = {x0, h - my * 0.4 - lh, x0 + lw, h - my * 0.4};
        bottom = l.legend.top - my * 1.8;
      }
    } else {
      // A column is as wide as its longest entry but at most 40 % of the picture, so that long
      // names cannot squeeze out the plot.
      const double lw = std::min(w * 0.4, longest + symbol + gap * 2);
      const double lh = std::min(bottom - top, static_cast<double>(entries.size()) * rowHeight);
      // The top right position hangs from the top; left and right are centred in the height left
      // under the title.
      const double mid = pos == kLegendTopRight ? top + lh / 2 : (top + bottom) / 2;
      if (pos == kLegendLeft) {
        l.legend = {mx, mid - lh / 2, mx + lw, mid + lh / 2};
        left = l.legend.right + mx * 1.5;
      } else {
        l.legend = {w - mx - lw, mid - lh / 2, w - mx, mid + lh / 2};
        right = l.legend.left - mx * 1.5;
      }
    }
  }
  // A title and legend that use up the space still leave an area one unit wide and high.
  RectD area{left, top, std::max(left + 1, right), std::max(top + 1, bottom)};
  const std::int32_t type = chart.GetChartType();
  bool inner = false;
  // A plot position given as fractions replaces the area found so far: x = 0.1 in a width of 400
  // puts the left edge at 40. With `inner` the rectangle is the plot itself, so no room for labels
  // is taken from it; otherwise labels and axis titles go inside it.
  if (settings.plotLayout) {
    const FractionRect& f = *settings.plotLayout;
    area = {f.x * w, f.y * h, (f.x + f.w) * w, (f.y + f.h) * h};
    inner = f.inner;
  }
  l.axes = area;
  // Round charts get the largest centred square, which keeps a pie circular. l.axes keeps the full
  // area, and a tilted pie is sized from that.
  if (!HasAxes(type)) {
    const double side = std::min(area.Width(), area.Height());
    const double cx = (area.left + area.right) / 2, cy = (area.top + area.bottom) / 2;
    l.plot = {cx - side / 2, cy - side / 2, cx + side / 2, cy + side / 2};
    return l;
  }
  const Axis& value = chart.valueAxis();
  const Axis& category = chart.categoryAxis();
  l.axes = area;
  // l.axes has been stored by now, before the area shrinks, because AxisTitles places the titles
  // from its outer edges.
  if (!inner) {
    // Axis titles outside the labels: the vertical axis' at the left, the horizontal one's below.
    const Axis& vertical = type == kBar ? category : value;
    const Axis& across = type == kBar ? value : category;
    if (vertical.Settings().title && AxisShown(vertical)) area.left += AxisTitleSize(chart, vertical) * 1.3 + mx * 0.5;
    if (across.Settings().title && AxisShown(across)) area.bottom -= AxisTitleSize(chart, across) * 1.3 + my * 0.5;
  }
  const double vs = TextSizeOf(chart, value, settings.textSize), cs = TextSizeOf(chart, category, settings.textSize);
  // The same format is used for measuring here and for drawing later, so the room fits the numbers
  // shown.
  const std::u16string format = AxisFormat(value, d, Grouping(chart) == 2);
  // The width of a bar chart's plot is not known before its labels are measured, so 80 % of the
  // area stands in for it.
  const AxisScale v = type == kBar ? ScaleAcross(chart, d, area.Width() * 0.8, vs, format) : ScaleOfData(chart, d, 10);
  // CategoryChart draws with this scale and does not work out its own, so its numbers are those
  // measured below.
  l.value = v;
  if (inner) {
    l.plot = area;
  } else {
    // Room for the axes' labels: the value axis' numbers beside the plot, the category names below
    // (for bars the other way round).
    double numberWidth = 0;
    for (std::int32_t i = 0; i <= v.Units() && i <= 100; ++i)
      numberWidth = std::max(numberWidth, TextWidth(FormatNumber(v.minimum + i * v.unit, format), vs, FaceOf(chart, value)));
    // Only ticks that reach outwards push the labels away from the plot.
    const double tickV = value.Settings().majorTick == kTickOut || value.Settings().majorTick == kTickCross ? kTickLength : 0;
    const double tickC =
        category.Settings().majorTick == kTickOut || category.Settings().majorTick == kTickCross ? kTickLength : 0;
    double catWidth = 0;
    // The first 1000 names are measured, which bounds the work for long data.
    for (std::size_t i = 0; i < d.categories.size() && i < 1000; ++i)
      catWidth = std::max(catWidth, TextWidth(d.categories[i], cs, FaceOf(chart, category)));
    const bool bars = type == kBar;
    // The labels beside the plot, and half a label's height above and below the axis where
    // numbers stand at its ends.
    double sideLabels = bars ? (AxisLabels(category) ? std::min(area.Width() * 0.3, catWidth) + tickC + cs * 0.15 : 0)
                                   : (AxisLabels(value) ? numberWidth + tickV + vs * 0.15 : 0);
    double bottomLabels = bars ? (AxisLabels(value) ? vs * 1.3 + tickV + vs * 0.15 : 0)
                               : (AxisLabels(category) ? cs * 1.3 + tickC + cs * 0.15 : 0);
    // Category names too wide for their place stand turned by 45 degrees.
    const bool xy = type == kScatter || type == kBubble;
    // The names of a bar chart stand beside the plot and have the full height of their row, and
    // scatter charts have numbers here, so neither is turned.
    if (!bars && !xy && AxisLabels(category)) {
      const double step = (area.Width() - sideLabels) / static_cast<double>(std::max<std::size_t>(1, d.points));
      if (TurnedLabels(catWidth, step, cs)) {
        // At 45 degrees a text reaches down by its width times 0.7071: a name 100 wide needs about
        // 71 units plus room for its own height. Half the area is the limit, so that long names
        // leave a plot to draw in.
        bottomLabels = std::min(area.Height() * 0.5, catWidth * 0.7071 + cs * 0.9) + tickC + cs * 0.15;
        // Room at the left for the first name, which reaches out under the value axis' numbers.
        if (!d.categories.empty()) {
          const double first = TextWidth(d.categories[0], cs, FaceOf(chart, category)) * 0.7071 - step * 0.5 + cs * 0.35;
          sideLabels = std::max(sideLabels, std::min(area.Width() * 0.4, first));
        }
      }
    }
    // The numbers at the ends of a vertical axis are centred on their ticks and stick out by about
    // half a text height.
    const double overhang = !bars && AxisLabels(value) ? vs * 0.45 : 0;
    // In a bar chart the last number is centred under the right edge and sticks out by half its
    // width.
    const double sideOverhang = bars && AxisLabels(value) ? numberWidth / 2 : 0;
    l.plot = {area.left + sideLabels, area.top + overhang, area.right - sideOverhang,
              area.bottom - std::max(bottomLabels, overhang)};
  }
  // Labels can take more than there is; a plot of at least one unit keeps later steps from running
  // backwards.
  if (l.plot.right <= l.plot.left) l.plot.right = l.plot.left + 1;
  if (l.plot.bottom <= l.plot.top) l.plot.bottom = l.plot.top + 1;
  return l;
}

ScaleLimits LimitsOf(const Axis& axis, bool towardZero) {
  const AxisSettings& s = axis.Settings();
  // The maximum number of units is not set here; ScaleOfData fills it in.
  return {s.minimum, s.maximum, s.majorUnit, towardZero};
}

// The format of a series' data labels: their own code, else the values'.
std::u16string LabelFormat(const Series& s) {
  const NumberFormat& f = s.Settings().labels.format;
  // A format linked to its source passes to the code of the values even if it has a code of its
  // own.
  if (!f.sourceLinked && !f.code.empty()) return f.code;
  return s.Settings().valueFormat;
}

// ---- drawing ----

// A colour with its saturation and lightness scaled (HSL).
std::uint32_t Toned(std::uint32_t c, double saturation, double lightness) {
  // The colour is 0x00BBGGRR, so red is the low byte.
  double r = (c & 0xFF) / 255.0, g = ((c >> 8) & 0xFF) / 255.0, b = ((c >> 16) & 0xFF) / 255.0;
  const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
  double h = 0, s = 0, l = (hi + lo) / 2;
  // Grey has equal channels and keeps saturation 0, so scaling the saturation leaves it grey.
  if (hi > lo) {
    const double dd = hi - lo;
    s = l > 0.5 ? dd / (2 - hi - lo) : dd / (hi + lo);
    // The hue is counted in sixths of the circle from whichever channel is highest; 6 is added
    // where it would be negative.
    h = hi == r ? (g - b) / dd + (g < b ? 6 : 0) : hi == g ? (b - r) / dd + 2 : (r - g) / dd + 4;
    h /= 6;
  }
  // Pure red with lightness 0.5 goes from l = 0.5 to 0.25 with s = 1. In `channel` that gives q =
  // 0.5 and p = 0, so red comes out as 128 and the others as 0: 0x000080.
  s = std::clamp(s * saturation, 0.0, 1.0);
  l = std::clamp(l * lightness, 0.0, 1.0);
  auto channel = [&](double t) {
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
    // Hues wrap around, so the third of a turn added or taken off for red and blue is brought back
    // into 0 to 1.
    t -= std::floor(t);
    const double v = t < 1.0 / 6 ? p + (q - p) * 6 * t : t < 0.5 ? q : t < 2.0 / 3 ? p + (q - p) * (2.0 / 3 - t) * 6 : p;
    return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
  };
  return channel(h + 1.0 / 3) | (channel(h) << 8) | (channel(h - 1.0 / 3) << 16);
}

std::uint32_t Mix(std::uint32_t a, std::uint32_t b, double t) {
  std::uint32_t out = 0;
  for (int shift : {0, 8, 16}) {
    const double x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
    out |= static_cast<std::uint32_t>(std::lround(x + (y - x) * t)) << shift;
  }
  return out;
}

// A line through the points, as a Catmull-Rom curve of short segments where it is smoothed.
std::vector<PointD> Smoothed(const std::vector<PointD>& pts, bool smooth) {
  // Two points have no curve between them. Very long lines stay straight because each interval
  // would turn into 12 points.
  if (!smooth || pts.size() < 3 || pts.size() > 20000) return pts;
  std::vector<PointD> out;
  constexpr int kSteps = 12;
  out.reserve(pts.size() * kSteps + 1);
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    // The first and last intervals lack an outer neighbour, so the end point itself is used twice.
    const PointD& p0 = pts[i == 0 ? 0 : i - 1];
    const PointD& p1 = pts[i];
    const PointD& p2 = pts[i + 1];
    const PointD& p3 = pts[i + 2 < pts.size() ? i + 2 : i + 1];
    for (int k = 0; k < kSteps; ++k) {
      // At t = 0 the formula reduces to b, so the curve passes through the data points. t stops
      // short of 1, as that point is the start of the next interval, and the final point is added
      // after the loop.
      const double t = static_cast<double>(k) / kSteps, t2 = t * t, t3 = t2 * t;
      auto at = [&](double a, double b, double c, double d) {
        return 0.5 * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (-a + 3 * b - 3 * c + d) * t3);
      };
      out.push_back({at(p0.x, p1.x, p2.x, p3.x), at(p0.y, p1.y, p2.y, p3.y)});
    }
  }
  out.push_back(pts.back());
  return out;
}

// The part of a polygon between two heights (y0 < y1).
std::vector<PointD> ClipToBand(const std::vector<PointD>& poly, double y0, double y1) {
  // Cuts a polygon at one horizontal edge by walking its sides: corners on the kept side stay and
  // each crossing adds a point. y grows downwards, so "below" means larger values. An empty
  // polygon comes back empty.
  auto clip = [](const std::vector<PointD>& in, double edge, bool keepBelow) {
    std::vector<PointD> out;
    const std::size_t n = in.size();
    for (std::size_t i = 0; i < n; ++i) {
      const PointD& a = in[i];
      const PointD& b = in[(i + 1) % n];
      const bool ina = keepBelow ? a.y >= edge : a.y <= edge, inb = keepBelow ? b.y >= edge : b.y <= edge;
      if (ina) out.push_back(a);
      if (ina != inb) {
        // One end is kept and the other is not, so the heights differ and the division is defined.
        // From y = 0 to y = 10 with the edge at 4, t is 0.4.
        const double t = (edge - a.y) / (b.y - a.y);
        out.push_back({a.x + (b.x - a.x) * t, edge});
      }
    }
    return out;
  };
  return clip(clip(poly, y0, true), y1, false);
}

// Draws the parts of one chart. It holds references only, so the writer, chart, data and layout
// must outlive it, and methods may run in any state of pen and brush as long as they set their own
// first.
struct Painter {
  EmfWriter& out;
  const Chart& chart;
  const ChartData& d;
  const Layout& l;
  double fs;

  Formatting SeriesFormatting(std::size_t i, bool lineKind) const {
    const Series* s = d.series[i].series;
    // The automatic colour goes to the line for line-like series and to the fill for the others;
    // the series' own formatting then overrides it. The default line of 2.25 points is 3 units
    // wide.
    const std::uint32_t c = AutomaticColor(chart, i);
    if (lineKind) {
      Formatting f = FormattingOf(*s, std::nullopt, c, 2.25 * 96 / 72);
      return f;
    }
    return FormattingOf(*s, c, std::nullopt, 1);
  }

  void Text(double x, double y, std::u16string_view t, double size, std::uint32_t align, bool bold = false,
            const Component* part = nullptr) {
    // The part's colour wins over the chart area's, and black is used when neither is set.
    std::uint32_t color = chart.chartArea().GetTextStyle().color.value_or(kTextColor);
    if (part && part->GetTextStyle().color) color = *part->GetTextStyle().color;
    out.Text(x, y, t, size, color, align, bold, FaceOf(chart, part ? *part : chart.chartArea()));
  }

  double SizeOf(const Component& part) const { return TextSizeOf(chart, part, chart.Settings().textSize); }

  // Whether series i fills with the style's shade (its fill is the automatic one).
  bool Shaded(std::size_t i) const {
    if (!chart.Settings().shadedFills || i >= d.series.size()) return false;
    const Series& s = *d.series[i].series;
    // A fill colour of the series' own, or a fill switched off, takes precedence over the shade.
    return !PlainColor(s, kFillColor) && s.Word(kFilled, 1) != 0;
  }

  // A polygon filled from a lighter, more saturated top to a darker bottom, in bands, then its outline.
  void ShadedPolygon(const std::vector<PointD>& poly, const Formatting& f) {
    if (poly.size() < 3 || !f.fill) return;
    double top = poly[0].y, bottom = poly[0].y;
    for (const PointD& q : poly) top = std::min(top, q.y), bottom = std::max(bottom, q.y);
    const std::uint32_t upper = Toned(*f.fill, 1.35, 0.97), lower = Toned(*f.fill, 1.3, 0.74);
    // About one band for 3 units of height, at most 48: a shape 90 high gets 30 bands and one 300
    // high gets 48. The limit bounds the size of the picture.
    const int bands = std::clamp(static_cast<int>((bottom - top) / 3), 1, 48);
    out.SetNoPen();
    for (int b = 0; b < bands; ++b) {
      const double y0 = top + (bottom - top) * b / bands, y1 = top + (bottom - top) * (b + 1) / bands;
      // Neighbouring bands overlap by 0.6 units, so that rounding to the metafile's grid leaves no
      // gap between them.
      const std::vector<PointD> band = ClipToBand(poly, y0 - 0.3, y1 + 0.3);
      if (band.size() < 3) continue;
      // The tone is taken at the middle of the band; with 2 bands these are 0.25 and 0.75 of the
      // way down.
      out.SetBrush(Mix(upper, lower, (b + 0.5) / bands));
      out.Polygon(band);
    }
    if (f.line) {
      out.SetNoBrush();
      out.SetPen(*f.line, std::max(0.5, f.lineWidth));
      // The outline is an open line, so the first point is repeated to close it. It comes after
      // the bands, which would otherwise cover its inner half. The brush and pen are left changed
      // for the caller.
      std::vector<PointD> closed = poly;
      closed.push_back(poly[0]);
      out.Polyline(closed);
    }
  }

  void ShadedRectangle(double left, double top, double right, double bottom, const Formatting& f) {
    // Bars pass their ends in value order, which is reversed on the picture for negative values.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    ShadedPolygon({{left, top}, {right, top}, {right, bottom}, {left, bottom}}, f);
  }

  void Background() {
    // White is the base colour here, the same one that translucent fills are mixed with.
    Apply(out, FormattingOf(chart.chartArea(), kWhite, std::nullopt, 1));
    out.Rectangle(l.chart.left, l.chart.top, l.chart.right, l.chart.bottom);
  }

  void Title() {
    const auto& text = chart.title().GetText();
    if (!text || text->empty()) return;
    Formatting f = FormattingOf(chart.title(), std::nullopt, std::nullopt, 1);
    if (f.fill || f.line) {
      Apply(out, f);
      out.Rectangle(l.title.left, l.title.top, l.title.right, l.title.bottom);
    }
    const double size = TextSizeOf(chart, chart.title(), chart.Settings().textSizeGiven ? chart.Settings().textSize * 1.2 : 18);
    // Titles are bold unless their text style says otherwise.
    const bool bold = chart.title().GetTextStyle().bold.value_or(true);
    double y = l.title.top + size * 1.5;
    std::size_t start = 0;
    // The end position is included so that a text with no line break, or its last line, is still
    // handled; the step past the end then stops the loop. Empty lines draw nothing but still move
    // y on.
    while (start <= text->size()) {
      std::size_t end = text->find(u'\n', start);
      if (end == std::u16string::npos) end = text->size();
      Text((l.title.left + l.title.right) / 2, y, std::u16string_view(*text).substr(start, end - start), size,
           EmfWriter::kCenter | EmfWriter::kBaseline, bold, &chart.title());
      y += size * 1.2;
      start = end + 1;
    }
  }

  void Legend() {
    // LayoutOf sets the rectangle only when there are entries to show.
    if (l.legend.Width() <= 0) return;
    Formatting frame = FormattingOf(chart.legend(), std::nullopt, std::nullopt, 1);
    if (frame.fill || frame.line) {
      Apply(out, frame);
      out.Rectangle(l.legend.left, l.legend.top, l.legend.right, l.legend.bottom);
    }
    const std::vector<std::u16string> entries = LegendEntries(chart, d);
    const bool slices = chart.GetChartType() == kPie || chart.GetChartType() == kDoughnut || (VariesColors(chart) && d.series.size() == 1);
    const bool lineKind = chart.GetChartType() == kLine || chart.GetChartType() == kScatter;
    const double ls = SizeOf(chart.legend());
    // Rows are a little tighter than the 1.3 that LayoutOf allows, so a box that was not cut down
    // holds them with some room to spare.
    const double rowHeight = ls * 1.25, symbol = ls * 0.8, gap = ls * 0.6;
    const std::int32_t pos = chart.Settings().legendPosition;
    const bool rows = pos == kLegendTop || pos == kLegendBottom;
    // Entries in rows (a legend above or below the plot, each row centred) or in one column.
    std::vector<std::vector<std::size_t>> lines;
    std::vector<double> widths;
    if (rows) {
      double x = 0;
      for (std::size_t i = 0; i < entries.size(); ++i) {
        const double ew = symbol + gap * 0.5 + TextWidth(entries[i], ls, FaceOf(chart, chart.legend())) + gap;
        // An entry that would pass the right edge starts a new row. One wider than the whole
        // legend still gets a row to itself, because the test asks for a row that has something in
        // it.
        if (lines.empty() || (x + ew > l.legend.Width() && !lines.back().empty())) {
          lines.emplace_back();
          widths.push_back(0);
          x = 0;
        }
        lines.back().push_back(i);
        x += ew;
        widths.back() = x;
      }
    } else {
      // A column needs no row widths, but the vector is filled so that both have the same length.
      for (std::size_t i = 0; i < entries.size(); ++i) lines.push_back({i}), widths.push_back(0);
    }
    double y = l.legend.top;
    for (std::size_t r = 0; r < lines.size(); ++r) {
      // Rows that do not fit are left out; the half unit forgives rounding.
      if (y + rowHeight > l.legend.bottom + 0.5) break;
      // A row's width ends in a gap that shows nothing, so it is added back for centring. In a
      // legend of 200, a row of 150 with a gap of 10 starts at 30 and its visible 140 units end at
      // 170.
      double x = rows ? l.legend.left + (l.legend.Width() - widths[r] + gap) / 2 : l.legend.left + gap * 0.5;
      const double cy = y + rowHeight / 2;
      for (std::size_t i : lines[r]) {
        Formatting f;
        if (slices) {
          const Series* s = d.series.empty() ? nullptr : d.series[0].series;
          // Point entries take the point's automatic colour, replaced by the point's own fill if
          // the first series records one.
          std::uint32_t c = AutomaticColor(chart, i);
          if (s) {
            auto it = s->Settings().pointFills.find(static_cast<std::int32_t>(i));
            if (it != s->Settings().pointFills.end()) c = it->second;
          }
          f = {c, std::nullopt, 1};
        } else {
          f = SeriesFormatting(i, false);
        }
        if (lineKind && !slices) {
          Formatting lf = SeriesFormatting(i, true);
          if (lf.line) {
            out.SetNoBrush();
            out.SetPen(*lf.line, lf.lineWidth);
            out.Line(x, cy, x + symbol, cy);
          }
          // Points with markers show their marker (markers alone where the series has no line).
          const chart::Marker& m = d.series[i].series->Settings().marker;
          // These tests mirror the drawing: ScatterChart leaves markers out for subtype 1, and
          // CategoryChart draws them on lines from subtype 3.
          const bool markers = chart.GetChartType() == kScatter ? chart.GetChartSubType() != 1 : chart.GetChartSubType() >= 3;
          if (markers && m.symbol != chart::Marker::kNone) {
            chart::Marker shown = m;
            // Marker sizes are in points, so the text size is converted back before it limits the
            // marker to 70 % of the row's text. The series' own marker is copied and not altered.
            shown.size = std::min(m.size, ls / kPoint * 0.7);
            Marker(x + symbol / 2, cy, lf.line.value_or(AutomaticColor(chart, i)), shown);
          }
        } else {
          // A series with neither fill nor line would show an empty key, so it gets its automatic
          // colour.
          if (!f.fill && !f.line) f.fill = AutomaticColor(chart, i);
          Apply(out, f);
          out.Rectangle(x + symbol * 0.15, cy - symbol * 0.35, x + symbol * 0.85, cy + symbol * 0.35);
        }
        Text(x + symbol + gap * 0.5, cy + ls * 0.35, entries[i], ls, EmfWriter::kLeft | EmfWriter::kBaseline, false,
             &chart.legend());
        // The same advance as was measured for the row widths; a change to one needs the other.
        x += symbol + gap * 0.5 + TextWidth(entries[i], ls, FaceOf(chart, chart.legend())) + gap;
      }
      y += rowHeight;
    }
  }

  // The axes' titles: the vertical axis' turned to read upwards at the left, the other one's below.
  void AxisTitles() {
    const std::int32_t type = chart.GetChartType();
    if (!HasAxes(type)) return;
    const bool bars = type == kBar;
    const Axis& vertical = bars ? chart.categoryAxis() : chart.valueAxis();
    const Axis& across = bars ? chart.valueAxis() : chart.categoryAxis();
    auto draw = [&](const Axis& axis, bool upright) {
      const AxisSettings& s = axis.Settings();
      // The same test by which LayoutOf reserved the strip; a title drawn without it would fall on
      // the labels.
      if (!s.title || !AxisShown(axis)) return;
      const double size = AxisTitleSize(chart, axis);
      const TextStyle& style = s.titleStyle;
      // The colour comes from the title's style, then the chart area's text, then black.
      const std::uint32_t color = style.color.value_or(chart.chartArea().GetTextStyle().color.value_or(kTextColor));
      const std::u16string_view face = style.face.empty() ? std::u16string_view(chart.Settings().face) : std::u16string_view(style.face);
      if (upright)
        out.Text(l.axes.left + size * 0.95, (l.plot.top + l.plot.bottom) / 2, *s.title, size, color,
                 EmfWriter::kCenter | EmfWriter::kBaseline, style.bold.value_or(true), face, 900);
      else
        out.Text((l.plot.left + l.plot.right) / 2, l.axes.bottom - size * 0.3, *s.title, size, color,
                 EmfWriter::kCenter | EmfWriter::kBaseline, style.bold.value_or(true), face);
    };
    // The vertical title stands at the outer left edge, turned by 900 tenths of a degree. Both are
    // centred on the plot, not on the picture.
    draw(vertical, true);
    draw(across, false);
  }

  // Ticks of an axis along x (vertical = false) or y at position `at` across the line at `base`.
  void Tick(bool alongY, double at, double base, std::int32_t mark, double length) {
    // Values outside the known marks draw nothing.
    if (mark == kTickNone || mark < kTickCross || mark > kTickOut) return;
    const double outer = (mark == kTickOut || mark == kTickCross) ? length : 0;
    const double inner = (mark == kTickIn || mark == kTickCross) ? length : 0;
    // Outwards is to the left of a vertical axis and down from a horizontal one, where y grows.
    // The line uses the pen the caller has set.
    if (alongY) out.Line(base - outer, at, base + inner, at);
    else out.Line(at, base + outer, at, base - inner);
  }

  // The value axis along y (column, line, area, scatter, bubble) or along x (bar).
  void ValueAxis(const AxisScale& v, bool horizontal, double crossAt, const Axis& axis, const std::u16string& format) {
    const double fs = SizeOf(axis);
    const RectD& p = l.plot;
    // Bounds the number of lines when a scale has very many units.
    const std::int32_t units = std::min(v.Units(), 1000);
    auto pos = [&](double value) {
      // On a scale from 0 to 50 the value 20 is at 0.4 of the length. The maximum has to exceed
      // the minimum.
      const double f = (value - v.minimum) / (v.maximum - v.minimum);
      return horizontal ? p.left + f * p.Width() : p.bottom - f * p.Height();
    };
    if (axis.GetMinorGridlines()) {
      out.SetNoBrush();
      out.SetPen(kMinorGridColor, 0.75);
      // There are five small steps to a unit; those that fall on a unit are left to the major
      // gridlines.
      for (std::int32_t i = 1; i < units * 5; ++i) {
        if (i % 5 == 0) continue;
        const double q = pos(v.minimum + i * v.unit / 5);
        if (horizontal) out.Line(q, p.top, q, p.bottom);
        else out.Line(p.left, q, p.right, q);
      }
    }
    if (axis.GetMajorGridlines()) {
      out.SetNoBrush();
      // Grid widths are stored in points, with 0.75 (one unit) as the default.
      out.SetPen(axis.Settings().gridColor.value_or(kGridColor), axis.Settings().gridWidth.value_or(0.75) * kPoint);
      for (std::int32_t i = 0; i <= units; ++i) {
        const double q = pos(v.minimum + i * v.unit);
        if (horizontal) out.Line(q, p.top, q, p.bottom);
        else out.Line(p.left, q, p.right, q);
      }
    }
    // Gridlines come before this test, so they remain when the axis itself is deleted.
    if (!AxisShown(axis)) return;
    Formatting line = FormattingOf(axis, std::nullopt, kAxisColor, 0.75 * kPoint);
    out.SetNoBrush();
    // With the axis line switched off its ticks are still drawn, so a pen is needed in both cases.
    if (line.line) out.SetPen(*line.line, line.lineWidth);
    else out.SetPen(kAxisColor, 0.75 * kPoint);
    const double base = crossAt;
    if (line.line) {
      if (horizontal) out.Line(p.left, base, p.right, base);
      else out.Line(base, p.top, base, p.bottom);
    }
    const double tick = kTickLength;
    for (std::int32_t i = 0; i <= units; ++i) {
      const double value = v.minimum + i * v.unit;
      const double q = pos(value);
      if (horizontal) Tick(false, q, base, axis.GetMajorTickMark(), tick);
      else Tick(true, q, base, axis.GetMajorTickMark(), tick);
      // The last unit mark has no interval after it, hence no small ticks.
      if (axis.GetMinorTickMark() != kTickNone && i < units)
        for (int k = 1; k < 5; ++k) {
          const double mq = pos(value + k * v.unit / 5);
          if (horizontal) Tick(false, mq, base, axis.GetMinorTickMark(), tick / 2);
          else Tick(true, mq, base, axis.GetMinorTickMark(), tick / 2);
        }
    }
    if (!AxisLabels(axis)) return;
    const bool outside = axis.Settings().majorTick == kTickOut || axis.Settings().majorTick == kTickCross;
    const double gap = (outside ? tick : 0) + fs * 0.15;
    for (std::int32_t i = 0; i <= units && i <= 100; ++i) {
      const double value = v.minimum + i * v.unit;
      const double q = pos(value);
      const std::u16string label = FormatNumber(value, format);
      // The baseline is put 0.35 of the text size below the tick, which centres the digits on it.
      if (horizontal) Text(q, p.bottom + gap, label, fs, EmfWriter::kCenter | EmfWriter::kTop, false, &axis);
      else Text(p.left - gap, q + fs * 0.35, label, fs, EmfWriter::kRight | EmfWriter::kBaseline, false, &axis);
    }
  }

  // The category axis along x (vertical = false) or along y (bar) at the position where values
  // are 0 (`base`).
  // Whether the points of lines and areas stand on the category ticks.
  bool OnTicks() const {
    const std::int32_t type = chart.GetChartType();
    // A single point has no interval between ticks, and the spacing would be divided by zero, so
    // it stays in the middle of its place.
    return (type == kLine || type == kArea) && !chart.valueAxis().Settings().betweenCategories && d.points > 1;
  }

  void CategoryAxis(std::size_t n, bool alongY, double base) {
    const Axis& axis = chart.categoryAxis();
    const double fs = SizeOf(axis);
    const RectD& p = l.plot;
    // An empty chart still gets one place, which keeps the spacing finite.
    if (n == 0) n = 1;
    // Categories on the ticks: n - 1 intervals, labels under the ticks.
    const bool onTicks = OnTicks();
    const double offset = onTicks ? 0 : 0.5;
    // Four categories on a width of 400 normally take 100 each, with the first label at 50. On the
    // ticks they span 3 intervals of about 133, and the first label stands at 0.
    const std::size_t intervals = onTicks ? n - 1 : n;
    const double step = (alongY ? p.Height() : p.Width()) / static_cast<double>(intervals);
    if (axis.GetMajorGridlines()) {
      out.SetNoBrush();
      out.SetPen(axis.Settings().gridColor.value_or(kGridColor), axis.Settings().gridWidth.value_or(0.75) * kPoint);
      for (std::size_t i = 0; i <= intervals && i <= 100000; ++i) {
        // Along y the categories count upwards, so the first one is at the bottom.
        if (alongY) out.Line(p.left, p.bottom - i * step, p.right, p.bottom - i * step);
        else out.Line(p.left + i * step, p.top, p.left + i * step, p.bottom);
      }
    }
    if (!AxisShown(axis)) return;
    Formatting line = FormattingOf(axis, std::nullopt, kAxisColor, 0.75 * kPoint);
    out.SetNoBrush();
    if (line.line) {
      out.SetPen(*line.line, line.lineWidth);
      if (alongY) out.Line(base, p.top, base, p.bottom);
      else out.Line(p.left, base, p.right, base);
    }
    const double tick = kTickLength;
    // Set again because the branch above is skipped when the line is off, and the ticks need a
    // pen.
    out.SetPen(line.line.value_or(kAxisColor), line.lineWidth);
    // Used above 100 categories to keep ticks about a text height apart. 1000 categories on 400
    // units with a text size of 10 have room for 44 ticks, so every 22nd is drawn.
    const std::size_t every = std::max<std::size_t>(1, n / std::max(1.0, (alongY ? p.Height() : p.Width()) / (fs * 0.9)));
    for (std::size_t i = 0; i <= intervals && i <= 100000; i += (n > 100 ? every : 1)) {
      if (alongY) Tick(true, p.bottom - i * step, alongY ? p.left : base, axis.GetMajorTickMark(), tick);
      else Tick(false, p.left + i * step, p.bottom, axis.GetMajorTickMark(), tick);
    }
    if (!AxisLabels(axis)) return;
    // Labels, thinned out where they would run into each other.
    const bool outside = axis.Settings().majorTick == kTickOut || axis.Settings().majorTick == kTickCross;
    const double gap = (outside ? tick : 0) + fs * 0.15;
    double widest = 0;
    for (std::size_t i = 0; i < d.categories.size() && i < n && i < 1000; ++i)
      widest = std::max(widest, TextWidth(d.categories[i], fs, FaceOf(chart, axis)));
    std::size_t stride = 1;
    // LayoutOf made the same test when it reserved the height for turned names. Turned names are
    // not thinned out.
    const bool turned = !alongY && TurnedLabels(widest, step, fs);
    if (!alongY && widest > 0 && !turned)
      stride = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(widest / std::max(step, 1e-9))));
    // Along y the text height decides. At size 10 and a step of 4, 11 / 4 rounds up to 3 and every
    // third name is shown. Along x it is the widest name divided by the step; the small lower
    // limit on the step avoids a division by zero.
    if (alongY) stride = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(fs * 1.1 / std::max(step, 1e-9))));
    for (std::size_t i = 0; i < n; i += stride) {
      // Places beyond the names are labelled with their number, from 1.
      std::u16string label = i < d.categories.size() ? d.categories[i] : Widen(std::to_string(i + 1).c_str());
      if (alongY)
        Text(p.left - gap, p.bottom - (i + offset) * step + fs * 0.35, label, fs, EmfWriter::kRight | EmfWriter::kBaseline,
             false, &axis);
      else if (turned)
        out.Text(p.left + (i + offset) * step + fs * 0.35, p.bottom + gap, label, fs,
                 axis.GetTextStyle().color.value_or(chart.chartArea().GetTextStyle().color.value_or(kTextColor)),
                 EmfWriter::kRight | EmfWriter::kTop, axis.GetTextStyle().bold.value_or(false), FaceOf(chart, axis), 450);
      else
        Text(p.left + (i + offset) * step, p.bottom + gap, label, fs, EmfWriter::kCenter | EmfWriter::kTop, false, &axis);
    }
  }

  // A point's marker in the series' symbol, size and fill (squares where the symbol is automatic).
  void Marker(double x, double y, std::uint32_t color, const chart::Marker& m) {
    if (m.symbol == chart::Marker::kNone) return;
    // The size is a diameter in points: 7 points give a radius of about 4.7 units. The lower limit
    // keeps tiny markers visible.
    const double r = std::max(1.5, m.size * kPoint / 2);
    // The marker's fill wins over the series' colour. Pen and brush are left changed, so a caller
    // must set its own again before it draws on.
    out.SetBrush(m.fill.value_or(color));
    out.SetNoPen();
    switch (m.symbol) {
      case chart::Marker::kCircle: out.Ellipse(x - r, y - r, x + r, y + r); break;
      case chart::Marker::kDiamond: {
        const PointD pts[] = {{x, y - r}, {x + r, y}, {x, y + r}, {x - r, y}};
        out.Polygon(pts);
        break;
      }
      case chart::Marker::kTriangle: {
        const PointD pts[] = {{x, y - r}, {x + r, y + r}, {x - r, y + r}};
        out.Polygon(pts);
        break;
      }
      // Symbols without a shape of their own here are drawn as squares.
      default: out.Rectangle(x - r, y - r, x + r, y + r); break;
    }
  }

  // Column, bar, line and area charts.
  void CategoryChart() {
    const std::int32_t type = chart.GetChartType();
    const std::int32_t grouping = Grouping(chart);
    const bool horizontal = type == kBar;
    // Taken from the layout, so that the numbers measured there are the ones drawn.
    const AxisScale v = l.value;
    const RectD& p = l.plot;
    const std::size_t n = std::max<std::size_t>(1, d.points);
    auto pos = [&](double value) {
      // Values beyond the axis limits are held at the edge of the plot, so shapes end there and do
      // not run over the labels.
      const double f = (std::clamp(value, v.minimum, v.maximum) - v.minimum) / (v.maximum - v.minimum);
      return horizontal ? p.left + f * p.Width() : p.bottom - f * p.Height();
    };
    Formatting plotFill = FormattingOf(chart.plotArea(), std::nullopt, std::nullopt, 1);
    // The plot's fill goes first; drawn later it would hide the gridlines.
    if (plotFill.fill || plotFill.line) {
      Apply(out, plotFill);
      out.Rectangle(p.left, p.top, p.right, p.bottom);
    }
    // On an axis from 10 to 50 this is the clamped position of 10, so bars start at the plot's
    // edge.
    const double zero = pos(0);
    ValueAxis(v, horizontal, horizontal ? p.bottom : p.left, chart.valueAxis(), AxisFormat(chart.valueAxis(), d, Grouping(chart) == 2));
    // Totals per category for 100 % stacking.
    std::vector<double> totals;
    if (grouping == 2) {
      // Absolute values are added, so 30 and -10 make 40 and are drawn as 0.75 and -0.25.
      totals.assign(n, 0);
      for (const SeriesData& s : d.series)
        for (std::size_t k = 0; k < s.values.size() && k < n; ++k)
          if (s.values[k]) totals[k] += std::abs(*s.values[k]);
    }
    auto scaled = [&](std::size_t k, double value) {
      if (grouping != 2) return value;
      // A category whose values are zero or missing has no total to divide by and shows nothing.
      return totals[k] > 0 ? value / totals[k] : 0.0;
    };
    const double step = (horizontal ? p.Height() : p.Width()) / static_cast<double>(n);
    const bool onTicks = OnTicks();
    const double tickStep = (horizontal ? p.Height() : p.Width()) / static_cast<double>(std::max<std::size_t>(1, n - 1));
    const std::size_t count = d.series.size();
    if (type == kColumn || type == kBar) {
      // Positive and negative values pile up separately from zero: 5, -2 and 3 cover 0 to 5, 0 to
      // -2 and 5 to 8.
      std::vector<double> up(n, 0), down(n, 0);
      // Bars of a group overlap by the overlap, groups stand the gap width apart (both in bars).
      const double slots = grouping == 0 ? static_cast<double>(std::max<std::size_t>(1, count)) : 1.0;
      const double overlap = grouping == 0 ? chart.Settings().overlap : 0.0;
      const double gapWidth = chart.Settings().gapWidth;
      // A place holds the bars less their overlaps plus one gap, all in bar widths. With a step of
      // 100, two series, no overlap and a gap of 1.5, a bar is 100 / 3.5, about 28.6 wide. Half
      // the gap, 21.4, comes first, so the bars cover 21.4 to 50 and 50 to 78.6. The lower limit
      // keeps extreme settings from dividing by zero or less.
      const double barWidth = step / std::max(0.1, slots - (slots - 1) * overlap + gapWidth);
      const bool vary = VariesColors(chart) && count == 1;
      std::vector<std::pair<PointD, std::u16string>> labels;
      for (std::size_t i = 0; i < count; ++i) {
        const Formatting f = SeriesFormatting(i, false);
        Apply(out, f);
        const SeriesData& s = d.series[i];
        const SeriesSettings& settings = s.series->Settings();
        for (std::size_t k = 0; k < s.values.size() && k < n; ++k) {
          if (!s.values[k]) continue;
          const auto own = settings.pointFills.find(static_cast<std::int32_t>(k));
          // A point's own fill comes first, then the palette colour by point where a single series
          // varies its colours.
          if (own != settings.pointFills.end() || vary) {
            Formatting pf = f;
            pf.fill = own != settings.pointFills.end() ? own->second : AutomaticColor(chart, k);
            Apply(out, pf);
          } else if (k > 0 && (settings.pointFills.count(static_cast<std::int32_t>(k - 1)) || vary)) {
            Apply(out, f);
          }
          const double value = scaled(k, *s.values[k]);
          double from = 0, to = value;
          if (grouping != 0) {
            // A reference, so that the new end is stored as the start of the next series in this
            // category.
            double& acc = value >= 0 ? up[k] : down[k];
            from = acc;
            to = acc + value;
            acc = to;
          }
          // Half the gap on either side of the group.
          const double slot = grouping == 0 ? static_cast<double>(i) : 0.0;
          const double lo = k * step + barWidth * gapWidth / 2 + slot * barWidth * (1 - overlap), hi = lo + barWidth;
          // Points with a colour of their own are painted plain.
          if (Shaded(i) && own == settings.pointFills.end() && !vary) {
            if (horizontal) ShadedRectangle(pos(from), p.bottom - hi, pos(to), p.bottom - lo, f);
            else ShadedRectangle(p.left + lo, pos(to), p.left + hi, pos(from), f);
            // The shading has left the writer with the last band's brush or the outline's pen, so
            // the series' formatting is put back.
            Apply(out, f);
          } else if (horizontal) {
            out.Rectangle(pos(from), p.bottom - hi, pos(to), p.bottom - lo);
          } else {
            out.Rectangle(p.left + lo, pos(to), p.left + hi, pos(from));
          }
          // Labels are collected and drawn after the bars, or a neighbouring bar could cover them.
          // They show the original number, also in a 100 % stack.
          if (settings.labels.value) {
            const std::u16string text = FormatNumber(*s.values[k], LabelFormat(*s.series));
            if (horizontal) labels.push_back({{pos(to), p.bottom - (lo + hi) / 2}, text});
            else labels.push_back({{p.left + (lo + hi) / 2, pos(to)}, text});
          }
        }
      }
      // Value labels outside the bars' ends.
      const TextStyle style = count > 0 ? d.series[0].series->Settings().labels.text : TextStyle{};
      // The text style of the first series' labels serves for all of them.
      for (const auto& [at, text] : labels) {
        const double ls = style.size > 0 ? style.size * kPoint : SizeOf(chart.chartArea());
        if (horizontal) Text(at.x + ls * 0.3, at.y + ls * 0.35, text, ls, EmfWriter::kLeft | EmfWriter::kBaseline);
        else Text(at.x, at.y - ls * 0.3, text, ls, EmfWriter::kCenter | EmfWriter::kBaseline);
      }
    } else {
      // Lines and areas: points at the middle of their category, or on the category ticks where
      // the value axis crosses at the categories' middles. Areas that overlap are drawn last series
      // first, so that the first stands in front.
      std::vector<double> acc(n, 0);
      const bool markers = type == kLine && chart.GetChartSubType() >= 3;
      const bool reversed = type == kArea && grouping == 0;
      for (std::size_t j = 0; j < count; ++j) {
        const std::size_t i = reversed ? count - 1 - j : j;
        const SeriesData& s = d.series[i];
        std::vector<PointD> pts;
        // Copied before this series is added, because the old sums form the lower edge of its
        // area.
        std::vector<double> below = acc;
        for (std::size_t k = 0; k < s.values.size() && k < n; ++k) {
          double value = s.values[k] ? scaled(k, *s.values[k]) : 0;
          // In an ungrouped line chart a missing value breaks the line: the run so far is drawn
          // and a new one begins. In stacks and areas it counts as 0, which keeps one point for
          // each category.
          if (!s.values[k] && type == kLine && grouping == 0) {
            if (pts.size() >= 2) {
              Formatting f = SeriesFormatting(i, true);
              if (f.line) { out.SetNoBrush(); out.SetPen(*f.line, f.lineWidth); out.Polyline(Smoothed(pts, s.series->Settings().smooth)); }
            }
            pts.clear();
            continue;
          }
          if (grouping != 0) {
            acc[k] += value;
            value = acc[k];
          }
          pts.push_back({onTicks ? p.left + k * tickStep : p.left + (k + 0.5) * step, pos(value)});
        }
        if (type == kArea && !pts.empty()) {
          std::vector<PointD> poly = pts;
          // Goes back along the lower edge from right to left, so that the outline does not cross
          // itself. A point's index is also its category's index here, since gaps are not skipped
          // for areas.
          for (std::size_t k = pts.size(); k-- > 0;) poly.push_back({pts[k].x, grouping != 0 ? pos(below[k]) : zero});
          const Formatting f = SeriesFormatting(i, false);
          if (Shaded(i)) {
            ShadedPolygon(poly, f);
          } else {
            Apply(out, f);
            out.Polygon(poly);
          }
        } else if (pts.size() >= 2) {
          Formatting f = SeriesFormatting(i, true);
          if (f.line) {
            out.SetNoBrush();
            out.SetPen(*f.line, f.lineWidth);
            out.Polyline(Smoothed(pts, s.series->Settings().smooth));
          }
        }
        if (markers) {
          const Formatting f = SeriesFormatting(i, true);
          for (const PointD& q : pts) Marker(q.x, q.y, f.line.value_or(AutomaticColor(chart, i)), s.series->Settings().marker);
        }
      }
    }
    // Drawn after the series, so that the axis line stays visible over bars and areas.
    CategoryAxis(n, horizontal, horizontal ? pos(0) : zero);
  }

  // Finds the extent of both directions in a first pass and places the points in a second. Unlike
  // the category charts it works out its own scales, because the x axis is numeric too.
  void ScatterChart() {
    const bool bubble = chart.GetChartType() == kBubble;
    const std::int32_t sub = chart.GetChartSubType();
    const RectD& p = l.plot;
    Range xr, yr;
    double maxSize = 0;
    for (const SeriesData& s : d.series) {
      for (std::size_t k = 0; k < s.values.size(); ++k) {
        if (!s.values[k]) continue;
        yr.Add(*s.values[k]);
        // A point without an x value stands at its position, counted from 1.
        xr.Add(k < s.x.size() && s.x[k] ? *s.x[k] : static_cast<double>(k + 1));
        if (k < s.sizes.size() && s.sizes[k]) maxSize = std::max(maxSize, std::abs(*s.sizes[k]));
      }
    }
    // Without data both axes run over 0 to 1. The y scale may be stretched to include 0; the x
    // scale stays close to its data.
    const AxisScale ys = ValueScale(yr.any ? yr.low : 0, yr.any ? yr.high : 1, LimitsOf(chart.valueAxis(), true));
    const AxisScale xs = ValueScale(xr.any ? xr.low : 0, xr.any ? xr.high : 1, LimitsOf(chart.categoryAxis(), false));
    auto px = [&](double x) { return p.left + (x - xs.minimum) / (xs.maximum - xs.minimum) * p.Width(); };
    auto py = [&](double y) { return p.bottom - (y - ys.minimum) / (ys.maximum - ys.minimum) * p.Height(); };
    Formatting plotFill = FormattingOf(chart.plotArea(), std::nullopt, std::nullopt, 1);
    if (plotFill.fill || plotFill.line) {
      Apply(out, plotFill);
      out.Rectangle(p.left, p.top, p.right, p.bottom);
    }
    ValueAxis(ys, false, p.left, chart.valueAxis(), AxisFormat(chart.valueAxis(), d, Grouping(chart) == 2));
    // The X axis: numbers like the value axis, along the bottom.
    const Axis& xAxis = chart.categoryAxis();
    if (xAxis.GetMajorGridlines()) {
      out.SetNoBrush();
      out.SetPen(xAxis.Settings().gridColor.value_or(kGridColor), xAxis.Settings().gridWidth.value_or(0.75) * kPoint);
      for (std::int32_t i = 0; i <= xs.Units() && i <= 100; ++i) out.Line(px(xs.minimum + i * xs.unit), p.top, px(xs.minimum + i * xs.unit), p.bottom);
    }
    if (AxisShown(xAxis)) {
      const double xf = SizeOf(xAxis);
      Formatting line = FormattingOf(xAxis, std::nullopt, kAxisColor, 0.75 * kPoint);
      out.SetNoBrush();
      out.SetPen(line.line.value_or(kAxisColor), line.lineWidth);
      if (line.line) out.Line(p.left, p.bottom, p.right, p.bottom);
      // A linked format is not applied to the x numbers; they then appear in general form.
      const std::u16string format = xAxis.Settings().format.sourceLinked ? std::u16string() : xAxis.Settings().format.code;
      for (std::int32_t i = 0; i <= xs.Units() && i <= 100; ++i) {
        const double q = px(xs.minimum + i * xs.unit);
        Tick(false, q, p.bottom, xAxis.GetMajorTickMark(), kTickLength);
        if (AxisLabels(xAxis))
          Text(q, p.bottom + xf * 0.5, FormatNumber(xs.minimum + i * xs.unit, format), xf, EmfWriter::kCenter | EmfWriter::kTop,
               false, &xAxis);
      }
    }
    // The largest bubble has a radius of an eighth of the plot's shorter side.
    const double maxRadius = std::min(p.Width(), p.Height()) * 0.125;
    for (std::size_t i = 0; i < d.series.size(); ++i) {
      const SeriesData& s = d.series[i];
      std::vector<PointD> pts;
      for (std::size_t k = 0; k < s.values.size(); ++k) {
        if (!s.values[k]) continue;
        const double x = k < s.x.size() && s.x[k] ? *s.x[k] : static_cast<double>(k + 1);
        pts.push_back({px(x), py(*s.values[k])});
        if (bubble) {
          const double size = k < s.sizes.size() && s.sizes[k] ? std::abs(*s.sizes[k]) : 0;
          // The root makes the area follow the size. With a largest size of 100 and a greatest
          // radius of 30, a size of 25 gets a radius of 15, a quarter of the area. Missing or zero
          // sizes still show as a dot.
          const double r = maxSize > 0 ? std::max(1.0, std::sqrt(size / maxSize) * maxRadius) : 1.0;
          Apply(out, SeriesFormatting(i, false));
          out.Ellipse(pts.back().x - r, pts.back().y - r, pts.back().x + r, pts.back().y + r);
        }
      }
      if (bubble) continue;
      // Missing values were not added to the points, so the line runs straight across a gap.
      if ((sub == 1 || sub == 2) && pts.size() >= 2) {
        Formatting f = SeriesFormatting(i, true);
        if (f.line) {
          out.SetNoBrush();
          out.SetPen(*f.line, f.lineWidth);
          out.Polyline(Smoothed(pts, s.series->Settings().smooth));
        }
      }
      if (sub != 1)
        for (const PointD& q : pts) Marker(q.x, q.y, SeriesFormatting(i, true).line.value_or(AutomaticColor(chart, i)), s.series->Settings().marker);
    }
  }

  // A position on a circle, counted in whole turns clockwise from the top: 0.25 is the rightmost
  // point. The cosine is subtracted because y grows downwards.
  static PointD OnCircle(double cx, double cy, double r, double turn) {
    const double a = turn * 2 * std::numbers::pi;
    return {cx + r * std::sin(a), cy - r * std::cos(a)};
  }

  // Pie and doughnut charts: slices clockwise from the top.
  void RoundChart() {
    const bool doughnut = chart.GetChartType() == kDoughnut;
    const bool exploded = chart.GetChartSubType() == 1;
    const RectD& p = l.plot;
    const double cx = (p.left + p.right) / 2, cy = (p.top + p.bottom) / 2;
    // How far slices move out, as a fraction of the radius.
    const double explosion = exploded ? std::clamp(chart.Settings().explosion, 0.0, 4.0) : 0.0;
    // A tilted pie is half as high as wide and shows a side a tenth of its width deep.
    const bool tilted = chart.Settings().tilted && !doughnut;
    const double tilt = tilted ? 0.5 : 1.0;
    // Leaves room for the shift: with half a width of 100 and an explosion of 0.25 the radius is
    // 80, and slices moved by 20 just reach the edge.
    double radius = p.Width() / 2 / (1 + explosion);
    // A tilted pie is low and wide, so it is fitted into the whole area and not the square. Its
    // height is one radius for the flattened circle plus 0.2 for the side.
    if (tilted) radius = std::min(l.axes.Width() / 2, l.axes.Height() / (2 * tilt + 0.2)) / (1 + explosion);
    const double depth = tilted ? radius * 0.2 : 0.0;
    struct Slice {
      std::vector<PointD> poly;
      Formatting f;
      bool shaded;
    };
    std::vector<Slice> slices;
    const std::size_t rings = doughnut ? std::max<std::size_t>(1, std::min<std::size_t>(d.series.size(), 100)) : 1;
    for (std::size_t ring = 0; ring < rings && ring < d.series.size(); ++ring) {
      const SeriesData& s = d.series[ring];
      double total = 0;
      for (const auto& v : s.values)
        if (v && *v > 0) total += *v;
      if (total <= 0) continue;
      // The rings share the outer half of the radius, the first series outermost. Two rings at
      // radius 100 cover 100 to 75 and 75 to 50.
      const double outer = doughnut ? radius * (1.0 - 0.5 * ring / rings) : radius;
      const double inner = doughnut ? radius * (1.0 - 0.5 * (ring + 1) / rings) : 0;
      double at = 0;
      for (std::size_t k = 0; k < s.values.size(); ++k) {
        // Negative, zero and missing values take no slice, in step with the total above, so the
        // shares add up to a full turn.
        if (!s.values[k] || *s.values[k] <= 0) continue;
        const double share = *s.values[k] / total;
        // The middle of the slice gives the direction in which it is moved out and in which its
        // label stands.
        const double mid = at + share / 2;
        double ox = 0, oy = 0;
        if (exploded) {
          const PointD o = OnCircle(0, 0, radius * explosion, mid);
          ox = o.x, oy = o.y;
        }
        // One straight piece for about 2 degrees: a quarter of the circle has 45. Two is the
        // least, so that thin slices still have an area.
        const int steps = std::max(2, static_cast<int>(std::ceil(share * 180)));
        std::vector<PointD> poly;
        poly.reserve(2 * steps + 4);
        for (int j = 0; j <= steps; ++j) poly.push_back(OnCircle(cx + ox, cy + oy, outer, at + share * j / steps));
        // A ring segment returns along the inner arc; a pie slice closes through the centre.
        if (inner > 0)
          for (int j = steps; j >= 0; --j) poly.push_back(OnCircle(cx + ox, cy + oy, inner, at + share * j / steps));
        else
          poly.push_back({cx + ox, cy + oy});
        Formatting f = FormattingOf(*s.series, AutomaticColor(chart, k), kWhite, 0.75 * kPoint);
        const auto& fills = s.series->Settings().pointFills;
        const auto own = fills.find(static_cast<std::int32_t>(k));
        // The point's own fill has precedence over the automatic colour and over the fill of the
        // series.
        if (own != fills.end()) f.fill = own->second;
        else if (VariesColors(chart) || !PlainColor(*s.series, kFillColor)) f.fill = AutomaticColor(chart, k);
        if (tilted) {
          // Flattens the slice around the centre and lifts it by half the depth, so that top and
          // side together remain centred. The slice is stored and not drawn yet, because the sides
          // have to go under the tops.
          for (PointD& q : poly) q.y = cy - depth / 2 + (q.y - cy) * tilt;
          slices.push_back({poly, f, chart.Settings().shadedFills && own == fills.end()});
        } else if (chart.Settings().shadedFills && own == fills.end()) {
          ShadedPolygon(poly, f);
        } else {
          Apply(out, f);
          out.Polygon(poly);
        }
        const DataLabels& labels = s.series->Settings().labels;
        if (labels.value || labels.percent || labels.category) {
          // The text joins what is switched on with "; ", in the order category, value, share:
          // "North; 12; 25%".
          std::u16string text;
          if (labels.category && k < d.categories.size()) text = d.categories[k];
          if (labels.value) text += (text.empty() ? u"" : u"; ") + FormatNumber(*s.values[k], LabelFormat(*s.series));
          if (labels.percent) {
            const std::u16string& code = labels.format.sourceLinked || labels.format.code.empty() ? std::u16string(u"0%") : labels.format.code;
            text += (text.empty() ? u"" : u"; ") + FormatNumber(share, code);
          }
          const double ls = labels.text.size > 0 ? labels.text.size * kPoint : SizeOf(chart.chartArea());
          // In a ring the label stands midway between the arcs, in a pie at 65 % of the radius.
          const PointD c = OnCircle(cx + ox, cy + oy, inner > 0 ? (inner + outer) / 2 : outer * 0.65, mid);
          const std::uint32_t color = labels.text.color.value_or(kTextColor);
          out.Text(c.x, c.y + ls * 0.35, text, ls, color, EmfWriter::kCenter | EmfWriter::kBaseline, labels.text.bold.value_or(false),
                   labels.text.face.empty() ? std::u16string_view(chart.Settings().face) : std::u16string_view(labels.text.face));
        }
        // The next slice starts where this one ends, whether or not it was moved out.
        at += share;
      }
    }
    // A tilted pie: the sides first (each slice's arc let down by the depth, darker), then the tops.
    for (const Slice& slice : slices) {
      if (!slice.f.fill) continue;
      std::vector<PointD> side = slice.poly;
      // The outline is followed by itself in reverse, shifted down by the depth, which gives one
      // closed shape for the side.
      for (auto it = slice.poly.rbegin(); it != slice.poly.rend(); ++it) side.push_back({it->x, it->y + depth});
      out.SetBrush(Toned(*slice.f.fill, 1.0, 0.7));
      out.SetNoPen();
      out.Polygon(side);
    }
    // Tops are drawn after the sides of all slices, or a neighbour's side would lie over them.
    for (const Slice& slice : slices) {
      if (slice.shaded) {
        ShadedPolygon(slice.poly, slice.f);
      } else {
        Apply(out, slice.f);
        out.Polygon(slice.poly);
      }
    }
  }
};

}  // namespace

std::int32_t AxisScale::Units() const {
  // Written so that NaN fails the test too. One unit keeps loops and divisions of the callers
  // defined.
  if (!(unit > 0)) return 1;
  // Rounded and not cut off, since a span of 0.3 by 0.1 can come out just under 3.
  return static_cast<std::int32_t>(std::lround((maximum - minimum) / unit));
}

// Chooses the ends and step of an axis: limits that are given are kept, the others move outwards
// to a multiple of the step. Steps are 1, 2 or 5 times a power of ten, the smallest that stays
// within the allowed number of units. Data close to an automatic end gets one more unit of room
// there, except where that end is 0.
AxisScale ValueScale(double low, double high, const ScaleLimits& limits) {
  if (!std::isfinite(low)) low = 0;
  if (!std::isfinite(high)) high = 0;
  if (low > high) std::swap(low, high);
  // Keeps the difference of the two finite; near the ends of the double range it would overflow.
  low = std::clamp(low, -1e300, 1e300);
  high = std::clamp(high, -1e300, 1e300);
  const bool autoMin = !limits.minimum, autoMax = !limits.maximum;
  double lo = autoMin ? low : *limits.minimum, hi = autoMax ? high : *limits.maximum;
  if (!std::isfinite(lo)) lo = low;
  if (!std::isfinite(hi)) hi = high;
  // Values wide apart reach to zero.
  if (limits.towardZero) {
    // 0 is included when the data spreads over at least a sixth of its highest value. 50 to 100
    // starts at 0, while 90 to 100 does not, as 90 is above 83.3. The next line mirrors this for
    // negative data.
    if (autoMin && lo > 0 && hi > 0 && lo <= hi * 5.0 / 6.0) lo = 0;
    if (autoMax && lo < 0 && hi < 0 && hi >= lo * 5.0 / 6.0) hi = 0;
  }
  // Given limits can be in reverse order or clash with the data on the other side.
  if (lo > hi) std::swap(lo, hi);
  if (!(hi > lo)) {
    // One value: a unit around it (from 0 where it is positive).
    if (lo == 0) return {0, 1, limits.unit && *limits.unit > 0 ? std::min(*limits.unit, 1.0) : 0.2};
    // A single 7 gives 0 to 7, or 7 to 14 when the minimum is fixed at 7. Negative values are
    // handled the same way towards 0.
    if (lo > 0) autoMin ? lo = 0 : hi = lo + std::abs(lo);
    else autoMax ? hi = 0 : lo = hi - std::abs(hi);
  }
  // A given unit is used only if it makes no more than 100 steps; otherwise the automatic choice
  // below applies.
  if (limits.unit && *limits.unit > 0 && (hi - lo) / *limits.unit <= 100) {
    const double u = *limits.unit;
    // The small tolerance absorbs rounding: 0.3 / 0.1 is slightly under 3 in doubles, and a plain
    // floor would start the axis a whole unit too low.
    double a = autoMin ? std::floor(lo / u + 1e-9) * u : lo, b = autoMax ? std::ceil(hi / u - 1e-9) * u : hi;
    // Fixed ends can meet or cross once rounded, and a span of at least one unit is needed.
    if (b <= a) b = a + u;
    if (autoMin && a != 0 && (b - low) / (b - a) > 20.0 / 21.0) a -= u;
    if (autoMax && b != 0 && (high - a) / (b - a) > 20.0 / 21.0) b += u;
    return {a, b, u};
  }
  const int kMaxUnits = std::clamp(limits.maxUnits, 1, 10);
  const double span = hi - lo;
  // The power of ten at or below the ideal step. For 0 to 43 in 10 units the ideal is 4.3, so the
  // magnitude is 1 and the first step tried is 5.
  double magnitude = std::pow(10.0, std::floor(std::log10(span / kMaxUnits)));
  // A span too small for a power of ten to represent makes one single unit.
  if (!(magnitude > 0) || !std::isfinite(magnitude)) return {lo, hi, span};
  int step = 0;  // 1, 2, 5 times the magnitude
  {
    const double n = span / kMaxUnits / magnitude;
    step = n <= 1 ? 0 : n <= 2 ? 1 : n <= 5 ? 2 : 3;
    // An ideal step above 5 magnitudes moves on to 1 of the next power.
    if (step == 3) magnitude *= 10, step = 0;
  }
  for (int round = 0; round < 40; ++round) {
    static constexpr double kSteps[3] = {1, 2, 5};
    const double u = kSteps[step] * magnitude;
    double a = autoMin ? std::floor(lo / u + 1e-9) * u : lo;
    double b = autoMax ? std::ceil(hi / u - 1e-9) * u : hi;
    // Data within 1/21 of an end of the axis: one more unit there.
    if (autoMin && a != 0 && (b - low) / (b - a) > 20.0 / 21.0) a -= u;
    // Continuing with 0 to 43: the end rounds to 45, and 43 / 45 = 0.956 exceeds 20/21 = 0.952, so
    // it becomes 50. That is 10 units of 5 and is accepted.
    if (autoMax && b != 0 && (high - a) / (b - a) > 20.0 / 21.0) b += u;
    if ((b - a) / u <= kMaxUnits + 1e-9) return {a, b, u};
    // The added room can exceed the limit; then the next step in the row 1, 2, 5, 10 is tried.
    if (++step == 3) step = 0, magnitude *= 10;
  }
  return {lo, hi, span};
}

std::u16string AxisNumber(double v) {
  // Sums of steps leave tiny remainders near 0, which would otherwise print in exponent form.
  if (std::abs(v) < 1e-12) v = 0;
  char buffer[64];
  // Ten significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3.
  std::snprintf(buffer, sizeof buffer, "%.10g", v);
  // snprintf follows the C locale of the process, which the program never changes; mend a comma
  // all the same.
  for (char* c = buffer; *c; ++c)
    if (*c == ',') *c = '.';
  return Widen(buffer);
}

namespace {

std::u16string Ascii(const std::string& s) { return {s.begin(), s.end()}; }

// A date of a 1900-based serial day (day 60 is the 29 February 1900 that never was).
void SerialDate(double serial, int& year, int& month, int& day) {
  // The fraction, the time of day, is dropped. The upper limit is 31 December 9999.
  long n = static_cast<long>(std::floor(std::clamp(serial, 1.0, 2958465.0)));
  // Takes the day that did not exist out of the count. Serial 60 itself is not moved and gives 1
  // March 1900, the same as 61.
  if (n >= 61) --n;
  // Days since 1 January 1970, then the civil date of a day count from 1 March of year 0.
  const long z = n - 25568 + 719468;
  // An era is 400 years or 146097 days, after which the calendar repeats. Years start in March, so
  // the leap day is the last of its year. Serial 25569 gives z = 719468, era 4, day 135080 in it
  // and year 369: 1 January 1970.
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the March-based year before, hence the extra 1.
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

// One section of a format code (no ';').
std::u16string FormatSection(double v, std::u16string_view code, bool withSign) {
  // Literals and placeholders, with quoting, escapes, brackets and fills taken out.
  std::u16string prefix, suffix, number;
  // Literals before the first digit placeholder go to the prefix and those after it to the suffix.
  // The first date letter switches the section to a date.
  bool seenDigits = false, percent = false, date = false;
  std::u16string dateCode;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char16_t c = code[i];
    std::u16string literal;
    if (c == u'"') {
      const std::size_t end = code.find(u'"', i + 1);
      literal = std::u16string(code.substr(i + 1, (end == std::u16string_view::npos ? code.size() : end) - i - 1));
      // A quote that is not closed takes in the rest of the code.
      i = end == std::u16string_view::npos ? code.size() : end;
    } else if (c == u'\\' && i + 1 < code.size()) {
      literal = code[++i];
    } else if (c == u'[') {
      const std::size_t end = code.find(u']', i);
      // Bracketed parts such as colours or conditions are skipped with their content.
      i = end == std::u16string_view::npos ? code.size() : end;
      continue;
    } else if (c == u'_' && i + 1 < code.size()) {
      ++i;
      // An underscore asks for the width of the next character; one space stands for it.
      literal = u" ";
    } else if (c == u'*' && i + 1 < code.size()) {
      ++i;
      continue;
    } else if (c == u'0' || c == u'#' || c == u'?' || ((c == u'.' || c == u',') && (seenDigits || (i + 1 < code.size() && (code[i + 1] == u'0' || code[i + 1] == u'#'))))) {
      if (!suffix.empty() && seenDigits) {  // digits after a literal: the literal belongs inside
        number += suffix;
        suffix.clear();
      }
      number.push_back(c);
      seenDigits = true;
      continue;
    } else if (c == u'%') {
      // The sign keeps its place in the text, and the flag multiplies the value later.
      percent = true;
      literal = u"%";
    } else if (c == u'y' || c == u'Y' || c == u'm' || c == u'M' || c == u'd' || c == u'D') {
      date = true;
      // Setting bit 0x20 lowers an ASCII letter, so "YYYY" and "yyyy" are alike.
      dateCode.push_back(static_cast<char16_t>(c | 0x20));
      continue;
    } else if (date && (c == u'/' || c == u'-' || c == u' ' || c == u'.' || c == u',')) {
      // Separators belong to the date only once a date letter has been seen; earlier ones are
      // plain text or part of a number.
      dateCode.push_back(c);
      continue;
    } else {
      literal = c;
    }
    if (date) {
      dateCode += u"\x01" + literal;
      continue;
    }
    (seenDigits ? suffix : prefix) += literal;
  }
  if (date) {
    int y = 0, m = 0, d = 0;
    SerialDate(v, y, m, d);
    static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::u16string out;
    for (std::size_t i = 0; i < dateCode.size();) {
      const char16_t c = dateCode[i];
      if (c == u'\x01') {
        ++i;
        continue;
      }
      // Runs of one letter select the form. "d mmm yy" for serial 25569 gives "1", "Jan" and "70",
      // with the spaces copied between them.
      std::size_t n = 1;
      while (i + n < dateCode.size() && dateCode[i + n] == c) ++n;
      char buffer[16];
      if (c == u'y') std::snprintf(buffer, sizeof buffer, n <= 2 ? "%02d" : "%04d", n <= 2 ? y % 100 : y);
      else if (c == u'm') n >= 3 ? std::snprintf(buffer, sizeof buffer, "%s", kMonths[(m + 11) % 12]) : std::snprintf(buffer, sizeof buffer, n == 2 ? "%02d" : "%d", m);
      else if (c == u'd') std::snprintf(buffer, sizeof buffer, n == 2 ? "%02d" : "%d", d);
      else buffer[0] = static_cast<char>(c), buffer[1] = 0;
      if (c == u'y' || c == u'm' || c == u'd') out += Ascii(buffer);
      else out += std::u16string(n, c);
      i += n;
    }
    return prefix + out + suffix;
  }
  // Done before rounding, so that the decimals apply to the percentage: 0.1234 with "0.0%" gives
  // "12.3%".
  if (percent) v *= 100;
  // A section without digit placeholders is pure text, and the number itself does not appear.
  if (!seenDigits) return (withSign && v < 0 ? u"-" : u"") + prefix + suffix;
  const std::size_t point = number.find(u'.');
  int decimals = 0;
  if (point != std::u16string::npos)
    for (std::size_t i = point + 1; i < number.size(); ++i)
      if (number[i] == u'0' || number[i] == u'#' || number[i] == u'?') ++decimals;
  const std::u16string integerPart = number.substr(0, point);
  // A comma anywhere among the integer places turns on groups of three.
  const bool grouping = integerPart.find(u',') != std::u16string::npos;
  int minInteger = 0;
  for (char16_t c : integerPart) minInteger += c == u'0' ? 1 : 0;
  // Optional decimals (#) are dropped where they would end in zeros.
  int required = 0;
  if (point != std::u16string::npos)
    for (std::size_t i = point + 1; i < number.size(); ++i)
      if (number[i] == u'0') ++required;
  char buffer[400];
  // The absolute value is printed and the sign added at the end, in front of the prefix. 1234.5
  // with "#,##0.0#" prints "1234.50", loses the optional zero and is grouped to "1,234.5". The
  // largest double with 30 decimals fits the buffer.
  std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(decimals, 0, 30), std::abs(v));
  std::string digits = buffer;
  std::string whole = digits.substr(0, digits.find('.'));
  std::string fraction = digits.find('.') == std::string::npos ? "" : digits.substr(digits.find('.') + 1);
  while (static_cast<int>(fraction.size()) > required && !fraction.empty() && fraction.back() == '0') fraction.pop_back();
  // Without a "0" before the point no leading zero is shown: 0.5 with "#.00" gives ".50".
  if (whole == "0" && minInteger == 0) whole.clear();
  while (static_cast<int>(whole.size()) < minInteger) whole.insert(whole.begin(), '0');
  if (grouping)
    for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(static_cast<std::size_t>(at), 1, ',');
  std::string text = whole + (fraction.empty() ? "" : "." + fraction);
  // Judged on the rounded text, so -0.004 with "0.00" shows "0.00" without a minus sign.
  const bool zero = text.find_first_not_of("0.,") == std::string::npos;
  const bool negative = v < 0 && !zero;
  return (withSign && negative ? u"-" : u"") + prefix + Ascii(text) + suffix;
}

}  // namespace

// Picks the section of the code that fits the sign of the value and hands it to FormatSection, or
// uses the general form where the section is empty or says so.
std::u16string FormatNumber(double v, std::u16string_view code) {
  if (!std::isfinite(v)) return AxisNumber(v);
  // Up to three sections: positive;negative;zero (a negative section writes its own sign).
  std::vector<std::u16string_view> sections;
  std::size_t start = 0;
  bool quoted = false;
  // Runs one step past the end to close the last section, so even an empty code yields one.
  // Semicolons in quotes or after a backslash do not split.
  for (std::size_t i = 0; i <= code.size(); ++i) {
    if (i < code.size() && code[i] == u'"') quoted = !quoted;
    if (i == code.size() || (!quoted && code[i] == u';' && (i == 0 || code[i - 1] != u'\\'))) {
      sections.push_back(code.substr(start, i - start));
      start = i + 1;
    }
  }
  std::u16string_view section = sections.empty() ? std::u16string_view() : sections[0];
  bool withSign = true;
  // "0.0;(0.0)" turns -2.5 into "(2.5)": the second section supplies the brackets, and no minus
  // sign is added.
  if (v < 0 && sections.size() >= 2) section = sections[1], withSign = false;
  else if (v == 0 && sections.size() >= 3) section = sections[2];
  std::u16string lower;
  for (char16_t c : section) lower.push_back(c < 0x80 ? static_cast<char16_t>(std::tolower(c)) : c);
  if (lower.empty() || lower == u"general" || lower == u"@") {
    const std::u16string n = AxisNumber(withSign ? v : std::abs(v));
    return n;
  }
  if (lower.find(u"general") != std::u16string::npos) {
    // "General" inside literals: the number in General form with the rest as it stands.
    const std::size_t at = lower.find(u"general");
    // The text on either side is run through the section formatter for its quotes and escapes,
    // with 0 as a dummy value. General" kg" with 5 gives "5 kg".
    std::u16string before = FormatSection(0, section.substr(0, at), false);
    std::u16string after = FormatSection(0, section.substr(at + 7), false);
    auto strip = [](std::u16string t) {
      if (!t.empty() && t.back() == u'0' && t.size() == 1) t.clear();
      return t;
    };
    return strip(before) + AxisNumber(withSign ? v : std::abs(v)) + strip(after);
  }
  return FormatSection(v, section, withSign);
}

std::uint32_t AutomaticColor(const Chart& chart, std::size_t i) {
  const std::vector<std::uint32_t>& palette = chart.Settings().palette;
  if (palette.empty()) return SeriesColor(i);
  // More series or points than colours start again at the first one.
  return palette[i % palette.size()];
}

bool VariesColors(const Chart& chart) {
  const std::int32_t type = chart.GetChartType();
  // An explicit setting wins over the habit of the chart type, in both directions.
  if (chart.Settings().varyColors) return *chart.Settings().varyColors;
  return type == kPie || type == kDoughnut;
}

std::uint32_t SeriesColor(std::size_t i) {
  static constexpr std::uint32_t kColors[] = {0xBD814F, 0x4D50C0, 0x59BB9B, 0xA26480, 0xC6AC4B, 0x4696F7,
                                              0x7D5A2C, 0x2C2E9A, 0x3D8A6C, 0x7A4A60, 0x98843A, 0x2C6FB6};
  // There are 12 colours, so the series at index 12 looks like the first.
  return kColors[i % (sizeof kColors / sizeof kColors[0])];
}

// Reads the data anew on each call and applies the same rules as the drawing with at most 10
// units.
AxisScale ValueAxisOf(const Chart& chart) { return ScaleOfData(chart, Collect(chart), 10); }

namespace {

AxisScale ScaleOfData(const Chart& chart, const ChartData& d, int maxUnits) {
  const std::int32_t grouping = Grouping(chart);
  if (grouping == 2) {
    // Shares run from 0 to 1, or from -1 as soon as one value is below zero. Limits set on the
    // axis are not used for them.
    bool negative = false;
    for (const SeriesData& s : d.series)
      for (const auto& v : s.values) negative = negative || (v && *v < 0);
    // The finest step that fits is taken: for 10 units that is 0.1 over 0 to 1, but 0.2 over -1 to
    // 1, where 0.1 would make 20.
    for (double unit : {0.1, 0.2, 0.5, 1.0})
      if ((negative ? 2 : 1) / unit <= maxUnits + 1e-9) return negative ? AxisScale{-1, 1, unit} : AxisScale{0, 1, unit};
    return negative ? AxisScale{-1, 1, 1} : AxisScale{0, 1, 1};
  }
  Range r;
  if (grouping == 1) {
    // A stacked axis must hold the piles, not the single values: 5, -2 and 3 in one category need
    // -2 to 8.
    std::vector<double> up(d.points, 0), down(d.points, 0);
    for (const SeriesData& s : d.series)
      for (std::size_t k = 0; k < s.values.size() && k < d.points; ++k)
        if (s.values[k]) (*s.values[k] >= 0 ? up[k] : down[k]) += *s.values[k];
    // Both sums are added even when one is 0, so a stacked range includes 0.
    for (std::size_t k = 0; k < d.points; ++k) r.Add(up[k]), r.Add(down[k]);
  } else {
    for (const SeriesData& s : d.series)
      for (const auto& v : s.values)
        if (v) r.Add(*v);
  }
  ScaleLimits limits = LimitsOf(chart.valueAxis(), true);
  limits.maxUnits = maxUnits;
  // A chart without numbers still gets a usable axis from 0 to 1.
  return r.any ? ValueScale(r.low, r.high, limits) : AxisScale{0, 1, 0.2};
}

}  // namespace

Layout ComputeLayout(const Chart& chart, double width, double height) {
  // Uses the same two steps as RenderChart, so the rectangles match the drawn picture for sizes
  // within the limits applied there.
  return LayoutOf(chart, Collect(chart), width, height);
}

std::vector<std::byte> RenderChart(const Chart& chart, double width, double height) {
  // Sizes that are not finite become 1, and the upper limit keeps scaled coordinates well within
  // 32 bits.
  const double w = std::clamp(std::isfinite(width) ? width : 1.0, 1.0, 100000.0);
  const double h = std::clamp(std::isfinite(height) ? height : 1.0, 1.0, 100000.0);
  const ChartData d = Collect(chart);
  const Layout l = LayoutOf(chart, d, w, h);
  // 96 units an inch, the measure that the conversions from points in this code assume.
  EmfWriter out(w, h, 96);
  // The painter refers to these locals, so they are built first and live until the picture is
  // finished.
  Painter painter{out, chart, d, l, l.fontSize};
  // Later shapes cover earlier ones, so the background has to come first.
  painter.Background();
  painter.Title();
  switch (chart.GetChartType()) {
    case kColumn: case kBar: case kLine: case kArea: painter.CategoryChart(); break;
    case kPie: case kDoughnut: painter.RoundChart(); break;
    case kScatter: case kBubble: painter.ScatterChart(); break;
    // An unknown chart type still gets its background, title and legend.
    default: break;
  }
  // Returns at once for round charts, which have no axes.
  painter.AxisTitles();
  painter.Legend();
  return out.Finish();
}

}  // namespace chart
