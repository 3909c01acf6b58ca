// The packages of the shared corpus, written by other programs: each opens (or is refused) as its
// kind calls for, and survives a save and a reopen unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/base/Utf.h"
#include "platform/opc/Package.h"
#include "platform/opc/PartStream.h"
#include "platform/xml/Sbind.h"
#include "tests/support/TestPaths.h"

namespace {

namespace fs = std::filesystem;

// Opens the packages found under the corpus directory and checks three things: that they open with
// a main document, that a commit keeps parts and relationships, and that XML parts saved over
// themselves match a save elsewhere. CorpusFiles supplies the paths, and Describe turns a package
// into text so that two packages can be compared as strings. Since commit writes to the path a
// package was opened from, the two saving tests copy a file into a temporary directory before they
// open it for saving.
const opc::URI kOfficeDocument = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
// Strict packages name the main document relationship by another URI, so a lookup by the first one
// alone would find nothing in them.
const opc::URI kStrictOfficeDocument = u"http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument";

std::vector<fs::path> CorpusFiles(const fs::path& shared) {
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(shared / "corpus"))
    if (e.is_regular_file() && e.path().extension() != ".md") files.push_back(e.path());
  // The iterator's order is unspecified; sorting makes failures come in the same order from run to
  // run.
  std::sort(files.begin(), files.end());
  return files;
}

// Everything a package holds, as comparable text.
std::string Describe(const opc::Package& pkg) {
  std::string out;
  // Lists relationships in item order, so a save that merely reorders them changes the text and
  // counts as a difference. The target part's URI is added when there is one, which also shows a
  // target that resolves differently after a save.
  auto rels = [&](const opc::Relationships& r) {
    for (std::size_t i = 0; i < r.count(); ++i) {
      const opc::Relationship* x = r.item(i);
      out += "  " + base::Utf16ToUtf8(x->id()) + " " + base::Utf16ToUtf8(x->type().str()) + " -> " +
             base::Utf16ToUtf8(x->target().str()) + (x->target_mode() == opc::TargetMode::external ? " (external)" : "") +
             (x->target_part() ? " = " + base::Utf16ToUtf8(x->target_part()->uri().str()) : "") + "\n";
    }
  };
  rels(pkg.relationships());
  for (const opc::Part* p : pkg.parts()) {
    // The size goes in but not the bytes, so parts of equal size and different content look alike
    // here; the save test compares the bytes itself.
    out += base::Utf16ToUtf8(p->uri().str()) + " [" + base::Utf16ToUtf8(p->content_type().str()) + "] " +
           std::to_string(p->content()->size()) + " bytes\n";
    rels(p->relationships());
  }
  return out;
}

TEST(OpcCorpus, EveryPackageOpensOrIsRefusedAsItsKindCallsFor) {
  VL_REQUIRE_SHARED(shared);
  auto files = CorpusFiles(shared);
  ASSERT_FALSE(files.empty());
  int opened = 0;
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    auto pkg = opc::zip_package(path);
    // The file name decides what is expected: a name containing "encrypted" must be refused with
    // that error, and the continue keeps it out of opened.
    if (path.filename().string().find("encrypted") != std::string::npos) {
      EXPECT_EQ(pkg->open_error(), opc::OpenError::encrypted);
      EXPECT_NE(base::Utf16ToUtf8(pkg->error_message()).find("password"), std::string::npos);
      continue;
    }
    ASSERT_TRUE(pkg->valid()) << base::Utf16ToUtf8(pkg->error_message());
    for (const auto& w : pkg->warnings()) ADD_FAILURE() << base::Utf16ToUtf8(w.message);
    ++opened;

    auto* office = pkg->relationships().first_of_type(kOfficeDocument);
    if (!office) office = pkg->relationships().first_of_type(kStrictOfficeDocument);
    ASSERT_NE(office, nullptr);
    ASSERT_NE(office->target_part(), nullptr);
    EXPECT_FALSE(office->target_part()->content_type().empty());
    EXPECT_GT(office->target_part()->relationships().count(), 0u);
    for (const opc::Part* p : pkg->parts()) EXPECT_FALSE(p->content_type().empty()) << base::Utf16ToUtf8(p->uri().str());
  }
  // Exactly one corpus file may be refused: with 40 files, 39 must have opened. A second encrypted
  // package in the corpus means changing the 1.
  EXPECT_EQ(opened, static_cast<int>(files.size()) - 1);
}

TEST(OpcCorpus, SavedPackagesReopenWithTheSamePartsAndRelationships) {
  VL_REQUIRE_SHARED(shared);
  fs::path dir = vltest::TempDir("opc-corpus");
  for (const auto& path : CorpusFiles(shared)) {
    auto pkg = opc::zip_package(path);
    if (!pkg->valid()) continue;
    SCOPED_TRACE(path.filename().string());
    // Commit writes to the package's own path, so work on a copy.
    fs::path copy = dir / path.filename();
    fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
    auto original = opc::zip_package(copy);
    ASSERT_TRUE(original->commit()) << std::hex << original->status();
    auto again = opc::zip_package(copy);
    ASSERT_TRUE(again->valid()) << base::Utf16ToUtf8(again->error_message());
    // pkg was opened from the source file and is not committed, so the reopened copy is measured
    // against what was there before the save.
    EXPECT_EQ(Describe(*again), Describe(*pkg));
    for (const opc::Part* p : pkg->parts()) {
      const opc::Part* q = again->part(p->uri());
      ASSERT_NE(q, nullptr);
      EXPECT_TRUE(std::ranges::equal(p->content()->data(), q->content()->data())) << base::Utf16ToUtf8(p->uri().str());
    }
  }
}

// A part read and saved back into its own stream is byte-equal to the same save into a fresh
// stream (writing replaces the old content whole), and the package saved so reopens with them.
TEST(OpcCorpus, PartsSavedIntoTheirOwnStreamsEqualFreshSavesAndReopen) {
  VL_REQUIRE_SHARED(shared);
  fs::path dir = vltest::TempDir("opc-inplace");
  std::size_t saved = 0;
  for (const auto& path : CorpusFiles(shared)) {
    if (!opc::zip_package(path)->valid()) continue;
    SCOPED_TRACE(path.filename().string());
    fs::path copy = dir / path.filename();
    fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
    auto pkg = opc::zip_package(copy);
    sbind::impl::IOSCOPE* scope = msox::create_ioscope();
    std::map<std::u16string, std::string> fresh;
    for (opc::Part* part : pkg->parts()) {
      if (!part->uri().str().ends_with(u".xml")) continue;
      auto in = vlo::smart_pointer<vlo::Stream>::adopt(opc::OpenPartStream(part));
      auto tree = sbind::sax::load_node_tree(scope, nullptr, in.get());
      if (!tree) continue;  // Strict parts and the like: not read, copied through
      // The first save goes to a separate stream while the part still holds its old content, and
      // gives the bytes expected from the save into the part's own stream.
      auto out = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream());
      ASSERT_TRUE(sbind::sax::save_element(scope, nullptr, nullptr, tree.get(), out.get()));
      // Loading has moved the position through the part, so it goes back to the start before the
      // tree is written over the old content.
      ASSERT_TRUE(in->Seek(0));
      ASSERT_TRUE(sbind::sax::save_element(scope, nullptr, nullptr, tree.get(), in.get()));
      auto d = part->content()->data();
      std::string own(reinterpret_cast<const char*>(d.data()), d.size());
      EXPECT_EQ(own, vlo::MemoryBytes(out.get())) << base::Utf16ToUtf8(part->uri().str());
      // own is a copy of the bytes, kept so that the reopened package can be held against it after
      // the commit.
      fresh.emplace(part->uri().str(), own);
      ++saved;
    }
    scope->Release();
    ASSERT_TRUE(pkg->commit()) << std::hex << pkg->status();
    auto again = opc::zip_package(copy);
    ASSERT_TRUE(again->valid()) << base::Utf16ToUtf8(again->error_message());
    for (const auto& [name, bytes] : fresh) {
      const opc::Part* q = again->part(name);
      ASSERT_NE(q, nullptr);
      auto d = q->content()->data();
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.data()), d.size()), bytes) << base::Utf16ToUtf8(name);
    }
  }
  // Parts that give no tree are skipped silently above, so without this floor the test would pass
  // even if nothing could be loaded.
  EXPECT_GT(saved, 1000u);
}

}  // namespace
