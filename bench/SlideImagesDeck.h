#pragma once
// The decks of the slide-images bench (bench/slide_images_deck.js, written by pptxgenjs), shared by the
// benchmarks that time exports of them: a work folder per run, the node modules, the deck of n slides.
//
// pptxgenjs is taken from VL_BENCH_NODE_MODULES, or ~/.cache/vlpresent-bench/node_modules; without node
// or the package a deck cannot be made and the caller skips with the reason given.
// The including target defines VL_BENCH_SOURCE_DIR (the bench folder, where the script stands).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace slidedeck {

namespace fs = std::filesystem;

/// A new folder `prefix` + this process's id under the temporary folder.
inline fs::path MakeWorkDir(const std::string& prefix) {
  fs::path d = fs::temp_directory_path() / (prefix + std::to_string(::getpid()));
  fs::create_directories(d);
  return d;
}

inline std::string NodeModules() {
  if (const char* v = std::getenv("VL_BENCH_NODE_MODULES")) return v;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.cache/vlpresent-bench/node_modules";
}

/// The deck of `slides` slides in `dir`, written once per run; empty with `why` when it cannot be made.
inline fs::path Deck(const fs::path& dir, int slides, std::string* why) {
  static std::map<fs::path, fs::path> made;
  const fs::path out = dir / ("deck" + std::to_string(slides) + ".pptx");
  if (auto it = made.find(out); it != made.end()) return it->second;
  const fs::path gradient = dir / "gradient.png", picture = dir / "picture.png";
  if (!fs::exists(gradient)) {
    QImage g(1280, 720, QImage::Format_RGB32);
    QPainter p(&g);
    QLinearGradient shade(0, 0, 0, 720);
    shade.setColorAt(0, QColor(0xDE, 0xEB, 0xF7));
    shade.setColorAt(1, QColor(0xFF, 0xFF, 0xFF));
    p.fillRect(g.rect(), shade);
    p.end();
    g.save(QString::fromStdString(gradient.string()));
    QImage pic(320, 200, QImage::Format_RGB32);
    QPainter q(&pic);
    QLinearGradient sky(0, 0, 320, 200);
    sky.setColorAt(0, QColor(30, 90, 200));
    sky.setColorAt(1, QColor(250, 190, 60));
    q.fillRect(pic.rect(), sky);
    q.setBrush(QColor(40, 140, 60));
    q.drawEllipse(QRect(40, 100, 240, 160));
    q.end();
    pic.save(QString::fromStdString(picture.string()));
  }
  if (!fs::exists(fs::path(NodeModules()) / "pptxgenjs")) {
    *why = "pptxgenjs is not installed in " + NodeModules();
    return {};
  }
  const std::string command = "NODE_PATH='" + NodeModules() + "' node '" VL_BENCH_SOURCE_DIR "/slide_images_deck.js' " +
                              std::to_string(slides) + " '" + out.string() + "' '" + gradient.string() + "' '" +
                              picture.string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0 || !fs::exists(out)) {
    *why = "node could not write the deck with pptxgenjs";
    return {};
  }
  made[out] = out;
  return out;
}

/// The deck of `slides` slides in `dir`; empty, with the benchmark skipped and the reason given, when
/// it cannot be made.
inline fs::path DeckOrSkip(benchmark::State& state, const fs::path& dir, int slides) {
  std::string why;
  fs::path deck = Deck(dir, slides, &why);
  if (deck.empty()) state.SkipWithError(why.c_str());
  return deck;
}

/// The benchmarks of the command line run in an application of class App named `name` (offscreen
/// unless QT_QPA_PLATFORM says otherwise), `setUp` called once it stands; the work folder removed after.
template <class App, class SetUp>
int RunInApplication(int argc, char** argv, const char* name, fs::path (*workDir)(), SetUp setUp) {
  static int qtArgc = 1;
  static std::string program = name;
  static char* qtArgv[] = {program.data(), nullptr};
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  App app(qtArgc, qtArgv);
  setUp();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(workDir());
  return 0;
}

}  // namespace slidedeck
