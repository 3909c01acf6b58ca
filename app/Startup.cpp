/*
 * Connects the platform layer to Qt and registers what the program needs before a document can
 * open. RegisterComponents enters the drawing and text classes once per process.
 * InstallDesktopServices hands the Qt message box, wait cursor and machine facts to the base
 * layer, then sets the profile and installs commands, resources, speller, windows and dialogs.
 * ProgramDataFolder is independent of both and looks for the folder with the program's data.
 */
#include "app/Startup.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>

#include <mutex>

#include "app/CPColorSchemeSheet.h"
#include "platform/base/Machine.h"
#include "platform/base/Profile.h"
#include "platform/base/UiServices.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "platform/drawing/dml/CGBuilderFace.h"
#include "platform/drawing/dml/PresetShapes.h"
#include "platform/drawing/paint/DrawContext.h"
#include "platform/drawing/presets/PresetGeometrySource.h"
#include "app/CChildFrame.h"
#include "app/CommandHandlers.h"
#include "app/ExportServices.h"
#include "app/SlideDialogs.h"
#include "app/UiResources.h"
#include "document/CPGlobalSettings.h"
#include "platform/base/Folders.h"
#include "text/CPText.h"
#include "objects/CPSpellTextProvider.h"
#include "platform/spell/Speller.h"
#include "views/CPSlideView.h"
#include "show/CPSlideShowWnd.h"

namespace vl {
namespace {

class QtMessageBoxHost final : public base::IMessageBoxHost {
public:
  base::MessageAnswer Show(std::u16string_view caption, std::u16string_view text, base::MessageButtons buttons,
                           base::MessageIcon icon) override {
    // The active window becomes the parent, which keeps the box in front of it. With no active
    // window the parent is null and the box stands alone.
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QString::fromStdU16String(std::u16string(caption)));
    box.setText(QString::fromStdU16String(std::u16string(text)));
    switch (icon) {
      case base::MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
      case base::MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
      case base::MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
      case base::MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
      case base::MessageIcon::None: break;
    }
    switch (buttons) {
      case base::MessageButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
      case base::MessageButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
      case base::MessageButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
      case base::MessageButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // Closing the box or pressing Escape counts as its escape button: Cancel where there is one,
    // No for a Yes/No pair. The default branch covers Ok.
    switch (box.exec()) {
      case QMessageBox::Yes: return base::MessageAnswer::Yes;
      case QMessageBox::No: return base::MessageAnswer::No;
      case QMessageBox::Cancel: return base::MessageAnswer::Cancel;
      default: return base::MessageAnswer::Ok;
    }
  }
};

// Counts nested Begin and End calls so that Qt's stack of override cursors holds at most one entry
// from here. Begin, Begin, End, End pushes at the first call and pops at the last.
class QtWaitCursor final : public base::IWaitCursor {
public:
  void Begin() override {
    if (depth_++ == 0) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  }
  void End() override {
    // The test for a positive depth makes an End without a Begin do nothing; otherwise it would
    // drive the count negative and the next Begin would not show the cursor.
    if (depth_ > 0 && --depth_ == 0) QGuiApplication::restoreOverrideCursor();
  }
  void Restore() override {
    // Replaces the top cursor instead of pushing another, so the single restore in End still
    // matches.
    if (depth_ > 0) QGuiApplication::changeOverrideCursor(Qt::WaitCursor);
  }

private:
  int depth_ = 0;
};

class QtMachineFacts final : public base::IMachineFacts {
public:
  // The resolution is cut to a whole number, and 96 is the answer when there is no screen.
  int ScreenDpiX() override { return Screen() ? static_cast<int>(Screen()->logicalDotsPerInchX()) : 96; }
  int ScreenDpiY() override { return Screen() ? static_cast<int>(Screen()->logicalDotsPerInchY()) : 96; }
  base::Size ScreenSize() override {
    if (!Screen()) return {1920, 1080};
    QSize s = Screen()->size();
    return {s.width(), s.height()};
  }
  base::MeasurementSystem Measurement() override {
    // Qt knows a US and a UK imperial system; both count as Imperial here.
    return QLocale().measurementSystem() == QLocale::MetricSystem ? base::MeasurementSystem::Metric
                                                                  : base::MeasurementSystem::Imperial;
  }

private:
  // Asked again at each call and not stored, because the primary screen can change or disappear
  // while the program runs.
  static QScreen* Screen() { return QGuiApplication::primaryScreen(); }
};

}  // namespace

void RegisterComponents() {
  static std::once_flag once;
  // A second caller on another thread waits here until the first has finished, so nobody returns
  // with the classes half registered.
  std::call_once(once, [] {
    drawing::RegisterClasses();
    drawing::paint::RegisterClasses();
    drawing::presets::RegisterPresetGeometry();
    drawing::dml::RegisterShapesResource();
    drawing::dml::RegisterCGBuilder();
    RegisterTextBodyClass();
  });
}

void InstallDesktopServices() {
  // Ownership of the three objects passes to the base layer, which is why they hold no reference
  // to anything local.
  base::SetMessageBoxHost(std::make_unique<QtMessageBoxHost>());
  base::SetWaitCursor(std::make_unique<QtWaitCursor>());
  base::SetMachine(std::make_unique<QtMachineFacts>());
  base::SetAppProfile(base::MakeIniProfile(base::UserProfilePath()));
  RegisterCommandHandlers();
  RegisterUiResources();
  // Before the settings are loaded, so that a language of 0 takes the speller's default.
  InstallSpellingEngine(spell::ApplicationSpeller());
  RegisterDocumentWindows();
  InstallSlideDialogs();  // the new-slide and master layout dialogs of the layout commands
  color_scheme_sheet::Install();  // the colour scheme command's sheet
  InstallExportServices();  // the export commands' wizards, HTML writer and result dialog
}

void RegisterDocumentWindows() {
  RegisterViewClasses();
  RegisterDocumentWindowClasses();
  CPSlideShowWnd::Register();  // documents start their shows in this window
}

std::filesystem::path ProgramDataFolder() {
  namespace fs = std::filesystem;
  // With an error code, exists answers false on a file system error instead of throwing, so an
  // unreadable folder is treated like a missing one.
  std::error_code ec;
  const fs::path installed = base::ProgramDataFolder();
  // The folder counts only if this file is in it; a folder that merely exists isn't enough. The
  // installed data wins over a build tree.
  if (fs::exists(installed / "vlpresent-mime.xml", ec)) return installed;
#ifdef VL_SOURCE_RESOURCES
  // A build tree: the sources' resources.
  const fs::path source = fs::path(VL_SOURCE_RESOURCES) / "desktop";
  if (fs::exists(source / "vlpresent-mime.xml", ec)) return source;
#endif
  // Callers have to test for an empty path before appending a file name, or they would get a path
  // relative to the working directory.
  return {};
}

}  // namespace vl
