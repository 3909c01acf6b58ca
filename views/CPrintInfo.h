#pragma once
// The record of one print job as the slide view's printing overrides see it: the print dialog with
// its flags and page range, preview and direct printing, the continue flag, the current page and the
// page's drawing rectangle (device pixels), and the printer the job goes to (none for a PDF export).
#include <cstdint>
#include <functional>
#include <memory>

#include "app/CPPrintDialog.h"
#include "platform/base/Geometry.h"

class QPrinter;

struct CPrintInfo {
  /// The flags of the framework's own print dialog, remembered by the view's print preparation.
  static constexpr std::uint32_t kDefaultFlags = print_flags::PD_ALLPAGES | print_flags::PD_USEDEVMODECOPIESANDCOLLATE |
                                                 print_flags::PD_NOPAGENUMS | print_flags::PD_HIDEPRINTTOFILE |
                                                 print_flags::PD_NOSELECTION;

  CPrintInfo();
  ~CPrintInfo();
  CPrintInfo(const CPrintInfo&) = delete;
  CPrintInfo& operator=(const CPrintInfo&) = delete;

  /// The print dialog (made by the framework, replaced by the view's own in print preparation).
  std::unique_ptr<CPPrintDialog> m_pPD;
  bool m_bPreview = false;
  /// Printing without showing the print dialog.
  bool m_bDirect = false;
  bool m_bContinuePrinting = true;
  std::uint32_t m_nCurPage = 1;
  /// The page's drawing rectangle, in the device's pixels.
  base::Rect m_rectDraw;
  /// The printer of a preview (the preview dialog's); null: the dialog's printer.
  QPrinter* previewPrinter = nullptr;

  CPPrintDlgData& Record() { return m_pPD->m_pd; }
  /// The printer the job goes to: the preview's, else the dialog's.
  QPrinter* Printer() const;
  /// The class library's preparation: the dialog unless printing directly or previewing (IDOK).
  bool DoPreparePrinting();
};

class QPrintPreviewDialog;
/// Runs the print preview dialog in place of its modal loop (tests); answers the QDialog result code.
std::function<int(QPrintPreviewDialog&)>& PrintPreviewDriver();
