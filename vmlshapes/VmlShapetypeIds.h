#pragma once
// The reference map of the catalogue's VML shape types: a shape's type reference ("#_x0000_t5")
// back to its MS-ODRAW shape-type number.
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace dgxio {

/// Keys compare code unit by code unit; look-ups take any text without copying it.
using VmlShapetypeIdMap = std::map<std::u16string, int, std::less<>>;

/// A map from (key, number) pairs in order; a later pair replaces an earlier one of the same key.
VmlShapetypeIdMap InitVmlShapetypeIds(std::span<const std::pair<std::u16string, int>> pairs);

/// The process-wide map: "#_x0000_t" + number for each of the 128 catalogued numbers. Built once on
/// first use (thread-safe) and only read afterwards.
const VmlShapetypeIdMap& VmlShapetypeIds();

/// True and `number` set when `reference` is exactly one of the map's keys (case-sensitive, nothing
/// trimmed); false with `number` left as it was otherwise.
bool LookupVmlShapetypeId(std::u16string_view reference, int& number);

}  // namespace dgxio
