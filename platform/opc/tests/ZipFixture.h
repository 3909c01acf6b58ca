/*
 * Builds ZIP files for tests and then alters their bytes in place to make archives whose directory
 * disagrees with their data. WriteZip produces a well-formed file through libzip; the patching
 * helpers load such a file whole, find the end-of-central-directory record, walk the central
 * directory from there and write the file back. They work on raw offsets, so they need an archive
 * that is already on disk and uses the plain 16- and 32-bit fields. The text helpers at the end
 * supply the XML for a small package. Most failures throw, which stops the test.
 */
#pragma once
// Test helpers: ZIP files written entry by entry with libzip, patched sizes, small packages.
#include <zip.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace opctest {

struct ZipEntry {
  std::string name;
  std::string data;
  bool deflate = true;
  int level = 9;
};

inline void WriteZip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries) {
  int err = 0;
  // ZIP_TRUNCATE discards an archive already at this path, so the file holds just the given
  // entries.
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) throw std::runtime_error("zip_open failed");
  for (const auto& e : entries) {
    // The final 0 leaves the buffer with the caller. libzip reads it only in zip_close, so
    // `entries` must stay unchanged until then.
    zip_source_t* s = zip_source_buffer(z, e.data.data(), e.data.size(), 0);
    zip_int64_t i = zip_file_add(z, e.name.c_str(), s, ZIP_FL_ENC_UTF_8);
    // A name that occurs twice ends here too, since zip_file_add refuses duplicates without the
    // overwrite flag.
    if (i < 0) throw std::runtime_error("zip_file_add failed: " + e.name);
    zip_set_file_compression(z, static_cast<zip_uint64_t>(i), e.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                             static_cast<zip_uint32_t>(e.level));
  }
  if (zip_close(z) != 0) throw std::runtime_error("zip_close failed");
}

// A file that cannot be opened gives an empty string, which the patching helpers then report as
// having no end of central directory.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

// ZIP numbers are little-endian, so the loop starts at the highest byte: 50 4B 01 02 reads as
// 0x02014b50. at() throws when the offset lies outside the file.
inline std::uint32_t Get32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b.at(at + i));
  return v;
}
inline std::uint16_t Get16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b.at(at)) | (static_cast<unsigned char>(b.at(at + 1)) << 8));
}
// Overwrites four bytes in place and never grows the string, so other offsets stay valid.
inline void Put32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<char>((v >> (8 * i)) & 0xFF);
}

/// Rewrites the uncompressed size that the central directory and the local header give for the
/// entries of a name, as a hostile archive would declare it.
inline void PatchDeclaredSize(const std::filesystem::path& path, const std::string& name, std::uint32_t size) {
  std::string b = ReadFile(path);
  // Searched from the back because the record closes the archive, and the same four bytes could
  // also occur in entry data.
  auto eocd = b.rfind(std::string("PK\x05\x06", 4));
  if (eocd == std::string::npos) throw std::runtime_error("no end of central directory");
  std::size_t count = Get16(b, eocd + 10);
  std::size_t at = Get32(b, eocd + 16);
  bool found = false;
  for (std::size_t i = 0; i < count; ++i) {
    if (Get32(b, at) != 0x02014b50) throw std::runtime_error("bad central directory");
    std::size_t name_len = Get16(b, at + 28), extra = Get16(b, at + 30), comment = Get16(b, at + 32);
    if (b.compare(at + 46, name_len, name) == 0) {
      Put32(b, at + 24, size);
      // Offset 42 of the directory entry holds the position of the local header, whose own
      // uncompressed size is at 22. Both copies must agree, or a reader could notice the mismatch
      // without inflating anything.
      Put32(b, Get32(b, at + 42) + 22, size);
      found = true;
    }
    // A directory entry is 46 fixed bytes followed by three fields of variable length; leaving one
    // out would land the next step in the middle of an entry.
    at += 46 + name_len + extra + comment;
  }
  if (!found) throw std::runtime_error("no entry " + name);
  WriteFile(path, b);
}

/// Rewrites the compressed size the central directory gives for the entries of a name.
inline void PatchCompressedSize(const std::filesystem::path& path, const std::string& name, std::uint32_t size) {
  std::string b = ReadFile(path);
  auto eocd = b.rfind(std::string("PK\x05\x06", 4));
  if (eocd == std::string::npos) throw std::runtime_error("no end of central directory");
  std::size_t count = Get16(b, eocd + 10), at = Get32(b, eocd + 16);
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t name_len = Get16(b, at + 28), extra = Get16(b, at + 30), comment = Get16(b, at + 32);
    // Only the directory's copy changes; the local header keeps the real size. A name that is not
    // found leaves the bytes as they were.
    if (b.compare(at + 46, name_len, name) == 0) Put32(b, at + 20, size);
    at += 46 + name_len + extra + comment;
  }
  WriteFile(path, b);
}

/// The overlapping-entry bomb: the central directory lists the entry of `name` `copies` more times
/// under other names of the same length, all pointing at its one local header and data.
inline void AddOverlappingCopies(const std::filesystem::path& path, const std::string& name, int copies) {
  std::string b = ReadFile(path);
  auto eocd = b.rfind(std::string("PK\x05\x06", 4));
  if (eocd == std::string::npos) throw std::runtime_error("no end of central directory");
  std::size_t count = Get16(b, eocd + 10), cd = Get32(b, eocd + 16), at = cd;
  std::string entry;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t name_len = Get16(b, at + 28), extra = Get16(b, at + 30), comment = Get16(b, at + 32);
    if (b.compare(at + 46, name_len, name) == 0) entry = b.substr(at, 46 + name_len + extra + comment);
    at += 46 + name_len + extra + comment;
  }
  // The last three characters of the name are replaced below, so at least one must remain in front
  // of them.
  if (entry.empty() || name.size() < 4) throw std::runtime_error("no entry " + name);
  std::string added;
  for (int c = 0; c < copies; ++c) {
    std::string e = entry;
    // Adding 1000 and dropping the first digit pads to three digits: 7 becomes "1007", then "007".
    // Tags repeat from the 1001st copy on, so `copies` should not exceed 1000.
    std::string tag = std::to_string(1000 + c).substr(1);
    // "slide1.xml" becomes "slide1.000". The length is unchanged, so the name length inside the
    // copied entry stays right, as does its offset to the shared local header.
    e.replace(46 + name.size() - 3, 3, tag);
    added += e;
  }
  // After the walk `at` is the end of the directory. Inserting there moves no local header and not
  // the directory's start, so the offset at 16 in the end record needs no update.
  std::string out = b.substr(0, at) + added + b.substr(at);
  std::size_t new_eocd = eocd + added.size();
  auto put16 = [&](std::size_t pos, std::size_t v) {
    out.at(pos) = static_cast<char>(v & 0xFF);
    out.at(pos + 1) = static_cast<char>((v >> 8) & 0xFF);
  };
  // The end record holds the entry count twice, for this disk and in total, and the directory's
  // size in bytes at 12; all three must cover the added entries.
  put16(new_eocd + 8, count + copies);
  put16(new_eocd + 10, count + copies);
  Put32(out, new_eocd + 12, static_cast<std::uint32_t>(at - cd + added.size()));
  WriteFile(path, out);
}

inline const char kContentTypes[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/ppt/presentation.xml" ContentType="application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml"/>)"
    R"(</Types>)";

inline const char kOfficeDocument[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";

inline std::string Rels(const std::string& body) {
  return R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
         body + "</Relationships>";
}

// The arguments go into the XML unescaped, so an "&" or a quote must already be written as a
// reference. An empty mode leaves TargetMode out.
inline std::string Rel(const std::string& id, const std::string& target, const std::string& mode = "") {
  return R"(<Relationship Id=")" + id + R"(" Type="http://example.org/rel" Target=")" + target + "\"" +
         (mode.empty() ? "" : " TargetMode=\"" + mode + "\"") + "/>";
}

/// The entries of a small valid package: the main part and its relationships part.
inline std::vector<ZipEntry> MinimalPackage(const std::string& presentation_rels = "") {
  // Entry names have no leading slash, unlike the PartName in the content types.
  // `presentation_rels` is the body of the main part's relationships, such as several Rel results
  // joined; left empty, the part is still written, without relationships.
  return {{"[Content_Types].xml", kContentTypes},
          {"_rels/.rels", Rels(R"(<Relationship Id="rId1" Type=")" + std::string(kOfficeDocument) +
                               R"(" Target="ppt/presentation.xml"/>)")},
          {"ppt/presentation.xml", "<p/>"},
          {"ppt/_rels/presentation.xml.rels", Rels(presentation_rels)}};
}

}  // namespace opctest
