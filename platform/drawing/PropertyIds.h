#pragma once
// MS-ODRAW property ids and value forms the library itself reads, and the conventions of the sets.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace drawing::prop {

constexpr std::int32_t kLockRotation = 119;
constexpr std::int32_t kLockAspectRatio = 120;
constexpr std::int32_t kTextLeft = 129, kTextTop = 130, kTextRight = 131, kTextBottom = 132;
constexpr std::int32_t kTextUnicode = 192;
constexpr std::int32_t kPictureId = 260;
/// The picture drawn in shades of grey (fPictureGray of the picture's Boolean group 319).
constexpr std::int32_t kPictureGray = 317;
constexpr std::int32_t kAdjustValue = 327;  // 327 ... 336
constexpr int kAdjustCount = 10;
constexpr std::int32_t kFillType = 384;
constexpr std::int32_t kFillColor = 385, kFillBackColor = 387;
constexpr std::int32_t kFilled = 443;
/// fillShadeColors: the colours of a shade of more than two, a string property of ShadeStops (below).
/// It holds only while its first and last colours are those of fillColor and fillBackColor: a fill
/// whose colours changed since draws and saves as their two-colour shade.
constexpr std::int32_t kFillShadeColors = 407;
constexpr std::int32_t kFillStyleGroup = 447;
constexpr std::int32_t kLineColor = 448, kLineBackColor = 450;
constexpr std::int32_t kLineWidth = 459;
constexpr std::int32_t kLine = 508;
constexpr std::int32_t kLineStyleGroup = 511;
constexpr std::int32_t kShadowColor = 513;
constexpr std::int32_t kShadow = 574;
/// The program's marker: fills or colours changed; cached colours are resolved again.
constexpr std::int32_t kColorsChanged = 3007;
/// The kind of a DrawingML path gradient (a:path path): 1 circle, 2 rect, 3 shape. With it, fill types
/// 5 and 6 draw as DrawingML defines the kind; without it they keep the VML shade rules (5 converges
/// on the focus rectangle, 6 follows the outline).
constexpr std::int32_t kFillShadePath = 3010;
enum : std::int32_t { kShadePathCircle = 1, kShadePathRect = 2, kShadePathShape = 3 };
/// An imported preset the editor's shape types cannot draw as defined: its ordinal (1-187) and its
/// adjust guides as read ("name fmla" pairs, one a line), kept so that it is written back as read.
constexpr std::int32_t kKeptPreset = 3011;
constexpr std::int32_t kKeptPresetGuides = 3012;

/// Each bit of a Boolean group is a property of its own: the group's id minus the bit number.
constexpr std::int32_t BooleanBitId(std::int32_t groupId, int bit) { return groupId - bit; }

/// Lengths are carried as the bits of a single-precision float.
inline std::int32_t FloatBits(float value) { return std::bit_cast<std::int32_t>(value); }
inline float BitsFloat(std::int32_t bits) { return std::bit_cast<float>(bits); }

/// One colour of a shade: an RGB (COLORREF, no flags) at a position from fillColor's end (0) to
/// fillBackColor's end (1).
struct ShadeStop {
  std::uint32_t color = 0;
  double position = 0;
};

/// The string form of fillShadeColors: four UTF-16 units a stop, its colour and its position as a
/// 16.16 fraction, each low unit first. The stops are sorted by position.
inline std::u16string EncodeShadeStops(std::vector<ShadeStop> stops) {
  std::stable_sort(stops.begin(), stops.end(), [](const ShadeStop& a, const ShadeStop& b) { return a.position < b.position; });
  std::u16string out;
  out.reserve(stops.size() * 4);
  for (const ShadeStop& s : stops) {
    const double p = std::isfinite(s.position) ? std::clamp(s.position, 0.0, 1.0) : 0.0;
    const auto fixed = static_cast<std::uint32_t>(std::lround(p * 65536.0));
    const std::uint32_t c = s.color & 0xFFFFFF;
    for (std::uint32_t word : {c, fixed}) {
      out.push_back(static_cast<char16_t>(word & 0xFFFF));
      out.push_back(static_cast<char16_t>(word >> 16));
    }
  }
  return out;
}

/// The stops of a string written by EncodeShadeStops; nothing when it is malformed (a length that is
/// no multiple of four, fewer than two stops, positions outside 0..1 or out of order).
inline std::vector<ShadeStop> DecodeShadeStops(std::u16string_view text) {
  std::vector<ShadeStop> out;
  if (text.size() % 4 != 0 || text.size() < 8) return out;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const std::uint32_t c = static_cast<std::uint32_t>(text[i]) | static_cast<std::uint32_t>(text[i + 1]) << 16;
    const std::uint32_t f = static_cast<std::uint32_t>(text[i + 2]) | static_cast<std::uint32_t>(text[i + 3]) << 16;
    const double p = f / 65536.0;
    if (c > 0xFFFFFF || p > 1.0 || (!out.empty() && p < out.back().position)) return {};
    out.push_back({c, p});
  }
  return out;
}

/// A colour value whose top byte carries flags needs resolving through the client sink.
constexpr bool IsFlaggedColor(std::uint32_t value) { return (value >> 24) != 0; }
constexpr bool IsNoColor(std::uint32_t value) { return (value >> 24) == 0xFF; }

}  // namespace drawing::prop
