/*
 * Drives a spelling check over the current slides and writes corrections back into the text. The
 * place in the check is slidePosition_, objectId_ and wordIndex_, and the word operations look up
 * the object, its body and the word again from these. Begin must run first: it finds the first
 * object with words, after which GetNextWord steps the index and calls NextObject when a body runs
 * out. ReplaceWord, ReplaceAll, DeleteWord and ShowCurrentWord act on the word where GetNextWord
 * stopped. The last part connects the application's speller with the global settings and the
 * end-of-check hook.
 */
#include "objects/CPSpellTextProvider.h"

#include <new>

#include "document/CPDoc.h"
#include "document/CPGlobalSettings.h"
#include "document/CPSelection.h"
#include "document/CPSlide.h"
#include "document/IPAppServices.h"
#include "objects/CPSlideObject.h"
#include "platform/spell/Languages.h"
#include "platform/spell/Speller.h"
#include "text/CPText.h"
#include "text/CPTextOperations.h"

namespace {

constexpr std::uint32_t kHintObjectChanged = 0x10004;
constexpr std::uint32_t kHintEditObjectText = 4;
constexpr std::uint32_t kWithHint = 0xF0000000;
constexpr std::uint32_t kReplaceWithHint = 0xF0000004;

// Null covers both a missing object and one whose text is not a CPText, so callers need a single
// test.
CPText* BodyOf(CPSlideObject* o) { return o ? dynamic_cast<CPText*>(o->GetText()) : nullptr; }

}  // namespace

CPSpellTextProvider* CPSpellTextProvider::Create(CPDoc* document) {
  if (!document) return nullptr;
  return new (std::nothrow) CPSpellTextProvider(document);
}

CPSpellTextProvider::CPSpellTextProvider(CPDoc* document) : document_(document) {}

CPSpellTextProvider::~CPSpellTextProvider() {
  // The word list goes before the reference, because it was built on the body which that reference
  // holds.
  list_.reset();
  if (listBody_) listBody_->Release();
}

void CPSpellTextProvider::Release() { delete this; }

std::int32_t CPSpellTextProvider::LanguageNumber(std::int32_t langId) { return spell::LanguageFromLangId(langId); }

std::int32_t CPSpellTextProvider::SlideCount() const { return document_->Current().GetCount(); }

CPSlide* CPSpellTextProvider::SlideAt(std::uint32_t position) const {
  return document_->Current().GetAt(static_cast<std::int32_t>(position)).get();
}

text_ops::CPSpellWordList& CPSpellTextProvider::WordsOf(CPText& body) {
  // The cached list is reused only for the same body. The reference held on that body keeps its
  // address from passing to another one, so comparing pointers is enough.
  if (listBody_ != &body || !list_) {
    list_.reset();
    if (listBody_) listBody_->Release();
    body.AddRef();
    listBody_ = &body;
    list_ = std::make_unique<text_ops::CPSpellWordList>(body);
  }
  return *list_;
}

// Testing a candidate can move the cached list to its body, so a list reference obtained from
// WordsOf earlier must not be used after this call.
bool CPSpellTextProvider::IsCheckable(CPSlideObject* o) {
  if (!o || o->IsGroup() || !o->TextContent()) return false;
  CPText* body = BodyOf(o);
  return body && body->HasText() && WordsOf(*body).GetWordCount() > 0;
}

CPSlideObject* CPSpellTextProvider::CurrentObject() const {
  CPSlide* slide = SlideAt(slidePosition_);
  return slide ? slide->GetObjectById(objectId_) : nullptr;
}

bool CPSpellTextProvider::FindTextObject(CPSlide* slide) {
  if (!slide) return false;
  CPDrawingGroupIterator it;
  slide->GetDrawingIterator(it);
  for (; !it.IsDone(); it.Next()) {
    CPSlideObject* o = it.GetCurrentObject();
    if (IsCheckable(o)) {
      objectId_ = o->GetClientId();
      return true;
    }
  }
  return false;
}

// Finds the current object by its id in drawing order and goes on with the objects behind it. When
// the id is no longer on the slide, the first loop runs to the end and the search moves to the
// next slide.
bool CPSpellTextProvider::NextObject() {
  const std::int32_t count = SlideCount();
  if (count <= 0) return false;
  if (CPSlide* slide = SlideAt(slidePosition_)) {
    CPDrawingGroupIterator it;
    slide->GetDrawingIterator(it);
    for (; !it.IsDone(); it.Next()) {
      CPSlideObject* o = it.GetCurrentObject();
      if (o && o->GetClientId() == objectId_) break;
    }
    if (!it.IsDone()) {
      for (it.Next(); !it.IsDone(); it.Next()) {
        CPSlideObject* o = it.GetCurrentObject();
        if (IsCheckable(o)) {
          objectId_ = o->GetClientId();
          return true;
        }
      }
    }
  }
  for (;;) {
    slidePosition_ = (slidePosition_ + 1) % static_cast<std::uint32_t>(count);
    // Coming back to the start slide ends the search. With 5 slides and start 3 the order is 3, 4,
    // 0, 1, 2, and the next step gives 3 and returns false. The modulo keeps this stop reachable
    // when the collection has shrunk: start 4 with 3 slides left counts as 1.
    if (slidePosition_ == startPosition_ % static_cast<std::uint32_t>(count)) return false;
    if (FindTextObject(SlideAt(slidePosition_))) return true;
  }
}

bool CPSpellTextProvider::Begin() {
  // GetNextWord increments before it reads, so -1 makes its first call look at index 0.
  wordIndex_ = -1;
  CPSelection* selection = document_->GetSelection();
  if (!selection) return false;
  selection->ClearObjectSelection(kWithHint);
  CPSlide* slide = selection->GetCurrentSlide();
  const std::int32_t count = SlideCount();
  if (!slide || count <= 0) return false;
  const std::int32_t position = slide->GetPosition();
  if (position < 0 || position >= count) return false;
  slidePosition_ = startPosition_ = static_cast<std::uint32_t>(position);
  for (;;) {
    // The start slide itself is searched first; false comes only after each slide has been tried
    // once.
    if (FindTextObject(SlideAt(slidePosition_))) return true;
    slidePosition_ = (slidePosition_ + 1) % static_cast<std::uint32_t>(count);
    if (slidePosition_ == startPosition_) return false;
  }
}

bool CPSpellTextProvider::ReturnToStart() {
  CPSlide* start = SlideCount() > 0 ? SlideAt(startPosition_) : nullptr;
  CPSelection* selection = document_->GetSelection();
  if (!start || !selection) return false;
  selection->ClearObjectSelection(kWithHint);
  selection->SelectSlide(start, kReplaceWithHint);
  return true;
}

std::int32_t CPSpellTextProvider::GetNextWord(SpellItem& item) {
  item = {};
  for (;;) {
    ++wordIndex_;
    CPText* body = BodyOf(CurrentObject());
    if (!body || !body->HasText()) return spell_result::kNoMoreWords;
    // The body is used up. NextObject accepts only a body with at least one word, so index 0
    // exists in the new one, and the body is fetched again because objectId_ has changed.
    if (wordIndex_ >= WordsOf(*body).GetWordCount()) {
      if (!NextObject()) return spell_result::kNoMoreWords;
      wordIndex_ = 0;
      body = BodyOf(CurrentObject());
      if (!body) return spell_result::kNoMoreWords;
    }
    // Fetched after the possible NextObject call, which replaces the cached list.
    text_ops::CPSpellWordList& words = WordsOf(*body);
    if (wordIndex_ < 0 || wordIndex_ >= words.GetWordCount()) return spell_result::kNoMoreWords;
    const text_ops::CPSpellWord& w = words.GetWord(wordIndex_);
    // Empty words go by; the speller is given a copy that stays valid until the next call, whatever
    // the text does in between.
    if (w.word.empty()) continue;
    word_ = w.word;
    wordLanguage_ = LanguageNumber(w.language);
    item.word = word_.c_str();
    item.language = GlobalSettings().GetSpellLanguage();
    return spell_result::kWord;
  }
}

// The result points into the cached list, so a caller that edits the text first copies the offsets
// or the word it needs.
const text_ops::CPSpellWord* CPSpellTextProvider::CurrentWord(CPText*& body) {
  body = BodyOf(CurrentObject());
  if (!body) return nullptr;
  text_ops::CPSpellWordList& words = WordsOf(*body);
  if (wordIndex_ < 0 || wordIndex_ >= words.GetWordCount()) return nullptr;
  return &words.GetWord(wordIndex_);
}

bool CPSpellTextProvider::ReplaceWord(const SpellReplacement& replacement) {
  CPSlideObject* o = CurrentObject();
  if (!o) return false;
  // Comes before the word lookup, so that the offsets are read after editing in place has been
  // ended.
  o->Deactivate();
  CPText* body = nullptr;
  const text_ops::CPSpellWord* w = CurrentWord(body);
  if (!w) return false;
  const std::int32_t start = w->start, end = w->end;
  // A null text becomes an empty view, which removes the word alone. The index stays, so the next
  // GetNextWord goes on with the one after it.
  body->ReplaceRange(start, end, replacement.text ? std::u16string_view(replacement.text) : std::u16string_view());
  document_->NotifyObservers(kHintObjectChanged, reinterpret_cast<std::uintptr_t>(o));
  return true;
}

void CPSpellTextProvider::ReplaceAll(const SpellReplacement& replacement) {
  CPSlideObject* current = CurrentObject();
  if (!current) return;
  current->Deactivate();
  CPText* body = nullptr;
  const text_ops::CPSpellWord* w = CurrentWord(body);
  if (!w) return;
  // A copy, because the edits below may change the list entry that w points to.
  const std::u16string word = w->word;
  const std::u16string_view with = replacement.text ? std::u16string_view(replacement.text) : std::u16string_view();
  CPSlideIterator* slides = document_->GetCurrentIterator();
  if (!slides) return;
  for (; !slides->IsDone(); slides->Next()) {
    CPRef<CPSlide> slide = slides->Current();
    if (!slide) continue;
    CPDrawingGroupIterator it;
    slide->GetDrawingIterator(it);
    for (; !it.IsDone(); it.Next()) {
      CPSlideObject* o = it.GetCurrentObject();
      if (!o || o->IsGroup()) continue;
      CPText* text = BodyOf(o);
      if (!text || !text->HasText()) continue;
      // Only a body that holds the word gets an undo step.
      bool holds = false;
      // Uses a list of its own for each body, so the cached list stays with the body being
      // checked.
      for (const text_ops::CPSpellWord& each : text_ops::BuildWordList(*text))
        if (each.word == word) {
          holds = true;
          break;
        }
      if (!holds) continue;
      text_ops::ReplaceAllWords(*text, word, with);
      document_->NotifyObservers(kHintObjectChanged, reinterpret_cast<std::uintptr_t>(o));
    }
  }
  // The iterator is released once, after the loop; a new early return inside the loop would have
  // to release it too.
  slides->Release();
}

bool CPSpellTextProvider::DeleteWord() {
  CPSlideObject* o = CurrentObject();
  if (!o) return false;
  o->Deactivate();
  CPText* body = nullptr;
  const text_ops::CPSpellWord* w = CurrentWord(body);
  if (!w) return false;
  const bool last = wordIndex_ == WordsOf(*body).GetWordCount() - 1;
  std::int32_t start = w->start, end = w->end;
  // With words at 0 to 3 and 4 to 7, deleting the first removes 0 to 4 and deleting the second
  // removes 3 to 7, so one neighbouring character goes with the word either way.
  if (!last) {
    end += 1;  // the word and the character after it
  } else if (start > 0) {
    start -= 1;  // the character before it and the word
  } else if (end + 1 < body->GetLength()) {
    end += 1;  // the text's only word at its start: the character after it, when there is one
  }
  body->ReplaceRange(start, end, std::u16string_view());
  document_->NotifyObservers(kHintObjectChanged, reinterpret_cast<std::uintptr_t>(o));
  // Offsets the increment at the top of GetNextWord: after deleting index 2 this leaves 1, and the
  // next call looks at index 2 again.
  --wordIndex_;
  return true;
}

void CPSpellTextProvider::ShowCurrentWord() {
  CPSlide* slide = SlideAt(slidePosition_);
  if (!slide) return;
  if (CPSelection* selection = document_->GetSelection()) {
    CPSlide* shown = selection->GetCurrentSlide();
    // Compared by position, so a slide that is already shown is not selected a second time.
    if (!shown || shown->GetPosition() != static_cast<std::int32_t>(slidePosition_))
      selection->SelectSlide(slide, kReplaceWithHint);
  }
  CPSlideObject* o = CurrentObject();
  if (!o) return;
  if (!o->IsInPlaceActive()) document_->NotifyObservers(kHintEditObjectText, reinterpret_cast<std::uintptr_t>(o));
  CPText* body = nullptr;
  if (const text_ops::CPSpellWord* w = CurrentWord(body)) o->SelectTextRange(w->start, w->end);
}

// ---- the application's speller ----

namespace {

CSpeller* g_speller = nullptr;

// Does nothing unless a check is running. The provider is detached first, so endSpell runs without
// one.
void EndRunningCheck() {
  if (g_speller && g_speller->isInSpell()) {
    g_speller->setTextProvider(nullptr);
    g_speller->endSpell();
  }
}

}  // namespace

// The speller is kept by address and not owned, so it must outlive every later use of the hook.
void InstallSpellingEngine(CSpeller& speller) {
  g_speller = &speller;
  CPGlobalSettings& settings = GlobalSettings();
  settings.SetSpeller(&speller);
  // A language of 0 in the settings counts as not set and gives way to the speller's default.
  speller.setPrimarySpellLanguage(settings.GetLanguage() != 0 ? settings.GetLanguage() : speller.GetDefaultLang());
  speller.setUseUserDictionary(!settings.GetUseOnlyMainDictionary());
  speller.setUserDictionaryName(settings.GetUserDictionary().empty() ? CPGlobalSettings::DefaultUserDictionary()
                                                                     : settings.GetUserDictionary());
  app_services::SetEndSpellingCheckHook(&EndRunningCheck);
}
