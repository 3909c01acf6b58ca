/*
 * Wraps a chart model as an embedded container item, finds the chart behind a generic item and
 * registers the factory for new ones.
 */
#include "platform/chart/ChartItem.h"

namespace chart {

ChartItem::ChartItem(std::shared_ptr<Chart> model) : chart_(model ? std::move(model) : std::make_shared<Chart>()) {
  object_.classId = kChartClassId;
  object_.progId = u"VLPresent.Chart";
}

std::unique_ptr<ole::ContainerItem> ChartItem::Clone() const {
  auto copy = std::make_unique<ChartItem>(std::shared_ptr<Chart>(chart_->Clone()));
  // Assigned after construction, so the copy takes over this item's object record in place of the
  // constructor's defaults.
  copy->object_ = object_;
  return copy;
}

std::shared_ptr<Chart> ChartOf(const ole::ContainerItem* item) {
  const auto* chartItem = dynamic_cast<const ChartItem*>(item);
  return chartItem ? chartItem->GetChart() : nullptr;
}

void RegisterChartItemClass() {
  static const bool registered = [] {
    ole::RegisterNewItemClass(kChartClassId, [] { return std::unique_ptr<ole::ContainerItem>(new ChartItem()); });
    return true;
  }();
  (void)registered;
}

}  // namespace chart
