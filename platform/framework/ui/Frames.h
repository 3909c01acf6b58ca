#pragma once
// The application, document templates, the MDI main frame, child frames and the view base, over
// Qt Widgets. Child frames are QMainWindows inside QMdiSubWindows, so that each hosts its own docks.
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/CmdTarget.h"
#include "platform/framework/VLDoc.h"
#include "platform/framework/ui/CommandUi.h"

class QMdiArea;
class QMdiSubWindow;

namespace framework::ui {

class CVLApp;
class CVLChildFrame;
class CVLMDIFrame;
class CVLMultiDocTemplate;
class CVLStatusBar;
class CVLView;

/// What a frame needs to make its view: the view's class, the document, the template.
struct CCreateContext {
  std::string viewClass;
  CVLDoc* document = nullptr;
  CVLMultiDocTemplate* docTemplate = nullptr;
  CVLChildFrame* frame = nullptr;
};

/// The command line in the standard record: the file named, the splash, the shell command.
struct CCommandLineInfo {
  enum ShellCommand { FileNew, FileOpen, FileNothing };
  std::u16string fileName;
  bool showSplash = true;
  ShellCommand shellCommand = FileNew;
};

/// Whether a command-line argument is a switch: "-name", or "/name" of letters alone that names no
/// existing file (so that "/tmp/a.pptx" and "/tmp" stay file names).
bool IsCommandLineSwitch(const std::u16string& arg);

/// Ids of the framework's own strings.
namespace framework_strings {
constexpr std::uint32_t kNoDocumentWindow = 17230;
constexpr std::uint32_t kCannotOpenFile = 17231;
constexpr std::uint32_t kUntitled = 17232;
}  // namespace framework_strings

/// A document template: the document, frame and view classes by run-time class name, and the open
/// documents made from it.
class CVLMultiDocTemplate : public IVLDocOwner {
public:
  CVLMultiDocTemplate(std::uint32_t resourceId, std::string documentClass, std::string frameClass,
                      std::string viewClass);
  ~CVLMultiDocTemplate() override;

  void SetContainerInfo(std::uint32_t id) { containerId_ = id; }
  std::uint32_t ResourceId() const { return resourceId_; }
  std::uint32_t ContainerId() const { return containerId_; }
  const std::string& DocumentClass() const { return documentClass_; }

  /// Whether the frame and view classes are registered (a document window can be made).
  bool CanCreateWindows() const;
  /// A new document (empty path) or the file at `path`, in a new child frame of the main frame. Null
  /// when it failed; without window classes the no-document-window message is shown.
  virtual CVLDoc* OpenDocumentFile(const std::u16string& path, bool makeVisible = true);
  const std::vector<CVLDoc*>& Documents() const { return documents_; }

  void OnDocumentClosed(CVLDoc* document) override;

private:
  std::uint32_t resourceId_;
  std::uint32_t containerId_ = 0;
  std::string documentClass_, frameClass_, viewClass_;
  std::vector<CVLDoc*> documents_;
  int untitled_ = 0;
};

/// The application object: templates, the main frame, the shell command, the close of all documents.
/// One per process; `CVLApp::Get()` answers it.
class CVLApp : public CCmdTarget {
public:
  CVLApp();
  ~CVLApp() override;
  static CVLApp* Get();

  /// The start; false refuses it (the process ends).
  virtual bool InitInstance() { return true; }
  /// The end; its result is the exit code.
  virtual int ExitInstance();
  /// InitInstance, the event loop while it succeeded, then ExitInstance.
  int Run();

  void SetArguments(std::vector<std::u16string> args) { args_ = std::move(args); }
  /// The arguments after the program name.
  const std::vector<std::u16string>& Arguments() const { return args_; }
  /// The first argument that is no switch names the file (then the shell command is open); "/nologo"
  /// and "-nologo" turn the splash off.
  void ParseCommandLine(CCommandLineInfo& info) const;
  /// New document or open the named file. A file that cannot be opened gets a message, and the start
  /// goes on; false only when the command itself cannot run.
  virtual bool ProcessShellCommand(const CCommandLineInfo& info);

  void AddDocTemplate(std::unique_ptr<CVLMultiDocTemplate> t);
  const std::vector<std::unique_ptr<CVLMultiDocTemplate>>& Templates() const { return templates_; }
  /// Every open document of every template.
  std::vector<CVLDoc*> Documents() const;
  virtual CVLDoc* OpenDocumentFile(const std::u16string& path);
  void OnFileNew();
  /// Asks every document to save its changes and closes it; stops at the first that refuses. True when
  /// all closed.
  bool CloseAllDocuments(bool endSession);

  void SetMainFrame(CVLMDIFrame* frame) { mainFrame_ = frame; }
  CVLMDIFrame* GetMainFrame() const { return mainFrame_; }
  /// Set while the user (not a program) controls the application.
  bool userControl = true;

private:
  std::vector<std::u16string> args_;
  std::vector<std::unique_ptr<CVLMultiDocTemplate>> templates_;
  CVLMDIFrame* mainFrame_ = nullptr;
};

/// The MDI main frame: the MDI area, the menu bar, the status bar, the accelerators and the route
/// (active child frame with its views and document, the application, the frame's own map).
class CVLMDIFrame : public QMainWindow, public CCmdTarget, public ICommandSink {
public:
  explicit CVLMDIFrame(QWidget* parent = nullptr);
  ~CVLMDIFrame() override;

  /// Title string, menu bar from menu `id`, the MDI area, then OnCreate. False when OnCreate failed.
  virtual bool LoadFrame(std::uint32_t id);
  /// 0 made, -1 refuses the frame.
  virtual int OnCreate() { return 0; }
  virtual bool CreateStatusBar();
  CVLStatusBar* StatusBar() const { return statusBar_; }
  QMdiArea* MdiArea() const { return mdi_; }
  CVLChildFrame* GetActiveChild() const;
  /// Adds a child frame as an MDI window (maximised when shown).
  QMdiSubWindow* AddChild(CVLChildFrame* child);

  bool OnCmdMsg(CmdMsg& msg) override;
  CCmdTarget& CommandRoute() override { return *this; }
  bool ExecuteCommand(std::uint32_t id) override;
  /// The update pass of the visible bars (the idle timer, and after every command).
  virtual void UpdateVisibleBars();

  void SetAccelerators(AcceleratorTable table) { accelerators_ = std::move(table); }
  const AcceleratorTable& Accelerators() const { return accelerators_; }
  /// A key press before the focused widget sees it: true when it became a command.
  virtual bool PreTranslateKey(const QKeyEvent& key);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  /// The frame is closing: true lets it close (the base closes every document first).
  virtual bool OnClose();

private:
  QMdiArea* mdi_ = nullptr;
  CVLStatusBar* statusBar_ = nullptr;
  AcceleratorTable accelerators_;
  QTimer idle_;
};

/// A document window: a QMainWindow inside a QMdiSubWindow, with its views.
class CVLChildFrame : public QMainWindow, public CCmdTarget {
public:
  CVLChildFrame();
  ~CVLChildFrame() override;

  /// Makes the client (OnCreateClient) for the document of the context.
  virtual bool LoadFrame(CCreateContext& context);
  /// Creates the view of the context as the central widget.
  virtual bool OnCreateClient(CCreateContext& context);
  CVLView* CreateView(CCreateContext& context, QWidget* parent);

  CVLView* GetActiveView() const { return activeView_; }
  void SetActiveView(CVLView* view, bool notify = true);
  CVLDoc* GetActiveDocument() const;
  /// The view of the focused docking pane (offered commands first); none in the base.
  virtual CCmdTarget* GetFocusedPaneView() { return nullptr; }
  /// Brings the window to the front, maximised.
  virtual void ActivateFrame(int show = -1);

  void SetSubWindow(QMdiSubWindow* w) { sub_ = w; }
  QMdiSubWindow* SubWindow() const { return sub_; }
  /// Closes the window without asking (the document is closing).
  void CloseWindow();

  /// The focused pane's view, the active view (which goes on to the document), the frame's own map,
  /// then the application.
  bool OnCmdMsg(CmdMsg& msg) override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  /// The user closes the window: the last window of a document asks it to save its changes first.
  void closeEvent(QCloseEvent* event) override;

private:
  QPointer<CVLView> activeView_;
  QMdiSubWindow* sub_ = nullptr;
  bool closing_ = false;
};

/// The view base: a widget that shows a document. A click does not make it the active view.
class CVLView : public QWidget, public CCmdTarget, public IVLDocView {
public:
  CVLView();
  ~CVLView() override;

  /// Joins the document of the context (registers as its view).
  virtual bool Create(CCreateContext& context, QWidget* parent);
  CVLDoc* GetDocument() const { return document_; }
  CVLChildFrame* GetParentFrame() const { return frame_; }
  virtual void OnInitialUpdate() { OnUpdate(nullptr, 0); }
  virtual void OnUpdate(IVLDocView* sender, std::uintptr_t hint) { update(); }
  /// Called when the view becomes or stops being the frame's active view.
  virtual void OnActivateView(bool active) {}

  /// The view's own map, then the document's route.
  bool OnCmdMsg(CmdMsg& msg) override;

  void OnDocUpdate(IVLDocView* sender, std::uintptr_t hint) override { OnUpdate(sender, hint); }
  void ActivateViewFrame() override;
  void OnDocumentClosing() override;

private:
  CVLDoc* document_ = nullptr;
  CVLChildFrame* frame_ = nullptr;
};

}  // namespace framework::ui
