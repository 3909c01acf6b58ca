#pragma once
// Resources by numeric id: the string table of the user-interface language (compiled in from
// resources/strings/<language>.tsv), and named byte resources registered by the components.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace base {

/// The text of string `id`, or nothing when the table has no such id ("absent").
std::optional<std::u16string> LoadString(std::uint32_t id);
/// The text of string `id`, or an empty string when absent.
std::u16string LoadStringOrEmpty(std::uint32_t id);

/// Parses a string table in the tsv form; malformed lines are skipped (and reported through errors).
/// Used by the built-in table and by tests.
class StringTable {
public:
  static StringTable Parse(std::string_view tsv, std::string* errors = nullptr);
  std::optional<std::u16string> Find(std::uint32_t id) const;
  std::size_t Size() const;
  StringTable();
  StringTable(StringTable&&) noexcept;
  StringTable& operator=(StringTable&&) noexcept;
  ~StringTable();

private:
  struct Impl;
  Impl* impl_;
};

/// Named byte resources ("OOXML"/"NOTESMASTER", "SCRIPTS"/"SHAPES" ...). Components register their
/// embedded files from their Register...() function; names compare exactly.
void RegisterNamedResource(std::string_view type, std::string_view name, std::span<const std::byte> bytes);
std::optional<std::span<const std::byte>> FindNamedResource(std::string_view type, std::string_view name);

}  // namespace base
