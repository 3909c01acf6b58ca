#pragma once
// Facts about the machine that the settings and views read: screen resolution and size, and the
// user's measurement system. The user-interface layer installs the real screen; until then (and in
// headless tests) a default answers.
#include <memory>

#include "platform/base/Geometry.h"

namespace base {

enum class MeasurementSystem { Metric, Imperial };

class IMachineFacts {
public:
  virtual ~IMachineFacts() = default;
  /// Screen pixels per logical inch, horizontally and vertically.
  virtual int ScreenDpiX() = 0;
  virtual int ScreenDpiY() = 0;
  /// The primary screen's size in pixels.
  virtual Size ScreenSize() = 0;
  virtual MeasurementSystem Measurement() = 0;
};

/// The headless default: 96 × 96 pixels per inch, a 1920 × 1080 screen, and the measurement system of
/// the user's locale (imperial when it cannot be read).
std::unique_ptr<IMachineFacts> MakeHeadlessMachineFacts();

IMachineFacts& Machine();
/// Installs the machine facts; null puts back the headless default.
void SetMachine(std::unique_ptr<IMachineFacts> facts);

}  // namespace base
