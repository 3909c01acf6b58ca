/*
 * Checks a font table from its two sides: the lookups that take and fill a CHARFORMAT2W, and the
 * COM face m_xFonts that takes and returns raw record blocks. Both work on one list, so a font
 * added as a block is found by FindOrAddFont under the same index. The face name alone tells fonts
 * apart, and an index is the place in the order of first insertion. The fixture gives each test a
 * new table.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/CPRefCount.h"
#include "text/CPFontTable.h"

namespace {

CHARFORMAT2W Face(std::u16string_view face, BYTE charSet = ANSI_CHARSET, BYTE pitch = 0) {
  CHARFORMAT2W cf;
  // The copy writes no terminator and checks no bounds: it relies on the rest of szFaceName being
  // zero and on a face of at most 31 units.
  std::copy(face.begin(), face.end(), cf.szFaceName);
  cf.bCharSet = charSet;
  cf.bPitchAndFamily = pitch;
  return cf;
}

std::u16string FaceOf(const CPFontTable& t, int index) {
  CHARFORMAT2W cf;
  t.GetCharFormat(index, cf);
  return cf.szFaceName;
}

/// A record image: the header with the face and, when `extra` is set, extra-data flag and length.
std::vector<std::byte> Record(std::u16string_view face, bool extra = false, std::int16_t length = 0,
                              std::size_t size = sizeof(PPTFontEntry)) {
  PPTFontEntry e;
  std::copy(face.begin(), face.end(), e.face);
  e.charSet = 2;
  e.pitchAndFamily = 0x12;
  e.extraDataFlag = extra ? 1 : 0;
  e.extraLength = length;
  // The memcpy needs room for a whole header even when `size` is smaller; the resize at the end
  // then cuts the block, which is how the case of 73 bytes becomes shorter than the header.
  std::vector<std::byte> b(std::max(size, sizeof e));
  std::memcpy(b.data(), &e, sizeof e);
  for (std::size_t i = sizeof e; i < b.size(); ++i) b[i] = std::byte{0xAB};
  b.resize(size);
  return b;
}

struct TextFontTable : ::testing::Test {
  CPRef<CPFontTable> table = CPRef<CPFontTable>::Adopt(CPFontTable::Create());
  // Refers into the table, so `table` has to be declared before it: members are initialised in the
  // order of declaration.
  IVLPPTFonts& fonts = table->m_xFonts;
  std::int32_t Count() {
    std::int32_t n = -1;
    EXPECT_EQ(fonts.GetCount(&n), S_OK);
    return n;
  }
};

}  // namespace

TEST_F(TextFontTable, IndicesFollowInsertionAndLookupsAreExact) {
  EXPECT_EQ(table->FindOrAddFont(Face(u"Arial")), 0);
  EXPECT_EQ(table->FindOrAddFont(Face(u"Times New Roman", 0, 0x12)), 1);
  EXPECT_EQ(table->FindOrAddFont(Face(u"arial")), 2);                 // case counts
  EXPECT_EQ(table->FindOrAddFont(Face(u"Arial", SYMBOL_CHARSET)), 0);  // the character set does not
  EXPECT_EQ(table->FindOrAddFont(Face(u"Times New Roman")), 1);
  EXPECT_EQ(Count(), 3);

  CHARFORMAT2W cf;
  cf.bPitchAndFamily = 0x77;
  EXPECT_TRUE(table->FillCharFormatFace(1, cf));
  EXPECT_EQ(std::u16string(cf.szFaceName), u"Times New Roman");
  EXPECT_EQ(cf.bPitchAndFamily, 0x12);
  EXPECT_EQ(FaceOf(*table, 2), u"arial");

  // A face longer than 31 characters is kept as its first 31.
  const std::u16string longFace(40, u'x');
  CHARFORMAT2W full;
  std::fill(std::begin(full.szFaceName), std::end(full.szFaceName), u'x');  // no terminator at all
  const int index = table->FindOrAddFont(full);
  EXPECT_EQ(FaceOf(*table, index), longFace.substr(0, 31));
  EXPECT_EQ(table->FindOrAddFont(Face(longFace.substr(0, 31))), index);
}

TEST_F(TextFontTable, UnknownIndexGivesArial) {
  table->FindOrAddFont(Face(u"Courier New"));
  // With one font stored, 1 is the first index past the end; 0xFFFF and -1 lie further out on
  // either side.
  for (int index : {0xFFFF, 1, -1}) {
    CHARFORMAT2W cf;
    cf.bPitchAndFamily = 0x31;
    table->GetCharFormat(index, cf);
    EXPECT_EQ(std::u16string(cf.szFaceName), u"Arial");
    EXPECT_EQ(cf.bCharSet, ANSI_CHARSET);
    EXPECT_EQ(cf.dwMask, 0x28000000u);
    EXPECT_EQ(cf.cbSize, 116u);
    CHARFORMAT2W keep;
    keep.bPitchAndFamily = 0x31;
    EXPECT_FALSE(table->FillCharFormatFace(index, keep));
    EXPECT_EQ(keep.bPitchAndFamily, 0x31);  // left as it was
  }
}

TEST_F(TextFontTable, FacePassesBlocksInAndOut) {
  std::int32_t n = -1;
  std::vector<std::byte> block{std::byte{1}};
  EXPECT_EQ(fonts.GetFonts(nullptr, &n, &block), S_FALSE);
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(block.empty());
  EXPECT_EQ(fonts.GetCount(nullptr), E_INVALIDARG);
  EXPECT_EQ(fonts.Reserved(nullptr), E_NOTIMPL);

  const auto plain = Record(u"Wingdings");
  // Extra data counts from offset 73, so 73 + 9 bytes just hold a length of 9. The refused block
  // with 73 + 29 bytes for a length of 30 is one byte short.
  const auto extra = Record(u"Embedded", true, 9, 73 + 9);
  EXPECT_EQ(fonts.AddFont(plain), S_OK);
  EXPECT_EQ(fonts.AddFont(extra), S_OK);
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(fonts.AddFont(Record(u"Wingdings", true, 20, 93)), S_OK);  // known face: nothing changes
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(table->FindOrAddFont(Face(u"Embedded")), 1);

  ASSERT_EQ(fonts.GetFonts(nullptr, &n, &block), S_OK);
  EXPECT_EQ(n, 2);
  // GetFonts puts the records back to back in index order, each with its own length, so the two
  // inputs joined are the expected block.
  std::vector<std::byte> expected = plain;
  expected.insert(expected.end(), extra.begin(), extra.end());
  EXPECT_EQ(block, expected);

  // The face is reached from the table's IUnknown.
  IVLPPTFonts* face = nullptr;
  ASSERT_EQ(table->ExternalQueryInterface(IVLPPTFonts::kIID, reinterpret_cast<void**>(&face)), S_OK);
  EXPECT_EQ(face, &fonts);
  // The query handed out a counted reference; without this release the table would outlive the
  // fixture.
  face->Release();
}

TEST_F(TextFontTable, HostileFontBlocksAreRefused) {
  struct Case {
    const char* what;
    std::vector<std::byte> block;
  };
  const Case cases[] = {
      {"negative extra length", Record(u"A", true, -5, 200)},
      {"zero extra length", Record(u"B", true, 0, 200)},
      {"shorter than the header", Record(u"C", false, 0, 73)},
      {"extra data past the block", Record(u"D", true, 30, 73 + 29)},
      {"largest extra length, short block", Record(u"E", true, 32767, 100)},
      {"empty block", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fonts.AddFont(c.block), E_INVALIDARG);
  }
  EXPECT_EQ(Count(), 0);

  // A 32-unit face without a terminator is read as its first 31 units.
  auto unterminated = Record(u"", false);
  // The face sits at the start of the record, two bytes to a unit, so this overwrites all 32 units
  // and leaves no zero to end the name.
  for (int i = 0; i < 32; ++i) std::memcpy(unterminated.data() + 2 * i, u"y", 2);
  EXPECT_EQ(fonts.AddFont(unterminated), S_OK);
  EXPECT_EQ(FaceOf(*table, 0), std::u16string(31, u'y'));
}
