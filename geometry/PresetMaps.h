#pragma once
// Plain number maps between editor shape types and DrawingML preset ordinals, for the shapes whose
// adjust values need no converting (the adjust tables cover the others): a two-way map for the lines
// and connectors, editor type to preset (writing) and preset to editor type (reading).
#include <cstdint>
#include <map>
#include <optional>

namespace dgxio::cnv {

struct ConnectorMaps {
  std::map<std::int32_t, std::int32_t> forward;  // preset ordinal -> editor shape type
  std::map<std::int32_t, std::int32_t> reverse;  // editor shape type -> preset ordinal
};
const ConnectorMaps& theConnectors();

namespace p2x {
/// Editor shape type -> preset ordinal.
const std::map<std::int32_t, std::int32_t>& thePresets();
}
namespace x2p {
/// Preset ordinal -> editor shape type.
const std::map<std::int32_t, std::int32_t>& theShapeTypes();
}

/// Look-up helper: the mapped value or nothing.
std::optional<std::int32_t> Lookup(const std::map<std::int32_t, std::int32_t>& map, std::int32_t key);

}  // namespace dgxio::cnv
