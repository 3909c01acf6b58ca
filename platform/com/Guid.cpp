/*
 * Parses, formats and generates GUIDs. Both ParseGuid overloads share one template that takes the
 * braced text FormatGuid writes, in either letter case.
 */
#include "platform/com/Guid.h"

#include <cstdio>
#include <random>

namespace com {
namespace {

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

template <typename Char>
std::optional<GUID> Parse(std::basic_string_view<Char> s) {
  // 32 digits, 4 hyphens and 2 braces make 38 characters. Checking the size first keeps the fixed
  // positions below in range.
  if (s.size() != 38 || s[0] != '{' || s[37] != '}' || s[9] != '-' || s[14] != '-' || s[19] != '-' ||
      s[24] != '-')
    return std::nullopt;
  bool ok = true;
  // A bad digit counts as 0 and clears ok, so one check after all the fields is enough.
  auto field = [&](std::size_t from, std::size_t count) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < count; ++i) {
      int h = HexValue(static_cast<char16_t>(s[from + i]));
      if (h < 0) ok = false;
      v = (v << 4) | static_cast<std::uint32_t>(h < 0 ? 0 : h);
    }
    return v;
  };
  GUID g;
  g.Data1 = field(1, 8);
  g.Data2 = static_cast<std::uint16_t>(field(10, 4));
  g.Data3 = static_cast<std::uint16_t>(field(15, 4));
  g.Data4[0] = static_cast<std::uint8_t>(field(20, 2));
  g.Data4[1] = static_cast<std::uint8_t>(field(22, 2));
  // The last group starts at 25, after the hyphen at 24; i = 5 reads positions 35 and 36.
  for (std::size_t i = 0; i < 6; ++i) g.Data4[2 + i] = static_cast<std::uint8_t>(field(25 + 2 * i, 2));
  if (!ok) return std::nullopt;
  return g;
}

}  // namespace

std::optional<GUID> ParseGuid(std::string_view text) { return Parse(text); }
std::optional<GUID> ParseGuid(std::u16string_view text) { return Parse(text); }

std::string FormatGuid(const GUID& g) {
  // The text takes 38 characters and a terminating null, 39 of the 40.
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return buf;
}

std::u16string FormatGuidU16(const GUID& id) {
  std::string narrow = FormatGuid(id);
  return std::u16string(narrow.begin(), narrow.end());
}

GUID NewGuid() {
  // One engine per thread, so no lock is needed.
  static thread_local std::mt19937_64 engine{std::random_device{}()};
  std::uint64_t a = engine(), b = engine();
  GUID g;
  g.Data1 = static_cast<std::uint32_t>(a >> 32);
  g.Data2 = static_cast<std::uint16_t>(a >> 16);
  // Puts version 4 (random) into the top four bits: 0xABCD becomes 0x4BCD.
  g.Data3 = static_cast<std::uint16_t>((a & 0x0FFF) | 0x4000);
  for (int i = 0; i < 8; ++i) g.Data4[i] = static_cast<std::uint8_t>(b >> (56 - 8 * i));
  // Sets the top two bits to the standard variant, 10: 0xFF becomes 0xBF.
  g.Data4[0] = static_cast<std::uint8_t>((g.Data4[0] & 0x3F) | 0x80);
  return g;
}

}  // namespace com
