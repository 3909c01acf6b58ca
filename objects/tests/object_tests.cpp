/*
 * Exercises slide objects on a live document: id allocation, the kinds the factories make, tracker
 * drags, edits, grouping, insert commands and the size reported to a show. A typical test makes a
 * change, compares bounds or drawing order, then runs Undo and Redo and compares again. Tests keep
 * raw pointers while the slide holds the references, so a pointer is taken before its reference is
 * moved away. Insert services, message boxes, the text body class and the mapping resolver are
 * installed globally and have to be put back before a test ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "document/CPDoc.h"
#include "document/CPUndoCommandData.h"
#include "document/IPInsertServices.h"
#include "objects/CPShowHost.h"
#include "platform/base/UiServices.h"
#include "objects/CPBaseObject.h"
#include "objects/CPContentKinds.h"
#include "objects/CPObjectFactory.h"
#include "objects/CPSlideObject.h"
#include "objects/tests/SlideFixture.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "platform/drawing/presets/PresetGeometrySource.h"
#include "text/CPText.h"

namespace {

struct Fixture : SlideFixture {};

void ExpectRect(const CPRectF& r, float l, float t, float rt, float b) {
  EXPECT_NEAR(r.left, l, 1e-3);
  EXPECT_NEAR(r.top, t, 1e-3);
  EXPECT_NEAR(r.right, rt, 1e-3);
  EXPECT_NEAR(r.bottom, b, 1e-3);
}

// One drag through the object's tracker: begin at a handle's point, move to `to`, end.
void Drag(CPSlideObject* o, std::int32_t handle, CPPointF from, CPPointF to, std::uint32_t keys = 0) {
  IPTrackObject* t = o->GetTracker(nullptr, 0);
  CPTrackEvent e;
  e.x = from.x, e.y = from.y, e.handle = handle, e.keys = keys;
  t->BeginTrack(e);
  CPTrackEvent m;
  m.x = to.x, m.y = to.y, m.keys = keys;
  t->TrackTo(m);
  // The end event carries no point; the position given to the last TrackTo is the one that counts.
  CPTrackEvent end;
  t->EndTrack(end);
}

TEST_F(Fixture, ObjectIdsEmbedTheSlideIdAndStayUnique) {
  CPNormalObjectFactory f;
  // The slide's id fills the upper 16 bits and the counter the lower 16, so the first object of
  // slide 1 gets 0x10001.
  EXPECT_EQ(f.MakeId(slide), (1 << 16) + 1);
  EXPECT_EQ(f.MakeId(slide), (1 << 16) + 2);
  f.SetIdCounter(32);
  // The counter holds the last number given out, so after 32 the next is 33.
  EXPECT_EQ(f.MakeId(slide), (1 << 16) + 33);
  // The top bit of the slide id stays the top bit of the result, and its low part 3 moves to bit
  // 16, which gives 0x80030005.
  EXPECT_EQ(CPObjectFactory::ComposeId(static_cast<std::int32_t>(0x80000003u), 5),
            static_cast<std::int32_t>(0x80030005u));

  // The counter wraps within 1..0xFFFF and skips ids the slide holds.
  CPObjectFactory* own = slide->Factory();
  own->SetIdCounter(0xFFFF);
  CPSlideObject* first = Add(1, {0, 0, 10, 10});
  EXPECT_EQ(first->GetClientId(), (1 << 16) + 1);
  // The counter wraps to 1 again, but the first object still holds that number, so the second
  // object gets 2.
  own->SetIdCounter(0xFFFF);
  CPSlideObject* second = Add(1, {0, 0, 10, 10});
  EXPECT_EQ(second->GetClientId(), (1 << 16) + 2);
}

TEST_F(Fixture, IdsThroughManyCreationsAndAFullSlide) {
  // 70 000 creations and deletions with few alive: every live id is distinct and accepted.
  std::set<std::int32_t> alive;
  std::vector<CPSlideObject*> objects;
  // 70 000 is more than the 65 535 numbers available, so the counter has to wrap during the loop.
  for (int i = 0; i < 70000; ++i) {
    CPRef<CPSlideObject> o;
    slide->CreateObject(o, 1, 0);
    ASSERT_TRUE(o);
    CPSlideObject* raw = o.get();
    ASSERT_TRUE(alive.insert(raw->GetClientId()).second);
    ASSERT_TRUE(slide->UpdateObjectMap(std::move(o), -1));
    objects.push_back(raw);
    if (objects.size() > 3) {
      // The id is read before the detach, since the slide's reference may be the last one that
      // keeps the object alive.
      alive.erase(objects.front()->GetClientId());
      slide->DetachObject(objects.front());
      objects.erase(objects.begin());
    }
  }
  // With 65 535 ids in use the factory makes nothing.
  CPNormalObjectFactory f;
  CPRef<CPSlide> otherSlide = doc->CreateSlide();
  CPSlide* other = otherSlide.get();
  ASSERT_TRUE(other);
  for (std::int32_t c = 1; c <= 0xFFFF; ++c) {
    auto o = CPRef<CPSlideObject>::Adopt(new CPSlideObject);
    // Ids are composed by hand and registered directly, which fills the slide without moving the
    // counter of f.
    o->SetClientIdCache(CPObjectFactory::ComposeId(other->GetId(), c));
    other->RegisterObject(std::move(o));
  }
  // f has given out nothing yet, so the refusal comes from the ids the slide holds. 0 is the
  // failure value, and CreateObject then leaves the reference null.
  EXPECT_EQ(f.MakeId(other), 0);
  CPRef<CPSlideObject> none;
  other->CreateObject(none, 1, 0);
  EXPECT_FALSE(none);
}

TEST_F(Fixture, FactoryKindsByShapeType) {
  struct Case {
    std::int32_t type, variant;
    bool line, connector, art, text, group;
    std::int32_t shapeType;
  };
  // A shapeType of -2 means that the client value is not checked. Type 20 shows why the variant
  // matters: 0 makes a line object, while 1 and 0x80000001 make none of the special kinds.
  const Case cases[] = {
      {20, 0, true, false, false, false, false, 20},  {20, 1, false, false, false, false, false, -2},
      {20, static_cast<std::int32_t>(0x80000001u), false, false, false, false, false, 20},
      {24, 0, false, false, true, false, false, 24},  {150, 0, false, false, true, false, false, 150},
      {32, 0, false, true, false, false, false, -2},  {202, 0, false, false, false, true, false, 202},
      {203, 0, false, false, false, false, true, -2}, {5, 0, false, false, false, false, false, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    CPRef<CPSlideObject> o;
    slide->CreateObject(o, c.type, c.variant);
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->IsValid());
    CPBaseObject* content = o->CurrentContent();
    EXPECT_EQ(dynamic_cast<CPLineObject*>(content) != nullptr, c.line);
    EXPECT_EQ(dynamic_cast<CPConnectorObject*>(content) != nullptr, c.connector);
    EXPECT_EQ(dynamic_cast<CPTextArtObject*>(content) != nullptr, c.art);
    EXPECT_EQ(dynamic_cast<CPTextObject*>(content) != nullptr, c.text);
    EXPECT_EQ(o->IsGroup(), c.group);
    if (c.shapeType != -2) {
      EXPECT_EQ(o->GetClientValue(), c.shapeType);
    }
  }
  // A line drawing answers the free-form face; the general drawing of variant 0x80000001 does not.
  CPRef<CPSlideObject> freeForm;
  slide->CreateObject(freeForm, 20, 1);
  ComRef<ICurve> curve;
  EXPECT_EQ(curve.Attach(freeForm->ClientDrawing()), S_OK);
  // The import factory's text box is a rectangle.
  CPImportObjectFactory import;
  CPRef<CPSlideObject> box;
  import.CreateShapeObject(box, slide->ObjectSite(), 202, 0, -1);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->GetClientValue(), 1);
  // Placeholders: anchor middle for types 1 and 3 only.
  for (std::int32_t type : {1, 2, 3}) {
    CPRef<CPSlideObject> ph;
    slide->Factory()->CreateShapeObject(ph, slide->ObjectSite(), 1, 0, type);
    ASSERT_TRUE(ph);
    EXPECT_TRUE(ph->IsPlaceholder());
    std::int32_t anchor = 0;
    // For type 2 the lookup itself fails: property 135 is absent and not merely set to another
    // anchor.
    EXPECT_EQ(ph->Attributes()->Lookup(135, 0, &anchor) == S_OK, type != 2) << type;
  }
}

TEST_F(Fixture, TrackedPointsSnapToTheDocumentsGrid) {
  const auto page = doc->Settings().PageSetup();
  // Grid lines run through the page centre. With both sides multiples of 20 the centre is a
  // multiple of 10, so the lines fall on round tens and the expected values below hold.
  ASSERT_EQ(page.GetWidth() % 20, 0);
  ASSERT_EQ(page.GetHeight() % 20, 0);
  doc->Settings().SetSnapToGrid(true);
  doc->Settings().SetGridSpacing(10);  // lines through the page centre, every 10 points
  CPSlideObject* o = Add(1, {100, 100, 300, 200});
  // A pull of 13 by 17 comes out as 10 by 20 on the grid. The same pull with the grid off further
  // down gives the plain 113 and 117.
  Drag(o, hit::kBody, {150, 110}, {163, 127}, 0);
  ExpectRect(o->GetBounds(), 110, 120, 310, 220);
  doc->Settings().SetSnapToGrid(false);
  o->SetBoundsAndRotation({100, 100, 300, 200}, 0);
  Drag(o, hit::kBody, {150, 110}, {163, 127}, 0);
  ExpectRect(o->GetBounds(), 113, 117, 313, 217);
}

TEST_F(Fixture, TrackerMovesResizesRotatesAsOneUndoStep) {
  CPSlideObject* o = Add(1, {100, 100, 300, 200});
  struct Case {
    std::int32_t handle;
    CPPointF to;
    std::uint32_t keys;
    CPRectF expected;
  };
  // Handles 0 to 3 are the corners clockwise from the top left, and 4 to 7 the top, right, bottom
  // and left sides, which ignore the other axis. With Shift the larger factor wins: (500,220) asks
  // for 400/200 = 2 across and 1.2 down, so the height becomes 200. In the next case 300/100 = 3
  // wins and the width becomes 600. With Control a pull of 20 at one corner moves the opposite
  // corner by -20.
  const Case cases[] = {
      {hit::kBody, {160, 130}, 0, {110, 120, 310, 220}},
      {0, {90, 80}, 0, {90, 80, 300, 200}},
      {1, {320, 90}, 0, {100, 90, 320, 200}},
      {2, {350, 260}, 0, {100, 100, 350, 260}},
      {3, {80, 210}, 0, {80, 100, 300, 210}},
      {4, {150, 50}, 0, {100, 50, 300, 200}},
      {5, {400, 150}, 0, {100, 100, 400, 200}},
      {6, {150, 250}, 0, {100, 100, 300, 250}},
      {7, {20, 150}, 0, {20, 100, 300, 200}},
      {2, {500, 220}, track_keys::kShift, {100, 100, 500, 300}},    // width wins: height follows 2:1
      {2, {320, 400}, track_keys::kShift, {100, 100, 700, 400}},    // height wins
      {2, {320, 220}, track_keys::kControl, {80, 80, 320, 220}},     // mirrored about the centre
      {5, {50, 150}, 0, {100, 100, 50, 200}},                        // dragged past: reversed bounds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handle);
    o->SetBoundsAndRotation({100, 100, 300, 200}, 0);
    // Every case starts from the same bounds and an empty history, so the count of 1 below belongs
    // to the drag alone.
    doc->UndoHistory().Clear();
    CPPointF pts[9];
    o->CurrentContent()->GetHandlePoints(pts);
    // A body drag may start at an inner point, and only the difference counts: (150,110) to
    // (160,130) moves by 10 and 20. A handle drag starts on the handle itself.
    const CPPointF from = c.handle == hit::kBody ? CPPointF{150, 110} : pts[c.handle];
    Drag(o, c.handle, from, c.to, c.keys);
    const CPRectF now = o->GetBounds();
    ExpectRect(now, c.expected.left, c.expected.top, c.expected.right, c.expected.bottom);
    EXPECT_EQ(UndoCount(), 1);
    doc->Undo();
    ExpectRect(o->GetBounds(), 100, 100, 300, 200);
    doc->Redo();
    ExpectRect(o->GetBounds(), c.expected.left, c.expected.top, c.expected.right, c.expected.bottom);
  }
}

TEST_F(Fixture, TrackerRotationCancelAndShortDrag) {
  CPSlideObject* o = Add(1, {100, 100, 300, 200});
  IPTrackObject* t = o->GetTracker(nullptr, 0);
  // The rotation handle sits above the top middle; a quarter turn to the right of the centre.
  CPPointF pts[9];
  o->CurrentContent()->GetHandlePoints(pts);
  // The rectangle helper compares two points here: the rotation handle at (200,86), 14 above the
  // top middle at (200,100).
  ExpectRect(CPRectF(pts[8].x, pts[8].y, pts[4].x, pts[4].y), 200, 86, 200, 100);
  EXPECT_EQ(t->HitTest(pts[8]), hit::kRotation);
  EXPECT_EQ(t->HitTest({pts[8].x + 3.0f, pts[8].y}), hit::kMiss);  // exactly 3 away: no hit
  Drag(o, hit::kRotation, pts[8], {300, 150});
  EXPECT_NEAR(o->GetRotation(), 90.0f, 1e-3);
  // Rotation is kept apart from the bounds, so the rectangle stays the unrotated one after the
  // turn.
  ExpectRect(o->GetBounds(), 100, 100, 300, 200);
  EXPECT_EQ(UndoCount(), 1);
  doc->Undo();
  EXPECT_NEAR(o->GetRotation(), 0.0f, 1e-4);

  // A corner drag of a rotated object keeps the opposite corner on the slide.
  o->SetBoundsAndRotation({100, 100, 300, 200}, 30);
  o->CurrentContent()->GetHandlePoints(pts);
  // Rotation is about the centre, and a resize moves the centre. Without a matching shift of the
  // bounds the opposite corner would drift, so its place is noted before the drag.
  const CPPointF fixed = pts[0];
  Drag(o, 2, pts[2], {pts[2].x + 40, pts[2].y + 25});
  o->CurrentContent()->GetHandlePoints(pts);
  EXPECT_NEAR(pts[0].x, fixed.x, 1e-2);
  EXPECT_NEAR(pts[0].y, fixed.y, 1e-2);

  // Cancelling restores the start and records nothing; a drag under 1.0 changes nothing.
  o->SetBoundsAndRotation({100, 100, 300, 200}, 0);
  doc->UndoHistory().Clear();
  CPTrackEvent e;
  // Handle -1 names no handle, so BeginTrack has to find the part under the point. It finds the
  // body, as the following move by 110 and 60 shows.
  e.x = 150, e.y = 150, e.handle = -1;
  EXPECT_EQ(t->BeginTrack(e), 1);
  CPTrackEvent m;
  m.x = 260, m.y = 210;
  t->TrackTo(m);
  ExpectRect(o->GetBounds(), 210, 160, 410, 260);
  t->CancelTrack();
  ExpectRect(o->GetBounds(), 100, 100, 300, 200);
  // Each axis moves less than 1.0, though the straight distance is about 1.03, so the limit
  // applies to the axes and not to the distance.
  Drag(o, hit::kBody, {150, 150}, {150.5f, 150.9f});
  EXPECT_EQ(UndoCount(), 0);
  EXPECT_EQ(t->BeginTrack(e = CPTrackEvent{500, 500}), 2);  // nothing hit
}

TEST_F(Fixture, ContentEditsFlipMoveWidth) {
  CPSlideObject* o = Add(1, {100, 100, 300, 200});
  o->Flip(true);
  // A horizontal flip is stored as swapped left and right sides, so code that reads the bounds
  // must expect left > right.
  ExpectRect(o->GetBounds(), 300, 100, 100, 200);
  EXPECT_EQ(o->GetRotation(), 0.0f);
  o->MoveTo({10, 20});  // reversed: the right side goes to the point
  ExpectRect(o->GetBounds(), 210, 20, 10, 120);
  o->SetWidth(50, true);  // keeps the smaller x
  // The sides stay reversed: the right side keeps 10 and the left becomes 10 + 50.
  ExpectRect(o->GetBounds(), 60, 20, 10, 120);
  o->Flip(false);
  // A vertical flip equals a half turn together with a horizontal flip, which is why the rotation
  // reads 180 here.
  EXPECT_EQ(o->GetRotation(), 180.0f);
  o->FitToSlide();
  ExpectRect(o->GetBounds(), 0, 0, 720, 540);
  // The two flips, the move, the width and the fit are one step each, so five undos lead back to
  // the first bounds.
  EXPECT_EQ(UndoCount(), 5);
  for (int i = 0; i < 5; ++i) doc->Undo();
  ExpectRect(o->GetBounds(), 100, 100, 300, 200);
}

TEST_F(Fixture, PropertyUndoRestoresExactSets) {
  CPSlideObject* o = Add(1, {0, 0, 10, 10});
  std::int32_t v = 0;
  // Property 999 has to be absent at the start; otherwise the undo would only restore an older
  // value and would not show a removal.
  ASSERT_NE(o->Attributes()->Lookup(999, 0, &v), S_OK);
  o->SetPropertyUndoable(999, 7);
  o->SetTextAnchor(5);
  EXPECT_EQ(o->GetTextAnchor(), 1);
  doc->Undo();
  doc->Undo();
  EXPECT_NE(o->Attributes()->Lookup(999, 0, &v), S_OK);  // absent before: removed again
  EXPECT_EQ(o->GetTextAnchor(), 0);
  // Undo took back the anchor first and property 999 last, so a single Redo brings back 999.
  doc->Redo();
  EXPECT_EQ(o->Attributes()->Lookup(999, 0, &v), S_OK);
  EXPECT_EQ(v, 7);

  // Anchor values map to top, middle and bottom.
  for (auto [stored, anchor] : {std::pair{0, 0}, {3, 0}, {8, 0}, {2, 2}, {9, 2}, {1, 1}, {4, 1}, {42, 1}}) {
    // Values outside the listed ones, such as 42, fall to the middle anchor, as the 5 given above
    // did.
    o->Attributes()->SetValue(135, stored);
    EXPECT_EQ(o->GetTextAnchor(), anchor) << stored;
  }

  // Applying a set marks a fill change once, and only for fill properties.
  auto apply = [&](std::int32_t id, std::int32_t reserved) {
    // Clears the mark left by an earlier call, so each result speaks for its own property only.
    o->Attributes()->Remove(3007);
    ComRef<IAttributeSet> a;
    a.CreateInstance(drawing::CLSID_AttributeSet);
    a->SetValue(id, 1);
    ComRef<IAttributeSetEnum> ids;
    a->GetIds(com::IidOf<IAttributeSetEnum>(), reinterpret_cast<void**>(ids.Receive()));
    // The ids are fetched first because Detach hands the set's reference over and leaves a empty.
    // The enumerator is only lent.
    o->ApplyAttributes(reserved, a.Detach(), ids.get());
    return o->Attributes()->Lookup(3007, 0, &v) == S_OK;
  };
  EXPECT_TRUE(apply(385, 0));
  EXPECT_TRUE(apply(443, 0));
  EXPECT_FALSE(apply(448, 0));
  // The same fill property leaves no mark when the reserved argument is 1.
  EXPECT_FALSE(apply(385, 1));
}

TEST_F(Fixture, GroupUngroupAndTheirUndo) {
  std::vector<CPSlideObject*> objs;
  for (int i = 0; i < 6; ++i) objs.push_back(Add(1, {10.0f * i, 0, 10.0f * i + 5, 5}));
  auto members = CPRefPtr<CPSlideObjectCollection>(new CPSlideObjectCollection);
  // The members are added as 5, 1, 3 on purpose: the group takes them in drawing order 1, 3, 5, as
  // the order after the undo shows.
  for (int i : {5, 1, 3}) members->Add(CPRef<CPSlideObject>(objs[static_cast<std::size_t>(i)]));
  CPRef<CPSlideObject> group;
  slide->GroupObjects(group, *members);
  ASSERT_TRUE(group);
  // The collection passed in is changed by the call: three objects go in and one remains.
  EXPECT_EQ(members->GetCount(), 1);
  auto order = [&] {
    std::vector<CPSlideObject*> v;
    // The slide returns a reference that the caller owns. Adopt takes it over without adding
    // another, which would leak.
    auto c = CPRefPtr<CPSlideObjectCollection>::Adopt(slide->GetObjectsInDrawingOrder());
    for (std::int32_t i = 0; i < c->GetCount(); ++i) v.push_back(c->GetAt(i).get());
    return v;
  };
  const std::vector<CPSlideObject*> grouped{objs[0], objs[2], objs[4], group.get()};
  const std::vector<CPSlideObject*> after{objs[0], objs[2], objs[4], objs[1], objs[3], objs[5]};
  EXPECT_EQ(order(), grouped);
  EXPECT_EQ(group->GetBounds().left, 10.0f);
  // Members leave the drawing order but stay reachable by id while they are in the group.
  for (CPSlideObject* m : objs) EXPECT_EQ(slide->GetObjectById(m->GetClientId()), m);

  doc->Undo();  // the members land on top in group order
  EXPECT_EQ(order(), after);
  EXPECT_EQ(slide->GetObjectById(group->GetClientId()), nullptr);
  doc->Redo();
  // The comparison is by pointer, so Redo has to bring back the same group object and not an equal
  // new one.
  EXPECT_EQ(order(), grouped);

  auto out = CPRefPtr<CPSlideObjectCollection>::Adopt(slide->UngroupObject(group.get()));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->GetCount(), 3);
  EXPECT_EQ(order(), after);
  // A member keeps its slide coordinates through grouping, undo, redo and ungrouping.
  ExpectRect(objs[3]->GetBounds(), 30, 0, 35, 5);
  doc->Undo();
  EXPECT_EQ(order(), grouped);
  EXPECT_EQ(slide->UngroupObject(objs[0]), nullptr);  // not a group
}

TEST_F(Fixture, InsertionUndoAndRefusedPicture) {
  CPRef<CPSlideObject> o;
  slide->CreateObjectWithBounds(o, 1, nullptr, 0);
  CPSlideObject* raw = o.get();
  slide->AddObjectUndoable(std::move(o));
  EXPECT_EQ(slide->ObjectCount(), 1u);
  // The map refuses an object it already holds, so a second registration cannot put it in the
  // drawing order twice.
  EXPECT_FALSE(slide->UpdateObjectMap(CPRef<CPSlideObject>(raw), -1));  // the same object twice
  doc->Undo();
  EXPECT_EQ(slide->ObjectCount(), 0u);
  ASSERT_FALSE(selection.calls.empty());
  EXPECT_EQ(selection.calls.back(), std::make_pair(raw, 8u));
  doc->Redo();
  // Redo puts back the same object under its old id, so later steps that refer to either still
  // match.
  EXPECT_EQ(slide->GetObjectById(raw->GetClientId()), raw);

  // A file the picture store refuses inserts nothing and records nothing.
  const auto path = std::filesystem::temp_directory_path() / "vl_refused_picture.png";
  { std::FILE* f = std::fopen(path.c_str(), "wb"); std::fputs("not a picture", f); std::fclose(f); }
  doc->UndoHistory().Clear();
  CPRef<CPSlideObject> pic;
  slide->InsertPictureFromFile(pic, path, false);
  EXPECT_FALSE(pic);
  EXPECT_EQ(UndoCount(), 0);
  EXPECT_EQ(slide->ObjectCount(), 1u);
  std::filesystem::remove(path);
}

TEST_F(Fixture, SlideSinkPacksAndUnpacksBooleans) {
  IClientObjectSink* sink = slide->Sink();
  ComRef<IAttributeSet> a;
  a.CreateInstance(drawing::CLSID_AttributeSet);
  a->SetValue(443, 1);
  a->SetValue(508, 0);
  sink->OnAttributeEvent(2, a.get());
  std::int32_t v = 0;
  EXPECT_EQ(a->Lookup(447, 0, &v), S_OK);
  // Property 443 lies four below 447, so it takes bit 4 for the value and bit 20 to say that it is
  // set: 0x10 | 0x100000. Property 508 lies three below 511 and is 0, so only its bit 19 appears:
  // 0x80000.
  EXPECT_EQ(v, 0x00100010);
  EXPECT_EQ(a->Lookup(511, 0, &v), S_OK);
  EXPECT_EQ(v, 0x00080000);
  EXPECT_NE(a->Lookup(443, 0, &v), S_OK);
  // Event 8 is the reverse of event 2. Each removes the form it has converted, so the single and
  // the packed values do not stand side by side.
  sink->OnAttributeEvent(8, a.get());
  EXPECT_EQ(a->Lookup(443, 0, &v), S_OK);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(a->Lookup(508, 0, &v), S_OK);
  EXPECT_EQ(v, 0);
  EXPECT_NE(a->Lookup(447, 0, &v), S_OK);
  EXPECT_NE(a->Lookup(511, 0, &v), S_OK);
  // Fill on in the slide's set: the slide stops following the master's background.
  sink->OnAttributeEvent(4, a.get());
  EXPECT_EQ(slide->GetFlags() & CPSlide::kFollowBackground, 0u);
  std::uint32_t out = 0;
  // The missing output pointer is what is refused here; the next call differs in giving one, and
  // in its colour.
  EXPECT_EQ(sink->ResolveColor(0, 0, 0, nullptr), E_INVALIDARG);
  EXPECT_EQ(sink->ResolveColor(0, 0, 0xFE123456u, &out), S_OK);
}

// A site standing in for a master: it opens one update command and keeps it.
struct MasterSite : IPObjectSite {
  CPSlide* slide;
  // The site keeps its own reference for its whole life, so the test can look into the command
  // after the object has closed it.
  CPRefPtr<CPUpdateCommand> command = CPRefPtr<CPUpdateCommand>::Adopt(CPUpdateCommand::Create(1, 1));
  int opened = 0, closed = 0;
  explicit MasterSite(CPSlide* s) : slide(s) {}
  std::int32_t RemoveObject(CPSlideObject*) override { return 0; }
  bool AddObject(CPSlideObject*, std::int32_t) override { return false; }
  CPSlide* GetSlide() override { return slide; }
  CPDoc* GetDocument() override { return slide->GetDocument(); }
  bool ActivatePlaceholder(CPSlideObject*, std::int32_t, std::int32_t) override { return false; }
  CPUpdateCommand* GetUpdateCommand(std::int32_t request, CPSlideObject*) override {
    // Request 2 closes and returns null, so the caller has nothing to release. Other requests hand
    // out the command with a reference added for the caller.
    if (request == 2) {
      ++closed;
      return nullptr;
    }
    ++opened;
    command->AddRefCount();
    return command.get();
  }
};

TEST_F(Fixture, MasterTitleMovesCombineIntoOneMatrix) {
  CPSlideObject* o = Add(1, {100, 100, 300, 200});
  MasterSite site(slide);
  o->SetSite(&site);
  o->SetPlaceholderType(1);
  o->SetBoundsUndoable({120, 100, 320, 200});
  o->SetBoundsUndoable({120, 100, 520, 300});
  auto* m = dynamic_cast<CPUpdateData_Matrix*>(site.command->GetData(update_key::kMasterTitleMatrix));
  ASSERT_TRUE(m);
  // Both edits have to combine into one mapping of the first bounds: x' = 2x - 80 takes 100 to 120
  // and 300 to 520, and y' = 2y - 100 takes 200 to 300.
  CPRectF r(100, 100, 300, 200);
  m->ApplyToBounds(r);
  ExpectRect(r, 120, 100, 520, 300);
  o->SetPlaceholderType(14);  // not a master placeholder: opened and closed, nothing stored
  // A fresh command keeps the title matrix stored above out of the next check.
  site.command = CPRefPtr<CPUpdateCommand>::Adopt(CPUpdateCommand::Create(1, 1));
  o->SetBoundsUndoable({0, 0, 10, 10});
  EXPECT_FALSE(site.command->HasData(14));
  // Three bounds edits give three openings, and each must be matched by one closing, even where
  // nothing is stored.
  EXPECT_EQ(site.opened, 3);
  EXPECT_EQ(site.closed, 3);
  // The site lives on this function's stack while the object lives on in the slide, so the slide's
  // own site must be back before the return.
  o->SetSite(slide->ObjectSite());
}

TEST(CursorRow, ClampedAndByAngle) {
  // Rounding can push a cosine slightly above 1, where an arc cosine has no result; the value is
  // clamped and gives row 0.
  EXPECT_EQ(CPBaseObject::CursorRow(1.0000001f, 0), 0);
  // 0.785 is about 45 degrees. A positive sine gives row 3 and a negative one row 1, so the sign
  // tells the two diagonals apart.
  EXPECT_EQ(CPBaseObject::CursorRow(std::cos(0.785f), std::sin(0.785f)), 3);
  EXPECT_EQ(CPBaseObject::CursorRow(std::cos(0.785f), -std::sin(0.785f)), 1);
  EXPECT_EQ(CPBaseObject::CursorRow(0, 1), 2);
  EXPECT_EQ(CPBaseObject::CursorRow(std::nanf(""), 0), 0);
}

}  // namespace

namespace {

TEST_F(Fixture, TextBodiesAreTextModelBodiesRecordingOnTheDocument) {
  // The class has to be registered before EnsureText, which creates the body from it; the cast to
  // CPText below depends on this.
  RegisterTextBodyClass();
  CPSlideObject* box = Add(202, CPRectF{10, 10, 200, 60});
  ASSERT_TRUE(box->EnsureText());
  auto* body = dynamic_cast<CPText*>(box->GetText());
  ASSERT_NE(body, nullptr);
  EXPECT_FALSE(body->HasText());
  EXPECT_EQ(body->GetOwner()->GetDocument(), doc.get()) << "the object's site owns the body";

  // Counted after EnsureText, so the difference of one belongs to SetText alone.
  int before = UndoCount();
  body->SetText(u"Hello");
  EXPECT_TRUE(body->HasText());
  EXPECT_EQ(UndoCount(), before + 1);
  doc->Undo();
  EXPECT_EQ(body->GetText(), u"");

  IPTextBody* copy = box->GetText()->Clone();
  ASSERT_NE(copy, nullptr);
  // Clone returns a reference that the caller owns, so it has to be released here.
  copy->Release();
  // The body class is global; left in place it would change the text bodies of tests that run
  // later.
  SetTextBodyClass(nullptr);
}

}  // namespace

// ---- insert commands and the show face --------------------------------------------------------------

namespace {

// Answers the insert commands from preset fields and notes what it was asked. The answer starts as
// Cancelled, so a test that sets nothing inserts no object.
struct FakeInsertServices : IPInsertServices {
  std::filesystem::path image;
  InsertDialogResult answer = InsertDialogResult::Cancelled;
  CPInsertedItem item;
  std::vector<std::u16string> excluded;
  std::vector<CPCntrItem*> deleted;
  std::filesystem::path GetImageName() override { return image; }
  InsertDialogResult RunInsertObjectDialog(CPDoc&, const std::vector<std::u16string>& ex, CPInsertedItem& out) override {
    excluded = ex;
    out = item;
    return answer;
  }
  // Only notes the pointer and does not free the item, so a test that reaches this must delete the
  // item itself.
  void DeleteItem(CPCntrItem* i) override { deleted.push_back(i); }
  IPObjectActivationHost* GetActivationHost(CPSlide&) override { return nullptr; }
};

struct HintLog : IPDocObserver {
  std::vector<std::pair<std::uint32_t, std::uintptr_t>> hints;
  std::int32_t id = 0;
  void OnDocEvent(void*, std::uint32_t h, std::uintptr_t p) override { hints.emplace_back(h, p); }
  void SetSite(IPSObserver*) override {}
  std::int32_t* GetIdSlot() override { return &id; }
};

// A 24-bit bitmap file of the given size.
void WriteBmp(const std::filesystem::path& path, std::int32_t w, std::int32_t h) {
  // Bitmap rows are padded to a multiple of 4 bytes: 3 pixels take 9 bytes and are stored as 12.
  // The 54 is the 14-byte file header plus the 40-byte info header.
  const std::int32_t row = (w * 3 + 3) & ~3, size = 54 + row * h;
  std::vector<unsigned char> b(static_cast<std::size_t>(size), 0x80);
  auto put = [&](std::size_t at, std::uint32_t v, int n) {
    // Writes the lowest byte first, as the bitmap format requires, whatever the byte order of the
    // machine.
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  put(2, size, 4), put(6, 0, 4), put(10, 54, 4), put(14, 40, 4), put(18, w, 4), put(22, h, 4);
  // 2835 pixels per metre is about 72 per inch, so one pixel is one point.
  put(26, 1, 2), put(28, 24, 2), put(30, 0, 4), put(34, row * h, 4), put(38, 2835, 4), put(42, 2835, 4);
  put(46, 0, 4), put(50, 0, 4);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
}

// Installs the fake services, the hint log and the scripted message boxes for one test. The
// destructor has to take them all out again, because ui and log are members and the global hook
// and the document would otherwise keep pointers to dead objects. Its body runs before the members
// and the base go, so doc is still usable there.
struct InsertFixture : Fixture {
  FakeInsertServices ui;
  HintLog log;
  base::ScriptedMessageBoxHost* boxes = nullptr;
  InsertFixture() {
    insert_services::Install(&ui);
    doc->AddObserver(&log);
    auto host = std::make_unique<base::ScriptedMessageBoxHost>();
    // The raw pointer is taken before the host is moved away, and is good only while that host
    // stays installed.
    boxes = host.get();
    base::SetMessageBoxHost(std::move(host));
  }
  ~InsertFixture() override {
    insert_services::Install(nullptr);
    doc->RemoveObserver(&log);
    base::SetMessageBoxHost(base::MakeHeadlessMessageBoxHost());
  }
  // Gives null for an empty slide as well as for several objects, so an ASSERT_TRUE on it also
  // checks the count.
  CPSlideObject* Only() {
    auto all = CPRefPtr<CPSlideObjectCollection>::Adopt(slide->GetObjectsInDrawingOrder());
    return all->GetCount() == 1 ? all->GetAt(0).get() : nullptr;
  }
  // The last selection call must replace the selection with o, and the added hint for o must have
  // gone out exactly once; a second one would fail as well.
  bool Announced(CPSlideObject* o) {
    return !selection.calls.empty() && selection.calls.back() == std::make_pair(o, select_flags::kReplace) &&
           std::count(log.hints.begin(), log.hints.end(),
                      std::make_pair(hint::kObjectsAdded, reinterpret_cast<std::uintptr_t>(o))) == 1;
  }
};

}  // namespace

TEST_F(InsertFixture, PictureCommandScalesSelectsAndUndoes) {
  ui.image.clear();  // cancelled chooser
  EXPECT_TRUE(slide->OnCommand(insert_commands::kInsertPicture));
  EXPECT_EQ(slide->ObjectCount(), 0u);

  ui.image = std::filesystem::temp_directory_path() / "vl_insert_picture.bmp";
  WriteBmp(ui.image, 1000, 800);
  slide->OnCommand(insert_commands::kInsertPicture);
  // Removed before the checks, so a failing assertion leaves no file behind.
  std::filesystem::remove(ui.image);
  CPSlideObject* o = Only();
  ASSERT_TRUE(o);
  ExpectRect(o->GetBounds(), 100, 100, 100 + 487.5f, 100 + 390);  // min(570/1000, 390/800) = 0.4875
  EXPECT_TRUE(Announced(o));
  EXPECT_EQ(UndoCount(), 1);
  doc->Undo();
  EXPECT_EQ(slide->ObjectCount(), 0u);
}

TEST_F(InsertFixture, OleObjectInPointsAndItsFailures) {
  // Cancelled: nothing; the dialog is asked to leave out the viewer class.
  slide->OnCommand(insert_commands::kInsertOleObject);
  EXPECT_EQ(slide->ObjectCount(), 0u);
  EXPECT_EQ(ui.excluded, std::vector<std::u16string>{u"pdfqrv.TPdfActiveDoc"});

  // One inch square of HIMETRIC is 71 points (72 x 0.3937 truncated), not 96 screen pixels.
  auto* item = new CPCntrItem(doc.get());  // the object's content owns it from here
  item->LoadFromStorage(u"Package", {});
  ui.answer = InsertDialogResult::Created;
  // 2540 units of 0.01 mm are one inch on each side.
  ui.item = {item, 2540, 2540, false};
  slide->OnCommand(insert_commands::kInsertOleObject);
  CPSlideObject* o = Only();
  ASSERT_TRUE(o);
  ExpectRect(o->GetBounds(), 100, 100, 171, 171);
  ASSERT_TRUE(o->CurrentContent());
  EXPECT_EQ(o->CurrentContent()->GetOleItem(), item);
  EXPECT_TRUE(Announced(o));
  EXPECT_EQ(UndoCount(), 1);
  EXPECT_TRUE(boxes->shown.empty());
  doc->Undo();
  EXPECT_EQ(slide->ObjectCount(), 0u);

  // The dialog failed to create the item: the item is deleted, the message shown, nothing added.
  doc->UndoHistory().Clear();
  // A second item is needed because the first belongs to the object made above.
  item = new CPCntrItem(doc.get());
  ui.item.item = item;
  ui.answer = InsertDialogResult::Failed;
  slide->OnCommand(insert_commands::kInsertOleObject);
  EXPECT_EQ(slide->ObjectCount(), 0u);
  EXPECT_EQ(UndoCount(), 0);
  EXPECT_EQ(ui.deleted, std::vector<CPCntrItem*>{item});
  // The fake DeleteItem has only recorded the pointer, so the item is freed here, after the
  // comparison.
  delete item;
  EXPECT_EQ(boxes->shown.size(), 1u);

  EXPECT_EQ(insert_commands::HimetricToPoints(0), 0);
  EXPECT_EQ(insert_commands::HimetricToPoints(1000), 28);  // 28.346 truncated
}

TEST_F(InsertFixture, ChartCommandAddsAFrameAsOneStep) {
  slide->OnCommand(insert_commands::kInsertChart);
  CPSlideObject* o = Only();
  ASSERT_TRUE(o);
  ExpectRect(o->GetBounds(), 100, 100, 300, 300);
  EXPECT_TRUE(dynamic_cast<CPChartObject*>(o->CurrentContent()));
  EXPECT_TRUE(Announced(o));
  EXPECT_EQ(UndoCount(), 1);
}

namespace {
// Doubles and shifts slide points onto a show device.
struct DoublingMapping : IPCoordsMapping {
  // The offsets 7 and 3 move points but must not show up in a width or height.
  void SlideToDevice(const CPPointF& in, CPPointF& out) override { out = {in.x * 2 + 7, in.y * 2 + 3}; }
  void SlideToDeviceRect(const CPRectF& in, CPRectF& out) override {
    out = CPRectF(in.right * 2, in.top * 2, in.left * 2, in.bottom * 2);  // mirrored: left > right
  }
  void DeviceToSlideRect(const CPRectF& in, CPRectF& out) override {
    out = CPRectF(in.right / 2, in.top / 2, in.left / 2, in.bottom / 2);
  }
  void DeviceToSlide(const CPPointF& in, CPPointF& out) override { out = {(in.x - 7) / 2, (in.y - 3) / 2}; }
} g_mapping;
IPCoordsMapping* ResolveMapping(CPSlideShowWnd*) { return &g_mapping; }
}  // namespace

TEST_F(Fixture, ShowFaceMeasuresOnTheShowDevice) {
  CPSlideObject* o = Add(1, {10, 20, 60.7f, 45.2f});
  CPSSObject* face = o->GetSlideShowObject();
  EXPECT_EQ(face->GetWidth(), 0);  // not shown
  // ResolveMapping ignores its argument, so a non-null value is enough. It points to no window and
  // must not be dereferenced.
  auto* window = reinterpret_cast<CPSlideShowWnd*>(0x10);
  o->SetShowState(window);
  EXPECT_EQ(face->GetWidth(), 0);  // shown, but the show has no mapping to offer
  // The earlier resolver is kept because the setting is global and has to be restored at the end.
  const auto previous = show_host::SetMappingResolver(&ResolveMapping);
  CPRectF outer;
  // The size is measured on the drawing's outer bounds, which need not equal the object's bounds,
  // so the expected values are computed from them.
  o->ClientDrawing()->GetOuterBounds(&outer.left, &outer.top, &outer.right, &outer.bottom);
  // The mapping doubles and mirrors: an outer width of 50.7 would give -101.4, and so 101 after
  // taking the absolute value and truncating.
  EXPECT_EQ(face->GetWidth(), static_cast<std::int32_t>(2 * (outer.right - outer.left)));  // |l' - r'| truncated
  EXPECT_EQ(face->GetHeight(), static_cast<std::int32_t>(2 * (outer.bottom - outer.top)));
  o->ClearShowState(nullptr);
  // The resolver is still installed, so the 0 comes from the cleared show state and not from a
  // missing mapping.
  EXPECT_EQ(face->GetHeight(), 0);
  show_host::SetMappingResolver(previous);
}
