#pragma once
// The options sheet: the view page (black slide at the end of a show, the new-slide dialog, the
// show's popup menu, the status bar), the recent-files page (how many files and folders the lists
// keep) and the spelling page (language of the installed speller, main dictionary only, user
// dictionary). A revert button reloads every page from the stored settings. The opener calls
// ApplyAll after OK:
//
//   CPOptionsPropertySheet sheet(caption, frame, page, document);
//   if (sheet.DoModal() == IDOK) sheet.ApplyAll();
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/framework/ui/Dialogs.h"

class CMainFrame;
class CPDoc;
class QPushButton;
class QSpinBox;

namespace options_ids {
constexpr std::uint32_t kViewTemplate = 17187, kSpellTemplate = 17218, kRecentTemplate = 17219;
constexpr std::uint32_t kRevertText = 17313, kCloseText = 17314;
constexpr std::uint32_t kDictionaryFilter = 10168, kAllFilesText = 61442;
constexpr int kRevert = 1233;
// View page.
constexpr int kNewSlideDlg = 55072, kPopupMenu = 55073, kBlackSlide = 55074, kStatusBar = 55205;
/// The bar style: classic menus and toolbars in place of the ribbon.
constexpr int kClassicBars = 55206;
// Spelling page.
constexpr int kMainDictionaryOnly = 55201, kUserDictionary = 55202, kBrowse = 55203, kLanguage = 55204;
// Recent-files page.
constexpr int kRecentFiles = 55210, kRecentFolders = 55211;
}  // namespace options_ids

class CPOptionViewPage : public framework::ui::CXHelpPropertyPage {
public:
  CPOptionViewPage();
  void LoadSettings();
  void ApplyChanges();

  int m_bBlackSlide = 0;
  int m_bNewSlideDlg = 0;
  int m_bPopupMenu = 0;
  int m_bStatusBar = 0;
  int m_bClassicBars = 0;

protected:
  void DoDataExchange(framework::ui::CDataExchange* pDX) override;
};

/// How many recent files and folders the lists keep (0 to 16 each), in the profile.
class CSetNumRecentFilesAndDirsDlg : public framework::ui::CXHelpPropertyPage {
public:
  static constexpr int kMaxCount = 16, kDefaultCount = 4;
  static constexpr char16_t kSection[] = u"Settings";
  static constexpr char16_t kFilesKey[] = u"MaxRecentFiles";
  static constexpr char16_t kFoldersKey[] = u"MaxRecentFolders";
  /// `asPage` 1: a page of a sheet (the only use).
  explicit CSetNumRecentFilesAndDirsDlg(int asPage);
  void LoadFromRegistry();
  void SaveToRegistry();

  int m_nFiles = kDefaultCount;
  int m_nFolders = kDefaultCount;

protected:
  void DoDataExchange(framework::ui::CDataExchange* pDX) override;

private:
  QSpinBox* files_ = nullptr;
  QSpinBox* folders_ = nullptr;
};

class CPSpellOption : public framework::ui::CXHelpPropertyPage {
public:
  CPSpellOption();
  bool OnInitDialog() override;
  void LoadSettings();
  void ApplyChanges();

  int m_bUseOnlyMainDictionary = 0;
  std::u16string m_strUserDictionary;
  std::int32_t m_nLanguage = 0;

  /// Browse (55203): the open-file dialog for the user dictionary.
  void OnBrowse();
  /// The language combo's choice (55204).
  void OnLanguageChange();
  /// Fills the language combo from `languages` and selects `m_nLanguage`.
  void FillLanguages();

  /// The speller's languages by number (empty names for absent ones); none without a speller. The
  /// application's speller by default.
  std::function<std::vector<std::u16string>()> languages;
  /// The open-file dialog (the framework's by default): the chosen path, empty when cancelled.
  std::function<QString(framework::ui::FileDialogRequest&, QWidget*)> fileDialog;
  /// Told after ApplyChanges with the language (the framework's language notice {5, &language}).
  static std::function<void(const std::int32_t* language)>& LanguageNotice();

protected:
  void DoDataExchange(framework::ui::CDataExchange* pDX) override;
};

class CPOptionsPropertySheet : public framework::ui::CXHelpPropertySheet {
public:
  CPOptionsPropertySheet(const QString& caption, QWidget* parent, int firstPage, CPDoc* document);
  ~CPOptionsPropertySheet() override;

  /// After OK: the view page's values, the status bar shown or hidden, the recent-file counts, the
  /// spelling page's values.
  void ApplyAll();
  /// Revert (1233): every page reloads the stored settings and shows them; Cancel reads "Close".
  void OnRevert();

  CSetNumRecentFilesAndDirsDlg m_recent;
  CPOptionViewPage m_view;
  CPSpellOption m_spell;
  QPushButton* m_revert = nullptr;
  CMainFrame* m_pMainFrame = nullptr;
  CPDoc* Document() const { return document_; }
  /// Builds the sheet and its first page as DoModal does, without running it.
  bool Build() { return OnInitDialog(); }

protected:
  bool OnInitDialog() override;

private:
  CPDoc* document_;
};

namespace options_sheet {
/// The options sheet of the main frame: title 17312, the frame as parent, the start page; applied
/// after OK. Answers the sheet's result.
int Show(CMainFrame& frame, int page);
/// What runs the built sheet in place of its modal loop (tests); null restores the modal loop.
using Driver = std::function<int(CPOptionsPropertySheet& sheet)>;
Driver SetDriver(Driver driver);
}  // namespace options_sheet
