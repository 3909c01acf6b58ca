#pragma once
// Packages over ZIP files: parts with content types, relationships of the package and of parts,
// part streams, and saving with a status code.
//
//   auto pkg = opc::zip_package(path);                      // read
//   if (!pkg->valid()) show(pkg->error_message());
//   opc::Relationship* main = pkg->relationships().first_of_type(type);
//
//   auto out = opc::zip_package(path, opc::OpenMode::create);
//   opc::Part* part = out->create_part(u"/ppt/presentation.xml", type);
//   out->relationships().add(part, officeDocument);
//   bool ok = out->commit();                                 // out->status() on failure
//
// Parts and relationships belong to their package and live as long as it does; their AddRef and
// Release count on the package. A part is the same object every time it is asked for, so its
// address keys maps; so does its content stream.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/com/HResult.h"
#include "platform/com/vlo.h"
#include "platform/opc/URI.h"

namespace opc {

class Package;
class Part;
namespace io {
class Source;
}

/// The count of the package's own objects; the last Release deletes the object.
class Counted {
public:
  std::uint32_t AddRef() { return ++refs_; }
  std::uint32_t Release();

protected:
  Counted() = default;
  virtual ~Counted() = default;

private:
  std::uint32_t refs_ = 0;
};

/// A part's content: a byte stream with a position. The content of a part read from a file stays in
/// the file until it is first asked for (read, data(), a write that keeps a beginning); size() answers
/// without reading it.
class Stream : public Counted {
public:
  std::uint64_t size() const { return state_ == State::in_source ? declared_ : bytes_.size(); }
  std::uint64_t position() const { return pos_; }
  /// Moves to a position within the content (0 to size); false, not moving, beyond it.
  bool seek(std::uint64_t pos);
  /// Copies up to n bytes from the position; answers how many were copied (0 at the end).
  std::size_t read(void* out, std::size_t n);
  /// Writes n bytes at the position: what stood from the position on is replaced, so the content
  /// ends after them.
  void write(const void* data, std::size_t n);
  /// Cuts or extends (with zeros) the content; the position stays within it.
  void set_size(std::uint64_t n);
  /// The whole content.
  std::span<const std::byte> data() const;
  /// Writes the whole content to a file; true on success (a failure leaves no partial file).
  bool save_to_file(const std::filesystem::path& path) const;
  /// Gives back the memory of content that was read from the file and not changed since (media
  /// that were only copied through); it is read again when next asked for. False when the content
  /// is not such.
  bool unload();
  /// Whether the content is in memory (false while it is still only in the file).
  bool loaded() const { return state_ != State::in_source; }
  /// Why the content could not be read from the file (it is then empty); empty when it could.
  const std::u16string& read_error() const { return error_; }

private:
  friend class Part;
  friend class Package;
  Stream() = default;
  enum class State : std::uint8_t { in_memory, in_source };
  void load() const;  // reads the content from the file when it is still there
  bool from_source() const { return source_ && !modified_ && error_.empty(); }
  mutable std::vector<std::byte> bytes_;
  std::size_t pos_ = 0;
  mutable State state_ = State::in_memory;
  bool modified_ = false;
  std::shared_ptr<io::Source> source_;  // the archive the content was read from
  std::uint64_t index_ = 0;             // its entry there
  std::uint64_t declared_ = 0;          // the size the entry declares
  std::u16string name_;                 // the part's name, for the warning when it cannot be read
  mutable std::u16string error_;
};

enum class TargetMode { internal, external };

class Relationship {
public:
  std::uint32_t AddRef();
  std::uint32_t Release();

  const std::u16string& id() const { return id_; }
  const URI& type() const { return type_; }
  /// The target as written: relative to the source part's folder, or the external URI.
  const URI& target() const { return target_; }
  TargetMode target_mode() const { return mode_; }
  /// The part the relationship leads to; null for an external target or a part that is missing.
  Part* target_part() const { return target_part_; }
  /// The part that holds the relationship; null for a relationship of the package.
  Part* source() const { return source_; }

private:
  friend class Relationships;
  Package* package_ = nullptr;
  Part* source_ = nullptr;
  std::u16string id_;
  URI type_;
  URI target_;
  TargetMode mode_ = TargetMode::internal;
  Part* target_part_ = nullptr;
};

/// The relationships of the package or of one part, in file order (then in order of addition).
class Relationships {
public:
  std::size_t count() const { return items_.size(); }
  Relationship* item(std::size_t index) const;
  /// The first relationship of a type, or null.
  Relationship* first_of_type(const URI& type) const;
  /// The relationship with an id, or null.
  Relationship* by_id(std::u16string_view id) const;
  /// The id of the first relationship leading to a part; empty when there is none.
  std::u16string id_of(const Part* target) const;
  /// Adds a relationship to a part of the same package, with an id of the collection's choosing
  /// ("rIdN"); null for a part of another package.
  Relationship* add(Part* target, const URI& type);
  /// Adds a relationship to an external target (TargetMode External). The target is kept as given
  /// and never opened.
  Relationship* add_external(const URI& target, const URI& type);

private:
  friend class Package;
  friend class Part;
  Relationships(Package* package, Part* source) : package_(package), source_(source) {}
  Relationship* insert(std::u16string id, URI type, URI target, TargetMode mode, Part* target_part);
  std::u16string new_id() const;

  Package* package_;
  Part* source_;
  std::vector<std::unique_ptr<Relationship>> items_;
  std::unordered_map<std::u16string, Relationship*> by_id_;
};

class Part {
public:
  std::uint32_t AddRef();
  std::uint32_t Release();

  Package* package() const { return package_; }
  /// The absolute part name ("/ppt/slides/slide1.xml").
  const URI& uri() const { return name_; }
  const URI& content_type() const { return content_type_; }
  Relationships& relationships() { return rels_; }
  const Relationships& relationships() const { return rels_; }
  /// The content, the same stream object every time.
  vlo::smart_pointer<Stream> content() const { return content_; }

private:
  friend class Package;
  Part(Package* package, URI name, URI content_type, bool override_type);
  Package* package_;
  URI name_;
  URI content_type_;
  bool override_type_;  // written as an Override in [Content_Types].xml
  Relationships rels_;
  vlo::smart_pointer<Stream> content_;
};

/// Why a package did not open.
enum class OpenError {
  none,
  not_found,
  unreadable,
  encrypted,         ///< a password-protected presentation (a compound file, not a ZIP)
  not_zip,
  truncated,
  damaged,
  too_many_entries,  ///< more than kMaxEntries
  too_large,         ///< more than kMaxTotalSize expanded in all
  compression_ratio, ///< an entry beyond 1 MiB expanding more than 1000 times
  encrypted_entries, ///< ZIP-level encryption
  split_archive,
  no_content_types,  ///< no readable [Content_Types].xml
  overlapping_entries,  ///< entries whose data overlap or lie outside the file (a ZIP bomb)
  expansion_ratio,   ///< more expanded in all than kMaxTotalRatio times the file's size (and kTotalRatioFloor)
  no_main_part,      ///< no officeDocument relationship in the package relationships
  main_part_missing, ///< the officeDocument relationship leads to no part
};

/// The English text of an open error, for the message shown to the user.
std::u16string OpenErrorMessage(OpenError error);

/// Something of the package that was left out while it opened; the rest of it opened.
struct Warning {
  enum class Kind { bad_part_name, duplicate_part, part_too_large, damaged_part, bad_relationship,
                    bad_relationships_part };
  Kind kind;
  std::u16string where;    ///< the ZIP entry or part name concerned
  std::u16string message;  ///< English text for the user
};

inline constexpr std::uint64_t kMaxEntries = 100'000;
inline constexpr std::uint64_t kMaxTotalSize = 4ull << 30;
inline constexpr std::uint64_t kMaxPartSize = 512ull << 20;
inline constexpr std::uint64_t kRatioFloor = 1ull << 20;
inline constexpr std::uint64_t kMaxRatio = 1000;
/// The entries may declare at most kTotalRatioFloor + kMaxTotalRatio * (the file's size) in all.
inline constexpr std::uint64_t kTotalRatioFloor = 64ull << 20;
inline constexpr std::uint64_t kMaxTotalRatio = 256;

/// The status of a commit that found the file the package was read from changed on disk since it
/// was opened (its parts that were not read yet cannot be copied from it).
inline constexpr HRESULT kSourceChanged = HRESULT_FROM_WIN32(1006);  // ERROR_FILE_INVALID

enum class OpenMode { read, create };

class Package : public Counted {
public:
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

  /// Whether the package opened (always true for a created one).
  bool valid() const { return error_ == OpenError::none; }
  OpenError open_error() const { return error_; }
  std::u16string error_message() const { return OpenErrorMessage(error_); }
  /// What was left out while opening, and parts found damaged when they were first read.
  const std::vector<Warning>& warnings() const;
  /// The bytes inflated from the file so far (the content types, the relationships and the parts
  /// asked for).
  std::uint64_t bytes_inflated() const;
  const std::filesystem::path& path() const { return path_; }

  /// The parts in file order, then in order of creation.
  const std::vector<Part*>& parts() const { return order_; }
  /// The part of a name (compared without regard to case), or null.
  Part* part(const URI& name) const;
  /// Creates an empty part; null when the name is not a valid part name or is already taken.
  Part* create_part(const URI& name, const URI& content_type);
  /// Registers the content type of every part of an extension that has none of its own.
  void add_default_content_type(std::u16string_view extension, const URI& content_type);
  /// The registered default for an extension; empty when none.
  URI default_content_type(std::u16string_view extension) const;

  Relationships& relationships() { return rels_; }
  const Relationships& relationships() const { return rels_; }

  /// Writes the package to its path: into a temporary file in the same folder, renamed over the
  /// path only when everything was written. True on success; status() tells why otherwise.
  bool commit();
  /// The status of the last commit: 0, or a failure code (STG_E_MEDIUMFULL for a full disk,
  /// kSourceChanged when the file read changed under the package).
  HRESULT status() const { return status_; }
  /// The English text of status(), for the message shown to the user; empty on success.
  std::u16string status_message() const;

private:
  friend vlo::smart_pointer<Package> zip_package(const std::filesystem::path&, OpenMode);
  friend class Relationships;
  explicit Package(std::filesystem::path path) : path_(std::move(path)), rels_(this, nullptr) {}
  Part* add_part(URI name, URI content_type, bool override_type);
  void open();
  void warn(Warning::Kind kind, std::u16string where, std::u16string message);

  std::filesystem::path path_;
  OpenError error_ = OpenError::none;
  mutable std::vector<Warning> warnings_;
  std::shared_ptr<io::Source> source_;  // the file read, kept open while the package lives
  std::vector<std::unique_ptr<Part>> parts_;
  std::vector<Part*> order_;
  std::unordered_map<std::u16string, Part*> by_key_;
  struct Default {
    std::u16string extension;
    URI content_type;
  };
  std::vector<Default> defaults_;
  Relationships rels_;
  HRESULT status_ = S_OK;
};

/// Opens the package at a path for reading, or creates an empty one to be written there by commit.
/// Check valid() after reading.
vlo::smart_pointer<Package> zip_package(const std::filesystem::path& path, OpenMode mode = OpenMode::read);

}  // namespace opc
