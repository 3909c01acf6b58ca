// The image encoder: the format list and its strings, saving by extension, failures that leave no
// file, and the GIF, PNG and Targa writers read back by Qt and by ImageMagick.
#include <gtest/gtest.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/Resources.h"
#include "platform/imaging/Imaging.h"

namespace fs = std::filesystem;

namespace {

// The process id keeps test runs that overlap apart, and anything left under the same name is
// cleared first. Each test removes its folder at its end, so one that stops at a failed ASSERT
// leaves it behind.
fs::path TempFolder(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("vl_imaging_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Borrows the image's pixels, so the image must outlive the view. An image with alpha has to be
// Format_ARGB32_Premultiplied, since the encoders read its colours as premultiplied.
imaging::ImageView View(const QImage& image) {
  return {image.width(), image.height(), static_cast<int>(image.bytesPerLine()), image.constBits(), image.hasAlphaChannel()};
}

/// A picture like a slide's: a gradient, flat shapes, a diagonal and text.
QImage SlideLike(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient g(0, 0, w, h);
  g.setColorAt(0, QColor(30, 60, 160));
  g.setColorAt(1, QColor(240, 200, 80));
  p.fillRect(image.rect(), g);
  // Smoothed edges over a gradient give far more than 256 colours at the larger sizes, which
  // drives the GIF writer into median cut.
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(200, 30, 30));
  p.drawEllipse(QRectF(w * 0.1, h * 0.1, w * 0.3, h * 0.4));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(w * 0.5, h * 0.5, w * 0.4, h * 0.3));
  p.setPen(QPen(Qt::black, 3));
  p.drawLine(QPointF(0, h), QPointF(w, 0));
  QFont font("Liberation Sans");
  // The floor of 8 keeps the font size valid for pictures only a few pixels high, where h / 10 is
  // 0.
  font.setPixelSize(std::max(8, h / 10));
  p.setFont(font);
  p.drawText(QRectF(0, 0, w, h), Qt::AlignCenter, "Quarterly results");
  return image;
}

// The mean absolute difference per channel, with alpha dropped: a single pixel off by 3 in one
// channel gives 3 / 3 = 1.0. Pictures of different size give 1e9, which fails every bound used
// here.
double MeanDifference(const QImage& a, const QImage& b) {
  const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
  if (x.size() != y.size()) return 1e9;
  double sum = 0;
  for (int r = 0; r < x.height(); ++r)
    for (int c = 0; c < x.width(); ++c) {
      const QRgb p = x.pixel(c, r), q = y.pixel(c, r);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  return sum / (3.0 * x.width() * x.height());
}

// Returns what the command printed. The exit status is not passed on, so callers judge by the
// output, which is empty when the shell cannot be started.
std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
  }
  return out;
}

bool HaveImageMagick() { return !Shell("command -v identify").empty() && fs::exists("/usr/bin/identify"); }

// Narrows each UTF-16 unit to one char, which is right as long as the text is ASCII.
std::string Utf8(const std::u16string& s) { return std::string(s.begin(), s.end()); }

}  // namespace

// Needs a Qt build that can write every listed format: a missing image plugin shortens Formats()
// and stops the test at the size check.
TEST(ImagingFormats, ThirteenInListOrderWithTheirStrings) {
  const auto& formats = imaging::Formats();
  const std::vector<std::uint32_t> order = {5640, 5642, 5648, 5644, 5666, 5664, 5650, 5656, 5658, 5646, 5662, 5654, 5652};
  ASSERT_EQ(formats.size(), order.size());
  std::string filter;
  for (std::size_t i = 0; i < formats.size(); ++i) {
    EXPECT_EQ(formats[i].stringId, order[i]);
    const auto text = base::LoadString(formats[i].stringId);
    ASSERT_TRUE(text) << formats[i].stringId;
    const std::string s = Utf8(*text);
    filter += s + "|";
    // "display name|*.ext;*.ext2": the extensions of the string are those the encoder accepts.
    const auto bar = s.find('|');
    ASSERT_NE(bar, std::string::npos) << s;
    EXPECT_GT(bar, 0u);
    std::vector<std::string> listed;
    // Splits the patterns at the semicolons. For "Name|*.a;*.b" the bar is at 4, so the first pass
    // takes "*.a" from 5 to 8 and the second "*.b" from 9 to the end at 12; dropping the star
    // leaves ".a" and ".b".
    for (std::size_t at = bar + 1; at < s.size();) {
      const auto semi = std::min(s.find(';', at), s.size());
      const std::string pattern = s.substr(at, semi - at);
      ASSERT_EQ(pattern.rfind("*.", 0), 0u) << s;
      listed.push_back(pattern.substr(1));
      at = semi + 1;
    }
    EXPECT_LE(listed.size(), 4u);
    // Compares the order too, so the string and the encoder agree on the first, default extension.
    EXPECT_EQ(listed, formats[i].extensions) << s;
  }
  EXPECT_EQ(formats[imaging::PreselectedFormat()].stringId, 5648u);
  EXPECT_EQ(formats[imaging::PreselectedFormat()].extensions.front(), ".jpg");
  // Every string already carries its own bar in filter, so one more makes the closing pair.
  EXPECT_EQ(Utf8(imaging::FilterString()), filter + "|");
  EXPECT_EQ(Utf8(imaging::FilterBstr().Text()), filter + "|");
}

TEST(ImagingFormats, ExtensionsCompareWithoutCase) {
  for (const char* ext : {".JPG", "jpeg", ".Png", ".GIF", ".TiFf", ".tga"}) EXPECT_TRUE(imaging::FormatForExtension(ext)) << ext;
  // ".pngx" and ".jp" show that the whole extension has to match, not a beginning of it.
  for (const char* ext : {"", ".", ".ico", ".emf", ".pngx", ".jp"}) EXPECT_FALSE(imaging::FormatForExtension(ext)) << ext;
}

TEST(ImagingSave, EveryExtensionOfEveryFormatIsWritten) {
  const fs::path dir = TempFolder("all");
  const QImage picture = SlideLike(40, 30);
  for (const auto& format : imaging::Formats())
    for (const std::string& ext : format.extensions)
      for (const bool upper : {false, true}) {
        std::string e = ext;
        if (upper)
          for (char& c : e) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The "U" keeps the two spellings apart where the file system ignores case: picture.jpg
        // and pictureU.JPG.
        const fs::path file = dir / ("picture" + std::string(upper ? "U" : "") + e);
        const auto r = imaging::Save(View(picture), file);
        EXPECT_TRUE(r.ok()) << file << ": " << r.reason;
        EXPECT_GT(fs::file_size(file), 0u) << file;
      }
  // Nothing but the written files: no temporary file is left beside them.
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++count;
  // Each extension was saved in lower and upper case, so the 21 extensions of the full list make
  // 42 files.
  std::size_t expected = 0;
  for (const auto& format : imaging::Formats()) expected += 2 * format.extensions.size();
  EXPECT_EQ(count, expected);
  fs::remove_all(dir);
}

TEST(ImagingSave, FailuresAnswerNegativeWithAReasonAndWriteNothing) {
  const fs::path dir = TempFolder("fail");
  const QImage picture = SlideLike(20, 10);
  struct Case {
    fs::path path;
    bool emptyPicture;
  };
  // The cases stop Save at different steps: an unknown extension, none at all and an empty path
  // fail before encoding, the missing folder fails when the file is opened, and the empty picture
  // fails inside Encode.
  for (const Case& c : {Case{dir / "slide.ico", false}, Case{dir / "slide", false}, Case{fs::path(), false},
                        Case{dir / "missing" / "slide.png", false}, Case{dir / "empty.png", true}}) {
    const auto r = c.emptyPicture ? imaging::Save(imaging::ImageView{}, c.path) : imaging::Save(View(picture), c.path);
    EXPECT_LT(r.hr, 0) << c.path;
    EXPECT_FALSE(r.reason.empty()) << c.path;
    // The empty path is left out of the existence check because it names no file.
    EXPECT_FALSE(!c.path.empty() && fs::exists(c.path)) << c.path;
  }

  // A folder that cannot be written: the old file stays as it was, and no temporary file appears.
  if (::geteuid() != 0) {
    // Runs only for ordinary users, as root may write whatever the mode says. Mode 0555 keeps the
    // save from creating its temporary file in the folder; the mode is set back afterwards so that
    // remove_all can delete the contents.
    const fs::path locked = dir / "locked";
    fs::create_directories(locked);
    { std::ofstream(locked / "slide.png") << "previous"; }
    ::chmod(locked.c_str(), 0555);
    const auto r = imaging::Save(View(picture), locked / "slide.png");
    EXPECT_LT(r.hr, 0);
    ::chmod(locked.c_str(), 0755);
    std::ifstream in(locked / "slide.png");
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "previous");
    // One entry means the old file alone, with no temporary beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(locked), fs::directory_iterator()), 1);
  }
  fs::remove_all(dir);
}

TEST(ImagingGif, FewColoursAreExactAndManyStayClose) {
  // A flat picture of a few colours comes back pixel for pixel.
  QImage flat(37, 23, QImage::Format_RGB32);
  flat.fill(QColor(10, 20, 30));
  // The temporary painter is destroyed at the end of this statement, so painting is finished
  // before the pixels are read. The two colours fit an exact palette, hence the expected
  // difference of 0.
  QPainter(&flat).fillRect(5, 5, 20, 10, QColor(250, 128, 3));
  QImage back;
  const auto bytes = imaging::EncodeGif(View(flat));
  ASSERT_TRUE(back.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), "GIF"));
  EXPECT_EQ(MeanDifference(back, flat), 0.0);

  // Thousands of colours: the median-cut palette keeps them close. Large and small sizes exercise
  // the code-table resets and the shortest stream.
  for (QSize size : {QSize(1000, 750), QSize(1, 1), QSize(3000, 7)}) {
    // The single pixel gives the shortest stream: a clear code, one index and the end code, 27
    // bits in 4 bytes. The 750000 pixels of the first size are there to fill the code table.
    const QImage rich = SlideLike(size.width(), size.height());
    const auto data = imaging::EncodeGif(View(rich));
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(reinterpret_cast<const uchar*>(data.data()), static_cast<int>(data.size()), "GIF"))
        << size.width();
    EXPECT_EQ(decoded.size(), rich.size());
    EXPECT_LT(MeanDifference(decoded, rich), 4.0) << size.width();
  }

  // Transparent parts are written over white.
  QImage clear(8, 8, QImage::Format_ARGB32_Premultiplied);
  clear.fill(Qt::transparent);
  const auto c = imaging::EncodeGif(View(clear));
  QImage white;
  ASSERT_TRUE(white.loadFromData(reinterpret_cast<const uchar*>(c.data()), static_cast<int>(c.size()), "GIF"));
  // The mask drops the alpha byte, so only the colour is compared.
  EXPECT_EQ(white.pixel(3, 3) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(ImagingPng, PixelsComeBackExactly) {
  // Opaque pictures as RGB, pictures with alpha as straight RGBA; the smallest picture, a slide's
  // size, and rows with padding after their pixels.
  QImage translucent(333, 7, QImage::Format_ARGB32_Premultiplied);
  translucent.fill(Qt::transparent);
  {
    // The inner scope ends the painter before the image is viewed and encoded.
    QPainter p(&translucent);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(10, 0, 200, 7, QColor(200, 40, 90, 128));
    p.setBrush(QColor(20, 200, 60, 37));
    p.drawEllipse(QRectF(50, -3, 250, 12));
  }
  std::vector<uchar> rows;
  const QImage slide = SlideLike(23, 9);
  // Each row has 92 bytes of pixels and 12 of padding, 104 in all. An encoder that stepped by
  // width * 4 instead of the stride would read the 0xEE filler as pixels.
  const int stride = 23 * 4 + 12;
  rows.assign(std::size_t(stride) * 9, 0xEE);
  for (int y = 0; y < 9; ++y) std::memcpy(rows.data() + y * stride, slide.constScanLine(y), 23 * 4);
  struct Case {
    const char* name;
    QImage expected;
    imaging::ImageView view;
  };
  // Noise does not compress: its stream spans several chunks.
  QImage noise(700, 500, QImage::Format_ARGB32_Premultiplied);
  std::uint32_t seed = 12345;
  for (int y = 0; y < noise.height(); ++y)
    for (int x = 0; x < noise.width(); ++x) {
      // Unsigned arithmetic wraps by definition, and the seed is fixed, so every run encodes the
      // same noise.
      seed = seed * 1664525u + 1013904223u;
      // Alpha is forced to 255, so premultiplying changes nothing, yet the format still has an
      // alpha channel and the picture takes the RGBA path.
      noise.setPixel(x, y, qPremultiply(seed | 0xFF000000u));
    }
  const QImage one = SlideLike(1, 1), large = SlideLike(1920, 1080);
  for (const Case& c : {Case{"1x1", one, View(one)}, Case{"1920x1080", large, View(large)}, Case{"noise", noise, View(noise)},
                        Case{"translucent", translucent, View(translucent)},
                        Case{"padded", slide, imaging::ImageView{23, 9, stride, rows.data(), false}}}) {
    const auto bytes = imaging::Encode(c.view, "png");
    ASSERT_TRUE(bytes) << c.name;
    QImage back;
    ASSERT_TRUE(back.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size()), "PNG"))
        << c.name;
    ASSERT_EQ(back.size(), c.expected.size()) << c.name;
    // Noise is fully opaque and must still come back with an alpha channel: the channel follows
    // the view's flag, not the pixel values.
    EXPECT_EQ(back.hasAlphaChannel(), c.view.hasAlpha) << c.name;
    EXPECT_EQ(back.dotsPerMeterX(), 3780) << c.name;
    // Both sides are brought to straight alpha, the form the file stores.
    const QImage want = c.expected.convertToFormat(QImage::Format_ARGB32), got = back.convertToFormat(QImage::Format_ARGB32);
    // Straight colour of a translucent pixel is a rounded quotient: within one step; alpha exact.
    long differing = 0;
    for (int y = 0; y < want.height(); ++y)
      for (int x = 0; x < want.width(); ++x) {
        const QRgb a = want.pixel(x, y), b = got.pixel(x, y);
        // Each pixel adds 0 or 1. The tolerance of one step is for translucent pixels; an opaque
        // one counts as different at the slightest change.
        differing += qAlpha(a) != qAlpha(b) || std::abs(qRed(a) - qRed(b)) > 1 || std::abs(qGreen(a) - qGreen(b)) > 1 ||
                     std::abs(qBlue(a) - qBlue(b)) > 1 || (qAlpha(a) == 255 && a != b);
      }
    EXPECT_EQ(differing, 0) << c.name;
  }
}

TEST(ImagingOracle, ImageMagickReadsGifAndTargaAsWritten) {
  if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick (package imagemagick) is not installed";
  const fs::path dir = TempFolder("magick");
  const QImage picture = SlideLike(321, 123);
  for (const char* ext : {".gif", ".tga"}) {
    const fs::path file = dir / (std::string("p") + ext);
    ASSERT_TRUE(imaging::Save(View(picture), file).ok());
    // The format string prints the type, width and height with no newline, so the output can be
    // compared whole.
    const std::string id = Shell("identify -format '%m %w %h' '" + file.string() + "'");
    EXPECT_EQ(id, std::string(ext == std::string(".gif") ? "GIF" : "TGA") + " 321 123") << ext;
    // Keeping the source extension in the name gives back.gif.png and back.tga.png, so the second
    // conversion does not overwrite the first.
    const fs::path png = dir / (std::string("back") + ext + ".png");
    Shell("convert '" + file.string() + "' '" + png.string() + "'");
    QImage back(QString::fromStdString(png.string()));
    ASSERT_FALSE(back.isNull()) << ext;
    // GIF may lose colour to its palette. Targa stores every pixel, so its bound is close to none:
    // over 321 x 123 x 3 = 118449 channel values, 0.01 allows a total difference of about 1184.
    EXPECT_LT(MeanDifference(back, picture), ext == std::string(".gif") ? 4.0 : 0.01) << ext;
  }
  fs::remove_all(dir);
}
