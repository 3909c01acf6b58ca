#pragma once
// The output page of the HTML export wizard: the path of the start page (proposed from the profile
// value "LastSaveDir" or the documents folder and the presentation's name), the save dialog, and the
// advanced settings (page extension, picture folder).
#include <QString>

#include <functional>
#include <string>

#include "platform/framework/ui/Dialogs.h"

namespace HtmlExportUI {

/// The proposed start page: `lastSaveDir` unless it is empty or "./" (then `documentsFolder`), with one
/// final "/"; then the document name's file title cut before its last dot and a "/" (left out for an
/// empty name); then `fileName`.
std::u16string ProposeOutputPath(const std::u16string& lastSaveDir, const std::u16string& documentsFolder,
                                 const std::u16string& documentName, const std::u16string& fileName);

/// The save dialog's filter: the four entries of the page, each part followed by "|", and one more.
QString OutputFilter();

class COutputOption : public framework::ui::CXHelpPropertyPage {
public:
  static constexpr int kMaxPath = 255;
  COutputOption();

  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  void OnBrowse();
  void OnAdvanced();

  std::u16string m_strOutputPath;
  std::u16string m_strExtension = u"html";
  std::u16string m_strImageFolder;
  const std::u16string m_strDefaultFileName = u"index.html";

  /// The save dialog (the framework's by default); an empty answer is a cancel.
  std::function<QString(framework::ui::FileDialogRequest&, QWidget*)> showFileDialog;

protected:
  void DoDataExchange(framework::ui::CDataExchange* pDX) override;

private:
  void ExchangeSettings(bool load);
  void ProposePath();
};

}  // namespace HtmlExportUI
