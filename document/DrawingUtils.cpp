/*
 * Holds independent helpers that keep no state between calls: table lookups, stepped font sizes,
 * arithmetic on packed colours and a linear search for the closest connection site. Bad indexes
 * and missing sites are answered with 0 or -1, or ignored.
 */
#include "document/DrawingUtils.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/drawing/DrawingInterfaces.h"

namespace drawing_utils {
namespace {
// Entries 4, 6 and 9 are 0 by 0, so a valid index can also give a size of 0.
constexpr std::int32_t kPresets[kSlideSizePresetCount][2] = {
    {810, 540}, {1008, 756}, {779, 540}, {852, 639}, {0, 0},    {564, 423}, {0, 0},
    {576, 72},  {720, 540},  {0, 0},     {1224, 792}, {720, 540}, {720, 540}, {720, 540},
};
bool InRange(std::int32_t i) { return i >= 0 && i < kSlideSizePresetCount; }
}  // namespace

std::int32_t GetSlideSizePresetWidth(std::int32_t index) { return InRange(index) ? kPresets[index][0] : 0; }
std::int32_t GetSlideSizePresetHeight(std::int32_t index) { return InRange(index) ? kPresets[index][1] : 0; }

std::int32_t GetNextFontSize(std::uint16_t s) {
  if (s < 10) return s + 1;
  if (s < 20) return s + 2;
  if (s < 48) return s + 4;
  if (s < 72) return s + 6;
  if (s < 100) return s + 9;
  return s + 15;
}

// The limits sit higher than in GetNextFontSize so that this undoes its step for sizes from 1 up:
// 20 grows to 24 and 24 shrinks to 20, 72 grows to 81 and 81 shrinks to 72.
std::int32_t GetPrevFontSize(std::uint16_t s) {
  std::int32_t r;
  if (s < 12)
    r = s - 1;
  else if (s < 23)
    r = s - 2;
  else if (s < 52)
    r = s - 4;
  else if (s < 78)
    r = s - 6;
  else if (s < 109)
    r = s - 9;
  else
    r = s - 15;
  return r < 1 ? 1 : r;
}

// The high byte is ignored. 0x000000 and 0x060606 differ by 18 and are near; 0x070707 differs by
// 21 and is not.
bool IsColorNear(const std::uint32_t& a, const std::uint32_t& b) {
  int sum = 0;
  for (int shift = 0; shift < 24; shift += 8)
    sum += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
  return sum < 20;
}

void InvertColor(std::uint32_t& c) {
  const std::uint32_t r = 255 - (c & 0xFF), g = 255 - ((c >> 8) & 0xFF), b = 255 - ((c >> 16) & 0xFF);
  c = r | (g << 8) | (b << 16);
}

bool IsTextEffectShapeType(std::int32_t t) { return (t >= 24 && t <= 31) || (t >= 136 && t <= 175); }

// Red is the low byte of the packed colour but the third byte of the entry, so channels are
// assigned by name, not copied as a block.
void SetColorTableEntry(ColorTable8& table, std::int32_t index, std::uint32_t color) {
  if (index < 0 || index >= 8) return;
  auto& e = table[static_cast<std::size_t>(index)];
  e.rgbRed = static_cast<std::uint8_t>(color & 0xFF);
  e.rgbGreen = static_cast<std::uint8_t>((color >> 8) & 0xFF);
  e.rgbBlue = static_cast<std::uint8_t>((color >> 16) & 0xFF);
}

void SetColorTableFromScheme(ColorTable8& table, const std::array<std::uint32_t, 8>& colors) {
  for (std::int32_t i = 0; i < 8; ++i) SetColorTableEntry(table, i, colors[static_cast<std::size_t>(i)]);
}

std::int32_t FindNearestConnectionSite(IConnectionSites* sites, const CPPointF& point) {
  if (!sites) return -1;
  std::int32_t n = 0;
  if (FAILED(sites->GetCount(&n))) return -1;
  // Any finite distance beats infinity, so the first site placed at one becomes the first
  // candidate.
  float best = std::numeric_limits<float>::infinity();
  std::int32_t bestIndex = -1;
  for (std::int32_t i = 0; i < n; ++i) {
    float x = 0, y = 0;
    if (sites->GetSite(i, &x, &y) != S_OK) continue;  // a site the shape cannot place is never the answer
    const float dx = x - point.x, dy = y - point.y;
    const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
    if (d < best) {
      best = d;
      bestIndex = i;
    }
  }
  return bestIndex;
}

}  // namespace drawing_utils
