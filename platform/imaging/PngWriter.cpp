// The PNG writer: 8 bits a channel, RGB for opaque pictures and RGBA (straight alpha) for pictures
// with alpha. Every row is filtered by "up" (its difference from the row above, which turns the
// flat areas and gradients of a slide into runs of zeros) and deflated at a fast level: a slide at
// 1920 x 1080 is written in about a quarter of the time of Qt's writer, whose adaptive filters and
// default level cost more than the rendering, for a file about a third larger.
#include <QRgb>
#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "platform/imaging/Imaging.h"

namespace imaging {
namespace {

constexpr int kLevel = 2;
constexpr std::size_t kChunk = std::size_t{1} << 20;  // the largest IDAT chunk written
constexpr std::uint32_t kDotsPerMeter = 3780;          // 96 dots per inch, as Qt's writer records

void Put32(std::vector<std::byte>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::byte>((v >> shift) & 0xFF));
}

void PutChunk(std::vector<std::byte>& out, const char type[4], const std::byte* data, std::size_t size) {
  Put32(out, static_cast<std::uint32_t>(size));
  const std::size_t start = out.size();
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::byte>(type[i]));
  out.insert(out.end(), data, data + size);
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(out.data() + start), static_cast<uInt>(size + 4));
  Put32(out, static_cast<std::uint32_t>(crc));
}

/// Deflate's output, cut into IDAT chunks as it grows.
class IdatSink {
 public:
  explicit IdatSink(std::vector<std::byte>& out) : out_(out) {}

  /// Compresses `size` bytes (or finishes the stream); false when zlib fails.
  bool Feed(z_stream& z, const std::uint8_t* data, std::size_t size, int flush) {
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    for (;;) {
      if (pending_.size() - used_ < 4096) {
        Flush();
        if (pending_.empty()) pending_.resize(kChunk);
      }
      z.next_out = reinterpret_cast<Bytef*>(pending_.data() + used_);
      z.avail_out = static_cast<uInt>(pending_.size() - used_);
      const int rc = deflate(&z, flush);
      used_ = pending_.size() - z.avail_out;
      if (rc == Z_STREAM_END) {
        Flush();
        return true;
      }
      const bool allTaken = flush == Z_NO_FLUSH && z.avail_in == 0;
      if (rc == Z_BUF_ERROR) return allTaken;  // no progress was possible
      if (rc != Z_OK) return false;
      if (allTaken) return true;
    }
  }

 private:
  void Flush() {
    if (used_ == 0) return;
    PutChunk(out_, "IDAT", pending_.data(), used_);
    used_ = 0;
  }

  std::vector<std::byte>& out_;
  std::vector<std::byte> pending_;
  std::size_t used_ = 0;
};

}  // namespace

std::vector<std::byte> EncodePng(const ImageView& image) {
  std::vector<std::byte> out;
  if (!image.bits || image.width <= 0 || image.height <= 0 || image.stride < image.width * 4) return out;
  const int channels = image.hasAlpha ? 4 : 3;
  const std::size_t rowBytes = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(channels);

  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (std::uint8_t b : kSignature) out.push_back(static_cast<std::byte>(b));
  std::vector<std::byte> header;
  Put32(header, static_cast<std::uint32_t>(image.width));
  Put32(header, static_cast<std::uint32_t>(image.height));
  header.insert(header.end(), {std::byte{8}, std::byte(image.hasAlpha ? 6 : 2), std::byte{0}, std::byte{0}, std::byte{0}});
  PutChunk(out, "IHDR", header.data(), header.size());
  std::vector<std::byte> phys;
  Put32(phys, kDotsPerMeter);
  Put32(phys, kDotsPerMeter);
  phys.push_back(std::byte{1});  // the unit is the metre
  PutChunk(out, "pHYs", phys.data(), phys.size());

  z_stream z{};
  if (deflateInit(&z, kLevel) != Z_OK) return {};
  IdatSink sink(out);
  // The row above and this row as the file's samples; the filtered row behind its filter byte.
  std::vector<std::uint8_t> above(rowBytes, 0), current(rowBytes), filtered(rowBytes + 1);
  filtered[0] = 2;  // "up"; the first row's "above" is zeros, as the format defines
  bool ok = true;
  for (int y = 0; y < image.height && ok; ++y) {
    const std::uint8_t* src = image.bits + static_cast<std::ptrdiff_t>(y) * image.stride;
    std::uint8_t* row = current.data();
    if (image.hasAlpha) {
      for (int x = 0; x < image.width; ++x, src += 4, row += 4) {
        QRgb p;
        std::memcpy(&p, src, 4);
        p = qUnpremultiply(p);
        row[0] = static_cast<std::uint8_t>(qRed(p));
        row[1] = static_cast<std::uint8_t>(qGreen(p));
        row[2] = static_cast<std::uint8_t>(qBlue(p));
        row[3] = static_cast<std::uint8_t>(qAlpha(p));
      }
    } else {
      for (int x = 0; x < image.width; ++x, src += 4, row += 3) {
        row[0] = src[2];
        row[1] = src[1];
        row[2] = src[0];
      }
    }
    const std::uint8_t* a = above.data();
    const std::uint8_t* c = current.data();
    std::uint8_t* f = filtered.data() + 1;
    for (std::size_t i = 0; i < rowBytes; ++i) f[i] = static_cast<std::uint8_t>(c[i] - a[i]);
    ok = sink.Feed(z, filtered.data(), filtered.size(), Z_NO_FLUSH);
    above.swap(current);
  }
  ok = ok && sink.Feed(z, nullptr, 0, Z_FINISH);
  deflateEnd(&z);
  if (!ok) return {};
  PutChunk(out, "IEND", nullptr, 0);
  return out;
}

}  // namespace imaging
