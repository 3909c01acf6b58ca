/*
 * Reads the user's word list, one UTF-8 word per line, and adds words to it. Reading is tolerant:
 * lines that are too long or not valid UTF-8 are counted and skipped, and the total size is
 * limited. Appending is strict: it accepts only a word that the reader would take back, then
 * writes the old contents and the new word through a SafeFileWriter and commits at the very end.
 */
#include "platform/spell/UserDictionary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/base/TempFiles.h"

namespace spell {
namespace {

/// A file opened for reading only when it is a plain file: a pipe, a device or a folder of that name
/// is refused before a read could block on it.
class PlainFile {
public:
  explicit PlainFile(const std::filesystem::path& path, std::error_code& error) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
      error.assign(errno, std::generic_category());
      return;
    }
    struct stat st {};
    // The opened descriptor is examined, not the path, so the answer holds for the very file that
    // will be read.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
      error = std::make_error_code(std::errc::invalid_argument);
      Close();
    }
  }
  ~PlainFile() { Close(); }
  PlainFile(const PlainFile&) = delete;
  PlainFile& operator=(const PlainFile&) = delete;
  bool IsOpen() const { return fd_ >= 0; }
  /// Bytes read into the buffer; 0 at the end, -1 on an error.
  long Read(char* buffer, std::size_t size) {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, size);
      // A signal may interrupt a read before any byte arrives; that is no error, and the read is
      // repeated.
      if (n < 0 && errno == EINTR) continue;
      return static_cast<long>(n);
    }
  }

private:
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    // Marks the file as closed, so that the destructor does not close the descriptor again after
    // the constructor refused the file.
    fd_ = -1;
  }
  int fd_ = -1;
};

}  // namespace

bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t extra = 0;
    std::uint32_t cp = 0, minimum = 0;
    // The lead byte tells how many bytes follow and the smallest code point that needs this
    // length. A continuation byte in this place, or a byte from 0xF8 up, is refused.
    if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F, minimum = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F, minimum = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07, minimum = 0x10000;
    } else {
      return false;
    }
    if (n - i <= extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      // Each following byte adds six bits: C3 A9 starts with 3, and 3 * 64 + 0x29 gives 0xE9, "é".
      cp = (cp << 6) | (d & 0x3F);
    }
    // Refuses overlong forms (C0 80 would give 0, below 0x80), surrogates and numbers beyond
    // Unicode.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

UserDictionaryContents ReadUserDictionary(const std::filesystem::path& path) {
  UserDictionaryContents out;
  std::error_code error;
  PlainFile file(path, error);
  if (!file.IsOpen()) return out;
  out.opened = true;

  std::string line;
  bool tooLong = false, first = true;
  auto endLine = [&] {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    first = false;
    // Measured again after the CR and the byte-order mark are gone, because the collecting loop
    // lets a few bytes more through.
    if (tooLong || line.size() > kMaxUserWordBytes || !IsValidUtf8(line)) {
      ++out.skippedLines;
    } else if (!line.empty()) {
      out.words.push_back(line);
    }
    line.clear();
    tooLong = false;
  };

  std::array<char, 64 * 1024> buffer{};
  std::size_t total = 0;
  for (;;) {
    const long n = file.Read(buffer.data(), buffer.size());
    if (n <= 0) break;
    for (long i = 0; i < n; ++i) {
      const char c = buffer[static_cast<std::size_t>(i)];
      if (c == '\n') {
        endLine();
      } else if (!tooLong) {
        // Room for a CR before the LF and a byte-order mark on the first line.
        if (line.size() >= kMaxUserWordBytes + 4) {
          // The rest of the line is passed over up to its LF, so memory stays bounded and the line
          // counts as skipped once.
          tooLong = true;
          line.clear();
        } else {
          line.push_back(c);
        }
      }
    }
    total += static_cast<std::size_t>(n);
    if (total >= kMaxUserDictionaryBytes) {
      // The unfinished last line is left out, as it may be only the beginning of a word.
      out.truncated = true;
      return out;
    }
  }
  // The last line may lack its LF. An overlong one has been emptied already, so tooLong is tested
  // too, to have it counted.
  if (!line.empty() || tooLong) endLine();
  return out;
}

bool AppendUserWord(const std::filesystem::path& path, const std::string& word, std::error_code& error) {
  error.clear();
  // A word with a line break would be read back as two.
  if (word.empty() || word.size() > kMaxUserWordBytes || word.find_first_of("\r\n") != std::string::npos ||
      !IsValidUtf8(word)) {
    error = std::make_error_code(std::errc::invalid_argument);
    return false;
  }
  namespace fs = std::filesystem;
  std::error_code ec;
  // Looks at the link itself, not its target: a link that leads nowhere therefore exists, and is
  // refused below as no regular file.
  const fs::file_status status = fs::symlink_status(path, ec);
  const bool exists = fs::exists(status);
  if (exists && !fs::is_regular_file(fs::status(path, ec))) {
    error = std::make_error_code(std::errc::invalid_argument);
    return false;
  }
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);

  // Replace the link's target, not the link, when the dictionary is a link to a file.
  fs::path target = path;
  if (fs::is_symlink(status)) {
    target = fs::canonical(path, ec);
    if (ec) {
      error = ec;
      return false;
    }
  }
  base::SafeFileWriter writer(target);
  if (!writer.IsOpen()) {
    error = writer.Error() ? writer.Error() : std::make_error_code(std::errc::io_error);
    return false;
  }
  // Starts as a line end, so a new or empty file gets no blank first line.
  char last = '\n';
  if (exists) {
    std::error_code openError;
    PlainFile old(target, openError);
    if (!old.IsOpen()) {
      error = openError;
      return false;
    }
    std::array<char, 64 * 1024> buffer{};
    for (;;) {
      const long n = old.Read(buffer.data(), buffer.size());
      if (n < 0) {
        error = std::make_error_code(std::errc::io_error);
        return false;
      }
      if (n == 0) break;
      if (!writer.Write(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) {
        error = std::make_error_code(std::errc::io_error);
        return false;
      }
      last = buffer[static_cast<std::size_t>(n) - 1];
    }
  }
  std::string tail;
  // A file that ends in "cat" without a line end would otherwise turn the added "dog" into
  // "catdog".
  if (last != '\n') tail += '\n';
  tail += word;
  tail += '\n';
  // Commit comes only after all the text is written; each failure above returns without it.
  if (!writer.Write(tail) || !writer.Commit()) {
    error = writer.Error() ? writer.Error() : std::make_error_code(std::errc::io_error);
    return false;
  }
  return true;
}

}  // namespace spell
