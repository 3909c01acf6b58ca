#pragma once
// Private: the Qt objects behind the public types of the graphics layer.
#include <memory>
#include <optional>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <QRegion>
#include <QTransform>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Dc.h"
#include "platform/gfx/Region.h"

namespace gfx {

struct Region::Impl {
  QRegion rgn;
};

struct Bitmap::Impl {
  QImage image;
  std::vector<std::uint8_t> reserved;  // reserved bytes of the colour table, kept as written
  int painters = 0;                    // contexts drawing into the image
};

namespace detail {

inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF FromQRgb(QRgb c) { return RGB(qRed(c), qGreen(c), qBlue(c)); }
inline QRect ToQRect(const base::Rect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
inline base::Rect FromQRect(const QRect& r) {
  return r.isEmpty() ? base::Rect{} : base::Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}
int RegionKind(const QRegion& r);

/// Everything SaveDC keeps.
struct DcState {
  Pen pen;
  Brush brush = Brush::Solid(0xFFFFFF);
  LogFont font;
  Palette palette;
  COLORREF textColor = 0;
  COLORREF bkColor = 0xFFFFFF;
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int polyFill = ALTERNATE;
  int stretchMode = BLACKONWHITE;
  unsigned textAlign = 0;
  int arcDirection = AD_COUNTERCLOCKWISE;
  float miterLimit = 10.0f;
  int mapMode = MM_TEXT;
  QPoint viewportOrg, windowOrg;
  QSize viewportExt{1, 1}, windowExt{1, 1};
  QTransform world;
  std::optional<QRegion> clip;  // device units; none = everything visible
  QPointF position;             // current position, logical
  // Path under construction, in device units.
  bool pathOpen = false;
  bool pathDone = false;
  bool figureOpen = false;
  QPainterPath path;
};

}  // namespace detail

struct Dc::Impl {
  QPainter* p = nullptr;
  std::unique_ptr<QPainter> ownedPainter;
  Bitmap* bitmap = nullptr;
  int dpiX = 96;
  int dpiY = 96;
  int width = 0;   // device size, for clip boxes
  int height = 0;
  detail::DcState s;
  std::vector<detail::DcState> saved;
  bool clipDirty = true;
  // Bounds of what was drawn (recording contexts).
  bool recording = false;
  bool haveBounds = false;
  bool usedClip = false;  // a clip region was ever set while recording
  QRectF bounds;

  ~Impl();
  // A turn of the device for native painting (a turned layer drawn straight onto a PDF): the
  // painter's transform in BeginNative; the context's own mapping and drawing do not include it.
  QTransform deviceTurn;

  QTransform PageTransform() const;
  QTransform Transform() const { return s.world * PageTransform(); }
  void ApplyClip();
  void AddBounds(const QRectF& deviceRect);
};

/// Makes a context over a painter; `bitmap` (may be null) is what the painter draws into.
std::unique_ptr<Dc> MakeDc(QPainter* painter, std::unique_ptr<QPainter> owned, Bitmap* bitmap, int dpiX, int dpiY,
                           int width, int height, bool recording);

}  // namespace gfx
