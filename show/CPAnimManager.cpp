/*
 * Runs one borrowed effect on a repeating timer: Start sets the effect's clock and the tick, Tick
 * draws frames until the total time has passed, and Stop draws the final frame and lets go of the
 * effect. Tick reports the end but keeps the timer going, so the owner has to call Stop.
 */
#include "show/CPAnimManager.h"

#include "show/effects/CVLAnimatedObject.h"

CPAnimManager::CPAnimManager(IPAnimCallback* owner, std::uint32_t framePeriodMs)
    : owner_(owner), period_(framePeriodMs > 0 ? framePeriodMs : 1) {}

CPAnimManager::~CPAnimManager() {
  if (timer_ != 0) base::Timers().Kill(timer_);
}

bool CPAnimManager::Start(CVLAnimatedObject* effect) {
  if (timer_ != 0 || !effect) return false;
  effect_ = effect;
  effect->Start();
  totalTime_ = effect->GetTotalTime();
  startTick_ = base::TickCount();
  started_ = true;
  timer_ = base::Timers().Start(period_, true, [this](base::TimerId) { Tick(); });
  return timer_ != 0;
}

bool CPAnimManager::Stop() {
  if (timer_ == 0) return false;
  base::Timers().Kill(timer_);
  timer_ = 0;
  if (!effect_) return false;
  CVLAnimatedObject* effect = effect_;
  effect->Finish();
  if (owner_) effect->Draw(owner_->GetDC(), 0, 0, nullptr);
  effect->Reset();
  totalTime_ = -1;
  started_ = false;
  effect_ = nullptr;
  return true;
}

void CPAnimManager::DrawFrame(gfx::Dc* dc, void* context) {
  if (effect_) effect_->Draw(dc, 0, 0, context);
}

void CPAnimManager::Tick() {
  if (timer_ == 0 || !started_ || !effect_) return;
  const std::int32_t elapsed = base::TickDiff(startTick_, base::TickCount());
  // With a total of 500 ms, a tick at 500 still draws and one at 501 ends.
  if (elapsed > totalTime_) {
    if (owner_) owner_->OnAnimationEnd();
    return;
  }
  if (owner_) effect_->Draw(owner_->GetDC(), 0, 0, nullptr);
}
