// The metafile reader: headers, natural sizes and the bounded record walk.
#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/emf/MetafileReader.h"
#include "platform/gfx/emf/tests/MetafileBuilder.h"

using namespace gfx::emf;
using emftest::Bytes;

namespace {

// Collects the type of each record the walker yields, so a walk can be compared with a list. The
// header check is an EXPECT because gtest's ASSERT macros need a function returning void. Both out
// parameters are overwritten on every call, so callers can reuse one pair of variables.
std::vector<std::uint32_t> Walk(const Bytes& bytes, std::string* error = nullptr, bool* ended = nullptr) {
  MetafileHeader h;
  EXPECT_TRUE(ReadMetafileHeader(bytes, h));
  RecordWalker w(bytes, h);
  std::vector<std::uint32_t> types;
  Record r;
  while (w.Next(r)) types.push_back(r.type);
  if (error) *error = w.error();
  if (ended) *ended = w.reachedEnd();
  return types;
}

}  // namespace

// One MetafileHeader serves all the reads here, so a field left over from the previous file would
// show up, such as placeable after the bare WMF.
TEST(EmfReader, HeadersGiveKindAndNaturalSize) {
  MetafileHeader h;
  Bytes emf = emftest::Emf(2540, 1270).Finish();
  ASSERT_TRUE(ReadMetafileHeader(emf, h));
  EXPECT_EQ(h.kind, MetafileKind::kEmf);
  EXPECT_EQ(h.sizeHimetric, (base::Size{2540, 1270}));
  EXPECT_EQ(h.logicalRect, (base::Rect{0, 0, 254, 127}));  // 0.1 mm per reference pixel

  // No frame: the bounds stand in, even at the end of the int range.
  Bytes noFrame = emftest::Emf(0, 0).Finish();
  // Offsets 8 to 20 hold left, top, right and bottom of the bounds. These edges are inclusive, so
  // a width taken as right - left + 1 in 32 bits would overflow at INT32_MAX; the right edge must
  // still come out positive.
  for (auto [at, v] : {std::pair{8, 0}, {12, 0}, {16, INT32_MAX}, {20, INT32_MAX}}) emftest::Set32(noFrame, at, v);
  ASSERT_TRUE(ReadMetafileHeader(noFrame, h));
  EXPECT_EQ(h.logicalRect.left, 0);
  EXPECT_GT(h.logicalRect.right, 0);

  // At 1000 units per inch, 2000 x 500 units are 2 x 0.5 inches, or 5080 x 1270 hundredths of a
  // millimetre.
  Bytes placeable = emftest::Wmf(true, 2000, 500, 1000).Finish();
  ASSERT_TRUE(ReadMetafileHeader(placeable, h));
  EXPECT_EQ(h.kind, MetafileKind::kWmf);
  EXPECT_TRUE(h.placeable);
  EXPECT_EQ(h.sizeHimetric, (base::Size{5080, 1270}));
  EXPECT_EQ(h.logicalRect, (base::Rect{0, 0, 2000, 500}));

  // A bare WMF: the window origin and extent at 1440 units per inch (fields stored y, x).
  Bytes bare = emftest::Wmf(false).Rec(meta::SETWINDOWORG, {20, 10}).Rec(meta::SETWINDOWEXT, {720, 1440}).Finish();
  ASSERT_TRUE(ReadMetafileHeader(bare, h));
  EXPECT_FALSE(h.placeable);
  // An extent of 1440 x 720 units is 1 x 0.5 inch. The rectangle adds the extent to the origin: 10
  // + 1440 = 1450 and 20 + 720 = 740.
  EXPECT_EQ(h.sizeHimetric, (base::Size{2540, 1270}));
  EXPECT_EQ(h.logicalRect, (base::Rect{10, 20, 1450, 740}));
}

TEST(EmfReader, RefusesBrokenHeaders) {
  Bytes emf = emftest::Emf().Finish();
  Bytes cut(emf.begin(), emf.begin() + 60);
  Bytes hugeHeader = emf;
  // The size field is at offset 4. This value is a multiple of 4, so only the check against the
  // file length can refuse it.
  emftest::Set32(hugeHeader, 4, 0x7FFFFFF0);
  Bytes oddHeader = emf;
  // 90 lies between the 88-byte header and the 108-byte file, which leaves the alignment rule as
  // the only reason to refuse it.
  emftest::Set32(oddHeader, 4, 90);
  Bytes noUnits = emftest::Wmf(true, 100, 100, 0).Finish();
  Bytes bareNoExtent = emftest::Wmf(false).Rec(meta::SETBKMODE, {1}).Finish();
  Bytes wmfCut = emftest::Wmf(true).Finish();
  // 30 bytes keep the 22-byte placeable header but only 8 of the 18 bytes of the header after it.
  wmfCut.resize(30);
  struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {{"empty", {}},
               {"png bytes", emftest::ToBytes({0x89, 'P', 'N', 'G', 13, 10, 26, 10})},
               {"emf cut inside the header", cut},
               {"emf header larger than the file", hugeHeader},
               {"emf header size not a multiple of 4", oddHeader},
               {"placeable header with no units", noUnits},
               {"bare wmf without a window extent", bareNoExtent},
               {"wmf cut inside the header", wmfCut}};
  for (const Case& c : cases) {
    MetafileHeader h;
    std::string error;
    EXPECT_FALSE(ReadMetafileHeader(c.bytes, h, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

TEST(EmfReader, WalksRecordsAndStopsAtTheFirstImpossibleOne) {
  std::string error;
  bool ended = false;
  Bytes good = emftest::Emf().Rec(emr::SETBKMODE, {1}).Rec(emr::SAVEDC, {}).Finish();
  EXPECT_EQ(Walk(good, &error, &ended), (std::vector<std::uint32_t>{emr::HEADER, emr::SETBKMODE, emr::SAVEDC, emr::EOF_}));
  EXPECT_TRUE(ended);
  EXPECT_TRUE(error.empty());

  // Offset 100 is the SAVEDC record, with 28 bytes left in the file. Size 13 would fit there, so
  // it tests alignment alone; a zero size would never advance the walk, and 100 + 0xFFFFFFFC wraps
  // to 96 in 32 bits.
  const std::size_t second = 88 + 12;  // after the header and the SETBKMODE record
  struct Case {
    const char* name;
    std::uint32_t size;
  } sizes[] = {{"zero size", 0}, {"size below the record header", 4}, {"size not a multiple of 4", 13},
               {"size past the end", 0x7FFFFFFC}, {"size of 4 GiB", 0xFFFFFFFC}};
  for (const Case& c : sizes) {
    Bytes bad = good;
    emftest::Set32(bad, second + 4, c.size);
    EXPECT_EQ(Walk(bad, &error, &ended), (std::vector<std::uint32_t>{emr::HEADER, emr::SETBKMODE})) << c.name;
    EXPECT_FALSE(ended) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
  // Dropping the 20-byte end record leaves three whole records. Running out of bytes exactly on a
  // record boundary still counts as an error.
  Bytes noEnd(good.begin(), good.end() - 20);
  EXPECT_EQ(Walk(noEnd, &error, &ended).size(), 3u);
  EXPECT_FALSE(ended);
  EXPECT_EQ(error, "EMF without its end record");

  Bytes wmf = emftest::Wmf(true).Rec(meta::SETBKMODE, {1}).Rec(meta::SAVEDC, {}).Finish();
  EXPECT_EQ(Walk(wmf, &error, &ended), (std::vector<std::uint32_t>{meta::SETBKMODE, meta::SAVEDC, meta::EOF_}));
  // WMF sizes count 16-bit words and a record needs at least 3, so 2 is too small. Doubled to
  // bytes, 0x40000000 passes the signed 32-bit range and 0xFFFFFFFF wraps in 32 bits.
  for (std::uint32_t words : {0u, 2u, 0x40000000u, 0xFFFFFFFFu}) {
    Bytes bad = wmf;
    // The first record follows the 22-byte and 18-byte headers and starts with its size, so
    // damaging it leaves nothing to yield.
    emftest::Set32(bad, 22 + 18, words);
    EXPECT_TRUE(Walk(bad, &error, &ended).empty()) << words;
    EXPECT_FALSE(error.empty()) << words;
  }
}

TEST(EmfReader, FindsTheBitmapFieldsOfBlitRecordsOnlyWhenTheyFit) {
  Bytes emf = emftest::Emf()
                  .Rec(emr::STRETCHDIBITS, {0, 0, 0, 0, 1, 2, 0, 0, 4, 4, 80, 40, 120, 64, 0, 0xCC0020, 4, 4})
                  .Rec(emr::STRETCHDIBITS, {0, 0, 0, 0, 1, 2})
                  .Finish();
  MetafileHeader h;
  ASSERT_TRUE(ReadMetafileHeader(emf, h));
  RecordWalker w(emf, h);
  Record r;
  ASSERT_TRUE(w.Next(r) && w.Next(r));
  DibLocation loc;
  // The 8-byte record header and 18 fields make 80 bytes, so the offsets point just past this
  // record, which carries no bitmap. Success means only that the fields were present; a caller
  // must still check the ranges.
  ASSERT_TRUE(EmfDibLocation(r, loc));
  EXPECT_EQ(loc.offBmi, 80u);
  EXPECT_EQ(loc.cbBmi, 40u);
  EXPECT_EQ(loc.offBits, 120u);
  EXPECT_EQ(loc.cbBits, 64u);
  ASSERT_TRUE(w.Next(r));
  EXPECT_FALSE(EmfDibLocation(r, loc));  // too short for its fields
}

TEST(EmfReader, RecognisesEmfPlusAndItsDualFlag) {
  auto withPlus = [](std::uint16_t flags) {
    Bytes body;
    emftest::Put32(body, 16 + 12), emftest::Put32(body, 0x2B464D45);
    // 28 is the inner record's whole size: its 12-byte header plus the 16-byte payload, which the
    // four zero words below fill.
    emftest::Put16(body, 0x4001), emftest::Put16(body, flags), emftest::Put32(body, 28), emftest::Put32(body, 16);
    for (int k = 0; k < 4; ++k) emftest::Put32(body, 0);
    return emftest::Emf().Raw(emr::GDICOMMENT, body).Finish();
  };
  MetafileHeader h;
  // Flag 1 marks a dual file, whose plain EMF records can draw the picture by themselves; without
  // it the file counts as EMF+ only.
  ASSERT_TRUE(ReadMetafileHeader(withPlus(1), h));
  EXPECT_TRUE(h.emfPlus);
  EXPECT_FALSE(h.emfPlusOnly);
  ASSERT_TRUE(ReadMetafileHeader(withPlus(0), h));
  EXPECT_TRUE(h.emfPlusOnly);
}
