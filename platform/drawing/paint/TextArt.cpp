#include "platform/drawing/paint/TextArt.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <functional>

namespace drawing::paint {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLayoutPixels = 100;  // the size the text is set at before it is warped

/// Where a point of the unit text box (u across, v down, both 0..1) lands in the frame.
using Warp = std::function<QPointF(double u, double v)>;

/// Text between a top and a bottom curve (fractions of the frame's height, by u).
Warp Envelope(const QRectF& f, std::function<double(double)> top, std::function<double(double)> bottom) {
  return [=](double u, double v) {
    const double t = top(u), b = bottom(u);
    return QPointF(f.left() + u * f.width(), f.top() + f.height() * (t + v * (b - t)));
  };
}

/// Text along an arc of the ellipse inscribed in the frame, from angle `from` to `to` (radians,
/// counter-clockwise from +x with y up); the letters take `band` of the radius, their tops outward
/// unless `inward`.
Warp Arc(const QRectF& f, double from, double to, double band, bool inward) {
  return [=](double u, double v) {
    const double a = from + (to - from) * u;
    const double r = inward ? (1 - band) + v * band : 1 - v * band;
    const QPointF c = f.center();
    return QPointF(c.x() + f.width() / 2 * r * std::cos(a), c.y() - f.height() / 2 * r * std::sin(a));
  };
}

Warp WarpFor(std::int32_t type, const QRectF& f) {
  auto s = [](double u) { return std::sin(kPi * u); };
  auto edge = [](double u) { return std::abs(2 * u - 1); };
  switch (type) {
    case 138: return Envelope(f, [=](double u) { return 0.9 * edge(u); }, [](double) { return 1.0; });  // triangle
    case 139: return Envelope(f, [](double) { return 0.0; }, [=](double u) { return 1 - 0.9 * edge(u); });
    case 140: return Envelope(f, [=](double u) { return 0.3 * edge(u); }, [=](double u) { return 0.7 + 0.3 * edge(u); });
    case 141: return Envelope(f, [=](double u) { return 0.3 * (1 - edge(u)); }, [=](double u) { return 1 - 0.3 * edge(u); });
    case 142:  // ring inside
    case 174:  // can up
      return Envelope(f, [=](double u) { return 0.2 * s(u); }, [=](double u) { return 0.8 + 0.2 * s(u); });
    case 143:  // ring outside
    case 175:  // can down
      return Envelope(f, [=](double u) { return 0.2 * (1 - s(u)); }, [=](double u) { return 1 - 0.2 * s(u); });
    case 144:  // arch up curve
    case 147:  // button curve
      return Arc(f, kPi, 0, 0.3, false);
    case 145: return Arc(f, kPi, 2 * kPi, 0.3, true);               // arch down curve
    case 146: return Arc(f, 1.5 * kPi, -0.5 * kPi, 0.3, false);      // circle curve, from the bottom
    case 148:  // arch up pour
    case 151:  // button pour
      return Arc(f, kPi, 0, 0.6, false);
    case 149: return Arc(f, kPi, 2 * kPi, 0.6, true);
    case 150: return Arc(f, 1.5 * kPi, -0.5 * kPi, 0.6, false);
    case 152:  // curve up
      return Envelope(f, [](double u) { return 0.35 * (1 - std::sin(u * kPi / 2)); },
                      [](double u) { return 1 - 0.35 * std::sin(u * kPi / 2); });
    case 153:  // curve down
      return Envelope(f, [](double u) { return 0.35 * (1 - std::cos(u * kPi / 2)); },
                      [](double u) { return 1 - 0.35 * std::cos(u * kPi / 2); });
    case 154: return Envelope(f, [](double u) { return 0.5 * (1 - u); }, [](double u) { return 1 - 0.2 * u; });  // cascade up
    case 155: return Envelope(f, [](double u) { return 0.5 * u; }, [](double u) { return 0.8 + 0.2 * u; });
    case 156:
    case 157:
    case 158:
    case 159: {  // waves: one period (156, 157) or two (158, 159), up first or down first
      const double periods = type >= 158 ? 2 : 1, sign = (type == 156 || type == 158) ? -1 : 1;
      auto w = [=](double u) { return 0.1 + sign * 0.1 * std::sin(2 * kPi * periods * u); };
      return Envelope(f, w, [=](double u) { return w(u) + 0.8; });
    }
    case 160: return Envelope(f, [=](double u) { return 0.25 * (1 - s(u)); }, [=](double u) { return 1 - 0.25 * (1 - s(u)); });
    case 161: return Envelope(f, [=](double u) { return 0.25 * s(u); }, [=](double u) { return 1 - 0.25 * s(u); });
    case 162: return Envelope(f, [](double) { return 0.0; }, [=](double u) { return 0.7 + 0.3 * s(u); });
    case 163: return Envelope(f, [](double) { return 0.0; }, [=](double u) { return 1 - 0.3 * s(u); });
    case 164: return Envelope(f, [=](double u) { return 0.3 * (1 - s(u)); }, [](double) { return 1.0; });
    case 165: return Envelope(f, [=](double u) { return 0.3 * s(u); }, [](double) { return 1.0; });
    case 166:  // deflate inflate: the upper half deflates, the lower inflates
    case 167:
      return Envelope(f, [=](double u) { return 0.2 * s(u); }, [=](double u) { return 0.8 + 0.2 * s(u); });
    case 168: return Envelope(f, [](double u) { return 0.3 * u; }, [](double u) { return 1 - 0.3 * u; });  // fade right
    case 169: return Envelope(f, [](double u) { return 0.3 * (1 - u); }, [](double u) { return 1 - 0.3 * (1 - u); });
    case 170:  // fade up: narrower at the top
    case 171:  // fade down: narrower at the bottom
      return [=](double u, double v) {
        const double k = 1 - 0.4 * (type == 170 ? 1 - v : v);
        return QPointF(f.center().x() + (u - 0.5) * f.width() * k, f.top() + v * f.height());
      };
    case 172: return Envelope(f, [](double u) { return 0.3 * (1 - u); }, [](double u) { return 0.7 + 0.3 * (1 - u); });
    case 173: return Envelope(f, [](double u) { return 0.3 * u; }, [](double u) { return 0.7 + 0.3 * u; });
    default:  // plain text and the rest: the text fills the frame
      return Envelope(f, [](double) { return 0.0; }, [](double) { return 1.0; });
  }
}

}  // namespace

bool IsTextArtShapeType(std::int32_t t) { return (t >= 24 && t <= 31) || (t >= 136 && t <= 175); }

geom::Outline TextArtOutline(std::int32_t shapeType, const std::u16string& text, const QString& family,
                             const QRectF& frame) {
  geom::Outline out;
  if (text.empty() || !(frame.width() > 0 && frame.height() > 0)) return out;
  QFont font(family.isEmpty() ? QStringLiteral("Liberation Sans") : family);
  font.setPixelSize(static_cast<int>(kLayoutPixels));
  const QFontMetricsF metrics(font);
  const QStringList lines = QString::fromStdU16String(text).split(QRegularExpression(QStringLiteral("\r\n|\r|\n|\v")));
  QPainterPath glyphs;
  double y = metrics.ascent();
  for (const QString& line : lines) {
    const double width = metrics.horizontalAdvance(line);
    QPainterPath one;
    one.addText(0, y, font, line);
    one.translate(-width / 2, 0);  // lines centred
    glyphs.addPath(one);
    y += metrics.lineSpacing();
  }
  const QRectF box = glyphs.boundingRect();
  if (!(box.width() > 0 && box.height() > 0)) return out;
  const Warp warp = WarpFor(shapeType, frame);
  geom::SubPath sub;
  sub.stroked = true;
  const double step = kLayoutPixels / 40;  // edges are cut into short pieces so that they bend
  for (const QPolygonF& polygon : glyphs.toSubpathPolygons()) {
    if (polygon.size() < 3) continue;
    bool first = true;
    auto add = [&](QPointF p) {
      const QPointF q = warp((p.x() - box.left()) / box.width(), (p.y() - box.top()) / box.height());
      sub.segments.push_back({first ? geom::SegmentKind::MoveTo : geom::SegmentKind::LineTo, {{q.x(), q.y()}, {}, {}}});
      first = false;
    };
    for (int i = 0; i + 1 < polygon.size(); ++i) {
      const QPointF a = polygon[i], b = polygon[i + 1];
      const int pieces = std::clamp(static_cast<int>(std::ceil(QLineF(a, b).length() / step)), 1, 256);
      for (int k = 0; k < pieces; ++k) add(a + (b - a) * (double(k) / pieces));
    }
    sub.segments.push_back({geom::SegmentKind::Close, {}});
  }
  if (!sub.segments.empty()) out.paths.push_back(std::move(sub));
  return out;
}

}  // namespace drawing::paint
