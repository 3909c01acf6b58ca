/*
 * Lets the user choose a template from the built-in folder or a folder of their own, and shows the
 * template's sample page with a link to open it. Each list entry carries a tag for its folder, and
 * the selected path is rebuilt from that tag and the entry's name. Activating the page loads the
 * settings, fills the list, pushes the members into the controls and then refreshes the preview; a
 * changed folder refills the list and refreshes the preview too. m_filling marks list changes made
 * by the code, so that they are not taken for the user's choice. The preview answers requests for
 * resources only from local files inside the sample page's folder.
 */
#include "export/HtmlTemplatePage.h"

#include <QComboBox>
#include <QEvent>
#include <QImage>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include "export/DesignPage.h"
#include "export/HtmlDialogs.h"
#include "export/HtmlPageIds.h"
#include "platform/base/Paths.h"
#include "platform/base/Resources.h"
#include "platform/base/Utf.h"
#include "platform/framework/ui/ColorControls.h"

namespace HtmlExportUI {

namespace fs = std::filesystem;
namespace lists = framework::ui::lists;

namespace {

// Stored as the item data of the list entries. Both folders may hold a template of the same name,
// so the name alone could not tell which path is meant.
constexpr std::intptr_t kBuiltInTag = 0, kUserTag = 1;

/// Template 17202: the folder edit 55117 with its Browse 55118, the template list 55116, the preview's
/// place 55144 and the link 55145.
void BuildTemplatePageTemplate(framework::ui::CXHelpDialog& d) {
  d.setWindowTitle(QStringLiteral("Template"));
  auto* layout = new QVBoxLayout(&d);
  auto* folderLabel = new QLabel(QStringLiteral("Template &folder:"), &d);
  layout->addWidget(folderLabel);
  auto* row = new QHBoxLayout();
  auto* folder = new QLineEdit(&d);
  folderLabel->setBuddy(folder);
  d.SetDlgItem(ids::kTemplateFolder, folder);
  row->addWidget(folder, 1);
  auto* browse = new QPushButton(QStringLiteral("&Browse..."), &d);
  browse->setAutoDefault(false);
  d.SetDlgItem(ids::kBrowseTemplateFolder, browse);
  row->addWidget(browse);
  layout->addLayout(row);
  auto* listLabel = new QLabel(QStringLiteral("&Template:"), &d);
  layout->addWidget(listLabel);
  auto* list = new QComboBox(&d);
  listLabel->setBuddy(list);
  d.SetDlgItem(ids::kTemplateList, list);
  layout->addWidget(list);
  auto* place = new QWidget(&d);
  // This widget only holds the place: OnInitDialog puts the preview there and takes over this
  // minimum size.
  place->setMinimumSize(320, 220);
  d.SetDlgItem(ids::kTemplatePreview, place);
  layout->addWidget(place, 1);
  auto* link = new CXTPHyperLink(QStringLiteral("Open the sample page in the browser"), &d);
  d.SetDlgItem(ids::kSampleLink, link);
  layout->addWidget(link);
}

IExportWizardSite* SiteOf(const framework::ui::CXHelpPropertyPage& page) {
  return dynamic_cast<IExportWizardSite*>(page.Sheet());
}

std::u16string Text(const HtmlExportSettings::String& s) {
  return IsEmptySetting(s) ? std::u16string() : std::u16string(UpToZero(*s));
}

std::u16string WithSeparator(std::u16string folder) {
  // An empty folder stays empty, so a missing folder does not turn into the root "/".
  if (!folder.empty() && folder.back() != u'/') folder += u'/';
  return folder;
}

/// The folder as the file system names it: symbolic links resolved, "." and ".." and a final
/// separator gone. Names keep their case.
fs::path Canonical(const std::u16string& folder) {
  // Used only to compare folders: "/t/./blue/" and "/t/blue" both give "/t/blue" when no links are
  // involved.
  std::u16string text = folder;
  while (text.size() > 1 && text.back() == u'/') text.pop_back();
  std::error_code ec;
  fs::path p = fs::weakly_canonical(base::TextToPath(text), ec);
  // If the file system cannot resolve the path, it is tidied as text only, and symbolic links in
  // it stay unresolved.
  if (ec) p = base::TextToPath(text).lexically_normal();
  std::string s = p.native();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return fs::path(s);
}

/// The sub-folders of `folder` (a "/" is added when missing), "common" left out when asked, in name
/// order (ignoring case first).
std::vector<std::u16string> SubFolders(const std::u16string& folder, bool skipCommon) {
  std::vector<std::u16string> names;
  if (folder.empty()) return names;
  std::error_code ec;
  // A folder that is missing or cannot be read gives the end iterator and an error code, so the
  // result is an empty list and no exception.
  fs::directory_iterator it(base::TextToPath(WithSeparator(folder)), ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    // A separate error code: an entry whose type cannot be read is skipped, while an error in ec
    // would end the whole loop.
    std::error_code dirEc;
    if (!it->is_directory(dirEc)) continue;
    std::u16string name = base::PathToText(it->path().filename());
    if (name.empty() || name == u"." || name == u"..") continue;
    if (skipCommon && base::ToLower(name) == u"common") continue;
    names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end(), [](const std::u16string& a, const std::u16string& b) {
    const std::u16string la = base::ToLower(a), lb = base::ToLower(b);
    // Names equal but for case are ordered by their exact characters, so "Beta" comes before
    // "beta" and the order does not depend on how the directory is read.
    return la != lb ? la < lb : a < b;
  });
  return names;
}

// Returns the whole file or nothing. A missing file, one above the limit, a short read and an
// empty file all give an empty vector, so callers treat empty as a failure.
std::vector<char> ReadBounded(const fs::path& path, std::int64_t limit) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec || static_cast<std::int64_t>(size) > limit) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::vector<char> bytes(static_cast<std::size_t>(size));
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.gcount() != static_cast<std::streamsize>(bytes.size())) return {};
  return bytes;
}

QImage Transparent() {
  QImage image(1, 1, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  return image;
}

}  // namespace

// "/a/b/" gives the folder "/a/" and the name "b": the final "/" is passed over and the one at
// index 2 splits. "/b/" has no other "/" after its first character, so the split stays at 1 and
// gives "/" and "b".
void SplitTemplatePath(const std::u16string& path, std::u16string& folder, std::u16string& name) {
  folder.clear();
  name.clear();
  if (path.empty()) return;
  // The last "/" that is not the final character, searched down to the second character.
  std::size_t split = 1;  // with none, after the first character
  for (std::size_t i = path.size() - 1; i >= 1; --i) {
    if (path[i] == u'/' && i != path.size() - 1) {
      split = i + 1;
      break;
    }
  }
  folder = path.substr(0, split);
  for (char16_t c : path.substr(split))
    if (c != u'/') name += c;
}

// ---- the preview ----------------------------------------------------------------------------------

CHtmlPreviewWnd::CHtmlPreviewWnd(QWidget* parent) : QTextBrowser(parent) {
  // A click on a link in the sample page does not navigate, so the preview keeps showing the
  // chosen template.
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setReadOnly(true);
}

void CHtmlPreviewWnd::InitHtmlImage() { ShowNoPreview(); }

void CHtmlPreviewWnd::SetNoPreviewStr(const QString& text) {
  noPreview_ = text;
  // An empty folder_ means that no page is loaded; only then is the new text shown at once, so a
  // loaded page is not replaced by it.
  if (folder_.empty()) ShowNoPreview();
}

void CHtmlPreviewWnd::ShowNoPreview() {
  // Clearing the folder also makes loadResource refuse every request until another page is loaded.
  folder_.clear();
  document()->setBaseUrl(QUrl());
  setPlainText(noPreview_);
}

// Shows the page and returns true, or falls back to the no-preview text and returns false. An
// empty or relative path, something that is not a regular file, and an empty or too large file all
// count as failures.
bool CHtmlPreviewWnd::LoadHtmlFileName(const std::u16string& path) {
  const fs::path file = base::TextToPath(path);
  std::error_code ec;
  if (path.empty() || !file.is_absolute() || !fs::is_regular_file(file, ec)) {
    ShowNoPreview();
    return false;
  }
  // Links are resolved here because loadResource compares this folder with targets whose links are
  // resolved as well; an unresolved folder would make the page's own files look foreign.
  const fs::path folder = fs::canonical(file.parent_path(), ec);
  const std::vector<char> bytes = ec ? std::vector<char>() : ReadBounded(file, kMaxFileBytes);
  if (ec || bytes.empty()) {
    ShowNoPreview();
    return false;
  }
  // Folder and base address have to be set before setHtml, since the document asks for its images
  // and style sheets through loadResource, which uses both.
  folder_ = folder;
  // The final "/" matters: without it "a.png" beside a page in "/t/blue" would resolve to
  // "/t/a.png", because the last part of a base address is replaced.
  document()->setBaseUrl(QUrl::fromLocalFile(QString::fromStdString(folder.native() + "/")));
  setHtml(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
  return true;
}

QVariant CHtmlPreviewWnd::loadResource(int type, const QUrl& name) {
  // A refused resource is answered with a stand-in: an empty answer would let the document load the
  // file itself.
  const QVariant refused = type == QTextDocument::ImageResource ? QVariant(Transparent()) : QVariant(QByteArray(" "));
  if (folder_.empty()) return refused;
  const QUrl base = document()->baseUrl();
  const QUrl url = name.isRelative() ? base.resolved(name) : name;
  if (!url.isLocalFile()) return refused;  // no network, no other scheme
  std::error_code ec;
  // Resolves links and ".." parts before the folder check, and fails for a file that does not
  // exist, which is then refused.
  const fs::path target = fs::canonical(fs::path(url.toLocalFile().toStdString()), ec);
  if (ec) return refused;
  // Only inside the page's own folder (links resolved first).
  const fs::path rel = target.lexically_relative(folder_);
  // For the folder "/t/blue", the target "/t/blue/img/a.png" becomes "img/a.png" and passes, while
  // "/t/common/a.css" becomes "../common/a.css" and is refused.
  if (rel.empty() || rel.native().rfind("..", 0) == 0 || !fs::is_regular_file(target, ec)) return refused;
  const std::vector<char> bytes = ReadBounded(target, kMaxFileBytes);
  if (bytes.empty()) return refused;
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// ---- the link -------------------------------------------------------------------------------------

CXTPHyperLink::CXTPHyperLink(const QString& text, QWidget* parent) : QLabel(parent), text_(text) {
  setCursor(Qt::PointingHandCursor);
  QFont f = font();
  f.setUnderline(true);
  setFont(f);
  // The opener is a replaceable member. It is not reached until EnableShellExecute has allowed it
  // and a target is set.
  open = [](const std::u16string& path) { return OpenLocalFile(path); };
  Restyle();
}

void CXTPHyperLink::SetColors(std::uint32_t link, std::uint32_t visited, std::uint32_t hover) {
  link_ = link;
  visited_ = visited;
  hover_ = hover;
  Restyle();
}

void CXTPHyperLink::SetTarget(const std::u16string& path) {
  // Only the path and the tip change here; a link once shown as visited stays so for the next
  // target. An empty path turns activation off.
  target_ = path;
  setToolTip(QString::fromStdU16String(path));
}

void CXTPHyperLink::Restyle() {
  // The hover colour wins over the visited one, and that one over the plain link colour.
  const std::uint32_t c = hovered_ ? hover_ : visitedState_ ? visited_ : link_;
  setText(text_);
  QPalette p = palette();
  p.setColor(QPalette::WindowText, framework::ui::ColorFromRef(c));
  setPalette(p);
}

void CXTPHyperLink::Activate() {
  if (!shellExecute_ || target_.empty()) return;
  // The link counts as visited once it is activated, whatever the opener returns.
  visitedState_ = true;
  Restyle();
  if (open) open(target_);
}

void CXTPHyperLink::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // Acts on release, and only inside the label, so a press can be taken back by dragging the mouse
  // away.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Activate();
}

void CXTPHyperLink::enterEvent(QEnterEvent* event) {
  QLabel::enterEvent(event);
  hovered_ = true;
  Restyle();
}

void CXTPHyperLink::leaveEvent(QEvent* event) {
  QLabel::leaveEvent(event);
  hovered_ = false;
  Restyle();
}

// ---- the page -------------------------------------------------------------------------------------

CTemplatePage::CTemplatePage() : CXHelpPropertyPage(ids::kTemplatePageTemplate, 0) {
  BuildTemplatePageTemplate(*this);
  SetCaption(windowTitle());
  browseForFolder = [](const QString& start, QWidget* parent) {
    return framework::ui::BrowseForFolder(QStringLiteral("Template Folder"), start, parent);
  };
  if (auto* b = qobject_cast<QPushButton*>(GetDlgItem(ids::kBrowseTemplateFolder)))
    QObject::connect(b, &QPushButton::clicked, this, [this] { OnBrowseFolder(); });
  // Leaving the edit has to refill the list, and the page learns of it by watching the edit's
  // events.
  if (QWidget* edit = GetDlgItem(ids::kTemplateFolder)) edit->installEventFilter(this);
  if (auto* list = qobject_cast<QComboBox*>(GetDlgItem(ids::kTemplateList)))
    QObject::connect(list, &QComboBox::currentIndexChanged, this, [this] {
      if (!m_filling) OnSelChangeTemplate();
    });
}

CTemplatePage::~CTemplatePage() {
  // The edit is a child widget and is destroyed only after this body, by the base class. Removing
  // the filter keeps its last events from reaching a page already partly destroyed.
  if (QWidget* edit = GetDlgItem(ids::kTemplateFolder)) edit->removeEventFilter(this);
}

bool CTemplatePage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && watched == GetDlgItem(ids::kTemplateFolder)) OnKillFocusFolder();
  // The event is only observed, not consumed, so the edit still handles its loss of focus.
  return CXHelpPropertyPage::eventFilter(watched, event);
}

// A pull takes the template's name from the current entry, or makes it empty when none is
// selected. A push leaves the name as it is, even if no entry matches and the first one is
// selected instead.
void CTemplatePage::DoDataExchange(framework::ui::CDataExchange* pDX) {
  framework::ui::DDX_Text(pDX, ids::kTemplateFolder, m_strUserFolder);
  QWidget* list = pDX->PrepareCtrl(ids::kTemplateList);
  if (auto* combo = qobject_cast<QComboBox*>(list)) {
    if (pDX->m_bSaveAndValidate) {
      m_strTemplateName = combo->currentIndex() < 0 ? std::u16string() : combo->currentText().toStdU16String();
    } else {
      // The entry whose whole name equals the name, the user's folder's first; else the first entry.
      int found = -1;
      for (std::intptr_t tag : {kUserTag, kBuiltInTag}) {
        for (int i = 0; i < combo->count() && found < 0; ++i)
          if (lists::GetItemData(combo, i) == tag && combo->itemText(i).toStdU16String() == m_strTemplateName)
            found = i;
      }
      m_filling = true;
      combo->setCurrentIndex(found >= 0 ? found : (combo->count() > 0 ? 0 : -1));
      m_filling = false;
    }
  }
  // Fetched in both directions, so the link is known after any exchange; OnInitDialog and
  // UpdatePreview still check it for null.
  m_linkSample = dynamic_cast<CXTPHyperLink*>(pDX->PrepareCtrl(ids::kSampleLink));
}

bool CTemplatePage::OnInitDialog() {
  CXHelpPropertyPage::OnInitDialog();
  QWidget* place = GetDlgItem(ids::kTemplatePreview);
  m_pPreview = new CHtmlPreviewWnd(this);
  if (place && layout()) {
    m_pPreview->setMinimumSize(place->minimumSize());
    // replaceWidget hands back the old layout item, which the caller must delete. It does not
    // delete the old widget, hence the hiding and the deferred deletion below.
    delete layout()->replaceWidget(place, m_pPreview);
    place->hide();
    place->deleteLater();
  }
  // The id now has to lead to the preview, since the widget registered before is about to be
  // deleted.
  SetDlgItem(ids::kTemplatePreview, m_pPreview);
  m_pPreview->InitHtmlImage();
  if (auto text = base::LoadString(strings::kNoPreview)) m_pPreview->SetNoPreviewStr(QString::fromStdU16String(*text));
  if (m_linkSample) {
    // The values are written as blue, green, red, which makes 0xFF0000 blue and 0x0000FF red.
    m_linkSample->SetColors(0xFF0000, 0x800080, 0x0000FF);  // blue, purple, red under the mouse
    m_linkSample->EnableShellExecute(true);
  }
  return true;
}

// Rebuilds the list from both folders and selects m_strTemplateName again, so that member must
// hold the wanted name before the call. With an empty user folder the list stays empty, built-in
// templates included.
void CTemplatePage::FillTemplateList() {
  QWidget* list = GetDlgItem(ids::kTemplateList);
  m_filling = true;
  lists::ResetContent(list);
  if (m_strUserFolder.empty()) {
    m_filling = false;
    return;
  }
  auto add = [&](const std::vector<std::u16string>& names, std::intptr_t tag) {
    for (const std::u16string& name : names) {
      const int at = lists::AddString(list, name);
      lists::SetItemData(list, at, tag);
    }
  };
  add(SubFolders(m_strBuiltInFolder, true), kBuiltInTag);
  // The user's folder is listed unless it is the built-in folder itself. Folders are compared by
  // their canonical paths: two names that differ in case are two folders.
  if (m_strBuiltInFolder.empty() || Canonical(m_strUserFolder) != Canonical(m_strBuiltInFolder))
    add(SubFolders(m_strUserFolder, false), kUserTag);
  m_filling = false;
  // Select by whole name.
  framework::ui::CDataExchange dx(this, false);
  // This push also writes the folder into its edit. It sets m_filling itself while it selects, so
  // the flag may already be cleared.
  DoDataExchange(&dx);
}

// Pulls the controls first and so overwrites the folder and name members. The built-in folder
// "/p/tpl" and the entry "Blue" give "/p/tpl/Blue/"; without a selection the path is empty.
std::u16string CTemplatePage::GetSelectedTemplatePath() {
  UpdateData(true);
  QWidget* list = GetDlgItem(ids::kTemplateList);
  const int sel = lists::GetCurSel(list);
  if (sel < 0) return {};
  const std::intptr_t tag = lists::GetItemData(list, sel);
  if (tag == kBuiltInTag) return WithSeparator(m_strBuiltInFolder) + m_strTemplateName + u"/";
  if (tag == kUserTag) return WithSeparator(m_strUserFolder) + m_strTemplateName + u"/";
  return {};
}

void CTemplatePage::UpdatePreview() {
  const std::u16string folder = GetSelectedTemplatePath();
  // An empty path is passed on deliberately: the preview then shows its no-preview text and the
  // link loses its target.
  const std::u16string path = folder.empty() ? std::u16string() : folder + kSamplePage;
  if (m_pPreview) m_pPreview->LoadHtmlFileName(path);
  if (m_linkSample) m_linkSample->SetTarget(path);
}

void CTemplatePage::ExchangeSettings(bool load) {
  IExportWizardSite* site = SiteOf(*this);
  if (!site) return;
  HtmlExportSettings& s = site->CurrentSettings();
  if (load) {
    // The setting holds one path, so a stored built-in template brings the built-in folder into
    // the folder edit; FillTemplateList recognises that case and lists the folder once.
    SplitTemplatePath(Text(s.templateFolder), m_strUserFolder, m_strTemplateName);
    auto* context = dynamic_cast<IHtmlWizardContext*>(Sheet());
    m_strBuiltInFolder = context ? WithSeparator(context->BuiltInTemplateFolder()) : std::u16string();
    FillTemplateList();
  } else {
    // The branch below appends the name directly to this member, which therefore needs its final
    // "/". The members must already be pulled, as OnKillActive does.
    m_strUserFolder = WithSeparator(m_strUserFolder);
    // The selection's path by the rule of GetSelectedTemplatePath, from the members as pulled.
    QWidget* list = GetDlgItem(ids::kTemplateList);
    const int sel = lists::GetCurSel(list);
    std::u16string path;
    if (sel >= 0) {
      const std::intptr_t tag = lists::GetItemData(list, sel);
      if (tag == kBuiltInTag) path = WithSeparator(m_strBuiltInFolder) + m_strTemplateName + u"/";
      if (tag == kUserTag) path = m_strUserFolder + m_strTemplateName + u"/";
    }
    // With nothing selected an empty path is stored, replacing an earlier choice.
    s.templateFolder = path;
  }
}

bool CTemplatePage::OnSetActive() {
  ExchangeSettings(true);
  m_filling = true;
  // The push must come before UpdatePreview, which pulls the controls and would otherwise
  // overwrite the loaded members with old contents. FillTemplateList does not push when the user
  // folder is empty, so its own push is not enough.
  UpdateData(false);
  m_filling = false;
  UpdatePreview();
  return CXHelpPropertyPage::OnSetActive();
}

bool CTemplatePage::OnKillActive() {
  UpdateData(true);
  ExchangeSettings(false);
  return CXHelpPropertyPage::OnKillActive();
}

void CTemplatePage::OnKillFocusFolder() {
  // The pull takes the typed folder and also the current template's name, so a template of that
  // name is selected again after the refill.
  UpdateData(true);
  FillTemplateList();
  UpdatePreview();
}

void CTemplatePage::OnSelChangeTemplate() { UpdatePreview(); }

void CTemplatePage::OnBrowseFolder() {
  // Lets the folder dialog start at the text just typed. After a cancel that folder stays, and the
  // list is still refilled from it.
  UpdateData(true);
  const QString chosen = browseForFolder ? browseForFolder(QString::fromStdU16String(m_strUserFolder), this) : QString();
  if (!chosen.isEmpty()) {
    m_strUserFolder = chosen.toStdU16String();
    m_filling = true;
    UpdateData(false);
    m_filling = false;
  }
  FillTemplateList();
  UpdatePreview();  // the chosen folder's templates preview at once
}

}  // namespace HtmlExportUI
