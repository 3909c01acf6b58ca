#pragma once
// Natural sizes of pictures read from their headers (no decoding), with every offset checked.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/drawing/DrawingInterfaces.h"

namespace drawing {

struct ImageHeader {
  PictureFormat format = kPictureUnknown;
  std::uint32_t pixelWidth = 0;   // bitmaps: pixels; metafiles: 0
  std::uint32_t pixelHeight = 0;
  double dpiX = 96, dpiY = 96;    // resolution stored in the file, 96 when none
  double widthPoints = 0;         // natural size in points
  double heightPoints = 0;
};

/// The format by its signature bytes.
PictureFormat SniffPictureFormat(std::span<const std::byte> bytes);
/// The header of a picture, or nothing (and a reason) when the bytes are not a picture of a known
/// format, are cut short, or give a size of zero or one past any sane limit.
std::optional<ImageHeader> ReadImageHeader(std::span<const std::byte> bytes, std::string* why = nullptr);

/// An 8-bit-per-channel RGB image as PNG bytes (stored deflate blocks; small pictures only).
std::vector<std::byte> EncodePng(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgb);

}  // namespace drawing
