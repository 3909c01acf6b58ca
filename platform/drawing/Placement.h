#pragma once
// The slide-space transform a drawing's look is painted with: its own rotation about the centre of
// its bounds, then each of its groups' about theirs (the identity for a drawing that is not turned,
// and for null). What draws in a drawing's frame without turning itself (its laid-out text) applies
// it to follow the drawing.
#include "platform/drawing/DrawingInterfaces.h"
#include "platform/drawing/paint/Matrix3.h"

namespace drawing {

paint::Matrix3 PlacementOf(IDrawing* drawing);

/// The rectangle a drawing's shape type gives its text (the first text rectangle of its geometry,
/// else its normalised bounds), in unturned slide space. False for null and for groups.
bool TextFrameOf(IDrawing* drawing, float* left, float* top, float* right, float* bottom);

}  // namespace drawing
