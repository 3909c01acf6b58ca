// Slide 1 of corpus presentations as the document window's slide view paints it at 100 %, against
// LibreOffice's rendering of the same file (its PDF through pdftoppm at the same pixel size), and,
// where the package carries one, against the thumbnail its producer stored.
#include <gtest/gtest.h>

#include <QImage>
#include <QMdiSubWindow>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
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
  /// Why this case is allowed more than its threshold (null when it is held to it), and how much.
  const char* reason = nullptr;
  double allowed = 0;
};

const Case kCases[] = {
    {"powerpoint", "python-pptx__txt-text.pptx", oracles::kTextThreshold},
    {"pptxgenjs", "pgj-text.pptx", oracles::kTextThreshold,
     "character spacing, highlighting and outlined runs are not in the text model, and LibreOffice's lines of "
     "these fonts are a little taller",
     0.13},
    {"pptxgenjs", "pgj-preset-shapes.pptx", oracles::kTextThreshold},
    {"powerpoint", "openxml-sdk__O12Typical.pptx", oracles::kTextThreshold},
};

/// The offscreen platform's screen is 800 x 600 unless told otherwise, and a maximised frame there
/// leaves the slide view too small for a slide at 100 %: the test runs on a larger one.
const bool kLargeScreen = [] {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!platform.isEmpty() && platform != "offscreen") return false;
  const std::filesystem::path config =
      std::filesystem::temp_directory_path() / ("vl-docwin-fidelity-screen-" + std::to_string(::getpid()) + ".json");
  std::FILE* f = std::fopen(config.c_str(), "w");
  if (!f) return false;
  std::fputs(R"({"screens": [{"name": "fidelity", "x": 0, "y": 0, "width": 2560, "height": 1600, )"
             R"("logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})",
             f);
  std::fclose(f);
  qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.c_str());
  return true;
}();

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
    // A slide that does not fit the view would be compared with what lies around it.
    if (r.left < 0 || r.top < 0 || r.right > view->width() || r.bottom > view->height()) {
      ADD_FAILURE() << "the slide (" << r.right - r.left << " x " << r.bottom - r.top << ") does not fit the view ("
                    << view->width() << " x " << view->height() << ")";
      return {};
    }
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
  for (std::size_t i = 0; i < files.size(); ++i) {
    const Case& c = kCases[i];
    SCOPED_TRACE(c.file);
    if (pdfs[i].status == oracles::Converted::Status::kLeftOut) continue;
    ASSERT_TRUE(pdfs[i].ok()) << pdfs[i].message;
    const QImage ours = PaintSlideOne(files[i]);
    ASSERT_FALSE(ours.isNull()) << "the file opened into a window with a slide view";
    // The slide at 100 %: its point size at 96 pixels per inch, all of it inside the view.
    EXPECT_GT(ours.width(), 600);
    EXPECT_FALSE(ours.isNull());
    const auto pages = oracles::RenderPdf(pdfs[i].output, ours.width(), ours.height(), 1, 1);
    ASSERT_EQ(pages.size(), 1u);
    const oracles::Comparison vsOffice = oracles::Compare(ours, pages[0]);
    std::printf("%s: slide 1 against LibreOffice %.2f %% of pixels differ, painted %.2f %%\n", c.file,
                100 * vsOffice.fraction, 100 * Painted(ours));
    // A view that paints nothing (or only the background) inside the slide fails whatever the figure.
    EXPECT_GT(Painted(ours), 0.5 * Painted(pages[0])) << "the view painted the slide's content";
    const double allowed = c.reason ? c.allowed : c.threshold;
    if (c.reason) std::printf("%s: allowed %.2f %%: %s\n", c.file, 100 * allowed, c.reason);
    EXPECT_EQ(oracles::ExpectSimilar(ours, pages[0], allowed, std::string("docwin-") + c.file), "");
    // The producer's own thumbnail of slide 1, at its size: the figure is reported and held to the
    // same threshold.
    const QImage thumbnail = oracles::ReadThumbnail(files[i]);
    if (!thumbnail.isNull()) {
      const QImage small = ours.scaled(thumbnail.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      const QImage theirs = thumbnail.convertToFormat(QImage::Format_RGB32);
      std::printf("%s: slide 1 against its thumbnail (%d x %d) %.2f %% of pixels differ\n", c.file,
                  thumbnail.width(), thumbnail.height(), 100 * oracles::Compare(small, theirs).fraction);
      EXPECT_EQ(oracles::ExpectSimilar(small, theirs, allowed, std::string("docwin-thumb-") + c.file), "");
    }
  }
}

}  // namespace
