#pragma once
// The off-screen image: a 32-bit image that lends a context for drawing into it, copies itself
// (stretched) into other contexts and saves itself to a file.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/com/HResult.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Color.h"

namespace gfx {

class Dc;

class OffscreenImage {
public:
  OffscreenImage();
  OffscreenImage(int width, int height);
  ~OffscreenImage();
  OffscreenImage(const OffscreenImage&) = delete;
  OffscreenImage& operator=(const OffscreenImage&) = delete;

  int GetWidth() const;
  int GetHeight() const;
  /// Resizes (content undefined afterwards). Fails while a context is lent, or for sizes outside
  /// 1 .. 32767.
  HRESULT SetSize(int width, int height);
  /// Fills the whole image; a value that is not a colour (top byte set, as -1) fills white.
  HRESULT Fill(COLORREF color);

  /// Lends a context drawing into the image: null when the image is empty or a context is already lent.
  Dc* GetDC();
  /// Takes the lent context back; anything else is refused.
  HRESULT ReleaseDC(Dc* dc);

  /// Copies the source rectangle (-1 width or height: to the image's edge) into x, y, width, height
  /// of `target`, stretched (smoothly when the sizes differ).
  HRESULT Draw(Dc& target, int x, int y, int width, int height, int srcX = 0, int srcY = 0, int srcWidth = -1,
               int srcHeight = -1) const;
  /// The same with a raster operation and a stretch mode.
  HRESULT DrawWithRop(Dc& target, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                      int srcHeight, std::uint32_t rop, int stretchMode) const;

  /// Raw 32-bit rows for readers of pixels; ReleaseBitmap ends the access.
  PixelRows GetBitmap();
  void ReleaseBitmap();

  /// Saves the image through the image encoder: the file type follows the extension (compared without
  /// case). Negative on failure, with the reason in words when asked; a failed save writes nothing.
  HRESULT SaveToFile(const std::filesystem::path& path, std::string* reason = nullptr) const;

  COLORREF GetPixel(int x, int y) const;
  const Bitmap& Image() const { return image_; }

private:
  Bitmap image_;
  std::unique_ptr<Dc> lent_;
  bool rowsOut_ = false;
};

}  // namespace gfx
