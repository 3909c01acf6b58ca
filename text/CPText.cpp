/*
 * Holds the state of a text body and carries out its edits. Plain text, runs and RTF bytes are
 * separate representations, and flags_ says which of them currently describe the content, so a
 * change to one has to adjust the flags of the others. Recorded edits keep the old state, change
 * the member and pass both versions to an undo record obtained through the owner's document.
 * Replay later reads one of the two versions back and stores it without recording again. The
 * StoreDerived methods and AssignText also bypass recording, and ReplaceRange combines a text edit
 * with the matching shift of all three run lists.
 */
#include "text/CPText.h"

#include "objects/IPObjectSite.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "document/CPDoc.h"
#include "document/CPUndoCommandData.h"
#include "platform/base/Resources.h"
#include "text/CPTextRenderer.h"

namespace {

/// The text kind of a placeholder's text (the binary format's text types).
std::int32_t TextKindOfPlaceholder(std::int32_t type, std::int32_t index) {
  // The index matters only for types 2, 14 and 18: type 14 with index 3 gives a half body, with
  // index 5 a quarter body, and with 0 or 9 a plain body.
  switch (type) {
    case 1: case 13: case 17: return CPText::kKindTitle;
    case 2: case 14: case 18:
      if (index >= 1 && index <= 4) return CPText::kKindHalfBody;
      if (index >= 5 && index <= 8) return CPText::kKindQuarterBody;
      return CPText::kKindBody;
    case 15: return CPText::kKindCenterTitle;
    case 16: return CPText::kKindCenterBody;
    default: return CPText::kKindOther;
  }
}

/// Moves a run list for the replacement of characters [start, end] (inclusive) by a text δ units
/// longer or shorter. The run holding start takes the replacement; runs wholly inside the replaced
/// characters are removed; a run reaching past them keeps only its part after them; later runs move
/// by δ. The list stays ordered and without overlaps; empty runs are dropped.
template <typename Run>
void MoveRunsForReplacement(std::vector<Run>& runs, std::int32_t start, std::int32_t end, std::int32_t delta) {
  // An equal-length replacement moves no position, so the runs stay exactly as they are, including
  // those wholly inside the replaced characters.
  if (delta == 0 || runs.empty()) return;
  // Run ends are exclusive while end is inclusive, hence the + 1. Example: in "Hello", replacing 1
  // to 3 by "XY" gives delta -1, after 4 and newAfter 3. Runs [0,2), [2,4), [4,5) become [0,3),
  // nothing, and [3,4), which fits "HXYo".
  const std::int32_t after = end + 1;           // first position after the replaced characters
  const std::int32_t newAfter = after + delta;  // the same position in the new text
  std::vector<Run> out;
  out.reserve(runs.size());
  for (Run r : runs) {
    if (r.end <= start) {
      // before the replacement
    } else if (r.start <= start) {
      // A run ending inside the replaced characters is stretched or cut to the end of the new
      // text; one that reaches their end or goes past it just shifts its end by delta.
      r.end = r.end > end ? r.end + delta : newAfter;  // holds start: takes the replacement
    } else if (r.start >= after) {
      r.start += delta;
      r.end += delta;
    } else if (r.end > after) {
      r.start = newAfter;  // reaches past the replaced characters: keeps its part after them
      r.end += delta;
    } else {
      continue;  // wholly inside the replaced characters
    }
    // A pure deletion can leave the run holding start with no characters, for example [1,3) after
    // deleting 1 to 2 becomes [1,1).
    if (r.start < r.end) out.push_back(r);
  }
  runs = std::move(out);
}

template <typename Run>
void WriteRuns(CPUndoCommandData& r, const std::vector<Run>& runs) {
  // The count goes first so that ReadRuns can size its list. The runs follow as raw memory, so the
  // layout of Run is also the layout of the record.
  r.WriteInt32(static_cast<std::int32_t>(runs.size()));
  if (!runs.empty()) r.Write(runs.data(), runs.size() * sizeof(Run));
}

/// One half of a run record; nothing when the record is short or malformed.
template <typename Run>
std::optional<std::vector<Run>> ReadRuns(CPUndoCommandData& r) {
  const auto count = r.ReadInt32();
  // Checking the count against the record's size comes before the allocation, so a damaged count
  // cannot request a huge list. With 12-byte runs, a Length of 40 admits at most 3.
  if (!count || *count < 0 || static_cast<std::size_t>(*count) > r.Length() / sizeof(Run)) return std::nullopt;
  std::vector<Run> runs(static_cast<std::size_t>(*count));
  const std::size_t bytes = runs.size() * sizeof(Run);
  if (bytes && r.Read(runs.data(), bytes) != bytes) return std::nullopt;
  return runs;
}

std::optional<std::u16string> ReadText(CPUndoCommandData& r) {
  const auto length = r.ReadInt32();
  // The stored length leaves out the terminator, which RecordText writes as well, so the
  // comparison is >= and not >. A Length of 10 bytes holds 5 units, which admits a text of at most
  // 4.
  if (!length || *length < 0 || static_cast<std::size_t>(*length) >= r.Length() / 2) return std::nullopt;
  std::u16string text(static_cast<std::size_t>(*length) + 1, u'\0');
  const std::size_t bytes = text.size() * 2;
  if (r.Read(text.data(), bytes) != bytes) return std::nullopt;
  text.pop_back();  // the terminator
  return text;
}

}  // namespace

// ---- ruler ----

int CPTextRuler::LeftMargin(int level) const {
  // The level's bit is found by shifting: level 0 tests 0x8 and level 4 tests 0x80. A field whose
  // bit is clear counts as not given, whatever value it holds.
  if (level < 0 || level > 4 || !(mask & (0x8u << level))) return -1;
  return leftMargin[level];
}

int CPTextRuler::Indent(int level) const {
  if (level < 0 || level > 4 || !(mask & (0x100u << level))) return -1;
  return indent[level];
}

std::pair<int, int> CPTextRuler::TabStop(int i) const {
  // tabCount comes with the block and may be negative or above 32, so it is clamped to the array
  // before i is compared with it.
  const int count = std::clamp<int>(tabCount, 0, 32);
  if (!(mask & 0x4) || i < 0 || i >= count) return {0, 0};
  // The position is signed and the alignment code is not: 0x00020240 gives (576, 2), and a low
  // half of 0xFFFF gives position -1.
  return {static_cast<std::int16_t>(tabs[i] & 0xFFFF), static_cast<int>(tabs[i] >> 16)};
}

int CPTextRuler::FindLevelByIndent(int value) const {
  for (int level = 0; level < 5; ++level)
    if ((mask & (0x100u << level)) && indent[level] == value) return level;
  return -1;
}

// ---- creation ----

CPText::CPText() = default;

CPText* CPText::CreateObject() { return new CPText(); }

void CPText::SetSite(IPObjectSite* site) { SetOwner(site); }

void RegisterTextBodyClass() {
  SetTextBodyClass([]() -> IPTextBody* { return CPText::CreateObject(); });
  // Text boxes measure their bodies through the renderer's engine.
  CPTextRenderer::InstallTextHeightMeasure();
}

CPText* CPText::Clone() const {
  // Members are filled directly, so copying records no undo. The copy shares the owner pointer, so
  // its later edits go to the same document until SetOwner or SetSite changes that.
  CPText* copy = CreateObject();
  copy->kind_ = kind_;
  copy->text_ = text_;
  copy->charRuns_ = charRuns_;
  copy->paraRuns_ = paraRuns_;
  copy->SetBytes(Bytes().data(), Bytes().size());
  copy->owner_ = owner_;
  copy->flags_ = flags_;
  return copy;
}

// ---- undo recording ----

CPUndoCommandData* CPText::OpenUndo(std::uint32_t code) {
  // Null means that there is no owner, no document or no record from the document. Callers then
  // skip the recording but still carry out their change.
  CPDoc* doc = owner_ ? owner_->GetDocument() : nullptr;
  return doc ? doc->AddUndoData(this, nullptr, code, 1) : nullptr;
}

void CPText::RecordText(const std::u16string& before, const std::u16string& after) {
  CPUndoCommandData* r = OpenUndo(kUndoText);
  if (!r) return;
  // Both halves have the same layout, old text first: the length in UTF-16 units, then the
  // characters with their terminator. Replay depends on this order.
  for (const std::u16string* t : {&before, &after}) {
    r->WriteInt32(static_cast<std::int32_t>(t->size()));
    r->Write(t->c_str(), (t->size() + 1) * sizeof(char16_t));
  }
  r->Commit();
}

template <typename List>
void CPText::RecordRuns(std::uint32_t code, const List& before, const List& after) {
  CPUndoCommandData* r = OpenUndo(code);
  if (!r) return;
  WriteRuns(*r, before);
  WriteRuns(*r, after);
  r->Commit();
}

bool CPText::Undo(CPUndoRedoContext&, CPUndoCommandData& record) {
  Replay(record, false);
  return true;
}

bool CPText::Redo(CPUndoRedoContext&, CPUndoCommandData& record) {
  Replay(record, true);
  return true;
}

void CPText::Replay(CPUndoCommandData& r, bool redo) {
  // The record holds the old list and then the new one. Undo takes the first half; redo reads past
  // it and takes the second. When a half cannot be read, the current list stays as it is.
  auto runs = [&](auto& list) {
    using Run = typename std::remove_reference_t<decltype(list)>::value_type;
    auto half = ReadRuns<Run>(r);
    if (redo && half) half = ReadRuns<Run>(r);
    if (half) list = std::move(*half);
  };
  switch (r.GetCode()) {
    case kUndoText: {
      auto text = ReadText(r);
      if (redo && text) text = ReadText(r);
      // AssignText is used here because SetText would open a new undo record while one is being
      // replayed.
      if (text) AssignText(*text);
      break;
    }
    case kUndoCharRuns: runs(charRuns_); break;
    case kUndoParaRuns: runs(paraRuns_); break;
    case kUndoLangRuns: runs(langRuns_); break;
    default: break;
  }
  // The RTF image and the word list belong to the state before the replay, so both lose their
  // flags. A group record carries no data of its own and reaches only this line.
  flags_ = (flags_ & ~(kRtfValid | kWordListValid)) | kRunsValid;
}

// ---- text ----

void CPText::AssignText(std::u16string_view text) {
  // The runs and kRunsValid are left alone, so a caller that changes the length must adjust or
  // replace the runs itself, as ReplaceRange and SetPlaceholderType do.
  text_.assign(text);
  flags_ = (flags_ & ~(kRtfValid | kWordListValid)) | kTextAssigned | kTextValid;
}

void CPText::SetText(std::u16string_view text) {
  // Recording has to come first, because AssignText overwrites the old text.
  RecordText(text_, std::u16string(text));
  AssignText(text);
}

void CPText::StoreDerivedText(std::u16string_view text) {
  // Unlike AssignText this leaves kRtfValid set, since the text was read from that same content.
  text_.assign(text);
  flags_ = (flags_ & ~kWordListValid) | kTextAssigned | kTextValid;
}

void CPText::StoreDerivedRuns(CPCharRunList chars, CPParaRunList paragraphs, CPLangRunList languages) {
  charRuns_ = std::move(chars);
  paraRuns_ = std::move(paragraphs);
  langRuns_ = std::move(languages);
  flags_ |= kRunsValid;
}

void CPText::SetRTF(std::string_view bytes) {
  SetBytesFromString(bytes);
  flags_ = (flags_ & ~(kTextAssigned | kRunsValid | kTextValid | kWordListValid)) | kRtfValid;
}

void CPText::GetTextRange(std::u16string& out, std::int32_t start, std::int32_t end) const {
  // A start equal to the length is accepted and gives an empty string. For "abc", 1 to 5 asks for
  // 5 characters and substr returns the 2 that exist.
  if (start < 0 || start > GetLength()) throw std::out_of_range("text range starts outside the text");
  const std::int32_t count = end - start + 1;
  out = text_.substr(static_cast<std::size_t>(start), count > 0 ? static_cast<std::size_t>(count) : 0);
}

std::int32_t CPText::GetParagraphCount() const {
  if (text_.empty()) return 0;
  // A CR at the very end opens one more, empty paragraph here: "a\r" counts 2, while
  // GetParagraphRanges returns a single range for it.
  return static_cast<std::int32_t>(std::count(text_.begin(), text_.end(), u'\r')) + 1;
}

std::vector<std::pair<std::int32_t, std::int32_t>> CPText::GetParagraphRanges() const {
  std::vector<std::pair<std::int32_t, std::int32_t>> out;
  if (text_.empty()) return out;
  // Without a CR the ranges are those of the paragraph runs. The result can therefore be empty for
  // a text that has characters, and an end can lie past the length.
  if (text_.find(u'\r') == std::u16string::npos) {
    for (const CPParaRun& r : paraRuns_) out.emplace_back(r.start, r.end);
    return out;
  }
  // Example: "ab\rc" gives (0,2) and (3,4), the ends being exclusive.
  std::size_t p = 0;
  for (std::size_t c = text_.find(u'\r'); c != std::u16string::npos; c = text_.find(u'\r', p)) {
    out.emplace_back(static_cast<std::int32_t>(p), static_cast<std::int32_t>(c));
    p = c + 1;
  }
  // The piece after the last CR counts whenever it is not empty, one character included.
  if (p < text_.size()) out.emplace_back(static_cast<std::int32_t>(p), GetLength());
  return out;
}

// ---- kind ----

void CPText::SetPlaceholderType(std::int32_t placeholderType, std::int32_t index) {
  kind_ = TextKindOfPlaceholder(placeholderType, index);
  flags_ |= kKindSet;
  // Only an empty body of type 1 or 2 goes on to receive a prompt; for other types, or when text
  // exists, just the kind changes.
  if ((placeholderType != 1 && placeholderType != 2) || !text_.empty()) return;
  AssignText(base::LoadStringOrEmpty(placeholderType == 1 ? kPromptMasterTitle : kPromptMasterBody));
  paraRuns_.clear();
  charRuns_.clear();
  CPParaRun run;
  run.start = 0;
  // The prompt must already be assigned, as the end is taken from its length. The + 1 makes the
  // run cover the position after the last character too.
  run.end = GetLength() + 1;
  run.attr.mask = textattr::kParaLevel;
  run.attr.level = 0;
  paraRuns_.push_back(run);
  flags_ |= kRunsValid | kTextValid;
}

// ---- runs: queries ----

namespace {
template <typename Run>
void CopyRun(const std::vector<Run>& list, Run& out, std::int32_t i) {
  // An index out of range clears only the attributes, so start and end keep what the caller had in
  // them.
  if (i < 0 || static_cast<std::size_t>(i) >= list.size()) {
    out.attr.Clear();
    return;
  }
  out = list[static_cast<std::size_t>(i)];
}
}  // namespace

void CPText::GetCharRun(CPCharRun& out, std::int32_t i) const { CopyRun(charRuns_, out, i); }
void CPText::GetParaRun(CPParaRun& out, std::int32_t i) const { CopyRun(paraRuns_, out, i); }
void CPText::GetLangRun(CPLangRun& out, std::int32_t i) const { CopyRun(langRuns_, out, i); }

void CPText::FindParaRun(CPParaRun& out, std::int32_t start, std::int32_t end) const {
  out.attr.Clear();
  if (paraRuns_.empty()) {
    out.start = start;
    out.end = end;
    return;
  }
  for (const CPParaRun& r : paraRuns_) {
    if (r.start <= start && end <= r.end) {
      out = r;
      // The attributes come from the containing run, but the range reported is the one asked for,
      // not the whole run.
      out.start = start;
      out.end = end;
      return;
    }
  }
}

CPCharRunList CPText::GetCharRunsInRange(std::int32_t start, std::int32_t end) const {
  CPCharRunList out;
  for (const CPCharRun& r : charRuns_) {
    // Example: with runs [0,4) and [4,9), asking for [2,6) yields [2,4) from the second test and
    // [4,6) from the last one. A single run covering the whole range ends the search here.
    if (r.start <= start && end <= r.end) {
      out.push_back({start, end, r.attr});
      break;
    }
    if (r.start <= start && start < r.end) {
      out.push_back({start, r.end, r.attr});
    } else if (r.start > end) {
      // after the range
    } else if (start < r.start && r.end <= end) {
      out.push_back(r);
    } else if (r.start > start && r.start < end && end <= r.end) {
      out.push_back({r.start, end, r.attr});
      break;
    }
  }
  return out;
}

std::uint16_t CPText::GetLanguageAt(std::int32_t start, std::int32_t end) const {
  for (const CPLangRun& r : langRuns_)
    if (r.start <= start && end <= r.end && r.attr.Has(textattr::kLangId)) return r.attr.language;
  return 0;
}

// ---- runs: changes ----

void CPText::ClearCharRuns() {
  if (!charRuns_.empty()) {
    // The old list is moved out first so that the record can hold it next to the now empty one.
    // With no runs there is nothing to record and only the flags change.
    const CPCharRunList before = std::move(charRuns_);
    charRuns_.clear();
    RecordRuns(kUndoCharRuns, before, charRuns_);
  }
  flags_ &= ~(kRtfValid | kRunsValid);
}

void CPText::ClearParaRuns() {
  if (paraRuns_.empty()) return;
  const CPParaRunList before = std::move(paraRuns_);
  paraRuns_.clear();
  RecordRuns(kUndoParaRuns, before, paraRuns_);
}

void CPText::SetCharRuns(const CPCharRunList& runs) {
  const CPCharRunList before = charRuns_;
  charRuns_ = runs;
  flags_ |= kRunsValid;
  RecordRuns(kUndoCharRuns, before, charRuns_);
}

void CPText::SetParaRuns(const CPParaRunList& runs) {
  const CPParaRunList before = paraRuns_;
  paraRuns_ = runs;
  flags_ = (flags_ & ~kRtfValid) | kRunsValid;
  RecordRuns(kUndoParaRuns, before, paraRuns_);
}

void CPText::SetLangRuns(const CPLangRunList& runs) {
  const CPLangRunList before = langRuns_;
  langRuns_ = runs;
  flags_ = (flags_ & ~kRtfValid) | kRunsValid;
  RecordRuns(kUndoLangRuns, before, langRuns_);
}

void CPText::AddCharRun(const CPCharRun& run) {
  const CPCharRunList before = charRuns_;
  charRuns_.push_back(run);
  flags_ = (flags_ & ~kRtfValid) | kRunsValid;
  RecordRuns(kUndoCharRuns, before, charRuns_);
}

void CPText::AddParaRun(const CPParaRun& run) {
  const CPParaRunList before = paraRuns_;
  paraRuns_.push_back(run);
  flags_ = (flags_ & ~kRtfValid) | kRunsValid;
  RecordRuns(kUndoParaRuns, before, paraRuns_);
}

bool CPText::SplitCharRunsAt(std::int32_t start, std::int32_t end) {
  const std::int32_t length = GetLength();
  if (!(start >= 0 && start < length && end >= 1 && end <= length && start < end)) return false;
  // Nothing needs cutting when there are no runs or when the range spans the list from 0 to its
  // last end. This relies on the list being ordered.
  if (charRuns_.empty() || (start == 0 && end == charRuns_.back().end)) return true;
  auto holder = std::find_if(charRuns_.begin(), charRuns_.end(),
                             [&](const CPCharRun& r) { return r.start <= start && start < r.end; });
  if (holder == charRuns_.end()) return true;
  if (holder->start == start && holder->end == end) return true;
  // Splits the run at `it` at position p (inside it); returns the second piece.
  auto split = [&](CPCharRunList::iterator it, std::int32_t p) {
    // The first piece is shortened before the insert, because inserting can reallocate the vector
    // and leave `it` dangling. Callers go on with the returned iterator.
    CPCharRun second = *it;
    second.start = p;
    it->end = p;
    return charRuns_.insert(it + 1, second);
  };
  auto it = holder;
  // Example: splitting [0,10) at 3 and 7 first gives [0,3) and [3,10); the loop then cuts the
  // second piece into [3,7) and [7,10).
  if (start > it->start) it = split(it, start);
  // The end may lie in a later run than start, so the search continues from the current piece. The
  // strict comparisons leave a boundary that already exists uncut.
  for (; it != charRuns_.end(); ++it) {
    if (it->start < end && end < it->end) {
      split(it, end);
      break;
    }
  }
  return true;
}

void CPText::ApplyCharAttr(std::int32_t start, std::int32_t end, const CPCharAttr& attr, bool merge) {
  if (start >= end) return;
  // Copied before the split, so that undo also brings back the unsplit runs.
  const CPCharRunList before = charRuns_;
  SplitCharRunsAt(start, end);
  for (CPCharRun& r : charRuns_) {
    // After the split a run in the range shares its start, shares its end or lies strictly
    // between. For [0,4) and [4,10) with the range 2 to 6, the pieces [2,4) and [4,6) match and
    // [0,2) and [6,10) do not.
    if (r.start == start || r.end == end || (start < r.start && r.end < end)) {
      if (merge)
        MergeCharAttr(r.attr, attr, r.attr);
      else
        r.attr = attr;
    }
  }
  flags_ = (flags_ & ~kRtfValid) | kRunsValid;
  RecordRuns(kUndoCharRuns, before, charRuns_);
}

void CPText::ApplyParaAttrToAll(const CPParaAttr& attr) {
  const CPParaRunList before = paraRuns_;
  for (CPParaRun& r : paraRuns_) MergeParaAttr(r.attr, attr, r.attr);
  flags_ = (flags_ & ~kRtfValid) | kRunsValid;
  RecordRuns(kUndoParaRuns, before, paraRuns_);
}

void CPText::MarkWithoutParaRuns(int on) {
  // Only the value 1 has an effect; other values do not clear the flag.
  if (on == 1 && paraRuns_.empty()) flags_ |= kWithoutParaRuns;
}

bool CPText::ReplaceRange(std::int32_t start, std::int32_t end, std::u16string_view replacement) {
  const std::int32_t length = GetLength();
  // On an empty text this makes end -1, so the check below refuses the call. A start equal to the
  // length is refused as well, so this method cannot append after the last character.
  if (end >= length) end = length - 1;
  if (!(start >= 0 && start <= end && end <= length)) return false;
  std::u16string next = text_;
  next.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start + 1), replacement);
  // The group is opened before the first record of the edit and committed after the last one. The
  // edit goes ahead even when no record is available.
  CPUndoCommandData* group = OpenUndo(kUndoGroup);
  SetTextFromString(next);
  // `length` is still the old length, taken before the text was replaced. Replacing 3 characters
  // by 5 gives a delta of 2.
  const std::int32_t delta = static_cast<std::int32_t>(next.size()) - length;
  auto move = [&](std::uint32_t code, auto& list) {
    // Each list is shifted with the same old-text positions, and its state from before the shift
    // is recorded under its own code.
    const auto before = list;
    MoveRunsForReplacement(list, start, end, delta);
    RecordRuns(code, before, list);
  };
  move(kUndoCharRuns, charRuns_);
  move(kUndoParaRuns, paraRuns_);
  move(kUndoLangRuns, langRuns_);
  flags_ &= ~kRtfValid;
  if (group) group->Commit();
  return true;
}
