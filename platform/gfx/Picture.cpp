/*
 * Records drawing into a QPicture and replays it scaled into a rectangle. PictureRecorder supplies
 * a context over the recording; Close takes the bounds and clip use from that context, ends it and
 * wraps the result as a Picture. Play fits those bounds to whole target pixels and replays either
 * directly or through a transparent layer, depending on clipping.
 */
#include "platform/gfx/Picture.h"

#include <cmath>

#include "platform/gfx/Dc.h"
#include "platform/gfx/qt/Internal.h"

namespace gfx {

struct Picture::Impl {
  QPicture picture;
  QRect bounds;  // device units of the recording
  bool usesClip = false;
};

Picture::Picture(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Picture::~Picture() = default;

base::Rect Picture::Bounds() const { return detail::FromQRect(impl_->bounds); }
bool Picture::IsEmpty() const { return impl_->bounds.isEmpty(); }

std::unique_ptr<Picture> Picture::Copy() const { return std::make_unique<Picture>(std::make_unique<Impl>(*impl_)); }

bool Picture::Play(Dc& target) const { return Play(target, Bounds()); }

bool Picture::Play(Dc& target, const base::Rect& into) const {
  if (IsEmpty()) return true;
  Dc::Impl& d = target.impl();
  const QTransform xf = d.Transform();
  const QPointF a = xf.map(QPointF(into.left, into.top));
  const QPointF b = xf.map(QPointF(into.right, into.bottom));
  const QRectF& src = QRectF(impl_->bounds);
  // Each call acts before the earlier ones on a point: shift to the origin, scale, then move into
  // place. Bounds (10, 10, 30, 20) played into (100, 100, 140, 120) under an identity mapping
  // scale by 2, so x = 30 lands on 140. Reversed corners give a negative scale, which mirrors.
  QTransform place;
  place.translate(std::round(a.x()), std::round(a.y()));
  place.scale((std::round(b.x()) - std::round(a.x())) / src.width(), (std::round(b.y()) - std::round(a.y())) / src.height());
  place.translate(-src.left(), -src.top());
  const QRectF deviceBox = place.mapRect(src);
  // A rectangle that rounds to zero width or height counts as success with nothing drawn.
  if (deviceBox.isEmpty()) return true;

  d.ApplyClip();
  QPainter* p = d.p;
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (impl_->usesClip && d.s.clip) {
    // The picture sets clip regions of its own, which would replace the target's: play it into a
    // layer first and copy the layer through the target's clip.
    const QRect box = deviceBox.toAlignedRect() & d.s.clip->boundingRect();
    if (box.isEmpty()) return true;
    QImage layer(box.size(), QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull()) return false;
    layer.fill(Qt::transparent);
    {
      QPainter lp(&layer);
      // Places the picture in target pixels first, then shifts by the layer's corner, as the layer
      // covers only the part inside the clip's bounding box.
      lp.setTransform(place * QTransform::fromTranslate(-box.left(), -box.top()));
      lp.drawPicture(0, 0, impl_->picture);
    }
    p->setTransform(QTransform());
    p->drawImage(box.topLeft(), layer);
  } else {
    p->setTransform(place);
    p->drawPicture(0, 0, impl_->picture);
    p->setTransform(QTransform());
    d.clipDirty = true;  // the picture may have changed the painter's clip
  }
  d.AddBounds(deviceBox);
  return true;
}

struct PictureRecorder::Impl {
  std::unique_ptr<QPicture> picture = std::make_unique<QPicture>();
  // Declared after the picture so that it is destroyed first: its painter must end while the
  // QPicture still exists.
  std::unique_ptr<Dc> dc;
};

PictureRecorder::PictureRecorder(const Dc* reference) : impl_(std::make_unique<Impl>()) {
  auto painter = std::make_unique<QPainter>(impl_->picture.get());
  // Fetched before the call below, where the order of reading the pointer and moving it away would
  // not be fixed.
  QPainter* raw = painter.get();
  const int dpiX = reference ? reference->GetDeviceCaps(LOGPIXELSX) : 96;
  const int dpiY = reference ? reference->GetDeviceCaps(LOGPIXELSY) : 96;
  impl_->dc = MakeDc(raw, std::move(painter), nullptr, dpiX, dpiY, 0, 0, true);
}

PictureRecorder::~PictureRecorder() = default;

Dc& PictureRecorder::GetDc() { return *impl_->dc; }

std::unique_ptr<Picture> PictureRecorder::Close() {
  if (!impl_->dc) return nullptr;
  auto pic = std::make_unique<Picture::Impl>();
  const Dc::Impl& d = impl_->dc->impl();
  if (d.haveBounds) {
    const QRectF& b = d.bounds;
    // Rounded outwards to whole pixels; the -1 is there because QRect corners are inclusive. Edges
    // 2.3 and 7.6 give columns 2 to 7.
    pic->bounds = QRect(QPoint(int(std::floor(b.left())), int(std::floor(b.top()))),
                        QPoint(int(std::ceil(b.right())) - 1, int(std::ceil(b.bottom())) - 1));
  }
  pic->usesClip = d.usedClip;
  // Bounds and clip use must be read before this, since d refers into the context; the picture is
  // copied only after its painter has ended.
  impl_->dc.reset();  // ends the painter
  pic->picture = *impl_->picture;
  return std::make_unique<Picture>(std::move(pic));
}

}  // namespace gfx
