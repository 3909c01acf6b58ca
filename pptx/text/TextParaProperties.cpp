/*
 * Converts paragraph formatting between its XML element, the item and the editor's CPParaAttr.
 * Load puts plain values straight into the attributes but keeps the bullet's colour, font and
 * "follow the text" flags aside, because they depend on a theme or on the final character
 * attributes; ApplyTo settles them after merging. ExtractFrom and Save go the other way, with the
 * character defaults handled by a nested TextCharProperties. Lengths are held in 16-bit master
 * units, 8 to the point, and for spacing and bullet size the sign tells percent from an absolute
 * size.
 */
#include "pptx/text/TextParaProperties.h"

#include "drawingml/AttrSet.h"  // before any use of the attribute-set holder

#include <algorithm>

#include "document/CPDoc.h"
#include "drawingml/Item.h"
#include "drawingml/TokenMap.h"
#include "drawingml/colour/XmlColor.h"
#include "drawingml/text/Font.h"
#include "objects/CPTextStyle.h"
#include "platform/xml/generated/msox_dml.h"
#include "pptx/text/TextCharProperties.h"
#include "pptx/text/TextUnits.h"
#include "text/CPFontTable.h"

namespace msoxie {

namespace mdml = msox::ooxml::dml::_2006::main;
using namespace textattr;
using textunits::ClampInt16;
using textunits::EmuToMaster;
using textunits::MasterToEmu;

namespace {

constexpr std::uint32_t kParaBulletSize = 0x10;
constexpr std::uint16_t kNoFont = 0xFFFF;
// The two text types ClearCentredStyleLevels acts on; it leaves styles of other types alone.
constexpr std::int32_t kCentredBody = 5;
constexpr std::int32_t kCentredTitle = 6;
// Written bullet sizes, percent of the text size.
constexpr int kBulletPercentMin = 25;
constexpr int kBulletPercentMax = 400;
// What the schema lets a file hold: spacing up to 13200 % or 1584 points, margins up to 56 inches,
// indents within 56 inches either way, levels 0 to 8, point sizes 1 to 4000.
constexpr int kMaxSpacingPercent = 13200;
// In hundredths of a point: 1584 times 100.
constexpr std::int64_t kMaxSpacingPoints = 158400;
// In EMU: 56 inches times 914400.
constexpr std::int64_t kMaxMarginEmu = 51206400;
constexpr int kMaxLevel = 8;
constexpr std::int32_t kMinPointSize = 100;
constexpr std::int32_t kMaxPointSize = 400000;

// ST_TextAlignType tokens: l, ctr, r, just, justLow, dist, thaiDist.
std::uint16_t AlignmentFromToken(int token) {
  switch (token) {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    // The remaining justified and distributed forms share one value, which Save writes as token 4,
    // so a distributed paragraph comes back justified.
    default: return 3;
  }
}

/// An a:lnSpc, a:spcBef or a:spcAft: percent of single spacing, or minus master units.
std::optional<std::int16_t> ReadSpacing(const mdml::C_CT_TextSpacing* s) {
  // One signed number carries both kinds: 90 percent is 90, while 6 points, 600 in the file, are
  // 48 master units and become -48. An empty result means the spacing is not stated. A percent
  // element without a value ends the search, and points are not tried.
  if (!s) return std::nullopt;
  if (const auto* pct = s->get_spcPct()) {
    if (auto v = pct->get_val()) return ClampInt16(textunits::FractionToPercent(*v));
    return std::nullopt;
  }
  if (const auto* pts = s->get_spcPts()) {
    // Hundredths of a point to master units (8 per point).
    if (auto v = pts->get_val()) return ClampInt16(-textunits::CentipointsToMaster(*v));
  }
  return std::nullopt;
}

void WriteSpacing(mdml::C_CT_TextSpacing& s, std::int16_t spacing) {
  // The sign picks the element: 90 goes out as 0.9 in a:spcPct and -48 as 600 in a:spcPts. Zero
  // counts as percent.
  if (spacing >= 0) s.ensure_spcPct().set_val(std::min<int>(spacing, kMaxSpacingPercent) / 100.0);
  else
    s.ensure_spcPts().set_val(
        static_cast<std::int32_t>(std::min<std::int64_t>(textunits::MasterToCentipoints(-static_cast<std::int64_t>(spacing)), kMaxSpacingPoints)));
}

// The text must not be empty, since front() of an empty view is undefined; Load checks this before
// calling. Only the first UTF-16 unit is kept, and half of a surrogate pair turns into U+FFFD.
std::uint16_t BulletCharOf(std::u16string_view text) {
  const char16_t c = text.front();
  return (c >= 0xD800 && c <= 0xDFFF) ? 0xFFFD : static_cast<std::uint16_t>(c);
}

dgxio::AScope* ScopeOf(PartRoot* root) { return root ? root->GetScope() : nullptr; }

}  // namespace

TextParaProperties::TextParaProperties(PartRoot* r) : PItem(r) {}
TextParaProperties::~TextParaProperties() = default;

// The bulletColor pointer stays as it is; clearing bulletColorGiven is what keeps ApplyTo from
// using an old colour.
void TextParaProperties::Reset() {
  attributes.Clear();
  bulletColorFollowsText = false;
  bulletSizeFollowsText = false;
  bulletFontFollowsText = false;
  bulletColorGiven = false;
}

void TextParaProperties::Load(const mdml::C_CT_TextParagraphProperties* e) {
  if (e) {
    // Made even when the element has no a:defRPr; loading null then leaves it empty. Reset below
    // does not touch it.
    defaultRunProperties = new TextCharProperties(root);
    defaultRunProperties->Load(e->get_defRPr());
  }
  // Unlike the character item, a load starts from cleared attributes, so values of an earlier
  // element do not linger.
  Reset();
  CPParaAttr& p = attributes.paras;
  // The level is stated even for a null element: a paragraph without properties is on level 0.
  p.mask |= kParaLevel;
  p.level = 0;
  if (!e) return;
  if (auto algn = e->get_algn()) {
    p.mask |= kParaAlignment;
    p.alignment = AlignmentFromToken(*algn);
  }
  if (auto tab = e->get_defTabSz()) {
    p.mask |= kParaDefaultTab;
    p.defaultTab = ClampInt16(EmuToMaster(*tab));
  }
  // Only negative levels are corrected here; the upper limit of 8 is applied by Save.
  if (auto lvl = e->get_lvl()) p.level = static_cast<std::uint16_t>(std::clamp<std::int32_t>(*lvl, 0, UINT16_MAX));
  std::int64_t left = 0;
  if (auto marL = e->get_marL()) {
    p.mask |= kParaLeftMargin;
    p.leftMargin = ClampInt16(EmuToMaster(*marL));
    // Takes the clamped margin, the same value Save subtracts. With marL 342900 (216 units) and
    // indent -342900 (-216), the stored indent is 0, and Save's 0 minus 216 gives -342900 again.
    left = p.leftMargin;
  }
  if (auto indent = e->get_indent()) {
    p.mask |= kParaIndent;
    // The indent plus the left margin: the indent rounded on its own, as it is written (the
    // difference of the two), so that both come back unchanged.
    p.indent = ClampInt16(EmuToMaster(*indent) + left);
  }
  if (auto rtl = e->get_rtl()) {
    p.mask |= kParaTextDirection;
    p.textDirection = *rtl ? 1 : 0;
  }
  // Only a flag can be set here, since the text's colour is not known until ApplyTo has merged the
  // character attributes. Size and font below work the same way.
  if (e->get_buClrTx()) bulletColorFollowsText = true;
  if (const auto* clr = e->get_buClr()) {
    // The colour stays an unresolved item, so a scheme colour can be resolved against whichever
    // context ApplyTo is given.
    bulletColorGiven = true;
    vlo::smart_pointer<dgxio::color::Manager> manager;
    GetColorManager(manager);
    dgxio::XML_color(manager).LoadChoice(bulletColor, clr);
  }
  if (e->get_buSzTx()) bulletSizeFollowsText = true;
  if (const auto* pct = e->get_buSzPct()) {
    if (auto v = pct->get_val()) {
      p.mask |= kParaBulletSize;
      p.bulletSize = static_cast<std::uint16_t>(ClampInt16(textunits::FractionToPercent(*v)));
    }
  }
  if (const auto* pts = e->get_buSzPts()) {
    if (auto v = pts->get_val()) {
      p.mask |= kParaBulletSize;
      // Point sizes are stored negative to tell them from percent: 1800 becomes -18, held in the
      // unsigned field as 65518. Readers must cast back to a signed 16-bit value.
      p.bulletSize = static_cast<std::uint16_t>(ClampInt16(*v / -100));
    }
  }
  if (e->get_buFontTx()) bulletFontFollowsText = true;
  if (const auto* font = e->get_buFont()) {
    dgxio::AScope* scope = ScopeOf(root);
    dgxio::AFactory* factory = scope ? scope->GetFactory() : nullptr;
    bulletFont = factory ? factory->CreateFont(scope) : new dgxio::Font(scope);
    bulletFont->Load(font);
  }
  if (e->get_buNone()) {
    // Flags stated as 0 hide the bullet; leaving the mask bit unset would let an inherited one
    // show.
    p.mask |= kParaBulletFlags;
    p.bulletFlags = 0;
  }
  if (e->get_buAutoNum() || e->get_buBlip()) {
    // The bullet is shown but no character is stated, the combination Save recognises as a
    // numbered bullet.
    p.mask |= kParaBulletFlags;
    p.bulletFlags = kBulletShown;
  }
  if (const auto* bu = e->get_buChar()) {
    p.mask |= kParaBulletFlags;
    p.bulletFlags = kBulletShown;
    // An empty character sets none; half of a surrogate pair cannot stand alone.
    const std::u16string text = bu->get_char_().value_or(std::u16string());
    if (!text.empty()) {
      p.mask |= kParaBulletChar;
      p.bulletChar = BulletCharOf(text);
    }
  }
  if (auto v = ReadSpacing(e->get_lnSpc())) {
    p.mask |= kParaLineSpacing;
    p.lineSpacing = *v;
  }
  if (auto v = ReadSpacing(e->get_spcAft())) {
    p.mask |= kParaSpaceAfter;
    p.spaceAfter = *v;
  }
  if (auto v = ReadSpacing(e->get_spcBef())) {
    p.mask |= kParaSpaceBefore;
    p.spaceBefore = *v;
  }
  if (const auto* list = e->get_tabLst()) {
    // Set even for an empty list, so the paragraph then states that it has no tab stops of its
    // own.
    p.mask |= kParaTabs;
    // Stops beyond the record's capacity are dropped, as the loop would otherwise write past the
    // tabs array.
    const std::size_t n = std::min<std::size_t>(list->count_tab(), kMaxTabStops);
    p.tabCount = static_cast<std::uint16_t>(n);
    for (std::size_t i = 0; i < n; ++i) {
      const mdml::C_CT_TextTabStop* tab = list->item_tab(i);
      const std::int16_t pos = ClampInt16(EmuToMaster(tab->get_pos().value_or(0)));
      const int token = tab->get_algn().value_or(1);
      const std::uint32_t align = token >= 1 && token <= 4 ? static_cast<std::uint32_t>(token - 1) : 0;
      // Position in the low 16 bits, alignment 0 to 3 in the high 16. A stop at one inch (576
      // units) with token 2 packs to 0x00010240. The unsigned cast stops a negative position from
      // spreading its sign into the alignment.
      p.tabs[i] = static_cast<std::uint16_t>(pos) | (align << 16);
    }
  }
}

// Bullet settings are resolved last, against the merged target. Where both a bullet's own value
// and "follow the text" are given, the latter runs later and wins.
void TextParaProperties::ApplyTo(dgxio::AShapePropsContext* context, const dgxio::StyleRef*, TextAttrSet& target) {
  // The bullet size travels by its value; its mask bit goes with it, so that a size read from a file
  // is written again (the editor's own records carry sizes without the bit and write none).
  MergeParaAttr(target.paras, attributes.paras, target.paras);
  // Has to come before the bullet steps, which read the text's colour, size and font from the same
  // target.
  if (defaultRunProperties) defaultRunProperties->ApplyTo(context, nullptr, target.chars);
  CPParaAttr& p = target.paras;
  const CPCharAttr& c = target.chars;
  if (bulletColorGiven && bulletColor) {
    vlo::smart_pointer<dgxio::color::AScheme> scheme;
    if (context) context->GetColorScheme(scheme);
    dgxio::color::RGBA rgba;
    bulletColor->Resolve(rgba, scheme.get());
    // Red sits in the lowest byte, then green, then blue: pure red gives 0xFE0000FF.
    p.bulletColor = 0xFE000000u | dgxio::UnitToByte(rgba.r) | (std::uint32_t{dgxio::UnitToByte(rgba.g)} << 8) |
                    (std::uint32_t{dgxio::UnitToByte(rgba.b)} << 16);
    p.mask |= kParaBulletColor;
  }
  // When the target states no text colour there is nothing to follow, and the bullet colour stays
  // as merged.
  if (bulletColorFollowsText && c.Has(kCharColor)) {
    p.bulletColor = c.color;
    p.mask |= kParaBulletColor;
  }
  if (bulletSizeFollowsText && c.Has(kCharSize)) {
    // The text size is copied as an absolute size: 18-point text gives -18. A later change of the
    // text size does not carry over to the bullet.
    p.bulletSize = static_cast<std::uint16_t>(ClampInt16(-static_cast<std::int64_t>(c.size)));
    p.mask |= kParaBulletSize;
  }
  if (bulletFont)
    if (const std::uint16_t index = FontIndexOf(this, bulletFont, context); index != kNoFont) {
      // Reached only for a font that resolved to an index; otherwise the merged bullet font stays.
      p.bulletFont = index;
      p.mask |= kParaBulletFont;
    }
  if (bulletFontFollowsText && c.Has(kCharFont)) {
    p.bulletFont = c.font;
    p.mask |= kParaBulletFont;
  }
}

// Replaces the nested defaults and the bullet colour item, so both match the attributes just
// given.
void TextParaProperties::ExtractFrom(dgxio::AShapePropsContext* context, const TextAttrSet& given) {
  attributes = given;
  defaultRunProperties = new TextCharProperties(root);
  defaultRunProperties->ExtractFrom(context, attributes);
  vlo::smart_pointer<dgxio::color::Manager> manager;
  GetColorManager(manager);
  dgxio::color::RGBA rgba;
  if (attributes.paras.Has(kParaBulletColor)) {
    const std::uint32_t c = attributes.paras.bulletColor;
    // The low three bytes are taken as red, green and blue, so the bullet colour is written as
    // plain RGB rather than as a theme colour.
    rgba.r = static_cast<float>(c & 0xFF) / 255.0f;
    rgba.g = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
    rgba.b = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
  }
  rgba.a = 1;
  bulletColor.reset();
  // The item is built even when no bullet colour is stated; Save checks kParaBulletColor before
  // using it. Without a manager it stays empty and no colour is written.
  if (manager) manager->NewRGB(bulletColor, &rgba);
}

// Returns an element even when nothing is stated, unlike the character item, which gives null.
std::unique_ptr<mdml::C_CT_TextParagraphProperties> TextParaProperties::Save() {
  auto e = GetIoScope()->Create<mdml::C_CT_TextParagraphProperties>();
  if (defaultRunProperties)
    if (auto d = defaultRunProperties->Save()) e->set_defRPr(std::move(d));
  const CPParaAttr& p = attributes.paras;
  // Tokens start at 1 and the record at 0. A value above 3 has no token here and is left out.
  if (p.Has(kParaAlignment) && p.alignment <= 3) e->set_algn(p.alignment + 1);
  if (p.Has(kParaDefaultTab)) e->set_defTabSz(MasterToEmu(p.defaultTab));
  // Level 0 is what a missing attribute means, so it is not written.
  if (p.Has(kParaLevel) && p.level != 0) e->set_lvl(std::min<int>(p.level, kMaxLevel));
  // The stored indent includes the margin, while the file wants the difference. Without a stated
  // margin, 0 is subtracted, as Load added 0.
  const std::int64_t left = p.Has(kParaLeftMargin) ? p.leftMargin : 0;
  if (p.Has(kParaLeftMargin))
    e->set_marL(static_cast<std::int32_t>(std::clamp<std::int64_t>(MasterToEmu(p.leftMargin), 0, kMaxMarginEmu)));
  if (p.Has(kParaIndent))
    e->set_indent(static_cast<std::int32_t>(std::clamp<std::int64_t>(MasterToEmu(p.indent - left), -kMaxMarginEmu, kMaxMarginEmu)));
  if (p.Has(kParaTextDirection)) e->set_rtl(p.textDirection == 1);
  if (p.Has(kParaBulletColor) && bulletColor)
    if (auto c = dgxio::XML_color::Save(GetIoScope(), bulletColor)) e->ensure_buClr().adopt_node(std::move(c));
  if (p.Has(kParaBulletSize)) {
    // The cast recovers the sign: 65518 becomes -18 and is written as 1800 in a:buSzPts. A percent
    // is held to 25 to 400, so 10 goes out as 0.25.
    const auto size = static_cast<std::int16_t>(p.bulletSize);
    if (size >= 0)
      e->ensure_buSzPct().set_val(std::clamp<int>(size, kBulletPercentMin, kBulletPercentMax) / 100.0);
    else
      e->ensure_buSzPts().set_val(std::clamp(-static_cast<std::int32_t>(size) * 100, kMinPointSize, kMaxPointSize));
  }
  if (p.Has(kParaBulletFont) && p.bulletFont != kNoFont) {
    CPDoc* doc = GetDocument();
    CPFontTable* table = doc ? doc->FontTable() : nullptr;
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    if (table && table->FillCharFormatFace(p.bulletFont, cf)) {
      std::size_t n = 0;
      while (n < static_cast<std::size_t>(LF_FACESIZE) && cf.szFaceName[n] != 0) ++n;
      e->ensure_buFont().set_typeface(std::u16string_view(cf.szFaceName, n));
    }
  }
  if (p.Has(kParaBulletFlags) && p.bulletFlags == 0) e->ensure_buNone();
  // A bullet shown without a character of its own is a numbered one (read from a:buAutoNum; the
  // record keeps no numbering scheme, so it goes back as "1.", "2." ...): writing nothing would show
  // the style's bullet character in its place.
  if (p.Has(kParaBulletFlags) && p.bulletFlags != 0 && !p.Has(kParaBulletChar))
    e->ensure_buAutoNum().set_type(dgxio::EnumToken(mdml::C_CT_TextAutonumberBullet::kType, "type", "arabicPeriod"));
  // The flags must be non-zero, or a hidden bullet would get a character next to its a:buNone.
  if (p.Has(kParaBulletChar) && p.bulletFlags != 0) {
    const char16_t c = (p.bulletChar >= 0xD800 && p.bulletChar <= 0xDFFF) ? char16_t(0xFFFD) : char16_t(p.bulletChar);
    e->ensure_buChar().set_char_(std::u16string_view(&c, 1));
  }
  if (p.Has(kParaLineSpacing)) WriteSpacing(e->ensure_lnSpc(), p.lineSpacing);
  if (p.Has(kParaSpaceAfter)) WriteSpacing(e->ensure_spcAft(), p.spaceAfter);
  if (p.Has(kParaSpaceBefore)) WriteSpacing(e->ensure_spcBef(), p.spaceBefore);
  if (p.Has(kParaTabs) && p.tabCount > 0) {
    mdml::C_CT_TextTabStopList& list = e->ensure_tabLst();
    const int n = p.TabStopCount();
    for (int i = 0; i < n; ++i) {
      mdml::C_CT_TextTabStop& tab = list.append_tab();
      // The signed cast restores a negative position from the low 16 bits.
      tab.set_pos(MasterToEmu(static_cast<std::int16_t>(p.tabs[i] & 0xFFFF)));
      const std::uint32_t align = p.tabs[i] >> 16;
      // An alignment outside 0 to 3 is left out, and the reader then takes the first token.
      if (align <= 3) tab.set_algn(static_cast<int>(align) + 1);
    }
  }
  return e;
}

// Overwrites any size already in the record with 18 points and marks it as stated.
void SetDefaultTextSize(CPCharAttr& attr) {
  attr.mask |= kCharSize;
  attr.size = 18;
}

// Drops the alignment and the bullet flags from each level of a style for the two centred text
// types. A null style or another type is left unchanged.
void ClearCentredStyleLevels(CPTextStyle* style, std::int32_t textType) {
  if (!style || (textType != kCentredBody && textType != kCentredTitle)) return;
  for (std::int32_t level = 0; level < style->LevelCount(); ++level) {
    CPParaAttr p;
    // The whole record is read, changed and stored again, so the level's other properties survive.
    style->GetLevelParaAttr(level, p);
    // Only the mask bit goes: the level no longer states an alignment, though the old value stays
    // in the field.
    p.mask &= ~kParaAlignment;
    p.bulletFlags = 0;
    style->SetLevelParaAttr(level, p);
  }
}

}  // namespace msoxie
