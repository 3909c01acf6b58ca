/*
 * Holds an image in a QImage and offers it as either 32-bit pixels or 8-bit indices with a colour
 * table. Creation and decoding bring images into one of these two kinds, and the pixel, index and
 * row calls check the kind before they touch anything. The reserved bytes of a colour table live
 * in a separate array that runs parallel to it. A count of painters on the implementation decides
 * whether a copy may share pixels. Failures give a null bitmap, false, zero or an error code
 * rather than an exception.
 */
#include "platform/gfx/Bitmap.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include "platform/imaging/Imaging.h"

#include "platform/gfx/qt/Internal.h"

namespace gfx {
namespace {

constexpr int kMaxSide = 32767;
// 96 / 0.0254 is 3779.5, rounded up. Read back as 3780 * 0.0254 = 96.012, it rounds to 96 again.
constexpr int kDotsPerMeter96 = 3780;  // 96 pixels per inch

void SetResolution(QImage& image) {
  image.setDotsPerMeterX(kDotsPerMeter96);
  image.setDotsPerMeterY(kDotsPerMeter96);
}

// The two formats SetPixel and Rows work on. A null image has neither, so both refuse it without a
// test of their own.
bool Is32Bit(const QImage& image) {
  return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied;
}

}  // namespace

// The implementation exists even for a null bitmap, so the accessors can use impl_ without
// checking it.
Bitmap::Bitmap() : impl_(std::make_unique<Impl>()) {}

Bitmap::Bitmap(int width, int height) : Bitmap() {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return;
  impl_->image = QImage(width, height, QImage::Format_RGB32);
  if (impl_->image.isNull()) return;  // out of memory
  // The top byte must be 0xFF in this format, so black is not plain zero.
  impl_->image.fill(0xFF000000u);
  SetResolution(impl_->image);
}

Bitmap::~Bitmap() = default;

Bitmap::Bitmap(const Bitmap& o) : impl_(std::make_unique<Impl>()) {
  // A bitmap being drawn into is copied deeply: shared pixels would change under the copy.
  impl_->image = o.impl_->painters > 0 ? o.impl_->image.copy() : o.impl_->image;
  impl_->reserved = o.impl_->reserved;
}

// Builds the copy first and then swaps image and reserved bytes in. The painters count stays where
// it is, because it belongs to the device contexts open on this object and not to its pixels.
Bitmap& Bitmap::operator=(const Bitmap& o) {
  if (this != &o) {
    Bitmap copy(o);
    std::swap(impl_->image, copy.impl_->image);
    std::swap(impl_->reserved, copy.impl_->reserved);
  }
  return *this;
}

// The source receives the fresh implementation in exchange and is left as a usable null bitmap.
Bitmap::Bitmap(Bitmap&& o) noexcept : impl_(std::make_unique<Impl>()) { std::swap(impl_, o.impl_); }
// A swap: the source ends up with what this bitmap held before, not with a null bitmap.
Bitmap& Bitmap::operator=(Bitmap&& o) noexcept {
  std::swap(impl_, o.impl_);
  return *this;
}

Bitmap Bitmap::Indexed(int width, int height, std::span<const COLORREF> colors) {
  Bitmap out;
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || colors.empty() || colors.size() > 256)
    return out;
  QImage image(width, height, QImage::Format_Indexed8);
  if (image.isNull()) return out;
  QList<QRgb> table;
  for (COLORREF c : colors) table << qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
  image.setColorTable(table);
  image.fill(0);
  SetResolution(image);
  out.impl_->image = std::move(image);
  // One byte for each table entry. The colour-table calls use the same index for both, so the two
  // sizes must agree.
  out.impl_->reserved.assign(colors.size(), 0);
  return out;
}

Bitmap Bitmap::Decode(std::span<const std::byte> bytes) {
  Bitmap out;
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return out;
  // fromRawData does not copy, so the caller's bytes must stay in place until the read below has
  // finished.
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  QImage image = reader.read();  // the reader refuses sizes beyond its allocation limit
  if (image.isNull() || image.width() > kMaxSide || image.height() > kMaxSide) return out;
  if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono ||
      image.format() == QImage::Format_MonoLSB) {
    // One-bit images are widened to eight bits, so that IsIndexed and the index calls have a
    // single indexed format to deal with.
    image = image.convertToFormat(QImage::Format_Indexed8);
    out.impl_->reserved.assign(static_cast<std::size_t>(image.colorCount()), 0);
  } else {
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  }
  out.impl_->image = std::move(image);
  return out;
}

bool Bitmap::IsNull() const { return impl_->image.isNull(); }
int Bitmap::Width() const { return impl_->image.width(); }
int Bitmap::Height() const { return impl_->image.height(); }
bool Bitmap::IsIndexed() const { return impl_->image.format() == QImage::Format_Indexed8; }

COLORREF Bitmap::GetPixel(int x, int y) const {
  if (!impl_->image.valid(x, y)) return CLR_INVALID;
  return detail::FromQRgb(impl_->image.pixel(x, y));
}

bool Bitmap::SetPixel(int x, int y, COLORREF c) {
  if (!impl_->image.valid(x, y) || !Is32Bit(impl_->image)) return false;
  impl_->image.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
  return true;
}

int Bitmap::GetPixelIndex(int x, int y) const {
  if (!IsIndexed() || !impl_->image.valid(x, y)) return -1;
  return impl_->image.pixelIndex(x, y);
}

bool Bitmap::SetPixelIndex(int x, int y, int index) {
  if (!IsIndexed() || !impl_->image.valid(x, y) || index < 0 || index >= impl_->image.colorCount()) return false;
  // For an indexed image QImage::setPixel takes a table index, not a colour, and the index was
  // checked against the table above.
  impl_->image.setPixel(x, y, static_cast<uint>(index));
  return true;
}

int Bitmap::ColorCount() const { return IsIndexed() ? impl_->image.colorCount() : 0; }

// Clips the range to both the table and the output: with 256 entries, start 250 and room for 16, n
// is 6.
int Bitmap::GetColorTable(int start, std::span<RGBQUAD> out) const {
  const int count = ColorCount();
  if (start < 0 || start >= count) return 0;
  const int n = std::min<int>(count - start, static_cast<int>(out.size()));
  for (int i = 0; i < n; ++i) {
    const QRgb c = impl_->image.color(start + i);
    out[static_cast<std::size_t>(i)] = RGBQUAD{static_cast<std::uint8_t>(qBlue(c)), static_cast<std::uint8_t>(qGreen(c)),
                                               static_cast<std::uint8_t>(qRed(c)),
                                               impl_->reserved[static_cast<std::size_t>(start + i)]};
  }
  return n;
}

int Bitmap::SetColorTable(int start, std::span<const RGBQUAD> entries) {
  const int count = ColorCount();
  if (start < 0 || start >= count) return 0;
  const int n = std::min<int>(count - start, static_cast<int>(entries.size()));
  for (int i = 0; i < n; ++i) {
    const RGBQUAD& q = entries[static_cast<std::size_t>(i)];
    // QRgb uses its top byte for alpha, so the reserved byte cannot travel in it and is stored
    // separately.
    impl_->image.setColor(start + i, qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue));
    impl_->reserved[static_cast<std::size_t>(start + i)] = q.rgbReserved;
  }
  return n;
}

bool Bitmap::SetColorTableEntry(int index, COLORREF c) {
  if (index < 0 || index >= ColorCount()) return false;
  impl_->image.setColor(index, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
  return true;
}

Bitmap Bitmap::ToRgb32() const {
  Bitmap out;
  if (IsNull()) return out;
  out.impl_->image = impl_->image.convertToFormat(QImage::Format_RGB32);
  return out;
}

PixelRows Bitmap::Rows() {
  if (!Is32Bit(impl_->image)) return {};
  return PixelRows{impl_->image.width(), impl_->image.height(), static_cast<int>(impl_->image.bytesPerLine()),
                   impl_->image.bits()};
}

HRESULT Bitmap::Save(const std::filesystem::path& path) const {
  if (IsNull()) return E_UNEXPECTED;
  if (imaging::FormatForExtension(path.extension().string())) {
    // The formats of the image exports go through the one encoder.
    QImage image = impl_->image.convertToFormat(impl_->image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                                : QImage::Format_RGB32);
    return imaging::Save({image.width(), image.height(), static_cast<int>(image.bytesPerLine()), image.constBits(),
                          image.hasAlphaChannel()},
                         path)
        .hr;
  }
  std::string ext = path.extension().string();
  // The extension includes its dot, so anything shorter than two characters names no type. ".PNG"
  // becomes "png" below.
  if (ext.size() < 2) return E_INVALIDARG;
  QByteArray format = QByteArray::fromStdString(ext.substr(1)).toLower();
  if (!QImageWriter::supportedImageFormats().contains(format)) return E_INVALIDARG;
  QSaveFile file(QString::fromStdString(path.string()));
  if (!file.open(QIODevice::WriteOnly)) return STG_E_ACCESSDENIED;
  QImageWriter writer(&file, format);
  const QImage& image = impl_->image;
  const bool written = writer.write(image.hasAlphaChannel() && (format == "jpg" || format == "jpeg" || format == "bmp")
                                        ? image.convertToFormat(QImage::Format_RGB32)
                                        : image);
  if (!written) {
    // Drops the temporary file, so a half-written image does not replace the target.
    file.cancelWriting();
    return E_FAIL;
  }
  return file.commit() ? S_OK : STG_E_MEDIUMFULL;
}

}  // namespace gfx
