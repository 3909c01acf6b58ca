#pragma once
// The bridge between the chart part reader and writer and the chart model: data sources made from
// the values read, the series written back as literals (names as c:v, categories as c:strLit,
// values and sizes as c:numLit; references are never written), the data sheet filled from the
// series after an import, and c:style 2 added on export. One bridge serves one chart part in one
// direction.
#include "pptx/chart/OOXMLChart.h"

#include "drawingml/Item.h"

namespace msoxie {

class CPOOXMLChart : public COOXMLChart {
public:
  /// `context` gives the theme and colours the c:spPr of the part resolve against (the slide's);
  /// `parentScope` is the scope of the slide part that holds the chart frame.
  CPOOXMLChart(msox::ooxml::dml::_2006::chart::C_CT_ChartSpace* chartSpace, opc::Part* part,
               dgxio::ThemeProvider* context, dgxio::AScope* parentScope);
  ~CPOOXMLChart() override;

  /// Reads the part into the chart (emptied first), fills its data sheet from the series and
  /// clears its modified flag; the reader's result.
  virtual bool ImportChart(chart::Chart* chart);
  /// The writer's result; c:style val 2 is added when the writer gave none.
  bool Export(chart::Chart* chart) override;

  chart::DataSourceRef CreateTextDataSource(std::int32_t kind, const std::u16string& text) override;
  chart::DataSourceRef CreateValueDataSource(const std::vector<com::Variant>& values) override;
  chart::Chart* GetChart() override;
  std::unique_ptr<msox::ooxml::dml::_2006::chart::C_CT_SerTx> BuildSeriesText(const chart::Series& s) override;
  std::unique_ptr<msox::ooxml::dml::_2006::chart::C_CT_AxDataSource> BuildCategoryData(const chart::Series& s) override;
  std::unique_ptr<msox::ooxml::dml::_2006::chart::C_CT_NumDataSource> BuildValueData(const chart::Series& s) override;
  std::unique_ptr<msox::ooxml::dml::_2006::chart::C_CT_NumDataSource> BuildBubbleSizeData(const chart::Series& s) override;
  dgxio::ThemeProvider* GetShapeContext() override { return context_; }
  dgxio::AScope* GetScope() override { return scope_.get(); }
  dgxio::Group* GetShapeGroup() override { return group_; }

  /// The series' data into the chart's data sheet: categories in column 0, names in row 0, one
  /// column a series (a bubble series its X values, Y values and sizes in three).
  void FillDataSheet();

  /// Every value of a source, column by column.
  static std::vector<com::Variant> ReadDataSourceValues(const chart::DataSource& source);

private:
  dgxio::ThemeProvider* context_;
  vlo::smart_pointer<dgxio::CScope> scope_;
  dgxio::Group* group_ = nullptr;
  chart::Chart* held_ = nullptr;
};

}  // namespace msoxie
