/*
 * Follows normal slides through layout changes, master changes, removal and the end of an import.
 * SetLayout and SetLayoutRecord only leave a pending layout, which Synchronize turns into
 * placeholders; undo and redo work on that pending state, so a slide has to be synchronised before
 * its layout is read. Changes to the master's title reach a slide the same way, at its own next
 * Synchronize. The fixture makes the master first, because the added slides are tied to it.
 */
#include <gtest/gtest.h>

#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/CPUpdateCommand.h"
#include "document/tests/SlideTestSupport.h"

namespace {

struct NormalFixture : ::testing::Test {
  DrawingClasses classes;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  CPMasterSlide* master = nullptr;

  NormalFixture() {
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    master = dynamic_cast<CPMasterSlide*>(doc->CreateDefaultMaster());
  }
  // The raw pointer is taken before InsertSlide receives the reference; from then on the document
  // keeps the slide alive. The master is set before the slide enters the document.
  CPNormalSlide* AddSlide(std::int32_t position) {
    auto s = doc->CreateSlide();
    auto* raw = dynamic_cast<CPNormalSlide*>(s.get());
    raw->SetMaster(master);
    doc->InsertSlide(std::move(s), position);
    return raw;
  }
};

TEST_F(NormalFixture, LayoutIsDeferredUndoableAndFollowsTheMaster) {
  CPNormalSlide* slide = AddSlide(0);
  slide->SetLayout(3);
  EXPECT_EQ(slide->GetPlaceholder(13), nullptr);  // nothing before the next synchronisation
  slide->Synchronize();
  EXPECT_EQ(slide->GetLayoutKind(), 3);
  CPSlideObject* title = slide->GetPlaceholder(13);
  CPSlideObject* body = slide->GetPlaceholder(14);
  ASSERT_TRUE(title && body);
  // Slide placeholders 13 and 14 take their places from the master's placeholders 1 and 2.
  EXPECT_EQ(title->GetBounds(), master->GetPlaceholder(1)->GetBounds());
  EXPECT_EQ(body->GetBounds(), master->GetPlaceholder(2)->GetBounds());

  slide->SetLayout(4);
  doc->Undo();  // before any synchronisation: the old layout is pending again
  EXPECT_EQ(slide->PendingLayout(), 3);
  slide->Synchronize();
  EXPECT_EQ(slide->GetLayoutKind(), 3);
  // The same title object as before: going to layout 4 and back without synchronising never
  // touched the placeholders.
  EXPECT_EQ(slide->GetPlaceholder(13), title);
  doc->Redo();
  slide->Synchronize();
  EXPECT_EQ(slide->GetLayoutKind(), 4);
  EXPECT_EQ(slide->GetPlaceholder(14), nullptr);  // the empty body went
}

TEST_F(NormalFixture, ContentSurvivesALayoutChange) {
  CPNormalSlide* slide = AddSlide(0);
  slide->SetLayout(3);
  slide->Synchronize();
  CPSlideObject* body = slide->GetPlaceholder(14);
  // Gives the body real text, after which it no longer counts as an empty placeholder. Layout
  // changes remove empty ones but must keep this one.
  ASSERT_TRUE(slide->Factory()->CreateTextObject(CPRef<CPSlideObject>(body), 0));
  ASSERT_FALSE(body->IsPlaceholder());

  slide->SetLayout(5);  // two bodies: the filled one first, a new empty one second
  slide->Synchronize();
  // The title and two bodies. The filled body keeps the first body slot, so the new empty one
  // comes last.
  ASSERT_EQ(slide->LayoutPlaceholders().size(), 3u);
  EXPECT_EQ(slide->LayoutPlaceholders()[1].get(), body);
  EXPECT_NE(slide->LayoutPlaceholders()[2].get(), body);
  EXPECT_TRUE(slide->LayoutPlaceholders()[2]->IsPlaceholder());

  slide->SetLayout(6);  // blank: empty placeholders go, the filled body stays at the slide's edge
  slide->Synchronize();
  EXPECT_EQ(slide->GetPlaceholder(13), nullptr);
  ASSERT_EQ(slide->Placeholders().size(), 1u);
  EXPECT_EQ(slide->Placeholders()[0].get(), body);
  // -1 means the body holds no slot in the layout, though it is still listed among the slide's
  // placeholders.
  EXPECT_EQ(body->GetLayoutIndex(), -1);
  const CPRectF b = body->GetBounds();
  // Either side will do: the left edge at 0 or the right edge at the slide width of 720.
  EXPECT_TRUE(b.left == 0 || b.right == 720) << b.left << " " << b.right;
}

TEST_F(NormalFixture, CustomLayoutRecordsFindTheirTableEntry) {
  CPNormalSlide* slide = AddSlide(0);
  const std::uint8_t titleBody[8] = {13, 14, 0, 0, 0, 0, 0, 0};
  slide->SetLayoutRecord(layout::kTitleBody, titleBody);
  // Until the slide synchronises, only the custom marker is reported; the matching kind, 3 for
  // this title and body record, is found during Synchronize.
  EXPECT_EQ(slide->PendingLayout(), CPNormalSlide::kCustomLayout);
  slide->Synchronize();
  EXPECT_EQ(slide->GetLayoutKind(), 3);
  const std::uint8_t odd[8] = {13, 14, 14, 0, 0, 0, 0, 0};
  slide->SetLayoutRecord(layout::kTwoRows, odd);
  slide->Synchronize();
  EXPECT_EQ(slide->GetLayoutKind(), 7);
  const std::uint8_t garbage[8] = {200, 255, 27, 0, 0, 0, 0, 0};
  const std::size_t before = slide->Placeholders().size();
  slide->SetLayoutRecord(255, garbage);  // a file's geometry outside the table places nothing
  slide->Synchronize();
  EXPECT_EQ(slide->LayoutPlaceholders().size(), 0u);
  // The count may fall, because empty placeholders can go, but a geometry outside the table must
  // not add any.
  EXPECT_LE(slide->Placeholders().size(), before);
  EXPECT_EQ(slide->GetLayoutKind(), 7);
}

TEST_F(NormalFixture, MasterTitleMovesReachSlidesAtTheirNextSynchronisation) {
  CPNormalSlide* a = AddSlide(0);
  CPNormalSlide* b = AddSlide(1);
  for (CPNormalSlide* s : {a, b}) {
    s->SetLayout(3);
    s->Synchronize();
  }
  CPSlideObject* masterTitle = master->GetPlaceholder(1);
  const CPRectF old = masterTitle->GetBounds();
  // Shifts the title by 50 and 10 without resizing it, so the slides' titles should move by
  // exactly that much.
  masterTitle->SetBoundsUndoable(CPRectF(old.left + 50, old.top + 10, old.right + 50, old.bottom + 10));
  EXPECT_EQ(a->GetPlaceholder(13)->GetBounds(), old);  // not before
  a->Synchronize();
  EXPECT_NEAR(a->GetPlaceholder(13)->GetBounds().left, old.left + 50, 1e-3);
  EXPECT_NEAR(a->GetPlaceholder(13)->GetBounds().top, old.top + 10, 1e-3);
  // Synchronising one slide does not use up the change for the other: b still has the old bounds
  // and catches up at its own call.
  EXPECT_EQ(b->GetPlaceholder(13)->GetBounds(), old);
  b->Synchronize();
  EXPECT_NEAR(b->GetPlaceholder(13)->GetBounds().left, old.left + 50, 1e-3);
  EXPECT_EQ(a->GetPlaceholder(14)->GetBounds(), master->GetPlaceholder(2)->GetBounds());  // the body stays
}

TEST_F(NormalFixture, RemovalFromTheDocumentIsUndoable) {
  AddSlide(0);
  CPNormalSlide* second = AddSlide(1);
  AddSlide(2);
  // Forgets the insertions, so the Undo below can only take back the removal.
  doc->UndoHistory().Clear();
  second->RemoveFromDocument(0);
  EXPECT_EQ(doc->GetSlideCount(), 2);
  doc->Undo();
  ASSERT_EQ(doc->GetSlideCount(), 3);
  // Undo returns the same object to its old index between its neighbours, so pointers to the slide
  // hold across removal and undo.
  EXPECT_EQ(doc->Slides().GetAt(1).get(), second);
  doc->Redo();
  EXPECT_EQ(doc->GetSlideCount(), 2);
}

TEST_F(NormalFixture, ImportEndResolvesTheMaster) {
  auto s = doc->CreateSlide();
  auto* slide = dynamic_cast<CPNormalSlide*>(s.get());
  // The master is named by id only, as in an import; EndImport looks it up, sets the pointer and
  // counts the use.
  slide->SetMasterId(master->GetId());
  doc->InsertSlide(std::move(s), 0);
  EXPECT_TRUE(slide->EndImport());
  EXPECT_EQ(slide->GetMaster(), master);
  EXPECT_EQ(master->UseCount(), 1);

  CPDoc bare;
  bare.SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
  auto lonely = bare.CreateSlide();
  ASSERT_TRUE(lonely);
  // A slide cannot do without a master, unlike a layout, whose import ends well even when its
  // parent id names nothing.
  EXPECT_FALSE(lonely->EndImport());  // no master at all: the import fails
  std::u16string name;
  slide->GetDisplayName(name);
  EXPECT_FALSE(name.empty());
}

}  // namespace
