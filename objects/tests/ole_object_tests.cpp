/*
 * Exercises embedded OLE objects on a slide. The fixture creates a slide object of type 75, loads
 * a three-byte payload and a hand-built metafile preview into a client item, and has the slide's
 * factory turn the pair into an object with OLE content. The tests reach the item through that
 * content and check size, stored picture, clicks, handles, tracking and cloning. Property 260 of
 * the slide object ties it to its entry in the document's image store, so most picture checks read
 * that id first and then the bytes behind it.
 */
#include <gtest/gtest.h>

#include "document/CPDoc.h"
#include "document/IPInsertServices.h"
#include "objects/CPContentKinds.h"
#include "objects/CPObjectFactory.h"
#include "objects/CPOleObject.h"
#include "objects/CPSlideObject.h"
#include "objects/tests/SlideFixture.h"
#include "objects/tests/TestFakes.h"
#include "platform/drawing/ImageHeaders.h"
#include "platform/framework/CmdTarget.h"

namespace {

using namespace test_fakes;

// The 88-byte header record and the end record of an enhanced metafile whose frame is w x h HIMETRIC.
std::vector<std::byte> Emf(std::int32_t w, std::int32_t h, std::uint8_t tag = 0) {
  std::vector<std::byte> b(88 + 20, std::byte{0});
  // Writes the value low byte first, as the metafile format wants it, whatever the byte order of
  // the machine.
  auto put = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::byte>(v >> (8 * i));
  };
  // The frame's left and top stay zero from the fill, so its right and bottom are also its width
  // and height.
  put(0, 1), put(4, 88), put(32, static_cast<std::uint32_t>(w)), put(36, static_cast<std::uint32_t>(h));
  put(40, 0x464D4520u), put(44, 0x10000), put(48, static_cast<std::uint32_t>(b.size())), put(52, 2);
  // The reference device has 1024 x 768 pixels on 320 x 240 millimetres, 3.2 pixels per millimetre
  // both ways, so the picture is not stretched.
  put(72, 1024), put(76, 768), put(80, 320), put(84, 240);
  b[60] = static_cast<std::byte>(tag);  // a spare byte that tells two pictures apart
  // The closing record has type 14 and 20 bytes, so it ends exactly at byte 108, the total size
  // given in the header.
  put(88, 14), put(92, 20), put(100, 16);
  return b;
}

struct Ole : SlideFixture {
  // A picture frame that holds an embedded object with the given preview.
  CPSlideObject* AddObject(std::vector<std::byte> preview, CPRectF bounds = {100, 100, 172, 136}) {
    // The default bounds are 72 x 36 points, which is 2540 x 1270 HIMETRIC, the frame size that
    // the first two tests give their preview.
    CPSlideObject* o = Add(75, bounds);
    auto* item = new CPCntrItem(doc.get());
    // ACloneHoldsItsOwnPayloadAndItsOwnPicture relies on the first payload byte being 1.
    item->LoadFromStorage(u"Package", {std::byte{1}, std::byte{2}, std::byte{3}});
    item->SetPreview(std::move(preview));
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
    // function that has a result.
    EXPECT_TRUE(slide->Factory()->CreateOleObject(CPRef<CPSlideObject>(o), item));
    return o;
  }
  // Null when the object's own content is of another kind.
  static CPOleObject* Content(CPSlideObject* o) { return dynamic_cast<CPOleObject*>(o->OwnContent()); }
  // Answers 0 when property 260 is not set, so 0 stands for "no picture yet".
  std::int32_t Picture(CPSlideObject* o) {
    ComRef<IAttributeSet> set(o->GetProperties());
    std::int32_t id = 0;
    return set && set->Lookup(260, 0, &id) == S_OK ? id : 0;
  }
  // The result code is not looked at; a read that fills nothing gives an empty vector, which
  // equals no Emf() picture.
  std::vector<std::byte> StoredBytes(std::int32_t id) {
    std::int32_t format = 0, count = 0;
    std::vector<std::byte> bytes;
    ComRef<IImageSource>(doc->GetImageSource())->GetPictureData(id, 1, &format, &count, &bytes);
    return bytes;
  }
};

}  // namespace

TEST_F(Ole, InitTakesTheItemAndItsExtentFollowsTheBoundsInHimetric) {
  CPSlideObject* o = AddObject(Emf(2540, 1270));
  CPOleObject* c = Content(o);
  ASSERT_TRUE(c);
  CPCntrItem* item = c->GetOleItem();
  ASSERT_TRUE(item);
  // The cast compares the addresses of the sink base, which need not be the address of the content
  // itself.
  EXPECT_EQ(item->GetSink(), static_cast<I_cntrit_sink*>(c));
  EXPECT_EQ(item->GetSlideRect(), (base::Rect{100, 100, 172, 136}));
  std::int32_t x = 0, y = 0;
  item->GetObject()->GetExtent(x, y);
  EXPECT_EQ(x, 2540);  // 72 points: one inch
  // 36 points are half an inch: 36 * 2540 / 72 = 1270.
  EXPECT_EQ(y, 1270);
  EXPECT_EQ(item->OnGetItemPosition(), (base::Rect{100, 100, 172, 136}));
  EXPECT_TRUE(c->IsNotChart());
  EXPECT_FALSE(c->CanRotate());

  // Without an item the content cannot be made.
  CPSlideObject* empty = Add(75, {0, 0, 10, 10});
  EXPECT_FALSE(slide->Factory()->CreateOleObject(CPRef<CPSlideObject>(empty), nullptr));
  // An item that no content has taken up answers a fixed 200 x 200 rectangle and cannot update a
  // picture.
  CPCntrItem loose(doc.get());
  EXPECT_EQ(loose.OnGetItemPosition(), (base::Rect{10, 10, 210, 210}));
  EXPECT_FALSE(loose.UpdatePicture());
}

TEST_F(Ole, PictureUpdatesGoIntoOneMetafileEntryOfTheStore) {
  CPSlideObject* o = AddObject(Emf(2540, 1270, 1));
  CPCntrItem* item = Content(o)->GetOleItem();
  // Setting a preview does not touch the store by itself; property 260 appears only with
  // UpdatePicture().
  EXPECT_EQ(Picture(o), 0);
  ASSERT_TRUE(item->UpdatePicture());
  const std::int32_t first = Picture(o);
  ASSERT_NE(first, 0);
  std::int32_t kind = 0;
  IUnknown* face = nullptr;
  ASSERT_EQ(ComRef<IImageSource>(doc->GetImageSource())->GetEntry(first, &kind, &face), S_OK);
  // The entry comes with a reference of its own; only its kind matters here, so the reference is
  // given back at once.
  face->Release();
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(StoredBytes(first), Emf(2540, 1270, 1));
  EXPECT_EQ(item->GetPictureId(), first);

  // The second update reuses the entry and leaves property 260 as it was.
  item->SetPreview(Emf(2540, 1270, 2));
  ASSERT_TRUE(item->UpdatePicture());
  EXPECT_EQ(Picture(o), first);
  EXPECT_EQ(StoredBytes(first), Emf(2540, 1270, 2));

  // A picture of another kind (a bitmap the import put there) is replaced by a new metafile entry.
  std::int32_t bitmap = 0;
  // 2 x 2 pixels of three bytes each make the 12 bytes.
  const std::vector<std::byte> bmp = drawing::EncodePng(2, 2, std::vector<std::uint8_t>(12, 0x80));
  ASSERT_EQ(ComRef<IImageSource>(doc->GetImageSource())->AddPictureData(bmp, 0, &bitmap), S_OK);
  ComRef<IAttributeSet>(o->GetProperties())->SetValue(260, bitmap);
  ASSERT_TRUE(item->UpdatePicture());
  EXPECT_NE(Picture(o), bitmap);
  // The entry the item wrote earlier is not taken up again either: the picture now has a third id.
  EXPECT_NE(Picture(o), first);
}

TEST_F(Ole, DoubleClickStartsNothingAndTheRotationHandleIsNone) {
  CPSlideObject* o = AddObject(Emf(100, 100));
  CPOleObject* c = Content(o);
  // Payload and undo count are noted before the click, to show afterwards that the double click
  // changed neither.
  const std::vector<std::byte> payload = c->GetOleItem()->SaveToStorage();
  const int undo = UndoCount();
  Host host;
  CPClickEvent click;
  click.kind = CPClickEvent::kDoubleClick;
  click.host = &host;
  EXPECT_EQ(c->OnClick(click), 0);
  EXPECT_FALSE(o->IsInPlaceActive());
  EXPECT_EQ(host.editor.messages.size(), 0u);
  EXPECT_FALSE(host.editor.window);
  EXPECT_EQ(UndoCount(), undo);
  EXPECT_EQ(c->GetOleItem()->SaveToStorage(), payload);
  EXPECT_EQ(c->GetOleItem()->GetItemState(), ole::ItemState::Loaded);
  click.kind = CPClickEvent::kLeftDown;
  EXPECT_EQ(c->OnClick(click), 1);

  // Points 0 to 7 are the frame's handles, with the bottom right corner at 2; point 8 is where a
  // rotation handle would be.
  CPPointF points[9];
  c->GetHandlePoints(points);
  EXPECT_EQ(c->HitTest(points[8]), hit::kMiss);
  CPHitResult r;
  EXPECT_EQ(c->HitTestEx(points[8], r), hit::kMiss);
  EXPECT_EQ(r.code, hit::kMiss);
  EXPECT_EQ(c->HitTest(points[2]), hit::kBottomRight);
  // A shape's rotation handle at the same place is one.
  CPSlideObject* shape = Add(1, {100, 100, 172, 136});
  // The shape has the object's default bounds, so points[8] computed for the object falls on the
  // shape's handle too.
  EXPECT_EQ(shape->GetTracker(nullptr, 0)->HitTest(points[8]), hit::kRotation);

  // Starts at -1 so that a call that writes nothing fails the check. The frame ends at x = 172, so
  // 172.5 is already outside.
  std::int32_t part = -1;
  c->HitTestContent(120.7f, 110.2f, &part);
  EXPECT_EQ(part, 1);
  c->HitTestContent(172.5f, 110, &part);
  EXPECT_EQ(part, 0);
}

TEST_F(Ole, HandlesAreEightCirclesAroundTheFrame) {
  CPSlideObject* o = AddObject(Emf(100, 100), {100, 100, 201, 151});
  Painter painter;
  Identity mapping;
  Content(o)->DrawHandles(&painter, &mapping);
  EXPECT_EQ(painter.lines, 4);
  // Corners clockwise from the top left, then the middles of the top, right, bottom and left
  // sides. Middles are cut to whole pixels: (100 + 201) / 2 = 150.5 gives 150, and (100 + 151) / 2
  // = 125.5 gives 125.
  const std::vector<std::pair<int, int>> want = {{100, 100}, {201, 100}, {201, 151}, {100, 151},
                                                 {150, 100}, {201, 125}, {150, 151}, {100, 125}};
  ASSERT_EQ(painter.dots.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(painter.dots[i].x, want[i].first) << i;
    EXPECT_EQ(painter.dots[i].y, want[i].second) << i;
    EXPECT_EQ(painter.dots[i].color, 0x00FFFFFFu);
  }
}

TEST_F(Ole, TrackingClearsTheFlagAndMovesTheItem) {
  CPSlideObject* o = AddObject(Emf(100, 100));
  CPOleObject* c = Content(o);
  // Set by hand, so that the check after BeginTrack() shows the flag being cleared.
  o->SetInPlaceActive(true);
  CPTrackEvent e;
  e.handle = hit::kBody;
  e.x = 110, e.y = 110;
  c->BeginTrack(e);
  EXPECT_FALSE(o->IsInPlaceActive());
  EXPECT_TRUE(c->GetOleItem()->IsTracking());
  e.x = 130, e.y = 120;
  c->TrackTo(e);
  c->EndTrack(e);
  EXPECT_FALSE(c->GetOleItem()->IsTracking());
  // The pointer went from 110,110 to 130,120, so the frame moves by 20 and 10: 100 + 20 = 120 and
  // 172 + 20 = 192 across, 100 + 10 = 110 and 136 + 10 = 146 down.
  EXPECT_EQ(c->GetOleItem()->GetSlideRect(), (base::Rect{120, 110, 192, 146}));
  // A cancelled track must end the item's tracking state just as a finished one does.
  c->BeginTrack(e);
  c->CancelTrack();
  EXPECT_FALSE(c->GetOleItem()->IsTracking());
}

TEST_F(Ole, ACloneHoldsItsOwnPayloadAndItsOwnPicture) {
  CPSlideObject* o = AddObject(Emf(100, 100, 5));
  // The source needs a stored picture before the copy is made, or there would be no entry to
  // duplicate.
  Content(o)->GetOleItem()->UpdatePicture();
  const std::int32_t picture = Picture(o);
  CPObjectCopyContext ctx;
  ctx.target = slide;
  ctx.source = o;
  ctx.sourceDrawing = o->ClientDrawing();
  ASSERT_TRUE(slide->Factory()->CreateObjectFrom(ctx));
  CPSlideObject* copy = ctx.newObject.get();
  CPOleObject* c = Content(copy);
  ASSERT_TRUE(c);
  CPCntrItem* item = c->GetOleItem();
  ASSERT_TRUE(item);
  EXPECT_NE(item, Content(o)->GetOleItem());
  EXPECT_EQ(item->GetSink(), static_cast<I_cntrit_sink*>(c));
  EXPECT_EQ(item->SaveToStorage(), Content(o)->GetOleItem()->SaveToStorage());
  EXPECT_NE(item->GetObject(), Content(o)->GetOleItem()->GetObject());
  // Equal bytes could still be one shared buffer, so the copy's first byte is changed and the
  // source must keep its 1.
  item->GetObject()->Object().bytes[0] = std::byte{9};
  EXPECT_EQ(Content(o)->GetOleItem()->SaveToStorage()[0], std::byte{1});
  // Its own picture in the store, with the same bytes.
  EXPECT_NE(Picture(copy), picture);
  EXPECT_EQ(StoredBytes(Picture(copy)), StoredBytes(picture));
}

TEST_F(Ole, InsertObjectAndTheTextEffectsEditorStayDisabled) {
  framework::CCmdUI insert(insert_commands::kInsertOleObject);
  insert.DoUpdate(*slide, true);
  EXPECT_FALSE(insert.Enabled());

  CPSlideObject* o = Add(75, {0, 0, 50, 50});
  auto* item = new CPCntrItem(doc.get());
  item->LoadFromStorage(u"Lettrix", {std::byte{7}});
  ASSERT_TRUE(slide->Factory()->CreateLettrixObject(CPRef<CPSlideObject>(o), item));
  auto* lettrix = dynamic_cast<CPLettrixObject*>(o->OwnContent());
  ASSERT_TRUE(lettrix);
  framework::CCmdUI edit(ole_commands::kEditLettrix);
  edit.DoUpdate(*lettrix, true);
  EXPECT_FALSE(edit.Enabled());
  // Collects the entries in the order they are added, so a missing or additional one shows in the
  // comparison.
  struct Menu final : CPContextMenuInfo {
    void AddItem(std::uint32_t c, std::uint32_t s) override { items.push_back({c, s}); }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> items;
  } menu;
  lettrix->AddContextMenuItems(menu, false);
  EXPECT_EQ(menu.items, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{40248, 17382}}));
  // A new text-effects object needs the server, which is not offered.
  CPSlideObject* other = Add(75, {0, 0, 50, 50});
  EXPECT_FALSE(slide->Factory()->CreateLettrixObject(CPRef<CPSlideObject>(other), nullptr));
}
