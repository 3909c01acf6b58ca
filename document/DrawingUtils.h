#pragma once
// Small stateless helpers shared by several subsystems: slide-size presets, font-size steps, colour
// tests, the text-effect shape-type test, the connection-site search and 8-entry colour tables.
#include <array>
#include <cstdint>

#include "objects/CPRectF.h"

struct IConnectionSites;

namespace drawing_utils {

constexpr std::int32_t kSlideSizePresetCount = 14;
/// Width and height of a slide-size preset in points; 0 for an index outside 0..13.
std::int32_t GetSlideSizePresetWidth(std::int32_t index);
std::int32_t GetSlideSizePresetHeight(std::int32_t index);

std::int32_t GetNextFontSize(std::uint16_t size);
/// Never below 1.
std::int32_t GetPrevFontSize(std::uint16_t size);

/// Sum of the absolute channel differences below 20.
bool IsColorNear(const std::uint32_t& a, const std::uint32_t& b);
/// (255 - R, 255 - G, 255 - B) with a zero high byte.
void InvertColor(std::uint32_t& color);
/// MS-ODRAW text-effect shape types: 24-31 and 136-175.
bool IsTextEffectShapeType(std::int32_t shapeType);

/// The index of the site nearest to a point in slide units (the lower index among equals), -1 when
/// `sites` is null or has no site it can answer.
std::int32_t FindNearestConnectionSite(IConnectionSites* sites, const CPPointF& point);

/// One colour-table entry of an 8-colour bitmap.
struct RGBQUAD {
  std::uint8_t rgbBlue = 0;
  std::uint8_t rgbGreen = 0;
  std::uint8_t rgbRed = 0;
  std::uint8_t rgbReserved = 0;
};
using ColorTable8 = std::array<RGBQUAD, 8>;
/// Sets entry `index` (0..7; others are ignored) from a COLORREF, keeping the reserved byte.
void SetColorTableEntry(ColorTable8& table, std::int32_t index, std::uint32_t color);
/// Writes all 8 entries from a colour scheme in its order.
void SetColorTableFromScheme(ColorTable8& table, const std::array<std::uint32_t, 8>& colors);

}  // namespace drawing_utils
