#pragma once
// Glyph runs blended straight into a raster image. Qt's raster engine blends each glyph mask one
// pixel at a time, which is most of the cost of drawing text; this takes the same masks from the
// font engine's glyph cache, places them exactly as the raster engine does and blends four pixels
// at a time with the same integer arithmetic, so the pixels are the ones Qt would write. Anything
// but the plain case (another device, a composition mode, opacity, a rotated transform, a glyph
// too large for the cache, a colour font) is left to Qt.
#include <QColor>
#include <QRegion>

#include <vector>

class QGlyphRun;
class QImage;
class QPainter;
class QPointF;

namespace textsvc::layout {

class GlyphBlitter {
public:
  /// Looks at the painter's target and state. The painter's transform must be the identity while
  /// this runs: its clip is read in device coordinates.
  explicit GlyphBlitter(QPainter& painter);

  /// Whether runs can be drawn here at all.
  bool Usable() const { return image_ != nullptr; }

  /// Draws a run at a point in the painter's current coordinates in an opaque colour, as
  /// QPainter::drawGlyphRun would without decorations. False, with nothing drawn, where the run
  /// must go through Qt instead.
  bool Draw(const QPointF& position, const QGlyphRun& run, QRgb color);

private:
  QPainter& painter_;
  QImage* image_ = nullptr;
  std::vector<QRect> clip_;  // device rectangles drawing is limited to
};

}  // namespace textsvc::layout
