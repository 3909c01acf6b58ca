#pragma once
// Temporary files, created safely: every file is created exclusively (an existing file of that name is
// never opened), and a file that is not kept is removed when its owner goes away, so that a failure
// leaves nothing behind.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace base {

/// A file this process created and owns. Closing does not delete it; destruction does, unless Keep()
/// was called.
class TempFile {
public:
  TempFile() = default;
  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&& other) noexcept;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();

  bool IsOpen() const { return fd_ >= 0; }
  /// True while the file is this object's to remove.
  bool Owns() const { return owned_; }
  const std::filesystem::path& Path() const { return path_; }
  /// Writes all bytes; false (and the file stays owned, so it will be removed) on any error.
  bool Write(std::span<const std::byte> bytes);
  bool Write(std::string_view bytes);
  /// Flushes to the disk and closes; false when that failed.
  bool Close();
  /// Gives up ownership: the file stays on the disk. Returns its path.
  std::filesystem::path Keep();
  /// Closes and removes the file now.
  void Remove();

private:
  friend std::optional<TempFile> CreateFileExclusive(const std::filesystem::path&, std::error_code&, unsigned);
  std::filesystem::path path_;
  int fd_ = -1;
  bool owned_ = false;
};

/// Creates `path` for writing only when no file or link of that name exists (`mode` less the umask).
std::optional<TempFile> CreateFileExclusive(const std::filesystem::path& path, std::error_code& ec,
                                            unsigned mode = 0600);

/// True for an extension (without its dot) that may name a temporary file: 1 to 8 of [A-Za-z0-9].
bool IsSafeTempExtension(std::u16string_view extension);

/// Creates a new file in `folder` named prefix + the number in lower-case hexadecimal + "." + extension
/// (no dot when the extension is empty), starting at `number` and counting up while a file of that name
/// exists. Refuses an unsafe extension (see IsSafeTempExtension). Gives up after many names in use.
std::optional<TempFile> CreateUniqueFile(const std::filesystem::path& folder, std::string_view prefix,
                                         std::uint32_t number, std::u16string_view extension,
                                         unsigned mode = 0600);

/// The process's private temporary folder (mode 0700, created on first use under the system temporary
/// folder, removed with its contents at exit). Empty when it cannot be created.
const std::filesystem::path& PrivateTempFolder();

/// The system temporary folder ($TMPDIR or /tmp).
std::filesystem::path SystemTempFolder();

/// Writes a file by replacing it only on success: the bytes go to a new file in the target's folder,
/// which Commit() renames over the target. Without Commit() (a failed write) the new file is removed
/// and the previous target is untouched.
class SafeFileWriter {
public:
  explicit SafeFileWriter(std::filesystem::path target);
  /// False when the temporary file could not be created (see Error()).
  bool IsOpen() const { return file_.IsOpen(); }
  /// The file to write; callers that hand a path to a library write to TempPath() instead of Write().
  TempFile& File() { return file_; }
  const std::filesystem::path& TempPath() const { return file_.Path(); }
  bool Write(std::span<const std::byte> bytes) { return file_.Write(bytes); }
  bool Write(std::string_view bytes) { return file_.Write(bytes); }
  /// Closes the new file and renames it over the target (keeping the target's permission bits when it
  /// existed). False on failure, in which case the target is unchanged.
  bool Commit();
  std::error_code Error() const { return error_; }

private:
  std::filesystem::path target_;
  TempFile file_;
  std::error_code error_;
};

}  // namespace base
