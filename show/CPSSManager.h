#pragma once
// One running slide show: the current slide and its neighbours, their pictures rendered ahead of time,
// moves between slides with a transition effect, hidden slides skipped, the timed advance with pause
// and resume, and painting of the current picture or a message screen. Every operation, the
// animation's end and the advance timer run on the UI thread (through base::Timers()).
#include <array>
#include <cstdint>
#include <memory>

#include "document/CPDoc.h"
#include "document/CPDocSettings.h"
#include "document/CPObject.h"
#include "objects/CPRectF.h"
#include "platform/base/Geometry.h"
#include "platform/base/Timers.h"
#include "show/CPAnimManager.h"
#include "show/CPSSDrawingHost.h"
#include "show/IPSSWndProvider.h"

namespace gfx {
class OffscreenImage;
}
class CVLAnimatedObject;

/// Navigation results.
namespace ss_result {
constexpr std::int32_t kDone = 0;
constexpr std::int32_t kRefused = 2;      // not running, or a transition runs
constexpr std::int32_t kNoFurther = 3;    // no further slide
constexpr std::int32_t kNotOnClick = 4;   // the click came on a slide that does not advance on click
}  // namespace ss_result

/// The context of frames painted by the window's paint handler.
struct CPSSDrawContext {
  base::Rect slideRect;
  CPRectF floatRect;
  IDrawingsDrawContext* painter = nullptr;  // one reference held
};

class CPSSManager : public IPAnimCallback, public IPSSObject {
public:
  static constexpr std::uint32_t kStartTextId = 17347;   // the start screen
  static constexpr std::uint32_t kEndTextId = 17348;     // the end screen
  static constexpr std::uint32_t kLoadingTextId = 17364; // shown while the show prepares
  /// The settings' flag bits the show reads.
  static constexpr std::uint32_t kUseTimings = 0x1;
  static constexpr std::uint32_t kLoop = 0x80;
  /// The longest advance time the timer takes, in seconds (a longer one from a file is clamped).
  static constexpr std::int32_t kMaxAdvanceSeconds = 0x7FFFFFFF / 1000;

  enum class RenderMode { Forward, Backward, All };

  CPSSManager(IPSSWndProvider* provider, CPSlideCollection* slides, CPSlideShowSettings* settings,
              std::uint32_t framePeriodMs = CPAnimManager::kDefaultFramePeriod);
  ~CPSSManager() override;
  CPSSManager(const CPSSManager&) = delete;
  CPSSManager& operator=(const CPSSManager&) = delete;

  std::int32_t Start(std::int32_t startIndex);
  std::int32_t Next(bool byClick);
  std::int32_t Previous(bool byClick);
  std::int32_t GotoSlide(std::int32_t number);
  std::int32_t Pause();
  std::int32_t Resume();
  std::int32_t Stop();
  /// Paints the current state into a context whose origin is the slide's top-left corner.
  void Paint(gfx::Dc* dc);

  // IPAnimCallback
  void OnAnimationEnd() override;
  gfx::Dc* GetDC() override;

  // IPSSObject: the incoming slide's picture.
  std::int32_t GetHeight() override;
  std::int32_t GetWidth() override;
  void Draw(IPPaintContext* context, std::int32_t x, std::int32_t y, std::int32_t value) override;
  void Paint(IPPaintContext* context, std::int32_t x, std::int32_t y, std::int32_t value) override;

  /// The source handed to every effect.
  CPSSObject* SlideShowObject() { return &source_; }

  // State, for the window and for tests.
  std::int32_t Index() const { return index_; }
  std::int32_t First() const { return first_; }
  std::int32_t Last() const { return last_; }
  bool IsRunning() const { return (runFlags_ & kRunning) != 0; }
  bool IsPaused() const { return (runFlags_ & kPaused) != 0; }
  bool IsTransitionRunning() const { return transitionRunning_; }
  std::int32_t Direction() const { return direction_; }
  bool ShowsHidden() const { return showHidden_; }
  CPSlide* PreviousSlide() const { return previous_; }
  CPSlide* CurrentSlide() const { return current_; }
  CPSlide* NextSlide() const { return next_; }
  gfx::OffscreenImage* Image(int i) const { return i >= 0 && i < 3 ? images_[static_cast<std::size_t>(i)].get() : nullptr; }
  CVLAnimatedObject* ForwardEffect() const { return forward_.get(); }
  CVLAnimatedObject* BackwardEffect() const { return backward_.get(); }
  bool IsAdvanceArmed() const { return advanceTimer_ != 0; }

  /// A black rectangle with a white single-line text centred in it, in the context's own font; the
  /// context's state is kept.
  static void DrawMessageScreen(gfx::Dc& dc, const base::Rect& rect, std::u16string_view text);

private:
  static constexpr std::uint32_t kRunning = 0x1, kPaused = 0x2;

  /// Effects for the current neighbours, with a missing effect replaced by the appear effect.
  std::unique_ptr<CVLAnimatedObject> MakeTransition(CPSlide* slide);
  CPSlide* SlideAt(std::int32_t number) const;
  bool Visible(CPSlide* slide) const;
  bool Loop() const;
  std::int32_t FindVisibleForward(std::int32_t n) const;
  std::int32_t FindVisibleBackward(std::int32_t n) const;
  bool AllHidden() const;
  void SetIndex(std::int32_t index);
  void PrepareTransitions();
  void StartTransition(std::int32_t direction);
  void StopTransition();
  void CompleteForward();
  void CompleteBackward();
  void CompleteJump();
  void CancelJump();
  void Complete(std::int32_t direction);
  std::int32_t ForwardIndex() const;
  void ArmAutoAdvance();
  void ArmTimer(std::uint32_t ms);
  void KillAdvanceTimer();
  void OnAdvanceTimer(base::TimerId id);
  base::Rect SlideRect() const;

  // Images (CPSSManagerImages.cpp).
  bool RenderSlide(int i);
  void RenderBlank(int i);
  void RenderBuffers(RenderMode mode);
  void BlitBuffer(gfx::Dc& dc, const base::Rect& rect, gfx::OffscreenImage* image);
  CPSlide* IncomingSlide() const { return direction_ < 0 ? previous_ : next_; }
  gfx::OffscreenImage* IncomingImage() const { return images_[direction_ < 0 ? 0 : 2].get(); }

  /// The nested source: forwards to the manager's own face.
  class XSlideShowObject final : public CPSSObject {
  public:
    explicit XSlideShowObject(CPSSManager* owner) : owner_(owner) {}
    std::int32_t GetHeight() override { return owner_->GetHeight(); }
    std::int32_t GetWidth() override { return owner_->GetWidth(); }
    void Draw(IPPaintContext* c, std::int32_t x, std::int32_t y, std::int32_t v) override { owner_->Draw(c, x, y, v); }
    void Paint(IPPaintContext* c, std::int32_t x, std::int32_t y, std::int32_t v) override { owner_->Paint(c, x, y, v); }

  private:
    CPSSManager* owner_;
  };

  CPSSDrawContext drawContext_;
  CPSSDrawingHost host_;  // lent to a painting object that comes without a host of its own
  IPSSWndProvider* provider_;
  CPSlideCollection* slides_;
  CPSlideShowSettings* settings_;
  std::uint32_t runFlags_ = 0;
  std::int32_t index_ = -1;
  std::int32_t first_ = 1, last_ = 0;
  CPSlide* previous_ = nullptr;
  CPSlide* current_ = nullptr;
  CPSlide* next_ = nullptr;
  std::array<std::unique_ptr<gfx::OffscreenImage>, 3> images_;
  base::TimerId advanceTimer_ = 0;
  std::uint32_t armedTick_ = 0;
  std::uint32_t armedMs_ = 0;  // the interval the advance timer was armed with
  std::int32_t remaining_ = 0;
  bool hasRemaining_ = false;
  std::unique_ptr<CPAnimManager> anim_;
  bool transitionRunning_ = false;
  std::int32_t direction_ = 0;
  std::int32_t jumpFrom_ = -1;  // the index before a running jump
  bool showHidden_ = false;
  std::unique_ptr<CVLAnimatedObject> forward_;
  std::unique_ptr<CVLAnimatedObject> backward_;
  XSlideShowObject source_{this};
};
