/*
 * Runs callbacks after a delay, once or repeatedly. ManualTimerService has a clock that moves only
 * when Advance is called and fires due timers inside that call; the other service gives each timer
 * a QTimer on the application's thread. A slot hands out the installed service and makes the Qt
 * one when nothing has been set.
 */
#include "platform/base/Timers.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <unordered_map>

#include "platform/base/ServiceSlot.h"

namespace base {

TimerId ManualTimerService::Start(std::uint32_t intervalMs, bool periodic, std::function<void(TimerId)> callback) {
  // A periodic timer with interval 0 would stay due for ever and Advance would not end.
  if (intervalMs == 0) intervalMs = 1;
  TimerId id = nextId_++;
  if (nextId_ == 0) nextId_ = 1;
  timers_[id] = Timer{elapsed_ + intervalMs, intervalMs, periodic, nextOrder_++, std::move(callback)};
  return id;
}

void ManualTimerService::Kill(TimerId id) { timers_.erase(id); }

// Each round fires the timer with the earliest due time, and the lower order on a tie. With one
// periodic timer of 10 ms, Advance(25) from 0 calls it at 10 and 20 and leaves the clock at 25. A
// timer started by a callback runs in the same call if it falls due by then.
void ManualTimerService::Advance(std::uint32_t ms) {
  const std::uint64_t target = elapsed_ + ms;
  for (;;) {
    auto next = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      if (it->second.due > target) continue;
      if (next == timers_.end() || it->second.due < next->second.due ||
          (it->second.due == next->second.due && it->second.order < next->second.order))
        next = it;
    }
    if (next == timers_.end()) break;
    TimerId id = next->first;
    now_ += static_cast<std::uint32_t>(next->second.due - elapsed_);
    elapsed_ = next->second.due;
    // The callback may kill or start timers, so it runs on a copy and the entry is looked up again.
    std::function<void(TimerId)> callback = next->second.callback;
    if (next->second.periodic) {
      next->second.due += next->second.interval;
      // A new order puts the timer behind others due at the same time: a 10 ms periodic timer
      // rearmed at 10 fires after a 20 ms one-shot started with it.
      next->second.order = nextOrder_++;
    } else {
      timers_.erase(next);
    }
    callback(id);
  }
  now_ += static_cast<std::uint32_t>(target - elapsed_);
  elapsed_ = target;
}

namespace {

class QtTimerService final : public ITimerService {
public:
  ~QtTimerService() override {
    for (auto& [id, timer] : timers_) delete timer;
  }
  std::uint32_t TickCount() override {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // The 32-bit count wraps to 0 about every 49.7 days, so elapsed time has to be taken as an
    // unsigned difference.
    return static_cast<std::uint32_t>(ms.count());
  }
  TimerId Start(std::uint32_t intervalMs, bool periodic, std::function<void(TimerId)> callback) override {
    TimerId id = nextId_.fetch_add(1);
    if (id == 0) id = nextId_.fetch_add(1);
    // Off the UI thread the QTimer is made later, from the event queue, while the id is returned
    // at once.
    OnUiThread([this, id, intervalMs, periodic, callback = std::move(callback)]() mutable {
      auto* timer = new QTimer;
      timer->setTimerType(Qt::PreciseTimer);
      timer->setSingleShot(!periodic);
      timer->setInterval(static_cast<int>(intervalMs ? std::min<std::uint32_t>(intervalMs, 0x7FFFFFFF) : 1));
      timers_[id] = timer;
      QObject::connect(timer, &QTimer::timeout, timer, [this, id, periodic, callback] {
        if (!periodic) Kill(id);
        callback(id);
      });
      timer->start();
    });
    return id;
  }
  void Kill(TimerId id) override {
    OnUiThread([this, id] {
      auto it = timers_.find(id);
      if (it == timers_.end()) return;
      it->second->stop();
      it->second->deleteLater();  // may be inside its own timeout
      timers_.erase(it);
    });
  }

private:
  static void OnUiThread(std::function<void()> f) {
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application there is no event queue to post to, so the work is done in place.
    if (!app || QThread::currentThread() == app->thread()) {
      f();
    } else {
      QMetaObject::invokeMethod(app, std::move(f), Qt::QueuedConnection);
    }
  }
  std::atomic<TimerId> nextId_{1};
  std::unordered_map<TimerId, QTimer*> timers_;  // UI thread only
};

ServiceSlot<ITimerService>& Slot() {
  static ServiceSlot<ITimerService> slot(&MakeQtTimerService);
  return slot;
}

}  // namespace

std::unique_ptr<ITimerService> MakeQtTimerService() { return std::make_unique<QtTimerService>(); }

ITimerService& Timers() { return Slot().Get(); }

void SetTimers(std::unique_ptr<ITimerService> service) { Slot().Set(std::move(service)); }

}  // namespace base
