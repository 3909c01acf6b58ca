#include "platform/drawing/paint/PictureCache.h"

#include <list>
#include <map>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include "platform/drawing/ImageSource.h"

namespace drawing::paint {
namespace {

constexpr qint64 kCacheBudgetBytes = qint64(512) << 20;

struct CacheEntry {
  std::weak_ptr<const std::vector<std::byte>> bytes;
  std::vector<std::uint32_t> colorMap;
  std::shared_ptr<const DecodedPicture> picture;
  qint64 cost = 0;
};

std::mutex g_lock;
std::list<CacheEntry> g_entries;  // most recently used first
qint64 g_cost = 0;

bool LooksLikeSvg(const QByteArray& data) {
  QByteArray head = data.left(1024).toLower();
  return head.contains("<svg");
}

QImage ApplyColorMap(QImage image, const std::vector<std::uint32_t>& pairs) {
  if (pairs.size() < 2) return image;
  image = image.convertToFormat(QImage::Format_ARGB32);
  std::map<QRgb, QRgb> map;  // RGB without alpha -> RGB
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
    auto rgbOf = [](std::uint32_t c) { return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); };
    map.emplace(rgbOf(pairs[i]) & 0xFFFFFF, rgbOf(pairs[i + 1]) & 0xFFFFFF);
  }
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      auto it = map.find(row[x] & 0xFFFFFF);
      if (it != map.end()) row[x] = (row[x] & 0xFF000000u) | it->second;
    }
  }
  return image;
}

std::shared_ptr<DecodedPicture> Decode(const std::vector<std::byte>& bytes, std::int32_t format,
                                       const PictureInfo& info, const std::vector<std::uint32_t>& colorMap) {
  auto out = std::make_shared<DecodedPicture>();
  out->natural = QSizeF(info.width, info.height);
  if (format == kPictureEmf || format == kPictureWmf) {
    out->boundsOnly = true;
    return out;
  }
  QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  QImage image = reader.read();
  if (!image.isNull()) {
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_RGB32)
      image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                            : QImage::Format_RGB32);
    if (!colorMap.empty())
      image = ApplyColorMap(std::move(image), colorMap).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    out->image = std::move(image);
  } else if (LooksLikeSvg(data)) {
    auto svg = std::make_shared<QSvgRenderer>(data);
    if (svg->isValid()) out->svg = std::move(svg);
  }
  if (out->IsEmpty()) out->boundsOnly = true;
  if (out->natural.isEmpty()) {
    // The store could not size it: a raster picture counts 96 pixels per inch.
    QSizeF px = out->SourceSize();
    out->natural = QSizeF(px.width() * 0.75, px.height() * 0.75);
  }
  return out;
}

}  // namespace

QSizeF DecodedPicture::SourceSize() const {
  if (!image.isNull()) return QSizeF(image.size());
  if (svg) return svg->viewBoxF().size();
  return natural;
}

void DecodedPicture::Draw(QPainter& painter, const QRectF& target, const QRectF& source) const {
  if (!image.isNull()) {
    painter.drawImage(target, image, source);
    return;
  }
  if (svg) {
    std::lock_guard lock(svgLock);
    const QRectF full = svg->viewBoxF();
    const QSizeF size = full.size();
    QRectF box(full.left() + source.left(), full.top() + source.top(), source.width(), source.height());
    if (size.isEmpty()) box = full;
    svg->setViewBox(box);
    svg->render(&painter, target);
    svg->setViewBox(full);
  }
}

std::shared_ptr<const DecodedPicture> FindPicture(IImageSource* store, std::int32_t id) {
  if (!store) return nullptr;
  if (auto* own = dynamic_cast<ImageSource*>(store)) {
    auto entry = own->Copy(id);
    if (!entry || !entry->bytes) return nullptr;
    {
      std::lock_guard lock(g_lock);
      for (auto it = g_entries.begin(); it != g_entries.end(); ++it) {
        auto held = it->bytes.lock();
        if (held == entry->bytes && it->colorMap == entry->colorMap) {
          g_entries.splice(g_entries.begin(), g_entries, it);
          return g_entries.front().picture;
        }
      }
    }
    auto decoded = Decode(*entry->bytes, entry->format, entry->info, entry->colorMap);
    qint64 cost = decoded->image.sizeInBytes() + 1024;
    std::lock_guard lock(g_lock);
    // Forget buffers the store has dropped, then the least recently used beyond the budget.
    for (auto it = g_entries.begin(); it != g_entries.end();) {
      if (it->bytes.expired()) {
        g_cost -= it->cost;
        it = g_entries.erase(it);
      } else {
        ++it;
      }
    }
    while (!g_entries.empty() && g_cost + cost > kCacheBudgetBytes) {
      g_cost -= g_entries.back().cost;
      g_entries.pop_back();
    }
    g_entries.push_front(CacheEntry{entry->bytes, entry->colorMap, decoded, cost});
    g_cost += cost;
    return decoded;
  }
  // Another store: ask for the bytes through the interface and decode them for this paint only.
  std::int32_t format = 0, count = 0;
  std::vector<std::byte> bytes;
  if (store->GetPictureData(id, 1, &format, &count, &bytes) < 0) return nullptr;
  PictureInfo info;
  store->GetInfo(id, &info);
  return Decode(bytes, format, info, {});
}

void ClearPictureCache() {
  std::lock_guard lock(g_lock);
  g_entries.clear();
  g_cost = 0;
}

}  // namespace drawing::paint
