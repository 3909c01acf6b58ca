// Text bytes of the ANSI records, decoded by the character set of the font they are drawn with:
// the Windows code pages through iconv, the Symbol font's own encoding by a table.
#include <iconv.h>

#include <array>
#include <cstring>
#include <mutex>

#include "platform/gfx/emf/Player.h"

namespace gfx::emf::detail {

namespace {

// Character sets of the font records.
constexpr int kSymbol = 2, kShiftJis = 128, kHangul = 129, kGb2312 = 134, kBig5 = 136, kJohab = 130, kGreek = 161,
              kTurkish = 162, kVietnamese = 163, kHebrew = 177, kArabic = 178, kBaltic = 186, kRussian = 204,
              kThai = 222, kEastEurope = 238, kOem = 255, kMac = 77;

const char* CodePage(int charSet) {
  switch (charSet) {
    case kShiftJis: return "CP932";
    case kHangul: return "CP949";
    case kJohab: return "JOHAB";
    case kGb2312: return "CP936";
    case kBig5: return "CP950";
    case kGreek: return "CP1253";
    case kTurkish: return "CP1254";
    case kVietnamese: return "CP1258";
    case kHebrew: return "CP1255";
    case kArabic: return "CP1256";
    case kBaltic: return "CP1257";
    case kRussian: return "CP1251";
    case kThai: return "CP874";
    case kEastEurope: return "CP1250";
    case kOem: return "CP437";
    case kMac: return "MACINTOSH";
    default: return nullptr;  // ANSI, default and the rest: Windows-1252
  }
}

bool LeadByte(int charSet, std::uint8_t b) {
  switch (charSet) {
    case kShiftJis: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case kHangul: case kGb2312: case kBig5: case kJohab: return b >= 0x81 && b <= 0xFE;
    default: return false;
  }
}

// The Symbol font's encoding, 0x20 to 0xFF (0 where it has no character).
constexpr char16_t kSymbolTable[224] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B, 0x002C, 0x2212,
    0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399,
    0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F, 0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9,
    0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F, 0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5,
    0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3,
    0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0,
    // 0x80 - 0x9F: nothing
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191,
    0x2192, 0x2193, 0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261, 0x2248,
    0x2026, 0x23D0, 0x23AF, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283,
    0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209, 0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5,
    0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3, 0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211,
    0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA, 0,      0x232A, 0x222B, 0x2320,
    0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0,
};

// Decodes one character's bytes through iconv; 0xFFFD when the code page has none for them.
char16_t Convert(iconv_t cd, const std::uint8_t* in, std::size_t n) {
  char inBuf[4];
  std::memcpy(inBuf, in, n);
  char16_t out[4] = {};
  char* ip = inBuf;
  char* op = reinterpret_cast<char*>(out);
  std::size_t inLeft = n, outLeft = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &inLeft, &op, &outLeft) == static_cast<std::size_t>(-1) || outLeft == sizeof out) return 0xFFFD;
  return out[0];
}

// Single-byte code pages, each decoded once into a table.
const std::array<char16_t, 256>* SingleByteTable(int charSet) {
  static std::mutex mutex;
  static std::array<std::array<char16_t, 256>, 256> tables;
  static std::array<int, 256> state{};  // 0 not built, 1 built, 2 not available
  const char* page = CodePage(charSet);
  if (!page || LeadByte(charSet, 0x81)) return nullptr;
  std::lock_guard lock(mutex);
  const std::size_t k = std::size_t(charSet & 0xFF);
  if (state[k] == 0) {
    iconv_t cd = iconv_open("UTF-16LE", page);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
      state[k] = 2;
    } else {
      for (int b = 0; b < 256; ++b) {
        const std::uint8_t byte = std::uint8_t(b);
        tables[k][std::size_t(b)] = b < 0x80 ? char16_t(b) : Convert(cd, &byte, 1);
      }
      iconv_close(cd);
      state[k] = 1;
    }
  }
  return state[k] == 1 ? &tables[k] : nullptr;
}

}  // namespace

char16_t SymbolChar(char16_t c) {
  // The Symbol font's characters also come as U+F020..U+F0FF.
  const char16_t b = c >= 0xF020 && c <= 0xF0FF ? char16_t(c - 0xF000) : c;
  if (b < 0x20 || b > 0xFF) return c;
  const char16_t u = kSymbolTable[b - 0x20];
  return u ? u : c;
}

std::u16string AnsiText(const ByteView& d, std::size_t at, std::size_t count, const LogFont& font, std::vector<int>* dx) {
  if (font.faceName == u"Symbol") {
    // The bytes themselves: drawing maps the Symbol font's codes (see SymbolChar).
    std::u16string s;
    s.reserve(count);
    for (std::size_t i = 0; i < count; ++i) s.push_back(d.U8(at + i));
    return s;
  }
  if (font.charSet == kSymbol) return AnsiText(d, at, count);  // other symbol fonts keep their codes
  if (const auto* table = SingleByteTable(font.charSet)) {
    std::u16string s;
    s.reserve(count);
    for (std::size_t i = 0; i < count; ++i) s.push_back((*table)[d.U8(at + i)]);
    return s;
  }
  const char* page = CodePage(font.charSet);
  iconv_t cd = page && LeadByte(font.charSet, 0x81) ? iconv_open("UTF-16LE", page) : reinterpret_cast<iconv_t>(-1);
  if (cd == reinterpret_cast<iconv_t>(-1)) return AnsiText(d, at, count);
  // Double-byte code pages: a lead byte and the next make one character, whose advance is the sum
  // of the two bytes' entries.
  std::u16string s;
  std::vector<int> merged;
  for (std::size_t i = 0; i < count;) {
    std::uint8_t bytes[2] = {d.U8(at + i), 0};
    std::size_t n = 1;
    if (LeadByte(font.charSet, bytes[0]) && i + 1 < count) bytes[1] = d.U8(at + i + 1), n = 2;
    s.push_back(bytes[0] < 0x80 ? char16_t(bytes[0]) : Convert(cd, bytes, n));
    if (dx && dx->size() >= count) merged.push_back((*dx)[i] + (n == 2 ? (*dx)[i + 1] : 0));
    i += n;
  }
  iconv_close(cd);
  if (dx && dx->size() >= count) *dx = std::move(merged);
  return s;
}

}  // namespace gfx::emf::detail
