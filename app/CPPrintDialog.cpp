/*
 * Maps the PRINTDLG-style record m_pd onto Qt's print dialog and back. DoModal goes through
 * Configure, the dialog and ReadBack in that order, and a cancelled dialog leaves m_pd as it was.
 * A set-up-only dialog takes a separate path that neither reads nor writes the page range and
 * copies in m_pd. Both paths work on the same printer_, so Printer() carries the settings that Qt
 * stored there.
 */
#include "app/CPPrintDialog.h"

#include <QPageSetupDialog>
#include <QPrintDialog>

#include <algorithm>

#include "platform/framework/ui/Dialogs.h"

using namespace print_flags;

CXPrintDialog::CXPrintDialog(bool printSetupOnly, std::uint32_t flags, QWidget* parent)
    : setupOnly_(printSetupOnly || (flags & PD_PRINTSETUP)), parent_(parent) {
  m_pd.Flags = flags;
}

CXPrintDialog::~CXPrintDialog() = default;

// An empty function means the normal modal loop. The reference lets a caller install or clear the
// replacement by assignment, and it applies to every CXPrintDialog.
std::function<int(QPrintDialog&)>& CXPrintDialog::Driver() {
  static std::function<int(QPrintDialog&)> driver;
  return driver;
}

void CXPrintDialog::Configure(QPrintDialog& d) const {
  const std::uint32_t f = m_pd.Flags;
  QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintShowPageSize;
  if (!(f & PD_NOSELECTION)) options |= QAbstractPrintDialog::PrintSelection;
  if (!(f & PD_NOPAGENUMS)) options |= QAbstractPrintDialog::PrintPageRange;
  if (!(f & (PD_HIDEPRINTTOFILE | PD_DISABLEPRINTTOFILE))) options |= QAbstractPrintDialog::PrintToFile;
  if (f & PD_USEDEVMODECOPIESANDCOLLATE) options |= QAbstractPrintDialog::PrintCollateCopies;
  if ((f & PD_CURRENTPAGE) && !(f & PD_NOCURRENTPAGE)) options |= QAbstractPrintDialog::PrintCurrentPage;
  d.setOptions(options);
  // low is kept at 1 or more and high at low or more, because std::clamp below is undefined for a
  // reversed range. A record with nMinPage 0 and nMaxPage 0 gives 1 to 1.
  const int low = std::max(1, m_pd.nMinPage), high = std::max(low, m_pd.nMaxPage);
  d.setMinMax(low, high);
  // A preselected range counts only if its option was offered above, so PD_SELECTION together with
  // PD_NOSELECTION falls through to the later cases. For pages 1 to 12, a stored range of 0 to 40
  // is shown as 1 to 12.
  if ((f & PD_SELECTION) && (options & QAbstractPrintDialog::PrintSelection)) {
    d.setPrintRange(QAbstractPrintDialog::Selection);
  } else if ((f & PD_PAGENUMS) && (options & QAbstractPrintDialog::PrintPageRange)) {
    d.setPrintRange(QAbstractPrintDialog::PageRange);
    d.setFromTo(std::clamp(m_pd.nFromPage, low, high), std::clamp(m_pd.nToPage, low, high));
  } else {
    d.setPrintRange(QAbstractPrintDialog::AllPages);
  }
  if (QPrinter* p = d.printer()) p->setCopyCount(std::max(1, m_pd.nCopies));
}

void CXPrintDialog::ReadBack(const QPrintDialog& d) {
  // The answer bits are cleared first, so that a choice passed in does not survive when the user
  // picks another. The bits that say what to offer stay. All pages has no bit of its own: it is
  // the absence of the three range bits.
  std::uint32_t f = m_pd.Flags & ~(PD_SELECTION | PD_PAGENUMS | PD_CURRENTPAGE | PD_PRINTTOFILE | PD_COLLATE);
  switch (d.printRange()) {
    case QAbstractPrintDialog::Selection: f |= PD_SELECTION; break;
    case QAbstractPrintDialog::PageRange:
      f |= PD_PAGENUMS;
      m_pd.nFromPage = d.fromPage();
      m_pd.nToPage = d.toPage();
      break;
    case QAbstractPrintDialog::CurrentPage: f |= PD_CURRENTPAGE; break;
    case QAbstractPrintDialog::AllPages: break;
  }
  if (const QPrinter* p = d.printer()) {
    if (!p->outputFileName().isEmpty()) f |= PD_PRINTTOFILE;
    if (p->collateCopies()) f |= PD_COLLATE;
    m_pd.nCopies = std::max(1, p->copyCount());
  }
  m_pd.Flags = f;
}

int CXPrintDialog::DoModal() {
  if (setupOnly_) {
    QPageSetupDialog setup(&printer_, parent_);
    return setup.exec() == QDialog::Accepted ? framework::ui::IDOK : framework::ui::IDCANCEL;
  }
  QPrintDialog dialog(&printer_, parent_);
  Configure(dialog);
  const int result = Driver() ? Driver()(dialog) : dialog.exec();
  if (result != QDialog::Accepted) return framework::ui::IDCANCEL;
  ReadBack(dialog);
  return framework::ui::IDOK;
}
