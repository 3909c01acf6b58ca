#pragma once
// The well-known folders of the program.
#include <filesystem>

namespace base {

/// The folder of the running executable ("" when it cannot be found).
std::filesystem::path ProgramFolder();
/// The installed data folder (templates, the thesaurus): <prefix>/share/vlpresent beside the program's
/// bin folder when it exists, else the program folder itself (a build tree).
std::filesystem::path ProgramDataFolder();
/// The user's application data folder ($XDG_DATA_HOME or ~/.local/share, + "/VLPresent"). Not created.
std::filesystem::path AppDataFolder();
/// AppDataFolder(), created with its parents when missing; false when it cannot be created.
bool EnsureAppDataFolder();
/// The user's documents folder (the home folder when there is none).
std::filesystem::path DocumentsFolder();

}  // namespace base
