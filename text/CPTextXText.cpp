// CPText::XText: the face through which the binary-presentation component builds and reads a body.
// Everything it hands in is outside input: counts are checked against the block before anything
// changes, entries are read only within the block, and positions are clamped to the body.
#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <tuple>

#include "text/CPText.h"

using namespace textattr;

namespace {

constexpr std::uint32_t kTextIsRtf = 0x1;

constexpr std::size_t kCharEntrySize = CPCharRun::kPPTEntrySize;         // start, end, PPTCharAttr
constexpr std::size_t kLangEntrySize = 20;                              // start, end, PPTLangAttr, 2 unused
constexpr std::size_t kParaEntryFixed = 8 + sizeof(PPTParaAttrHeader) + 4;  // without the tab stops
constexpr std::size_t kParaTabCountOffset = 8 + offsetof(PPTParaAttrHeader, tabCount);
constexpr std::size_t kRulerSize = sizeof(CPTextRuler);

// Characters of a symbol font as the binary format stores them: U+F020 to U+F0FF stand for the
// font's codes 0x20 to 0xFF.
constexpr bool IsSymbolPrivateUse(char16_t c) { return c >= 0xF020 && c <= 0xF0FF; }

std::int32_t ReadInt32(const std::byte* p) {
  std::int32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void WriteInt32(std::byte* p, std::int32_t v) { std::memcpy(p, &v, sizeof v); }

/// Whether `count` entries of `entrySize` bytes fit into the block; refuses negative counts.
bool CountFits(std::int32_t count, std::size_t entrySize, std::span<const std::byte> block) {
  return count >= 0 && static_cast<std::size_t>(count) <= block.size() / entrySize;
}

/// The paragraph runs of a block, or nothing when an entry would run past the block.
std::optional<CPParaRunList> ReadParaEntries(std::int32_t count, std::span<const std::byte> block) {
  if (!CountFits(count, kParaEntryFixed, block)) return std::nullopt;
  CPParaRunList runs;
  runs.reserve(static_cast<std::size_t>(count));
  std::size_t at = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    if (block.size() - at < kParaEntryFixed) return std::nullopt;
    std::int16_t tabCount;
    std::memcpy(&tabCount, block.data() + at + kParaTabCountOffset, sizeof tabCount);
    const std::size_t stops = tabCount < 0 ? 0 : static_cast<std::size_t>(tabCount);
    const std::size_t entry = kParaEntryFixed + 4 * stops;
    if (block.size() - at < entry) return std::nullopt;
    CPParaRun run;
    run.start = ReadInt32(block.data() + at);
    run.end = ReadInt32(block.data() + at + 4);
    if (!CPParaAttr::FromPPT(block.subspan(at + 8, sizeof(PPTParaAttrHeader) + 4 * stops), run.attr))
      return std::nullopt;
    runs.push_back(run);
    at += entry;
  }
  return runs;
}

/// Empties the out arguments of a getter; false when either is null.
bool ResetOut(std::int32_t* count, std::vector<std::byte>* block) {
  if (!count || !block) return false;
  *count = 0;
  block->clear();
  return true;
}

/// One entry of `entrySize` bytes per run: start, end, then the external form of its record, which
/// `toExternal` writes at offset 8.
template <typename Run, typename ToExternal>
void WriteFixedEntries(const std::vector<Run>& runs, std::size_t entrySize, std::vector<std::byte>& block,
                       ToExternal toExternal) {
  block.assign(runs.size() * entrySize, std::byte{0});
  std::byte* at = block.data();
  for (const Run& run : runs) {
    WriteInt32(at, run.start);
    WriteInt32(at + 4, run.end);
    toExternal(run.attr, at + 8);
    at += entrySize;
  }
}

/// The number of tab stops a paragraph entry written for `attr` carries.
std::size_t WrittenStops(const CPParaAttr& attr) {
  return attr.Has(kParaTabs) ? static_cast<std::size_t>(attr.TabStopCount()) : 0;
}

}  // namespace

const framework::InterfaceMap* CPText::GetInterfaceMap() const {
  static const framework::InterfaceMap map(CCmdTarget::GetInterfaceMap(), {
      framework::Face<IVLPPTText, &CPText::m_xText>(),
  });
  return &map;
}

std::pair<std::int32_t, std::int32_t> CPText::ClampOutsideRange(std::int32_t start, std::int32_t end) const {
  std::int32_t limit = std::numeric_limits<std::int32_t>::max();
  // While the plain text is valid the runs describe it; the final paragraph mark sits at length.
  if (flags_ & kTextValid) limit = GetLength() < limit ? GetLength() + 1 : limit;
  start = std::clamp(start, 0, limit);
  end = std::clamp(end, start, limit);
  return {start, end};
}

void CPText::AppendOutsideCharRun(const CPCharRun& entry) {
  const auto [start, end] = ClampOutsideRange(entry.start, entry.end);
  if (!entry.attr.Has(kCharSymbolFont)) {
    charRuns_.push_back({start, end, entry.attr});
    return;
  }
  // Split over the characters of the text (not the paragraph mark after it): pieces of symbol
  // characters keep the symbol font, the pieces between them are told to use none.
  CPCharAttr plain = entry.attr;
  plain.mask &= ~kCharSymbolFont;
  plain.symbolFont = 0xFFFF;
  const std::int32_t last = std::min(end, GetLength());
  for (std::int32_t p = start; p < last;) {
    const bool symbol = IsSymbolPrivateUse(text_[static_cast<std::size_t>(p)]);
    std::int32_t q = p;
    for (; q < last && IsSymbolPrivateUse(text_[static_cast<std::size_t>(q)]) == symbol; ++q)
      if (symbol) text_[static_cast<std::size_t>(q)] = static_cast<char16_t>(text_[static_cast<std::size_t>(q)] & 0xFF);
    charRuns_.push_back({p, q, symbol ? entry.attr : plain});
    if (symbol) flags_ &= ~kWordListValid;
    p = q;
  }
}

HRESULT CPText::XText::SetText(std::uint32_t flags, const BSTR& text) {
  CPText& body = *owner();
  if (!(flags & kTextIsRtf)) {
    body.AssignText(std::u16string_view(text.Text()).substr(0, SysStringLen(text)));
    return S_OK;
  }
  std::u16string().swap(body.text_);
  body.flags_ = (body.flags_ & ~(kTextAssigned | kTextValid | kWordListValid)) | kRtfValid;
  if (body.Begin(kWriting) == kWriting) {
    // The image is kept with a terminating zero, two bytes at least.
    const std::vector<std::byte> bytes = text.Bytes();
    const std::byte zeros[2] = {};
    body.Write(bytes.data(), bytes.size());
    body.Write(zeros, bytes.empty() ? 2 : 1);
    body.End(kWriting);
  }
  return S_OK;
}

HRESULT CPText::XText::GetText(std::uint32_t flags, BSTR* out) {
  if (!out) return E_INVALIDARG;
  *out = BSTR();
  const CPText& body = *owner();
  if (flags & kTextIsRtf) {
    if (!(body.flags_ & kRtfValid)) return S_FALSE;
    body.GetBSTR(out);
    return S_OK;
  }
  // An empty text is given out as none, as a new body's is.
  if (!(body.flags_ & kTextValid) || body.text_.empty()) return S_FALSE;
  *out = SysAllocStringLen(body.text_.data(), body.text_.size());
  return S_OK;
}

HRESULT CPText::XText::SetTextKind(std::int32_t kind) {
  owner()->flags_ |= kKindSet;
  owner()->kind_ = kind;
  return S_OK;
}

HRESULT CPText::XText::GetTextKind(std::int32_t* kind) {
  if (!kind) return E_INVALIDARG;
  *kind = owner()->kind_;
  return S_OK;
}

HRESULT CPText::XText::ClearRuns() {
  owner()->paraRuns_.clear();
  owner()->charRuns_.clear();
  return S_OK;
}

HRESULT CPText::XText::SetParagraphs(std::int32_t count, std::span<const std::byte> block) {
  if (count == 0) return S_FALSE;
  if (block.empty()) return E_INVALIDARG;
  auto runs = ReadParaEntries(count, block);
  if (!runs) return E_INVALIDARG;
  CPText& body = *owner();
  for (CPParaRun& run : *runs) {
    std::tie(run.start, run.end) = body.ClampOutsideRange(run.start, run.end);
    body.paraRuns_.push_back(run);
  }
  body.flags_ |= kRunsValid;
  return S_OK;
}

HRESULT CPText::XText::SetCharRuns(std::int32_t count, std::span<const std::byte> block) {
  if (count == 0) return S_FALSE;
  if (block.empty() || !CountFits(count, kCharEntrySize, block)) return E_INVALIDARG;
  CPText& body = *owner();
  for (std::int32_t i = 0; i < count; ++i)
    body.AppendOutsideCharRun(*CPCharRun::FromPPT(block.subspan(static_cast<std::size_t>(i) * kCharEntrySize)));
  body.flags_ |= kRunsValid;
  return S_OK;
}

HRESULT CPText::XText::GetParagraphs(std::int32_t* count, std::vector<std::byte>* block) {
  if (!ResetOut(count, block)) return E_INVALIDARG;
  const CPText& body = *owner();
  if (!(body.flags_ & kRunsValid) || body.paraRuns_.empty()) return S_FALSE;
  std::size_t total = 0;
  for (const CPParaRun& run : body.paraRuns_) total += kParaEntryFixed + 4 * WrittenStops(run.attr);
  block->assign(total, std::byte{0});
  std::byte* at = block->data();
  for (const CPParaRun& run : body.paraRuns_) {
    const std::size_t stops = WrittenStops(run.attr);
    WriteInt32(at, run.start);
    WriteInt32(at + 4, run.end);
    CPParaAttr::ToPPT(run.attr, std::span(at + 8, sizeof(PPTParaAttrHeader) + 4 * stops));
    // The header's count says how many stops follow, so that a reader finds the next entry.
    const auto written = static_cast<std::int16_t>(stops);
    std::memcpy(at + kParaTabCountOffset, &written, sizeof written);
    at += kParaEntryFixed + 4 * stops;
  }
  *count = static_cast<std::int32_t>(body.paraRuns_.size());
  return S_OK;
}

HRESULT CPText::XText::GetCharRuns(std::int32_t* count, std::vector<std::byte>* block) {
  if (!ResetOut(count, block)) return E_INVALIDARG;
  const CPText& body = *owner();
  if (!(body.flags_ & kRunsValid) || body.charRuns_.empty()) return S_FALSE;
  WriteFixedEntries(body.charRuns_, kCharEntrySize, *block, [](const CPCharAttr& attr, std::byte* at) {
    PPTCharAttr ext;
    CPCharAttr::ToPPT(attr, ext);
    ext.unused = 0;
    std::memcpy(at, &ext, sizeof ext);
  });
  *count = static_cast<std::int32_t>(body.charRuns_.size());
  return S_OK;
}

HRESULT CPText::XText::SetFieldPosition(std::int32_t position) {
  owner()->fieldPosition_ = position;
  return S_OK;
}

HRESULT CPText::XText::SetLangRuns(std::int32_t count, std::span<const std::byte> block) {
  if (count == 0) return S_FALSE;
  if (block.empty() || !CountFits(count, kLangEntrySize, block)) return E_INVALIDARG;
  CPText& body = *owner();
  for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
    const std::byte* entry = block.data() + i * kLangEntrySize;
    PPTLangAttr ext;
    std::memcpy(static_cast<void*>(&ext), entry + 8, kPPTLangAttrSize);  // 10 of its 12 bytes
    CPLangRun run;
    std::tie(run.start, run.end) = body.ClampOutsideRange(ReadInt32(entry), ReadInt32(entry + 4));
    CPLangAttr::FromPPT(ext, run.attr);
    body.langRuns_.push_back(run);
  }
  return S_OK;
}

HRESULT CPText::XText::GetLangRuns(std::int32_t* count, std::vector<std::byte>* block) {
  if (!ResetOut(count, block)) return E_INVALIDARG;
  const CPText& body = *owner();
  if (body.langRuns_.empty()) return S_FALSE;
  WriteFixedEntries(body.langRuns_, kLangEntrySize, *block, [](const CPLangAttr& attr, std::byte* at) {
    PPTLangAttr ext;
    CPLangAttr::ToPPT(attr, ext);
    std::memcpy(at, &ext, kPPTLangAttrSize);
  });
  *count = static_cast<std::int32_t>(body.langRuns_.size());
  return S_OK;
}

HRESULT CPText::XText::SetRuler(std::span<const std::byte> block) {
  if (block.empty()) return S_FALSE;
  if (block.size() < kRulerSize) return E_INVALIDARG;
  std::memcpy(&owner()->ruler_, block.data(), kRulerSize);
  return S_OK;
}

HRESULT CPText::XText::GetRuler(std::vector<std::byte>* block) {
  if (!block) return E_INVALIDARG;
  const CPTextRuler& ruler = owner()->ruler_;
  if (ruler.mask == 0) return S_FALSE;
  block->resize(kRulerSize);
  std::memcpy(block->data(), &ruler, kRulerSize);
  return S_OK;
}
