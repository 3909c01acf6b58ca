// Generated from the catalogue transcription by a one-off script; edit with care: every text is
// written out by the shape-type writer exactly as it stands, and formula order fixes every @n.
#include "platform/drawing/vml/VmlShapeTypes.h"

namespace drawing::vml {
namespace {

// Builds a constant table of VML shape-type definitions from text and hands it out as one span.
// Each record is assembled bottom up: attribute rows, then item lists that wrap the formula and
// handle rows, then child elements, then a row of kRecords pairing a number with its attributes
// and children. Formulas have no names, so a row's place in its list is the n of every @n that
// reads it, in later formulas, path, text boxes, sites and handle ranges; #n reads the adj list by
// position. The miter stroke row declared here is shared by many records.
constexpr Attribute kStrokeMiter[] = {{"joinstyle", "miter"}};
// 4
constexpr Attribute kA4[] = {{"id", "_x0000_t4"}, {"coordsize", "21600,21600"}, {"o:spt", "4"}, {"path", "m10800,l,10800,10800,21600,21600,10800xe"}};
// The text box corners sit halfway along the sloping sides: (5400,5400) is the midpoint between
// (10800,0) and (0,10800). A larger box would push text corners outside the outline. Connection
// type rect needs no list of sites, because it stands for the middles of the four sides of the
// bounds, and here those are the four points of the diamond.
constexpr Attribute kA4_1[] = {{"textboxrect", "5400,5400,16200,16200"}, {"gradientshapeok", "t"}, {"o:connecttype", "rect"}};
// A child has four slots: element name, its own attributes, the name of a repeated inner element,
// and the list of those elements. Stroke and path carry only attributes, so their last two slots
// are empty. The order in this list is the order of the children in the record.
constexpr Child kC4[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA4_1, {}, {}}};
// 5
constexpr Attribute kA5[] = {{"id", "_x0000_t5"}, {"coordsize", "21600,21600"}, {"o:spt", "5"}, {"adj", "10800"}, {"path", "m@0,l,21600r21600,xe"}};
// The path is a triangle with its apex at (@0,0) over the base from (0,21600) to (21600,21600). @1
// and @2 are the x of the middles of the two slanted sides. With the default 10800, @1 is
// 10800*1/2 = 5400 and @2 is 5400+10800-0 = 16200, since sum adds its first two values and
// subtracts the third.
constexpr Attribute kF5[][1] = {{{"eqn", "val #0"}}, {{"eqn", "prod #0 1 2"}}, {{"eqn", "sum @1 10800 0"}}};
// This list, not the array it points into, fixes the numbering of the formulas. Inserting a row in
// the middle shifts every later @n, so the path, the site list, the handle ranges and the later
// formulas of the same shape must be renumbered together with it.
constexpr Item kI5_1[] = {{kF5[0]}, {kF5[1]}, {kF5[2]}};
// The rectangles follow the apex from left to right. For the first three, at y 10800 the triangle
// is 10800 wide and starts at half the apex x: apex 0 gives 0 to 10800, apex 10800 gives 5400 to
// 16200, apex 21600 gives 10800 to 21600. The last three do the same at y 7200, where the width is
// 7200 and the start is two thirds of the apex x.
constexpr Attribute kA5_2[] = {{"textboxrect", "0,10800,10800,18000;5400,10800,16200,18000;10800,10800,21600,18000;0,7200,7200,21600;7200,7200,14400,21600;14400,7200,21600,21600"}, {"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@0,0;@1,10800;0,21600;10800,21600;21600,21600;@2,10800"}};
// The x of the handle is bound to adjust value 0, while its y is pinned to the top edge, so a drag
// changes one number. The range keeps the apex above the base; at 0 or 21600 the triangle becomes
// right-angled.
constexpr Attribute kH5_0[] = {{"position", "#0,topLeft"}, {"xrange", "0,21600"}};
constexpr Item kI5_3[] = {{kH5_0}};
// The formulas and handles children are the reverse of stroke and path: no attributes of their
// own, but an inner element name and a list. Each entry of the list becomes one v:f or v:h, in
// list order.
constexpr Child kC5[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI5_1}, {"v:path", kA5_2, {}, {}}, {"v:handles", {}, "v:h", kI5_3}};
// 6
constexpr Attribute kA6[] = {{"id", "_x0000_t6"}, {"coordsize", "21600,21600"}, {"o:spt", "6"}, {"path", "m,l,21600r21600,xe"}};
// The right angle is at the bottom left and the hypotenuse runs from (0,0) to (21600,21600), where
// x equals y. The top right corner of the text box, (12600,12600), therefore lies exactly on that
// side, and raising the top or widening the box would cross it. The last site, (10800,10800), is
// the middle of the hypotenuse.
constexpr Attribute kA6_1[] = {{"textboxrect", "1800,12600,12600,19800"}, {"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "0,0;0,10800;0,21600;10800,21600;21600,21600;10800,10800"}};
constexpr Child kC6[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA6_1, {}, {}}};
// 7
constexpr Attribute kA7[] = {{"id", "_x0000_t7"}, {"coordsize", "21600,21600"}, {"o:spt", "7"}, {"adj", "5400"}, {"path", "m@0,l,21600@1,21600,21600,xe"}};
// @1 to @5 give the bottom right corner and the middles of the sides: with 5400, @1 is 16200, @2
// is 2700, @3 is 18900, @4 is 13500 and @5 is 8100. @6 to @12 find where the vertical centre line
// meets the outline. Up to a slant of 10800 that is the top and bottom edge. At 16200, @7 is
// 21600*21600/16200/2 = 14400 and @8 is 7200, so the line meets the slanted sides at y 7200 and
// 14400.
constexpr Attribute kF7[][1] = {{{"eqn", "val #0"}}, {{"eqn", "sum width 0 #0"}}, {{"eqn", "prod #0 1 2"}}, {{"eqn", "sum width 0 @2"}}, {{"eqn", "mid #0 width"}}, {{"eqn", "mid @1 0"}}, {{"eqn", "prod height width #0"}}, {{"eqn", "prod @6 1 2"}}, {{"eqn", "sum height 0 @7"}}, {{"eqn", "prod width 1 2"}}, {{"eqn", "sum #0 0 @9"}}, {{"eqn", "if @10 @8 0"}}, {{"eqn", "if @10 @7 height"}}};
// The chain here is long: @11 and @12 read @10, @8 and @7, which read @9 and @6. A formula may
// read only those listed before it, so the rows can't be sorted by use or by operation without
// breaking the definition.
constexpr Item kI7_1[] = {{kF7[0]}, {kF7[1]}, {kF7[2]}, {kF7[3]}, {kF7[4]}, {kF7[5]}, {kF7[6]}, {kF7[7]}, {kF7[8]}, {kF7[9]}, {kF7[10]}, {kF7[11]}, {kF7[12]}};
// The rectangles shrink as the slant grows, down to the single point (10800,10800), which matches
// a slant of 21600 where the outline has collapsed to a diagonal through the centre. The second
// and fifth sites take their y from @11 and @12, so they stay on the outline when it no longer
// covers the middle of the top and bottom edges.
constexpr Attribute kA7_2[] = {{"textboxrect", "1800,1800,19800,19800;8100,8100,13500,13500;10800,10800,10800,10800"}, {"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@4,0;10800,@11;@3,10800;@5,21600;10800,@12;@2,10800"}};
constexpr Attribute kH7_0[] = {{"position", "#0,topLeft"}, {"xrange", "0,21600"}};
constexpr Item kI7_3[] = {{kH7_0}};
constexpr Child kC7[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI7_1}, {"v:path", kA7_2, {}, {}}, {"v:handles", {}, "v:h", kI7_3}};
// 9
constexpr Attribute kA9[] = {{"id", "_x0000_t9"}, {"coordsize", "21600,21600"}, {"o:spt", "9"}, {"adj", "5400"}, {"path", "m@0,l,10800@0,21600@1,21600,21600,10800@1,xe"}};
// @1 mirrors the adjust value across the width, so the hexagon stays symmetric: 5400 gives corners
// at x 5400 and 16200 on the top and bottom edges. The factor 2929/10000 is one minus the cosine
// of 45 degrees, the share of a radius that lies outside an inscribed corner.
constexpr Attribute kF9[][1] = {{{"eqn", "val #0"}}, {{"eqn", "sum width 0 #0"}}, {{"eqn", "sum height 0 #0"}}, {{"eqn", "prod @0 2929 10000"}}, {{"eqn", "sum width 0 @3"}}, {{"eqn", "sum height 0 @3"}}};
constexpr Item kI9_1[] = {{kF9[0]}, {kF9[1]}, {kF9[2]}, {kF9[3]}, {kF9[4]}, {kF9[5]}};
constexpr Attribute kA9_2[] = {{"textboxrect", "1800,1800,19800,19800;3600,3600,18000,18000;6300,6300,15300,15300"}, {"gradientshapeok", "t"}, {"o:connecttype", "rect"}};
// At the upper limit of 10800 the two corners on the top edge meet at the centre and the hexagon
// becomes a diamond. Beyond it @0 would pass @1 and the outline would cross itself. At 0 it is a
// plain rectangle.
constexpr Attribute kH9_0[] = {{"position", "#0,topLeft"}, {"xrange", "0,10800"}};
constexpr Item kI9_3[] = {{kH9_0}};
constexpr Child kC9[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI9_1}, {"v:path", kA9_2, {}, {}}, {"v:handles", {}, "v:h", kI9_3}};
// 10
constexpr Attribute kA10[] = {{"id", "_x0000_t10"}, {"coordsize", "21600,21600"}, {"o:spt", "10"}, {"adj", "6326"}, {"path", "m@0,l0@0,0@2@0,21600@1,21600,21600@2,21600@0@1,xe"}};
// The corner cut is the same along x and y. The default of 6326 makes the octagon nearly regular:
// a straight side is 21600-2*6326 = 8948 long and a cut corner 6326 times the square root of 2,
// about 8946. @6 to @9 hold the full and half sizes read by the site list.
constexpr Attribute kF10[][1] = {{{"eqn", "val #0"}}, {{"eqn", "sum width 0 #0"}}, {{"eqn", "sum height 0 #0"}}, {{"eqn", "prod @0 2929 10000"}}, {{"eqn", "sum width 0 @3"}}, {{"eqn", "sum height 0 @3"}}, {{"eqn", "val width"}}, {{"eqn", "val height"}}, {{"eqn", "prod width 1 2"}}, {{"eqn", "prod height 1 2"}}};
constexpr Item kI10_1[] = {{kF10[0]}, {kF10[1]}, {kF10[2]}, {kF10[3]}, {kF10[4]}, {kF10[5]}, {kF10[6]}, {kF10[7]}, {kF10[8]}, {kF10[9]}};
// The sites are written through width and height formulas and not as literals: @8,0 is the top
// middle, 0,@9 the left middle, @8,@7 the bottom middle and @6,@9 the right middle. The limo pair
// is VML's stretch point, here the centre of the coordinate space.
constexpr Attribute kA10_2[] = {{"limo", "10800,10800"}, {"textboxrect", "0,0,21600,21600;2700,2700,18900,18900;5400,5400,16200,16200"}, {"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@8,0;0,@9;@8,@7;@6,@9"}};
// The switch attribute counts by being present, which is why the parsed handle texts keep it as an
// optional and do not test its text. Dropping the pair changes the handle; the range stops at
// 10800, where opposite corner cuts meet in the middle of each side.
constexpr Attribute kH10_0[] = {{"position", "#0,topLeft"}, {"switch", ""}, {"xrange", "0,10800"}};
constexpr Item kI10_3[] = {{kH10_0}};
constexpr Child kC10[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI10_1}, {"v:path", kA10_2, {}, {}}, {"v:handles", {}, "v:h", kI10_3}};
// 11
constexpr Attribute kA11[] = {{"id", "_x0000_t11"}, {"coordsize", "21600,21600"}, {"o:spt", "11"}, {"adj", "5400"}, {"path", "m@0,l@0@0,0@0,0@2@0@2@0,21600@1,21600@1@2,21600@2,21600@0@1@0@1,xe"}};
// The outline visits twelve corners and uses the same cut on both axes, so the arms of the cross
// are @1-@0 wide: 16200-5400 = 10800 for the default. The inner corners are (@0,@0), (@0,@2),
// (@1,@2) and (@1,@0); changing one of the three formulas alone makes the arms uneven.
constexpr Attribute kF11[][1] = {{{"eqn", "val #0"}}, {{"eqn", "sum width 0 #0"}}, {{"eqn", "sum height 0 #0"}}, {{"eqn", "prod @0 2929 10000"}}, {{"eqn", "sum width 0 @3"}}, {{"eqn", "sum height 0 @3"}}, {{"eqn", "val width"}}, {{"eqn", "val height"}}, {{"eqn", "prod width 1 2"}}, {{"eqn", "prod height 1 2"}}};
constexpr Item kI11_1[] = {{kF11[0]}, {kF11[1]}, {kF11[2]}, {kF11[3]}, {kF11[4]}, {kF11[5]}, {kF11[6]}, {kF11[7]}, {kF11[8]}, {kF11[9]}};
// The three text boxes match cuts of 0, 5400 and 10800. With no cut the whole square is free; at
// 5400 the box is the central square between the inner corners; at 10800 the arms have no width
// left and the box shrinks to the centre point.
constexpr Attribute kA11_2[] = {{"limo", "10800,10800"}, {"textboxrect", "0,0,21600,21600;5400,5400,16200,16200;10800,10800,10800,10800"}, {"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@8,0;0,@9;@8,@7;@6,@9"}};
constexpr Attribute kH11_0[] = {{"position", "#0,topLeft"}, {"switch", ""}, {"xrange", "0,10800"}};
constexpr Item kI11_3[] = {{kH11_0}};
constexpr Child kC11[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI11_1}, {"v:path", kA11_2, {}, {}}, {"v:handles", {}, "v:h", kI11_3}};
// 13
constexpr Attribute kA13[] = {{"id", "_x0000_t13"}, {"coordsize", "21600,21600"}, {"o:spt", "13"}, {"adj", "16200,5400"}, {"path", "m@0,l@0@1,0@1,0@2@0@2@0,21600,21600,10800xe"}};
// @1 and @2 are the edges of the shaft and @0 is the base of the head. @5 and @6 find where the
// sloping head meets the line of the shaft edge. With 16200 and 5400 the head is 5400 long and
// half the shaft 5400 high, so @5 is 5400*5400/10800 = 2700 and @6 is 18900, the x of the head's
// slope at y 5400.
constexpr Attribute kF13[][1] = {{{"eqn", "val #0"}}, {{"eqn", "val #1"}}, {{"eqn", "sum height 0 #1"}}, {{"eqn", "sum 10800 0 #1"}}, {{"eqn", "sum width 0 #0"}}, {{"eqn", "prod @4 @3 10800"}}, {{"eqn", "sum width 0 @5"}}};
constexpr Item kI13_1[] = {{kF13[0]}, {kF13[1]}, {kF13[2]}, {kF13[3]}, {kF13[4]}, {kF13[5]}, {kF13[6]}};
// The text box runs past the base of the head to @6, the last x at which the full shaft height
// still fits inside the point. The connection angles pair with the sites by position: 270 belongs
// to the top, 180 to the left, 90 to the bottom and 0 to the tip, so both lists must keep the same
// length and order.
constexpr Attribute kA13_2[] = {{"textboxrect", "0,@1,@6,@2"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@0,0;0,10800;@0,21600;21600,10800"}, {"o:connectangles", "270,180,90,0"}};
// One handle drives two adjust values at once. The y limit of 10800 is the centre line, where the
// shaft has no thickness left; past it the upper and lower shaft edges would swap. The x range
// lets the head take anything from none to all of the width.
constexpr Attribute kH13_0[] = {{"position", "#0,#1"}, {"xrange", "0,21600"}, {"yrange", "0,10800"}};
constexpr Item kI13_3[] = {{kH13_0}};
constexpr Child kC13[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI13_1}, {"v:path", kA13_2, {}, {}}, {"v:handles", {}, "v:h", kI13_3}};
// 15
constexpr Attribute kA15[] = {{"id", "_x0000_t15"}, {"coordsize", "21600,21600"}, {"o:spt", "15"}, {"adj", "16200"}, {"path", "m@0,l,,,21600@0,21600,21600,10800xe"}};
// Skipped numbers in a path count as 0, so the commas after the line command stand for the point
// (0,0) followed by (0,21600). @1 is the middle of the top edge, which runs from 0 to the shoulder
// at @0: 16200 gives 8100.
constexpr Attribute kF15[][1] = {{{"eqn", "val #0"}}, {{"eqn", "prod #0 1 2"}}};
constexpr Item kI15_1[] = {{kF15[0]}, {kF15[1]}};
// The right edge of each text box lies halfway between shoulder and tip: shoulder 0 gives 10800,
// 10800 gives 16200 and 21600 gives 21600. At such an x the sloping sides have closed in by half,
// so the box suits text that does not fill its corners.
constexpr Attribute kA15_2[] = {{"textboxrect", "0,0,10800,21600;0,0,16200,21600;0,0,21600,21600"}, {"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@1,0;0,10800;@1,21600;21600,10800"}, {"o:connectangles", "270,180,90,0"}};
constexpr Attribute kH15_0[] = {{"position", "#0,topLeft"}, {"xrange", "0,21600"}};
constexpr Item kI15_3[] = {{kH15_0}};
constexpr Child kC15[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI15_1}, {"v:path", kA15_2, {}, {}}, {"v:handles", {}, "v:h", kI15_3}};
// 16
constexpr Attribute kA16[] = {{"id", "_x0000_t16"}, {"coordsize", "21600,21600"}, {"o:spt", "16"}, {"adj", "5400"}, {"path", "m@0,l0@0,,21600@1,21600,21600@2,21600,xem0@0nfl@1@0,21600,em@1@0nfl@1,21600e"}};
// @0 is the depth of the box seen from the front, cut off at the top and right. The path first
// fills and strokes the silhouette, then adds the inner edges as two open strokes marked nf, so
// that they are not filled a second time. @3 to @6 are edge middles: with 5400, @4 is 8100 for the
// front face and @6 is 13500 for the back edge.
constexpr Attribute kF16[][1] = {{{"eqn", "val #0"}}, {{"eqn", "sum width 0 #0"}}, {{"eqn", "sum height 0 #0"}}, {{"eqn", "mid height #0"}}, {{"eqn", "prod @1 1 2"}}, {{"eqn", "prod @2 1 2"}}, {{"eqn", "mid width #0"}}};
constexpr Item kI16_1[] = {{kF16[0]}, {kF16[1]}, {kF16[2]}, {kF16[3]}, {kF16[4]}, {kF16[5]}, {kF16[6]}};
// The text box is the front face alone, from (0,@0) to (@1,21600). There are six sites because the
// top has two: the back edge at y 0 and the front edge at y @0. Both carry the angle 270, and the
// right side repeats 0 in the same way.
constexpr Attribute kA16_2[] = {{"limo", "10800,10800"}, {"textboxrect", "0,@0,@1,21600"}, {"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@6,0;@4,@0;0,@3;@4,21600;@1,@3;21600,@5"}, {"o:connectangles", "270,270,180,90,0,0"}, {"o:extrusionok", "f"}};
// Here the roles of the axes are turned: x is pinned to the left edge and y carries the adjust
// value, so the limits are given as yrange. At 21600 the front face has neither width nor height
// left.
constexpr Attribute kH16_0[] = {{"position", "topLeft,#0"}, {"switch", ""}, {"yrange", "0,21600"}};
constexpr Item kI16_3[] = {{kH16_0}};
constexpr Attribute kA16_4[] = {{"v:ext", "view"}};
// The extra o:complex child comes last and carries only the v:ext attribute. The records that have
// such a child keep a separate row for it, so changing it for one shape does not affect the
// others.
constexpr Child kC16[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI16_1}, {"v:path", kA16_2, {}, {}}, {"v:handles", {}, "v:h", kI16_3}, {"o:complex", kA16_4, {}, {}}};
// 21
constexpr Attribute kA21[] = {{"id", "_x0000_t21"}, {"coordsize", "21600,21600"}, {"o:spt", "21"}, {"adj", "3600"}, {"path", "m@0,qy0@0l0@2qx@0,21600l@1,21600qy21600@2l21600@0qx@1,xe"}};
// Each corner is a quarter ellipse that starts vertically from (@0,0) and ends at (0,@0), so it
// bends inwards around the corner point itself. Writing qx in place of qy there would give an
// outward rounding. The factor 7071/10000 is the cosine of 45 degrees: with 3600, @3 is 2545.56,
// the middle of the inward arc.
constexpr Attribute kF21[][1] = {{{"eqn", "val #0"}}, {{"eqn", "sum width 0 #0"}}, {{"eqn", "sum height 0 #0"}}, {{"eqn", "prod @0 7071 10000"}}, {{"eqn", "sum width 0 @3"}}, {{"eqn", "sum height 0 @3"}}, {{"eqn", "val width"}}, {{"eqn", "val height"}}, {{"eqn", "prod width 1 2"}}, {{"eqn", "prod height 1 2"}}};
constexpr Item kI21_1[] = {{kF21[0]}, {kF21[1]}, {kF21[2]}, {kF21[3]}, {kF21[4]}, {kF21[5]}, {kF21[6]}, {kF21[7]}, {kF21[8]}, {kF21[9]}};
// The text box corners touch the middles of the four inward arcs, about (2546,2546) for the
// default. Arcs and text box both grow from @0, so the box stays clear of the corners for any
// value the handle allows.
constexpr Attribute kA21_2[] = {{"limo", "10800,10800"}, {"textboxrect", "@3,@3,@4,@5"}, {"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@8,0;0,@9;@8,@7;@6,@9"}};
constexpr Attribute kH21_0[] = {{"position", "#0,topLeft"}, {"switch", ""}, {"xrange", "0,10800"}};
constexpr Item kI21_3[] = {{kH21_0}};
constexpr Child kC21[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI21_1}, {"v:path", kA21_2, {}, {}}, {"v:handles", {}, "v:h", kI21_3}};
// 22
constexpr Attribute kA22[] = {{"id", "_x0000_t22"}, {"coordsize", "21600,21600"}, {"o:spt", "22"}, {"adj", "5400"}, {"path", "m10800,qx0@1l0@2qy10800,21600,21600@2l21600@1qy10800,xem0@1qy10800@0,21600@1nfe"}};
// The adjust value is the full height of the lid ellipse and @1 is half of it. With 5400 the sides
// run from y 2700 down to 18900, and the quadrants add 2700 above and below. After the closed
// outline, the front rim is drawn from (0,@1) through (10800,@0) to (21600,@1) with no fill.
constexpr Attribute kF22[][1] = {{{"eqn", "val #0"}}, {{"eqn", "prod #0 1 2"}}, {{"eqn", "sum height 0 @1"}}};
constexpr Item kI22_0[] = {{kF22[0]}, {kF22[1]}, {kF22[2]}};
// Text starts at @0, the lowest point of the rim, and ends at @2, where the bottom curve begins at
// the sides, so no line of text meets a curve. Two sites share the angle 270: the middle of the
// rim and the very top of the lid.
constexpr Attribute kA22_1[] = {{"textboxrect", "0,@0,21600,@2"}, {"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "10800,@0;10800,0;0,10800;10800,21600;21600,10800"}, {"o:connectangles", "270,270,180,90,0"}, {"o:extrusionok", "f"}};
// The x of the handle stays on the centre line and the handle itself sits on the lowest point of
// the rim. At the limit of 10800 the lid takes half the height; at 0 it is flat and the outline is
// a rectangle.
constexpr Attribute kH22_0[] = {{"position", "center,#0"}, {"yrange", "0,10800"}};
constexpr Item kI22_2[] = {{kH22_0}};
constexpr Attribute kA22_3[] = {{"v:ext", "view"}};
constexpr Child kC22[] = {{"v:formulas", {}, "v:f", kI22_0}, {"v:path", kA22_1, {}, {}}, {"v:handles", {}, "v:h", kI22_2}, {"o:complex", kA22_3, {}, {}}};
// 23
constexpr Attribute kA23[] = {{"id", "_x0000_t23"}, {"coordsize", "21600,21600"}, {"o:spt", "23"}, {"adj", "5400"}, {"path", "m,10800qy10800,,21600,10800,10800,21600,,10800xm@0,10800qy10800@2@1,10800,10800@0@0,10800xe"}};
// The outer circle goes up first from (0,10800) and runs clockwise, the inner one goes down first
// from (@0,10800) and runs the other way. Both stand before the single end command, so they are
// filled as one figure and the opposite directions leave a hole. With 5400 the inner circle spans
// 5400 to 16200.
constexpr Attribute kF23[][1] = {{{"eqn", "val #0"}}, {{"eqn", "sum width 0 #0"}}, {{"eqn", "sum height 0 #0"}}, {{"eqn", "prod @0 2929 10000"}}, {{"eqn", "sum width 0 @3"}}, {{"eqn", "sum height 0 @3"}}};
constexpr Item kI23_0[] = {{kF23[0]}, {kF23[1]}, {kF23[2]}, {kF23[3]}, {kF23[4]}, {kF23[5]}};
// 3163 is 10800 times one minus the cosine of 45 degrees, and 18437 is its mirror, so the box is
// the square inscribed in the outer circle. The same two numbers give the four diagonal sites,
// which alternate with the four on the axes.
constexpr Attribute kA23_1[] = {{"textboxrect", "3163,3163,18437,18437"}, {"o:connecttype", "custom"}, {"o:connectlocs", "10800,0;3163,3163;0,10800;3163,18437;10800,21600;18437,18437;21600,10800;18437,3163"}};
// The value is the thickness of the ring, measured from the left edge on the centre line. At 10800
// the inner circle has shrunk to the centre point; a larger value would turn it inside out.
constexpr Attribute kH23_0[] = {{"position", "#0,center"}, {"xrange", "0,10800"}};
constexpr Item kI23_2[] = {{kH23_0}};
constexpr Child kC23[] = {{"v:formulas", {}, "v:f", kI23_0}, {"v:path", kA23_1, {}, {}}, {"v:handles", {}, "v:h", kI23_2}};
// 32
constexpr Attribute kA32[] = {{"id", "_x0000_t32"}, {"coordsize", "21600,21600"}, {"o:spt", "32"}, {"path", "m,l21600,21600e"}};
// The path is one open stroke from corner to corner. It has no inside, so filling is switched off,
// arrowheads are allowed on its ends, and it offers no sites of its own to connect to.
constexpr Attribute kA32_1[] = {{"gradientshapeok", "t"}, {"fillok", "f"}, {"arrowok", "t"}, {"o:connecttype", "none"}};
constexpr Child kC32[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA32_1, {}, {}}};
// 33
constexpr Attribute kA33[] = {{"id", "_x0000_t33"}, {"coordsize", "21600,21600"}, {"o:spt", "33"}, {"path", "m,l21600,21600e"}};
// Records 32 to 40 hold the same path text and the same flags and differ only in number and id.
// None of them has adjust values or formulas, so their geometry depends on the frame alone. They
// keep separate arrays, so a change meant for the whole group must be made in each.
constexpr Attribute kA33_1[] = {{"gradientshapeok", "t"}, {"fillok", "f"}, {"arrowok", "t"}, {"o:connecttype", "none"}};
constexpr Child kC33[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA33_1, {}, {}}};
// 34
constexpr Attribute kA34[] = {{"id", "_x0000_t34"}, {"coordsize", "21600,21600"}, {"o:spt", "34"}, {"path", "m,l21600,21600e"}};
constexpr Attribute kA34_1[] = {{"gradientshapeok", "t"}, {"fillok", "f"}, {"arrowok", "t"}, {"o:connecttype", "none"}};
constexpr Child kC34[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA34_1, {}, {}}};
// 35
constexpr Attribute kA35[] = {{"id", "_x0000_t35"}, {"coordsize", "21600,21600"}, {"o:spt", "35"}, {"path", "m,l21600,21600e"}};
constexpr Attribute kA35_1[] = {{"gradientshapeok", "t"}, {"fillok", "f"}, {"arrowok", "t"}, {"o:connecttype", "none"}};
constexpr Child kC35[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA35_1, {}, {}}};
// 36
constexpr Attribute kA36[] = {{"id", "_x0000_t36"}, {"coordsize", "21600,21600"}, {"o:spt", "36"}, {"path", "m,l21600,21600e"}};
constexpr Attribute kA36_1[] = {{"gradientshapeok", "t"}, {"fillok", "f"}, {"arrowok", "t"}, {"o:connecttype", "none"}};
constexpr Child kC36[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA36_1, {}, {}}};
// 37
constexpr Attribute kA37[] = {{"id", "_x0000_t37"}, {"coordsize", "21600,21600"}, {"o:spt", "37"}, {"path", "m,l21600,21600e"}};
constexpr Attribute kA37_1[] = {{"gradientshapeok", "t"}, {"fillok", "f"}, {"arrowok", "t"}, {"o:connecttype", "none"}};
constexpr Child kC37[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA37_1, {}, {}}};
// 38
constexpr Attribute kA38[] = {{"id", "_x0000_t38"}, {"coordsize", "21600,21600"}, {"o:spt", "38"}, {"path", "m,l21600,21600e"}};
constexpr Attribute kA38_1[] = {{"gradientshapeok", "t"}, {"fillok", "f"}, {"arrowok", "t"}, {"o:connecttype", "none"}};
constexpr Child kC38[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA38_1, {}, {}}};
// 39
constexpr Attribute kA39[] = {{"id", "_x0000_t39"}, {"coordsize", "21600,21600"}, {"o:spt", "39"}, {"path", "m,l21600,21600e"}};
constexpr Attribute kA39_1[] = {{"gradientshapeok", "t"}, {"fillok", "f"}, {"arrowok", "t"}, {"o:connecttype", "none"}};
constexpr Child kC39[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA39_1, {}, {}}};
// 40
constexpr Attribute kA40[] = {{"id", "_x0000_t40"}, {"coordsize", "21600,21600"}, {"o:spt", "40"}, {"path", "m,l21600,21600e"}};
constexpr Attribute kA40_1[] = {{"gradientshapeok", "t"}, {"fillok", "f"}, {"arrowok", "t"}, {"o:connecttype", "none"}};
// As in the other line records, there are two children and no v:formulas or v:handles. Building
// one of them therefore needs no adjust values, and there is no handle index that could be
// dragged.
constexpr Child kC40[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA40_1, {}, {}}};
// 41
constexpr Attribute kA41[] = {{"id", "_x0000_t41"}, {"coordsize", "21600,21600"}, {"o:spt", "41"}, {"adj", "-8280,24300,-1800,4050"}, {"path", "m@0@1l@2@3nfem,l21600,r,21600l,21600nsxe"}};
// The val rows pass the adjust values on unchanged, so that path and sites can refer to them as
// @n. The path is two figures: a line from (@0,@1) to (@2,@3) that is stroked but not filled, then
// a rectangle that is filled but, by ns, not stroked. The defaults -8280 and 24300 put the far end
// left of and below the box, so values outside 0 to 21600 are normal here.
constexpr Attribute kF41[][1] = {{{"eqn", "val #0"}}, {{"eqn", "val #1"}}, {{"eqn", "val #2"}}, {{"eqn", "val #3"}}};
constexpr Item kI41_1[] = {{kF41[0]}, {kF41[1]}, {kF41[2]}, {kF41[3]}};
// The first site is the free end of the line and moves with the first two adjust values; the other
// four are fixed at the middles of the box sides. There is no text box entry and no angle list in
// this record.
constexpr Attribute kA41_2[] = {{"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@0,@1;10800,0;10800,21600;0,10800;21600,10800"}, {"o:extrusionok", "f"}};
// This handle has no range, so the end of the line can be dragged anywhere, also far outside the
// frame. Adding limits such as 0 to 21600 would make the default position itself invalid.
constexpr Attribute kH41_0[] = {{"position", "#0,#1"}};
constexpr Attribute kH41_1[] = {{"position", "#2,#3"}};
constexpr Item kI41_3[] = {{kH41_0}, {kH41_1}};
// textborder f goes together with the ns in the path: both say that the box around the text has no
// outline. The records of this group that draw the outline leave out both, so the two places have
// to be changed together.
constexpr Attribute kA41_4[] = {{"v:ext", "edit"}, {"on", "t"}, {"type", "edit"}, {"textborder", "f"}};
constexpr Child kC41[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI41_1}, {"v:path", kA41_2, {}, {}}, {"v:handles", {}, "v:h", kI41_3}, {"o:callout", kA41_4, {}, {}}};
// 42
constexpr Attribute kA42[] = {{"id", "_x0000_t42"}, {"coordsize", "21600,21600"}, {"o:spt", "42"}, {"adj", "-10080,24300,-3600,4050,-1800,4050"}, {"path", "m@0@1l@2@3@4@5nfem,l21600,r,21600l,21600nsxe"}};
// Three points take six values, two for each: the line goes from (-10080,24300) to (-3600,4050)
// and then level to (-1800,4050). The last two points share the y 4050, which makes the piece next
// to the box horizontal until a handle is moved.
constexpr Attribute kF42[][1] = {{{"eqn", "val #0"}}, {{"eqn", "val #1"}}, {{"eqn", "val #2"}}, {{"eqn", "val #3"}}, {{"eqn", "val #4"}}, {{"eqn", "val #5"}}};
constexpr Item kI42_1[] = {{kF42[0]}, {kF42[1]}, {kF42[2]}, {kF42[3]}, {kF42[4]}, {kF42[5]}};
constexpr Attribute kA42_2[] = {{"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@0,@1;10800,0;10800,21600;0,10800;21600,10800"}, {"o:extrusionok", "f"}};
constexpr Attribute kH42_0[] = {{"position", "#0,#1"}};
constexpr Attribute kH42_1[] = {{"position", "#2,#3"}};
constexpr Attribute kH42_2[] = {{"position", "#4,#5"}};
// The handles follow the points of the line in path order, each bound to one pair of values: #0
// with #1, #2 with #3, #4 with #5. A drag is addressed by the position in this list, so reordering
// it would move a different point.
constexpr Item kI42_3[] = {{kH42_0}, {kH42_1}, {kH42_2}};
constexpr Attribute kA42_4[] = {{"v:ext", "edit"}, {"on", "t"}, {"textborder", "f"}};
constexpr Child kC42[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI42_1}, {"v:path", kA42_2, {}, {}}, {"v:handles", {}, "v:h", kI42_3}, {"o:callout", kA42_4, {}, {}}};
// 43
constexpr Attribute kA43[] = {{"id", "_x0000_t43"}, {"coordsize", "21600,21600"}, {"o:spt", "43"}, {"adj", "23400,24400,25200,21600,25200,4050,23400,4050"}, {"path", "m@0@1l@2@3@4@5@6@7nfem,l21600,r,21600l,21600nsxe"}};
// Four points need eight values. By default they lie to the right of the box, whose edge is at
// 21600: from (23400,24400) to (25200,21600), up to (25200,4050) and back to (23400,4050). The
// path still ends with the unstroked rectangle, so the order of the two figures is the same as
// with fewer points.
constexpr Attribute kF43[][1] = {{{"eqn", "val #0"}}, {{"eqn", "val #1"}}, {{"eqn", "val #2"}}, {{"eqn", "val #3"}}, {{"eqn", "val #4"}}, {{"eqn", "val #5"}}, {{"eqn", "val #6"}}, {{"eqn", "val #7"}}};
constexpr Item kI43_1[] = {{kF43[0]}, {kF43[1]}, {kF43[2]}, {kF43[3]}, {kF43[4]}, {kF43[5]}, {kF43[6]}, {kF43[7]}};
constexpr Attribute kA43_2[] = {{"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@0,@1;10800,0;10800,21600;0,10800;21600,10800"}, {"o:extrusionok", "f"}};
constexpr Attribute kH43_0[] = {{"position", "#0,#1"}};
constexpr Attribute kH43_1[] = {{"position", "#2,#3"}};
constexpr Attribute kH43_2[] = {{"position", "#4,#5"}};
constexpr Attribute kH43_3[] = {{"position", "#6,#7"}};
// Four handles, one for each point of the line. None of them has a range, so the points may cross
// each other or the box; the path is an open stroke there, and a crossing does not affect any
// fill.
constexpr Item kI43_3[] = {{kH43_0}, {kH43_1}, {kH43_2}, {kH43_3}};
constexpr Attribute kA43_4[] = {{"v:ext", "edit"}, {"on", "t"}, {"type", "edit"}, {"textborder", "f"}};
constexpr Child kC43[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI43_1}, {"v:path", kA43_2, {}, {}}, {"v:handles", {}, "v:h", kI43_3}, {"o:callout", kA43_4, {}, {}}};
// 44
constexpr Attribute kA44[] = {{"id", "_x0000_t44"}, {"coordsize", "21600,21600"}, {"o:spt", "44"}, {"adj", "-8280,24300,-1800,4050"}, {"path", "m@0@1l@2@3nfem@2,l@2,21600nfem,l21600,r,21600l,21600nsxe"}};
// Compared with the plain two-point line, the path has one more figure: a vertical stroke at x @2
// from y 0 to 21600. It reads the x of the inner line end, so dragging the second handle sideways
// moves the bar with it; by default it stands at -1800, left of the box.
constexpr Attribute kF44[][1] = {{{"eqn", "val #0"}}, {{"eqn", "val #1"}}, {{"eqn", "val #2"}}, {{"eqn", "val #3"}}};
constexpr Item kI44_1[] = {{kF44[0]}, {kF44[1]}, {kF44[2]}, {kF44[3]}};
constexpr Attribute kA44_2[] = {{"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@0,@1;10800,0;10800,21600;0,10800;21600,10800"}, {"o:extrusionok", "f"}};
constexpr Attribute kH44_0[] = {{"position", "#0,#1"}};
constexpr Attribute kH44_1[] = {{"position", "#2,#3"}};
constexpr Item kI44_3[] = {{kH44_0}, {kH44_1}};
// accentbar t belongs with the additional vertical stroke in the path. The bar is drawn by the
// path; the attribute states it for the callout, so removing the one without the other would leave
// the two saying different things.
constexpr Attribute kA44_4[] = {{"v:ext", "edit"}, {"on", "t"}, {"type", "edit"}, {"accentbar", "t"}, {"textborder", "f"}};
constexpr Child kC44[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI44_1}, {"v:path", kA44_2, {}, {}}, {"v:handles", {}, "v:h", kI44_3}, {"o:callout", kA44_4, {}, {}}};
// 45
constexpr Attribute kA45[] = {{"id", "_x0000_t45"}, {"coordsize", "21600,21600"}, {"o:spt", "45"}, {"adj", "-10080,24300,-3600,4050,-1800,4050"}, {"path", "m@0@1l@2@3@4@5nfem@4,l@4,21600nfem,l21600,r,21600l,21600nsxe"}};
// The bar takes the x of the last point of the line, which with three points is @4 and not @2. The
// default again puts it at -1800. When points are added to or taken from the line, the index used
// by the bar must follow.
constexpr Attribute kF45[][1] = {{{"eqn", "val #0"}}, {{"eqn", "val #1"}}, {{"eqn", "val #2"}}, {{"eqn", "val #3"}}, {{"eqn", "val #4"}}, {{"eqn", "val #5"}}};
constexpr Item kI45_1[] = {{kF45[0]}, {kF45[1]}, {kF45[2]}, {kF45[3]}, {kF45[4]}, {kF45[5]}};
constexpr Attribute kA45_2[] = {{"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@0,@1;10800,0;10800,21600;0,10800;21600,10800"}, {"o:extrusionok", "f"}};
constexpr Attribute kH45_0[] = {{"position", "#0,#1"}};
constexpr Attribute kH45_1[] = {{"position", "#2,#3"}};
constexpr Attribute kH45_2[] = {{"position", "#4,#5"}};
constexpr Item kI45_3[] = {{kH45_0}, {kH45_1}, {kH45_2}};
// This row has no type pair, unlike the callout rows of the two-point and four-point lines with a
// bar. The same difference shows in the other three-point records, so the rows can't be merged
// into one shared array.
constexpr Attribute kA45_4[] = {{"v:ext", "edit"}, {"on", "t"}, {"accentbar", "t"}, {"textborder", "f"}};
constexpr Child kC45[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI45_1}, {"v:path", kA45_2, {}, {}}, {"v:handles", {}, "v:h", kI45_3}, {"o:callout", kA45_4, {}, {}}};
// 46
constexpr Attribute kA46[] = {{"id", "_x0000_t46"}, {"coordsize", "21600,21600"}, {"o:spt", "46"}, {"adj", "23400,24400,25200,21600,25200,4050,23400,4050"}, {"path", "m@0@1l@2@3@4@5@6@7nfem@6,l@6,21600nfem,l21600,r,21600l,21600nsxe"}};
// With four points the bar stands at @6, by default 23400, which is right of the box. The three
// open or unstroked figures each end with their own e, and the nf and ns marks act on the figure
// in which they stand.
constexpr Attribute kF46[][1] = {{{"eqn", "val #0"}}, {{"eqn", "val #1"}}, {{"eqn", "val #2"}}, {{"eqn", "val #3"}}, {{"eqn", "val #4"}}, {{"eqn", "val #5"}}, {{"eqn", "val #6"}}, {{"eqn", "val #7"}}};
constexpr Item kI46_1[] = {{kF46[0]}, {kF46[1]}, {kF46[2]}, {kF46[3]}, {kF46[4]}, {kF46[5]}, {kF46[6]}, {kF46[7]}};
constexpr Attribute kA46_2[] = {{"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@0,@1;10800,0;10800,21600;0,10800;21600,10800"}, {"o:extrusionok", "f"}};
constexpr Attribute kH46_0[] = {{"position", "#0,#1"}};
constexpr Attribute kH46_1[] = {{"position", "#2,#3"}};
constexpr Attribute kH46_2[] = {{"position", "#4,#5"}};
constexpr Attribute kH46_3[] = {{"position", "#6,#7"}};
constexpr Item kI46_3[] = {{kH46_0}, {kH46_1}, {kH46_2}, {kH46_3}};
constexpr Attribute kA46_4[] = {{"v:ext", "edit"}, {"on", "t"}, {"type", "edit"}, {"accentbar", "t"}, {"textborder", "f"}};
constexpr Child kC46[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI46_1}, {"v:path", kA46_2, {}, {}}, {"v:handles", {}, "v:h", kI46_3}, {"o:callout", kA46_4, {}, {}}};
// 47
constexpr Attribute kA47[] = {{"id", "_x0000_t47"}, {"coordsize", "21600,21600"}, {"o:spt", "47"}, {"adj", "-8280,24300,-1800,4050"}, {"path", "m@0@1l@2@3nfem,l21600,r,21600l,21600xe"}};
// The geometry is that of the unbordered two-point line, but the rectangle has no ns, so its
// outline is stroked. Formulas and defaults are the same, which means a value list made for the
// one gives the same line in the other.
constexpr Attribute kF47[][1] = {{{"eqn", "val #0"}}, {{"eqn", "val #1"}}, {{"eqn", "val #2"}}, {{"eqn", "val #3"}}};
constexpr Item kI47_1[] = {{kF47[0]}, {kF47[1]}, {kF47[2]}, {kF47[3]}};
constexpr Attribute kA47_2[] = {{"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@0,@1;10800,0;10800,21600;0,10800;21600,10800"}, {"o:extrusionok", "f"}};
constexpr Attribute kH47_0[] = {{"position", "#0,#1"}};
constexpr Attribute kH47_1[] = {{"position", "#2,#3"}};
constexpr Item kI47_3[] = {{kH47_0}, {kH47_1}};
constexpr Attribute kA47_4[] = {{"v:ext", "edit"}, {"on", "t"}, {"type", "edit"}};
constexpr Child kC47[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI47_1}, {"v:path", kA47_2, {}, {}}, {"v:handles", {}, "v:h", kI47_3}, {"o:callout", kA47_4, {}, {}}};
// 48
constexpr Attribute kA48[] = {{"id", "_x0000_t48"}, {"coordsize", "21600,21600"}, {"o:spt", "48"}, {"adj", "-10080,24300,-3600,4050,-1800,4050"}, {"path", "m@0@1l@2@3@4@5nfem,l21600,r,21600l,21600xe"}};
// Six pass-through rows again, for a line of three points beside a stroked box. The first site
// reads @0 and @1, so a connector stays attached to the free end while the handles at the other
// two points move the bend.
constexpr Attribute kF48[][1] = {{{"eqn", "val #0"}}, {{"eqn", "val #1"}}, {{"eqn", "val #2"}}, {{"eqn", "val #3"}}, {{"eqn", "val #4"}}, {{"eqn", "val #5"}}};
constexpr Item kI48_1[] = {{kF48[0]}, {kF48[1]}, {kF48[2]}, {kF48[3]}, {kF48[4]}, {kF48[5]}};
constexpr Attribute kA48_2[] = {{"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@0,@1;10800,0;10800,21600;0,10800;21600,10800"}, {"o:extrusionok", "f"}};
constexpr Attribute kH48_0[] = {{"position", "#0,#1"}};
constexpr Attribute kH48_1[] = {{"position", "#2,#3"}};
constexpr Attribute kH48_2[] = {{"position", "#4,#5"}};
constexpr Item kI48_3[] = {{kH48_0}, {kH48_1}, {kH48_2}};
// With neither type, accentbar nor textborder, this is the shortest callout row of the group: two
// pairs. Each missing pair is a difference to one of the neighbouring records, not a default
// written out.
constexpr Attribute kA48_4[] = {{"v:ext", "edit"}, {"on", "t"}};
constexpr Child kC48[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI48_1}, {"v:path", kA48_2, {}, {}}, {"v:handles", {}, "v:h", kI48_3}, {"o:callout", kA48_4, {}, {}}};
// 49
constexpr Attribute kA49[] = {{"id", "_x0000_t49"}, {"coordsize", "21600,21600"}, {"o:spt", "49"}, {"adj", "23400,24400,25200,21600,25200,4050,23400,4050"}, {"path", "m@0@1l@2@3@4@5@6@7nfem,l21600,r,21600l,21600xe"}};
// The eight values describe the same four-point line as in the records without an outline: the
// ends at x 23400, the long upright piece at x 25200 between y 21600 and 4050. Only the closing
// rectangle, which is stroked here, differs.
constexpr Attribute kF49[][1] = {{{"eqn", "val #0"}}, {{"eqn", "val #1"}}, {{"eqn", "val #2"}}, {{"eqn", "val #3"}}, {{"eqn", "val #4"}}, {{"eqn", "val #5"}}, {{"eqn", "val #6"}}, {{"eqn", "val #7"}}};
constexpr Item kI49_1[] = {{kF49[0]}, {kF49[1]}, {kF49[2]}, {kF49[3]}, {kF49[4]}, {kF49[5]}, {kF49[6]}, {kF49[7]}};
constexpr Attribute kA49_2[] = {{"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@0,@1;10800,0;10800,21600;0,10800;21600,10800"}, {"o:extrusionok", "f"}};
constexpr Attribute kH49_0[] = {{"position", "#0,#1"}};
constexpr Attribute kH49_1[] = {{"position", "#2,#3"}};
constexpr Attribute kH49_2[] = {{"position", "#4,#5"}};
constexpr Attribute kH49_3[] = {{"position", "#6,#7"}};
constexpr Item kI49_3[] = {{kH49_0}, {kH49_1}, {kH49_2}, {kH49_3}};
constexpr Attribute kA49_4[] = {{"v:ext", "edit"}, {"on", "t"}, {"type", "edit"}};
constexpr Child kC49[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI49_1}, {"v:path", kA49_2, {}, {}}, {"v:handles", {}, "v:h", kI49_3}, {"o:callout", kA49_4, {}, {}}};
// 50
constexpr Attribute kA50[] = {{"id", "_x0000_t50"}, {"coordsize", "21600,21600"}, {"o:spt", "50"}, {"adj", "-8280,24300,-1800,4050"}, {"path", "m@0@1l@2@3nfem@2,l@2,21600nfem,l21600,r,21600l,21600xe"}};
// Line, bar and stroked rectangle are three figures. The bar reads @2 twice, once for each end, so
// it stays vertical whatever the adjust values are, and its length is fixed to the height of the
// coordinate space.
constexpr Attribute kF50[][1] = {{{"eqn", "val #0"}}, {{"eqn", "val #1"}}, {{"eqn", "val #2"}}, {{"eqn", "val #3"}}};
constexpr Item kI50_1[] = {{kF50[0]}, {kF50[1]}, {kF50[2]}, {kF50[3]}};
constexpr Attribute kA50_2[] = {{"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@0,@1;10800,0;10800,21600;0,10800;21600,10800"}, {"o:extrusionok", "f"}};
constexpr Attribute kH50_0[] = {{"position", "#0,#1"}};
constexpr Attribute kH50_1[] = {{"position", "#2,#3"}};
constexpr Item kI50_3[] = {{kH50_0}, {kH50_1}};
constexpr Attribute kA50_4[] = {{"v:ext", "edit"}, {"on", "t"}, {"type", "edit"}, {"accentbar", "t"}};
constexpr Child kC50[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI50_1}, {"v:path", kA50_2, {}, {}}, {"v:handles", {}, "v:h", kI50_3}, {"o:callout", kA50_4, {}, {}}};
// 51
constexpr Attribute kA51[] = {{"id", "_x0000_t51"}, {"coordsize", "21600,21600"}, {"o:spt", "51"}, {"adj", "-10080,24300,-3600,4050,-1800,4050"}, {"path", "m@0@1l@2@3@4@5nfem@4,l@4,21600nfem,l21600,r,21600l,21600xe"}};
// The bar hangs on @4, the x of the point nearest the box. Dragging the third handle therefore
// moves both the end of the line and the bar, while the first two handles leave the bar where it
// is.
constexpr Attribute kF51[][1] = {{{"eqn", "val #0"}}, {{"eqn", "val #1"}}, {{"eqn", "val #2"}}, {{"eqn", "val #3"}}, {{"eqn", "val #4"}}, {{"eqn", "val #5"}}};
constexpr Item kI51_1[] = {{kF51[0]}, {kF51[1]}, {kF51[2]}, {kF51[3]}, {kF51[4]}, {kF51[5]}};
constexpr Attribute kA51_2[] = {{"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@0,@1;10800,0;10800,21600;0,10800;21600,10800"}, {"o:extrusionok", "f"}};
constexpr Attribute kH51_0[] = {{"position", "#0,#1"}};
constexpr Attribute kH51_1[] = {{"position", "#2,#3"}};
constexpr Attribute kH51_2[] = {{"position", "#4,#5"}};
constexpr Item kI51_3[] = {{kH51_0}, {kH51_1}, {kH51_2}};
constexpr Attribute kA51_4[] = {{"v:ext", "edit"}, {"on", "t"}, {"accentbar", "t"}};
constexpr Child kC51[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI51_1}, {"v:path", kA51_2, {}, {}}, {"v:handles", {}, "v:h", kI51_3}, {"o:callout", kA51_4, {}, {}}};
// 52
constexpr Attribute kA52[] = {{"id", "_x0000_t52"}, {"coordsize", "21600,21600"}, {"o:spt", "52"}, {"adj", "23400,24400,25200,21600,25200,4050,23400,4050"}, {"path", "m@0@1l@2@3@4@5@6@7nfem@6,l@6,21600nfem,l21600,r,21600l,21600xe"}};
// This combines the longest line with both bar and stroked box. @6 is read three times in the
// path: as the x of the last line point and for the two ends of the bar. Renumbering the formulas
// has to reach all three places.
constexpr Attribute kF52[][1] = {{{"eqn", "val #0"}}, {{"eqn", "val #1"}}, {{"eqn", "val #2"}}, {{"eqn", "val #3"}}, {{"eqn", "val #4"}}, {{"eqn", "val #5"}}, {{"eqn", "val #6"}}, {{"eqn", "val #7"}}};
constexpr Item kI52_1[] = {{kF52[0]}, {kF52[1]}, {kF52[2]}, {kF52[3]}, {kF52[4]}, {kF52[5]}, {kF52[6]}, {kF52[7]}};
constexpr Attribute kA52_2[] = {{"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@0,@1;10800,0;10800,21600;0,10800;21600,10800"}, {"o:extrusionok", "f"}};
constexpr Attribute kH52_0[] = {{"position", "#0,#1"}};
constexpr Attribute kH52_1[] = {{"position", "#2,#3"}};
constexpr Attribute kH52_2[] = {{"position", "#4,#5"}};
constexpr Attribute kH52_3[] = {{"position", "#6,#7"}};
// The four handles bind #0 to #7 in pairs and in path order. A definition that reads #7 needs
// eight values in all; any not supplied by the caller come from the adj text.
constexpr Item kI52_3[] = {{kH52_0}, {kH52_1}, {kH52_2}, {kH52_3}};
constexpr Attribute kA52_4[] = {{"v:ext", "edit"}, {"on", "t"}, {"type", "edit"}, {"accentbar", "t"}};
constexpr Child kC52[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI52_1}, {"v:path", kA52_2, {}, {}}, {"v:handles", {}, "v:h", kI52_3}, {"o:callout", kA52_4, {}, {}}};
// 53
constexpr Attribute kA53[] = {{"id", "_x0000_t53"}, {"coordsize", "21600,21600"}, {"o:spt", "53"}, {"adj", "5400,2700"}, {"path", "m,l@3,qx@4@11l@4@10@5@10@5@11qy@6,l@21,0@19@15@21@16@9@16@9@17qy@8@22l@1@22qx@0@17l@0@16,0@16,2700@15xem@4@11nfqy@3@12l@1@12qx@0@13@1@10l@4@10em@5@11nfqy@6@12l@8@12qx@9@13@8@10l@5@10em@0@13nfl@0@16em@9@13nfl@9@16e"}};
// @0 to @4 step 675 to the right from the left edge of the front panel and @9 back to @5 mirror
// them, so the folds are 2700 wide in four equal steps. With 5400 and 2700, the left steps run
// from 5400 to 8100. @11 to @13 are a quarter, half and three quarters of the drop #1: 675, 1350
// and 2025, used for the rounded fold corners.
constexpr Attribute kF53[][1] = {{{"eqn", "val #0"}}, {{"eqn", "sum @0 675 0"}}, {{"eqn", "sum @1 675 0"}}, {{"eqn", "sum @2 675 0"}}, {{"eqn", "sum @3 675 0"}}, {{"eqn", "sum width 0 @4"}}, {{"eqn", "sum width 0 @3"}}, {{"eqn", "sum width 0 @2"}}, {{"eqn", "sum width 0 @1"}}, {{"eqn", "sum width 0 @0"}}, {{"eqn", "val #1"}}, {{"eqn", "prod @10 1 4"}}, {{"eqn", "prod @11 2 1"}}, {{"eqn", "prod @11 3 1"}}, {{"eqn", "prod height 1 2"}}, {{"eqn", "sum @14 0 @12"}}, {{"eqn", "sum height 0 @10"}}, {{"eqn", "sum height 0 @11"}}, {{"eqn", "prod width 1 2"}}, {{"eqn", "sum width 0 2700"}}, {{"eqn", "sum @18 0 2700"}}, {{"eqn", "val width"}}, {{"eqn", "val height"}}};
// The twenty-three rows fall into blocks that read earlier ones: x steps, their mirrors, parts of
// the drop, then positions from the bottom. The mirrors run from @4 down to @0, so @5 belongs to
// @4 and @9 to @0, and the path relies on that pairing.
constexpr Item kI53_0[] = {{kF53[0]}, {kF53[1]}, {kF53[2]}, {kF53[3]}, {kF53[4]}, {kF53[5]}, {kF53[6]}, {kF53[7]}, {kF53[8]}, {kF53[9]}, {kF53[10]}, {kF53[11]}, {kF53[12]}, {kF53[13]}, {kF53[14]}, {kF53[15]}, {kF53[16]}, {kF53[17]}, {kF53[18]}, {kF53[19]}, {kF53[20]}, {kF53[21]}, {kF53[22]}};
// The text box is the front panel, from the drop @10 to the bottom between @0 and @9. The side
// sites are the inner points of the notched ends, at x 2700 and 18900. Their y, @15, is 10800-1350
// = 9450, halfway between the top of the tails at 0 and their lower edge at 18900.
constexpr Attribute kA53_1[] = {{"textboxrect", "@0,@10,@9,21600"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@18,@10;2700,@15;@18,21600;@19,@15"}, {"o:connectangles", "270,180,90,0"}, {"o:extrusionok", "f"}};
// At 8100 the inner edge of the left fold reaches 8100+4*675 = 10800, the centre, and meets the
// right fold. At 2700 the panel edge reaches the point of the notch. Both limits therefore depend
// on the fixed steps of 675 in the formulas.
constexpr Attribute kH53_0[] = {{"position", "#0,bottomRight"}, {"xrange", "2700,8100"}};
constexpr Attribute kH53_1[] = {{"position", "center,#1"}, {"yrange", "0,7200"}};
constexpr Item kI53_2[] = {{kH53_0}, {kH53_1}};
constexpr Attribute kA53_3[] = {{"v:ext", "view"}};
constexpr Child kC53[] = {{"v:formulas", {}, "v:f", kI53_0}, {"v:path", kA53_1, {}, {}}, {"v:handles", {}, "v:h", kI53_2}, {"o:complex", kA53_3, {}, {}}};
// 54
constexpr Attribute kA54[] = {{"id", "_x0000_t54"}, {"coordsize", "21600,21600"}, {"o:spt", "54"}, {"adj", "5400,18900"}, {"path", "m0@29l@3@29qx@4@19l@4@10@5@10@5@19qy@6@29l@28@29@26@22@28@23@9@23@9@24qy@8,l@1,qx@0@24l@0@23,0@23,2700@22xem@4@19nfqy@3@20l@1@20qx@0@21@1@10l@4@10em@5@19nfqy@6@20l@8@20qx@9@21@8@10l@5@10em@0@21nfl@0@23em@9@21nfl@9@23e"}};
// This is the upside-down counterpart of the preceding ribbon, with the drop measured from the
// bottom as 21600-#1. With 18900, @19 is 18900/4+16200 = 20925, a quarter of the drop above the
// bottom, @20 is 20250 at a half and @21 is 19575 at three quarters. @22 is 32400-20250 = 12150,
// the middle of the tails, which run from 2700 to 21600.
constexpr Attribute kF54[][1] = {{{"eqn", "val #0"}}, {{"eqn", "sum @0 675 0"}}, {{"eqn", "sum @1 675 0"}}, {{"eqn", "sum @2 675 0"}}, {{"eqn", "sum @3 675 0"}}, {{"eqn", "sum width 0 @4"}}, {{"eqn", "sum width 0 @3"}}, {{"eqn", "sum width 0 @2"}}, {{"eqn", "sum width 0 @1"}}, {{"eqn", "sum width 0 @0"}}, {{"eqn", "val #1"}}, {{"eqn", "prod @10 1 4"}}, {{"eqn", "prod @10 1 2"}}, {{"eqn", "prod @10 3 4"}}, {{"eqn", "prod height 3 4"}}, {{"eqn", "prod height 1 2"}}, {{"eqn", "prod height 1 4"}}, {{"eqn", "prod height 3 2"}}, {{"eqn", "prod height 2 3"}}, {{"eqn", "sum @11 @14 0"}}, {{"eqn", "sum @12 @15 0"}}, {{"eqn", "sum @13 @16 0"}}, {{"eqn", "sum @17 0 @20"}}, {{"eqn", "sum height 0 @10"}}, {{"eqn", "sum height 0 @19"}}, {{"eqn", "prod width 1 2"}}, {{"eqn", "sum width 0 2700"}}, {{"eqn", "sum @25 0 2700"}}, {{"eqn", "val width"}}, {{"eqn", "val height"}}};
constexpr Item kI54_0[] = {{kF54[0]}, {kF54[1]}, {kF54[2]}, {kF54[3]}, {kF54[4]}, {kF54[5]}, {kF54[6]}, {kF54[7]}, {kF54[8]}, {kF54[9]}, {kF54[10]}, {kF54[11]}, {kF54[12]}, {kF54[13]}, {kF54[14]}, {kF54[15]}, {kF54[16]}, {kF54[17]}, {kF54[18]}, {kF54[19]}, {kF54[20]}, {kF54[21]}, {kF54[22]}, {kF54[23]}, {kF54[24]}, {kF54[25]}, {kF54[26]}, {kF54[27]}, {kF54[28]}, {kF54[29]}};
// The front panel is at the top here, so the text box starts at y 0 and ends at @10. The sites
// stay in the order top, left, bottom, right that the angles 270, 180, 90, 0 expect; the bottom
// one lies on the panel, not on the lower edge of the tails.
constexpr Attribute kA54_1[] = {{"textboxrect", "@0,0,@9,@10"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@25,0;2700,@22;@25,@10;@26,@22"}, {"o:connectangles", "270,180,90,0"}, {"o:extrusionok", "f"}};
constexpr Attribute kH54_0[] = {{"position", "#0,topLeft"}, {"xrange", "2700,8100"}};
// The limits 14400 to 21600 mirror the 0 to 7200 of the other ribbon, because the value is an
// absolute y and not a distance from the bottom. At 21600 the drop is 0 and the panel is as tall
// as the shape.
constexpr Attribute kH54_1[] = {{"position", "center,#1"}, {"yrange", "14400,21600"}};
constexpr Item kI54_2[] = {{kH54_0}, {kH54_1}};
constexpr Attribute kA54_3[] = {{"v:ext", "view"}};
constexpr Child kC54[] = {{"v:formulas", {}, "v:f", kI54_0}, {"v:path", kA54_1, {}, {}}, {"v:handles", {}, "v:h", kI54_2}, {"o:complex", kA54_3, {}, {}}};
// 55
constexpr Attribute kA55[] = {{"id", "_x0000_t55"}, {"coordsize", "21600,21600"}, {"o:spt", "55"}, {"adj", "16200"}, {"path", "m@0,l,0@1,10800,,21600@0,21600,21600,10800xe"}};
// The notch at the left is as deep as the point at the right is long: @1 is 21600-16200 = 5400.
// That keeps the two slanted pairs parallel for any value. @2 is the middle of the top edge, 8100
// by default.
constexpr Attribute kF55[][1] = {{{"eqn", "val #0"}}, {{"eqn", "sum 21600 0 @0"}}, {{"eqn", "prod #0 1 2"}}};
constexpr Item kI55_1[] = {{kF55[0]}, {kF55[1]}, {kF55[2]}};
// The left site is at (@1,10800), inside the notch, and so moves when the handle is dragged, while
// the right one stays on the tip. The top and bottom sites follow the middle of the edges at @2.
constexpr Attribute kA55_2[] = {{"textboxrect", "0,0,10800,21600;0,0,16200,21600;0,0,21600,21600"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@2,0;@1,10800;@2,21600;21600,10800"}, {"o:connectangles", "270,180,90,0"}};
constexpr Attribute kH55_0[] = {{"position", "#0,topLeft"}, {"xrange", "0,21600"}};
constexpr Item kI55_3[] = {{kH55_0}};
constexpr Child kC55[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI55_1}, {"v:path", kA55_2, {}, {}}, {"v:handles", {}, "v:h", kI55_3}};
// 56
constexpr Attribute kA56[] = {{"id", "_x0000_t56"}, {"coordsize", "21600,21600"}, {"o:spt", "56"}, {"path", "m10800,l,8259,4200,21600r13200,l21600,8259xe"}};
// The relative step of 13200 from (4200,21600) ends at (17400,21600), which is also the fifth
// site. The text box spans that base. At x 4200 the upper left side has y 8259*6600/10800, about
// 5047, so the box top at 5077 is just inside the outline.
constexpr Attribute kA56_1[] = {{"textboxrect", "4200,5077,17400,21600"}, {"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "10800,0;0,8259;4200,21600;10800,21600;17400,21600;21600,8259"}, {"o:connectangles", "270,180,90,90,90,0"}};
constexpr Child kC56[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA56_1, {}, {}}};
// 57
constexpr Attribute kA57[] = {{"id", "_x0000_t57"}, {"coordsize", "21600,21600"}, {"o:spt", "57"}, {"adj", "2700"}, {"path", "m,10800qy10800,,21600,10800,10800,21600,,10800xar@0@0@16@16@12@14@15@13xar@0@0@16@16@13@15@14@12xe"}};
// @0 is the thickness of ring and bar, @2 the inner diameter. The two openings are circle segments
// cut off by a 45 degree bar. @7 is half the chord and @9 half the bar thickness, each projected
// onto an axis: with 2700, @7 is the root of (16200*16200-2700*2700)/8, about 5647, and @9 about
// 955. The corners lie at 10800 plus or minus the sum 6602 and the difference 4693.
constexpr Attribute kF57[][1] = {{{"eqn", "val #0"}}, {{"eqn", "prod @0 2 1"}}, {{"eqn", "sum 21600 0 @1"}}, {{"eqn", "prod @2 @2 1"}}, {{"eqn", "prod @0 @0 1"}}, {{"eqn", "sum @3 0 @4"}}, {{"eqn", "prod @5 1 8"}}, {{"eqn", "sqrt @6"}}, {{"eqn", "prod @4 1 8"}}, {{"eqn", "sqrt @8"}}, {{"eqn", "sum @7 @9 0"}}, {{"eqn", "sum @7 0 @9"}}, {{"eqn", "sum @10 10800 0"}}, {{"eqn", "sum 10800 0 @10"}}, {{"eqn", "sum @11 10800 0"}}, {{"eqn", "sum 10800 0 @11"}}, {{"eqn", "sum 21600 0 @0"}}};
constexpr Item kI57_1[] = {{kF57[0]}, {kF57[1]}, {kF57[2]}, {kF57[3]}, {kF57[4]}, {kF57[5]}, {kF57[6]}, {kF57[7]}, {kF57[8]}, {kF57[9]}, {kF57[10]}, {kF57[11]}, {kF57[12]}, {kF57[13]}, {kF57[14]}, {kF57[15]}, {kF57[16]}};
// The text box is the square inscribed in the outer circle and takes no account of ring or bar.
// The sites are on the outer circle as well, so neither changes when the thickness is dragged.
constexpr Attribute kA57_2[] = {{"textboxrect", "3163,3163,18437,18437"}, {"o:connecttype", "custom"}, {"o:connectlocs", "10800,0;3163,3163;0,10800;3163,18437;10800,21600;18437,18437;21600,10800;18437,3163"}};
// At 7200 the inner diameter is 21600-2*7200 = 7200, as large as the bar is thick. Then @5 is 0,
// the chord vanishes and the openings close. A larger value would put a negative number under the
// square root in @7, so this limit must not be raised alone.
constexpr Attribute kH57_0[] = {{"position", "#0,center"}, {"xrange", "0,7200"}};
constexpr Item kI57_3[] = {{kH57_0}};
constexpr Child kC57[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI57_1}, {"v:path", kA57_2, {}, {}}, {"v:handles", {}, "v:h", kI57_3}};
// 58
constexpr Attribute kA58[] = {{"id", "_x0000_t58"}, {"coordsize", "21600,21600"}, {"o:spt", "58"}, {"adj", "2538"}, {"path", "m21600,10800l@3@6,18436,3163@4@5,10800,0@6@5,3163,3163@5@6,,10800@5@4,3163,18436@6@3,10800,21600@4@3,18436,18436@3@4xe"}};
// @0 is the inner radius, 10800-2538 = 8262 by default. The inner points lie 22.5 degrees off the
// axes: 30274/32768 and 12540/32768 are the cosine and sine of that angle, giving offsets of about
// 7633 and 3162. Adding them to and subtracting them from 10800 yields all eight inner points,
// which alternate in the path with fixed outer ones.
constexpr Attribute kF58[][1] = {{{"eqn", "sum 10800 0 #0"}}, {{"eqn", "prod @0 30274 32768"}}, {{"eqn", "prod @0 12540 32768"}}, {{"eqn", "sum @1 10800 0"}}, {{"eqn", "sum @2 10800 0"}}, {{"eqn", "sum 10800 0 @1"}}, {{"eqn", "sum 10800 0 @2"}}, {{"eqn", "prod @0 23170 32768"}}, {{"eqn", "sum @7 10800 0"}}, {{"eqn", "sum 10800 0 @7"}}};
constexpr Item kI58_1[] = {{kF58[0]}, {kF58[1]}, {kF58[2]}, {kF58[3]}, {kF58[4]}, {kF58[5]}, {kF58[6]}, {kF58[7]}, {kF58[8]}, {kF58[9]}};
// 23170/32768 is the cosine of 45 degrees, so @9 and @8 bound the square inscribed in the inner
// circle: about 4958 to 16642 with the default. The text therefore stays inside the notches of the
// star.
constexpr Attribute kA58_2[] = {{"textboxrect", "@9,@9,@8,@8"}, {"gradientshapeok", "t"}, {"o:connecttype", "rect"}};
// The handle lies on the horizontal centre line at the distance of the inner radius from the
// centre. At 10800 that radius is 0 and the rays are needle-thin; at 0 it equals the outer radius.
constexpr Attribute kH58_0[] = {{"position", "#0,center"}, {"xrange", "0,10800"}};
constexpr Item kI58_3[] = {{kH58_0}};
constexpr Child kC58[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI58_1}, {"v:path", kA58_2, {}, {}}, {"v:handles", {}, "v:h", kI58_3}};
// 59
constexpr Attribute kA59[] = {{"id", "_x0000_t59"}, {"coordsize", "21600,21600"}, {"o:spt", "59"}, {"adj", "2700"}, {"path", "m21600,10800l@5@10,20777,6667@7@12,18436,3163@8@11,14932,822@6@9,10800,0@10@9,6667,822@12@11,3163,3163@11@12,822,6667@9@10,,10800@9@6,822,14932@11@8,3163,18436@12@7,6667,20777@10@5,10800,21600@6@5,14932,20777@8@7,18436,18436@7@8,20777,14932@5@6xe"}};
// Sixteen points need inner angles of 11.25 and 33.75 degrees; symmetry supplies the rest. With
// 2700 the inner radius is 8100, so @1 and @2 are about 7944 and 1580 and @3 and @4 about 6735 and
// 4500. The following eight rows are the same offsets right or down of the centre (@5 to @8) and
// left or up of it (@9 to @12).
constexpr Attribute kF59[][1] = {{{"eqn", "sum 10800 0 #0"}}, {{"eqn", "prod @0 32138 32768"}}, {{"eqn", "prod @0 6393 32768"}}, {{"eqn", "prod @0 27246 32768"}}, {{"eqn", "prod @0 18205 32768"}}, {{"eqn", "sum @1 10800 0"}}, {{"eqn", "sum @2 10800 0"}}, {{"eqn", "sum @3 10800 0"}}, {{"eqn", "sum @4 10800 0"}}, {{"eqn", "sum 10800 0 @1"}}, {{"eqn", "sum 10800 0 @2"}}, {{"eqn", "sum 10800 0 @3"}}, {{"eqn", "sum 10800 0 @4"}}, {{"eqn", "prod @0 23170 32768"}}, {{"eqn", "sum @13 10800 0"}}, {{"eqn", "sum 10800 0 @13"}}};
constexpr Item kI59_1[] = {{kF59[0]}, {kF59[1]}, {kF59[2]}, {kF59[3]}, {kF59[4]}, {kF59[5]}, {kF59[6]}, {kF59[7]}, {kF59[8]}, {kF59[9]}, {kF59[10]}, {kF59[11]}, {kF59[12]}, {kF59[13]}, {kF59[14]}, {kF59[15]}};
// @13 is computed after the mirrored rows because it serves the text box alone. Its square spans
// about 5072 to 16528 for an inner radius of 8100, so it shrinks with the inner points when the
// handle is dragged inwards.
constexpr Attribute kA59_2[] = {{"textboxrect", "@15,@15,@14,@14"}, {"gradientshapeok", "t"}, {"o:connecttype", "rect"}};
constexpr Attribute kH59_0[] = {{"position", "#0,center"}, {"xrange", "0,10800"}};
constexpr Item kI59_3[] = {{kH59_0}};
constexpr Child kC59[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI59_1}, {"v:path", kA59_2, {}, {}}, {"v:handles", {}, "v:h", kI59_3}};
// 60
constexpr Attribute kA60[] = {{"id", "_x0000_t60"}, {"coordsize", "21600,21600"}, {"o:spt", "60"}, {"adj", "2700"}, {"path", "m21600,10800l@9@18,21392,8693@11@20,20777,6667@13@22,19780,4800@15@24,18436,3163@16@23,16800,1820@14@21,14932,822@12@19,12907,208@10@17,10800,0@18@17,8693,208@20@19,6667,822@22@21,4800,1820@24@23,3163,3163@23@24,1820,4800@21@22,822,6667@19@20,208,8693@17@18,,10800@17@10,208,12907@19@12,822,14932@21@14,1820,16800@23@16,3163,18436@24@15,4800,19780@22@13,6667,20777@20@11,8693,21392@18@9,10800,21600@10@9,12907,21392@12@11,14932,20777@14@13,16800,19780@16@15,18436,18436@15@16,19780,16800@13@14,20777,14932@11@12,21392,12907@9@10xe"}};
// For thirty-two points, four pairs of factors cover 5.625, 16.875, 28.125 and 39.375 degrees,
// cosine before sine. Swapping a pair's x and y gives the angles beyond 45 degrees, which is why
// the path uses the same sixteen results in different orders. @9 to @16 add the centre, @17 to @24
// subtract from it.
constexpr Attribute kF60[][1] = {{{"eqn", "sum 10800 0 #0"}}, {{"eqn", "prod @0 32610 32768"}}, {{"eqn", "prod @0 3212 32768"}}, {{"eqn", "prod @0 31357 32768"}}, {{"eqn", "prod @0 9512 32768"}}, {{"eqn", "prod @0 28899 32768"}}, {{"eqn", "prod @0 15447 32768"}}, {{"eqn", "prod @0 25330 32768"}}, {{"eqn", "prod @0 20788 32768"}}, {{"eqn", "sum @1 10800 0"}}, {{"eqn", "sum @2 10800 0"}}, {{"eqn", "sum @3 10800 0"}}, {{"eqn", "sum @4 10800 0"}}, {{"eqn", "sum @5 10800 0"}}, {{"eqn", "sum @6 10800 0"}}, {{"eqn", "sum @7 10800 0"}}, {{"eqn", "sum @8 10800 0"}}, {{"eqn", "sum 10800 0 @1"}}, {{"eqn", "sum 10800 0 @2"}}, {{"eqn", "sum 10800 0 @3"}}, {{"eqn", "sum 10800 0 @4"}}, {{"eqn", "sum 10800 0 @5"}}, {{"eqn", "sum 10800 0 @6"}}, {{"eqn", "sum 10800 0 @7"}}, {{"eqn", "sum 10800 0 @8"}}, {{"eqn", "prod @0 23170 32768"}}, {{"eqn", "sum @25 10800 0"}}, {{"eqn", "sum 10800 0 @25"}}};
constexpr Item kI60_1[] = {{kF60[0]}, {kF60[1]}, {kF60[2]}, {kF60[3]}, {kF60[4]}, {kF60[5]}, {kF60[6]}, {kF60[7]}, {kF60[8]}, {kF60[9]}, {kF60[10]}, {kF60[11]}, {kF60[12]}, {kF60[13]}, {kF60[14]}, {kF60[15]}, {kF60[16]}, {kF60[17]}, {kF60[18]}, {kF60[19]}, {kF60[20]}, {kF60[21]}, {kF60[22]}, {kF60[23]}, {kF60[24]}, {kF60[25]}, {kF60[26]}, {kF60[27]}};
constexpr Attribute kA60_2[] = {{"textboxrect", "@27,@27,@26,@26"}, {"gradientshapeok", "t"}, {"o:connecttype", "rect"}};
// Only the inner radius can be adjusted. The outer points stand as literals in the path, for
// example (21392,8693) and (20777,6667), so a change of the number of rays means new literals as
// well as new factors.
constexpr Attribute kH60_0[] = {{"position", "#0,center"}, {"xrange", "0,10800"}};
constexpr Item kI60_3[] = {{kH60_0}};
constexpr Child kC60[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI60_1}, {"v:path", kA60_2, {}, {}}, {"v:handles", {}, "v:h", kI60_3}};
// 61
constexpr Attribute kA61[] = {{"id", "_x0000_t61"}, {"coordsize", "21600,21600"}, {"o:spt", "61"}, {"adj", "1350,25920"}, {"path", "m,l0@8@12@24,0@9,,21600@6,21600@15@27@7,21600,21600,21600,21600@9@18@30,21600@8,21600,0@7,0@21@33@6,xe"}};
// The signs of @2 = #0-#1 and @3 = 21600-#0-#1 tell which diagonal quarter the tip is in. Each
// side of the box has a wedge of three points, and the if chains give the tip to one side and
// leave the others flat. For (1350,25920) both signs are negative, so the bottom wedge point
// (@15,@27) becomes (1350,25920), while the left one stays at (0,12600), the right at
// (21600,12600) and the top at (3600,0).
constexpr Attribute kF61[][1] = {{{"eqn", "sum 10800 0 #0"}}, {{"eqn", "sum 10800 0 #1"}}, {{"eqn", "sum #0 0 #1"}}, {{"eqn", "sum @0 @1 0"}}, {{"eqn", "sum 21600 0 #0"}}, {{"eqn", "sum 21600 0 #1"}}, {{"eqn", "if @0 3600 12600"}}, {{"eqn", "if @0 9000 18000"}}, {{"eqn", "if @1 3600 12600"}}, {{"eqn", "if @1 9000 18000"}}, {{"eqn", "if @2 0 #0"}}, {{"eqn", "if @3 @10 0"}}, {{"eqn", "if #0 0 @11"}}, {{"eqn", "if @2 @6 #0"}}, {{"eqn", "if @3 @6 @13"}}, {{"eqn", "if @5 @6 @14"}}, {{"eqn", "if @2 #0 21600"}}, {{"eqn", "if @3 21600 @16"}}, {{"eqn", "if @4 21600 @17"}}, {{"eqn", "if @2 #0 @6"}}, {{"eqn", "if @3 @19 @6"}}, {{"eqn", "if #1 @6 @20"}}, {{"eqn", "if @2 @8 #1"}}, {{"eqn", "if @3 @22 @8"}}, {{"eqn", "if #0 @8 @23"}}, {{"eqn", "if @2 21600 #1"}}, {{"eqn", "if @3 21600 @25"}}, {{"eqn", "if @5 21600 @26"}}, {{"eqn", "if @2 #1 @8"}}, {{"eqn", "if @3 @8 @28"}}, {{"eqn", "if @4 @8 @29"}}, {{"eqn", "if @2 #1 0"}}, {{"eqn", "if @3 @31 0"}}, {{"eqn", "if #1 0 @32"}}, {{"eqn", "val #0"}}, {{"eqn", "val #1"}}};
// The if rows are nested by reference: for instance @15 reads @14, which reads @13. The innermost
// test comes first in the list and the last row decides, so the order of the rows is also the
// order of precedence, and moving one changes which side gets the wedge.
constexpr Item kI61_1[] = {{kF61[0]}, {kF61[1]}, {kF61[2]}, {kF61[3]}, {kF61[4]}, {kF61[5]}, {kF61[6]}, {kF61[7]}, {kF61[8]}, {kF61[9]}, {kF61[10]}, {kF61[11]}, {kF61[12]}, {kF61[13]}, {kF61[14]}, {kF61[15]}, {kF61[16]}, {kF61[17]}, {kF61[18]}, {kF61[19]}, {kF61[20]}, {kF61[21]}, {kF61[22]}, {kF61[23]}, {kF61[24]}, {kF61[25]}, {kF61[26]}, {kF61[27]}, {kF61[28]}, {kF61[29]}, {kF61[30]}, {kF61[31]}, {kF61[32]}, {kF61[33]}, {kF61[34]}, {kF61[35]}};
// The last site reads @34 and @35, which are the raw adjust values, and not one of the wedge
// points. It therefore follows the tip on whichever side it lies, with no further choice needed.
constexpr Attribute kA61_2[] = {{"o:connecttype", "custom"}, {"o:connectlocs", "10800,0;0,10800;10800,21600;21600,10800;@34,@35"}};
// The handle carries no range, so the tip can be taken through the box to any side. While it is
// inside the box, the tests on #0, #1, @4 and @5 keep all four wedges flat on their sides.
constexpr Attribute kH61_0[] = {{"position", "#0,#1"}};
constexpr Item kI61_3[] = {{kH61_0}};
constexpr Child kC61[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI61_1}, {"v:path", kA61_2, {}, {}}, {"v:handles", {}, "v:h", kI61_3}};
// 62
constexpr Attribute kA62[] = {{"id", "_x0000_t62"}, {"coordsize", "21600,21600"}, {"o:spt", "62"}, {"adj", "1350,25920"}, {"path", "m3600,qx,3600l0@8@12@24,0@9,,18000qy3600,21600l@6,21600@15@27@7,21600,18000,21600qx21600,18000l21600@9@18@30,21600@8,21600,3600qy18000,l@7,0@21@33@6,xe"}};
// The thirty-six rows are those of the square-cornered callout; the difference is in the path,
// where quarter ellipses of 3600 replace the corners. The wedge feet lie at 3600 to 9000 or 12600
// to 18000, so the outermost feet touch the ends of the arcs but do not cut into them. Larger
// corners would need other foot positions in @6 to @9.
constexpr Attribute kF62[][1] = {{{"eqn", "sum 10800 0 #0"}}, {{"eqn", "sum 10800 0 #1"}}, {{"eqn", "sum #0 0 #1"}}, {{"eqn", "sum @0 @1 0"}}, {{"eqn", "sum 21600 0 #0"}}, {{"eqn", "sum 21600 0 #1"}}, {{"eqn", "if @0 3600 12600"}}, {{"eqn", "if @0 9000 18000"}}, {{"eqn", "if @1 3600 12600"}}, {{"eqn", "if @1 9000 18000"}}, {{"eqn", "if @2 0 #0"}}, {{"eqn", "if @3 @10 0"}}, {{"eqn", "if #0 0 @11"}}, {{"eqn", "if @2 @6 #0"}}, {{"eqn", "if @3 @6 @13"}}, {{"eqn", "if @5 @6 @14"}}, {{"eqn", "if @2 #0 21600"}}, {{"eqn", "if @3 21600 @16"}}, {{"eqn", "if @4 21600 @17"}}, {{"eqn", "if @2 #0 @6"}}, {{"eqn", "if @3 @19 @6"}}, {{"eqn", "if #1 @6 @20"}}, {{"eqn", "if @2 @8 #1"}}, {{"eqn", "if @3 @22 @8"}}, {{"eqn", "if #0 @8 @23"}}, {{"eqn", "if @2 21600 #1"}}, {{"eqn", "if @3 21600 @25"}}, {{"eqn", "if @5 21600 @26"}}, {{"eqn", "if @2 #1 @8"}}, {{"eqn", "if @3 @8 @28"}}, {{"eqn", "if @4 @8 @29"}}, {{"eqn", "if @2 #1 0"}}, {{"eqn", "if @3 @31 0"}}, {{"eqn", "if #1 0 @32"}}, {{"eqn", "val #0"}}, {{"eqn", "val #1"}}};
constexpr Item kI62_1[] = {{kF62[0]}, {kF62[1]}, {kF62[2]}, {kF62[3]}, {kF62[4]}, {kF62[5]}, {kF62[6]}, {kF62[7]}, {kF62[8]}, {kF62[9]}, {kF62[10]}, {kF62[11]}, {kF62[12]}, {kF62[13]}, {kF62[14]}, {kF62[15]}, {kF62[16]}, {kF62[17]}, {kF62[18]}, {kF62[19]}, {kF62[20]}, {kF62[21]}, {kF62[22]}, {kF62[23]}, {kF62[24]}, {kF62[25]}, {kF62[26]}, {kF62[27]}, {kF62[28]}, {kF62[29]}, {kF62[30]}, {kF62[31]}, {kF62[32]}, {kF62[33]}, {kF62[34]}, {kF62[35]}};
// The text box is inset by 791 on each side, which keeps its corners within the rounded outline.
// The four side middles and the tip form the site list, as in the square-cornered callout.
constexpr Attribute kA62_2[] = {{"textboxrect", "791,791,20809,20809"}, {"o:connecttype", "custom"}, {"o:connectlocs", "10800,0;0,10800;10800,21600;21600,10800;@34,@35"}};
constexpr Attribute kH62_0[] = {{"position", "#0,#1"}};
constexpr Item kI62_3[] = {{kH62_0}};
constexpr Child kC62[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI62_1}, {"v:path", kA62_2, {}, {}}, {"v:handles", {}, "v:h", kI62_3}};
// 63
constexpr Attribute kA63[] = {{"id", "_x0000_t63"}, {"coordsize", "21600,21600"}, {"o:spt", "63"}, {"adj", "1350,25920"}, {"path", "wr,,21600,21600@15@16@17@18l@21@22xe"}};
// @4 is the direction from the tip to the centre and @5 and @6 are 11 degrees to either side of
// it; sumangle takes whole degrees and adds them to a fixed-point angle. The points at these
// angles on the circle are the feet of the wedge. For (1350,25920) the distance @19 is about
// 17830, more than 10800, so @21 and @22 are the tip. Nearer tips are replaced by (@13,@14) on the
// circle.
constexpr Attribute kF63[][1] = {{{"eqn", "val #0"}}, {{"eqn", "val #1"}}, {{"eqn", "sum 10800 0 #0"}}, {{"eqn", "sum 10800 0 #1"}}, {{"eqn", "atan2 @2 @3"}}, {{"eqn", "sumangle @4 11 0"}}, {{"eqn", "sumangle @4 0 11"}}, {{"eqn", "cos 10800 @4"}}, {{"eqn", "sin 10800 @4"}}, {{"eqn", "cos 10800 @5"}}, {{"eqn", "sin 10800 @5"}}, {{"eqn", "cos 10800 @6"}}, {{"eqn", "sin 10800 @6"}}, {{"eqn", "sum 10800 0 @7"}}, {{"eqn", "sum 10800 0 @8"}}, {{"eqn", "sum 10800 0 @9"}}, {{"eqn", "sum 10800 0 @10"}}, {{"eqn", "sum 10800 0 @11"}}, {{"eqn", "sum 10800 0 @12"}}, {{"eqn", "mod @2 @3 0"}}, {{"eqn", "sum @19 0 10800"}}, {{"eqn", "if @20 #0 @13"}}, {{"eqn", "if @20 #1 @14"}}};
constexpr Item kI63_1[] = {{kF63[0]}, {kF63[1]}, {kF63[2]}, {kF63[3]}, {kF63[4]}, {kF63[5]}, {kF63[6]}, {kF63[7]}, {kF63[8]}, {kF63[9]}, {kF63[10]}, {kF63[11]}, {kF63[12]}, {kF63[13]}, {kF63[14]}, {kF63[15]}, {kF63[16]}, {kF63[17]}, {kF63[18]}, {kF63[19]}, {kF63[20]}, {kF63[21]}, {kF63[22]}};
// Nine sites: the eight of a circle and the end of the wedge. The ninth reads @21 and @22, not the
// raw values, so it stays on the outline even when the tip has been dragged inside the circle.
constexpr Attribute kA63_2[] = {{"textboxrect", "3163,3163,18437,18437"}, {"o:connecttype", "custom"}, {"o:connectlocs", "10800,0;3163,3163;0,10800;3163,18437;10800,21600;18437,18437;21600,10800;18437,3163;@21,@22"}};
// No limits are needed on the handle, because the if rows handle a tip within the radius. The
// adjust values keep the dragged position in that case, and the wedge returns as soon as the tip
// is outside again.
constexpr Attribute kH63_0[] = {{"position", "#0,#1"}};
constexpr Item kI63_3[] = {{kH63_0}};
constexpr Child kC63[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI63_1}, {"v:path", kA63_2, {}, {}}, {"v:handles", {}, "v:h", kI63_3}};
// 64
constexpr Attribute kA64[] = {{"id", "_x0000_t64"}, {"coordsize", "21600,21600"}, {"o:spt", "64"}, {"adj", "2809,10800"}, {"path", "m@28@0c@27@1@26@3@25@0l@21@4c@22@5@23@6@24@4xe"}};
// Each edge is one cubic. Its control points are 32/9 of #0 below and above the end points, which
// makes the crest about as high as #0. With 2809, @1 is about 12797 and @3 about -7179 around the
// end height 2809. The text therefore starts at @33 = 5618, twice the value. #1 shears the wave:
// for 12960 the top edge spans 0 to 17280 and the bottom 4320 to 21600.
constexpr Attribute kF64[][1] = {{{"eqn", "val #0"}}, {{"eqn", "prod @0 41 9"}}, {{"eqn", "prod @0 23 9"}}, {{"eqn", "sum 0 0 @2"}}, {{"eqn", "sum 21600 0 #0"}}, {{"eqn", "sum 21600 0 @1"}}, {{"eqn", "sum 21600 0 @3"}}, {{"eqn", "sum #1 0 10800"}}, {{"eqn", "sum 21600 0 #1"}}, {{"eqn", "prod @8 2 3"}}, {{"eqn", "prod @8 4 3"}}, {{"eqn", "prod @8 2 1"}}, {{"eqn", "sum 21600 0 @9"}}, {{"eqn", "sum 21600 0 @10"}}, {{"eqn", "sum 21600 0 @11"}}, {{"eqn", "prod #1 2 3"}}, {{"eqn", "prod #1 4 3"}}, {{"eqn", "prod #1 2 1"}}, {{"eqn", "sum 21600 0 @15"}}, {{"eqn", "sum 21600 0 @16"}}, {{"eqn", "sum 21600 0 @17"}}, {{"eqn", "if @7 @14 0"}}, {{"eqn", "if @7 @13 @15"}}, {{"eqn", "if @7 @12 @16"}}, {{"eqn", "if @7 21600 @17"}}, {{"eqn", "if @7 0 @20"}}, {{"eqn", "if @7 @9 @19"}}, {{"eqn", "if @7 @10 @18"}}, {{"eqn", "if @7 @11 21600"}}, {{"eqn", "sum @24 0 @21"}}, {{"eqn", "sum @4 0 @0"}}, {{"eqn", "max @21 @25"}}, {{"eqn", "min @24 @28"}}, {{"eqn", "prod @0 2 1"}}, {{"eqn", "sum 21600 0 @33"}}, {{"eqn", "mid @26 @27"}}, {{"eqn", "mid @24 @28"}}, {{"eqn", "mid @22 @23"}}, {{"eqn", "mid @21 @25"}}};
constexpr Item kI64_0[] = {{kF64[0]}, {kF64[1]}, {kF64[2]}, {kF64[3]}, {kF64[4]}, {kF64[5]}, {kF64[6]}, {kF64[7]}, {kF64[8]}, {kF64[9]}, {kF64[10]}, {kF64[11]}, {kF64[12]}, {kF64[13]}, {kF64[14]}, {kF64[15]}, {kF64[16]}, {kF64[17]}, {kF64[18]}, {kF64[19]}, {kF64[20]}, {kF64[21]}, {kF64[22]}, {kF64[23]}, {kF64[24]}, {kF64[25]}, {kF64[26]}, {kF64[27]}, {kF64[28]}, {kF64[29]}, {kF64[30]}, {kF64[31]}, {kF64[32]}, {kF64[33]}, {kF64[34]}, {kF64[35]}, {kF64[36]}, {kF64[37]}, {kF64[38]}};
// The text box uses max and min of the edge ends, so with a sheared wave it covers only the x that
// top and bottom share. The side sites are the mid rows @36 and @38, the middles of the slanted
// ends.
constexpr Attribute kA64_1[] = {{"textboxrect", "@31,@33,@32,@34"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@35,@0;@38,10800;@37,@4;@36,10800"}, {"o:connectangles", "270,180,90,0"}};
constexpr Attribute kH64_0[] = {{"position", "topLeft,#0"}, {"yrange", "0,4459"}};
// The value 10800 means no shear; the limits 8640 and 12960 lie 2160 on either side of it. The
// sign of @7 = #1-10800 selects the set of x values, so both directions go through the same path.
constexpr Attribute kH64_1[] = {{"position", "#1,bottomRight"}, {"xrange", "8640,12960"}};
constexpr Item kI64_2[] = {{kH64_0}, {kH64_1}};
constexpr Child kC64[] = {{"v:formulas", {}, "v:f", kI64_0}, {"v:path", kA64_1, {}, {}}, {"v:handles", {}, "v:h", kI64_2}};
// 65
constexpr Attribute kA65[] = {{"id", "_x0000_t65"}, {"coordsize", "21600,21600"}, {"o:spt", "65"}, {"adj", "18900"}, {"path", "m,l,21600@0,21600,21600@0,21600,xem@0,21600nfl@3@5c@7@9@11@13,21600@0e"}};
// @1 is the size of the folded corner, 2700 by default, and every even row from @2 scales a
// fraction of it, with the following row moving the result to @0. So @8 is 2700*6144/32768 =
// 506.25 and @9 is 19406.25. Since all offsets grow with @1, the fold keeps its shape at any size
// and vanishes at 21600.
constexpr Attribute kF65[][1] = {{{"eqn", "val #0"}}, {{"eqn", "sum 21600 0 @0"}}, {{"eqn", "prod @1 8481 32768"}}, {{"eqn", "sum @2 @0 0"}}, {{"eqn", "prod @1 1117 32768"}}, {{"eqn", "sum @4 @0 0"}}, {{"eqn", "prod @1 11764 32768"}}, {{"eqn", "sum @6 @0 0"}}, {{"eqn", "prod @1 6144 32768"}}, {{"eqn", "sum @8 @0 0"}}, {{"eqn", "prod @1 20480 32768"}}, {{"eqn", "sum @10 @0 0"}}, {{"eqn", "prod @1 6144 32768"}}, {{"eqn", "sum @12 @0 0"}}};
constexpr Item kI65_0[] = {{kF65[0]}, {kF65[1]}, {kF65[2]}, {kF65[3]}, {kF65[4]}, {kF65[5]}, {kF65[6]}, {kF65[7]}, {kF65[8]}, {kF65[9]}, {kF65[10]}, {kF65[11]}, {kF65[12]}, {kF65[13]}};
// Text may use the full width but stops at @13, about 19406, above the lower part of the fold. The
// outline is filled first and the fold is drawn over it as an open curve with no fill.
constexpr Attribute kA65_1[] = {{"textboxrect", "0,0,21600,@13"}, {"gradientshapeok", "t"}, {"o:connecttype", "rect"}, {"o:extrusionok", "f"}};
// The handle runs along the bottom edge. 21600 means no fold and 10800 a fold of half the width.
// The fold has the same size in x and y, since @0 is read for both coordinates.
constexpr Attribute kH65_0[] = {{"position", "#0,bottomRight"}, {"xrange", "10800,21600"}};
constexpr Item kI65_2[] = {{kH65_0}};
constexpr Attribute kA65_3[] = {{"v:ext", "view"}};
constexpr Child kC65[] = {{"v:formulas", {}, "v:f", kI65_0}, {"v:path", kA65_1, {}, {}}, {"v:handles", {}, "v:h", kI65_2}, {"o:complex", kA65_3, {}, {}}};
// 66
constexpr Attribute kA66[] = {{"id", "_x0000_t66"}, {"coordsize", "21600,21600"}, {"o:spt", "66"}, {"adj", "5400,5400"}, {"path", "m@0,l@0@1,21600@1,21600@2@0@2@0,21600,,10800xe"}};
// In this left-pointing arrow @0 is the length of the head. @3 is the part of it taken up before
// the slope reaches the shaft edge from the base: 5400*5400/10800 = 2700. @4 is then the x at
// which the slope has the height of the shaft, also 2700 for the default.
constexpr Attribute kF66[][1] = {{{"eqn", "val #0"}}, {{"eqn", "val #1"}}, {{"eqn", "sum 21600 0 #1"}}, {{"eqn", "prod #0 #1 10800"}}, {{"eqn", "sum #0 0 @3"}}};
constexpr Item kI66_1[] = {{kF66[0]}, {kF66[1]}, {kF66[2]}, {kF66[3]}, {kF66[4]}};
// The text box begins inside the head at @4 and runs to the flat end at 21600. A lower start would
// put its left corners outside the slopes, since those narrow to a point at x 0.
constexpr Attribute kA66_2[] = {{"textboxrect", "@4,@1,21600,@2"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@0,0;0,10800;@0,21600;21600,10800"}, {"o:connectangles", "270,180,90,0"}};
constexpr Attribute kH66_0[] = {{"position", "#0,#1"}, {"xrange", "0,21600"}, {"yrange", "0,10800"}};
constexpr Item kI66_3[] = {{kH66_0}};
constexpr Child kC66[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI66_1}, {"v:path", kA66_2, {}, {}}, {"v:handles", {}, "v:h", kI66_3}};
// 67
constexpr Attribute kA67[] = {{"id", "_x0000_t67"}, {"coordsize", "21600,21600"}, {"o:spt", "67"}, {"adj", "16200,5400"}, {"path", "m0@0l@1@0@1,0@2,0@2@0,21600@0,10800,21600xe"}};
// The formulas are those of the right arrow, but the path reads #0 as a y and #1 as an x. With
// 16200 and 5400 the head starts at y 16200, the shaft is between x 5400 and 16200, and @6 = 18900
// is the y where the slope is as wide as the shaft.
constexpr Attribute kF67[][1] = {{{"eqn", "val #0"}}, {{"eqn", "val #1"}}, {{"eqn", "sum height 0 #1"}}, {{"eqn", "sum 10800 0 #1"}}, {{"eqn", "sum width 0 #0"}}, {{"eqn", "prod @4 @3 10800"}}, {{"eqn", "sum width 0 @5"}}};
constexpr Item kI67_1[] = {{kF67[0]}, {kF67[1]}, {kF67[2]}, {kF67[3]}, {kF67[4]}, {kF67[5]}, {kF67[6]}};
constexpr Attribute kA67_2[] = {{"textboxrect", "@1,0,@2,@6"}, {"o:connecttype", "custom"}, {"o:connectlocs", "10800,0;0,@0;10800,21600;21600,@0"}, {"o:connectangles", "270,180,90,0"}};
// The position is written #1,#0 because the first value is the vertical one here. The ranges
// follow the axes and not the numbers of the values: xrange limits #1 and yrange limits #0.
constexpr Attribute kH67_0[] = {{"position", "#1,#0"}, {"xrange", "0,10800"}, {"yrange", "0,21600"}};
constexpr Item kI67_3[] = {{kH67_0}};
constexpr Child kC67[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI67_1}, {"v:path", kA67_2, {}, {}}, {"v:handles", {}, "v:h", kI67_3}};
// 68
constexpr Attribute kA68[] = {{"id", "_x0000_t68"}, {"coordsize", "21600,21600"}, {"o:spt", "68"}, {"adj", "5400,5400"}, {"path", "m0@0l@1@0@1,21600@2,21600@2@0,21600@0,10800,xe"}};
// The upward arrow reuses the rows of the left arrow with x and y exchanged. @4 becomes a y, 2700
// by default, and is the top of the text box; the shaft lies between @1 and @2.
constexpr Attribute kF68[][1] = {{{"eqn", "val #0"}}, {{"eqn", "val #1"}}, {{"eqn", "sum 21600 0 #1"}}, {{"eqn", "prod #0 #1 10800"}}, {{"eqn", "sum #0 0 @3"}}};
constexpr Item kI68_1[] = {{kF68[0]}, {kF68[1]}, {kF68[2]}, {kF68[3]}, {kF68[4]}};
constexpr Attribute kA68_2[] = {{"textboxrect", "@1,@4,@2,21600"}, {"o:connecttype", "custom"}, {"o:connectlocs", "10800,0;0,@0;10800,21600;21600,@0"}, {"o:connectangles", "270,180,90,0"}};
constexpr Attribute kH68_0[] = {{"position", "#1,#0"}, {"xrange", "0,10800"}, {"yrange", "0,21600"}};
constexpr Item kI68_3[] = {{kH68_0}};
constexpr Child kC68[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI68_1}, {"v:path", kA68_2, {}, {}}, {"v:handles", {}, "v:h", kI68_3}};
// 69
constexpr Attribute kA69[] = {{"id", "_x0000_t69"}, {"coordsize", "21600,21600"}, {"o:spt", "69"}, {"adj", "4320,5400"}, {"path", "m,10800l@0,21600@0@3@2@3@2,21600,21600,10800@2,0@2@1@0@1@0,xe"}};
// Both heads come from #0: the left base is at 4320 and the right one at 21600-4320 = 17280. @5 is
// 4320-4320*5400/10800 = 2160 and @6 its mirror 19440, so the text box reaches the same distance
// into each head.
constexpr Attribute kF69[][1] = {{{"eqn", "val #0"}}, {{"eqn", "val #1"}}, {{"eqn", "sum 21600 0 #0"}}, {{"eqn", "sum 21600 0 #1"}}, {{"eqn", "prod #0 #1 10800"}}, {{"eqn", "sum #0 0 @4"}}, {{"eqn", "sum 21600 0 @5"}}};
constexpr Item kI69_1[] = {{kF69[0]}, {kF69[1]}, {kF69[2]}, {kF69[3]}, {kF69[4]}, {kF69[5]}, {kF69[6]}};
// Eight sites with eight angles: head corners and shaft middles. The three at the top come first
// with 270 each, then the left tip with 180, the three at the bottom with 90 and the right tip
// with 0.
constexpr Attribute kA69_2[] = {{"textboxrect", "@5,@1,@6,@3"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@2,0;10800,@1;@0,0;0,10800;@0,21600;10800,@3;@2,21600;21600,10800"}, {"o:connectangles", "270,270,270,180,90,90,90,0"}};
// Both limits are 10800, the centre. For the x the two head bases meet there, for the y the shaft
// loses its thickness. The mirrored rows @2 and @3 rely on neither value passing it.
constexpr Attribute kH69_0[] = {{"position", "#0,#1"}, {"xrange", "0,10800"}, {"yrange", "0,10800"}};
constexpr Item kI69_3[] = {{kH69_0}};
constexpr Child kC69[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI69_1}, {"v:path", kA69_2, {}, {}}, {"v:handles", {}, "v:h", kI69_3}};
// 70
constexpr Attribute kA70[] = {{"id", "_x0000_t70"}, {"coordsize", "21600,21600"}, {"o:spt", "70"}, {"adj", "5400,4320"}, {"path", "m10800,l21600@0@3@0@3@2,21600@2,10800,21600,0@2@1@2@1@0,0@0xe"}};
// The first two rows are exchanged on purpose of the path's layout: @0 reads #1, the head length
// as a y, and @1 reads #0, the shaft edge as an x. With 5400 and 4320 the heads end at y 4320 and
// 17280, and the text box, from @5 to @6, runs from 2160 to 19440.
constexpr Attribute kF70[][1] = {{{"eqn", "val #1"}}, {{"eqn", "val #0"}}, {{"eqn", "sum 21600 0 #1"}}, {{"eqn", "sum 21600 0 #0"}}, {{"eqn", "prod #1 #0 10800"}}, {{"eqn", "sum #1 0 @4"}}, {{"eqn", "sum 21600 0 @5"}}};
constexpr Item kI70_1[] = {{kF70[0]}, {kF70[1]}, {kF70[2]}, {kF70[3]}, {kF70[4]}, {kF70[5]}, {kF70[6]}};
constexpr Attribute kA70_2[] = {{"textboxrect", "@1,@5,@3,@6"}, {"o:connecttype", "custom"}, {"o:connectlocs", "10800,0;0,@0;@1,10800;0,@2;10800,21600;21600,@2;@3,10800;21600,@0"}, {"o:connectangles", "270,180,180,180,90,0,0,0"}};
constexpr Attribute kH70_0[] = {{"position", "#0,#1"}, {"xrange", "0,10800"}, {"yrange", "0,10800"}};
constexpr Item kI70_3[] = {{kH70_0}};
constexpr Child kC70[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI70_1}, {"v:path", kA70_2, {}, {}}, {"v:handles", {}, "v:h", kI70_3}};
// 71
constexpr Attribute kA71[] = {{"id", "_x0000_t71"}, {"coordsize", "21600,21600"}, {"o:spt", "71"}, {"path", "m10800,5800l8352,2295,7312,6320,370,2295,4627,7617,,8615r3722,3160l135,14587r5532,-650l4762,17617,7715,15627r770,5973l10532,14935r2715,4802l14020,14457r4125,3638l16837,12942r4763,348l17607,10475,21097,8137,16702,7315,18380,4457r-4225,868l14522,xe"}};
// The path mixes absolute points with relative steps after r, so each step depends on the point
// before it. From (7715,15627) the step 770,5973 leads to (8485,21600), which is the bottom site,
// and from (16837,12942) the step 4763,348 leads to (21600,13290), the right one. Moving a point
// in front of an r shifts the next corner too.
constexpr Attribute kA71_1[] = {{"textboxrect", "4627,6320,16702,13937"}, {"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "14522,0;0,8615;8485,21600;21600,13290"}, {"o:connectangles", "270,180,90,0"}};
constexpr Child kC71[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA71_1, {}, {}}};
// 72
constexpr Attribute kA72[] = {{"id", "_x0000_t72"}, {"coordsize", "21600,21600"}, {"o:spt", "72"}, {"path", "m11462,4342l9722,1887,8550,6382,4502,3625r870,4192l1172,8270r2763,3322l,12877r3330,2493l1285,17825r3520,415l4917,21600,7527,18125r1173,1587l9872,17370r1740,1472l12180,15935r2762,1435l14640,14350r4237,1282l16380,12310r1890,-1020l16985,9402,21600,6645,16380,6532,18007,3172,14525,5777,14790,xe"}};
// The sides of the text box are taken from inner corners of the burst: 6382 from (8550,6382),
// 14640 from (14640,14350), 15935 from (12180,15935), and 5372 is where the step 870,4192 from
// (4502,3625) ends. Redrawing one of these corners calls for a new box.
constexpr Attribute kA72_1[] = {{"textboxrect", "5372,6382,14640,15935"}, {"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "9722,1887;0,12877;11612,18842;21600,6645"}, {"o:connectangles", "270,180,90,0"}};
constexpr Child kC72[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA72_1, {}, {}}};
// 73
constexpr Attribute kA73[] = {{"id", "_x0000_t73"}, {"coordsize", "21600,21600"}, {"o:spt", "73"}, {"path", "m8472,l,3890,7602,8382,5022,9705r7200,4192l10012,14915r11588,6685l14767,12877r1810,-870l11050,6797r1810,-717xe"}};
// Seven sites mark the corners of the bolt, several of them reached by relative steps: (5022,9705)
// is absolute, but (16577,12007) is (14767,12877) plus 1810,-870 and (12860,6080) is (11050,6797)
// plus 1810,-717. There is one angle for each site, in the same order.
constexpr Attribute kA73_1[] = {{"textboxrect", "8757,7437,13917,14277"}, {"o:connecttype", "custom"}, {"o:connectlocs", "8472,0;0,3890;5022,9705;10012,14915;21600,21600;16577,12007;12860,6080"}, {"o:connectangles", "270,270,180,180,90,0,0"}};
constexpr Child kC73[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA73_1, {}, {}}};
// 75
constexpr Attribute kA75[] = {{"id", "_x0000_t75"}, {"coordsize", "21600,21600"}, {"o:spt", "75"}, {"path", "m@4@5l@4@11@9@11@9@5xe"}, {"filled", "f"}, {"stroked", "f"}, {"o:preferrelative", "t"}};
// The rows put the rectangle around the frame by whole or half pixels of line. @3 is minus half of
// line width plus one and @7 half of line width minus one, both then scaled by 21600 over the
// pixel size. For a drawn 1 pixel line at 100 pixels width, @4 is -216 and @9 is 21600; for 3
// pixels the edges lie 2 pixels before and 1 pixel after the frame.
constexpr Attribute kF75[][1] = {{{"eqn", "if lineDrawn pixelLineWidth 0"}}, {{"eqn", "sum @0 1 0"}}, {{"eqn", "sum 0 0 @1"}}, {{"eqn", "prod @2 1 2"}}, {{"eqn", "prod @3 21600 pixelWidth"}}, {{"eqn", "prod @3 21600 pixelHeight"}}, {{"eqn", "sum @0 0 1"}}, {{"eqn", "prod @6 1 2"}}, {{"eqn", "prod @7 21600 pixelWidth"}}, {{"eqn", "sum @8 21600 0"}}, {{"eqn", "prod @7 21600 pixelHeight"}}, {{"eqn", "sum @10 21600 0"}}};
constexpr Item kI75_1[] = {{kF75[0]}, {kF75[1]}, {kF75[2]}, {kF75[3]}, {kF75[4]}, {kF75[5]}, {kF75[6]}, {kF75[7]}, {kF75[8]}, {kF75[9]}, {kF75[10]}, {kF75[11]}};
constexpr Attribute kA75_2[] = {{"gradientshapeok", "t"}, {"o:connecttype", "rect"}, {"o:extrusionok", "f"}};
// The lock child sets aspectratio, which only this record carries. The record has neither adjust
// values nor handles: its geometry depends on the pixel size and line width of the rendering, read
// by name in the formulas.
constexpr Attribute kA75_3[] = {{"v:ext", "edit"}, {"aspectratio", "t"}};
constexpr Child kC75[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI75_1}, {"v:path", kA75_2, {}, {}}, {"o:lock", kA75_3, {}, {}}};
// 77
constexpr Attribute kA77[] = {{"id", "_x0000_t77"}, {"coordsize", "21600,21600"}, {"o:spt", "77"}, {"adj", "7200,5400,3600,8100"}, {"path", "m@0,l@0@3@2@3@2@1,,10800@2@4@2@5@0@5@0,21600,21600,21600,21600,xe"}};
// #0 is the left edge of the box, #2 the base of the arrow head, #1 the top of the head and #3 the
// top of the neck. @4 and @5 mirror the last two about the centre line: 16200 and 13500 by
// default. @7 is (7200+21600)/2 = 14400, the middle of the box, where the top and bottom sites
// belong.
constexpr Attribute kF77[][1] = {{{"eqn", "val #0"}}, {{"eqn", "val #1"}}, {{"eqn", "val #2"}}, {{"eqn", "val #3"}}, {{"eqn", "sum 21600 0 #1"}}, {{"eqn", "sum 21600 0 #3"}}, {{"eqn", "sum #0 21600 0"}}, {{"eqn", "prod @6 1 2"}}};
constexpr Item kI77_1[] = {{kF77[0]}, {kF77[1]}, {kF77[2]}, {kF77[3]}, {kF77[4]}, {kF77[5]}, {kF77[6]}, {kF77[7]}};
constexpr Attribute kA77_2[] = {{"textboxrect", "@0,0,21600,21600"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@7,0;0,10800;@7,21600;21600,10800"}, {"o:connectangles", "270,180,90,0"}};
// The lower limit reads a formula: the edge of the box can't be moved left of the head base @2.
// The third handle has the opposite limit, 0 to @0. Together the ranges keep #2 at or below #0
// from whichever side a drag comes.
constexpr Attribute kH77_0[] = {{"position", "#0,topLeft"}, {"xrange", "@2,21600"}};
constexpr Attribute kH77_1[] = {{"position", "topLeft,#1"}, {"yrange", "0,@3"}};
// This handle sits on the corner where neck and head meet and moves #2 and #3 together. Its y
// range from @1 to 10800 keeps the neck no thicker than the head and stops at the centre line,
// where the neck would be a line.
constexpr Attribute kH77_2[] = {{"position", "#2,#3"}, {"xrange", "0,@0"}, {"yrange", "@1,10800"}};
constexpr Item kI77_3[] = {{kH77_0}, {kH77_1}, {kH77_2}};
constexpr Child kC77[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI77_1}, {"v:path", kA77_2, {}, {}}, {"v:handles", {}, "v:h", kI77_3}};
// 78
constexpr Attribute kA78[] = {{"id", "_x0000_t78"}, {"coordsize", "21600,21600"}, {"o:spt", "78"}, {"adj", "14400,5400,18000,8100"}, {"path", "m,l,21600@0,21600@0@5@2@5@2@4,21600,10800@2@1@2@3@0@3@0,xe"}};
// The box is on the left here, from 0 to @0, and the head base #2 at 18000 is to the right of it.
// @6 is half of #0, 7200, the middle of the box. The two mirrored rows work as for the
// left-pointing form, since the arrow is again symmetric about y 10800.
constexpr Attribute kF78[][1] = {{{"eqn", "val #0"}}, {{"eqn", "val #1"}}, {{"eqn", "val #2"}}, {{"eqn", "val #3"}}, {{"eqn", "sum 21600 0 #1"}}, {{"eqn", "sum 21600 0 #3"}}, {{"eqn", "prod #0 1 2"}}};
constexpr Item kI78_1[] = {{kF78[0]}, {kF78[1]}, {kF78[2]}, {kF78[3]}, {kF78[4]}, {kF78[5]}, {kF78[6]}};
constexpr Attribute kA78_2[] = {{"textboxrect", "0,0,@0,21600"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@6,0;0,10800;@6,21600;21600,10800"}, {"o:connectangles", "270,180,90,0"}};
constexpr Attribute kH78_0[] = {{"position", "#0,topLeft"}, {"xrange", "0,@2"}};
// The handle for the head height is pinned to the right edge, but it moves in y with #1 between 0
// and the neck edge @3. That makes the neck the innermost of the two and prevents the head from
// becoming narrower than it.
constexpr Attribute kH78_1[] = {{"position", "bottomRight,#1"}, {"yrange", "0,@3"}};
// Ranges here read @0 and @1, the current box edge and head edge. They are evaluated with the
// values in force at the drag, so moving the box edge first changes how far the head base can go
// afterwards.
constexpr Attribute kH78_2[] = {{"position", "#2,#3"}, {"xrange", "@0,21600"}, {"yrange", "@1,10800"}};
constexpr Item kI78_3[] = {{kH78_0}, {kH78_1}, {kH78_2}};
constexpr Child kC78[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI78_1}, {"v:path", kA78_2, {}, {}}, {"v:handles", {}, "v:h", kI78_3}};
// 79
constexpr Attribute kA79[] = {{"id", "_x0000_t79"}, {"coordsize", "21600,21600"}, {"o:spt", "79"}, {"adj", "7200,5400,3600,8100"}, {"path", "m0@0l@3@0@3@2@1@2,10800,0@4@2@5@2@5@0,21600@0,21600,21600,,21600xe"}};
// The upward form keeps the meaning of the four values but uses #0 and #2 as y and #1 and #3 as x.
// The box reaches from 7200 to 21600 and the side sites lie at its middle, @7 = (7200+21600)/2 =
// 14400.
constexpr Attribute kF79[][1] = {{{"eqn", "val #0"}}, {{"eqn", "val #1"}}, {{"eqn", "val #2"}}, {{"eqn", "val #3"}}, {{"eqn", "sum 21600 0 #1"}}, {{"eqn", "sum 21600 0 #3"}}, {{"eqn", "sum #0 21600 0"}}, {{"eqn", "prod @6 1 2"}}};
constexpr Item kI79_1[] = {{kF79[0]}, {kF79[1]}, {kF79[2]}, {kF79[3]}, {kF79[4]}, {kF79[5]}, {kF79[6]}, {kF79[7]}};
constexpr Attribute kA79_2[] = {{"textboxrect", "0,@0,21600,21600"}, {"o:connecttype", "custom"}, {"o:connectlocs", "10800,0;0,@7;10800,21600;21600,@7"}, {"o:connectangles", "270,180,90,0"}};
constexpr Attribute kH79_0[] = {{"position", "topLeft,#0"}, {"yrange", "@2,21600"}};
constexpr Attribute kH79_1[] = {{"position", "#1,topLeft"}, {"xrange", "0,@3"}};
// The pair is written #3,#2 since x belongs to the neck and y to the head base. Keeping the order
// #2,#3 of the horizontal forms would bind each value to the wrong axis and the wrong range.
constexpr Attribute kH79_2[] = {{"position", "#3,#2"}, {"xrange", "@1,10800"}, {"yrange", "0,@0"}};
constexpr Item kI79_3[] = {{kH79_0}, {kH79_1}, {kH79_2}};
constexpr Child kC79[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI79_1}, {"v:path", kA79_2, {}, {}}, {"v:handles", {}, "v:h", kI79_3}};
// 80
constexpr Attribute kA80[] = {{"id", "_x0000_t80"}, {"coordsize", "21600,21600"}, {"o:spt", "80"}, {"adj", "14400,5400,18000,8100"}, {"path", "m,l21600,,21600@0@5@0@5@2@4@2,10800,21600@1@2@3@2@3@0,0@0xe"}};
// With the box at the top, its lower edge is #0 = 14400 and the head base #2 = 18000 lies below
// it. @6 = 7200 is half the box height, used for the sites on the left and right; the bottom site
// is the tip of the arrow.
constexpr Attribute kF80[][1] = {{{"eqn", "val #0"}}, {{"eqn", "val #1"}}, {{"eqn", "val #2"}}, {{"eqn", "val #3"}}, {{"eqn", "sum 21600 0 #1"}}, {{"eqn", "sum 21600 0 #3"}}, {{"eqn", "prod #0 1 2"}}};
constexpr Item kI80_1[] = {{kF80[0]}, {kF80[1]}, {kF80[2]}, {kF80[3]}, {kF80[4]}, {kF80[5]}, {kF80[6]}};
constexpr Attribute kA80_2[] = {{"textboxrect", "0,0,21600,@0"}, {"o:connecttype", "custom"}, {"o:connectlocs", "10800,0;0,@6;10800,21600;21600,@6"}, {"o:connectangles", "270,180,90,0"}};
constexpr Attribute kH80_0[] = {{"position", "topLeft,#0"}, {"yrange", "0,@2"}};
constexpr Attribute kH80_1[] = {{"position", "#1,bottomRight"}, {"xrange", "0,@3"}};
constexpr Attribute kH80_2[] = {{"position", "#3,#2"}, {"xrange", "@1,10800"}, {"yrange", "@0,21600"}};
constexpr Item kI80_3[] = {{kH80_0}, {kH80_1}, {kH80_2}};
constexpr Child kC80[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI80_1}, {"v:path", kA80_2, {}, {}}, {"v:handles", {}, "v:h", kI80_3}};
// 81
constexpr Attribute kA81[] = {{"id", "_x0000_t81"}, {"coordsize", "21600,21600"}, {"o:spt", "81"}, {"adj", "5400,5400,2700,8100"}, {"path", "m@0,l@0@3@2@3@2@1,,10800@2@4@2@5@0@5@0,21600@8,21600@8@5@9@5@9@4,21600,10800@9@1@9@3@8@3@8,xe"}};
// The box has an arrow on each side, so each x has a mirror as well: @8 = 21600-5400 = 16200 is
// the right edge of the box and @9 = 18900 the base of the right head. The four adjust values
// describe the left half, and the path takes the rest from these rows and from @4 and @5.
constexpr Attribute kF81[][1] = {{{"eqn", "val #0"}}, {{"eqn", "val #1"}}, {{"eqn", "val #2"}}, {{"eqn", "val #3"}}, {{"eqn", "sum 21600 0 #1"}}, {{"eqn", "sum 21600 0 #3"}}, {{"eqn", "sum #0 21600 0"}}, {{"eqn", "prod @6 1 2"}}, {{"eqn", "sum 21600 0 #0"}}, {{"eqn", "sum 21600 0 #2"}}};
constexpr Item kI81_1[] = {{kF81[0]}, {kF81[1]}, {kF81[2]}, {kF81[3]}, {kF81[4]}, {kF81[5]}, {kF81[6]}, {kF81[7]}, {kF81[8]}, {kF81[9]}};
constexpr Attribute kA81_2[] = {{"textboxrect", "@0,0,@8,21600"}, {"o:connecttype", "custom"}, {"o:connectlocs", "10800,0;0,10800;10800,21600;21600,10800"}, {"o:connectangles", "270,180,90,0"}};
// Unlike the forms with one arrow, the upper limit is 10800 and not 21600: at the centre the left
// and right edges of the box meet. The lower limit is again the head base @2.
constexpr Attribute kH81_0[] = {{"position", "#0,topLeft"}, {"xrange", "@2,10800"}};
constexpr Attribute kH81_1[] = {{"position", "topLeft,#1"}, {"yrange", "0,@3"}};
constexpr Attribute kH81_2[] = {{"position", "#2,#3"}, {"xrange", "0,@0"}, {"yrange", "@1,10800"}};
constexpr Item kI81_3[] = {{kH81_0}, {kH81_1}, {kH81_2}};
constexpr Child kC81[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI81_1}, {"v:path", kA81_2, {}, {}}, {"v:handles", {}, "v:h", kI81_3}};
// 82
constexpr Attribute kA82[] = {{"id", "_x0000_t82"}, {"coordsize", "21600,21600"}, {"o:spt", "82"}, {"adj", "5400,5400,2700,8100"}, {"path", "m0@0l@3@0@3@2@1@2,10800,0@4@2@5@2@5@0,21600@0,21600@8@5@8@5@9@4@9,10800,21600@1@9@3@9@3@8,0@8xe"}};
// The rows equal those of the horizontal double form, but #0 and #2 are read as y. The box lies
// between 5400 and 16200, the lower head base is @9 = 18900, and @1, @4 and @3, @5 are the x of
// head and neck.
constexpr Attribute kF82[][1] = {{{"eqn", "val #0"}}, {{"eqn", "val #1"}}, {{"eqn", "val #2"}}, {{"eqn", "val #3"}}, {{"eqn", "sum 21600 0 #1"}}, {{"eqn", "sum 21600 0 #3"}}, {{"eqn", "sum #0 21600 0"}}, {{"eqn", "prod @6 1 2"}}, {{"eqn", "sum 21600 0 #0"}}, {{"eqn", "sum 21600 0 #2"}}};
constexpr Item kI82_1[] = {{kF82[0]}, {kF82[1]}, {kF82[2]}, {kF82[3]}, {kF82[4]}, {kF82[5]}, {kF82[6]}, {kF82[7]}, {kF82[8]}, {kF82[9]}};
constexpr Attribute kA82_2[] = {{"textboxrect", "0,@0,21600,@8"}, {"o:connecttype", "custom"}, {"o:connectlocs", "10800,0;0,10800;10800,21600;21600,10800"}, {"o:connectangles", "270,180,90,0"}};
constexpr Attribute kH82_0[] = {{"position", "topLeft,#0"}, {"yrange", "@2,10800"}};
constexpr Attribute kH82_1[] = {{"position", "#1,topLeft"}, {"xrange", "0,@3"}};
// The handle is on the corner between neck and head of the upper arrow. The lower arrow has no
// handle of its own; it changes through the mirrored rows, which keeps the shape symmetric.
constexpr Attribute kH82_2[] = {{"position", "#3,#2"}, {"xrange", "@1,10800"}, {"yrange", "0,@0"}};
constexpr Item kI82_3[] = {{kH82_0}, {kH82_1}, {kH82_2}};
constexpr Child kC82[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI82_1}, {"v:path", kA82_2, {}, {}}, {"v:handles", {}, "v:h", kI82_3}};
// 84
constexpr Attribute kA84[] = {{"id", "_x0000_t84"}, {"coordsize", "21600,21600"}, {"o:spt", "84"}, {"adj", "2700"}, {"path", "m,l,21600r21600,l21600,xem@0@0nfl@0@2@1@2@1@0xem,nfl@0@0em,21600nfl@0@2em21600,21600nfl@1@2em21600,nfl@1@0e"}};
// The path fills the full rectangle, then adds the inner rectangle from (@0,@0) to (@1,@2) and
// four short lines joining the corners, all unfilled. With 2700 the inner one spans 2700 to 18900.
// The lines start at the outer corners, so they stay diagonal for any rim width.
constexpr Attribute kF84[][1] = {{{"eqn", "val #0"}}, {{"eqn", "sum width 0 #0"}}, {{"eqn", "sum height 0 #0"}}, {{"eqn", "prod width 1 2"}}, {{"eqn", "prod height 1 2"}}, {{"eqn", "prod #0 1 2"}}, {{"eqn", "prod #0 3 2"}}, {{"eqn", "sum @1 @5 0"}}, {{"eqn", "sum @2 @5 0"}}};
constexpr Item kI84_1[] = {{kF84[0]}, {kF84[1]}, {kF84[2]}, {kF84[3]}, {kF84[4]}, {kF84[5]}, {kF84[6]}, {kF84[7]}, {kF84[8]}};
// The sites come in pairs, outer edge and then inner edge, in the order left, bottom, right, top.
// The text box is the inner rectangle, so text never reaches the rim.
constexpr Attribute kA84_2[] = {{"limo", "10800,10800"}, {"textboxrect", "@0,@0,@1,@2"}, {"o:connecttype", "custom"}, {"o:connectlocs", "0,@4;@0,@4;@3,21600;@3,@2;21600,@4;@1,@4;@3,0;@3,@0"}, {"o:extrusionok", "f"}};
constexpr Attribute kH84_0[] = {{"position", "#0,topLeft"}, {"switch", ""}, {"xrange", "0,10800"}};
constexpr Item kI84_3[] = {{kH84_0}};
constexpr Attribute kA84_4[] = {{"v:ext", "view"}};
constexpr Child kC84[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI84_1}, {"v:path", kA84_2, {}, {}}, {"v:handles", {}, "v:h", kI84_3}, {"o:complex", kA84_4, {}, {}}};
// 85
constexpr Attribute kA85[] = {{"id", "_x0000_t85"}, {"coordsize", "21600,21600"}, {"o:spt", "85"}, {"adj", "1800"}, {"path", "m21600,qx0@0l0@1qy21600,21600e"}, {"filled", "f"}};
// The bracket is open, and the record itself switches its fill off. Its corners are quarter
// ellipses 21600 wide and #0 high. 9598/32768 is one minus the cosine of 45 degrees, so with 1800
// @2 is about 527: the height at the middle of the corner curve.
constexpr Attribute kF85[][1] = {{{"eqn", "val #0"}}, {{"eqn", "sum 21600 0 #0"}}, {{"eqn", "prod #0 9598 32768"}}, {{"eqn", "sum 21600 0 @2"}}};
constexpr Item kI85_0[] = {{kF85[0]}, {kF85[1]}, {kF85[2]}, {kF85[3]}};
// The left edge 6326 is 21600*9598/32768, the x that goes with @2 on the same curve. The box
// corner therefore lies on the bracket at 45 degrees. The x is a literal because the curve's width
// is fixed, while its height can be adjusted.
constexpr Attribute kA85_1[] = {{"textboxrect", "6326,@2,21600,@3"}, {"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "21600,0;0,10800;21600,21600"}};
constexpr Attribute kH85_0[] = {{"position", "topLeft,#0"}, {"yrange", "0,10800"}};
constexpr Item kI85_2[] = {{kH85_0}};
constexpr Child kC85[] = {{"v:formulas", {}, "v:f", kI85_0}, {"v:path", kA85_1, {}, {}}, {"v:handles", {}, "v:h", kI85_2}};
// 86
constexpr Attribute kA86[] = {{"id", "_x0000_t86"}, {"coordsize", "21600,21600"}, {"o:spt", "86"}, {"adj", "1800"}, {"path", "m,qx21600@0l21600@1qy,21600e"}, {"filled", "f"}};
// The right-hand bracket repeats the rows of the left-hand one, since the heights are the same;
// only the path and the literals are mirrored. Its text box ends at 21600-6326 = 15274.
constexpr Attribute kF86[][1] = {{{"eqn", "val #0"}}, {{"eqn", "sum 21600 0 #0"}}, {{"eqn", "prod #0 9598 32768"}}, {{"eqn", "sum 21600 0 @2"}}};
constexpr Item kI86_0[] = {{kF86[0]}, {kF86[1]}, {kF86[2]}, {kF86[3]}};
constexpr Attribute kA86_1[] = {{"textboxrect", "0,@2,15274,@3"}, {"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "0,0;0,21600;21600,10800"}};
constexpr Attribute kH86_0[] = {{"position", "bottomRight,#0"}, {"yrange", "0,10800"}};
constexpr Item kI86_2[] = {{kH86_0}};
constexpr Child kC86[] = {{"v:formulas", {}, "v:f", kI86_0}, {"v:path", kA86_1, {}, {}}, {"v:handles", {}, "v:h", kI86_2}};
// 87
constexpr Attribute kA87[] = {{"id", "_x0000_t87"}, {"coordsize", "21600,21600"}, {"o:spt", "87"}, {"adj", "1800,10800"}, {"path", "m21600,qx10800@0l10800@2qy0@11,10800@3l10800@1qy21600,21600e"}, {"filled", "f"}};
// Four quarter ellipses, each #0 high, make up the brace, two above and two below the point at #1.
// @7 is the distance from the point to the nearer end and @8 half of it, the largest height at
// which two curves still fit. With the point at 7200, @7 is 7200 and @8 is 3600.
constexpr Attribute kF87[][1] = {{{"eqn", "val #0"}}, {{"eqn", "sum 21600 0 #0"}}, {{"eqn", "sum #1 0 #0"}}, {{"eqn", "sum #1 #0 0"}}, {{"eqn", "prod #0 9598 32768"}}, {{"eqn", "sum 21600 0 @4"}}, {{"eqn", "sum 21600 0 #1"}}, {{"eqn", "min #1 @6"}}, {{"eqn", "prod @7 1 2"}}, {{"eqn", "prod #0 2 1"}}, {{"eqn", "sum 21600 0 @9"}}, {{"eqn", "val #1"}}};
// The last row, @11, passes on #1 so that the path can name the point of the brace. It may stand
// at the end because no other formula reads it; new rows can be put after it without renumbering.
constexpr Item kI87_0[] = {{kF87[0]}, {kF87[1]}, {kF87[2]}, {kF87[3]}, {kF87[4]}, {kF87[5]}, {kF87[6]}, {kF87[7]}, {kF87[8]}, {kF87[9]}, {kF87[10]}, {kF87[11]}};
constexpr Attribute kA87_1[] = {{"textboxrect", "13963,@4,21600,@5"}, {"o:connecttype", "custom"}, {"o:connectlocs", "21600,0;0,10800;21600,21600"}};
constexpr Attribute kH87_0[] = {{"position", "center,#0"}, {"yrange", "0,@8"}};
// The limits @9 and @10 are twice the curve height from either end: 3600 and 18000 for 1800. They
// are the counterpart of the first handle's limit @8. Together they keep the straight pieces of
// the spine from getting a negative length.
constexpr Attribute kH87_1[] = {{"position", "topLeft,#1"}, {"yrange", "@9,@10"}};
constexpr Item kI87_2[] = {{kH87_0}, {kH87_1}};
constexpr Child kC87[] = {{"v:formulas", {}, "v:f", kI87_0}, {"v:path", kA87_1, {}, {}}, {"v:handles", {}, "v:h", kI87_2}};
// 88
constexpr Attribute kA88[] = {{"id", "_x0000_t88"}, {"coordsize", "21600,21600"}, {"o:spt", "88"}, {"adj", "1800,10800"}, {"path", "m,qx10800@0l10800@2qy21600@11,10800@3l10800@1qy,21600e"}, {"filled", "f"}};
// The rows are the same as for the left brace. In the path the curves start at x 0 and the point
// is at 21600, with the spine still at 10800.
constexpr Attribute kF88[][1] = {{{"eqn", "val #0"}}, {{"eqn", "sum 21600 0 #0"}}, {{"eqn", "sum #1 0 #0"}}, {{"eqn", "sum #1 #0 0"}}, {{"eqn", "prod #0 9598 32768"}}, {{"eqn", "sum 21600 0 @4"}}, {{"eqn", "sum 21600 0 #1"}}, {{"eqn", "min #1 @6"}}, {{"eqn", "prod @7 1 2"}}, {{"eqn", "prod #0 2 1"}}, {{"eqn", "sum 21600 0 @9"}}, {{"eqn", "val #1"}}};
constexpr Item kI88_0[] = {{kF88[0]}, {kF88[1]}, {kF88[2]}, {kF88[3]}, {kF88[4]}, {kF88[5]}, {kF88[6]}, {kF88[7]}, {kF88[8]}, {kF88[9]}, {kF88[10]}, {kF88[11]}};
// The right edge 7637 is 10800 times the cosine of 45 degrees, the x of the end curves at the
// height @4. The second site is the point of the brace and follows #1 through @11, so a connector
// there moves with the second handle.
constexpr Attribute kA88_1[] = {{"textboxrect", "0,@4,7637,@5"}, {"o:connecttype", "custom"}, {"o:connectlocs", "0,0;21600,@11;0,21600"}};
constexpr Attribute kH88_0[] = {{"position", "center,#0"}, {"yrange", "0,@8"}};
constexpr Attribute kH88_1[] = {{"position", "bottomRight,#1"}, {"yrange", "@9,@10"}};
constexpr Item kI88_2[] = {{kH88_0}, {kH88_1}};
constexpr Child kC88[] = {{"v:formulas", {}, "v:f", kI88_0}, {"v:path", kA88_1, {}, {}}, {"v:handles", {}, "v:h", kI88_2}};
// 92
constexpr Attribute kA92[] = {{"id", "_x0000_t92"}, {"coordsize", "21600,21600"}, {"o:spt", "92"}, {"adj", "2700"}, {"path", "m21600,10800l@7@14,21232,8005@9@16,20153,5400@11@18,18437,3163@12@17,16200,1447@10@15,13595,368@8@13,10800,0@14@13,8005,368@16@15,5400,1447@18@17,3163,3163@17@18,1447,5400@15@16,368,8005@13@14,,10800@13@8,368,13595@15@10,1447,16200@17@12,3163,18437@18@11,5400,20153@16@9,8005,21232@14@7,10800,21600@8@7,13595,21232@10@9,16200,20153@12@11,18437,18437@11@12,20153,16200@9@10,21232,13595@7@8xe"}};
// With twenty-four points the inner angles are 7.5, 22.5 and 37.5 degrees; the three pairs of
// factors are their cosines and sines. With an inner radius of 8100 the first pair gives about
// 8031 and 1057. @7 to @12 add these offsets to the centre, @13 to @18 subtract them.
constexpr Attribute kF92[][1] = {{{"eqn", "sum 10800 0 #0"}}, {{"eqn", "prod @0 32488 32768"}}, {{"eqn", "prod @0 4277 32768"}}, {{"eqn", "prod @0 30274 32768"}}, {{"eqn", "prod @0 12540 32768"}}, {{"eqn", "prod @0 25997 32768"}}, {{"eqn", "prod @0 19948 32768"}}, {{"eqn", "sum @1 10800 0"}}, {{"eqn", "sum @2 10800 0"}}, {{"eqn", "sum @3 10800 0"}}, {{"eqn", "sum @4 10800 0"}}, {{"eqn", "sum @5 10800 0"}}, {{"eqn", "sum @6 10800 0"}}, {{"eqn", "sum 10800 0 @1"}}, {{"eqn", "sum 10800 0 @2"}}, {{"eqn", "sum 10800 0 @3"}}, {{"eqn", "sum 10800 0 @4"}}, {{"eqn", "sum 10800 0 @5"}}, {{"eqn", "sum 10800 0 @6"}}, {{"eqn", "prod @0 23170 32768"}}, {{"eqn", "sum @19 10800 0"}}, {{"eqn", "sum 10800 0 @19"}}};
constexpr Item kI92_1[] = {{kF92[0]}, {kF92[1]}, {kF92[2]}, {kF92[3]}, {kF92[4]}, {kF92[5]}, {kF92[6]}, {kF92[7]}, {kF92[8]}, {kF92[9]}, {kF92[10]}, {kF92[11]}, {kF92[12]}, {kF92[13]}, {kF92[14]}, {kF92[15]}, {kF92[16]}, {kF92[17]}, {kF92[18]}, {kF92[19]}, {kF92[20]}, {kF92[21]}};
// The square between @21 and @20 fits in the inner circle, about 5072 to 16528 by default. Those
// two rows read @19, so the text box shrinks to the centre when the handle reaches 10800.
constexpr Attribute kA92_2[] = {{"textboxrect", "@21,@21,@20,@20"}, {"gradientshapeok", "t"}, {"o:connecttype", "rect"}};
constexpr Attribute kH92_0[] = {{"position", "#0,center"}, {"xrange", "0,10800"}};
constexpr Item kI92_3[] = {{kH92_0}};
constexpr Child kC92[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI92_1}, {"v:path", kA92_2, {}, {}}, {"v:handles", {}, "v:h", kI92_3}};
// 93
constexpr Attribute kA93[] = {{"id", "_x0000_t93"}, {"coordsize", "21600,21600"}, {"o:spt", "93"}, {"adj", "16200,5400"}, {"path", "m@0,l@0@1,3375@1,3375@2@0@2@0,21600,21600,10800xem1350@1l1350@2,2700@2,2700@1xem0@1l0@2,675@2,675@1xe"}};
// The tail consists of two separate bars, 0 to 675 and 1350 to 2700, in front of the body that
// starts at 3375; each gap is 675 wide. These x are literals, while the y of bars and body all
// come from @1 and @2, so the stripes always have the height of the shaft.
constexpr Attribute kF93[][1] = {{{"eqn", "val #0"}}, {{"eqn", "val #1"}}, {{"eqn", "sum height 0 #1"}}, {{"eqn", "sum 10800 0 #1"}}, {{"eqn", "sum width 0 #0"}}, {{"eqn", "prod @4 @3 10800"}}, {{"eqn", "sum width 0 @5"}}};
constexpr Item kI93_1[] = {{kF93[0]}, {kF93[1]}, {kF93[2]}, {kF93[3]}, {kF93[4]}, {kF93[5]}, {kF93[6]}};
constexpr Attribute kA93_2[] = {{"textboxrect", "3375,@1,@6,@2"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@0,0;0,10800;@0,21600;21600,10800"}, {"o:connectangles", "270,180,90,0"}};
// The lower limit is 3375, the start of the body, and not 0. Farther left the head base would lie
// on the stripes. For the same reason the text box starts at 3375.
constexpr Attribute kH93_0[] = {{"position", "#0,#1"}, {"xrange", "3375,21600"}, {"yrange", "0,10800"}};
constexpr Item kI93_3[] = {{kH93_0}};
constexpr Child kC93[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI93_1}, {"v:path", kA93_2, {}, {}}, {"v:handles", {}, "v:h", kI93_3}};
// 94
constexpr Attribute kA94[] = {{"id", "_x0000_t94"}, {"coordsize", "21600,21600"}, {"o:spt", "94"}, {"adj", "16200,5400"}, {"path", "m@0,l@0@1,0@1@5,10800,0@2@0@2@0,21600,21600,10800xe"}};
// @5 is both the depth of the notch in the tail and the part of the head beyond the shaft edge.
// For 16200 and 5400 it is 5400*5400/10800 = 2700, so the notch has the same slope as the head,
// and the text box between 2700 and 18900 is symmetric.
constexpr Attribute kF94[][1] = {{{"eqn", "val #0"}}, {{"eqn", "val #1"}}, {{"eqn", "sum height 0 #1"}}, {{"eqn", "sum 10800 0 #1"}}, {{"eqn", "sum width 0 #0"}}, {{"eqn", "prod @4 @3 10800"}}, {{"eqn", "sum width 0 @5"}}};
constexpr Item kI94_1[] = {{kF94[0]}, {kF94[1]}, {kF94[2]}, {kF94[3]}, {kF94[4]}, {kF94[5]}, {kF94[6]}};
// The left site is at the bottom of the notch, (@5,10800), and so moves with both adjust values.
// The other three are the tips of head and point, as in the plain arrow.
constexpr Attribute kA94_2[] = {{"textboxrect", "@5,@1,@6,@2"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@0,0;@5,10800;@0,21600;21600,10800"}, {"o:connectangles", "270,180,90,0"}};
constexpr Attribute kH94_0[] = {{"position", "#0,#1"}, {"xrange", "0,21600"}, {"yrange", "0,10800"}};
constexpr Item kI94_3[] = {{kH94_0}};
constexpr Child kC94[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI94_1}, {"v:path", kA94_2, {}, {}}, {"v:handles", {}, "v:h", kI94_3}};
// 96
constexpr Attribute kA96[] = {{"id", "_x0000_t96"}, {"coordsize", "21600,21600"}, {"o:spt", "96"}, {"adj", "17520"}, {"path", "m10800,qx,10800,10800,21600,21600,10800,10800,xem7340,6445qx6215,7570,7340,8695,8465,7570,7340,6445xnfem14260,6445qx13135,7570,14260,8695,15385,7570,14260,6445xnfem4960@0c8853@3,12747@3,16640@0nfe"}};
// The mouth is a cubic with its ends at @0 and both control points at @3. The rows are chosen so
// that the middle of the curve is exactly at #0: for 17520, @0 is 15510 and @3 is 23360-5170 =
// 18190, and 15510/4+18190*3/4 is 17520. The face and eyes are fixed figures; the eyes and mouth
// are not filled.
constexpr Attribute kF96[][1] = {{{"eqn", "sum 33030 0 #0"}}, {{"eqn", "prod #0 4 3"}}, {{"eqn", "prod @0 1 3"}}, {{"eqn", "sum @1 0 @2"}}};
constexpr Item kI96_0[] = {{kF96[0]}, {kF96[1]}, {kF96[2]}, {kF96[3]}};
constexpr Attribute kA96_1[] = {{"textboxrect", "3163,3163,18437,18437"}, {"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "10800,0;3163,3163;0,10800;3163,18437;10800,21600;18437,18437;21600,10800;18437,3163"}, {"o:extrusionok", "f"}};
// 33030 is the sum of the two limits, so the ends and the middle of the mouth trade places. At
// 17520 it smiles, at 15510 the ends are at 17520 and it frowns, and at 16515, halfway, it is
// straight. Changing one limit requires a new constant in the first formula.
constexpr Attribute kH96_0[] = {{"position", "center,#0"}, {"yrange", "15510,17520"}};
constexpr Item kI96_2[] = {{kH96_0}};
constexpr Attribute kA96_3[] = {{"v:ext", "view"}};
constexpr Child kC96[] = {{"v:formulas", {}, "v:f", kI96_0}, {"v:path", kA96_1, {}, {}}, {"v:handles", {}, "v:h", kI96_2}, {"o:complex", kA96_3, {}, {}}};
// 97
constexpr Attribute kA97[] = {{"id", "_x0000_t97"}, {"coordsize", "21600,21600"}, {"o:spt", "97"}, {"adj", "2700"}, {"path", "m@5,qx@1@2l@1@0@2@0qx0@7@2,21600l@9,21600qx@10@7l@10@1@11@1qx21600@2@11,xem@5,nfqx@6@2@5@1@4@3@5@2l@6@2em@5@1nfl@10@1em@2,21600nfqx@1@7l@1@0em@2@0nfqx@3@8@2@7l@1@7e"}};
// The value is the width of the rolled ends, and most rows are multiples of it: with 2700, @2 to
// @6 are 1350, 2025, 3375, 4050 and 5400. They give the radii of the large and small curls. @7 to
// @11 measure the same distances from the bottom or right edge, for example @7 = 20250.
constexpr Attribute kF97[][1] = {{{"eqn", "sum height 0 #0"}}, {{"eqn", "val #0"}}, {{"eqn", "prod @1 1 2"}}, {{"eqn", "prod @1 3 4"}}, {{"eqn", "prod @1 5 4"}}, {{"eqn", "prod @1 3 2"}}, {{"eqn", "prod @1 2 1"}}, {{"eqn", "sum height 0 @2"}}, {{"eqn", "sum height 0 @3"}}, {{"eqn", "sum width 0 @5"}}, {{"eqn", "sum width 0 @1"}}, {{"eqn", "sum width 0 @2"}}, {{"eqn", "val height"}}, {{"eqn", "prod height 1 2"}}, {{"eqn", "prod width 1 2"}}};
constexpr Item kI97_0[] = {{kF97[0]}, {kF97[1]}, {kF97[2]}, {kF97[3]}, {kF97[4]}, {kF97[5]}, {kF97[6]}, {kF97[7]}, {kF97[8]}, {kF97[9]}, {kF97[10]}, {kF97[11]}, {kF97[12]}, {kF97[13]}, {kF97[14]}};
// The text box is the sheet between the rolls, from @1 to @10 and down to @7, where the lower roll
// begins. The side sites are on the edges of the sheet, so they lie inside the frame by the width
// of the roll.
constexpr Attribute kA97_1[] = {{"limo", "10800,10800"}, {"textboxrect", "@1,@1,@10,@7"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@14,0;@1,@13;@14,@12;@10,@13"}, {"o:connectangles", "270,180,90,0"}, {"o:extrusionok", "f"}};
constexpr Attribute kH97_0[] = {{"position", "topLeft,#0"}, {"yrange", "0,5400"}};
constexpr Item kI97_2[] = {{kH97_0}};
constexpr Attribute kA97_3[] = {{"v:ext", "view"}};
constexpr Child kC97[] = {{"v:formulas", {}, "v:f", kI97_0}, {"v:path", kA97_1, {}, {}}, {"v:handles", {}, "v:h", kI97_2}, {"o:complex", kA97_3, {}, {}}};
// 98
constexpr Attribute kA98[] = {{"id", "_x0000_t98"}, {"coordsize", "21600,21600"}, {"o:spt", "98"}, {"adj", "2700"}, {"path", "m0@5qy@2@1l@0@1@0@2qy@7,,21600@2l21600@9qy@7@10l@1@10@1@11qy@2,21600,0@11xem0@5nfqy@2@6@1@5@3@4@2@5l@2@6em@1@5nfl@1@10em21600@2nfqy@7@1l@0@1em@0@2nfqy@8@3@7@2l@7@1e"}};
// The rows repeat those of the upright scroll with width and height exchanged: @0, @7 and @8 are
// taken from the width, @9 to @11 from the height. The path likewise swaps each x with its y and
// qx with qy.
constexpr Attribute kF98[][1] = {{{"eqn", "sum width 0 #0"}}, {{"eqn", "val #0"}}, {{"eqn", "prod @1 1 2"}}, {{"eqn", "prod @1 3 4"}}, {{"eqn", "prod @1 5 4"}}, {{"eqn", "prod @1 3 2"}}, {{"eqn", "prod @1 2 1"}}, {{"eqn", "sum width 0 @2"}}, {{"eqn", "sum width 0 @3"}}, {{"eqn", "sum height 0 @5"}}, {{"eqn", "sum height 0 @1"}}, {{"eqn", "sum height 0 @2"}}, {{"eqn", "val width"}}, {{"eqn", "prod width 1 2"}}, {{"eqn", "prod height 1 2"}}};
constexpr Item kI98_0[] = {{kF98[0]}, {kF98[1]}, {kF98[2]}, {kF98[3]}, {kF98[4]}, {kF98[5]}, {kF98[6]}, {kF98[7]}, {kF98[8]}, {kF98[9]}, {kF98[10]}, {kF98[11]}, {kF98[12]}, {kF98[13]}, {kF98[14]}};
constexpr Attribute kA98_1[] = {{"limo", "10800,10800"}, {"textboxrect", "@1,@1,@7,@10"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@13,@1;0,@14;@13,@10;@12,@14"}, {"o:connectangles", "270,180,90,0"}, {"o:extrusionok", "f"}};
// The limit of 5400 is a quarter of the space. At that value @6 is 10800, so the curls at the two
// ends do not take more than half of it together with their shadows. The handle lies on the top
// edge.
constexpr Attribute kH98_0[] = {{"position", "#0,topLeft"}, {"xrange", "0,5400"}};
constexpr Item kI98_2[] = {{kH98_0}};
constexpr Attribute kA98_3[] = {{"v:ext", "view"}};
constexpr Child kC98[] = {{"v:formulas", {}, "v:f", kI98_0}, {"v:path", kA98_1, {}, {}}, {"v:handles", {}, "v:h", kI98_2}, {"o:complex", kA98_3, {}, {}}};
// 102
constexpr Attribute kA102[] = {{"id", "_x0000_t102"}, {"coordsize", "21600,21600"}, {"o:spt", "102"}, {"adj", "12960,19440,14400"}, {"path", "ar,0@23@3@22,,0@4,0@15@23@1,0@7@2@13l@2@14@22@8@2@12wa,0@23@3@2@11@26@17,0@15@23@1@26@17@22@15xear,0@23@3,0@4@26@17nfe"}};
// The band is formed by two equal half ellipses, each in a box twice as wide as the space, offset
// by @15. With the defaults both are 15120 high, at y 0 to 15120 and 4320 to 19440. @11 is the
// lower edge at the head base x 14400: 7560+7560*sqrt(1-(7200/21600)^2), about 14688. @26 is where
// the two ellipses cross, about 900.
constexpr Attribute kF102[][1] = {{{"eqn", "val #0"}}, {{"eqn", "val #1"}}, {{"eqn", "val #2"}}, {{"eqn", "sum #0 width #1"}}, {{"eqn", "prod @3 1 2"}}, {{"eqn", "sum #1 #1 width"}}, {{"eqn", "sum @5 #1 #0"}}, {{"eqn", "prod @6 1 2"}}, {{"eqn", "mid width #0"}}, {{"eqn", "sum height 0 #2"}}, {{"eqn", "ellipse @9 height @4"}}, {{"eqn", "sum @4 @10 0"}}, {{"eqn", "sum @11 #1 width"}}, {{"eqn", "sum @7 @10 0"}}, {{"eqn", "sum @12 width #0"}}, {{"eqn", "sum @5 0 #0"}}, {{"eqn", "prod @15 1 2"}}, {{"eqn", "mid @4 @7"}}, {{"eqn", "sum #0 #1 width"}}, {{"eqn", "prod @18 1 2"}}, {{"eqn", "sum @17 0 @19"}}, {{"eqn", "val width"}}, {{"eqn", "val height"}}, {{"eqn", "prod height 2 1"}}, {{"eqn", "sum @17 0 @4"}}, {{"eqn", "ellipse @24 @4 height"}}, {{"eqn", "sum height 0 @25"}}, {{"eqn", "sum @8 128 0"}}, {{"eqn", "prod @5 1 2"}}, {{"eqn", "sum @5 0 128"}}, {{"eqn", "sum #0 @17 @12"}}, {{"eqn", "ellipse @20 @4 height"}}, {{"eqn", "sum width 0 #0"}}, {{"eqn", "prod @32 1 2"}}, {{"eqn", "prod height height 1"}}, {{"eqn", "prod @9 @9 1"}}, {{"eqn", "sum @34 0 @35"}}, {{"eqn", "sqrt @36"}}, {{"eqn", "sum @37 height 0"}}, {{"eqn", "prod width height @38"}}, {{"eqn", "sum @39 64 0"}}, {{"eqn", "prod #0 1 2"}}, {{"eqn", "ellipse @33 @41 height"}}, {{"eqn", "sum height 0 @42"}}, {{"eqn", "sum @43 64 0"}}, {{"eqn", "prod @4 1 2"}}, {{"eqn", "sum #1 0 @45"}}, {{"eqn", "prod height 4390 32768"}}, {{"eqn", "prod height 28378 32768"}}};
constexpr Item kI102_1[] = {{kF102[0]}, {kF102[1]}, {kF102[2]}, {kF102[3]}, {kF102[4]}, {kF102[5]}, {kF102[6]}, {kF102[7]}, {kF102[8]}, {kF102[9]}, {kF102[10]}, {kF102[11]}, {kF102[12]}, {kF102[13]}, {kF102[14]}, {kF102[15]}, {kF102[16]}, {kF102[17]}, {kF102[18]}, {kF102[19]}, {kF102[20]}, {kF102[21]}, {kF102[22]}, {kF102[23]}, {kF102[24]}, {kF102[25]}, {kF102[26]}, {kF102[27]}, {kF102[28]}, {kF102[29]}, {kF102[30]}, {kF102[31]}, {kF102[32]}, {kF102[33]}, {kF102[34]}, {kF102[35]}, {kF102[36]}, {kF102[37]}, {kF102[38]}, {kF102[39]}, {kF102[40]}, {kF102[41]}, {kF102[42]}, {kF102[43]}, {kF102[44]}, {kF102[45]}, {kF102[46]}, {kF102[47]}, {kF102[48]}};
// 4390/32768 is one minus the cosine of 30 degrees and 28378/32768 the cosine itself, so @47 is
// about 2894. @45 is half the ellipse's semi-axis, 3780, the matching height at 30 degrees. The
// upper left corner of the text box thus lies on the upper ellipse and the lower left, at @46, on
// the lower one.
constexpr Attribute kA102_2[] = {{"textboxrect", "@47,@45,@48,@46"}, {"o:connecttype", "custom"}, {"o:connectlocs", "0,@17;@2,@14;@22,@8;@2,@12;@22,@16"}, {"o:connectangles", "180,90,0,0,0"}, {"o:extrusionok", "f"}};
// The upper limit is @5-128, which leaves the band at least 128 thick, because its thickness is
// @15 = @5-#0. The lower limit from @40 keeps the curve from becoming too flat for the head; it is
// computed from the current head base #2 and moves with it.
constexpr Attribute kH102_0[] = {{"position", "bottomRight,#0"}, {"yrange", "@40,@29"}};
// @27 is the tip position (21600+#0)/2 plus 128. With #1 at that limit the band is 2*128 = 256
// thick. So each of the two handles on the right edge stops before the band can vanish or turn
// over.
constexpr Attribute kH102_1[] = {{"position", "bottomRight,#1"}, {"yrange", "@27,@21"}};
constexpr Attribute kH102_2[] = {{"position", "#2,bottomRight"}, {"xrange", "@44,@22"}};
constexpr Item kI102_3[] = {{kH102_0}, {kH102_1}, {kH102_2}};
constexpr Attribute kA102_4[] = {{"v:ext", "view"}};
constexpr Child kC102[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI102_1}, {"v:path", kA102_2, {}, {}}, {"v:handles", {}, "v:h", kI102_3}, {"o:complex", kA102_4, {}, {}}};
// 103
constexpr Attribute kA103[] = {{"id", "_x0000_t103"}, {"coordsize", "21600,21600"}, {"o:spt", "103"}, {"adj", "12960,19440,7200"}, {"path", "wr@22,0@21@3,,0@21@4@22@14@21@1@21@7@2@12l@2@13,0@8@2@11at@22,0@21@3@2@10@24@16@22@14@21@1@24@16,0@14xear@22@14@21@1@21@7@24@16nfe"}};
// The mirrored band bends round the right side. @22 is minus the height, so each ellipse box runs
// from -21600 to 21600 and the right half is visible. The head base #2 is now the distance from
// the ellipse centre itself, so no row subtracts it from the height; the default 7200 is the
// mirror of 14400.
constexpr Attribute kF103[][1] = {{{"eqn", "val #0"}}, {{"eqn", "val #1"}}, {{"eqn", "val #2"}}, {{"eqn", "sum #0 width #1"}}, {{"eqn", "prod @3 1 2"}}, {{"eqn", "sum #1 #1 width"}}, {{"eqn", "sum @5 #1 #0"}}, {{"eqn", "prod @6 1 2"}}, {{"eqn", "mid width #0"}}, {{"eqn", "ellipse #2 height @4"}}, {{"eqn", "sum @4 @9 0"}}, {{"eqn", "sum @10 #1 width"}}, {{"eqn", "sum @7 @9 0"}}, {{"eqn", "sum @11 width #0"}}, {{"eqn", "sum @5 0 #0"}}, {{"eqn", "prod @14 1 2"}}, {{"eqn", "mid @4 @7"}}, {{"eqn", "sum #0 #1 width"}}, {{"eqn", "prod @17 1 2"}}, {{"eqn", "sum @16 0 @18"}}, {{"eqn", "val width"}}, {{"eqn", "val height"}}, {{"eqn", "sum 0 0 height"}}, {{"eqn", "sum @16 0 @4"}}, {{"eqn", "ellipse @23 @4 height"}}, {{"eqn", "sum @8 128 0"}}, {{"eqn", "prod @5 1 2"}}, {{"eqn", "sum @5 0 128"}}, {{"eqn", "sum #0 @16 @11"}}, {{"eqn", "sum width 0 #0"}}, {{"eqn", "prod @29 1 2"}}, {{"eqn", "prod height height 1"}}, {{"eqn", "prod #2 #2 1"}}, {{"eqn", "sum @31 0 @32"}}, {{"eqn", "sqrt @33"}}, {{"eqn", "sum @34 height 0"}}, {{"eqn", "prod width height @35"}}, {{"eqn", "sum @36 64 0"}}, {{"eqn", "prod #0 1 2"}}, {{"eqn", "ellipse @30 @38 height"}}, {{"eqn", "sum @39 0 64"}}, {{"eqn", "prod @4 1 2"}}, {{"eqn", "sum #1 0 @41"}}, {{"eqn", "prod height 4390 32768"}}, {{"eqn", "prod height 28378 32768"}}};
constexpr Item kI103_1[] = {{kF103[0]}, {kF103[1]}, {kF103[2]}, {kF103[3]}, {kF103[4]}, {kF103[5]}, {kF103[6]}, {kF103[7]}, {kF103[8]}, {kF103[9]}, {kF103[10]}, {kF103[11]}, {kF103[12]}, {kF103[13]}, {kF103[14]}, {kF103[15]}, {kF103[16]}, {kF103[17]}, {kF103[18]}, {kF103[19]}, {kF103[20]}, {kF103[21]}, {kF103[22]}, {kF103[23]}, {kF103[24]}, {kF103[25]}, {kF103[26]}, {kF103[27]}, {kF103[28]}, {kF103[29]}, {kF103[30]}, {kF103[31]}, {kF103[32]}, {kF103[33]}, {kF103[34]}, {kF103[35]}, {kF103[36]}, {kF103[37]}, {kF103[38]}, {kF103[39]}, {kF103[40]}, {kF103[41]}, {kF103[42]}, {kF103[43]}, {kF103[44]}};
// The text box takes the same x as the other side band, 2894 to 18706, because 30 degrees is
// symmetric. The sites run down the left side first and end with the outermost point of the curve
// at (@21,@16).
constexpr Attribute kA103_2[] = {{"textboxrect", "@43,@41,@44,@42"}, {"o:connecttype", "custom"}, {"o:connectlocs", "0,@15;@2,@11;0,@8;@2,@13;@21,@16"}, {"o:connectangles", "180,180,180,90,0"}, {"o:extrusionok", "f"}};
constexpr Attribute kH103_0[] = {{"position", "topLeft,#0"}, {"yrange", "@37,@27"}};
constexpr Attribute kH103_1[] = {{"position", "topLeft,#1"}, {"yrange", "@25,@20"}};
// The range starts at 0, the left edge where the tip is, and ends at @40, 64 short of the point
// where the head would no longer fit. For the defaults that is about 16036, the mirror of the 5564
// that limits the head base in the right-pointing band.
constexpr Attribute kH103_2[] = {{"position", "#2,bottomRight"}, {"xrange", "0,@40"}};
constexpr Item kI103_3[] = {{kH103_0}, {kH103_1}, {kH103_2}};
constexpr Attribute kA103_4[] = {{"v:ext", "view"}};
constexpr Child kC103[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI103_1}, {"v:path", kA103_2, {}, {}}, {"v:handles", {}, "v:h", kI103_3}, {"o:complex", kA103_4, {}, {}}};
// 104
constexpr Attribute kA104[] = {{"id", "_x0000_t104"}, {"coordsize", "21600,21600"}, {"o:spt", "104"}, {"adj", "12960,19440,7200"}, {"path", "ar0@22@3@21,,0@4@21@14@22@1@21@7@21@12@2l@13@2@8,0@11@2wa0@22@3@21@10@2@16@24@14@22@1@21@16@24@14,xewr@14@22@1@21@7@21@16@24nfe"}};
// The rows are those of the left-bending band, with each x of the path used as a y. The names
// width and height in the formulas are not exchanged; that works because both are 21600 in this
// coordinate space. The curve lies in the lower half of the ellipse boxes, from -21600 to 21600 in
// y.
constexpr Attribute kF104[][1] = {{{"eqn", "val #0"}}, {{"eqn", "val #1"}}, {{"eqn", "val #2"}}, {{"eqn", "sum #0 width #1"}}, {{"eqn", "prod @3 1 2"}}, {{"eqn", "sum #1 #1 width"}}, {{"eqn", "sum @5 #1 #0"}}, {{"eqn", "prod @6 1 2"}}, {{"eqn", "mid width #0"}}, {{"eqn", "ellipse #2 height @4"}}, {{"eqn", "sum @4 @9 0"}}, {{"eqn", "sum @10 #1 width"}}, {{"eqn", "sum @7 @9 0"}}, {{"eqn", "sum @11 width #0"}}, {{"eqn", "sum @5 0 #0"}}, {{"eqn", "prod @14 1 2"}}, {{"eqn", "mid @4 @7"}}, {{"eqn", "sum #0 #1 width"}}, {{"eqn", "prod @17 1 2"}}, {{"eqn", "sum @16 0 @18"}}, {{"eqn", "val width"}}, {{"eqn", "val height"}}, {{"eqn", "sum 0 0 height"}}, {{"eqn", "sum @16 0 @4"}}, {{"eqn", "ellipse @23 @4 height"}}, {{"eqn", "sum @8 128 0"}}, {{"eqn", "prod @5 1 2"}}, {{"eqn", "sum @5 0 128"}}, {{"eqn", "sum #0 @16 @11"}}, {{"eqn", "sum width 0 #0"}}, {{"eqn", "prod @29 1 2"}}, {{"eqn", "prod height height 1"}}, {{"eqn", "prod #2 #2 1"}}, {{"eqn", "sum @31 0 @32"}}, {{"eqn", "sqrt @33"}}, {{"eqn", "sum @34 height 0"}}, {{"eqn", "prod width height @35"}}, {{"eqn", "sum @36 64 0"}}, {{"eqn", "prod #0 1 2"}}, {{"eqn", "ellipse @30 @38 height"}}, {{"eqn", "sum @39 0 64"}}, {{"eqn", "prod @4 1 2"}}, {{"eqn", "sum #1 0 @41"}}, {{"eqn", "prod height 4390 32768"}}, {{"eqn", "prod height 28378 32768"}}};
constexpr Item kI104_1[] = {{kF104[0]}, {kF104[1]}, {kF104[2]}, {kF104[3]}, {kF104[4]}, {kF104[5]}, {kF104[6]}, {kF104[7]}, {kF104[8]}, {kF104[9]}, {kF104[10]}, {kF104[11]}, {kF104[12]}, {kF104[13]}, {kF104[14]}, {kF104[15]}, {kF104[16]}, {kF104[17]}, {kF104[18]}, {kF104[19]}, {kF104[20]}, {kF104[21]}, {kF104[22]}, {kF104[23]}, {kF104[24]}, {kF104[25]}, {kF104[26]}, {kF104[27]}, {kF104[28]}, {kF104[29]}, {kF104[30]}, {kF104[31]}, {kF104[32]}, {kF104[33]}, {kF104[34]}, {kF104[35]}, {kF104[36]}, {kF104[37]}, {kF104[38]}, {kF104[39]}, {kF104[40]}, {kF104[41]}, {kF104[42]}, {kF104[43]}, {kF104[44]}};
constexpr Attribute kA104_2[] = {{"textboxrect", "@41,@43,@42,@44"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@8,0;@11,@2;@15,0;@16,@21;@13,@2"}, {"o:connectangles", "270,270,270,90,0"}, {"o:extrusionok", "f"}};
constexpr Attribute kH104_0[] = {{"position", "#0,topLeft"}, {"xrange", "@37,@27"}};
constexpr Attribute kH104_1[] = {{"position", "#1,topLeft"}, {"xrange", "@25,@20"}};
// The third value is a height here: the y of the head base, with the tip at y 0. The first two are
// positions along the top edge, so their handles are pinned to the top and limited in x.
constexpr Attribute kH104_2[] = {{"position", "bottomRight,#2"}, {"yrange", "0,@40"}};
constexpr Item kI104_3[] = {{kH104_0}, {kH104_1}, {kH104_2}};
constexpr Attribute kA104_4[] = {{"v:ext", "view"}};
constexpr Child kC104[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI104_1}, {"v:path", kA104_2, {}, {}}, {"v:handles", {}, "v:h", kI104_3}, {"o:complex", kA104_4, {}, {}}};
// 105
constexpr Attribute kA105[] = {{"id", "_x0000_t105"}, {"coordsize", "21600,21600"}, {"o:spt", "105"}, {"adj", "12960,19440,14400"}, {"path", "wr,0@3@23,0@22@4,0@15,0@1@23@7,0@13@2l@14@2@8@22@12@2at,0@3@23@11@2@17@26@15,0@1@23@17@26@15@22xewr,0@3@23@4,0@17@26nfe"}};
// The band curves over the top, with the forty-nine rows of the right-pointing one. The ellipse
// boxes run from y 0 to @23 = 43200, twice the height, so that the upper half fills the space. The
// head base is at y 14400 and the tip at (@8,21600).
constexpr Attribute kF105[][1] = {{{"eqn", "val #0"}}, {{"eqn", "val #1"}}, {{"eqn", "val #2"}}, {{"eqn", "sum #0 width #1"}}, {{"eqn", "prod @3 1 2"}}, {{"eqn", "sum #1 #1 width"}}, {{"eqn", "sum @5 #1 #0"}}, {{"eqn", "prod @6 1 2"}}, {{"eqn", "mid width #0"}}, {{"eqn", "sum height 0 #2"}}, {{"eqn", "ellipse @9 height @4"}}, {{"eqn", "sum @4 @10 0"}}, {{"eqn", "sum @11 #1 width"}}, {{"eqn", "sum @7 @10 0"}}, {{"eqn", "sum @12 width #0"}}, {{"eqn", "sum @5 0 #0"}}, {{"eqn", "prod @15 1 2"}}, {{"eqn", "mid @4 @7"}}, {{"eqn", "sum #0 #1 width"}}, {{"eqn", "prod @18 1 2"}}, {{"eqn", "sum @17 0 @19"}}, {{"eqn", "val width"}}, {{"eqn", "val height"}}, {{"eqn", "prod height 2 1"}}, {{"eqn", "sum @17 0 @4"}}, {{"eqn", "ellipse @24 @4 height"}}, {{"eqn", "sum height 0 @25"}}, {{"eqn", "sum @8 128 0"}}, {{"eqn", "prod @5 1 2"}}, {{"eqn", "sum @5 0 128"}}, {{"eqn", "sum #0 @17 @12"}}, {{"eqn", "ellipse @20 @4 height"}}, {{"eqn", "sum width 0 #0"}}, {{"eqn", "prod @32 1 2"}}, {{"eqn", "prod height height 1"}}, {{"eqn", "prod @9 @9 1"}}, {{"eqn", "sum @34 0 @35"}}, {{"eqn", "sqrt @36"}}, {{"eqn", "sum @37 height 0"}}, {{"eqn", "prod width height @38"}}, {{"eqn", "sum @39 64 0"}}, {{"eqn", "prod #0 1 2"}}, {{"eqn", "ellipse @33 @41 height"}}, {{"eqn", "sum height 0 @42"}}, {{"eqn", "sum @43 64 0"}}, {{"eqn", "prod @4 1 2"}}, {{"eqn", "sum #1 0 @45"}}, {{"eqn", "prod height 4390 32768"}}, {{"eqn", "prod height 28378 32768"}}};
constexpr Item kI105_1[] = {{kF105[0]}, {kF105[1]}, {kF105[2]}, {kF105[3]}, {kF105[4]}, {kF105[5]}, {kF105[6]}, {kF105[7]}, {kF105[8]}, {kF105[9]}, {kF105[10]}, {kF105[11]}, {kF105[12]}, {kF105[13]}, {kF105[14]}, {kF105[15]}, {kF105[16]}, {kF105[17]}, {kF105[18]}, {kF105[19]}, {kF105[20]}, {kF105[21]}, {kF105[22]}, {kF105[23]}, {kF105[24]}, {kF105[25]}, {kF105[26]}, {kF105[27]}, {kF105[28]}, {kF105[29]}, {kF105[30]}, {kF105[31]}, {kF105[32]}, {kF105[33]}, {kF105[34]}, {kF105[35]}, {kF105[36]}, {kF105[37]}, {kF105[38]}, {kF105[39]}, {kF105[40]}, {kF105[41]}, {kF105[42]}, {kF105[43]}, {kF105[44]}, {kF105[45]}, {kF105[46]}, {kF105[47]}, {kF105[48]}};
// Left and right of the text box are @45 and @46, top and bottom @47 and @48, the reverse of the
// side band. There are five sites; the last, with angle 0, is the outer corner of the head at
// (@14,@2).
constexpr Attribute kA105_2[] = {{"textboxrect", "@45,@47,@46,@48"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@17,0;@16,@22;@12,@2;@8,@22;@14,@2"}, {"o:connectangles", "270,90,90,90,0"}, {"o:extrusionok", "f"}};
constexpr Attribute kH105_0[] = {{"position", "#0,bottomRight"}, {"xrange", "@40,@29"}};
constexpr Attribute kH105_1[] = {{"position", "#1,bottomRight"}, {"xrange", "@27,@21"}};
// The range runs from @44, about 5564, to the full height, where the head has no length. @44 is 64
// beyond the position computed from #0, so it shifts when the first handle changes the width of
// the head.
constexpr Attribute kH105_2[] = {{"position", "bottomRight,#2"}, {"yrange", "@44,@22"}};
constexpr Item kI105_3[] = {{kH105_0}, {kH105_1}, {kH105_2}};
constexpr Attribute kA105_4[] = {{"v:ext", "view"}};
constexpr Child kC105[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI105_1}, {"v:path", kA105_2, {}, {}}, {"v:handles", {}, "v:h", kI105_3}, {"o:complex", kA105_4, {}, {}}};
// 106
constexpr Attribute kA106[] = {{"id", "_x0000_t106"}, {"coordsize", "21600,21600"}, {"o:spt", "106"}, {"adj", "1350,25920"}, {"path", "ar,7165,4345,13110,1950,7185,1080,12690,475,11732,4835,17650,1080,12690,2910,17640,2387,9757,10107,20300,2910,17640,8235,19545,7660,12382,14412,21597,8235,19545,14280,18330,12910,11080,18695,18947,14280,18330,18690,15045,14822,5862,21597,15082,18690,15045,20895,7665,15772,2592,21105,9865,20895,7665,19140,2715,14330,,19187,6595,19140,2715,14910,1170,10992,,15357,5945,14910,1170,11250,1665,6692,650,12025,7917,11250,1665,7005,2580,1912,1972,8665,11162,7005,2580,1950,7185xear,7165,4345,13110,1080,12690,2340,13080nfear475,11732,4835,17650,2910,17640,3465,17445nfear7660,12382,14412,21597,7905,18675,8235,19545nfear7660,12382,14412,21597,14280,18330,14400,17370nfear12910,11080,18695,18947,18690,15045,17070,11475nfear15772,2592,21105,9865,20175,9015,20895,7665nfear14330,,19187,6595,19200,3345,19140,2715nfear14330,,19187,6595,14910,1170,14550,1980nfear10992,,15357,5945,11250,1665,11040,2340nfear1912,1972,8665,11162,7650,3270,7005,2580nfear1912,1972,8665,11162,1950,7185,2070,7890nfem@23@37qx@35@24@23@36@34@24@23@37xem@16@33qx@31@17@16@32@30@17@16@33xem@38@29qx@27@39@38@28@26@39@38@29xe"}};
// Three circles lead from the cloud to the tip, with radii 1800, 1200 and 600, the last one
// centred on the tip. @8 is the distance from the circle of radius 10800 to the tip. The circles
// take up 600*11 = 6600 of it and @11 is a third of the rest, so the three gaps are equal. For
// (1350,25920), @8 is about 7030 and each gap about 143.
constexpr Attribute kF106[][1] = {{{"eqn", "sum #0 0 10800"}}, {{"eqn", "sum #1 0 10800"}}, {{"eqn", "cosatan2 10800 @0 @1"}}, {{"eqn", "sinatan2 10800 @0 @1"}}, {{"eqn", "sum @2 10800 0"}}, {{"eqn", "sum @3 10800 0"}}, {{"eqn", "sum @4 0 #0"}}, {{"eqn", "sum @5 0 #1"}}, {{"eqn", "mod @6 @7 0"}}, {{"eqn", "prod 600 11 1"}}, {{"eqn", "sum @8 0 @9"}}, {{"eqn", "prod @10 1 3"}}, {{"eqn", "prod 600 3 1"}}, {{"eqn", "sum @11 @12 0"}}, {{"eqn", "prod @13 @6 @8"}}, {{"eqn", "prod @13 @7 @8"}}, {{"eqn", "sum @14 #0 0"}}, {{"eqn", "sum @15 #1 0"}}, {{"eqn", "prod 600 8 1"}}, {{"eqn", "prod @11 2 1"}}, {{"eqn", "sum @18 @19 0"}}, {{"eqn", "prod @20 @6 @8"}}, {{"eqn", "prod @20 @7 @8"}}, {{"eqn", "sum @21 #0 0"}}, {{"eqn", "sum @22 #1 0"}}, {{"eqn", "prod 600 2 1"}}, {{"eqn", "sum #0 600 0"}}, {{"eqn", "sum #0 0 600"}}, {{"eqn", "sum #1 600 0"}}, {{"eqn", "sum #1 0 600"}}, {{"eqn", "sum @16 @25 0"}}, {{"eqn", "sum @16 0 @25"}}, {{"eqn", "sum @17 @25 0"}}, {{"eqn", "sum @17 0 @25"}}, {{"eqn", "sum @23 @12 0"}}, {{"eqn", "sum @23 0 @12"}}, {{"eqn", "sum @24 @12 0"}}, {{"eqn", "sum @24 0 @12"}}, {{"eqn", "val #0"}}, {{"eqn", "val #1"}}};
// The order follows the geometry: direction, point on the circle, distance, gap, then centres,
// then the left, right, top and bottom of each circle. @16 and @17 are the centre of the middle
// circle and @23 and @24 of the largest.
constexpr Item kI106_0[] = {{kF106[0]}, {kF106[1]}, {kF106[2]}, {kF106[3]}, {kF106[4]}, {kF106[5]}, {kF106[6]}, {kF106[7]}, {kF106[8]}, {kF106[9]}, {kF106[10]}, {kF106[11]}, {kF106[12]}, {kF106[13]}, {kF106[14]}, {kF106[15]}, {kF106[16]}, {kF106[17]}, {kF106[18]}, {kF106[19]}, {kF106[20]}, {kF106[21]}, {kF106[22]}, {kF106[23]}, {kF106[24]}, {kF106[25]}, {kF106[26]}, {kF106[27]}, {kF106[28]}, {kF106[29]}, {kF106[30]}, {kF106[31]}, {kF106[32]}, {kF106[33]}, {kF106[34]}, {kF106[35]}, {kF106[36]}, {kF106[37]}, {kF106[38]}, {kF106[39]}};
// The cloud itself is drawn from literals, as a chain of arcs in which each starts where the one
// before ended, so text box and first four sites are literals too. The fifth site is the tip, read
// from the adjust values by the last two rows.
constexpr Attribute kA106_1[] = {{"textboxrect", "2977,3262,17087,17337"}, {"o:connecttype", "custom"}, {"o:connectlocs", "67,10800;10800,21577;21582,10800;10800,1235;@38,@39"}, {"o:extrusionok", "f"}};
constexpr Attribute kH106_0[] = {{"position", "#0,#1"}};
constexpr Item kI106_2[] = {{kH106_0}};
constexpr Attribute kA106_3[] = {{"v:ext", "view"}};
constexpr Child kC106[] = {{"v:formulas", {}, "v:f", kI106_0}, {"v:path", kA106_1, {}, {}}, {"v:handles", {}, "v:h", kI106_2}, {"o:complex", kA106_3, {}, {}}};
// 107
constexpr Attribute kA107[] = {{"id", "_x0000_t107"}, {"coordsize", "21600,21600"}, {"o:spt", "107"}, {"adj", "5400,5400,18900"}, {"path", "ar@9@38@8@37,0@27@0@26@9@13@8@4@0@25@22@25@9@38@8@37@22@26@3@27l@7@40@3,wa@9@35@8@10@3,0@21@33@9@36@8@1@21@31@20@31@9@35@8@10@20@33,,l@5@40xewr@9@36@8@1@20@31@0@32nfl@20@33ear@9@36@8@1@21@31@22@32nfl@21@33em@0@26nfl@0@32em@22@26nfl@22@32e"}};
// The bands follow arcs of an ellipse twice as wide as the space. The height difference between
// the middle and the ends must be @10 = 21600-#2. At the ends the ellipse is at 30 degrees, so its
// semi-axis is @10 divided by one minus the cosine of 30 degrees; 30573/4096 is that factor. For
// 18900, @10 is 2700 and @11 about 20153.
constexpr Attribute kF107[][1] = {{{"eqn", "val #0"}}, {{"eqn", "val #1"}}, {{"eqn", "val #2"}}, {{"eqn", "val width"}}, {{"eqn", "val height"}}, {{"eqn", "prod width 1 8"}}, {{"eqn", "prod width 1 2"}}, {{"eqn", "prod width 7 8"}}, {{"eqn", "prod width 3 2"}}, {{"eqn", "sum 0 0 @6"}}, {{"eqn", "sum height 0 #2"}}, {{"eqn", "prod @10 30573 4096"}}, {{"eqn", "prod @11 2 1"}}, {{"eqn", "sum height 0 @12"}}, {{"eqn", "sum @11 #2 0"}}, {{"eqn", "sum @11 height #1"}}, {{"eqn", "sum height 0 #1"}}, {{"eqn", "prod @16 1 2"}}, {{"eqn", "sum @11 @17 0"}}, {{"eqn", "sum @14 #1 height"}}, {{"eqn", "sum #0 @5 0"}}, {{"eqn", "sum width 0 @20"}}, {{"eqn", "sum width 0 #0"}}, {{"eqn", "sum @6 0 #0"}}, {{"eqn", "ellipse @23 width @11"}}, {{"eqn", "sum @24 height @11"}}, {{"eqn", "sum @25 @11 @19"}}, {{"eqn", "sum #2 @11 @19"}}, {{"eqn", "prod @11 2391 32768"}}, {{"eqn", "sum @6 0 @20"}}, {{"eqn", "ellipse @29 width @11"}}, {{"eqn", "sum #1 @30 @11"}}, {{"eqn", "sum @25 #1 height"}}, {{"eqn", "sum height @30 @14"}}, {{"eqn", "sum @11 @14 0"}}, {{"eqn", "sum height 0 @34"}}, {{"eqn", "sum @35 @19 @11"}}, {{"eqn", "sum @10 @15 @11"}}, {{"eqn", "sum @35 @15 @11"}}, {{"eqn", "sum @28 @14 @18"}}, {{"eqn", "sum height 0 @39"}}, {{"eqn", "sum @19 0 @18"}}, {{"eqn", "prod @41 2 3"}}, {{"eqn", "sum #1 0 @42"}}, {{"eqn", "sum #2 0 @42"}}, {{"eqn", "min @44 20925"}}, {{"eqn", "prod width 3 8"}}, {{"eqn", "sum @46 0 4"}}};
// Many rows subtract two large numbers, for example @27 = #2+@11-@19, which comes to 21600-#1 =
// 16200 for the defaults. The large semi-axis @11 cancels out. A rounding of the intermediate rows
// would show in the small results.
constexpr Item kI107_0[] = {{kF107[0]}, {kF107[1]}, {kF107[2]}, {kF107[3]}, {kF107[4]}, {kF107[5]}, {kF107[6]}, {kF107[7]}, {kF107[8]}, {kF107[9]}, {kF107[10]}, {kF107[11]}, {kF107[12]}, {kF107[13]}, {kF107[14]}, {kF107[15]}, {kF107[16]}, {kF107[17]}, {kF107[18]}, {kF107[19]}, {kF107[20]}, {kF107[21]}, {kF107[22]}, {kF107[23]}, {kF107[24]}, {kF107[25]}, {kF107[26]}, {kF107[27]}, {kF107[28]}, {kF107[29]}, {kF107[30]}, {kF107[31]}, {kF107[32]}, {kF107[33]}, {kF107[34]}, {kF107[35]}, {kF107[36]}, {kF107[37]}, {kF107[38]}, {kF107[39]}, {kF107[40]}, {kF107[41]}, {kF107[42]}, {kF107[43]}, {kF107[44]}, {kF107[45]}, {kF107[46]}, {kF107[47]}};
constexpr Attribute kA107_1[] = {{"textboxrect", "@0,@1,@22,@25"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@6,@1;@5,@40;@6,@4;@7,@40"}, {"o:connectangles", "270,180,90,0"}, {"o:extrusionok", "f"}};
// @5 and @47 are an eighth of the width and three eighths less 4: 2700 and 8096. At 8100 the fold
// edge @20 = #0+@5 would be at 10800 and meet its mirror in the centre; the 4 units keep the two
// apart.
constexpr Attribute kH107_0[] = {{"position", "#0,bottomRight"}, {"xrange", "@5,@47"}};
constexpr Attribute kH107_1[] = {{"position", "center,#1"}, {"yrange", "@10,@43"}};
// The range depends on #1 at both ends. With the defaults, @27 is 16200 and @44 is 18900+3600 =
// 22500, which the min row cuts to 20925. That cap keeps the arc from becoming flat, which would
// make the semi-axis 0.
constexpr Attribute kH107_2[] = {{"position", "topLeft,#2"}, {"yrange", "@27,@45"}};
constexpr Item kI107_2[] = {{kH107_0}, {kH107_1}, {kH107_2}};
constexpr Attribute kA107_3[] = {{"v:ext", "view"}};
constexpr Child kC107[] = {{"v:formulas", {}, "v:f", kI107_0}, {"v:path", kA107_1, {}, {}}, {"v:handles", {}, "v:h", kI107_2}, {"o:complex", kA107_3, {}, {}}};
// 108
constexpr Attribute kA108[] = {{"id", "_x0000_t108"}, {"coordsize", "21600,21600"}, {"o:spt", "108"}, {"adj", "5400,16200,2700"}, {"path", "wr@9@34@8@35,0@24@0@23@9,0@8@11@0@22@19@22@9@34@8@35@19@23@3@24l@7@36@3@4at@9@31@8@32@3@4@18@30@9@1@8@33@18@28@17@28@9@31@8@32@17@30,0@4l@5@36xear@9@1@8@33@17@28@0@29nfl@17@30ewr@9@1@8@33@18@28@19@29nfl@18@30em@0@23nfl@0@29em@19@23nfl@19@29e"}};
// This ribbon curves the other way and measures the bend directly: #2 is the height difference and
// @10 = 2700*30573/4096, about 20153, the semi-axis that produces it over the width. The ellipse
// boxes are again from -10800 to 32400 in x. The x rows @17 to @20 are the panel edge, the fold
// edge and their mirrors.
constexpr Attribute kF108[][1] = {{{"eqn", "val #0"}}, {{"eqn", "val #1"}}, {{"eqn", "val #2"}}, {{"eqn", "val width"}}, {{"eqn", "val height"}}, {{"eqn", "prod width 1 8"}}, {{"eqn", "prod width 1 2"}}, {{"eqn", "prod width 7 8"}}, {{"eqn", "prod width 3 2"}}, {{"eqn", "sum 0 0 @6"}}, {{"eqn", "prod #2 30573 4096"}}, {{"eqn", "prod @10 2 1"}}, {{"eqn", "sum @10 height #2"}}, {{"eqn", "sum @10 #1 0"}}, {{"eqn", "prod #1 1 2"}}, {{"eqn", "sum @10 @14 0"}}, {{"eqn", "sum @12 0 #1"}}, {{"eqn", "sum #0 @5 0"}}, {{"eqn", "sum width 0 @17"}}, {{"eqn", "sum width 0 #0"}}, {{"eqn", "sum @6 0 #0"}}, {{"eqn", "ellipse @20 width @10"}}, {{"eqn", "sum @10 0 @21"}}, {{"eqn", "sum @22 @16 @10"}}, {{"eqn", "sum #2 @16 @10"}}, {{"eqn", "prod @10 2391 32768"}}, {{"eqn", "sum @6 0 @17"}}, {{"eqn", "ellipse @26 width @10"}}, {{"eqn", "sum @10 #1 @27"}}, {{"eqn", "sum @22 #1 0"}}, {{"eqn", "sum @12 0 @27"}}, {{"eqn", "sum height 0 #2"}}, {{"eqn", "sum @10 @12 0"}}, {{"eqn", "sum @32 @10 @16"}}, {{"eqn", "sum @31 @10 @13"}}, {{"eqn", "sum @32 @10 @13"}}, {{"eqn", "sum @25 @12 @15"}}, {{"eqn", "sum @16 0 @15"}}, {{"eqn", "prod @37 2 3"}}, {{"eqn", "sum @1 @38 0"}}, {{"eqn", "sum #2 @38 0"}}, {{"eqn", "max @40 675"}}, {{"eqn", "prod width 3 8"}}, {{"eqn", "sum @42 0 4"}}};
constexpr Item kI108_0[] = {{kF108[0]}, {kF108[1]}, {kF108[2]}, {kF108[3]}, {kF108[4]}, {kF108[5]}, {kF108[6]}, {kF108[7]}, {kF108[8]}, {kF108[9]}, {kF108[10]}, {kF108[11]}, {kF108[12]}, {kF108[13]}, {kF108[14]}, {kF108[15]}, {kF108[16]}, {kF108[17]}, {kF108[18]}, {kF108[19]}, {kF108[20]}, {kF108[21]}, {kF108[22]}, {kF108[23]}, {kF108[24]}, {kF108[25]}, {kF108[26]}, {kF108[27]}, {kF108[28]}, {kF108[29]}, {kF108[30]}, {kF108[31]}, {kF108[32]}, {kF108[33]}, {kF108[34]}, {kF108[35]}, {kF108[36]}, {kF108[37]}, {kF108[38]}, {kF108[39]}, {kF108[40]}, {kF108[41]}, {kF108[42]}, {kF108[43]}};
constexpr Attribute kA108_1[] = {{"textboxrect", "@0,@22,@19,@1"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@6,0;@5,@36;@6,@1;@7,@36"}, {"o:connectangles", "270,180,90,0"}, {"o:extrusionok", "f"}};
constexpr Attribute kH108_0[] = {{"position", "#0,topLeft"}, {"xrange", "@5,@43"}};
constexpr Attribute kH108_1[] = {{"position", "center,#1"}, {"yrange", "@39,@31"}};
// The max row is the counterpart of the cap in the other curved ribbon: @40 is 2700-3600 = -900 by
// default, so 675 applies, and 675 is 21600-20925. The upper limit @24 is 21600-#1 = 5400.
constexpr Attribute kH108_2[] = {{"position", "topLeft,#2"}, {"yrange", "@41,@24"}};
constexpr Item kI108_2[] = {{kH108_0}, {kH108_1}, {kH108_2}};
constexpr Attribute kA108_3[] = {{"v:ext", "view"}};
constexpr Child kC108[] = {{"v:formulas", {}, "v:f", kI108_0}, {"v:path", kA108_1, {}, {}}, {"v:handles", {}, "v:h", kI108_2}, {"o:complex", kA108_3, {}, {}}};
// 109
constexpr Attribute kA109[] = {{"id", "_x0000_t109"}, {"coordsize", "21600,21600"}, {"o:spt", "109"}, {"path", "m,l,21600r21600,l21600,xe"}};
// Leading zeros are left out in the path: it goes from (0,0) to (0,21600), 21600 to the right,
// then to (21600,0) and back. With no text box given, the text has the whole rectangle, and rect
// sites are the middles of its sides.
constexpr Attribute kA109_1[] = {{"gradientshapeok", "t"}, {"o:connecttype", "rect"}};
constexpr Child kC109[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA109_1, {}, {}}};
// 110
constexpr Attribute kA110[] = {{"id", "_x0000_t110"}, {"coordsize", "21600,21600"}, {"o:spt", "110"}, {"path", "m10800,l,10800,10800,21600,21600,10800xe"}};
// The outline, text box and flags are the same as those of the diamond with number 4, but the
// record has its own arrays and id. A change to one does not reach the other.
constexpr Attribute kA110_1[] = {{"textboxrect", "5400,5400,16200,16200"}, {"gradientshapeok", "t"}, {"o:connecttype", "rect"}};
constexpr Child kC110[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA110_1, {}, {}}};
// 111
constexpr Attribute kA111[] = {{"id", "_x0000_t111"}, {"coordsize", "21600,21600"}, {"o:spt", "111"}, {"path", "m4321,l21600,,17204,21600,,21600xe"}};
// The slanted sides have their middles at 4321/2 and (21600+17204)/2, hence the sites 2161 and
// 19402. Top and bottom have two sites each: the middle of the edge itself, 12961 and 8602, and
// the middle of the space, 10800.
constexpr Attribute kA111_1[] = {{"textboxrect", "4321,0,17204,21600"}, {"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "12961,0;10800,0;2161,10800;8602,21600;10800,21600;19402,10800"}};
constexpr Child kC111[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA111_1, {}, {}}};
// 112
constexpr Attribute kA112[] = {{"id", "_x0000_t112"}, {"coordsize", "21600,21600"}, {"o:spt", "112"}, {"path", "m,l,21600r21600,l21600,xem2610,nfl2610,21600em18990,nfl18990,21600e"}};
// The two inner lines are open figures with no fill, 2610 from either side, since 18990 is
// 21600-2610. The text box lies between them.
constexpr Attribute kA112_1[] = {{"textboxrect", "2610,0,18990,21600"}, {"gradientshapeok", "t"}, {"o:connecttype", "rect"}, {"o:extrusionok", "f"}};
constexpr Child kC112[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA112_1, {}, {}}};
// 113
constexpr Attribute kA113[] = {{"id", "_x0000_t113"}, {"coordsize", "21600,21600"}, {"o:spt", "113"}, {"path", "m,l,21600r21600,l21600,xem4236,nfl4236,21600em,4236nfl21600,4236e"}};
// One line down at x 4236 and one across at y 4236, both unfilled, split the rectangle. The text
// box is the part right of and below them, so its left and top must move with the lines.
constexpr Attribute kA113_1[] = {{"textboxrect", "4236,4236,21600,21600"}, {"gradientshapeok", "t"}, {"o:connecttype", "rect"}, {"o:extrusionok", "f"}};
constexpr Child kC113[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA113_1, {}, {}}};
// 114
constexpr Attribute kA114[] = {{"id", "_x0000_t114"}, {"coordsize", "21600,21600"}, {"o:spt", "114"}, {"path", "m,20172v945,400,1887,628,2795,913c3587,21312,4342,21370,5060,21597v2037,,2567,-227,3095,-285c8722,21197,9325,20970,9855,20800v490,-228,945,-400,1472,-740c11817,19887,12347,19660,12875,19375v567,-228,1095,-513,1700,-740c15177,18462,15782,18122,16537,17950v718,-113,1398,-398,2228,-513c19635,17437,20577,17322,21597,17322l21597,,,xe"}};
// The lower edge is a chain of curves. After v all six numbers are relative to the start of the
// curve: from (0,20172) the first one ends at (2795,21085). The wave ends at the right at y 17322,
// its highest point, and the text box stops there.
constexpr Attribute kA114_1[] = {{"textboxrect", "0,0,21600,17322"}, {"o:connecttype", "custom"}, {"o:connectlocs", "10800,0;0,10800;10800,20400;21600,10800"}};
constexpr Child kC114[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA114_1, {}, {}}};
// 115
constexpr Attribute kA115[] = {{"id", "_x0000_t115"}, {"coordsize", "21600,21600"}, {"o:spt", "115"}, {"path", "m,20465v810,317,1620,452,2397,725c3077,21325,3790,21417,4405,21597v1620,,2202,-180,2657,-272c7580,21280,8002,21010,8455,20917v422,-135,810,-405,1327,-542c10205,20150,10657,19967,11080,19742v517,-182,970,-407,1425,-590c13087,19017,13605,18745,14255,18610v615,-180,1262,-318,1942,-408c16975,18202,17785,18022,18595,18022r,-1670l19192,16252r808,l20000,14467r722,-75l21597,14392,21597,,2972,r,1815l1532,1815r,1860l,3675,,20465xem1532,3675nfl18595,3675r,12677em2972,1815nfl20000,1815r,12652e"}};
// The outline traces three stacked sheets; the open lines added after it show the hidden edges.
// The offsets are 1815 and 1815+1860 = 3675 from the top, and the text box is the front sheet,
// from (0,3675) to (18595,18022).
constexpr Attribute kA115_1[] = {{"textboxrect", "0,3675,18595,18022"}, {"o:connecttype", "custom"}, {"o:connectlocs", "10800,0;0,10800;10800,19890;21600,10800"}, {"o:extrusionok", "f"}};
constexpr Child kC115[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA115_1, {}, {}}};
// 116
constexpr Attribute kA116[] = {{"id", "_x0000_t116"}, {"coordsize", "21600,21600"}, {"o:spt", "116"}, {"path", "m3475,qx,10800,3475,21600l18125,21600qx21600,10800,18125,xe"}};
// The ends are half ellipses 3475 wide and 10800 high. The text box corners lie on them at 45
// degrees: 3475 and 10800 times one minus the cosine give 1018 and 3163, and the other two numbers
// are the mirrors.
constexpr Attribute kA116_1[] = {{"textboxrect", "1018,3163,20582,18437"}, {"gradientshapeok", "t"}, {"o:connecttype", "rect"}};
constexpr Child kC116[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA116_1, {}, {}}};
// 117
constexpr Attribute kA117[] = {{"id", "_x0000_t117"}, {"coordsize", "21600,21600"}, {"o:spt", "117"}, {"path", "m4353,l17214,r4386,10800l17214,21600r-12861,l,10800xe"}};
// The relative steps close up exactly: 17214+4386 = 21600 is the right point and 17214-12861 =
// 4353 the lower left corner under the upper one. The text box uses the flat part between the
// points.
constexpr Attribute kA117_1[] = {{"textboxrect", "4353,0,17214,21600"}, {"gradientshapeok", "t"}, {"o:connecttype", "rect"}};
constexpr Child kC117[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA117_1, {}, {}}};
// 118
constexpr Attribute kA118[] = {{"id", "_x0000_t118"}, {"coordsize", "21600,21600"}, {"o:spt", "118"}, {"path", "m,4292l21600,r,21600l,21600xe"}};
// The top edge rises from 4292 at the left to 0 at the right, so its middle is at 2146, where the
// first site sits. A rect connection type would put it at y 0, off the outline.
constexpr Attribute kA118_1[] = {{"textboxrect", "0,4291,21600,21600"}, {"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "10800,2146;0,10800;10800,21600;21600,10800"}};
constexpr Child kC118[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA118_1, {}, {}}};
// 119
constexpr Attribute kA119[] = {{"id", "_x0000_t119"}, {"coordsize", "21600,21600"}, {"o:spt", "119"}, {"path", "m,l21600,,17240,21600r-12880,xe"}};
// The step of -12880 from 17240 leads to 4360, so the lower corners are 4360 in from either side.
// Half of that, 2180, and its mirror 19420 are the side sites. The text box is slightly wider at
// the left than this corner would need.
constexpr Attribute kA119_1[] = {{"textboxrect", "4321,0,17204,21600"}, {"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "10800,0;2180,10800;10800,21600;19420,10800"}};
constexpr Child kC119[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA119_1, {}, {}}};
// 120
constexpr Attribute kA120[] = {{"id", "_x0000_t120"}, {"coordsize", "21600,21600"}, {"o:spt", "120"}, {"path", "m10800,qx,10800,10800,21600,21600,10800,10800,xe"}};
// One qx command followed by four points draws the full circle, because successive quarter
// ellipses alternate between starting horizontally and vertically. Splitting it into several
// commands would need qx and qy in turn.
constexpr Attribute kA120_0[] = {{"textboxrect", "3163,3163,18437,18437"}, {"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "10800,0;3163,3163;0,10800;3163,18437;10800,21600;18437,18437;21600,10800;18437,3163"}};
constexpr Child kC120[] = {{"v:path", kA120_0, {}, {}}};
// 121
constexpr Attribute kA121[] = {{"id", "_x0000_t121"}, {"coordsize", "21600,21600"}, {"o:spt", "121"}, {"path", "m4321,l21600,r,21600l,21600,,4338xe"}};
// The cut corner runs from (0,4338) to (4321,0). The text box starts below it at 4321 and so keeps
// the full width.
constexpr Attribute kA121_1[] = {{"textboxrect", "0,4321,21600,21600"}, {"gradientshapeok", "t"}, {"o:connecttype", "rect"}};
constexpr Child kC121[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA121_1, {}, {}}};
// 122
constexpr Attribute kA122[] = {{"id", "_x0000_t122"}, {"coordsize", "21600,21600"}, {"o:spt", "122"}, {"path", "m21597,19450v-225,-558,-750,-1073,-1650,-1545c18897,17605,17585,17347,16197,17260v-1500,87,-2700,345,-3787,645c11472,18377,10910,18892,10800,19450v-188,515,-750,1075,-1613,1460c8100,21210,6825,21425,5400,21597,3937,21425,2700,21210,1612,20910,675,20525,150,19965,,19450l,2147v150,558,675,1073,1612,1460c2700,3950,3937,4165,5400,4337,6825,4165,8100,3950,9187,3607v863,-387,1425,-902,1613,-1460c10910,1632,11472,1072,12410,600,13497,300,14697,85,16197,v1388,85,2700,300,3750,600c20847,1072,21372,1632,21597,2147xe"}};
// Top and bottom edges are parallel waves. The text box runs from 4337, the lowest point of the
// upper wave, to 17260, the highest point of the lower one, so it is inside for any x. The sites
// at 2147 and 19450 are where the waves cross the vertical centre line.
constexpr Attribute kA122_1[] = {{"textboxrect", "0,4337,21600,17260"}, {"o:connecttype", "custom"}, {"o:connectlocs", "10800,2147;0,10800;10800,19450;21600,10800"}};
constexpr Child kC122[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA122_1, {}, {}}};
// 123
constexpr Attribute kA123[] = {{"id", "_x0000_t123"}, {"coordsize", "21600,21600"}, {"o:spt", "123"}, {"path", "m10800,qx,10800,10800,21600,21600,10800,10800,xem3163,3163nfl18437,18437em3163,18437nfl18437,3163e"}};
// The two diagonals end at 3163 and 18437, the points of the circle at 45 degrees, so they touch
// the outline without crossing it. They are separate unfilled figures after the filled circle.
constexpr Attribute kA123_0[] = {{"textboxrect", "3163,3163,18437,18437"}, {"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "10800,0;3163,3163;0,10800;3163,18437;10800,21600;18437,18437;21600,10800;18437,3163"}, {"o:extrusionok", "f"}};
constexpr Child kC123[] = {{"v:path", kA123_0, {}, {}}};
// 124
constexpr Attribute kA124[] = {{"id", "_x0000_t124"}, {"coordsize", "21600,21600"}, {"o:spt", "124"}, {"path", "m10800,qx,10800,10800,21600,21600,10800,10800,xem,10800nfl21600,10800em10800,nfl10800,21600e"}};
// Here the added lines run along the axes from edge to edge, so their ends coincide with four of
// the eight sites. The rest of the record equals that of the circle with diagonals.
constexpr Attribute kA124_0[] = {{"textboxrect", "3163,3163,18437,18437"}, {"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "10800,0;3163,3163;0,10800;3163,18437;10800,21600;18437,18437;21600,10800;18437,3163"}, {"o:extrusionok", "f"}};
constexpr Child kC124[] = {{"v:path", kA124_0, {}, {}}};
// 125
constexpr Attribute kA125[] = {{"id", "_x0000_t125"}, {"coordsize", "21600,21600"}, {"o:spt", "125"}, {"path", "m21600,21600l,21600,21600,,,xe"}};
// The outline crosses itself in the centre and forms two triangles that touch at their tips, which
// is why (10800,10800) is one of the three sites. At y 5400 the upper triangle spans 5400 to
// 16200, the width of the text box.
constexpr Attribute kA125_1[] = {{"textboxrect", "5400,5400,16200,16200"}, {"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "10800,0;10800,10800;10800,21600"}, {"o:extrusionok", "f"}};
constexpr Child kC125[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA125_1, {}, {}}};
// 126
constexpr Attribute kA126[] = {{"id", "_x0000_t126"}, {"coordsize", "21600,21600"}, {"o:spt", "126"}, {"path", "m10800,l,10800,10800,21600,21600,10800xem,10800nfl21600,10800e"}};
// The horizontal line is added as an open figure and divides the filled diamond. The text box
// ignores it and stays the inscribed square of the plain diamond.
constexpr Attribute kA126_1[] = {{"textboxrect", "5400,5400,16200,16200"}, {"gradientshapeok", "t"}, {"o:connecttype", "rect"}, {"o:extrusionok", "f"}};
constexpr Child kC126[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA126_1, {}, {}}};
// 127
constexpr Attribute kA127[] = {{"id", "_x0000_t127"}, {"coordsize", "21600,21600"}, {"o:spt", "127"}, {"path", "m10800,l21600,21600,,21600xe"}};
// The side sites (5400,10800) and (16200,10800) are the middles of the slanted sides. The text box
// stands below them, from y 10800 to the base, where the triangle is at least as wide as the box.
constexpr Attribute kA127_1[] = {{"textboxrect", "5400,10800,16200,21600"}, {"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "10800,0;5400,10800;10800,21600;16200,10800"}};
constexpr Child kC127[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA127_1, {}, {}}};
// 128
constexpr Attribute kA128[] = {{"id", "_x0000_t128"}, {"coordsize", "21600,21600"}, {"o:spt", "128"}, {"path", "m,l21600,,10800,21600xe"}};
// This is the triangle standing on its tip, so the text box is in the upper half. Its lower
// corners (5400,10800) and (16200,10800) are on the slanted sides and are sites as well.
constexpr Attribute kA128_1[] = {{"textboxrect", "5400,0,16200,10800"}, {"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "10800,0;5400,10800;10800,21600;16200,10800"}};
constexpr Child kC128[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA128_1, {}, {}}};
// 129
constexpr Attribute kA129[] = {{"id", "_x0000_t129"}, {"coordsize", "21600,21600"}, {"o:spt", "129"}, {"path", "m,l21600,,10800,21600xem8638,17278nfl12960,17278e"}};
// The line near the tip ends on the outline: at y 17278 the left side has x 10800*17278/21600 =
// 8639 and the right side its mirror, which the path gives as 8638 and 12960. It is unfilled and
// lies below the text box.
constexpr Attribute kA129_1[] = {{"textboxrect", "5400,0,16200,10800"}, {"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "10800,0;5400,10800;10800,21600;16200,10800"}, {"o:extrusionok", "f"}};
constexpr Child kC129[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA129_1, {}, {}}};
// 130
constexpr Attribute kA130[] = {{"id", "_x0000_t130"}, {"coordsize", "21600,21600"}, {"o:spt", "130"}, {"path", "m3600,21597c2662,21202,1837,20075,1087,18440,487,16240,75,13590,,10770,75,8007,487,5412,1087,3045,1837,1465,2662,337,3600,l21597,v-937,337,-1687,1465,-2512,3045c18485,5412,18072,8007,17997,10770v75,2820,488,5470,1088,7670c19910,20075,20660,21202,21597,21597xe"}};
// Both sides bulge to the left. The right site is therefore at 17997, the innermost point of the
// right curve, and not at 21600. The text box ends there too and starts at 3600, past the left
// curve.
constexpr Attribute kA130_1[] = {{"textboxrect", "3600,0,17997,21600"}, {"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "10800,0;0,10800;10800,21600;17997,10800"}};
constexpr Child kC130[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA130_1, {}, {}}};
// 131
constexpr Attribute kA131[] = {{"id", "_x0000_t131"}, {"coordsize", "21600,21600"}, {"o:spt", "131"}, {"path", "ar,,21600,21600,18685,18165,10677,21597l20990,21597r,-3432xe"}};
// The arc runs counterclockwise almost all the way round, from (18685,18165) to the bottom at
// (10677,21597). The tail then goes right to 20990 and up by 3432 to y 18165, level with the
// start, and the closing line is horizontal.
constexpr Attribute kA131_1[] = {{"textboxrect", "3163,3163,18437,18437"}, {"o:connecttype", "rect"}};
constexpr Child kC131[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA131_1, {}, {}}};
// 132
constexpr Attribute kA132[] = {{"id", "_x0000_t132"}, {"coordsize", "21600,21600"}, {"o:spt", "132"}, {"path", "m10800,qx,3391l,18209qy10800,21600,21600,18209l21600,3391qy10800,xem,3391nfqy10800,6782,21600,3391e"}};
// 3391 is half the height of the lid: the front rim reaches 6782 and the sides end at 18209 =
// 21600-3391. The rim is drawn as an unfilled curve after the outline, and the text box starts
// beneath it.
constexpr Attribute kA132_0[] = {{"textboxrect", "0,6782,21600,18209"}, {"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "10800,6782;10800,0;0,10800;10800,21600;21600,10800"}, {"o:connectangles", "270,270,180,90,0"}, {"o:extrusionok", "f"}};
constexpr Child kC132[] = {{"v:path", kA132_0, {}, {}}};
// 133
constexpr Attribute kA133[] = {{"id", "_x0000_t133"}, {"coordsize", "21600,21600"}, {"o:spt", "133"}, {"path", "m21600,10800qy18019,21600l3581,21600qx,10800,3581,l18019,qx21600,10800xem18019,21600nfqx14438,10800,18019,e"}};
// The cylinder lies on its side with end ellipses 2*3581 wide. The inner edge of the right end is
// at 18019-3581 = 14438, which is the right side of the text box and the fourth site. The fifth
// site is the outermost point, with the same angle 0.
constexpr Attribute kA133_0[] = {{"textboxrect", "3581,0,14438,21600"}, {"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "10800,0;0,10800;10800,21600;14438,10800;21600,10800"}, {"o:connectangles", "270,180,90,0,0"}, {"o:extrusionok", "f"}};
constexpr Child kC133[] = {{"v:path", kA133_0, {}, {}}};
// 134
constexpr Attribute kA134[] = {{"id", "_x0000_t134"}, {"coordsize", "21600,21600"}, {"o:spt", "134"}, {"path", "m17955,v862,282,1877,1410,2477,3045c21035,5357,21372,7895,21597,10827v-225,2763,-562,5300,-1165,7613c19832,20132,18817,21260,17955,21597r-14388,l,10827,3567,xe"}};
// The right side is made of curves, two of them given as relative offsets; the step of -14388 from
// 17955 then leads to 3567, above which the upper left corner lies. The text box takes the
// straight part between these two x.
constexpr Attribute kA134_1[] = {{"textboxrect", "3567,0,17955,21600"}, {"o:connecttype", "rect"}};
constexpr Child kC134[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA134_1, {}, {}}};
// 135
constexpr Attribute kA135[] = {{"id", "_x0000_t135"}, {"coordsize", "21600,21600"}, {"o:spt", "135"}, {"path", "m10800,qx21600,10800,10800,21600l,21600,,xe"}};
// The right half is a half ellipse made of two quarter ellipses, the left half a rectangle. The
// text box can therefore start at x 0 but has to end at 18437, where the curve reaches the heights
// 3163 and 18437.
constexpr Attribute kA135_1[] = {{"textboxrect", "0,3163,18437,18437"}, {"gradientshapeok", "t"}, {"o:connecttype", "rect"}};
constexpr Child kC135[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA135_1, {}, {}}};
// 176
constexpr Attribute kA176[] = {{"id", "_x0000_t176"}, {"coordsize", "21600,21600"}, {"o:spt", "176"}, {"adj", "2700"}, {"path", "m@0,qx0@0l0@2qy@0,21600l@1,21600qx21600@2l21600@0qy@1,xe"}};
// The corners start horizontally with qx and so bulge outwards, in contrast to the inward corners
// made with qy. With 2700, @3 is 2700*0.2929, about 791: the middle of the corner curve, and the
// inset of the text box.
constexpr Attribute kF176[][1] = {{{"eqn", "val #0"}}, {{"eqn", "sum width 0 #0"}}, {{"eqn", "sum height 0 #0"}}, {{"eqn", "prod @0 2929 10000"}}, {{"eqn", "sum width 0 @3"}}, {{"eqn", "sum height 0 @3"}}, {{"eqn", "val width"}}, {{"eqn", "val height"}}, {{"eqn", "prod width 1 2"}}, {{"eqn", "prod height 1 2"}}};
constexpr Item kI176_1[] = {{kF176[0]}, {kF176[1]}, {kF176[2]}, {kF176[3]}, {kF176[4]}, {kF176[5]}, {kF176[6]}, {kF176[7]}, {kF176[8]}, {kF176[9]}};
constexpr Attribute kA176_2[] = {{"limo", "10800,10800"}, {"textboxrect", "@3,@3,@4,@5"}, {"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@8,0;0,@9;@8,@7;@6,@9"}};
// There is an adj value and there are formulas, but no handles child. The corner size can still be
// given through the adjust values; it just can't be dragged, as there is no handle index.
constexpr Child kC176[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI176_1}, {"v:path", kA176_2, {}, {}}};
// 177
constexpr Attribute kA177[] = {{"id", "_x0000_t177"}, {"coordsize", "21600,21600"}, {"o:spt", "177"}, {"path", "m,l21600,r,17255l10800,21600,,17255xe"}};
// The sides are straight down to 17255 and then meet in a point at (10800,21600). The text box
// ends where the slopes begin, so it keeps the full width.
constexpr Attribute kA177_1[] = {{"textboxrect", "0,0,21600,17255"}, {"gradientshapeok", "t"}, {"o:connecttype", "rect"}};
constexpr Child kC177[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA177_1, {}, {}}};
// 183
constexpr Attribute kA183[] = {{"id", "_x0000_t183"}, {"coordsize", "21600,21600"}, {"o:spt", "183"}, {"adj", "5400"}, {"path", "m21600,10800l@15@14@15@18xem18436,3163l@17@12@16@13xem10800,l@14@10@18@10xem3163,3163l@12@13@13@12xem,10800l@10@18@10@14xem3163,18436l@13@16@12@17xem10800,21600l@18@15@14@15xem18436,18436l@16@17@17@16xem10800@19qx@19,10800,10800@20@20,10800,10800@19xe"}};
// Eight rays stand around a disc of radius 10800-#0. @5 and @6 are the inner points of an
// eight-pointed star; three quarters of them plus a fixed offset give the bases of the rays. With
// 5400, @10 is about 4358 and @15 about 17242, so the right ray goes from (21600,10800) to a base
// between y 9250 and 12350.
constexpr Attribute kF183[][1] = {{{"eqn", "sum 10800 0 #0"}}, {{"eqn", "prod @0 30274 32768"}}, {{"eqn", "prod @0 12540 32768"}}, {{"eqn", "sum @1 10800 0"}}, {{"eqn", "sum @2 10800 0"}}, {{"eqn", "sum 10800 0 @1"}}, {{"eqn", "sum 10800 0 @2"}}, {{"eqn", "prod @0 23170 32768"}}, {{"eqn", "sum @7 10800 0"}}, {{"eqn", "sum 10800 0 @7"}}, {{"eqn", "prod @5 3 4"}}, {{"eqn", "prod @6 3 4"}}, {{"eqn", "sum @10 791 0"}}, {{"eqn", "sum @11 791 0"}}, {{"eqn", "sum @11 2700 0"}}, {{"eqn", "sum 21600 0 @10"}}, {{"eqn", "sum 21600 0 @12"}}, {{"eqn", "sum 21600 0 @13"}}, {{"eqn", "sum 21600 0 @14"}}, {{"eqn", "val #0"}}, {{"eqn", "sum 21600 0 #0"}}};
constexpr Item kI183_1[] = {{kF183[0]}, {kF183[1]}, {kF183[2]}, {kF183[3]}, {kF183[4]}, {kF183[5]}, {kF183[6]}, {kF183[7]}, {kF183[8]}, {kF183[9]}, {kF183[10]}, {kF183[11]}, {kF183[12]}, {kF183[13]}, {kF183[14]}, {kF183[15]}, {kF183[16]}, {kF183[17]}, {kF183[18]}, {kF183[19]}, {kF183[20]}};
constexpr Attribute kA183_2[] = {{"textboxrect", "@9,@9,@8,@8"}, {"o:connecttype", "rect"}};
// The value is the left edge of the disc. Below 2700 the disc would grow towards the rays' tips,
// and 10125 still leaves it a radius of 675, so at neither limit does a part of the figure
// disappear.
constexpr Attribute kH183_0[] = {{"position", "#0,center"}, {"xrange", "2700,10125"}};
constexpr Item kI183_3[] = {{kH183_0}};
constexpr Child kC183[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI183_1}, {"v:path", kA183_2, {}, {}}, {"v:handles", {}, "v:h", kI183_3}};
// 184
constexpr Attribute kA184[] = {{"id", "_x0000_t184"}, {"coordsize", "21600,21600"}, {"o:spt", "184"}, {"adj", "10800"}, {"path", "m21600,qx,10800,21600,21600wa@0@10@6@11,21600,21600,21600,xe"}};
// The inner edge is an arc of an ellipse that keeps the outer one's ratio of two to one and has to
// pass through (21600,0), (@0,10800) and (21600,21600). For 10800 the rows give a box from 10800
// to 64800 and from -2700 to 24300, centre (37800,10800), semi-axes 27000 and 13500. Check at
// (21600,0): 0.6 squared plus 0.8 squared is 1.
constexpr Attribute kF184[][1] = {{{"eqn", "val #0"}}, {{"eqn", "sum 21600 0 #0"}}, {{"eqn", "prod #0 #0 @1"}}, {{"eqn", "prod 21600 21600 @1"}}, {{"eqn", "prod @3 2 1"}}, {{"eqn", "sum @4 0 @2"}}, {{"eqn", "sum @5 0 #0"}}, {{"eqn", "prod @5 1 2"}}, {{"eqn", "sum @7 0 #0"}}, {{"eqn", "prod @8 1 2"}}, {{"eqn", "sum 10800 0 @9"}}, {{"eqn", "sum @9 10800 0"}}, {{"eqn", "prod #0 9598 32768"}}, {{"eqn", "sum 21600 0 @12"}}, {{"eqn", "ellipse @13 21600 10800"}}, {{"eqn", "sum 10800 0 @14"}}, {{"eqn", "sum @14 10800 0"}}};
constexpr Item kI184_1[] = {{kF184[0]}, {kF184[1]}, {kF184[2]}, {kF184[3]}, {kF184[4]}, {kF184[5]}, {kF184[6]}, {kF184[7]}, {kF184[8]}, {kF184[9]}, {kF184[10]}, {kF184[11]}, {kF184[12]}, {kF184[13]}, {kF184[14]}, {kF184[15]}, {kF184[16]}};
// The left side @12 is about 3163 for the default, and @14 is the half height of the outer ellipse
// at that x, about 5627. The box is thus as tall as the outline allows there and ends at the inner
// edge @0.
constexpr Attribute kA184_2[] = {{"textboxrect", "@12,@15,@0,@16"}, {"o:connecttype", "custom"}, {"o:connectlocs", "21600,0;0,10800;21600,21600;@0,10800"}, {"o:connectangles", "270,180,90,0"}};
// @1 = 21600-#0 is a divisor in @2 and @3. The limit of 18900 keeps it at 2700 or more; at 21600
// it would be 0 and the inner ellipse would have no finite size.
constexpr Attribute kH184_0[] = {{"position", "#0,center"}, {"xrange", "0,18900"}};
constexpr Item kI184_3[] = {{kH184_0}};
constexpr Child kC184[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI184_1}, {"v:path", kA184_2, {}, {}}, {"v:handles", {}, "v:h", kI184_3}};
// 185
constexpr Attribute kA185[] = {{"id", "_x0000_t185"}, {"coordsize", "21600,21600"}, {"o:spt", "185"}, {"adj", "3600"}, {"path", "m@0,nfqx0@0l0@2qy@0,21600em@1,nfqx21600@0l21600@2qy@1,21600em@0,nsqx0@0l0@2qy@0,21600l@1,21600qx21600@2l21600@0qy@1,xe"}, {"filled", "f"}};
// Three figures: the left and the right bracket as unfilled strokes, then the complete rounded
// rectangle as an unstroked area. The last one gives a fill something to cover if a shape turns
// filling on, since the record itself has it off. With 3600 the corners are quarter circles of
// 3600.
constexpr Attribute kF185[][1] = {{{"eqn", "val #0"}}, {{"eqn", "sum width 0 #0"}}, {{"eqn", "sum height 0 #0"}}, {{"eqn", "prod @0 2929 10000"}}, {{"eqn", "sum width 0 @3"}}, {{"eqn", "sum height 0 @3"}}, {{"eqn", "val width"}}, {{"eqn", "val height"}}, {{"eqn", "prod width 1 2"}}, {{"eqn", "prod height 1 2"}}};
constexpr Item kI185_0[] = {{kF185[0]}, {kF185[1]}, {kF185[2]}, {kF185[3]}, {kF185[4]}, {kF185[5]}, {kF185[6]}, {kF185[7]}, {kF185[8]}, {kF185[9]}};
// The text box is that of the rounded rectangle: @3 is 3600*0.2929, about 1054, the middle of the
// corner curve. The sites are the middles of the four sides, where top and bottom have no visible
// line.
constexpr Attribute kA185_1[] = {{"limo", "10800,10800"}, {"textboxrect", "@3,@3,@4,@5"}, {"gradientshapeok", "t"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@8,0;0,@9;@8,@7;@6,@9"}, {"o:extrusionok", "f"}};
constexpr Attribute kH185_0[] = {{"position", "#0,topLeft"}, {"switch", ""}, {"xrange", "0,10800"}};
constexpr Item kI185_2[] = {{kH185_0}};
constexpr Child kC185[] = {{"v:formulas", {}, "v:f", kI185_0}, {"v:path", kA185_1, {}, {}}, {"v:handles", {}, "v:h", kI185_2}};
// 186
constexpr Attribute kA186[] = {{"id", "_x0000_t186"}, {"coordsize", "21600,21600"}, {"o:spt", "186"}, {"adj", "1800"}, {"path", "m@9,nfqx@0@0l@0@7qy0@4@0@8l@0@6qy@9,21600em@10,nfqx@5@0l@5@7qy21600@4@5@8l@5@6qy@10,21600em@9,nsqx@0@0l@0@7qy0@4@0@8l@0@6qy@9,21600l@10,21600qx@5@6l@5@8qy21600@4@5@7l@5@0qy@10,xe"}, {"filled", "f"}};
// Each brace uses four quarter curves of size #0. Its spine is at x #0 and its ends at 2*#0, with
// the point on the edge at half the height. With 1800 the spine runs from y 1800 to @7 = 9000 and
// from @8 = 12600 to 19800. The path then repeats both braces as one unstroked closed area.
constexpr Attribute kF186[][1] = {{{"eqn", "val #0"}}, {{"eqn", "val width"}}, {{"eqn", "val height"}}, {{"eqn", "prod width 1 2"}}, {{"eqn", "prod height 1 2"}}, {{"eqn", "sum width 0 #0"}}, {{"eqn", "sum height 0 #0"}}, {{"eqn", "sum @4 0 #0"}}, {{"eqn", "sum @4 #0 0"}}, {{"eqn", "prod #0 2 1"}}, {{"eqn", "sum width 0 @9"}}, {{"eqn", "prod #0 9598 32768"}}, {{"eqn", "sum height 0 @11"}}, {{"eqn", "sum @11 #0 0"}}, {{"eqn", "sum width 0 @13"}}};
constexpr Item kI186_0[] = {{kF186[0]}, {kF186[1]}, {kF186[2]}, {kF186[3]}, {kF186[4]}, {kF186[5]}, {kF186[6]}, {kF186[7]}, {kF186[8]}, {kF186[9]}, {kF186[10]}, {kF186[11]}, {kF186[12]}, {kF186[13]}, {kF186[14]}};
// The left side @13 is the spine x plus 45 degree inset of the curve: 527+1800 = 2327. Top and
// bottom use the inset alone, 527 and its mirror, so the corners of the box lie on the end curves
// of the braces.
constexpr Attribute kA186_1[] = {{"limo", "10800,10800"}, {"textboxrect", "@13,@11,@14,@12"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@3,0;0,@4;@3,@2;@1,@4"}, {"o:extrusionok", "f"}};
// At 5400 the top curve ends at 5400 and the curve to the point starts at 10800-5400 = 5400, so
// the straight pieces have no length. This is the reason for a limit of a quarter of the height.
constexpr Attribute kH186_0[] = {{"position", "topLeft,#0"}, {"switch", ""}, {"yrange", "0,5400"}};
constexpr Item kI186_2[] = {{kH186_0}};
constexpr Child kC186[] = {{"v:formulas", {}, "v:f", kI186_0}, {"v:path", kA186_1, {}, {}}, {"v:handles", {}, "v:h", kI186_2}};
// 187
constexpr Attribute kA187[] = {{"id", "_x0000_t187"}, {"coordsize", "21600,21600"}, {"o:spt", "187"}, {"adj", "8100"}, {"path", "m21600,10800l@2@3,10800,0@3@3,,10800@3@2,10800,21600@2@2xe"}};
// A single offset is enough for four points: the inner corners lie at 45 degrees. With 8100 the
// inner radius is 2700 and @1 about 1909, so the corners are at 8891 and 12709 in both directions.
constexpr Attribute kF187[][1] = {{{"eqn", "sum 10800 0 #0"}}, {{"eqn", "prod @0 23170 32768"}}, {{"eqn", "sum @1 10800 0"}}, {{"eqn", "sum 10800 0 @1"}}};
constexpr Item kI187_1[] = {{kF187[0]}, {kF187[1]}, {kF187[2]}, {kF187[3]}};
// The text box corners are the inner corners of the star themselves. With the default it is a
// square of about 3818, and it becomes a point when the handle is at 10800.
constexpr Attribute kA187_2[] = {{"textboxrect", "@3,@3,@2,@2"}, {"gradientshapeok", "t"}, {"o:connecttype", "rect"}};
constexpr Attribute kH187_0[] = {{"position", "#0,center"}, {"xrange", "0,10800"}};
constexpr Item kI187_3[] = {{kH187_0}};
constexpr Child kC187[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI187_1}, {"v:path", kA187_2, {}, {}}, {"v:handles", {}, "v:h", kI187_3}};
// 188
constexpr Attribute kA188[] = {{"id", "_x0000_t188"}, {"coordsize", "21600,21600"}, {"o:spt", "188"}, {"adj", "1404,10800"}, {"path", "m@43@0c@42@1@41@3@40@0@39@1@38@3@37@0l@30@4c@31@5@32@6@33@4@34@5@35@6@36@4xe"}};
// Two cubics for each edge make a double wave, joined at @40 on top and @33 below. The control
// offsets use the same 32/9 of #0 as the single wave: 1404 gives 6396 and -3588 around 1404. The x
// values are sixths of the edge length: 3600 and 7200, then 14400 and 18000, with the join at
// 10800. The sign of @7 picks the set for either direction of shear.
constexpr Attribute kF188[][1] = {{{"eqn", "val #0"}}, {{"eqn", "prod @0 41 9"}}, {{"eqn", "prod @0 23 9"}}, {{"eqn", "sum 0 0 @2"}}, {{"eqn", "sum 21600 0 #0"}}, {{"eqn", "sum 21600 0 @1"}}, {{"eqn", "sum 21600 0 @3"}}, {{"eqn", "sum #1 0 10800"}}, {{"eqn", "sum 21600 0 #1"}}, {{"eqn", "prod @8 1 3"}}, {{"eqn", "prod @8 2 3"}}, {{"eqn", "prod @8 4 3"}}, {{"eqn", "prod @8 5 3"}}, {{"eqn", "prod @8 2 1"}}, {{"eqn", "sum 21600 0 @9"}}, {{"eqn", "sum 21600 0 @10"}}, {{"eqn", "sum 21600 0 @8"}}, {{"eqn", "sum 21600 0 @11"}}, {{"eqn", "sum 21600 0 @12"}}, {{"eqn", "sum 21600 0 @13"}}, {{"eqn", "prod #1 1 3"}}, {{"eqn", "prod #1 2 3"}}, {{"eqn", "prod #1 4 3"}}, {{"eqn", "prod #1 5 3"}}, {{"eqn", "prod #1 2 1"}}, {{"eqn", "sum 21600 0 @20"}}, {{"eqn", "sum 21600 0 @21"}}, {{"eqn", "sum 21600 0 @22"}}, {{"eqn", "sum 21600 0 @23"}}, {{"eqn", "sum 21600 0 @24"}}, {{"eqn", "if @7 @19 0"}}, {{"eqn", "if @7 @18 @20"}}, {{"eqn", "if @7 @17 @21"}}, {{"eqn", "if @7 @16 #1"}}, {{"eqn", "if @7 @15 @22"}}, {{"eqn", "if @7 @14 @23"}}, {{"eqn", "if @7 21600 @24"}}, {{"eqn", "if @7 0 @29"}}, {{"eqn", "if @7 @9 @28"}}, {{"eqn", "if @7 @10 @27"}}, {{"eqn", "if @7 @8 @8"}}, {{"eqn", "if @7 @11 @26"}}, {{"eqn", "if @7 @12 @25"}}, {{"eqn", "if @7 @13 21600"}}, {{"eqn", "sum @36 0 @30"}}, {{"eqn", "sum @4 0 @0"}}, {{"eqn", "max @30 @37"}}, {{"eqn", "min @36 @43"}}, {{"eqn", "prod @0 2 1"}}, {{"eqn", "sum 21600 0 @48"}}, {{"eqn", "mid @36 @43"}}, {{"eqn", "mid @30 @37"}}};
constexpr Item kI188_1[] = {{kF188[0]}, {kF188[1]}, {kF188[2]}, {kF188[3]}, {kF188[4]}, {kF188[5]}, {kF188[6]}, {kF188[7]}, {kF188[8]}, {kF188[9]}, {kF188[10]}, {kF188[11]}, {kF188[12]}, {kF188[13]}, {kF188[14]}, {kF188[15]}, {kF188[16]}, {kF188[17]}, {kF188[18]}, {kF188[19]}, {kF188[20]}, {kF188[21]}, {kF188[22]}, {kF188[23]}, {kF188[24]}, {kF188[25]}, {kF188[26]}, {kF188[27]}, {kF188[28]}, {kF188[29]}, {kF188[30]}, {kF188[31]}, {kF188[32]}, {kF188[33]}, {kF188[34]}, {kF188[35]}, {kF188[36]}, {kF188[37]}, {kF188[38]}, {kF188[39]}, {kF188[40]}, {kF188[41]}, {kF188[42]}, {kF188[43]}, {kF188[44]}, {kF188[45]}, {kF188[46]}, {kF188[47]}, {kF188[48]}, {kF188[49]}, {kF188[50]}, {kF188[51]}};
// The text box starts at twice the wave height, @48 = 2808, and ends at the mirrored y, so neither
// wave enters it. Top and bottom sites are the joins of the two cubics, where the edge is at its
// mean height.
constexpr Attribute kA188_2[] = {{"textboxrect", "@46,@48,@47,@49"}, {"o:connecttype", "custom"}, {"o:connectlocs", "@40,@0;@51,10800;@33,@4;@50,10800"}, {"o:connectangles", "270,180,90,0"}};
// The limit 2229 is about half of that for the single wave. The second handle has the same limits
// of 2160 on either side of 10800 in both records.
constexpr Attribute kH188_0[] = {{"position", "topLeft,#0"}, {"yrange", "0,2229"}};
constexpr Attribute kH188_1[] = {{"position", "#1,bottomRight"}, {"xrange", "8640,12960"}};
constexpr Item kI188_3[] = {{kH188_0}, {kH188_1}};
constexpr Child kC188[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI188_1}, {"v:path", kA188_2, {}, {}}, {"v:handles", {}, "v:h", kI188_3}};
// 189
constexpr Attribute kA189[] = {{"id", "_x0000_t189"}, {"coordsize", "21600,21600"}, {"o:spt", "189"}, {"adj", "1350"}, {"path", "m,l,21600r21600,l21600,xem@0@0nfl@0@2@1@2@1@0xem,nfl@0@0em,21600nfl@0@2em21600,21600nfl@1@2em21600,nfl@1@0e"}};
// The rows and the path are those of the bevelled rectangle with number 84; the default rim is
// 1350 instead of 2700. The button records that follow start with the same nine rows, so @0 to @8
// mean the same in each of them.
constexpr Attribute kF189[][1] = {{{"eqn", "val #0"}}, {{"eqn", "sum width 0 #0"}}, {{"eqn", "sum height 0 #0"}}, {{"eqn", "prod width 1 2"}}, {{"eqn", "prod height 1 2"}}, {{"eqn", "prod #0 1 2"}}, {{"eqn", "prod #0 3 2"}}, {{"eqn", "sum @1 @5 0"}}, {{"eqn", "sum @2 @5 0"}}};
constexpr Item kI189_1[] = {{kF189[0]}, {kF189[1]}, {kF189[2]}, {kF189[3]}, {kF189[4]}, {kF189[5]}, {kF189[6]}, {kF189[7]}, {kF189[8]}};
constexpr Attribute kA189_2[] = {{"limo", "10800,10800"}, {"textboxrect", "@0,@0,@1,@2"}, {"o:connecttype", "custom"}, {"o:connectlocs", "0,@4;@0,@4;@3,21600;@3,@2;21600,@4;@1,@4;@3,0;@3,@0"}, {"o:extrusionok", "f"}};
// The limit is 5400 here, where the rim of record 84 may reach 10800. It leaves an inner face of
// at least 10800 square, in which the symbols of the button records still have room.
constexpr Attribute kH189_0[] = {{"position", "#0,topLeft"}, {"switch", ""}, {"xrange", "0,5400"}};
constexpr Item kI189_3[] = {{kH189_0}};
constexpr Attribute kA189_4[] = {{"v:ext", "view"}};
constexpr Child kC189[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI189_1}, {"v:path", kA189_2, {}, {}}, {"v:handles", {}, "v:h", kI189_3}, {"o:complex", kA189_4, {}, {}}};
// 190
constexpr Attribute kA190[] = {{"id", "_x0000_t190"}, {"coordsize", "21600,21600"}, {"o:spt", "190"}, {"adj", "1350"}, {"path", "m,l,21600r21600,l21600,xem@0@0nfl@0@2@1@2@1@0xem,nfl@0@0em,21600nfl@0@2em21600,21600nfl@1@2em21600,nfl@1@0em@3@9nfl@11@4@28@4@28@10@33@10@33@4@12@4@32@26@32@24@31@24@31@25xem@31@25nfl@32@26em@28@4nfl@33@4em@29@10nfl@29@27@30@27@30@10e"}};
// @9 to @12 are the square that holds the symbol, always 2700 inside the rim: 4050 to 17550 for a
// rim of 1350. @13 is its side, 13500. The symbol's points are sixteenths of that side counted
// from the upper left corner, so the house shrinks evenly as the rim grows; at 5400 the side is
// 5400.
constexpr Attribute kF190[][1] = {{{"eqn", "val #0"}}, {{"eqn", "sum width 0 #0"}}, {{"eqn", "sum height 0 #0"}}, {{"eqn", "prod width 1 2"}}, {{"eqn", "prod height 1 2"}}, {{"eqn", "prod #0 1 2"}}, {{"eqn", "prod #0 3 2"}}, {{"eqn", "sum @1 @5 0"}}, {{"eqn", "sum @2 @5 0"}}, {{"eqn", "sum @0 @4 8100"}}, {{"eqn", "sum @2 8100 @4"}}, {{"eqn", "sum @0 @3 8100"}}, {{"eqn", "sum @1 8100 @3"}}, {{"eqn", "sum @10 0 @9"}}, {{"eqn", "prod @13 1 16"}}, {{"eqn", "prod @13 1 8"}}, {{"eqn", "prod @13 3 16"}}, {{"eqn", "prod @13 5 16"}}, {{"eqn", "prod @13 7 16"}}, {{"eqn", "prod @13 9 16"}}, {{"eqn", "prod @13 11 16"}}, {{"eqn", "prod @13 3 4"}}, {{"eqn", "prod @13 13 16"}}, {{"eqn", "prod @13 7 8"}}, {{"eqn", "sum @9 @14 0"}}, {{"eqn", "sum @9 @16 0"}}, {{"eqn", "sum @9 @17 0"}}, {{"eqn", "sum @9 @21 0"}}, {{"eqn", "sum @11 @15 0"}}, {{"eqn", "sum @11 @18 0"}}, {{"eqn", "sum @11 @19 0"}}, {{"eqn", "sum @11 @20 0"}}, {{"eqn", "sum @11 @22 0"}}, {{"eqn", "sum @11 @23 0"}}, {{"eqn", "sum @3 @5 0"}}, {{"eqn", "sum @4 @5 0"}}, {{"eqn", "sum @9 @5 0"}}, {{"eqn", "sum @10 @5 0"}}, {{"eqn", "sum @11 @5 0"}}, {{"eqn", "sum @12 @5 0"}}, {{"eqn", "sum @24 @5 0"}}, {{"eqn", "sum @25 @5 0"}}, {{"eqn", "sum @26 @5 0"}}, {{"eqn", "sum @27 @5 0"}}, {{"eqn", "sum @28 @5 0"}}, {{"eqn", "sum @29 @5 0"}}, {{"eqn", "sum @30 @5 0"}}, {{"eqn", "sum @31 @5 0"}}, {{"eqn", "sum @32 @5 0"}}, {{"eqn", "sum @33 @5 0"}}};
// The offsets @14 to @23 come before the positions @24 to @33 that add them to @9 or @11. Rows
// from @24 to @27 are y values and those from @28 to @33 are x values, and the path has to take
// one of each kind for a point.
constexpr Item kI190_1[] = {{kF190[0]}, {kF190[1]}, {kF190[2]}, {kF190[3]}, {kF190[4]}, {kF190[5]}, {kF190[6]}, {kF190[7]}, {kF190[8]}, {kF190[9]}, {kF190[10]}, {kF190[11]}, {kF190[12]}, {kF190[13]}, {kF190[14]}, {kF190[15]}, {kF190[16]}, {kF190[17]}, {kF190[18]}, {kF190[19]}, {kF190[20]}, {kF190[21]}, {kF190[22]}, {kF190[23]}, {kF190[24]}, {kF190[25]}, {kF190[26]}, {kF190[27]}, {kF190[28]}, {kF190[29]}, {kF190[30]}, {kF190[31]}, {kF190[32]}, {kF190[33]}, {kF190[34]}, {kF190[35]}, {kF190[36]}, {kF190[37]}, {kF190[38]}, {kF190[39]}, {kF190[40]}, {kF190[41]}, {kF190[42]}, {kF190[43]}, {kF190[44]}, {kF190[45]}, {kF190[46]}, {kF190[47]}, {kF190[48]}, {kF190[49]}};
constexpr Attribute kA190_2[] = {{"limo", "10800,10800"}, {"textboxrect", "@0,@0,@1,@2"}, {"o:connecttype", "custom"}, {"o:connectlocs", "0,@4;@0,@4;@3,21600;@3,@2;21600,@4;@1,@4;@3,0;@3,@0"}, {"o:extrusionok", "f"}};
constexpr Attribute kH190_0[] = {{"position", "#0,topLeft"}, {"switch", ""}, {"xrange", "0,5400"}};
constexpr Item kI190_3[] = {{kH190_0}};
constexpr Attribute kA190_4[] = {{"v:ext", "view"}};
constexpr Child kC190[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI190_1}, {"v:path", kA190_2, {}, {}}, {"v:handles", {}, "v:h", kI190_3}, {"o:complex", kA190_4, {}, {}}};
// 191
constexpr Attribute kA191[] = {{"id", "_x0000_t191"}, {"coordsize", "21600,21600"}, {"o:spt", "191"}, {"adj", "1350"}, {"path", "m,l,21600r21600,l21600,xem@0@0nfl@0@2@1@2@1@0xem,nfl@0@0em,21600nfl@0@2em21600,21600nfl@1@2em21600,nfl@1@0em@33@27nfqy@3@9@40@27@39@4@37@29l@37@30@36@30@36@29qy@37@28@39@27@3@26@34@27xem@3@31nfqx@35@32@3@10@38@32@3@31xe"}};
// The symbol is a question mark in steps of 1/28 of the side. Its dot is a circle between @31 and
// the lower edge @10: for a rim of 1350 that is 14657 to 17550, centre @32 = 16104 and radius
// 1446. @35 and @38 lie the same distance to the left and right of 10800, so a change to one
// fraction would make the dot oval.
constexpr Attribute kF191[][1] = {{{"eqn", "val #0"}}, {{"eqn", "sum width 0 #0"}}, {{"eqn", "sum height 0 #0"}}, {{"eqn", "prod width 1 2"}}, {{"eqn", "prod height 1 2"}}, {{"eqn", "prod #0 1 2"}}, {{"eqn", "prod #0 3 2"}}, {{"eqn", "sum @1 @5 0"}}, {{"eqn", "sum @2 @5 0"}}, {{"eqn", "sum @0 @4 8100"}}, {{"eqn", "sum @2 8100 @4"}}, {{"eqn", "sum @0 @3 8100"}}, {{"eqn", "sum @1 8100 @3"}}, {{"eqn", "sum @10 0 @9"}}, {{"eqn", "prod @13 1 7"}}, {{"eqn", "prod @13 3 14"}}, {{"eqn", "prod @13 2 7"}}, {{"eqn", "prod @13 5 14"}}, {{"eqn", "prod @13 11 28"}}, {{"eqn", "prod @13 3 7"}}, {{"eqn", "prod @13 4 7"}}, {{"eqn", "prod @13 17 28"}}, {{"eqn", "prod @13 9 14"}}, {{"eqn", "prod @13 21 28"}}, {{"eqn", "prod @13 11 14"}}, {{"eqn", "prod @13 25 28"}}, {{"eqn", "sum @9 @14 0"}}, {{"eqn", "sum @9 @16 0"}}, {{"eqn", "sum @9 @18 0"}}, {{"eqn", "sum @9 @21 0"}}, {{"eqn", "sum @9 @23 0"}}, {{"eqn", "sum @9 @24 0"}}, {{"eqn", "sum @9 @25 0"}}, {{"eqn", "sum @11 @15 0"}}, {{"eqn", "sum @11 @17 0"}}, {{"eqn", "sum @11 @18 0"}}, {{"eqn", "sum @11 @19 0"}}, {{"eqn", "sum @11 @20 0"}}, {{"eqn", "sum @11 @21 0"}}, {{"eqn", "sum @11 @22 0"}}, {{"eqn", "sum @11 @24 0"}}, {{"eqn", "sum @3 @5 0"}}, {{"eqn", "sum @4 @5 0"}}, {{"eqn", "sum @9 @5 0"}}, {{"eqn", "sum @10 @5 0"}}, {{"eqn", "sum @11 @5 0"}}, {{"eqn", "sum @12 @5 0"}}, {{"eqn", "sum @26 @5 0"}}, {{"eqn", "sum @27 @5 0"}}, {{"eqn", "sum @28 @5 0"}}, {{"eqn", "sum @29 @5 0"}}, {{"eqn", "sum @30 @5 0"}}, {{"eqn", "sum @31 @5 0"}}, {{"eqn", "sum @32 @5 0"}}, {{"eqn", "sum @33 @5 0"}}, {{"eqn", "sum @34 @5 0"}}, {{"eqn", "sum @35 @5 0"}}, {{"eqn", "sum @36 @5 0"}}, {{"eqn", "sum @37 @5 0"}}, {{"eqn", "sum @38 @5 0"}}, {{"eqn", "sum @39 @5 0"}}, {{"eqn", "sum @40 @5 0"}}};
// All sixty-two rows have to be listed, in order. The rows at the end repeat the symbol's
// positions with half the rim width @5 added, and each of them reads a row that stands before it.
constexpr Item kI191_1[] = {{kF191[0]}, {kF191[1]}, {kF191[2]}, {kF191[3]}, {kF191[4]}, {kF191[5]}, {kF191[6]}, {kF191[7]}, {kF191[8]}, {kF191[9]}, {kF191[10]}, {kF191[11]}, {kF191[12]}, {kF191[13]}, {kF191[14]}, {kF191[15]}, {kF191[16]}, {kF191[17]}, {kF191[18]}, {kF191[19]}, {kF191[20]}, {kF191[21]}, {kF191[22]}, {kF191[23]}, {kF191[24]}, {kF191[25]}, {kF191[26]}, {kF191[27]}, {kF191[28]}, {kF191[29]}, {kF191[30]}, {kF191[31]}, {kF191[32]}, {kF191[33]}, {kF191[34]}, {kF191[35]}, {kF191[36]}, {kF191[37]}, {kF191[38]}, {kF191[39]}, {kF191[40]}, {kF191[41]}, {kF191[42]}, {kF191[43]}, {kF191[44]}, {kF191[45]}, {kF191[46]}, {kF191[47]}, {kF191[48]}, {kF191[49]}, {kF191[50]}, {kF191[51]}, {kF191[52]}, {kF191[53]}, {kF191[54]}, {kF191[55]}, {kF191[56]}, {kF191[57]}, {kF191[58]}, {kF191[59]}, {kF191[60]}, {kF191[61]}};
constexpr Attribute kA191_2[] = {{"limo", "10800,10800"}, {"textboxrect", "@0,@0,@1,@2"}, {"o:connecttype", "custom"}, {"o:connectlocs", "0,@4;@0,@4;@3,21600;@3,@2;21600,@4;@1,@4;@3,0;@3,@0"}, {"o:extrusionok", "f"}};
constexpr Attribute kH191_0[] = {{"position", "#0,topLeft"}, {"switch", ""}, {"xrange", "0,5400"}};
constexpr Item kI191_3[] = {{kH191_0}};
constexpr Attribute kA191_4[] = {{"v:ext", "view"}};
constexpr Child kC191[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI191_1}, {"v:path", kA191_2, {}, {}}, {"v:handles", {}, "v:h", kI191_3}, {"o:complex", kA191_4, {}, {}}};
// 192
constexpr Attribute kA192[] = {{"id", "_x0000_t192"}, {"coordsize", "21600,21600"}, {"o:spt", "192"}, {"adj", "1350"}, {"path", "m,l,21600r21600,l21600,xem@0@0nfl@0@2@1@2@1@0xem,nfl@0@0em,21600nfl@0@2em21600,21600nfl@1@2em21600,nfl@1@0em@3@9nfqx@11@4@3@10@12@4@3@9xem@3@25nfqx@33@26@3@27@36@26@3@25xem@32@28nfl@32@29@34@29@34@30@32@30@32@31@37@31@37@30@35@30@35@28xe"}};
// A circle over the whole symbol square holds the letter i, laid out in steps of 1/32. The dot is
// centred at @26 with a radius of 4/32 of the side, 1687.5 for a side of 13500, and @33 and @36
// match it in x. The stem with its serifs uses @28 to @31 for y and @32 to @37 for x.
constexpr Attribute kF192[][1] = {{{"eqn", "val #0"}}, {{"eqn", "sum width 0 #0"}}, {{"eqn", "sum height 0 #0"}}, {{"eqn", "prod width 1 2"}}, {{"eqn", "prod height 1 2"}}, {{"eqn", "prod #0 1 2"}}, {{"eqn", "prod #0 3 2"}}, {{"eqn", "sum @1 @5 0"}}, {{"eqn", "sum @2 @5 0"}}, {{"eqn", "sum @0 @4 8100"}}, {{"eqn", "sum @2 8100 @4"}}, {{"eqn", "sum @0 @3 8100"}}, {{"eqn", "sum @1 8100 @3"}}, {{"eqn", "sum @10 0 @9"}}, {{"eqn", "prod @13 1 32"}}, {{"eqn", "prod @13 5 32"}}, {{"eqn", "prod @13 9 32"}}, {{"eqn", "prod @13 5 16"}}, {{"eqn", "prod @13 3 8"}}, {{"eqn", "prod @13 13 32"}}, {{"eqn", "prod @13 19 32"}}, {{"eqn", "prod @13 5 8"}}, {{"eqn", "prod @13 11 16"}}, {{"eqn", "prod @13 13 16"}}, {{"eqn", "prod @13 7 8"}}, {{"eqn", "sum @9 @14 0"}}, {{"eqn", "sum @9 @15 0"}}, {{"eqn", "sum @9 @16 0"}}, {{"eqn", "sum @9 @17 0"}}, {{"eqn", "sum @9 @18 0"}}, {{"eqn", "sum @9 @23 0"}}, {{"eqn", "sum @9 @24 0"}}, {{"eqn", "sum @11 @17 0"}}, {{"eqn", "sum @11 @18 0"}}, {{"eqn", "sum @11 @19 0"}}, {{"eqn", "sum @11 @20 0"}}, {{"eqn", "sum @11 @21 0"}}, {{"eqn", "sum @11 @22 0"}}, {{"eqn", "sum @3 @5 0"}}, {{"eqn", "sum @4 @5 0"}}, {{"eqn", "sum @9 @5 0"}}, {{"eqn", "sum @10 @5 0"}}, {{"eqn", "sum @11 @5 0"}}, {{"eqn", "sum @12 @5 0"}}, {{"eqn", "sum @25 @5 0"}}, {{"eqn", "sum @26 @5 0"}}, {{"eqn", "sum @27 @5 0"}}, {{"eqn", "sum @28 @5 0"}}, {{"eqn", "sum @29 @5 0"}}, {{"eqn", "sum @30 @5 0"}}, {{"eqn", "sum @31 @5 0"}}, {{"eqn", "sum @32 @5 0"}}, {{"eqn", "sum @33 @5 0"}}, {{"eqn", "sum @34 @5 0"}}, {{"eqn", "sum @35 @5 0"}}, {{"eqn", "sum @36 @5 0"}}, {{"eqn", "sum @37 @5 0"}}};
constexpr Item kI192_1[] = {{kF192[0]}, {kF192[1]}, {kF192[2]}, {kF192[3]}, {kF192[4]}, {kF192[5]}, {kF192[6]}, {kF192[7]}, {kF192[8]}, {kF192[9]}, {kF192[10]}, {kF192[11]}, {kF192[12]}, {kF192[13]}, {kF192[14]}, {kF192[15]}, {kF192[16]}, {kF192[17]}, {kF192[18]}, {kF192[19]}, {kF192[20]}, {kF192[21]}, {kF192[22]}, {kF192[23]}, {kF192[24]}, {kF192[25]}, {kF192[26]}, {kF192[27]}, {kF192[28]}, {kF192[29]}, {kF192[30]}, {kF192[31]}, {kF192[32]}, {kF192[33]}, {kF192[34]}, {kF192[35]}, {kF192[36]}, {kF192[37]}, {kF192[38]}, {kF192[39]}, {kF192[40]}, {kF192[41]}, {kF192[42]}, {kF192[43]}, {kF192[44]}, {kF192[45]}, {kF192[46]}, {kF192[47]}, {kF192[48]}, {kF192[49]}, {kF192[50]}, {kF192[51]}, {kF192[52]}, {kF192[53]}, {kF192[54]}, {kF192[55]}, {kF192[56]}};
// Text box, sites and stretch point are the same in each of the button records. The text box is
// the whole inner face, so text is laid over the symbol and not beside it.
constexpr Attribute kA192_2[] = {{"limo", "10800,10800"}, {"textboxrect", "@0,@0,@1,@2"}, {"o:connecttype", "custom"}, {"o:connectlocs", "0,@4;@0,@4;@3,21600;@3,@2;21600,@4;@1,@4;@3,0;@3,@0"}, {"o:extrusionok", "f"}};
constexpr Attribute kH192_0[] = {{"position", "#0,topLeft"}, {"switch", ""}, {"xrange", "0,5400"}};
constexpr Item kI192_3[] = {{kH192_0}};
constexpr Attribute kA192_4[] = {{"v:ext", "view"}};
constexpr Child kC192[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI192_1}, {"v:path", kA192_2, {}, {}}, {"v:handles", {}, "v:h", kI192_3}, {"o:complex", kA192_4, {}, {}}};
// 193
constexpr Attribute kA193[] = {{"id", "_x0000_t193"}, {"coordsize", "21600,21600"}, {"o:spt", "193"}, {"adj", "1350"}, {"path", "m,l,21600r21600,l21600,xem@0@0nfl@0@2@1@2@1@0xem,nfl@0@0em,21600nfl@0@2em21600,21600nfl@1@2em21600,nfl@1@0em@11@9nfl@12@4@11@10xe"}};
// The symbol needs no fractions of its own: the triangle goes from the upper left corner of the
// symbol square to the middle of its right side and to the lower left corner. For a rim of 1350
// these are (4050,4050), (17550,10800) and (4050,17550).
constexpr Attribute kF193[][1] = {{{"eqn", "val #0"}}, {{"eqn", "sum width 0 #0"}}, {{"eqn", "sum height 0 #0"}}, {{"eqn", "prod width 1 2"}}, {{"eqn", "prod height 1 2"}}, {{"eqn", "prod #0 1 2"}}, {{"eqn", "prod #0 3 2"}}, {{"eqn", "sum @1 @5 0"}}, {{"eqn", "sum @2 @5 0"}}, {{"eqn", "sum @0 @4 8100"}}, {{"eqn", "sum @2 8100 @4"}}, {{"eqn", "sum @0 @3 8100"}}, {{"eqn", "sum @1 8100 @3"}}, {{"eqn", "sum @4 @5 0"}}, {{"eqn", "sum @9 @5 0"}}, {{"eqn", "sum @10 @5 0"}}, {{"eqn", "sum @11 @5 0"}}, {{"eqn", "sum @12 @5 0"}}};
constexpr Item kI193_1[] = {{kF193[0]}, {kF193[1]}, {kF193[2]}, {kF193[3]}, {kF193[4]}, {kF193[5]}, {kF193[6]}, {kF193[7]}, {kF193[8]}, {kF193[9]}, {kF193[10]}, {kF193[11]}, {kF193[12]}, {kF193[13]}, {kF193[14]}, {kF193[15]}, {kF193[16]}, {kF193[17]}};
constexpr Attribute kA193_2[] = {{"limo", "10800,10800"}, {"textboxrect", "@0,@0,@1,@2"}, {"o:connecttype", "custom"}, {"o:connectlocs", "0,@4;@0,@4;@3,21600;@3,@2;21600,@4;@1,@4;@3,0;@3,@0"}, {"o:extrusionok", "f"}};
constexpr Attribute kH193_0[] = {{"position", "#0,topLeft"}, {"switch", ""}, {"xrange", "0,5400"}};
constexpr Item kI193_3[] = {{kH193_0}};
constexpr Attribute kA193_4[] = {{"v:ext", "view"}};
constexpr Child kC193[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI193_1}, {"v:path", kA193_2, {}, {}}, {"v:handles", {}, "v:h", kI193_3}, {"o:complex", kA193_4, {}, {}}};
// 194
constexpr Attribute kA194[] = {{"id", "_x0000_t194"}, {"coordsize", "21600,21600"}, {"o:spt", "194"}, {"adj", "1350"}, {"path", "m,l,21600r21600,l21600,xem@0@0nfl@0@2@1@2@1@0xem,nfl@0@0em,21600nfl@0@2em21600,21600nfl@1@2em21600,nfl@1@0em@12@9nfl@11@4@12@10xe"}};
// The rows are the same as for the triangle pointing right. The path exchanges @11 and @12, which
// mirrors the triangle, so that its tip is at the left side of the square.
constexpr Attribute kF194[][1] = {{{"eqn", "val #0"}}, {{"eqn", "sum width 0 #0"}}, {{"eqn", "sum height 0 #0"}}, {{"eqn", "prod width 1 2"}}, {{"eqn", "prod height 1 2"}}, {{"eqn", "prod #0 1 2"}}, {{"eqn", "prod #0 3 2"}}, {{"eqn", "sum @1 @5 0"}}, {{"eqn", "sum @2 @5 0"}}, {{"eqn", "sum @0 @4 8100"}}, {{"eqn", "sum @2 8100 @4"}}, {{"eqn", "sum @0 @3 8100"}}, {{"eqn", "sum @1 8100 @3"}}, {{"eqn", "sum @4 @5 0"}}, {{"eqn", "sum @9 @5 0"}}, {{"eqn", "sum @10 @5 0"}}, {{"eqn", "sum @11 @5 0"}}, {{"eqn", "sum @12 @5 0"}}};
constexpr Item kI194_1[] = {{kF194[0]}, {kF194[1]}, {kF194[2]}, {kF194[3]}, {kF194[4]}, {kF194[5]}, {kF194[6]}, {kF194[7]}, {kF194[8]}, {kF194[9]}, {kF194[10]}, {kF194[11]}, {kF194[12]}, {kF194[13]}, {kF194[14]}, {kF194[15]}, {kF194[16]}, {kF194[17]}};
constexpr Attribute kA194_2[] = {{"limo", "10800,10800"}, {"textboxrect", "@0,@0,@1,@2"}, {"o:connecttype", "custom"}, {"o:connectlocs", "0,@4;@0,@4;@3,21600;@3,@2;21600,@4;@1,@4;@3,0;@3,@0"}, {"o:extrusionok", "f"}};
constexpr Attribute kH194_0[] = {{"position", "#0,topLeft"}, {"switch", ""}, {"xrange", "0,5400"}};
constexpr Item kI194_3[] = {{kH194_0}};
constexpr Attribute kA194_4[] = {{"v:ext", "view"}};
constexpr Child kC194[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI194_1}, {"v:path", kA194_2, {}, {}}, {"v:handles", {}, "v:h", kI194_3}, {"o:complex", kA194_4, {}, {}}};
// 195
constexpr Attribute kA195[] = {{"id", "_x0000_t195"}, {"coordsize", "21600,21600"}, {"o:spt", "195"}, {"adj", "1350"}, {"path", "m,l,21600r21600,l21600,xem@0@0nfl@0@2@1@2@1@0xem,nfl@0@0em,21600nfl@0@2em21600,21600nfl@1@2em21600,nfl@1@0em@11@9l@16@4@11@10xem@17@9l@12@9@12@10@17@10xe"}};
// The triangle takes three quarters of the side, the bar the last eighth, and the eighth between
// them is the gap. With a side of 13500 the tip is at 4050+10125 = 14175 and the bar runs from
// 15862.5 to 17550.
constexpr Attribute kF195[][1] = {{{"eqn", "val #0"}}, {{"eqn", "sum width 0 #0"}}, {{"eqn", "sum height 0 #0"}}, {{"eqn", "prod width 1 2"}}, {{"eqn", "prod height 1 2"}}, {{"eqn", "prod #0 1 2"}}, {{"eqn", "prod #0 3 2"}}, {{"eqn", "sum @1 @5 0"}}, {{"eqn", "sum @2 @5 0"}}, {{"eqn", "sum @0 @4 8100"}}, {{"eqn", "sum @2 8100 @4"}}, {{"eqn", "sum @0 @3 8100"}}, {{"eqn", "sum @1 8100 @3"}}, {{"eqn", "sum @10 0 @9"}}, {{"eqn", "prod @13 3 4"}}, {{"eqn", "prod @13 7 8"}}, {{"eqn", "sum @11 @14 0"}}, {{"eqn", "sum @11 @15 0"}}, {{"eqn", "sum @4 @5 0"}}, {{"eqn", "sum @9 @5 0"}}, {{"eqn", "sum @10 @5 0"}}, {{"eqn", "sum @11 @5 0"}}, {{"eqn", "sum @12 @5 0"}}, {{"eqn", "sum @16 @5 0"}}, {{"eqn", "sum @17 @5 0"}}};
constexpr Item kI195_1[] = {{kF195[0]}, {kF195[1]}, {kF195[2]}, {kF195[3]}, {kF195[4]}, {kF195[5]}, {kF195[6]}, {kF195[7]}, {kF195[8]}, {kF195[9]}, {kF195[10]}, {kF195[11]}, {kF195[12]}, {kF195[13]}, {kF195[14]}, {kF195[15]}, {kF195[16]}, {kF195[17]}, {kF195[18]}, {kF195[19]}, {kF195[20]}, {kF195[21]}, {kF195[22]}, {kF195[23]}, {kF195[24]}};
constexpr Attribute kA195_2[] = {{"limo", "10800,10800"}, {"textboxrect", "@0,@0,@1,@2"}, {"o:connecttype", "custom"}, {"o:connectlocs", "0,@4;@0,@4;@3,21600;@3,@2;21600,@4;@1,@4;@3,0;@3,@0"}, {"o:extrusionok", "f"}};
constexpr Attribute kH195_0[] = {{"position", "#0,topLeft"}, {"switch", ""}, {"xrange", "0,5400"}};
constexpr Item kI195_3[] = {{kH195_0}};
constexpr Attribute kA195_4[] = {{"v:ext", "view"}};
constexpr Child kC195[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI195_1}, {"v:path", kA195_2, {}, {}}, {"v:handles", {}, "v:h", kI195_3}, {"o:complex", kA195_4, {}, {}}};
// 196
constexpr Attribute kA196[] = {{"id", "_x0000_t196"}, {"coordsize", "21600,21600"}, {"o:spt", "196"}, {"adj", "1350"}, {"path", "m,l,21600r21600,l21600,xem@0@0nfl@0@2@1@2@1@0xem,nfl@0@0em,21600nfl@0@2em21600,21600nfl@1@2em21600,nfl@1@0em@12@9l@17@4@12@10xem@11@9l@16@9@16@10@11@10xe"}};
// In the mirrored symbol the bar takes the first eighth, 4050 to 5737.5, and the tip of the
// triangle is at a quarter, 7425. The fractions are 1/8 and 1/4 here, the complements of the 7/8
// and 3/4 used when the bar is at the right.
constexpr Attribute kF196[][1] = {{{"eqn", "val #0"}}, {{"eqn", "sum width 0 #0"}}, {{"eqn", "sum height 0 #0"}}, {{"eqn", "prod width 1 2"}}, {{"eqn", "prod height 1 2"}}, {{"eqn", "prod #0 1 2"}}, {{"eqn", "prod #0 3 2"}}, {{"eqn", "sum @1 @5 0"}}, {{"eqn", "sum @2 @5 0"}}, {{"eqn", "sum @0 @4 8100"}}, {{"eqn", "sum @2 8100 @4"}}, {{"eqn", "sum @0 @3 8100"}}, {{"eqn", "sum @1 8100 @3"}}, {{"eqn", "sum @10 0 @9"}}, {{"eqn", "prod @13 1 8"}}, {{"eqn", "prod @13 1 4"}}, {{"eqn", "sum @11 @14 0"}}, {{"eqn", "sum @11 @15 0"}}, {{"eqn", "sum @4 @5 0"}}, {{"eqn", "sum @9 @5 0"}}, {{"eqn", "sum @10 @5 0"}}, {{"eqn", "sum @11 @5 0"}}, {{"eqn", "sum @12 @5 0"}}, {{"eqn", "sum @16 @5 0"}}, {{"eqn", "sum @17 @5 0"}}};
constexpr Item kI196_1[] = {{kF196[0]}, {kF196[1]}, {kF196[2]}, {kF196[3]}, {kF196[4]}, {kF196[5]}, {kF196[6]}, {kF196[7]}, {kF196[8]}, {kF196[9]}, {kF196[10]}, {kF196[11]}, {kF196[12]}, {kF196[13]}, {kF196[14]}, {kF196[15]}, {kF196[16]}, {kF196[17]}, {kF196[18]}, {kF196[19]}, {kF196[20]}, {kF196[21]}, {kF196[22]}, {kF196[23]}, {kF196[24]}};
constexpr Attribute kA196_2[] = {{"limo", "10800,10800"}, {"textboxrect", "@0,@0,@1,@2"}, {"o:connecttype", "custom"}, {"o:connectlocs", "0,@4;@0,@4;@3,21600;@3,@2;21600,@4;@1,@4;@3,0;@3,@0"}, {"o:extrusionok", "f"}};
constexpr Attribute kH196_0[] = {{"position", "#0,topLeft"}, {"switch", ""}, {"xrange", "0,5400"}};
constexpr Item kI196_3[] = {{kH196_0}};
constexpr Attribute kA196_4[] = {{"v:ext", "view"}};
constexpr Child kC196[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI196_1}, {"v:path", kA196_2, {}, {}}, {"v:handles", {}, "v:h", kI196_3}, {"o:complex", kA196_4, {}, {}}};
// 197
constexpr Attribute kA197[] = {{"id", "_x0000_t197"}, {"coordsize", "21600,21600"}, {"o:spt", "197"}, {"adj", "1350"}, {"path", "m,l,21600r21600,l21600,xem@0@0nfl@0@2@1@2@1@0xem,nfl@0@0em,21600nfl@0@2em21600,21600nfl@1@2em21600,nfl@1@0em@12@21nfl@23@9@3@21@24@21@24@20qy@3@19l@25@19qx@26@20l@26@21@11@21@11@20qy@25@10l@3@10qx@22@20l@22@21xe"}};
// The symbol is an arrow that goes down, left and up, in eighths of the side. The head spans 10800
// to 17550 with its tip at 14175, and the shaft 12487.5 to 15862.5 is centred under it. The outer
// bend has a radius of 5062.5 and the inner one 1687.5; the difference, 3375, is the shaft width,
// so the band is equally wide throughout.
constexpr Attribute kF197[][1] = {{{"eqn", "val #0"}}, {{"eqn", "sum width 0 #0"}}, {{"eqn", "sum height 0 #0"}}, {{"eqn", "prod width 1 2"}}, {{"eqn", "prod height 1 2"}}, {{"eqn", "prod #0 1 2"}}, {{"eqn", "prod #0 3 2"}}, {{"eqn", "sum @1 @5 0"}}, {{"eqn", "sum @2 @5 0"}}, {{"eqn", "sum @0 @4 8100"}}, {{"eqn", "sum @2 8100 @4"}}, {{"eqn", "sum @0 @3 8100"}}, {{"eqn", "sum @1 8100 @3"}}, {{"eqn", "sum @10 0 @9"}}, {{"eqn", "prod @13 7 8"}}, {{"eqn", "prod @13 3 4"}}, {{"eqn", "prod @13 5 8"}}, {{"eqn", "prod @13 3 8"}}, {{"eqn", "prod @13 1 4"}}, {{"eqn", "sum @9 @15 0"}}, {{"eqn", "sum @9 @16 0"}}, {{"eqn", "sum @9 @18 0"}}, {{"eqn", "sum @11 @14 0"}}, {{"eqn", "sum @11 @15 0"}}, {{"eqn", "sum @11 @16 0"}}, {{"eqn", "sum @11 @17 0"}}, {{"eqn", "sum @11 @18 0"}}, {{"eqn", "sum @3 @5 0"}}, {{"eqn", "sum @9 @5 0"}}, {{"eqn", "sum @10 @5 0"}}, {{"eqn", "sum @11 @5 0"}}, {{"eqn", "sum @12 @5 0"}}, {{"eqn", "sum @19 @5 0"}}, {{"eqn", "sum @20 @5 0"}}, {{"eqn", "sum @21 @5 0"}}, {{"eqn", "sum @22 @5 0"}}, {{"eqn", "sum @23 @5 0"}}, {{"eqn", "sum @24 @5 0"}}, {{"eqn", "sum @25 @5 0"}}, {{"eqn", "sum @26 @5 0"}}};
// The order of the rows is not that of the path: y positions @19 to @21 come first, then x
// positions @22 to @26 from right to left. The path mixes them, with x before y in each point.
constexpr Item kI197_1[] = {{kF197[0]}, {kF197[1]}, {kF197[2]}, {kF197[3]}, {kF197[4]}, {kF197[5]}, {kF197[6]}, {kF197[7]}, {kF197[8]}, {kF197[9]}, {kF197[10]}, {kF197[11]}, {kF197[12]}, {kF197[13]}, {kF197[14]}, {kF197[15]}, {kF197[16]}, {kF197[17]}, {kF197[18]}, {kF197[19]}, {kF197[20]}, {kF197[21]}, {kF197[22]}, {kF197[23]}, {kF197[24]}, {kF197[25]}, {kF197[26]}, {kF197[27]}, {kF197[28]}, {kF197[29]}, {kF197[30]}, {kF197[31]}, {kF197[32]}, {kF197[33]}, {kF197[34]}, {kF197[35]}, {kF197[36]}, {kF197[37]}, {kF197[38]}, {kF197[39]}};
constexpr Attribute kA197_2[] = {{"limo", "10800,10800"}, {"textboxrect", "@0,@0,@1,@2"}, {"o:connecttype", "custom"}, {"o:connectlocs", "0,@4;@0,@4;@3,21600;@3,@2;21600,@4;@1,@4;@3,0;@3,@0"}, {"o:extrusionok", "f"}};
constexpr Attribute kH197_0[] = {{"position", "#0,topLeft"}, {"switch", ""}, {"xrange", "0,5400"}};
constexpr Item kI197_3[] = {{kH197_0}};
constexpr Attribute kA197_4[] = {{"v:ext", "view"}};
constexpr Child kC197[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI197_1}, {"v:path", kA197_2, {}, {}}, {"v:handles", {}, "v:h", kI197_3}, {"o:complex", kA197_4, {}, {}}};
// 198
constexpr Attribute kA198[] = {{"id", "_x0000_t198"}, {"coordsize", "21600,21600"}, {"o:spt", "198"}, {"adj", "1350"}, {"path", "m,l,21600r21600,l21600,xem@0@0nfl@0@2@1@2@1@0xem,nfl@0@0em,21600nfl@0@2em21600,21600nfl@1@2em21600,nfl@1@0em@12@9nfl@12@10@13@10@13@14@15@9xem@15@9nfl@15@14@13@14e"}};
// The page is 3/4 as wide as the symbol square. For a rim of 1350, @11 is 1012.5, so it spans
// 10800-5062.5 = 5737.5 to 15862.5. The folded corner is 4050-675 = 3375 both ways, since @14 and
// @15 use the same constants. The second figure repeats only the corner, as an unfilled line on
// top.
constexpr Attribute kF198[][1] = {{{"eqn", "val #0"}}, {{"eqn", "sum width 0 #0"}}, {{"eqn", "sum height 0 #0"}}, {{"eqn", "prod width 1 2"}}, {{"eqn", "prod height 1 2"}}, {{"eqn", "prod #0 1 2"}}, {{"eqn", "prod #0 3 2"}}, {{"eqn", "sum @1 @5 0"}}, {{"eqn", "sum @2 @5 0"}}, {{"eqn", "sum @0 @4 8100"}}, {{"eqn", "sum @2 8100 @4"}}, {{"eqn", "prod #0 3 4"}}, {{"eqn", "sum @3 @11 6075"}}, {{"eqn", "sum @3 6075 @11"}}, {{"eqn", "sum @4 @5 4050"}}, {{"eqn", "sum @13 @5 4050"}}, {{"eqn", "sum @9 @5 0"}}, {{"eqn", "sum @10 @5 0"}}, {{"eqn", "sum @12 @5 0"}}, {{"eqn", "sum @13 @5 0"}}, {{"eqn", "sum @14 @5 0"}}, {{"eqn", "sum @15 @5 0"}}};
constexpr Item kI198_1[] = {{kF198[0]}, {kF198[1]}, {kF198[2]}, {kF198[3]}, {kF198[4]}, {kF198[5]}, {kF198[6]}, {kF198[7]}, {kF198[8]}, {kF198[9]}, {kF198[10]}, {kF198[11]}, {kF198[12]}, {kF198[13]}, {kF198[14]}, {kF198[15]}, {kF198[16]}, {kF198[17]}, {kF198[18]}, {kF198[19]}, {kF198[20]}, {kF198[21]}};
constexpr Attribute kA198_2[] = {{"limo", "10800,10800"}, {"textboxrect", "@0,@0,@1,@2"}, {"o:connecttype", "custom"}, {"o:connectlocs", "0,@4;@0,@4;@3,21600;@3,@2;21600,@4;@1,@4;@3,0;@3,@0"}, {"o:extrusionok", "f"}};
constexpr Attribute kH198_0[] = {{"position", "#0,topLeft"}, {"switch", ""}, {"xrange", "0,5400"}};
constexpr Item kI198_3[] = {{kH198_0}};
constexpr Attribute kA198_4[] = {{"v:ext", "view"}};
constexpr Child kC198[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI198_1}, {"v:path", kA198_2, {}, {}}, {"v:handles", {}, "v:h", kI198_3}, {"o:complex", kA198_4, {}, {}}};
// 199
constexpr Attribute kA199[] = {{"id", "_x0000_t199"}, {"coordsize", "21600,21600"}, {"o:spt", "199"}, {"adj", "1350"}, {"path", "m,l,21600r21600,l21600,xem@0@0nfl@0@2@1@2@1@0xem,nfl@0@0em,21600nfl@0@2em21600,21600nfl@1@2em21600,nfl@1@0em@11@21nfl@11@22@24@22@25@10@25@9@24@21xem@26@21nfl@12@20em@26@4nfl@12@4em@26@22nfl@12@23e"}};
// The loudspeaker takes the left five eighths of the square and three strokes the last quarter.
// They start at @26 at the y values @21, @4 and @22 and end at @12 at @20, @4 and @23. Around the
// centre 10800 these are 2531.25 either way at the start and 5062.5 at the end, so the outer
// strokes spread evenly.
constexpr Attribute kF199[][1] = {{{"eqn", "val #0"}}, {{"eqn", "sum width 0 #0"}}, {{"eqn", "sum height 0 #0"}}, {{"eqn", "prod width 1 2"}}, {{"eqn", "prod height 1 2"}}, {{"eqn", "prod #0 1 2"}}, {{"eqn", "prod #0 3 2"}}, {{"eqn", "sum @1 @5 0"}}, {{"eqn", "sum @2 @5 0"}}, {{"eqn", "sum @0 @4 8100"}}, {{"eqn", "sum @2 8100 @4"}}, {{"eqn", "sum @0 @3 8100"}}, {{"eqn", "sum @1 8100 @3"}}, {{"eqn", "sum @10 0 @9"}}, {{"eqn", "prod @13 1 8"}}, {{"eqn", "prod @13 5 16"}}, {{"eqn", "prod @13 5 8"}}, {{"eqn", "prod @13 11 16"}}, {{"eqn", "prod @13 3 4"}}, {{"eqn", "prod @13 7 8"}}, {{"eqn", "sum @9 @14 0"}}, {{"eqn", "sum @9 @15 0"}}, {{"eqn", "sum @9 @17 0"}}, {{"eqn", "sum @9 @19 0"}}, {{"eqn", "sum @11 @15 0"}}, {{"eqn", "sum @11 @16 0"}}, {{"eqn", "sum @11 @18 0"}}, {{"eqn", "sum @4 @5 0"}}, {{"eqn", "sum @9 @5 0"}}, {{"eqn", "sum @10 @5 0"}}, {{"eqn", "sum @11 @5 0"}}, {{"eqn", "sum @12 @5 0"}}, {{"eqn", "sum @20 @5 0"}}, {{"eqn", "sum @21 @5 0"}}, {{"eqn", "sum @22 @5 0"}}, {{"eqn", "sum @23 @5 0"}}, {{"eqn", "sum @24 @5 0"}}, {{"eqn", "sum @25 @5 0"}}, {{"eqn", "sum @26 @5 0"}}};
constexpr Item kI199_1[] = {{kF199[0]}, {kF199[1]}, {kF199[2]}, {kF199[3]}, {kF199[4]}, {kF199[5]}, {kF199[6]}, {kF199[7]}, {kF199[8]}, {kF199[9]}, {kF199[10]}, {kF199[11]}, {kF199[12]}, {kF199[13]}, {kF199[14]}, {kF199[15]}, {kF199[16]}, {kF199[17]}, {kF199[18]}, {kF199[19]}, {kF199[20]}, {kF199[21]}, {kF199[22]}, {kF199[23]}, {kF199[24]}, {kF199[25]}, {kF199[26]}, {kF199[27]}, {kF199[28]}, {kF199[29]}, {kF199[30]}, {kF199[31]}, {kF199[32]}, {kF199[33]}, {kF199[34]}, {kF199[35]}, {kF199[36]}, {kF199[37]}, {kF199[38]}};
constexpr Attribute kA199_2[] = {{"limo", "10800,10800"}, {"textboxrect", "@0,@0,@1,@2"}, {"o:connecttype", "custom"}, {"o:connectlocs", "0,@4;@0,@4;@3,21600;@3,@2;21600,@4;@1,@4;@3,0;@3,@0"}, {"o:extrusionok", "f"}};
constexpr Attribute kH199_0[] = {{"position", "#0,topLeft"}, {"switch", ""}, {"xrange", "0,5400"}};
constexpr Item kI199_3[] = {{kH199_0}};
constexpr Attribute kA199_4[] = {{"v:ext", "view"}};
constexpr Child kC199[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI199_1}, {"v:path", kA199_2, {}, {}}, {"v:handles", {}, "v:h", kI199_3}, {"o:complex", kA199_4, {}, {}}};
// 200
constexpr Attribute kA200[] = {{"id", "_x0000_t200"}, {"coordsize", "21600,21600"}, {"o:spt", "200"}, {"adj", "1350"}, {"path", "m,l,21600r21600,l21600,xem@0@0nfl@0@2@1@2@1@0xem,nfl@0@0em,21600nfl@0@2em21600,21600nfl@1@2em21600,nfl@1@0em@11@39nfl@11@44@31@44@32@43@33@43@33@47@35@47@35@45@36@45@38@46@12@46@12@41@38@41@37@42@35@42@35@41@34@40@32@40@31@39xe"}};
// The camera's outline has points at fractions of 21600, scaled by the side @13. @14 to @21 are
// the horizontal parts and @22 to @30 the vertical ones; @31 to @38 and @39 to @47 add them to the
// corner. With a side of 13500, 1455 becomes 909.375 and @31 is 4959.375, while 5280 becomes 3300
// and @39 is 7350.
constexpr Attribute kF200[][1] = {{{"eqn", "val #0"}}, {{"eqn", "sum width 0 #0"}}, {{"eqn", "sum height 0 #0"}}, {{"eqn", "prod width 1 2"}}, {{"eqn", "prod height 1 2"}}, {{"eqn", "prod #0 1 2"}}, {{"eqn", "prod #0 3 2"}}, {{"eqn", "sum @1 @5 0"}}, {{"eqn", "sum @2 @5 0"}}, {{"eqn", "sum @0 @4 8100"}}, {{"eqn", "sum @2 8100 @4"}}, {{"eqn", "sum @0 @3 8100"}}, {{"eqn", "sum @1 8100 @3"}}, {{"eqn", "sum @10 0 @9"}}, {{"eqn", "prod @13 1455 21600"}}, {{"eqn", "prod @13 1905 21600"}}, {{"eqn", "prod @13 2325 21600"}}, {{"eqn", "prod @13 16155 21600"}}, {{"eqn", "prod @13 17010 21600"}}, {{"eqn", "prod @13 19335 21600"}}, {{"eqn", "prod @13 19725 21600"}}, {{"eqn", "prod @13 20595 21600"}}, {{"eqn", "prod @13 5280 21600"}}, {{"eqn", "prod @13 5730 21600"}}, {{"eqn", "prod @13 6630 21600"}}, {{"eqn", "prod @13 7492 21600"}}, {{"eqn", "prod @13 9067 21600"}}, {{"eqn", "prod @13 9555 21600"}}, {{"eqn", "prod @13 13342 21600"}}, {{"eqn", "prod @13 14580 21600"}}, {{"eqn", "prod @13 15592 21600"}}, {{"eqn", "sum @11 @14 0"}}, {{"eqn", "sum @11 @15 0"}}, {{"eqn", "sum @11 @16 0"}}, {{"eqn", "sum @11 @17 0"}}, {{"eqn", "sum @11 @18 0"}}, {{"eqn", "sum @11 @19 0"}}, {{"eqn", "sum @11 @20 0"}}, {{"eqn", "sum @11 @21 0"}}, {{"eqn", "sum @9 @22 0"}}, {{"eqn", "sum @9 @23 0"}}, {{"eqn", "sum @9 @24 0"}}, {{"eqn", "sum @9 @25 0"}}, {{"eqn", "sum @9 @26 0"}}, {{"eqn", "sum @9 @27 0"}}, {{"eqn", "sum @9 @28 0"}}, {{"eqn", "sum @9 @29 0"}}, {{"eqn", "sum @9 @30 0"}}, {{"eqn", "sum @9 @31 0"}}, {{"eqn", "sum @4 @5 0"}}, {{"eqn", "sum @9 @5 0"}}, {{"eqn", "sum @10 @5 0"}}, {{"eqn", "sum @11 @5 0"}}, {{"eqn", "sum @12 @5 0"}}, {{"eqn", "sum @31 @5 0"}}, {{"eqn", "sum @32 @5 0"}}, {{"eqn", "sum @33 @5 0"}}, {{"eqn", "sum @34 @5 0"}}, {{"eqn", "sum @35 @5 0"}}, {{"eqn", "sum @36 @5 0"}}, {{"eqn", "sum @37 @5 0"}}, {{"eqn", "sum @38 @5 0"}}, {{"eqn", "sum @39 @5 0"}}, {{"eqn", "sum @40 @5 0"}}, {{"eqn", "sum @41 @5 0"}}, {{"eqn", "sum @42 @5 0"}}, {{"eqn", "sum @43 @5 0"}}, {{"eqn", "sum @44 @5 0"}}, {{"eqn", "sum @45 @5 0"}}, {{"eqn", "sum @46 @5 0"}}, {{"eqn", "sum @47 @5 0"}}};
// The longest list, with seventy-one entries. The vertical offsets start at @22, but the positions
// for them at @39, so the distance between a part and its position is 17 in both groups: @14 with
// @31, @22 with @39. A row inserted among the parts breaks that pairing in the path.
constexpr Item kI200_1[] = {{kF200[0]}, {kF200[1]}, {kF200[2]}, {kF200[3]}, {kF200[4]}, {kF200[5]}, {kF200[6]}, {kF200[7]}, {kF200[8]}, {kF200[9]}, {kF200[10]}, {kF200[11]}, {kF200[12]}, {kF200[13]}, {kF200[14]}, {kF200[15]}, {kF200[16]}, {kF200[17]}, {kF200[18]}, {kF200[19]}, {kF200[20]}, {kF200[21]}, {kF200[22]}, {kF200[23]}, {kF200[24]}, {kF200[25]}, {kF200[26]}, {kF200[27]}, {kF200[28]}, {kF200[29]}, {kF200[30]}, {kF200[31]}, {kF200[32]}, {kF200[33]}, {kF200[34]}, {kF200[35]}, {kF200[36]}, {kF200[37]}, {kF200[38]}, {kF200[39]}, {kF200[40]}, {kF200[41]}, {kF200[42]}, {kF200[43]}, {kF200[44]}, {kF200[45]}, {kF200[46]}, {kF200[47]}, {kF200[48]}, {kF200[49]}, {kF200[50]}, {kF200[51]}, {kF200[52]}, {kF200[53]}, {kF200[54]}, {kF200[55]}, {kF200[56]}, {kF200[57]}, {kF200[58]}, {kF200[59]}, {kF200[60]}, {kF200[61]}, {kF200[62]}, {kF200[63]}, {kF200[64]}, {kF200[65]}, {kF200[66]}, {kF200[67]}, {kF200[68]}, {kF200[69]}, {kF200[70]}};
constexpr Attribute kA200_2[] = {{"limo", "10800,10800"}, {"textboxrect", "@0,@0,@1,@2"}, {"o:connecttype", "custom"}, {"o:connectlocs", "0,@4;@0,@4;@3,21600;@3,@2;21600,@4;@1,@4;@3,0;@3,@0"}, {"o:extrusionok", "f"}};
constexpr Attribute kH200_0[] = {{"position", "#0,topLeft"}, {"switch", ""}, {"xrange", "0,5400"}};
constexpr Item kI200_3[] = {{kH200_0}};
constexpr Attribute kA200_4[] = {{"v:ext", "view"}};
constexpr Child kC200[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:formulas", {}, "v:f", kI200_1}, {"v:path", kA200_2, {}, {}}, {"v:handles", {}, "v:h", kI200_3}, {"o:complex", kA200_4, {}, {}}};
// 202
constexpr Attribute kA202[] = {{"id", "_x0000_t202"}, {"coordsize", "21600,21600"}, {"o:spt", "202"}, {"path", "m,l,21600r21600,l21600,xe"}};
// The same outline and flags as the rectangle with number 109. Without a textboxrect the text area
// is the whole rectangle, and without adjust values or formulas it depends on nothing but the
// frame.
constexpr Attribute kA202_1[] = {{"gradientshapeok", "t"}, {"o:connecttype", "rect"}};
constexpr Child kC202[] = {{"v:stroke", kStrokeMiter, {}, {}}, {"v:path", kA202_1, {}, {}}};

// Each row ties a number to the two arrays that carry the same number in their names; the number
// also stands in the id and o:spt texts, so all of them must agree. The rows are in ascending
// order but with gaps: index 0 is number 4 and index 4 is number 9. A record must therefore be
// found by its number field and not by its index.
constexpr ShapeTypeRecord kRecords[] = {
    {4, kA4, kC4},
    {5, kA5, kC5},
    {6, kA6, kC6},
    {7, kA7, kC7},
    {9, kA9, kC9},
    {10, kA10, kC10},
    {11, kA11, kC11},
    {13, kA13, kC13},
    {15, kA15, kC15},
    {16, kA16, kC16},
    {21, kA21, kC21},
    {22, kA22, kC22},
    {23, kA23, kC23},
    {32, kA32, kC32},
    {33, kA33, kC33},
    {34, kA34, kC34},
    {35, kA35, kC35},
    {36, kA36, kC36},
    {37, kA37, kC37},
    {38, kA38, kC38},
    {39, kA39, kC39},
    {40, kA40, kC40},
    {41, kA41, kC41},
    {42, kA42, kC42},
    {43, kA43, kC43},
    {44, kA44, kC44},
    {45, kA45, kC45},
    {46, kA46, kC46},
    {47, kA47, kC47},
    {48, kA48, kC48},
    {49, kA49, kC49},
    {50, kA50, kC50},
    {51, kA51, kC51},
    {52, kA52, kC52},
    {53, kA53, kC53},
    {54, kA54, kC54},
    {55, kA55, kC55},
    {56, kA56, kC56},
    {57, kA57, kC57},
    {58, kA58, kC58},
    {59, kA59, kC59},
    {60, kA60, kC60},
    {61, kA61, kC61},
    {62, kA62, kC62},
    {63, kA63, kC63},
    {64, kA64, kC64},
    {65, kA65, kC65},
    {66, kA66, kC66},
    {67, kA67, kC67},
    {68, kA68, kC68},
    {69, kA69, kC69},
    {70, kA70, kC70},
    {71, kA71, kC71},
    {72, kA72, kC72},
    {73, kA73, kC73},
    {75, kA75, kC75},
    {77, kA77, kC77},
    {78, kA78, kC78},
    {79, kA79, kC79},
    {80, kA80, kC80},
    {81, kA81, kC81},
    {82, kA82, kC82},
    {84, kA84, kC84},
    {85, kA85, kC85},
    {86, kA86, kC86},
    {87, kA87, kC87},
    {88, kA88, kC88},
    {92, kA92, kC92},
    {93, kA93, kC93},
    {94, kA94, kC94},
    {96, kA96, kC96},
    {97, kA97, kC97},
    {98, kA98, kC98},
    {102, kA102, kC102},
    {103, kA103, kC103},
    {104, kA104, kC104},
    {105, kA105, kC105},
    {106, kA106, kC106},
    {107, kA107, kC107},
    {108, kA108, kC108},
    {109, kA109, kC109},
    {110, kA110, kC110},
    {111, kA111, kC111},
    {112, kA112, kC112},
    {113, kA113, kC113},
    {114, kA114, kC114},
    {115, kA115, kC115},
    {116, kA116, kC116},
    {117, kA117, kC117},
    {118, kA118, kC118},
    {119, kA119, kC119},
    {120, kA120, kC120},
    {121, kA121, kC121},
    {122, kA122, kC122},
    {123, kA123, kC123},
    {124, kA124, kC124},
    {125, kA125, kC125},
    {126, kA126, kC126},
    {127, kA127, kC127},
    {128, kA128, kC128},
    {129, kA129, kC129},
    {130, kA130, kC130},
    {131, kA131, kC131},
    {132, kA132, kC132},
    {133, kA133, kC133},
    {134, kA134, kC134},
    {135, kA135, kC135},
    {176, kA176, kC176},
    {177, kA177, kC177},
    {183, kA183, kC183},
    {184, kA184, kC184},
    {185, kA185, kC185},
    {186, kA186, kC186},
    {187, kA187, kC187},
    {188, kA188, kC188},
    {189, kA189, kC189},
    {190, kA190, kC190},
    {191, kA191, kC191},
    {192, kA192, kC192},
    {193, kA193, kC193},
    {194, kA194, kC194},
    {195, kA195, kC195},
    {196, kA196, kC196},
    {197, kA197, kC197},
    {198, kA198, kC198},
    {199, kA199, kC199},
    {200, kA200, kC200},
    {202, kA202, kC202},
};

}  // namespace

// Returns a view of the constant table and copies nothing. The table and the strings it refers to
// live as long as the program, so the span, its records and text views taken from them can be
// kept, also by a compiled shape type's input that holds views only. The array has internal
// linkage, which makes this function the way to reach it from elsewhere.
std::span<const ShapeTypeRecord> ShapeTypeRecords() { return kRecords; }

}  // namespace drawing::vml
