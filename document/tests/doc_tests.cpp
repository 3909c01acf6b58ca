/*
 * Drives a whole document through its slide collections, undo history, observer broadcasts and
 * queue of update commands, and checks that they stay in step. The slides are TestSlide objects
 * that note the commands they receive, and a Recorder logs each broadcast that reaches it.
 * Inserting or moving a slide and changing its transition or the page setup are recorded as undo
 * steps, so several tests clear or suspend the history first to make Undo hit the step they mean.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "document/CPDoc.h"
#include "platform/drawing/DrawingInterfaces.h"

namespace {

// A slide kind that counts the update commands handed to it.
class TestSlide : public CPSlide {
public:
  // The pointers are kept without taking a reference. The tests look only at how many there are,
  // so they must not be followed once a command may be gone.
  void ApplyUpdateCommand(CPUpdateCommand* c) override { applied.push_back(c); }
  void Select(std::uint32_t) override { ++selected; }
  std::vector<CPUpdateCommand*> applied;
  int selected = 0;
  static CPSlide* Make() { return new TestSlide; }
};

struct Recorder : IPDocObserver {
  std::vector<std::uint32_t>* log;
  std::int32_t id = 0;
  IPSObserver* site = nullptr;
  std::function<void(std::uint32_t)> onEvent;
  explicit Recorder(std::vector<std::uint32_t>* l) : log(l) {}
  void OnDocEvent(void*, std::uint32_t hint, std::uintptr_t) override {
    // An entry carries the observer's id in the top byte and the hint in the lower 24 bits, so
    // hint 1 reaching observer 2 is logged as 0x2000001. It is logged before the callback runs, so
    // the log keeps the order of delivery even if the callback changes the observers.
    log->push_back(static_cast<std::uint32_t>(id) << 24 | hint);
    if (onEvent) onEvent(hint);
  }
  void SetSite(IPSObserver* s) override { site = s; }
  std::int32_t* GetIdSlot() override { return &id; }
};

struct DocFixture : ::testing::Test {
  // The drawing classes come before the document, which makes its drawing provider when it is built.
  struct Classes {
    Classes() { drawing::RegisterClasses(); }
  } classes;
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  DocFixture() { doc->SetSlideClasses(&TestSlide::Make, &TestSlide::Make); }
  TestSlide* AddSlide() {
    auto s = doc->CreateSlide();
    // The raw pointer is taken before the reference is moved into the document, which keeps the
    // slide alive from then on. The insertion is an undo step unless recording is suspended.
    auto* raw = static_cast<TestSlide*>(s.get());
    EXPECT_TRUE(doc->InsertSlide(std::move(s), doc->GetSlideCount()));
    return raw;
  }
  std::vector<std::int32_t> Order() { return doc->Slides().Order(); }
};

TEST_F(DocFixture, IdsOfSlidesAndMasters) {
  // Masters and slides count their ids separately. Master ids have the top bit set, so they are
  // negative as signed numbers and cannot meet a slide id.
  EXPECT_EQ(doc->CreateDefaultMaster()->GetId(), static_cast<std::int32_t>(0x80000001u));
  EXPECT_EQ(doc->CreateDefaultMaster()->GetId(), static_cast<std::int32_t>(0x80000002u));
  EXPECT_EQ(AddSlide()->GetId(), 1);
  EXPECT_EQ(AddSlide()->GetId(), 2);
  CPDoc bare;  // no slide classes registered: nothing can be made
  EXPECT_EQ(bare.CreateSlide(), nullptr);
}

TEST_F(DocFixture, ObserversInOrderAndRemovalDuringBroadcast) {
  std::vector<std::uint32_t> log;
  Recorder a(&log), b(&log), c(&log);
  doc->AddObserver(&a);
  doc->AddObserver(&b);
  doc->AddObserver(&c);
  // A null observer is ignored and uses up no id, which is why `d` below gets 4 and not 5.
  doc->AddObserver(nullptr);
  // The callback runs inside the broadcast of hint 2, before `b` has had its turn. The removal
  // must take effect at once: `b` misses hint 2, and `c` after it must not be skipped.
  a.onEvent = [&](std::uint32_t h) {
    if (h == 2) doc->RemoveObserver(&b);
  };
  doc->NotifyObservers(1, 0);
  doc->NotifyObservers(2, 0);
  doc->NotifyObservers(3, 0);
  EXPECT_EQ(log, (std::vector<std::uint32_t>{0x1000001, 0x2000001, 0x3000001, 0x1000002, 0x3000002, 0x1000003,
                                             0x3000003}));
  Recorder d(&log);
  doc->AddObserver(&d);
  EXPECT_EQ(d.id, 4);  // ids are never reused
  EXPECT_EQ(a.site, doc->ObserverRegistry());
  // The observers are locals and die before the fixture's document, so each one still registered
  // has to be removed here. `b` already went during the broadcast.
  doc->RemoveObserver(&a);
  doc->RemoveObserver(&c);
  doc->RemoveObserver(&d);
}

TEST_F(DocFixture, SiteMoveRemoveAndFindMaster) {
  EXPECT_EQ(doc->NormalSite()->FindMaster(5), nullptr);
  CPSlide* m = doc->CreateDefaultMaster();
  // An id that matches no master falls back to the one there is; null comes back only while there
  // are no masters, as checked above.
  EXPECT_EQ(doc->NormalSite()->FindMaster(12345), m);
  AddSlide();
  TestSlide* second = AddSlide();
  AddSlide();
  // Moves are relative and stop at the ends: from index 1, a step of 3 ends at 2, the last place,
  // and -5 then ends at 0. The result is the new index.
  EXPECT_EQ(doc->NormalSite()->Move(second, 3), 2);
  EXPECT_EQ(Order(), (std::vector<std::int32_t>{1, 3, 2}));
  EXPECT_EQ(doc->NormalSite()->Move(second, -5), 0);
  EXPECT_EQ(doc->MasterSite()->Move(m, 1), -1);
  EXPECT_EQ(doc->NormalSite()->Remove(second), 0);
  // The master site gives -1 for a move and for a removal that works alike, so the result does not
  // tell whether the master is gone. The collection has to be asked.
  EXPECT_EQ(doc->MasterSite()->Remove(m), -1);
  EXPECT_TRUE(doc->Masters().IsEmpty());
}

TEST_F(DocFixture, SlideMoveAndInsertionAreUndoable) {
  AddSlide();
  TestSlide* second = AddSlide();
  AddSlide();
  // Without this, the insertions would still be in the history below the move, and the undo steps
  // would not start from a known point.
  doc->UndoHistory().Clear();
  EXPECT_EQ(second->MoveBy(3), 2);
  EXPECT_EQ(Order(), (std::vector<std::int32_t>{1, 3, 2}));
  doc->Undo();
  EXPECT_EQ(Order(), (std::vector<std::int32_t>{1, 2, 3}));
  doc->Redo();
  EXPECT_EQ(Order(), (std::vector<std::int32_t>{1, 3, 2}));
  doc->Undo();

  TestSlide* fourth = AddSlide();
  fourth->ExternalAddRef();  // keep it observable after removal
  doc->Undo();
  EXPECT_EQ(Order(), (std::vector<std::int32_t>{1, 2, 3}));
  doc->Redo();
  EXPECT_EQ(Order(), (std::vector<std::int32_t>{1, 2, 3, 4}));
  fourth->ExternalRelease();
}

TEST_F(DocFixture, SuspendedRecordingRecordsNothingAndLeavesUnmodified) {
  AddSlide();
  TestSlide* s = AddSlide();
  doc->UndoHistory().Clear();
  // The insertions above were recorded and may have marked the document, so the flag is cleared to
  // show that the suspended move leaves it alone. The move itself still happens.
  doc->SetModifiedFlag(false);
  doc->SuspendUndo();
  s->MoveBy(-1);
  doc->ResumeUndo();
  EXPECT_FALSE(doc->UndoHistory().CanUndo());
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(Order(), (std::vector<std::int32_t>{2, 1}));
}

TEST_F(DocFixture, TransitionSettingsUndoRestoresEveryField) {
  TestSlide* s = AddSlide();
  CPAnimationSettings next;
  next.Set(2, 17, 9, 0);
  // Adding bits to the flags that Set left makes the comparisons below cover the flags as well as
  // the values passed to Set.
  next.SetFlags(static_cast<std::uint16_t>(next.GetFlags() | 0x1004));
  const CPAnimationSettings before = s->GetAnimationSettings();
  s->SetAnimationSettings(next);
  EXPECT_EQ(s->GetAnimationSettings(), next);
  doc->Undo();
  EXPECT_EQ(s->GetAnimationSettings(), before);
  doc->Redo();
  EXPECT_EQ(s->GetAnimationSettings(), next);
}

TEST_F(DocFixture, UpdateCommandsReachEachSlideOnce) {
  EXPECT_EQ(doc->CreateUpdateCommand(3), nullptr);  // no slides: no command
  TestSlide* a = AddSlide();
  TestSlide* b = AddSlide();
  // Adopt takes over the reference that comes with the new command. Its pending count starts at
  // the number of slides at that moment, here 2, and drops as each of them applies it.
  auto c1 = CPRefPtr<CPUpdateCommand>::Adopt(doc->CreateUpdateCommand(1));
  ASSERT_TRUE(c1);
  EXPECT_EQ(c1->Pending(), 2);
  EXPECT_FALSE(doc->AddUpdateCommand(nullptr));
  EXPECT_TRUE(doc->AddUpdateCommand(c1.get()));
  // A slide passes in the index of the next command it has to apply and gets back the index to go
  // on from. One queued command takes `a` from 0 to 1, and calling again with 1 applies nothing.
  std::int32_t ia = doc->NormalSite()->ProcessUpdates(a, a->UpdateIndex());
  EXPECT_EQ(ia, 1);
  EXPECT_EQ(doc->NormalSite()->ProcessUpdates(a, ia), 1);  // nothing new
  EXPECT_EQ(a->applied.size(), 1u);
  TestSlide* late = AddSlide();  // made after the command: starts past it
  EXPECT_EQ(late->UpdateIndex(), 1);
  EXPECT_EQ(doc->ApplyPendingUpdates(late, late->UpdateIndex()), 1);
  EXPECT_TRUE(late->applied.empty());
  // The value -2 cannot be mistaken for a result. On the other thread the index comes back
  // unchanged as 0, and the same call on this thread then moves it to 1. That brings the count to
  // 0, as `late` was never part of it.
  std::int32_t off = -2;
  std::thread([&] { off = doc->ApplyPendingUpdates(b, 0); }).join();
  EXPECT_EQ(off, 0);  // no synchronising off the document's thread
  EXPECT_EQ(doc->ApplyPendingUpdates(b, 0), 1);
  EXPECT_EQ(c1->Pending(), 0);
}

TEST_F(DocFixture, PageSetupUndoQueuesMappingAndHints) {
  std::vector<std::uint32_t> log;
  Recorder r(&log);
  doc->AddObserver(&r);
  CPPageSetup custom = doc->PageSetup();
  custom.sizeIndex = CPPageSetup::kCustomSize;
  custom.width = 800;
  custom.height = 600;
  doc->ChangePageSetup(custom);  // no slides: no update command, the hint still comes
  EXPECT_EQ(doc->UpdateBlock().LastIndex(), -1);
  // Recording is off so that the insertion does not land on top of the page setup change, which
  // the Undo below has to reach.
  doc->SuspendUndo();
  AddSlide();
  doc->ResumeUndo();
  doc->Undo();
  EXPECT_EQ(doc->PageSetup().sizeIndex, 12);
  EXPECT_EQ(doc->PageSetup().width, 720);
  EXPECT_EQ(doc->PageSetup().height, 540);
  ASSERT_NE(doc->UpdateBlock().At(0), nullptr);
  // Now that there is a slide, undoing the page setup queues a command with the mapping from the
  // page being left to the one restored. From 800 by 600 to 720 by 540 both directions scale by
  // 0.9, so the full old page must land on the full new one.
  auto* m = dynamic_cast<CPUpdateData_Matrix*>(doc->UpdateBlock().At(0)->GetData(update_key::kPageMatrix));
  ASSERT_NE(m, nullptr);
  CPRectF page(0, 0, 800, 600);
  m->ApplyToBounds(page);
  EXPECT_NEAR(page.right, 720, 1e-3);
  EXPECT_NEAR(page.bottom, 540, 1e-3);
  doc->Redo();
  EXPECT_EQ(doc->PageSetup().width, 800);
  // One hint each for the change, its undo and its redo.
  EXPECT_EQ(std::count(log.begin(), log.end(), (1u << 24) | hint::kPageSetup), 3);
  doc->RemoveObserver(&r);
}

TEST_F(DocFixture, PageSetupLivesInTheDocumentSettings) {
  // This refers to the document's own settings, so the checks below see each change, undo and redo
  // without fetching it again.
  const CPPageSetupSettings& page = doc->Settings().PageSetup();
  EXPECT_EQ(page.GetPageSize(), 12);
  EXPECT_EQ(page.GetOrientation(), 0);
  EXPECT_EQ(page.GetWidth(), 720);
  EXPECT_EQ(page.GetHeight(), 540);

  // Portrait on preset 10 swaps the preset's size; undo brings the landscape page back.
  CPPageSetup portrait = doc->PageSetup();
  portrait.sizeIndex = 10;
  portrait.orientation = 2;
  doc->ChangePageSetup(portrait);
  EXPECT_EQ(page.GetWidth(), 792);
  EXPECT_EQ(page.GetHeight(), 1224);
  EXPECT_EQ(page.GetPageSize(), 10);
  doc->Undo();
  EXPECT_EQ(page.GetWidth(), 720);
  EXPECT_EQ(page.GetHeight(), 540);
  EXPECT_EQ(page.GetOrientation(), 0);
  doc->Redo();
  EXPECT_EQ(page.GetHeight(), 1224);

  // New objects take the settings' default attributes.
  IAttributeSet* defaults = doc->GetDefaultAttributes();
  ASSERT_NE(defaults, nullptr);
  std::int32_t v = 0;
  ASSERT_EQ(defaults->Lookup(385, 0, &v), S_OK);
  EXPECT_EQ(static_cast<std::uint32_t>(v), 0x08000004u);

  // The header/footer records of the slides and of the notes pages.
  EXPECT_EQ(doc->GetHeaderFooter(CPHeaderFooterSettings::kSlides), nullptr);
  CPHeaderFooterSettings hf;
  hf.SetFooterText(u"f");
  // The records are kept per kind: setting the one for notes must leave the one for slides null.
  doc->SetHeaderFooter(CPHeaderFooterSettings::kNotes, &hf);
  doc->SetHeaderFooter(7, &hf);  // no such kind
  EXPECT_EQ(doc->GetHeaderFooter(CPHeaderFooterSettings::kSlides), nullptr);
  ASSERT_NE(doc->GetHeaderFooter(CPHeaderFooterSettings::kNotes), nullptr);
  EXPECT_EQ(doc->GetHeaderFooter(CPHeaderFooterSettings::kNotes)->GetFooterText(), u"f");
  EXPECT_EQ(doc->GetHeaderFooter(7), nullptr);
}

TEST_F(DocFixture, UndoCommandsFollowTheHistory) {
  framework::CCmdUI ui(CPDoc::ID_EDIT_UNDO);
  ui.DoUpdate(*doc, true);
  EXPECT_FALSE(ui.Enabled());
  AddSlide();
  // A new object is used so that the disabled state left in the first one cannot affect the
  // answer.
  framework::CCmdUI ui2(CPDoc::ID_EDIT_UNDO);
  ui2.DoUpdate(*doc, true);
  EXPECT_TRUE(ui2.Enabled());
  EXPECT_TRUE(doc->OnCommand(CPDoc::ID_EDIT_UNDO));
  EXPECT_EQ(doc->GetSlideCount(), 0);
}

TEST_F(DocFixture, ActivateSwitchesCollections) {
  std::vector<std::uint32_t> log;
  Recorder r(&log);
  doc->AddObserver(&r);
  doc->ActivateMasters();  // no masters: nothing
  EXPECT_FALSE(doc->MastersCurrent());
  EXPECT_TRUE(log.empty());
  // The cast holds because the fixture registers TestSlide::Make for masters as well as for
  // slides.
  auto* m = static_cast<TestSlide*>(doc->CreateDefaultMaster());
  doc->ActivateMasters();
  EXPECT_TRUE(doc->MastersCurrent());
  EXPECT_EQ(m->selected, 1);
  doc->ActivateSlides();  // no normal slides: still the hint
  EXPECT_FALSE(doc->MastersCurrent());
  // One hint for each switch that went through; the first ActivateMasters call, made without
  // masters, sent none.
  EXPECT_EQ(log.size(), 2u);
  doc->RemoveObserver(&r);
}

}  // namespace
