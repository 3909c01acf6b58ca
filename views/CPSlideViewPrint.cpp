// The slide view's printing: print preparation, the page loop shared by printing, print preview and
// the PDF export, and the export commands. The print host (CPDrawOperationHost) draws each page.
#include "views/CPSlideView.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

#include "document/CPDoc.h"
#include "document/CPPrintScope.h"
#include "objects/CPSelection.h"
#include "platform/base/Resources.h"
#include "platform/base/UiServices.h"
#include "platform/drawing/paint/DrawContext.h"
#include "platform/framework/ui/Dialogs.h"
#include "platform/framework/ui/Frames.h"
#include "platform/gfx/Dc.h"
#include "platform/gfx/OffscreenImage.h"
#include "platform/gfx/qt/QtBridge.h"
#include "views/CPDrawOperationHost.h"
#include "views/CPrintInfo.h"
#include "views/PdfExport.h"

using namespace print_flags;

namespace {

/// The flags the view's own print dialog is made with: all pages, the printer's copies and collation,
/// no page numbers, print to file hidden, no selection.
constexpr std::uint32_t kViewDialogFlags = 0x14000C;
/// The resolution the PDF pages are drawn at (coordinates only: the file is vector).
constexpr int kPdfResolution = 300;

void ShowMessage(const QString& text) {
  base::DoMessageBox(text.toStdU16String(), base::MessageButtons::Ok, base::MessageIcon::Warning);
}

// Shows the resource text with this id, or the built-in UTF-8 text when the resource can't be
// loaded, so a failure is reported either way.
void ShowString(std::uint32_t id, const char* fallback) {
  if (base::LoadString(id)) {
    base::DoMessageBox(id, base::MessageButtons::Ok, base::MessageIcon::Warning);
  } else {
    ShowMessage(QString::fromUtf8(fallback));
  }
}

QWidget* MainWindow() {
  framework::ui::CVLApp* app = framework::ui::CVLApp::Get();
  return app ? app->GetMainFrame() : nullptr;
}

}  // namespace

// ---- the print record --------------------------------------------------------------------------------

CPrintInfo::CPrintInfo() : m_pPD(std::make_unique<CPPrintDialog>(false, kDefaultFlags, nullptr)) {}

CPrintInfo::~CPrintInfo() = default;

// The preview printer takes precedence over the one the print dialog owns, so code that asks here,
// such as SetPrintOrientation, acts on the printer being previewed. Null when there is neither.
QPrinter* CPrintInfo::Printer() const {
  if (previewPrinter) return previewPrinter;
  return m_pPD ? &m_pPD->Printer() : nullptr;
}

// Direct jobs and previews take the record as the caller filled it; otherwise the dialog runs, and
// anything but OK means no job.
bool CPrintInfo::DoPreparePrinting() {
  if (!m_pPD) return false;
  if (m_bDirect || m_bPreview) return true;
  return m_pPD->DoModal() == framework::ui::IDOK;
}

// Returns a reference to one shared function, so a caller can assign a driver through it. While it
// is empty, PrintOrPreview runs the dialog itself.
std::function<int(QPrintPreviewDialog&)>& PrintPreviewDriver() {
  static std::function<int(QPrintPreviewDialog&)> driver;
  return driver;
}

// ---- the overrides ---------------------------------------------------------------------------------

bool CPSlideView::OnPreparePrinting(CPrintInfo* info) {
  CPDoc* doc = GetPresentation();
  if (!info || !doc) return false;
  // Read before the dialog is replaced: flags the caller set beforehand live in the old record.
  // ExportPdf depends on this, since its PD_PRINTTOFILE would otherwise be lost.
  const std::uint32_t remembered = info->m_pPD ? info->m_pPD->m_pd.Flags : CPrintInfo::kDefaultFlags;
  // This destroys the previous dialog together with its printer, so a pointer obtained from
  // Printer() before this call must not be used afterwards.
  info->m_pPD = std::make_unique<CPPrintDialog>(false, kViewDialogFlags, nullptr);
  CPPrintDlgData& pd = info->Record();
  pd.Flags = remembered & ~(PD_NOSELECTION | PD_SHOWHELP);  // the user may print the selection
  pd.nMinPage = pd.nFromPage = 1;
  // Keeps the range at 1 to 1 for a document without slides; such a job is left to CheckNotEmpty
  // below.
  pd.nMaxPage = pd.nToPage = std::max(1, doc->GetSlideCount());
  pd.nCopies = 1;

  const bool ok = info->DoPreparePrinting();
  const CPPageSetup page = doc->PageSetup();
  const std::int32_t orientation = pdf_export::OrientationOf(static_cast<float>(page.width),
                                                             static_cast<float>(page.height), page.orientation);
  // Done after the dialog, so the orientation from the page setup is the one that stands, and
  // before the result is tested, so it is applied even when the user cancels.
  SetPrintOrientation(info, orientation != 0 ? 1 : 2);
  if (!ok) return false;

  auto host = std::make_shared<CPDrawOperationHost>();
  CPDrawOperationHost::SlideList& slides = *host->GetPrintSlides();
  if (pd.Flags & PD_SELECTION) {
    // The selected slides, in the selection's order.
    if (CPSelection* selection = doc->GetSelection(); selection && selection->GetSelectedSlides())
      slides.Copy(*selection->GetSelectedSlides());
    // Page numbers now count within the selection, not the document: with slides 2, 5 and 7
    // selected in that order the range is 1 to 3, and page 2 prints slide 5.
    pd.nMaxPage = pd.nToPage = std::max(1, slides.GetCount());
    pd.nMinPage = pd.nFromPage = 1;
  } else {
    slides.Copy(doc->Slides());
  }
  // The host stays local until both preparations succeed, so these failures leave the view with no
  // job to end.
  if (!host->Prepare(info->m_bPreview ? draw_target::kPrintPreview : draw_target::kPrint)) return false;
  if (info->m_bPreview && !host->PreparePreview(page.width, page.height)) return false;
  printHost_ = host;

  CPPrintScope scope(doc, info, host.get());
  if (!scope.CheckNotEmpty()) {
    // A printHost_ left set would mark a job as running and make PrintOrPreview and ExportPdf
    // refuse every later one. Callers don't call OnEndPrinting after a false result.
    printHost_.reset();
    return false;
  }
  return true;
}

// Any value other than 1 selects landscape. The result is also false when the printer refuses the
// orientation.
bool CPSlideView::SetPrintOrientation(CPrintInfo* info, int orientation) {
  QPrinter* printer = info ? info->Printer() : nullptr;
  if (!printer) return false;
  return printer->setPageOrientation(orientation == 1 ? QPageLayout::Portrait : QPageLayout::Landscape);
}

// Nothing is left to do here: OnPreparePrinting has already built the host and its slide list.
void CPSlideView::OnBeginPrinting(gfx::Dc*, CPrintInfo*) {}

// The context stays bound to this page's device context until RunPrintPages or OnEndPrinting sets
// it back to null.
void CPSlideView::OnPrepareDC(gfx::Dc* dc, CPrintInfo*) {
  if (windowContext_) windowContext_->SetDC(dc);
}

void CPSlideView::OnPrint(gfx::Dc* dc, CPrintInfo* info) {
  CPDoc* doc = GetPresentation();
  if (!dc || !info || !printHost_ || !doc) return;
  // Pages count from 1 and the list from 0, so page 3 takes the slide at index 2.
  CPRef<CPSlide> slide = printHost_->GetPrintSlides()->GetAt(static_cast<std::int32_t>(info->m_nCurPage) - 1);
  if (!slide) return;  // the page stays empty
  const CPPageSetup page = doc->PageSetup();
  if (printHost_->PrintPages(*dc, info->m_rectDraw, page)) {
    ComRef<IDrawingsDrawContext> painter = printHost_->GetPainter();
    ComRef<IImageSource> pictures(doc->GetImageSource());
    painter->SetPictureSource(pictures.get());
    slide->Draw(painter.get());
    // Taken back before the local reference to the picture source is released at the end of this
    // block.
    painter->SetPictureSource(nullptr);
  }
  // Runs whether or not PrintPages succeeded, and before the preview picture is fetched and copied
  // to the page.
  printHost_->EndPage();
  if (gfx::OffscreenImage* image = printHost_->PreviewImage()) {
    // The page's picture, drawn at one pixel a point, stretched smoothly onto the page; the slide
    // keeps its aspect and lies centred, as it prints.
    const base::Rect to = CPDrawOperationHost::FitSlide(info->m_rectDraw, static_cast<float>(page.width),
                                                        static_cast<float>(page.height));
    if (!to.IsEmpty()) {
      const int previous = dc->SetStretchBltMode(gfx::HALFTONE);
      dc->StretchBlt(to.left, to.top, to.Width(), to.Height(), image->Image(), 0, 0, printHost_->PreviewWidth(),
                     printHost_->PreviewHeight(), gfx::SRCCOPY);
      dc->SetStretchBltMode(previous);
    }
  }
}

// Must follow every successful OnPreparePrinting, on failure and cancel paths too: releasing the
// host is what allows the next job to start.
void CPSlideView::OnEndPrinting(gfx::Dc*, CPrintInfo*) {
  printHost_.reset();
  if (windowContext_) windowContext_->SetDC(nullptr);
}

// ---- the page loop -------------------------------------------------------------------------------------

bool CPSlideView::RunPrintPages(CPrintInfo& info, QPagedPaintDevice& device, QPainter& painter,
                                const std::function<bool(int page)>& between) {
  const CPPrintDlgData& pd = info.Record();
  // Guards against an empty or reversed record: a minimum and maximum of 0 both become 1, so the
  // clamps below have a valid range.
  const int low = std::max(1, pd.nMinPage), high = std::max(low, pd.nMaxPage);
  int first = low, last = high;
  if (pd.Flags & PD_PAGENUMS) {
    first = pd.nFromPage;
    last = pd.nToPage;
  }
  last = std::clamp(last, low, high);
  first = std::clamp(first, low, high);
  // A reversed range prints backwards. With 8 pages, from 5 to 2 gives step -1 and end 1, so pages
  // 5, 4, 3, 2 are drawn; from 3 to 99 is first clamped to 3 to 8. The direction is chosen after
  // clamping, and end lies one step past the last page, so the loop draws at least one page.
  const int step = last >= first ? 1 : -1;
  const int end = last + step;
  const int dpiX = device.logicalDpiX(), dpiY = device.logicalDpiY();
  bool firstPage = true;
  for (int page = first; page != end; page += step) {
    info.m_nCurPage = static_cast<std::uint32_t>(page);
    // The painter has already opened the first page, so a new one is requested only before the
    // later pages; asking earlier would put a blank page in front.
    if (!firstPage && !device.newPage()) return false;
    firstPage = false;
    const int w = device.width(), h = device.height();
    std::unique_ptr<gfx::Dc> dc = gfx::qt::DcOnPainter(&painter, dpiX, dpiY, std::max(1, w), std::max(1, h));
    if (!dc) return false;
    OnPrepareDC(dc.get(), &info);
    // Leaving the loop this way still returns true: a stop through the continue flag is a normal
    // end, and the caller neither aborts the job nor reports an error.
    if (!info.m_bContinuePrinting) break;
    info.m_rectDraw = {0, 0, w, h};
    OnPrint(dc.get(), &info);
    // Unbinds the window context before the device context it points to is destroyed on the next
    // line.
    if (windowContext_) windowContext_->SetDC(nullptr);
    dc.reset();
    // Runs once the page's device context is gone. A false answer makes the whole run fail, even
    // after the last page; an empty function is allowed, and the preview passes one.
    if (between && !between(page)) return false;
  }
  return true;
}

// ---- the commands -------------------------------------------------------------------------------------

void CPSlideView::OnFilePrint() { PrintOrPreview(false, false); }
void CPSlideView::OnFilePrintDirect() { PrintOrPreview(true, false); }
void CPSlideView::OnFilePrintPreview() { PrintOrPreview(false, true); }
void CPSlideView::OnExportPdf() { ExportPdf(false); }
void CPSlideView::OnSendPdf() { ExportPdf(true); }

void CPSlideView::PrintOrPreview(bool direct, bool preview) {
  // The host serves as the job-running mark. It matters because events are processed between
  // pages, so another print or export command can arrive while this job is still drawing.
  if (printHost_) return;  // one job at a time
  CPrintInfo info;
  info.m_bDirect = direct;
  if (preview) {
    auto printer = std::make_unique<QPrinter>();
    info.m_bPreview = true;
    // Set before the preparation, so that the page orientation reaches the printer the preview
    // shows.
    info.previewPrinter = printer.get();
    if (!OnPreparePrinting(&info)) return;
    QPrintPreviewDialog dialog(printer.get(), window());
    // The dialog can emit this signal repeatedly, and each time the full page loop runs again. The
    // host and info must therefore outlive the dialog's run, which is why OnEndPrinting waits
    // until it has closed.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this, &info](QPrinter* target) {
      QPainter painter;
      if (!target || !printHost_ || !painter.begin(target)) return;
      // The preview dialog's own print button sends the printer itself here: its pages are printed,
      // not previewed (the preview records pictures).
      const bool printing = painter.paintEngine() && painter.paintEngine()->type() != QPaintEngine::Picture;
      printHost_->SuspendPreview(printing);
      OnBeginPrinting(nullptr, &info);
      RunPrintPages(info, *target, painter, {});
      painter.end();
      // Switches back to preview pictures, since the dialog may ask for its pages again after
      // printing.
      if (printHost_) printHost_->SuspendPreview(false);
    });
    if (PrintPreviewDriver()) {
      PrintPreviewDriver()(dialog);
    } else {
      dialog.exec();
    }
    OnEndPrinting(nullptr, &info);
    return;
  }
  if (!OnPreparePrinting(&info)) return;
  // Fetched only now, because OnPreparePrinting replaces the dialog that owns the printer.
  QPrinter* printer = info.Printer();
  OnBeginPrinting(nullptr, &info);
  QPainter painter;
  if (!printer || !painter.begin(printer)) {
    // The job is ended before the message appears, so the view is already free for another one
    // while the user reads it.
    OnEndPrinting(nullptr, &info);
    ShowString(pdf_export::ids::kFailedToStartPrint, "Failed to start print job.");
    return;
  }
  base::WaitCursorScope wait;
  const bool ok = RunPrintPages(info, *printer, painter, [](int) {
    base::WaitCursor().Restore();
    QCoreApplication::processEvents();
    // Once the application is shutting down, this stops the loop, and the job is then aborted.
    return !QCoreApplication::closingDown();
  });
  // Comes before painter.end(), which would otherwise complete the partly drawn job.
  if (!ok) printer->abort();
  painter.end();
  OnEndPrinting(nullptr, &info);
}

void CPSlideView::ExportPdf(bool sendByMail) {
  using namespace pdf_export;
  CPDoc* doc = GetPresentation();
  if (!doc || printHost_) return;
  const CPPageSetup page = doc->PageSetup();
  const float w = static_cast<float>(page.width), h = static_cast<float>(page.height);
  const Paper paper = PaperFor(w, h, OrientationOf(w, h, page.orientation));
  base::WaitCursorScope wait;
  CPrintInfo info;
  // Suppresses the print dialog; the PDF export dialog further down takes its place.
  info.m_bDirect = true;
  info.Record().Flags |= PD_PRINTTOFILE;
  if (!OnPreparePrinting(&info)) return;

  std::u16string title = doc->GetTitle();
  if (title.empty()) title = window()->windowTitle().toStdU16String();
  title = CutTitle(title);
  Options options;
  if (info.Record().Flags & PD_PRINTTOFILE) {
    // A document without a path proposes the home folder, others the folder they lie in.
    const QString folder = doc->GetPathName().empty()
                               ? QDir::homePath()
                               : QFileInfo(QString::fromStdU16String(doc->GetPathName())).absolutePath();
    const QString proposed = QDir(folder).filePath(QString::fromStdU16String(ProposedName(title)) + QStringLiteral(".pdf"));
    CPPdfExportDialog dialog(proposed, sendByMail, nullptr);
    const bool chosen = dialog.Run(options);
    base::WaitCursor().Restore();
    if (!chosen) {
      OnEndPrinting(nullptr, &info);
      return;
    }
  }
  if (options.path.isEmpty()) {
    OnEndPrinting(nullptr, &info);
    return;
  }

  // The pages go into a private temporary file; the result is placed at the path only when whole.
  QTemporaryDir work;
  if (!work.isValid()) {
    OnEndPrinting(nullptr, &info);
    ShowString(ids::kCannotStart, "The PDF file could not be made: the PDF writer could not be started.");
    return;
  }
  const QString written = work.filePath(QStringLiteral("export.pdf"));
  bool started = false, pagesOk = false;
  int pages = 0;
  {
    // The enclosing block destroys the writer, and with it closes the file, before Finish and
    // MakeXps use that file. The layout and resolution are set before painting begins so that they
    // hold from the first page.
    QPdfWriter writer(written);
    writer.setPageLayout(PageLayoutFor(paper));
    writer.setResolution(kPdfResolution);
    writer.setTitle(QString::fromStdU16String(title));
    writer.setCreator(QStringLiteral("VLPresent"));
    OnBeginPrinting(nullptr, &info);
    QWidget* main = MainWindow();
    // Events are processed between pages; disabling the main window keeps the user from editing
    // the slides or starting commands there while they are being drawn.
    if (main) main->setEnabled(false);
    QPainter painter;
    if (painter.begin(&writer)) {
      started = true;
      base::WaitCursor().Restore();
      pagesOk = RunPrintPages(info, writer, painter, [&pages](int page) {
        ++pages;
        base::WaitCursor().Restore();
        // An installed page hook can stop the export after a given page; the run then counts as
        // failed and nothing is placed at the chosen path.
        if (PageHook() && !PageHook()(page)) return false;
        QCoreApplication::processEvents();
        return !QCoreApplication::closingDown();
      });
      painter.end();
    }
    if (main) main->setEnabled(true);
    OnEndPrinting(nullptr, &info);
  }
  base::WaitCursor().Restore();
  // Tested before pagesOk, which is also false when painting never began, so that the user gets
  // the matching message.
  if (!started) {
    ShowString(ids::kCannotStart, "The PDF file could not be made: the PDF writer could not be started.");
    return;
  }
  if (!pagesOk) {
    ShowMessage(QString::fromStdU16String(
                    base::LoadString(ids::kPageFailed)
                        .value_or(u"A page could not be written: %1 was not made, and a file that was there is unchanged."))
                    .replace(QStringLiteral("%1"), options.path));
    return;
  }
  // The XPS copy is made from the PDF before protection: the appended whole when appending.
  const QString joined = options.append && options.xps ? work.filePath(QStringLiteral("joined.pdf")) : QString();
  // An empty text means success. The mail, XPS and open steps below all depend on the finished
  // file, so an error here ends the export.
  if (const QString error = Finish(written, options, joined); !error.isEmpty()) {
    ShowMessage(error);
    return;
  }
  if (options.sendByMail) {
    // A failure in this or a later step is shown but doesn't stop the remaining ones, as the PDF
    // itself is already in place.
    if (const QString error = SendByMail(options.path); !error.isEmpty()) ShowMessage(error);
  }
  if (options.xps) {
    // Falls back to the freshly written pages when no joined file was requested or none exists.
    const QString source = !joined.isEmpty() && QFileInfo::exists(joined) ? joined : written;
    if (const QString error = MakeXps(source, XpsPathFor(options.path), pages); !error.isEmpty()) ShowMessage(error);
  }
  if (options.openAfter) {
    if (const QString error = OpenAfterwards(options.path); !error.isEmpty()) ShowMessage(error);
  }
}
