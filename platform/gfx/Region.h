#pragma once
// Regions in device units: rectangles, ellipses, polygons and their combinations.
#include <memory>
#include <span>
#include <vector>

#include "platform/base/Geometry.h"

namespace gfx {

// Combination modes.
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;
// Region kinds answered by the combining and clipping calls.
constexpr int RGN_ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
// Polygon fill modes.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

class Region {
public:
  Region();  // empty
  ~Region();
  Region(const Region&);
  Region& operator=(const Region&);
  Region(Region&&) noexcept;
  Region& operator=(Region&&) noexcept;

  static Region FromRect(const base::Rect& r);
  /// The ellipse inscribed in the rectangle (right and bottom exclusive).
  static Region Ellipse(const base::Rect& r);
  static Region RoundRect(const base::Rect& r, int ellipseWidth, int ellipseHeight);
  static Region Polygon(std::span<const base::Point> points, int fillMode);
  /// Several polygons; `counts` gives the number of points of each. Counts that run past the points
  /// make an empty region.
  static Region PolyPolygon(std::span<const base::Point> points, std::span<const int> counts, int fillMode);
  static Region FromRects(std::span<const base::Rect> rects);

  /// CombineRgn: this = a (mode) b; answers the kind of the result, RGN_ERROR for an unknown mode.
  int Combine(const Region& a, const Region& b, int mode);

  int Kind() const;
  bool IsEmpty() const;
  base::Rect Box() const;
  bool Contains(base::Point p) const;
  void Offset(int dx, int dy);
  std::vector<base::Rect> Rects() const;
  friend bool operator==(const Region& a, const Region& b);

  struct Impl;
  Impl& impl() const { return *impl_; }

private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace gfx
