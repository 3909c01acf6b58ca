#pragma once
// The chart data sheet of command 40247: an object property sheet with the chart's first page (the
// data page over the data sheet), no tree and no Apply; Cancel is hidden and OK, in Cancel's place,
// reads "Close" (string 10186). A value typed into the page changes that cell of the data sheet when
// the sheet closes with OK, as one undo step of the chart object.
#include <memory>

#include "app/ChartPropertyPages.h"
#include "platform/framework/ui/OlePropSheet.h"

namespace vl {

class CPChartGrid final : public framework::ui::COlePropSheet, public ChartEditHost {
public:
  static constexpr std::uint32_t kCloseText = 10186;
  /// The page value the sheet's page is made with.
  static constexpr std::uint32_t kPageValue = 1242;

  CPChartGrid(std::uint32_t captionId, CPChartObject& object, QWidget* parent, int firstPage);
  ~CPChartGrid() override;

  chart::Chart* WorkingChart() override { return working_.get(); }
  void MarkChanged() override { changed_ = true; }
  /// The data page (null when the chart names no page).
  ChartDataPage* DataPage() const { return page_.get(); }

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  CPChartObject& object_;
  std::unique_ptr<chart::Chart> working_;
  std::unique_ptr<ChartDataPage> page_;
  bool changed_ = false;
};

}  // namespace vl
