/*
 * Turns small text records into pixmaps: each record names the icon ids it serves, a background
 * shape, a colour and a glyph. The embedded text is parsed once, on the first lookup, into one
 * shared map that later calls only read. Draw paints the shape first and the glyph over it, with
 * font size and text box chosen to suit that shape. Ids in the transition range bypass the map and
 * get a picture computed from the command number. A size outside 1 to 256 gives a null pixmap.
 */
#include "app/RibbonIcons.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QStringList>

#include <map>
#include <mutex>
#include <string>

#include "vl_ui_icons.h"

namespace ribbon_icons {

namespace {

struct Spec {
  QString shape;
  QColor colour;
  QString glyph;
};

std::map<std::uint32_t, Spec>& Table() {
  static std::map<std::uint32_t, Spec> table;
  return table;
}

QString Unescape(const QString& s) {
  QString out;
  for (int i = 0; i < s.size(); ++i) {
    if (s[i] == QLatin1Char('\\') && i + 5 < s.size() + 0 && s[i + 1] == QLatin1Char('u')) {
      bool ok = false;
      const uint code = s.mid(i + 2, 4).toUInt(&ok, 16);
      if (ok) {
        out += QChar(static_cast<char16_t>(code));
        i += 5;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// Reads one record per line: comma-separated ids, shape, colour, then the glyph. For example, "7,8
// tile #336699 b:B" stores the same Spec under 7 and 8 and adds 2 to the count. A later line
// replaces an earlier one with the same id, though both are counted. On a bad line the records
// already stored stay in the map.
int Parse(std::string_view text, std::map<std::uint32_t, Spec>& into) {
  int count = 0;
  const QStringList lines = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).split(QLatin1Char('\n'));
  for (const QString& raw : lines) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (f.size() < 4) return -1;
    // The glyph may contain spaces, so everything from the fourth field on is joined again; a run
    // of spaces comes back as one.
    Spec spec{f[1], QColor(f[2]), Unescape(f.mid(3).join(QLatin1Char(' ')))};
    if (!spec.colour.isValid()) return -1;
    // A lone hyphen stands for no glyph, since a line needs four fields even when only the shape
    // is wanted.
    if (spec.glyph == QLatin1String("-")) spec.glyph.clear();
    for (const QString& id : f[0].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
      bool ok = false;
      const std::uint32_t n = id.toUInt(&ok);
      if (!ok) return -1;
      into[n] = spec;
      ++count;
    }
  }
  return count;
}

// Must run before any read of Table(). The once flag lets several threads ask for their first icon
// together, and the map is not written again afterwards.
void EnsureLoaded() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto bytes = vl_ui_icons();
    Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), Table());
  });
}

void DrawSlide(QPainter& p, const QRectF& r, const QColor& c) {
  p.setPen(QPen(c.darker(130), 1));
  p.setBrush(Qt::white);
  p.drawRect(r);
  p.fillRect(QRectF(r.left() + r.width() * 0.15, r.top() + r.height() * 0.15, r.width() * 0.7, r.height() * 0.18), c);
}

// Works on a 16-unit grid, so u is one unit in pixels (2 at size 32) and the shapes scale with the
// icon. A shape name not listed here, such as "none", paints nothing and leaves the glyph alone on
// a transparent ground.
void DrawShape(QPainter& p, const Spec& s, const QRectF& box, int size) {
  const qreal u = size / 16.0;
  const QColor light = s.colour.lighter(170);
  if (s.shape == QLatin1String("page")) {
    QPainterPath page;
    const QRectF r = box.adjusted(2.5 * u, 0.5 * u, -2.5 * u, -0.5 * u);
    page.moveTo(r.topLeft());
    page.lineTo(r.right() - 3 * u, r.top());
    page.lineTo(r.right(), r.top() + 3 * u);
    page.lineTo(r.bottomRight());
    page.lineTo(r.bottomLeft());
    page.closeSubpath();
    p.setPen(QPen(s.colour, std::max<qreal>(1, u * 0.8)));
    p.setBrush(Qt::white);
    p.drawPath(page);
  } else if (s.shape == QLatin1String("slide")) {
    DrawSlide(p, box.adjusted(0.5 * u, 2.5 * u, -0.5 * u, -2.5 * u), s.colour);
  } else if (s.shape == QLatin1String("stack")) {
    // The rear slide goes first and in a lighter tone, because the front one has to cover its
    // lower left part.
    DrawSlide(p, QRectF(box.left() + 4 * u, box.top() + 1.5 * u, 11 * u, 8.5 * u), s.colour.lighter(130));
    DrawSlide(p, QRectF(box.left() + 0.5 * u, box.top() + 6 * u, 11 * u, 8.5 * u), s.colour);
  } else if (s.shape == QLatin1String("tile")) {
    p.setPen(QPen(s.colour.darker(120), 1));
    p.setBrush(light);
    p.drawRoundedRect(box.adjusted(1 * u, 1 * u, -1 * u, -1 * u), 2 * u, 2 * u);
  } else if (s.shape == QLatin1String("window")) {
    const QRectF r = box.adjusted(0.5 * u, 1.5 * u, -0.5 * u, -1.5 * u);
    p.setPen(QPen(s.colour.darker(120), 1));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.fillRect(QRectF(r.left(), r.top(), r.width(), 3 * u), s.colour);
  } else if (s.shape == QLatin1String("disc")) {
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawEllipse(box.adjusted(1 * u, 1 * u, -1 * u, -1 * u));
  } else if (s.shape == QLatin1String("grid")) {
    const QRectF r = box.adjusted(1 * u, 1 * u, -1 * u, -1 * u);
    p.setPen(QPen(s.colour, 1));
    p.setBrush(Qt::white);
    p.drawRect(r);
    for (int i = 1; i < 3; ++i) {
      p.drawLine(QPointF(r.left() + r.width() * i / 3, r.top()), QPointF(r.left() + r.width() * i / 3, r.bottom()));
      p.drawLine(QPointF(r.left(), r.top() + r.height() * i / 3), QPointF(r.right(), r.top() + r.height() * i / 3));
    }
  } else if (s.shape == QLatin1String("bar")) {
    p.fillRect(QRectF(box.left() + 1 * u, box.bottom() - 3.5 * u, box.width() - 2 * u, 3 * u), s.colour);
  }
}

}  // namespace

// Parses into a map of its own, so the shared icon table is left untouched.
int ParseTable(std::string_view text) {
  std::map<std::uint32_t, Spec> table;
  return Parse(text, table);
}

bool Has(std::uint32_t iconId) {
  EnsureLoaded();
  return Table().count(iconId) != 0;
}

QPixmap Draw(std::uint32_t iconId, int size) {
  if (iconId >= 40402 && iconId <= 40460) return DrawTransition(iconId, size);
  EnsureLoaded();
  auto it = Table().find(iconId);
  if (it == Table().end() || size <= 0 || size > 256) return {};
  const Spec& s = it->second;
  QPixmap pix(size, size);
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QRectF box(0, 0, size, size);
  DrawShape(p, s, box, size);
  if (!s.glyph.isEmpty()) {
    QString glyph = s.glyph;
    QFont font(QStringLiteral("DejaVu Sans"));
    // An optional one-letter prefix sets the style: "b:B" is a bold B, with i, u and s for italic,
    // underline and strike-out. At least three characters are needed, so a two-character glyph
    // ending in a colon is drawn as text.
    if (glyph.size() > 2 && glyph[1] == QLatin1Char(':')) {
      const QChar style = glyph[0];
      glyph = glyph.mid(2);
      font.setBold(style == QLatin1Char('b'));
      font.setItalic(style == QLatin1Char('i'));
      font.setUnderline(style == QLatin1Char('u'));
      font.setStrikeOut(style == QLatin1Char('s'));
    }
    const bool onShape = s.shape != QLatin1String("none") && s.shape != QLatin1String("bar");
    // Longer glyphs get a smaller font so that they fit. At size 32 a single character is 19
    // pixels high on a shape (32 * 0.6) and 27 without one (32 * 0.85). The length is counted in
    // UTF-16 units after the style prefix has been removed.
    const qreal share = glyph.size() >= 3 ? 0.45 : glyph.size() == 2 ? 0.55 : (onShape ? 0.6 : 0.85);
    font.setPixelSize(std::max(6, static_cast<int>(size * share)));
    p.setFont(font);
    p.setPen(onShape ? s.colour.darker(140) : s.colour);
    QRectF textBox = box;
    // The text box is trimmed to keep the glyph above the colour bar, or below the top strip of a
    // slide or window.
    if (s.shape == QLatin1String("bar")) textBox.setBottom(box.bottom() - size * 0.2);
    if (s.shape == QLatin1String("slide") || s.shape == QLatin1String("window")) textBox.setTop(box.top() + size * 0.2);
    p.drawText(textBox, Qt::AlignCenter, glyph);
  }
  return pix;
}

QPixmap DrawTransition(std::uint32_t command, int size) {
  if (size <= 0 || size > 256) return {};
  QPixmap pix(size, size);
  pix.fill(Qt::transparent);
  QPainter p(&pix);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal u = size / 32.0;
  const QRectF slide(3 * u, 7 * u, 26 * u, 19 * u);
  p.setPen(QPen(QColor(0x5b, 0x7f, 0xa6), 1));
  p.setBrush(QColor(0xdd, 0xe8, 0xf3));
  p.drawRect(slide);
  // The part of the next slide already in: its share and its direction follow the command.
  const int n = static_cast<int>(command - 40402);
  const QColor in(0x2b, 0x57, 0x9a);
  p.setPen(Qt::NoPen);
  p.setBrush(in);
  const qreal w = slide.width(), h = slide.height();
  // Six pictures serve the whole range, so commands six apart look alike: 40405 gives 3, a band
  // along the bottom, and 40460 gives 58 % 6 = 4, the ellipse.
  switch (n % 6) {
    case 0: p.drawRect(QRectF(slide.left(), slide.top(), w * 0.45, h)); break;
    case 1: p.drawRect(QRectF(slide.left(), slide.top(), w, h * 0.45)); break;
    case 2: p.drawRect(QRectF(slide.right() - w * 0.45, slide.top(), w * 0.45, h)); break;
    case 3: p.drawRect(QRectF(slide.left(), slide.bottom() - h * 0.45, w, h * 0.45)); break;
    case 4: p.drawEllipse(slide.center(), w * 0.25, h * 0.3); break;
    default:
      for (int i = 0; i < 4; ++i) p.drawRect(QRectF(slide.left(), slide.top() + i * h / 4, w, h / 10));
      break;
  }
  if (command == 40402) {  // no transition
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xdd, 0xe8, 0xf3), 1));
  }
  return pix;
}

}  // namespace ribbon_icons
