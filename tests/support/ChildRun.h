#pragma once
// Runs a piece of a test in a forked child under resource limits, so that a case which exhausts
// memory, loops or crashes fails the test instead of taking the test process down with it.
#include <cstdint>
#include <functional>
#include <string>

namespace vltest {

struct ChildLimits {
  std::uint64_t addressSpace = 0;  // bytes of RLIMIT_AS; 0 leaves it
  std::uint64_t cpuSeconds = 0;    // RLIMIT_CPU; 0 leaves it
  std::uint64_t fileSize = 0;      // RLIMIT_FSIZE (SIGXFSZ ignored, writes fail instead); 0 leaves it
};

struct ChildOutcome {
  bool exited = false;  // false: killed by `signal`
  int exitCode = -1;
  int signal = 0;
  std::string report;  // what the body returned, or the message of what it threw

  /// "" when the child ran to its end and the body returned "", else a description.
  std::string Failure() const;
};

/// Forks; the child sets the limits, runs `body` and passes back its result (an exception is caught
/// and reported as "exception: <what>"). The exit code is 0 when the body returned "", else 1.
ChildOutcome RunInChild(const std::function<std::string()>& body, const ChildLimits& limits = {});

/// True in a sanitizer build, where an address-space limit cannot be set (the limit is then left).
bool Sanitized();

}  // namespace vltest
