/*
 * Decodes a TrueType file by hand into the few numbers that text measurements need. The
 * constructor tries its candidate paths in turn: it finds the tables through the directory, takes
 * vertical metrics from head and hhea, widths from hmtx, and a character-to-glyph map from cmap.
 * Measuring then goes from character to glyph to font units, which are scaled by size over units
 * per em. The functions at the end each keep one font for the whole process.
 */
#include "platform/textsvc/layout/tests/FontFile.h"

#include <fstream>
#include <iterator>
#include <string>

namespace textsvc::layout::test {
namespace {

// Big-endian reads with a sticky failure flag: a read past the end yields 0 and clears ok, so
// parsing can run on and test the flag once at the end.
struct Reader {
  const std::vector<unsigned char>& b;
  bool ok = true;
  std::uint32_t U(std::size_t at, int n) {
    if (at + n > b.size()) {
      ok = false;
      return 0;
    }
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | b[at + i];
    return v;
  }
  std::uint16_t U16(std::size_t at) { return static_cast<std::uint16_t>(U(at, 2)); }
  std::int16_t S16(std::size_t at) { return static_cast<std::int16_t>(U(at, 2)); }
  std::uint32_t U32(std::size_t at) { return U(at, 4); }
};

}  // namespace

FontFile::FontFile(std::initializer_list<std::filesystem::path> candidates) {
  for (const auto& path : candidates) {
    std::ifstream in(path, std::ios::binary);
    if (!in) continue;
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Reader r{bytes};
    std::map<std::string, std::uint32_t> tables;
    int count = r.U16(4);
    for (int i = 0; i < count; ++i) {
      // Directory records are 16 bytes each after a 12-byte header, so record 2 starts at 44; its
      // tag comes first and its table offset 8 bytes in.
      std::size_t rec = 12 + 16 * static_cast<std::size_t>(i);
      std::string tag(bytes.begin() + static_cast<long>(rec), bytes.begin() + static_cast<long>(rec + 4));
      tables[tag] = r.U32(rec + 8);
    }
    if (!tables.count("head") || !tables.count("hhea") || !tables.count("hmtx") || !tables.count("cmap")) continue;
    unitsPerEm_ = r.U16(tables["head"] + 18);
    ascender_ = r.S16(tables["hhea"] + 4);
    descender_ = r.S16(tables["hhea"] + 6);
    lineGap_ = r.S16(tables["hhea"] + 8);
    int metrics = r.U16(tables["hhea"] + 34);
    for (int i = 0; i < metrics; ++i) {
      advances_.push_back(r.U16(tables["hmtx"] + 4 * i));
      bearings_.push_back(r.S16(tables["hmtx"] + 4 * i + 2));
    }
    std::uint32_t cmap = tables["cmap"];
    int subtables = r.U16(cmap + 2);
    for (int i = 0; i < subtables; ++i) {
      int platform = r.U16(cmap + 4 + 8 * i), encoding = r.U16(cmap + 6 + 8 * i);
      std::uint32_t sub = cmap + r.U32(cmap + 8 + 8 * i);
      if (platform != 3 || encoding != 1 || r.U16(sub) != 4) continue;
      // The stored count is doubled. With 3 segments the arrays begin at sub + 14, 22, 28 and 34;
      // the extra 2 skips the padding after the end codes.
      int segs = r.U16(sub + 6) / 2;
      std::uint32_t ends = sub + 14, starts = ends + 2 * segs + 2, deltas = starts + 2 * segs,
                    offsets = deltas + 2 * segs;
      for (int s = 0; s < segs; ++s) {
        int end = r.U16(ends + 2 * s), start = r.U16(starts + 2 * s), delta = r.S16(deltas + 2 * s);
        int offset = r.U16(offsets + 2 * s);
        // An int counter can pass 0xFFFF without wrapping, and the closing 0xFFFF segment maps
        // nothing.
        for (int c = start; c <= end && c != 0xFFFF; ++c) {
          int glyph;
          if (offset == 0) {
            glyph = (c + delta) & 0xFFFF;
          } else {
            // A nonzero offset counts bytes from its own slot in the offsets array. Glyph 0 means
            // missing, so the delta must not be added to it.
            glyph = r.U16(offsets + 2 * s + offset + 2 * (c - start));
            if (glyph) glyph = (glyph + delta) & 0xFFFF;
          }
          if (glyph) cmap_[static_cast<char16_t>(c)] = static_cast<std::uint16_t>(glyph);
        }
      }
    }
    ok_ = r.ok && unitsPerEm_ > 0 && !advances_.empty() && !cmap_.empty();
    if (ok_) return;
  }
}

std::uint16_t FontFile::Glyph(char16_t c) const {
  auto it = cmap_.find(c);
  return it == cmap_.end() ? 0 : it->second;
}

double FontFile::Advance(char16_t c, double size) const {
  std::uint16_t g = Glyph(c);
  // Glyphs beyond the metrics table share its last advance, as in monospaced fonts. An advance of
  // 1024 in a 2048-unit em at size 240 gives 120.
  int adv = g < advances_.size() ? advances_[g] : advances_.back();
  return adv * size / unitsPerEm_;
}

double FontFile::LeftBearing(char16_t c, double size) const {
  std::uint16_t g = Glyph(c);
  return g < bearings_.size() ? bearings_[g] * size / unitsPerEm_ : 0;
}

double FontFile::Width(std::u16string_view text, double size) const {
  double w = 0;
  for (char16_t c : text) w += Advance(c, size);
  return w;
}

const FontFile& LiberationSans() {
  static FontFile f{"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"};
  return f;
}

const FontFile& LiberationMono() {
  static FontFile f{"/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf",
                    "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf"};
  return f;
}

const FontFile& LiberationSerif() {
  static FontFile f{"/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf",
                    "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf"};
  return f;
}

}  // namespace textsvc::layout::test
