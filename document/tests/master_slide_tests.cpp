/*
 * Exercises master slides and the layouts that hang from them. A master applies its layout when a
 * placeholder is first asked for, keeps replaced or hidden placeholders for reuse, and passes
 * title and body changes to its slides as numbered commands in the document's update block.
 * Selecting the master gathers those changes into one command, which deselecting posts. Layouts
 * name their parent by id and get the pointer, and with it the parent's text styles, at the end of
 * the import. Colour scheme lists, layout records and footer text are checked on their own.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPTempMasterSlide.h"
#include "document/CPUpdateCommand.h"
#include "document/tests/SlideTestSupport.h"

namespace {

// A slide that follows the first master and edits objects.
class FollowerSlide : public CPSlide {
public:
  static CPSlide* Make() { return new FollowerSlide; }
  // Looks the master up at each call instead of storing it, so the answer is null until the
  // document has a master and follows whatever stands first in the collection.
  CPSlide* GetMaster() const override {
    CPDoc* doc = GetDocument();
    return doc && doc->Masters().GetCount() > 0 ? doc->Masters().GetAt(0).get() : nullptr;
  }
};

// Starts each test with a document holding a default master, one slide that follows it and an
// empty undo history. The slide classes are set first because the document makes both pages
// through them.
struct MasterFixture : ::testing::Test {
  DrawingClasses classes;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  CPMasterSlide* master = nullptr;

  MasterFixture() {
    doc->SetSlideClasses(&FollowerSlide::Make, &CPMasterSlide::Make);
    master = dynamic_cast<CPMasterSlide*>(doc->CreateDefaultMaster());
    auto s = doc->CreateSlide();
    doc->InsertSlide(std::move(s), 0);
    doc->UndoHistory().Clear();
  }
  // Compares with a tolerance, since edges such as 83.7 have no exact float value.
  static void ExpectRect(const CPRectF& r, float l, float t, float rt, float b) {
    EXPECT_NEAR(r.left, l, 1e-2);
    EXPECT_NEAR(r.top, t, 1e-2);
    EXPECT_NEAR(r.right, rt, 1e-2);
    EXPECT_NEAR(r.bottom, b, 1e-2);
  }
};

TEST_F(MasterFixture, NewMasterSchemesStylesAndBackground) {
  ASSERT_NE(master, nullptr);
  ASSERT_EQ(master->GetColorSchemes()->GetCount(), 12);
  // Compared by value: the master has its own copy of the scheme at index 1, and the flag check
  // below shows that it does not follow another page's scheme.
  EXPECT_EQ(master->GetOwnColorScheme(), *master->GetColorSchemes()->GetAt(1));
  EXPECT_EQ(master->GetFlags() & CPSlide::kFollowScheme, 0u);
  for (int type : {0, 1, 4, 5, 6, 7, 8}) EXPECT_NE(master->GetTextStyle(type), nullptr) << type;
  EXPECT_EQ(master->GetTextStyle(2), nullptr);
  EXPECT_EQ(master->GetTextStyle(1)->GetOwner(), master);
  std::int32_t fill = 0;
  // The stored attribute is 0x08000000 while GetBackgroundFillColor gives 0xFFFFFF, so code that
  // needs the real colour has to ask that method instead of reading the attribute.
  ASSERT_EQ(master->GetBackgroundAttributes()->Lookup(385, 0, &fill), S_OK);
  EXPECT_EQ(fill, 0x08000000);
  EXPECT_EQ(master->GetBackgroundFillColor(), 0xFFFFFFu);  // scheme 1's background
  std::u16string name;
  master->GetDisplayName(name);
  EXPECT_NE(name.find(u"1"), std::u16string::npos);
}

TEST_F(MasterFixture, LayoutIsAppliedOnDemandAndReusesItsPlaceholders) {
  EXPECT_TRUE(master->IsLayoutDirty());
  // Asking for a placeholder is what applies the pending layout; the dirty flag is set before this
  // call and clear after it.
  CPSlideObject* title = master->GetPlaceholder(1);
  ASSERT_NE(title, nullptr);
  EXPECT_FALSE(master->IsLayoutDirty());
  ExpectRect(title->GetBounds(), 36, 20.25f, 684, 83.7f);
  CPSlideObject* body = master->GetPlaceholder(2);
  ASSERT_NE(body, nullptr);
  ExpectRect(body->GetBounds(), 36, 99.9f, 684, 483.3f);
  EXPECT_EQ(master->ObjectCount(), 2u);  // the master geometry places the title and the body

  // Moves the title well away from its default place, so that the next SetLayout has something
  // visible to restore.
  title->SetBounds(CPRectF(0, 0, 10, 10));
  master->SetLayout(0);
  EXPECT_EQ(master->GetPlaceholder(1), title);  // the same object, back at its default place
  ExpectRect(title->GetBounds(), 36, 20.25f, 684, 83.7f);
  EXPECT_EQ(master->ObjectCount(), 2u);

  master->SetLayout(2);  // centre title and subtitle: new objects; the old ones are kept aside
  EXPECT_EQ(master->ObjectCount(), 2u);
  // The title is still found although the two objects counted above are the new ones, so the
  // lookup also reaches placeholders that were set aside.
  EXPECT_EQ(master->GetPlaceholder(1), title);
  ASSERT_NE(master->GetPlaceholder(15), nullptr);
  master->SetLayout(0);
  EXPECT_EQ(master->GetPlaceholder(1), title);
  EXPECT_TRUE(master->IsPlaceholderShown(1));
}

TEST_F(MasterFixture, HidingAndShowingTheTitleKeepsTheObject) {
  CPSlideObject* title = master->GetPlaceholder(1);
  // Hiding takes the title out of view without destroying it. The pointer comparison at the end
  // would fail if showing it again made a new object.
  master->ShowTitleAndBody(false, true);
  EXPECT_FALSE(master->IsPlaceholderShown(1));
  EXPECT_TRUE(master->IsPlaceholderShown(2));
  master->ShowTitleAndBody(true, true);
  EXPECT_TRUE(master->IsPlaceholderShown(1));
  EXPECT_EQ(master->GetPlaceholder(1), title);
}

TEST_F(MasterFixture, TitleAndBodyChangesReachTheSlidesAsUpdateCommands) {
  CPSlideObject* title = master->GetPlaceholder(1);
  CPSlideObject* body = master->GetPlaceholder(2);
  // The index the next posted command will get. The checks below count from it, so commands posted
  // during setup do not matter.
  const std::int32_t before = doc->UpdateBlock().NextIndex();

  master->OnSelect(0);
  title->SetBoundsUndoable(CPRectF(40, 20, 688, 84));
  body->SetBoundsUndoable(CPRectF(36, 120, 684, 483));
  EXPECT_EQ(doc->UpdateBlock().NextIndex(), before);  // collected while selected
  master->OnDeselect();
  // Two changes made while selected give one command, which carries both the title's and the
  // body's data.
  ASSERT_EQ(doc->UpdateBlock().NextIndex(), before + 1);
  CPUpdateCommand* c = doc->UpdateBlock().At(before);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->HasData(update_key::kMasterTitleMatrix));
  EXPECT_TRUE(c->HasData(2));

  // Not selected: every change posts its own command at once.
  title->SetBoundsUndoable(CPRectF(0, 0, 648, 64));
  body->SetBoundsUndoable(CPRectF(0, 100, 648, 400));
  // One command from the deselect and one for each of the two direct changes: before + 1 + 2.
  EXPECT_EQ(doc->UpdateBlock().NextIndex(), before + 3);
  EXPECT_FALSE(master->HasOpenUpdateCommand());

  master->OnSelect(0);
  master->OnDeselect();  // nothing collected: nothing posted
  EXPECT_EQ(doc->UpdateBlock().NextIndex(), before + 3);

  // A zero-width title still maps to finite bounds.
  title->SetBoundsUndoable(CPRectF(10, 10, 10, 60));
  // Both the old and the new width are 0, so a scale worked out as new width over old width would
  // be 0/0. What must remain is the shift from 10 to 30, which moves the left edge of the test
  // rectangle from 10 to 30 as well.
  title->SetBoundsUndoable(CPRectF(30, 10, 30, 60));
  // The master is not selected, so the last change was posted at once and its command is the
  // newest one, at NextIndex() - 1.
  auto* m = dynamic_cast<CPUpdateData_Matrix*>(
      doc->UpdateBlock().At(doc->UpdateBlock().NextIndex() - 1)->GetData(update_key::kMasterTitleMatrix));
  ASSERT_NE(m, nullptr);
  CPRectF r(10, 10, 60, 60);
  m->ApplyToBounds(r);
  EXPECT_TRUE(std::isfinite(r.left) && std::isfinite(r.right));
  EXPECT_NEAR(r.left, 30, 1e-3);
}

TEST_F(MasterFixture, SchemeListRecordAndImportEnd) {
  std::vector<COLORREF> colors;
  std::int32_t count = 0;
  master->GetColorSchemeList(count, colors);
  EXPECT_EQ(count, 12);
  // 12 schemes of 8 colours each, laid out one after another.
  ASSERT_EQ(colors.size(), 96u);
  // A count of 0 leaves the list alone; it does not empty it.
  master->SetColorSchemeList(0, colors.data());
  EXPECT_EQ(master->GetColorSchemes()->GetCount(), 12);
  // Skipping 8 colours skips the first scheme, so the three new ones are read from entries 8 to 31
  // and the old scheme 1 becomes scheme 0.
  master->SetColorSchemeList(3, colors.data() + 8);
  ASSERT_EQ(master->GetColorSchemes()->GetCount(), 3);
  EXPECT_EQ(master->GetColorSchemes()->GetAt(0)->GetColor(1), CPColorScheme::BuiltIn(1)[1]);

  const std::uint8_t types[8] = {1, 2, 0, 0, 0, 0, 0, 0};
  // The unknown geometry is kept and handed back unchanged, and the import still ends successfully
  // with the layout no longer pending.
  master->SetLayoutRecord(255, types);  // a geometry from a file outside the table: no placeholders
  std::int32_t geometry = 0;
  std::uint8_t back[8];
  master->GetLayoutRecord(geometry, back);
  EXPECT_EQ(geometry, 255);
  EXPECT_EQ(back[1], 2);
  EXPECT_TRUE(master->EndImport());
  EXPECT_FALSE(master->IsLayoutDirty());
}

TEST(MasterFooterText, FollowsTheRecordFlags) {
  CPHeaderFooterSettings hf;
  hf.SetFooterText(u"foot");
  hf.SetHeaderText(u"head");
  hf.SetUserDateText(u"today");
  // The texts are set but no flag is, and the flags decide what appears.
  EXPECT_EQ(CPMasterSlide::FooterAreaText(hf, 9), u"");
  // The header flag is not among these, so "head" appears in none of the four areas asked for, and
  // the slide number flag adds no text of its own.
  hf.SetFlags(CPHeaderFooterSettings::kHasFooter | CPHeaderFooterSettings::kHasDate |
              CPHeaderFooterSettings::kHasUserDate | CPHeaderFooterSettings::kHasSlideNumber);
  EXPECT_EQ(CPMasterSlide::FooterAreaText(hf, 9), u"foot");
  EXPECT_EQ(CPMasterSlide::FooterAreaText(hf, 10), u"");
  EXPECT_EQ(CPMasterSlide::FooterAreaText(hf, 7), u"today");
  EXPECT_EQ(CPMasterSlide::FooterAreaText(hf, 8), u"");
}

}  // namespace

namespace {

TEST_F(MasterFixture, LayoutsTakeStylesFromTheirParentAndStayWhileUsed) {
  // Adopt takes over the reference that Make returns. The collection is given a copy of the
  // handle, so layoutRef stays valid for the index lookup further down.
  auto layoutRef = CPRef<CPSlide>::Adopt(CPTempMasterSlide::Make());
  auto* layout = dynamic_cast<CPTempMasterSlide*>(layoutRef.get());
  layout->SetSite(doc->MasterSite());
  layout->SetId(doc->NextMasterId());
  doc->Masters().Add(layoutRef);
  // Only the id is stored here. The pointer to the parent, its styles and the parent's use count
  // follow in EndImport.
  layout->SetParentId(master->GetId());
  EXPECT_EQ(layout->GetTextStyle(1), nullptr);  // no parent yet
  EXPECT_TRUE(layout->EndImport());
  EXPECT_EQ(layout->GetMaster(), master);
  // The same pointer, so the style is shared with the parent: a change to the master's style shows
  // in the layout.
  EXPECT_EQ(layout->GetTextStyle(1), master->GetTextStyle(1));
  EXPECT_EQ(master->UseCount(), 1);

  // Stands in for a slide that uses the layout; with a use counted, RemoveFromDocument leaves the
  // layout in the collection.
  layout->IncrementUseCount();
  layout->RemoveFromDocument(0);  // used: stays
  EXPECT_GE(doc->Masters().GetIndexOf(layoutRef), 0);

  auto orphanRef = CPRef<CPSlide>::Adopt(CPTempMasterSlide::Make());
  auto* orphan = dynamic_cast<CPTempMasterSlide*>(orphanRef.get());
  orphan->SetSite(doc->MasterSite());
  orphan->SetId(doc->NextMasterId());
  doc->Masters().Add(orphanRef);
  orphan->SetParentId(0x7777);  // names no master: still imports, no styles
  EXPECT_TRUE(orphan->EndImport());
  EXPECT_EQ(orphan->GetMaster(), nullptr);
  // Even the creating call gives null here, so callers have to expect a layout without text
  // styles.
  EXPECT_EQ(orphan->GetOrCreateTextStyle(0), nullptr);
  orphan->RemoveFromDocument(0);  // unused: leaves the collection
  EXPECT_LT(doc->Masters().GetIndexOf(orphanRef), 0);
}

}  // namespace
