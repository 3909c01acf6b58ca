/*
 * Answers questions about the screen and measurement system through one process-wide slot, which
 * starts with the headless facts and can be given others.
 */
#include "platform/base/Machine.h"

#include <QLocale>

#include "platform/base/ServiceSlot.h"

namespace base {

namespace {

class HeadlessMachineFacts final : public IMachineFacts {
public:
  int ScreenDpiX() override { return 96; }
  int ScreenDpiY() override { return 96; }
  Size ScreenSize() override { return {1920, 1080}; }
  MeasurementSystem Measurement() override {
    // Both the US and the UK imperial systems of QLocale count as Imperial.
    return QLocale::system().measurementSystem() == QLocale::MetricSystem ? MeasurementSystem::Metric
                                                                          : MeasurementSystem::Imperial;
  }
};

// The local static is built on first use, so callers do not depend on initialisation order.
ServiceSlot<IMachineFacts>& Slot() {
  static ServiceSlot<IMachineFacts> slot(&MakeHeadlessMachineFacts);
  return slot;
}

}  // namespace

std::unique_ptr<IMachineFacts> MakeHeadlessMachineFacts() { return std::make_unique<HeadlessMachineFacts>(); }

IMachineFacts& Machine() { return Slot().Get(); }

void SetMachine(std::unique_ptr<IMachineFacts> facts) { Slot().Set(std::move(facts)); }

}  // namespace base
