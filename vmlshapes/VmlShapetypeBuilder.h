#pragma once
// Writing the catalogue's VML shape types: one builder turns a shape-type record into a complete
// v:shapetype element through the XML binding, and the dispatch picks the record of a number.
//
// The builder walks the record: the element's attributes in order, then each child in creation
// order with its attributes, then the child's list items (v:f, v:h) with theirs. Every value is
// handed to the binding in the form its schema type takes: o:spt as a number, the ST_TrueFalse
// attributes as booleans, joinstyle, o:connecttype, switch and v:ext as enumerations, the rest as
// text exactly as it stands. Nothing is computed and nothing is added.
#include <memory>

#include "platform/drawing/vml/VmlShapeTypes.h"
#include "platform/xml/Sbind.h"
#include "platform/xml/generated/msox_vml.h"

namespace dgxio {

/// The factory code of v:shapetype.
inline constexpr std::uint32_t kShapetypeElementCode = 0x65000d;

/// A new v:shapetype holding exactly what the record lists. The element is detached: it belongs to
/// the caller until the caller appends it (to the drawing's VML root). A value the schema refuses, or
/// a name the binding does not know, throws sbind::exception and nothing is kept.
std::unique_ptr<msox::vml::C_CT_Shapetype> BuildVmlShapetype(const sbind::impl::IOSCOPE& scope,
                                                            const drawing::vml::ShapeTypeRecord& record);

/// The catalogue's v:shapetype of an MS-ODRAW shape-type number, or null for a number the catalogue
/// has no definition of (every number below 4 or above 202 and 71 numbers between). Each call builds
/// a new element.
std::unique_ptr<msox::vml::C_CT_Shapetype> CreateVmlShapetype(const sbind::impl::IOSCOPE& scope, int number);

}  // namespace dgxio
