#pragma once
// The chart part reader and writer: a bound c:chartSpace tree into a chart of platform/chart
// (Import) and a chart into a new c:chartSpace tree (Export). The conversion is coarse: type and
// subtype, title text, axes with gridlines and tick marks, series with name, values, categories
// and bubble sizes, and the fill and line of the parts. The import also reads what the drawing of
// the chart follows (legend, axis settings and titles, number formats, text properties, layout,
// point fills, labels, markers, the chart style's colours), and the export writes them back.
// Whatever else a chart part holds is not read, and a chart read and written again loses it.
//
// The class leaves the data-source creation, the chart to fill, the four series builders and the
// drawing context to the bridge (CPOOXMLChart.h). Formatting passes through scratch DrawingML
// shapes (c:spPr <-> an attribute set of MS-ODRAW properties).
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/chart/Chart.h"

namespace opc {
class Part;
}
namespace sbind {
class Element;
namespace impl {
class IOSCOPE;
}
}  // namespace sbind
namespace dgxio {
class AScope;
class Group;
class ThemeProvider;
}  // namespace dgxio
namespace msox::ooxml::dml::_2006::main {
class C_CT_ShapeProperties;
class C_CT_TextBody;
}  // namespace msox::ooxml::dml::_2006::main
namespace msox::ooxml::dml::_2006::chart {
class C_CT_ChartSpace;
class C_CT_Chart;
class C_CT_Title;
class C_CT_PlotArea;
class C_CT_Legend;
class C_CT_SerTx;
class C_CT_AxDataSource;
class C_CT_NumDataSource;
class C_CT_StrData;
class C_CT_NumData;
class C_CT_ScatterChart;
class C_CT_BubbleChart;
}  // namespace msox::ooxml::dml::_2006::chart

/// A chart value that cannot become text (the save that writes it fails).
class ChartValueError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class COOXMLChart {
public:
  /// Points of one cache or literal at most; a c:ptCount above it (or above the largest index
  /// present + 1) is cut down to it.
  static constexpr std::uint32_t kMaxPoints = 1u << 20;

  COOXMLChart(msox::ooxml::dml::_2006::chart::C_CT_ChartSpace* chartSpace, opc::Part* part);
  virtual ~COOXMLChart();
  COOXMLChart(const COOXMLChart&) = delete;
  COOXMLChart& operator=(const COOXMLChart&) = delete;

  /// Reads the chart space into the chart GetChart gives; false without a chart space, c:chart or
  /// c:plotArea, or without a plot of a known kind.
  virtual bool Import();
  /// Writes the chart into the chart space; false for a null chart or a type outside 0 to 7.
  /// Throws ChartValueError for a value that cannot become text.
  virtual bool Export(chart::Chart* chart);

  // The bridge's part.
  /// Kind 1: a source holding the literal text; kind 0 (a reference formula): null, so that the
  /// reader takes the element's cache.
  virtual chart::DataSourceRef CreateTextDataSource(std::int32_t kind, const std::u16string& text) = 0;
  virtual chart::DataSourceRef CreateValueDataSource(const std::vector<com::Variant>& values) = 0;
  virtual chart::Chart* GetChart() = 0;
  virtual std::unique_ptr<msox::ooxml::dml::_2006::chart::C_CT_SerTx> BuildSeriesText(const chart::Series& s) = 0;
  virtual std::unique_ptr<msox::ooxml::dml::_2006::chart::C_CT_AxDataSource> BuildCategoryData(const chart::Series& s) = 0;
  virtual std::unique_ptr<msox::ooxml::dml::_2006::chart::C_CT_NumDataSource> BuildValueData(const chart::Series& s) = 0;
  virtual std::unique_ptr<msox::ooxml::dml::_2006::chart::C_CT_NumDataSource> BuildBubbleSizeData(const chart::Series& s) = 0;
  virtual dgxio::ThemeProvider* GetShapeContext() = 0;
  virtual dgxio::AScope* GetScope() = 0;
  virtual dgxio::Group* GetShapeGroup() = 0;

  /// The data of one data element (the chosen child of c:tx, c:cat, c:val, c:xVal, c:yVal or
  /// c:bubbleSize); null for kinds not read and references without a cache.
  chart::DataSourceRef ReadDataSource(const sbind::Element* element);
  /// Appends n new series of the chart to `out` (null entries where the collection is full).
  void AddSeries(std::size_t n, chart::Chart* chart, std::vector<chart::Series*>& out);
  /// Clears the chart's modified flag; false in every case.
  bool ClearChartModified();

  msox::ooxml::dml::_2006::chart::C_CT_ChartSpace* GetChartSpace() const { return chartSpace; }
  sbind::impl::IOSCOPE* GetIoScope() const { return ioScope; }

  /// The text of a c:rich: paragraphs joined by line feeds, the a:t of a:r runs only.
  static std::u16string RichTextToString(const msox::ooxml::dml::_2006::main::C_CT_TextBody* rich);
  /// A number as the "C" conventions read it: leading white space skipped, the longest prefix that
  /// forms a number, 0 when there is none.
  static double ReadNumber(const std::u16string& text);

protected:
  bool ReadChart(const msox::ooxml::dml::_2006::chart::C_CT_Chart* element);
  void ReadTitle(const msox::ooxml::dml::_2006::chart::C_CT_Title* element);
  bool ReadPlotArea(const msox::ooxml::dml::_2006::chart::C_CT_PlotArea* element);
  bool ReadPlot(const sbind::Element* plot);
  bool ReadPlotKind(const sbind::Element* plot);
  void ReadAxis(const sbind::Element* axis);
  void ReadLegend(const msox::ooxml::dml::_2006::chart::C_CT_Legend* element);
  bool ReadScatterPlot(const msox::ooxml::dml::_2006::chart::C_CT_ScatterChart* element);
  bool ReadBubblePlot(const msox::ooxml::dml::_2006::chart::C_CT_BubbleChart* element);
  chart::DataSourceRef ReadStrData(const msox::ooxml::dml::_2006::chart::C_CT_StrData* data);
  chart::DataSourceRef ReadNumData(const msox::ooxml::dml::_2006::chart::C_CT_NumData* data);
  void ApplyShapeProperties(chart::Component* part, const msox::ooxml::dml::_2006::main::C_CT_ShapeProperties* spPr);

  void WriteTitle(msox::ooxml::dml::_2006::chart::C_CT_Chart& element);
  bool WritePlot(msox::ooxml::dml::_2006::chart::C_CT_PlotArea& plotArea);

  msox::ooxml::dml::_2006::chart::C_CT_ChartSpace* chartSpace;
  opc::Part* part;
  sbind::impl::IOSCOPE* ioScope = nullptr;
  chart::Chart* chart = nullptr;  // not owned
  bool seenValueAxis = false, seenCategoryAxis = false;  // the first axis of each kind is read
  std::vector<std::uint32_t> plotAxes;                   // the axis ids of the plot the chart keeps
};

// ---- the property blocks ----

/// One c:spPr into the formatting of a chart part, through a scratch shape of `group`.
void ReadChartShapeProperties(dgxio::Group* group, chart::Component* part,
                              const msox::ooxml::dml::_2006::main::C_CT_ShapeProperties* spPr,
                              dgxio::ThemeProvider* context);
/// The formatting of a chart part as a new c:spPr; null when the part has no formatting to reach.
std::unique_ptr<msox::ooxml::dml::_2006::main::C_CT_ShapeProperties> WriteChartShapeProperties(
    dgxio::Group* group, const chart::Component* part, dgxio::ThemeProvider* context);
