#pragma once
// What the geometry code needs of an editor drawing and of its attribute set, as two small faces.
// The drawing library's objects (ICurve with ISubpath, IDrawingPathData, IDrawing bounds,
// IAttributeSet) are reached through adapters that implement these.
#include <cstdint>
#include <vector>

namespace dgxio {

struct CurvePoint {
  float x = 0;
  float y = 0;
};

class IGeometryDrawing {
public:
  virtual ~IGeometryDrawing() = default;
  /// Left, top, right, bottom in points; false when the drawing has none.
  virtual bool GetBounds(float* left, float* top, float* right, float* bottom) = 0;

  /// False when the drawing has no free-form outline (the curve face) to write into.
  virtual bool HasCurve() = 0;
  /// Clears the outline for a new one.
  virtual void NewOutline() = 0;
  virtual void BeginSubpath(CurvePoint start) = 0;
  virtual void AddLine(CurvePoint to) = 0;
  virtual void AddBezier(CurvePoint control1, CurvePoint control2, CurvePoint end) = 0;
  virtual void CloseSubpath() = 0;

  /// The outline as the path-data block (int32 count at 0, doubles x1, y1, x2, y2 at 8, then
  /// count records of 24 bytes from 40: double x, double y, uint32 flags, 4 unused); false when the
  /// drawing gives none.
  virtual bool GetPathData(std::vector<std::uint8_t>* block) = 0;
};

/// Properties by MS-ODRAW id.
class IPropertySet {
public:
  virtual ~IPropertySet() = default;
  /// True and the value when the property is present (own properties only when inherit is false).
  virtual bool Lookup(std::int32_t id, bool inherit, std::int32_t* value) = 0;
  virtual void SetValue(std::int32_t id, std::int32_t value) = 0;
};

/// The adjust value properties: 327 is the first, 336 the tenth.
inline constexpr std::int32_t kAdjustValueProperty = 327;
inline constexpr int kAdjustValueCount = 10;

}  // namespace dgxio
