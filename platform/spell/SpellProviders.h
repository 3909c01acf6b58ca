#pragma once
// The two faces through which the speller meets its callers: the text provider, which hands it the
// words one at a time and writes its corrections back, and the user-interface provider, which shows a
// wrong word and ends the check on the screen. No Qt here: the model implements the text provider.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/HResult.h"

/// One word handed to the speller: its zero-terminated characters (the provider's; valid until its next
/// call) and the speller's language number (1 to 20; 0 for the speller's primary language).
struct SpellItem {
  const char16_t* word = nullptr;
  std::int32_t language = 0;
};

/// The record of a replacement: its first field points to the new, zero-terminated text.
struct SpellReplacement {
  const char16_t* text = nullptr;
};

/// What a text provider answers from GetNextWord.
namespace spell_result {
constexpr std::int32_t kWord = 0;
constexpr std::int32_t kNoMoreWords = 1;
}  // namespace spell_result

/// The text provider. The speller calls these in a check: Begin once, then GetNextWord until it
/// answers kNoMoreWords (with ReplaceWord, ReplaceAll or DeleteWord after a wrong word, as the user
/// chooses), ReturnToStart at the end, and Release when it lets go of the provider.
class CSpellTextProviderBase {
public:
  virtual bool Begin() = 0;
  virtual bool ReturnToStart() = 0;
  /// kWord with `item` set, or kNoMoreWords.
  virtual std::int32_t GetNextWord(SpellItem& item) = 0;
  /// The sentence around the current word and the word's place in it; E_NOTIMPL for a provider that
  /// does not tell (the pane then shows the word alone).
  virtual HRESULT GetWordContext(std::u16string& sentence, std::int32_t& start, std::int32_t& length) {
    return E_NOTIMPL;
  }
  virtual bool ReplaceWord(const SpellReplacement& replacement) = 0;
  /// Replaces the current word wherever it occurs in the provider's texts.
  virtual void ReplaceAll(const SpellReplacement& replacement) = 0;
  virtual bool DeleteWord() = 0;
  /// Reserved; providers answer 0.
  virtual std::int32_t Reserved() { return 0; }
  /// The speller is done with the provider: it deletes itself.
  virtual void Release() = 0;

protected:
  virtual ~CSpellTextProviderBase() = default;
};

/// A word the speller found wrong, as the user interface shows it.
struct SpellWrongWord {
  std::u16string word;
  std::vector<std::u16string> suggestions;
  std::int32_t language = 0;
  /// The sentence and the word's place in it, when the text provider tells (else empty, -1).
  std::u16string sentence;
  std::int32_t start = -1;
  std::int32_t length = 0;
};

/// The user-interface provider. After onWrongWord the speller waits for one of its choices (CSpeller's
/// Ignore, IgnoreAll, Change, ChangeAll, Delete, AddToDictionary); endSpell comes when the check ends,
/// by itself or because it was ended.
class CSpellUIProviderBase {
public:
  virtual void onWrongWord(const SpellWrongWord& wrong) = 0;
  virtual void endSpell() = 0;

protected:
  virtual ~CSpellUIProviderBase() = default;
};
