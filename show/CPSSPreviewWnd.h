#pragma once
// The transition preview of the slide transition dialog: a small control that plays the chosen
// effect on its own animation timer. Its picture source alternates between two sample pictures, so
// that each play reveals the other sample over the one on view. A click plays the effect again (for
// the random effect, a new pick once the last play ended).
#include <QWidget>

#include <cstdint>
#include <memory>

#include "document/CPObject.h"
#include "platform/gfx/Bitmap.h"
#include "show/CPAnimManager.h"

class CVLAnimatedObject;
namespace gfx {
class Dc;
}

namespace preview_samples {
/// The two sample pictures (bitmaps 18041 and 18042 of the program), drawn once.
constexpr std::uint32_t kFirst = 18041, kSecond = 18042;
const gfx::Bitmap& Sample(bool second);
}  // namespace preview_samples

/// The preview's picture source: the sample on view, stretched over the control's client area.
class CPSSPreview final : public CPSSObject {
public:
  std::int32_t GetHeight() override { return height_; }
  std::int32_t GetWidth() override { return width_; }
  /// The sample (18042 while the alternate one is on, else 18041) stretched into (x, y, width, height).
  void Draw(IPPaintContext* context, std::int32_t x, std::int32_t y, std::int32_t value) override;
  void Paint(IPPaintContext* context, std::int32_t x, std::int32_t y, std::int32_t value) override {
    Draw(context, x, y, value);
  }
  void ToggleSample() { alternate_ = !alternate_; }
  bool IsAlternate() const { return alternate_; }
  /// Remembers the owner window and its client area.
  void Attach(QWidget* owner);

private:
  QWidget* owner_ = nullptr;
  std::int32_t width_ = 0, height_ = 0;
  bool alternate_ = false;
};

class CPSSPreviewWnd : public QWidget, public IPAnimCallback {
public:
  explicit CPSSPreviewWnd(QWidget* parent = nullptr);
  ~CPSSPreviewWnd() override;
  CPSSPreviewWnd(const CPSSPreviewWnd&) = delete;
  CPSSPreviewWnd& operator=(const CPSSPreviewWnd&) = delete;

  /// Ends a play, makes the effect for the number and speed (a speed outside 0..2 gives the effect
  /// no duration; a number outside 0..30 gives no effect) and toggles the sample.
  void SetEffect(std::int32_t effect, std::int32_t speed);
  /// Plays the effect from its start (a play under way starts again); nothing without an effect.
  void Play();

  // IPAnimCallback.
  void OnAnimationEnd() override;
  /// The kept context of the control's picture; the control shows it at the next paint.
  gfx::Dc* GetDC() override;

  bool IsPlaying() const { return playing_; }
  std::int32_t EffectNumber() const { return effect_; }
  std::int32_t Speed() const { return speed_; }
  CVLAnimatedObject* EffectObject() const { return effectObject_.get(); }
  CPSSPreview& Preview() { return preview_; }
  /// What the control shows (the kept context's picture).
  const gfx::Bitmap& Picture() const { return surface_; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void MakeSurface();

  CPSSPreview preview_;
  gfx::Bitmap surface_;
  std::unique_ptr<gfx::Dc> keptDc_;
  std::unique_ptr<CPAnimManager> manager_;
  std::unique_ptr<CVLAnimatedObject> effectObject_;
  bool playing_ = false;
  std::int32_t effect_ = 0;
  std::int32_t speed_ = 1;
};
