#pragma once
// What the document asks of the application shell when it opens, saves and closes a file: the format
// of a path, the file prompt, the show-only start, the start-up logo and the recent-file list. The
// shell installs its implementation with app_services::Install; tests install a scripted one.
#include <cstdint>
#include <filesystem>
#include <string>

class IPAppServices {
public:
  virtual ~IPAppServices() = default;
  /// The index 1 to 6 of the first format whose extension list holds the path's lower-cased
  /// extension; 0 when none does. 1 and 2 are the binary formats (2 its show), 3 to 6 the package
  /// formats, 2 and 4 the show formats, 5 is never saved in place, 5 and 6 are not offered for saving.
  virtual int GetDocFormatFromPath(const std::filesystem::path& path) = 0;
  /// The application's file dialog: `name` in (the proposed name) and out (the chosen path), the
  /// title string id, the dialog flags, open or save; `format` gets the chosen file's format index.
  /// False when the user cancelled (the name is then left as it was).
  virtual bool DoPromptFileName(std::filesystem::path& name, std::uint32_t titleId, std::uint32_t flags, bool open,
                                int& format) = 0;
  /// Whether the application was started only to show a presentation.
  virtual bool IsShowOnly() = 0;
  /// Closes the start-up logo window while it is still shown.
  virtual void EndLogo() = 0;
  /// The document template's default extension with its dot (".pptx"); empty for none.
  virtual std::u16string GetDefaultExtension() { return u".pptx"; }
  /// A path the document was saved under or opened from, for the recent-file list.
  virtual void AddToRecentFileList(const std::filesystem::path& path) { (void)path; }
  /// Ends the program's event loop with the exit code once the current event has been handled.
  virtual void PostQuit(int exitCode) { (void)exitCode; }
};

namespace app_services {
/// Installs the services (not owned; null removes them); answers the previous ones.
IPAppServices* Install(IPAppServices* services);
IPAppServices* Current();

/// The format index of a path by the standard lists (1 ".ppt", 2 ".pps", 3 ".pptx", 4 ".ppsx"
/// and ".ppsm", 5 ".pptm" and ".ppsm", 6 ".potx" and ".potm"), the extension compared without
/// case. The document uses it while no services are installed.
int StandardDocFormat(const std::filesystem::path& path);

/// Ends a running spelling check before a document closes (its text provider is dropped). The
/// spelling component sets it; null (the default) when there is none. Answers the previous hook.
using EndSpellingCheckHook = void (*)();
EndSpellingCheckHook SetEndSpellingCheckHook(EndSpellingCheckHook hook);
EndSpellingCheckHook GetEndSpellingCheckHook();
}  // namespace app_services
