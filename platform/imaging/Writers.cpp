// The writers Qt lacks: GIF (median-cut palette, LZW) and Targa (uncompressed true colour).
#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

#include "platform/imaging/Imaging.h"

namespace imaging {
namespace {

struct Rgb {
  std::uint8_t r, g, b;
};

/// The pixel at (x, y) as it looks over white.
Rgb PixelAt(const ImageView& image, int x, int y) {
  // The row offset is computed as ptrdiff_t, since y times stride can exceed an int in a large
  // picture.
  const std::uint8_t* p = image.bits + static_cast<std::ptrdiff_t>(y) * image.stride + x * 4;
  if (!image.hasAlpha) return {p[2], p[1], p[0]};
  const int k = 255 - p[3];  // premultiplied: colour + (1 - alpha) * white
  // Red 100 at alpha 128 becomes 100 + 127 = 227, and a fully transparent pixel becomes 255. The
  // clamp holds a colour larger than its alpha at white instead of letting it wrap.
  return {static_cast<std::uint8_t>(std::min(255, p[2] + k)), static_cast<std::uint8_t>(std::min(255, p[1] + k)),
          static_cast<std::uint8_t>(std::min(255, p[0] + k))};
}

std::uint32_t Key(Rgb c) { return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b; }

void Put16(std::vector<std::byte>& out, unsigned v) {
  out.push_back(static_cast<std::byte>(v & 0xFF));
  out.push_back(static_cast<std::byte>((v >> 8) & 0xFF));
}

void PutText(std::vector<std::byte>& out, const char* text, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<std::byte>(text[i]));
}

/// The palette and the map from pixels to it.
class Quantizer {
public:
  // Tries an exact palette first and falls back to median cut at the 257th distinct colour. The
  // picture must have at least one pixel, because an empty exact_ is what tells IndexOf that
  // median cut was used.
  explicit Quantizer(const ImageView& image) {
    // Few colours: the palette is exact.
    std::unordered_map<std::uint32_t, std::uint8_t> exact;
    bool fits = true;
    for (int y = 0; y < image.height && fits; ++y)
      for (int x = 0; x < image.width; ++x) {
        const std::uint32_t k = Key(PixelAt(image, x, y));
        if (exact.count(k)) continue;
        if (exact.size() == 256) {
          fits = false;
          break;
        }
        // The size before insertion is the new colour's index, so indices run from 0 to 255 in
        // order of first appearance.
        exact.emplace(k, static_cast<std::uint8_t>(exact.size()));
      }
    if (fits) {
      palette_.resize(exact.size());
      for (const auto& [k, i] : exact) palette_[i] = {std::uint8_t(k >> 16), std::uint8_t(k >> 8), std::uint8_t(k)};
      exact_ = std::move(exact);
      return;
    }
    MedianCut(image);
  }

  const std::vector<Rgb>& Palette() const { return palette_; }

  // Answers only for colours of the picture given to the constructor: at() throws for an unknown
  // colour, and a cell that no pixel fell in maps to entry 0.
  std::uint8_t IndexOf(Rgb c) const {
    if (!exact_.empty()) return exact_.at(Key(c));
    return cellIndex_[Cell(c)];
  }

private:
  static constexpr int kCells = 1 << 15;
  // Keeps the top five bits of each channel, so a cell covers 8 levels a side. Colour (250, 128,
  // 3) gives 31, 16 and 0, which is cell 31 * 1024 + 16 * 32 = 32256; Channel takes the same three
  // numbers out again for axes 0, 1 and 2.
  static int Cell(Rgb c) { return ((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3); }
  static int Channel(int cell, int axis) { return (cell >> (10 - 5 * axis)) & 31; }

  struct Box {
    std::vector<int> cells;
    std::uint64_t population = 0;
    int longest = 0;  // axis with the widest range
    int range = 0;
  };

  void Measure(Box& box) const {
    std::array<int, 3> lo{31, 31, 31}, hi{0, 0, 0};
    box.population = 0;
    for (int c : box.cells) {
      box.population += count_[c];
      for (int a = 0; a < 3; ++a) {
        lo[a] = std::min(lo[a], Channel(c, a));
        hi[a] = std::max(hi[a], Channel(c, a));
      }
    }
    // Starting at -1 lets a box of one cell, whose ranges are all 0, still set its axis. On equal
    // ranges the earlier axis wins.
    box.range = -1;
    for (int a = 0; a < 3; ++a)
      if (hi[a] - lo[a] > box.range) {
        box.range = hi[a] - lo[a];
        box.longest = a;
      }
  }

  // Counts the pixels in each cell, then splits boxes of occupied cells until there are 256 or
  // none has two cells left. Each box becomes one palette entry.
  void MedianCut(const ImageView& image) {
    count_.assign(kCells, 0);
    sums_.assign(kCells, {0, 0, 0});
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const Rgb c = PixelAt(image, x, y);
        const int cell = Cell(c);
        ++count_[cell];
        // Full 8-bit values are summed, so a palette entry is the mean of real pixels and not the
        // centre of a cell.
        sums_[cell][0] += c.r;
        sums_[cell][1] += c.g;
        sums_[cell][2] += c.b;
      }
    std::vector<Box> boxes(1);
    for (int c = 0; c < kCells; ++c)
      if (count_[c]) boxes[0].cells.push_back(c);
    Measure(boxes[0]);
    while (boxes.size() < 256) {
      // The most populous box that can still be split.
      Box* pick = nullptr;
      // Population is weighted by range + 1: 100 pixels across a range of 3 score 400 and go
      // before 150 pixels across a range of 1, which score 300. Boxes of one cell are passed over.
      for (Box& b : boxes)
        if (b.cells.size() > 1 && (!pick || b.population * (b.range + 1) > pick->population * (pick->range + 1))) pick = &b;
      if (!pick) break;
      const int axis = pick->longest;
      std::sort(pick->cells.begin(), pick->cells.end(),
                [axis](int a, int b) { return Channel(a, axis) < Channel(b, axis); });
      // Walks the sorted cells until the next one would pass half the pixels. Counts 5, 3, 2 have
      // half 5, so the cut falls after the first cell. Counts 8, 1, 1 stop at once with a cut of
      // 0, which is raised to 1. The walk also stops before the last cell, so neither side is ever
      // empty.
      std::uint64_t half = pick->population / 2, seen = 0;
      std::size_t cut = 0;
      while (cut + 1 < pick->cells.size() && seen + count_[pick->cells[cut]] <= half) seen += count_[pick->cells[cut++]];
      if (cut == 0) cut = 1;
      Box upper;
      upper.cells.assign(pick->cells.begin() + static_cast<std::ptrdiff_t>(cut), pick->cells.end());
      pick->cells.resize(cut);
      Measure(*pick);
      Measure(upper);
      // May reallocate boxes and leave pick dangling, so all work on pick is done before it.
      boxes.push_back(std::move(upper));
    }
    cellIndex_.assign(kCells, 0);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      std::array<std::uint64_t, 3> sum{0, 0, 0};
      std::uint64_t n = 0;
      for (int c : boxes[i].cells) {
        cellIndex_[c] = static_cast<std::uint8_t>(i);
        n += count_[c];
        for (int a = 0; a < 3; ++a) sum[a] += sums_[c][a];
      }
      // Adding n / 2 rounds to nearest: a sum of 11 over 4 pixels gives 13 / 4 = 3. n is never 0,
      // since boxes hold only cells with pixels and every split leaves both sides a cell.
      palette_.push_back({static_cast<std::uint8_t>((sum[0] + n / 2) / n), static_cast<std::uint8_t>((sum[1] + n / 2) / n),
                          static_cast<std::uint8_t>((sum[2] + n / 2) / n)});
    }
  }

  std::vector<Rgb> palette_;
  std::unordered_map<std::uint32_t, std::uint8_t> exact_;
  std::vector<std::uint32_t> count_;
  std::vector<std::array<std::uint64_t, 3>> sums_;
  std::vector<std::uint8_t> cellIndex_;
};

/// LZW codes packed least significant bit first into sub-blocks of up to 255 bytes.
class CodeWriter {
public:
  explicit CodeWriter(std::vector<std::byte>& out) : out_(out) {}
  // Fewer than 8 bits are left over between calls. Put(256, 9) writes byte 0x00 and keeps one set
  // bit; Put(5, 9) then joins it as 1 + 5 * 2 = 11, writes 0x0B and keeps two zero bits.
  void Put(unsigned code, int width) {
    bits_ |= static_cast<std::uint64_t>(code) << count_;
    count_ += width;
    while (count_ >= 8) {
      Byte(static_cast<std::uint8_t>(bits_ & 0xFF));
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  void Finish() {
    // The last partial byte is padded with zero bits.
    if (count_ > 0) Byte(static_cast<std::uint8_t>(bits_ & 0xFF));
    bits_ = 0;
    count_ = 0;
    Flush();
    out_.push_back(std::byte{0});  // block terminator
  }

private:
  void Byte(std::uint8_t b) {
    block_[blockSize_++] = b;
    if (blockSize_ == 255) Flush();
  }
  void Flush() {
    // Writing an empty block would put out a length of 0, which readers take for the end of the
    // image data.
    if (!blockSize_) return;
    out_.push_back(static_cast<std::byte>(blockSize_));
    for (int i = 0; i < blockSize_; ++i) out_.push_back(static_cast<std::byte>(block_[i]));
    blockSize_ = 0;
  }
  std::vector<std::byte>& out_;
  std::uint64_t bits_ = 0;
  int count_ = 0;
  std::array<std::uint8_t, 255> block_{};
  int blockSize_ = 0;
};

/// Compresses 8-bit indices (minimum code size 8).
void Lzw(const std::vector<std::uint8_t>& indices, std::vector<std::byte>& out) {
  constexpr unsigned kClear = 256, kEnd = 257, kFirst = 258, kMaxCodes = 4096;
  constexpr std::size_t kTable = 5003;  // a prime above the code count: open addressing stays short
  // -1 marks a free slot; real keys are never negative, as a prefix below 4096 and an 8-bit index
  // fill 20 bits.
  std::vector<std::int32_t> keys(kTable, -1);
  std::vector<std::uint16_t> codes(kTable, 0);
  CodeWriter writer(out);
  int width = 9;
  unsigned next = kFirst;
  auto reset = [&] {
    std::fill(keys.begin(), keys.end(), -1);
    width = 9;
    next = kFirst;
  };
  writer.Put(kClear, width);
  // Needs at least one index, which EncodeGif ensures by refusing empty pictures.
  unsigned prefix = indices[0];
  for (std::size_t i = 1; i < indices.size(); ++i) {
    const unsigned c = indices[i];
    const std::int32_t key = static_cast<std::int32_t>((prefix << 8) | c);
    std::size_t h = (static_cast<std::size_t>(c) << 4 ^ prefix) % kTable;
    bool found = false;
    while (keys[h] != -1) {
      if (keys[h] == key) {
        prefix = codes[h];
        found = true;
        break;
      }
      h = h + 1 == kTable ? 0 : h + 1;
    }
    // The string is already in the table and prefix now stands for it, so nothing is written yet.
    // Otherwise h has stopped on the free slot where the new string goes.
    if (found) continue;
    writer.Put(prefix, width);
    if (next < kMaxCodes) {
      keys[h] = key;
      codes[h] = static_cast<std::uint16_t>(next++);
      // The width grows one entry after the codes outgrow it, because a decoder builds its table
      // one entry behind: code 512 is added while codes are 9 bits wide, next becomes 513, and the
      // following code takes 10 bits.
      if (next > (1u << width) && width < 12) ++width;
    }
    if (next == kMaxCodes) {
      // The clear code is still written at the old width; reset then returns both sides to 9 bits.
      // prefix survives the reset, being a single index that needs no table entry.
      writer.Put(kClear, width);
      reset();
    }
    prefix = c;
  }
  writer.Put(prefix, width);
  writer.Put(kEnd, width);
  writer.Finish();
}

}  // namespace

std::vector<std::byte> EncodeGif(const ImageView& image) {
  std::vector<std::byte> out;
  // Width and height are stored in 16 bits, hence the upper limit.
  if (!image.bits || image.width <= 0 || image.height <= 0 || image.width > 65535 || image.height > 65535) return out;
  Quantizer q(image);
  std::vector<std::uint8_t> indices(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  std::size_t n = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) indices[n++] = q.IndexOf(PixelAt(image, x, y));

  PutText(out, "GIF89a", 6);
  Put16(out, static_cast<unsigned>(image.width));
  Put16(out, static_cast<unsigned>(image.height));
  out.push_back(std::byte{0xF7});  // a global table of 256 entries, 8 bits a primary
  out.push_back(std::byte{0});     // background colour index
  out.push_back(std::byte{0});     // no aspect ratio
  for (std::size_t i = 0; i < 256; ++i) {
    // The header promises 256 entries, so a shorter palette is filled up with black.
    const Rgb c = i < q.Palette().size() ? q.Palette()[i] : Rgb{0, 0, 0};
    out.insert(out.end(), {std::byte{c.r}, std::byte{c.g}, std::byte{c.b}});
  }
  out.push_back(std::byte{0x2C});  // image descriptor
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<unsigned>(image.width));
  Put16(out, static_cast<unsigned>(image.height));
  out.push_back(std::byte{0});  // no local table, not interlaced
  out.push_back(std::byte{8});  // minimum code size
  Lzw(indices, out);
  out.push_back(std::byte{0x3B});
  return out;
}

std::vector<std::byte> EncodeTga(const ImageView& image) {
  std::vector<std::byte> out;
  if (!image.bits || image.width <= 0 || image.height <= 0 || image.width > 65535 || image.height > 65535) return out;
  // The exact file size: an 18-byte header, three bytes a pixel and a 26-byte footer. A picture of
  // 321 x 123 takes 118449 + 44 = 118493 bytes.
  out.reserve(18 + static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3 + 26);
  out.push_back(std::byte{0});  // no image id
  out.push_back(std::byte{0});  // no colour map
  out.push_back(std::byte{2});  // uncompressed true colour
  // The colour map specification, zero because there is no map; the two 16-bit zeros after it are
  // the picture's origin.
  for (int i = 0; i < 5; ++i) out.push_back(std::byte{0});
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<unsigned>(image.width));
  Put16(out, static_cast<unsigned>(image.height));
  out.push_back(std::byte{24});
  out.push_back(std::byte{0x20});  // rows from the top
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const Rgb c = PixelAt(image, x, y);
      out.insert(out.end(), {std::byte{c.b}, std::byte{c.g}, std::byte{c.r}});
    }
  for (int i = 0; i < 8; ++i) out.push_back(std::byte{0});  // no extension or developer area
  PutText(out, "TRUEVISION-XFILE.", 18);                    // with its terminating zero
  return out;
}

}  // namespace imaging
