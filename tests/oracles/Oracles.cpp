/*
 * Converts documents through an installed LibreOffice and compares images pixel by pixel, so that
 * tests can hold their own rendering to an independent one. A conversion first consults a cache on
 * disk keyed by content; what is missing is weighed against a time budget, run through a single
 * soffice process and stored back, refusals included. The PDFs then go to pdftoppm and pdftotext
 * for page images and word boxes. Bench timing takes the same soffice path but bypasses cache and
 * budget. Temporary folders go at process exit, while the cache and the ledger file outlive it.
 */
#include "tests/oracles/Oracles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <numeric>
#include <random>
#include <set>
#include <sstream>

namespace oracles {

namespace {

using Clock = std::chrono::steady_clock;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Accepts only a complete, non-negative number: "90" gives 90, while "90s", "-5" and an empty or
// unset variable all give the fallback.
double EnvNumber(const char* name, double fallback) {
  const std::string v = Env(name);
  if (v.empty()) return fallback;
  char* end = nullptr;
  const double d = std::strtod(v.c_str(), &end);
  return end && *end == 0 && d >= 0 ? d : fallback;
}

// Unused in a sanitizer build, where LibreOfficeUnavailable returns before asking. The loop runs
// while start <= size so that an empty last component still counts: "/bin:" looks in /bin, then in
// the current folder, which is what an empty PATH component means.
[[maybe_unused]] bool OnPath(const std::string& name) {
  std::string path = Env("PATH");
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::error_code ec;
    if (fs::is_regular_file(fs::path(path.substr(start, end - start)) / name, ec)) return true;
    start = end + 1;
  }
  return false;
}

// A file that cannot be opened reads as an empty string, and callers rely on that: a cache entry
// without a state file becomes a miss, a package without the expected words.html yields no words.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string Sha256Hex(const std::string& bytes) {
  // fromRawData wraps the caller's bytes without copying them, which holds because the hash is
  // finished before this expression ends.
  return QCryptographicHash::hash(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())),
                                  QCryptographicHash::Sha256)
      .toHex()
      .toStdString();
}

// A per-process folder, removed at exit.
struct ProcessTemp {
  fs::path root;
  ProcessTemp() {
    std::error_code ec;
    std::random_device rd;
    // The random part keeps the folder apart from one left by an earlier process with the same
    // pid, which happens when a process is killed and its destructors do not run.
    root = fs::temp_directory_path(ec) / ("vl-oracles-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(root, ec);
  }
  ~ProcessTemp() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

// Returns a new, empty folder per call: the counter under the mutex makes "convert1" and
// "convert2" distinct even between threads. A folder that cannot be created throws here, instead
// of failing later inside a tool. The contents last until process exit, so paths into it must not
// be kept in anything longer-lived, such as the cache.
fs::path NewTempFolder(const std::string& name) {
  static ProcessTemp temp;
  static std::mutex mutex;
  static int counter = 0;
  std::lock_guard lock(mutex);
  fs::path dir = temp.root / (name + std::to_string(++counter));
  fs::create_directories(dir);
  return dir;
}

// What identifies the installed LibreOffice, so that an upgrade does not serve stale conversions.
const std::string& LibreOfficeVersion() {
  // Hashed once per process, from the first version file that can be read. If neither can, a fixed
  // word takes its place in the cache keys.
  static const std::string version = [] {
    for (const char* file : {"/usr/lib/libreoffice/program/versionrc", "/opt/libreoffice/program/versionrc"}) {
      const std::string text = Slurp(file);
      if (!text.empty()) return Sha256Hex(text).substr(0, 16);
    }
    return std::string("unknown");
  }();
  return version;
}

// ---- the cache ------------------------------------------------------------------------------------

fs::path CacheRoot() {
  // VL_ORACLE_CACHE_DIR is used as it stands; the fallbacks, XDG_CACHE_HOME and then HOME/.cache
  // or the temporary folder, are shared places and so get a subfolder of our own.
  std::string base = Env("VL_ORACLE_CACHE_DIR");
  if (!base.empty()) return base;
  base = Env("XDG_CACHE_HOME");
  if (base.empty()) base = Env("HOME").empty() ? fs::temp_directory_path().string() : Env("HOME") + "/.cache";
  return fs::path(base) / "vlpresent-oracles";
}

std::uintmax_t FolderBytes(const fs::path& dir) {
  std::uintmax_t total = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file(ec)) total += it->file_size(ec);
  return total;
}

// Keeps the cache under its cap (VL_ORACLE_CACHE_MB, default 2048), dropping the entries used
// longest ago first. An entry's folder time is refreshed at every hit.
void TrimCache() {
  const std::uintmax_t cap = std::uintmax_t(EnvNumber("VL_ORACLE_CACHE_MB", 2048)) * 1024 * 1024;
  const fs::path root = CacheRoot() / "entries";
  std::error_code ec;
  struct Entry {
    fs::file_time_type used;
    std::uintmax_t bytes;
    fs::path dir;
  };
  std::vector<Entry> entries;
  std::uintmax_t total = 0;
  // Sizes are measured anew at each call, as other processes add and drop entries in the same
  // folder. Staging folders of stores under way lie here too and count towards the total.
  for (auto it = fs::directory_iterator(root, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (!it->is_directory(ec)) continue;
    Entry e{fs::last_write_time(it->path(), ec), FolderBytes(it->path()), it->path()};
    total += e.bytes;
    entries.push_back(std::move(e));
  }
  if (total <= cap) return;
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used < b.used; });
  for (const Entry& e : entries) {
    if (total <= cap) break;
    fs::remove_all(e.dir, ec);
    // The subtraction is clamped because the total is unsigned and would wrap round to a huge
    // value. With a cap of 2048 MB and entries of 1000, 700 and 600 MB, oldest first, dropping the
    // first leaves 1300 MB and the loop ends.
    total -= std::min(total, e.bytes);
  }
}

struct CacheEntry {
  // Set for a remembered refusal as well as for a stored output; test failed to tell the two
  // apart.
  bool hit = false;
  bool failed = false;  // a cached refusal: LibreOffice could not convert this input
  fs::path output;
  std::string message;
};

std::string CacheKey(const fs::path& input, const std::string& target) {
  std::string ext = input.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  // The zero bytes keep neighbouring fields from running together, so that no two different
  // combinations of target and extension join into one text. The extension is part of the key
  // because staging keeps it and LibreOffice may choose its import by it; the input's name and
  // folder are not, so a renamed copy still hits.
  return Sha256Hex(LibreOfficeVersion() + '\0' + target + '\0' + ext + '\0' + Slurp(input));
}

CacheEntry LookUp(const std::string& key) {
  CacheEntry entry;
  const fs::path dir = CacheRoot() / "entries" / key;
  std::error_code ec;
  // Anything short of a complete entry is a miss: no folder, an unknown state, or "ok" without an
  // output file. The caller then simply converts again.
  if (!fs::is_directory(dir, ec)) return entry;
  const std::string state = Slurp(dir / "state");
  if (state == "ok") {
    for (const auto& f : fs::directory_iterator(dir, ec))
      if (f.path().filename().string().rfind("out.", 0) == 0) entry.output = f.path();
    if (entry.output.empty()) return entry;
  } else if (state == "failed") {
    entry.failed = true;
    entry.message = Slurp(dir / "message");
  } else {
    return entry;
  }
  entry.hit = true;
  // This refresh is what TrimCache orders by; without it, entries would be dropped by age and not
  // by last use.
  fs::last_write_time(dir, fs::file_time_type::clock::now(), ec);
  return entry;
}

// Stores a result: the output file (moved in), or the refusal's message. Written to a new folder
// first and renamed into place, so that a concurrent reader sees all of an entry or none.
fs::path Store(const std::string& key, const fs::path& output, const std::string& failure) {
  const fs::path entries = CacheRoot() / "entries";
  std::error_code ec;
  fs::create_directories(entries, ec);
  // The staging folder lies beside the final one so that the rename stays within one file system,
  // where it is atomic. The pid keeps two processes storing the same key apart.
  const fs::path staging = entries / (".new-" + key + "-" + std::to_string(::getpid()));
  fs::remove_all(staging, ec);
  fs::create_directories(staging, ec);
  fs::path stored;
  if (failure.empty()) {
    stored = staging / ("out" + output.extension().string());
    // Copied and not renamed, since the temporary folder and the cache may be on different file
    // systems.
    fs::copy_file(output, stored, fs::copy_options::overwrite_existing, ec);
    std::ofstream(staging / "state") << "ok";
  } else {
    std::ofstream(staging / "message") << failure;
    std::ofstream(staging / "state") << "failed";
  }
  // Here ec holds the last checked call's result: the copy for an output, the creation of the
  // staging folder for a refusal. An empty path tells Convert that nothing was cached.
  if (ec) {
    fs::remove_all(staging, ec);
    return {};
  }
  const fs::path final = entries / key;
  // Renaming onto a folder that already has contents fails, so the first store of a key wins. The
  // path returned below is then that of the other process's entry, which has the same key and
  // therefore the same kind of output.
  fs::rename(staging, final, ec);
  if (ec) fs::remove_all(staging, ec);  // another process stored it first
  TrimCache();
  return failure.empty() ? final / stored.filename() : fs::path{};
}

// ---- the budget -----------------------------------------------------------------------------------

// Estimates that decide, before converting, what fits the budget that is left.
constexpr double kEstimatedStartup = 6;
// One soffice process serves a whole batch, so the start-up counts once: five files are estimated
// at 6 + 5 * 2 = 16 s.
constexpr double kEstimatedPerFile = 2;

double g_processUsed = 0;  // without a ledger, the budget is the process's own

// The run's ledger: one line of seconds per charge, appended under a lock, so that every test
// process of a run shares one budget.
class Ledger {
 public:
  Ledger() : path_(Env("VL_ORACLE_LEDGER")) {
    if (!path_.empty()) fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_APPEND, 0600);
    // The lock is held for the object's whole life, so that reading the sum and adding a charge
    // form one step for other processes. flock belongs to the opened file, so a second Ledger made
    // while one is alive, even in the same thread, would wait for ever. Keep the scopes short and
    // do not nest them.
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~Ledger() {
    if (fd_ >= 0) {
      ::flock(fd_, LOCK_UN);
      ::close(fd_);
    }
  }
  double Used() const {
    if (fd_ < 0) return g_processUsed;
    double used = 0;
    // Lines may be negative, as Convert corrects its reservation with the difference; only the sum
    // has a meaning.
    std::istringstream in(Slurp(path_));
    for (double d; in >> d;) used += d;
    return used;
  }
  void Charge(double seconds) {
    if (fd_ < 0) {
      g_processUsed += seconds;
      return;
    }
    char line[64];
    const int n = std::snprintf(line, sizeof line, "%.3f\n", seconds);
    if (n > 0 && ::write(fd_, line, std::size_t(n)) != n) std::cerr << "oracles: could not write the budget ledger\n";
  }

 private:
  std::string path_;
  int fd_ = -1;
};

// ---- running LibreOffice --------------------------------------------------------------------------

struct RunResult {
  bool started = false;
  bool timedOut = false;
  // Stays -1 for a program that did not start, was ended by the time-out or crashed, so a test
  // against 0 covers those cases too.
  int exitCode = -1;
  std::string output;  // stdout and stderr together
  double seconds = 0;
};

// Runs a program in a session of its own, so that a time-out ends everything it started (soffice
// is a script that starts the office binary).
RunResult Run(const std::string& program, const QStringList& args, const fs::path& workdir, double timeoutSeconds,
              const fs::path& home = {}) {
  RunResult r;
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.setWorkingDirectory(QString::fromStdString(workdir.string()));
  if (!home.empty()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(home.string()));
    process.setProcessEnvironment(env);
  }
  // Runs in the child before the program is loaded. setsid makes the child the leader of a new
  // process group whose id is its pid, and the kill of the negative pid below depends on that.
  process.setChildProcessModifier([] { ::setsid(); });
  const auto start = Clock::now();
  process.start(QString::fromStdString(program), args);
  if (!process.waitForStarted(30000)) {
    r.output = "could not start " + program + ": " + process.errorString().toStdString();
    return r;
  }
  r.started = true;
  const qint64 pid = process.processId();
  if (!process.waitForFinished(int(timeoutSeconds * 1000))) {
    r.timedOut = true;
    if (pid > 0) ::kill(-pid_t(pid), SIGKILL);
    process.kill();
    // After the kill, waits for the process to be reaped, so that its remaining output can be read
    // and the QProcess is not destroyed while it runs.
    process.waitForFinished(10000);
  }
  r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  r.output = process.readAll().toStdString();
  if (!r.timedOut) r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return r;
}

std::string OutputExtension(const std::string& target) {
  // The target is an extension, optionally followed by a filter and its options:
  // "pdf:impress_pdf_Export:{...}" gives ".pdf", and a plain "pdf" has no colon, so the whole of
  // it is taken.
  const std::string ext = target.substr(0, target.find(':'));
  return "." + ext;
}

// One soffice process over `inputs` (copied under short unique names into a staging folder, so that
// inputs of one name from different folders do not collide); the outputs by input index.
struct Batch {
  RunResult run;
  std::vector<fs::path> outputs;  // empty where nothing was written
};

// A private LibreOffice profile for this process, made on first use and reused by its later
// conversions (the first start with a new profile is the slowest).
fs::path Profile() {
  static const fs::path profile = NewTempFolder("profile") / "user";
  return profile;
}

Batch RunSoffice(const std::vector<fs::path>& inputs, const std::string& target, double timeout,
                 const fs::path& profile) {
  Batch b;
  const fs::path work = NewTempFolder("convert");
  const fs::path out = work / "out";
  fs::create_directories(out);
  QStringList args{"--headless", "--norestore", "--nolockcheck", "--nodefault", "--nologo",
                   QString::fromStdString("-env:UserInstallation=file://" + profile.string()), "--convert-to",
                   QString::fromStdString(target), "--outdir", QString::fromStdString(out.string())};
  std::vector<std::string> staged;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    // The index in the name links an input to its output: input 2, "deck.pptx", is staged as
    // "f2.pptx" and expected back as "f2.pdf". A copy that fails is not reported here; it shows as
    // a missing output.
    const std::string name = "f" + std::to_string(i) + inputs[i].extension().string();
    std::error_code ec;
    fs::copy_file(inputs[i], work / name, ec);
    staged.push_back(name);
    args << QString::fromStdString(name);
  }
  // The work folder is also the current folder, against which the staged names are resolved, and
  // HOME, so that what LibreOffice writes there stays out of the user's own home.
  b.run = Run("soffice", args, work, timeout, work);
  const std::string ext = OutputExtension(target);
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const fs::path o = out / ("f" + std::to_string(i) + ext);
    std::error_code ec;
    // Success is judged by the file and not by the exit code, as one process handles several
    // inputs and some may succeed while others do not. An empty file counts as nothing written.
    b.outputs.push_back(fs::is_regular_file(o, ec) && fs::file_size(o, ec) > 0 ? o : fs::path{});
  }
  return b;
}

std::string Describe(const RunResult& r) {
  std::string what;
  // Run has already put the reason for a failed start into the output.
  if (!r.started) return r.output;
  if (r.timedOut)
    what = "LibreOffice timed out after " + std::to_string(int(r.seconds)) + " s";
  else
    what = "LibreOffice exited with " + std::to_string(r.exitCode);
  std::string output = r.output;
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  return what + (output.empty() ? std::string(", saying nothing") : ", saying:\n" + output);
}

}  // namespace

// Gives the reason for skipping, or nothing when conversions can run. Finding soffice on the PATH
// is enough here; the program is not started.
std::optional<std::string> LibreOfficeUnavailable() {
#ifdef VL_ORACLES_SANITIZER_BUILD
  return std::string("LibreOffice checks run in the normal build only (this is a sanitizer build)");
#else
  if (Env("VL_ORACLE_DISABLE") == "1") return std::string("LibreOffice checks are turned off (VL_ORACLE_DISABLE=1)");
  if (!OnPath("soffice")) return std::string("LibreOffice (soffice) is not installed");
  return std::nullopt;
#endif
}

double BudgetSeconds() { return EnvNumber("VL_ORACLE_BUDGET_SECONDS", 480); }

// The temporary Ledger holds the lock until the sum has been read, so this must not be called
// while another Ledger is alive.
double BudgetUsedSeconds() { return Ledger().Used(); }

Conversion Convert(const std::vector<fs::path>& inputs, const std::string& target, const ConvertOptions& options) {
  Conversion c;
  c.files.resize(inputs.size());
  std::vector<std::string> keys(inputs.size());
  std::vector<std::size_t> todo;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    Converted& f = c.files[i];
    f.input = inputs[i];
    std::error_code ec;
    // A missing file gets only its message; its status keeps the default, and it costs neither
    // cache nor budget.
    if (!fs::is_regular_file(inputs[i], ec)) {
      f.message = "no such file: " + inputs[i].string();
      continue;
    }
    if (options.useCache) {
      keys[i] = CacheKey(inputs[i], target);
      CacheEntry hit = LookUp(keys[i]);
      if (hit.hit) {
        f.cached = true;
        f.status = hit.failed ? Converted::Status::kFailed : Converted::Status::kConverted;
        f.output = hit.output;
        f.message = hit.message;
        continue;
      }
    }
    todo.push_back(i);
  }
  // Ends before the ledger is touched, so a run served wholly by the cache works even with the
  // budget used up.
  if (todo.empty()) return c;

  // The budget: reserve the estimate under the ledger's lock, convert what fits, then charge what it
  // really took.
  double reserved = 0;
  {
    Ledger ledger;
    const double left = BudgetSeconds() - ledger.Used();
    const double all = kEstimatedStartup + kEstimatedPerFile * double(todo.size());
    if (all > left) {
      const double room = left - kEstimatedStartup;
      // With 480 s allowed and 470 s used, 10 s are left. Five files need 16 s, so room is 10 - 6
      // = 4 and two files fit, reserving exactly 10 s. With 6 s or less left, none fits.
      const std::size_t fits = room <= 0 ? 0 : std::min(todo.size(), std::size_t(room / kEstimatedPerFile));
      const unsigned seed = unsigned(EnvNumber("VL_ORACLE_SEED", 1));
      std::vector<std::size_t> order = todo;
      std::mt19937 random(seed);
      std::shuffle(order.begin(), order.end(), random);
      std::set<std::size_t> keep(order.begin(), order.begin() + std::ptrdiff_t(fits));
      std::vector<std::size_t> kept;
      std::ostringstream note;
      note << "LibreOffice budget: " << int(BudgetSeconds()) << " s for this run, " << int(BudgetSeconds() - left)
           << " s used; converting a sample of " << fits << " of " << todo.size() << " files (seed " << seed
           << "); left out:";
      for (std::size_t i : todo) {
        if (keep.count(i)) {
          kept.push_back(i);
          continue;
        }
        c.files[i].status = Converted::Status::kLeftOut;
        c.files[i].message = "left out by the LibreOffice budget";
        c.leftOut.push_back(inputs[i]);
        note << ' ' << inputs[i].filename().string();
      }
      c.note = note.str();
      std::cout << "[oracles] " << c.note << std::endl;
      todo = kept;
    }
    if (todo.empty()) return c;
    reserved = kEstimatedStartup + kEstimatedPerFile * double(todo.size());
    // Charged before the conversion and released with the scope: other test processes see the
    // reservation at once, yet do not wait on the lock while LibreOffice runs.
    ledger.Charge(reserved);
  }

  std::vector<fs::path> batch;
  for (std::size_t i : todo) batch.push_back(inputs[i]);
  // The default grows with the batch, as one time-out covers all of it: two files get 60 + 2 * 20
  // = 100 s.
  const double timeout = options.timeoutSeconds > 0 ? options.timeoutSeconds : 60 + 20 * double(batch.size());
  Batch b = RunSoffice(batch, target, timeout, Profile());
  c.processesStarted = b.run.started ? 1 : 0;
  c.seconds = b.run.seconds;
  // Turns the reservation into the real cost: 10 s reserved and 7.5 s taken adds -2.5, so the two
  // lines sum to 7.5.
  Ledger().Charge(b.run.seconds - reserved);

  for (std::size_t k = 0; k < todo.size(); ++k) {
    Converted& f = c.files[todo[k]];
    if (!b.outputs[k].empty()) {
      f.status = Converted::Status::kConverted;
      f.output = b.outputs[k];
      if (options.useCache) {
        fs::path stored = Store(keys[todo[k]], b.outputs[k], {});
        if (!stored.empty()) f.output = stored;
      }
      // True when caching is off or the store gave no path; otherwise the output already points
      // into the cache.
      if (f.output == b.outputs[k]) {
        // Not cached: keep it where the caller can read it after the work folder goes.
        const fs::path kept = NewTempFolder("result") / ("out" + b.outputs[k].extension().string());
        std::error_code ec;
        fs::copy_file(b.outputs[k], kept, ec);
        f.output = kept;
      }
      continue;
    }
    f.status = Converted::Status::kFailed;
    f.message = "LibreOffice did not convert " + f.input.string() + " to " + target + ": " + Describe(b.run);
    // A refusal is remembered like a result; a time-out or a process that did not start is not, as
    // they say nothing about the input.
    if (options.useCache && b.run.started && !b.run.timedOut) Store(keys[todo[k]], {}, f.message);
  }
  return c;
}

fs::path WriteFixture(const fs::path& folder, const std::string& name, const std::string& text) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  const fs::path file = folder / name;
  // Binary mode keeps line ends as given. The temporary stream closes at the end of this
  // statement, so the file is written out before its path is returned.
  std::ofstream(file, std::ios::binary).write(text.data(), std::streamsize(text.size()));
  return file;
}

// ---- timing for benches ---------------------------------------------------------------------------

namespace {

// A flat OpenDocument presentation, one XML text with a single empty page, so that it can be
// written without building a zip package.
const char* kEmptyDeck = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:body><office:presentation><draw:page draw:name="page1"/></office:presentation></office:body>
</office:document>
)";

// A profile made once for the benches: its creation is not part of any measured conversion.
const fs::path& BenchProfile() {
  static const fs::path profile = [] {
    const fs::path p = NewTempFolder("bench-profile") / "user";
    const fs::path warm = WriteFixture(NewTempFolder("warm"), "warm.fodp", kEmptyDeck);
    // This first conversion creates the profile and is not timed; it runs while the static is
    // initialised, hence once per process.
    RunSoffice({warm}, "pdf", 120, p);
    return p;
  }();
  return profile;
}

}  // namespace

double BareStartupSeconds() {
  static const fs::path empty = WriteFixture(NewTempFolder("empty"), "empty.fodp", kEmptyDeck);
  // The profile is an argument, so its warm-up ends before RunSoffice begins, and the figure
  // covers only the process itself, not the staging of files.
  return RunSoffice({empty}, "pdf", 120, BenchProfile()).run.seconds;
}

Timing TimeConversion(const fs::path& input, const std::string& target) {
  Timing t;
  // The start-up right before the conversion it is subtracted from, so that both see one machine load.
  t.startup = BareStartupSeconds();
  // The seconds returned are the whole run, start-up included; the two figures are handed over
  // separately and not subtracted here.
  Batch b = RunSoffice({input}, target, 600, BenchProfile());
  t.seconds = b.run.seconds;
  t.ok = !b.outputs.empty() && !b.outputs[0].empty();
  if (!t.ok) t.message = Describe(b.run);
  return t;
}

// ---- PDF pages ------------------------------------------------------------------------------------

std::vector<QImage> RenderPdf(const fs::path& pdf, int width, int height, int firstPage, int lastPage) {
  // Returns the pages in ascending order, or none when the tool fails. With a firstPage above 1,
  // index 0 is that page. The tool runs in its own folder, so the PDF's path should be absolute.
  std::vector<QImage> pages;
  const fs::path dir = NewTempFolder("pages");
  // A height of 0 or less is passed as -1, which makes pdftoppm derive it from the width and the
  // page's proportions.
  QStringList args{"-png", "-scale-to-x", QString::number(width), "-scale-to-y",
                   QString::number(height > 0 ? height : -1)};
  if (firstPage > 0) args << "-f" << QString::number(firstPage);
  if (lastPage > 0) args << "-l" << QString::number(lastPage);
  args << QString::fromStdString(pdf.string()) << "page";
  RunResult r = Run("pdftoppm", args, dir, 300);
  if (!r.started || r.exitCode != 0) {
    std::cerr << "[oracles] pdftoppm failed: " << Describe(r) << std::endl;
    return pages;
  }
  // pdftoppm numbers its pages page-1.png or page-01.png, by the page count.
  std::map<int, fs::path> byNumber;
  for (const auto& f : fs::directory_iterator(dir)) {
    const std::string name = f.path().stem().string();
    if (name.rfind("page-", 0) == 0) byNumber[std::atoi(name.c_str() + 5)] = f.path();
  }
  // The map sorts by number, so page 10 follows page 9 however the names are padded.
  for (const auto& [n, file] : byNumber) pages.push_back(QImage(QString::fromStdString(file.string())));
  return pages;
}

// Words carry a page number counted from 1. Page sizes are appended to pages when it is given,
// without clearing it first.
std::vector<Word> WordBoxes(const fs::path& pdf, std::vector<PdfPage>* pages) {
  std::vector<Word> words;
  const fs::path dir = NewTempFolder("words");
  RunResult r = Run("pdftotext", {"-bbox", QString::fromStdString(pdf.string()), "words.html"}, dir, 300);
  if (!r.started || r.exitCode != 0) {
    std::cerr << "[oracles] pdftotext failed: " << Describe(r) << std::endl;
    return words;
  }
  const QString html = QString::fromStdString(Slurp(dir / "words.html"));
  static const QRegularExpression tag(
      R"re(<page width="([0-9.]+)" height="([0-9.]+)">|<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
  int page = 0;
  for (auto it = tag.globalMatch(html); it.hasNext();) {
    auto m = it.next();
    // Only the page alternative fills group 1, so this tells the two kinds of tag apart. Page tags
    // precede their words, which lets the running count number them.
    if (!m.captured(1).isEmpty()) {
      ++page;
      if (pages) pages->push_back({m.captured(1).toDouble(), m.captured(2).toDouble()});
      continue;
    }
    QString text = m.captured(7);
    // The ampersand comes last: "&amp;lt;" stands for the text "&lt;", and decoding it first would
    // turn that into "<".
    text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'").replace("&amp;", "&");
    words.push_back({page, m.captured(3).toDouble(), m.captured(4).toDouble(), m.captured(5).toDouble(),
                     m.captured(6).toDouble(), text.toStdString()});
  }
  return words;
}

// ---- the rendering comparison ---------------------------------------------------------------------

QImage OnWhite(const QImage& image) {
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const QRgb p = line[x];
      const int a = qAlpha(p);
      // Blends one channel over white, rounded to the nearest: alpha 255 keeps the colour, alpha 0
      // gives 255, and black at alpha 128 gives (0 + 32385 + 127) / 255 = 127.
      auto mix = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
      line[x] = qRgb(mix(qRed(p)), mix(qGreen(p)), mix(qBlue(p)));
    }
  }
  return out.convertToFormat(QImage::Format_RGB32);
}

namespace {

// The 3 x 3 mean of each channel; at the borders, the mean of the neighbours inside the image.
std::vector<std::array<std::uint16_t, 3>> Blur(const QImage& image) {
  const int w = image.width(), h = image.height();
  std::vector<std::array<std::uint16_t, 3>> out(std::size_t(w) * std::size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // n counts the pixels really summed: 9 inside, 6 along an edge and 4 in a corner, so that
      // borders are not darkened. The largest result, 255 * 16 = 4080, fits the 16 bits.
      int sum[3] = {0, 0, 0}, n = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        const int yy = y + dy;
        if (yy < 0 || yy >= h) continue;
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(yy));
        for (int dx = -1; dx <= 1; ++dx) {
          const int xx = x + dx;
          if (xx < 0 || xx >= w) continue;
          sum[0] += qRed(line[xx]), sum[1] += qGreen(line[xx]), sum[2] += qBlue(line[xx]);
          ++n;
        }
      }
      // Kept in 1/16 units, so that the 24/255 test is exact enough without floating point.
      for (int c = 0; c < 3; ++c) out[std::size_t(y) * std::size_t(w) + std::size_t(x)][c] = std::uint16_t((sum[c] * 16 + n / 2) / n);
    }
  return out;
}

}  // namespace

// A non-empty message means that no comparison took place, and the fraction then says nothing;
// callers must look at the message first. Images are neither scaled nor aligned, so both must have
// the same size.
Comparison Compare(const QImage& actual, const QImage& expected) {
  Comparison c;
  if (actual.isNull() || expected.isNull()) {
    c.message = actual.isNull() ? "the actual image is empty" : "the expected image is empty";
    return c;
  }
  if (actual.size() != expected.size()) {
    c.message = "sizes differ: " + std::to_string(actual.width()) + "x" + std::to_string(actual.height()) + " against " +
                std::to_string(expected.width()) + "x" + std::to_string(expected.height());
    return c;
  }
  const QImage a = OnWhite(actual), e = OnWhite(expected);
  const auto ba = Blur(a), be = Blur(e);
  c.difference = QImage(e.size(), QImage::Format_RGB32);
  const int w = e.width();
  for (int y = 0; y < e.height(); ++y) {
    const auto* src = reinterpret_cast<const QRgb*>(e.constScanLine(y));
    auto* dst = reinterpret_cast<QRgb*>(c.difference.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const auto& pa = ba[std::size_t(y) * std::size_t(w) + std::size_t(x)];
      const auto& pe = be[std::size_t(y) * std::size_t(w) + std::size_t(x)];
      bool differs = false;
      // One channel over the limit is enough, and a difference of exactly 24 still passes. After
      // the blur, a lone inner pixel that is off by 200 gives 356, below 384, and is ignored; one
      // off by 255 gives 453 and marks its whole 3 x 3 neighbourhood.
      for (int ch = 0; ch < 3; ++ch) differs |= std::abs(int(pa[ch]) - int(pe[ch])) > 24 * 16;
      if (differs) {
        ++c.differing;
        dst[x] = qRgb(255, 0, 0);
      } else {
        const QRgb p = src[x];
        // Matching pixels show the expected image faded to the range 191 to 254, so that the red
        // ones stand out.
        dst[x] = qRgb(191 + qRed(p) / 4, 191 + qGreen(p) / 4, 191 + qBlue(p) / 4);
      }
    }
  }
  // The size is never zero here, as null images were turned away above.
  c.fraction = double(c.differing) / (double(w) * double(e.height()));
  return c;
}

fs::path TestOutputDir() {
  // The environment wins over the folder built in at compile time, and the temporary folder is the
  // last resort. The folder is created on each call, so callers can write to it directly.
  std::string dir = Env("VL_TEST_OUTPUT_DIR");
#ifdef VL_DEFAULT_TEST_OUTPUT_DIR
  if (dir.empty()) dir = VL_DEFAULT_TEST_OUTPUT_DIR;
#endif
  fs::path p = dir.empty() ? fs::temp_directory_path() / "vlpresent-test-output" : fs::path(dir);
  std::error_code ec;
  fs::create_directories(p, ec);
  return p;
}

// Returns an empty string when the images are close enough, otherwise the text for the test's
// failure. Images are written only in the second case.
std::string ExpectSimilar(const QImage& actual, const QImage& expected, double threshold, const std::string& name) {
  const Comparison c = Compare(actual, expected);
  if (c.message.empty() && c.fraction <= threshold) return {};
  const fs::path dir = TestOutputDir();
  std::string safe = name;
  // Keeps the name within a single file name: "table/row 1" becomes "table_row_1". The cast
  // matters because isalnum is undefined for negative char values.
  for (char& ch : safe)
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-' && ch != '_' && ch != '.') ch = '_';
  const auto save = [&](const QImage& image, const std::string& suffix) {
    const fs::path file = dir / (safe + "-" + suffix + ".png");
    if (!image.isNull()) image.save(QString::fromStdString(file.string()));
    return file;
  };
  save(actual, "actual");
  save(expected, "expected");
  std::ostringstream out;
  if (!c.message.empty()) {
    out << name << ": not compared, " << c.message << " (images in " << dir.string() << ")";
    return out.str();
  }
  const fs::path diff = save(c.difference, "difference");
  out.precision(2);
  out << std::fixed << name << ": " << c.fraction * 100 << " % of the pixels differ, more than the "
      << threshold * 100 << " % allowed; see " << diff.string();
  return out.str();
}

// ---- the writing program's own rendering ----------------------------------------------------------

QImage ReadThumbnail(const fs::path& package) {
  int error = 0;
  zip_t* zip = zip_open(package.c_str(), ZIP_RDONLY, &error);
  if (!zip) return {};
  auto read = [zip](const std::string& name) -> std::string {
    zip_stat_t st;
    // The size must be known and at most 64 MB before a buffer of that size is allocated. Refused,
    // missing and unreadable parts all come back as empty.
    if (zip_stat(zip, name.c_str(), ZIP_FL_NOCASE, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
        st.size > 64 * 1024 * 1024)
      return {};
    zip_file_t* f = zip_fopen(zip, name.c_str(), ZIP_FL_NOCASE);
    if (!f) return {};
    std::string bytes(st.size, '\0');
    const zip_int64_t n = zip_fread(f, bytes.data(), st.size);
    zip_fclose(f);
    if (n < 0) return {};
    bytes.resize(std::size_t(n));
    return bytes;
  };
  // The package relationship of the thumbnail type names the part; docProps/thumbnail.jpeg otherwise.
  std::string name = "docProps/thumbnail.jpeg";
  const QString rels = QString::fromStdString(read("_rels/.rels"));
  static const QRegularExpression rel(R"re(<Relationship\b[^>]*>)re");
  // Matching whole elements first makes the order of Type and Target irrelevant. If several
  // relationships have the thumbnail type, the last one with a target is used; without any, the
  // default name remains.
  for (auto it = rel.globalMatch(rels); it.hasNext();) {
    const QString element = it.next().captured(0);
    if (!element.contains("/metadata/thumbnail\"")) continue;
    // The optional slash stays outside the capture, because part names may be written from the
    // package root while zip entries have no leading slash: "/docProps/thumbnail.jpeg" becomes
    // "docProps/thumbnail.jpeg".
    static const QRegularExpression target(R"re(Target="/?([^"]+)")re");
    auto m = target.match(element);
    if (m.hasMatch()) name = m.captured(1).toStdString();
  }
  const std::string bytes = read(name);
  // Closed only after the last read, as the lambda uses this handle; the bytes are a copy of their
  // own.
  zip_close(zip);
  if (bytes.empty()) return {};
  return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()));
}

}  // namespace oracles
