#pragma once
// Integer point, size and rectangle with the Windows conventions: a rectangle contains its left and
// top edges but not its right and bottom ones; width and height may be negative (reversed).
#include <algorithm>
#include <cstdint>

namespace base {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
  Point operator+(Point o) const { return {x + o.x, y + o.y}; }
  Point operator-(Point o) const { return {x - o.x, y - o.y}; }
};

struct Size {
  int cx = 0;
  int cy = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  friend bool operator==(const Rect&, const Rect&) = default;

  static Rect FromPointSize(Point p, Size s) { return {p.x, p.y, p.x + s.cx, p.y + s.cy}; }
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  Size GetSize() const { return {Width(), Height()}; }
  Point TopLeft() const { return {left, top}; }
  Point BottomRight() const { return {right, bottom}; }
  /// Integer centre, halves truncated toward zero.
  Point CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }

  /// IsRectEmpty: no area, which includes reversed rectangles.
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool IsNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  /// PtInRect: left and top inclusive, right and bottom exclusive; never true for a reversed rectangle.
  bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }

  void Offset(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
  void Inflate(int dx, int dy) { left -= dx; right += dx; top -= dy; bottom += dy; }
  void Deflate(int dx, int dy) { Inflate(-dx, -dy); }
  /// NormalizeRect: swaps reversed edges.
  void Normalize() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
  }
  Rect Normalized() const { Rect r = *this; r.Normalize(); return r; }
  void SetEmpty() { *this = Rect{}; }

  /// IntersectRect: the common part; an empty result is the null rectangle (and answers false).
  static bool Intersect(Rect& out, const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (a.IsEmpty() || b.IsEmpty() || r.IsEmpty()) {
      out = Rect{};
      return false;
    }
    out = r;
    return true;
  }
  /// UnionRect: the bounding rectangle; empty operands are ignored, both empty gives the null rectangle.
  static bool Union(Rect& out, const Rect& a, const Rect& b) {
    if (a.IsEmpty() && b.IsEmpty()) {
      out = Rect{};
      return false;
    }
    if (a.IsEmpty()) { out = b; return true; }
    if (b.IsEmpty()) { out = a; return true; }
    out = {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
    return true;
  }
  Rect Intersected(const Rect& o) const { Rect r; Intersect(r, *this, o); return r; }
  Rect United(const Rect& o) const { Rect r; Union(r, *this, o); return r; }
};

}  // namespace base
