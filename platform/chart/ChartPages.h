#pragma once
// What the chart's property sheets show: the parts of a chart (the chart itself, title, legend, the
// chart and plot areas, the two axes, the data sheet, each series), the property pages each part
// names through ISpecifyPropertyPages, the text each part supplies for a page's title, and the order
// in which the chart's tree sheet lists them.
//
// The chart's own list starts with the data page (a table over the data sheet). The pages
// themselves are the user interface's; they are found by these class ids.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/chart/Chart.h"
#include "platform/drawing/PropertyPages.h"

namespace chart {

namespace pages {
inline constexpr GUID kData = com::MakeGuid("{7E3A51C2-90D4-4F6B-8C21-3B5E0A7C6D01}");
inline constexpr GUID kType = com::MakeGuid("{7E3A51C2-90D4-4F6B-8C21-3B5E0A7C6D02}");
inline constexpr GUID kTitle = com::MakeGuid("{7E3A51C2-90D4-4F6B-8C21-3B5E0A7C6D03}");
inline constexpr GUID kAxis = com::MakeGuid("{7E3A51C2-90D4-4F6B-8C21-3B5E0A7C6D04}");
/// Fill and line of a part (areas, legend).
inline constexpr GUID kArea = com::MakeGuid("{7E3A51C2-90D4-4F6B-8C21-3B5E0A7C6D05}");
/// The data sheet's layout switches, over the sheet and the chart.
inline constexpr GUID kDataLayout = com::MakeGuid("{7E3A51C2-90D4-4F6B-8C21-3B5E0A7C6D06}");
inline constexpr GUID kSeriesFill = com::MakeGuid("{7E3A51C2-90D4-4F6B-8C21-3B5E0A7C6D07}");
inline constexpr GUID kSeriesLine = com::MakeGuid("{7E3A51C2-90D4-4F6B-8C21-3B5E0A7C6D08}");
}  // namespace pages

/// String ids of the texts the parts supply for their pages.
namespace page_strings {
constexpr std::uint32_t kData = 12028, kType = 12029, kTitle = 12030, kLegend = 12031, kChartArea = 12032,
                        kPlotArea = 12033, kValueAxis = 12034, kCategoryAxis = 12035, kDataLayout = 12036,
                        kFill = 12037, kLine = 12038;
/// The title of an unnamed series' pages ("%d" takes i + 1).
constexpr std::uint32_t kSeriesPagesTitle = 12027;
/// "%1 - %2": a series' name and the page's text.
constexpr std::uint32_t kTitledPage = 12039;
}  // namespace page_strings

enum class PartKind : std::int32_t {
  Chart, Title, Legend, ChartArea, PlotArea, ValueAxis, CategoryAxis, DataSheet, Series
};

/// A part of a chart, by kind (and the series' position); it names the same part in any copy of the
/// chart, so that pages may edit a working copy.
struct PartRef {
  PartKind kind = PartKind::Chart;
  std::int32_t index = 0;  // series only
  bool operator==(const PartRef&) const = default;
};

/// The formatting part a reference names; null for the chart, the data sheet and a series outside.
Component* Resolve(Chart& chart, const PartRef& part);

/// The pages a part kind names, in page order.
std::span<const GUID> PagesOf(PartKind kind);
/// The string id of the text the part supplies for one of its pages (0 for a page it does not name).
std::uint32_t PageTextId(PartKind kind, const GUID& page);

/// The text a part supplies for its pages through IVLPageText.
struct IVLPageText : IUnknown {
  VL_INTERFACE("{7E3A51C2-90D4-4F6B-8C21-3B5E0A7C6D10}")
  /// The string id of the page's text; E_INVALIDARG for a page the part does not name.
  virtual HRESULT GetPageTextId(const GUID& page, std::uint32_t* id) = 0;
};

/// The page list of a part as an object answering ISpecifyPropertyPages and IVLPageText, with one
/// reference for the caller.
ISpecifyPropertyPages* CreatePageList(PartKind kind);

/// One page of the chart's property sheet: the part (or, for the data sheet's page, the part and
/// the chart) it edits, its class id and its title.
struct SheetPage {
  PartRef part;
  GUID page{};
  /// Also edits the chart (the data sheet's page, shared by the sheet and the chart).
  bool withChart = false;
  std::u16string title;
};

/// The pages of the chart's tree sheet in order: the chart's own; the chart area, plot area, value
/// axis, category axis, title and legend; the data sheet's page shared with the chart; then, per
/// series, its pages titled with its name (string 12027 with i + 1 without one) and the page's text.
std::vector<SheetPage> PropertySheetPages(const Chart& chart);

/// The first page of a part's list (the chart's: the data page), for the data sheet dialog.
GUID FirstPageOf(PartKind kind);

}  // namespace chart
