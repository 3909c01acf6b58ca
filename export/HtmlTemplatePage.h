#pragma once
// The template page of the HTML export wizard: the templates of the built-in folder and of a folder
// of the user's choice, a preview of the chosen template's sample page, and a link that opens it.
#include <QLabel>
#include <QString>
#include <QTextBrowser>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/framework/ui/Dialogs.h"

namespace HtmlExportUI {

/// The sample page every template folder holds.
inline constexpr char16_t kSamplePage[] = u"slidetempl.html";

/// The preview of a template's sample page: rich text only (no scripts, plug-ins or network); every
/// resource the page names is read only when it lies inside the page's own folder.
class CHtmlPreviewWnd : public QTextBrowser {
public:
  static constexpr std::int64_t kMaxFileBytes = 8 << 20;
  explicit CHtmlPreviewWnd(QWidget* parent = nullptr);
  void InitHtmlImage();
  void SetNoPreviewStr(const QString& text);
  /// Shows the page at `path` (its folder bounds what it may read), or the no-preview text. False when
  /// there was nothing to show.
  bool LoadHtmlFileName(const std::u16string& path);
  /// The folder the shown page may read from (canonical), empty while the no-preview text shows.
  const std::filesystem::path& Folder() const { return folder_; }

protected:
  QVariant loadResource(int type, const QUrl& name) override;

private:
  void ShowNoPreview();
  QString noPreview_;
  std::filesystem::path folder_;
};

/// A link that opens its target file with the desktop's opener: link, visited and hover colours.
class CXTPHyperLink : public QLabel {
public:
  explicit CXTPHyperLink(const QString& text, QWidget* parent = nullptr);
  void SetColors(std::uint32_t link, std::uint32_t visited, std::uint32_t hover);
  void SetTarget(const std::u16string& path);
  const std::u16string& Target() const { return target_; }
  void EnableShellExecute(bool on) { shellExecute_ = on; }
  /// Opens the target (OpenLocalFile by default).
  std::function<bool(const std::u16string&)> open;
  void Activate();

protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  void Restyle();
  QString text_;
  std::u16string target_;
  std::uint32_t link_ = 0xFF0000, visited_ = 0x800080, hover_ = 0x0000FF;
  bool shellExecute_ = false, visitedState_ = false, hovered_ = false;
};

/// A stored template path cut into its folder (up to and with the last "/" that is not the final
/// character, never before the second character) and its name (the rest without any "/").
void SplitTemplatePath(const std::u16string& path, std::u16string& folder, std::u16string& name);

class CTemplatePage : public framework::ui::CXHelpPropertyPage {
public:
  CTemplatePage();
  ~CTemplatePage() override;

  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  void OnBrowseFolder();
  void OnKillFocusFolder();
  void OnSelChangeTemplate();

  CXTPHyperLink* m_linkSample = nullptr;
  std::u16string m_strTemplateName;
  std::u16string m_strUserFolder;
  std::u16string m_strBuiltInFolder;
  CHtmlPreviewWnd* m_pPreview = nullptr;

  /// The folder dialog (the framework's by default): the start folder; empty when cancelled.
  std::function<QString(const QString& start, QWidget* parent)> browseForFolder;

protected:
  void DoDataExchange(framework::ui::CDataExchange* pDX) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void FillTemplateList();
  std::u16string GetSelectedTemplatePath();
  void UpdatePreview();
  void ExchangeSettings(bool load);
  bool m_filling = false;
};

}  // namespace HtmlExportUI
