// Printing from the slide view through Qt's printer writing to a file (the road a CUPS printer takes
// after the dialog), the print check of the document, the print host's answers and the preview.
#include <QImage>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include "document/CPPrintScope.h"
#include "views/CPDrawOperationHost.h"
#include "views/CPrintInfo.h"
#include "views/tests/PrintFixture.h"

namespace {

using namespace printtest;

// Both drivers are reached without a fixture object, and the preview one captures locals of its
// test by reference, so the destructor clears them before another test can open a dialog.
struct PrintTest : PrintFixture {
  ~PrintTest() override {
    CXPrintDialog::Driver() = nullptr;
    PrintPreviewDriver() = nullptr;
  }
  /// The print dialog answers OK with the range, the printer writing a PDF file.
  fs::path PrintTo(QAbstractPrintDialog::PrintRange range, const std::string& name) {
    const fs::path out = dir / name;
    // The path and range are captured by value because the driver stays installed after this
    // method returns.
    CXPrintDialog::Driver() = [out, range](QPrintDialog& d) {
      d.printer()->setOutputFormat(QPrinter::PdfFormat);
      d.printer()->setOutputFileName(QString::fromStdString(out.string()));
      d.setPrintRange(range);
      return static_cast<int>(QDialog::Accepted);
    };
    // The command runs the driver and the whole job before it returns, so callers can open the
    // file at once.
    view->OnCommand(57607);
    return out;
  }
};

TEST_F(PrintTest, AllPrintsEveryNormalSlideAndTheSelectionItsSlidesInTheirOrder) {
  Open(5);
  struct Case {
    std::initializer_list<int> selected;
    QAbstractPrintDialog::PrintRange range;
    std::vector<int> pages;  // the slide on each page
  };
  // The last case selects slide 4 before slide 2 and expects pages 4, 2: a selection prints in its
  // own order, not in that of the deck.
  const Case cases[] = {
      {{3}, QAbstractPrintDialog::AllPages, {1, 2, 3, 4, 5}},
      {{3}, QAbstractPrintDialog::Selection, {3}},
      {{4, 2}, QAbstractPrintDialog::Selection, {4, 2}},
  };
  int n = 0;
  for (const Case& c : cases) {
    Select(c.selected);
    // Each case gets a file of its own, printed1.pdf to printed3.pdf, so pages left by an earlier
    // case can't satisfy a later one.
    const fs::path out = PrintTo(c.range, "printed" + std::to_string(++n) + ".pdf");
    SCOPED_TRACE(out.string());
    // Asserted, because the loop below reads as many pages as the case expects.
    ASSERT_EQ(PdfPages(out), static_cast<int>(c.pages.size()));
    for (std::size_t p = 0; p < c.pages.size(); ++p) {
      const std::string text = PageText(out, static_cast<int>(p + 1));
      EXPECT_NE(text.find(Words(c.pages[p])), std::string::npos) << "page " << p + 1 << ": " << text;
    }
    EXPECT_EQ(view->PrintHost(), nullptr) << "the host goes with the job";
  }
  EXPECT_TRUE(boxes->shown.empty());
}

TEST_F(PrintTest, NothingToPrintShowsTheMessageAndStartsNoJob) {
  Open(3);
  for (CPSlide* s : Slides()) doc->GetSelection()->SelectSlide(s, select_flags::kRemove);
  ASSERT_EQ(doc->GetSelection()->GetSlideCount(), 0);
  const fs::path out = PrintTo(QAbstractPrintDialog::Selection, "nothing.pdf");
  // The driver accepted the dialog and named this file, so its absence shows that the job was
  // stopped after the dialog and before the printer wrote.
  EXPECT_FALSE(fs::exists(out));
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_NE(boxes->shown[0].text.find(u"nothing to print"), std::u16string::npos);
  EXPECT_EQ(view->PrintHost(), nullptr);
}

/// A print source holding a collection of its own.
struct OwnSlides final : IPPrintSource {
  // GetPrintSlides hands out the address of this member, so the source has to outlive the scope
  // that uses it.
  TOrderIdCollection<CPRef<CPSlide>> slides;
  TOrderIdCollection<CPRef<CPSlide>>* GetPrintSlides() override { return &slides; }
};
struct NoSlides final : IPPrintSource {
  // A null collection differs from an empty one: null makes the check turn to the document's
  // normal slides, while an empty one fails.
  TOrderIdCollection<CPRef<CPSlide>>* GetPrintSlides() override { return nullptr; }
};

TEST_F(PrintTest, ThePrintCheckAsksTheSourcesCollectionOrTheNormalSlides) {
  Open(2);
  OwnSlides empty;
  NoSlides none;
  CPPrintScope emptySource(doc.get(), nullptr, &empty);
  EXPECT_FALSE(emptySource.CheckNotEmpty()) << "an empty own collection fails though the deck has slides";
  CPPrintScope normal(doc.get(), nullptr, &none);
  EXPECT_TRUE(normal.CheckNotEmpty());
  OwnSlides one;
  one.slides.Add(CPRef<CPSlide>(Slides()[1]));
  CPPrintScope own(doc.get(), nullptr, &one);
  EXPECT_TRUE(own.HasPrintableSlides());
  // Without a document the answer is no, even though the source holds a slide.
  CPPrintScope noDocument(nullptr, nullptr, &one);
  EXPECT_FALSE(noDocument.HasPrintableSlides());
  // CheckNotEmpty failed once and passed once; the failing HasPrintableSlides adds no box, so the
  // count stays 1.
  EXPECT_EQ(boxes->shown.size(), 1u) << "only the failed check shows the message";
}

/// Records what the print host answers on every page.
struct RecordingView final : CPSlideView {
  std::vector<std::int32_t> kinds;
  int mappings = 0;
  void OnPrint(gfx::Dc* dc, CPrintInfo* info) override {
    // The host is read before the base class paints the page. A page without a host records
    // nothing, so tests must also check that kinds isn't empty.
    if (CPDrawOperationHost* host = PrintHost()) {
      kinds.push_back(host->GetTargetKind());
      mappings += host->GetCoordsMapping() != nullptr;
    }
    CPSlideView::OnPrint(dc, info);
  }
};

bool Red(QRgb p) { return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60; }
// Red counts as paper too, so that the box of the sheet also covers the part hidden by the slide.
bool Paper(QRgb p) { return Red(p) || (qRed(p) > 245 && qGreen(p) > 245 && qBlue(p) > 245); }

// Unites the one-pixel rectangles of the matching pixels; with no match the result stays a null
// rectangle, which isEmpty reports.
QRect Box(const QImage& image, bool (*test)(QRgb)) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (test(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
  return box;
}

TEST_F(PrintTest, TheHostReportsPreviewOrPrintingAndNoMappingAndThePreviewFillsThePageCentred) {
  auto* v = Open<RecordingView>(2, false,
                                "<p:bg><p:bgPr><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
                                "<a:effectLst/></p:bgPr></p:bg>");
  PrintTo(QAbstractPrintDialog::AllPages, "kinds.pdf");
  EXPECT_EQ(v->kinds, (std::vector<std::int32_t>{draw_target::kPrint, draw_target::kPrint}));
  v->kinds.clear();

  QImage grabbed;
  PrintPreviewDriver() = [&](QPrintPreviewDialog& d) {
    d.resize(900, 700);
    // No margins: the printable area is the whole sheet, which the slide then fills.
    if (QPrinter* printer = d.printer()) printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    d.show();
    // The preview lays out and paints from the event loop, so events are pumped here and again
    // after fitInView, before the picture is taken.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    if (auto* preview = d.findChild<QPrintPreviewWidget*>()) {
      preview->setSinglePageViewMode();
      preview->fitInView();
      for (int i = 0; i < 5; ++i) QApplication::processEvents();
      // The page area without the scroll bars.
      grabbed = preview->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(0, 0, preview->width() - 30,
                                                                                      preview->height() - 30);
    }
    return static_cast<int>(QDialog::Accepted);
  };
  view->OnCommand(57609);
  // Needed because the loop below would pass on an empty list.
  ASSERT_FALSE(v->kinds.empty()) << "the preview painted its pages";
  for (std::int32_t k : v->kinds) EXPECT_EQ(k, draw_target::kPrintPreview);
  // The counter isn't cleared between the jobs, so this covers the printed pages and the previewed
  // ones.
  EXPECT_EQ(v->mappings, 0);
  EXPECT_EQ(view->PrintHost(), nullptr);

  ASSERT_FALSE(grabbed.isNull());
  const QRect slide = Box(grabbed, Red), page = Box(grabbed, Paper);
  ASSERT_FALSE(slide.isEmpty());
  // The slide fills the page's width or height and lies at its centre, its aspect kept.
  EXPECT_NEAR(slide.center().x(), page.center().x(), 3);
  EXPECT_NEAR(slide.center().y(), page.center().y(), 3);
  // Only one side has to match the page, since the sheet's aspect may differ from the slide's 4:3.
  EXPECT_TRUE(std::abs(slide.width() - page.width()) <= 3 || std::abs(slide.height() - page.height()) <= 3)
      << "slide " << slide.width() << "x" << slide.height() << " on page " << page.width() << "x" << page.height();
  EXPECT_NEAR(static_cast<double>(slide.width()) / slide.height(), 4.0 / 3.0, 0.03);
}

TEST_F(PrintTest, ThePageSetupsOrientationGoesToThePrinter) {
  for (bool portrait : {false, true}) {
    Open(1, portrait);
    const fs::path out = PrintTo(QAbstractPrintDialog::AllPages, portrait ? "portrait.pdf" : "landscape.pdf");
    const auto [w, h] = PdfPageSize(out);
    EXPECT_EQ(w < h, portrait) << w << " x " << h;
    view.reset();
  }
}

}  // namespace
