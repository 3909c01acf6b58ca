#pragma once
// Lengths as the user types and reads them: a number with an optional unit name, and a number
// written with its unit name.
#include <string>
#include <string_view>

namespace VLComDlgUtils {

/// Reads a number with an optional unit name after it ("5", "5 cm", "2.5in", "12 pt", "1,5 cm") and
/// answers points. Known units: "cm", "mm", "in" (also "\"" and "inch"), "pt"; without one the number
/// is in `defaultUnit` (one of those names; empty or unknown means points). An empty, unreadable or
/// not finite text answers 0.
double ParseNumber(std::u16string_view text, std::u16string_view defaultUnit);

/// The value with at most two decimals (no trailing zeros), a space and the unit name, e.g. "4.5 cm".
std::u16string FormatOutput(double value, std::u16string_view unitName);

}  // namespace VLComDlgUtils
