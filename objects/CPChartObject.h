#pragma once
// Chart objects: an embedded chart of platform/chart. The slide never draws the chart itself: its
// picture (an enhanced metafile the chart renders at the object's size) lives in the document's
// picture store, named by the drawing's picture property (260), and is refreshed whenever the
// chart changes.
//
// The chart is held by the object itself until the container items of embedded objects take it
// over: `Init` makes a new chart when the object has none, with the default data of a new chart.
#include <memory>

#include "objects/CPOleObject.h"

namespace chart {
class Chart;
class DataSheet;
}  // namespace chart

namespace content_menu {
constexpr std::uint32_t kChartProperties = 40245;
constexpr std::uint32_t kChartPropertiesText = 17309;
constexpr std::uint32_t kChartData = 40247;
constexpr std::uint32_t kChartDataText = 17321;
}  // namespace content_menu

/// String ids of the chart's texts: the default series and category names ("%d" takes the number),
/// the title of an unnamed series' pages, the sheets' captions.
namespace chart_strings {
constexpr std::uint32_t kSeriesPagesTitle = 12027;
constexpr std::uint32_t kDataSheetCaption = 17322;
constexpr std::uint32_t kPropertySheetCaption = 17340;
constexpr std::uint32_t kSeriesName = 17341;
constexpr std::uint32_t kCategoryName = 17342;
}  // namespace chart_strings

class CPChartObject : public CPOleObject {
public:
  using CPOleObject::CPOleObject;
  ~CPChartObject() override;

  /// Makes a new chart with the default data when the object has none, then draws its picture.
  bool Init() override;
  /// A chart object of its own: its own chart and data sheet, and its own picture.
  CPBaseObject* Clone(CPSlideObject* newOwner) const override;
  /// Without several objects: chart properties (40245) and chart data (40247).
  void AddContextMenuItems(CPContextMenuInfo& menu, bool several) override;

  /// The chart (null before Init).
  chart::Chart* GetChart() const { return chart_.get(); }
  chart::DataSheet* GetDataSheet() const;
  /// Fills the data sheet of a new chart: three series of three categories, 4 5 6 / 4 5 6 / 7 8 9.
  bool InitNewChart();
  /// Draws the chart at the object's size into the picture store and names it in property 260;
  /// false without a chart, an owner or a picture store.
  bool UpdatePicture();
  /// The chart after it changed: marks it modified and draws the picture again.
  void ChartChanged();

protected:
  CPBaseObject* NewOfKind() const override { return new CPChartObject; }
  void OnFinalRelease() override;

private:
  std::shared_ptr<chart::Chart> chart_;
  std::int32_t pictureId_ = 0;  // the store entry this object made, 0 for none
};
