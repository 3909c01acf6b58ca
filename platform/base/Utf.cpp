/*
 * Converts between UTF-8, UTF-16 and Latin-1, maps and compares case unit by unit, and turns text
 * into numbers and back without consulting the locale. The functions keep no state between calls,
 * so they need no order. Character classes and case folding come from QChar, while digits and the
 * ASCII variants are tested by range. The C-style number parsers rest on two templates, one for
 * integers and one for doubles, which serve both the 8-bit and the 16-bit overloads.
 */
#include "platform/base/Utf.h"

#include <QChar>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace base {

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
  // True when byte i + k exists and has the form 10xxxxxx. The bounds test comes first, so a
  // sequence cut off by the end of the input is not read past it.
  auto cont = [&](std::size_t k) { return i + k < n && (p[i + k] & 0xC0) == 0x80; };
  while (i < n) {
    unsigned c = p[i];
    char32_t cp;
    std::size_t len;
    if (c < 0x80) {
      cp = c; len = 1;
    } else if (c >= 0xC2 && c <= 0xDF && cont(1)) {
      cp = ((c & 0x1F) << 6) | (p[i + 1] & 0x3F); len = 2;
    } else if (c >= 0xE0 && c <= 0xEF && cont(1) && cont(2)) {
      cp = ((c & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F); len = 3;
      // Refuses overlong forms and encoded surrogates. Only the lead byte is consumed; the
      // continuation bytes then fail one by one, so ED A0 80 gives three U+FFFD.
      if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) { out.push_back(u'\xFFFD'); i += 1; continue; }
    } else if (c >= 0xF0 && c <= 0xF4 && cont(1) && cont(2) && cont(3)) {
      cp = ((c & 0x07) << 18) | ((p[i + 1] & 0x3F) << 12) | ((p[i + 2] & 0x3F) << 6) | (p[i + 3] & 0x3F); len = 4;
      if (cp < 0x10000 || cp > 0x10FFFF) { out.push_back(u'\xFFFD'); i += 1; continue; }
    } else {
      out.push_back(u'\xFFFD');
      i += 1;
      continue;
    }
    if (cp >= 0x10000) {
      // A pair carries 20 bits: U+1D11E less 0x10000 is 0xD11E, which splits into D834 (0xD800 +
      // 0x34) and DD1E (0xDC00 + 0x11E).
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    // A high surrogate pairs only with a low one right after it; otherwise the following unit is
    // left for the next round and converted by itself.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;  // a lone surrogate
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::u16string Latin1ToUtf16(std::string_view bytes) {
  std::u16string out(bytes.size(), u'\0');
  // Without the cast a signed char would be sign-extended, and byte E9 would become U+FFE9 instead
  // of U+00E9.
  for (std::size_t i = 0; i < bytes.size(); ++i) out[i] = static_cast<unsigned char>(bytes[i]);
  return out;
}

bool IsAlpha(char16_t c) { return QChar(c).isLetter(); }
bool IsUpper(char16_t c) { return QChar(c).isUpper(); }
bool IsLower(char16_t c) { return QChar(c).isLower(); }
bool IsSpace(char16_t c) { return QChar(c).isSpace(); }
// Symbols count too, since QChar does not class '+' or '$' as punctuation.
bool IsPunct(char16_t c) { return QChar(c).isPunct() || QChar(c).isSymbol(); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// One unit in, one unit out: a letter whose capital form is longer, such as ß, stays as it is.
char16_t ToUpper(char16_t c) { return QChar(c).toUpper().unicode(); }
char16_t ToLower(char16_t c) { return QChar(c).toLower().unicode(); }

std::u16string ToUpper(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out) c = ToUpper(c);
  return out;
}
std::u16string ToLower(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out) c = ToLower(c);
  return out;
}
std::u16string ToLowerAscii(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return out;
}
std::string ToLowerAscii(std::string_view s) {
  std::string out(s);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// Folded units compare by value, not by the alphabet of a language. When one text is the beginning
// of the other, the shorter sorts first.
int CompareNoCase(std::u16string_view a, std::u16string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    char16_t x = QChar(a[i]).toCaseFolded().unicode();
    char16_t y = QChar(b[i]).toCaseFolded().unicode();
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}
bool EqualsNoCaseAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

namespace {

template <typename Char>
std::int32_t ParseIntImpl(std::basic_string_view<Char> s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\v' || s[i] == '\f'))
    ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  long long v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    v = v * 10 + (s[i] - '0');
    // The cap is 2^31, one above the largest int32, so that -2147483648 is still reached after the
    // sign is applied. Ten times the cap plus a digit fits easily in 64 bits, so v cannot overflow
    // however long the digits run.
    if (v > 0x80000000LL) v = 0x80000000LL;  // saturate; stays clamped below
  }
  if (neg) v = -v;
  v = std::clamp<long long>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(v);
}

template <typename Char>
double ParseDoubleImpl(std::basic_string_view<Char> s, std::size_t* used) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\v' || s[i] == '\f'))
    ++i;
  // from_chars reads char ranges only, so 16-bit text is narrowed first. The copy ends at the
  // first non-ASCII unit there, and after 400 characters at the latest.
  std::string ascii;
  for (std::size_t k = i; k < s.size() && k < i + 400; ++k) {
    auto c = s[k];
    if (c > 127) break;
    ascii.push_back(static_cast<char>(c));
  }
  const char* b = ascii.data();
  const char* e = b + ascii.size();
  const char* start = b;
  if (start != e && *start == '+') ++start;  // from_chars takes no plus sign
  double v = 0;
  auto r = std::from_chars(start, e, v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Keep the C behaviour of answering a huge value with the right sign.
    v = (*start == '-') ? -HUGE_VAL : HUGE_VAL;
  } else if (r.ec != std::errc()) {
    // No number was found: *used is 0 even if blanks were skipped, which lets a caller tell this
    // from a parsed zero.
    if (used) *used = 0;
    return 0.0;
  }
  // Counted from the start of s, so blanks and a plus sign are included: in " 1.5e2xyz" one blank
  // and five characters make 6.
  if (used) *used = i + static_cast<std::size_t>(r.ptr - b);
  return v;
}

}  // namespace

std::int32_t ParseIntC(std::u16string_view s) { return ParseIntImpl(s); }
std::int32_t ParseIntC(std::string_view s) { return ParseIntImpl(s); }

// Trims with IsSpace, so Unicode spaces at either end are accepted, whereas ParseIntC skips only
// six ASCII blanks.
std::optional<std::int32_t> ParseIntStrict(std::u16string_view s) {
  std::string ascii;
  std::size_t b = 0, e = s.size();
  while (b < e && IsSpace(s[b])) ++b;
  while (e > b && IsSpace(s[e - 1])) --e;
  for (std::size_t i = b; i < e; ++i) {
    if (s[i] > 127) return std::nullopt;
    ascii.push_back(static_cast<char>(s[i]));
  }
  if (ascii.empty()) return std::nullopt;
  const char* first = ascii.data();
  if (*first == '+') ++first;
  std::int32_t v = 0;
  auto r = std::from_chars(first, ascii.data() + ascii.size(), v);
  // Parsing must stop exactly at the end, which refuses "12x"; 3000000000 comes back as a range
  // error, and a lone "+" leaves nothing to parse.
  if (r.ec != std::errc() || r.ptr != ascii.data() + ascii.size()) return std::nullopt;
  return v;
}

double ParseDoubleC(std::u16string_view s, std::size_t* used) { return ParseDoubleImpl(s, used); }
double ParseDoubleC(std::string_view s, std::size_t* used) { return ParseDoubleImpl(s, used); }

// Works in one pass and does not scan inserted text again, so a "%1" inside an argument stays as
// it is. A marker has one digit: "%12" is insert 1 followed by a 2.
std::u16string FormatMessage(std::u16string_view pattern, const std::vector<std::u16string>& args) {
  std::u16string out;
  out.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char16_t c = pattern[i];
    if (c == u'%' && i + 1 < pattern.size()) {
      char16_t d = pattern[i + 1];
      if (d == u'%') {
        out.push_back(u'%');
        ++i;
        continue;
      }
      if (d >= u'1' && d <= u'9') {
        std::size_t index = static_cast<std::size_t>(d - u'1');
        // Without an argument for the digit, control drops to the push_back below, which copies
        // the percent sign; the digit follows as an ordinary character in the next round.
        if (index < args.size()) {
          out += args[index];
          ++i;
          continue;
        }
      }
    }
    out.push_back(c);
  }
  return out;
}

std::u16string FormatInt(long long v) {
  // A long long takes at most 20 characters with its sign, so the conversion cannot run out of
  // room and its error code needs no test.
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return Latin1ToUtf16(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

std::u16string FormatFixed(double v, int decimals) {
  // The largest double has 309 digits before the point; a sign, the point and at most 20 decimals
  // bring that to 331 characters.
  char buf[512];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, std::clamp(decimals, 0, 20));
  if (r.ec != std::errc()) return u"0";
  return Latin1ToUtf16(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

}  // namespace base
