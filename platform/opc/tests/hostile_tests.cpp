// Hostile packages: each gives its message or its missing part, never a crash, and the whole set
// opens within a 1 GiB address space.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "platform/base/Utf.h"
#include "platform/opc/Package.h"
#include "platform/opc/tests/ZipFixture.h"
#include "tests/support/TestPaths.h"
#include "tests/support/ChildRun.h"

namespace {

namespace fs = std::filesystem;
using namespace opctest;
using opc::OpenError;
using Kind = opc::Warning::Kind;

// Makes damaged packages and checks how opening them ends. RefusedCases() lists archives that must
// fail with a given error and message; LeftOutCases() lists those that must open with one warning
// and without the bad piece. RunAll walks both tables through Make, which writes a case's file if
// it is not there yet, and answers text instead of asserting, so one function serves the plain
// test and the run in a memory-limited child. The noise made here does not compress, which settles
// an entry's compressed size and so the ratios the cases aim at; its seed makes it repeatable.
std::string Noise(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  std::mt19937 rng(seed);
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

fs::path Dir() { return vltest::TempDir("opc-hostile"); }

// ---- Archives that must not open ----------------------------------------------------------------

struct Refused {
  const char* name;
  std::function<void(const fs::path&)> make;
  OpenError error;
  const char* message_has;
};

// The index of a case goes into its file name. Several cases change MinimalPackage by position:
// entry 0 is the content types, 1 the package's relationships, 2 the presentation part and 3 that
// part's relationships.
const std::vector<Refused>& RefusedCases() {
  static const std::vector<Refused> cases = {
      {"text file", [](const fs::path& p) { WriteFile(p, "this is not a package\n"); }, OpenError::not_zip, "not a ZIP"},
      {"empty file", [](const fs::path& p) { WriteFile(p, ""); }, OpenError::not_zip, "not a ZIP"},
      {"compound file",
       [](const fs::path& p) { WriteFile(p, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + Noise(4096, 1)); },
       OpenError::encrypted, "encrypted with a password"},
      {"truncated archive",
       [](const fs::path& p) {
         WriteZip(p, MinimalPackage());
         std::string b = ReadFile(p);
         // The first half keeps a local header at the start and loses the central directory at the
         // end, so it still looks like a ZIP, unlike the text file above.
         WriteFile(p, b.substr(0, b.size() / 2));
       },
       OpenError::truncated, "incomplete"},
      {"zip bomb",
       [](const fs::path& p) {
         auto e = MinimalPackage();
         // Deflate reaches about 1030 to 1 on zeros, just past the thousandfold limit, and 24 MiB
         // stays well under the limits on size.
         e.push_back({"ppt/media/zeros.bin", std::string(24u << 20, '\0')});
         WriteZip(p, e);
       },
       OpenError::compression_ratio, "thousandfold"},
      {"too many entries",
       [](const fs::path& p) {
         auto e = MinimalPackage();
         for (int i = 0; i < 100'000; ++i) e.push_back({"x/" + std::to_string(i), "", false});
         WriteZip(p, e);
       },
       OpenError::too_many_entries, "100000"},
      {"more than 4 GiB in all",
       [](const fs::path& p) {
         auto e = MinimalPackage();
         // Noise keeps its 600 KiB, so a declared 500 MiB is about 853 times as much, below the
         // thousandfold limit, and below 512 MiB for a part. Nine make 4500 MiB, past 4096, where
         // eight would make 4000. The whole is also more than 256 times the file, so the total
         // size has to be judged before that ratio.
         for (int i = 0; i < 9; ++i) e.push_back({"big/" + std::to_string(i), Noise(600 * 1024, i), false});
         WriteZip(p, e);
         for (int i = 0; i < 9; ++i) PatchDeclaredSize(p, "big/" + std::to_string(i), 500u << 20);
       },
       OpenError::too_large, "4 GiB"},
      {"no content types",
       [](const fs::path& p) {
         auto e = MinimalPackage();
         e.erase(e.begin());
         WriteZip(p, e);
       },
       OpenError::no_content_types, "content types"},
      {"content types not XML",
       [](const fs::path& p) {
         auto e = MinimalPackage();
         e[0].data = "<Types><Default";
         WriteZip(p, e);
       },
       OpenError::no_content_types, "content types"},
      {"content types with a DTD",
       [](const fs::path& p) {
         auto e = MinimalPackage();
         // The Types element after the DTD is the valid one, so the DTD alone has to cause the
         // refusal. The entity is declared but not used.
         e[0].data = "<!DOCTYPE Types [<!ENTITY a \"aaaaaaaa\">]>" + e[0].data.substr(e[0].data.find("<Types"));
         WriteZip(p, e);
       },
       OpenError::no_content_types, "content types"},
      {"overlapping entries (one entry's data listed 83 times)",
       [](const fs::path& p) {
         // About 10 MB that deflate about 500 times: each entry alone passes the ratio check.
         std::string kernel(10u << 20, '\0');
         std::mt19937 rng(7);
         for (std::size_t i = 0; i < kernel.size(); i += 2048) kernel[i] = static_cast<char>(rng());
         auto e = MinimalPackage();
         e.push_back({"ppt/media/k000", kernel});
         WriteZip(p, e);
         AddOverlappingCopies(p, "ppt/media/k000", 83);
       },
       OpenError::overlapping_entries, "overlap"},
      {"entry data beyond the entries' room",
       [](const fs::path& p) {
         auto e = MinimalPackage();
         e.push_back({"ppt/media/a.bin", Noise(4096, 5), false});
         WriteZip(p, e);
         PatchCompressedSize(p, "ppt/media/a.bin", 1u << 30);
       },
       OpenError::overlapping_entries, "outside the file"},
      {"more than 256 times the file's size in all",
       [](const fs::path& p) {
         auto e = MinimalPackage();
         // Entries of 64 KiB declared as 40 MiB are 640 times as large one by one, which passes
         // the thousandfold check, and 320 MiB in all, which passes the 4 GiB check; the
         // comparison with the file's size is what catches them.
         for (int i = 0; i < 8; ++i) e.push_back({"big/" + std::to_string(i), Noise(64 * 1024, 10 + i), false});
         WriteZip(p, e);
         for (int i = 0; i < 8; ++i) PatchDeclaredSize(p, "big/" + std::to_string(i), 40u << 20);
       },
       OpenError::expansion_ratio, "256 times"},
      {"no main document relationship",
       [](const fs::path& p) {
         auto e = MinimalPackage();
         // The relationship still leads to presentation.xml, so the target alone must not make a
         // part the main document.
         e[1].data = Rels(Rel("rId1", "ppt/presentation.xml"));
         WriteZip(p, e);
       },
       OpenError::no_main_part, "no main document"},
      {"main document missing",
       [](const fs::path& p) {
         auto e = MinimalPackage();
         e.erase(e.begin() + 2);
         WriteZip(p, e);
       },
       OpenError::main_part_missing, "main document"},
  };
  return cases;
}

// ---- Packages that open without one part or relationship ----------------------------------------

struct LeftOut {
  const char* name;
  std::function<void(const fs::path&)> make;
  Kind kind;
  std::function<bool(opc::Package&)> missing;  // true when the bad piece is absent
};

// A missing main part answers false, so a package that lost more than the relationship does not
// pass for the expected result.
bool NoRel(opc::Package& p, const char16_t* id) {
  opc::Part* main = p.part(u"/ppt/presentation.xml");
  return main && !main->relationships().by_id(id);
}

void WithRels(const fs::path& p, const std::string& rels) { WriteZip(p, MinimalPackage(rels)); }

// Targets are resolved from /ppt/, so in ../../etc/passwd the first step reaches the root and the
// second would leave the package; the escaped form is the same path once %2e is read as a dot. The
// cases expect the bad piece to be given up with a warning while the main document stays.
const std::vector<LeftOut>& LeftOutCases() {
  static const std::vector<LeftOut> cases = {
      {"traversal target", [](const fs::path& p) { WithRels(p, Rel("rId2", "../../etc/passwd")); },
       Kind::bad_relationship, [](opc::Package& p) { return NoRel(p, u"rId2"); }},
      {"escaped traversal target", [](const fs::path& p) { WithRels(p, Rel("rId2", "%2e%2e/%2e%2e/etc/passwd")); },
       Kind::bad_relationship, [](opc::Package& p) { return NoRel(p, u"rId2"); }},
      {"absolute file path target", [](const fs::path& p) { WithRels(p, Rel("rId2", "C:\\Windows\\win.ini")); },
       Kind::bad_relationship, [](opc::Package& p) { return NoRel(p, u"rId2"); }},
      {"file URL as internal target", [](const fs::path& p) { WithRels(p, Rel("rId2", "file:///etc/passwd")); },
       Kind::bad_relationship, [](opc::Package& p) { return NoRel(p, u"rId2"); }},
      {"NUL in target", [](const fs::path& p) { WithRels(p, Rel("rId2", "slides/a%00.xml")); },
       Kind::bad_relationship, [](opc::Package& p) { return NoRel(p, u"rId2"); }},
      {"id used twice",
       [](const fs::path& p) { WithRels(p, Rel("rId2", "slides/a.xml") + Rel("rId2", "slides/b.xml")); },
       Kind::bad_relationship,
       [](opc::Package& p) {
         // The first use of the id wins and the second is dropped. Neither target names an
         // existing part, which gives no warning of its own, so the duplicate accounts for the one
         // expected.
         auto* r = p.part(u"/ppt/presentation.xml")->relationships().by_id(u"rId2");
         return r && r->target().str() == u"slides/a.xml" && p.part(u"/ppt/presentation.xml")->relationships().count() == 1;
       }},
      {"relationships part not XML",
       [](const fs::path& p) {
         auto e = MinimalPackage();
         e[3].data = "<Relationships><Relationship Id=";
         WriteZip(p, e);
       },
       Kind::bad_relationships_part,
       [](opc::Package& p) { return p.part(u"/ppt/presentation.xml")->relationships().count() == 0; }},
      {"entry climbing out",
       [](const fs::path& p) {
         auto e = MinimalPackage();
         // The first .. undoes ppt/ and the second goes above the root. The one part left is the
         // presentation.
         e.push_back({"ppt/../../evil.xml", "<x/>"});
         WriteZip(p, e);
       },
       Kind::bad_part_name, [](opc::Package& p) { return p.parts().size() == 1; }},
      {"entry with an absolute name",
       [](const fs::path& p) {
         auto e = MinimalPackage();
         e.push_back({"/etc/passwd", "root"});
         WriteZip(p, e);
       },
       Kind::bad_part_name, [](opc::Package& p) { return p.parts().size() == 1; }},
      {"duplicate name",
       [](const fs::path& p) {
         auto e = MinimalPackage(Rel("rId2", "slides/slide1.xml"));
         e.push_back({"ppt/slides/slide1.xml", "<first/>", false});
         // Written under another name of the same length and renamed below in the bytes, in the
         // local header and in the central directory alike; with equal lengths no offset changes,
         // and the CRC covers the data and not the name.
         e.push_back({"ppt/slides/slideX.xml", "<second/>", false});
         WriteZip(p, e);
         std::string b = ReadFile(p);
         for (auto at = b.find("slideX.xml"); at != std::string::npos; at = b.find("slideX.xml")) b[at + 5] = '1';
         WriteFile(p, b);
       },
       Kind::duplicate_part,
       [](opc::Package& p) {
         auto* slide = p.part(u"/ppt/presentation.xml")->relationships().by_id(u"rId2")->target_part();
         auto d = slide ? slide->content()->data() : std::span<const std::byte>();
         return p.parts().size() == 2 && std::string(reinterpret_cast<const char*>(d.data()), d.size()) == "<first/>";
       }},
      {"duplicate name in another case",
       [](const fs::path& p) {
         auto e = MinimalPackage();
         e.push_back({"ppt/slides/slide1.xml", "<first/>"});
         e.push_back({"PPT/Slides/Slide1.XML", "<second/>"});
         WriteZip(p, e);
       },
       Kind::duplicate_part, [](opc::Package& p) { return p.parts().size() == 2; }},
      {"part over 512 MiB",
       [](const fs::path& p) {
         auto e = MinimalPackage(Rel("rId2", "media/big.bin"));
         // Large enough a file that 600 MiB stays within 256 times its size.
         e.push_back({"ppt/media/big.bin", Noise(2500 * 1024, 3), false});
         WriteZip(p, e);
         // 2500 KiB times 256 is 625 MiB, so 600 MiB passes the ratio check and fails on the 512
         // MiB limit.
         PatchDeclaredSize(p, "ppt/media/big.bin", 600u << 20);
       },
       Kind::part_too_large,
       [](opc::Package& p) {
         auto* r = p.part(u"/ppt/presentation.xml")->relationships().by_id(u"rId2");
         // The relationship outlives the part: it is still found by its id but leads to no part.
         return !p.part(u"/ppt/media/big.bin") && r && !r->target_part();
       }},
      {"entry expanding beyond its declared size",
       [](const fs::path& p) {
         auto e = MinimalPackage();
         e.push_back({"ppt/media/liar.bin", std::string(8u << 20, '\0')});
         WriteZip(p, e);
         // The 8 MiB of zeros are declared as 1000 bytes, which comes out on inflating and not on
         // opening.
         PatchDeclaredSize(p, "ppt/media/liar.bin", 1000);
       },
       // Found when the part is first read: it reads as empty and the warning follows.
       Kind::damaged_part,
       [](opc::Package& p) {
         opc::Part* liar = p.part(u"/ppt/media/liar.bin");
         return liar && liar->content()->data().empty() && !liar->content()->read_error().empty();
       }},
  };
  return cases;
}

// A file that exists is used again, so a later walk through the tables can open the same files.
// The name depends on the index, so files kept from before a change to the tables would go to the
// wrong case.
fs::path Make(const char* prefix, std::size_t i, const std::function<void(const fs::path&)>& make) {
  fs::path p = Dir() / (std::string(prefix) + std::to_string(i) + ".pptx");
  if (!fs::exists(p)) make(p);
  return p;
}

// Runs every case; answers the failures as text (empty when all behave).
std::string RunAll() {
  std::string failures;
  const auto& refused = RefusedCases();
  for (std::size_t i = 0; i < refused.size(); ++i) {
    const auto& c = refused[i];
    auto pkg = opc::zip_package(Make("refused", i, c.make));
    std::string message = base::Utf16ToUtf8(pkg->error_message());
    if (pkg->valid() || pkg->open_error() != c.error || message.find(c.message_has) == std::string::npos)
      failures += std::string(c.name) + ": error " + std::to_string(int(pkg->open_error())) + " \"" + message + "\"\n";
  }
  const auto& left_out = LeftOutCases();
  for (std::size_t i = 0; i < left_out.size(); ++i) {
    const auto& c = left_out[i];
    auto pkg = opc::zip_package(Make("leftout", i, c.make));
    if (!pkg->valid()) {
      failures += std::string(c.name) + ": did not open: " + base::Utf16ToUtf8(pkg->error_message()) + "\n";
      continue;
    }
    bool missing = c.missing(*pkg);  // first: it may read the part that gives the warning
    bool warned = pkg->warnings().size() == 1 && pkg->warnings()[0].kind == c.kind &&
                  !pkg->warnings()[0].message.empty();
    bool main_ok = pkg->relationships().first_of_type(std::u16string(u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument")) &&
                   pkg->part(u"/ppt/presentation.xml");
    if (!warned || !main_ok || !missing) {
      failures += std::string(c.name) + ": warned " + std::to_string(warned) + " main " + std::to_string(main_ok) +
                  " missing " + std::to_string(missing);
      for (const auto& w : pkg->warnings()) failures += " [" + base::Utf16ToUtf8(w.message) + "]";
      failures += "\n";
    }
  }
  return failures;
}

TEST(OpcHostile, EachCaseGivesItsMessageOrItsMissingPart) {
  std::string failures = RunAll();
  EXPECT_TRUE(failures.empty()) << failures;
}

TEST(OpcHostile, ExternalTargetsAreRecordedNotOpened) {
  fs::path p = Dir() / "external.pptx";
  // Made afresh without Make, because the commit below rewrites the file. The external
  // ../../../../etc/passwd climbs out just as the refused internal targets do, but an external
  // target is not resolved to a part, so no warning comes.
  WithRels(p, Rel("rId2", "file:///etc/passwd", "External") + Rel("rId3", "../../../../etc/passwd", "External") +
                  Rel("rId4", "slides/missing.xml"));
  auto pkg = opc::zip_package(p);
  ASSERT_TRUE(pkg->valid());
  EXPECT_TRUE(pkg->warnings().empty());
  auto& rels = pkg->part(u"/ppt/presentation.xml")->relationships();
  for (const char16_t* id : {u"rId2", u"rId3"}) {
    auto* r = rels.by_id(id);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->target_mode(), opc::TargetMode::external);
    EXPECT_EQ(r->target_part(), nullptr);
  }
  EXPECT_EQ(rels.by_id(u"rId3")->target().str(), u"../../../../etc/passwd");
  ASSERT_NE(rels.by_id(u"rId4"), nullptr) << "a target that names no part stays, without a part";
  EXPECT_EQ(rels.by_id(u"rId4")->target_part(), nullptr);

  // And they are written back as they were.
  ASSERT_TRUE(pkg->commit());
  auto again = opc::zip_package(p);
  auto* r = again->part(u"/ppt/presentation.xml")->relationships().by_id(u"rId2");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->target_mode(), opc::TargetMode::external);
  EXPECT_EQ(r->target().str(), u"file:///etc/passwd");
}

#if defined(__SANITIZE_ADDRESS__)
// GCC tells of the sanitizer with a macro and clang through __has_feature; the test below needs
// one name for both.
#define VL_ASAN 1
#elif defined(__has_feature)  // clang
#if __has_feature(address_sanitizer)
#define VL_ASAN 1
#endif
#endif

TEST(OpcHostile, AllCasesStayWithinOneGibibyteOfAddressSpace) {
#if defined(VL_ASAN)
  GTEST_SKIP() << "the address sanitizer reserves far more address space than it uses";
#else
  // The files are made here in the parent, so that the child can find them ready and its limit
  // bears on opening the packages, not on building them.
  for (std::size_t i = 0; i < RefusedCases().size(); ++i) Make("refused", i, RefusedCases()[i].make);
  for (std::size_t i = 0; i < LeftOutCases().size(); ++i) Make("leftout", i, LeftOutCases()[i].make);
  const auto outcome = vltest::RunInChild(RunAll, {.addressSpace = 1ull << 30});
  EXPECT_EQ(outcome.Failure(), "");
#endif
}

}  // namespace
