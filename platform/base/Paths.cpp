/*
 * Splits and compares paths as UTF-16 text, converting from and to the UTF-8 of the native path.
 * The name, extension and title helpers all go through SplitPath and so agree on where an
 * extension starts.
 */
#include "platform/base/Paths.h"

#include "platform/base/Utf.h"

namespace base {

std::u16string PathToText(const std::filesystem::path& path) { return Utf8ToUtf16(path.native()); }

std::filesystem::path TextToPath(std::u16string_view text) { return std::filesystem::path(Utf16ToUtf8(text)); }

// "/a/b.tar.gz" gives "/a/", "b.tar" and ".gz". The folder keeps its slash and the extension its
// dot, so the three parts joined give the text again.
PathParts SplitPath(const std::filesystem::path& path) {
  std::u16string text = PathToText(path);
  PathParts parts;
  std::size_t slash = text.rfind(u'/');
  std::size_t nameStart = slash == std::u16string::npos ? 0 : slash + 1;
  parts.folder = text.substr(0, nameStart);
  std::u16string file = text.substr(nameStart);
  // The dot of a leading-dot name (".profile") starts no extension, as for the file title.
  std::size_t dot = file.rfind(u'.');
  if (dot == std::u16string::npos || dot == 0) {
    parts.name = std::move(file);
  } else {
    parts.name = file.substr(0, dot);
    parts.extension = file.substr(dot);
  }
  return parts;
}

std::u16string LowerExtension(const std::filesystem::path& path) { return ToLower(SplitPath(path).extension); }

// The extension must be passed with its dot, as SplitPath returns it.
bool HasExtension(const std::filesystem::path& path, std::u16string_view extension) {
  return EqualsNoCase(SplitPath(path).extension, extension);
}

// Trailing slashes are dropped first, so "/a/b/" gives "/a"; "/a" gives the root, and a bare name
// gives an empty path.
std::filesystem::path RemoveFileSpec(const std::filesystem::path& path) {
  std::string text = path.native();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  std::size_t slash = text.rfind('/');
  if (slash == std::string::npos) return {};
  if (slash == 0) return "/";
  // "a//b" cuts back to "a".
  std::size_t end = slash;
  while (end > 1 && text[end - 1] == '/') --end;
  return text.substr(0, end);
}

std::u16string FileTitle(const std::filesystem::path& path) {
  PathParts parts = SplitPath(path);
  return parts.name;
}

}  // namespace base
