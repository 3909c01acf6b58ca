// Bad input through the document's whole open: the fuzzer's seeds and saved findings replayed, and a
// seeded sample of the mutation pass, each case in a child under limits of time and memory.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>

#include "tests/robustness/DocumentOpen.h"
#include "tests/support/ChildRun.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;
using namespace robustness;

namespace {

const fs::path kFuzzDir = fs::path(VL_ROBUSTNESS_DIR) / "fuzz";

struct Robustness : ::testing::Test {
  fs::path scratch = vltest::TempDir("robustness");
  void SetUp() override { PrepareModel(); }
};

std::vector<fs::path> Children(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().filename().string()[0] != '.') out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(Robustness, TheSeedsOpenSaveAndReopen) {
  const auto seeds = Children(kFuzzDir / "seeds");
  ASSERT_FALSE(seeds.empty());
  for (const fs::path& seed : seeds) {
    SCOPED_TRACE(seed.filename().string());
    const std::string zip = WriteZip(ReadFolder(seed));
    ASSERT_FALSE(zip.empty());
    const Outcome o = OpenBytes({reinterpret_cast<const std::uint8_t*>(zip.data()), zip.size()}, scratch);
    EXPECT_TRUE(o.opened);
    EXPECT_TRUE(o.saved);
    EXPECT_TRUE(o.reopened);
  }
}

TEST_F(Robustness, SavedFindingsOpenOrAreRefusedWithoutACrash) {
  for (const fs::path& finding : Children(kFuzzDir / "findings")) {
    SCOPED_TRACE(finding.filename().string());
    const fs::path copy = scratch / "finding.pptx";
    fs::copy_file(finding, copy, fs::copy_options::overwrite_existing);
    auto outcome = vltest::RunInChild([&]() -> std::string {
      OpenSaveReopen(copy, scratch);
      return "";
    });
    EXPECT_EQ(outcome.Failure(), "");
  }
}

std::uint64_t SampleSeed() {
  if (const char* s = std::getenv("VL_MUTATION_SEED"); s && *s) return std::strtoull(s, nullptr, 10);
  return (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
}

TEST_F(Robustness, ASeededSampleOfMutationsOpensOrIsRefusedWithoutACrash) {
  const std::uint64_t seed = SampleSeed();
  std::cout << "mutation sample seed: " << seed << " (replay with VL_MUTATION_SEED=" << seed << ")" << std::endl;
  RecordProperty("mutation_seed", std::to_string(seed));
  std::mt19937_64 rng(seed);

  // The bases: the seed decks, and two corpus decks when the shared folder is there.
  std::vector<std::pair<std::string, std::vector<Entry>>> bases;
  for (const fs::path& seedDeck : Children(kFuzzDir / "seeds"))
    bases.push_back({seedDeck.filename().string(), ReadFolder(seedDeck)});
  if (auto shared = vltest::SharedDir()) {
    auto corpus = vltest::CorpusPackages(*shared);
    for (int i = 0; i < 2 && !corpus.empty(); ++i) {
      const std::size_t pick = static_cast<std::size_t>(rng() % corpus.size());
      if (fs::file_size(corpus[pick]) < (512u << 10)) bases.push_back({corpus[pick].filename().string(), ReadZip(corpus[pick])});
      corpus.erase(corpus.begin() + static_cast<std::ptrdiff_t>(pick));
    }
  }
  struct Case {
    std::size_t base;
    Mutation mutation;
  };
  std::vector<Case> cases;
  for (std::size_t b = 0; b < bases.size(); ++b)
    for (const Mutation& m : AllMutations(bases[b].second, 4, 6, rng)) cases.push_back({b, m});
  std::shuffle(cases.begin(), cases.end(), rng);
  constexpr std::size_t kSample = 160;
  if (cases.size() > kSample) cases.resize(kSample);

  vltest::ChildLimits limits;
  limits.addressSpace = 1ull << 30;  // not applied under the sanitizers
  limits.cpuSeconds = 10;
  const auto start = std::chrono::steady_clock::now();
  auto write = [&](const Case& c, const fs::path& file) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << WriteZip(Apply(bases[c.base].second, c.mutation));
  };
  auto describe = [&](const Case& c) { return bases[c.base].first + ": " + c.mutation.Describe(bases[c.base].second); };
  // One case in a child of its own: what a failing batch is taken apart into.
  auto runOne = [&](const Case& c) {
    const fs::path file = scratch / "case.pptx";
    write(c, file);
    const auto caseStart = std::chrono::steady_clock::now();
    auto outcome = vltest::RunInChild([&]() -> std::string {
      OpenSaveReopen(file, scratch);
      return "";
    }, limits);
    EXPECT_EQ(outcome.Failure(), "") << describe(c);
    EXPECT_LT(std::chrono::steady_clock::now() - caseStart, std::chrono::seconds(10)) << describe(c);
  };
  // Cases run in batches, each batch in one child (a fork per case costs more than most cases); each
  // case must end within 10 s, and a batch that fails is run again case by case to name the case.
  constexpr std::size_t kBatch = 8;
  std::size_t ran = 0;
  for (std::size_t first = 0; first < cases.size(); first += kBatch) {
    // The sample stays well inside its two minutes on a loaded machine.
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(90)) break;
    const std::size_t last = std::min(cases.size(), first + kBatch);
    vltest::ChildLimits batchLimits = limits;
    batchLimits.cpuSeconds = 10 * (last - first);
    auto outcome = vltest::RunInChild([&]() -> std::string {
      for (std::size_t i = first; i < last; ++i) {
        const fs::path file = scratch / "case.pptx";
        write(cases[i], file);
        const auto caseStart = std::chrono::steady_clock::now();
        OpenSaveReopen(file, scratch);
        if (std::chrono::steady_clock::now() - caseStart > std::chrono::seconds(10)) return "slow: " + describe(cases[i]);
      }
      return "";
    }, batchLimits);
    if (!outcome.Failure().empty()) {
      ADD_FAILURE() << "batch failed: " << outcome.Failure();
      for (std::size_t i = first; i < last; ++i) runOne(cases[i]);
    }
    ran = last;
  }
  std::cout << "mutation sample: " << ran << " of " << cases.size() << " cases ran" << std::endl;
  EXPECT_GT(ran, 0u);
}

}  // namespace
