/*
 * Turns a finished PDF into the file the user asked for, and hands it on to other programs. The
 * dialog's Run fills an Options record; Finish uses it to copy, append or encrypt the PDF and puts
 * the result at the chosen path. MakeXps, SendByMail and OpenAfterwards then work on files that
 * already exist, so they come after the writing. These steps report alike: an empty string is
 * success, other text is a message for the user. Passwords travel in Secret, which zeroes its
 * buffer when cleared.
 */
#include "views/PdfExport.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>

#include "platform/base/Resources.h"
#include "platform/base/UiServices.h"

namespace pdf_export {

namespace {

QString Text(std::uint32_t id, const char* fallback) {
  if (auto s = base::LoadString(id)) return QString::fromStdU16String(*s);
  return QString::fromUtf8(fallback);
}

// A text without %1 comes back unchanged; QString::arg would print a warning for it.
QString Arg(QString text, const QString& a) { return text.contains(QStringLiteral("%1")) ? text.replace(QStringLiteral("%1"), a) : text; }
QString Arg2(QString text, const QString& a, const QString& b) {
  text.replace(QStringLiteral("%1"), a);
  text.replace(QStringLiteral("%2"), b);
  return text;
}

/// Writes bytes to a path through a temporary file beside it, renamed over the path when complete.
QString PlaceFile(const QString& path, const char* data, qint64 size) {
  QSaveFile out(path);
  const QString failed = Text(ids::kWriteFailed, "The file %1 could not be written: %2");
  if (!out.open(QIODevice::WriteOnly)) return Arg2(failed, path, out.errorString());
  // A short write counts as a failure too. The reason is read before cancelWriting, and a file
  // already at the path stays as it was, because only commit replaces it.
  if (out.write(data, size) != size) {
    const QString why = out.errorString();
    out.cancelWriting();
    return Arg2(failed, path, why);
  }
  if (!out.commit()) return Arg2(failed, path, out.errorString());
  return {};
}

/// How a run of another program went.
struct Ran {
  // The flags separate a program that could not be launched from one that ran too long and one
  // that crashed. exitCode has a meaning only when finished is true.
  bool started = false;
  bool finished = false;
  bool timedOut = false;
  int exitCode = -1;
  QByteArray output;
};

// Blocks the caller until the program ends or its time is up. Error output is merged into the
// normal output so that callers can search and quote it, and input comes from the null device, so
// a program that asks a question reads end of file instead of waiting.
Ran RunTool(const QString& program, const QStringList& arguments, int timeoutMs) {
  Ran ran;
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.setStandardInputFile(QProcess::nullDevice());
  p.start(program, arguments, QIODevice::ReadOnly);
  if (!p.waitForStarted(10000)) return ran;
  ran.started = true;
  if (!p.waitForFinished(timeoutMs)) {
    // waitForFinished also answers false for reasons other than the time limit, so the state
    // decides, and it has to be read before kill changes it.
    ran.timedOut = p.state() != QProcess::NotRunning;
    p.kill();
    p.waitForFinished(5000);
    ran.output = p.readAll();
    return ran;
  }
  ran.finished = p.exitStatus() == QProcess::NormalExit;
  ran.exitCode = p.exitCode();
  ran.output = p.readAll();
  return ran;
}

}  // namespace

// ---- secrets ------------------------------------------------------------------------------------

void Wipe(void* data, std::size_t size) {
  if (!data || size == 0) return;
  // Writing through volatile keeps the compiler from dropping the stores when the memory is about
  // to be released.
  volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) p[i] = 0;
}

// The bytes must not point into this same secret, since Clear zeroes the buffer before they are
// copied.
void Secret::Assign(std::string_view bytes) {
  Clear();
  bytes_.reserve(bytes.size() + 1);  // one buffer, wiped as a whole
  bytes_.assign(bytes.data(), bytes.size());
}

void Secret::Clear() {
  // The whole capacity is zeroed, not just the current length, because a shorter value may sit in
  // a buffer that held a longer one.
  Wipe(bytes_.data(), bytes_.capacity());
  bytes_.clear();
}

// ---- paper and names ------------------------------------------------------------------------------

Paper PaperFor(float w, float h, std::int32_t pageSetupOrientation) {
  const float k = 0.035277776f;  // 2.54 / 72 as the float the paper sizes are computed with
  // Centimetres times 100 are tenths of a millimetre, cut rather than rounded: 500 points give
  // 1763.88 and become 1763. Negative, NaN and huge sizes become 0, which also keeps the
  // conversion to int in range.
  auto tenths = [k](float points) {
    const float v = points * k * 100.0f;
    return v > 0 && v < 1.0e8f ? static_cast<int>(v) : 0;
  };
  Paper p;
  p.width = tenths(w);
  p.height = tenths(h);
  if (pageSetupOrientation != 0) {
    p.orientation = 1;
  } else {
    // Landscape paper is stored with its sides exchanged, and PageLayoutFor relies on it. A page
    // of 500 by 400 points is kept as width 1411 and height 1763, and the Landscape layout turns
    // it back to 176.3 by 141.1 mm.
    p.orientation = 2;
    std::swap(p.width, p.height);
  }
  return p;
}

std::int32_t OrientationOf(float w, float h, std::int32_t pageSetupOrientation) {
  // The answer uses the page setup's values, where PaperFor takes 0 as landscape and anything else
  // as portrait. Do not mix it with Paper::orientation, where 2 means landscape. Only a square
  // page falls back to the setup.
  if (w < h) return 2;
  if (w > h) return 0;
  return pageSetupOrientation;
}

QPageLayout PageLayoutFor(const Paper& paper) {
  // ExactMatch stops Qt from replacing the size by a standard paper that is merely close to it.
  const QPageSize size(QSizeF(paper.width / 10.0, paper.height / 10.0), QPageSize::Millimeter, QString(),
                       QPageSize::ExactMatch);
  return QPageLayout(size, paper.orientation == 1 ? QPageLayout::Portrait : QPageLayout::Landscape,
                     QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

std::u16string CutTitle(std::u16string_view title) { return std::u16string(title.substr(0, 31)); }

// Each forbidden character is replaced one for one, so the name keeps the length CutTitle gave it,
// at most 31 UTF-16 units. The dot is included because Run would take what follows it for a suffix
// and add no ".pdf": "v1.2" becomes "v1_2".
std::u16string ProposedName(std::u16string_view title) {
  std::u16string name = CutTitle(title);
  for (char16_t c : std::u16string_view(u"/\\:*?\">|<."))
    std::replace(name.begin(), name.end(), c, u'_');
  return name;
}

QString XpsPathFor(const QString& pdfPath) {
  const int slash = pdfPath.lastIndexOf(u'/');
  const int dot = pdfPath.lastIndexOf(u'.');
  // The dot must lie in the file name and not be its first character. "/a/b.pdf" gives "/a/b.xps",
  // "/a.b/c" gives "/a.b/c.xps", and "/a/.pdf" keeps its whole name and gives "/a/.pdf.xps".
  const QString stem = dot > slash + 1 ? pdfPath.left(dot) : pdfPath;
  return stem + QStringLiteral(".xps");
}

// ---- the dialog -------------------------------------------------------------------------------------

std::function<int(CPPdfExportDialog&)>& CPPdfExportDialog::Driver() {
  static std::function<int(CPPdfExportDialog&)> driver;
  return driver;
}

CPPdfExportDialog::CPPdfExportDialog(const QString& proposedPath, bool sendByMail, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(Text(ids::kTitle, "Export to PDF"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  auto* fileRow = new QHBoxLayout;
  file_ = new QLineEdit(proposedPath, this);
  auto* browse = new QPushButton(Text(ids::kBrowse, "&Browse..."), this);
  fileRow->addWidget(file_, 1);
  fileRow->addWidget(browse);
  form->addRow(Text(ids::kFileLabel, "File &name:"), fileRow);
  layout->addLayout(form);

  openAfter_ = new QCheckBox(Text(ids::kOpenAfter, "&Open the file after exporting"), this);
  sendMail_ = new QCheckBox(Text(ids::kSendMail, "Send by &mail"), this);
  sendMail_->setChecked(sendByMail);
  xps_ = new QCheckBox(Text(ids::kAlsoXps, "Also write an &XPS copy"), this);
  xpsNote_ = new QLabel(Text(ids::kXpsNoPassword, "The XPS copy carries no password."), this);
  append_ = new QCheckBox(Text(ids::kAppend, "&Append to the existing PDF file"), this);
  protect_ = new QCheckBox(Text(ids::kProtect, "&Protect with passwords"), this);
  user_ = new QLineEdit(this);
  owner_ = new QLineEdit(this);
  for (QLineEdit* e : {user_, owner_}) {
    e->setEchoMode(QLineEdit::Password);
    e->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
  }
  allowPrint_ = new QCheckBox(Text(ids::kAllowPrint, "Allow p&rinting"), this);
  allowCopy_ = new QCheckBox(Text(ids::kAllowCopy, "Allow &copying text and pictures"), this);
  allowPrint_->setChecked(true);
  allowCopy_->setChecked(true);
  for (QWidget* w : std::initializer_list<QWidget*>{openAfter_, sendMail_, xps_, xpsNote_, append_, protect_})
    layout->addWidget(w);
  auto* secrets = new QFormLayout;
  secrets->addRow(Text(ids::kUserPassword, "Password to &open:"), user_);
  secrets->addRow(Text(ids::kOwnerPassword, "Password to change &permissions:"), owner_);
  secrets->addRow(allowPrint_);
  secrets->addRow(allowCopy_);
  layout->addLayout(secrets);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CPPdfExportDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(browse, &QPushButton::clicked, this, &CPPdfExportDialog::Browse);
  connect(protect_, &QCheckBox::toggled, this, &CPPdfExportDialog::UpdateStates);
  connect(xps_, &QCheckBox::toggled, this, &CPPdfExportDialog::UpdateStates);
  // No toggled signal has arrived yet, so the initial enabled and visible states are set here.
  UpdateStates();
}

// Run empties the fields itself; this covers a dialog destroyed without it. The child widgets
// still exist while this body runs.
CPPdfExportDialog::~CPPdfExportDialog() {
  user_->clear();
  owner_->clear();
}

void CPPdfExportDialog::UpdateStates() {
  const bool p = protect_->isChecked();
  // Disabled fields keep their text, so a password typed before the protection was switched off is
  // still there; Run therefore reads them only under protect.
  for (QWidget* w : std::initializer_list<QWidget*>{user_, owner_, allowPrint_, allowCopy_}) w->setEnabled(p);
  xpsNote_->setVisible(xps_->isChecked());
}

void CPPdfExportDialog::Browse() {
  QFileDialog dialog(this, Text(ids::kTitle, "Export to PDF"), QFileInfo(file_->text()).absolutePath());
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("pdf"));
  dialog.setNameFilter(Text(ids::kFilter, "PDF files (*.pdf)"));
  dialog.selectFile(QFileInfo(file_->text()).fileName());
  // The overwrite question is asked by the file dialog itself.
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    file_->setText(dialog.selectedFiles().constFirst());
}

// Returning without calling QDialog::accept keeps the dialog open for another try. One password of
// the two is enough for protection.
void CPPdfExportDialog::accept() {
  if (file_->text().trimmed().isEmpty()) {
    base::DoMessageBox(Text(ids::kNoFileName, "Type a name for the PDF file.").toStdU16String());
    return;
  }
  if (protect_->isChecked() && user_->text().isEmpty() && owner_->text().isEmpty()) {
    base::DoMessageBox(Text(ids::kNoPassword, "Type a password to protect the PDF file with.").toStdU16String());
    return;
  }
  QDialog::accept();
}

// On any result but acceptance with a file name, the options are left untouched. The file name is
// tested again because a driver can answer Accepted without going through accept.
bool CPPdfExportDialog::Run(Options& out) {
  const int result = Driver() ? Driver()(*this) : exec();
  bool ok = result == QDialog::Accepted;
  if (ok) {
    QString path = file_->text().trimmed();
    if (path.isEmpty()) ok = false;
    if (ok) {
      // "talk" becomes "talk.pdf", while a name with some other suffix is kept as typed. A
      // relative path is then resolved against the current directory.
      if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
      out.path = QFileInfo(path).absoluteFilePath();
      out.openAfter = openAfter_->isChecked();
      out.sendByMail = sendMail_->isChecked();
      out.xps = xps_->isChecked();
      out.append = append_->isChecked();
      out.protect = protect_->isChecked();
      out.allowPrint = allowPrint_->isChecked();
      out.allowCopy = allowCopy_->isChecked();
      if (out.protect) {
        QByteArray user = user_->text().toUtf8(), owner = owner_->text().toUtf8();
        out.userPassword.Assign({user.constData(), static_cast<std::size_t>(user.size())});
        out.ownerPassword.Assign({owner.constData(), static_cast<std::size_t>(owner.size())});
        // The UTF-8 copies are zeroed as soon as the secrets hold the bytes.
        Wipe(user.data(), static_cast<std::size_t>(user.size()));
        Wipe(owner.data(), static_cast<std::size_t>(owner.size()));
      }
    }
  }
  // This happens on cancel as well, so a second Run on the same dialog starts with empty
  // passwords.
  user_->clear();
  owner_->clear();
  return ok;
}

// ---- finishing ------------------------------------------------------------------------------------

QString Finish(const QString& writtenPdf, const Options& options, const QString& unprotectedJoined) {
  const QByteArray written = QFile::encodeName(writtenPdf), target = QFile::encodeName(options.path);
  // Appending to a file that does not exist is an ordinary export. The joined plain copy is then
  // not written either.
  const bool appending = options.append && QFileInfo::exists(options.path);
  // With nothing to join or encrypt, the bytes are copied unchanged and qpdf is not involved.
  if (!appending && !options.protect) {
    QFile in(writtenPdf);
    if (!in.open(QIODevice::ReadOnly))
      return Arg2(Text(ids::kWriteFailed, "The file %1 could not be written: %2"), options.path, in.errorString());
    const QByteArray bytes = in.readAll();
    return PlaceFile(options.path, bytes.constData(), bytes.size());
  }
  std::shared_ptr<Buffer> buffer;
  try {
    // Both documents stay alive until the writer is done, because pages added from one to the
    // other may still draw their stream data from the source file during writing.
    QPDF fresh;
    fresh.setSuppressWarnings(true);
    fresh.processFile(written.constData());
    QPDF existing;
    existing.setSuppressWarnings(true);
    QPDF* out = &fresh;
    if (appending) {
      const QString refused = Arg(Text(ids::kAppendRefused,
                                       "%1 holds no PDF file that can be read without a password: nothing "
                                       "was written."),
                                  options.path);
      try {
        // The inner handler turns a damaged file, or one that needs a password to open, into the
        // refusal text instead of the general write error.
        existing.processFile(target.constData());
      } catch (const std::exception&) {
        return refused;
      }
      // An encrypted file that opens with an empty password gets past processFile, so it is
      // refused here.
      if (existing.isEncrypted()) return refused;
      QPDFPageDocumentHelper pages(existing);
      if (pages.getAllPages().empty()) return refused;
      // The false argument puts each page after the existing ones, which keeps the new pages in
      // order.
      for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(fresh).getAllPages()) pages.addPage(page, false);
      out = &existing;
      // The joined document is also written without a password, to its own path. It stays plain
      // because encrypted originals were refused above.
      if (!unprotectedJoined.isEmpty()) {
        const QByteArray joined = QFile::encodeName(unprotectedJoined);
        QPDFWriter plain(existing, joined.constData());
        plain.write();
      }
    }
    QPDFWriter writer(*out);
    // While appending, the existing document is still being read from the target path, so the
    // result is collected in memory. PlaceFile replaces the target only after both documents are
    // closed.
    writer.setOutputMemory();
    if (options.protect) {
      // Without an owner password of its own, the permissions get one nobody knows.
      Secret owner;
      if (options.ownerPassword.Empty()) {
        char random[33];
        const char* digits = "0123456789abcdefghijklmnopqrstuv";
        // The alphabet has exactly 32 characters, so each index from 0 to 31 is valid and adds 5
        // bits, 160 in total.
        for (int i = 0; i < 32; ++i) random[i] = digits[QRandomGenerator::system()->bounded(32)];
        random[32] = 0;
        owner.Assign({random, 32});
        Wipe(random, sizeof random);
      } else {
        owner.Assign(options.ownerPassword.CStr());
      }
      // Only copying and printing follow the options; the other permissions are granted, and the
      // metadata is encrypted too. With an empty user password the file opens without a question,
      // and the permissions alone apply.
      writer.setR6EncryptionParameters(options.userPassword.CStr(), owner.CStr(), true, options.allowCopy, true,
                                       true, true, true, options.allowPrint ? qpdf_r3p_full : qpdf_r3p_none, true);
    }
    writer.write();
    buffer = writer.getBufferSharedPointer();
  } catch (const std::exception& e) {
    return Arg2(Text(ids::kWriteFailed, "The file %1 could not be written: %2"), options.path,
                QString::fromUtf8(e.what()));
  }
  if (!buffer) return Arg2(Text(ids::kWriteFailed, "The file %1 could not be written: %2"), options.path, {});
  return PlaceFile(options.path, reinterpret_cast<const char*>(buffer->getBuffer()),
                   static_cast<qint64>(buffer->getSize()));
}

// ---- the other programs ------------------------------------------------------------------------------

QString MakeXps(const QString& pdf, const QString& xpsPath, int pages) {
  // The same advice serves three cases: no program found, a program that does not start, and one
  // built without the XPS device.
  const QString noGs = Text(ids::kNoGhostscript,
                            "The XPS copy needs Ghostscript with its XPS device: install the Debian package "
                            "ghostscript. The PDF file was written.");
  const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
  if (gs.isEmpty()) return noGs;
  // Ghostscript writes into a private folder (an output name holding "%" would be a page pattern
  // to it); the finished copy is then placed at the path.
  QTemporaryDir work;
  if (!work.isValid()) return Arg2(Text(ids::kXpsFailed, "The XPS copy %1 could not be made: %2"), xpsPath, work.errorString());
  const QString out = work.filePath(QStringLiteral("copy.xps"));
  // One minute plus four seconds a page: 10 pages get 100,000 ms. The clamp treats a negative
  // count as 0 and keeps the product within int.
  const int timeout = 60000 + 4000 * std::clamp(pages, 0, 10000);
  const Ran ran = RunTool(gs,
                          {QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
                           QStringLiteral("-dQUIET"), QStringLiteral("-sDEVICE=xpswrite"),
                           QStringLiteral("-sOutputFile=") + out, pdf},
                          timeout);
  if (!ran.started) return noGs;
  // Tested before the exit code, so that a missing device brings the installation advice and not a
  // raw error text.
  if (ran.output.contains("Unknown device")) return noGs;
  // A zero exit code is not enough; a missing or empty output file is a failure as well.
  if (!ran.finished || ran.exitCode != 0 || !QFileInfo(out).isFile() || QFileInfo(out).size() == 0) {
    const QString why = ran.timedOut ? QStringLiteral("Ghostscript did not finish in time")
                            : QString::fromLocal8Bit(ran.output.left(400)).trimmed();
    return Arg2(Text(ids::kXpsFailed, "The XPS copy %1 could not be made: %2"), xpsPath, why);
  }
  QFile in(out);
  if (!in.open(QIODevice::ReadOnly))
    return Arg2(Text(ids::kXpsFailed, "The XPS copy %1 could not be made: %2"), xpsPath, in.errorString());
  const QByteArray bytes = in.readAll();
  // The copy has to be placed before returning, since the temporary folder is deleted with its
  // object.
  return PlaceFile(xpsPath, bytes.constData(), bytes.size());
}

QString SendByMail(const QString& path) {
  const QString noMail = Text(ids::kNoMail,
                              "Sending by mail needs xdg-email: install the Debian package xdg-utils. The PDF "
                              "file was written.");
  const QString mail = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
  if (mail.isEmpty()) return noMail;
  // The path is an argument of its own and no shell is involved, so spaces need no quoting.
  // Success means that xdg-email ended normally, not that a mail was sent.
  const Ran ran = RunTool(mail, {QStringLiteral("--attach"), path}, 60000);
  if (!ran.started) return noMail;
  if (!ran.finished || ran.exitCode != 0)
    return Arg(Text(ids::kMailFailed,
                    "The mail program could not be started for %1 (xdg-email, Debian package xdg-utils)."),
               path);
  return {};
}

QString OpenAfterwards(const QString& path) {
  const QUrl url = QUrl::fromLocalFile(path);
  // A hook that is set replaces the desktop call entirely, and its answer decides the message.
  if (OpenUrlHook() ? OpenUrlHook()(url) : QDesktopServices::openUrl(url)) return {};
  return Arg(Text(ids::kOpenFailed,
                  "%1 could not be opened: no program is set to open PDF files (xdg-open, Debian package "
                  "xdg-utils)."),
             path);
}

std::function<bool(const QUrl&)>& OpenUrlHook() {
  static std::function<bool(const QUrl&)> hook;
  return hook;
}

// Empty until someone assigns it, so test it before calling: an empty std::function throws.
std::function<bool(int)>& PageHook() {
  static std::function<bool(int)> hook;
  return hook;
}

}  // namespace pdf_export
