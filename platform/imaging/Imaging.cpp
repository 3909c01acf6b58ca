/*
 * Turns a 32-bit picture into the bytes of an image file and saves them under the format the
 * path's extension names. Save looks the extension up, has Encode build the whole file in memory,
 * and then hands the bytes to QSaveFile. Encode sends GIF, PNG and Targa to this library's own
 * writers; the other codecs go through QImageWriter, after transparency is flattened and colours
 * reduced where the format calls for it. The format list is filtered once, on first use, and
 * lookup, preselection and filter string all read that one list, so they agree.
 */
#include "platform/imaging/Imaging.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <QString>
#include <algorithm>
#include <cctype>

#include "platform/base/Resources.h"

namespace imaging {
namespace {

constexpr int kJpegQuality = 90;

struct Candidate {
  std::uint32_t stringId;
  const char* codec;
  // Must be lower case with the dot: FormatForExtension lowers the text it is asked about, not
  // these entries.
  std::vector<std::string> extensions;
};

/// The list as the image export page shows it. Every writer here writes any size from 1 to 10 000
/// pixels; formats with a smaller cap (ICO, ICNS) are not offered.
const std::vector<Candidate>& Candidates() {
  static const std::vector<Candidate> list = {
      {5640, "gif", {".gif"}},
      {5642, "png", {".png"}},
      {5648, "jpeg", {".jpg", ".jpeg", ".jpe", ".jfif"}},
      {5644, "bmp", {".bmp", ".dib"}},
      {5666, "tiff", {".tif", ".tiff"}},
      {5664, "webp", {".webp"}},
      {5650, "ppm", {".ppm"}},
      {5656, "pgm", {".pgm"}},
      {5658, "pbm", {".pbm"}},
      {5646, "xpm", {".xpm"}},
      {5662, "xbm", {".xbm"}},
      {5654, "wbmp", {".wbmp"}},
      {5652, "tga", {".tga", ".icb", ".vda", ".vst"}},
  };
  return list;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char matters because std::tolower is undefined for negative values, which
  // bytes above 127 have where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool Writable(const std::string& codec) {
  if (codec == "gif" || codec == "tga") return true;
  return QImageWriter::supportedImageFormats().contains(QByteArray::fromStdString(codec));
}

// A row needs four bytes a pixel, so a picture 10 wide needs a stride of at least 40; padding
// after the pixels is fine, a negative stride is refused.
bool Valid(const ImageView& image) {
  return image.bits && image.width > 0 && image.height > 0 && image.stride >= image.width * 4;
}

// Copies no pixels: the QImage reads the caller's rows, so it must not outlive them.
QImage Wrap(const ImageView& image) {
  return QImage(image.bits, image.width, image.height, image.stride,
                image.hasAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

}  // namespace

const std::vector<Format>& Formats() {
  static const std::vector<Format> formats = [] {
    std::vector<Format> out;
    for (const Candidate& c : Candidates())
      if (Writable(c.codec)) out.push_back({c.stringId, c.codec, c.extensions});
    return out;
  }();
  return formats;
}

std::size_t PreselectedFormat() {
  const auto& f = Formats();
  for (std::size_t i = 0; i < f.size(); ++i)
    if (f[i].stringId == 5648) return i;
  // Without a JPEG writer this is index 0, which exists because GIF heads the list and needs no Qt
  // plugin.
  return 0;
}

// "PNG" becomes "png" and then ".png" before the search. An empty extension gets no dot and
// matches nothing.
std::optional<Format> FormatForExtension(std::string_view extension) {
  std::string ext = Lower(extension);
  if (!ext.empty() && ext[0] != '.') ext.insert(ext.begin(), '.');
  for (const Format& f : Formats())
    if (std::find(f.extensions.begin(), f.extensions.end(), ext) != f.extensions.end()) return f;
  return std::nullopt;
}

std::u16string FilterString() {
  std::u16string out;
  for (const Format& f : Formats()) {
    std::u16string entry = base::LoadStringOrEmpty(f.stringId);
    // An empty entry would leave two bars in a row, which is how the filter ends.
    if (entry.empty()) continue;
    out += entry;
    out += u'|';
  }
  out += u'|';
  return out;
}

BSTR FilterBstr() {
  const std::u16string s = FilterString();
  return SysAllocString(s.c_str());
}

std::optional<std::vector<std::byte>> Encode(const ImageView& image, std::string_view codec, std::string* reason) {
  auto fail = [&](std::string why) -> std::optional<std::vector<std::byte>> {
    if (reason) *reason = std::move(why);
    return std::nullopt;
  };
  if (!Valid(image)) return fail("the picture is empty");
  const std::string name = Lower(codec);
  if (name == "gif") return EncodeGif(image);
  if (name == "tga") return EncodeTga(image);
  if (name == "png") {
    auto png = EncodePng(image);
    if (png.empty()) return fail("the PNG stream could not be compressed");
    return png;
  }
  if (!Writable(name)) return fail("no writer for the format " + name);
  QImage picture = Wrap(image);
  const bool opaqueFormat = name == "jpeg" || name == "bmp" || name == "ppm" || name == "pgm" ||
                            name == "pbm" || name == "xbm" || name == "wbmp";
  if (image.hasAlpha && opaqueFormat) {
    // Transparent parts over white, as they look on a page.
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    for (int y = 0; y < picture.height(); ++y) {
      const QRgb* src = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
      QRgb* dst = reinterpret_cast<QRgb*>(flat.scanLine(y));
      for (int x = 0; x < picture.width(); ++x) {
        // Premultiplied colour over white is colour plus 255 - alpha: red 64 at alpha 128 gives 64
        // + 127 = 191. The sum stays within a byte as long as no channel exceeds its alpha.
        const QRgb s = src[x];
        const int a = qAlpha(s), k = 255 - a;
        dst[x] = qRgb(qRed(s) + k, qGreen(s) + k, qBlue(s) + k);
      }
    }
    picture = std::move(flat);
  } else {
    picture = picture.copy();  // detached from the caller's rows
  }
  // Alpha is gone by now, so the rows are RGB32 whichever branch ran and can be read as QRgb.
  if (name == "pgm") {
    // The plain luminance weights (Qt's own conversion goes through linear light).
    QImage grey(picture.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < picture.height(); ++y) {
      const QRgb* src = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
      uchar* dst = grey.scanLine(y);
      for (int x = 0; x < picture.width(); ++x) dst[x] = static_cast<uchar>(qGray(src[x]));
    }
    picture = std::move(grey);
  }
  // Thresholding makes each pixel plain black or white, with no dither pattern.
  if (name == "pbm" || name == "xbm" || name == "wbmp")
    picture = picture.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::ThresholdDither);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, QByteArray::fromStdString(name));
  if (name == "jpeg") writer.setQuality(kJpegQuality);
  if (name == "webp") writer.setQuality(100);
  if (name == "tiff") writer.setCompression(1);  // LZW
  if (!writer.write(picture)) return fail(writer.errorString().toStdString());
  std::vector<std::byte> out(static_cast<std::size_t>(bytes.size()));
  std::copy_n(reinterpret_cast<const std::byte*>(bytes.constData()), out.size(), out.data());
  return out;
}

SaveResult Save(const ImageView& image, const std::filesystem::path& path) {
  if (path.empty()) return {E_INVALIDARG, "no file name"};
  const auto format = FormatForExtension(path.extension().string());
  if (!format) return {E_INVALIDARG, "the extension \"" + path.extension().string() + "\" names no format written here"};
  std::string why;
  // Encoding comes before the file is opened, so a picture that cannot be encoded never touches
  // the disk.
  auto bytes = Encode(image, format->codec, &why);
  if (!bytes) return {E_FAIL, why};
  QSaveFile file(QString::fromStdString(path.string()));
  if (!file.open(QIODevice::WriteOnly))
    return {STG_E_ACCESSDENIED, file.errorString().toStdString()};
  const auto size = static_cast<qint64>(bytes->size());
  if (file.write(reinterpret_cast<const char*>(bytes->data()), size) != size) {
    // Copied before cancelWriting so that the message describes the failed write.
    const std::string message = file.errorString().toStdString();
    file.cancelWriting();
    return {STG_E_MEDIUMFULL, message};
  }
  // The rename onto the target happens here; until then the old file is untouched.
  if (!file.commit()) return {STG_E_MEDIUMFULL, file.errorString().toStdString()};
  return {};
}

}  // namespace imaging
