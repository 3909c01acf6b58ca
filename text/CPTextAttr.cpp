/*
 * Works on masked attribute records, where a field counts if its mask bit is set and an effect if
 * its effect-mask bit is. Rich-edit formats and external forms are converted into records and
 * back; in between, a record can be overlaid on another, stripped of what a reference already
 * says, or reduced to what two records agree on. Merging and intersecting build the result in a
 * local record and assign it last, so the output may be one of the inputs. The functions share
 * constant tables and no changing state.
 */
#include "text/CPTextAttr.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

using namespace textattr;

namespace {

// A twip is 1/1440 inch and a master unit 1/576 inch, so one master unit is 2.5 twips and 48 of
// them are 120 twips.
constexpr double kTwipsPerMasterUnit = 1440.0 / 576.0;

/// A double cut toward zero into the range of T (values outside saturate).
template <typename T>
T TruncateTo(double v) {
  // NaN has no place in an integer range and casting it is undefined behaviour, so it becomes 0
  // before the clamp.
  if (std::isnan(v)) return 0;
  const double lo = static_cast<double>(std::numeric_limits<T>::min());
  const double hi = static_cast<double>(std::numeric_limits<T>::max());
  // The clamp comes before the cast because converting an out-of-range double to an integer is
  // undefined; 70000 cut to 16 unsigned bits gives 65535.
  return static_cast<T>(std::clamp(std::trunc(v), lo, hi));
}

// Halves go toward positive infinity: 2.5 gives 3 and -2.5 gives -2.
template <typename T>
T RoundTo(double v) {
  return TruncateTo<T>(std::floor(v + 0.5));
}

// Effect bits of the records and the presence bits of the external mask's low byte.
struct EffectPresence {
  std::uint16_t effect;
  std::uint32_t presence;
};
// The two numberings part after underline: shadow is 0x10 as an effect but 0x8 as a presence bit,
// strike 0x100 but 0x40. The bits therefore go through this table and cannot be copied. kCaps has
// no row, so it gets no presence bit.
constexpr EffectPresence kPresence[] = {{kBold, 0x1},     {kItalic, 0x2},   {kUnderline, 0x4}, {kShadow, 0x8},
                                        {kEffect20, 0x10}, {kEffect80, 0x20}, {kStrike, 0x40},  {kEmboss, 0x80}};

// Rich-edit effect bits of the record effects.
struct EffectFormat {
  std::uint16_t effect;
  DWORD mask;
  DWORD value;
};
// One row for each bit of kRichEditEffects. Both rich-edit conversions walk the table, so a new
// effect needs a row here, its bit in that constant and its CFM bit in kEffectMasks of
// FromCharFormat.
constexpr EffectFormat kFormatEffects[] = {{kBold, CFM_BOLD, CFE_BOLD},
                                           {kItalic, CFM_ITALIC, CFE_ITALIC},
                                           {kUnderline, CFM_UNDERLINE, CFE_UNDERLINE},
                                           {kStrike, CFM_STRIKEOUT, CFE_STRIKEOUT},
                                           {kShadow, CFM_SHADOW, CFE_SHADOW},
                                           {kEmboss, CFM_EMBOSS, CFE_EMBOSS},
                                           {kCaps, CFM_ALLCAPS, CFE_ALLCAPS}};

/// Drops each field's bit from `record` where both records set it with the same value.
template <typename Attr, typename... M>
void DropEqual(const Attr& reference, Attr& record, std::pair<std::uint32_t, M Attr::*>... fields) {
  // The fold below runs this once per pair. Clearing the bit is enough to drop a field; its old
  // value stays in the record and no longer counts.
  auto one = [&](std::uint32_t bit, auto member) {
    if (record.Has(bit) && reference.Has(bit) && record.*member == reference.*member) record.mask &= ~bit;
  };
  (one(fields.first, fields.second), ...);
}

/// Copies the fields that the record and its external form share by name (the mask included).
template <typename From, typename To>
void CopyCharFields(const From& in, To& out) {
  // The mask goes over raw, although its low byte and bit 0x1000 have a meaning in the external
  // form alone. ToPPT therefore rewrites it after this copy, and both directions translate the
  // effect mask themselves.
  out.mask = in.mask;
  out.effects = in.effects;
  out.font = in.font;
  out.eastAsianFont = in.eastAsianFont;
  out.ansiFont = in.ansiFont;
  out.symbolFont = in.symbolFont;
  out.size = in.size;
  out.color = in.color;
  out.position = in.position;
}

// Tab count and stops are left to the callers: the external count is signed, and its stops follow
// the header instead of lying inside it.
template <typename From, typename To>
void CopyParaFields(const From& in, To& out) {
  out.mask = in.mask;
  out.level = in.level;
  out.bulletFlags = in.bulletFlags;
  out.bulletChar = in.bulletChar;
  out.bulletFont = in.bulletFont;
  out.bulletSize = in.bulletSize;
  out.bulletColor = in.bulletColor;
  out.alignment = in.alignment;
  out.lineSpacing = in.lineSpacing;
  out.spaceBefore = in.spaceBefore;
  out.spaceAfter = in.spaceAfter;
  out.leftMargin = in.leftMargin;
  out.indent = in.indent;
  out.defaultTab = in.defaultTab;
  out.fontAlign = in.fontAlign;
  out.charWrap = in.charWrap;
  out.wordWrap = in.wordWrap;
  out.overflow = in.overflow;
  out.textDirection = in.textDirection;
}

// The accessor is a generic lambda returning a reference, so one lambda both reads the const
// inputs and writes the output. When neither record has the bit, the output keeps its zero value
// and the bit stays clear.
template <typename F>
void TakeField(std::uint32_t bit, const CPCharAttr& base, const CPCharAttr& overlay, CPCharAttr& out, F field) {
  if (overlay.Has(bit)) {
    field(out) = field(overlay);
    out.mask |= bit;
  } else if (base.Has(bit)) {
    field(out) = field(base);
    out.mask |= bit;
  }
}

}  // namespace

// ---- character records ----

void MergeCharAttr(const CPCharAttr& base, const CPCharAttr& overlay, CPCharAttr& out) {
  CPCharAttr r;
  TakeField(kCharFont, base, overlay, r, [](auto& a) -> auto& { return a.font; });
  TakeField(kCharEastAsianFont, base, overlay, r, [](auto& a) -> auto& { return a.eastAsianFont; });
  TakeField(kCharSize, base, overlay, r, [](auto& a) -> auto& { return a.size; });
  TakeField(kCharColor, base, overlay, r, [](auto& a) -> auto& { return a.color; });
  TakeField(kCharSymbolFont, base, overlay, r, [](auto& a) -> auto& { return a.symbolFont; });
  TakeField(kCharPosition, base, overlay, r, [](auto& a) -> auto& { return a.position; });
  // Base values survive only where the overlay's effect mask is clear. With bold on in the base
  // (effects 1) and an overlay of effect mask 3 and effects 2, bold is cleared and italic comes
  // in: (1 & ~3) | (2 & 3) = 2.
  r.effects = static_cast<std::uint16_t>((base.effects & ~overlay.effectMask) | (overlay.effects & overlay.effectMask));
  r.effectMask = static_cast<std::uint16_t>(base.effectMask | overlay.effectMask);
  out = r;
}

bool DiffCharAttr(const CPCharAttr& reference, CPCharAttr& record) {
  using A = CPCharAttr;
  DropEqual(reference, record, std::pair{kCharFont, &A::font}, std::pair{kCharSize, &A::size},
            std::pair{kCharColor, &A::color}, std::pair{kCharSymbolFont, &A::symbolFont},
            std::pair{kCharPosition, &A::position});
  // An effect stays when the reference does not set it, or sets it to another value.
  const std::uint16_t onlyHere = static_cast<std::uint16_t>(record.effectMask & ~reference.effectMask);
  // The exclusive or marks effects with different values. If the record has bold and italic on
  // (mask 3, effects 3) and the reference bold on (mask 1, effects 1), nothing differs in the
  // shared bit 1, onlyHere is 2, and italic alone is kept.
  const std::uint16_t differs =
      static_cast<std::uint16_t>(record.effectMask & reference.effectMask & (record.effects ^ reference.effects));
  const std::uint16_t keep = onlyHere | differs;
  record.effectMask &= keep;
  record.effects &= keep;
  return record.mask != 0 || record.effectMask != 0;
}

bool IntersectCharAttr(const CPCharAttr& a, const CPCharAttr& b, CPCharAttr& out) {
  CPCharAttr r;
  auto keep = [&](std::uint32_t bit, bool equal, auto assign) {
    if (a.Has(bit) && b.Has(bit) && equal) {
      assign(r);
      r.mask |= bit;
    }
  };
  keep(kCharFont, a.font == b.font, [&](CPCharAttr& x) { x.font = b.font; });
  keep(kCharEastAsianFont, a.eastAsianFont == b.eastAsianFont, [&](CPCharAttr& x) { x.eastAsianFont = b.eastAsianFont; });
  keep(kCharSize, a.size == b.size, [&](CPCharAttr& x) { x.size = b.size; });
  keep(kCharColor, a.color == b.color, [&](CPCharAttr& x) { x.color = b.color; });
  keep(kCharSymbolFont, a.symbolFont == b.symbolFont, [&](CPCharAttr& x) { x.symbolFont = b.symbolFont; });
  keep(kCharPosition, a.position == b.position, [&](CPCharAttr& x) { x.position = b.position; });
  const std::uint16_t e = a.effectMask & b.effectMask;
  // A zero bit marks an effect that both records set to different values. With effects 3 and 2
  // under effect masks of 3, bold disagrees, v is ~1, and the resulting effect mask is 2.
  const std::uint16_t v = static_cast<std::uint16_t>(~((a.effects ^ b.effects) & e));
  r.effectMask = e & v;
  r.effects = v & b.effects & kRichEditEffects;
  // This looks at b, not at the result, so true can come with an empty result. It is read before
  // out is written because out may be b itself.
  const bool says = b.mask != 0 || b.effectMask != 0;
  out = r;
  return says;
}

bool ScaleCharSize(float factor, CPCharAttr& attr) {
  if (!attr.Has(kCharSize)) return false;
  // The fraction is dropped: 11 points at a factor of 0.5 give 5. A negative or NaN product gives
  // 0, and a large one stops at 65535.
  attr.size = TruncateTo<std::uint16_t>(static_cast<double>(attr.size) * factor);
  return true;
}

void CPCharAttr::ToCharFormat(const CPCharAttr& a, CHARFORMAT2W& cf) {
  cf = CHARFORMAT2W();
  if (a.Has(kCharSize)) {
    // The rich edit measures height in twips, 20 to a point. The size has to be set before the
    // position block at the end, which computes its offset from yHeight.
    cf.yHeight = a.size * 20;
    cf.dwMask = CFM_SIZE;
  }
  // Font indexes from 0x8000 up read as negative here and name no face.
  if ((a.Has(kCharFont) && static_cast<std::int16_t>(a.font) >= 0) ||
      (a.Has(kCharEastAsianFont) && static_cast<std::int16_t>(a.eastAsianFont) >= 0))
    cf.dwMask |= CFM_FACE;
  // The symbol charset beside the face is what FromCharFormat recognises to give the symbol font
  // bit back.
  if (a.Has(kCharSymbolFont) && static_cast<std::int16_t>(a.symbolFont) >= 0) {
    cf.dwMask |= CFM_FACE | CFM_CHARSET;
    cf.bCharSet = SYMBOL_CHARSET;
  }
  if (a.effectMask & kRichEditEffects) {
    cf.dwEffects = 0;
    for (const auto& e : kFormatEffects) {
      if (!(a.effectMask & e.effect)) continue;
      // The mask bit is set even when the effect is off, so the format turns the effect off
      // explicitly instead of leaving it as it was.
      cf.dwMask |= e.mask;
      if (a.effects & e.effect) cf.dwEffects |= e.value;
    }
    if (!(a.effectMask & kBold) || !(a.effects & kBold)) {
      cf.dwMask |= CFM_WEIGHT;
      cf.wWeight = FW_NORMAL;
    }
  }
  if (a.Has(kCharColor)) {
    cf.dwMask |= CFM_COLOR;
    cf.crTextColor = a.color;
  }
  // The position is a percentage of the size, so without a size there is nothing to compute it
  // from and it is left out.
  if (a.Has(kCharPosition) && (cf.dwMask & CFM_SIZE)) {
    if (a.position < 0) {
      cf.dwMask |= CFM_SUBSCRIPT;
      cf.dwEffects |= CFE_SUBSCRIPT;
    } else if (a.position > 0) {
      // CFM_SUBSCRIPT covers both the subscript and the superscript effect bit, so it serves this
      // branch too.
      cf.dwMask |= CFM_SUBSCRIPT;
      cf.dwEffects |= CFE_SUPERSCRIPT;
    }
    cf.dwMask |= CFM_OFFSET;
    // At 20 points yHeight is 400, so a position of -25 gives an offset of -100 twips.
    cf.yOffset = TruncateTo<LONG>(a.position / 100.0 * cf.yHeight);
  }
}

void CPCharAttr::FromCharFormat(const CHARFORMAT2W& cf, CPCharAttr& out) {
  CPCharAttr r;
  if (cf.dwMask & CFM_FACE) {
    r.mask |= kCharFont;
    r.font = 0;
  }
  if ((cf.dwMask & CFM_CHARSET) && cf.bCharSet == SYMBOL_CHARSET) {
    r.mask |= kCharSymbolFont;
    r.symbolFont = 0;
  }
  if (cf.dwMask & CFM_COLOR) {
    r.mask |= kCharColor;
    r.color = cf.crTextColor;
  }
  if (cf.dwMask & CFM_SIZE) {
    r.mask |= kCharSize;
    // Integer division drops a part of a point: 230 twips, or 11.5 points, become 11.
    r.size = TruncateTo<std::uint16_t>(cf.yHeight / 20);
  }
  // A zero height gives no position: there is nothing to take a percentage of.
  if ((cf.dwMask & CFM_OFFSET) && r.Has(kCharSize) && cf.yHeight != 0) {
    r.mask |= kCharPosition;
    // The exact height in twips is used, not the truncated size: an offset of -100 on a height of
    // 400 gives -25. The subscript and superscript effect bits are not consulted; the offset alone
    // decides.
    r.position = TruncateTo<std::int16_t>(static_cast<double>(cf.yOffset) / cf.yHeight * 100.0);
  }
  constexpr DWORD kEffectMasks =
      CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SHADOW | CFM_EMBOSS | CFM_ALLCAPS;
  if (cf.dwMask & kEffectMasks) {
    for (const auto& e : kFormatEffects) {
      if (!(cf.dwMask & e.mask)) continue;
      // An effect named in the format's mask counts as set even when it is off. Bold comes from
      // CFE_BOLD alone; the numeric weight is not read.
      r.effectMask |= e.effect;
      if (cf.dwEffects & e.value) r.effects |= e.effect;
    }
  }
  out = r;
}

void CPCharAttr::FromPPT(const PPTCharAttr& in, CPCharAttr& out) {
  CPCharAttr r;
  CopyCharFields(in, r);
  // Presence bits become the record's effect mask. Presence 0x8 with effects 0x10 means shadow is
  // set and on; the same presence with effects 0 means it is set and off.
  for (const auto& p : kPresence)
    if (in.mask & p.presence) r.effectMask |= p.effect;
  out = r;
}

void CPCharAttr::ToPPT(const CPCharAttr& in, PPTCharAttr& out) {
  PPTCharAttr r;
  CopyCharFields(in, r);
  // Clears the presence byte and the summary bit that CopyCharFields just brought along, which may
  // be left from an earlier FromPPT. Both are rebuilt below from the effect mask, so they describe
  // the present effects.
  r.mask = in.mask & ~(0xFFu | kCharEffectsPresent);
  r.effects &= kExchangedEffects;
  for (const auto& p : kPresence)
    if (in.effectMask & p.effect) r.mask |= p.presence;
  // Not every exchanged effect raises the summary bit: kEffect20 and kEffect80 get their presence
  // bits above but lie outside kRichEditEffects.
  if (in.effectMask & kRichEditEffects & kExchangedEffects) r.mask |= kCharEffectsPresent;
  out = r;
}

// ---- paragraph records ----

void MergeParaAttr(const CPParaAttr& base, const CPParaAttr& overlay, CPParaAttr& out) {
  CPParaAttr r;
  // Walks the bits from 0x1 to 0x40000 in rising order, taking each from the overlay if set there,
  // else from the base. Bits above 0x40000 are not carried over.
  for (std::uint32_t bit = kParaLevel; bit <= kParaTextDirection; bit <<= 1) {
    const CPParaAttr* from = overlay.Has(bit) ? &overlay : base.Has(bit) ? &base : nullptr;
    if (!from) continue;
    r.mask |= bit;
    switch (bit) {
      case kParaLevel: r.level = from->level; break;
      // The order of bits matters here. The flags bring their record's bullet character, and the
      // next pass, for kParaBulletChar, replaces it if either record sets that bit. An overlay
      // with flags alone thus still ends up with the character the base sets.
      case kParaBulletFlags:
        r.bulletFlags = from->bulletFlags;
        r.bulletSize = from->bulletSize;
        r.bulletChar = from->bulletChar;
        break;
      case kParaBulletChar: r.bulletChar = from->bulletChar; break;
      case kParaBulletFont: r.bulletFont = from->bulletFont; break;
      case kParaBulletColor: r.bulletColor = from->bulletColor; break;
      case kParaAlignment: r.alignment = from->alignment; break;
      case kParaLineSpacing: r.lineSpacing = from->lineSpacing; break;
      case kParaSpaceBefore: r.spaceBefore = from->spaceBefore; break;
      case kParaSpaceAfter: r.spaceAfter = from->spaceAfter; break;
      case kParaLeftMargin: r.leftMargin = from->leftMargin; break;
      case kParaIndent: r.indent = from->indent; break;
      case kParaDefaultTab: r.defaultTab = from->defaultTab; break;
      // The stops are replaced as a whole list, not combined: an overlay with one stop hides all
      // those of the base.
      case kParaTabs: {
        const int n = from->TabStopCount();
        r.tabCount = static_cast<std::uint16_t>(n);
        std::copy_n(from->tabs, n, r.tabs);
        break;
      }
      case kParaFontAlign: r.fontAlign = from->fontAlign; break;
      case kParaCharWrap: r.charWrap = from->charWrap; break;
      case kParaWordWrap: r.wordWrap = from->wordWrap; break;
      case kParaOverflow: r.overflow = from->overflow; break;
      case kParaTextDirection: r.textDirection = from->textDirection; break;
      default: break;  // a bit without a field is carried as it is
    }
  }
  // Runs after the loop to correct the size that came with the flags. If the overlay sets flags
  // with size 0 and the base has 75, the loop leaves 0 and this restores 75, whatever the masks
  // say.
  if (overlay.bulletSize != 0)
    r.bulletSize = overlay.bulletSize;
  else if (base.bulletSize != 0)
    r.bulletSize = base.bulletSize;
  out = r;
}

std::uint32_t DiffParaAttr(const CPParaAttr& reference, CPParaAttr& record) {
  using A = CPParaAttr;
  // The bullet size has no bit to drop, so it stays in the record, and a later MergeParaAttr
  // applies it when it is not 0.
  DropEqual(reference, record, std::pair{kParaBulletFlags, &A::bulletFlags}, std::pair{kParaBulletFont, &A::bulletFont},
            std::pair{kParaBulletColor, &A::bulletColor}, std::pair{kParaAlignment, &A::alignment},
            std::pair{kParaLineSpacing, &A::lineSpacing}, std::pair{kParaSpaceBefore, &A::spaceBefore},
            std::pair{kParaSpaceAfter, &A::spaceAfter}, std::pair{kParaLeftMargin, &A::leftMargin},
            std::pair{kParaIndent, &A::indent}, std::pair{kParaDefaultTab, &A::defaultTab},
            std::pair{kParaFontAlign, &A::fontAlign}, std::pair{kParaCharWrap, &A::charWrap},
            std::pair{kParaWordWrap, &A::wordWrap}, std::pair{kParaOverflow, &A::overflow},
            std::pair{kParaTextDirection, &A::textDirection});
  const int n = record.TabStopCount();
  // The counts must match first; otherwise a record whose stops merely begin the reference's
  // longer list would pass as equal and lose them.
  if (record.Has(kParaTabs) && reference.Has(kParaTabs) && n == reference.TabStopCount() &&
      std::equal(record.tabs, record.tabs + n, reference.tabs))
    record.mask &= ~kParaTabs;
  return record.mask;
}

void CPParaAttr::ToParaFormat(const CPParaAttr& a, PARAFORMAT2& pf) {
  pf = PARAFORMAT2();
  if (a.Has(kParaBulletFlags)) {
    pf.dwMask |= PFM_NUMBERING;
    pf.wNumbering = (a.bulletFlags & kBulletShown) ? PFN_BULLET : 0;
  }
  if (a.Has(kParaLineSpacing)) {
    pf.dwMask |= PFM_LINESPACING;
    const int v = a.lineSpacing;
    if (v < 0) {
      // Rule 4 is an exact distance in twips: a spacing of -48 master units becomes 120.
      pf.bLineSpacingRule = 4;
      pf.dyLineSpacing = RoundTo<LONG>(-v * kTwipsPerMasterUnit);
    } else if (v == 100) {
      pf.bLineSpacingRule = 0;
    } else if (v == 150) {
      pf.bLineSpacingRule = 1;
    } else if (v == 200) {
      pf.bLineSpacingRule = 2;
    } else {
      // Rule 5 counts twentieths of a line, so 90 percent becomes 18. Percentages that are not
      // multiples of 5 lose the remainder: 92 also gives 18 and reads back as 90.
      pf.bLineSpacingRule = 5;
      pf.dyLineSpacing = v / 5;
    }
  }
  // Points become twips; a percentage of the line becomes hundredths of a line, which the rich
  // edit takes as a negative space.
  auto space = [](int v) -> LONG { return v < 0 ? TruncateTo<LONG>(-(v / 8) * 20.0) : -static_cast<LONG>(v); };
  // There are 8 master units to a point, so -48 is 6 points and becomes 120 twips; part of a point
  // is dropped, so -50 gives 120 too. A value of 50 percent becomes -50.
  if (a.Has(kParaSpaceBefore)) {
    pf.dwMask |= PFM_SPACEBEFORE;
    pf.dySpaceBefore = space(a.spaceBefore);
  }
  if (a.Has(kParaSpaceAfter)) {
    pf.dwMask |= PFM_SPACEAFTER;
    pf.dySpaceAfter = space(a.spaceAfter);
  }
  if (a.Has(kParaAlignment)) {
    pf.dwMask |= PFM_ALIGNMENT;
    static constexpr WORD kAlign[] = {PFA_LEFT, PFA_CENTER, PFA_RIGHT, PFA_JUSTIFY};
    if (a.alignment < 4) pf.wAlignment = kAlign[a.alignment];
  }
  // Both values are needed because the rich edit takes the first line's start and then the other
  // lines relative to it, while the record holds both as distances from the same edge.
  if (a.Has(kParaLeftMargin) && a.Has(kParaIndent)) {
    pf.dwMask |= PFM_STARTINDENT | PFM_OFFSET;
    const int m = a.leftMargin;
    const int i = a.indent;
    auto twips = [](int x) { return x * kTwipsPerMasterUnit; };
    if (i == m) {
      pf.dxStartIndent = RoundTo<LONG>(twips(i));
      pf.dxOffset = 0;
    } else if (i < m) {
      // Hanging indent: with an indent of 0 and a margin of 216, the first line starts at 0 and
      // the rest lie 540 twips further in.
      pf.dxStartIndent = RoundTo<LONG>(twips(i));
      pf.dxOffset = TruncateTo<LONG>(twips(m - i));
    } else if (!(a.Has(kParaBulletFlags) && (a.bulletFlags & kBulletShown))) {
      // First line further in than the rest: an indent of 216 and a margin of 72 give a start of
      // 540 and an offset of -360.
      pf.dxStartIndent = RoundTo<LONG>(twips(i));
      pf.dxOffset = TruncateTo<LONG>(-twips(i - m));
    } else {
      // The bullet sits at the indent, the text at the margin: the gap becomes the numbering tab.
      pf.dxStartIndent = RoundTo<LONG>(twips(m));
      pf.dxOffset = 0;
      pf.dwMask |= PFM_NUMBERINGTAB;
      pf.wNumberingTab = TruncateTo<WORD>(twips(i - m));
    }
  }
}

void CPParaAttr::FromParaFormat(const PARAFORMAT2& pf, CPParaAttr& out) {
  CPParaAttr r;
  r.mask = kParaLevel;
  r.level = 0;
  if (pf.dwMask & PFM_NUMBERING) {
    if (pf.wNumbering != 0) {
      // Any numbering style becomes a plain bullet, with 0x2022 (the Unicode bullet) as its
      // character.
      r.mask |= kParaBulletFlags | kParaBulletChar;
      r.bulletFlags = kBulletShown;
      r.bulletChar = 0x2022;
    } else {
      // The flags bit is set with value 0, so merging this record over one with a bullet switches
      // the bullet off.
      r.mask |= kParaBulletFlags;
      r.bulletFlags = 0;
    }
  }
  // The spacing is read whenever the format carries it, whatever else it carries.
  if (pf.dwMask & PFM_LINESPACING) {
    r.mask |= kParaLineSpacing;
    switch (pf.bLineSpacingRule) {
      case 0: r.lineSpacing = 100; break;
      case 1: r.lineSpacing = 150; break;
      case 2: r.lineSpacing = 200; break;
      // Undoes rule 4 of ToParaFormat: 120 twips give -48 master units.
      case 4: r.lineSpacing = RoundTo<std::int16_t>(-pf.dyLineSpacing / kTwipsPerMasterUnit); break;
      case 5: r.lineSpacing = TruncateTo<std::int16_t>(pf.dyLineSpacing * 5.0); break;
      default: break;
    }
  }
  // The inverse of the conversion in ToParaFormat: -50 gives 50 percent, and 120 twips give -48
  // master units. Results outside 16 bits saturate.
  auto space = [](LONG dy) {
    return dy < 0 ? TruncateTo<std::int16_t>(-static_cast<double>(dy)) : RoundTo<std::int16_t>(-(dy * 8 / 20.0));
  };
  if (pf.dwMask & PFM_SPACEBEFORE) {
    r.mask |= kParaSpaceBefore;
    r.spaceBefore = space(pf.dySpaceBefore);
  }
  if (pf.dwMask & PFM_SPACEAFTER) {
    r.mask |= kParaSpaceAfter;
    r.spaceAfter = space(pf.dySpaceAfter);
  }
  if (pf.dwMask & PFM_ALIGNMENT) {
    r.mask |= kParaAlignment;
    switch (pf.wAlignment) {
      case PFA_RIGHT: r.alignment = 2; break;
      case PFA_CENTER: r.alignment = 1; break;
      case PFA_JUSTIFY: r.alignment = 3; break;
      default: r.alignment = 0; break;
    }
  }
  out = r;
}

bool CPParaAttr::FromPPT(std::span<const std::byte> block, CPParaAttr& out) {
  // Clearing comes first so that both failure returns below leave an empty record.
  out.Clear();
  PPTParaAttrHeader h;
  if (block.size() < sizeof h) return false;
  // Copied out instead of read in place, as the block may start at any address.
  std::memcpy(&h, block.data(), sizeof h);
  const int count = h.tabCount < 0 ? 0 : std::min<int>(h.tabCount, kMaxTabStops);
  const bool withTabs = (h.mask & kParaTabs) && count > 0;
  // Three stops need 44 + 12 = 56 bytes. A count of 40 is cut to 32 and needs 172; bytes beyond
  // that are ignored.
  if (withTabs && block.size() < sizeof h + 4u * count) return false;
  CPParaAttr r;
  CopyParaFields(h, r);
  r.tabCount = static_cast<std::uint16_t>(count);
  if (withTabs) std::memcpy(r.tabs, block.data() + sizeof h, 4u * count);
  out = r;
  return true;
}

std::size_t CPParaAttr::PPTSize(const CPParaAttr& a) {
  // Must agree with what ToPPT writes, since ToPPT checks its buffer against this size before
  // copying the stops.
  const int n = a.Has(kParaTabs) ? a.TabStopCount() : 0;
  return sizeof(PPTParaAttrHeader) + 4u * n;
}

bool CPParaAttr::ToPPT(const CPParaAttr& a, std::span<std::byte> out) {
  if (out.size() < PPTSize(a)) return false;
  PPTParaAttrHeader h;
  CopyParaFields(a, h);
  // The count is written even when the tab bit is clear and no stops follow; FromPPT looks at the
  // bit before it expects any. At most 32, it fits the signed field.
  h.tabCount = static_cast<std::int16_t>(a.TabStopCount());
  std::memcpy(out.data(), &h, sizeof h);
  const int n = a.Has(kParaTabs) ? a.TabStopCount() : 0;
  if (n > 0) std::memcpy(out.data() + sizeof h, a.tabs, 4u * n);
  return true;
}

// ---- language records ----

void CPLangAttr::FromPPT(const PPTLangAttr& in, CPLangAttr& out) {
  CPLangAttr r;
  r.mask = in.mask;
  r.spelling = in.spelling;
  r.language = in.language;
  r.altLanguage = in.altLanguage;
  out = r;
}

void CPLangAttr::ToPPT(const CPLangAttr& in, PPTLangAttr& out) {
  // The values are matched by position, so their order must follow the fields of PPTLangAttr.
  out = PPTLangAttr{in.mask, in.spelling, in.language, in.altLanguage};
}
