#include <gtest/gtest.h>

#include <random>

#include "platform/storage/CompoundFile.h"
#include "platform/storage/tests/CfbBuilder.h"

using cfbtest::Builder;
using cfbtest::Bytes;
using cfbtest::Pattern;
using storage::CompoundFile;

namespace {

constexpr CLSID kClass = com::MakeGuid("{00020820-0000-0000-C000-000000000046}");

std::vector<cfbtest::StreamSpec> Sample() {
  return {{u"\x01Ole", Bytes("small")},
          {u"Package", Pattern(9000, 3)},
          {u"Empty", {}},
          {u"Inner", Pattern(700, 9), u"Sub"},
          {u"Big", Pattern(5000, 1), u"Sub"}};
}

std::string Refusal(const std::vector<std::byte>& bytes) {
  std::string error;
  EXPECT_FALSE(CompoundFile::Open(bytes, &error).has_value());
  EXPECT_EQ(error.rfind("not a compound file", 0), 0u) << error;
  return error;
}

}  // namespace

TEST(CompoundFile, ReadsStreamsStoragesAndTheRootClassInBothVersions) {
  for (int major : {3, 4}) {
    SCOPED_TRACE(major);
    const std::vector<std::byte> bytes = Builder(Sample(), kClass, major).Write();
    std::string error;
    auto file = CompoundFile::Open(bytes, &error);
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->MajorVersion(), major);
    EXPECT_EQ(file->RootClassId(), kClass);
    EXPECT_EQ(file->Streams().size(), 5u);
    ASSERT_TRUE(file->Find({u"Sub"}));
    EXPECT_EQ(file->Find({u"Sub"})->type, storage::EntryType::Storage);
    for (const auto& s : Sample()) {
      std::vector<std::u16string> path;
      if (!s.storage.empty()) path.push_back(s.storage);
      path.push_back(s.name);
      const storage::Entry* e = file->Find(path);
      ASSERT_TRUE(e);
      EXPECT_EQ(e->size, s.data.size());
      auto data = file->ReadStream(path);
      ASSERT_TRUE(data);
      EXPECT_EQ(*data, s.data);
    }
    // Names compare without regard to ASCII case; storages and missing names give no stream.
    EXPECT_TRUE(file->ReadStream({u"PACKAGE"}));
    EXPECT_FALSE(file->ReadStream({u"Sub"}));
    EXPECT_FALSE(file->ReadStream({u"Nothing"}));
  }
}

TEST(CompoundFile, RefusesWhatIsNoCompoundFile) {
  EXPECT_FALSE(storage::HasCompoundFileSignature({}));
  Refusal({});
  Refusal(Bytes("PK\x03\x04 a zip package, not a compound file"));
  std::vector<std::byte> header = Builder(Sample()).Write();
  header.resize(511);
  Refusal(header);
}

TEST(CompoundFile, RefusesDamagedHeaders) {
  struct Case {
    const char* name;
    std::size_t offset;
    std::uint32_t value;
    int width;
  };
  const Case cases[] = {
      {"sector shift 0", 30, 0, 2},          {"sector shift 30", 30, 30, 2},
      {"version 3 with 4096-byte sectors", 30, 12, 2},
      {"mini sector shift 7", 32, 7, 2},     {"byte order", 28, 0xFEFF, 2},
      {"lying mini-stream cutoff", 56, 0x10000, 4}, {"zero mini-stream cutoff", 56, 0, 4},
      {"no sector table", 44, 0, 4},         {"sector table count beyond the file", 44, 0x7FFFFFFF, 4},
      {"directory out of range", 48, 999999, 4}, {"directory start is a free sector", 48, 0xFFFFFFFF, 4},
      {"sector table sector out of range", 76, 4000, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::byte> bytes = Builder(Sample()).Write();
    if (c.width == 2) Builder::Put16(bytes.data() + c.offset, static_cast<std::uint16_t>(c.value));
    else Builder::Put32(bytes.data() + c.offset, c.value);
    Refusal(bytes);
  }
}

TEST(CompoundFile, RefusesLoopsAndChainsThatLeaveTheFile) {
  auto damaged = [](auto change) {
    Builder b(Sample(), kClass);
    change(b);
    return b.Write();
  };
  // A loop in the sector table: the directory's chain comes back to itself.
  Refusal(damaged([](Builder& b) { b.fat[b.dirStart] = b.dirStart; }));
  // A stream's chain points past the sectors.
  Refusal(damaged([](Builder& b) { b.fat[b.dirs[2].start] = 5000; }));
  // The chain of a big stream loops back into itself before it holds the stream.
  Refusal(damaged([](Builder& b) { b.fat[b.dirs[2].start + 3] = b.dirs[2].start; }));
  // Two streams share sectors.
  Refusal(damaged([](Builder& b) { b.dirs.back().start = b.dirs[2].start; }));
  // Siblings that name each other.
  Refusal(damaged([](Builder& b) { b.dirs[2].right = 1; }));
  // A child that names the root, or an index past the directory.
  Refusal(damaged([](Builder& b) { b.dirs[4].child = 0; }));
  Refusal(damaged([](Builder& b) { b.dirs[1].left = 70000; }));
  // A tree entry that is unused.
  Refusal(damaged([](Builder& b) { b.dirs[3].type = 0; }));
  // A stream longer than the file, and one a little longer than its chain.
  Refusal(damaged([](Builder& b) { b.dirs[2].size = 4'000'000'000ull; }));
  Refusal(damaged([](Builder& b) { b.dirs[2].size = 9000 + 512 * 2; }));
  // A small stream whose mini chain leaves the mini stream.
  Refusal(damaged([](Builder& b) { b.dirs[1].start = 900; }));
  // A mini stream longer than its chain.
  Refusal(damaged([](Builder& b) { b.dirs[0].size += 4096; }));
  // A name length that does not fit the entry.
  Refusal(damaged([](Builder& b) { b.dirs[1].name = std::u16string(40, u'x'); }));
}

TEST(CompoundFile, RefusesALoopInTheSectorTableExtension) {
  // More table sectors than the header lists: the rest come from the extension, here a sector whose
  // "next" word names itself.
  Builder b({{u"S", Bytes("x")}});
  for (int i = 0; i < 260; ++i) b.Add(std::vector<std::byte>(512));
  const std::uint32_t ext = b.Add(std::vector<std::byte>(512, std::byte{0xFF}));
  std::vector<std::byte> bytes = b.Write();
  // 109 + 127 table sectors are listed by the header and one extension sector; one more is needed.
  Builder::Put32(bytes.data() + 44, 109 + 127 + 1);
  Builder::Put32(bytes.data() + 68, ext);
  Builder::Put32(bytes.data() + 72, 5);
  for (int k = 0; k < 127; ++k) Builder::Put32(bytes.data() + 512 * (ext + 1) + 4 * k, 1 + k);
  Builder::Put32(bytes.data() + 512 * (ext + 1) + 4 * 127, ext);
  EXPECT_NE(Refusal(bytes).find("extension"), std::string::npos);
  // The extension sector number out of range.
  Builder::Put32(bytes.data() + 68, 90000);
  Refusal(bytes);
}

TEST(CompoundFile, ToleratesACutLastSectorButNotAStreamBeyondTheSpan) {
  std::vector<std::byte> bytes = Builder({{u"Big", Pattern(5000, 2)}}).Write();
  // The directory is the last sector: cutting its unused tail keeps the file readable.
  std::vector<std::byte> cut(bytes.begin(), bytes.end() - 200);
  EXPECT_TRUE(CompoundFile::Open(cut));
  // A stream whose sectors come last: cutting into its data refuses the file.
  Builder b({{u"Big", Pattern(5000, 2)}});
  b.dirs[1].start = b.Add(Pattern(5000, 2));
  std::vector<std::byte> whole = b.Write();
  ASSERT_TRUE(CompoundFile::Open(whole));
  whole.resize(whole.size() - 512 + 5000 % 512 - 8);
  Refusal(whole);
}

TEST(CompoundFile, RandomDamageNeverCrashesAndStaysQuick) {
  const std::vector<std::byte> good = Builder(Sample(), kClass).Write();
  std::mt19937 random(1234);
  int opened = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::byte> bytes = good;
    const int flips = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < flips; ++i) {
      // Mostly the header and the tables, where damage matters most.
      const std::size_t at = random() % 4 ? random() % std::min<std::size_t>(bytes.size(), 2048) : random() % bytes.size();
      bytes[at] = static_cast<std::byte>(random() & 0xFF);
    }
    if (random() % 10 == 0) bytes.resize(random() % bytes.size());
    if (auto file = CompoundFile::Open(bytes)) {
      ++opened;
      for (const storage::Entry* e : file->Streams()) {
        auto data = file->ReadStream(e->path);
        if (data) {
          EXPECT_EQ(data->size(), e->size);
        }
      }
    }
  }
  EXPECT_GT(opened, 0);
}
