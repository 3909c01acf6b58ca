#pragma once
// The package templates of the writer, resources of type "OOXML" (registered under their names).
#include <cstddef>
#include <span>

namespace msoxie {

/// Registers "TABLESTYLES", "NOTESMASTER" and "NOTESTHEME"; safe to call again.
void RegisterPackageResources();
/// The bytes of "TABLESTYLES": the table-style part every saved package gets.
std::span<const std::byte> TableStylesResource();
/// The bytes of "NOTESMASTER": the notes master part a saved package gets when the document has a
/// notes master (six placeholders, the identity colour map and the notes text style).
std::span<const std::byte> NotesMasterResource();
/// The bytes of "NOTESTHEME": the theme part of that notes master.
std::span<const std::byte> NotesThemeResource();

}  // namespace msoxie
