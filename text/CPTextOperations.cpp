/*
 * The case changes and font-size steps work out the new text or character runs on a copy and hand
 * it to the body in one call, which keeps each to one undo step. Word replacement edits the body
 * once per match and groups those edits under a marker record, while filling in a field runs with
 * recording suspended. The spelling list is a cache compared with the body at every access, so it
 * follows edits made between two calls. Case ranges include their end position; font-size ranges
 * stop before it.
 */
#include "text/CPTextOperations.h"

#include <algorithm>
#include <set>

#include "document/CPDoc.h"
#include "document/CPUndoCommandData.h"
#include "document/DrawingUtils.h"
#include "platform/base/Utf.h"
#include "text/CPText.h"
#include "text/IPTextOwner.h"

namespace text_ops {

namespace {

bool IsSentenceEnd(char16_t c) { return c == 0x0001 || c == u'.' || c == u'?' || c == u'!' || c == u'\r'; }

bool IsAsciiSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == 0x0B || c == 0x0C || c == u'\r'; }

// The plain apostrophe is left out, so capitalizing turns "don't" into "Don't" and not "Don'T".
constexpr std::u16string_view kWordSeparators =
    u"\u0001 \t\n-;,:+>< .?!\\/|~={}()[]`@#$%^&*\u201C\u2018\u00AB\u2019\u201D\u201A\u201E\r";

bool IsWordSeparator(char16_t c) { return kWordSeparators.find(c) != std::u16string_view::npos; }

CPDoc* DocumentOf(const CPText& text) { return text.GetOwner() ? text.GetOwner()->GetDocument() : nullptr; }

// Holds the document's undo recording off for a scope (a body without a document records nothing).
class UndoPause {
public:
  explicit UndoPause(CPDoc* doc) : doc_(doc) {
    if (doc_) doc_->SuspendUndo();
  }
  ~UndoPause() {
    if (doc_) doc_->ResumeUndo();
  }
  UndoPause(const UndoPause&) = delete;
  UndoPause& operator=(const UndoPause&) = delete;

private:
  CPDoc* doc_;
};

// An open marker record that groups the records of one operation; committed at the end of the scope.
class UndoGroup {
public:
  explicit UndoGroup(CPText& text) {
    if (CPDoc* doc = DocumentOf(text)) record_ = doc->AddUndoData(&text, nullptr, CPText::kUndoGroup, 1);
  }
  ~UndoGroup() {
    if (record_) record_->Commit();
  }
  UndoGroup(const UndoGroup&) = delete;
  UndoGroup& operator=(const UndoGroup&) = delete;

private:
  CPUndoCommandData* record_ = nullptr;
};

// Applies `change` (position, character) → character to the positions start to end inclusive.
template <typename Change>
bool ChangeCase(CPText& text, std::int32_t start, std::int32_t end, Change change) {
  std::u16string copy = text.GetText();
  const std::int32_t length = static_cast<std::int32_t>(copy.size());
  // With 5 characters, an end of -1 or 9 becomes 4; for an empty text the loop below does not run
  // at all.
  if (end == -1 || end >= length) end = length - 1;
  start = std::max(start, 0);
  bool changed = false;
  for (std::int32_t i = start; i <= end; ++i) {
    const char16_t c = change(copy, i);
    changed |= c != copy[static_cast<std::size_t>(i)];
    copy[static_cast<std::size_t>(i)] = c;
  }
  // Text that came out the same is not stored, so a call without effect adds no undo step; the
  // result is true either way.
  if (changed) text.SetTextFromString(copy);
  return true;
}

}  // namespace

bool ToLowerCase(CPText& text, std::int32_t start, std::int32_t end) {
  return ChangeCase(text, start, end, [](const std::u16string& t, std::int32_t i) {
    const char16_t c = t[static_cast<std::size_t>(i)];
    return base::IsUpper(c) ? base::ToLower(c) : c;
  });
}

bool ToUpperCase(CPText& text, std::int32_t start, std::int32_t end) {
  return ChangeCase(text, start, end, [](const std::u16string& t, std::int32_t i) {
    const char16_t c = t[static_cast<std::size_t>(i)];
    return base::IsLower(c) ? base::ToUpper(c) : c;
  });
}

bool ToggleCase(CPText& text, std::int32_t start, std::int32_t end) {
  return ChangeCase(text, start, end, [](const std::u16string& t, std::int32_t i) {
    const char16_t c = t[static_cast<std::size_t>(i)];
    if (!base::IsAlpha(c)) return c;
    return base::IsLower(c) ? base::ToUpper(c) : base::ToLower(c);
  });
}

bool CapitalizeWords(CPText& text, std::int32_t start, std::int32_t end) {
  return ChangeCase(text, start, end, [](const std::u16string& t, std::int32_t i) {
    const char16_t c = t[static_cast<std::size_t>(i)];
    if (!base::IsAlpha(c)) return c;
    const bool first = i == 0 || IsWordSeparator(t[static_cast<std::size_t>(i - 1)]);
    return first ? base::ToUpper(c) : base::ToLower(c);
  });
}

bool ToSentenceCase(CPText& text, std::int32_t start, std::int32_t end) {
  return ChangeCase(text, start, end, [](const std::u16string& t, std::int32_t i) {
    const char16_t c = t[static_cast<std::size_t>(i)];
    if (!base::IsAlpha(c)) return c;
    // Back to the previous sentence end over white space only; the start of the text counts only at 0.
    bool starts = i == 0;
    for (std::int32_t k = i - 1; k >= 0; --k) {
      const char16_t p = t[static_cast<std::size_t>(k)];
      // This test has to precede the white-space test, because a carriage return passes both:
      // taken as a space, it would let the search run on into the paragraph before. In "Hi. you"
      // the search from the y at 4 skips the space at 3 and stops at the full stop at 2, so the y
      // is raised.
      if (IsSentenceEnd(p)) {
        starts = true;
        break;
      }
      if (!IsAsciiSpace(p)) break;
    }
    if (starts && base::IsLower(c)) return base::ToUpper(c);
    if (!starts && base::IsUpper(c)) return base::ToLower(c);
    return c;
  });
}

bool StepFontSize(CPText& text, std::int32_t start, std::int32_t end, std::uint16_t defaultSize, FontSizeStep step) {
  const std::int32_t length = text.GetLength();
  if (end == -1 || end > length) end = length;
  const bool whole = start == 0 && end == length;
  // A size that leaves 1 .. 65535 stays where it is: the next step does not fit the run.
  auto stepped = [&](std::uint16_t size) {
    const std::int32_t next = step(size);
    // A step to 0 or less gives 1, while a step past 65535 keeps the old size, since narrowing it
    // to 16 bits would wrap it to a small one.
    return next < 1 ? std::uint16_t{1} : next > 0xFFFF ? size : static_cast<std::uint16_t>(next);
  };
  const CPCharRunList before = text.CharRuns();
  if (before.empty()) {
    CPCharRun run;
    run.start = 0;
    run.end = length;
    run.attr.mask = textattr::kCharSize;
    run.attr.size = stepped(defaultSize);
    text.AddCharRun(run);
    return true;
  }
  CPCharRunList runs;
  {
    // The split joins the one undo step below: it is made unrecorded and recorded with the sizes.
    UndoPause pause(DocumentOf(text));
    if (!whole && !text.SplitCharRunsAt(start, end)) return false;
    runs = text.CharRuns();
    // The body gets its old runs back while recording is still off. The recorded SetCharRuns below
    // then goes from the original runs straight to the split and resized ones, and one undo
    // removes both the split and the new sizes.
    text.SetCharRuns(before);
  }
  for (CPCharRun& r : runs) {
    // After the split no run crosses a range border, so testing for containment is enough. With
    // runs 0-5 and 5-10 and the range 3 to 7, the pieces are 0-3, 3-5, 5-7 and 7-10, and only the
    // middle two are stepped.
    if (!whole && !(start <= r.start && r.end <= end)) continue;
    if (!r.attr.Has(textattr::kCharSize)) {
      r.attr.mask |= textattr::kCharSize;
      r.attr.size = defaultSize;
    }
    r.attr.size = stepped(r.attr.size);
  }
  text.SetCharRuns(runs);
  return true;
}

bool GrowFontSize(CPText& text, std::int32_t start, std::int32_t end, std::uint16_t defaultSize) {
  return StepFontSize(text, start, end, defaultSize, &drawing_utils::GetNextFontSize);
}

bool ShrinkFontSize(CPText& text, std::int32_t start, std::int32_t end, std::uint16_t defaultSize) {
  return StepFontSize(text, start, end, defaultSize, &drawing_utils::GetPrevFontSize);
}

bool IsWordBreakChar(char16_t c) {
  // Tested first because the apostrophe is punctuation too, and "don't" has to stay one word for
  // the spelling list.
  if (c == u'\'') return false;
  return c == u'\n' || base::IsSpace(c) || base::IsPunct(c);
}

std::vector<CPSpellWord> BuildWordList(const CPText& text) {
  std::vector<CPSpellWord> words;
  std::set<std::int32_t> cuts;
  for (const CPLangRun& r : text.LangRuns()) cuts.insert(r.start);
  const std::u16string& t = text.GetText();
  const std::int32_t n = static_cast<std::int32_t>(t.size());
  CPSpellWord current;
  bool open = false;
  auto close = [&](std::int32_t last) {
    current.end = last;
    current.language = text.GetLanguageAt(current.start, current.end + 1);
    words.push_back(std::move(current));
    current = {};
    open = false;
  };
  for (std::int32_t i = 0; i < n; ++i) {
    const char16_t c = t[static_cast<std::size_t>(i)];
    const bool isBreak = IsWordBreakChar(c), isCut = cuts.count(i) != 0, last = i == n - 1;
    if (open && (isBreak || isCut || last)) {
      // Only a word that runs to the last character takes that character in; at a separator or a
      // language cut the word ends one position earlier. "ab cd" gives "ab" at 0 to 1, closed by
      // the space at 2, and "cd" at 3 to 4, closed by the end of the text.
      if (last && !isBreak && !isCut) {
        current.word += c;
        close(i);
      } else {
        close(i - 1);
      }
      continue;
    }
    if (isBreak) continue;
    if (!open) {
      open = true;
      current.start = i;
    }
    current.word += c;
  }
  // Reached with an open word only when that word began at the very last character, as the "b" in
  // "a b" does: it was opened in the final pass, after the test that closes words.
  if (open) close(n - 1);
  return words;
}

void CPSpellWordList::Refresh() {
  std::vector<std::int32_t> starts;
  for (const CPLangRun& r : text_.LangRuns()) starts.push_back(r.start);
  if (built_ && builtText_ == text_.GetText() && builtLanguageRuns_ == starts) return;
  words_ = BuildWordList(text_);
  builtText_ = text_.GetText();
  builtLanguageRuns_ = std::move(starts);
  built_ = true;
}

std::int32_t CPSpellWordList::GetWordCount() {
  Refresh();
  return static_cast<std::int32_t>(words_.size());
}

const CPSpellWord& CPSpellWordList::GetWord(std::int32_t i) {
  Refresh();
  // An index outside the list throws std::out_of_range. The reference holds until a later call
  // finds the body changed and rebuilds the list, so copy the entry to keep it across an edit.
  return words_.at(static_cast<std::size_t>(i));
}

bool ReplaceAllWords(CPText& text, std::u16string_view word, std::u16string_view replacement) {
  UndoGroup group(text);
  CPSpellWordList list(text);
  // Count and entry are fetched anew in each pass, so positions stay right when the replacement
  // has another length. Replacing "ab" by "abc" in "ab x ab" moves the second match from 5 to 6,
  // and the rebuilt list already says so. The entry must not be used after ReplaceRange.
  for (std::int32_t i = 0; i < list.GetWordCount(); ++i) {
    const CPSpellWord& w = list.GetWord(i);
    if (w.word == word) text.ReplaceRange(w.start, w.end, replacement);
  }
  return true;
}

void InsertFieldText(CPText& text, std::u16string_view value) {
  const std::int32_t f = text.GetFieldPosition();
  if (f < 0 || f >= text.GetLength()) return;
  UndoPause pause(DocumentOf(text));
  // The range f to f covers exactly one character, and the space given for an empty value keeps
  // that position filled, so the text after it does not move up.
  text.ReplaceRange(f, f, value.empty() ? std::u16string_view(u" ") : value);
}

}  // namespace text_ops
