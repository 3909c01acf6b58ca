#pragma once
// The base of the export wizards: a tree sheet whose buttons read Cancel, Back, Next, Finish. Back is
// off on the first page and Next on the last, also after a page was chosen in the tree. Derived
// wizards handle Finish (55141) themselves.
#include <QPushButton>

#include "platform/framework/ui/Dialogs.h"

class CPWizardBase : public TreePropSheet::CTreePropSheet {
public:
  static constexpr int ID_WIZFINISH = 55141, ID_WIZBACK = 55142, ID_WIZNEXT = 55143;
  CPWizardBase(const QString& caption, QWidget* parent, int firstPage = 0);

  QPushButton* m_btnFinish = nullptr;
  QPushButton* m_btnBack = nullptr;
  QPushButton* m_btnNext = nullptr;

protected:
  bool OnInitDialog() override;
  void OnPageChanged() override;
  /// Finish; the base ends the sheet with 55141.
  virtual void OnWizardFinish() { EndDialog(ID_WIZFINISH); }

private:
  void OnBack();
  void OnNext();
};
