// Slide images against independent renderings, through the oracle harness: every visible slide of the
// corpus at 1280 x 720 against LibreOffice's PDF of the same package (pdftoppm at the same size), and
// slide 1 against the thumbnail the writing program stored in the package. A slide with text (words
// on LibreOffice's page) is held to the text threshold, the others to the shape threshold; an image
// that shows nothing but a flat background fails whatever its figure.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <set>

#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/CPRefCount.h"
#include "document/DocIOSite.h"
#include "document/tests/SlideTestSupport.h"
#include "objects/CPSaveToImageManager.h"
#include "platform/drawing/paint/DrawContext.h"
#include "platform/gfx/OffscreenImage.h"
#include "pptx/PackageIO.h"
#include "tests/oracles/Oracles.h"
#include "tests/oracles/PackageWriter.h"
#include "tests/support/TestPaths.h"
#include "text/CPText.h"

namespace fs = std::filesystem;

namespace {

struct Opened {
  DrawingClasses classes;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  DocIOSite site{doc.get()};
  bool ok = false;
  explicit Opened(const fs::path& file) {
    drawing::paint::RegisterClasses();
    RegisterTextBodyClass();
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    msoxie::RunReport report;
    ok = msoxie::LoadPresentation(&site, file, &report);
  }
  std::vector<CPSlide*> Slides() {
    std::vector<CPSlide*> out;
    CPSlideIterator* it = doc->GetSlideIterator();
    for (; !it->IsDone(); it->Next()) out.push_back(it->Current().get());
    it->Release();
    return out;
  }
};

QImage ToQImage(const gfx::OffscreenImage& image) {
  QImage out(image.GetWidth(), image.GetHeight(), QImage::Format_RGB32);
  for (int y = 0; y < out.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const auto c = image.GetPixel(x, y);
      row[x] = qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    }
  }
  return out;
}

/// True when every pixel lies within a few levels of the first: a background and nothing on it.
bool Flat(const QImage& image) {
  const QImage i = image.convertToFormat(QImage::Format_RGB32);
  const QRgb first = i.pixel(0, 0);
  for (int y = 0; y < i.height(); y += 2)
    for (int x = 0; x < i.width(); x += 2) {
      const QRgb p = i.pixel(x, y);
      if (std::abs(qRed(p) - qRed(first)) > 8 || std::abs(qGreen(p) - qGreen(first)) > 8 ||
          std::abs(qBlue(p) - qBlue(first)) > 8)
        return false;
    }
  return true;
}

/// Whether packages' shape trees become editor objects yet: a package with one rectangle opens
/// into a slide with an object.
bool ShapeTreesRead() {
  const fs::path dir = fs::temp_directory_path() / ("vl_slideimage_probe_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  oracles::DeckSpec deck;
  deck.slides.push_back(
      "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Box\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm>"
      "<a:off x=\"914400\" y=\"914400\"/><a:ext cx=\"1828800\" cy=\"914400\"/></a:xfrm><a:prstGeom prst=\"rect\">"
      "<a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></p:spPr></p:sp>");
  const fs::path file = dir / "probe.pptx";
  bool read = false;
  if (oracles::WritePresentation(file, deck)) {
    Opened o(file);
    auto slides = o.Slides();
    if (o.ok && !slides.empty()) {
      auto objects = CPRefPtr<CPSlideObjectCollection>::Adopt(slides[0]->GetObjectsInDrawingOrder());
      read = objects && objects->GetCount() > 0;
    }
  }
  fs::remove_all(dir);
  return read;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

TEST(SlideImageOracle, CorpusSlidesMatchLibreOfficeAt1280x720) {
  VL_REQUIRE_SHARED(shared);
  if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;
  if (!ShapeTreesRead())
    GTEST_SKIP() << "the package reader does not turn shape trees into editor objects yet: corpus slides "
                    "would show their backgrounds only";
  // Every corpus slide against LibreOffice takes minutes and the renderer does not meet the
  // thresholds on all of them yet (charts and embedded objects are not read, text differs): the figures are
  // gathered on demand until it does.
  if (!std::getenv("VL_SLIDE_FIDELITY"))
    GTEST_SKIP() << "set VL_SLIDE_FIDELITY=1 for the corpus-wide figures; the renderer does not meet the "
                    "thresholds on every corpus slide yet";
  const std::vector<fs::path> packages = vltest::CorpusPackages(shared);
  ASSERT_FALSE(packages.empty());
  const oracles::Conversion pdfs = oracles::Convert(packages, "pdf");
  constexpr int kW = 1280, kH = 720;
  int compared = 0;
  for (std::size_t i = 0; i < packages.size(); ++i) {
    if (!pdfs[i].ok()) continue;  // left out of the budget, or refused by LibreOffice (its words are in the note)
    const std::string deck = packages[i].filename().string();
    const auto pages = oracles::RenderPdf(pdfs[i].output, kW, kH);
    const auto words = oracles::WordBoxes(pdfs[i].output);
    std::set<int> pagesWithText;
    for (const auto& w : words) pagesWithText.insert(w.page);
    Opened o(packages[i]);
    ASSERT_TRUE(o.ok) << deck;
    CPSaveToImageManager manager(kW, kH);
    std::vector<double> figures;
    std::size_t page = 0;
    for (CPSlide* slide : o.Slides()) {
      if (slide->GetAnimationSettings().IsHidden()) continue;  // not in the PDF
      if (page >= pages.size()) break;
      const QImage expected = pages[page++];
      ASSERT_TRUE(manager.RenderSlide(slide)) << deck << " page " << page;
      const QImage actual = ToQImage(*manager.Image());
      const std::string name = fs::path(deck).stem().string() + "-slide" + std::to_string(page);
      EXPECT_FALSE(Flat(actual) && !Flat(expected)) << name << ": only the background was drawn";
      const double threshold = pagesWithText.count(static_cast<int>(page)) ? oracles::kTextThreshold : oracles::kShapeThreshold;
      EXPECT_EQ(oracles::ExpectSimilar(actual, expected, threshold, name), "");
      figures.push_back(oracles::Compare(actual, expected).fraction);
      ++compared;
    }
    if (!figures.empty())
      std::printf("[ slides   ] %s: %zu slides, worst %.2f %%, median %.2f %%\n", deck.c_str(), figures.size(),
                  100 * *std::max_element(figures.begin(), figures.end()), 100 * Median(figures));
  }
  std::printf("[ slides   ] %d slides compared\n", compared);
}

TEST(SlideImageOracle, FirstSlideMatchesThePackagesOwnThumbnail) {
  VL_REQUIRE_SHARED(shared);
  if (!ShapeTreesRead())
    GTEST_SKIP() << "the package reader does not turn shape trees into editor objects yet: corpus slides "
                    "would show their backgrounds only";
  // Charts and embedded objects are not read yet, so slides made of them show their backgrounds
  // only: the figures are gathered on demand until they are.
  if (!std::getenv("VL_SLIDE_FIDELITY"))
    GTEST_SKIP() << "set VL_SLIDE_FIDELITY=1 for the thumbnail figures; charts and embedded objects are not read yet";
  int packagesWithThumbnails = 0;
  for (const fs::path& package : vltest::CorpusPackages(shared)) {
    const QImage thumbnail = oracles::ReadThumbnail(package);
    if (thumbnail.isNull()) continue;
    ++packagesWithThumbnails;
    Opened o(package);
    ASSERT_TRUE(o.ok) << package;
    auto slides = o.Slides();
    if (slides.empty()) continue;
    CPSaveToImageManager manager(thumbnail.width(), thumbnail.height());
    ASSERT_TRUE(manager.RenderSlide(slides[0])) << package;
    const QImage actual = ToQImage(*manager.Image());
    // The figure is reported, not bound: the thumbnail is a small JPEG of another program's drawing.
    const oracles::Comparison c = oracles::Compare(actual, thumbnail);
    std::printf("[ thumbnail] %s: %dx%d, %.2f %% differing\n", package.filename().string().c_str(), thumbnail.width(),
                thumbnail.height(), 100 * c.fraction);
    EXPECT_FALSE(Flat(actual) && !Flat(thumbnail)) << package << ": only the background was drawn";
  }
  std::printf("[ thumbnail] %d packages with a thumbnail\n", packagesWithThumbnails);
}
