// What slides reach through their document's sites: new slides, notes pages made for an import or
// not, the activation host of a slide view, and the pieces of file paths.
#include <gtest/gtest.h>

#include <string>

#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/CPNotesSlide.h"
#include "document/CPPathParts.h"
#include "document/tests/SlideTestSupport.h"
#include "objects/IPObjectActivationHost.h"
#include "text/CPText.h"

namespace {

// The slide classes have to be set before OnNewDocument, because the new document makes its first
// slide and master from them. The tests rely on both being there. The member `classes` is declared
// ahead of `doc`, so it is built first and destroyed last.
struct SiteFixture : ::testing::Test {
  DrawingClasses classes;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  SiteFixture() {
    RegisterTextBodyClass();
    doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
    doc->OnNewDocument();
  }
};

TEST_F(SiteFixture, TheNormalSiteMakesSlidesTheMasterSiteNone) {
  CPRef<CPSlide> made = doc->NormalSite()->CreateSlide();
  ASSERT_TRUE(made);
  EXPECT_NE(dynamic_cast<CPNormalSlide*>(made.get()), nullptr);
  // The slide of the new document already took id 1. Creating a slide only makes it: the count
  // stays at 1 and there is nothing to undo, since inserting is a separate step.
  EXPECT_EQ(made->GetId(), 2);
  EXPECT_EQ(made->GetSite(), doc->NormalSite());
  EXPECT_EQ(made->GetMaster(), doc->Masters().GetFirst().get());
  EXPECT_EQ(made->GetPosition(), -1);  // in no collection yet
  EXPECT_EQ(doc->GetSlideCount(), 1);
  EXPECT_FALSE(made->IsRemoved());
  EXPECT_FALSE(doc->UndoHistory().CanUndo());
  EXPECT_FALSE(doc->MasterSite()->CreateSlide());
}

// An observer that is a slide editing view: it has an activation host.
struct View : IPDocObserver {
  explicit View(IPObjectActivationHost* h) : host(h) {}
  void OnDocEvent(void*, std::uint32_t, std::uintptr_t) override {}
  void SetSite(IPSObserver*) override {}
  // The registry reaches the id through this pointer, so a view has to be removed from the
  // document before it goes out of scope, as the test below does.
  std::int32_t* GetIdSlot() override { return &id; }
  IPObjectActivationHost* GetActivationHost() override { return host; }
  IPObjectActivationHost* host;
  std::int32_t id = 0;
};

struct Host : IPObjectActivationHost {
  CPTextEdit* GetTextEditor() override { return nullptr; }
  void InvalidateView() override {}
};

TEST_F(SiteFixture, TheActivationHostIsTheFirstSlideViewsOne) {
  EXPECT_EQ(doc->NormalSite()->GetActivationHost(), nullptr);
  Host first, second;
  View other(nullptr), a(&first), b(&second);  // `other` is no slide view
  doc->AddObserver(&other);
  doc->AddObserver(&a);
  doc->AddObserver(&b);
  // The lookup goes through the observers in the order they were added and passes over those whose
  // host is null, so `other` does not hide `first`. Both sites give the same answer because they
  // ask the same document.
  EXPECT_EQ(doc->NormalSite()->GetActivationHost(), &first);
  EXPECT_EQ(doc->MasterSite()->GetActivationHost(), &first);
  doc->RemoveObserver(&a);
  EXPECT_EQ(doc->NormalSite()->GetActivationHost(), &second);
  doc->RemoveObserver(&b);
  doc->RemoveObserver(&other);
  EXPECT_EQ(doc->NormalSite()->GetActivationHost(), nullptr);
}

TEST_F(SiteFixture, NotesPagesForAnImportTakeTheImportFactoryAndTheFlags) {
  CPSlide* slide = doc->Slides().GetAt(0).get();
  // The last argument marks the page as made for an import. The notes master the page hangs on
  // must end up with the same factory and flags as the page itself.
  ASSERT_TRUE(slide->GetSite()->CreateNotesPage(slide, CPSlide::kFollowScheme, true));
  CPSlide* page = slide->GetNotesSlide();
  ASSERT_NE(page, nullptr);
  EXPECT_NE(dynamic_cast<CPImportObjectFactory*>(page->Factory()), nullptr);
  EXPECT_EQ(page->GetFlags(), CPSlide::kFollowScheme);
  EXPECT_EQ(page->ObjectCount(), 0u);  // an imported page brings its own placeholders
  EXPECT_EQ(page->GetPageOf(), slide);
  CPSlide* master = doc->GetNotesMaster();
  EXPECT_EQ(page->GetMaster(), master);
  EXPECT_NE(dynamic_cast<CPImportObjectFactory*>(master->Factory()), nullptr);
  EXPECT_EQ(master->GetFlags(), CPSlide::kFollowScheme);
  // Asked again, the slide keeps its page.
  EXPECT_TRUE(slide->GetSite()->CreateNotesPage(slide, 0, false));
  // The second call asks for other flags and no import, yet reports success and must leave the
  // existing page in place.
  EXPECT_EQ(slide->GetNotesSlide(), page);

  // Made for editing: the normal factory, the two placeholders, flags not looked at.
  CPSlide* second = doc->NewSlide(3, false, false);
  CPSlide* edited = doc->CreateNotesPage(second, 0, false);
  ASSERT_NE(edited, nullptr);
  EXPECT_NE(dynamic_cast<CPNormalObjectFactory*>(edited->Factory()), nullptr);
  EXPECT_EQ(edited->ObjectCount(), 2u);
  EXPECT_EQ(edited->GetFlags(), CPSlide::kFollowObjects | CPSlide::kFollowScheme | CPSlide::kFollowBackground);
  // Both pages share one notes master, even though it was set up for the import and this page is
  // made for editing.
  EXPECT_EQ(edited->GetMaster(), master);
}

TEST_F(SiteFixture, RemovedSlidesAndTheirNotesPagesAreKnownAsSuch) {
  CPSlide* slide = doc->NewSlide(3, true, true);
  CPSlide* page = slide->GetNotesPage(true);
  EXPECT_TRUE(doc->HoldsSlide(slide));
  EXPECT_TRUE(doc->HoldsSlide(page));
  EXPECT_TRUE(doc->HoldsSlide(doc->GetNotesMaster()));
  EXPECT_TRUE(doc->HoldsSlide(doc->Masters().GetFirst().get()));
  // Undoing the insertion takes the notes page out along with its slide. The raw pointers are
  // still used afterwards, which works because the removed slide has to stay alive for Redo to
  // bring it back.
  doc->Undo();
  EXPECT_TRUE(slide->IsRemoved());
  EXPECT_TRUE(page->IsRemoved());
  EXPECT_FALSE(doc->HoldsSlide(slide));
  EXPECT_FALSE(doc->HoldsSlide(page));
  doc->Redo();
  EXPECT_FALSE(page->IsRemoved());
  EXPECT_TRUE(doc->HoldsSlide(page));
}

TEST(PathParts, SplitsAndJoinsPathsOfAnyLength) {
  struct Case {
    std::u16string path, directory, lastFolder, name, extension;
  };
  const std::u16string longFolder(300, u'f');
  const std::u16string longName(280, u'n');
  const Case cases[] = {
      {u"/home/ann/talk.pptx", u"/home/ann/", u"ann", u"talk", u".pptx"},
      {u"talk.pptx", u"", u"", u"talk", u".pptx"},
      {u"/talk", u"/", u"", u"talk", u""},
      {u"archive.tar.gz", u"", u"", u"archive.tar", u".gz"},
      {u"/a/" + longFolder + u"/" + longName + u".pptx", u"/a/" + longFolder + u"/", longFolder, longName, u".pptx"},
      {u"", u"", u"", u"", u""},
  };
  for (const Case& c : cases) {
    const CPPathParts parts{std::filesystem::path(c.path)};
    EXPECT_TRUE(parts.Drive().empty());
    EXPECT_EQ(parts.Directory(), c.directory);
    EXPECT_EQ(parts.LastFolder(), c.lastFolder);
    EXPECT_EQ(parts.FileName(), c.name);
    EXPECT_EQ(parts.GetExtension(), c.extension);
    EXPECT_EQ(parts.Join().u16string(), c.path);
  }
  // The sum follows the pieces in order: "/a/", the folder, a slash, the name and ".pptx", 589
  // units in all.
  EXPECT_EQ(cases[4].path.size(), 3u + 300u + 1u + 280u + 5u);  // well past the old 256 of a piece
  const std::u16string over600 = u"/" + std::u16string(300, u'x') + u"/" + std::u16string(300, u'y') + u".odp";
  // The path has 606 units: two slashes, two pieces of 300 and ".odp".
  ASSERT_GT(over600.size(), 600u);
  EXPECT_EQ(CPPathParts(std::filesystem::path(over600)).Join().u16string(), over600);
}

}  // namespace
