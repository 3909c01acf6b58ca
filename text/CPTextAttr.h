#pragma once
// The masked attribute records of a text body: character (CPCharAttr), paragraph (CPParaAttr) and
// language (CPLangAttr). A field counts only where its mask bit is set; records are overlaid on one
// another (MergeCharAttr, MergeParaAttr), compared, and converted to and from the rich edit's
// CHARFORMAT2W and PARAFORMAT2 and the external forms of the binary-presentation component.
//
// The records are plain memory: their byte images are part of the undo data and of the master text
// styles, so their layouts are fixed (sizes checked below). Sizes are in points, distances in master
// units of 576 per inch.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "platform/textsvc/RichEditTypes.h"

static_assert(std::endian::native == std::endian::little, "the record images are little-endian");

namespace textattr {

// CPCharAttr mask bits.
constexpr std::uint32_t kCharFont = 0x100;
constexpr std::uint32_t kCharEastAsianFont = 0x200;
constexpr std::uint32_t kCharAnsiFont = 0x400;
constexpr std::uint32_t kCharSize = 0x800;
constexpr std::uint32_t kCharEffectsPresent = 0x1000;  // external form only
constexpr std::uint32_t kCharColor = 0x2000;
constexpr std::uint32_t kCharSymbolFont = 0x4000;
constexpr std::uint32_t kCharPosition = 0x8000;

// Effect bits (values and effect mask).
constexpr std::uint16_t kBold = 0x1;
constexpr std::uint16_t kItalic = 0x2;
constexpr std::uint16_t kUnderline = 0x4;
constexpr std::uint16_t kShadow = 0x10;
constexpr std::uint16_t kEffect20 = 0x20;
constexpr std::uint16_t kEffect80 = 0x80;
constexpr std::uint16_t kStrike = 0x100;
constexpr std::uint16_t kEmboss = 0x200;
/// Shown in capitals, kept as typed (a:rPr cap="all"); not exchanged with the binary form.
constexpr std::uint16_t kCaps = 0x400;
/// The effects that have a rich-edit counterpart.
constexpr std::uint16_t kRichEditEffects = 0x717;
/// The effects the binary form exchanges.
constexpr std::uint16_t kExchangedEffects = 0x3B7;

// CPParaAttr mask bits.
constexpr std::uint32_t kParaLevel = 0x1;
constexpr std::uint32_t kParaBulletFlags = 0x2;
constexpr std::uint32_t kParaBulletChar = 0x4;
constexpr std::uint32_t kParaBulletFont = 0x8;
constexpr std::uint32_t kParaBulletColor = 0x20;
constexpr std::uint32_t kParaAlignment = 0x40;
constexpr std::uint32_t kParaLineSpacing = 0x80;
constexpr std::uint32_t kParaSpaceBefore = 0x100;
constexpr std::uint32_t kParaSpaceAfter = 0x200;
constexpr std::uint32_t kParaLeftMargin = 0x400;
constexpr std::uint32_t kParaIndent = 0x800;
constexpr std::uint32_t kParaDefaultTab = 0x1000;
constexpr std::uint32_t kParaTabs = 0x2000;
constexpr std::uint32_t kParaFontAlign = 0x4000;
constexpr std::uint32_t kParaCharWrap = 0x8000;
constexpr std::uint32_t kParaWordWrap = 0x10000;
constexpr std::uint32_t kParaOverflow = 0x20000;
constexpr std::uint32_t kParaTextDirection = 0x40000;
constexpr std::uint16_t kBulletShown = 0x1;

// CPLangAttr mask bits.
constexpr std::uint32_t kLangSpelling = 0x1;
constexpr std::uint32_t kLangId = 0x2;

constexpr int kMaxTabStops = 32;
constexpr int kMasterUnitsPerInch = 576;

}  // namespace textattr

/// External character form (24 bytes): like CPCharAttr, but the mask's low byte says which effects
/// are set and bit 0x1000 that any is; the last two bytes are not exchanged.
struct PPTCharAttr {
  std::uint32_t mask = 0;
  std::uint16_t effects = 0;
  std::uint16_t font = 0;
  std::uint16_t eastAsianFont = 0;
  std::uint16_t ansiFont = 0;
  std::uint16_t symbolFont = 0;
  std::uint16_t size = 0;
  std::uint32_t color = 0;
  std::int16_t position = 0;
  std::uint16_t unused = 0;
};

/// Header of the external paragraph form (44 bytes); the tab stops follow it, 4 bytes each, when mask
/// bit 0x2000 is set and the count is above 0.
struct PPTParaAttrHeader {
  std::uint32_t mask = 0;
  std::uint16_t level = 0;
  std::uint16_t bulletFlags = 0;
  std::uint16_t bulletChar = 0;
  std::uint16_t bulletFont = 0;
  std::uint16_t bulletSize = 0;
  std::uint16_t unused14 = 0;
  std::uint32_t bulletColor = 0;
  std::uint16_t alignment = 0;
  std::int16_t lineSpacing = 0;
  std::int16_t spaceBefore = 0;
  std::int16_t spaceAfter = 0;
  std::int16_t leftMargin = 0;
  std::int16_t indent = 0;
  std::int16_t defaultTab = 0;
  std::int16_t tabCount = 0;
  std::uint16_t fontAlign = 0;
  std::uint8_t charWrap = 0;
  std::uint8_t wordWrap = 0;
  std::uint8_t overflow = 0;
  std::uint8_t unused41 = 0;
  std::uint16_t textDirection = 0;
};

/// External language form (10 bytes, kept in a 10-byte image).
struct PPTLangAttr {
  std::uint32_t mask = 0;
  std::uint16_t spelling = 0;
  std::uint16_t language = 0;
  std::uint16_t altLanguage = 0;
};
constexpr std::size_t kPPTLangAttrSize = 10;

struct CPCharAttr {
  std::uint32_t mask = 0;
  std::uint16_t effects = 0;  // values, under the effect mask
  std::uint16_t font = 0;
  std::uint16_t eastAsianFont = 0;
  std::uint16_t ansiFont = 0;
  std::uint16_t symbolFont = 0;
  std::uint16_t size = 0;     // points
  std::uint32_t color = 0;    // 0xFE000000 | RGB, or 0x08000000 | scheme entry
  std::int16_t position = 0;  // percent of the size: positive superscript, negative subscript
  std::uint16_t effectMask = 0;

  CPCharAttr() = default;
  /// The record a character format describes (FromCharFormat).
  explicit CPCharAttr(const CHARFORMAT2W& cf) { FromCharFormat(cf, *this); }

  void Clear() { *this = CPCharAttr(); }
  bool Has(std::uint32_t bit) const { return (mask & bit) != 0; }
  friend bool operator==(const CPCharAttr&, const CPCharAttr&) = default;

  /// Sets the masked fields of a cleared CHARFORMAT2W (the caller fills the face from the font table
  /// and resolves the colour).
  static void ToCharFormat(const CPCharAttr& attr, CHARFORMAT2W& out);
  /// The record of a character format; a face gives the font bit with index 0 (the caller supplies
  /// the index from the font table).
  static void FromCharFormat(const CHARFORMAT2W& cf, CPCharAttr& out);
  static void FromPPT(const PPTCharAttr& in, CPCharAttr& out);
  static void ToPPT(const CPCharAttr& in, PPTCharAttr& out);
};

struct CPParaAttr {
  std::uint32_t mask = 0;
  std::uint16_t level = 0;
  std::uint16_t bulletFlags = 0;
  std::uint16_t bulletChar = 0;
  std::uint16_t bulletFont = 0;
  std::uint16_t bulletSize = 0;  // percent of the text size; no mask bit of its own
  std::uint16_t unused14 = 0;
  std::uint32_t bulletColor = 0;
  std::uint16_t alignment = 0;   // 0 left, 1 centre, 2 right, 3 justify
  std::int16_t lineSpacing = 0;  // >= 0 percent of the line, < 0 master units
  std::int16_t spaceBefore = 0;
  std::int16_t spaceAfter = 0;
  std::int16_t leftMargin = 0;
  std::int16_t indent = 0;
  std::int16_t defaultTab = 0;
  std::uint16_t tabCount = 0;
  std::uint32_t tabs[textattr::kMaxTabStops] = {};  // low 16 bits position, high 16 bits alignment
  std::uint16_t fontAlign = 0;
  std::uint8_t charWrap = 0;
  std::uint8_t wordWrap = 0;
  std::uint8_t overflow = 0;
  std::uint8_t unused169 = 0;
  std::uint16_t textDirection = 0;

  CPParaAttr() = default;
  /// The record a paragraph format describes (FromParaFormat).
  explicit CPParaAttr(const PARAFORMAT2& pf) { FromParaFormat(pf, *this); }

  void Clear() { *this = CPParaAttr(); }
  bool Has(std::uint32_t bit) const { return (mask & bit) != 0; }
  /// The number of tab stops that may be read (0 to 32). Every reader of the stops goes through it,
  /// so a count above 32 from a damaged image never reads past the array.
  int TabStopCount() const { return tabCount > textattr::kMaxTabStops ? textattr::kMaxTabStops : tabCount; }
  friend bool operator==(const CPParaAttr&, const CPParaAttr&) = default;

  /// Sets the masked fields of a cleared PARAFORMAT2 (tab stops are converted by the caller).
  static void ToParaFormat(const CPParaAttr& attr, PARAFORMAT2& out);
  /// Numbering, line spacing, space before and after and alignment of a paragraph format; the
  /// record always gets level 0.
  static void FromParaFormat(const PARAFORMAT2& pf, CPParaAttr& out);
  /// Reads the external form from a block: a 44-byte header and, when the tab bit is set and the
  /// count (cut to 32; negative counts as none) is above 0, that many stops. False, with a cleared
  /// record, when the block is shorter than that.
  static bool FromPPT(std::span<const std::byte> block, CPParaAttr& out);
  /// Bytes of the external form of `attr`: 44, plus 4 per tab stop when the tab bit is set.
  static std::size_t PPTSize(const CPParaAttr& attr);
  /// Writes the external form; false (nothing written) when `out` is shorter than PPTSize.
  static bool ToPPT(const CPParaAttr& attr, std::span<std::byte> out);
};

struct CPLangAttr {
  std::uint32_t mask = 0;
  std::uint16_t spelling = 0;
  std::uint16_t language = 0;  // LANGID
  std::uint16_t altLanguage = 0;
  std::uint16_t unused = 0;

  void Clear() { *this = CPLangAttr(); }
  bool Has(std::uint32_t bit) const { return (mask & bit) != 0; }
  friend bool operator==(const CPLangAttr&, const CPLangAttr&) = default;

  static void FromPPT(const PPTLangAttr& in, CPLangAttr& out);
  static void ToPPT(const CPLangAttr& in, PPTLangAttr& out);
};

static_assert(sizeof(PPTCharAttr) == 24 && std::is_trivially_copyable_v<PPTCharAttr>);
static_assert(sizeof(PPTParaAttrHeader) == 44 && std::is_trivially_copyable_v<PPTParaAttrHeader>);
static_assert(sizeof(CPCharAttr) == 24 && std::is_trivially_copyable_v<CPCharAttr>);
static_assert(sizeof(CPParaAttr) == 172 && std::is_trivially_copyable_v<CPParaAttr>);
static_assert(sizeof(CPLangAttr) == 12 && std::is_trivially_copyable_v<CPLangAttr>);
static_assert(offsetof(CPParaAttr, tabs) == 36 && offsetof(CPParaAttr, fontAlign) == 164 &&
              offsetof(CPParaAttr, textDirection) == 170);

/// out := base overlaid by `overlay` (the overlay's set fields win; effects by the overlay's effect
/// mask). The ANSI font is not merged. `out` may be one of the inputs.
void MergeCharAttr(const CPCharAttr& base, const CPCharAttr& overlay, CPCharAttr& out);
/// The same for paragraph records; bullet flags carry the bullet size and character with them, and a
/// bullet size of 0 counts as unset.
void MergeParaAttr(const CPParaAttr& base, const CPParaAttr& overlay, CPParaAttr& out);
/// Drops from `record` what `reference` already says with the same value. True when the record
/// still says anything.
bool DiffCharAttr(const CPCharAttr& reference, CPCharAttr& record);
/// The same for paragraph records (level and bullet character are always kept); returns the mask.
std::uint32_t DiffParaAttr(const CPParaAttr& reference, CPParaAttr& record);
/// out := what a and b agree on. Returns whether b says anything.
bool IntersectCharAttr(const CPCharAttr& a, const CPCharAttr& b, CPCharAttr& out);
/// size := truncate(size * factor) when the size is set; false otherwise.
bool ScaleCharSize(float factor, CPCharAttr& attr);
