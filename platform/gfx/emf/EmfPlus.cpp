// The EMF+ records. Each EMF comment record may hold several of them: a 12-byte header (type,
// flags, size, data size) and the data. Objects (brushes, pens, paths, regions, images, fonts,
// string formats) live in a table of 64 slots; large ones come in several records. Every count and
// size is checked against the data that holds it; a damaged record ends the playback.
#include "platform/gfx/emf/EmfPlus.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <variant>
#include <vector>

#include <QBuffer>
#include <QGlyphRun>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRawFont>
#include <QRegion>

#include "platform/gfx/emf/MetafilePlayer.h"
#include "platform/gfx/qt/Internal.h"
#include "platform/gfx/qt/QtBridge.h"

namespace gfx::emf::detail {

namespace {

// The identifier's four characters in file order, read as one little-endian word.
constexpr std::uint32_t kEmfPlusId = 0x2B464D45u;  // "EMF+"
constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxCoord = 1e7;        // world coordinates beyond this are damage
// The region runs from minus to plus this value, so its width of 1 << 25 still fits easily in an
// int.
constexpr int kRegionLimit = 1 << 24;    // the "infinite" region, in device pixels
// Upper limit for the total size that a divided object announces; ObjectRecord tests it before it
// collects any piece.
constexpr std::size_t kMaxObjectBytes = std::size_t{64} << 20;

namespace plus {
// Record types as they are stored. A type that has no case in PlayRecord, such as StrokeFillPath,
// ends in its default branch and is counted as skipped.
enum : std::uint16_t {
  Header = 0x4001, EndOfFile = 0x4002, Comment = 0x4003, GetDC = 0x4004, MultiFormatStart = 0x4005,
  MultiFormatSection = 0x4006, MultiFormatEnd = 0x4007, Object = 0x4008, Clear = 0x4009, FillRects = 0x400A,
  DrawRects = 0x400B, FillPolygon = 0x400C, DrawLines = 0x400D, FillEllipse = 0x400E, DrawEllipse = 0x400F,
  FillPie = 0x4010, DrawPie = 0x4011, DrawArc = 0x4012, FillRegion = 0x4013, FillPath = 0x4014, DrawPath = 0x4015,
  FillClosedCurve = 0x4016, DrawClosedCurve = 0x4017, DrawCurve = 0x4018, DrawBeziers = 0x4019, DrawImage = 0x401A,
  DrawImagePoints = 0x401B, DrawString = 0x401C, SetRenderingOrigin = 0x401D, SetAntiAliasMode = 0x401E,
  SetTextRenderingHint = 0x401F, SetTextContrast = 0x4020, SetInterpolationMode = 0x4021,
  SetPixelOffsetMode = 0x4022, SetCompositingMode = 0x4023, SetCompositingQuality = 0x4024, Save = 0x4025,
  Restore = 0x4026, BeginContainer = 0x4027, BeginContainerNoParams = 0x4028, EndContainer = 0x4029,
  SetWorldTransform = 0x402A, ResetWorldTransform = 0x402B, MultiplyWorldTransform = 0x402C,
  TranslateWorldTransform = 0x402D, ScaleWorldTransform = 0x402E, RotateWorldTransform = 0x402F,
  SetPageTransform = 0x4030, ResetClip = 0x4031, SetClipRect = 0x4032, SetClipPath = 0x4033,
  SetClipRegion = 0x4034, OffsetClip = 0x4035, DrawDriverString = 0x4036, StrokeFillPath = 0x4037,
};
}  // namespace plus

// Flag bits of the drawing records.
constexpr std::uint16_t kColorBrush = 0x8000;  // S: the brush field is a colour
// In ReadPoints the relative bit wins when both it and this one are set.
constexpr std::uint16_t kCompressed = 0x4000;  // C: 16-bit integer coordinates
// This bit has the same value as kClosed and kWinding; the record type decides which of the three
// meanings applies.
constexpr std::uint16_t kAppend = 0x2000;      // A: transforms multiply on the right
constexpr std::uint16_t kRelative = 0x0800;    // P: relative, packed coordinates
constexpr std::uint16_t kClosed = 0x2000;      // L: DrawLines closes the figure
constexpr std::uint16_t kWinding = 0x2000;     // W: FillClosedCurve fills by winding

// The finite test has to come first, because clamping a NaN gives a NaN back.
double Clean(double v) { return std::isfinite(v) ? std::clamp(v, -kMaxCoord, kMaxCoord) : 0.0; }

/// A bounded reader over a record's data.
struct Cursor {
  // Views the record's bytes without owning them, so a Cursor must not outlive the buffer it was
  // made from.
  ByteView d;
  std::size_t at = 0;
  // Stays false once a read has failed, and Need then refuses all further reads, even ones that
  // would fit. Callers can therefore read a group of fields, which come back as zeros after a
  // failure, and test `ok` once at the end.
  bool ok = true;
  bool Need(std::size_t n) {
    if (!d.Has(at, n)) ok = false;
    return ok;
  }
  std::uint8_t U8() { return Need(1) ? d.U8(at++) : 0; }
  std::uint16_t U16() {
    if (!Need(2)) return 0;
    at += 2;
    return d.U16(at - 2);
  }
  std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
  std::uint32_t U32() {
    if (!Need(4)) return 0;
    at += 4;
    return d.U32(at - 4);
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  double F32() { return Need(4) ? Clean(d.F32((at += 4) - 4)) : 0.0; }
  // Leaves the value as it is in the file. Matrices use it so that FiniteMatrix can see infinities
  // and NaNs, which F32 would turn into harmless-looking numbers.
  double RawF32() { return Need(4) ? double(d.F32((at += 4) - 4)) : 0.0; }
  // Hands out the next n bytes as a view of their own and steps over them. If they do not fit, the
  // position stays and the view is empty.
  ByteView Take(std::size_t n) {
    if (!Need(n)) return ByteView();
    at += n;
    return d.Sub(at - n, n);
  }
  std::size_t Left() const { return at <= d.size() ? d.size() - at : 0; }
  QRectF RectF() {
    // The values are read into named variables because declarators are evaluated in order, while
    // the order of reads placed directly in a constructor's argument list is not fixed.
    const double x = F32(), y = F32(), w = F32(), h = F32();
    return QRectF(x, y, w, h);
  }
  QRectF Rect(bool compressed) {
    if (!compressed) return RectF();
    const double x = I16(), y = I16(), w = I16(), h = I16();
    return QRectF(x, y, w, h);
  }
  QTransform Matrix() {
    // Six floats in the order QTransform takes them, with the translation last.
    const double m11 = RawF32(), m12 = RawF32(), m21 = RawF32(), m22 = RawF32(), dx = RawF32(), dy = RawF32();
    return QTransform(m11, m12, m21, m22, dx, dy);
  }
};

// Accepts a matrix only if all six values are finite and no larger than 1e9 in size. A matrix that
// passes may still be singular; UsableMatrix tests that too.
bool FiniteMatrix(const QTransform& t) {
  for (double v : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()})
    if (!std::isfinite(v) || std::abs(v) > 1e9) return false;
  return true;
}

// The determinant test rules out matrices that flatten the plane and so have no usable inverse.
bool UsableMatrix(const QTransform& t) { return FiniteMatrix(t) && std::abs(t.determinant()) > 1e-18; }

// fromRgba keeps the alpha in the top byte, whereas QColor's constructor from a plain QRgb value
// would make the colour opaque.
QColor Argb(std::uint32_t v) { return QColor::fromRgba(v); }

// Points: float pairs, 16-bit integer pairs, or relative packed values (7 or 15 bits each).
bool ReadPoints(Cursor& c, std::uint32_t count, std::uint16_t flags, std::vector<QPointF>& out) {
  // Relative points are differences added up from (0, 0), x and y in turn, so one misread byte
  // would shift all the points after it.
  if (flags & kRelative) {
    if (count > c.Left()) return false;  // at least one byte per point
    out.clear();
    out.reserve(count);
    double x = 0, y = 0;
    auto packed = [&]() -> int {
      const std::uint8_t b = c.U8();
      // A clear top bit means a signed 7-bit value: 0x05 is 5 and 0x7F is -1. A set top bit means
      // a signed 15-bit value with the high byte first: 0x81 0x00 is 256 and 0xFF 0xFF is -1.
      if (!(b & 0x80)) return (b & 0x40) ? int(b) - 0x80 : int(b);
      const int v = ((b & 0x7F) << 8) | c.U8();
      return (v & 0x4000) ? v - 0x8000 : v;
    };
    for (std::uint32_t i = 0; i < count; ++i) {
      x += packed();
      y += packed();
      out.emplace_back(x, y);
    }
    return c.ok;
  }
  const std::size_t size = (flags & kCompressed) ? 4 : 8;
  // Dividing what is left avoids an overflow in count * size, and it keeps a false count from
  // causing a large allocation in the next line.
  if (count > c.Left() / size) return false;
  out.resize(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (flags & kCompressed) {
      const double x = c.I16(), y = c.I16();
      out[i] = QPointF(x, y);
    } else {
      const double x = c.F32(), y = c.F32();
      out[i] = QPointF(x, y);
    }
  }
  return c.ok;
}

// --- Objects ---------------------------------------------------------------------------------

struct Blend {
  // Positions run from 0 to 1. Both lists can be filled from one brush; Stops then uses the preset
  // colours and ignores the factors.
  std::vector<std::pair<double, QColor>> stops;  // preset colours
  std::vector<std::pair<double, double>> factors;  // blend factors
};

// One struct serves all five kinds, and `kind` tells which fields count. The two colours have
// different roles by kind, as noted beside them.
struct PBrush {
  enum Kind { kSolid, kHatch, kTexture, kPathGradient, kLinearGradient } kind = kSolid;
  QColor color = Qt::black;  // solid, hatch foreground, linear start, path centre
  QColor back = Qt::transparent;  // hatch background, linear end
  int hatch = 0;
  QImage texture;
  QTransform xf;
  // Only linear gradients look at this: 4 pads, 1 and 3 mirror, and other values repeat.
  int wrap = 0;
  QRectF rect;  // linear gradient
  QPainterPath boundary;  // path gradient
  QPointF center;
  // Colours along the boundary. There may be fewer of them than boundary points; FillPathGradient
  // then spreads them over the edges.
  std::vector<QColor> surround;
  QPointF focus{0, 0};
  Blend blend;
};

// The shape is described in a frame whose origin is the line's end point and whose y axis points
// outwards, measured in pen widths. DrawCap scales and turns it into place.
struct PCap {
  bool arrow = false;
  double width = 0, height = 0, inset = 0;  // arrow
  bool filled = true;
  QPainterPath fill, line;  // custom cap paths, in units of the pen width
  double widthScale = 1;
};

// Caps, joins and styles are kept as the file's numbers and translated by ToQPen and DrawCap when
// a line is drawn. A unit of 0 means that the width is in world units.
struct PPen {
  double width = 1;
  int unit = 0;
  QTransform xf;
  int startCap = 0, endCap = 0, join = 0, dashCap = 0, lineStyle = 0, alignment = 0;
  double miter = 10, dashOffset = 0;
  // `compound` holds pairs of positions across the pen, 0 at one edge and 1 at the other; each
  // pair is one stripe.
  std::vector<double> dashes, compound;
  // Consulted for a cap code of 0xFF. If that code comes without a custom cap, DrawCap draws
  // nothing.
  std::optional<PCap> startCustom, endCustom;
  PBrush brush;
};

struct PRegionNode;
struct PRegion {
  // Leaves and combinations, kept in world units and turned into device pixels when used.
  std::vector<PRegionNode> nodes;  // nodes[0] is the root
};
struct PRegionNode {
  std::uint32_t type = 0;
  QRectF rect;
  QPainterPath path;
  // Positions in PRegion::nodes instead of pointers, because the vector moves its elements as it
  // grows during reading.
  int left = -1, right = -1;
};

// Holds either a decoded bitmap or the raw bytes of a nested metafile, told apart by `metafile`.
// The bytes are emptied when the metafile's header cannot be read or the nesting is already too
// deep.
struct PImage {
  bool metafile = false;
  QImage bitmap;
  std::vector<std::byte> bytes;  // the metafile
  QRectF bounds;                 // the metafile's own rectangle in its pixels
};

// The size is in `unit`, whose default 3 means points. In `style`, bit 1 is bold, 2 italic, 4
// underline and 8 strike-out.
struct PFont {
  QString family;
  double em = 12;
  int unit = 3;
  int style = 0;
};

// For both alignments 0 is near, 1 is centre and 2 is far. DrawString swaps the horizontal near
// and far sides when bit 1 of `flags` is set.
struct PFormat {
  std::uint32_t flags = 0;
  int align = 0, lineAlign = 0;
};

// Nothing is read from objects of this type, but storing the marker still replaces whatever the
// slot held before.
struct PAttributes {};

using PObject = std::variant<std::monostate, PBrush, PPen, QPainterPath, PRegion, PImage, PFont, PFormat, PAttributes>;

// --- Graphics state --------------------------------------------------------------------------

struct GState {
  QTransform world;
  int pageUnit = 1;  // display
  double pageScale = 1;
  // Since it is kept in device pixels, a later change of the world or page transform does not move
  // it.
  std::optional<QRegion> clip;  // device pixels of the canvas; none: no clip of the picture's own
  bool antialias = false;
  int textHint = 0;
  bool sourceCopy = false;
  bool smoothImages = true;
  QPointF renderOrigin;
};

// A copy of the state under the identifier its record gave. `container` keeps plain saves and
// containers apart, so that equal identifiers of the two sorts do not match each other.
struct Saved {
  std::uint32_t id;
  GState state;
  bool container;
};

// Pictures inside pictures: how deep, and how much of them a whole playback may play.
thread_local int tNestDepth = 0;
constexpr int kMaxNestDepth = 2;

}  // namespace

bool IsEmfPlusComment(const Record& r) {
  // In the record, the comment's data size is at offset 8 and the identifier at 12, so 16 bytes
  // must be there before the identifier can be compared.
  return r.type == emr::GDICOMMENT && r.data.Has(0, 16) && r.data.U32(12) == kEmfPlusId;
}

// Everything one playback keeps between comments. PlayRecord takes a record apart, changes the
// state `g` or the object table, or draws through Begin and End onto `dc`. The bool answers of its
// methods mean "go on", not "drawn": a false ends the playback.
struct PlusPlayer::State {
  Dc& dc;
  QTransform toCanvas;
  // Refers to the caller's counter, so all the images decoded through this player draw on one
  // budget, and the counter must outlive the player.
  std::size_t& pixelBudget;
  // Set by the Header record. Until then PlayRecord skips every other type.
  bool active = false;
  // True when the most recent record was GetDC. PlayComment clears it before each record.
  bool getDc = false;
  double dpiX = 96, dpiY = 96;
  GState g;
  std::vector<Saved> stack;
  std::array<PObject, 64> objects;
  // An object arriving in pieces.
  std::vector<std::byte> pending;
  // The total size the pieces announced. Together with the slot and type it decides whether a new
  // piece continues the pending object; a slot of -1 means that nothing is pending.
  std::uint32_t pendingSize = 0;
  int pendingSlot = -1, pendingType = 0;
  std::string error;
  std::size_t skipped = 0;
  // Bytes of nested metafiles that may still be played. Each playing is charged, so a small
  // picture drawn many times also uses it up.
  std::size_t nestAllowance = 0;

  State(Dc& d, const QTransform& t, std::size_t& budget) : dc(d), toCanvas(t), pixelBudget(budget) {}

  // For damage: the message is kept for error() and the false travels up through PlayRecord to
  // PlayComment.
  bool Fail(const char* why) {
    error = why;
    return false;
  }
  // For records that cannot be honoured but are no reason to stop: they are counted and playback
  // goes on.
  bool Skip() {
    ++skipped;
    return true;
  }

  // --- Mapping --------------------------------------------------------------------------------
  double UnitX(int unit) const {
    // Device pixels for one unit. At 96 dpi a point (3) is 1.33, an inch (4) 96, a 1/300 inch (5)
    // 0.32 and a millimetre (6) about 3.78. World units and pixels fall to the default of 1.
    switch (unit) {
      case 3: return dpiX / 72.0;
      case 4: return dpiX;
      case 5: return dpiX / 300.0;
      case 6: return dpiX / 25.4;
      case 1: return dpiX / 96.0;
      default: return 1.0;
    }
  }
  double UnitY(int unit) const {
    switch (unit) {
      case 3: return dpiY / 72.0;
      case 4: return dpiY;
      case 5: return dpiY / 300.0;
      case 6: return dpiY / 25.4;
      case 1: return dpiY / 96.0;
      default: return 1.0;
    }
  }
  QTransform Page() const { return QTransform::fromScale(UnitX(g.pageUnit) * g.pageScale, UnitY(g.pageUnit) * g.pageScale); }
  // Qt multiplies row vectors, so the leftmost matrix is applied first: world to page, page to
  // pixels, pixels to canvas.
  QTransform Full() const { return g.world * Page() * toCanvas; }
  /// A length in `unit` as world units (world units stay as they are).
  double ToWorld(double v, int unit) const {
    // Converts through device pixels with the vertical resolution alone. At 96 dpi with a page in
    // pixels at scale 1, 12 points become 12 * 96 / 72 = 16; with a page in points they stay 12.
    if (unit == 0) return v;
    const double page = UnitY(g.pageUnit) * g.pageScale;
    return page > 0 ? v * UnitY(unit) / page : v;
  }

  // --- Painting -------------------------------------------------------------------------------
  QPainter* Begin(const QTransform* extra = nullptr) {
    // Every Begin needs its End, which undoes the save made here. `extra` is applied before the
    // world transform, for callers that draw in their own coordinates such as image or font
    // pixels.
    QPainter* p = qt::BeginNative(dc);
    p->save();
    // The clip is in device pixels, so it has to be set before the world transform is installed,
    // which would otherwise map it as well. A clip already on the painter is narrowed, not
    // replaced.
    if (g.clip) p->setClipRegion(*g.clip, p->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    p->setTransform(extra ? *extra * Full() : Full());
    p->setRenderHint(QPainter::Antialiasing, g.antialias);
    p->setRenderHint(QPainter::SmoothPixmapTransform, g.smoothImages);
    p->setCompositionMode(g.sourceCopy ? QPainter::CompositionMode_Source : QPainter::CompositionMode_SourceOver);
    p->setPen(Qt::NoPen);
    p->setBrush(Qt::NoBrush);
    return p;
  }
  // The painter's state is put back first and only then is the Dc brought in step again.
  void End(QPainter* p) {
    p->restore();
    qt::Resync(dc);
  }

  static Qt::BrushStyle HatchPattern(int h) {
    // Maps the many hatch codes onto Qt's few patterns, so most are approximations. In Qt,
    // Dense7Pattern is the sparsest and Dense1Pattern the densest, hence the falling numbers from
    // code 6 to 17. Unknown codes get the medium pattern.
    switch (h) {
      case 0: return Qt::HorPattern;
      case 1: return Qt::VerPattern;
      case 2: case 18: case 20: case 22: return Qt::FDiagPattern;
      case 3: case 19: case 21: case 23: return Qt::BDiagPattern;
      case 4: case 44: case 45: case 50: return Qt::CrossPattern;
      case 5: case 46: case 51: return Qt::DiagCrossPattern;
      case 6: case 7: return Qt::Dense7Pattern;
      case 8: case 9: return Qt::Dense6Pattern;
      case 10: case 11: return Qt::Dense5Pattern;
      case 12: return Qt::Dense4Pattern;
      case 13: case 14: return Qt::Dense3Pattern;
      case 15: case 16: return Qt::Dense2Pattern;
      case 17: return Qt::Dense1Pattern;
      default: return Qt::Dense4Pattern;
    }
  }

  // Builds the colour list of a gradient from `a` at 0 to `b` at 1. Preset colours come first,
  // then blend factors, where a factor is the share of `b`; with neither there are just the two
  // end colours.
  static QGradientStops Stops(const QColor& a, const QColor& b, const Blend& blend, bool reversed) {
    QGradientStops stops;
    auto mix = [&](double f) {
      f = std::clamp(f, 0.0, 1.0);
      return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * f), float(a.greenF() + (b.greenF() - a.greenF()) * f),
                              float(a.blueF() + (b.blueF() - a.blueF()) * f), float(a.alphaF() + (b.alphaF() - a.alphaF()) * f));
    };
    if (!blend.stops.empty()) {
      for (const auto& [pos, c] : blend.stops) stops.append({std::clamp(reversed ? 1 - pos : pos, 0.0, 1.0), c});
    } else if (!blend.factors.empty()) {
      for (const auto& [pos, f] : blend.factors) stops.append({std::clamp(reversed ? 1 - pos : pos, 0.0, 1.0), mix(f)});
    } else {
      stops.append({0.0, reversed ? b : a});
      stops.append({1.0, reversed ? a : b});
    }
    // Qt wants the stops in ascending order. The sort is stable so that two stops at one position,
    // which make a hard edge, keep their order from the file.
    std::stable_sort(stops.begin(), stops.end(), [](const QGradientStop& x, const QGradientStop& y) { return x.first < y.first; });
    return stops;
  }

  /// A brush for the painter; path gradients are drawn by FillPath itself.
  QBrush ToQBrush(const PBrush& b) const {
    switch (b.kind) {
      case PBrush::kHatch: return QBrush(b.color, HatchPattern(b.hatch));
      case PBrush::kTexture: {
        // The texture is null when its picture could not be used, for instance when it was a
        // metafile. Filling with transparent then leaves the canvas as it was.
        if (b.texture.isNull()) return QBrush(Qt::transparent);
        QBrush q(b.texture);
        q.setTransform(b.xf);
        return q;
      }
      case PBrush::kLinearGradient: {
        // The gradient runs along the top edge of its rectangle; any slant comes from the brush's
        // own transform, set below.
        QLinearGradient lg(b.rect.topLeft(), QPointF(b.rect.right(), b.rect.top()));
        lg.setStops(Stops(b.color, b.back, b.blend, false));
        lg.setSpread(b.wrap == 4 ? QGradient::PadSpread : (b.wrap == 1 || b.wrap == 3) ? QGradient::ReflectSpread
                                                                                          : QGradient::RepeatSpread);
        QBrush q(lg);
        q.setTransform(b.xf);
        return q;
      }
      // Reached from pens and text, which need a plain QBrush: they get the centre colour in place
      // of the gradient.
      case PBrush::kPathGradient: return QBrush(b.color);
      default: return QBrush(b.color);
    }
  }

  // Paints the gradient from the outside in: each step draws a smaller copy of the boundary over
  // the last, so the centre is painted at the end. The shape acts as a clip, and the parts of it
  // outside the boundary stay unpainted.
  void FillPathGradient(QPainter* p, const QPainterPath& shape, const PBrush& b) {
    QPainterPath boundary = b.xf.map(b.boundary);
    const QPolygonF ring = boundary.toFillPolygon();
    if (ring.size() < 3) return;
    const QPointF center = b.xf.map(b.center);
    p->save();
    p->setClipPath(shape, Qt::IntersectClip);
    // Concentric copies of the boundary, scaled towards the centre, from the boundary's colour to
    // the centre's; the focus scales keep the centre colour over the inner part.
    const QRectF dev = p->transform().mapRect(boundary.boundingRect());
    // About one ring for every 3 device pixels of the longer side, between 8 and 192: a boundary
    // 300 pixels wide gets 100.
    int steps = std::clamp(int(std::max(dev.width(), dev.height()) / 3), 8, 192);
    // Keep the work bounded for boundaries of many points.
    steps = std::min(steps, std::max(2, int(400000 / std::max<qsizetype>(ring.size(), 1))));
    // The two focus scales are merged into the larger one. The cap below 1 keeps the division by 1
    // - focus possible.
    const double focus = std::clamp(std::max(b.focus.x(), b.focus.y()), 0.0, 0.999);
    const bool oneColour = b.surround.size() <= 1 ||
                           std::all_of(b.surround.begin(), b.surround.end(), [&](const QColor& c) { return c == b.surround[0]; });
    const QColor outer = b.surround.empty() ? b.color : b.surround[0];
    const QGradientStops stops = Stops(outer, b.color, b.blend, false);
    auto colourAt = [&](double t, const QColor& edge) {  // t: 0 at the boundary, 1 at the centre
      // With differing edge colours each edge is mixed straight to the centre colour, and blend
      // stops are not used.
      if (!oneColour || stops.isEmpty()) {
        const double f = std::clamp(t, 0.0, 1.0);
        return QColor::fromRgbF(float(edge.redF() + (b.color.redF() - edge.redF()) * f),
                                float(edge.greenF() + (b.color.greenF() - edge.greenF()) * f),
                                float(edge.blueF() + (b.color.blueF() - edge.blueF()) * f),
                                float(edge.alphaF() + (b.color.alphaF() - edge.alphaF()) * f));
      }
      // Finds the first stop at or beyond t and mixes it with the one before. Two stops at one
      // position have a span of 0, for which the later colour is taken.
      for (int k = 1; k < stops.size(); ++k)
        if (t <= stops[k].first) {
          const double span = stops[k].first - stops[k - 1].first;
          const double f = span > 0 ? (t - stops[k - 1].first) / span : 1.0;
          const QColor& x = stops[k - 1].second;
          const QColor& y = stops[k].second;
          return QColor::fromRgbF(float(x.redF() + (y.redF() - x.redF()) * f), float(x.greenF() + (y.greenF() - x.greenF()) * f),
                                  float(x.blueF() + (y.blueF() - x.blueF()) * f), float(x.alphaF() + (y.alphaF() - x.alphaF()) * f));
        }
      return stops.back().second;
    };
    auto scaled = [&](double s) {
      // QTransform's methods prepend, so points are first moved to put the centre at the origin,
      // then scaled, then moved back.
      QTransform t;
      t.translate(center.x(), center.y());
      t.scale(s, s);
      t.translate(-center.x(), -center.y());
      return t;
    };
    const bool aa = p->testRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::Antialiasing, false);  // rings drawn over each other: no seams
    p->setPen(Qt::NoPen);
    for (int k = 0; k < steps; ++k) {
      const double s = 1.0 - double(k) / steps;  // 1 at the boundary
      const double t = 1.0 - s;
      // Stretches the colour range over the part outside the focus. With a focus of 0.5, the ring
      // at t = 0.25 gets u = 0.5, and from t = 0.5 inwards all rings have the centre colour.
      const double u = focus >= 1 ? 1.0 : std::clamp(t / (1.0 - focus), 0.0, 1.0);
      if (oneColour) {
        p->setBrush(colourAt(u, outer));
        p->drawPolygon(scaled(s).map(ring));
      } else {
        // With several colours a ring is a band of quads, one for each edge, between this scale
        // and the next. On the last step the inner scale comes to 0, so the band closes at the
        // centre.
        const QTransform st = scaled(s), inner = scaled(std::max(0.0, s - 1.0 / steps));
        const std::size_t n = ring.size();
        for (std::size_t i = 0; i + 1 < n; ++i) {
          // Spreads the colours evenly over the n - 1 edges: with 4 edges and 2 colours, edges 0
          // and 1 take the first and edges 2 and 3 the second.
          const QColor& edge = b.surround[std::min(i * b.surround.size() / (n - 1), b.surround.size() - 1)];
          p->setBrush(colourAt(u, edge));
          const QPolygonF quad{st.map(ring[i]), st.map(ring[i + 1]), inner.map(ring[i + 1]), inner.map(ring[i])};
          p->drawPolygon(quad);
        }
      }
    }
    p->setRenderHint(QPainter::Antialiasing, aa);
    p->restore();
  }

  // A filled shape reaching far beyond the canvas is cut to the canvas first: the rasteriser's
  // work grows with the shape's extent, not with the pixels it covers.
  static QPainterPath OnCanvas(QPainter* p, const QPainterPath& path) {
    const QPaintDevice* dev = p->device();
    if (!dev) return path;
    // The canvas with a margin of 4 pixels, so that the cut edge itself lies outside the visible
    // part.
    const QRectF area(-4, -4, dev->width() + 8.0, dev->height() + 8.0);
    const QTransform t = p->transform();
    const QRectF box = t.mapRect(path.controlPointRect());
    // For an 800 by 600 canvas this is 16 * (808 + 608) + 4096 = 26752 pixels. Smaller shapes pass
    // unchanged and are spared the costly intersection.
    const double limit = 16.0 * (area.width() + area.height()) + 4096;
    if (box.width() <= limit && box.height() <= limit) return path;
    bool invertible = false;
    const QTransform back = t.inverted(&invertible);
    // A transform without an inverse flattens the shape, so an empty path is returned and nothing
    // is filled.
    if (!invertible) return QPainterPath();
    QPainterPath frame;
    // The canvas frame is mapped back into the path's own coordinates, because the result is drawn
    // through the same painter transform again.
    frame.addPolygon(back.map(QPolygonF(area)));
    frame.closeSubpath();
    QPainterPath cut = path.intersected(frame);
    return cut;
  }

  void Fill(QPainter* p, const QPainterPath& path, const PBrush& b) {
    // Path gradients paint ring by ring and cannot be given as a QBrush, so they leave here.
    if (b.kind == PBrush::kPathGradient) return FillPathGradient(p, path, b);
    const QPainterPath shape = OnCanvas(p, path);
    // Qt's pattern brushes paint only the hatch lines, so the background colour goes underneath
    // first.
    if (b.kind == PBrush::kHatch && b.back.alpha() > 0) p->fillPath(shape, b.back);
    p->fillPath(shape, ToQBrush(b));
  }

  bool BrushFor(std::uint16_t flags, std::uint32_t field, PBrush& out) {
    // The brush field is either a colour or a slot number, as the flag says. The brush is copied
    // out, and the result is false when the slot is out of range or holds something else.
    if (flags & kColorBrush) {
      out = PBrush{};
      out.color = Argb(field);
      return true;
    }
    if (field >= objects.size()) return false;
    if (auto* b = std::get_if<PBrush>(&objects[field])) {
      out = *b;
      return true;
    }
    return false;
  }

  void FillWith(std::uint16_t flags, std::uint32_t brushField, const QPainterPath& path) {
    PBrush b;
    if (!BrushFor(flags, brushField, b)) {
      // A missing brush skips the one drawing; the caller carries on as if it had been done.
      ++skipped;
      return;
    }
    QPainter* p = Begin();
    Fill(p, path, b);
    End(p);
  }

  // --- Pens -----------------------------------------------------------------------------------
  static Qt::PenCapStyle CapStyle(int cap) {
    switch (cap) {
      case 1: return Qt::SquareCap;
      case 2: return Qt::RoundCap;
      default: return Qt::FlatCap;
    }
  }

  QPen ToQPen(const PPen& pen, const QTransform& full) const {
    // Sets up a pen in world units, to be drawn through `full`. Special caps, compound stripes and
    // inset alignment are left to Stroke, as QPen has no such settings.
    double w = ToWorld(pen.width, pen.unit);
    // The pen transform is reduced to its mean scale: stretching by 4 in one direction and 1 in
    // the other doubles the width.
    if (!pen.xf.isIdentity()) w *= std::sqrt(std::abs(pen.xf.determinant()));
    const double deviceScale = std::sqrt(std::abs(full.determinant()));
    QPen q(ToQBrush(pen.brush), w);
    // Lines thinner than one device pixel, including those of width 0, become cosmetic pens of
    // exactly one pixel so that they remain visible at any scale.
    if (w * deviceScale < 1.0) {
      q.setCosmetic(true);
      q.setWidthF(1.0);
    }
    // QPen has one cap style for dashes and line ends alike. A dashed line uses the dash cap,
    // where 3 turns into flat, and a solid line takes the start cap for both ends.
    q.setCapStyle(pen.lineStyle != 0 ? CapStyle(pen.dashCap == 2 ? 2 : pen.dashCap == 3 ? 0 : pen.dashCap)
                                     : CapStyle(pen.startCap));
    switch (pen.join) {
      case 1: q.setJoinStyle(Qt::BevelJoin); break;
      case 2: q.setJoinStyle(Qt::RoundJoin); break;
      default: q.setJoinStyle(Qt::MiterJoin); q.setMiterLimit(std::clamp(pen.miter, 1.0, 100.0)); break;
    }
    // Dash lengths are in pen widths, as QPen expects them.
    switch (pen.lineStyle) {
      case 1: q.setDashPattern({3, 1}); break;
      case 2: q.setDashPattern({1, 1}); break;
      case 3: q.setDashPattern({3, 1, 1, 1}); break;
      case 4: q.setDashPattern({3, 1, 1, 1, 1, 1}); break;
      case 5:
        if (pen.dashes.size() >= 2) {
          QList<qreal> d;
          for (double v : pen.dashes) d.append(std::clamp(v, 0.01, 1000.0));
          // QPen needs dashes and gaps in pairs, so an odd list has its last entry repeated: 3, 1,
          // 2 becomes 3, 1, 2, 2. Fewer than two entries leave the line solid.
          if (d.size() % 2) d.append(d.back());
          q.setDashPattern(d);
        }
        break;
      default: break;
    }
    if (pen.lineStyle != 0) q.setDashOffset(std::clamp(pen.dashOffset, -1000.0, 1000.0));
    return q;
  }

  // The cap at one end of an open figure: `tip` the end point, `from` the point the line comes from.
  void DrawCap(QPainter* p, int cap, const std::optional<PCap>& custom, QPointF tip, QPointF from, const QPen& q,
               double width) {
    const QPointF d = tip - from;
    const double len = std::hypot(d.x(), d.y());
    // Without a length there is no direction to turn the cap to, and the division below would be
    // by zero.
    if (len <= 0 || width <= 0) return;
    // The cap's own frame: origin at the tip, y along the line outwards, x across it.
    const QPointF y(d.x() / len, d.y() / len), x(-y.y(), y.x());
    // Takes cap coordinates to world coordinates. For a line going right that ends at (10, 0), the
    // cap point (0, -3) lands at (7, 0), so negative y lies back along the line.
    auto frame = [&](double scale) { return QTransform(x.x() * scale, x.y() * scale, y.x() * scale, y.y() * scale, tip.x(), tip.y()); };
    QPainterPath shape;
    bool fill = true;
    if (cap == 0xFF && custom) {
      const double s = width * custom->widthScale;
      if (custom->arrow) {
        const double hw = custom->width / 2, h = custom->height;
        // The point sits on the line's end and the two corners lie `height` behind it. An inset
        // moves the middle of the base towards the point, which gives a barbed arrow.
        shape.moveTo(0, 0), shape.lineTo(-hw, -h);
        if (custom->inset > 0) shape.lineTo(0, -h + custom->inset);
        shape.lineTo(hw, -h), shape.closeSubpath();
        shape = frame(s).map(shape);
        fill = custom->filled;
      } else if (!custom->fill.isEmpty()) {
        shape = frame(s).map(custom->fill);
      } else {
        shape = frame(s).map(custom->line);
        fill = false;
      }
    } else {
      const double r = width;
      switch (cap) {
        case 0x11: shape.addRect(-r, -r, 2 * r, 2 * r); break;  // square anchor
        case 0x12: shape.addEllipse(QPointF(0, 0), r, r); break;
        // Caps drawn by hand because QPen has no equivalent: circle, diamond, arrow and, for code
        // 3, a small triangle reaching half a width beyond the end. Square, round and flat ends
        // come from the pen itself, so they return without drawing.
        case 0x13: shape.moveTo(0, r), shape.lineTo(r, 0), shape.lineTo(0, -r), shape.lineTo(-r, 0), shape.closeSubpath(); break;
        case 0x14: shape.moveTo(0, 0), shape.lineTo(-r, -2 * r), shape.lineTo(r, -2 * r), shape.closeSubpath(); break;
        case 3: shape.moveTo(-r / 2, 0), shape.lineTo(0, r / 2), shape.lineTo(r / 2, 0), shape.closeSubpath(); break;
        default: return;
      }
      shape = frame(1).map(shape);
    }
    if (fill) p->fillPath(shape, q.brush());
    else p->strokePath(shape, q);
  }

  static bool EndDirections(const QPainterPath& path, QPointF& s0, QPointF& s1, QPointF& e0, QPointF& e1) {
    // Finds the two points that give the line's direction at each end. In a curve these are
    // control points, so the direction is the tangent there.
    const int n = path.elementCount();
    if (n < 2) return false;
    s0 = path.elementAt(0), s1 = path.elementAt(1);
    e1 = path.elementAt(n - 1), e0 = path.elementAt(n - 2);
    // Steps over points that coincide with the end, as they give no direction. If all of them
    // coincide the answer is false and no caps are drawn.
    for (int k = 2; k < n && s1 == s0; ++k) s1 = path.elementAt(k);
    for (int k = n - 3; k >= 0 && e0 == e1; --k) e0 = path.elementAt(k);
    return s0 != s1 && e0 != e1;
  }

  // `open` says that the figure has two ends, which permits caps and rules out the inset clip.
  void Stroke(QPainter* p, const QPainterPath& path, const PPen& pen, bool open) {
    const QTransform full = p->transform();
    QPen q = ToQPen(pen, full);
    // A cosmetic pen's width is in device pixels, not world units. Zero marks it, which also
    // switches off the compound and inset branches.
    const double width = q.isCosmetic() ? 0 : q.widthF();
    // Subtracting outlines gets expensive for long paths, so those above 2000 elements are drawn
    // as plain lines instead.
    if (!pen.compound.empty() && pen.compound.size() >= 2 && width > 0 && path.elementCount() <= 2000) {
      // Compound lines: stripes across the pen, each the band between two distances from the middle.
      QPainterPathStroker st;
      st.setCapStyle(q.capStyle()), st.setJoinStyle(q.joinStyle()), st.setMiterLimit(q.miterLimit());
      for (std::size_t i = 0; i + 1 < pen.compound.size() && i < 32; i += 2) {
        // For a width of 8 and the pair 0 and 0.25, `lo` is -4 and `hi` is -2. The band is then an
        // outline 8 wide with an outline 4 wide taken out. A pair that spans the middle has no
        // inner part to remove.
        const double lo = (std::clamp(pen.compound[i], 0.0, 1.0) - 0.5) * width;
        const double hi = (std::clamp(pen.compound[i + 1], 0.0, 1.0) - 0.5) * width;
        const double outer = std::max(std::abs(lo), std::abs(hi));
        const double inner = (lo < 0 && hi > 0) ? 0 : std::min(std::abs(lo), std::abs(hi));
        st.setWidth(2 * outer);
        QPainterPath band = st.createStroke(path);
        if (inner > 0) {
          st.setWidth(2 * inner);
          band = band.subtracted(st.createStroke(path));
        }
        band.setFillRule(Qt::WindingFill);
        p->fillPath(OnCanvas(p, band), q.brush());
      }
    } else {
      const bool anchored = open && (pen.startCap >= 0x10 || pen.endCap >= 0x10 || pen.startCap == 3 || pen.endCap == 3);
      // With a flat pen cap, Qt adds nothing of its own beyond the end point where DrawCap will
      // put the anchor.
      if (anchored) q.setCapStyle(Qt::FlatCap);
      if (pen.alignment == 1 && !open && width > 0) {
        // An inset pen draws inside the figure only.
        p->save();
        p->setClipPath(path, Qt::IntersectClip);
        // Half of a line lies inside its path, so doubling the width and clipping to the figure
        // leaves one full width on the inside.
        q.setWidthF(2 * width);
        p->strokePath(path, q);
        p->restore();
      } else {
        p->strokePath(path, q);
      }
    }
    if (open) {
      QPointF s0, s1, e0, e1;
      if (EndDirections(path, s0, s1, e0, e1)) {
        // For cosmetic lines the cap is sized from one device pixel, converted to world units.
        const double w = width > 0 ? width : 1.0 / std::max(1e-9, std::sqrt(std::abs(full.determinant())));
        DrawCap(p, pen.startCap, pen.startCustom, s0, s1, q, w);
        DrawCap(p, pen.endCap, pen.endCustom, e1, e0, q, w);
      }
    }
  }

  // `penId` comes from the record. A number out of range or a slot that holds no pen counts as
  // skipped.
  void StrokeWith(std::uint32_t penId, const QPainterPath& path, bool open) {
    const PPen* pen = penId < objects.size() ? std::get_if<PPen>(&objects[penId]) : nullptr;
    if (!pen) {
      ++skipped;
      return;
    }
    QPainter* p = Begin();
    Stroke(p, path, *pen, open);
    End(p);
  }

  // --- Regions --------------------------------------------------------------------------------
  QRegion Infinite() const { return QRegion(-kRegionLimit, -kRegionLimit, 2 * kRegionLimit, 2 * kRegionLimit); }

  QRegion DevicePath(const QPainterPath& path) const {
    // Turns a world path into a region of whole device pixels with the transform in force now.
    // Curves are flattened to a polygon after mapping, so their fineness suits the device.
    const QTransform full = Full();
    QRegion out;
    const QPolygonF poly = full.map(path).toFillPolygon();
    QPolygon ip;
    ip.reserve(poly.size());
    // Coordinates are limited before rounding, because a value beyond the range of int could not
    // be converted.
    for (const QPointF& pt : poly)
      ip.append(QPoint(int(std::lround(std::clamp(pt.x(), -double(kRegionLimit), double(kRegionLimit)))),
                       int(std::lround(std::clamp(pt.y(), -double(kRegionLimit), double(kRegionLimit))))));
    return QRegion(ip, path.fillRule());
  }

  static QRegion Combine(const QRegion& a, const QRegion& b, int mode) {
    // The order of the operands matters for 4 and 5: 4 keeps what is in `a` but not in `b`, and 5
    // the reverse. SetClip passes the present clip as `a`.
    switch (mode) {
      case 1: return a.intersected(b);
      case 2: return a.united(b);
      case 3: return a.xored(b);
      case 4: return a.subtracted(b);
      case 5: return b.subtracted(a);
      default: return b;  // replace
    }
  }

  QRegion RegionNodeToDevice(const PRegion& r, int index, int depth) const {
    // Bad indices and trees deeper than 64 levels yield an empty region, which bounds the
    // recursion.
    if (index < 0 || std::size_t(index) >= r.nodes.size() || depth > 64) return QRegion();
    const PRegionNode& n = r.nodes[std::size_t(index)];
    switch (n.type) {
      case 0x10000000: {
        QPainterPath pp;
        // Normalising turns a rectangle of negative width or height into the same area with
        // positive sides.
        pp.addRect(n.rect.normalized());
        return DevicePath(pp);
      }
      case 0x10000001: return DevicePath(n.path);
      case 0x10000002: return QRegion();
      case 0x10000003: return Infinite();
      default: {
        const QRegion a = RegionNodeToDevice(r, n.left, depth + 1), b = RegionNodeToDevice(r, n.right, depth + 1);
        // Region node combine codes run from 1 (and) to 5 (complement); Combine counts from replace.
        return Combine(a, b, int(n.type));
      }
    }
  }

  void SetClip(const QRegion& region, int mode) {
    // Having no clip means that all is visible, so the modes need the infinite region to work on:
    // excluding a rectangle then leaves everything around it.
    const QRegion current = g.clip ? *g.clip : Infinite();
    g.clip = Combine(current, region, mode);
  }

  // --- Objects --------------------------------------------------------------------------------
  bool ReadPath(Cursor& c, QPainterPath& out) {
    c.U32();  // version
    const std::uint32_t count = c.U32(), flags = c.U32();
    if (!c.ok) return false;
    std::vector<QPointF> pts;
    // Translates the path's own flags into the record flags that ReadPoints understands, with
    // relative again taking precedence.
    const std::uint16_t pf = (flags & 0x0800) ? kRelative : (flags & 0x4000) ? kCompressed : 0;
    if (!ReadPoints(c, count, pf, pts)) return false;
    std::vector<std::uint8_t> types;
    types.reserve(count);
    if (flags & 0x1000) {  // run-length encoded point types
      // Each pair holds a count in the low 6 bits and a type: 0x03 0x01 stands for three line
      // points. A run beyond the announced count is cut short, and one of length 0 is refused as
      // damage.
      while (types.size() < count) {
        const std::uint8_t run = c.U8(), type = c.U8();
        if (!c.ok) return false;
        const int n = (run & 0x3F);
        for (int k = 0; k < n && types.size() < count; ++k) types.push_back(type);
        if (n == 0) return false;
      }
    } else {
      if (!c.Need(count)) return false;
      for (std::uint32_t i = 0; i < count; ++i) types.push_back(c.U8());
    }
    // The type bytes are padded to a multiple of 4, so a position of 13 moves to 16. The data's
    // end is the limit, since the last object may come without its padding.
    c.at = std::min(c.d.size(), (c.at + 3) & ~std::size_t{3});
    out = QPainterPath();
    out.setFillRule(Qt::OddEvenFill);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t t = types[i] & 0x07;
      // The low 3 bits give the type: 0 starts a figure, 3 is a curve point and others are line
      // points. The first point starts a figure whatever its type says, as a path needs a
      // beginning.
      if (t == 0 || out.elementCount() == 0) {
        out.moveTo(pts[i]);
      } else if (t == 3 && i + 2 < count) {
        out.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
        // A curve uses three points. After this step `i` is at the last of them, whose type byte
        // carries the bit that closes the figure.
        i += 2;
      } else {
        out.lineTo(pts[i]);
      }
      if (types[std::min<std::uint32_t>(i, count - 1)] & 0x80) out.closeSubpath();
    }
    return true;
  }

  bool ReadBlend(Cursor& c, Blend& b, bool colours) {
    const std::uint32_t n = c.U32();
    // Each entry takes 8 bytes, a position and a value, so a false count is refused before
    // anything is allocated.
    if (!c.ok || n > c.Left() / 8) return false;
    std::vector<double> pos(n);
    // All the positions come first and then all the values, hence two loops.
    for (auto& v : pos) v = c.F32();
    for (std::uint32_t i = 0; i < n; ++i) {
      if (colours) b.stops.emplace_back(pos[i], Argb(c.U32()));
      else b.factors.emplace_back(pos[i], c.F32());
    }
    return c.ok;
  }

  // Reads the fields in file order; the optional ones are there only if their flag bit is set.
  // `depth` is handed on for textures that contain a picture. False means the data does not fit,
  // and DefineObject then ends the playback.
  bool ReadBrush(Cursor& c, PBrush& b, int depth) {
    c.U32();  // version
    const std::uint32_t type = c.U32();
    if (!c.ok) return false;
    switch (type) {
      case 0: b.kind = PBrush::kSolid, b.color = Argb(c.U32()); return c.ok;
      case 1:
        b.kind = PBrush::kHatch, b.hatch = int(c.U32()), b.color = Argb(c.U32()), b.back = Argb(c.U32());
        return c.ok;
      case 2: {
        b.kind = PBrush::kTexture;
        const std::uint32_t flags = c.U32();
        b.wrap = c.I32();
        if (flags & 0x02) b.xf = c.Matrix();
        // An unusable matrix is replaced by the identity, so the brush still paints, only
        // untransformed.
        if (!FiniteMatrix(b.xf)) b.xf = QTransform();
        PImage img;
        if (!c.ok || !ReadImage(c, img, c.Left(), depth)) return false;
        if (!img.metafile) b.texture = img.bitmap;
        return true;
      }
      case 3: {
        b.kind = PBrush::kPathGradient;
        const std::uint32_t flags = c.U32();
        b.wrap = c.I32();
        b.color = Argb(c.U32());
        const double cx = c.F32(), cy = c.F32();
        b.center = QPointF(cx, cy);
        const std::uint32_t n = c.U32();
        if (!c.ok || n > c.Left() / 4) return false;
        for (std::uint32_t i = 0; i < n; ++i) b.surround.push_back(Argb(c.U32()));
        if (flags & 0x01) {
          const std::uint32_t size = c.U32();
          // The boundary path gets a cursor over its own bytes. It cannot read into the fields
          // behind it, and `c` continues at the right place however much of it was used.
          Cursor pc{c.Take(size)};
          if (!c.ok || !ReadPath(pc, b.boundary)) return false;
        } else {
          const std::uint32_t count = c.U32();
          std::vector<QPointF> pts;
          if (!c.ok || !ReadPoints(c, count, 0, pts)) return false;
          if (!pts.empty()) {
            b.boundary.moveTo(pts[0]);
            for (std::size_t i = 1; i < pts.size(); ++i) b.boundary.lineTo(pts[i]);
            // Point boundaries are closed here, because FillPathGradient treats the polygon as a
            // ring whose last point repeats the first.
            b.boundary.closeSubpath();
          }
        }
        if (flags & 0x02) b.xf = c.Matrix();
        if (!FiniteMatrix(b.xf)) b.xf = QTransform();
        if ((flags & 0x04) && !ReadBlend(c, b.blend, true)) return false;
        if ((flags & 0x08) && !ReadBlend(c, b.blend, false)) return false;
        if (flags & 0x40) {
          // The word before the two scales is passed over.
          c.U32();
          const double fx = c.F32(), fy = c.F32();
          b.focus = QPointF(fx, fy);
        }
        return c.ok;
      }
      case 4: {
        b.kind = PBrush::kLinearGradient;
        const std::uint32_t flags = c.U32();
        b.wrap = c.I32();
        b.rect = c.RectF();
        b.color = Argb(c.U32()), b.back = Argb(c.U32());
        // Two words that are not used have to be read all the same, so that the matrix is taken
        // from the right place.
        c.U32(), c.U32();
        if (flags & 0x02) b.xf = c.Matrix();
        if (!FiniteMatrix(b.xf)) b.xf = QTransform();
        if ((flags & 0x04) && !ReadBlend(c, b.blend, true)) return false;
        if ((flags & 0x08) && !ReadBlend(c, b.blend, false)) return false;
        return c.ok;
      }
      default: return false;
    }
  }

  bool ReadCap(ByteView data, PCap& cap) {
    // Works on the cap's own bytes, so a damaged cap does not disturb the reading of the pen
    // around it.
    Cursor c{data};
    c.U32();  // version
    const std::uint32_t type = c.U32();
    if (type == 1) {
      cap.arrow = true;
      cap.width = c.F32(), cap.height = c.F32(), cap.inset = c.F32();
      cap.filled = c.U32() != 0;
      c.U32(), c.U32(), c.U32();
      c.F32();
      cap.widthScale = c.F32();
      // A scale of 0 would shrink the cap to a point, so it is treated as 1.
      if (cap.widthScale == 0) cap.widthScale = 1;
      return c.ok;
    }
    const std::uint32_t flags = c.U32();
    c.U32(), c.F32(), c.U32(), c.U32(), c.U32(), c.F32();
    cap.widthScale = c.F32();
    if (cap.widthScale == 0) cap.widthScale = 1;
    c.F32(), c.F32(), c.F32(), c.F32();
    // If both bits are set, the fill path is read and the line path is left alone; DrawCap prefers
    // the fill in the same way.
    if (flags & 0x01) {
      const std::uint32_t size = c.U32();
      Cursor pc{c.Take(size)};
      if (!c.ok || !ReadPath(pc, cap.fill)) return false;
    } else if (flags & 0x02) {
      const std::uint32_t size = c.U32();
      Cursor pc{c.Take(size)};
      if (!c.ok || !ReadPath(pc, cap.line)) return false;
    }
    return c.ok;
  }

  // Optional fields follow one another in the order of their flag bits, each taking room only when
  // present. The order of the tests is therefore part of the format: moving one would misread all
  // that come after it.
  bool ReadPen(Cursor& c, PPen& pen, int depth) {
    c.U32(), c.U32();  // version, type
    const std::uint32_t flags = c.U32();
    pen.unit = int(c.U32());
    pen.width = std::clamp(c.F32(), 0.0, 1e6);
    if (flags & 0x0001) {
      pen.xf = c.Matrix();
      if (!FiniteMatrix(pen.xf)) pen.xf = QTransform();
    }
    if (flags & 0x0002) pen.startCap = c.I32();
    if (flags & 0x0004) pen.endCap = c.I32();
    if (flags & 0x0008) pen.join = c.I32();
    if (flags & 0x0010) pen.miter = c.F32();
    if (flags & 0x0020) pen.lineStyle = c.I32();
    if (flags & 0x0040) pen.dashCap = c.I32();
    if (flags & 0x0080) pen.dashOffset = c.F32();
    if (flags & 0x0100) {
      const std::uint32_t n = c.U32();
      if (!c.ok || n > c.Left() / 4) return false;
      for (std::uint32_t i = 0; i < n; ++i) pen.dashes.push_back(c.F32());
      // Dash lengths without a style field imply the custom style; otherwise ToQPen would draw a
      // solid line.
      if (!(flags & 0x0020)) pen.lineStyle = 5;
    }
    if (flags & 0x0200) pen.alignment = c.I32();
    if (flags & 0x0400) {
      const std::uint32_t n = c.U32();
      if (!c.ok || n > c.Left() / 4) return false;
      for (std::uint32_t i = 0; i < n; ++i) pen.compound.push_back(c.F32());
    }
    if (flags & 0x0800) {
      const std::uint32_t n = c.U32();
      PCap cap;
      ByteView data = c.Take(n);
      if (!c.ok) return false;
      // A cap that cannot be read is dropped and the pen is kept. Only a cap running past the
      // pen's data is treated as damage.
      if (ReadCap(data, cap)) pen.startCustom = cap;
    }
    if (flags & 0x1000) {
      const std::uint32_t n = c.U32();
      PCap cap;
      ByteView data = c.Take(n);
      if (!c.ok) return false;
      if (ReadCap(data, cap)) pen.endCustom = cap;
    }
    if (!c.ok) return false;
    // The pen's brush comes after all the optional fields and is read with the same cursor.
    return ReadBrush(c, pen.brush, depth);
  }

  bool ReadRegion(Cursor& c, PRegion& r) {
    c.U32();  // version
    const std::uint32_t count = c.U32();
    // Each node takes at least 4 bytes, which bounds the count by the data before any node is
    // read.
    if (!c.ok || count > c.Left() / 4 || count > 4096) return false;
    // Nodes in prefix order: a combining node is followed by its left and its right subtree.
    auto read = [&](auto& self, int depth) -> int {
      // Depth and number of nodes are both limited, so a damaged tree ends with -2, the mark for
      // failure, instead of recursing on.
      if (depth > 64 || r.nodes.size() > std::size_t(count) + 1) return -2;
      PRegionNode n;
      n.type = c.U32();
      if (!c.ok) return -2;
      const int index = int(r.nodes.size());
      switch (n.type) {
        case 0x10000000: n.rect = c.RectF(); break;
        case 0x10000001: {
          const std::uint32_t size = c.U32();
          Cursor pc{c.Take(size)};
          if (!c.ok || !ReadPath(pc, n.path)) return -2;
          break;
        }
        case 0x10000002: case 0x10000003: break;
        case 1: case 2: case 3: case 4: case 5: {
          // The parent is stored before its children, so the root gets index 0 and an intersection
          // of a rectangle and a path is stored as 0, 1, 2. The children are filled in by index
          // afterwards, because the vector may have moved meanwhile.
          r.nodes.push_back(n);
          const int l = self(self, depth + 1);
          if (l < 0) return -2;
          const int rr = self(self, depth + 1);
          if (rr < 0) return -2;
          r.nodes[std::size_t(index)].left = l;
          r.nodes[std::size_t(index)].right = rr;
          return index;
        }
        default: return -2;
      }
      if (!c.ok) return -2;
      r.nodes.push_back(n);
      return index;
    };
    // The root has to be node 0, which RegionNodeToDevice is started with.
    return read(read, 0) == 0 && c.ok;
  }

  bool DecodeCompressed(ByteView data, QImage& out) {
    QByteArray bytes(reinterpret_cast<const char*>(data.bytes().data()), qsizetype(data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QByteArray format;
    const auto b = [&](std::size_t i) { return data.U8(i); };
    // The first bytes choose the image format, and the reader is then created for just that one.
    // Data with another beginning is refused.
    if (b(0) == 0x89 && b(1) == 'P' && b(2) == 'N' && b(3) == 'G') format = "png";
    else if (b(0) == 0xFF && b(1) == 0xD8) format = "jpeg";
    else if (b(0) == 'G' && b(1) == 'I' && b(2) == 'F') format = "gif";
    else if (b(0) == 'B' && b(1) == 'M') format = "bmp";
    else if ((b(0) == 'I' && b(1) == 'I') || (b(0) == 'M' && b(1) == 'M')) format = "tiff";
    else return false;
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) return false;
    const std::uint64_t pixels = std::uint64_t(size.width()) * std::uint64_t(size.height());
    // The size comes from the image's header, so a picture too large for the budget is refused
    // before its pixels are decoded.
    if (pixels > pixelBudget) return false;
    out = reader.read();
    if (out.isNull()) return false;
    // Charges what was really decoded. The minimum keeps the unsigned budget from wrapping below
    // 0.
    pixelBudget -= std::min<std::size_t>(pixelBudget, std::size_t(out.width()) * out.height());
    return true;
  }

  bool DecodePixels(Cursor& c, int w, int h, int stride, std::uint32_t format, QImage& out) {
    if (w <= 0 || h <= 0 || w > 32767 || h > 32767) return false;
    const std::uint64_t pixels = std::uint64_t(w) * std::uint64_t(h);
    if (pixels > pixelBudget) return false;
    std::vector<QRgb> palette;
    if (format & 0x00010000) {  // indexed: a palette first
      c.U32();
      const std::uint32_t n = c.U32();
      if (!c.ok || n > 256 || n > c.Left() / 4) return false;
      for (std::uint32_t i = 0; i < n; ++i) palette.push_back(c.U32());
    }
    // The second byte of the format number is the number of bits per pixel: 0x00030803 has 8 and
    // 0x00021808 has 24.
    const int bits = int((format >> 8) & 0xFF);
    // A row must have room for its pixels, and rows have to run downwards: a zero or negative
    // stride is refused.
    if (bits == 0 || stride <= 0 || std::uint64_t(stride) * 8 < std::uint64_t(w) * bits) return false;
    if (std::uint64_t(stride) * h > c.Left()) return false;
    ByteView px = c.Take(std::size_t(stride) * h);
    out = QImage(w, h, QImage::Format_ARGB32);
    if (out.isNull()) return false;
    pixelBudget -= std::size_t(pixels);
    for (int y = 0; y < h; ++y) {
      auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
      const std::size_t row = std::size_t(y) * stride;
      for (int x = 0; x < w; ++x) {
        QRgb v = 0xFF000000u;
        switch (format) {
          case 0x00030101: case 0x00030402: case 0x00030803: {
            const std::size_t bit = std::size_t(x) * bits;
            // The leftmost pixel is in the highest bits. At 4 bits, x = 3 starts at bit 12, so
            // byte 1 is shifted by 8 - 4 - 4 = 0. An index beyond the palette gives opaque black.
            const int shift = 8 - bits - int(bit % 8);
            const int index = (px.U8(row + bit / 8) >> shift) & ((1 << bits) - 1);
            v = std::size_t(index) < palette.size() ? palette[std::size_t(index)] : 0xFF000000u;
            break;
          }
          case 0x00021005: {
            const std::uint16_t p = px.U16(row + 2 * x);
            // 5-bit channels are stretched so that 31 becomes 255. The 5-6-5 format below does the
            // same with 63 for green.
            v = qRgb(((p >> 10) & 31) * 255 / 31, ((p >> 5) & 31) * 255 / 31, (p & 31) * 255 / 31);
            break;
          }
          case 0x00021006: {
            const std::uint16_t p = px.U16(row + 2 * x);
            v = qRgb(((p >> 11) & 31) * 255 / 31, ((p >> 5) & 63) * 255 / 63, (p & 31) * 255 / 31);
            break;
          }
          case 0x00061007: {
            const std::uint16_t p = px.U16(row + 2 * x);
            v = qRgba(((p >> 10) & 31) * 255 / 31, ((p >> 5) & 31) * 255 / 31, (p & 31) * 255 / 31, (p & 0x8000) ? 255 : 0);
            break;
          }
          case 0x00101004: {
            // Keeps the upper 8 of the 16 bits of grey.
            const int gray = px.U16(row + 2 * x) >> 8;
            v = qRgb(gray, gray, gray);
            break;
          }
          case 0x00021808: {
            const std::size_t at = row + 3 * std::size_t(x);
            v = qRgb(px.U8(at + 2), px.U8(at + 1), px.U8(at));
            break;
          }
          case 0x00022009: v = px.U32(row + 4 * std::size_t(x)) | 0xFF000000u; break;
          case 0x0026200A: v = px.U32(row + 4 * std::size_t(x)); break;
          // The image made above stores straight alpha, so premultiplied pixels are converted
          // back.
          case 0x000E200B: v = qUnpremultiply(px.U32(row + 4 * std::size_t(x))); break;
          default: return false;
        }
        dst[x] = v;
      }
    }
    return true;
  }

  bool ReadImage(Cursor& c, PImage& img, std::size_t /*size*/, int depth) {
    // Fails only when the leading fields are cut short. A picture that cannot be decoded is
    // counted as skipped and the object is still defined, so later records can refer to the slot.
    c.U32();  // version
    const std::uint32_t type = c.U32();
    if (!c.ok) return false;
    if (type == 1) {
      const int w = c.I32(), h = c.I32(), stride = c.I32();
      const std::uint32_t format = c.U32(), kind = c.U32();
      if (!c.ok) return false;
      if (kind == 1) {
        if (!DecodeCompressed(c.Take(c.Left()), img.bitmap)) ++skipped;
      } else if (!DecodePixels(c, w, h, stride, format, img.bitmap)) {
        ++skipped;
      }
      img.bounds = QRectF(0, 0, img.bitmap.width(), img.bitmap.height());
      return true;
    }
    if (type == 2) {
      c.U32();  // metafile type
      const std::uint32_t size = c.U32();
      ByteView data = c.Take(std::min<std::size_t>(size, c.Left()));
      if (!c.ok) return false;
      img.metafile = true;
      img.bytes.assign(data.bytes().begin(), data.bytes().end());
      MetafileHeader h;
      // Pictures that are nested too deep or have no readable header lose their bytes here and are
      // skipped when drawn.
      if (depth < kMaxNestDepth && ReadMetafileHeader(img.bytes, h)) {
        const base::Rect& r = h.logicalRect;
        // An EMF brings its rectangle in logical units. For other kinds the size in hundredths of
        // a millimetre is converted at 96 per inch, so 2540 gives 96.
        if (h.kind == MetafileKind::kEmf) img.bounds = QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom));
        else img.bounds = QRectF(0, 0, h.sizeHimetric.cx * 96.0 / 2540, h.sizeHimetric.cy * 96.0 / 2540);
      } else {
        img.bytes.clear();
      }
      return true;
    }
    ++skipped;
    return true;  // an image of an unknown kind draws nothing
  }

  bool ReadFont(Cursor& c, PFont& f) {
    c.U32();  // version
    f.em = std::clamp(c.F32(), 0.0, 1e6);
    f.unit = int(c.U32());
    f.style = c.I32();
    c.U32();
    const std::uint32_t length = c.U32();
    // The name is stored in 16-bit units, so its length is compared with half the bytes left.
    if (!c.ok || length > c.Left() / 2) return false;
    for (std::uint32_t i = 0; i < length; ++i) f.family.append(QChar(c.U16()));
    return c.ok;
  }

  bool DefineObject(int type, int slot, ByteView data) {
    // The object is built locally and moved into its slot at the end, so a failed definition
    // leaves the earlier object in place. The caller must have checked that `slot` is below 64.
    Cursor c{data};
    PObject obj;
    switch (type) {
      case 1: {
        PBrush b;
        if (!ReadBrush(c, b, tNestDepth)) return Fail("EMF+ brush damaged");
        obj = std::move(b);
        break;
      }
      case 2: {
        PPen p;
        if (!ReadPen(c, p, tNestDepth)) return Fail("EMF+ pen damaged");
        obj = std::move(p);
        break;
      }
      case 3: {
        QPainterPath p;
        if (!ReadPath(c, p)) return Fail("EMF+ path damaged");
        obj = std::move(p);
        break;
      }
      case 4: {
        PRegion r;
        if (!ReadRegion(c, r)) return Fail("EMF+ region damaged");
        obj = std::move(r);
        break;
      }
      case 5: {
        PImage img;
        if (!ReadImage(c, img, data.size(), tNestDepth)) return Fail("EMF+ image damaged");
        obj = std::move(img);
        break;
      }
      case 6: {
        PFont f;
        if (!ReadFont(c, f)) return Fail("EMF+ font damaged");
        obj = std::move(f);
        break;
      }
      case 7: {
        PFormat f;
        c.U32();
        f.flags = c.U32();
        c.U32();
        f.align = int(c.U32());
        f.lineAlign = int(c.U32());
        if (!c.ok) return Fail("EMF+ string format damaged");
        obj = f;
        break;
      }
      case 8: obj = PAttributes{}; break;
      // A type without a reader leaves the slot as it was and counts as skipped.
      default: ++skipped; return true;
    }
    objects[std::size_t(slot)] = std::move(obj);
    return true;
  }

  bool ObjectRecord(std::uint16_t flags, ByteView data) {
    // The low byte is the slot, the next 7 bits the type and the top bit marks a piece: 0x8105 is
    // a piece of a brush for slot 5.
    const int slot = flags & 0xFF, type = (flags >> 8) & 0x7F;
    const bool continued = (flags & 0x8000) != 0;
    if (slot >= int(objects.size())) return Skip();
    if (continued) {
      if (!data.Has(0, 4)) return Fail("EMF+ object record cut short");
      // Each marked piece begins with the size of the whole object, and only the bytes behind that
      // word are collected.
      const std::uint32_t total = data.U32(0);
      if (total > kMaxObjectBytes) return Fail("EMF+ object larger than it can be");
      // A piece for another slot, type or total starts a new object, and the unfinished one is
      // dropped.
      if (pendingSlot != slot || pendingType != type || pendingSize != total) {
        pending.clear();
        pendingSlot = slot, pendingType = type, pendingSize = total;
      }
      pending.insert(pending.end(), data.bytes().begin() + 4, data.bytes().end());
      if (pending.size() > pendingSize) return Fail("EMF+ object runs past its stated size");
      if (pending.size() == pendingSize) {  // some writers mark the last piece as continued too
        std::vector<std::byte> whole;
        // Swapping empties `pending` before the object is read, so no remains can be taken for the
        // start of the next one.
        whole.swap(pending);
        pendingSlot = -1;
        return DefineObject(type, slot, ByteView(whole));
      }
      return true;
    }
    // A last piece without the mark has no size word, so all its bytes are appended.
    if (pendingSlot == slot && pendingType == type && !pending.empty()) {
      pending.insert(pending.end(), data.bytes().begin(), data.bytes().end());
      std::vector<std::byte> whole;
      whole.swap(pending);
      pendingSlot = -1;
      // Up to 16 bytes beyond the stated size are tolerated; more is taken as damage.
      if (whole.size() > std::size_t(pendingSize) + 16) return Fail("EMF+ object runs past its stated size");
      return DefineObject(type, slot, ByteView(whole));
    }
    pending.clear();
    pendingSlot = -1;
    return DefineObject(type, slot, data);
  }

  // --- Shapes ---------------------------------------------------------------------------------
  static double Parametric(const QRectF& r, double degrees) {
    // Qt measures arc angles on the circle that is squashed into the ellipse, while the records
    // give the true direction from the centre. On an ellipse 200 wide and 100 high, 45 degrees
    // becomes atan2(100, 50), about 63.4.
    const double a = degrees * kPi / 180.0;
    const double rx = std::abs(r.width() / 2), ry = std::abs(r.height() / 2);
    double t = std::atan2(std::sin(a) * rx, std::cos(a) * ry) * 180.0 / kPi;
    // atan2 loses whole turns, so they are added again: 405 degrees on that ellipse gives 63.4 +
    // 360. Without this, an arc passing half a turn could run the wrong way.
    return t + 360.0 * std::round((degrees - t) / 360.0);  // the turn the angle is in
  }
  static QPainterPath ArcPath(const QRectF& r, double start, double sweep, bool pie) {
    QPainterPath path;
    // `start` and `sweep` are clockwise degrees and Qt counts anticlockwise, hence the minus signs
    // below. A start of 0 and a sweep of 90 become an arc from 0 through -90.
    sweep = std::clamp(sweep, -360.0, 360.0);
    const double s = Parametric(r, start), e = std::abs(sweep) >= 360.0 ? s + sweep : Parametric(r, start + sweep);
    if (pie) {
      path.moveTo(r.center());
      QPainterPath edge;
      // A second path is used just to find the arc's first point: arcMoveTo on the pie itself
      // would begin a new figure apart from the centre.
      edge.arcMoveTo(r, -s);
      path.lineTo(edge.currentPosition());
    } else {
      path.arcMoveTo(r, -s);
    }
    path.arcTo(r, -s, -(e - s));
    if (pie) path.closeSubpath();
    return path;
  }

  static QPainterPath Curve(const std::vector<QPointF>& pts, double tension, bool closed, std::size_t offset,
                            std::size_t segments) {
    QPainterPath path;
    const std::size_t n = pts.size();
    // Fewer than two points make no curve, and an empty path is returned. `offset` must be below
    // the number of points; DrawCurve checks that and closed curves pass 0.
    if (n < 2) return path;
    const double t = tension * 0.3;
    // Neighbours beyond the ends: a closed curve wraps round, so -1 is the last point, while an
    // open one repeats its end point.
    auto at = [&](std::ptrdiff_t i) {
      if (closed) return pts[std::size_t((i % std::ptrdiff_t(n) + std::ptrdiff_t(n)) % std::ptrdiff_t(n))];
      return pts[std::size_t(std::clamp<std::ptrdiff_t>(i, 0, std::ptrdiff_t(n) - 1))];
    };
    const std::size_t total = closed ? n : n - 1;
    // A closed curve has as many segments as points and an open one has one fewer; a larger
    // request is cut to that.
    const std::size_t last = std::min(total, offset + segments);
    path.moveTo(at(std::ptrdiff_t(offset)));
    for (std::size_t i = offset; i < last; ++i) {
      const QPointF p0 = at(std::ptrdiff_t(i) - 1), p1 = at(std::ptrdiff_t(i)), p2 = at(std::ptrdiff_t(i) + 1),
                    p3 = at(std::ptrdiff_t(i) + 2);
      // The control points lie along the line between the neighbours on either side. A tension of
      // 0 puts them on the points themselves, which gives straight segments.
      const QPointF c1 = p1 + (p2 - p0) * t, c2 = p2 - (p3 - p1) * t;
      path.cubicTo(c1, c2, p2);
    }
    if (closed) path.closeSubpath();
    return path;
  }

  // --- Images ---------------------------------------------------------------------------------
  bool PlayNested(const PImage& img, const QTransform& rectToWorld, const QRectF& clipWorld) {
    if (img.bytes.empty() || tNestDepth >= kMaxNestDepth) return Skip();
    if (img.bytes.size() > nestAllowance) return Skip();
    // Charged on every playing, so pictures that draw themselves over and over come to an end.
    nestAllowance -= img.bytes.size();
    const QTransform full = rectToWorld * Full();
    if (!UsableMatrix(full)) return Skip();
    // The clip and transform set below belong to the nested picture alone; RestoreDC at the end
    // takes them away again.
    dc.SaveDC();
    QPainterPath clipPath;
    clipPath.addRect(clipWorld);
    QRegion clip = DevicePath(clipPath);
    // The nested picture has to stay within both its own destination and the clip of the picture
    // around it.
    if (g.clip) clip = clip.intersected(*g.clip);
    Region region;
    region.impl().rgn = clip;
    dc.ExtSelectClipRgn(&region, RGN_AND);
    // Carries the 1000 by 1000 rectangle that Play is given below onto the image's place on the
    // canvas.
    dc.SetWorldTransform(Xform{float(full.m11()), float(full.m12()), float(full.m21()), float(full.m22()),
                               float(full.dx()), float(full.dy())});
    ++tNestDepth;
    Play(img.bytes, dc, base::Rect{0, 0, 1000, 1000});
    --tNestDepth;
    dc.RestoreDC(-1);
    // The Dc was changed behind the painter's back, so the two are brought in step before the next
    // drawing.
    qt::Resync(dc);
    return true;
  }

  /// Draws an image: `dest` maps the rectangle (0, 0, 1, 1) onto the parallelogram it lands on.
  bool DrawImage(std::uint16_t flags, ByteView d, bool points) {
    const std::uint32_t id = flags & 0xFF;
    Cursor c{d};
    c.U32();  // image attributes
    const std::int32_t srcUnit = c.I32();
    QRectF src = c.RectF();
    QTransform unit;  // (0,0,1,1) -> destination in world units
    if (points) {
      const std::uint32_t count = c.U32();
      std::vector<QPointF> pts;
      // Other flag bits are masked off, so that only the two which describe the coordinates reach
      // ReadPoints.
      if (!c.ok || count != 3 || !ReadPoints(c, count, flags & (kCompressed | kRelative), pts))
        return Fail("EMF+ image points damaged");
      // The three points are where the upper left, upper right and lower left corners land. Their
      // differences are the matrix's two axes, and the fourth corner follows from them.
      unit = QTransform(pts[1].x() - pts[0].x(), pts[1].y() - pts[0].y(), pts[2].x() - pts[0].x(),
                        pts[2].y() - pts[0].y(), pts[0].x(), pts[0].y());
    } else {
      const QRectF dest = c.Rect(flags & kCompressed);
      if (!c.ok) return Fail("EMF+ image record cut short");
      unit = QTransform(dest.width(), 0, 0, dest.height(), dest.x(), dest.y());
    }
    if (!c.ok) return Fail("EMF+ image record cut short");
    const PImage* img = id < objects.size() ? std::get_if<PImage>(&objects[id]) : nullptr;
    if (!img) return Skip();
    if (srcUnit != 2 && srcUnit != 0) {
      // Source rectangles in other units: the image's pixels at 96 per inch.
      const double f = (srcUnit == 3 ? 96.0 / 72 : srcUnit == 4 ? 96.0 : srcUnit == 5 ? 96.0 / 300 : srcUnit == 6 ? 96.0 / 25.4 : 1.0);
      src = QRectF(src.x() * f, src.y() * f, src.width() * f, src.height() * f);
    }
    // A source without width or height would cause a division by zero in the next step.
    if (src.width() == 0 || src.height() == 0 || !UsableMatrix(unit)) return Skip();
    // The source rectangle's pixels -> world.
    const QTransform srcToWorld = QTransform::fromTranslate(-src.x(), -src.y()) *
                                  QTransform::fromScale(1.0 / src.width(), 1.0 / src.height()) * unit;
    if (img->metafile) {
      const QRectF b = img->bounds;
      if (b.width() == 0 || b.height() == 0) return Skip();
      // The nested picture's target (0..1000) -> its bounds -> world.
      const QTransform rectToWorld = QTransform::fromScale(b.width() / 1000.0, b.height() / 1000.0) *
                                     QTransform::fromTranslate(b.x(), b.y()) * srcToWorld;
      // The clip for the nested picture is the upright box around the destination parallelogram.
      const QPolygonF area = unit.map(QPolygonF(QRectF(0, 0, 1, 1)));
      return PlayNested(*img, rectToWorld, area.boundingRect());
    }
    if (img->bitmap.isNull()) return Skip();
    QPainter* p = Begin(&srcToWorld);
    // The painter's transform already leads from source pixels to the world, so the same rectangle
    // serves as source and target.
    p->drawImage(src, img->bitmap, src);
    End(p);
    return true;
  }

  // --- Text -----------------------------------------------------------------------------------
  /// Whether glyphs of `pixels` drawn through `t` stay within what the font rasteriser can take:
  /// a glyph larger than a big screen, or squeezed flat, is left out rather than rendered.
  static bool GlyphsFit(const QTransform& t, double pixels) {
    // Works out the largest and the smallest stretch of the matrix from p, the sum of its squares,
    // and q, its area factor. Scaling by 3 and 2 gives p = 13, q = 6 and root = 5, so `big` is 3
    // and `small` is 2.
    const double a = t.m11(), b = t.m12(), c = t.m21(), d = t.m22();
    const double p = a * a + b * b + c * c + d * d, q = std::abs(a * d - b * c);
    const double root = std::sqrt(std::max(0.0, p * p - 4 * q * q));
    const double big = std::sqrt((p + root) / 2), small = std::sqrt(std::max(0.0, (p - root) / 2));
    // Glyphs may be at most 4096 pixels high and no flatter than 0.05 pixels, and one direction
    // may be stretched at most 1000 times as much as the other.
    return std::isfinite(big) && big * pixels <= 4096 && small * pixels >= 0.05 && big <= 1000 * std::max(small, 1e-12);
  }

  QFont MakeFont(const PFont& f, double& scale) const {
    // Answers a font sized in device pixels, and in `scale` the font pixels for each world unit.
    // Callers have to put a transform of 1 / scale before the world transform, or the text would
    // be scaled twice.
    QFont font(f.family.isEmpty() ? QStringLiteral("Liberation Sans") : f.family);
    font.setBold(f.style & 1);
    font.setItalic(f.style & 2);
    font.setUnderline(f.style & 4);
    font.setStrikeOut(f.style & 8);
    font.setKerning(true);
    if (g.textHint == 1 || g.textHint == 2) font.setStyleStrategy(QFont::NoAntialias);
    const double em = ToWorld(f.em, f.unit);
    // Glyphs drawn at their size on the device: the painter's scale goes into the font size.
    scale = std::max(1e-6, std::sqrt(std::abs(Full().determinant())));
    font.setPixelSize(std::clamp(int(std::lround(em * scale)), 1, 4000));
    // Worked out again from the rounded size, so that font and transform agree: an em of 10 at
    // 1.26 asks for 12.6 pixels, gets 13, and the scale becomes 1.3.
    scale = font.pixelSize() / std::max(1e-9, em);
    return font;
  }

  bool DrawString(std::uint16_t flags, ByteView d) {
    Cursor c{d};
    const std::uint32_t brushField = c.U32(), formatId = c.U32(), length = c.U32();
    const QRectF layout = c.RectF();
    // Checked before the text is reserved; each character takes two bytes.
    if (!c.ok || length > c.Left() / 2) return Fail("EMF+ string damaged");
    QString text;
    text.reserve(int(length));
    for (std::uint32_t i = 0; i < length; ++i) text.append(QChar(c.U16()));
    const PFont* f = (flags & 0xFF) < 64 ? std::get_if<PFont>(&objects[flags & 0xFF]) : nullptr;
    PBrush brush;
    // Without its font or brush the text cannot be drawn and is skipped; a missing format is
    // allowed and means left and top.
    if (!f || !BrushFor(flags, brushField, brush)) return Skip();
    const PFormat* format = formatId < objects.size() ? std::get_if<PFormat>(&objects[formatId]) : nullptr;
    double scale = 1;
    const QFont font = MakeFont(*f, scale);
    // The painter works in font pixels from here on, so positions and boxes are multiplied by
    // `scale` before use.
    const QTransform shrink = QTransform::fromScale(1.0 / scale, 1.0 / scale);
    if (!GlyphsFit(shrink * Full(), font.pixelSize())) return Skip();
    QPainter* p = Begin(&shrink);
    p->setFont(font);
    p->setPen(QPen(ToQBrush(brush), 0));
    int align = Qt::AlignLeft | Qt::AlignTop;
    std::uint32_t fflags = format ? format->flags : 0;
    if (format) {
      align = (format->align == 1 ? Qt::AlignHCenter : format->align == 2 ? Qt::AlignRight : Qt::AlignLeft) |
              (format->lineAlign == 1 ? Qt::AlignVCenter : format->lineAlign == 2 ? Qt::AlignBottom : Qt::AlignTop);
      // For right-to-left text near and far change places: near goes to the right, far to the
      // left, and centred stays.
      if (fflags & 1) align = (align & ~Qt::AlignHorizontal_Mask) | (format->align == 2 ? Qt::AlignLeft : format->align == 1 ? Qt::AlignHCenter : Qt::AlignRight);
    }
    const QRectF box(layout.x() * scale, layout.y() * scale, layout.width() * scale, layout.height() * scale);
    if (box.width() <= 0 || box.height() <= 0) {
      // No layout box: the text hangs from the point by the alignment.
      QRectF at(box.topLeft(), QSizeF(0, 0));
      p->drawText(at, (align & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine, text);
    } else {
      const int wrap = (fflags & 0x1000) ? Qt::TextSingleLine : Qt::TextWordWrap;
      // Text is cut at its box unless flag 0x4000 lets it overhang; flag 0x1000 above keeps it on
      // one line.
      if (!(fflags & 0x4000)) p->setClipRect(box, Qt::IntersectClip);
      p->drawText(box, align | wrap, text);
    }
    End(p);
    return true;
  }

  bool DrawDriverString(std::uint16_t flags, ByteView d) {
    Cursor c{d};
    const std::uint32_t brushField = c.U32(), options = c.U32(), matrixPresent = c.U32(), count = c.U32();
    // Each glyph takes 10 bytes: 2 for its number and 8 for its position.
    if (!c.ok || count > c.Left() / 10) return Fail("EMF+ driver string damaged");
    std::vector<std::uint16_t> glyphs(count);
    for (auto& gl : glyphs) gl = c.U16();
    std::vector<QPointF> pos(count);
    for (auto& pt : pos) {
      const double x = c.F32(), y = c.F32();
      pt = QPointF(x, y);
    }
    QTransform m;
    if (matrixPresent) m = c.Matrix();
    if (!c.ok) return Fail("EMF+ driver string damaged");
    if (!UsableMatrix(m)) m = QTransform();
    const PFont* f = (flags & 0xFF) < 64 ? std::get_if<PFont>(&objects[flags & 0xFF]) : nullptr;
    PBrush brush;
    if (!f || !BrushFor(flags, brushField, brush)) return Skip();
    // An empty string is done here, as the code below reads pos[0].
    if (count == 0) return true;
    double scale = 1;
    const QFont font = MakeFont(*f, scale);
    QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid()) return Skip();
    QList<quint32> indexes;
    if (options & 1) {  // code points: look their glyphs up
      QString s;
      for (std::uint16_t gl : glyphs) s.append(QChar(gl));
      indexes = raw.glyphIndexesForString(s);
    } else {
      // Glyph numbers the font does not have are drawn as its missing glyph.
      const QByteArray maxp = raw.fontTable("maxp");
      // Bytes 4 and 5 of the font's maxp table hold its number of glyphs, high byte first. The
      // casts to quint8 keep a signed char from spreading its sign.
      const quint32 count = maxp.size() >= 6 ? (quint32(quint8(maxp[4])) << 8) | quint8(maxp[5]) : 0;
      for (std::uint16_t gl : glyphs) indexes.append(gl < count ? gl : 0);
    }
    QList<QPointF> positions;
    if (options & 4) {  // realized advance: the first position only
      const QList<QPointF> adv = raw.advancesForGlyphIndexes(indexes);
      // The advances are in font pixels, so the starting point is scaled once and the advances are
      // added as they are.
      QPointF at = pos[0] * scale;
      for (qsizetype i = 0; i < indexes.size(); ++i) {
        positions.append(at);
        if (i < adv.size()) at += adv[i];
      }
    } else {
      // Looking up code points can give a different number of glyphs than there are positions; any
      // surplus glyphs share the last position.
      for (qsizetype i = 0; i < indexes.size(); ++i) positions.append(pos[std::size_t(std::min<qsizetype>(i, count - 1))] * scale);
    }
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    run.setUnderline(font.underline());
    run.setStrikeOut(font.strikeOut());
    // Glyphs go from font pixels to world units first, and then through the record's own matrix.
    const QTransform shrink = QTransform::fromScale(1.0 / scale, 1.0 / scale) * m;
    if (!GlyphsFit(shrink * Full(), font.pixelSize())) return Skip();
    QPainter* p = Begin(&shrink);
    p->setPen(QPen(ToQBrush(brush), 0));
    p->drawGlyphRun(QPointF(0, 0), run);
    End(p);
    return true;
  }

  // --- State ----------------------------------------------------------------------------------
  void Push(std::uint32_t id, bool container) { stack.push_back(Saved{id, g, container}); }
  bool Pop(std::uint32_t id, bool container) {
    // Searches from the newest entry down. A match also discards everything saved after it;
    // without a match neither the state nor the stack changes.
    for (std::size_t i = stack.size(); i-- > 0;)
      if (stack[i].id == id && stack[i].container == container) {
        g = stack[i].state;
        stack.resize(i);
        return true;
      }
    return Skip();
  }

  bool SetWorld(const QTransform& t) {
    // An unusable matrix is not taken over, so the world transform stays invertible at all times
    // and drawing continues with the old one.
    if (!UsableMatrix(t)) return Skip();
    g.world = t;
    return true;
  }
  bool Modify(const QTransform& t, std::uint16_t flags) {
    if (!FiniteMatrix(t)) return Skip();
    // Without the append flag the new transform goes on the left and acts on points before the
    // present one; with it, after.
    return SetWorld((flags & kAppend) ? g.world * t : t * g.world);
  }

  // --- One record -----------------------------------------------------------------------------
  bool PlayRecord(std::uint16_t type, std::uint16_t flags, ByteView d) {
    // Records ahead of the Header are skipped, not treated as damage.
    if (!active && type != plus::Header) return Skip();
    Cursor c{d};
    switch (type) {
      case plus::Header: {
        c.U32(), c.U32();
        const std::uint32_t dx = c.U32(), dy = c.U32();
        if (!c.ok) return Fail("EMF+ header cut short");
        // A resolution of 0 or one beyond reason leaves the default of 96.
        if (dx > 0 && dx < 100000) dpiX = dx;
        if (dy > 0 && dy < 100000) dpiY = dy;
        active = true;
        return true;
      }
      // Known records without an effect here. They are accepted without being counted as skipped.
      case plus::EndOfFile: case plus::Comment: case plus::MultiFormatStart: case plus::MultiFormatSection:
      case plus::MultiFormatEnd: case plus::SetTextContrast: case plus::SetCompositingQuality:
      case plus::SetPixelOffsetMode:
        return true;
      case plus::GetDC: getDc = true; return true;
      case plus::Object: return ObjectRecord(flags, d);
      case plus::Clear: {
        const std::uint32_t argb = c.U32();
        if (!c.ok) return Fail("EMF+ record cut short");
        // Clear covers the whole device and does not use the world transform, so it prepares the
        // painter itself instead of calling Begin. End still matches the save made here.
        QPainter* p = qt::BeginNative(dc);
        p->save();
        if (g.clip) p->setClipRegion(*g.clip, p->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        const QRectF all(0, 0, p->device()->width(), p->device()->height());
        p->fillRect(all, Argb(argb));
        End(p);
        return true;
      }
      case plus::FillRects: case plus::DrawRects: {
        const std::uint32_t brush = type == plus::FillRects ? c.U32() : 0;
        const std::uint32_t count = c.U32();
        const std::size_t size = (flags & kCompressed) ? 8 : 16;
        if (!c.ok || count > c.Left() / size) return Fail("EMF+ rectangles run past their record");
        QPainterPath path;
        // With the winding rule, rectangles that overlap within one record stay filled; the
        // even-odd rule would leave holes where they cross.
        path.setFillRule(Qt::WindingFill);
        for (std::uint32_t i = 0; i < count; ++i) path.addRect(c.Rect(flags & kCompressed));
        if (type == plus::FillRects) FillWith(flags, brush, path);
        else StrokeWith(flags & 0xFF, path, false);
        return true;
      }
      case plus::FillPolygon: case plus::DrawLines: case plus::DrawBeziers: {
        const std::uint32_t brush = type == plus::FillPolygon ? c.U32() : 0;
        const std::uint32_t count = c.U32();
        std::vector<QPointF> pts;
        if (!c.ok || !ReadPoints(c, count, flags, pts)) return Fail("EMF+ points run past their record");
        if (pts.empty()) return true;
        QPainterPath path;
        path.moveTo(pts[0]);
        if (type == plus::DrawBeziers) {
          // After the first point, curves use three points each: 7 points make two curves, and
          // leftover points are ignored.
          for (std::size_t i = 1; i + 2 < pts.size(); i += 3) path.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
        } else {
          for (std::size_t i = 1; i < pts.size(); ++i) path.lineTo(pts[i]);
        }
        if (type == plus::FillPolygon) {
          path.closeSubpath();
          FillWith(flags, brush, path);
        } else {
          // Only DrawLines reads this bit as closing. A closed figure gets a join where it meets
          // itself and no caps.
          const bool closed = type == plus::DrawLines && (flags & kClosed);
          if (closed) path.closeSubpath();
          StrokeWith(flags & 0xFF, path, !closed);
        }
        return true;
      }
      case plus::FillEllipse: case plus::DrawEllipse: {
        const std::uint32_t brush = type == plus::FillEllipse ? c.U32() : 0;
        const QRectF r = c.Rect(flags & kCompressed);
        if (!c.ok) return Fail("EMF+ record cut short");
        QPainterPath path;
        path.addEllipse(r);
        if (type == plus::FillEllipse) FillWith(flags, brush, path);
        else StrokeWith(flags & 0xFF, path, false);
        return true;
      }
      case plus::FillPie: case plus::DrawPie: case plus::DrawArc: {
        const std::uint32_t brush = type == plus::FillPie ? c.U32() : 0;
        const double start = c.F32(), sweep = c.F32();
        const QRectF r = c.Rect(flags & kCompressed);
        if (!c.ok) return Fail("EMF+ record cut short");
        const QPainterPath path = ArcPath(r, start, sweep, type != plus::DrawArc);
        if (type == plus::FillPie) FillWith(flags, brush, path);
        else StrokeWith(flags & 0xFF, path, type == plus::DrawArc);
        return true;
      }
      case plus::FillRegion: {
        const std::uint32_t brushField = c.U32();
        if (!c.ok) return Fail("EMF+ record cut short");
        const PRegion* r = (flags & 0xFF) < 64 ? std::get_if<PRegion>(&objects[flags & 0xFF]) : nullptr;
        PBrush brush;
        if (!r || !BrushFor(flags, brushField, brush)) return Skip();
        // The region is worked out with the transform in force now, not the one from when the
        // object was defined.
        const QRegion rgn = RegionNodeToDevice(*r, 0, 0);
        if (rgn.isEmpty()) return true;
        QPainter* p = Begin();
        // The region is in device pixels, so the transform is reset while it becomes the clip and
        // put back afterwards.
        p->setTransform(QTransform());
        p->setClipRegion(rgn, Qt::IntersectClip);
        p->setTransform(Full());
        bool ok = false;
        const QTransform inv = Full().inverted(&ok);
        QPainterPath box;
        box.addRect(QRectF(rgn.boundingRect()).adjusted(-1, -1, 1, 1));
        // The region's box is mapped back to world units and filled there, so that gradients and
        // textures lie as they would in any other shape. The extra pixel on each side allows for
        // rounding.
        if (ok) Fill(p, inv.map(box), brush);
        End(p);
        return true;
      }
      case plus::FillPath: case plus::DrawPath: {
        const std::uint32_t field = c.U32();
        if (!c.ok) return Fail("EMF+ record cut short");
        const QPainterPath* path = (flags & 0xFF) < 64 ? std::get_if<QPainterPath>(&objects[flags & 0xFF]) : nullptr;
        if (!path) return Skip();
        // The low flag byte is the path's slot, so the field carries the other object: the brush
        // for FillPath, the pen for DrawPath.
        if (type == plus::FillPath) FillWith(flags, field, *path);
        else StrokeWith(field, *path, true);
        return true;
      }
      case plus::FillClosedCurve: case plus::DrawClosedCurve: {
        const std::uint32_t brush = type == plus::FillClosedCurve ? c.U32() : 0;
        const double tension = c.F32();
        const std::uint32_t count = c.U32();
        std::vector<QPointF> pts;
        if (!c.ok || !ReadPoints(c, count, flags, pts)) return Fail("EMF+ curve points run past their record");
        QPainterPath path = Curve(pts, tension, true, 0, pts.size());
        if (type == plus::FillClosedCurve) {
          path.setFillRule((flags & kWinding) ? Qt::WindingFill : Qt::OddEvenFill);
          FillWith(flags, brush, path);
        } else {
          StrokeWith(flags & 0xFF, path, false);
        }
        return true;
      }
      case plus::DrawCurve: {
        const double tension = c.F32();
        const std::uint32_t offset = c.U32(), segments = c.U32(), count = c.U32();
        std::vector<QPointF> pts;
        // Only the compressed bit is passed on, so points of this record are not read as relative
        // ones.
        if (!c.ok || !ReadPoints(c, count, flags & kCompressed, pts)) return Fail("EMF+ curve points run past their record");
        if (offset >= pts.size()) return Skip();
        StrokeWith(flags & 0xFF, Curve(pts, tension, false, offset, segments), true);
        return true;
      }
      case plus::DrawImage: return DrawImage(flags, d, false);
      case plus::DrawImagePoints: return DrawImage(flags, d, true);
      case plus::DrawString: return DrawString(flags, d);
      case plus::DrawDriverString: return DrawDriverString(flags, d);
      case plus::SetRenderingOrigin: {
        const double x = c.I32(), y = c.I32();
        g.renderOrigin = QPointF(x, y);
        return true;
      }
      case plus::SetAntiAliasMode: g.antialias = (flags & 1) != 0; return true;
      case plus::SetTextRenderingHint: g.textHint = flags & 0xFF; return true;
      // Mode 5 is the one that draws enlarged pixels with hard edges; the others smooth.
      case plus::SetInterpolationMode: g.smoothImages = (flags & 0xFF) != 5; return true;
      case plus::SetCompositingMode: g.sourceCopy = (flags & 0xFF) == 1; return true;
      case plus::Save: case plus::BeginContainerNoParams: {
        const std::uint32_t id = c.U32();
        if (!c.ok) return Fail("EMF+ record cut short");
        // Keeps a file that saves without end from using up memory. A later restore of an entry
        // refused here finds no match and is skipped too.
        if (stack.size() >= 4096) return Skip();
        // The state is pushed before it is reset below, so that EndContainer brings back the outer
        // one.
        Push(id, type == plus::BeginContainerNoParams);
        if (type == plus::BeginContainerNoParams) {
          // A new container starts from the defaults, inside the present clip and transform.
          const GState outer = g;
          g = GState{};
          g.world = outer.world;
          g.pageUnit = outer.pageUnit, g.pageScale = outer.pageScale;
          g.clip = outer.clip;
        }
        return true;
      }
      case plus::Restore: case plus::EndContainer: {
        const std::uint32_t id = c.U32();
        if (!c.ok) return Fail("EMF+ record cut short");
        return Pop(id, type == plus::EndContainer);
      }
      case plus::BeginContainer: {
        const QRectF dest = c.RectF(), src = c.RectF();
        const std::uint32_t id = c.U32();
        if (!c.ok) return Fail("EMF+ record cut short");
        if (stack.size() >= 4096) return Skip();
        Push(id, true);
        const GState outer = g;
        g = GState{};
        g.pageUnit = outer.pageUnit, g.pageScale = outer.pageScale;
        g.clip = outer.clip;
        g.world = outer.world;
        const int unit = (flags >> 8) & 0xFF;
        // An empty source rectangle cannot be scaled; the container then keeps the outer world
        // transform.
        if (src.width() != 0 && src.height() != 0) {
          // The source rectangle (in `unit`) lands on the destination (in world units).
          const double ux = unit == 0 ? 1.0 : UnitX(unit) / (UnitX(g.pageUnit) * g.pageScale);
          const double uy = unit == 0 ? 1.0 : UnitY(unit) / (UnitY(g.pageUnit) * g.pageScale);
          const QTransform t = QTransform::fromTranslate(-src.x(), -src.y()) *
                               QTransform::fromScale(dest.width() / src.width() * ux, dest.height() / src.height() * uy) *
                               QTransform::fromTranslate(dest.x() * ux, dest.y() * uy);
          // The container's mapping goes in front of the outer transform, and it is left out if
          // the product could not be used.
          if (UsableMatrix(t * g.world)) g.world = t * g.world;
        }
        return true;
      }
      case plus::SetWorldTransform: {
        const QTransform t = c.Matrix();
        if (!c.ok) return Fail("EMF+ record cut short");
        return SetWorld(t);
      }
      case plus::ResetWorldTransform: g.world = QTransform(); return true;
      case plus::MultiplyWorldTransform: {
        const QTransform t = c.Matrix();
        if (!c.ok) return Fail("EMF+ record cut short");
        return Modify(t, flags);
      }
      case plus::TranslateWorldTransform: {
        const double x = c.F32(), y = c.F32();
        if (!c.ok) return Fail("EMF+ record cut short");
        return Modify(QTransform::fromTranslate(x, y), flags);
      }
      case plus::ScaleWorldTransform: {
        const double x = c.F32(), y = c.F32();
        if (!c.ok) return Fail("EMF+ record cut short");
        return Modify(QTransform::fromScale(x, y), flags);
      }
      case plus::RotateWorldTransform: {
        const double a = c.F32();
        if (!c.ok) return Fail("EMF+ record cut short");
        QTransform r;
        // Whole turns are removed first, which keeps the sine and cosine accurate for large
        // angles.
        r.rotate(std::fmod(a, 360.0));
        return Modify(r, flags);
      }
      case plus::SetPageTransform: {
        const double scale = c.F32();
        if (!c.ok) return Fail("EMF+ record cut short");
        const int unit = flags & 0xFF;
        // World units (0) cannot serve as page units, and the scale limits keep Page() away from
        // zero and from overflow. A refused record leaves the page as it was.
        if (unit == 0 || unit > 6 || !(scale > 1e-6 && scale < 1e6)) return Skip();
        g.pageUnit = unit, g.pageScale = scale;
        return true;
      }
      case plus::ResetClip: g.clip.reset(); return true;
      case plus::SetClipRect: {
        const QRectF r = c.RectF();
        if (!c.ok) return Fail("EMF+ record cut short");
        QPainterPath path;
        path.addRect(r.normalized());
        // Bits 8 to 11 of the flags are the combine mode, with 0 for replace.
        SetClip(DevicePath(path), (flags >> 8) & 0x0F);
        return true;
      }
      case plus::SetClipPath: {
        const QPainterPath* path = (flags & 0xFF) < 64 ? std::get_if<QPainterPath>(&objects[flags & 0xFF]) : nullptr;
        if (!path) return Skip();
        SetClip(DevicePath(*path), (flags >> 8) & 0x0F);
        return true;
      }
      case plus::SetClipRegion: {
        const PRegion* r = (flags & 0xFF) < 64 ? std::get_if<PRegion>(&objects[flags & 0xFF]) : nullptr;
        if (!r) return Skip();
        SetClip(RegionNodeToDevice(*r, 0, 0), (flags >> 8) & 0x0F);
        return true;
      }
      case plus::OffsetClip: {
        const double x = c.F32(), y = c.F32();
        if (!c.ok) return Fail("EMF+ record cut short");
        if (g.clip) {
          const QTransform full = Full();
          // A shift is a direction and not a place, so it goes through the matrix without its
          // translation. At a scale of 2, an offset of (5, 0) moves the clip by 10 pixels.
          const QPointF shift(x * full.m11() + y * full.m21(), x * full.m12() + y * full.m22());
          // The limit keeps the rounded values within int; a larger shift is ignored.
          if (std::abs(shift.x()) < kRegionLimit && std::abs(shift.y()) < kRegionLimit)
            g.clip->translate(int(std::lround(shift.x())), int(std::lround(shift.y())));
        }
        return true;
      }
      default: return Skip();
    }
  }
};

PlusPlayer::PlusPlayer(Dc& dc, const QTransform& toCanvas, std::size_t& pixelBudget, std::size_t fileSize)
    : s_(std::make_unique<State>(dc, toCanvas, pixelBudget)) {
  // Nested pictures may add up to 8 times the file's size plus 4 MiB, so a file of 1 MiB may play
  // 12 MiB of them.
  s_->nestAllowance = 8 * fileSize + (std::size_t{4} << 20);
}

// Defined here because destroying the unique_ptr needs the complete State, which only this file
// has.
PlusPlayer::~PlusPlayer() = default;

bool PlusPlayer::active() const { return s_->active; }
// Tells the caller whether the last record played was GetDC, after which plain drawing records are
// meant to take part.
bool PlusPlayer::gdiAllowed() const { return s_->getDc; }
const std::string& PlusPlayer::error() const { return s_->error; }
std::size_t PlusPlayer::skipped() const { return s_->skipped; }

// Plays the records of one comment in turn. State lasts from one call to the next, so comments
// have to be given in file order. After a false the reason is in error().
bool PlusPlayer::PlayComment(const Record& comment) {
  State& s = *s_;
  const ByteView& d = comment.data;
  // Comments of other kinds are none of this player's business and do not stop the playback.
  if (!IsEmfPlusComment(comment)) return true;
  // The comment's own data size bounds the EMF+ records (after the identifier).
  const std::uint32_t dataSize = d.U32(8);
  // The size counts from offset 12, where the identifier starts; a size larger than the record is
  // cut to the bytes present.
  const std::size_t end = std::min<std::size_t>(d.size(), 12 + std::size_t{dataSize});
  std::size_t at = 16;
  s.getDc = false;
  // Fewer than 12 bytes at the end cannot hold another record header and are ignored.
  while (at + 12 <= end) {
    const std::uint16_t type = d.U16(at), flags = d.U16(at + 2);
    const std::uint32_t size = d.U32(at + 4), dataBytes = d.U32(at + 8);
    // The size includes the 12-byte header, so a smaller one is damage, and a size of 0 would keep
    // the loop in place. The data may be shorter than the rest of the record, which leaves room
    // for padding.
    if (size < 12 || size > end - at || dataBytes > size - 12) return s.Fail("EMF+ record of an impossible size");
    // Cleared for each record, so that only a GetDC at the very end of the comment stays in force.
    s.getDc = false;
    if (!s.PlayRecord(type, flags, d.Sub(at + 12, dataBytes))) return false;
    at += size;
  }
  return true;
}

}  // namespace gfx::emf::detail
