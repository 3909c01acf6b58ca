#pragma once
// The chart's sheets: the pages that edit a chart (data, type, title, axes, areas, the data layout,
// and each series' fill and line), the tree property sheet of command 40245 and the data sheet of
// command 40247 (CPChartGrid, app/CPChartGrid.h), installed behind IPChartSheets.
//
// The pages edit a working copy of the chart; OK (and Apply) hands the copy to the chart object,
// which makes the chart equal to it as one undo step and draws its picture again. Nothing changes
// when no page changed a value.
#include <QString>

#include <memory>

#include "objects/CPChartObject.h"
#include "platform/chart/ChartPages.h"
#include "platform/framework/ui/Dialogs.h"

class QTableWidget;

namespace vl {

/// What the pages ask of the sheet that holds them.
class ChartEditHost {
public:
  virtual ~ChartEditHost() = default;
  /// The copy the pages edit.
  virtual chart::Chart* WorkingChart() = 0;
  /// A page changed the working copy.
  virtual void MarkChanged() = 0;
};

/// A page over one part of the working chart. It fills its controls when it becomes active and
/// writes what the user changed when it is left (or on OK and Apply).
class ChartPage : public framework::ui::CXHelpPropertyPage {
public:
  ChartPage(const GUID& classId, chart::PartRef part, const QString& caption);
  const GUID& ClassId() const { return classId_; }
  const chart::PartRef& Part() const { return part_; }

  bool OnSetActive() override;
  bool OnKillActive() override;

protected:
  virtual void Load(chart::Chart& working) = 0;
  /// True when something changed in `working`.
  virtual bool Store(chart::Chart& working) = 0;
  ChartEditHost* Host() const;

private:
  GUID classId_;
  chart::PartRef part_;
};

/// The page made for a sheet entry; null for a class id no page stands for.
std::unique_ptr<ChartPage> MakeChartPage(const chart::SheetPage& entry);

/// The data page: a table over the data sheet (column 0 the categories, row 0 the series names).
/// Typed numbers are read with "." (or the user's decimal separator); other text stays text.
class ChartDataPage final : public ChartPage {
public:
  ChartDataPage(chart::PartRef part, const QString& caption);
  QTableWidget* Table() const { return table_; }

protected:
  void Load(chart::Chart& working) override;
  bool Store(chart::Chart& working) override;

private:
  QTableWidget* table_;
};

/// The tree property sheet of a chart (caption 17340).
class CPChartPropertySheet final : public TreePropSheet::CTreePropSheet, public ChartEditHost {
public:
  CPChartPropertySheet(CPChartObject& object, QWidget* parent);
  ~CPChartPropertySheet() override;

  chart::Chart* WorkingChart() override { return working_.get(); }
  void MarkChanged() override { changed_ = true; }
  /// The pages in order (as the tree lists them).
  ChartPage* PageAt(int i) const;

protected:
  void OnOK() override;
  void OnApply() override;

private:
  /// Hands the working copy to the object when a page changed it.
  void Commit();

  CPChartObject& object_;
  std::unique_ptr<chart::Chart> working_;
  std::vector<std::unique_ptr<ChartPage>> pages_;
  bool changed_ = false;
};

/// The shell's chart sheets (IPChartSheets): the tree property sheet and CPChartGrid.
class CPChartSheets final : public IPChartSheets {
public:
  bool ShowChartPropertySheet(CPChartObject& object, void* parent) override;
  bool ShowChartDataSheet(CPChartObject& object, void* parent) override;
};

/// Installs the chart sheets behind the chart objects' commands. Idempotent.
void InstallChartSheets();
void UninstallChartSheets();

/// Object names of the page controls (for tests and screenshots).
namespace chart_controls {
inline const char* const kDataTable = "ChartDataTable";
inline const char* const kType = "ChartType";
inline const char* const kSubtype = "ChartSubtype";
inline const char* const kTitleText = "ChartTitleText";
inline const char* const kFillMode = "ChartFillMode";
inline const char* const kFillColor = "ChartFillColor";
inline const char* const kLineMode = "ChartLineMode";
inline const char* const kLineColor = "ChartLineColor";
inline const char* const kLineWidth = "ChartLineWidth";
inline const char* const kMajorGrid = "ChartMajorGridlines";
inline const char* const kMinorGrid = "ChartMinorGridlines";
inline const char* const kMajorTick = "ChartMajorTicks";
inline const char* const kMinorTick = "ChartMinorTicks";
inline const char* const kInColumns = "ChartSeriesInColumns";
inline const char* const kHeaders = "ChartHeaders";
}  // namespace chart_controls

}  // namespace vl
