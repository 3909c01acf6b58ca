// Slide images against independent renderings, through the oracle harness: every visible slide of the
// corpus at 1280 x 720 against LibreOffice's PDF of the same package (pdftoppm at the same size), and
// slide 1 against the thumbnail the writing program stored in the package. A slide with text (words
// on LibreOffice's page) is held to the text threshold, the others to the shape threshold; an image
// that shows nothing but a flat background fails whatever its figure.
//
// The figures of every compared slide go to test-output/slide-images.tsv (and the thumbnails' to
// slide-thumbnails.tsv) under the build folder. Environment:
//   VL_SLIDE_FIDELITY=1   every corpus deck (by default a seeded sample, VL_ORACLE_SEED, so that a test run
//                         stays short);
//   VL_SLIDE_DECKS=a,b    only the decks whose file name contains one of the comma-separated words (to
//                         replay a deck);
//   VL_SLIDE_IMAGES=1     keep the images of every compared slide, not only of the failing ones.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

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

/// LibreOffice's PDF export with the hidden slides included (its JSON filter options).
constexpr const char* kPdfWithHiddenSlides =
    R"(pdf:impress_pdf_Export:{"ExportHiddenSlides":{"type":"boolean","value":"true"}})";

// ---- what is not held to the thresholds yet ---------------------------------------------------------

/// A deck (or one slide of it, 0 for every slide) allowed a higher figure than its threshold, and why.
/// Remove an entry when what it names lands; a slide within its threshold needs none.
struct Exception {
  const char* deck;  ///< the package's file name
  int slide;         ///< 1-based page of LibreOffice's PDF, 0 for every page of the deck
  double allowed;    ///< the fraction allowed
  bool blank;        ///< the slide may show only its background (its only content is not drawn yet)
  const char* reason;
};

constexpr const char* kCharts =
    "charts are drawn by our own chart renderer: fonts, colours, axis scales and layout differ from LibreOffice's";
constexpr const char* kDiagrams =
    "its diagram has no drawing part: we show the empty frame, LibreOffice lays the diagram out from its data and "
    "layout parts";
constexpr const char* kBackgroundPicture = "the master's background picture is scaled by another filter than LibreOffice's";
constexpr const char* kGrownRows =
    "table rows grown to their text stand a little taller than LibreOffice's, which keeps rows whose text just fits";

// The figures of the whole corpus run that are over their thresholds, each with what causes most of
// it (allowed: the figure measured, plus a margin of about 15 %).
const Exception kExceptions[] = {
    {"automizer__ChartBubbles.pptx", 0, 0.13, true, kCharts},
    {"automizer__ChartWithExternalData.pptx", 0, 0.13, false, kCharts},
    {"lo74-resave__openxml-sdk__O12Typical.pptx", 0, 0.21, false,
     "charts are drawn by our own chart renderer, bullets of the master's levels differ in shape, and LibreOffice "
     "shrinks normAutofit bodies to fit"},
    {"lo74-resave__openxml-sdk__typical.pptx", 0, 0.18, false,
     "bullets of the master's levels differ in shape and colour, a title is centred where LibreOffice keeps it left, "
     "and a hyperlink's run is not shown in the hyperlink colour, underlined"},
    {"lo74-resave__powertools__SlideTransitions.pptx", 1, 0.23, false,
     "the turned title's box is placed otherwise along its turn, character spacing (spc) is not in the text model, "
     "and the lower band is drawn in a darker blue"},
    {"lo74-resave__python-pptx__shp-shapes.pptx", 0, 0.07, false, kCharts},
    {"lo74-resave__shapecrawler__062_shape-adjustments.pptx", 0, 0.13, false,
     "text placement in preset shapes differs: lines break otherwise inside the presets' text rectangles, and "
     "overflowing text shows"},
    {"lo74-template__Candy.pptx", 0, 0.08, false,
     "many small text blocks whose lines break a word earlier or later than LibreOffice's"},
    {"lo74-template__Grey_Elegant.pptx", 0, 0.10, false,
     "hatched pattern fills are drawn darker, and the curved connectors' dashes shorter, than LibreOffice's"},
    {"lo74-template__Metropolis.pptx", 0, 0.03, false, kBackgroundPicture},
    {"lo74-template__Piano.ppsx", 0, 0.03, false, kBackgroundPicture},
    {"lo74-template__Yellow_Idea.pptx", 0, 0.14, false,
     "narrow text boxes break their lines a word earlier than LibreOffice's, and a title is centred where "
     "LibreOffice keeps it left"},
    {"openxml-sdk__Bug571679_Brownbag.pptx", 15, 0.61, false,
     "the drawing part its diagram's data model names is empty (we show the empty frame); LibreOffice draws the shapes "
     "of another part the slide relates, whose root is not a diagram drawing"},
    {"openxml-sdk__Bug571679_Brownbag.pptx", 0, 0.50, false,
     "a layout's striped pattern fill is drawn otherwise, and LibreOffice shrinks normAutofit titles to fit"},
    {"openxml-sdk__Chart_3D_Column_Animation.pptx", 0, 0.36, false, kCharts},
    {"openxml-sdk__O12Typical.pptx", 0, 0.62, false,
     "its chart is drawn by our own renderer, its diagram draws nothing, and the table style's first-column and band "
     "fills differ"},
    {"openxml-sdk__SmartArt_OrgChart1.pptx", 0, 0.18, false, kDiagrams},
    {"openxml-sdk__SmartArt_OrgChart1_3D.pptx", 0, 0.27, false, kDiagrams},
    {"openxml-sdk__Table_Large.pptx", 0, 0.38, false,
     "table rows grown to their text are taller than LibreOffice's, so the long table runs further down, and "
     "LibreOffice shrinks the normAutofit title"},
    {"openxml-sdk__Text_withEffects_200chars.pptx", 0, 0.18, false,
     "text effects (glow, shadow, reflection, outlines) are not in the text model"},
    {"openxml-sdk__o09_Performance_typical.pptx", 0, 0.22, false,
     "labels in small boxes are drawn smaller than LibreOffice's, charts are drawn by our own renderer, and the "
     "picture bars are scaled otherwise"},
    {"openxml-sdk__typical.pptx", 0, 0.15, false,
     "bullets of the master's levels differ in shape and colour, and a hyperlink's run is not shown in the hyperlink "
     "colour, underlined"},
    {"pgj-charts.pptx", 0, 0.37, true, kCharts},
    {"pgj-media.pptx", 0, 0.40, false,
     "the video poster is a mostly transparent PNG: we compose it over the slide, LibreOffice's PDF shows it opaque"},
    {"pgj-pictures.pptx", 0, 0.18, false,
     "SVG bytes in a part named .png are not drawn, and a picture with alpha is placed otherwise"},
    {"pgj-tables.pptx", 0, 0.14, false, kGrownRows},
    {"pgj-text.pptx", 0, 0.18, false,
     "character spacing, highlighting, outlined runs and vertical text are not in the text model"},
    {"powertools__CU019-Chart-Embedded-Xlsx-41.pptx", 0, 0.16, true, kCharts},
    {"powertools__Companies.pptx", 0, 0.19, false,
     "the background picture's fine pattern is scaled by another filter than LibreOffice's"},
    {"python-pptx__cht-chart-type.pptx", 0, 0.51, true, kCharts},
    {"python-pptx__cht-datalabels.pptx", 0, 0.15, true, kCharts},
    {"python-pptx__ph-populated-placeholders.pptx", 0, 0.08, true,
     "charts are drawn by our own renderer, and LibreOffice shows an empty media placeholder as a frame with an icon"},
    {"python-pptx__ph-unpopulated-placeholders.pptx", 5, 0.19, true,
     "LibreOffice draws the filled frames of empty picture and chart placeholders, the show does not"},
    {"python-pptx__ph-unpopulated-placeholders.pptx", 7, 0.03, true,
     "LibreOffice draws the filled frames of empty picture and chart placeholders, the show does not"},
    {"python-pptx__shp-shapes.pptx", 0, 0.08, false, kCharts},
    {"python-pptx__tbl-cell.pptx", 0, 0.14, false, "table cells: their own margins and text anchors place the text otherwise"},
    {"shapecrawler__009_table.pptx", 3, 0.23, false, "table cells: vertical text differs"},
    {"shapecrawler__009_table.pptx", 5, 0.19, true, kCharts},
    {"shapecrawler__021.pptx", 0, 0.13, true, kCharts},
    {"shapecrawler__022.pptx", 0, 0.08, false,
     "a picture in an ellipse is drawn in its rectangle, and a soft-edged shadow is not in the drawing model"},
    {"shapecrawler__024_chart.pptx", 3, 0.16, false, kCharts},
    {"shapecrawler__034.pptx", 1, 0.47, false,
     "the background's radial (circle) gradient: LibreOffice's last colour starts at an ellipse inside the slide, "
     "ours at its corners"},
    {"shapecrawler__036.pptx", 1, 0.19, false,
     "the master's Wingdings 3 bullet is drawn as a dot, the translucent gradients of the decoration shapes are drawn "
     "opaque, and LibreOffice shrinks the normAutofit body"},
    {"shapecrawler__059_crop-images.pptx", 0, 0.09, false,
     "pictures cropped outside their bounds (negative srcRect) are placed otherwise"},
    {"shapecrawler__062_shape-adjustments.pptx", 0, 0.12, false,
     "text placement in preset shapes differs: lines break otherwise inside the presets' text rectangles, and "
     "overflowing text shows"},
    {"shapecrawler__084_charts.pptx", 0, 0.22, false, kCharts},
    {"shapecrawler__autoshape-case001.pptx", 1, 0.105, false,
     "a word wider than its box is broken inside the word where LibreOffice's narrower measure fits it, and a "
     "hyperlink's run is not shown in the scheme's hyperlink colour, underlined"},
    {"shapecrawler__autoshapes-001.pptx", 2, 0.19, false,
     "a shape whose fill is a picture of the slide's corner draws nothing; text in table cells is anchored otherwise"},
};

const Exception* FindException(const std::string& deck, int slide) {
  for (const Exception& e : kExceptions)
    if (deck == e.deck && (e.slide == 0 || e.slide == slide)) return &e;
  return nullptr;
}

// ---- opening and drawing --------------------------------------------------------------------------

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

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

bool EnvOn(const char* name) {
  const char* v = std::getenv(name);
  return v && *v && std::string(v) != "0";
}

// ---- which decks ------------------------------------------------------------------------------------

/// Decks compared by default: enough for every run to look at a few kinds of slides, few enough to
/// keep the test quick. The whole corpus is compared with VL_SLIDE_FIDELITY=1.
constexpr std::size_t kSampleDecks = 6;
/// Slides of a sampled deck compared by default.
constexpr std::size_t kSampleSlides = 3;

struct Selection {
  std::vector<fs::path> decks;
  bool sampled = false;
  std::string what;  ///< for the test output
};

Selection SelectDecks(const fs::path& shared) {
  Selection s;
  std::vector<fs::path> all = vltest::CorpusPackages(shared);
  if (const char* filter = std::getenv("VL_SLIDE_DECKS"); filter && *filter) {
    std::vector<std::string> words;
    std::stringstream in(filter);
    for (std::string w; std::getline(in, w, ',');)
      if (!w.empty()) words.push_back(w);
    for (const fs::path& p : all) {
      const std::string name = p.filename().string();
      if (std::any_of(words.begin(), words.end(), [&](const std::string& w) { return name.find(w) != std::string::npos; }))
        s.decks.push_back(p);
    }
    s.what = "the decks VL_SLIDE_DECKS names";
    return s;
  }
  if (EnvOn("VL_SLIDE_FIDELITY")) {
    s.decks = all;
    s.what = "every corpus deck";
    return s;
  }
  const char* seedText = std::getenv("VL_ORACLE_SEED");
  const unsigned seed = seedText ? unsigned(std::strtoul(seedText, nullptr, 10)) : 1u;
  std::mt19937 random(seed);
  std::shuffle(all.begin(), all.end(), random);
  all.resize(std::min(all.size(), kSampleDecks));
  std::sort(all.begin(), all.end());
  s.decks = all;
  s.sampled = true;
  s.what = "a sample of " + std::to_string(all.size()) + " decks (seed " + std::to_string(seed) +
           "; VL_SLIDE_FIDELITY=1 for all)";
  return s;
}

// ---- the report ---------------------------------------------------------------------------------------

/// A TSV file under the test output folder, written anew by each run.
class Report {
 public:
  Report(const std::string& name, const std::string& header) : path_(oracles::TestOutputDir() / name), out_(path_) {
    out_ << header << '\n';
  }
  template <typename... T>
  void Row(const T&... fields) {
    bool first = true;
    ((out_ << (first ? "" : "\t") << fields, first = false), ...);
    out_ << '\n';
    out_.flush();
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
  std::ofstream out_;
};

std::string Percent(double f) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", 100 * f);
  return buf;
}

void SaveImages(const std::string& name, const QImage& actual, const QImage& expected, const QImage& difference) {
  const fs::path dir = oracles::TestOutputDir();
  actual.save(QString::fromStdString((dir / (name + "-actual.png")).string()));
  expected.save(QString::fromStdString((dir / (name + "-expected.png")).string()));
  if (!difference.isNull()) difference.save(QString::fromStdString((dir / (name + "-difference.png")).string()));
}

}  // namespace

TEST(SlideImageOracle, CorpusSlidesMatchLibreOfficeAt1280x720) {
  VL_REQUIRE_SHARED(shared);
  if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;
  const Selection selection = SelectDecks(shared);
  if (selection.decks.empty()) GTEST_SKIP() << "no deck selected (" << selection.what << ")";
  std::printf("[ slides   ] comparing %s\n", selection.what.c_str());
  const bool keepImages = EnvOn("VL_SLIDE_IMAGES");
  // LibreOffice leaves hidden slides out of its PDF unless told otherwise: decks holding any are
  // converted with them, so that every slide is compared; the others keep the plain conversion.
  std::vector<fs::path> plain, withHidden;
  std::vector<bool> hasHidden(selection.decks.size(), false);
  for (std::size_t i = 0; i < selection.decks.size(); ++i) {
    Opened o(selection.decks[i]);
    for (CPSlide* slide : o.Slides()) hasHidden[i] = hasHidden[i] || slide->GetAnimationSettings().IsHidden();
    (hasHidden[i] ? withHidden : plain).push_back(selection.decks[i]);
  }
  const oracles::Conversion plainPdfs = oracles::Convert(plain, "pdf");
  const oracles::Conversion hiddenPdfs =
      withHidden.empty() ? oracles::Conversion{}
                         : oracles::Convert(withHidden, kPdfWithHiddenSlides);
  std::vector<const oracles::Converted*> pdfs;
  for (std::size_t i = 0, p = 0, h = 0; i < selection.decks.size(); ++i)
    pdfs.push_back(hasHidden[i] ? &hiddenPdfs[h++] : &plainPdfs[p++]);
  Report tsv("slide-images.tsv", "deck\tslide\tkind\tdiffering_percent\tthreshold_percent\tstatus\treason");
  constexpr int kW = 1280, kH = 720;
  int compared = 0, failed = 0, excepted = 0;
  for (std::size_t i = 0; i < selection.decks.size(); ++i) {
    const std::string deck = selection.decks[i].filename().string();
    SCOPED_TRACE(deck);
    const oracles::Converted& pdf = *pdfs[i];
    if (!pdf.ok()) {
      // Left out by the budget, or no PDF.
      tsv.Row(deck, "-", "-", "-", "-", pdf.status == oracles::Converted::Status::kLeftOut ? "left-out" : "no-pdf",
              pdf.status == oracles::Converted::Status::kLeftOut ? "the LibreOffice budget" : "LibreOffice wrote no PDF");
      continue;
    }
    const auto pages = oracles::RenderPdf(pdf.output, kW, kH);
    const auto words = oracles::WordBoxes(pdf.output);
    std::set<int> pagesWithText;
    for (const auto& w : words) pagesWithText.insert(w.page);
    Opened o(selection.decks[i]);
    ASSERT_TRUE(o.ok) << deck;
    CPSaveToImageManager manager(kW, kH);
    std::vector<double> figures;
    std::size_t page = 0;
    for (CPSlide* slide : o.Slides()) {
      if (page >= pages.size()) break;
      if (selection.sampled && page >= kSampleSlides) break;
      const QImage expected = pages[page++];
      const int number = static_cast<int>(page);
      ASSERT_TRUE(manager.RenderSlide(slide)) << deck << " page " << number;
      const QImage actual = ToQImage(*manager.Image());
      const std::string name = fs::path(deck).stem().string() + "-slide" + std::to_string(number);
      const bool text = pagesWithText.count(number) > 0;
      const double threshold = text ? oracles::kTextThreshold : oracles::kShapeThreshold;
      const oracles::Comparison c = oracles::Compare(actual, expected);
      const bool blank = Flat(actual) && !Flat(expected);
      const Exception* exception = FindException(deck, number);
      std::string status = "ok", reason;
      if (blank && !(exception && exception->blank)) {
        status = "FAIL", reason = "only the background was drawn";
      } else if (c.fraction > threshold || blank) {
        if (exception && c.fraction <= exception->allowed) {
          status = "exception", reason = exception->reason;
        } else {
          status = "FAIL", reason = exception ? std::string("over its exception: ") + exception->reason : "";
        }
      }
      tsv.Row(deck, number, text ? "text" : "shapes", Percent(c.fraction),
              Percent(status == "exception" ? exception->allowed : threshold), status, reason);
      if (status == "FAIL") {
        ++failed;
        ADD_FAILURE() << name << ": " << Percent(c.fraction) << " % of the pixels differ (threshold "
                      << Percent(threshold) << " %)" << (reason.empty() ? "" : "; ") << reason;
      }
      if (status == "exception") ++excepted;
      if (status != "ok" || keepImages) SaveImages(name, actual, expected, c.difference);
      figures.push_back(c.fraction);
      ++compared;
    }
    if (!figures.empty())
      std::printf("[ slides   ] %s: %zu slides, worst %s %%, median %s %%\n", deck.c_str(), figures.size(),
                  Percent(*std::max_element(figures.begin(), figures.end())).c_str(), Percent(Median(figures)).c_str());
  }
  std::printf("[ slides   ] %d slides compared, %d within their exceptions, %d failing; figures in %s\n", compared,
              excepted, failed, tsv.path().c_str());
}

TEST(SlideImageOracle, FirstSlideMatchesThePackagesOwnThumbnail) {
  VL_REQUIRE_SHARED(shared);
  const Selection selection = SelectDecks(shared);
  Report tsv("slide-thumbnails.tsv", "deck\twidth\theight\tdiffering_percent\tstatus");
  int packagesWithThumbnails = 0;
  for (const fs::path& package : selection.decks) {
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
    const std::string deck = package.filename().string();
    const Exception* exception = FindException(deck, 1);
    const bool blank = Flat(actual) && !Flat(thumbnail) && !(exception && exception->blank);
    tsv.Row(deck, thumbnail.width(), thumbnail.height(), Percent(c.fraction), blank ? "FAIL blank" : "reported");
    std::printf("[ thumbnail] %s: %dx%d, %s %% differing\n", deck.c_str(), thumbnail.width(), thumbnail.height(),
                Percent(c.fraction).c_str());
    EXPECT_FALSE(blank) << package << ": only the background was drawn";
    if (EnvOn("VL_SLIDE_IMAGES"))
      SaveImages(fs::path(deck).stem().string() + "-thumbnail", actual, thumbnail.convertToFormat(QImage::Format_RGB32),
                 c.difference);
  }
  std::printf("[ thumbnail] %d packages with a thumbnail among %s; figures in %s\n", packagesWithThumbnails,
              selection.what.c_str(), tsv.path().c_str());
}
