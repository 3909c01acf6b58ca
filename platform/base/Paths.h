#pragma once
// Path splitting and the small path rules the program relies on. Paths are std::filesystem::path; no
// fixed-size buffers anywhere.
#include <filesystem>
#include <string>
#include <string_view>

namespace base {

/// A path cut into its folder (with its trailing separator, or empty), its name without the extension,
/// and the extension with its dot (or empty). Joining the three gives the original text back.
struct PathParts {
  std::u16string folder;
  std::u16string name;
  std::u16string extension;
};

PathParts SplitPath(const std::filesystem::path& path);

/// The extension with its dot, lower-cased ("" when the name has none).
std::u16string LowerExtension(const std::filesystem::path& path);
/// True when the extension equals `extension` (with its dot) ignoring case: HasExtension(p, u".pptx").
bool HasExtension(const std::filesystem::path& path, std::u16string_view extension);

/// The folder part of a path: the text before the last separator. A root keeps its separator ("/a" gives
/// "/", "/" stays "/"); a bare file name gives "". Trailing separators are cut first ("a/b/" gives "a").
std::filesystem::path RemoveFileSpec(const std::filesystem::path& path);

/// The file name cut before its last "." ("talk.final.pptx" gives "talk.final"; ".profile" stays
/// ".profile"; a name without a dot is returned whole).
std::u16string FileTitle(const std::filesystem::path& path);

/// UTF-16 text of a path and back (paths are UTF-8 on this system).
std::u16string PathToText(const std::filesystem::path& path);
std::filesystem::path TextToPath(std::u16string_view text);

}  // namespace base
