#pragma once
// Chart objects: an embedded chart of platform/chart. The slide never draws the chart itself: its
// picture (an enhanced metafile the chart renders at the object's size) lives in the document's
// picture store, named by the drawing's picture property (260), and is refreshed whenever the
// chart changes.
//
// The chart lives in the object's container item (a chart item of platform/chart): `Init` makes the
// item with a new chart when the object has none, with the default data of a new chart. An object
// given an item of another kind (an embedded object that is no chart item) stays an embedded object
// with its kept payload and preview, and has no chart.
//
// The chart's sheets (the tree property sheet of 40245 and the data sheet of 40247) are the user
// interface's: it installs them with chart_sheets::Install. Each change the sheets apply is one undo
// step of the chart object.
#include <map>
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

class CPChartObject;

/// What the chart object asks of the user interface: its property sheet and its data sheet, run
/// modally over the chart. Each answers true when the sheet closed with OK.
class IPChartSheets {
public:
  virtual ~IPChartSheets() = default;
  virtual bool ShowChartPropertySheet(CPChartObject& object, void* parent) = 0;
  virtual bool ShowChartDataSheet(CPChartObject& object, void* parent) = 0;
};

namespace chart_sheets {
/// Installs the sheets (not owned; null removes them); answers the previous ones.
IPChartSheets* Install(IPChartSheets* sheets);
IPChartSheets* Current();
}  // namespace chart_sheets

class CPChartObject : public CPOleObject {
public:
  using CPOleObject::CPOleObject;
  ~CPChartObject() override;

  /// Makes the chart item with a new chart and its default data when the object has no item, then
  /// the embedded object's Init, then draws the picture.
  bool Init() override;
  /// A chart object of its own: its own item, chart and data sheet, and its own picture.
  CPBaseObject* Clone(CPSlideObject* newOwner) const override;
  /// Without several objects: chart properties (40245) and chart data (40247).
  void AddContextMenuItems(CPContextMenuInfo& menu, bool several) override;
  /// 40245 and 40247: enabled with a chart and installed sheets; they open the sheets.
  bool OnCmdMsg(framework::CmdMsg& msg) override;

  /// The chart (null before Init, and for an embedded object that is no chart item).
  chart::Chart* GetChart() const { return chart_.get(); }
  chart::DataSheet* GetDataSheet() const;
  /// Fills the data sheet of a new chart: three series of three categories, 4 5 6 / 4 5 6 / 7 8 9.
  bool InitNewChart();
  /// Draws the chart at the object's size into the picture store and names it in property 260;
  /// false without a chart, an owner or a picture store.
  bool UpdatePicture();
  /// The chart after it changed: marks it modified and draws the picture again.
  void ChartChanged();

  /// The property sheet (40245) and the data sheet (40247) through the installed sheets; false
  /// without a chart or sheets, or when the sheet was cancelled.
  bool ShowChartPropertySheet(void* parent = nullptr);
  bool ShowChartDataSheet(void* parent = nullptr);

  /// Makes the chart equal to `edited` (a copy the sheets edited) as one undo step, then draws the
  /// picture again. False (nothing recorded) without a chart.
  bool ApplyChartEdit(const chart::Chart& edited);

  // Undo of the sheets' changes: the record names the states kept here.
  bool Undo(CPUndoRedoContext& context, CPUndoCommandData& record) override;
  bool Redo(CPUndoRedoContext& context, CPUndoCommandData& record) override;
  bool FreeData(CPUndoCommandData& record) override;

  static constexpr std::uint32_t kUndoChartEdit = 0x4301;

protected:
  CPBaseObject* NewOfKind() const override { return new CPChartObject; }
  void OnFinalRelease() override;

private:
  bool Replay(CPUndoCommandData& record, bool redo);

  std::shared_ptr<chart::Chart> chart_;
  std::int32_t pictureId_ = 0;  // the store entry this object made, 0 for none
  struct EditStates {
    std::shared_ptr<const chart::Chart> before, after;  // shared: the type stays incomplete here
  };
  std::map<std::int32_t, EditStates> edits_;  // by the number its undo record holds
  std::int32_t nextEdit_ = 1;
};
