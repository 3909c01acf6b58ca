#pragma once
// Desktop integration: the program's desktop entry, its MIME types (the six package types it opens)
// and its icon in the user's XDG data folder, and "Added Associations" in the user's mimeapps.list.
// Nothing that belongs to another program is removed or replaced.
#include <filesystem>
#include <string>
#include <vector>

namespace vl {

/// The MIME types of the packages the program opens, in the order of their extensions.
const std::vector<std::string>& PackageMimeTypes();

/// The user's data folder ($XDG_DATA_HOME or ~/.local/share) and configuration folder
/// ($XDG_CONFIG_HOME or ~/.config).
std::filesystem::path UserDataHome();
std::filesystem::path UserConfigHome();

/// Adds `desktopId` for each type to the "[Added Associations]" group of a mimeapps.list text,
/// keeping every other line as it stands (another program's included). Adding twice changes nothing.
std::string AddAssociations(const std::string& mimeappsText, const std::string& desktopId,
                            const std::vector<std::string>& types);

/// Writes the entry, the types and the icon into the user's data folder, runs update-mime-database
/// and update-desktop-database where they are installed, and lists the program in mimeapps.list.
/// False when a file could not be written.
bool RegisterWithDesktop();

}  // namespace vl
