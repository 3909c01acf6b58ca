/*
 * Draws a rectangle of a target context under an affine transform. The constructor picks one of
 * two routes: a PDF target that is not recording is drawn on directly with a device turn set,
 * while other targets get a transparent bitmap the size of the bounds. Turn sets the direct
 * route's matrix, so it must precede the drawing; the bitmap route takes its matrix from Compose,
 * which ends either route.
 */
#include "platform/gfx/Layer.h"

#include <cmath>

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QTransform>

#include "platform/gfx/Dc.h"
#include "platform/gfx/qt/Internal.h"
#include "platform/gfx/qt/QtBridge.h"

namespace gfx {
namespace {
constexpr int kMaxSide = 8192;
}

TurnedLayer::TurnedLayer(Dc& target, const base::Rect& bounds) : target_(target), bounds_(bounds) {
  // Widened before subtracting, because the difference of two ints can overflow int.
  const long long w = static_cast<long long>(bounds.right) - bounds.left;
  const long long h = static_cast<long long>(bounds.bottom) - bounds.top;
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return;
  const QPaintEngine* engine = target.impl().p ? target.impl().p->paintEngine() : nullptr;
  if (engine && engine->type() == QPaintEngine::Pdf && !target.impl().recording) {
    direct_ = true;  // a PDF keeps what is drawn as it is: outlines and text, turned
    return;
  }
  QImage image(static_cast<int>(w), static_cast<int>(h), QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return;
  image.fill(Qt::transparent);
  bitmap_ = qt::FromImage(std::move(image));
  dc_ = Dc::ForBitmap(bitmap_);
}

TurnedLayer::~TurnedLayer() {
  // Covers a direct layer destroyed without Compose, so its turn does not stay on the target.
  if (direct_ && turned_) qt::SetDeviceTurn(target_, QTransform());
}

bool TurnedLayer::Turn(double m11, double m12, double m21, double m22, double dx, double dy) {
  for (double v : {m11, m12, m21, m22, dx, dy})
    if (!std::isfinite(v)) return false;
  const QTransform turn(m11, m12, m21, m22, dx, dy);
  if (!turn.isInvertible()) return false;
  if (direct_ && !turned_) {
    // A point of the layer is the target's point shifted by the origin; then the turn.
    qt::SetDeviceTurn(target_, QTransform::fromTranslate(bounds_.left, bounds_.top) * turn);
    turned_ = true;
  }
  // On the bitmap route nothing is stored: true only means the matrix is finite and invertible.
  return true;
}

void TurnedLayer::Compose(double m11, double m12, double m21, double m22, double dx, double dy) {
  if (direct_) {
    if (turned_) qt::SetDeviceTurn(target_, QTransform());
    turned_ = false;
    direct_ = false;
    return;
  }
  if (!dc_) return;
  dc_.reset();  // the layer's painter ends before its pixels are read
  for (double v : {m11, m12, m21, m22, dx, dy})
    if (!std::isfinite(v)) return;
  const QTransform turn(m11, m12, m21, m22, dx, dy);
  if (!turn.isInvertible()) return;
  QPainter* p = qt::BeginNative(target_);
  if (!p) return;
  p->save();
  // Replaces the painter's current transform instead of combining with it; save and restore bring
  // the old one back.
  p->setTransform(turn);
  p->setRenderHint(QPainter::SmoothPixmapTransform);
  const QImage& image = qt::ImageOf(bitmap_);
  p->drawImage(QPointF(bounds_.left, bounds_.top), image);
  p->restore();
  qt::Resync(target_);
  // Reports the box around the turned image: 200 x 100 pixels turned by 90 degrees cover 100 x
  // 200.
  qt::AddDrawnBounds(target_, turn.mapRect(QRectF(bounds_.left, bounds_.top, image.width(), image.height())));
}

}  // namespace gfx
