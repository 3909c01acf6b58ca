#pragma once
// MS-ODRAW property ids and value forms the library itself reads, and the conventions of the sets.
#include <bit>
#include <cstdint>

namespace drawing::prop {

constexpr std::int32_t kLockRotation = 119;
constexpr std::int32_t kLockAspectRatio = 120;
constexpr std::int32_t kTextLeft = 129, kTextTop = 130, kTextRight = 131, kTextBottom = 132;
constexpr std::int32_t kTextUnicode = 192;
constexpr std::int32_t kPictureId = 260;
constexpr std::int32_t kAdjustValue = 327;  // 327 ... 336
constexpr int kAdjustCount = 10;
constexpr std::int32_t kFillType = 384;
constexpr std::int32_t kFillColor = 385, kFillBackColor = 387;
constexpr std::int32_t kFilled = 443;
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

/// A colour value whose top byte carries flags needs resolving through the client sink.
constexpr bool IsFlaggedColor(std::uint32_t value) { return (value >> 24) != 0; }
constexpr bool IsNoColor(std::uint32_t value) { return (value >> 24) == 0xFF; }

}  // namespace drawing::prop
