#include <gtest/gtest.h>

#include "platform/com/ClassRegistry.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "platform/drawing/PropertyIds.h"
#include "platform/drawing/presets/PresetGeometrySource.h"
#include "platform/drawing/presets/ShapeGeometry.h"

namespace {

namespace geom = drawing::geom;

struct Drawing {
  IDrawing* p = nullptr;
  explicit Drawing(std::int32_t type, float l, float t, float r, float b) {
    drawing::RegisterClasses();
    EXPECT_EQ(com::CreateInstance(drawing::CLSID_ShapeDrawing, &p), S_OK);
    p->SetShapeType(type);
    p->SetBounds(l, t, r, b);
  }
  ~Drawing() { p->Release(); }
  std::int32_t Hit(float x, float y) {
    std::int32_t part = -1;
    EXPECT_EQ(p->HitTest(x, y, 0, &part), S_OK);
    return part;
  }
};

class RegisteredSource : public ::testing::Test {
 protected:
  void SetUp() override { drawing::RegisterGeometrySource(source_); }
  void TearDown() override { drawing::UnregisterGeometrySource(source_.get()); }
  std::shared_ptr<drawing::IGeometrySource> source_ = drawing::presets::MakePresetGeometrySource();
};

TEST_F(RegisteredSource, DrawingsTakeOutlineSitesAndHandlesFromTheDefinitions) {
  // The heart's notch and the corners beside it lie outside the outline; its middle inside.
  Drawing heart(74, 0, 0, 216, 216);
  EXPECT_EQ(heart.Hit(108, 108), drawing::kHitInterior);
  EXPECT_EQ(heart.Hit(108, 40), drawing::kHitNone);
  EXPECT_EQ(heart.Hit(5, 210), drawing::kHitNone);

  Drawing star(12, 0, 0, 216, 216);
  IConnectionSites* sites = nullptr;
  ASSERT_EQ(star.p->QueryInterface(IConnectionSites::kIID, reinterpret_cast<void**>(&sites)), S_OK);
  std::int32_t count = 0;
  sites->GetCount(&count);
  EXPECT_EQ(count, 5);
  float x = 0, y = 0;
  ASSERT_EQ(sites->GetSite(0, &x, &y), S_OK);
  EXPECT_FLOAT_EQ(x, 108);  // the top point
  EXPECT_FLOAT_EQ(y, 0);
  sites->Release();

  // The balloon's handle sits on the wedge tip its adjust values give.
  Drawing balloon(17, 0, 0, 216, 108);
  IAttributeSet* attrs = nullptr;
  ASSERT_EQ(balloon.p->GetAttributes(&attrs), S_OK);
  attrs->SetValue(drawing::prop::kAdjustValue, 2160);
  attrs->SetValue(drawing::prop::kAdjustValue + 1, 32400);
  attrs->Release();
  IDrawingHandles* handles = nullptr;
  ASSERT_EQ(balloon.p->GetHandles(&handles), S_OK);
  IDrawingHandle* h = nullptr;
  ASSERT_EQ(handles->Item(VARIANT::I2(0), &h), S_OK);
  ASSERT_EQ(h->GetPosition(&x, &y), S_OK);
  EXPECT_FLOAT_EQ(x, 21.6f);
  EXPECT_FLOAT_EQ(y, 162);
  h->Release();
  handles->Release();
}

TEST_F(RegisteredSource, TextArtAndUnknownTypesGetTheirFrame) {
  auto frame = geom::RectF{0, 0, 100, 50};
  drawing::AdjustValues none{};
  drawing::presets::SetGeometryLog([](std::string_view) {});
  for (std::uint32_t flags : {std::uint32_t{drawing::kGeometryTextArt}, std::uint32_t{0}}) {
    auto g = source_->Build(flags ? 3 : 9000, none, frame, flags);
    ASSERT_TRUE(g);
    auto pts = geom::Flatten(g->outline, 0.1);
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_EQ(pts[0].size(), 5u) << flags;  // four corners, closed
  }
  drawing::presets::SetGeometryLog(nullptr);
}

}  // namespace

namespace {

TEST_F(RegisteredSource, HandleDragsAndConnectorRoutesUseTheDefinitions) {
  // A round rectangle wider than tall: its corner handle moves along the top edge, and the radius is
  // a fraction of the shorter side, so a drag to x = 25 in a 200 x 100 frame means 25/100 of it.
  Drawing round(2, 0, 0, 200, 100);
  IDrawingHandles* handles = nullptr;
  ASSERT_EQ(round.p->GetHandles(&handles), S_OK);
  IDrawingHandle* h = nullptr;
  ASSERT_EQ(handles->Item(VARIANT::I2(0), &h), S_OK);
  ASSERT_EQ(h->Move(25, 0), S_OK);
  IAttributeSet* attrs = nullptr;
  ASSERT_EQ(round.p->GetAttributes(&attrs), S_OK);
  std::int32_t adjust = 0;
  ASSERT_EQ(attrs->GetValue(drawing::prop::kAdjustValue, &adjust), S_OK);
  EXPECT_NEAR(adjust, 5400, 1);
  attrs->Release();
  h->Release();
  handles->Release();

  // A bent connector with its bend moved to a quarter of the way takes the route of its definition.
  Drawing bent(34, 0, 0, 200, 100);
  bent.p->GetAttributes(&attrs);
  attrs->SetValue(drawing::prop::kAdjustValue, 5400);
  attrs->Release();
  EXPECT_NE(bent.Hit(50, 50), drawing::kHitNone) << "the vertical leg at x = 50";
  EXPECT_EQ(bent.Hit(100, 50), drawing::kHitNone);
}

}  // namespace
