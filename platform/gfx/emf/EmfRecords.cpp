// The EMF records. Offsets are the format's, counted from the start of each record; every field
// is read only after the record was found long enough for it.
#include <algorithm>
#include <climits>
#include <cmath>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "platform/gfx/emf/Player.h"
#include "platform/gfx/qt/QtBridge.h"

namespace gfx::emf::detail {

namespace {

using base::Point;
using base::Rect;

// Wider pens than this are damage; they would only slow the stroker down.
constexpr int kMaxPenWidth = 1 << 16;

// Reads left, top, right and bottom as signed 32-bit numbers, so the caller must first have found
// 16 bytes at `at`. The corners are kept in the order given, even when right lies before left.
Rect RectAt(const ByteView& d, std::size_t at) { return {d.I32(at), d.I32(at + 4), d.I32(at + 8), d.I32(at + 12)}; }

// Unpacks `count` points, 4 bytes each in the 16-bit form and 8 in the 32-bit form. Answers false
// without touching `out` when they do not fit, and leaves the error text to the caller, which
// knows the kind of record.
bool ReadPoints(const ByteView& d, std::size_t at, std::uint32_t count, bool sixteen, std::vector<Point>& out) {
  const std::size_t size = sixteen ? 4 : 8;
  // Comparing with the quotient first keeps a damaged count from overflowing the product or asking
  // `resize` for more than the record could hold. A 100-byte record, for example, can pass with at
  // most 25 points of 16-bit coordinates.
  if (count > d.size() / size || !d.Has(at, std::size_t{count} * size)) return false;
  out.resize(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t p = at + i * size;
    out[i] = sixteen ? Point{d.I16(p), d.I16(p + 2)} : Point{d.I32(p), d.I32(p + 4)};
  }
  return true;
}

// Takes 24 bytes in the order m11, m12, m21, m22, dx, dy, which is also the order of Qt's
// constructor. The floats come straight from the file and may be NaN or huge, so callers put the
// result through Finite() before it reaches the mapping.
QTransform XformAt(const ByteView& d, std::size_t at) {
  return QTransform(d.F32(at), d.F32(at + 4), d.F32(at + 8), d.F32(at + 12), d.F32(at + 16), d.F32(at + 20));
}

// Besides NaN and infinity this turns away magnitudes above 1e9, which would push mapped
// coordinates far outside any usable device range. It says nothing about invertibility; callers
// test that separately.
bool Finite(const QTransform& t) {
  for (double v : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()})
    if (!std::isfinite(v) || std::abs(v) > 1e9) return false;
  return true;
}

// Needs 92 bytes: five 32-bit numbers, eight bytes left to ReadFontBytes, and 32 UTF-16 units of
// face name. The PlayEmf case checks for them before calling.
LogFont FontAt(const ByteView& d, std::size_t at) {
  LogFont f;
  f.height = d.I32(at);
  f.width = d.I32(at + 4);
  f.escapement = d.I32(at + 8);
  f.orientation = d.I32(at + 12);
  f.weight = d.I32(at + 16);
  ReadFontBytes(d, at + 20, f);
  // The name ends at the first zero unit, but one that fills all 32 units without a terminator is
  // accepted as well.
  for (std::size_t i = 0; i < 32; ++i) {
    char16_t c = d.U16(at + 28 + 2 * i);
    if (c == 0) break;
    f.faceName.push_back(c);
  }
  return f;
}

// Text bytes of the ANSI records: Windows-1252.
char16_t FromAnsi(std::uint8_t b) {
  static const char16_t k80[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  // Outside 0x80 to 0x9F the code page agrees with Unicode, so the byte is its own code point:
  // 0xE9 stays U+00E9, while 0x80 becomes U+20AC. The five bytes the code page leaves undefined
  // map to themselves.
  return b >= 0x80 && b < 0xA0 ? k80[b - 0x80] : char16_t(b);
}

}  // namespace

// Gives exactly one character per byte, so positions in the result match positions in the record.
// The range is not checked here; the caller must have done so.
std::u16string AnsiText(const ByteView& d, std::size_t at, std::size_t count) {
  std::u16string s;
  s.reserve(count);
  for (std::size_t i = 0; i < count; ++i) s.push_back(FromAnsi(d.U8(at + i)));
  return s;
}

// Plays the single-figure records, which share one layout: bounds at 8, count at 24, points from
// 28. Both point sizes end up in the same switch.
bool Player::EmfPoly(const Record& r, bool sixteen) {
  const ByteView& d = r.data;
  if (!d.Has(0, 28)) return Fail("polygon record cut short");
  std::vector<Point> pts;
  if (!ReadPoints(d, 28, d.U32(24), sixteen, pts)) return Fail("polygon points run past their record");
  std::uint32_t t = r.type;
  // Shifts a 16-bit type onto its 32-bit twin by the distance between the two Bezier kinds, so
  // POLYGON16 becomes POLYGON. This holds only while the constants of both groups keep the same
  // spacing.
  if (sixteen) t -= emr::POLYBEZIER16 - emr::POLYBEZIER;  // the 16-bit kinds come in the same order
  switch (t) {
    // A Bezier chain is one start point plus three per curve, so 4 or 7 points are drawn and 5 are
    // passed over without failing the record.
    case emr::POLYBEZIER: if (pts.size() % 3 == 1) dc_.PolyBezier(pts); break;
    case emr::POLYGON: dc_.Polygon(pts); break;
    case emr::POLYLINE: dc_.Polyline(pts); break;
    // Here the current position serves as the start point, so the count has to be a plain multiple
    // of three.
    case emr::POLYBEZIERTO: if (pts.size() % 3 == 0) dc_.PolyBezierTo(pts); break;
    case emr::POLYLINETO: dc_.PolylineTo(pts); break;
    default: break;
  }
  return true;
}

// The record holds the number of figures at 24, the number of points at 28, then one count per
// figure, and after those the points of all figures in one run.
bool Player::EmfPolyPoly(const Record& r, bool sixteen) {
  const ByteView& d = r.data;
  if (!d.Has(0, 32)) return Fail("poly-polygon record cut short");
  std::uint32_t polys = d.U32(24), total = d.U32(28);
  if (polys > d.size() / 4 || !d.Has(32, std::size_t{polys} * 4)) return Fail("poly-polygon counts run past their record");
  std::vector<int> counts(polys);
  std::uint64_t sum = 0;
  for (std::uint32_t i = 0; i < polys; ++i) {
    std::uint32_t c = d.U32(32 + 4 * i);
    if (c > total) return Fail("poly-polygon count beyond its points");
    counts[i] = static_cast<int>(c);
    // The sum is 64 bits wide so that large damaged counts cannot wrap round to the expected
    // total. With a total of 7, counts of 3 and 4 pass, while 3 and 3 are refused.
    sum += c;
  }
  // The drawing calls split the shared point list by these counts, so a mismatch would have them
  // read past the points or leave some over.
  if (sum != total) return Fail("poly-polygon counts do not add up to its points");
  std::vector<Point> pts;
  if (!ReadPoints(d, 32 + std::size_t{polys} * 4, total, sixteen, pts))
    return Fail("poly-polygon points run past their record");
  bool polygon = r.type == emr::POLYPOLYGON || r.type == emr::POLYPOLYGON16;
  if (polygon) dc_.PolyPolygon(pts, counts);
  else dc_.PolyPolyline(pts, counts);
  return true;
}

// Walks the points together with a parallel list of type bytes. A type is a move, line or Bezier
// code, to which the close bit may be added: 3, for example, is a line that also closes its
// figure.
bool Player::EmfPolyDraw(const Record& r, bool sixteen) {
  const ByteView& d = r.data;
  if (!d.Has(0, 28)) return Fail("poly-draw record cut short");
  std::uint32_t count = d.U32(24);
  std::vector<Point> pts;
  if (!ReadPoints(d, 28, count, sixteen, pts)) return Fail("poly-draw points run past their record");
  // The type bytes follow directly after the points. Ten 16-bit points put them at 28 + 40 = 68.
  std::size_t typesAt = 28 + std::size_t{count} * (sixteen ? 4 : 8);
  if (!d.Has(typesAt, count)) return Fail("poly-draw types run past their record");
  constexpr std::uint8_t kClose = 1, kLine = 2, kBezier = 4, kMove = 6;
  // Lines may come before the first move, and closing such a figure has to return to where the pen
  // already stood.
  Point start = dc_.GetCurrentPosition();
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint8_t type = d.U8(typesAt + i);
    switch (type & ~kClose) {
      case kMove: dc_.MoveTo(pts[i].x, pts[i].y); start = pts[i]; break;
      case kLine: dc_.LineTo(pts[i].x, pts[i].y); break;
      case kBezier:
        // A Bezier takes three points, beginning with this one. Near the end of the list, where
        // fewer than three remain, the curve is left out and the loop goes on with the next point.
        if (i + 2 < count) {
          dc_.PolyBezierTo(std::span<const Point>(pts).subspan(i, 3));
          i += 2;
          // The close bit of a curve sits on its last point, so the type is read again after
          // moving there. The loop's own increment then steps past the curve.
          type = d.U8(typesAt + i);
        }
        break;
      default: break;
    }
    if (type & kClose) {
      // Inside a path the figure has to be closed as such to get a join instead of two line ends.
      // Outside a path there is no open figure to close, so a plain line back to the start does
      // the work.
      if (inPath_) dc_.CloseFigure();
      else dc_.LineTo(start.x, start.y);
    }
  }
  return true;
}

// Plays both long text records; `wide` chooses UTF-16 units or single bytes. The string and the
// spacing array are found through offsets counted from the start of the record, so both ranges are
// checked separately from the fixed 76 bytes.
bool Player::EmfText(const Record& r, bool wide) {
  const ByteView& d = r.data;
  if (!d.Has(0, 76)) return Fail("text record cut short");
  Point ref{d.I32(36), d.I32(40)};
  std::uint32_t chars = d.U32(44), offString = d.U32(48), options = d.U32(52), offDx = d.U32(72);
  Rect rect = RectAt(d, 56);
  const std::size_t unit = wide ? 2 : 1;
  if (chars > d.size() || !d.Has(offString, std::size_t{chars} * unit)) return Fail("text runs past its record");
  if (chars == 0) {
    // A record without characters can still paint its background rectangle, and programs use that
    // as a cheap way to fill an area.
    if (options & ETO_OPAQUE) DrawText(ref.x, ref.y, ETO_OPAQUE, &rect, u"", {});
    return true;
  }
  constexpr std::uint32_t kGlyphIndex = 0x10, kPdy = 0x2000;
  std::vector<int> dx;
  // With the ETO_PDY flag the spacing array holds pairs of x and y advances. Stepping by 8 bytes
  // takes the x of each pair and leaves the y unused.
  const std::size_t step = (options & kPdy) ? 8 : 4;
  // A missing or overlong spacing array does not fail the record: `dx` stays empty and the text is
  // drawn without explicit advances.
  if (offDx != 0 && d.Has(offDx, std::size_t{chars} * step)) {
    dx.resize(chars);
    for (std::uint32_t i = 0; i < chars; ++i) dx[i] = d.I32(offDx + i * step);
  }
  std::u16string text;
  if (options & kGlyphIndex) {
    // Glyph numbers of the named font: drawn as the characters they are the glyphs of.
    std::vector<std::uint16_t> glyphs(chars);
    for (std::uint32_t i = 0; i < chars; ++i) glyphs[i] = wide ? d.U16(offString + 2 * i) : d.U8(offString + i);
    // `dx` goes along with the glyph numbers so that text and advances are handled together. When
    // no text comes back there is nothing to draw and the record is skipped.
    text = GlyphText(glyphs, dx);
    if (text.empty()) return Skip();
  } else if (wide) {
    text.resize(chars);
    for (std::uint32_t i = 0; i < chars; ++i) text[i] = d.U16(offString + 2 * i);
  } else {
    text = AnsiText(d, offString, chars, dc_.GetFont(), &dx);
  }
  // The rectangle counts only if a flag asks for filling or clipping and it has an area; otherwise
  // DrawText gets null and the stored values are ignored.
  const bool hasRect = !rect.IsEmpty() && (options & (ETO_OPAQUE | ETO_CLIPPED));
  DrawText(ref.x, ref.y, options, hasRect ? &rect : nullptr, text, dx);
  return true;
}

// Plays the compact text record, whose string follows the fixed fields directly and which has no
// spacing array. The rectangle is optional, so the text begins at 36 without it and at 52 with it.
bool Player::EmfSmallText(const Record& r) {
  const ByteView& d = r.data;
  if (!d.Has(0, 36)) return Fail("text record cut short");
  constexpr std::uint32_t kNoRect = 0x100, kSmallChars = 0x200, kGlyphIndex = 0x10;
  const Point ref{d.I32(8), d.I32(12)};
  const std::uint32_t chars = d.U32(16), options = d.U32(20);
  std::size_t at = 36;
  Rect rect;
  if (!(options & kNoRect)) {
    if (!d.Has(at, 16)) return Fail("text record cut short");
    rect = RectAt(d, at);
    at += 16;
  }
  const std::size_t unit = (options & kSmallChars) ? 1 : 2;
  if (chars > d.size() || !d.Has(at, std::size_t{chars} * unit)) return Fail("text runs past its record");
  std::u16string text;
  std::vector<int> dx;
  if (options & kGlyphIndex) {
    std::vector<std::uint16_t> glyphs(chars);
    for (std::uint32_t i = 0; i < chars; ++i) glyphs[i] = unit == 1 ? d.U8(at + i) : d.U16(at + 2 * i);
    text = GlyphText(glyphs, dx);
  } else if (unit == 1) {
    // Eight-bit characters are the low bytes of UTF-16 ones.
    for (std::uint32_t i = 0; i < chars; ++i) text.push_back(d.U8(at + i));
  } else {
    for (std::uint32_t i = 0; i < chars; ++i) text.push_back(d.U16(at + 2 * i));
  }
  const bool hasRect = !rect.IsEmpty() && (options & (ETO_OPAQUE | ETO_CLIPPED));
  // Empty text still has to go on to DrawText when there is an opaque rectangle to fill. In all
  // other cases nothing would be drawn.
  if (text.empty() && !(hasRect && (options & ETO_OPAQUE))) return true;
  DrawText(ref.x, ref.y, options, hasRect ? &rect : nullptr, text, dx);
  return true;
}

// Shared by the clip region and region painting cases. `rgn` must begin at the region header, not
// at the record; two rectangles then need 32 + 32 = 64 bytes. An empty region succeeds and leaves
// `rects` empty.
bool Player::EmfRegion(const ByteView& rgn, std::vector<Rect>& rects) {
  // RGNDATA: a 32-byte header (size, type, count, bytes, bounds), then the rectangles.
  if (!rgn.Has(0, 32)) return Fail("region cut short");
  std::uint32_t count = rgn.U32(8);
  if (count > rgn.size() / 16 || !rgn.Has(32, std::size_t{count} * 16)) return Fail("region rectangles run past their record");
  rects.resize(count);
  for (std::uint32_t i = 0; i < count; ++i) rects[i] = RectAt(rgn, 32 + 16 * i);
  return true;
}

// Brings six bitmap records to one set of destination and source rectangles, decodes the bitmap,
// and then picks a way to draw it. The order of the tests matters: alpha and colour-key records
// store something else in the raster operation field, so they have to leave before `rop` is looked
// at.
bool Player::EmfBlit(const Record& r) {
  const ByteView& d = r.data;
  DibLocation loc;
  if (!EmfDibLocation(r, loc)) return Fail("bitmap record cut short");
  int x = 0, y = 0, w = 0, h = 0, sx = 0, sy = 0, sw = 0, sh = 0;
  std::uint32_t rop = SRCCOPY;
  switch (r.type) {
    case emr::BITBLT:
    case emr::STRETCHBLT:
    case emr::ALPHABLEND:
    case emr::TRANSPARENTBLT:
      x = d.I32(24), y = d.I32(28), w = d.I32(32), h = d.I32(36), rop = d.U32(40), sx = d.I32(44), sy = d.I32(48);
      if (r.type == emr::BITBLT) {
        // This record cannot scale and stores no source size, so the source takes the size of the
        // destination. The other three kinds keep theirs at 100 and 104.
        sw = w, sh = h;
      } else {
        if (!d.Has(0, 108)) return Fail("bitmap record cut short");
        sw = d.I32(100), sh = d.I32(104);
      }
      break;
    case emr::SETDIBITSTODEVICE:
      // One size serves both rectangles here, as the record copies pixels without scaling.
      x = d.I32(24), y = d.I32(28), sx = d.I32(32), sy = d.I32(36), sw = w = d.I32(40), sh = h = d.I32(44);
      break;
    case emr::STRETCHDIBITS:
      if (!d.Has(0, 80)) return Fail("bitmap record cut short");
      // In this record the source size comes before the bitmap fields and the destination size
      // after them, at 72 and 76, which is why `w` and `h` are read last.
      x = d.I32(24), y = d.I32(28), sx = d.I32(32), sy = d.I32(36), sw = d.I32(40), sh = d.I32(44);
      rop = d.U32(68), w = d.I32(72), h = d.I32(76);
      break;
    default: return Skip();
  }
  if (loc.cbBmi == 0) {
    // No source bitmap: a pattern blit with the current brush.
    if (r.type == emr::BITBLT || r.type == emr::STRETCHBLT) {
      // A raster operation PatBlt cannot do is counted as skipped, and the picture goes on.
      if (!PatBlt(x, y, w, h, rop)) ++skipped_;
      return true;
    }
    return Fail("bitmap record without its bitmap");
  }
  // Offsets below 8 would point into the record's own type and size fields, so they mark damage
  // even when the range lies inside the record.
  if (!d.Has(loc.offBmi, loc.cbBmi) || !d.Has(loc.offBits, loc.cbBits) || loc.offBmi < 8 || loc.offBits < 8)
    return Fail("bitmap outside its record");
  Bitmap bmp;
  RgbaImage rgba;
  // Both forms are needed: the RGBA image for drawing with transparency, the Bitmap for the raster
  // operations at the end. A damaged bitmap fails the record, while one that merely cannot be
  // decoded is skipped.
  DibStatus s = DecodeBitmap(d.Sub(loc.offBmi, loc.cbBmi), d.Sub(loc.offBits, loc.cbBits), loc.usage, bmp, &rgba);
  if (s == DibStatus::kBad) return false;
  if (s != DibStatus::kOk) return Skip();
  // Source rows of a bottom-up bitmap count from its bottom for the two DIB records.
  DibInfo info;
  ReadDibInfo(d.Sub(loc.offBmi, loc.cbBmi), info);
  if ((r.type == emr::STRETCHDIBITS || r.type == emr::SETDIBITSTODEVICE) && !info.topDown)
    sy = rgba.height - sy - sh;
  if (r.type == emr::ALPHABLEND) {
    // The four bytes at 40 are a blend function here, not a raster operation: byte 42 is the
    // constant alpha for the whole bitmap, byte 43 the alpha format.
    const int constant = d.U8(42);
    const bool perPixel = (d.U8(43) & 1) != 0;  // AC_SRC_ALPHA: premultiplied pixels
    DrawAlphaBitmap(x, y, w, h, rgba, sx, sy, sw, sh, constant, perPixel);
    return true;
  }
  if (r.type == emr::TRANSPARENTBLT) {
    // The field at 40 holds the transparent colour in this record.
    const COLORREF key = d.U32(40) & 0xFFFFFF;
    // A COLORREF keeps red in its low byte while the pixels keep blue there, so the two ends are
    // swapped and full alpha is added: 0x00FF8000 becomes 0xFF0080FF.
    const std::uint32_t keyRgb = 0xFF000000u | ((key & 0xFF) << 16) | (key & 0xFF00) | ((key >> 16) & 0xFF);
    // Alpha in the source is ignored for the comparison. Pixels of the key colour become fully
    // transparent and the rest fully opaque, so the result is valid as premultiplied data, as the
    // call below declares it.
    for (std::uint32_t& p : rgba.pixels) p = (p | 0xFF000000u) == keyRgb ? 0 : (p | 0xFF000000u);
    rgba.hasTransparency = true;
    DrawAlphaBitmap(x, y, w, h, rgba, sx, sy, sw, sh, 255, true);
    return true;
  }
  if (rgba.hasTransparency && (info.compression == BI_RLE8 || info.compression == BI_RLE4) && rop == SRCCOPY) {
    // Pixels a run-length bitmap skips leave what is underneath.
    DrawAlphaBitmap(x, y, w, h, rgba, sx, sy, sw, sh, 255, false);
    return true;
  }
  // The scan over the pixels comes last because it is the costly test. The path is limited to
  // SRCCOPY, since other raster operations combine colours with the destination and have to go
  // through DrawBitmap.
  if (rop == SRCCOPY && rgba.hasTransparency && (info.bitCount == 32 || info.compression == BI_PNG) &&
      std::any_of(rgba.pixels.begin(), rgba.pixels.end(), [](std::uint32_t p) { return (p >> 24) != 0; })) {
    // 32-bit pixels with an alpha channel (OLE icons, PNG data): drawn over what is there. Pixels
    // whose alpha is all zero are taken as plain colour, as older writers leave that byte empty.
    DrawAlphaBitmap(x, y, w, h, rgba, sx, sy, sw, sh, 255, false);
    return true;
  }
  return DrawBitmap(x, y, w, h, bmp, sx, sy, sw, sh, rop, &rgba);
}

// Plays a blit with an optional source and an optional one-to-one mask, each with its own bitmap
// fields. Both are decoded before anything is drawn, so damage in either leaves the canvas as it
// was.
bool Player::EmfMaskBlt(const Record& r) {
  const ByteView& d = r.data;
  if (!d.Has(0, 128)) return Fail("mask blit record cut short");
  const int x = d.I32(24), y = d.I32(28), w = d.I32(32), h = d.I32(36);
  const std::uint32_t rop = d.U32(40);
  const int sx = d.I32(44), sy = d.I32(48);
  const std::uint32_t usage = d.U32(80), offBmi = d.U32(84), cbBmi = d.U32(88), offBits = d.U32(92), cbBits = d.U32(96);
  const int mx = d.I32(100), my = d.I32(104);
  const std::uint32_t mUsage = d.U32(108), mOffBmi = d.U32(112), mCbBmi = d.U32(116), mOffBits = d.U32(120),
                      mCbBits = d.U32(124);
  // Answers false only for a bitmap lying outside the record; the outcome of decoding goes into
  // `status`. An absent bitmap leaves the status at kOk and the image empty.
  auto decode = [&](std::uint32_t ob, std::uint32_t cb, std::uint32_t obits, std::uint32_t cbits, std::uint32_t use,
                    RgbaImage& out, DibStatus& status) {
    if (cb == 0) return true;  // absent
    if (!d.Has(ob, cb) || !d.Has(obits, cbits) || ob < 8 || obits < 8) return false;
    Bitmap unused;
    status = DecodeBitmap(d.Sub(ob, cb), d.Sub(obits, cbits), use, unused, &out);
    return true;
  };
  RgbaImage src, mask;
  DibStatus ss = DibStatus::kOk, ms = DibStatus::kOk;
  if (!decode(offBmi, cbBmi, offBits, cbBits, usage, src, ss) || !decode(mOffBmi, mCbBmi, mOffBits, mCbBits, mUsage, mask, ms))
    return Fail("bitmap outside its record");
  if (ss == DibStatus::kBad || ms == DibStatus::kBad) return false;
  if (ss != DibStatus::kOk || ms != DibStatus::kOk) return Skip();
  // The far edges are computed in 64 bits because the sum may not fit an int: x = 2147483000 with
  // w = 1000 passes INT_MAX, and the record is skipped.
  auto fits = [](std::int64_t v) { return v >= INT_MIN && v <= INT_MAX; };
  if (!fits(std::int64_t{x} + w) || !fits(std::int64_t{y} + h)) return Skip();
  if (!RasterBlit(x, y, w, h, cbBmi ? &src : nullptr, sx, sy, w, h, mCbBmi ? &mask : nullptr, mx, my, rop)) return Skip();
  return true;
}

// Plays a list of shared vertices followed by a mesh of indices into it. The colours are painted
// directly with QPainter, so the points are mapped to the device here first.
bool Player::EmfGradient(const Record& r) {
  const ByteView& d = r.data;
  if (!d.Has(0, 36)) return Fail("gradient record cut short");
  std::uint32_t nVer = d.U32(24), nTri = d.U32(28), mode = d.U32(32);
  if (nVer > d.size() / 16 || !d.Has(36, std::size_t{nVer} * 16)) return Fail("gradient vertices run past their record");
  const std::size_t meshAt = 36 + std::size_t{nVer} * 16;
  // Mode 2 lists triangles, three indices of 4 bytes each; the other modes list rectangles by two
  // opposite corners.
  const std::size_t meshSize = mode == 2 ? 12 : 8;
  if (nTri > d.size() / meshSize || !d.Has(meshAt, std::size_t{nTri} * meshSize)) return Fail("gradient mesh runs past its record");
  // Answers false for an index beyond the vertices, which makes the loop drop that one shape and
  // go on with the rest.
  auto vertex = [&](std::uint32_t i, QPointF& p, QColor& c) {
    if (i >= nVer) return false;
    const std::size_t at = 36 + std::size_t{i} * 16;
    p = DevicePoint(d.I32(at), d.I32(at + 4));
    // Colour channels are 16 bits wide with the significant part in the high byte, so 0xFF00
    // becomes 255. The alpha channel at 14 is not used.
    c = QColor(d.U16(at + 8) >> 8, d.U16(at + 10) >> 8, d.U16(at + 12) >> 8);
    return true;
  };
  // From here until Resync the painter is used behind the Dc's back. Any new exit from the loop
  // has to pass through Resync, or the Dc's idea of the painter's state would no longer match.
  QPainter* p = qt::BeginNative(dc_);
  for (std::uint32_t k = 0; k < nTri; ++k) {
    const std::size_t at = meshAt + k * meshSize;
    QPointF a, b, c;
    QColor ca, cb, cc;
    if (mode == 2) {
      if (!vertex(d.U32(at), a, ca) || !vertex(d.U32(at + 4), b, cb) || !vertex(d.U32(at + 8), c, cc)) continue;
      // Triangles: filled with their mean colour.
      QColor mean((ca.red() + cb.red() + cc.red()) / 3, (ca.green() + cb.green() + cc.green()) / 3,
                  (ca.blue() + cb.blue() + cc.blue()) / 3);
      QPainterPath path;
      path.moveTo(a), path.lineTo(b), path.lineTo(c), path.closeSubpath();
      p->fillPath(path, mean);
    } else {
      if (!vertex(d.U32(at), a, ca) || !vertex(d.U32(at + 4), b, cb)) continue;
      // The corners may come in any order, so the box is normalized for filling, while the
      // gradient still runs from `a` to `b` and keeps its direction.
      QRectF box = QRectF(a, b).normalized();
      // Mode 0 varies along x at constant y; otherwise the colour varies along y.
      QLinearGradient g(a, mode == 0 ? QPointF(b.x(), a.y()) : QPointF(a.x(), b.y()));
      g.setColorAt(0, ca), g.setColorAt(1, cb);
      p->fillRect(box, g);
    }
  }
  qt::Resync(dc_);
  return true;
}

// Plays one record by its type. Fail() is for records too short or inconsistent, Skip() for
// readable ones that cannot be drawn or would break the mapping. Cases that change `map_` call
// ApplyTransform afterwards, because the Dc sees the mapping only through it.
bool Player::PlayEmf(const Record& r) {
  const ByteView& d = r.data;
  // The fixed size each kind needs before its fields are read.
  auto need = [&](std::size_t n) { return d.Has(0, n); };
  switch (r.type) {
    case emr::HEADER: return true;
    case emr::EOF_: return true;
    case emr::POLYBEZIER: case emr::POLYGON: case emr::POLYLINE: case emr::POLYBEZIERTO: case emr::POLYLINETO:
      return EmfPoly(r, false);
    case emr::POLYBEZIER16: case emr::POLYGON16: case emr::POLYLINE16: case emr::POLYBEZIERTO16:
    case emr::POLYLINETO16:
      return EmfPoly(r, true);
    case emr::POLYPOLYLINE: case emr::POLYPOLYGON: return EmfPolyPoly(r, false);
    case emr::POLYPOLYLINE16: case emr::POLYPOLYGON16: return EmfPolyPoly(r, true);
    case emr::POLYDRAW: return EmfPolyDraw(r, false);
    case emr::POLYDRAW16: return EmfPolyDraw(r, true);
    case emr::SETWINDOWEXTEX:
    case emr::SETVIEWPORTEXTEX: {
      if (!need(16)) return Fail("extent record cut short");
      int cx = d.I32(8), cy = d.I32(12);
      // A zero extent would leave the window-to-viewport scale undefined, so the previous extent
      // stays in force.
      if (cx == 0 || cy == 0) return Skip();
      (r.type == emr::SETWINDOWEXTEX ? map_.windowExt : map_.viewportExt) = QSizeF(cx, cy);
      ApplyTransform();
      return true;
    }
    case emr::SETWINDOWORGEX:
    case emr::SETVIEWPORTORGEX:
      if (!need(16)) return Fail("origin record cut short");
      (r.type == emr::SETWINDOWORGEX ? map_.windowOrg : map_.viewportOrg) = QPointF(d.I32(8), d.I32(12));
      ApplyTransform();
      return true;
    case emr::SCALEVIEWPORTEXTEX:
    case emr::SCALEWINDOWEXTEX: {
      if (!need(24)) return Fail("scale record cut short");
      double xn = d.I32(8), xd = d.I32(12), yn = d.I32(16), yd = d.I32(20);
      // Zero divisors cannot be used, and zero multipliers would make the extent itself zero,
      // which the extent records refuse as well.
      if (xd == 0 || yd == 0 || xn == 0 || yn == 0) return Skip();
      QSizeF& ext = r.type == emr::SCALEWINDOWEXTEX ? map_.windowExt : map_.viewportExt;
      ext = QSizeF(ext.width() * xn / xd, ext.height() * yn / yd);
      ApplyTransform();
      return true;
    }
    case emr::SETMAPMODE:
      if (!need(12)) return Fail("map mode record cut short");
      SetMapMode(d.I32(8));
      return true;
    case emr::SETBKMODE: if (!need(12)) return Fail("record cut short"); dc_.SetBkMode(d.I32(8)); return true;
    case emr::SETPOLYFILLMODE: if (!need(12)) return Fail("record cut short"); dc_.SetPolyFillMode(d.I32(8)); return true;
    case emr::SETROP2: if (!need(12)) return Fail("record cut short"); dc_.SetROP2(d.I32(8)); return true;
    case emr::SETSTRETCHBLTMODE: return need(12) || Fail("record cut short");  // scaling stays smooth
    case emr::SETTEXTALIGN: if (!need(12)) return Fail("record cut short"); dc_.SetTextAlign(d.U32(8)); return true;
    case emr::SETTEXTCOLOR: if (!need(12)) return Fail("record cut short"); dc_.SetTextColor(d.U32(8)); return true;
    case emr::SETBKCOLOR: if (!need(12)) return Fail("record cut short"); dc_.SetBkColor(d.U32(8)); return true;
    case emr::SETARCDIRECTION: if (!need(12)) return Fail("record cut short"); dc_.SetArcDirection(d.I32(8)); return true;
    case emr::SETMITERLIMIT: if (!need(12)) return Fail("record cut short"); dc_.SetMiterLimit(float(d.U32(8))); return true;
    case emr::MOVETOEX: if (!need(16)) return Fail("record cut short"); dc_.MoveTo(d.I32(8), d.I32(12)); return true;
    case emr::LINETO: if (!need(16)) return Fail("record cut short"); dc_.LineTo(d.I32(8), d.I32(12)); return true;
    case emr::SETPIXELV:
      if (!need(20)) return Fail("record cut short");
      return SetPixel(d.I32(8), d.I32(12), d.U32(16) & 0xFFFFFF);
    case emr::EXCLUDECLIPRECT:
    case emr::INTERSECTCLIPRECT: {
      if (!need(24)) return Fail("clip record cut short");
      Rect c = RectAt(d, 8);
      if (!Bounded(c)) return Skip();
      if (r.type == emr::EXCLUDECLIPRECT) dc_.ExcludeClipRect(c.left, c.top, c.right, c.bottom);
      else dc_.IntersectClipRect(c.left, c.top, c.right, c.bottom);
      return true;
    }
    case emr::EXTSELECTCLIPRGN: {
      if (!need(16)) return Fail("clip region record cut short");
      std::uint32_t cb = d.U32(8);
      int mode = d.I32(12);
      if (mode < RGN_AND || mode > RGN_COPY) return Skip();
      // Copying an absent region means removing the clip, so only RGN_COPY acts here. A size below
      // 32 cannot even hold the region header and counts as absent for that mode.
      if (cb == 0 || (mode == RGN_COPY && cb < 32)) {
        if (mode == RGN_COPY) ResetClip();
        return true;
      }
      if (!d.Has(16, cb)) return Fail("clip region runs past its record");
      std::vector<Rect> rects;
      if (!EmfRegion(d.Sub(16, cb), rects)) return false;
      SelectClipRects(rects, mode);
      return true;
    }
    case emr::OFFSETCLIPRGN: {
      if (!need(16)) return Fail("record cut short");
      // The shift on the device is the linear part of the mapping applied to the offset.
      const Xform w = dc_.GetWorldTransform();
      const double dx = d.I32(8), dy = d.I32(12);
      const QPointF shift(dx * w.eM11 + dy * w.eM21, dx * w.eM12 + dy * w.eM22);
      // The shift is worked out in floating point and tested before the Dc is called, so that
      // extreme offsets do not reach its integer region arithmetic.
      if (std::abs(shift.x()) >= double(1 << 27) || std::abs(shift.y()) >= double(1 << 27)) return Skip();
      dc_.OffsetClipRgn(d.I32(8), d.I32(12));
      return true;
    }
    case emr::SETMETARGN: return true;
    case emr::SAVEDC:
      return SaveState();
    case emr::RESTOREDC: {
      if (!need(12)) return Fail("record cut short");
      std::int32_t n = d.I32(8);
      std::size_t back;
      // Negative numbers count back from the newest state, so -1 is the latest. Widening first
      // matters, since negating the smallest 32-bit value would overflow. Positive numbers name a
      // level from the oldest: with three states saved, 1 gives back = 3 and 3 gives back = 1.
      if (n < 0) back = static_cast<std::size_t>(-static_cast<std::int64_t>(n));
      else if (n > 0 && static_cast<std::size_t>(n) <= saved_.size()) back = saved_.size() - n + 1;
      else return Skip();
      if (back == 0 || back > saved_.size()) return Skip();
      // The Dc's stack and `saved_` have to drop the same number of levels, or later restores
      // would pair the wrong mapping with the wrong Dc state. The mapping is copied out before the
      // resize that destroys it: with three saved and back = 2, entry 1 is taken and one entry
      // remains.
      dc_.RestoreDC(-static_cast<int>(back));
      map_ = saved_[saved_.size() - back];
      saved_.resize(saved_.size() - back);
      ApplyTransform();
      return true;
    }
    case emr::SETWORLDTRANSFORM: {
      if (!need(32)) return Fail("transform record cut short");
      QTransform t = XformAt(d, 8);
      // A matrix without an inverse would flatten the picture to a line or point, so the earlier
      // world transform is kept.
      if (!Finite(t) || !t.isInvertible()) return Skip();
      map_.world = t;
      ApplyTransform();
      return true;
    }
    case emr::MODIFYWORLDTRANSFORM: {
      if (!need(36)) return Fail("transform record cut short");
      QTransform t = XformAt(d, 8);
      std::uint32_t mode = d.U32(32);
      // The result is built aside and stored only once it passes. Qt applies the left factor
      // first, so a left multiply puts the new matrix before the existing world transform and a
      // right multiply after it. The identity mode ignores the stored matrix, so its values are
      // not tested.
      QTransform next = map_.world;
      if (mode == MWT_IDENTITY) next = QTransform();
      else if (!Finite(t)) return Skip();
      else if (mode == MWT_LEFTMULTIPLY) next = t * map_.world;
      else if (mode == MWT_RIGHTMULTIPLY) next = map_.world * t;
      else if (mode == 4) next = t;  // MWT_SET
      else return Skip();
      // The product needs its own test because two acceptable matrices can multiply out of range:
      // scales of 1e6 and 1e6 give 1e12.
      if (!Finite(next) || !next.isInvertible()) return Skip();
      map_.world = next;
      ApplyTransform();
      return true;
    }
    case emr::SELECTOBJECT: if (!need(12)) return Fail("record cut short"); return Select(d.U32(8));
    case emr::DELETEOBJECT: if (!need(12)) return Fail("record cut short"); return Delete(d.U32(8));
    case emr::SELECTPALETTE: if (!need(12)) return Fail("record cut short"); return Select(d.U32(8));
    case emr::CREATEPEN: {
      if (!need(28)) return Fail("pen record cut short");
      // The width is a point structure whose y part at 20 is unused, which is why the colour is at
      // 24. Negative widths become 0.
      Pen pen = Pen::Create(d.I32(12), std::clamp(d.I32(16), 0, kMaxPenWidth), d.U32(24) & 0xFFFFFF);
      return Store(d.U32(8), pen) || Skip();
    }
    case emr::EXTCREATEPEN: {
      if (!need(52)) return Fail("pen record cut short");
      std::uint32_t style = d.U32(28), width = d.U32(32), brushStyle = d.U32(36), entries = d.U32(48);
      if (entries > 16) return Skip();  // more dashes than a pen can have: this pen is left out
      if (!d.Has(52, std::size_t{entries} * 4)) return Fail("pen style entries run past their record");
      std::vector<std::uint32_t> dashes(entries);
      for (std::uint32_t i = 0; i < entries; ++i) dashes[i] = d.U32(52 + 4 * i);
      // The limit is applied while the width is still unsigned; casting first could turn a huge
      // value negative and slip past it.
      Pen pen = Pen::Ext(static_cast<int>(style), static_cast<int>(std::min<std::uint32_t>(width, kMaxPenWidth)),
                         d.U32(40) & 0xFFFFFF, dashes);
      // A pen with a null brush paints nothing, whatever its style and width say, so it is
      // replaced by the stock pen that does the same.
      if (brushStyle == BS_NULL) pen = StockPen(NULL_PEN);
      return Store(d.U32(8), pen) || Skip();
    }
    case emr::CREATEBRUSHINDIRECT: {
      if (!need(24)) return Fail("brush record cut short");
      std::uint32_t style = d.U32(12), hatch = d.U32(20);
      COLORREF color = d.U32(16) & 0xFFFFFF;
      // Unknown styles and hatch numbers fall back to a solid brush of the given colour, so the
      // object number still selects something close.
      Brush b = style == BS_NULL ? Brush::Null()
                : style == BS_HATCHED && hatch <= HS_DIAGCROSS ? Brush::Hatched(static_cast<int>(hatch), color)
                                                               : Brush::Solid(color);
      return Store(d.U32(8), b) || Skip();
    }
    case emr::CREATEDIBPATTERNBRUSHPT:
    case emr::CREATEMONOBRUSH: {
      DibLocation loc;
      if (!EmfDibLocation(r, loc)) return Fail("pattern brush record cut short");
      if (!d.Has(loc.offBmi, loc.cbBmi) || !d.Has(loc.offBits, loc.cbBits) || loc.cbBmi == 0)
        return Fail("pattern bitmap outside its record");
      Bitmap bmp;
      DibStatus s = DecodeBitmap(d.Sub(loc.offBmi, loc.cbBmi), d.Sub(loc.offBits, loc.cbBits), loc.usage, bmp);
      if (s == DibStatus::kBad) return false;
      Brush b = s == DibStatus::kOk ? Brush::Pattern(bmp) : Brush::Solid(0x808080);
      return Store(d.U32(8), b) || Skip();
    }
    case emr::EXTCREATEFONTINDIRECTW:
      // The font record may be longer; the part after the first 92 bytes of the font structure is
      // not read.
      if (!need(12 + 92)) return Fail("font record cut short");
      return Store(d.U32(8), FontAt(d, 12)) || Skip();
    case emr::CREATEPALETTE: {
      if (!need(16)) return Fail("palette record cut short");
      std::uint32_t count = d.U16(14);
      if (!d.Has(16, std::size_t{count} * 4)) return Fail("palette entries run past their record");
      Palette pal;
      for (std::uint32_t i = 0; i < count; ++i) pal.colors.push_back(d.U32(16 + 4 * i) & 0xFFFFFF);
      return Store(d.U32(8), pal) || Skip();
    }
    case emr::CREATECOLORSPACE:
      if (!need(12)) return Fail("record cut short");
      // The object number is taken by an empty entry, since colour spaces share one numbering with
      // pens, brushes and fonts.
      return Store(d.U32(8), Empty{}) || Skip();
    case emr::RECTANGLE:
    case emr::ELLIPSE: {
      if (!need(24)) return Fail("shape record cut short");
      Rect b = RectAt(d, 8);
      if (r.type == emr::RECTANGLE) dc_.Rectangle(b.left, b.top, b.right, b.bottom);
      else dc_.Ellipse(b.left, b.top, b.right, b.bottom);
      return true;
    }
    case emr::ROUNDRECT: {
      if (!need(32)) return Fail("shape record cut short");
      Rect b = RectAt(d, 8);
      dc_.RoundRect(b.left, b.top, b.right, b.bottom, d.I32(24), d.I32(28));
      return true;
    }
    case emr::ARC: case emr::ARCTO: case emr::CHORD: case emr::PIE: {
      if (!need(40)) return Fail("arc record cut short");
      Rect b = RectAt(d, 8);
      int xs = d.I32(24), ys = d.I32(28), xe = d.I32(32), ye = d.I32(36);
      if (r.type == emr::ARC) dc_.Arc(b.left, b.top, b.right, b.bottom, xs, ys, xe, ye);
      else if (r.type == emr::ARCTO) dc_.ArcTo(b.left, b.top, b.right, b.bottom, xs, ys, xe, ye);
      else if (r.type == emr::CHORD) dc_.Chord(b.left, b.top, b.right, b.bottom, xs, ys, xe, ye);
      else dc_.Pie(b.left, b.top, b.right, b.bottom, xs, ys, xe, ye);
      return true;
    }
    case emr::ANGLEARC: {
      if (!need(28)) return Fail("arc record cut short");
      const double cx = d.I32(8), cy = d.I32(12), radius = d.U32(16);
      const double start = d.F32(20), sweep = d.F32(24);
      if (!std::isfinite(start) || !std::isfinite(sweep) || radius > 1e8) return Skip();
      // Keeps the corners of the circle's box inside int range for the conversions below, with
      // room to spare for the box's width.
      if (std::abs(cx) + radius > INT_MAX / 2 || std::abs(cy) + radius > INT_MAX / 2) return Skip();
      constexpr double kRad = 3.14159265358979323846 / 180.0;
      // Angles run counterclockwise from the x axis while y grows downward, hence the minus.
      // Centre (100, 100) with radius 50 gives (150, 100) at 0 degrees and (100, 50) at 90.
      auto at = [&](double deg) {
        return Point{int(std::lround(cx + radius * std::cos(deg * kRad))), int(std::lround(cy - radius * std::sin(deg * kRad)))};
      };
      Point a = at(start), e = at(start + sweep);
      // The sign of the sweep decides the direction for this record alone, so the previous setting
      // is kept and put back after drawing.
      int dir = dc_.SetArcDirection(sweep >= 0 ? AD_COUNTERCLOCKWISE : AD_CLOCKWISE);
      dc_.ArcTo(int(cx - radius), int(cy - radius), int(cx + radius), int(cy + radius), a.x, a.y, e.x, e.y);
      dc_.SetArcDirection(dir);
      return true;
    }
    // `inPath_` mirrors the Dc's path state for EmfPolyDraw, which closes figures differently
    // inside a path. The three path cases have to keep both in step.
    case emr::BEGINPATH: inPath_ = true; dc_.BeginPath(); return true;
    case emr::ENDPATH: inPath_ = false; dc_.EndPath(); return true;
    case emr::ABORTPATH: inPath_ = false; dc_.AbortPath(); return true;
    case emr::CLOSEFIGURE: dc_.CloseFigure(); return true;
    case emr::FILLPATH: dc_.FillPath(); return true;
    case emr::STROKEPATH: dc_.StrokePath(); return true;
    case emr::STROKEANDFILLPATH: dc_.StrokeAndFillPath(); return true;
    case emr::FLATTENPATH: case emr::WIDENPATH: return true;
    case emr::SELECTCLIPPATH: {
      if (!need(12)) return Fail("record cut short");
      int mode = d.I32(8);
      if (mode < RGN_AND || mode > RGN_COPY) return Skip();
      dc_.SelectClipPath(mode);
      // A mode such as RGN_COPY replaces the clip altogether, so the base clip is intersected
      // again to keep drawing within it.
      if (baseClip_) dc_.ExtSelectClipRgn(&*baseClip_, RGN_AND);
      return true;
    }
    case emr::FILLRGN:
    case emr::PAINTRGN:
    case emr::INVERTRGN: {
      // A fill record carries its brush number at 28, which moves the region data four bytes
      // further than in the other two.
      const std::size_t at = r.type == emr::FILLRGN ? 32 : 28;
      if (!need(at)) return Fail("region record cut short");
      std::uint32_t cb = d.U32(24);
      if (!d.Has(at, cb)) return Fail("region runs past its record");
      std::vector<Rect> rects;
      if (!EmfRegion(d.Sub(at, cb), rects)) return false;
      Brush brush = dc_.GetBrush();
      if (r.type == emr::FILLRGN) {
        auto it = objects_.find(d.U32(28));
        // The high bit marks a stock object, with the stock number in the remaining bits:
        // 0x80000004 asks for stock brush 4. Other numbers must name a stored brush, or the record
        // is skipped.
        if (d.U32(28) & 0x80000000u) brush = StockBrush(static_cast<int>(d.U32(28) & 0x7FFFFFFF));
        else if (it != objects_.end() && std::holds_alternative<Brush>(it->second)) brush = std::get<Brush>(it->second);
        else return Skip();
      }
      // The region is painted rectangle by rectangle, so one that is out of bounds is left out
      // without losing the others.
      for (Rect rc : rects) {
        if (!Bounded(rc)) continue;
        if (r.type == emr::INVERTRGN) dc_.InvertRect(rc);
        else dc_.FillRect(rc, brush);
      }
      return true;
    }
    case emr::BITBLT: case emr::STRETCHBLT: case emr::SETDIBITSTODEVICE: case emr::STRETCHDIBITS:
    case emr::ALPHABLEND: case emr::TRANSPARENTBLT:
      return EmfBlit(r);
    case emr::EXTTEXTOUTW: return EmfText(r, true);
    case emr::EXTTEXTOUTA: return EmfText(r, false);
    case emr::SMALLTEXTOUT: return EmfSmallText(r);
    case emr::MASKBLT: return EmfMaskBlt(r);
    case emr::GRADIENTFILL: return EmfGradient(r);
    case emr::GDICOMMENT:  // EMF+ records and private data: the EMF records stand on their own
    case emr::SETBRUSHORGEX: case emr::SETMAPPERFLAGS: case emr::REALIZEPALETTE: case emr::SETICMMODE:
    case emr::SETCOLORSPACE: case emr::DELETECOLORSPACE: case emr::SETLAYOUT: case emr::SETCOLORADJUSTMENT:
    case emr::SETPALETTEENTRIES: case emr::RESIZEPALETTE:
      return true;
    default: return Skip();
  }
}

}  // namespace gfx::emf::detail
