#pragma once
// The chart model: a chart type and subtype, title, legend, chart and plot areas, two axes, a
// series collection whose series hold one data source per data kind, and the data sheet a user
// edits. Every part that carries formatting keeps it in an attribute set of the drawing library
// (MS-ODRAW property ids: fill 0x180.., line 0x1C0..), which the chart part reader and writer move
// to and from c:spPr.
//
// Types: 0 column, 1 bar, 2 line, 3 pie, 4 area, 5 scatter, 6 doughnut, 7 bubble. Subtypes: bars
// 0 clustered, 1 stacked, 2 100 % stacked, plus 3 box, 6 cylinder, 9 cone, 12 pyramid (3-D);
// lines 0 standard, 1 stacked, 2 100 % stacked, 3 with markers, 4 stacked with markers; pie and
// doughnut 0 plain, 1 exploded; areas as lines without markers; scatter 0 markers, 1 lines,
// 2 lines and markers; bubble 0.
//
// The model is used by one thread (the one that owns the document).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/Variant.h"
#include "platform/drawing/DrawingInterfaces.h"

namespace chart {

class Chart;

/// Data kinds of a series.
enum DataKind : std::int32_t { kName = 0, kValues = 1, kCategories = 2, kBubbleSizes = 3, kDataKinds = 4 };

/// Chart types.
enum ChartType : std::int32_t {
  kColumn = 0, kBar = 1, kLine = 2, kPie = 3, kArea = 4, kScatter = 5, kDoughnut = 6, kBubble = 7
};

/// Tick-mark positions (the ST_TickMark order).
enum TickMark : std::int32_t { kTickCross = 1, kTickIn = 2, kTickNone = 3, kTickOut = 4 };

/// Where the legend stands (the ST_LegendPos order).
enum LegendPosition : std::int32_t {
  kLegendBottom = 1, kLegendTopRight = 2, kLegendLeft = 3, kLegendRight = 4, kLegendTop = 5
};

/// A number format of axis numbers and data labels: a spreadsheet format code ("General", "0%",
/// "#,##0.00"); a linked format takes the format of the values it shows.
struct NumberFormat {
  std::u16string code;  // empty: General
  bool sourceLinked = false;
};

/// The text of a part: its size in points (0: the chart's), colour (COLORREF) and weight.
struct TextStyle {
  std::u16string face;  // empty: the chart's
  double size = 0;
  std::optional<std::uint32_t> color;
  std::optional<bool> bold;
};

/// A rectangle in fractions of the chart's extent (x, y its top left corner); `inner` places the
/// plot rectangle itself, else the plot rectangle with its axis labels.
struct FractionRect {
  double x = 0, y = 0, w = 1, h = 1;
  bool inner = false;
};

/// A small table of values addressed by (row, column); values are empty, text or double. Cells
/// outside the table read as empty; setting one grows the table.
class DataSource {
public:
  /// The largest table a source holds (cells); setting a cell past it is refused.
  static constexpr std::size_t kMaxCells = std::size_t{1} << 24;

  std::int32_t GetRowCount() const { return rows_; }
  std::int32_t GetColumnCount() const { return static_cast<std::int32_t>(columns_.size()); }
  /// False (and `out` empty) outside the table.
  bool GetValue(std::int32_t row, std::int32_t column, com::Variant& out) const;
  /// False for a negative index or a table past kMaxCells.
  bool SetValue(std::int32_t row, std::int32_t column, const com::Variant& value);
  /// Column-major copy of every cell: all rows of column 0 first.
  std::vector<com::Variant> Values() const;
  /// A value as a number for drawing: doubles as they are, texts read with "." as the decimal
  /// separator, empty as nothing.
  static std::optional<double> Number(const com::Variant& v);

private:
  std::int32_t rows_ = 0;
  std::size_t cells_ = 0;                         // cells held
  std::vector<std::vector<com::Variant>> columns_;  // each as long as its last cell set
};
using IVLDataSource = DataSource;
using DataSourceRef = std::shared_ptr<DataSource>;

/// A part of the chart that carries formatting (chart area, plot area, legend, title, an axis,
/// a series).
class Component {
public:
  Component();
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  /// The part's formatting, with one reference for the caller.
  HRESULT GetAttributes(IAttributeSet** out) const;
  /// The set itself (not counted).
  IAttributeSet* Attributes() const { return attributes_; }
  /// A word of the formatting, or the fallback.
  std::int32_t Word(std::int32_t id, std::int32_t fallback) const;
  /// Copies the formatting and the text style.
  void CopyFormattingFrom(const Component& other);
  /// Clears the formatting and the text style.
  void ClearFormatting();
  const TextStyle& GetTextStyle() const { return text_; }
  void SetTextStyle(const TextStyle& style) { text_ = style; }

private:
  IAttributeSet* attributes_ = nullptr;  // counted
  TextStyle text_;
};

class Title : public Component {
public:
  void SetText(std::optional<std::u16string> text) { text_ = std::move(text); }
  /// Nothing when the title has no text.
  const std::optional<std::u16string>& GetText() const { return text_; }

private:
  std::optional<std::u16string> text_;
};

/// What an axis holds besides its formatting.
struct AxisSettings {
  bool major = true, minor = false;
  std::int32_t majorTick = kTickOut, minorTick = kTickNone;
  bool deleted = false;  // a deleted axis draws nothing (neither line, ticks nor labels); its gridlines stay
  bool labels = true;    // the axis writes its numbers or category names
  NumberFormat format;
  std::optional<double> minimum, maximum, majorUnit;  // fixed scale of a value axis (nothing: automatic)
  std::optional<std::uint32_t> gridColor;              // the major gridlines' colour (COLORREF)
  std::optional<double> gridWidth;                     // and width in points
  std::optional<std::u16string> title;  // the axis' title
  TextStyle titleStyle;
  bool betweenCategories = true;  // a value axis crosses between categories (else at their middles:
                                  // points of lines and areas then stand on the category ticks)
};

class Axis : public Component {
public:
  void SetMajorGridlines(bool on) { s_.major = on; }
  void SetMinorGridlines(bool on) { s_.minor = on; }
  void SetMajorTickMark(std::int32_t mark) { s_.majorTick = mark; }
  void SetMinorTickMark(std::int32_t mark) { s_.minorTick = mark; }
  bool GetMajorGridlines() const { return s_.major; }
  bool GetMinorGridlines() const { return s_.minor; }
  std::int32_t GetMajorTickMark() const { return s_.majorTick; }
  std::int32_t GetMinorTickMark() const { return s_.minorTick; }
  AxisSettings& Settings() { return s_; }
  const AxisSettings& Settings() const { return s_; }
  /// Gridlines, tick marks, labels, number format and scale back to the defaults (major
  /// gridlines, ticks out, labels shown, automatic scale).
  void ResetSettings() { s_ = AxisSettings{}; }

private:
  AxisSettings s_;
};

/// The data labels of a series: what they show and in which format.
struct DataLabels {
  bool value = false, percent = false, category = false, seriesName = false;
  NumberFormat format;
  TextStyle text;
};

/// The marker of a series' points (line and scatter charts).
struct Marker {
  enum Symbol : std::int32_t { kAutomatic = 0, kNone, kCircle, kSquare, kDiamond, kTriangle, kOther };
  std::int32_t symbol = kAutomatic;
  double size = 5;                      // points
  std::optional<std::uint32_t> fill;    // COLORREF (nothing: the series' colour)
};

/// What a series holds besides its data and formatting.
struct SeriesSettings {
  Marker marker;
  bool smooth = false;                                // lines through the points are smoothed
  std::u16string valueFormat;                         // the format code of its values' source
  std::map<std::int32_t, std::uint32_t> pointFills;   // fills (COLORREF) of single points, by index
  DataLabels labels;
};

class Series : public Component {
public:
  /// The series keeps its own reference; null removes the kind. An unknown kind is ignored.
  void SetData(std::int32_t kind, DataSourceRef source);
  DataSourceRef GetData(std::int32_t kind) const;
  /// The name as text (number names in the invariant form), or nothing.
  std::optional<std::u16string> Name() const;
  SeriesSettings& Settings() { return s_; }
  const SeriesSettings& Settings() const { return s_; }

private:
  DataSourceRef data_[kDataKinds];
  SeriesSettings s_;
};

class SeriesCollection {
public:
  std::int32_t GetCount() const { return static_cast<std::int32_t>(series_.size()); }
  /// The series at a VT_I4 (or VT_I2) index; null for another type or an index outside.
  Series* GetItem(const com::Variant& index) const;
  Series* At(std::size_t i) const { return i < series_.size() ? series_[i].get() : nullptr; }
  /// A new empty series appended, or null past kMaxSeries.
  Series* Add();
  void Clear() { series_.clear(); }

  static constexpr std::size_t kMaxSeries = 100000;

private:
  friend class Chart;
  std::vector<std::unique_ptr<Series>> series_;
};

/// The chart's data sheet: a grid addressed by (column, row). Column 0 holds the categories, row 0
/// the series names; each series takes one column (a bubble series three: X values, Y values and
/// sizes).
class DataSheet {
public:
  static constexpr std::int32_t kMaxColumns = 16384;
  static constexpr std::int32_t kMaxRows = 1 << 20;

  /// False for an index outside the sheet's limits.
  bool SetValue(std::int32_t column, std::int32_t row, const com::Variant& value);
  com::Variant GetValue(std::int32_t column, std::int32_t row) const;
  std::int32_t GetColumnCount() const { return columns_; }
  std::int32_t GetRowCount() const { return rows_; }
  void SetUpdateLock(bool on) { locked_ = on; }
  bool GetUpdateLock() const { return locked_; }
  /// The sheet's first row and column are headers (names and categories).
  void SetShowHeaders(bool on) { headers_ = on; }
  bool GetShowHeaders() const { return headers_; }
  /// Series run down the columns (else along the rows).
  void SetSeriesInColumns(bool on) { inColumns_ = on; }
  bool GetSeriesInColumns() const { return inColumns_; }
  void Clear();

private:
  DataSource grid_;  // rows and columns swapped: (row, column) of the source = (row, column) here
  std::int32_t columns_ = 0, rows_ = 0;
  bool locked_ = false, headers_ = true, inColumns_ = true;
};
using ChartDataSheet = DataSheet;

/// What a chart holds besides its parts and data: legend, colour rules, layout, the default text.
struct ChartSettings {
  bool legend = true;                        // a legend is drawn
  std::int32_t legendPosition = kLegendRight;
  std::optional<bool> varyColors;            // points coloured one by one (nothing: pies and doughnuts do)
  std::optional<FractionRect> plotLayout;    // the plot area's place (nothing: automatic)
  double gapWidth = 1.5;                     // between groups of bars, in bar widths
  double overlap = 0;                        // of neighbouring bars in a group, in bar widths (-1 to 1)
  double textSize = 10;                      // points
  std::u16string face;                       // the text's typeface (empty: the built-in one)
  std::vector<std::uint32_t> palette;        // the automatic colours of series or points (empty: built in)
  bool shadedFills = false;                  // automatic fills of bars and areas shade from top to bottom
  bool textSizeGiven = false;                // the chart's text size is its own (a title is then 1.2 times it)
  double explosion = 0.1;                    // of exploded slices, in radii
  bool tilted = false;                       // a pie seen from above at an angle, with its side showing
  std::int32_t style = 0;                    // the chart style its automatic colours come from (0: none given)
};

/// The chart (`IVLChart`).
class Chart {
public:
  Chart();
  ~Chart();
  Chart(const Chart&) = delete;
  Chart& operator=(const Chart&) = delete;

  std::int32_t GetChartType() const { return type_; }
  std::int32_t GetChartSubType() const { return subtype_; }
  /// The last call stays.
  void SetChartType(std::int32_t type, std::int32_t subtype);

  Title* GetTitle() { return &title_; }
  Component* GetLegend() { return &legend_; }
  Component* GetChartArea() { return &chartArea_; }
  Component* GetPlotArea() { return &plotArea_; }
  Axis* GetValueAxis() { return &valueAxis_; }
  Axis* GetCategoryAxis() { return &categoryAxis_; }
  SeriesCollection* GetSeriesCollection() { return &series_; }
  ChartSettings& Settings() { return settings_; }
  const ChartSettings& Settings() const { return settings_; }
  DataSheet* GetDataSheet() { return &sheet_; }
  const Title& title() const { return title_; }
  const Component& legend() const { return legend_; }
  const Component& chartArea() const { return chartArea_; }
  const Component& plotArea() const { return plotArea_; }
  const Axis& valueAxis() const { return valueAxis_; }
  const Axis& categoryAxis() const { return categoryAxis_; }
  const SeriesCollection& series() const { return series_; }
  const DataSheet& sheet() const { return sheet_; }

  /// Empties the series, the data sheet, the title text, every part's formatting and the
  /// settings; the type stays. Arguments other than (0, 0) are reserved.
  void Reset(std::int32_t, std::int32_t);
  /// Rebuilds the series from the data sheet (its layout above); the filling of new data ends
  /// here, and the data sheet's update lock is released.
  void ApplyDataSheet();
  /// The number format's locale word (kept; numbers are always drawn with ".").
  void SetLanguage(std::int32_t word) { language_ = word; }
  std::int32_t GetLanguage() const { return language_; }

  /// Set by every change through the model; cleared after an export or an import.
  bool IsModified() const { return modified_; }
  void SetModified() { modified_ = true; }
  void ClearModified() { modified_ = false; }

  /// An independent copy: type, parts, formatting, series with their own data sources, sheet.
  std::unique_ptr<Chart> Clone() const;
  /// Makes this chart an independent copy of `other` (everything Clone copies) and marks it
  /// modified; the chart itself stays the same object, so that its holders keep it.
  void CopyFrom(const Chart& other);

private:
  std::int32_t type_ = kColumn, subtype_ = 0;
  Title title_;
  Component legend_, chartArea_, plotArea_;
  Axis valueAxis_, categoryAxis_;
  SeriesCollection series_;
  DataSheet sheet_;
  ChartSettings settings_;
  std::int32_t language_ = 0;
  bool modified_ = false;
};
using IVLChart = Chart;

/// A value as text in the invariant form ("." decimals, no grouping); nothing for a value that
/// cannot become text.
std::optional<std::u16string> ValueText(const com::Variant& v);

}  // namespace chart
