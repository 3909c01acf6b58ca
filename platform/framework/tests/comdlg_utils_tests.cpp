/*
 * Checks that typed lengths are read into points and that values are written with their unit,
 * including a round trip from one to the other.
 */
#include <gtest/gtest.h>

#include "platform/framework/ComDlgUtils.h"

namespace {

TEST(ComDlgUtils, ParseNumberReadsANumberWithAnOptionalUnitAndAnswersPoints) {
  struct Case {
    const char16_t* text;
    const char16_t* unit;
    double points;
  };
  // A unit in the text wins over the default: "5cm" with default "in" is still 5 * 72 / 2.54 =
  // 141.732 points. A comma works as the decimal separator, so "1,5 cm" gives 42.52.
  const Case cases[] = {
      {u"5 cm", u"", 141.732}, {u"5", u"cm", 141.732}, {u"5cm", u"in", 141.732}, {u"1 in", u"", 72.0},
      {u"1\"", u"", 72.0},     {u"2", u"in", 144.0},   {u"12 pt", u"cm", 12.0},  {u"  36  ", u"", 36.0},
      {u"1,5 cm", u"", 42.52}, {u"25.4mm", u"", 72.0}, {u"-1 in", u"", -72.0},   {u"+3", u"", 3.0},
      // Nothing readable: 0.
      {u"", u"cm", 0.0},       {u"abc", u"", 0.0},     {u"5 furlongs", u"", 0.0}, {u"1e400", u"", 0.0},
  };
  for (const Case& c : cases) {
    // The texts are plain ASCII, so narrowing each character keeps them readable in a failure
    // message.
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    EXPECT_NEAR(VLComDlgUtils::ParseNumber(c.text, c.unit), c.points, 0.01);
  }
}

TEST(ComDlgUtils, FormatOutputWritesAtMostTwoDecimalsAndTheUnit) {
  EXPECT_EQ(VLComDlgUtils::FormatOutput(5.0, u"cm"), u"5 cm");
  EXPECT_EQ(VLComDlgUtils::FormatOutput(1.2345, u"in"), u"1.23 in");
  EXPECT_EQ(VLComDlgUtils::FormatOutput(2.5, u"cm"), u"2.5 cm");
  // At two decimals this rounds to zero, and the minus sign must go with it.
  EXPECT_EQ(VLComDlgUtils::FormatOutput(-0.001, u"cm"), u"0 cm");
  EXPECT_EQ(VLComDlgUtils::FormatOutput(3.0, u""), u"3");
  // What it writes reads back as the same length.
  EXPECT_NEAR(VLComDlgUtils::ParseNumber(VLComDlgUtils::FormatOutput(4.5, u"cm"), u""), 4.5 * 72 / 2.54, 1e-9);
}

}  // namespace
