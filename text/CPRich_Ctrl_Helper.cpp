/*
 * Moves text and formatting between a document's text body and a rich edit reached through
 * ITextServices. Attach comes first: it sets the object and chooses the primary and secondary
 * styles that supply inherited formats. ApplyTextFormats lays the body's runs over those formats
 * and sends the result range by range; ReadBackFormats walks the rich edit's format boundaries and
 * turns them into runs again. Work on a range goes through the rich edit's selection, which is
 * moved and not put back. The whole-body methods at the end change or read the body's runs and do
 * not touch the rich edit.
 */
#include "text/CPRich_Ctrl_Helper.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "document/CPDoc.h"
#include "document/CPSlide.h"
#include "objects/CPSlideObject.h"
#include "objects/CPTextStyle.h"
#include "objects/ComRef.h"
#include "text/CPFontTable.h"
#include "text/CPText.h"

using namespace textattr;

namespace {

// The line-colour property: text colours resolve as line colours do.
constexpr std::int32_t kLineColorProperty = 448;
// Scheme entries of text: text and lines, title text.
constexpr std::int32_t kSchemeText = 1;
constexpr std::int32_t kSchemeTitleText = 3;
// Combined with a scheme entry's number, so title text is stored as 0x08000003. An explicit colour
// instead gets the high byte below: COLORREF 0x0000FF becomes 0xFE0000FF.
constexpr std::uint32_t kSchemeReference = 0x08000000;
constexpr std::uint32_t kExplicitColor = 0xFE000000;
// Also what a failed font lookup turns into, since -1 cut to 16 bits is 0xFFFF.
constexpr std::uint16_t kNoFont = 0xFFFF;

// What the read-back asks of the rich edit: size, colour, face, character set and the four effects;
// start indent, right indent, offset, alignment, tab stops and numbering, and the line spacing and
// space before and after (the engine answers only what it is asked, and a paragraph's spacing must
// not be lost when its body is edited).
constexpr DWORD kReadCharMask = 0xE800000F;
constexpr DWORD kReadParaMask = 0x8000003F | PFM_SPACEBEFORE | PFM_SPACEAFTER | PFM_LINESPACING;

// Primary languages whose faces are East Asian fonts.
constexpr LCID kLangChinese = 0x04, kLangJapanese = 0x11, kLangKorean = 0x12;

// Stream-in callback: the rich edit asks for up to `count` bytes, and a `done` of 0 tells it that
// the data has ended. The return value 0 means no error.
DWORD ReadBuffer(std::uintptr_t cookie, BYTE* buffer, LONG count, LONG* done) {
  auto* b = reinterpret_cast<IPTextBuffer*>(cookie);
  *done = count > 0 ? static_cast<LONG>(b->Read(buffer, static_cast<std::size_t>(count))) : 0;
  return 0;
}

DWORD WriteBuffer(std::uintptr_t cookie, BYTE* buffer, LONG count, LONG* done) {
  auto* b = reinterpret_cast<IPTextBuffer*>(cookie);
  *done = count > 0 ? static_cast<LONG>(b->Write(buffer, static_cast<std::size_t>(count))) : 0;
  return 0;
}

/// Twips of a distance in master units, cut toward zero.
LONG MasterToTwips(std::int32_t units) {
  // At 576 units to the inch one unit is 2.5 twips, so 1 gives 2 and -1 gives -2.
  return static_cast<LONG>(std::trunc(static_cast<double>(units) / kMasterUnitsPerInch * 1440.0));
}

bool TitleKind(std::int32_t kind) { return kind == CPText::kKindTitle || kind == CPText::kKindCenterTitle; }

}  // namespace

CPRich_Ctrl_Helper::CPRich_Ctrl_Helper(ITextServices* services) : services_(services) {}

// ---- the object and its surroundings ----

CPText* CPRich_Ctrl_Helper::Body() const { return object_ ? dynamic_cast<CPText*>(object_->GetText()) : nullptr; }

CPSlide* CPRich_Ctrl_Helper::Slide() const { return object_ ? object_->GetSlide() : nullptr; }

// Object, slide, document and font table form a chain in which each link may be missing. Each
// getter passes a null on, so callers test only the last one.
CPDoc* CPRich_Ctrl_Helper::Document() const {
  CPSlide* slide = Slide();
  return slide ? slide->GetDocument() : nullptr;
}

CPFontTable* CPRich_Ctrl_Helper::Fonts() const {
  CPDoc* doc = Document();
  return doc ? doc->FontTable() : nullptr;
}

std::int32_t CPRich_Ctrl_Helper::BodyKind() const {
  CPText* body = Body();
  return body ? body->GetTextKind() : 0;
}

// On false `out` is left untouched, so a caller must test the result before comparing colours.
bool CPRich_Ctrl_Helper::BodyTextColor(COLORREF& out) const {
  CPSlide* slide = Slide();
  if (!slide) return false;
  std::uint32_t c = 0;
  if (!slide->GetSchemeColor(TitleKind(BodyKind()) ? kSchemeTitleText : kSchemeText, c)) return false;
  out = c;
  return true;
}

// Without services the result is 0, which is also a valid answer to many messages. Callers that
// interpret it must therefore test `services_` themselves.
LRESULT CPRich_Ctrl_Helper::Send(UINT message, WPARAM wparam, LPARAM lparam) const {
  LRESULT result = 0;
  if (services_) services_->TxSendMessage(message, wparam, lparam, &result);
  return result;
}

// The range 0 to -1 selects the whole text; the callers below use it for whole-body formats.
void CPRich_Ctrl_Helper::Select(std::int32_t start, std::int32_t end) const {
  CHARRANGE range{start, end};
  Send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

// ---- set-up ----

void CPRich_Ctrl_Helper::Attach(CPSlideObject* object) {
  // The object must be set before the styles are chosen, as both the kind and the slide are read
  // through it. Attaching null clears the style sources.
  object_ = object;
  SelectStyleSources(BodyKind());
}

bool CPRich_Ctrl_Helper::SelectStyleSources(std::int32_t kind) {
  // Cleared before any test, so a failed call cannot leave styles of the previous object in use.
  primary_ = secondary_ = nullptr;
  CPSlide* slide = Slide();
  CPDoc* doc = Document();
  if (!object_ || !slide || !doc) return false;
  // The primary style is the body's own and the secondary one fills what it leaves open. A centred
  // title, for example, uses the centred-title style over the plain title style.
  switch (kind) {
    case CPText::kKindTitle:
    case CPText::kKindBody: primary_ = slide->GetTextStyle(kind); break;
    case CPText::kKindOther: primary_ = doc->GetDefaultTextStyle(); break;
    case CPText::kKindCenterBody:
    case CPText::kKindHalfBody:
    case CPText::kKindQuarterBody:
      primary_ = slide->GetTextStyle(kind);
      secondary_ = slide->GetTextStyle(CPText::kKindBody);
      break;
    case CPText::kKindCenterTitle:
      primary_ = slide->GetTextStyle(CPText::kKindCenterTitle);
      secondary_ = slide->GetTextStyle(CPText::kKindTitle);
      break;
    default: break;  // notes and the rest inherit nothing
  }
  return true;
}

// ---- inherited formats ----

namespace {
// The effective record of `level` in the secondary style overlaid by the primary's; a style that
// does not answer adds nothing. True when either answered.
template <class Attr, class Effective, class Merge>
bool InheritFromStyles(const CPTextStyle* secondary, const CPTextStyle* primary, std::int32_t level, Attr& out,
                       Effective effective, Merge merge) {
  Attr below, above;
  bool answered = false;
  for (auto [style, into] : {std::pair{secondary, &below}, std::pair{primary, &above}}) {
    if (!style) continue;
    // A style that refuses has its record cleared, so nothing that the call may have left there
    // gets into the merge.
    if ((style->*effective)(level, *into))
      answered = true;
    else
      into->Clear();
  }
  // The order matters: `below` is the secondary style and `above` the primary, whose values win
  // where both have one.
  merge(below, above, out);
  return answered;
}
}  // namespace

bool CPRich_Ctrl_Helper::GetInheritedCharAttr(std::int32_t level, CPCharAttr& out) const {
  return InheritFromStyles(secondary_, primary_, level, out, &CPTextStyle::GetEffectiveCharAttr,
                           [](const CPCharAttr& b, const CPCharAttr& a, CPCharAttr& o) { MergeCharAttr(b, a, o); });
}

bool CPRich_Ctrl_Helper::GetInheritedParaAttr(std::int32_t level, CPParaAttr& out) const {
  const bool answered =
      InheritFromStyles(secondary_, primary_, level, out, &CPTextStyle::GetEffectiveParaAttr,
                        [](const CPParaAttr& b, const CPParaAttr& a, CPParaAttr& o) { MergeParaAttr(b, a, o); });
  // The body's ruler is laid over the styles last, so its margin and indent win; -1 means that the
  // ruler has none for this level. The result still speaks only of the styles: on false `out` can
  // hold ruler values.
  if (CPText* body = Body()) {
    const CPTextRuler& ruler = body->GetRuler();
    if (int margin = ruler.LeftMargin(level); margin != -1) {
      out.leftMargin = static_cast<std::int16_t>(margin);
      out.mask |= kParaLeftMargin;
    }
    if (int indent = ruler.Indent(level); indent != -1) {
      out.indent = static_cast<std::int16_t>(indent);
      out.mask |= kParaIndent;
    }
  }
  return answered;
}

std::int32_t CPRich_Ctrl_Helper::FindLevelForIndent(LONG twips) const {
  // Twips become master units at 576 to the inch, rounded to the nearest: 360 twips give 144
  // units.
  const float units = std::floor(static_cast<float>(twips) * (1.0f / 1440.0f) * 576.0f + 0.5f);
  constexpr float kLimit = 1e9f;
  // Converting a float outside the range of int32_t is undefined, so the value is limited first.
  const auto value = static_cast<std::int32_t>(std::clamp(units, -kLimit, kLimit));
  std::int32_t level = -1;
  // The sources are asked in order of precedence: primary style, secondary style, then the body's
  // ruler. The result stays -1 when none has a level with this value.
  if (primary_) level = primary_->FindLevelByParaValue(value);
  if (level == -1 && secondary_) level = secondary_->FindLevelByParaValue(value);
  if (level == -1)
    if (CPText* body = Body()) level = body->GetRuler().FindLevelByIndent(value);
  return level;
}

std::int32_t CPRich_Ctrl_Helper::GetStyleLevelCount() const {
  if (primary_) return primary_->LevelCount();
  if (secondary_) return secondary_->LevelCount();
  return 0;
}

// ---- conversions ----

void CPRich_Ctrl_Helper::CharAttrToCharFormat(const CPCharAttr& attr, CHARFORMAT2W& out) const {
  CPCharAttr::ToCharFormat(attr, out);
  if (out.dwMask & CFM_FACE) {
    // The face bit is taken out and comes back only through FillCharFormatFace. Without a font
    // table or a usable index the rich edit therefore keeps the face it has. The Latin font is
    // preferred, then the East Asian, then the symbol font.
    out.dwMask &= ~CFM_FACE;
    if (CPFontTable* fonts = Fonts()) {
      int index = -1;
      if (attr.Has(kCharFont))
        index = attr.font;
      else if (attr.Has(kCharEastAsianFont) && attr.eastAsianFont != kNoFont)
        index = attr.eastAsianFont;
      else if (attr.Has(kCharSymbolFont) && attr.symbolFont != kNoFont)
        index = attr.symbolFont;
      if (index >= 0) fonts->FillCharFormatFace(index, out);
    }
  }
  if (out.dwMask & CFM_COLOR) {
    CPSlide* slide = Slide();
    if (!slide) {
      // Without a slide there is no scheme to resolve the colour against, so the colour is not
      // sent at all.
      out.dwMask &= ~CFM_COLOR;
    } else {
      std::uint32_t value = attr.color;
      if (value == 0) slide->GetSchemeColor(0, value);
      out.crTextColor = slide->ResolveColor(value, kLineColorProperty, nullptr);
    }
  }
}

void CPRich_Ctrl_Helper::CharFormatToCharAttr(const CHARFORMAT2W& cf, CPCharAttr& out) const {
  CPCharAttr::FromCharFormat(cf, out);
  if (out.Has(kCharFont)) {
    // The font bit is dropped until a table has supplied an index. The lookup adds an unknown face
    // to the document's table, so this const method can change the document.
    out.mask &= ~kCharFont;
    if (CPFontTable* fonts = Fonts()) {
      out.font = static_cast<std::uint16_t>(fonts->FindOrAddFont(cf));
      out.mask |= kCharFont;
    }
  }
  if (out.Has(kCharColor)) {
    if (!Slide()) {
      out.mask &= ~kCharColor;
    } else {
      // A colour equal to the body's scheme text colour is stored as a reference, 0x08000001 or
      // 0x08000003 for titles, and so follows later scheme changes. Any other colour is stored as
      // explicit.
      COLORREF text = 0;
      if (BodyTextColor(text) && cf.crTextColor == text)
        out.color = kSchemeReference | static_cast<std::uint32_t>(TitleKind(BodyKind()) ? kSchemeTitleText : kSchemeText);
      else
        out.color = cf.crTextColor | kExplicitColor;
    }
  }
}

void CPRich_Ctrl_Helper::CharFormatToRunAttr(const CHARFORMAT2W& cf, std::int32_t start, std::int32_t end,
                                             CPCharRun& out) const {
  out.start = start;
  out.end = end;
  // Used for read-back and differs from CharFormatToCharAttr in two ways: the face can go to the
  // East Asian font, and a colour equal to the scheme's text colour is left out of the run instead
  // of being stored as a reference.
  CPCharAttr::FromCharFormat(cf, out.attr);
  CPCharAttr& a = out.attr;
  if (cf.dwMask & CFM_FACE) {
    int index = -1;
    if (CPFontTable* fonts = Fonts()) index = fonts->FindOrAddFont(cf);
    const auto font = static_cast<std::uint16_t>(index);
    // The low ten bits of a locale id are its primary language: 0x0411 gives 0x11, Japanese.
    const LCID primaryLanguage = cf.lcid & 0x3FF;
    const bool eastAsian = (cf.dwMask & CFM_LCID) && (primaryLanguage == kLangJapanese ||
                                                      primaryLanguage == kLangKorean || primaryLanguage == kLangChinese);
    if (eastAsian) {
      // The face is the East Asian font; the Latin one stays the inherited one.
      a.mask &= ~kCharFont;
      a.font = 0;
      a.eastAsianFont = font;
      a.mask |= kCharEastAsianFont;
    } else {
      a.font = font;
      a.mask |= kCharFont;
    }
    // A run marked with a symbol font gets the same index there, whichever of the two fonts was
    // set above.
    if (a.Has(kCharSymbolFont)) a.symbolFont = font;
  }
  if (a.Has(kCharColor)) {
    COLORREF text = 0;
    // Leaving the colour out lets the run inherit it. Storing it would pin the current scheme
    // colour to the text.
    if (!Slide() || (BodyTextColor(text) && cf.crTextColor == text)) {
      a.color = 0;
      a.mask &= ~kCharColor;
    } else {
      a.color = cf.crTextColor | kExplicitColor;
    }
  }
}

CPParaAttr CPRich_Ctrl_Helper::ParaFormatToParaAttr(const PARAFORMAT2& pf) const {
  CPParaAttr attr(pf);
  // The rich edit knows indents and not levels, so the level is recovered from the start indent.
  // If no level has that indent, none is set here.
  if (pf.dwMask & PFM_STARTINDENT) {
    if (std::int32_t level = FindLevelForIndent(pf.dxStartIndent); level != -1) {
      attr.level = static_cast<std::uint16_t>(level);
      attr.mask |= kParaLevel;
    }
  }
  return attr;
}

CPParaRun CPRich_Ctrl_Helper::ParaFormatToRun(const PARAFORMAT2& pf, std::int32_t start, std::int32_t end) const {
  CPParaRun run;
  run.start = start;
  run.end = end;
  run.attr = ParaFormatToParaAttr(pf);
  if (pf.dwMask & PFM_TABSTOPS) {
    // Tab stops come from the ruler and the styles; what the rich edit shows of them is not kept.
    run.attr.mask &= ~kParaTabs;
    run.attr.tabs[0] = 0;
  }
  return run;
}

LONG CPRich_Ctrl_Helper::TabStopValue(std::int32_t position, std::int32_t alignment) {
  // The position takes the low 24 bits and the alignment the top 8: 1440 twips with alignment 1
  // give 0x010005A0.
  const auto low = static_cast<std::uint32_t>(MasterToTwips(position)) & 0xFFFFFFu;
  return static_cast<LONG>((static_cast<std::uint32_t>(alignment) << 24) | low);
}

// ---- writing into the rich edit ----

void CPRich_Ctrl_Helper::SetCharAttrAt(std::int32_t start, std::int32_t end, const CPCharAttr& attr) {
  Select(start, end);
  // Only attributes whose mask bits survive the conversion are changed in the range; the others
  // keep what the rich edit has.
  CHARFORMAT2W cf;
  CharAttrToCharFormat(attr, cf);
  Send(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
}

void CPRich_Ctrl_Helper::SetParaAttrAt(std::int32_t start, std::int32_t end, const CPParaAttr& attr) {
  Select(start, end);
  PARAFORMAT2 pf;
  CPParaAttr::ToParaFormat(attr, pf);
  Send(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
}

void CPRich_Ctrl_Helper::SetLanguageAt(std::int32_t start, std::int32_t end, std::uint16_t language) {
  CHARFORMAT2W cf;
  // With only the language bit set, the character formats sent earlier for the same range stay as
  // they are.
  cf.dwMask = CFM_LCID;
  cf.lcid = language;
  Select(start, end);
  Send(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
}

bool CPRich_Ctrl_Helper::ApplyTextFormats() {
  CPText* body = Body();
  if (!body) return false;
  if (body->GetFlags() & CPText::kRunsValid) {
    // The lists are copied: nothing here changes the body, but the loops must not depend on that.
    const CPParaRunList paragraphs = body->ParaRuns();
    for (const CPParaRun& p : paragraphs) {
      // Character runs are fetched per paragraph because what they inherit depends on that
      // paragraph's level.
      const CPCharRunList chars = body->GetCharRunsInRange(p.start, p.end);
      // A paragraph with a level gets full formats, the styles of that level with its own
      // attributes on top. One without a level gets only what its runs say, with nothing inherited
      // and no autofit scaling.
      if (p.attr.Has(kParaLevel)) {
        CPCharAttr inherited;
        GetInheritedCharAttr(p.attr.level, inherited);
        for (const CPCharRun& c : chars) {
          CPCharAttr a;
          MergeCharAttr(inherited, c.attr, a);
          // Scaling follows the merge so that an inherited size shrinks as well, not only a size
          // set on the run.
          if (body->HasAutoFitScale()) ScaleCharSize(body->GetAutoFitScale(), a);
          SetCharAttrAt(c.start, c.end, a);
        }
        CPParaAttr q, merged;
        GetInheritedParaAttr(p.attr.level, q);
        MergeParaAttr(q, p.attr, merged);
        SetParaAttrAt(p.start, p.end, merged);
      } else {
        SetParaAttrAt(p.start, p.end, p.attr);
        for (const CPCharRun& c : chars) SetCharAttrAt(c.start, c.end, c.attr);
      }
      // Tabs go last, so the choice made there between paragraph, ruler and styles replaces the
      // tab stops that the paragraph format may have set.
      ApplyParagraphTabs(p);
    }
    const CPLangRunList languages = body->LangRuns();
    for (const CPLangRun& l : languages)
      if (l.attr.Has(kLangId)) SetLanguageAt(l.start, l.end, l.attr.language);
  } else {
    // Without valid runs the whole text gets the inherited formats of level 0.
    CPCharAttr inherited;
    GetInheritedCharAttr(0, inherited);
    SetCharAttrAt(0, -1, inherited);
    CPParaAttr q;
    GetInheritedParaAttr(0, q);
    // Centred, where the styles say an alignment at all.
    if (body->GetFlags() & CPText::kWithoutParaRuns) q.alignment = 1;
    SetParaAttrAt(0, -1, q);
    ApplyDefaultTabs();
  }
  return true;
}

bool CPRich_Ctrl_Helper::ApplyStyleDefaults(std::int32_t kind) {
  // The sources stay switched to `kind` afterwards, so later inheritance uses them until Attach or
  // another call chooses again. The body's own runs are not applied here.
  SelectStyleSources(kind);
  CPCharAttr c;
  GetInheritedCharAttr(0, c);
  SetCharAttrAt(0, -1, c);
  CPParaAttr p;
  GetInheritedParaAttr(0, p);
  SetParaAttrAt(0, -1, p);
  return true;
}

namespace {

/// The stops of a paragraph record (positions in master units) as the rich edit keeps them.
std::vector<LONG> RecordStops(const CPParaAttr& attr) {
  // A stored stop holds a signed position in its low 16 bits and the alignment above them:
  // 0x00010240 is position 576 with alignment 1.
  std::vector<LONG> out;
  for (int i = 0; i < attr.TabStopCount(); ++i)
    out.push_back(CPRich_Ctrl_Helper::TabStopValue(static_cast<std::int16_t>(attr.tabs[i] & 0xFFFF),
                                                   static_cast<std::int32_t>(attr.tabs[i] >> 16)));
  return out;
}

std::vector<LONG> RulerStops(const CPTextRuler& ruler) {
  std::vector<LONG> out;
  // The ruler's count is limited to the range 0 to kMaxTabStops before it is used as a loop bound.
  const int count = std::clamp<int>(ruler.tabCount, 0, kMaxTabStops);
  for (int i = 0; i < count; ++i) {
    auto [position, alignment] = ruler.TabStop(i);
    out.push_back(CPRich_Ctrl_Helper::TabStopValue(position, alignment));
  }
  return out;
}

}  // namespace

void CPRich_Ctrl_Helper::SendTabs(std::int32_t start, std::int32_t end, const std::vector<LONG>* stops,
                                  bool haveDistance, std::int32_t distance) {
  PARAFORMAT2 pf;
  int count = 0;
  // A null list and an empty one differ: null sends no stops of its own, while an empty list sets
  // the tab bit with a count of 0.
  if (stops) {
    count = std::min<int>(static_cast<int>(stops->size()), MAX_TAB_STOPS);
    std::copy_n(stops->begin(), count, pf.rgxTabs);
    pf.dwMask |= PFM_TABSTOPS;
    pf.cTabCount = static_cast<SHORT>(count);
  }
  if (haveDistance) {
    // The rest of the array is filled at the default distance, starting from the last explicit
    // stop. With a stop at 720 and a step of 1440 the next ones are 2160 and 3600. A distance that
    // comes to 0 twips adds nothing.
    if (const LONG step = MasterToTwips(distance); step != 0) {
      LONG last = count > 0 ? pf.rgxTabs[count - 1] : 0;
      for (int i = count; i < MAX_TAB_STOPS; ++i) {
        // The sum is formed in unsigned numbers because signed overflow would be undefined. The
        // packed value is stepped as a whole, so added stops carry on the alignment of the last
        // explicit one.
        last = static_cast<LONG>(static_cast<std::uint32_t>(last) + static_cast<std::uint32_t>(step));
        pf.rgxTabs[i] = last;
      }
      pf.cTabCount = MAX_TAB_STOPS;
      pf.dwMask |= PFM_TABSTOPS;
    }
  }
  Select(start, end);
  Send(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf));
}

void CPRich_Ctrl_Helper::ApplyParagraphTabs(const CPParaRun& run) {
  CPText* body = Body();
  if (!body) return;
  const CPTextRuler& ruler = body->GetRuler();
  CPParaAttr inherited;
  // Paragraphs without a level take their inherited tabs from level 0.
  GetInheritedParaAttr(run.attr.Has(kParaLevel) ? run.attr.level : 0, inherited);

  std::vector<LONG> stops;
  // The first source that has stops wins as a whole: the paragraph, then the ruler, then the
  // styles. Lists from two sources are never mixed.
  bool haveStops = true;
  if (run.attr.Has(kParaTabs) && run.attr.tabCount != 0)
    stops = RecordStops(run.attr);
  else if (ruler.mask & 0x4)
    stops = RulerStops(ruler);
  else if (inherited.Has(kParaTabs))
    stops = RecordStops(inherited);
  else
    haveStops = false;

  // The default distance is chosen separately in the same order, so the stops can come from the
  // paragraph and the distance from the ruler.
  bool haveDistance = true;
  std::int32_t distance = 0;
  if (run.attr.Has(kParaDefaultTab))
    distance = run.attr.defaultTab;
  else if (ruler.mask & 0x1)
    distance = ruler.defaultTab;
  else if (inherited.Has(kParaDefaultTab))
    distance = inherited.defaultTab;
  else
    haveDistance = false;

  SendTabs(run.start, run.end, haveStops ? &stops : nullptr, haveDistance, distance);
}

void CPRich_Ctrl_Helper::ApplyDefaultTabs() {
  CPText* body = Body();
  if (!body) return;
  // Follows the same order as ApplyParagraphTabs, without the paragraph step, and covers the whole
  // text.
  const CPTextRuler& ruler = body->GetRuler();
  CPParaAttr inherited;
  GetInheritedParaAttr(0, inherited);

  std::vector<LONG> stops;
  bool haveStops = true;
  if (ruler.mask & 0x4)
    stops = RulerStops(ruler);
  else if (inherited.Has(kParaTabs))
    stops = RecordStops(inherited);
  else
    haveStops = false;

  bool haveDistance = true;
  std::int32_t distance = 0;
  if (ruler.mask & 0x1)
    distance = ruler.defaultTab;
  else if (inherited.Has(kParaDefaultTab))
    distance = inherited.defaultTab;
  else
    haveDistance = false;

  SendTabs(0, -1, haveStops ? &stops : nullptr, haveDistance, distance);
}

bool CPRich_Ctrl_Helper::SetPlainText(const char16_t* text, std::int32_t length) {
  if (!services_) return false;
  // The copy supplies the terminating zero that TxSetText needs, since `text` is given by length.
  // Null text or a length of 0 or less empties the rich edit.
  const std::u16string copy = text && length > 0 ? std::u16string(text, static_cast<std::size_t>(length)) : u"";
  return SUCCEEDED(services_->TxSetText(copy.c_str()));
}

bool CPRich_Ctrl_Helper::SetPlainTextString(const char16_t* text) {
  if (!text) return services_ && SUCCEEDED(services_->TxSetText(nullptr));
  return SetPlainText(text, static_cast<std::int32_t>(std::char_traits<char16_t>::length(text)));
}

bool CPRich_Ctrl_Helper::SetPlainTextFromModel() {
  CPText* body = Body();
  // A body whose plain text is not marked valid is refused, and the rich edit keeps its content.
  if (!body || !(body->GetFlags() & CPText::kTextValid)) return false;
  return SetPlainText(body->GetText().c_str(), body->GetLength());
}

// ---- RTF ----

namespace {
// Streams RTF between the rich edit and a buffer that accepts the direction.
template <class SendFn>
bool StreamRtf(IPTextBuffer* buffer, bool out, SendFn send) {
  const auto mode = out ? CPTextBufferImpl::kWriting : CPTextBufferImpl::kReading;
  // Begin answers with the mode it accepted; any other answer means that the buffer refuses this
  // direction, and nothing is streamed. The mode is named from the buffer's side: streaming out of
  // the rich edit writes to the buffer.
  if (!buffer || buffer->Begin(mode) != mode) return false;
  EDITSTREAM es;
  es.dwCookie = reinterpret_cast<std::uintptr_t>(buffer);
  es.pfnCallback = out ? &WriteBuffer : &ReadBuffer;
  send(out ? EM_STREAMOUT : EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&es));
  // Each accepted Begin is matched by an End in the same mode. The true that follows says that the
  // transfer was run, not how many bytes went over.
  buffer->End(mode);
  return true;
}
}  // namespace

bool CPRich_Ctrl_Helper::StreamIn(IPTextBuffer* buffer) {
  if (!services_) return false;
  return StreamRtf(buffer, false, [this](UINT m, WPARAM w, LPARAM l) { Send(m, w, l); });
}

bool CPRich_Ctrl_Helper::StreamOut(IPTextBuffer* buffer) {
  if (!services_) return false;
  return StreamRtf(buffer, true, [this](UINT m, WPARAM w, LPARAM l) { Send(m, w, l); });
}

bool CPRich_Ctrl_Helper::StreamInFromText() {
  CPText* body = Body();
  if (!body || !(body->GetFlags() & CPText::kRtfValid)) return false;
  return StreamIn(static_cast<IPTextBuffer*>(body));
}

bool CPRich_Ctrl_Helper::StreamOutToText() {
  CPText* body = Body();
  if (!body || !services_) return false;
  if (!StreamOut(static_cast<IPTextBuffer*>(body))) {
    // After a failed transfer the body's RTF no longer counts as valid, so StreamInFromText will
    // refuse it.
    body->ClearFlags(CPText::kRtfValid);
    return false;
  }
  body->MarkRtfValid();
  return true;
}

// ---- rich-edit services ----

bool CPRich_Ctrl_Helper::DisableUndo() { return services_ && Send(EM_SETUNDOLIMIT, 0, 0) == 0; }

bool CPRich_Ctrl_Helper::EnableUndo() {
  // The message answers with the limit now in force, so success means getting back the number
  // asked for.
  return services_ && Send(EM_SETUNDOLIMIT, static_cast<WPARAM>(kEditUndoLimit), 0) == kEditUndoLimit;
}

bool CPRich_Ctrl_Helper::CanPaste() {
  if (!services_) return false;
  ComRef<ITextDocument> doc;
  if (FAILED(doc.Attach(services_)) || !doc) return false;
  ComRef<ITextSelection> selection;
  if (FAILED(doc->GetSelection(selection.Receive())) || !selection) return false;
  // Format 0 asks about any format that the rich edit can take, and the null object stands for the
  // clipboard.
  LONG value = 0;
  if (FAILED(selection->CanPaste(nullptr, 0, &value))) return false;
  return value != 0;
}

bool CPRich_Ctrl_Helper::PasteFromClipboard(const UINT* formats, std::int32_t count) {
  if (!services_) return false;
  ComRef<ITextDocument> doc;
  if (FAILED(doc.Attach(services_)) || !doc) return false;
  ComRef<ITextSelection> selection;
  if (FAILED(doc->GetSelection(selection.Receive())) || !selection) return false;
  IDataObject* data = services_->GetClipboard();
  if (!data) return false;
  VARIANT clipboard = com::Variant::Unknown(data);
  // Starting from a failure makes the plain paste below run when `formats` is null, the list is
  // empty or the clipboard offers none of them.
  HRESULT hr = E_FAIL;
  // Formats are tried in the caller's order of preference, and the first successful paste ends the
  // loop.
  for (std::int32_t i = 0; formats && i < count; ++i) {
    if (data->QueryGetData(formats[i]) != S_OK) continue;
    hr = selection->Paste(&clipboard, static_cast<LONG>(formats[i]));
    if (hr == S_OK) break;
  }
  if (hr != S_OK) hr = selection->Paste(nullptr, 0);
  return hr == S_OK;
}

// ---- reading the rich edit back ----

std::int32_t CPRich_Ctrl_Helper::GetTextLength() const {
  if (!services_) return 0;
  BSTR text;
  if (FAILED(services_->TxGetText(&text))) return 0;
  const std::u16string& t = text.Text();
  // A story is never without its final mark; holding nothing else, it is empty.
  if (t.size() == 1 && t[0] == u'\r') return 0;
  return static_cast<std::int32_t>(t.size());
}

void CPRich_Ctrl_Helper::GetText(std::u16string& out) const {
  out.clear();
  if (!services_) return;
  BSTR text;
  if (FAILED(services_->TxGetText(&text))) return;
  out = text.Text();
  if (!out.empty()) out.pop_back();
}

void CPRich_Ctrl_Helper::GetCharFormatAt(std::int32_t start, std::int32_t end, CHARFORMAT2W& out) const {
  out = CHARFORMAT2W();
  out.dwMask = kReadCharMask;
  // A start of -1 asks for the rich edit's default format and leaves the selection alone.
  if (start != -1) {
    Select(start, end);
    Send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&out));
  } else {
    Send(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&out));
  }
}

void CPRich_Ctrl_Helper::GetParaFormatAt(std::int32_t start, std::int32_t end, PARAFORMAT2& out) const {
  out = PARAFORMAT2();
  out.dwMask = kReadParaMask;
  Select(start, end);
  Send(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&out));
}

// Fills `out` with the edges of the pieces and returns the number of pieces, one less than the
// number of edges. Edges 0, 4 and 12 give 2, and piece i runs from out[i] to out[i + 1]. On
// failure the result is 0.
std::int32_t CPRich_Ctrl_Helper::CollectBoundaries(LONG unit, LONG start, LONG limit, std::vector<LONG>& out) const {
  out.clear();
  if (!services_) return 0;
  ComRef<ITextDocument> doc;
  if (FAILED(doc.Attach(services_)) || !doc) return 0;
  ComRef<ITextRange> range;
  if (FAILED(doc->Range(start, start, range.Receive())) || !range) return 0;
  out.push_back(start);
  LONG end = start;
  range->MoveEnd(unit, 1, nullptr);
  range->GetEnd(&end);
  // Boundaries only move forward; a range that would go back ends the walk.
  for (LONG previous = start; end > previous && previous <= limit;) {
    out.push_back(end);
    previous = end;
    // The range is collapsed to its end before each move, so MoveEnd measures the next piece from
    // there.
    range->SetStart(end);
    range->SetEnd(end);
    range->MoveEnd(unit, 1, nullptr);
    range->GetEnd(&end);
  }
  return static_cast<std::int32_t>(out.size()) - 1;
}

void CPRich_Ctrl_Helper::AddCharRunFromRange(const CHARFORMAT2W& cf, std::int32_t start, std::int32_t end,
                                             CPCharRunList& out) const {
  PARAFORMAT2 pf;
  GetParaFormatAt(start, end, pf);
  // The level is not stored in the rich edit, so it is recovered from the indent of the paragraph
  // around this piece. It decides which inherited record the run is compared with.
  const std::int32_t level = FindLevelForIndent(pf.dxStartIndent);
  CPCharAttr inherited;
  const bool answered = GetInheritedCharAttr(level, inherited);
  CPCharRun run;
  CharFormatToRunAttr(cf, start, end, run);
  // What the styles already say is removed from the run, so text goes on following its style after
  // an edit. If no style answered, the run is kept whole.
  if (answered) DiffCharAttr(inherited, run.attr);
  out.push_back(run);
}

void CPRich_Ctrl_Helper::ReadCharRuns(CPCharRunList& out) const {
  out.clear();
  const std::int32_t n = GetTextLength();
  if (n == 0) return;
  std::vector<LONG> bounds;
  const std::int32_t count = CollectBoundaries(tomCharFormat, 0, n, bounds);
  for (std::int32_t i = 0; i < count; ++i) {
    CHARFORMAT2W cf;
    GetCharFormatAt(bounds[i], bounds[i + 1], cf);
    AddCharRunFromRange(cf, bounds[i], bounds[i + 1], out);
  }
}

void CPRich_Ctrl_Helper::ReadParaRuns(CPParaRunList& out) const {
  out.clear();
  const std::int32_t n = GetTextLength();
  if (n == 0) return;
  std::vector<LONG> bounds;
  const std::int32_t count = CollectBoundaries(tomParaFormat, 0, n, bounds);
  if (count == 1) {
    // One format for the whole text: keep only what differs from the inherited one.
    PARAFORMAT2 pf;
    GetParaFormatAt(0, n, pf);
    CPParaAttr inherited;
    const bool answered = GetInheritedParaAttr(FindLevelForIndent(pf.dxStartIndent), inherited);
    CPParaRun run = ParaFormatToRun(pf, 0, n);
    if (answered) DiffParaAttr(inherited, run.attr);
    out.push_back(run);
    return;
  }
  // With several formats each run keeps all that was read; nothing is compared with the styles
  // here.
  for (std::int32_t i = 0; i < count; ++i) {
    PARAFORMAT2 pf;
    GetParaFormatAt(bounds[i], bounds[i + 1], pf);
    out.push_back(ParaFormatToRun(pf, bounds[i], bounds[i + 1]));
  }
}

void CPRich_Ctrl_Helper::ReadLangRuns(CPLangRunList& out) const {
  out.clear();
  const std::int32_t n = GetTextLength();
  if (n == 0) return;
  std::vector<LONG> bounds;
  // Language is read word by word, one run to each word, and neighbours with the same language are
  // not joined.
  const std::int32_t count = CollectBoundaries(tomWord, 0, n, bounds);
  for (std::int32_t i = 0; i < count; ++i) {
    CHARFORMAT2W cf;
    GetCharFormatAt(bounds[i], bounds[i + 1], cf);
    CPLangRun run;
    run.start = bounds[i];
    run.end = bounds[i + 1];
    run.attr.mask = kLangSpelling | kLangId;
    run.attr.spelling = 0;
    run.attr.language = static_cast<std::uint16_t>(cf.lcid & 0xFFFF);
    out.push_back(run);
  }
}

void CPRich_Ctrl_Helper::ReadBackFormats() {
  CPText* body = Body();
  if (!body) return;
  CPCharRunList chars;
  CPParaRunList paragraphs;
  CPLangRunList languages;
  // All three lists are read before the body is changed, so each is taken against the same ruler
  // and styles.
  ReadCharRuns(chars);
  ReadParaRuns(paragraphs);
  ReadLangRuns(languages);
  // An empty list is not stored, so an empty rich edit or a failed read leaves the body's existing
  // runs in place.
  if (!chars.empty()) body->SetCharRuns(chars);
  if (!paragraphs.empty()) body->SetParaRuns(paragraphs);
  if (!languages.empty()) body->SetLangRuns(languages);
}

// ---- whole-body formatting ----

bool CPRich_Ctrl_Helper::ApplyCharFormatToText(const CHARFORMAT2W& cf) {
  CPText* body = Body();
  if (!body) return false;
  CPCharAttr attr;
  CharFormatToCharAttr(cf, attr);
  CPCharAttr inherited;
  const bool answered = GetInheritedCharAttr(0, inherited);
  if (body->CharRuns().empty()) {
    CPCharRun run;
    run.start = 0;
    run.end = body->GetLength();
    run.attr = attr;
    if (answered && !DiffCharAttr(inherited, run.attr)) return true;  // the styles say it already
    body->AddCharRun(run);
    return true;
  }
  // The run is copied and the size is read again on each pass, because ApplyCharAttr works on the
  // very list that is being walked.
  for (std::size_t i = 0; i < body->CharRuns().size(); ++i) {
    const CPCharRun r = body->CharRuns()[i];
    CPCharAttr merged;
    // The new format goes over the run's own attributes, and what level 0 of the styles already
    // gives is then taken out again.
    MergeCharAttr(r.attr, attr, merged);
    if (answered) DiffCharAttr(inherited, merged);
    body->ApplyCharAttr(r.start, r.end, merged, false);
  }
  return true;
}

bool CPRich_Ctrl_Helper::GetTextCharFormat(CHARFORMAT2W& out) const {
  CPText* body = Body();
  if (!body) return false;
  const CPCharRunList& runs = body->CharRuns();
  CPCharAttr common;
  // Starts from the first run and narrows it by each later one, so `common` speaks for the whole
  // text. The inherited record of level 0 fills in beneath it.
  if (!runs.empty()) common = runs[0].attr;
  for (std::size_t i = 1; i < runs.size(); ++i) IntersectCharAttr(runs[i].attr, common, common);
  CPCharAttr inherited, merged;
  GetInheritedCharAttr(0, inherited);
  MergeCharAttr(inherited, common, merged);
  out = CHARFORMAT2W();
  CharAttrToCharFormat(merged, out);
  return true;
}

bool CPRich_Ctrl_Helper::ApplyParaFormatToText(const PARAFORMAT2& pf) {
  CPText* body = Body();
  if (!body) return false;
  const CPParaAttr attr = ParaFormatToParaAttr(pf);
  // With no paragraph runs yet, one run over the whole text carries the format; otherwise it is
  // applied to all existing ones. Unlike the character version, nothing is compared with the
  // inherited format.
  if (body->ParaRuns().empty()) {
    CPParaRun run;
    run.start = 0;
    run.end = body->GetLength();
    run.attr = attr;
    body->AddParaRun(run);
  } else {
    body->ApplyParaAttrToAll(attr);
  }
  return true;
}
