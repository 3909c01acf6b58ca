#pragma once
// Where tests find the shared folder (schemas, corpus) and the source tree.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vltest {

/// The shared folder, from VL_SHARED_DIR, when it exists.
std::optional<std::filesystem::path> SharedDir();
/// The source tree, from VL_SOURCE_DIR.
std::filesystem::path SourceDir();
/// A fresh, empty folder for one test, removed at process exit.
std::filesystem::path TempDir(const std::string& name);
/// True when an executable of that name is on PATH.
bool HaveProgram(const std::string& name);
/// The standard output of a shell command, as it came ("" when it could not be started).
std::string RunCommand(const std::string& command);
/// The presentation packages of the shared corpus, sorted, without the encrypted one and the two of
/// the Strict edition.
std::vector<std::filesystem::path> CorpusPackages(const std::filesystem::path& shared);

}  // namespace vltest

/// Skips the current test when the shared folder is absent; binds `dir` to it otherwise.
#define VL_REQUIRE_SHARED(dir)                                                    \
  auto dir##_opt = ::vltest::SharedDir();                                         \
  if (!dir##_opt) GTEST_SKIP() << "the shared folder (../shared) is not present"; \
  const std::filesystem::path dir = *dir##_opt
