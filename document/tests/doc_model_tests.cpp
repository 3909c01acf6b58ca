// The document model where undo, the selection and the slide collections meet: slides that undo
// removed, grouping, undo inside an editor, notes ids, and the removal faces of slides and objects.
#include <gtest/gtest.h>

#include <vector>

#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/CPNotesSlide.h"
#include "document/tests/SlideTestSupport.h"
#include "text/CPText.h"

namespace {

struct ModelFixture : ::testing::Test {
  DrawingClasses classes;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  ModelFixture() {
    RegisterTextBodyClass();
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    doc->OnNewDocument();
  }
  CPSelection& Sel() { return *doc->GetSelection(); }
  CPSlide* Current() { return Sel().GetCurrentSlide(); }
  std::vector<std::int32_t> Order() { return doc->Slides().Order(); }
  bool InDocument(CPSlide* s) { return s && doc->Slides().Find(s->GetId()).get() == s; }
  std::int32_t Undos() { return doc->UndoHistory().UndoCount(); }
  /// A box on the slide, recorded as one undo step.
  CPSlideObject* AddBox(CPSlide* slide, const CPRectF& r) {
    CPRef<CPSlideObject> o;
    slide->CreateObjectWithBounds(o, 1, &r, 0);
    EXPECT_TRUE(o);
    CPSlideObject* raw = o.get();
    slide->AddObjectUndoable(std::move(o));
    return raw;
  }
  static bool OnTop(CPSlide* slide, CPSlideObject* o) {
    ComRef<IDrawing> d;
    return slide->DrawingGroup()->GetItemById(o->GetClientId(), d.Receive()) == S_OK && d.get() == o->ClientDrawing();
  }
};

TEST_F(ModelFixture, AnUndoneSlideNeverComesBack) {
  doc->NewSlide(3, true, true);
  doc->NewSlide(3, true, true);
  ASSERT_EQ(Order(), (std::vector<std::int32_t>{1, 2, 3}));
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
  Sel().DeleteSlides(0);
  EXPECT_EQ(Undos(), before);
  EXPECT_EQ(Order(), (std::vector<std::int32_t>{1, 2}));
}

TEST_F(ModelFixture, UndoOfAnInsertionInTheMiddleSelectsTheFollowingSlide) {
  doc->NewSlide(3, true, true);
  doc->Slides().GetAt(0)->Select(select_flags::kReplace);
  CPSlide* middle = doc->NewSlide(3, true, true);  // 1, 3, 2
  ASSERT_EQ(Order(), (std::vector<std::int32_t>{1, 3, 2}));
  ASSERT_EQ(Current(), middle);
  doc->Undo();
  EXPECT_EQ(Order(), (std::vector<std::int32_t>{1, 2}));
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
  const std::size_t objectsOfA = a->ObjectCount(), objectsOfB = b->ObjectCount();
  const std::int32_t before = Undos();

  CPSlideObjectCollection mixed;
  mixed.Add(CPRef<CPSlideObject>(onA));
  mixed.Add(CPRef<CPSlideObject>(onB));
  CPRef<CPSlideObject> group;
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
  nested.Add(group);
  CPRef<CPSlideObject> again;
  a->GroupObjects(again, nested);
  EXPECT_FALSE(again);
  doc->Undo();
  EXPECT_TRUE(OnTop(a, onA));
  EXPECT_TRUE(OnTop(a, onA2));
}

TEST_F(ModelFixture, UndoInContextKeepsTheObjectSelection) {
  CPSlide* slide = Current();
  CPSlideObject* kept = AddBox(slide, CPRectF(10, 10, 50, 50));
  CPSlideObject* other = AddBox(slide, CPRectF(100, 10, 150, 50));
  Sel().SelectObject(kept, select_flags::kReplace);
  other->SetBoundsUndoable(CPRectF(100, 100, 150, 150));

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
  Sel().SelectObject(other, select_flags::kReplace);
  doc->UndoInContext(1);  // the insertion of `other`
  EXPECT_EQ(slide->GetObjectById(other->GetClientId()), nullptr);
  EXPECT_EQ(Sel().GetObjectCount(), 0);

  // Plain undo and redo clear the selection (the redone insertion then selects its own object).
  Sel().SelectObject(kept, select_flags::kReplace);
  doc->Redo();
  EXPECT_FALSE(Sel().IsSelectedById(kept->GetClientId()));
}

TEST_F(ModelFixture, TheNotesMasterTakesTheNextSlideId) {
  doc->NewSlide(3, false, false);  // slides 1 and 2
  CPSlide* master = doc->GetNotesMaster();
  ASSERT_NE(master, nullptr);
  EXPECT_EQ(master->GetId(), 3);
  EXPECT_EQ(doc->NewSlide(3, false, false)->GetId(), 4);
  CPSlide* slide = doc->Slides().GetAt(0).get();
  CPSlide* page = slide->GetNotesPage(true);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetId(), slide->GetId());
  EXPECT_EQ(page->GetMaster(), master);
  // A notes page is not the slide whose id it shares.
  EXPECT_EQ(page->GetPosition(), -1);
  EXPECT_EQ(slide->GetSite()->Remove(page), -1);
  EXPECT_EQ(doc->GetSlideCount(), 3);
}

TEST_F(ModelFixture, EditsOnASlideThatUndoRemovedRecordNothing) {
  CPSlide* slide = doc->NewSlide(3, true, true);
  slide->Synchronize();  // its placeholders
  CPSlideObject* title = slide->GetPlaceholder(13);
  ASSERT_NE(title, nullptr);
  CPSlideObject* box = AddBox(slide, CPRectF(10, 10, 50, 50));
  doc->Undo();  // the box
  doc->Undo();  // the slide
  ASSERT_FALSE(InDocument(slide));
  const std::int32_t undos = Undos();
  ASSERT_TRUE(doc->UndoHistory().CanRedo());

  title->SetBoundsUndoable(CPRectF(0, 0, 100, 100));
  slide->SetAnimationSettings(CPAnimationSettings());
  slide->SetLayout(5);
  CPRef<CPSlideObject> made;
  slide->CreateObjectWithBounds(made, 1, nullptr, 0);
  slide->AddObjectUndoable(made);
  if (auto* text = dynamic_cast<CPText*>(title->GetText())) text->SetText(u"typed on a removed slide");
  EXPECT_EQ(Undos(), undos);
  EXPECT_EQ(doc->UndoHistory().RedoStack().size(), 2u);

  doc->Redo();  // the slide comes back, then the box
  EXPECT_TRUE(InDocument(slide));
  doc->Redo();
  EXPECT_NE(slide->GetObjectById(box->GetClientId()), nullptr);
  title->SetBoundsUndoable(CPRectF(0, 0, 200, 100));  // back in the document: recorded again
  EXPECT_EQ(Undos(), undos + 3);
}

TEST_F(ModelFixture, RemoveReachesTheRemovalItStandsFor) {
  CPSlide* slide = doc->NewSlide(3, true, true);
  CPSlideObject* box = AddBox(slide, CPRectF(10, 10, 50, 50));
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
  for (std::int32_t i = 0; i < all->GetCount(); ++i)
    if (all->GetAt(i)->IsGroup()) group = all->GetAt(i);
  all->ReleaseCount();
  ASSERT_TRUE(group);
  CPSlideObjectCollection* members = copy->UngroupObject(group.get());
  ASSERT_NE(members, nullptr);
  ASSERT_EQ(members->GetCount(), 2);  // the copies of a and b, objects of the copy
  EXPECT_EQ(members->GetAt(0)->GetSlide(), copy);
  EXPECT_EQ(members->GetAt(0)->GetBounds(), CPRectF(10, 10, 50, 50));
  EXPECT_EQ(members->GetAt(1)->GetBounds(), CPRectF(60, 10, 90, 50));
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
  CPRef<CPSlideObject> group = Sel().GetSelectedObjects()->GetFirst();
  group->SetRotationUndoable(90);
  const CPRectF groupBounds = group->GetBounds();
  Sel().SelectObject(group.get(), select_flags::kReplace);
  Sel().Ungroup();  // the group's turn goes to its members
  const CPRectF aTurned = a->GetBounds();
  EXPECT_FLOAT_EQ(a->GetRotation(), 90);
  doc->Undo();
  EXPECT_FLOAT_EQ(a->GetRotation(), 0);
  EXPECT_EQ(a->GetBounds(), CPRectF(0, 0, 100, 100));
  EXPECT_EQ(b->GetBounds(), CPRectF(200, 0, 300, 100));
  EXPECT_FLOAT_EQ(group->GetRotation(), 90);
  EXPECT_EQ(group->GetBounds(), groupBounds);
  doc->Redo();  // and to them again
  EXPECT_FLOAT_EQ(a->GetRotation(), 90);
  EXPECT_EQ(a->GetBounds(), aTurned);
  EXPECT_FLOAT_EQ(group->GetRotation(), 0);
}

TEST_F(ModelFixture, AnOwnColourSchemeKeepsTheMastersBackground) {
  CPSlide* slide = Current();
  ASSERT_TRUE(slide->FollowsMasterBackground());
  CPColorScheme scheme;
  for (std::int32_t i = 0; i < scheme::kEntries; ++i) scheme.SetColor(i, 0x102030 * static_cast<COLORREF>(i + 1));
  slide->SetColorScheme(scheme, false);
  EXPECT_FALSE(slide->FollowsMasterScheme());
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
  doc->Undo();
  doc->Redo();
  EXPECT_EQ(slide->GetObjectById(box->GetClientId()), nullptr);
  EXPECT_EQ(Sel().GetObjectCount(), 0);
  Sel().SelectObject(box, select_flags::kReplace);  // an object that is not on the slide is refused
  EXPECT_EQ(Sel().GetObjectCount(), 0);
}

}  // namespace
