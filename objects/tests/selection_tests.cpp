/*
 * Exercises the document's selection on a fixture slide: dragging, aligning, nudging, flipping,
 * shadows, text commands and glued connectors, checked through object bounds, properties and undo
 * step counts. One fixture fills the slide with three selected shapes; a second builds on it,
 * moving two of them and gluing a connector between them. Drags go through the tracker that the
 * selection hands out, in the order BeginTrack, TrackTo, EndTrack. The undo history is cleared
 * after setup, so the counts cover just what a test does itself. Expected rectangles are worked
 * out from the fixture's starting bounds, so changing those bounds breaks the numbers in the
 * tests.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "document/CPDoc.h"
#include "document/CPSelection.h"
#include "document/DrawingUtils.h"
#include "objects/CPContentKinds.h"
#include "objects/CPSlideObject.h"
#include "objects/tests/SlideFixture.h"
#include "objects/tests/TestFakes.h"
#include "platform/framework/CmdTarget.h"

namespace {

using namespace test_fakes;

// Compares side by side without normalizing, so a flipped rectangle with left greater than right
// does not match its unflipped twin. The tolerance of 0.001 absorbs float rounding.
void ExpectRect(const CPRectF& r, const CPRectF& e) {
  EXPECT_NEAR(r.left, e.left, 1e-3);
  EXPECT_NEAR(r.top, e.top, 1e-3);
  EXPECT_NEAR(r.right, e.right, 1e-3);
  EXPECT_NEAR(r.bottom, e.bottom, 1e-3);
}

// The document's own selection over the fixture's slide, with three shapes selected.
struct Arrange : SlideFixture {
  // Built from the inherited document, which exists by now because the base is constructed before
  // this member.
  CPSelection sel{doc.get()};
  std::vector<CPSlideObject*> objects;
  const CPRectF start[3] = {{0, 0, 100, 50}, {150, 100, 200, 200}, {300, 20, 400, 60}};

  Arrange() {
    doc->SetSelection(&sel);
    sel.SelectSlide(slide, select_flags::kReplace);
    // Objects join the selection in the order of start, so objects[i] begins at start[i] and
    // objects[0] is the first one selected.
    for (const CPRectF& r : start) objects.push_back(Select(Add(1, r)));
    // Adding the shapes must not count as a step; UndoCount() has to start from zero in the tests.
    doc->UndoHistory().Clear();
  }
  ~Arrange() override {
    doc->UndoHistory().Clear();  // its records name this selection, which goes first
    sel.Clear();
    // The document must let go of the pointer here: sel is destroyed right after this body, while
    // the inherited document lives on until the base is destroyed.
    doc->SetSelection(nullptr);
  }
  CPSlideObject* Select(CPSlideObject* o) {
    sel.SelectObject(o, select_flags::kAdd);
    return o;
  }
  // Checks as many objects as there are expected rectangles, in selection order. The list must not
  // be longer than objects, because the index is not checked.
  void ExpectAt(const std::vector<CPRectF>& expected) {
    for (std::size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE(i);
      ExpectRect(objects[i]->GetBounds(), expected[i]);
    }
  }
  void ExpectStart() { ExpectAt({start[0], start[1], start[2]}); }
  // Gives -99 when the lookup does not return S_OK, which lets tests tell an absent property from
  // one stored as 0. A property really holding -99 would look absent.
  std::int32_t Property(CPSlideObject* o, std::int32_t id) {
    ComRef<IAttributeSet> set(o->GetProperties());
    std::int32_t v = -99;
    if (set->Lookup(id, 0, &v) != S_OK) return -99;
    return v;
  }
};

// Sets the point alone; the trackers fill in or rewrite other parts of the event, such as kind and
// changed, which the tests read back afterwards.
CPTrackEvent At(float x, float y) {
  CPTrackEvent e;
  e.x = x, e.y = y;
  return e;
}

TEST_F(Arrange, CompositeDragLedByTheObjectWhoseHandleIsHit) {
  IPTrackObject* t = sel.GetTracker(nullptr);
  ASSERT_TRUE(t);
  // The bottom-right corner of the second object: it leads, the others repeat its steps.
  CPTrackEvent e = At(200, 200);
  // The three results of BeginTrack seen in this test are 0 for a resize handle, 1 for a body and
  // 2 for a miss.
  EXPECT_EQ(t->BeginTrack(e), 0);
  CPTrackEvent m = At(230, 240);
  // TrackTo rewrites the event it is given: the absolute point (230, 240) comes back as the
  // distance from the press at (200, 200), which is (30, 40). That is why a fresh event is built
  // for EndTrack.
  t->TrackTo(m);
  EXPECT_EQ(m.kind, CPTrackEvent::kFollower);
  EXPECT_NEAR(m.x, 30, 1e-4);  // the leader's step
  EXPECT_NEAR(m.y, 40, 1e-4);
  CPTrackEvent end = At(230, 240);
  t->EndTrack(end);
  EXPECT_TRUE(end.changed);
  // Only the right and bottom sides move, as the leader's corner does: the first object's (100,
  // 50) becomes (130, 90) and the third's (400, 60) becomes (430, 100).
  const std::vector<CPRectF> moved = {{0, 0, 130, 90}, {150, 100, 230, 240}, {300, 20, 430, 100}};
  ExpectAt(moved);
  EXPECT_EQ(UndoCount(), 1);
  doc->Undo();
  ExpectStart();
  doc->Redo();
  ExpectAt(moved);
  doc->Undo();
  // Undo leaves a record that could be redone, so the history is emptied before the next part
  // expects a count of 0.
  doc->UndoHistory().Clear();

  // A drag that ends (almost) where it started changes nothing and leaves no step.
  e = At(50, 25);
  EXPECT_EQ(t->BeginTrack(e), 1);
  m = At(50.5f, 25.5f);
  t->TrackTo(m);
  end = At(50.5f, 25.5f);
  t->EndTrack(end);
  EXPECT_FALSE(end.changed);
  ExpectStart();
  EXPECT_EQ(UndoCount(), 0);

  // A press outside every object misses the selection and leaves no leader.
  e = At(600, 500);
  EXPECT_EQ(t->BeginTrack(e), 2);
  m = At(610, 510);
  // Without a leader the later calls answer -1 and the objects stay put, so a caller may go
  // through the whole sequence after a miss.
  EXPECT_EQ(t->TrackTo(m), -1);
  EXPECT_EQ(t->EndTrack(end), -1);
  ExpectStart();

  // Hit tests name the tracker that answered; a click on a body goes to it.
  CPHitResult hr;
  EXPECT_EQ(t->HitTestEx({175, 150}, hr), hit::kBody);
  EXPECT_TRUE(hr.tracker);
  EXPECT_EQ(t->HitTest({600, 500}), hit::kMiss);
  CPClickEvent click;
  click.hit = hit::kBody;
  // The composite stands for several objects, so the click carries the tracker found by HitTestEx
  // to say which of them it is meant for.
  click.target = hr.tracker;
  click.kind = CPClickEvent::kDoubleClick;
  EXPECT_EQ(t->OnClick(click), 0);  // the shape's double click: object properties
  click.hit = hit::kFrame;
  EXPECT_EQ(t->OnClick(click), 1);
}

TEST_F(Arrange, OneObjectIsTrackedByItsOwnTracker) {
  sel.SelectObject(objects[1], select_flags::kRemove);
  sel.SelectObject(objects[2], select_flags::kRemove);
  IPTrackObject* t = sel.GetTracker(nullptr);
  ASSERT_TRUE(t);
  CPTrackEvent e = At(50, 25);
  EXPECT_EQ(t->BeginTrack(e), 1);
  EXPECT_EQ(e.kind, CPTrackEvent::kSingle);
  CPTrackEvent m = At(60, 45);
  t->TrackTo(m);
  // With a single object there is no follower to hand a step to, so the event keeps its absolute
  // point and the same event can be passed on to EndTrack. The drag from (50, 25) to (60, 45)
  // moves the shape by (10, 20).
  EXPECT_EQ(m.x, 60);  // absolute points, not rewritten
  t->EndTrack(m);
  ExpectRect(objects[0]->GetBounds(), {10, 20, 110, 70});
  EXPECT_EQ(UndoCount(), 1);
  // Once the last object is gone, the selection has no tracker to give, and drawing the tracking
  // marks must cope with that and paint no dots.
  sel.SelectObject(objects[0], select_flags::kRemove);
  EXPECT_EQ(sel.GetTracker(nullptr), nullptr);
  Painter p;
  Identity id;
  sel.DrawTracking(&p, &id);
  EXPECT_TRUE(p.dots.empty());
}

// Two shapes and a connector glued to both.
struct Connected : Arrange {
  CPSlideObject* conn = nullptr;
  CPConnectorObject* c = nullptr;
  Connected() {
    // Starts the connector tests with no object selected, because which objects are selected
    // decides whether an end stays glued during a drag.
    sel.ClearObjectSelection(0);
    objects[0]->SetBounds({100, 100, 200, 200});
    objects[1]->SetBounds({400, 300, 500, 400});
    // The box runs from the middle of the first shape's right side, (200, 150), to the middle of
    // the second shape's left side, (400, 350).
    conn = Add(32, {200, 150, 400, 350});
    c = dynamic_cast<CPConnectorObject*>(conn->CurrentContent());
    // Gluing works by taking the connector's state, changing it and applying it as a whole. Each
    // end needs three things: the connected flag, the client id of its shape and a site index on
    // that shape.
    CPConnectorState s = c->TakeState();
    for (std::int32_t end = 0; end < 2; ++end) {
      s.connected[end] = 1;
      s.shapeId[end] = objects[end]->GetClientId();
      s.site[end] = end == 0 ? 3 : 1;
    }
    c->ApplyState(s);
    doc->UndoHistory().Clear();
  }
  CPPointF End(std::int32_t end) {
    CPPointF p;
    c->Connector()->GetEndPoint(end, &p.x, &p.y);
    return p;
  }
  // Gives 1 for a glued end and 0 for a free one, so the sum over both ends is 2 when the
  // connector is fully attached.
  std::int32_t Glued(std::int32_t end) {
    std::int32_t n = 0;
    c->Connector()->IsConnected(end, &n);
    return n;
  }
  // Drags with one intermediate point and expects a real change. The press must land on a shape's
  // body, where BeginTrack gives 1. A failed ASSERT leaves just this helper, and the calling test
  // carries on.
  void DragBody(CPPointF from, CPPointF to) {
    IPTrackObject* t = sel.GetTracker(nullptr);
    ASSERT_TRUE(t);
    CPTrackEvent e = At(from.x, from.y);
    ASSERT_EQ(t->BeginTrack(e), 1);
    CPTrackEvent m = At(to.x, to.y);
    t->TrackTo(m);
    CPTrackEvent end = At(to.x, to.y);
    t->EndTrack(end);
    EXPECT_TRUE(end.changed);
  }
};

void ExpectPoint(CPPointF p, CPPointF e) {
  EXPECT_NEAR(p.x, e.x, 1e-3);
  EXPECT_NEAR(p.y, e.y, 1e-3);
}

TEST_F(Connected, GluedConnectorFollowsItsShapesInTheirUndoStep) {
  ASSERT_TRUE(c);
  // Guards the setup: the checks below would mean little if an end had not been glued to begin
  // with.
  ASSERT_EQ(Glued(0) + Glued(1), 2);
  const CPPointF start = End(0), finish = End(1);
  for (CPSlideObject* o : {objects[0], objects[1], conn}) Select(o);
  DragBody({150, 150}, {180, 170});  // on the first shape: everything moves by (30, 20)
  EXPECT_EQ(Glued(0) + Glued(1), 2);
  ExpectPoint(End(0), {start.x + 30, start.y + 20});
  ExpectPoint(End(1), {finish.x + 30, finish.y + 20});
  EXPECT_EQ(UndoCount(), 1);
  doc->Undo();
  EXPECT_EQ(Glued(0) + Glued(1), 2);
  ExpectPoint(End(0), start);
  ExpectPoint(End(1), finish);
  doc->Redo();
  ExpectPoint(End(1), {finish.x + 30, finish.y + 20});
  doc->Undo();

  // Shapes moved without the connector: its ends follow them, and come back with their undo.
  sel.ClearObjectSelection(0);
  Select(objects[0]);
  Select(objects[1]);
  doc->UndoHistory().Clear();
  // Only the shapes are selected, yet the connector's ends must move by the same 5 to the right.
  // The count of 1 shows that following adds no step of its own.
  sel.NudgeObjects(5, true, true);
  ExpectPoint(End(0), {start.x + 5, start.y});
  ExpectPoint(End(1), {finish.x + 5, finish.y});
  EXPECT_EQ(UndoCount(), 1);
  doc->Undo();
  ExpectPoint(End(0), start);
  ExpectPoint(End(1), finish);
}

TEST_F(Connected, AnEndWhoseShapeStaysBehindLetsGoWhereItIs) {
  const CPPointF finish = End(1);
  // The second shape is left out of the selection on purpose. The connector is dragged along with
  // the first shape, so end 1 cannot both move and stay on its site: it is released and keeps its
  // old point.
  Select(objects[0]);
  Select(conn);
  DragBody({150, 150}, {180, 170});
  EXPECT_EQ(Glued(0), 1);
  EXPECT_EQ(Glued(1), 0);
  ExpectPoint(End(1), finish);  // disconnected where its shape is
  doc->Undo();
  EXPECT_EQ(Glued(1), 1);

  // Letting an end go keeps it in place.
  const CPPointF before = End(0);
  c->Connector()->Disconnect(0);
  ExpectPoint(End(0), before);
  // Moving the former partner proves that the end is really free; a glue left behind would pull it
  // along.
  objects[0]->SetBounds({0, 0, 50, 50});
  ExpectPoint(End(0), before);
}

// The tool's host: a drop over the second shape snaps to that shape's sites.
struct SitesHost final : IPTrackHost {
  IPCoordsMapping* GetCoordsMapping() override { return nullptr; }
  // Offers the connection sites of the one configured shape when the point is inside its bounds,
  // and null otherwise or when no shape is set. Detach passes the reference on to the caller
  // instead of dropping it on return.
  IConnectionSites* HitTestAt(CPPointF& p) override {
    ++asked;
    if (!shape || !shape->GetBounds().Contains(p)) return nullptr;
    ComRef<IConnectionSites> sites;
    sites.Attach(shape->ClientDrawing());
    return sites.Detach();
  }
  void DrawConnectionSites(IConnectionSites* s) override { drawn += s ? 1 : 0; }
  CPSlideObject* shape = nullptr;
  int asked = 0, drawn = 0;
};

TEST_F(Connected, EndDroppedOverAShapeGluesToItsNearestSite) {
  // Done directly on the connector and not through the selection, so it adds no undo step to the
  // two drags counted at the end.
  c->Connector()->Disconnect(1);
  SitesHost host;
  host.shape = objects[1];
  Select(conn);
  IPTrackObject* t = sel.GetTracker(&host);
  CPTrackEvent e = At(End(1).x, End(1).y);
  ASSERT_EQ(t->BeginTrack(e), 0);
  // (495, 352) is inside the shape's bounds of (400, 300, 500, 400), so the host answers with its
  // sites, but it is not exactly on the side. The end must therefore jump to the site and not stay
  // at the drop point.
  CPTrackEvent m = At(495, 352);  // near the right middle of the second shape
  t->TrackTo(m);
  t->DrawFeedback(nullptr);
  EXPECT_EQ(host.drawn, 1);
  CPTrackEvent end = At(495, 352);
  t->EndTrack(end);
  EXPECT_EQ(Glued(1), 1);
  std::int32_t site = -1;
  c->Connector()->GetConnectedSite(1, &site);
  float x = 0, y = 0;
  ComRef<IConnectionSites> sites;
  sites.Attach(objects[1]->ClientDrawing());
  sites->GetSite(site, &x, &y);
  ExpectPoint(End(1), {x, y});
  // The site chosen by the drag must agree with the shared nearest-site search, so the test needs
  // no fixed site number.
  EXPECT_EQ(drawing_utils::FindNearestConnectionSite(sites.get(), {495, 352}), site);
  // Dropped away from every shape it stays free at the drop point.
  t = sel.GetTracker(&host);
  e = At(End(1).x, End(1).y);
  t->BeginTrack(e);
  m = At(650, 450);
  t->TrackTo(m);
  // The end is expected at the point of the last TrackTo, (650, 450), and not at the earlier drop
  // point with which this reused event was built.
  t->EndTrack(end);
  EXPECT_EQ(Glued(1), 0);
  ExpectPoint(End(1), {650, 450});
  EXPECT_EQ(UndoCount(), 2);
}

TEST_F(Arrange, ConnectorLeadingADragHandsEveryStepOn) {
  // A free straight connector leads; the third shape follows. The pointer stands still for one step.
  sel.ClearObjectSelection(0);
  CPSlideObject* conn = Select(Add(32, {500, 300, 600, 400}));
  Select(objects[2]);
  doc->UndoHistory().Clear();
  IPTrackObject* t = sel.GetTracker(nullptr);
  ASSERT_TRUE(t);
  CPTrackEvent e = At(550, 350);
  ASSERT_EQ(t->BeginTrack(e), 0);
  // The pointer goes 10, then 0, then 10 in both directions, 20 in total. Repeating the earlier
  // step while the pointer stands still would push the third shape beyond its expected (320, 40,
  // 420, 80).
  for (CPPointF p : {CPPointF{560, 360}, CPPointF{560, 360}, CPPointF{570, 370}}) {
    CPTrackEvent m = At(p.x, p.y);
    t->TrackTo(m);
  }
  CPTrackEvent end = At(570, 370);
  t->EndTrack(end);
  ExpectRect(conn->GetBounds(), {520, 320, 620, 420});
  ExpectRect(objects[2]->GetBounds(), {320, 40, 420, 80});
  EXPECT_EQ(UndoCount(), 1);
}

TEST_F(Arrange, AlignmentsAreOneStepEach) {
  // The union of the three is (0, 0, 400, 200).
  struct Case {
    std::int32_t mode;
    std::vector<CPRectF> expected;
  };
  // Sizes are kept and only positions change. For kCentre the union's middle is x = 200, so the 50
  // wide second object spans 175 to 225; for kMiddle it is y = 100, so the 40 high third object
  // spans 80 to 120.
  const Case cases[] = {
      {align_mode::kLeft, {{0, 0, 100, 50}, {0, 100, 50, 200}, {0, 20, 100, 60}}},
      {align_mode::kCentre, {{150, 0, 250, 50}, {175, 100, 225, 200}, {150, 20, 250, 60}}},
      {align_mode::kRight, {{300, 0, 400, 50}, {350, 100, 400, 200}, {300, 20, 400, 60}}},
      {align_mode::kTop, {{0, 0, 100, 50}, {150, 0, 200, 100}, {300, 0, 400, 40}}},
      {align_mode::kMiddle, {{0, 75, 100, 125}, {150, 50, 200, 150}, {300, 80, 400, 120}}},
      {align_mode::kBottom, {{0, 150, 100, 200}, {150, 100, 200, 200}, {300, 160, 400, 200}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    sel.AlignObjects(c.mode, true);
    ExpectAt(c.expected);
    EXPECT_EQ(UndoCount(), 1);
    doc->Undo();
    ExpectStart();
    doc->Redo();
    ExpectAt(c.expected);
    doc->Undo();
    // Every case has to begin from the starting bounds with an empty history, or its count of 1
    // would not hold.
    doc->UndoHistory().Clear();
  }
  // Against the page of the first selected slide instead.
  sel.SetAlignToSlide(true);
  sel.AlignObjects(align_mode::kRight, false);
  // The right edge is now the slide's, at x = 720, instead of the union's 400; the vertical
  // positions stay as they were.
  ExpectAt({{620, 0, 720, 50}, {670, 100, 720, 200}, {620, 20, 720, 60}});
  CPRectF all;
  sel.GetObjectsBounds(all);
  ExpectRect(all, {620, 0, 720, 200});
  EXPECT_EQ(sel.GetFirstObjectWidth(), 100);
  EXPECT_EQ(sel.GetFirstObjectHeight(), 50);
}

TEST_F(Arrange, FlippedObjectsAlignAndScaleByTheirSpan) {
  // Flipping swaps the stored sides of the third object: (400, 20, 300, 60).
  objects[2]->Flip(true);
  ExpectRect(objects[2]->GetBounds(), {400, 20, 300, 60});
  CPRectF all;
  sel.GetObjectsBounds(all);
  ExpectRect(all, {0, 0, 400, 200});
  struct Case {
    std::int32_t mode;
    CPRectF expected;  // the third object's bounds afterwards, still flipped
  };
  // Alignment has to use the lower and higher of the two stored sides. For kLeft the span 300 to
  // 400 moves to 0 to 100, stored as left 100 and right 0; using the stored left as it is would
  // put the object outside the union.
  const Case cases[] = {
      {align_mode::kLeft, {100, 20, 0, 60}},
      {align_mode::kCentre, {250, 20, 150, 60}},
      {align_mode::kRight, {400, 20, 300, 60}},
      {align_mode::kTop, {400, 0, 300, 40}},
      {align_mode::kBottom, {400, 160, 300, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    sel.AlignObjects(c.mode, false);
    ExpectRect(objects[2]->GetBounds(), c.expected);
    doc->Undo();
    ExpectRect(objects[2]->GetBounds(), {400, 20, 300, 60});
  }
  // The width goes from 100 to 50 with the lower side kept at 300, which shows only after
  // normalizing because the result is still stored flipped.
  sel.ScaleObjectsWidth(50, true);
  CPRectF b = objects[2]->GetBounds();
  EXPECT_GT(b.left, b.right);  // still flipped
  b.Normalize();
  ExpectRect(b, {300, 20, 350, 60});
}

TEST_F(Arrange, NudgeRotateFlipAndSizeAreOneStepEach) {
  sel.NudgeObjects(5, true, true);
  ExpectAt({{5, 0, 105, 50}, {155, 100, 205, 200}, {305, 20, 405, 60}});
  sel.NudgeObjects(-5, false, true);
  ExpectAt({{5, -5, 105, 45}, {155, 95, 205, 195}, {305, 15, 405, 55}});
  // Starting from 300 makes the following turn by 90 pass 360, which shows that angles are added
  // without wrapping.
  objects[0]->SetRotationUndoable(300);
  sel.RotateObjectsBy(90, true);
  EXPECT_EQ(objects[0]->GetRotation(), 390.0f);  // not brought back into 0..360
  EXPECT_EQ(objects[1]->GetRotation(), 90.0f);
  sel.FlipObjects(true, true);
  EXPECT_EQ(objects[1]->GetRotation(), -90.0f);
  // Rotation is kept apart from the bounds, so the flip swaps the nudged sides 305 and 405 as if
  // the object were not turned.
  ExpectRect(objects[2]->GetBounds(), {405, 15, 305, 55});
  sel.ScaleObjectsWidth(50, true);
  EXPECT_NEAR(std::fabs(objects[2]->GetBounds().right - objects[2]->GetBounds().left), 50, 1e-3);
  EXPECT_EQ(UndoCount(), 6);  // two nudges, one own rotation, rotate, flip, scale
  for (int i = 0; i < 6; ++i) doc->Undo();
  ExpectStart();
  for (auto* o : objects) EXPECT_EQ(o->GetRotation(), 0.0f);
}

TEST_F(Arrange, LineRuleOfOneObjectDoesNotReachTheNext) {
  // The first object is unfilled with a shadow of type 5; the second is filled, without shadow.
  ComRef<IAttributeSet> first(objects[0]->GetProperties()), second(objects[1]->GetProperties());
  // These values are written straight into the property sets and leave no undo step. They make the
  // first object meet the rule that turns property 508 on, while the second does not.
  first->SetValue(443, 0);
  first->SetValue(512, 5);
  first->SetValue(508, 0);
  second->SetValue(443, 1);
  second->SetValue(508, 0);
  sel.SelectObject(objects[2], select_flags::kRemove);
  ComRef<IAttributeSet> given;
  ASSERT_EQ(given.CreateInstance(drawing::CLSID_AttributeSet), S_OK);
  given->SetValue(385, 0x000000FF);  // a fill colour, neither shadow 5 nor unfilled
  sel.ApplyAttributes(given.get(), true);
  given.Detach();  // the selection took the reference
  // Both objects receive the colour, but 508 becomes 1 just on the first. The decision must be
  // made afresh for each object; carrying it over from the first would turn 508 on for the second
  // too.
  EXPECT_EQ(Property(objects[0], 508), 1);
  EXPECT_EQ(Property(objects[1], 508), 0);
  EXPECT_EQ(Property(objects[0], 385), 0x000000FF);
  EXPECT_EQ(Property(objects[1], 385), 0x000000FF);
  EXPECT_EQ(UndoCount(), 1);
  doc->Undo();
  EXPECT_EQ(Property(objects[0], 508), 0);
  EXPECT_NE(Property(objects[1], 385), 0x000000FF);
}

TEST_F(Arrange, ShadowsNudgeAndToggle) {
  sel.NudgeShadows(0.0f, shadow_direction::kDown, true);  // nothing at all
  EXPECT_EQ(Property(objects[0], 574), -99);
  EXPECT_EQ(UndoCount(), 0);
  ComRef<IAttributeSet> set(objects[1]->GetProperties());
  // Offsets are floats kept as their bit pattern in a 32-bit integer property, hence the bit_cast
  // on writing and reading.
  set->SetValue(518, std::bit_cast<std::int32_t>(2.0f));
  set->SetValue(520, std::bit_cast<std::int32_t>(4.0f));
  sel.NudgeShadows(1.0f, shadow_direction::kDown, true);
  // An object with no shadow offset yet gets property 574 set to 1 and counts from 0, so its
  // offset becomes 1.
  EXPECT_EQ(Property(objects[0], 574), 1);
  EXPECT_EQ(std::bit_cast<float>(Property(objects[0], 518)), 1.0f);
  EXPECT_EQ(Property(objects[0], 520), -99);  // no second offset to follow
  EXPECT_EQ(std::bit_cast<float>(Property(objects[1], 518)), 3.0f);
  // The second offset keeps its proportion to the first: it was twice as large at 2 and 4, and is
  // again at 3 and 6.
  EXPECT_EQ(std::bit_cast<float>(Property(objects[1], 520)), 6.0f);
  sel.NudgeShadows(1.0f, shadow_direction::kLeft, true);
  EXPECT_EQ(std::bit_cast<float>(Property(objects[2], 517)), -1.0f);
  EXPECT_EQ(UndoCount(), 2);

  // Sets a value that is neither 0 nor 1 to show that toggling leaves it alone, while the first
  // object goes from 1 to 0 and back.
  ComRef<IAttributeSet>(objects[2]->GetProperties())->SetValue(574, -1);
  sel.ToggleShadows(true);
  EXPECT_EQ(Property(objects[0], 574), 0);
  EXPECT_EQ(Property(objects[2], 574), -1);
  sel.ToggleShadows(true);
  EXPECT_EQ(Property(objects[0], 574), 1);
  EXPECT_EQ(UndoCount(), 4);
  for (int i = 0; i < 4; ++i) doc->Undo();
  // Undoing removes the property again instead of leaving a 0 behind, and the second object
  // returns to the offset written directly before the nudges.
  EXPECT_EQ(Property(objects[0], 574), -99);
  EXPECT_EQ(std::bit_cast<float>(Property(objects[1], 518)), 2.0f);
}

TEST_F(Arrange, TextCommands) {
  // Notes which objects the document is asked to start editing; for this hint the event's
  // parameter carries the object pointer.
  struct Recorder : IPDocObserver {
    void OnDocEvent(void*, std::uint32_t h, std::uintptr_t p) override {
      if (h == hint::kStartTextEdit) started.push_back(reinterpret_cast<CPSlideObject*>(p));
    }
    void SetSite(IPSObserver*) override {}
    std::int32_t* GetIdSlot() override { return &id; }
    std::int32_t id = 0;
    std::vector<CPSlideObject*> started;
  } recorder;
  doc->AddObserver(&recorder);
  framework::CCmdUI ui(selection_commands::kEditText);
  ui.DoUpdate(sel, true);
  EXPECT_FALSE(ui.Enabled());  // a plain shape holds no text yet
  auto add = framework::CmdMsg::Command(selection_commands::kAddText);
  EXPECT_TRUE(sel.OnCmdMsg(add));
  EXPECT_TRUE(dynamic_cast<CPTextObject*>(objects[0]->CurrentContent()));
  framework::CCmdUI again(selection_commands::kEditText);
  again.DoUpdate(sel, true);
  EXPECT_TRUE(again.Enabled());
  auto edit = framework::CmdMsg::Command(selection_commands::kEditText);
  EXPECT_TRUE(sel.OnCmdMsg(edit));
  // Two entries are expected because adding text also starts an edit, and the edit command then
  // starts another, both on the first selected object.
  EXPECT_EQ(recorder.started, (std::vector<CPSlideObject*>{objects[0], objects[0]}));
  // The recorder is a local and the document outlives it, so it must be removed before the test
  // returns. The checks above are EXPECTs, which do not leave the function early.
  doc->RemoveObserver(&recorder);
}

}  // namespace
