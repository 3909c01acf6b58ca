/*
 * Turns stored picture bytes into something a painter can draw and keeps the results in one
 * process-wide list behind a single lock. A lookup first seeks an entry for the same buffer, then
 * one with equal bytes in another buffer, and decodes only when both miss. Hashing and decoding
 * run without the lock, so a slow picture does not hold up lookups from other threads. Stores of
 * another class bypass the list.
 */
#include "platform/drawing/paint/PictureCache.h"

#include <algorithm>
#include <cmath>

#include <list>
#include <map>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Dc.h"
#include "platform/gfx/emf/MetafilePlayer.h"
#include "platform/gfx/qt/QtBridge.h"
#include "platform/drawing/ImageSource.h"

namespace drawing::paint {
namespace {

constexpr qint64 kCacheBudgetBytes = qint64(512) << 20;

struct CacheEntry {
  // Weak, so the cache does not keep the store's bytes alive. Once the buffer is gone this locks
  // to null, so it cannot match a new buffer at the same address.
  std::weak_ptr<const std::vector<std::byte>> bytes;
  std::vector<std::uint32_t> colorMap;
  std::shared_ptr<const DecodedPicture> picture;
  qint64 cost = 0;
  // What the picture was decoded from, so that another buffer of the same bytes (a deck that holds
  // one picture once per slide) shares the decoded picture.
  std::uint64_t hash = 0;
  std::int32_t format = 0;
  std::uint32_t width = 0, height = 0;
};

std::uint64_t HashOf(const std::vector<std::byte>& bytes) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (std::byte b : bytes) h = (h ^ static_cast<std::uint8_t>(b)) * 1099511628211ull;
  return h;
}

std::mutex g_lock;
std::list<CacheEntry> g_entries;  // most recently used first
// Sum of the cost of all entries in g_entries; every insertion, removal and clear must adjust both
// together under g_lock.
qint64 g_cost = 0;

bool LooksLikeSvg(const QByteArray& data) {
  QByteArray head = data.left(1024).toLower();
  return head.contains("<svg");
}

// The map is a flat list of old, new, old, new; an odd last value is ignored. Unpremultiplied
// ARGB32 is needed so that a half-transparent pixel is compared by its true colour. Each pixel is
// looked up once, so a map that swaps red and blue works.
QImage ApplyColorMap(QImage image, const std::vector<std::uint32_t>& pairs) {
  if (pairs.size() < 2) return image;
  image = image.convertToFormat(QImage::Format_ARGB32);
  std::map<QRgb, QRgb> map;  // RGB without alpha -> RGB
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
    // The values hold red in the lowest byte and QRgb holds it in the third: 0x000000FF becomes
    // red, 0xFF0000.
    auto rgbOf = [](std::uint32_t c) { return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); };
    // The first pair wins when an old colour occurs twice, because emplace keeps an existing key.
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
    // A metafile is played once into an image at twice its natural size (bounded), then drawn like
    // any other picture; one that plays nothing is drawn as its frame.
    const double scale = 2.0 * 96.0 / 72.0;
    // Points to pixels, each side bounded on its own: 100 x 50 points give 267 x 134 pixels, and a
    // side over 1536 points stops at 4096.
    int w = static_cast<int>(std::ceil(std::clamp(info.width * scale, 1.0, 4096.0)));
    int h = static_cast<int>(std::ceil(std::clamp(info.height * scale, 1.0, 4096.0)));
    if (info.width > 0 && info.height > 0) {
      gfx::Bitmap bitmap(w, h);
      QImage& canvas = gfx::qt::ImageOf(bitmap);
      canvas = QImage(w, h, QImage::Format_ARGB32_Premultiplied);  // keeps what the metafile leaves undrawn clear
      canvas.fill(Qt::transparent);
      gfx::emf::PlayResult played;
      {
        auto dc = gfx::Dc::ForBitmap(bitmap);
        played = gfx::emf::Play(std::span<const std::byte>(bytes.data(), bytes.size()), *dc, {0, 0, w, h});
      }
      bool drewSomething = false;
      if (played.recognised) {
        const QImage argb = canvas.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < argb.height() && !drewSomething; ++y) {
          const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
          for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(row[x]) != 0) {
              drewSomething = true;
              break;
            }
        }
      }
      if (drewSomething) out->image = canvas.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    if (out->image.isNull()) out->boundsOnly = true;
    return out;
  }
  QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  QImage image = reader.read();
  if (!image.isNull()) {
    // Qt's raster painting is quickest with these two formats, so the conversion is paid once here
    // and not at each draw.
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
  // At 96 pixels per inch a pixel is 0.75 points, so 400 x 200 pixels become 300 x 150 points. If
  // nothing was decoded, SourceSize gives back this same empty size and it stays empty.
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
    // The view box is state of the shared renderer, so changing it, rendering and restoring it
    // must happen under one lock.
    std::lock_guard lock(svgLock);
    const QRectF full = svg->viewBoxF();
    const QSizeF size = full.size();
    // Cropping is done by narrowing the view box: with a box of 0, 0, 200 x 100, a source of 50,
    // 0, 100 x 100 spreads the middle half over the target.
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
          // Moves the hit to the front, which keeps the least recently used entry at the back for
          // eviction.
          g_entries.splice(g_entries.begin(), g_entries, it);
          return g_entries.front().picture;
        }
      }
    }
    const std::uint64_t hash = HashOf(*entry->bytes);
    std::shared_ptr<const DecodedPicture> decoded;
    {
      std::lock_guard lock(g_lock);
      for (const CacheEntry& e : g_entries) {
        if (e.hash != hash || e.format != static_cast<std::int32_t>(entry->format) || e.width != entry->info.width ||
            e.height != entry->info.height || e.colorMap != entry->colorMap)
          continue;
        auto held = e.bytes.lock();
        // Equal hashes do not prove equal bytes, so the contents are compared too; `held` keeps
        // the other buffer alive meanwhile.
        if (held && *held == *entry->bytes) {
          decoded = e.picture;
          break;
        }
      }
    }
    const bool shared = decoded != nullptr;
    // Decode never returns null: undecodable bytes give a boundsOnly picture, which is cached too
    // and so not tried again at each paint.
    if (!decoded) decoded = Decode(*entry->bytes, entry->format, entry->info, entry->colorMap);
    qint64 cost = (shared ? 0 : decoded->image.sizeInBytes()) + 1024;  // a shared picture is paid for once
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
    // A picture larger than the whole budget empties the list and is still added. Evicted pictures
    // live on while a caller holds them.
    while (!g_entries.empty() && g_cost + cost > kCacheBudgetBytes) {
      g_cost -= g_entries.back().cost;
      g_entries.pop_back();
    }
    g_entries.push_front(CacheEntry{entry->bytes, entry->colorMap, decoded, cost, hash, static_cast<std::int32_t>(entry->format),
                                    entry->info.width, entry->info.height});
    g_cost += cost;
    return decoded;
  }
  // Another store: ask for the bytes through the interface and decode them for this paint only.
  std::int32_t format = 0, count = 0;
  std::vector<std::byte> bytes;
  // A negative result means failure. No colour map is applied on this path.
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
