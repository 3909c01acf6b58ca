#pragma once
// Slides drawn without a window: into an off-screen image of a fixed pixel size, from which the manager
// saves image files (the format follows the extension) or copies the picture into a recorded picture.
// It serves the save-slide-as-picture command, the export of all or chosen slides as numbered image
// files, the document's first-slide picture and the binary-format bridge's slide pictures.
//
// While a slide paints, the manager is the painter's host: its text renderer, no coordinate mapping of
// its own (the painter maps slide units) and the show's target kind. The whole slide is always scaled
// into the whole image, so the aspect follows the pixel size the caller chose.
//
// Made on the stack for one command or export, on the user-interface thread: drawing a normal slide
// may synchronise it, so renderings elsewhere answer false. The slide takes the document lock and the
// slide-drawing locks itself, in their one order.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/CPRefCount.h"
#include "objects/ComRef.h"
#include "objects/IPDrawingOperationHost.h"
#include "platform/base/Geometry.h"
#include "platform/com/BStr.h"

class CPDoc;
class CPSlide;
class CPTextRenderer;
struct IDrawingsDrawContext;

namespace gfx {
class OffscreenImage;
class Picture;
}  // namespace gfx

class CPSaveToImageManager final : public IPDrawingOperationHost {
public:
  /// The largest width or height of an image; sizes below 1 or above it leave the manager unusable.
  static constexpr std::int32_t kMaxSide = 16384;

  CPSaveToImageManager(std::int32_t width, std::int32_t height);
  ~CPSaveToImageManager();
  CPSaveToImageManager(const CPSaveToImageManager&) = delete;
  CPSaveToImageManager& operator=(const CPSaveToImageManager&) = delete;

  /// False when the manager could not be made or sized: every operation then answers false.
  bool IsUsable() const;
  const base::Rect& DeviceRect() const { return device_; }

  // IPDrawingOperationHost
  CPTextDraw* GetTextDraw() override;
  IPCoordsMapping* GetCoordsMapping() override { return nullptr; }
  std::int32_t GetTargetKind() override { return draw_target::kShow; }

  /// Paints the whole slide into the whole image; false for a null slide, an unusable manager or a
  /// call off the user-interface thread.
  bool RenderSlide(CPSlide* slide);
  /// Paints the slide and saves the image; false when the painting failed, the path is null (empty)
  /// or the save failed. `reason` receives the encoder's words for a failed save.
  bool SaveSlide(CPSlide* slide, const BSTR& path, std::string* reason = nullptr);
  /// SaveSlide with the path as text.
  bool SaveSlideToFile(CPSlide* slide, const std::u16string& path, std::string* reason = nullptr);
  /// A new recorded picture of exactly width x height: the image with a one-pixel black frame (null
  /// brush, black pen). False when the slide could not be painted; `out` is then untouched.
  bool GetSlideMetafile(CPSlide* slide, std::unique_ptr<gfx::Picture>* out);

  /// Every normal slide of the document, in order, as folder + base + its number ("%d", from 1) +
  /// extension (plain concatenation: the caller supplies any separator). Every slide is tried; false
  /// when any file failed, the names of those files appended to `failed`.
  bool SaveAllSlides(CPDoc* doc, const std::u16string& folder, const std::u16string& base,
                     const std::u16string& extension, std::vector<std::u16string>* failed = nullptr);
  /// The slides of the 1-based numbers in the list's order, each named with its own number. Numbers
  /// outside the document save nothing and are not failures. False without a document or when any
  /// file failed (named in `failed`).
  bool SaveSlidesByNumber(CPDoc* doc, const std::u16string& folder, const std::u16string& base,
                          const std::u16string& extension, const std::vector<std::int32_t>& numbers,
                          std::vector<std::u16string>* failed = nullptr);

  /// The image of the last rendering (for readers of pixels); null when the manager is unusable.
  const gfx::OffscreenImage* Image() const { return image_.get(); }

private:
  /// Entry `i` of a batch: false when it saves nothing, else its slide and its file's name.
  using BatchEntry = std::function<bool(std::size_t, CPRef<CPSlide>&, std::u16string&)>;
  bool SaveBatch(std::size_t count, const BatchEntry& entry, std::vector<std::u16string>* failed);

  base::Rect device_{0, 0, 0, 0};
  std::unique_ptr<gfx::OffscreenImage> image_;
  ComRef<IDrawingsDrawContext> painter_;
  std::unique_ptr<CPTextRenderer> text_;
};
