/*
 * Reads an OLE compound file from memory: a small file system whose storages and streams lie in
 * fixed-size sectors linked through tables. Open runs Parse, which checks the header, loads the
 * sector table and directory, flattens the directory tree into entries_ and verifies the stream
 * chains. A file that fails a step is not returned, so Find and ReadStream work on structures
 * already checked. The object keeps a span over the caller's bytes, which must outlive it; the
 * mini stream is copied out.
 */
#include "platform/storage/CompoundFile.h"

#include <algorithm>
#include <cstring>

namespace storage {

namespace {

// Markers, not sector or entry numbers. Parse caps the sector count at 0xFFFFFFF0, so neither
// chain marker can pass a range check as a real sector.
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFEu;
constexpr std::uint32_t kFreeSect = 0xFFFFFFFFu;
constexpr std::uint32_t kNoStream = 0xFFFFFFFFu;
// Sector numbers held in the header itself: 109 words of 4 bytes from offset 76 end exactly at
// byte 512.
constexpr std::uint32_t kHeaderDifat = 109;
constexpr std::uint32_t kMiniSectorSize = 64;
constexpr std::uint32_t kDirEntrySize = 128;
/// Storages nested deeper than this are refused (real files nest a handful of levels).
constexpr std::size_t kMaxDepth = 64;

// Numbers are stored low byte first and are put together byte by byte, so neither the host's byte
// order nor the pointer's alignment matters. The bytes 34 12 give 0x1234.
std::uint16_t U16(const std::byte* p) {
  return static_cast<std::uint16_t>(std::to_integer<unsigned>(p[0]) | (std::to_integer<unsigned>(p[1]) << 8));
}
std::uint32_t U32(const std::byte* p) {
  return static_cast<std::uint32_t>(U16(p)) | (static_cast<std::uint32_t>(U16(p + 2)) << 16);
}
std::uint64_t U64(const std::byte* p) { return U32(p) | (static_cast<std::uint64_t>(U32(p + 4)) << 32); }

// The first three fields are little-endian numbers; the last eight bytes are taken in stored
// order.
CLSID ReadClsid(const std::byte* p) {
  CLSID id;
  id.Data1 = U32(p);
  id.Data2 = U16(p + 4);
  id.Data3 = U16(p + 6);
  for (int i = 0; i < 8; ++i) id.Data4[i] = std::to_integer<std::uint8_t>(p[8 + i]);
  return id;
}

// Only a to z are folded, so names that differ in the case of an accented letter stay different.
char16_t FoldAscii(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

bool SameName(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return FoldAscii(x) == FoldAscii(y); });
}

// The result is false every time, so a check can set the message and leave in one return
// statement.
bool Fail(std::string& error, const char* why) {
  error = std::string("not a compound file: ") + why;
  return false;
}

}  // namespace

bool HasCompoundFileSignature(std::span<const std::byte> bytes) {
  if (bytes.size() < sizeof kSignature) return false;
  for (std::size_t i = 0; i < sizeof kSignature; ++i)
    if (std::to_integer<std::uint8_t>(bytes[i]) != kSignature[i]) return false;
  return true;
}

std::optional<CompoundFile> CompoundFile::Open(std::span<const std::byte> bytes, std::string* error) {
  CompoundFile file;
  file.bytes_ = bytes;
  std::string why;
  // On failure the partly filled object is dropped, and the reason is passed on only if the caller
  // asked for it.
  if (!file.Parse(why)) {
    if (error) *error = why;
    return std::nullopt;
  }
  if (error) error->clear();
  return file;
}

// The header takes up the first sector-sized block, so with 512-byte sectors sector 2 starts at
// 1536. Only the start is checked: the last sector may be cut short, and callers must compare what
// they read with the end of the span. The 64-bit sum keeps large ids from wrapping.
const std::byte* CompoundFile::Sector(std::uint32_t id) const {
  const std::uint64_t at = (static_cast<std::uint64_t>(id) + 1) * sectorSize_;
  return at < bytes_.size() ? bytes_.data() + at : nullptr;
}

bool CompoundFile::Parse(std::string& error) {
  // 512 bytes cover every fixed header offset read here and in ReadFat, so those reads need no
  // further checks.
  if (bytes_.size() < 512) return Fail(error, "shorter than its header");
  if (!HasCompoundFileSignature(bytes_)) return Fail(error, "no signature");
  const std::byte* h = bytes_.data();
  if (U16(h + 28) != 0xFFFE) return Fail(error, "wrong byte order mark");
  major_ = U16(h + 26);
  const std::uint16_t shift = U16(h + 30);
  // The shift must fit the version: 9 gives 512-byte sectors for version 3, 12 gives 4096 for
  // version 4.
  if (!((major_ == 3 && shift == 9) || (major_ == 4 && shift == 12)))
    return Fail(error, "unknown version or sector size");
  if (U16(h + 32) != 6) return Fail(error, "wrong mini sector size");
  sectorSize_ = 1u << shift;
  if (bytes_.size() <= sectorSize_) return Fail(error, "no sectors");
  // A last sector cut short by the writer still counts; reads past the span are refused below.
  const std::uint64_t body = bytes_.size() - sectorSize_;
  // Rounded up so that a partial sector counts: 1300 bytes with 512-byte sectors leave a body of
  // 788, which makes 2 sectors.
  const std::uint64_t count = (body + sectorSize_ - 1) / sectorSize_;
  if (count > 0xFFFFFFF0u) return Fail(error, "too many sectors");
  sectorCount_ = static_cast<std::uint32_t>(count);
  firstDir_ = U32(h + 48);
  miniCutoff_ = U32(h + 56);
  if (miniCutoff_ != 4096) return Fail(error, "wrong mini-stream cutoff");
  firstMiniFat_ = U32(h + 60);
  miniFatCount_ = U32(h + 64);
  // The order matters: the directory is found by following fat_, the tree walk needs dirs_, and
  // the stream check needs entries_ together with the mini stream and its table.
  if (!ReadFat(error)) return false;
  if (!ReadDirectory(error)) return false;
  if (!WalkTree(error)) return false;
  return CheckStreams(error);
}

bool CompoundFile::ReadFat(std::string& error) {
  const std::byte* h = bytes_.data();
  const std::uint32_t fatCount = U32(h + 44);
  // A table cannot have more sectors than the file, which also bounds the allocations below.
  if (fatCount == 0 || fatCount > sectorCount_) return Fail(error, "sector table count out of range");
  std::vector<std::uint32_t> fatSectors;
  fatSectors.reserve(fatCount);
  for (std::uint32_t i = 0; i < kHeaderDifat && fatSectors.size() < fatCount; ++i)
    fatSectors.push_back(U32(h + 76 + 4 * i));
  // The table's extension: sectors of further table sector numbers, the last word naming the next.
  std::uint32_t difat = U32(h + 68);
  const std::uint32_t difatCount = U32(h + 72);
  // The last word of an extension sector is the link to the next: a 512-byte sector holds 127
  // table sector numbers and one link.
  const std::uint32_t perSector = sectorSize_ / 4 - 1;
  std::vector<bool> seen(sectorCount_, false);
  for (std::uint32_t n = 0; fatSectors.size() < fatCount; ++n) {
    if (n >= difatCount || difat >= sectorCount_) return Fail(error, "sector table extension out of range");
    if (seen[difat]) return Fail(error, "loop in the sector table extension");
    seen[difat] = true;
    const std::byte* s = Sector(difat);
    // The whole sector must be present, because its link is in the last word.
    if (!s || bytes_.data() + bytes_.size() - s < static_cast<std::ptrdiff_t>(sectorSize_))
      return Fail(error, "sector table extension past the end");
    for (std::uint32_t i = 0; i < perSector && fatSectors.size() < fatCount; ++i) fatSectors.push_back(U32(s + 4 * i));
    difat = U32(s + 4 * perSector);
  }
  // The marks are used again for a second purpose: from here on they catch a table sector listed
  // twice.
  std::fill(seen.begin(), seen.end(), false);
  // Filled with the free marker first, so words missing from a cut-off table sector read as free,
  // and a chain that follows such a word is refused.
  fat_.assign(static_cast<std::size_t>(fatCount) * (sectorSize_ / 4), kFreeSect);
  for (std::uint32_t i = 0; i < fatCount; ++i) {
    const std::uint32_t id = fatSectors[i];
    if (id >= sectorCount_) return Fail(error, "sector table sector out of range");
    if (seen[id]) return Fail(error, "sector table sector listed twice");
    seen[id] = true;
    const std::byte* s = Sector(id);
    // Sector is not null here: an id below sectorCount_ starts inside the span, since the count
    // was rounded up from the bytes present.
    const std::size_t avail = static_cast<std::size_t>(bytes_.data() + bytes_.size() - s);
    const std::size_t words = std::min<std::size_t>(sectorSize_, avail) / 4;
    // Table sector i covers a fixed range of ids: with 128 words per sector, word 3 of table
    // sector 1 describes sector 131.
    for (std::size_t w = 0; w < words; ++w) fat_[i * (sectorSize_ / 4) + w] = U32(s + 4 * w);
  }
  return true;
}

// Collects sector numbers from start until the end marker or until upTo are found. Success does
// not mean upTo were reached, so callers that need a certain length compare the size themselves. A
// start equal to the end marker gives an empty chain and true.
bool CompoundFile::Chain(std::uint32_t start, bool mini, std::vector<std::uint32_t>& out, std::string& error,
                         std::uint64_t upTo) const {
  const std::vector<std::uint32_t>& table = mini ? miniFat_ : fat_;
  // Mini sector numbers count 64-byte units of the mini stream, so their range comes from its
  // size: 130 bytes give 3 units.
  const std::uint64_t limit =
      mini ? (miniStream_.size() + kMiniSectorSize - 1) / kMiniSectorSize : static_cast<std::uint64_t>(sectorCount_);
  out.clear();
  std::uint32_t cur = start;
  while (cur != kEndOfChain && out.size() < upTo) {
    if (cur >= limit || cur >= table.size()) return Fail(error, "sector number out of range");
    // A chain without repeats cannot be longer than the number of sectors. A loop may stay
    // unnoticed when upTo stops the walk first; for streams, CheckStreams then finds the repeated
    // sector.
    if (out.size() >= limit) return Fail(error, "loop in a sector chain");
    out.push_back(cur);
    cur = table[cur];
  }
  return true;
}

bool CompoundFile::ReadDirectory(std::string& error) {
  std::vector<std::uint32_t> chain;
  if (!Chain(firstDir_, false, chain, error)) return false;
  if (chain.empty()) return Fail(error, "no directory");
  std::vector<bool> seen(sectorCount_, false);
  for (std::uint32_t id : chain) {
    if (seen[id]) return Fail(error, "loop in the directory chain");
    seen[id] = true;
  }
  // 4 entries in a 512-byte sector, 32 in a 4096-byte one.
  const std::uint32_t perSector = sectorSize_ / kDirEntrySize;
  dirs_.reserve(chain.size() * perSector);
  const std::byte* end = bytes_.data() + bytes_.size();
  for (std::uint32_t id : chain) {
    const std::byte* s = Sector(id);
    for (std::uint32_t k = 0; k < perSector; ++k) {
      Dir d;
      const std::byte* e = s + static_cast<std::size_t>(k) * kDirEntrySize;
      // An entry cut off by the end of the file keeps default values but still takes its place in
      // dirs_, because left, right and child refer to entries by position.
      if (end - e >= static_cast<std::ptrdiff_t>(kDirEntrySize)) {
        const std::uint16_t nameBytes = U16(e + 64);
        d.type = std::to_integer<std::uint8_t>(e[66]);
        if (d.type != 0) {
          if (nameBytes > 64 || nameBytes % 2 != 0) return Fail(error, "directory name length out of range");
          // The stored length is in bytes and includes the closing zero character: a length of 8
          // gives 3 characters, and 0 gives an empty name.
          for (std::uint16_t c = 0; c + 2 < nameBytes; c += 2) d.name.push_back(static_cast<char16_t>(U16(e + c)));
        }
        d.left = U32(e + 68);
        d.right = U32(e + 72);
        d.child = U32(e + 76);
        d.clsid = ReadClsid(e + 80);
        d.start = U32(e + 116);
        d.size = U64(e + 120);
        // Version 3 writers may leave garbage in the high word of the size.
        if (major_ == 3) d.size &= 0xFFFFFFFFu;
      }
      dirs_.push_back(std::move(d));
    }
  }
  // Entry 0 exists because the chain is not empty and each sector adds at least four entries.
  const Dir& root = dirs_[0];
  if (root.type != static_cast<std::uint8_t>(EntryType::Root)) return Fail(error, "no root entry");
  rootClassId_ = root.clsid;
  // The mini stream lives in the root's chain; the mini table in its own chain.
  if (root.size > 0) {
    // Checked before the rounding below, so that sum cannot overflow and the copy cannot grow past
    // the file's size.
    if (root.size > bytes_.size()) return Fail(error, "mini stream longer than the file");
    std::vector<std::uint32_t> ministream;
    const std::uint64_t need = (root.size + sectorSize_ - 1) / sectorSize_;
    if (!Chain(root.start, false, ministream, error, need)) return false;
    if (ministream.size() < need) return Fail(error, "mini stream longer than its chain");
    miniStream_ = Gather(ministream, false, root.size);
    // Gather returns fewer bytes when a sector runs past the span, so the size is compared here.
    if (miniStream_.size() != root.size) return Fail(error, "mini stream past the end of the file");
  }
  if (miniFatCount_ > 0 && firstMiniFat_ != kEndOfChain) {
    std::vector<std::uint32_t> mf;
    if (!Chain(firstMiniFat_, false, mf, error)) return false;
    for (std::uint32_t id : mf) {
      const std::byte* s = Sector(id);
      const std::size_t avail = static_cast<std::size_t>(end - s);
      const std::size_t words = std::min<std::size_t>(sectorSize_, avail) / 4;
      // Each sector adds its full number of words, padded with the free marker, so that entries
      // from later sectors keep their index.
      for (std::size_t w = 0; w < sectorSize_ / 4; ++w) miniFat_.push_back(w < words ? U32(s + 4 * w) : kFreeSect);
    }
  }
  return true;
}

// Flattens the directory into entries_. Entries of one storage form a binary tree through left and
// right, and child leads into a storage. An explicit stack is used because a sibling tree can be
// as deep as the directory has entries, too deep for safe recursion.
bool CompoundFile::WalkTree(std::string& error) {
  struct Item {
    std::uint32_t dir;
    std::size_t parent;  // index into entries_, or npos for the root's children
    std::size_t depth;
  };
  constexpr std::size_t kTop = static_cast<std::size_t>(-1);
  std::vector<bool> seen(dirs_.size(), false);
  // The root is marked from the start, so a link back to entry 0 counts as a loop.
  seen[0] = true;
  std::vector<Item> stack;
  if (dirs_[0].child != kNoStream) stack.push_back({dirs_[0].child, kTop, 1});
  while (!stack.empty()) {
    const Item it = stack.back();
    stack.pop_back();
    if (it.dir >= dirs_.size()) return Fail(error, "directory index out of range");
    if (seen[it.dir]) return Fail(error, "loop in the directory tree");
    seen[it.dir] = true;
    const Dir& d = dirs_[it.dir];
    if (d.type != static_cast<std::uint8_t>(EntryType::Storage) && d.type != static_cast<std::uint8_t>(EntryType::Stream))
      return Fail(error, "directory tree names an unused entry");
    Entry e;
    // A parent is added before its children are visited, so its path is complete. The root's name
    // is not part of any path.
    if (it.parent != kTop) e.path = entries_[it.parent].path;
    e.path.push_back(d.name);
    e.type = static_cast<EntryType>(d.type);
    e.size = e.type == EntryType::Stream ? d.size : 0;
    e.classId = d.clsid;
    entries_.push_back(std::move(e));
    // Kept in step with entries_: the same index leads from an entry to its directory record.
    entryDirs_.push_back(it.dir);
    const std::size_t self = entries_.size() - 1;
    // The stack hands back the last push first, so a storage's contents are listed before its left
    // and then its right siblings. Siblings keep the same parent and depth.
    if (d.right != kNoStream) stack.push_back({d.right, it.parent, it.depth});
    if (d.left != kNoStream) stack.push_back({d.left, it.parent, it.depth});
    if (d.type == static_cast<std::uint8_t>(EntryType::Storage) && d.child != kNoStream) {
      // The root's children have depth 1, so entries at depth 64 are accepted and a child at 65 is
      // refused.
      if (it.depth + 1 > kMaxDepth) return Fail(error, "storages nested too deep");
      stack.push_back({d.child, self, it.depth + 1});
    }
  }
  return true;
}

bool CompoundFile::CheckStreams(std::string& error) {
  // Every stream's chain must hold its size; no sector may serve two streams, which also bounds the
  // whole check by the file's size.
  std::vector<bool> big(sectorCount_, false);
  // Separate marks, because sector 5 and mini sector 5 are different places.
  std::vector<bool> small((miniStream_.size() + kMiniSectorSize - 1) / kMiniSectorSize, false);
  std::vector<std::uint32_t> chain;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // An empty stream owns no sectors, so its start is not looked at.
    if (entries_[i].type != EntryType::Stream || entries_[i].size == 0) continue;
    const Dir& d = dirs_[entryDirs_[i]];
    const bool mini = d.size < miniCutoff_;
    // Must come before the rounding below, which a huge size could overflow; mini streams are
    // already under the cutoff.
    if (!mini && d.size > bytes_.size()) return Fail(error, "stream longer than the file");
    const std::uint32_t unit = mini ? kMiniSectorSize : sectorSize_;
    const std::uint64_t need = (d.size + unit - 1) / unit;
    if (!Chain(d.start, mini, chain, error, need)) return false;
    if (chain.size() < need) return Fail(error, "stream longer than its chain");
    std::vector<bool>& owner = mini ? small : big;
    for (std::uint64_t k = 0; k < need; ++k) {
      if (owner[chain[k]]) return Fail(error, "sector used twice");
      owner[chain[k]] = true;
    }
    if (!mini) {
      // The last byte of the stream must lie inside the span.
      const std::uint64_t lastSector = chain[need - 1];
      // The bytes used in the last sector: a stream of 5000 bytes in 512-byte sectors needs 10,
      // and 5000 - 9 * 512 leaves 392.
      const std::uint64_t tail = d.size - (need - 1) * unit;
      if ((lastSector + 1) * sectorSize_ + tail > bytes_.size()) return Fail(error, "stream past the end of the file");
    }
  }
  return true;
}

// Joins the sectors of a chain into one buffer, taking only the remaining bytes from the last.
// Data past the end stops the copy and gives a shorter result instead of an error, so callers
// compare sizes. The size is reserved up front and should be bounded beforehand.
std::vector<std::byte> CompoundFile::Gather(const std::vector<std::uint32_t>& chain, bool mini, std::uint64_t size) const {
  std::vector<std::byte> out;
  out.reserve(static_cast<std::size_t>(size));
  const std::uint32_t unit = mini ? kMiniSectorSize : sectorSize_;
  for (std::uint32_t id : chain) {
    if (out.size() >= size) break;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(unit, size - out.size()));
    if (mini) {
      const std::size_t at = static_cast<std::size_t>(id) * kMiniSectorSize;
      if (at + want > miniStream_.size()) break;
      out.insert(out.end(), miniStream_.begin() + static_cast<std::ptrdiff_t>(at),
                 miniStream_.begin() + static_cast<std::ptrdiff_t>(at + want));
    } else {
      const std::uint64_t at = (static_cast<std::uint64_t>(id) + 1) * sectorSize_;
      if (at + want > bytes_.size()) break;
      out.insert(out.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at),
                 bytes_.begin() + static_cast<std::ptrdiff_t>(at + want));
    }
  }
  return out;
}

// The pointers lead into entries_ and are valid only while this object keeps its entries.
std::vector<const Entry*> CompoundFile::Streams() const {
  std::vector<const Entry*> out;
  for (const Entry& e : entries_)
    if (e.type == EntryType::Stream) out.push_back(&e);
  return out;
}

// Compares whole paths from the root, ignoring ASCII case, and returns the first match in walk
// order, storage or stream. An empty path matches nothing, since each entry has at least its own
// name.
const Entry* CompoundFile::Find(const std::vector<std::u16string>& path) const {
  for (const Entry& e : entries_) {
    if (e.path.size() != path.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < path.size() && same; ++i) same = SameName(e.path[i], path[i]);
    if (same) return &e;
  }
  return nullptr;
}

// A missing path or a storage gives nullopt, while an empty stream gives an empty vector.
std::optional<std::vector<std::byte>> CompoundFile::ReadStream(const std::vector<std::u16string>& path) const {
  const Entry* e = Find(path);
  if (!e || e->type != EntryType::Stream) return std::nullopt;
  if (e->size == 0) return std::vector<std::byte>{};
  // Find returns a pointer into entries_, so its distance from the start is the index for
  // entryDirs_.
  const Dir& d = dirs_[entryDirs_[static_cast<std::size_t>(e - entries_.data())]];
  // Must be the same choice as in CheckStreams, or the chain would be followed in a table it was
  // not checked against.
  const bool mini = d.size < miniCutoff_;
  const std::uint32_t unit = mini ? kMiniSectorSize : sectorSize_;
  std::vector<std::uint32_t> chain;
  std::string ignored;
  // Checked when the file was opened.
  if (!Chain(d.start, mini, chain, ignored, (d.size + unit - 1) / unit)) return std::nullopt;
  std::vector<std::byte> out = Gather(chain, mini, d.size);
  if (out.size() != d.size) return std::nullopt;
  return out;
}

}  // namespace storage
