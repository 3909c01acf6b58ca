// Every EMF and WMF picture in the shared corpus, and LibreOffice's own EMF+ and WMF exports of
// five corpus slides, play and look like LibreOffice's rendering of them: it converts each list to
// PNG in one call, we render each at the same size, and the oracles' comparison stays under the
// threshold. The OLE icon of the corpus shows without a black box.
#include <gtest/gtest.h>

#include <zip.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/gfx/emf/MetafilePlayer.h"
#include "platform/gfx/emf/tests/MetafileBuilder.h"
#include "platform/gfx/emf/tests/PlayerTestSupport.h"
#include "tests/oracles/Oracles.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;
using emftest::Bytes;

namespace {

// Compared through the oracles' rendering comparison; a picture may differ as much as a slide with
// text (pictures carry text), unless it is listed below with its reason.
constexpr double kMaxDiffering = oracles::kTextThreshold;

// Pictures where the reference reads the file differently, with the bound that still holds.
struct KnownDifference {
  const char* name;
  double maxDiffering;
  const char* why;
};
constexpr const char* kAliased =
    "thin aliased lines and small text placed by our metrics, against the reference's smoothed "
    "rendering: the blur of the comparison absorbs a one-pixel fringe, not a hairline drawn a pixel off";
constexpr const char* kGlyphs =
    "mostly small text: the two programs' glyph rasterisers differ at the edges of nearly every glyph by more "
    "than the comparison's tolerance, while the shapes, the places and the colours agree";
constexpr const char* kIcon =
    "an OLE icon over its caption: the caption's small text (glyph edges) and the icon's bitmap, which both "
    "programs scale smoothly but not alike";
constexpr const char* kOwnExport =
    "LibreOffice's rendering of its own export leaves out the title, the bullets, the table and the picture "
    "that the export holds and we draw";
constexpr const char* kManyShapes =
    "seventy shapes with hairline outlines and small labels: outlines and glyph edges differ by more than "
    "the tolerance along nearly every edge, while the shapes and their places agree";
constexpr KnownDifference kKnown[] = {
    {"openxml-sdk__o09_Performance_typical/image4.wmf", 0.24, kGlyphs},
    {"lo74-resave__openxml-sdk__typical/image4.wmf", 0.07, kAliased},
    {"openxml-sdk__typical/image4.emf", 0.07, kAliased},
    {"lo74-resave__openxml-sdk__typical/image3.wmf", 0.08, kAliased},
    {"openxml-sdk__typical/image3.wmf", 0.08, kAliased},
    {"openxml-sdk__o09_Performance_typical/image5.wmf", 0.12, kAliased},
    {"openxml-sdk__o09_Performance_typical/image7.wmf", 0.09, kAliased},
    {"openxml-sdk__o09_Performance_typical/image8.wmf", 0.10, kAliased},
    {"shapecrawler__009_table/image5.wmf", 0.11, kAliased},
    {"python-pptx__act-props/image1.emf", 0.15, kGlyphs},
    {"python-pptx__shp-access-ole-object/image1.emf", 0.15, kIcon},
    {"export/lo74-resave__python-pptx__shp-shapes.emf", 0.10, kOwnExport},
    {"export/lo74-resave__python-pptx__shp-shapes.wmf", 0.11, kOwnExport},
    {"export/lo74-resave__shapecrawler__062_shape-adjustments.emf", 0.11, kManyShapes},
    {"export/lo74-resave__shapecrawler__062_shape-adjustments.wmf", 0.16, kManyShapes},
};

// Slides LibreOffice exports as pictures: shapes, text, gradients and pictures.
constexpr const char* kExportedDecks[] = {
    "libreoffice/lo74-resave__python-pptx__shp-shapes.pptx",
    "libreoffice/lo74-template__Candy.pptx",
    "libreoffice/lo74-resave__shapecrawler__062_shape-adjustments.pptx",
    "powerpoint/automizer__ShapeTypesCollection.pptx",
    "powerpoint/openxml-sdk__O12Typical.pptx",
};

double AllowedShare(const std::string& name) {
  for (const KnownDifference& k : kKnown)
    if (name == k.name) return k.maxDiffering;
  return kMaxDiffering;
}

struct Picture {
  std::string name;  // deck and part
  Bytes bytes;
  gfx::emf::MetafileHeader header;
};

std::vector<Picture> CorpusPictures(const fs::path& corpus) {
  std::vector<Picture> out;
  std::vector<fs::path> decks;
  for (const auto& e : fs::recursive_directory_iterator(corpus)) {
    std::string ext = e.path().extension().string();
    if (ext.size() == 5 && ext.rfind(".pp", 0) == 0) decks.push_back(e.path());
  }
  std::sort(decks.begin(), decks.end());
  for (const fs::path& deck : decks) {
    int err = 0;
    zip_t* z = zip_open(deck.c_str(), ZIP_RDONLY, &err);
    if (!z) continue;  // the encrypted deck is no ZIP
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
      std::string name = zip_get_name(z, i, 0);
      if (name.rfind("ppt/media/", 0) != 0) continue;
      std::string lower = name;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (!lower.ends_with(".emf") && !lower.ends_with(".wmf")) continue;
      zip_stat_t st;
      zip_stat_index(z, i, 0, &st);
      Picture p;
      p.name = deck.stem().string() + "/" + name.substr(10);
      p.bytes.resize(st.size);
      zip_file_t* f = zip_fopen_index(z, i, 0);
      zip_fread(f, p.bytes.data(), st.size);
      zip_fclose(f);
      out.push_back(std::move(p));
    }
    zip_close(z);
  }
  return out;
}

bool DrawsSomething(const Picture& p) {
  gfx::emf::RecordWalker w(p.bytes, p.header);
  gfx::emf::Record r;
  int records = 0;
  while (w.Next(r)) ++records;
  // More than the header and the end record (a WMF's header is no record).
  return records > (p.header.kind == gfx::emf::MetafileKind::kEmf ? 2 : 1);
}

// A WMF's size is its box over its units per inch, and a bare one leaves both to the reader's
// guess. The reference gets the box we read with units chosen so that the picture is about 300
// pixels on its longer side (tiny pictures would compare nothing but rounding); `size` is then its
// size at 96 pixels per inch.
Bytes ForReference(const Picture& p, double& w, double& h) {
  if (p.header.kind == gfx::emf::MetafileKind::kEmf) {
    w = p.header.sizeHimetric.cx * 96.0 / 2540, h = p.header.sizeHimetric.cy * 96.0 / 2540;
    return p.bytes;
  }
  const base::Rect& r = p.header.logicalRect;
  if (p.header.placeable) {
    // A placeable file large enough as it is keeps its own header.
    w = p.header.sizeHimetric.cx * 96.0 / 2540, h = p.header.sizeHimetric.cy * 96.0 / 2540;
    if (std::max(w, h) >= 300) return p.bytes;
  }
  const int longer = std::max(std::abs(r.Width()), std::abs(r.Height()));
  const int inch = std::clamp(int(longer * 96.0 / 300), 1, 65535);
  w = std::abs(r.Width()) * 96.0 / inch, h = std::abs(r.Height()) * 96.0 / inch;
  Bytes b;
  emftest::Put32(b, 0x9AC6CDD7), emftest::Put16(b, 0);
  for (int v : {r.left, r.top, r.right, r.bottom, inch}) emftest::Put16(b, static_cast<std::uint32_t>(v));
  emftest::Put32(b, 0);
  std::uint16_t sum = 0;
  for (std::size_t i = 0; i < 20; i += 2) sum ^= std::uint16_t(std::uint8_t(b[i]) | (std::uint8_t(b[i + 1]) << 8));
  emftest::Put16(b, sum);
  b.insert(b.end(), p.bytes.begin() + (p.header.placeable ? 22 : 0), p.bytes.end());
  return b;
}

long Ink(const QImage& img) {
  long n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
  return n;
}

}  // namespace

namespace {

// Plays every picture that draws something and compares it with LibreOffice's rendering of it.
void CompareWithTheReference(const std::vector<Picture>& pictures, const std::string& folder) {
  const fs::path dir = vltest::TempDir(folder);
  std::vector<fs::path> files;
  std::vector<const Picture*> byFile;
  std::vector<std::pair<double, double>> natural;
  for (const Picture& p : pictures) {
    if (!DrawsSomething(p)) continue;
    const std::string file =
        "pic" + std::to_string(files.size() + 1) + (p.header.kind == gfx::emf::MetafileKind::kEmf ? ".emf" : ".wmf");
    double w = 0, h = 0;
    const Bytes given = ForReference(p, w, h);
    natural.push_back({w, h});
    std::ofstream(dir / file, std::ios::binary).write(reinterpret_cast<const char*>(given.data()), given.size());
    files.push_back(dir / file);
    byFile.push_back(&p);
  }
  const oracles::Conversion converted = oracles::Convert(files, "png");

  const char* keep = std::getenv("VL_EMF_KEEP_RENDERINGS");  // a folder to look at both renderings
  for (std::size_t i = 0; i < files.size(); ++i) {
    const Picture* p = byFile[i];
    const std::string file = folder + "-" + files[i].filename().string();
    if (converted[i].status == oracles::Converted::Status::kLeftOut) continue;
    ASSERT_TRUE(converted[i].ok()) << p->name << ": " << converted[i].message;
    QImage ref(QString::fromStdString(converted[i].output.string()));
    ASSERT_FALSE(ref.isNull()) << p->name << ": no reference rendering";
    ref = oracles::OnWhite(ref);
    // The reference is a page with the picture at its natural size (96 pixels per inch) in the
    // middle, made smaller to fit when it is larger than the page less its margins of 1 cm.
    auto [w, h] = natural[i];
    const double margins = 2 * 96 / 2.54;
    const double fit = std::min({1.0, (ref.width() - margins) / w, (ref.height() - margins) / h});
    w *= fit, h *= fit;
    const int x0 = int(std::lround((ref.width() - w) / 2)), y0 = int(std::lround((ref.height() - h) / 2));
    const QRect place(x0, y0, int(std::lround(w)), int(std::lround(h)));
    emftest::Canvas canvas(ref.width(), ref.height());
    gfx::emf::PlayResult r = canvas.Play(p->bytes, {place.left(), place.top(), place.left() + place.width(),
                                                    place.top() + place.height()});
    EXPECT_TRUE(r.complete) << p->name << ": " << r.message;
    QImage ours(place.size(), QImage::Format_RGB32);
    for (int y = 0; y < place.height(); ++y)
      for (int x = 0; x < place.width(); ++x) {
        gfx::COLORREF c = canvas.At(place.left() + x, place.top() + y);
        ours.setPixel(x, y, qRgb(gfx::GetRValue(c), gfx::GetGValue(c), gfx::GetBValue(c)));
      }
    ref = ref.copy(place);
    if (keep) {
      ours.save(QString::fromStdString(std::string(keep) + "/" + file + ".ours.png"));
      ref.save(QString::fromStdString(std::string(keep) + "/" + file + ".ref.png"));
    }
    EXPECT_GT(Ink(ours), 0) << p->name << " draws nothing inside its bounds";
    const double share = oracles::Compare(ours, ref).fraction;
    EXPECT_LT(share, AllowedShare(p->name)) << p->name << " (" << file << ") differs from the reference";
    std::printf("%-56s %-14s %4dx%-4d differing %.4f\n", p->name.c_str(), file.c_str(), ref.width(), ref.height(), share);
  }
}

}  // namespace

TEST(EmfCorpus, EveryPicturePlaysAndLooksLikeTheReference) {
  VL_REQUIRE_SHARED(shared);
  std::vector<Picture> pictures = CorpusPictures(shared / "corpus");
  ASSERT_FALSE(pictures.empty());
  // Every one is a metafile we read, whatever its part name says.
  for (Picture& p : pictures) ASSERT_TRUE(gfx::emf::ReadMetafileHeader(p.bytes, p.header)) << p.name;
  if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;
  CompareWithTheReference(pictures, "emf-corpus");
}

TEST(EmfCorpus, LibreOfficesOwnExportsOfSlidesPlayLikeItsRendering) {
  // LibreOffice writes a slide as an EMF+ dual file or as a WMF; both go through the same
  // comparison as the corpus's pictures.
  VL_REQUIRE_SHARED(shared);
  if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;
  std::vector<fs::path> decks;
  for (const char* name : kExportedDecks) decks.push_back(shared / "corpus" / name);
  std::vector<Picture> pictures;
  for (const char* target : {"emf", "wmf"}) {
    const oracles::Conversion exported = oracles::Convert(decks, target);
    for (std::size_t i = 0; i < decks.size(); ++i) {
      if (exported[i].status == oracles::Converted::Status::kLeftOut) continue;
      ASSERT_TRUE(exported[i].ok()) << decks[i] << ": " << exported[i].message;
      Picture p;
      p.name = "export/" + decks[i].stem().string() + "." + target;
      std::ifstream in(exported[i].output, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), {});
      p.bytes.resize(bytes.size());
      std::memcpy(p.bytes.data(), bytes.data(), bytes.size());
      ASSERT_TRUE(gfx::emf::ReadMetafileHeader(p.bytes, p.header)) << p.name;
      if (std::string(target) == "emf") {
        EXPECT_TRUE(p.header.emfPlus) << p.name << " is no EMF+ file";
      }
      pictures.push_back(std::move(p));
    }
  }
  CompareWithTheReference(pictures, "emf-export");
}

TEST(EmfCorpus, TheOleIconShowsNoBlackBox) {
  // The icon is a 32-bit bitmap whose margins are transparent: the middle of the icon's left
  // margin shows the page, not black.
  VL_REQUIRE_SHARED(shared);
  for (Picture& p : CorpusPictures(shared / "corpus")) {
    if (p.name != "python-pptx__shp-access-ole-object/image1.emf") continue;
    ASSERT_TRUE(gfx::emf::ReadMetafileHeader(p.bytes, p.header));
    emftest::Canvas canvas(800, 480);
    gfx::emf::PlayResult r = canvas.Play(p.bytes, {0, 0, 800, 480});
    EXPECT_TRUE(r.complete) << r.message;
    EXPECT_EQ(canvas.At(264, 144), 0xFFFFFFu);  // the left margin of the icon
    EXPECT_NE(canvas.At(400, 144), 0u);         // its centre
    int black = 0;
    for (int y = 0; y < 290; ++y)
      for (int x = 250; x < 560; ++x) black += canvas.At(x, y) == 0;
    EXPECT_LT(black, 300) << "black pixels in the icon";
    return;
  }
  GTEST_SKIP() << "the OLE icon picture is not in the corpus";
}

TEST(EmfCorpus, PicturesWithoutDrawingRecordsDrawNothing) {
  VL_REQUIRE_SHARED(shared);
  for (Picture& p : CorpusPictures(shared / "corpus")) {
    ASSERT_TRUE(gfx::emf::ReadMetafileHeader(p.bytes, p.header)) << p.name;
    if (DrawsSomething(p)) continue;
    emftest::Canvas canvas(40, 40);
    gfx::emf::PlayResult r = canvas.Play(p.bytes, {0, 0, 40, 40});
    EXPECT_TRUE(r.complete) << p.name;
    EXPECT_EQ(canvas.Ink(0, 0, 40, 40), 0) << p.name;
  }
}
