// Opening a presentation into its window: from starting `vlpresent --bench-first-paint FILE` to the
// slide view's first painted slide (the program writes "first-slide-paint" and quits there), beside
// LibreOffice's whole `--convert-to png` of the same file and its bare start-up (an empty deck),
// measured in the same run. Whole-process timings, run under an X server:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/bench/docwin_open_bench
// The files: three of the shared corpus and the 300-slide deck of bench/file_roundtrip_bench.cpp.
#include <benchmark/benchmark.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/oracles/Oracles.h"
#include "bench/RoundtripDeck.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path Corpus(const char* name) {
  const char* env = std::getenv("VL_SHARED_DIR");
  return fs::path(env && *env ? env : VL_DEFAULT_SHARED) / "corpus" / "powerpoint" / name;
}

/// The 300-slide deck of the file round-trip bench (titles, bullets, preset shapes, pictures, notes).
fs::path Deck300() {
  static const fs::path p = [] {
    fs::path file = fs::temp_directory_path() / ("vl-docwin-bench-300-" + std::to_string(getpid()) + ".pptx");
    try {
      roundtrip_deck::WriteGeneratedDeck(file, 300);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "deck: %s\n", e.what());
    }
    return file;
  }();
  return p;
}

fs::path FileOf(int which) {
  switch (which) {
    case 0: return Corpus("python-pptx__minimal.pptx");
    case 1: return Corpus("openxml-sdk__O12Typical.pptx");
    case 2: return Corpus("openxml-sdk__Bug571679_Brownbag.pptx");
    default: return Deck300();
  }
}

const char* NameOf(int which) {
  static const char* names[] = {"minimal", "O12Typical", "Bug571679_Brownbag", "deck300"};
  return names[which];
}

/// Runs the program on `file` until its first painted slide; the seconds, or a negative value when
/// it did not get there.
double FirstSlide(const fs::path& file) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<std::string> args = {VL_PROGRAM, "--bench-first-paint", file.string()};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = Clock::now();
  pid_t pid = -1;
  const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string line;
  char c = 0;
  // A program that never gets there (a message box, a hang) is stopped after a minute.
  pollfd wait{fds[0], POLLIN, 0};
  while (spawned && poll(&wait, 1, 60000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') line += c;
  if (spawned && line != "first-slide-paint") kill(pid, SIGKILL);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  close(fds[0]);
  int status = 0;
  if (spawned) waitpid(pid, &status, 0);
  if (!spawned || line != "first-slide-paint") return -1;
  return seconds;
}

void BM_VLPresentOpenToFirstSlide(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X server (run under xvfb-run)");
    return;
  }
  const fs::path file = FileOf(static_cast<int>(state.range(0)));
  if (!fs::exists(file)) {
    state.SkipWithError("the shared corpus is not present");
    return;
  }
  const fs::path config = fs::temp_directory_path() / ("vl-docwin-bench-config-" + std::to_string(getpid()));
  fs::create_directories(config);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  state.SetLabel(NameOf(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    const double seconds = FirstSlide(file);
    if (seconds < 0) {
      state.SkipWithError("the program did not paint a slide and quit");
      break;
    }
    state.SetIterationTime(seconds);
  }
  fs::remove_all(config);
}

void BM_LibreOfficeToPng(benchmark::State& state) {
  if (auto why = oracles::LibreOfficeUnavailable()) {
    state.SkipWithError(why->c_str());
    return;
  }
  const fs::path file = FileOf(static_cast<int>(state.range(0)));
  if (!fs::exists(file)) {
    state.SkipWithError("the shared corpus is not present");
    return;
  }
  state.SetLabel(NameOf(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    const oracles::Timing t = oracles::TimeConversion(file, "png");
    if (!t.ok) {
      state.SkipWithError(t.message.c_str());
      return;
    }
    state.SetIterationTime(t.seconds);
    state.counters["startup_s"] = t.startup;
    state.counters["net_s"] = t.net();
  }
}

}  // namespace

BENCHMARK(BM_VLPresentOpenToFirstSlide)->DenseRange(0, 3)->UseManualTime()->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibreOfficeToPng)->DenseRange(0, 3)->UseManualTime()->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
