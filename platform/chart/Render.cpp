#include "platform/chart/Render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <optional>

#include "platform/chart/EmfWriter.h"

namespace chart {
namespace {

// Property ids of the parts' formatting.
constexpr std::int32_t kFillColor = 0x181, kFilled = 0x1BB, kLineColor = 0x1C0, kLineWidth = 0x1CB, kLined = 0x1FC;
constexpr std::uint32_t kAxisColor = 0x868686, kGridColor = 0xD9D9D9, kMinorGridColor = 0xEEEEEE,
                        kTextColor = 0x404040, kWhite = 0xFFFFFF;
// Points drawn for one series at most (the rest of a longer one is left out of the picture).
constexpr std::size_t kMaxPoints = 200000;

struct Formatting {
  std::optional<std::uint32_t> fill;  // nothing: no fill
  std::optional<std::uint32_t> line;  // nothing: no line
  double lineWidth = 1;
};

// A plain colour of a set; values with flag bits (scheme or system references) are not colours.
std::optional<std::uint32_t> PlainColor(const Component& part, std::int32_t id) {
  const std::int32_t v = part.Word(id, -1);
  if (v == -1) return std::nullopt;
  const auto u = static_cast<std::uint32_t>(v);
  if (u & 0xFF000000u) return std::nullopt;
  return u;
}

// The part's fill and line over the defaults given.
Formatting FormattingOf(const Component& part, std::optional<std::uint32_t> fill, std::optional<std::uint32_t> line,
                        double width) {
  Formatting f{fill, line, width};
  if (auto c = PlainColor(part, kFillColor)) f.fill = *c;
  if (part.Word(kFilled, 1) == 0) f.fill.reset();
  else if (part.Word(kFilled, -1) == 1 && !f.fill) f.fill = PlainColor(part, kFillColor).value_or(kWhite);
  if (auto c = PlainColor(part, kLineColor)) f.line = *c;
  const std::int32_t lw = part.Word(kLineWidth, -1);
  if (lw != -1) {
    float points = 0;
    std::memcpy(&points, &lw, sizeof points);
    if (std::isfinite(points) && points >= 0 && points < 200) f.lineWidth = points * 96.0 / 72.0;
  }
  if (part.Word(kLined, 1) == 0) f.line.reset();
  else if (part.Word(kLined, -1) == 1 && !f.line) f.line = PlainColor(part, kLineColor).value_or(0);
  return f;
}

void Apply(EmfWriter& out, const Formatting& f) {
  if (f.fill) out.SetBrush(*f.fill);
  else out.SetNoBrush();
  if (f.line) out.SetPen(*f.line, std::max(0.5, f.lineWidth));
  else out.SetNoPen();
}

struct SeriesData {
  const Series* series = nullptr;
  std::u16string name;
  std::vector<std::optional<double>> values, x, sizes;
};

std::vector<std::optional<double>> Numbers(const DataSourceRef& source) {
  std::vector<std::optional<double>> out;
  if (!source) return out;
  std::vector<com::Variant> all = source->Values();
  out.reserve(std::min(all.size(), kMaxPoints));
  for (const com::Variant& v : all) {
    if (out.size() >= kMaxPoints) break;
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
    sd.name = s->Name().value_or(u"Series " + [&] {
      std::u16string n;
      for (char c : std::to_string(i + 1)) n.push_back(static_cast<char16_t>(c));
      return n;
    }());
    sd.values = Numbers(s->GetData(kValues));
    sd.x = Numbers(s->GetData(kCategories));
    sd.sizes = Numbers(s->GetData(kBubbleSizes));
    if (d.categories.empty())
      if (DataSourceRef c = s->GetData(kCategories)) {
        for (const com::Variant& v : c->Values()) {
          if (d.categories.size() >= kMaxPoints) break;
          d.categories.push_back(ValueText(v).value_or(u""));
        }
      }
    d.points = std::max(d.points, sd.values.size());
    d.series.push_back(std::move(sd));
  }
  if (chart.GetChartType() != kScatter && chart.GetChartType() != kBubble)
    d.points = std::max(d.points, d.categories.size());
  return d;
}

// Grouping of the type and subtype: 0 side by side, 1 stacked, 2 stacked to 100 %.
std::int32_t Grouping(const Chart& chart) {
  const std::int32_t s = std::max(0, chart.GetChartSubType());
  switch (chart.GetChartType()) {
    case kColumn: case kBar: case kArea: return s % 3;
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

double TextWidth(std::u16string_view s, double size) { return static_cast<double>(s.size()) * size * 0.55; }

struct Range {
  double low = 0, high = 0;
  bool any = false;
  void Add(double v) {
    if (!any) low = high = v;
    low = std::min(low, v);
    high = std::max(high, v);
    any = true;
  }
};

std::vector<std::u16string> LegendEntries(const Chart& chart, const ChartData& d) {
  std::vector<std::u16string> out;
  const std::int32_t type = chart.GetChartType();
  if (type == kPie || type == kDoughnut) {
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

Layout LayoutOf(const Chart& chart, const ChartData& d, double width, double height) {
  Layout l;
  const double w = std::max(1.0, width), h = std::max(1.0, height);
  l.chart = {0, 0, w, h};
  l.fontSize = std::clamp(std::min(w, h) * 0.04, 4.0, 16.0);
  const double fs = l.fontSize, m = std::max(2.0, std::min(w, h) * 0.03);
  double top = m;
  const auto& text = chart.title().GetText();
  if (text && !text->empty()) {
    const double lines = 1 + static_cast<double>(std::count(text->begin(), text->end(), u'\n'));
    l.title = {m, m, w - m, m + lines * fs * 1.4 * 1.25};
    top = l.title.bottom + m * 0.5;
  }
  double right = w - m;
  const std::vector<std::u16string> entries = LegendEntries(chart, d);
  if (!entries.empty()) {
    double longest = 0;
    for (const auto& e : entries) longest = std::max(longest, TextWidth(e, fs));
    const double lw = std::min(w * 0.35, longest + fs * 2.2);
    const double lh = std::min(h - top - m, static_cast<double>(entries.size()) * fs * 1.5 + fs * 0.5);
    const double mid = (top + h - m) / 2;
    l.legend = {w - m - lw, mid - lh / 2, w - m, mid + lh / 2};
    right = l.legend.left - m;
  }
  RectD area{m, top, std::max(m + 1, right), std::max(top + 1, h - m)};
  const std::int32_t type = chart.GetChartType();
  if (!HasAxes(type)) {
    const double side = std::min(area.Width(), area.Height()) * 0.9;
    const double cx = (area.left + area.right) / 2, cy = (area.top + area.bottom) / 2;
    l.plot = {cx - side / 2, cy - side / 2, cx + side / 2, cy + side / 2};
    return l;
  }
  const double tick = fs * 0.4;
  const AxisScale v = ValueAxisOf(chart);
  double numberWidth = 0;
  for (std::int32_t i = 0; i <= v.Units() && i <= 100; ++i)
    numberWidth = std::max(numberWidth, TextWidth(AxisNumber(v.minimum + i * v.unit), fs));
  const double bottomLabels = fs * 1.5 + tick;
  if (type == kBar) {
    double catWidth = 0;
    for (std::size_t i = 0; i < d.categories.size() && i < 1000; ++i)
      catWidth = std::max(catWidth, TextWidth(d.categories[i], fs));
    catWidth = std::min(area.Width() * 0.3, catWidth + tick + fs * 0.5);
    l.plot = {area.left + catWidth, area.top + fs * 0.5, area.right - numberWidth / 2, area.bottom - bottomLabels};
  } else {
    l.plot = {area.left + numberWidth + tick + fs * 0.4, area.top + fs * 0.5, area.right - fs * 0.5,
              area.bottom - bottomLabels};
  }
  if (l.plot.right <= l.plot.left) l.plot.right = l.plot.left + 1;
  if (l.plot.bottom <= l.plot.top) l.plot.bottom = l.plot.top + 1;
  return l;
}

// ---- drawing ----

struct Painter {
  EmfWriter& out;
  const Chart& chart;
  const ChartData& d;
  const Layout& l;
  double fs;

  Formatting SeriesFormatting(std::size_t i, bool lineKind) const {
    const Series* s = d.series[i].series;
    const std::uint32_t c = SeriesColor(i);
    if (lineKind) {
      Formatting f = FormattingOf(*s, std::nullopt, c, 2.25 * 96 / 72);
      return f;
    }
    return FormattingOf(*s, c, std::nullopt, 1);
  }

  void Text(double x, double y, std::u16string_view t, double size, std::uint32_t align, bool bold = false) {
    out.Text(x, y, t, size, kTextColor, align, bold);
  }

  void Background() {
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
    const double size = fs * 1.4;
    double y = l.title.top + size * 1.05;
    std::size_t start = 0;
    while (start <= text->size()) {
      std::size_t end = text->find(u'\n', start);
      if (end == std::u16string::npos) end = text->size();
      Text((l.title.left + l.title.right) / 2, y, std::u16string_view(*text).substr(start, end - start), size,
           EmfWriter::kCenter | EmfWriter::kBaseline, true);
      y += size * 1.25;
      start = end + 1;
    }
  }

  void Legend() {
    if (l.legend.Width() <= 0) return;
    Formatting frame = FormattingOf(chart.legend(), std::nullopt, std::nullopt, 1);
    if (frame.fill || frame.line) {
      Apply(out, frame);
      out.Rectangle(l.legend.left, l.legend.top, l.legend.right, l.legend.bottom);
    }
    const std::vector<std::u16string> entries = LegendEntries(chart, d);
    const bool slices = chart.GetChartType() == kPie || chart.GetChartType() == kDoughnut;
    const bool lineKind = chart.GetChartType() == kLine || chart.GetChartType() == kScatter;
    double y = l.legend.top + fs * 0.25;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (y + fs * 1.5 > l.legend.bottom + 0.5) break;
      const double cy = y + fs * 0.75, sw = fs * 0.7;
      Formatting f;
      if (slices) f = {SeriesColor(i), std::nullopt, 1};
      else f = SeriesFormatting(i, false);
      if (lineKind) {
        Formatting lf = SeriesFormatting(i, true);
        if (lf.line) {
          out.SetNoBrush();
          out.SetPen(*lf.line, lf.lineWidth);
          out.Line(l.legend.left + fs * 0.2, cy, l.legend.left + fs * 0.2 + sw * 1.3, cy);
        }
      } else {
        if (!f.fill && !f.line) f.fill = SeriesColor(i);
        Apply(out, f);
        out.Rectangle(l.legend.left + fs * 0.3, cy - sw / 2, l.legend.left + fs * 0.3 + sw, cy + sw / 2);
      }
      Text(l.legend.left + fs * 1.6, cy + fs * 0.35, entries[i], fs, EmfWriter::kLeft | EmfWriter::kBaseline);
      y += fs * 1.5;
    }
  }

  // Ticks of an axis along x (vertical = false) or y at position `at` across the line at `base`.
  void Tick(bool alongY, double at, double base, std::int32_t mark, double length) {
    if (mark == kTickNone || mark < kTickCross || mark > kTickOut) return;
    const double outer = (mark == kTickOut || mark == kTickCross) ? length : 0;
    const double inner = (mark == kTickIn || mark == kTickCross) ? length : 0;
    if (alongY) out.Line(base - outer, at, base + inner, at);
    else out.Line(at, base + outer, at, base - inner);
  }

  // The value axis along y (column, line, area, scatter, bubble) or along x (bar).
  void ValueAxis(const AxisScale& v, bool horizontal, double crossAt) {
    const Axis& axis = chart.valueAxis();
    const RectD& p = l.plot;
    const std::int32_t units = std::min(v.Units(), 1000);
    auto pos = [&](double value) {
      const double f = (value - v.minimum) / (v.maximum - v.minimum);
      return horizontal ? p.left + f * p.Width() : p.bottom - f * p.Height();
    };
    if (axis.GetMinorGridlines()) {
      out.SetNoBrush();
      out.SetPen(kMinorGridColor, 0.75);
      for (std::int32_t i = 1; i < units * 5; ++i) {
        if (i % 5 == 0) continue;
        const double q = pos(v.minimum + i * v.unit / 5);
        if (horizontal) out.Line(q, p.top, q, p.bottom);
        else out.Line(p.left, q, p.right, q);
      }
    }
    if (axis.GetMajorGridlines()) {
      out.SetNoBrush();
      out.SetPen(kGridColor, 0.75);
      for (std::int32_t i = 0; i <= units; ++i) {
        const double q = pos(v.minimum + i * v.unit);
        if (horizontal) out.Line(q, p.top, q, p.bottom);
        else out.Line(p.left, q, p.right, q);
      }
    }
    Formatting line = FormattingOf(axis, std::nullopt, kAxisColor, 0.75);
    out.SetNoBrush();
    if (line.line) out.SetPen(*line.line, line.lineWidth);
    else out.SetPen(kAxisColor, 0.75);
    const double base = crossAt;
    if (line.line) {
      if (horizontal) out.Line(p.left, base, p.right, base);
      else out.Line(base, p.top, base, p.bottom);
    }
    const double tick = fs * 0.4;
    for (std::int32_t i = 0; i <= units; ++i) {
      const double value = v.minimum + i * v.unit;
      const double q = pos(value);
      if (horizontal) Tick(false, q, base, axis.GetMajorTickMark(), tick);
      else Tick(true, q, base, axis.GetMajorTickMark(), tick);
      if (axis.GetMinorTickMark() != kTickNone && i < units)
        for (int k = 1; k < 5; ++k) {
          const double mq = pos(value + k * v.unit / 5);
          if (horizontal) Tick(false, mq, base, axis.GetMinorTickMark(), tick / 2);
          else Tick(true, mq, base, axis.GetMinorTickMark(), tick / 2);
        }
    }
    for (std::int32_t i = 0; i <= units && i <= 100; ++i) {
      const double value = v.minimum + i * v.unit;
      const double q = pos(value);
      if (horizontal) Text(q, p.bottom + tick + fs * 0.2, AxisNumber(value), fs, EmfWriter::kCenter | EmfWriter::kTop);
      else Text(p.left - tick - fs * 0.2, q + fs * 0.35, AxisNumber(value), fs, EmfWriter::kRight | EmfWriter::kBaseline);
    }
  }

  // The category axis along x (vertical = false) or along y (bar) at the position where values
  // are 0 (`base`).
  void CategoryAxis(std::size_t n, bool alongY, double base) {
    const Axis& axis = chart.categoryAxis();
    const RectD& p = l.plot;
    if (n == 0) n = 1;
    const double step = (alongY ? p.Height() : p.Width()) / static_cast<double>(n);
    if (axis.GetMajorGridlines()) {
      out.SetNoBrush();
      out.SetPen(kGridColor, 0.75);
      for (std::size_t i = 0; i <= n && i <= 100000; ++i) {
        if (alongY) out.Line(p.left, p.bottom - i * step, p.right, p.bottom - i * step);
        else out.Line(p.left + i * step, p.top, p.left + i * step, p.bottom);
      }
    }
    Formatting line = FormattingOf(axis, std::nullopt, kAxisColor, 0.75);
    out.SetNoBrush();
    if (line.line) {
      out.SetPen(*line.line, line.lineWidth);
      if (alongY) out.Line(base, p.top, base, p.bottom);
      else out.Line(p.left, base, p.right, base);
    }
    const double tick = fs * 0.4;
    out.SetPen(line.line.value_or(kAxisColor), 0.75);
    const std::size_t every = std::max<std::size_t>(1, n / std::max(1.0, (alongY ? p.Height() : p.Width()) / (fs * 0.9)));
    for (std::size_t i = 0; i <= n && i <= 100000; i += (n > 100 ? every : 1)) {
      if (alongY) Tick(true, p.bottom - i * step, alongY ? p.left : base, axis.GetMajorTickMark(), tick);
      else Tick(false, p.left + i * step, p.bottom, axis.GetMajorTickMark(), tick);
    }
    // Labels, thinned out where they would run into each other.
    double widest = 0;
    for (std::size_t i = 0; i < d.categories.size() && i < n && i < 1000; ++i)
      widest = std::max(widest, TextWidth(d.categories[i], fs));
    std::size_t stride = 1;
    if (!alongY && widest > 0) stride = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(widest / std::max(step, 1e-9))));
    if (alongY) stride = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(fs * 1.1 / std::max(step, 1e-9))));
    for (std::size_t i = 0; i < n; i += stride) {
      std::u16string label = i < d.categories.size() ? d.categories[i] : Widen(std::to_string(i + 1).c_str());
      if (alongY)
        Text(p.left - tick - fs * 0.2, p.bottom - (i + 0.5) * step + fs * 0.35, label, fs,
             EmfWriter::kRight | EmfWriter::kBaseline);
      else
        Text(p.left + (i + 0.5) * step, p.bottom + tick + fs * 0.2, label, fs, EmfWriter::kCenter | EmfWriter::kTop);
    }
  }

  void Marker(double x, double y, std::uint32_t color) {
    const double r = std::max(1.5, fs * 0.25);
    out.SetBrush(color);
    out.SetNoPen();
    out.Rectangle(x - r, y - r, x + r, y + r);
  }

  // Column, bar, line and area charts.
  void CategoryChart() {
    const std::int32_t type = chart.GetChartType();
    const std::int32_t grouping = Grouping(chart);
    const bool horizontal = type == kBar;
    const AxisScale v = ValueAxisOf(chart);
    const RectD& p = l.plot;
    const std::size_t n = std::max<std::size_t>(1, d.points);
    auto pos = [&](double value) {
      const double f = (std::clamp(value, v.minimum, v.maximum) - v.minimum) / (v.maximum - v.minimum);
      return horizontal ? p.left + f * p.Width() : p.bottom - f * p.Height();
    };
    Formatting plotFill = FormattingOf(chart.plotArea(), std::nullopt, std::nullopt, 1);
    if (plotFill.fill || plotFill.line) {
      Apply(out, plotFill);
      out.Rectangle(p.left, p.top, p.right, p.bottom);
    }
    const double zero = pos(0);
    ValueAxis(v, horizontal, horizontal ? p.bottom : p.left);
    // Totals per category for 100 % stacking.
    std::vector<double> totals;
    if (grouping == 2) {
      totals.assign(n, 0);
      for (const SeriesData& s : d.series)
        for (std::size_t k = 0; k < s.values.size() && k < n; ++k)
          if (s.values[k]) totals[k] += std::abs(*s.values[k]);
    }
    auto scaled = [&](std::size_t k, double value) {
      if (grouping != 2) return value;
      return totals[k] > 0 ? value / totals[k] * 100.0 : 0.0;
    };
    const double step = (horizontal ? p.Height() : p.Width()) / static_cast<double>(n);
    const std::size_t count = d.series.size();
    if (type == kColumn || type == kBar) {
      std::vector<double> up(n, 0), down(n, 0);
      const double slots = grouping == 0 ? static_cast<double>(std::max<std::size_t>(1, count)) : 1.0;
      const double barWidth = step / (slots + 1.5);
      for (std::size_t i = 0; i < count; ++i) {
        Formatting f = SeriesFormatting(i, false);
        Apply(out, f);
        const SeriesData& s = d.series[i];
        for (std::size_t k = 0; k < s.values.size() && k < n; ++k) {
          if (!s.values[k]) continue;
          const double value = scaled(k, *s.values[k]);
          double from = 0, to = value;
          if (grouping != 0) {
            double& acc = value >= 0 ? up[k] : down[k];
            from = acc;
            to = acc + value;
            acc = to;
          }
          // Gaps of three quarters of a bar on either side of the group.
          const double slot = grouping == 0 ? static_cast<double>(i) : 0.0;
          const double lo = k * step + barWidth * 0.75 + slot * barWidth, hi = lo + barWidth;
          if (horizontal) out.Rectangle(pos(from), p.bottom - hi, pos(to), p.bottom - lo);
          else out.Rectangle(p.left + lo, pos(to), p.left + hi, pos(from));
        }
      }
    } else {
      // Lines and areas: points at the middle of their category.
      std::vector<double> acc(n, 0);
      const bool markers = type == kLine && chart.GetChartSubType() >= 3;
      std::vector<std::vector<PointD>> lines;
      for (std::size_t i = 0; i < count; ++i) {
        const SeriesData& s = d.series[i];
        std::vector<PointD> pts;
        std::vector<double> below = acc;
        for (std::size_t k = 0; k < s.values.size() && k < n; ++k) {
          double value = s.values[k] ? scaled(k, *s.values[k]) : 0;
          if (!s.values[k] && type == kLine && grouping == 0) {
            if (pts.size() >= 2) {
              Formatting f = SeriesFormatting(i, true);
              if (f.line) { out.SetNoBrush(); out.SetPen(*f.line, f.lineWidth); out.Polyline(pts); }
            }
            pts.clear();
            continue;
          }
          if (grouping != 0) {
            acc[k] += value;
            value = acc[k];
          }
          pts.push_back({p.left + (k + 0.5) * step, pos(value)});
        }
        if (type == kArea && !pts.empty()) {
          std::vector<PointD> poly = pts;
          for (std::size_t k = pts.size(); k-- > 0;) poly.push_back({pts[k].x, grouping != 0 ? pos(below[k]) : zero});
          Apply(out, SeriesFormatting(i, false));
          out.Polygon(poly);
        } else if (pts.size() >= 2) {
          Formatting f = SeriesFormatting(i, true);
          if (f.line) {
            out.SetNoBrush();
            out.SetPen(*f.line, f.lineWidth);
            out.Polyline(pts);
          }
        }
        if (markers)
          for (const PointD& q : pts) Marker(q.x, q.y, SeriesColor(i));
      }
    }
    CategoryAxis(n, horizontal, horizontal ? pos(0) : zero);
  }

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
        xr.Add(k < s.x.size() && s.x[k] ? *s.x[k] : static_cast<double>(k + 1));
        if (k < s.sizes.size() && s.sizes[k]) maxSize = std::max(maxSize, std::abs(*s.sizes[k]));
      }
    }
    const AxisScale ys = ValueScale(yr.any ? yr.low : 0, yr.any ? yr.high : 1);
    const AxisScale xs = ValueScale(xr.any ? xr.low : 0, xr.any ? xr.high : 1);
    auto px = [&](double x) { return p.left + (x - xs.minimum) / (xs.maximum - xs.minimum) * p.Width(); };
    auto py = [&](double y) { return p.bottom - (y - ys.minimum) / (ys.maximum - ys.minimum) * p.Height(); };
    Formatting plotFill = FormattingOf(chart.plotArea(), std::nullopt, std::nullopt, 1);
    if (plotFill.fill || plotFill.line) {
      Apply(out, plotFill);
      out.Rectangle(p.left, p.top, p.right, p.bottom);
    }
    ValueAxis(ys, false, p.left);
    // The X axis: numbers like the value axis, along the bottom.
    out.SetNoBrush();
    out.SetPen(kAxisColor, 0.75);
    out.Line(p.left, p.bottom, p.right, p.bottom);
    for (std::int32_t i = 0; i <= xs.Units() && i <= 100; ++i) {
      const double q = px(xs.minimum + i * xs.unit);
      Tick(false, q, p.bottom, chart.categoryAxis().GetMajorTickMark(), fs * 0.4);
      Text(q, p.bottom + fs * 0.6, AxisNumber(xs.minimum + i * xs.unit), fs, EmfWriter::kCenter | EmfWriter::kTop);
    }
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
          const double r = maxSize > 0 ? std::max(1.0, std::sqrt(size / maxSize) * maxRadius) : 1.0;
          Apply(out, SeriesFormatting(i, false));
          out.Ellipse(pts.back().x - r, pts.back().y - r, pts.back().x + r, pts.back().y + r);
        }
      }
      if (bubble) continue;
      if ((sub == 1 || sub == 2) && pts.size() >= 2) {
        Formatting f = SeriesFormatting(i, true);
        if (f.line) {
          out.SetNoBrush();
          out.SetPen(*f.line, f.lineWidth);
          out.Polyline(pts);
        }
      }
      if (sub != 1)
        for (const PointD& q : pts) Marker(q.x, q.y, SeriesColor(i));
    }
  }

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
    double radius = p.Width() / 2;
    if (exploded) radius /= 1.1;
    const std::size_t rings = doughnut ? std::max<std::size_t>(1, std::min<std::size_t>(d.series.size(), 100)) : 1;
    for (std::size_t ring = 0; ring < rings && ring < d.series.size(); ++ring) {
      const SeriesData& s = d.series[ring];
      double total = 0;
      for (const auto& v : s.values)
        if (v && *v > 0) total += *v;
      if (total <= 0) continue;
      const double outer = doughnut ? radius * (1.0 - 0.5 * ring / rings) : radius;
      const double inner = doughnut ? radius * (1.0 - 0.5 * (ring + 1) / rings) : 0;
      double at = 0;
      for (std::size_t k = 0; k < s.values.size(); ++k) {
        if (!s.values[k] || *s.values[k] <= 0) continue;
        const double share = *s.values[k] / total;
        const double mid = at + share / 2;
        double ox = 0, oy = 0;
        if (exploded) {
          const PointD o = OnCircle(0, 0, radius * 0.1, mid);
          ox = o.x, oy = o.y;
        }
        const int steps = std::max(2, static_cast<int>(std::ceil(share * 180)));
        std::vector<PointD> poly;
        poly.reserve(2 * steps + 4);
        for (int j = 0; j <= steps; ++j) poly.push_back(OnCircle(cx + ox, cy + oy, outer, at + share * j / steps));
        if (inner > 0)
          for (int j = steps; j >= 0; --j) poly.push_back(OnCircle(cx + ox, cy + oy, inner, at + share * j / steps));
        else
          poly.push_back({cx + ox, cy + oy});
        Formatting f = FormattingOf(*s.series, SeriesColor(k), kWhite, 0.75);
        if (!PlainColor(*s.series, kFillColor)) f.fill = SeriesColor(k);
        Apply(out, f);
        out.Polygon(poly);
        at += share;
      }
    }
  }
};

}  // namespace

std::int32_t AxisScale::Units() const {
  if (!(unit > 0)) return 1;
  return static_cast<std::int32_t>(std::lround((maximum - minimum) / unit));
}

AxisScale ValueScale(double low, double high) {
  if (!std::isfinite(low)) low = 0;
  if (!std::isfinite(high)) high = 0;
  if (low > high) std::swap(low, high);
  const double top = high > 0 ? high * 1.05 : 0.0;
  const double bottom = low < 0 ? low : 0.0;
  double span = top - bottom;
  if (!(span > 0)) return {0, 1, 1};
  if (span > 1e300) span = 1e300;
  const int k0 = static_cast<int>(std::floor(std::log10(span / 6))) - 1;
  for (int k = k0; k <= k0 + 4; ++k)
    for (double m : {1.0, 2.0, 5.0}) {
      const double unit = m * std::pow(10.0, k);
      const double hi = std::ceil(top / unit - 1e-9), lo = std::floor(bottom / unit + 1e-9);
      if (hi - lo <= 6) return {lo * unit, hi * unit, unit};
    }
  return {bottom, top, span / 6};
}

std::u16string AxisNumber(double v) {
  if (std::abs(v) < 1e-12) v = 0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.10g", v);
  // snprintf follows the C locale of the process, which the program never changes; mend a comma
  // all the same.
  for (char* c = buffer; *c; ++c)
    if (*c == ',') *c = '.';
  return Widen(buffer);
}

std::uint32_t SeriesColor(std::size_t i) {
  static constexpr std::uint32_t kColors[] = {0xBD814F, 0x4D50C0, 0x59BB9B, 0xA26480, 0xC6AC4B, 0x4696F7,
                                              0x7D5A2C, 0x2C2E9A, 0x3D8A6C, 0x7A4A60, 0x98843A, 0x2C6FB6};
  return kColors[i % (sizeof kColors / sizeof kColors[0])];
}

AxisScale ValueAxisOf(const Chart& chart) {
  const ChartData d = Collect(chart);
  const std::int32_t grouping = Grouping(chart);
  if (grouping == 2) {
    bool negative = false;
    for (const SeriesData& s : d.series)
      for (const auto& v : s.values) negative = negative || (v && *v < 0);
    return negative ? AxisScale{-100, 100, 50} : AxisScale{0, 100, 20};
  }
  Range r;
  if (grouping == 1) {
    std::vector<double> up(d.points, 0), down(d.points, 0);
    for (const SeriesData& s : d.series)
      for (std::size_t k = 0; k < s.values.size() && k < d.points; ++k)
        if (s.values[k]) (*s.values[k] >= 0 ? up[k] : down[k]) += *s.values[k];
    for (std::size_t k = 0; k < d.points; ++k) r.Add(up[k]), r.Add(down[k]);
  } else {
    for (const SeriesData& s : d.series)
      for (const auto& v : s.values)
        if (v) r.Add(*v);
  }
  return r.any ? ValueScale(r.low, r.high) : AxisScale{0, 1, 1};
}

Layout ComputeLayout(const Chart& chart, double width, double height) {
  return LayoutOf(chart, Collect(chart), width, height);
}

std::vector<std::byte> RenderChart(const Chart& chart, double width, double height) {
  const double w = std::clamp(std::isfinite(width) ? width : 1.0, 1.0, 100000.0);
  const double h = std::clamp(std::isfinite(height) ? height : 1.0, 1.0, 100000.0);
  const ChartData d = Collect(chart);
  const Layout l = LayoutOf(chart, d, w, h);
  EmfWriter out(w, h, 96);
  Painter painter{out, chart, d, l, l.fontSize};
  painter.Background();
  painter.Title();
  switch (chart.GetChartType()) {
    case kColumn: case kBar: case kLine: case kArea: painter.CategoryChart(); break;
    case kPie: case kDoughnut: painter.RoundChart(); break;
    case kScatter: case kBubble: painter.ScatterChart(); break;
    default: break;
  }
  painter.Legend();
  return out.Finish();
}

}  // namespace chart
