/*
 * Creates files under names that did not exist before and ties each to an object that removes it
 * unless told to keep it. CreateUniqueFile tries numbered names through CreateFileExclusive, the
 * one function here that opens a file. On top of this, SafeFileWriter fills a temporary file
 * beside its target, and Commit closes it and then renames it into place. PrivateTempFolder makes
 * one folder per process and deletes it at exit.
 */
#include "platform/base/TempFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "platform/base/Paths.h"
#include "platform/base/Utf.h"

namespace base {

namespace fs = std::filesystem;

TempFile::TempFile(TempFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), owned_(other.owned_) {
  other.fd_ = -1;
  other.owned_ = false;
  other.path_.clear();
}

TempFile& TempFile::operator=(TempFile&& other) noexcept {
  if (this != &other) {
    Remove();
    path_ = std::move(other.path_);
    fd_ = other.fd_;
    owned_ = other.owned_;
    other.fd_ = -1;
    other.owned_ = false;
    other.path_.clear();
  }
  return *this;
}

TempFile::~TempFile() { Remove(); }

bool TempFile::Write(std::span<const std::byte> bytes) {
  if (fd_ < 0) return false;
  const std::byte* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    // write() may take only part of the data, for example 4096 of 10000 bytes, so the loop goes on
    // with the rest. EINTR means a signal came before any byte was written, so the same call is
    // repeated.
    ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

bool TempFile::Write(std::string_view bytes) {
  return Write(std::span<const std::byte>(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()));
}

bool TempFile::Close() {
  // With nothing open the result is true as long as a path is set, so a second call after a good
  // Close() also succeeds.
  if (fd_ < 0) return !path_.empty();
  bool ok = ::fsync(fd_) == 0;
  ok = ::close(fd_) == 0 && ok;
  fd_ = -1;
  return ok;
}

// Does not close the file: an open descriptor is closed later by Remove() or the destructor, which
// then leave the file on the disk.
fs::path TempFile::Keep() {
  owned_ = false;
  return path_;
}

void TempFile::Remove() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (owned_ && !path_.empty()) {
    std::error_code ec;
    fs::remove(path_, ec);
  }
  owned_ = false;
}

std::optional<TempFile> CreateFileExclusive(const fs::path& path, std::error_code& ec, unsigned mode) {
  ec.clear();
  // O_EXCL with O_CREAT also refuses a dangling symbolic link of that name.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, static_cast<mode_t>(mode & 0777));
  if (fd < 0) {
    ec = std::error_code(errno, std::generic_category());
    return std::nullopt;
  }
  TempFile file;
  file.path_ = path;
  file.fd_ = fd;
  file.owned_ = true;
  return file;
}

bool IsSafeTempExtension(std::u16string_view extension) {
  if (extension.empty() || extension.size() > 8) return false;
  for (char16_t c : extension) {
    bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    if (!ok) return false;
  }
  return true;
}

std::optional<TempFile> CreateUniqueFile(const fs::path& folder, std::string_view prefix, std::uint32_t number,
                                         std::u16string_view extension, unsigned mode) {
  if (!extension.empty() && !IsSafeTempExtension(extension)) return std::nullopt;
  std::string suffix = extension.empty() ? std::string() : "." + Utf16ToUtf8(extension);
  constexpr int kMaxTries = 10000;
  for (int i = 0; i < kMaxTries; ++i, ++number) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(number));
    std::error_code ec;
    auto file = CreateFileExclusive(folder / (std::string(prefix) + hex + suffix), ec, mode);
    if (file) return file;
    // Only a taken name is worth another number; a missing folder or lack of permission would fail
    // for the next name too.
    if (ec != std::errc::file_exists) return std::nullopt;
  }
  return std::nullopt;
}

fs::path SystemTempFolder() {
  const char* env = std::getenv("TMPDIR");
  if (env && *env && env[0] == '/') return env;
  return "/tmp";
}

namespace {

struct PrivateFolder {
  fs::path path;
  PrivateFolder() {
    std::random_device rd;
    fs::path base = SystemTempFolder();
    // A name already taken leads to a new random number, up to 100 tries. Any other mkdir error
    // ends the search and path stays empty.
    for (int i = 0; i < 100 && path.empty(); ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "vlpresent-%d-%08x", static_cast<int>(::getpid()), rd());
      fs::path candidate = base / name;
      // mkdir fails on any existing entry, so nobody else's folder or link is ever adopted.
      if (::mkdir(candidate.c_str(), 0700) == 0) path = candidate;
      else if (errno != EEXIST) break;
    }
  }
  ~PrivateFolder() {
    if (path.empty()) return;
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

}  // namespace

const fs::path& PrivateTempFolder() {
  static PrivateFolder folder;
  return folder.path;
}

SafeFileWriter::SafeFileWriter(fs::path target) : target_(std::move(target)) {
  // The temporary file shares the target's folder because rename() works only within one file
  // system. A target named deck.pptx gets a name like .deck.pptx.1f.tmp.
  fs::path folder = target_.parent_path();
  if (folder.empty()) folder = ".";
  std::random_device rd;
  std::string prefix = "." + target_.filename().string() + ".";
  // Created as the target would be (0666 less the umask): it becomes the target.
  auto file = CreateUniqueFile(folder, prefix, rd(), u"tmp", 0666);
  if (file) {
    file_ = std::move(*file);
  } else {
    error_ = std::error_code(errno ? errno : EIO, std::generic_category());
  }
}

bool SafeFileWriter::Commit() {
  // Ownership ends with a good commit or a Remove(), so a second Commit() fails here. Earlier
  // Write() results are not looked at: a caller whose write failed must not commit.
  if (!file_.Owns()) {
    if (!error_) error_ = std::make_error_code(std::errc::bad_file_descriptor);
    return false;
  }
  struct stat old {};
  bool hadTarget = ::stat(target_.c_str(), &old) == 0;
  // Close() flushes the data to the disk before the rename, so that the target's name is not given
  // to contents still waiting to be written.
  if (!file_.Close()) {
    error_ = std::error_code(errno ? errno : EIO, std::generic_category());
    file_.Remove();
    return false;
  }
  // A replaced file keeps its own permission bits.
  if (hadTarget) ::chmod(file_.Path().c_str(), old.st_mode & 07777);
  if (::rename(file_.Path().c_str(), target_.c_str()) != 0) {
    error_ = std::error_code(errno, std::generic_category());
    file_.Remove();
    return false;
  }
  file_.Keep();
  return true;
}

}  // namespace base
