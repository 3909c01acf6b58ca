// The settings record's comparison and copy, and the design file "vldesign.dat" against fixtures
// written by hand from the file's layout (hex below), damaged files, and failing saves.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "export/DesignStore.h"
#include "platform/html/HtmlExportSettings.h"
#include "platform/base/Utf.h"
#include "tests/support/ChildRun.h"

namespace fs = std::filesystem;
using HtmlExportUI::CDesignStore;

namespace {

using Bytes = std::vector<std::uint8_t>;

/// Bytes from hex pairs; blanks between them are ignored.
Bytes Hex(std::string_view hex) {
  Bytes out;
  // Both carry over from one character to the next, so blanks may stand anywhere in the text. A
  // last digit without a partner is dropped.
  int nibbles = 0, value = 0;
  for (char c : hex) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else continue;
    // For "4C" the value is first 4 and then 4 * 16 + 12 = 76, which is 0x4C.
    value = value * 16 + v;
    if (++nibbles == 2) {
      out.push_back(static_cast<std::uint8_t>(value));
      nibbles = value = 0;
    }
  }
  return out;
}

/// Bytes as hex pairs, for readable differences.
std::string HexOf(const Bytes& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (std::uint8_t b : bytes) {
    // The high half comes first: 0xFC gives 252 >> 4 = 15, "F", and 252 & 15 = 12, "C".
    out += digits[b >> 4];
    out += digits[b & 15];
    out += ' ';
  }
  return out;
}

// Joins the parts in the order given, so a fixture reads like the file: the header, then the
// entries.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// "VLPresent.HTML.Design.File"
const Bytes kHeader = Hex("56 4C 50 72 65 73 65 6E 74 2E 48 54 4D 4C 2E 44 65 73 69 67 6E 2E 46 69 6C 65");
// Must stand above the entries that use it, because objects at this level are initialised in the
// order they are defined. It is a std::string so that + can join it to literals, and its last
// blank keeps the pairs apart.
const std::string kZero4 = "00 00 00 00 ";

// One repetition of kZero4 is one zero number, one black colour or the length of one null string,
// as these take four bytes each.
std::string Times(int n, const std::string& s) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Design "A": numbers that tell the file's order apart from the record's, a colour holding 0x0A,
// a template folder and an extension.
const Bytes kEntryA = Hex(
    "02 00 00 00  41 00"  // name "A"
    "80 00 00 00"         // flags 0x80
    "01 00 00 00"         // imageFormat 1
    "20 03 00 00"         // imageWidth 800
    "58 02 00 00"         // imageHeight 600
    "64 00 00 00"         // extraWidth 100
    "64 00 00 00"         // extraHeight 100
    "03 00 00 00"         // extraValue 3 (before exportCode)
    "05 00 00 00"         // exportCode 5
    "07 00 00 00"         // intervalSeconds 7
    "02 00 00 00"         // typeChoice 2 (before colorChoice)
    "01 00 00 00"         // colorChoice 1
    "FF FF FF 00"         // backgroundColor 0x00FFFFFF
    "00 00 00 00"         // textColor 0
    "0C 0B 0D 0A 00"      // accentColor 0x000A0B0C: its 0x0A stored as 0D 0A
    "00 00 FF 00"         // linkColor 0x00FF0000
    "80 00 80 00"         // followedLinkColor 0x00800080
    "00 00 00 00"         // outputPath null
    "0C 00 00 00  42 00 6F 00 61 00 72 00 64 00 2F 00"  // templateFolder "Board/"
    "00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00"  // titleText1-5 null
    "08 00 00 00  68 00 74 00 6D 00 6C 00"  // pageExtension "html"
    "00 00 00 00");                          // imageFolder null

// Design "a": flags 0x0A, a title text whose code unit 0x0A0D is the data bytes 0D 0A (stored
// 0D 0D 0A) and one that is a line feed.
const Bytes kEntrya = Hex(
    "02 00 00 00  61 00"  // name "a"
    "0D 0A 00 00 00" +    // flags 0x0A
    Times(15, kZero4) +   // the other ten numbers and the five colours
    "00 00 00 00  00 00 00 00"  // outputPath, templateFolder null
    "02 00 00 00  0D 0D 0A"     // titleText1 u"\x0A0D"
    "02 00 00 00  0D 0A 00"     // titleText2 u"\n"
    "00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00");  // titleText3-5, ext, folder

// Design "b": the 1024 x 764 preset, an output path and a picture folder.
const Bytes kEntryb = Hex(
    "02 00 00 00  62 00"  // name "b"
    "00 00 00 00  00 00 00 00"  // flags, imageFormat
    "00 04 00 00  FC 02 00 00" +  // 1024 x 764
    Times(12, kZero4) +           // extraWidth ... colorChoice, the five colours
    "02 00 00 00  78 00"          // outputPath "x"
    + Times(7, kZero4) +          // templateFolder, titleText1-5, pageExtension null
    "06 00 00 00  69 00 6D 00 67 00");  // imageFolder "img"

// The record that kEntryA spells out in bytes; the two must be changed together. Fields not set
// here, such as textColor and outputPath, are the zeros and nulls of the fixture.
HtmlExportSettings DesignA() {
  HtmlExportSettings s;
  s.flags = 0x80;
  s.imageFormat = 1;
  s.imageWidth = 800;
  s.imageHeight = 600;
  s.extraWidth = 100;
  s.extraHeight = 100;
  s.extraValue = 3;
  s.exportCode = 5;
  s.intervalSeconds = 7;
  s.typeChoice = 2;
  s.colorChoice = 1;
  s.backgroundColor = 0x00FFFFFF;
  s.accentColor = 0x000A0B0C;
  s.linkColor = 0x00FF0000;
  s.followedLinkColor = 0x00800080;
  s.templateFolder = u"Board/";
  s.pageExtension = u"html";
  // These two set a trap: if either were saved, the bytes would no longer match kEntryA.
  s.templateRoot = u"/not/stored/";  // neither is stored
  s.documentPath = u"/not/stored.pptx";
  return s;
}

// The record behind kEntrya. Its values put the byte 0x0A into a number and into two strings,
// because the file stores each 0x0A as 0D 0A wherever it occurs.
HtmlExportSettings Designa() {
  HtmlExportSettings s;
  s.flags = 0x0A;
  // In little-endian order the unit 0x0A0D is 0D 0A, which already looks like a translated line
  // feed. Saving must still add a 0D, giving 0D 0D 0A, or loading would lose the first byte.
  s.titleText1 = std::u16string(1, char16_t{0x0A0D});
  s.titleText2 = u"\n";
  return s;
}

// The record behind kEntryb. Low byte first, 1024 = 0x0400 is stored as 00 04 00 00 and 764 =
// 0x02FC as FC 02 00 00.
HtmlExportSettings Designb() {
  HtmlExportSettings s;
  s.imageWidth = 1024;
  s.imageHeight = 764;
  s.outputPath = u"x";
  s.imageFolder = u"img";
  return s;
}

/// Every field the design file keeps, null and empty strings alike.
void ExpectStoredFieldsEqual(const HtmlExportSettings& a, const HtmlExportSettings& b) {
  // IsSameSettings skips the output path and compares the folders without case, so these need
  // checks of their own below.
  EXPECT_TRUE(IsSameSettings(a, b));
  // Null and empty count as equal, because an empty string is saved with length 0 and comes back
  // as null.
  EXPECT_EQ(IsEmptySetting(a.outputPath), IsEmptySetting(b.outputPath));
  if (!IsEmptySetting(a.outputPath) && !IsEmptySetting(b.outputPath)) {
    EXPECT_EQ(*a.outputPath, *b.outputPath);
  }
  // The folders compare without case in IsSameSettings; the file keeps them exactly.
  EXPECT_EQ(a.templateFolder.value_or(u""), b.templateFolder.value_or(u""));
  EXPECT_EQ(a.imageFolder.value_or(u""), b.imageFolder.value_or(u""));
}

/// A fresh folder under the system temporary folder, removed at the end.
struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp replaces the X's in this buffer and creates the folder, so tests running side by
    // side get different ones.
    std::string pattern = (fs::temp_directory_path() / "vl-design-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
    // mkdtemp gives rights to the owner alone. Others need to read and enter the folder because
    // one test saves from a child process running as another user.
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  }
  ~TempDir() {
    // Errors go into a code instead of an exception, which must not leave a destructor.
    std::error_code ec;
    // The owner's rights are restored before the removal: a folder that a test made read-only
    // would not let its files be deleted.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto& e : fs::recursive_directory_iterator(path, ec)) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path, ec);
  }
};

// Binary mode keeps the bytes as they are. A file that can't be opened gives an empty vector,
// which fails the comparison with a fixture.
Bytes ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Replaces what the file held; the folder must exist already. The stream closes on return, so the
// bytes are in the file when a test loads it.
void WriteAll(const fs::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Sorted because a directory is listed in no fixed order. The saving tests compare the whole list,
// so a temporary file left behind shows up.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// ---- the settings record ----------------------------------------------------------------------------

TEST(HtmlExportSettings, IsSameSettingsFollowsTheDesignRules) {
  // The folder and the third title are filled in so that the cases changing only their case have
  // text to compare.
  HtmlExportSettings base = DesignA();
  base.imageFolder = u"img";
  base.titleText3 = u"mail";
  struct Case {
    const char* what;
    void (*change)(HtmlExportSettings&);
    bool same;
  };
  // Each case makes one change and says whether the records still count as the same. In the last
  // one the length 6 is needed to keep the zero inside the string; the comparison stops there and
  // sees "html" on both sides.
  const Case cases[] = {
      {"only outputPath", [](HtmlExportSettings& s) { s.outputPath = u"/elsewhere/index.html"; }, true},
      {"templateRoot and documentPath", [](HtmlExportSettings& s) { s.templateRoot = u"r"; s.documentPath = u"d"; }, true},
      {"templateFolder in case", [](HtmlExportSettings& s) { s.templateFolder = u"BOARD/"; }, true},
      {"imageFolder in case", [](HtmlExportSettings& s) { s.imageFolder = u"IMG"; }, true},
      {"pageExtension in case", [](HtmlExportSettings& s) { s.pageExtension = u"HTML"; }, false},
      {"titleText3 in case", [](HtmlExportSettings& s) { s.titleText3 = u"Mail"; }, false},
      {"a colour", [](HtmlExportSettings& s) { s.linkColor ^= 1; }, false},
      {"exportCode", [](HtmlExportSettings& s) { s.exportCode = 0; }, false},
      {"typeChoice", [](HtmlExportSettings& s) { s.typeChoice = 3; }, false},
      {"a string after a zero code unit", [](HtmlExportSettings& s) { s.pageExtension = std::u16string(u"html\0x", 6); }, true},
  };
  for (const Case& c : cases) {
    HtmlExportSettings a = base, b = base;
    c.change(b);
    EXPECT_EQ(IsSameSettings(a, b), c.same) << c.what;
    // The answer must not depend on which record comes first.
    EXPECT_EQ(IsSameSettings(b, a), c.same) << c.what;
  }
}

// A null string and an empty one say the same in a design, but a blank is text.
TEST(HtmlExportSettings, NullAndEmptyAreTheSameButNotASpace) {
  HtmlExportSettings a, b;
  b.titleText1 = u"";
  EXPECT_TRUE(IsSameSettings(a, b));
  a.titleText1 = u" ";
  EXPECT_FALSE(IsSameSettings(a, b));
  // Two code units, of which the first is zero. Comparison ends at the zero, so this equals a null
  // string.
  b.titleText1 = std::u16string(u"\0z", 2);  // empty up to its zero
  a.titleText1.reset();
  EXPECT_TRUE(IsSameSettings(a, b));
}

// Starts from filled records both times, so that anything InitSettings or CopySettings leaves
// behind shows.
TEST(HtmlExportSettings, InitAndCopy) {
  HtmlExportSettings s = DesignA();
  InitSettings(s);
  InitSettings(s);  // twice is harmless
  EXPECT_TRUE(IsSameSettings(s, HtmlExportSettings{}));
  // IsSameSettings can't show this: it takes null and empty for the same and ignores the template
  // root and the document path.
  EXPECT_FALSE(s.templateFolder || s.pageExtension || s.templateRoot || s.documentPath);
  // The OR is 0 only if all four numbers are 0.
  EXPECT_EQ(s.flags | s.imageWidth | s.followedLinkColor | s.typeChoice, 0u);

  HtmlExportSettings source = DesignA();
  // Five code units with a zero in the third place; the copy ends there and keeps "ab".
  source.titleText1 = std::u16string(u"ab\0cd", 5);
  source.titleText2 = u"";
  // Starts with an output path and a picture folder, both null in the source, so the copy has to
  // remove them.
  HtmlExportSettings target = Designb();
  CopySettings(target, source);
  EXPECT_TRUE(IsSameSettings(target, source));
  EXPECT_EQ(*target.titleText1, u"ab");
  ASSERT_TRUE(target.titleText2.has_value());  // an empty string stays a string
  EXPECT_FALSE(target.outputPath.has_value());  // the target's own strings went
  // These two are copied although IsSameSettings does not look at them, hence the separate checks.
  EXPECT_EQ(target.templateRoot, source.templateRoot);
  EXPECT_EQ(target.documentPath, source.documentPath);
}

// True means different, the opposite sense to IsSameSettings. Case counts, and so does length:
// "abc" differs from "abcd".
TEST(HtmlExportSettings, StringsCompareOrdinally) {
  EXPECT_FALSE(IsStringDifferent(u"abc", u"abc"));
  EXPECT_TRUE(IsStringDifferent(u"abc", u"ABC"));
  EXPECT_TRUE(IsStringDifferent(u"abc", u"abcd"));
  EXPECT_FALSE(IsStringDifferent(u"", u""));
}

// ---- the design file: fixtures ---------------------------------------------------------------------

TEST(DesignFile, AnEmptyStoreIsTheHeaderAlone) {
  // The file has neither a count nor an end mark: after the 26 bytes of the header, designs follow
  // until the data ends.
  CDesignStore store;
  EXPECT_EQ(HexOf(store.FileBytes()), HexOf(kHeader));
  CDesignStore loaded;
  EXPECT_TRUE(loaded.LoadBytes(kHeader));
  EXPECT_EQ(loaded.GetCount(), 0);
}

// Checks the layout in both directions: records to bytes against the handwritten fixture, and
// bytes back to records through a real file.
TEST(DesignFile, ThreeDesignsGiveTheFixtureExactlyAndLoadBack) {
  const Bytes fixture = Cat({kHeader, kEntryA, kEntrya, kEntryb});
  CDesignStore store;
  // Added as b, A, a but written as A, a, b, so the file's order does not follow the order of
  // adding.
  store.AddDesign(Designb(), u"b");
  store.AddDesign(DesignA(), u"A");
  store.AddDesign(Designa(), u"a");
  EXPECT_EQ(HexOf(store.FileBytes()), HexOf(fixture));

  TempDir dir;
  const fs::path file = dir.path / "vldesign.dat";
  ASSERT_TRUE(store.Save(file));
  // FileBytes and the file on disk must agree byte for byte, so the line feed translation happens
  // once and not again while writing.
  EXPECT_EQ(HexOf(ReadAll(file)), HexOf(fixture));

  CDesignStore loaded;
  ASSERT_TRUE(loaded.Load(file));
  ASSERT_EQ(loaded.GetCount(), 3);
  EXPECT_EQ(loaded.GetName(0), u"A");  // the file's order
  EXPECT_EQ(loaded.GetName(1), u"a");
  EXPECT_EQ(loaded.GetName(2), u"b");
  for (const char16_t* name : {u"A", u"a", u"b"}) {
    SCOPED_TRACE(base::Utf16ToUtf8(name));
    // Dereferencing relies on the count and the names checked above.
    ExpectStoredFieldsEqual(*loaded.GetDesign(name), *store.GetDesign(name));
  }
  const HtmlExportSettings& a = *loaded.GetDesign(u"a");
  EXPECT_EQ(*a.titleText1, std::u16string(1, char16_t{0x0A0D}));  // 0D 0D 0A read back as 0D 0A
  EXPECT_EQ(*a.titleText2, u"\n");
  EXPECT_EQ(loaded.GetDesign(u"A")->accentColor, 0x000A0B0Cu);
  // extraValue stands before exportCode in the file. The different numbers 3 and 5 would reveal a
  // swap.
  EXPECT_EQ(loaded.GetDesign(u"A")->extraValue, 3);
  EXPECT_EQ(loaded.GetDesign(u"A")->exportCode, 5u);
  EXPECT_EQ(loaded.GetDesign(u"b")->imageHeight, 764u);  // the third preset stays 764
  EXPECT_FALSE(loaded.GetDesign(u"A")->templateRoot.has_value());
  EXPECT_FALSE(loaded.GetDesign(u"A")->documentPath.has_value());
}

// Five code units take 10 bytes, and 10 is 0x0A. The translation therefore applies to the length
// field too, which grows to 0D 0A 00 00 00.
TEST(DesignFile, AFiveUnitNameHasItsLengthByteTranslated) {
  CDesignStore store;
  store.AddDesign(HtmlExportSettings{}, u"Blues");
  // The 25 zero fields after the name are 11 numbers, 5 colours and 9 string lengths.
  const Bytes expected = Cat({kHeader, Hex("0D 0A 00 00 00  42 00 6C 00 75 00 65 00 73 00" + Times(25, kZero4))});
  EXPECT_EQ(HexOf(store.FileBytes()), HexOf(expected));
  CDesignStore loaded;
  ASSERT_TRUE(loaded.LoadBytes(expected));
  ASSERT_EQ(loaded.GetCount(), 1);
  EXPECT_EQ(loaded.GetName(0), u"Blues");
}

// A string is saved only up to its first zero: u"ab\0cd" has five units but is written as 4 bytes.
// An empty string is written like a null one, as a length of 0.
TEST(DesignFile, NullAndEmptyStringsBothLoadAsNullAndAZeroEndsAString) {
  HtmlExportSettings s;
  s.outputPath = u"";
  s.titleText1 = std::u16string(u"ab\0cd", 5);
  CDesignStore store;
  store.AddDesign(s, u"n");
  const Bytes expected = Cat({kHeader, Hex("02 00 00 00  6E 00" + Times(16, kZero4) +
                                           "00 00 00 00  00 00 00 00"  // outputPath "" and null
                                           "04 00 00 00  61 00 62 00" +  // titleText1 "ab"
                                           Times(6, kZero4))});
  EXPECT_EQ(HexOf(store.FileBytes()), HexOf(expected));
  CDesignStore loaded;
  ASSERT_TRUE(loaded.LoadBytes(expected));
  const HtmlExportSettings& d = *loaded.GetDesign(u"n");
  // The empty path that was saved returns as null, since the file can't tell the two apart.
  EXPECT_FALSE(d.outputPath.has_value());
  EXPECT_FALSE(d.templateFolder.has_value());
  EXPECT_EQ(*d.titleText1, u"ab");
}

// Names are matched with their case, so "Blue" and "blue" are separate entries and "BLUE" finds
// neither.
TEST(DesignFile, AddReplacesInPlaceAndNamesKeepTheirCase) {
  CDesignStore store;
  store.AddDesign(DesignA(), u"Blue");
  store.AddDesign(Designb(), u"blue");
  store.AddDesign(Designa(), u"Blue");  // replaces, keeps its place
  ASSERT_EQ(store.GetCount(), 2);
  EXPECT_EQ(store.GetName(0), u"Blue");
  // 0x0A belongs to the last record added; the first one under this name had 0x80.
  EXPECT_EQ(store.GetDesign(u"Blue")->flags, 0x0Au);
  store.RemoveDesign(u"BLUE");  // not stored: nothing changes
  EXPECT_EQ(store.GetCount(), 2);
  store.RemoveDesign(u"blue");
  ASSERT_EQ(store.GetCount(), 1);
  EXPECT_EQ(store.GetName(0), u"Blue");
  EXPECT_EQ(store.GetDesign(u"blue"), nullptr);
}

// ---- damaged files -----------------------------------------------------------------------------------

TEST(DesignFile, DamagedFilesLoadWhatWasReadAndSaveValidFiles) {
  // A name with nothing after it. The cases put their own bytes behind it.
  const Bytes entryAHead = Hex("02 00 00 00  41 00");
  // Entry A up to (and with the first half of) its template folder's text.
  const Bytes cutInString(kEntryA.begin(), kEntryA.begin() + 6 + 65 + 4 + 4 + 4);
  // `loads` is the expected result of Load, and `names` lists the designs that must be in the
  // store afterwards, in order. `check` may be null when the names say enough.
  struct Case {
    const char* what;
    Bytes bytes;
    bool loads;
    std::vector<std::u16string> names;
    void (*check)(const CDesignStore&);
  };
  // The cases fix one rule: the header must match completely, or Load returns false and the store
  // is empty. Behind a good header a damaged entry does not make Load fail; what could be read is
  // kept and the rest of the entry keeps its initial values.
  std::vector<Case> cases = {
      {"header only", kHeader, true, {}, nullptr},
      {"shorter than the header", Bytes(kHeader.begin(), kHeader.begin() + 20), false, {}, nullptr},
      {"empty file", {}, false, {}, nullptr},
      {"a foreign header", Cat({Hex("56 4C 50 72 65 73 65 6E 74 2E 48 54 4D 4C 2E 44 65 73 69 67 6E 2E 46 69 6C 66"), kEntryA}),
       false, {}, nullptr},
      {"a zero inside the header", Cat({Hex("56 4C 50 00 65 73 65 6E 74 2E 48 54 4D 4C 2E 44 65 73 69 67 6E 2E 46 69 6C 65"), kEntryA}),
       false, {}, nullptr},
      {"cut inside a name", Cat({kHeader, Hex("04 00 00 00  41 00")}), true, {u"A"},
       [](const CDesignStore& s) { EXPECT_TRUE(IsSameSettings(*s.GetDesign(u"A"), HtmlExportSettings{})); }},
      {"cut inside the numbers", Cat({kHeader, entryAHead, Hex("80 00 00 00  01 00")}), true, {u"A"},
       [](const CDesignStore& s) {
         EXPECT_EQ(s.GetDesign(u"A")->flags, 0x80u);
         // Two of its four bytes were there, 01 00. A number that is cut counts for nothing, so
         // this is 0 and not 1.
         EXPECT_EQ(s.GetDesign(u"A")->imageFormat, 0u);  // the cut number
       }},
      {"cut inside a string", Cat({kHeader, kEntrya, cutInString}), true, {u"a", u"A"},
       [](const CDesignStore& s) {
         const HtmlExportSettings& d = *s.GetDesign(u"A");
         EXPECT_EQ(d.followedLinkColor, 0x00800080u);
         // cutInString has 83 bytes: 6 for the name, 65 for the 16 numbers and colours with one
         // added 0D, 4 for the null output path, 4 for the folder's length and 4 of its 12 text
         // bytes. Those 4 bytes are "Bo".
         EXPECT_EQ(*d.templateFolder, u"Bo");
         EXPECT_FALSE(d.pageExtension.has_value());
       }},
      {"cut inside a length", Cat({kHeader, kEntryA, Hex("02 00")}), true, {u"A"}, nullptr},
      {"a name length of 0xFFFFFFFF", Cat({kHeader, kEntryA, Hex("FF FF FF FF  62 00 00 00")}), true, {u"A", u"b"},
       [](const CDesignStore& s) {
         // The entry before the damage must be complete. The oversized length takes in the 4 bytes
         // that are left, 62 00 00 00, and the zero unit ends the name after "b".
         ExpectStoredFieldsEqual(*s.GetDesign(u"A"), DesignA());
         EXPECT_TRUE(IsSameSettings(*s.GetDesign(u"b"), HtmlExportSettings{}));
       }},
      {"a string length of 0xFFFFFFFF", Cat({kHeader, Bytes(kEntryA.begin(), kEntryA.end() - 16), Hex("FF FF FF FF  68 00")}),
       true, {u"A"},
       [](const CDesignStore& s) {
         // The last 16 bytes of kEntryA are the extension's length and text (4 + 8) and the null
         // folder (4). In their place stand a huge length and 68 00, so "h" is read and nothing is
         // left for the folder.
         EXPECT_EQ(*s.GetDesign(u"A")->pageExtension, u"h");
         EXPECT_FALSE(s.GetDesign(u"A")->imageFolder.has_value());
       }},
      {"odd byte lengths", Cat({kHeader, Hex("03 00 00 00  41 00 42" + Times(16, kZero4) +
                                             "00 00 00 00  00 00 00 00"
                                             "03 00 00 00  61 00 62"      // titleText1: "a", the odd byte dropped
                                             "02 00 00 00  63 00" +       // titleText2 "c"
                                             Times(5, kZero4))}),
       true, {u"A"},
       [](const CDesignStore& s) {
         // Three bytes are announced and three are consumed, though only 61 00 makes a whole unit.
         // Without consuming the odd 62, the next length would be read one byte too early and "c"
         // would be lost.
         EXPECT_EQ(*s.GetDesign(u"A")->titleText1, u"a");
         EXPECT_EQ(*s.GetDesign(u"A")->titleText2, u"c");
       }},
      {"a name twice: the first stays", Cat({kHeader, kEntryA, entryAHead, Hex("01 00 00 00")}), true, {u"A"},
       [](const CDesignStore& s) { EXPECT_EQ(s.GetDesign(u"A")->flags, 0x80u); }},
      {"a lone 0x0D is data", Cat({kHeader, Hex("02 00 00 00  0D 00" + Times(25, kZero4))}), true, {u"\r"}, nullptr},
  };
  // The cases share one folder and one file name, so each case overwrites the file of the case
  // before.
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDesignStore store;
    const fs::path file = dir.path / "vldesign.dat";
    WriteAll(file, c.bytes);
    EXPECT_EQ(store.Load(file), c.loads);
    // An ASSERT, because the checks below dereference what GetDesign returns for these names.
    ASSERT_EQ(store.GetCount(), static_cast<int>(c.names.size()));
    for (std::size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(store.GetName(static_cast<int>(i)), c.names[i]);
    if (c.check) c.check(store);
    // The next save writes a whole, valid file with the same designs.
    ASSERT_TRUE(store.Save(file));
    // Where Load failed, the store is empty and the saved file must be the header alone.
    const Bytes saved = ReadAll(file);
    ASSERT_GE(saved.size(), kHeader.size());
    EXPECT_TRUE(std::equal(kHeader.begin(), kHeader.end(), saved.begin()));
    CDesignStore again;
    ASSERT_TRUE(again.Load(file));
    ASSERT_EQ(again.GetCount(), store.GetCount());
    for (int i = 0; i < store.GetCount(); ++i) {
      const std::u16string name = store.GetName(i);
      ASSERT_NE(again.GetDesign(name), nullptr);
      ExpectStoredFieldsEqual(*again.GetDesign(name), *store.GetDesign(name));
    }
    // Writing the reloaded designs gives the same bytes again, so nothing drifts from one save to
    // the next.
    EXPECT_EQ(again.FileBytes(), saved);
  }
}

// A length read from the file must not decide how much memory is reserved. 0x7FFFFFFF would ask
// for about 2 GB, while only 170 bytes follow.
TEST(DesignFile, AHugeLengthInASmallFileAllocatesNothingOfThatSize) {
  // 200 bytes: the header, a name length of 0x7FFFFFFF and 170 bytes of name.
  Bytes bytes = Cat({kHeader, Hex("FF FF FF 7F")});
  while (bytes.size() < 200) bytes.push_back(bytes.size() % 2 == 0 ? 0x41 : 0x00);
  // The filling starts at 26 + 4 = 30 bytes. Even positions get 0x41 and odd ones 0, so the 170
  // bytes are 85 letters "A".
  ASSERT_EQ(bytes.size(), 200u);
  TempDir dir;
  const fs::path file = dir.path / "vldesign.dat";
  WriteAll(file, bytes);

  // The address space may grow by 64 MB at most while the file loads (no limit in sanitizer builds).
  long pages = 0;
  // The first number in statm is the size of the process's address space in pages.
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  ASSERT_GT(pages, 0);
  // Pages times page size plus 64 << 20 bytes. With 10000 pages of 4096 bytes that is 40960000 +
  // 67108864 = 108068864.
  const std::uint64_t limit = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)) + (64u << 20);
  // The limit is set in a child so that this process keeps its own. The function returns an empty
  // text for success and otherwise the reason.
  const auto outcome = vltest::RunInChild(
      [&]() -> std::string {
        CDesignStore store;
        if (!store.Load(file)) return "not loaded";
        // The name is cut where the file ends: 170 bytes give 85 units.
        if (store.GetCount() != 1 || store.GetName(0) != std::u16string(85, u'A')) return "not the cut entry";
        return "";
      },
      {.addressSpace = limit});
  EXPECT_EQ(outcome.Failure(), "");
}

// ---- saving ------------------------------------------------------------------------------------------

TEST(DesignFile, SaveCreatesTheFolder) {
  TempDir dir;
  // Two levels, "data" and "VLPresent", do not exist yet; Save has to create both.
  const fs::path file = dir.path / "data" / "VLPresent" / "vldesign.dat";
  CDesignStore store;
  store.AddDesign(DesignA(), u"A");
  ASSERT_TRUE(store.Save(file));
  EXPECT_EQ(ReadAll(file), Cat({kHeader, kEntryA}));
}

TEST(DesignFile, ASaveOverAFolderFailsAndLeavesIt) {
  TempDir dir;
  const fs::path file = dir.path / "vldesign.dat";
  // The target's name is taken by a folder, so no file can be put in its place. The file inside
  // shows whether a failed save removed anything.
  fs::create_directory(file);
  WriteAll(file / "inside", Hex("01 02 03"));
  CDesignStore store;
  store.AddDesign(DesignA(), u"A");
  EXPECT_FALSE(store.Save(file));
  EXPECT_TRUE(fs::is_directory(file));
  EXPECT_EQ(ReadAll(file / "inside"), Hex("01 02 03"));
  EXPECT_EQ(Entries(dir.path), std::vector<std::string>{"vldesign.dat"});  // no temporary file
}

TEST(DesignFile, ASaveIntoAReadOnlyFolderFailsAndLeavesTheFile) {
  TempDir dir;
  const fs::path folder = dir.path / "ro";
  fs::create_directory(folder);
  const fs::path file = folder / "vldesign.dat";
  const Bytes old = Cat({kHeader, kEntryb});
  // The old file is written while the folder still allows it; the write permission goes
  // afterwards.
  WriteAll(file, old);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  // One save attempt, used by both branches below. It builds its own store, so it can run in a
  // child as well.
  auto attempt = [&] {
    CDesignStore store;
    store.AddDesign(DesignA(), u"A");
    return store.Save(file);
  };
  if (::geteuid() == 0) {
    // The superuser writes anywhere: the save runs in a child that gave that up.
    const auto outcome = vltest::RunInChild([&]() -> std::string {
      // The group is given up first: once the user id has changed, the process may no longer
      // change its group.
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) return "no unprivileged user";
      return attempt() ? "the save succeeded" : "";
    });
    EXPECT_EQ(outcome.Failure(), "");
  } else {
    EXPECT_FALSE(attempt());
  }
  // Checked in the parent, which sees the same disk as the child. The old bytes and the single
  // folder entry show that the failed save left no trace.
  EXPECT_EQ(ReadAll(file), old);
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"vldesign.dat"});
}

TEST(DesignFile, AFailingWriteLeavesTheOldFile) {
  TempDir dir;
  const fs::path file = dir.path / "vldesign.dat";
  const Bytes old = Cat({kHeader, kEntryb});
  WriteAll(file, old);
  CDesignStore store;
  HtmlExportSettings big = DesignA();
  // 4000 units are 8000 bytes, far above the limit of 100, so the failure comes while the content
  // is being written and not when the file is opened.
  big.titleText4 = std::u16string(4000, u'x');
  store.AddDesign(big, u"A");
  // Files may not grow past 100 bytes while saving: the write fails part way.
  const auto outcome = vltest::RunInChild([&]() -> std::string { return store.Save(file) ? "the save succeeded" : ""; },
                                          {.fileSize = 100});
  EXPECT_EQ(outcome.Failure(), "");
  // The old design must survive whole, so the new content may not be written straight into the
  // existing file.
  EXPECT_EQ(ReadAll(file), old);
  EXPECT_EQ(Entries(dir.path), std::vector<std::string>{"vldesign.dat"});
}

// Neither a missing file nor a folder under that name may throw or leave designs behind: Load
// answers false and the store stays empty.
TEST(DesignFile, LoadOfAMissingFileOrAFolderIsFalse) {
  TempDir dir;
  CDesignStore store;
  EXPECT_FALSE(store.Load(dir.path / "missing.dat"));
  EXPECT_FALSE(store.Load(dir.path));
  EXPECT_EQ(store.GetCount(), 0);
}

}  // namespace
