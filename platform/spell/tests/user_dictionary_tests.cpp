// The user dictionary read from damaged files, and words appended without harm to the file that was there.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "platform/spell/UserDictionary.h"
#include "tests/support/ChildRun.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;

namespace {

// Gives the bytes unchanged. A file that cannot be opened reads as an empty string, just like an
// empty file.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(UserDictionary, DamagedFilesGiveWhatIsSane) {
  const fs::path dir = vltest::TempDir("user-lex-read");
  // At 10 MB the line is far over the 256 bytes of a word but under the 16 MB limit of the file.
  // It must count as one skipped line, and "omega" after it must still be read.
  const std::string hugeLine(10u << 20, 'x');
  // The four bad lines hold stray bytes, an overlong form, a surrogate and a sequence cut short by
  // the line end. Empty lines are left out without being counted, so the CR LF case expects 0
  // skipped.
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> words;
    std::size_t skipped;
  } cases[] = {
      {"plain", "alpha\nbeta\n", {"alpha", "beta"}, 0},
      {"no final line end", "alpha\nbeta", {"alpha", "beta"}, 0},
      {"CR LF", "alpha\r\nbeta\r\n\r\n", {"alpha", "beta"}, 0},
      {"byte-order mark", "\xEF\xBB\xBF" "alpha\n", {"alpha"}, 0},
      {"empty", "", {}, 0},
      {"invalid UTF-8", "good\n\xFF\xFE" "bad\nStra\xC3\x9F" "e\nover\xC0\xAFlong\nsurr\xED\xA0\x80\ncut\xE2\x82\n", {"good", "Straße"}, 4},
      {"a 10 MB line", "alpha\n" + hugeLine + "\nomega\n", {"alpha", "omega"}, 1},
      {"NUL bytes", std::string("nul\0byte\nok\n", 12), {"nul", "ok"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir / "USER.LEX";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
    // Under limits on memory and processor time, a reader that runs wild on damaged input ends the
    // child and not the whole test run.
    const auto outcome = vltest::RunInChild(
        [&]() -> std::string {
          const auto got = spell::ReadUserDictionary(file);
          if (!got.opened) return "not opened";
          std::vector<std::string> expected = c.words;
          // A string made from a plain literal ends at the first NUL, so the table can only hold
          // "nul"; the true word of 8 bytes is built here with its length.
          if (std::string(c.name) == "NUL bytes") expected = {std::string("nul\0byte", 8), "ok"};
          if (got.words != expected) return "words differ: " + std::to_string(got.words.size());
          if (got.skippedLines != c.skipped) return "skipped " + std::to_string(got.skippedLines);
          return "";
        },
        vltest::ChildLimits{.addressSpace = 2ull << 30, .cpuSeconds = 20});
    EXPECT_EQ(outcome.Failure(), "");
  }
}

TEST(UserDictionary, NoFileAFolderOrAPipeIsNoDictionary) {
  const fs::path dir = vltest::TempDir("user-lex-kinds");
  EXPECT_FALSE(spell::ReadUserDictionary(dir / "missing.lex").opened);
  EXPECT_FALSE(spell::ReadUserDictionary(dir).opened);
  const fs::path fifo = dir / "pipe.lex";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A pipe with no writer would block a plain open for reading; it is refused instead.
  const auto outcome = vltest::RunInChild(
      [&]() -> std::string { return spell::ReadUserDictionary(fifo).opened ? "opened a pipe" : ""; },
      vltest::ChildLimits{.cpuSeconds = 5});
  EXPECT_EQ(outcome.Failure(), "");
  std::error_code ec;
  EXPECT_FALSE(spell::AppendUserWord(fifo, "word", ec));
}

TEST(UserDictionary, AppendKeepsTheOldBytesAndAddsOneLine) {
  const fs::path dir = vltest::TempDir("user-lex-append");
  const fs::path file = dir / "sub" / "USER.LEX";
  std::error_code ec;
  ASSERT_TRUE(spell::AppendUserWord(file, "first", ec)) << ec.message();
  EXPECT_EQ(Read(file), "first\n");
  // This leaves a last line that is not UTF-8 and has no line end. The next append must copy the
  // byte FF untouched and put a line end before its own word.
  std::ofstream(file, std::ios::binary | std::ios::app) << "\xFF" "kept as it was";
  ASSERT_TRUE(spell::AppendUserWord(file, "Straße", ec));
  EXPECT_EQ(Read(file), "first\n\xFF" "kept as it was\nStraße\n");
  // An empty word, a line break of either kind or bad UTF-8 would break the rule of one readable
  // word per line, so each is refused and the file stays as it was.
  for (const std::string bad : {"", "two\nlines", "cr\r", "\xFF"}) EXPECT_FALSE(spell::AppendUserWord(file, bad, ec));
  EXPECT_EQ(Read(file), "first\n\xFF" "kept as it was\nStraße\n");

  // A link is followed: its target gets the word and the link stays.
  const fs::path link = dir / "link.lex";
  // Renaming a new file over the link's own path would put a plain file in its place, so the link
  // has to be resolved before the write.
  fs::create_symlink(file, link);
  ASSERT_TRUE(spell::AppendUserWord(link, "linked", ec));
  EXPECT_TRUE(fs::is_symlink(link));
  // The line that begins with FF is still in the file but is skipped in reading, so three words
  // come back.
  EXPECT_EQ(spell::ReadUserDictionary(file).words, (std::vector<std::string>{"first", "Straße", "linked"}));
}

// The old file has 11 bytes and the new one would need 31, over the limit of 16. The copy of the
// old bytes fits and the write breaks off inside the new word.
TEST(UserDictionary, AFailedWriteLeavesTheOldFile) {
  const fs::path dir = vltest::TempDir("user-lex-full");
  const fs::path file = dir / "USER.LEX";
  std::ofstream(file, std::ios::binary) << "alpha\nbeta\n";
  const auto outcome = vltest::RunInChild(
      [&]() -> std::string {
        std::error_code ec;
        return spell::AppendUserWord(file, "gamma-delta-epsilon", ec) ? "reported success" : "";
      },
      vltest::ChildLimits{.fileSize = 16});
  EXPECT_EQ(outcome.Failure(), "");
  EXPECT_EQ(Read(file), "alpha\nbeta\n");
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++files;
  // Only the old file remains, so the partly written one must have been removed on failure.
  EXPECT_EQ(files, 1u);
}

}  // namespace
