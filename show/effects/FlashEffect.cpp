// The flash's frame: the captured picture turned by p x 360 degrees into the square with an integer
// texture-mapping rasterizer, then the square scaled by p into the picture's centre through a
// clip polygon shaped like the turned picture.
//
// The square and the texture are addressed as device-independent bitmaps count their rows, from
// the bottom up; with that addressing the on-screen polygon below lies exactly over the turned
// picture (the picture turns anticlockwise on the screen).
#include "show/effects/CVLAnimNewFlash.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Dc.h"
#include "platform/gfx/OffscreenImage.h"
#include "platform/gfx/Region.h"
#include "show/IPPaintContext.h"
#include "show/effects/ConvexRegion.h"

namespace {

/// One frame at a time for all flash objects: a frame asked for while another is rendered is dropped.
bool gFrameInProgress = false;

int Trunc(double v) { return static_cast<int>(v); }

/// The pixel at (column, row) of rows counted from the bottom.
std::uint32_t* PixelAt(const gfx::PixelRows& rows, std::int32_t column, std::int32_t row) {
  return reinterpret_cast<std::uint32_t*>(rows.bits + static_cast<std::ptrdiff_t>(rows.height - 1 - row) * rows.stride) +
         column;
}

}  // namespace

CVLAnimNewFlash::CVLAnimNewFlash(std::int32_t duration, CPSSObject* source, bool reverse, std::int32_t delay)
    : CVLAnimatedObject(duration, source, reverse, delay) {}

CVLAnimNewFlash::~CVLAnimNewFlash() {
  square_.reset();
  picture_.reset();
}

std::int32_t CVLAnimNewFlash::SquareSideFor(std::int32_t width, std::int32_t height) {
  const double w = width, h = height;
  return static_cast<std::int32_t>(std::ceil(std::sqrt(w * w + h * h)) + 1.0);
}

void CVLAnimNewFlash::Draw(gfx::Dc* dc, std::int32_t x, std::int32_t y, void* context) {
  if (gFrameInProgress) return;
  gFrameInProgress = true;
  if (needsSetup_) {
    Setup(context);
    needsSetup_ = false;
  }
  Render(dc, x, y, context);
  gFrameInProgress = false;
}

void CVLAnimNewFlash::Setup(void* context) {
  picture_ = std::make_unique<gfx::OffscreenImage>();
  square_ = std::make_unique<gfx::OffscreenImage>();
  CPSSObject* source = GetSource();
  if (!source) return;
  const std::int32_t w = source->GetWidth(), h = source->GetHeight();
  const std::int32_t d = SquareSideFor(w, h);
  if (FAILED(picture_->SetSize(w, h))) return;  // no picture: the frames draw nothing
  square_->SetSize(d, d);                        // no square: only the final frame draws
  if (gfx::Dc* dc = picture_->GetDC()) {
    IPPaintContext paint{dc, context};
    source->Draw(&paint, 0, 0, 0);
    picture_->ReleaseDC(dc);
  }
}

void CVLAnimNewFlash::RasterizeTriangle(std::array<Vertex, 3> tri, const gfx::PixelRows& texture,
                                        const gfx::PixelRows& square) {
  if (!texture.bits || !square.bits || texture.width < 1 || texture.height < 1) return;
  std::sort(tri.begin(), tri.end(), [](const Vertex& a, const Vertex& b) { return a.y < b.y; });
  const std::int32_t D = square.width;
  // 16.16 fixed point, in 64 bits (positions of large squares shifted by 16 leave 32 bits).
  struct Edge {
    std::int64_t x, u, v, dx, du, dv;
    Edge(const Vertex& a, const Vertex& b) {
      const std::int64_t rows = std::max<std::int64_t>(b.y - a.y, 1);
      x = std::int64_t{a.x} << 16;
      u = std::int64_t{a.u} << 16;
      v = std::int64_t{a.v} << 16;
      dx = ((std::int64_t{b.x} - a.x) << 16) / rows;
      du = ((std::int64_t{b.u} - a.u) << 16) / rows;
      dv = ((std::int64_t{b.v} - a.v) << 16) / rows;
    }
    void Step(std::int64_t n = 1) {
      x += dx * n;
      u += du * n;
      v += dv * n;
    }
  };
  const std::int32_t rowLimit = std::min(square.height, D);
  auto span = [&](std::int32_t row, const Edge& a, const Edge& b) {
    if (row < 0 || row >= rowLimit) return;
    const Edge& l = a.x <= b.x ? a : b;
    const Edge& r = a.x <= b.x ? b : a;
    std::int64_t x0 = (l.x + 0x8000) >> 16, x1 = (r.x + 0x8000) >> 16;
    const std::int64_t n = std::max<std::int64_t>(x1 - x0, 1);
    const std::int64_t du = (r.u - l.u) / n, dv = (r.v - l.v) / n;
    std::int64_t u = l.u, v = l.v;
    if (x0 < 0) {  // spans are kept within the square's columns 0 .. D - 1
      u += du * -x0;
      v += dv * -x0;
      x0 = 0;
    }
    x1 = std::min<std::int64_t>(x1, D - 1);
    std::uint32_t* out = PixelAt(square, 0, row);
    for (std::int64_t px = x0; px <= x1; ++px, u += du, v += dv) {
      const auto tu = static_cast<std::int32_t>(std::clamp<std::int64_t>(u >> 16, 0, texture.width - 1));
      const auto tv = static_cast<std::int32_t>(std::clamp<std::int64_t>(v >> 16, 0, texture.height - 1));
      out[px] = *PixelAt(texture, tu, tv);
    }
  };
  const Vertex &a = tri[0], &b = tri[1], &c = tri[2];
  if (c.y == a.y) return;  // no rows
  Edge longEdge(a, c);
  // The flat-bottom part: rows a.y .. b.y - 1.
  if (b.y > a.y) {
    Edge shortEdge(a, b);
    for (std::int32_t row = a.y; row < b.y; ++row) {
      span(row, longEdge, shortEdge);
      longEdge.Step();
      shortEdge.Step();
    }
  }
  // The flat-top part: rows b.y .. c.y.
  Edge shortEdge(b, c);
  for (std::int32_t row = b.y; row <= c.y; ++row) {
    span(row, longEdge, shortEdge);
    longEdge.Step();
    shortEdge.Step();
  }
}

void CVLAnimNewFlash::Render(gfx::Dc* dc, std::int32_t x, std::int32_t y, void* context) {
  const float p = GetProgress();
  if (p < 0.0f || !dc) return;
  const bool havePicture = picture_ && !picture_->Image().IsNull();
  if (p >= 1.0f) {
    if (havePicture) {
      picture_->Draw(*dc, x, y, picture_->GetWidth(), picture_->GetHeight(), 0, 0, -1, -1);
    } else if (GetSource()) {
      IPPaintContext paint{dc, context};
      GetSource()->Paint(&paint, x, y, 0);
    }
    return;
  }
  if (!havePicture || !square_ || square_->Image().IsNull()) return;
  const std::int32_t wA = picture_->GetWidth(), hA = picture_->GetHeight();
  const std::int32_t D = square_->GetWidth(), D2 = square_->GetHeight();
  const double theta = p * 6.283185307179586;
  const double c = std::cos(theta), s = std::sin(theta);
  static constexpr double kCorners[4][4] = {{-0.5, -0.5, 0, 0}, {0.5, -0.5, 1, 0}, {0.5, 0.5, 1, 1}, {-0.5, 0.5, 0, 1}};
  std::array<Vertex, 4> v{};
  for (int i = 0; i < 4; ++i) {
    const double cx = kCorners[i][0], cy = kCorners[i][1];
    v[static_cast<std::size_t>(i)] = {Trunc(D * 0.5 + c * cx * wA - s * cy * hA), Trunc(0.5 * D2 + s * cx * wA + c * cy * hA),
                                      Trunc(kCorners[i][2] * 0.98 * wA), Trunc(kCorners[i][3] * 0.98 * hA)};
  }
  const gfx::PixelRows texture = picture_->GetBitmap();
  const gfx::PixelRows square = square_->GetBitmap();
  for (std::int32_t row = 0; row < square.height; ++row)  // white
    std::memset(square.bits + static_cast<std::ptrdiff_t>(row) * square.stride, 0xFF,
                static_cast<std::size_t>(square.width) * 4);
  RasterizeTriangle({v[0], v[1], v[2]}, texture, square);
  RasterizeTriangle({v[0], v[2], v[3]}, texture, square);
  square_->ReleaseBitmap();
  picture_->ReleaseBitmap();

  std::array<base::Point, 4> polygon{};
  for (std::size_t i = 0; i < 4; ++i)
    polygon[i] = {Trunc(wA - wA / 2 - p * (v[i].x - (D / 2 + x))), Trunc(hA / 2 + p * (v[i].y - (D / 2 + y)))};
  const std::int32_t S = Trunc(p * D);
  const std::int32_t dx0 = wA / 2 + x - S / 2, dy0 = hA / 2 + y - S / 2;
  const base::Rect device = dc->LPtoDP(base::Rect{x, y, x + wA, y + hA});
  const gfx::Region clip = show_effects::ConvexRegion(polygon, device);
  dc->SelectClipRgn(&clip);
  if (S > 0) square_->DrawWithRop(*dc, dx0, dy0, S, S, 0, 0, -1, -1, gfx::SRCCOPY, gfx::COLORONCOLOR);
  dc->SelectClipRgn(nullptr);
}
