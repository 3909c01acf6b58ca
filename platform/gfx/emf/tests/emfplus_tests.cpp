// EMF+ pictures written record by record: dual and EMF+-only files, transparency, a path
// gradient, a rotated image, strings, clipping with the state stack, paths and pens, and damaged
// records. One reference pixel is one canvas pixel (frame 100 x 100 pixels on a 100 x 100 canvas,
// page unit pixel).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/gfx/emf/tests/MetafileBuilder.h"
#include "platform/gfx/emf/tests/PlayerTestSupport.h"

using namespace gfx::emf;
using emftest::Bytes;
using emftest::Canvas;
using emftest::Data;
using emftest::EmfPlus;

namespace {

// EMF+ record types.
enum : std::uint16_t {
  kHeader = 0x4001, kEndOfFile = 0x4002, kGetDC = 0x4004, kObject = 0x4008, kFillRects = 0x400A,
  kDrawLines = 0x400D, kFillPath = 0x4014, kDrawImage = 0x401A, kDrawString = 0x401C,
  kSetAntiAlias = 0x401E, kSetInterpolation = 0x4021, kSave = 0x4025, kRestore = 0x4026,
  kTranslate = 0x402D, kRotate = 0x402F, kSetPageTransform = 0x4030, kSetClipRect = 0x4032,
  kDrawDriverString = 0x4036,
};
constexpr std::uint16_t kColor = 0x8000;  // the brush field is a colour
constexpr std::uint32_t kVersion = 0xDBC01002;
enum : std::uint16_t { kBrushObject = 0x100, kPenObject = 0x200, kPathObject = 0x300, kImageObject = 0x500, kFontObject = 0x600 };

constexpr gfx::COLORREF kWhite = 0xFFFFFF;

// Header (EMF+ only unless `dual`) and the pixel page unit.
EmfPlus Start(bool dual = false) {
  EmfPlus p;
  p.Rec(kHeader, dual ? 1 : 0, EmfPlus::Header(254));
  p.Rec(kSetPageTransform, 2, Data().F(1));
  return p;
}

Bytes Picture(const EmfPlus& plus) {
  EmfPlus end;
  end.Rec(kEndOfFile, 0);
  return emftest::Emf(1000, 1000).Raw(emr::GDICOMMENT, plus.Comment()).Raw(emr::GDICOMMENT, end.Comment()).Finish();
}

int R(gfx::COLORREF c) { return gfx::GetRValue(c); }
int G(gfx::COLORREF c) { return gfx::GetGValue(c); }
int B(gfx::COLORREF c) { return gfx::GetBValue(c); }

::testing::AssertionResult Near(gfx::COLORREF c, int r, int g, int b, int tolerance) {
  if (std::abs(R(c) - r) <= tolerance && std::abs(G(c) - g) <= tolerance && std::abs(B(c) - b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "colour (" << R(c) << ", " << G(c) << ", " << B(c) << ") is not near (" << r
                                       << ", " << g << ", " << b << ")";
}

// The box around the ink of a canvas, or an empty box.
struct Box {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
};
Box InkBox(const Canvas& c, int w, int h) {
  Box b;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (c.At(x, y) != kWhite) b.left = std::min(b.left, x), b.top = std::min(b.top, y), b.right = std::max(b.right, x), b.bottom = std::max(b.bottom, y);
  return b;
}

Data SolidBrush(std::uint32_t argb) { return Data().U(kVersion).U(0).U(argb); }

Data FontObject(float em) {
  return Data().U(kVersion).F(em).U(2).U(0).U(0).U(15).Text(u"Liberation Sans");
}

}  // namespace

TEST(EmfPlusPlayer, DualFilesDrawFromTheirEmfPlusRecordsAndGetDcSections) {
  EmfPlus first = Start(true);
  // Red at half opacity over white.
  first.Rec(kFillRects, kColor, Data().U(0x80FF0000).U(1).Fs({10, 10, 30, 30}));
  EmfPlus getDc, end;
  getDc.Rec(kGetDC, 0);
  end.Rec(kEndOfFile, 0);
  Bytes emf = emftest::Emf(1000, 1000)
                  .Raw(emr::GDICOMMENT, first.Comment())
                  // The fallback of the fill above: not played.
                  .Rec(emr::CREATEBRUSHINDIRECT, {1, gfx::BS_SOLID, 0xFF0000, 0})
                  .Rec(emr::SELECTOBJECT, {1})
                  .Rec(emr::RECTANGLE, {10, 60, 40, 90})
                  // After GetDC the GDI records draw, until the next EMF+ record.
                  .Raw(emr::GDICOMMENT, getDc.Comment())
                  .Rec(emr::CREATEBRUSHINDIRECT, {2, gfx::BS_SOLID, 0x00FF00, 0})
                  .Rec(emr::SELECTOBJECT, {2})
                  .Rec(emr::RECTANGLE, {60, 10, 90, 40})
                  .Raw(emr::GDICOMMENT, end.Comment())
                  .Rec(emr::RECTANGLE, {60, 60, 90, 90})
                  .Finish();
  Canvas c(100, 100);
  PlayResult r = c.Play(emf, {0, 0, 100, 100});
  EXPECT_TRUE(r.complete) << r.message;
  EXPECT_TRUE(Near(c.At(25, 25), 255, 127, 127, 2));
  EXPECT_EQ(c.At(25, 75), kWhite);
  EXPECT_EQ(c.At(75, 25), 0x00FF00u);
  EXPECT_EQ(c.At(75, 75), kWhite);
}

TEST(EmfPlusPlayer, PathGradientRunsFromItsBoundaryToItsCentre) {
  EmfPlus p = Start();
  // Red at the centre (50, 50), blue on the square 10..90.
  p.Rec(kObject, kBrushObject | 0,
        Data().U(kVersion).U(3).U(0).U(0).U(0xFFFF0000).Fs({50, 50}).U(1).U(0xFF0000FF).U(4).Fs({10, 10, 90, 10, 90, 90, 10, 90}));
  p.Rec(kFillRects, 0, Data().U(0).U(1).Fs({10, 10, 80, 80}));
  Canvas c(100, 100);
  PlayResult r = c.Play(Picture(p), {0, 0, 100, 100});
  EXPECT_TRUE(r.complete) << r.message;
  EXPECT_TRUE(Near(c.At(50, 50), 255, 0, 0, 12));
  EXPECT_TRUE(Near(c.At(30, 50), 127, 0, 127, 16));   // half way: half of each
  EXPECT_TRUE(Near(c.At(50, 12), 13, 0, 242, 16));    // 2 of 40 pixels in from the boundary
  EXPECT_TRUE(Near(c.At(70, 70), 127, 0, 127, 16));
  EXPECT_EQ(c.At(5, 50), kWhite);
}

TEST(EmfPlusPlayer, DrawsAnImageRotatedByTheWorldTransform) {
  EmfPlus p = Start();
  // A 2 x 1 bitmap, red then blue, drawn 80 x 20 around (50, 50) and turned a quarter clockwise:
  // red lands above the centre, blue below.
  p.Rec(kObject, kImageObject | 1, Data().U(kVersion).U(1).U(2).U(1).U(8).U(0x0026200A).U(0).U(0xFFFF0000).U(0xFF0000FF));
  p.Rec(kSetInterpolation, 5);
  p.Rec(kTranslate, 0, Data().Fs({50, 50}));
  p.Rec(kRotate, 0, Data().F(90));
  p.Rec(kDrawImage, 1, Data().U(0).U(2).Fs({0, 0, 2, 1}).Fs({-40, -10, 80, 20}));
  Canvas c(100, 100);
  PlayResult r = c.Play(Picture(p), {0, 0, 100, 100});
  EXPECT_TRUE(r.complete) << r.message;
  EXPECT_EQ(c.At(50, 30), 0x0000FFu);
  EXPECT_EQ(c.At(50, 70), 0xFF0000u);
  EXPECT_EQ(c.At(45, 15), 0x0000FFu);
  EXPECT_EQ(c.At(30, 30), kWhite);
  EXPECT_EQ(c.At(70, 70), kWhite);
  EXPECT_EQ(c.At(50, 5), kWhite);
}

TEST(EmfPlusPlayer, DrawsStringsInTheirLayoutBoxAndDriverStringsOnTheirBaseline) {
  EmfPlus p = Start();
  p.Rec(kObject, kFontObject | 2, FontObject(20));
  // "HH" at the top left of the box (10, 10): an em of 20 pixels puts the capitals' tops near
  // 10 + ascent - cap height = 10 + 18.1 - 14.3 and the baseline at 28.
  p.Rec(kDrawString, kColor | 2, Data().U(0xFF000000).U(63).U(2).Fs({10, 10, 80, 40}).Text(u"HH"));
  Canvas c(100, 100);
  PlayResult r = c.Play(Picture(p), {0, 0, 100, 100});
  EXPECT_TRUE(r.complete) << r.message;
  Box b = InkBox(c, 100, 100);
  EXPECT_GE(b.left, 10);
  EXPECT_LE(b.left, 14);
  EXPECT_GE(b.top, 12);
  EXPECT_LE(b.top, 16);
  EXPECT_GE(b.bottom, 26);
  EXPECT_LE(b.bottom, 29);
  EXPECT_GE(b.right, 30);
  EXPECT_LE(b.right, 40);

  // One "H" looked up by its code, its baseline origin at (50, 80).
  EmfPlus q = Start();
  q.Rec(kObject, kFontObject | 2, FontObject(20));
  Bytes glyphs = Data().U(0xFF000000).U(1).U(0).U(1);
  emftest::Put16(glyphs, 'H');
  emftest::PutF(glyphs, 50), emftest::PutF(glyphs, 80);
  glyphs.resize((glyphs.size() + 3) & ~std::size_t{3});
  q.Rec(kDrawDriverString, kColor | 2, glyphs);
  Canvas d(100, 100);
  r = d.Play(Picture(q), {0, 0, 100, 100});
  EXPECT_TRUE(r.complete) << r.message;
  b = InkBox(d, 100, 100);
  EXPECT_GE(b.left, 50);
  EXPECT_LE(b.left, 53);
  EXPECT_GE(b.bottom, 78);
  EXPECT_LE(b.bottom, 80);
  EXPECT_GE(b.top, 64);
  EXPECT_LE(b.top, 68);
}

TEST(EmfPlusPlayer, ClipsCombineAndTheStateStackRestoresThem) {
  EmfPlus p = Start();
  p.Rec(kSetClipRect, 1 << 8, Data().Fs({0, 0, 50, 100}));    // intersect
  p.Rec(kSave, 0, Data().U(7));
  p.Rec(kSetClipRect, 4 << 8, Data().Fs({0, 0, 25, 100}));    // exclude
  p.Rec(kFillRects, kColor, Data().U(0xFFFF0000).U(1).Fs({0, 0, 100, 50}));
  p.Rec(kRestore, 0, Data().U(7));
  p.Rec(kFillRects, kColor, Data().U(0xFF0000FF).U(1).Fs({0, 50, 100, 50}));
  Canvas c(100, 100);
  PlayResult r = c.Play(Picture(p), {0, 0, 100, 100});
  EXPECT_TRUE(r.complete) << r.message;
  EXPECT_EQ(c.At(10, 25), kWhite);
  EXPECT_EQ(c.At(35, 25), 0x0000FFu);
  EXPECT_EQ(c.At(75, 25), kWhite);
  EXPECT_EQ(c.At(10, 75), 0xFF0000u);
  EXPECT_EQ(c.At(75, 75), kWhite);
}

TEST(EmfPlusPlayer, PathsInPiecesAndPens) {
  // A closed triangle as a path object sent in two records.
  Data path = Data().U(kVersion).U(3).U(0).Fs({10, 10, 90, 10, 50, 90});
  Bytes whole = path;
  whole.push_back(std::byte{0}), whole.push_back(std::byte{1}), whole.push_back(std::byte{0x81}), whole.push_back(std::byte{0});
  const std::size_t half = whole.size() / 2;
  Bytes first = Data().U(std::uint32_t(whole.size()));
  first.insert(first.end(), whole.begin(), whole.begin() + std::ptrdiff_t(half));
  Bytes second(whole.begin() + std::ptrdiff_t(half), whole.end());
  EmfPlus p = Start();
  p.Rec(kObject, 0x8000 | kPathObject | 3, first);
  p.Rec(kObject, kPathObject | 3, second);
  p.Rec(kFillPath, kColor | 3, Data().U(0xFF00FF00));
  // A 6-pixel blue pen along y = 95.
  p.Rec(kObject, kPenObject | 4, Data().U(kVersion).U(0).U(0).U(2).F(6).Raw(SolidBrush(0xFF0000FF)));
  p.Rec(kDrawLines, 4, Data().U(2).Fs({10, 95, 90, 95}));
  Canvas c(100, 100);
  PlayResult r = c.Play(Picture(p), {0, 0, 100, 100});
  EXPECT_TRUE(r.complete) << r.message;
  EXPECT_EQ(c.At(50, 40), 0x00FF00u);
  EXPECT_EQ(c.At(15, 80), kWhite);
  EXPECT_EQ(c.At(50, 94), 0xFF0000u);
  EXPECT_EQ(c.At(50, 99), kWhite);
  EXPECT_EQ(c.At(50, 90), kWhite);
}

TEST(EmfPlusPlayer, SmoothingIsTheFilesChoice) {
  for (bool smooth : {false, true}) {
    EmfPlus p = Start();
    p.Rec(kSetAntiAlias, smooth ? 1 : 0);
    p.Rec(kObject, kPathObject | 1, Data().U(kVersion).U(3).U(0).Fs({10, 10, 90, 30, 10, 90}).Raw(emftest::ToBytes({0, 1, 0x81, 0})));
    p.Rec(kFillPath, kColor | 1, Data().U(0xFF000000));
    Canvas c(100, 100);
    c.Play(Picture(p), {0, 0, 100, 100});
    int grey = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) grey += c.At(x, y) != kWhite && c.At(x, y) != 0;
    if (smooth) EXPECT_GT(grey, 20);
    else EXPECT_EQ(grey, 0);
  }
}

TEST(EmfPlusHostile, DamagedRecordsEndThePlaybackWithWhatWasDrawn) {
  struct Case {
    const char* name;
    std::uint16_t type, flags;
    Bytes data;
  };
  Bytes region = Data().U(kVersion).U(300);
  for (int k = 0; k < 300; ++k) emftest::Put32(region, 1);  // and-nodes nested beyond reason
  auto driver = [](std::uint32_t options, std::uint16_t glyph, std::initializer_list<float> matrix) {
    Bytes d = Data().U(0xFF000000).U(options).U(1).U(1);
    emftest::Put16(d, glyph);
    emftest::PutF(d, 10), emftest::PutF(d, 50);
    for (float v : matrix) emftest::PutF(d, v);
    return d;
  };
  const Case cases[] = {
      // Glyphs a million times their size, or squeezed flat, are left out; so are glyph numbers
      // beyond the font.
      {"glyphs of an enormous size", kDrawDriverString, kColor | 2, driver(1, 'A', {1e6f, 0, 0, 1e6f, 0, 0})},
      {"glyphs squeezed flat", kDrawDriverString, kColor | 2, driver(1, 'A', {1, 0, 0, 1e-7f, 0, 0})},
      {"a glyph number beyond the font", kDrawDriverString, kColor | 2, driver(0, 60000, {1, 0, 0, 1, 0, 0})},
      {"a string of an enormous size", kDrawString, kColor | 2, Data().U(0xFF000000).U(63).U(1).Fs({0, 0, 9, 9}).Text(u"A")},
      {"rectangles beyond the record", kFillRects, kColor, Data().U(0xFF000000).U(0x10000000).Fs({0, 0, 1, 1})},
      {"path points beyond the object", kObject, kPathObject | 1, Data().U(kVersion).U(0x7FFFFFFF).U(0)},
      {"gradient colours beyond the object", kObject, kBrushObject | 1,
       Data().U(kVersion).U(3).U(0).U(0).U(0).Fs({0, 0}).U(0x40000000)},
      {"string beyond the record", kDrawString, kColor, Data().U(0).U(0).U(0x7FFFFFFF).Fs({0, 0, 9, 9})},
      {"object pieces beyond their total", kObject, 0x8000 | kPathObject | 1, Data().U(4).U(1).U(2)},
      {"object of an impossible total", kObject, 0x8000 | kPathObject | 1, Data().U(0xFFFFFFF0).U(1)},
      {"regions nested too deep", kObject, 0x400 | 1, region},
      {"image bitmap larger than the data", kObject, kImageObject | 1,
       Data().U(kVersion).U(1).U(30000).U(30000).U(120000).U(0x0026200A).U(0)},
  };
  for (const Case& k : cases) {
    EmfPlus p = Start();
    p.Rec(kFillRects, kColor, Data().U(0xFF0000FF).U(1).Fs({0, 0, 50, 50}));
    p.Rec(kObject, kFontObject | 2, FontObject(20));
    if (std::string(k.name) == "a string of an enormous size") p.Rec(0x402E, 0, Data().Fs({1e5f, 1e5f}));
    p.Rec(k.type, k.flags, k.data);
    p.Rec(kFillRects, kColor, Data().U(0xFF00FF00).U(1).Fs({50, 50, 50, 50}));
    Canvas c(100, 100);
    PlayResult r = c.Play(Picture(p), {0, 0, 100, 100});
    EXPECT_EQ(c.At(25, 25), 0xFF0000u) << k.name;
    // Either the damage ends the playback with a message, or the record is left out (a glyph
    // beyond the font draws as the missing glyph).
    if (!r.complete) {
      EXPECT_FALSE(r.message.empty()) << k.name;
    } else if (std::string(k.name) != "a glyph number beyond the font") {
      EXPECT_GT(r.skipped, 0u) << k.name;
    }
  }

  // A record whose size runs past its comment.
  EmfPlus p = Start();
  p.Rec(kFillRects, kColor, Data().U(0xFF0000FF).U(1).Fs({0, 0, 50, 50}));
  Bytes comment = p.Comment();
  Bytes bad = comment;
  emftest::Put16(bad, kFillRects), emftest::Put16(bad, kColor), emftest::Put32(bad, 0x1000), emftest::Put32(bad, 0);
  emftest::Set32(bad, 0, std::uint32_t(bad.size() - 4));
  Canvas c(100, 100);
  PlayResult r = c.Play(emftest::Emf(1000, 1000).Raw(emr::GDICOMMENT, bad).Finish(), {0, 0, 100, 100});
  EXPECT_FALSE(r.complete);
  EXPECT_FALSE(r.message.empty());
  EXPECT_EQ(c.At(25, 25), 0xFF0000u);
}

TEST(EmfPlusHostile, PicturesInsidePicturesStayBounded) {
  // An EMF+ picture that draws its inner picture 64 times, which draws its own 64 times, and so
  // on: the nesting stops at a small depth and the playback ends promptly.
  Bytes inner = Picture(Start().Rec(kFillRects, kColor, Data().U(0xFFFF0000).U(1).Fs({0, 0, 100, 100})));
  for (int level = 0; level < 4; ++level) {
    EmfPlus p = Start();
    p.Rec(kObject, kImageObject | 1, Data().U(kVersion).U(2).U(3).U(std::uint32_t(inner.size())).Raw(inner));
    for (int k = 0; k < 64; ++k) p.Rec(kDrawImage, 1, Data().U(0).U(2).Fs({0, 0, 100, 100}).Fs({0, 0, 100, 100}));
    inner = Picture(p);
  }
  Canvas c(100, 100);
  PlayResult r = c.Play(inner, {0, 0, 100, 100});
  EXPECT_TRUE(r.complete) << r.message;
}

TEST(EmfPlusHostile, ShapesFarBeyondTheCanvasAreCutToIt) {
  // A square frame ten million pixels across with a hole on the canvas, and a compound line of
  // the same length (a fuzzing finding: the fill took seconds). Both are cut to the canvas before
  // they are filled; the cut keeps the hole a hole and the line's stripes in place.
  EmfPlus p = Start();
  const float far = 1e7f;
  p.Rec(kObject, kPathObject | 1,
        Data().U(kVersion).U(8).U(0).Fs({-far, -far, far, -far, far, far, -far, far, 20, 20, 80, 20, 80, 80, 20, 80})
            .Raw(emftest::ToBytes({0, 1, 1, 0x81, 0, 1, 1, 0x81})));
  p.Rec(kFillPath, kColor | 1, Data().U(0xFF0000FF));
  p.Rec(kObject, kPenObject | 2, Data().U(kVersion).U(0).U(0x400).U(2).F(6).U(4).Fs({0, 0.3f, 0.6f, 1}).Raw(SolidBrush(0xFF00FF00)));
  p.Rec(kDrawLines, 2, Data().U(2).Fs({30, 50, far, 50}));
  Canvas c(100, 100);
  PlayResult r = c.Play(Picture(p), {0, 0, 100, 100});
  EXPECT_TRUE(r.complete) << r.message;
  EXPECT_EQ(c.At(5, 5), 0xFF0000u);
  EXPECT_EQ(c.At(95, 95), 0xFF0000u);
  EXPECT_EQ(c.At(40, 30), kWhite);
  int green = 0;
  for (int y = 44; y < 57; ++y) green += c.At(60, y) == 0x00FF00u;
  EXPECT_GE(green, 3);                 // the stripes of the line
  EXPECT_LE(green, 6);
  EXPECT_EQ(c.At(25, 48), kWhite);     // the line starts at x = 30
}
