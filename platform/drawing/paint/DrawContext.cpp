/*
 * Implements the paint context, the COM object that turns drawings and backgrounds into QPainter
 * calls on a device context or a picture recorder. A caller binds an output with SetDC, sets a
 * viewport, calls UpdateTransform to turn that viewport into the matrix, and then paints.
 * DrawShape and DrawBackground gather geometry and a colour resolver and hand a body to Paint,
 * which opens the native painter, fills in the common part of the ShapeJob and reports the painted
 * bounds. Flagged colours pass through Resolve, which asks the sinks, the palette and the value
 * itself in turn.
 */
#include "platform/drawing/paint/DrawContext.h"

#include <cmath>
#include <mutex>
#include <optional>
#include <vector>

#include <QPainter>

#include "platform/com/ClassRegistry.h"
#include "platform/drawing/AttributeSet.h"
#include "platform/drawing/Drawing.h"
#include "platform/drawing/DrawingGroup.h"
#include "platform/drawing/PropertyIds.h"
#include "platform/drawing/paint/CoverageCache.h"
#include "platform/drawing/paint/Painter.h"
#include "platform/drawing/paint/TextArt.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Dc.h"
#include "platform/gfx/Picture.h"
#include "platform/gfx/qt/QtBridge.h"

namespace drawing::paint {
namespace {

/// The font family of a text-art shape (a string).
constexpr std::int32_t kTextArtFontProperty = 197;

// Takes only the affine part: the third column is 0, 0, 1 in the matrices UpdateTransform builds,
// and QTransform uses the same row-vector order.
QTransform ToQ(const Matrix3& m) { return QTransform(m[0], m[1], m[3], m[4], m[6], m[7]); }

/// The bound context's own logical-to-device mapping, measured through its public conversion.
QTransform LogicalToDevice(const gfx::Dc& dc) {
  // Converted points are whole units, so the axes are measured over 16384 units to keep the
  // rounding error tiny. A mapping that halves sends 16384 to 8192 and gives 0.5; a span of 1
  // could only give 0 or 1.
  constexpr int kSpan = 1 << 14;
  base::Point pts[3] = {{0, 0}, {kSpan, 0}, {0, kSpan}};
  dc.LPtoDP(pts);
  const double m11 = double(pts[1].x - pts[0].x) / kSpan, m12 = double(pts[1].y - pts[0].y) / kSpan;
  const double m21 = double(pts[2].x - pts[0].x) / kSpan, m22 = double(pts[2].y - pts[0].y) / kSpan;
  return QTransform(m11, m12, m21, m22, pts[0].x, pts[0].y);
}

QTransform RotationAbout(const BoundsF& bounds, double degrees) {
  if (degrees == 0 || !std::isfinite(degrees)) return {};
  const geom::RectF f = bounds.Normalized();
  const double cx = (f.left + f.right) / 2, cy = (f.top + f.bottom) / 2;
  // QTransform puts each further call in front of the earlier ones, so a point is first moved by
  // minus the centre, then turned, then moved back.
  QTransform t;
  t.translate(cx, cy);
  t.rotate(degrees);
  t.translate(-cx, -cy);
  return t;
}

/// An RGB carried in the value itself: explicit RGB forms and palette or system RGB flags.
std::optional<std::uint32_t> DirectRgb(std::uint32_t value) {
  // The top byte is the flag. With 0x00, 0x02, 0x04 or 0xFE the low 24 bits are the RGB, so
  // 0x02112233 gives 0x112233; any other flag, such as the 0x08 of scheme entries, yields no
  // colour.
  const std::uint32_t top = value >> 24;
  if (top == 0) return value;
  if ((top & 0xFE) == 0xFE && top != 0xFF) return value & 0xFFFFFF;
  if (top == 0x02 || top == 0x04) return value & 0xFFFFFF;
  return std::nullopt;
}

class DrawContext final : public com::Object<IDrawingsDrawContext> {
public:
  DrawContext() : attrs_(NewAttributeSet()) {}
  ~DrawContext() override {
    if (pictures_) pictures_->Release();
    attrs_->Release();
  }

  HRESULT QueryInterface(REFIID iid, void** out) override {
    // The attribute set is an object of its own: the reference is counted on the set and not on
    // the context, so a holder may keep it after the context is gone.
    if (out && iid == IAttributeSet::kIID) {
      attrs_->AddRef();
      *out = static_cast<IAttributeSet*>(attrs_);
      return S_OK;
    }
    return com::Object<IDrawingsDrawContext>::QueryInterface(iid, out);
  }

  HRESULT SetDC(gfx::Dc* dc) override {
    recorder_.reset();
    dc_ = nullptr;
    // The recording request is a marker address, compared here and never dereferenced. At most one
    // of dc_ and recorder_ is set afterwards; the matrix and viewport stay as they were.
    if (dc == RecordPictureDC()) {
      recorder_ = std::make_unique<gfx::PictureRecorder>(nullptr);
    } else {
      dc_ = dc;
    }
    return S_OK;
  }

  HRESULT UpdateTransform() override {
    if (!haveViewport_) {
      matrix_ = Matrix3::Identity();
      return S_OK;
    }
    // The matrix ends at the logical units of the bound context; Paint multiplies in that
    // context's own mapping. Example: slide 10..110 shown in device 50..250 gives a scale of 2 and
    // an offset of 50 - 10 * 2 = 30, so slide 10 lands on 50.
    const double sx = device_.Width() / double(slide_.right - slide_.left);
    const double sy = device_.Height() / double(slide_.bottom - slide_.top);
    matrix_ = Matrix3::Affine(float(sx), 0, 0, float(sy), float(device_.left - slide_.left * sx),
                              float(device_.top - slide_.top * sy));
    return S_OK;
  }

  HRESULT SetViewport(const base::Rect& device, const SlideRect& slide) override {
    const bool finite = std::isfinite(slide.left) && std::isfinite(slide.top) && std::isfinite(slide.right) &&
                        std::isfinite(slide.bottom);
    // These checks keep UpdateTransform from dividing by zero. An accepted viewport has no effect
    // on painting until UpdateTransform runs.
    if (!finite || !(slide.right > slide.left) || !(slide.bottom > slide.top) || device.Width() == 0 ||
        device.Height() == 0)
      return E_INVALIDARG;
    device_ = device;
    slide_ = slide;
    haveViewport_ = true;
    return S_OK;
  }

  HRESULT GetTransform(Matrix3* out) override {
    if (!out) return E_POINTER;
    *out = matrix_;
    return S_OK;
  }

  HRESULT SetPalette(const gfx::Palette* palette, std::int32_t) override {
    // The colours are copied, so the caller's palette need not outlive the call.
    palette_ = palette ? palette->colors : std::vector<gfx::COLORREF>{};
    return S_OK;
  }

  gfx::Dc* GetDrawDC(std::int32_t request) override {
    gfx::Dc* output = Output();
    switch (request) {
      case kOutputDC: return output;
      case kRecordedPictureDC: return recorder_ ? &recorder_->GetDc() : nullptr;
      case kReferenceDC:
        // Text can be measured before anything is bound: a context on a 1 x 1 bitmap is made on
        // the first such request and kept for later ones.
        if (output) return output;
        if (!reference_) {
          referenceBitmap_ = gfx::Bitmap(1, 1);
          reference_ = gfx::Dc::ForBitmap(referenceBitmap_);
        }
        return reference_.get();
      default: return nullptr;
    }
  }

  HRESULT ReleaseDrawDC(gfx::Dc* dc) override { return dc ? S_OK : E_INVALIDARG; }

  HRESULT SetHost(void* host) override {
    host_ = host;
    return S_OK;
  }
  void* GetHost() override { return host_; }

  HRESULT DrawBackground(IAttributeSet* background, IClientObjectSink* resolver) override {
    if (!background) return E_INVALIDARG;
    if (!haveViewport_) return E_FAIL;
    const QRectF box(QPointF(slide_.left, slide_.top), QPointF(slide_.right, slide_.bottom));
    geom::Outline outline;
    geom::SubPath sub;
    auto seg = [](geom::SegmentKind k, double x, double y) {
      geom::Segment s;
      s.kind = k;
      s.p[0] = {x, y};
      return s;
    };
    sub.segments = {seg(geom::SegmentKind::MoveTo, box.left(), box.top()),
                    seg(geom::SegmentKind::LineTo, box.right(), box.top()),
                    seg(geom::SegmentKind::LineTo, box.right(), box.bottom()),
                    seg(geom::SegmentKind::LineTo, box.left(), box.bottom()),
                    seg(geom::SegmentKind::Close, 0, 0)};
    sub.stroked = false;
    outline.paths.push_back(std::move(sub));
    // A property missing from the set takes the painter's fallback, while one that is present but
    // means "no colour" gives an empty result, which the painter leaves unpainted or transparent.
    ColorResolver resolve = [&](std::int32_t id, std::uint32_t fallback) -> std::optional<std::uint32_t> {
      std::int32_t v = 0;
      if (background->Lookup(id, 1, &v) != S_OK) return fallback;
      return Resolve(id, static_cast<std::uint32_t>(v), resolver, nullptr);
    };
    return Paint([&](ShapeJob& job) {
      job.box = box;
      job.outline = &outline;
      job.painter->setTransform(job.toDevice);
      PaintFill(job, FillPathOf(outline), Props(background), resolve);
      return job.toDevice.mapRect(box);
    });
  }

  HRESULT EndBackground() override { return S_OK; }

  HRESULT SetPictureSource(IImageSource* pictures) override {
    // The new source is referenced before the old one is released, so that setting the same source
    // again cannot destroy it in between.
    if (pictures) pictures->AddRef();
    if (pictures_) pictures_->Release();
    pictures_ = pictures;
    return S_OK;
  }

  HRESULT DrawShape(IDrawing* drawing) override {
    DrawingBase* base = AsDrawing(drawing);
    if (!base) return E_INVALIDARG;
    if (base->IsGroup()) return S_OK;
    // This local must live until Paint returns, because the job holds only a pointer to its
    // outline.
    const geom::Geometry geometry = base->GeometryInSlideSpace();
    // Text art draws its text, bent by its warp, with the shape's fill, line and shadow.
    std::optional<geom::Outline> textArt;
    if (IsTextArtShapeType(base->shape_type())) {
      std::u16string text, family;
      textArt.emplace();  // without text nothing shows
      if (base->attributes().GetString(prop::kTextUnicode, 1, &text) == S_OK && !text.empty()) {
        base->attributes().GetString(kTextArtFontProperty, 1, &family);
        const geom::RectF f = base->bounds().Normalized();
        textArt = TextArtOutline(base->shape_type(), text, QString::fromStdU16String(family),
                                 QRectF(QPointF(f.left, f.top), QPointF(f.right, f.bottom)));
      }
    }
    // The shape's own rotation, then those of its groups, innermost first.
    QTransform place = RotationAbout(base->bounds(), base->rotation());
    double rotation = base->rotation();
    for (GroupDrawing* g = base->parent(); g; g = g->parent()) {
      // With row vectors the left factor acts first, so each group's turn is applied to the result
      // of the inner ones. The plain sum of the angles is kept as well, for shades that must not
      // turn with the shape.
      place = place * RotationAbout(g->bounds(), g->rotation());
      rotation += g->rotation();
    }
    const BoundsF b = base->bounds();
    const geom::RectF frame = b.Normalized();
    Props props(&base->attributes());
    ColorResolver resolve = [&](std::int32_t id, std::uint32_t fallback) -> std::optional<std::uint32_t> {
      auto v = base->attributes().Find(id, true);
      if (!v || !std::holds_alternative<std::int32_t>(*v)) return fallback;
      return Resolve(id, static_cast<std::uint32_t>(std::get<std::int32_t>(*v)), nullptr, base);
    };
    return Paint([&](ShapeJob& job) {
      job.toDevice = place * job.slideToDevice;
      job.rotation = rotation;
      job.box = QRectF(QPointF(frame.left, frame.top), QPointF(frame.right, frame.bottom));
      // A flip is stored as reversed bounds: left 100 and right 40 mean a shape mirrored
      // horizontally in the frame 40..100. The frame itself is normalised, so only these flags
      // still tell.
      job.flipH = b.left > b.right;
      job.flipV = b.top > b.bottom;
      job.outline = textArt ? &*textArt : &geometry.outline;
      job.pictureFrame = base->shape_type() == 75 || props.Find(prop::kPictureId).has_value();
      // A picture in an ellipse, a rounded frame or any other outline shows inside it only.
      job.clipPicture = job.pictureFrame && base->shape_type() != 75 && base->shape_type() != 1 && !textArt;
      return PaintShape(job, props, resolve);
    });
  }

  HRESULT TakePicture(std::unique_ptr<gfx::Picture>* out) override {
    if (!out) return E_POINTER;
    if (!recorder_) return E_FAIL;
    *out = recorder_->Close();
    // The recorder is dropped whether or not closing it gave a picture, so the context has no
    // output again until the next SetDC.
    recorder_.reset();
    return *out ? S_OK : E_FAIL;
  }

private:
  gfx::Dc* Output() { return dc_ ? dc_ : recorder_ ? &recorder_->GetDc() : nullptr; }

  /// Flagged colours: the drawing's sink (through its cache), the sinks of its groups, the resolver
  /// given, then the palette for scheme entries; values that carry their RGB need nobody.
  std::optional<std::uint32_t> Resolve(std::int32_t id, std::uint32_t value, IClientObjectSink* resolver,
                                       DrawingBase* drawing) {
    if (prop::IsNoColor(value)) return std::nullopt;
    if (!prop::IsFlaggedColor(value)) return value;
    if (drawing) {
      if (auto rgb = drawing->ResolvedColor(id)) return *rgb & 0xFFFFFF;
      // Groups are asked from the innermost outwards, and the first sink that answers S_OK
      // decides.
      for (GroupDrawing* g = drawing->parent(); g; g = g->parent()) {
        std::uint32_t rgb = 0;
        if (g->sink() && g->sink()->ResolveColor(0, id, value, &rgb) == S_OK) return rgb & 0xFFFFFF;
      }
    }
    std::uint32_t rgb = 0;
    if (resolver && resolver->ResolveColor(0, id, value, &rgb) == S_OK) return rgb & 0xFFFFFF;
    if ((value >> 24) == 0x08) {
      // The low 16 bits index the palette, so 0x08000003 takes entry 3. An index past the end
      // falls through to DirectRgb, which has no colour for this flag.
      const std::uint32_t n = value & 0xFFFF;
      if (n < palette_.size()) return palette_[n] & 0xFFFFFF;
    }
    return DirectRgb(value);
  }

  template <typename Body>
  HRESULT Paint(Body body) {
    gfx::Dc* dc = Output();
    // Having no output is not an error: nothing is painted and S_FALSE says so.
    if (!dc) return S_FALSE;
    const QTransform slideToDevice = ToQ(matrix_) * LogicalToDevice(*dc);
    QPainter* p = gfx::qt::BeginNative(*dc);
    if (!p) return E_FAIL;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    ShapeJob job;
    job.painter = p;
    job.slideToDevice = slideToDevice;
    job.toDevice = slideToDevice;
    job.pictures = pictures_;
    // The body returns the device rectangle it touched; an empty one means that no drawn bounds
    // are reported. Painter state changed by the body is undone by the restore that follows.
    const QRectF painted = body(job);
    p->restore();
    gfx::qt::Resync(*dc);
    // Antialiased edges reach a pixel past the geometry.
    if (!painted.isEmpty()) gfx::qt::AddDrawnBounds(*dc, painted.adjusted(-1, -1, 1, 1));
    return S_OK;
  }

  gfx::Dc* dc_ = nullptr;
  std::unique_ptr<gfx::PictureRecorder> recorder_;
  gfx::Bitmap referenceBitmap_;
  // Declared after the bitmap it draws on, so it is destroyed before it.
  std::unique_ptr<gfx::Dc> reference_;
  base::Rect device_;
  SlideRect slide_;
  bool haveViewport_ = false;
  Matrix3 matrix_;
  std::vector<gfx::COLORREF> palette_;
  void* host_ = nullptr;
  AttributeSet* attrs_;
  IImageSource* pictures_ = nullptr;
};

}  // namespace

void RegisterClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    com::RegisterClassFactory(
        CLSID_DrawContext,
        [](REFIID iid, void** out) -> HRESULT {
          if (!out) return E_POINTER;
          auto* object = com::MakeObject<DrawContext>();
          HRESULT hr = object->QueryInterface(iid, out);
          // Drops the creation reference. On success the caller's reference from QueryInterface
          // remains; on failure this destroys the object.
          object->Release();
          return hr;
        },
        "drawing.DrawContext");
  });
}

IDrawingsDrawContext* CreateDrawContext() { return com::MakeObject<DrawContext>(); }

void ClearPaintCaches() {
  ClearPictureCache();
  ClearCoverageCache();
}

HRESULT DrawTree(IDrawingsDrawContext* context, IDrawing* drawing) {
  if (!AsDrawing(drawing)) return E_INVALIDARG;
  // A drawing paints its own look through the context, and a group its members in order.
  return drawing->Draw(context);
}

}  // namespace drawing::paint
