/*
 * Keeps named export settings in memory and converts them to and from one binary design file. The
 * file is a fixed header followed by untagged records: a name, then sixteen 32-bit numbers and
 * nine strings, each text preceded by its length in bytes. Loading reads the whole file, undoes
 * the line-end expansion, checks the header and parses with a reader that stops at the end of the
 * data; saving takes the same steps in reverse. The map designs_ owns the settings and names_
 * gives them an index order, so both must hold the same names, each once.
 */
#include "export/DesignStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/base/Folders.h"
#include "platform/base/TempFiles.h"

namespace HtmlExportUI {
namespace {

// The literal's closing zero is not written to the file, hence the minus one.
constexpr std::size_t kHeaderSize = sizeof(kDesignFileHeader) - 1;  // 26
static_assert(kHeaderSize == 26);

// ---- writing the logical content ------------------------------------------------------------------

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // Lowest byte first, whatever the machine's own order: 0x12345678 is written as 78 56 34 12.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutText(std::vector<std::uint8_t>& out, std::u16string_view text) {
  // The length counts bytes, not characters, and no closing zero follows. "Hi" gives 04 00 00 00,
  // then 48 00 69 00.
  PutU32(out, static_cast<std::uint32_t>(text.size() * 2));
  for (char16_t c : text) {
    out.push_back(static_cast<std::uint8_t>(c & 0xFF));
    out.push_back(static_cast<std::uint8_t>(c >> 8));
  }
}

void PutString(std::vector<std::uint8_t>& out, const HtmlExportSettings::String& s) {
  // A null string and an empty one both write length 0, so an empty one comes back as null after a
  // reload.
  PutText(out, s ? UpToZero(*s) : std::u16string_view());
}

/// Every 0x0A of the logical content becomes 0x0D 0x0A.
std::vector<std::uint8_t> ToDisk(const std::vector<std::uint8_t>& logical) {
  std::vector<std::uint8_t> disk;
  disk.reserve(logical.size() + logical.size() / 16);
  for (std::uint8_t b : logical) {
    // This applies to bytes inside numbers and text as well: the number 10 is stored as 0D 0A 00
    // 00 00. Stored lengths count the bytes before this expansion.
    if (b == 0x0A) disk.push_back(0x0D);
    disk.push_back(b);
  }
  return disk;
}

/// Every pair 0x0D 0x0A becomes 0x0A; a lone 0x0D is data.
std::vector<std::uint8_t> FromDisk(std::span<const std::uint8_t> disk) {
  std::vector<std::uint8_t> logical;
  logical.reserve(disk.size());
  for (std::size_t i = 0; i < disk.size(); ++i) {
    // Only the 0x0D directly before a 0x0A is dropped, which restores ToDisk's input exactly.
    // Logical 0D 0A goes to disk as 0D 0D 0A; here the first 0D is kept, the second skipped and
    // the 0A kept.
    if (disk[i] == 0x0D && i + 1 < disk.size() && disk[i + 1] == 0x0A) continue;
    logical.push_back(disk[i]);
  }
  return logical;
}

// ---- reading the logical content ------------------------------------------------------------------

/// A reader over the logical bytes that never reads past them: a field that does not fit marks the
/// reading as cut.
class Reader {
public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool Cut() const { return cut_; }
  bool AtEnd() const { return pos_ >= bytes_.size(); }

  /// A number; zero when the bytes end inside it.
  std::uint32_t U32() {
    if (cut_) return 0;
    // pos_ never exceeds the size, so this unsigned subtraction cannot wrap. Comparing pos_ +
    // length with the size instead could overflow where size_t is 32 bits wide.
    if (bytes_.size() - pos_ < 4) {
      cut_ = true;
      pos_ = bytes_.size();
      return 0;
    }
    std::uint32_t v = 0;
    // The byte is widened before the shift, since shifting a promoted int by 24 could run into its
    // sign bit.
    for (int i = 0; i < 4; ++i) v |= std::uint32_t{bytes_[pos_ + i]} << (8 * i);
    pos_ += 4;
    return v;
  }

  /// `length` bytes as UTF-16LE, up to the first zero code unit (an odd last byte dropped). A length
  /// beyond the end takes what is left and marks the reading as cut.
  std::u16string Text(std::uint32_t length) {
    if (cut_) return {};
    std::size_t take = length;
    if (take > bytes_.size() - pos_) {
      take = bytes_.size() - pos_;
      cut_ = true;
    }
    std::u16string text;
    text.reserve(take / 2);
    for (std::size_t i = 0; i + 1 < take; i += 2) {
      const char16_t c = static_cast<char16_t>(bytes_[pos_ + i] | (bytes_[pos_ + i + 1] << 8));
      if (c == 0) break;
      text.push_back(c);
    }
    // The whole field is skipped even if a zero ended the text early, so the next field starts at
    // the right place. A length of 6 holding "A", zero, "B" yields "A" and still moves on 6 bytes.
    pos_ += take;
    return text;
  }

  /// A string field: its length, then its text; a length of 0 leaves it null.
  HtmlExportSettings::String String() {
    if (cut_) return std::nullopt;
    const std::uint32_t length = U32();
    // Only a length of 0 means null. A field whose first code unit is zero gives an empty string
    // that is not null.
    if (cut_ || length == 0) return std::nullopt;
    return Text(length);
  }

private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  bool cut_ = false;
};

/// The record after the name; fields after a cut stay zero or null.
void ReadSettings(Reader& in, HtmlExportSettings& s) {
  // The order must match WriteSettings field for field, as nothing in the file identifies a field.
  // One added or moved on one side alone would shift everything read after it.
  s.flags = in.U32();
  s.imageFormat = in.U32();
  s.imageWidth = in.U32();
  s.imageHeight = in.U32();
  s.extraWidth = static_cast<std::int32_t>(in.U32());
  s.extraHeight = static_cast<std::int32_t>(in.U32());
  s.extraValue = static_cast<std::int32_t>(in.U32());
  s.exportCode = in.U32();
  s.intervalSeconds = in.U32();
  s.typeChoice = in.U32();
  s.colorChoice = in.U32();
  s.backgroundColor = in.U32();
  s.textColor = in.U32();
  s.accentColor = in.U32();
  s.linkColor = in.U32();
  s.followedLinkColor = in.U32();
  s.outputPath = in.String();
  s.templateFolder = in.String();
  s.titleText1 = in.String();
  s.titleText2 = in.String();
  s.titleText3 = in.String();
  s.titleText4 = in.String();
  s.titleText5 = in.String();
  s.pageExtension = in.String();
  s.imageFolder = in.String();
}

/// The whole file, or nothing when it cannot be opened or read. The buffer grows with what is
/// actually read, never with a figure taken from the content.
std::optional<std::vector<std::uint8_t>> ReadFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  // Directories, pipes and devices are refused. The size from fstat only sets the first
  // reservation; the loop reads until the end of the file.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t chunk[16384];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    // A signal may interrupt the read before any data arrives; that is no failure, so the read is
    // repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  ::close(fd);
  // An empty file returns an empty buffer rather than nothing; LoadBytes then turns it down for
  // lack of a header.
  return bytes;
}

}  // namespace

std::filesystem::path DesignFilePath() { return base::AppDataFolder() / kDesignFileName; }

void WriteSettings(std::vector<std::uint8_t>& out, const HtmlExportSettings& s) {
  for (std::uint32_t v : {s.flags, s.imageFormat, s.imageWidth, s.imageHeight, static_cast<std::uint32_t>(s.extraWidth),
                          static_cast<std::uint32_t>(s.extraHeight), static_cast<std::uint32_t>(s.extraValue),
                          s.exportCode, s.intervalSeconds, s.typeChoice, s.colorChoice, s.backgroundColor,
                          s.textColor, s.accentColor, s.linkColor, s.followedLinkColor})
    PutU32(out, v);
  for (const auto* str : {&s.outputPath, &s.templateFolder, &s.titleText1, &s.titleText2, &s.titleText3,
                          &s.titleText4, &s.titleText5, &s.pageExtension, &s.imageFolder})
    PutString(out, *str);
}

bool CDesignStore::Load(const std::filesystem::path& path) {
  const auto bytes = ReadFile(path);
  return bytes && LoadBytes(*bytes);
}

bool CDesignStore::LoadBytes(std::span<const std::uint8_t> fileBytes) {
  // The line ends are undone before anything is parsed, because the lengths and the header size
  // refer to logical bytes.
  const std::vector<std::uint8_t> logical = FromDisk(fileBytes);
  // Nothing has been changed at this point, so a file with another header leaves the store as it
  // was.
  if (logical.size() < kHeaderSize || std::memcmp(logical.data(), kDesignFileHeader, kHeaderSize) != 0) return false;
  Reader in(std::span<const std::uint8_t>(logical).subspan(kHeaderSize));
  while (!in.AtEnd()) {
    const std::uint32_t nameLength = in.U32();
    if (in.Cut()) break;  // the normal end: no whole length left
    std::u16string name = in.Text(nameLength);
    auto design = std::make_unique<HtmlExportSettings>();
    ReadSettings(in, *design);
    // Designs already in the store, or earlier in the file, win over a later one of the same name;
    // the later record has still been read in full to reach the next. Load therefore adds to the
    // store and does not clear it.
    if (designs_.find(name) == designs_.end()) {
      names_.push_back(name);
      designs_.emplace(std::move(name), std::move(design));
    }
    // A record cut short is stored with what could be read, and the load still counts as
    // successful.
    if (in.Cut()) break;
  }
  return true;
}

std::vector<std::uint8_t> CDesignStore::FileBytes() const {
  std::vector<std::uint8_t> logical(kDesignFileHeader, kDesignFileHeader + kHeaderSize);
  // The file follows the map's order, not names_. Designs added as "b" and then "a" have indices 0
  // and 1 now, but "a" comes first once the file is loaded into an empty store.
  for (const auto& [name, design] : designs_) {  // ascending name order
    PutText(logical, name);
    WriteSettings(logical, *design);
  }
  return ToDisk(logical);
}

bool CDesignStore::Save(const std::filesystem::path& path) const {
  std::error_code ec;
  const std::filesystem::path folder = path.parent_path();
  // A bare file name has an empty parent path and needs no folder. The error_code overloads report
  // failure through ec instead of throwing.
  if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    if (ec) return false;
  }
  const std::vector<std::uint8_t> bytes = FileBytes();
  base::SafeFileWriter writer(path);
  if (!writer.IsOpen()) return false;
  if (!writer.Write(std::as_bytes(std::span<const std::uint8_t>(bytes)))) return false;
  // The result is that of Commit, so a save counts as done only after the last step has succeeded.
  return writer.Commit();
}

void CDesignStore::Clear() {
  designs_.clear();
  names_.clear();
}

std::u16string CDesignStore::GetName(int index) const {
  if (index < 0 || index >= GetCount()) return {};
  return names_[static_cast<std::size_t>(index)];
}

// The store keeps ownership. The pointer survives the adding of other designs, but ends when this
// one is replaced or removed or the store is cleared.
HtmlExportSettings* CDesignStore::GetDesign(const std::u16string& name) {
  auto it = designs_.find(name);
  return it == designs_.end() ? nullptr : it->second.get();
}

const HtmlExportSettings* CDesignStore::GetDesign(const std::u16string& name) const {
  auto it = designs_.find(name);
  return it == designs_.end() ? nullptr : it->second.get();
}

void CDesignStore::AddDesign(const HtmlExportSettings& settings, const std::u16string& name) {
  auto copy = std::make_unique<HtmlExportSettings>();
  // The copy is complete before any old design is released, so `settings` may be the very design
  // being replaced.
  CopySettings(*copy, settings);
  auto it = designs_.find(name);
  if (it != designs_.end()) {
    // Replacing keeps the name's place in names_, so existing indices stay valid; a new name goes
    // to the end.
    it->second = std::move(copy);
    return;
  }
  designs_.emplace(name, std::move(copy));
  names_.push_back(name);
}

void CDesignStore::RemoveDesign(const std::u16string& name) {
  auto it = designs_.find(name);
  if (it == designs_.end()) return;
  designs_.erase(it);
  // The find cannot fail while names_ and designs_ agree; erasing at end() would be undefined.
  // Later names move down by one index, which the design page mirrors in its list entries.
  names_.erase(std::find(names_.begin(), names_.end(), name));
}

}  // namespace HtmlExportUI
