// The show manager's pictures: the previous, current and next slide rendered into three off-screen
// images, the black message screens, the picture source the effects reveal and painting.
#include <utility>

#include "document/CPSlide.h"
#include "objects/ComRef.h"
#include "platform/base/Resources.h"
#include "platform/drawing/paint/DrawContext.h"
#include "platform/gfx/Dc.h"
#include "platform/gfx/OffscreenImage.h"
#include "show/CPSSManager.h"
#include "show/IPPaintContext.h"

// --- The picture source -----------------------------------------------------------------------------

std::int32_t CPSSManager::GetHeight() {
  // The incoming slide is the previous one while direction_ is negative and the next one
  // otherwise; without one, the slide rectangle gives the height.
  if (CPSlide* s = IncomingSlide()) return s->GetSlideShowObject()->GetHeight();
  const base::Rect r = SlideRect();
  return r.bottom - r.top;
}

std::int32_t CPSSManager::GetWidth() {
  if (CPSlide* s = IncomingSlide()) return s->GetSlideShowObject()->GetWidth();
  const base::Rect r = SlideRect();
  return r.right - r.left;
}

void CPSSManager::Draw(IPPaintContext* context, std::int32_t x, std::int32_t y, std::int32_t) {
  gfx::OffscreenImage* image = IncomingImage();
  if (!context || !context->dc || !image) return;
  base::Rect r = SlideRect();
  image->Draw(*context->dc, r.left + x, r.top + y, r.right - r.left, r.bottom - r.top, 0, 0, -1, -1);
}

void CPSSManager::Paint(IPPaintContext* context, std::int32_t x, std::int32_t y, std::int32_t) {
  if (!context || !context->dc) return;
  base::Rect r = SlideRect();
  // All four edges move together, so the size BlitBuffer takes from their differences stays the
  // slide's: with x = 10, edges 0 and 800 become 10 and 810.
  r = {r.left + x, r.top + y, r.right + x, r.bottom + y};
  BlitBuffer(*context->dc, r, IncomingImage());
}

void CPSSManager::BlitBuffer(gfx::Dc& dc, const base::Rect& rect, gfx::OffscreenImage* image) {
  if (!image || image->Image().IsNull()) return;
  const gfx::Bitmap& bits = image->Image();
  dc.StretchBlt(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, bits, 0, 0, bits.Width(),
                bits.Height(), gfx::SRCCOPY);
}

// --- Rendering the images -------------------------------------------------------------------------------

bool CPSSManager::RenderSlide(int i) {
  if (i < 0 || i > 2 || !provider_) return false;
  // Slot 0 belongs to the previous slide, slot 1 to the current one and slot 2 to the next.
  CPSlide* slide = i == 0 ? previous_ : (i == 1 ? current_ : next_);
  gfx::OffscreenImage* image = images_[static_cast<std::size_t>(i)].get();
  ComRef<IDrawingsDrawContext> painter(provider_->GetDrawingObject());
  // False lets the caller fall back to RenderBlank for this slot.
  if (!slide || !image) return false;
  image->Fill(0);
  gfx::Dc* dc = image->GetDC();
  if (!dc) return true;  // the image keeps what it has
  if (painter) {
    // Slides draw their text through the painter's host; a painter without one borrows the show's.
    const bool lendHost = painter->GetHost() == nullptr;
    if (lendHost) painter->SetHost(static_cast<IPDrawingOperationHost*>(&host_));
    painter->SetDC(dc);
    painter->UpdateTransform();
    provider_->SendDraw(slide, painter.get());
    // The painter outlives this call, so it must let go of the context before the image takes it
    // back, and of the lent host as well.
    painter->SetDC(nullptr);
    if (lendHost) painter->SetHost(nullptr);
  }
  image->ReleaseDC(dc);
  return true;
}

void CPSSManager::RenderBlank(int i) {
  if (i < 0 || i > 2) return;
  gfx::OffscreenImage* image = images_[static_cast<std::size_t>(i)].get();
  gfx::Dc* dc = image ? image->GetDC() : nullptr;
  if (!dc) return;
  DrawMessageScreen(*dc, {0, 0, image->GetWidth(), image->GetHeight()}, u"");
  image->ReleaseDC(dc);
}

void CPSSManager::RenderBuffers(RenderMode mode) {
  // One reference to the painting object for the whole pass.
  ComRef<IDrawingsDrawContext> painter(provider_ ? provider_->GetDrawingObject() : nullptr);
  switch (mode) {
    // The slide pointers must already name the new neighbours. With pictures A, B, C in the slots
    // the two swaps give B, C, A: the next picture becomes the current one without being drawn
    // again, and A's image is reused for the new next slide.
    case RenderMode::Forward:
      std::swap(images_[0], images_[1]);  // [0] old [1], [1] old [0]
      std::swap(images_[1], images_[2]);  // [1] old [2], [2] old [0]
      // At the first slide of a looping show, slot 0 is drawn from previous_ instead of keeping
      // the picture rotated into it.
      if (index_ == first_ && Loop()) RenderSlide(0);
      if (!next_ || !RenderSlide(2)) RenderBlank(2);
      break;
    // A, B, C become C, A, B: the previous picture is now the current one, the old current one is
    // the next, and only slot 0 needs drawing.
    case RenderMode::Backward:
      std::swap(images_[0], images_[2]);  // [0] old [2], [2] old [0]
      std::swap(images_[1], images_[2]);  // [1] old [0], [2] old [1]
      if (!previous_ || !RenderSlide(0)) RenderBlank(0);
      break;
    case RenderMode::All:
      for (int i = 0; i < 3; ++i)
        if (!RenderSlide(i)) RenderBlank(i);
      break;
  }
}

void CPSSManager::DrawMessageScreen(gfx::Dc& dc, const base::Rect& rect, std::u16string_view text) {
  dc.SaveDC();
  dc.SelectBrush(gfx::StockBrush(gfx::BLACK_BRUSH));
  // Rectangle draws its outline with the pen, so the pen has to be black too.
  dc.SelectPen(gfx::StockPen(gfx::BLACK_PEN));
  dc.SetTextColor(gfx::RGB(255, 255, 255));
  dc.SetBkColor(gfx::RGB(0, 0, 0));
  dc.Rectangle(rect.left, rect.top, rect.right, rect.bottom);
  base::Rect box = rect;
  dc.DrawText(text, box, gfx::DT_CENTER | gfx::DT_VCENTER | gfx::DT_SINGLELINE);
  dc.RestoreDC(-1);
}

// --- Painting ---------------------------------------------------------------------------------------

void CPSSManager::Paint(gfx::Dc* dc) {
  if (!dc) return;
  if (transitionRunning_) {
    // The animation draws the whole frame, so no slot is painted here; anim_ must exist whenever
    // transitionRunning_ is set.
    anim_->DrawFrame(dc, &drawContext_);
    return;
  }
  const base::Rect rect = SlideRect();
  // Index -1 shows the start screen and -2 the end screen; any other index shows the current
  // slide's picture from slot 1.
  if (index_ == -1) DrawMessageScreen(*dc, rect, base::LoadStringOrEmpty(kStartTextId));
  else if (index_ == -2) DrawMessageScreen(*dc, rect, base::LoadStringOrEmpty(kEndTextId));
  else BlitBuffer(*dc, rect, images_[1].get());
}
