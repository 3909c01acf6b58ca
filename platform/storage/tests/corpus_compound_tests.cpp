// The embedded parts of the corpus packages against an independent reader (python3-olefile).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "platform/storage/CompoundFile.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are on disk; a file that cannot be opened gives an empty
// vector.
std::vector<std::byte> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::byte> out(chars.size());
  for (std::size_t i = 0; i < chars.size(); ++i) out[i] = static_cast<std::byte>(chars[i]);
  return out;
}

// Encodes each UTF-16 unit into one to three bytes, so that names can be compared with the
// reader's text output: U+00E9 becomes C3 A9, and a control character such as U+0001 stays one
// byte.
std::string Utf8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) out.push_back(static_cast<char>(c));
    else if (c < 0x800) out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    else
      out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
              static_cast<char>(0x80 | (c & 0x3F))};
  }
  return out;
}

// What one reader reports for one file. The streams are a set of path and size, so the order in
// which the two readers list them does not matter.
struct Listing {
  std::string root;
  std::set<std::pair<std::string, std::uint64_t>> streams;
  bool refused = false;
};

}  // namespace

// Extracts the embedded parts of every corpus package, has the Python reader list the .bin ones in
// a single run, and compares each listing with what CompoundFile gives. Missing tools skip the
// test rather than fail it.
TEST(CompoundFileCorpus, EmbeddedPartsReadAsTheIndependentReaderReadsThem) {
  VL_REQUIRE_SHARED(shared);
  if (!vltest::HaveProgram("unzip")) GTEST_SKIP() << "unzip is not installed";
  if (vltest::RunCommand("/usr/bin/python3 -c 'import olefile; print(1)' 2>/dev/null") != "1\n")
    GTEST_SKIP() << "python3-olefile is not installed";
  const fs::path dir = vltest::TempDir("corpus_embeddings");
  std::vector<fs::path> bins, others;
  int package = 0;
  for (const fs::path& p : vltest::CorpusPackages(shared)) {
    // A numbered folder for each package keeps parts of the same name in different packages from
    // overwriting each other.
    const fs::path into = dir / std::to_string(package++);
    vltest::RunCommand("unzip -qq -o '" + p.string() + "' 'ppt/embeddings/*' -d '" + into.string() + "' 2>/dev/null");
    if (!fs::exists(into / "ppt/embeddings")) continue;
    for (const auto& f : fs::directory_iterator(into / "ppt/embeddings"))
      (f.path().extension() == ".bin" ? bins : others).push_back(f.path());
  }
  // Failed extractions are passed over silently above, so these minimum counts keep the test from
  // succeeding with little or nothing compared.
  ASSERT_GE(bins.size(), 30u);
  ASSERT_GE(others.size(), 70u);

  std::string command = "/usr/bin/python3 '" + (vltest::SourceDir() / "platform/storage/tests/olefile_list.py").string() + "'";
  for (const fs::path& b : bins) command += " '" + b.string() + "'";
  std::istringstream out(vltest::RunCommand(command));
  std::map<std::string, Listing> expected;
  Listing* current = nullptr;
  for (std::string line; std::getline(out, line);) {
    // The pointer stays valid while more files are added, because std::map does not move its
    // elements.
    if (line.rfind("file ", 0) == 0) current = &expected[line.substr(5)];
    else if (!current) continue;
    else if (line.rfind("root ", 0) == 0) current->root = line.substr(5);
    else if (line.rfind("refused", 0) == 0) current->refused = true;
    else if (line.rfind("stream ", 0) == 0) {
      // The size comes before the name, so a name may hold spaces: "stream 700 My Data" has its
      // space at 10, giving size 700 and name "My Data".
      const std::size_t space = line.find(' ', 7);
      current->streams.emplace(line.substr(space + 1), std::stoull(line.substr(7, space - 7)));
    }
  }
  // One listing for each file; a script that stopped early would show up here.
  ASSERT_EQ(expected.size(), bins.size());

  for (const fs::path& b : bins) {
    SCOPED_TRACE(b.string());
    const Listing& want = expected[b.string()];
    const std::vector<std::byte> bytes = ReadAll(b);
    std::string error;
    auto file = storage::CompoundFile::Open(bytes, &error);
    // A payload the other reader refuses (one corpus part is plain text named .bin) is refused here too.
    if (want.refused) {
      EXPECT_FALSE(file);
      continue;
    }
    ASSERT_TRUE(file) << error;
    // The listing writes "-" for a null class id and other ids without braces, so the first and
    // last characters of the formatted id are cut off.
    std::string root = "-";
    if (file->RootClassId() != GUID_NULL) {
      root = com::FormatGuid(file->RootClassId());
      root = root.substr(1, root.size() - 2);
    }
    EXPECT_EQ(root, want.root);
    Listing got;
    for (const storage::Entry* e : file->Streams()) {
      std::string name;
      for (const auto& part : e->path) name += (name.empty() ? "" : "/") + Utf8(part);
      // Path parts are joined with "/" to match the form of the listing's names.
      got.streams.emplace(name, e->size);
      auto data = file->ReadStream(e->path);
      ASSERT_TRUE(data);
      EXPECT_EQ(data->size(), e->size);
    }
    EXPECT_EQ(got.streams, want.streams);
  }
  // Embedded packages (.xlsx, .docx) are no compound files.
  for (const fs::path& o : others) {
    SCOPED_TRACE(o.string());
    std::string error;
    EXPECT_FALSE(storage::CompoundFile::Open(ReadAll(o), &error));
    EXPECT_EQ(error.rfind("not a compound file", 0), 0u);
  }
}
