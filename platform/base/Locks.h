#pragma once
// The locks of the document model and of slide drawing, taken in one fixed order:
//
//   1. the document lock (DocumentLock),
//   2. the normal-slide drawing lock (SlideDrawLocks::LockNormalSlide),
//   3. the master drawing lock (SlideDrawLocks::LockMaster).
//
// A normal slide's draw holds 2 and draws its master inside, which takes 3; a master's own draw takes
// only 3; a layout's draw takes none. A thread may take a lock only when every lock it holds comes
// earlier in the order (or is the same lock again): anything else throws std::logic_error before
// blocking, so an order mistake shows up at once instead of as a rare deadlock.
#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <thread>

namespace base {

/// The rank of a lock in the order above.
enum class LockRank { Document = 1, NormalSlideDraw = 2, MasterDraw = 3 };

/// The one lock of a document's model. Every change of the model takes it for change (on the UI
/// thread, nesting allowed); a reader on another thread (the thumbnail worker) holds it for reading
/// while it reads. Reading on the thread that holds it for change needs nothing further.
class DocumentLock {
public:
  DocumentLock() = default;
  DocumentLock(const DocumentLock&) = delete;
  DocumentLock& operator=(const DocumentLock&) = delete;

  class ChangeScope {
  public:
    explicit ChangeScope(DocumentLock& lock);
    ~ChangeScope();
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;

  private:
    DocumentLock& lock_;
  };

  class ReadScope {
  public:
    explicit ReadScope(DocumentLock& lock);
    ~ReadScope();
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

  private:
    DocumentLock& lock_;
    bool locked_;
  };

  /// True when this thread holds the lock for change.
  bool HeldForChange() const { return owner_.load() == std::this_thread::get_id(); }

private:
  std::shared_mutex mutex_;
  std::atomic<std::thread::id> owner_{};
  int changeDepth_ = 0;  // owner only
};

/// A recursive mutex with a rank in the lock order.
class RankedMutex {
public:
  explicit RankedMutex(LockRank rank) : rank_(rank) {}
  RankedMutex(const RankedMutex&) = delete;
  RankedMutex& operator=(const RankedMutex&) = delete;
  void lock();
  void unlock();
  LockRank rank() const { return rank_; }

private:
  std::recursive_mutex mutex_;
  LockRank rank_;
};

/// The two process-wide slide-drawing locks (created at start-up, alive until exit).
class SlideDrawLocks {
public:
  static SlideDrawLocks& Process();

  using Guard = std::unique_lock<RankedMutex>;
  /// Held by a normal slide's draw for its whole length.
  Guard LockNormalSlide() { return Guard(normal_); }
  /// Held by a master's draw (also when a normal slide draws its master inside its own draw).
  Guard LockMaster() { return Guard(master_); }

private:
  SlideDrawLocks() = default;
  RankedMutex normal_{LockRank::NormalSlideDraw};
  RankedMutex master_{LockRank::MasterDraw};
};

}  // namespace base
