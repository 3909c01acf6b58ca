/*
 * Finds the program's folders from the /proc/self/exe link and Qt's standard locations, passing
 * error codes to the filesystem calls so that a missing folder is an answer and not an exception.
 */
#include "platform/base/Folders.h"

#include <QDir>
#include <QStandardPaths>

#include <system_error>

namespace base {

namespace fs = std::filesystem;

namespace {
fs::path FromQ(const QString& s) { return fs::path(s.toStdString()); }
}  // namespace

fs::path ProgramFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

fs::path ProgramDataFolder() {
  fs::path program = ProgramFolder();
  if (program.empty()) return {};
  // /usr/bin/app gives the program folder /usr/bin, and so /usr/share/vlpresent.
  fs::path installed = program.parent_path() / "share" / "vlpresent";
  std::error_code ec;
  return fs::is_directory(installed, ec) ? installed : program;
}

fs::path AppDataFolder() {
  return FromQ(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) / "VLPresent";
}

bool EnsureAppDataFolder() {
  std::error_code ec;
  fs::path folder = AppDataFolder();
  fs::create_directories(folder, ec);
  // create_directories also returns false for a folder that already exists, so the folder itself
  // is tested.
  return fs::is_directory(folder, ec);
}

fs::path DocumentsFolder() {
  QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return FromQ(docs.isEmpty() ? QDir::homePath() : docs);
}

}  // namespace base
