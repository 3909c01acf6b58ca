/*
 * Lets the user start the export from the default settings or from a saved design, and asks for a
 * name when settings are to be saved as one. The choice lives in m_bUseDefault and m_strDesign:
 * the button and list handlers set the flag, UpdateData pulls the name from the list, and
 * OnSetActive rebuilds the controls from both. The wizard's current record is left alone until
 * OnKillActive copies the chosen source into it. Deleting changes the store at once, so the list
 * rows and the store indices they carry are brought back in step there.
 */
#include "export/DesignPage.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>

#include "export/DesignTemplates.h"
#include "export/HtmlExportStrings.h"
#include "export/ViewDesign.h"
#include "platform/base/UiServices.h"

namespace HtmlExportUI {

namespace lists = framework::ui::lists;

// ---- the design page ------------------------------------------------------------------------------

CDesignPage::CDesignPage() : CXHelpPropertyPage(ids::kDesignPageTemplate, 0) {
  // The controls must exist before the connections below are made, because GetDlgItem looks them
  // up by id. An id with no matching control is skipped.
  BuildDesignPageTemplate(*this);
  auto clicked = [this](int id, void (CDesignPage::*handler)()) {
    if (auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(id)))
      QObject::connect(b, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
  };
  clicked(ids::kDefaultDesignRadio, &CDesignPage::OnDefaultDesign);
  clicked(ids::kSavedDesignRadio, &CDesignPage::OnSavedDesign);
  clicked(ids::kDeleteDesign, &CDesignPage::OnDeleteDesign);
  clicked(ids::kViewDesign, &CDesignPage::OnViewDesign);
  if (auto* list = qobject_cast<QListWidget*>(GetDlgItem(ids::kDesignList)))
    QObject::connect(list, &QListWidget::itemSelectionChanged, this, [this] {
      // Clearing, filling or selecting in code can emit this signal too. Without the test, such a
      // change would count as the user's choice and set m_bUseDefault to 0.
      if (!m_filling) OnSelChangeDesignList();
    });
}

// A cast across to the wizard's second base class. It gives null when there is no sheet or the
// sheet does not implement the interface, so callers test the result.
IExportWizardSite* CDesignPage::Site() const { return dynamic_cast<IExportWizardSite*>(Sheet()); }

void CDesignPage::DoDataExchange(framework::ui::CDataExchange* pDX) {
  // Only pulled: the selection is set by store index when the page becomes active.
  QWidget* list = pDX->PrepareCtrl(ids::kDesignList);
  if (!pDX->m_bSaveAndValidate) return;
  const int row = lists::GetCurSel(list);
  if (row < 0) {
    // Name and index are cleared together, so that an old index is never paired with an empty
    // name.
    m_strDesign.clear();
    m_nDesignIndex = -1;
    return;
  }
  m_strDesign = qobject_cast<QListWidget*>(list)->item(row)->text().toStdU16String();
  m_nDesignIndex = static_cast<int>(lists::GetItemData(list, row));
}

bool CDesignPage::OnInitDialog() {
  CXHelpPropertyPage::OnInitDialog();
  CheckRadioButton(ids::kDefaultDesignRadio, ids::kSavedDesignRadio, ids::kDefaultDesignRadio);
  return true;
}

int CDesignPage::RowOfStoreIndex(int storeIndex) const {
  QWidget* list = GetDlgItem(ids::kDesignList);
  for (int row = 0; row < lists::GetCount(list); ++row)
    if (lists::GetItemData(list, row) == storeIndex) return row;
  return -1;
}

void CDesignPage::SelectRow(int row) {
  m_filling = true;
  lists::SetCurSel(GetDlgItem(ids::kDesignList), row);
  m_filling = false;
}

bool CDesignPage::OnSetActive() {
  QWidget* list = GetDlgItem(ids::kDesignList);
  IExportWizardSite* site = Site();
  // The flag has to cover ResetContent as well: losing a selected row can signal a selection
  // change.
  m_filling = true;
  lists::ResetContent(list);
  EnableDlgItem(ids::kSavedDesignRadio, false);
  const int count = site ? site->DesignStore().GetCount() : 0;
  for (int i = 0; i < count; ++i) {
    lists::InsertString(list, i, site->DesignStore().GetName(i));
    lists::SetItemData(list, i, i);
  }
  m_filling = false;
  if (count > 0) EnableDlgItem(ids::kSavedDesignRadio, true);
  CheckRadioButton(ids::kDefaultDesignRadio, ids::kSavedDesignRadio, ids::kDefaultDesignRadio);
  EnableDlgItem(ids::kDeleteDesign, false);
  // The flag and the name outlast a visit to other pages, so returning here shows the earlier
  // choice again instead of the default radio checked just above.
  if (m_bUseDefault == 0 && count > 0) {
    CheckRadioButton(ids::kDefaultDesignRadio, ids::kSavedDesignRadio, ids::kSavedDesignRadio);
    EnableDlgItem(ids::kDeleteDesign, true);
    if (!m_strDesign.empty()) {
      // The entry of exactly that name: the store's names are unique, case counting.
      int storeIndex = -1;
      for (int i = 0; i < count && storeIndex < 0; ++i)
        if (site->DesignStore().GetName(i) == m_strDesign) storeIndex = i;
      SelectRow(storeIndex < 0 ? -1 : RowOfStoreIndex(storeIndex));
    }
  }
  return CXHelpPropertyPage::OnSetActive();
}

bool CDesignPage::OnKillActive() {
  // The list is read first, because the branch below looks the design up by the name this puts
  // into m_strDesign.
  UpdateData(true);
  IExportWizardSite* site = Site();
  if (site) {
    HtmlExportSettings& current = site->CurrentSettings();
    // These are copies, not references: both CopySettings and ResetSettings overwrite the record
    // they come from.
    const HtmlExportSettings::String outputPath = current.outputPath;
    const HtmlExportSettings::String pageExtension = current.pageExtension;
    const HtmlExportSettings::String imageFolder = current.imageFolder;
    if (m_bUseDefault == 0) {
      CDesignStore& store = site->DesignStore();
      // Names are compared exactly. When none matches, for instance because no row is selected,
      // the current record stays as it was.
      for (int i = 0; i < store.GetCount(); ++i) {
        const std::u16string name = store.GetName(i);
        if (name != m_strDesign) continue;
        if (const HtmlExportSettings* design = store.GetDesign(name)) CopySettings(current, *design);
        break;
      }
    } else {
      site->ResetSettings();
    }
    current.outputPath = outputPath;
    // A saved design brings its own page extension and image folder, while the defaults must not
    // undo what the record held. With "htm" in the record and "html" in the defaults, "htm" stays;
    // a design holding "html" replaces it. The output path is kept in both cases.
    if (m_bUseDefault != 0) {
      current.pageExtension = pageExtension;
      current.imageFolder = imageFolder;
    }
  }
  return CXHelpPropertyPage::OnKillActive();
}

void CDesignPage::OnDefaultDesign() {
  EnableDlgItem(ids::kDeleteDesign, false);
  m_bUseDefault = 1;
}

void CDesignPage::OnSavedDesign() {
  EnableDlgItem(ids::kDeleteDesign, true);
  m_bUseDefault = 0;
}

void CDesignPage::OnSelChangeDesignList() {
  CheckRadioButton(ids::kDefaultDesignRadio, ids::kSavedDesignRadio, ids::kSavedDesignRadio);
  EnableDlgItem(ids::kDeleteDesign, true);
  m_bUseDefault = 0;
}

void CDesignPage::OnDeleteDesign() {
  // Deletion works on the row selected now. It changes the store in memory; the wizard writes the
  // design file at Finish.
  UpdateData(true);
  if (m_strDesign.empty()) {
    base::DoMessageBox(strings::kSelectDesignFirst, base::MessageButtons::Ok);
    return;
  }
  IExportWizardSite* site = Site();
  if (!site) return;
  CDesignStore& store = site->DesignStore();
  QWidget* list = GetDlgItem(ids::kDesignList);
  // The selected entry names its design by store index.
  const int row = RowOfStoreIndex(m_nDesignIndex);
  // Worked out before RemoveDesign, since afterwards the same index would name the following
  // design. The list is touched only if the index and the name agree.
  const bool byIndex = row >= 0 && store.GetName(m_nDesignIndex) == m_strDesign;
  store.RemoveDesign(m_strDesign);
  if (byIndex) {
    m_filling = true;
    lists::DeleteString(list, row);
    // The store's later names moved up by one: so do the indices their entries carry.
    for (int r = 0; r < lists::GetCount(list); ++r) {
      const std::intptr_t k = lists::GetItemData(list, r);
      // With indices 0, 1, 2, 3 and design 1 deleted, the entries carrying 2 and 3 now carry 1 and
      // 2, which match the store again.
      if (k > m_nDesignIndex) lists::SetItemData(list, r, k - 1);
    }
    m_filling = false;
  }
  // Cleared only now, as RemoveDesign takes the name by reference and the loop above still needs
  // the index.
  m_strDesign.clear();
  m_nDesignIndex = -1;
  if (store.GetCount() == 0) {
    EnableDlgItem(ids::kDeleteDesign, false);
    CheckRadioButton(ids::kDefaultDesignRadio, ids::kSavedDesignRadio, ids::kDefaultDesignRadio);
    EnableDlgItem(ids::kSavedDesignRadio, false);
    m_bUseDefault = 1;
  } else if (byIndex) {
    // The row that moved up is selected, or the new last one when the last was deleted: row 2 of
    // three leaves a count of 2, so row 1 is taken. The name and index stay empty until the next
    // UpdateData(true) reads this row.
    SelectRow(row == store.GetCount() ? row - 1 : row);
  }
}

void CDesignPage::OnViewDesign() {
  UpdateData(true);
  if (m_strDesign.empty()) {
    base::DoMessageBox(strings::kSelectDesignFirst, base::MessageButtons::Ok);
    return;
  }
  IExportWizardSite* site = Site();
  const HtmlExportSettings* design = site ? site->DesignStore().GetDesign(m_strDesign) : nullptr;
  CViewDesign view(design, m_strDesign, nullptr);
  view.DoModal();
}

// ---- the save-design dialog -----------------------------------------------------------------------

CSaveDesign::CSaveDesign(QWidget* parent) : CXHelpDialog(ids::kSaveDesignTemplate, parent) {
  BuildSaveDesignTemplate(*this);
  if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(ids::kSaveDesignName)))
    QObject::connect(edit, &QLineEdit::textChanged, this, [this] { OnChangeName(); });
}

void CSaveDesign::DoDataExchange(framework::ui::CDataExchange* pDX) {
  framework::ui::DDX_Text(pDX, ids::kSaveDesignName, m_strName);
}

bool CSaveDesign::OnInitDialog() {
  CXHelpDialog::OnInitDialog();
  // The caller may preset m_strName, so OK starts out enabled when a name is offered and disabled
  // when there is none.
  EnableDlgItem(framework::ui::IDOK, !m_strName.empty());
  return true;
}

void CSaveDesign::OnChangeName() {
  // The edit's text must be pulled first, because the test below reads m_strName. A name of blanks
  // alone counts as not empty.
  UpdateData(true);
  EnableDlgItem(framework::ui::IDOK, !m_strName.empty());
}

}  // namespace HtmlExportUI
