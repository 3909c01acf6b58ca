#pragma once
#include <filesystem>

namespace vl {

/// Registers every component's classes, geometry sources and named resources. Idempotent; the
/// program calls it before the first document exists (tests that need the whole stack too).
void RegisterComponents();

/// Installs the desktop services behind the platform interfaces: message boxes, the wait cursor, the
/// screen facts and the user's profile file (the application loads its settings from it when it
/// starts). Needs a QApplication.
void InstallDesktopServices();

/// Registers the windows of the document template (the child frame, the tabbed view, the slide
/// view). Idempotent; InstallDesktopServices calls it.
void RegisterDocumentWindows();

/// The installed data folder when it holds the program's data (share/vlpresent beside bin, or the
/// build tree's resources); empty when none is found.
std::filesystem::path ProgramDataFolder();

}  // namespace vl
