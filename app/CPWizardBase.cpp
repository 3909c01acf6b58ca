#include "app/CPWizardBase.h"

#include <QHBoxLayout>

#include "platform/base/Resources.h"

namespace {
QString Text(std::uint32_t id) { return QString::fromStdU16String(base::LoadStringOrEmpty(id)); }
}  // namespace

CPWizardBase::CPWizardBase(const QString& caption, QWidget* parent, int firstPage)
    : CTreePropSheet(caption, parent, firstPage) {}

bool CPWizardBase::OnInitDialog() {
  using framework::ui::IDCANCEL;
  using framework::ui::IDOK;
  using framework::ui::ID_APPLY_NOW;
  // The row becomes Cancel, Back, Next, Finish: OK and Apply are hidden and disabled, and the three
  // wizard buttons take the places after Cancel.
  for (int id : {IDOK, ID_APPLY_NOW}) {
    if (QPushButton* b = Button(id)) {
      b->setEnabled(false);
      b->hide();
    }
  }
  m_btnBack = AddButton(ID_WIZBACK, Text(17473));
  m_btnBack->setEnabled(false);
  m_btnNext = AddButton(ID_WIZNEXT, Text(17474));
  m_btnFinish = AddButton(ID_WIZFINISH, Text(17475));
  QHBoxLayout* row = ButtonRow();
  for (QPushButton* b : {Button(IDCANCEL), m_btnBack, m_btnNext, m_btnFinish}) {
    row->removeWidget(b);
    row->addWidget(b);
  }
  QObject::connect(m_btnBack, &QPushButton::clicked, this, [this] { OnBack(); });
  QObject::connect(m_btnNext, &QPushButton::clicked, this, [this] { OnNext(); });
  QObject::connect(m_btnFinish, &QPushButton::clicked, this, [this] { OnWizardFinish(); });
  return CTreePropSheet::OnInitDialog();  // makes the first page, then the page-change update below
}

void CPWizardBase::OnPageChanged() {
  if (!m_btnBack || !m_btnNext) return;
  m_btnNext->setEnabled(GetActiveIndex() < GetPageCount() - 1);
  m_btnBack->setEnabled(GetActiveIndex() > 0);
}

void CPWizardBase::OnBack() {
  if (GetActiveIndex() > 0) SetActivePage(GetActiveIndex() - 1);
}

void CPWizardBase::OnNext() {
  if (GetActiveIndex() < GetPageCount() - 1) SetActivePage(GetActiveIndex() + 1);
}
