#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/base/Locks.h"

namespace {

using base::DocumentLock;
using base::SlideDrawLocks;

TEST(DrawLocks, OneFixedOrderDocumentNormalMaster) {
  DocumentLock doc;
  auto& draw = SlideDrawLocks::Process();
  {
    // A normal slide drawn on the worker: document (read), normal slide, then its master inside.
    DocumentLock::ReadScope read(doc);
    auto normal = draw.LockNormalSlide();
    auto master = draw.LockMaster();
    auto masterAgain = draw.LockMaster();  // the same lock again is re-entry, not a new step
  }
  {
    auto master = draw.LockMaster();  // a master's own draw takes only its lock
  }
  {
    auto master = draw.LockMaster();
    EXPECT_THROW(draw.LockNormalSlide(), std::logic_error);
    EXPECT_THROW(DocumentLock::ChangeScope change(doc), std::logic_error);
  }
  {
    auto normal = draw.LockNormalSlide();
    EXPECT_THROW(DocumentLock::ReadScope read(doc), std::logic_error);
  }
  // After the refusals nothing is left held: the right order works again.
  DocumentLock::ChangeScope change(doc);
  auto normal = draw.LockNormalSlide();
  auto master = draw.LockMaster();
}

TEST(DocumentLock, ChangesNestAndKeepReadersOut) {
  DocumentLock doc;
  std::atomic<int> phase{0};
  std::atomic<bool> readerSawChange{false};
  int model = 0;

  std::thread reader;
  {
    DocumentLock::ChangeScope change(doc);
    {
      DocumentLock::ChangeScope nested(doc);  // a change that calls another change
      DocumentLock::ReadScope ownRead(doc);  // reading inside one's own change needs nothing more
      EXPECT_TRUE(doc.HeldForChange());
    }
    reader = std::thread([&] {
      phase = 1;
      DocumentLock::ReadScope read(doc);
      DocumentLock::ReadScope again(doc);  // a reader reading again does not wait behind a writer
      readerSawChange = model == 2;
      phase = 2;
    });
    while (phase.load() < 1) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(phase.load(), 1) << "the reader waits while the model changes";
    model = 1;
    model = 2;
  }
  reader.join();
  EXPECT_TRUE(readerSawChange);
  EXPECT_FALSE(doc.HeldForChange());
  DocumentLock::ReadScope read(doc);
  EXPECT_THROW(DocumentLock::ChangeScope upgrade(doc), std::logic_error) << "a reader cannot start a change";
}

}  // namespace
