// The oracle harness itself: conversions in one process with their cache, refusals reported with
// LibreOffice's words, the budget's sample, the comparison's arithmetic, and the package writer's
// output opened by LibreOffice.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>

#include <cstdlib>
#include <fstream>
#include <random>

#include "tests/oracles/Oracles.h"
#include "tests/oracles/PackageWriter.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;

namespace {

// A flat ODF presentation of one 25.4 x 19.05 cm page with a filled rectangle and, optionally, a
// line of text. (LibreOffice takes the page layout of the master page only when the document has
// an office:styles element, even an empty one.)
std::string Fodp(const std::string& fill, const std::string& text = {}) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:styles/>
 <office:automatic-styles>
  <style:page-layout style:name="PM1"><style:page-layout-properties fo:margin-top="0cm" fo:margin-bottom="0cm"
   fo:margin-left="0cm" fo:margin-right="0cm" fo:page-width="25.4cm" fo:page-height="19.05cm"/></style:page-layout>
  <style:style style:name="gr1" style:family="graphic"><style:graphic-properties draw:fill="solid"
   draw:fill-color=")" + fill + R"(" draw:stroke="none"/></style:style>
  <style:style style:name="P1" style:family="paragraph"><style:text-properties fo:font-size="28pt"
   style:font-name="Liberation Sans" fo:font-family="'Liberation Sans'"/></style:style>
 </office:automatic-styles>
 <office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1"/></office:master-styles>
 <office:body><office:presentation><draw:page draw:name="page1" draw:master-page-name="Default">
  <draw:rect draw:style-name="gr1" svg:x="5cm" svg:y="5cm" svg:width="15.4cm" svg:height="9cm"/>)" +
         (text.empty() ? std::string()
                       : R"(<draw:frame svg:x="2cm" svg:y="1cm" svg:width="20cm" svg:height="3cm"><draw:text-box>
   <text:p text:style-name="P1">)" + text + "</text:p></draw:text-box></draw:frame>") +
         R"(
 </draw:page></office:presentation></office:body></office:document>
)";
}

QRgb Centre(const QImage& image) { return image.pixel(image.width() / 2, image.height() / 2); }

bool Near(QRgb a, QRgb b, int tolerance = 8) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Sets an environment variable for one scope.
struct ScopedEnv {
  std::string name;
  std::optional<std::string> old;
  ScopedEnv(const char* n, const std::string& value) : name(n) {
    if (const char* v = std::getenv(n)) old = v;
    ::setenv(n, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old)
      ::setenv(name.c_str(), old->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
};

}  // namespace

TEST(OracleConvert, OneProcessPerListAndTheCacheServesTheSecondCall) {
  if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;
  const fs::path dir = vltest::TempDir("oracle-batch");
  const std::vector<std::pair<std::string, QRgb>> decks{
      {"#ff0000", qRgb(255, 0, 0)}, {"#00a000", qRgb(0, 160, 0)}, {"#0000ff", qRgb(0, 0, 255)}};
  std::vector<fs::path> files;
  for (std::size_t i = 0; i < decks.size(); ++i)
    files.push_back(oracles::WriteFixture(dir / std::to_string(i), "deck.fodp", Fodp(decks[i].first)));

  // Without the cache: one process for the three files, each converted and its page as drawn.
  oracles::ConvertOptions fresh;
  fresh.useCache = false;
  const oracles::Conversion direct = oracles::Convert(files, "pdf", fresh);
  EXPECT_EQ(direct.processesStarted, 1);
  ASSERT_EQ(direct.files.size(), 3u);
  for (std::size_t i = 0; i < files.size(); ++i) {
    ASSERT_TRUE(direct[i].ok()) << direct[i].message;
    const auto pages = oracles::RenderPdf(direct[i].output, 320);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].size(), QSize(320, 240));
    EXPECT_TRUE(Near(Centre(pages[0]), decks[i].second)) << std::hex << Centre(pages[0]);
    EXPECT_TRUE(Near(pages[0].pixel(5, 5), qRgb(255, 255, 255)));
  }

  // Through the cache: whatever the first call had to convert, the second converts nothing.
  const oracles::Conversion first = oracles::Convert(files, "pdf");
  EXPECT_LE(first.processesStarted, 1);
  const oracles::Conversion second = oracles::Convert(files, "pdf");
  EXPECT_EQ(second.processesStarted, 0);
  for (std::size_t i = 0; i < files.size(); ++i) {
    ASSERT_TRUE(second[i].ok()) << second[i].message;
    EXPECT_TRUE(second[i].cached);
    EXPECT_EQ(second[i].output, first[i].output);
  }
}

TEST(OracleConvert, ARefusedFileFailsWithLibreOfficesOwnOutput) {
  if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;
  const fs::path dir = vltest::TempDir("oracle-refused");
  // A ZIP archive that is no package: LibreOffice cannot load it.
  std::string junk = "PK\x03\x04";
  std::mt19937 random(7);
  for (int i = 0; i < 4000; ++i) junk += char(random());
  const fs::path bad = oracles::WriteFixture(dir, "broken.pptx", junk);
  const fs::path good = oracles::WriteFixture(dir, "good.fodp", Fodp("#808080"));
  const oracles::Conversion c = oracles::Convert({bad, good}, "pdf");
  ASSERT_EQ(c.files.size(), 2u);
  EXPECT_FALSE(c[0].ok());
  EXPECT_EQ(c[0].status, oracles::Converted::Status::kFailed);
  EXPECT_NE(c[0].message.find("did not convert"), std::string::npos) << c[0].message;
  EXPECT_NE(c[0].message.find("saying:"), std::string::npos) << "LibreOffice's words are kept: " << c[0].message;
  EXPECT_TRUE(c[1].ok()) << "the refusal of one file does not fail the others: " << c[1].message;
}

TEST(OracleConvert, TheBudgetConvertsASeededSampleAndNamesTheRest) {
  if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;
  const fs::path dir = vltest::TempDir("oracle-budget");
  // A ledger of this test's own, so that its tiny budget leaves the run's alone.
  ScopedEnv ledger("VL_ORACLE_LEDGER", (dir / "ledger").string());
  ScopedEnv budget("VL_ORACLE_BUDGET_SECONDS", "10");
  std::vector<fs::path> files;
  for (int i = 0; i < 8; ++i)
    files.push_back(oracles::WriteFixture(dir, "deck" + std::to_string(i) + ".fodp", Fodp("#20" + std::to_string(40 + i) + "60")));
  oracles::ConvertOptions fresh;
  fresh.useCache = false;
  const oracles::Conversion c = oracles::Convert(files, "pdf", fresh);
  int converted = 0, leftOut = 0;
  for (const auto& f : c.files) {
    converted += f.ok();
    leftOut += f.status == oracles::Converted::Status::kLeftOut;
  }
  // Ten seconds hold one start-up and two files by the harness's estimates.
  EXPECT_EQ(converted, 2);
  EXPECT_EQ(leftOut, 6);
  EXPECT_EQ(c.leftOut.size(), 6u);
  EXPECT_NE(c.note.find("left out"), std::string::npos) << c.note;
  for (const auto& f : c.leftOut) EXPECT_NE(c.note.find(f.filename().string()), std::string::npos) << c.note;
  EXPECT_GT(oracles::BudgetUsedSeconds(), 0);

  // With the budget spent, nothing more starts.
  const oracles::Conversion after = oracles::Convert(files, "pdf", fresh);
  if (oracles::BudgetUsedSeconds() >= 4) {
    EXPECT_EQ(after.processesStarted, 0);
    EXPECT_EQ(after.leftOut.size(), files.size());
  }
}

TEST(OracleCompare, Arithmetic) {
  QImage white(100, 100, QImage::Format_RGB32);
  white.fill(Qt::white);
  EXPECT_EQ(oracles::Compare(white, white).fraction, 0);

  // A 10 x 10 black square: after the 3 x 3 blur every pixel whose window touches the square differs
  // (one black pixel of nine already moves a channel by 28 > 24): 12 x 12 pixels.
  QImage square = white;
  for (int y = 45; y < 55; ++y)
    for (int x = 45; x < 55; ++x) square.setPixel(x, y, qRgb(0, 0, 0));
  const oracles::Comparison c = oracles::Compare(square, white);
  EXPECT_EQ(c.differing, 144);
  EXPECT_DOUBLE_EQ(c.fraction, 144.0 / 10000);
  EXPECT_EQ(c.difference.pixel(50, 50), qRgb(255, 0, 0));
  EXPECT_NE(c.difference.pixel(10, 10), qRgb(255, 0, 0));

  // The same square a quarter pixel to the right, antialiased: its left column three quarters
  // covered, a one-pixel fringe a quarter covered on its right. The blur spreads both below the
  // threshold, so the two renderings match.
  QImage shifted = square;
  for (int y = 45; y < 55; ++y) {
    shifted.setPixel(45, y, qRgb(64, 64, 64));
    shifted.setPixel(55, y, qRgb(191, 191, 191));
  }
  EXPECT_EQ(oracles::Compare(shifted, square).differing, 0);
  // A fringe of solid black is a different shape, and counts.
  QImage grown = square;
  for (int y = 44; y < 56; ++y)
    for (int x = 44; x < 56; ++x) grown.setPixel(x, y, qRgb(0, 0, 0));
  EXPECT_GT(oracles::Compare(grown, square).differing, 0);

  // An antialiased disc against the same disc drawn without: only a few edge pixels remain.
  QImage smooth = white, hard = white;
  for (auto [image, aa] : {std::pair{&smooth, true}, std::pair{&hard, false}}) {
    QPainter p(image);
    p.setRenderHint(QPainter::Antialiasing, aa);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(20.3, 20.3, 60, 60));
  }
  EXPECT_LT(oracles::Compare(smooth, hard).fraction, 0.005);

  // Sizes that differ are not compared.
  const oracles::Comparison sizes = oracles::Compare(white, white.scaled(50, 50));
  EXPECT_EQ(sizes.fraction, 1);
  EXPECT_FALSE(sizes.message.empty());
}

TEST(OracleCompare, AFailedExpectationLeavesItsImages) {
  QImage white(40, 40, QImage::Format_RGB32), black(40, 40, QImage::Format_RGB32);
  white.fill(Qt::white);
  black.fill(Qt::black);
  EXPECT_EQ(oracles::ExpectSimilar(white, white, oracles::kShapeThreshold, "same"), "");
  const std::string message = oracles::ExpectSimilar(white, black, oracles::kShapeThreshold, "oracle self/check");
  EXPECT_NE(message.find("100.00 %"), std::string::npos) << message;
  EXPECT_TRUE(fs::exists(oracles::TestOutputDir() / "oracle_self_check-difference.png")) << message;
  EXPECT_TRUE(fs::exists(oracles::TestOutputDir() / "oracle_self_check-expected.png"));
}

TEST(OraclePackages, AHandWrittenDeckOpensInLibreOfficeAndItsThumbnailReads) {
  const fs::path dir = vltest::TempDir("oracle-package");
  oracles::DeckSpec deck;
  deck.slides.push_back(
      R"(<p:sp><p:nvSpPr><p:cNvPr id="2" name="Box"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>)"
      R"(<a:xfrm><a:off x="2286000" y="1714500"/><a:ext cx="4572000" cy="3429000"/></a:xfrm>)"
      R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill>)"
      R"(<a:ln><a:noFill/></a:ln></p:spPr></p:sp>)");
  deck.slides.push_back(
      R"(<p:sp><p:nvSpPr><p:cNvPr id="2" name="Words"/><p:cNvSpPr txBox="1"/><p:nvPr/></p:nvSpPr><p:spPr>)"
      R"(<a:xfrm><a:off x="914400" y="914400"/><a:ext cx="7315200" cy="914400"/></a:xfrm>)"
      R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr><p:txBody><a:bodyPr/><a:lstStyle/>)"
      R"(<a:p><a:r><a:rPr lang="en-US" sz="2800"/><a:t>Oracle words</a:t></a:r></a:p></p:txBody></p:sp>)");
  oracles::PackageWriter package = oracles::MinimalPresentation(deck);
  QImage thumb(64, 48, QImage::Format_RGB32);
  thumb.fill(qRgb(0, 0, 200));
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(thumb.save(&buffer, "JPEG", 95));
  package.Add("docProps/thumbnail.jpeg", jpeg.toStdString());
  const fs::path file = dir / "hand.pptx";
  std::string error;
  ASSERT_TRUE(package.Write(file, &error)) << error;

  const QImage read = oracles::ReadThumbnail(file);
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(read.size(), QSize(64, 48));
  EXPECT_TRUE(Near(Centre(read), qRgb(0, 0, 200), 12));
  EXPECT_TRUE(oracles::ReadThumbnail(dir / "missing.pptx").isNull());

  if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;
  const oracles::Conversion c = oracles::Convert({file}, "pdf");
  ASSERT_TRUE(c[0].ok()) << c[0].message;
  const auto pages = oracles::RenderPdf(c[0].output, 400);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].size(), QSize(400, 300));
  EXPECT_TRUE(Near(Centre(pages[0]), qRgb(255, 0, 0))) << std::hex << Centre(pages[0]);
  EXPECT_TRUE(Near(pages[0].pixel(20, 20), qRgb(255, 255, 255)));

  std::vector<oracles::PdfPage> sizes;
  const auto words = oracles::WordBoxes(c[0].output, &sizes);
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_NEAR(sizes[0].width, 720, 1);
  EXPECT_NEAR(sizes[0].height, 540, 1);
  bool found = false;
  for (const auto& w : words)
    if (w.text == "Oracle") {
      found = true;
      EXPECT_EQ(w.page, 2);
      // The box starts an inch in, plus the body inset of a tenth of an inch.
      EXPECT_NEAR(w.xMin, 79, 4);
      EXPECT_GT(w.yMin, 72);
      EXPECT_LT(w.yMax, 144);
    }
  EXPECT_TRUE(found);
}
