/*
 * Edits a chart's data through a sheet that works on a clone. The page reaches the clone through
 * WorkingChart and reports edits with MarkChanged; OnOK then hands the clone to the chart object,
 * so closing any other way leaves the chart unchanged.
 */
#include "app/CPChartGrid.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "platform/base/Resources.h"
#include "platform/chart/Chart.h"

namespace vl {

CPChartGrid::CPChartGrid(std::uint32_t captionId, CPChartObject& object, QWidget* parent, int firstPage)
    : COlePropSheet(QString::fromStdU16String(base::LoadStringOrEmpty(captionId)), parent, firstPage),
      object_(object) {
  setObjectName(QStringLiteral("ChartGrid"));
  if (chart::Chart* c = object.GetChart()) working_ = c->Clone();
  // One page: the first of the chart's page list, which is the data page.
  ISpecifyPropertyPages* list = chart::CreatePageList(chart::PartKind::Chart);
  CAUUID ids;
  if (working_ && list->GetPages(&ids) == S_OK) {
    if (ids.cElems > 0 && ids.pElems[0] == chart::pages::kData) {
      const std::u16string text = base::LoadStringOrEmpty(chart::PageTextId(chart::PartKind::Chart, ids.pElems[0]));
      page_ = std::make_unique<ChartDataPage>(chart::PartRef{chart::PartKind::Chart}, QString::fromStdU16String(text));
    }
    // GetPages allocates the array for its caller, so it is freed whether or not a page was made.
    drawing::TaskMemFree(ids.pElems);
  }
  list->Release();
  SetNoApplyButton(true);
  if (page_) AddPage(page_.get());
}

CPChartGrid::~CPChartGrid() = default;

bool CPChartGrid::OnInitDialog() {
  const bool ok = COlePropSheet::OnInitDialog();
  QPushButton* okButton = Button(framework::ui::IDOK);
  QPushButton* cancel = Button(framework::ui::IDCANCEL);
  if (okButton && cancel && Button(framework::ui::ID_APPLY_NOW)) {
    // OK takes Cancel's place and closes the sheet.
    const int at = ButtonRow()->indexOf(cancel);
    cancel->hide();
    cancel->setEnabled(false);
    ButtonRow()->removeWidget(okButton);
    // If the row reads OK, Cancel, Apply, at is 1; removing OK moves Cancel to 0, and OK lands
    // just behind it.
    ButtonRow()->insertWidget(at, okButton);
    okButton->setText(QString::fromStdU16String(base::LoadStringOrEmpty(kCloseText)));
  }
  return ok;
}

void CPChartGrid::OnOK() {
  // A page that refuses to be left keeps the sheet open with nothing applied.
  if (framework::ui::CXHelpPropertyPage* p = GetActivePage(); p && !p->OnKillActive()) return;
  if (changed_ && working_) object_.ApplyChartEdit(*working_);
  changed_ = false;
  EndDialog(framework::ui::IDOK);
}

}  // namespace vl
