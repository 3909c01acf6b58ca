#pragma once
// The rectangle of doubles in points that the transforms, the geometry and the shape tree share.
#include <utility>

namespace dgxio {

/// Two corners in points; the order of the corners may carry flips (see Transform2D).
struct RectD {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  void Clear() { *this = RectD{}; }
  void Set(double a, double b, double c, double d) { *this = RectD{a, b, c, d}; }
  void SetFromFloats(const float& a, const float& b, const float& c, const float& d) { *this = RectD{a, b, c, d}; }
  /// Puts the smaller value of each pair first; equal values stay.
  void Normalize() {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
  }
  friend bool operator==(const RectD&, const RectD&) = default;
};

}  // namespace dgxio
