// The oracles from the command line:
//   vl-oracle convert TARGET FILE...       convert through the cache and budget, print the results
//   vl-oracle render PDF WIDTH [HEIGHT]    pages as page-N.png in the current folder
//   vl-oracle words PDF                    word boxes, one a line
//   vl-oracle compare ACTUAL EXPECTED      the fraction of differing pixels (difference.png beside)
//   vl-oracle time TARGET FILE...          whole conversions without the cache, with the bare start-up
//   vl-oracle thumbnail PACKAGE OUT.png    the writing program's own rendering of slide 1
#include <QGuiApplication>

#include <cstdio>
#include <iostream>
#include <string>

#include "tests/oracles/Oracles.h"

namespace {

int Usage() {
  std::cerr << "usage: vl-oracle convert TARGET FILE... | render PDF WIDTH [HEIGHT] | words PDF |\n"
               "       compare ACTUAL EXPECTED | time TARGET FILE... | thumbnail PACKAGE OUT.png\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Images only: no display needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc < 3) return Usage();
  const std::string verb = argv[1];
  if (verb == "convert" && argc >= 4) {
    if (auto why = oracles::LibreOfficeUnavailable()) {
      std::cerr << *why << "\n";
      return 1;
    }
    std::vector<oracles::fs::path> files(argv + 3, argv + argc);
    oracles::Conversion c = oracles::Convert(files, argv[2]);
    int failed = 0;
    for (const auto& f : c.files) {
      std::cout << f.input.string() << " -> "
                << (f.ok() ? f.output.string() + (f.cached ? " (cached)" : "") : "FAILED: " + f.message) << "\n";
      failed += f.ok() ? 0 : 1;
    }
    std::cout << c.processesStarted << " LibreOffice process(es), " << c.seconds << " s\n";
    return failed ? 1 : 0;
  }
  if (verb == "render" && argc >= 4) {
    auto pages = oracles::RenderPdf(argv[2], std::atoi(argv[3]), argc > 4 ? std::atoi(argv[4]) : 0);
    for (std::size_t i = 0; i < pages.size(); ++i)
      pages[i].save(QString::fromStdString("page-" + std::to_string(i + 1) + ".png"));
    std::cout << pages.size() << " page(s)\n";
    return pages.empty() ? 1 : 0;
  }
  if (verb == "words") {
    for (const auto& w : oracles::WordBoxes(argv[2]))
      std::printf("%d %.2f %.2f %.2f %.2f %s\n", w.page, w.xMin, w.yMin, w.xMax, w.yMax, w.text.c_str());
    return 0;
  }
  if (verb == "compare" && argc >= 4) {
    const auto c = oracles::Compare(QImage(argv[2]), QImage(argv[3]));
    if (!c.message.empty()) {
      std::cerr << c.message << "\n";
      return 1;
    }
    c.difference.save("difference.png");
    std::printf("%.4f (%ld pixels)\n", c.fraction, c.differing);
    return 0;
  }
  if (verb == "time" && argc >= 4) {
    std::printf("bare start-up %.2f s\n", oracles::BareStartupSeconds());
    for (int i = 3; i < argc; ++i) {
      const auto t = oracles::TimeConversion(argv[i], argv[2]);
      if (!t.ok) std::printf("%s: FAILED %s\n", argv[i], t.message.c_str());
      else std::printf("%s: %.2f s, net %.2f s\n", argv[i], t.seconds, t.net());
    }
    return 0;
  }
  if (verb == "thumbnail" && argc >= 4) {
    QImage t = oracles::ReadThumbnail(argv[2]);
    if (t.isNull()) {
      std::cerr << "no thumbnail\n";
      return 1;
    }
    return t.save(argv[3]) ? 0 : 1;
  }
  return Usage();
}
