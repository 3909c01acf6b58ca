/*
 * Holds the ordered list of shapes offered by the gallery, finds entries in it and draws their
 * icons. The list is built once, and its order decides the item ids, the grouping and which entry
 * a search meets first. Line tools have hand-made pictures; the other kinds are built by the
 * preset geometry code and converted to painter paths. CreateShapesItems walks the list and turns
 * it into labels and icons for the ribbon.
 */
#include "app/RibbonShapes.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <optional>

#include "platform/base/Resources.h"
#include "platform/drawing/paint/Painter.h"
#include "platform/drawing/presets/ShapeGeometry.h"

namespace ribbon_shapes {

namespace {
constexpr std::uint32_t kFirstItem = 43300;
constexpr std::uint32_t kLines = 42170, kBasic = 42172, kArrows = 42173, kFlowchart = 42174, kCallouts = 42175, kStars = 42176;
constexpr std::int32_t kLineKind = 20;
}  // namespace

// The vector is filled on the first call and never changed, so pointers into it stay valid. Ids
// follow from the position: the six line tools take 43300 to 43305. A kind without geometry is
// skipped and uses up no id, so a change in the lists or in the defined shapes moves the ids of
// the items after it.
const std::vector<ShapeItem>& Items() {
  static const std::vector<ShapeItem> items = [] {
    std::vector<ShapeItem> v;
    const auto defined = drawing::presets::DefinedShapeTypes();
    auto add = [&v, defined](std::int32_t kind, std::int32_t extra, std::uint32_t group) {
      // Only the shapes whose geometry the editor holds.
      if (kind != kLineKind && std::find(defined.begin(), defined.end(), kind) == defined.end()) return;
      v.push_back({kFirstItem + static_cast<std::uint32_t>(v.size()), kind, extra, group});
    };
    // Lines: plain, one arrowhead, two, the curve, the polyline, freehand; the three connectors with
    // an arrowhead at the end.
    for (std::int32_t extra = 0; extra < 6; ++extra) add(kLineKind, extra, kLines);
    for (std::int32_t kind : {32, 34, 38}) add(kind, 1, kLines);
    for (std::int32_t kind : {1, 2, 3, 5, 6, 7, 8, 9, 10, 4, 56, 11, 16, 21, 22, 23, 65, 73, 74, 96, 183, 184, 12, 127, 84})
      add(kind, 0, kBasic);
    for (std::int32_t kind : {13, 66, 68, 67, 69, 70, 76, 79, 80, 81, 82, 83, 89, 90, 91, 93, 94, 99, 100, 101, 102, 103,
                              104, 105, 15, 55})
      add(kind, 0, kArrows);
    // This run includes 127, which is also in the basic list. When its geometry is defined it has
    // two items, and a search by kind returns the basic one.
    for (std::int32_t kind = 109; kind <= 135; ++kind) add(kind, 0, kFlowchart);
    for (std::int32_t kind : {61, 62, 63, 106, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53})
      add(kind, 0, kCallouts);
    for (std::int32_t kind : {71, 72, 187, 92, 188, 58, 59, 60, 107, 108, 97, 98, 54, 64})
      add(kind, 0, kStars);
    return v;
  }();
  return items;
}

const ShapeItem* FindItem(std::uint32_t id) {
  for (const ShapeItem& i : Items())
    if (i.id == id) return &i;
  return nullptr;
}

// The extra value matters only for the line kind, whose six tools share one number. For other
// kinds it is ignored, so (32, 0) finds the connector stored with extra 1.
const ShapeItem* FindItem(std::int32_t kind, std::int32_t extra) {
  for (const ShapeItem& i : Items())
    if (i.kind == kind && (i.kind != kLineKind || i.extra == extra)) return &i;
  return nullptr;
}

// Leaves a margin of an eighth on each side for the pen and arrowheads: at size 32 the box is 24
// by 24, starting at 4.
QPixmap DrawShapeIcon(std::int32_t kind, std::int32_t extra, int size) {
  QPixmap pix(size, size);
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal m = size / 8.0;
  const QRectF box(m, m, size - 2 * m, size - 2 * m);
  const QColor ink(0x2b, 0x57, 0x9a), fill(0xdd, 0xe8, 0xf3);
  QPen pen(ink, std::max(1.0, size / 24.0));
  p.setPen(pen);
  // Draws a filled triangle with its point at tip. Both sides start as the line back towards from,
  // are cut to a fifth of the icon size and turned 25 degrees either way. The brush is cleared
  // again so that later paths are not filled.
  auto arrowHead = [&](QPointF tip, QPointF from) {
    const QLineF l(tip, from);
    QLineF a = l, b = l;
    a.setLength(size / 5.0);
    b.setLength(size / 5.0);
    a.setAngle(l.angle() + 25);
    b.setAngle(l.angle() - 25);
    p.setBrush(ink);
    p.drawPolygon(QPolygonF({tip, a.p2(), b.p2()}));
    p.setBrush(Qt::NoBrush);
  };
  if (kind == kLineKind) {
    const QPointF a = box.bottomLeft(), b = box.topRight();
    switch (extra) {
      case 3: {
        QPainterPath curve(a);
        curve.cubicTo(QPointF(box.left(), box.top()), QPointF(box.right(), box.bottom()), b);
        p.drawPath(curve);
        break;
      }
      case 4:
        p.drawPolyline(QPolygonF({a, QPointF(box.left() + box.width() * 0.3, box.top()),
                                  QPointF(box.left() + box.width() * 0.6, box.bottom() - box.height() * 0.3), b}));
        break;
      case 5: {
        QPainterPath scribble(a);
        scribble.cubicTo(QPointF(box.left() + box.width() * 0.6, box.bottom()), QPointF(box.left(), box.top()),
                         QPointF(box.center().x(), box.center().y()));
        scribble.cubicTo(QPointF(box.right(), box.bottom()), QPointF(box.right() - box.width() * 0.2, box.top()), b);
        p.drawPath(scribble);
        break;
      }
      // Extras 0, 1 and 2 share the straight line: 1 adds a head at the upper right end, 2 adds
      // one at both ends.
      default:
        p.drawLine(a, b);
        if (extra >= 1) arrowHead(b, a);
        if (extra == 2) arrowHead(a, b);
        break;
    }
    return pix;
  }
  const drawing::geom::RectF frame{box.left(), box.top(), box.right(), box.bottom()};
  // All ten adjust values are left unset, so the icon imposes none of its own on the shape.
  const std::array<std::optional<std::int32_t>, 10> none{};
  const auto built = drawing::presets::BuildShape(kind, frame, drawing::presets::Adjust(none.data(), none.size()));
  QPainterPath outline;
  for (const auto& sub : built.geometry.outline.paths) {
    QPainterPath part;
    for (const auto& s : sub.segments) {
      const QPointF p0(s.p[0].x, s.p[0].y);
      switch (s.kind) {
        case drawing::geom::SegmentKind::MoveTo: part.moveTo(p0); break;
        case drawing::geom::SegmentKind::LineTo: part.lineTo(p0); break;
        case drawing::geom::SegmentKind::CubicTo: part.cubicTo(p0, QPointF(s.p[1].x, s.p[1].y), QPointF(s.p[2].x, s.p[2].y)); break;
        case drawing::geom::SegmentKind::Close: part.closeSubpath(); break;
      }
    }
    // Each sub-path is filled at once, while the stroked ones are gathered and drawn after the
    // loop, so that no fill covers an outline.
    if (sub.fill != drawing::geom::PathFill::None) p.fillPath(drawing::paint::FillPathOf(sub), fill);
    if (sub.stroked) outline.addPath(part);
  }
  p.setBrush(Qt::NoBrush);
  p.drawPath(outline);
  // Connectors carry their arrowhead at the end.
  if (kind >= 32 && kind <= 40 && outline.elementCount() > 1) {
    const QPointF end = outline.currentPosition();
    // The point at 90 percent of the path gives the direction in which the connector arrives. If
    // it coincides with the end there is no direction to take, and the corner of the box serves
    // instead.
    const QPointF before = outline.pointAtPercent(0.9);
    arrowHead(end, before == end ? box.topLeft() : before);
  }
  return pix;
}

std::unique_ptr<framework::ui::CVLGalleryItems> CreateShapesItems(std::uint32_t galleryId) {
  auto items = std::make_unique<framework::ui::CVLGalleryItems>(galleryId);
  items->SetItemSize(QSize(24, 24));
  // No group is numbered 0, so the first item also brings its label. A label is added whenever the
  // group changes, which requires the items of one group to stand together in the list; the group
  // number is also the id of the caption string.
  std::uint32_t group = 0;
  for (const ShapeItem& i : Items()) {
    if (i.group != group) {
      group = i.group;
      items->AddLabel(QString::fromStdU16String(base::LoadStringOrEmpty(group)));
    }
    items->AddItem(i.id, QIcon(DrawShapeIcon(i.kind, i.extra, 32)));
  }
  return items;
}

}  // namespace ribbon_shapes
