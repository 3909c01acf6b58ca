// The thumbnail worker: stopped before its next slide by a relayout, two refreshes in a row, the
// closing of another presentation (its stop request is its own), a stop while the worker waits for
// the run lock, the closing of its own while it renders, scrolling and painting meanwhile, an edit
// made meanwhile (undoable; the worker writes nothing into the model), the hold, and the lock order.
// These tests also run under the thread sanitizer (label "threads").
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>

#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>

#include "document/CPColorScheme.h"
#include "platform/drawing/PropertyIds.h"
#include "platform/gfx/OffscreenImage.h"
#include "tests/vldump/Dump.h"
#include "views/tests/ThumbnailFixture.h"

namespace {

using namespace thumbnail_test;
using namespace std::chrono_literals;

/// Waits (processing events) until `done` or a generous time limit.
template <class F>
bool WaitFor(F done, std::chrono::milliseconds limit = 60s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QApplication::processEvents();
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

struct WorkerTest : ::testing::Test {
  Registrations registrations;
  Deck deck{24};
  std::unique_ptr<ListOnDeck> on;
  CPListCtrl* list = nullptr;
  WorkerTest() {
    for (CPSlide* s : deck.slides)
      for (int k = 0; k < 12; ++k) deck.AddRect(s, CPRectF(20.0f * k, 10, 20.0f * k + 200, 400), gfx::RGB(255, 20 * k, 0));
    on = std::make_unique<ListOnDeck>(deck.doc.get());
    list = on->list;
    list->SetHoldCount(0);  // as after the document was opened
  }
  /// The images stored now, by slide id.
  std::map<std::int32_t, const gfx::OffscreenImage*> Images() const {
    std::map<std::int32_t, const gfx::OffscreenImage*> images;
    for (CPSlide* s : deck.slides)
      if (auto image = list->Thumbnail(s->GetId())) images[s->GetId()] = image.get();
    return images;
  }
  /// Every slide has an image other than the one it had in `before`, of the list's image size.
  ::testing::AssertionResult AllRenderedSince(const std::map<std::int32_t, std::shared_ptr<gfx::OffscreenImage>>& before) {
    for (CPSlide* s : deck.slides) {
      auto image = list->Thumbnail(s->GetId());
      if (!image) return ::testing::AssertionFailure() << "no image for slide " << s->GetId();
      auto it = before.find(s->GetId());
      if (it != before.end() && it->second == image) return ::testing::AssertionFailure() << "slide " << s->GetId() << " not rendered again";
      if (image->GetWidth() != list->ImageWidth() || image->GetHeight() != list->ImageHeight())
        return ::testing::AssertionFailure() << "slide " << s->GetId() << " at an old size";
    }
    return ::testing::AssertionSuccess();
  }
  std::map<std::int32_t, std::shared_ptr<gfx::OffscreenImage>> Held() const {
    std::map<std::int32_t, std::shared_ptr<gfx::OffscreenImage>> held;
    for (CPSlide* s : deck.slides) held[s->GetId()] = list->Thumbnail(s->GetId());
    return held;
  }
};

TEST_F(WorkerTest, AZoomChangeStopsTheWorkerAndEverySlideIsRenderedAgain) {
  const int start = list->RenderCount();
  list->Refresh(true);
  ASSERT_TRUE(WaitFor([&] { return list->RenderCount() >= start + 2; }));
  // The images before the zoom: the new worker may render some before this thread looks again, and
  // on a loaded machine the first worker may have finished all 24 slides before the zoom came. What
  // must hold either way is that every slide is rendered again at the new size.
  const auto before = Held();
  list->SetZoom(0.5f);  // stops the running worker before its next slide, relays out, starts again
  list->WaitForWorker();
  EXPECT_EQ(list->CellWidth(), CPListCtrl::ComputeCellSize(720, 540, 0, false, 0.5f).width);
  EXPECT_TRUE(AllRenderedSince(before));
}

TEST_F(WorkerTest, TwoRefreshesInARowLeaveEverySlideRenderedAfterTheLast) {
  list->Refresh(true);
  list->Refresh(true);
  const auto before = Held();
  list->WaitForWorker();
  EXPECT_TRUE(AllRenderedSince(before));
}

TEST_F(WorkerTest, ClosingAnotherPresentationLetsThisOneFinish) {
  auto other = std::make_unique<Deck>(24);
  auto otherList = std::make_unique<ListOnDeck>(other->doc.get());
  otherList->list->SetHoldCount(0);
  const auto before = Held();
  otherList->list->Refresh(true);
  list->Refresh(true);
  other->doc->NotifyObservers(hint::kDocumentClosing, 0);
  otherList.reset();
  other.reset();
  list->WaitForWorker();
  EXPECT_TRUE(AllRenderedSince(before));
}

TEST_F(WorkerTest, ClosingWhileTheThumbnailsRenderEndsCleanly) {
  list->Refresh(true);
  ASSERT_TRUE(WaitFor([&] { return list->RenderCount() > 24; }));
  deck.doc->NotifyObservers(hint::kDocumentClosing, 0);
  EXPECT_TRUE(list->IsSuspended());
  EXPECT_FALSE(list->WorkerRunning());
  list->Refresh(true);  // a later worker of a closing document stops at once
  on.reset();           // the list goes (and with it everything the worker drew with)
  list = nullptr;
}

TEST_F(WorkerTest, ScrollingAndPaintingDuringARefresh) {
  on->host.resize(420, 300);
  list->resize(420, 300);
  QApplication::processEvents();
  list->Refresh(true);
  QScrollBar* bar = list->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  for (int i = 0; i < 40 && list->WorkerRunning(); ++i) {
    bar->setValue((i * 37) % (bar->maximum() + 1));
    list->RenderClient();
    QApplication::processEvents();
  }
  list->WaitForWorker();
  QApplication::processEvents();
  EXPECT_EQ(Images().size(), 24u);
}

TEST_F(WorkerTest, AnEditWhileRenderingIsUndoableAndTheWorkerChangesNothing) {
  // A drawing marked for its colours to be read again keeps the marker through a worker pass: only the
  // user-interface thread's next draw takes it back.
  const auto objects = CPRefPtr<CPSlideObjectCollection>::Adopt(deck.slides[5]->GetObjectsInDrawingOrder());
  CPSlideObject* marked = objects->GetAt(0).get();
  ComRef<IAttributeSet> set;
  marked->ClientDrawing()->GetAttributes(set.Receive());
  set->SetValue(385, static_cast<std::int32_t>(scheme::Ref(scheme::kAccent)));  // a colour read through the slide
  set->SetValue(drawing::prop::kColorsChanged, 1);
  const std::string model = vldump::Dump(*deck.doc, vldump::kEverything);
  list->Refresh(true);
  list->WaitForWorker();
  EXPECT_EQ(vldump::Dump(*deck.doc, vldump::kEverything), model) << "the worker changed the model";
  std::int32_t v = 0;
  EXPECT_EQ(set->Lookup(drawing::prop::kColorsChanged, 0, &v), S_OK) << "left for the UI thread";
  list->RenderThumbnail(deck.slides[5]);
  EXPECT_NE(set->Lookup(drawing::prop::kColorsChanged, 0, &v), S_OK) << "taken back on the UI thread";

  // An edit while the worker renders is recorded and undone.
  const std::string before = vldump::Dump(*deck.doc, vldump::kEverything);
  list->Refresh(true);
  {
    auto change = deck.doc->ChangeScope();
    deck.slides[7]->SetBackground(Solid(gfx::RGB(10, 20, 30)));
  }
  EXPECT_NE(vldump::Dump(*deck.doc, vldump::kEverything), before);
  deck.doc->Undo();
  list->WaitForWorker();
  EXPECT_EQ(vldump::Dump(*deck.doc, vldump::kEverything), before);
}

TEST_F(WorkerTest, AHeldWorkerRendersNothingAndTheReleaseRendersEverySlide) {
  list->SetHoldCount(2);
  const int start = list->RenderCount();
  list->Refresh(true);
  list->WaitForWorker();
  EXPECT_EQ(list->HoldCount(), 3);
  EXPECT_EQ(list->RenderCount(), start);
  const auto before = Held();
  list->ReleaseHold();  // what the host view does on the open hint
  EXPECT_EQ(list->HoldCount(), 0);
  list->WaitForWorker();
  EXPECT_EQ(list->RenderCount(), start + 24) << "every slide once";
  EXPECT_TRUE(AllRenderedSince(before));
  // A release without a held worker renders nothing.
  list->ReleaseHold();
  EXPECT_FALSE(list->WorkerRunning());
}

// The open draws only the thumbnails in view before it returns (the first paint shows them); the
// worker draws every slide after it. With the worker held, what the open drew is exactly the slides
// whose items lie in the pane.
TEST_F(WorkerTest, TheOpenDrawsTheThumbnailsInViewAndLeavesTheRestToTheWorker) {
  list->WaitForWorker();
  list->SetHoldCount(1);
  const auto before = Held();
  const int start = list->RenderCount();
  list->OnDocumentLoaded();
  list->WaitForWorker();
  int inView = 0;
  for (int i = 0; i < list->GetItemCount(); ++i) {
    const bool visible = list->GetItemRect(i, framework::ui::LVIR_BOUNDS).intersects(list->ClientRect());
    inView += visible ? 1 : 0;
    const auto id = static_cast<std::int32_t>(static_cast<std::uint32_t>(list->GetItemData(i)));
    const auto image = list->Thumbnail(id);
    if (visible) EXPECT_TRUE(image && image != before.at(id)) << "item " << i << " drawn by the open";
    else EXPECT_EQ(image, before.at(id)) << "item " << i << " left to the worker";
  }
  EXPECT_GT(inView, 0);
  EXPECT_LT(inView, 24) << "the pane shows only some of the slides";
  EXPECT_EQ(list->RenderCount(), start + inView);
  list->ReleaseHold();
  list->WaitForWorker();
  EXPECT_EQ(list->RenderCount(), start + inView + 24) << "then every slide on the worker";
  for (CPSlide* s : deck.slides) EXPECT_TRUE(list->Thumbnail(s->GetId())) << s->GetId();
}

// A file's import reports a change for every object it reads, inside the model's change and
// outside it, before the host view has the document opened: none of them draws a picture (the
// open draws them all afresh). A rebuild of the views after the open draws the thumbnails in view
// and leaves the rest to the worker.
TEST_F(WorkerTest, ChangesBeforeTheOpenDrawNothingAndARebuildDrawsWhatIsInView) {
  deck.selection->SelectSlide(deck.slides[0], select_flags::kReplace);  // what such changes draw
  list->WaitForWorker();
  list->SetHoldCount(1);
  const int start = list->RenderCount();
  for (int k = 0; k < 200; ++k) {
    deck.doc->NotifyObservers(hint::kObjectsChanged, 0);
    auto change = deck.doc->ChangeScope();
    deck.doc->NotifyObservers(k % 2 ? hint::kGridChanged : hint::kObjectsChanged, 0);
  }
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  EXPECT_EQ(list->RenderCount(), start) << "nothing drawn before the open";

  list->SetHoldCount(0);
  const auto before = Held();
  deck.doc->NotifyObservers(hint::kViewsRebuild, 0);
  int inView = 0;
  for (int i = 0; i < list->GetItemCount(); ++i)
    inView += list->GetItemRect(i, framework::ui::LVIR_BOUNDS).intersects(list->ClientRect()) ? 1 : 0;
  EXPECT_GT(inView, 0);
  EXPECT_LT(inView, 24);
  EXPECT_GE(list->RenderCount(), start + inView) << "the thumbnails in view before the rebuild returns";
  list->WaitForWorker();
  EXPECT_EQ(list->RenderCount(), start + inView + 24) << "then every slide on the worker";
  EXPECT_TRUE(AllRenderedSince(before));
}

TEST_F(WorkerTest, AStopWhileTheWorkerWaitsForTheRunLockEndsItBeforeItsFirstSlide) {
  // Another run holds the run lock (as another list's worker does) while this list starts its
  // worker and then stops it: the stop must hold when the lock comes free, not be lost so that the
  // stopping thread waits for all 24 slides.
  std::atomic<bool> held{false};
  std::thread other([&] {
    std::lock_guard run(ThumbnailLocks::Run());
    held.store(true);
    std::this_thread::sleep_for(150ms);
  });
  while (!held.load()) std::this_thread::sleep_for(1ms);
  const int start = list->RenderCount();
  list->Refresh(true);
  std::this_thread::sleep_for(30ms);  // the worker is now waiting for the run lock
  EXPECT_TRUE(list->StopWorker());
  other.join();
  EXPECT_EQ(list->RenderCount(), start);
  EXPECT_FALSE(list->WorkerRunning());
  // A later start renders every slide again.
  const auto before = Held();
  list->Refresh(true);
  list->WaitForWorker();
  EXPECT_TRUE(AllRenderedSince(before));
}

TEST(ThumbnailLocksOrder, RunBeforeDocumentImageNeverWithTheDocument) {
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  {
    std::lock_guard run(ThumbnailLocks::Run());
    ThumbnailLocks::ReadingModel reading;
    base::DocumentLock::ReadScope read(doc->Lock());
    EXPECT_THROW(ThumbnailLocks::LockImage(), std::logic_error);
  }
  {
    base::DocumentLock::ReadScope read(doc->Lock());
    EXPECT_THROW(ThumbnailLocks::Run().lock(), std::logic_error);
  }
  {
    auto change = doc->ChangeScope();
    EXPECT_THROW(ThumbnailLocks::LockImage(doc.get()), std::logic_error);
  }
  {
    std::lock_guard run(ThumbnailLocks::Run());
    auto image = ThumbnailLocks::LockImage(doc.get());
    EXPECT_THROW(base::DocumentLock::ReadScope(doc->Lock()), std::logic_error);
    EXPECT_THROW(base::SlideDrawLocks::Process().LockNormalSlide(), std::logic_error);
  }
}

}  // namespace
