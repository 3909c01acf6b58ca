/*
 * Splits a path at its last '/' and leaves dividing the name into stem and extension to
 * std::filesystem; Join concatenates the pieces.
 */
#include "document/CPPathParts.h"

CPPathParts::CPPathParts(const std::filesystem::path& path) : path_(path) {
  const std::u16string whole = path.u16string();
  const std::u16string::size_type slash = whole.find_last_of(u'/');
  // The separator stays with the folder, so Join adds none.
  directory_ = slash == std::u16string::npos ? std::u16string() : whole.substr(0, slash + 1);
  const std::u16string name = slash == std::u16string::npos ? whole : whole.substr(slash + 1);
  if (!directory_.empty()) {
    // The folder's own name: the directory without its trailing separator, from its last separator on.
    const std::u16string folder = directory_.substr(0, directory_.size() - 1);
    const std::u16string::size_type up = folder.find_last_of(u'/');
    lastFolder_ = up == std::u16string::npos ? folder : folder.substr(up + 1);
  }
  // Only the last dot counts: "a.tar.gz" gives "a.tar" and ".gz", while ".profile" is all stem.
  const std::filesystem::path leaf(name);
  fileName_ = leaf.stem().u16string();
  extension_ = leaf.extension().u16string();
}

std::filesystem::path CPPathParts::Join() const {
  return std::filesystem::path(drive_ + directory_ + fileName_ + extension_);
}
