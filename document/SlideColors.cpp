/*
 * Turns packed 32-bit colour values, whose top byte selects how the rest is read, into plain
 * colours with red in the low byte, and back. ResolveColor works on drawing properties, following
 * references into the eight-entry scheme or to another property of the same set, then applying
 * adjustments. DecodeColor and EncodeColor are a simpler pair with their own reading of the top
 * byte, so values must not be mixed between the two.
 */
#include "document/SlideColors.h"

#include <algorithm>
#include <cmath>

#include "platform/drawing/DrawingInterfaces.h"

namespace slide_colors {

namespace {

// A stored -1 counts as unset, just like a null set or a failed lookup.
std::uint32_t Read(IAttributeSet* a, std::int32_t id, std::uint32_t fallback) {
  std::int32_t v = -1;
  if (!a || a->GetValue(id, &v) != S_OK || v == -1) return fallback;
  return static_cast<std::uint32_t>(v);
}

// Clamping lets the callers' formulas overshoot 0 to 255; the top byte of the input is dropped.
template <typename F>
std::uint32_t PerChannel(std::uint32_t c, F f) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const std::int32_t x = static_cast<std::int32_t>((c >> shift) & 0xFF);
    out |= static_cast<std::uint32_t>(std::clamp(f(x), 0, 255)) << shift;
  }
  return out;
}

}  // namespace

// On false, out is left untouched and the caller picks the fallback.
bool SchemeColor(const CPColorScheme& scheme, std::uint32_t index, std::uint32_t& out) {
  if (index > 7) return false;
  out = scheme.GetColor(static_cast<std::int32_t>(index));
  return true;
}

std::uint32_t ToGrey(std::uint32_t c) {
  // The weights sum to 1, so white stays white; pure green 0x00FF00 gives 182, hence 0xB6B6B6.
  const double l = 0.212671 * (c & 0xFF) + 0.71516 * ((c >> 8) & 0xFF) + 0.072169 * ((c >> 16) & 0xFF);
  const auto g = static_cast<std::uint32_t>(std::lround(std::min(l, 255.0)));
  return g | (g << 8) | (g << 16);
}

std::uint32_t ResolveColor(const CPColorScheme& scheme, std::uint32_t v, std::int32_t p, IAttributeSet* a) {
  if ((v & 0xFE000000) == 0xFE000000) v &= 0xFFFFFF;
  const std::uint32_t f = v >> 24;
  std::uint32_t out = 0;
  if ((f & 0x1B) == 0) {
    // 0x04000000 is scheme entry 4, but 0x04123456 is the literal 0x123456.
    if ((f & 0x04) && (v & 0xFFFFF8) == 0) return SchemeColor(scheme, f, out) ? out : v;
    return v & 0xFFFFFF;
  }
  if ((f & 0x08) || !(f & 0x10)) {
    // 0x08000002 takes its index from the low word, 0x01000000 from the top byte.
    const std::uint32_t index = (f & 0x08) ? (v & 0xFFFF) : f;
    if (SchemeColor(scheme, index, out)) return out;
    return p == kLineColor ? 0x000000 : 0xFFFFFF;
  }

  // For 0x108001F0 the base is the fill (F0), the operation 1 and k 128, so a channel of 255
  // becomes 127.
  const std::uint32_t index = v & 0xFF, m = (v >> 8) & 0xF0, n = (v >> 8) & 0x0F;
  const std::int32_t k = static_cast<std::int32_t>((v >> 16) & 0xFF);
  std::uint32_t c = v;
  // q follows the base property, so a bad scheme index in the recursion falls back to that
  // property's default.
  std::int32_t q = kLineColor;
  switch (index) {
    case 0xF0:
    case 0xF4:
    case 0xF7:
    case 0xFF: c = Read(a, kFillColor, 0xFFFFFF), q = kFillColor; break;
    case 0xF1:
      if (Read(a, kLineStyle, 0) & 0x8)
        c = Read(a, kLineColor, 0x000000), q = kLineColor;
      else
        c = Read(a, kFillColor, 0xFFFFFF), q = kFillColor;
      break;
    case 0xF2: c = Read(a, kLineColor, 0x000000), q = kLineColor; break;
    case 0xF3: c = Read(a, kShadowColor, 0x808080), q = kShadowColor; break;
    case 0xF5: c = Read(a, kFillBackColor, 0xFFFFFF), q = kFillBackColor; break;
    case 0xF6: c = Read(a, kLineBackColor, 0xFFFFFF), q = kLineBackColor; break;
    default: break;
  }
  // A base colour that is itself a system-index value would lead straight back here.
  if (!(c & 0x10000000)) c = ResolveColor(scheme, c, q, a);
  if (m & 0x80) c = ToGrey(c);
  switch (n) {
    case 1: c = PerChannel(c, [k](int x) { return (x * k) >> 8; }); break;
    case 2: c = PerChannel(c, [k](int x) { return (x * k + (255 - k) * 255) >> 8; }); break;
    case 3: c = PerChannel(c, [k](int x) { return x + k; }); break;
    case 4: c = PerChannel(c, [k](int x) { return x - k; }); break;
    case 5: c = PerChannel(c, [k](int x) { return k - x; }); break;
    case 6: c = PerChannel(c, [k](int x) { return x < k ? 0 : 255; }); break;
    default: break;
  }
  if (m & 0x40) c = PerChannel(c, [](int x) { return x ^ 0x80; });
  if (m & 0x20) c = PerChannel(c, [](int x) { return 255 - x; });
  return c;
}

std::uint32_t DecodeColor(const CPColorScheme& scheme, std::uint32_t v) {
  const std::uint32_t top = v >> 24;
  if (top == 0xFF) return kNoColor;
  if (top == 0xFE) return v & 0xFFFFFF;
  std::uint32_t out = 0;
  // Unlike in ResolveColor, a zero top byte means entry 0 here, not a literal.
  if (top < 8 && SchemeColor(scheme, top, out)) return out;
  return v;
}

std::uint32_t EncodeColor(const CPColorScheme& scheme, std::uint32_t color) {
  // With duplicate scheme colours the lowest index wins.
  for (std::uint32_t i = 0; i < 8; ++i) {
    std::uint32_t c = 0;
    if (SchemeColor(scheme, i, c) && c == color) return i << 24;
  }
  return color | 0xFE000000;
}

std::uint32_t ToSchemeReference(const CPColorScheme& scheme, std::uint32_t color, std::int32_t p) {
  // Only the property's own default entry is tried; a match with another entry stays literal.
  const std::int32_t entry = p == kLineColor ? 1 : p == kFillColor ? 4 : p == kShadowColor ? 2 : -1;
  std::uint32_t c = 0;
  if (entry >= 0 && SchemeColor(scheme, static_cast<std::uint32_t>(entry), c) && c == color)
    return scheme::Ref(entry);
  return color;
}

}  // namespace slide_colors
