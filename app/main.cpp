#include <QApplication>

#include <cstdio>
#include <cstring>

#include "app/MainWindow.h"
#include "app/Startup.h"
#include "document/CoreInfo.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("VLPresent %.*s\n", static_cast<int>(vl::Version().size()), vl::Version().data());
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("Usage: vlpresent [--version] [FILE...]\n");
      return 0;
    }
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("VLPresent");
  QApplication::setOrganizationName("VLPresent");
  vl::RegisterComponents();
  vl::InstallDesktopServices();
  vl::MainWindow window;
  window.show();
  return app.exec();
}
