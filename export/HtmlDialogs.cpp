/*
 * Runs two small modal dialogs and opens the finished page. In both, DoDataExchange moves values
 * between the controls and public members: the caller fills the members before DoModal and reads
 * them afterwards. The advanced dialog also reads its controls while it is open, to enable the
 * folder edit and the OK button to match them. OfferProducedPage ties the second dialog to
 * OpenLocalFile.
 */
#include "export/HtmlDialogs.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "export/HtmlPageIds.h"

namespace HtmlExportUI {

using framework::ui::IDCANCEL;
using framework::ui::IDOK;

namespace {

/// Template 17204: the extension edit 55138, the folder check box 55139 and edit 55140, OK, Cancel.
void BuildAdvancedTemplate(framework::ui::CXHelpDialog& d) {
  d.setWindowTitle(QStringLiteral("Advanced Settings"));
  auto* layout = new QVBoxLayout(&d);
  auto* grid = new QGridLayout();
  auto* label = new QLabel(QStringLiteral("&Extension of the pages:"), &d);
  grid->addWidget(label, 0, 0);
  auto* extension = new QLineEdit(&d);
  label->setBuddy(extension);
  d.SetDlgItem(ids::kExtension, extension);
  grid->addWidget(extension, 0, 1);
  auto* check = new QCheckBox(QStringLiteral("&Pictures in a separate folder:"), &d);
  d.SetDlgItem(ids::kImageFolderCheck, check);
  grid->addWidget(check, 1, 0);
  auto* folder = new QLineEdit(&d);
  d.SetDlgItem(ids::kImageFolder, folder);
  grid->addWidget(folder, 1, 1);
  layout->addLayout(grid);
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  row->addWidget(d.AddPushButton(IDOK, QStringLiteral("OK")));
  row->addWidget(d.AddPushButton(IDCANCEL, QStringLiteral("Cancel")));
  layout->addLayout(row);
}

/// Template 17216: a prompt, the path edit 55195, OK (open) and Cancel.
void BuildShowHtmlTemplate(framework::ui::CXHelpDialog& d) {
  d.setWindowTitle(QStringLiteral("HTML Export"));
  auto* layout = new QVBoxLayout(&d);
  layout->addWidget(new QLabel(QStringLiteral("The pages have been written. Open the start page now?"), &d));
  auto* path = new QLineEdit(&d);
  d.SetDlgItem(ids::kShownPath, path);
  layout->addWidget(path);
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  row->addWidget(d.AddPushButton(IDOK, QStringLiteral("&Open")));
  row->addWidget(d.AddPushButton(IDCANCEL, QStringLiteral("Close")));
  layout->addLayout(row);
  d.resize(460, 110);
}

}  // namespace

// ---- advanced settings ----------------------------------------------------------------------------

CAdvanceSetting::CAdvanceSetting(QWidget* parent) : CXHelpDialog(ids::kAdvancedTemplate, parent) {
  BuildAdvancedTemplate(*this);
  if (auto* check = qobject_cast<QCheckBox*>(GetDlgItem(ids::kImageFolderCheck)))
    QObject::connect(check, &QCheckBox::clicked, this, [this] { OnImageFolderCheck(); });
  if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(ids::kExtension)))
    QObject::connect(edit, &QLineEdit::textChanged, this, [this] {
      if (!m_exchanging) OnChangeExtension();
    });
}

// The flag stops a call back into the dialog: filling the extension edit emits textChanged, and
// OnChangeExtension would then read the controls while the folder edit and check box are not
// filled yet, overwriting their members with old contents.
void CAdvanceSetting::DoDataExchange(framework::ui::CDataExchange* pDX) {
  m_exchanging = true;
  // Clears the flag on the way out of the function, also when an exchange call throws.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{m_exchanging};
  framework::ui::DDX_Text(pDX, ids::kExtension, m_strExtension);
  // Checks the string exchanged on the line above, so it has to follow it; the limit is 10
  // characters.
  framework::ui::DDV_MaxChars(pDX, m_strExtension, kMaxExtension);
  framework::ui::DDX_Text(pDX, ids::kImageFolder, m_strImageFolder);
  framework::ui::DDX_Check(pDX, ids::kImageFolderCheck, m_bImageFolder);
}

bool CAdvanceSetting::OnInitDialog() {
  CXHelpDialog::OnInitDialog();
  // The folder edit is usable only while the check box is on. The member already holds the
  // caller's value, so no control has to be read first.
  EnableDlgItem(ids::kImageFolder, m_bImageFolder != 0);
  UpdateData(false);
  return true;
}

void CAdvanceSetting::OnImageFolderCheck() {
  UpdateData(true);
  EnableDlgItem(ids::kImageFolder, m_bImageFolder != 0);
}

// Follows the user's typing: deleting the last character turns OK off, and typing one turns it on
// again.
void CAdvanceSetting::OnChangeExtension() {
  UpdateData(true);
  EnableDlgItem(IDOK, !m_strExtension.empty());
}

// ---- show page ------------------------------------------------------------------------------------

CShowHtmlDlg::CShowHtmlDlg(QWidget* parent) : CXHelpDialog(ids::kShowHtmlTemplate, parent) {
  BuildShowHtmlTemplate(*this);
}

void CShowHtmlDlg::DoDataExchange(framework::ui::CDataExchange* pDX) {
  framework::ui::DDX_Text(pDX, ids::kShownPath, m_strPath);
}

bool OpenLocalFile(const std::u16string& path) {
  if (path.empty()) return false;
  const QUrl url = QUrl::fromLocalFile(QString::fromStdU16String(path));
  if (QDesktopServices::openUrl(url)) return true;
  // A platform without desktop services (a headless one): the desktop's opener directly, the URL
  // as its one argument, no shell.
  return QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}

// Cancel opens nothing and returns false. After OK the opener's own result is dropped, so true
// means that the user agreed, not that a page appeared.
bool OfferProducedPage(const std::u16string& path, QWidget* parent,
                       const std::function<bool(const std::u16string&)>& open) {
  CShowHtmlDlg dialog(parent);
  dialog.m_strPath = path;
  if (dialog.DoModal() != IDOK) return false;
  if (open)
    open(dialog.m_strPath);
  else
    OpenLocalFile(dialog.m_strPath);
  return true;
}

}  // namespace HtmlExportUI
