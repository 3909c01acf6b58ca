/*
 * Turns length text into points, and numbers into short text. ParseNumber trims the text, reads a
 * number and scales it by the unit that follows, or by the default unit when none was typed; text
 * it cannot use gives 0. FormatOutput converts nothing: it appends the unit name to the value as
 * given.
 */
#include "platform/framework/ComDlgUtils.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

namespace VLComDlgUtils {
namespace {

std::optional<double> PointsPer(std::string unit) {
  for (char& c : unit) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (unit.empty() || unit == "pt" || unit == "pts" || unit == "points") return 1.0;
  if (unit == "cm") return 72.0 / 2.54;
  if (unit == "mm") return 72.0 / 25.4;
  if (unit == "in" || unit == "\"" || unit == "inch" || unit == "inches") return 72.0;
  return std::nullopt;
}

std::string Narrow(std::u16string_view text) {
  std::string out;
  // A character outside ASCII becomes one that matches no digit or unit, so "5 µm" ends as an
  // unknown unit.
  for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '\x7f');
  return out;
}

std::string Trim(std::string s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

}  // namespace

double ParseNumber(std::u16string_view text, std::u16string_view defaultUnit) {
  std::string s = Trim(Narrow(text));
  if (s.empty()) return 0.0;
  // A decimal comma reads as a point (there is no grouping in a length).
  for (char& c : s)
    if (c == ',') c = '.';
  double value = 0.0;
  const char* begin = s.data();
  // from_chars accepts a leading minus but not a plus.
  if (*begin == '+') ++begin;
  const auto [end, ec] = std::from_chars(begin, s.data() + s.size(), value);
  if (ec != std::errc() || !std::isfinite(value)) return 0.0;
  const char* const stop = s.data() + s.size();
  // "2,54 cm" leaves "cm" here and gives 2.54 * 72 / 2.54 = 72 points.
  const std::string unit = Trim(std::string(end, stop));
  std::optional<double> factor = unit.empty() ? PointsPer(Trim(Narrow(defaultUnit))) : PointsPer(unit);
  // An unknown default unit counts as points, while an unknown typed unit gives 0.
  if (unit.empty() && !factor) factor = 1.0;
  if (!factor) return 0.0;
  const double points = value * *factor;
  return std::isfinite(points) ? points : 0.0;
}

std::u16string FormatOutput(double value, std::u16string_view unitName) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", std::round(value * 100.0) / 100.0);
  std::string s = buffer;
  // "12.50" becomes "12.5" and "3.00" becomes "3".
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  // A small negative such as -0.001 rounds to "-0.00" and arrives here as "-0".
  if (s == "-0") s = "0";
  std::u16string out(s.begin(), s.end());
  if (!unitName.empty()) {
    out += u' ';
    out += unitName;
  }
  return out;
}

}  // namespace VLComDlgUtils
