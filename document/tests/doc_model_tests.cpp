// The document model where undo, the selection and the slide collections meet: slides that undo
// removed, grouping, undo inside an editor, notes ids, and the removal faces of slides and objects.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/CPNotesSlide.h"
#include "document/IPInsertServices.h"
#include "document/IPSlideDialogs.h"
#include "document/tests/SlideTestSupport.h"
#include "tests/support/TestPaths.h"
#include "text/CPText.h"

namespace {

// Each test starts from a new document that already holds one slide, id 1, which is why two
// insertions give the order 1, 2, 3. `classes` is declared before `doc`, so it is constructed
// first and destroyed after the document has let go of its slides and drawings.
struct ModelFixture : ::testing::Test {
  DrawingClasses classes;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  ModelFixture() {
    RegisterTextBodyClass();
    // The slide factories have to be in place before OnNewDocument, which creates the first slide.
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    doc->OnNewDocument();
  }
  CPSelection& Sel() { return *doc->GetSelection(); }
  CPSlide* Current() { return Sel().GetCurrentSlide(); }
  std::vector<std::int32_t> Order() { return doc->Slides().Order(); }
  // Looks the slide up by id and then compares pointers. A removed slide or a notes page sharing a
  // slide's id therefore answers false, as does null.
  bool InDocument(CPSlide* s) { return s && doc->Slides().Find(s->GetId()).get() == s; }
  std::int32_t Undos() { return doc->UndoHistory().UndoCount(); }
  /// A box on the slide, recorded as one undo step.
  CPSlideObject* AddBox(CPSlide* slide, const CPRectF& r) {
    CPRef<CPSlideObject> o;
    slide->CreateObjectWithBounds(o, 1, &r, 0);
    EXPECT_TRUE(o);
    // The pointer is read before the move, since `o` can no longer be relied on afterwards. The
    // caller gets a borrowed pointer and no reference of its own.
    CPSlideObject* raw = o.get();
    slide->AddObjectUndoable(std::move(o));
    return raw;
  }
  static bool OnTop(CPSlide* slide, CPSlideObject* o) {
    ComRef<IDrawing> d;
    // Asks the slide's drawing group for the client id and insists on the very same drawing. An
    // object inside a group is not found at this level, so this also tells grouped from ungrouped.
    return slide->DrawingGroup()->GetItemById(o->GetClientId(), d.Receive()) == S_OK && d.get() == o->ClientDrawing();
  }
};

TEST_F(ModelFixture, AnUndoneSlideNeverComesBack) {
  doc->NewSlide(3, true, true);
  doc->NewSlide(3, true, true);
  ASSERT_EQ(Order(), (std::vector<std::int32_t>{1, 2, 3}));
  // A counted reference keeps slide 3 alive after undo takes it out of the document, so the end of
  // the test can still call it.
  CPRef<CPSlide> third(Current());

  doc->Undo();  // the third slide goes: the current slide is one that is still there
  ASSERT_EQ(Order(), (std::vector<std::int32_t>{1, 2}));
  EXPECT_TRUE(InDocument(Current()));
  EXPECT_EQ(Current()->GetId(), 2);
  EXPECT_EQ(Sel().GetSlideCount(), 1);

  Sel().DeleteSlides(0);  // deletes slide 2, the current one
  EXPECT_EQ(Order(), (std::vector<std::int32_t>{1}));
  EXPECT_TRUE(InDocument(Current()));
  doc->Undo();
  EXPECT_EQ(Order(), (std::vector<std::int32_t>{1, 2}));
  // Redo replays the deletion of slide 2 while that slide may be current. The selection must not
  // be left pointing at a slide the document no longer has.
  doc->Redo();  // the deletion again: the current slide moves to a survivor
  EXPECT_EQ(Order(), (std::vector<std::int32_t>{1}));
  EXPECT_TRUE(InDocument(Current()));
  doc->Undo();
  EXPECT_EQ(Order(), (std::vector<std::int32_t>{1, 2}));

  // A slide that is not in the document is not removed again, and records nothing.
  const std::int32_t before = Undos();
  third->RemoveFromDocument(0);
  EXPECT_EQ(Undos(), before);
  EXPECT_EQ(Order(), (std::vector<std::int32_t>{1, 2}));
  third->Select(select_flags::kReplace);  // a stale slide selected by hand: deleting it changes nothing
  // The selection now holds just the stale slide, so this reaches the removal path through the
  // selection instead of through the slide itself. Both must leave the undo count and the order
  // unchanged.
  Sel().DeleteSlides(0);
  EXPECT_EQ(Undos(), before);
  EXPECT_EQ(Order(), (std::vector<std::int32_t>{1, 2}));
}

TEST_F(ModelFixture, UndoOfAnInsertionInTheMiddleSelectsTheFollowingSlide) {
  doc->NewSlide(3, true, true);
  // A new slide goes in after the current one. With slide 1 current, the new slide gets id 3 but
  // the second position, giving 1, 3, 2: ids follow creation, the order follows position.
  doc->Slides().GetAt(0)->Select(select_flags::kReplace);
  CPSlide* middle = doc->NewSlide(3, true, true);  // 1, 3, 2
  ASSERT_EQ(Order(), (std::vector<std::int32_t>{1, 3, 2}));
  ASSERT_EQ(Current(), middle);
  doc->Undo();
  EXPECT_EQ(Order(), (std::vector<std::int32_t>{1, 2}));
  // Slide 2 moves up into the place of the removed slide 3 and becomes current, not slide 1 before
  // it.
  EXPECT_EQ(Current()->GetId(), 2);
  doc->Redo();
  EXPECT_EQ(Order(), (std::vector<std::int32_t>{1, 3, 2}));
  EXPECT_TRUE(InDocument(Current()));
}

TEST_F(ModelFixture, GroupingTakesOnlyObjectsOfItsOwnSlide) {
  CPSlide* a = doc->Slides().GetAt(0).get();
  CPSlide* b = doc->NewSlide(3, true, true);
  CPSlideObject* onA = AddBox(a, CPRectF(10, 10, 50, 50));
  CPSlideObject* onA2 = AddBox(a, CPRectF(60, 10, 90, 50));
  CPSlideObject* onB = AddBox(b, CPRectF(10, 10, 50, 50));
  // The counts are taken after the boxes are in, so that any object moved by the refused grouping
  // shows up on either slide.
  const std::size_t objectsOfA = a->ObjectCount(), objectsOfB = b->ObjectCount();
  const std::int32_t before = Undos();

  CPSlideObjectCollection mixed;
  mixed.Add(CPRef<CPSlideObject>(onA));
  mixed.Add(CPRef<CPSlideObject>(onB));
  CPRef<CPSlideObject> group;
  // One foreign object is enough to refuse the whole grouping. The check has to come before
  // anything is changed, because the undo count, the collection and both drawings are expected
  // untouched.
  a->GroupObjects(group, mixed);
  EXPECT_FALSE(group);
  EXPECT_EQ(Undos(), before);
  EXPECT_EQ(mixed.GetCount(), 2);  // the caller's collection is left as it was
  EXPECT_EQ(a->ObjectCount(), objectsOfA);
  EXPECT_EQ(b->ObjectCount(), objectsOfB);
  EXPECT_TRUE(OnTop(a, onA));
  EXPECT_TRUE(OnTop(b, onB));  // the other slide's drawing did not move

  // A member of a group is not a top-level object: it cannot be grouped again.
  CPSlideObjectCollection pair;
  pair.Add(CPRef<CPSlideObject>(onA));
  pair.Add(CPRef<CPSlideObject>(onA2));
  a->GroupObjects(group, pair);
  ASSERT_TRUE(group);
  CPSlideObjectCollection nested;
  nested.Add(CPRef<CPSlideObject>(onA));
  // `nested` pairs the group with its own member `onA`. Accepting it would put one object in two
  // places of the group tree.
  nested.Add(group);
  CPRef<CPSlideObject> again;
  a->GroupObjects(again, nested);
  EXPECT_FALSE(again);
  // A single undo must dissolve the first grouping. Had the refused attempt recorded a step, this
  // would undo that step and leave both boxes inside the group.
  doc->Undo();
  EXPECT_TRUE(OnTop(a, onA));
  EXPECT_TRUE(OnTop(a, onA2));
}

TEST_F(ModelFixture, UndoInContextKeepsTheObjectSelection) {
  CPSlide* slide = Current();
  CPSlideObject* kept = AddBox(slide, CPRectF(10, 10, 50, 50));
  CPSlideObject* other = AddBox(slide, CPRectF(100, 10, 150, 50));
  Sel().SelectObject(kept, select_flags::kReplace);
  // The history now holds three steps: insert `kept`, insert `other`, move `other`. The calls
  // below walk back and forth over the last two.
  other->SetBoundsUndoable(CPRectF(100, 100, 150, 150));

  // Unlike plain undo, the replay in context restores the bounds of `other` and leaves `kept` as
  // the one selected object.
  doc->UndoInContext(1);
  EXPECT_EQ(other->GetBounds(), CPRectF(100, 10, 150, 50));
  ASSERT_EQ(Sel().GetObjectCount(), 1);
  EXPECT_EQ(Sel().GetSelectedObjects()->GetFirst().get(), kept);
  doc->RedoInContext(1);  // a redone bounds change selects its object too (added to the selection)
  EXPECT_EQ(other->GetBounds(), CPRectF(100, 100, 150, 150));
  EXPECT_TRUE(Sel().IsSelectedById(kept->GetClientId()));
  EXPECT_EQ(Sel().GetObjectCount(), 2);

  // An object that the replayed step takes off the slide does not stay selected.
  doc->UndoInContext(1);
  // The move is already undone, so the next step back is the insertion of `other`. Selecting it
  // first sets up the case of a selected object leaving the slide.
  Sel().SelectObject(other, select_flags::kReplace);
  doc->UndoInContext(1);  // the insertion of `other`
  EXPECT_EQ(slide->GetObjectById(other->GetClientId()), nullptr);
  EXPECT_EQ(Sel().GetObjectCount(), 0);

  // Plain undo and redo clear the selection (the redone insertion then selects its own object).
  Sel().SelectObject(kept, select_flags::kReplace);
  // Redoes the insertion of `other`. `kept` is still on the slide, so its loss of selection comes
  // from the redo and not from a removal.
  doc->Redo();
  EXPECT_FALSE(Sel().IsSelectedById(kept->GetClientId()));
}

TEST_F(ModelFixture, TheNotesMasterTakesTheNextSlideId) {
  doc->NewSlide(3, false, false);  // slides 1 and 2
  CPSlide* master = doc->GetNotesMaster();
  ASSERT_NE(master, nullptr);
  // The notes master draws from the same id sequence as the slides: slides 1 and 2, master 3, next
  // slide 4.
  EXPECT_EQ(master->GetId(), 3);
  EXPECT_EQ(doc->NewSlide(3, false, false)->GetId(), 4);
  CPSlide* slide = doc->Slides().GetAt(0).get();
  CPSlide* page = slide->GetNotesPage(true);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetId(), slide->GetId());
  EXPECT_EQ(page->GetMaster(), master);
  // A notes page is not the slide whose id it shares.
  EXPECT_EQ(page->GetPosition(), -1);
  // Because the page has the id of slide 1, a removal that went by id alone would take out the
  // real slide. The collection answers -1, and the count stays at three: slides 1, 2 and 4.
  EXPECT_EQ(slide->GetSite()->Remove(page), -1);
  EXPECT_EQ(doc->GetSlideCount(), 3);
}

TEST_F(ModelFixture, EditsOnASlideThatUndoRemovedRecordNothing) {
  CPSlide* slide = doc->NewSlide(3, true, true);
  // Filling in the placeholders records no undo step of its own, so the two undos below reach the
  // box and then the slide.
  slide->Synchronize();  // its placeholders
  CPSlideObject* title = slide->GetPlaceholder(13);
  ASSERT_NE(title, nullptr);
  CPSlideObject* box = AddBox(slide, CPRectF(10, 10, 50, 50));
  doc->Undo();  // the box
  doc->Undo();  // the slide
  ASSERT_FALSE(InDocument(slide));
  const std::int32_t undos = Undos();
  ASSERT_TRUE(doc->UndoHistory().CanRedo());

  // From here each kind of edit is tried on the detached slide: bounds, animation, layout, a new
  // object and text. None of them may add to the history.
  title->SetBoundsUndoable(CPRectF(0, 0, 100, 100));
  slide->SetAnimationSettings(CPAnimationSettings());
  slide->SetLayout(5);
  CPRef<CPSlideObject> made;
  slide->CreateObjectWithBounds(made, 1, nullptr, 0);
  slide->AddObjectUndoable(made);
  if (auto* text = dynamic_cast<CPText*>(title->GetText())) text->SetText(u"typed on a removed slide");
  EXPECT_EQ(Undos(), undos);
  // The two steps still waiting are the slide and the box. A newly recorded edit would have cut
  // them off, and the slide could not come back.
  EXPECT_EQ(doc->UndoHistory().RedoStack().size(), 2u);

  doc->Redo();  // the slide comes back, then the box
  EXPECT_TRUE(InDocument(slide));
  doc->Redo();
  EXPECT_NE(slide->GetObjectById(box->GetClientId()), nullptr);
  title->SetBoundsUndoable(CPRectF(0, 0, 200, 100));  // back in the document: recorded again
  // Two redone steps, the slide and the box, plus the new bounds change make three.
  EXPECT_EQ(Undos(), undos + 3);
}

TEST_F(ModelFixture, RemoveReachesTheRemovalItStandsFor) {
  CPSlide* slide = doc->NewSlide(3, true, true);
  CPSlideObject* box = AddBox(slide, CPRectF(10, 10, 50, 50));
  // The call goes through the base class pointer, so it checks that the general Remove ends in the
  // undoable removal of the object, and further down of the slide. One undo must bring each back.
  CPObject* asObject = box;
  asObject->Remove(0);
  EXPECT_EQ(slide->GetObjectById(box->GetClientId()), nullptr);
  doc->Undo();
  EXPECT_NE(slide->GetObjectById(box->GetClientId()), nullptr);

  CPObject* asSlide = slide;
  asSlide->Remove(0);
  EXPECT_EQ(Order(), (std::vector<std::int32_t>{1}));
  doc->Undo();
  EXPECT_EQ(Order(), (std::vector<std::int32_t>{1, 2}));
}

TEST_F(ModelFixture, ADuplicatedGroupKeepsItsMembers) {
  CPSlide* slide = Current();
  CPSlideObject* a = AddBox(slide, CPRectF(10, 10, 50, 50));
  CPSlideObject* b = AddBox(slide, CPRectF(60, 10, 90, 50));
  Sel().SelectObject(a, select_flags::kReplace);
  Sel().SelectObject(b, select_flags::kAdd);
  Sel().Group();
  doc->OnDuplicateSlide();
  ASSERT_EQ(doc->GetSlideCount(), 2);
  CPSlide* copy = doc->Slides().GetAt(1).get();
  ASSERT_NE(copy, slide);
  CPRef<CPSlideObject> group;
  CPSlideObjectCollection* all = copy->GetObjectsInDrawingOrder();
  // The loop keeps a counted reference to the group, so it outlives the release of the collection
  // that follows.
  for (std::int32_t i = 0; i < all->GetCount(); ++i)
    if (all->GetAt(i)->IsGroup()) group = all->GetAt(i);
  all->ReleaseCount();
  ASSERT_TRUE(group);
  // Ungrouping the copy is how its members become reachable. The returned collection belongs to
  // the caller, who gives it back with ReleaseCount.
  CPSlideObjectCollection* members = copy->UngroupObject(group.get());
  ASSERT_NE(members, nullptr);
  ASSERT_EQ(members->GetCount(), 2);  // the copies of a and b, objects of the copy
  EXPECT_EQ(members->GetAt(0)->GetSlide(), copy);
  EXPECT_EQ(members->GetAt(0)->GetBounds(), CPRectF(10, 10, 50, 50));
  EXPECT_EQ(members->GetAt(1)->GetBounds(), CPRectF(60, 10, 90, 50));
  // A copied member needs a client id of its own, while its bounds stay those of the original.
  EXPECT_NE(members->GetAt(0)->GetClientId(), a->GetClientId());
  EXPECT_TRUE(OnTop(copy, members->GetAt(1).get()));
  members->ReleaseCount();
}

TEST_F(ModelFixture, UndoOfUngroupingATurnedGroupTurnsItsMembersBack) {
  CPSlide* slide = Current();
  CPSlideObject* a = AddBox(slide, CPRectF(0, 0, 100, 100));
  CPSlideObject* b = AddBox(slide, CPRectF(200, 0, 300, 100));
  Sel().SelectObject(a, select_flags::kReplace);
  Sel().SelectObject(b, select_flags::kAdd);
  Sel().Group();
  // Group leaves the new group selected. The counted reference keeps it usable after Ungroup has
  // taken it off the slide.
  CPRef<CPSlideObject> group = Sel().GetSelectedObjects()->GetFirst();
  group->SetRotationUndoable(90);
  // Taken after the turn, since the undo of the ungrouping has to return to the turned group and
  // not to the state before the rotation.
  const CPRectF groupBounds = group->GetBounds();
  Sel().SelectObject(group.get(), select_flags::kReplace);
  Sel().Ungroup();  // the group's turn goes to its members
  const CPRectF aTurned = a->GetBounds();
  EXPECT_FLOAT_EQ(a->GetRotation(), 90);
  // One undo covers the whole ungrouping: the members lose the 90 degrees and return to their
  // places, and the group has its 90 degrees back.
  doc->Undo();
  EXPECT_FLOAT_EQ(a->GetRotation(), 0);
  EXPECT_EQ(a->GetBounds(), CPRectF(0, 0, 100, 100));
  EXPECT_EQ(b->GetBounds(), CPRectF(200, 0, 300, 100));
  EXPECT_FLOAT_EQ(group->GetRotation(), 90);
  EXPECT_EQ(group->GetBounds(), groupBounds);
  doc->Redo();  // and to them again
  EXPECT_FLOAT_EQ(a->GetRotation(), 90);
  EXPECT_EQ(a->GetBounds(), aTurned);
  // Once the members carry the turn, the group must hold none, or the angle would be counted
  // twice.
  EXPECT_FLOAT_EQ(group->GetRotation(), 0);
}

TEST_F(ModelFixture, AnOwnColourSchemeKeepsTheMastersBackground) {
  CPSlide* slide = Current();
  ASSERT_TRUE(slide->FollowsMasterBackground());
  CPColorScheme scheme;
  // Gives each entry its own value, 0x102030, 0x204060 and so on.
  for (std::int32_t i = 0; i < scheme::kEntries; ++i) scheme.SetColor(i, 0x102030 * static_cast<COLORREF>(i + 1));
  slide->SetColorScheme(scheme, false);
  EXPECT_FALSE(slide->FollowsMasterScheme());
  // Scheme and background are followed separately: giving the slide its own colours must not
  // detach it from the master's background, neither on the change nor on its undo.
  EXPECT_TRUE(slide->FollowsMasterBackground());
  doc->Undo();
  EXPECT_TRUE(slide->FollowsMasterScheme());
  EXPECT_TRUE(slide->FollowsMasterBackground());
}

TEST_F(ModelFixture, ARedoneDeletionLeavesItsObjectUnselected) {
  CPSlide* slide = Current();
  CPSlideObject* box = AddBox(slide, CPRectF(10, 10, 50, 50));
  Sel().SelectObject(box, select_flags::kReplace);
  Sel().DeleteObjects(0);
  // Undo puts the box back on the slide, and the redo then takes it off again. Its selection has
  // to go with it, whether it came from the undo or from before.
  doc->Undo();
  doc->Redo();
  EXPECT_EQ(slide->GetObjectById(box->GetClientId()), nullptr);
  EXPECT_EQ(Sel().GetObjectCount(), 0);
  Sel().SelectObject(box, select_flags::kReplace);  // an object that is not on the slide is refused
  EXPECT_EQ(Sel().GetObjectCount(), 0);
}

// ---- the normal slide's copy and click-to-add ---------------------------------------------------

/// A 24-bit bitmap file of the size, one colour.
std::filesystem::path WriteBitmap(const std::filesystem::path& file, std::int32_t w, std::int32_t h) {
  // Bitmap rows are padded to a multiple of four bytes. A width of 40 needs 120 bytes and no
  // padding, while a width of 3 needs 9 and takes 12.
  const std::int32_t row = (w * 3 + 3) / 4 * 4;
  // The 54 bytes are the 14-byte file header and the 40-byte info header. The grey fill covers
  // them too, so every header field is written below, including those that are zero.
  std::vector<unsigned char> b(54 + static_cast<std::size_t>(row * h), 0x80);
  // memcpy copes with the unaligned offsets. It writes the host's byte order, which must be
  // little-endian to match the format.
  auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&b[at], &v, 4); };
  auto put16 = [&](std::size_t at, std::uint16_t v) { std::memcpy(&b[at], &v, 2); };
  b[0] = 'B', b[1] = 'M';
  put32(2, static_cast<std::uint32_t>(b.size())), put32(6, 0), put32(10, 54);
  put32(14, 40), put32(18, static_cast<std::uint32_t>(w)), put32(22, static_cast<std::uint32_t>(h));
  put16(26, 1), put16(28, 24), put32(30, 0), put32(34, static_cast<std::uint32_t>(row * h));
  put32(38, 2835), put32(42, 2835), put32(46, 0), put32(50, 0);
  // The temporary stream closes at the end of the statement, so the file is complete before its
  // path is handed on.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  return file;
}

// Answers the insert services without any dialog. The test sets `next` beforehand, and an empty
// path means that no image was chosen.
struct PictureChooser : IPInsertServices {
  std::filesystem::path next;
  std::filesystem::path GetImageName() override { return next; }
  InsertDialogResult RunInsertObjectDialog(CPDoc&, const std::vector<std::u16string>&, CPInsertedItem&) override {
    return InsertDialogResult::Cancelled;
  }
  void DeleteItem(CPCntrItem*) override {}
  IPObjectActivationHost* GetActivationHost(CPSlide&) override { return nullptr; }
};

struct ContentChooser : IPSlideDialogs {
  std::int32_t answer = -1;  // -1: cancel
  bool offered[4] = {};
  bool RunNewSlideDialog(CPDoc&, std::int32_t, bool, std::int32_t&) override { return false; }
  bool RunMasterLayoutDialog(CPMasterSlide&, bool&, bool&) override { return false; }
  bool RunSelectContentDialog(CPDoc&, const bool enabled[4], std::int32_t& content) override {
    // Recorded before the cancel check, so a test can see what was offered even when the dialog is
    // cancelled.
    std::copy(enabled, enabled + 4, offered);
    if (answer < 0) return false;
    content = answer;
    return true;
  }
};

// Installs both choosers for the length of one test. They are registered by plain pointer, so they
// must be withdrawn before they are destroyed.
struct ClickToAdd : ModelFixture {
  PictureChooser pictures;
  ContentChooser dialogs;
  std::filesystem::path dir = vltest::TempDir("clicktoadd");
  ClickToAdd() {
    insert_services::Install(&pictures);
    slide_dialogs::Install(&dialogs);
  }
  ~ClickToAdd() override {
    // The destructor body runs before the members go, and the document in the base class goes last
    // of all, so it is torn down with no choosers installed.
    insert_services::Install(nullptr);
    slide_dialogs::Install(nullptr);
  }
  /// An empty placeholder of the type on the current slide, by its layout.
  CPSlideObject* Placeholder(std::int32_t layout, std::int32_t type) {
    // The cast is unchecked and relies on the current slide being one the fixture's normal-slide
    // factory made.
    auto* slide = static_cast<CPNormalSlide*>(Current());
    slide->SetLayout(layout);
    // Setting the layout comes first, then Synchronize supplies the placeholders it calls for. The
    // result is null if the layout has no empty one of the type, which callers must test.
    slide->Synchronize();
    return slide->GetEmptyPlaceholder(type);
  }
};

TEST_F(ClickToAdd, TextPlaceholdersTakeTextAndOtherTypesAnswerFalse) {
  CPSlideObject* title = Placeholder(3, 13);
  ASSERT_NE(title, nullptr);
  EXPECT_TRUE(Current()->ActivatePlaceholder(title, 0, 0));
  // Activating a text placeholder turns it into an ordinary object, so it can't be activated as a
  // placeholder a second time.
  EXPECT_FALSE(title->IsPlaceholder());
  CPSlideObject* body = Placeholder(3, 14);
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(Current()->ActivatePlaceholder(body, 0, 0));
  for (std::int32_t type : {26, 21, 0, 99}) {
    SCOPED_TRACE(type);
    CPSlideObject* box = AddBox(Current(), CPRectF(0, 0, 10, 10));
    // An ordinary box is marked with the type, so the refusal depends on the type alone and not on
    // which layouts offer it.
    box->SetPlaceholderType(type);
    EXPECT_FALSE(Current()->ActivatePlaceholder(box, 0, 0));
  }
  EXPECT_FALSE(Current()->ActivatePlaceholder(nullptr, 0, 0));
}

TEST_F(ClickToAdd, APictureIsFittedOnlyDownwardsAndCentred) {
  const struct {
    // The wide picture would be 4000 units across at its own size and has to shrink, while the 40
    // by 20 one fits and must not be enlarged.
    std::int32_t w, h;
    bool scaled;
  } cases[] = {{4000, 1000, true}, {40, 20, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.w);
    CPSlideObject* object = Placeholder(26, 19);  // title and object
    if (!object) object = Placeholder(11, 19);
    ASSERT_NE(object, nullptr);
    // The placeholder's frame is saved first, because activation replaces these bounds with those
    // of the picture.
    const CPRectF frame = object->GetBounds();
    pictures.next = WriteBitmap(dir / ("p" + std::to_string(c.w) + ".bmp"), c.w, c.h);
    dialogs.answer = 0;
    ASSERT_TRUE(Current()->ActivatePlaceholder(object, 0, 0));
    EXPECT_TRUE(dialogs.offered[0] && dialogs.offered[1] && !dialogs.offered[2] && !dialogs.offered[3]);
    const CPRectF b = object->GetBounds();
    const float w = b.right - b.left, h = b.bottom - b.top;
    EXPECT_NEAR(b.left + w / 2, (frame.left + frame.right) / 2, 0.01);
    EXPECT_NEAR(b.top + h / 2, (frame.top + frame.bottom) / 2, 0.01);
    // The proportions must survive the fitting: 4 for the first picture and 2 for the second.
    EXPECT_NEAR(w / h, static_cast<float>(c.w) / c.h, 0.01);
    if (c.scaled) {
      // A reduced picture fills the frame in one direction. Which one depends on the frame's
      // proportions, so either side may match.
      EXPECT_TRUE(std::abs(w - (frame.right - frame.left)) < 0.01 || std::abs(h - (frame.bottom - frame.top)) < 0.01);
    } else {
      EXPECT_NEAR(w, 40.0f, 0.5f);  // 40 pixels at 72 per inch (2835 a metre): its own size
    }
    // The next case starts on a new slide.
    doc->NewSlide(1, true, true);
  }
}

TEST_F(ClickToAdd, AnUnreadableImageOrACancelledDialogInsertsNothing) {
  CPSlideObject* object = Placeholder(26, 19);
  if (!object) object = Placeholder(11, 19);
  ASSERT_NE(object, nullptr);
  const std::int32_t undos = Undos();
  const std::filesystem::path junk = dir / "junk.png";
  std::ofstream(junk) << "not a picture";
  pictures.next = junk;
  dialogs.answer = 0;
  // The dialog picks the picture entry and a path is supplied, so the attempt fails at reading the
  // file. The placeholder must still be there to try again.
  EXPECT_FALSE(Current()->ActivatePlaceholder(object, 0, 0));
  EXPECT_TRUE(object->IsPlaceholder());
  EXPECT_EQ(Undos(), undos);
  pictures.next.clear();
  EXPECT_FALSE(Current()->ActivatePlaceholder(object, 0, 0));
  dialogs.answer = -1;
  EXPECT_FALSE(Current()->ActivatePlaceholder(object, 0, 0));
  // Entries 2 and 3 are refused even when the dialog returns them.
  for (std::int32_t entry : {2, 3}) {
    dialogs.answer = entry;
    EXPECT_FALSE(Current()->ActivatePlaceholder(object, 0, 0));
  }
  EXPECT_TRUE(object->IsPlaceholder());
  EXPECT_EQ(Undos(), undos);
}

TEST_F(ModelFixture, ADuplicateFollowsTheFirstMasterHasNoNotesAndKeepsItsConnectorsGlued) {
  CPRef<CPSlide> second = doc->CreateMasterSlide();
  ASSERT_TRUE(second);
  doc->Masters().Add(second);
  CPSlide* slide = Current();
  // The slide is moved to the second master and given a notes page, so the copy differs visibly
  // from its source in both respects.
  slide->SetMaster(second.get());
  ASSERT_NE(slide->GetNotesPage(true), nullptr);
  CPSlideObject* a = AddBox(slide, CPRectF(10, 10, 60, 60));
  CPSlideObject* b = AddBox(slide, CPRectF(200, 10, 260, 60));
  CPRef<CPSlideObject> line;
  // The line runs from the right edge of `a` (60) to the left edge of `b` (200) at height 35,
  // halfway down both boxes.
  const CPRectF bounds(60, 35, 200, 35);
  slide->CreateObjectWithBounds(line, 32, &bounds, 0);
  ASSERT_TRUE(line);
  CPSlideObject* connector = line.get();
  slide->AddObjectUndoable(std::move(line));
  ComRef<IConnector> c;
  ComRef<IConnectionAdvise> advise;
  ASSERT_EQ(c.QueryFrom(connector->ClientDrawing()), S_OK);
  ASSERT_EQ(advise.QueryFrom(connector->ClientDrawing()), S_OK);
  // The two ends use different sites, so swapped ends in the copy would be noticed.
  const std::int32_t sites[2] = {3, 1};
  CPSlideObject* ends[2] = {a, b};
  for (std::int32_t end = 0; end < 2; ++end) {
    ComRef<IConnectionSites> s;
    ASSERT_EQ(s.QueryFrom(ends[end]->ClientDrawing()), S_OK);
    std::uint32_t token = 0;
    // The shape hands out the token first, and the connector then needs it to complete its own
    // side of the connection.
    ASSERT_EQ(s->MakeConnection(sites[end], advise.get(), &token), S_OK);
    ASSERT_EQ(c->Connect(end, sites[end], s.get(), token), S_OK);
  }
  doc->OnDuplicateSlide();
  ASSERT_EQ(doc->GetSlideCount(), 2);
  CPSlide* copy = doc->Slides().GetAt(1).get();
  EXPECT_EQ(copy->GetMaster(), doc->Masters().GetFirst().get());
  EXPECT_EQ(copy->GetNotesSlide(), nullptr);
  // The copied connector is glued to the copies of a and b, at the same sites.
  // Found by their places: the copies of a and b, and the connector.
  CPSlideObjectCollection* all = copy->GetObjectsInDrawingOrder();
  CPSlideObject* copies[3] = {};
  for (std::int32_t i = 0; i < all->GetCount(); ++i) {
    CPSlideObject* o = all->GetAt(i).get();
    ComRef<IConnector> is;
    // The connector is recognised by its interface, and the boxes by bounds, since their client
    // ids can't be relied on to match in the copy.
    if (is.QueryFrom(o->ClientDrawing()) == S_OK && is) copies[2] = o;
    else if (o->GetBounds() == a->GetBounds()) copies[0] = o;
    else if (o->GetBounds() == b->GetBounds()) copies[1] = o;
  }
  all->ReleaseCount();
  ASSERT_TRUE(copies[0] && copies[1] && copies[2]);
  EXPECT_NE(copies[0], a);
  ComRef<IConnector> cc;
  ASSERT_EQ(cc.QueryFrom(copies[2]->ClientDrawing()), S_OK);
  for (std::int32_t end = 0; end < 2; ++end) {
    SCOPED_TRACE(end);
    std::int32_t connected = 0, site = -1;
    cc->IsConnected(end, &connected);
    EXPECT_EQ(connected, 1);
    ComRef<IDrawing> shape;
    ASSERT_EQ(cc->GetConnectedShape(end, shape.Receive()), S_OK);
    // Being connected is not enough: the drawing at each end must be that of the copied box, not
    // of the original on the first slide.
    EXPECT_EQ(shape.get(), copies[end]->ClientDrawing());
    cc->GetConnectedSite(end, &site);
    EXPECT_EQ(site, sites[end]);
  }
}

TEST_F(ModelFixture, APlaceholderThatGivesNoCopyLeavesNoEmptyEntryInTheDuplicate) {
  auto* slide = static_cast<CPNormalSlide*>(Current());
  slide->Synchronize();
  const std::size_t drawn = slide->Placeholders().size();
  // A placeholder the slide lists but draws nothing of: the copy gets nothing for it.
  CPRef<CPSlideObject> stray;
  const CPRectF bounds(10, 10, 100, 50);
  // The stray object is created but not added to the slide's drawing. Listing it as a placeholder
  // is all that ties it to the slide.
  slide->CreateObjectWithBounds(stray, 1, &bounds, 0);
  ASSERT_TRUE(stray);
  stray->SetLayoutIndex(5);
  slide->AddPlaceholder(stray, 14);
  const std::size_t listed = slide->Placeholders().size();
  // Duplicates the slide directly, without inserting the copy into the document, so `made` is the
  // reference that keeps it alive here.
  CPRef<CPSlide> made = slide->Duplicate();
  auto* copy = dynamic_cast<CPNormalSlide*>(made.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(listed, drawn + 1);
  // The source lists one more than it draws, and the copy must match the drawn count. A slot kept
  // for the stray would show here or as an empty entry in the loops below.
  EXPECT_EQ(copy->Placeholders().size(), drawn);
  for (const auto& p : copy->Placeholders()) EXPECT_TRUE(p);
  for (const auto& p : copy->LayoutPlaceholders()) EXPECT_TRUE(p);
  // The copy must still be able to take a layout and end up with its placeholders of types 13 and
  // 14.
  EXPECT_TRUE(copy->ApplyLayout(3));
  EXPECT_NE(copy->GetPlaceholder(13), nullptr);
  EXPECT_NE(copy->GetPlaceholder(14), nullptr);
}

}  // namespace
