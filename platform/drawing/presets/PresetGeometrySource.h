#pragma once
// The shape geometry of ShapeGeometry.h as the drawing library's geometry source: once registered,
// every drawing's outline, handles, text box and connection sites come from these definitions.
#include <memory>

#include "platform/drawing/GeometrySource.h"

namespace drawing::presets {

/// A source answering every shape type (types without a definition get the logged rectangle).
/// Drawings flagged as text art get their text frame whatever their type.
std::shared_ptr<IGeometrySource> MakePresetGeometrySource();

/// Registers one such source with the drawing library; later calls do nothing. The program calls
/// this at start-up, before the first drawing is built.
void RegisterPresetGeometry();

}  // namespace drawing::presets
