/*
 * Paints the look of one shape from its properties: PaintShape lays down the shadow, the fill of
 * each sub-path, the picture and last the line with its arrowheads, and returns the device
 * rectangle it may have touched. Fill and line code works in the shape's own coordinates with the
 * painter's transform set to job.toDevice, and the shades build layers and brushes on that
 * assumption. PaintFill chooses among solid, pattern, picture and gradient, while one LineStyle
 * from ReadLine serves the bounds, the shadow and the stroke. PaintSolidFromCache is tried first
 * for solid fills, shadows and ordinary pens, and the painter does the work when it answers false.
 */
#include "platform/drawing/paint/Painter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <QBrush>
#include <QImage>
#include <QLinearGradient>
#include <QRadialGradient>
#include <QPainterPathStroker>
#include <QPen>

#include "platform/drawing/ImageSource.h"
#include "platform/drawing/PropertyIds.h"
#include "platform/drawing/paint/CoverageCache.h"
#include "platform/drawing/paint/GradientConvention.h"
#include "platform/drawing/paint/PictureCache.h"

namespace drawing::paint {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Property ids read here beyond those of PropertyIds.h.
constexpr std::int32_t kCropTop = 256, kCropBottom = 257, kCropLeft = 258, kCropRight = 259;
constexpr std::int32_t kFillOpacity = 386, kFillBackOpacity = 388, kFillBlip = 390;
constexpr std::int32_t kFillAngle = 395, kFillFocus = 396;
constexpr std::int32_t kFillToLeft = 397, kFillToTop = 398, kFillToRight = 399, kFillToBottom = 400;
constexpr std::int32_t kFillTurnsWithShape = 442;
constexpr std::int32_t kLineOpacity = 449, kLineMiterLimit = 460, kLineStyle = 461, kLineDashing = 462;
constexpr std::int32_t kLineStartArrow = 464, kLineEndArrow = 465;
constexpr std::int32_t kLineStartArrowWidth = 466, kLineStartArrowLength = 467;
constexpr std::int32_t kLineEndArrowWidth = 468, kLineEndArrowLength = 469;
constexpr std::int32_t kLineJoin = 470, kLineCap = 471;
constexpr std::int32_t kShadowOpacity = 516, kShadowOffsetX = 517, kShadowOffsetY = 518;

constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kGrey = 0x808080;
// Lengths in the units of the shape's coordinates, used when the set holds no value or one that is
// not finite.
constexpr double kDefaultLineWidth = 0.75;
constexpr double kDefaultShadowOffset = 2.0;

QColor ToColor(std::uint32_t rgb, double alpha) {
  QColor c(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
  c.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
  return c;
}

QPointF Q(geom::PointF p) { return {p.x, p.y}; }

void AddSubPath(QPainterPath& out, const geom::SubPath& sub) {
  for (const auto& s : sub.segments) {
    switch (s.kind) {
      case geom::SegmentKind::MoveTo: out.moveTo(Q(s.p[0])); break;
      case geom::SegmentKind::LineTo: out.lineTo(Q(s.p[0])); break;
      case geom::SegmentKind::CubicTo: out.cubicTo(Q(s.p[0]), Q(s.p[1]), Q(s.p[2])); break;
      case geom::SegmentKind::Close: out.closeSubpath(); break;
    }
  }
}

// A Close anywhere makes the sub-path closed, and closed sub-paths get no arrowheads.
bool IsClosed(const geom::SubPath& sub) {
  return std::any_of(sub.segments.begin(), sub.segments.end(),
                     [](const geom::Segment& s) { return s.kind == geom::SegmentKind::Close; });
}

// Also demands an invertible matrix, because the shadow, the pattern brush and the layer of the
// path shades all need an inverse.
bool Finite(const QTransform& t) {
  for (double v : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()})
    if (!std::isfinite(v)) return false;
  return t.isInvertible();
}

// --- Shades ----------------------------------------------------------------------------------------

QGradientStops ShadeStops(QColor first, QColor back, std::int32_t focus) {
  // A focus of 25 gives first at 0, back at 0.75 and first at 1. Focus 100 has a case of its own
  // because the middle stop would fall on 0 together with the first one. Focus -100 swaps the
  // colours twice in effect and so equals focus 0.
  focus = std::clamp(focus, -100, 100);
  if (focus < 0) {
    std::swap(first, back);
    focus = -focus;
  }
  if (focus == 0) return {{0.0, first}, {1.0, back}};
  if (focus == 100) return {{0.0, back}, {1.0, first}};
  return {{0.0, first}, {1.0 - focus / 100.0, back}, {1.0, first}};
}

// A shade of more than two colours (fillShadeColors) in place of its two-colour stops, while its ends
// are still the fill's colours; the opacity runs from the fill's to the back colour's. The stops run
// from the fill colour's end; a focus of 100 turns them round as it does the two colours, any other
// focus but 0 keeps the two-colour form.
void ShadeColorStops(const Props& props, std::uint32_t c0, std::uint32_t c1, const QColor& first, const QColor& second,
                     std::int32_t focus, QGradientStops* stops) {
  const std::u16string text = props.String(prop::kFillShadeColors);
  if (text.empty()) return;
  const std::vector<prop::ShadeStop> shade = prop::DecodeShadeStops(text);
  // Two stops would add nothing to the plain form. Ends that differ from the current fill colours
  // mean the list no longer belongs to them, so the two colours win.
  if (shade.size() < 3 || shade.front().color != (c0 & 0xFFFFFF) || shade.back().color != (c1 & 0xFFFFFF)) return;
  focus = std::clamp(focus, -100, 100);
  // Turning follows ShadeStops: a negative focus turns once and 100 turns once more, so -100 ends
  // up unturned, the same as 0.
  bool turned = false;
  if (focus < 0) {
    turned = true;
    focus = -focus;
  }
  if (focus != 0 && focus != 100) return;
  if (focus == 100) turned = !turned;
  QGradientStops out;
  for (const prop::ShadeStop& s : shade) {
    // Opacity follows the stop's own position before any turning, so it stays with its colour.
    // From opacity 1 to 0.5, a stop at 0.5 gets 0.75.
    const double a = first.alphaF() + (second.alphaF() - first.alphaF()) * s.position;
    QColor c = ToColor(s.color, 1.0);
    c.setAlphaF(static_cast<float>(std::clamp(a, 0.0, 1.0)));
    out.append({turned ? 1.0 - s.position : s.position, c});
  }
  // Turning makes the positions fall, for example 0, 0.3, 1 become 1, 0.7, 0; reversing the list
  // brings them back into rising order.
  if (turned) std::reverse(out.begin(), out.end());
  // QGradient wants strictly rising positions: a hard edge moves the later stop by a hair.
  for (qsizetype i = 1; i < out.size(); ++i)
    if (out[i].first <= out[i - 1].first) out[i].first = std::min(1.0, out[i - 1].first + 1e-6);
  *stops = std::move(out);
}

// The colour at position t, mixed linearly in plain RGB and alpha. The list must hold at least one
// stop and be in rising order. Positions before the first or after the last stop take that stop's
// colour; t = 0.25 between stops at 0 and 0.5 mixes them half and half.
QColor ColorAt(const QGradientStops& stops, double t) {
  if (t <= stops.front().first) return stops.front().second;
  for (qsizetype i = 1; i < stops.size(); ++i) {
    if (t <= stops[i].first) {
      const auto& a = stops[i - 1];
      // Two stops at one position have no span to divide by; the later colour is taken.
      const auto& b = stops[i];
      double span = b.first - a.first;
      double k = span > 0 ? (t - a.first) / span : 1.0;
      auto mix = [k](float x, float y) { return x + (y - x) * static_cast<float>(k); };
      QColor c;
      c.setRgbF(mix(a.second.redF(), b.second.redF()), mix(a.second.greenF(), b.second.greenF()),
                mix(a.second.blueF(), b.second.blueF()), mix(a.second.alphaF(), b.second.alphaF()));
      return c;
    }
  }
  return stops.back().second;
}

// The gradient line runs through the centre of the box, from the side where position 0 lies to the
// opposite one. Its half length e is the reach of the box along the direction, so the outermost
// corners get exactly 0 and 1.
void PaintLinearShade(const ShapeJob& job, const QPainterPath& area, const Props& props,
                      const QGradientStops& stops, bool scaled) {
  const QRectF& box = job.box;
  double dir = LinearShadeStartDirection(props.Fixed(kFillAngle, 0.0));
  // A shade that does not turn with the shape keeps its direction on the slide.
  if (!props.Flag(kFillTurnsWithShape, true)) dir -= job.rotation;
  const double ux = std::cos(dir * kPi / 180), uy = std::sin(dir * kPi / 180);
  QLinearGradient g;
  QBrush brush;
  if (scaled) {
    // Works in the unit square. At 45 degrees both components are about 0.707 and so is e, which
    // puts the ends at (1, 1) and (0, 0), corner to corner. The brush transform then stretches the
    // square over the box, and the angle with it.
    const double e = 0.5 * (std::abs(ux) + std::abs(uy));
    g = QLinearGradient(QPointF(0.5 + e * ux, 0.5 + e * uy), QPointF(0.5 - e * ux, 0.5 - e * uy));
    g.setStops(stops);
    brush = QBrush(g);
    brush.setTransform(QTransform(box.width(), 0, 0, box.height(), box.left(), box.top()));
  } else {
    const QPointF c = box.center();
    // Works in the real box, so the angle stays true. For a box of 200 x 100 and direction 0, e is
    // 100 and the line spans the full width.
    const double e = 0.5 * (box.width() * std::abs(ux) + box.height() * std::abs(uy));
    g = QLinearGradient(c + QPointF(e * ux, e * uy), c - QPointF(e * ux, e * uy));
    g.setStops(stops);
    brush = QBrush(g);
  }
  job.painter->fillPath(area, brush);
}

QRectF FocusRect(const ShapeJob& job, const Props& props) {
  const QRectF& box = job.box;
  // Without properties all four fractions are 0.5 and the rectangle shrinks to the centre point.
  // Values may lie outside the box, but the clamp keeps them within ten box sizes; reversed sides
  // are put in order at the end.
  auto frac = [&](std::int32_t id) { return std::clamp(props.Fixed(id, 0.5), -10.0, 10.0); };
  QRectF focus(QPointF(box.left() + frac(kFillToLeft) * box.width(), box.top() + frac(kFillToTop) * box.height()),
               QPointF(box.left() + frac(kFillToRight) * box.width(), box.top() + frac(kFillToBottom) * box.height()));
  return focus.normalized();
}

// A circle shade: circles about the focus rectangle's centre, position 0 of the stops on the circle
// through the box's farthest corner, position 1 at the centre.
void PaintCircleShade(const ShapeJob& job, const QPainterPath& area, const Props& props, const QGradientStops& stops) {
  const QRectF& box = job.box;
  if (box.width() <= 0 || box.height() <= 0) return;
  const QPointF c = FocusRect(job, props).center();
  double radius = 0;
  for (QPointF corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
    radius = std::max(radius, std::hypot(corner.x() - c.x(), corner.y() - c.y()));
  if (!(radius > 0)) return;
  QRadialGradient g(c, radius);
  QGradientStops inward;
  // A radial gradient counts from the centre outwards while the stops count from the edge inwards,
  // so each position p becomes 1 - p: 0.25 turns into 0.75. Walking the list backwards keeps the
  // positions rising.
  for (auto it = stops.rbegin(); it != stops.rend(); ++it) inward.push_back({1.0 - it->first, it->second});
  g.setStops(inward);
  job.painter->fillPath(area, QBrush(g));
}

// Path and rectangular shades: copies of the outline (or of the box) shrinking from the edge onto the
// focus rectangle, painted into a layer so that translucent colours do not add up.
void PaintPathShade(const ShapeJob& job, const QPainterPath& area, const Props& props,
                    const QGradientStops& stops, bool followOutline) {
  const QRectF& box = job.box;
  if (box.width() <= 0 || box.height() <= 0) return;
  const QRectF focus = FocusRect(job, props);
  // The shape that shrinks is either the outline itself or the whole box; in both cases the final
  // fill through area limits what shows.
  const QPainterPath shape = followOutline ? area : [&] {
    QPainterPath p;
    p.addRect(box);
    return p;
  }();

  QPainter* p = job.painter;
  // The layer covers just the device pixels that can show: the area's bounds, cut down to the clip
  // and to the device. The clip path comes back in the painter's coordinates and must be mapped to
  // device space before it is compared.
  QRect dev = job.toDevice.map(area).boundingRect().toAlignedRect();
  if (p->hasClipping()) {
    QRect clip = p->transform().map(p->clipPath()).boundingRect().toAlignedRect();
    dev = dev.intersected(clip);
  }
  if (p->device() && p->device()->width() > 0 && p->device()->height() > 0)
    dev = dev.intersected(QRect(0, 0, p->device()->width(), p->device()->height()));
  // Bounds the memory of the layer: 8192 x 8192 pixels of four bytes are already 256 MiB.
  if (dev.isEmpty() || dev.width() > 8192 || dev.height() > 8192) return;

  // Each band is the ring between one copy and the next, so every pixel is painted about once; the
  // layer is aliased (rings meet without seams) and reaches the target through the antialiased area.
  QImage layer(dev.size(), QImage::Format_ARGB32_Premultiplied);
  if (layer.isNull()) return;
  layer.fill(Qt::transparent);
  QPainter lp(&layer);
  // The device transform shifted by the layer's corner, so that one layer pixel is exactly one
  // device pixel.
  const QTransform toLayer = job.toDevice * QTransform::fromTranslate(-dev.left(), -dev.top());
  lp.setTransform(toLayer);
  lp.setPen(Qt::NoPen);
  // Source mode replaces pixels instead of blending, so a pixel hit by two neighbouring bands does
  // not gain opacity.
  lp.setCompositionMode(QPainter::CompositionMode_Source);
  const QRectF full = job.toDevice.mapRect(box);
  // About one band for every three device pixels of the longer side, and at least 8 and at most
  // 96: a box 150 pixels wide gets 50.
  const int bands = std::clamp(int(std::max(full.width(), full.height()) / 3), 8, 96);
  // The copy at step s, from the full shape at 0 to the size of the focus rectangle at 1. Each
  // side of the box moves in a straight line to the matching side of the focus, and the shape is
  // mapped from the box onto the rectangle so found.
  auto copyAt = [&](double s) {
    const QRectF r(QPointF(box.left() + s * (focus.left() - box.left()), box.top() + s * (focus.top() - box.top())),
                   QPointF(box.right() + s * (focus.right() - box.right()),
                           box.bottom() + s * (focus.bottom() - box.bottom())));
    const QTransform onto = QTransform::fromTranslate(-box.left(), -box.top()) *
                            QTransform::fromScale(r.width() / box.width(), r.height() / box.height()) *
                            QTransform::fromTranslate(r.left(), r.top());
    return onto.map(shape);
  };
  QPainterPath outer = copyAt(0);
  // Runs one step past the last band: at i == bands there is no inner copy to cut out, so what
  // remains inside the focus rectangle is filled with the colour of position 1.
  for (int i = 0; i <= bands; ++i) {
    QPainterPath ring = outer;
    if (i < bands) {
      QPainterPath inner = copyAt(double(i + 1) / bands);
      ring.addPath(inner);
      outer = inner;
    }
    // With the even-odd rule the inner copy cuts a hole in the outer one, which leaves the ring.
    ring.setFillRule(Qt::OddEvenFill);
    lp.setBrush(ColorAt(stops, double(i) / bands));
    lp.drawPath(ring);
  }
  // Painting on the layer has to end before the image serves as a texture.
  lp.end();
  QBrush texture(layer);
  // The brush transform acts before the painter's own. The inverse of toLayer followed by
  // job.toDevice leaves only the shift by the layer's corner, so the texture is not resampled.
  texture.setTransform(toLayer.inverted());
  job.painter->fillPath(area, texture);
}

// --- Pictures --------------------------------------------------------------------------------------

struct Crops {
  double top = 0, bottom = 0, left = 0, right = 0;
};

Crops ReadCrops(const Props& props) {
  // Crops are fractions of the picture's size: 0.25 cuts a quarter off that side, and a negative
  // value adds a margin.
  auto c = [&](std::int32_t id) { return std::clamp(props.Fixed(id, 0.0), -10.0, 1.0); };
  return Crops{c(kCropTop), c(kCropBottom), c(kCropLeft), c(kCropRight)};
}

void PaintBoundsOnly(QPainter* p, const QRectF& target) {
  p->save();
  QPen pen(QColor(128, 128, 128), 0);
  pen.setCosmetic(true);
  p->setPen(pen);
  p->setBrush(Qt::NoBrush);
  p->setRenderHint(QPainter::Antialiasing, false);  // a crisp one-pixel frame
  p->drawRect(target);
  p->restore();
}

/// Draws the picture's source rectangle (after the crops) into `target`; negative crops leave margins.
void PaintPicture(QPainter* p, const DecodedPicture& pic, const QRectF& target, const Crops& crops) {
  if (pic.boundsOnly || pic.IsEmpty()) {
    PaintBoundsOnly(p, target);
    return;
  }
  const QSizeF size = pic.SourceSize();
  // The share of the picture left between opposite crops. Nothing is drawn when it vanishes, which
  // also keeps the scales below from dividing by zero.
  const double fw = 1 - crops.left - crops.right, fh = 1 - crops.top - crops.bottom;
  if (fw <= 1e-6 || fh <= 1e-6 || size.isEmpty() || target.isEmpty()) return;
  const QRectF source(crops.left * size.width(), crops.top * size.height(), fw * size.width(), fh * size.height());
  // With negative crops the source reaches past the picture, so only the real part is drawn, at
  // its place in the target. A left crop of -0.5 on a picture 100 wide gives a source from -50 and
  // 150 wide; in a target 300 wide the scale is 2, so the picture starts 100 in and is 200 wide.
  const QRectF visible = source.intersected(QRectF(QPointF(0, 0), size));
  if (visible.isEmpty()) return;
  // The part of the target the visible source maps onto.
  const double sx = target.width() / source.width(), sy = target.height() / source.height();
  const QRectF into(target.left() + (visible.left() - source.left()) * sx,
                    target.top() + (visible.top() - source.top()) * sy, visible.width() * sx, visible.height() * sy);
  pic.Draw(*p, into, visible);
}

/// A raster picture in shades of grey (its luminance), keeping its transparency.
std::shared_ptr<const DecodedPicture> GreyPicture(const DecodedPicture& pic) {
  auto grey = std::make_shared<DecodedPicture>();
  grey->natural = pic.natural;
  // The pixels are changed in an image of their own, which leaves the picture passed in untouched.
  // This format stores colours not multiplied by alpha, so the luminance needs no correction for
  // transparency.
  QImage image = pic.image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = row[x];
      // The weights add up to 256, so the shift by 8 divides exactly and white stays 255.
      const int l = (qRed(c) * 77 + qGreen(c) * 151 + qBlue(c) * 28) >> 8;
      row[x] = qRgba(l, l, l, qAlpha(c));
    }
  }
  grey->image = std::move(image);
  return grey;
}

void PaintPictureFill(const ShapeJob& job, const QPainterPath& area, const Props& props, bool stretched) {
  auto pic = FindPicture(job.pictures, props.Word(kFillBlip, 0));
  if (!pic) return;
  QPainter* p = job.painter;
  p->save();
  p->setClipPath(area, Qt::IntersectClip);
  const Crops crops = ReadCrops(props);
  // A picture without a raster image has no pixels to repeat and is stretched even when tiling was
  // asked for.
  if (stretched || pic->image.isNull()) {
    PaintPicture(p, *pic, job.box, crops);
  } else {
    // Tiles at the picture's natural size from the frame's top-left corner.
    const QSizeF size = pic->SourceSize();
    const double fw = 1 - crops.left - crops.right, fh = 1 - crops.top - crops.bottom;
    // Only positive crops shrink the tile; margins from negative crops do not occur between tiles.
    // The part is rounded out to whole pixels and kept inside the image.
    QRect part = QRectF(std::max(0.0, crops.left) * size.width(), std::max(0.0, crops.top) * size.height(),
                        std::min(fw, 1.0) * size.width(), std::min(fh, 1.0) * size.height())
                     .toAlignedRect()
                     .intersected(pic->image.rect());
    if (!part.isEmpty() && pic->natural.width() > 0 && pic->natural.height() > 0) {
      QImage tile = part == pic->image.rect() ? pic->image : pic->image.copy(part);
      // The tile keeps the picture's natural scale: 100 pixels cut from a picture 200 pixels wide
      // with a natural width of 100 make a tile 50 units wide.
      const double tw = pic->natural.width() * part.width() / size.width();
      const double th = pic->natural.height() * part.height() / size.height();
      QBrush brush(tile);
      // First scales tile pixels to shape units, then moves the origin to the corner of the box,
      // so the tiling starts there.
      brush.setTransform(QTransform::fromScale(tw / tile.width(), th / tile.height()) *
                         QTransform::fromTranslate(job.box.left(), job.box.top()));
      p->fillPath(area, brush);
    }
  }
  p->restore();
}

// --- Lines -----------------------------------------------------------------------------------------

/// Dash patterns in multiples of the line width: 0 solid, then the system kinds (1-4) and the longer
/// kinds (5-10).
QList<qreal> DashPattern(std::int32_t kind) {
  switch (kind) {
    case 1: return {3, 1};
    case 2: return {1, 1};
    case 3: return {3, 1, 1, 1};
    case 4: return {3, 1, 1, 1, 1, 1};
    case 5: return {1, 3};
    case 6: return {4, 3};
    case 7: return {8, 3};
    case 8: return {4, 3, 1, 3};
    case 9: return {8, 3, 1, 3};
    case 10: return {8, 3, 1, 3, 1, 3};
    default: return {};
  }
}

// The line as read from the properties, with the width in shape units and the dashes in multiples
// of that width, already adjusted for the cap. A compound value without bands means one plain
// line.
struct LineStyle {
  QColor color;
  double width = kDefaultLineWidth;
  Qt::PenCapStyle cap = Qt::FlatCap;
  Qt::PenJoinStyle join = Qt::RoundJoin;
  double miter = 8;
  QList<qreal> dashes;
  std::int32_t compound = 0;
};

// Gives nothing when the line is switched off or its colour resolves to none; callers then skip
// the stroke, its bounds and its shadow. A width of 0 is valid and leads to a one-pixel line.
std::optional<LineStyle> ReadLine(const Props& props, const ColorResolver& resolve) {
  if (!props.Flag(prop::kLine, true)) return std::nullopt;
  auto rgb = resolve(prop::kLineColor, kBlack);
  if (!rgb) return std::nullopt;
  LineStyle s;
  s.color = ToColor(*rgb, props.Fixed(kLineOpacity, 1.0));
  s.width = std::clamp(props.Length(prop::kLineWidth, kDefaultLineWidth), 0.0, 2000.0);
  switch (props.Word(kLineCap, 2)) {
    case 0: s.cap = Qt::RoundCap; break;
    case 1: s.cap = Qt::SquareCap; break;
    default: s.cap = Qt::FlatCap; break;
  }
  switch (props.Word(kLineJoin, 2)) {
    case 0: s.join = Qt::BevelJoin; break;
    case 1: s.join = Qt::MiterJoin; break;
    default: s.join = Qt::RoundJoin; break;
  }
  s.miter = std::clamp(props.Fixed(kLineMiterLimit, 8.0), 1.0, 100.0);
  // The cap must be known by now, because round and square caps shorten the dashes.
  s.dashes = DashesForCap(props.Word(kLineDashing, 0), s.cap);
  s.compound = props.Word(kLineStyle, 0);
  return s;
}

QPen MakePen(const LineStyle& s, bool dashed = true) {
  QPen pen(s.color, s.width, Qt::SolidLine, s.cap, s.join);
  // A width of 0 draws one device pixel at any zoom. A pen that is not cosmetic scales with the
  // painter's transform.
  if (s.width <= 0) pen.setCosmetic(true);
  pen.setMiterLimit(s.miter);
  if (dashed && !s.dashes.isEmpty()) pen.setDashPattern(s.dashes);
  return pen;
}

/// Bands of a compound line as (inner, outer) distances from the middle, in line widths. Thick-thin
/// and thin-thick lines are drawn as double lines.
std::vector<std::pair<double, double>> CompoundBands(std::int32_t style) {
  switch (style) {
    // Two lines of a third of the width each with a gap of a third between them: at width 6 they
    // cover 1 to 3 on both sides of the middle.
    case 1: case 2: case 3: return {{1.0 / 6, 0.5}};
    // Three lines: at width 10 the middle one is 2 thick and the outer ones run from 3 to 5 on
    // either side.
    case 4: return {{0, 0.1}, {0.3, 0.5}};
    default: return {};
  }
}

QPainterPath StrokeOutline(const QPainterPath& path, const LineStyle& s, double halfWidth) {
  QPainterPathStroker stroker;
  stroker.setWidth(2 * halfWidth);
  stroker.setCapStyle(s.cap);
  stroker.setJoinStyle(s.join);
  stroker.setMiterLimit(s.miter);
  if (!s.dashes.isEmpty() && halfWidth > 0) {
    // The stroker counts dashes in its own width; the line counts them in the full width.
    QList<qreal> scaled;
    // Example: a dash of 3 on a line of width 6, stroked 2 wide for an inner edge, becomes 3 * 6 /
    // 2 = 9 stroker widths, which is again 18 units. Outer and inner outlines therefore break at
    // the same places.
    for (qreal d : s.dashes) scaled.push_back(d * s.width / (2 * halfWidth));
    stroker.setDashPattern(scaled);
  }
  return stroker.createStroke(path);
}

/// Device pixels per unit of shape space along the painter's shorter axis.
double DeviceScale(const QPainter* p) {
  // The lengths of the two unit vectors after the transform; the smaller one counts, so an
  // unevenly scaled line is treated as thin as soon as one axis makes it so.
  const QTransform& t = p->transform();
  return std::min(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
}

void StrokePath(QPainter* p, const QPainterPath& path, const LineStyle& s) {
  auto bands = CompoundBands(s.compound);
  if (bands.empty() && s.width > 0 && s.width * DeviceScale(p) <= 1.0) {
    // The raster engine draws pens of a device pixel and less one pixel wide whatever their width;
    // filled as their outline they thin out with the zoom like any other line.
    p->fillPath(StrokeOutline(path, s, s.width / 2), s.color);
    return;
  }
  // Single lines and lines of width 0 go through a pen; compound styles have no meaning without a
  // width.
  if (bands.empty() || s.width <= 0) {
    const QPen pen = MakePen(s);
    if (!PaintSolidFromCache(*p, path, &pen, s.color)) p->strokePath(path, pen);
    return;
  }
  // Bands do not overlap, so each is filled on its own.
  for (auto [inner, outer] : bands) {
    // A band is the outline at its outer distance minus the outline at its inner one. Simplifying
    // first merges the overlaps a stroker leaves at joins, so that the subtraction works on plain
    // areas.
    QPainterPath band = StrokeOutline(path, s, outer * s.width).simplified();
    if (inner > 0) band = band.subtracted(StrokeOutline(path, s, inner * s.width).simplified());
    p->fillPath(band, s.color);
  }
}

struct Arrow {
  std::int32_t kind = 0;  // 1 triangle, 2 stealth, 3 diamond, 4 oval, 5 open
  double width = 0, length = 0;
};

Arrow ReadArrow(const Props& props, std::int32_t kindId, std::int32_t widthId, std::int32_t lengthId, double line) {
  // Factors for the small, medium and large sizes 0, 1 and 2, with medium as the default and other
  // values clamped. A medium head on a line of width 2 is 6 units; lines thinner than 1 count as
  // 1, so their heads stay visible.
  static constexpr std::array<double, 3> kFactor{2, 3, 5};
  Arrow a;
  a.kind = props.Word(kindId, 0);
  if (a.kind < 1 || a.kind > 5) a.kind = 0;
  const double base = std::max(line, 1.0);
  a.width = base * kFactor[static_cast<std::size_t>(std::clamp(props.Word(widthId, 1), 0, 2))];
  a.length = base * kFactor[static_cast<std::size_t>(std::clamp(props.Word(lengthId, 1), 0, 2))];
  return a;
}

/// How far the line stops short of the tip, so that its end does not show past a pointed head.
double ArrowSetback(const Arrow& a) { return (a.kind == 1 || a.kind == 2) ? a.length * 0.5 : 0; }

/// The head at `tip`, pointing along `dir` (a unit vector).
void PaintArrow(QPainter* p, const Arrow& a, QPointF tip, QPointF dir, const LineStyle& s) {
  // The normal to the direction; the corners of the head lie half its width to both sides along
  // it.
  const QPointF n(-dir.y(), dir.x());
  const QPointF back = tip - dir * a.length;
  const double hw = a.width / 2;
  QPainterPath head;
  switch (a.kind) {
    case 1: head.addPolygon(QPolygonF{tip, back + n * hw, back - n * hw}); break;
    // The notch lies 0.6 of the length behind the tip. The line stops at 0.5, so it ends inside
    // the head and leaves no gap.
    case 2: head.addPolygon(QPolygonF{tip, back + n * hw, tip - dir * (a.length * 0.6), back - n * hw}); break;
    case 3:
      // The diamond, like the oval below, is centred on the end of the line, and half of it
      // reaches beyond.
      head.addPolygon(QPolygonF{tip + dir * (a.length / 2), tip + n * hw, tip - dir * (a.length / 2), tip - n * hw});
      break;
    case 4: {
      // Turns the x axis into the direction and the y axis into the normal, then moves the origin
      // to the tip, so the ellipse has its length along the line.
      QTransform t(dir.x(), dir.y(), n.x(), n.y(), tip.x(), tip.y());
      QPainterPath e;
      e.addEllipse(QPointF(0, 0), a.length / 2, hw);
      head = t.map(e);
      break;
    }
    case 5: {
      QPainterPath open;
      open.moveTo(back + n * hw);
      open.lineTo(tip);
      open.lineTo(back - n * hw);
      // The open head is a stroke in the line's own width but never dashed, since gaps would break
      // up so short a path.
      QPen pen = MakePen(s, false);
      pen.setJoinStyle(Qt::MiterJoin);
      p->strokePath(open, pen);
      return;
    }
    default: return;
  }
  head.closeSubpath();
  if (!PaintSolidFromCache(*p, head, nullptr, s.color)) p->fillPath(head, s.color);
}

// The vector at length 1, or the null vector when it is too short to have a direction; StartOf and
// EndOf use the null result to skip coinciding points.
QPointF Unit(QPointF v) {
  const double len = std::hypot(v.x(), v.y());
  return len > 1e-9 ? v / len : QPointF();
}

/// Where an open sub-path starts and the direction pointing out of it there; false for none.
bool StartOf(const geom::SubPath& sub, QPointF* at, QPointF* out) {
  if (sub.segments.size() < 2 || sub.segments[0].kind != geom::SegmentKind::MoveTo) return false;
  const QPointF p0 = Q(sub.segments[0].p[0]);
  for (std::size_t i = 1; i < sub.segments.size(); ++i) {
    const auto& s = sub.segments[i];
    const int n = s.kind == geom::SegmentKind::CubicTo ? 3 : s.kind == geom::SegmentKind::LineTo ? 1 : 0;
    // Points on top of the start give no direction, so the search goes on to the next one: a curve
    // whose first control point equals its start is judged by its second. From (0, 0) towards (10,
    // 0) the result is (-1, 0), which points away from the line.
    for (int k = 0; k < n; ++k) {
      QPointF d = Unit(p0 - Q(s.p[k]));
      if (!d.isNull()) {
        *at = p0;
        *out = d;
        return true;
      }
    }
  }
  return false;
}

bool EndOf(const geom::SubPath& sub, QPointF* at, QPointF* out) {
  std::vector<QPointF> pts;
  for (const auto& s : sub.segments) {
    if (s.kind == geom::SegmentKind::MoveTo || s.kind == geom::SegmentKind::LineTo) pts.push_back(Q(s.p[0]));
    if (s.kind == geom::SegmentKind::CubicTo)
      for (const auto& q : s.p) pts.push_back(Q(q));
  }
  if (pts.size() < 2) return false;
  const QPointF end = pts.back();
  // Walks back from the last point but one to the first until a point differs from the end.
  // Control points count too, so a curve's end gets its tangent.
  for (std::size_t i = pts.size() - 1; i-- > 0;) {
    QPointF d = Unit(end - pts[i]);
    if (!d.isNull()) {
      *at = end;
      *out = d;
      return true;
    }
  }
  return false;
}

/// Moves a sub-path's first or last point back by `by` along the direction it leaves.
void SetBack(geom::SubPath& sub, bool atStart, QPointF dir, double by) {
  if (by <= 0 || sub.segments.empty()) return;
  // The direction points out of the line, so its negative shortens the line.
  geom::PointF shift{-dir.x() * by, -dir.y() * by};
  auto move = [&](geom::PointF& p) { p.x += shift.x, p.y += shift.y; };
  if (atStart) {
    move(sub.segments[0].p[0]);
    return;
  }
  auto& last = sub.segments.back();
  if (last.kind == geom::SegmentKind::LineTo) move(last.p[0]);
  // The second control point moves along with the end point, which keeps the direction in which
  // the curve arrives and so its fit to the head.
  if (last.kind == geom::SegmentKind::CubicTo) move(last.p[1]), move(last.p[2]);
}

// Strokes the outline's stroked sub-paths as one path and puts the heads on top. The start head
// belongs to the first of them and the end head to the last, each only when that sub-path is open.
void PaintLine(const ShapeJob& job, const Props& props, const LineStyle& s) {
  QPainter* p = job.painter;
  std::vector<std::size_t> stroked;
  for (std::size_t i = 0; i < job.outline->paths.size(); ++i)
    if (job.outline->paths[i].stroked && !job.outline->paths[i].segments.empty()) stroked.push_back(i);
  if (stroked.empty()) return;
  const Arrow start = ReadArrow(props, kLineStartArrow, kLineStartArrowWidth, kLineStartArrowLength, s.width);
  const Arrow end = ReadArrow(props, kLineEndArrow, kLineEndArrowWidth, kLineEndArrowLength, s.width);
  struct Head {
    Arrow arrow;
    QPointF at, dir;
  };
  std::vector<Head> heads;
  QPainterPath path;
  for (std::size_t k = 0; k < stroked.size(); ++k) {
    // A copy, because shortening it for a head must not alter the outline that the job shares.
    geom::SubPath sub = job.outline->paths[stroked[k]];
    if (!IsClosed(sub)) {
      QPointF at, dir;
      if (k == 0 && start.kind && StartOf(sub, &at, &dir)) {
        // The tip is recorded before the line is set back, so the head still sits at the original
        // end.
        heads.push_back({start, at, dir});
        SetBack(sub, true, dir, ArrowSetback(start));
      }
      if (k + 1 == stroked.size() && end.kind && EndOf(sub, &at, &dir)) {
        heads.push_back({end, at, dir});
        SetBack(sub, false, dir, ArrowSetback(end));
      }
    }
    AddSubPath(path, sub);
  }
  StrokePath(p, path, s);
  for (const Head& h : heads) PaintArrow(p, h.arrow, h.at, h.dir, s);
}

/// The area the line covers, for the shadow.
QPainterPath LineArea(const ShapeJob& job, const LineStyle& s) {
  QPainterPath path;
  for (const auto& sub : job.outline->paths)
    if (sub.stroked) AddSubPath(path, sub);
  // A line of width 0 has no area in shape space and so casts no shadow. Arrowheads are not part
  // of this area either.
  if (s.width <= 0) return {};
  return StrokeOutline(path, s, s.width / 2);
}

// Tells whether the fill adds to the shadow's silhouette. Picture fills count without a look at
// the picture; shades and patterns are judged by the front colour alone.
bool HasVisibleFill(const Props& props, const ColorResolver& resolve) {
  if (!props.Flag(prop::kFilled, true)) return false;
  const std::int32_t type = props.Word(prop::kFillType, 0);
  if (type == 9) return false;
  if (type == 2 || type == 3) return true;
  return resolve(prop::kFillColor, kWhite).has_value();
}

}  // namespace

std::optional<std::int32_t> Props::Find(std::int32_t id) const {
  std::int32_t v = 0;
  if (!set_ || set_->Lookup(id, 1, &v) != S_OK) return std::nullopt;
  return v;
}

std::u16string Props::String(std::int32_t id) const {
  std::u16string out;
  // A failed call may have left something in the string, so it is cleared; callers see a missing
  // string as an empty one.
  if (!set_ || set_->GetString(id, 1, &out) != S_OK) out.clear();
  return out;
}

double Props::Fixed(std::int32_t id, double fallback) const {
  auto v = Find(id);
  // Fractions are stored in 1/65536: 65536 means 1.0 and 32768 means 0.5.
  return v ? *v / 65536.0 : fallback;
}

double Props::Length(std::int32_t id, double fallback) const {
  auto v = Find(id);
  if (!v) return fallback;
  double f = prop::BitsFloat(*v);
  // A stored value that is NaN or infinite counts as missing, so no such width or offset reaches
  // the geometry.
  return std::isfinite(f) ? f : fallback;
}

double NormaliseFillAngle(double degrees) {
  if (!std::isfinite(degrees)) return 0;
  // The remainder keeps the sign of its input, so -90 gives -90 and becomes 270. Adding 360 to a
  // tiny negative number can round to 360 itself, which the last check turns into 0.
  double a = std::fmod(degrees, 360.0);
  if (a < 0) a += 360;
  if (a >= 360) a = 0;
  return a;
}

double LinearShadeStartDirection(double fillAngleDegrees) {
  double a = NormaliseFillAngle(fillAngleDegrees);
  if (a > 180) a -= 180;
  return 90 - a;
}

QPainterPath FillPathOf(const geom::SubPath& sub) {
  QPainterPath one;
  one.setFillRule(Qt::OddEvenFill);
  if (sub.fill == geom::PathFill::None || sub.segments.empty()) return one;
  AddSubPath(one, sub);
  // An open figure is closed for filling; its line is built separately and stays open.
  one.closeSubpath();
  return one;
}

QPainterPath FillPathOf(const geom::Outline& outline) {
  // Sub-paths are filled one by one (a figure inside another does not cut a hole in it), so the
  // union of their areas is what shows.
  QPainterPath path;
  int count = 0;
  for (const auto& sub : outline.paths) {
    QPainterPath one = FillPathOf(sub);
    if (one.isEmpty()) continue;
    path = count++ == 0 ? one : path.united(one);
  }
  return path;
}

// Shifts a colour lighter or darker through its lightness. Pure red 0x0000FF with Darken goes from
// lightness 0.5 to 0.3 and comes out as 0x000099, still the same hue and fully saturated.
std::uint32_t ShadeColor(std::uint32_t rgb, geom::PathFill fill) {
  double k = 0;  // > 0 toward white, < 0 toward black
  switch (fill) {
    case geom::PathFill::Darken: k = -0.4; break;
    case geom::PathFill::DarkenLess: k = -0.2; break;
    case geom::PathFill::Lighten: k = 0.4; break;
    case geom::PathFill::LightenLess: k = 0.2; break;
    default: return rgb;
  }
  // Hue, saturation and lightness of the colour; only the lightness moves.
  const double r = (rgb & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0, b = ((rgb >> 16) & 0xFF) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const double l = (mx + mn) / 2;
  double h = 0, sat = 0;
  if (mx > mn) {
    const double d = mx - mn;
    sat = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    if (mx == r)
      h = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g)
      h = (b - r) / d + 2;
    else
      h = (r - g) / d + 4;
    h /= 6;
  }
  // Darkening scales the lightness towards 0 and lightening moves it towards 1: 0.5 becomes 0.3
  // with -0.4 and 0.7 with 0.4. Neither can leave the range 0..1.
  const double l2 = k < 0 ? l * (1 + k) : l * (1 - k) + k;
  // One channel of the colour from its place on the hue circle. Red is read a third of the circle
  // ahead of the hue and blue a third behind, which may step outside 0..1 and is wrapped first.
  auto channel = [&](double t) {
    const double q = l2 < 0.5 ? l2 * (1 + sat) : l2 + sat - l2 * sat, p = 2 * l2 - q;
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    double v = t < 1.0 / 6 ? p + (q - p) * 6 * t : t < 0.5 ? q : t < 2.0 / 3 ? p + (q - p) * (2.0 / 3 - t) * 6 : p;
    return static_cast<std::uint32_t>(std::clamp(std::lround(v * 255), 0L, 255L));
  };
  // A grey has no hue, so all three channels are the lightness: 0x808080 darkened by 0.4 gives
  // 0x4D4D4D.
  if (sat == 0) {
    const std::uint32_t v = static_cast<std::uint32_t>(std::clamp(std::lround(l2 * 255), 0L, 255L));
    return v | (v << 8) | (v << 16);
  }
  return channel(h + 1.0 / 3) | (channel(h) << 8) | (channel(h - 1.0 / 3) << 16);
}

QList<qreal> DashesForCap(std::int32_t kind, Qt::PenCapStyle cap) {
  QList<qreal> dashes = DashPattern(kind);
  if (cap == Qt::FlatCap) return dashes;
  // Qt draws each dash's caps beyond its length; the standard's lengths include them. A dash shorter
  // than its caps becomes a dot (the smallest length Qt still caps).
  for (qsizetype i = 0; i + 1 < dashes.size(); i += 2) {
    // Moves up to one line width, half for each cap, from the dash to the gap after it, so the
    // rhythm stays the same. Kind 3 with round caps turns 3, 1, 1, 1 into 2, 2, 0.001, 2, where
    // the third entry shows as a dot.
    const qreal take = std::min<qreal>(1.0, dashes[i]);
    dashes[i] = std::max<qreal>(dashes[i] - take, 1e-3);
    dashes[i + 1] += take;
  }
  return dashes;
}

// Fills area by the fill type in the properties. The painter's transform must already be
// job.toDevice. An unknown type is painted as a solid fill.
void PaintFill(const ShapeJob& job, const QPainterPath& area, const Props& props, const ColorResolver& resolve) {
  if (area.isEmpty() || !props.Flag(prop::kFilled, true)) return;
  const std::int32_t type = props.Word(prop::kFillType, 0);
  auto front = [&] { return resolve(prop::kFillColor, kWhite); };
  auto back = [&] { return resolve(prop::kFillBackColor, kWhite); };
  QPainter* p = job.painter;
  switch (type) {
    case 1: {  // pattern: set bits in fillColor, the others in fillBackColor
      auto fg = front(), bg = back();
      const std::int32_t pattern = props.Word(kFillBlip, 0);
      // One missing colour leaves its pixels transparent; only when both are missing is there
      // nothing to paint. The shades below follow the same rule.
      if (!fg && !bg) return;
      QImage tile(8, 8, QImage::Format_ARGB32_Premultiplied);
      const QColor f = fg ? ToColor(*fg, props.Fixed(kFillOpacity, 1.0)) : QColor(Qt::transparent);
      const QColor b = bg ? ToColor(*bg, props.Fixed(kFillBackOpacity, 1.0)) : QColor(Qt::transparent);
      // A pattern number outside 0..47 has no bits set, so the whole tile shows the back colour.
      const auto bits = pattern >= 0 && pattern < 48 ? PatternBits(pattern) : std::array<std::uint8_t, 8>{};
      // The highest bit of each row is its leftmost pixel: x = 0 tests 0x80 and x = 7 tests 0x01.
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
          tile.setPixelColor(x, y, (bits[static_cast<std::size_t>(y)] & (0x80 >> x)) ? f : b);
      QBrush brush(tile);
      // Patterns keep their pixels on the device grid whatever the zoom.
      brush.setTransform(p->transform().inverted());
      p->fillPath(area, brush);
      return;
    }
    case 2:
    case 3: PaintPictureFill(job, area, props, type == 3); return;
    case 4: case 5: case 6: case 7: case 8: {
      auto c0 = front(), c1 = back();
      if (!c0 && !c1) return;
      const QColor first = c0 ? ToColor(*c0, props.Fixed(kFillOpacity, 1.0)) : QColor(Qt::transparent);
      const QColor second = c1 ? ToColor(*c1, props.Fixed(kFillBackOpacity, 1.0)) : QColor(Qt::transparent);
      const std::int32_t focus = props.Word(kFillFocus, 0);
      QGradientStops stops = ShadeStops(first, second, focus);
      // The longer colour list needs both end colours to compare with; otherwise the two-colour
      // stops stand.
      if (c0 && c1) ShadeColorStops(props, *c0, *c1, first, second, focus, &stops);
      if (type == 5 || type == 6) {
        // A DrawingML path gradient says its kind; the VML shades keep their own rules.
        switch (props.Word(prop::kFillShadePath, 0)) {
          case prop::kShadePathCircle: PaintCircleShade(job, area, props, stops); break;
          case prop::kShadePathRect: PaintPathShade(job, area, props, stops, false); break;
          case prop::kShadePathShape: PaintPathShade(job, area, props, stops, true); break;
          default: PaintPathShade(job, area, props, stops, type == 6); break;
        }
      } else
        PaintLinearShade(job, area, props, stops, type != 4);
      return;
    }
    case 9: return;  // the slide's background shows through
    default: {
      auto c = front();
      if (!c) return;
      const QColor color = ToColor(*c, props.Fixed(kFillOpacity, 1.0));
      if (!PaintSolidFromCache(*p, area, nullptr, color)) p->fillPath(area, color);
      return;
    }
  }
}

QRectF PaintShape(const ShapeJob& job, const Props& props, const ColorResolver& resolve) {
  // An unusable job paints nothing and returns an empty rectangle, for which the caller reports no
  // drawn bounds.
  if (!job.painter || !job.outline || !Finite(job.toDevice)) return {};
  QPainter* p = job.painter;
  // Each sub-path is filled on its own, by the even-odd rule and with its own shade of the fill.
  struct Filled {
    QPainterPath area;
    geom::PathFill fill;
  };
  std::vector<Filled> fills;
  for (const auto& sub : job.outline->paths) {
    QPainterPath one = FillPathOf(sub);
    if (!one.isEmpty()) fills.push_back({std::move(one), sub.fill});
  }
  const auto line = ReadLine(props, resolve);
  const std::int32_t pib = props.Word(prop::kPictureId, 0);
  // The ids 0 and -1 stand for no picture; the frame then shows only its fill and line.
  const bool hasPicture = job.pictureFrame && pib != 0 && pib != -1;

  // What the shape may touch, in shape space: the fill, the frame of the picture and the line with
  // its joins and heads.
  QRectF reach;
  // The rectangle of the control points is cheap and contains the whole curve. It may be somewhat
  // too large, which is harmless for reported bounds.
  for (const Filled& f : fills) reach = reach.united(f.area.controlPointRect());
  if (hasPicture) reach = reach.united(job.box);
  if (line) {
    QRectF stroked;
    for (const auto& sub : job.outline->paths) {
      if (!sub.stroked) continue;
      QPainterPath one;
      AddSubPath(one, sub);
      stroked = stroked.united(one.controlPointRect());
    }
    // How far the line reaches past its path. A mitred corner can extend by the limit times half
    // the width, 8 units at width 2 and limit 8; for other joins 1.5 half widths also cover the
    // corner of a square cap, at about 1.41.
    double grow = line->width / 2 * (line->join == Qt::MiterJoin ? line->miter : 1.5);
    for (const Arrow& a : {ReadArrow(props, kLineStartArrow, kLineStartArrowWidth, kLineStartArrowLength, line->width),
                           ReadArrow(props, kLineEndArrow, kLineEndArrowWidth, kLineEndArrowLength, line->width)})
      if (a.kind) grow = std::max(grow, std::max(a.length, a.width / 2) + line->width);
    reach = reach.united(stroked.adjusted(-grow, -grow, grow, grow));
  }
  QRectF painted = job.toDevice.mapRect(reach);

  p->save();
  p->setPen(Qt::NoPen);
  if (props.Flag(prop::kShadow, false)) {
    if (auto rgb = resolve(prop::kShadowColor, kGrey)) {
      const double ox = std::clamp(props.Length(kShadowOffsetX, kDefaultShadowOffset), -1e4, 1e4);
      const double oy = std::clamp(props.Length(kShadowOffsetY, kDefaultShadowOffset), -1e4, 1e4);
      // The shadow is one united area of picture frame, visible fill and line, so that translucent
      // shadows do not darken where these overlap.
      QPainterPath silhouette;
      if (hasPicture) silhouette.addRect(job.box);
      if (HasVisibleFill(props, resolve))
        for (const Filled& f : fills) silhouette = silhouette.isEmpty() ? f.area : silhouette.united(f.area);
      if (line) silhouette = silhouette.united(LineArea(job, *line));
      silhouette.setFillRule(Qt::WindingFill);
      // Reading from the left: the shape is placed on the slide with its rotations, moved by the
      // offset there, and only then mapped to the device. The shadow thus falls in the same
      // direction however the shape is turned.
      const QTransform shadow = job.toDevice * job.slideToDevice.inverted() * QTransform::fromTranslate(ox, oy) *
                                job.slideToDevice;
      p->setTransform(shadow);
      const QColor color = ToColor(*rgb, props.Fixed(kShadowOpacity, 1.0));
      if (!PaintSolidFromCache(*p, silhouette, nullptr, color)) p->fillPath(silhouette, color);
      // The shadow may lie outside the shape, so its bounds are added to the result.
      painted = painted.united(shadow.mapRect(silhouette.controlPointRect()));
    }
  }
  // Needed whether or not a shadow was painted: it replaces the shadow's transform and sets the
  // one the fill, picture and line code expects.
  p->setTransform(job.toDevice);
  for (const Filled& f : fills) {
    if (f.fill == geom::PathFill::Normal) {
      PaintFill(job, f.area, props, resolve);
      continue;
    }
    // Lighter and darker sub-paths shade the shape's fill colours.
    const geom::PathFill shade = f.fill;
    // Wraps the resolver so that every fill type gets the shifted colours without knowing of it. A
    // colour that resolves to none stays none.
    const ColorResolver shaded = [&resolve, shade](std::int32_t id, std::uint32_t value) -> std::optional<std::uint32_t> {
      auto c = resolve(id, value);
      if (c && (id == prop::kFillColor || id == prop::kFillBackColor)) return ShadeColor(*c, shade);
      return c;
    };
    PaintFill(job, f.area, props, shaded);
  }
  if (hasPicture) {
    if (auto pic = FindPicture(job.pictures, pib)) {
      // The picture mirrors with the frame.
      const QPointF c = job.box.center();
      // Mirrors about the centre of the box, so the picture stays within its frame: in a box from
      // 10 to 30, a flip sends 10 to 30 and 30 to 10.
      QTransform mirror = QTransform::fromTranslate(-c.x(), -c.y()) *
                          QTransform::fromScale(job.flipH ? -1 : 1, job.flipV ? -1 : 1) *
                          QTransform::fromTranslate(c.x(), c.y());
      if (job.clipPicture && !fills.empty()) {
        QPainterPath inside;
        inside.setFillRule(Qt::WindingFill);
        for (const Filled& f : fills) inside.addPath(f.area);
        p->setClipPath(inside, Qt::IntersectClip);
      }
      p->setTransform(mirror * job.toDevice);
      // Only raster pictures can be turned grey this way; others are drawn in their own colours.
      if (props.Flag(prop::kPictureGray, false) && !pic->image.isNull()) pic = GreyPicture(*pic);
      PaintPicture(p, *pic, job.box, ReadCrops(props));
      // The mirroring was meant for the picture alone; the line follows in the plain transform.
      p->setTransform(job.toDevice);
    }
  }
  if (line) PaintLine(job, props, *line);
  p->restore();
  return painted;
}

}  // namespace drawing::paint
