#pragma once
// Tick counts and timers. Every timer callback runs on the UI thread. Tick counts are milliseconds in
// 32 bits that wrap: compare two of them with TickDiff, never with < directly.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace base {

using TimerId = std::uint32_t;  // 0 is no timer

/// b - a as a signed number of milliseconds, right across the 32-bit wrap.
constexpr std::int32_t TickDiff(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(b - a); }

class ITimerService {
public:
  virtual ~ITimerService() = default;
  /// Milliseconds of a steady clock, wrapping at 2^32.
  virtual std::uint32_t TickCount() = 0;
  /// Starts a timer that calls `callback` with its id after `intervalMs` (at least 1), once or
  /// periodically. The id is returned before any call can happen.
  virtual TimerId Start(std::uint32_t intervalMs, bool periodic, std::function<void(TimerId)> callback) = 0;
  /// Stops a timer; also allowed from inside its own callback. Unknown ids are ignored.
  virtual void Kill(TimerId id) = 0;
};

/// Timers on the Qt event loop of the UI thread (precise timers). Start and Kill may be called from any
/// thread; callbacks always run on the thread of the application object.
std::unique_ptr<ITimerService> MakeQtTimerService();

/// A clock that moves only when told to, for tests: Advance fires every timer that falls due, in the
/// order of their due times (equal times in the order they were set: a periodic timer's next time is
/// set when it fires), with the clock at each due time.
class ManualTimerService final : public ITimerService {
public:
  explicit ManualTimerService(std::uint32_t startTick = 0) : now_(startTick) {}
  std::uint32_t TickCount() override { return now_; }
  TimerId Start(std::uint32_t intervalMs, bool periodic, std::function<void(TimerId)> callback) override;
  void Kill(TimerId id) override;
  void Advance(std::uint32_t ms);
  std::size_t ActiveTimers() const { return timers_.size(); }

private:
  struct Timer {
    std::uint64_t due;
    std::uint32_t interval;
    bool periodic;
    std::uint64_t order;
    std::function<void(TimerId)> callback;
  };
  std::uint32_t now_;
  std::uint64_t elapsed_ = 0;  // unwrapped time since construction
  std::uint64_t nextOrder_ = 0;
  TimerId nextId_ = 1;
  std::map<TimerId, Timer> timers_;
};

ITimerService& Timers();
/// Installs the timer service; null puts back the Qt one.
void SetTimers(std::unique_ptr<ITimerService> service);
inline std::uint32_t TickCount() { return Timers().TickCount(); }

}  // namespace base
