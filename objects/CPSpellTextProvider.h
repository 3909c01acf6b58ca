#pragma once
// The document's side of a spelling check: the text provider that walks the slides of the current
// collection from the current slide on (wrapping round to the slide before it), the top-level objects
// of each slide in drawing order and the words of each text body in order, hands the speller one word
// at a time, shows the word being checked and writes the speller's corrections back into the text.
//
// Between calls it keeps only positions and an object id, so edits made between two calls are seen by
// the next one.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/spell/SpellProviders.h"

class CPDoc;
class CPSlide;
class CPSlideObject;
class CPText;
class CSpeller;
namespace text_ops {
struct CPSpellWord;
class CPSpellWordList;
}  // namespace text_ops

class CPSpellTextProvider : public CSpellTextProviderBase {
public:
  /// A new provider for the document (not owned); null without a document. The speller releases it.
  static CPSpellTextProvider* Create(CPDoc* document);

  /// Clears the object selection and finds the first object with words from the current slide on;
  /// false when there is none, no current slide or no slide at all.
  bool Begin() override;
  /// Makes the slide where the check started the only selected slide again.
  bool ReturnToStart() override;
  /// The next non-empty word with the global spelling language; kNoMoreWords at the end.
  std::int32_t GetNextWord(SpellItem& item) override;
  /// Replaces the current word by the record's text (one undo step) and posts hint 0x10004.
  bool ReplaceWord(const SpellReplacement& replacement) override;
  /// Replaces the current word in every text body of the current collection, one undo step per body.
  void ReplaceAll(const SpellReplacement& replacement) override;
  /// Deletes the current word with the character after it (the last word of a text: the character
  /// before it; a text's only word: the character after it, when there is one).
  bool DeleteWord() override;
  /// Deletes the provider.
  void Release() override;

  /// Makes the checked word visible: its slide becomes the selected slide, its object starts text
  /// editing (hint 4) and the word is selected.
  void ShowCurrentWord();

  /// The speller's number for a word's Windows language id (the language table); the words go out
  /// with the global spelling language in its place.
  static std::int32_t LanguageNumber(std::int32_t langId);

  std::uint32_t SlidePosition() const { return slidePosition_; }
  std::uint32_t StartPosition() const { return startPosition_; }
  std::int32_t WordIndex() const { return wordIndex_; }
  std::int32_t ObjectId() const { return objectId_; }
  /// The object being checked (no reference added), null when it is gone.
  CPSlideObject* CurrentObject() const;

private:
  explicit CPSpellTextProvider(CPDoc* document);
  ~CPSpellTextProvider() override;

  CPSlide* SlideAt(std::uint32_t position) const;
  std::int32_t SlideCount() const;
  /// The first checkable object of the slide becomes current.
  bool FindTextObject(CPSlide* slide);
  /// The next checkable object after the current one, on this slide or the following ones.
  bool NextObject();
  bool IsCheckable(CPSlideObject* object);
  /// The word list of a body, kept while it stays the body being checked.
  text_ops::CPSpellWordList& WordsOf(CPText& body);
  /// The current word, null when the index is outside the current body's list.
  const text_ops::CPSpellWord* CurrentWord(CPText*& body);

  CPDoc* document_;
  std::uint32_t slidePosition_ = 0;
  std::uint32_t startPosition_ = 0;
  std::int32_t wordIndex_ = 0;
  std::int32_t objectId_ = 0;
  /// The language the table gave the last word (kept; the item carries the global one).
  std::int32_t wordLanguage_ = 0;
  /// The copy of the word handed to the speller, valid until the next call.
  std::u16string word_;
  CPText* listBody_ = nullptr;  // holds a reference while the list below is kept
  std::unique_ptr<text_ops::CPSpellWordList> list_;
};

/// Makes the speller the application's: the global settings talk to it, and a document that closes
/// ends its running check. Start-up calls it once.
void InstallSpellingEngine(CSpeller& speller);
