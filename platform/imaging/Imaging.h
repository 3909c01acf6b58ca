#pragma once
// The image encoder: a 32-bit picture written to a file in the format its extension names (compared
// without case), the list of formats the image exports offer, and the save dialog's filter string.
//
// A save encodes the whole file in memory, writes it beside the target under a temporary name and
// renames it into place, so a failed save leaves no partly written file and keeps what was there.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/BStr.h"
#include "platform/com/HResult.h"

namespace imaging {

/// 32-bit pixels, rows top-down `stride` bytes apart, each pixel blue, green, red and a fourth byte
/// that is alpha when `hasAlpha` (premultiplied), otherwise ignored.
struct ImageView {
  int width = 0;
  int height = 0;
  int stride = 0;
  const std::uint8_t* bits = nullptr;
  bool hasAlpha = false;
};

/// The outcome of a save: a negative `hr` on failure, with the reason in words.
struct SaveResult {
  HRESULT hr = S_OK;
  std::string reason;
  bool ok() const { return SUCCEEDED(hr); }
};

/// One entry of the image exports' format list.
struct Format {
  std::uint32_t stringId = 0;            // "display name|*.ext;*.ext2" in the string table
  std::string codec;                     // the writer: a Qt format name, or "gif" and "tga" (our own)
  std::vector<std::string> extensions;   // lower case, with the dot, the first the default
};

/// The 13 formats in list order (string ids 5640, 5642, 5648, 5644, 5666, 5664, 5650, 5656, 5658,
/// 5646, 5662, 5654, 5652), those this build cannot write left out.
const std::vector<Format>& Formats();
/// The index in Formats() of the format the image export page preselects (JPEG, string 5648).
std::size_t PreselectedFormat();
/// The format an extension (".png", "PNG", "jpeg" ...) names, or nothing.
std::optional<Format> FormatForExtension(std::string_view extension);

/// The save dialog's filter: the formats' strings joined by '|', ending in "||".
std::u16string FilterString();
/// The same as a COM string, for the save-as-picture command.
BSTR FilterBstr();

/// Encodes the picture in a format of Formats() (by codec name); nothing when it cannot.
std::optional<std::vector<std::byte>> Encode(const ImageView& image, std::string_view codec, std::string* reason = nullptr);
/// Saves the picture to `path` in the format its extension names. JPEG is written at quality 90.
SaveResult Save(const ImageView& image, const std::filesystem::path& path);

/// The GIF writer: a palette of at most 256 colours chosen by median cut, pixels mapped to it and
/// compressed by LZW (GIF89a, one image). Transparent pixels are written over white.
std::vector<std::byte> EncodeGif(const ImageView& image);
/// The PNG writer: 8-bit RGB, or RGBA with straight alpha when the picture has alpha, rows filtered
/// by "up" and deflated at a fast level, 96 dots per inch recorded; empty when it cannot.
std::vector<std::byte> EncodePng(const ImageView& image);
/// The Targa writer: uncompressed 24-bit true colour, rows top-down; transparency over white.
std::vector<std::byte> EncodeTga(const ImageView& image);

}  // namespace imaging
