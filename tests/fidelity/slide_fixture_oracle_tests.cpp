// Small decks written by the test, each slide showing one way a slide image could differ from
// LibreOffice's drawing of the same file: line pitch, tinted and shaded colours, gradients of more
// than two colours, bodies that do not wrap. Both images are taken at one size and compared where
// the fault would show (the places and tolerances are beside each check); LibreOffice runs through
// the oracle harness (one conversion, cached).
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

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

constexpr int kW = 1280, kH = 960;  // the deck is 10 x 7.5 inches: 128 pixels an inch
constexpr double kPx = kW / 720.0;   // pixels a point

// ---- the deck -------------------------------------------------------------------------------------

std::string Emu(double inches) { return std::to_string(static_cast<long long>(inches * 914400)); }

std::string Frame(int id, double x, double y, double w, double h) {
  return "<p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"s" + std::to_string(id) +
         "\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"" + Emu(x) + "\" y=\"" + Emu(y) +
         "\"/><a:ext cx=\"" + Emu(w) + "\" cy=\"" + Emu(h) + "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>";
}

/// A text box without fill or line; `paras` is the a:p elements.
std::string TextBox(int id, double x, double y, double w, double h, const std::string& bodyPr, const std::string& paras) {
  return "<p:sp>" + Frame(id, x, y, w, h) + "<a:noFill/><a:ln><a:noFill/></a:ln></p:spPr><p:txBody><a:bodyPr " + bodyPr +
         "><a:noAutofit/></a:bodyPr><a:lstStyle/>" + paras + "</p:txBody></p:sp>";
}

std::string Para(const std::string& text, int hundredths, const std::string& face, const std::string& pPr = "") {
  return "<a:p>" + pPr + "<a:r><a:rPr lang=\"en-US\" sz=\"" + std::to_string(hundredths) +
         "\" dirty=\"0\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill><a:latin typeface=\"" + face +
         "\"/></a:rPr><a:t>" + text + "</a:t></a:r></a:p>";
}

std::string Lines(int count, int hundredths, const std::string& face, const std::string& pPr = "") {
  std::string out;
  for (int i = 0; i < count; ++i) out += Para("HHHH HHH " + std::to_string(i + 1), hundredths, face, pPr);
  return out;
}

std::string FilledRect(int id, double x, double y, double w, double h, const std::string& fill) {
  return "<p:sp>" + Frame(id, x, y, w, h) + fill + "<a:ln><a:noFill/></a:ln></p:spPr></p:sp>";
}

std::string Solid(const std::string& colour) { return "<a:solidFill>" + colour + "</a:solidFill>"; }

// Slide 1: line pitch. Carlito's line gap is a fifth of its size, Liberation Sans' a thirtieth.
const double kPitchColumns[][2] = {{0.3, 3.0}, {3.5, 3.0}, {6.7, 3.0}};
std::string PitchSlide() {
  return TextBox(2, 0.3, 0.3, 3.0, 6.5, "wrap=\"square\"", Lines(16, 1000, "Carlito")) +
         TextBox(3, 3.5, 0.3, 3.0, 6.5, "wrap=\"square\"", Lines(6, 2400, "Liberation Sans")) +
         TextBox(4, 6.7, 0.3, 3.0, 6.5, "wrap=\"square\"",
                 Lines(5, 1800, "Carlito", "<a:pPr><a:lnSpc><a:spcPct val=\"150000\"/></a:lnSpc></a:pPr>"));
}

// Slide 2: tints and shades, as table styles and themes use them.
struct Swatch {
  const char* what;
  const char* colour;
};
const Swatch kSwatches[] = {
    {"black tinted to 20 %", "<a:schemeClr val=\"tx1\"><a:tint val=\"20000\"/></a:schemeClr>"},
    {"accent 1 tinted to 40 %", "<a:schemeClr val=\"accent1\"><a:tint val=\"40000\"/></a:schemeClr>"},
    {"accent 1 shaded to 50 %", "<a:schemeClr val=\"accent1\"><a:shade val=\"50000\"/></a:schemeClr>"},
    {"accent 2 tinted to 60 %, shaded to 80 %",
     "<a:schemeClr val=\"accent2\"><a:tint val=\"60000\"/><a:shade val=\"80000\"/></a:schemeClr>"},
};
std::string SwatchSlide() {
  std::string out;
  for (int i = 0; i < 4; ++i) out += FilledRect(2 + i, 0.5 + 2.3 * i, 2.5, 2.0, 2.0, Solid(kSwatches[i].colour));
  return out;
}

// Slide 3: a linear gradient of three stops (white, white at 60 %, blue) running left to right, and
// one of four (red, red at 30 %, blue at 70 %, blue): LibreOffice draws both as they are (borders
// of one colour), the two-colour shade blends over the whole width.
std::string GradientSlide() {
  const std::string white = "<a:srgbClr val=\"FFFFFF\"/>", blue = "<a:srgbClr val=\"1F4E9A\"/>", red = "<a:srgbClr val=\"C00000\"/>";
  auto gs = [](int pos, const std::string& c) { return "<a:gs pos=\"" + std::to_string(pos) + "\">" + c + "</a:gs>"; };
  const std::string a = "<a:gradFill rotWithShape=\"1\"><a:gsLst>" + gs(0, white) + gs(60000, white) + gs(100000, blue) +
                        "</a:gsLst><a:lin ang=\"0\" scaled=\"0\"/></a:gradFill>";
  return FilledRect(2, 0.5, 0.5, 9.0, 3.0, a);
}

// Slide 4: a body that does not wrap, in a box far narrower than its line, left and centred.
std::string NoWrapSlide() {
  return TextBox(2, 0.5, 1.0, 1.0, 1.0, "wrap=\"none\"", Para("HHHHH HHHHH HHHHH", 2400, "Liberation Sans")) +
         TextBox(3, 4.5, 4.0, 1.0, 1.0, "wrap=\"none\"",
                 Para("HHHHH HHHHH HHHHH", 2400, "Liberation Sans", "<a:pPr algn=\"ctr\"/>"));
}

// Slide 5: capitals shown for text typed in small letters (a:rPr cap="all"), beside the same text as typed.
std::string CapsSlide() {
  auto run = [](const std::string& cap) {
    return "<a:p><a:r><a:rPr lang=\"en-US\" sz=\"2800\"" + cap +
           "><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill><a:latin typeface=\"Liberation Sans\"/></a:rPr>"
           "<a:t>small letters shown tall</a:t></a:r></a:p>";
  };
  return TextBox(2, 0.5, 1.0, 9.0, 1.0, "wrap=\"square\"", run(" cap=\"all\"")) +
         TextBox(3, 0.5, 4.0, 9.0, 1.0, "wrap=\"square\"", run(""));
}

// Slide 6: space before and after given in percent of a line, at single and at one and a half
// line spacing; the first paragraphs of the first and last box have space before (in percent, in
// points), which slide text does not lay out.
const double kSpaceColumns[][2] = {{0.3, 3.0}, {3.5, 3.0}, {6.7, 3.0}};
std::string SpaceSlide() {
  auto pPr = [](const std::string& inner) { return "<a:pPr>" + inner + "</a:pPr>"; };
  const std::string before = "<a:spcBef><a:spcPct val=\"50000\"/></a:spcBef>";
  const std::string after = "<a:spcAft><a:spcPct val=\"100000\"/></a:spcAft>";
  const std::string wide = "<a:lnSpc><a:spcPct val=\"150000\"/></a:lnSpc>";
  const std::string face = "Liberation Sans";
  return TextBox(2, 0.3, 0.3, 3.0, 6.5, "wrap=\"square\"",
                 Para("HHHH 1", 2400, face, pPr(before)) + Para("HHHH 2", 2400, face, pPr(before)) +
                     Para("HHHH 3", 2400, face, pPr(before)) + Para("HHHH 4", 2400, face, pPr(before))) +
         TextBox(3, 3.5, 0.3, 3.0, 6.5, "wrap=\"square\"",
                 Para("HHHH 1", 2400, face, pPr(after)) + Para("HHHH 2", 2400, face, pPr(after)) +
                     Para("HHHH 3", 2400, face) + Para("HHHH 4", 2400, face)) +
         TextBox(4, 6.7, 0.3, 3.0, 6.5, "wrap=\"square\"",
                 Para("HHHH 1", 2400, face, pPr(wide + "<a:spcBef><a:spcPts val=\"1800\"/></a:spcBef>")) +
                     Para("HHHH 2", 2400, face, pPr(wide + before)) +
                     Para("HHHH 3", 2400, face, pPr(wide + after)) + Para("HHHH 4", 2400, face, pPr(wide)));
}

// ---- both renderings ------------------------------------------------------------------------------

QImage ToQImage(const gfx::OffscreenImage& image) {
  QImage out(image.GetWidth(), image.GetHeight(), QImage::Format_RGB32);
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) {
      const auto c = image.GetPixel(x, y);
      out.setPixel(x, y, qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    }
  return out;
}

class SlideFixtures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (oracles::LibreOfficeUnavailable()) return;
    const fs::path dir = vltest::TempDir("slide_fixtures");
    deck_ = new fs::path(dir / "fixtures.pptx");
    oracles::DeckSpec spec;
    spec.slides = {PitchSlide(), SwatchSlide(), GradientSlide(), NoWrapSlide(), CapsSlide(), SpaceSlide()};
    std::string error;
    if (!oracles::WritePresentation(*deck_, spec, &error)) {
      why_ = new std::string("the fixture deck was not written: " + error);
      return;
    }
    const oracles::Conversion pdf = oracles::Convert({*deck_}, "pdf");
    if (!pdf[0].ok()) {
      why_ = new std::string("LibreOffice made no PDF: " + pdf[0].message);
      return;
    }
    theirs_ = new std::vector<QImage>(oracles::RenderPdf(pdf[0].output, kW, kH));
    ours_ = new std::vector<QImage>;
    DrawingClasses classes;
    CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
    DocIOSite site{doc.get()};
    drawing::paint::RegisterClasses();
    RegisterTextBodyClass();
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    msoxie::RunReport report;
    if (!msoxie::LoadPresentation(&site, *deck_, &report)) {
      why_ = new std::string("the fixture deck did not open");
      return;
    }
    CPSaveToImageManager manager(kW, kH);
    CPSlideIterator* it = doc->GetSlideIterator();
    for (; !it->IsDone(); it->Next())
      if (manager.RenderSlide(it->Current().get())) ours_->push_back(ToQImage(*manager.Image()));
    it->Release();
  }
  static void TearDownTestSuite() {
    delete deck_;
    delete theirs_;
    delete ours_;
    delete why_;
    deck_ = nullptr, theirs_ = ours_ = nullptr, why_ = nullptr;
  }
  void SetUp() override {
    if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;
    if (why_) FAIL() << *why_;
    ASSERT_EQ(ours_->size(), 6u);
    ASSERT_EQ(theirs_->size(), 6u);
  }
  /// Both images of a slide (1-based); their images go to the test output when a check fails.
  static const QImage& Ours(int slide) { return (*ours_)[static_cast<std::size_t>(slide - 1)]; }
  static const QImage& Theirs(int slide) { return (*theirs_)[static_cast<std::size_t>(slide - 1)]; }
  void Keep(int slide) const {
    if (!HasFailure()) return;
    const std::string stem = (oracles::TestOutputDir() / ("fixture-slide" + std::to_string(slide))).string();
    Ours(slide).save(QString::fromStdString(stem + "-actual.png"));
    Theirs(slide).save(QString::fromStdString(stem + "-expected.png"));
  }

  static fs::path* deck_;
  static std::vector<QImage>* theirs_;
  static std::vector<QImage>* ours_;
  static std::string* why_;
};
fs::path* SlideFixtures::deck_ = nullptr;
std::vector<QImage>* SlideFixtures::theirs_ = nullptr;
std::vector<QImage>* SlideFixtures::ours_ = nullptr;
std::string* SlideFixtures::why_ = nullptr;

bool Dark(QRgb p) { return qGray(p) < 128; }

/// The runs of rows holding ink inside columns [x0, x1): each line of capitals is one run.
std::vector<std::pair<int, int>> InkRows(const QImage& image, int x0, int x1) {
  std::vector<std::pair<int, int>> runs;
  for (int y = 0; y < image.height(); ++y) {
    bool ink = false;
    for (int x = x0; x < x1 && !ink; ++x) ink = Dark(image.pixel(x, y));
    if (!ink) continue;
    if (!runs.empty() && runs.back().second >= y - 2) runs.back().second = y;
    else runs.emplace_back(y, y);
  }
  return runs;
}

/// The leftmost and rightmost inked columns inside rows [y0, y1).
std::pair<int, int> InkColumns(const QImage& image, int y0, int y1) {
  int left = image.width(), right = -1;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < image.width(); ++x)
      if (Dark(image.pixel(x, y))) left = std::min(left, x), right = std::max(right, x);
  return {left, right};
}

std::string Rgb(QRgb p) {
  char text[32];
  std::snprintf(text, sizeof text, "(%d,%d,%d)", qRed(p), qGreen(p), qBlue(p));
  return text;
}

int ChannelDifference(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

}  // namespace

// Single spacing is the font's ascent and descent: a 10-point Carlito line stands 12.2 points below
// the one above it, not 14.45 (with its line gap); the first line starts one ascent below the inset.
// Every line of every column stands within 2 pixels (or 1 % of the column's height) of LibreOffice's.
TEST_F(SlideFixtures, LinesStandAsFarApartAsLibreOfficeSetsThem) {
  const char* what[] = {"Carlito 10 pt", "Liberation Sans 24 pt", "Carlito 18 pt at 150 %"};
  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE(what[c]);
    const int x0 = static_cast<int>(kPitchColumns[c][0] * 128) + 4;
    const int x1 = static_cast<int>((kPitchColumns[c][0] + kPitchColumns[c][1]) * 128) - 4;
    const auto ours = InkRows(Ours(1), x0, x1), theirs = InkRows(Theirs(1), x0, x1);
    ASSERT_EQ(ours.size(), theirs.size());
    ASSERT_GE(theirs.size(), 5u);
    const double span = theirs.back().first - theirs.front().first;
    for (std::size_t k = 0; k < ours.size(); ++k)
      EXPECT_NEAR(ours[k].first, theirs[k].first, std::max(2.0, span / 100)) << "line " << k + 1;
    std::printf("[ fixtures ] %s: pitch %.2f pt here, %.2f pt in LibreOffice\n", what[c],
                (ours.back().first - ours.front().first) / (ours.size() - 1.0) / kPx, span / (theirs.size() - 1.0) / kPx);
  }
  Keep(1);
}

// Tint and shade mix in linear light: black tinted to 20 % is E7E7E7 (not CCCCCC). Each swatch's
// centre within 12 of 255 per channel of LibreOffice's.
TEST_F(SlideFixtures, TintedAndShadedColoursAreTheProducersOwn) {
  for (int i = 0; i < 4; ++i) {
    const int x = static_cast<int>((1.5 + 2.3 * i) * 128), y = static_cast<int>(3.5 * 128);
    const QRgb ours = Ours(2).pixel(x, y), theirs = Theirs(2).pixel(x, y);
    EXPECT_LE(ChannelDifference(ours, theirs), 12) << kSwatches[i].what << ": " << Rgb(ours) << " here, " << Rgb(theirs)
                                                   << " in LibreOffice";
  }
  Keep(2);
}

// Every stop of a gradient shows: along the middle of the band, at tenths of its width, within 24
// of 255 per channel of LibreOffice's colours.
TEST_F(SlideFixtures, GradientsOfMoreThanTwoColoursShowEveryStop) {
  const int y = static_cast<int>(2.0 * 128);
  for (int tenth = 1; tenth <= 9; ++tenth) {
    const int x = static_cast<int>((0.5 + 0.9 * tenth) * 128);
    const QRgb ours = Ours(3).pixel(x, y), theirs = Theirs(3).pixel(x, y);
    EXPECT_LE(ChannelDifference(ours, theirs), 24) << "at " << tenth * 10 << " %: " << Rgb(ours) << " here, "
                                                   << Rgb(theirs) << " in LibreOffice";
  }
  Keep(3);
}

// A body that does not wrap keeps its line whole: one line, as wide as LibreOffice's and in the same
// place (left from the box's inset, centred about the box), within 1 % of the slide's width.
TEST_F(SlideFixtures, BodiesThatDoNotWrapKeepTheirLinesWhole) {
  const struct {
    const char* what;
    int y0, y1;
  } boxes[] = {{"left", 128, 3 * 128}, {"centred", 4 * 128, 6 * 128}};
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.what);
    int lines = 0;
    for (const auto& run : InkRows(Ours(4), 0, kW)) lines += run.first >= b.y0 && run.first < b.y1;
    EXPECT_EQ(lines, 1);
    const auto ours = InkColumns(Ours(4), b.y0, b.y1), theirs = InkColumns(Theirs(4), b.y0, b.y1);
    EXPECT_NEAR(ours.first, theirs.first, kW / 100.0);
    EXPECT_NEAR(ours.second, theirs.second, kW / 100.0);
  }
  Keep(4);
}

// Capitals: the line typed in small letters with cap="all" is as tall and as wide as LibreOffice's
// capitals (within 1 % of the slide's width), and the line without it keeps its small letters.
TEST_F(SlideFixtures, AllCapitalsAreShownInCapitals) {
  const struct {
    const char* what;
    int y0, y1;
  } lines[] = {{"cap=\"all\"", 128, 2 * 128 + 64}, {"as typed", 4 * 128, 5 * 128 + 64}};
  for (const auto& l : lines) {
    SCOPED_TRACE(l.what);
    const auto ours = InkColumns(Ours(5), l.y0, l.y1), theirs = InkColumns(Theirs(5), l.y0, l.y1);
    EXPECT_NEAR(ours.first, theirs.first, kW / 100.0);
    EXPECT_NEAR(ours.second, theirs.second, kW / 100.0);
  }
  Keep(5);
}

// Space before and after in percent of a line is that share of the paragraph's font size, whatever
// the line spacing, and the first paragraph of a body takes no space before: each paragraph's line
// stands within 2 pixels of LibreOffice's.
TEST_F(SlideFixtures, ParagraphSpaceInPercentOfALine) {
  const char* what[] = {"50 % before", "100 % after", "50 % before and 100 % after at 150 % spacing"};
  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE(what[c]);
    const int x0 = static_cast<int>(kSpaceColumns[c][0] * 128) + 4;
    const int x1 = static_cast<int>((kSpaceColumns[c][0] + kSpaceColumns[c][1]) * 128) - 4;
    const auto ours = InkRows(Ours(6), x0, x1), theirs = InkRows(Theirs(6), x0, x1);
    ASSERT_EQ(ours.size(), 4u);
    ASSERT_EQ(theirs.size(), 4u);
    for (std::size_t k = 0; k < ours.size(); ++k) {
      EXPECT_NEAR(ours[k].first, theirs[k].first, 2.0) << "line " << k + 1;
      std::printf("[ fixtures ] %s, line %zu: top %.2f pt here, %.2f pt in LibreOffice\n", what[c], k + 1,
                  ours[k].first / kPx, theirs[k].first / kPx);
    }
  }
  Keep(6);
}
