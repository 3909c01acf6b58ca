#pragma once
// Resources by numeric id: the string table of the user-interface language (compiled in from
// resources/strings/<language>.tsv), and named byte resources registered by the components.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Geometry.h"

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

/// Menus, accelerator tables, cursors and images by numeric id. The user-interface layer registers
/// them at start-up (from code or its Qt resources); a lookup of an id nobody registered answers
/// absent, like a missing string.
struct MenuItem {
  std::uint32_t command = 0;  // 0 for a separator or a sub-menu
  std::u16string text;
  std::vector<MenuItem> items;  // a sub-menu when not empty
  bool separator = false;
};
/// A menu bar; the program pops up its first sub-menu (items[0].items).
struct MenuResource {
  std::vector<MenuItem> items;
};

enum AcceleratorModifier : std::uint32_t { kAccelShift = 1, kAccelControl = 2, kAccelAlt = 4 };
/// One shortcut: a virtual-key code (as the tables of the program give them: 0x74 is F5), modifiers,
/// and the command it sends.
struct Accelerator {
  std::uint32_t key = 0;
  std::uint32_t modifiers = 0;
  std::uint32_t command = 0;
};

enum class ImageKind { Cursor, Bitmap, Icon };
/// An encoded picture (PNG and the like) and, for a cursor, its hot spot.
struct ImageResource {
  std::span<const std::byte> bytes;
  Point hotspot;
};

void RegisterMenu(std::uint32_t id, MenuResource menu);
std::optional<MenuResource> FindMenu(std::uint32_t id);
void RegisterAccelerators(std::uint32_t id, std::vector<Accelerator> table);
std::optional<std::vector<Accelerator>> FindAccelerators(std::uint32_t id);
void RegisterImage(ImageKind kind, std::uint32_t id, ImageResource image);
std::optional<ImageResource> FindImage(ImageKind kind, std::uint32_t id);

}  // namespace base
