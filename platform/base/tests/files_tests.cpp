/*
 * Exercises the path, temporary file, memory file, profile and folder helpers, using real files
 * where the disk is involved. Tests that write files ask TempDir for a folder under a name of
 * their own, and ReadAll reads the results back without going through the code under test. The
 * steps within a test often build on each other: file positions, names already taken and
 * environment variables carry over from one check to the next, so they cannot be reordered freely.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "platform/base/Folders.h"
#include "platform/base/MemFile.h"
#include "platform/base/Paths.h"
#include "platform/base/Profile.h"
#include "platform/base/TempFiles.h"
#include "platform/base/Utf.h"
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they were written. A file that cannot be opened gives an empty
// string, so it shows up as a mismatch wherever text is expected.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Paths, SplitTitleAndFolderRules) {
  struct Case {
    const char* path;
    std::u16string folder, name, ext, title;
    const char* parent;
  };
  // The extension starts at the last dot of the file name, but a dot that opens the name starts
  // none, and dots in folder names do not count. The folder part keeps its trailing slashes, while
  // the parent loses them unless it is the root.
  for (const auto& c : std::vector<Case>{
           {"/home/u/Talk.PPTX", u"/home/u/", u"Talk", u".PPTX", u"Talk", "/home/u"},
           {"talk.final.pptx", u"", u"talk.final", u".pptx", u"talk.final", ""},
           {"/a/.profile", u"/a/", u".profile", u"", u".profile", "/a"},
           {"/a/b/", u"/a/b/", u"", u"", u"", "/a"},
           {"/talk", u"/", u"talk", u"", u"talk", "/"},
           {"/", u"/", u"", u"", u"", "/"},
           {"dir.x/noext", u"dir.x/", u"noext", u"", u"noext", "dir.x"},
           {"a//b", u"a//", u"b", u"", u"b", "a"},
       }) {
    base::PathParts p = base::SplitPath(c.path);
    EXPECT_EQ(p.folder, c.folder) << c.path;
    EXPECT_EQ(p.name, c.name) << c.path;
    EXPECT_EQ(p.extension, c.ext) << c.path;
    // Splitting loses nothing: the three parts joined give the path back, doubled slashes
    // included.
    EXPECT_EQ(p.folder + p.name + p.extension, base::PathToText(c.path)) << c.path;
    EXPECT_EQ(base::FileTitle(c.path), c.title) << c.path;
    EXPECT_EQ(base::RemoveFileSpec(c.path), fs::path(c.parent)) << c.path;
  }
  EXPECT_TRUE(base::HasExtension("/x/TALK.PPS", u".pps"));
  // The whole extension must match, not just its beginning.
  EXPECT_FALSE(base::HasExtension("/x/talk.ppsx", u".pps"));
  EXPECT_EQ(base::LowerExtension("Bild.JPEG"), u".jpeg");
  EXPECT_EQ(base::PathToText(base::TextToPath(u"/tmp/\u00e9t\u00e9.pptx")), u"/tmp/\u00e9t\u00e9.pptx");
}

TEST(TempFiles, AnExistingNameIsNeverOpened) {
  fs::path dir = vltest::TempDir("temp-exclusive");
  {
    std::ofstream(dir / "vlp10.png") << "someone else's";
  }
  fs::create_symlink(dir / "elsewhere", dir / "vlp11.png");  // a dangling link is refused too

  std::error_code ec;
  // The error code matters as well as the refusal: it tells a name in use from other failures.
  EXPECT_FALSE(base::CreateFileExclusive(dir / "vlp10.png", ec));
  EXPECT_EQ(ec, std::errc::file_exists);

  // The number goes into the name in hexadecimal: 0x10 gives vlp10, which is taken, vlp11 is the
  // link, and vlp12 is the first free one.
  auto file = base::CreateUniqueFile(dir, "vlp", 0x10, u"png");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Path(), dir / "vlp12.png") << "counts past both names in use";
  EXPECT_EQ(ReadAll(dir / "vlp10.png"), "someone else's");
  // Had the dangling link been followed, its target would exist now.
  EXPECT_FALSE(fs::exists(dir / "elsewhere"));

  EXPECT_TRUE(file->Write(std::string_view("picture")));
  EXPECT_TRUE(file->Close());
  // Keep gives up the removal on destruction, so the reset below leaves the file in place;
  // `dropped` further down shows the other case.
  fs::path kept = file->Keep();
  file.reset();
  EXPECT_EQ(ReadAll(kept), "picture") << "a kept file stays";

  {
    auto dropped = base::CreateUniqueFile(dir, "vlp", 0x20, u"");
    ASSERT_TRUE(dropped);
    // An empty extension adds no dot.
    EXPECT_EQ(dropped->Path(), dir / "vlp20");
  }
  EXPECT_FALSE(fs::exists(dir / "vlp20")) << "a file nobody kept is removed";

  // A separator in the extension could place the file in another folder; one that is too long or
  // not ASCII is refused too.
  for (std::u16string_view bad : {u"../x", u"p/ng", u"toolongext", u"p\u00e9"})
    EXPECT_FALSE(base::CreateUniqueFile(dir, "vlp", 0, bad)) << base::Utf16ToUtf8(bad);
}

TEST(TempFiles, PrivateFolderIsTheProcesssOwn) {
  const fs::path& folder = base::PrivateTempFolder();
  ASSERT_FALSE(folder.empty());
  struct stat st {};
  // lstat does not follow links, so a symbolic link to a folder would fail the check below.
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Comparing addresses shows that a second call answers with the same path object.
  EXPECT_EQ(&base::PrivateTempFolder(), &folder);
}

TEST(TempFiles, SafeWriterReplacesOnlyOnSuccess) {
  fs::path dir = vltest::TempDir("safe-writer");
  fs::path target = dir / "talk.pptx";
  { std::ofstream(target) << "old"; }
  ::chmod(target.c_str(), 0640);
  {
    base::SafeFileWriter failed(target);
    ASSERT_TRUE(failed.IsOpen());
    EXPECT_EQ(failed.TempPath().parent_path(), dir) << "written beside the target, so the rename stays on one disk";
    failed.Write(std::string_view("half"));
  }  // no Commit: a failed save
  EXPECT_EQ(ReadAll(target), "old");
  // The one entry left is the target itself, so the temporary file of the failed save is gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "nothing left behind";

  base::SafeFileWriter ok(target);
  ASSERT_TRUE(ok.Write(std::string_view("new")));
  ASSERT_TRUE(ok.Commit());
  EXPECT_EQ(ReadAll(target), "new");
  struct stat st {};
  ::stat(target.c_str(), &st);
  // 0640 was set above and differs from the usual 0644 of a new file and 0600 of a temporary one,
  // so a match points to the old file's mode being carried over.
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replaced file keeps its permissions";

  // With no folder to hold the temporary file the writer cannot open, and Commit must then report
  // failure instead of success.
  base::SafeFileWriter noFolder(dir / "missing" / "x.pptx");
  EXPECT_FALSE(noFolder.IsOpen());
  EXPECT_FALSE(noFolder.Commit());
}

TEST(MemFile, WritesAtPositionAndShortReadsReturnWhatIsThere) {
  base::CMemFile file;
  ASSERT_TRUE(file.Write("abcdef", 6));
  // Going back to 2 makes the next write replace "cd": the length stays 6 and the position ends at
  // 2 + 2 = 4.
  file.Seek(2, base::CMemFile::SeekFrom::Begin);
  ASSERT_TRUE(file.Write("XY", 2));
  EXPECT_EQ(file.GetLength(), 6u);
  EXPECT_EQ(file.GetPosition(), 4u);

  char buf[16] = {};
  file.SeekToBegin();
  EXPECT_EQ(file.Read(buf, sizeof buf), 6u) << "a short read returns fewer bytes";
  EXPECT_EQ(std::string(buf, 6), "abXYef");
  EXPECT_EQ(file.Read(buf, 4), 0u);

  // A refused seek must leave the position alone, here at the end after the reads.
  EXPECT_FALSE(file.Seek(-1, base::CMemFile::SeekFrom::Begin));
  EXPECT_EQ(file.GetPosition(), 6u);
  // Two past the end of 6 is position 8. The one-byte write there makes the length 9 and leaves
  // bytes 6 and 7 as the gap.
  ASSERT_TRUE(file.Seek(2, base::CMemFile::SeekFrom::End));
  ASSERT_TRUE(file.Write("!", 1));
  ASSERT_EQ(file.GetLength(), 9u);
  EXPECT_EQ(file.Data()[6], std::byte{0}) << "a gap before the write is zero";

  std::vector<char> big(3000, 'z');
  // Writing continues at position 9, so the length becomes 9 + 3000.
  ASSERT_TRUE(file.Write(big.data(), big.size()));
  EXPECT_EQ(file.GetLength(), 3009u);
}

TEST(MemFile, AttachedBlockIsUsedInPlaceAndNeverGrows) {
  std::byte block[4] = {std::byte{1}, std::byte{2}, std::byte{3}, std::byte{4}};
  base::CMemFile file;
  // Gives the file contents and a position of its own first, to show that Attach replaces both.
  file.Write("zz", 2);
  file.Attach(block, sizeof block);
  EXPECT_EQ(file.GetLength(), 4u);
  EXPECT_EQ(file.GetPosition(), 0u);
  std::byte two[2];
  EXPECT_EQ(file.Read(two, 2), 2u);
  EXPECT_EQ(two[1], std::byte{2});
  // The read left the position at 2, so this byte lands in block[2] and one byte of room remains.
  EXPECT_TRUE(file.Write("\x09", 1));
  EXPECT_EQ(block[2], std::byte{9}) << "written in place";
  EXPECT_FALSE(file.Write("xx", 2)) << "one byte left: the block does not grow";
  EXPECT_EQ(block[3], std::byte{4}) << "a refused write writes nothing";
  EXPECT_FALSE(file.SetLength(5));
  // Detach hands the block back and leaves an empty file. A second call has nothing to return, and
  // the file can then grow in memory of its own again.
  EXPECT_EQ(file.Detach(), block);
  EXPECT_EQ(file.GetLength(), 0u);
  EXPECT_EQ(file.Detach(), nullptr);
  EXPECT_TRUE(file.Write("grows again", 11));
}

TEST(LittleEndian, ReadsValuesAndShortReadsDoNotMove) {
  // Values of one, two and four bytes with the low byte first, the larger ones at odd offsets 1
  // and 3. They use seven of the nine bytes.
  const unsigned char raw[] = {0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xAA, 0xBB};
  vorlane::mem_input in(std::as_bytes(std::span(raw)));
  vorlane::vlistream<vorlane::mem_input> s(in);
  std::uint8_t b = 0;
  std::uint16_t w = 0;
  std::uint32_t d = 0;
  EXPECT_TRUE(s.read8(b));
  EXPECT_TRUE(s.read16(w));
  EXPECT_TRUE(s.read32(d));
  EXPECT_EQ(b, 0x01);
  EXPECT_EQ(w, 0x1234);
  EXPECT_EQ(d, 0x12345678u);
  EXPECT_EQ(in.left(), 2u);
  EXPECT_FALSE(s.read32(d));
  // d held 0x12345678 before, so this also shows that the upper bytes are cleared.
  EXPECT_EQ(d, 0xBBAAu) << "the bytes that were left";
  EXPECT_EQ(in.position(), 7u) << "a short read does not move";
  std::int16_t signedWord = 0;
  EXPECT_TRUE(s.read16(signedWord));
  // 0xBBAA is 48042, beyond the signed 16-bit range, and becomes -17494.
  EXPECT_EQ(signedWord, static_cast<std::int16_t>(0xBBAA));
  // The input has nine bytes, so 10 lies past its end.
  EXPECT_FALSE(in.seek(10));
  EXPECT_FALSE(in.owns_buffer());

  // Built from a vector the input owns its bytes, whereas the span above is only borrowed.
  vorlane::mem_input owning(std::vector<std::byte>{std::byte{0xFF}});
  EXPECT_TRUE(owning.owns_buffer());
  EXPECT_EQ(owning.size(), 1u);
}

TEST(Profile, ValueWrittenThroughOneInstanceIsReadBySecond) {
  // Nothing here creates `sub`, so the profile has to do so for its first write to succeed.
  fs::path file = vltest::TempDir("profile") / "sub" / "vlpresent.ini";
  auto first = base::MakeIniProfile(file);
  EXPECT_EQ(first->GetInt(u"Options", u"StatusBar", 1), 1) << "missing values take the default";
  ASSERT_TRUE(first->WriteInt(u"Options", u"StatusBar", 0));
  ASSERT_TRUE(first->WriteString(u"Options", u"User Dictionary", u"/home/u/.local/share/VLPresent/USER.LEX"));
  ASSERT_TRUE(first->WriteString(u"", u"DefaultSaveDir", u"/home/u/D\u00f6cs"));
  ASSERT_TRUE(first->WriteInt(u"a/b", u"c\\d", -12));
  // Written at once: the file on the disk already holds the values.
  std::string text = ReadAll(file);
  EXPECT_NE(text.find("StatusBar=0"), std::string::npos) << text;

  // Opened while `first` is still alive, so the values cannot depend on its destructor writing
  // them out.
  auto second = base::MakeIniProfile(file);
  EXPECT_EQ(second->GetInt(u"Options", u"StatusBar", 1), 0);
  EXPECT_EQ(second->GetString(u"Options", u"User Dictionary", u""), u"/home/u/.local/share/VLPresent/USER.LEX");
  EXPECT_EQ(second->GetString(u"", u"DefaultSaveDir", u""), u"/home/u/D\u00f6cs") << "top-level key";
  EXPECT_EQ(second->GetString(u"Options", u"DefaultSaveDir", u"none"), u"none") << "sections do not mix";
  EXPECT_EQ(second->GetInt(u"a/b", u"c\\d", 0), -12) << "separators in names stay names";
  // Joined with a slash, "a/b" with "c\d" and "a" with "b/c\d" would be the same key; the default
  // 5 shows that they stay apart.
  EXPECT_EQ(second->GetInt(u"a", u"b/c\\d", 5), 5);
  EXPECT_EQ(second->GetInt(u"Options", u"User Dictionary", 9), 0) << "text without a number reads as 0";
}

TEST(Profile, MemoryProfileAnswersLikeTheFileOne) {
  auto p = base::MakeMemoryProfile();
  EXPECT_EQ(p->GetInt(u"View", u"DistanceToSlideSide", 10), 10);
  p->WriteInt(u"View", u"DistanceToSlideSide", 4);
  p->WriteString(u"View", u"Grid", u"  12abc");
  EXPECT_EQ(p->GetInt(u"View", u"DistanceToSlideSide", 10), 4);
  // Blanks are skipped and digits read up to the first letter, as ParseIntC does.
  EXPECT_EQ(p->GetInt(u"View", u"Grid", 0), 12);
  // An empty section means the top level, where the value stored under View is not found.
  EXPECT_EQ(p->GetString(u"", u"DistanceToSlideSide", u"-"), u"-");
}

TEST(Folders, ApplicationDataFollowsXdgAndIsCreatedOnDemand) {
  fs::path home = vltest::TempDir("xdg-data");
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied at once, because setenv may invalidate the pointer that getenv returned.
  std::string saved = old ? old : "";
  ::setenv("XDG_DATA_HOME", home.c_str(), 1);
  EXPECT_EQ(base::AppDataFolder(), home / "VLPresent");
  // Asking for the folder only works out its name; EnsureAppDataFolder is what creates it.
  EXPECT_FALSE(fs::exists(home / "VLPresent"));
  EXPECT_TRUE(base::EnsureAppDataFolder());
  EXPECT_TRUE(fs::is_directory(home / "VLPresent"));
  // Other tests in the process share the environment, so the variable is put back, or removed if
  // it was not set. The checks above are EXPECT and not ASSERT, so a failed one still reaches this
  // line.
  if (old) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else ::unsetenv("XDG_DATA_HOME");

  // In a build tree there is no installed share folder: the data folder is the program's own.
  EXPECT_TRUE(fs::exists(base::ProgramFolder() / "vl_base_tests"));
  EXPECT_EQ(base::ProgramDataFolder(), base::ProgramFolder());
}

}  // namespace
