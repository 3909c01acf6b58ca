#pragma once
// The container item of a chart: the one kind of embedded object with live content here. It holds
// the chart model (shared with the chart object that shows it); a copy holds a chart of its own. The
// chart's class id is registered with the inert container of platform/ole, so that a new item of
// that class (the insert-chart command, never a file) comes with a new chart.
#include <memory>

#include "platform/chart/Chart.h"
#include "platform/ole/ContainerItem.h"

namespace chart {

/// The class id of chart items.
inline constexpr CLSID kChartClassId = com::MakeGuid("{4C0B8A1E-7F3D-4B52-A6E9-2D61C0F5B301}");

class ChartItem final : public ole::ContainerItem {
public:
  /// An item holding `model` (a new chart when null).
  explicit ChartItem(std::shared_ptr<Chart> model = nullptr);

  bool IsChart() const override { return true; }
  /// A copy with its own chart.
  std::unique_ptr<ole::ContainerItem> Clone() const override;
  /// A chart is saved as a chart part, never as payload bytes: nothing.
  std::vector<std::byte> SaveToBytes() const override { return {}; }

  const std::shared_ptr<Chart>& GetChart() const { return chart_; }

private:
  std::shared_ptr<Chart> chart_;
};

/// The chart of an item; null for any other item.
std::shared_ptr<Chart> ChartOf(const ole::ContainerItem* item);

/// Registers kChartClassId with the container's new-item classes. Idempotent; also done once when
/// the chart component is first used through ChartOf.
void RegisterChartItemClass();

}  // namespace chart
