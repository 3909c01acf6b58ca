/*
 * Provides modal dialogs, property sheets, list helpers and common choosers on top of Qt, with
 * controls addressed by number. A dialog registers its controls through SetDlgItem; UpdateData
 * then runs DoDataExchange, whose DDX calls copy values to or from the controls and whose DDV
 * calls check them. A failed check throws, UpdateData catches it and returns false, and OnOK
 * leaves the dialog open. Property sheets hold pages that are set up on first display, and the
 * active page can refuse to be left. The choosers leave the caller's values alone when cancelled.
 */
#include "platform/framework/ui/Dialogs.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/base/Resources.h"
#include "platform/base/UiServices.h"
#include "platform/base/Utf.h"

namespace framework::ui {
namespace {

// Thrown by Fail and caught in UpdateData. The type is local to these sources, so code elsewhere
// cannot catch it by name, and DDX and DDV functions should run only inside UpdateData.
struct DdxFailure {};

QString QStr(const std::u16string& s) { return QString::fromStdU16String(s); }
std::u16string U16(const QString& s) { return s.toStdU16String(); }

// Reads the text from wherever the kind of control keeps it; for a list that is the current item.
// A null widget gives an empty string, so an unregistered id does no harm here.
QString TextOf(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* l = qobject_cast<QListWidget*>(w)) return l->currentItem() ? l->currentItem()->text() : QString();
  return w ? w->windowTitle() : QString();
}

void SetTextOf(QWidget* w, const QString& text) {
  if (auto* e = qobject_cast<QLineEdit*>(w))
    e->setText(text);
  else if (auto* c = qobject_cast<QComboBox*>(w))
    c->setEditText(text);
  else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
    p->setPlainText(text);
  else if (auto* b = qobject_cast<QAbstractButton*>(w))
    b->setText(text);
  else if (w)
    w->setWindowTitle(text);
}

std::u16string Number(double v) {
  char buf[64];
  // %g keeps six significant digits and drops trailing zeros: 2.0 is shown as 2, and 0.123456789
  // as 0.123457.
  std::snprintf(buf, sizeof buf, "%g", v);
  return base::Utf8ToUtf16(buf);
}

}  // namespace

// ---- data exchange --------------------------------------------------------------------------------

QWidget* CDataExchange::PrepareCtrl(int id) {
  QWidget* w = m_pDlgWnd->GetDlgItem(id);
  // Remembered for the checks that follow: Fail puts the focus here and DDV_MaxChars sets its
  // limit on this control. A DDV call must therefore come right after the DDX call for the same
  // control.
  m_lastControl = w;
  return w;
}

// Does not return. The focus moves to the offending control, with its text selected for retyping,
// before the exception ends the exchange.
void CDataExchange::Fail() {
  if (m_lastControl) {
    m_lastControl->setFocus(Qt::OtherFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(m_lastControl)) e->selectAll();
  }
  throw DdxFailure{};
}

CXHelpDialog::CXHelpDialog(std::uint32_t templateId, QWidget* parent) : QDialog(parent), templateId_(templateId) {
  setObjectName(QStringLiteral("Dialog%1").arg(templateId));
}

int CXHelpDialog::DoModal() {
  // Preset so that a dialog that closes without EndDialog counts as cancelled. The return value of
  // exec is ignored, because result_ can carry ids other than OK and Cancel.
  result_ = IDCANCEL;
  // Runs before the dialog is shown, so the controls are already filled when it appears. Returning
  // false drops the dialog without showing it.
  if (!OnInitDialog()) return IDCANCEL;
  exec();
  return result_;
}

bool CXHelpDialog::UpdateData(bool saveAndValidate) {
  CDataExchange dx(this, saveAndValidate);
  try {
    // The exchange stops at the first failure, but values copied before it stay in their
    // variables. A caller has to go by the result, not by whether members changed.
    DoDataExchange(&dx);
  } catch (const DdxFailure&) {
    return false;
  }
  return true;
}

bool CXHelpDialog::OnInitDialog() {
  // Copies the members into the controls, so the controls must be registered by this time.
  UpdateData(false);
  return true;
}

void CXHelpDialog::OnOK() {
  if (!UpdateData(true)) return;
  EndDialog(IDOK);
}

void CXHelpDialog::OnCancel() { EndDialog(IDCANCEL); }

void CXHelpDialog::EndDialog(int result) {
  result_ = result;
  // While the flag is up, a done or reject that arrives during closing goes straight to QDialog.
  // Without it, such a call would lead back to OnOK or OnCancel and from there to EndDialog again.
  ending_ = true;
  QDialog::done(result == IDOK ? QDialog::Accepted : QDialog::Rejected);
  ending_ = false;
}

void CXHelpDialog::done(int r) {
  if (ending_) {
    QDialog::done(r);
    return;
  }
  // A done call from outside, such as the one QDialog::accept makes, is treated like the matching
  // button, so accepting still runs the validation.
  if (r == QDialog::Accepted)
    OnOK();
  else
    OnCancel();
}

// Qt calls this for the Escape key and when the window is closed, so both end up in OnCancel.
void CXHelpDialog::reject() {
  if (ending_)
    QDialog::reject();
  else
    OnCancel();
}

void CXHelpDialog::SetDlgItem(int id, QWidget* control) {
  if (!control) return;
  // Only a control without a parent is adopted; one that already sits in a group box or another
  // container stays there.
  if (!control->parentWidget()) control->setParent(this);
  control->setObjectName(QStringLiteral("Item%1").arg(id));
  items_[id] = control;
}

QWidget* CXHelpDialog::GetDlgItem(int id) const {
  auto it = items_.find(id);
  return it == items_.end() ? nullptr : it->second.data();
}

void CXHelpDialog::SetDlgItemText(int id, const std::u16string& text) { SetTextOf(GetDlgItem(id), QStr(text)); }
std::u16string CXHelpDialog::GetDlgItemText(int id) const { return U16(TextOf(GetDlgItem(id))); }

void CXHelpDialog::CheckDlgButton(int id, int check) {
  if (auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(id))) {
    // State 2 is the undetermined state and exists only for check boxes, which are made tristate
    // when it is first needed. Any other button treats 2 as checked.
    if (auto* c = qobject_cast<QCheckBox*>(b); c && check == 2) {
      c->setTristate(true);
      c->setCheckState(Qt::PartiallyChecked);
      return;
    }
    b->setChecked(check != 0);
  }
}

int CXHelpDialog::IsDlgButtonChecked(int id) const {
  // Mirrors CheckDlgButton: 2 for a partly checked box, otherwise 1 or 0. An id without a button
  // also reads as 0.
  if (auto* c = qobject_cast<QCheckBox*>(GetDlgItem(id))) return c->checkState() == Qt::PartiallyChecked ? 2 : c->isChecked();
  auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(id));
  return b && b->isChecked() ? 1 : 0;
}

void CXHelpDialog::CheckRadioButton(int first, int last, int check) {
  // Both ends of the range are included, and ids that belong to no button are skipped.
  for (int id = first; id <= last; ++id)
    if (auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(id))) b->setChecked(id == check);
}

void CXHelpDialog::EnableDlgItem(int id, bool on) {
  if (QWidget* w = GetDlgItem(id)) w->setEnabled(on);
}

QPushButton* CXHelpDialog::AddPushButton(int id, const QString& text, QWidget* parent) {
  auto* b = new QPushButton(text, parent ? parent : this);
  SetDlgItem(id, b);
  // Only OK and Cancel are wired up here; for any other id the caller connects the returned button
  // itself.
  if (id == IDOK) {
    b->setDefault(true);
    QObject::connect(b, &QPushButton::clicked, this, [this] { OnOK(); });
  } else if (id == IDCANCEL) {
    QObject::connect(b, &QPushButton::clicked, this, [this] { OnCancel(); });
  }
  return b;
}

void DDX_Text(CDataExchange* pDX, int id, std::u16string& value) {
  QWidget* w = pDX->PrepareCtrl(id);
  if (pDX->m_bSaveAndValidate)
    value = U16(TextOf(w));
  else
    SetTextOf(w, QStr(value));
}

void DDX_Text(CDataExchange* pDX, int id, int& value) {
  QWidget* w = pDX->PrepareCtrl(id);
  if (!pDX->m_bSaveAndValidate) {
    SetTextOf(w, QString::number(value));
    return;
  }
  bool ok = false;
  // Blanks around the number are accepted: " 42 " gives 42, while "4x" or an empty field fails.
  const int v = TextOf(w).trimmed().toInt(&ok);
  if (!ok) {
    // The message has to come before Fail, which throws. The assignment below is then skipped and
    // the variable keeps its old value.
    base::DoMessageBox(ddx_strings::kParseInt, base::MessageButtons::Ok, base::MessageIcon::Warning);
    pDX->Fail();
  }
  value = v;
}

void DDX_Text(CDataExchange* pDX, int id, double& value) {
  QWidget* w = pDX->PrepareCtrl(id);
  if (!pDX->m_bSaveAndValidate) {
    SetTextOf(w, QStr(Number(value)));
    return;
  }
  bool ok = false;
  const double v = TextOf(w).trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) {
    base::DoMessageBox(ddx_strings::kParseReal, base::MessageButtons::Ok, base::MessageIcon::Warning);
    pDX->Fail();
  }
  value = v;
}

void DDX_Text(CDataExchange* pDX, int id, float& value) {
  double d = value;
  // Shares the parsing and messages of the double version. If that one fails, the exception passes
  // through here before value is assigned.
  DDX_Text(pDX, id, d);
  value = static_cast<float>(d);
}

void DDV_MaxChars(CDataExchange* pDX, const std::u16string& value, int count) {
  if (!pDX->m_bSaveAndValidate) {
    // When loading, the limit is put on the edit field itself, so typing stops there. The check on
    // saving also covers controls that are no line edits.
    if (auto* e = qobject_cast<QLineEdit*>(pDX->m_lastControl)) e->setMaxLength(count);
    return;
  }
  // The size counts UTF-16 units, so a character outside the basic plane counts as two.
  if (static_cast<int>(value.size()) > count) {
    base::DoMessageBox(ddx_strings::kStringSize, base::MessageButtons::Ok, base::MessageIcon::Warning,
                       {base::Utf8ToUtf16(std::to_string(count))});
    pDX->Fail();
  }
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minValue, int maxValue) {
  // Both bounds are allowed values. The preceding DDX call has already stored the number, so a
  // value out of range remains in the variable although UpdateData returns false.
  if (!pDX->m_bSaveAndValidate || (value >= minValue && value <= maxValue)) return;
  base::DoMessageBox(ddx_strings::kIntRange, base::MessageButtons::Ok, base::MessageIcon::Warning,
                     {base::Utf8ToUtf16(std::to_string(minValue)), base::Utf8ToUtf16(std::to_string(maxValue))});
  pDX->Fail();
}

void DDV_MinMaxDouble(CDataExchange* pDX, double value, double minValue, double maxValue) {
  // Written as "inside the range" rather than "outside" so that a NaN, which fails both
  // comparisons, is refused too.
  if (!pDX->m_bSaveAndValidate || (value >= minValue && value <= maxValue)) return;
  base::DoMessageBox(ddx_strings::kRealRange, base::MessageButtons::Ok, base::MessageIcon::Warning,
                     {Number(minValue), Number(maxValue)});
  pDX->Fail();
}

void DDX_Check(CDataExchange* pDX, int id, int& value) {
  pDX->PrepareCtrl(id);
  if (pDX->m_bSaveAndValidate)
    value = pDX->m_pDlgWnd->IsDlgButtonChecked(id);
  else
    pDX->m_pDlgWnd->CheckDlgButton(id, value);
}

void DDX_Radio(CDataExchange* pDX, int id, int& value) {
  pDX->PrepareCtrl(id);
  std::vector<QAbstractButton*> group;
  // The group is made of consecutive ids and ends at the first id that is not a button. Its ids
  // must have no gap, and the id after the last member must not belong to another button.
  for (int i = id;; ++i) {
    auto* b = qobject_cast<QAbstractButton*>(pDX->m_pDlgWnd->GetDlgItem(i));
    if (!b) break;
    group.push_back(b);
  }
  if (pDX->m_bSaveAndValidate) {
    // The value is the position in the group, not an id: with buttons 1001 to 1003 and 1003
    // checked it is 2. It stays -1 when nothing is checked.
    value = -1;
    for (std::size_t i = 0; i < group.size(); ++i)
      if (group[i]->isChecked()) value = static_cast<int>(i);
  } else {
    for (std::size_t i = 0; i < group.size(); ++i) group[i]->setChecked(static_cast<int>(i) == value);
  }
}

void DDX_LBString(CDataExchange* pDX, int id, std::u16string& value) {
  QWidget* w = pDX->PrepareCtrl(id);
  if (pDX->m_bSaveAndValidate) {
    // For list boxes; combo boxes have DDX_CBString. Without a selection the value becomes empty.
    const int sel = lists::GetCurSel(w);
    value = sel < 0 ? std::u16string() : U16(qobject_cast<QListWidget*>(w)->item(sel)->text());
  } else {
    // A text that is not in the list is found at -1, which clears the selection.
    lists::SetCurSel(w, lists::FindStringExact(w, -1, value));
  }
}

void DDX_CBString(CDataExchange* pDX, int id, std::u16string& value) {
  auto* combo = qobject_cast<QComboBox*>(pDX->PrepareCtrl(id));
  if (!combo) return;
  if (pDX->m_bSaveAndValidate) {
    value = U16(combo->currentText());
    return;
  }
  const QString text = QStr(value);
  for (int i = 0; i < combo->count(); ++i) {
    // Takes the first item that begins with the text, ignoring case, so "ti" selects "Times". The
    // order of the items decides when several would fit.
    if (combo->itemText(i).startsWith(text, Qt::CaseInsensitive)) {
      combo->setCurrentIndex(i);
      return;
    }
  }
  // With no matching item an editable box shows the text as typed input; a fixed list keeps its
  // selection.
  if (combo->isEditable()) combo->setEditText(text);
}

void DDX_CBIndex(CDataExchange* pDX, int id, int& index) {
  auto* combo = qobject_cast<QComboBox*>(pDX->PrepareCtrl(id));
  if (!combo) return;
  // An index of -1 means no selection in both directions.
  if (pDX->m_bSaveAndValidate)
    index = combo->currentIndex();
  else
    combo->setCurrentIndex(index);
}

// ---- lists ----------------------------------------------------------------------------------------

namespace lists {
namespace {
QListWidget* List(QWidget* w) { return qobject_cast<QListWidget*>(w); }
QComboBox* Combo(QWidget* w) { return qobject_cast<QComboBox*>(w); }
// The index must be valid, since the list item is used without a check; FindStringExact keeps it
// below the count.
QString ItemText(QWidget* box, int i) {
  if (auto* l = List(box)) return l->item(i)->text();
  if (auto* c = Combo(box)) return c->itemText(i);
  return {};
}
}  // namespace

int AddString(QWidget* box, const std::u16string& text) { return InsertString(box, -1, text); }

int InsertString(QWidget* box, int index, const std::u16string& text) {
  const int count = GetCount(box);
  // A negative index or one past the end appends: with 3 items, both -1 and 7 insert at 3. The
  // position actually used is returned, or -1 if the widget is neither a list nor a combo box.
  const int at = index < 0 || index > count ? count : index;
  if (auto* l = List(box)) l->insertItem(at, QStr(text));
  else if (auto* c = Combo(box)) c->insertItem(at, QStr(text));
  else return -1;
  return at;
}

void SetItemData(QWidget* box, int index, std::intptr_t data) {
  // Stored as a 64-bit integer, which is wide enough for a pointer-sized value. GetItemData reads
  // it back the same way.
  const QVariant v = QVariant::fromValue(static_cast<qlonglong>(data));
  if (auto* l = List(box); l && l->item(index)) l->item(index)->setData(Qt::UserRole, v);
  if (auto* c = Combo(box); c && index >= 0 && index < c->count()) c->setItemData(index, v);
}

std::intptr_t GetItemData(QWidget* box, int index) {
  if (auto* l = List(box); l && l->item(index)) return static_cast<std::intptr_t>(l->item(index)->data(Qt::UserRole).toLongLong());
  if (auto* c = Combo(box); c && index >= 0 && index < c->count()) return static_cast<std::intptr_t>(c->itemData(index).toLongLong());
  // A missing item and an item without data both give 0, so a stored 0 cannot be told apart from
  // them.
  return 0;
}

int GetCount(QWidget* box) {
  if (auto* l = List(box)) return l->count();
  if (auto* c = Combo(box)) return c->count();
  return 0;
}

int GetCurSel(QWidget* box) {
  // A Qt list can have a current row that is not selected, for example after its selection was
  // cleared; that counts as no selection.
  if (auto* l = List(box)) return l->currentItem() && l->currentItem()->isSelected() ? l->currentRow() : -1;
  if (auto* c = Combo(box)) return c->currentIndex();
  return -1;
}

void SetCurSel(QWidget* box, int index) {
  if (auto* l = List(box)) {
    if (index < 0 || index >= l->count()) {
      // An index outside the list means "select nothing", so both the highlight and the current
      // row are cleared.
      l->clearSelection();
      l->setCurrentRow(-1);
    } else {
      l->setCurrentRow(index);
    }
  } else if (auto* c = Combo(box)) {
    c->setCurrentIndex(index < c->count() ? index : -1);
  }
}

void DeleteString(QWidget* box, int index) {
  // takeItem hands the item over to the caller, so it has to be deleted here. For a bad index it
  // returns null, which delete accepts.
  if (auto* l = List(box)) delete l->takeItem(index);
  else if (auto* c = Combo(box)) c->removeItem(index);
}

void ResetContent(QWidget* box) {
  if (auto* l = List(box)) l->clear();
  else if (auto* c = Combo(box)) c->clear();
}

int FindStringExact(QWidget* box, int start, const std::u16string& text) {
  const int count = GetCount(box);
  if (count == 0) return -1;
  const QString t = QStr(text);
  // start is the item before the first one examined, so a caller can pass the last hit to find the
  // next. With 3 items and start 1 the order is 2, 0, 1; the start item itself comes last. With -1
  // the search begins at 0.
  const int first = start < 0 || start >= count ? 0 : start + 1;
  for (int k = 0; k < count; ++k) {
    const int i = (first + k) % count;
    // "Exact" refers to the whole text, not to the case of its letters.
    if (ItemText(box, i).compare(t, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}
}  // namespace lists

// ---- up-down --------------------------------------------------------------------------------------

CVLUpDown::CVLUpDown(QWidget* parent) : QWidget(parent) {}

void CVLUpDown::SetRange(int low, int high) {
  low_ = low;
  high_ = high;
  // Setting the position again pulls it into the new range and refreshes the buddy's text.
  SetPos(pos_);
}

void CVLUpDown::SetPos(int pos) {
  // The range may be given backwards, such as 10 to 0, and std::clamp needs its bounds in order. A
  // position of 12 then becomes 10.
  const int lo = std::min(low_, high_), hi = std::max(low_, high_);
  pos_ = std::clamp(pos, lo, hi);
  if (buddy_) buddy_->setText(QString::number(pos_));
}

void CVLUpDown::Step(int delta) {
  // The callback sees the position before the move and can stop it by returning true.
  if (onDelta && onDelta(pos_, delta)) return;
  SetPos(pos_ + delta);
}

// ---- resizable dialogs ----------------------------------------------------------------------------

void CXTPResizeDialog::SetResize(int id, double left, double top, double right, double bottom) {
  QWidget* w = GetDlgItem(id);
  if (!w) return;
  // The first call fixes the reference size for all anchors. Register them all at the same dialog
  // size, with the controls already in their starting places.
  if (anchors_.empty()) startSize_ = size();
  anchors_[id] = {w->geometry(), left, top, right, bottom};
}

void CXTPResizeDialog::resizeEvent(QResizeEvent* event) {
  CXHelpDialog::resizeEvent(event);
  if (anchors_.empty()) return;
  // Offsets are measured from the starting size rather than from the previous one, so rounding
  // errors do not add up over many resizes.
  const int dx = width() - startSize_.width(), dy = height() - startSize_.height();
  for (auto& [id, a] : anchors_) {
    QWidget* w = GetDlgItem(id);
    if (!w) continue;
    // Each factor is the share of the growth that an edge follows. If the dialog gets 100 wider,
    // left 0 and right 1 stretch the control by 100, left 1 and right 1 move it by 100, and 0.5
    // shifts an edge by 50.
    const int l = a.start.left() + static_cast<int>(std::lround(dx * a.left));
    const int t = a.start.top() + static_cast<int>(std::lround(dy * a.top));
    const int r = a.start.right() + static_cast<int>(std::lround(dx * a.right));
    const int b = a.start.bottom() + static_cast<int>(std::lround(dy * a.bottom));
    // QRect's right and bottom are the last pixels inside, and this two-point constructor expects
    // just that, so no correction by one is needed.
    w->setGeometry(QRect(QPoint(l, t), QPoint(r, b)));
  }
}

// ---- property sheets ------------------------------------------------------------------------------

CXHelpPropertyPage::CXHelpPropertyPage(std::uint32_t templateId, std::uint32_t captionId)
    : CXHelpDialog(templateId, nullptr) {
  // Without a caption id the caption stays empty, and AddPage uses the window title instead.
  if (captionId) caption_ = QStr(base::LoadStringOrEmpty(captionId));
}

CXHelpPropertySheet::CXHelpPropertySheet(const QString& caption, QWidget* parent, int firstPage, bool tree)
    : QDialog(parent), first_(firstPage), tree_(tree) {
  setWindowTitle(caption);
  auto* outer = new QVBoxLayout(this);
  stack_ = new QStackedWidget(this);
  if (tree_) {
    auto* body = new QHBoxLayout();
    treeWidget_ = new QTreeWidget(this);
    treeWidget_->setHeaderHidden(true);
    treeWidget_->setObjectName(QStringLiteral("PageTree"));
    body->addWidget(treeWidget_);
    QObject::connect(treeWidget_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
      // syncing_ marks changes made by the sheet itself. Without the test, moving the selection in
      // code would start another page change.
      if (syncing_ || !item) return;
      const int index = treeWidget_->indexOfTopLevelItem(item);
      if (!SetActivePage(index)) {
        syncing_ = true;  // refused: the tree goes back to the page that stays
        treeWidget_->setCurrentItem(treeWidget_->topLevelItem(active_));
        syncing_ = false;
      }
    });
    body->addWidget(stack_, 1);
    outer->addLayout(body, 1);
  } else {
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("PageTabs"));
    outer->addWidget(tabs_);
    QObject::connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
      if (syncing_ || index < 0) return;
      if (!SetActivePage(index)) {
        syncing_ = true;
        // The bar has already moved to the new tab by the time the signal arrives, so a refusal
        // has to move it back.
        tabs_->setCurrentIndex(active_);
        syncing_ = false;
      }
    });
    outer->addWidget(stack_, 1);
  }
  buttons_ = new QHBoxLayout();
  buttons_->addStretch(1);
  outer->addLayout(buttons_);
  QPushButton* ok = AddButton(IDOK, QStringLiteral("OK"));
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
  // Cancel closes without asking the active page, so half-finished input cannot hold the sheet
  // open.
  QObject::connect(AddButton(IDCANCEL, QStringLiteral("Cancel")), &QPushButton::clicked, this,
                   [this] { EndDialog(IDCANCEL); });
  QObject::connect(AddButton(ID_APPLY_NOW, QStringLiteral("Apply")), &QPushButton::clicked, this, [this] {
    // The active page gets to validate first; if it refuses, nothing is applied.
    if (CXHelpPropertyPage* p = GetActivePage(); p && !p->OnKillActive()) return;
    OnApply();
  });
}

CXHelpPropertySheet::~CXHelpPropertySheet() {
  // Pages belong to their creators: take those still in the stack out before it deletes its
  // children (a page that went first has left the stack by itself).
  for (int i = stack_->count() - 1; i >= 0; --i) {
    // The stack is walked instead of pages_, because a page deleted earlier leaves a dangling
    // pointer there. The find below only compares pointers and does not follow them. Counting down
    // keeps the remaining indexes valid while widgets are removed.
    auto* w = dynamic_cast<CXHelpPropertyPage*>(stack_->widget(i));  // alive: still a child
    if (!w || std::find(pages_.begin(), pages_.end(), w) == pages_.end()) continue;
    stack_->removeWidget(w);
    // removeWidget leaves the stack as the parent, so the page must be detached too, or it would
    // be deleted along with the stack.
    w->setParent(nullptr);
  }
}

QPushButton* CXHelpPropertySheet::AddButton(int id, const QString& text) {
  auto* b = new QPushButton(text, this);
  b->setObjectName(QStringLiteral("Button%1").arg(id));
  // Buttons line up from left to right in the order they are added, pushed to the right by the
  // stretch before them.
  buttons_->addWidget(b);
  buttonsById_[id] = b;
  return b;
}

QPushButton* CXHelpPropertySheet::Button(int id) const {
  auto it = buttonsById_.find(id);
  return it == buttonsById_.end() ? nullptr : it->second;
}

void CXHelpPropertySheet::SetNoApplyButton(bool on) {
  if (QPushButton* b = Button(ID_APPLY_NOW)) b->setVisible(!on);
}

void CXHelpPropertySheet::AddPage(CXHelpPropertyPage* page) {
  if (!page) return;
  // The sheet does not take ownership, and the page is neither embedded nor initialised until
  // ShowPage first needs it. Tabs or tree items are added in the same order as pages_, so one
  // index serves both.
  page->sheet_ = this;
  pages_.push_back(page);
  const QString caption = page->Caption().isEmpty() ? page->windowTitle() : page->Caption();
  // A tab bar selects its first tab by itself and reports it; the flag stops that from opening the
  // page too early.
  syncing_ = true;
  if (tabs_) tabs_->addTab(caption);
  if (treeWidget_) treeWidget_->addTopLevelItem(new QTreeWidgetItem(QStringList{caption}));
  syncing_ = false;
}

CXHelpPropertyPage* CXHelpPropertySheet::GetPage(int i) const {
  return i >= 0 && i < GetPageCount() ? pages_[static_cast<std::size_t>(i)] : nullptr;
}

void CXHelpPropertySheet::ShowPage(int index) {
  // The index must be valid, as the page is used unchecked; both callers test it first.
  CXHelpPropertyPage* page = GetPage(index);
  if (!page->created_) {
    // A page is a dialog and would open as a window of its own; plain widget flags make it a child
    // that fits in the stack. This branch runs once per page, so returning to a page keeps what
    // the user entered.
    page->setWindowFlags(Qt::Widget);
    stack_->addWidget(page);
    page->created_ = true;
    page->OnInitDialog();
  }
  stack_->setCurrentWidget(page);
  page->show();
  active_ = index;
  syncing_ = true;
  if (tabs_) tabs_->setCurrentIndex(index);
  if (treeWidget_) treeWidget_->setCurrentItem(treeWidget_->topLevelItem(index));
  syncing_ = false;
}

bool CXHelpPropertySheet::SetActivePage(int index) {
  if (!GetPage(index)) return false;
  if (index == active_) return true;
  // The page being left can refuse, which must be known before anything is switched. Afterwards
  // the new page is shown first, then told that it is active, and last the sheet is notified.
  if (CXHelpPropertyPage* old = GetActivePage(); old && !old->OnKillActive()) return false;
  ShowPage(index);
  GetPage(index)->OnSetActive();
  OnPageChanged();
  return true;
}

bool CXHelpPropertySheet::SetActivePage(CXHelpPropertyPage* page) {
  for (int i = 0; i < GetPageCount(); ++i)
    if (pages_[static_cast<std::size_t>(i)] == page) return SetActivePage(i);
  return false;
}

bool CXHelpPropertySheet::OnInitDialog() {
  if (pages_.empty()) return true;
  // A starting index that matches no page falls back to the first page.
  const int first = GetPage(first_) ? first_ : 0;
  ShowPage(first);
  GetPage(first)->OnSetActive();
  OnPageChanged();
  return true;
}

int CXHelpPropertySheet::DoModal() {
  result_ = IDCANCEL;
  if (!OnInitDialog()) return IDCANCEL;
  exec();
  return result_;
}

void CXHelpPropertySheet::EndDialog(int result) {
  result_ = result;
  QDialog::done(result == IDOK ? QDialog::Accepted : QDialog::Rejected);
}

void CXHelpPropertySheet::OnOK() {
  // Asking the active page is enough: SetActivePage has already asked the others when they were
  // left.
  if (CXHelpPropertyPage* p = GetActivePage(); p && !p->OnKillActive()) return;
  EndDialog(IDOK);
}

// ---- common dialogs -------------------------------------------------------------------------------

QStringList ParseFilter(const QString& filter) {
  QStringList out;
  const QStringList parts = filter.split(QLatin1Char('|'));
  // Descriptions and patterns alternate. "Text|*.txt;*.csv|All|*.*||" gives "Text (*.txt *.csv)"
  // and "All (*.*)". A last part without a partner is ignored.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    const QString description = parts[i];
    const QString patterns = parts[i + 1];
    if (description.isEmpty() && patterns.isEmpty()) break;  // the closing "||"
    QStringList globs = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Both values are passed in a single arg call, so a "%1" or "%2" inside the description is not
    // taken for a placeholder.
    out << QStringLiteral("%1 (%2)").arg(description, globs.join(QLatin1Char(' ')));
  }
  return out;
}

QString ShowFileDialog(FileDialogRequest& r, QWidget* parent) {
  QFileDialog dialog(parent, r.title, r.folder);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(r.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog.setFileMode(r.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  const QStringList filters = ParseFilter(r.filter);
  dialog.setNameFilters(filters);
  // The filter index counts from 1; 0 or a number past the end leaves the dialog's own choice.
  if (r.filterIndex >= 1 && r.filterIndex <= filters.size()) dialog.selectNameFilter(filters[r.filterIndex - 1]);
  if (!r.defaultExtension.isEmpty()) dialog.setDefaultSuffix(r.defaultExtension);
  if (!r.fileName.isEmpty()) dialog.selectFile(r.fileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  // Written back only after acceptance, again counting from 1. A filter that is not in the list
  // yields -1 + 1 = 0.
  r.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
  return dialog.selectedFiles().front();
}

QString BrowseForFolder(const QString& title, const QString& start, QWidget* parent) {
  // Cancelling gives an empty string, which the loop below leaves alone. The loop strips trailing
  // slashes but stops at one character, so the root "/" survives.
  QString folder = QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
  return folder;
}

bool ChooseColor(std::uint32_t& colour, QWidget* parent) {
  const QColor initial(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  const QColor c = QColorDialog::getColor(initial, parent, QString(), QColorDialog::DontUseNativeDialog);
  // An invalid colour is how Qt reports a cancelled dialog; the caller's colour is then untouched.
  if (!c.isValid()) return false;
  colour = static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
  return true;
}

bool ChooseFont(QString& family, double& points, QWidget* parent) {
  bool ok = false;
  QFont initial(family);
  // A size of 0 or less means "not given" and leaves Qt's default, since a font size has to be
  // positive.
  if (points > 0) initial.setPointSizeF(points);
  const QFont f = QFontDialog::getFont(&ok, initial, parent, QString(), QFontDialog::DontUseNativeDialog);
  if (!ok) return false;
  family = f.family();
  points = f.pointSizeF();
  return true;
}

}  // namespace framework::ui
