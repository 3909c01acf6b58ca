/*
 * Decodes device-independent bitmaps into rows of 32-bit pixels, from the top down. ReadHeader
 * parses the header into a Header (sizes, masks, place and length of the colour table), and each
 * public function starts with it. Decode then checks the pixel count against the caller's limit,
 * builds the colour table and hands the pixel bytes to DecodeRows, DecodeRle or DecodeCompressed
 * by compression kind. DecodeDib takes header and pixels as separate views, while DecodePackedDib
 * works out where the pixels start behind the table. The limits are tested before the output
 * pixels are allocated, and the row readers rely on those tests.
 */
#include "platform/gfx/emf/Dib.h"

#include <algorithm>
#include <bit>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

namespace gfx::emf {

namespace {

constexpr int kMaxDimension = 1 << 20;  // any larger side is taken as damage

// Fills in the message when the caller asked for one and yields kBad, so a check can refuse the
// bitmap in a single return statement.
DibStatus Bad(std::string* error, const char* why) {
  if (error) *error = why;
  return DibStatus::kBad;
}

// Bit masks of 16- and 32-bit pixels. A mask of 0 means that the pixel has no such channel;
// DecodeRows tests `a` for that.
struct Masks {
  std::uint32_t r = 0, g = 0, b = 0, a = 0;
};

// One channel of a masked pixel scaled to 0..255.
std::uint32_t Channel(std::uint32_t v, std::uint32_t mask) {
  // The mask is shifted down so that its lowest set bit is bit 0, and the value is scaled by the
  // mask's maximum. For mask 0x03E0 the shift is 5 and m is 31, so a field of 16 gives (16 * 255 +
  // 15) / 31 = 132 and a field of 31 gives 255.
  if (mask == 0) return 0;
  int shift = std::countr_zero(mask);
  std::uint32_t m = mask >> shift;
  std::uint32_t x = (v & mask) >> shift;
  // Wide masks multiply in 64 bits, because a field of more than 24 bits times 255 no longer fits
  // in 32.
  if (m >= 255) return m == 255 ? x : static_cast<std::uint32_t>((static_cast<std::uint64_t>(x) * 255) / m);
  return m == 0 ? 0 : (x * 255 + m / 2) / m;
}

// What ReadHeader learns. `tableAt` is the offset of the colour table from the start of the header
// block; for JPEG and PNG data it is simply the end of the header, with no table entries.
struct Header {
  DibInfo info;
  Masks masks;
  std::size_t tableAt = 0;
  std::size_t tableEntries = 0;
  std::size_t entrySize = 4;
};

// Runs through the header in file order: size word, dimensions, compression, masks, then the
// table. `at` moves along behind whatever has been consumed, so that it ends up at the colour
// table. On failure `h` may be partly filled.
DibStatus ReadHeader(const ByteView& d, Header& h, std::string* error) {
  if (!d.Has(0, 4)) return Bad(error, "bitmap header cut short");
  std::uint32_t size = d.U32(0);
  DibInfo& i = h.info;
  std::uint32_t clrUsed = 0;
  // The 12-byte core header has unsigned 16-bit sides, no compression field and 3-byte colour
  // entries. Its rows run from the bottom up, and a zero side is caught by the common check
  // further down.
  if (size == 12) {
    if (!d.Has(0, 12)) return Bad(error, "bitmap header cut short");
    i.width = d.U16(4);
    i.height = d.U16(6);
    i.bitCount = d.U16(10);
    h.entrySize = 3;
  } else if (size >= 40 && size <= 124 + 256) {
    if (!d.Has(0, size)) return Bad(error, "bitmap header cut short");
    std::int32_t w = d.I32(4), ht = d.I32(8);
    // The range test comes before the sign of the height is dropped: it excludes the most negative
    // 32-bit value, whose negation would overflow.
    if (w <= 0 || w > kMaxDimension || ht == 0 || ht < -kMaxDimension || ht > kMaxDimension)
      return Bad(error, "bitmap of impossible dimensions");
    i.width = w;
    i.topDown = ht < 0;
    i.height = ht < 0 ? -ht : ht;
    i.bitCount = d.U16(14);
    i.compression = d.U32(16);
    clrUsed = d.U32(32);
  } else {
    return Bad(error, "bitmap header of an unknown size");
  }
  if (i.width <= 0 || i.height <= 0) return Bad(error, "bitmap of impossible dimensions");
  std::size_t at = size;
  switch (i.compression) {
    case BI_RGB: break;
    case BI_RLE8: if (i.bitCount != 8) return Bad(error, "RLE8 bitmap not of 8 bits"); break;
    case BI_RLE4: if (i.bitCount != 4) return Bad(error, "RLE4 bitmap not of 4 bits"); break;
    case BI_BITFIELDS:
    case BI_ALPHABITFIELDS: {
      if (i.bitCount != 16 && i.bitCount != 32) return Bad(error, "bit masks on a bitmap not of 16 or 32 bits");
      std::size_t n = i.compression == BI_ALPHABITFIELDS ? 4 : 3;
      // Headers of 52 bytes or more hold the masks inside themselves at offset 40, so `at` stays
      // at the header's end. With shorter ones the masks follow the header and push the colour
      // table back by 12 or 16 bytes.
      if (size >= 52) {
        h.masks = {d.U32(40), d.U32(44), d.U32(48), size >= 56 ? d.U32(52) : 0};
      } else {
        if (!d.Has(at, n * 4)) return Bad(error, "bit masks cut short");
        h.masks = {d.U32(at), d.U32(at + 4), d.U32(at + 8), n == 4 ? d.U32(at + 12) : 0};
        at += n * 4;
      }
      break;
    }
    case BI_JPEG:
    case BI_PNG:
      // The pixels are a whole JPEG or PNG file, which knows its own depth and rows.
      i.topDown = true;
      // Returns ahead of the depth check and the stride calculation, since the header's bit count
      // need not be one of the usual depths here. The stride stays 0.
      h.tableAt = at;
      return DibStatus::kOk;
    default: return Bad(error, "bitmap of an unknown compression");
  }
  switch (i.bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return Bad(error, "bitmap of an unknown pixel depth");
  }
  // Uncompressed 16-bit pixels carry no masks in the file; they are 5 bits each of red, green and
  // blue, with the top bit unused.
  if (i.compression == BI_RGB && i.bitCount == 16) h.masks = {0x7C00, 0x03E0, 0x001F, 0};
  if (i.compression == BI_RGB && i.bitCount == 32) h.masks = {0xFF0000, 0xFF00, 0xFF, 0};
  if (i.bitCount <= 8) {
    std::size_t full = std::size_t{1} << i.bitCount;
    // A count of 0 stands for the full table, and a larger count is cut to it: at 4 bits, 0 gives
    // 16 entries, 10 gives 10 and 20 gives 16.
    h.tableEntries = clrUsed == 0 ? full : std::min<std::size_t>(clrUsed, full);
  } else {
    // Colour tables of true-colour bitmaps are optimisation hints only; skip them.
    h.tableEntries = 0;
    if (clrUsed > 0 && clrUsed <= 256) at += std::size_t{clrUsed} * 4;
  }
  h.tableAt = at;
  // Rows are padded to whole 32-bit words. A row of 10 pixels at 24 bits has 240 bits, (240 + 31)
  // / 32 = 8 words, so 32 bytes.
  i.stride = ((static_cast<std::size_t>(i.width) * i.bitCount + 31) / 32) * 4;
  return DibStatus::kOk;
}

// The colour table as 0xFFRRGGBB words; entries past the data (or the palette) are black.
std::vector<std::uint32_t> ReadTable(const ByteView& d, const Header& h, std::uint32_t usage,
                                     std::span<const std::uint32_t> palette) {
  // The vector has room for each index the depth can express (2, 16 or 256), whatever the file's
  // own count says. DecodeRows indexes it without a bounds check because of that.
  std::vector<std::uint32_t> table(std::size_t{1} << std::min(h.info.bitCount, 8), 0xFF000000u);
  for (std::size_t k = 0; k < h.tableEntries && k < table.size(); ++k) {
    if (usage == DIB_PAL_COLORS) {
      std::size_t at = h.tableAt + k * 2;
      if (!d.Has(at, 2)) break;
      std::uint16_t index = d.U16(at);
      std::uint32_t c = index < palette.size() ? palette[index] : 0;  // 0x00BBGGRR
      // Swaps red and blue and makes the colour opaque: a palette entry of 0x00102030 becomes
      // 0xFF302010.
      table[k] = 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    } else {
      std::size_t at = h.tableAt + k * h.entrySize;
      if (!d.Has(at, h.entrySize)) break;
      // Entries in the file are blue, green, red. The fourth byte of 4-byte entries is ignored.
      table[k] = 0xFF000000u | (std::uint32_t{d.U8(at + 2)} << 16) | (std::uint32_t{d.U8(at + 1)} << 8) | d.U8(at);
    }
  }
  return table;
}

// For a full 8-bit table this is 512 bytes of palette indices, 1024 bytes of 4-byte colours, or
// 768 bytes behind a core header.
std::size_t TableBytes(const Header& h, std::uint32_t usage) {
  return h.tableEntries * (usage == DIB_PAL_COLORS ? 2 : h.entrySize);
}

// Expects that Decode has checked stride * height against `bits` and has sized the output to width
// * height, since neither is tested again here.
void DecodeRows(const ByteView& bits, const Header& h, const std::vector<std::uint32_t>& table, RgbaImage& out) {
  const DibInfo& i = h.info;
  const bool alphaMask = h.masks.a != 0;
  // 32-bit pixels whose colour masks leave the top byte free keep their alpha there.
  const bool topAlpha = i.bitCount == 32 && !alphaMask && ((h.masks.r | h.masks.g | h.masks.b) & 0xFF000000u) == 0;
  for (int row = 0; row < i.height; ++row) {
    std::size_t src = static_cast<std::size_t>(row) * i.stride;
    int y = i.topDown ? row : i.height - 1 - row;
    std::uint32_t* dst = out.pixels.data() + static_cast<std::size_t>(y) * i.width;
    for (int x = 0; x < i.width; ++x) {
      std::uint32_t px;
      switch (i.bitCount) {
        // The leftmost pixel is in the highest bit: x = 10 reads byte 1 and shifts by 5. At 4 bits
        // the even pixel is in the high half of the byte.
        case 1: px = table[(bits.U8(src + x / 8) >> (7 - x % 8)) & 1]; break;
        case 4: px = table[(bits.U8(src + x / 2) >> (x % 2 ? 0 : 4)) & 0xF]; break;
        case 8: px = table[bits.U8(src + x)]; break;
        case 24: {
          std::size_t at = src + static_cast<std::size_t>(x) * 3;
          px = 0xFF000000u | (std::uint32_t{bits.U8(at + 2)} << 16) | (std::uint32_t{bits.U8(at + 1)} << 8) |
               bits.U8(at);
          break;
        }
        // Only 16 and 32 bits get here, as ReadHeader refuses other depths.
        default: {
          std::uint32_t v = i.bitCount == 16 ? bits.U16(src + static_cast<std::size_t>(x) * 2)
                                             : bits.U32(src + static_cast<std::size_t>(x) * 4);
          std::uint32_t a = 0xFF;
          if (alphaMask) a = Channel(v, h.masks.a);
          else if (topAlpha) a = v >> 24;  // the fourth byte, used by alpha blends
          px = (a << 24) | (Channel(v, h.masks.r) << 16) | (Channel(v, h.masks.g) << 8) | Channel(v, h.masks.b);
        }
      }
      dst[x] = px;
    }
  }
}

// Run-length encoded rows (8 or 4 bits per pixel); pixels the stream never sets stay transparent.
void DecodeRle(const ByteView& bits, const Header& h, const std::vector<std::uint32_t>& table, RgbaImage& out) {
  // `x` and `row` are the stream's position, with `row` counted in file order. Every write goes
  // through `put`, which drops pixels outside the bitmap but still advances `x`.
  const DibInfo& i = h.info;
  const bool four = i.compression == BI_RLE4;
  int x = 0, row = 0;
  auto put = [&](int index) {
    if (x < i.width && row < i.height) {
      int y = i.topDown ? row : i.height - 1 - row;
      out.pixels[static_cast<std::size_t>(y) * i.width + x] = table[static_cast<std::size_t>(index) % table.size()];
    }
    ++x;
  };
  std::size_t at = 0;
  while (bits.Has(at, 2) && row < i.height) {
    std::uint8_t n = bits.U8(at), v = bits.U8(at + 1);
    at += 2;
    if (n > 0) {  // a run of n pixels
      // A 4-bit run alternates the two halves of its byte: 5 pixels of 0x3A are 3, A, 3, A, 3. A
      // run that reaches the right edge is cut there and does not wrap to the next row.
      for (int k = 0; k < n && x < i.width; ++k) put(four ? (k % 2 ? v & 0xF : v >> 4) : v);
      continue;
    }
    if (v == 0) { x = 0; ++row; continue; }  // end of line
    if (v == 1) break;                       // end of bitmap
    // A delta moves the position right and on by whole rows without painting, so the pixels it
    // passes keep their initial 0. A row beyond the last one ends the loop.
    if (v == 2) {                            // delta
      if (!bits.Has(at, 2)) break;
      x += bits.U8(at);
      row += bits.U8(at + 1);
      at += 2;
      continue;
    }
    // An absolute run of v pixels, padded to a 16-bit boundary.
    std::size_t bytes = four ? (v + 1u) / 2 : v;
    if (!bits.Has(at, bytes)) break;
    for (int k = 0; k < v; ++k) {
      std::uint8_t b = bits.U8(at + (four ? k / 2 : k));
      // Leaves just the pixel loop; `at` still moves over the whole run below, so the next code is
      // read from the right place.
      if (x >= i.width) break;
      put(four ? (k % 2 ? b & 0xF : b >> 4) : b);
    }
    // Rounds up to an even length: 3 literal bytes take up 4 in the stream.
    at += (bytes + 1) & ~std::size_t{1};
  }
}

// A JPEG or PNG file as a bitmap's pixels: decoded when its signature matches its kind and its
// size fits the budget (read from its header before any pixel is decoded).
DibStatus DecodeCompressed(const ByteView& bits, std::uint32_t compression, std::size_t maxPixels, RgbaImage& out,
                           std::string* error) {
  const bool png = compression == BI_PNG;
  const bool signature = png ? (bits.U8(0) == 0x89 && bits.U8(1) == 'P' && bits.U8(2) == 'N' && bits.U8(3) == 'G')
                             : (bits.U8(0) == 0xFF && bits.U8(1) == 0xD8);
  // kUnsupported rather than kBad: embedded data that is not what its header says, or that the
  // reader cannot decode, costs only this one picture.
  auto unsupported = [&](const char* why) {
    if (error) *error = why;
    return DibStatus::kUnsupported;
  };
  if (!signature) return unsupported(png ? "PNG bitmap without its signature" : "JPEG bitmap without its signature");
  // The array refers to the bytes of `bits` without copying them, so they must stay in place until
  // the reader is done with them.
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bits.bytes().data()), qsizetype(bits.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, png ? "png" : "jpeg");
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty()) return unsupported("embedded JPEG or PNG bitmap damaged");
  const std::uint64_t pixels = std::uint64_t(size.width()) * std::uint64_t(size.height());
  if (pixels > maxPixels || size.width() > kMaxDimension || size.height() > kMaxDimension)
    return Bad(error, "bitmap larger than the file can hold");
  QImage image = reader.read();
  if (image.isNull()) return unsupported("embedded JPEG or PNG bitmap damaged");
  // This format has straight alpha and 0xAARRGGBB words, which is the layout of RgbaImage, so rows
  // can be copied as they are.
  image = image.convertToFormat(QImage::Format_ARGB32);
  out = RgbaImage{};
  out.width = image.width();
  out.height = image.height();
  out.pixels.resize(std::size_t(out.width) * out.height);
  for (int y = 0; y < out.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    std::copy(row, row + out.width, out.pixels.begin() + std::ptrdiff_t(y) * out.width);
  }
  out.hasTransparency = image.hasAlphaChannel() &&
                        std::any_of(out.pixels.begin(), out.pixels.end(), [](std::uint32_t p) { return p >> 24 != 0xFF; });
  return DibStatus::kOk;
}

// `info` holds the colour table and `bits` the pixels. The product of the sides is taken in 64
// bits, as two sides of up to 1 << 20 overflow 32.
DibStatus Decode(const ByteView& info, const Header& h, const ByteView& bits, std::uint32_t usage,
                 std::span<const std::uint32_t> palette, std::size_t maxPixels, RgbaImage& out, std::string* error) {
  const DibInfo& i = h.info;
  if (i.compression == BI_JPEG || i.compression == BI_PNG) return DecodeCompressed(bits, i.compression, maxPixels, out, error);
  std::uint64_t pixels = static_cast<std::uint64_t>(i.width) * static_cast<std::uint64_t>(i.height);
  if (pixels > maxPixels) return Bad(error, "bitmap larger than the file can hold");
  bool rle = i.compression == BI_RLE8 || i.compression == BI_RLE4;
  // Run-length data has no fixed length that could be checked here; a stream that stops early just
  // leaves the remaining pixels transparent.
  if (!rle && static_cast<std::uint64_t>(i.stride) * i.height > bits.size())
    return Bad(error, "bitmap pixels cut short");
  std::vector<std::uint32_t> table = ReadTable(info, h, usage, palette);
  out = RgbaImage{};
  out.width = i.width;
  out.height = i.height;
  // Zero means fully transparent, which DecodeRle relies on for pixels it does not set.
  out.pixels.assign(static_cast<std::size_t>(pixels), 0);
  if (rle) DecodeRle(bits, h, table, out);
  else DecodeRows(bits, h, table, out);
  out.hasTransparency = std::any_of(out.pixels.begin(), out.pixels.end(), [](std::uint32_t p) { return p >> 24 != 0xFF; });
  return DibStatus::kOk;
}

}  // namespace

// `out` is filled even when the header is refused, with whatever was read up to that point, so
// callers must look at the status first.
DibStatus ReadDibInfo(const ByteView& info, DibInfo& out, std::uint32_t usage, std::string* error) {
  Header h;
  DibStatus s = ReadHeader(info, h, error);
  h.info.headerSize = h.tableAt + TableBytes(h, usage);
  out = h.info;
  return s;
}

DibStatus DecodeDib(const ByteView& info, const ByteView& bits, std::uint32_t usage,
                    std::span<const std::uint32_t> palette, std::size_t maxPixels, RgbaImage& out, std::string* error) {
  Header h;
  DibStatus s = ReadHeader(info, h, error);
  if (s != DibStatus::kOk) return s;
  return Decode(info, h, bits, usage, palette, maxPixels, out, error);
}

DibStatus DecodePackedDib(const ByteView& packed, std::uint32_t usage, std::span<const std::uint32_t> palette,
                          std::size_t maxPixels, RgbaImage& out, std::string* error) {
  Header h;
  DibStatus s = ReadHeader(packed, h, error);
  if (s != DibStatus::kOk) return s;
  std::size_t start = h.tableAt + TableBytes(h, usage);
  // Without this test the subtraction in the next step would wrap round to a huge length. For a
  // 40-byte header and a full 8-bit colour table the pixels start at 40 + 1024 = 1064.
  if (start > packed.size()) return Bad(error, "bitmap colour table cut short");
  return Decode(packed, h, packed.Sub(start, packed.size() - start), usage, palette, maxPixels, out, error);
}

}  // namespace gfx::emf
