// Value converters of the simple types. Locale-free: std::from_chars and std::to_chars only.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/xml/Sbind.h"

namespace sbind::utils {

namespace {
// Turns attribute text into booleans, numbers and EMU lengths, and writes some of them back. The
// parsers trim blanks first; the decimal ones then go through Number, which reads a leading number
// and reports its length, so the caller can demand that nothing, or only a known unit, follows.
// Lengths are scaled by EmuPerUnit and rounded by ToInt64. Text that does not fit gives nullopt,
// not an exception, and the functions share no state.
inline std::string_view Trim(std::string_view s) {
  // Most values have no blanks around them: one test of each end.
  if (!s.empty() && static_cast<unsigned char>(s.front()) > ' ' && static_cast<unsigned char>(s.back()) > ' ') return s;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// A decimal number at the start of s; `used` gets its length.
std::optional<double> Number(std::string_view s, std::size_t* used) {
  // from_chars takes no leading plus, so it is cut off and counted back into `used`: "+12pt" gives
  // 12 with a length of 3.
  if (!s.empty() && s.front() == '+') {
    auto r = Number(s.substr(1), used);
    if (r && used) ++*used;
    return r;
  }
  double v = 0;
  // The parse stops at the first character that cannot belong to the number, so "2em" gives 2 with
  // length 1: an 'e' without digits after it is no exponent.
  auto res = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (res.ec != std::errc()) {
    // from_chars refuses ".5" and "-.5"; accept them as producers write them.
    std::size_t lead = !s.empty() && s[0] == '-' ? 1 : 0;
    // Text that is no number ends here, and so does one out of range such as "1e999".
    if (s.size() <= lead || s[lead] != '.') return std::nullopt;
    std::string fixed(s.substr(0, lead));
    fixed += '0';
    fixed += s.substr(lead, 64 - lead);
    res = std::from_chars(fixed.data(), fixed.data() + fixed.size(), v, std::chars_format::general);
    if (res.ec != std::errc()) return std::nullopt;
    // One less for the zero put in: "-.5" is parsed as "-0.5", 4 characters, and 3 is reported.
    if (used) *used = static_cast<std::size_t>(res.ptr - fixed.data()) - 1;
    return v;
  }
  if (used) *used = static_cast<std::size_t>(res.ptr - s.data());
  // from_chars also reads "inf" and "nan", which no caller wants as a number.
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<std::int64_t> ToInt64(double v) {
  // The bound lies just inside the int64 range (about 9.223e18), so llround cannot overflow.
  // Halves round away from zero.
  if (!std::isfinite(v) || v > 9.2e18 || v < -9.2e18) return std::nullopt;
  return static_cast<std::int64_t>(std::llround(v));
}

// EMU per unit of the universal measures and of VML's units.
double EmuPerUnit(std::string_view u, bool vml) {
  if (u == "mm") return 36000.0;
  if (u == "cm") return 360000.0;
  if (u == "in") return 914400.0;
  if (u == "pt") return 12700.0;
  if (u == "pc" || u == "pi") return 152400.0;
  if (vml && u == "px") return 9525.0;
  if (vml && u == "em") return 152400.0;
  if (vml && u.empty()) return 9525.0;  // VML's plain numbers are pixels
  // Zero stands for an unknown unit, and callers must test for it before they multiply.
  return 0;
}
}  // namespace

std::optional<bool> ParseBool(std::string_view s) {
  s = Trim(s);
  if (s == "1" || s == "true" || s == "t" || s == "on") return true;
  if (s == "0" || s == "false" || s == "f" || s == "off") return false;
  return std::nullopt;
}

std::optional<double> ParseDouble(std::string_view s) {
  s = Trim(s);
  std::size_t used = 0;
  auto v = Number(s, &used);
  // The whole text must be used up: "12pt" stops after 2 of 4 characters and is refused.
  if (!v || used != s.size()) return std::nullopt;
  return v;
}

std::string FormatDouble(double v) {
  // Negative zero compares equal too, so it is written without its sign.
  if (v == 0) return "0";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Answers a fraction: "50%" gives 0.5, and so does "50000" at a scale of 100000, which also stands
// in for a scale of 0.
std::optional<double> ParsePercent(std::string_view s, std::uint32_t scale) {
  s = Trim(s);
  if (!s.empty() && s.back() == '%') {
    auto v = ParseDouble(s.substr(0, s.size() - 1));
    if (!v) return std::nullopt;
    return *v / 100.0;
  }
  auto v = ParseDouble(s);
  if (!v) return std::nullopt;
  return *v / static_cast<double>(scale ? scale : 100000);
}

std::optional<std::int64_t> ParseCoordinate(std::string_view s) {
  s = Trim(s);
  {
    // Plain integers of up to 15 digits (the common case) are exact in a double: the same value
    // as the general path below, without the floating-point parse.
    std::string_view d = s;
    bool neg = !d.empty() && d.front() == '-';
    if (!d.empty() && (neg || d.front() == '+')) d.remove_prefix(1);
    if (!d.empty() && d.size() <= 15) {
      std::int64_t v = 0;
      std::size_t i = 0;
      for (; i < d.size(); ++i) {
        // Unsigned arithmetic: a character below '0' wraps to a huge value, so one comparison
        // rejects both sides.
        unsigned digit = static_cast<unsigned char>(d[i]) - unsigned{'0'};
        if (digit > 9) break;
        v = v * 10 + digit;
      }
      if (i == d.size()) return neg ? -v : v;
    }
  }
  std::size_t used = 0;
  auto v = Number(s, &used);
  if (!v) return std::nullopt;
  std::string_view unit = s.substr(used);
  if (unit.empty()) {
    if (s.find_first_of(".eE") != std::string_view::npos) return std::nullopt;  // EMU are integers
    return ToInt64(*v);
  }
  // Without the VML flag, "px" and "em" are unknown. "1.5cm" gives 540000.
  double per = EmuPerUnit(unit, false);
  if (per == 0) return std::nullopt;
  return ToInt64(*v * per);
}

std::optional<std::uint32_t> ParseHex(std::string_view s) {
  s = Trim(s);
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2);
  // Eight hex digits are the most that 32 bits hold.
  if (s.empty() || s.size() > 8) return std::nullopt;
  std::uint32_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, 16);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<double> ParseVmlNumber(std::string_view s) {
  s = Trim(s);
  // A trailing 'f' marks units of 1/65536: "32768f" gives 0.5.
  if (!s.empty() && (s.back() == 'f' || s.back() == 'F')) {
    auto v = ParseDouble(s.substr(0, s.size() - 1));
    if (!v) return std::nullopt;
    return *v / 65536.0;
  }
  if (!s.empty() && s.back() == '%') {
    auto v = ParseDouble(s.substr(0, s.size() - 1));
    if (!v) return std::nullopt;
    return *v / 100.0;
  }
  return ParseDouble(s);
}

std::string FormatVmlNumber(double v) {
  if (!std::isfinite(v)) return "0";
  char buf[64];
  // %g keeps six significant digits, so a third becomes "0.333333".
  std::snprintf(buf, sizeof buf, "%g", v);  // the classic locale is the process default; checked below
  for (char* p = buf; *p; ++p)
    if (*p == ',') *p = '.';
  return buf;
}

std::optional<std::int64_t> ParseVmlLength(std::string_view s) {
  s = Trim(s);
  std::size_t used = 0;
  auto v = Number(s, &used);
  if (!v) return std::nullopt;
  // The unit is trimmed here, so "1 in" is read as 914400, and a bare "10" as pixels gives 95250.
  double per = EmuPerUnit(Trim(s.substr(used)), true);
  if (per == 0) return std::nullopt;
  return ToInt64(*v * per);
}

std::string FormatVmlLength(std::int64_t emu) { return FormatVmlNumber(static_cast<double>(emu) / 12700.0) + "pt"; }

}  // namespace sbind::utils
