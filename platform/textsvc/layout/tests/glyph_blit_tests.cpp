// The glyph blitter writes the pixels Qt's raster engine writes, and leaves to Qt what it cannot.
#include <gtest/gtest.h>

#include <QFont>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include "platform/textsvc/layout/GlyphBlit.h"

namespace textsvc::layout {
namespace {

// Shapes the text as one line, the huge width preventing a wrap. Hinting is off and design metrics
// are on, so glyph positions stay fractional and don't snap to the font's own pixel size. More
// than one run can come back, for instance when a character needs a fallback font.
QList<QGlyphRun> RunsOf(const QString& text, const QString& family, int pixels, bool italic) {
  QFont f(family);
  f.setPixelSize(pixels);
  f.setItalic(italic);
  f.setHintingPreference(QFont::PreferNoHinting);
  QTextLayout layout(text, f);
  QTextOption o;
  o.setUseDesignMetrics(true);
  layout.setTextOption(o);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(1e6);
  layout.endLayout();
  return line.glyphRuns();
}

struct Scene {
  QImage::Format format = QImage::Format_RGB32;
  QTransform transform;
  QRegion clip;
  QColor color{20, 90, 200};
};

// Draws the runs through the blitter (where it takes them) or through Qt; tells how many runs the
// blitter took.
QImage Paint(const Scene& s, const QList<QGlyphRun>& runs, const QPointF& at, bool blit, int* taken = nullptr) {
  QImage image(240, 120, s.format);
  image.fill(QColor(250, 240, 225));
  QPainter p(&image);
  // The clip is set before the transform, so its rectangles are in image pixels whatever the
  // scale.
  p.setRenderHint(QPainter::TextAntialiasing, true);
  if (!s.clip.isEmpty()) p.setClipRegion(s.clip);
  GlyphBlitter blitter(p);
  p.setTransform(s.transform);
  p.setPen(s.color);
  for (const QGlyphRun& g : runs) {
    // A run the blitter refuses is drawn by Qt at once, which keeps the runs in order. A refusal
    // must leave the image untouched, or the run would be painted over stray pixels.
    if (blit && blitter.Usable() && blitter.Draw(at, g, s.color.rgba())) {
      if (taken) ++*taken;
    } else {
      p.drawGlyphRun(at, g);
    }
  }
  p.end();
  return image;
}

TEST(GlyphBlitter, WritesThePixelsQtWrites) {
  const QString text = QStringLiteral("Quartz glyphs, jumbled: fox & caf\u00e9 1/2 \u03a9");
  // The scales bring the fonts to 20, 20, 40 and 13 device pixels: 300 * 96 / 1440 = 20, for
  // example. Most origins land between pixels, so subpixel placement is compared too; 3.3 twips at
  // that first scale is 0.22 of a pixel.
  struct Case {
    const char* family;
    int pixels;
    bool italic;
    double scale;
    QPointF at;
  } cases[] = {
      {"Liberation Sans", 300, false, 96.0 / 1440, {3.3, 400.7}},
      {"Liberation Serif", 75, true, 4 * 96.0 / 1440, {-20.25, 100.1}},
      {"Liberation Mono", 20, false, 2.0, {1.6, 20.45}},
      {"Liberation Sans", 13, true, 1.0, {0.0, 12.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    SCOPED_TRACE(c.pixels);
    const QList<QGlyphRun> runs = RunsOf(text, QString::fromLatin1(c.family), c.pixels, c.italic);
    ASSERT_FALSE(runs.isEmpty());
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
      for (bool clipped : {false, true}) {
        Scene s;
        s.format = format;
        s.transform = QTransform::fromScale(c.scale, c.scale);
        // The second rectangle runs to x = 290, past the 240-pixel image, so clipping at the image
        // edge is covered as well.
        if (clipped) s.clip = QRegion(10, 0, 60, 120) + QRegion(90, 30, 200, 14);  // two rectangles
        int taken = 0;
        const QImage ours = Paint(s, runs, c.at, true, &taken);
        const QImage qts = Paint(s, runs, c.at, false);
        // Without this check the comparison would also pass if the blitter refused every run,
        // since Qt would then have painted both images.
        EXPECT_GT(taken, 0);
        EXPECT_TRUE(ours == qts) << "format " << format << (clipped ? ", clipped" : "");
      }
    }
  }
}

// Each scene has one property that must make the blitter refuse every run; the 40-pixel font at
// scale 2, for instance, comes to 80 device pixels. The images must still match, which shows that
// the refused attempts drew nothing and that the fallback painted the text.
TEST(GlyphBlitter, LeavesToQtWhatItCannotDraw) {
  const QList<QGlyphRun> runs = RunsOf(QStringLiteral("Rotated or large"), QStringLiteral("Liberation Sans"), 40, false);
  ASSERT_FALSE(runs.isEmpty());
  struct Case {
    const char* what;
    Scene scene;
  } cases[] = {
      {"rotated", {QImage::Format_RGB32, QTransform().rotate(20), {}, {0, 0, 0}}},
      {"too large for the glyph cache", {QImage::Format_RGB32, QTransform::fromScale(2, 2), {}, {0, 0, 0}}},
      {"translucent colour", {QImage::Format_RGB32, QTransform(), {}, QColor(0, 0, 0, 128)}},
      {"unpremultiplied image", {QImage::Format_ARGB32, QTransform(), {}, {0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int taken = 0;
    const QImage ours = Paint(c.scene, runs, {5, 60}, true, &taken);
    EXPECT_EQ(taken, 0);
    EXPECT_TRUE(ours == Paint(c.scene, runs, {5, 60}, false));
  }
}

}  // namespace
}  // namespace textsvc::layout
