#pragma once
// Private to platform/opc: the names the package layout reserves, and the XML of
// [Content_Types].xml and of the relationships parts.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/opc/Package.h"

typedef struct zip zip_t;

namespace opc::io {

/// The archive a package was read from, open for as long as a part may still be read from it.
class Source {
public:
  Source(std::FILE* file, zip_t* archive, const struct stat& at_open);
  ~Source();
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;

  zip_t* archive() const { return archive_; }
  /// Whether the file's bytes changed since it was opened (it was written over in place).
  bool changed() const;
  enum class ReadResult { ok, failed, longer_than_declared, changed };
  /// Inflates an entry, never beyond `declared` bytes however much the data would give.
  ReadResult read(std::uint64_t index, std::uint64_t declared, std::vector<std::byte>* out);
  std::uint64_t inflated() const { return inflated_; }
  /// Parts found damaged when they were read after the open, for the package's warnings.
  std::vector<Warning>& late_warnings() { return late_; }

private:
  std::FILE* file_;
  zip_t* archive_;
  struct stat at_open_;
  std::uint64_t inflated_ = 0;
  std::vector<Warning> late_;
};

inline constexpr char16_t kContentTypesName[] = u"/[Content_Types].xml";
inline constexpr char16_t kRelsContentType[] = u"application/vnd.openxmlformats-package.relationships+xml";

/// "[Content_Types].xml" or a relationships part: names the package writes itself.
bool IsReservedName(std::u16string_view part_name);
/// The relationships part of a source part ("/" for the package: "/_rels/.rels").
std::u16string RelsPartName(std::u16string_view source);
/// When the name is that of a relationships part, the name of its source ("/" for the package).
bool RelsSource(std::u16string_view rels_name, std::u16string* source);

struct ContentTypes {
  struct Entry {
    std::u16string key;  // extension or part name
    std::u16string content_type;
  };
  std::vector<Entry> defaults;
  std::vector<Entry> overrides;
};
bool ParseContentTypes(std::span<const std::byte> xml, ContentTypes* out);
std::string WriteContentTypes(const ContentTypes& types);

struct RelEntry {
  std::u16string id;
  std::u16string type;
  std::u16string target;
  bool external = false;
};
/// Reads a relationships part. Entries without an id, type or target are reported in `bad` (as a
/// text naming the entry) and left out. False when the part is not well-formed XML.
bool ParseRelationships(std::span<const std::byte> xml, std::vector<RelEntry>* out, std::vector<std::u16string>* bad);
std::string WriteRelationships(const Relationships& rels);

}  // namespace opc::io
