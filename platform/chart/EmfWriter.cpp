/*
 * Builds an enhanced metafile in memory, record by record. Begin writes a record's type and a
 * blank size, U32 and I32 append its fields, and End pads it and fills in the size. The drawing
 * calls use whatever pen and brush were set last, and state records are written only when the
 * requested state differs from the remembered one. Finish comes last: it adds the end record and
 * completes the header the constructor began.
 */
#include "platform/chart/EmfWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace chart {
namespace {

// Record types.
constexpr std::uint32_t kHeader = 1, kPolygon = 3, kPolyline = 4, kEof = 14, kSetBkMode = 18,
                        kSetTextAlign = 22, kSetTextColor = 24, kSelectObject = 37, kCreatePen = 38,
                        kCreateBrush = 39, kDeleteObject = 40, kEllipse = 42, kCreateFont = 82,
                        kExtTextOutW = 84;
// Stock objects are marked by the high bit and need no create record, so they can be selected
// while a slot of ours is being replaced.
constexpr std::uint32_t kNullBrush = 0x80000005u, kNullPen = 0x80000008u, kSystemFont = 0x8000000Du;
// One fixed slot per kind of object, reused for each new pen, brush or font. With the reserved
// slot 0 this makes the 4 handles in the header.
constexpr std::uint32_t kPenHandle = 1, kBrushHandle = 2, kFontHandle = 3;
// Logical units per unit of the caller: positions keep an eighth of a unit.
constexpr double kSub = 8.0;

}  // namespace

EmfWriter::EmfWriter(double width, double height, double unitsPerInch)
    : width_(std::max(1.0, width)), height_(std::max(1.0, height)), scale_(kSub) {
  // 96 units an inch become 768 logical units an inch.
  const double perInch = std::max(1.0, unitsPerInch) * kSub;
  const std::int32_t w = X(width_), h = X(height_);
  Begin(kHeader);
  I32(0), I32(0), I32(w - 1), I32(h - 1);  // bounds, device units (inclusive)
  // An inch is 2540 hundredths of a millimetre. A picture 96 units wide at 96 an inch has w = 768
  // and a frame 2540 wide, one inch.
  const double toFrame = 2540.0 / perInch;
  I32(0), I32(0), I32(static_cast<std::int32_t>(std::lround(w * toFrame))),
      I32(static_cast<std::int32_t>(std::lround(h * toFrame)));  // frame, 0.01 mm
  U32(0x464D4520u);                                             // " EMF"
  U32(0x10000u);                                                // version
  U32(0);                                                       // bytes, set by Finish
  U32(0);                                                       // records, set by Finish
  U32(4);                                                       // handles (16 bits) and reserved
  U32(0), U32(0), U32(0);                                       // description, palette
  // The reference device: `perInch` device pixels an inch, so that the frame maps onto the
  // logical units one to one.
  I32(static_cast<std::int32_t>(std::lround(perInch * 10))), I32(static_cast<std::int32_t>(std::lround(perInch * 10)));
  // 254 mm are ten inches, which is why the pixel counts before it are ten times perInch.
  I32(254), I32(254);
  End();
  Begin(kSetBkMode);
  U32(1);  // transparent
  End();
}

// Converts a length or coordinate of either axis: 1.5 becomes 12. Infinite values are held at the
// clamp's ends, which fit 32 bits; NaN passes through the clamp and becomes 0.
std::int32_t EmfWriter::X(double v) const {
  const double d = std::clamp(v * scale_, -1.0e9, 1.0e9);
  return static_cast<std::int32_t>(std::lround(std::isfinite(d) ? d : 0.0));
}

// Remembers where the record starts so that End can reach back to its size field. Records cannot
// be nested, as there is a single start_.
void EmfWriter::Begin(std::uint32_t type) {
  start_ = out_.size();
  U32(type);
  U32(0);
}

void EmfWriter::U32(std::uint32_t v) {
  // Written byte by byte, low byte first, so the output does not depend on the host's byte order.
  for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::byte>((v >> (8 * i)) & 0xFF));
}

void EmfWriter::End() {
  while ((out_.size() - start_) % 4) out_.push_back(std::byte{0});
  // The size counts the type and size fields too, and must be a multiple of 4.
  const auto size = static_cast<std::uint32_t>(out_.size() - start_);
  for (int i = 0; i < 4; ++i) out_[start_ + 4 + i] = static_cast<std::byte>((size >> (8 * i)) & 0xFF);
  ++records_;
}

void EmfWriter::Select(std::uint32_t handle) {
  Begin(kSelectObject);
  U32(handle);
  End();
}

void EmfWriter::SetPen(std::uint32_t color, double width) {
  if (width <= 0) return SetNoPen();
  const std::int32_t w = std::max(1, X(width));
  // Widths are compared after scaling, so two that round to the same logical width share one pen.
  if (penSet_ && pen_ && pen_->first == color && pen_->second == w) return;
  // A selected object must not be deleted, so the stock pen takes its place before the slot is
  // freed.
  Select(kNullPen);
  if (penSet_ && pen_) {
    Begin(kDeleteObject);
    U32(kPenHandle);
    End();
  }
  Begin(kCreatePen);
  U32(kPenHandle);
  U32(0);  // solid
  I32(w), I32(0);
  U32(color & 0xFFFFFF);
  End();
  Select(kPenHandle);
  pen_ = std::pair{color, w};
  penSet_ = true;
}

void EmfWriter::SetNoPen() {
  // penSet_ tells "set to none" from "not set yet": the first call on a new writer still has to
  // write the record.
  if (penSet_ && !pen_) return;
  Select(kNullPen);
  penSet_ = true;
  if (pen_) {
    Begin(kDeleteObject);
    U32(kPenHandle);
    End();
  }
  pen_.reset();
}

void EmfWriter::SetBrush(std::uint32_t color) {
  if (brushSet_ && brush_ && *brush_ == color) return;
  Select(kNullBrush);
  if (brushSet_ && brush_) {
    Begin(kDeleteObject);
    U32(kBrushHandle);
    End();
  }
  Begin(kCreateBrush);
  U32(kBrushHandle);
  U32(0);  // solid
  U32(color & 0xFFFFFF);
  U32(0);
  End();
  Select(kBrushHandle);
  brush_ = color;
  brushSet_ = true;
}

void EmfWriter::SetNoBrush() {
  if (brushSet_ && !brush_) return;
  Select(kNullBrush);
  if (brush_) {
    Begin(kDeleteObject);
    U32(kBrushHandle);
    End();
  }
  brush_.reset();
  brushSet_ = true;
}

void EmfWriter::Bounds(std::span<const PointD> points) {
  // The inverted start values are replaced by the first point; PolyRecord guarantees there are at
  // least two.
  std::int32_t l = std::numeric_limits<std::int32_t>::max(), t = l, r = std::numeric_limits<std::int32_t>::min(), b = r;
  for (const PointD& p : points) {
    l = std::min(l, X(p.x)), r = std::max(r, X(p.x));
    t = std::min(t, X(p.y)), b = std::max(b, X(p.y));
  }
  I32(l), I32(t), I32(r), I32(b);
}

void EmfWriter::PolyRecord(std::uint32_t type, std::span<const PointD> points) {
  if (points.size() < 2 || points.size() > 1000000) return;
  Begin(type);
  Bounds(points);
  U32(static_cast<std::uint32_t>(points.size()));
  for (const PointD& p : points) I32(X(p.x)), I32(X(p.y));
  End();
}

void EmfWriter::Polygon(std::span<const PointD> points) {
  if (points.size() >= 3) PolyRecord(kPolygon, points);
}

void EmfWriter::Polyline(std::span<const PointD> points) { PolyRecord(kPolyline, points); }

void EmfWriter::Rectangle(double left, double top, double right, double bottom) {
  const PointD p[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  Polygon(p);
}

void EmfWriter::Ellipse(double left, double top, double right, double bottom) {
  Begin(kEllipse);
  I32(X(left)), I32(X(top)), I32(X(right)), I32(X(bottom));
  End();
}

void EmfWriter::Line(double x0, double y0, double x1, double y1) {
  const PointD p[2] = {{x0, y0}, {x1, y1}};
  Polyline(p);
}

void EmfWriter::Text(double x, double y, std::u16string_view text, double height, std::uint32_t color,
                     std::uint32_t align, bool bold, std::u16string_view faceName, std::int32_t escapement) {
  if (text.empty() || height <= 0) return;
  text = text.substr(0, 4096);
  const std::int32_t h = std::max(1, X(height));
  // The face field holds 32 UTF-16 units including the closing zero, which leaves 31 for the name.
  const std::u16string wanted(faceName.empty() ? std::u16string_view(u"Liberation Sans") : faceName.substr(0, 31));
  escapement = std::clamp(escapement, -3600, 3600);
  if (!font_ || font_->first != h || font_->second != bold || face_ != wanted || escapement_ != escapement) {
    Select(kSystemFont);
    if (font_) {
      Begin(kDeleteObject);
      U32(kFontHandle);
      End();
    }
    Begin(kCreateFont);
    U32(kFontHandle);
    I32(-h), I32(0), I32(escapement), I32(escapement), I32(bold ? 700 : 400);  // character height, width, angles, weight
    U32(0);                                                   // italic, underline, strike, charset 0
    U32(0x00000000u | (0x22u << 24));                          // precisions, quality; swiss, variable pitch
    const std::size_t n = wanted.size();
    for (std::size_t i = 0; i < 32; i += 2) {
      const std::uint32_t lo = i < n ? wanted[i] : 0, hi = i + 1 < n ? wanted[i + 1] : 0;
      U32(lo | (hi << 16));
    }
    End();
    Select(kFontHandle);
    font_ = std::pair{h, bold};
    face_ = wanted;
    escapement_ = escapement;
  }
  if (textColor_ != (color & 0xFFFFFF)) {
    Begin(kSetTextColor);
    U32(color & 0xFFFFFF);
    End();
    textColor_ = color & 0xFFFFFF;
  }
  if (textAlign_ != align) {
    Begin(kSetTextAlign);
    U32(align);
    End();
    textAlign_ = align;
  }
  Begin(kExtTextOutW);
  const std::int32_t rx = X(x), ry = X(y);
  I32(rx), I32(ry), I32(rx), I32(ry);  // bounds (not used for playback)
  U32(1);                              // compatible graphics mode
  U32(0), U32(0);                      // scales (0.0f)
  I32(rx), I32(ry);                    // reference point
  U32(static_cast<std::uint32_t>(text.size()));
  // The fixed part is 76 bytes: 8 of record header, 16 bounds, 4 mode, 8 scales, 8 reference
  // point, 4 length, 4 offset, 4 options, 16 rectangle and 4 for the spacing offset.
  U32(76);  // string offset
  U32(0);   // options
  I32(0), I32(0), I32(-1), I32(-1);
  U32(0);  // no spacing array
  for (std::size_t i = 0; i < text.size(); i += 2) {
    // Two characters share a 32-bit field, the first in the low half. An odd last one is paired
    // with 0, which the length above does not count.
    const std::uint32_t lo = text[i], hi = i + 1 < text.size() ? text[i + 1] : 0;
    U32(lo | (hi << 16));
  }
  End();
}

std::vector<std::byte> EmfWriter::Finish() {
  Begin(kEof);
  U32(0), U32(16), U32(20);
  End();
  auto put = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out_[at + i] = static_cast<std::byte>((v >> (8 * i)) & 0xFF);
  };
  // Byte offsets 48 and 52 are the two header fields left at 0. They are filled after the end
  // record so that both totals include it.
  put(48, static_cast<std::uint32_t>(out_.size()));
  put(52, static_cast<std::uint32_t>(records_));
  return std::move(out_);
}

}  // namespace chart
