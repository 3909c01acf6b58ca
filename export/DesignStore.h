#pragma once
// The saved designs of the HTML export: named settings records in memory while the wizard is open,
// kept in the user's design file "vldesign.dat". Standard C++ only.
//
// The file: the 26 ASCII bytes "VLPresent.HTML.Design.File", then one entry per design in ascending
// code-unit order of the names (little-endian; lengths in bytes):
//   u32 name length, the name in UTF-16LE (no terminator),
//   11 x u32: flags, imageFormat, imageWidth, imageHeight, extraWidth, extraHeight, extraValue,
//             exportCode, intervalSeconds, typeChoice, colorChoice,
//   5 x u32: backgroundColor, textColor, accentColor, linkColor, followedLinkColor (0x00BBGGRR),
//   9 x (u32 byte length + UTF-16LE text up to its first zero code unit; 0 for null or empty):
//             outputPath, templateFolder, titleText1-5, pageExtension, imageFolder.
// That is the logical content. On disk every byte 0x0A of it, whatever field it belongs to, is
// stored as 0x0D 0x0A; reading turns every pair 0x0D 0x0A back into 0x0A and keeps a lone 0x0D.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/html/HtmlExportSettings.h"

namespace HtmlExportUI {

/// The header of the design file.
inline constexpr char kDesignFileHeader[] = "VLPresent.HTML.Design.File";
/// The design file's name in the application data folder.
inline constexpr char kDesignFileName[] = "vldesign.dat";

/// The design file of this user: base::AppDataFolder() / "vldesign.dat".
std::filesystem::path DesignFilePath();

/// A record's form in the design file (the part after the name), appended to `out` as logical
/// content.
void WriteSettings(std::vector<std::uint8_t>& out, const HtmlExportSettings& settings);

class CDesignStore {
public:
  CDesignStore() = default;
  ~CDesignStore() { Clear(); }
  CDesignStore(const CDesignStore&) = delete;
  CDesignStore& operator=(const CDesignStore&) = delete;

  /// Adds the designs of the file at `path` to the store. False when the file cannot be opened or
  /// does not begin with the header (nothing is loaded then). Of two entries of one name the first
  /// stays. An entry cut by the end of the file, or whose length runs past it, is kept with the
  /// fields read so far (the rest zero or null) and ends the reading.
  bool Load(const std::filesystem::path& path);
  /// Writes the whole store to `path`, creating its folder when missing. The bytes go to a new file
  /// beside it, which replaces the old file only when everything was written: false on any error,
  /// and the file that was there stays as it was.
  bool Save(const std::filesystem::path& path) const;
  /// The bytes Save writes (after the line-end translation).
  std::vector<std::uint8_t> FileBytes() const;
  /// Loads from bytes of a design file as they lie on the disk.
  bool LoadBytes(std::span<const std::uint8_t> fileBytes);

  void Clear();
  int GetCount() const { return static_cast<int>(names_.size()); }
  /// The name at `index` of the name list (loaded or added order); empty outside the list.
  std::u16string GetName(int index) const;
  /// The design stored under `name` (still the store's), or null.
  HtmlExportSettings* GetDesign(const std::u16string& name);
  const HtmlExportSettings* GetDesign(const std::u16string& name) const;
  /// Stores a copy of `settings` under `name`, replacing a design of that name (whose place in the
  /// name list stays); a new name is appended to the list.
  void AddDesign(const HtmlExportSettings& settings, const std::u16string& name);
  /// Removes the design of `name`; a name not stored changes nothing.
  void RemoveDesign(const std::u16string& name);

private:
  std::map<std::u16string, std::unique_ptr<HtmlExportSettings>> designs_;
  std::vector<std::u16string> names_;
};

}  // namespace HtmlExportUI
