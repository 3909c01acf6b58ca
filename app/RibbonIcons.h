#pragma once
// The program's icons for its bars: drawn from resources/icons/icons.txt (a shape, a colour and a
// glyph per icon id), the transition pictures of the transition gallery, and the shapes gallery's
// pictures drawn from each shape's own geometry.
#include <QIcon>
#include <QPixmap>

#include <cstdint>
#include <string_view>

namespace ribbon_icons {

/// The picture of an icon id at `size` pixels; null when the table has no such id.
QPixmap Draw(std::uint32_t iconId, int size);
/// Whether the icon table describes `iconId`.
bool Has(std::uint32_t iconId);
/// The picture of a transition command (40402 to 40460) at `size` pixels.
QPixmap DrawTransition(std::uint32_t command, int size);
/// Parses a table in the text form (for tests); answers the number of ids read, -1 on a bad line.
int ParseTable(std::string_view text);

}  // namespace ribbon_icons
