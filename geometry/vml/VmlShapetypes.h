#pragma once
// The preset geometry's names in a VML drawing: the shape-type id ("_x0000_t" + number), the
// reference a v:shape gives in its "type" ("#" + id), and the generic picture-frame v:shapetype
// written for a shape type of which the catalogue has no definition.
#include <memory>
#include <optional>
#include <string>

#include "platform/xml/generated/msox_vml.h"

namespace dgxio {

class PresetGeometry;

/// "_x0000_t" and the item's shape type in decimal.
std::u16string MakeShapetypeId(const PresetGeometry& item);
/// "#" and MakeShapetypeId; always present.
std::optional<std::u16string> MakeShapetypeRef(const PresetGeometry& item);
/// A new, detached v:shapetype of the item's shape type: the picture frame's twelve formulas, path,
/// stroke and lock, coordsize 21600,21600 and o:spt (left out when the item has no shape type).
std::unique_ptr<msox::vml::C_CT_Shapetype> CreateFrameShapetype(const PresetGeometry& item);

}  // namespace dgxio
