#pragma once
// Names inside a package: part names, content types and relationship types all travel as a URI.
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace opc {

/// A file name split for its extension: `full` is the whole name, `ext` what follows the last dot.
class FileName {
public:
  FileName() = default;
  explicit FileName(std::u16string name) : full_(std::move(name)) {}

  const std::u16string& full() const { return full_; }
  /// The extension without the dot; empty when the name has no dot.
  std::u16string ext() const;

private:
  std::u16string full_;
};

/// A URI as text. Equality and ordering compare the text exactly, so a URI can key a map; the
/// package compares part names without regard to case on its own.
class URI {
public:
  URI() = default;
  URI(std::u16string text) : text_(std::move(text)) {}  // NOLINT: built from text everywhere
  URI(const char16_t* text) : text_(text ? text : u"") {}  // NOLINT

  const std::u16string& str() const { return text_; }
  bool empty() const { return text_.empty(); }
  /// The text of the last segment ("slide3.xml" of "/ppt/slides/slide3.xml").
  std::u16string last() const;
  FileName fname() const { return FileName(last()); }

  friend bool operator==(const URI&, const URI&) = default;
  friend std::strong_ordering operator<=>(const URI& a, const URI& b) { return a.text_ <=> b.text_; }

private:
  std::u16string text_;
};

/// Why a relationship target or a ZIP entry name does not name a part of the package.
enum class NameError {
  none,
  empty,
  leaves_package,   ///< ".." climbs above the package root
  absolute_path,    ///< a file path, a network path or a URL where a part name belongs
  bad_character,    ///< NUL or another control character
  bad_segment,      ///< an empty, "." or ".." segment left in a part name
};

/// Resolves a relationship target against the name of its source part ("/" for the package):
/// relative targets start in the source part's folder, "." and ".." are applied, percent escapes
/// are decoded (unless told not to). Gives the absolute part name, or the reason there is none.
std::u16string ResolveTarget(std::u16string_view source_part, std::u16string_view target, NameError* error,
                             bool decode_escapes = true);

/// Checks an absolute part name ("/ppt/slides/slide1.xml").
NameError CheckPartName(std::u16string_view name);

/// The target text that leads from the source part's folder to the target part name.
std::u16string RelativeTarget(std::u16string_view source_part, std::u16string_view target_part);

/// The key under which part names compare (OPC compares them without regard to case).
std::u16string PartNameKey(std::u16string_view name);

}  // namespace opc
