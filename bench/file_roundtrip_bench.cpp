// The document's open and save of whole files beside LibreOffice and beside the raw work underneath:
// for the five corpus decks with the most XML and a generated deck of 30, 300 and 1000 slides (titles,
// bullets, preset shapes, pictures, notes), our open and our save; LibreOffice's --convert-to pptx of
// the same file net of its start-up (python-pptx__minimal converted right before, in the same run);
// the raw unzip and pugixml parse of the file's parts and the raw zip of the parts we wrote; the
// peak resident memory of our open and save and of LibreOffice's conversion, each in a process of
// its own. The run ends with a table of the figures against their targets.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <pugixml.hpp>
#include <sys/resource.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>

#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "platform/base/UiServices.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "platform/drawing/presets/PresetGeometrySource.h"
#include "tests/oracles/Oracles.h"
#include "bench/RoundtripDeck.h"
#include "text/CPText.h"

namespace fs = std::filesystem;

namespace {

// ---- the model -------------------------------------------------------------------------------------

class SilentBoxes final : public base::IMessageBoxHost {
 public:
  base::MessageAnswer Show(std::u16string_view, std::u16string_view, base::MessageButtons, base::MessageIcon) override {
    return base::MessageAnswer::Ok;
  }
};

void PrepareModel() {
  static std::once_flag once;
  std::call_once(once, [] {
    drawing::RegisterClasses();
    drawing::presets::RegisterPresetGeometry();
    RegisterTextBodyClass();
    base::SetMessageBoxHost(std::make_unique<SilentBoxes>());
  });
}

CPRef<CPDoc> Open(const fs::path& file) {
  auto doc = CPRef<CPDoc>::Adopt(new CPDoc);
  doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
  doc->EnsureSelection();
  if (!doc->OpenFile(file)) return {};
  return doc;
}

// ---- the files -------------------------------------------------------------------------------------

fs::path SharedDir() {
  if (const char* env = std::getenv("VL_SHARED_DIR"); env && *env) return env;
  return VL_DEFAULT_SHARED;
}

const fs::path& WorkDir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("vl-file-bench-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

struct Deck {
  std::string name;
  fs::path file;
  int slides = 0;  // 0 for the corpus decks
};

const std::vector<Deck>& Decks() {
  static const std::vector<Deck> decks = [] {
    std::vector<Deck> out;
    const fs::path corpus = SharedDir() / "corpus";
    for (const char* name : {"libreoffice/lo74-template__Candy.pptx", "powerpoint/shapecrawler__024_chart.pptx",
                             "libreoffice/lo74-resave__openxml-sdk__O12Typical.pptx", "powerpoint/powertools__PB001-Input1.pptx",
                             "powerpoint/shapecrawler__022.pptx"})
      if (fs::exists(corpus / name)) out.push_back({fs::path(name).stem().string(), corpus / name, 0});
    for (int n : {30, 300, 1000}) {
      const fs::path f = WorkDir() / ("generated" + std::to_string(n) + ".pptx");
      roundtrip_deck::WriteGeneratedDeck(f, n);
      out.push_back({"generated" + std::to_string(n), f, n});
    }
    return out;
  }();
  return decks;
}

/// Seconds per iteration of each measurement, by "measurement/deck", for the closing table.
std::map<std::string, double>& Figures() {
  static std::map<std::string, double> f;
  return f;
}

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

/// Processor seconds of this process, and of its children that have ended (LibreOffice's). On a
/// machine shared with other work the wall times swell with the load; the processor times less so.
double OwnCpu() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
double ChildrenCpu() {
  struct rusage u {};
  ::getrusage(RUSAGE_CHILDREN, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// ---- raw work --------------------------------------------------------------------------------------

struct Entry {
  std::string name, bytes;
};

std::vector<Entry> Unzip(const fs::path& file) {
  std::vector<Entry> out;
  int err = 0;
  zip_t* za = zip_open(file.c_str(), ZIP_RDONLY, &err);
  if (!za) return out;
  const zip_int64_t n = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0) continue;
    zip_file_t* zf = zip_fopen_index(za, zip_uint64_t(i), 0);
    if (!zf) continue;
    Entry e{st.name, std::string(std::size_t(st.size), '\0')};
    if (st.size) zip_fread(zf, e.bytes.data(), st.size);
    zip_fclose(zf);
    out.push_back(std::move(e));
  }
  zip_close(za);
  return out;
}

bool IsXml(const std::string& name) {
  return name.size() > 4 && (name.compare(name.size() - 4, 4, ".xml") == 0 || name.compare(name.size() - 5, 5, ".rels") == 0);
}

/// Unzips every entry and parses every XML part with pugixml; the number of elements, so that
/// nothing is optimised away.
std::size_t RawParse(const fs::path& file) {
  std::size_t nodes = 0;
  for (const Entry& e : Unzip(file)) {
    if (!IsXml(e.name)) continue;
    pugi::xml_document doc;
    doc.load_buffer(e.bytes.data(), e.bytes.size());
    nodes += std::size_t(doc.first_child() ? 1 : 0);
  }
  return nodes;
}

/// Deflates the entries into a ZIP in memory; its size.
std::size_t RawZip(const std::vector<Entry>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* za = src ? zip_open_from_source(src, ZIP_TRUNCATE, &error) : nullptr;
  zip_error_fini(&error);
  if (!za) return 0;
  zip_source_keep(src);
  for (const Entry& e : entries) {
    zip_source_t* s = zip_source_buffer(za, e.bytes.data(), e.bytes.size(), 0);
    if (zip_file_add(za, e.name.c_str(), s, ZIP_FL_ENC_UTF_8) < 0) zip_source_free(s);
  }
  zip_close(za);
  zip_stat_t st;
  std::size_t size = 0;
  if (zip_source_stat(src, &st) == 0) size = std::size_t(st.size);
  zip_source_free(src);
  return size;
}

// ---- peak memory -----------------------------------------------------------------------------------

/// The peak resident set (KiB) of a child process that runs `work` (which execs a program); -1 when
/// it failed.
template <typename F>
long PeakInChild(F work) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) _exit(work() ? 0 : 1);
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

/// LibreOffice's conversion to pptx of `file`, over a private profile made once; the peak resident
/// set of the largest of its processes (the first of them, forked from this one, starts with this
/// process's pages: far fewer than LibreOffice's own).
long LibreOfficePeak(const fs::path& file) {
  static const fs::path profile = WorkDir() / "lo-profile";
  const fs::path out = WorkDir() / "lo-out";
  fs::create_directories(out);
  auto run = [&] {
    return PeakInChild([&] {
      ::execlp("soffice", "soffice", "--headless", "--norestore", "--nolockcheck", "--nodefault", "--nologo",
               ("-env:UserInstallation=file://" + profile.string()).c_str(), "--convert-to", "pptx", "--outdir",
               out.c_str(), file.c_str(), static_cast<char*>(nullptr));
      return false;
    });
  };
  static bool warmed = false;
  if (!warmed) {
    run();  // the profile's first start writes it: not a conversion's memory
    warmed = true;
  }
  return run();
}

// ---- the benchmarks --------------------------------------------------------------------------------

void BM_Open(benchmark::State& state, const Deck* deck) {
  PrepareModel();
  double total = 0, cpu = 0;
  for (auto _ : state) {
    const auto t = Clock::now();
    const double c = OwnCpu();
    CPRef<CPDoc> doc = Open(deck->file);
    total += Since(t);
    cpu += OwnCpu() - c;
    if (!doc) {
      state.SkipWithError("the deck does not open");
      return;
    }
    state.PauseTiming();
    doc = {};  // closing is not part of the open
    state.ResumeTiming();
  }
  Figures()["open/" + deck->name] = total / double(state.iterations());
  Figures()["cpu_open/" + deck->name] = cpu / double(state.iterations());
}

void BM_Save(benchmark::State& state, const Deck* deck) {
  PrepareModel();
  CPRef<CPDoc> doc = Open(deck->file);
  if (!doc) {
    state.SkipWithError("the deck does not open");
    return;
  }
  const fs::path out = WorkDir() / ("saved-" + deck->name + ".pptx");
  double total = 0, cpu = 0;
  for (auto _ : state) {
    const auto t = Clock::now();
    const double c = OwnCpu();
    if (!doc->SaveFile(out)) {
      state.SkipWithError("the deck cannot be saved");
      return;
    }
    total += Since(t);
    cpu += OwnCpu() - c;
  }
  Figures()["save/" + deck->name] = total / double(state.iterations());
  Figures()["cpu_save/" + deck->name] = cpu / double(state.iterations());
  state.counters["bytes"] = double(fs::file_size(out));
}

void BM_RawParse(benchmark::State& state, const Deck* deck) {
  double total = 0, cpu = 0;
  for (auto _ : state) {
    const auto t = Clock::now();
    const double c = OwnCpu();
    benchmark::DoNotOptimize(RawParse(deck->file));
    total += Since(t);
    cpu += OwnCpu() - c;
  }
  Figures()["raw_parse/" + deck->name] = total / double(state.iterations());
  Figures()["cpu_raw_parse/" + deck->name] = cpu / double(state.iterations());
}

void BM_RawZip(benchmark::State& state, const Deck* deck) {
  // The parts of our own save of the deck.
  PrepareModel();
  const fs::path out = WorkDir() / ("zipped-" + deck->name + ".pptx");
  {
    CPRef<CPDoc> doc = Open(deck->file);
    if (!doc || !doc->SaveFile(out)) {
      state.SkipWithError("the deck cannot be opened and saved");
      return;
    }
  }
  const std::vector<Entry> entries = Unzip(out);
  double total = 0, cpu = 0;
  for (auto _ : state) {
    const auto t = Clock::now();
    const double c = OwnCpu();
    benchmark::DoNotOptimize(RawZip(entries));
    total += Since(t);
    cpu += OwnCpu() - c;
  }
  Figures()["raw_zip/" + deck->name] = total / double(state.iterations());
  Figures()["cpu_raw_zip/" + deck->name] = cpu / double(state.iterations());
}

void BM_LibreOfficeConvert(benchmark::State& state, const Deck* deck) {
  if (auto why = oracles::LibreOfficeUnavailable()) {
    state.SkipWithError(why->c_str());
    return;
  }
  const fs::path minimal = SharedDir() / "corpus" / "powerpoint" / "python-pptx__minimal.pptx";
  // The benches' profile is made by its first start: not part of the first deck's processor time.
  static const bool warmed = (oracles::BareStartupSeconds(), true);
  (void)warmed;
  // A conversion of a small deck is little more than LibreOffice's start-up, which swings by more
  // than the conversion itself: the median of three pairs (the deck, the minimal deck) is taken.
  constexpr int kPairs = 3;
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  for (auto _ : state) {
    std::vector<double> nets, cpus, wholes, minimals;
    for (int k = 0; k < kPairs; ++k) {
      const double c0 = ChildrenCpu();
      const oracles::Timing base = oracles::TimeConversion(minimal, "pptx");
      const double c1 = ChildrenCpu();
      const oracles::Timing t = oracles::TimeConversion(deck->file, "pptx");
      const double c2 = ChildrenCpu();
      if (!t.ok || !base.ok) {
        state.SkipWithError((t.ok ? base.message : t.message).c_str());
        return;
      }
      nets.push_back(std::max(0.0, t.seconds - base.seconds));
      // Each TimeConversion also runs the bare start-up first: the same on both sides, it cancels.
      cpus.push_back(std::max(0.0, (c2 - c1) - (c1 - c0)));
      wholes.push_back(t.seconds);
      minimals.push_back(base.seconds);
    }
    const double net = median(nets);
    state.SetIterationTime(net);
    state.counters["whole_s"] = median(wholes);
    state.counters["minimal_s"] = median(minimals);
    Figures()["libreoffice/" + deck->name] = net;
    Figures()["cpu_libreoffice/" + deck->name] = median(cpus);
    state.counters["net_cpu_s"] = Figures()["cpu_libreoffice/" + deck->name];
  }
}

void BM_PeakMemory(benchmark::State& state, const Deck* deck) {
  PrepareModel();
  for (auto _ : state) {
    const fs::path out = WorkDir() / ("peak-" + deck->name + ".pptx");
    // This program again, as `--open-save FILE OUT`: a fresh process with nothing else in it, which
    // reports its own high-water mark (the rusage of a child counts the pages it was forked with).
    const std::string command = "'" + fs::read_symlink("/proc/self/exe").string() + "' --open-save '" +
                                deck->file.string() + "' '" + out.string() + "'";
    long ours = -1;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      if (std::fscanf(pipe, "%ld", &ours) != 1) ours = -1;
      if (::pclose(pipe) != 0) ours = -1;
    }
    long theirs = -1;
    if (!oracles::LibreOfficeUnavailable()) theirs = LibreOfficePeak(deck->file);
    state.counters["ours_MiB"] = double(ours) / 1024;
    state.counters["libreoffice_MiB"] = double(theirs) / 1024;
    Figures()["peak_ours/" + deck->name] = double(ours) / 1024;
    Figures()["peak_lo/" + deck->name] = double(theirs) / 1024;
  }
}

void Register() {
  // Our own work first for every deck, LibreOffice's after it: a conversion's processes can still be
  // ending on the bench's cores when the next measurement starts.
  for (const Deck& d : Decks()) {
    const Deck* p = &d;
    const bool large = d.slides >= 300;
    auto* open = benchmark::RegisterBenchmark(("Open/" + d.name).c_str(), BM_Open, p)->Unit(benchmark::kMillisecond);
    auto* save = benchmark::RegisterBenchmark(("Save/" + d.name).c_str(), BM_Save, p)->Unit(benchmark::kMillisecond);
    if (large) {
      open->Iterations(d.slides >= 1000 ? 2 : 4);
      save->Iterations(d.slides >= 1000 ? 2 : 4);
    }
    benchmark::RegisterBenchmark(("RawParse/" + d.name).c_str(), BM_RawParse, p)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("RawZip/" + d.name).c_str(), BM_RawZip, p)->Unit(benchmark::kMillisecond);
  }
  for (const Deck& d : Decks()) {
    const Deck* p = &d;
    benchmark::RegisterBenchmark(("LibreOffice/" + d.name).c_str(), BM_LibreOfficeConvert, p)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("PeakMemory/" + d.name).c_str(), BM_PeakMemory, p)->Iterations(1)->Unit(benchmark::kMillisecond);
  }
}

/// The closing table: each figure against its target.
void Report() {
  auto& f = Figures();
  auto get = [&](const std::string& k) { auto it = f.find(k); return it == f.end() ? -1.0 : it->second; };
  std::printf("\n%-40s %9s %9s %9s %9s %9s %8s %8s %8s %8s\n", "deck", "open ms", "save ms", "LO net ms", "parse ms",
              "zip ms", "ours/LO", "open/raw", "save/raw", "mem/LO");
  for (const Deck& d : Decks()) {
    const double open = get("open/" + d.name), save = get("save/" + d.name), lo = get("libreoffice/" + d.name),
                 parse = get("raw_parse/" + d.name), zip = get("raw_zip/" + d.name), mo = get("peak_ours/" + d.name),
                 ml = get("peak_lo/" + d.name);
    const double target = d.slides >= 300 ? 0.1 : d.slides == 0 ? 0.2 : -1;
    auto ratio = [](double a, double b) { return a >= 0 && b > 0 ? a / b : -1.0; };
    std::printf("%-40s %9.1f %9.1f %9.1f %9.1f %9.1f %8.3f %8.2f %8.2f %8.2f   targets: ours/LO <= %s, open/raw <= 3, save/raw <= 2, mem/LO <= 0.33\n",
                d.name.c_str(), open * 1e3, save * 1e3, lo * 1e3, parse * 1e3, zip * 1e3, ratio(open + save, lo),
                ratio(open, parse), ratio(save, zip), ratio(mo, ml), target < 0 ? "-" : target > 0.15 ? "0.2" : "0.1");
    if (mo > 0) std::printf("%-40s peak resident: ours %.1f MiB, LibreOffice %.1f MiB\n", "", mo, ml);
  }
  std::printf("\nprocessor time (ms; LibreOffice's net of the minimal deck's, all its threads):\n%-40s %9s %9s %9s %9s %9s %8s %8s %8s\n",
              "deck", "open", "save", "LO net", "parse", "zip", "ours/LO", "open/raw", "save/raw");
  for (const Deck& d : Decks()) {
    const double open = get("cpu_open/" + d.name), save = get("cpu_save/" + d.name), lo = get("cpu_libreoffice/" + d.name),
                 parse = get("cpu_raw_parse/" + d.name), zip = get("cpu_raw_zip/" + d.name);
    auto ratio = [](double a, double b) { return a >= 0 && b > 0 ? a / b : -1.0; };
    std::printf("%-40s %9.1f %9.1f %9.1f %9.1f %9.1f %8.3f %8.2f %8.2f\n", d.name.c_str(), open * 1e3, save * 1e3, lo * 1e3,
                parse * 1e3, zip * 1e3, ratio(open + save, lo), ratio(open, parse), ratio(save, zip));
  }
  const double c30 = get("cpu_open/generated30") + get("cpu_save/generated30"),
               c1000 = get("cpu_open/generated1000") + get("cpu_save/generated1000");
  if (c30 > 0 && c1000 > 0)
    std::printf("per slide, processor time (open + save): %.3f ms at 30, %.3f ms at 1000: ratio %.2f (target <= 1.5)\n",
                c30 / 30 * 1e3, c1000 / 1000 * 1e3, (c1000 / 1000) / (c30 / 30));
  const double at30 = get("open/generated30") + get("save/generated30"),
               at1000 = get("open/generated1000") + get("save/generated1000");
  if (at30 > 0 && at1000 > 0)
    std::printf("per slide (open + save): %.3f ms at 30, %.3f ms at 1000: ratio %.2f (target <= 1.5)\n", at30 / 30 * 1e3,
                at1000 / 1000 * 1e3, (at1000 / 1000) / (at30 / 30));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--open-save") {  // the process the peak memory is read of
    PrepareModel();
    CPRef<CPDoc> doc = Open(argv[2]);
    if (!doc || !doc->SaveFile(argv[3])) return 1;
    doc = {};
    // The peak resident set of this process, in KiB.
    std::FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    long peak = -1;
    while (status && std::fgets(line, sizeof line, status))
      if (std::sscanf(line, "VmHWM: %ld", &peak) == 1) break;
    if (status) std::fclose(status);
    std::printf("%ld\n", peak);
    return peak > 0 ? 0 : 1;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc == 4 && std::string(argv[1]) == "--write-deck") {  // the generated deck alone, to profile with
    roundtrip_deck::WriteGeneratedDeck(argv[3], std::atoi(argv[2]));
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  Register();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Report();
  std::error_code ec;
  fs::remove_all(WorkDir(), ec);
  return 0;
}
