#include "show/CPSSPreviewWnd.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "platform/gfx/Color.h"
#include "platform/gfx/Dc.h"
#include "platform/gfx/qt/QtBridge.h"
#include "show/IPPaintContext.h"
#include "show/effects/CVLAnimatedObject.h"

namespace preview_samples {
namespace {

constexpr int kWidth = 120, kHeight = 90;

/// A small slide: the background, a title bar and three lines of text.
gfx::Bitmap Draw(gfx::COLORREF background, gfx::COLORREF title, gfx::COLORREF text) {
  gfx::Bitmap b(kWidth, kHeight);
  if (auto dc = gfx::Dc::ForBitmap(b)) {
    dc->FillSolidRect({0, 0, kWidth, kHeight}, background);
    dc->FillSolidRect({12, 10, kWidth - 12, 26}, title);
    for (int i = 0; i < 3; ++i) dc->FillSolidRect({20, 40 + i * 14, kWidth - 24 - i * 16, 46 + i * 14}, text);
  }
  return b;
}

}  // namespace

const gfx::Bitmap& Sample(bool second) {
  static const gfx::Bitmap first = Draw(gfx::RGB(255, 255, 255), gfx::RGB(31, 73, 125), gfx::RGB(128, 128, 128));
  static const gfx::Bitmap other = Draw(gfx::RGB(32, 96, 160), gfx::RGB(255, 204, 0), gfx::RGB(255, 255, 255));
  return second ? other : first;
}

}  // namespace preview_samples

// ---- the picture source -----------------------------------------------------------------------------

void CPSSPreview::Attach(QWidget* owner) {
  owner_ = owner;
  width_ = owner ? owner->width() : 0;
  height_ = owner ? owner->height() : 0;
}

void CPSSPreview::Draw(IPPaintContext* context, std::int32_t x, std::int32_t y, std::int32_t) {
  if (!context || !context->dc || width_ <= 0 || height_ <= 0) return;
  gfx::Dc& dc = *context->dc;
  const gfx::Bitmap& sample = preview_samples::Sample(alternate_);
  const int saved = dc.SaveDC();
  dc.SetViewportOrg(x, y);
  dc.StretchBlt(0, 0, width_, height_, sample, 0, 0, sample.Width(), sample.Height(), gfx::SRCCOPY);
  dc.RestoreDC(saved);
}

// ---- the control ------------------------------------------------------------------------------------

CPSSPreviewWnd::CPSSPreviewWnd(QWidget* parent) : QWidget(parent) {
  manager_ = std::make_unique<CPAnimManager>(this);
  setAttribute(Qt::WA_OpaquePaintEvent);
  MakeSurface();
}

CPSSPreviewWnd::~CPSSPreviewWnd() {
  // The timer goes before the picture it draws into.
  manager_->Stop();
  manager_.reset();
  effectObject_.reset();
  keptDc_.reset();
}

void CPSSPreviewWnd::MakeSurface() {
  const int w = std::max(1, width()), h = std::max(1, height());
  if (!surface_.IsNull() && surface_.Width() == w && surface_.Height() == h) return;
  // A play under way would draw into the old picture: it ends first.
  if (playing_) OnAnimationEnd();
  keptDc_.reset();
  surface_ = gfx::Bitmap(w, h);
  keptDc_ = gfx::Dc::ForBitmap(surface_);
  preview_.Attach(this);
  IPPaintContext context{keptDc_.get(), nullptr};
  preview_.Draw(&context, 0, 0, 0);
}

void CPSSPreviewWnd::SetEffect(std::int32_t effect, std::int32_t speed) {
  if (playing_) OnAnimationEnd();
  effectObject_.reset();
  // CreateTransitionEffect gives any speed outside 0..2 no duration.
  effect_ = effect;
  speed_ = speed;
  effectObject_ = CreateTransitionEffect(effect, speed, &preview_);
  preview_.ToggleSample();
}

void CPSSPreviewWnd::Play() {
  if (!effectObject_) return;
  if (playing_) manager_->Stop();
  manager_->Start(effectObject_.get());
  playing_ = true;
  // The first frame now, so that the effect's clock starts with the play.
  manager_->DrawFrame(GetDC(), nullptr);
}

void CPSSPreviewWnd::OnAnimationEnd() {
  manager_->Stop();
  playing_ = false;
}

gfx::Dc* CPSSPreviewWnd::GetDC() {
  update();
  return keptDc_.get();
}

void CPSSPreviewWnd::paintEvent(QPaintEvent*) {
  if (keptDc_) {
    if (playing_) {
      manager_->DrawFrame(keptDc_.get(), nullptr);
    } else {
      IPPaintContext context{keptDc_.get(), nullptr};
      preview_.Draw(&context, 0, 0, 0);
    }
  }
  QPainter p(this);
  if (!surface_.IsNull()) p.drawImage(0, 0, gfx::qt::ImageOf(surface_));
}

void CPSSPreviewWnd::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  if (effect_ == 30) {
    if (playing_) return;  // a random play runs to its end
    effectObject_ = CreateTransitionEffect(30, speed_, &preview_);
  }
  // A play under way ends first (its last frame shows the sample it brought in); the other sample
  // then comes in over it.
  if (playing_) OnAnimationEnd();
  preview_.ToggleSample();
  Play();
}

void CPSSPreviewWnd::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  MakeSurface();
}
