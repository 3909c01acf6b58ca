#include "objects/CPSaveToImageManager.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include <sched.h>

#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "platform/base/Paths.h"
#include "platform/com/ClassRegistry.h"
#include "platform/drawing/paint/DrawContext.h"
#include "platform/gfx/Dc.h"
#include "platform/gfx/Objects.h"
#include "platform/gfx/OffscreenImage.h"
#include "platform/gfx/Picture.h"
#include "platform/imaging/Imaging.h"
#include "text/CPTextRenderer.h"

namespace {

/// The value the image is filled with before each rendering (white; the slide's background covers it).
constexpr gfx::COLORREF kPrepareFill = 0xFFFFFFFFu;

std::u16string Number(std::int32_t n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

/// Finished slide images encoded and written by worker threads while the next slide is drawn. Each
/// image is a copy of the rows, so the drawing surface is free again at once. At most `workers`
/// images wait in the queue (Push blocks while it is full), so the memory held is bounded by about
/// twice the workers' number of images whatever the length of the batch.
class EncodeQueue {
public:
  struct Job {
    std::vector<std::uint8_t> pixels;  // rows of width * 4 bytes, top-down
    int width = 0;
    int height = 0;
    std::filesystem::path path;
    char* saved = nullptr;  // set to 1 by the worker when the file was written
  };

  explicit EncodeQueue(std::size_t workers) : limit_(workers) {
    for (std::size_t i = 0; i < workers; ++i) {
      try {
        threads_.emplace_back([this] { Run(); });
      } catch (const std::system_error&) {
        break;  // fewer workers; none at all leaves the saves to the caller
      }
    }
  }
  ~EncodeQueue() { Finish(); }
  EncodeQueue(const EncodeQueue&) = delete;
  EncodeQueue& operator=(const EncodeQueue&) = delete;

  bool Running() const { return !threads_.empty(); }

  void Push(Job job) {
    std::unique_lock<std::mutex> lock(mutex_);
    space_.wait(lock, [&] { return queue_.size() < limit_; });
    queue_.push_back(std::move(job));
    ready_.notify_one();
  }

  /// Waits for every queued image to be written and ends the workers.
  void Finish() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    ready_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }

private:
  void Run() {
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [&] { return done_ || !queue_.empty(); });
        if (queue_.empty()) return;
        job = std::move(queue_.front());
        queue_.pop_front();
      }
      space_.notify_one();
      const imaging::ImageView view{job.width, job.height, job.width * 4, job.pixels.data(), false};
      if (imaging::Save(view, job.path).ok()) *job.saved = 1;
    }
  }

  const std::size_t limit_;
  std::mutex mutex_;
  std::condition_variable ready_, space_;
  std::deque<Job> queue_;
  bool done_ = false;
  std::vector<std::thread> threads_;
};

/// The cores this process may run on, less the one that draws; at least one.
std::size_t EncodeWorkers() {
  int cores = 0;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) cores = CPU_COUNT(&set);
  if (cores < 1) cores = static_cast<int>(std::thread::hardware_concurrency());
  return static_cast<std::size_t>(std::max(1, cores - 1));
}

/// Copies the image's rows, packed, for a worker; false when the memory is not there.
bool CopyRows(gfx::OffscreenImage& image, EncodeQueue::Job& job) {
  const gfx::PixelRows rows = image.GetBitmap();
  bool ok = false;
  if (rows.bits && rows.width > 0 && rows.height > 0) {
    const std::size_t rowBytes = static_cast<std::size_t>(rows.width) * 4;
    try {
      job.pixels.resize(rowBytes * static_cast<std::size_t>(rows.height));
      for (int y = 0; y < rows.height; ++y)
        std::copy_n(rows.bits + static_cast<std::ptrdiff_t>(y) * rows.stride, rowBytes,
                    job.pixels.data() + static_cast<std::size_t>(y) * rowBytes);
      job.width = rows.width;
      job.height = rows.height;
      ok = true;
    } catch (const std::bad_alloc&) {
      job.pixels = {};
    }
  }
  image.ReleaseBitmap();
  return ok;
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

bool CPSaveToImageManager::SaveBatch(std::size_t count, const BatchEntry& entry, std::vector<std::u16string>* failed) {
  // Slides are drawn here, one after another on this thread; each finished image is encoded and
  // written by a worker while the next one is drawn. The outcome of every file is kept in the batch's
  // order, so the failures are named in that order whichever worker finished first.
  std::vector<std::u16string> names;
  std::vector<char> saved(count, 0);
  names.reserve(count);
  bool all = true;
  {
    EncodeQueue queue(EncodeWorkers());
    for (std::size_t i = 0; i < count; ++i) {
      CPRef<CPSlide> slide;
      std::u16string name;
      if (!entry(i, slide, name)) continue;
      names.push_back(name);
      char* const outcome = &saved[names.size() - 1];
      if (!RenderSlide(slide.get())) continue;  // a slide that cannot be drawn is a failed file
      const std::filesystem::path path = base::TextToPath(name);
      EncodeQueue::Job job;
      if (queue.Running() && CopyRows(*image_, job)) {
        job.path = path;
        job.saved = outcome;
        queue.Push(std::move(job));
      } else if (SUCCEEDED(image_->SaveToFile(path))) {
        *outcome = 1;
      }
    }
  }  // every queued file written
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (saved[i]) continue;
    all = false;
    if (failed) failed->push_back(names[i]);
  }
  return all;
}

bool CPSaveToImageManager::SaveAllSlides(CPDoc* doc, const std::u16string& folder, const std::u16string& base,
                                         const std::u16string& extension, std::vector<std::u16string>* failed) {
  if (!doc || !IsUsable()) return false;
  const std::u16string prefix = folder + base;
  // The slides are taken first: a save must not walk a collection that a drawing could change.
  std::vector<CPRef<CPSlide>> slides;
  CPSlideIterator* it = doc->GetSlideIterator();
  for (; it && !it->IsDone(); it->Next()) slides.push_back(it->Current());
  if (it) it->Release();
  return SaveBatch(
      slides.size(),
      [&](std::size_t i, CPRef<CPSlide>& slide, std::u16string& name) {
        slide = slides[i];
        name = prefix + Number(static_cast<std::int32_t>(i + 1)) + extension;
        return true;
      },
      failed);
}

bool CPSaveToImageManager::SaveSlidesByNumber(CPDoc* doc, const std::u16string& folder, const std::u16string& base,
                                              const std::u16string& extension, const std::vector<std::int32_t>& numbers,
                                              std::vector<std::u16string>* failed) {
  if (!doc || !IsUsable()) return false;
  CPSlideCollection& slides = doc->Slides();
  return SaveBatch(
      numbers.size(),
      [&](std::size_t i, CPRef<CPSlide>& slide, std::u16string& name) {
        const std::int32_t k = numbers[i];
        if (k < 1) return false;
        slide = slides.GetAt(k - 1);  // null outside the collection: nothing is saved
        if (!slide) return false;
        name = folder + base + Number(k) + extension;
        return true;
      },
      failed);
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
