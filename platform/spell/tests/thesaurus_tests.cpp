// The thesaurus against the entries read straight from mythes-en-us's files with awk, and the
// thesaurus files of a language.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/base/Utf.h"
#include "platform/spell/Thesaurus.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;

namespace {

/// The meanings of a word as the .dat file holds them at the offset the .idx file gives: one line
/// "word|count", then count lines "(part of speech)|synonym|synonym...".
std::vector<spell::ThesMeaning> ReadWithAwk(const spell::ThesDict& d, const std::string& word) {
  // The first line of the index names the encoding, so the search starts at the second. A match
  // prints the byte offset of the entry in the .dat file and stops; an unknown word prints
  // nothing, which gives the empty result below.
  const std::string offset = vltest::RunCommand("awk -F'|' -v w='" + word + "' 'NR > 1 && $1 == w { print $2; exit }' '" +
                                                d.index.string() + "'");
  std::vector<spell::ThesMeaning> out;
  if (offset.empty()) return out;
  const std::string lines = vltest::RunCommand("tail -c +$((" + offset.substr(0, offset.find('\n')) + " + 1)) '" +
                                               d.data.string() + "' | awk -F'|' 'NR == 1 { n = $2; next } NR <= n + 1 { print }'");
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);) {
    spell::ThesMeaning m;
    std::istringstream fields(line);
    std::string field;
    bool first = true;
    // The first field is the part of speech, and each one after it is a synonym, kept as the file
    // has it.
    while (std::getline(fields, field, '|')) {
      if (first) m.partOfSpeech = base::Utf8ToUtf16(field);
      else m.synonyms.push_back(base::Utf8ToUtf16(field));
      first = false;
    }
    out.push_back(std::move(m));
  }
  return out;
}

TEST(Thesaurus, MeaningsAndSynonymsAreTheFilesEntries) {
  const auto files = GetThesDict(1);
  if (!files) GTEST_SKIP() << "mythes-en-us is not installed (no thesaurus for en_US in /usr/share/mythes)";
  if (!vltest::HaveProgram("awk")) GTEST_SKIP() << "awk missing";
  spell::Thesaurus thesaurus(*files);
  ASSERT_TRUE(thesaurus.IsOpen());
  for (const std::string word : {"happy", "bank", "run", "zzyzxqv"}) {
    SCOPED_TRACE(word);
    const auto expected = ReadWithAwk(*files, word);
    const auto got = thesaurus.Lookup(base::Utf8ToUtf16(word));
    EXPECT_EQ(got, expected);
    // Two empty lists would also compare equal, so one word must be seen to give several meanings.
    if (word == "bank") {
      EXPECT_GT(got.size(), 5u) << "a word of several meanings";
    }
    if (word == "zzyzxqv") {
      EXPECT_TRUE(got.empty());
    }
  }
  EXPECT_EQ(thesaurus.Lookup(u"Happy"), thesaurus.Lookup(u"happy")) << "looked up in lower case when absent";
  // A word of absurd length has to come back as not found.
  EXPECT_TRUE(thesaurus.Lookup(std::u16string(5000, u'a')).empty());
}

// An encoding line is enough content here, since only the finding of the files is tested. Names
// with and without the _v2 ending count, and both the .idx and the .dat must be there.
TEST(Thesaurus, FilesOfALanguage) {
  const fs::path dir = vltest::TempDir("thes-files");
  std::ofstream(dir / "th_de_DE_v2.idx") << "UTF-8\n";
  std::ofstream(dir / "th_de_DE_v2.dat") << "UTF-8\n";
  std::ofstream(dir / "th_fr_FR.idx") << "UTF-8\n";
  std::ofstream(dir / "th_fr_FR.dat") << "UTF-8\n";
  std::ofstream(dir / "th_it_IT.idx") << "UTF-8\n";  // no .dat: no thesaurus
  const std::vector<fs::path> folders{dir};
  ASSERT_TRUE(spell::FindThesDict(7, folders));
  EXPECT_EQ(spell::FindThesDict(7, folders)->data, dir / "th_de_DE_v2.dat");
  EXPECT_EQ(spell::FindThesDict(6, folders)->index, dir / "th_fr_FR.idx");
  EXPECT_FALSE(spell::FindThesDict(8, folders));
  // Number 3 has no locale, so there is no file name to look for; the next line has a locale but
  // no folders.
  EXPECT_FALSE(spell::FindThesDict(3, folders));
  EXPECT_FALSE(spell::FindThesDict(20, {}));
  // A remark in brackets after the synonym is cut off together with the space before it, while a
  // hyphen belongs to the word.
  EXPECT_EQ(spell::SynonymText(u"blessed (similar term)"), u"blessed");
  EXPECT_EQ(spell::SynonymText(u"well-chosen"), u"well-chosen");
}

}  // namespace
