// Every EMF and WMF picture in the shared corpus plays, and looks like an independent program's
// rendering of it: LibreOffice converts all of them to PNG in one call, we render each at the same
// size, and after a small blur the share of pixels differing beyond a channel tolerance stays
// under a threshold.
#include <gtest/gtest.h>

#include <zip.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdlib>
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
constexpr const char* kIconAlpha = "an OLE icon: its 32-bit bitmap's alpha is not kept yet, so the icon shows on a black box";
constexpr KnownDifference kKnown[] = {
    {"openxml-sdk__o09_Performance_typical/image4.wmf", 0.40,
     "sets its window extent twice; we map the last one onto the box, the reference keeps the first, "
     "so its text comes out a quarter smaller"},
    {"lo74-resave__openxml-sdk__typical/image3.wmf", 0.08, kAliased},
    {"openxml-sdk__typical/image3.wmf", 0.08, kAliased},
    {"openxml-sdk__o09_Performance_typical/image5.wmf", 0.14, kAliased},
    {"openxml-sdk__o09_Performance_typical/image7.wmf", 0.09, kAliased},
    {"openxml-sdk__o09_Performance_typical/image8.wmf", 0.12, kAliased},
    {"shapecrawler__009_table/image5.wmf", 0.12, kAliased},
    {"shapecrawler__022/image7.emf", 0.07, kAliased},
    {"python-pptx__act-props/image1.emf", 0.15, kIconAlpha},
    {"python-pptx__shp-access-ole-object/image1.emf", 0.22, kIconAlpha},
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

TEST(EmfCorpus, EveryPicturePlaysAndLooksLikeTheReference) {
  VL_REQUIRE_SHARED(shared);
  std::vector<Picture> pictures = CorpusPictures(shared / "corpus");
  ASSERT_FALSE(pictures.empty());
  // Every one is a metafile we read, whatever its part name says.
  for (Picture& p : pictures) ASSERT_TRUE(gfx::emf::ReadMetafileHeader(p.bytes, p.header)) << p.name;

  if (auto why = oracles::LibreOfficeUnavailable()) GTEST_SKIP() << *why;
  const fs::path dir = vltest::TempDir("emf-corpus");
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
    const std::string file = files[i].filename().string();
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
    std::printf("%-56s %-9s %4dx%-4d differing %.4f\n", p->name.c_str(), file.c_str(), ref.width(), ref.height(), share);
  }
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
