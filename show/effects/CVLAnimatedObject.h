#pragma once
// The transition effect base: the effect's clock (progress from 0 to 1 over its duration, started at
// the first progress query while it runs), its three states, the common frame of the clip effects and
// the factory that turns a slide's effect number and speed into an effect object.
#include <cstdint>
#include <memory>

#include "document/CPObject.h"
#include "platform/base/Geometry.h"

namespace gfx {
class Dc;
class Region;
}  // namespace gfx

class CVLAnimatedObject {
public:
  /// `source` is the picture to reveal (not owned).
  CVLAnimatedObject(std::int32_t duration, CPSSObject* source, bool reverse, std::int32_t delay);
  virtual ~CVLAnimatedObject() = default;
  CVLAnimatedObject(const CVLAnimatedObject&) = delete;
  CVLAnimatedObject& operator=(const CVLAnimatedObject&) = delete;

  /// Draws one frame for the current progress into `dc` at (x, y); `context` goes on to the source.
  virtual void Draw(gfx::Dc* dc, std::int32_t x, std::int32_t y, void* context) = 0;
  /// Puts the clock back: the next progress query while running starts it again.
  virtual void Reset();

  void Start();
  void Finish();
  std::int32_t GetTotalTime() const { return delay_ + duration_; }
  /// -1 before the start; 1 once finished (reverse not applied) or when not running; else the elapsed
  /// share of the duration in 0..1 (1 - that with reverse).
  float GetProgress();

  std::int32_t GetDuration() const { return duration_; }
  bool IsRunning() const { return running_; }
  bool IsFinished() const { return finished_; }
  bool IsNotStarted() const { return notStarted_; }
  CPSSObject* GetSource() const { return source_; }

protected:
  /// The common frame: the picture rectangle {x, y, x + w, y + h} in device units as the clip.
  struct Frame {
    std::int32_t w = 0, h = 0;
    float p = 0;
    std::int32_t l = 0, t = 0, r = 0, b = 0;
  };
  /// Reads the size and the progress, selects the clip; false (nothing to draw) when p < 0 or dc is
  /// null or there is no source.
  bool BeginFrame(gfx::Dc* dc, std::int32_t x, std::int32_t y, Frame& f);
  /// Combines the effect's region with the clip (RGN_AND or RGN_DIFF).
  static void CombineClip(gfx::Dc& dc, const gfx::Region& region, int mode);
  /// Paints the source at (x, y).
  void PaintSource(gfx::Dc* dc, std::int32_t x, std::int32_t y, void* context);

private:
  CPSSObject* source_;
  std::uint32_t startTick_ = 0;
  bool clockStarted_ = false;  // the start tick is set
  std::int32_t duration_;
  std::int32_t delay_;
  bool reverse_;
  bool running_ = false;
  bool finished_ = false;
  bool notStarted_ = true;
};

/// Durations by speed: 0 slow, 1 medium, 2 fast; any other speed completes at once.
std::int32_t TransitionDuration(std::int32_t speed);

/// A new effect for an effect number (0-29; 30 picks one of them at random each call) and a speed;
/// null for any other number.
std::unique_ptr<CVLAnimatedObject> CreateTransitionEffect(std::int32_t effect, std::int32_t speed, CPSSObject* source);
/// The number a random pick of 0..32767 gives for effect 30: 0..28 nearly always, 29 for 32767 only.
std::int32_t RandomEffectNumber(std::int32_t pick);
