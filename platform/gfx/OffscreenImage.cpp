/*
 * Keeps one bitmap and controls who may hold on to it. GetDC lends a single context until
 * ReleaseDC, and GetBitmap marks the raw rows as handed out until ReleaseBitmap; while either is
 * outstanding, SetSize refuses to replace the bitmap under its user. Draw chooses a stretch mode
 * and leaves the copying to DrawWithRop.
 */
#include "platform/gfx/OffscreenImage.h"

#include "platform/gfx/Dc.h"
#include "platform/imaging/Imaging.h"

namespace gfx {

OffscreenImage::OffscreenImage() = default;
OffscreenImage::OffscreenImage(int width, int height) : image_(width, height) {}
OffscreenImage::~OffscreenImage() = default;

int OffscreenImage::GetWidth() const { return image_.Width(); }
int OffscreenImage::GetHeight() const { return image_.Height(); }

HRESULT OffscreenImage::SetSize(int width, int height) {
  if (lent_ || rowsOut_) return E_UNEXPECTED;
  // Asking for the present size keeps the pixels as they are.
  if (width == image_.Width() && height == image_.Height() && !image_.IsNull()) return S_OK;
  // Allocated aside first, so a refused size leaves the old image intact.
  Bitmap resized(width, height);
  if (resized.IsNull()) return E_INVALIDARG;
  image_ = std::move(resized);
  return S_OK;
}

HRESULT OffscreenImage::Fill(COLORREF color) {
  if (image_.IsNull()) return E_UNEXPECTED;
  // For example -1 arrives as 0xFFFFFFFF, has top bits set and becomes white; 0x0000FF passes
  // unchanged.
  const COLORREF c = (color & 0xFF000000u) ? 0xFFFFFFu : color;
  if (lent_) {
    // The whole image, whatever clip and mapping the borrower has set.
    const int saved = lent_->SaveDC();
    lent_->SelectClipRgn(nullptr);
    lent_->SetMapMode(MM_TEXT);
    lent_->SetViewportOrg(0, 0);
    lent_->SetWindowOrg(0, 0);
    lent_->ModifyWorldTransform(Xform{}, MWT_IDENTITY);
    lent_->FillSolidRect({0, 0, image_.Width(), image_.Height()}, c);
    lent_->RestoreDC(saved);
    return S_OK;
  }
  auto dc = Dc::ForBitmap(image_);
  if (!dc) return E_FAIL;
  dc->FillSolidRect({0, 0, image_.Width(), image_.Height()}, c);
  return S_OK;
}

Dc* OffscreenImage::GetDC() {
  if (lent_ || image_.IsNull()) return nullptr;
  lent_ = Dc::ForBitmap(image_);
  return lent_.get();
}

HRESULT OffscreenImage::ReleaseDC(Dc* dc) {
  // Null needs its own test: with nothing lent, lent_.get() is null too and would match.
  if (!dc || dc != lent_.get()) return E_INVALIDARG;
  lent_.reset();
  return S_OK;
}

HRESULT OffscreenImage::Draw(Dc& target, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                             int srcHeight) const {
  const bool stretched = (srcWidth >= 0 && srcWidth != width) || (srcHeight >= 0 && srcHeight != height);
  return DrawWithRop(target, x, y, width, height, srcX, srcY, srcWidth, srcHeight, SRCCOPY, stretched ? HALFTONE : COLORONCOLOR);
}

HRESULT OffscreenImage::DrawWithRop(Dc& target, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                                    int srcHeight, std::uint32_t rop, int stretchMode) const {
  if (image_.IsNull()) return E_UNEXPECTED;
  if (srcX < 0 || srcY < 0 || srcX >= image_.Width() || srcY >= image_.Height()) return E_INVALIDARG;
  // Only exactly -1 means "to the edge": with a 100-pixel-wide image and srcX 30 it becomes 70.
  if (srcWidth == -1) srcWidth = image_.Width() - srcX;
  if (srcHeight == -1) srcHeight = image_.Height() - srcY;
  const int previous = target.SetStretchBltMode(stretchMode);
  const bool ok = target.StretchBlt(x, y, width, height, image_, srcX, srcY, srcWidth, srcHeight, rop);
  // The target's earlier mode is put back whether or not the copy succeeded; 0 is taken as no mode
  // to restore.
  if (previous) target.SetStretchBltMode(previous);
  return ok ? S_OK : E_INVALIDARG;
}

PixelRows OffscreenImage::GetBitmap() {
  PixelRows rows = image_.Rows();
  // An empty image hands out no rows, so it does not block SetSize. This is a flag, not a count:
  // one ReleaseBitmap ends the access however often GetBitmap was called.
  rowsOut_ = rows.bits != nullptr;
  return rows;
}

void OffscreenImage::ReleaseBitmap() { rowsOut_ = false; }

HRESULT OffscreenImage::SaveToFile(const std::filesystem::path& path, std::string* reason) const {
  // Raw rows of a 32-bit image; the const_cast only reads them.
  const PixelRows rows = const_cast<Bitmap&>(image_).Rows();
  if (!rows.bits) {
    if (reason) *reason = "the image is empty";
    return E_UNEXPECTED;
  }
  const imaging::SaveResult result =
      imaging::Save({rows.width, rows.height, rows.stride, rows.bits, false}, path);
  // Assigned after a successful save as well, so the caller's old text is replaced either way.
  if (reason) *reason = result.reason;
  return result.hr;
}

COLORREF OffscreenImage::GetPixel(int x, int y) const { return image_.GetPixel(x, y); }

}  // namespace gfx
