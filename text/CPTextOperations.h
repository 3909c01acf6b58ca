#pragma once
// Operations on a whole text body or a range of it, with undo: the case changes, the font-size steps,
// the spelling word list with its replacements, and the field text the document fills in.
// Positions count UTF-16 units.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CPText;

namespace text_ops {

/// Case changes of the characters start to end inclusive (-1: to the end); one undo step each.
/// Letters and their cases are Unicode's.
bool ToLowerCase(CPText& text, std::int32_t start, std::int32_t end);
bool ToUpperCase(CPText& text, std::int32_t start, std::int32_t end);
/// Lower case becomes upper, every other letter lower.
bool ToggleCase(CPText& text, std::int32_t start, std::int32_t end);
/// A letter at the start or right after a word separator becomes upper case, every other lower.
bool CapitalizeWords(CPText& text, std::int32_t start, std::int32_t end);
/// The first letter of each sentence upper case, the other upper-case letters lower.
bool ToSentenceCase(CPText& text, std::int32_t start, std::int32_t end);

/// The size of a step from `size` (the document's font-size steps).
using FontSizeStep = std::int32_t (*)(std::uint16_t size);
/// Steps the size of the characters [start, end) (-1: to the end), runs without a size taking
/// `defaultSize` first; sizes stay within 1 and the largest the runs hold. Splits the runs at the
/// range; false (nothing changed) when the range cannot be split. One undo step for all runs.
bool StepFontSize(CPText& text, std::int32_t start, std::int32_t end, std::uint16_t defaultSize, FontSizeStep step);
bool GrowFontSize(CPText& text, std::int32_t start, std::int32_t end, std::uint16_t defaultSize);
bool ShrinkFontSize(CPText& text, std::int32_t start, std::int32_t end, std::uint16_t defaultSize);

/// One word of the spelling list: start and end (inclusive), language id, the word.
struct CPSpellWord {
  std::int32_t start = 0;
  std::int32_t end = 0;
  std::int32_t language = 0;
  std::u16string word;
  friend bool operator==(const CPSpellWord&, const CPSpellWord&) = default;
};

/// Separators of words: white space, punctuation other than the apostrophe, and LF.
bool IsWordBreakChar(char16_t c);
/// The words of the text in order; a language run starting inside a word cuts it there and the
/// character at the cut belongs to no word.
std::vector<CPSpellWord> BuildWordList(const CPText& text);

/// The word list of one body, rebuilt whenever the text or its language runs changed.
class CPSpellWordList {
public:
  explicit CPSpellWordList(const CPText& text) : text_(text) {}
  std::int32_t GetWordCount();
  /// Entry i; i must be below the count.
  const CPSpellWord& GetWord(std::int32_t i);

private:
  void Refresh();
  const CPText& text_;
  std::vector<CPSpellWord> words_;
  std::u16string builtText_;
  std::vector<std::int32_t> builtLanguageRuns_;
  bool built_ = false;
};

/// Replaces every occurrence of `word` in the word list (exact comparison) by `replacement`; each
/// replacement looks at the list rebuilt after the previous one. One undo step.
bool ReplaceAllWords(CPText& text, std::u16string_view word, std::u16string_view replacement);

/// Puts `value` (a single space when empty) in place of the character at the body's field position,
/// without undo; nothing without a field position or beyond the text.
void InsertFieldText(CPText& text, std::u16string_view value);

}  // namespace text_ops
