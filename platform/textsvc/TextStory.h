#pragma once
// The rich-text model of the text services: one story of UTF-16 text whose paragraphs end with CR
// (U+000D), character formats held as runs and paragraph formats held per paragraph. The story always
// ends with a final paragraph mark, so a story of n visible characters has length n + 1.
//
// Formats are interned in tables shared by the stories of one engine: a run or a paragraph refers to
// its format by index, and equal formats have equal indices. Layout reads Text(), Runs(),
// Paragraphs() and the tables; editing goes through the operations below, which keep the runs and
// paragraphs ordered, gap-free and merged.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/textsvc/RichEditTypes.h"

namespace textsvc {

/// Every character property the model keeps.
struct CharProps {
  std::u16string face = u"Arial";  // at most 31 units
  BYTE charset = ANSI_CHARSET;
  BYTE pitchFamily = 0;
  LONG height = 200;  // twips
  WORD weight = FW_NORMAL;
  DWORD effects = 0;  // CFE_ bits of kKeptEffects
  LONG offset = 0;    // twips
  COLORREF color = 0;
  LCID lcid = 0;
  friend bool operator==(const CharProps&, const CharProps&) = default;
};

/// The effect bits a run keeps.
constexpr DWORD kKeptEffects = CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT | CFE_PROTECTED | CFE_SHADOW |
                               CFE_EMBOSS | CFE_ALLCAPS | CFE_HIDDEN | CFE_SUBSCRIPT | CFE_SUPERSCRIPT;

/// Every paragraph property the model keeps.
struct ParaProps {
  WORD alignment = PFA_LEFT;
  LONG startIndent = 0;  // first line, twips
  LONG rightIndent = 0;
  LONG offset = 0;       // further lines relative to the first
  WORD numbering = 0;       // 0 none, PFN_BULLET, or a kind of number (PFN_ARABIC ... PFN_UCROMAN)
  WORD numberingTab = 0;
  WORD numberingStart = 0;  // the first number of a numbered list (0 counts as 1)
  WORD numberingStyle = 0;  // PFNS_ ...
  SHORT tabCount = 0;
  std::array<LONG, MAX_TAB_STOPS> tabs{};  // unused entries stay 0
  LONG spaceBefore = 0;  // twips; negative: minus hundredths of the first line's height
  LONG spaceAfter = 0;   // twips; negative: minus hundredths of the last line's height
  LONG lineSpacing = 0;
  BYTE lineSpacingRule = 0;  // 0 single, 1 one and a half, 2 double, 3 at least, 4 exact, 5 multiple (/20)
  friend bool operator==(const ParaProps&, const ParaProps&) = default;
};

struct CharPropsHash {
  std::size_t operator()(const CharProps& p) const;
};
struct ParaPropsHash {
  std::size_t operator()(const ParaProps& p) const;
};

/// Interned formats: an index per distinct value. Formats no story uses any more are dropped by
/// Formats::Collect, which renumbers the rest.
template <typename T, typename Hash>
class FormatTable {
public:
  std::uint32_t Intern(const T& value) {
    auto it = index_.find(value);
    if (it != index_.end()) return it->second;
    auto id = static_cast<std::uint32_t>(items_.size());
    items_.push_back(value);
    index_.emplace(value, id);
    return id;
  }
  const T& Get(std::uint32_t id) const { return items_[id]; }
  std::size_t Size() const { return items_.size(); }

  /// Keeps the formats marked used, in their order, and answers the new index of each old one
  /// (kDropped for the others).
  static constexpr std::uint32_t kDropped = 0xFFFFFFFFu;
  std::vector<std::uint32_t> Keep(const std::vector<bool>& used) {
    std::vector<std::uint32_t> remap(items_.size(), kDropped);
    std::vector<T> kept;
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (i < used.size() && used[i]) {
        remap[i] = static_cast<std::uint32_t>(kept.size());
        kept.push_back(std::move(items_[i]));
      }
    items_ = std::move(kept);  // the old block goes with the dropped formats
    std::unordered_map<T, std::uint32_t, Hash> index;
    index.reserve(items_.size());
    for (std::size_t i = 0; i < items_.size(); ++i) index.emplace(items_[i], static_cast<std::uint32_t>(i));
    index_.swap(index);
    return remap;
  }

private:
  std::vector<T> items_;
  std::unordered_map<T, std::uint32_t, Hash> index_;
};

class TextStory;

/// The format tables of the stories of one engine, and the stories that use them.
struct Formats {
  Formats() = default;
  Formats(const Formats&) = delete;
  Formats& operator=(const Formats&) = delete;

  FormatTable<CharProps, CharPropsHash> chars;
  FormatTable<ParaProps, ParaPropsHash> paras;

  /// Drops the formats that none of the stories on these tables uses, nor any of the character
  /// formats `charRoots` point to, and renumbers the rest: the stories and the roots are rewritten.
  /// Indices held anywhere else are void afterwards; Generation() tells those who cache by index.
  void Collect(std::initializer_list<std::uint32_t*> charRoots = {});
  /// Whether the tables have grown enough since the last collection for another to be worth it.
  bool Grown() const;
  /// Changes at every collection that renumbered formats.
  std::uint64_t Generation() const { return generation_; }

private:
  friend class TextStory;
  void Attach(TextStory* story);
  void Detach(TextStory* story);

  std::mutex lock_;  // the list of stories
  std::vector<TextStory*> stories_;
  std::size_t charsKept_ = 0, parasKept_ = 0;
  std::uint64_t generation_ = 0;
};

/// A run of characters of one format: from start up to the next run's start.
struct CharRun {
  LONG start = 0;
  std::uint32_t format = 0;
  friend bool operator==(const CharRun&, const CharRun&) = default;
};

/// A paragraph: from the previous paragraph's end up to end, which is one after its mark.
struct Paragraph {
  LONG end = 0;
  std::uint32_t format = 0;
  friend bool operator==(const Paragraph&, const Paragraph&) = default;
};

/// The label of the n-th paragraph (counted from 0) of a numbered list: the number in the kind of
/// the numbering (arabic, letters a ... z, aa ..., roman up to 3999, arabic beyond), from the
/// list's start (0 counts as 1), with what the style puts around it; U+2022 for bullets.
std::u16string NumberLabel(const ParaProps& para, int n);

/// Word classes used by word breaks and the word unit.
enum class WordClass { Space, Break, Word, Punct };
WordClass ClassifyForWords(char16_t c);

class TextStory {
public:
  explicit TextStory(std::shared_ptr<Formats> formats = std::make_shared<Formats>());
  TextStory(const TextStory& other);
  TextStory(TextStory&& other) noexcept;
  TextStory& operator=(const TextStory& other);
  TextStory& operator=(TextStory&& other) noexcept;
  ~TextStory();

  // Reading.
  const std::u16string& Text() const { return text_; }
  /// Characters including the final mark.
  LONG Length() const { return static_cast<LONG>(text_.size()); }
  const std::vector<CharRun>& Runs() const { return runs_; }
  const std::vector<Paragraph>& Paragraphs() const { return paras_; }
  Formats& formats() const { return *formats_; }
  const std::shared_ptr<Formats>& SharedFormats() const { return formats_; }
  const CharProps& CharFormat(std::uint32_t id) const { return formats_->chars.Get(id); }
  const ParaProps& ParaFormat(std::uint32_t id) const { return formats_->paras.Get(id); }

  std::size_t RunIndexAt(LONG pos) const;
  LONG RunEnd(std::size_t i) const { return i + 1 < runs_.size() ? runs_[i + 1].start : Length(); }
  std::size_t ParaIndexAt(LONG pos) const;
  LONG ParaStart(std::size_t i) const { return i == 0 ? 0 : paras_[i - 1].end; }
  /// The format of the character at pos (clamped into the story).
  std::uint32_t CharFormatAt(LONG pos) const;
  /// The format new text takes at an insertion point: the character before it, except at the start
  /// of a paragraph, where it is the character after it.
  std::uint32_t InsertionFormatAt(LONG pos) const;

  /// Clamps a range to the story: start <= end, both in [0, Length()].
  void Clamp(LONG& start, LONG& end) const;

  // Building (used by the readers): Clear, then Append and EndParagraph, then Finish.
  void Clear();
  void Append(std::u16string_view text, std::uint32_t charFormat);  // no CR inside
  void EndParagraph(std::uint32_t charFormat, std::uint32_t paraFormat);
  void Finish(std::uint32_t charFormat, std::uint32_t paraFormat);  // adds the final mark

  // Editing.
  /// The text alone in one character and one paragraph format (CR LF and LF become CR).
  void SetText(std::u16string_view text, std::uint32_t charFormat, std::uint32_t paraFormat);
  /// Replaces [start, end) by text in charFormat. The final mark is never removed. New paragraphs take
  /// the format of the paragraph the insertion point is in. Returns the inserted length.
  LONG Replace(LONG start, LONG end, std::u16string_view text, std::uint32_t charFormat);
  /// Replaces [start, end) by another story of the same formats, without its final mark.
  LONG ReplaceWithStory(LONG start, LONG end, const TextStory& piece);
  /// Rewrites the character formats of [start, end).
  void ApplyCharFormat(LONG start, LONG end, const std::function<CharProps(const CharProps&)>& change);
  /// Rewrites the formats of every paragraph that [start, end) touches.
  void ApplyParaFormat(LONG start, LONG end, const std::function<ParaProps(const ParaProps&)>& change);
  /// Indices of the paragraphs [start, end) touches (the one at start for an empty range).
  std::pair<std::size_t, std::size_t> ParasTouched(LONG start, LONG end) const;

  // Boundaries for the units of the object model: the next boundary after pos (pos itself at the end)
  // and the previous one before pos (pos itself at 0).
  LONG NextCharFormatBoundary(LONG pos) const;
  LONG PrevCharFormatBoundary(LONG pos) const;
  LONG NextParaFormatBoundary(LONG pos) const;
  LONG PrevParaFormatBoundary(LONG pos) const;
  LONG NextParagraphBoundary(LONG pos) const;
  LONG PrevParagraphBoundary(LONG pos) const;
  /// End of the word at pos with its trailing white space; a paragraph mark is a word of its own.
  LONG NextWordBoundary(LONG pos) const;
  /// Start of the word before pos (white space before pos is skipped first).
  LONG PrevWordBoundary(LONG pos) const;

  /// Finds text in [min, max) forward, or backward (the last match wholly inside the range).
  LONG Find(std::u16string_view what, LONG min, LONG max, bool forward, bool matchCase, bool wholeWord) const;

  /// A copy of [start, end) as a story of its own (with a final mark of the last paragraph's format).
  TextStory Slice(LONG start, LONG end) const;

  /// Checks the invariants (for tests).
  bool Valid() const;

private:
  friend struct Formats;
  void SetFormats(const std::shared_ptr<Formats>& formats);
  void MergeRuns();
  void SpliceRuns(LONG start, LONG end, LONG newLen, const std::vector<CharRun>& piece);
  void SpliceParas(LONG start, LONG end, std::u16string_view inserted, const std::vector<Paragraph>* pieceParas,
                   std::uint32_t fill);
  void Normalise(std::u16string_view in, std::u16string& out) const;

  std::shared_ptr<Formats> formats_;
  std::u16string text_;
  std::vector<CharRun> runs_;
  std::vector<Paragraph> paras_;
};

// Conversions between the records and the model.

/// Copies the fields dwMask names from the record into props (long-form fields only when the record
/// is the long form). Out-of-range values are ignored field by field.
void ApplyCharFormatRecord(CharProps& props, const CHARFORMATW& cf);
/// Fills the record with props (all fields the record's size carries); the mask is left alone.
void FillCharFormatRecord(const CharProps& props, CHARFORMATW& cf);
/// The mask bits for which a and b agree (the long-form bits only when wide).
DWORD SameCharFields(const CharProps& a, const CharProps& b, bool wide);
void ApplyParaFormatRecord(ParaProps& props, const PARAFORMAT& pf);
void FillParaFormatRecord(const ParaProps& props, PARAFORMAT& pf);
DWORD SameParaFields(const ParaProps& a, const ParaProps& b, bool wide);
bool IsWide(const CHARFORMATW& cf);
bool IsWide(const PARAFORMAT& pf);
/// The face as the record holds it: at most 31 units, up to the first NUL.
std::u16string FaceOf(const CHARFORMATW& cf);
void SetFace(CHARFORMATW& cf, std::u16string_view face);

}  // namespace textsvc
