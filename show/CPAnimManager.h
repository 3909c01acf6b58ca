#pragma once
// Plays one transition effect at a time: a periodic tick of the timer service (on the UI thread, at
// the display's frame period) draws each frame into the owner's device context, and the owner hears
// when the effect's delay plus duration have elapsed.
#include <cstdint>

#include "platform/base/Timers.h"

namespace gfx {
class Dc;
}
class CVLAnimatedObject;

/// The owner of an animation.
class IPAnimCallback {
public:
  /// The effect's time is up; the owner stops the animation from here.
  virtual void OnAnimationEnd() = 0;
  /// Where the frames are drawn (null: the frame is not drawn).
  virtual gfx::Dc* GetDC() = 0;
  virtual ~IPAnimCallback() = default;
};

class CPAnimManager {
public:
  /// A 60 Hz display's frame period, rounded down.
  static constexpr std::uint32_t kDefaultFramePeriod = 16;

  explicit CPAnimManager(IPAnimCallback* owner, std::uint32_t framePeriodMs = kDefaultFramePeriod);
  virtual ~CPAnimManager();
  CPAnimManager(const CPAnimManager&) = delete;
  CPAnimManager& operator=(const CPAnimManager&) = delete;

  /// Starts the effect (not owned); false while another one plays or when no timer could be started
  /// (the effect is then marked started all the same).
  bool Start(CVLAnimatedObject* effect);
  /// Stops the tick, finishes the effect, draws its final frame and resets its clock; false when no
  /// animation plays.
  bool Stop();
  /// Draws the current frame of the playing effect (paint handlers).
  void DrawFrame(gfx::Dc* dc, void* context);

  bool IsPlaying() const { return timer_ != 0; }
  CVLAnimatedObject* Effect() const { return effect_; }

private:
  void Tick();

  IPAnimCallback* owner_;
  std::uint32_t period_;
  std::int32_t totalTime_ = -1;
  std::uint32_t startTick_ = 0;
  bool started_ = false;  // the start tick is set
  CVLAnimatedObject* effect_ = nullptr;
  base::TimerId timer_ = 0;
};
