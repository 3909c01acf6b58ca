#pragma once
// The PDF export's pieces outside the page loop: the paper and the proposed file name, the export's
// save dialog, the finishing of the written PDF (appending to an existing PDF and protection with
// passwords, through libqpdf), the XPS copy (Ghostscript's xpswrite device, a separate process), mail
// (xdg-email) and opening the result (the desktop's URL opener).
//
// Files are placed only when complete: each is written beside its path under a temporary name and
// renamed over the path, so a failure leaves nothing new there and an earlier file unchanged.
// Passwords live in `Secret` buffers, cleared when they go; they are never logged, stored or handed
// to another process.
#include <QDialog>
#include <QPageLayout>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class QCheckBox;
class QLabel;
class QLineEdit;
class QUrl;

namespace pdf_export {

/// Strings of the export.
namespace ids {
constexpr std::uint32_t kFilter = 23496, kTitle = 23497, kCannotStart = 23579, kFailedToStartPrint = 61702;
constexpr std::uint32_t kFileLabel = 23580, kBrowse = 23581, kOpenAfter = 23582, kSendMail = 23583,
                        kAlsoXps = 23584, kProtect = 23585, kUserPassword = 23586, kOwnerPassword = 23587,
                        kAllowPrint = 23588, kAllowCopy = 23589, kAppend = 23590, kXpsNoPassword = 23591,
                        kNoPassword = 23592, kPageFailed = 23593, kWriteFailed = 23594, kAppendRefused = 23595,
                        kNoGhostscript = 23596, kXpsFailed = 23597, kNoMail = 23598, kMailFailed = 23599,
                        kOpenFailed = 23600, kNoFileName = 23601;
}  // namespace ids

/// A secret text (a password): its bytes are cleared when it is changed or goes. Never printed.
class Secret {
public:
  Secret() = default;
  ~Secret() { Clear(); }
  Secret(const Secret&) = delete;
  Secret& operator=(const Secret&) = delete;
  /// Takes the text's UTF-8 bytes; the caller clears its own copy.
  void Assign(std::string_view bytes);
  void Clear();
  bool Empty() const { return bytes_.empty(); }
  const char* CStr() const { return bytes_.c_str(); }

private:
  std::string bytes_;
};

/// Clears a buffer so that the compiler cannot drop the stores.
void Wipe(void* data, std::size_t size);

/// What the save dialog asks.
struct Options {
  QString path;
  bool openAfter = false;
  bool sendByMail = false;
  bool xps = false;
  bool append = false;
  bool protect = false;
  bool allowPrint = true;
  bool allowCopy = true;
  Secret userPassword;
  Secret ownerPassword;
};

/// The paper of the export in tenths of a millimetre (the slide size, each side truncated), given
/// portrait: orientation 1 (portrait) as computed for a portrait page setup (orientation not 0),
/// 2 (landscape) with the sides exchanged for a landscape one (orientation 0).
struct Paper {
  int width = 0, height = 0;
  int orientation = 2;
};
Paper PaperFor(float slideWidth, float slideHeight, std::int32_t pageSetupOrientation);
/// The page setup's orientation as the sides of its slide show it (0 landscape, 2 portrait): a
/// presentation opened from a package states sizes only, so a tall slide may carry the landscape
/// default; the sides decide, the stated orientation only for a square slide.
std::int32_t OrientationOf(float slideWidth, float slideHeight, std::int32_t pageSetupOrientation);
QPageLayout PageLayoutFor(const Paper& paper);

/// The title cut to 31 characters.
std::u16string CutTitle(std::u16string_view title);
/// The proposed file name: the cut title with each of / \ : * ? " > < | and . replaced by "_".
std::u16string ProposedName(std::u16string_view title);
/// The path with its extension (if any, after the last "/") replaced by ".xps".
QString XpsPathFor(const QString& pdfPath);

/// The export's save dialog: file name, open afterwards, send by mail, also XPS, protection with
/// passwords and permissions, append to the existing file.
class CPPdfExportDialog : public QDialog {
public:
  CPPdfExportDialog(const QString& proposedPath, bool sendByMail, QWidget* parent = nullptr);
  ~CPPdfExportDialog() override;

  /// Runs the dialog (or the test driver in its place); on OK the choices go into `out` and the
  /// password fields are emptied. False when cancelled.
  bool Run(Options& out);
  /// Refuses OK without a file name, or with protection and no password.
  void accept() override;

  QLineEdit* FileEdit() const { return file_; }
  QCheckBox* OpenAfter() const { return openAfter_; }
  QCheckBox* SendMail() const { return sendMail_; }
  QCheckBox* AlsoXps() const { return xps_; }
  QCheckBox* Protect() const { return protect_; }
  QLineEdit* UserPassword() const { return user_; }
  QLineEdit* OwnerPassword() const { return owner_; }
  QCheckBox* AllowPrint() const { return allowPrint_; }
  QCheckBox* AllowCopy() const { return allowCopy_; }
  QCheckBox* Append() const { return append_; }

  /// Runs the configured dialog in place of its modal loop (tests); answers the QDialog result code.
  static std::function<int(CPPdfExportDialog&)>& Driver();

private:
  void Browse();
  void UpdateStates();
  QLineEdit* file_;
  QCheckBox* openAfter_;
  QCheckBox* sendMail_;
  QCheckBox* xps_;
  QCheckBox* protect_;
  QLineEdit* user_;
  QLineEdit* owner_;
  QCheckBox* allowPrint_;
  QCheckBox* allowCopy_;
  QCheckBox* append_;
  QLabel* xpsNote_;
};

/// The final PDF at options.path from the written one: its pages after those of the existing PDF
/// there when appending, encrypted (AES-256) when protecting. When appending, the joined pages are
/// also written unprotected to `unprotectedJoined` (when given: the XPS copy is made from it). Empty on
/// success, else the message; a failure leaves the path as it was.
QString Finish(const QString& writtenPdf, const Options& options, const QString& unprotectedJoined = {});
/// The XPS copy of `pdf` at `xpsPath` through Ghostscript, bounded in time. Empty or the message.
QString MakeXps(const QString& pdf, const QString& xpsPath, int pages);
/// Starts the desktop's mail program with the file attached. Empty or the message.
QString SendByMail(const QString& path);
/// Opens the file with the desktop's application (a file URL through the desktop's URL opener).
QString OpenAfterwards(const QString& path);

/// Run after each written page (tests make a page fail): false aborts the export.
std::function<bool(int page)>& PageHook();
/// Takes the file URL in place of the desktop's URL opener (tests); answers whether it was opened.
std::function<bool(const QUrl& url)>& OpenUrlHook();

}  // namespace pdf_export
