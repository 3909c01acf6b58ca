/*
 * Checks drawings from the outside, through the interfaces they answer: where a point hits, which
 * callbacks reach the sink and in what order, how a group orders and scales its members, and what
 * a free form or a clone holds. The attribute set a drawing hands out is its live one, so values
 * written through it steer later hits and draws. Most tests are sequences in which each step
 * starts from the state the last one left, so reordering the steps changes the expected results.
 * Sinks and the geometry source are passed in by the test, which takes them off again before it
 * ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/drawing/Drawing.h"
#include "platform/drawing/GeometrySource.h"
#include "platform/drawing/PropertyIds.h"
#include "platform/drawing/tests/Support.h"

namespace {

using namespace drawtest;
using drawing::kHitInterior;
using drawing::kHitNone;
using drawing::kHitOutline;
using drawing::kHitText;

// The caller gets the drawing's own set, not a copy, so a value written through the returned
// temporary counts at the next hit test or draw.
Ref<IAttributeSet> Attributes(IDrawing* d) {
  Ref<IAttributeSet> a;
  d->GetAttributes(a.out());
  return a;
}

TEST(Drawing, HitTestsARotatedFlippedEllipse) {
  // Centre (150, 130), half axes 50 and 30 before the turn; turned a quarter, 30 across and 50 high.
  auto e = Shape(3, 200, 100, 100, 160);  // reversed left and right: flipped
  e->SetRotation(90);
  struct Case { float x, y; std::int32_t part; const char* what; };
  // After the turn the top is at y 80 and the right side at x 180. So (150, 78.5) misses the edge
  // by 1.5 and still counts at tolerance 2, while (190, 130) is 40 from the centre: within the
  // half axis of 50 before the turn, beyond the 30 after it.
  const Case cases[] = {
      {150, 130, kHitInterior, "centre"},
      {150, 170, kHitInterior, "inside only once turned"},
      {150, 78.5f, kHitOutline, "1.5 off the top, within the tolerance"},
      {181.5f, 130, kHitOutline, "1.5 off the side"},
      {150, 75, kHitNone, "5 above the top"},
      {190, 130, kHitNone, "inside the unturned ellipse only"},
      {185, 95, kHitNone, "corner of the bounds"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hit(e.p, c.x, c.y, 2.0f), c.part) << c.what;

  float l, t, r, b;
  ASSERT_EQ(e->GetBounds(&l, &t, &r, &b), S_OK);
  EXPECT_EQ(l, 200);  // never normalised
  // The outer box follows the turn where GetBounds does not: 150 - 30 gives 120, 130 - 50 gives 80
  // and 130 + 50 gives 180, each then pushed outwards by 0.375.
  ASSERT_EQ(e->GetOuterBounds(&l, &t, &r, &b), S_OK);
  EXPECT_NEAR(l, 120 - 0.375, 0.01);
  EXPECT_NEAR(t, 80 - 0.375, 0.01);
  EXPECT_NEAR(b, 180 + 0.375, 0.01);
}

TEST(Drawing, ReversedCornersGiveTheLineItsDirection) {
  auto line = Shape(20, 100, 0, 0, 100);  // from (100, 0) to (0, 100)
  EXPECT_EQ(Hit(line.p, 90, 10, 2), kHitOutline);
  EXPECT_EQ(Hit(line.p, 10, 10, 2), kHitNone);
  // Distance is measured at right angles to the line x + y = 100: (50, 52) is 2 / sqrt(2), about
  // 1.41, away and within 2, while (50, 55) is about 3.54 away.
  EXPECT_EQ(Hit(line.p, 50, 52, 2), kHitOutline);
  EXPECT_EQ(Hit(line.p, 50, 55, 2), kHitNone);
}

TEST(Drawing, InteriorNeedsAFillAndTextIsRefinedThroughTheSink) {
  auto box = Shape(202, 0, 0, 100, 50);
  Attributes(box.p)->SetValue(drawing::prop::kFilled, 0);
  EXPECT_EQ(Hit(box.p, 50, 25, 0), kHitNone);  // unfilled and no sink
  EXPECT_EQ(Hit(box.p, 0.5f, 25, 2), kHitOutline);

  RecordingSink sink;
  box->SetSink(&sink);
  // With these flags the sink is asked, and its answer of 2 comes back as kHitText although the
  // box has no fill.
  sink.contentFlags = 257, sink.contentPart = 2;
  EXPECT_EQ(Hit(box.p, 50, 25, 0), kHitText);
  sink.contentFlags = 10;  // shape content: the library does not ask
  // contentPart is still 2, so a sink that was asked would turn the result into text; the emptied
  // list shows that no callback came at all.
  sink.calls.clear();
  EXPECT_EQ(Hit(box.p, 50, 25, 0), kHitNone);
  EXPECT_TRUE(sink.calls.empty());

  // A picture frame asks whatever its content; its sink answers a hit anywhere inside.
  auto frame = Shape(75, 0, 0, 100, 50);
  Attributes(frame.p)->SetValue(drawing::prop::kFilled, 0);
  frame->SetSink(&sink);
  // contentFlags is still 10, the value that kept the box from asking, so it is the frame's type
  // 75 that makes the difference here.
  sink.contentPart = 1;
  EXPECT_EQ(Hit(frame.p, 50, 25, 0), kHitInterior);
  // The sink is declared after box and so is destroyed before it; taking it off keeps the box from
  // holding a pointer to a dead object.
  frame->SetSink(nullptr);
  box->SetSink(nullptr);
}

TEST(Drawing, CallbacksOfAPropertyChangeComeInOrder) {
  auto d = Shape(1, 0, 0, 10, 10);
  RecordingSink sink;
  d->SetSink(&sink);
  auto a = Attributes(d.p);

  // Each write reports at once with its own callback, and two writes are not merged into one. The
  // colours are asked for afterwards, ahead of the paint call that needs them.
  a->SetValue(drawing::prop::kFillColor, 0x08000004);
  a->SetValue(drawing::prop::kLineColor, 0x08000001);
  d->Draw(nullptr);
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"attributes 4", "attributes 4", "colour 0 385", "colour 0 448",
                                                  "paint 1"}));

  // Resolved colours are kept until the program marks the set as changed.
  sink.calls.clear();
  d->Draw(nullptr);
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"paint 1"}));
  sink.calls.clear();
  // The mark works once: writing it reports like any other property here, the next draw asks for
  // both colours again, and by then the mark is gone from the set, so the lookup below fails.
  a->SetValue(drawing::prop::kColorsChanged, 1);
  d->Draw(nullptr);
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"attributes 4", "colour 0 385", "colour 0 448", "paint 1"}));
  std::int32_t v = 0;
  EXPECT_EQ(a->Lookup(drawing::prop::kColorsChanged, 0, &v), E_FAIL);  // taken back

  sink.calls.clear();
  // Three calls lead to four callbacks. The list fixes their order over the whole sequence, from
  // the bounds to the attributes written out.
  d->SetBounds(1, 1, 5, 5);
  d->Update(drawing::kUpdateAfterImport, 0);
  Ref<IAttributeSet> out;
  d->WriteAttributesOut(out.out());
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"bounds", "attributes 8", "attributes 4", "attributes 2"}));
  d->SetSink(nullptr);
}

TEST(Drawing, GroupOrderIdsAndZOrderCodes) {
  auto group = Make(drawing::CLSID_GroupDrawing);
  auto g = group.As<IDrawingGroup>();
  ASSERT_TRUE(g.p);
  BOOL isShape = 1;
  group->IsShape(&isShape);
  EXPECT_EQ(isShape, 0);

  Ref<IDrawing> items[4];
  for (int i = 0; i < 4; ++i) {
    items[i] = Shape(1, 0, 0, 10, 10);
    items[i]->SetId(i + 1);
  }
  // Index -1 and an index past the end both append, and 0 puts the item first: 1, then 1 2, then 3
  // 1 2, then 3 1 2 4.
  g->Insert(items[0].p, -1), g->Insert(items[1].p, -1), g->Insert(items[2].p, 0), g->Insert(items[3].p, 99);
  auto order = [&] {
    std::vector<std::int32_t> ids;
    std::int32_t n = 0;
    g->GetCount(&n);
    for (std::int32_t i = 0; i < n; ++i) {
      Ref<IDrawing> d;
      g->GetItem(i, d.out());
      std::int32_t id = 0;
      d->GetId(&id);
      ids.push_back(id);
    }
    return ids;
  };
  EXPECT_EQ(order(), (std::vector<std::int32_t>{3, 1, 2, 4}));

  struct Case { int item; std::int32_t code; std::vector<std::int32_t> after; };
  // Each case starts from the order the one before it left. Codes 1 and -1 move an item one place
  // towards the end or the start, 2 and -2 all the way: from 3 1 2 4, code 2 on id 3 gives 1 2 4
  // 3, and code 1 on id 1 then gives 2 1 4 3.
  const Case cases[] = {
      {2, 2, {1, 2, 4, 3}}, {0, 1, {2, 1, 4, 3}}, {2, -2, {3, 2, 1, 4}}, {3, -1, {3, 2, 4, 1}}, {0, -1, {3, 2, 1, 4}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(items[c.item]->ChangeZOrder(c.code), S_OK);
    EXPECT_EQ(order(), c.after) << "item " << c.item + 1 << " code " << c.code;
  }
  std::int32_t z = -1;
  items[3]->GetZIndex(&z);
  EXPECT_EQ(z, 3);

  Ref<IDrawing> byId;
  EXPECT_EQ(g->GetItemById(2, byId.out()), S_OK);
  EXPECT_EQ(byId.p, items[1].p);
  // The first argument is an id, not an index: the order is 3 2 1 4, so index 2 would have taken
  // out id 1 and left 3 2 4.
  EXPECT_EQ(g->Remove(2, 0), S_OK);
  EXPECT_EQ(order(), (std::vector<std::int32_t>{3, 1, 4}));
  EXPECT_EQ(items[1]->GetZIndex(&z), E_FAIL);

  // A group cannot hold itself or a group it is in.
  auto inner = Make(drawing::CLSID_GroupDrawing);
  g->Insert(inner.p, -1);
  // inner is already a member of group, so this insert would close a ring; the next line tries the
  // direct case of a group in itself.
  EXPECT_EQ(inner.As<IDrawingGroup>()->Insert(group.p, -1), E_INVALIDARG);
  EXPECT_EQ(g->Insert(group.p, -1), E_INVALIDARG);
}

TEST(Drawing, GroupScalingKeepsZeroExtentsFinite) {
  struct Case {
    const char* what;
    bool declareEmptyFirst;  // an importer: empty rectangle, members, child rectangle, real rectangle
    drawing::BoundsF child, member, real, expected;
  };
  // A member is mapped from the child rectangle to the real one, each axis by itself. In the first
  // case x doubles and y keeps its scale, so left 50 becomes 100 + 50 * 2 = 200 and top 50 becomes
  // 100 + 50 = 150. An axis of extent 0 has no ratio to divide by, so there the member is only
  // shifted, as from x 5 to x 40 in the third case.
  const Case cases[] = {
      {"scaled", true, {0, 0, 100, 100}, {50, 50, 100, 100}, {100, 100, 300, 200}, {200, 150, 300, 200}},
      {"child height 0", true, {0, 0, 100, 0}, {0, 0, 100, 0}, {10, 20, 210, 20}, {10, 20, 210, 20}},
      {"child width 0, taller", true, {5, 0, 5, 50}, {5, 0, 5, 50}, {40, 0, 40, 200}, {40, 0, 40, 200}},
      {"grouped line resized", false, {}, {0, 50, 100, 50}, {0, 0, 200, 100}, {0, 0, 200, 0}},
  };
  for (const auto& c : cases) {
    auto group = Make(drawing::CLSID_GroupDrawing);
    if (c.declareEmptyFirst) group->SetBounds(0, 0, 0, 0);
    auto member = Shape(20, c.member.left, c.member.top, c.member.right, c.member.bottom);
    group.As<IDrawingGroup>()->Insert(member.p, -1);
    // After an empty rectangle this call only declares the members' coordinate space and leaves
    // them where they are; the next SetBounds does the scaling. Without the declaration, the last
    // case shows the group taking its member's bounds as its starting rectangle.
    if (c.declareEmptyFirst) group->SetBounds(c.child.left, c.child.top, c.child.right, c.child.bottom);
    group->SetBounds(c.real.left, c.real.top, c.real.right, c.real.bottom);
    drawing::BoundsF got;
    member->GetBounds(&got.left, &got.top, &got.right, &got.bottom);
    EXPECT_TRUE(std::isfinite(got.left) && std::isfinite(got.top) && std::isfinite(got.right) &&
                std::isfinite(got.bottom))
        << c.what;
    EXPECT_EQ(got, c.expected) << c.what << ": " << got.left << " " << got.top << " " << got.right << " "
                               << got.bottom;
  }
}

// A geometry source standing for an engine: a triangle with one adjust handle for type 5.
class TriangleSource final : public drawing::IGeometrySource {
public:
  // Called with the shape's type, its adjust values and its frame; the points returned are in the
  // frame's coordinates. An empty result says that this source does not know the type.
  std::optional<drawing::geom::Geometry> Build(std::int32_t type, const drawing::AdjustValues& adjust,
                                               const drawing::geom::RectF& f, std::uint32_t) override {
    if (type != 5) return std::nullopt;
    using namespace drawing::geom;
    // An adjust value counts in 21600ths of the frame's width, and one that is not set stands for
    // the middle: in a frame 100 wide, 10800 puts the apex at x 50 and 5400 at x 25.
    double apex = f.left + f.Width() * adjust[0].value_or(10800) / 21600.0;
    Geometry g;
    SubPath p;
    p.segments = {{SegmentKind::MoveTo, {{apex, f.top}, {}, {}}},
                  {SegmentKind::LineTo, {{f.right, f.bottom}, {}, {}}},
                  {SegmentKind::LineTo, {{f.left, f.bottom}, {}, {}}},
                  {SegmentKind::Close, {}}};
    g.outline.paths.push_back(p);
    Handle h;
    h.at = {apex, f.top};
    // Ties sideways movement of the handle to adjust value 0; the limits are in adjust units, not
    // in drawing units.
    h.xAdjust = 0;
    h.xMin = 0, h.xMax = 21600;
    g.handles.push_back(h);
    return g;
  }
};

TEST(Drawing, RegisteredGeometryGivesOutlineAndHandles) {
  auto tri = Shape(5, 0, 0, 100, 100);
  EXPECT_EQ(Hit(tri.p, 10, 10, 0), kHitInterior);  // the frame rectangle until an engine is there
  auto source = std::make_shared<TriangleSource>();
  drawing::RegisterGeometrySource(source);
  // The shape made before the registration picks up the new outline. At y 10 the triangle reaches
  // only from x 45 to 55, so (10, 10) now lies outside.
  EXPECT_EQ(Hit(tri.p, 10, 10, 0), kHitNone);
  EXPECT_EQ(Hit(tri.p, 50, 60, 0), kHitInterior);

  Ref<IDrawingHandles> handles;
  ASSERT_EQ(tri->GetHandles(handles.out()), S_OK);
  std::int32_t count = 0, kind = 0;
  handles->GetCount(&count);
  ASSERT_EQ(count, 1);
  Ref<IDrawingHandle> h;
  EXPECT_EQ(handles->Item(VARIANT::I2(1), h.out()), E_INVALIDARG);
  ASSERT_EQ(handles->Item(VARIANT::I2(0), h.out()), S_OK);
  h->GetKind(&kind);
  EXPECT_EQ(kind, 1);
  float x = 0, y = 0;
  h->GetPosition(&x, &y);
  EXPECT_FLOAT_EQ(x, 50);
  // The move is turned back into an adjust value: 25 of 100 across is 25 / 100 * 21600 = 5400.
  EXPECT_EQ(h->Move(25, 0), S_OK);
  std::int32_t adjust = 0;
  Attributes(tri.p)->Lookup(drawing::prop::kAdjustValue, 0, &adjust);
  EXPECT_EQ(adjust, 5400);
  EXPECT_EQ(h->Move(-500, 0), S_OK);  // held within the handle's limits
  Attributes(tri.p)->Lookup(drawing::prop::kAdjustValue, 0, &adjust);
  EXPECT_EQ(adjust, 0);
  // With the apex now at x 0, the left side is upright and the triangle reaches from x 0 to 50 at
  // this height; with the apex in the middle it would begin at x 25.
  EXPECT_EQ(Hit(tri.p, 5, 50, 0), kHitInterior);  // the outline follows the adjust value
  // Sources are looked up across drawings, so one left registered would go on shaping type 5 in
  // tests that run later.
  drawing::UnregisterGeometrySource(source.get());
}

TEST(Drawing, FreeFormsAnswerCurvesAndGiveThePathBlock) {
  auto shape = Shape(1, 0, 0, 10, 10);
  EXPECT_FALSE(shape.As<ICurve>().p);  // preset shapes must not look like custom geometry
  auto line = Make(drawing::CLSID_LineDrawing);
  auto curve = line.As<ICurve>();
  ASSERT_TRUE(curve.p);
  Ref<ISubpath> sub;
  ASSERT_EQ(curve->BeginSubpath(10, 10, sub.out()), S_OK);
  PathPointF pts[2] = {{110, 10}, {10, 60}};
  sub->AddLines(pts, 2);
  sub->Close(1);
  float l, t, r, b;
  line->GetBounds(&l, &t, &r, &b);
  EXPECT_EQ((drawing::BoundsF{l, t, r, b}), (drawing::BoundsF{10, 10, 110, 60}));
  EXPECT_EQ(Hit(line.p, 30, 20, 0), kHitInterior);

  std::vector<std::uint8_t> block;
  ASSERT_EQ(line.As<IDrawingPathData>()->GetPathData(&block), S_OK);
  // The block is a 40-byte head, with the point count at 0 and four doubles of bounds from 8,
  // followed by one 24-byte record for each point.
  ASSERT_EQ(block.size(), 40u + 3 * 24);
  std::int32_t count = 0;
  std::memcpy(&count, block.data(), 4);
  EXPECT_EQ(count, 3);
  double box[4];
  std::memcpy(box, block.data() + 8, 32);
  EXPECT_EQ(box[2], 110);
  struct Rec { double x, y; std::uint32_t flags; };
  // The start point has flags 0 and a line's end point has 1; the last point adds 0x10 because the
  // subpath was closed, and closing adds no fourth record.
  const Rec expected[] = {{10, 10, 0}, {110, 10, 1}, {10, 60, 0x11}};
  for (int i = 0; i < 3; ++i) {
    Rec got;
    std::memcpy(&got.x, block.data() + 40 + 24 * i, 8);
    std::memcpy(&got.y, block.data() + 48 + 24 * i, 8);
    std::memcpy(&got.flags, block.data() + 56 + 24 * i, 4);
    EXPECT_EQ(got.x, expected[i].x);
    EXPECT_EQ(got.y, expected[i].y);
    EXPECT_EQ(got.flags, expected[i].flags);
  }

  // Moving the free form moves its outline; a new outline starts empty.
  line->SetBounds(20, 20, 120, 70);
  // The new bounds are still 100 by 50, so this is the earlier point (30, 20) moved by ten both
  // ways.
  EXPECT_EQ(Hit(line.p, 40, 30, 0), kHitInterior);
  curve->NewOutline();
  EXPECT_EQ(sub->AddLines(pts, 1), E_FAIL);  // the old subpath is gone
}

TEST(Drawing, CloneCopiesTheSetAndTheMembers) {
  auto group = Make(drawing::CLSID_GroupDrawing);
  auto defaults = Ref<IAttributeSet>();
  com::CreateInstance(drawing::CLSID_AttributeSet, defaults.out());
  // Set only on the parent, so the member and its copy can show 7 for this property without having
  // a value of their own.
  defaults->SetValue(385, 7);
  auto member = Shape(3, 0, 0, 10, 10);
  Attributes(member.p)->SetParent(defaults.p);
  Attributes(member.p)->SetValue(448, 1);
  member->SetId(42);
  group.As<IDrawingGroup>()->Insert(member.p, -1);

  Ref<IDrawing> copy;
  // Ids are copied along with the members, which is how the copied one is found by 42 below.
  ASSERT_EQ(group->Clone(copy.out()), S_OK);
  Ref<IDrawing> copied;
  ASSERT_EQ(copy.As<IDrawingGroup>()->GetItemById(42, copied.out()), S_OK);
  EXPECT_NE(copied.p, member.p);
  Attributes(member.p)->SetValue(448, 2);  // the copy has a set of its own
  std::int32_t v = 0;
  Attributes(copied.p)->Lookup(448, 0, &v);
  EXPECT_EQ(v, 1);
  // Passes 1, where the lookup of the member's own 448 passes 0, because 385 is held by the parent
  // set.
  Attributes(copied.p)->Lookup(385, 1, &v);  // and inherits as the original
  EXPECT_EQ(v, 7);
  std::int32_t type = 0;
  copied->GetShapeType(&type);
  EXPECT_EQ(type, 3);
}

TEST(Drawing, ClassesAnswerTheFacesOfTheirKind) {
  struct Case { CLSID clsid; bool group, connector, curve, sites; std::int32_t type; };
  // type is the shape type a new object reports before anyone sets one; connector stands for both
  // IConnector and IConnectionAdvise.
  const Case cases[] = {
      {drawing::CLSID_ShapeDrawing, false, false, false, true, 1},
      {drawing::CLSID_TextArtDrawing, false, false, false, true, 136},
      {drawing::CLSID_LineDrawing, false, false, true, false, 20},
      {drawing::CLSID_ConnectorDrawing, false, true, false, false, 32},
      {drawing::CLSID_GroupDrawing, true, false, false, false, 203},
  };
  for (const auto& c : cases) {
    auto d = Make(c.clsid);
    ASSERT_TRUE(d.p);
    EXPECT_EQ(d.As<IDrawingGroup>().p != nullptr, c.group);
    EXPECT_EQ(d.As<IConnector>().p != nullptr, c.connector);
    EXPECT_EQ(d.As<IConnectionAdvise>().p != nullptr, c.connector);
    EXPECT_EQ(d.As<ICurve>().p != nullptr, c.curve);
    EXPECT_EQ(d.As<IConnectionSites>().p != nullptr, c.sites);
    std::int32_t type = 0;
    d->GetShapeType(&type);
    EXPECT_EQ(type, c.type);
  }
  Ref<IDrawingProvider> provider;
  ASSERT_EQ(com::CreateInstance(drawing::CLSID_DrawingProvider, provider.out()), S_OK);
  Ref<IDrawing> slide;
  ASSERT_EQ(provider->CreateGroupDrawing(slide.out()), S_OK);
  EXPECT_TRUE(slide.As<IDrawingGroup>().p);

  Ref<IDrawingsLibraryE> entry;
  ASSERT_EQ(com::CreateInstance(drawing::CLSID_DrawingsLibrary, entry.out()), S_OK);
  Ref<IDrawingsLibraryX> library;
  ASSERT_EQ(entry->GetLibrary(library.out()), S_OK);
  Ref<IUnknown> none;
  EXPECT_TRUE(FAILED(library->GetObjectByName(u"no such object", 0, 0, none.out())));
}

}  // namespace
