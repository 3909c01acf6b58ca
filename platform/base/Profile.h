#pragma once
// The application profile: integers and strings by (section, key), with defaults. Every write reaches
// the store at once, so that another reader (a second instance of the program) sees it. The empty
// section stands for the profile's top level.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace base {

class IProfile {
public:
  virtual ~IProfile() = default;
  /// The value as an integer (leading blanks, a sign and digits; 0 when the text holds no number),
  /// or `defaultValue` when the key is absent.
  virtual int GetInt(std::u16string_view section, std::u16string_view key, int defaultValue) = 0;
  virtual std::u16string GetString(std::u16string_view section, std::u16string_view key,
                                   std::u16string_view defaultValue) = 0;
  /// False when the value could not be stored.
  virtual bool WriteInt(std::u16string_view section, std::u16string_view key, int value) = 0;
  virtual bool WriteString(std::u16string_view section, std::u16string_view key, std::u16string_view value) = 0;
};

/// A profile held in memory (tests, and the default before the real one is installed).
std::unique_ptr<IProfile> MakeMemoryProfile();
/// A profile in an INI file at `file` (one group per section, top-level keys for the empty section).
std::unique_ptr<IProfile> MakeIniProfile(const std::filesystem::path& file);
/// The user's profile file in the XDG configuration folder: $XDG_CONFIG_HOME (or ~/.config) +
/// "/VLPresent/vlpresent.ini".
std::filesystem::path UserProfilePath();

/// The profile of the running program (an in-memory one until the application installs its own).
IProfile& AppProfile();
/// Installs the program's profile; null puts back a fresh in-memory one. UI thread, at start-up.
void SetAppProfile(std::unique_ptr<IProfile> profile);

}  // namespace base
