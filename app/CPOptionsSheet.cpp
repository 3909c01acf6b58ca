/*
 * Runs the options sheet with its view, recent-files and spelling pages. Each page holds its
 * values in members: they are loaded from the global settings or the profile when the sheet is
 * constructed, and data exchange moves them to and from the controls. Nothing is stored while the
 * sheet is open; Show calls ApplyAll only after IDOK, and that writes every page back and updates
 * the main frame. Revert loads the stored values again and refreshes the pages already built.
 */
#include "app/CPOptionsSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "app/CMainFrame.h"
#include "document/CPGlobalSettings.h"
#include "platform/base/Profile.h"
#include "platform/base/Resources.h"
#include "platform/spell/Speller.h"

namespace {

using namespace options_ids;
using framework::ui::CDataExchange;

QString Text(std::uint32_t id) { return QString::fromStdU16String(base::LoadStringOrEmpty(id)); }

// The box is registered under its id because DoDataExchange finds it by that id, not through a
// pointer.
QCheckBox* Check(framework::ui::CXHelpDialog* page, QLayout* layout, int id, const QString& text) {
  auto* box = new QCheckBox(text, page);
  page->SetDlgItem(id, box);
  layout->addWidget(box);
  return box;
}

}  // namespace

// ---- the view page --------------------------------------------------------------------------------

CPOptionViewPage::CPOptionViewPage() : CXHelpPropertyPage(kViewTemplate) {
  SetCaption(QStringLiteral("View"));
  auto* outer = new QVBoxLayout(this);
  auto* show = new QGroupBox(QStringLiteral("Slide show"), this);
  auto* showRows = new QVBoxLayout(show);
  Check(this, showRows, kPopupMenu, QStringLiteral("Show &menu on right mouse click"));
  Check(this, showRows, kBlackSlide, QStringLiteral("&End with black slide"));
  outer->addWidget(show);
  auto* editing = new QGroupBox(QStringLiteral("Editing"), this);
  auto* editRows = new QVBoxLayout(editing);
  Check(this, editRows, kNewSlideDlg, QStringLiteral("Show the &New Slide dialog"));
  Check(this, editRows, kStatusBar, QStringLiteral("Show the &status bar"));
  outer->addWidget(editing);
  auto* bars = new QGroupBox(QStringLiteral("Bars"), this);
  auto* barRows = new QVBoxLayout(bars);
  Check(this, barRows, kClassicBars, QStringLiteral("Classic &menus and toolbars in place of the ribbon"));
  outer->addWidget(bars);
  outer->addStretch(1);
}

void CPOptionViewPage::DoDataExchange(CDataExchange* pDX) {
  DDX_Check(pDX, kBlackSlide, m_bBlackSlide);
  DDX_Check(pDX, kNewSlideDlg, m_bNewSlideDlg);
  DDX_Check(pDX, kPopupMenu, m_bPopupMenu);
  DDX_Check(pDX, kStatusBar, m_bStatusBar);
  DDX_Check(pDX, kClassicBars, m_bClassicBars);
}

void CPOptionViewPage::LoadSettings() {
  const CPGlobalSettings& s = GlobalSettings();
  m_bBlackSlide = s.GetBlackSlide();
  m_bNewSlideDlg = s.GetNewSlideDlg();
  m_bPopupMenu = s.GetPopupMenu();
  m_bStatusBar = s.GetStatusBar();
  // The saved style says whether the ribbon is used, while the box asks for the classic bars, so
  // the value is inverted here and again in ApplyAll.
  m_bClassicBars = CMainFrame::SavedRibbonStyle() ? 0 : 1;
}

void CPOptionViewPage::ApplyChanges() {
  CPGlobalSettings& s = GlobalSettings();
  s.SetNewSlideDlg(m_bNewSlideDlg != 0);
  s.SetStatusBar(m_bStatusBar != 0);
  s.SetPopupMenu(m_bPopupMenu != 0);
  s.SetBlackSlide(m_bBlackSlide != 0);
  // The bar style goes straight to the profile rather than through the global settings: 1 stands
  // for the classic bars, 0 for the ribbon.
  base::AppProfile().WriteInt(u"Options", u"BarStyle", m_bClassicBars ? 1 : 0);
}

// ---- the recent-files page ------------------------------------------------------------------------

CSetNumRecentFilesAndDirsDlg::CSetNumRecentFilesAndDirsDlg(int) : CXHelpPropertyPage(kRecentTemplate) {
  SetCaption(QStringLiteral("Recent Files"));
  auto* outer = new QVBoxLayout(this);
  auto* box = new QGroupBox(QStringLiteral("Recently used lists"), this);
  auto* form = new QFormLayout(box);
  files_ = new QSpinBox(box);
  folders_ = new QSpinBox(box);
  for (QSpinBox* s : {files_, folders_}) s->setRange(0, kMaxCount);
  SetDlgItem(kRecentFiles, files_);
  SetDlgItem(kRecentFolders, folders_);
  form->addRow(QStringLiteral("Recent &files listed:"), files_);
  form->addRow(QStringLiteral("Recent f&olders listed:"), folders_);
  outer->addWidget(box);
  outer->addStretch(1);
}

void CSetNumRecentFilesAndDirsDlg::DoDataExchange(CDataExchange* pDX) {
  pDX->PrepareCtrl(kRecentFiles);
  // m_bSaveAndValidate gives the direction: true reads the spin boxes into the members, false
  // shows the members.
  if (pDX->m_bSaveAndValidate) {
    m_nFiles = files_->value();
    m_nFolders = folders_->value();
  } else {
    files_->setValue(m_nFiles);
    folders_->setValue(m_nFolders);
  }
}

void CSetNumRecentFilesAndDirsDlg::LoadFromRegistry() {
  base::IProfile& p = base::AppProfile();
  // A stored number may lie outside the range of the spin box, so it is clamped on reading: a
  // negative count becomes 0 and one above kMaxCount becomes kMaxCount.
  m_nFiles = std::clamp(p.GetInt(kSection, kFilesKey, kDefaultCount), 0, kMaxCount);
  m_nFolders = std::clamp(p.GetInt(kSection, kFoldersKey, kDefaultCount), 0, kMaxCount);
}

void CSetNumRecentFilesAndDirsDlg::SaveToRegistry() {
  base::IProfile& p = base::AppProfile();
  // Clamped again on writing, because the members are public and can be set without passing
  // through the spin boxes.
  p.WriteInt(kSection, kFilesKey, std::clamp(m_nFiles, 0, kMaxCount));
  p.WriteInt(kSection, kFoldersKey, std::clamp(m_nFolders, 0, kMaxCount));
}

// ---- the spelling page ----------------------------------------------------------------------------

std::function<void(const std::int32_t*)>& CPSpellOption::LanguageNotice() {
  // One notice serves all instances of the page, so it can be installed before any sheet exists.
  // It stays empty until someone sets it, and ApplyChanges checks for that.
  static std::function<void(const std::int32_t*)> notice;
  return notice;
}

CPSpellOption::CPSpellOption() : CXHelpPropertyPage(kSpellTemplate) {
  SetCaption(QStringLiteral("Spelling"));
  // The speller is looked up at each call, not once at construction. If it is missing or of
  // another type, the cast gives null and the language list stays empty.
  languages = []() -> std::vector<std::u16string> {
    auto* speller = dynamic_cast<CSpeller*>(GlobalSettings().GetSpeller());
    return speller ? speller->enumSpellLanguages() : std::vector<std::u16string>{};
  };
  fileDialog = [](framework::ui::FileDialogRequest& r, QWidget* parent) { return framework::ui::ShowFileDialog(r, parent); };
  auto* outer = new QVBoxLayout(this);
  auto* box = new QGroupBox(QStringLiteral("Spelling"), this);
  auto* form = new QFormLayout(box);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  auto* language = new QComboBox(box);
  SetDlgItem(kLanguage, language);
  form->addRow(QStringLiteral("&Language:"), language);
  auto* only = new QCheckBox(QStringLiteral("Suggest from &main dictionary only"), box);
  SetDlgItem(kMainDictionaryOnly, only);
  form->addRow(only);
  auto* row = new QHBoxLayout();
  auto* edit = new QLineEdit(box);
  edit->setMinimumWidth(220);
  SetDlgItem(kUserDictionary, edit);
  auto* browse = new QPushButton(QStringLiteral("&Browse..."), box);
  SetDlgItem(kBrowse, browse);
  row->addWidget(edit, 1);
  row->addWidget(browse);
  auto* dictionaryLabel = new QLabel(QStringLiteral("&User dictionary:"), box);
  dictionaryLabel->setBuddy(edit);
  form->addRow(dictionaryLabel, row);
  outer->addWidget(box);
  outer->addStretch(1);
  QObject::connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
  QObject::connect(language, &QComboBox::activated, this, [this] { OnLanguageChange(); });
}

// The language is not exchanged here: FillLanguages shows m_nLanguage and OnLanguageChange updates
// it, so UpdateData alone does not refresh that combo.
void CPSpellOption::DoDataExchange(CDataExchange* pDX) {
  DDX_Check(pDX, kMainDictionaryOnly, m_bUseOnlyMainDictionary);
  DDX_Text(pDX, kUserDictionary, m_strUserDictionary);
}

bool CPSpellOption::OnInitDialog() {
  CXHelpPropertyPage::OnInitDialog();
  // Must follow the base call, which sets up the page's controls from the members.
  FillLanguages();
  return true;
}

void CPSpellOption::FillLanguages() {
  QWidget* combo = GetDlgItem(kLanguage);
  if (!languages) return;
  const std::vector<std::u16string> names = languages();
  // Emptied first because OnRevert fills the same combo again.
  framework::ui::lists::ResetContent(combo);
  // Absent languages have no entry, but every entry keeps its language's number.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].empty()) continue;
    const int at = framework::ui::lists::AddString(combo, names[i]);
    // Positions and language numbers differ once a name is skipped: with names 0 and 2 empty out
    // of four, languages 1 and 3 sit at positions 0 and 1. The item data keeps the real number for
    // OnLanguageChange.
    framework::ui::lists::SetItemData(combo, at, static_cast<std::intptr_t>(i));
    if (static_cast<std::int32_t>(i) == m_nLanguage) framework::ui::lists::SetCurSel(combo, at);
  }
}

void CPSpellOption::OnLanguageChange() {
  QWidget* combo = GetDlgItem(kLanguage);
  const int sel = framework::ui::lists::GetCurSel(combo);
  // With no entry selected, the previous language is kept.
  if (sel >= 0) m_nLanguage = static_cast<std::int32_t>(framework::ui::lists::GetItemData(combo, sel));
}

void CPSpellOption::OnBrowse() {
  // Reads the controls first, so that the UpdateData(false) at the end does not discard a typed
  // path or a changed check box.
  if (!UpdateData(true)) return;
  const QString parts = Text(kDictionaryFilter);
  const QStringList fields = parts.split(QLatin1Char('\n'));
  // The resource text holds a description and an extension separated by a line break. value()
  // gives an empty string for a missing part instead of failing.
  const QString description = fields.value(0), extension = fields.value(1);
  framework::ui::FileDialogRequest r;
  r.open = true;
  // Pairs of description and pattern are joined by bars, with two bars at the end. For an
  // extension of ".dic" the first pattern is "*.dic", and the default extension below loses its
  // dot and becomes "dic".
  r.filter = description + QStringLiteral("|*") + extension + QLatin1Char('|') + Text(kAllFilesText) +
             QStringLiteral("|*.*||");
  r.defaultExtension = extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension;
  r.fileName = QString::fromStdU16String(m_strUserDictionary);
  const QString chosen = fileDialog ? fileDialog(r, this) : QString();
  // An empty answer means no file was chosen, so the earlier path stays.
  if (!chosen.isEmpty()) m_strUserDictionary = chosen.toStdU16String();
  UpdateData(false);
}

void CPSpellOption::LoadSettings() {
  const CPGlobalSettings& s = GlobalSettings();
  m_nLanguage = s.GetLanguage();
  m_bUseOnlyMainDictionary = s.GetUseOnlyMainDictionary();
  m_strUserDictionary = s.GetUserDictionary().u16string();
}

void CPSpellOption::ApplyChanges() {
  CPGlobalSettings& s = GlobalSettings();
  s.SetLanguage(m_nLanguage);
  s.SetUseOnlyMainDictionary(m_bUseOnlyMainDictionary != 0);
  s.SetUserDictionary(std::filesystem::path(m_strUserDictionary));
  // Called after the settings are stored, so a listener that reads them sees the new language. The
  // pointer refers to this page's member, so a listener that needs the number later must copy it.
  if (LanguageNotice()) LanguageNotice()(&m_nLanguage);
}

// ---- the sheet ------------------------------------------------------------------------------------

CPOptionsPropertySheet::CPOptionsPropertySheet(const QString& caption, QWidget* parent, int firstPage, CPDoc* document)
    : CXHelpPropertySheet(caption, parent, firstPage), m_recent(1), document_(document) {
  setObjectName(QStringLiteral("OptionsSheet"));
  // Any other kind of parent leaves this null, and ApplyAll then skips the steps on the frame.
  m_pMainFrame = dynamic_cast<CMainFrame*>(parent);
  SetNoApplyButton(true);
  AddPage(&m_view);
  AddPage(&m_recent);
  AddPage(&m_spell);
  // The members are loaded before any page is built, so the first display already has the stored
  // values and a page never opened writes its own values back unchanged.
  m_view.LoadSettings();
  m_spell.LoadSettings();
  m_recent.LoadFromRegistry();
}

CPOptionsPropertySheet::~CPOptionsPropertySheet() = default;

bool CPOptionsPropertySheet::OnInitDialog() {
  const bool result = CXHelpPropertySheet::OnInitDialog();
  // The base call comes first, since OK must exist to be measured. The m_revert test keeps a
  // second initialisation from adding another button.
  if (Button(framework::ui::IDOK) && !m_revert) {
    // Revert sits at the left end of the button row, as wide as OK.
    m_revert = new QPushButton(Text(kRevertText), this);
    m_revert->setObjectName(QStringLiteral("Button%1").arg(kRevert));
    m_revert->setMinimumWidth(Button(framework::ui::IDOK)->sizeHint().width());
    ButtonRow()->insertWidget(0, m_revert);
    QObject::connect(m_revert, &QPushButton::clicked, this, [this] { OnRevert(); });
  }
  return result;
}

void CPOptionsPropertySheet::OnRevert() {
  m_view.LoadSettings();
  m_recent.LoadFromRegistry();
  m_spell.LoadSettings();
  // Every page made so far shows its stored values again (the active one first of all).
  for (int i = 0; i < GetPageCount(); ++i)
    if (GetPage(i)->Created()) GetPage(i)->UpdateData(false);
  // UpdateData does not cover the language combo, so it is filled again to select the reloaded
  // language.
  if (m_spell.Created()) m_spell.FillLanguages();  // the language choice
  if (QPushButton* cancel = Button(framework::ui::IDCANCEL)) cancel->setText(Text(kCloseText));
}

void CPOptionsPropertySheet::ApplyAll() {
  // Each page writes from its members, not its controls, so this also works for pages the user
  // never opened.
  m_view.ApplyChanges();
  // The stored setting alone does not change the open window, so the status bar and the bar style
  // are also set on the frame.
  if (m_pMainFrame && m_pMainFrame->StatusBar()) m_pMainFrame->StatusBar()->setVisible(m_view.m_bStatusBar != 0);
  if (m_pMainFrame) m_pMainFrame->SetRibbonStyle(m_view.m_bClassicBars == 0);
  m_recent.SaveToRegistry();
  m_spell.ApplyChanges();
}

namespace options_sheet {
namespace {
Driver& CurrentDriver() {
  static Driver driver;
  return driver;
}
}  // namespace

Driver SetDriver(Driver driver) {
  Driver previous = std::move(CurrentDriver());
  // The slot was just moved from and must be assigned before its next use; an empty driver brings
  // the modal loop back.
  CurrentDriver() = std::move(driver);
  return previous;
}

int Show(CMainFrame& frame, int page) {
  CPOptionsPropertySheet sheet(Text(frame_ids::kOptionsTitle), &frame, page, nullptr);
  int code = framework::ui::IDCANCEL;
  if (CurrentDriver()) {
    sheet.Build();
    code = CurrentDriver()(sheet);
  } else {
    code = sheet.DoModal();
  }
  // The sheet is still in scope here because ApplyAll reads the pages it owns. Any other code
  // leaves the settings as they were.
  if (code == framework::ui::IDOK) sheet.ApplyAll();
  return code;
}
}  // namespace options_sheet
