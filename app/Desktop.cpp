/*
 * Installs the program's desktop entry, MIME description and icon under the user's data folder,
 * then adds it to the user's mimeapps.list. RegisterWithDesktop drives the sequence: files first,
 * then the database tools that read them, then the association list, which is read, edited as text
 * by AddAssociations and written back. A failed write does not stop the later steps; it only makes
 * the final answer false.
 */
#include "app/Desktop.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "vl_desktop_entry.h"
#include "vl_desktop_icon.h"
#include "vl_desktop_mime.h"

namespace fs = std::filesystem;

namespace vl {
namespace {

// Serves both as the file name of the installed entry and as the id listed in mimeapps.list; the
// two must stay equal for the association to find the entry.
constexpr char kDesktopId[] = "vlpresent.desktop";

std::string Text(std::span<const std::byte> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// QSaveFile writes to a temporary file that replaces the target only in commit, so a failure
// leaves the previous file intact. A folder that cannot be made shows up as a failed open, and
// commit also reports earlier write errors.
bool WriteFile(const fs::path& path, const std::string& data) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  QSaveFile out(QString::fromStdString(path.string()));
  if (!out.open(QIODevice::WriteOnly)) return false;
  out.write(data.data(), static_cast<qint64>(data.size()));
  return out.commit();
}

// A relative or empty variable counts as unset. With HOME=/home/u and the fallback .config the
// result is /home/u/.config; without HOME it is /.config.
fs::path FromEnv(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  if (v && *v && fs::path(v).is_absolute()) return v;
  const char* home = std::getenv("HOME");
  return fs::path(home ? home : "/") / fallback;
}

/// Runs a tool by name with an argument vector, where it is installed; nothing when it is not.
void RunIfPresent(const QString& tool, const QStringList& args) {
  const QString exe = QStandardPaths::findExecutable(tool);
  if (exe.isEmpty()) return;
  QProcess p;
  p.start(exe, args);
  // Waits at most 30 seconds. The tool's result is not looked at, so it does not affect what
  // registration answers.
  p.waitForFinished(30000);
}

// Carriage returns are stripped too, so group headers and keys also match in a file with CRLF line
// ends.
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

}  // namespace

const std::vector<std::string>& PackageMimeTypes() {
  static const std::vector<std::string> types = {
      "application/vnd.openxmlformats-officedocument.presentationml.presentation",
      "application/vnd.ms-powerpoint.presentation.macroEnabled.12",
      "application/vnd.openxmlformats-officedocument.presentationml.slideshow",
      "application/vnd.ms-powerpoint.slideshow.macroEnabled.12",
      "application/vnd.openxmlformats-officedocument.presentationml.template",
      "application/vnd.ms-powerpoint.template.macroEnabled.12",
  };
  return types;
}

fs::path UserDataHome() { return FromEnv("XDG_DATA_HOME", ".local/share"); }
fs::path UserConfigHome() { return FromEnv("XDG_CONFIG_HOME", ".config"); }

// Works on whole lines: finds or appends the group, then edits or inserts one line for each type.
// For the id b.desktop, the line "t=a.desktop" becomes "t=a.desktop;b.desktop;", and a type
// without a line gets "t=b.desktop;".
std::string AddAssociations(const std::string& text, const std::string& desktopId, const std::vector<std::string>& types) {
  std::vector<std::string> lines;
  {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  const std::string group = "[Added Associations]";
  std::size_t start = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (Trim(lines[i]) == group) {
      start = i;
      break;
    }
  if (start == lines.size()) {
    if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
    lines.push_back(group);
  }
  // The group spans the lines from start + 1 up to end, which is the next line opening with a
  // bracket or the end of the text.
  std::size_t end = start + 1;
  while (end < lines.size() && !(Trim(lines[end]).size() > 0 && Trim(lines[end])[0] == '[')) ++end;
  for (const std::string& type : types) {
    bool found = false;
    for (std::size_t i = start + 1; i < end; ++i) {
      const std::string t = Trim(lines[i]);
      const auto eq = t.find('=');
      if (eq == std::string::npos || Trim(t.substr(0, eq)) != type) continue;
      found = true;
      std::string value = Trim(t.substr(eq + 1));
      // Already listed: nothing changes; otherwise ours goes after the others, which keep their order.
      std::istringstream items(value);
      bool listed = false;
      for (std::string item; std::getline(items, item, ';');) listed = listed || Trim(item) == desktopId;
      if (!listed) {
        if (!value.empty() && value.back() != ';') value += ';';
        lines[i] = type + "=" + value + desktopId + ";";
      }
      break;
    }
    if (!found) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(end), type + "=" + desktopId + ";");
      // The inserted line now belongs to the group, so the end moves with it and the next new type
      // lands after this one.
      ++end;
    }
  }
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

bool RegisterWithDesktop() {
  const fs::path data = UserDataHome();
  const fs::path apps = data / "applications";
  const fs::path mime = data / "mime";
  bool ok = true;

  // The entry runs this very program, by its absolute path.
  std::string entry = Text(vl_desktop_entry());
  const std::string program = QCoreApplication::applicationFilePath().toStdString();
  if (!program.empty()) {
    const auto at = entry.find("Exec=vlpresent");
    // 14 is the length of "Exec=vlpresent"; whatever follows it on the line, such as arguments,
    // stays. The quotes keep a path with spaces together as one argument.
    if (at != std::string::npos) entry.replace(at, 14, "Exec=\"" + program + "\"");
  }
  // The write stands before "&& ok" so that it is attempted even when an earlier one failed.
  ok = WriteFile(apps / kDesktopId, entry) && ok;
  ok = WriteFile(mime / "packages" / "vlpresent.xml", Text(vl_desktop_mime())) && ok;
  ok = WriteFile(data / "icons" / "hicolor" / "scalable" / "apps" / "vlpresent.svg", Text(vl_desktop_icon())) && ok;

  RunIfPresent(QStringLiteral("update-mime-database"), {QString::fromStdString(mime.string())});
  RunIfPresent(QStringLiteral("update-desktop-database"), {QString::fromStdString(apps.string())});

  const fs::path list = UserConfigHome() / "mimeapps.list";
  std::string text;
  {
    // A list that does not exist yet reads as empty text, from which AddAssociations builds the
    // group.
    std::ifstream in(list, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
  }
  ok = WriteFile(list, AddAssociations(text, kDesktopId, PackageMimeTypes())) && ok;
  return ok;
}

}  // namespace vl
