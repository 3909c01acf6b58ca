// The VML path text and connection sites made from an editor drawing's path data.
#include <gtest/gtest.h>


#include "geometry/tests/GeometryTestSupport.h"
#include "geometry/vml/VmlCurveXporter.h"
#include "platform/base/Utf.h"

using namespace dgxio;
using geotest::Block;
using geotest::BlockDrawing;
using geotest::PathRecord;

namespace {

struct Exported {
  bool ok;
  std::string path, locs, angles;
};

Exported Export(const float (&bounds)[4], const std::vector<PathRecord>& records, std::optional<std::int32_t> count = {}) {
  auto* d = com::MakeObject<BlockDrawing>();
  vlo::T_com_ptr_0<IDrawing> held(d);
  std::copy(bounds, bounds + 4, d->bounds);
  const double b[4] = {bounds[0], bounds[1], bounds[2], bounds[3]};
  d->block = Block(b, records, count);
  VmlCurveXporter x;
  bool ok = x.Export(d);
  return {ok, base::Utf16ToUtf8(x.GetPath()), base::Utf16ToUtf8(x.GetConnectLocs()),
          base::Utf16ToUtf8(x.GetConnectAngles())};
}

}  // namespace

TEST(VmlCurveExport, PathTextAndConnectionSites) {
  // A closed triangle from the top-left corner of its bounds.
  Exported t = Export({10, 10, 110, 60}, {{10, 10, 0}, {110, 10, 1}, {10, 60, 1 | 0x10}});
  EXPECT_TRUE(t.ok);
  EXPECT_EQ(t.path, "m0,0l100,0l0,50x");
  EXPECT_EQ(t.locs, "0,0;100,0");
  EXPECT_EQ(t.angles, "0,0");
  // An open figure: every segment adds its site; a curve gives its three points; truncation.
  Exported o = Export({0, 0, 50, 50}, {{0.9, -0.9, 0}, {1, 2, 2}, {3, 4, 2}, {5.7, 6.2, 2}, {20, 20, 0}});
  EXPECT_EQ(o.path, "m0,0c1,2,3,4,5,6m20,20");
  EXPECT_EQ(o.locs, "0,0;1,2;20,20");
  EXPECT_EQ(o.angles, "0,0,0");
  // A kind the path has no letter for ends the path; a count beyond the block is held to it.
  EXPECT_EQ(Export({0, 0, 9, 9}, {{1, 1, 0}, {2, 2, 7}, {3, 3, 1}}).path, "m1,1");
  EXPECT_EQ(Export({0, 0, 9, 9}, {{1, 1, 0}}, 1000).path, "m1,1");
  EXPECT_EQ(Export({0, 0, 9, 9}, {{1, 1, 0}, {2, 2, 2}}).path, "m1,1");  // a curve cut short
  VmlCurveXporter none;
  EXPECT_FALSE(none.Export(nullptr));
  auto* refusing = com::MakeObject<BlockDrawing>();
  vlo::T_com_ptr_0<IDrawing> held(refusing);
  EXPECT_FALSE(none.Export(refusing));
  EXPECT_TRUE(none.GetPath().empty());
}

