// vldump [--save OUT] FILE: opens a package as the editor does and prints the canonical text of its model,
// every section (tests/vldump/Dump.h). With --save the opened model is then saved as OUT (a round trip
// is `vldump --save b.pptx a.pptx > a.txt; vldump b.pptx > b.txt`). The open's warning goes to standard
// error; exit status 1 when the package cannot be opened or saved, 2 on wrong use.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "document/CPDoc.h"
#include "document/CPMasterSlide.h"
#include "document/CPNormalSlide.h"
#include "document/DocIOSite.h"
#include "document/tests/SlideTestSupport.h"
#include "pptx/PackageIO.h"
#include "tests/vldump/Dump.h"
#include "text/CPText.h"

int main(int argc, char** argv) {
  std::filesystem::path saveTo;
  if (argc == 4 && std::string_view(argv[1]) == "--save") {
    saveTo = argv[2];
    argv += 2;
    argc -= 2;
  }
  if (argc != 2) {
    std::cerr << "usage: vldump [--save OUT] FILE\n";
    return 2;
  }
  DrawingClasses classes;
  RegisterTextBodyClass();
  CPRef<CPDoc> doc = CPRef<CPDoc>::Adopt(new CPDoc);
  doc->SetSlideClasses(&CPNormalSlide::Make, &CPMasterSlide::Make);
  DocIOSite site(doc.get());
  msoxie::RunReport report;
  if (!msoxie::LoadPresentation(&site, std::filesystem::path(argv[1]), &report)) {
    std::cerr << "vldump: " << argv[1] << ": " << report.error << "\n";
    return 1;
  }
  for (const auto& w : report.warnings) std::cerr << "vldump: " << w << "\n";
  std::cout << vldump::Dump(*doc, vldump::kEverything);
  if (!saveTo.empty()) {
    com::IoStatus status;
    msoxie::RunReport saved;
    if (!msoxie::SavePresentation(&site, saveTo, &status, &saved)) {
      std::cerr << "vldump: " << saveTo << ": " << saved.error << "\n";
      return 1;
    }
  }
  return 0;
}
