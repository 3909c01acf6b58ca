/*
 * Moves one run's formatting between its XML element, the item and the editor's CPCharAttr. Load
 * marks in the item's attributes just what the element states and keeps the fill and fonts as
 * drawing items, since their colours and faces need a scheme, a theme and the document's font
 * table; ApplyTo resolves them into indexes and a colour value. On the way out ExtractFrom copies
 * the editor's attributes and rebuilds the fill from the text colour, and Save writes from both.
 * Save takes the colour from the fill, so ExtractFrom has to run after any change to the
 * attributes' colour.
 */
#include "pptx/text/TextCharProperties.h"

#include "drawingml/AttrSet.h"  // before any use of the attribute-set holder

#include <algorithm>
#include <cstring>

#include "document/CPDoc.h"
#include "drawingml/Item.h"
#include "drawingml/ShapeStyle.h"
#include "drawingml/Theme.h"
#include "drawingml/colour/Color.h"
#include "drawingml/fill/ShapeFill.h"
#include "drawingml/text/Font.h"
#include "platform/xml/generated/msox_dml.h"
#include "pptx/text/TextUnits.h"
#include "text/CPFontTable.h"

namespace msoxie {

namespace mdml = msox::ooxml::dml::_2006::main;
using namespace textattr;

namespace {

// Tokens of the underline and strike enumerations (1-based, schema order).
constexpr int kUnderlineNone = 1;
// The record holds underline as on or off, so any token other than none is read as on and goes
// back as this one.
constexpr int kUnderlineSingle = 3;
constexpr int kStrikeNone = 1;
constexpr int kStrikeSingle = 2;
constexpr int kCapsNone = 1;
constexpr int kCapsAll = 3;
// ST_FontCollectionIndex tokens of a:fontRef: major, minor, none.
constexpr std::uint32_t kFontRefMajor = 1;
constexpr std::uint32_t kFontRefMinor = 2;  // "small" (2) is not shown and is left as unstated

// Presence bits of the character record.
constexpr std::uint32_t kPresentBold = 0x1;
constexpr std::uint32_t kPresentItalic = 0x2;
constexpr std::uint32_t kPresentUnderline = 0x4;
constexpr std::uint32_t kPresentStrike = 0x40;

constexpr std::uint16_t kNoFont = 0xFFFF;
// Sizes a file may hold: 1 to 4000 points.
constexpr std::int32_t kMinSize = 100;
constexpr std::int32_t kMaxSize = 400000;

// An effect has a value bit and up to two marks that say it is stated. b="0" sets the presence bit
// and the effect mask but clears the value, which keeps an explicit "off" apart from silence. Caps
// have no presence bit and pass 0.
void SetEffect(CPCharAttr& a, std::uint32_t presence, std::uint16_t effect, bool on) {
  a.mask |= presence;
  a.effectMask |= effect;
  if (on) a.effects |= effect;
  else a.effects &= static_cast<std::uint16_t>(~effect);
}

// Either mark is enough, so attributes that carry just the presence bit or just the effect mask
// are still written.
bool Says(const CPCharAttr& a, std::uint32_t presence, std::uint16_t effect) {
  return (a.mask & presence) != 0 || (a.effectMask & effect) != 0;
}

dgxio::AScope* ScopeOf(PartRoot* root) { return root ? root->GetScope() : nullptr; }

// Without a root, scope or factory the font is built directly, so an item outside a document still
// gets one to load into.
dgxio::Font* NewFont(dgxio::AScope* scope) {
  dgxio::AFactory* factory = scope ? scope->GetFactory() : nullptr;
  return factory ? factory->CreateFont(scope) : new dgxio::Font(scope);
}

CPFontTable* FontTableOf(Item* item) {
  CPDoc* doc = item ? item->GetDocument() : nullptr;
  return doc ? doc->FontTable() : nullptr;
}

/// The face of font `index` of the table, or nothing when the table has no entry there.
bool FaceOf(Item* item, std::uint16_t index, std::u16string& face) {
  CPFontTable* table = FontTableOf(item);
  if (!table || index == kNoFont) return false;
  CHARFORMAT2W cf{};
  cf.cbSize = sizeof cf;
  if (!table->FillCharFormatFace(index, cf)) return false;
  // The scan is bounded because a face that fills the whole array has no terminator.
  std::size_t n = 0;
  while (n < static_cast<std::size_t>(LF_FACESIZE) && cf.szFaceName[n] != 0) ++n;
  face.assign(cf.szFaceName, n);
  return true;
}

}  // namespace

// Resolves the font through the theme and looks its face up in the document's font table, adding
// it when absent, so a call can change the document. kNoFont comes back for a null font, an empty
// or unresolved face, a missing document or table, and a failed lookup.
std::uint16_t FontIndexOf(Item* item, const dgxio::Font* font, dgxio::AShapePropsContext* context) {
  if (!font) return kNoFont;
  CHARFORMAT2W cf;
  font->InitCharFormat(context ? context->GetTheme() : nullptr, cf);
  if (!(cf.dwMask & dgxio::kCfmFace) || cf.szFaceName[0] == 0) return kNoFont;
  // A theme reference that no theme resolves names no face of its own.
  if (font->themeRef && std::u16string_view(cf.szFaceName) == font->typeface) return kNoFont;
  CPFontTable* table = FontTableOf(item);
  if (!table) return kNoFont;
  const int index = table->FindOrAddFont(cf);
  // 0xFFFF means "no font", so the highest usable index is 0xFFFE.
  return index < 0 || index >= kNoFont ? kNoFont : static_cast<std::uint16_t>(index);
}

TextCharProperties::TextCharProperties(PartRoot* r) : PItem(r) {
  dgxio::AScope* scope = ScopeOf(r);
  dgxio::AFactory* factory = scope ? scope->GetFactory() : nullptr;
  fill = factory ? factory->CreateShapeFill(scope) : new dgxio::ShapeFill(scope);
}

TextCharProperties::~TextCharProperties() = default;

// Nothing is cleared first: what the element leaves out keeps the value the item already had.
void TextCharProperties::Load(const mdml::C_CT_TextCharacterProperties* e) {
  if (!e) return;
  CPCharAttr& a = attributes.chars;
  if (fill) fill->ReadFillChoice(e);
  if (auto b = e->get_b()) SetEffect(a, kPresentBold, kBold, *b != 0);
  if (auto baseline = e->get_baseline()) {
    a.mask |= kCharPosition;
    // Kept as whole percent; Save divides by 100, so 30 goes out as 0.3.
    a.position = textunits::ClampInt16(textunits::FractionToPercent(*baseline));
  }
  if (auto i = e->get_i()) SetEffect(a, kPresentItalic, kItalic, *i != 0);
  if (auto strike = e->get_strike()) SetEffect(a, kPresentStrike, kStrike, *strike != kStrikeNone);
  if (auto sz = e->get_sz()) {
    a.mask |= kCharSize;
    // Hundredths of a point are cut to whole points: 1850 becomes 18 and is written back as 1800.
    a.size = static_cast<std::uint16_t>(std::clamp<std::int64_t>(*sz / 100, 0, UINT16_MAX));
  }
  if (auto u = e->get_u()) SetEffect(a, kPresentUnderline, kUnderline, *u != kUnderlineNone);
  // Any other token sets neither value nor mask, so the caps setting of the level below stays in
  // force.
  if (auto cap = e->get_cap(); cap && (*cap == kCapsAll || *cap == kCapsNone)) SetEffect(a, 0, kCaps, *cap == kCapsAll);
  dgxio::AScope* scope = ScopeOf(root);
  auto read = [&](const mdml::C_CT_TextFont* element, dgxio::Font*& slot) {
    if (!element) return;
    // The slot is replaced only when the element exists; otherwise it stays as it was, null in a
    // new item.
    slot = NewFont(scope);
    slot->Load(element);
  };
  read(e->get_latin(), latin);
  read(e->get_ea(), eastAsian);
  read(e->get_cs(), complexScript);
  read(e->get_sym(), symbol);
}

// The order of the steps is the precedence, because later ones overwrite the same target fields:
// the run's fill beats the font reference's colour, and the Latin font beats the reference's theme
// font.
void TextCharProperties::ApplyTo(dgxio::AShapePropsContext* context, const dgxio::StyleRef* fontRef,
                                 CPCharAttr& target) {
  MergeCharAttr(target, attributes.chars, target);
  vlo::smart_pointer<dgxio::color::AScheme> scheme;
  if (context) context->GetColorScheme(scheme);
  if (fontRef && fontRef->color) {
    dgxio::color::RGBA rgba;
    fontRef->color->Resolve(rgba, scheme.get());
    target.color = 0xFE000000u | dgxio::ToColorRef(rgba);
    target.mask |= kCharColor;
  }
  // A shape style's font reference names the theme's heading or body font.
  referenceFontApplied = false;
  if (fontRef && !fontRef->unset && (fontRef->idx == kFontRefMajor || fontRef->idx == kFontRefMinor)) {
    // The font item is made once and kept, but its typeface and theme reference are set again on
    // each call, since the next reference may name the other theme font.
    if (!referenceFont) referenceFont = NewFont(ScopeOf(root));
    referenceFont->typeface = fontRef->idx == kFontRefMajor ? u"+mj-lt" : u"+mn-lt";
    referenceFont->themeRef = dgxio::Font::ThemeReferenceOf(referenceFont->typeface);
    if (const std::uint16_t index = FontIndexOf(this, referenceFont, context); index != kNoFont) {
      target.mask |= kCharFont | kCharAnsiFont;
      target.font = index;
      target.ansiFont = index;
      referenceFontApplied = true;
    }
  }
  if (fill) {
    // The fill can only write into an attribute set, so a scratch one takes its properties and the
    // colour is read back. A fill that leaves no colour there keeps the target's colour.
    dgxio::AttrSet set;
    if (set.CreateInstance() >= 0 && set) {
      fill->ApplyTo(context, set, dgxio::color::Value());
      std::uint32_t c = 0;
      if (set.Get(dgxio::pid::kFillColor, true, c)) {
        target.color = 0xFE000000u | (c & 0x00FFFFFFu);
        target.mask |= kCharColor;
      }
    }
  }
  // A face that names no font (an empty typeface, a theme reference that no theme resolves) states
  // nothing: the font of the level or style below stays, and nothing is written for it again.
  if (latin)
    if (const std::uint16_t index = FontIndexOf(this, latin, context); index != kNoFont) {
      // Both indexes change together; setting one alone would leave the other on the font merged
      // in earlier.
      target.mask |= kCharFont | kCharAnsiFont;
      target.font = index;
      target.ansiFont = index;
    }
  if (eastAsian)
    if (const std::uint16_t index = FontIndexOf(this, eastAsian, context); index != kNoFont) {
      target.mask |= kCharEastAsianFont;
      target.eastAsianFont = index;
    }
}

void TextCharProperties::ExtractFrom(dgxio::AShapePropsContext* context, const TextAttrSet& given) {
  attributes = given;
  dgxio::AttrSet set;
  if (set.CreateInstance() < 0 || !set) return;
  set.Set(dgxio::pid::kFillType, 0);
  const CPCharAttr& a = attributes.chars;
  // Without a text colour the fill gets 0, but Save tests kCharColor before it writes the fill, so
  // that 0 does not reach the element.
  set.Set(dgxio::pid::kFillColor, a.Has(kCharColor) ? static_cast<std::int32_t>(a.color) : 0);
  if (fill) fill->ExtractFrom(context, set);
}

std::unique_ptr<mdml::C_CT_TextCharacterProperties> TextCharProperties::Save() {
  const CPCharAttr& a = attributes.chars;
  if (a.mask == 0 && a.effectMask == 0) return nullptr;
  auto e = GetIoScope()->Create<mdml::C_CT_TextCharacterProperties>();
  if (Says(a, kPresentBold, kBold)) e->set_b((a.effects & kBold) != 0);
  if (a.Has(kCharPosition)) e->set_baseline(a.position / 100.0);
  if (Says(a, kPresentItalic, kItalic)) e->set_i((a.effects & kItalic) != 0);
  if (Says(a, kPresentStrike, kStrike)) e->set_strike((a.effects & kStrike) ? kStrikeSingle : kStrikeNone);
  // The clamp keeps the size within what a file may hold: 18 gives 1800, while 0 gives 100.
  if (a.Has(kCharSize)) e->set_sz(std::clamp(static_cast<std::int32_t>(a.size) * 100, kMinSize, kMaxSize));
  if (Says(a, kPresentUnderline, kUnderline)) e->set_u((a.effects & kUnderline) ? kUnderlineSingle : kUnderlineNone);
  // Caps have no presence bit, so the effect mask alone decides.
  if (a.effectMask & kCaps) e->set_cap((a.effects & kCaps) ? kCapsAll : kCapsNone);
  if (a.Has(kCharColor) && fill)
    if (auto f = fill->SaveXml()) e->adopt_node(std::move(f));
  std::u16string face;
  // Faces come from the font indexes in the attributes, not from the latin and eastAsian items, so
  // fonts that were loaded but not extracted are not written. An index the table does not know
  // writes nothing.
  if (a.Has(kCharFont) && FaceOf(this, a.font, face)) e->ensure_latin().set_typeface(face);
  if (a.Has(kCharEastAsianFont) && FaceOf(this, a.eastAsianFont, face)) e->ensure_ea().set_typeface(face);
  if (a.Has(kCharSymbolFont) && FaceOf(this, a.symbolFont, face)) e->ensure_sym().set_typeface(face);
  return e;
}

}  // namespace msoxie
