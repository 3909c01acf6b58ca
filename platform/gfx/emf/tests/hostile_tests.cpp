// Damaged and hostile metafiles play as far as they are sane: no crash, no hang, a message, and
// what was drawn before the bad record stays. Run under the sanitizers by the asan preset.
#include <gtest/gtest.h>

#include <climits>

#include "platform/gfx/emf/Dib.h"
#include "platform/gfx/emf/tests/MetafileBuilder.h"
#include "platform/gfx/emf/tests/PlayerTestSupport.h"

using namespace gfx::emf;
using emftest::Bytes;
using emftest::Canvas;

namespace {

// A COLORREF holds red in its low byte (0x00BBGGRR), so this value is pure red, not blue.
constexpr gfx::COLORREF kRed = 0x0000FF;

// A red rectangle over the top-left quarter, drawn before the hostile part.
emftest::Emf GoodStart() {
  // The frame matches 100 units across, so on the 64-pixel canvas of the tests an edge at 50 lands
  // at pixel 32 and the probe at (10, 10) lies well inside the rectangle. The brush takes object
  // number 1 and stays selected for whatever a case appends, so cases that create objects of their
  // own use other numbers.
  emftest::Emf e(1000, 1000);
  e.Rec(emr::CREATEBRUSHINDIRECT, {1, gfx::BS_SOLID, kRed, 0}).Rec(emr::SELECTOBJECT, {1});
  e.Rec(emr::RECTANGLE, {0, 0, 50, 50});
  return e;
}

// A STRETCHDIBITS record whose bitmap fields the case chooses; `tail` follows the fixed part.
Bytes StretchDib(std::int64_t offBmi, std::int64_t cbBmi, std::int64_t offBits, std::int64_t cbBits, const Bytes& tail) {
  // The 18 fields below take 72 bytes and the record's type and size another 8, so the tail begins
  // at offset 80, counted from the start of the record. A sound 24-bit bitmap thus has its 40-byte
  // header at 80 and its pixels at 120. The 64-bit parameters let a case pass values such as
  // 0xFFFFFFF0, which the cast then cuts to the 32 bits of the field.
  Bytes body;
  for (std::int64_t v : std::initializer_list<std::int64_t>{60, 60, 89, 89, 60, 60, 0, 0, 4, 4, offBmi, cbBmi, offBits,
                                                            cbBits, 0, 0xCC0020, 30, 30})
    emftest::Put32(body, static_cast<std::uint32_t>(v));
  emftest::Append(body, tail);
  return body;
}

// The first argument is taken by value, so the shared header and pixel buffers stay unchanged
// between cases.
Bytes Concat(Bytes a, const Bytes& b) {
  emftest::Append(a, b);
  return a;
}

struct Case {
  const char* name;
  Bytes bytes;
  bool complete;  // plays to its end record (the damage is skipped) rather than stopping
};

}  // namespace

TEST(EmfHostile, PlaysAsFarAsItIsSane) {
  const Bytes info = emftest::InfoHeader(4, 4, 24);
  // Four rows of 12 bytes: 4 pixels of 3 bytes already end on a 4-byte boundary, so the rows need
  // no padding.
  const Bytes pixels(48, std::byte{0x7F});
  const Bytes bitmap = Concat(info, pixels);
  Bytes good = GoodStart().Finish();
  // The end record has 20 bytes. Dropping 14 leaves 6 of them, too few even for its type and size.
  Bytes cutInRecord(good.begin(), good.end() - 14);
  Bytes zeroSize = GoodStart().Rec(emr::SETBKMODE, {1}).Finish();
  // Counted from the back: 20 bytes of end record, 12 of SETBKMODE (8 of header, 4 of data), then
  // 4 forward over the type to reach the size field. Appending another record after SETBKMODE
  // would shift this offset, here and for the huge size below.
  emftest::Set32(zeroSize, zeroSize.size() - 20 - 12 + 4, 0);
  Bytes hugeSize = GoodStart().Rec(emr::SETBKMODE, {1}).Finish();
  emftest::Set32(hugeSize, hugeSize.size() - 20 - 12 + 4, 0xFFFFFFF0);
  Bytes fontCut;
  // Object number 2 and the font's height, then nothing: the record stops after the first field of
  // the font.
  emftest::Put32(fontCut, 2), emftest::Put32(fontCut, 100);
  Bytes nestedEmf;  // a whole metafile inside a comment is data, not played
  Bytes inner = GoodStart().Finish();
  emftest::Put32(nestedEmf, static_cast<std::uint32_t>(inner.size()));
  emftest::Append(nestedEmf, inner);
  Bytes textCut;
  // The fixed part is 17 fields, 68 bytes, plus 8 of header, so the string offset of 76 points
  // right behind it. The count is 0x7FFFFFFF characters of two bytes: in 32 bits 76 + 0xFFFFFFFE
  // wraps to 74, which would seem to fit the record.
  for (std::int64_t v : {0, 0, 0, 0, 1, 0, 0, 10, 10, 0x7FFFFFFF, 76, 0, 0, 0, 0, 0, 0}) emftest::Put32(textCut, std::uint32_t(v));
  Bytes dxPast;
  // The text itself is sound, one character at offset 76. Just the offset of the advances is
  // wrong, and the case expects playback to go on to the end record.
  for (std::int64_t v : {0, 0, 0, 0, 1, 0, 0, 40, 40, 1, 76, 0, 0, 0, 0, 0, 0x7FFFFFF0}) emftest::Put32(dxPast, std::uint32_t(v));
  emftest::Put32(dxPast, 'A');
  Bytes opaqueFar;  // an empty text whose opaque rectangle spans the int range
  // Option 2 is ETO_OPAQUE, which fills the rectangle with the background colour. The case sets
  // that colour to red because the fill can reach the probed pixel, which must still read red.
  for (std::int64_t v : {0, 0, 0, 0, 1, 0, 0, 10, 10, 0, 76, 2, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0})
    emftest::Put32(opaqueFar, std::uint32_t(v));
  Bytes regionPast;
  // The fifth value is the rectangle count: 0x10000000 rectangles of 16 bytes make 2^32 bytes, a
  // product that becomes 0 in 32 bits and would pass a naive length check.
  for (std::uint32_t v : {64u, 5u, 32u, 1u, 0x10000000u, 64u}) emftest::Put32(regionPast, v);
  regionPast.resize(64, std::byte{0});
  Bytes rle = emftest::InfoHeader(30000, 30000, 8, BI_RLE8, {0xFF0000});
  // Two runs of 255 and an end mark, 510 pixels for a claim of 900 million. Run-length data may
  // validly leave pixels unset, so the claimed size has to be weighed apart from the row
  // arithmetic used for plain bitmaps.
  const Bytes rleBits = emftest::ToBytes({255, 0, 255, 0, 0, 1});

  // Counts and offsets that do not fit their record mostly stop playback, while odd values in
  // well-formed records are passed over. Several numbers aim at 32-bit wrap: a bitmap header at 80
  // of size 0xFFFFFFF0 would end at 64. Floats are given as their bits: 0x7FC00000 is a NaN,
  // 0x7F7FFFFF the largest finite value and 0x43340000 is 180.
  std::vector<Case> cases = {
      {"cut inside a record", cutInRecord, false},
      {"record of size zero", zeroSize, false},
      {"record of size 4 GiB", hugeSize, false},
      {"polygon of 2^31 points", GoodStart().Rec(emr::POLYGON, {0, 0, 9, 9, 0x7FFFFFFF, 1, 1}).Finish(), false},
      {"16-bit polyline of 2^32-1 points", GoodStart().Rec(emr::POLYLINE16, {0, 0, 9, 9, 0xFFFFFFFF}).Finish(), false},
      {"poly-polygon counts beyond the points",
       GoodStart().Rec(emr::POLYPOLYGON, {0, 0, 9, 9, 2, 3, 0x7FFFFFFF, 0x7FFFFFFF, 0, 0, 1, 1, 2, 2}).Finish(), false},
      {"poly-polygon of 2^30 polygons", GoodStart().Rec(emr::POLYPOLYGON16, {0, 0, 9, 9, 0x40000000, 3, 3}).Finish(), false},
      {"bitmap offsets past the record", GoodStart().Raw(emr::STRETCHDIBITS, StretchDib(0x7FFFFFF0, 40, 80 + 40, 48, bitmap)).Finish(), false},
      {"bitmap size past the record", GoodStart().Raw(emr::STRETCHDIBITS, StretchDib(80, 0xFFFFFFF0, 120, 48, bitmap)).Finish(), false},
      {"bitmap header overlapping the record header", GoodStart().Raw(emr::STRETCHDIBITS, StretchDib(0, 40, 120, 48, bitmap)).Finish(), false},
      {"pixels overlapping the bitmap header", GoodStart().Raw(emr::STRETCHDIBITS, StretchDib(80, 40, 80, 88, bitmap)).Finish(), true},
      {"bitmap of 100000 x 100000 pixels",
       GoodStart().Raw(emr::STRETCHDIBITS, StretchDib(80, 40, 120, 48, Concat(emftest::InfoHeader(100000, 100000, 24), pixels))).Finish(),
       false},
      {"run-length bitmap of 30000 x 30000 pixels",
       GoodStart().Raw(emr::STRETCHDIBITS, StretchDib(80, 44, 124, 6, Concat(rle, rleBits))).Finish(), false},
      {"text of 2^31 characters", GoodStart().Raw(emr::EXTTEXTOUTW, textCut).Finish(), false},
      {"advances past the record", GoodStart().Raw(emr::EXTTEXTOUTW, dxPast).Finish(), true},
      {"opaque text rectangle of the int range", GoodStart().Rec(emr::SETBKCOLOR, {kRed}).Rec(emr::SETWINDOWEXTEX, {1, 1}).Rec(emr::SETMAPMODE, {gfx::MM_ANISOTROPIC})
           .Rec(emr::SETVIEWPORTEXTEX, {1000, 1000}).Raw(emr::EXTTEXTOUTW, opaqueFar).Finish(), true},
      {"clip region of 2^28 rectangles", GoodStart().Raw(emr::EXTSELECTCLIPRGN, regionPast).Finish(), false},
      {"font record cut short", GoodStart().Raw(emr::EXTCREATEFONTINDIRECTW, fontCut).Finish(), false},
      {"objects beyond the table", GoodStart().Rec(emr::CREATEPEN, {0xFFFF, 0, 1, 0, 0}).Rec(emr::SELECTOBJECT, {0x7FFFFFFF}).Rec(emr::DELETEOBJECT, {12345}).Finish(), true},
      {"restore without a save", GoodStart().Rec(emr::RESTOREDC, {-100000}).Rec(emr::RESTOREDC, {INT_MIN}).Rec(emr::RESTOREDC, {5}).Finish(), true},
      {"transforms that are not numbers or not invertible",
       GoodStart().Rec(emr::SETWORLDTRANSFORM, {0x7FC00000, 0, 0, 0x7FC00000, 0, 0}).Rec(emr::SETWORLDTRANSFORM, {0, 0, 0, 0, 0, 0})
           .Rec(emr::MODIFYWORLDTRANSFORM, {0x7F7FFFFF, 0, 0, 0x7F7FFFFF, 0, 0, gfx::MWT_LEFTMULTIPLY}).Finish(), true},
      {"extents of zero and scales by zero",
       GoodStart().Rec(emr::SETMAPMODE, {gfx::MM_ANISOTROPIC}).Rec(emr::SETWINDOWEXTEX, {0, 0}).Rec(emr::SCALEVIEWPORTEXTEX, {1, 0, 1, 0}).Finish(), true},
      {"coordinates and pens at the ends of their range",
       GoodStart().Rec(emr::CREATEPEN, {2, gfx::PS_SOLID, 0x7FFFFFFF, 0, 0}).Rec(emr::SELECTOBJECT, {2})
           .Rec(emr::RECTANGLE, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}).Rec(emr::ELLIPSE, {INT_MIN, 0, INT_MAX, 10})
           .Rec(emr::LINETO, {INT_MAX, INT_MIN}).Finish(), true},
      {"a window origin far beyond the device",
       GoodStart().Rec(emr::SETMAPMODE, {gfx::MM_ANISOTROPIC}).Rec(emr::SETWINDOWEXTEX, {1, 1})
           .Rec(emr::SETVIEWPORTEXTEX, {44, 44}).Rec(emr::SETWINDOWORGEX, {0, -2000000000})
           .Rec(emr::INTERSECTCLIPRECT, {0, 0, 65, 81}).Rec(emr::EXCLUDECLIPRECT, {0, 0, 65, 81}).Finish(), true},
      {"reversed clip rectangles of the whole int range",
       GoodStart().Rec(emr::EXCLUDECLIPRECT, {1791688704, 1635778566, 0, -1802239919})
           .Rec(emr::INTERSECTCLIPRECT, {INT_MAX, INT_MAX, INT_MIN, INT_MIN})
           .Rec(emr::OFFSETCLIPRGN, {INT_MAX, INT_MIN}).Rec(emr::SETPIXELV, {INT_MAX, INT_MIN, 0})
           .Rec(emr::ANGLEARC, {INT_MIN, 0, 99999999, 0, 0x43340000}).Finish(), true},
      {"a metafile inside a comment", GoodStart().Raw(emr::GDICOMMENT, nestedEmf).Finish(), true},
  };
  // Deep saves: each keeps state, so their depth is bounded.
  emftest::Emf deep = GoodStart();
  for (int i = 0; i < 5000; ++i) deep.Rec(emr::SAVEDC, {});
  // Reaching the limit on saves must not stop playback, hence the expected completion.
  cases.push_back({"5000 nested saves", deep.Finish(), true});

  for (const Case& c : cases) {
    // A fresh canvas for each case keeps one case's red from satisfying the next one's probe.
    Canvas canvas(64, 64);
    PlayResult r = canvas.Play(c.bytes, {0, 0, 64, 64});
    EXPECT_TRUE(r.recognised) << c.name;
    EXPECT_EQ(r.complete, c.complete) << c.name << ": " << r.message;
    if (!c.complete) {
      EXPECT_FALSE(r.message.empty()) << c.name;
    }
    EXPECT_EQ(canvas.At(10, 10), kRed) << c.name << ": what came before the damage is kept";
  }
}

TEST(WmfHostile, PlaysAsFarAsItIsSane) {
  auto start = [] {
    emftest::Wmf w(true, 1000, 1000, 1000);
    w.Rec(meta::SETWINDOWEXT, {1000, 1000});
    // WMF parameters are 16-bit words, so the colour is split with its low half first. The record
    // carries no object number: the brush takes the first free slot, 0, which the selection then
    // names.
    w.Rec(meta::CREATEBRUSHINDIRECT, {gfx::BS_SOLID, int(kRed & 0xFFFF), int(kRed >> 16), 0}).Rec(meta::SELECTOBJECT, {0});
    // WMF stores the rectangle backwards, as bottom, right, top, left. Half of the 1000-unit
    // window is 32 pixels on the canvas, so (10, 10) is covered here too.
    w.Rec(meta::RECTANGLE, {500, 500, 0, 0});
    return w;
  };
  Bytes zero = start().Rec(meta::SETBKMODE, {1}).Finish();
  // The end record has 6 bytes and SETBKMODE 8. A WMF record starts with its size, so unlike the
  // EMF case there is no type to step over.
  emftest::Set32(zero, zero.size() - 6 - 8, 0);
  Bytes cutBitmap;
  // The raster operation 0x00CC0020 in little-endian order, followed by eight words for the source
  // and destination geometry, then the bitmap.
  emftest::Append(cutBitmap, emftest::ToBytes({0x20, 0, 0xCC, 0}));
  for (int k = 0; k < 8; ++k) emftest::Put16(cutBitmap, 4);
  emftest::Append(cutBitmap, emftest::InfoHeader(4, 4, 24));  // no pixels
  Bytes huge;
  emftest::Append(huge, emftest::ToBytes({0x20, 0, 0xCC, 0}));
  for (int k = 0; k < 8; ++k) emftest::Put16(huge, 4);
  // At one bit a pixel a row takes 12500 bytes, so the claim needs 1.25 GB against the 64 bytes
  // added below.
  emftest::Append(huge, emftest::InfoHeader(100000, 100000, 1));
  huge.resize(huge.size() + 64);
  emftest::Wmf manyObjects = start();
  // More objects than a 16-bit number can name (65536), none of them deleted, and playback must
  // still reach the end.
  for (int i = 0; i < 70000; ++i) manyObjects.Rec(meta::CREATEPENINDIRECT, {0, 1, 0, 0, 0});
  // The count of -5 reads as 65531 when taken as unsigned; the record holds a single point, so it
  // is refused either way. Two polygon counts of 0xFFFF add up to 131070, beyond 16 bits.
  std::vector<Case> cases = {
      {"record of size zero", zero, false},
      {"polygon of a negative count", start().Rec(meta::POLYGON, {-5, 1, 1}).Finish(), false},
      {"polygon of more points than its record", start().Rec(meta::POLYGON, {30000, 1, 1}).Finish(), false},
      {"poly-polygon counts past the record", start().Rec(meta::POLYPOLYGON, {0xFFFF, 3}).Finish(), false},
      {"poly-polygon points past the record", start().Rec(meta::POLYPOLYGON, {2, 0xFFFF, 0xFFFF, 1, 1}).Finish(), false},
      {"stretched bitmap without its pixels", start().Raw(meta::DIBSTRETCHBLT, cutBitmap).Finish(), false},
      {"stretched bitmap of 100000 x 100000", start().Raw(meta::DIBSTRETCHBLT, huge).Finish(), false},
      {"text longer than its record", start().Rec(meta::TEXTOUT, {0x7FFF, 0x4141}).Finish(), false},
      {"ext text of a negative length", start().Rec(meta::EXTTEXTOUT, {0, 0, -1, 0}).Finish(), false},
      {"font record cut short", start().Rec(meta::CREATEFONTINDIRECT, {10, 0}).Finish(), false},
      {"selecting and deleting missing objects", start().Rec(meta::SELECTOBJECT, {0xFFFF}).Rec(meta::DELETEOBJECT, {777}).Finish(), true},
      {"70000 objects", manyObjects.Finish(), true},
      {"window of zero size", start().Rec(meta::SETWINDOWEXT, {0, 0}).Rec(meta::SCALEWINDOWEXT, {0, 0, 0, 0}).Finish(), true},
  };
  for (const Case& c : cases) {
    Canvas canvas(64, 64);
    PlayResult r = canvas.Play(c.bytes, {0, 0, 64, 64});
    EXPECT_TRUE(r.recognised) << c.name;
    EXPECT_EQ(r.complete, c.complete) << c.name << ": " << r.message;
    EXPECT_EQ(canvas.At(10, 10), kRed) << c.name << ": what came before the damage is kept";
  }
}

TEST(EmfHostile, RefusesWhatIsNoMetafile) {
  Canvas canvas(16, 16);
  // No data at all, then two inputs that begin as metafiles do: the EMF header's record type
  // alone, and the placeable WMF key with two bytes after it. A matching start must not be enough
  // to be recognised.
  for (const Bytes& b : {Bytes{}, emftest::ToBytes({1, 0, 0, 0}), emftest::ToBytes({0xD7, 0xCD, 0xC6, 0x9A, 0, 0})}) {
    PlayResult r = canvas.Play(b, {0, 0, 16, 16});
    EXPECT_FALSE(r.recognised);
    EXPECT_FALSE(r.message.empty());
  }
  // The three attempts share one canvas, so this single check covers them all.
  EXPECT_EQ(canvas.Ink(0, 0, 16, 16), 0);
}
