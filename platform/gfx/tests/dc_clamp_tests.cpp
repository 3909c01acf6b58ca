// Coordinates far outside any device, or not numbers at all, reach the context through its mappings
// (a world transform read from a file, say). Every place that turns them into ints clamps them, NaN
// to 0, so these run clean under the undefined-behaviour sanitizer and leave the context usable.
#include <cmath>
#include <limits>

#include "platform/gfx/Dc.h"
#include "platform/gfx/Region.h"
#include "platform/gfx/tests/GfxTestSupport.h"

namespace {

using namespace gfx;
using namespace gfxtest;

TEST(DcClamping, HugeAndNanCoordinatesAreClampedEverywhere) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    Xform xf;
    const char* what;
  };
  for (const Case& c : {Case{{1, 0, 0, 1, 1e12f, 1e12f}, "offset 1e12"}, Case{{1, 0, 0, 1, -1e12f, -1e12f}, "offset -1e12"},
                        Case{{1e12f, 0, 0, 1e12f, 0, 0}, "scale 1e12"}, Case{{1, 0, 0, 1, nan, nan}, "offset NaN"}}) {
    Canvas canvas(20, 20);
    Dc& dc = *canvas.dc;
    // A transform the context refuses cannot bring such coordinates; the others are drawn through.
    const bool taken = dc.SetWorldTransform(c.xf);
    EXPECT_TRUE(taken || std::isnan(c.xf.eDx)) << c.what;
    dc.SelectBrush(Brush::Solid(kRed));
    dc.PatBlt(0, 0, 10, 10, PATCOPY);
    dc.PatBlt(2147483000, 2147483000, 2147483000, 2147483000, PATINVERT);  // x + width beyond int
    dc.SetPixel(3, 3, kRed);
    dc.GetPixel(3, 3);
    dc.PtVisible(3, 3);
    dc.FillRect({0, 0, 5, 5}, Brush::Solid(kRed));
    dc.IntersectClipRect(0, 0, 5, 5);
    dc.ExcludeClipRect(1, 1, 2, 2);
    dc.OffsetClipRgn(1, 1);
    dc.OffsetClipRgn(2147483647, -2147483647);
    base::Point p{1, 1};
    dc.LPtoDP({&p, 1});
    dc.MoveTo(5, 5);
    dc.GetCurrentPosition();
    // The context still draws once a sane mapping is back.
    dc.SelectClipRgn(nullptr);
    ASSERT_TRUE(dc.ModifyWorldTransform(Xform{}, MWT_IDENTITY)) << c.what;
    dc.PatBlt(15, 15, 2, 2, BLACKNESS);
    EXPECT_EQ(canvas.At(16, 16), kBlack) << c.what;
  }
}

}  // namespace
