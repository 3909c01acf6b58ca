#pragma once
// The readers and writers of VML's small attribute texts, on the scanning framework of VmlParse.h:
// the adjust list "adj", the lists of lengths ("from", "to", a shadow's "offset"), the CSS-like
// "style" of a shape and the text-box declarations of the same text.
//
// Every conversion is locale-free ('.' is always the decimal point) and touches no process state;
// the keyword indexes are built once, thread-safely, and only read afterwards.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/AdjustConverters.h"
#include "geometry/vml/VmlParse.h"

namespace dgxio {

class PresetGeometry;

using VmlEntry = vlo::parse::literal_entry<char16_t>;

/// Token kinds of the declaration parsers (11 and up: value keywords of the parser's tables).
namespace vmltok {
enum : std::int32_t {
  kComma = 0,
  kSemicolon = 1,
  kColon = 2,
  kBlanks = 3,
  kLineBreak = 4,
  kReal = 5,
  kName = 6,
  kIdentifier = 7,
  kBool = 8,
  kUnit = 11,
  kAuto = 12,
  kHash = 16,
};
}

/// The units of a VML length.
enum class VmlUnit : std::int32_t { none = 0, cm = 1, mm = 2, in = 3, pt = 4, pc = 5, px = 6, em = 7, ex = 8, percent = 9 };

/// A length as written: its number and unit, or "auto". Nothing converts between units.
struct VmlMeasure {
  bool isAuto = false;
  double value = 0.0;
  VmlUnit unit = VmlUnit::none;
  friend bool operator==(const VmlMeasure&, const VmlMeasure&) = default;
};
using VmlMeasureList = std::vector<VmlMeasure>;

/// One parser's keyword tables and their index: every entry sorted longest first, property names
/// first among texts of equal length, so that the literal scanner takes the longest keyword and a
/// word that is both a name and a value as the name.
struct VmlKeywordTable {
  std::vector<VmlEntry> entries;  // in table order, for the look-ups by kind
  std::vector<VmlEntry> index;    // sorted, for the scanner
};

namespace ParserBase {

using Tokenizer = vlo::parse::C_base_tokenizer<char16_t>;
using token_ptr = Tokenizer::token_ptr;
using token_list = Tokenizer::token_list;
using position = Tokenizer::base::position;
using stream_ptr = Tokenizer::stream_ptr;

/// Base of the declaration parsers' tokenizers: the real-number and "#" scanners, and the scanner
/// run of every one of them (blanks, keywords, reals, "#" when asked, identifiers).
class tokens_base : public Tokenizer {
public:
  explicit tokens_base(const VmlKeywordTable& table, bool hash = false) : table_(table), hash_(hash) {}

protected:
  void tokenize() override;
  /// An optional sign, digits, an optional '.', digits; no exponent. A sign or a point alone is 0.
  token_ptr scan_real();
  token_ptr scan_hash();

  const VmlKeywordTable& table_;
  bool hash_;
};

/// Base of the parsers: reads one item starting at a token into its output.
class C_parser_base : public vlo::parse::C_base_parser<char16_t> {
public:
  explicit C_parser_base(const VmlKeywordTable& table) : table(table) {}
  /// Reads the item at `at`; gives the position at which reading stopped.
  virtual position ParseItem(position at, position end) = 0;
  virtual std::unique_ptr<tokens_base> CreateTokens() { return std::make_unique<tokens_base>(table); }

  const VmlKeywordTable& table;
};

}  // namespace ParserBase

namespace vmlstyle {

using ParserBase::position;

/// The index of a parser's own entries, sorted as VmlKeywordTable says (stable among the rest).
std::vector<VmlEntry> BuildKeywordIndex(const std::vector<VmlEntry>& entries);
/// Tokenizes the stream and reads every declaration: a property name that is the first token or
/// comes after ";" (blanks between are skipped). A text that does not tokenize throws.
void ParseDeclarations(ParserBase::C_parser_base& parser, ParserBase::stream_ptr stream);

/// The value token of the declaration whose name stands at `at`, skipping blanks around ":".
/// Without ":" gives nothing and `stop` the next ";" (or the end); with nothing after ":" gives
/// nothing and `stop` the end.
std::optional<position> ValueOf(position at, position end, position& stop);
position SkipToSemicolon(position at, position end);
position ReadEnum(const VmlKeywordTable& table, std::int32_t kind, position at, position end,
                  std::optional<std::int32_t>& out);
position ReadReal(position at, position end, std::optional<double>& out);
position ReadBool(position at, position end, std::optional<bool>& out);

/// True and `out` set when the table of that kind has an entry of exactly that text.
bool LookupValue(const VmlKeywordTable& table, std::int32_t kind, std::u16string_view text, std::int32_t& out);
/// The text of the first entry of that kind with that value; empty when none.
std::u16string LookupName(const VmlKeywordTable& table, std::int32_t kind, std::int32_t value);

/// "%1.2f" of the value, '.' always; nothing when unset. A value that is not finite writes as 0.
void FormatNumber(const std::optional<double>& value, std::u16string& out);
std::u16string FormatNumber(double value);
void WriteEnum(const VmlKeywordTable& table, std::int32_t kind, const std::optional<std::int32_t>& value,
               std::u16string& out);
void WriteBool(const VmlKeywordTable& table, const std::optional<bool>& value, std::u16string& out);
/// name ":" value ";", without blanks.
void AppendDeclaration(const VmlKeywordTable& table, std::int32_t property, std::u16string_view value,
                       std::u16string& out);

}  // namespace vmlstyle

/// Comma-separated lists of lengths.
namespace ParserMeasures {

/// The unit and "auto" keywords with the separators.
const VmlKeywordTable& Tables();
/// Appends the lengths of the text: one per item, an item starting at the text's start or after
/// a ",", blanks before it skipped. An item that is no number nor "auto" gives {false, 0, none}; a
/// text that does not tokenize appends nothing.
void Parse(std::u16string_view text, VmlMeasureList& list);
/// The lengths joined by ","; empty for an empty list.
std::u16string Write(const VmlMeasureList& list);
/// "auto", or the number with two decimals and the unit's name; empty when unset.
std::u16string WriteMeasure(const std::optional<VmlMeasure>& measure);
/// The length at `at` (kind 5 or 12, then an optional unit right after it).
ParserBase::position ReadMeasure(ParserBase::position at, ParserBase::position end, std::optional<VmlMeasure>& out);

}  // namespace ParserMeasures

/// The placement values of a VML shape's "style", "from" and "to", all unset when made.
struct VmlStyleData {
  std::optional<std::int32_t> flip;
  std::optional<VmlMeasure> width, height, left, top;
  std::optional<VmlMeasure> marginBottom, marginLeft, marginRight, marginTop;
  std::optional<std::int32_t> positionHorizontal, positionHorizontalRelative, positionVertical,
      positionVerticalRelative;
  std::optional<double> wrapDistanceBottom, wrapDistanceLeft, wrapDistanceRight, wrapDistanceTop;
  std::optional<bool> wrapEdited;
  std::optional<std::int32_t> wrapStyle, position;
  /// In radians.
  std::optional<double> rotation;
  std::optional<std::int32_t> visibility;
  std::optional<VmlMeasure> zIndex;
  std::optional<double> widthPercent, heightPercent;
  std::optional<std::int32_t> widthRelative, heightRelative;
  std::optional<VmlMeasure> fromX, fromY, toX, toY;
};

namespace ParserVmlStyle {
/// The 27 property names, the unit, "auto", Boolean and value keywords, and the separators.
const VmlKeywordTable& Tables();
/// Reads the declarations of the text into the values; a text that does not tokenize changes
/// nothing. Properties the text does not name keep their values.
void Parse(VmlStyleData& out, std::u16string_view text);
/// The style text of the values set, in the table's order, without blanks; each declaration ends
/// with ";".
std::u16string Write(const VmlStyleData& style);
}  // namespace ParserVmlStyle

/// The text-box declarations of a VML shape's style.
struct VmlTextboxData {
  std::optional<std::int32_t> direction, layoutFlow, directionAlt, layoutFlowAlt;
  std::optional<bool> fitShapeToText, fitTextToShape;
  std::optional<std::u16string> nextTextbox;
  std::optional<double> rotate, textScale;
  std::optional<std::int32_t> textAnchor;
};

namespace ParserVmlTextboxProps {
const VmlKeywordTable& Tables();
void Parse(VmlTextboxData& out, std::u16string_view text);
}  // namespace ParserVmlTextboxProps

/// The "adj" list of a VML shape.
namespace VmlAVParser {

class tokens final : public vlo::parse::C_base_tokenizer<char16_t> {
protected:
  void tokenize() override;
};

/// Appends {position, value} for each integer of the text. An entry's position counts the commas
/// before it, so that an empty entry keeps its place ("1,,3": 1 at 0, 3 at 2); integers separated
/// by blanks only take consecutive positions. Throws vlo::parse::parse_exception for any character
/// that is no blank, comma, sign or digit; nothing is appended then.
void ParseValues(std::u16string_view text, std::vector<AdjustValue>& values);
/// ParseValues into the geometry's adjust values, after those it holds.
void ReadAdjustValues(std::u16string_view text, PresetGeometry& geometry);

}  // namespace VmlAVParser

/// The "adj" text of the geometry's adjust values: one entry per index up to the largest, in index
/// order, empty for an index without value; records of index -1 are left out.
std::u16string WriteVmlAdjList(const PresetGeometry& geometry);

}  // namespace dgxio
