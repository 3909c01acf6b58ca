// Slide 1 of corpus presentations as the document window's slide view paints it at 100 %, against
// LibreOffice's rendering of the same file (its PDF through pdftoppm at the same pixel size), and,
// where the package carries one, against the thumbnail its producer stored.
#include <gtest/gtest.h>

#include <QImage>
#include <QMdiSubWindow>

#include <cstdio>
#include <memory>

#include "app/CChildFrame.h"
#include "app/CMainFrame.h"
#include "app/CPApp.h"
#include "app/tests/AppFixture.h"
#include "document/CPDoc.h"
#include "tests/oracles/Oracles.h"
#include "tests/support/TestPaths.h"
#include "views/CPSlideView.h"

namespace {

struct Case {
  const char* folder;
  const char* file;
  double threshold;
  /// Why this case cannot be compared yet; null when it can.
  const char* pending;
};

// The slides' shapes become editor objects only with the package reader's shape and style import;
// until then a slide whose content is shapes paints its background alone, and its comparison waits.
constexpr const char* kNeedsShapes = "its slide's content is shapes, which the package reader does not import yet";

const Case kCases[] = {
    {"powerpoint", "python-pptx__txt-text.pptx", oracles::kTextThreshold, kNeedsShapes},
    {"pptxgenjs", "pgj-text.pptx", oracles::kTextThreshold, kNeedsShapes},
    {"pptxgenjs", "pgj-preset-shapes.pptx", oracles::kTextThreshold, kNeedsShapes},
    {"powerpoint", "openxml-sdk__O12Typical.pptx", oracles::kTextThreshold, kNeedsShapes},
};

/// The share of pixels that differ from the image's top-left pixel by more than the comparison's
/// tolerance: a slide painted as one flat colour has none.
double Painted(const QImage& image) {
  const QRgb ground = image.pixel(0, 0);
  long n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (std::abs(qRed(p) - qRed(ground)) > 24 || std::abs(qGreen(p) - qGreen(ground)) > 24 ||
          std::abs(qBlue(p) - qBlue(ground)) > 24)
        ++n;
    }
  return double(n) / (double(image.width()) * image.height());
}

struct SlideFidelity : app_test::ShellTest {
  std::unique_ptr<CPApp> app;
  SlideFidelity() {
    vl::RegisterDocumentWindows();
    app = std::make_unique<CPApp>();
    app->SetArguments({u"-nologo"});
  }

  /// Slide 1 as the view paints it at 100 %, cut to the slide's own rectangle.
  QImage PaintSlideOne(const std::filesystem::path& file) {
    framework::CVLDoc* doc = app->OpenDocumentFile(file.u16string());
    if (!doc) return {};
    auto* child = dynamic_cast<CChildFrame*>(app->MainFrame()->GetActiveChild());
    auto* view = child ? dynamic_cast<CPSlideView*>(child->GetActiveView()) : nullptr;
    if (!view) return {};
    app->MainFrame()->resize(1700, 1300);
    QApplication::processEvents();
    view->SetZoom(1.0f, false);
    QApplication::processEvents();
    const base::Rect r = view->DeviceSlideRect();
    QImage all(view->size(), QImage::Format_RGB32);
    view->render(&all);
    const QImage slide = all.copy(r.left, r.top, r.right - r.left, r.bottom - r.top);
    doc->SetModifiedFlag(false);
    doc->OnCloseDocument();
    QApplication::processEvents();
    return slide;
  }
};

TEST_F(SlideFidelity, SlideOneMatchesLibreOfficeAndTheStoredThumbnail) {
  VL_REQUIRE_SHARED(shared);
  if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;
  ASSERT_TRUE(app->InitInstance());
  std::vector<std::filesystem::path> files;
  for (const Case& c : kCases) files.push_back(shared / "corpus" / c.folder / c.file);
  const oracles::Conversion pdfs = oracles::Convert(files, "pdf");
  if (!pdfs.note.empty()) std::printf("%s\n", pdfs.note.c_str());
  int compared = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const Case& c = kCases[i];
    SCOPED_TRACE(c.file);
    if (pdfs[i].status == oracles::Converted::Status::kLeftOut) continue;
    ASSERT_TRUE(pdfs[i].ok()) << pdfs[i].message;
    const QImage ours = PaintSlideOne(files[i]);
    ASSERT_FALSE(ours.isNull()) << "the file opened into a window with a slide view";
    // The slide at 100 %: its point size at 96 pixels per inch.
    EXPECT_GT(ours.width(), 600);
    const auto pages = oracles::RenderPdf(pdfs[i].output, ours.width(), ours.height(), 1, 1);
    ASSERT_EQ(pages.size(), 1u);
    const oracles::Comparison vsOffice = oracles::Compare(ours, pages[0]);
    std::printf("%s: slide 1 against LibreOffice %.2f %% of pixels differ, painted %.2f %%\n", c.file,
                100 * vsOffice.fraction, 100 * Painted(ours));
    const QImage thumbnail = oracles::ReadThumbnail(files[i]);
    double vsThumbnail = -1;
    if (!thumbnail.isNull()) {
      const QImage small = ours.scaled(thumbnail.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      vsThumbnail = oracles::Compare(small, thumbnail.convertToFormat(QImage::Format_RGB32)).fraction;
      std::printf("%s: slide 1 against its thumbnail (%d x %d) %.2f %% of pixels differ\n", c.file,
                  thumbnail.width(), thumbnail.height(), 100 * vsThumbnail);
    }
    if (c.pending) {
      std::printf("%s: not held to the threshold yet: %s\n", c.file, c.pending);
      continue;
    }
    ++compared;
    EXPECT_GT(Painted(ours), 0.005) << "the view painted something inside the slide";
    EXPECT_EQ(oracles::ExpectSimilar(ours, pages[0], c.threshold, std::string("docwin-") + c.file), "");
    if (vsThumbnail >= 0) {
      const QImage small = ours.scaled(thumbnail.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      EXPECT_EQ(oracles::ExpectSimilar(small, thumbnail.convertToFormat(QImage::Format_RGB32), c.threshold,
                                       std::string("docwin-thumb-") + c.file),
                "");
    }
  }
  if (compared == 0) GTEST_SKIP() << "every case waits: " << kNeedsShapes;
}

}  // namespace
