// The records real files use beyond the common ones: bitmaps with alpha, JPEG and PNG data,
// raster operations and masks, short and glyph-numbered text, WMF regions, old-style bitmaps and
// pattern brushes, text spacing, and ANSI text in the font's character set.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QRawFont>

#include <cstring>

#include "platform/gfx/emf/Player.h"
#include "platform/gfx/emf/tests/MetafileBuilder.h"
#include "platform/gfx/emf/tests/PlayerTestSupport.h"

using namespace gfx::emf;
using emftest::Bytes;
using emftest::Canvas;

namespace {

constexpr gfx::COLORREF kRed = 0x0000FF, kBlue = 0xFF0000, kWhite = 0xFFFFFF;

Bytes Words(std::initializer_list<std::int64_t> values) {
  Bytes b;
  for (std::int64_t v : values) emftest::Put32(b, static_cast<std::uint32_t>(v));
  return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) emftest::Append(out, p);
  return out;
}

// A 32-bit top-down bitmap with colour masks that leave the top byte to alpha.
Bytes MaskedHeader(int width, int height) {
  return Cat({emftest::InfoHeader(width, -height, 32, BI_BITFIELDS), Words({0xFF0000, 0xFF00, 0xFF})});
}

// STRETCHDIBITS of `info` + `bits` (source width x height) onto (0, 0, 100, 100).
Bytes StretchDib(const Bytes& info, const Bytes& bits, int width, int height) {
  const std::int64_t offBmi = 80, offBits = offBmi + std::int64_t(info.size());
  Bytes out = Cat({Words({0, 0, 99, 99, 0, 0, 0, 0, width, height, offBmi, std::int64_t(info.size()), offBits,
                          std::int64_t(bits.size()), 0, 0xCC0020, 100, 100}),
                   info, bits});
  out.resize((out.size() + 3) & ~std::size_t{3});  // records keep to whole 32-bit words
  return out;
}

// A file format's bytes, written by the image writers.
Bytes Encoded(const QImage& image, const char* format) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  Bytes b(static_cast<std::size_t>(data.size()));
  std::memcpy(b.data(), data.constData(), b.size());
  return b;
}

// EXTCREATEFONTINDIRECTW of a 40-pixel Liberation Sans in slot 1.
Bytes FontRecord() {
  Bytes font = Words({1, -40, 0, 0, 0, 400, 0, 0, 0});
  font.resize(4 + 28);
  for (char16_t ch : std::u16string(u"Liberation Sans")) emftest::Put16(font, ch);
  font.resize(4 + 92, std::byte{0});
  return font;
}

emftest::Emf TextStart() {
  emftest::Emf e(1000, 1000);
  e.Raw(emr::EXTCREATEFONTINDIRECTW, FontRecord()).Rec(emr::SELECTOBJECT, {1});
  e.Rec(emr::SETTEXTALIGN, {gfx::TA_LEFT | gfx::TA_BASELINE}).Rec(emr::SETBKMODE, {gfx::TRANSPARENT});
  return e;
}

// EXTTEXTOUTW at (10, 60) of two 16-bit units, with `options`.
Bytes WideText(std::uint16_t a, std::uint16_t b, std::uint32_t options) {
  Bytes t = Words({0, 0, 0, 0, 1, 0, 0, 10, 60, 2, 76, options, 0, 0, 0, 0, 0});
  emftest::Put16(t, a), emftest::Put16(t, b);
  return t;
}

Bytes Render(const Bytes& file, int w = 100, int h = 100) {
  Canvas c(w, h);
  PlayResult r = c.Play(file, {0, 0, w, h});
  EXPECT_TRUE(r.complete) << r.message;
  Bytes px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) emftest::Put32(px, c.At(x, y));
  return px;
}

}  // namespace

TEST(EmfRecords, ThirtyTwoBitBitmapsKeepTheirAlpha) {
  // Left pixel fully transparent (all zero, as icons leave their background), right one opaque red.
  const Bytes info = MaskedHeader(2, 1), bits = Words({0x00000000, 0xFFFF0000});
  // ALPHABLEND with per-pixel alpha.
  Bytes blend = Cat({Words({0, 0, 99, 99, 0, 0, 100, 100, 0x01FF0000, 0, 0}), Words({0x3F800000, 0, 0, 0x3F800000, 0, 0}),
                     Words({0, 0, 108, std::int64_t(info.size()), 108 + std::int64_t(info.size()), 8, 2, 1}), info, bits});
  for (const Bytes& emf : {emftest::Emf(1000, 1000).Raw(emr::ALPHABLEND, blend).Finish(),
                           emftest::Emf(1000, 1000).Raw(emr::STRETCHDIBITS, StretchDib(info, bits, 2, 1)).Finish()}) {
    Canvas c(100, 100);
    PlayResult r = c.Play(emf, {0, 0, 100, 100});
    EXPECT_TRUE(r.complete) << r.message;
    EXPECT_EQ(c.At(25, 50), kWhite);  // no black box
    EXPECT_EQ(c.At(75, 50), kRed);
  }
}

TEST(EmfRecords, JpegAndPngBitmaps) {
  QImage quads(2, 2, QImage::Format_RGB32);
  quads.setPixel(0, 0, qRgb(255, 0, 0)), quads.setPixel(1, 0, qRgb(0, 255, 0));
  quads.setPixel(0, 1, qRgb(0, 0, 255)), quads.setPixel(1, 1, qRgb(255, 255, 255));
  Bytes png = Encoded(quads, "png");
  Canvas c(100, 100);
  PlayResult r = c.Play(
      emftest::Emf(1000, 1000).Raw(emr::STRETCHDIBITS, StretchDib(emftest::InfoHeader(2, 2, 0, BI_PNG), png, 2, 2)).Finish(),
      {0, 0, 100, 100});
  EXPECT_TRUE(r.complete) << r.message;
  EXPECT_TRUE(emftest::Close(c.At(25, 25), kRed));
  EXPECT_TRUE(emftest::Close(c.At(75, 25), 0x00FF00u));
  EXPECT_TRUE(emftest::Close(c.At(25, 75), kBlue));

  QImage red(16, 16, QImage::Format_RGB32);
  red.fill(qRgb(255, 0, 0));
  Canvas j(100, 100);
  r = j.Play(emftest::Emf(1000, 1000)
                 .Raw(emr::STRETCHDIBITS, StretchDib(emftest::InfoHeader(16, 16, 0, BI_JPEG), Encoded(red, "jpeg"), 16, 16))
                 .Finish(),
             {0, 0, 100, 100});
  EXPECT_TRUE(r.complete) << r.message;
  EXPECT_GT(gfx::GetRValue(j.At(50, 50)), 230);
  EXPECT_LT(gfx::GetGValue(j.At(50, 50)), 25);

  // PNG data that is no PNG: the record is left out, the picture plays on.
  Canvas bad(100, 100);
  r = bad.Play(emftest::Emf(1000, 1000)
                   .Raw(emr::STRETCHDIBITS, StretchDib(emftest::InfoHeader(2, 2, 0, BI_PNG), Bytes(64), 2, 2))
                   .Finish(),
               {0, 0, 100, 100});
  EXPECT_TRUE(r.complete);
  EXPECT_EQ(r.skipped, 1u);
}

TEST(EmfRecords, RasterOperationsBeyondTheCommonOnesAndMasks) {
  // BITBLT of one red pixel with "destination and not source": white becomes cyan.
  const Bytes info = emftest::InfoHeader(1, 1, 24), red = emftest::ToBytes({0, 0, 255, 0});
  Bytes blit = Cat({Words({0, 0, 99, 99, 0, 0, 1, 1, 0x00220326, 0, 0}), Words({0x3F800000, 0, 0, 0x3F800000, 0, 0}),
                    Words({0, 0, 100, 40, 140, 4}), info, red});
  Bytes emf = emftest::Emf(1000, 1000)
                  .Rec(emr::SETMAPMODE, {gfx::MM_ANISOTROPIC})
                  .Rec(emr::SETWINDOWEXTEX, {1, 1})
                  .Rec(emr::SETVIEWPORTEXTEX, {100, 100})
                  .Raw(emr::BITBLT, blit)
                  .Finish();
  Canvas c(100, 100);
  PlayResult r = c.Play(emf, {0, 0, 100, 100});
  EXPECT_TRUE(r.complete) << r.message;
  EXPECT_EQ(c.At(50, 50), 0xFFFF00u);

  // MASKBLT of red and blue with the mask 1, 0: the source where the mask is set, the destination
  // kept elsewhere.
  const Bytes srcInfo = emftest::InfoHeader(2, -1, 24), srcBits = emftest::ToBytes({0, 0, 255, 255, 0, 0, 0, 0});
  const Bytes maskInfo = emftest::InfoHeader(2, -1, 1, 0, {0x000000, 0xFFFFFF}), maskBits = emftest::ToBytes({0x80, 0, 0, 0});
  Bytes mask = Cat({Words({0, 0, 99, 99, 0, 0, 2, 1, 0xAACC0020, 0, 0}), Words({0x3F800000, 0, 0, 0x3F800000, 0, 0}),
                    Words({0, 0, 128, 40, 168, 8, 0, 0, 0, 176, 48, 224, 4}), srcInfo, srcBits, maskInfo, maskBits});
  emf = emftest::Emf(1000, 1000)
            .Rec(emr::SETMAPMODE, {gfx::MM_ANISOTROPIC})
            .Rec(emr::SETWINDOWEXTEX, {2, 2})
            .Rec(emr::SETVIEWPORTEXTEX, {100, 100})
            .Raw(emr::MASKBLT, mask)
            .Finish();
  Canvas m(100, 100);
  r = m.Play(emf, {0, 0, 100, 100});
  EXPECT_TRUE(r.complete) << r.message;
  EXPECT_EQ(m.At(25, 25), kRed);
  EXPECT_EQ(m.At(75, 25), kWhite);
  EXPECT_EQ(m.At(25, 75), kWhite);

  // STRETCHBLT with "destination and not source" from a source origin and width near the int range's
  // end (a fuzzing finding: the source column overflowed); the column stays on the bitmap.
  Bytes stretch = Cat({Words({0, 0, 99, 99, 0, 0, 1, 1, 0x00220326, 0x7FFFFFF0, 0}), Words({0x3F800000, 0, 0, 0x3F800000, 0, 0}),
                       Words({0, 0, 108, 40, 148, 4, 0x7FFFFFFF, 1}), info, red});
  emf = emftest::Emf(1000, 1000)
            .Rec(emr::SETMAPMODE, {gfx::MM_ANISOTROPIC})
            .Rec(emr::SETWINDOWEXTEX, {1, 1})
            .Rec(emr::SETVIEWPORTEXTEX, {100, 100})
            .Raw(emr::STRETCHBLT, stretch)
            .Finish();
  Canvas s(100, 100);
  r = s.Play(emf, {0, 0, 100, 100});
  EXPECT_TRUE(r.complete) << r.message;
  EXPECT_EQ(s.At(50, 50), 0xFFFF00u);
}

TEST(EmfRecords, ShortAndGlyphNumberedTextDrawLikeThePlainText) {
  const Bytes plain = Render(TextStart().Raw(emr::EXTTEXTOUTW, WideText('H', 'e', 0)).Finish());
  // SMALLTEXTOUT with eight-bit characters and no rectangle.
  Bytes small = Words({10, 60, 2, 0x300, 1, 0, 0});
  small.push_back(std::byte{'H'}), small.push_back(std::byte{'e'}), small.resize(small.size() + 2);
  EXPECT_EQ(Render(TextStart().Raw(emr::SMALLTEXTOUT, small).Finish()), plain);
  // The glyphs of the named font, by number.
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPixelSize(40);
  const QList<quint32> glyphs = QRawFont::fromFont(f).glyphIndexesForString(QStringLiteral("He"));
  ASSERT_EQ(glyphs.size(), 2);
  EXPECT_EQ(Render(TextStart().Raw(emr::EXTTEXTOUTW, WideText(std::uint16_t(glyphs[0]), std::uint16_t(glyphs[1]), 0x10)).Finish()),
            plain);
}

TEST(EmfRecords, PenWithMoreDashesThanAllowedIsLeftOut) {
  Bytes pen = Words({2, 0, 0, 0, 0, gfx::PS_USERSTYLE, 1, gfx::BS_SOLID, 0, 0, 17});
  for (int k = 0; k < 17; ++k) emftest::Put32(pen, 3);
  Bytes emf = emftest::Emf(1000, 1000)
                  .Raw(emr::EXTCREATEPEN, pen)
                  .Rec(emr::SELECTOBJECT, {2})
                  .Rec(emr::CREATEBRUSHINDIRECT, {1, gfx::BS_SOLID, kRed, 0})
                  .Rec(emr::SELECTOBJECT, {1})
                  .Rec(emr::RECTANGLE, {10, 10, 90, 90})
                  .Finish();
  Canvas c(100, 100);
  PlayResult r = c.Play(emf, {0, 0, 100, 100});
  EXPECT_TRUE(r.complete) << r.message;
  EXPECT_GE(r.skipped, 1u);
  EXPECT_EQ(c.At(50, 50), kRed);
}

namespace {

// A WMF over a box of 100 units, window 0..100.
emftest::Wmf Box100() {
  emftest::Wmf w(true, 100, 100, 1000);
  w.Rec(meta::SETWINDOWORG, {0, 0}).Rec(meta::SETWINDOWEXT, {100, 100});
  return w;
}

// CREATEREGION of the rectangles (one scan each).
emftest::Wmf& Region(emftest::Wmf& w, std::initializer_list<base::Rect> rects) {
  std::vector<int> f = {0, 6, 0, 0, int(22 + 10 * rects.size()), int(rects.size()), 2, 0, 0, 100, 100};
  for (const base::Rect& r : rects) {
    for (int v : {2, r.top, r.bottom, r.left, r.right, 2}) f.push_back(v);
  }
  Bytes body;
  for (int v : f) emftest::Put16(body, static_cast<std::uint32_t>(v & 0xFFFF));
  return w.Raw(meta::CREATEREGION, body);
}

}  // namespace

TEST(WmfRecords, RegionsFillFrameAndClip) {
  // Slot 0: a red brush; slot 1: the region 20..60 x 20..60.
  emftest::Wmf w = Box100();
  w.Rec(meta::CREATEBRUSHINDIRECT, {gfx::BS_SOLID, int(kRed & 0xFFFF), int(kRed >> 16), 0});
  Region(w, {{20, 20, 60, 60}});
  w.Rec(meta::FILLREGION, {1, 0});
  Canvas c(100, 100);
  PlayResult r = c.Play(w.Finish(), {0, 0, 100, 100});
  EXPECT_TRUE(r.complete) << r.message;
  EXPECT_EQ(c.At(40, 40), kRed);
  EXPECT_EQ(c.At(70, 40), kWhite);

  // A frame 4 units wide: the edge is red, the middle stays white.
  emftest::Wmf fw = Box100();
  fw.Rec(meta::CREATEBRUSHINDIRECT, {gfx::BS_SOLID, int(kRed & 0xFFFF), int(kRed >> 16), 0});
  Region(fw, {{20, 20, 60, 60}});
  fw.Rec(meta::FRAMEREGION, {1, 0, 4, 4});
  Canvas f(100, 100);
  r = f.Play(fw.Finish(), {0, 0, 100, 100});
  EXPECT_TRUE(r.complete) << r.message;
  EXPECT_EQ(f.At(21, 40), kRed);
  EXPECT_EQ(f.At(40, 58), kRed);
  EXPECT_EQ(f.At(40, 40), kWhite);

  // The region as the clip (then offset by 20), and painted with the selected brush.
  emftest::Wmf cw = Box100();
  cw.Rec(meta::CREATEBRUSHINDIRECT, {gfx::BS_SOLID, int(kBlue & 0xFFFF), int(kBlue >> 16), 0}).Rec(meta::SELECTOBJECT, {0});
  Region(cw, {{0, 0, 30, 30}});
  cw.Rec(meta::SELECTCLIPREGION, {1}).Rec(meta::OFFSETCLIPRGN, {20, 20});
  cw.Rec(meta::PATBLT, {int(0x0021), int(0x00F0), 100, 100, 0, 0});
  Canvas k(100, 100);
  r = k.Play(cw.Finish(), {0, 0, 100, 100});
  EXPECT_TRUE(r.complete) << r.message;
  EXPECT_EQ(k.At(10, 10), kWhite);
  EXPECT_EQ(k.At(35, 35), kBlue);
  EXPECT_EQ(k.At(55, 55), kWhite);
}

TEST(WmfRecords, OldStyleBitmapsAndPatternBrushes) {
  // STRETCHBLT of a 2 x 2, 24-bit device bitmap (rows from the top, 6 bytes each) over the box.
  Bytes body;
  for (int v : {0x0020, 0x00CC, 2, 2, 0, 0, 100, 100, 0, 0, 0, 2, 2, 6}) emftest::Put16(body, std::uint32_t(v));
  body.push_back(std::byte{1}), body.push_back(std::byte{24});
  emftest::Append(body, emftest::ToBytes({0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255}));
  Canvas c(100, 100);
  PlayResult r = c.Play(Box100().Raw(meta::STRETCHBLT, body).Finish(), {0, 0, 100, 100});
  EXPECT_TRUE(r.complete) << r.message;
  EXPECT_TRUE(emftest::Close(c.At(25, 25), kRed));
  EXPECT_TRUE(emftest::Close(c.At(75, 25), 0x00FF00u));
  EXPECT_TRUE(emftest::Close(c.At(25, 75), kBlue));
  EXPECT_TRUE(emftest::Close(c.At(75, 75), kWhite));

  // A monochrome 8 x 8 pattern of stripes, one row set and one clear: black and white rows.
  Bytes pattern;
  for (int v : {0, 8, 8, 2}) emftest::Put16(pattern, std::uint32_t(v));
  pattern.push_back(std::byte{1}), pattern.push_back(std::byte{1});
  pattern.resize(32, std::byte{0});
  for (int row = 0; row < 8; ++row) pattern.push_back(std::byte(row % 2 ? 0xFF : 0x00)), pattern.push_back(std::byte{0});
  Canvas p(100, 100);
  r = p.Play(Box100().Raw(meta::CREATEPATTERNBRUSH, pattern).Rec(meta::SELECTOBJECT, {0}).Rec(meta::PATBLT, {0x0021, 0x00F0, 100, 100, 0, 0}).Finish(),
             {0, 0, 100, 100});
  EXPECT_TRUE(r.complete) << r.message;
  EXPECT_EQ(p.At(50, 50) ^ p.At(50, 51), kWhite);  // one black, one white
}

TEST(WmfRecords, CharacterExtraWidensText) {
  auto rightmost = [](emftest::Wmf w) {
    // A 20-unit Liberation Sans, "II" at (10, 50).
    std::vector<int> font = {-20, 0, 0, 0, 400, 0, 0, 0, 0};
    const char face[] = "Liberation Sans";
    for (std::size_t i = 0; i < sizeof face; i += 2) font.push_back(face[i] | (i + 1 < sizeof face ? face[i + 1] << 8 : 0));
    Bytes fb;
    for (int v : font) emftest::Put16(fb, std::uint32_t(v & 0xFFFF));
    w.Raw(meta::CREATEFONTINDIRECT, fb).Rec(meta::SELECTOBJECT, {0}).Rec(meta::SETBKMODE, {gfx::TRANSPARENT});
    w.Rec(meta::TEXTOUT, {2, 'I' | ('I' << 8), 50, 10});
    Canvas c(100, 100);
    c.Play(w.Finish(), {0, 0, 100, 100});
    int right = -1;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x)
        if (c.At(x, y) != kWhite) right = std::max(right, x);
    return right;
  };
  const int plain = rightmost(Box100());
  emftest::Wmf spaced = Box100();
  spaced.Rec(meta::SETTEXTCHAREXTRA, {30});
  const int wide = rightmost(spaced);
  ASSERT_GT(plain, 10);
  EXPECT_GE(wide - plain, 28);
  EXPECT_LE(wide - plain, 32);
}

TEST(MetafileText, AnsiBytesFollowTheFontsCharacterSet) {
  using gfx::emf::detail::AnsiText;
  auto font = [](int charSet, std::u16string face = u"Arial") {
    gfx::LogFont f;
    f.charSet = charSet;
    f.faceName = face;
    return f;
  };
  const Bytes cyrillic = emftest::ToBytes({0xC0, 0xE1, 'x'});
  EXPECT_EQ(AnsiText(ByteView(cyrillic), 0, 3, font(204), nullptr), u"\u0410\u0431x");
  EXPECT_EQ(AnsiText(ByteView(cyrillic), 0, 3, font(0), nullptr), u"\u00C0\u00E1x");  // Windows-1252
  const Bytes greek = emftest::ToBytes({0xE1});
  EXPECT_EQ(AnsiText(ByteView(greek), 0, 1, font(161), nullptr), u"\u03B1");
  // Shift-JIS: a two-byte character takes the advances of both its bytes.
  const Bytes japanese = emftest::ToBytes({'A', 0x82, 0xA0});
  std::vector<int> dx = {10, 11, 12};
  EXPECT_EQ(AnsiText(ByteView(japanese), 0, 3, font(128), &dx), u"A\u3042");
  EXPECT_EQ(dx, (std::vector<int>{10, 23}));
  // The Symbol font's codes are its own characters.
  EXPECT_EQ(gfx::emf::detail::SymbolChar(u'a'), u'\u03B1');
  EXPECT_EQ(gfx::emf::detail::SymbolChar(u'\uF0B3'), u'\u2265');
  EXPECT_EQ(gfx::emf::detail::SymbolChar(u'\u4E00'), u'\u4E00');
}
