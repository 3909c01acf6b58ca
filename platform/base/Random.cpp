/*
 * Supplies random picks through one installed generator, which is a Mersenne twister seeded from
 * the system's random device until another is set. A scripted generator can replay a fixed list
 * instead.
 */
#include "platform/base/Random.h"

#include <algorithm>
#include <random>

#include "platform/base/ServiceSlot.h"

namespace base {

namespace {

class TwisterRandom final : public IRandom {
public:
  explicit TwisterRandom(std::uint32_t seed) : engine_(seed) {}
  int Pick(int maxInclusive) override {
    if (maxInclusive <= 0) return 0;
    return std::uniform_int_distribution<int>(0, maxInclusive)(engine_);
  }

private:
  std::mt19937 engine_;
};

std::unique_ptr<IRandom> MakeSeededFromDevice() { return MakeRandom(); }

ServiceSlot<IRandom>& Slot() {
  static ServiceSlot<IRandom> slot(&MakeSeededFromDevice);
  return slot;
}

}  // namespace

std::unique_ptr<IRandom> MakeRandom() { return MakeRandom(std::random_device{}()); }

std::unique_ptr<IRandom> MakeRandom(std::uint32_t seed) { return std::make_unique<TwisterRandom>(seed); }

// A maxInclusive of 0 or less gives 0 without using up a value. With values {5, 1} and
// maxInclusive 3 the picks are 3, 1, 3, 1.
int SequenceRandom::Pick(int maxInclusive) {
  if (maxInclusive <= 0 || values_.empty()) return 0;
  int v = values_[next_];
  next_ = (next_ + 1) % values_.size();
  return std::clamp(v, 0, maxInclusive);
}

IRandom& Random() { return Slot().Get(); }

void SetRandom(std::unique_ptr<IRandom> random) { Slot().Set(std::move(random)); }

}  // namespace base
