// Scopes and their collectors, the attribute-set holder, transforms, connections and the token maps.
#include <gtest/gtest.h>

#include "drawingml/TokenMap.h"
#include "drawingml/Transform.h"
#include "drawingml/fill/ShapeFill.h"
#include "drawingml/tests/Support.h"
#include "platform/drawing/PropertyIds.h"

namespace a = msox::ooxml::dml::_2006::main;
using namespace dgxio;

namespace {

// Checks item lifetime in nested scopes, property lookup through parent sets, and conversion of
// transforms and connections from parsed elements and back. Apart from the token map test, each
// test builds its own Run and creates its objects from that run's scope. Items are held by raw
// pointer and left to the scope's collector to delete. The deletion counter is the only state kept
// outside the tests, so the test that reads it resets it first.
int g_deleted = 0;
// Construction alone registers a probe with the scope's collector, which is why the tests can
// discard the pointer that new returns.
struct Probe : AItem {
  using AItem::AItem;
  ~Probe() override { ++g_deleted; }
};

TEST(Scope, CollectorDeletesItsItemsOnceWhenTheLastReferenceGoes) {
  dmltest::Run run;
  g_deleted = 0;
  vlo::smart_pointer<CScope> child;
  CScope::Create(child, run.scope.get(), nullptr, nullptr);
  // One probe belongs to the root and two to the child, so the expected count is 2 after the child
  // goes and 3 after the root.
  new Probe(run.scope.get());
  auto* twice = new Probe(child.get());
  // A duplicate entry would make the collector delete the same probe twice.
  child->Collect(twice);  // collected again: still one entry
  new Probe(child.get());
  EXPECT_EQ(child->GetCollectorObject()->size(), 2u);
  EXPECT_NE(child->GetCollectorObject(), run.scope->GetCollectorObject());
  // The child shares the parent's picture table, colour manager, factory and io scope.
  EXPECT_EQ(child->GetImages(), run.scope->GetImages());
  vlo::smart_pointer<color::Manager> m1, m2;
  child->GetColorManager(m1);
  run.scope->GetColorManager(m2);
  EXPECT_EQ(m1.get(), m2.get());
  EXPECT_EQ(child->GetIoScope(), run.io);
  EXPECT_EQ(run.scope->GetPart(), nullptr);
  child.reset();
  EXPECT_EQ(g_deleted, 2);
  // m1 and m2 still hold the colour manager here, so reaching 3 requires that the manager does not
  // keep the scope alive.
  run.scope.reset();
  EXPECT_EQ(g_deleted, 3);
}

TEST(Scope, ChildScopeTakesAGivenIoScopeAndFactoryItemsAreCollected) {
  dmltest::Run run;
  auto* other = msox::create_ioscope();
  vlo::smart_pointer<CScope> child;
  CScope::Create(child, run.scope.get(), nullptr, other);
  EXPECT_EQ(child->GetIoScope(), other);
  AFactory* f = child->GetFactory();
  EXPECT_EQ(f, run.scope->GetFactory());
  f->CreateTransform2D(child.get());
  f->CreateShapeFill(child.get());
  f->CreateConnection(child.get());
  f->CreatePictureFill(child.get());
  // The factory is shared with the parent, yet the items land in the collector of the scope passed
  // to each call.
  EXPECT_EQ(child->GetCollectorObject()->size(), 4u);
  auto* raw = child->CreateChildScope(nullptr, nullptr);
  vlo::smart_pointer<BScope> grand(raw);
  // With no io scope given, the grandchild takes its direct parent's, which is other and not
  // run.io.
  EXPECT_EQ(grand->GetIoScope(), other);
  grand.reset();
  child.reset();
  // Released last, after both scopes that refer to it are gone.
  other->Release();
}

TEST(AttrSetHolder, InheritanceLineWidthAndMerge) {
  dmltest::Run run;
  AttrSet parent = run.NewSet(), set = run.NewSet();
  parent.Set(pid::kFillColor, 0xFF);
  set->SetParent(parent.get());
  // The starting value 7 shows that a failed Get leaves the output untouched.
  std::int32_t v = 7;
  EXPECT_FALSE(set.Get(pid::kFillColor, false, v));
  EXPECT_EQ(v, 7);
  // The flag decides whether parents are searched: with true the inherited colour is found, with
  // false only the set's own properties count.
  EXPECT_TRUE(set.Get(pid::kFillColor, true, v));
  EXPECT_EQ(v, 0xFF);
  EXPECT_FALSE(set.Has(pid::kFillColor, false));

  EXPECT_FALSE(set.GetLineWidth());
  // Properties are 32-bit integers, so the width is stored through FloatBits. 2.25 has an exact
  // binary form, which makes the equality check below reliable.
  set.Set(pid::kLineWidth, drawing::prop::FloatBits(2.25f));
  EXPECT_EQ(set.GetLineWidth(), 2.25);

  AttrSet target = run.NewSet(), empty = run.NewSet();
  target.Set(1, 5);
  // Applying an empty set must leave the target's existing value alone.
  empty.ApplyTo(target.get());
  EXPECT_EQ(target.Find(1, false), 5);
  set.ApplyToPtr(target);
  EXPECT_EQ(target.Find(pid::kLineWidth, false), drawing::prop::FloatBits(2.25f));
  EXPECT_FALSE(target.Has(pid::kFillColor, false));  // only own properties travel

  AttrSet copy = run.NewSet();
  // Unlike ApplyTo, which leaves inherited values behind, CopyFrom keeps them reachable through
  // the parent.
  copy.CopyFrom(set.get());
  EXPECT_TRUE(copy.Has(pid::kFillColor, true));  // the parent link came along

  // A default-constructed holder has no set, and both Release and Has must cope with that.
  AttrSet none;
  none.Release();
  EXPECT_FALSE(none.Has(1, true));
}

// attrs is pasted directly after the tag name, so it must be empty or begin with a space.
// Positions and sizes are in EMU, 12700 to the point.
std::unique_ptr<a::C_CT_Transform2D> Xfrm(sbind::impl::IOSCOPE* io, const std::string& attrs, long x, long y, long cx, long cy) {
  return dmltest::Parse<a::C_CT_Transform2D>(
      io, "<a:xfrm" + attrs + "><a:off x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/><a:ext cx=\"" +
              std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"/></a:xfrm>");
}

TEST(Transform, FramesFlipsAndRotationBothWays) {
  dmltest::Run run;
  auto* t = run.scope->GetFactory()->CreateTransform2D(run.scope.get());
  // The parsed temporary lives only until the end of this statement, so the transform must take
  // over its values during the call.
  t->ReadShapeFrame(Xfrm(run.io, "", 12700, 25400, 10 * 12700, 5 * 12700).get());
  // Edges are left, top, right, bottom: offset 1, 2 plus extent 10, 5 gives right 11 and bottom 7.
  EXPECT_EQ(*t->GetRect(), (RectD{1, 2, 11, 7}));
  EXPECT_FALSE(t->GetRotation());
  EXPECT_EQ(t->WriteShapeFrame()->has_rot(), false);

  auto* f = run.scope->GetFactory()->CreateTransform2D(run.scope.get());
  f->ReadShapeFrame(Xfrm(run.io, " flipH=\"1\" rot=\"5400000\"", 12700, 25400, 10 * 12700, 5 * 12700).get());
  // A horizontal flip is kept as swapped left and right edges, so code reading the rectangle
  // cannot assume left is smaller than right.
  EXPECT_EQ(*f->GetRect(), (RectD{11, 2, 1, 7}));
  // The file counts 60000ths of a degree: 5400000 / 60000 = 90.
  EXPECT_FLOAT_EQ(*f->GetRotation(), 90.0f);  // clockwise, as the drawing library turns
  auto out = f->WriteShapeFrame();
  // Writing undoes the swap: the smaller edge, 1, becomes the offset, the distance of 10 becomes
  // cx, and the reversed order yields flipH.
  EXPECT_EQ(out->get_off()->get_x(), 12700);
  EXPECT_EQ(out->get_ext()->get_cx(), 127000);
  EXPECT_EQ(out->get_flipH(), 1);
  EXPECT_EQ(out->get_flipV(), 0);
  EXPECT_EQ(out->get_rot(), 5400000);

  f->SetRect(RectD{0.5, 0, 1.5, 1});
  out = f->WriteShapeFrame();
  // Fractions of a point survive: 0.5 * 12700 = 6350.
  EXPECT_EQ(out->get_off()->get_x(), 6350);
  EXPECT_EQ(out->get_ext()->get_cx(), 12700);

  // Normalize sorts both pairs of edges, which also discards any flip they encoded.
  RectD r{5, 6, 1, 2};
  r.Normalize();
  EXPECT_EQ(r, (RectD{1, 2, 5, 6}));
}

TEST(Transform, GroupChildFrameNeedsBothChildren) {
  dmltest::Run run;
  auto* g = run.scope->GetFactory()->CreateTransform2D(run.scope.get());
  g->ReadGroupFrame(dmltest::Parse<a::C_CT_GroupTransform2D>(
                        run.io, "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1\" cy=\"1\"/><a:chOff x=\"0\" y=\"0\"/>"
                                "<a:chExt cx=\"1270000\" cy=\"635000\"/></a:xfrm>").get());
  // 1270000 / 12700 = 100 and 635000 / 12700 = 50.
  EXPECT_EQ(*g->GetChildRect(), (RectD{0, 0, 100, 50}));
  EXPECT_EQ(g->WriteGroupFrame()->get_chExt()->get_cx(), 1270000);
  auto* h = run.scope->GetFactory()->CreateTransform2D(run.scope.get());
  h->ReadGroupFrame(dmltest::Parse<a::C_CT_GroupTransform2D>(run.io, "<a:xfrm><a:chOff x=\"0\" y=\"0\"/></a:xfrm>").get());
  // With a:chExt absent there is no child rectangle at all, whereas the group's own frame falls
  // back to zeros.
  EXPECT_FALSE(h->GetChildRect());
  EXPECT_EQ(*h->GetRect(), (RectD{0, 0, 0, 0}));  // missing a:off and a:ext read as 0
}

TEST(Connection, OnlyIdxAndOutOfRangeIds) {
  dmltest::Run run;
  auto* c = run.scope->GetFactory()->CreateConnection(run.scope.get());
  c->Load(dmltest::Parse<a::C_CT_Connection>(run.io, "<a:stCxn idx=\"3\"/>").get());
  EXPECT_FALSE(c->GetShapeId());
  EXPECT_EQ(c->GetSiteIndex(), 3);
  // Loads into the same object, so site index 3 must be replaced by 1. The largest unsigned 32-bit
  // id counts as no id, and Save then omits the attribute.
  c->Load(dmltest::Parse<a::C_CT_Connection>(run.io, "<a:stCxn id=\"4294967295\" idx=\"1\"/>").get());
  EXPECT_FALSE(c->GetShapeId());
  auto saved = c->Save();
  EXPECT_FALSE(saved->has_id());
  EXPECT_EQ(saved->get_idx(), 1u);
}

TEST(TokenMaps, SizesMissesAndLaterPairsWin) {
  EXPECT_EQ(maps::SystemColor().size(), 30u);
  EXPECT_EQ(maps::SchemeColor().size(), 17u);
  EXPECT_EQ(maps::ColorSchemeIndex().size(), 12u);
  EXPECT_EQ(maps::PresetColor().size(), 190u);
  EXPECT_EQ(maps::PresetPattern().size(), 48u);
  // A token without an entry gives an empty result, not a default pattern.
  EXPECT_FALSE(maps::PresetPattern().FindByToken(EnumToken(a::C_CT_PatternFillProperties::kType, "prst", "horz")));
  EXPECT_EQ(maps::PresetPattern().FindByValue(26), EnumToken(a::C_CT_PatternFillProperties::kType, "prst", "dkUpDiag"));
  // Later pairs win in both directions: value 10 moves from token 1 to token 2, and token 1 moves
  // from value 10 to 11.
  TokenMap m{{1, 10}, {2, 10}, {1, 11}};
  EXPECT_EQ(m.FindByValue(10), 2);
  EXPECT_EQ(m.FindByToken(1), 11);
  // These codes have no token, so callers must handle an empty result.
  for (int code : {0, 1, 8}) EXPECT_FALSE(maps::PathFill().FindByValue(code));
  EXPECT_EQ(maps::PathFill().FindByValue(7), 6);
}

}  // namespace
