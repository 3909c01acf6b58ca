#pragma once
// The one installed implementation of a process-wide service interface, with a default that answers
// until the application (or a test) installs its own. Installing happens at start-up on the UI thread;
// a reference handed out stays valid until the next installation.
#include <memory>
#include <mutex>

namespace base {

template <typename I>
class ServiceSlot {
public:
  using Factory = std::unique_ptr<I> (*)();
  explicit ServiceSlot(Factory makeDefault) : makeDefault_(makeDefault) {}

  I& Get() {
    std::lock_guard lock(mutex_);
    if (!service_) service_ = makeDefault_();
    return *service_;
  }
  /// Installs `service`; null puts back a fresh default.
  void Set(std::unique_ptr<I> service) {
    std::lock_guard lock(mutex_);
    service_ = service ? std::move(service) : makeDefault_();
  }

private:
  std::mutex mutex_;
  Factory makeDefault_;
  std::unique_ptr<I> service_;
};

}  // namespace base
