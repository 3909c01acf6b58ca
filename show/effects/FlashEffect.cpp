// The flash's frame: the captured picture turned by p x 360 degrees and scaled by p into the square
// with an integer texture-mapping rasterizer, then copied into the picture's centre through a clip
// polygon shaped like the turned picture.
//
// The square and the texture are addressed as device-independent bitmaps count their rows, from
// the bottom up; with that addressing the on-screen polygon below lies exactly over the turned
// picture (the picture turns anticlockwise on the screen).
#include "show/effects/CVLAnimNewFlash.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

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
  const Vertex &a = tri[0], &b = tri[1], &c = tri[2];
  if (c.y == a.y) return;  // no rows
  const std::int32_t D = square.width;
  const std::int32_t rowLimit = std::min(square.height, D);
  // 16.16 fixed point, in 64 bits (positions of large squares shifted by 16 leave 32 bits).
  struct Edge {
    std::int64_t x, u, v, dx, du, dv;
    Edge(const Vertex& from, const Vertex& to) {
      const std::int64_t rows = std::max<std::int64_t>(to.y - from.y, 1);
      x = std::int64_t{from.x} << 16;
      u = std::int64_t{from.u} << 16;
      v = std::int64_t{from.v} << 16;
      dx = ((std::int64_t{to.x} - from.x) << 16) / rows;
      du = ((std::int64_t{to.u} - from.u) << 16) / rows;
      dv = ((std::int64_t{to.v} - from.v) << 16) / rows;
    }
    void Step() {
      x += dx;
      u += du;
      v += dv;
    }
  };
  // First every row's span (from the left edge rounded to the right edge rounded, inclusive, kept in
  // the square's columns 0 .. D - 1), with its texture position and steps.
  struct Span {
    std::int32_t row, x0, x1;
    std::int64_t u, v, du, dv;
  };
  std::vector<Span> spans;
  spans.reserve(static_cast<std::size_t>(std::clamp(c.y - a.y + 1, 0, rowLimit)));
  auto add = [&](std::int32_t row, const Edge& e1, const Edge& e2) {
    if (row < 0 || row >= rowLimit) return;
    const Edge& l = e1.x <= e2.x ? e1 : e2;
    const Edge& r = e1.x <= e2.x ? e2 : e1;
    std::int64_t x0 = (l.x + 0x8000) >> 16, x1 = (r.x + 0x8000) >> 16;
    const std::int64_t n = std::max<std::int64_t>(x1 - x0, 1);
    Span sp{row, 0, 0, l.u, l.v, (r.u - l.u) / n, (r.v - l.v) / n};
    if (x0 < 0) {
      sp.u += sp.du * -x0;
      sp.v += sp.dv * -x0;
      x0 = 0;
    }
    x1 = std::min<std::int64_t>(x1, D - 1);
    if (x1 < x0) return;
    sp.x0 = static_cast<std::int32_t>(x0);
    sp.x1 = static_cast<std::int32_t>(x1);
    spans.push_back(sp);
  };
  Edge longEdge(a, c);
  if (b.y > a.y) {  // the flat-bottom part: rows a.y .. b.y - 1
    Edge shortEdge(a, b);
    for (std::int32_t row = a.y; row < b.y; ++row, longEdge.Step(), shortEdge.Step()) add(row, longEdge, shortEdge);
  }
  Edge shortEdge(b, c);  // the flat-top part: rows b.y .. c.y
  for (std::int32_t row = b.y; row <= c.y; ++row, longEdge.Step(), shortEdge.Step()) add(row, longEdge, shortEdge);

  // Then the pixels, in tiles of a few rows by a few columns: a turned picture is read across its
  // rows, and a tile keeps those reads within a small part of it.
  constexpr std::int32_t kTileRows = 64, kTileColumns = 64;
  for (std::size_t band = 0; band < spans.size(); band += kTileRows) {
    const std::size_t bandEnd = std::min(spans.size(), band + kTileRows);
    std::int32_t left = D, right = -1;
    for (std::size_t i = band; i < bandEnd; ++i) {
      left = std::min(left, spans[i].x0);
      right = std::max(right, spans[i].x1);
    }
    for (std::int32_t tile = left; tile <= right; tile += kTileColumns) {
      const std::int32_t tileEnd = std::min(right, tile + kTileColumns - 1);
      for (std::size_t i = band; i < bandEnd; ++i) {
        const Span& sp = spans[i];
        const std::int32_t from = std::max(sp.x0, tile), to = std::min(sp.x1, tileEnd);
        if (to < from) continue;
        std::int64_t u = sp.u + sp.du * (from - sp.x0), v = sp.v + sp.dv * (from - sp.x0);
        std::uint32_t* out = PixelAt(square, 0, sp.row);
        for (std::int32_t px = from; px <= to; ++px, u += sp.du, v += sp.dv) {
          const auto tu = static_cast<std::int32_t>(std::clamp<std::int64_t>(u >> 16, 0, texture.width - 1));
          const auto tv = static_cast<std::int32_t>(std::clamp<std::int64_t>(v >> 16, 0, texture.height - 1));
          out[px] = *PixelAt(texture, tu, tv);
        }
      }
    }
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
  const std::int32_t S = Trunc(p * D);
  if (S < 1) return;  // the picture has shrunk to a point
  const double theta = p * 6.283185307179586;
  const double c = std::cos(theta), s = std::sin(theta);
  static constexpr double kCorners[4][4] = {{-0.5, -0.5, 0, 0}, {0.5, -0.5, 1, 0}, {0.5, 0.5, 1, 1}, {-0.5, 0.5, 0, 1}};
  // The corners in the full square (for the clip polygon) and in the square's S x S corner, where the
  // picture is turned at the frame's scale: copied from there unscaled, it lands where the full square
  // scaled by p would put it, and only the pixels that show are mapped.
  std::array<Vertex, 4> full{}, scaled{};
  for (int i = 0; i < 4; ++i) {
    const double cx = kCorners[i][0], cy = kCorners[i][1];
    const double rx = c * cx * wA - s * cy * hA, ry = s * cx * wA + c * cy * hA;
    const std::int32_t u = Trunc(kCorners[i][2] * 0.98 * wA), v = Trunc(kCorners[i][3] * 0.98 * hA);
    full[static_cast<std::size_t>(i)] = {Trunc(D * 0.5 + rx), Trunc(0.5 * D2 + ry), u, v};
    scaled[static_cast<std::size_t>(i)] = {Trunc(S * 0.5 + p * rx), Trunc(S * 0.5 + p * ry), u, v};
  }
  const gfx::PixelRows texture = picture_->GetBitmap();
  const gfx::PixelRows whole = square_->GetBitmap();
  const gfx::PixelRows square{S, S, whole.stride, whole.bits};  // the top S rows, S columns
  for (std::int32_t row = 0; row < S; ++row)  // white
    std::memset(square.bits + static_cast<std::ptrdiff_t>(row) * square.stride, 0xFF, static_cast<std::size_t>(S) * 4);
  RasterizeTriangle({scaled[0], scaled[1], scaled[2]}, texture, square);
  RasterizeTriangle({scaled[0], scaled[2], scaled[3]}, texture, square);
  square_->ReleaseBitmap();
  picture_->ReleaseBitmap();

  std::array<base::Point, 4> polygon{};
  for (std::size_t i = 0; i < 4; ++i)
    polygon[i] = {Trunc(wA - wA / 2 - p * (full[i].x - (D / 2 + x))), Trunc(hA / 2 + p * (full[i].y - (D / 2 + y)))};
  const std::int32_t dx0 = wA / 2 + x - S / 2, dy0 = hA / 2 + y - S / 2;
  const base::Rect device = dc->LPtoDP(base::Rect{x, y, x + wA, y + hA});
  const gfx::Region clip = show_effects::ConvexRegion(polygon, device);
  dc->SelectClipRgn(&clip);
  square_->DrawWithRop(*dc, dx0, dy0, S, S, 0, 0, S, S, gfx::SRCCOPY, gfx::COLORONCOLOR);
  dc->SelectClipRgn(nullptr);
}
