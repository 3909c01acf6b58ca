#pragma once
// Float rectangle of object bounds (left, top, right, bottom; y grows downward). A reversed pair is a
// valid, flipped state: only Contains and Normalize accept both orientations.
#include <cstdint>

#include "objects/CPMatrix.h"
#include "platform/base/Geometry.h"

class CPRectF {
public:
  CPRectF() = default;
  CPRectF(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}

  void SetEmpty();
  void UnionPoint(const CPPointF& p);
  void Center(CPPointF& out) const;
  CPPointF Center() const {
    CPPointF c;
    Center(c);
    return c;
  }
  void Offset(const CPPointF& d);
  void InflateSides(float l, float t, float r, float b);
  void Inflate(float dx, float dy) { InflateSides(dx, dy, dx, dy); }
  void ScaleAboutCenter(float factor);
  bool Contains(const CPPointF& p) const;
  void Normalize();
  static void FromRect(const base::Rect& r, CPRectF& out);
  /// Each side truncated toward zero; sides beyond the 32-bit range are held at its ends, NaN gives 0.
  void ToRect(base::Rect& out) const;

  float Width() const { return right - left; }
  float Height() const { return bottom - top; }
  bool operator==(const CPRectF&) const = default;

  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
};

/// 16.16 fixed point of the drawing properties.
float CPFixedToFloat(std::int32_t fixed);
/// Values from 32768 up give the largest fixed value, values below -32768 the smallest, NaN 0.
std::int32_t CPFloatToFixed(float value);
