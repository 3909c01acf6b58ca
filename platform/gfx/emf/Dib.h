#pragma once
// Device-independent bitmaps as metafiles carry them: a header (core or info, with its colour
// table or bit masks) and pixel rows, decoded into plain 32-bit pixels.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/emf/MetafileReader.h"

namespace gfx::emf {

/// Pixels as 0xAARRGGBB words, rows from the top. `alpha` is the alpha channel the data carries
/// (32-bit pixels, whose top byte is alpha unless a mask claims it; PNG) or 0xFF; pixels an RLE
/// stream skipped are fully transparent.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  bool hasTransparency = false;  // some pixel has alpha below 0xFF
};

enum class DibStatus { kOk, kUnsupported, kBad };

/// Colour-table use: RGB entries, or 16-bit indices into the current palette.
constexpr std::uint32_t DIB_RGB_COLORS = 0;
constexpr std::uint32_t DIB_PAL_COLORS = 1;

// Compression values.
constexpr std::uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_JPEG = 4, BI_PNG = 5,
                        BI_ALPHABITFIELDS = 6;

struct DibInfo {
  int width = 0;
  int height = 0;        // always positive here
  bool topDown = false;
  int bitCount = 0;
  std::uint32_t compression = BI_RGB;
  std::size_t headerSize = 0;  // header, masks and colour table: where packed pixels start
  std::size_t stride = 0;      // bytes per row of uncompressed pixels
};

/// Reads the header of `info` (a BITMAPINFO: header, then masks or colour table). kBad for a
/// header that is cut short, of an unknown size, or with impossible dimensions. Embedded JPEG and
/// PNG data is decoded by the image readers; data that is not what its header says, or that they
/// cannot read, is kUnsupported (the record is skipped).
/// `usage` sizes the colour table (16-bit palette indices or 4-byte entries).
DibStatus ReadDibInfo(const ByteView& info, DibInfo& out, std::uint32_t usage = DIB_RGB_COLORS,
                      std::string* error = nullptr);

/// Decodes a bitmap whose header and pixels lie apart. `palette` (0x00BBGGRR) resolves
/// DIB_PAL_COLORS tables. No more than `maxPixels` pixels are ever allocated; a bitmap beyond it
/// is refused as kBad, and so is one whose pixel data is shorter than its rows need.
DibStatus DecodeDib(const ByteView& info, const ByteView& bits, std::uint32_t usage,
                    std::span<const std::uint32_t> palette, std::size_t maxPixels, RgbaImage& out,
                    std::string* error = nullptr);

/// A packed DIB: header, colour table and pixels in one block (WMF records, pattern brushes).
DibStatus DecodePackedDib(const ByteView& packed, std::uint32_t usage, std::span<const std::uint32_t> palette,
                          std::size_t maxPixels, RgbaImage& out, std::string* error = nullptr);

}  // namespace gfx::emf
