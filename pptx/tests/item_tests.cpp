// The item tree of a run: who keeps an item, and that every item is deleted once, at the end.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder
#include <gtest/gtest.h>

#include "platform/opc/Package.h"
#include "platform/xml/generated/msox_pml.h"
#include "pptx/Item.h"
#include "pptx/Task.h"
#include "pptx/tests/StandInPages.h"
#include "tests/support/TestPaths.h"

namespace {

using namespace msoxie;

struct Tally {
  int made = 0, deleted = 0;
};

class CountedItem : public PItem {
public:
  CountedItem(PartRoot* root, Tally& t) : PItem(root), tally(t) { ++tally.made; }
  ~CountedItem() override { ++tally.deleted; }
  Tally& tally;
};

class CountedRoot : public PartRoot {
public:
  CountedRoot(Item* parent, ItemOwner* owner, opc::Part* part, Tally& t) : PartRoot(parent, owner, part), tally(t) {
    ++tally.made;
  }
  ~CountedRoot() override { ++tally.deleted; }
  Tally& tally;
};

struct ItemTree : ::testing::Test, pptxtest::DocFixture {
  vlo::smart_pointer<opc::Package> pkg = opc::zip_package(vltest::TempDir("items") / "x.pptx", opc::OpenMode::create);
  opc::Part* part = pkg->create_part(u"/ppt/x.xml", u"application/xml");
  vlo::FINAL_ref_count<Task>* task = nullptr;
  void Start() {
    task = new vlo::FINAL_ref_count<Task>(&site, pkg);
    task->AddRef();
  }
};

TEST_F(ItemTree, ItemsOfOwnedRootsEndWithTheTaskOnce) {
  Tally t;
  Start();
  auto* root = new CountedRoot(task->GetRootItem(), task, part, t);
  auto* a = new CountedItem(root, t);
  new CountedItem(a->GetRoot(), t);
  EXPECT_FALSE(root->IsFree());
  EXPECT_EQ(root->AdoptedCount(), 0u);  // passed on to the task
  const std::size_t count = task->ItemCount();
  root->Adopt(a);  // a second hand-over keeps one holder
  task->Adopt(a);
  EXPECT_EQ(task->ItemCount(), count);
  root->Release();  // does nothing for an owned root
  EXPECT_EQ(t.deleted, 0);
  EXPECT_EQ(root->GetPresentation(), nullptr);  // no run has made the presentation
  EXPECT_EQ(root->GetDocument(), doc.get());
  EXPECT_EQ(root->GetSite(), &site);
  task->Release();
  EXPECT_EQ(t.made, 3);
  EXPECT_EQ(t.deleted, 3);
}

TEST_F(ItemTree, AFreeRootKeepsItsItemsUntilReleased) {
  Tally t;
  Start();
  auto* root = new CountedRoot(task->GetRootItem(), nullptr, part, t);
  EXPECT_TRUE(root->IsFree());
  EXPECT_NE(root->GetIoScope(), task->GetIoScope());  // a scope of its own
  const std::size_t count = task->ItemCount();
  auto* a = new CountedItem(root, t);
  new CountedItem(root, t);
  root->Adopt(a);
  EXPECT_EQ(root->AdoptedCount(), 2u);
  EXPECT_EQ(task->ItemCount(), count);
  root->Release();
  EXPECT_EQ(t.deleted, 3);
  task->Release();
  EXPECT_EQ(t.deleted, 3);
}

TEST_F(ItemTree, LoadXmlOfANullElementLeavesThePartAlone) {
  Start();
  auto* root = new PartRoot(task->GetRootItem(), task, part);
  EXPECT_FALSE(root->LoadXml(nullptr));
  EXPECT_EQ(part->content()->size(), 0u);
  // An element read from a part that holds no XML: false, and the failure is listed.
  auto element = task->GetIoScope()->Create<msox::ooxml::pml::_2006::main::C_CT_Presentation>();
  EXPECT_FALSE(root->LoadXml(element.get()));
  EXPECT_FALSE(task->GetIoScope()->failures().empty());
  task->Release();
}

TEST_F(ItemTree, WritingWithoutAPartFailsTheRun) {
  Start();
  auto* root = new PartRoot(task->GetRootItem(), task, nullptr);
  auto element = task->GetIoScope()->Create<msox::ooxml::pml::_2006::main::C_CT_Presentation>();
  EXPECT_THROW(root->SaveXml(element.get()), msoxie::exception);
  EXPECT_NO_THROW(root->SaveXml(nullptr));
  task->Release();
}

}  // namespace
