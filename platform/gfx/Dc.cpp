/*
 * Implements a classic device context on top of QPainter. The pens, mapping, clip and path of a
 * context are kept in one state struct, and a drawing call maps its logical points to whole device
 * pixels, sets up the painter from that state, draws, and puts the painter's modes back. Shapes go
 * through the helper struct DcOps, which either draws them at once or, between BeginPath and
 * EndPath, collects them in device units for a later fill, stroke or clip. A changed clip is just
 * marked and reaches the painter at the next drawing call. Recordings also gather the bounds of
 * what was drawn.
 */
#include "platform/gfx/Dc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QString>

#include "platform/gfx/qt/Internal.h"

namespace gfx {

using base::Point;
using base::Rect;
using detail::ToQColor;

namespace {

// Fills and wide strokes are drawn shifted by just under half a pixel: Qt samples pixel centres at
// x + 0.5, the classic rules at integer points, and the shift makes ties at integer edges fall the
// classic way (left and top edges in, right and bottom edges out).
constexpr double kShift = 0.5 - 1.0 / 32.0;
constexpr int kMaxFontPixels = 4096;
constexpr double kPi = 3.14159265358979323846;

// Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
QPointF Snap(QPointF p) { return QPointF(std::round(p.x()), std::round(p.y())); }

// Device coordinates turned into ints are clamped to a range in which QRect and QRegion arithmetic
// cannot overflow (far beyond any device); NaN becomes 0.
constexpr double kIntLimit = double(1 << 28);
// Truncates where RoundInt below rounds: 2.7 gives 2 here and 3 there.
int ToInt(double v) { return std::isnan(v) ? 0 : int(std::clamp(v, -kIntLimit, kIntLimit)); }
int RoundInt(double v) { return std::isnan(v) ? 0 : static_cast<int>(std::lround(std::clamp(v, -kIntLimit, kIntLimit))); }

QPainter::CompositionMode Rop2Mode(int rop2) {
  switch (rop2) {
    case R2_BLACK: return QPainter::RasterOp_ClearDestination;
    case R2_NOTMERGEPEN: return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2_MASKNOTPEN: return QPainter::RasterOp_NotSourceAndDestination;
    case R2_NOTCOPYPEN: return QPainter::RasterOp_NotSource;
    case R2_MASKPENNOT: return QPainter::RasterOp_SourceAndNotDestination;
    case R2_NOT: return QPainter::RasterOp_NotDestination;
    case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTMASKPEN: return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_MASKPEN: return QPainter::RasterOp_SourceAndDestination;
    case R2_NOTXORPEN: return QPainter::RasterOp_NotSourceXorDestination;
    case R2_MERGENOTPEN: return QPainter::RasterOp_NotSourceOrDestination;
    case R2_MERGEPENNOT: return QPainter::RasterOp_SourceOrNotDestination;
    case R2_MERGEPEN: return QPainter::RasterOp_SourceOrDestination;
    case R2_WHITE: return QPainter::RasterOp_SetDestination;
    // Draw returns before this for R2_NOP, so what arrives here is R2_COPYPEN: the plain pen or
    // brush colour.
    default: return QPainter::CompositionMode_SourceOver;
  }
}

// Translates a raster operation for Blit. For an unknown code it answers false and leaves `mode`
// unset, so the caller must check the answer first.
bool BlitMode(std::uint32_t rop, QPainter::CompositionMode& mode) {
  switch (rop) {
    case SRCCOPY: mode = QPainter::CompositionMode_Source; return true;
    case SRCPAINT: mode = QPainter::RasterOp_SourceOrDestination; return true;
    case SRCAND: mode = QPainter::RasterOp_SourceAndDestination; return true;
    case SRCINVERT: mode = QPainter::RasterOp_SourceXorDestination; return true;
    case SRCERASE: mode = QPainter::RasterOp_SourceAndNotDestination; return true;
    case NOTSRCCOPY: mode = QPainter::RasterOp_NotSource; return true;
    case NOTSRCERASE: mode = QPainter::RasterOp_NotSourceAndNotDestination; return true;
    case MERGEPAINT: mode = QPainter::RasterOp_NotSourceOrDestination; return true;
    default: return false;
  }
}

// Lengths of alternating on and off runs; an empty list means a solid line. The unit is one pixel
// for cosmetic pens and the pen width for geometric ones, as Qt expects: PS_DASH is 18 on and 6
// off in pixels, but with a geometric pen 4 wide it is 12 on and 4 off.
QVector<qreal> DashPattern(const Pen& pen, bool geometric) {
  QVector<qreal> d;
  switch (pen.Kind()) {
    case PS_DASH: d = geometric ? QVector<qreal>{3, 1} : QVector<qreal>{18, 6}; break;
    case PS_DOT: d = geometric ? QVector<qreal>{1, 1} : QVector<qreal>{3, 3}; break;
    case PS_DASHDOT: d = geometric ? QVector<qreal>{3, 1, 1, 1} : QVector<qreal>{9, 6, 3, 6}; break;
    case PS_DASHDOTDOT: d = geometric ? QVector<qreal>{3, 1, 1, 1, 1, 1} : QVector<qreal>{9, 3, 3, 3, 3, 3}; break;
    case PS_ALTERNATE: d = {1, 1}; break;
    case PS_USERSTYLE: {
      // User lengths are divided by the pen width because the pattern counts in widths: a length
      // of 10 with a pen 5 wide becomes 2.
      const double unit = geometric ? std::max(1, pen.width) : 1.0;
      bool any = false;
      for (std::size_t i = 0; i < pen.dashes.size() && i < 16; ++i) {
        // Zero entries are raised to a tiny length so the on and off order is kept. `any` looks at
        // the raw values, so a list of nothing but zeros is cleared and draws solid.
        const double v = std::max(1e-3, pen.dashes[i] / unit);
        any = any || pen.dashes[i] > 0;
        d << v;
      }
      if (!any) d.clear();
      else if (d.size() % 2 == 1) d += QVector<qreal>(d);  // an odd list repeats with on and off swapped
      break;
    }
    default: break;
  }
  return d;
}

QString ToQString(std::u16string_view text) { return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())); }

Qt::BrushStyle HatchStyle(int hatch) {
  switch (hatch) {
    case HS_VERTICAL: return Qt::VerPattern;
    case HS_FDIAGONAL: return Qt::FDiagPattern;
    case HS_BDIAGONAL: return Qt::BDiagPattern;
    case HS_CROSS: return Qt::CrossPattern;
    case HS_DIAGCROSS: return Qt::DiagCrossPattern;
    default: return Qt::HorPattern;
  }
}

// An unusable pattern or an unknown style gives an empty QBrush, which paints nothing. Pattern
// bitmaps are converted to 32 bits, which resolves the colours of indexed ones.
QBrush MakeBrush(const Brush& b) {
  switch (b.style) {
    case BS_SOLID: return QBrush(ToQColor(b.color));
    case BS_HATCHED: return QBrush(ToQColor(b.color), HatchStyle(b.hatch));
    case BS_PATTERN:
      if (b.pattern && !b.pattern->IsNull()) return QBrush(b.pattern->impl().image.convertToFormat(QImage::Format_RGB32));
      return QBrush();
    default: return QBrush();
  }
}

// Parametric angle (degrees, counter-clockwise on screen) of the radial through `p`.
double RadialAngle(const QRectF& box, QPointF p) {
  const QPointF c = box.center();
  // The lower limit keeps the division below defined for a box without width or height.
  const double rx = std::max(box.width() / 2, 1e-9), ry = std::max(box.height() / 2, 1e-9);
  // Dividing by the radii turns the direction into the ellipse's own angle, and y is negated
  // because device y grows downwards. For a box of 200 by 100 centred on (100, 50), the point
  // (200, 0) gives 45 degrees, although the line to it rises by less.
  return std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx) * 180.0 / kPi;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Impl

Dc::Impl::~Impl() {
  // The painter must stop before the count drops: once the count is zero, copies of the bitmap
  // share its pixels again.
  if (ownedPainter) ownedPainter->end();
  if (bitmap) --bitmap->impl().painters;
}

// Maps page units to device units. The window origin lands on the viewport origin, and the ratio
// of the two extents is the scale.
QTransform Dc::Impl::PageTransform() const {
  // Pure translation: with viewport origin 10 and window origin 30, x = 50 lands on 30.
  if (s.mapMode == MM_TEXT)
    return QTransform::fromTranslate(s.viewportOrg.x() - s.windowOrg.x(), s.viewportOrg.y() - s.windowOrg.y());
  // The divisions rely on the window extent not being zero, which SetWindowExt sees to by refusing
  // zeros.
  double sx = double(s.viewportExt.width()) / s.windowExt.width();
  double sy = double(s.viewportExt.height()) / s.windowExt.height();
  if (s.mapMode == MM_ISOTROPIC) {
    // Both axes take the smaller scale but keep their own direction: 2 and -0.5 become 0.5 and
    // -0.5.
    const double m = std::min(std::abs(sx), std::abs(sy));
    sx = std::copysign(m, sx);
    sy = std::copysign(m, sy);
  }
  return QTransform(sx, 0, 0, sy, s.viewportOrg.x() - s.windowOrg.x() * sx, s.viewportOrg.y() - s.windowOrg.y() * sy);
}

// Brings the painter's clip up to date if the state's clip has changed. It resets the painter's
// transform, so callers run it before they set their own.
void Dc::Impl::ApplyClip() {
  if (!clipDirty) return;
  // The clip is in device pixels, and QPainter would otherwise send it through the current
  // transform.
  p->setTransform(QTransform());
  if (s.clip) {
    p->setClipRegion(*s.clip);
    usedClip = true;
  }  else if (!recording || p->hasClipping()) p->setClipping(false);
  clipDirty = false;
}

// Grows the drawn area of a recording. The clip counts with its bounding box alone, so for a clip
// of several parts the result can be larger than what was painted.
void Dc::Impl::AddBounds(const QRectF& r) {
  if (!recording || r.isEmpty()) return;
  QRectF b = r;
  if (s.clip) b = b.intersected(QRectF(s.clip->boundingRect()));
  if (b.isEmpty()) return;
  // The first box replaces the initial value, so the origin is not drawn into the union by
  // accident.
  bounds = haveBounds ? bounds.united(b) : b;
  haveBounds = true;
}

// Builds a context around a painter that has already begun. `owned` carries the painter's
// ownership where the context is to end it; the raw pointer is what the drawing uses.
std::unique_ptr<Dc> MakeDc(QPainter* painter, std::unique_ptr<QPainter> owned, Bitmap* bitmap, int dpiX, int dpiY,
                           int width, int height, bool recording) {
  auto impl = std::make_unique<Dc::Impl>();
  impl->p = painter;
  impl->ownedPainter = std::move(owned);
  impl->bitmap = bitmap;
  // Matched by the decrement in ~Impl. While it is above zero, copying the bitmap copies its
  // pixels.
  if (bitmap) ++bitmap->impl().painters;
  impl->dpiX = dpiX > 0 ? dpiX : 96;
  impl->dpiY = dpiY > 0 ? dpiY : 96;
  impl->width = width;
  impl->height = height;
  impl->recording = recording;
  impl->s.font = StockFont(DEFAULT_GUI_FONT);
  // Shapes are drawn without smoothing so that their edges fall on whole pixels; text keeps its
  // smoothing.
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setRenderHint(QPainter::TextAntialiasing, true);
  return std::make_unique<Dc>(std::move(impl));
}

// Drawing helpers that need the private state live in this class so the public calls stay short.
struct DcOps {
  // Just a reference: a DcOps is made on the stack for one call and must not outlive the context.
  Dc::Impl& d;

  QTransform Xf() const { return d.Transform(); }
  QPointF Dev(double x, double y) const { return Snap(Xf().map(QPointF(x, y))); }
  QPointF Dev(Point p) const { return Dev(p.x, p.y); }

  /// The device box of a logical rectangle for Rectangle and Ellipse: corners snapped, normalised, and
  /// right and bottom pulled in by one pixel (they are exclusive).
  QRectF OutlineBox(int l, int t, int r, int b) const {
    // Normalising comes first, so that under a mirrored mapping it is still the device's right and
    // bottom that lose a pixel. Rectangle(0, 0, 10, 5) in MM_TEXT gives a box from (0, 0) to (9,
    // 4).
    QRectF box = QRectF(Dev(l, t), Dev(r, b)).normalized();
    box.setRight(box.right() - 1);
    box.setBottom(box.bottom() - 1);
    // An inside-frame pen is moved inwards by half its width so the stroke stays within the box:
    // with a pen 4 wide, 0 to 9 becomes 2 to 7. A box too small for that is left as it is.
    if (d.s.pen.Kind() == PS_INSIDEFRAME && d.s.pen.IsGeometric()) {
      const double half = PenDeviceWidth() / 2.0;
      if (box.width() > 2 * half && box.height() > 2 * half) box.adjust(half, half, -half, -half);
    }
    return box;
  }

  double Scale() const {
    const QTransform xf = Xf();
    // The square root of the area factor, one number for both axes: a mapping that scales by 2 and
    // 8 gives 4.
    return std::sqrt(std::abs(xf.m11() * xf.m22() - xf.m12() * xf.m21()));
  }
  double PenDeviceWidth() const { return std::max(1.0, d.s.pen.width * Scale()); }

  // Translates the selected pen. For thin pens Draw looks no further than isCosmetic() and leaves
  // the pixels to StrokeOnePixel, so cap and dashes set here take effect through Qt for wide pens.
  QPen MakePen() const {
    const Pen& pen = d.s.pen;
    QPen q(ToQColor(pen.color));
    // A geometric pen that comes out at one device pixel or less is treated as a thin one, so the
    // answer depends on the mapping at the time of drawing.
    const bool geometric = pen.IsGeometric() && pen.width * Scale() > 1.0;
    if (!geometric) {
      q.setWidth(0);
      q.setCosmetic(true);
      q.setCapStyle(Qt::FlatCap);  // a one-pixel line leaves out its last pixel
      q.setJoinStyle(Qt::MiterJoin);
    } else {
      q.setWidthF(PenDeviceWidth());
      switch (pen.style & PS_ENDCAP_MASK) {
        case PS_ENDCAP_SQUARE: q.setCapStyle(Qt::SquareCap); break;
        case PS_ENDCAP_FLAT: q.setCapStyle(Qt::FlatCap); break;
        default: q.setCapStyle(Qt::RoundCap); break;
      }
      switch (pen.style & PS_JOIN_MASK) {
        case PS_JOIN_BEVEL: q.setJoinStyle(Qt::BevelJoin); break;
        case PS_JOIN_MITER: q.setJoinStyle(Qt::MiterJoin); q.setMiterLimit(d.s.miterLimit); break;
        default: q.setJoinStyle(Qt::RoundJoin); break;
      }
    }
    const QVector<qreal> dashes = DashPattern(pen, geometric);
    if (!dashes.isEmpty()) q.setDashPattern(dashes);
    return q;
  }

  // Sets whether the gaps of a hatch brush show the background colour or leave what is underneath.
  void PrepareBackground() {
    d.p->setBackgroundMode(d.s.bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    d.p->setBackground(QBrush(ToQColor(d.s.bkColor)));
  }

  /// Fills and strokes a path given in device units with the current pen and brush (or adds it to the
  /// open path).
  bool Render(QPainterPath dev, bool fill, bool stroke) {
    if (d.s.pathOpen) {
      d.s.path.addPath(dev);
      // The shape is complete, so a following LineTo must begin a new figure at the current
      // position.
      d.s.figureOpen = false;
      return true;
    }
    return Draw(dev, fill, stroke);
  }

  /// Strokes an open figure (or adds it to the open path, where later calls may continue it).
  bool StrokeFigure(const QPainterPath& dev) {
    if (d.s.pathOpen) {
      d.s.path.addPath(dev);
      d.s.figureOpen = true;
      return true;
    }
    return Draw(dev, false, true);
  }

  // Every path meant for the surface ends up here. Fill comes first and stroke second, so the
  // outline lies on top of the interior.
  bool Draw(QPainterPath dev, bool fill, bool stroke) {
    if (d.s.rop2 == R2_NOP) return true;
    QPainter* p = d.p;
    // Has to come before the transforms below, because it may reset the painter's transform.
    d.ApplyClip();
    p->setCompositionMode(Rop2Mode(d.s.rop2));
    PrepareBackground();
    dev.setFillRule(d.s.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    if (fill && !d.s.brush.IsNull()) {
      // The shift is 15/32 of a pixel. A left edge at 2 moves to 2.469, so the centre of pixel 2
      // at 2.5 is inside; a right edge at 9 moves to 9.469 and leaves out pixel 9, whose centre is
      // at 9.5.
      p->setTransform(QTransform::fromTranslate(kShift, kShift));
      QBrush brush = MakeBrush(d.s.brush);
      brush.setTransform(QTransform::fromTranslate(-kShift, -kShift));  // patterns stay on the device grid
      p->fillPath(dev, brush);
      d.AddBounds(dev.boundingRect());
    }
    if (stroke && !d.s.pen.IsNull()) {
      const QPen pen = MakePen();
      if (pen.isCosmetic()) {
        StrokeOnePixel(dev);
      } else {
        p->setTransform(QTransform::fromTranslate(kShift, kShift));
        // Half the pen on each side of the path, plus one pixel of margin.
        const double half = pen.widthF() / 2 + 1;
        d.AddBounds(dev.boundingRect().adjusted(-half, -half, half, half));
        p->strokePath(dev, pen);
      }
    }
    p->setTransform(QTransform());
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->setBackgroundMode(Qt::TransparentMode);  // recordings replay later calls with this state
    return true;
  }

  /// One-pixel lines are rasterised here rather than by Qt, so that every segment leaves out its last
  /// pixel in the drawing direction and dash patterns count pixels, as the classic rules say.
  void StrokeOnePixel(const QPainterPath& dev) {
    std::vector<double> dashes;
    const Pen& pen = d.s.pen;
    const bool geometric = pen.IsGeometric();
    const double unit = geometric ? PenDeviceWidth() : 1.0;
    // Lengths become whole pixels and at least 1, so no run vanishes from the pattern.
    for (qreal v : DashPattern(pen, geometric)) dashes.push_back(std::max(1.0, std::round(v * unit)));
    double period = 0;
    for (double v : dashes) period += v;
    QPolygon pixels;
    // Counts pixel steps along the whole path. It is not reset between segments or figures, so
    // dashes run on around corners.
    long index = 0;
    auto plot = [&](int x, int y) {
      bool on = true;
      if (period > 0) {
        // Finds the run that the step falls in; even runs are drawn. With runs of 18 and 6, step
        // 20 leaves 2 after the first run and is a gap, while step 24 wraps to 0 and is drawn
        // again.
        double at = std::fmod(double(index), period);
        for (std::size_t i = 0; i < dashes.size(); ++i) {
          if (at < dashes[i]) {
            on = i % 2 == 0;
            break;
          }
          at -= dashes[i];
        }
      }
      ++index;
      if (on) pixels << QPoint(x, y);
    };
    // Only the part of each segment that can be seen is stepped through, so coordinates from a file
    // cannot make a line take forever; skipped steps still count for the dash pattern.
    const QRectF area = QRectF(Visible().boundingRect()).adjusted(-2, -2, 2, 2);
    constexpr double kLimit = double(1 << 28);
    for (const QPolygonF& poly : dev.toSubpathPolygons()) {
      for (int i = 0; i + 1 < poly.size(); ++i) {
        // Clamping keeps llround in range and the products below within 64 bits: steps and
        // distances reach at most 2^29, so 2 * k * ady stays at or below 2^59.
        const std::int64_t ax = std::llround(std::clamp(poly[i].x(), -kLimit, kLimit));
        const std::int64_t ay = std::llround(std::clamp(poly[i].y(), -kLimit, kLimit));
        const std::int64_t bx = std::llround(std::clamp(poly[i + 1].x(), -kLimit, kLimit));
        const std::int64_t by = std::llround(std::clamp(poly[i + 1].y(), -kLimit, kLimit));
        const std::int64_t adx = std::abs(bx - ax), ady = std::abs(by - ay);
        const std::int64_t steps = std::max(adx, ady);
        // A segment without length draws nothing and does not move the dash pattern.
        if (steps == 0) continue;
        // Liang-Barsky: the parameter range of the segment inside the area.
        double t0 = 0, t1 = 1;
        // One pair for each edge of the area, in the order left, right, top, bottom: the movement
        // towards that edge and the distance to it.
        const double px[4] = {-double(bx - ax), double(bx - ax), -double(by - ay), double(by - ay)};
        const double qx[4] = {ax - area.left(), area.right() - ax, ay - area.top(), area.bottom() - ay};
        bool visible = true;
        for (int e = 0; e < 4 && visible; ++e) {
          // The segment runs parallel to this edge, so it is either wholly on the inner side or
          // not visible at all.
          if (px[e] == 0) {
            visible = qx[e] >= 0;
          } else {
            const double t = qx[e] / px[e];
            // A negative movement means the segment enters across this edge, which raises the
            // start; a positive one means it leaves, which lowers the end.
            if (px[e] < 0) t0 = std::max(t0, t);
            else t1 = std::min(t1, t);
          }
        }
        if (!visible || t0 > t1) {
          index += steps;
          continue;
        }
        // One extra step at either end covers rounding. For a line from x = 0 to 1000 and an area
        // ending at 250, t1 is 0.25 and k1 is 251, so 251 steps run instead of 1000.
        const std::int64_t k0 = std::max<std::int64_t>(0, std::int64_t(std::floor(t0 * double(steps))) - 1);
        const std::int64_t k1 = std::min<std::int64_t>(steps, std::int64_t(std::ceil(t1 * double(steps))) + 1);
        const int sx = bx >= ax ? 1 : -1, sy = by >= ay ? 1 : -1;
        // With this, the steps plotted in the loop and the remainder added after it, the index
        // grows by exactly `steps`, whatever part was visible.
        index += k0;
        for (std::int64_t k = k0; k < k1; ++k) {  // the end point itself is left out
          std::int64_t x, y;
          if (adx >= ady) {
            x = ax + sx * k;
            // Integer division that rounds the minor offset to the nearest pixel. From (0, 0) to
            // (4, 2), k = 0 to 3 gives the offsets 0, 1, 1, 2, so the pixels are (0, 0), (1, 1),
            // (2, 1) and (3, 2).
            y = ay + sy * ((2 * k * ady + adx) / (2 * adx));
          } else {
            y = ay + sy * k;
            x = ax + sx * ((2 * k * adx + ady) / (2 * ady));
          }
          plot(int(x), int(y));
        }
        index += steps - k1;
      }
    }
    if (pixels.isEmpty()) return;
    QPen onePixel(ToQColor(pen.color), 0);
    onePixel.setCosmetic(true);
    d.p->setTransform(QTransform());
    d.p->setPen(onePixel);
    d.p->drawPoints(pixels);
    d.AddBounds(QRectF(pixels.boundingRect()));  // a QPolygon's box already includes its last pixel
  }

  /// Fills a device rectangle (right and bottom exclusive) with a brush, ignoring the pen and ROP2.
  bool FillDevice(const QRect& r, const QBrush& brush, QPainter::CompositionMode mode) {
    // Nothing to paint counts as success. FrameRect relies on this for boxes too small to have
    // sides.
    if (r.isEmpty()) return true;
    d.ApplyClip();
    PrepareBackground();
    d.p->setTransform(QTransform());
    d.p->setCompositionMode(mode);
    d.p->fillRect(r, brush);
    d.p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    d.p->setBackgroundMode(Qt::TransparentMode);
    d.AddBounds(QRectF(r));
    return true;
  }

  QRect DeviceRect(const Rect& r) const {
    return DeviceBox(r.left, r.top, r.right, r.bottom);
  }
  /// The device rectangle of logical edges given as doubles (so that x + width cannot overflow).
  QRect DeviceBox(double left, double top, double right, double bottom) const {
    const QRectF box = QRectF(Dev(left, top), Dev(right, bottom)).normalized();
    const int l = ToInt(box.left()), t = ToInt(box.top()), r = ToInt(box.right()), b = ToInt(box.bottom());
    // The size is the plain difference of the edges: 0 to 10 gives a width of 10, and
    // QRect::right() then answers 9, the last column inside.
    return QRect(QPoint(l, t), QSize(r - l, b - t));
  }

  // Begins a figure at the current position unless one is under way. The calls that draw from the
  // current position use it before adding to an open path.
  void EnsureFigure() {
    if (!d.s.figureOpen) {
      d.s.path.moveTo(Dev(d.s.position.x(), d.s.position.y()));
      d.s.figureOpen = true;
    }
  }

  QPainterPath ArcPath(int l, int t, int r, int b, int xs, int ys, int xe, int ye, int closeKind, QPointF* start,
                       QPointF* end) const {
    // closeKind 0 arc, 1 chord, 2 pie. Built in device space where the mapping keeps axes; under a
    // rotating mapping in logical space and then mapped.
    const QTransform xf = Xf();
    const bool rotating = xf.isRotating();
    QRectF box;
    QPointF ps, pe;
    if (!rotating) {
      // OutlineBox has already taken off the exclusive right and bottom pixel, so arcs line up
      // with an Ellipse of the same rectangle.
      box = OutlineBox(l, t, r, b);
      ps = Dev(xs, ys);
      pe = Dev(xe, ye);
    } else {
      box = QRectF(QPointF(l, t), QPointF(r, b)).normalized();
      ps = QPointF(xs, ys);
      pe = QPointF(xe, ye);
    }
    const double a0 = RadialAngle(box, ps);
    const double a1 = RadialAngle(box, pe);
    // Angles grow counter-clockwise, so the loops below bring the sweep into the range above 0 up
    // to 360, or its negative for clockwise. From 90 to -90 the difference of -180 becomes 180
    // counter-clockwise and stays -180 clockwise. Equal radials give a full turn.
    double sweep = a1 - a0;
    const bool clockwise = d.s.arcDirection == AD_CLOCKWISE;
    if (!clockwise) {
      while (sweep <= 0) sweep += 360;
      while (sweep > 360) sweep -= 360;
    } else {
      while (sweep >= 0) sweep -= 360;
      while (sweep < -360) sweep += 360;
    }
    QPainterPath path;
    if (closeKind == 2) {
      // Starting at the centre makes arcTo add the first straight side, and closing the figure
      // adds the second.
      path.moveTo(box.center());
      path.arcTo(box, a0, sweep);
      path.closeSubpath();
    } else {
      path.arcMoveTo(box, a0);
      path.arcTo(box, a0, sweep);
      if (closeKind == 1) path.closeSubpath();
    }
    if (start || end) {
      // A separate path works out the points on the ellipse at both angles, so the result itself
      // gets no extra moves.
      QPainterPath probe;
      probe.arcMoveTo(box, a0);
      if (start) *start = probe.currentPosition();
      probe.arcMoveTo(box, a0 + sweep);
      if (end) *end = probe.currentPosition();
    }
    if (rotating) {
      // Up to here everything was logical; path and both end points are mapped together so that
      // the caller receives device units either way.
      path = xf.map(path);
      if (start) *start = xf.map(*start);
      if (end) *end = xf.map(*end);
    }
    return path;
  }

  // --- Text ---------------------------------------------------------------------------------------
  double FontScaleY() const {
    const QTransform xf = Xf();
    // The length of a logical unit step in y after mapping, which stays right when the mapping
    // rotates. FontScaleX does the same for x.
    return std::hypot(xf.m21(), xf.m22());
  }
  double FontScaleX() const {
    const QTransform xf = Xf();
    return std::hypot(xf.m11(), xf.m12());
  }

  // Builds the Qt font in device pixels for the mapping in force, so it is made anew for each text
  // call. Text measured with it must be divided by the font scales to get logical units.
  QFont MakeFont() const {
    const LogFont& lf = d.s.font;
    QFont f(lf.faceName.empty() ? QStringLiteral("Liberation Sans") : ToQString(lf.faceName));
    f.setKerning(false);
    f.setWeight(QFont::Weight(std::clamp(lf.weight == FW_DONTCARE ? FW_NORMAL : lf.weight, 100, 900)));
    f.setItalic(lf.italic);
    f.setUnderline(lf.underline);
    f.setStrikeOut(lf.strikeOut);
    if (lf.quality == NONANTIALIASED_QUALITY) f.setStyleStrategy(QFont::NoAntialias);
    double em;
    if (lf.height < 0) {
      // A negative height is the em size itself: -12 under a scale of 2 gives 24 pixels.
      em = -double(lf.height) * FontScaleY();
    } else if (lf.height > 0) {
      // A cell height: find the em size whose ascent + descent is that height.
      QFont ref = f;
      // Measured at a large size to keep rounding small. If ascent and descent come to 1150 at
      // 1000 pixels, a cell height of 23 needs an em size of 20.
      ref.setPixelSize(1000);
      const QFontMetricsF fm(ref);
      const double cell = fm.ascent() + fm.descent();
      em = lf.height * FontScaleY() * (cell > 0 ? 1000.0 / cell : 1.0);
    } else {
      // Height zero asks for a default size, taken in device pixels whatever the mapping.
      em = 12.0;
    }
    // setPixelSize needs a positive size, and the upper limit stops an extreme mapping from asking
    // for enormous glyphs.
    f.setPixelSize(std::clamp(RoundInt(em), 1, kMaxFontPixels));
    return f;
  }

  /// Angle (degrees, clockwise on the device) of the text's baseline.
  double TextAngle() const {
    const QTransform xf = Xf();
    // The escapement is in tenths of a degree counter-clockwise while Qt turns clockwise, hence
    // the subtraction: 900 without rotation gives -90, text that reads upwards.
    return std::atan2(xf.m12(), xf.m11()) * 180.0 / kPi - d.s.font.escapement / 10.0;
  }

  // Draws one line of text for TextOut and ExtTextOut. The reference point is mapped to the
  // device, a frame is laid there with its x axis along the baseline, and alignment is expressed
  // as offsets inside that frame, so rotated text needs no separate handling.
  bool Text(double x, double y, std::u16string_view text, std::span<const int> dx, unsigned options,
            const Rect* rect) {
    const QTransform xf = Xf();
    QPainter* p = d.p;
    const bool updateCp = (d.s.textAlign & TA_UPDATECP) != 0;
    // With TA_UPDATECP the coordinates passed in are ignored and the current position is used
    // instead.
    if (updateCp) {
      x = d.s.position.x();
      y = d.s.position.y();
    }
    // The rectangle is filled before any text and does not depend on the background mode, which
    // governs the text cell further down.
    if (rect && (options & ETO_OPAQUE)) FillDevice(DeviceRect(*rect), QBrush(ToQColor(d.s.bkColor)), QPainter::CompositionMode_SourceOver);
    const QFont font = MakeFont();
    const QFontMetricsF fm(font);
    const QString qs = ToQString(text);
    // The spacing needs one entry for each UTF-16 unit. A shorter list is ignored and the font's
    // own advances are used.
    const bool useDx = !dx.empty() && dx.size() >= text.size();
    double width = 0;
    if (useDx) {
      for (std::size_t i = 0; i < text.size(); ++i) width += dx[i];
      width *= FontScaleX();
    } else {
      width = fm.horizontalAdvance(qs);
    }
    double x0 = 0;
    // The bits of TA_CENTER include that of TA_RIGHT, so masking with it separates the three
    // cases. For a width of 50, x0 is -50 for right, -25 for centre and 0 for left. The vertical
    // switch below works alike.
    switch (d.s.textAlign & TA_CENTER) {
      case TA_RIGHT: x0 = -width; break;
      case TA_CENTER: x0 = -width / 2; break;
      default: break;
    }
    double baseline = 0;
    switch (d.s.textAlign & TA_BASELINE) {
      case TA_BASELINE: baseline = 0; break;
      case TA_BOTTOM: baseline = -fm.descent(); break;
      // Top alignment: the baseline lies one ascent below the reference point.
      default: baseline = fm.ascent(); break;
    }
    QPointF origin = xf.map(QPointF(x, y));
    const double angle = TextAngle();
    // The remainder makes a full turn count as upright too, and the tolerance absorbs the noise of
    // the angle calculation.
    if (std::abs(std::remainder(angle, 360.0)) < 1e-9) {
      // Upright text sits on whole pixels, as the classic output does; it also keeps recordings exact.
      origin = Snap(origin);
      x0 = std::round(x0);
      baseline = std::round(baseline);
    }
    QTransform frame;
    frame.translate(origin.x(), origin.y());
    frame.rotate(angle);

    d.ApplyClip();
    bool clipped = false;
    if (rect && (options & ETO_CLIPPED)) {
      // The extra rectangle applies to this text alone, so it is set between save() and restore().
      // It narrows an existing clip, or stands alone where there is none.
      p->save();
      p->setTransform(QTransform());
      p->setClipRect(DeviceRect(*rect), d.s.clip ? Qt::IntersectClip : Qt::ReplaceClip);
      clipped = true;
      d.usedClip = true;
    }
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->setTransform(frame);
    const QRectF cell(x0, baseline - fm.ascent(), width, fm.ascent() + fm.descent());
    // The background is painted here as one cell, so Qt's own text background is switched off
    // below.
    if (d.s.bkMode == OPAQUE) p->fillRect(cell, ToQColor(d.s.bkColor));
    p->setFont(font);
    p->setPen(ToQColor(d.s.textColor));
    p->setBackgroundMode(Qt::TransparentMode);
    if (useDx) {
      double at = x0;
      const double sx = FontScaleX();
      for (std::size_t i = 0; i < text.size();) {
        // A surrogate pair is drawn as one character, yet both of its entries count towards the
        // advance: 10 and 0 move on by 10.
        const std::size_t n = (QChar::isHighSurrogate(text[i]) && i + 1 < text.size()) ? 2 : 1;
        p->drawText(QPointF(at, baseline), ToQString(text.substr(i, n)));
        for (std::size_t k = 0; k < n; ++k) at += dx[i + k] * sx;
        i += n;
      }
    } else {
      p->drawText(QPointF(x0, baseline), qs);
    }
    d.AddBounds(frame.mapRect(cell));
    if (clipped) {
      p->restore();
      // The painter has been put back to an earlier state, so the next call sets the clip again
      // from the state.
      d.clipDirty = true;
    }
    p->setTransform(QTransform());
    if (updateCp) {
      const QPointF endDev = frame.map(QPointF(x0 + width, 0));
      bool ok = false;
      const QTransform inv = xf.inverted(&ok);
      // The difference of two points mapped back cancels the translation and the snapping of the
      // origin. A text 40 device pixels wide under a scale of 2 moves x by 20. If the mapping has
      // no inverse, the position stays.
      const QPointF shift = ok ? inv.map(endDev) - inv.map(frame.map(QPointF(x0, 0))) : QPointF();
      d.s.position = QPointF(x + shift.x(), y + shift.y());
    }
    return true;
  }

  QRegion FullArea() const {
    if (d.width > 0 && d.height > 0) return QRegion(0, 0, d.width, d.height);
    return QRegion(-(1 << 16), -(1 << 16), 1 << 17, 1 << 17);  // recordings
  }
  // What clip changes start from: without a clip it is the whole surface, so excluding a rectangle
  // has something to cut from.
  QRegion Visible() const { return d.s.clip ? *d.s.clip & FullArea() : FullArea(); }

  // All clip changes but RestoreDC come through here. Without the flag the painter would go on
  // using the previous clip.
  int SetClip(std::optional<QRegion> clip) {
    d.s.clip = std::move(clip);
    d.clipDirty = true;
    return d.s.clip ? detail::RegionKind(*d.s.clip) : SIMPLEREGION;
  }

  // Answers the image to read from. When source and target are one image it is copied first, since
  // drawing would otherwise read pixels it has already overwritten. `copy` belongs to the caller
  // and must live until the blit is done.
  const QImage* SourceImage(const Bitmap& src, QImage& copy) const {
    const QImage& img = src.impl().image;
    if (d.bitmap && &d.bitmap->impl().image == &img) {  // copying within one image
      copy = img.copy();
      return &copy;
    }
    return &img;
  }

  /// An unscaled SRCCOPY between two images of one 32-bit format: the rows of every rectangle of the
  /// visible area copied directly. The painter's own path clips a complex region span by span and
  /// hands long span lists to a thread pool, which costs several times the copy itself. False when
  /// the blit is not of that kind (the painter then draws it).
  bool CopyDirect(const QRectF& target, const QImage& src, const QRectF& srcRect, std::uint32_t rop, bool mirrored) {
    // Needs a real bitmap and a mapping that merely translates; scaling, mirroring or another
    // raster operation goes to the painter.
    if (rop != SRCCOPY || mirrored || !d.bitmap || d.recording || Xf().type() > QTransform::TxTranslate) return false;
    QImage& dst = d.bitmap->impl().image;
    // The target must hold its pixels alone, so that bits() below does not have to make a new copy
    // of them.
    if (&dst == &src || dst.format() != src.format() || dst.depth() != 32 || !dst.isDetached()) return false;
    const QRect dest = target.toRect(), source = srcRect.toRect();
    // toRect() rounds, and comparing back rejects fractional positions. The source must lie wholly
    // inside its image because memcpy checks nothing; the target side is bounded by Visible().
    if (QRectF(dest) != target || QRectF(source) != srcRect || dest.size() != source.size() ||
        !src.rect().contains(source))
      return false;
    const QRegion visible = Visible() & QRegion(dest);
    // The offset from a target pixel to its source pixel: source left 3 and target left 10 give
    // -7.
    const int dx = source.left() - dest.left(), dy = source.top() - dest.top();
    const qsizetype dstStride = dst.bytesPerLine(), srcStride = src.bytesPerLine();
    uchar* dstBits = dst.bits();
    const uchar* srcBits = src.constBits();
    // The rectangles come in bands of one height, left to right: copy a band row by row across all
    // of its rectangles, so that memory is walked in the order it lies.
    const QRect* const end = visible.end();
    for (const QRect* band = visible.begin(); band != end;) {
      // `next` moves past the rectangles that share this one's top and bottom, which together make
      // up the band.
      const QRect* next = band;
      while (next != end && next->top() == band->top() && next->bottom() == band->bottom()) ++next;
      for (int row = band->top(); row <= band->bottom(); ++row) {
        uchar* to = dstBits + row * dstStride;
        const uchar* from = srcBits + (row + dy) * srcStride;
        for (const QRect* r = band; r != next; ++r)
          std::memcpy(to + qsizetype(r->left()) * 4, from + qsizetype(r->left() + dx) * 4,
                      static_cast<std::size_t>(r->width()) * 4);
      }
      band = next;
    }
    return true;
  }

  // Common end of the bitmap copies. The target comes in logical units and the source rectangle in
  // pixels of `src`; a negative width or height on either side asks for mirroring.
  bool Blit(int x, int y, int w, int h, const QImage& src, QRectF srcRect, std::uint32_t rop) {
    QPainter::CompositionMode mode;
    // An unknown raster operation or a null source fails here, before the painter is touched.
    if (!BlitMode(rop, mode) || src.isNull()) return false;
    // The sums are made as doubles so that x + w cannot overflow an int.
    const QPointF a = Dev(x, y), b = Dev(double(x) + w, double(y) + h);
    // Mirrored when just one side runs backwards: a target width of -20 with a positive source
    // flips the image, and with a negative source as well the two cancel out.
    bool mirrorX = (b.x() < a.x()) != (srcRect.width() < 0);
    bool mirrorY = (b.y() < a.y()) != (srcRect.height() < 0);
    const QRectF target = QRectF(a, b).normalized();
    srcRect = srcRect.normalized();
    if (target.isEmpty() || srcRect.isEmpty()) return true;
    // No ApplyClip is needed before this, since the direct copy restricts itself to the visible
    // region.
    if (CopyDirect(target, src, srcRect, rop, mirrorX || mirrorY)) return true;
    d.ApplyClip();
    QTransform t;
    // For a mirrored axis the origin goes to the far edge and the scale of -1 makes the image run
    // back from there, so drawImage can use the same rectangle in all cases.
    t.translate(mirrorX ? target.right() : target.left(), mirrorY ? target.bottom() : target.top());
    t.scale(mirrorX ? -1 : 1, mirrorY ? -1 : 1);
    d.p->setTransform(t);
    d.p->setCompositionMode(mode);
    // Smooth scaling is tied to HALFTONE and switched off again after the draw, so it does not
    // carry over.
    d.p->setRenderHint(QPainter::SmoothPixmapTransform, d.s.stretchMode == HALFTONE);
    d.p->drawImage(QRectF(0, 0, target.width(), target.height()), src, srcRect);
    d.p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    d.p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    d.p->setTransform(QTransform());
    d.AddBounds(target);
    return true;
  }
};

// ---------------------------------------------------------------------------------------------------
// Construction

Dc::Dc(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Dc::~Dc() = default;

// Opens a context on a 32-bit bitmap; null for a null or indexed one, or when the painter cannot
// begin. The bitmap must outlive the context, which keeps a pointer to it and lowers its painters
// count at the end.
std::unique_ptr<Dc> Dc::ForBitmap(Bitmap& target) {
  QImage& img = target.impl().image;
  if (img.isNull() || img.format() == QImage::Format_Indexed8) return nullptr;
  auto painter = std::make_unique<QPainter>();
  if (!painter->begin(&img)) return nullptr;
  QPainter* raw = painter.get();
  // Dots per metre to dots per inch: 11811 * 0.0254 is 299.9994 and rounds to 300. An image
  // without a resolution counts as 96.
  const int dpiX = img.dotsPerMeterX() > 0 ? RoundInt(img.dotsPerMeterX() * 0.0254) : 96;
  const int dpiY = img.dotsPerMeterY() > 0 ? RoundInt(img.dotsPerMeterY() * 0.0254) : 96;
  return MakeDc(raw, std::move(painter), &target, dpiX, dpiY, img.width(), img.height(), false);
}

int Dc::GetDeviceCaps(int index) const {
  const Impl& d = *impl_;
  switch (index) {
    case HORZRES: return d.width;
    case VERTRES: return d.height;
    case LOGPIXELSX: return d.dpiX;
    case LOGPIXELSY: return d.dpiY;
    // Size in millimetres: 960 pixels at 96 per inch are 10 inches, or 254.
    case HORZSIZE: return RoundInt(d.width * 25.4 / d.dpiX);
    case VERTSIZE: return RoundInt(d.height * 25.4 / d.dpiY);
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    default: return 0;
  }
}

Bitmap* Dc::GetBitmap() const { return impl_->bitmap; }

// ---------------------------------------------------------------------------------------------------
// State

int Dc::SaveDC() {
  // Saves the whole state, including the clip and a path in progress. The answer is the new depth,
  // counted from 1, and can be handed to RestoreDC.
  impl_->saved.push_back(impl_->s);
  return static_cast<int>(impl_->saved.size());
}

// A positive level is absolute and a negative one counts back from the top: at depth 3, -1 means
// level 3 and -3 means level 1. Zero or a level out of range changes nothing and gives false.
bool Dc::RestoreDC(int level) {
  const int depth = static_cast<int>(impl_->saved.size());
  const int n = level > 0 ? level : depth + level + 1;
  if (level == 0 || n < 1 || n > depth) return false;
  impl_->s = impl_->saved[static_cast<std::size_t>(n - 1)];
  // The restored level is dropped together with those above it, so each level can be restored
  // once.
  impl_->saved.resize(static_cast<std::size_t>(n - 1));
  // The painter still carries the clip from before the restore.
  impl_->clipDirty = true;
  return true;
}

// The Select calls take a copy of the object and answer the previous one, so a caller can put it
// back afterwards.
Pen Dc::SelectPen(const Pen& pen) { return std::exchange(impl_->s.pen, pen); }
Brush Dc::SelectBrush(const Brush& brush) { return std::exchange(impl_->s.brush, brush); }
LogFont Dc::SelectFont(const LogFont& font) { return std::exchange(impl_->s.font, font); }
Palette Dc::SelectPalette(const Palette& palette) { return std::exchange(impl_->s.palette, palette); }
const Pen& Dc::GetPen() const { return impl_->s.pen; }
const Brush& Dc::GetBrush() const { return impl_->s.brush; }
const LogFont& Dc::GetFont() const { return impl_->s.font; }
const Palette& Dc::GetPalette() const { return impl_->s.palette; }

// The top byte is cut off, leaving the plain 0x00BBGGRR value.
COLORREF Dc::SetTextColor(COLORREF c) { return std::exchange(impl_->s.textColor, c & 0xFFFFFF); }
COLORREF Dc::GetTextColor() const { return impl_->s.textColor; }
COLORREF Dc::SetBkColor(COLORREF c) { return std::exchange(impl_->s.bkColor, c & 0xFFFFFF); }
COLORREF Dc::GetBkColor() const { return impl_->s.bkColor; }
int Dc::SetBkMode(int mode) {
  // An unknown mode leaves the state alone and answers 0. The other mode setters below follow the
  // same rule.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return std::exchange(impl_->s.bkMode, mode);
}
int Dc::GetBkMode() const { return impl_->s.bkMode; }
int Dc::SetROP2(int mode) {
  if (mode < R2_BLACK || mode > R2_WHITE) return 0;
  return std::exchange(impl_->s.rop2, mode);
}
int Dc::GetROP2() const { return impl_->s.rop2; }
int Dc::SetPolyFillMode(int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  return std::exchange(impl_->s.polyFill, mode);
}
int Dc::SetStretchBltMode(int mode) {
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return std::exchange(impl_->s.stretchMode, mode);
}
unsigned Dc::SetTextAlign(unsigned align) { return std::exchange(impl_->s.textAlign, align); }
unsigned Dc::GetTextAlign() const { return impl_->s.textAlign; }
int Dc::SetArcDirection(int direction) {
  if (direction != AD_COUNTERCLOCKWISE && direction != AD_CLOCKWISE) return 0;
  return std::exchange(impl_->s.arcDirection, direction);
}
// A limit below 1 is ignored; the answer is then the limit still in force.
float Dc::SetMiterLimit(float limit) { return limit >= 1.0f ? std::exchange(impl_->s.miterLimit, limit) : impl_->s.miterLimit; }

// ---------------------------------------------------------------------------------------------------
// Mapping

namespace {
// Logical units to the inch for the fixed-scale modes. Zero for the others, which SetMapMode takes
// as a sign to leave the extents alone.
int UnitsPerInch(int mode) {
  switch (mode) {
    case MM_LOMETRIC: return 254;
    case MM_HIMETRIC: return 2540;
    case MM_LOENGLISH: return 100;
    case MM_HIENGLISH: return 1000;
    case MM_TWIPS: return 1440;
    default: return 0;
  }
}
Point ToPoint(QPoint p) { return {p.x(), p.y()}; }
base::Size ToSize(QSize s) { return {s.width(), s.height()}; }
bool Extensible(int mode) { return mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC; }
}  // namespace

int Dc::SetMapMode(int mode) {
  auto& s = impl_->s;
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  const int previous = s.mapMode;
  s.mapMode = mode;
  if (mode == MM_TEXT) {
    s.windowExt = s.viewportExt = QSize(1, 1);
  } else if (const int units = UnitsPerInch(mode)) {
    s.windowExt = QSize(units, units);
    // Negative so that y grows upwards. In MM_TWIPS at 96 pixels per inch, 1440 units make 96
    // pixels and y = -1440 lies 96 pixels below the origin. The isotropic and anisotropic modes
    // skip this and start from the extents already set.
    s.viewportExt = QSize(impl_->dpiX, -impl_->dpiY);
  }
  return previous;
}
int Dc::GetMapMode() const { return impl_->s.mapMode; }

Point Dc::SetViewportOrg(int x, int y) { return ToPoint(std::exchange(impl_->s.viewportOrg, QPoint(x, y))); }
Point Dc::GetViewportOrg() const { return ToPoint(impl_->s.viewportOrg); }
Point Dc::OffsetViewportOrg(int dx, int dy) {
  const QPoint o = impl_->s.viewportOrg;
  return SetViewportOrg(o.x() + dx, o.y() + dy);
}
Point Dc::SetWindowOrg(int x, int y) { return ToPoint(std::exchange(impl_->s.windowOrg, QPoint(x, y))); }
Point Dc::GetWindowOrg() const { return ToPoint(impl_->s.windowOrg); }
Point Dc::OffsetWindowOrg(int dx, int dy) {
  const QPoint o = impl_->s.windowOrg;
  return SetWindowOrg(o.x() + dx, o.y() + dy);
}
base::Size Dc::SetViewportExt(int cx, int cy) {
  auto& s = impl_->s;
  const QSize previous = s.viewportExt;
  // Extents can be changed in the two free modes and must not be zero. A refused call still
  // answers the current extent, so the return value does not tell whether it worked.
  if (Extensible(s.mapMode) && cx != 0 && cy != 0) s.viewportExt = QSize(cx, cy);
  return ToSize(previous);
}
base::Size Dc::GetViewportExt() const { return ToSize(impl_->s.viewportExt); }
base::Size Dc::SetWindowExt(int cx, int cy) {
  auto& s = impl_->s;
  const QSize previous = s.windowExt;
  if (Extensible(s.mapMode) && cx != 0 && cy != 0) s.windowExt = QSize(cx, cy);
  return ToSize(previous);
}
base::Size Dc::GetWindowExt() const { return ToSize(impl_->s.windowExt); }
base::Size Dc::ScaleViewportExt(int xn, int xd, int yn, int yd) {
  const QSize e = impl_->s.viewportExt;
  if (xd == 0 || yd == 0) return ToSize(e);
  // Multiplies before dividing, in 64 bits: 100 scaled by 3/2 is 150, where dividing first would
  // lose the fraction. The mode and zero checks of SetViewportExt apply to the result.
  return SetViewportExt(int(std::int64_t(e.width()) * xn / xd), int(std::int64_t(e.height()) * yn / yd));
}
base::Size Dc::ScaleWindowExt(int xn, int xd, int yn, int yd) {
  const QSize e = impl_->s.windowExt;
  if (xd == 0 || yd == 0) return ToSize(e);
  return SetWindowExt(int(std::int64_t(e.width()) * xn / xd), int(std::int64_t(e.height()) * yn / yd));
}

namespace {
QTransform ToQTransform(const Xform& x) { return QTransform(x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy); }
// Guards the world transform: one that flattens everything to a line or point could not be turned
// back from device to logical units.
bool Invertible(const QTransform& t) { return std::abs(t.determinant()) > 1e-12 && std::isfinite(t.determinant()); }
}  // namespace

bool Dc::SetWorldTransform(const Xform& xf) {
  const QTransform t = ToQTransform(xf);
  if (!Invertible(t)) return false;
  impl_->s.world = t;
  return true;
}

bool Dc::ModifyWorldTransform(const Xform& xf, int mode) {
  QTransform t = ToQTransform(xf);
  QTransform result;
  switch (mode) {
    // Leaves `result` as the identity, whatever was passed in `xf`.
    case MWT_IDENTITY: break;
    // Qt applies the left factor first, so here `xf` acts on the points before the existing
    // transform, and in the next case after it.
    case MWT_LEFTMULTIPLY: result = t * impl_->s.world; break;
    case MWT_RIGHTMULTIPLY: result = impl_->s.world * t; break;
    default: return false;
  }
  if (!Invertible(result)) return false;
  impl_->s.world = result;
  return true;
}

Xform Dc::GetWorldTransform() const {
  const QTransform& t = impl_->s.world;
  return Xform{float(t.m11()), float(t.m12()), float(t.m21()), float(t.m22()), float(t.dx()), float(t.dy())};
}

void Dc::LPtoDP(std::span<Point> points) const {
  const QTransform xf = impl_->Transform();
  for (Point& p : points) {
    const QPointF q = xf.map(QPointF(p.x, p.y));
    p = {RoundInt(q.x()), RoundInt(q.y())};
  }
}

void Dc::DPtoLP(std::span<Point> points) const {
  bool ok = false;
  const QTransform inv = impl_->Transform().inverted(&ok);
  // Without an inverse the points are left as they were.
  if (!ok) return;
  for (Point& p : points) {
    const QPointF q = inv.map(QPointF(p.x, p.y));
    p = {RoundInt(q.x()), RoundInt(q.y())};
  }
}

// Maps two corners and does not sort them: in a mode where y grows upwards the result can have its
// top below its bottom. Callers that need an ordered box normalise it, as GetClipBox does.
Rect Dc::LPtoDP(const Rect& r) const {
  Point pts[2] = {r.TopLeft(), r.BottomRight()};
  LPtoDP(pts);
  return {pts[0].x, pts[0].y, pts[1].x, pts[1].y};
}

Rect Dc::DPtoLP(const Rect& r) const {
  Point pts[2] = {r.TopLeft(), r.BottomRight()};
  DPtoLP(pts);
  return {pts[0].x, pts[0].y, pts[1].x, pts[1].y};
}

// ---------------------------------------------------------------------------------------------------
// Lines and shapes

namespace {
// True when every figure has at least two points and together they stay within the points given.
bool CountsFit(std::size_t available, std::span<const int> counts) {
  std::size_t at = 0;
  for (int n : counts) {
    // Testing n first keeps the cast from seeing a negative number, and since `at` does not pass
    // `available`, the subtraction cannot wrap. With 5 points, counts of 3 and 2 fit, while 3 and
    // 3 fail because just 2 are left.
    if (n < 2 || static_cast<std::size_t>(n) > available - at) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}
}  // namespace

// The position is kept in logical units, so a later change of mapping moves the start of the next
// line with it. In an open path the call also begins a new figure.
Point Dc::MoveTo(int x, int y) {
  auto& s = impl_->s;
  const QPointF previous = s.position;
  s.position = QPointF(x, y);
  if (s.pathOpen) {
    s.path.moveTo(DcOps{*impl_}.Dev(x, y));
    s.figureOpen = true;
  }
  return {RoundInt(previous.x()), RoundInt(previous.y())};
}

Point Dc::GetCurrentPosition() const {
  return {RoundInt(impl_->s.position.x()), RoundInt(impl_->s.position.y())};
}

bool Dc::LineTo(int x, int y) {
  const Point to{x, y};
  return PolylineTo(std::span<const Point>(&to, 1));
}

bool Dc::Polyline(std::span<const Point> points) {
  // No points at all is a success with nothing to draw; a single point is an error.
  if (points.size() < 2) return points.empty();
  DcOps ops{*impl_};
  QPainterPath path(ops.Dev(points[0]));
  for (std::size_t i = 1; i < points.size(); ++i) path.lineTo(ops.Dev(points[i]));
  // Drawn from its own first point; the current position is neither used nor changed.
  return ops.StrokeFigure(path);
}

// Continues from the current position and leaves it at the last point. LineTo is the case of one
// point.
bool Dc::PolylineTo(std::span<const Point> points) {
  if (points.empty()) return true;
  DcOps ops{*impl_};
  auto& s = impl_->s;
  if (s.pathOpen) {
    ops.EnsureFigure();
    for (const Point& p : points) s.path.lineTo(ops.Dev(p));
  } else {
    QPainterPath path(ops.Dev(s.position.x(), s.position.y()));
    for (const Point& p : points) path.lineTo(ops.Dev(p));
    // This starts a new drawing each time, so the dash pattern begins again with each call outside
    // a path.
    ops.Draw(path, false, true);
  }
  s.position = QPointF(points.back().x, points.back().y);
  return true;
}

bool Dc::PolyPolyline(std::span<const Point> points, std::span<const int> counts) {
  // Checked before anything is drawn, so bad counts do not leave half a picture.
  if (!CountsFit(points.size(), counts)) return false;
  std::size_t at = 0;
  for (int n : counts) {
    Polyline(points.subspan(at, static_cast<std::size_t>(n)));
    at += static_cast<std::size_t>(n);
  }
  return true;
}

bool Dc::PolyBezier(std::span<const Point> points) {
  // One start point and three more for each curve: 4, 7, 10 and so on.
  if (points.size() < 4 || (points.size() - 1) % 3 != 0) return false;
  DcOps ops{*impl_};
  QPainterPath path(ops.Dev(points[0]));
  for (std::size_t i = 1; i + 2 < points.size(); i += 3)
    path.cubicTo(ops.Dev(points[i]), ops.Dev(points[i + 1]), ops.Dev(points[i + 2]));
  return ops.StrokeFigure(path);
}

bool Dc::PolyBezierTo(std::span<const Point> points) {
  // The current position serves as the start point, so here the count is a plain multiple of
  // three.
  if (points.empty() || points.size() % 3 != 0) return false;
  DcOps ops{*impl_};
  auto& s = impl_->s;
  QPainterPath local(ops.Dev(s.position.x(), s.position.y()));
  // The curves are added to the open path if there is one, otherwise to a local path drawn right
  // after the loop.
  QPainterPath& path = s.pathOpen ? s.path : local;
  if (s.pathOpen) ops.EnsureFigure();
  for (std::size_t i = 0; i + 2 < points.size(); i += 3)
    path.cubicTo(ops.Dev(points[i]), ops.Dev(points[i + 1]), ops.Dev(points[i + 2]));
  if (!s.pathOpen) ops.Draw(local, false, true);
  s.position = QPointF(points.back().x, points.back().y);
  return true;
}

bool Dc::Rectangle(int left, int top, int right, int bottom) {
  DcOps ops{*impl_};
  QPainterPath path;
  if (ops.Xf().isRotating()) {
    QPolygonF poly;
    // Under rotation there is no upright device box, so the exclusive pixel is taken off as one
    // logical unit and the four corners are mapped as a polygon.
    poly << QPointF(left, top) << QPointF(right - 1, top) << QPointF(right - 1, bottom - 1) << QPointF(left, bottom - 1);
    path.addPolygon(ops.Xf().map(poly));
    path.closeSubpath();
  } else {
    path.addRect(ops.OutlineBox(left, top, right, bottom));
  }
  return ops.Render(path, true, true);
}

bool Dc::Ellipse(int left, int top, int right, int bottom) {
  DcOps ops{*impl_};
  QPainterPath path;
  if (ops.Xf().isRotating()) {
    QPainterPath logical;
    logical.addEllipse(QRectF(QPointF(left, top), QPointF(right - 1, bottom - 1)).normalized());
    path = ops.Xf().map(logical);
  } else {
    path.addEllipse(ops.OutlineBox(left, top, right, bottom));
  }
  return ops.Render(path, true, true);
}

bool Dc::RoundRect(int left, int top, int right, int bottom, int ew, int eh) {
  DcOps ops{*impl_};
  QPainterPath logical;
  logical.addRoundedRect(QRectF(QPointF(left, top), QPointF(right - 1, bottom - 1)).normalized(), std::abs(ew) / 2.0,
                         std::abs(eh) / 2.0);
  QPainterPath path;
  if (ops.Xf().isRotating()) {
    path = ops.Xf().map(logical);
  } else {
    const QRectF box = ops.OutlineBox(left, top, right, bottom);
    const double sx = ops.FontScaleX(), sy = ops.FontScaleY();
    // The arguments give the full size of the corner ellipse, so the radius is half: a width of 10
    // under a scale of 2 gives a radius of 10 pixels.
    path.addRoundedRect(box, std::abs(ew) * sx / 2.0, std::abs(eh) * sy / 2.0);
  }
  return ops.Render(path, true, true);
}

bool Dc::Polygon(std::span<const Point> points) {
  if (points.size() < 2) return false;
  DcOps ops{*impl_};
  QPolygonF poly;
  for (const Point& p : points) poly << ops.Dev(p);
  QPainterPath path;
  path.addPolygon(poly);
  // Joins the last point to the first, so the outline is closed without the caller repeating a
  // point.
  path.closeSubpath();
  return ops.Render(path, true, true);
}

// All figures go into one path and are filled together, so the fill mode decides about overlaps: a
// square inside a larger one is a hole in ALTERNATE mode.
bool Dc::PolyPolygon(std::span<const Point> points, std::span<const int> counts) {
  if (!CountsFit(points.size(), counts)) return false;
  std::size_t at = 0;
  DcOps ops{*impl_};
  QPainterPath path;
  for (int n : counts) {
    QPolygonF poly;
    for (int i = 0; i < n; ++i) poly << ops.Dev(points[at + static_cast<std::size_t>(i)]);
    path.addPolygon(poly);
    path.closeSubpath();
    at += static_cast<std::size_t>(n);
  }
  return ops.Render(path, true, true);
}

bool Dc::Arc(int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  DcOps ops{*impl_};
  const QPainterPath path = ops.ArcPath(l, t, r, b, xs, ys, xe, ye, 0, nullptr, nullptr);
  return ops.StrokeFigure(path);
}

bool Dc::ArcTo(int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  DcOps ops{*impl_};
  auto& s = impl_->s;
  QPointF start, end;
  const QPainterPath arc = ops.ArcPath(l, t, r, b, xs, ys, xe, ye, 0, &start, &end);
  QPainterPath local(ops.Dev(s.position.x(), s.position.y()));
  if (s.pathOpen) ops.EnsureFigure();
  QPainterPath& path = s.pathOpen ? s.path : local;
  // A straight line leads from the current position to the start of the arc, so the arc joins the
  // figure rather than beginning a new one.
  path.lineTo(start);
  path.connectPath(arc);
  if (!s.pathOpen) ops.Draw(local, false, true);
  bool ok = false;
  // The end point comes back in device units and is mapped to logical ones for the current
  // position. Without an inverse the position stays where it was.
  const QPointF logicalEnd = ops.Xf().inverted(&ok).map(end);
  if (ok) s.position = logicalEnd;
  return true;
}

bool Dc::Chord(int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  DcOps ops{*impl_};
  return ops.Render(ops.ArcPath(l, t, r, b, xs, ys, xe, ye, 1, nullptr, nullptr), true, true);
}

bool Dc::Pie(int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  DcOps ops{*impl_};
  return ops.Render(ops.ArcPath(l, t, r, b, xs, ys, xe, ye, 2, nullptr, nullptr), true, true);
}

// ---------------------------------------------------------------------------------------------------
// Fills and pixels

bool Dc::FillRect(const Rect& r, const Brush& brush) {
  // A null brush paints nothing, which counts as success.
  if (brush.IsNull()) return true;
  DcOps ops{*impl_};
  return ops.FillDevice(ops.DeviceRect(r), MakeBrush(brush), QPainter::CompositionMode_SourceOver);
}

bool Dc::FillSysColorRect(const Rect& r, int index) { return FillSolidRect(r, GetSysColor(index)); }

bool Dc::FillSolidRect(const Rect& r, COLORREF c) { return FillRect(r, Brush::Solid(c & 0xFFFFFF)); }

bool Dc::FrameRect(const Rect& r, const Brush& brush) {
  if (brush.IsNull()) return true;
  DcOps ops{*impl_};
  const QRect box = ops.DeviceRect(r);
  if (box.isEmpty()) return true;
  const QBrush b = MakeBrush(brush);
  const auto mode = QPainter::CompositionMode_SourceOver;
  ops.FillDevice(QRect(box.left(), box.top(), box.width(), 1), b, mode);
  ops.FillDevice(QRect(box.left(), box.bottom(), box.width(), 1), b, mode);
  // The sides run between the top and bottom rows so that corners are not painted twice. A box 10
  // by 5 gets two rows of 10 and two columns of 3; at height 1 the columns come out at -1, which
  // FillDevice skips.
  ops.FillDevice(QRect(box.left(), box.top() + 1, 1, box.height() - 2), b, mode);
  ops.FillDevice(QRect(box.right(), box.top() + 1, 1, box.height() - 2), b, mode);
  return true;
}

bool Dc::InvertRect(const Rect& r) {
  DcOps ops{*impl_};
  // The operation looks at the destination alone, so the brush colour has no effect.
  return ops.FillDevice(ops.DeviceRect(r), QBrush(Qt::black), QPainter::RasterOp_NotDestination);
}

// Fills with the selected brush or with a fixed operation. Where the brush is needed and is null,
// nothing is drawn and the answer is true; an unknown operation gives false.
bool Dc::PatBlt(int x, int y, int width, int height, std::uint32_t rop) {
  DcOps ops{*impl_};
  const QRect r = ops.DeviceBox(x, y, double(x) + width, double(y) + height);
  switch (rop) {
    case PATCOPY: return impl_->s.brush.IsNull() || ops.FillDevice(r, MakeBrush(impl_->s.brush), QPainter::CompositionMode_SourceOver);
    case PATINVERT:
      return impl_->s.brush.IsNull() || ops.FillDevice(r, MakeBrush(impl_->s.brush), QPainter::RasterOp_SourceXorDestination);
    case DSTINVERT: return ops.FillDevice(r, QBrush(Qt::black), QPainter::RasterOp_NotDestination);
    case BLACKNESS: return ops.FillDevice(r, QBrush(Qt::black), QPainter::CompositionMode_Source);
    case WHITENESS: return ops.FillDevice(r, QBrush(Qt::white), QPainter::CompositionMode_Source);
    default: return false;
  }
}

namespace {
bool FillRegion(DcOps& ops, const Region& rgn, const QBrush& brush, QPainter::CompositionMode mode) {
  // Region coordinates are taken as device pixels, without mapping. The rectangles of a QRegion do
  // not overlap, so inverting touches each pixel once.
  for (const QRect& r : rgn.impl().rgn) ops.FillDevice(r, brush, mode);
  return true;
}
}  // namespace

bool Dc::FillRgn(const Region& rgn, const Brush& brush) {
  if (brush.IsNull()) return true;
  DcOps ops{*impl_};
  return FillRegion(ops, rgn, MakeBrush(brush), QPainter::CompositionMode_SourceOver);
}

bool Dc::PaintRgn(const Region& rgn) { return FillRgn(rgn, impl_->s.brush); }

bool Dc::InvertRgn(const Region& rgn) {
  DcOps ops{*impl_};
  return FillRegion(ops, rgn, QBrush(Qt::black), QPainter::RasterOp_NotDestination);
}

COLORREF Dc::SetPixel(int x, int y, COLORREF c) {
  DcOps ops{*impl_};
  const QPointF d = ops.Dev(x, y);
  const QPoint at(ToInt(d.x()), ToInt(d.y()));
  // A pixel outside the clip or the surface is refused rather than silently dropped.
  if (!ops.Visible().contains(at)) return CLR_INVALID;
  ops.FillDevice(QRect(at, QSize(1, 1)), QBrush(ToQColor(c)), QPainter::CompositionMode_Source);
  return c & 0xFFFFFF;
}

// Reads through the mapping but not through the clip. Without a bitmap, as in a recording, there
// is nothing to read.
COLORREF Dc::GetPixel(int x, int y) const {
  if (!impl_->bitmap) return CLR_INVALID;
  const QPointF d = DcOps{*impl_}.Dev(x, y);
  return impl_->bitmap->GetPixel(ToInt(d.x()), ToInt(d.y()));
}

// ---------------------------------------------------------------------------------------------------
// Text

bool Dc::TextOut(int x, int y, std::u16string_view text) { return DcOps{*impl_}.Text(x, y, text, {}, 0, nullptr); }

bool Dc::ExtTextOut(int x, int y, unsigned options, const Rect* rect, std::u16string_view text, std::span<const int> dx) {
  return DcOps{*impl_}.Text(x, y, text, dx, options, rect);
}

// Lays out text in a logical rectangle and answers the height used, in logical units. With
// DT_CALCRECT it measures, changes the rectangle and draws nothing.
int Dc::DrawText(std::u16string_view text, Rect& rect, unsigned format) {
  DcOps ops{*impl_};
  const QFont font = ops.MakeFont();
  const QFontMetricsF fm(font);
  const QString qs = ToQString(text);
  int flags = 0;
  if (format & DT_CENTER) flags |= Qt::AlignHCenter;
  else if (format & DT_RIGHT) flags |= Qt::AlignRight;
  else flags |= Qt::AlignLeft;
  // Vertical centring and bottom alignment apply to single-line text; in other cases the text
  // starts at the top.
  if ((format & DT_SINGLELINE) && (format & DT_VCENTER)) flags |= Qt::AlignVCenter;
  else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM)) flags |= Qt::AlignBottom;
  else flags |= Qt::AlignTop;
  if (format & DT_SINGLELINE) flags |= Qt::TextSingleLine;
  else if (format & DT_WORDBREAK) flags |= Qt::TextWordWrap;
  if (format & DT_EXPANDTABS) flags |= Qt::TextExpandTabs;
  // An ampersand marks the following letter unless DT_NOPREFIX is given.
  if (!(format & DT_NOPREFIX)) flags |= Qt::TextShowMnemonic;
  if (format & DT_NOCLIP) flags |= Qt::TextDontClip;
  const QRectF box = QRectF(ops.Dev(rect.left, rect.top), ops.Dev(rect.right, rect.bottom)).normalized();
  const double sy = ops.FontScaleY() > 0 ? ops.FontScaleY() : 1.0;
  const double sx = ops.FontScaleX() > 0 ? ops.FontScaleX() : 1.0;
  if (format & DT_CALCRECT) {
    const bool wraps = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE);
    // Wrapped text keeps the given width and may grow in height. Otherwise the area is made very
    // wide, so its edge does not limit the measurement.
    const QRect area(ToInt(box.left()), ToInt(box.top()), wraps ? ToInt(box.width()) : 1 << 24, 1 << 24);
    // Alignment is removed because the size is all that is wanted, and the area is far larger than
    // the text.
    const QRect used = QFontMetrics(font).boundingRect(
        area, flags & ~(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter | Qt::AlignBottom), qs);
    // The small subtraction stops division noise from adding a unit: 20.0000000001 stays 20
    // instead of becoming 21.
    const int w = ToInt(std::ceil(used.width() / sx - 1e-9));
    const int h = ToInt(std::ceil(used.height() / sy - 1e-9));
    rect.right = rect.left + w;
    rect.bottom = rect.top + h;
    return h;
  }
  const QRectF used = fm.boundingRect(box, flags, qs);
  Impl& d = *impl_;
  d.ApplyClip();
  QPainter* p = d.p;
  p->setTransform(QTransform());
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (d.s.bkMode == OPAQUE) p->fillRect(used, ToQColor(d.s.bkColor));
  p->setFont(font);
  p->setPen(ToQColor(d.s.textColor));
  p->setBackgroundMode(Qt::TransparentMode);
  p->drawText(box, flags, qs);
  // Text cut off at the rectangle must not enlarge the bounds of a recording beyond it.
  d.AddBounds((format & DT_NOCLIP) ? used : used.intersected(box));
  return ToInt(std::ceil(used.height() / sy - 1e-9));
}

namespace {
// The height of one laid-out line (what DrawText advances by), in device pixels.
int LineHeight(const QFont& font) {
  const QFontMetricsF fm(font);
  // The 1/64 forgives a tiny excess: a sum of 15.01 gives 15 rather than 16.
  return ToInt(std::ceil(fm.ascent() + fm.descent() - 1.0 / 64));
}
}  // namespace

// Measures in device pixels with the same font that drawing uses and divides by the scales, so the
// answer is in logical units. The guards keep a zero scale out of the division.
base::Size Dc::GetTextExtent(std::u16string_view text) const {
  DcOps ops{*impl_};
  const QFont font = ops.MakeFont();
  const QFontMetrics fm(font);
  const double sx = ops.FontScaleX() > 0 ? ops.FontScaleX() : 1.0;
  const double sy = ops.FontScaleY() > 0 ? ops.FontScaleY() : 1.0;
  return {RoundInt(fm.horizontalAdvance(ToQString(text)) / sx), RoundInt(LineHeight(font) / sy)};
}

TextMetrics Dc::GetTextMetrics() const {
  DcOps ops{*impl_};
  const QFont font = ops.MakeFont();
  const QFontMetrics fm(font);
  const double sy = ops.FontScaleY() > 0 ? ops.FontScaleY() : 1.0;
  const double sx = ops.FontScaleX() > 0 ? ops.FontScaleX() : 1.0;
  auto ly = [&](double v) { return RoundInt(v / sy); };
  TextMetrics m;
  m.ascent = ly(fm.ascent());
  m.height = ly(LineHeight(font));
  // Derived from the two rounded values, so ascent and descent add up to the height exactly.
  m.descent = m.height - m.ascent;
  // The part of the cell that goes beyond the em size, not allowed to fall below zero.
  m.internalLeading = std::max(0, ly(fm.ascent() + fm.descent() - font.pixelSize()));
  m.externalLeading = std::max(0, ly(fm.leading()));
  m.aveCharWidth = RoundInt(fm.averageCharWidth() / sx);
  m.maxCharWidth = RoundInt(fm.maxWidth() / sx);
  return m;
}

// ---------------------------------------------------------------------------------------------------
// Clipping

int Dc::SelectClipRgn(const Region* rgn) {
  DcOps ops{*impl_};
  // The region is in device pixels and replaces the clip; null removes it.
  return rgn ? ops.SetClip(rgn->impl().rgn) : ops.SetClip(std::nullopt);
}

int Dc::ExtSelectClipRgn(const Region* rgn, int mode) {
  DcOps ops{*impl_};
  // Copying is the one mode that accepts a null region, with the meaning of no clip.
  if (mode == RGN_COPY) return SelectClipRgn(rgn);
  if (!rgn) return RGN_ERROR;
  // Combines with the visible area rather than the bare clip, so RGN_DIFF on an unclipped context
  // cuts from the whole surface.
  const QRegion current = ops.Visible();
  const QRegion& r = rgn->impl().rgn;
  switch (mode) {
    case RGN_AND: return ops.SetClip(current & r);
    case RGN_OR: return ops.SetClip(current | r);
    case RGN_XOR: return ops.SetClip(current ^ r);
    case RGN_DIFF: return ops.SetClip(current - r);
    default: return RGN_ERROR;
  }
}

int Dc::IntersectClipRect(int left, int top, int right, int bottom) {
  DcOps ops{*impl_};
  // Unlike the region calls, this takes logical coordinates and maps them first. The result is a
  // device region and does not follow later changes of the mapping.
  return ops.SetClip(ops.Visible() & QRegion(ops.DeviceRect(Rect{left, top, right, bottom})));
}

int Dc::ExcludeClipRect(int left, int top, int right, int bottom) {
  DcOps ops{*impl_};
  return ops.SetClip(ops.Visible() - QRegion(ops.DeviceRect(Rect{left, top, right, bottom})));
}

int Dc::OffsetClipRgn(int dx, int dy) {
  DcOps ops{*impl_};
  if (!impl_->s.clip) return SIMPLEREGION;
  // Mapping both points and subtracting leaves the scale without the origin: an offset of 5 under
  // a scale of 2 moves the clip by 10 pixels.
  const QPointF delta = ops.Dev(dx, dy) - ops.Dev(0, 0);
  QRegion moved = *impl_->s.clip;
  moved.translate(ToInt(delta.x()), ToInt(delta.y()));
  return ops.SetClip(moved);
}

int Dc::GetClipBox(Rect& box) const {
  DcOps ops{*impl_};
  const QRegion visible = ops.Visible();
  const Rect device = detail::FromQRect(visible.boundingRect());
  // Back in logical units the corners can be in reverse order, for instance where y grows upwards,
  // so they are sorted.
  box = DPtoLP(device).Normalized();
  return detail::RegionKind(visible);
}

bool Dc::GetClipRgn(Region& out) const {
  // False when there is no clip, and `out` is then not touched.
  if (!impl_->s.clip) return false;
  out.impl().rgn = *impl_->s.clip;
  return true;
}

bool Dc::PtVisible(int x, int y) const {
  DcOps ops{*impl_};
  const QPointF d = ops.Dev(x, y);
  return ops.Visible().contains(QPoint(ToInt(d.x()), ToInt(d.y())));
}

// ---------------------------------------------------------------------------------------------------
// Paths

bool Dc::BeginPath() {
  auto& s = impl_->s;
  // Discards an earlier path, finished or not. A path goes from open to done at EndPath and is
  // used up by the next fill, stroke or clip.
  s.path = QPainterPath();
  s.pathOpen = true;
  s.pathDone = false;
  s.figureOpen = false;
  return true;
}

bool Dc::EndPath() {
  auto& s = impl_->s;
  if (!s.pathOpen) return false;
  s.pathOpen = false;
  s.pathDone = true;
  return true;
}

bool Dc::AbortPath() {
  auto& s = impl_->s;
  s.path = QPainterPath();
  s.pathOpen = s.pathDone = s.figureOpen = false;
  return true;
}

bool Dc::CloseFigure() {
  auto& s = impl_->s;
  if (!s.pathOpen) return false;
  s.path.closeSubpath();
  // The next call that draws from the current position has to begin a new figure.
  s.figureOpen = false;
  return true;
}

namespace {
// Draws the finished path and uses it up, so a second call without a new path fails. The points
// were mapped when they were added, so a mapping changed since then has no effect, whereas the
// pen, brush and fill mode are those of now.
bool UsePath(Dc::Impl& d, bool fill, bool stroke) {
  if (!d.s.pathDone) return false;
  QPainterPath path = d.s.path;
  d.s.path = QPainterPath();
  d.s.pathDone = false;
  return DcOps{d}.Draw(path, fill, stroke);
}
}  // namespace

bool Dc::FillPath() { return UsePath(*impl_, true, false); }
bool Dc::StrokePath() { return UsePath(*impl_, false, true); }
bool Dc::StrokeAndFillPath() { return UsePath(*impl_, true, true); }

bool Dc::SelectClipPath(int mode) {
  auto& s = impl_->s;
  if (!s.pathDone) return false;
  Region rgn;
  const Qt::FillRule rule = s.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
  for (const QPolygonF& poly : s.path.toSubpathPolygons()) {
    const QRegion part(poly.translated(kShift, kShift).toPolygon(), rule);
    // Figures are combined by the fill mode: united for WINDING, and toggled for ALTERNATE, so a
    // square inside another leaves a ring.
    rgn.impl().rgn = rule == Qt::WindingFill ? rgn.impl().rgn.united(part) : rgn.impl().rgn.xored(part);
  }
  s.path = QPainterPath();
  s.pathDone = false;
  return ExtSelectClipRgn(&rgn, mode) != RGN_ERROR;
}

// ---------------------------------------------------------------------------------------------------
// Images

bool Dc::BitBlt(int x, int y, int width, int height, const Bitmap& src, int srcX, int srcY, std::uint32_t rop) {
  // Same numbers on both sides, but the source counts bitmap pixels and the target logical units:
  // under a scale of 2, a 10 by 10 source covers 20 by 20 pixels.
  return StretchBlt(x, y, width, height, src, srcX, srcY, width, height, rop);
}

bool Dc::StretchBlt(int x, int y, int width, int height, const Bitmap& src, int srcX, int srcY, int srcWidth,
                    int srcHeight, std::uint32_t rop) {
  DcOps ops{*impl_};
  QImage copy;
  const QImage* image = ops.SourceImage(src, copy);
  return ops.Blit(x, y, width, height, *image, QRectF(srcX, srcY, srcWidth, srcHeight), rop);
}

bool Dc::BitBlt(int x, int y, int width, int height, const Dc& src, int srcX, int srcY, std::uint32_t rop) {
  return StretchBlt(x, y, width, height, src, srcX, srcY, width, height, rop);
}

bool Dc::StretchBlt(int x, int y, int width, int height, const Dc& src, int srcX, int srcY, int srcWidth,
                    int srcHeight, std::uint32_t rop) {
  // A context without a bitmap, such as a recording, has no pixels to copy from.
  if (!src.impl_->bitmap) return false;
  DcOps from{*src.impl_};
  // The source rectangle goes through the source context's own mapping. Its corners are passed on
  // unsorted, because Blit reads a reversed rectangle as mirroring.
  const QPointF a = from.Dev(srcX, srcY), b = from.Dev(double(srcX) + srcWidth, double(srcY) + srcHeight);
  DcOps ops{*impl_};
  QImage copy;
  const QImage* image = ops.SourceImage(*src.impl_->bitmap, copy);
  return ops.Blit(x, y, width, height, *image, QRectF(a, b), rop);
}

}  // namespace gfx
