// The full mutation pass, outside the regular tests (it runs for a long time): every part of every
// deck cut at three points, flipped at 100 places (by default) and its numeric attribute values
// replaced by 0, -1, 2^31 and 2^63, each case opened, saved and opened again in a child limited to
// 10 seconds of processor time and 1 GiB of address space (a case is timed by its processor time).
//
//   mutation_pass [--flips N] [--numbers N] [--seed S] [deck.pptx | folder]...
// Without decks: the corpus packages of the shared folder and the fuzzer's seeds. Exit code 1 when a
// case crashed, threw, ran out of time or memory.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "tests/robustness/DocumentOpen.h"
#include "tests/support/ChildRun.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;
using namespace robustness;

namespace {

double ChildrenCpuSeconds() {
  struct rusage u {};
  ::getrusage(RUSAGE_CHILDREN, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t flips = 100, numbers = 50;
  std::uint64_t seed = 1;
  std::vector<std::pair<std::string, std::vector<Entry>>> decks;
  auto addDeck = [&](const fs::path& p) {
    if (fs::is_directory(p / "ppt")) decks.push_back({p.string(), ReadFolder(p)});
    else decks.push_back({p.string(), ReadZip(p)});
  };
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--flips" && i + 1 < argc) flips = std::strtoull(argv[++i], nullptr, 10);
    else if (a == "--numbers" && i + 1 < argc) numbers = std::strtoull(argv[++i], nullptr, 10);
    else if (a == "--seed" && i + 1 < argc) seed = std::strtoull(argv[++i], nullptr, 10);
    else if (fs::is_directory(a) && !fs::is_directory(fs::path(a) / "ppt")) {
      for (const auto& e : fs::recursive_directory_iterator(a))
        if (e.is_regular_file() && e.path().extension() == ".pptx") addDeck(e.path());
    } else addDeck(a);
  }
  if (decks.empty()) {
    if (auto shared = vltest::SharedDir())
      for (const fs::path& p : vltest::CorpusPackages(*shared)) addDeck(p);
    for (const auto& e : fs::directory_iterator(fs::path(VL_ROBUSTNESS_DIR) / "fuzz" / "seeds")) addDeck(e.path());
  }
  PrepareModel();
  const fs::path scratch = fs::temp_directory_path() / ("vl-mutation-pass-" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  vltest::ChildLimits limits;
  limits.addressSpace = 1ull << 30;
  limits.cpuSeconds = 10;
  std::mt19937_64 rng(seed);
  std::size_t total = 0, findings = 0;
  const auto start = std::chrono::steady_clock::now();
  std::cout << "seed " << seed << ", " << decks.size() << " decks, " << flips << " flips per part" << std::endl;
  for (const auto& [name, entries] : decks) {
    const auto mutations = AllMutations(entries, flips, numbers, rng);
    for (const Mutation& m : mutations) {
      const fs::path file = scratch / "case.pptx";
      std::ofstream(file, std::ios::binary | std::ios::trunc) << WriteZip(Apply(entries, m));
      // The case's processor time, not its wall time: on a loaded machine a case waits far longer
      // than it works, and the 10 s processor limit is what stops a case that loops.
      const double cpuBefore = ChildrenCpuSeconds();
      auto outcome = vltest::RunInChild([&]() -> std::string {
        OpenSaveReopen(file, scratch);
        return "";
      }, limits);
      const double took = ChildrenCpuSeconds() - cpuBefore;
      ++total;
      if (total % 1000 == 0)
        std::cout << total << " cases, " << findings << " findings, "
                  << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() << " s" << std::endl;
      if (!outcome.Failure().empty() || took > 10) {
        ++findings;
        std::cout << "FINDING " << name << ": " << m.Describe(entries) << ": " << outcome.Failure() << " (" << took
                  << " s of processor time)" << std::endl;
        fs::copy_file(file, scratch / ("finding-" + std::to_string(findings) + ".pptx"),
                      fs::copy_options::overwrite_existing);
      }
    }
    std::cout << name << ": " << mutations.size() << " cases" << std::endl;
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << total << " cases, " << findings << " findings, " << secs << " s; findings kept in " << scratch << std::endl;
  return findings ? 1 : 0;
}
