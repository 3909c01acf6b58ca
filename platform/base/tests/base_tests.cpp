/*
 * Checks rectangles, UTF conversion, number parsing, message formatting and resource lookup
 * against expected values written out in place. The broken UTF-8 and the C-style integer cases are
 * tables run through one loop. The rectangle test reuses one output variable, so each result has
 * to be checked before the next call overwrites it.
 */
#include <gtest/gtest.h>

#include "platform/base/Geometry.h"
#include "platform/base/Utf.h"

namespace {

using base::Point;
using base::Rect;

TEST(Rect, WindowsSemanticsOnEmptyAndReversedRectangles) {
  Rect r{10, 10, 20, 20};
  EXPECT_TRUE(r.Contains({10, 10}));
  EXPECT_FALSE(r.Contains({20, 15})) << "right edge is exclusive";
  EXPECT_FALSE(r.Contains({15, 20})) << "bottom edge is exclusive";

  Rect reversed{20, 20, 10, 10};
  EXPECT_TRUE(reversed.IsEmpty());
  EXPECT_FALSE(reversed.Contains({15, 15}));
  EXPECT_EQ(reversed.Width(), -10);
  EXPECT_EQ(reversed.Normalized(), r);

  // Starts with values of its own, so the check after the call proves that a failed Intersect
  // clears its output.
  Rect out{1, 2, 3, 4};
  EXPECT_FALSE(Rect::Intersect(out, r, Rect{20, 20, 30, 30})) << "touching edges share nothing";
  EXPECT_EQ(out, Rect{});
  // Takes the larger left and top and the smaller right and bottom: 15, 10, 20, 12.
  EXPECT_TRUE(Rect::Intersect(out, r, Rect{15, 5, 30, 12}));
  EXPECT_EQ(out, (Rect{15, 10, 20, 12}));
  // A reversed rectangle counts as empty, even though its normalized form is r itself.
  EXPECT_FALSE(Rect::Intersect(out, reversed, r));

  EXPECT_TRUE(Rect::Union(out, r, Rect{}));
  EXPECT_EQ(out, r) << "an empty operand is ignored";
  // Takes the smaller left and top and the larger right and bottom: 0, 10, 20, 30.
  EXPECT_TRUE(Rect::Union(out, r, Rect{0, 15, 5, 30}));
  EXPECT_EQ(out, (Rect{0, 10, 20, 30}));
  EXPECT_FALSE(Rect::Union(out, Rect{}, reversed));

  Rect odd{-3, -3, 0, 0};
  // The sum -3 + 0 halved is -1 in integer division; rounding down would give -2.
  EXPECT_EQ(odd.CenterPoint(), (Point{-1, -1})) << "halves truncate toward zero";
}

TEST(Utf, SurrogatePairsSurviveAndBrokenInputIsReplaced) {
  std::u16string clef = u"a\U0001D11Eb";
  // Two letters and one surrogate pair: three code points in four units.
  ASSERT_EQ(clef.size(), 4u);
  std::string utf8 = base::Utf16ToUtf8(clef);
  EXPECT_EQ(utf8, "a\xF0\x9D\x84\x9E" "b");
  EXPECT_EQ(base::Utf8ToUtf16(utf8), clef);

  // The number of U+FFFD in each result pins how far the decoder moves on after an error: one byte
  // at a time.
  struct Case { std::string in; std::u16string out; };
  for (const auto& c : std::vector<Case>{
           {"\xC3", u"\xFFFD"},                         // truncated two-byte sequence
           {"\xC0\xAF", u"\xFFFD\xFFFD"},               // overlong
           {"\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},     // encoded surrogate
           {"\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},  // beyond U+10FFFF
           {"x\xFFy", u"x\xFFFDy"},
       }) {
    EXPECT_EQ(base::Utf8ToUtf16(c.in), c.out);
  }
  EXPECT_EQ(base::Utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD") << "lone surrogate";
}

TEST(Utf, CaseAndClassification) {
  EXPECT_EQ(base::ToUpper(u"straße é"), u"STRAßE É");
  EXPECT_EQ(base::ToLowerAscii(u"ÀBC"), u"Àbc");
  EXPECT_TRUE(base::EqualsNoCase(u"Ärger", u"äRGER"));
  EXPECT_TRUE(base::IsAlpha(u'ж'));
  EXPECT_TRUE(base::IsPunct(u'!'));
  EXPECT_FALSE(base::IsAlpha(u'\xD800'));
}

TEST(Utf, CNumberConversions) {
  struct Case { std::u16string_view in; std::int32_t v; };
  // The lowest int32 is written as -2147483647 - 1 because 2147483648 does not fit an int and so
  // cannot be negated as one.
  for (const auto& c : {Case{u"  -12abc", -12}, Case{u"+7", 7}, Case{u"abc", 0}, Case{u"", 0},
                        Case{u"99999999999", 2147483647}, Case{u"-99999999999", -2147483647 - 1}}) {
    EXPECT_EQ(base::ParseIntC(c.in), c.v) << std::string(c.in.begin(), c.in.end());
  }
  EXPECT_FALSE(base::ParseIntStrict(u"12x"));
  EXPECT_FALSE(base::ParseIntStrict(u"3000000000"));
  EXPECT_EQ(base::ParseIntStrict(u" 42 "), 42);
  std::size_t used = 0;
  EXPECT_DOUBLE_EQ(base::ParseDoubleC(u" 1.5e2xyz", &used), 150.0);
  // One blank and the five characters of 1.5e2.
  EXPECT_EQ(used, 6u);
  EXPECT_DOUBLE_EQ(base::ParseDoubleC(u"nope", &used), 0.0);
  EXPECT_EQ(used, 0u);
}

TEST(Utf, MessageFormattingNeverInterpretsPrintfMarkers) {
  EXPECT_EQ(base::FormatMessage(u"Save changes to %1?", {u"talk.pptx"}), u"Save changes to talk.pptx?");
  // One argument only: %1 is filled, %2 keeps its marker, and %s and %n pass through as plain
  // text.
  EXPECT_EQ(base::FormatMessage(u"%s %n %1 %2 100%%", {u"a"}), u"%s %n a %2 100%");
  EXPECT_EQ(base::FormatFixed(2.5, 2), u"2.50");
}

}  // namespace

#include "platform/base/Resources.h"

namespace {

TEST(Resources, StringLookupAnswersAbsentForMissingIds) {
  EXPECT_EQ(base::LoadString(17101), std::u16string(u"VLPresent"));
  EXPECT_FALSE(base::LoadString(4000000000u));
  EXPECT_EQ(base::LoadStringOrEmpty(4000000000u), u"");
}

TEST(Resources, TableParsingSkipsMalformedLinesAndReportsThem) {
  std::string errors;
  auto t = base::StringTable::Parse("# comment\n1\tone\\ntwo\nx\tbad\n2\n1\tdup\n3\t\xC3\xA9t\xC3\xA9\r\n", &errors);
  EXPECT_EQ(t.Size(), 2u);
  EXPECT_EQ(t.Find(1), std::u16string(u"one\ntwo"));
  EXPECT_EQ(t.Find(3), std::u16string(u"été"));
  EXPECT_NE(errors.find("line 3"), std::string::npos);
  EXPECT_NE(errors.find("line 4"), std::string::npos);
  EXPECT_NE(errors.find("duplicate"), std::string::npos);
}

TEST(Resources, NamedResourcesByTypeAndName) {
  // Static, so the bytes stay valid after the test whether or not the registry copies them.
  static const std::byte bytes[] = {std::byte{1}, std::byte{2}};
  base::RegisterNamedResource("OOXML", "TEST", bytes);
  auto found = base::FindNamedResource("OOXML", "TEST");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->size(), 2u);
  // Names are matched with their case.
  EXPECT_FALSE(base::FindNamedResource("OOXML", "test"));
}

}  // namespace
