#include "tests/support/TestPaths.h"

#include <cstdlib>
#include <mutex>
#include <random>
#include <vector>

namespace vltest {

std::optional<std::filesystem::path> SharedDir() {
  const char* env = std::getenv("VL_SHARED_DIR");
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
  ~TempRoot() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};
}  // namespace

std::filesystem::path TempDir(const std::string& name) {
  static TempRoot root;
  static std::mutex mutex;
  static int counter = 0;
  std::lock_guard lock(mutex);
  auto dir = root.root / (name + "-" + std::to_string(++counter));
  std::filesystem::create_directories(dir);
  return dir;
}

bool HaveProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string p = path;
  std::size_t start = 0;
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

}  // namespace vltest
