/*
 * Moves fonts between DrawingML elements, Font objects and the text engine's CHARFORMAT2W record,
 * and reads or writes whole theme font collections. Load recognises a typeface such as "+mn-lt"
 * and keeps its index, while ToCharFormat looks the actual font up in the theme only when a record
 * is written, so the theme's collections must be loaded by then. The record's dwMask says whether
 * its face and charset hold values, and both directions go by it. Pitch and family has no mask bit
 * here, so FromCharFormat takes zero as absent.
 */
#include "drawingml/text/Font.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "drawingml/Theme.h"
#include "platform/xml/generated/msox_all.h"

namespace a = msox::ooxml::dml::_2006::main;

namespace dgxio {

namespace {

struct ThemeRefRow {
  std::u16string_view text;
  std::int32_t index;
};
// Each reference is listed with and without its hyphen under one index. The numbering matters:
// ResolveReference takes 0-2 as minor and 3-5 as major, and the remainder by 3 as latin, ea or cs.
constexpr std::array<ThemeRefRow, 12> kThemeRefs{{
    {u"+mnlt", 0}, {u"+mn-lt", 0}, {u"+mnea", 1}, {u"+mn-ea", 1}, {u"+mncs", 2}, {u"+mn-cs", 2},
    {u"+mjlt", 3}, {u"+mj-lt", 3}, {u"+mjea", 4}, {u"+mj-ea", 4}, {u"+mjcs", 5}, {u"+mj-cs", 5},
}};

struct ScriptRow {
  std::u16string_view script;
  std::u16string_view typeface;
};
constexpr std::array<ScriptRow, 29> kBuiltInScripts{{
    {u"Jpan", u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF"},
    {u"Hang", u"\uB9D1\uC740 \uACE0\uB515"},
    {u"Hans", u"\u5B8B\u4F53"},
    {u"Hant", u"\u65B0\u7D30\u660E\u9AD4"},
    {u"Arab", u"Times New Roman"},
    {u"Hebr", u"Times New Roman"},
    {u"Thai", u"Angsana New"},
    {u"Ethi", u"Nyala"},
    {u"Beng", u"Vrinda"},
    {u"Gujr", u"Shruti"},
    {u"Khmr", u"MoolBoran"},
    {u"Knda", u"Tunga"},
    {u"Guru", u"Raavi"},
    {u"Cans", u"Euphemia"},
    {u"Cher", u"Plantagenet Cherokee"},
    {u"Yiii", u"Microsoft Yi Baiti"},
    {u"Tibt", u"Microsoft Himalaya"},
    {u"Thaa", u"MV Boli"},
    {u"Deva", u"Mangal"},
    {u"Telu", u"Gautami"},
    {u"Taml", u"Latha"},
    {u"Syrc", u"Estrangelo Edessa"},
    {u"Orya", u"Kalinga"},
    {u"Mlym", u"Kartika"},
    {u"Laoo", u"DokChampa"},
    {u"Sinh", u"Iskoola Pota"},
    {u"Mong", u"Mongolian Baiti"},
    {u"Viet", u"Times New Roman"},
    {u"Uigh", u"Microsoft Uighur"},
}};

/// The values of the pitch-and-family enumeration, in the order of its tokens (token = position + 1).
constexpr std::array<std::uint8_t, 18> kPitchFamilies{0, 1, 2, 16, 17, 18, 32, 33, 34, 48, 49, 50, 64, 65, 66, 80, 81, 82};

// Tokens count from 1, so token 4 reads position 3 and gives 16. A token outside 1 to 18 gives no
// value.
std::optional<std::uint8_t> PitchFromToken(int token) {
  if (token < 1 || token > static_cast<int>(kPitchFamilies.size())) return std::nullopt;
  return kPitchFamilies[static_cast<std::size_t>(token - 1)];
}

// The inverse of PitchFromToken, by search: 34 is found at position 8 and gives token 9, while 3
// is not in the table and gives nothing.
std::optional<int> TokenFromPitch(std::uint8_t value) {
  for (std::size_t i = 0; i < kPitchFamilies.size(); ++i)
    if (kPitchFamilies[i] == value) return static_cast<int>(i + 1);
  return std::nullopt;
}

/// The face name of a record up to its terminator (never beyond the record).
std::u16string_view FaceOf(const CHARFORMAT2W& cf) {
  std::size_t n = 0;
  while (n < static_cast<std::size_t>(LF_FACESIZE) && cf.szFaceName[n] != 0) ++n;
  // The view points into the record itself, so it must not outlive it; FromCharFormat copies it
  // into a string for that reason.
  return {cf.szFaceName, n};
}

/// The theme collection's font that a reference index names; null when there is none.
const Font* ResolveReference(Theme* theme, std::int32_t index) {
  if (!theme || index < 0 || index > 5) return nullptr;
  // Index 4 is not below 3, so it goes to the major fonts, and 4 % 3 = 1 then picks ea.
  const Fonts* collection = index < 3 ? theme->minorFonts : theme->majorFonts;
  if (!collection) return nullptr;
  switch (index % 3) {
    case 0: return collection->latin;
    case 1: return collection->ea;
    default: return collection->cs;
  }
}

}  // namespace

std::optional<std::int32_t> Font::ThemeReferenceOf(std::u16string_view typeface) {
  for (const ThemeRefRow& row : kThemeRefs)
    if (row.text == typeface) return row.index;
  return std::nullopt;
}

void Font::LoadSupplemental(const a::C_CT_SupplementalFont* font) {
  if (!font) return;
  typeface = font->get_typeface().value_or(std::u16string());
}

void Font::Load(const a::C_CT_TextFont* font) {
  if (!font) return;
  typeface = font->get_typeface().value_or(std::u16string());
  // Both are cleared first so that loading again does not keep values the new element lacks.
  charset.reset();
  pitchFamily.reset();
  // The cast wraps a negative value into the byte: -128 becomes 128.
  if (auto c = font->get_charset()) charset = static_cast<std::uint8_t>(*c);
  if (auto p = font->get_pitchFamily()) pitchFamily = PitchFromToken(*p);
  themeRef = ThemeReferenceOf(typeface);
}

void Font::ToCharFormat(Theme* theme, CHARFORMAT2W& cf) const {
  // The reference is followed one step only: the resolved font's own themeRef is not looked at.
  // When nothing resolves, this font stays the source.
  const Font* source = this;
  if (themeRef)
    if (const Font* resolved = ResolveReference(theme, *themeRef)) source = resolved;
  // Values the source lacks leave the record's fields and mask bits as they were, so several fonts
  // can be written into one record in turn.
  if (!source->typeface.empty()) {
    cf.dwMask |= kCfmFace;
    // A face longer than the record holds is cut; the last place stays the terminator.
    std::size_t n = std::min(source->typeface.size(), kMaxFaceChars);
    std::copy_n(source->typeface.data(), n, cf.szFaceName);
    // Clearing the whole tail removes what a longer, earlier face left behind; for "Arial" places
    // 5 to 31 become zero.
    std::fill(cf.szFaceName + n, cf.szFaceName + LF_FACESIZE, char16_t(0));
  }
  if (source->charset) {
    cf.dwMask |= kCfmCharset;
    cf.bCharSet = *source->charset;
  }
  if (source->pitchFamily) cf.bPitchAndFamily = *source->pitchFamily;
}

void Font::InitCharFormat(Theme* theme, CHARFORMAT2W& cf) const {
  std::memset(static_cast<void*>(&cf), 0, sizeof cf);
  // The size has to follow the memset, which would wipe it.
  cf.cbSize = sizeof(CHARFORMAT2W);
  ToCharFormat(theme, cf);
}

void Font::FillFaceIfMissing(Theme* theme, CHARFORMAT2W& cf) const {
  // Only the face is tested, but a record without one also takes this font's charset and pitch.
  if (!(cf.dwMask & kCfmFace)) ToCharFormat(theme, cf);
}

void Font::FromCharFormat(const CHARFORMAT2W& cf) {
  if (cf.dwMask & kCfmFace) typeface = std::u16string(FaceOf(cf));
  if (cf.dwMask & kCfmCharset) charset = cf.bCharSet;
  if (cf.bPitchAndFamily != 0) pitchFamily = cf.bPitchAndFamily;
}

void WriteTypefaceFromCharFormat(a::C_CT_TextFont* font, const CHARFORMAT2W& cf) {
  // Without a face in the record the element is left untouched, its pitch included.
  if (!font || !(cf.dwMask & kCfmFace)) return;
  font->set_typeface(FaceOf(cf));
  // A value the schema does not list cannot be written; the typeface alone is.
  if (auto token = TokenFromPitch(cf.bPitchAndFamily)) font->set_pitchFamily(*token);
  else font->clear_pitchFamily();
}

void Fonts::Load(const a::C_CT_FontCollection* collection) {
  if (!collection) return;
  auto read = [&](const a::C_CT_TextFont* element) -> Font* {
    if (!element) return nullptr;
    Font* font = new Font(scope);
    font->Load(element);
    return font;
  };
  // An element that is missing leaves the pointer as it was, so a font from an earlier load
  // survives.
  if (Font* f = read(collection->get_latin())) latin = f;
  if (Font* f = read(collection->get_ea())) ea = f;
  if (Font* f = read(collection->get_cs())) cs = f;
  // One pass over the children: the indexed accessor would make a long collection quadratic.
  for (std::size_t i = 0; i < collection->node_count(); ++i) {
    const sbind::Element* child = collection->node(i);
    if (!HasLocalName(child, "font")) continue;
    const auto* element = sbind::cast<a::C_CT_SupplementalFont>(child);
    if (!element) continue;
    Font* font = new Font(scope);
    font->LoadSupplemental(element);
    // When two entries name the same script, the later one replaces the earlier.
    supplemental[element->get_script().value_or(std::u16string())] = font;
  }
}

std::unique_ptr<a::C_CT_FontCollection> Fonts::WriteDefault() {
  auto out = NewElement<a::C_CT_FontCollection>(scope);
  out->ensure_latin().set_typeface(u"Arial");
  out->ensure_ea().set_typeface(u"");
  out->ensure_cs().set_typeface(u"");
  for (const ScriptRow& row : kBuiltInScripts) {
    a::C_CT_SupplementalFont& font = out->append_font();
    font.set_script(row.script);
    font.set_typeface(row.typeface);
  }
  return out;
}

}  // namespace dgxio
