#pragma once
// Runs: an attribute record over the half-open range [start, end) of a text body's positions (those of
// the rich edit, where the final paragraph mark sits at the text's length, so a run may end at
// length + 1). Their byte images (32, 180 and 20 bytes) are the undo data of the text body.
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "text/CPTextAttr.h"

struct CPCharRun {
  std::int32_t start = 0;
  std::int32_t end = 0;
  CPCharAttr attr;

  friend bool operator==(const CPCharRun&, const CPCharRun&) = default;

  static constexpr std::size_t kPPTEntrySize = 32;
  /// A run from a 32-byte external entry (start, end, PPTCharAttr); nothing when the block is shorter.
  static std::optional<CPCharRun> FromPPT(std::span<const std::byte> entry) {
    if (entry.size() < kPPTEntrySize) return std::nullopt;
    CPCharRun run;
    PPTCharAttr ext;
    std::memcpy(&run.start, entry.data(), 4);
    std::memcpy(&run.end, entry.data() + 4, 4);
    std::memcpy(&ext, entry.data() + 8, sizeof ext);
    CPCharAttr::FromPPT(ext, run.attr);
    return run;
  }
};

struct CPParaRun {
  std::int32_t start = 0;
  std::int32_t end = 0;
  CPParaAttr attr;

  friend bool operator==(const CPParaRun&, const CPParaRun&) = default;
};

struct CPLangRun {
  std::int32_t start = 0;
  std::int32_t end = 0;
  CPLangAttr attr;

  friend bool operator==(const CPLangRun&, const CPLangRun&) = default;
};

static_assert(sizeof(CPCharRun) == 32 && std::is_trivially_copyable_v<CPCharRun>);
static_assert(sizeof(CPParaRun) == 180 && std::is_trivially_copyable_v<CPParaRun>);
static_assert(sizeof(CPLangRun) == 20 && std::is_trivially_copyable_v<CPLangRun>);

// The run lists own their runs by value: copying a list copies every run.
using CPCharRunList = std::vector<CPCharRun>;
using CPParaRunList = std::vector<CPParaRun>;
using CPLangRunList = std::vector<CPLangRun>;
