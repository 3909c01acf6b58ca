/*
 * Builds the constant tables that translate schema enumeration tokens into the editor's numbers
 * and back. Apart from the path fill table, which lists raw tokens, a table is written with schema
 * keywords, and EnumToken turns each keyword into its position in the generated type information.
 * Each accessor under maps keeps its table in a function-local static, so it is built once, on the
 * first call, even with several threads, and the returned reference stays valid until the program
 * shuts down. Lookups answer nullopt for a missing entry, so callers choose their own fallback.
 */
#include "drawingml/TokenMap.h"

#include <string>
#include <vector>

#include "platform/xml/generated/msox_dml.h"
#include "platform/xml/generated/msox_vml.h"
#include "platform/xml/generated/msox_w10.h"

namespace a = msox::ooxml::dml::_2006::main;
namespace v = msox::vml;
namespace w10 = msox::office::word;

namespace dgxio {

// Pairs go through Add in list order, which is what makes the later one win when a token or a
// value is repeated.
TokenMap::TokenMap(std::initializer_list<std::pair<std::int32_t, std::int32_t>> pairs) {
  for (auto [t, v] : pairs) Add(t, v);
}

// The two directions are written independently and nothing is removed. After Add(5, 1) and Add(7,
// 1), tokens 5 and 7 both give 1, but value 1 gives only 7. Adding a known token with a new value
// likewise leaves its old value in reverse_, still leading to that token.
void TokenMap::Add(std::int32_t token, std::int32_t value) {
  forward_[token] = value;
  reverse_[value] = token;
}

// A missing token gives nullopt and not 0, because 0 is a real value in many tables, for example
// the round cap in LineCap.
std::optional<std::int32_t> TokenMap::FindByToken(std::int32_t token) const {
  auto it = forward_.find(token);
  if (it == forward_.end()) return std::nullopt;
  return it->second;
}

// When several tokens share a value, the one added last is returned, so going from token to value
// and back can end at a different keyword.
std::optional<std::int32_t> TokenMap::FindByValue(std::int32_t value) const {
  auto it = reverse_.find(value);
  if (it == reverse_.end()) return std::nullopt;
  return it->second;
}

namespace {

// Searches the type's own attributes first and then its bases, so an inherited attribute is found
// and one redeclared in a derived type hides the base's. The first name match ends the search even
// if it carries no enumeration; the result is then null, just as for an unknown attribute.
const sbind::EnumInfo* EnumOf(const sbind::TypeInfo& type, std::string_view attr) {
  for (const sbind::TypeInfo* t = &type; t; t = t->base)
    for (std::uint16_t i = 0; i < t->attr_count; ++i)
      if (attr == t->attrs[i].local) return t->attrs[i].enums;
  return nullptr;
}

// A map from keywords of an enumeration to values.
TokenMap ByWords(const sbind::TypeInfo& type, std::string_view attr,
                 std::initializer_list<std::pair<const char*, std::int32_t>> pairs) {
  TokenMap m;
  // A keyword the schema enumeration does not have yields token 0 and is left out without any
  // error, so a misspelt word shows up only as a failed lookup later.
  for (auto [w, v] : pairs)
    if (std::int32_t t = EnumToken(type, attr, w)) m.Add(t, v);
  return m;
}

}  // namespace

// Compares the whole word, case included, and returns its index plus one: the third word gives 3.
// The shift leaves 0 free to mean that the attribute has no enumeration or the word is not in it.
std::int32_t EnumToken(const sbind::TypeInfo& type, std::string_view attr, std::string_view word) {
  const sbind::EnumInfo* e = EnumOf(type, attr);
  if (!e) return 0;
  for (std::uint16_t i = 0; i < e->count; ++i)
    if (word == e->words[i]) return i + 1;
  return 0;
}

std::string_view EnumWord(const sbind::TypeInfo& type, std::string_view attr, std::int32_t token) {
  const sbind::EnumInfo* e = EnumOf(type, attr);
  // The range check comes before the index is formed: token 0 would read words[-1], and count is
  // itself the last valid token. With 3 words, token 3 reads words[2] and token 4 gives an empty
  // view.
  if (!e || token < 1 || token > e->count) return {};
  return e->words[token - 1];
}

namespace maps {

// The order of the pairs here need not follow the schema, since each word is looked up by name;
// only the numbers matter to the editor.
const TokenMap& LineCap() {
  static const TokenMap m = ByWords(a::C_CT_LineProperties::kType, "cap", {{"rnd", 0}, {"sq", 1}, {"flat", 2}});
  return m;
}

const TokenMap& CompoundLine() {
  static const TokenMap m = ByWords(a::C_CT_LineProperties::kType, "cmpd", {
      {"sng", 0}, {"dbl", 1}, {"thickThin", 2}, {"thinThick", 3}, {"tri", 4}});
  return m;
}

// Uses the same numbers as CompoundLine, so "triple" here and "tri" there both give 4. There is no
// entry for 0: a simple line has no keyword in this table, and FindByValue(0) gives nullopt.
const TokenMap& BorderCompound() {
  static const TokenMap m = ByWords(w10::C_CT_Border::kType, "type", {
      {"double", 1}, {"thinThick", 3}, {"thickThin", 2}, {"triple", 4}});
  return m;
}

const TokenMap& LineEndLength() {
  static const TokenMap m = ByWords(a::C_CT_LineEndProperties::kType, "len", {{"sm", 0}, {"med", 1}, {"lg", 2}});
  return m;
}

const TokenMap& LineEndType() {
  static const TokenMap m = ByWords(a::C_CT_LineEndProperties::kType, "type", {
      {"none", 0}, {"triangle", 1}, {"stealth", 2}, {"diamond", 3}, {"oval", 4}, {"arrow", 5}});
  return m;
}

const TokenMap& LineEndWidth() {
  static const TokenMap m = ByWords(a::C_CT_LineEndProperties::kType, "w", {{"sm", 0}, {"med", 1}, {"lg", 2}});
  return m;
}

// The values 0 to 10 are each used once, so a dash style survives the trip to a keyword and back.
// The sys variants hold 1 to 4 and the other broken patterns 5 to 10.
const TokenMap& PresetDash() {
  static const TokenMap m = ByWords(a::C_CT_PresetLineDashProperties::kType, "val", {
      {"solid", 0}, {"dot", 5}, {"dash", 6}, {"lgDash", 7}, {"dashDot", 8}, {"lgDashDot", 9}, {"lgDashDotDot", 10},
      {"sysDash", 1}, {"sysDot", 2}, {"sysDashDot", 3}, {"sysDashDotDot", 4}});
  return m;
}

// Reads the same attribute as BorderCompound, but the two share no keyword, so a type found in one
// is missing from the other. The -1 is stored like any other value, which keeps "none" apart from
// a type that is not listed. Dash values 1, 2, 4 and 9 have no border keyword, so FindByValue can
// fail for a dash that PresetDash knows.
const TokenMap& BorderDash() {
  static const TokenMap m = ByWords(w10::C_CT_Border::kType, "type", {
      {"none", -1}, {"single", 0}, {"dot", 5}, {"dashedSmall", 6}, {"dash", 7}, {"dotDash", 8},
      {"dashDotDot", 10}, {"dashDotStroked", 3}});
  return m;
}

// The numbers match LineCap: "round" and "rnd" are both 0, "square" and "sq" both 1, and "flat" is
// 2 in each.
const TokenMap& VmlEndCap() {
  static const TokenMap m = ByWords(v::C_CT_Stroke::kType, "endcap", {{"flat", 2}, {"square", 1}, {"round", 0}});
  return m;
}

const TokenMap& VmlJoinStyle() {
  static const TokenMap m = ByWords(v::C_CT_Stroke::kType, "joinstyle", {{"round", 2}, {"bevel", 0}, {"miter", 1}});
  return m;
}

const TokenMap& VmlLineStyle() {
  static const TokenMap m = ByWords(v::C_CT_Stroke::kType, "linestyle", {
      {"single", 0}, {"thinThin", 1}, {"thinThick", 2}, {"thickThin", 3}, {"thickBetweenThin", 4}});
  return m;
}

// The tokens are positions in the enumeration of startarrow. A token read from endarrow can be
// looked up here only as long as both attributes list their words in the same order; the arrow
// length and width tables below depend on this too.
const TokenMap& VmlArrowType() {
  static const TokenMap m = ByWords(v::C_CT_Stroke::kType, "startarrow", {
      {"none", 0}, {"classic", 1}, {"block", 2}, {"diamond", 3}, {"oval", 4}, {"open", 5}});
  return m;
}

const TokenMap& VmlArrowLength() {
  static const TokenMap m = ByWords(v::C_CT_Stroke::kType, "startarrowlength", {{"short", 0}, {"medium", 1}, {"long", 2}});
  return m;
}

const TokenMap& VmlArrowWidth() {
  static const TokenMap m = ByWords(v::C_CT_Stroke::kType, "startarrowwidth", {{"narrow", 0}, {"medium", 1}, {"wide", 2}});
  return m;
}

// The indices skip 25, so the table must not be treated as a dense array: "infoBk" is 24 and
// "hotLight" is 26.
const TokenMap& SystemColor() {
  static const TokenMap m = ByWords(a::C_CT_SystemColor::kType, "val", {
      {"scrollBar", 0}, {"background", 1}, {"activeCaption", 2}, {"inactiveCaption", 3}, {"menu", 4},
      {"window", 5}, {"windowFrame", 6}, {"menuText", 7}, {"windowText", 8}, {"captionText", 9},
      {"activeBorder", 10}, {"inactiveBorder", 11}, {"appWorkspace", 12}, {"highlight", 13},
      {"highlightText", 14}, {"btnFace", 15}, {"btnShadow", 16}, {"grayText", 17}, {"btnText", 18},
      {"inactiveCaptionText", 19}, {"btnHighlight", 20}, {"3dDkShadow", 21}, {"3dLight", 22},
      {"infoText", 23}, {"infoBk", 24}, {"hotLight", 26}, {"gradientActiveCaption", 27},
      {"gradientInactiveCaption", 28}, {"menuHighlight", 29}, {"menuBar", 30}});
  return m;
}

// The mapped names (bg1, tx1, bg2, tx2) and the theme's own names (dk1, lt1, dk2, lt2) get
// separate indices, 0 to 3 and 13 to 16, so "tx1" and "dk1" stay distinguishable until a colour
// map is applied.
const TokenMap& SchemeColor() {
  static const TokenMap m = ByWords(a::C_CT_SchemeColor::kType, "val", {
      {"bg1", 0}, {"tx1", 1}, {"bg2", 2}, {"tx2", 3}, {"accent1", 4}, {"accent2", 5}, {"accent3", 6},
      {"accent4", 7}, {"accent5", 8}, {"accent6", 9}, {"hlink", 10}, {"folHlink", 11}, {"phClr", 12},
      {"dk1", 13}, {"lt1", 14}, {"dk2", 15}, {"lt2", 16}});
  return m;
}

// Shares its numbers with SchemeColor, so a mapped result can be used directly as a scheme index:
// a bg1 attribute of "lt1" gives 14, the index "lt1" has there. Indices 0 to 3 and 12 are absent,
// as a mapping cannot lead to them. The tokens come from the bg1 attribute and fit the other
// attributes only if those take the same enumeration.
const TokenMap& ColorSchemeIndex() {
  static const TokenMap m = ByWords(a::C_CT_ColorMapping::kType, "bg1", {
      {"dk1", 13}, {"lt1", 14}, {"dk2", 15}, {"lt2", 16}, {"accent1", 4}, {"accent2", 5}, {"accent3", 6},
      {"accent4", 7}, {"accent5", 8}, {"accent6", 9}, {"hlink", 10}, {"folHlink", 11}});
  return m;
}

// The keys are literal tokens and the value is the token plus one, so token 1 gives 2. Nothing is
// looked up by word, so a change in the order of the schema's enumeration would shift these
// meanings unnoticed.
const TokenMap& PathFill() {
  static const TokenMap m = {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}};
  return m;
}

// Each number from 0 to 47 appears once, so the table is reversible. A preset that is not listed
// gives nullopt.
const TokenMap& PresetPattern() {
  static const TokenMap m = ByWords(a::C_CT_PatternFillProperties::kType, "prst", {
      {"pct5", 0}, {"pct50", 1}, {"ltDnDiag", 2}, {"ltVert", 3}, {"dashDnDiag", 4}, {"zigZag", 5},
      {"divot", 6}, {"smGrid", 7}, {"pct10", 8}, {"pct60", 9}, {"ltUpDiag", 10}, {"ltHorz", 11},
      {"dashUpDiag", 12}, {"wave", 13}, {"dotGrid", 14}, {"lgGrid", 15}, {"pct20", 16}, {"pct70", 17},
      {"dkDnDiag", 18}, {"narVert", 19}, {"dashHorz", 20}, {"diagBrick", 21}, {"dotDmnd", 22},
      {"smCheck", 23}, {"pct25", 24}, {"pct75", 25}, {"dkUpDiag", 26}, {"narHorz", 27}, {"dashVert", 28},
      {"horzBrick", 29}, {"shingle", 30}, {"lgCheck", 31}, {"pct30", 32}, {"pct80", 33}, {"wdDnDiag", 34},
      {"dkVert", 35}, {"smConfetti", 36}, {"weave", 37}, {"trellis", 38}, {"openDmnd", 39}, {"pct40", 40},
      {"pct90", 41}, {"wdUpDiag", 42}, {"dkHorz", 43}, {"lgConfetti", 44}, {"plaid", 45}, {"sphere", 46},
      {"solidDmnd", 47}});
  return m;
}

const TokenMap& PresetColor() {
  struct Named {
    const char* name;
    std::uint32_t rgb;  // 0xRRGGBB
  };
  // Row order matters where names share a colour, because the last one added answers FindByValue:
  // "aqua" and "cyan" are both 0x00FFFF and the later "cyan" is returned, provided the schema
  // knows both. Moving rows can therefore change which keyword a colour turns into.
  static const Named kColors[] = {
    {"aliceBlue", 0xF0F8FF}, {"antiqueWhite", 0xFAEBD7}, {"aqua", 0x00FFFF}, {"aquamarine", 0x7FFFD4},
    {"azure", 0xF0FFFF}, {"beige", 0xF5F5DC}, {"bisque", 0xFFE4C4}, {"black", 0x000000},
    {"blanchedAlmond", 0xFFEBCD}, {"blue", 0x0000FF}, {"blueViolet", 0x8A2BE2}, {"brown", 0xA52A2A},
    {"burlyWood", 0xDEB887}, {"cadetBlue", 0x5F9EA0}, {"chartreuse", 0x7FFF00}, {"chocolate", 0xD2691E},
    {"coral", 0xFF7F50}, {"cornflowerBlue", 0x6495ED}, {"cornsilk", 0xFFF8DC}, {"crimson", 0xDC143C},
    {"cyan", 0x00FFFF}, {"darkBlue", 0x00008B}, {"darkCyan", 0x008B8B}, {"darkGoldenrod", 0xB8860B},
    {"darkGray", 0xA9A9A9}, {"darkGrey", 0xA9A9A9}, {"darkGreen", 0x006400}, {"darkKhaki", 0xBDB76B},
    {"darkMagenta", 0x8B008B}, {"darkOliveGreen", 0x556B2F}, {"darkOrange", 0xFF8C00}, {"darkOrchid", 0x9932CC},
    {"darkRed", 0x8B0000}, {"darkSalmon", 0xE9967A}, {"darkSeaGreen", 0x8FBC8F}, {"darkSlateBlue", 0x483D8B},
    {"darkSlateGray", 0x2F4F4F}, {"darkSlateGrey", 0x2F4F4F}, {"darkTurquoise", 0x00CED1}, {"darkViolet", 0x9400D3},
    {"dkBlue", 0x00008B}, {"dkCyan", 0x008B8B}, {"dkGoldenrod", 0xB8860B}, {"dkGray", 0xA9A9A9},
    {"dkGrey", 0xA9A9A9}, {"dkGreen", 0x006400}, {"dkKhaki", 0xBDB76B}, {"dkMagenta", 0x8B008B},
    {"dkOliveGreen", 0x556B2F}, {"dkOrange", 0xFF8C00}, {"dkOrchid", 0x9932CC}, {"dkRed", 0x8B0000},
    {"dkSalmon", 0xE9967A}, {"dkSeaGreen", 0x8FBC8B}, {"dkSlateBlue", 0x483D8B}, {"dkSlateGray", 0x2F4F4F},
    {"dkSlateGrey", 0x2F4F4F}, {"dkTurquoise", 0x00CED1}, {"dkViolet", 0x9400D3}, {"deepPink", 0xFF1493},
    {"deepSkyBlue", 0x00BFFF}, {"dimGray", 0x696969}, {"dimGrey", 0x696969}, {"dodgerBlue", 0x1E90FF},
    {"firebrick", 0xB22222}, {"floralWhite", 0xFFFAF0}, {"forestGreen", 0x228B22}, {"fuchsia", 0xFF00FF},
    {"gainsboro", 0xDCDCDC}, {"ghostWhite", 0xF8F8FF}, {"gold", 0xFFD700}, {"goldenrod", 0xDAA520},
    {"gray", 0x808080}, {"grey", 0x808080}, {"green", 0x008000}, {"greenYellow", 0xADFF2F},
    {"honeydew", 0xF0FFF0}, {"hotPink", 0xFF69B4}, {"indianRed", 0xCD5C5C}, {"indigo", 0x4B0082},
    {"ivory", 0xFFFFF0}, {"khaki", 0xF0E68C}, {"lavender", 0xE6E6FA}, {"lavenderBlush", 0xFFF0F5},
    {"lawnGreen", 0x7CFC00}, {"lemonChiffon", 0xFFFACD}, {"lightBlue", 0xADD8E6}, {"lightCoral", 0xF08080},
    {"lightCyan", 0xE0FFFF}, {"lightGoldenrodYellow", 0xFAFAD2}, {"lightGray", 0xD3D3D3}, {"lightGrey", 0xD3D3D3},
    {"lightGreen", 0x90EE90}, {"lightPink", 0xFFB6C1}, {"lightSalmon", 0xFFA07A}, {"lightSeaGreen", 0x20B2AA},
    {"lightSkyBlue", 0x87CEFA}, {"lightSlateGray", 0x778899}, {"lightSlateGrey", 0x778899}, {"lightSteelBlue", 0xB0C4DE},
    {"lightYellow", 0xFFFFE0}, {"ltBlue", 0xADD8E6}, {"ltCoral", 0xF08080}, {"ltCyan", 0xE0FFFF},
    {"ltGoldenrodYellow", 0xFAFA78}, {"ltGray", 0xD3D3D3}, {"ltGrey", 0xD3D3D3}, {"ltGreen", 0x90EE90},
    {"ltPink", 0xFFB6C1}, {"ltSalmon", 0xFFA07A}, {"ltSeaGreen", 0x20B2AA}, {"ltSkyBlue", 0x87CEFA},
    {"ltSlateGray", 0x778899}, {"ltSlateGrey", 0x778899}, {"ltSteelBlue", 0xB0C4DE}, {"ltYellow", 0xFFFFE0},
    {"lime", 0x00FF00}, {"limeGreen", 0x32CD32}, {"linen", 0xFAF0E6}, {"magenta", 0xFF00FF},
    {"maroon", 0x800000}, {"medAquamarine", 0x66CDAA}, {"medBlue", 0x0000CD}, {"medOrchid", 0xBA55D3},
    {"medPurple", 0x9370DB}, {"medSeaGreen", 0x3CB371}, {"medSlateBlue", 0x7B68EE}, {"medSpringGreen", 0x00FA9A},
    {"medTurquoise", 0x48D1CC}, {"medVioletRed", 0xC71585}, {"mediumAquamarine", 0x66CDAA}, {"mediumBlue", 0x0000CD},
    {"mediumOrchid", 0xBA55D3}, {"mediumPurple", 0x9370DB}, {"mediumSeaGreen", 0x3CB371}, {"mediumSlateBlue", 0x7B68EE},
    {"mediumSpringGreen", 0x00FA9A}, {"mediumTurquoise", 0x48D1CC}, {"mediumVioletRed", 0xC71585}, {"midnightBlue", 0x191970},
    {"mintCream", 0xF5FFFA}, {"mistyRose", 0xFFE4E1}, {"moccasin", 0xFFE4B5}, {"navajoWhite", 0xFFDEAD},
    {"navy", 0x000080}, {"oldLace", 0xFDF5E6}, {"olive", 0x808000}, {"oliveDrab", 0x6B8E23},
    {"orange", 0xFFA500}, {"orangeRed", 0xFF4500}, {"orchid", 0xDA70D6}, {"paleGoldenrod", 0xEEE8AA},
    {"paleGreen", 0x98FB98}, {"paleTurquoise", 0xAFEEEE}, {"paleVioletRed", 0xDB7093}, {"papayaWhip", 0xFFEFD5},
    {"peachPuff", 0xFFDAB9}, {"peru", 0xCD853F}, {"pink", 0xFFC0CB}, {"plum", 0xDDA0DD},
    {"powderBlue", 0xB0E0E6}, {"purple", 0x800080}, {"red", 0xFF0000}, {"rosyBrown", 0xBC8F8F},
    {"royalBlue", 0x4169E1}, {"saddleBrown", 0x8B4513}, {"salmon", 0xFA8072}, {"sandyBrown", 0xF4A460},
    {"seaGreen", 0x2E8B57}, {"seaShell", 0xFFF5EE}, {"sienna", 0xA0522D}, {"silver", 0xC0C0C0},
    {"skyBlue", 0x87CEEB}, {"slateBlue", 0x6A5ACD}, {"slateGray", 0x708090}, {"slateGrey", 0x708090},
    {"snow", 0xFFFAFA}, {"springGreen", 0x00FF7F}, {"steelBlue", 0x4682B4}, {"tan", 0xD2B48C},
    {"teal", 0x008080}, {"thistle", 0xD8BFD8}, {"tomato", 0xFF6347}, {"turquoise", 0x40E0D0},
    {"violet", 0xEE82EE}, {"wheat", 0xF5DEB3}, {"white", 0xFFFFFF}, {"whiteSmoke", 0xF5F5F5},
    {"yellow", 0xFFFF00}, {"yellowGreen", 0x9ACD32},
  };
  // The lambda runs once, as the initialiser of the static; it needs no capture because kColors is
  // static as well.
  static const TokenMap m = [] {
    TokenMap t;
    for (const Named& n : kColors)
      if (std::int32_t token = EnumToken(a::C_CT_PresetColor::kType, "val", n.name)) {
        // Swaps the red and blue bytes and leaves green in place: orange, 0xFFA500, becomes
        // 0x00A5FF.
        std::uint32_t ref = ((n.rgb >> 16) & 0xFF) | (n.rgb & 0xFF00) | ((n.rgb & 0xFF) << 16);
        // The top byte is zero, so the cast cannot turn negative. A colour passed to FindByValue
        // must have a zero top byte as well, or it will not match.
        t.Add(token, static_cast<std::int32_t>(ref));
      }
    return t;
  }();
  return m;
}

}  // namespace maps
}  // namespace dgxio
