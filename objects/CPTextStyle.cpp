/*
 * Stores text formatting per indent level, as a character record and a paragraph record whose
 * masks tell which fields count. Create builds the object and Init fills in default levels for the
 * text type; the effective getters merge level 0 up to the requested one, so a deeper level needs
 * to hold only its differences. Setting replaces a record while merging combines it with the old
 * one, and only the character merge writes undo data, which Undo and Redo read back in the same
 * layout. The XTextStyle face converts between these records and the binary-presentation form.
 */
#include "objects/CPTextStyle.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "document/CPDoc.h"
#include "text/CPFontTable.h"

using namespace textattr;

namespace {

constexpr std::uint16_t kNoFont = 0xFFFF;  // -1 in the 16-bit font fields

/// Paragraph assignment: every field, but the tab stops only when the source carries them.
void AssignPara(CPParaAttr& to, const CPParaAttr& from) {
  CPParaAttr r = from;
  // Without the tab bit in the source, its tab fields mean nothing, so the target's count and
  // stops are carried over before the whole record is overwritten.
  if (!from.Has(kParaTabs)) {
    r.tabCount = to.tabCount;
    std::memcpy(r.tabs, to.tabs, sizeof r.tabs);
  }
  to = r;
}

// The values of a complete level 0 that differ between text types; Init sets the shared ones
// itself. Rows are filled by position, so field order matters: the row for type 1 means size 32,
// bullet flags 1, alignment 0, space before 20 and left margin 216.
struct FullLevel0 {
  std::int32_t type;
  std::uint16_t size, bulletFlags, alignment;
  std::int16_t spaceBefore, leftMargin;
  std::uint8_t charWrap, overflow;
};
constexpr FullLevel0 kFull[] = {
    {0, 44, 0, 1, 0, 0, 0, 0},
    {1, 32, 1, 0, 20, 216, 0, 0},
    {4, 18, 0, 0, 0, 0, 1, 1},
};

}  // namespace

CPTextStyle* CPTextStyle::Create(CPDoc* document, CPSlide* owner, std::int32_t textType, CPFontTable* fonts) {
  if (!document) return nullptr;
  auto* style = new (std::nothrow) CPTextStyle();
  if (!style) return nullptr;
  style->owner_ = owner;
  style->document_ = document;
  style->fonts_ = fonts;
  // Runs after the members are set, because Init looks up its font through fonts_.
  if (!style->Init(textType)) {
    style->ExternalRelease();
    return nullptr;
  }
  return style;
}

const framework::InterfaceMap* CPTextStyle::GetInterfaceMap() const {
  // Built once, on the first call, and chained to the base class's map so that the inherited faces
  // stay reachable.
  static const framework::InterfaceMap map(CCmdTarget::GetInterfaceMap(), {
      framework::Face<IVLPPTTextStyle, &CPTextStyle::m_xTextStyle>(),
  });
  return &map;
}

// Fills the levels through the plain setters, so no undo data arises. Types 0, 1 and 4 get a
// complete level 0 from kFull, and the switch then adds what else the type needs; type 0 has no
// case there and keeps level 0 alone.
bool CPTextStyle::Init(std::int32_t type) {
  textType_ = type;
  auto charSize = [](std::uint16_t size) {
    CPCharAttr c;
    c.mask = kCharSize;
    c.size = size;
    return c;
  };
  // The bullet character is filled in only when the mask claims it; text goes to the left margin
  // and bullet to the indent.
  auto indents = [](std::uint32_t mask, std::int32_t level, std::int16_t text, std::int16_t bullet) {
    CPParaAttr p;
    p.mask = mask;
    p.level = static_cast<std::uint16_t>(level);
    p.bulletChar = (mask & kParaBulletChar) ? 0x2022 : 0;
    p.leftMargin = text;
    p.indent = bullet;
    return p;
  };

  const FullLevel0* full = nullptr;
  for (const auto& f : kFull)
    if (f.type == type) full = &f;
  if (full) {
    // Stays at kNoFont when the style was created without a font table.
    std::uint16_t arial = kNoFont;
    if (fonts_) {
      CHARFORMAT2W cf;
      std::memcpy(cf.szFaceName, u"Arial", sizeof(u"Arial"));
      arial = static_cast<std::uint16_t>(fonts_->FindOrAddFont(cf));
    }
    CPCharAttr c;
    c.mask = 0xEF00;
    c.effects = 0;
    c.effectMask = kRichEditEffects;
    c.font = c.ansiFont = arial;
    c.eastAsianFont = c.symbolFont = kNoFont;
    c.size = full->size;
    c.color = 0x01000000;
    SetLevelCharAttr(0, c);

    CPParaAttr p;
    p.mask = 0x7FFFF;
    p.bulletFlags = full->bulletFlags;
    p.bulletChar = 0x2022;
    p.bulletFont = arial;
    p.bulletSize = 100;
    p.bulletColor = 0xFF000000;
    p.alignment = full->alignment;
    p.lineSpacing = 100;
    p.spaceBefore = full->spaceBefore;
    p.leftMargin = full->leftMargin;
    p.defaultTab = kMasterUnitsPerInch;
    p.charWrap = full->charWrap;
    p.wordWrap = 1;
    p.overflow = full->overflow;
    SetLevelParaAttr(0, p);
  }

  switch (type) {
    case 1: {
      const std::uint16_t sizes[] = {28, 24, 20};
      const std::int16_t textIndents[] = {468, 720, 1008, 1296};
      // Level 1 gets size 28, left margin 468 and indent 288; level 3 gets 20, 1008 and 864. Level
      // 4 has no entry in sizes, so the condition keeps the index inside the array and stores a
      // default character record.
      for (std::int32_t level = 1; level <= 4; ++level) {
        SetLevelCharAttr(level, level <= 3 ? charSize(sizes[level - 1]) : CPCharAttr());
        SetLevelParaAttr(level, indents(0xC05, level, textIndents[level - 1], static_cast<std::int16_t>(288 * level)));
      }
      break;
    }
    case 4:
      for (std::int32_t level = 1; level <= 4; ++level) {
        const auto indent = static_cast<std::int16_t>(288 * level);
        SetLevelCharAttr(level, CPCharAttr());
        // Margin and indent are equal here, running from 288 at level 1 to 1152 at level 4.
        CPParaAttr p = indents(0xC00, 0, indent, indent);
        SetLevelParaAttr(level, p);
      }
      break;
    case 5:
      // Starts at level 0, since kFull has no row for this type. The left margins run 0, 288, 576,
      // 864, 1152.
      for (std::int32_t level = 0; level <= 4; ++level) {
        CPParaAttr p;
        p.mask = kParaBulletFlags | kParaAlignment | kParaLeftMargin;
        p.alignment = 1;
        p.leftMargin = static_cast<std::int16_t>(288 * level);
        SetLevelCharAttr(level, CPCharAttr());
        SetLevelParaAttr(level, p);
      }
      break;
    case 6:
      // Default records still create the level, which Effective needs: it fails on a missing
      // level, not on one that adds nothing.
      SetLevelCharAttr(0, CPCharAttr());
      SetLevelParaAttr(0, CPParaAttr());
      break;
    case 7:
    case 8: {
      const std::uint16_t half[] = {28, 24, 20, 18, 18}, quarter[] = {24, 20, 18, 16, 16};
      for (std::int32_t level = 0; level <= 4; ++level) {
        // At level 0 type 7 gets size 28 and type 8 gets 24; type 8 also sets the alignment on
        // each level.
        SetLevelCharAttr(level, charSize(type == 7 ? half[level] : quarter[level]));
        CPParaAttr p;
        if (type == 8) {
          p.mask = kParaAlignment;
          p.alignment = 1;
        }
        SetLevelParaAttr(level, p);
      }
      break;
    }
    default: break;
  }
  return true;
}

// Looks up without adding an entry. The pointer leads into the map, so it must not be kept beyond
// the entry's life.
const CPTextStyle::Level* CPTextStyle::Find(std::int32_t level) const {
  auto it = levels_.find(level);
  return it == levels_.end() ? nullptr : &it->second;
}

bool CPTextStyle::SetLevelCharAttr(std::int32_t level, const CPCharAttr& attr) {
  LevelAt(level).chars = attr;
  return true;
}

bool CPTextStyle::SetLevelParaAttr(std::int32_t level, const CPParaAttr& attr) {
  AssignPara(LevelAt(level).paras, attr);
  return true;
}

// Records the state before and after the merge, as level, old record, level, new record. For a
// level that did not exist, the old record is a default one, so undoing leaves the level present
// with default values.
bool CPTextStyle::MergeLevelCharAttr(std::int32_t level, const CPCharAttr& attr) {
  CPCharAttr old;
  auto it = levels_.find(level);
  if (it != levels_.end()) {
    old = it->second.chars;
    MergeCharAttr(old, attr, it->second.chars);
  } else {
    LevelAt(level).chars = attr;
  }
  // The change is already made here; when no undo record is obtained it simply stays unrecorded.
  if (document_) {
    if (CPUndoCommandData* record = document_->AddUndoData(this, nullptr, kUndoMergeChar, 1)) {
      record->WriteInt32(level);
      record->Write(&old, sizeof old);
      record->WriteInt32(level);
      record->Write(&levels_[level].chars, sizeof(CPCharAttr));
      record->Commit();
    }
  }
  return true;
}

bool CPTextStyle::MergeLevelParaAttr(std::int32_t level, const CPParaAttr& attr) {
  auto it = levels_.find(level);
  if (it != levels_.end())
    MergeParaAttr(it->second.paras, attr, it->second.paras);
  else
    LevelAt(level).paras = attr;
  return true;
}

namespace {

// The copy of one record of a level; false with a cleared mask when the level is missing.
template <typename Level, typename Attr>
bool CopyLevel(const Level* level, Attr Level::*member, Attr& out) {
  if (level) {
    out = level->*member;
    return true;
  }
  out.mask = 0;
  return false;
}

}  // namespace

bool CPTextStyle::GetLevelCharAttr(std::int32_t level, CPCharAttr& out) const {
  return CopyLevel(Find(level), &Level::chars, out);
}

bool CPTextStyle::GetLevelParaAttr(std::int32_t level, CPParaAttr& out) const {
  return CopyLevel(Find(level), &Level::paras, out);
}

// Merges from level 0 upwards, reusing out as both base and result. For type 1 at level 2 that
// takes size 32, then 28, then 24. A gap at or below the requested level gives false with an empty
// mask, and a negative level gives true with a cleared record.
template <typename Attr, typename Merge>
bool CPTextStyle::Effective(std::int32_t level, Attr Level::*member, Merge merge, Attr& out) const {
  out.Clear();
  for (std::int32_t i = 0; i <= level; ++i) {
    const Level* l = Find(i);
    if (!l) {
      out.mask = 0;
      return false;
    }
    merge(out, l->*member, out);
  }
  return true;
}

bool CPTextStyle::GetEffectiveCharAttr(std::int32_t level, CPCharAttr& out) const {
  return Effective(level, &Level::chars, MergeCharAttr, out);
}

bool CPTextStyle::GetEffectiveParaAttr(std::int32_t level, CPParaAttr& out) const {
  return Effective(level, &Level::paras, MergeParaAttr, out);
}

std::int32_t CPTextStyle::FindLevelByParaValue(std::int32_t value) const {
  // Compares the indent, not the left margin, and skips levels whose mask does not claim it, as
  // their stored value does not count.
  for (const auto& [level, l] : levels_)
    if (l.paras.Has(kParaIndent) && l.paras.indent == value) return level;
  return -1;
}

bool CPTextStyle::ReadRecord(CPUndoCommandData& record, bool second) {
  std::optional<std::int32_t> level;
  CPCharAttr attr;
  // The record can only be read in order, so redo reads past the old pair to reach the new one.
  // The level is written after all reads succeed, so a short record leaves it unchanged.
  for (int pass = 0; pass <= (second ? 1 : 0); ++pass) {
    level = record.ReadInt32();
    if (!level || record.Read(&attr, sizeof attr) != sizeof attr) return false;
  }
  LevelAt(*level).chars = attr;
  return true;
}

bool CPTextStyle::Undo(CPUndoRedoContext&, CPUndoCommandData& record) {
  // A record with another code is ignored and still answered with true.
  if (record.GetCode() == kUndoMergeChar) ReadRecord(record, false);
  return true;
}

bool CPTextStyle::Redo(CPUndoRedoContext&, CPUndoCommandData& record) {
  if (record.GetCode() == kUndoMergeChar) ReadRecord(record, true);
  return true;
}

// ---- the binary-presentation face ----

HRESULT CPTextStyle::XTextStyle::GetLevelCount(std::int32_t* count) {
  if (!count) return E_INVALIDARG;
  *count = std::min(owner()->LevelCount(), kMaxReportedLevels);
  // A style without levels reports 0 with S_FALSE, which is still a success code; callers must
  // look at the count.
  return *count >= 1 ? S_OK : S_FALSE;
}

HRESULT CPTextStyle::XTextStyle::SetParaAttr(std::int32_t level, std::span<const std::byte> block) {
  if (block.data() == nullptr) return E_INVALIDARG;
  CPParaAttr attr;
  if (!CPParaAttr::FromPPT(block, attr)) return E_INVALIDARG;
  // The level comes from the argument, whatever the block held. SetLevelParaAttr then keeps the
  // old tab stops when the block brings none.
  attr.level = static_cast<std::uint16_t>(level);
  owner()->SetLevelParaAttr(level, attr);
  return S_OK;
}

HRESULT CPTextStyle::XTextStyle::SetCharAttr(std::int32_t level, const PPTCharAttr* block) {
  if (!block) return E_INVALIDARG;
  CPCharAttr attr;
  CPCharAttr::FromPPT(*block, attr);
  owner()->SetLevelCharAttr(level, attr);
  return S_OK;
}

HRESULT CPTextStyle::XTextStyle::GetParaAttr(std::int32_t level, std::vector<std::byte>* block) {
  if (!block) return E_INVALIDARG;
  CPParaAttr attr;
  owner()->GetLevelParaAttr(level, attr);
  // The level travels as an argument, so it is left out of the block. The bit must go before
  // PPTSize, so that the size and the written data follow the same mask.
  attr.mask &= ~kParaLevel;
  block->assign(CPParaAttr::PPTSize(attr), std::byte{0});
  CPParaAttr::ToPPT(attr, *block);
  return S_OK;
}

HRESULT CPTextStyle::XTextStyle::GetCharAttr(std::int32_t level, PPTCharAttr* block) {
  if (!block) return E_INVALIDARG;
  CPCharAttr attr;
  // The result is not needed: a missing level leaves the mask at 0, and a record that claims no
  // fields is converted.
  owner()->GetLevelCharAttr(level, attr);
  CPCharAttr::ToPPT(attr, *block);
  return S_OK;
}
