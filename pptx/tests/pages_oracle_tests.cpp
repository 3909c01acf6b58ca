// The page items against LibreOffice, through the oracle harness: every saved file opens there with
// the original's slides (its PDF has the visible ones, its ODP as many slides and hidden slides as
// the original's ODP), and the backgrounds of copies of our saved files render as those of copies of
// the originals, both with every shape tree emptied.
//
// The packages: a deck written here (solid, gradient, pattern, picture and theme-reference
// backgrounds, of the slide, its layout or its master; a hidden slide; accent1 FF0000; a layout
// with a blue background) and a fixed sample of the corpus (those with notable backgrounds or hidden
// slides, and every 16th of the rest), so that the conversions stay a small part of the run's
// LibreOffice budget.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <set>

#include "document/CPColorScheme.h"
#include "platform/com/HResult.h"
#include "pptx/PackageIO.h"
#include "pptx/tests/PageFacts.h"
#include "pptx/tests/StandInPages.h"
#include "tests/oracles/Oracles.h"
#include "tests/oracles/PackageWriter.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;
using namespace pagefacts;

namespace {

// ---- the deck written here ------------------------------------------------------------------------

const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
// Starts with a space so that it can follow an element name directly.
const std::string kNs = " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
                        " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
                        " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
// A prefix that callers complete, for example with "slide+xml". The theme's content type lies
// outside it and is written in full in WriteDeck.
const std::string kCt = "application/vnd.openxmlformats-officedocument.presentationml.";
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// Unlike a whole p:cSld, this is only the tree, because a p:bg has to come before it inside the
// same p:cSld.
const std::string kTree = "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
                          "<p:grpSpPr/></p:spTree>";
const std::string kClrMap = "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" accent2=\"accent2\" "
                            "accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" "
                            "folHlink=\"folHlink\"/>";

// Builds a relationships part from triples of id, short type and target; the short type is
// appended to kRel, so "slide" becomes the full type URI. Values go in unescaped and must not
// contain quotes, ampersands or angle brackets.
std::string Rels(const std::vector<std::array<std::string, 3>>& rels) {
  std::string x = kHead + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const auto& [id, type, target] : rels)
    x += "<Relationship Id=\"" + id + "\" Type=\"" + kRel + type + "\" Target=\"" + target + "\"/>";
  return x + "</Relationships>";
}

std::string Solid(const std::string& rgb) { return "<a:solidFill><a:srgbClr val=\"" + rgb + "\"/></a:solidFill>"; }
// The a:effectLst after the fill follows the schema's order for p:bgPr. The fill may be any
// DrawingML fill element as text, such as the result of Solid.
std::string BgPr(const std::string& fill) { return "<p:bg><p:bgPr>" + fill + "<a:effectLst/></p:bgPr></p:bg>"; }

std::string Theme() {
  auto c = [](const char* n, const char* v) { return std::string("<a:") + n + "><a:srgbClr val=\"" + v + "\"/></a:" + n + ">"; };
  // phClr stands for the colour that the referring element supplies. The master's p:bgRef with
  // accent2 therefore runs from 2E8B57 to white. The angle is in 60000ths of a degree, so 5400000
  // is 90 degrees, from top to bottom.
  const std::string grad = "<a:gradFill rotWithShape=\"1\"><a:gsLst><a:gs pos=\"0\"><a:schemeClr val=\"phClr\"/></a:gs>"
                           "<a:gs pos=\"100000\"><a:srgbClr val=\"FFFFFF\"/></a:gs></a:gsLst><a:lin ang=\"5400000\" scaled=\"0\"/>"
                           "</a:gradFill>";
  const std::string line = "<a:ln w=\"9525\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>";
  // A p:bgRef idx counts from 1001 into a:bgFillStyleLst: 1001 is the solid fill and 1002 the
  // first gradient. Reordering that list would change the backgrounds of the master and of slide
  // 7.
  return kHead + "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Pages\"><a:themeElements>"
         "<a:clrScheme name=\"Pages\">" + c("dk1", "000000") + c("lt1", "FFFFFF") + c("dk2", "1F497D") + c("lt2", "EEECE1") +
         c("accent1", "FF0000") + c("accent2", "2E8B57") + c("accent3", "9BBB59") + c("accent4", "8064A2") +
         c("accent5", "4BACC6") + c("accent6", "F79646") + c("hlink", "0000FF") + c("folHlink", "800080") +
         "</a:clrScheme><a:fontScheme name=\"Pages\"><a:majorFont><a:latin typeface=\"Liberation Sans\"/><a:ea typeface=\"\"/>"
         "<a:cs typeface=\"\"/></a:majorFont><a:minorFont><a:latin typeface=\"Liberation Sans\"/><a:ea typeface=\"\"/>"
         "<a:cs typeface=\"\"/></a:minorFont></a:fontScheme><a:fmtScheme name=\"Pages\"><a:fillStyleLst>"
         "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>" + grad + grad + "</a:fillStyleLst><a:lnStyleLst>" + line +
         line + line + "</a:lnStyleLst><a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle>"
         "<a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst><a:bgFillStyleLst>"
         "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>" + grad + grad +
         "</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>";
}

/// A picture of four coloured quarters, as PNG bytes.
std::string QuarterPicture() {
  // A new QImage has uninitialised pixels; the four 32 x 24 rectangles cover the full 64 x 48, so
  // no clearing is needed.
  QImage image(64, 48, QImage::Format_RGB32);
  QPainter p(&image);
  p.fillRect(0, 0, 32, 24, QColor(200, 30, 30));
  p.fillRect(32, 0, 32, 24, QColor(30, 160, 30));
  p.fillRect(0, 24, 32, 24, QColor(30, 30, 200));
  p.fillRect(32, 24, 32, 24, QColor(230, 200, 40));
  // Ends painting before the image is encoded, so that the painter is no longer active on it.
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  // The size is passed explicitly because PNG data contains zero bytes, at which a string built
  // from the pointer alone would end.
  return std::string(bytes.constData(), std::size_t(bytes.size()));
}

struct DeckSlide {
  // Counted from 1, like the layout part names; WriteDeck puts it straight into the relationship
  // target.
  int layout;          // 1 plain, 2 blue, 3 pattern
  std::string bg;      // the slide's own p:bg ("" none)
  bool hidden = false;
  // Adds the relationship rId2 to the image. It must be set for a `bg` that embeds rId2, or the
  // reference would point nowhere.
  bool picture = false;
};

// The position decides the slide number: entry i becomes slide i + 1. The background test also
// indexes this list by PDF page, so the order here and in the deck must stay the same.
const std::vector<DeckSlide>& DeckSlides() {
  static const std::vector<DeckSlide> slides = {
      {1, ""},  // the master's p:bgRef 1002 (the theme's gradient in accent2)
      {2, ""},  // the layout's blue
      {1, BgPr(Solid("FF8000"))},
      {1, BgPr("<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FFFF00\"/></a:gs><a:gs pos=\"100000\"><a:srgbClr "
               "val=\"008080\"/></a:gs></a:gsLst><a:lin ang=\"0\" scaled=\"0\"/></a:gradFill>")},
      {1, BgPr("<a:pattFill prst=\"smCheck\"><a:fgClr><a:srgbClr val=\"808080\"/></a:fgClr><a:bgClr><a:srgbClr val=\"C0C0C0\"/>"
               "</a:bgClr></a:pattFill>")},
      {1, BgPr("<a:blipFill><a:blip r:embed=\"rId2\"/><a:stretch><a:fillRect/></a:stretch></a:blipFill>"), false, true},
      {1, "<p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"accent1\"/></p:bgRef></p:bg>"},  // red, from the theme
      {2, BgPr(Solid("00FFFF")), true},
      {3, ""},  // the layout's pattern
  };
  return slides;
}

// Writes each part together with its relationships and content type. The ids in the XML and in the
// Rels calls are matched by hand, so a change to one needs the same change in the other.
bool WriteDeck(const fs::path& file, std::string* error) {
  oracles::PackageWriter w;
  // Defaults go by file extension. The XML parts with a type of their own get an override by part
  // name, since "xml" alone says only application/xml.
  w.AddDefault("rels", "application/vnd.openxmlformats-package.relationships+xml");
  w.AddDefault("xml", "application/xml");
  w.AddDefault("png", "image/png");
  w.AddOverride("/ppt/presentation.xml", kCt + "presentation.main+xml");
  w.AddOverride("/ppt/slideMasters/slideMaster1.xml", kCt + "slideMaster+xml");
  w.AddOverride("/ppt/theme/theme1.xml", "application/vnd.openxmlformats-officedocument.theme+xml");
  w.Add("_rels/.rels", Rels({{"rId1", "officeDocument", "ppt/presentation.xml"}}));
  const auto& slides = DeckSlides();
  std::vector<std::array<std::string, 3>> presRels = {{"rId1", "slideMaster", "slideMasters/slideMaster1.xml"},
                                                      {"rId2", "theme", "theme/theme1.xml"}};
  std::string ids;
  // For the hidden slide, i = 7, this gives slide8.xml, rId17 and slide id 263. Starting at rId10
  // keeps clear of the master's and the theme's ids.
  for (std::size_t i = 0; i < slides.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    presRels.push_back({"rId" + std::to_string(i + 10), "slide", "slides/slide" + n + ".xml"});
    ids += "<p:sldId id=\"" + std::to_string(256 + i) + "\" r:id=\"rId" + std::to_string(i + 10) + "\"/>";
  }
  w.Add("ppt/_rels/presentation.xml.rels", Rels(presRels));
  w.Add("ppt/presentation.xml", kHead + "<p:presentation" + kNs + "><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" "
        "r:id=\"rId1\"/></p:sldMasterIdLst><p:sldIdLst>" + ids + "</p:sldIdLst><p:sldSz cx=\"9144000\" cy=\"6858000\"/>"
        "<p:notesSz cx=\"6858000\" cy=\"9144000\"/></p:presentation>");
  w.Add("ppt/theme/theme1.xml", Theme());
  w.Add("ppt/slideMasters/slideMaster1.xml",
        kHead + "<p:sldMaster" + kNs + "><p:cSld><p:bg><p:bgRef idx=\"1002\"><a:schemeClr val=\"accent2\"/></p:bgRef></p:bg>" +
            kTree + "</p:cSld>" + kClrMap + "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/>"
            "<p:sldLayoutId id=\"2147483650\" r:id=\"rId2\"/><p:sldLayoutId id=\"2147483651\" r:id=\"rId3\"/></p:sldLayoutIdLst>"
            "</p:sldMaster>");
  // rId1 to rId3 must match the p:sldLayoutIdLst above. The theme is found by its relationship
  // type, so its id only has to be unused.
  w.Add("ppt/slideMasters/_rels/slideMaster1.xml.rels",
        Rels({{"rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"},
              {"rId2", "slideLayout", "../slideLayouts/slideLayout2.xml"},
              {"rId3", "slideLayout", "../slideLayouts/slideLayout3.xml"},
              {"rId4", "theme", "../theme/theme1.xml"}}));
  // Indexed by layout number minus one. The first is empty, so slides on layout 1 without a
  // background of their own fall through to the master's.
  const std::string layoutBg[] = {"", BgPr(Solid("0000FF")),
                                  BgPr("<a:pattFill prst=\"wdDnDiag\"><a:fgClr><a:srgbClr val=\"000080\"/></a:fgClr><a:bgClr>"
                                       "<a:srgbClr val=\"FFFFFF\"/></a:bgClr></a:pattFill>")};
  const char* layoutType[] = {"blank", "titleOnly", "obj"};
  for (int l = 1; l <= 3; ++l) {
    const std::string n = std::to_string(l);
    w.AddOverride("/ppt/slideLayouts/slideLayout" + n + ".xml", kCt + "slideLayout+xml");
    w.Add("ppt/slideLayouts/slideLayout" + n + ".xml", kHead + "<p:sldLayout" + kNs + " type=\"" + layoutType[l - 1] +
                                                             "\" preserve=\"1\"><p:cSld>" + layoutBg[l - 1] + kTree +
                                                             "</p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>");
    w.Add("ppt/slideLayouts/_rels/slideLayout" + n + ".xml.rels", Rels({{"rId1", "slideMaster", "../slideMasters/slideMaster1.xml"}}));
  }
  // Stored once for the deck; only slide 6, the one with `picture` set, gets a relationship to it.
  w.Add("ppt/media/image1.png", QuarterPicture());
  for (std::size_t i = 0; i < slides.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    const DeckSlide& s = slides[i];
    w.AddOverride("/ppt/slides/slide" + n + ".xml", kCt + "slide+xml");
    w.Add("ppt/slides/slide" + n + ".xml", kHead + "<p:sld" + kNs + (s.hidden ? " show=\"0\"" : "") + "><p:cSld>" + s.bg + kTree +
                                               "</p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>");
    std::vector<std::array<std::string, 3>> rels = {{"rId1", "slideLayout", "../slideLayouts/slideLayout" + std::to_string(s.layout) + ".xml"}};
    // The id has to be rId2, the one named by r:embed in that slide's blip fill.
    if (s.picture) rels.push_back({"rId2", "image", "../media/image1.png"});
    w.Add("ppt/slides/_rels/slide" + n + ".xml.rels", Rels(rels));
  }
  return w.Write(file, error);
}

// ---- the checks -----------------------------------------------------------------------------------

std::string SavedName(const fs::path& file, const std::string& stem) {
  std::string ext = file.extension().string();
  // Lower case first, so that the test for a final m also catches ".PPTM". The cast to unsigned
  // char matters because std::tolower is undefined for negative values.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  // A five-character extension ending in m gets an x instead: ".pptm" becomes ".pptx", while
  // ".pptx" stays as it is.
  if (ext.size() == 5 && ext.back() == 'm') ext.back() = 'x';
  return stem + ext;
}

/// Opens and saves through the real pages; "" or what went wrong.
std::string OpenAndSave(const fs::path& in, const fs::path& out) {
  // A new fixture for each call, so that no document is loaded into one that already holds another
  // package.
  pptxtest::DocFixture fx;
  msoxie::RunReport report;
  if (!msoxie::LoadPresentation(&fx.site, in, &report)) return "open: " + report.error;
  com::IoStatus status;
  if (!msoxie::SavePresentation(&fx.site, out, &status, &report)) return "save: " + report.error;
  return "";
}

// Returns whatever the script prints, with its error stream merged in; the callers expect "", so
// any output counts as a failure. The paths are quoted but `options` is not, because it carries
// several flags that the shell must split.
std::string Copy(const fs::path& in, const fs::path& out, const std::string& options) {
  const fs::path script = vltest::SourceDir() / "pptx" / "tests" / "pages_copy.py";
  return pptxtest::RunCommand("python3 " + pptxtest::Quote(script.string()) + " " + pptxtest::Quote(in.string()) + " " +
                              pptxtest::Quote(out.string()) + " " + options + " 2>&1");
}

int PdfPages(const fs::path& pdf) {
  const std::string info = pptxtest::RunCommand("pdfinfo " + pptxtest::Quote(pdf.string()) + " 2>/dev/null");
  // "Pages:" has six characters and atoi skips the blanks after it, so "Pages:   8" gives 8.
  // Without that line the result is -1, which can't equal a count of visible slides.
  const auto at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

/// The slides of an ODP and how many of them are hidden.
std::pair<int, int> OdpSlides(const fs::path& odp, const fs::path& dir) {
  // Each call writes the same content.xml in `dir`, so the counts are taken before returning and a
  // later call may overwrite the file.
  const fs::path content = pptxtest::WriteFile(dir / "content.xml", pptxtest::Entry(odp, "content.xml"));
  // Matching by local-name() avoids having to declare prefixes for the query. The namespace test
  // keeps to the drawing namespace's page elements.
  const std::string pages = "//*[local-name()='page' and namespace-uri()='urn:oasis:names:tc:opendocument:xmlns:drawing:1.0']";
  // Hidden is a property of the page's style in ODF, not of the page, so this collects the names
  // of the styles that hide.
  const std::string hiddenStyles = "//*[local-name()='style'][*[local-name()='drawing-page-properties']/@*[local-name()='visibility']='hidden']/@*[local-name()='name']";
  // In XPath, = between an attribute and a node set is true if any node matches, so a page counts
  // as hidden when its style name is among those collected.
  const auto v = pptxtest::XPaths(content, {"count(" + pages + ")", "count(" + pages + "[@*[local-name()='style-name'] = " + hiddenStyles + "])"});
  return {std::atoi(v[0].c_str()), std::atoi(v[1].c_str())};
}

/// The mean colour of a 5 x 5 box around a point of an image.
QColor Mean(const QImage& image, int x, int y) {
  // Averaging a box evens out fine patterns and small shifts between two renderings, which single
  // pixels would report as differences.
  long r = 0, g = 0, b = 0, n = 0;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      // Points beyond the edge are clamped to it, so n is 25 even in a corner, with edge pixels
      // counted more than once.
      const int px = std::clamp(x + dx, 0, image.width() - 1), py = std::clamp(y + dy, 0, image.height() - 1);
      const QRgb c = image.pixel(px, py);
      r += qRed(c), g += qGreen(c), b += qBlue(c), ++n;
    }
  return QColor(int(r / n), int(g / n), int(b / n));
}

/// The nine points of a page (at 1/6, 1/2 and 5/6 of each side) where two renderings differ by more
/// than 12 of 255 in a channel, as text ("" when they agree).
std::string NinePoints(const QImage& ours, const QImage& theirs) {
  // With different sizes the same coordinates would fall on different parts of the page, so no
  // points are compared.
  if (ours.size() != theirs.size()) return "the pages differ in size";
  std::string out;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      // For the 240 x 180 pages used here, x is 40, 120 and 200 and y is 30, 90 and 150.
      const int x = ours.width() * (2 * i + 1) / 6, y = ours.height() * (2 * j + 1) / 6;
      const QColor a = Mean(ours, x, y), b = Mean(theirs, x, y);
      // One channel is enough to report a point. A difference of exactly 12 still passes; 13 does
      // not.
      if (std::abs(a.red() - b.red()) > 12 || std::abs(a.green() - b.green()) > 12 || std::abs(a.blue() - b.blue()) > 12)
        out += " (" + std::to_string(x) + "," + std::to_string(y) + ") ours " + a.name().toStdString() + " theirs " +
               b.name().toStdString();
    }
  return out;
}

/// A background worth rendering: anything but none and plain white.
bool Notable(const std::string& bg) {
  // The comparison is by exact text, which is why white is listed with upper and lower case
  // digits. Any description not listed counts as notable.
  static const std::set<std::string> plain = {"", "bgRef:1001:schemeClr=bg1", "bgPr:solidFill:srgbClr=FFFFFF",
                                              "bgPr:solidFill:srgbClr=ffffff", "bgPr:solidFill:schemeClr=bg1",
                                              "bgPr:solidFill:schemeClr=lt1"};
  return !plain.count(bg);
}

/// Pages whose backgrounds are known to render differently, with why: theme background styles
/// (p:bgRef 1002 and 1003) whose colours carry shade and satMod modifiers, or whose picture carries
/// a:duotone; these go through the DrawingML fill layer, which draws them otherwise.
struct KnownDifference {
  // The file name alone, without a folder, because Known compares it with filename().
  const char* package;
  std::set<int> slides;  // 1-based
  const char* why;
};
const std::vector<KnownDifference>& KnownDifferences() {
  static const std::vector<KnownDifference> known = {
      {"openxml-sdk__Bug571679_Brownbag.pptx", {3, 8}, "layout p:bgRef 1003: a tiled picture with a:duotone (shade, satMod)"},
      {"powertools__Companies.pptx", {2}, "layout p:bgRef 1002: a gradient of phClr with shade and satMod"},
      {"powertools__Contoso.pptx", {1}, "layout p:bgRef 1003: a tiled picture with a:duotone (tint, shade, satMod)"},
  };
  return known;
}
// The result points into the static list and stays valid for the whole run; it is null when the
// slide should be compared. `slide` counts from 1.
const KnownDifference* Known(const fs::path& package, int slide) {
  for (const auto& k : KnownDifferences())
    if (package.filename() == k.package && k.slides.count(slide)) return &k;
  return nullptr;
}

struct Case {
  // `saved` is empty if opening or saving failed. setupError_ is then set too, and SetUp stops
  // each test before it could use the path.
  fs::path original, saved;
  // Read from the original, not from the saved file, so the counts below are what the saved file
  // is measured against.
  std::vector<SlideFacts> facts;
  bool backgrounds = false;  // rendered
  // Each slide that is not hidden adds one: the deck's nine slides give 8 visible and 1 hidden.
  int visible() const {
    int n = 0;
    for (const auto& f : facts) n += !f.slide.hidden();
    return n;
  }
  int hidden() const { return int(facts.size()) - visible(); }
};

constexpr std::size_t kEvery = 16;        // every 16th corpus package for the counts
constexpr std::size_t kMaxRendered = 8;   // corpus packages with notable backgrounds
constexpr std::size_t kMaxHidden = 4;     // corpus packages with hidden slides

// The packages are opened and saved once for the whole suite, and the tests share the results
// through the static members. The tests only read cases_, so they can run in any order.
class PagesOracle : public ::testing::Test {
protected:
  // A skip is not raised here: returning early leaves cases_ null, and SetUp turns that into a
  // skip for each test.
  static void SetUpTestSuite() {
    if (oracles::LibreOfficeUnavailable() || !vltest::HaveProgram("xmllint") || !vltest::HaveProgram("unzip") ||
        !vltest::HaveProgram("pdfinfo") || !vltest::HaveProgram("python3"))
      return;
    dir_ = vltest::TempDir("pages-oracle");
    // Allocated only after the tools were found, so a non-null pointer also tells SetUp that they
    // are present.
    cases_ = new std::vector<Case>;
    Case deck;
    deck.original = dir_ / "deck.pptx";
    std::string error;
    // On failure cases_ exists but is empty. SetUp then fails on setupError_, which keeps the
    // tests from calling front() on an empty vector.
    if (!WriteDeck(deck.original, &error)) {
      setupError_ = "the deck: " + error;
      return;
    }
    deck.backgrounds = true;
    // The deck must stay the first case, since two tests take it from cases_->front(). Its facts
    // are still empty and are read in the loop below.
    cases_->push_back(deck);
    if (auto shared = vltest::SharedDir()) {
      std::size_t rendered = 0, hidden = 0, i = 0;
      for (const auto& file : vltest::CorpusPackages(*shared)) {
        const Package pkg(file, dir_ / "pkg");
        Case c;
        c.original = file;
        c.facts = ReadSlides(pkg);
        bool notable = false;
        // A notable background on the slide, its layout or its master is enough, as any of them
        // may be the one drawn.
        for (const auto& f : c.facts)
          notable = notable || Notable(f.slide.background) || Notable(f.layout.background) || Notable(f.master.background);
        // The order of the conditions matters: i++ runs only when the first two are false, so it
        // counts just the remaining packages and takes numbers 0, 16, 32 and so on.
        const bool take = (notable && rendered < kMaxRendered) || (c.hidden() > 0 && hidden < kMaxHidden) || i++ % kEvery == 0;
        if (!take || c.facts.empty()) continue;
        // A notable package beyond the limit may still be taken for its hidden slides or by the
        // count; it is then converted but its backgrounds are not rendered.
        c.backgrounds = notable && rendered < kMaxRendered;
        rendered += c.backgrounds;
        // Counts every chosen package with hidden slides, whichever condition chose it, so
        // packages taken for their backgrounds also use up this limit.
        hidden += c.hidden() > 0;
        cases_->push_back(std::move(c));
      }
    }
    for (std::size_t k = 0; k < cases_->size(); ++k) {
      Case& c = (*cases_)[k];
      // Only the deck gets here without facts, because corpus packages without slides were passed
      // over above.
      if (c.facts.empty()) c.facts = ReadSlides(Package(c.original, dir_ / "pkg"));
      // The index keeps the names apart, since the extension is all that SavedName takes from the
      // original: saved0.pptx, saved1.pptx and so on.
      c.saved = dir_ / SavedName(c.original, "saved" + std::to_string(k));
      if (std::string why = OpenAndSave(c.original, c.saved); !why.empty()) {
        // Failures are gathered rather than ending the loop, so that one run names every package
        // that could not be opened or saved.
        setupError_ += c.original.filename().string() + ": " + why + "\n";
        c.saved.clear();
      }
    }
  }
  static void TearDownTestSuite() {
    delete cases_;
    cases_ = nullptr;
  }
  // The order gives the right reason: LibreOffice first, then the other tools, then real failures.
  // A fatal assertion in SetUp keeps the test body from running.
  void SetUp() override {
    if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;
    if (!cases_) GTEST_SKIP() << "xmllint, unzip, pdfinfo or python3 missing";
    ASSERT_EQ(setupError_, "");
  }
  static inline fs::path dir_;
  static inline std::vector<Case>* cases_ = nullptr;
  static inline std::string setupError_;
};

TEST_F(PagesOracle, LibreOfficeOpensEverySavedFileWithTheOriginalsSlides) {
  // `pdfs` has one entry per case but `odps` has two, the original at 2k and the saved file at 2k
  // + 1; the loop below relies on this.
  std::vector<fs::path> pdfs, odps;
  for (const auto& c : *cases_) {
    pdfs.push_back(c.saved);
    odps.push_back(c.original);
    odps.push_back(c.saved);
  }
  const oracles::Conversion pdf = oracles::Convert(pdfs, "pdf");
  const oracles::Conversion odp = oracles::Convert(odps, "odp");
  int checked = 0;
  for (std::size_t k = 0; k < cases_->size(); ++k) {
    const Case& c = (*cases_)[k];
    SCOPED_TRACE(c.original.filename().string());
    // LibreOffice writes no PDF for a deck whose slides are all hidden.
    if (pdf[k].status != oracles::Converted::Status::kLeftOut && c.visible() > 0) {
      ASSERT_TRUE(pdf[k].ok()) << pdf[k].message;
      EXPECT_EQ(PdfPages(pdf[k].output), c.visible());
      ++checked;
    }
    // The original is converted as well because LibreOffice's own reading of it is the yardstick
    // for the number of hidden slides.
    const auto& a = odp[2 * k];
    const auto& b = odp[2 * k + 1];
    if (a.status == oracles::Converted::Status::kLeftOut || b.status == oracles::Converted::Status::kLeftOut) continue;
    ASSERT_TRUE(a.ok()) << a.message;
    ASSERT_TRUE(b.ok()) << b.message;
    const auto theirs = OdpSlides(a.output, dir_), ours = OdpSlides(b.output, dir_);
    EXPECT_EQ(ours.first, theirs.first);
    EXPECT_EQ(ours.second, theirs.second) << "hidden slides";
    // Comparing the two ODPs would not notice a slide missing from both, so the count is also held
    // against the slides read from the original package.
    EXPECT_EQ(ours.first, int(c.facts.size()));
    ++checked;
  }
  if (!pdf.note.empty() || !odp.note.empty()) std::cout << "[pages] " << pdf.note << " " << odp.note << "\n";
  // Conversions that were left out are skipped without failing, so this keeps the test from
  // passing when nothing at all was compared.
  EXPECT_GT(checked, 0);
}

TEST_F(PagesOracle, BackgroundsRenderAsTheOriginalsWithoutShapes) {
  // Both sides with every slide shown and without shapes, so that only the backgrounds are drawn.
  std::vector<fs::path> copies;
  // Not every case is rendered, so the index into the results is not the index into cases_. `of`
  // keeps the case for each pair of copies.
  std::vector<const Case*> of;
  for (std::size_t k = 0; k < cases_->size(); ++k) {
    const Case& c = (*cases_)[k];
    if (!c.backgrounds) continue;
    const fs::path theirs = dir_ / ("bare" + std::to_string(k) + ".pptx");
    const fs::path ours = dir_ / ("shown" + std::to_string(k) + c.saved.extension().string());
    // Showing hidden slides gives every slide a PDF page, so page i belongs to facts[i]. Otherwise
    // the pages after a hidden slide would be matched with the wrong facts.
    ASSERT_EQ(Copy(c.original, theirs, "--empty-shapes --show-hidden"), "");
    ASSERT_EQ(Copy(c.saved, ours, "--empty-shapes --show-hidden"), "");
    copies.push_back(theirs);
    copies.push_back(ours);
    of.push_back(&c);
  }
  const oracles::Conversion pdf = oracles::Convert(copies, "pdf");
  int pages = 0;
  for (std::size_t k = 0; k < of.size(); ++k) {
    SCOPED_TRACE(of[k]->original.filename().string());
    // The originals come first in each pair here, whereas NinePoints takes ours first.
    const auto& theirs = pdf[2 * k];
    const auto& ours = pdf[2 * k + 1];
    if (theirs.status == oracles::Converted::Status::kLeftOut || ours.status == oracles::Converted::Status::kLeftOut) continue;
    ASSERT_TRUE(theirs.ok()) << theirs.message;
    ASSERT_TRUE(ours.ok()) << ours.message;
    // One size for both: the model keeps the slide size in whole points, so a size of fractional
    // points comes back a little different.
    const auto a = oracles::RenderPdf(ours.output, 240, 180), b = oracles::RenderPdf(theirs.output, 240, 180);
    // Has to hold before the loop, which indexes facts by page; the next check does the same for
    // the second rendering.
    ASSERT_EQ(a.size(), of[k]->facts.size());
    ASSERT_EQ(b.size(), a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      // Both pages are put on white and into the same pixel format, so that transparent areas
      // compare as the white paper they would show.
      const QImage x = oracles::OnWhite(a[i]).convertToFormat(QImage::Format_RGB32);
      const QImage y = oracles::OnWhite(b[i]).convertToFormat(QImage::Format_RGB32);
      if (const KnownDifference* known = Known(of[k]->original, int(i) + 1)) {
        // Listed pages are reported but not added to `pages`, which counts only real comparisons.
        std::cout << "[pages] " << known->package << " slide " << i + 1 << " not compared: " << known->why << "\n";
        continue;
      }
      EXPECT_EQ(NinePoints(x, y), "") << "slide " << i + 1 << " background " << of[k]->facts[i].slide.background
                                      << " layout " << of[k]->facts[i].layout.background << " master "
                                      << of[k]->facts[i].master.background;
      ++pages;
      // The deck's layout background stays blue on its slides after the save.
      if (of[k] == &cases_->front() && DeckSlides()[i].layout == 2 && DeckSlides()[i].bg.empty()) {
        // Agreement with the original's rendering would not show both being wrong, so the colour
        // itself is tested, with the same slack of 12 around 0000FF. This applies to slide 2
        // alone, as slide 8 has the blue layout but its own background.
        const QColor c = Mean(x, x.width() / 2, x.height() / 2);
        EXPECT_TRUE(c.red() < 13 && c.green() < 13 && c.blue() > 242) << c.name().toStdString();
      }
    }
  }
  if (!pdf.note.empty()) std::cout << "[pages] " << pdf.note << "\n";
  EXPECT_GT(pages, 0);
}

TEST_F(PagesOracle, AThemesAccentReachesTheSchemeAndTheSavedTheme) {
  const Case& deck = cases_->front();
  pptxtest::DocFixture fx;
  msoxie::RunReport report;
  ASSERT_TRUE(msoxie::LoadPresentation(&fx.site, deck.original, &report)) << report.error;
  ASSERT_FALSE(fx.Masters().empty());
  // Entries that have a master of their own are passed over; the one without is the master whose
  // colour scheme is checked.
  CPSlide* master = nullptr;
  for (CPSlide* m : fx.Masters())
    if (!m->GetMaster()) master = m;
  ASSERT_NE(master, nullptr);
  // A COLORREF holds red in its lowest byte, so the theme's FF0000 appears as 0x0000FF.
  EXPECT_EQ(master->GetEffectiveColorScheme().GetColor(4), 0x0000FFu) << "entry 4 red (COLORREF)";
  EXPECT_EQ(master->GetEffectiveColorScheme().GetColor(0), 0xFFFFFFu);
  // The saved theme's accent1, as sRGB or as scRGB.
  const Package saved(deck.saved, dir_ / "accent");
  // Follows the relationships from the main part to the master and on to its theme, so the test
  // doesn't depend on how the writer names its parts.
  const std::string themePart = saved.FirstOf(saved.FirstOf(saved.MainPart(), "slideMaster"), "theme");
  ASSERT_FALSE(themePart.empty());
  const fs::path theme = saved.File(themePart);
  // The final step takes whichever element holds the colour, since the two accepted forms differ
  // in element name and attributes.
  const std::string a1 = "//" + L("clrScheme") + "/" + L("accent1") + "/*";
  const auto v = pptxtest::XPaths(theme, {"local-name(" + a1 + ")", "string(" + a1 + "/@val)", "string(" + a1 + "/@r)",
                                          "string(" + a1 + "/@g)", "string(" + a1 + "/@b)"});
  // Red is "FF0000" in the first form. In the second each channel is in thousandths of a percent,
  // so full red is 100000 0 0. Attributes that a form lacks come back as empty strings, so each
  // branch reads only its own.
  if (v[0] == "srgbClr")
    EXPECT_EQ(v[1], "FF0000");
  else
    EXPECT_EQ(v[0] + " " + v[2] + " " + v[3] + " " + v[4], "scrgbClr 100000 0 0");
}

}  // namespace
