#include "objects/CPSaveToImageManager.h"

#include <string>

#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "platform/base/Paths.h"
#include "platform/com/ClassRegistry.h"
#include "platform/drawing/paint/DrawContext.h"
#include "platform/gfx/Dc.h"
#include "platform/gfx/Objects.h"
#include "platform/gfx/OffscreenImage.h"
#include "platform/gfx/Picture.h"
#include "text/CPTextRenderer.h"

namespace {

/// The value the image is filled with before each rendering (white; the slide's background covers it).
constexpr gfx::COLORREF kPrepareFill = 0xFFFFFFFFu;

std::u16string Number(std::int32_t n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

CPSaveToImageManager::CPSaveToImageManager(std::int32_t width, std::int32_t height) {
  IDrawingsDrawContext* made = nullptr;
  if (FAILED(com::CreateInstance(drawing::paint::CLSID_DrawContext, &made)) || !made) return;
  painter_ = ComRef<IDrawingsDrawContext>(made);
  image_ = std::make_unique<gfx::OffscreenImage>();
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return;
  if (FAILED(image_->SetSize(width, height))) return;
  device_ = {0, 0, width, height};
  text_ = std::make_unique<CPTextRenderer>();
}

CPSaveToImageManager::~CPSaveToImageManager() {
  if (painter_) {
    painter_->SetDC(nullptr);
    painter_->SetHost(nullptr);
    painter_->SetPictureSource(nullptr);
  }
  text_.reset();
  painter_ = {};
  image_.reset();
}

bool CPSaveToImageManager::IsUsable() const { return painter_ && image_ && text_ && device_.Width() > 0; }

CPTextDraw* CPSaveToImageManager::GetTextDraw() { return text_.get(); }

bool CPSaveToImageManager::RenderSlide(CPSlide* slide) {
  if (!slide || !IsUsable()) return false;
  CPDoc* doc = slide->GetDocument();
  // Drawing may synchronise the slide, which changes the model: the user-interface thread only.
  if (doc && !doc->OnUiThread()) return false;
  image_->Fill(kPrepareFill);
  gfx::Dc* surface = image_->GetDC();
  if (!surface) return false;
  float w = 0, h = 0;
  slide->GetSlideSize(w, h);
  if (!(w > 0 && h > 0) && doc) {
    w = static_cast<float>(doc->PageSetup().width);
    h = static_cast<float>(doc->PageSetup().height);
  }
  bool painted = false;
  if (w > 0 && h > 0) {
    painter_->SetHost(static_cast<IPDrawingOperationHost*>(this));
    painter_->SetViewport(device_, {0, 0, w, h});
    painter_->UpdateTransform();
    if (painter_->SetDC(surface) == S_OK) {
      ComRef<IImageSource> pictures(doc ? doc->GetImageSource() : nullptr);
      painter_->SetPictureSource(pictures.get());
      slide->Draw(painter_.get());
      painter_->SetPictureSource(nullptr);
      painter_->SetDC(nullptr);
      painted = true;
    }
    painter_->SetHost(nullptr);
  }
  image_->ReleaseDC(surface);
  return painted;
}

bool CPSaveToImageManager::SaveSlide(CPSlide* slide, const BSTR& path, std::string* reason) {
  if (!RenderSlide(slide)) {
    if (reason) *reason = "the slide could not be drawn";
    return false;
  }
  if (path.Empty()) {
    if (reason) *reason = "no file name";
    return false;
  }
  return SUCCEEDED(image_->SaveToFile(base::TextToPath(path.Text()), reason));
}

bool CPSaveToImageManager::SaveSlideToFile(CPSlide* slide, const std::u16string& path, std::string* reason) {
  const BSTR text = SysAllocString(path.c_str());
  return SaveSlide(slide, text, reason);
}

bool CPSaveToImageManager::GetSlideMetafile(CPSlide* slide, std::unique_ptr<gfx::Picture>* out) {
  if (!out || !RenderSlide(slide)) return false;
  gfx::PictureRecorder recorder;  // measured like the screen
  gfx::Dc& dc = recorder.GetDc();
  const int w = device_.Width(), h = device_.Height();
  if (FAILED(image_->Draw(dc, 0, 0, w, h, 0, 0, -1, -1))) return false;
  const gfx::Brush previous = dc.SelectBrush(gfx::StockBrush(gfx::NULL_BRUSH));
  dc.SelectPen(gfx::StockPen(gfx::BLACK_PEN));
  dc.Rectangle(0, 0, w, h);
  dc.SelectBrush(previous);
  auto picture = recorder.Close();
  if (!picture) return false;
  *out = std::move(picture);
  return true;
}

bool CPSaveToImageManager::SaveAllSlides(CPDoc* doc, const std::u16string& folder, const std::u16string& base,
                                         const std::u16string& extension, std::vector<std::u16string>* failed) {
  if (!doc || !IsUsable()) return false;
  const std::u16string prefix = folder + base;
  bool all = true;
  // The slides are taken first: a save must not walk a collection that a drawing could change.
  std::vector<CPRef<CPSlide>> slides;
  CPSlideIterator* it = doc->GetSlideIterator();
  for (; it && !it->IsDone(); it->Next()) slides.push_back(it->Current());
  if (it) it->Release();
  for (std::size_t i = 0; i < slides.size(); ++i) {
    const std::u16string name = prefix + Number(static_cast<std::int32_t>(i + 1)) + extension;
    if (!SaveSlideToFile(slides[i].get(), name)) {
      all = false;
      if (failed) failed->push_back(name);
    }
  }
  return all;
}

bool CPSaveToImageManager::SaveSlidesByNumber(CPDoc* doc, const std::u16string& folder, const std::u16string& base,
                                              const std::u16string& extension, const std::vector<std::int32_t>& numbers,
                                              std::vector<std::u16string>* failed) {
  if (!doc || !IsUsable()) return false;
  CPSlideCollection& slides = doc->Slides();
  bool all = true;
  for (const std::int32_t k : numbers) {
    if (k < 1) continue;
    CPRef<CPSlide> slide = slides.GetAt(k - 1);  // null outside the collection: nothing is saved
    if (!slide) continue;
    const std::u16string name = folder + base + Number(k) + extension;
    if (!SaveSlideToFile(slide.get(), name)) {
      all = false;
      if (failed) failed->push_back(name);
    }
  }
  return all;
}

bool CPDoc::GetFirstSlideMetafile(std::unique_ptr<gfx::Picture>* out) {
  if (!out) return false;
  CPRef<CPSlide> first = Slides().GetAt(0);
  if (!first) return false;
  float w = 0, h = 0;
  first->GetSlideSize(w, h);
  if (!(w > 0 && h > 0)) {
    w = static_cast<float>(PageSetup().width);
    h = static_cast<float>(PageSetup().height);
  }
  // A third of the slide's size in points, each side truncated.
  const double third_w = static_cast<double>(w) / 3, third_h = static_cast<double>(h) / 3;
  if (!(third_w >= 1 && third_h >= 1 && third_w <= CPSaveToImageManager::kMaxSide &&
        third_h <= CPSaveToImageManager::kMaxSide))
    return false;
  CPSaveToImageManager manager(static_cast<std::int32_t>(third_w), static_cast<std::int32_t>(third_h));
  return manager.GetSlideMetafile(first.get(), out);
}
