#pragma once
// Pictures of a package that the editor cannot show but a save must not lose: a p:pic whose a:blip
// links an external image (r:link), or embeds a part the picture store refuses (SVG, for one). The
// import keeps what it needs on the picture frame's attribute set, as program properties; the export
// writes the p:pic back with the same link, or with the same bytes in a part of their own.
#include <cstdint>

namespace msoxie {

/// The external target of a linked picture, as the relationship gave it (string).
inline constexpr std::int32_t kPropertyKeptPictureLink = 3020;
/// The bytes of an embedded picture the store refused, one UTF-16 unit per byte (string).
inline constexpr std::int32_t kPropertyKeptPictureBytes = 3021;
/// The refused part's file name and content type, "name\ntype" (string).
inline constexpr std::int32_t kPropertyKeptPictureName = 3022;
/// Bytes above this are not kept (the picture is then left out, as before).
inline constexpr std::size_t kMaxKeptPictureBytes = 64u << 20;

}  // namespace msoxie
