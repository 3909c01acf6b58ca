/*
 * Adapts the preset shape functions to the drawing library's geometry source interface. Both
 * overrides settle the effective type first, then pass the work to BuildShape or MoveShapeHandle.
 */
#include "platform/drawing/presets/PresetGeometrySource.h"

#include <mutex>

#include "platform/drawing/presets/ShapeGeometry.h"

namespace drawing::presets {
namespace {

// Any text-art type: all of them share the text frame.
constexpr int kTextArtFrameType = 136;

class PresetGeometrySource final : public IGeometrySource {
 public:
  std::optional<geom::Geometry> Build(std::int32_t shapeType, const AdjustValues& adjust, const geom::RectF& frame,
                                      std::uint32_t flags) override {
    const int type = (flags & kGeometryTextArt) && !IsTextArtType(shapeType) ? kTextArtFrameType : shapeType;
    // The result always holds a value, because BuildShape falls back to the rectangle when a
    // definition cannot be built.
    return BuildShape(type, frame, adjust).geometry;
  }

  std::optional<AdjustValues> MoveHandle(std::int32_t shapeType, const AdjustValues& adjust, const geom::RectF& frame,
                                         std::uint32_t flags, std::size_t index, geom::PointF to) override {
    // Must match the substitution in Build, so that index refers to a handle of the shape actually
    // drawn.
    const int type = (flags & kGeometryTextArt) && !IsTextArtType(shapeType) ? kTextArtFrameType : shapeType;
    auto values = MoveShapeHandle(type, frame, adjust, index, to);
    if (!values) return std::nullopt;
    AdjustValues moved;
    // The lengths can differ: surplus values are dropped, and slots without a value stay as
    // default-constructed.
    for (std::size_t i = 0; i < moved.size() && i < values->size(); ++i) moved[i] = (*values)[i];
    return moved;
  }
};

}  // namespace

std::shared_ptr<IGeometrySource> MakePresetGeometrySource() { return std::make_shared<PresetGeometrySource>(); }

void RegisterPresetGeometry() {
  static std::once_flag once;
  // Concurrent callers wait here until the registration has finished; if it throws, the next call
  // tries again.
  std::call_once(once, [] { RegisterGeometrySource(MakePresetGeometrySource()); });
}

}  // namespace drawing::presets
