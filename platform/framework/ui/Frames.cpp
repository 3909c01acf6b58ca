/*
 * Runs a multi-document application on Qt Widgets: start-up, opening documents in MDI child
 * windows, command routing and closing. The application owns templates, and a template makes a
 * document, a child frame and a view by class name, then lists the document until it is reported
 * closed. A command entering at the main frame goes to the active child frame, its view and
 * document, then the application, and last to the main frame's own map. Closing a window asks the
 * document to save if this is its last view; a view told that its document is closing drops its
 * pointer and closes its frame without asking.
 */
#include "platform/framework/ui/Frames.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QToolBar>

#include <algorithm>

#include "platform/base/Resources.h"
#include "platform/base/UiServices.h"
#include "platform/base/Utf.h"
#include "platform/framework/RuntimeClass.h"
#include "platform/framework/ui/Bars.h"

namespace framework::ui {
namespace {
// Set by the CVLApp constructor and cleared by the destructor of the same object. It can be null,
// so callers test it.
CVLApp* gApp = nullptr;

QString QStr(const std::u16string& s) { return QString::fromStdU16String(s); }
}  // namespace

// ---- templates ------------------------------------------------------------------------------------

CVLMultiDocTemplate::CVLMultiDocTemplate(std::uint32_t resourceId, std::string documentClass, std::string frameClass,
                                         std::string viewClass)
    : resourceId_(resourceId),
      documentClass_(std::move(documentClass)),
      frameClass_(std::move(frameClass)),
      viewClass_(std::move(viewClass)) {}

CVLMultiDocTemplate::~CVLMultiDocTemplate() {
  // Each document closes as usual: its views let go of it before it is released.
  while (!documents_.empty()) {
    CVLDoc* d = documents_.back();
    // This can come back through OnDocumentClosed, which erases and releases the document. From
    // here on d may be gone, so it is only compared until the list shows that it is still held.
    d->OnCloseDocument();
    if (!documents_.empty() && documents_.back() == d) {  // it had no owner link any more
      documents_.pop_back();
      d->ExternalRelease();
    }
  }
}

bool CVLMultiDocTemplate::CanCreateWindows() const {
  // OpenDocumentFile relies on this test: it uses the looked-up document and frame classes without
  // checking them for null again.
  return FindRuntimeClass(frameClass_) && FindRuntimeClass(viewClass_) && FindRuntimeClass(documentClass_);
}

CVLDoc* CVLMultiDocTemplate::OpenDocumentFile(const std::u16string& path, bool makeVisible) {
  if (!CanCreateWindows()) {
    base::DoMessageBox(framework_strings::kNoDocumentWindow, base::MessageButtons::Ok, base::MessageIcon::Warning);
    return nullptr;
  }
  auto* document = dynamic_cast<CVLDoc*>(FindRuntimeClass(documentClass_)->CreateObject());
  if (!document) return nullptr;
  CCmdTarget* madeFrame = FindRuntimeClass(frameClass_)->CreateObject();
  // The uncast pointer is kept so that an object of some other class can still be deleted.
  auto* frame = dynamic_cast<CVLChildFrame*>(madeFrame);
  if (!frame) {
    delete madeFrame;
    // Not yet listed and without an owner, so it is released directly rather than through
    // OnCloseDocument.
    document->ExternalRelease();
    return nullptr;
  }
  // Listed and owned before anything is loaded, so a later failure can use the normal close route
  // through OnDocumentClosed.
  documents_.push_back(document);
  document->SetOwner(this);

  CCreateContext context{viewClass_, document, this, frame};
  CVLMDIFrame* main = CVLApp::Get() ? CVLApp::Get()->GetMainFrame() : nullptr;
  // The view is made and joined to the document first; the content is read only after the frame is
  // in the MDI area.
  bool ok = frame->LoadFrame(context);
  if (ok && main) main->AddChild(frame);
  if (ok) ok = path.empty() ? document->OnNewDocument() : document->OnOpenDocument(path);
  if (!ok) {
    // The document goes with its window; nothing of it stays in the list.
    document->OnCloseDocument();
    if (!frame->SubWindow()) delete frame;  // never shown in the MDI area
    // Only a named file gets the message; a new document that fails just returns null.
    if (!path.empty())
      base::DoMessageBox(framework_strings::kCannotOpenFile, base::MessageButtons::Ok, base::MessageIcon::Error,
                         {path});
    return nullptr;
  }
  if (path.empty()) {
    std::u16string title = base::LoadStringOrEmpty(framework_strings::kUntitled);
    if (title.empty()) title = u"Presentation";
    // The counter belongs to the template and is not wound back when documents close. With the
    // title "Presentation" the first two are "Presentation1" and "Presentation2". Failed attempts
    // returned earlier and use no number.
    document->SetTitle(title + base::Utf8ToUtf16(std::to_string(++untitled_)));
  } else {
    document->SetPathName(path);
    // The part after the last slash: "/tmp/a.pptx" gives "a.pptx".
    document->SetTitle(QStr(path).section(QLatin1Char('/'), -1).toStdU16String());
  }
  // Comes after loading and titling, so the document starts unmodified whatever those steps did.
  document->SetModifiedFlag(false);
  frame->setWindowTitle(QStr(document->GetTitle()));
  if (frame->SubWindow()) frame->SubWindow()->setWindowTitle(QStr(document->GetTitle()));
  // Held back until now so that the view's first update finds the content loaded.
  if (CVLView* v = frame->GetActiveView()) v->OnInitialUpdate();
  if (makeVisible) frame->ActivateFrame();
  return document;
}

void CVLMultiDocTemplate::OnDocumentClosed(CVLDoc* document) {
  auto it = std::find(documents_.begin(), documents_.end(), document);
  // A document not in the list is ignored, so a second report cannot release it twice. It is
  // erased before the release because that may destroy it.
  if (it == documents_.end()) return;
  documents_.erase(it);
  document->ExternalRelease();
}

// ---- application ----------------------------------------------------------------------------------

CVLApp::CVLApp() { gApp = this; }

CVLApp::~CVLApp() {
  // Cleared by hand while gApp is still set: the template destructors close documents, and code
  // run by that may call CVLApp::Get().
  templates_.clear();
  if (gApp == this) gApp = nullptr;
}

CVLApp* CVLApp::Get() { return gApp; }

int CVLApp::ExitInstance() { return 0; }

int CVLApp::Run() {
  if (!InitInstance()) {
    // ExitInstance runs after a refused start too, but its result is dropped and the exit code is
    // 1.
    ExitInstance();
    return 1;
  }
  QApplication::exec();
  return ExitInstance();
}

bool IsCommandLineSwitch(const std::u16string& arg) {
  // A lone "-" or "/" is too short to be a switch and counts as a file name.
  if (arg.size() < 2) return false;
  if (arg[0] == u'-') return true;
  if (arg[0] != u'/') return false;
  for (std::size_t i = 1; i < arg.size(); ++i) {
    const char16_t c = arg[i];
    // A digit, a dot or a second slash rules out a switch, so "/tmp/a.pptx" fails at its second
    // slash without a look at the disk.
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) return false;
  }
  return !QFileInfo::exists(QString::fromStdU16String(arg));
}

void CVLApp::ParseCommandLine(CCommandLineInfo& info) const {
  // Reset first, so nothing from an earlier parse carries over.
  info = CCommandLineInfo{};
  for (const std::u16string& a : args_) {
    if (IsCommandLineSwitch(a)) {
      const std::u16string name = a.substr(1);
      // The comparison is case-sensitive. Other switches are skipped and are not taken as the file
      // name.
      if (name == u"nologo") info.showSplash = false;
      continue;
    }
    // The first file name wins; later ones are ignored.
    if (info.fileName.empty()) {
      info.fileName = a;
      info.shellCommand = CCommandLineInfo::FileOpen;
    }
  }
}

bool CVLApp::ProcessShellCommand(const CCommandLineInfo& info) {
  switch (info.shellCommand) {
    case CCommandLineInfo::FileNew:
      // At start-up a new document is made only where document windows exist; the start needs none.
      for (auto& t : templates_)
        if (t->CanCreateWindows()) {
          t->OpenDocumentFile({});
          break;
        }
      return true;
    case CCommandLineInfo::FileOpen:
      OpenDocumentFile(info.fileName);  // a file that cannot be opened has had its message
      return true;
    case CCommandLineInfo::FileNothing: return true;
  }
  return true;
}

void CVLApp::AddDocTemplate(std::unique_ptr<CVLMultiDocTemplate> t) {
  if (t) templates_.push_back(std::move(t));
}

std::vector<CVLDoc*> CVLApp::Documents() const {
  // A fresh vector, which CloseAllDocuments depends on: closing a document erases it from its
  // template's list during the loop.
  std::vector<CVLDoc*> out;
  for (auto& t : templates_) out.insert(out.end(), t->Documents().begin(), t->Documents().end());
  return out;
}

CVLDoc* CVLApp::OpenDocumentFile(const std::u16string& path) {
  if (templates_.empty()) {
    base::DoMessageBox(framework_strings::kNoDocumentWindow, base::MessageButtons::Ok, base::MessageIcon::Warning);
    return nullptr;
  }
  // The first template takes the file whatever its type; the others are not tried.
  return templates_.front()->OpenDocumentFile(path);
}

void CVLApp::OnFileNew() {
  if (templates_.empty()) {
    base::DoMessageBox(framework_strings::kNoDocumentWindow, base::MessageButtons::Ok, base::MessageIcon::Warning);
    return;
  }
  templates_.front()->OpenDocumentFile({});
}

bool CVLApp::CloseAllDocuments(bool endSession) {
  for (CVLDoc* d : Documents()) {
    // Documents are asked and closed one at a time, so if the third refuses, the first two are
    // already closed.
    if (!d->SaveModified()) return false;
    d->OnCloseDocument();
  }
  return true;
}

// ---- main frame -----------------------------------------------------------------------------------

CVLMDIFrame::CVLMDIFrame(QWidget* parent) : QMainWindow(parent) {
  // Four passes a second once LoadFrame has started the timer.
  idle_.setInterval(250);
  QObject::connect(&idle_, &QTimer::timeout, this, [this] {
    if (isVisible()) UpdateVisibleBars();
  });
}

CVLMDIFrame::~CVLMDIFrame() {
  qApp->removeEventFilter(this);
  // Leaves no pointer to a destroyed frame in the application; OpenDocumentFile copes with a null
  // main frame.
  if (CVLApp* app = CVLApp::Get(); app && app->GetMainFrame() == this) app->SetMainFrame(nullptr);
}

bool CVLMDIFrame::LoadFrame(std::uint32_t id) {
  setWindowTitle(QStr(base::LoadStringOrEmpty(id)));
  mdi_ = new QMdiArea(this);
  mdi_->setObjectName(QStringLiteral("MdiArea"));
  setCentralWidget(mdi_);
  if (auto menu = base::FindMenu(id)) FillMenuBar(menuBar(), *menu, this);
  // Installed on the application because a key press goes to the focused widget first; the frame
  // alone would see only keys that widget left unhandled.
  qApp->installEventFilter(this);
  // Runs when the MDI area and menu bar exist, so an override can build on them. On failure the
  // timer is not started.
  if (OnCreate() != 0) return false;
  idle_.start();
  return true;
}

bool CVLMDIFrame::CreateStatusBar() {
  statusBar_ = new CVLStatusBar(this);
  setStatusBar(statusBar_);
  return true;
}

CVLChildFrame* CVLMDIFrame::GetActiveChild() const {
  if (!mdi_) return nullptr;
  QMdiSubWindow* sub = mdi_->activeSubWindow();
  // No subwindow is active while another top-level window is; the current one still tells which
  // document commands are meant for.
  if (!sub) sub = mdi_->currentSubWindow();
  return sub ? dynamic_cast<CVLChildFrame*>(sub->widget()) : nullptr;
}

QMdiSubWindow* CVLMDIFrame::AddChild(CVLChildFrame* child) {
  if (!mdi_ || !child) return nullptr;
  QMdiSubWindow* sub = mdi_->addSubWindow(child);
  // Closing the subwindow deletes it, and the child frame inside goes with it.
  sub->setAttribute(Qt::WA_DeleteOnClose);
  // This link tells OpenDocumentFile that the frame was placed, and CloseWindow and ActivateFrame
  // act through it.
  child->SetSubWindow(sub);
  return sub;
}

bool CVLMDIFrame::OnCmdMsg(CmdMsg& msg) {
  if (CVLChildFrame* child = GetActiveChild()) {
    if (child->OnCmdMsg(msg)) return true;  // the child frame goes on to the application
  } else if (CVLApp* app = CVLApp::Get()) {
    if (app->OnCmdMsg(msg)) return true;
  }
  return CCmdTarget::OnCmdMsg(msg);
}

bool CVLMDIFrame::ExecuteCommand(std::uint32_t id) {
  const bool handled = CommandRoute().OnCommand(id);
  // Refreshes at once, since a command may change what the bars show, instead of waiting for the
  // timer.
  UpdateVisibleBars();
  return handled;
}

void CVLMDIFrame::UpdateVisibleBars() {
  // The search is recursive, so visible toolbars inside child frames are updated too.
  for (QToolBar* bar : findChildren<QToolBar*>())
    if (bar->isVisible()) UpdateBar(bar, CommandRoute());
}

bool CVLMDIFrame::PreTranslateKey(const QKeyEvent& key) {
  if (IsUntranslatedKey(key)) return false;
  const std::uint32_t id = accelerators_.Translate(key);
  if (id == 0) return false;
  // The key is consumed even when no target handled the command, so it does not also reach the
  // focused widget.
  ExecuteCommand(id);
  return true;
}

bool CVLMDIFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    // An application-wide filter also sees objects that are not widgets, such as QWindow; the cast
    // drops them. Keys are also left alone while a popup such as a menu is open.
    auto* w = qobject_cast<QWidget*>(watched);
    // Only keys meant for this frame's windows (not for a dialog it opened).
    if (w && w->window() == this && !QApplication::activePopupWidget()) {
      if (PreTranslateKey(*static_cast<QKeyEvent*>(event))) return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

bool CVLMDIFrame::OnClose() {
  CVLApp* app = CVLApp::Get();
  return !app || app->CloseAllDocuments(false);
}

void CVLMDIFrame::closeEvent(QCloseEvent* event) {
  if (OnClose())
    event->accept();
  else
    event->ignore();
}

// ---- child frame ----------------------------------------------------------------------------------

CVLChildFrame::CVLChildFrame() { setWindowFlags(Qt::Widget); }

CVLChildFrame::~CVLChildFrame() = default;

bool CVLChildFrame::LoadFrame(CCreateContext& context) { return OnCreateClient(context); }

CVLView* CVLChildFrame::CreateView(CCreateContext& context, QWidget* parent) {
  const RuntimeClass* cls = FindRuntimeClass(context.viewClass);
  if (!cls) return nullptr;
  CCmdTarget* made = cls->CreateObject();
  auto* view = dynamic_cast<CVLView*>(made);
  if (!view) {
    delete made;
    return nullptr;
  }
  // Set before Create, because the view copies its frame from the context there.
  context.frame = this;
  if (!view->Create(context, parent)) {
    delete view;
    return nullptr;
  }
  return view;
}

bool CVLChildFrame::OnCreateClient(CCreateContext& context) {
  CVLView* view = CreateView(context, this);
  if (!view) return false;
  setCentralWidget(view);
  SetActiveView(view);
  return true;
}

void CVLChildFrame::SetActiveView(CVLView* view, bool notify) {
  CVLView* old = activeView_;
  if (old == view) return;
  // Stored before the callbacks, so a view that asks the frame during OnActivateView already finds
  // the new active view.
  activeView_ = view;
  if (notify && old) old->OnActivateView(false);
  if (notify && view) view->OnActivateView(true);
}

// Null once the view is gone or has let go of its document; closeEvent then closes without asking.
CVLDoc* CVLChildFrame::GetActiveDocument() const { return activeView_ ? activeView_->GetDocument() : nullptr; }

void CVLChildFrame::ActivateFrame(int) {
  if (sub_) {
    sub_->showMaximized();
    if (QMdiArea* area = sub_->mdiArea()) area->setActiveSubWindow(sub_);
  } else {
    show();
  }
}

void CVLChildFrame::CloseWindow() {
  // Must come before the close: QMdiSubWindow closes its inner widget, which leads to closeEvent,
  // and the flag makes that accept at once.
  closing_ = true;
  if (sub_)
    sub_->close();
  else
    close();
}

void CVLChildFrame::closeEvent(QCloseEvent* event) {
  CVLDoc* doc = GetActiveDocument();
  if (closing_ || !doc) {
    event->accept();
    return;
  }
  // Another view still shows the document, so only this one leaves it and nothing needs saving
  // yet.
  if (doc->Views().size() > 1) {
    if (activeView_) doc->RemoveView(activeView_);
    event->accept();
    return;
  }
  if (!doc->SaveModified()) {
    event->ignore();
    return;
  }
  // OnCloseDocument can lead back here through the view's OnDocumentClosing and CloseWindow; with
  // the flag set, that nested close asks nothing.
  closing_ = true;
  event->accept();
  doc->OnCloseDocument();
}

bool CVLChildFrame::eventFilter(QObject* watched, QEvent* event) { return QMainWindow::eventFilter(watched, event); }

bool CVLChildFrame::OnCmdMsg(CmdMsg& msg) {
  if (CCmdTarget* pane = GetFocusedPaneView(); pane && pane->OnCmdMsg(msg)) return true;
  if (CVLView* v = activeView_; v && v->OnCmdMsg(msg)) return true;
  if (CCmdTarget::OnCmdMsg(msg)) return true;
  // The application ends this route, which is why CVLMDIFrame::OnCmdMsg asks it directly only when
  // there is no active child.
  CVLApp* app = CVLApp::Get();
  return app && app->OnCmdMsg(msg);
}

// ---- view -----------------------------------------------------------------------------------------

CVLView::CVLView() { setFocusPolicy(Qt::StrongFocus); }

CVLView::~CVLView() {
  // document_ is null if the document closed first, so the view leaves only a document it is still
  // joined to.
  if (document_) document_->RemoveView(this);
}

bool CVLView::Create(CCreateContext& context, QWidget* parent) {
  setParent(parent);
  frame_ = context.frame;
  document_ = context.document;
  if (document_) document_->AddView(this);
  return true;
}

bool CVLView::OnCmdMsg(CmdMsg& msg) {
  if (CCmdTarget::OnCmdMsg(msg)) return true;
  return document_ && document_->OnCmdMsg(msg);
}

void CVLView::ActivateViewFrame() {
  if (frame_) frame_->ActivateFrame(-1);
}

void CVLView::OnDocumentClosing() {
  // Dropped before the frame closes: GetActiveDocument then gives null for this view, and its
  // destructor no longer calls a document that is going away.
  document_ = nullptr;
  if (frame_) frame_->CloseWindow();
}

}  // namespace framework::ui
