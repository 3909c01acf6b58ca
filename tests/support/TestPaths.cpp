/*
 * Finds what tests need outside their own code: folders named by environment variables with
 * built-in fallbacks, scratch folders under one root per process, programs on PATH and the output
 * of shell commands. The folder SharedDir answers is the one CorpusPackages expects to be given.
 */
#include "tests/support/TestPaths.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <vector>

namespace vltest {

std::optional<std::filesystem::path> SharedDir() {
  const char* env = std::getenv("VL_SHARED_DIR");
  // A variable that is set but empty counts as unset.
  std::filesystem::path dir = env && *env ? env : VL_DEFAULT_SHARED_DIR;
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return std::nullopt;
  return std::filesystem::weakly_canonical(dir, ec);
}

std::filesystem::path SourceDir() {
  const char* env = std::getenv("VL_SOURCE_DIR");
  return env && *env ? std::filesystem::path(env) : std::filesystem::path(VL_DEFAULT_SOURCE_DIR);
}

namespace {
struct TempRoot {
  std::filesystem::path root;
  TempRoot() {
    std::random_device rd;
    root = std::filesystem::temp_directory_path() / ("vltest-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(root);
  }
  // The error code takes a failed removal; an exception leaving a destructor would end the
  // process.
  ~TempRoot() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};
}  // namespace

std::filesystem::path TempDir(const std::string& name) {
  // Made on the first call and destroyed at normal exit, which removes every folder below it.
  static TempRoot root;
  static std::mutex mutex;
  static int counter = 0;
  std::lock_guard lock(mutex);
  // The number tells two calls with one name apart: "a" gives a-1, then a-2.
  auto dir = root.root / (name + "-" + std::to_string(++counter));
  std::filesystem::create_directories(dir);
  return dir;
}

bool HaveProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string p = path;
  std::size_t start = 0;
  // The <= lets an empty last entry count: with "/bin:" start reaches 5, the length, and the bare
  // name is tried in the current directory.
  while (start <= p.size()) {
    std::size_t end = p.find(':', start);
    if (end == std::string::npos) end = p.size();
    std::filesystem::path candidate = std::filesystem::path(p.substr(start, end - start)) / name;
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec)) return true;
    start = end + 1;
  }
  return false;
}

std::string RunCommand(const std::string& command) {
  std::string out;
  if (FILE* f = popen(command.c_str(), "r")) {
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
    pclose(f);
  }
  return out;
}

std::vector<std::filesystem::path> CorpusPackages(const std::filesystem::path& shared) {
  namespace fs = std::filesystem;
  std::vector<fs::path> out;
  std::error_code ec;
  // A missing corpus folder sets ec and gives an empty list.
  for (const auto& dir : fs::directory_iterator(shared / "corpus", ec)) {
    if (!dir.is_directory()) continue;
    for (const auto& f : fs::directory_iterator(dir.path(), ec)) {
      std::string name = f.path().filename().string();
      if (name.find("encrypted") != std::string::npos || name.find("strict-") != std::string::npos) continue;
      if (f.path().extension().string().rfind(".p", 0) == 0) out.push_back(f.path());
    }
  }
  // Directory iteration has no promised order.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace vltest
