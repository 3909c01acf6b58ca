#pragma once
// How a slide turns drawing colour values into displayable colours and back, given the colour scheme
// in effect for it. A displayable colour is a COLORREF with a zero top byte; a drawing colour value
// carries flags in its top byte: 0x01 palette index, 0x02 palette RGB, 0x04 system RGB, 0x08 scheme
// index, 0x10 system index. The program's own short forms: top byte 0xFE an explicit RGB, 0xFF no
// colour, top byte 1 to 7 with the low bytes 0 that scheme colour.
#include <cstdint>

#include "document/CPColorScheme.h"

struct IAttributeSet;

namespace slide_colors {

// Drawing properties read here.
constexpr std::int32_t kFillColor = 385, kFillBackColor = 387, kFilled = 443, kLineColor = 448,
                       kLineBackColor = 450, kLineStyle = 511, kShadowColor = 513, kFillChanged = 3007;
constexpr std::uint32_t kNoColor = 0xFFFFFFFF;

/// The scheme colour `index` (0 to 7); false for any other index.
bool SchemeColor(const CPColorScheme& scheme, std::uint32_t index, std::uint32_t& out);
/// Luminance grey, rounded, at most 255.
std::uint32_t ToGrey(std::uint32_t color);
/// A drawing colour value resolved against the scheme and the attribute set (which may be null).
std::uint32_t ResolveColor(const CPColorScheme& scheme, std::uint32_t value, std::int32_t propertyId,
                           IAttributeSet* attributes);
/// The program's short forms decoded: no colour, explicit RGB, scheme colour 1 to 7.
std::uint32_t DecodeColor(const CPColorScheme& scheme, std::uint32_t value);
/// The first scheme entry equal to the colour as i << 24, else the colour as an explicit RGB.
std::uint32_t EncodeColor(const CPColorScheme& scheme, std::uint32_t color);
/// The scheme reference of a colour that equals the default scheme entry of its property (line colour
/// and entry 1, fill colour and entry 4, shadow colour and entry 2); otherwise the colour unchanged.
std::uint32_t ToSchemeReference(const CPColorScheme& scheme, std::uint32_t color, std::int32_t propertyId);

}  // namespace slide_colors
