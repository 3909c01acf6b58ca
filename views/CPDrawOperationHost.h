#pragma once
// The print host: for a printed page or a preview page it plays the part the slide view plays for its
// window. It maps slide points to the page's pixels, holds the text renderer and the paint context of
// the printed drawing, and is that drawing's IPDrawingOperationHost. It offers its coordinate mapping
// to its text renderer only: GetCoordsMapping answers null. It is also the view's print source: its
// slide list, fixed when printing starts, is what is printed, one slide on each page.
#include <cstdint>
#include <memory>

#include "document/CPPrintScope.h"
#include "document/CPRefCount.h"
#include "document/TOrderIdCollection.h"
#include "objects/CPMatrix.h"
#include "objects/CPRectF.h"
#include "objects/ComRef.h"
#include "objects/IPDrawingOperationHost.h"
#include "objects/IPTrackObject.h"
#include "platform/base/Geometry.h"

class CPSlide;
class CPTextRenderer;
struct CPPageSetup;
struct IDrawingsDrawContext;

namespace gfx {
class Dc;
class OffscreenImage;
}  // namespace gfx

class CPDrawOperationHost final : public IPDrawingOperationHost, public IPCoordsMapping, public IPPrintSource {
public:
  using SlideList = TOrderIdCollection<CPRef<CPSlide>>;

  CPDrawOperationHost();
  ~CPDrawOperationHost();
  CPDrawOperationHost(const CPDrawOperationHost&) = delete;
  CPDrawOperationHost& operator=(const CPDrawOperationHost&) = delete;

  // IPDrawingOperationHost.
  /// The held renderer; no new one is made.
  CPTextDraw* GetTextDraw() override;
  /// Always null: the host's mapping goes to its text renderer only.
  IPCoordsMapping* GetCoordsMapping() override { return nullptr; }
  /// -1 until set; 3 in print preview, 4 when printing.
  std::int32_t GetTargetKind() override { return targetKind_; }
  /// The paint context with one added reference (null before it is made).
  ComRef<IDrawingsDrawContext> GetPainter();

  // IPCoordsMapping: M and its inverse.
  void SlideToDevice(const CPPointF& in, CPPointF& out) override;
  void SlideToDeviceRect(const CPRectF& in, CPRectF& out) override;
  void DeviceToSlideRect(const CPRectF& in, CPRectF& out) override;
  void DeviceToSlide(const CPPointF& in, CPPointF& out) override;

  // IPPrintSource.
  SlideList* GetPrintSlides() override { return slides_; }

  /// Makes the text renderer and the paint context; false when the paint context cannot be made.
  bool Prepare(std::int32_t targetKind);
  /// Print preview: the memory image of width x height pixels the slide is drawn into (1 px a point).
  bool PreparePreview(int width, int height);
  void SetTargetKind(std::int32_t kind) { targetKind_ = kind; }
  /// Printing from the preview: the pages go straight to the printer (kind 4) while `off`; back to the
  /// preview image (kind 3) after.
  void SuspendPreview(bool off) {
    previewOff_ = off;
    targetKind_ = off ? 4 : (preview_ ? 3 : targetKind_);
  }

  /// Prepares the host for one page of device context `dc`: the target (the preview image, else dc),
  /// the page scale from the target's resolution, the slide fitted into the page rectangle (the
  /// preview image's, else `drawRect`) with no margin, centred and keeping its aspect, the matrices
  /// and the paint context. False when the page setup or the page cannot show a slide.
  bool PrintPages(gfx::Dc& dc, const base::Rect& drawRect, const CPPageSetup& page);
  /// Ends the page: the paint context lets its target go and the preview image's context is returned.
  void EndPage();

  /// The slide rectangle fitted into `page`, centred, aspect kept, truncated toward zero; empty when
  /// the sizes cannot show a slide.
  static base::Rect FitSlide(const base::Rect& page, float width, float height);

  const CPMatrix& SlideToDeviceMatrix() const { return m_; }
  const base::Rect& DeviceSlideRect() const { return deviceSlideRect_; }
  const CPRectF& SlideRect() const { return slideRect_; }
  float PageScale() const { return pageScale_; }
  /// Null outside print preview (and while it is suspended).
  gfx::OffscreenImage* PreviewImage() const { return previewOff_ ? nullptr : preview_.get(); }
  int PreviewWidth() const { return width_; }
  int PreviewHeight() const { return height_; }

private:
  std::int32_t targetKind_ = -1;
  std::unique_ptr<CPTextRenderer> text_;
  ComRef<IDrawingsDrawContext> painter_;
  CPMatrix m_;
  CPMatrix inverse_;
  float pageScale_ = 1.0f;
  float inversePageScale_ = 1.0f;
  CPRectF slideRect_;
  base::Rect deviceSlideRect_{0, 0, 0, 0};
  std::unique_ptr<gfx::OffscreenImage> preview_;
  gfx::Dc* previewDc_ = nullptr;
  bool previewOff_ = false;
  int width_ = 0, height_ = 0;
  SlideList* slides_;
};
