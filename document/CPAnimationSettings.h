#pragma once
// One slide's transition and advance settings. The flags word keeps every bit it is given, so bits the
// show does not use survive a round trip through the binary format.
#include <cstdint>

class CPAnimationSettings {
public:
  static constexpr std::uint16_t kAdvanceOnClick = 0x0001;
  static constexpr std::uint16_t kHidden = 0x0004;
  static constexpr std::uint16_t kAdvanceOnTime = 0x0400;

  CPAnimationSettings() = default;
  CPAnimationSettings(const CPAnimationSettings&) = default;
  CPAnimationSettings& operator=(const CPAnimationSettings& o) {
    if (this != &o) {
      effect = o.effect;
      speed = o.speed;
      advanceTime_ = o.advanceTime_;
      flags_ = o.flags_;
    }
    return *this;
  }
  virtual ~CPAnimationSettings() = default;

  /// Clamped to 0 (slow) .. 2 (fast).
  void SetSpeed(std::int32_t s) { speed = s < 0 ? 0 : (s > 2 ? 2 : s); }
  std::int32_t IsHidden() const { return (flags_ & kHidden) ? 1 : 0; }
  void SetHidden(std::int32_t on) { SetBit(kHidden, on != 0); }
  std::int32_t IsAdvanceOnClick() const { return (flags_ & kAdvanceOnClick) ? 1 : 0; }
  void SetAdvanceOnClick(std::int32_t on) { SetBit(kAdvanceOnClick, on != 0); }
  void SetFlags(std::uint16_t f) { flags_ = f; }
  std::uint16_t GetFlags() const { return flags_; }
  /// The seconds to wait: the stored time while timed advance is on, else 0.
  std::int32_t GetAdvanceTime() const { return (flags_ & kAdvanceOnTime) ? advanceTime_ : 0; }
  std::int32_t IsAdvanceOnTime() const { return (flags_ & kAdvanceOnTime) ? 1 : 0; }
  void SetAdvanceTime(std::int32_t seconds) {
    if (seconds >= 0) {
      advanceTime_ = seconds;
      SetBit(kAdvanceOnTime, true);
    } else {
      advanceTime_ = 0;
      SetBit(kAdvanceOnTime, false);
    }
  }
  /// The speed is stored as given here (not clamped).
  void Set(std::int32_t s, std::int32_t effectNumber, std::int32_t advanceTime, std::int32_t advanceOnClick) {
    speed = s;
    effect = effectNumber;
    SetAdvanceTime(advanceTime);
    SetAdvanceOnClick(advanceOnClick);
  }
  /// The stored time, whatever the flags say (for writers of the record image).
  std::int32_t StoredAdvanceTime() const { return advanceTime_; }
  void SetStoredAdvanceTime(std::int32_t t) { advanceTime_ = t; }

  bool operator==(const CPAnimationSettings& o) const {
    return effect == o.effect && speed == o.speed && advanceTime_ == o.advanceTime_ && flags_ == o.flags_;
  }

  /// Effect 0-29, 30 a random pick each time, other values no effect.
  std::int32_t effect = 0;
  std::int32_t speed = 1;

private:
  void SetBit(std::uint16_t bit, bool on) { flags_ = on ? static_cast<std::uint16_t>(flags_ | bit) : static_cast<std::uint16_t>(flags_ & ~bit); }
  std::int32_t advanceTime_ = 0;
  std::uint16_t flags_ = kAdvanceOnClick;
};
