#pragma once
// UTF-8 / UTF-16 conversion (broken sequences become U+FFFD), classification and case mapping of
// UTF-16 units, locale-free number conversions with C semantics, and checked message formatting.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
/// Latin-1 (each byte one code point), for the ASCII literals of the program.
std::u16string Latin1ToUtf16(std::string_view bytes);

/// Classification of one UTF-16 unit (a lone surrogate is none of these).
bool IsAlpha(char16_t c);
bool IsUpper(char16_t c);
bool IsLower(char16_t c);
bool IsSpace(char16_t c);
bool IsPunct(char16_t c);
bool IsDigit(char16_t c);
char16_t ToUpper(char16_t c);
char16_t ToLower(char16_t c);
std::u16string ToUpper(std::u16string_view s);
std::u16string ToLower(std::u16string_view s);
/// Lower-casing of ASCII letters only (the "C" locale).
std::u16string ToLowerAscii(std::u16string_view s);
std::string ToLowerAscii(std::string_view s);
/// Ordinal comparison ignoring case (simple case folding of each unit).
int CompareNoCase(std::u16string_view a, std::u16string_view b);
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
bool EqualsNoCaseAscii(std::string_view a, std::string_view b);

/// atoi semantics: leading blanks and a sign, digits up to the first non-digit, 0 without digits;
/// the value is clamped to the 32-bit range instead of overflowing.
std::int32_t ParseIntC(std::u16string_view s);
std::int32_t ParseIntC(std::string_view s);
/// Strict integer parse: the whole text (after leading and trailing blanks) must be a number in range.
std::optional<std::int32_t> ParseIntStrict(std::u16string_view s);
/// strtod in the "C" locale: leading white space, longest numeric prefix, 0 when there is none.
double ParseDoubleC(std::u16string_view s, std::size_t* used = nullptr);
double ParseDoubleC(std::string_view s, std::size_t* used = nullptr);

/// Formats a message with numbered inserts "%1" ... "%9" (and "%%" for a percent sign). A missing
/// argument leaves its marker as it stands; the text is never used as a printf format.
std::u16string FormatMessage(std::u16string_view pattern, const std::vector<std::u16string>& args);
/// printf-like for the few fixed patterns the program builds itself ("%d", "%.2f", "%.2d:%.2d").
std::u16string FormatInt(long long v);
std::u16string FormatFixed(double v, int decimals);

}  // namespace base
