#pragma once

namespace vl {

/// Registers every component's classes, geometry sources and named resources. Idempotent; the
/// program calls it before the first document exists (tests that need the whole stack too).
void RegisterComponents();

/// Installs the desktop services behind the platform interfaces: message boxes, the wait cursor, the
/// screen facts and the user's profile file. Needs a QApplication.
void InstallDesktopServices();

}  // namespace vl
