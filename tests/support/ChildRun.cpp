/*
 * Forks a child that limits itself, runs the body and sends the resulting text back through a
 * pipe. The parent collects that text first and the exit status second, and Failure turns the two
 * into one message, empty on success.
 */
#include "tests/support/ChildRun.h"

#include <csignal>
#include <exception>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vltest {

namespace {
void Limit(int resource, std::uint64_t value) {
  if (value == 0) return;
  rlimit lim{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
  setrlimit(resource, &lim);
}
}  // namespace

bool Sanitized() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

std::string ChildOutcome::Failure() const {
  if (!exited) return "the child died: signal " + std::to_string(signal) + (signal == SIGXCPU ? " (out of time)" : "");
  if (exitCode != 0) return report.empty() ? "the child failed with code " + std::to_string(exitCode) : report;
  return "";
}

ChildOutcome RunInChild(const std::function<std::string()>& body, const ChildLimits& limits) {
  ChildOutcome out;
  int fds[2];
  if (pipe(fds) != 0) {
    out.report = "pipe failed";
    return out;
  }
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    out.report = "fork failed";
    return out;
  }
  if (pid == 0) {
    close(fds[0]);
    if (!Sanitized()) Limit(RLIMIT_AS, limits.addressSpace);
    Limit(RLIMIT_CPU, limits.cpuSeconds);
    if (limits.fileSize != 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      Limit(RLIMIT_FSIZE, limits.fileSize);
    }
    std::string r;
    try {
      r = body();
    } catch (const std::exception& e) {
      r = std::string("exception: ") + e.what();
    } catch (...) {
      r = "exception: unknown";
    }
    for (std::size_t done = 0; done < r.size();) {
      // A write may take only part of the text, so the loop goes on from what was sent.
      ssize_t n = write(fds[1], r.data() + done, r.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    // Skips the exit handlers and stdio buffers inherited from the parent, which would otherwise
    // run or be flushed twice.
    _exit(r.empty() ? 0 : 1);
  }
  // While the parent holds this end open, the read loop below would never see the end of the data.
  close(fds[1]);
  char buf[4096];
  // Read before waiting: a child with a report larger than the pipe holds would block in write and
  // never exit.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.report.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  out.exited = WIFEXITED(status);
  out.exitCode = out.exited ? WEXITSTATUS(status) : -1;
  out.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return out;
}

}  // namespace vltest
