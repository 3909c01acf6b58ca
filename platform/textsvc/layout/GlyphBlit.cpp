#include "platform/textsvc/layout/GlyphBlit.h"

#include <QGlyphRun>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QVarLengthArray>
#include <QtGui/private/qfontengine_p.h>
#include <QtGui/private/qrawfont_p.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <emmintrin.h>

namespace textsvc::layout {
namespace {

// Qt draws glyphs larger than this (device pixels, squared against the transform) as paths.
constexpr qreal kMaxCachedGlyphPixels = 64;

// x * a / 255 per channel, rounded as Qt's raster engine rounds it.
[[gnu::always_inline]] inline quint32 ByteMul(quint32 x, quint32 a) {
  quint64 t = ((quint64(x) | (quint64(x) << 24)) & 0x00ff00ff00ff00ffull) * a;
  t = (t + ((t >> 8) & 0x00ff00ff00ff00ffull) + 0x0080008000800080ull) >> 8;
  t &= 0x00ff00ff00ff00ffull;
  return quint32(t) | quint32(t >> 24);
}

// The same on 16-bit lanes.
[[gnu::always_inline]] inline __m128i ByteMul(__m128i v, __m128i a) {
  __m128i t = _mm_mullo_epi16(v, a);
  t = _mm_add_epi16(t, _mm_add_epi16(_mm_srli_epi16(t, 8), _mm_set1_epi16(0x80)));
  return _mm_srli_epi16(t, 8);
}

// One row of a glyph mask blended onto premultiplied pixels in an opaque colour: each channel
// becomes colour * a / 255 + pixel * (255 - a) / 255 for a coverage a, which keeps the pixel at 0
// and takes the colour at 255 (the colour's alpha at coverage a is a itself). Four pixels at a
// time, whatever their coverage (it changes too often for branches on it to pay), skipping only
// groups with none; the last pixels of a row one at a time.
[[gnu::always_inline]] inline void BlendRow(quint32* dst, const uchar* coverage, int n, quint32 color) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i src = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(color)), zero);
  const __m128i full = _mm_set1_epi16(255);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    quint32 c4;
    std::memcpy(&c4, coverage + i, 4);
    if (c4 == 0) continue;
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    __m128i c = _mm_cvtsi32_si128(static_cast<int>(c4));
    c = _mm_unpacklo_epi8(c, c);
    c = _mm_unpacklo_epi16(c, c);  // each coverage four times, one per channel
    const __m128i clo = _mm_unpacklo_epi8(c, zero), chi = _mm_unpackhi_epi8(c, zero);
    const __m128i lo = _mm_add_epi16(ByteMul(src, clo), ByteMul(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(full, clo)));
    const __m128i hi = _mm_add_epi16(ByteMul(src, chi), ByteMul(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(full, chi)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
  }
  for (; i < n; ++i) {
    const quint32 a = coverage[i];
    if (a == 0) continue;
    if (a == 255) {
      dst[i] = color;
      continue;
    }
    const quint32 s = ByteMul(color, a);
    dst[i] = s + ByteMul(dst[i], 255 - (s >> 24));
  }
}

// A glyph mask placed on the device.
struct Mask {
  const uchar* data;
  int pitch;
  QRect box;
};

// A run's masks, each within each clip rectangle. Built for AVX2 and AVX besides the baseline and
// chosen when the program loads: SSE-encoded vector code that runs after AVX code has left the
// upper halves of the vector registers in use (the C library's string functions do) can run
// several times slower, and VEX-encoded code does not.
__attribute__((target_clones("avx2", "avx", "default"))) void BlendMasks(uchar* bits, qsizetype stride,
                                                                         const Mask* masks, qsizetype count,
                                                                         const QRect* clips, std::size_t clipCount,
                                                                         quint32 color) {
  for (qsizetype k = 0; k < count; ++k) {
    const Mask& m = masks[k];
    for (std::size_t i = 0; i < clipCount; ++i) {
      const QRect r = m.box & clips[i];
      if (r.isEmpty()) continue;
      for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* row = reinterpret_cast<quint32*>(bits + y * stride) + r.left();
        const uchar* mask = m.data + (y - m.box.top()) * m.pitch + (r.left() - m.box.left());
        BlendRow(row, mask, r.width(), color);
      }
    }
  }
}

}  // namespace

GlyphBlitter::GlyphBlitter(QPainter& painter) : painter_(painter) {
  QPaintDevice* device = painter.device();
  QPaintEngine* engine = painter.paintEngine();
  if (!device || device->devType() != QInternal::Image || !engine || engine->type() != QPaintEngine::Raster) return;
  auto* image = static_cast<QImage*>(device);
  if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied) return;
  if (image->devicePixelRatio() != 1.0 || image->isNull()) return;
  if (painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1.0) return;
  if (!painter.testRenderHint(QPainter::TextAntialiasing) ||
      painter.testRenderHint(QPainter::VerticalSubpixelPositioning))
    return;
  if (!qEnvironmentVariableIsEmpty("QT_MAX_CACHED_GLYPH_SIZE")) return;
  if (!painter.transform().isIdentity()) return;
  const QRect bounds = image->rect();
  if (painter.hasClipping()) {
    for (const QRect& r : painter.clipRegion()) {
      QRect c = r & bounds;
      if (!c.isEmpty()) clip_.push_back(c);
    }
  } else {
    clip_.push_back(bounds);
  }
  image_ = image;
}

bool GlyphBlitter::Draw(const QPointF& position, const QGlyphRun& run, QRgb color) {
  if (!image_ || qAlpha(color) != 255) return false;
  const QRawFont raw = run.rawFont();
  QFontEngine* fe = raw.isValid() ? QRawFontPrivate::get(raw)->fontEngine : nullptr;
  if (!fe || !fe->hasInternalCaching() || fe->expectsGammaCorrectedBlending() || fe->glyphFormat == QFontEngine::Format_ARGB)
    return false;
  const QTransform m = painter_.combinedTransform();
  if (m.type() > QTransform::TxScale || !fe->supportsTransformation(m)) return false;
  const qreal pixels = fe->fontDef.pixelSize;
  if (pixels * pixels * std::abs(m.determinant()) >= kMaxCachedGlyphPixels * kMaxCachedGlyphPixels) return false;

  const QList<quint32> glyphs = run.glyphIndexes();
  const QList<QPointF> positions = run.positions();
  const qsizetype n = std::min(glyphs.size(), positions.size());
  QVarLengthArray<Mask, 64> placed;
  for (qsizetype i = 0; i < n; ++i) {
    // Where the raster engine puts a cached glyph: the device position in 26.6 fixed point, its
    // horizontal sub-pixel phase picking the mask, the mask's offset from the pixel below.
    const QFixedPoint at = QFixedPoint::fromPointF(m.map(position + positions[i]));
    QFixedPoint phase = fe->subPixelPositionFor(at);
    phase.y = 0;
    const QFontEngine::Glyph* g = fe->glyphData(glyphs[i], phase, QFontEngine::Format_A8, m);
    if (!g) continue;
    if (g->format != QFontEngine::Format_A8) return false;
    if (!g->data || g->width == 0 || g->height == 0) continue;
    placed.append({g->data, (g->width + 3) & ~3,
                   QRect(at.x.floor().toInt() + g->x, at.y.round().toInt() - g->y, g->width, g->height)});
  }

  // The colour is opaque, so premultiplied as it stands; the image's buffer is the one the
  // painter draws into.
  BlendMasks(const_cast<uchar*>(image_->constBits()), image_->bytesPerLine(), placed.constData(), placed.size(),
             clip_.data(), clip_.size(), color);
  return true;
}

}  // namespace textsvc::layout
