/*
 * Does the float arithmetic on object bounds and converts to integer rectangles and 16.16 fixed
 * point. Bounds are gathered by SetEmpty and then UnionPoint for each point; starting from a
 * default rectangle would pull in the origin. Conversions to integers hold out-of-range values at
 * the ends of the 32-bit range, because casting them directly is undefined in C++.
 */
#include "objects/CPRectF.h"

#include <cmath>
#include <limits>
#include <utility>

void CPRectF::SetEmpty() {
  left = top = std::numeric_limits<float>::infinity();
  right = bottom = -std::numeric_limits<float>::infinity();
}

void CPRectF::UnionPoint(const CPPointF& p) {
  // Separate tests, not else branches: the first point after SetEmpty must set both sides of each
  // pair.
  if (right < p.x) right = p.x;
  if (left > p.x) left = p.x;
  if (bottom < p.y) bottom = p.y;
  if (top > p.y) top = p.y;
}

void CPRectF::Center(CPPointF& out) const {
  out.x = (left + right) * 0.5f;
  out.y = (top + bottom) * 0.5f;
}

void CPRectF::Offset(const CPPointF& d) {
  left += d.x;
  right += d.x;
  top += d.y;
  bottom += d.y;
}

void CPRectF::InflateSides(float l, float t, float r, float b) {
  left -= l;
  top -= t;
  right += r;
  bottom += b;
}

void CPRectF::ScaleAboutCenter(float factor) {
  // k is the share of the size each side moves inward: factor 0.5 gives k 0.25, so 0 to 100
  // becomes 25 to 75.
  const float k = (1.0f - factor) * 0.5f;
  const float l = left, r = right, t = top, b = bottom;
  left = l * (1 - k) + r * k;
  right = l * k + r * (1 - k);
  top = t * (1 - k) + b * k;
  bottom = t * k + b * (1 - k);
}

bool CPRectF::Contains(const CPPointF& p) const {
  // Edges are outside, so a rectangle of zero width or height contains nothing.
  const bool h = right > left ? (left < p.x && p.x < right) : (right < p.x && p.x < left);
  const bool v = bottom > top ? (top < p.y && p.y < bottom) : (bottom < p.y && p.y < top);
  return h && v;
}

void CPRectF::Normalize() {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
}

void CPRectF::FromRect(const base::Rect& r, CPRectF& out) {
  out = CPRectF(static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
                static_cast<float>(r.bottom));
}

namespace {

/// Truncation toward zero, with values beyond the 32-bit range held at its ends and NaN as 0.
std::int32_t TruncateClamped(float v) {
  constexpr float kLimit = 2147483648.0f;  // 2^31, exact in single precision
  if (std::isnan(v)) return 0;
  if (v >= kLimit) return std::numeric_limits<std::int32_t>::max();
  // -2^31 itself fits, so only smaller values are held; 2^31 does not, hence >= above.
  if (v < -kLimit) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

}  // namespace

void CPRectF::ToRect(base::Rect& out) const {
  out.left = TruncateClamped(left);
  out.top = TruncateClamped(top);
  out.right = TruncateClamped(right);
  out.bottom = TruncateClamped(bottom);
}

float CPFixedToFloat(std::int32_t fixed) { return static_cast<float>(fixed * (1.0 / 65536.0)); }

std::int32_t CPFloatToFixed(float value) {
  // The integral part has 16 signed bits: values outside that range are held at its ends.
  if (std::isnan(value)) return 0;
  if (value >= 32768.0f) return std::numeric_limits<std::int32_t>::max();
  if (value < -32768.0f) return std::numeric_limits<std::int32_t>::min();
  // Floor makes the fraction count upward for negatives too: -1.25 splits into -2 and 0.75, giving
  // 0xFFFEC000.
  const float i = std::floor(value);
  const float frac = value - i;
  const auto f = static_cast<std::uint32_t>(frac * 65536.0f) & 0xFFFFu;
  const auto ii = static_cast<std::int32_t>(i);
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(ii) << 16) | f);
}
