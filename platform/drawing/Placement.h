#pragma once
// The slide-space transform a drawing's look is painted with: its own rotation about the centre of
// its bounds, then each of its groups' about theirs (the identity for a drawing that is not turned,
// and for null). What draws in a drawing's frame without turning itself (its laid-out text) applies
// it to follow the drawing.
#include "platform/drawing/DrawingInterfaces.h"
#include "platform/drawing/paint/Matrix3.h"

namespace drawing {

paint::Matrix3 PlacementOf(IDrawing* drawing);

}  // namespace drawing
