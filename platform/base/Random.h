#pragma once
// Random picks for the show (random effects, shuffles). Uniform over the whole asked range, whatever
// the C library's RAND_MAX; tests install a fixed sequence.
#include <cstdint>
#include <memory>
#include <vector>

namespace base {

class IRandom {
public:
  virtual ~IRandom() = default;
  /// A uniform pick in [0, maxInclusive]; 0 when maxInclusive <= 0.
  virtual int Pick(int maxInclusive) = 0;
};

/// A Mersenne twister seeded from the system's random device.
std::unique_ptr<IRandom> MakeRandom();
/// A Mersenne twister with a fixed seed (repeatable runs).
std::unique_ptr<IRandom> MakeRandom(std::uint32_t seed);

/// Answers the given values in turn (each clamped into the asked range), then starts again.
class SequenceRandom final : public IRandom {
public:
  explicit SequenceRandom(std::vector<int> values) : values_(std::move(values)) {}
  int Pick(int maxInclusive) override;

private:
  std::vector<int> values_;
  std::size_t next_ = 0;
};

IRandom& Random();
void SetRandom(std::unique_ptr<IRandom> random);
/// Random().Pick(maxInclusive).
inline int RandomPick(int maxInclusive) { return Random().Pick(maxInclusive); }

}  // namespace base
