#pragma once
// The application object: the start (normal, show-only, register-only), the document formats of every
// open and save dialog, the file prompt, the application commands and the orderly end.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/CPGlobalSettings.h"
#include "objects/IPObjectActivationHost.h"
#include <functional>

#include "platform/framework/ui/Dialogs.h"
#include "platform/framework/ui/Frames.h"

class CMainFrame;
class CPSlide;
class IPAppServices;
class IPInsertServices;

namespace app_ids {
constexpr std::uint32_t kMainFrame = 17101;
constexpr std::uint32_t kDocTemplate = 17102, kContainer = 17103;
constexpr std::uint32_t kNoShowComponent = 17238;  // no component for the binary show format
constexpr std::uint32_t ID_APP_ABOUT = 57664, ID_FILE_NEW = 57600, ID_FILE_OPEN = 57601, ID_FILE_PRINT_SETUP = 57606;
constexpr std::uint32_t ID_HELP_SWALLOWED = 45039, ID_HELP = 57670, ID_WINDOW_CLOSEALL = 42083;
constexpr std::uint32_t ID_FILE_MRU_FIRST = 45166, ID_FILE_MRU_LAST = 45181;
constexpr std::uint32_t kOpenTitle = 61440, kAllFiles = 61442;
/// The picture chooser's title and the description of its filter ("title\ndescription").
constexpr std::uint32_t kInsertPictureText = 42020;
}  // namespace app_ids

/// How the process starts, from its arguments (the program name not among them).
enum class StartKind {
  Normal,
  /// "/registeronly" as the exact first argument: the desktop registration is written, then the end.
  RegisterOnly,
  /// A ".ppsx" or ".ppsm" file: the show runs in a hidden main frame and its end ends the process.
  ShowOnly,
  /// A ".pps" file: no component reads it; a message, then the end.
  NoShowComponent,
};
StartKind ClassifyStart(const std::vector<std::u16string>& args);

class CPApp : public framework::ui::CVLApp, public IViewerModeHost {
public:
  /// The format strings, index 0 to 6: description "\n" extensions (".pptx;.pptm").
  static constexpr std::array<std::uint32_t, 7> kFormatStrings = {17383, 17384, 17385, 17482, 17483, 17485, 17486};

  CPApp();
  ~CPApp() override;
  static CPApp* Get();

  bool InitInstance() override;
  int ExitInstance() override;
  bool OnCmdMsg(framework::CmdMsg& msg) override;

  bool IsShowOnly() const { return showOnly_; }
  /// The exit code of a start that InitInstance refused: 0 after a register-only start that wrote
  /// everything, 1 otherwise.
  int RefusedStartExitCode() const { return refusedExitCode_; }
  CMainFrame* MainFrame() const;

  /// The index 1 to 6 of the first format whose extensions hold the path's (lower-cased) extension,
  /// else 0.
  static int GetDocFormatFromPath(const std::u16string& path);
  /// A format's two fields; false when its string lacks one.
  static bool FormatFields(int index, std::u16string& description, std::u16string& extensions);
  /// The dialog filter ("description|*.ext;*.ext2|...") of the open (formats 0-6 and all files) or
  /// save (formats 1-4) dialog, and the default extension (the first format's first, without its dot).
  static std::u16string BuildFilter(bool open, std::u16string* defaultExtension);
  /// One entry of a format list: the extension field and the description.
  struct DocFormatItem {
    std::u16string extensions;
    std::u16string description;
  };
  /// The framework's format lists: open 0-6, save 1-4, type 1-6 (formats lacking a field are left
  /// out). Always true.
  bool GetOpenFormats(std::vector<DocFormatItem>& out) const { return FillFormats(out, 0, 6, false); }
  bool GetSaveFormats(std::vector<DocFormatItem>& out) const { return FillFormats(out, 1, 6, true); }
  bool GetTypeFormats(std::vector<DocFormatItem>& out) const { return FillFormats(out, 1, 6, false); }
  /// The identifier of the interface language (the layouts of the document windows are kept under it).
  const std::u16string& GetActiveLanguageText() const { return languageText_; }
  void SetActiveLanguageText(std::u16string text) { languageText_ = std::move(text); }
  /// The picture chooser's filter: every picture format the document's picture store reads, then all
  /// files.
  static std::u16string PictureFilter();
  /// The picture chooser (the insert-picture command); empty when cancelled.
  std::u16string GetImageName();
  /// The view showing `slide` in a document window, as activation host; null when none shows it.
  static IPObjectActivationHost* FindActivationHost(CPSlide& slide);
  /// Opens the files dropped on the main window, each in its window.
  void OpenDroppedFiles(const std::vector<std::u16string>& paths);

  /// Runs command 40476 (the view options) in the main frame.
  void ShowViewOptions();

  /// The file prompt; true when a name was chosen (then `name` holds the path and `format` its index).
  bool DoPromptFileName(std::u16string& name, std::uint32_t titleId, std::uint32_t flags, bool open, int& format);
  bool DoPromptFileNameInFolder(const std::u16string& folder, std::u16string& name, std::uint32_t titleId,
                                std::uint32_t flags, bool open, int& format);
  /// The dialog the prompts run (tests replace it): the request in, the chosen path out.
  std::function<QString(framework::ui::FileDialogRequest&)> fileDialog;

  /// Opens a file, or brings its window to the front when a document of that name is open already.
  framework::CVLDoc* OpenOrActivate(const std::u16string& path);
  void OnFileOpen();
  void OnWindowCloseAll();

  // IViewerModeHost: this program is never a viewer.
  bool IsViewerMode() override { return false; }
  bool IsCommonIDEnabledInViewer(std::uint32_t) override { return true; }

protected:
  const framework::MessageMap* GetMessageMap() const override;

private:
  static bool FillFormats(std::vector<DocFormatItem>& out, int first, int last, bool saving);
  bool StartShowOnly(const framework::ui::CCommandLineInfo& info);
  bool CreateMainFrame(bool show);
  void OnAppAbout();
  void OnFileNewCommand() { OnFileNew(); }
  void OnFilePrintSetup();
  void OnNothing() {}
  void OnUpdateCloseAll(framework::CCmdUI* ui) { ui->Enable(false); }
  bool OnRecentFile(std::uint32_t id);

  std::unique_ptr<IMP_commands_base> commands_;
  std::unique_ptr<IPAppServices> appServices_;
  std::unique_ptr<IPInsertServices> insertServices_;
  IPAppServices* previousAppServices_ = nullptr;
  IPInsertServices* previousInsertServices_ = nullptr;
  std::u16string languageText_ = u"en";
  std::unique_ptr<CMainFrame> frame_;
  bool showOnly_ = false;
  bool logoAllowed_ = false;
  bool settingsLoaded_ = false;
  int refusedExitCode_ = 1;
};
