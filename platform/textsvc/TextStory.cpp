/*
 * Keeps rich text as one string of UTF-16 units plus two tables: character runs stored by their
 * start, and paragraphs stored by the position just behind their mark, a carriage return. The
 * tables hold format ids into a Formats pool that stories can share; collecting the pool rewrites
 * the ids in the attached stories. An edit replaces the text first, then moves the runs and the
 * paragraphs to fit, and leaves the final mark in place. A story can also be built by Clear,
 * Append, EndParagraph and Finish, in that order. The record functions at the end carry masked
 * fields between the platform's format records and the pooled properties.
 */
#include "platform/textsvc/TextStory.h"

#include <algorithm>
#include <unordered_map>

#include "platform/base/Utf.h"

namespace textsvc {

namespace {

constexpr LONG kMaxHeight = 32767 * 20 / 20;  // twips; about 1638 points
constexpr LONG kMaxIndent = 0x7FFFFF;          // what a tab position holds (24 bits)
constexpr LONG kMaxLineHundredths = 32767;     // space before or after: at most 327.67 lines

// The shifts feed the earlier state back in, so the result depends on the order of the values: a
// left indent and a right indent exchanged do not cancel out.
inline void HashMix(std::size_t& h, std::size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); }

}  // namespace

std::size_t CharPropsHash::operator()(const CharProps& p) const {
  std::size_t h = std::hash<std::u16string>{}(p.face);
  HashMix(h, p.charset | (p.pitchFamily << 8) | (static_cast<std::size_t>(p.weight) << 16));
  HashMix(h, static_cast<std::uint32_t>(p.height));
  HashMix(h, p.effects);
  HashMix(h, static_cast<std::uint32_t>(p.offset));
  HashMix(h, p.color);
  HashMix(h, p.lcid);
  return h;
}

// Only the tab stops in use are hashed. Records differing just in unused slots share a hash, which
// a hash may do, and the second bound keeps the loop inside the array whatever tabCount says.
std::size_t ParaPropsHash::operator()(const ParaProps& p) const {
  std::size_t h = p.alignment;
  for (LONG v : {p.startIndent, p.rightIndent, p.offset, p.spaceBefore, p.spaceAfter, p.lineSpacing})
    HashMix(h, static_cast<std::uint32_t>(v));
  HashMix(h, p.numbering | (static_cast<std::size_t>(p.numberingTab) << 16) |
                 (static_cast<std::size_t>(p.numberingStart) << 32) | (static_cast<std::size_t>(p.numberingStyle) << 48));
  HashMix(h, static_cast<std::size_t>(p.tabCount) | (static_cast<std::size_t>(p.lineSpacingRule) << 16));
  for (int i = 0; i < p.tabCount && i < MAX_TAB_STOPS; ++i) HashMix(h, static_cast<std::uint32_t>(p.tabs[i]));
  return h;
}

// The label of the item n places after the list's start: a start of 3 and n = 2 give 5, and a
// negative n counts as 0. Numbering kinds outside the arabic to upper roman range, no numbering
// included, give a bullet.
std::u16string NumberLabel(const ParaProps& para, int n) {
  if (para.numbering == PFN_BULLET || para.numbering < PFN_ARABIC || para.numbering > PFN_UCROMAN) return u"\u2022";
  // A start of 0 is the one a record that names none leaves: lists start at 1 then.
  long long value = static_cast<long long>(std::max<WORD>(para.numberingStart, 1)) + std::max(n, 0);
  std::u16string number;
  auto arabic = [&] {
    for (char c : std::to_string(value)) number.push_back(static_cast<char16_t>(c));
  };
  switch (para.numbering) {
    case PFN_LCLETTER: case PFN_UCLETTER: {
      // a ... z, aa ... zz, aaa ...: one letter, repeated once more for every round of the alphabet
      char16_t first = para.numbering == PFN_LCLETTER ? u'a' : u'A';
      // For 28 the repeat is 27 / 26 + 1 = 2 and the letter is 'a' + 27 % 26 = 'b', so the label
      // is "bb". The cap of 64 letters keeps huge start values from building huge labels.
      long long repeat = (value - 1) / 26 + 1;
      number.assign(static_cast<std::size_t>(std::min<long long>(repeat, 64)), static_cast<char16_t>(first + (value - 1) % 26));
      break;
    }
    case PFN_LCROMAN: case PFN_UCROMAN: {
      // The largest symbol below stands for 1000, so from 4000 on it would repeat without limit;
      // such values are written in digits.
      if (value > 3999) {
        arabic();
        break;
      }
      // The table must run from large to small with the subtractive pairs in their places, because
      // the loop takes the largest entry that still fits: 1994 gives m, cm, xc, iv.
      static const std::pair<int, const char*> kRoman[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
                                                           {100, "c"},  {90, "xc"},  {50, "l"},  {40, "xl"},
                                                           {10, "x"},   {9, "ix"},   {5, "v"},   {4, "iv"},
                                                           {1, "i"}};
      long long left = value;
      for (const auto& [v, s] : kRoman)
        while (left >= v) {
          for (const char* p = s; *p; ++p)
            number.push_back(static_cast<char16_t>(para.numbering == PFN_UCROMAN ? *p - 'a' + 'A' : *p));
          left -= v;
        }
      break;
    }
    default: arabic(); break;
  }
  // Only these bits select the punctuation. A style of 0, like any value not listed, ends in a
  // closing parenthesis: "3)".
  switch (para.numberingStyle & 0xF00) {
    case PFNS_PARENS: return u"(" + number + u")";
    case PFNS_PERIOD: return number + u".";
    case PFNS_PLAIN: return number;
    default: return number + u")";
  }
}

// The order of the tests matters. Breaks come before spaces so that a paragraph mark never counts
// as blank, and the apostrophes come before punctuation so that "don't" is one word. Both halves
// of a surrogate pair are Word, so word moves do not stop between them.
WordClass ClassifyForWords(char16_t c) {
  if (c == u'\r' || c == u'\v' || c == u'\n' || c == 0x2029 || c == 0x2028) return WordClass::Break;
  if (c == u' ' || c == u'\t' || c == 0x00A0 || c == 0x3000 || base::IsSpace(c)) return WordClass::Space;
  if (c == u'\'' || c == 0x2019 || c == u'_' || base::IsAlpha(c) || base::IsDigit(c)) return WordClass::Word;
  if (c >= 0xD800 && c <= 0xDFFF) return WordClass::Word;  // characters beyond the first plane
  if (base::IsPunct(c)) return WordClass::Punct;
  return c < 0x80 ? WordClass::Punct : WordClass::Word;
}

void Formats::Attach(TextStory* story) {
  std::lock_guard<std::mutex> guard(lock_);
  stories_.push_back(story);
}

void Formats::Detach(TextStory* story) {
  std::lock_guard<std::mutex> guard(lock_);
  auto it = std::find(stories_.rbegin(), stories_.rend(), story);  // the newest go first
  // A reverse iterator's base() is the element after the one it names, so it is advanced once
  // before the conversion; erasing it.base() would remove the neighbour.
  if (it != stories_.rend()) stories_.erase(std::next(it).base());
}

// The threshold grows with what the last collection kept, so passes become rarer as the live set
// grows. With 100 formats kept, the 1225th makes this true.
bool Formats::Grown() const {
  return chars.Size() > 2 * charsKept_ + 1024 || paras.Size() > 2 * parasKept_ + 1024;
}

// Marks the ids that attached stories and the given roots use, drops the rest and renumbers. A
// character format id held anywhere else must be passed as a root, or it may name another format
// afterwards; null roots are skipped. There are no roots for paragraph formats, so those survive
// only through a story.
void Formats::Collect(std::initializer_list<std::uint32_t*> charRoots) {
  std::lock_guard<std::mutex> guard(lock_);
  std::vector<bool> usedChars(chars.Size()), usedParas(paras.Size());
  for (const TextStory* s : stories_) {
    for (const CharRun& r : s->runs_)
      if (r.format < usedChars.size()) usedChars[r.format] = true;
    for (const Paragraph& p : s->paras_)
      if (p.format < usedParas.size()) usedParas[p.format] = true;
  }
  for (std::uint32_t* root : charRoots)
    if (root && *root < usedChars.size()) usedChars[*root] = true;
  bool all = std::all_of(usedChars.begin(), usedChars.end(), [](bool b) { return b; }) &&
             std::all_of(usedParas.begin(), usedParas.end(), [](bool b) { return b; });
  if (!all) {
    std::vector<std::uint32_t> charMap = chars.Keep(usedChars), paraMap = paras.Keep(usedParas);
    auto map = [](const std::vector<std::uint32_t>& m, std::uint32_t id) { return id < m.size() ? m[id] : 0u; };
    for (TextStory* s : stories_) {
      for (CharRun& r : s->runs_) r.format = map(charMap, r.format);
      for (Paragraph& p : s->paras_) p.format = map(paraMap, p.format);
    }
    for (std::uint32_t* root : charRoots)
      if (root) *root = map(charMap, *root);
    // Raised only when ids were renumbered; a pass that finds everything in use leaves both the
    // ids and this count as they were.
    ++generation_;
  }
  // Recorded even when nothing was dropped. Otherwise Grown would stay true and each check would
  // lead to another full pass.
  charsKept_ = chars.Size();
  parasKept_ = paras.Size();
}

// Without a pool the story makes its own. It is never left without content: setting the empty text
// still stores the final paragraph mark, on which the position lookups rely.
TextStory::TextStory(std::shared_ptr<Formats> formats) : formats_(std::move(formats)) {
  if (!formats_) formats_ = std::make_shared<Formats>();
  formats_->Attach(this);
  std::uint32_t cf = formats_->chars.Intern(CharProps{});
  std::uint32_t pf = formats_->paras.Intern(ParaProps{});
  SetText(u"", cf, pf);
}

// The ids can be copied as they are because the pool is shared, but the copy registers itself,
// since the pool finds its stories by address.
TextStory::TextStory(const TextStory& other)
    : formats_(other.formats_), text_(other.text_), runs_(other.runs_), paras_(other.paras_) {
  formats_->Attach(this);
}

// The pool pointer is copied, not moved, because the source's destructor still detaches through
// it. The source gives up its content and needs new text before it is used as a story again.
TextStory::TextStory(TextStory&& other) noexcept
    : formats_(other.formats_), text_(std::move(other.text_)), runs_(std::move(other.runs_)),
      paras_(std::move(other.paras_)) {
  formats_->Attach(this);
}

TextStory& TextStory::operator=(const TextStory& other) {
  if (this == &other) return *this;
  // Ids mean something only within their own pool, so the story changes pools before it takes over
  // the other's runs and paragraphs.
  SetFormats(other.formats_);
  text_ = other.text_;
  runs_ = other.runs_;
  paras_ = other.paras_;
  return *this;
}

TextStory& TextStory::operator=(TextStory&& other) noexcept {
  if (this == &other) return *this;
  SetFormats(other.formats_);
  text_ = std::move(other.text_);
  runs_ = std::move(other.runs_);
  paras_ = std::move(other.paras_);
  return *this;
}

TextStory::~TextStory() { formats_->Detach(this); }

// Moves the registration only. The ids already in runs_ and paras_ are not translated, so the
// caller must replace the content right afterwards, as both assignments do.
void TextStory::SetFormats(const std::shared_ptr<Formats>& formats) {
  if (formats == formats_) return;
  formats->Attach(this);
  formats_->Detach(this);
  formats_ = formats;
}

// Finds the last run that starts at or before pos. With runs starting at 0, 5 and 9, position 5 is
// in run 1 and position 4 in run 0.
std::size_t TextStory::RunIndexAt(LONG pos) const {
  auto it = std::upper_bound(runs_.begin(), runs_.end(), pos, [](LONG p, const CharRun& r) { return p < r.start; });
  return it == runs_.begin() ? 0 : static_cast<std::size_t>(it - runs_.begin() - 1);
}

// Finds the first paragraph whose end lies beyond pos. With ends 4 and 10, position 3 (the mark)
// is in paragraph 0 and position 4 in paragraph 1; positions from 10 on answer the last one. The
// table must not be empty.
std::size_t TextStory::ParaIndexAt(LONG pos) const {
  auto it = std::upper_bound(paras_.begin(), paras_.end(), pos, [](LONG p, const Paragraph& q) { return p < q.end; });
  if (it == paras_.end()) return paras_.size() - 1;
  return static_cast<std::size_t>(it - paras_.begin());
}

std::uint32_t TextStory::CharFormatAt(LONG pos) const {
  pos = std::clamp<LONG>(pos, 0, Length() - 1);
  return runs_[RunIndexAt(pos)].format;
}

// New text continues the format of the character before it. At the start of a paragraph that would
// be the previous paragraph's mark, so the character that follows decides instead.
std::uint32_t TextStory::InsertionFormatAt(LONG pos) const {
  pos = std::clamp<LONG>(pos, 0, Length() - 1);
  if (pos == 0 || text_[pos - 1] == u'\r') return CharFormatAt(pos);
  return CharFormatAt(pos - 1);
}

// A negative end means the end of the story, and this is settled before the swap: (3, -1) becomes
// (3, length), while (8, 2) becomes (2, 8).
void TextStory::Clamp(LONG& start, LONG& end) const {
  LONG n = Length();
  if (end < 0 || end > n) end = n;
  start = std::clamp<LONG>(start, 0, n);
  if (start > end) std::swap(start, end);
}

// Leaves no final mark, no runs and no paragraphs, so the lookups must not be used until the story
// has been built up again.
void TextStory::Clear() {
  text_.clear();
  runs_.clear();
  paras_.clear();
}

// Takes the text as it is, with no normalising and no paragraph entries. A mark must therefore go
// through EndParagraph, or the paragraph table would miss it.
void TextStory::Append(std::u16string_view text, std::uint32_t charFormat) {
  if (text.empty()) return;
  if (runs_.empty() || runs_.back().format != charFormat) {
    // A last run that has no text yet takes the new format instead of remaining as an empty run.
    // If it then equals the run before it, it is dropped, so neighbouring runs keep different
    // formats.
    if (!runs_.empty() && runs_.back().start == Length())
      runs_.back().format = charFormat;
    else
      runs_.push_back({Length(), charFormat});
    if (runs_.size() >= 2 && runs_[runs_.size() - 2].format == runs_.back().format) runs_.pop_back();
  }
  text_.append(text);
}

// The mark is appended first, so that Length() already counts it and the stored end lies just
// behind it.
void TextStory::EndParagraph(std::uint32_t charFormat, std::uint32_t paraFormat) {
  Append(u"\r", charFormat);
  paras_.push_back({Length(), paraFormat});
}

void TextStory::Finish(std::uint32_t charFormat, std::uint32_t paraFormat) { EndParagraph(charFormat, paraFormat); }

// Turns CR LF, CR and LF each into one mark and drops zeros: "a\r\nb\nc" becomes "a\rb\rc". The
// result can be shorter than the input, so positions must be counted in the output.
void TextStory::Normalise(std::u16string_view in, std::u16string& out) const {
  out.clear();
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    char16_t c = in[i];
    if (c == u'\r') {
      if (i + 1 < in.size() && in[i + 1] == u'\n') ++i;
      out.push_back(u'\r');
    } else if (c == u'\n') {
      out.push_back(u'\r');
    } else if (c != 0) {
      out.push_back(c);
    }
  }
}

// The text is normalised into a copy before the story is cleared. A closing line break adds an
// empty paragraph: "a\n" is stored as two marks, with paragraph ends at 2 and 3.
void TextStory::SetText(std::u16string_view text, std::uint32_t charFormat, std::uint32_t paraFormat) {
  std::u16string t;
  Normalise(text, t);
  Clear();
  text_ = std::move(t);
  text_.push_back(u'\r');
  runs_.push_back({0, charFormat});
  for (LONG i = 0; i < Length(); ++i)
    if (text_[i] == u'\r') paras_.push_back({i + 1, paraFormat});
}

// Compacts in place, dropping runs of no length and runs that repeat the format kept last. With
// length 12, runs 0:A, 4:B, 4:A, 9:C become 0:A, 9:C. It needs ascending starts and the final
// text, because the last run's end is Length().
void TextStory::MergeRuns() {
  std::size_t w = 0;
  for (std::size_t r = 0; r < runs_.size(); ++r) {
    LONG end = r + 1 < runs_.size() ? runs_[r + 1].start : Length();
    if (end <= runs_[r].start) continue;  // empty
    if (w > 0 && runs_[w - 1].format == runs_[r].format) continue;
    runs_[w++] = runs_[r];
  }
  runs_.resize(w);
  if (!runs_.empty()) runs_[0].start = 0;
}

// Replacing [3, 7) by two units of C in runs 0:A, 5:B gives delta -2 and the runs 0:A, 3:C, 5:B.
// The piece's starts are relative to the piece.
void TextStory::SpliceRuns(LONG start, LONG end, LONG newLen, const std::vector<CharRun>& piece) {
  // Called after the text has been replaced: positions before start are as they were, the piece
  // occupies [start, start + newLen), old positions from end on are moved by delta.
  LONG delta = newLen - (end - start);
  std::vector<CharRun> out;
  out.reserve(runs_.size() + piece.size() + 2);
  std::size_t i = 0;
  for (; i < runs_.size() && runs_[i].start < start; ++i) out.push_back(runs_[i]);
  // The run that covers end continues after the piece.
  std::uint32_t atEnd = runs_[0].format;
  for (std::size_t k = 0; k < runs_.size() && runs_[k].start <= end; ++k) atEnd = runs_[k].format;
  for (const CharRun& p : piece) out.push_back({start + p.start, p.format});
  out.push_back({start + newLen, atEnd});
  // Runs starting after start and up to end are left out: the entry just pushed with atEnd already
  // stands for the last of them. The merge that follows joins equal formats that the edit has
  // brought together.
  for (; i < runs_.size(); ++i)
    if (runs_[i].start > end) out.push_back({runs_[i].start + delta, runs_[i].format});
  runs_ = std::move(out);
  MergeRuns();
}

// A paragraph lives and dies with its mark. Deleting the mark of "ab" in "ab\rcd\r", the range [2,
// 3), drops the entry ending at 3 and moves the one ending at 6 to 5, so the joined paragraph has
// the format of "cd". Inserted marks take the piece's formats in order, or fill.
void TextStory::SpliceParas(LONG start, LONG end, std::u16string_view inserted,
                            const std::vector<Paragraph>* pieceParas, std::uint32_t fill) {
  LONG delta = static_cast<LONG>(inserted.size()) - (end - start);
  std::vector<Paragraph> out;
  out.reserve(paras_.size() + 4);
  std::size_t i = 0;
  for (; i < paras_.size() && paras_[i].end <= start; ++i) out.push_back(paras_[i]);
  std::size_t pieceIndex = 0;
  for (std::size_t k = 0; k < inserted.size(); ++k) {
    if (inserted[k] != u'\r') continue;
    std::uint32_t f = fill;
    if (pieceParas && pieceIndex < pieceParas->size()) f = (*pieceParas)[pieceIndex++].format;
    out.push_back({start + static_cast<LONG>(k) + 1, f});
  }
  for (; i < paras_.size(); ++i)
    if (paras_[i].end - 1 >= end) out.push_back({paras_[i].end + delta, paras_[i].format});
  paras_ = std::move(out);
}

// Answers the number of units inserted after normalising, which can be less than text.size().
LONG TextStory::Replace(LONG start, LONG end, std::u16string_view text, std::uint32_t charFormat) {
  Clamp(start, end);
  // Both ends stop before the final mark, so it cannot be replaced, and text put at the very end
  // lands in front of it.
  start = std::min(start, Length() - 1);
  end = std::min(end, Length() - 1);
  std::u16string t;
  Normalise(text, t);
  // Read while the paragraph table is still the old one. Marks inside the new text split this
  // paragraph, and the parts they close keep its format.
  std::uint32_t fill = paras_[ParaIndexAt(start)].format;
  text_.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), t);
  LONG n = static_cast<LONG>(t.size());
  std::vector<CharRun> piece;
  if (n > 0) piece.push_back({0, charFormat});
  SpliceRuns(start, end, n, piece);
  SpliceParas(start, end, t, nullptr, fill);
  return n;
}

// The piece's format ids are taken over untranslated, so both stories must use the same pool. Its
// final mark stays behind: a piece of one paragraph is inserted as plain running text.
LONG TextStory::ReplaceWithStory(LONG start, LONG end, const TextStory& piece) {
  Clamp(start, end);
  start = std::min(start, Length() - 1);
  end = std::min(end, Length() - 1);
  std::u16string_view t(piece.text_.data(), piece.text_.size() - 1);  // without its final mark
  LONG n = static_cast<LONG>(t.size());
  std::uint32_t fill = paras_[ParaIndexAt(start)].format;
  // When the piece's last paragraph becomes a whole paragraph, it keeps its own format.
  bool whole = (start == 0 || text_[start - 1] == u'\r') && text_[end] == u'\r';
  text_.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), t);
  std::vector<CharRun> runs;
  for (const CharRun& r : piece.runs_)
    if (r.start < n) runs.push_back(r);
  SpliceRuns(start, end, n, runs);
  SpliceParas(start, end, t, &piece.paras_, fill);
  // The mark that followed the replaced range has survived and now sits at start + n. SpliceParas
  // formatted only the marks inside the piece, so this one is set here.
  if (whole) paras_[ParaIndexAt(start + n)].format = piece.paras_.back().format;
  return n;
}

// An empty range changes nothing. The change is called once for each distinct format in the range
// and its result reused, so it must depend on its argument alone.
void TextStory::ApplyCharFormat(LONG start, LONG end, const std::function<CharProps(const CharProps&)>& change) {
  Clamp(start, end);
  if (start == end) return;
  // Split at both ends, then rewrite the runs inside.
  auto split = [&](LONG pos) {
    if (pos >= Length()) return;
    std::size_t i = RunIndexAt(pos);
    if (runs_[i].start != pos) runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i) + 1, {pos, runs_[i].format});
  };
  split(start);
  split(end);
  std::unordered_map<std::uint32_t, std::uint32_t> done;
  for (std::size_t i = RunIndexAt(start); i < runs_.size() && runs_[i].start < end; ++i) {
    auto it = done.find(runs_[i].format);
    if (it == done.end())
      it = done.emplace(runs_[i].format, formats_->chars.Intern(change(CharFormat(runs_[i].format)))).first;
    runs_[i].format = it->second;
  }
  // The splits may have been needless, for instance when the change altered nothing; merging
  // removes them again.
  MergeRuns();
}

// Answers the first and last index, both inclusive. The range's end is exclusive, so [0, 3) in
// "ab\rcd\r" touches only the first paragraph, while an empty range touches the one it stands in.
std::pair<std::size_t, std::size_t> TextStory::ParasTouched(LONG start, LONG end) const {
  Clamp(start, end);
  std::size_t first = ParaIndexAt(start);
  std::size_t last = end > start ? ParaIndexAt(end - 1) : first;
  return {first, last};
}

// Unlike ApplyCharFormat, an empty range still changes the paragraph around it. Equal neighbours
// are not merged, as each mark needs its own entry.
void TextStory::ApplyParaFormat(LONG start, LONG end, const std::function<ParaProps(const ParaProps&)>& change) {
  auto [first, last] = ParasTouched(start, end);
  std::unordered_map<std::uint32_t, std::uint32_t> done;
  for (std::size_t i = first; i <= last; ++i) {
    auto it = done.find(paras_[i].format);
    if (it == done.end())
      it = done.emplace(paras_[i].format, formats_->paras.Intern(change(ParaFormat(paras_[i].format)))).first;
    paras_[i].format = it->second;
  }
}

LONG TextStory::NextCharFormatBoundary(LONG pos) const {
  if (pos >= Length()) return Length();
  return RunEnd(RunIndexAt(std::max<LONG>(pos, 0)));
}

// Looks at the character before pos, so a call made on a boundary moves on: with runs starting at
// 0 and 5, position 7 answers 5 and position 5 answers 0.
LONG TextStory::PrevCharFormatBoundary(LONG pos) const {
  if (pos <= 0) return 0;
  return runs_[RunIndexAt(pos - 1)].start;
}

LONG TextStory::NextParaFormatBoundary(LONG pos) const {
  if (pos >= Length()) return Length();
  // Paragraph entries are not merged as runs are, so neighbours of the same format have to be
  // walked over to find a real change.
  std::size_t i = ParaIndexAt(std::max<LONG>(pos, 0));
  while (i + 1 < paras_.size() && paras_[i + 1].format == paras_[i].format) ++i;
  return paras_[i].end;
}

LONG TextStory::PrevParaFormatBoundary(LONG pos) const {
  if (pos <= 0) return 0;
  std::size_t i = ParaIndexAt(pos - 1);
  while (i > 0 && paras_[i - 1].format == paras_[i].format) --i;
  return ParaStart(i);
}

LONG TextStory::NextParagraphBoundary(LONG pos) const {
  if (pos >= Length()) return Length();
  return paras_[ParaIndexAt(std::max<LONG>(pos, 0))].end;
}

LONG TextStory::PrevParagraphBoundary(LONG pos) const {
  if (pos <= 0) return 0;
  return ParaStart(ParaIndexAt(pos - 1));
}

// Passes the run of one class and the blanks behind it: in "ab  cd", position 0 answers 4. Blanks
// stop at a paragraph mark, and a mark is a step of its own.
LONG TextStory::NextWordBoundary(LONG pos) const {
  LONG n = Length();
  if (pos >= n) return n;
  pos = std::max<LONG>(pos, 0);
  WordClass c = ClassifyForWords(text_[pos]);
  if (c == WordClass::Break) return pos + 1;
  if (c != WordClass::Space)
    while (pos < n && ClassifyForWords(text_[pos]) == c) ++pos;
  while (pos < n && ClassifyForWords(text_[pos]) == WordClass::Space) ++pos;
  return pos;
}

// The mirror of NextWordBoundary: blanks are skipped first, then one run of a class, so in "ab
// cd" position 6 answers 4 and position 4 answers 0.
LONG TextStory::PrevWordBoundary(LONG pos) const {
  pos = std::min(pos, Length());
  if (pos <= 0) return 0;
  while (pos > 0 && ClassifyForWords(text_[pos - 1]) == WordClass::Space) --pos;
  if (pos == 0) return 0;
  WordClass c = ClassifyForWords(text_[pos - 1]);
  if (c == WordClass::Break) return pos - 1;
  while (pos > 0 && ClassifyForWords(text_[pos - 1]) == c) --pos;
  return pos;
}

// Answers the start of the match or -1; an empty search text finds nothing. The whole match must
// lie between the two bounds, which may come in either order.
LONG TextStory::Find(std::u16string_view what, LONG min, LONG max, bool forward, bool matchCase,
                     bool wholeWord) const {
  LONG n = Length();
  LONG lo = std::min(min, max < 0 ? n : max);
  LONG hi = std::max(min, max < 0 ? n : max);
  // With an open max, a backward search covers what lies before min: min 10 searches [0, 10),
  // where a forward search would run from 10 to the end.
  if (!forward && max < 0) lo = 0, hi = std::clamp<LONG>(min, 0, n);
  lo = std::clamp<LONG>(lo, 0, n);
  hi = std::clamp<LONG>(hi, 0, n);
  LONG m = static_cast<LONG>(what.size());
  if (m == 0 || hi - lo < m) return -1;
  auto eq = [&](char16_t a, char16_t b) { return matchCase ? a == b : base::ToLower(a) == base::ToLower(b); };
  auto matchAt = [&](LONG p) {
    for (LONG k = 0; k < m; ++k)
      if (!eq(text_[p + k], what[k])) return false;
    // An edge is refused only where two word characters meet: "cat" is not found in "concat". If
    // the search text itself begins or ends with a blank or punctuation, that side is not checked.
    if (wholeWord) {
      if (p > 0 && ClassifyForWords(text_[p - 1]) == WordClass::Word && ClassifyForWords(what[0]) == WordClass::Word)
        return false;
      if (p + m < n && ClassifyForWords(text_[p + m]) == WordClass::Word &&
          ClassifyForWords(what[m - 1]) == WordClass::Word)
        return false;
    }
    return true;
  };
  if (forward) {
    for (LONG p = lo; p + m <= hi; ++p)
      if (matchAt(p)) return p;
  } else {
    for (LONG p = hi - m; p >= lo; --p)
      if (matchAt(p)) return p;
  }
  return -1;
}

// Copies run by run and cuts at the marks, so that each mark brings its paragraph's format along.
// The result shares this story's pool and is a complete story with a final mark, even for an empty
// range.
TextStory TextStory::Slice(LONG start, LONG end) const {
  Clamp(start, end);
  TextStory out(formats_);
  out.Clear();
  for (LONG p = start; p < end;) {
    std::size_t ri = RunIndexAt(p);
    LONG runEnd = std::min(RunEnd(ri), end);
    LONG q = p;
    while (q < runEnd) {
      LONG cr = q;
      while (cr < runEnd && text_[cr] != u'\r') ++cr;
      out.Append(std::u16string_view(text_).substr(q, cr - q), runs_[ri].format);
      if (cr < runEnd) {
        out.EndParagraph(runs_[ri].format, paras_[ParaIndexAt(cr)].format);
        ++cr;
      }
      q = cr;
    }
    p = runEnd;
  }
  // The final mark: a slice that ended with a whole paragraph gets its own mark back as the final one.
  if (out.Length() > 0 && out.text_.back() == u'\r') {
    // Without this, [0, 3) of "ab\rcd\r" would end in two marks and gain an empty paragraph. The
    // mark goes with its paragraph entry and with any run that covered nothing else, and Finish
    // puts it back.
    out.paras_.pop_back();
    out.text_.pop_back();
    if (!out.runs_.empty() && out.runs_.back().start >= out.Length()) out.runs_.pop_back();
  }
  std::uint32_t cf = end > start ? CharFormatAt(end - 1) : CharFormatAt(start);
  out.Finish(cf, paras_[ParaIndexAt(end > start ? end - 1 : start)].format);
  return out;
}

// Checks what the lookups rely on: a final mark, runs that start at 0, strictly ascend, differ
// from their neighbours and begin inside the text, and exactly one paragraph entry behind each
// mark.
bool TextStory::Valid() const {
  if (text_.empty() || text_.back() != u'\r') return false;
  if (runs_.empty() || runs_[0].start != 0) return false;
  for (std::size_t i = 1; i < runs_.size(); ++i)
    if (runs_[i].start <= runs_[i - 1].start || runs_[i].format == runs_[i - 1].format) return false;
  if (runs_.back().start >= Length()) return false;
  std::size_t k = 0;
  for (LONG i = 0; i < Length(); ++i) {
    if (text_[i] != u'\r') continue;
    if (k >= paras_.size() || paras_[k].end != i + 1) return false;
    ++k;
  }
  return k == paras_.size();
}

// Records.

bool IsWide(const CHARFORMATW& cf) { return cf.cbSize >= sizeof(CHARFORMAT2W); }
// The wider record is recognised by its size field alone, and the functions below cast on that
// answer, so cbSize must be set truthfully before a record is passed in.
bool IsWide(const PARAFORMAT& pf) { return pf.cbSize >= sizeof(PARAFORMAT2); }

// Reads at most LF_FACESIZE - 1 units, so a name without a terminator does not run past the array.
std::u16string FaceOf(const CHARFORMATW& cf) {
  std::size_t n = 0;
  while (n < LF_FACESIZE - 1 && cf.szFaceName[n] != 0) ++n;
  return std::u16string(cf.szFaceName, n);
}

void SetFace(CHARFORMATW& cf, std::u16string_view face) {
  std::size_t n = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
  std::fill(std::begin(cf.szFaceName), std::end(cf.szFaceName), u'\0');
  std::copy_n(face.data(), n, cf.szFaceName);
}

namespace {

void SetEffect(CharProps& p, DWORD bit, bool on) {
  if (on)
    p.effects |= bit;
  else
    p.effects &= ~bit;
}

}  // namespace

// Changes only the fields named in the mask. A height of 0 or less and a weight outside 1 to 1000
// leave the old value; larger heights and offsets are limited.
void ApplyCharFormatRecord(CharProps& p, const CHARFORMATW& cf) {
  DWORD m = cf.dwMask;
  bool wide = IsWide(cf);
  if (m & CFM_FACE) p.face = FaceOf(cf);
  if (m & CFM_FACE) p.pitchFamily = cf.bPitchAndFamily;
  if (m & CFM_CHARSET) p.charset = cf.bCharSet;
  if ((m & CFM_SIZE) && cf.yHeight > 0) p.height = std::min(cf.yHeight, kMaxHeight);
  if (m & CFM_OFFSET) p.offset = std::clamp<LONG>(cf.yOffset, -kMaxHeight, kMaxHeight);
  if (m & CFM_COLOR) p.color = cf.crTextColor & 0xFFFFFF;
  for (DWORD bit : {CFE_BOLD, CFE_ITALIC, CFE_UNDERLINE, CFE_STRIKEOUT, CFE_PROTECTED})
    if (m & bit) SetEffect(p, bit, cf.dwEffects & bit);
  if (m & CFM_BOLD) p.weight = (cf.dwEffects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
  if (!wide) return;
  const auto& c2 = static_cast<const CHARFORMAT2W&>(cf);
  for (DWORD bit : {CFE_SHADOW, CFE_EMBOSS, CFE_ALLCAPS, CFE_HIDDEN})
    if (m & bit) SetEffect(p, bit, cf.dwEffects & bit);
  if (m & CFM_SUBSCRIPT) {
    // One of the two at a time; both asked for means superscript.
    bool sup = cf.dwEffects & CFE_SUPERSCRIPT;
    bool sub = !sup && (cf.dwEffects & CFE_SUBSCRIPT);
    SetEffect(p, CFE_SUPERSCRIPT, sup);
    SetEffect(p, CFE_SUBSCRIPT, sub);
  }
  // Weight and the bold effect are kept in step in both directions. When a record sets both, the
  // weight wins because it is applied last: bold with a weight of 400 ends up not bold.
  if ((m & CFM_WEIGHT) && c2.wWeight >= 1 && c2.wWeight <= 1000) {
    p.weight = c2.wWeight;
    SetEffect(p, CFE_BOLD, c2.wWeight >= 600);
  }
  if (m & CFM_LCID) p.lcid = c2.lcid;
}

// The caller sets cbSize beforehand and looks after dwMask, which is not written here. A short
// record receives only the five effects it can name.
void FillCharFormatRecord(const CharProps& p, CHARFORMATW& cf) {
  cf.dwEffects = p.effects & (IsWide(cf) ? kKeptEffects : (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT |
                                                           CFE_PROTECTED));
  cf.yHeight = p.height;
  cf.yOffset = p.offset;
  cf.crTextColor = p.color;
  cf.bCharSet = p.charset;
  cf.bPitchAndFamily = p.pitchFamily;
  SetFace(cf, p.face);
  if (!IsWide(cf)) return;
  auto& c2 = static_cast<CHARFORMAT2W&>(cf);
  c2.wWeight = p.weight;
  c2.lcid = p.lcid;
}

// Answers the mask bits of the fields in which both agree. Face and pitch family count as one,
// since applying CFM_FACE sets both.
DWORD SameCharFields(const CharProps& a, const CharProps& b, bool wide) {
  DWORD m = 0;
  if (a.face == b.face && a.pitchFamily == b.pitchFamily) m |= CFM_FACE;
  if (a.charset == b.charset) m |= CFM_CHARSET;
  if (a.height == b.height) m |= CFM_SIZE;
  if (a.offset == b.offset) m |= CFM_OFFSET;
  if (a.color == b.color) m |= CFM_COLOR;
  DWORD diff = a.effects ^ b.effects;
  for (DWORD bit : {CFE_BOLD, CFE_ITALIC, CFE_UNDERLINE, CFE_STRIKEOUT, CFE_PROTECTED})
    if (!(diff & bit)) m |= bit;
  if (!wide) return m;
  for (DWORD bit : {CFE_SHADOW, CFE_EMBOSS, CFE_ALLCAPS, CFE_HIDDEN})
    if (!(diff & bit)) m |= bit;
  if (!(diff & (CFE_SUBSCRIPT | CFE_SUPERSCRIPT))) m |= CFM_SUBSCRIPT;
  if (a.weight == b.weight) m |= CFM_WEIGHT;
  if (a.lcid == b.lcid) m |= CFM_LCID;
  return m;
}

void ApplyParaFormatRecord(ParaProps& p, const PARAFORMAT& pf) {
  DWORD m = pf.dwMask;
  auto indent = [](LONG v) { return std::clamp<LONG>(v, -kMaxIndent, kMaxIndent); };
  // The relative indent wins over the absolute one when both are asked for: 720 with -360 gives
  // 360. The inner limit comes before the addition so that the sum cannot overflow.
  if (m & PFM_OFFSETINDENT)
    p.startIndent = indent(p.startIndent + indent(pf.dxStartIndent));
  else if (m & PFM_STARTINDENT)
    p.startIndent = indent(pf.dxStartIndent);
  if (m & PFM_RIGHTINDENT) p.rightIndent = indent(pf.dxRightIndent);
  if (m & PFM_OFFSET) p.offset = indent(pf.dxOffset);
  if ((m & PFM_ALIGNMENT) && pf.wAlignment >= PFA_LEFT && pf.wAlignment <= PFA_JUSTIFY) p.alignment = pf.wAlignment;
  if (m & PFM_NUMBERING) p.numbering = pf.wNumbering;
  if (m & PFM_TABSTOPS) {
    int n = std::clamp<int>(pf.cTabCount, 0, MAX_TAB_STOPS);
    // Slots beyond the count are cleared because SameParaFields compares the whole array;
    // leftovers would make equal tab settings look different.
    p.tabs.fill(0);
    for (int i = 0; i < n; ++i) p.tabs[i] = pf.rgxTabs[i];
    p.tabCount = static_cast<SHORT>(n);
  }
  if (!IsWide(pf)) return;
  const auto& p2 = static_cast<const PARAFORMAT2&>(pf);
  // Negative values count hundredths of a line and positive ones are lengths, hence the two
  // different limits: -150 is a space of one and a half lines.
  if (m & PFM_SPACEBEFORE) p.spaceBefore = std::clamp<LONG>(p2.dySpaceBefore, -kMaxLineHundredths, kMaxIndent);
  if (m & PFM_SPACEAFTER) p.spaceAfter = std::clamp<LONG>(p2.dySpaceAfter, -kMaxLineHundredths, kMaxIndent);
  // The rule gives the value its meaning, so an unknown rule leaves both as they were.
  if ((m & PFM_LINESPACING) && p2.bLineSpacingRule <= 5) {
    p.lineSpacingRule = p2.bLineSpacingRule;
    p.lineSpacing = std::clamp<LONG>(p2.dyLineSpacing, -kMaxIndent, kMaxIndent);
  }
  if (m & PFM_NUMBERINGTAB) p.numberingTab = p2.wNumberingTab;
  if (m & PFM_NUMBERINGSTART) p.numberingStart = p2.wNumberingStart;
  if ((m & PFM_NUMBERINGSTYLE) && (p2.wNumberingStyle & 0xFF) == 0 && p2.wNumberingStyle <= PFNS_PLAIN)
    p.numberingStyle = p2.wNumberingStyle;
}

// Copies all tab slots, not just those in use, so no old values remain in the caller's record. As
// with characters, dwMask is left alone.
void FillParaFormatRecord(const ParaProps& p, PARAFORMAT& pf) {
  pf.wNumbering = p.numbering;
  pf.dxStartIndent = p.startIndent;
  pf.dxRightIndent = p.rightIndent;
  pf.dxOffset = p.offset;
  pf.wAlignment = p.alignment;
  pf.cTabCount = p.tabCount;
  for (int i = 0; i < MAX_TAB_STOPS; ++i) pf.rgxTabs[i] = p.tabs[i];
  if (!IsWide(pf)) return;
  auto& p2 = static_cast<PARAFORMAT2&>(pf);
  p2.dySpaceBefore = p.spaceBefore;
  p2.dySpaceAfter = p.spaceAfter;
  p2.dyLineSpacing = p.lineSpacing;
  p2.bLineSpacingRule = p.lineSpacingRule;
  p2.wNumberingTab = p.numberingTab;
  p2.wNumberingStart = p.numberingStart;
  p2.wNumberingStyle = p.numberingStyle;
}

// Equal start indents report the absolute and the relative bit together, as both write the same
// field. Line spacing agrees only if value and rule do.
DWORD SameParaFields(const ParaProps& a, const ParaProps& b, bool wide) {
  DWORD m = 0;
  if (a.startIndent == b.startIndent) m |= PFM_STARTINDENT | PFM_OFFSETINDENT;
  if (a.rightIndent == b.rightIndent) m |= PFM_RIGHTINDENT;
  if (a.offset == b.offset) m |= PFM_OFFSET;
  if (a.alignment == b.alignment) m |= PFM_ALIGNMENT;
  if (a.numbering == b.numbering) m |= PFM_NUMBERING;
  if (a.tabCount == b.tabCount && a.tabs == b.tabs) m |= PFM_TABSTOPS;
  if (!wide) return m;
  if (a.spaceBefore == b.spaceBefore) m |= PFM_SPACEBEFORE;
  if (a.spaceAfter == b.spaceAfter) m |= PFM_SPACEAFTER;
  if (a.lineSpacing == b.lineSpacing && a.lineSpacingRule == b.lineSpacingRule) m |= PFM_LINESPACING;
  if (a.numberingTab == b.numberingTab) m |= PFM_NUMBERINGTAB;
  if (a.numberingStart == b.numberingStart) m |= PFM_NUMBERINGSTART;
  if (a.numberingStyle == b.numberingStyle) m |= PFM_NUMBERINGSTYLE;
  return m;
}

}  // namespace textsvc
