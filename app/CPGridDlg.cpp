/*
 * Edits the grid and guide settings in public members that the caller fills before the dialog runs
 * and reads after it closes. The check boxes travel through DoDataExchange. The spacing does not:
 * OnInitDialog writes it into the combo as text, and OnOK parses it back and decides whether the
 * dialog may close.
 */
#include "app/CPGridDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

#include "platform/base/Resources.h"

namespace {
using namespace grid_ids;

QString Format2(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return QString::fromLatin1(buf);
}
}  // namespace

CPGridDlg::CPGridDlg(QWidget* parent) : CXHelpDialog(kTemplate, parent) {
  setWindowTitle(QStringLiteral("Grid and Guides"));
  auto* outer = new QVBoxLayout(this);
  auto* snap = new QGroupBox(QStringLiteral("Snap to"), this);
  auto* snapRows = new QVBoxLayout(snap);
  auto check = [this](QLayout* layout, int id, const QString& text) {
    auto* box = new QCheckBox(text, this);
    SetDlgItem(id, box);
    layout->addWidget(box);
  };
  check(snapRows, kSnapToGrid, QStringLiteral("Snap objects to &grid"));
  check(snapRows, kSnapToSlideSide, QStringLiteral("Snap objects to &slide edges"));
  outer->addWidget(snap);
  auto* grid = new QGroupBox(QStringLiteral("Grid settings"), this);
  auto* gridRows = new QVBoxLayout(grid);
  auto* spacingRow = new QHBoxLayout();
  auto* spacingLabel = new QLabel(QStringLiteral("S&pacing:"), this);
  m_combo.setParent(this);
  m_combo.setMinimumWidth(100);
  SetDlgItem(kSpacing, &m_combo);
  spacingLabel->setBuddy(&m_combo);
  auto* unit = new QLabel(this);
  SetDlgItem(kUnit, unit);
  spacingRow->addWidget(spacingLabel);
  spacingRow->addWidget(&m_combo);
  spacingRow->addWidget(unit);
  spacingRow->addStretch(1);
  gridRows->addLayout(spacingRow);
  check(gridRows, kDisplayGrid, QStringLiteral("&Display grid on screen"));
  outer->addWidget(grid);
  auto* guides = new QGroupBox(QStringLiteral("Guide settings"), this);
  auto* guideRows = new QVBoxLayout(guides);
  check(guideRows, kDisplayGuides, QStringLiteral("Display drawing g&uides on screen"));
  outer->addWidget(guides);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(AddPushButton(framework::ui::IDOK, QStringLiteral("OK")));
  buttons->addWidget(AddPushButton(framework::ui::IDCANCEL, QStringLiteral("Cancel")));
  outer->addLayout(buttons);
}

void CPGridDlg::DoDataExchange(framework::ui::CDataExchange* pDX) {
  DDX_Check(pDX, kDisplayGrid, m_bDisplayGrid);
  DDX_Check(pDX, kDisplayGuides, m_bDisplayGuides);
  DDX_Check(pDX, kSnapToGrid, m_bSnapToGrid);
  DDX_Check(pDX, kSnapToSlideSide, m_bSnapToSlideSide);
  pDX->PrepareCtrl(kSpacing);  // the combo is bound as a control
}

bool CPGridDlg::OnInitDialog() {
  CXHelpDialog::OnInitDialog();
  const QString unit = QString::fromStdU16String(base::LoadStringOrEmpty(kUnitText));
  if (auto* label = qobject_cast<QLabel*>(GetDlgItem(kUnit))) label->setText(unit);
  m_combo.clear();
  // Each entry carries the unit text after its number; ReadNumber drops it again when a picked
  // entry is read.
  for (int v : {5, 10, 15, 20, 30}) m_combo.addItem(QString::number(v) + unit);
  // Filling the list may select an entry, so the choice is cleared before the stored spacing is
  // shown: 12.5 appears as "12.50".
  m_combo.setCurrentIndex(-1);
  m_combo.setEditText(Format2(m_fSpacing));
  return true;
}

double CPGridDlg::ReadNumber(const QString& text) {
  static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
  const QRegularExpressionMatch m = number.match(text);
  if (!m.hasMatch()) return 0.0;
  const double v = m.captured(0).trimmed().toDouble();
  return std::isfinite(v) ? v : 0.0;
}

void CPGridDlg::OnOK() {
  const double v = ReadNumber(m_combo.currentText());
  m_fSpacing = static_cast<float>(v);
  // The limit is tested on the double, and finiteness on the float: 1e39 fits a double but becomes
  // infinite as a float. Either failure puts the minimum in the member and the box and returns
  // before the base OnOK, so 2.5 becomes "3.00" and the user can confirm or retype.
  if (!(v >= kMinSpacing) || !std::isfinite(m_fSpacing)) {
    m_fSpacing = kMinSpacing;
    m_combo.setEditText(Format2(m_fSpacing));
    m_combo.setFocus(Qt::OtherFocusReason);
    return;
  }
  CXHelpDialog::OnOK();
}
