#pragma once
// The print dialog of the slide views: the class library's flags and page range (PRINTDLG's) over
// Qt's print dialog. The flags given at construction choose what the dialog offers; after it closes
// they tell what the user chose (the range, print to file, collation), with the pages and copies.
#include <QPrinter>

#include <cstdint>
#include <functional>
#include <memory>

class QPrintDialog;
class QWidget;

namespace print_flags {
constexpr std::uint32_t PD_ALLPAGES = 0x0, PD_SELECTION = 0x1, PD_PAGENUMS = 0x2, PD_NOSELECTION = 0x4,
                        PD_NOPAGENUMS = 0x8, PD_COLLATE = 0x10, PD_PRINTTOFILE = 0x20, PD_PRINTSETUP = 0x40,
                        PD_SHOWHELP = 0x800, PD_USEDEVMODECOPIESANDCOLLATE = 0x40000,
                        PD_DISABLEPRINTTOFILE = 0x80000, PD_HIDEPRINTTOFILE = 0x100000,
                        PD_CURRENTPAGE = 0x400000, PD_NOCURRENTPAGE = 0x800000;
}  // namespace print_flags

/// The dialog's record, as the print architecture keeps it.
struct CPPrintDlgData {
  std::uint32_t Flags = 0;
  int nFromPage = 1, nToPage = 1;
  int nMinPage = 1, nMaxPage = 0xFFFF;
  int nCopies = 1;
};

class CXPrintDialog {
public:
  CXPrintDialog(bool printSetupOnly, std::uint32_t flags, QWidget* parent);
  virtual ~CXPrintDialog();

  /// Runs the dialog (the page set-up dialog when set-up only): IDOK or IDCANCEL.
  int DoModal();
  /// The dialog's options and range from the record (what DoModal shows).
  void Configure(QPrintDialog& dialog) const;
  /// The user's choices back into the record after OK.
  void ReadBack(const QPrintDialog& dialog);

  CPPrintDlgData m_pd;
  QPrinter& Printer() { return printer_; }
  bool PrintSetupOnly() const { return setupOnly_; }
  /// Runs the configured dialog in place of its modal loop (tests); answers the QDialog result code.
  static std::function<int(QPrintDialog&)>& Driver();

private:
  bool setupOnly_;
  QWidget* parent_;
  QPrinter printer_;
};

/// The slide view's print dialog: nothing of its own beyond the base.
class CPPrintDialog : public CXPrintDialog {
public:
  CPPrintDialog(bool printSetupOnly, std::uint32_t flags, QWidget* parent) : CXPrintDialog(printSetupOnly, flags, parent) {}
};
