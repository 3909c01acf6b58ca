// The WMF records. Parameters follow the 6-byte record header, most of them in reverse order of
// the call's arguments; every field is read only after the record was found long enough for it.
#include <algorithm>

#include <QRegion>

#include "platform/gfx/emf/Player.h"

namespace gfx::emf::detail {

namespace {

using base::Point;
using base::Rect;

// The view `d` of a record begins at its header, so offsets here are from P: `need(4)` in the
// functions below asks for bytes 0 to 9.
constexpr std::size_t P = 6;  // first parameter

// A 16-bit rectangle stored bottom, right, top, left.
Rect ReversedRect(const ByteView& d, std::size_t at) {
  // Reads eight bytes without testing the length, so the caller must have done it: the rectangle
  // sits at P for RECTANGLE (8 bytes needed), at P + 4 for ROUNDRECT (12) and at P + 8 for ARC
  // (16).
  return {d.I16(at + 6), d.I16(at + 4), d.I16(at + 2), d.I16(at)};
}

// Points are stored x first, unlike most WMF parameters. The division comes before the product so
// that a huge count cannot wrap `count * 4` into a small length that passes; on failure `out` is
// left as it was.
bool ReadPoints16(const ByteView& d, std::size_t at, std::size_t count, std::vector<Point>& out) {
  if (count > d.size() / 4 || !d.Has(at, count * 4)) return false;
  out.resize(count);
  for (std::size_t i = 0; i < count; ++i) out[i] = {d.I16(at + 4 * i), d.I16(at + 4 * i + 2)};
  return true;
}

// The caller guarantees the 18 bytes before the face name: five 16-bit numbers, then eight single
// bytes from P + 10. The name itself may be cut short, so it ends at a zero byte, after 32 bytes
// or at the end of the record, whichever comes first.
LogFont WmfFont(const ByteView& d) {
  LogFont f;
  f.height = d.I16(P);
  f.width = d.I16(P + 2);
  f.escapement = d.I16(P + 4);
  f.orientation = d.I16(P + 6);
  f.weight = d.I16(P + 8);
  ReadFontBytes(d, P + 10, f);
  for (std::size_t i = 0; i < 32 && d.Has(P + 18 + i, 1); ++i) {
    std::uint8_t c = d.U8(P + 18 + i);
    if (c == 0) break;
    f.faceName += AnsiText(d, P + 18 + i, 1);
  }
  return f;
}

// A device-dependent Bitmap16 (type, width, height, bytes a row, planes, bits a pixel, rows from
// the top) as a packed top-down DIB of the same pixels; monochrome bits take the text colour for 0
// and the background colour for 1, as a blit onto a colour device does. False for kinds not drawn
// here (planar bitmaps, palette-less 4- and 8-bit ones).
bool Bitmap16AsDib(const ByteView& d, std::size_t at, std::size_t bitsAt, COLORREF text, COLORREF back,
                   std::vector<std::byte>& out) {
  if (!d.Has(at, 10)) return false;
  const int width = d.I16(at + 2), height = d.I16(at + 4), rowBytes = d.I16(at + 6);
  const int planes = d.U8(at + 8), bits = d.U8(at + 9);
  if (width <= 0 || height <= 0 || rowBytes <= 0 || planes != 1) return false;
  if (bits != 1 && bits != 24 && bits != 32) return false;
  // A row must hold all its pixels, or the copy below would lose some: 10 pixels of 24 bits are
  // 240 bits, so at least 30 bytes a row.
  if (std::int64_t{rowBytes} * 8 < std::int64_t{width} * bits) return false;
  if (!d.Has(bitsAt, std::size_t(rowBytes) * std::size_t(height))) return false;
  // DIB rows are padded to four bytes, which the source rows need not be: 10 pixels of 24 bits
  // give (240 + 31) / 32 = 8 words, a stride of 32 against 30 source bytes.
  const std::size_t stride = ((std::size_t(width) * bits + 31) / 32) * 4;
  auto put32 = [&](std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(std::byte((v >> (8 * k)) & 0xFF));
  };
  out.clear();
  // A 40-byte BITMAPINFOHEADER, low byte first. The negative height marks the rows as top-down, so
  // they can be copied in their stored order.
  put32(40), put32(std::uint32_t(width)), put32(std::uint32_t(-height));
  out.push_back(std::byte{1}), out.push_back(std::byte{0});
  out.push_back(std::byte(bits)), out.push_back(std::byte{0});
  // The six remaining header fields. Zero means no compression, and zero colours used means the
  // full table for the depth, which is the two entries written next for one-bit pixels.
  for (int k = 0; k < 6; ++k) put32(0);
  if (bits == 1) {
    // COLORREF keeps red in its low byte, a DIB colour entry keeps blue there, so the two are
    // swapped: red 0x0000FF becomes 0xFF0000 and is written as 00 00 FF 00.
    auto entry = [&](COLORREF c) { put32(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF)); };
    entry(text), entry(back);
  }
  for (int y = 0; y < height; ++y) {
    const std::size_t row = bitsAt + std::size_t(y) * rowBytes;
    // Writes exactly one stride for each row: source bytes beyond it are dropped, missing ones
    // become zero. In the 30-byte example two zeros are added.
    for (std::size_t k = 0; k < stride; ++k)
      out.push_back(std::byte(k < std::size_t(rowBytes) ? d.U8(row + k) : 0));
  }
  return true;
}

// A WMF Region object: a 22-byte header (with its bounds), then scans, each a top and bottom and
// pairs of left and right edges, the count written before and after them.
bool ReadRegion(const ByteView& d, std::size_t at, std::vector<Rect>& rects) {
  // The header check covers the scan count at + 10 and the bounds up to + 22. When a later scan
  // fails, `rects` may already hold the earlier ones, so the caller must drop it on false.
  if (!d.Has(at, 22)) return false;
  const std::size_t scans = d.U16(at + 10);
  std::size_t p = at + 22;
  rects.clear();
  for (std::size_t s = 0; s < scans; ++s) {
    if (!d.Has(p, 6)) return false;
    const std::size_t count = d.U16(p);
    const int top = d.I16(p + 2), bottom = d.I16(p + 4);
    // The count is of edges; some writers give it in pairs. The count after the pairs tells.
    std::size_t pairs = count / 2;
    // The reading as edges wins if the repeated count is found where it puts it. With a count of 2
    // that is one pair, and the repeat is expected at p + 10; if it is not there but is at p + 14,
    // the 2 meant two pairs. When neither place matches, the count stays one of edges.
    if (!(d.Has(p + 6 + pairs * 4, 2) && d.U16(p + 6 + pairs * 4) == count) && d.Has(p + 6 + count * 4, 2) &&
        d.U16(p + 6 + count * 4) == count)
      pairs = count;
    if (!d.Has(p + 6, pairs * 4 + 2)) return false;
    for (std::size_t k = 0; k < pairs; ++k)
      rects.push_back(Rect{d.I16(p + 6 + 4 * k), top, d.I16(p + 8 + 4 * k), bottom});
    // Steps over top, bottom and both counts as well as the pairs: a scan of one pair takes 12
    // bytes.
    p += 6 + pairs * 4 + 2;
    if (rects.size() > d.size()) return false;
  }
  if (scans == 0) {
    // No scans: the bounds alone.
    Rect box{d.I16(at + 14), d.I16(at + 16), d.I16(at + 18), d.I16(at + 20)};
    // An empty box leaves the region without rectangles, but it is still a valid object and takes
    // its slot.
    if (!box.IsEmpty()) rects.push_back(box);
  }
  return true;
}

}  // namespace

// Null stands both for an unused slot and for one holding another kind of object. The pointer
// leads into `objects_`, so it must not be kept past a change to that slot.
const WmfRegion* Player::RegionAt(std::uint32_t index) const {
  auto it = objects_.find(index);
  return it == objects_.end() ? nullptr : std::get_if<WmfRegion>(&it->second);
}

// Handles the region records that PlayWmf passes on. A record too short for its fields ends the
// playback, while one that names a missing region or brush is only counted as skipped.
bool Player::WmfRegionRecord(const Record& r) {
  const ByteView& d = r.data;
  auto need = [&](std::size_t params) { return d.Has(0, P + params); };
  switch (r.type) {
    case meta::CREATEREGION: {
      WmfRegion region;
      if (!ReadRegion(d, P, region.rects)) return Fail("region record cut short");
      StoreFree(std::move(region));
      return true;
    }
    case meta::FILLREGION: case meta::FRAMEREGION: {
      if (!need(r.type == meta::FILLREGION ? 4 : 8)) return Fail("region record cut short");
      const WmfRegion* region = RegionAt(d.U16(P));
      auto it = objects_.find(d.U16(P + 2));
      if (!region || it == objects_.end() || !std::holds_alternative<Brush>(it->second)) return Skip();
      // A copy of the brush, taken from the variant once its type has been checked.
      const Brush brush = std::get<Brush>(it->second);
      QRegion area;
      // QRect built from two points includes both corners, while Rect leaves out its right and
      // bottom edges, hence the - 1: edges 0 and 10 give a width of 10. Adding to a QRegion forms
      // a union, so overlapping rectangles are filled once.
      for (const Rect& rc : region->rects) area += QRect(QPoint(rc.left, rc.top), QPoint(rc.right - 1, rc.bottom - 1));
      if (r.type == meta::FRAMEREGION) {
        // The frame: what is left of the region once it is shrunk by the frame's width and height.
        const int h = std::clamp<int>(d.I16(P + 4), 0, 1 << 20), w = std::clamp<int>(d.I16(P + 6), 0, 1 << 20);
        // A point survives only if it stays in the region when moved by the frame's width to both
        // sides and by its height up and down. A square from 0 to 10 with width 2 and height 1
        // keeps 2 to 8 across and 1 to 9 down; the rest is the frame. With both at zero nothing is
        // left to paint.
        QRegion inner = area.translated(w, 0) & area.translated(-w, 0) & area.translated(0, h) & area.translated(0, -h);
        area -= inner;
      }
      for (const QRect& q : area) {
        // Back from inclusive corners to exclusive edges, undoing the - 1 above.
        Rect rc{q.left(), q.top(), q.right() + 1, q.bottom() + 1};
        if (Bounded(rc)) dc_.FillRect(rc, brush);
      }
      return true;
    }
    case meta::PAINTREGION: case meta::INVERTREGION: {
      if (!need(2)) return Fail("region record cut short");
      const WmfRegion* region = RegionAt(d.U16(P));
      if (!region) return Skip();
      // These two records carry no brush: painting takes the one selected in the context,
      // inverting needs none.
      const Brush brush = dc_.GetBrush();
      // Each rectangle is copied because Bounded may change it, and the stored region must stay
      // intact for later records. One that cannot be bounded is left out and the others are still
      // drawn.
      for (Rect rc : region->rects) {
        if (!Bounded(rc)) continue;
        if (r.type == meta::INVERTREGION) dc_.InvertRect(rc);
        else dc_.FillRect(rc, brush);
      }
      return true;
    }
    case meta::SELECTCLIPREGION: {
      if (!need(2)) return Fail("record cut short");
      const WmfRegion* region = RegionAt(d.U16(P));
      if (!region) {
        ResetClip();  // no region: the clip is taken away
        return true;
      }
      // Region rectangles are logical; the clip wants the picture's device units.
      const QTransform page = PageTransform();
      std::vector<Rect> device;
      for (const Rect& rc : region->rects) {
        // Edges are put in order before mapping, since the record may hold them reversed. The
        // result is held to plus or minus 1e9 before the cast, because converting a double outside
        // the range of int is undefined.
        const QRectF q = page.mapRect(QRectF(QPointF(rc.left, rc.top), QPointF(rc.right, rc.bottom)).normalized());
        auto clampInt = [](double v) { return int(std::clamp(v, -1e9, 1e9)); };
        device.push_back(Rect{clampInt(std::round(q.left())), clampInt(std::round(q.top())), clampInt(std::round(q.right())),
                              clampInt(std::round(q.bottom()))});
      }
      // RGN_COPY replaces the current clip instead of combining with it.
      SelectClipRects(device, RGN_COPY);
      return true;
    }
    case meta::OFFSETCLIPRGN: {
      if (!need(4)) return Fail("record cut short");
      const int dy = d.I16(P), dx = d.I16(P + 2);
      const Xform w = dc_.GetWorldTransform();
      // The offset is a distance, so only the linear part of the transform applies and its
      // translation is left out: with eM11 = 2 and no rotation, dx = 10 moves 20 device units.
      // This value serves only for the range test; the context gets the logical dx and dy.
      const QPointF shift(dx * w.eM11 + dy * w.eM21, dx * w.eM12 + dy * w.eM22);
      if (std::abs(shift.x()) >= double(1 << 27) || std::abs(shift.y()) >= double(1 << 27)) return Skip();
      dc_.OffsetClipRgn(dx, dy);
      return true;
    }
    default: return Skip();
  }
}

bool Player::WmfDrawText(const Record& r) {
  // Format, the rectangle (left, top, right, bottom), the count and the characters.
  const ByteView& d = r.data;
  if (!d.Has(0, P + 12)) return Fail("text record cut short");
  const unsigned format = d.U16(P);
  Rect box{d.I16(P + 2), d.I16(P + 4), d.I16(P + 6), d.I16(P + 8)};
  const int count = d.I16(P + 10);
  // A negative count must be refused before the cast, which would turn it into a huge unsigned
  // length.
  if (count < 0 || !d.Has(P + 12, std::size_t(count))) return Fail("text runs past its record");
  if (!Bounded(box)) return Skip();
  std::u16string text = AnsiText(d, P + 12, std::size_t(count), dc_.GetFont(), nullptr);
  // DT_CALCRECT asks for the text to be measured rather than drawn, so it is masked out of the
  // format.
  dc_.DrawText(text, box, format & ~unsigned(DT_CALCRECT));
  return true;
}

bool Player::WmfText(const Record& r, bool ext) {
  const ByteView& d = r.data;
  if (!ext) {
    if (!d.Has(0, P + 2)) return Fail("text record cut short");
    std::size_t count = d.U16(P);
    // The characters fill an even number of bytes and the position follows them: 5 characters take
    // 6 bytes, which puts y at P + 8 and x at P + 10.
    std::size_t padded = (count + 1) & ~std::size_t{1};
    if (!d.Has(P + 2, padded + 4)) return Fail("text runs past its record");
    int y = d.I16(P + 2 + padded), x = d.I16(P + 4 + padded);
    DrawText(x, y, 0, nullptr, AnsiText(d, P + 2, count, dc_.GetFont(), nullptr), {});
    return true;
  }
  if (!d.Has(0, P + 8)) return Fail("text record cut short");
  int y = d.I16(P), x = d.I16(P + 2);
  // Taken as unsigned, so counts up to 65535 are possible; the length check below limits them to
  // what the record holds.
  std::size_t count = static_cast<std::uint16_t>(d.I16(P + 4));
  unsigned options = d.U16(P + 6);
  std::size_t at = P + 8;
  Rect rect;
  // The rectangle is in the record only when one of these options is set. Reading it regardless
  // would shift the start of the text by eight bytes.
  const bool hasRect = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
  if (hasRect) {
    if (!d.Has(at, 8)) return Fail("text rectangle cut short");
    rect = {d.I16(at), d.I16(at + 2), d.I16(at + 4), d.I16(at + 6)};
    at += 8;
  }
  // Only the characters themselves are required, not the padding byte after an odd count, so a
  // final string without it is accepted.
  if (!d.Has(at, count)) return Fail("text runs past its record");
  const std::size_t textAt = at;
  at += (count + 1) & ~std::size_t{1};
  std::vector<int> dx;
  // The advances are optional. They are used only when there is one for every byte of text;
  // otherwise `dx` stays empty.
  if (count > 0 && d.Has(at, count * 2)) {
    dx.resize(count);
    for (std::size_t i = 0; i < count; ++i) dx[i] = d.I16(at + 2 * i);
  }
  // `dx` is passed along because a double-byte character set makes one character of two bytes, and
  // the advances must then be merged to match the decoded text.
  std::u16string text = AnsiText(d, textAt, count, dc_.GetFont(), &dx);
  // With no characters a rectangle can still matter, as an opaque background for instance; without
  // either there is nothing to draw.
  if (count == 0 && !hasRect) return true;
  DrawText(x, y, options, hasRect ? &rect : nullptr, text, dx);
  return true;
}

// Each case only reads the fields into common variables; decoding and drawing follow once for all.
// A device-dependent bitmap is first rewritten as a packed DIB so that it can take the same path.
bool Player::WmfBlit(const Record& r) {
  const ByteView& d = r.data;
  const std::size_t words = d.size() / 2;
  int x = 0, y = 0, w = 0, h = 0, sx = 0, sy = 0, sw = 0, sh = 0;
  std::uint32_t rop = SRCCOPY, usage = DIB_RGB_COLORS;
  std::size_t dibAt = 0;
  bool dibRows = false;  // source rows counted from the bottom of a bottom-up bitmap
  bool bitmap16 = false;  // a device-dependent bitmap rather than a DIB
  switch (r.type) {
    case meta::BITBLT:
      bitmap16 = true;
      [[fallthrough]];
    case meta::DIBBITBLT:
      // The length alone tells this form apart: 12 words are 24 bytes, the header and 18 bytes of
      // parameters. It has an extra word before the height, so the destination fields start at P +
      // 10 here and at P + 8 when a bitmap is present.
      if (words == 12) {  // no bitmap: a pattern blit
        if (!d.Has(0, 24)) return Fail("blit record cut short");
        return PatBlt(d.I16(P + 16), d.I16(P + 14), d.I16(P + 12), d.I16(P + 10), d.U32(P)) || Skip();
      }
      if (!d.Has(0, P + 16)) return Fail("blit record cut short");
      // This record holds one size, used for both source and destination, so nothing is scaled.
      rop = d.U32(P), sy = d.I16(P + 4), sx = d.I16(P + 6), sh = h = d.I16(P + 8), sw = w = d.I16(P + 10);
      y = d.I16(P + 12), x = d.I16(P + 14), dibAt = P + 16;
      break;
    case meta::STRETCHBLT:
      bitmap16 = r.type == meta::STRETCHBLT;
      [[fallthrough]];
    case meta::DIBSTRETCHBLT:
      // Again the form without a bitmap, 14 words or 28 bytes, with an extra word at P + 12 that
      // moves the height to P + 14.
      if (words == 14) {
        if (!d.Has(0, 28)) return Fail("blit record cut short");
        return PatBlt(d.I16(P + 20), d.I16(P + 18), d.I16(P + 16), d.I16(P + 14), d.U32(P)) || Skip();
      }
      if (!d.Has(0, P + 20)) return Fail("blit record cut short");
      rop = d.U32(P), sh = d.I16(P + 4), sw = d.I16(P + 6), sy = d.I16(P + 8), sx = d.I16(P + 10);
      h = d.I16(P + 12), w = d.I16(P + 14), y = d.I16(P + 16), x = d.I16(P + 18), dibAt = P + 20;
      break;
    case meta::STRETCHDIB:
      if (!d.Has(0, P + 22)) return Fail("blit record cut short");
      rop = d.U32(P), usage = d.U16(P + 4), sh = d.I16(P + 6), sw = d.I16(P + 8), sy = d.I16(P + 10);
      sx = d.I16(P + 12), h = d.I16(P + 14), w = d.I16(P + 16), y = d.I16(P + 18), x = d.I16(P + 20);
      dibAt = P + 22, dibRows = true;
      break;
    case meta::SETDIBTODEV:
      if (!d.Has(0, P + 18)) return Fail("blit record cut short");
      // This record has no raster operation, so `rop` keeps its SRCCOPY; one size serves for
      // source and destination.
      usage = d.U16(P), sy = d.I16(P + 6), sx = d.I16(P + 8), sh = h = d.I16(P + 10), sw = w = d.I16(P + 12);
      y = d.I16(P + 14), x = d.I16(P + 16), dibAt = P + 18, dibRows = true;
      break;
    default: return Skip();
  }
  Bitmap bmp;
  RgbaImage rgba;
  DibInfo info;
  std::vector<std::byte> converted;
  // The checks above guarantee that `dibAt` is not past the end, so the subtraction cannot wrap.
  ByteView packed = d.Sub(dibAt, d.size() - dibAt);
  if (bitmap16) {
    // The rows follow the 10-byte header directly. Monochrome pixels take the colours the context
    // has at this moment, so earlier colour records affect the result.
    if (!Bitmap16AsDib(d, dibAt, dibAt + 10, dc_.GetTextColor(), dc_.GetBkColor(), converted)) return Skip();
    packed = ByteView(converted);
  }
  DibStatus s = DecodePacked(packed, usage, bmp, &rgba, &info);
  if (s == DibStatus::kBad) return false;
  if (s != DibStatus::kOk) return Skip();
  // Turns a row counted from the bottom into one counted from the top: in a bitmap 100 rows high,
  // 20 rows starting at 10 from the bottom start at 100 - 10 - 20 = 70 from the top. Top-down
  // bitmaps need no change.
  if (dibRows && !info.topDown) sy = rgba.height - sy - sh;
  return DrawBitmap(x, y, w, h, bmp, sx, sy, sw, sh, rop, &rgba);
}

// Plays one record. True goes on to the next, also after Skip, which only counts the record; false
// ends the playback. Changes to the mapping go through `map_`, objects through the slot table, and
// the rest mostly straight to the context.
bool Player::PlayWmf(const Record& r) {
  const ByteView& d = r.data;
  auto need = [&](std::size_t params) { return d.Has(0, P + params); };
  switch (r.type) {
    case meta::EOF_: return true;
    case meta::SETBKMODE: if (!need(2)) return Fail("record cut short"); dc_.SetBkMode(d.I16(P)); return true;
    case meta::SETMAPMODE: if (!need(2)) return Fail("record cut short"); map_.mapMode = d.I16(P); return true;
    case meta::SETROP2: if (!need(2)) return Fail("record cut short"); dc_.SetROP2(d.I16(P)); return true;
    case meta::SETPOLYFILLMODE: if (!need(2)) return Fail("record cut short"); dc_.SetPolyFillMode(d.I16(P)); return true;
    case meta::SETSTRETCHBLTMODE: return need(2) || Fail("record cut short");  // scaling stays smooth
    case meta::SETTEXTALIGN: if (!need(2)) return Fail("record cut short"); dc_.SetTextAlign(d.U16(P)); return true;
    // The top byte is not part of the colour and is masked off, here and in the other colour
    // fields: 0x02112233 becomes 0x112233.
    case meta::SETBKCOLOR: if (!need(4)) return Fail("record cut short"); dc_.SetBkColor(d.U32(P) & 0xFFFFFF); return true;
    case meta::SETTEXTCOLOR: if (!need(4)) return Fail("record cut short"); dc_.SetTextColor(d.U32(P) & 0xFFFFFF); return true;
    case meta::SETWINDOWORG:
      if (!need(4)) return Fail("record cut short");
      // The record stores y before x, so x is at P + 2. ApplyTransform has to follow the change to
      // bring the context in line with `map_`.
      map_.windowOrg = QPointF(d.I16(P + 2), d.I16(P));
      ApplyTransform();
      return true;
    case meta::OFFSETWINDOWORG:
      if (!need(4)) return Fail("record cut short");
      map_.windowOrg += QPointF(d.I16(P + 2), d.I16(P));
      ApplyTransform();
      return true;
    case meta::SETWINDOWEXT: {
      if (!need(4)) return Fail("record cut short");
      int cy = d.I16(P), cx = d.I16(P + 2);
      // A zero extent gives the page mapping no usable scale, so the previous extent stays in
      // force.
      if (cx == 0 || cy == 0) return Skip();
      map_.windowExt = QSizeF(cx, cy);
      ApplyTransform();
      return true;
    }
    case meta::SCALEWINDOWEXT: {
      if (!need(8)) return Fail("record cut short");
      double yd = d.I16(P), yn = d.I16(P + 2), xd = d.I16(P + 4), xn = d.I16(P + 6);
      // Zero divisors cannot be used, and zero multipliers would leave a zero extent, which
      // SETWINDOWEXT refuses too.
      if (xd == 0 || yd == 0 || xn == 0 || yn == 0) return Skip();
      // Works in floating point, so repeated scaling does not round to whole units: a width of
      // 1000 with xn = 1 and xd = 2 becomes 500.
      map_.windowExt = QSizeF(map_.windowExt.width() * xn / xd, map_.windowExt.height() * yn / yd);
      ApplyTransform();
      return true;
    }
    // The viewport belongs to whoever plays the picture: the target rectangle.
    case meta::SETVIEWPORTORG: case meta::SETVIEWPORTEXT: case meta::OFFSETVIEWPORTORG: case meta::SCALEVIEWPORTEXT:
      return true;
    case meta::SAVEDC:
      return SaveState();
    case meta::RESTOREDC: {
      if (!need(2)) return Fail("record cut short");
      int n = d.I16(P);
      // Turns both forms of the argument into a number of levels to go back. Negative values count
      // from the top, positive ones name a save from the bottom: with three saves, -1 gives 1, 3
      // gives 1 and 1 gives 3. Zero or a level that does not exist is skipped.
      std::size_t back = n < 0 ? static_cast<std::size_t>(-n) : (n > 0 && std::size_t(n) <= saved_.size() ? saved_.size() - n + 1 : 0);
      if (back == 0 || back > saved_.size()) return Skip();
      // The context's stack and `saved_` must drop by the same number of levels. The relative form
      // is passed because it does not depend on how many saves the context held before the
      // playback.
      dc_.RestoreDC(-static_cast<int>(back));
      // The mapping is copied before the resize, which discards that entry along with all those
      // above it.
      map_ = saved_[saved_.size() - back];
      saved_.resize(saved_.size() - back);
      ApplyTransform();
      return true;
    }
    case meta::MOVETO: if (!need(4)) return Fail("record cut short"); dc_.MoveTo(d.I16(P + 2), d.I16(P)); return true;
    case meta::LINETO: if (!need(4)) return Fail("record cut short"); dc_.LineTo(d.I16(P + 2), d.I16(P)); return true;
    case meta::SETPIXEL:
      if (!need(8)) return Fail("record cut short");
      return SetPixel(d.I16(P + 6), d.I16(P + 4), d.U32(P) & 0xFFFFFF);
    case meta::RECTANGLE: case meta::ELLIPSE: case meta::EXCLUDECLIPRECT: case meta::INTERSECTCLIPRECT: {
      if (!need(8)) return Fail("shape record cut short");
      Rect b = ReversedRect(d, P);
      if (r.type != meta::RECTANGLE && r.type != meta::ELLIPSE && !Bounded(b)) return Skip();
      switch (r.type) {
        case meta::RECTANGLE: dc_.Rectangle(b.left, b.top, b.right, b.bottom); break;
        case meta::ELLIPSE: dc_.Ellipse(b.left, b.top, b.right, b.bottom); break;
        case meta::EXCLUDECLIPRECT: dc_.ExcludeClipRect(b.left, b.top, b.right, b.bottom); break;
        default: dc_.IntersectClipRect(b.left, b.top, b.right, b.bottom); break;
      }
      return true;
    }
    case meta::ROUNDRECT: {
      if (!need(12)) return Fail("shape record cut short");
      Rect b = ReversedRect(d, P + 4);
      // The corner's height and width come before the rectangle, height first, so they are swapped
      // for the call.
      dc_.RoundRect(b.left, b.top, b.right, b.bottom, d.I16(P + 2), d.I16(P));
      return true;
    }
    case meta::ARC: case meta::PIE: case meta::CHORD: {
      if (!need(16)) return Fail("arc record cut short");
      // The end point is stored before the start point, each with y first, while the drawing calls
      // take the start first.
      int ye = d.I16(P), xe = d.I16(P + 2), ys = d.I16(P + 4), xs = d.I16(P + 6);
      Rect b = ReversedRect(d, P + 8);
      if (r.type == meta::ARC) dc_.Arc(b.left, b.top, b.right, b.bottom, xs, ys, xe, ye);
      else if (r.type == meta::PIE) dc_.Pie(b.left, b.top, b.right, b.bottom, xs, ys, xe, ye);
      else dc_.Chord(b.left, b.top, b.right, b.bottom, xs, ys, xe, ye);
      return true;
    }
    case meta::POLYGON: case meta::POLYLINE: {
      if (!need(2)) return Fail("polygon record cut short");
      std::vector<Point> pts;
      // The count is signed: a negative one is refused before the cast could make it enormous.
      if (d.I16(P) < 0 || !ReadPoints16(d, P + 2, static_cast<std::size_t>(d.I16(P)), pts))
        return Fail("polygon points run past their record");
      if (r.type == meta::POLYGON) dc_.Polygon(pts);
      else dc_.Polyline(pts);
      return true;
    }
    case meta::POLYPOLYGON: {
      if (!need(2)) return Fail("poly-polygon record cut short");
      std::size_t polys = d.U16(P);
      if (!d.Has(P + 2, polys * 2)) return Fail("poly-polygon counts run past their record");
      std::vector<int> counts(polys);
      std::size_t total = 0;
      // Fills the counts and adds them up in one pass. The points of all polygons follow as one
      // array: counts of 3 and 4 put it at P + 6, with 7 points in 28 bytes.
      for (std::size_t i = 0; i < polys; ++i) total += counts[i] = d.U16(P + 2 + 2 * i);
      std::vector<Point> pts;
      if (!ReadPoints16(d, P + 2 + polys * 2, total, pts)) return Fail("poly-polygon points run past their record");
      dc_.PolyPolygon(pts, counts);
      return true;
    }
    case meta::CREATEPENINDIRECT:
      if (!need(10)) return Fail("pen record cut short");
      // The width is stored as a point, of which only x is used; that is why the colour is at P +
      // 6. Negative widths become 0.
      StoreFree(Pen::Create(d.U16(P), std::max<int>(d.I16(P + 2), 0), d.U32(P + 6) & 0xFFFFFF));
      return true;
    case meta::CREATEBRUSHINDIRECT: {
      if (!need(8)) return Fail("brush record cut short");
      int style = d.U16(P), hatch = d.U16(P + 6);
      COLORREF color = d.U32(P + 2) & 0xFFFFFF;
      // Styles not handled here, and hatches beyond the known ones, become a solid brush. Some
      // object has to be stored: later records name objects by slot number, and a missing one
      // would shift the numbers of those created after it.
      StoreFree(style == BS_NULL ? Brush::Null()
                : style == BS_HATCHED && hatch <= HS_DIAGCROSS ? Brush::Hatched(hatch, color)
                                                               : Brush::Solid(color));
      return true;
    }
    case meta::CREATEFONTINDIRECT:
      if (!need(18)) return Fail("font record cut short");
      StoreFree(WmfFont(d));
      return true;
    case meta::CREATEPALETTE: {
      if (!need(4)) return Fail("palette record cut short");
      std::size_t count = d.U16(P + 2);
      if (!d.Has(P + 4, count * 4)) return Fail("palette entries run past their record");
      Palette pal;
      // An entry is red, green, blue and a flags byte. Read as one little-endian number, it is
      // already a COLORREF once the flags are masked off.
      for (std::size_t i = 0; i < count; ++i) pal.colors.push_back(d.U32(P + 4 + 4 * i) & 0xFFFFFF);
      StoreFree(pal);
      return true;
    }
    case meta::DIBCREATEPATTERNBRUSH: {
      if (!need(4)) return Fail("pattern brush record cut short");
      std::uint32_t usage = d.U16(P + 2);
      Bitmap bmp;
      DibStatus s = DecodePacked(d.Sub(P + 4, d.size() - (P + 4)), usage, bmp);
      if (s == DibStatus::kBad) return false;
      // A bitmap that is merely not drawable gets a grey brush in its place, so the slot is still
      // taken; a damaged one ends the playback.
      StoreFree(s == DibStatus::kOk ? Brush::Pattern(bmp) : Brush::Solid(0x808080));
      return true;
    }
    case meta::CREATEPATTERNBRUSH: {
      // A Bitmap16 header, reserved bytes, then the pattern's rows.
      std::vector<std::byte> dib;
      Bitmap bmp;
      DibStatus st = DibStatus::kUnsupported;
      // The rows start 32 bytes in, after the 10-byte header and 22 bytes that are passed over.
      // Monochrome patterns get fixed black and white instead of the context's colours. If the
      // conversion fails, `st` stays kUnsupported and the grey brush is used.
      if (Bitmap16AsDib(d, P, P + 32, 0, 0xFFFFFF, dib)) st = DecodePacked(ByteView(dib), DIB_RGB_COLORS, bmp);
      if (st == DibStatus::kBad) return false;
      StoreFree(st == DibStatus::kOk ? Brush::Pattern(bmp) : Brush::Solid(0x808080));  // keeps the slot either way
      return true;
    }
    case meta::CREATEREGION: case meta::FILLREGION: case meta::FRAMEREGION: case meta::PAINTREGION:
    case meta::INVERTREGION: case meta::SELECTCLIPREGION: case meta::OFFSETCLIPRGN:
      return WmfRegionRecord(r);
    case meta::DRAWTEXT: return WmfDrawText(r);
    case meta::SETTEXTCHAREXTRA:
      if (!need(2)) return Fail("record cut short");
      charExtra_ = std::clamp<int>(d.I16(P), -4096, 4096);
      return true;
    case meta::SETTEXTJUSTIFICATION:
      if (!need(4)) return Fail("record cut short");
      // The count of breaks comes first and the extra space second. Both stay in force for later
      // texts until another such record replaces them.
      breakCount_ = std::clamp<int>(d.I16(P), 0, 4096);
      breakExtra_ = std::clamp<int>(d.I16(P + 2), -65536, 65536);
      return true;
    case meta::SELECTOBJECT: case meta::SELECTPALETTE:
      if (!need(2)) return Fail("record cut short");
      return Select(d.U16(P));
    case meta::DELETEOBJECT:
      if (!need(2)) return Fail("record cut short");
      // Deleting frees the slot number, which the next object created may then take.
      return Delete(d.U16(P));
    case meta::PATBLT:
      if (!need(12)) return Fail("blit record cut short");
      // There are no source coordinates here, so the height follows the raster operation directly
      // at P + 4. An operation PatBlt does not handle is counted as skipped and playback goes on.
      return PatBlt(d.I16(P + 10), d.I16(P + 8), d.I16(P + 6), d.I16(P + 4), d.U32(P)) || Skip();
    case meta::DIBBITBLT: case meta::DIBSTRETCHBLT: case meta::STRETCHDIB: case meta::SETDIBTODEV:
    case meta::BITBLT: case meta::STRETCHBLT:
      return WmfBlit(r);
    case meta::TEXTOUT: return WmfText(r, false);
    case meta::EXTTEXTOUT: return WmfText(r, true);
    case meta::ESCAPE: case meta::REALIZEPALETTE: case meta::SETRELABS: case meta::SETMAPPERFLAGS:
    case meta::SETLAYOUT: case meta::SETPALENTRIES:
      // Accepted without effect, and unlike the default below not counted as skipped.
      return true;
    default: return Skip();
  }
}

}  // namespace gfx::emf::detail
