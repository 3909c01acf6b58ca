#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "app/CMainFrame.h"
#include "app/CPApp.h"
#include "app/Startup.h"
#include "views/CPSlideView.h"
#include "document/CoreInfo.h"
#include "platform/base/Folders.h"
#include "platform/base/UiServices.h"

namespace {

/// Quits the program once the main window has painted for the first time (the start-up bench), or,
/// with a file to open, once a slide view has painted a slide for the first time (the open bench).
class FirstPaintQuit final : public QObject {
public:
  explicit FirstPaintQuit(bool slide) : slide_(slide) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !done_) {
      if (slide_) {
        // The file is read before the event loop runs: the slide view's first paint shows it (its
        // first slide, or the empty presentation's picture for a file without slides).
        auto* view = dynamic_cast<CPSlideView*>(watched);
        if (!view || !view->GetPresentation()) return false;
      }
      done_ = true;
      // The bench reads this line: the first paint has happened (it goes on as the quit is queued).
      std::fputs(slide_ ? "first-slide-paint\n" : "first-paint\n", stdout);
      std::fflush(stdout);
      QTimer::singleShot(0, qApp, [] { QApplication::quit(); });
    }
    return false;
  }

private:
  bool slide_;
  bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  bool benchFirstPaint = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      const std::filesystem::path data = vl::ProgramDataFolder();
      std::printf("VLPresent %.*s\ndata: %s\n", static_cast<int>(vl::Version().size()), vl::Version().data(),
                  data.empty() ? "(not found)" : data.string().c_str());
      return data.empty() ? 1 : 0;
    }
    if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("Usage: vlpresent [--version] [/registeronly] [FILE]\n");
      return 0;
    }
    if (std::strcmp(argv[i], "--bench-first-paint") == 0) benchFirstPaint = true;
  }
  QApplication qt(argc, argv);
  QApplication::setApplicationName("VLPresent");
  QApplication::setOrganizationName("VLPresent");
  vl::RegisterComponents();
  vl::InstallDesktopServices();
  // The open bench times reading and painting: a message of the open (parts it cannot read) takes
  // its first button at once instead of waiting for a click.
  if (benchFirstPaint) base::SetMessageBoxHost(std::make_unique<base::ScriptedMessageBoxHost>());

  CPApp app;
  std::vector<std::u16string> args;
  for (const QString& a : QApplication::arguments().mid(1))
    if (a != QLatin1String("--bench-first-paint")) args.push_back(a.toStdU16String());
  app.SetArguments(std::move(args));
  if (!app.InitInstance()) {
    app.ExitInstance();
    return app.RefusedStartExitCode();
  }
  // A file named on the command line: the slide view's first painted slide; else the main window's.
  bool file = false;
  for (const std::u16string& a : app.Arguments()) file = file || !framework::ui::IsCommandLineSwitch(a);
  FirstPaintQuit quit(file);
  if (benchFirstPaint && file) qt.installEventFilter(&quit);
  else if (benchFirstPaint && app.MainFrame()) app.MainFrame()->installEventFilter(&quit);
  QApplication::exec();
  return app.ExitInstance();
}
