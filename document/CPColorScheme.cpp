/*
 * Keeps the default colours of slides as plain COLORREF values and supplies twelve standard sets
 * of them from a constant table. A scheme starts with eight zero entries, and its count can change
 * when a whole array is stored. Reads outside the current count give 0, which lets comparison and
 * palette creation walk a fixed eight entries whatever the count is. The list class owns its
 * schemes through unique pointers, copies them deeply and hands out borrowed pointers.
 */
#include "document/CPColorScheme.h"

#include <algorithm>

namespace {

// 0x00BBGGRR, entry 0 first.
constexpr COLORREF kBuiltIn[scheme::kBuiltInCount][scheme::kEntries] = {
    {0xFFFFFF, 0x000000, 0x808080, 0x000000, 0xE3E0BB, 0x993333, 0x999900, 0x00CC99},
    {0xFFFFFF, 0x000000, 0x969696, 0x000000, 0x53DFFB, 0x6699FF, 0x0033CC, 0x006699},
    {0xFFFFFF, 0x000000, 0x808080, 0x000000, 0xFFCC99, 0xFFCCCC, 0xCC3333, 0xFF67AF},
    {0xF1F6DE, 0x000000, 0x969696, 0x000000, 0xFFFFFF, 0xFFC68D, 0xCC6600, 0x00A800},
    {0xD9FFFF, 0x000000, 0x777777, 0x000000, 0xF7FFFF, 0xCCCC33, 0x5050FF, 0x0099FF},
    {0x808000, 0xFFFFFF, 0x585A00, 0x99FFFF, 0x626400, 0xC76F6D, 0xFFFF00, 0x00FF00},
    {0x000080, 0xFFFFFF, 0x001F5C, 0x93D2DF, 0x0033CC, 0x6079BE, 0x99FFFF, 0x19A2D3},
    {0x990000, 0xFFFFFF, 0x663300, 0xFFFFCC, 0xCC6633, 0x00B000, 0xFFCC66, 0x01E7FF},
    {0x000000, 0xFFFFFF, 0x996633, 0xF1EBE3, 0x993300, 0x4B8A46, 0xFFCC66, 0x00E5F0},
    {0x5D6B68, 0xFFFFFF, 0x777777, 0xCBD1D1, 0x829090, 0xA89E80, 0x66CCFF, 0xB9DCE9},
    {0x996666, 0xFFFFFF, 0x5C3E3E, 0xFFFFFF, 0x7B5960, 0xFF6666, 0xFFCC99, 0x99FFFF},
    {0x263E52, 0xFFFFFF, 0x15202D, 0x8DC0DF, 0x707B8C, 0x2F5F8F, 0x00B4CC, 0xA09E8C},
};

}  // namespace

CPColorScheme::CPColorScheme() : colors_(scheme::kEntries, 0) {}

// Reading through GetColor pads a short scheme with zeros: one with three entries equals one
// holding the same three followed by five zeros. Entries past the eighth do not take part.
bool CPColorScheme::operator==(const CPColorScheme& other) const {
  for (std::int32_t i = 0; i < scheme::kEntries; ++i)
    if (GetColor(i) != other.GetColor(i)) return false;
  return true;
}

COLORREF CPColorScheme::GetColor(std::int32_t index) const {
  return index >= 0 && index < GetCount() ? colors_[static_cast<std::size_t>(index)] : 0;
}

void CPColorScheme::SetColor(std::int32_t index, COLORREF color) {
  if (index >= 0 && index < GetCount()) colors_[static_cast<std::size_t>(index)] = color;
}

// A negative n becomes 0 so that the assigned range is empty rather than reversed. The count
// follows n, so after storing three entries SetColor ignores index 3.
void CPColorScheme::SetColors(const COLORREF* colors, std::int32_t n) {
  n = std::max(n, 0);
  colors_.assign(colors, colors + n);
}

void CPColorScheme::GetColors(COLORREF* out, std::int32_t& count) const {
  count = GetCount();
  std::copy(colors_.begin(), colors_.end(), out);
}

CPPalette CPColorScheme::CreatePalette() const {
  CPPalette palette{};
  for (std::int32_t i = 0; i < scheme::kEntries; ++i) {
    const COLORREF c = GetColor(i);
    // Red sits in the lowest byte: 0x993333 gives red 0x33, green 0x33 and blue 0x99.
    palette[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(c & 0xFF),
                                            static_cast<std::uint8_t>((c >> 8) & 0xFF),
                                            static_cast<std::uint8_t>((c >> 16) & 0xFF), 0};
  }
  return palette;
}

const COLORREF* CPColorScheme::BuiltIn(std::int32_t index) {
  return index >= 0 && index < scheme::kBuiltInCount ? kBuiltIn[index] : nullptr;
}

CPColorSchemes& CPColorSchemes::operator=(const CPColorSchemes& other) {
  // Without this test a self-assignment would empty its own source in RemoveAll before copying it.
  if (this == &other) return *this;
  RemoveAll();
  for (const auto& s : other.schemes_) schemes_.push_back(std::make_unique<CPColorScheme>(*s));
  return *this;
}

CPColorScheme* CPColorSchemes::GetAt(std::int32_t index) const {
  // The cast folds both range checks into one: -1 becomes 0xFFFFFFFF, which lies beyond the size.
  return static_cast<std::uint32_t>(index) < schemes_.size() ? schemes_[static_cast<std::size_t>(index)].get()
                                                             : nullptr;
}

std::int32_t CPColorSchemes::Find(const CPColorScheme& scheme) const {
  for (std::size_t i = 0; i < schemes_.size(); ++i)
    if (*schemes_[i] == scheme) return static_cast<std::int32_t>(i);
  return -1;
}

std::int32_t CPColorSchemes::Add(std::unique_ptr<CPColorScheme> scheme) {
  // A null scheme is dropped, and the returned count is then unchanged.
  if (scheme) schemes_.push_back(std::move(scheme));
  return GetCount();
}

void CPColorSchemes::RemoveAt(std::int32_t index) {
  if (static_cast<std::uint32_t>(index) < schemes_.size()) schemes_.erase(schemes_.begin() + index);
}

// Appends without looking for duplicates, so a second call on a list of 12 leaves 24.
void CPColorSchemes::AddBuiltIn() {
  for (std::int32_t i = 0; i < scheme::kBuiltInCount; ++i) {
    auto s = std::make_unique<CPColorScheme>();
    s->SetColors(kBuiltIn[i], scheme::kEntries);
    Add(std::move(s));
  }
}
