/*
 * Fits a slide onto a printed page or an offscreen preview image and binds the painter to that
 * target. Prepare must come first, as PrintPages fails without a painter; PreparePreview is called
 * in between when an image is wanted. PrintPages then builds the slide-to-device matrix and its
 * inverse, which the point and rectangle conversions use, and EndPage unbinds the target.
 */
#include "views/CPDrawOperationHost.h"

#include <algorithm>
#include <cmath>

#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "platform/com/ClassRegistry.h"
#include "platform/drawing/paint/DrawContext.h"
#include "platform/gfx/Dc.h"
#include "platform/gfx/OffscreenImage.h"
#include "text/CPTextRenderer.h"

namespace {
/// Page setups larger than this (points) cannot be printed.
constexpr float kMaxSlideSide = 1.0e6f;
}  // namespace

CPDrawOperationHost::CPDrawOperationHost() : slides_(new SlideList) { slides_->AddRefCount(); }

CPDrawOperationHost::~CPDrawOperationHost() {
  text_.reset();
  // The device context belongs to the preview image, so it is given back before the image is
  // destroyed.
  if (preview_ && previewDc_) preview_->ReleaseDC(previewDc_);
  previewDc_ = nullptr;
  preview_.reset();
  if (slides_) slides_->ReleaseCount();
  slides_ = nullptr;
  // The painter is reference counted and handed out by GetPainter, so it may outlive this host;
  // its links are cleared before the reference is dropped.
  if (painter_) {
    painter_->SetDC(nullptr);
    painter_->SetHost(nullptr);
    painter_->SetPictureSource(nullptr);
  }
  painter_ = {};
}

CPTextDraw* CPDrawOperationHost::GetTextDraw() { return text_.get(); }

ComRef<IDrawingsDrawContext> CPDrawOperationHost::GetPainter() { return painter_; }

void CPDrawOperationHost::SlideToDevice(const CPPointF& in, CPPointF& out) {
  out = in;
  m_.TransformPoint(out);
}

// Two opposite corners are enough because PrintPages builds the matrix from a scale and a
// translation only; a rotation would need all four.
void CPDrawOperationHost::SlideToDeviceRect(const CPRectF& in, CPRectF& out) {
  CPPointF a{in.left, in.top}, b{in.right, in.bottom};
  m_.TransformPoint(a);
  m_.TransformPoint(b);
  out = CPRectF(a.x, a.y, b.x, b.y);
}

void CPDrawOperationHost::DeviceToSlideRect(const CPRectF& in, CPRectF& out) {
  CPPointF a{in.left, in.top}, b{in.right, in.bottom};
  inverse_.TransformPoint(a);
  inverse_.TransformPoint(b);
  out = CPRectF(a.x, a.y, b.x, b.y);
}

void CPDrawOperationHost::DeviceToSlide(const CPPointF& in, CPPointF& out) {
  out = in;
  inverse_.TransformPoint(out);
}

bool CPDrawOperationHost::Prepare(std::int32_t targetKind) {
  targetKind_ = targetKind;
  if (!text_) text_ = std::make_unique<CPTextRenderer>();
  if (!painter_) {
    IDrawingsDrawContext* made = nullptr;
    if (FAILED(com::CreateInstance(drawing::paint::CLSID_DrawContext, &made)) || !made) return false;
    painter_ = ComRef<IDrawingsDrawContext>(made);
  }
  return true;
}

bool CPDrawOperationHost::PreparePreview(int width, int height) {
  if (width < 1 || height < 1 || width > 32767 || height > 32767) return false;
  auto image = std::make_unique<gfx::OffscreenImage>();
  if (FAILED(image->SetSize(width, height))) return false;
  // The old image and size are replaced only after the new image has its size, so a failure leaves
  // the previous preview as it was.
  preview_ = std::move(image);
  width_ = width;
  height_ = height;
  return true;
}

base::Rect CPDrawOperationHost::FitSlide(const base::Rect& page, float w, float h) {
  // Written as a negated test so that a NaN side is refused too, since every comparison with NaN
  // is false.
  if (!(w > 0 && h > 0 && w <= kMaxSlideSide && h <= kMaxSlideSide) || page.IsEmpty()) return {0, 0, 0, 0};
  CPRectF P;
  CPRectF::FromRect(page, P);
  const float sx = (P.right - P.left) / w, sy = (P.bottom - P.top) / h;
  // The smaller factor keeps the whole slide on the page. A 720 x 540 slide on a 600 x 800 page
  // gives 0.833 and 1.481, so it becomes 600 x 450, centred from y 175 to 625.
  const float factor = sx <= sy ? sx : sy;
  const float halfW = w * factor * 0.5f, halfH = h * factor * 0.5f;
  const float cx = (P.left + P.right) * 0.5f, cy = (P.top + P.bottom) * 0.5f;
  base::Rect out;
  CPRectF(cx - halfW, cy - halfH, cx + halfW, cy + halfH).ToRect(out);
  return out;
}

bool CPDrawOperationHost::PrintPages(gfx::Dc& dc, const base::Rect& drawRect, const CPPageSetup& page) {
  // Unbinds the target of the previous page, so its preview context is released before another is
  // taken.
  EndPage();
  gfx::Dc* target = &dc;
  gfx::OffscreenImage* preview = PreviewImage();
  if (preview) {
    previewDc_ = preview->GetDC();
    if (!previewDc_) return false;
    target = previewDc_;
    // The slide's background covers the image; white stands for paper where it does not.
    target->FillSolidRect({0, 0, width_, height_}, 0xFFFFFF);
  }
  const int lx = target->GetDeviceCaps(gfx::LOGPIXELSX), ly = target->GetDeviceCaps(gfx::LOGPIXELSY);
  // The lower of the two resolutions counts, or 72 if it is not positive. The constant is 1/72, so
  // the scale is device pixels per point: 300 dpi gives about 4.17.
  const int dpi = ly <= lx ? ly : lx;
  pageScale_ = static_cast<float>(dpi > 0 ? dpi : 72) * 0.013888889f;
  inversePageScale_ = 1.0f / pageScale_;

  const base::Rect P = preview ? base::Rect{0, 0, width_, height_} : drawRect;
  const float W = static_cast<float>(page.width), H = static_cast<float>(page.height);
  m_.SetIdentity();
  inverse_.SetIdentity();
  slideRect_ = CPRectF(0, 0, W, H);
  deviceSlideRect_ = FitSlide(P, W, H);
  if (deviceSlideRect_.IsEmpty()) return false;
  CPRectF S;
  CPRectF::FromRect(deviceSlideRect_, S);
  // The factors come from the fitted rectangle, so the slide's corners land on its edges even
  // after conversion to a Rect; the two may then differ slightly.
  const float ax = (S.right - S.left) / W, ay = (S.bottom - S.top) / H;
  CPMatrix scale, move;
  scale.SetScale(ax, ay);
  move.SetTranslate(S.left, S.top);
  // Scaling comes before moving, so slide point (0, 0) lands on the rectangle's top left corner
  // and the offset is not scaled.
  CPMatrix::Multiply(scale, move, m_);
  // The inverse is still the identity here, so resetting the matrix keeps the two a matching pair.
  if (!m_.IsFinite() || !m_.IsInvertible()) {
    m_.SetIdentity();
    return false;
  }
  m_.Invert(inverse_);

  if (!painter_) return false;
  painter_->SetHost(static_cast<IPDrawingOperationHost*>(this));
  painter_->SetViewport(deviceSlideRect_, {slideRect_.left, slideRect_.top, slideRect_.right, slideRect_.bottom});
  if (painter_->SetDC(target) != S_OK) return false;
  painter_->UpdateTransform();
  return true;
}

// The painter lets go of the context before it is released. A repeated call finds no preview
// context and releases nothing twice.
void CPDrawOperationHost::EndPage() {
  if (painter_) painter_->SetDC(nullptr);
  if (preview_ && previewDc_) preview_->ReleaseDC(previewDc_);
  previewDc_ = nullptr;
}
