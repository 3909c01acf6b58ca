#pragma once
// Where drawings get their outline: the geometry engines register a source here at run time. A
// drawing asks the sources, latest registered first, for its shape type in its frame; the first
// geometry given wins. Without an answer the built-in primitives apply: the ellipse (type 3), the
// line (20) and connectors (32-40) as the segment between the frame's corners, and the frame
// rectangle for every other type.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/drawing/outline/Outline.h"

struct IDrawing;

namespace drawing {

/// The adjust values 327-336 of a drawing, in the 21600 space; absent values take the type's defaults.
using AdjustValues = std::array<std::optional<std::int32_t>, 10>;

/// Flags of a build request.
enum GeometryFlags : std::uint32_t {
  kGeometryNone = 0,
  /// The drawing is text art (types 24-31, 136-175): the outline is the box the text is drawn in.
  kGeometryTextArt = 1,
};

class IGeometrySource {
public:
  virtual ~IGeometrySource() = default;
  /// The geometry of an MS-ODRAW shape type fitted to `frame` (points, left < right, top < bottom;
  /// flips and rotation are the drawing's and applied afterwards), or nothing when the source does not
  /// know the type. Connection sites for four-site shapes come in the order left, right, top, bottom.
  /// Called on the UI thread and on the thumbnail worker: a source must be safe to call from both.
  virtual std::optional<geom::Geometry> Build(std::int32_t shapeType, const AdjustValues& adjust,
                                              const geom::RectF& frame, std::uint32_t flags) = 0;
};

/// Adds a source; it is asked before the ones registered earlier. Drawings rebuild their outline.
void RegisterGeometrySource(std::shared_ptr<IGeometrySource> source);
/// Removes a source (tests, engine shutdown).
void UnregisterGeometrySource(const IGeometrySource* source);

/// The geometry a drawing uses: the registered sources, then the built-in primitives.
geom::Geometry BuildGeometry(std::int32_t shapeType, const AdjustValues& adjust, const geom::RectF& frame,
                             std::uint32_t flags);
/// The built-in primitives alone.
geom::Geometry BuiltInGeometry(std::int32_t shapeType, const geom::RectF& frame);
/// Counts registrations, so that drawings notice that their cached outline may be stale.
std::uint64_t GeometryGeneration();

/// Gives a drawing of this library a geometry of its own (a custom geometry built by an engine, in the
/// frame given by the drawing's bounds); it replaces the shape type's outline until the shape type,
/// the adjust values or SetCustomGeometry(null) change it. False for a drawing not made here.
bool SetCustomGeometry(IDrawing* drawing, std::optional<geom::Geometry> geometry);

}  // namespace drawing
