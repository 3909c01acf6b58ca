/*
 * Tells the format and natural size of a picture without decoding it, and writes small RGB images
 * as PNG. ReadImageHeader picks the format by signature and hands a Reader over the bytes to the
 * parser for that format, which fills in pixels and resolution for bitmaps, or points for
 * metafiles. The shared tail then refuses absurd sizes, replaces implausible resolutions by 96 dpi
 * and turns pixels into points. The parsers rely on the signature test having passed. EncodePng
 * works the other way and shares Crc32 with the PNG parser.
 */
#include "platform/drawing/ImageHeaders.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace drawing {
namespace {

// Sizes above this many pixels (or points for metafiles) in either direction are taken as lies.
constexpr std::uint32_t kMaxPixels = 1u << 20;
constexpr double kMaxPoints = 1.0e6;

// A view over bytes that the caller owns and must keep alive. The fixed-width reads do not test
// bounds themselves, so a Has covering them must come first.
class Reader {
public:
  explicit Reader(std::span<const std::byte> b) : b_(b) {}
  std::size_t size() const { return b_.size(); }
  // Written without at + n, which could wrap for a huge length taken from a file. The first test
  // keeps the subtraction from going below zero.
  bool Has(std::size_t at, std::size_t n) const { return at <= b_.size() && n <= b_.size() - at; }
  std::uint8_t U8(std::size_t at) const { return static_cast<std::uint8_t>(b_[at]); }
  std::uint16_t Be16(std::size_t at) const { return static_cast<std::uint16_t>(U8(at) << 8 | U8(at + 1)); }
  std::uint32_t Be32(std::size_t at) const { return std::uint32_t{Be16(at)} << 16 | Be16(at + 2); }
  std::uint16_t Le16(std::size_t at) const { return static_cast<std::uint16_t>(U8(at) | U8(at + 1) << 8); }
  std::uint32_t Le32(std::size_t at) const { return Le16(at) | std::uint32_t{Le16(at + 2)} << 16; }
  bool Match(std::size_t at, const char* text) const {
    std::size_t n = std::strlen(text);
    if (!Has(at, n)) return false;
    for (std::size_t i = 0; i < n; ++i)
      if (U8(at + i) != static_cast<std::uint8_t>(text[i])) return false;
    return true;
  }

private:
  std::span<const std::byte> b_;
};

// Table-driven CRC-32 as PNG uses it: the four bytes IEND give 0xAE426082. Passing an earlier
// result as crc continues the sum, because the inversion on entry undoes the one on exit.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t n, std::uint32_t crc = 0) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

bool Fail(std::string* why, const char* text) {
  if (why) *why = text;
  return false;
}

bool SaneDpi(double dpi) { return std::isfinite(dpi) && dpi >= 1 && dpi <= 100000; }

bool ReadPng(const Reader& r, ImageHeader& h, std::string* why) {
  // IHDR must come first, 13 bytes long, with a matching CRC.
  if (!r.Has(8, 25) || r.Be32(8) != 13 || !r.Match(12, "IHDR")) return Fail(why, "PNG without a proper IHDR chunk");
  std::uint8_t ihdr[17];
  for (int i = 0; i < 17; ++i) ihdr[i] = r.U8(12 + i);
  // The checksum runs over the type and the 13 data bytes, offsets 12 to 28, and stands right
  // behind them at 29.
  if (Crc32(ihdr, 17) != r.Be32(29)) return Fail(why, "PNG header checksum does not match");
  h.pixelWidth = r.Be32(16);
  h.pixelHeight = r.Be32(20);
  std::size_t at = 33;
  for (int chunks = 0; chunks < 10000 && r.Has(at, 12); ++chunks) {
    std::uint32_t len = r.Be32(at);
    if (!r.Has(at + 8, std::size_t{len} + 4)) return Fail(why, "PNG chunk runs past the end");
    // Unit 1 means pixels per metre, so 3780 becomes 96.012 dpi. With another unit the default of
    // 96 stays.
    if (r.Match(at + 4, "pHYs") && len == 9 && r.U8(at + 16) == 1) {
      h.dpiX = r.Be32(at + 8) * 0.0254;
      h.dpiY = r.Be32(at + 12) * 0.0254;
    }
    // pHYs has to stand before the image data, so nothing of use follows.
    if (r.Match(at + 4, "IDAT") || r.Match(at + 4, "IEND")) break;
    at += 12 + std::size_t{len};
  }
  return true;
}

bool ReadJpeg(const Reader& r, ImageHeader& h, std::string* why) {
  std::size_t at = 2;
  for (int segments = 0; segments < 10000; ++segments) {
    if (!r.Has(at, 4)) return Fail(why, "JPEG ends before its frame header");
    if (r.U8(at) != 0xFF) return Fail(why, "JPEG segment without a marker");
    std::uint8_t marker = r.U8(at + 1);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    // These markers stand alone without a length field, so just their two bytes are skipped.
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return Fail(why, "JPEG without a frame header");
    // The length counts its own two bytes but not the marker: a segment of length 16 at offset 2
    // puts the next marker at 20.
    std::uint16_t len = r.Be16(at + 2);
    if (len < 2 || !r.Has(at + 2, len)) return Fail(why, "JPEG segment runs past the end");
    std::size_t body = at + 4;
    if (marker == 0xE0 && len >= 16 && r.Match(body, "JFIF")) {
      // Unit 1 is dots per inch and 2 dots per centimetre (118 becomes 299.72 dpi). Unit 0 gives
      // just an aspect ratio and leaves 96.
      std::uint8_t units = r.U8(body + 7);
      double x = r.Be16(body + 8), y = r.Be16(body + 10);
      if (units == 1) h.dpiX = x, h.dpiY = y;
      if (units == 2) h.dpiX = x * 2.54, h.dpiY = y * 2.54;
    }
    // C4, C8 and CC lie within the range of frame headers but mark Huffman tables, a reserved
    // extension and arithmetic coding settings.
    bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof) {
      if (len < 8) return Fail(why, "JPEG frame header too short");
      h.pixelHeight = r.Be16(body + 1);
      h.pixelWidth = r.Be16(body + 3);
      return true;
    }
    at += 2 + std::size_t{len};
  }
  return Fail(why, "JPEG with too many segments");
}

bool ReadGif(const Reader& r, ImageHeader& h, std::string* why) {
  if (!r.Has(6, 4)) return Fail(why, "GIF header cut short");
  h.pixelWidth = r.Le16(6);
  h.pixelHeight = r.Le16(8);
  return true;
}

bool ReadBmp(const Reader& r, ImageHeader& h, std::string* why) {
  if (!r.Has(14, 4)) return Fail(why, "BMP header cut short");
  std::uint32_t size = r.Le32(14);
  if (size == 12) {
    if (!r.Has(18, 4)) return Fail(why, "BMP header cut short");
    h.pixelWidth = r.Le16(18);
    h.pixelHeight = r.Le16(20);
    return true;
  }
  if (size < 40 || !r.Has(14, 40)) return Fail(why, "BMP info header cut short");
  auto w = static_cast<std::int32_t>(r.Le32(18));
  auto ht = static_cast<std::int32_t>(r.Le32(22));
  // The smallest 32-bit value is turned away because its negation below would overflow.
  if (w <= 0 || ht == 0 || ht == INT32_MIN) return Fail(why, "BMP with an impossible size");
  h.pixelWidth = static_cast<std::uint32_t>(w);
  h.pixelHeight = static_cast<std::uint32_t>(ht < 0 ? -ht : ht);  // negative: rows top-down
  auto px = static_cast<std::int32_t>(r.Le32(38)), py = static_cast<std::int32_t>(r.Le32(42));
  // These are pixels per metre: 2835 becomes 72.009 dpi. Unless both are positive, the pair is
  // ignored.
  if (px > 0 && py > 0) h.dpiX = px * 0.0254, h.dpiY = py * 0.0254;
  return true;
}

bool ReadTiff(const Reader& r, ImageHeader& h, std::string* why) {
  bool le = r.U8(0) == 'I';
  auto u16 = [&](std::size_t at) { return le ? r.Le16(at) : r.Be16(at); };
  auto u32 = [&](std::size_t at) { return le ? r.Le32(at) : r.Be32(at); };
  if (!r.Has(4, 4)) return Fail(why, "TIFF header cut short");
  std::size_t ifd = u32(4);
  if (!r.Has(ifd, 2)) return Fail(why, "TIFF directory outside the file");
  std::uint16_t n = u16(ifd);
  if (!r.Has(ifd + 2, std::size_t{n} * 12)) return Fail(why, "TIFF directory runs past the end");
  double resX = 0, resY = 0;
  int unit = 2;
  // A rational takes eight bytes, so the entry's value field holds its offset instead. Zero stands
  // for an unreachable value or a zero denominator, and makes the resolution be ignored.
  auto rational = [&](std::size_t entry) -> double {
    std::size_t at = u32(entry + 8);
    if (!r.Has(at, 8)) return 0;
    std::uint32_t den = u32(at + 4);
    return den ? static_cast<double>(u32(at)) / den : 0;
  };
  for (std::uint16_t i = 0; i < n; ++i) {
    std::size_t e = ifd + 2 + std::size_t{i} * 12;
    std::uint16_t tag = u16(e), type = u16(e + 2);
    // A 16-bit value fills the first two bytes of the field. Reading a width of 640 as 32 bits in
    // a big-endian file would give 41943040.
    std::uint32_t value = type == 3 ? u16(e + 8) : u32(e + 8);
    if (tag == 256) h.pixelWidth = value;
    if (tag == 257) h.pixelHeight = value;
    if (tag == 282 && type == 5) resX = rational(e);
    if (tag == 283 && type == 5) resY = rational(e);
    if (tag == 296) unit = static_cast<int>(value);
  }
  // Done after the loop because the unit's tag is sorted behind the resolutions. Unit 3 is
  // centimetres: 100 per centimetre gives 254 dpi.
  if (resX > 0 && resY > 0 && unit != 1) {
    double f = unit == 3 ? 2.54 : 1.0;
    h.dpiX = resX * f, h.dpiY = resY * f;
  }
  return true;
}

bool ReadEmf(const Reader& r, ImageHeader& h, std::string* why) {
  if (!r.Has(0, 88) || r.Le32(0) != 1 || r.Le32(40) != 0x464D4520u) return Fail(why, "EMF header cut short");
  std::uint32_t recordSize = r.Le32(4);
  if (recordSize < 88 || recordSize > r.size()) return Fail(why, "EMF header record of an impossible size");
  // The frame, in hundredths of a millimetre.
  auto l = static_cast<std::int32_t>(r.Le32(24)), t = static_cast<std::int32_t>(r.Le32(28));
  auto rt = static_cast<std::int32_t>(r.Le32(32)), b = static_cast<std::int32_t>(r.Le32(36));
  // 2540 hundredths of a millimetre make an inch of 72 points, so a frame 21000 wide gives about
  // 595.3 points. Widening to double comes before the subtraction, which could overflow in 32
  // bits. A reversed frame comes out negative and is refused by ReadImageHeader.
  h.widthPoints = (static_cast<double>(rt) - l) * 72.0 / 2540.0;
  h.heightPoints = (static_cast<double>(b) - t) * 72.0 / 2540.0;
  return true;
}

bool ReadWmf(const Reader& r, ImageHeader& h, std::string* why) {
  if (r.Has(0, 4) && r.Le32(0) == 0x9AC6CDD7u) {
    // Placeable header: bounding box in units of `inch` per inch.
    if (!r.Has(0, 22 + 18)) return Fail(why, "WMF header cut short");
    auto l = static_cast<std::int16_t>(r.Le16(6)), t = static_cast<std::int16_t>(r.Le16(8));
    auto rt = static_cast<std::int16_t>(r.Le16(10)), b = static_cast<std::int16_t>(r.Le16(12));
    std::uint16_t inch = r.Le16(14);
    if (inch == 0) return Fail(why, "WMF header without units");
    // A box from 0 to 2880 at 1440 units per inch is 144 points wide. The absolute value allows
    // for a mirrored box.
    h.widthPoints = std::abs(static_cast<double>(rt) - l) * 72.0 / inch;
    h.heightPoints = std::abs(static_cast<double>(b) - t) * 72.0 / inch;
    return true;
  }
  // A bare metafile: the window extent of its records, taken as 1440 units per inch; a picture
  // without a window is as large as its first stretched bitmap at 96 pixels per inch (the size the
  // metafile player draws it at).
  if (!r.Has(0, 18)) return Fail(why, "WMF header cut short");
  std::size_t at = std::size_t{r.Le16(2)} * 2;
  double blitWidth = 0, blitHeight = 0;
  for (int records = 0; records < 100000 && r.Has(at, 6); ++records) {
    std::uint32_t words = r.Le32(at);
    std::uint16_t fn = r.Le16(at + 4);
    // Size and function number alone take three words. A size of zero would keep the walk on the
    // same record.
    if (words < 3 || !r.Has(at, std::size_t{words} * 2)) break;
    // The first window extent without a zero side ends the search at once, so it wins even over a
    // bitmap found earlier.
    if (fn == 0x020C && words >= 5 && r.Le16(at + 6) != 0 && r.Le16(at + 8) != 0) {
      auto y = static_cast<std::int16_t>(r.Le16(at + 6)), x = static_cast<std::int16_t>(r.Le16(at + 8));
      h.widthPoints = std::abs(x) * 72.0 / 1440.0;
      h.heightPoints = std::abs(y) * 72.0 / 1440.0;
      return true;
    }
    if (fn == 0x0B41 && words >= 13 && blitWidth == 0) {  // META_DIBSTRETCHBLT: its destination size
      blitHeight = std::abs(static_cast<double>(static_cast<std::int16_t>(r.Le16(at + 18))));
      blitWidth = std::abs(static_cast<double>(static_cast<std::int16_t>(r.Le16(at + 20))));
      // A zero width doubles as the mark for none found yet, so a bitmap with one empty side is
      // forgotten and a later one can still count.
      if (blitWidth == 0 || blitHeight == 0) blitWidth = blitHeight = 0;
    }
    if (fn == 0) break;
    at += std::size_t{words} * 2;
  }
  if (blitWidth > 0) {
    h.widthPoints = blitWidth * 72.0 / 96.0;
    h.heightPoints = blitHeight * 72.0 / 96.0;
    return true;
  }
  return Fail(why, "WMF without a placeable header or window extent");
}

}  // namespace

PictureFormat SniffPictureFormat(std::span<const std::byte> bytes) {
  Reader r(bytes);
  if (r.Match(0, "\x89PNG\r\n\x1a\n")) return kPicturePng;
  if (r.Has(0, 3) && r.U8(0) == 0xFF && r.U8(1) == 0xD8 && r.U8(2) == 0xFF) return kPictureJpeg;
  if (r.Match(0, "GIF87a") || r.Match(0, "GIF89a")) return kPictureGif;
  if (r.Match(0, "BM")) return kPictureBmp;
  if (r.Match(0, "II") && r.Has(2, 2) && r.Le16(2) == 42) return kPictureTiff;
  if (r.Match(0, "MM") && r.Has(2, 2) && r.Be16(2) == 42) return kPictureTiff;
  if (r.Has(0, 44) && r.Le32(0) == 1 && r.Le32(40) == 0x464D4520u) return kPictureEmf;
  if (r.Has(0, 4) && r.Le32(0) == 0x9AC6CDD7u) return kPictureWmf;
  // A bare metafile has no signature, so its fixed header fields serve as one: type 1 or 2, a
  // header of 9 words and version 0x0300.
  if (r.Has(0, 6) && (r.Le16(0) == 1 || r.Le16(0) == 2) && r.Le16(2) == 9 && r.Le16(4) == 0x0300) return kPictureWmf;
  return kPictureUnknown;
}

std::optional<ImageHeader> ReadImageHeader(std::span<const std::byte> bytes, std::string* why) {
  ImageHeader h;
  h.format = SniffPictureFormat(bytes);
  Reader r(bytes);
  bool ok = false;
  switch (h.format) {
    case kPicturePng: ok = ReadPng(r, h, why); break;
    case kPictureJpeg: ok = ReadJpeg(r, h, why); break;
    case kPictureGif: ok = ReadGif(r, h, why); break;
    case kPictureBmp: ok = ReadBmp(r, h, why); break;
    case kPictureTiff: ok = ReadTiff(r, h, why); break;
    case kPictureEmf: ok = ReadEmf(r, h, why); break;
    case kPictureWmf: ok = ReadWmf(r, h, why); break;
    default: Fail(why, "not a picture of a known format"); break;
  }
  if (!ok) return std::nullopt;
  bool vector = h.format == kPictureEmf || h.format == kPictureWmf;
  if (!vector) {
    if (h.pixelWidth == 0 || h.pixelHeight == 0 || h.pixelWidth > kMaxPixels || h.pixelHeight > kMaxPixels) {
      Fail(why, "picture of an impossible size");
      return std::nullopt;
    }
    // One implausible value resets both, since a mixed pair would distort the proportions.
    if (!SaneDpi(h.dpiX) || !SaneDpi(h.dpiY)) h.dpiX = h.dpiY = 96;
    h.widthPoints = h.pixelWidth * 72.0 / h.dpiX;
    h.heightPoints = h.pixelHeight * 72.0 / h.dpiY;
  }
  // The negated comparisons make NaN fail too. Bitmaps can also fail here: 1048576 pixels at 1 dpi
  // come to about 75 million points.
  if (!(h.widthPoints > 0) || !(h.heightPoints > 0) || h.widthPoints > kMaxPoints || h.heightPoints > kMaxPoints) {
    Fail(why, "picture of an impossible size");
    return std::nullopt;
  }
  return h;
}

// rgb must hold width * height * 3 bytes, top row first, with no padding between rows.
std::vector<std::byte> EncodePng(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgb) {
  std::vector<std::uint8_t> raw;  // filter byte 0 before each row
  for (std::uint32_t y = 0; y < height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), rgb.begin() + static_cast<std::ptrdiff_t>(y * width * 3),
               rgb.begin() + static_cast<std::ptrdiff_t>((y + 1) * width * 3));
  }
  std::vector<std::uint8_t> z = {0x78, 0x01};
  // A stored block carries at most 65535 bytes, the limit of its 16-bit length: 200 by 120 pixels
  // give 72120 raw bytes, split into 65535 and 6585. Empty input still gets one final block to end
  // the stream.
  for (std::size_t at = 0; at < raw.size() || raw.empty(); at += 65535) {
    std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    bool last = at + n >= raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(n & 0xFF), z.push_back((n >> 8) & 0xFF);
    z.push_back(~n & 0xFF), z.push_back((~n >> 8) & 0xFF);
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
    if (last) break;
  }
  std::uint32_t a = 1, b = 0;
  // Adler-32 over the uncompressed bytes, not over z. It is stored high byte first, unlike the
  // block lengths.
  for (std::uint8_t v : raw) a = (a + v) % 65521, b = (b + a) % 65521;
  std::uint32_t adler = b << 16 | a;
  for (int s = 24; s >= 0; s -= 8) z.push_back((adler >> s) & 0xFF);

  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  auto be32 = [&](std::vector<std::uint8_t>& v, std::uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back((x >> s) & 0xFF);
  };
  // The checksum covers type and data but not the length, the same span that ReadPng verifies.
  auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
    be32(out, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    be32(out, Crc32(body.data(), body.size()));
  };
  std::vector<std::uint8_t> ihdr;
  be32(ihdr, width), be32(ihdr, height);
  // Depth 8, colour type 2 for RGB, then the standard compression and filter methods and no
  // interlacing.
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  chunk("IHDR", ihdr);
  chunk("IDAT", z);
  chunk("IEND", {});
  std::vector<std::byte> result(out.size());
  std::memcpy(result.data(), out.data(), out.size());
  return result;
}

}  // namespace drawing
