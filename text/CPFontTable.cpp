/*
 * Keeps the document's fonts in numbered slots and finds them again by face name. `slots_` owns
 * the records and `faces_` maps each face to its slot; both are written only in Insert, which
 * keeps them in step. FindOrAddFont and InsertFont build a bare record from a format or header,
 * while XFonts::AddFont takes a whole exchanged block, and all of them end in Insert. The way back
 * is FillCharFormatFace, from index to face, and XFonts::GetFonts, which joins the stored images.
 */
#include "text/CPFontTable.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t kMaxFaceChars = 31;

/// The face of a zero-terminated field, cut at 31 characters.
std::u16string FaceOf(const char16_t* field, std::size_t units) {
  std::size_t n = 0;
  while (n < units && n < kMaxFaceChars && field[n] != 0) ++n;
  return std::u16string(field, n);
}

void CopyFace(const std::u16string& face, char16_t (&out)[LF_FACESIZE]) {
  // Clearing the whole array first leaves the 32nd unit zero, so even a 31-character face is
  // terminated.
  std::fill(std::begin(out), std::end(out), u'\0');
  std::copy_n(face.data(), std::min(face.size(), kMaxFaceChars), out);
}

}  // namespace

CPFontTable* CPFontTable::Create() { return new (std::nothrow) CPFontTable(); }

const framework::InterfaceMap* CPFontTable::GetInterfaceMap() const {
  static const framework::InterfaceMap map(CCmdTarget::GetInterfaceMap(), {
      framework::Face<IVLPPTFonts, &CPFontTable::m_xFonts>(),
  });
  return &map;
}

std::size_t CPFontTable::RecordLength(const PPTFontEntry& e) {
  if (e.extraDataFlag == 0) return sizeof(PPTFontEntry);
  if (e.extraLength < 1) return 0;
  return 73u + static_cast<std::size_t>(e.extraLength);
}

int CPFontTable::Find(const std::u16string& face) const {
  auto it = faces_.find(face);
  return it == faces_.end() ? -1 : it->second;
}

int CPFontTable::Insert(std::unique_ptr<Record> record) {
  // For a known face the new record is dropped and the old index returned, so indices already
  // stored in runs keep their meaning.
  const int known = Find(record->face);
  if (known >= 0) return known;
  auto empty = std::find(slots_.begin(), slots_.end(), nullptr);
  const int index = static_cast<int>(empty - slots_.begin());
  faces_[record->face] = index;
  if (empty == slots_.end())
    slots_.push_back(std::move(record));
  else
    *empty = std::move(record);
  return index;
}

int CPFontTable::InsertFont(const PPTFontEntry& entry) {
  auto record = std::make_unique<Record>();
  record->face = FaceOf(entry.face, 32);
  record->header = entry;
  // A record handed in as a bare header carries no extra data.
  record->header.extraDataFlag = 0;
  record->header.extraLength = 0;
  record->image.resize(sizeof(PPTFontEntry));
  // The image is copied after the flag and length are cleared, because GetFonts sends the image
  // and not the header.
  std::memcpy(record->image.data(), &record->header, sizeof(PPTFontEntry));
  return Insert(std::move(record));
}

int CPFontTable::FindOrAddFont(const CHARFORMAT2W& cf) {
  const std::u16string face = FaceOf(cf.szFaceName, LF_FACESIZE);
  const int known = Find(face);
  if (known >= 0) return known;
  PPTFontEntry entry;
  std::copy(face.begin(), face.end(), entry.face);
  entry.charSet = cf.bCharSet;
  entry.pitchAndFamily = cf.bPitchAndFamily;
  return InsertFont(entry);
}

void CPFontTable::GetCharFormat(int index, CHARFORMAT2W& out) const {
  out = CHARFORMAT2W();
  FillCharFormatFace(index, out);
}

bool CPFontTable::FillCharFormatFace(int index, CHARFORMAT2W& out) const {
  out.dwMask |= CFM_FACE | CFM_CHARSET;
  // A negative index becomes a huge unsigned number (-1 gives 4294967295) and fails the range test
  // like any other unknown index.
  const auto slot = static_cast<std::uint32_t>(index);
  if (slot < slots_.size() && slots_[slot]) {
    const Record& r = *slots_[slot];
    CopyFace(r.face, out.szFaceName);
    out.bCharSet = r.header.charSet;
    out.bPitchAndFamily = r.header.pitchAndFamily;
    return true;
  }
  CopyFace(u"Arial", out.szFaceName);
  out.bCharSet = ANSI_CHARSET;
  return false;
}

HRESULT CPFontTable::XFonts::GetCount(std::int32_t* count) {
  if (!count) return E_INVALIDARG;
  *count = static_cast<std::int32_t>(owner()->slots_.size());
  return S_OK;
}

HRESULT CPFontTable::XFonts::GetFonts(void*, std::int32_t* count, std::vector<std::byte>* block) {
  if (!count || !block) return E_INVALIDARG;
  *count = 0;
  block->clear();
  std::size_t total = 0;
  std::int32_t n = 0;
  for (const auto& slot : owner()->slots_) {
    if (!slot) continue;
    total += slot->image.size();
    ++n;
  }
  if (n == 0) return S_FALSE;
  block->reserve(total);
  for (const auto& slot : owner()->slots_)
    if (slot) block->insert(block->end(), slot->image.begin(), slot->image.end());
  *count = n;
  return S_OK;
}

HRESULT CPFontTable::XFonts::AddFont(std::span<const std::byte> block) {
  PPTFontEntry header;
  if (block.size() < sizeof header) return E_INVALIDARG;
  std::memcpy(&header, block.data(), sizeof header);
  const std::size_t length = RecordLength(header);
  // The length comes from the block's own header, so it is checked against the bytes really there.
  // Bytes beyond it are allowed and not stored.
  if (length == 0 || length > block.size()) return E_INVALIDARG;
  auto record = std::make_unique<Record>();
  record->face = FaceOf(header.face, 32);
  // The first record of a face wins: a later block is accepted with S_OK, but its data is ignored.
  if (owner()->Find(record->face) >= 0) return S_OK;
  record->header = header;
  record->image.assign(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(length));
  owner()->Insert(std::move(record));
  return S_OK;
}
