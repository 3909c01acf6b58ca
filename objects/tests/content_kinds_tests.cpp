/*
 * Exercises the content objects of lines, text boxes, text art and connectors: what a point hits,
 * which handles and menu items they offer, and how editing and dragging change them. Fakes stand
 * in for the host, editor, painter and menu and record the calls they receive, which the tests
 * then compare. Editing runs from a click through activation to deactivation, where the editor's
 * text goes back to the content. A connector drag runs from begin through track to end or cancel,
 * and its undo record holds a complete connector state, whose reading and writing the last test
 * checks alone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "document/CPDoc.h"
#include "document/IPDocObserver.h"
#include "objects/CPContentKinds.h"
#include "objects/CPObjectFactory.h"
#include "objects/CPSlideObject.h"
#include "objects/IPObjectActivationHost.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "objects/tests/SlideFixture.h"
#include "objects/tests/TestFakes.h"

namespace {

using namespace test_fakes;

// Keeps the pairs in the order they are added, since the tests refer to items by position.
struct Menu final : CPContextMenuInfo {
  void AddItem(std::uint32_t c, std::uint32_t s) override { items.push_back({c, s}); }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> items;
};

// Keeps only the two text editing hints, so a test can compare the exact sequence however many
// other events the document sends.
struct Observer final : IPDocObserver {
  void OnDocEvent(void*, std::uint32_t h, std::uintptr_t) override {
    if (h == hint::kTextEditStarted || h == hint::kTextEditEnded) hints.push_back(h);
  }
  void SetSite(IPSObserver*) override {}
  std::int32_t* GetIdSlot() override { return &id; }
  std::int32_t id = 0;
  std::vector<std::uint32_t> hints;
};

struct Kinds : SlideFixture {};

TEST_F(Kinds, LineOffersItsEndsOnly) {
  CPSlideObject* line = Add(20, {100, 100, 300, 200});
  IPTrackObject* t = line->GetTracker(nullptr, 0);
  struct Case {
    CPPointF at;
    std::int32_t code;
  };
  // The line runs from (100, 100) to (300, 200). A point 1.5 from an end hits the end. At (103,
  // 100) the end is 3 away and out of reach, but the line itself passes about 1.3 from the point,
  // so the body is hit. (200, 100) lies about 45 from the line and misses, although it is on the
  // edge of the bounds.
  const Case cases[] = {
      {{101.5f, 100}, hit::kTopLeft},  {{300, 198.5f}, hit::kBottomRight}, {{200, 150}, hit::kBody},
      {{200, 100}, hit::kMiss},        // edge middle of the bounds
      {{300, 100}, hit::kMiss},        // another corner
      {{200, 86}, hit::kMiss},         // where a rotation handle would be
      {{103, 100}, hit::kBody},        // past the end's reach, still on the line
  };
  for (const Case& c : cases) EXPECT_EQ(t->HitTest(c.at), c.code) << c.at.x << "," << c.at.y;
  Painter p;
  Identity m;
  t->DrawHandles(&p, &m);
  ASSERT_EQ(p.dots.size(), 2u);
  EXPECT_EQ(p.dots[0].x, 100);
  EXPECT_EQ(p.dots[1].y, 200);
  // Two dots and no lines: neither a frame nor a stem for a rotation handle is drawn.
  EXPECT_EQ(p.lines, 0);
  Menu menu;
  line->AddContextMenuItems(menu, false);
  EXPECT_TRUE(menu.items.empty());
}

TEST_F(Kinds, TextBoxHitsTextAreaFrameAndMargin) {
  CPSlideObject* box = Add(202, {100, 100, 300, 200});
  auto* text = dynamic_cast<CPTextObject*>(box->CurrentContent());
  ASSERT_TRUE(text);
  std::int32_t flags = 0;
  text->GetContentFlags(&flags);
  EXPECT_EQ(flags, 257);
  const CPRectF area = text->TextArea();  // margins 7.2 / 3.6 plus half the 0.75 line
  // 100 + 7.2 + 0.375 = 107.575 across and 100 + 3.6 + 0.375 = 103.975 down. The right and bottom
  // edges move inward by the same amounts.
  EXPECT_NEAR(area.left, 107.575f, 1e-3);
  EXPECT_NEAR(area.top, 103.975f, 1e-3);
  EXPECT_NEAR(area.right, 292.425f, 1e-3);
  EXPECT_NEAR(area.bottom, 196.025f, 1e-3);
  struct Case {
    CPPointF at;
    std::int32_t code, part;
  };
  // The hit code and the part are separate answers. Parts 1 and 0 both come with a frame hit, and
  // only the part tells inside from outside. With the left edge at 100, x = 94 is 6 away and hits,
  // while x = 92 is 8 away and misses.
  const Case cases[] = {
      {{200, 150}, hit::kBody, 2},    // text area
      {{101, 150}, hit::kFrame, 1},   // inside the bounds, left of the text area
      {{94, 120}, hit::kFrame, 0},    // outside, within 7
      {{92, 120}, hit::kMiss, 0},     // beyond 7
  };
  IPTrackObject* t = box->GetTracker(nullptr, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.x);
    EXPECT_EQ(t->HitTest(c.at), c.code);
    std::int32_t part = -1;
    text->HitTestContent(c.at.x, c.at.y, &part);
    EXPECT_EQ(part, c.part);
  }
  // Handles sit 4 outside the bounds; the rotation handle is never reported.
  CPPointF pts[9];
  text->GetHandlePoints(pts);
  EXPECT_NEAR(pts[0].x, 96, 1e-3);
  EXPECT_NEAR(pts[2].y, 204, 1e-3);
  CPHitResult r;
  // GetHandlePoints still fills in the ninth point, so a caller must not take each point it
  // returns for a handle that can be hit.
  EXPECT_EQ(t->HitTestEx(pts[8], r), hit::kMiss);
  Menu several, one;
  text->AddContextMenuItems(several, true);
  text->AddContextMenuItems(one, false);
  EXPECT_EQ(several.items.size(), 1u);
  ASSERT_EQ(one.items.size(), 2u);
  EXPECT_EQ(one.items[1].first, content_menu::kEditText);
}

TEST_F(Kinds, TextBoxClickStartsEditingUnlessModifierHeld) {
  CPSlideObject* box = Add(202, {100, 100, 300, 200});
  auto* text = dynamic_cast<CPTextObject*>(box->CurrentContent());
  Observer observer;
  doc->AddObserver(&observer);
  Host host;
  CPClickEvent click;
  click.hit = hit::kBody;
  click.host = &host;
  click.keys = track_keys::kShift;
  // A return of 1 means that the click was not used for editing, and 0 that it was.
  EXPECT_EQ(text->OnClick(click), 1);
  EXPECT_FALSE(text->IsInPlaceActive());
  click.keys = 0;
  EXPECT_EQ(text->OnClick(click), 0);
  EXPECT_TRUE(text->IsInPlaceActive());
  EXPECT_EQ(selection.calls.back().second, 0xF0000004u);
  // The click that starts editing is also passed on to the editor, which can then place its caret
  // there.
  EXPECT_EQ(host.editor.messages, std::vector<std::uint32_t>{edit_message::kLeftButtonDown});
  // Committing saves the text but leaves the editor open. The frame click below is what closes it.
  box->CommitTextEdit();
  EXPECT_EQ(host.editor.commits, 1);
  click.hit = hit::kFrame;  // a click elsewhere ends editing
  EXPECT_EQ(text->OnClick(click), 1);
  EXPECT_FALSE(text->IsInPlaceActive());
  EXPECT_FALSE(host.editor.window);
  EXPECT_EQ(observer.hints, (std::vector<std::uint32_t>{hint::kTextEditStarted, hint::kTextEditEnded}));
  // The observer is a local while the document belongs to the fixture, so it has to be removed
  // before the test returns.
  doc->RemoveObserver(&observer);
  // An editor that cannot start leaves the object idle.
  host.editor.canStart = false;
  EXPECT_EQ(text->Activate(&host, 0, 0), -1);
  EXPECT_FALSE(text->IsInPlaceActive());
}

TEST_F(Kinds, EmptyTextGivesTheShapeItsContentBack) {
  CPSlideObject* shape = Add(1, {100, 100, 300, 200});
  // Remembered before the text content is attached, because CurrentContent() then no longer
  // returns it.
  CPBaseObject* own = shape->OwnContent();
  auto content = CPRef<CPBaseObject>::Adopt(new CPTextObject);
  content->SetOwner(shape);
  shape->SetTextContent(content.get());
  // The same object serves as all three of the interfaces passed here. Owner and text content are
  // set first, so it already knows its shape when it is attached.
  shape->AttachClientObject(content.get(), content.get(), content.get(), nullptr, nullptr, -1);
  Host host;
  ASSERT_EQ(shape->SetTextEditor(&host, 0, 0), 1);
  shape->Deactivate();
  EXPECT_EQ(shape->CurrentContent(), own);
}

TEST_F(Kinds, TextArtKeepsItsTextInTheShape) {
  CPSlideObject* art = Add(136, {100, 100, 300, 200});
  auto* content = dynamic_cast<CPTextArtObject*>(art->CurrentContent());
  ASSERT_TRUE(content);
  EXPECT_EQ(content->GetText(), u"Your Text Here");
  std::u16string stored;
  // Read from the shape's own properties and not through the content object, which shows that the
  // text is stored with the shape.
  ComRef<IAttributeSet> set(art->GetProperties());
  ASSERT_EQ(set->GetString(CPTextArtObject::kTextProperty, 1, &stored), S_OK);
  EXPECT_EQ(stored, u"Your Text Here");

  Host host;
  CPClickEvent click;
  click.host = &host;
  EXPECT_EQ(content->OnClick(click), 1);  // a single click does not edit
  click.kind = CPClickEvent::kDoubleClick;
  EXPECT_EQ(content->OnClick(click), 0);
  EXPECT_EQ(host.editor.text, u"Your Text Here");
  // Stands for typing: the editor's text is changed directly, and Deactivate() has to carry it
  // back to the content.
  host.editor.text = u"Grüße";
  art->Deactivate();
  EXPECT_EQ(content->GetText(), u"Grüße");
  art->SetTextEditor(&host, 0, 0);
  host.editor.text.clear();
  art->Deactivate();
  // An emptied text is replaced by a placeholder, and it is a different one from the text a new
  // object starts with.
  EXPECT_EQ(content->GetText(), u"Add Text Here");
  Menu menu;
  content->AddContextMenuItems(menu, true);
  EXPECT_TRUE(menu.items.empty());
}

// Two shapes with a free connector between them. The members are initialized in this order, and c
// is taken from conn, so it must stay last. It is null if the content is not a connector.
struct Glued : Kinds {
  CPSlideObject* left = Add(1, {100, 100, 200, 200});
  CPSlideObject* right = Add(1, {400, 300, 500, 400});
  CPSlideObject* conn = Add(32, {200, 150, 400, 150.5f});
  CPConnectorObject* c = dynamic_cast<CPConnectorObject*>(conn->CurrentContent());

  // Changes one end in a copy of the whole state and applies it again, so the other end keeps its
  // glue and the two can be set one after the other.
  void Glue(std::int32_t end, CPSlideObject* shape, std::int32_t site) {
    CPConnectorState s = c->TakeState();
    s.connected[end] = 1;
    s.shapeId[end] = shape->GetClientId();
    s.site[end] = site;
    c->ApplyState(s);
  }
  CPPointF End(std::int32_t end) {
    CPPointF p;
    c->Connector()->GetEndPoint(end, &p.x, &p.y);
    return p;
  }
  std::int32_t Connected(std::int32_t end) {
    std::int32_t n = 0;
    c->Connector()->IsConnected(end, &n);
    return n;
  }
  // One complete drag with a single move. EndTrack reports through the event's changed flag
  // whether anything was altered, and a drag that alters nothing fails here.
  void Drag(std::int32_t handle, CPPointF from, CPPointF to) {
    CPTrackEvent e;
    e.x = from.x, e.y = from.y, e.handle = handle;
    ASSERT_EQ(c->BeginTrack(e), 0);
    CPTrackEvent m;
    m.x = to.x, m.y = to.y;
    c->TrackTo(m);
    CPTrackEvent end;
    c->EndTrack(end);
    EXPECT_TRUE(end.changed);
  }
};

TEST_F(Glued, HitsHandlesAndColours) {
  ASSERT_TRUE(c && c->Connector());
  Glue(0, left, 3);
  const CPPointF start = End(0), end = End(1);
  // Nine units away still counts as the end, a much wider reach than the ends of a plain line
  // have.
  EXPECT_EQ(c->HitTest({start.x + 9, start.y}), hit::kConnectorStart);
  EXPECT_EQ(c->HitTest({end.x - 9, end.y}), hit::kConnectorEnd);
  EXPECT_EQ(c->GetCursor(start), cursor::kConnectorEnd);
  EXPECT_EQ(c->HitTest({600, 400}), hit::kMiss);
  Painter p;
  Identity m;
  c->DrawHandles(&p, &m);
  ASSERT_GE(p.dots.size(), 2u);
  EXPECT_EQ(p.dots[0].color, 0x00000FFFu);  // glued: red
  EXPECT_EQ(p.dots[1].color, 0x0000FF00u);  // free: green
  Menu menu;
  c->AddContextMenuItems(menu, false);
  EXPECT_EQ(menu.items.size(), 3u);
  EXPECT_EQ(menu.items[2].second, 17307u);
}

TEST_F(Glued, EndDragIsOneUndoStepThatRestoresTheGlue) {
  Glue(0, left, 3);
  Glue(1, right, 1);
  const CPPointF before = End(1);
  // The gluing above is setup. Clearing the history makes the count below stand for the drag
  // alone.
  doc->UndoHistory().Clear();
  Drag(hit::kConnectorEnd, before, {600, 400});
  EXPECT_EQ(Connected(1), 0);
  EXPECT_NEAR(End(1).x, 600, 1e-3);
  // Dragging one end frees only that end.
  EXPECT_EQ(Connected(0), 1);
  EXPECT_EQ(doc->UndoHistory().UndoCount(), 1);
  doc->Undo();
  EXPECT_EQ(Connected(1), 1);
  // Being connected again is not enough: the undo must also bring back the same site, or the end
  // would jump to another place on the shape.
  std::int32_t site = -1;
  c->Connector()->GetConnectedSite(1, &site);
  EXPECT_EQ(site, 1);
  EXPECT_NEAR(End(1).x, before.x, 1e-3);
  // A glued end follows its shape.
  right->SetBounds({450, 300, 550, 400});
  // The shape moves 50 to the right at the same size, and the glued end moves with it.
  EXPECT_NEAR(End(1).x, before.x + 50, 1e-3);
  doc->Redo();
  EXPECT_EQ(Connected(1), 0);
  // The shape has moved since the drag was recorded, yet redo puts the free end at its recorded
  // place and not at one relative to the shape.
  EXPECT_NEAR(End(1).x, 600, 1e-3);
}

TEST_F(Glued, BodyDragDetachesAndKindCommandsAreNotRecorded) {
  Glue(0, left, 3);
  Glue(1, right, 1);
  const CPPointF mid{(End(0).x + End(1).x) / 2, (End(0).y + End(1).y) / 2};
  ASSERT_EQ(c->HitTest(mid), hit::kBody);
  doc->UndoHistory().Clear();
  Drag(hit::kBody, mid, {mid.x + 10, mid.y + 20});
  // Moving the body frees both ends, since neither could stay on its shape. One undo step glues
  // both again.
  EXPECT_EQ(Connected(0) + Connected(1), 0);
  EXPECT_EQ(doc->UndoHistory().UndoCount(), 1);
  doc->Undo();
  EXPECT_EQ(Connected(0) + Connected(1), 2);

  doc->UndoHistory().Clear();
  auto cmd = framework::CmdMsg::Command(content_menu::kCurvedConnector);
  EXPECT_TRUE(c->OnCmdMsg(cmd));
  std::int32_t routing = -1;
  c->Connector()->GetRouting(&routing);
  EXPECT_EQ(routing, 2);
  EXPECT_EQ(doc->UndoHistory().UndoCount(), 0);

  // A cancelled drag puts everything back.
  CPTrackEvent e;
  e.x = End(0).x, e.y = End(0).y;
  // No handle is given and the start end lies under the point. TrackTo may alter the connector
  // during the drag, so CancelTrack has to restore the glue.
  c->BeginTrack(e);
  CPTrackEvent m;
  m.x = 10, m.y = 10;
  c->TrackTo(m);
  c->CancelTrack();
  EXPECT_EQ(Connected(0), 1);
}

TEST(ConnectorState, RecordsRoundTripAndDamageIsRefused) {
  CPUndoRedoContext context;
  // A record is read from its start, but after writing it stands at its end. Undo is called only
  // to move it back, and the null provider means that nothing is applied.
  auto readBack = [&](CPUndoCommandData& data, CPConnectorState& out) {
    data.Undo(context);  // rewinds; no provider answers
    return out.Read(data);
  };
  CPConnectorState full;
  full.points = {{1, 2}, {3, 4}, {5, 6}};
  full.bounds = CPRectF(1, 2, 3, 4);
  full.connected[1] = 1;
  full.shapeId[1] = 0x10002;
  full.site[1] = 3;
  CPUndoCommandData good(nullptr, nullptr, CPConnectorObject::kUndoCode);
  full.Write(good);
  // 4 bytes for the count, 3 points of 8 bytes, 16 for the bounds and 24 for two ends with three
  // 32-bit values each: 68 in all.
  EXPECT_EQ(good.Length(), 4u + 3 * 8 + 16 + 24);
  CPConnectorState back;
  ASSERT_TRUE(readBack(good, back));
  EXPECT_EQ(back.points.size(), 3u);
  EXPECT_EQ(back.points[2].y, 6);
  EXPECT_EQ(back.shapeId[1], 0x10002);
  EXPECT_EQ(back.site[1], 3);
  EXPECT_EQ(back.connected[0], 0);

  // A connector needs at least two points. At the top end, 1 << 30 points of 8 bytes would take
  // 2^33 bytes, which overflows a 32-bit size, so the count has to be checked before anything is
  // reserved.
  const std::int32_t counts[] = {-3, 0, 1, 1 << 30};
  for (std::int32_t n : counts) {
    CPUndoCommandData bad(nullptr, nullptr, CPConnectorObject::kUndoCode);
    bad.WriteInt32(n);
    // 64 bytes follow the count. That is more than the 48 a record with one point would need, so
    // counts of 0 and 1 are refused for their value and not for missing data.
    for (int i = 0; i < 16; ++i) bad.WriteFloat(0);
    CPConnectorState s;
    EXPECT_FALSE(readBack(bad, s)) << n;
  }
  CPUndoCommandData cut(nullptr, nullptr, CPConnectorObject::kUndoCode);
  cut.WriteInt32(2);
  // Two points need 16 bytes and only 4 are there, so the read has to fail on the length although
  // the count is valid.
  cut.WriteFloat(1);  // the record stops inside the points
  CPConnectorState s;
  EXPECT_FALSE(readBack(cut, s));
}

}  // namespace
