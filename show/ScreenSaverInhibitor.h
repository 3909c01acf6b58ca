#pragma once
// Holds the desktop's screen saver off while it lives: the freedesktop ScreenSaver interface on the
// session bus, where the desktop offers it (best effort: no bus, no service or a refusal changes
// nothing, and no call waits for an answer).
#include <cstdint>
#include <memory>

class ScreenSaverInhibitor {
public:
  ScreenSaverInhibitor();
  ~ScreenSaverInhibitor();
  ScreenSaverInhibitor(const ScreenSaverInhibitor&) = delete;
  ScreenSaverInhibitor& operator=(const ScreenSaverInhibitor&) = delete;

  /// Whether the request went out (the program was built with the bus and a session bus answered).
  bool Requested() const { return requested_; }

  struct State;

private:
  std::shared_ptr<State> state_;
  bool requested_ = false;
};
