#pragma once
// The design page of the HTML export wizard (start from the default settings or from a saved
// design; delete and view saved designs) and the save-design dialog of the wizard's Finish.
#include <string>

#include "export/DesignStore.h"
#include "platform/html/HtmlExportSettings.h"
#include "platform/framework/ui/Dialogs.h"

namespace HtmlExportUI {

/// What the design page needs of the wizard, its sheet: the current settings record that every page
/// edits, the defaults, the design store, and the reset of the current record to the defaults.
/// The export wizard implements it.
class IExportWizardSite {
public:
  virtual ~IExportWizardSite() = default;
  virtual HtmlExportSettings& CurrentSettings() = 0;
  virtual const HtmlExportSettings& DefaultSettings() const = 0;
  virtual CDesignStore& DesignStore() = 0;
  /// The current record becomes a copy of the defaults.
  virtual void ResetSettings() = 0;
};

class CDesignPage : public framework::ui::CXHelpPropertyPage {
public:
  CDesignPage();

  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnKillActive() override;

  void OnDefaultDesign();
  void OnSavedDesign();
  void OnSelChangeDesignList();
  void OnDeleteDesign();
  void OnViewDesign();

  /// 1: the following pages start from the default settings; 0: from the design m_strDesign.
  int m_bUseDefault = 1;
  /// The selected design's name, as last taken from the list.
  std::u16string m_strDesign;

protected:
  void DoDataExchange(framework::ui::CDataExchange* pDX) override;

private:
  /// The wizard this page belongs to (its sheet), or null.
  IExportWizardSite* Site() const;
  /// The list row whose entry is the store's design `storeIndex`, or -1.
  int RowOfStoreIndex(int storeIndex) const;
  /// Selects a row without it counting as the user's choice.
  void SelectRow(int row);

  /// Store index of the entry m_strDesign was taken from (-1: none). List entries carry their
  /// store index, so that names differing only in case stay apart.
  int m_nDesignIndex = -1;
  bool m_filling = false;
};

class CSaveDesign : public framework::ui::CXHelpDialog {
public:
  explicit CSaveDesign(QWidget* parent);

  bool OnInitDialog() override;
  void OnChangeName();

  /// The name to save the design under, taken as typed.
  std::u16string m_strName;

protected:
  void DoDataExchange(framework::ui::CDataExchange* pDX) override;
};

}  // namespace HtmlExportUI
