#pragma once
// The two small dialogs of the HTML export: the advanced settings of the output page (the extension
// of the produced pages, a separate picture folder) and the show-page dialog offered once the pages
// are written (it opens the page, as its path stands when OK is pressed).
#include <functional>
#include <string>

#include "platform/framework/ui/Dialogs.h"

namespace HtmlExportUI {

class CAdvanceSetting : public framework::ui::CXHelpDialog {
public:
  static constexpr int kMaxExtension = 10;
  explicit CAdvanceSetting(QWidget* parent);

  bool OnInitDialog() override;
  void OnImageFolderCheck();
  void OnChangeExtension();

  std::u16string m_strExtension;
  std::u16string m_strImageFolder;
  int m_bImageFolder = 0;

protected:
  void DoDataExchange(framework::ui::CDataExchange* pDX) override;

private:
  bool m_exchanging = false;  // the controls' notices during an exchange are not the user's
};

class CShowHtmlDlg : public framework::ui::CXHelpDialog {
public:
  explicit CShowHtmlDlg(QWidget* parent);
  std::u16string m_strPath;

protected:
  void DoDataExchange(framework::ui::CDataExchange* pDX) override;
};

/// Opens a local file with the desktop's opener, as a file URL (never through a command line built
/// from the path). False when the desktop could not start an opener.
bool OpenLocalFile(const std::u16string& path);

/// The show-page dialog on `path`; on OK the path as edited is opened (`open`, OpenLocalFile by
/// default). True when the user pressed OK.
bool OfferProducedPage(const std::u16string& path, QWidget* parent,
                       const std::function<bool(const std::u16string&)>& open = {});

}  // namespace HtmlExportUI
