/*
 * Builds small picture files byte by byte, hands them to an image source and checks the size in
 * points, the format and the bytes that come back. The string helpers write the header fields,
 * Png, Jpeg and Bmp put them together, and Store and Natural wrap the calls that most tests share.
 * Bad input has to fail without giving an id. Later tests cover duplicates, metafile entries that
 * get their content after they were added, and the preset patterns. The last one reads real
 * pictures out of presentation packages and needs the unzip program.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/drawing/ImageHeaders.h"
#include "platform/drawing/ImageSource.h"
#include "platform/drawing/tests/Support.h"
#include "tests/support/TestPaths.h"

namespace {

using namespace drawtest;
using Bytes = std::vector<std::byte>;

// Strings serve as byte buffers here and may hold zeros; the copy goes by size, so a zero does not
// end it.
Bytes FromString(const std::string& s) {
  Bytes b(s.size());
  std::memcpy(b.data(), s.data(), s.size());
  return b;
}
// Writes the high byte first, as PNG wants its numbers: 9 becomes 00 00 00 09.
void Be32(std::string& s, std::uint32_t v) {
  for (int k = 24; k >= 0; k -= 8) s.push_back(static_cast<char>(v >> k));
}
// Writes the low byte first and drops what lies above 16 bits, which lets Le32 build on it. A
// negative number cast to unsigned keeps its bit pattern, so a BMP height of -96 is stored as
// 0xFFFFFFA0.
void Le16(std::string& s, std::uint32_t v) { s.push_back(static_cast<char>(v)), s.push_back(static_cast<char>(v >> 8)); }
void Le32(std::string& s, std::uint32_t v) { Le16(s, v & 0xFFFF), Le16(s, v >> 16); }

// A PNG made by our encoder, with a pHYs chunk put in after the header when asked.
Bytes Png(std::uint32_t w, std::uint32_t h, std::uint32_t pixelsPerMetre = 0) {
  std::vector<std::uint8_t> rgb(w * h * 3, 0x80);
  Bytes png = drawing::EncodePng(w, h, rgb);
  if (!pixelsPerMetre) return png;
  std::string phys;
  // The length counts the data alone, without the chunk's name: two 4-byte densities and one unit
  // byte make 9.
  Be32(phys, 9);
  std::string body = "pHYs";
  Be32(body, pixelsPerMetre), Be32(body, pixelsPerMetre);
  body.push_back(1);
  phys += body;
  Be32(phys, 0);  // the reader does not check this chunk's checksum
  Bytes ins = FromString(phys);
  // 33 is the end of the header chunk: 8 bytes of signature, then 4 of length, 4 of name, 13 of
  // data and 4 of checksum. The new chunk therefore lands before the pixel data.
  png.insert(png.begin() + 33, ins.begin(), ins.end());
  return png;
}

// Builds just the start marker, a JFIF segment, a frame header and the end marker, with no image
// data. Both segment lengths count their own two bytes: 16 covers the JFIF fields up to the empty
// thumbnail size, and 17 covers precision, height, width and ten filler bytes. Pieces that contain
// a zero are given an explicit length, since a plain literal would stop at it.
Bytes Jpeg(std::uint16_t w, std::uint16_t h, int units, std::uint16_t density) {
  std::string s = "\xFF\xD8";
  s += "\xFF\xE0";
  s += std::string("\x00\x10", 2) + std::string("JFIF\0", 5) + "\x01\x02";
  s.push_back(static_cast<char>(units));
  s.push_back(static_cast<char>(density >> 8)), s.push_back(static_cast<char>(density));
  s.push_back(static_cast<char>(density >> 8)), s.push_back(static_cast<char>(density));
  s += std::string("\x00\x00", 2);
  s += "\xFF\xC0";
  s += std::string("\x00\x11\x08", 3);
  // A JPEG frame stores the height ahead of the width.
  s.push_back(static_cast<char>(h >> 8)), s.push_back(static_cast<char>(h));
  s.push_back(static_cast<char>(w >> 8)), s.push_back(static_cast<char>(w));
  s += std::string(10, '\x01');
  s += "\xFF\xD9";
  return FromString(s);
}

// Writes the 14-byte file header and the 40-byte info header, 54 bytes in all, and no pixels. A
// negative height marks rows stored from the top down; a negative width has no such meaning and is
// refused.
Bytes Bmp(std::int32_t w, std::int32_t h, std::uint32_t pixelsPerMetre) {
  std::string s = "BM";
  Le32(s, 54), Le32(s, 0), Le32(s, 54);
  Le32(s, 40), Le32(s, static_cast<std::uint32_t>(w)), Le32(s, static_cast<std::uint32_t>(h));
  Le16(s, 1), Le16(s, 24), Le32(s, 0), Le32(s, 0);
  Le32(s, pixelsPerMetre), Le32(s, pixelsPerMetre), Le32(s, 0), Le32(s, 0);
  return FromString(s);
}

struct Size {
  std::uint32_t w, h;
  friend bool operator==(const Size&, const Size&) = default;
};
Size Natural(IImageSource* store, std::int32_t id) {
  PictureInfo info;
  EXPECT_EQ(store->GetInfo(id, &info), S_OK);
  return {info.width, info.height};
}

// The classes are registered first because CreateInstance finds them by their id; the metafile
// test also relies on this for its second class.
Ref<IImageSource> Store() {
  drawing::RegisterClasses();
  Ref<IImageSource> s;
  EXPECT_EQ(com::CreateInstance(drawing::CLSID_ImageSource, s.out()), S_OK);
  return s;
}

TEST(ImageSource, NaturalSizeIsPixelsTimes72OverTheStoredResolution) {
  struct Case { const char* what; Bytes bytes; Size points; };
  // Worked through: 96 pixels at 96 dpi are 96 * 72 / 96 = 72 points. 5669 pixels per metre times
  // 0.0254 is about 144 dpi, and 118 dots per cm times 2.54 is 299.72 dpi, so 300 pixels give
  // 72.07, rounded to 72. JPEG unit 0 states only a pixel ratio, so its density of 1 is ignored
  // and 96 dpi is used, as it is for a BMP that stores 0.
  const Case cases[] = {
      {"png without resolution: 96 dpi", Png(96, 48), {72, 36}},
      {"png at 144 dpi", Png(144, 72, 5669), {72, 36}},
      {"jpeg at 300 dpi", Jpeg(600, 300, 1, 300), {144, 72}},
      {"jpeg in dots per cm", Jpeg(300, 300, 2, 118), {72, 72}},
      {"jpeg aspect only: 96 dpi", Jpeg(96, 96, 0, 1), {72, 72}},
      {"bmp bottom-up at 96 dpi", Bmp(192, 96, 3780), {144, 72}},
      {"bmp top-down", Bmp(96, -96, 0), {72, 72}},
      {"gif", FromString(std::string("GIF89a") + std::string("\x60\x00\x30\x00", 4) + std::string(8, '\0')), {72, 36}},
  };
  auto store = Store();
  for (const auto& c : cases) {
    std::int32_t id = 0;
    ASSERT_EQ(store->AddPictureData(c.bytes, 0, &id), S_OK) << c.what;
    EXPECT_EQ(Natural(store.p, id), c.points) << c.what;
  }
}

TEST(ImageSource, RefusesTruncatedAndLyingHeadersWithoutAnId) {
  Bytes png = Png(4, 4);
  Bytes badCrc = png;
  badCrc[20] = std::byte{0x7F};  // height changed, checksum not
  Bytes zeroWidth = drawing::EncodePng(0, 4, {});
  Bytes jpegLie = Jpeg(10, 10, 1, 72);
  // Bytes 4 and 5 hold the segment length with the high byte first, so 0x0010 becomes 0x7F10,
  // which is 32528 bytes.
  jpegLie[4] = std::byte{0x7F};  // APP0 says it runs far past the end
  Bytes huge = Png(1, 1);
  std::string tiff = "II";
  Le16(tiff, 42), Le32(tiff, 0x7FFFFFF0);  // directory outside the file
  std::string emf;
  Le32(emf, 1), Le32(emf, 0x10000);  // header record larger than the file
  emf.resize(40, '\0');
  // The signature belongs at offset 40, which is why the string was filled up to there; the
  // record's claim of 65536 bytes against a file of 88 is then what is wrong with it.
  Le32(emf, 0x464D4520), emf.resize(88, '\0');
  struct Case { const char* what; Bytes bytes; };
  const Case cases[] = {
      {"empty", {}},
      {"png cut inside the header", Bytes(png.begin(), png.begin() + 20)},
      {"png checksum", badCrc},
      {"png of width 0", zeroWidth},
      {"jpeg segment past the end", jpegLie},
      {"jpeg without a frame", FromString("\xFF\xD8\xFF\xD9")},
      {"bmp of negative width", Bmp(-5, 5, 0)},
      {"gif cut short", FromString("GIF89a\x01")},
      {"tiff directory outside", FromString(tiff)},
      {"emf header record too big", FromString(emf)},
      {"svg text", FromString("<svg xmlns='http://www.w3.org/2000/svg'/>")},
  };
  auto store = Store();
  for (const auto& c : cases) {
    // A value no call would have put there, so the check below shows that a refusal leaves the
    // caller's id untouched.
    std::int32_t id = 12345;
    EXPECT_TRUE(FAILED(store->AddPictureData(c.bytes, 0, &id))) << c.what;
    EXPECT_EQ(id, 12345) << c.what;
  }
  // Every cut of a good header is refused or read, never read out of bounds.
  for (const Bytes& whole : {png, Jpeg(10, 10, 1, 72), Bmp(3, 3, 0), FromString(emf)})
    for (std::size_t n = 0; n < whole.size(); ++n) {
      // The result is not checked, since a cut that falls after the header may still be readable.
      // The copy has exactly n bytes, so a read past the cut leaves the buffer instead of finding
      // the rest of the picture.
      Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
      std::int32_t id = 0;
      (void)store->AddPictureData(cut, 0, &id);
    }
  std::int32_t missing = 0;
  EXPECT_EQ(store->AddPicture("/nonexistent/picture.png", 0, &missing), STG_E_FILENOTFOUND);
  // Starts with a width and height of 5 because a failed GetInfo must set both to 0, unlike a
  // failed add, which leaves the id alone.
  PictureInfo info{16, 5, 5, 0};
  EXPECT_TRUE(FAILED(store->GetInfo(999, &info)));
  EXPECT_EQ(info.width, 0u);
  EXPECT_EQ(info.height, 0u);
}

TEST(ImageSource, KeepsBytesAndGivesIndependentDuplicates) {
  auto store = Store();
  Bytes png = Png(8, 8);
  std::int32_t id = 0, copy = 0;
  ASSERT_EQ(store->AddPictureData(png, 0, &id), S_OK);
  EXPECT_NE(id, 0);
  EXPECT_NE(id, -1);
  ASSERT_EQ(store->Duplicate(id, 0, 0, &copy), S_OK);
  EXPECT_NE(copy, id);

  std::int32_t format = 0, count = 0;
  Bytes out;
  // Asks through the copy, and the bytes must equal the ones that were added: they are stored as
  // they came, not encoded anew.
  ASSERT_EQ(store->GetPictureData(copy, 1, &format, &count, &out), S_OK);
  EXPECT_EQ(format, drawing::kPicturePng);
  EXPECT_EQ(out, png);
  EXPECT_EQ(count, static_cast<std::int32_t>(png.size()));

  std::int32_t kind = 0;
  Ref<IUnknown> entry;
  ASSERT_EQ(store->GetEntry(copy, &kind, entry.out()), S_OK);
  // A raster picture is kind 1 and answers no metafile interface; the metafile entry in the next
  // test is kind 3.
  EXPECT_EQ(kind, 1);
  EXPECT_FALSE(entry.As<IMetafilePicture>().p);
  entry.As<IPictureEditor>()->ReplaceColor(0x0000FF, 0x00FF00);
  std::vector<std::uint32_t> map;
  entry.As<IPictureEditor>()->GetColorMap(&map);
  // The map is a flat list of pairs, the old colour followed by the new one.
  EXPECT_EQ(map, (std::vector<std::uint32_t>{0x0000FF, 0x00FF00}));
  Ref<IUnknown> original;
  store->GetEntry(id, &kind, original.out());
  // map still holds the copy's pair here, so the call has to empty it as well as find nothing to
  // add.
  original.As<IPictureEditor>()->GetColorMap(&map);
  EXPECT_TRUE(map.empty());
}

TEST(ImageSource, MetafileObjectsAndPatterns) {
  auto store = Store();
  Ref<IMetafilePicture> picture;
  ASSERT_EQ(com::CreateInstance(drawing::CLSID_MetafilePicture, picture.out()), S_OK);
  std::int32_t id = 0, kind = 0;
  ASSERT_EQ(store->AddObject(0, picture.p, &id), S_OK);  // an empty preview for now
  PictureInfo info;
  // An object without content still gets an id, but it has no size to report until SetMetafile is
  // called on the entry.
  EXPECT_TRUE(FAILED(store->GetInfo(id, &info)));
  Ref<IUnknown> entry;
  ASSERT_EQ(store->GetEntry(id, &kind, entry.out()), S_OK);
  EXPECT_EQ(kind, 3);
  std::string wmf;
  // A placeable header: key, handle, then the box as left, top, right and bottom, and the units
  // per inch. 1440 by 720 units at 1440 to the inch are 1 by half an inch, so 72 by 36 points.
  Le32(wmf, 0x9AC6CDD7), Le16(wmf, 0), Le16(wmf, 0), Le16(wmf, 0), Le16(wmf, 1440), Le16(wmf, 720), Le16(wmf, 1440);
  wmf.resize(40, '\0');
  ASSERT_EQ(entry.As<IMetafilePicture>()->SetMetafile(FromString(wmf)), S_OK);
  EXPECT_EQ(Natural(store.p, id), (Size{72, 36}));

  auto patterns = store.As<IImageSource_SavePatternBits>();
  ASSERT_TRUE(patterns.p);
  std::int32_t format = 0, count = 0;
  Bytes png;
  ASSERT_EQ(patterns->GetPatternPictureData(7, 1, 0x0000FF, 0xFFFFFF, &format, &count, &png), S_OK);
  EXPECT_EQ(format, drawing::kPicturePng);
  auto header = drawing::ReadImageHeader(png);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->pixelWidth, 8u);
  // Patterns are numbered 0 to 47, so 48 is the first number out of range.
  EXPECT_EQ(patterns->GetPatternPictureData(48, 1, 0, 0, &format, &count, &png), E_INVALIDARG);
  for (int p = 0; p < 48; ++p) {
    auto bits = drawing::PatternBits(p);
    int set = 0;
    for (auto row : bits) set += __builtin_popcount(row);
    EXPECT_GT(set, 0) << p;
    EXPECT_LT(set, 64) << p;  // two colours show in every pattern
  }
}

TEST(ImageSource, PresetPatternsAsTheStandardPicturesThem) {
  using Bits = std::array<std::uint8_t, 8>;
  // Read off the definitions by hand: checks of two by two and four by four pixels, lines one pixel
  // wide every four, a diagonal falling to the right, the sparse 5 % dots.
  EXPECT_EQ(drawing::PatternBits(23), (Bits{0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33}));  // smCheck
  // Each byte is a row from the top and its high bit is the leftmost pixel, so 0xF0 sets the left
  // four of eight.
  EXPECT_EQ(drawing::PatternBits(31), (Bits{0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F}));  // lgCheck
  EXPECT_EQ(drawing::PatternBits(11), (Bits{0xFF, 0, 0, 0, 0xFF, 0, 0, 0}));                      // ltHorz
  EXPECT_EQ(drawing::PatternBits(3), (Bits{0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88}));   // ltVert
  // The set bit moves one place to the right in each row and returns after four, so the lines join
  // up where the tile repeats.
  EXPECT_EQ(drawing::PatternBits(2), (Bits{0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11}));   // ltDnDiag
  EXPECT_EQ(drawing::PatternBits(0), (Bits{0x80, 0, 0, 0, 0x08, 0, 0, 0}));                      // pct5
  EXPECT_EQ(drawing::PatternBits(1), (Bits{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}));   // pct50
  // Every pattern differs from every other, and the percentages grow with their names.
  for (int a = 0; a < 48; ++a)
    for (int b = a + 1; b < 48; ++b) EXPECT_NE(drawing::PatternBits(a), drawing::PatternBits(b)) << a << " " << b;
  auto count = [](int p) {
    int n = 0;
    for (auto row : drawing::PatternBits(p)) n += __builtin_popcount(row);
    return n;
  };
  // Neighbouring percentages are eight numbers apart, and the second half starts at 1. Each must
  // set more pixels than the one before: number 0 sets 2 of 64 and number 1 sets 32.
  const int percents[] = {0, 8, 16, 24, 32, 40, 1, 9, 17, 25, 33, 41};  // pct5 ... pct90 in order
  for (std::size_t i = 1; i < std::size(percents); ++i) EXPECT_GT(count(percents[i]), count(percents[i - 1])) << i;
}

// With -p unzip writes the part itself to its output, which is read here until it ends. A command
// that cannot start or a part that is not found leaves the result empty, and the caller checks for
// that.
Bytes Unzip(const std::filesystem::path& package, const std::string& part) {
  std::string cmd = "unzip -p '" + package.string() + "' '" + part + "'";
  Bytes out;
  if (FILE* f = popen(cmd.c_str(), "r")) {
    char buf[65536];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) {
      auto* b = reinterpret_cast<std::byte*>(buf);
      out.insert(out.end(), b, b + n);
    }
    pclose(f);
  }
  return out;
}

TEST(ImageSource, NaturalSizesOfCorpusPictures) {
  VL_REQUIRE_SHARED(shared);
  if (!vltest::HaveProgram("unzip")) GTEST_SKIP() << "unzip is not installed";
  const auto corpus = shared / "corpus" / "powerpoint";
  struct Case { const char* package; const char* part; drawing::PictureFormat format; Size points; };
  // Sizes are rounded to whole points: 290 pixels at 96 dpi are 217.5 and become 218, 12730 / 2540
  // * 72 is 360.85 and becomes 361, and 2860 / 576 * 72 is 357.5 and becomes 358.
  const Case cases[] = {
      // 91 x 76 pixels at 3779 pixels per metre
      {"openxml-sdk__typical.pptx", "ppt/media/image9.png", drawing::kPicturePng, {68, 57}},
      // 320 x 480 pixels, JFIF 72 dpi
      {"openxml-sdk__animation.pptx", "ppt/media/image1.jpg", drawing::kPictureJpeg, {320, 480}},
      // 290 x 360 pixels, no resolution
      {"python-pptx__shp-shapes.pptx", "ppt/media/image2.gif", drawing::kPictureGif, {218, 270}},
      // frame 12730 x 9523 hundredths of a millimetre
      {"openxml-sdk__HasLinkedPresentation.pptx", "ppt/media/image1.emf", drawing::kPictureEmf, {361, 270}},
      // placeable box 2860 x 2203 at 576 units per inch
      {"openxml-sdk__typical.pptx", "ppt/media/image3.wmf", drawing::kPictureWmf, {358, 275}},
  };
  auto store = Store();
  for (const auto& c : cases) {
    Bytes bytes = Unzip(corpus / c.package, c.part);
    ASSERT_FALSE(bytes.empty()) << c.package << " " << c.part;
    std::int32_t id = 0;
    ASSERT_EQ(store->AddPictureData(bytes, 0, &id), S_OK) << c.part;
    PictureInfo info;
    store->GetInfo(id, &info);
    EXPECT_EQ(info.format, static_cast<std::uint32_t>(c.format)) << c.part;
    EXPECT_EQ(Natural(store.p, id), c.points) << c.package << " " << c.part;
  }
}

}  // namespace
