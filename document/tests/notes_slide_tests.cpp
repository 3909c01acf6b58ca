/*
 * Checks how a slide gets its notes page and how that page keeps its text and placeholders. The
 * fixture builds a new document and takes its first slide. The tests ask that slide for its page,
 * which comes into being on the first request that permits it and is the same object afterwards.
 * Text and placeholder changes are then made on the page and read back from it.
 */
#include <gtest/gtest.h>

#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/CPNotesSlide.h"
#include "document/tests/SlideTestSupport.h"
#include "text/CPText.h"

namespace {

struct NotesFixture : ::testing::Test {
  DrawingClasses classes;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  CPSlide* slide = nullptr;
  NotesFixture() {
    // The classes and slide factories must be in place before OnNewDocument, which makes the slide
    // fetched on the next line. That pointer is borrowed, so it is good only while doc lives.
    RegisterTextBodyClass();
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    doc->OnNewDocument();
    slide = doc->Slides().GetAt(0).get();
  }
};

TEST_F(NotesFixture, PageMadeOnDemandWithItsNotesText) {
  EXPECT_EQ(slide->GetNotesPage(false), nullptr);
  auto* page = dynamic_cast<CPNotesSlide*>(slide->GetNotesPage(true));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(slide->GetNotesPage(true), page);  // made once
  EXPECT_EQ(page->GetId(), slide->GetId());
  ASSERT_NE(page->GetMaster(), nullptr);
  EXPECT_EQ(page->GetMaster(), doc->GetNotesMaster());
  EXPECT_EQ(doc->GetNotesMaster()->GetMaster(), nullptr);

  CPSlideObjectCollection* objects = page->GetObjectsInDrawingOrder();
  ASSERT_EQ(objects->GetCount(), 2);
  EXPECT_EQ(objects->GetAt(0)->GetPlaceholderType(), 11);
  EXPECT_EQ(objects->GetAt(0)->GetBounds(), CPNotesSlide::PictureRect());
  EXPECT_EQ(objects->GetAt(1)->GetPlaceholderType(), 12);
  EXPECT_EQ(objects->GetAt(1)->GetBounds(), CPNotesSlide::BodyRect());
  // The collection came with a count for the caller, which is given back by hand here.
  objects->ReleaseCount();

  ASSERT_NE(page->GetNotesText(), nullptr);
  page->SetNotesText(u"Remember the demo");
  EXPECT_EQ(*page->GetNotesText(), u"Remember the demo");
  page->SetNotesText(u"");
  ASSERT_EQ(page->NotesText()->CharRuns().size(), 1u);
  // An empty text still keeps one run, ending at 1 rather than 0.
  EXPECT_EQ(page->NotesText()->CharRuns()[0].end, 1);
  ASSERT_EQ(page->NotesText()->ParaRuns().size(), 1u);
  EXPECT_EQ(page->NotesText()->ParaRuns()[0].attr.mask & 0x101u, 0x101u);
}

TEST_F(NotesFixture, WithoutNotesTextNothingHappensAndPlaceholdersAreReplaced) {
  CPRef<CPSlide> bare = CPRef<CPSlide>::Adopt(new CPNotesSlide);
  auto* notes = dynamic_cast<CPNotesSlide*>(bare.get());
  EXPECT_EQ(notes->GetNotesText(), nullptr);
  notes->SetNotesText(u"ignored");
  EXPECT_EQ(notes->GetNotesText(), nullptr);

  auto* page = dynamic_cast<CPNotesSlide*>(slide->GetNotesPage(true));
  CPRef<CPSlideObject> first, second;
  page->CreateObjectWithBounds(first, 1, nullptr, 0);
  page->UpdateObjectMap(first, -1);
  page->AddPlaceholder(first, 12);
  page->CreateObjectWithBounds(second, 1, nullptr, 0);
  page->UpdateObjectMap(second, -1);
  // Counted with both objects on the page, so losing the first gives exactly one less.
  const std::size_t before = page->ObjectCount();
  page->AddPlaceholder(second, 12);
  EXPECT_EQ(page->ObjectCount(), before - 1);  // the first left the page
  EXPECT_EQ(page->GetObjectById(first->GetClientId()), nullptr);
  EXPECT_NE(page->GetObjectById(second->GetClientId()), nullptr);
}

}  // namespace
