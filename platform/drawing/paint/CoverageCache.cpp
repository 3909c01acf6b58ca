#include "platform/drawing/paint/CoverageCache.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <QImage>
#include <QPaintEngine>
#include <QPainterPathStroker>

namespace drawing::paint {
namespace {

constexpr std::size_t kBudgetBytes = std::size_t(64) << 20;
constexpr int kMaxSide = 8192;

/// Everything the coverage depends on, as exact numbers.
struct Key {
  std::vector<double> words;
  std::uint64_t hash = 0;
  bool operator==(const Key& o) const { return hash == o.hash && words == o.words; }
};

Key MakeKey(const QPainterPath& path, const QPen* pen, const QTransform& t, QSize device) {
  Key k;
  auto& w = k.words;
  w.reserve(static_cast<std::size_t>(path.elementCount()) * 3 + 24);
  w.insert(w.end(), {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy(), double(device.width()),
                     double(device.height()), double(path.fillRule())});
  if (pen) {
    w.insert(w.end(), {1.0, pen->widthF(), double(pen->capStyle()), double(pen->joinStyle()), pen->miterLimit(),
                       double(pen->isCosmetic()), double(pen->style()), pen->dashOffset()});
    if (pen->style() != Qt::SolidLine)
      for (qreal d : pen->dashPattern()) w.push_back(d);
  } else {
    w.push_back(0.0);
  }
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    w.insert(w.end(), {double(e.type), e.x, e.y});
  }
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a over the bytes
  const auto* bytes = reinterpret_cast<const unsigned char*>(w.data());
  for (std::size_t i = 0; i < w.size() * sizeof(double); ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  k.hash = h;
  return k;
}

struct KeyHash {
  std::size_t operator()(const Key& k) const { return static_cast<std::size_t>(k.hash); }
};

/// Coverage as runs of a row: full runs (every pixel 255) carry no bytes.
struct Run {
  int y, x, length;
  std::int32_t offset;  // into `levels`; -1 for a full run
};

struct Coverage {
  std::vector<Run> runs;
  std::vector<std::uint8_t> levels;
  std::size_t Bytes() const { return runs.size() * sizeof(Run) + levels.size() + 64; }
};

/// The first x from `x` on whose level is not `level`, eight levels at a time where it can.
int Skip(const uchar* row, int x, int width, uchar level) {
  const std::uint64_t all = 0x0101010101010101ull * level;
  while (x + 8 <= width) {
    std::uint64_t word;
    std::memcpy(&word, row + x, sizeof word);
    if (word != all) break;
    x += 8;
  }
  while (x < width && row[x] == level) ++x;
  return x;
}

Coverage Compress(const QImage& mask, QPoint origin) {
  Coverage c;
  const int w = mask.width();
  for (int y = 0; y < mask.height(); ++y) {
    const uchar* row = mask.constScanLine(y);
    for (int x = Skip(row, 0, w, 0); x < w; x = Skip(row, x, w, 0)) {
      const int start = x;
      if (row[x] == 255) {
        x = Skip(row, x, w, 255);
        c.runs.push_back({origin.y() + y, origin.x() + start, x - start, -1});
      } else {
        while (x < w && row[x] && row[x] != 255) ++x;
        c.runs.push_back({origin.y() + y, origin.x() + start, x - start, static_cast<std::int32_t>(c.levels.size())});
        c.levels.insert(c.levels.end(), row + start, row + x);
      }
    }
  }
  return c;
}

/// The raster engine's product of a colour and a coverage, rounded its way.
inline std::uint32_t ByteMul(std::uint32_t x, std::uint32_t a) {
  std::uint32_t t = (x & 0xff00ff) * a;
  t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
  t &= 0xff00ff;
  x = ((x >> 8) & 0xff00ff) * a;
  x = (x + ((x >> 8) & 0xff00ff) + 0x800080);
  x &= 0xff00ff00;
  return x | t;
}

/// Fills `count` pixels with one value: a few stores, then copies that double the filled part.
void FillPixels(std::uint32_t* dst, int count, std::uint32_t value) {
  const int head = std::min(count, 16);
  for (int i = 0; i < head; ++i) dst[i] = value;
  for (int done = head; done < count;) {
    const int n = std::min(done, count - done);
    std::memcpy(dst + done, dst, static_cast<std::size_t>(n) * sizeof(std::uint32_t));
    done += n;
  }
}

void Blend(QImage& image, const Coverage& c, std::uint32_t color) {
  for (const Run& r : c.runs) {
    // The painter's engine writes to these bytes too; a non-const access could detach the image from them.
    auto* dst = reinterpret_cast<std::uint32_t*>(const_cast<uchar*>(image.constScanLine(r.y))) + r.x;
    if (r.offset < 0) {
      FillPixels(dst, r.length, color);
      continue;
    }
    const std::uint8_t* level = c.levels.data() + r.offset;
    for (int i = 0; i < r.length; ++i) {
      const std::uint32_t a = level[i];
      dst[i] = ByteMul(color, a) + ByteMul(dst[i], 255 - a);
    }
  }
}

struct Entry {
  Key key;
  std::shared_ptr<const Coverage> coverage;  // null until the outline is painted a second time
  std::size_t Bytes() const { return key.words.size() * sizeof(double) + (coverage ? coverage->Bytes() : 0) + 64; }
};

std::mutex g_lock;
std::list<Entry> g_entries;  // most recently used first
std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> g_index;
std::size_t g_bytes = 0;

std::shared_ptr<const Coverage> Rasterise(const QPainterPath& path, const QPen* pen, const QTransform& t,
                                          const QRect& device) {
  // A box that holds every pixel the painter could touch.
  QRectF reach;
  if (pen && !pen->isCosmetic()) {
    QPainterPathStroker stroker(*pen);
    reach = t.map(stroker.createStroke(path)).controlPointRect();
  } else {
    reach = t.map(path).controlPointRect();
  }
  const QRect box = reach.toAlignedRect().adjusted(-2, -2, 2, 2) & device;
  auto out = std::make_shared<Coverage>();
  if (box.isEmpty()) return out;
  QImage mask(box.size(), QImage::Format_Alpha8);
  if (mask.isNull()) return nullptr;
  mask.fill(0);
  {
    QPainter mp(&mask);
    mp.setRenderHint(QPainter::Antialiasing);
    mp.setTransform(t * QTransform::fromTranslate(-box.left(), -box.top()));
    if (pen) {
      QPen white = *pen;
      white.setColor(Qt::white);
      mp.strokePath(path, white);
    } else {
      mp.fillPath(path, Qt::white);
    }
  }
  *out = Compress(mask, box.topLeft());
  return out;
}

}  // namespace

bool PaintSolidFromCache(QPainter& painter, const QPainterPath& path, const QPen* pen, const QColor& color) {
  QPaintDevice* device = painter.device();
  if (!device || device->devType() != QInternal::Image || color.alpha() != 255 || !painter.paintEngine() ||
      painter.paintEngine()->type() != QPaintEngine::Raster)
    return false;
  auto* image = static_cast<QImage*>(device);
  if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied) return false;
  if (image->devicePixelRatio() != 1.0 || painter.hasClipping() || painter.opacity() != 1.0 ||
      painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
      !painter.testRenderHint(QPainter::Antialiasing))
    return false;
  const QTransform t = painter.transform();
  if (painter.deviceTransform() != t || !t.isInvertible() || t.type() == QTransform::TxProject) return false;
  if (pen && (pen->brush().style() != Qt::SolidPattern || pen->style() == Qt::NoPen || pen->isCosmetic()))
    return false;
  // Pens of about a device pixel and less are drawn by a stroker of their own, which may blend a pixel
  // twice: that cannot be kept as one coverage.
  if (pen && pen->widthF() * std::min(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22())) <= 1.5)
    return false;
  const QRect rect = image->rect();
  const QRectF extent = t.mapRect(path.controlPointRect());
  if (!std::isfinite(extent.width()) || !std::isfinite(extent.height())) return false;
  if (std::min(extent.width(), double(rect.width())) > kMaxSide || std::min(extent.height(), double(rect.height())) > kMaxSide)
    return false;

  Key key = MakeKey(path, pen, t, rect.size());
  std::shared_ptr<const Coverage> coverage;
  bool seen = false;
  {
    std::lock_guard lock(g_lock);
    auto it = g_index.find(key);
    if (it != g_index.end()) {
      g_entries.splice(g_entries.begin(), g_entries, it->second);
      coverage = it->second->coverage;
      seen = true;
    }
  }
  if (!coverage) {
    // The first paint of an outline goes through the painter and only notes it; keeping coverage
    // costs more than one rasterisation, so it is made when the outline comes back.
    if (seen) coverage = Rasterise(path, pen, t, rect);
    std::lock_guard lock(g_lock);
    auto it = g_index.find(key);
    if (it == g_index.end()) {
      g_entries.push_front(Entry{key, nullptr});
      it = g_index.emplace(std::move(key), g_entries.begin()).first;
      g_bytes += it->second->Bytes();
    }
    if (coverage && !it->second->coverage) {
      g_bytes += coverage->Bytes();
      it->second->coverage = coverage;
    }
    while (g_bytes > kBudgetBytes && g_entries.size() > 1) {
      g_bytes -= g_entries.back().Bytes();
      g_index.erase(g_entries.back().key);
      g_entries.pop_back();
    }
    if (!coverage) return false;
  }
  Blend(*image, *coverage, 0xFF000000u | color.rgb());
  return true;
}

void ClearCoverageCache() {
  std::lock_guard lock(g_lock);
  g_entries.clear();
  g_index.clear();
  g_bytes = 0;
}

}  // namespace drawing::paint
