// The two adjust tables: editor shape type to DrawingML preset with the guides to write, and
// DrawingML preset to editor shape type with the adjust values to read. The two are separate tables
// with values of their own (nearly, not exactly, inverse); scales and offsets are exact as written.
#include <initializer_list>
#include <variant>

#include "geometry/AdjustConverters.h"

namespace dgxio::cnv {
namespace {

// One scaled conversion as plain data. The record has no direction of its own: in kP2x the name is
// the guide to write and the index the adjust value to read, in kX2p the name is the guide to find
// and the index the slot to fill. Shapes settles the direction by the converter class it builds
// from the record.
struct Calc {
  // Points at a string literal. The converters keep this pointer and not a copy, so the text must
  // last as long as the maps; a name built at run time would not do.
  const char16_t* name;
  // Zero-based position in the adjust value list. It does not follow the number in the guide name:
  // callout1 takes adj1 from index 1 and adj2 from index 0, and accentCallout1 takes adj1 from
  // index 3.
  std::int32_t index;
  // Used by Round as floor(v * scale + offset + 0.5), then clamped. The offset and the bounds are
  // in units of the result, so a bound of 50000 in kP2x answers to 10800 in kX2p. Small offsets
  // matter: leftBrace turns 10800 into 49999.4964, which would round to 49999, and its offset of
  // 0.5 brings it to 50000. All four are doubles, so two swapped numbers in a row still compile.
  double scale, offset, min, max;
};
// A guide that has no adjust value behind it. It serves hexagon (vf) and the two
// wedgeRoundRectCallout rows (adj3), where the preset is given one more guide than the editor
// shape has values for.
struct Const {
  const char16_t* name;
  // Written to the guide as it stands, with no scaling, rounding or clamping, so it must already
  // be in the units of the guide.
  std::int32_t value;
};
using Item = std::variant<Calc, Const>;
// One table entry, turned by Shapes into one SHAPE. The same layout serves both tables, with the
// meaning of key and target exchanged: roundRect is {2, 26} in kP2x and {26, 2} in kX2p.
struct Row {
  // The number passed to MAP::Find. It must be unique within its table, because a later row with
  // the same key would take the place of the earlier one.
  std::int32_t key;
  // What GetTarget returns. Unlike the key it may repeat: 17 and 62 both lead to preset 118, and
  // 118 leads back to 17, so a shape of type 62 that is written and read again comes back as 17.
  // The pairs 41 and 178, 44 and 179, 47 and 180, 50 and 181 behave alike, which is why kP2x has
  // five rows more than kX2p.
  std::int32_t target;
  // The list order is the order in which Apply runs the converters, and so the order in which p2x
  // appends the guides. An initializer_list does not own its elements: here their array lives as
  // long as the static table it initialises. A Row made inside a function and returned from it
  // would be left pointing at a dead array.
  std::initializer_list<Item> converters;
};

// Keeps the rows short and wraps the record in the variant, so that scaled and fixed entries can
// stand in one list. Read C(u"adj", 0, -4.62963, 100000, 0, 100000) of homePlate as follows: value
// 0 is scaled, taken from 100000 and held within 0 to 100000, so 16200 gives 24999.994 and,
// rounded, 25000.
constexpr Item C(const char16_t* name, std::int32_t index, double scale, double offset, double min, double max) {
  return Calc{name, index, scale, offset, min, max};
}
// The fixed counterpart of C. It takes no index, since nothing is read from the item: K(u"vf",
// 115470) gives the same guide for every hexagon.
constexpr Item K(const char16_t* name, std::int32_t value) { return Const{name, value}; }

// The scale 4.62963 is 100000 / 21600 rounded, so 3600 in roundRect gives 16666.668 and then
// 16667. A negative scale measures from the opposite end: star8 turns 2700 into 50000 - 12500.001,
// so 37500. About -9.259259 spreads half a side over the full range: rightArrow turns 5400 at
// index 1 into 50000. An offset of -50000 measures from the centre, so 10800 in wedgeRectCallout
// gives 0. Callout points use kBound because they may lie outside the shape. Where scales differ
// from these, the clamp also matters: upArrow turns 10800 into about -1105, held at 0.
const Row kP2x[] = {
    {2, 26, {C(u"adj", 0, 4.62963, 0, 0, 50000)}},  // roundRect
    {5, 3, {C(u"adj", 0, 4.62963, 0, 0, 100000)}},  // triangle
    {7, 7, {C(u"adj", 0, 4.62963, 0, 0, 100000)}},  // parallelogram
    {9, 11, {C(u"adj", 0, 4.62963, 0, 0, 50000), K(u"vf", 115470)}},  // hexagon
    {10, 13, {C(u"adj", 0, 4.62963, 0, 0, 50000)}},  // octagon
    {11, 131, {C(u"adj", 0, 4.62963, 0, 0, 50000)}},  // plus
    {13, 44, {C(u"adj1", 1, -9.259259, 100000, 0, 100000), C(u"adj2", 0, -4.62963, 100000, 0, 100000)}},  // rightArrow
    {15, 37, {C(u"adj", 0, -4.62963, 100000, 0, 100000)}},  // homePlate
    {16, 73, {C(u"adj", 0, 4.62963, 0, 0, 100000)}},  // cube
    {17, 118, {C(u"adj1", 0, 4.62963, -50000, -kBound, kBound), C(u"adj2", 1, 4.62963, -50000, -kBound, kBound), K(u"adj3", 16667)}},  // wedgeRoundRectCallout
    {21, 34, {C(u"adj", 0, 4.62963, 0, 0, 50000)}},  // plaque
    {22, 74, {C(u"adj", 0, 4.62963, 0, 0, 50000)}},  // can
    {41, 105, {C(u"adj1", 1, 4.62963, 0, -kBound, kBound), C(u"adj2", 0, 4.62963, 0, -kBound, kBound), C(u"adj3", 3, 4.62963, 0, -kBound, kBound), C(u"adj4", 2, 4.62963, 0, -kBound, kBound)}},  // callout1
    {42, 106, {C(u"adj1", 1, 4.62963, 0, -kBound, kBound), C(u"adj2", 0, 4.62963, 0, -kBound, kBound), C(u"adj3", 3, 4.62963, 0, -kBound, kBound), C(u"adj4", 2, 4.62963, 0, -kBound, kBound), C(u"adj5", 5, 4.62963, 0, -kBound, kBound), C(u"adj6", 4, 4.62963, 0, -kBound, kBound)}},  // callout2
    {43, 107, {C(u"adj1", 1, 4.62963, 0, -kBound, kBound), C(u"adj2", 0, 4.62963, 0, -kBound, kBound), C(u"adj3", 3, 4.62963, 0, -kBound, kBound), C(u"adj4", 2, 4.62963, 0, -kBound, kBound), C(u"adj5", 5, 4.62963, 0, -kBound, kBound), C(u"adj6", 4, 4.62963, 0, -kBound, kBound), C(u"adj7", 7, 4.62963, 0, -kBound, kBound), C(u"adj8", 6, 4.62963, 0, -kBound, kBound)}},  // callout3
    {44, 108, {C(u"adj1", 3, 4.62963, 0, -kBound, kBound), C(u"adj2", 2, 4.62963, 0, -kBound, kBound), C(u"adj3", 1, 4.62963, 0, -kBound, kBound), C(u"adj4", 0, 4.62963, 0, -kBound, kBound)}},  // accentCallout1
    {45, 109, {C(u"adj1", 5, 4.62963, 0, -kBound, kBound), C(u"adj2", 4, 4.62963, 0, -kBound, kBound), C(u"adj3", 3, 4.62963, 0, -kBound, kBound), C(u"adj4", 2, 4.62963, 0, -kBound, kBound), C(u"adj5", 1, 4.62963, 0, -kBound, kBound), C(u"adj6", 0, 4.62963, 0, -kBound, kBound)}},  // accentCallout2
    {46, 110, {C(u"adj1", 7, 4.62963, 0, -kBound, kBound), C(u"adj2", 6, 4.62963, 0, -kBound, kBound), C(u"adj3", 5, 4.62963, 0, -kBound, kBound), C(u"adj4", 4, 4.62963, 0, -kBound, kBound), C(u"adj5", 3, 4.62963, 0, -kBound, kBound), C(u"adj6", 2, 4.62963, 0, -kBound, kBound), C(u"adj7", 1, 4.62963, 0, -kBound, kBound), C(u"adj8", 0, 4.62963, 0, -kBound, kBound)}},  // accentCallout3
    {47, 111, {C(u"adj1", 1, 4.62963, 0, -kBound, kBound), C(u"adj2", 0, 4.62963, 0, -kBound, kBound), C(u"adj3", 3, 4.62963, 0, -kBound, kBound), C(u"adj4", 2, 4.62963, 0, -kBound, kBound)}},  // borderCallout1
    {48, 112, {C(u"adj1", 1, 4.62963, 0, -kBound, kBound), C(u"adj2", 0, 4.62963, 0, -kBound, kBound), C(u"adj3", 3, 4.62963, 0, -kBound, kBound), C(u"adj4", 2, 4.62963, 0, -kBound, kBound), C(u"adj5", 5, 4.62963, 0, -kBound, kBound), C(u"adj6", 4, 4.62963, 0, -kBound, kBound)}},  // borderCallout2
    {49, 113, {C(u"adj1", 1, 4.62963, 0, -kBound, kBound), C(u"adj2", 0, 4.62963, 0, -kBound, kBound), C(u"adj3", 3, 4.62963, 0, -kBound, kBound), C(u"adj4", 2, 4.62963, 0, -kBound, kBound), C(u"adj5", 5, 4.62963, 0, -kBound, kBound), C(u"adj6", 4, 4.62963, 0, -kBound, kBound), C(u"adj7", 7, 4.62963, 0, -kBound, kBound), C(u"adj8", 6, 4.62963, 0, -kBound, kBound)}},  // borderCallout3
    {50, 114, {C(u"adj1", 3, 4.62963, 0, -kBound, kBound), C(u"adj2", 2, 4.62963, 0, -kBound, kBound), C(u"adj3", 1, 4.62963, 0, -kBound, kBound), C(u"adj4", 0, 4.62963, 0, -kBound, kBound)}},  // accentBorderCallout1
    {51, 115, {C(u"adj1", 5, 4.62963, 0, -kBound, kBound), C(u"adj2", 4, 4.62963, 0, -kBound, kBound), C(u"adj3", 3, 4.62963, 0, -kBound, kBound), C(u"adj4", 2, 4.62963, 0, -kBound, kBound), C(u"adj5", 1, 4.62963, 0, -kBound, kBound), C(u"adj6", 0, 4.62963, 0, -kBound, kBound)}},  // accentBorderCallout2
    {52, 116, {C(u"adj1", 7, 4.62963, 0, -kBound, kBound), C(u"adj2", 6, 4.62963, 0, -kBound, kBound), C(u"adj3", 5, 4.62963, 0, -kBound, kBound), C(u"adj4", 4, 4.62963, 0, -kBound, kBound), C(u"adj5", 3, 4.62963, 0, -kBound, kBound), C(u"adj6", 2, 4.62963, 0, -kBound, kBound), C(u"adj7", 1, 4.62963, 0, -kBound, kBound), C(u"adj8", 0, 4.62963, 0, -kBound, kBound)}},  // accentBorderCallout3
    {53, 122, {C(u"adj1", 1, 4.629583, 0, 0, 33333), C(u"adj2", 0, -9.259259, 100000, 25000, 75000)}},  // ribbon
    {54, 123, {C(u"adj1", 1, -4.629583, 99999, 0, 33333), C(u"adj2", 0, -9.259259, 100000, 25000, 75000)}},  // ribbon2
    {55, 38, {C(u"adj", 0, -4.62963, 100000, 0, 100000)}},  // chevron
    {58, 20, {C(u"adj", 0, -4.62963, 50000, 0, 50000)}},  // star8
    {59, 23, {C(u"adj", 0, -4.62963, 50000, 0, 50000)}},  // star16
    {60, 25, {C(u"adj", 0, -4.62963, 50000, 0, 50000)}},  // star32
    {61, 117, {C(u"adj1", 0, 4.62963, -50000, -kBound, kBound), C(u"adj2", 1, 4.62963, -50000, -kBound, kBound)}},  // wedgeRectCallout
    {62, 118, {C(u"adj1", 0, 4.62963, -50000, -kBound, kBound), C(u"adj2", 1, 4.62963, -50000, -kBound, kBound), K(u"adj3", 16667)}},  // wedgeRoundRectCallout
    {63, 119, {C(u"adj1", 0, 4.62963, -50000, -kBound, kBound), C(u"adj2", 1, 4.62963, -50000, -kBound, kBound)}},  // wedgeEllipseCallout
    {64, 129, {C(u"adj1", 0, 4.629738, 0, 0, 20644), C(u"adj2", 1, 4.62963, -50000, -10000, 10000)}},  // wave
    {65, 82, {C(u"adj", 0, -4.62963, 100000, 0, 50000)}},  // foldedCorner
    {66, 45, {C(u"adj1", 1, -9.259259, 100000, 0, 100000), C(u"adj2", 0, 4.62963, 0, 0, 100000)}},  // leftArrow
    {67, 47, {C(u"adj1", 1, -9.259259, 100000, 0, 100000), C(u"adj2", 0, -4.62963, 100000, 0, 100000)}},  // downArrow
    {68, 46, {C(u"adj1", 1, -9.361543, 100000, 0, 100000), C(u"adj2", 0, 4.62963, 0, 0, 100000)}},  // upArrow
    {69, 51, {C(u"adj1", 1, -9.259259, 100000, 0, 100000), C(u"adj2", 0, 4.62963, 0, 0, 50000)}},  // leftRightArrow
    {70, 52, {C(u"adj1", 0, -9.259259, 100000, 0, 100000), C(u"adj2", 1, 4.62963, 0, 0, 50000)}},  // upDownArrow
    {77, 56, {C(u"adj1", 3, -9.259259, 100000, 0, 50000), C(u"adj2", 1, -4.62963, 50000, 12500, 50000), C(u"adj3", 2, 4.629583, 0, 0, 33333), C(u"adj4", 0, -4.629611, 99999.6, 0, 83333)}},  // leftArrowCallout
    {78, 57, {C(u"adj1", 3, -9.259259, 100000, 0, 50000), C(u"adj2", 1, -4.62963, 50000, 12500, 50000), C(u"adj3", 2, -4.704728, 101622.131263, 0, 33333), C(u"adj4", 0, 4.629611, 0, 0, 83333)}},  // rightArrowCallout
    {79, 58, {C(u"adj1", 3, -9.259259, 100000, 0, 50000), C(u"adj2", 1, -4.62963, 50000, 12500, 50000), C(u"adj3", 2, 4.629583, 0, 0, 33333), C(u"adj4", 0, -4.629611, 99999.6, 0, 83333)}},  // upArrowCallout
    {80, 59, {C(u"adj1", 3, -9.259259, 100000, 0, 50000), C(u"adj2", 1, -4.62963, 50000, 12500, 50000), C(u"adj3", 2, -4.635378, 100082.436796, 0, 33333), C(u"adj4", 0, 4.629611, 0, 0, 83333)}},  // downArrowCallout
    {81, 60, {C(u"adj1", 3, -9.259259, 100000, 0, 50000), C(u"adj2", 1, -4.62963, 50000, 12500, 50000), C(u"adj3", 2, 4.62963, 0, 0, 25000), C(u"adj4", 0, -9.259259, 100000, 0, 75000)}},  // leftRightArrowCallout
    {82, 61, {C(u"adj1", 3, -9.259259, 100000, 0, 50000), C(u"adj2", 1, -4.62963, 50000, 12500, 50000), C(u"adj3", 2, 4.62963, 0, 0, 25000), C(u"adj4", 0, -9.259259, 100000, 0, 75000)}},  // upDownArrowCallout
    {84, 83, {C(u"adj", 0, 4.62963, 0, 0, 50000)}},  // bevel
    {85, 90, {C(u"adj", 0, 4.62963, 0, 0, 50000)}},  // leftBracket
    {86, 91, {C(u"adj", 0, 4.62963, 0, 0, 50000)}},  // rightBracket
    {87, 92, {C(u"adj1", 0, 4.62963, 0, 0, 25000), C(u"adj2", 1, 4.629583, 0.5, 16667, 83333)}},  // leftBrace
    {88, 93, {C(u"adj1", 0, 4.62963, 0, 0, 25000), C(u"adj2", 1, 4.629583, 0.5, 16667, 83333)}},  // rightBrace
    {92, 24, {C(u"adj", 0, -4.62963, 50000, 0, 50000)}},  // star24
    {94, 49, {C(u"adj1", 1, -9.259259, 100000, 0, 100000), C(u"adj2", 0, -4.62963, 100000, 0, 100000)}},  // notchedRightArrow
    {96, 79, {C(u"adj", 0, 4.629851, -76461.985075, -4653, 4653)}},  // smileyFace
    {97, 127, {C(u"adj", 0, 4.62963, 0, 0, 25000)}},  // verticalScroll
    {98, 128, {C(u"adj", 0, 4.62963, 0, 0, 25000)}},  // horizontalScroll
    {106, 120, {C(u"adj1", 0, 4.62963, -50000, -kBound, kBound), C(u"adj2", 1, 4.62963, -50000, -kBound, kBound)}},  // cloudCallout
    {107, 124, {C(u"adj1", 1, 4.630418, -2.127322, 12500, 41667), C(u"adj2", 0, -9.259266, 100000.018532, 25037, 75000), C(u"adj3", 2, -4.62963, 100000, 3125, 25000)}},  // ellipseRibbon
    {108, 125, {C(u"adj1", 1, -4.629683, 100001, 12500, 41667), C(u"adj2", 0, -9.259266, 100000.018532, 25037, 75000), C(u"adj3", 2, 4.62963, 0, 3125, 25000)}},  // ellipseRibbon2
    {178, 105, {C(u"adj1", 1, 4.62963, 0, -kBound, kBound), C(u"adj2", 0, 4.62963, 0, -kBound, kBound), C(u"adj3", 3, 4.62963, 0, -kBound, kBound), C(u"adj4", 2, 4.62963, 0, -kBound, kBound)}},  // callout1
    {179, 108, {C(u"adj1", 3, 4.62963, 0, -kBound, kBound), C(u"adj2", 2, 4.62963, 0, -kBound, kBound), C(u"adj3", 1, 4.62963, 0, -kBound, kBound), C(u"adj4", 0, 4.62963, 0, -kBound, kBound)}},  // accentCallout1
    {180, 111, {C(u"adj1", 1, 4.62963, 0, -kBound, kBound), C(u"adj2", 0, 4.62963, 0, -kBound, kBound), C(u"adj3", 3, 4.62963, 0, -kBound, kBound), C(u"adj4", 2, 4.62963, 0, -kBound, kBound)}},  // borderCallout1
    {181, 114, {C(u"adj1", 3, 4.62963, 0, -kBound, kBound), C(u"adj2", 2, 4.62963, 0, -kBound, kBound), C(u"adj3", 1, 4.62963, 0, -kBound, kBound), C(u"adj4", 0, 4.62963, 0, -kBound, kBound)}},  // accentBorderCallout1
    {183, 77, {C(u"adj", 0, 4.62963, 0, 12500, 46875)}},  // sun
    {184, 78, {C(u"adj", 0, 4.62963, 0, 0, 87500)}},  // moon
    {185, 94, {C(u"adj", 0, 4.62963, 0, 0, 50000)}},  // bracketPair
    {186, 95, {C(u"adj", 0, 4.62963, 0, 0, 25000)}},  // bracePair
    {187, 16, {C(u"adj", 0, -4.62963, 50000, 0, 50000)}},  // star4
    {188, 130, {C(u"adj1", 0, 4.62963, 0, 0, 10319), C(u"adj2", 1, 4.62963, -50000, -10000, 10000)}},  // doubleWave
};
// Here 0.216 is 21600 / 100000, and the bounds are editor units. The rightArrow guides adj1 50000
// and adj2 25000 give 5400 at index 1 and 16200 at index 0. Under a negative scale the bounds swap
// ends: foldedCorner turns 0 into 21600 and 50000 into 10800, hence its range of 10800 to 21600.
// The guide scale is finer than the editor's, so reading can merge neighbours: 16667 and 16668 in
// roundRect both become 3600, which is written as 16667. A row changed here usually needs its
// partner in kP2x changed with it.
const Row kX2p[] = {
    {3, 5, {C(u"adj", 0, 0.216, 0, 0, 21600)}},  // triangle
    {7, 7, {C(u"adj", 0, 0.216, 0, 0, 21600)}},  // parallelogram
    {11, 9, {C(u"adj", 0, 0.216, 0, 0, 10800)}},  // hexagon
    {13, 10, {C(u"adj", 0, 0.216, 0, 0, 10800)}},  // octagon
    {16, 187, {C(u"adj", 0, -0.216, 10800, 0, 10800)}},  // star4
    {20, 58, {C(u"adj", 0, -0.216, 10800, 0, 10800)}},  // star8
    {23, 59, {C(u"adj", 0, -0.216, 10800, 0, 10800)}},  // star16
    {24, 92, {C(u"adj", 0, -0.216, 10800, 0, 10800)}},  // star24
    {25, 60, {C(u"adj", 0, -0.216, 10800, 0, 10800)}},  // star32
    {26, 2, {C(u"adj", 0, 0.216, 0, 0, 10800)}},  // roundRect
    {34, 21, {C(u"adj", 0, 0.216, 0, 0, 10800)}},  // plaque
    {37, 15, {C(u"adj", 0, -0.216, 21600, 0, 21600)}},  // homePlate
    {38, 55, {C(u"adj", 0, -0.216, 21600, 0, 21600)}},  // chevron
    {44, 13, {C(u"adj1", 1, -0.108, 10800, 0, 10800), C(u"adj2", 0, -0.216, 21600, 0, 21600)}},  // rightArrow
    {45, 66, {C(u"adj1", 1, -0.108, 10800, 0, 10800), C(u"adj2", 0, 0.216, 0, 0, 21600)}},  // leftArrow
    {46, 68, {C(u"adj1", 1, -0.10682, 10682, 0, 10682), C(u"adj2", 0, 0.216, 0, 0, 21600)}},  // upArrow
    {47, 67, {C(u"adj1", 1, -0.108, 10800, 0, 10800), C(u"adj2", 0, -0.216, 21600, 0, 21600)}},  // downArrow
    {49, 94, {C(u"adj1", 1, -0.108, 10800, 0, 10800), C(u"adj2", 0, -0.216, 21600, 0, 21600)}},  // notchedRightArrow
    {51, 69, {C(u"adj1", 1, -0.108, 10800, 0, 10800), C(u"adj2", 0, 0.216, 0, 0, 10800)}},  // leftRightArrow
    {52, 70, {C(u"adj1", 0, -0.108, 10800, 0, 10800), C(u"adj2", 1, 0.216, 0, 0, 10800)}},  // upDownArrow
    {56, 77, {C(u"adj1", 3, -0.108, 10800, 5400, 10800), C(u"adj2", 1, -0.216, 10800, 0, 8100), C(u"adj3", 2, 0.216002, 0, 0, 7200), C(u"adj4", 0, -0.216001, 21600, 3600, 21600)}},  // leftArrowCallout
    {57, 78, {C(u"adj1", 3, -0.108, 10800, 5400, 10800), C(u"adj2", 1, -0.216, 10800, 0, 8100), C(u"adj3", 2, -0.212552, 21600, 14515, 21600), C(u"adj4", 0, 0.216001, 0, 0, 18000)}},  // rightArrowCallout
    {58, 79, {C(u"adj1", 3, -0.108, 10800, 5400, 10800), C(u"adj2", 1, -0.216, 10800, 0, 8100), C(u"adj3", 2, 0.216002, 0, 0, 7200), C(u"adj4", 0, -0.216001, 21600, 3600, 21600)}},  // upArrowCallout
    {59, 80, {C(u"adj1", 3, -0.108, 10800, 5400, 10800), C(u"adj2", 1, -0.216, 10800, 0, 8100), C(u"adj3", 2, -0.215732, 21591, 14400, 21591), C(u"adj4", 0, 0.216001, 0, 0, 18000)}},  // downArrowCallout
    {60, 81, {C(u"adj1", 3, -0.108, 10800, 5400, 10800), C(u"adj2", 1, -0.216, 10800, 0, 8100), C(u"adj3", 2, 0.216, 0, 0, 5400), C(u"adj4", 0, -0.108, 10800, 2700, 10800)}},  // leftRightArrowCallout
    {61, 82, {C(u"adj1", 3, -0.108, 10800, 5400, 10800), C(u"adj2", 1, -0.216, 10800, 0, 8100), C(u"adj3", 2, 0.216, 0, 0, 5400), C(u"adj4", 0, -0.108, 10800, 2700, 10800)}},  // upDownArrowCallout
    {73, 16, {C(u"adj", 0, 0.216, 0, 0, 21600)}},  // cube
    {74, 22, {C(u"adj", 0, 0.216, 0, 0, 10800)}},  // can
    {77, 183, {C(u"adj", 0, 0.216, 0, 2700, 10125)}},  // sun
    {78, 184, {C(u"adj", 0, 0.216, 0, 0, 18900)}},  // moon
    {79, 96, {C(u"adj", 0, 0.21599, 16515, 15510, 17520)}},  // smileyFace
    {82, 65, {C(u"adj", 0, -0.216, 21600, 10800, 21600)}},  // foldedCorner
    {83, 84, {C(u"adj", 0, 0.216, 0, 0, 10800)}},  // bevel
    {90, 85, {C(u"adj", 0, 0.216, 0, 0, 10800)}},  // leftBracket
    {91, 86, {C(u"adj", 0, 0.216, 0, 0, 10800)}},  // rightBracket
    {92, 87, {C(u"adj1", 0, 0.216, 0, 0, 5400), C(u"adj2", 1, 0.216002, -0.108001, 3600, 18000)}},  // leftBrace
    {93, 88, {C(u"adj1", 0, 0.216, 0, 0, 5400), C(u"adj2", 1, 0.216002, -0.108001, 3600, 18000)}},  // rightBrace
    {94, 185, {C(u"adj", 0, 0.216, 0, 0, 10800)}},  // bracketPair
    {95, 186, {C(u"adj", 0, 0.216, 0, 0, 5400)}},  // bracePair
    {105, 41, {C(u"adj1", 1, 0.216, 0, -kBound, kBound), C(u"adj2", 0, 0.216, 0, -kBound, kBound), C(u"adj3", 3, 0.216, 0, -kBound, kBound), C(u"adj4", 2, 0.216, 0, -kBound, kBound)}},  // callout1
    {106, 42, {C(u"adj1", 1, 0.216, 0, -kBound, kBound), C(u"adj2", 0, 0.216, 0, -kBound, kBound), C(u"adj3", 3, 0.216, 0, -kBound, kBound), C(u"adj4", 2, 0.216, 0, -kBound, kBound), C(u"adj5", 5, 0.216, 0, -kBound, kBound), C(u"adj6", 4, 0.216, 0, -kBound, kBound)}},  // callout2
    {107, 43, {C(u"adj1", 1, 0.216, 0, -kBound, kBound), C(u"adj2", 0, 0.216, 0, -kBound, kBound), C(u"adj3", 3, 0.216, 0, -kBound, kBound), C(u"adj4", 2, 0.216, 0, -kBound, kBound), C(u"adj5", 5, 0.216, 0, -kBound, kBound), C(u"adj6", 4, 0.216, 0, -kBound, kBound), C(u"adj7", 7, 0.216, 0, -kBound, kBound), C(u"adj8", 6, 0.216, 0, -kBound, kBound)}},  // callout3
    {108, 44, {C(u"adj1", 3, 0.216, 0, -kBound, kBound), C(u"adj2", 2, 0.216, 0, -kBound, kBound), C(u"adj3", 1, 0.216, 0, -kBound, kBound), C(u"adj4", 0, 0.216, 0, -kBound, kBound)}},  // accentCallout1
    {109, 45, {C(u"adj1", 5, 0.216, 0, -kBound, kBound), C(u"adj2", 4, 0.216, 0, -kBound, kBound), C(u"adj3", 3, 0.216, 0, -kBound, kBound), C(u"adj4", 2, 0.216, 0, -kBound, kBound), C(u"adj5", 1, 0.216, 0, -kBound, kBound), C(u"adj6", 0, 0.216, 0, -kBound, kBound)}},  // accentCallout2
    {110, 46, {C(u"adj1", 7, 0.216, 0, -kBound, kBound), C(u"adj2", 6, 0.216, 0, -kBound, kBound), C(u"adj3", 5, 0.216, 0, -kBound, kBound), C(u"adj4", 4, 0.216, 0, -kBound, kBound), C(u"adj5", 3, 0.216, 0, -kBound, kBound), C(u"adj6", 2, 0.216, 0, -kBound, kBound), C(u"adj7", 1, 0.216, 0, -kBound, kBound), C(u"adj8", 0, 0.216, 0, -kBound, kBound)}},  // accentCallout3
    {111, 47, {C(u"adj1", 1, 0.216, 0, -kBound, kBound), C(u"adj2", 0, 0.216, 0, -kBound, kBound), C(u"adj3", 3, 0.216, 0, -kBound, kBound), C(u"adj4", 2, 0.216, 0, -kBound, kBound)}},  // borderCallout1
    {112, 48, {C(u"adj1", 1, 0.216, 0, -kBound, kBound), C(u"adj2", 0, 0.216, 0, -kBound, kBound), C(u"adj3", 3, 0.216, 0, -kBound, kBound), C(u"adj4", 2, 0.216, 0, -kBound, kBound), C(u"adj5", 5, 0.216, 0, -kBound, kBound), C(u"adj6", 4, 0.216, 0, -kBound, kBound)}},  // borderCallout2
    {113, 49, {C(u"adj1", 1, 0.216, 0, -kBound, kBound), C(u"adj2", 0, 0.216, 0, -kBound, kBound), C(u"adj3", 3, 0.216, 0, -kBound, kBound), C(u"adj4", 2, 0.216, 0, -kBound, kBound), C(u"adj5", 5, 0.216, 0, -kBound, kBound), C(u"adj6", 4, 0.216, 0, -kBound, kBound), C(u"adj7", 7, 0.216, 0, -kBound, kBound), C(u"adj8", 6, 0.216, 0, -kBound, kBound)}},  // borderCallout3
    {114, 50, {C(u"adj1", 3, 0.216, 0, -kBound, kBound), C(u"adj2", 2, 0.216, 0, -kBound, kBound), C(u"adj3", 1, 0.216, 0, -kBound, kBound), C(u"adj4", 0, 0.216, 0, -kBound, kBound)}},  // accentBorderCallout1
    {115, 51, {C(u"adj1", 5, 0.216, 0, -kBound, kBound), C(u"adj2", 4, 0.216, 0, -kBound, kBound), C(u"adj3", 3, 0.216, 0, -kBound, kBound), C(u"adj4", 2, 0.216, 0, -kBound, kBound), C(u"adj5", 1, 0.216, 0, -kBound, kBound), C(u"adj6", 0, 0.216, 0, -kBound, kBound)}},  // accentBorderCallout2
    {116, 52, {C(u"adj1", 7, 0.216, 0, -kBound, kBound), C(u"adj2", 6, 0.216, 0, -kBound, kBound), C(u"adj3", 5, 0.216, 0, -kBound, kBound), C(u"adj4", 4, 0.216, 0, -kBound, kBound), C(u"adj5", 3, 0.216, 0, -kBound, kBound), C(u"adj6", 2, 0.216, 0, -kBound, kBound), C(u"adj7", 1, 0.216, 0, -kBound, kBound), C(u"adj8", 0, 0.216, 0, -kBound, kBound)}},  // accentBorderCallout3
    {117, 61, {C(u"adj1", 0, 0.21679, 10800, -kBound, kBound), C(u"adj2", 1, 0.216, 10800, -kBound, kBound)}},  // wedgeRectCallout
    {118, 17, {C(u"adj1", 0, 0.216, 10800, -kBound, kBound), C(u"adj2", 1, 0.216, 10800, -kBound, kBound)}},  // wedgeRoundRectCallout
    {119, 63, {C(u"adj1", 0, 0.216, 10800, -kBound, kBound), C(u"adj2", 1, 0.216, 10800, -kBound, kBound)}},  // wedgeEllipseCallout
    {120, 106, {C(u"adj1", 0, 0.21679, 10800, -kBound, kBound), C(u"adj2", 1, 0.216, 10800, -kBound, kBound)}},  // cloudCallout
    {122, 53, {C(u"adj1", 1, 0.216, 0, 0, 7200), C(u"adj2", 0, -0.108, 10800, 2700, 8100)}},  // ribbon
    {123, 54, {C(u"adj1", 1, -0.216002, 21600, 14400, 21600), C(u"adj2", 0, -0.108, 10800, 2700, 8100)}},  // ribbon2
    {124, 107, {C(u"adj1", 1, 0.215963, 0.459423, 2700, 8999), C(u"adj2", 0, -0.108, 10799.993996, 2700, 8096), C(u"adj3", 2, -0.216, 21600, 16200, 20925)}},  // ellipseRibbon
    {125, 108, {C(u"adj1", 1, -0.215998, 21599.969143, 12600, 18900), C(u"adj2", 0, -0.108, 10799.993996, 2700, 8096), C(u"adj3", 2, 0.216, 0, 675, 5400)}},  // ellipseRibbon2
    {127, 97, {C(u"adj", 0, 0.216, 0, 0, 5400)}},  // verticalScroll
    {128, 98, {C(u"adj", 0, 0.216, 0, 0, 5400)}},  // horizontalScroll
    {129, 64, {C(u"adj1", 0, 0.215995, 0, 0, 4459), C(u"adj2", 1, 0.216, 10800, 8640, 12960)}},  // wave
    {130, 188, {C(u"adj1", 0, 0.216, 0, 0, 2229), C(u"adj2", 1, 0.216, 10800, 8640, 12960)}},  // doubleWave
    {131, 11, {C(u"adj", 0, 0.216, 0, 0, 10800)}},  // plus
};

// The shapes of a table, not yet referenced (the map takes the first reference of each).
template <typename CalcClass, std::size_t N>
std::map<std::int32_t, SHAPE*> Shapes(const Row (&rows)[N]) {
  // Plain pointers that own nothing. The caller has to hand the result to a MAP, whose ShapeRef
  // entries take the shapes over; a result that is simply dropped would leak them.
  std::map<std::int32_t, SHAPE*> shapes;
  for (const Row& row : rows) {
    // A fresh list for each row. CreateShape copies the shared pointers into the shape, so the
    // converters outlive this local list.
    ConverterList list;
    for (const Item& item : row.converters) {
      // get_if gives null when the variant holds the other alternative, so this test both picks
      // the branch and yields the record. CalcClass fixes the direction here, and both converter
      // classes take the same arguments because they inherit the BCalc constructor.
      if (const Calc* c = std::get_if<Calc>(&item))
        list.push_back(std::make_shared<CalcClass>(c->name, c->index, c->scale, c->offset, c->min, c->max));
      else {
        // With two alternatives in the variant this one must be a Const, so std::get cannot throw.
        // It becomes a p2x::CONSTANT whatever CalcClass is, and that converter appends a guide; K
        // entries therefore belong in kP2x, and kX2p has none.
        const Const& k = std::get<Const>(item);
        list.push_back(std::make_shared<p2x::CONSTANT>(k.name, k.value));
      }
    }
    // For a new key operator[] inserts a null pointer, so slot is either null or the shape of an
    // earlier row. Holding a reference lets the replacement below work without a second lookup.
    SHAPE*& slot = shapes[row.key];
    // A plain delete fits only because no reference has been taken at this point; once a MAP holds
    // a shape, its lifetime belongs to the reference count. Deleting null does nothing, which is
    // the case for each row now, as the keys within each table are distinct.
    delete slot;  // a repeated key replaces the earlier shape
    slot = CreateShape(row.target, list);
  }
  // Returns the shapes ordered by key, whatever the order of the rows, so rows may be added
  // anywhere in a table.
  return shapes;
}

}  // namespace

// Find(13) on this map gives a shape with target 44 and two converters. A type with no row, such
// as 1, gives a null ShapeRef, which a caller must test before using it.
const MAP& p2x::theMap() {
  // A static local is built on the first call, and the language makes other threads wait until it
  // is complete, so no lock is needed here. The class and the table must be paired by hand: Shapes
  // would accept x2p::CALCULATED with kP2x just as well, and the converters would then look for
  // guides instead of writing them.
  static const MAP map(Shapes<p2x::CALCULATED>(kP2x));
  return map;
}

// The way back, keyed by preset ordinal: Find(44) gives target 13. The numbers of the two maps
// overlap without meaning the same shape, as 13 is rightArrow in the other map and octagon in this
// one.
const MAP& x2p::theMap() {
  // Built apart from the p2x map, so a program that only reads does not build the other one. The
  // converters fill slots and do not lengthen the list: the item must already hold enough adjust
  // values before Apply, eight for callout3, whose indexes run from 0 to 7.
  static const MAP map(Shapes<x2p::CALCULATED>(kX2p));
  return map;
}

}  // namespace dgxio::cnv
