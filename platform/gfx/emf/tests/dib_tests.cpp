// Bitmap decoding: every pixel depth, masks, orientation, run-length data and the refusals.
#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/emf/Dib.h"
#include "platform/gfx/emf/tests/MetafileBuilder.h"

using namespace gfx::emf;
using emftest::Bytes;
using emftest::InfoHeader;
using emftest::ToBytes;

namespace {

constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
                        kBlack = 0xFF000000;

DibStatus Decode(const Bytes& info, const Bytes& bits, RgbaImage& out, std::size_t budget = 1 << 20,
                 std::string* error = nullptr) {
  return DecodeDib(ByteView(info), ByteView(bits), DIB_RGB_COLORS, {}, budget, out, error);
}

}  // namespace

// 2 x 2 bitmaps, bottom-up: the first row of data is the bottom row of the picture.
TEST(EmfDib, DecodesEveryDepth) {
  Bytes masks565 = InfoHeader(2, 2, 16, BI_BITFIELDS);
  for (std::uint32_t m : {0xF800u, 0x07E0u, 0x001Fu}) emftest::Put32(masks565, m);
  struct Case {
    const char* name;
    Bytes info, bits;
  } cases[] = {
      {"1 bit", InfoHeader(2, 2, 1, BI_RGB, {0x0000FF, 0xFF0000}),
       ToBytes({0x40, 0, 0, 0, 0x80, 0, 0, 0})},  // bottom: blue red; top: red blue
      {"4 bits", InfoHeader(2, 2, 4, BI_RGB, {0xFF0000, 0x00FF00, 0x0000FF}), ToBytes({0x20, 0, 0, 0, 0x02, 0, 0, 0})},
      {"8 bits", InfoHeader(2, 2, 8, BI_RGB, {0xFF0000, 0x00FF00, 0x0000FF}), ToBytes({2, 0, 0, 0, 0, 2, 0, 0})},
      {"16 bits 5-5-5", InfoHeader(2, 2, 16), ToBytes({0x1F, 0x00, 0x00, 0x7C, 0x00, 0x7C, 0x1F, 0x00})},
      {"16 bits 5-6-5 masks", masks565, ToBytes({0x1F, 0x00, 0x00, 0xF8, 0x00, 0xF8, 0x1F, 0x00})},
      {"24 bits", InfoHeader(2, 2, 24), ToBytes({255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0})},
      {"32 bits", InfoHeader(2, 2, 32), ToBytes({255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255})},
  };
  for (const Case& c : cases) {
    RgbaImage img;
    std::string error;
    ASSERT_EQ(Decode(c.info, c.bits, img, 1 << 20, &error), DibStatus::kOk) << c.name << ": " << error;
    ASSERT_EQ(img.width, 2);
    ASSERT_EQ(img.height, 2);
    EXPECT_EQ(img.pixels, (std::vector<std::uint32_t>{kRed, kBlue, kBlue, kRed})) << c.name;
  }
}

TEST(EmfDib, TopDownRowsAndCoreHeaders) {
  RgbaImage img;
  Bytes topDown = InfoHeader(1, -2, 24);
  ASSERT_EQ(Decode(topDown, ToBytes({0, 0, 255, 0, 255, 0, 0, 0}), img), DibStatus::kOk);
  EXPECT_EQ(img.pixels, (std::vector<std::uint32_t>{kRed, kBlue}));

  // A 12-byte core header with a table of 3-byte entries.
  Bytes core;
  emftest::Put32(core, 12), emftest::Put16(core, 2), emftest::Put16(core, 1), emftest::Put16(core, 1),
      emftest::Put16(core, 1);
  emftest::Append(core, ToBytes({0, 0, 0, 255, 255, 255, 0x40, 0, 0, 0}));
  ASSERT_EQ(DecodePackedDib(ByteView(core), DIB_RGB_COLORS, {}, 100, img), DibStatus::kOk);
  EXPECT_EQ(img.pixels, (std::vector<std::uint32_t>{kBlack, kWhite}));

  // Palette indices resolve against the current palette (0x00BBGGRR entries).
  std::vector<std::uint32_t> palette{0x0000FF, 0x00FF00};
  Bytes pal = InfoHeader(2, 1, 1, BI_RGB);
  emftest::Set32(pal, 32, 2);
  emftest::Put16(pal, 1), emftest::Put16(pal, 0);
  ASSERT_EQ(DecodeDib(ByteView(pal), ByteView(ToBytes({0x80, 0, 0, 0})), DIB_PAL_COLORS, palette, 100, img),
            DibStatus::kOk);
  EXPECT_EQ(img.pixels, (std::vector<std::uint32_t>{kRed, kGreen}));
}

TEST(EmfDib, RunLengthData) {
  RgbaImage img;
  // RLE8, 4 x 3: bottom row a run of 4 reds; end of line; delta (1, 1) skips to x 1 of the top
  // row; an absolute run of 3 (padded); end of bitmap. The middle row and (0, top) stay unset.
  Bytes rle8 = ToBytes({4, 0, 0, 0, 0, 2, 1, 1, 0, 3, 1, 2, 1, 0, 0, 1});
  ASSERT_EQ(Decode(InfoHeader(4, 3, 8, BI_RLE8, {0xFF0000, 0x00FF00, 0x0000FF}), rle8, img), DibStatus::kOk);
  EXPECT_EQ(img.pixels, (std::vector<std::uint32_t>{0, kGreen, kBlue, kGreen, 0, 0, 0, 0, kRed, kRed, kRed, kRed}));
  EXPECT_TRUE(img.hasTransparency);

  // RLE4, 3 x 1: a run of 3 alternating 1 and 2.
  ASSERT_EQ(Decode(InfoHeader(3, 1, 4, BI_RLE4, {0xFF0000, 0x00FF00, 0x0000FF}), ToBytes({3, 0x12, 0, 1}), img),
            DibStatus::kOk);
  EXPECT_EQ(img.pixels, (std::vector<std::uint32_t>{kGreen, kBlue, kGreen}));

  // Runs that overshoot the row or the bitmap and deltas far outside are clipped, not written.
  ASSERT_EQ(Decode(InfoHeader(2, 1, 8, BI_RLE8, {0xFF0000}), ToBytes({255, 0, 0, 2, 200, 200, 5, 0, 0, 0, 0, 0}), img),
            DibStatus::kOk);
  EXPECT_EQ(img.pixels, (std::vector<std::uint32_t>{kRed, kRed}));
}

TEST(EmfDib, RefusesWhatTheDataCannotHold) {
  Bytes unknownSize = InfoHeader(2, 2, 24);
  emftest::Set32(unknownSize, 0, 20);
  Bytes cut(unknownSize.begin(), unknownSize.begin() + 30);
  struct Case {
    const char* name;
    Bytes info, bits;
    DibStatus want;
  } cases[] = {
      {"100000 x 100000 claim", InfoHeader(100000, 100000, 24), Bytes(64), DibStatus::kBad},
      {"100000 x 100000 RLE claim", InfoHeader(100000, 100000, 8, BI_RLE8), ToBytes({0, 1}), DibStatus::kBad},
      {"rows short of the height", InfoHeader(4, 4, 24), Bytes(12 * 3), DibStatus::kBad},
      {"zero width", InfoHeader(0, 4, 24), Bytes(64), DibStatus::kBad},
      {"zero height", InfoHeader(4, 0, 24), Bytes(64), DibStatus::kBad},
      {"most negative height", InfoHeader(4, INT32_MIN, 24), Bytes(64), DibStatus::kBad},
      {"depth of 7 bits", InfoHeader(2, 2, 7), Bytes(64), DibStatus::kBad},
      {"RLE8 on 24 bits", InfoHeader(2, 2, 24, BI_RLE8), Bytes(64), DibStatus::kBad},
      {"unknown compression", InfoHeader(2, 2, 24, 77), Bytes(64), DibStatus::kBad},
      {"header of an unknown size", unknownSize, Bytes(64), DibStatus::kBad},
      {"header cut short", cut, Bytes(64), DibStatus::kBad},
      {"embedded PNG", InfoHeader(2, 2, 0, BI_PNG), Bytes(64), DibStatus::kUnsupported},
  };
  for (const Case& c : cases) {
    RgbaImage img;
    std::string error;
    EXPECT_EQ(Decode(c.info, c.bits, img, 1 << 20, &error), c.want) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
  // A valid bitmap beyond the caller's pixel budget is refused before anything is allocated.
  RgbaImage img;
  EXPECT_EQ(Decode(InfoHeader(64, 64, 1, BI_RGB, {0, 0xFFFFFF}), Bytes(64 * 8), img, 4095), DibStatus::kBad);
  // A colour table shorter than its count leaves the missing entries black.
  ASSERT_EQ(Decode(InfoHeader(2, 1, 8, BI_RGB, {0xFF0000}), ToBytes({0, 9, 0, 0}), img), DibStatus::kOk);
  EXPECT_EQ(img.pixels, (std::vector<std::uint32_t>{kRed, kBlack}));
}
