// The show manager's navigation: slide lookup with hidden slides, neighbours, transitions, moves,
// their completion and the timed advance.
#include "show/CPSSManager.h"

#include <algorithm>

#include "document/CPGlobalSettings.h"
#include "document/CPSlide.h"
#include "platform/base/Resources.h"
#include "platform/drawing/paint/DrawContext.h"
#include "platform/gfx/OffscreenImage.h"
#include "show/effects/RevealEffects.h"

// Slide numbers count from 1 and the range includes both ends. Without slides the full range is 1
// to 0, which holds no number.
CPSSManager::CPSSManager(IPSSWndProvider* provider, CPSlideCollection* slides, CPSlideShowSettings* settings,
                         std::uint32_t framePeriodMs)
    : provider_(provider), slides_(slides), settings_(settings) {
  const std::int32_t count = slides_ ? slides_->GetCount() : 0;
  if (!settings_ || settings_->IsAllSlides()) {
    first_ = 1;
    last_ = count;
  } else {
    settings_->GetRange(first_, last_);
  }
  drawContext_.slideRect = SlideRect();
  drawContext_.floatRect.SetEmpty();
  drawContext_.painter = provider_ ? provider_->GetDrawingObject() : nullptr;
  const base::Rect r = drawContext_.slideRect;
  for (auto& image : images_) {
    image = std::make_unique<gfx::OffscreenImage>();
    image->SetSize(r.right - r.left, r.bottom - r.top);  // a failure leaves an empty image
  }
  anim_ = std::make_unique<CPAnimManager>(this, framePeriodMs);
}

// Stopping the animation still draws through the effect, and the animation manager holds a plain
// pointer to it, so the manager goes before forward_ and backward_. The painter obtained from the
// provider is released here.
CPSSManager::~CPSSManager() {
  KillAdvanceTimer();
  if (transitionRunning_) {
    transitionRunning_ = false;
    anim_->Stop();
  }
  anim_.reset();
  forward_.reset();
  backward_.reset();
  if (drawContext_.painter) drawContext_.painter->Release();
}

base::Rect CPSSManager::SlideRect() const {
  base::Rect r;
  if (provider_) provider_->GetSlideRect(r);
  return r;
}

gfx::Dc* CPSSManager::GetDC() { return provider_ ? provider_->GetDC() : nullptr; }

// --- Slides and hidden slides ----------------------------------------------------------------------

bool CPSSManager::Loop() const { return settings_ && (settings_->GetFlags() & kLoop) != 0; }

CPSlide* CPSSManager::SlideAt(std::int32_t number) const {
  if (!slides_ || number < 1) return nullptr;
  return slides_->GetAt(number - 1).get();
}

bool CPSSManager::Visible(CPSlide* slide) const {
  return slide && (showHidden_ || slide->GetAnimationSettings().IsHidden() == 0);
}

// Tries n and the numbers after it, wrapping to first_ when the show loops; -2 means none is
// visible. In a looping range 2 to 5 with 4 and 5 hidden, n = 4 tries 4, 5 and 2. The budget, here
// 2 + 4 + 1 = 7, ends the search when every slide is hidden.
std::int32_t CPSSManager::FindVisibleForward(std::int32_t n) const {
  // One pass over the range at most: the numbers from n up to the last, then the whole range once.
  const std::int64_t span = std::max<std::int64_t>(0, static_cast<std::int64_t>(last_) - first_ + 1);
  std::int64_t budget = std::max<std::int64_t>(0, static_cast<std::int64_t>(last_) - n + 1) + span + 1;
  std::int64_t m = n;
  while (budget-- > 0) {
    if (Visible(SlideAt(static_cast<std::int32_t>(m)))) return static_cast<std::int32_t>(m);
    ++m;
    if (m > last_) {
      if (!Loop()) return -2;
      m = first_;
    }
  }
  return -2;
}

// The mirror of the forward search, but it falls back to first_ and not to -2. In a range 1 to 5
// with 2 hidden, n = 2 gives 1.
std::int32_t CPSSManager::FindVisibleBackward(std::int32_t n) const {
  const std::int64_t span = std::max<std::int64_t>(0, static_cast<std::int64_t>(last_) - first_ + 1);
  std::int64_t budget = std::max<std::int64_t>(0, static_cast<std::int64_t>(n) - first_ + 1) + span + 1;
  std::int64_t m = n;
  while (budget-- > 0) {
    if (Visible(SlideAt(static_cast<std::int32_t>(std::clamp<std::int64_t>(m, INT32_MIN, INT32_MAX)))))
      return static_cast<std::int32_t>(m);
    --m;
    if (m < first_) {
      if (!Loop()) return first_;
      m = last_;
    }
  }
  return first_;
}

// Reads the stored hidden flag and not Visible, whose answer depends on showHidden_, the value
// this result is for.
bool CPSSManager::AllHidden() const {
  for (std::int64_t n = first_; n <= last_; ++n) {
    CPSlide* s = SlideAt(static_cast<std::int32_t>(n));
    if (s && s->GetAnimationSettings().IsHidden() == 0) return false;
  }
  return true;
}

// Derives the three slides around the index, passing over hidden ones; -1 stands before the first
// slide and -2 after the last. In a range 1 to 5 with 3 hidden, index 2 gives previous 1, current
// 2 and next 4. At 5 the next slide is 1 in a looping show, otherwise null. Effects and pictures
// are not touched, so callers renew them afterwards.
void CPSSManager::SetIndex(std::int32_t index) {
  index_ = index;
  const bool loop = Loop();
  if (index == -1) previous_ = nullptr;
  else if (index == first_) previous_ = loop ? SlideAt(FindVisibleBackward(last_)) : nullptr;
  else if (index == -2) previous_ = SlideAt(FindVisibleBackward(last_));
  else previous_ = SlideAt(FindVisibleBackward(index - 1));

  current_ = (index == -1 || index == -2) ? nullptr : SlideAt(FindVisibleForward(index));

  if (index == -1) next_ = SlideAt(FindVisibleForward(first_));
  else if (index == last_) next_ = loop ? SlideAt(FindVisibleForward(first_)) : nullptr;
  else if (index == -2) next_ = nullptr;
  else next_ = SlideAt(FindVisibleForward(index + 1));
}

// --- Transitions --------------------------------------------------------------------------------

std::unique_ptr<CVLAnimatedObject> CPSSManager::MakeTransition(CPSlide* slide) {
  if (!slide) return nullptr;
  // The settings are those of the slide being entered, so a backward move plays the effect of the
  // previous slide.
  const CPAnimationSettings settings = slide->GetAnimationSettings();
  auto effect = CreateTransitionEffect(settings.effect, settings.speed, &source_);
  // A number that names no effect (from a file) enters the slide at once.
  if (!effect) effect = std::make_unique<CVLAnimAppear>(&source_, false, 0);
  return effect;
}

// Must not run while an effect plays, since the animation manager points at the object destroyed
// here. Without a previous slide backward_ stays null; without a next one forward_ still gets an
// effect, which leads to the end.
void CPSSManager::PrepareTransitions() {
  forward_.reset();
  forward_ = next_ ? MakeTransition(next_) : std::make_unique<CVLAnimAppear>(&source_, false, 0);
  backward_.reset();
  backward_ = MakeTransition(previous_);
}

// +1 moves forward, -1 back, and 0 jumps, which plays forward_ too. The direction is stored
// because the move is completed later, by OnAnimationEnd or by a call that cuts the effect short.
void CPSSManager::StartTransition(std::int32_t direction) {
  CVLAnimatedObject* effect = direction < 0 ? backward_.get() : forward_.get();
  direction_ = direction;
  if (!effect || !anim_->Start(effect)) {
    // Nothing to play (or no timer): the move completes at once.
    anim_->Stop();
    Complete(direction);
    ArmAutoAdvance();
    if (provider_) provider_->Invalidate(nullptr);
    return;
  }
  transitionRunning_ = true;
}

void CPSSManager::StopTransition() {
  anim_->Stop();
  transitionRunning_ = false;
  if (provider_) provider_->Invalidate(nullptr);
}

// Also serves jumps, because GotoSlide sets index_ to one below its target: in a range 1 to 9, a
// jump to 7 sets 6, and the step from there gives 7 if that slide is visible.
std::int32_t CPSSManager::ForwardIndex() const {
  if (index_ == -1) return FindVisibleForward(first_);
  if (index_ == last_) return Loop() ? FindVisibleForward(first_) : -2;
  if (index_ == -2) return -2;
  return FindVisibleForward(index_ + 1);
}

void CPSSManager::CompleteForward() {
  SetIndex(ForwardIndex());
  PrepareTransitions();
  RenderBuffers(RenderMode::Forward);
}

// The candidate j may be hidden, so the backward search settles the slide. From the end (-2) the
// move returns to the last visible slide; from first_ it goes on only in a looping show.
void CPSSManager::CompleteBackward() {
  if (index_ == -1) return;
  std::int32_t j;
  if (index_ == -2) j = last_;
  else if (index_ == first_) {
    if (!Loop()) return;
    j = last_;
  } else {
    j = index_ - 1;
  }
  SetIndex(FindVisibleBackward(j));
  PrepareTransitions();
  RenderBuffers(RenderMode::Backward);
}

void CPSSManager::CompleteJump() {
  SetIndex(ForwardIndex());
  PrepareTransitions();
  RenderBuffers(RenderMode::All);
}

void CPSSManager::CancelJump() {
  // The jump moved the index and replaced the next picture ahead of the move: put the slide that is
  // still shown back, with its own neighbours.
  SetIndex(jumpFrom_);
  PrepareTransitions();
  RenderBuffers(RenderMode::All);
}

void CPSSManager::Complete(std::int32_t direction) {
  if (direction > 0) CompleteForward();
  else if (direction < 0) CompleteBackward();
  else CompleteJump();
}

// --- Navigation -----------------------------------------------------------------------------------

std::int32_t CPSSManager::Start(std::int32_t startIndex) {
  if (IsRunning()) {
    if (IsPaused()) {
      Resume();
      return ss_result::kDone;
    }
    return ss_result::kRefused;
  }
  const base::Rect rect = SlideRect();
  if (gfx::Dc* dc = GetDC()) DrawMessageScreen(*dc, rect, base::LoadStringOrEmpty(kLoadingTextId));
  // startIndex counts from 0 and means the slide that the first Next brings in: 2 makes slide 2
  // current and slide 3 next. In a range 1 to 5 the values 1 to 4 are kept; others become -1, from
  // where slide 1 comes next.
  if (!(startIndex != -1 && first_ < static_cast<std::int64_t>(startIndex) + 1 &&
        static_cast<std::int64_t>(startIndex) + 1 <= last_))
    startIndex = -1;
  // Set before SetIndex, whose searches ask Visible: a range with nothing but hidden slides is
  // then shown in full.
  showHidden_ = AllHidden();
  SetIndex(startIndex);
  PrepareTransitions();
  RenderBuffers(RenderMode::All);
  if (gfx::Dc* dc = GetDC()) DrawMessageScreen(*dc, rect, base::LoadStringOrEmpty(kStartTextId));
  runFlags_ = kRunning;
  return ss_result::kDone;
}

std::int32_t CPSSManager::Next(bool byClick) {
  if (!IsRunning()) return ss_result::kRefused;
  if (current_ && current_->GetAnimationSettings().IsAdvanceOnClick() == 0 && byClick) return ss_result::kNotOnClick;
  if (index_ == -2) return ss_result::kNoFurther;
  if (index_ == last_ && !GlobalSettings().GetBlackSlide() && !Loop()) return ss_result::kNoFurther;
  // A call during a transition cuts it short and starts no new one: a forward move is completed, a
  // jump is undone, and a backward move is dropped, so the old slide stays. The advance timer,
  // killed when the move began, is armed again.
  if (transitionRunning_) {
    const std::int32_t direction = direction_;
    StopTransition();
    if (direction > 0) CompleteForward();
    else if (direction == 0) CancelJump();
    ArmAutoAdvance();
    return ss_result::kDone;
  }
  KillAdvanceTimer();
  StartTransition(+1);
  return ss_result::kDone;
}

std::int32_t CPSSManager::Previous(bool byClick) {
  if (!IsRunning()) return ss_result::kRefused;
  if (current_ && current_->GetAnimationSettings().IsAdvanceOnClick() == 0 && byClick) return ss_result::kNotOnClick;
  if (index_ == -1) return ss_result::kNoFurther;
  if (transitionRunning_) {
    const std::int32_t direction = direction_;
    StopTransition();
    if (direction < 0) CompleteBackward();
    else if (direction == 0) CancelJump();
    ArmAutoAdvance();
    return ss_result::kDone;
  }
  if (!previous_) return ss_result::kNoFurther;
  KillAdvanceTimer();
  StartTransition(-1);
  return ss_result::kDone;
}

std::int32_t CPSSManager::GotoSlide(std::int32_t number) {
  if (transitionRunning_) return ss_result::kRefused;
  KillAdvanceTimer();
  const std::int32_t count = slides_ ? slides_->GetCount() : 0;
  // Clamped to the whole collection, not to the show's range. The inner max keeps the upper bound
  // at 1 or more, as std::clamp needs when there are no slides.
  number = std::clamp(number, 1, std::max(1, count));
  jumpFrom_ = index_;
  index_ = number - 1;
  next_ = SlideAt(number);
  forward_.reset();
  forward_ = next_ ? MakeTransition(next_) : std::make_unique<CVLAnimAppear>(&source_, false, 0);
  if (!RenderSlide(2)) RenderBlank(2);
  StartTransition(0);
  return ss_result::kDone;
}

// Called from inside the animation's tick. The effect is stopped before Complete, which can
// destroy it through PrepareTransitions.
void CPSSManager::OnAnimationEnd() {
  if (!transitionRunning_) return;
  transitionRunning_ = false;
  anim_->Stop();
  Complete(direction_);
  ArmAutoAdvance();
  if (index_ == -2 && provider_) provider_->Invalidate(nullptr);
}

std::int32_t CPSSManager::Stop() {
  if (transitionRunning_) StopTransition();
  KillAdvanceTimer();
  hasRemaining_ = false;
  runFlags_ = 0;
  return ss_result::kDone;
}

// --- Timed advance --------------------------------------------------------------------------------

void CPSSManager::KillAdvanceTimer() {
  if (advanceTimer_ != 0) base::Timers().Kill(advanceTimer_);
  advanceTimer_ = 0;
}

void CPSSManager::ArmTimer(std::uint32_t ms) {
  KillAdvanceTimer();
  armedMs_ = ms;
  armedTick_ = base::TickCount();
  advanceTimer_ = base::Timers().Start(ms, false, [this](base::TimerId id) { OnAdvanceTimer(id); });
}

void CPSSManager::ArmAutoAdvance() {
  KillAdvanceTimer();
  if (!current_ || !settings_ || (settings_->GetFlags() & kUseTimings) == 0) return;
  const std::int32_t seconds = current_->GetAnimationSettings().GetAdvanceTime();
  if (seconds < 1) return;
  ArmTimer(static_cast<std::uint32_t>(std::min(seconds, kMaxAdvanceSeconds)) * 1000u);
}

void CPSSManager::OnAdvanceTimer(base::TimerId id) {
  base::Timers().Kill(id);
  // A tick of a timer already replaced must not wipe the id of the newer one.
  if (id == advanceTimer_) advanceTimer_ = 0;
  Next(false);
}

std::int32_t CPSSManager::Pause() {
  if (!IsRunning()) return ss_result::kRefused;
  if (IsPaused()) return ss_result::kDone;
  if (transitionRunning_) return ss_result::kRefused;
  hasRemaining_ = false;
  if (advanceTimer_ != 0) {
    // Armed for 5000 ms and paused after 3200, the wait has 1800 left; an overdue timer gives 1,
    // so that Resume still advances.
    const std::int64_t left = static_cast<std::int64_t>(armedMs_) - base::TickDiff(armedTick_, base::TickCount());
    remaining_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(left, 1, INT32_MAX));  // at least 1 ms
    hasRemaining_ = true;
    KillAdvanceTimer();
  }
  runFlags_ |= kPaused;
  return ss_result::kDone;
}

std::int32_t CPSSManager::Resume() {
  if (!IsPaused()) return ss_result::kRefused;
  if (hasRemaining_) {
    hasRemaining_ = false;
    // Only the rest is armed, so a second pause measures from there: 1800 ms with 800 more gone
    // leaves 1000.
    ArmTimer(static_cast<std::uint32_t>(remaining_));
  }
  runFlags_ = kRunning;
  return ss_result::kDone;
}
