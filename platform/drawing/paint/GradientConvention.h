#pragma once
// How a linear shade of an attribute set lies in the shape's box. One convention, used by the painter
// and by every reader and writer of gradients:
//
//   fillAngle (0x18B, degrees) is first normalised into [0, 360). Angles above 180 fold back by 180:
//   a = fillAngle when it is at most 180, else fillAngle - 180. Position 0 of the shade, where
//   fillColor (0x181) lies when fillFocus is 0, is the side of the box in the direction
//   (90 - a) degrees, measured clockwise from the positive x axis with y pointing down; position 1,
//   fillBackColor, is the opposite side.
//
//   So fillAngle 0 puts fillColor at the bottom, 90 at the right, 180 at the top, 270 at the right
//   again and 300 to the upper right (30 degrees above the x axis). This is what the DrawingML reader's
//   mapping means: a:lin ang = A becomes fillAngle = 270 - A with the end colours swapped when that
//   exceeds 180, and the writer undoes both.
//
//   fillFocus f (percent) mirrors the shade: f = 0 runs fillColor -> fillBackColor; otherwise the
//   stops are fillColor at 0, fillBackColor at 1 - |f| / 100 and fillColor at 1; a negative f swaps
//   the two colours first. Path and rectangular shades use the same stops with position 0 on the
//   shape's edge and position 1 on the focus rectangle (fillToLeft .. fillToBottom, fractions of the
//   box; right and bottom measured from the left and top; 0.5 each when absent: the centre).
//
//   fillType 7 (shade scale) lays the angle out in the unit square and stretches it with the box, so
//   45 degrees runs corner to corner; fillType 4 (shade) keeps the angle true on the slide. In both the
//   shade spans the whole box: the corners furthest back and furthest ahead get positions 0 and 1.

namespace drawing::paint {

/// fillAngle in degrees normalised into [0, 360).
double NormaliseFillAngle(double degrees);
/// The direction (degrees clockwise from +x, y down) in which position 0 (fillColor) lies.
double LinearShadeStartDirection(double fillAngleDegrees);

}  // namespace drawing::paint
