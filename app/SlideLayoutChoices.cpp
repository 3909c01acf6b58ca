/*
 * Maps between grid rows, resource ids and layout numbers, and paints a small picture of each
 * layout. The lookups all read one constant table, so a row number here is also the cell number in
 * the grid of the slide pane. For a picture, LayoutBoxes turns a layout record into typed boxes in
 * page fractions, Pixels scales them, and DrawContent fills each with a symbol of its type.
 * RegisterThumbnails runs that path for every row and keeps the encoded PNG bytes for the life of
 * the program.
 */
#include "app/SlideLayoutChoices.h"

#include <QBuffer>
#include <QByteArray>
#include <QPainter>

#include <cmath>
#include <mutex>
#include <span>

#include "document/CPHeaderFooterSettings.h"
#include "platform/base/Resources.h"

namespace SlideLayoutChoices {
namespace {

// The order is what the user sees, since the row index serves as the grid cell. The slide pane
// sets its last cell to 19 by hand, so a change in the number of rows must be made there too.
constexpr Row kRows[kCount] = {
    {17270, 2},  {17271, 3},  {17280, 4},  {17272, 5},  {17281, 6},  {17284, 7},  {17285, 8},
    {17287, 9},  {17357, 10}, {17358, 11}, {17293, 12}, {17282, 13}, {17283, 14}, {17290, 15},
    {17291, 16}, {17289, 17}, {17288, 18}, {17292, 19}, {17274, 22}, {17277, 28},
};

bool InTable(std::int32_t row) { return row >= 0 && row < kCount; }

QRectF Fractions(std::int32_t rectRow) {
  const CPPlaceholderRect& f = *GetPlaceholderDefaultRect(rectRow);
  return QRectF(QPointF(f[0], f[1]), QPointF(f[2], f[3]));
}

/// A part of the body area as the slides place their placeholders: halves and quarters split at
/// 45 % and 55 % of the area, leaving a gap between neighbours.
QRectF Part(const QRectF& r, std::int32_t area) {
  // Areas 1 to 4 are the top, bottom, right and left halves; 5 to 8 are the corners, clockwise
  // from top left. Any other value, 0 included, keeps the whole rectangle. With top 0.2 and bottom
  // 0.8, the upper half ends at 0.47 and the lower one starts at 0.53.
  double l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
  const bool top = area == 1 || area == 5 || area == 6;
  const bool bottom = area == 2 || area == 7 || area == 8;
  const bool right = area == 3 || area == 6 || area == 7;
  const bool left = area == 4 || area == 5 || area == 8;
  const double l0 = l, t0 = t, r0 = rt, b0 = b;
  if (top) b = 0.55 * t0 + 0.45 * b0;
  if (bottom) t = 0.55 * b0 + 0.45 * t0;
  if (right) l = 0.45 * l0 + 0.55 * r0;
  if (left) rt = 0.55 * l0 + 0.45 * r0;
  return QRectF(QPointF(l, t), QPointF(rt, b));
}

// The lowest byte is red: 0xF6EEE8 gives red E8, green EE, blue F6.
QColor Colour(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

QRect Pixels(const QRectF& f) {
  const int l = static_cast<int>(std::lround(f.left() * kThumbnailWidth));
  const int t = static_cast<int>(std::lround(f.top() * kThumbnailHeight));
  const int r = static_cast<int>(std::lround(f.right() * kThumbnailWidth));
  const int b = static_cast<int>(std::lround(f.bottom() * kThumbnailHeight));
  // QRect counts its bottom right corner as inside, hence the minus one: a right edge of 1.0
  // rounds to 59 and the last column is 58.
  return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

const QColor kInk(0x4A, 0x4A, 0x4A), kAccent(0xD2, 0x6A, 0x1E), kGreenInk(0x3C, 0x8C, 0x3C);

/// What a box shows inside its frame: a title line, bulleted lines, an object, a chart or a table.
void DrawContent(QPainter& p, std::int32_t type, const QRect& box) {
  const QRect inner = box.adjusted(3, 3, -3, -3);
  // A box under 8 pixels wide or 7 high has no room left after the margins and stays empty.
  if (inner.width() < 2 || inner.height() < 1) return;
  switch (type) {
    case layout::kTitle:
    case layout::kCenterTitle:
    case layout::kVerticalTitle: {
      const int w = std::max(2, inner.width() * 2 / 3);
      p.fillRect(QRect(box.center().x() - w / 2, box.center().y() - 1, w, 2), kInk);
      break;
    }
    case layout::kSubTitle: {
      const int w = std::max(2, inner.width() / 2);
      p.fillRect(QRect(box.center().x() - w / 2, box.center().y(), w, 1), kInk);
      break;
    }
    case layout::kGraph: {
      const int bars = 3, gap = 1;
      // Each bar takes half of its third of the width, at least one pixel: an inner width of 26
      // gives bars of 4.
      const int bw = std::max(1, (inner.width() - gap * (bars - 1)) / bars / 2);
      const int baseY = inner.bottom();
      for (int i = 0; i < bars; ++i) {
        // Heights rise by quarters: for an inner height of 20 the bars are 10, 15 and 20 pixels.
        const int h = std::max(1, inner.height() * (i + 2) / (bars + 1));
        const int x = inner.left() + inner.width() / 4 + i * (bw + gap);
        p.fillRect(QRect(x, baseY - h + 1, bw, h), i == 1 ? kAccent : kGreenInk);
      }
      break;
    }
    case layout::kTable: {
      p.setPen(kInk);
      p.setBrush(Qt::NoBrush);
      p.drawRect(inner.adjusted(0, 0, -1, -1));
      p.drawLine(inner.center().x(), inner.top(), inner.center().x(), inner.bottom());
      p.drawLine(inner.left(), inner.center().y(), inner.right(), inner.center().y());
      break;
    }
    case layout::kObject:
    case layout::kClipArt:
    case layout::kOrgChart:
    case layout::kMedia: {
      // A small picture: a square and a circle.
      const int s = std::max(2, std::min(inner.width(), inner.height()) / 2);
      const QPoint c = box.center();
      p.fillRect(QRect(c.x() - s, c.y() - s / 2, s, s), kAccent);
      p.setPen(Qt::NoPen);
      p.setBrush(kGreenInk);
      // Drawn after the square, so the circle covers about the right third of it.
      p.drawEllipse(QRect(c.x() - s / 3, c.y() - s / 2, s, s));
      break;
    }
    default: {
      // Bulleted lines.
      for (int y = inner.top(), i = 0; y + 1 <= inner.bottom() && i < 6; y += 4, ++i) {
        p.fillRect(QRect(inner.left(), y, 1, 1), kInk);
        // Even lines take the full width and odd ones three quarters: 40 and 30 pixels for an
        // inner width of 42.
        const int w = std::max(1, (inner.width() - 2) * (i % 2 ? 3 : 4) / 4);
        p.fillRect(QRect(inner.left() + 2, y, w, 1), kInk);
      }
      break;
    }
  }
}

}  // namespace

const Row* Rows() { return kRows; }

std::int32_t FindByResourceId(std::int32_t resourceId) {
  for (const Row& r : kRows)
    if (r.resourceId == resourceId) return r.layout;
  return 0;
}

// The 0 for an unknown layout is also the first row, so callers cannot tell the two apart; the
// slide pane then selects the first cell.
std::int32_t FindByLayout(std::int32_t layoutNumber) {
  for (std::int32_t i = 0; i < kCount; ++i)
    if (kRows[i].layout == layoutNumber) return i;
  return 0;
}

std::int32_t GetLayout(std::int32_t row) { return InTable(row) ? kRows[row].layout : 0; }
std::int32_t GetResourceId(std::int32_t row) { return InTable(row) ? kRows[row].resourceId : 0; }

std::u16string GetCaption(std::int32_t row) {
  return InTable(row) ? base::LoadStringOrEmpty(static_cast<std::uint32_t>(kRows[row].resourceId)) : std::u16string();
}

std::vector<Box> LayoutBoxes(std::int32_t layoutNumber) {
  std::vector<Box> boxes;
  const CPLayoutRecord& record = *GetSlideLayoutInfo(layoutNumber);
  // Element 0 of the layout record selects the placement record; elements 1 to 8 are placeholder
  // types, with 0 for an unused slot.
  const CPPlacementRecord& placement = *GetLayoutPlacementInfo(record[0]);
  int k = 0;
  for (int i = 1; i < 9; ++i) {
    const std::int32_t type = record[static_cast<std::size_t>(i)];
    if (type == 0) continue;
    // k counts only used slots, titles included, so a body following one title reads placement[2]
    // even if empty slots lie between. Element 0 of the placement is its number of areas; a
    // placeholder beyond that gets area 0, the whole body.
    const std::int32_t area = k < placement[0] && k + 1 < 9 ? placement[static_cast<std::size_t>(k + 1)] : 0;
    ++k;
    QRectF f;
    switch (type) {
      case layout::kTitle:
      case layout::kVerticalTitle: f = Fractions(layout::kMasterTitlePh); break;
      case layout::kCenterTitle: f = Fractions(layout::kMasterCenterTitle); break;
      case layout::kSubTitle: f = Fractions(layout::kMasterSubTitle); break;
      default: f = Part(Fractions(layout::kMasterBody), area); break;
    }
    boxes.push_back({type, f});
  }
  return boxes;
}

QImage DrawThumbnail(std::int32_t layoutNumber) {
  QImage image(kThumbnailWidth, kThumbnailHeight, QImage::Format_RGB32);
  image.fill(Colour(kPageColor));
  QPainter p(&image);
  p.setPen(QColor(0x99, 0x99, 0x99));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRect(0, 0, kThumbnailWidth - 1, kThumbnailHeight - 1));
  for (const Box& b : LayoutBoxes(layoutNumber)) {
    const QRect box = Pixels(b.fractions);
    p.fillRect(box, Colour(kBoxFill));
    // Set again for each box because DrawContent may leave another pen and brush in the painter.
    p.setPen(Colour(kBoxOutline));
    p.setBrush(Qt::NoBrush);
    // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and
    // height, so it is shrunk to stay on the filled box.
    p.drawRect(box.adjusted(0, 0, -1, -1));
    DrawContent(p, b.type, box);
  }
  return image;
}

void RegisterThumbnails() {
  static std::once_flag once;
  std::call_once(once, [] {
    static std::vector<QByteArray> store;  // the registry keeps spans: the bytes stay here
    store.reserve(kCount);
    for (const Row& r : kRows) {
      QByteArray png;
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      // A picture that cannot be encoded is skipped, leaving its id unregistered by this function
      // while the other rows go on.
      if (!DrawThumbnail(r.layout).save(&buffer, "PNG")) continue;
      // The span must point into the stored array, which outlives the local png; reading through a
      // const reference and constData avoids a detach that would move the bytes.
      const QByteArray& bytes = store.emplace_back(png);
      base::RegisterImage(base::ImageKind::Bitmap, static_cast<std::uint32_t>(r.resourceId),
                          {std::span<const std::byte>(reinterpret_cast<const std::byte*>(bytes.constData()),
                                                      static_cast<std::size_t>(bytes.size())),
                           {}});
    }
  });
}

}  // namespace SlideLayoutChoices
