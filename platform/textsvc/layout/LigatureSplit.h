#pragma once
// Glyph runs for documents whose text is read back from the glyphs (PDF). A PDF names the text of
// each glyph through the font's character map; a ligature glyph (the "fi" or "ti" of many faces) has
// no character of its own, so readers lose the letters it stands for. For such targets each ligature
// glyph without a character is replaced by the glyphs it was formed from (read from the font's
// glyph substitution table), placed one after the other from the ligature's position with their own
// advances. Right-to-left runs are left as they are.
#include <QGlyphRun>

class QPainter;

namespace textsvc::layout {

/// True when the painter writes a document whose text is taken from its glyphs (the PDF engine).
bool KeepsTextOfGlyphs(const QPainter& painter);

/// The run with its ligature glyphs that have no character replaced by their components; the run
/// itself when it holds none.
QGlyphRun SplitLigatures(const QGlyphRun& run);

}  // namespace textsvc::layout
