#pragma once
// A read-only parser of compound files (the structured-storage container of embedded objects) over a
// byte span. It reads the header, the sector allocation tables (with their extension), the mini stream
// and its table, and the directory tree, and hands out the root entry's class id, the entries with their
// paths and sizes, and the bytes of a stream by its path.
//
// Every number taken from the file is checked before it is used: sector numbers against the sectors
// the span holds, every chain for cycles and for running past the file, stream sizes against their
// chains, directory indexes against the directory, and the directory tree for loops. A file that fails
// any check is "not a compound file" with a reason; the whole parse is bounded by the span's size.
//
// The project reads compound files and never writes one: an embedded object's bytes go back into the
// package as they were read.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/com/Guid.h"

namespace storage {

/// The first eight bytes of every compound file.
inline constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

/// True when the span starts with the compound-file signature (nothing else is checked).
bool HasCompoundFileSignature(std::span<const std::byte> bytes);

enum class EntryType : std::uint8_t { Storage = 1, Stream = 2, Root = 5 };

/// One directory entry reachable from the root.
struct Entry {
  /// The names from below the root down to the entry ("Sub", "Stream").
  std::vector<std::u16string> path;
  EntryType type = EntryType::Stream;
  /// Streams: the byte count; storages: 0.
  std::uint64_t size = 0;
  CLSID classId{};
};

class CompoundFile {
public:
  /// Parses the span (kept by reference: the bytes must outlive the result). On failure gives nothing
  /// and, when `error` is given, a message starting "not a compound file".
  static std::optional<CompoundFile> Open(std::span<const std::byte> bytes, std::string* error = nullptr);

  /// The root entry's class id (GUID_NULL when the writer left none).
  const CLSID& RootClassId() const { return rootClassId_; }
  std::uint16_t MajorVersion() const { return major_; }
  /// Every storage and stream under the root, in directory-tree order (each storage before what it
  /// holds; siblings in name order as the tree keeps them).
  const std::vector<Entry>& Entries() const { return entries_; }
  /// The streams only, in the same order.
  std::vector<const Entry*> Streams() const;
  /// The entry of a path (names compared without regard to ASCII case); null when none.
  const Entry* Find(const std::vector<std::u16string>& path) const;
  /// The bytes of the stream at the path; nothing when there is no such stream.
  std::optional<std::vector<std::byte>> ReadStream(const std::vector<std::u16string>& path) const;

private:
  struct Dir {
    std::u16string name;
    std::uint8_t type = 0;
    std::uint32_t left = 0, right = 0, child = 0;
    CLSID clsid{};
    std::uint32_t start = 0;
    std::uint64_t size = 0;
  };

  CompoundFile() = default;
  bool Parse(std::string& error);
  bool ReadFat(std::string& error);
  /// The sectors of a chain in the big-sector table (or the mini table), checked: every id in range,
  /// no more sectors than the table covers; it stops after `upTo` sectors.
  bool Chain(std::uint32_t start, bool mini, std::vector<std::uint32_t>& out, std::string& error,
             std::uint64_t upTo = ~std::uint64_t{0}) const;
  bool ReadDirectory(std::string& error);
  bool WalkTree(std::string& error);
  bool CheckStreams(std::string& error);
  std::vector<std::byte> Gather(const std::vector<std::uint32_t>& chain, bool mini, std::uint64_t size) const;
  const std::byte* Sector(std::uint32_t id) const;

  std::span<const std::byte> bytes_;
  std::uint16_t major_ = 0;
  std::uint32_t sectorSize_ = 0;
  std::uint32_t sectorCount_ = 0;
  std::uint32_t miniCutoff_ = 4096;
  std::uint32_t firstDir_ = 0;
  std::uint32_t firstMiniFat_ = 0;
  std::uint32_t miniFatCount_ = 0;
  std::vector<std::uint32_t> fat_;
  std::vector<std::uint32_t> miniFat_;
  std::vector<std::byte> miniStream_;
  std::vector<Dir> dirs_;
  /// For every entry of entries_, its directory index.
  std::vector<std::uint32_t> entryDirs_;
  std::vector<Entry> entries_;
  CLSID rootClassId_{};
};

}  // namespace storage
