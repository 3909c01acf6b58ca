// The start of the program: from the process start to the first paint of the main window (the
// program's --bench-first-paint switch quits there), beside LibreOffice Impress started the same way
// until its first window maps. Whole-process timings; run under an X server:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/bench/startup_bench
// (LibreOffice 7 names its windows' class "libreoffice-impress", older ones "soffice"; both are sought.)
#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

/// Starts a program in a process group of its own; -1 when it could not be started. With `out`, its
/// standard output goes to the read end of a pipe given back there.
pid_t Spawn(const std::vector<std::string>& args, bool ownGroup, int* out = nullptr) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  if (ownGroup) {
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
  }
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  int pipeFds[2] = {-1, -1};
  if (out && pipe(pipeFds) == 0) {
    posix_spawn_file_actions_adddup2(&files, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&files, pipeFds[0]);
  }
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &files, &attr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attr);
  if (out) {
    close(pipeFds[1]);
    *out = pipeFds[0];
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

fs::path Scratch(const char* name) {
  fs::path p = fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()));
  fs::create_directories(p);
  return p;
}

void BM_VLPresentFirstPaint(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X server (run under xvfb-run)");
    return;
  }
  const fs::path config = Scratch("vlpresent-bench-config");
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  for (auto _ : state) {
    const auto start = Clock::now();
    int out = -1;
    const pid_t pid = Spawn({VL_PROGRAM, "--bench-first-paint"}, false, &out);
    // The program writes a line at its first paint, then quits (the end is not measured).
    std::string line;
    char c = 0;
    while (out >= 0 && read(out, &c, 1) == 1 && c != '\n') line += c;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (out >= 0) close(out);
    if (pid < 0 || Wait(pid) != 0 || line != "first-paint") {
      state.SkipWithError("the program did not paint and quit");
      break;
    }
    state.SetIterationTime(seconds);
  }
  fs::remove_all(config);
}

void BM_ImpressFirstWindow(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X server (run under xvfb-run)");
    return;
  }
  const fs::path profile = Scratch("vlpresent-bench-soffice");
  const std::string env = "-env:UserInstallation=file://" + profile.string();
  auto once = [&](double* seconds) {
    const auto start = Clock::now();
    const pid_t office = Spawn({"soffice", "--norestore", "--nologo", "--impress", env}, true);
    if (office < 0) return false;
    const pid_t search = Spawn({"xdotool", "search", "--sync", "--onlyvisible", "--class", "soffice|libreoffice-impress"}, false);
    const bool found = search >= 0 && Wait(search) == 0;
    if (seconds) *seconds = std::chrono::duration<double>(Clock::now() - start).count();
    kill(-office, SIGKILL);  // the whole group: the launcher and the office process it started
    Wait(office);
    return found;
  };
  once(nullptr);  // the first start fills the profile; it is not measured
  for (auto _ : state) {
    double seconds = 0;
    if (!once(&seconds)) {
      state.SkipWithError("soffice or xdotool did not run");
      break;
    }
    state.SetIterationTime(seconds);
  }
  fs::remove_all(profile);
}

}  // namespace

BENCHMARK(BM_VLPresentFirstPaint)->UseManualTime()->Iterations(1)->Repetitions(10)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImpressFirstWindow)->UseManualTime()->Iterations(1)->Repetitions(10)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
