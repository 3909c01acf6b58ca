/*
 * Keeps the start page's path, the page extension and the picture folder in step between the
 * wizard's settings and the controls. When the page becomes active, the settings are read into the
 * members, an empty path is replaced by a proposal, and the path is pushed into its edit. On
 * leaving, the edit is pulled first and the members are stored after it. The extension and picture
 * folder have no control here: they wait in the members and are edited in the advanced dialog. The
 * settings are reached through the sheet by a dynamic cast, so under a sheet of another kind
 * nothing is loaded or stored.
 */
#include "export/HtmlOutputPage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "export/DesignPage.h"
#include "export/HtmlDialogs.h"
#include "export/HtmlPageIds.h"
#include "platform/base/Folders.h"
#include "platform/base/Paths.h"
#include "platform/base/Profile.h"
#include "platform/base/Resources.h"

namespace HtmlExportUI {

namespace {

void EndWithSeparator(std::u16string& folder) {
  // An empty folder becomes "/", so a proposal without any folder starts at the file system's
  // root.
  if (folder.empty() || folder.back() != u'/') folder += u'/';
}

/// Template 17201: the path edit 55114 with Browse 55115, and Advanced 55137.
void BuildOutputTemplate(framework::ui::CXHelpDialog& d) {
  d.setWindowTitle(QStringLiteral("Output"));
  auto* layout = new QVBoxLayout(&d);
  auto* label = new QLabel(QStringLiteral("&Start page of the exported pages:"), &d);
  layout->addWidget(label);
  auto* row = new QHBoxLayout();
  auto* path = new QLineEdit(&d);
  label->setBuddy(path);
  d.SetDlgItem(ids::kOutputPath, path);
  row->addWidget(path, 1);
  auto* browse = new QPushButton(QStringLiteral("&Browse..."), &d);
  // Qt makes push buttons in a dialog auto-default; without this, Enter in the path edit could
  // press Browse.
  browse->setAutoDefault(false);
  d.SetDlgItem(ids::kBrowseOutput, browse);
  row->addWidget(browse);
  layout->addLayout(row);
  auto* advancedRow = new QHBoxLayout();
  advancedRow->addWidget(new QLabel(QStringLiteral("Extension of the pages and a separate picture folder:"), &d), 1);
  auto* advanced = new QPushButton(QStringLiteral("&Advanced..."), &d);
  advanced->setAutoDefault(false);
  d.SetDlgItem(ids::kAdvanced, advanced);
  advancedRow->addWidget(advanced);
  layout->addLayout(advancedRow);
  layout->addStretch(1);
}

HtmlExportSettings* Current(const framework::ui::CXHelpPropertyPage& page) {
  auto* site = dynamic_cast<IExportWizardSite*>(page.Sheet());
  return site ? &site->CurrentSettings() : nullptr;
}

std::u16string Text(const HtmlExportSettings::String& s) {
  return IsEmptySetting(s) ? std::u16string() : std::u16string(UpToZero(*s));
}

}  // namespace

// With "/home/a", "/docs/Talk.odp" and "index.html" the result is "/home/a/Talk/index.html"; with
// an empty document name it is "/home/a/index.html".
std::u16string ProposeOutputPath(const std::u16string& lastSaveDir, const std::u16string& documentsFolder,
                                 const std::u16string& documentName, const std::u16string& fileName) {
  std::u16string path;
  if (!lastSaveDir.empty() && lastSaveDir != u"./") {
    path = lastSaveDir;
  } else {
    path = documentsFolder;
  }
  EndWithSeparator(path);
  if (!documentName.empty()) {
    // The last component of the name, cut before its last dot.
    std::u16string name = documentName;
    while (name.size() > 1 && name.back() == u'/') name.pop_back();
    const auto slash = name.rfind(u'/');
    if (slash != std::u16string::npos) name = name.substr(slash + 1);
    const std::u16string title = base::FileTitle(base::TextToPath(name));
    // An empty title adds no folder of its own, which would leave a doubled "/" in the path.
    if (!title.empty()) {
      path += title;
      path += u'/';
    }
  }
  return path + fileName;
}

QString OutputFilter() {
  const QString all = QString::fromStdU16String(base::LoadStringOrEmpty(strings::kAllFiles));
  return QStringLiteral("*.html;*.htm|*.html;*.htm|Html(*.html)|*.html|htm(*.htm)|*.htm|") + all +
         QStringLiteral("|*.*||");
}

COutputOption::COutputOption() : CXHelpPropertyPage(ids::kOutputPageTemplate, 0) {
  // The template must be built first: the lookups by id further down find only controls it has
  // registered.
  BuildOutputTemplate(*this);
  SetCaption(windowTitle());
  showFileDialog = [](framework::ui::FileDialogRequest& r, QWidget* parent) {
    return framework::ui::ShowFileDialog(r, parent);
  };
  if (auto* b = qobject_cast<QPushButton*>(GetDlgItem(ids::kBrowseOutput)))
    QObject::connect(b, &QPushButton::clicked, this, [this] { OnBrowse(); });
  if (auto* b = qobject_cast<QPushButton*>(GetDlgItem(ids::kAdvanced)))
    QObject::connect(b, &QPushButton::clicked, this, [this] { OnAdvanced(); });
}

// Pushing a path of 300 characters raises the limit to 300, while one of 40 leaves it at 255. A
// pull does not touch the limit.
void COutputOption::DoDataExchange(framework::ui::CDataExchange* pDX) {
  // Typing stops at 255 characters; a longer proposal or stored path is shown whole, never cut (the
  // limit is set before the text).
  if (!pDX->m_bSaveAndValidate)
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(ids::kOutputPath)))
      edit->setMaxLength(std::max<int>(kMaxPath, static_cast<int>(QString::fromStdU16String(m_strOutputPath).size())));
  framework::ui::DDX_Text(pDX, ids::kOutputPath, m_strOutputPath);
}

bool COutputOption::OnInitDialog() {
  CXHelpPropertyPage::OnInitDialog();
  return true;
}

// Storing writes the members as they stand, so the caller has to pull the edit beforehand. An
// empty extension loads as "html" and is therefore stored as "html" when the page is left.
void COutputOption::ExchangeSettings(bool load) {
  HtmlExportSettings* s = Current(*this);
  if (!s) return;
  if (load) {
    m_strOutputPath = Text(s->outputPath);
    m_strExtension = IsEmptySetting(s->pageExtension) ? std::u16string(u"html") : Text(s->pageExtension);
    m_strImageFolder = Text(s->imageFolder);
  } else {
    s->outputPath = m_strOutputPath;
    s->pageExtension = m_strExtension;
    s->imageFolder = m_strImageFolder;
  }
}

void COutputOption::ProposePath() {
  const std::u16string lastSaveDir = base::AppProfile().GetString(u"", u"LastSaveDir", u"");
  auto* context = dynamic_cast<IHtmlWizardContext*>(Sheet());
  // Without a wizard context the name is empty, and the proposal is the folder followed by the
  // default file name.
  const std::u16string documentName = context ? context->GetDocumentName() : std::u16string();
  m_strOutputPath =
      ProposeOutputPath(lastSaveDir, base::PathToText(base::DocumentsFolder()), documentName, m_strDefaultFileName);
}

bool COutputOption::OnSetActive() {
  ExchangeSettings(true);
  // The proposal must come after the load, which overwrites the path, and before the push that
  // shows it. A path already stored is kept.
  if (m_strOutputPath.empty()) ProposePath();
  UpdateData(false);
  return CXHelpPropertyPage::OnSetActive();
}

bool COutputOption::OnKillActive() {
  UpdateData(true);
  ExchangeSettings(false);
  return CXHelpPropertyPage::OnKillActive();
}

void COutputOption::OnBrowse() {
  // The pull makes the dialog start from what was just typed, and leaves member and edit equal if
  // the user cancels.
  UpdateData(true);
  framework::ui::FileDialogRequest request;
  request.open = false;
  request.filter = OutputFilter();
  request.filterIndex = 1;
  request.fileName = QString::fromStdU16String(m_strDefaultFileName);
  request.folder = m_strOutputPath == u"./" ? QString() : QString::fromStdU16String(m_strOutputPath);
  const QString chosen = showFileDialog ? showFileDialog(request, this) : QString();
  if (chosen.isEmpty()) return;  // cancelled: the path stays as typed
  m_strOutputPath = chosen.toStdU16String();  // kept as chosen: names are case-sensitive
  UpdateData(false);
}

void COutputOption::OnAdvanced() {
  CAdvanceSetting dialog(nullptr);
  dialog.m_strExtension = m_strExtension;
  // An empty picture folder means that the option is off; the dialog then still offers "img" as a
  // name. Confirming with the box cleared stores an empty folder again, whatever name the dialog
  // holds.
  if (m_strImageFolder.empty()) {
    dialog.m_strImageFolder = u"img";
    dialog.m_bImageFolder = 0;
  } else {
    dialog.m_strImageFolder = m_strImageFolder;
    dialog.m_bImageFolder = 1;
  }
  if (dialog.DoModal() != framework::ui::IDOK) return;
  m_strExtension = dialog.m_strExtension;
  m_strImageFolder = dialog.m_bImageFolder ? dialog.m_strImageFolder : std::u16string();
}

}  // namespace HtmlExportUI
