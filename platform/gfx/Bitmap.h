#pragma once
// Bitmaps: 32-bit images drawn into through a device context, and indexed images whose colour table
// can be rewritten (the recolouring of toolbar and preview bitmaps).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "platform/com/HResult.h"
#include "platform/gfx/Color.h"

namespace gfx {

/// One colour-table entry, stored blue, green, red, reserved.
struct RGBQUAD {
  std::uint8_t rgbBlue = 0;
  std::uint8_t rgbGreen = 0;
  std::uint8_t rgbRed = 0;
  std::uint8_t rgbReserved = 0;
  friend bool operator==(const RGBQUAD&, const RGBQUAD&) = default;
};

constexpr RGBQUAD ToRgbQuad(COLORREF c) {
  return RGBQUAD{static_cast<std::uint8_t>(GetBValue(c)), static_cast<std::uint8_t>(GetGValue(c)),
                 static_cast<std::uint8_t>(GetRValue(c)), 0};
}

/// Raw access to 32-bit pixels: rows top-down, `stride` bytes apart, each pixel blue, green, red, 0xFF.
struct PixelRows {
  int width = 0;
  int height = 0;
  int stride = 0;
  std::uint8_t* bits = nullptr;
};

class Bitmap {
public:
  Bitmap();  // null
  /// A 32-bit bitmap (a compatible bitmap), black, at 96 pixels per inch. Sizes below 1 or beyond
  /// 32767 give a null bitmap.
  Bitmap(int width, int height);
  ~Bitmap();
  Bitmap(const Bitmap&);
  Bitmap& operator=(const Bitmap&);
  Bitmap(Bitmap&&) noexcept;
  Bitmap& operator=(Bitmap&&) noexcept;

  /// An indexed bitmap whose pixels are indices into `colors` (at most 256 entries), all 0 at first.
  static Bitmap Indexed(int width, int height, std::span<const COLORREF> colors);
  /// Decodes PNG, JPEG, GIF, BMP, TIFF bytes; a null bitmap when they are not an image.
  /// Palette images stay indexed.
  static Bitmap Decode(std::span<const std::byte> bytes);

  bool IsNull() const;
  int Width() const;
  int Height() const;
  bool IsIndexed() const;

  COLORREF GetPixel(int x, int y) const;    // CLR_INVALID outside
  bool SetPixel(int x, int y, COLORREF c);  // 32-bit bitmaps only
  /// The colour-table index at a pixel of an indexed bitmap, -1 outside or when not indexed.
  int GetPixelIndex(int x, int y) const;
  bool SetPixelIndex(int x, int y, int index);

  /// Number of colour-table entries (0 for a 32-bit bitmap).
  int ColorCount() const;
  /// GetDIBColorTable / SetDIBColorTable over entries [start, start + count) clipped to the table:
  /// answer the number of entries read or written. The reserved byte is kept as written.
  int GetColorTable(int start, std::span<RGBQUAD> out) const;
  int SetColorTable(int start, std::span<const RGBQUAD> entries);
  /// Writes one entry from a COLORREF, keeping its reserved byte; false when `index` is outside the table.
  bool SetColorTableEntry(int index, COLORREF c);

  /// A 32-bit copy (indexed bitmaps resolve their colour table).
  Bitmap ToRgb32() const;
  /// Raw 32-bit rows (null bits for an indexed or null bitmap).
  PixelRows Rows();

  /// Writes the image to a file whose type follows the extension (through a temporary file renamed
  /// over the target, so a failed save leaves the previous file). E_INVALIDARG for an unknown type.
  HRESULT Save(const std::filesystem::path& path) const;

  struct Impl;
  Impl& impl() const { return *impl_; }

private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace gfx
