/*
 * Lays out streams in memory as sectors, a sector table and directory entries, then turns them
 * into the bytes of a compound file. The constructor places the large streams first, then the mini
 * table and mini stream, then blank directory sectors; sector 0 is kept for the sector table.
 * Write fills sector 0 and the directory in a copy, so whatever a test changes in the public
 * fields between the two steps reaches the bytes unchecked. Add grows sectors and fat together, so
 * one index means the same sector in both.
 */
#pragma once
// Writes small, well-formed compound files for tests, with access to the tables before they are
// written, so that a test can damage one field at a time.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/com/Guid.h"

namespace cfbtest {

struct StreamSpec {
  std::u16string name;
  std::vector<std::byte> data;
  /// Non-empty: the stream sits in a storage of this name (one level).
  std::u16string storage;
};

// Copies the text without a terminator; a literal passed here ends at its first zero byte.
inline std::vector<std::byte> Bytes(std::string_view text) {
  std::vector<std::byte> out(text.size());
  std::memcpy(out.data(), text.data(), text.size());
  return out;
}

// Byte i is (31 * i + seed) mod 256, so seed 3 gives 3, 34, 65 and so on. Different seeds keep the
// contents of two streams apart.
inline std::vector<std::byte> Pattern(std::size_t n, unsigned seed) {
  std::vector<std::byte> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::byte>((i * 31 + seed) & 0xFF);
  return out;
}

class Builder {
public:
  static constexpr std::uint32_t kEnd = 0xFFFFFFFEu, kFree = 0xFFFFFFFFu, kFatSect = 0xFFFFFFFDu;

  // The defaults mean "none" (no siblings, no child, no sectors), so an entry made from a name and
  // a type alone is a valid empty one.
  struct DirEntry {
    std::u16string name;
    std::uint8_t type = 0;
    std::uint32_t left = kFree, right = kFree, child = kFree;
    CLSID clsid{};
    std::uint32_t start = kEnd;
    std::uint64_t size = 0;
  };

  /// Lays out the streams (version 3 with 512-byte sectors, or version 4 with 4096-byte ones).
  Builder(const std::vector<StreamSpec>& streams, CLSID rootClass = {}, int major = 3) : major(major) {
    shift = major == 4 ? 12 : 9;
    ss = 1u << shift;
    sectors.emplace_back(ss, std::byte{0});  // sector 0: the sector table
    fat.push_back(kFatSect);
    dirs.push_back({u"Root Entry", 5, kFree, kFree, kFree, rootClass, kEnd, 0});
    std::vector<std::byte> mini;
    std::vector<std::uint32_t> minifat;
    std::vector<std::uint32_t> topLevel;
    std::u16string currentStorage;
    std::uint32_t storageIndex = 0;
    std::vector<std::uint32_t> inStorage;
    auto closeStorage = [&] {
      // Index 0 is the root entry, so 0 can stand for "no storage is open".
      if (storageIndex) Link(inStorage, dirs[storageIndex].child);
      inStorage.clear();
      storageIndex = 0;
    };
    for (const StreamSpec& s : streams) {
      // A storage entry is made when the name changes, so the streams of one storage must stand
      // next to each other; coming back to a name later would make a second entry for it.
      if (s.storage != currentStorage) {
        closeStorage();
        currentStorage = s.storage;
        if (!s.storage.empty()) {
          dirs.push_back({s.storage, 1});
          storageIndex = static_cast<std::uint32_t>(dirs.size() - 1);
          topLevel.push_back(storageIndex);
        }
      }
      DirEntry e{s.name, 2};
      e.size = s.data.size();
      if (s.data.empty()) {
        e.start = kEnd;
      } else if (s.data.size() < 4096) {
        // The mini stream is kept at a multiple of 64 bytes, so this is the next free mini sector.
        // After a 5-byte stream, a 700-byte one starts at 1 and takes (700 + 63) / 64 = 11 mini
        // sectors: table entries 1 to 10 name their successor and entry 11 is kEnd.
        e.start = static_cast<std::uint32_t>(mini.size() / 64);
        const std::size_t n = (s.data.size() + 63) / 64;
        for (std::size_t k = 0; k < n; ++k) minifat.push_back(k + 1 < n ? e.start + static_cast<std::uint32_t>(k) + 1 : kEnd);
        mini.insert(mini.end(), s.data.begin(), s.data.end());
        mini.resize((mini.size() + 63) / 64 * 64, std::byte{0});
      } else {
        e.start = Add(s.data);
      }
      dirs.push_back(e);
      const auto index = static_cast<std::uint32_t>(dirs.size() - 1);
      if (storageIndex) inStorage.push_back(index);
      else topLevel.push_back(index);
    }
    closeStorage();
    Link(topLevel, dirs[0].child);
    if (!minifat.empty()) {
      std::vector<std::byte> mf(minifat.size() * 4);
      for (std::size_t i = 0; i < minifat.size(); ++i) Put32(mf.data() + 4 * i, minifat[i]);
      // Padding with 0xFF bytes makes the spare table entries read as kFree.
      mf.resize((mf.size() + ss - 1) / ss * ss, std::byte{0xFF});
      miniFatStart = Add(mf);
      miniFatCount = static_cast<std::uint32_t>(mf.size() / ss);
      // The mini stream has no directory entry of its own: the root entry carries its start and
      // size.
      dirs[0].start = Add(mini);
      dirs[0].size = mini.size();
    }
    dirSectorCount = static_cast<std::uint32_t>((dirs.size() * 128 + ss - 1) / ss);
    // These sectors stay blank until Write fills them from dirs. Their number is fixed here, so
    // entries may be changed later, but new ones must fit the room left: 7 entries take 896 bytes,
    // two 512-byte sectors with one slot to spare.
    dirStart = Add(std::vector<std::byte>(dirSectorCount * ss));
  }

  /// Appends whole sectors holding the data (zero padded), chained in the table; their first number.
  std::uint32_t Add(const std::vector<std::byte>& data) {
    // With 512-byte sectors, 9000 bytes take 18 sectors, the last holding 296 bytes of data. Empty
    // data adds no sector, and the number returned is then that of whichever sector comes next.
    const std::size_t n = (data.size() + ss - 1) / ss;
    const auto first = static_cast<std::uint32_t>(sectors.size());
    for (std::size_t k = 0; k < n; ++k) {
      std::vector<std::byte> s(ss, std::byte{0});
      const std::size_t from = k * ss, len = std::min<std::size_t>(ss, data.size() - from);
      std::memcpy(s.data(), data.data() + from, len);
      sectors.push_back(std::move(s));
      fat.push_back(k + 1 < n ? first + static_cast<std::uint32_t>(k) + 1 : kEnd);
    }
    return first;
  }

  std::vector<std::byte> Write() const {
    std::vector<std::uint32_t> table = fat;
    // The table is exactly one sector, 128 entries for 512-byte sectors; entries past that are not
    // written.
    table.resize(ss / 4, kFree);
    std::vector<std::byte> out(ss, std::byte{0});
    std::memcpy(out.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    Put16(out.data() + 24, 0x3E);
    Put16(out.data() + 26, static_cast<std::uint16_t>(major));
    Put16(out.data() + 28, 0xFFFE);
    Put16(out.data() + 30, shift);
    Put16(out.data() + 32, 6);
    Put32(out.data() + 40, major == 4 ? dirSectorCount : 0);
    Put32(out.data() + 44, fatCount);
    Put32(out.data() + 48, dirStart);
    Put32(out.data() + 56, cutoff);
    Put32(out.data() + 60, miniFatCount ? miniFatStart : kEnd);
    Put32(out.data() + 64, miniFatCount);
    Put32(out.data() + 68, difatStart);
    Put32(out.data() + 72, difatCount);
    for (int i = 0; i < 109; ++i) Put32(out.data() + 76 + 4 * i, i == 0 ? 0u : kFree);
    // Working on a copy leaves the builder unchanged, so Write can be called again after further
    // changes.
    std::vector<std::vector<std::byte>> body = sectors;
    for (std::size_t i = 0; i < ss / 4; ++i) Put32(body[0].data() + 4 * i, table[i]);
    for (std::size_t i = 0; i < dirs.size(); ++i) {
      const std::size_t at = i * 128;
      std::byte* e = body[dirStart + at / ss].data() + at % ss;
      const DirEntry& d = dirs[i];
      // The name goes in before the fixed fields. A 40-character name runs 16 bytes past its
      // 64-byte area, and the fields written next cover the spill, leaving the length of 82 as the
      // damage.
      for (std::size_t c = 0; c < d.name.size(); ++c) Put16(e + 2 * c, d.name[c]);
      Put16(e + 64, static_cast<std::uint16_t>((d.name.size() + 1) * 2));
      e[66] = static_cast<std::byte>(d.type);
      e[67] = std::byte{1};
      Put32(e + 68, d.left);
      Put32(e + 72, d.right);
      Put32(e + 76, d.child);
      Put32(e + 80, d.clsid.Data1);
      Put16(e + 84, d.clsid.Data2);
      Put16(e + 86, d.clsid.Data3);
      for (int k = 0; k < 8; ++k) e[88 + k] = static_cast<std::byte>(d.clsid.Data4[k]);
      Put32(e + 116, d.start);
      Put32(e + 120, static_cast<std::uint32_t>(d.size));
      Put32(e + 124, static_cast<std::uint32_t>(d.size >> 32));
    }
    // Unused directory slots stay zero (type 0); their siblings must read as "none".
    for (std::size_t i = dirs.size(); i < dirSectorCount * ss / 128; ++i) {
      std::byte* e = body[dirStart + i * 128 / ss].data() + i * 128 % ss;
      Put32(e + 68, kFree), Put32(e + 72, kFree), Put32(e + 76, kFree);
    }
    for (const auto& s : body) out.insert(out.end(), s.begin(), s.end());
    return out;
  }

  // Stores the low byte first whatever the host's byte order, so 0xFFFE becomes FE FF.
  static void Put16(std::byte* p, std::uint16_t v) {
    p[0] = static_cast<std::byte>(v & 0xFF);
    p[1] = static_cast<std::byte>(v >> 8);
  }
  static void Put32(std::byte* p, std::uint32_t v) {
    Put16(p, static_cast<std::uint16_t>(v & 0xFFFF));
    Put16(p + 2, static_cast<std::uint16_t>(v >> 16));
  }

  int major;
  std::uint16_t shift;
  std::uint32_t ss;
  std::vector<std::vector<std::byte>> sectors;
  std::vector<std::uint32_t> fat;
  std::vector<DirEntry> dirs;
  std::uint32_t dirStart = 0, dirSectorCount = 0, miniFatStart = kEnd, miniFatCount = 0;
  std::uint32_t fatCount = 1, difatStart = kEnd, difatCount = 0, cutoff = 4096;

private:
  /// Siblings as a chain of right links (a degenerate tree, which readers accept).
  void Link(const std::vector<std::uint32_t>& members, std::uint32_t& head) {
    // An empty list leaves the head at kFree, which reads as "no child".
    if (members.empty()) return;
    head = members[0];
    for (std::size_t i = 0; i + 1 < members.size(); ++i) dirs[members[i]].right = members[i + 1];
  }
};

}  // namespace cfbtest
