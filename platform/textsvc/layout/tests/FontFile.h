#pragma once
// Metrics read straight from a TrueType file, so that layout tests compute their expectations
// without going through the font engine the layout uses: units per em, the horizontal header's
// ascender, descender and line gap, advance widths and left side bearings by character (cmap format 4).
#include <cstdint>
#include <filesystem>
#include <map>
#include <string_view>
#include <vector>

namespace textsvc::layout::test {

class FontFile {
public:
  /// Loads the first of the paths that exists and parses; ok() tells.
  explicit FontFile(std::initializer_list<std::filesystem::path> candidates);
  bool ok() const { return ok_; }

  /// At a size in twips (the em), in twips.
  double Ascent(double size) const { return ascender_ * size / unitsPerEm_; }
  double Descent(double size) const { return -descender_ * size / unitsPerEm_; }
  /// The horizontal header's line gap: with ascent and descent, the font's line spacing.
  double LineGap(double size) const { return lineGap_ * size / unitsPerEm_; }
  double LineSpacing(double size) const { return Ascent(size) + Descent(size) + LineGap(size); }
  double Advance(char16_t c, double size) const;
  double LeftBearing(char16_t c, double size) const;
  double Width(std::u16string_view text, double size) const;

private:
  std::uint16_t Glyph(char16_t c) const;
  bool ok_ = false;
  int unitsPerEm_ = 1;
  int ascender_ = 0;
  int descender_ = 0;
  int lineGap_ = 0;
  std::vector<std::uint16_t> advances_;
  std::vector<std::int16_t> bearings_;
  std::map<char16_t, std::uint16_t> cmap_;
};

/// The pinned fonts.
const FontFile& LiberationSans();
const FontFile& LiberationSerif();
const FontFile& LiberationMono();

}  // namespace textsvc::layout::test
