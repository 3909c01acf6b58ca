// The VML text parsers: adjust lists, lengths, shape styles and text-box declarations, their
// writers, locale independence and linear reading of large or hostile texts.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "geometry/PresetGeometry.h"
#include "geometry/vml/VmlParsers.h"
#include "geometry/vml/VmlShapetypes.h"
#include "platform/base/Utf.h"
#include "platform/xml/Stream.h"
#include "platform/xml/generated/msox_all.h"

using namespace dgxio;

namespace {

std::u16string U(const std::string& s) { return base::Utf8ToUtf16(s); }

// Starts from an empty vector, so a case compares the entries of its own text alone.
std::vector<AdjustValue> Adj(const std::string& text) {
  std::vector<AdjustValue> out;
  VmlAVParser::ParseValues(U(text), out);
  return out;
}

VmlMeasureList Lengths(const std::string& text) {
  VmlMeasureList out;
  ParserMeasures::Parse(U(text), out);
  return out;
}

// Starts from a fresh style, so any field found set was read from the text. The case on keeping
// earlier fields calls Parse directly for that reason.
VmlStyleData Style(const std::string& text) {
  VmlStyleData out;
  ParserVmlStyle::Parse(out, U(text));
  return out;
}

VmlTextboxData Box(const std::string& text) {
  VmlTextboxData out;
  ParserVmlTextboxProps::Parse(out, U(text));
  return out;
}

// The first member of VmlMeasure marks "auto", so a length given by a number has false there.
// Plain(0) also stands for a list entry without a readable length.
constexpr VmlMeasure Pt(double v) { return {false, v, VmlUnit::pt}; }
constexpr VmlMeasure Plain(double v) { return {false, v, VmlUnit::none}; }

// The scope must stay declared before the item: members are initialised in declaration order, and
// the item is made from the scope. Use the raw item pointer only while its Geometry lives.
struct Geometry {
  CGScope scope;
  PresetGeometry* item = scope.New<PresetGeometry>();
};

}  // namespace

// The index counts places, not values: in "1,,3" the 3 is the second value but has index 2, and
// the 5 of ",5" has index 1. Blanks alone separate too, as in "1 2 3". A sign without digits reads
// as 0, and a number too large for 32 bits is held at the nearest limit.
TEST(VmlAdjust, ListsReadWithTheirPositions) {
  struct Case {
    const char* text;
    std::vector<AdjustValue> want;
  } cases[] = {
      {"", {}},
      {" 10800 , -5 ", {{0, 10800}, {1, -5}}},
      {"1,,3", {{0, 1}, {2, 3}}},  // an empty entry keeps its place
      {"1 2 3", {{0, 1}, {1, 2}, {2, 3}}},
      {",5", {{1, 5}}},
      {"1,", {{0, 1}}},
      {"+", {{0, 0}}},
      {"-", {{0, 0}}},
      {"-0", {{0, 0}}},
      {"99999999999", {{0, 2147483647}}},
      {"-99999999999", {{0, -2147483647 - 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Adj(c.text), c.want);
  }
  for (const char* bad : {"12a", "1.5", "0x10", "1\n2", "1;2"}) {
    SCOPED_TRACE(bad);
    // Each bad text begins with a readable integer, so the failure comes after a value has been
    // seen. The entry already in the vector shows that such a value does not reach the output: the
    // size stays 1.
    std::vector<AdjustValue> out{{0, 7}};
    EXPECT_THROW(VmlAVParser::ParseValues(U(bad), out), vlo::parse::parse_exception);
    EXPECT_EQ(out.size(), 1u);  // nothing appended
  }
}

// The highest index decides the number of commas: a single value at index 2 is written ",,5". A
// negative index has no place in the text and is left out, so a list with no other record gives an
// empty text.
TEST(VmlAdjust, WrittenInIndexOrderWithEmptyEntriesAndReadBack) {
  struct Case {
    std::vector<AdjustValue> records;
    const char* want;
  } cases[] = {
      {{}, ""},
      {{{1, 7}, {0, 3}}, "3,7"},
      {{{0, 5400}, {1, -3}}, "5400,-3"},
      {{{-1, 0}, {2, 5}}, ",,5"},
      {{{0, 1}, {0, 2}}, "2"},  // a later record of the same index wins
      {{{-1, 4}}, ""},
  };
  for (const Case& c : cases) {
    Geometry g;
    g.item->AdjustValues() = c.records;
    const std::u16string text = WriteVmlAdjList(*g.item);
    EXPECT_EQ(base::Utf16ToUtf8(text), c.want);
    // Reading it back gives every value at its index.
    std::vector<AdjustValue> back;
    VmlAVParser::ParseValues(text, back);
    for (const AdjustValue& r : c.records)
      if (r.index >= 0) {
        // The comparison is by index, because a duplicate's earlier value is not in the text: {0,
        // 1} and {0, 2} are written "2" and read back as one entry.
        EXPECT_NE(std::find_if(back.begin(), back.end(), [&](const AdjustValue& b) { return b.index == r.index; }),
                  back.end());
      }
  }
}

// An empty or unreadable entry keeps its place as a plain 0, so ",5pt" gives two items, while a
// trailing comma opens no entry and "2pt," gives one. A character that cannot be tokenized, as in
// "2$pt", empties the whole list without an exception, unlike the adjust list.
TEST(VmlLengths, ListsOfLengths) {
  struct Case {
    const char* text;
    VmlMeasureList want;
  } cases[] = {
      {"2pt,2pt", {Pt(2), Pt(2)}},
      {"2pt,3", {Pt(2), Plain(3)}},
      {"auto", {{true, 0, VmlUnit::none}}},
      {"2pt, 3pt", {Pt(2), Pt(3)}},  // blanks before an item are skipped
      {"2pt,", {Pt(2)}},
      {"", {}},
      {",5pt", {Plain(0), Pt(5)}},
      {".5in", {{false, 0.5, VmlUnit::in}}},
      {"-1.25cm", {{false, -1.25, VmlUnit::cm}}},
      {"5%", {{false, 5, VmlUnit::percent}}},
      {"1e3pt", {Plain(1)}},  // no exponent: the rest is an identifier
      {"2$pt", {}},
      {"x,2pt", {Plain(0), Pt(2)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Lengths(c.text), c.want);
  }
  EXPECT_EQ(ParserMeasures::Write({Pt(2), Pt(-2)}), u"2.00pt,-2.00pt");
  EXPECT_EQ(ParserMeasures::Write({{true, 0, VmlUnit::none}}), u"auto");
  // Two decimals are written, so reading a written list back need not give the exact value: 1/3
  // returns as 0.33.
  EXPECT_EQ(ParserMeasures::Write({Plain(1.0 / 3)}), u"0.33");
  EXPECT_EQ(ParserMeasures::Write({}), u"");
  EXPECT_EQ(ParserMeasures::WriteMeasure(std::nullopt), u"");
}

TEST(VmlStyleText, Declarations) {
  VmlStyleData s = Style("position:absolute;margin-left:0;margin-top:0;width:720pt;height:540pt;z-index:1");
  EXPECT_EQ(s.position, 1);
  EXPECT_EQ(s.marginLeft, Plain(0));
  EXPECT_EQ(s.marginTop, Plain(0));
  EXPECT_EQ(s.width, Pt(720));
  EXPECT_EQ(s.height, Pt(540));
  EXPECT_EQ(s.zIndex, Plain(1));

  s = Style("left: 10pt; top: 20pt");  // blanks before names and values
  EXPECT_EQ(s.left, Pt(10));
  EXPECT_EQ(s.top, Pt(20));
  s = Style("position:absolute;\t left:66pt;top:198pt;width:480pt;height:320.25pt");
  EXPECT_EQ(s.height, Pt(320.25));

  // Keyword fields hold a number for the keyword, not its text: "x" is 0 and "xy" is 2. Zero is
  // therefore a real value, different from an unset field.
  EXPECT_EQ(Style("flip:xy").flip, 2);
  EXPECT_EQ(Style("flip:x").flip, 0);
  EXPECT_EQ(Style("mso-position-horizontal:left").positionHorizontal, 1);
  EXPECT_EQ(Style("mso-position-vertical-relative:line").positionVerticalRelative, 3);
  EXPECT_EQ(Style("mso-height-relative:top-margin-area").heightRelative, 2);
  EXPECT_DOUBLE_EQ(*Style("rotation:90").rotation, 1.570796326794895);
  // The suffix "fd" counts 65536ths of a degree: 5898240 / 65536 = 90. Both notations are stored
  // in radians, here 90 * 0.01745... = 1.5708.
  EXPECT_DOUBLE_EQ(*Style("rotation:5898240fd").rotation, 90 * 0.017453292519943278);
  EXPECT_DOUBLE_EQ(*Style("width:1pt;rotation:90").rotation, 1.570796326794895);
  EXPECT_DOUBLE_EQ(*Style("mso-wrap-distance-left:9pt").wrapDistanceLeft, 9.0);
  // This checks that "f" leaves the field unset, and the next line that "false" sets it to false.
  // The text-box parser does accept "f".
  EXPECT_FALSE(Style("mso-wrap-edited:f").wrapEdited);
  EXPECT_EQ(Style("mso-wrap-edited:false").wrapEdited, false);
  EXPECT_EQ(Style("width:50%").width, (VmlMeasure{false, 50, VmlUnit::percent}));
  EXPECT_EQ(Style("width:auto").width, (VmlMeasure{true, 0, VmlUnit::none}));
  EXPECT_EQ(Style("width:1pt;width:2pt").width, Pt(2));  // the later declaration wins
  EXPECT_FALSE(Style("width 10pt").width);                  // no ":"
  EXPECT_FALSE(Style("width:").width);
  // An unreadable value costs its own declaration alone: width stays unset and the height after it
  // is still taken.
  EXPECT_FALSE(Style("width:wide;height:3pt").width);
  EXPECT_EQ(Style("width:wide;height:3pt").height, Pt(3));
  // A character that cannot be tokenized discards the whole text, even declarations before it:
  // "left:10pt;top:5pt$" sets neither field.
  for (const char* bad : {"left:10pt;$", "left:\"10pt\"", "left:10pt;top:5pt$"}) {
    SCOPED_TRACE(bad);
    VmlStyleData d = Style(bad);
    EXPECT_FALSE(d.left || d.top);
  }
  // Parsing into a filled style keeps what the text does not name.
  VmlStyleData kept;
  kept.top = Pt(1);
  ParserVmlStyle::Parse(kept, u"left:2pt");
  EXPECT_EQ(kept.top, Pt(1));
  // The failing text changes nothing, not even the field it names: left stays at 2pt and does not
  // become 3pt.
  ParserVmlStyle::Parse(kept, u"left:3pt$");
  EXPECT_EQ(kept.left, Pt(2));
}

TEST(VmlStyleText, WrittenInTableOrderWithoutBlanks) {
  VmlStyleData s;
  // The style holds radians and the text degrees, so this comes out as "30.00". It is set first
  // but written last, since the order of assignment plays no part.
  s.rotation = 30 * 0.017453292519943278;
  s.position = 1;
  s.top = Pt(20);
  s.left = Pt(10);
  s.height = Pt(50);
  s.width = Pt(100);
  s.flip = 0;
  EXPECT_EQ(base::Utf16ToUtf8(ParserVmlStyle::Write(s)),
            "flip:x;width:100.00pt;height:50.00pt;left:10.00pt;top:20.00pt;position:absolute;rotation:30.00;");
  VmlStyleData w;
  w.width = VmlMeasure{true, 0, VmlUnit::none};
  w.wrapDistanceLeft = 9;
  w.wrapEdited = true;
  w.visibility = 7;  // no keyword: an empty value
  EXPECT_EQ(base::Utf16ToUtf8(ParserVmlStyle::Write(w)),
            "width:auto;mso-wrap-distance-left:9.00;mso-wrap-edited:true;visibility:;");
  // What is written reads back.
  VmlStyleData back = Style(base::Utf16ToUtf8(ParserVmlStyle::Write(s)));
  EXPECT_EQ(back.left, s.left);
  EXPECT_EQ(back.flip, s.flip);
  // Two decimals of a degree lose up to 0.005 degrees, about 0.000087 radians, which the tolerance
  // of 0.0001 just covers.
  EXPECT_NEAR(*back.rotation, *s.rotation, 1e-4);
}

TEST(VmlTextboxText, Declarations) {
  VmlTextboxData b = Box("layout-flow:vertical;mso-fit-shape-to-text:t;v-text-anchor:middle");
  EXPECT_EQ(b.layoutFlow, 1);
  EXPECT_EQ(b.fitShapeToText, true);
  EXPECT_EQ(b.textAnchor, 1);
  EXPECT_EQ(Box("v-text-anchor:top").textAnchor, 0);
  EXPECT_EQ(Box("v-text-anchor:top-center-baseline").textAnchor, 8);
  EXPECT_EQ(Box("mso-fit-text-to-shape:f").fitTextToShape, false);
  EXPECT_FALSE(Box("mso-fit-text-to-shape:yes").fitTextToShape);
  EXPECT_EQ(Box("direction:rtl").direction, 1);
  EXPECT_EQ(Box("mso-layout-flow-alt:bottom-to-top").layoutFlowAlt, 0);
  // The angle is kept as written, 90.0, whereas "rotation" in a shape style is turned into
  // radians.
  EXPECT_EQ(Box("mso-rotate:90").rotate, 90.0);
  EXPECT_EQ(Box("mso-text-scale:1.5").textScale, 1.5);
  // The "#" of the reference is cut off and the bare id stored; a "#" with nothing after it leaves
  // the field unset.
  EXPECT_EQ(Box("mso-next-textbox:#_x0000_s1026").nextTextbox, u"_x0000_s1026");
  EXPECT_EQ(Box("mso-next-textbox: #_x0000_s1026").nextTextbox, u"_x0000_s1026");
  EXPECT_FALSE(Box("mso-next-textbox:#").nextTextbox);
  // Property names of the shape style are passed over here without an error and set no text-box
  // field.
  VmlTextboxData none = Box("position:absolute;left:10pt");
  EXPECT_FALSE(none.direction || none.layoutFlow || none.textAnchor || none.nextTextbox || none.rotate);
}

// A literal scan takes the first entry that matches, so a longer keyword has to come before its
// own beginning. With "top" ahead of "top-margin-area", the scan would stop after "top" and leave
// "-margin-area" behind.
TEST(VmlKeywordIndex, LongestFirstAndNamesFirstAmongEquals) {
  for (const VmlKeywordTable* t : {&ParserVmlStyle::Tables(), &ParserVmlTextboxProps::Tables(), &ParserMeasures::Tables()}) {
    for (std::size_t i = 1; i < t->index.size(); ++i) {
      const std::size_t a = std::char_traits<char16_t>::length(t->index[i - 1].text);
      const std::size_t b = std::char_traits<char16_t>::length(t->index[i].text);
      ASSERT_GE(a, b);
      // When an entry is a name, its neighbour of equal length before it must be one too. Checked
      // pair by pair, this puts the names of each length ahead of the values.
      if (a == b && t->index[i].kind == vmltok::kName) {
        EXPECT_EQ(t->index[i - 1].kind, vmltok::kName);
      }
    }
  }
  // "left" is a property name and a value: taken as the name, read as the value.
  std::int32_t v = -1;
  EXPECT_TRUE(vmlstyle::LookupValue(ParserVmlStyle::Tables(), 14, u"left", v));
  EXPECT_EQ(v, 1);
  EXPECT_EQ(vmlstyle::LookupName(ParserVmlStyle::Tables(), 13, 3), u"yx");
  // A number without a keyword gives an empty text, not a failure, in line with the "visibility:;"
  // written above.
  EXPECT_EQ(vmlstyle::LookupName(ParserVmlStyle::Tables(), 13, 9), u"");
}

TEST(VmlNumbers, FormattedWithTwoDecimalsWhateverTheMagnitude) {
  EXPECT_EQ(vmlstyle::FormatNumber(1.5), u"1.50");
  EXPECT_EQ(vmlstyle::FormatNumber(-2), u"-2.00");
  // The double nearest to 0.005 lies slightly above it, so rounding to two decimals goes up.
  EXPECT_EQ(vmlstyle::FormatNumber(0.005), u"0.01");
  EXPECT_EQ(vmlstyle::FormatNumber(std::nan("")), u"0.00");
  // 1e308 has 309 digits before the point; the point and two decimals add 3. A short fixed buffer
  // would not hold it.
  EXPECT_EQ(vmlstyle::FormatNumber(1e308).size(), 309u + 3u);
  std::u16string out = u"kept";
  vmlstyle::FormatNumber(std::nullopt, out);
  EXPECT_EQ(out, u"kept");
}

// Reading and writing run on several threads at once while the process locale uses a decimal
// comma; the locale is the same afterwards.
TEST(VmlNumbers, LocaleFreeOnSeveralThreads) {
  const char* before = std::setlocale(LC_ALL, nullptr);
  // Copied at once, because the string setlocale returns may be overwritten by the setlocale calls
  // that follow.
  const std::string saved = before ? before : "C";
  const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8", "ru_RU.UTF-8"};
  const char* set = nullptr;
  for (const char* n : names)
    if ((set = std::setlocale(LC_ALL, n))) break;
  if (!set) GTEST_SKIP() << "no decimal-comma locale is installed";
  ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
  const std::string during = std::setlocale(LC_ALL, nullptr);
  std::vector<std::thread> threads;
  // Each thread counts in its own element, and the vector has its full size before the threads
  // start, so no lock is needed.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 2000; ++i) {
        VmlMeasureList l;
        ParserMeasures::Parse(u"1.5pt", l);
        VmlStyleData s;
        ParserVmlStyle::Parse(s, u"width:1.5pt;mso-wrap-distance-left:1.5");
        // Locale-dependent conversion would fail here: reading "1.5" could stop at 1, and writing
        // would give "1,50".
        if (l.size() != 1 || l[0].value != 1.5 || !s.width || s.width->value != 1.5 || s.wrapDistanceLeft != 1.5 ||
            vmlstyle::FormatNumber(1.5) != u"1.50" || ParserMeasures::Write(l) != u"1.50pt")
          ++failures[t];
      }
    });
  // Joining comes first: the counters are read and the process locale is changed back only when no
  // thread is running.
  for (auto& th : threads) th.join();
  EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), during);
  std::setlocale(LC_ALL, saved.c_str());
  for (int f : failures) EXPECT_EQ(f, 0);
}

// Each of these reads without a crash and in time linear in its length (a quadratic reading of
// these sizes would not finish within the test's time limit).
TEST(VmlBadInput, LargeAndHostileTextsRead) {
  std::u16string many;
  for (int i = 0; i < 100000; ++i) many += u"left:10pt;";
  VmlStyleData s = Style(base::Utf16ToUtf8(many));
  EXPECT_EQ(s.left, Pt(10));
  std::u16string blanks;
  for (int i = 0; i < 100000; ++i) blanks += u"width: 1pt ; ";
  EXPECT_EQ(Style(base::Utf16ToUtf8(blanks)).width, Pt(1));
  std::u16string nameless(1000000, u'q');
  EXPECT_FALSE(Style(base::Utf16ToUtf8(nameless)).flip);
  // A million nines lie far beyond the largest double, about 1.8e308, yet the width must be set
  // and finite, and it must still be writable.
  std::u16string digits = u"width:" + std::u16string(1000000, u'9') + u"pt";
  VmlStyleData huge;
  ParserVmlStyle::Parse(huge, digits);
  ASSERT_TRUE(huge.width);
  EXPECT_TRUE(std::isfinite(huge.width->value));
  EXPECT_FALSE(ParserVmlStyle::Write(huge).empty());

  EXPECT_FALSE(Style("left:10pt;$").left);
  // Numbers have no exponent, so reading stops at 1; "e308pt" is no unit and the width becomes a
  // plain 1.
  EXPECT_EQ(Style("width:1e308pt").width, Plain(1));
  EXPECT_EQ(Style("width:-1e308").width, Plain(-1));
  // The number ends at 1, which leaves one degree, 0.01745 radians, and not 1/65536 of a degree.
  EXPECT_DOUBLE_EQ(*Style("rotation:1e400fd").rotation, 0.017453292519943278);  // "e400fd" is no "fd"
  VmlMeasureList three = Lengths("1pt,2pt,3pt");
  EXPECT_EQ(three.size(), 3u);

  std::u16string adj;
  for (int i = 0; i < 100000; ++i) adj += u"5,";
  std::vector<AdjustValue> values;
  VmlAVParser::ParseValues(adj, values);
  ASSERT_EQ(values.size(), 100000u);
  EXPECT_EQ(values.back().index, 99999);
  Geometry g;
  g.item->AdjustValues() = values;
  // 100000 one-digit values and the 99999 commas between them make 199999 characters; the trailing
  // comma of the source text is not written.
  EXPECT_EQ(WriteVmlAdjList(*g.item).size(), 2u * 100000 - 1);
  std::u16string longNumber(1000000, u'7');
  values.clear();
  VmlAVParser::ParseValues(longNumber, values);
  // After ten sevens the value passes 2147483648 and is held there while the other digits are
  // skipped; being positive, it is then lowered to 2147483647.
  EXPECT_EQ(values.at(0).value, 2147483647);
}

TEST(VmlPresetGeometry, ShapeTypesAndAdjustValuesOfVmlShapes) {
  auto io = vlo::smart_pointer<sbind::impl::IOSCOPE>::adopt(msox::create_ioscope());
  // The attributes go into the XML unchanged, so values must already be escaped. The local element
  // and stream pointers end with the call; what is checked afterwards is the state LoadVml left in
  // the item.
  auto read = [&](const std::string& attributes) {
    std::string xml = "<v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" " + attributes + "/>";
    auto e = io->Create<msox::vml::C_CT_Shape>();
    auto s = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream(xml, "test.xml"));
    EXPECT_TRUE(sbind::sax::load_element_here(io.get(), nullptr, s.get(), e.get())) << xml;
    auto g = std::make_unique<Geometry>();
    g->item->LoadVml(e.get());
    return g;
  };
  auto g = read("type=\"#_x0000_t5\" adj=\"10800\"");
  EXPECT_TRUE(g->item->HasShapeType());
  EXPECT_EQ(g->item->GetShapeType(), 5);
  EXPECT_EQ(g->item->AdjustValues(), (std::vector<AdjustValue>{{0, 10800}}));
  g = read("type=\"#_x0000_t9999\"");
  // An unknown type number still counts as a type given, though it reads as 1. Without a type
  // attribute the number is 1 as well, so HasShapeType is what tells the two apart.
  EXPECT_TRUE(g->item->HasShapeType());
  EXPECT_EQ(g->item->GetShapeType(), 1);
  g = read("adj=\"1\"");
  EXPECT_FALSE(g->item->HasShapeType());
  EXPECT_EQ(g->item->GetShapeType(), 1);
  g = read("type=\"#_x0000_t5\" adj=\"1,,3\"");
  EXPECT_EQ(g->item->AdjustValues(), (std::vector<AdjustValue>{{0, 1}, {2, 3}}));
  // A bad list gives no adjust values; the shape type is still read.
  for (const char* bad : {"adj=\"12a\"", "adj=\"1&#10;2\""}) {
    // The line feed has to be written as "&#10;": XML turns a raw line break inside an attribute
    // into a space, and "1 2" is a valid list.
    g = read(std::string("type=\"#_x0000_t5\" ") + bad);
    EXPECT_EQ(g->item->GetShapeType(), 5);
    EXPECT_TRUE(g->item->AdjustValues().empty()) << bad;
  }
  // There is no expectation here: the call passes by returning normally for a null element.
  g->item->LoadVml(nullptr);
}

TEST(VmlPresetGeometry, ShapetypeIdsAndTheFrameShapetype) {
  Geometry g;
  auto io = vlo::smart_pointer<sbind::impl::IOSCOPE>::adopt(msox::create_ioscope());
  {
    auto e = io->Create<msox::vml::C_CT_Shape>();
    e->set_type(u"#_x0000_t75");
    g.item->LoadVml(e.get());
  }
  ASSERT_EQ(g.item->GetShapeType(), 75);
  EXPECT_EQ(MakeShapetypeId(*g.item), u"_x0000_t75");
  EXPECT_EQ(MakeShapetypeRef(*g.item), u"#_x0000_t75");
  auto type = CreateFrameShapetype(*g.item);
  ASSERT_TRUE(type);
  EXPECT_EQ(type->get_id(), u"_x0000_t75");
  EXPECT_EQ(type->get_coordsize(), u"21600,21600");
  EXPECT_EQ(type->get_spt(), 75.0);
  EXPECT_EQ(type->get_path_attr(), u"m@4@5l@4@11@9@11@9@5xe");
  EXPECT_EQ(type->get_filled(), 0);
  EXPECT_EQ(type->get_stroked(), 0);
  EXPECT_EQ(type->get_preferrelative(), 1);
  ASSERT_EQ(type->count_formulas(), 1u);
  const auto* formulas = type->item_formulas(0);
  ASSERT_EQ(formulas->count_f(), 12u);
  EXPECT_EQ(formulas->item_f(0)->get_eqn(), u"if lineDrawn pixelLineWidth 0");
  // Formulas refer to each other by position from 0: "@10" is the result of the eleventh, and the
  // path's "@4" and "@5" work alike. Removing or moving one changes what the others mean.
  EXPECT_EQ(formulas->item_f(11)->get_eqn(), u"sum @10 21600 0");
  EXPECT_EQ(type->count_path(), 1u);
  EXPECT_EQ(type->count_lock(), 1u);
  EXPECT_EQ(type->count_stroke(), 1u);
  // Without a shape type: no o:spt, the rectangle's id.
  Geometry unset;
  auto plain = CreateFrameShapetype(*unset.item);
  EXPECT_FALSE(plain->get_spt());
  EXPECT_EQ(plain->get_id(), u"_x0000_t1");
}
