#include "platform/drawing/presets/Primitives.h"

namespace drawing::presets::detail {
namespace {

using Texts = vml::ShapeTypeTexts;
using HandleTexts = vml::ShapeTypeTexts::HandleTexts;

// The round rectangle's corner radius is adjust / 21600 of the shorter side, so that corners stay
// circular; in the x and y units of the shape space that is #0 * min(w, h) / w and / h. The pixel
// values stand for the frame's size (they keep its proportions when the caller passes real pixels).
Texts RoundRectangle() {
  Texts t;
  t.adj = "3600";
  t.formulas = {"min pixelWidth pixelHeight", "prod #0 @0 pixelWidth", "prod #0 @0 pixelHeight",
                "sum width 0 @1",             "sum height 0 @2",       "prod @1 29289 100000",
                "prod @2 29289 100000",       "sum width 0 @5",        "sum height 0 @6"};
  t.path = "m@1,l@3,qx21600@2l21600@4qy@3,21600l@1,21600qx0@4l0@2qy@1,xe";
  t.textboxrect = "@5,@6,@7,@8";
  t.connecttype = "rect";
  t.handles = {HandleTexts{"@1,topLeft", "", "", "", "", std::nullopt}};
  return t;
}

// The arc: a quarter by default, from the start angle #0 clockwise to the end angle #1 (16.16
// degrees) on the ellipse of the frame. The wedge to the centre is filled, the arc alone stroked.
Texts Arc() {
  Texts t;
  t.adj = "-5898240,0";
  t.formulas = {"cos 10800 #0", "sin 10800 #0", "sum @0 10800 0", "sum @1 10800 0",
                "cos 10800 #1", "sin 10800 #1", "sum @4 10800 0", "sum @5 10800 0"};
  t.path = "m10800,10800wa,,21600,21600@2@3@6@7xnsewr,,21600,21600@2@3@6@7nfe";
  t.connecttype = "custom";
  t.connectlocs = "@2,@3;10800,10800;@6,@7";
  t.handles = {HandleTexts{"10800,#0", "", "", "10800,10800", "", std::nullopt},
               HandleTexts{"10800,#1", "", "", "10800,10800", "", std::nullopt}};
  return t;
}

Texts Route(std::string_view adj, std::vector<std::string_view> formulas, std::string_view path,
            std::vector<HandleTexts> handles) {
  Texts t;
  t.adj = adj;
  t.formulas = std::move(formulas);
  t.path = path;
  t.connecttype = "none";
  t.handles = std::move(handles);
  return t;
}

HandleTexts At(std::string_view position) { return {position, "", "", "", "", std::nullopt}; }

// The connector routes from the frame's top left to its bottom right: straight (32), bent with
// two to five legs (33-36) and curved (37-40); the adjust values place the bends as fractions
// of 21600 of the frame.
std::optional<Texts> Connector(int type) {
  switch (type) {
    case 32: return Route("", {}, "m,l21600,21600nfe", {});
    case 33: return Route("", {}, "m,l21600,,21600,21600nfe", {});
    case 34: return Route("10800", {}, "m,l#0,,#0,21600,21600,21600nfe", {At("#0,10800")});
    case 35:
      return Route("10800,10800", {"prod #1 1 2", "sum #0 21600 0", "prod @1 1 2"},
                   "m,l#0,,#0#1,21600#1,21600,21600nfe", {At("#0,@0"), At("@2,#1")});
    case 36:
      return Route("10800,10800,10800", {"prod #1 1 2", "sum #1 21600 0", "prod @1 1 2", "sum #0 #2 0", "prod @3 1 2"},
                   "m,l#0,,#0#1#2#1#2,21600,21600,21600nfe", {At("#0,@0"), At("@4,#1"), At("#2,@2")});
    case 37: return Route("", {}, "m,c10800,,21600,10800,21600,21600nfe", {});
    case 38:
      return Route("10800", {"prod #0 1 2", "sum #0 21600 0", "prod @1 1 2"},
                   "m,c@0,,#0,5400,#0,10800c#0,16200@2,21600,21600,21600nfe", {At("#0,10800")});
    case 39:
      // x1 = #0 / 2, x3 = (21600 + #0) / 2, x4 = (#0 + x3) / 2, x5 = (x3 + 21600) / 2;
      // y1 = #1 / 2, y2 = y1 / 2, y3 = (y1 + #1) / 2, y5 = (21600 + #1) / 2.
      return Route("10800,10800",
                   {"prod #0 1 2", "sum #0 21600 0", "prod @1 1 2", "sum #0 @2 0", "prod @3 1 2", "sum @2 21600 0",
                    "prod @5 1 2", "prod #1 1 2", "prod @7 1 2", "sum @7 #1 0", "prod @9 1 2", "sum #1 21600 0",
                    "prod @11 1 2"},
                   "m,c@0,,#0@8#0@7c#0@10@4#1@2#1c@6#1,21600@12,21600,21600nfe", {At("#0,@7"), At("@2,#1")});
    case 40:
      // x3 = #0, x6 = #2, x1 = (x3 + x6) / 2, x2 = x3 / 2, x4 = (x3 + x1) / 2, x5 = (x6 + x1) / 2,
      // x7 = (x6 + 21600) / 2; y4 = #1, y1 = y4 / 2, y2 = y1 / 2, y3 = (y1 + y4) / 2,
      // y5 = (21600 + y4) / 2, y6 = (y5 + y4) / 2, y7 = (y5 + 21600) / 2.
      return Route("10800,10800,10800",
                   {"sum #0 #2 0", "prod @0 1 2", "prod #0 1 2", "sum #0 @1 0", "prod @3 1 2", "sum #2 @1 0",
                    "prod @5 1 2", "sum #2 21600 0", "prod @7 1 2", "prod #1 1 2", "prod @9 1 2", "sum @9 #1 0",
                    "prod @11 1 2", "sum #1 21600 0", "prod @13 1 2", "sum @14 #1 0", "prod @15 1 2",
                    "sum @14 21600 0", "prod @17 1 2"},
                   "m,c@2,,#0@10#0@9c#0@12@4#1@1#1c@6#1#2@16#2@14c#2@18@8,21600,21600,21600nfe",
                   {At("#0,@9"), At("@1,#1"), At("#2,@14")});
    default: return std::nullopt;
  }
}

}  // namespace

Texts RectangleTexts() {
  Texts t;
  t.path = "m,l,21600r21600,l21600,xe";
  t.connecttype = "rect";
  return t;
}

Texts RoundRectangleDragTexts() {
  Texts t = RoundRectangle();
  t.handles = {HandleTexts{"#0,topLeft", "", "", "", "", std::nullopt}};
  return t;
}

std::optional<Texts> PrimitiveTexts(int type) {
  switch (type) {
    case 1:
    case 75:
    case 202: return RectangleTexts();
    case 2: return RoundRectangle();
    case 3: {
      // Four quadrants; the text box is the square inscribed at 45 degrees.
      Texts t;
      t.path = "m10800,qx,10800,10800,21600,21600,10800,10800,xe";
      t.textboxrect = "3163,3163,18437,18437";
      t.connecttype = "custom";
      t.connectlocs = "10800,0;3163,3163;0,10800;3163,18437;10800,21600;18437,18437;21600,10800;18437,3163";
      t.connectangles = "270,270,180,90,90,90,0,270";
      return t;
    }
    case 19: return Arc();
    case 20: {
      Texts t;
      t.path = "m,l21600,21600nfe";
      t.connecttype = "custom";
      t.connectlocs = "0,0;21600,21600";
      return t;
    }
    default: return Connector(type);
  }
}

}  // namespace drawing::presets::detail
