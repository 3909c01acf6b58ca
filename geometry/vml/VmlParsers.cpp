/*
 * Reads the small attribute texts of VML shapes into plain structs and writes styles, length lists
 * and adjust lists back as text. For styles, text boxes and lengths, Parse builds a C_parser over
 * a static keyword table, tokens_base cuts the text into tokens, and ParseItem reads each item
 * into a local result that reaches the caller once the whole text has been read. The tables serve
 * both directions: the scanner uses the sorted index, while LookupValue and LookupName search the
 * entries by kind, so the kind numbers in the property lists and in the tables have to agree.
 * Adjust lists use a tokenizer of their own, and there errors pass to the caller.
 */
#include "geometry/vml/VmlParsers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>

#include "geometry/PresetGeometry.h"

namespace dgxio {

namespace {

using ParserBase::position;
using ParserBase::stream_ptr;
using vlo::variant;

// Separators need no value, since the parsers recognize them by kind alone.
VmlEntry Entry(const char16_t* text, std::int32_t kind, bool drop = false, variant value = {}) {
  return VmlEntry{text, kind, drop, std::move(value)};
}
VmlEntry Keyword(const char16_t* text, std::int32_t kind, long value) {
  return VmlEntry{text, kind, false, variant::of<long>(value)};
}

void AddSeparators(std::vector<VmlEntry>& out) {
  out.push_back(Entry(u",", vmltok::kComma));
  out.push_back(Entry(u";", vmltok::kSemicolon));
  out.push_back(Entry(u":", vmltok::kColon));
  // As the longer text, the CR LF pair is sorted ahead of the lone CR and LF in the index, so it
  // is matched as one break and not two.
  out.push_back(Entry(u"\r\n", vmltok::kLineBreak, true));
  out.push_back(Entry(u"\r", vmltok::kLineBreak, true));
  out.push_back(Entry(u"\n", vmltok::kLineBreak, true));
}

// A keyword's place in the list is its number: {x, y, xy, yx} gives 0, 1, 2, 3. These numbers are
// what the data structs hold, so reordering a list changes the meaning of stored values; new words
// belong at the end.
void AddKeywords(std::vector<VmlEntry>& out, std::int32_t kind, std::initializer_list<const char16_t*> texts) {
  long value = 0;
  for (const char16_t* t : texts) out.push_back(Keyword(t, kind, value++));
}

void AddUnitsAndAuto(std::vector<VmlEntry>& out) {
  // Counting starts at 1 because VmlUnit keeps 0 for "none". The order has to follow that enum, as
  // ReadMeasure casts the number straight to it: "pt" is fourth here and VmlUnit::pt is 4.
  long unit = 1;
  for (const char16_t* t : {u"cm", u"mm", u"in", u"pt", u"pc", u"px", u"em", u"ex", u"%"})
    out.push_back(Keyword(t, vmltok::kUnit, unit++));
  out.push_back(Keyword(u"auto", vmltok::kAuto, 0));
}

// The index is built before the entries are moved into the table; the other way round it would be
// built from a moved-from vector.
VmlKeywordTable MakeTable(std::vector<VmlEntry> entries) {
  VmlKeywordTable table;
  table.index = vmlstyle::BuildKeywordIndex(entries);
  table.entries = std::move(entries);
  return table;
}

std::size_t Length(const char16_t* text) { return std::char_traits<char16_t>::length(text); }

// Steps over blank tokens.
position SkipBlanks(position at, position end) {
  while (at != end && (*at)->kind == vmltok::kBlanks) ++at;
  return at;
}

// Both callers have checked for kReal before; the 0 is a fallback for a token that holds no
// double.
double RealOf(const ParserBase::token_ptr& t) {
  const double* v = t->value.get<double>();
  return v ? *v : 0.0;
}

}  // namespace

// --- Tokenizing ---------------------------------------------------------------------------------

namespace ParserBase {

// Keywords are scanned ahead of identifiers so that a known word gets its own kind and number. A
// word in no table, such as the "fd" after a rotation, is left to become a kIdentifier.
void tokens_base::tokenize() {
  const scanner blanks = [this] { return scan_blanks(vmltok::kBlanks); };
  const scanner literal = [this] { return scan_literal(table_.index.data(), table_.index.size()); };
  const scanner real = [this] { return scan_real(); };
  const scanner identifier = [this] { return scan_identifier(); };
  if (hash_) {
    const scanner hash = [this] { return scan_hash(); };
    run_scanners(std::array<scanner, 5>{blanks, literal, real, hash, identifier});
  } else {
    run_scanners(std::array<scanner, 4>{blanks, literal, real, identifier});
  }
}

// Finds the digit runs on both sides of the point, then rebuilds the number with at least one
// digit on each side: "-.5" becomes "-0.5" and "+7" becomes "7.0". A plus sign is dropped because
// std::from_chars does not accept one. In "1e5" the number ends before the "e". A character that
// cannot start a number gives nullptr with the stream unmoved.
token_ptr tokens_base::scan_real() {
  const char16_t* from = stream_->current;
  const char16_t* end = stream_->end;
  const char16_t c = peek();
  if (!is_digit(c) && c != '+' && c != '-' && c != '.') return nullptr;
  const char16_t* p = from;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  const char16_t* intFrom = p;
  while (p < end && is_digit(*p)) ++p;
  const char16_t* intTo = p;
  const char16_t* fracFrom = p;
  if (p < end && *p == '.') {
    fracFrom = ++p;
    while (p < end && is_digit(*p)) ++p;
  }
  const char16_t* fracTo = p;
  // The stream has to stand past the number before make is called below, which is given just the
  // token's start.
  stream_->current = p;
  // The digits as a narrow text for the locale-free conversion; beyond 800 digits of each part
  // nothing changes the double but the magnitude, which the integer part's length keeps.
  std::string text;
  if (negative) text += '-';
  if (intFrom == intTo) text += '0';
  for (const char16_t* q = intFrom; q < intTo; ++q) text += static_cast<char>(*q);
  text += '.';
  const std::size_t fracDigits = std::min<std::size_t>(static_cast<std::size_t>(fracTo - fracFrom), 800);
  if (fracDigits == 0) text += '0';
  for (std::size_t i = 0; i < fracDigits; ++i) text += static_cast<char>(fracFrom[i]);
  double value = 0.0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  (void)ptr;
  // Overflow and underflow share this error code. A double ends near 1.8e308, so overflow takes
  // about 309 integer digits, while a number too small has a short integer part; the digit count
  // tells them apart.
  if (ec == std::errc::result_out_of_range) {
    // Too large a magnitude: the largest double of that sign (a tiny one reads as 0).
    const bool large = intTo - intFrom > 300;
    value = large ? (negative ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max()) : 0.0;
  } else if (ec != std::errc()) {
    value = 0.0;
  }
  token_ptr t = make(vmltok::kReal, from);
  t->value = variant::of<double>(value);
  return t;
}

// Takes the "#" alone. What follows becomes a token of its own, which ReadNextTextbox then steps
// to.
token_ptr tokens_base::scan_hash() {
  if (peek() != '#') return nullptr;
  const char16_t* from = stream_->current++;
  return make(vmltok::kHash, from);
}

}  // namespace ParserBase

// --- Declarations -------------------------------------------------------------------------------

namespace vmlstyle {

// Sorting by length puts "inside" ahead of "in", so the shorter word cannot cut the longer one in
// two. "left" is both a property and a position value, and its name entry comes first, without
// which "left:3pt" would not be seen as a declaration. "absolute" occurs under several kinds; the
// stable sort keeps those in table order.
std::vector<VmlEntry> BuildKeywordIndex(const std::vector<VmlEntry>& entries) {
  std::vector<VmlEntry> index = entries;
  std::stable_sort(index.begin(), index.end(), [](const VmlEntry& a, const VmlEntry& b) {
    const std::size_t la = Length(a.text), lb = Length(b.text);
    if (la != lb) return la > lb;
    return a.kind == vmltok::kName && b.kind != vmltok::kName;
  });
  return index;
}

// Walks all tokens and hands each property name in starting position to ParseItem. The position
// ParseItem returns is not used: the walk goes on token by token, and whatever remains of the
// declaration is passed over because start stays false until the next ";". The token list belongs
// to tokens, so positions are valid only within this call.
void ParseDeclarations(ParserBase::C_parser_base& parser, stream_ptr stream) {
  std::unique_ptr<ParserBase::tokens_base> tokens = parser.CreateTokens();
  if (!tokens) return;
  tokens->run(std::move(stream));
  const auto& list = tokens->list();
  bool start = true;  // at the text's start or after ";", blanks aside
  for (position at = list.begin(); at != list.end(); ++at) {
    const std::int32_t kind = (*at)->kind;
    // The start test keeps values from being taken as properties: in
    // "mso-position-horizontal:left" the token "left" also has kind kName, but it does not follow
    // a ";".
    if (kind == vmltok::kName && start) parser.ParseItem(at, list.end());
    if (kind == vmltok::kSemicolon) start = true;
    else if (kind != vmltok::kBlanks) start = false;
  }
}

// Gives the ";" itself, not the token after it, or end when there is none.
position SkipToSemicolon(position at, position end) {
  while (at != end && (*at)->kind != vmltok::kSemicolon) ++at;
  return at;
}

// Expects at to differ from end. For "rotation : 90fd" it skips the blanks, gives the token 90 and
// sets stop to "fd", so the caller can look for a suffix there. The value is not checked: for
// "width:;" it is the ";" token, which the typed readers turn down by its kind or text.
std::optional<position> ValueOf(position at, position end, position& stop) {
  position next = SkipBlanks(std::next(at), end);
  if (next == end) {
    stop = end;
    return std::nullopt;
  }
  if ((*next)->kind != vmltok::kColon) {
    stop = SkipToSemicolon(next, end);
    return std::nullopt;
  }
  position value = SkipBlanks(std::next(next), end);
  if (value == end) {
    stop = end;
    return std::nullopt;
  }
  stop = std::next(value);
  return value;
}

// The kind is part of the key because one word can have several numbers: in the style table
// "absolute" is 0 under kind 14 but 1 under kind 18. The comparison is case-sensitive.
bool LookupValue(const VmlKeywordTable& table, std::int32_t kind, std::u16string_view text, std::int32_t& out) {
  for (const VmlEntry& e : table.entries)
    if (e.kind == kind && text == e.text)
      if (const long* v = e.value.get<long>()) {
        out = static_cast<std::int32_t>(*v);
        return true;
      }
  return false;
}

// Where several words share a number, the one added first is given, so the order of the entries
// decides the spelling that is written.
std::u16string LookupName(const VmlKeywordTable& table, std::int32_t kind, std::int32_t value) {
  for (const VmlEntry& e : table.entries)
    if (e.kind == kind)
      if (const long* v = e.value.get<long>(); v && *v == value) return e.text;
  return {};
}

// Looks the value up by its text and ignores the token's kind. The scanner gives a word one kind,
// while the same word may belong to several lists: "left" arrives as a property name and is still
// found under kind 14.
position ReadEnum(const VmlKeywordTable& table, std::int32_t kind, position at, position end,
                  std::optional<std::int32_t>& out) {
  position stop;
  auto value = ValueOf(at, end, stop);
  if (!value) return stop;
  std::int32_t v = 0;
  // An unknown keyword leaves the field as it was, so a good value from an earlier declaration of
  // the same property survives.
  if (LookupValue(table, kind, (**value)->text, v)) out = v;
  return stop;
}

// Takes the number alone. In "mso-wrap-distance-left:9pt" the result is 9, and the unit is left at
// stop and ignored.
position ReadReal(position at, position end, std::optional<double>& out) {
  position stop;
  auto value = ValueOf(at, end, stop);
  if (!value) return stop;
  const auto& t = **value;
  if (t->kind == vmltok::kReal && t->value.get<double>()) out = *t->value.get<double>();
  return stop;
}

// Goes by the token's kind, unlike ReadEnum, because the Boolean words appear under no other kind
// in the tables. Their number, 1 or 0, gives the value.
position ReadBool(position at, position end, std::optional<bool>& out) {
  position stop;
  auto value = ValueOf(at, end, stop);
  if (!value) return stop;
  const auto& t = **value;
  if (t->kind == vmltok::kBool)
    if (const long* v = t->value.get<long>()) out = *v != 0;
  return stop;
}

std::u16string FormatNumber(double value) {
  // std::to_chars would write infinities and NaN as words, which are no numbers to scan_real.
  if (!std::isfinite(value)) value = 0.0;
  char buffer[400];  // the widest double in "%1.2f" has 309 digits before the point
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
  if (ec != std::errc()) return u"0.00";
  std::u16string out;
  out.reserve(static_cast<std::size_t>(end - buffer));
  for (const char* p = buffer; p < end; ++p) out += static_cast<char16_t>(*p);
  // Small negative values round to a signed zero: -0.001 comes out as "-0.00" and is written as
  // "0.00".
  if (out == u"-0.00") out = u"0.00";
  return out;
}

// An unset value leaves out untouched rather than clearing it; WriteEnum and WriteBool do the
// same.
void FormatNumber(const std::optional<double>& value, std::u16string& out) {
  if (value) out = FormatNumber(*value);
}

void WriteEnum(const VmlKeywordTable& table, std::int32_t kind, const std::optional<std::int32_t>& value,
               std::u16string& out) {
  if (value) out = LookupName(table, kind, *value);
}

void WriteBool(const VmlKeywordTable& table, const std::optional<bool>& value, std::u16string& out) {
  if (value) out = LookupName(table, vmltok::kBool, *value ? 1 : 0);
}

void AppendDeclaration(const VmlKeywordTable& table, std::int32_t property, std::u16string_view value,
                       std::u16string& out) {
  out += LookupName(table, vmltok::kName, property);
  out += u':';
  out += value;
  out += u';';
}

}  // namespace vmlstyle

// --- Lengths ------------------------------------------------------------------------------------

namespace ParserMeasures {

// Built on the first call and kept until the program ends. Parsers and tokenizers hold references
// to the table, so it has to outlive them.
const VmlKeywordTable& Tables() {
  static const VmlKeywordTable table = [] {
    std::vector<VmlEntry> e;
    AddSeparators(e);
    AddUnitsAndAuto(e);
    return MakeTable(std::move(e));
  }();
  return table;
}

// Expects at to differ from end. Any token other than a number or "auto" still sets out, to a zero
// length, so that a list keeps one entry per item. The style parser wants such a value ignored and
// therefore checks the kind before calling this.
position ReadMeasure(position at, position end, std::optional<VmlMeasure>& out) {
  VmlMeasure m;
  const auto& t = *at;
  if (t->kind == vmltok::kReal) {
    m.value = RealOf(t);
  } else if (t->kind == vmltok::kAuto) {
    m.isAuto = true;
  } else {
    out = m;
    return std::next(at);
  }
  position next = std::next(at);
  // The unit has to be the very next token: "3pt" has one, while in "3 pt" a blank token comes
  // between and the unit stays none.
  if (next != end && (*next)->kind == vmltok::kUnit) {
    if (const long* unit = (*next)->value.get<long>()) m.unit = static_cast<VmlUnit>(*unit);
    ++next;
  }
  out = m;
  return next;
}

namespace {
// Lists have no property names, so ParseList drives the items here in place of
// vmlstyle::ParseDeclarations.
class C_parser final : public ParserBase::C_parser_base {
public:
  explicit C_parser(VmlMeasureList& out) : C_parser_base(Tables()), out_(out) {}
  position ParseItem(position at, position end) override {
    std::optional<VmlMeasure> m;
    position stop = ReadMeasure(at, end, m);
    if (m) out_.push_back(*m);
    return stop;
  }
  // The flag start means that an item is due. For "1,,3" it reads 1, finds the second comma where
  // an item is due and adds a zero length, then reads 3: three entries. Tokens after an item's
  // length are skipped up to the next comma, so "1 2,3" gives 1 and 3. A trailing comma adds
  // nothing, because no token follows it.
  void ParseList(stream_ptr stream) {
    std::unique_ptr<ParserBase::tokens_base> tokens = CreateTokens();
    tokens->run(std::move(stream));
    const auto& list = tokens->list();
    bool start = true;
    for (position at = list.begin(); at != list.end(); ++at) {
      if (start) {
        at = SkipBlanks(at, list.end());
        // Leaves before the loop's own increment could step past the end.
        if (at == list.end()) break;
        start = false;
        if ((*at)->kind != vmltok::kComma) {
          ParseItem(at, list.end());
          continue;
        }
        // ",," : the empty item between them.
        out_.push_back(VmlMeasure{});
      }
      // The comma that stood for an empty item also arrives here, since it separates that item
      // from the next.
      if ((*at)->kind == vmltok::kComma) start = true;
    }
  }

private:
  VmlMeasureList& out_;
};
}  // namespace

void Parse(std::u16string_view text, VmlMeasureList& list) {
  // The whole text is tokenized before any length is read, so a text that does not tokenize
  // appends nothing.
  VmlMeasureList read;
  try {
    C_parser parser(read);
    parser.ParseList(vlo::parse::stream<char16_t>::over(text));
  } catch (const std::exception&) {
    return;
  }
  list.insert(list.end(), read.begin(), read.end());
}

// For "auto" the number and unit are ignored. Otherwise 12.5 with VmlUnit::pt gives "12.50pt", and
// a length without unit gives the bare number.
std::u16string WriteMeasure(const std::optional<VmlMeasure>& measure) {
  if (!measure) return {};
  if (measure->isAuto) return vmlstyle::LookupName(Tables(), vmltok::kAuto, 0);
  std::u16string out = vmlstyle::FormatNumber(measure->value);
  if (measure->unit != VmlUnit::none) out += vmlstyle::LookupName(Tables(), vmltok::kUnit, static_cast<std::int32_t>(measure->unit));
  return out;
}

std::u16string Write(const VmlMeasureList& list) {
  std::u16string out;
  for (const VmlMeasure& m : list) {
    out += WriteMeasure(m);
    out += u',';
  }
  // Removes the comma after the last length. The test is needed because pop_back on an empty
  // string is undefined.
  if (!out.empty()) out.pop_back();
  return out;
}

}  // namespace ParserMeasures

// --- Shape style --------------------------------------------------------------------------------

namespace ParserVmlStyle {

namespace {

// Selects the reader and the writer of a property. Rotation is a real number that also needs
// converting between degrees in the text and radians in the field.
enum class Read { Enum, Real, Bool, Measure, Rotation };

// One property: its name, index, reader (with the keyword kind of an enumeration) and field, in
// the order in which the writer emits them.
struct Property {
  const char16_t* name;
  // The number that the name's token carries. It is independent of the property's place in the
  // list: "height" has 1 but is the third row.
  std::int32_t index;
  Read read;
  // Has to equal the kind under which Tables adds this property's keywords; it is 0 for properties
  // that are no enumeration.
  std::int32_t kind;
  // Of these four member pointers, the one that matches read is set and the others stay null;
  // Rotation uses r, like Real. ParseItem and Write dereference it without a test, so a new row
  // has to set the right one.
  std::optional<std::int32_t> VmlStyleData::*e = nullptr;
  std::optional<double> VmlStyleData::*r = nullptr;
  std::optional<bool> VmlStyleData::*b = nullptr;
  std::optional<VmlMeasure> VmlStyleData::*m = nullptr;
};

Property E(const char16_t* n, std::int32_t i, std::int32_t kind, std::optional<std::int32_t> VmlStyleData::*f) {
  return {n, i, Read::Enum, kind, f};
}
Property R(const char16_t* n, std::int32_t i, std::optional<double> VmlStyleData::*f, Read read = Read::Real) {
  Property p{n, i, read, 0};
  p.r = f;
  return p;
}
Property M(const char16_t* n, std::int32_t i, std::optional<VmlMeasure> VmlStyleData::*f) {
  Property p{n, i, Read::Measure, 0};
  p.m = f;
  return p;
}

// The one list behind Tables, ParseItem and Write. Moving a row changes the order of the written
// text, not what is read, since reading goes by index.
const std::vector<Property>& Properties() {
  using D = VmlStyleData;
  static const std::vector<Property> properties = [] {
    std::vector<Property> p = {
        E(u"flip", 0, 13, &D::flip),
        M(u"width", 21, &D::width),
        M(u"height", 1, &D::height),
        M(u"left", 2, &D::left),
        M(u"top", 19, &D::top),
        M(u"margin-bottom", 3, &D::marginBottom),
        M(u"margin-left", 4, &D::marginLeft),
        M(u"margin-right", 5, &D::marginRight),
        M(u"margin-top", 6, &D::marginTop),
        E(u"mso-position-horizontal", 7, 14, &D::positionHorizontal),
        E(u"mso-position-horizontal-relative", 8, 16, &D::positionHorizontalRelative),
        E(u"mso-position-vertical", 9, 15, &D::positionVertical),
        E(u"mso-position-vertical-relative", 10, 17, &D::positionVerticalRelative),
        R(u"mso-wrap-distance-bottom", 11, &D::wrapDistanceBottom),
        R(u"mso-wrap-distance-left", 12, &D::wrapDistanceLeft),
        R(u"mso-wrap-distance-right", 13, &D::wrapDistanceRight),
        R(u"mso-wrap-distance-top", 14, &D::wrapDistanceTop),
        Property{u"mso-wrap-edited", 15, Read::Bool, 0},
        E(u"mso-wrap-style", 16, 19, &D::wrapStyle),
        E(u"position", 17, 18, &D::position),
        R(u"rotation", 18, &D::rotation, Read::Rotation),
        E(u"visibility", 20, 20, &D::visibility),
        M(u"z-index", 22, &D::zIndex),
        R(u"mso-width-percent", 23, &D::widthPercent),
        R(u"mso-height-percent", 24, &D::heightPercent),
        E(u"mso-width-relative", 25, 21, &D::widthRelative),
        E(u"mso-height-relative", 26, 22, &D::heightRelative),
    };
    // The 17 is the row's place in the vector, counted from 0, and not its index, which is 15.
    // Adding or removing a row above "mso-wrap-edited" means changing this number too.
    p[17].b = &D::wrapEdited;
    return p;
  }();
  return properties;
}

// Searches the rows because their order does not follow the indexes.
const Property* ByIndex(std::int32_t index) {
  for (const Property& p : Properties())
    if (p.index == index) return &p;
  return nullptr;
}

constexpr double kRadiansPerDegree = 0.017453292519943278;
constexpr double kDegreesPerRadian = 57.29577951308238;

class C_parser final : public ParserBase::C_parser_base {
public:
  explicit C_parser(VmlStyleData& out) : C_parser_base(Tables()), out_(out) {}

  // The name's token carries the property's index, which leads to the row and through its member
  // pointer to the field to fill. When a property is repeated, the last readable value stays.
  position ParseItem(position at, position end) override {
    const long* index = (*at)->value.get<long>();
    const Property* p = index ? ByIndex(static_cast<std::int32_t>(*index)) : nullptr;
    if (!p) return std::next(at);
    switch (p->read) {
      case Read::Enum: return vmlstyle::ReadEnum(table, p->kind, at, end, out_.*(p->e));
      case Read::Real: return vmlstyle::ReadReal(at, end, out_.*(p->r));
      case Read::Bool: return vmlstyle::ReadBool(at, end, out_.*(p->b));
      case Read::Measure: return ReadMeasure(at, end, out_.*(p->m));
      case Read::Rotation: return ReadRotation(at, end, out_.*(p->r));
    }
    return std::next(at);
  }

private:
  static position ReadMeasure(position at, position end, std::optional<VmlMeasure>& out) {
    position stop;
    auto value = vmlstyle::ValueOf(at, end, stop);
    if (!value) return stop;
    const std::int32_t kind = (**value)->kind;
    // Keeps a value that is no length from overwriting the field: "width:foo" leaves the width as
    // it was, where ParserMeasures::ReadMeasure would store a zero.
    if (kind != vmltok::kReal && kind != vmltok::kAuto) return vmlstyle::SkipToSemicolon(*value, end);
    return ParserMeasures::ReadMeasure(*value, end, out);
  }

  // Stores radians: "90" gives about 1.5708. With the suffix "fd" the number is first divided by
  // 65536, so "5898240fd" is 90 degrees as well. Write converts back and writes plain degrees,
  // "90.00", without the suffix.
  static position ReadRotation(position at, position end, std::optional<double>& out) {
    position stop;
    auto value = vmlstyle::ValueOf(at, end, stop);
    if (!value || (**value)->kind != vmltok::kReal) return stop;
    double degrees = RealOf(**value);
    // Testing stop against end comes first because the number may be the last token.
    if (stop != end && (*stop)->kind == vmltok::kIdentifier && (*stop)->text == u"fd") {
      degrees /= 65536.0;  // 65536ths of a degree
      ++stop;
    }
    out = degrees * kRadiansPerDegree;
    return stop;
  }

  VmlStyleData& out_;
};

}  // namespace

// The names come from Properties, so a new row there is recognized without a change here; a new
// enumeration also needs its keyword list below.
const VmlKeywordTable& Tables() {
  static const VmlKeywordTable table = [] {
    std::vector<VmlEntry> e;
    AddSeparators(e);
    for (const Property& p : Properties()) e.push_back(Keyword(p.name, vmltok::kName, p.index));
    AddUnitsAndAuto(e);
    e.push_back(Keyword(u"true", vmltok::kBool, 1));
    e.push_back(Keyword(u"false", vmltok::kBool, 0));
    // From here on each kind number is the one named in the rows of Properties. Two lists may
    // share words as long as their kinds differ.
    AddKeywords(e, 13, {u"x", u"y", u"xy", u"yx"});
    AddKeywords(e, 14, {u"absolute", u"left", u"center", u"right", u"inside", u"outside"});
    AddKeywords(e, 15, {u"absolute", u"top", u"center", u"bottom", u"inside", u"outside"});
    AddKeywords(e, 16, {u"margin", u"page", u"text", u"char"});
    AddKeywords(e, 17, {u"margin", u"page", u"text", u"line"});
    AddKeywords(e, 18, {u"static", u"absolute", u"relative"});
    AddKeywords(e, 19, {u"square", u"none"});
    AddKeywords(e, 20, {u"hidden", u"inherit"});
    AddKeywords(e, 21, {u"margin", u"page", u"left-margin-area", u"right-margin-area", u"inner-margin-area",
                        u"outer-margin-area"});
    AddKeywords(e, 22, {u"margin", u"page", u"top-margin-area", u"bottom-margin-area", u"inner-margin-area",
                        u"outer-margin-area"});
    return MakeTable(std::move(e));
  }();
  return table;
}

void Parse(VmlStyleData& out, std::u16string_view text) {
  // The values are read into a copy, so that a text that fails midway changes nothing.
  VmlStyleData read = out;
  try {
    C_parser parser(read);
    vmlstyle::ParseDeclarations(parser, vlo::parse::stream<char16_t>::over(text));
  } catch (const std::exception&) {
    return;
  }
  out = read;
}

// Goes through the rows in list order and writes the fields that hold a value. A width of 3pt and
// a rotation of about 1.5708 give "width:3.00pt;rotation:90.00;".
std::u16string Write(const VmlStyleData& style) {
  const VmlKeywordTable& table = Tables();
  std::u16string out;
  for (const Property& p : Properties()) {
    std::u16string value;
    // Kept apart from the text, so that having a value, not the text's length, decides whether a
    // declaration is written.
    bool set = false;
    switch (p.read) {
      case Read::Enum:
        set = (style.*(p.e)).has_value();
        vmlstyle::WriteEnum(table, p.kind, style.*(p.e), value);
        break;
      case Read::Real:
        set = (style.*(p.r)).has_value();
        vmlstyle::FormatNumber(style.*(p.r), value);
        break;
      case Read::Bool:
        set = (style.*(p.b)).has_value();
        vmlstyle::WriteBool(table, style.*(p.b), value);
        break;
      case Read::Measure:
        set = (style.*(p.m)).has_value();
        value = ParserMeasures::WriteMeasure(style.*(p.m));
        break;
      case Read::Rotation:
        // The assignment inside the condition is intended: it records whether the field is set and
        // also guards the dereference.
        if ((set = (style.*(p.r)).has_value())) value = vmlstyle::FormatNumber(*(style.*(p.r)) * kDegreesPerRadian);
        break;
    }
    if (set) vmlstyle::AppendDeclaration(table, p.index, value, out);
  }
  return out;
}

}  // namespace ParserVmlStyle

// --- Text-box declarations ----------------------------------------------------------------------

namespace ParserVmlTextboxProps {

namespace {

// The order gives each name its number, and ParseItem's cases rely on it: "direction" is 0 and
// "v-text-anchor" is 9. A new name goes at the end with a case of its own.
const char16_t* const kNames[] = {u"direction",      u"layout-flow",      u"mso-direction-alt",
                                  u"mso-layout-flow-alt", u"mso-fit-shape-to-text", u"mso-fit-text-to-shape",
                                  u"mso-next-textbox", u"mso-rotate",       u"mso-text-scale",
                                  u"v-text-anchor"};

class C_parser final : public ParserBase::C_parser_base {
public:
  explicit C_parser(VmlTextboxData& out) : C_parser_base(Tables()), out_(out) {}
  // The second argument turns on the "#" scanner, which ReadNextTextbox needs for values that
  // begin with that sign.
  std::unique_ptr<ParserBase::tokens_base> CreateTokens() override {
    return std::make_unique<ParserBase::tokens_base>(table, true);
  }

  position ParseItem(position at, position end) override {
    const long* index = (*at)->value.get<long>();
    // The numbers 11 to 15 passed to ReadEnum are the keyword kinds that Tables uses below. A
    // token without a number becomes -1 and falls to the default.
    switch (index ? *index : -1) {
      case 0: return vmlstyle::ReadEnum(table, 11, at, end, out_.direction);
      case 1: return vmlstyle::ReadEnum(table, 12, at, end, out_.layoutFlow);
      case 2: return vmlstyle::ReadEnum(table, 13, at, end, out_.directionAlt);
      case 3: return vmlstyle::ReadEnum(table, 14, at, end, out_.layoutFlowAlt);
      case 4: return vmlstyle::ReadBool(at, end, out_.fitShapeToText);
      case 5: return vmlstyle::ReadBool(at, end, out_.fitTextToShape);
      case 6: return ReadNextTextbox(at, end);
      case 7: return vmlstyle::ReadReal(at, end, out_.rotate);
      case 8: return vmlstyle::ReadReal(at, end, out_.textScale);
      case 9: return vmlstyle::ReadEnum(table, 15, at, end, out_.textAnchor);
      default: return std::next(at);
    }
  }

private:
  // The text after "#" (or the value itself without one).
  position ReadNextTextbox(position at, position end) {
    position stop;
    auto value = vmlstyle::ValueOf(at, end, stop);
    if (!value) return stop;
    position v = *value;
    if ((*v)->kind == vmltok::kHash) {
      // When "#" is the last token, nothing is stored and the field keeps its value.
      if (++v == end) return end;
    }
    // The field is a string of its own, so it stays valid after the tokens are gone.
    out_.nextTextbox = (*v)->text;
    return std::next(v);
  }

  VmlTextboxData& out_;
};

}  // namespace

const VmlKeywordTable& Tables() {
  static const VmlKeywordTable table = [] {
    std::vector<VmlEntry> e;
    AddSeparators(e);
    long index = 0;
    for (const char16_t* n : kNames) e.push_back(Keyword(n, vmltok::kName, index++));
    e.push_back(Keyword(u"true", vmltok::kBool, 1));
    e.push_back(Keyword(u"false", vmltok::kBool, 0));
    // The short forms carry the same numbers as the long ones, so ReadBool treats "t" and "true"
    // alike.
    e.push_back(Keyword(u"t", vmltok::kBool, 1));
    e.push_back(Keyword(u"f", vmltok::kBool, 0));
    // Kinds 11 and 12 are also kUnit and kAuto. This works because the table has no unit or "auto"
    // entries; adding them would mix the lists. Kind 16 is taken too, by kHash.
    AddKeywords(e, 11, {u"ltr", u"rtl"});
    AddKeywords(e, 12, {u"horizontal", u"vertical", u"vertical-ideographic", u"horizontal-ideographic"});
    AddKeywords(e, 13, {u"context"});
    AddKeywords(e, 14, {u"bottom-to-top"});
    AddKeywords(e, 15, {u"top", u"middle", u"bottom", u"top-center", u"middle-center", u"bottom-center",
                        u"top-baseline", u"bottom-baseline", u"top-center-baseline", u"bottom-center-baseline"});
    return MakeTable(std::move(e));
  }();
  return table;
}

// Reads into a copy and assigns it at the end, so an exception midway leaves out as it was.
void Parse(VmlTextboxData& out, std::u16string_view text) {
  VmlTextboxData read = out;
  try {
    C_parser parser(read);
    vmlstyle::ParseDeclarations(parser, vlo::parse::stream<char16_t>::over(text));
  } catch (const std::exception&) {
    return;
  }
  out = read;
}

}  // namespace ParserVmlTextboxProps

// --- Adjust lists -------------------------------------------------------------------------------

namespace VmlAVParser {

namespace {
// These kinds belong to this tokenizer alone and do not match vmltok: a blank is 2 here and 3
// there.
enum : std::int32_t { kCommaToken = 0, kBlankToken = 2 };
const VmlEntry kComma[] = {{u",", kCommaToken, false, {}}};
}  // namespace

void tokens::tokenize() {
  // Commas stay in the list: they give the entries their positions.
  run_scanners(std::array<scanner, 3>{[this] { return scan_blanks(kBlankToken); },
                                      [this] { return scan_literal(kComma, 1); },
                                      [this] { return scan_integer(); }});
}

// A comma moves to the next position, and so does an integer that follows another without a comma.
// For "5 6,7" the 5 is at 0, the 6 moves on to 1 because 0 is filled, and the comma leads to 2 for
// the 7. No exception is caught here, so callers have to expect one.
void ParseValues(std::u16string_view text, std::vector<AdjustValue>& values) {
  tokens t;
  t.run(vlo::parse::stream<char16_t>::over(text));
  std::vector<AdjustValue> read;
  // Wider than the stored index, so counting commas cannot overflow it; integers at positions
  // beyond the 32-bit range are left out.
  std::int64_t index = 0;
  bool filled = false;  // the current entry already holds a value
  for (const auto& tk : t.list()) {
    if (tk->kind == kCommaToken) {
      ++index;
      filled = false;
    } else if (tk->kind == vlo::parse::kIntegerToken) {
      if (filled) ++index;
      const long* v = tk->value.get<long>();
      if (index <= std::numeric_limits<std::int32_t>::max())
        read.push_back({static_cast<std::int32_t>(index), v ? static_cast<std::int32_t>(*v) : 0});
      filled = true;
    }
  }
  values.insert(values.end(), read.begin(), read.end());
}

// Adds to the values already there, so reading twice leaves several records of one index;
// WriteVmlAdjList then takes the last.
void ReadAdjustValues(std::u16string_view text, PresetGeometry& geometry) {
  ParseValues(text, geometry.AdjustValues());
}

}  // namespace VmlAVParser

// Puts as many commas before a value as its index says. With 1 at index 0 and 3 at index 2, the
// first is written bare, the gap at 1 adds a comma and the 3 brings its own: "1,,3". With just the
// 3, the result is ",,3". The map provides the ascending order this depends on.
std::u16string WriteVmlAdjList(const PresetGeometry& geometry) {
  // Index -> value; a later record of the same index replaces an earlier one.
  std::map<std::int32_t, std::int32_t> byIndex;
  // Any negative index is skipped, as it has no place in the list.
  for (const AdjustValue& v : geometry.AdjustValues())
    if (v.index >= 0) byIndex[v.index] = v.value;
  if (byIndex.empty()) return {};
  std::u16string out;
  std::int32_t next = 0;
  for (auto [index, value] : byIndex) {
    // Index 0 gets no comma when it is missing, because commas stand between entries and none
    // precedes the first.
    for (; next < index; ++next)
      if (next > 0) out += u',';  // an index without value: an empty entry
    if (index > 0) out += u',';
    next = index + 1;
    // A 32-bit integer takes at most 11 characters with its sign, so the conversion cannot run out
    // of room.
    char buffer[16];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    for (const char* p = buffer; p < end; ++p) out += static_cast<char16_t>(*p);
  }
  return out;
}

}  // namespace dgxio
