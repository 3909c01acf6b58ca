/*
 * Carries the program from its arguments to its exit: it classifies the start, sets up settings,
 * document template and main frame, then serves file dialogs and application commands. The
 * constructor installs service objects through which document code reaches back to the
 * application, and the destructor puts the earlier ones back. A start takes either the normal road
 * or the show-only one, and settingsLoaded_ later tells ExitInstance whether there are settings to
 * save. The document prompt, the format lists and the lookup by path read the same format strings,
 * so editing one string changes them together.
 */
#include "app/CPApp.h"
#include "app/ClipboardServices.h"
#include "app/ChartPropertyPages.h"
#include "app/PropertyPages.h"

#include <QApplication>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QSessionManager>

#include <algorithm>
#include <filesystem>

#include "app/CMainFrame.h"
#include "app/CommandHandlers.h"
#include "app/Desktop.h"
#include "document/CPDoc.h"
#include "objects/CPSelection.h"
#include "document/IPAppServices.h"
#include "document/IPInsertServices.h"
#include "views/CPSlideView.h"
#include "platform/base/Profile.h"
#include "platform/base/Resources.h"
#include "platform/base/UiServices.h"
#include "platform/framework/RuntimeClass.h"

namespace {
CPApp* gTheApp = nullptr;

// Folds A to Z only, whatever the locale: ".PPTX" becomes ".pptx", while an accented capital stays
// as it is.
std::u16string Lower(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return s;
}

// The result keeps its dot and covers the last suffix only: "a.b.pptx" gives ".pptx". A name that
// is nothing but ".pptx" counts as a file without extension and gives an empty string.
std::u16string ExtensionOf(const std::u16string& path) {
  std::u16string ext = std::filesystem::path(path).extension().u16string();
  if (ext.size() > 256) ext.resize(256);
  return ext;
}

// Cuts at semicolons and drops empty parts. For ".pptx;.pptm" the first semicolon is at 5, so [0,
// 5) is stored and start becomes 6; the next search finds none, the rest up to 11 is stored and
// the loop ends. A trailing semicolon leaves start equal to the size, which adds nothing.
std::vector<std::u16string> SplitExtensions(const std::u16string& field) {
  std::vector<std::u16string> out;
  std::size_t start = 0;
  while (start <= field.size()) {
    const std::size_t semi = field.find(u';', start);
    const std::size_t end = semi == std::u16string::npos ? field.size() : semi;
    if (end > start) out.push_back(field.substr(start, end - start));
    if (semi == std::u16string::npos) break;
    start = semi + 1;
  }
  return out;
}

// What the document asks of the shell when it opens and saves files.
class CPAppServices final : public IPAppServices {
public:
  explicit CPAppServices(CPApp* app) : app_(app) {}
  int GetDocFormatFromPath(const std::filesystem::path& path) override {
    return CPApp::GetDocFormatFromPath(path.u16string());
  }
  bool DoPromptFileName(std::filesystem::path& name, std::uint32_t titleId, std::uint32_t flags, bool open,
                        int& format) override {
    // The prompt works on a copy, so a cancelled dialog leaves the caller's path untouched.
    std::u16string text = name.u16string();
    if (!app_->DoPromptFileName(text, titleId, flags, open, format)) return false;
    name = std::filesystem::path(text);
    return true;
  }
  bool IsShowOnly() override { return app_->IsShowOnly(); }
  void EndLogo() override {}  // no start-up logo window is made
  std::u16string GetDefaultExtension() override { return u".pptx"; }
  void PostQuit(int exitCode) override {
    // Queued, so the caller finishes its own work before the exit is carried out. It also lets a
    // quit requested before the event loop runs take effect, since a direct exit() does nothing
    // then.
    QMetaObject::invokeMethod(qApp, [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
  }

private:
  // Not owned: the application holds this object in appServices_ and so outlives it.
  CPApp* app_;
};

// What the slide's insert commands ask of the user interface.
class CPInsertServicesImpl final : public IPInsertServices {
public:
  explicit CPInsertServicesImpl(CPApp* app) : app_(app) {}
  std::filesystem::path GetImageName() override { return std::filesystem::path(app_->GetImageName()); }
  // Embedded objects are not created here: the dialog answers as if the user had cancelled it.
  InsertDialogResult RunInsertObjectDialog(CPDoc&, const std::vector<std::u16string>&, CPInsertedItem&) override {
    return InsertDialogResult::Cancelled;
  }
  void DeleteItem(CPCntrItem*) override {}  // the dialog never makes one
  IPObjectActivationHost* GetActivationHost(CPSlide& slide) override { return CPApp::FindActivationHost(slide); }

private:
  CPApp* app_;
};
}  // namespace

// The register switch counts only as the exact first argument. Otherwise the first argument that
// is no switch is taken as the file, and its extension decides regardless of case: "Talk.PPSX"
// gives ShowOnly. No file at all gives Normal.
StartKind ClassifyStart(const std::vector<std::u16string>& args) {
  if (!args.empty() && args.front() == u"/registeronly") return StartKind::RegisterOnly;
  framework::ui::CCommandLineInfo info;
  for (const std::u16string& a : args) {
    if (framework::ui::IsCommandLineSwitch(a)) continue;
    info.fileName = a;
    break;
  }
  const std::u16string ext = Lower(ExtensionOf(info.fileName));
  if (ext == u".ppsx" || ext == u".ppsm") return StartKind::ShowOnly;
  if (ext == u".pps") return StartKind::NoShowComponent;
  return StartKind::Normal;
}

CPApp::CPApp() {
  gTheApp = this;
  vl::RegisterCommandHandlers();
  vl::InstallPropertySheets();
  vl::InstallChartSheets();
  // Asks for the handler by name, so it has to follow RegisterCommandHandlers.
  commands_ = framework::CreateHandler("IMP_commands_app", this);
  appServices_ = std::make_unique<CPAppServices>(this);
  insertServices_ = std::make_unique<CPInsertServicesImpl>(this);
  // Install takes a raw pointer and returns the service it replaces. The unique_ptr keeps the
  // ownership here, and the earlier service is remembered for the destructor.
  previousAppServices_ = app_services::Install(appServices_.get());
  previousInsertServices_ = insert_services::Install(insertServices_.get());
  vl::InstallClipboardServices();
}

CPApp::~CPApp() {
  // Documents go before the frame whose windows show them.
  for (framework::CVLDoc* d : Documents()) d->OnCloseDocument();
  frame_.reset();
  commands_.reset();
  vl::UninstallPropertySheets();
  vl::UninstallChartSheets();
  vl::UninstallClipboardServices();
  // The earlier service returns only if ours is still the current one, so a service installed
  // later by someone else is not overwritten. This must happen in the destructor body, because the
  // members, and with them our service, are destroyed right after it.
  if (app_services::Current() == appServices_.get()) app_services::Install(previousAppServices_);
  if (insert_services::Current() == insertServices_.get()) insert_services::Install(previousInsertServices_);
  if (gTheApp == this) gTheApp = nullptr;
}

CPApp* CPApp::Get() { return gTheApp; }

CMainFrame* CPApp::MainFrame() const { return frame_.get(); }

// With show false the frame is loaded but not shown here, as the show-only start needs. A failed
// LoadFrame drops the frame again, so MainFrame() returns null rather than a half-built window.
bool CPApp::CreateMainFrame(bool show) {
  frame_ = std::make_unique<CMainFrame>();
  if (!frame_->LoadFrame(app_ids::kMainFrame)) {
    frame_.reset();
    return false;
  }
  SetMainFrame(frame_.get());
  if (show) frame_->RestoreWindowPosition();
  return true;
}

// Returning false refuses the start. refusedExitCode_ begins at 1, so only a successful
// registration has to change it. The show-only branch leaves before the settings are loaded.
bool CPApp::InitInstance() {
  const StartKind kind = ClassifyStart(Arguments());
  if (kind == StartKind::RegisterOnly) {
    // The desktop's share of the registration: this program's own entry, types and icons, nothing
    // of another program's removed. Then the start is refused: the process ends without a window.
    refusedExitCode_ = vl::RegisterWithDesktop() ? 0 : 1;
    return false;
  }
  if (kind == StartKind::NoShowComponent) {
    base::DoMessageBox(app_ids::kNoShowComponent, base::MessageButtons::Ok, base::MessageIcon::Error);
    return false;
  }
  logoAllowed_ = true;
  framework::ui::CCommandLineInfo info;
  ParseCommandLine(info);
  if (kind == StartKind::ShowOnly) {
    showOnly_ = true;
    return StartShowOnly(info);
  }
  showOnly_ = false;
  GlobalSettings().Load(&base::AppProfile());
  GlobalSettings().SetViewerModeHost(this);
  // Set only after Load, because ExitInstance takes it as leave to write the settings back to the
  // profile.
  settingsLoaded_ = true;
  auto docTemplate = std::make_unique<framework::ui::CVLMultiDocTemplate>(app_ids::kDocTemplate, "CPDoc",
                                                                          "CChildFrame", "CPTabbedView");
  docTemplate->SetContainerInfo(app_ids::kContainer);
  AddDocTemplate(std::move(docTemplate));
  if (!CreateMainFrame(true)) return false;
  // The desktop session ends: the documents are saved (as their users answer) and closed.
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, frame_.get(), [this](QSessionManager&) {
    // The frame is also the context object of this connection, so Qt drops the connection when the
    // frame is destroyed.
    if (frame_) frame_->OnEndSession(true);
  });
  return ProcessShellCommand(info);
}

bool CPApp::StartShowOnly(const framework::ui::CCommandLineInfo& info) {
  // No settings, splash or registration on this road; the document starts its show when it opens and
  // ends the process when the show ends.
  AddDocTemplate(std::make_unique<framework::ui::CVLMultiDocTemplate>(app_ids::kDocTemplate, "CPDoc", "CChildFrame",
                                                                      "CPTabbedView"));
  if (!CreateMainFrame(false)) return false;
  // A file that opens but shows nothing (no slides, no window) ends the process as well: no window
  // would be left to end it.
  auto* doc = dynamic_cast<CPDoc*>(OpenDocumentFile(info.fileName));
  // A null document, one of another type, or one whose show is not running all give false, and the
  // start is refused with exit code 1.
  return doc && doc->GetSlideShowWindow() && doc->GetSlideShowWindow()->IsRunning();
}

// After a show-only start nothing was loaded, so saving then would replace the stored settings
// with ones never read from the profile. The viewer-mode host is cleared in either case, since it
// points to this object.
int CPApp::ExitInstance() {
  if (settingsLoaded_) GlobalSettings().Save(&base::AppProfile());
  GlobalSettings().SetViewerModeHost(nullptr);
  return CVLApp::ExitInstance();
}

// The application's own handler gets the message first, and the framework sees only what it
// leaves. The null test covers the time after the destructor has released the handler.
bool CPApp::OnCmdMsg(framework::CmdMsg& msg) {
  if (commands_ && commands_->OnCmdMsg(msg)) return true;
  return CVLApp::OnCmdMsg(msg);
}

const framework::MessageMap* CPApp::GetMessageMap() const {
  using namespace app_ids;
  // Built once, on the first call, and shared afterwards; its parent is the map of CCmdTarget.
  static const framework::MessageMap map(framework::CCmdTarget::GetMessageMap(), {
      framework::Command<&CPApp::OnAppAbout>(ID_APP_ABOUT),
      framework::Command<&CPApp::OnFileNewCommand>(ID_FILE_NEW),
      framework::Command<&CPApp::OnFileNewCommand>(ID_FILE_NEW),
      framework::Command<&CPApp::OnFileOpen>(ID_FILE_OPEN),
      framework::Command<&CPApp::OnFilePrintSetup>(ID_FILE_PRINT_SETUP),
      framework::Command<&CPApp::OnNothing>(ID_HELP_SWALLOWED),
      framework::Command<&CPApp::OnNothing>(ID_HELP),
      framework::Command<&CPApp::OnWindowCloseAll>(ID_WINDOW_CLOSEALL),
      framework::Update<&CPApp::OnUpdateCloseAll>(ID_WINDOW_CLOSEALL),
      framework::CommandRange<&CPApp::OnRecentFile>(ID_FILE_MRU_FIRST, ID_FILE_MRU_LAST),
  });
  return &map;
}

void CPApp::OnAppAbout() {
  base::DoMessageBox(base::LoadStringOrEmpty(app_ids::kMainFrame) + u" " +
                         std::u16string(u"0.1"),
                     base::MessageButtons::Ok, base::MessageIcon::Information);
}

void CPApp::OnFilePrintSetup() {
  QPrinter printer;
  QPrintDialog dialog(&printer, frame_.get());
  dialog.setOptions({});  // the print-setup form: no page ranges, no selection, no print to file
  dialog.exec();
}

bool CPApp::FillFormats(std::vector<DocFormatItem>& out, int first, int last, bool saving) {
  out.clear();
  for (int i = first; i <= last; ++i) {
    // Formats 5 and 6 can be opened but not saved, so a save list asked for as 1 to 6 holds at
    // most 1 to 4.
    if (saving && (i == 5 || i == 6)) continue;
    // A fresh item for each format, because FormatFields may fill one field and still return
    // false; such an item is discarded.
    DocFormatItem item;
    if (FormatFields(i, item.description, item.extensions)) out.push_back(std::move(item));
  }
  return true;
}

void CPApp::ShowViewOptions() {
  if (frame_) frame_->ExecuteCommand(40476);
}

bool CPApp::OnRecentFile(std::uint32_t) { return false; }  // no recent-file list yet

// ---- formats --------------------------------------------------------------------------------------

bool CPApp::FormatFields(int index, std::u16string& description, std::u16string& extensions) {
  // The table has seven entries, so the valid indexes are 0 to 6.
  if (index < 0 || index >= static_cast<int>(kFormatStrings.size())) return false;
  const std::u16string s = base::LoadStringOrEmpty(kFormatStrings[static_cast<std::size_t>(index)]);
  const std::size_t nl = s.find(u'\n');
  // Without a line break both outputs keep their old values. When a field is merely empty they are
  // already overwritten, so callers may use them only after a true result.
  if (nl == std::u16string::npos) return false;
  description = s.substr(0, nl);
  extensions = s.substr(nl + 1);
  return !description.empty() && !extensions.empty();
}

// The path is lower-cased but the listed extensions are not, so the format strings must hold
// lower-case extensions to match. The search starts at 1 because 0 is the answer for no match. If
// two formats list the same extension, the lower index wins.
int CPApp::GetDocFormatFromPath(const std::u16string& path) {
  const std::u16string ext = ExtensionOf(Lower(path));
  if (ext.empty()) return 0;
  for (int i = 1; i <= 6; ++i) {
    std::u16string description, extensions;
    if (!FormatFields(i, description, extensions)) continue;
    for (const std::u16string& e : SplitExtensions(extensions))
      if (e == ext) return i;
  }
  return 0;
}

std::u16string CPApp::BuildFilter(bool open, std::u16string* defaultExtension) {
  std::u16string filter;
  bool first = true;
  // Format 0 belongs to the open dialog only; a save filter starts at 1.
  for (int i = open ? 0 : 1; i <= 6; ++i) {
    if (!open && (i == 5 || i == 6)) continue;
    std::u16string description, extensions;
    if (!FormatFields(i, description, extensions)) continue;
    // Every extension of the list gets its "*" (the list ".pptx;.pptm" reads "*.pptx;*.pptm").
    std::u16string globs;
    for (const std::u16string& e : SplitExtensions(extensions)) globs += (globs.empty() ? u"*" : u";*") + e;
    filter += description + u"|" + globs + u"|";
    // For ".pptx;.pptm" the semicolon is at 5, so four characters from 1 give "pptx". With a
    // single extension find returns npos, and the huge count is clipped to the end of the string.
    // The first format that can be read supplies the value, even if an earlier one was skipped.
    if (first && defaultExtension) *defaultExtension = extensions.substr(1, extensions.find(u';') - 1);
    first = false;
  }
  if (open) filter += base::LoadStringOrEmpty(app_ids::kAllFiles) + u"|*.*|";
  // The last entry already ends in a bar, so this one makes the closing "||".
  filter += u"|";
  return filter;
}

bool CPApp::DoPromptFileName(std::u16string& name, std::uint32_t titleId, std::uint32_t flags, bool open, int& format) {
  return DoPromptFileNameInFolder({}, name, titleId, flags, open, format);
}

bool CPApp::DoPromptFileNameInFolder(const std::u16string& folder, std::u16string& name, std::uint32_t titleId,
                                     std::uint32_t, bool open, int& format) {
  framework::ui::FileDialogRequest r;
  r.open = open;
  r.title = QString::fromStdU16String(base::LoadStringOrEmpty(titleId));
  std::u16string defaultExtension;
  r.filter = QString::fromStdU16String(BuildFilter(open, &defaultExtension));
  r.defaultExtension = QString::fromStdU16String(defaultExtension);
  r.filterIndex = 1;
  // Saving offers the bare name: "/docs/Plan.v2.pptx" becomes "Plan.v2". The folder is lost on the
  // way and has to come in through the folder argument.
  r.fileName = open ? QString::fromStdU16String(name)
                    : QFileInfo(QString::fromStdU16String(name)).completeBaseName();
  r.folder = QString::fromStdU16String(folder);
  QWidget* parent = frame_.get();
  const QString chosen = fileDialog ? fileDialog(r) : framework::ui::ShowFileDialog(r, parent);
  if (chosen.isEmpty()) return false;  // a cancelled dialog keeps the caller's name
  name = chosen.toStdU16String();
  // The extension of the chosen path decides the format, not the filter picked in the dialog; an
  // unlisted extension gives 0.
  format = GetDocFormatFromPath(name);
  return true;
}

framework::CVLDoc* CPApp::OpenOrActivate(const std::u16string& path) {
  for (framework::CVLDoc* d : Documents()) {
    std::u16string display = d->GetPathName();
    if (auto* doc = dynamic_cast<CPDoc*>(d)) doc->GetDisplayName(display);
    // The match is exact, including case. A document without a view is still returned and not
    // opened a second time.
    if (display == path) {
      if (framework::IVLDocView* v = d->GetFirstView()) v->ActivateViewFrame();
      return d;
    }
  }
  return OpenDocumentFile(path);
}

void CPApp::OnFileOpen() {
  std::u16string name;
  int format = 0;
  if (!DoPromptFileName(name, app_ids::kOpenTitle, 0x1004, true, format)) return;
  OpenOrActivate(name);
}

// Each document is asked and closed before the next is asked, so a cancel does not bring back
// those already closed.
void CPApp::OnWindowCloseAll() {
  for (framework::CVLDoc* d : Documents()) {
    if (!d->SaveModified()) return;  // cancelled: the documents after it stay open
    d->OnCloseDocument();
  }
}

// ---- pictures, activation, dropped files ----------------------------------------------------------

std::u16string CPApp::PictureFilter() {
  const std::u16string text = base::LoadStringOrEmpty(app_ids::kInsertPictureText);
  const std::size_t nl = text.find(u'\n');
  // The description is what follows the line break; a text without one falls back to "Pictures".
  const std::u16string description = nl == std::u16string::npos ? u"Pictures" : text.substr(nl + 1);
  // The formats the picture store recognises by their headers.
  return description +
         u"|*.png;*.jpg;*.jpeg;*.jpe;*.jfif;*.gif;*.bmp;*.dib;*.tif;*.tiff;*.emf;*.wmf|" +
         base::LoadStringOrEmpty(app_ids::kAllFiles) + u"|*.*||";
}

std::u16string CPApp::GetImageName() {
  framework::ui::FileDialogRequest r;
  r.open = true;
  const std::u16string text = base::LoadStringOrEmpty(app_ids::kInsertPictureText);
  // The title is the part before the line break, or the whole text when there is none.
  r.title = QString::fromStdU16String(text.substr(0, text.find(u'\n')));
  r.filter = QString::fromStdU16String(PictureFilter());
  r.filterIndex = 1;
  QWidget* parent = frame_.get();
  const QString chosen = fileDialog ? fileDialog(r) : framework::ui::ShowFileDialog(r, parent);
  return chosen.toStdU16String();
}

// Compares the slide's address with the current slide of each document's selection, so an open
// slide that is not the current one gives null. The first slide view of the matching document is
// returned.
IPObjectActivationHost* CPApp::FindActivationHost(CPSlide& slide) {
  CPApp* app = Get();
  if (!app) return nullptr;
  for (framework::CVLDoc* d : app->Documents())
    for (framework::IVLDocView* v : d->Views()) {
      auto* view = dynamic_cast<CPSlideView*>(v);
      auto* doc = dynamic_cast<CPDoc*>(d);
      if (view && doc && doc->GetSelection() && doc->GetSelection()->GetCurrentSlide() == &slide) return view;
    }
  return nullptr;
}

// The files are taken in order, and one that does not open does not stop those after it.
void CPApp::OpenDroppedFiles(const std::vector<std::u16string>& paths) {
  for (const std::u16string& p : paths) OpenOrActivate(p);
}
