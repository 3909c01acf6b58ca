#pragma once
// The rules of single line spacing that a story layout follows.

namespace textsvc::layout {

/// What single line spacing is. Lines with raised or lowered runs grow by what those reach beyond
/// the line's fonts in every rule; the baseline stands the line's descent above its bottom.
enum class LineHeight {
  kFontExtent,   ///< the largest ascent + descent of the line's fonts (the rich edit engine's rule)
  kWithLineGap,  ///< the same with the largest line gap above the text, as word processors set it
  kFontSize,     ///< 1.2 times the largest font size, whatever the font: as presentation programs set
                 ///< slide text (a 10-point line is 12 points high in Carlito and Liberation Sans alike);
                 ///< slide text also takes no space before its first paragraph nor after its last
};

}  // namespace textsvc::layout
