#include "platform/base/Locks.h"

#include <stdexcept>
#include <vector>

namespace base {

namespace {

// The ranked locks this thread holds, innermost last (one entry per acquisition).
struct Held {
  const void* lock;
  LockRank rank;
};
thread_local std::vector<Held> tHeld;

// Checks the order before `lock` of `rank` is taken: allowed when every held lock ranks earlier, or
// when this very lock is already held (re-entry).
void CheckOrder(const void* lock, LockRank rank) {
  for (const Held& h : tHeld)
    if (h.lock == lock) return;
  for (const Held& h : tHeld)
    if (static_cast<int>(h.rank) >= static_cast<int>(rank))
      throw std::logic_error("lock taken out of order: document, normal-slide drawing, master drawing");
}

void NoteTaken(const void* lock, LockRank rank) { tHeld.push_back({lock, rank}); }

void NoteReleased(const void* lock) {
  for (auto it = tHeld.rbegin(); it != tHeld.rend(); ++it) {
    if (it->lock == lock) {
      tHeld.erase(std::next(it).base());
      return;
    }
  }
}

bool HoldsAny(const void* lock) {
  for (const Held& h : tHeld)
    if (h.lock == lock) return true;
  return false;
}

}  // namespace

DocumentLock::ChangeScope::ChangeScope(DocumentLock& lock) : lock_(lock) {
  if (lock_.HeldForChange()) {
    ++lock_.changeDepth_;
    NoteTaken(&lock_, LockRank::Document);
    return;
  }
  if (HoldsAny(&lock_)) throw std::logic_error("document lock: a reader cannot start a change");
  CheckOrder(&lock_, LockRank::Document);
  lock_.mutex_.lock();
  lock_.owner_.store(std::this_thread::get_id());
  lock_.changeDepth_ = 1;
  NoteTaken(&lock_, LockRank::Document);
}

DocumentLock::ChangeScope::~ChangeScope() {
  NoteReleased(&lock_);
  if (--lock_.changeDepth_ == 0) {
    lock_.owner_.store(std::thread::id());
    lock_.mutex_.unlock();
  }
}

DocumentLock::ReadScope::ReadScope(DocumentLock& lock) : lock_(lock), locked_(false) {
  // The changing thread, and a reader reading again, already keep writers out.
  if (!lock_.HeldForChange() && !HoldsAny(&lock_)) {
    CheckOrder(&lock_, LockRank::Document);
    lock_.mutex_.lock_shared();
    locked_ = true;
  }
  NoteTaken(&lock_, LockRank::Document);
}

DocumentLock::ReadScope::~ReadScope() {
  NoteReleased(&lock_);
  if (locked_) lock_.mutex_.unlock_shared();
}

void RankedMutex::lock() {
  CheckOrder(this, rank_);
  mutex_.lock();
  NoteTaken(this, rank_);
}

void RankedMutex::unlock() {
  NoteReleased(this);
  mutex_.unlock();
}

SlideDrawLocks& SlideDrawLocks::Process() {
  static SlideDrawLocks locks;
  return locks;
}

}  // namespace base
