#pragma once
// A file path with its pieces: the folder, the name of the last folder, the file name without its
// extension and the extension with its dot. Paths are held whole, of any length.
#include <filesystem>
#include <string>

class CPPathParts {
public:
  CPPathParts() = default;
  /// Splits the path; an empty one gives empty pieces.
  explicit CPPathParts(const std::filesystem::path& path);

  const std::filesystem::path& Path() const { return path_; }
  /// Empty here: paths have no drive.
  const std::u16string& Drive() const { return drive_; }
  /// The folder with its trailing separator ("/a/b/" of "/a/b/c.txt"), empty for a bare file name.
  const std::u16string& Directory() const { return directory_; }
  /// The folder's own name ("b" of "/a/b/c.txt"), empty without a folder.
  const std::u16string& LastFolder() const { return lastFolder_; }
  const std::u16string& FileName() const { return fileName_; }
  /// The extension with its dot (".txt"), empty when the name has none.
  std::u16string GetExtension() const { return extension_; }
  /// The pieces put back together: drive, folder, file name and extension.
  std::filesystem::path Join() const;

private:
  std::filesystem::path path_;
  std::u16string drive_, directory_, lastFolder_, fileName_, extension_;
};
