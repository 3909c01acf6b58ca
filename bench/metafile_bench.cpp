// The metafile player: playback time per record kind (a picture of 1000 records of one kind, the
// time reported per record), and for the ten largest EMF and WMF pictures of the corpus, each
// played into a slide-sized bitmap (1280 x 720, the picture fitted with its aspect kept).
#include <benchmark/benchmark.h>
#include <zip.h>

#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Dc.h"
#include "platform/gfx/emf/MetafilePlayer.h"
#include "platform/gfx/emf/tests/MetafileBuilder.h"

namespace {

using emftest::Bytes;
using emftest::Data;
using emftest::EmfPlus;
namespace emr = gfx::emf::emr;
namespace meta = gfx::emf::meta;

// Shared by the file builders and by the item count given to PlayLoop, so the reported time is per
// repeated record. The few header and setup records of each file are played too but not counted.
constexpr int kRecords = 1000;
constexpr int kSlideW = 1280, kSlideH = 720;
// Stands first in the data of every EMF+ object built below, including the brush nested inside the
// pen.
constexpr std::uint32_t kVersion = 0xDBC01002;

// The bitmap must stay declared before the device context: members are initialized in declaration
// order, and the context is made from the bitmap. They are destroyed in reverse, so the context
// goes first.
struct Canvas {
  gfx::Bitmap bitmap{kSlideW, kSlideH};
  std::unique_ptr<gfx::Dc> dc = gfx::Dc::ForBitmap(bitmap);
};

// The canvas is made once, outside the timed loop, so each iteration paints over the result of the
// one before. An incomplete play ends the run with the player's message instead of reporting a
// time for part of a picture.
void PlayLoop(benchmark::State& state, const Bytes& file, const base::Rect& target, std::int64_t records) {
  Canvas c;
  for (auto _ : state) {
    gfx::emf::PlayResult r = gfx::emf::Play(file, *c.dc, target);
    benchmark::DoNotOptimize(r.records);
    if (!r.complete) {
      state.SkipWithError(r.message.c_str());
      break;
    }
  }
  // The count comes from the caller, not from the player's result: 20 iterations of a 1000-record
  // file give 20000 items.
  state.SetItemsProcessed(state.iterations() * records);
  state.SetBytesProcessed(state.iterations() * std::int64_t(file.size()));
}

// --- One record kind, a thousand times ----------------------------------------------------------

Bytes FontRecord() {
  Bytes font;
  // Object index 1, then the fixed font fields. The nine values make 36 bytes, which the next step
  // cuts to 32: the index plus the 28 bytes before the face name. The 15 letters of the name then
  // end at byte 62, and zeros fill the record up to 96.
  for (std::int64_t v : {1, -24, 0, 0, 0, 400, 0, 0, 0}) emftest::Put32(font, std::uint32_t(v));
  font.resize(4 + 28);
  for (char16_t ch : std::u16string(u"Liberation Sans")) emftest::Put16(font, ch);
  font.resize(4 + 92, std::byte{0});
  return font;
}

// Every file starts with a solid brush in slot 1, already selected; setup runs once after that,
// and record runs kRecords times with its index. The frame is about 3387 x 1905 reference pixels,
// which is why the record builders wrap their positions near 3000 and 1700.
Bytes EmfOf(const std::function<void(emftest::Emf&, int)>& record, const std::function<void(emftest::Emf&)>& setup = {}) {
  emftest::Emf e(33867, 19050, 8);  // a 16:9 slide's frame, 1 reference pixel = 0.1 mm
  e.Rec(emr::CREATEBRUSHINDIRECT, {1, gfx::BS_SOLID, 0x3060C0, 0}).Rec(emr::SELECTOBJECT, {1});
  if (setup) setup(e);
  for (int i = 0; i < kRecords; ++i) record(e, i);
  return e.Finish();
}

// All EMF+ records are gathered into one comment record of an otherwise empty EMF. Objects defined
// by setup precede the repeated records, which can then refer to them by slot.
Bytes PlusOf(const std::function<void(EmfPlus&)>& setup, const std::function<void(EmfPlus&, int)>& record) {
  EmfPlus p;
  p.Rec(0x4001, 0, EmfPlus::Header(96)).Rec(0x4030, 2, Data().F(1)).Rec(0x401E, 1);
  if (setup) setup(p);
  for (int i = 0; i < kRecords; ++i) record(p, i);
  p.Rec(0x4002, 0);
  return emftest::Emf(33867, 19050, 8).Raw(emr::GDICOMMENT, p.Comment()).Finish();
}

// Zero bounds, the point count 6, then six points of 16-bit coordinates. The count must match the
// list. Positions move with i: for i = 100, x is 3700 % 3000 = 700 and y is 5300 % 1700 = 200.
// Some x - 40 are negative and are stored as two's complement.
Bytes Polygon16(int i) {
  Bytes b;
  for (std::int64_t v : {0, 0, 0, 0, 6}) emftest::Put32(b, std::uint32_t(v));
  const int x = (i * 37) % 3000, y = (i * 53) % 1700;
  for (int v : {x, y, x + 200, y + 20, x + 260, y + 150, x + 120, y + 240, x - 40, y + 180, x, y + 60})
    emftest::Put16(b, std::uint32_t(v));
  return b;
}

// The 12 is the length of the text and 76 its offset from the start of the record: 8 bytes of type
// and size plus the 17 values here. Changing the text or the values means changing these numbers
// too.
Bytes WideText(int i) {
  Bytes t;
  for (std::int64_t v : {0, 0, 0, 0, 1, 0, 0, (i * 97) % 3000, 100 + (i * 31) % 1600, 12, 76, 0, 0, 0, 0, 0, 0})
    emftest::Put32(t, std::uint32_t(v));
  for (char16_t c : std::u16string(u"Quarterly up")) emftest::Put16(t, c);
  return t;
}

// The offsets count from the start of the record: 8 bytes of type and size plus 18 values put the
// info header at 80, and its 40 bytes put the pixels at 120. A row is 64 * 3 = 192 bytes, already
// a multiple of 4, so it needs no padding. The 64 x 64 source is stretched to 256 x 256.
Bytes Bitmap64(int i) {
  Bytes info = emftest::InfoHeader(64, 64, 24);
  Bytes body;
  const int x = (i * 41) % 3000, y = (i * 29) % 1700;
  for (std::int64_t v : {0, 0, 0, 0, x, y, 0, 0, 64, 64, 80, 40, 120, 64 * 64 * 3, 0, 0xCC0020, 256, 256})
    emftest::Put32(body, std::uint32_t(v));
  emftest::Append(body, info);
  for (int k = 0; k < 64 * 64; ++k) body.push_back(std::byte(k)), body.push_back(std::byte(k >> 4)), body.push_back(std::byte(i));
  return body;
}

// Seven points as float pairs, then one type byte for each: start, two lines, the three points of
// a Bezier curve, and a line that closes the figure. The count 7 must match both lists.
Bytes PathObject() {
  Bytes b = Data().U(kVersion).U(7).U(0).Fs({0, 0, 300, 0, 300, 200, 200, 260, 100, 300, 20, 200, 0, 100});
  for (int t : {0, 1, 1, 3, 3, 3, 0x81}) b.push_back(std::byte(t));
  // EMF+ data is aligned to 4 bytes: 12 + 56 + 7 = 75 bytes become 76.
  b.resize((b.size() + 3) & ~std::size_t{3});
  return b;
}

void Register() {
  const base::Rect slide{0, 0, kSlideW, kSlideH};
  struct Kind {
    const char* name;
    Bytes file;
  };
  std::vector<Kind> kinds;
  kinds.push_back({"emf/POLYGON16", EmfOf([](emftest::Emf& e, int i) { e.Raw(emr::POLYGON16, Polygon16(i)); })});
  kinds.push_back({"emf/EXTTEXTOUTW", EmfOf([](emftest::Emf& e, int i) { e.Raw(emr::EXTTEXTOUTW, WideText(i)); },
                                            [](emftest::Emf& e) {
                                              e.Raw(emr::EXTCREATEFONTINDIRECTW, FontRecord()).Rec(emr::SELECTOBJECT, {1});
                                            })});
  kinds.push_back({"emf/STRETCHDIBITS 64x64", EmfOf([](emftest::Emf& e, int i) { e.Raw(emr::STRETCHDIBITS, Bitmap64(i)); })});
  kinds.push_back({"emf+/FillRects", PlusOf({}, [](EmfPlus& p, int i) {
                     // The index changes only the low 16 bits of the colour, as it stays below
                     // 1000, so the half-transparent alpha is the same in every record.
                     p.Rec(0x400A, 0x8000, Data().U(0x80FF0000 + i).U(1).Fs({float(i % 1200), float(i % 700), 80, 40}));
                   })});
  kinds.push_back({"emf+/FillPath gradient", PlusOf(
                                                 [](EmfPlus& p) {
                                                   // The path goes into slot 1 and the brush into slot
                                                   // 2; the fill below names the path in its flags and
                                                   // the brush in its data.
                                                   p.Rec(0x4008, 0x0300 | 1, PathObject());
                                                   p.Rec(0x4008, 0x0100 | 2,
                                                         Data().U(kVersion).U(4).U(0).U(0).Fs({0, 0, 300, 300}).U(0xFFFF0000)
                                                             .U(0xFF0000FF).U(0).U(0));
                                                 },
                                                 [](EmfPlus& p, int i) {
                                                   // Each step writes two records, a transform and a
                                                   // fill, but counts as one item, so the time reported
                                                   // for this kind covers the pair.
                                                   p.Rec(0x402D, 0, Data().Fs({float(i % 7), float(i % 5)}));
                                                   p.Rec(0x4014, 1, Data().U(2));
                                                 })});
  kinds.push_back({"emf+/DrawPath pen", PlusOf(
                                            [](EmfPlus& p) {
                                              p.Rec(0x4008, 0x0300 | 1, PathObject());
                                              // The pen's data ends with a brush of its own, which
                                              // is why kVersion appears a second time.
                                              p.Rec(0x4008, 0x0200 | 2, Data().U(kVersion).U(0).U(0x20).U(2).F(3).U(1)
                                                                            .U(kVersion).U(0).U(0xFF203040));
                                            },
                                            [](EmfPlus& p, int) { p.Rec(0x4015, 1, Data().U(2)); })});
  kinds.push_back({"emf+/DrawString", PlusOf(
                                          [](EmfPlus& p) {
                                            // The 15 is the length of the font name and must
                                            // change with it.
                                            p.Rec(0x4008, 0x0600 | 1,
                                                  Data().U(kVersion).F(18).U(2).U(0).U(0).U(15).Text(u"Liberation Sans"));
                                          },
                                          [](EmfPlus& p, int i) {
                                            p.Rec(0x401C, 0x8001, Data().U(0xFF000000).U(63).U(12)
                                                                      .Fs({float(i % 1100), float(i % 680), 200, 40})
                                                                      .Text(u"Quarterly up"));
                                          })});
  kinds.push_back({"emf+/DrawImage 64x64", PlusOf(
                                               [](EmfPlus& p) {
                                                 // A row takes 64 * 4 = 256 bytes. The largest k *
                                                 // 977 is 4000815, below 0x1000000, so the pixels
                                                 // stay opaque.
                                                 Data img = Data().U(kVersion).U(1).U(64).U(64).U(256).U(0x0026200A).U(0);
                                                 for (int k = 0; k < 64 * 64; ++k) img.U(0xFF000000u | std::uint32_t(k * 977));
                                                 p.Rec(0x4008, 0x0500 | 1, img);
                                               },
                                               [](EmfPlus& p, int i) {
                                                 p.Rec(0x401A, 1, Data().U(0).U(2).Fs({0, 0, 64, 64})
                                                                      .Fs({float(i % 1100), float(i % 600), 128, 128}));
                                               })});
  {
    emftest::Wmf w(true, 3200, 1800, 1440);
    // WMF stores the parameters of these calls in reverse, so y comes before x: the extent is 3200
    // wide and 1800 high. The points of the polygon below are still x first.
    w.Rec(meta::SETWINDOWORG, {0, 0}).Rec(meta::SETWINDOWEXT, {1800, 3200});
    w.Rec(meta::CREATEBRUSHINDIRECT, {gfx::BS_SOLID, 0x60C0, 0x30, 0}).Rec(meta::SELECTOBJECT, {0});
    for (int i = 0; i < kRecords; ++i) {
      const int x = (i * 37) % 3000, y = (i * 53) % 1600;
      w.Rec(meta::POLYGON, {4, x, y, x + 150, y + 10, x + 120, y + 140, x - 20, y + 100});
    }
    kinds.push_back({"wmf/POLYGON", w.Finish()});
  }
  {
    emftest::Wmf w(true, 3200, 1800, 1440);
    w.Rec(meta::SETWINDOWORG, {0, 0}).Rec(meta::SETWINDOWEXT, {1800, 3200});
    w.Rec(meta::CREATEBRUSHINDIRECT, {gfx::BS_SOLID, 0x60C0, 0x30, 0});
    // After the bounds come two bands, each as count, top, bottom, left, right and the count
    // again: y 100 to 400 with x 100 to 900, then y 400 to 900 with x 300 to 1500.
    w.Rec(meta::CREATEREGION, {0, 6, 0, 0, 42, 2, 2, 0, 0, 3200, 1800, 2, 100, 400, 100, 900, 2, 2, 400, 900, 300, 1500, 2});
    // Region 1, brush 0: WMF objects are numbered in order of creation, so the brush must be
    // created before the region.
    for (int i = 0; i < kRecords; ++i) w.Rec(meta::FILLREGION, {1, 0});
    kinds.push_back({"wmf/FILLREGION", w.Finish()});
  }
  for (Kind& k : kinds) {
    // The benchmarks run after this function has returned, so each one shares ownership of its
    // file.
    auto file = std::make_shared<Bytes>(std::move(k.file));
    benchmark::RegisterBenchmark((std::string("RecordKind/") + k.name).c_str(), [file, slide](benchmark::State& s) {
      PlayLoop(s, *file, slide, kRecords);
    })->Unit(benchmark::kMicrosecond);
  }
}

// --- The largest corpus pictures ----------------------------------------------------------------

struct Picture {
  std::string name;
  Bytes bytes;
};

// Returns up to ten pictures, largest uncompressed size first. Without a corpus directory the list
// is empty and no corpus benchmark is registered.
std::vector<Picture> CorpusPictures() {
  std::vector<Picture> out;
  const char* env = std::getenv("VL_SHARED_DIR");
  const std::filesystem::path shared = env ? env : VL_DEFAULT_SHARED;
  std::error_code ec;
  if (!std::filesystem::exists(shared / "corpus", ec)) return out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(shared / "corpus")) {
    int err = 0;
    // Directories, and files that do not open as zip archives, give null and are passed over.
    zip_t* z = e.is_regular_file() ? zip_open(e.path().c_str(), ZIP_RDONLY, &err) : nullptr;
    if (!z) continue;
    for (zip_int64_t i = 0, n = zip_get_num_entries(z, 0); i < n; ++i) {
      std::string name = zip_get_name(z, i, 0);
      std::string lower = name;
      for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
      if (name.rfind("ppt/media/", 0) != 0 || !(lower.ends_with(".emf") || lower.ends_with(".wmf"))) continue;
      zip_stat_t st;
      // The uncompressed size is allocated in one piece below, so entries above 64 MiB are left
      // out.
      if (zip_stat_index(z, i, 0, &st) != 0 || st.size > (64u << 20)) continue;
      zip_file_t* f = zip_fopen_index(z, i, 0);
      if (!f) continue;
      // Drops the 10 characters of "ppt/media/": image3.emf in deck.pptx becomes
      // "deck/image3.emf".
      Picture p{e.path().stem().string() + "/" + name.substr(10), Bytes(st.size)};
      const bool ok = zip_fread(f, p.bytes.data(), st.size) == static_cast<zip_int64_t>(st.size);
      zip_fclose(f);
      if (ok) out.push_back(std::move(p));
    }
    zip_close(z);
  }
  std::sort(out.begin(), out.end(), [](const Picture& a, const Picture& b) { return a.bytes.size() > b.bytes.size(); });
  if (out.size() > 10) out.resize(10);
  return out;
}

void RegisterCorpus() {
  for (Picture& p : CorpusPictures()) {
    gfx::emf::MetafileHeader h;
    // A picture whose header cannot be read is dropped without a replacement, so fewer than ten
    // may be registered.
    if (!gfx::emf::ReadMetafileHeader(p.bytes, h)) continue;
    // Fitted into the slide with its aspect kept.
    const double w = std::max(1, std::abs(h.sizeHimetric.cx)), hh = std::max(1, std::abs(h.sizeHimetric.cy));
    // The tighter side decides: a 20000 x 5000 picture gets min(0.064, 0.144) = 0.064 and is
    // played at 1280 x 320.
    const double fit = std::min(kSlideW / w, kSlideH / hh);
    const base::Rect target{0, 0, std::max(1, int(w * fit)), std::max(1, int(hh * fit))};
    // Counts the records once, untimed, for the per-item rate. This has to come before the bytes
    // are moved out of p.
    gfx::emf::RecordWalker walker(p.bytes, h);
    gfx::emf::Record r;
    std::int64_t records = 0;
    while (walker.Next(r)) ++records;
    auto bytes = std::make_shared<Bytes>(std::move(p.bytes));
    benchmark::RegisterBenchmark(("CorpusPicture/" + p.name).c_str(), [bytes, target, records](benchmark::State& s) {
      PlayLoop(s, *bytes, target, records);
    })->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Must be set before the application object is made; the final 0 keeps a platform already chosen
  // in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);  // fonts need it
  Register();
  // The corpus is read before the command line is parsed, so a benchmark filter does not shorten
  // this step.
  RegisterCorpus();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
