#pragma once
// The flash: the picture grows from a point at the centre to its full size while it turns once
// about its centre. The picture is captured once; each frame maps it as a texture onto the turned
// rectangle, at the frame's scale, in a square image of its own (its side holds the picture at every
// angle) and copies that into the picture's centre through a clip shaped like the turned picture.
#include <array>
#include <cstdint>
#include <memory>

#include "platform/base/Geometry.h"
#include "show/effects/CVLAnimatedObject.h"

namespace gfx {
class OffscreenImage;
struct PixelRows;
}  // namespace gfx

class CVLAnimNewFlash final : public CVLAnimatedObject {
public:
  CVLAnimNewFlash(std::int32_t duration, CPSSObject* source, bool reverse, std::int32_t delay);
  ~CVLAnimNewFlash() override;
  void Draw(gfx::Dc* dc, std::int32_t x, std::int32_t y, void* context) override;

  /// The side of the square that holds the picture at every angle.
  static std::int32_t SquareSideFor(std::int32_t width, std::int32_t height);
  /// One corner of the turned picture: its place in the square and its texture coordinates.
  struct Vertex {
    std::int32_t x, y, u, v;
  };
  /// Maps the triangle of `tri` from the texture rows into the square's rows (both stored top row
  /// first; the rows are addressed bottom-up, as device-independent bitmaps count them).
  static void RasterizeTriangle(std::array<Vertex, 3> tri, const gfx::PixelRows& texture, const gfx::PixelRows& square);

  bool NeedsSetup() const { return needsSetup_; }
  const gfx::OffscreenImage* PictureCopy() const { return picture_.get(); }
  const gfx::OffscreenImage* TurningSquare() const { return square_.get(); }

private:
  void Setup(void* context);
  void Render(gfx::Dc* dc, std::int32_t x, std::int32_t y, void* context);

  std::unique_ptr<gfx::OffscreenImage> picture_;
  std::unique_ptr<gfx::OffscreenImage> square_;
  bool needsSetup_ = true;
};
