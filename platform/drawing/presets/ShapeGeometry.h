#pragma once
// The geometry of every MS-ODRAW shape type the editor can hold, in the 21600-unit shape space with
// the adjust values 327-336. Three kinds of definition stand behind the types:
//
//  - built-in primitives for the rectangle (1), round rectangle (2), ellipse (3), arc (19), line
//    (20), picture frame (75, a plain rectangle), text box (202) and the connector routes (32-40);
//  - the catalogued VML shape-type records (platform/drawing/vml) for the other types they cover;
//  - records of our own, in the same record form, for the remaining types that import produces and
//    for the text-art types (24-31, 136-175), whose outline here is their frame.
//
// A type with no definition is drawn as its frame rectangle; that is logged once per type and never
// fails. Everything here is built once per process and is safe to use from any thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/drawing/outline/Outline.h"
#include "platform/drawing/vml/VmlGeometry.h"
#include "platform/drawing/vml/VmlShapeTypes.h"

namespace drawing::presets {

/// Where a shape type's geometry comes from.
enum class GeometryOrigin : std::uint8_t { Primitive, Record, OwnRecord, Fallback };

struct ShapeDefinition {
  int type = 0;
  GeometryOrigin origin = GeometryOrigin::Fallback;
  /// The compiled definition; never null (the fallback is the frame rectangle).
  const vml::CompiledShapeType* compiled = nullptr;
  /// The record behind a Record or OwnRecord definition, null for primitives and the fallback.
  const vml::ShapeTypeRecord* record = nullptr;
};

/// The definition of a shape type. An unknown type gets the fallback rectangle, logged once.
const ShapeDefinition& DefinitionOf(int type);

/// Adjust values as a drawing holds them (327 + index); an absent value takes the type's default.
using Adjust = std::span<const std::optional<std::int32_t>>;

struct BuiltGeometry {
  geom::Geometry geometry;
  GeometryOrigin origin = GeometryOrigin::Fallback;
};

/// The geometry of `type` fitted to `frame`. A definition that cannot be evaluated for these adjust
/// values gives the frame rectangle (origin Fallback, logged once per type).
BuiltGeometry BuildShape(int type, const geom::RectF& frame, Adjust adjust, const vml::BuildOptions& options = {});

/// The adjust values (all of them, defaults filled in) after handle `index` is dragged to `to`, or
/// nothing for a handle the type does not have.
std::optional<std::vector<std::int32_t>> MoveShapeHandle(int type, const geom::RectF& frame, Adjust adjust,
                                                         std::size_t index, geom::PointF to,
                                                         const vml::BuildOptions& options = {});

/// The records of our own (shape types without a catalogued record), ascending by number.
std::span<const vml::ShapeTypeRecord> OwnShapeTypeRecords();
/// Our own record of a type, or nullptr.
const vml::ShapeTypeRecord* FindOwnShapeTypeRecord(int type);

/// Every shape type that has a definition (primitive, record or our own), ascending.
std::span<const int> DefinedShapeTypes();

/// Whether a type is text art (24-31, 136-175).
constexpr bool IsTextArtType(int type) { return (type >= 24 && type <= 31) || (type >= 136 && type <= 175); }

/// Where the fallback messages go (standard error by default); null restores the default.
void SetGeometryLog(std::function<void(std::string_view)> log);

}  // namespace drawing::presets
