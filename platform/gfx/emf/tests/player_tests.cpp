// Playing records onto a context: placement, mapping, objects, clipping, bitmaps and text.
#include <gtest/gtest.h>

#include "platform/gfx/emf/tests/MetafileBuilder.h"
#include "platform/gfx/emf/tests/PlayerTestSupport.h"

using namespace gfx::emf;
using emftest::Bytes;
using emftest::Canvas;

namespace {

constexpr gfx::COLORREF kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00, kWhite = 0xFFFFFF;

// An EMF whose frame is 100 x 100 reference pixels (10 x 10 mm), with a solid red brush and the
// null pen selected, as most of these tests start.
emftest::Emf RedBrushEmf() {
  emftest::Emf e(1000, 1000);
  e.Rec(emr::CREATEBRUSHINDIRECT, {1, gfx::BS_SOLID, kRed, 0}).Rec(emr::SELECTOBJECT, {1});
  e.Rec(emr::SELECTOBJECT, {0x80000000 | gfx::NULL_PEN});
  return e;
}

}  // namespace

TEST(EmfPlayer, FrameFillsTheTargetAndMirrorsWithIt) {
  Bytes emf = RedBrushEmf().Rec(emr::RECTANGLE, {0, 0, 50, 50}).Finish();
  Canvas c(200, 100);
  PlayResult r = c.Play(emf, {0, 0, 200, 100});  // twice as wide
  EXPECT_TRUE(r.complete) << r.message;
  EXPECT_EQ(c.At(5, 5), kRed);
  EXPECT_EQ(c.At(95, 45), kRed);
  EXPECT_EQ(c.At(105, 45), kWhite);
  EXPECT_EQ(c.At(95, 55), kWhite);

  Canvas m(100, 100);
  m.Play(emf, {100, 0, 0, 100});  // reversed: the top-left quarter lands top-right
  EXPECT_EQ(m.At(75, 25), kRed);
  EXPECT_EQ(m.At(25, 25), kWhite);
}

TEST(EmfPlayer, MappingModesAndWorldTransforms) {
  struct Case {
    const char* name;
    Bytes emf;
    base::Point inside, outside;
  } cases[] = {
      // Window 0..1000 onto viewport 0..100: the rectangle 0..500 covers the left half.
      {"anisotropic", RedBrushEmf()
                          .Rec(emr::SETMAPMODE, {gfx::MM_ANISOTROPIC})
                          .Rec(emr::SETWINDOWEXTEX, {1000, 1000})
                          .Rec(emr::SETVIEWPORTEXTEX, {100, 100})
                          .Rec(emr::RECTANGLE, {0, 0, 500, 1000})
                          .Finish(),
       {40, 50}, {60, 50}},
      // Window origin moved: logical 50 is the left edge.
      {"window origin", RedBrushEmf().Rec(emr::SETWINDOWORGEX, {50, 0}).Rec(emr::RECTANGLE, {50, 0, 70, 100}).Finish(),
       {10, 50}, {30, 50}},
      // 0.1 mm units with y up: (0, 0)..(50, -50) is the top-left quarter.
      {"lometric", RedBrushEmf().Rec(emr::SETMAPMODE, {gfx::MM_LOMETRIC}).Rec(emr::RECTANGLE, {0, 0, 50, -50}).Finish(),
       {20, 20}, {20, 70}},
      // World scale 2, then an identity reset: only the first rectangle is scaled.
      {"world transform", RedBrushEmf()
                              .Rec(emr::SETWORLDTRANSFORM, {0x40000000, 0, 0, 0x40000000, 0, 0})
                              .Rec(emr::RECTANGLE, {0, 0, 25, 25})
                              .Rec(emr::MODIFYWORLDTRANSFORM, {0, 0, 0, 0, 0, 0, gfx::MWT_IDENTITY})
                              .Rec(emr::RECTANGLE, {90, 90, 100, 100})
                              .Finish(),
       {45, 45}, {55, 55}},
      // SaveDC / RestoreDC bring the mapping back.
      {"restore", RedBrushEmf()
                      .Rec(emr::SAVEDC, {})
                      .Rec(emr::SETWINDOWORGEX, {-50, 0})
                      .Rec(emr::RESTOREDC, {-1})
                      .Rec(emr::RECTANGLE, {0, 0, 20, 100})
                      .Finish(),
       {10, 50}, {60, 50}},
  };
  for (const Case& k : cases) {
    Canvas c(100, 100);
    PlayResult r = c.Play(k.emf, {0, 0, 100, 100});
    EXPECT_TRUE(r.complete) << k.name << ": " << r.message;
    EXPECT_EQ(c.At(k.inside.x, k.inside.y), kRed) << k.name;
    EXPECT_EQ(c.At(k.outside.x, k.outside.y), kWhite) << k.name;
  }
}

TEST(EmfPlayer, ClipsToItsRecordsAndToTheTarget) {
  // A clip region of the left half (device units of the reference), then a rectangle over all.
  Bytes region;
  for (std::uint32_t v : {32u, 1u, 1u, 16u, 0u, 0u, 50u, 100u, 0u, 0u, 50u, 100u}) emftest::Put32(region, v);
  Bytes body;
  emftest::Put32(body, static_cast<std::uint32_t>(region.size())), emftest::Put32(body, gfx::RGN_COPY);
  emftest::Append(body, region);
  Bytes emf = RedBrushEmf()
                  .Raw(emr::EXTSELECTCLIPRGN, body)
                  .Rec(emr::EXCLUDECLIPRECT, {0, 0, 50, 20})
                  .Rec(emr::RECTANGLE, {-1000, -1000, 1000, 1000})
                  .Finish();
  Canvas c(300, 100);
  PlayResult r = c.Play(emf, {100, 0, 200, 100});
  EXPECT_TRUE(r.complete) << r.message;
  EXPECT_EQ(c.At(125, 50), kRed);
  EXPECT_EQ(c.At(125, 10), kWhite);  // excluded
  EXPECT_EQ(c.At(175, 50), kWhite);  // outside the region
  EXPECT_EQ(c.Ink(0, 0, 100, 100), 0);   // nothing left of the target
  EXPECT_EQ(c.Ink(200, 0, 300, 100), 0);  // ... or right of it

  // The context comes back as it was: no clip, its own pen, brush and transform.
  EXPECT_TRUE(c.dc->FillSolidRect({0, 0, 10, 10}, kBlue));
  EXPECT_EQ(c.At(5, 5), kBlue);
  EXPECT_EQ(c.dc->GetWorldTransform(), gfx::Xform{});
  EXPECT_EQ(c.dc->GetBrush(), gfx::StockBrush(gfx::WHITE_BRUSH));
}

TEST(EmfPlayer, StretchesBitmapsTheRightWayUp) {
  // A 2 x 2 bottom-up bitmap: bottom row red, blue; top row green, white.
  Bytes info = emftest::InfoHeader(2, 2, 24);
  Bytes bits = emftest::ToBytes({0, 0, 255, 255, 0, 0, 0, 0, 0, 255, 0, 255, 255, 255, 0, 0});
  const std::int64_t offBmi = 80, offBits = offBmi + 40;
  emftest::Emf e(1000, 1000);
  Bytes body;
  for (std::int64_t v : std::initializer_list<std::int64_t>{0, 0, 99, 99, 0, 0, 0, 0, 2, 2, offBmi, 40, offBits, 16, 0,
                                                            0xCC0020, 100, 100})
    emftest::Put32(body, static_cast<std::uint32_t>(v));
  emftest::Append(body, info), emftest::Append(body, bits);
  Bytes emf = e.Raw(emr::STRETCHDIBITS, body).Finish();
  Canvas c(100, 100);
  PlayResult r = c.Play(emf, {0, 0, 100, 100});
  EXPECT_TRUE(r.complete) << r.message;
  EXPECT_TRUE(emftest::Close(c.At(25, 25), kGreen));
  EXPECT_TRUE(emftest::Close(c.At(75, 25), kWhite));
  EXPECT_TRUE(emftest::Close(c.At(25, 75), kRed));
  EXPECT_TRUE(emftest::Close(c.At(75, 75), kBlue));
}

TEST(EmfPlayer, DrawsTextWithItsFontAndAlignment) {
  // "HH" in a 40-pixel Liberation Sans, right-aligned at x 90: the ink ends near 90.
  Bytes font;
  for (std::int64_t v : {1, -40, 0, 0, 0, 700, 0, 0, 0}) emftest::Put32(font, static_cast<std::uint32_t>(v));
  font.resize(4 + 28);
  std::u16string face = u"Liberation Sans";
  for (char16_t ch : face) emftest::Put16(font, ch);
  font.resize(4 + 92, std::byte{0});
  Bytes text;
  for (std::int64_t v : {0, 0, 0, 0, 1, 0, 0, 90, 60, 2, 76, 0, 0, 0, 0, 0, 80}) emftest::Put32(text, static_cast<std::uint32_t>(v));
  emftest::Put16(text, 'H'), emftest::Put16(text, 'H');
  emftest::Put32(text, 25), emftest::Put32(text, 25);
  Bytes emf = emftest::Emf(1000, 1000)
                  .Raw(emr::EXTCREATEFONTINDIRECTW, font)
                  .Rec(emr::SELECTOBJECT, {1})
                  .Rec(emr::SETTEXTALIGN, {gfx::TA_RIGHT | gfx::TA_BASELINE})
                  .Rec(emr::SETBKMODE, {gfx::TRANSPARENT})
                  .Raw(emr::EXTTEXTOUTW, text)
                  .Finish();
  Canvas c(100, 100);
  PlayResult r = c.Play(emf, {0, 0, 100, 100});
  EXPECT_TRUE(r.complete) << r.message;
  EXPECT_GT(c.Ink(40, 25, 90, 60), 200);
  EXPECT_EQ(c.Ink(0, 0, 38, 100), 0);
  EXPECT_EQ(c.Ink(0, 62, 100, 100), 0);  // nothing below the baseline
}

TEST(WmfPlayer, PlaysIntoTheBoxWithObjectsInTheirSlots) {
  // Window 0..1000; a blue brush in slot 0, a red one in slot 1; deleting slot 0 and creating a
  // green brush puts it in slot 0 again, so selecting 0 fills green.
  Bytes wmf = emftest::Wmf(true, 1000, 1000, 1000)
                  .Rec(meta::SETWINDOWORG, {0, 0})
                  .Rec(meta::SETWINDOWEXT, {1000, 1000})
                  .Rec(meta::CREATEBRUSHINDIRECT, {gfx::BS_SOLID, int(kBlue & 0xFFFF), int(kBlue >> 16), 0})
                  .Rec(meta::CREATEBRUSHINDIRECT, {gfx::BS_SOLID, int(kRed & 0xFFFF), int(kRed >> 16), 0})
                  .Rec(meta::DELETEOBJECT, {0})
                  .Rec(meta::CREATEBRUSHINDIRECT, {gfx::BS_SOLID, int(kGreen & 0xFFFF), int(kGreen >> 16), 0})
                  .Rec(meta::SELECTOBJECT, {0})
                  .Rec(meta::RECTANGLE, {500, 500, 0, 0})  // bottom, right, top, left
                  .Rec(meta::SELECTOBJECT, {1})
                  .Rec(meta::POLYGON, {3, 500, 500, 1000, 500, 1000, 1000})
                  .Finish();
  Canvas c(100, 100);
  PlayResult r = c.Play(wmf, {0, 0, 100, 100});
  EXPECT_TRUE(r.complete) << r.message;
  EXPECT_EQ(c.At(20, 20), kGreen);
  EXPECT_EQ(c.At(90, 60), kRed);
  EXPECT_EQ(c.At(60, 90), kWhite);
}

TEST(WmfPlayer, BareMetafileUsesItsWindow) {
  Bytes wmf = emftest::Wmf(false)
                  .Rec(meta::SETWINDOWORG, {100, 100})
                  .Rec(meta::SETWINDOWEXT, {200, 200})
                  .Rec(meta::CREATEBRUSHINDIRECT, {gfx::BS_SOLID, int(kRed & 0xFFFF), int(kRed >> 16), 0})
                  .Rec(meta::SELECTOBJECT, {0})
                  .Rec(meta::RECTANGLE, {200, 300, 100, 100})
                  .Finish();
  Canvas c(100, 100);
  PlayResult r = c.Play(wmf, {0, 0, 100, 100});
  EXPECT_TRUE(r.complete) << r.message;
  EXPECT_EQ(c.At(25, 40), kRed);
  EXPECT_EQ(c.At(25, 60), kWhite);
}
