#pragma once
// Colour schemes: the eight default colours a slide draws from (background, text and lines, shadows,
// title text, fills, accent, accent and hyperlink, accent and followed hyperlink), and the list of
// standard schemes a master offers. Drawing properties refer to entry i as 0x08000000 | i.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/textsvc/RichEditTypes.h"

namespace scheme {
constexpr std::int32_t kBackground = 0, kText = 1, kShadow = 2, kTitle = 3, kFill = 4, kAccent = 5,
                       kHyperlink = 6, kFollowedHyperlink = 7;
constexpr std::int32_t kEntries = 8;
/// The flag of a drawing colour that names a scheme entry in its low byte.
constexpr std::uint32_t kSchemeIndexFlag = 0x08000000;
constexpr std::uint32_t Ref(std::int32_t index) { return kSchemeIndexFlag | static_cast<std::uint32_t>(index & 0xFF); }
constexpr bool IsRef(std::uint32_t color) { return (color & 0xFF000000) == kSchemeIndexFlag; }
/// The number of built-in schemes a new master offers.
constexpr std::int32_t kBuiltInCount = 12;
}  // namespace scheme

/// One palette entry; painting is true colour, so the palette is a value, not a shared handle.
struct CPPaletteEntry {
  std::uint8_t red = 0, green = 0, blue = 0, flags = 0;
  friend bool operator==(const CPPaletteEntry&, const CPPaletteEntry&) = default;
};
using CPPalette = std::array<CPPaletteEntry, scheme::kEntries>;

class CPColorScheme {
public:
  CPColorScheme();
  CPColorScheme(const CPColorScheme& other) = default;
  CPColorScheme& operator=(const CPColorScheme& other) = default;
  virtual ~CPColorScheme() = default;

  /// Equal when the first eight entries are equal (missing entries count as 0).
  bool operator==(const CPColorScheme& other) const;

  /// The entry at `index`; 0 for an index outside the scheme.
  COLORREF GetColor(std::int32_t index) const;
  /// Stores the entry; an index outside the scheme is ignored.
  void SetColor(std::int32_t index, COLORREF color);
  /// Takes `n` entries (the count becomes n; a negative n counts as 0).
  void SetColors(const COLORREF* colors, std::int32_t n);
  /// Copies every entry into `out` (which holds at least GetCount entries) and gives the count.
  void GetColors(COLORREF* out, std::int32_t& count) const;
  std::int32_t GetCount() const { return static_cast<std::int32_t>(colors_.size()); }

  /// The eight entries as palette entries (red, green, blue from the low three bytes, flags 0).
  CPPalette CreatePalette() const;

  /// Built-in scheme `index` (0 to 11); null for any other index.
  static const COLORREF* BuiltIn(std::int32_t index);

private:
  std::vector<COLORREF> colors_;
};

/// An owning list of schemes in insertion order.
class CPColorSchemes {
public:
  CPColorSchemes() = default;
  CPColorSchemes(const CPColorSchemes& other) { *this = other; }
  CPColorSchemes& operator=(const CPColorSchemes& other);
  virtual ~CPColorSchemes() { RemoveAll(); }

  std::int32_t GetCount() const { return static_cast<std::int32_t>(schemes_.size()); }
  /// The scheme (still owned by the list), or null when the index is out of range.
  CPColorScheme* GetAt(std::int32_t index) const;
  /// The index of the first scheme equal to `scheme`, or -1.
  std::int32_t Find(const CPColorScheme& scheme) const;
  /// Appends and takes ownership; the new count.
  std::int32_t Add(std::unique_ptr<CPColorScheme> scheme);
  /// Deletes the scheme and closes the gap; an index out of range is ignored.
  void RemoveAt(std::int32_t index);
  void RemoveAll() { schemes_.clear(); }

  /// Appends the twelve built-in schemes in order.
  void AddBuiltIn();

private:
  std::vector<std::unique_ptr<CPColorScheme>> schemes_;
};
