/*
 * Gives the show's effects their clock, their frame setup and their factory.
 * CreateTransitionEffect picks a class and a duration from a transition's number and speed. While
 * the effect runs, GetProgress turns ticks into a fraction, and BeginFrame stores it in the frame
 * with the picture's size and device rectangle, then clips to that rectangle. CombineClip can then
 * shape the clip before PaintSource paints the picture through it. BeginFrame has to succeed
 * first, since PaintSource uses the source without testing it.
 */
#include "show/effects/CVLAnimatedObject.h"

#include "platform/base/Random.h"
#include "platform/base/Timers.h"
#include "platform/gfx/Dc.h"
#include "platform/gfx/Region.h"
#include "show/IPPaintContext.h"
#include "show/effects/CVLAnimNewFlash.h"
#include "show/effects/RevealEffects.h"

CVLAnimatedObject::CVLAnimatedObject(std::int32_t duration, CPSSObject* source, bool reverse, std::int32_t delay)
    : source_(source), duration_(duration), delay_(delay), reverse_(reverse) {}

// Drops only the start tick; the next GetProgress of a running effect takes a new one. Start
// leaves the clock alone, so replaying from the beginning needs this call too.
void CVLAnimatedObject::Reset() { clockStarted_ = false; }

void CVLAnimatedObject::Start() {
  running_ = true;
  finished_ = false;
  notStarted_ = false;
}

void CVLAnimatedObject::Finish() {
  finished_ = true;
  running_ = false;
  notStarted_ = false;
}

// Returns -1 before the start, which BeginFrame takes as nothing to draw. The clock starts at the
// first call made while running, not in Start, so time spent before the first frame isn't counted.
float CVLAnimatedObject::GetProgress() {
  if (finished_) return 1.0f;
  if (notStarted_) return -1.0f;
  if (!running_) return 1.0f;
  const std::uint32_t now = base::TickCount();
  if (!clockStarted_) {
    startTick_ = now;
    clockStarted_ = true;
  }
  // With a delay of 200 and a duration of 800, 400 ticks after the first frame give 200 / 800 =
  // 0.25, or 0.75 reversed. During the delay the negative value is raised to 0, which holds the
  // effect at its first position.
  std::int64_t elapsed = static_cast<std::int64_t>(base::TickDiff(startTick_, now)) - delay_;
  if (elapsed < 0) elapsed = 0;
  // A duration of 0 skips the division and counts as complete at once.
  float p = 1.0f;
  if (duration_ > 0) {
    p = static_cast<float>(elapsed) / static_cast<float>(duration_);
    if (p < 0.0f) p = 0.0f;
    if (p > 1.0f) p = 1.0f;
  }
  return reverse_ ? 1.0f - p : p;
}

bool CVLAnimatedObject::BeginFrame(gfx::Dc* dc, std::int32_t x, std::int32_t y, Frame& f) {
  if (!dc || !source_) return false;
  f.h = source_->GetHeight();
  f.w = source_->GetWidth();
  f.p = GetProgress();
  if (f.p < 0.0f) return false;
  // The clip region is in device units, so the logical rectangle is converted first. Selecting it
  // replaces the clip left by an earlier frame.
  const base::Rect device = dc->LPtoDP(base::Rect{x, y, x + f.w, y + f.h});
  f.l = device.left;
  f.t = device.top;
  f.r = device.right;
  f.b = device.bottom;
  const gfx::Region clip = gfx::Region::FromRect(device);
  dc->SelectClipRgn(&clip);
  return true;
}

void CVLAnimatedObject::CombineClip(gfx::Dc& dc, const gfx::Region& region, int mode) {
  dc.ExtSelectClipRgn(&region, mode);
}

void CVLAnimatedObject::PaintSource(gfx::Dc* dc, std::int32_t x, std::int32_t y, void* context) {
  IPPaintContext paint{dc, context};
  source_->Paint(&paint, x, y, 0);
}

std::int32_t TransitionDuration(std::int32_t speed) {
  switch (speed) {
    case 0: return 1400;
    case 1: return 800;
    case 2: return 400;
    // An unknown speed gives 0, so the effect is complete on its first running frame.
    default: return 0;
  }
}

std::int32_t RandomEffectNumber(std::int32_t pick) {
  // Truncates: 16384 gives 14.5 and so effect 14. Picks from 0 to 32767 stay within 0 to 29, so
  // the result can't be 30, the number that asks for a random effect.
  return static_cast<std::int32_t>(static_cast<double>(pick) / 32767.0 * 29);
}

std::unique_ptr<CVLAnimatedObject> CreateTransitionEffect(std::int32_t effect, std::int32_t speed, CPSSObject* source) {
  const std::int32_t duration = TransitionDuration(speed);
  if (effect == 30) effect = RandomEffectNumber(base::RandomPick(32767));
  // The last argument is the class's own variant number and doesn't follow the effect number: 22
  // to 25 pass 1, 0, 3, 2. A number outside 0 to 30 yields null, which the caller must handle.
  switch (effect) {
    case 0: return std::make_unique<CVLAnimAppear>(source, false, 0);
    case 1: return std::make_unique<CVLAnimBlinds>(duration, source, false, 0, 0);
    case 2: return std::make_unique<CVLAnimBlinds>(duration, source, false, 0, 1);
    case 3: return std::make_unique<CVLAnimBox>(duration, source, false, 0, 0);
    case 4: return std::make_unique<CVLAnimBox>(duration, source, false, 0, 1);
    case 5: return std::make_unique<CVLAnimPeekIn>(duration, source, false, 0, 3);
    case 6: return std::make_unique<CVLAnimPeekIn>(duration, source, false, 0, 0);
    case 7: return std::make_unique<CVLAnimPeekIn>(duration, source, false, 0, 1);
    case 8: return std::make_unique<CVLAnimPeekIn>(duration, source, false, 0, 2);
    case 9: return std::make_unique<CVLAnimPeekIn>(duration, source, false, 0, 7);
    case 10: return std::make_unique<CVLAnimPeekIn>(duration, source, false, 0, 6);
    case 11: return std::make_unique<CVLAnimPeekIn>(duration, source, false, 0, 4);
    case 12: return std::make_unique<CVLAnimPeekIn>(duration, source, false, 0, 5);
    case 13: return std::make_unique<CVLAnimDissolveIn>(duration, source, false, 0);
    case 14: return std::make_unique<CVLAnimNewFlash>(duration, source, false, 0);
    case 15: return std::make_unique<CVLAnimCircle>(duration, source, false, 0, 1);
    case 16: return std::make_unique<CVLAnimDiamond>(duration, source, false, 0, 1);
    case 17: return std::make_unique<CVLAnimPlus>(duration, source, false, 0, 1);
    case 18: return std::make_unique<CVLAnimSplit>(duration, source, false, 0, 0);
    case 19: return std::make_unique<CVLAnimSplit>(duration, source, false, 0, 1);
    case 20: return std::make_unique<CVLAnimSplit>(duration, source, false, 0, 2);
    case 21: return std::make_unique<CVLAnimSplit>(duration, source, false, 0, 3);
    case 22: return std::make_unique<CVLAnimStrips>(duration, source, false, 0, 1);
    case 23: return std::make_unique<CVLAnimStrips>(duration, source, false, 0, 0);
    case 24: return std::make_unique<CVLAnimStrips>(duration, source, false, 0, 3);
    case 25: return std::make_unique<CVLAnimStrips>(duration, source, false, 0, 2);
    case 26: return std::make_unique<CVLAnimWipe>(duration, source, false, 0, 2);
    case 27: return std::make_unique<CVLAnimWipe>(duration, source, false, 0, 1);
    case 28: return std::make_unique<CVLAnimWipe>(duration, source, false, 0, 0);
    case 29: return std::make_unique<CVLAnimWipe>(duration, source, false, 0, 3);
    default: return nullptr;
  }
}
