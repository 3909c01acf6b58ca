// The document's import site on a real document: pages made for an import, the end of the import
// that resolves masters and drops what nothing uses, and the selection it leaves.
#include <gtest/gtest.h>

#include <vector>

#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/CPNotesSlide.h"
#include "document/CPTempMasterSlide.h"
#include "document/DocIOSite.h"
#include "document/tests/SlideTestSupport.h"
#include "text/CPText.h"

namespace {

constexpr std::uint32_t kAll = CPSlide::kFollowObjects | CPSlide::kFollowScheme | CPSlide::kFollowBackground;

bool Imports(const CPSlide* page) { return dynamic_cast<CPImportObjectFactory*>(page->Factory()) != nullptr; }

std::vector<CPSlide*> Pages(CPSlideCollection& c) {
  std::vector<CPSlide*> out;
  for (std::int32_t i = 0; i < c.GetCount(); ++i) out.push_back(c.GetAt(i).get());
  return out;
}

// A document as the package reader finds it: set up as a new presentation (default text style and
// default master), undo suspended around the import.
struct ImportFixture : ::testing::Test {
  DrawingClasses classes;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  DocIOSite site{doc.get()};
  CPSlide* defaultMaster = nullptr;
  CPRef<CPSlide> holdDefault;  // checked after the import removed it
  ImportFixture() {
    RegisterTextBodyClass();
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    doc->EnsureSelection();
    doc->SuspendUndo();
    doc->InitNewPresentation();
    holdDefault = doc->Masters().GetFirst();
    defaultMaster = holdDefault.get();
  }
  ~ImportFixture() override { doc->ResumeUndo(); }
};

TEST_F(ImportFixture, OneMasterTwoLayoutsThreeSlides) {
  CPTextStyle* oldStyle = doc->GetDefaultTextStyle();
  ASSERT_NE(oldStyle, nullptr);
  CPRef<CPTextStyle> keep(oldStyle);
  ASSERT_TRUE(site.BeginImport());
  EXPECT_NE(doc->GetDefaultTextStyle(), nullptr);
  EXPECT_NE(doc->GetDefaultTextStyle(), oldStyle);
  EXPECT_EQ(doc->UndoHistory().SuspendCount(), 1);  // balanced inside BeginImport
  EXPECT_EQ(Pages(doc->Masters()), std::vector<CPSlide*>{defaultMaster});  // the default master stays

  CPSlide* master = site.CreateMaster(nullptr, kAll);
  CPSlide* used = site.CreateMaster(master, kAll);
  CPSlide* unused = site.CreateMaster(master, kAll);
  ASSERT_TRUE(master && used && unused);
  CPRef<CPSlide> holdUnused(unused);
  EXPECT_NE(dynamic_cast<CPMasterSlide*>(master), nullptr);
  EXPECT_EQ(dynamic_cast<CPTempMasterSlide*>(master), nullptr);
  EXPECT_NE(dynamic_cast<CPTempMasterSlide*>(used), nullptr);
  EXPECT_EQ(used->GetMaster(), nullptr);  // named by id until the import ends
  EXPECT_TRUE(Imports(master) && Imports(used));
  EXPECT_EQ(static_cast<std::uint32_t>(master->GetId()), 0x80000002u);

  std::vector<CPSlide*> slides;
  for (int i = 0; i < 3; ++i) slides.push_back(site.CreateSlide(used, kAll));
  for (CPSlide* s : slides) {
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(Imports(s));
    EXPECT_EQ(s->GetMaster(), nullptr);
  }
  EXPECT_EQ(Pages(doc->Slides()), slides);  // package order
  EXPECT_EQ(slides[0]->GetId(), 1);
  CPSlide* notesMaster = site.GetNotesMaster(0);
  ASSERT_NE(notesMaster, nullptr);
  EXPECT_EQ(site.GetNotesMaster(kAll), notesMaster);
  CPSlide* notes = site.GetNotesPage(slides[1], CPSlide::kFollowObjects);
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(site.GetNotesPage(slides[1], 0), notes);
  EXPECT_EQ(notes->GetFlags(), CPSlide::kFollowObjects);
  EXPECT_TRUE(Imports(notes) && Imports(notesMaster));
  EXPECT_EQ(site.GetNotesPage(nullptr, 0), nullptr);

  ASSERT_TRUE(site.EndImport());
  // The default master and the unused layout are gone; the rest keep their order.
  EXPECT_EQ(Pages(doc->Masters()), (std::vector<CPSlide*>{master, used}));
  EXPECT_TRUE(defaultMaster->IsRemoved());
  EXPECT_TRUE(unused->IsRemoved());
  EXPECT_EQ(Pages(doc->Slides()), slides);
  for (CPSlide* s : slides) {
    EXPECT_EQ(s->GetMaster(), used);
    EXPECT_FALSE(Imports(s));
  }
  EXPECT_EQ(used->GetMaster(), master);
  EXPECT_EQ(used->UseCount(), 3);
  EXPECT_EQ(master->UseCount(), 5);  // each layout and, through the used one, each slide
  EXPECT_FALSE(Imports(master) || Imports(used) || Imports(notes) || Imports(notesMaster));
  CPSelection* selection = doc->GetSelection();
  EXPECT_EQ(selection->GetSlideCount(), 1);
  EXPECT_EQ(selection->GetCurrentSlide(), slides[0]);
  EXPECT_FALSE(doc->MastersCurrent());
  EXPECT_FALSE(doc->UndoHistory().CanUndo());
}

TEST_F(ImportFixture, SlidesWithoutALayoutGoOnTheFirstMaster) {
  // The package's own master: the slide follows it and the default master still goes.
  ASSERT_TRUE(site.BeginImport());
  CPSlide* master = site.CreateMaster(nullptr, kAll);
  CPSlide* second = site.CreateMaster(nullptr, kAll);
  CPSlide* orphan = site.CreateSlide(nullptr, kAll);
  ASSERT_TRUE(master && second && orphan);
  ASSERT_TRUE(site.EndImport());
  EXPECT_EQ(orphan->GetMaster(), master);
  EXPECT_EQ(Pages(doc->Masters()), std::vector<CPSlide*>{master});  // the unused second master goes too
  EXPECT_TRUE(defaultMaster->IsRemoved());
}

TEST_F(ImportFixture, APackageWithoutMastersKeepsTheDefaultMaster) {
  ASSERT_TRUE(site.BeginImport());
  CPSlide* slide = site.CreateSlide(nullptr, kAll);
  ASSERT_NE(slide, nullptr);
  ASSERT_TRUE(site.EndImport());
  EXPECT_EQ(slide->GetMaster(), defaultMaster);
  EXPECT_EQ(Pages(doc->Masters()), std::vector<CPSlide*>{defaultMaster});
  EXPECT_EQ(doc->GetSelection()->GetCurrentSlide(), slide);
}

TEST_F(ImportFixture, FlagsFiveFollowObjectsAndBackgroundButNotTheScheme) {
  ASSERT_TRUE(site.BeginImport());
  CPSlide* master = site.CreateMaster(nullptr, kAll);
  CPSlide* slide = site.CreateSlide(master, 5);
  CPSlide* follower = site.CreateSlide(master, kAll);
  ASSERT_TRUE(master && slide && follower);
  ASSERT_TRUE(site.EndImport());
  EXPECT_EQ(slide->GetFlags(), 5u);
  EXPECT_TRUE(slide->FollowsMasterObjects());
  EXPECT_TRUE(slide->FollowsMasterBackground());
  EXPECT_FALSE(slide->FollowsMasterScheme());
  EXPECT_EQ(&slide->GetEffectiveColorScheme(), &slide->GetOwnColorScheme());
  EXPECT_EQ(&follower->GetEffectiveColorScheme(), &master->GetOwnColorScheme());
  // Masters, layouts and notes pages keep them too, whatever background defaults they start with;
  // bits above the three are dropped.
  ASSERT_TRUE(site.BeginImport());
  std::vector<CPSlide*> pages{site.CreateMaster(nullptr, 0xF5)};
  pages.push_back(site.CreateMaster(pages[0], 0xF5));
  pages.push_back(site.CreateSlide(pages[1], 0xF5));
  pages.push_back(site.GetNotesPage(pages[2], 5));
  pages.push_back(doc->GetNotesMaster());
  for (CPSlide* page : pages) {
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetFlags(), 5u);
  }
}

TEST_F(ImportFixture, ASlideWhoseMasterIdNamesNoMasterFailsTheImport) {
  ASSERT_TRUE(site.BeginImport());
  CPSlide* slide = doc->AddImportSlide(static_cast<std::int32_t>(0x80000077u), kAll);
  ASSERT_NE(slide, nullptr);
  // The default master made for the slide leaves again: the id names no master of the document.
  ASSERT_EQ(doc->MasterSite()->Remove(defaultMaster), -1);
  ASSERT_TRUE(doc->Masters().IsEmpty());
  EXPECT_FALSE(doc->FinishImport());
  EXPECT_TRUE(Imports(slide));  // not ended
  EXPECT_EQ(slide->GetMaster(), nullptr);
  EXPECT_FALSE(site.EndImport());
  EXPECT_EQ(doc->GetSelection()->GetSlideCount(), 0);
}

// A normal slide that can be told to refuse the end of its import, and counts the ends asked of it.
struct RefusingSlide : CPNormalSlide {
  static CPSlide* Make() { return new RefusingSlide; }
  bool EndImport() override {
    ++ends;
    return !refuse && CPNormalSlide::EndImport();
  }
  bool refuse = false;
  int ends = 0;
};

TEST_F(ImportFixture, TheFirstPageThatCannotEndStopsTheImport) {
  doc->SetSlideClasses(&RefusingSlide::Make, &CPMasterSlide::Make);
  ASSERT_TRUE(site.BeginImport());
  CPSlide* master = site.CreateMaster(nullptr, kAll);
  CPSlide* unused = site.CreateMaster(master, kAll);
  std::vector<RefusingSlide*> slides;
  for (int i = 0; i < 3; ++i) slides.push_back(dynamic_cast<RefusingSlide*>(site.CreateSlide(master, kAll)));
  ASSERT_TRUE(master && unused && slides[0] && slides[1] && slides[2]);
  slides[1]->refuse = true;
  EXPECT_FALSE(site.EndImport());
  EXPECT_EQ(slides[0]->ends, 1);
  EXPECT_EQ(slides[1]->ends, 1);
  EXPECT_EQ(slides[2]->ends, 0);  // left as it was
  EXPECT_TRUE(Imports(slides[2]));
  EXPECT_FALSE(Imports(master) || Imports(unused) || Imports(slides[0]));  // masters end first
  // Nothing is removed and nothing selected.
  EXPECT_EQ(Pages(doc->Masters()), (std::vector<CPSlide*>{defaultMaster, master, unused}));
  EXPECT_EQ(doc->GetSelection()->GetSlideCount(), 0);
}

TEST(DocIOSiteAlone, BeginImportEmptiesAPresentationWithoutRecording) {
  DrawingClasses classes;
  RegisterTextBodyClass();
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
  doc->OnNewDocument();
  doc->NewSlide(3, false, false);
  doc->UndoHistory().Clear();
  ASSERT_EQ(doc->GetSelection()->GetSlideCount(), 1);
  CPSlide* master = doc->Masters().GetFirst().get();
  DocIOSite site(doc.get());
  ASSERT_TRUE(site.BeginImport());
  EXPECT_EQ(doc->GetSlideCount(), 0);
  EXPECT_EQ(doc->GetSelection()->GetSlideCount(), 0);  // the title slide was selected
  EXPECT_EQ(Pages(doc->Masters()), std::vector<CPSlide*>{master});
  EXPECT_FALSE(doc->UndoHistory().CanUndo());
  EXPECT_EQ(doc->UndoHistory().SuspendCount(), 0);
}

TEST(DocIOSiteAlone, MakesTheDefaultMasterForASlideWhenThereIsNone) {
  DrawingClasses classes;
  RegisterTextBodyClass();
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
  DocIOSite site(doc.get());
  EXPECT_EQ(site.GetDocument(), doc.get());
  ASSERT_TRUE(site.BeginImport());
  EXPECT_NE(doc->GetDefaultTextStyle(), nullptr);
  CPSlide* slide = site.CreateSlide(nullptr, kAll);
  ASSERT_NE(slide, nullptr);
  ASSERT_EQ(doc->Masters().GetCount(), 1);
  EXPECT_EQ(doc->UndoHistory().SuspendCount(), 0);
  ASSERT_TRUE(site.EndImport());
  EXPECT_EQ(slide->GetMaster(), doc->Masters().GetFirst().get());
  ASSERT_NE(doc->GetSelection(), nullptr);
  EXPECT_EQ(doc->GetSelection()->GetCurrentSlide(), slide);

  DocIOSite none(nullptr);
  EXPECT_FALSE(none.BeginImport());
  EXPECT_EQ(none.CreateMaster(nullptr, 0), nullptr);
  EXPECT_EQ(none.CreateSlide(nullptr, 0), nullptr);
  EXPECT_FALSE(none.EndImport());
}

}  // namespace
