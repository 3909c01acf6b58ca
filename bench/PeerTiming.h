#pragma once
// LibreOffice's --convert-to of a deck timed through the oracles' harness, its bare start-up subtracted:
// the peer figure of the export benchmarks.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "tests/oracles/Oracles.h"

namespace peertiming {

/// Whether LibreOffice can be run; when not, the benchmark is skipped with the reason and false returned.
inline bool PeerAvailable(benchmark::State& state) {
  if (auto why = oracles::LibreOfficeUnavailable()) {
    state.SkipWithError(why->c_str());
    return false;
  }
  return true;
}

/// LibreOffice's conversion of `deck` to `format` timed, its start-up subtracted; on a failure the
/// benchmark is skipped with the harness's message and false returned.
inline bool TimePeerConversion(benchmark::State& state, const std::filesystem::path& deck, const char* format,
                               oracles::Timing* timing) {
  *timing = oracles::TimeConversion(deck, format);
  if (!timing->ok) {
    state.SkipWithError(timing->message.c_str());
    return false;
  }
  return true;
}

}  // namespace peertiming
