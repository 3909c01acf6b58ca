#pragma once
// The test oracles: independent programs that this project's output is compared with.
//
// Every fidelity check goes through here, so that all of them share one LibreOffice cache, one time
// budget per test run and one set of thresholds:
//  - Convert() turns a list of files into a target format with ONE headless LibreOffice process per
//    list and target, caching results by the input's content;
//  - RenderPdf() and WordBoxes() read PDF pages with poppler's tools;
//  - Compare() and ExpectSimilar() compare two renderings pixel by pixel after a small blur;
//  - ReadThumbnail() reads the writing program's own rendering of a package's first slide;
//  - PackageWriter (PackageWriter.h) writes packages from XML text over libzip, independently of
//    platform/opc, so that a check never reads our writer with our reader.
#include <QImage>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace oracles {

namespace fs = std::filesystem;

/// Why LibreOffice checks cannot run here (no soffice on PATH, a sanitizer build), or nothing when
/// they can. Tests skip with this message: `if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;`
std::optional<std::string> LibreOfficeUnavailable();

/// What became of one input of a conversion.
struct Converted {
  enum class Status { kConverted, kFailed, kLeftOut };
  fs::path input;
  Status status = Status::kFailed;
  fs::path output;      ///< the converted file (in the cache; read it, do not change it)
  bool cached = false;  ///< taken from the cache, nothing converted
  std::string message;  ///< on failure: what went wrong, with LibreOffice's own output
  bool ok() const { return status == Status::kConverted; }
};

/// A whole conversion call.
struct Conversion {
  std::vector<Converted> files;  ///< in the order of the inputs
  int processesStarted = 0;      ///< LibreOffice processes this call started (0 or 1)
  double seconds = 0;            ///< time spent converting, charged to the run's budget
  std::vector<fs::path> leftOut; ///< inputs the budget left out
  std::string note;              ///< what the budget did, for the test output ("" when nothing)
  const Converted& operator[](std::size_t i) const { return files[i]; }
};

struct ConvertOptions {
  /// Seconds the LibreOffice process may take for the whole list before it is killed; 0 means
  /// 60 s plus 20 s per file to convert.
  double timeoutSeconds = 0;
  bool useCache = true;
};

/// Converts the files to `target` (a LibreOffice --convert-to value: "pdf", "png", "odp", "pptx",
/// "rtf", "fodt", "emf", or "ext:FilterName"). Cached inputs are served from the cache; the rest go
/// to one soffice process with a private profile. A file LibreOffice refuses, and a process that
/// times out, give kFailed with LibreOffice's output. When the run's budget would be passed, a seeded
/// sample of the files to convert is converted and the rest are kLeftOut (named in `note`, which
/// Convert also prints). Call only when LibreOfficeUnavailable() is empty.
Conversion Convert(const std::vector<fs::path>& inputs, const std::string& target, const ConvertOptions& options = {});

/// Writes `text` to `folder/name` and returns the path: hand-written fixtures (flat ODF, RTF ...).
fs::path WriteFixture(const fs::path& folder, const std::string& name, const std::string& text);

/// The run's LibreOffice budget: seconds in all (VL_ORACLE_BUDGET_SECONDS, default 480), used so far
/// by every test process of this run (they share a ledger file named by VL_ORACLE_LEDGER; without
/// it, the budget is this process's alone).
double BudgetSeconds();
double BudgetUsedSeconds();

/// Benches: whole conversions, timed, without the cache, one process per conversion.
struct Timing {
  double seconds = 0;   ///< the whole conversion, process start to exit
  double startup = 0;   ///< LibreOffice's bare start-up: converting an empty presentation, just before
  double net() const { return seconds - startup; }
  bool ok = false;
  std::string message;
};
/// Times the conversion of one file; `startup` is BareStartupSeconds() measured right before it.
Timing TimeConversion(const fs::path& input, const std::string& target);
/// One conversion of an empty presentation, over the benches' profile (made and warmed once).
double BareStartupSeconds();

/// PDF pages as images, through pdftoppm, each scaled to exactly width x height pixels (height 0:
/// keep the page's aspect). firstPage/lastPage are 1-based; 0 means all pages.
std::vector<QImage> RenderPdf(const fs::path& pdf, int width, int height = 0, int firstPage = 0, int lastPage = 0);

/// A word of a PDF page and its box in points, from pdftotext -bbox.
struct Word {
  int page = 0;  ///< 1-based
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  std::string text;
};
struct PdfPage {
  double width = 0, height = 0;  ///< in points
};
std::vector<Word> WordBoxes(const fs::path& pdf, std::vector<PdfPage>* pages = nullptr);

/// The rendering comparison. Both images are blurred by a 1-pixel box blur (3 x 3 mean); a pixel
/// differs when any colour channel differs by more than 24/255. The images must be of one size.
struct Comparison {
  double fraction = 1;  ///< differing pixels / all pixels (1 when the sizes differ)
  long differing = 0;
  QImage difference;    ///< differing pixels red over a faded copy of the expected image
  std::string message;  ///< "" or why nothing was compared (sizes differ, an image is empty)
};
Comparison Compare(const QImage& actual, const QImage& expected);

/// Thresholds, binding on every check: the fraction of differing pixels a slide may have. A case that
/// needs more says why beside its figure.
inline constexpr double kShapeThreshold = 0.02;  ///< slides with shapes only
inline constexpr double kTextThreshold = 0.06;   ///< slides with text

/// Compares and, above `threshold`, writes actual, expected and difference images into
/// TestOutputDir()/name-*.png; the returned text says the fraction and where the images are ("" when
/// within the threshold). Use as `EXPECT_EQ(oracles::ExpectSimilar(...), "")`.
std::string ExpectSimilar(const QImage& actual, const QImage& expected, double threshold, const std::string& name);

/// Where failing comparisons leave their images: VL_TEST_OUTPUT_DIR when set, else the build's
/// test-output folder (`build/<preset>/test-output`). Created on demand.
fs::path TestOutputDir();

/// docProps/thumbnail.jpeg of a package (read with libzip), or a null image when it has none.
QImage ReadThumbnail(const fs::path& package);

/// An image painted white where it is transparent (LibreOffice's PNGs have transparent margins).
QImage OnWhite(const QImage& image);

}  // namespace oracles
