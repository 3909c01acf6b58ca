#include <gtest/gtest.h>

#include "platform/drawing/Drawing.h"
#include "platform/drawing/tests/Support.h"

namespace {

using namespace drawtest;

struct Glued {
  Ref<IDrawing> shape = Shape(1, 0, 0, 100, 50);
  Ref<IDrawing> other = Shape(1, 300, 0, 400, 50);
  Ref<IDrawing> connector = Make(drawing::CLSID_ConnectorDrawing);
  Ref<IConnector> c = connector.As<IConnector>();
  Ref<IConnectionAdvise> advise = connector.As<IConnectionAdvise>();

  HRESULT Glue(std::int32_t end, IDrawing* target, std::int32_t site) {
    auto sites = Ref<IConnectionSites>();
    target->QueryInterface(IConnectionSites::kIID, reinterpret_cast<void**>(sites.out()));
    std::uint32_t token = 0;
    HRESULT hr = sites->MakeConnection(site, advise.p, &token);
    if (FAILED(hr)) return hr;
    return c->Connect(end, site, sites.p, token);
  }
  drawing::geom::PointF End(std::int32_t end) {
    float x = 0, y = 0;
    c->GetEndPoint(end, &x, &y);
    return {x, y};
  }
};

TEST(Connector, GluedEndFollowsItsShapeThroughMoveResizeAndTurn) {
  Glued g;
  ASSERT_EQ(g.Glue(0, g.shape.p, 1), S_OK);  // right side of the first shape
  ASSERT_EQ(g.Glue(1, g.other.p, 0), S_OK);  // left side of the second
  EXPECT_EQ(g.End(0), (drawing::geom::PointF{100, 25}));
  EXPECT_EQ(g.End(1), (drawing::geom::PointF{300, 25}));

  struct Step { const char* what; std::function<void(IDrawing*)> change; drawing::geom::PointF start; };
  const Step steps[] = {
      {"move", [](IDrawing* s) { s->SetBounds(0, 100, 100, 150); }, {100, 125}},
      {"resize", [](IDrawing* s) { s->SetBounds(0, 100, 200, 150); }, {200, 125}},
      {"turn", [](IDrawing* s) { s->SetRotation(90); }, {100, 225}},
  };
  for (const auto& s : steps) {
    s.change(g.shape.p);
    auto p = g.End(0);
    EXPECT_NEAR(p.x, s.start.x, 1e-3) << s.what;
    EXPECT_NEAR(p.y, s.start.y, 1e-3) << s.what;
    EXPECT_EQ(g.End(1), (drawing::geom::PointF{300, 25})) << s.what;  // the other end stays
  }
  std::int32_t count = 0, site = -1;
  g.c->IsConnected(0, &count);
  g.c->GetConnectedSite(0, &site);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(site, 1);
  Ref<IDrawing> target;
  ASSERT_EQ(g.c->GetConnectedShape(0, target.out()), S_OK);
  EXPECT_EQ(target.p, g.shape.p);

  // A connector moved as a whole keeps its glued ends on their sites; a free end goes along.
  g.c->Disconnect(1);
  g.connector->SetBounds(0, 0, 50, 50);
  EXPECT_NEAR(g.End(0).x, 100, 1e-3);
  EXPECT_EQ(g.End(1), (drawing::geom::PointF{50, 50}));
}

TEST(Connector, RepeatedGluingKeepsOneRegistrationPerEnd) {
  Glued g;
  auto* shape = dynamic_cast<drawing::ShapeDrawing*>(g.shape.p);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(g.Glue(1, g.shape.p, i % 4), S_OK);
  EXPECT_EQ(shape->ConnectionCount(), 1u);
  g.c->SetEndPoint(1, 500, 500);  // moving the end by hand unglues it
  EXPECT_EQ(shape->ConnectionCount(), 0u);
  std::int32_t count = 1;
  g.c->IsConnected(1, &count);
  EXPECT_EQ(count, 0);
}

TEST(Connector, RefusesBadGluingAndLetsGoOfAShapeThatDies) {
  Glued g;
  {
    auto sites = g.shape.As<IConnectionSites>();
    std::uint32_t token = 0;
    EXPECT_EQ(sites->MakeConnection(4, g.advise.p, &token), E_INVALIDARG);  // four sites: 0-3
    EXPECT_EQ(g.c->Connect(0, 0, sites.p, 12345), E_INVALIDARG);            // a token it never got
    EXPECT_EQ(g.c->Connect(2, 0, sites.p, 1), E_INVALIDARG);
    EXPECT_EQ(g.c->Connect(0, 0, nullptr, 1), E_POINTER);
  }

  ASSERT_EQ(g.Glue(0, g.shape.p, 2), S_OK);
  g.shape.p->Release();  // the last reference: the shape goes
  g.shape.p = nullptr;
  std::int32_t count = 1, site = 0;
  g.c->IsConnected(0, &count);
  g.c->GetConnectedSite(0, &site);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(site, -1);
  EXPECT_EQ(g.End(0), (drawing::geom::PointF{50, 0}));  // where the top site was
}

TEST(Connector, RoutesAndTheirHandle) {
  auto d = Make(drawing::CLSID_ConnectorDrawing);
  auto c = d.As<IConnector>();
  c->SetEndPoint(0, 0, 0);
  c->SetEndPoint(1, 100, 100);
  EXPECT_EQ(Hit(d.p, 50, 50, 2), drawing::kHitOutline);
  EXPECT_EQ(Hit(d.p, 25, 0, 2), drawing::kHitNone);
  Ref<IDrawingHandles> handles;
  d->GetHandles(handles.out());
  std::int32_t n = -1;
  handles->GetCount(&n);
  EXPECT_EQ(n, 0);  // a straight route has no handle

  ASSERT_EQ(c->SetRouting(1), S_OK);
  std::int32_t type = 0;
  d->GetShapeType(&type);
  EXPECT_EQ(type, 34);  // the route shows in the shape type
  d->SetShapeType(35);  // and a bent type keeps its own number
  d->GetShapeType(&type);
  EXPECT_EQ(type, 35);
  c->GetRouting(&n);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(Hit(d.p, 25, 0, 2), drawing::kHitOutline);   // first leg of the elbow
  EXPECT_EQ(Hit(d.p, 50, 30, 2), drawing::kHitOutline);  // the middle leg
  EXPECT_EQ(Hit(d.p, 30, 30, 2), drawing::kHitNone);
  EXPECT_EQ(c->SetRouting(3), E_INVALIDARG);
  Ref<IDrawingHandles> bent;
  d->GetHandles(bent.out());
  bent->GetCount(&n);
  ASSERT_EQ(n, 1);
  Ref<IDrawingHandle> h;
  bent->Item(VARIANT::I2(0), h.out());
  h->Move(20, 50);
  EXPECT_EQ(Hit(d.p, 20, 30, 2), drawing::kHitOutline);  // the elbow moved
}

}  // namespace
