#include "platform/textsvc/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <string>

#include "platform/base/Utf.h"

namespace textsvc {

namespace {

// 0x80-0x9F of code page 1252; the rest of its upper half is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// The upper halves of the Mac code pages glibc has no converter for.
constexpr char16_t kMacGreek[128] = {
    0x00C4, 0x00B9, 0x00B2, 0x00C9, 0x00B3, 0x00D6, 0x00DC, 0x0385, 0x00E0, 0x00E2,
    0x00E4, 0x0384, 0x00A8, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00A3, 0x2122,
    0x00EE, 0x00EF, 0x2022, 0x00BD, 0x2030, 0x00F4, 0x00F6, 0x00A6, 0x20AC, 0x00F9,
    0x00FB, 0x00FC, 0x2020, 0x0393, 0x0394, 0x0398, 0x039B, 0x039E, 0x03A0, 0x00DF,
    0x00AE, 0x00A9, 0x03A3, 0x03AA, 0x00A7, 0x2260, 0x00B0, 0x00B7, 0x0391, 0x00B1,
    0x2264, 0x2265, 0x00A5, 0x0392, 0x0395, 0x0396, 0x0397, 0x0399, 0x039A, 0x039C,
    0x03A6, 0x03AB, 0x03A8, 0x03A9, 0x03AC, 0x039D, 0x00AC, 0x039F, 0x03A1, 0x2248,
    0x03A4, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x03A5, 0x03A7, 0x0386, 0x0388, 0x0153,
    0x2013, 0x2015, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x0389, 0x038A, 0x038C,
    0x038E, 0x03AD, 0x03AE, 0x03AF, 0x03CC, 0x038F, 0x03CD, 0x03B1, 0x03B2, 0x03C8,
    0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03BE, 0x03BA, 0x03BB, 0x03BC,
    0x03BD, 0x03BF, 0x03C0, 0x03CE, 0x03C1, 0x03C3, 0x03C4, 0x03B8, 0x03C9, 0x03C2,
    0x03C7, 0x03C5, 0x03B6, 0x03CA, 0x03CB, 0x0390, 0x03B0, 0x00AD,
};
constexpr char16_t kMacTurkish[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2,
    0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC,
    0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9,
    0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1,
    0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248,
    0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178,
    0x011E, 0x011F, 0x0130, 0x0131, 0x015E, 0x015F, 0x2021, 0x00B7, 0x201A, 0x201E,
    0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC,
    0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0xF8A0, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};
constexpr char16_t kMacArabic[128] = {
    0x00C4, 0x00A0, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2,
    0x00E4, 0x06BA, 0x00AB, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x2026,
    0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00BB, 0x00F4, 0x00F6, 0x00F7, 0x00FA, 0x00F9,
    0x00FB, 0x00FC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x066A, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x060C, 0x002D, 0x002E, 0x002F, 0x0660, 0x0661,
    0x0662, 0x0663, 0x0664, 0x0665, 0x0666, 0x0667, 0x0668, 0x0669, 0x003A, 0x061B,
    0x003C, 0x003D, 0x003E, 0x061F, 0x274A, 0x0621, 0x0622, 0x0623, 0x0624, 0x0625,
    0x0626, 0x0627, 0x0628, 0x0629, 0x062A, 0x062B, 0x062C, 0x062D, 0x062E, 0x062F,
    0x0630, 0x0631, 0x0632, 0x0633, 0x0634, 0x0635, 0x0636, 0x0637, 0x0638, 0x0639,
    0x063A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0640, 0x0641, 0x0642, 0x0643,
    0x0644, 0x0645, 0x0646, 0x0647, 0x0648, 0x0649, 0x064A, 0x064B, 0x064C, 0x064D,
    0x064E, 0x064F, 0x0650, 0x0651, 0x0652, 0x067E, 0x0679, 0x0686, 0x06D5, 0x06A4,
    0x06AF, 0x0688, 0x0691, 0x007B, 0x007C, 0x007D, 0x0698, 0x06D2,
};

// Mac Hebrew: the accented Latin letters of Mac Roman below 0xA0, right-to-left copies of the ASCII
// punctuation and digits from 0xA0, the letters from 0xE0; what is left has no character here.
char16_t MacHebrew(unsigned char b) {
  static constexpr char16_t kLow[32] = {0x00C4, 0xFB1F, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,
                                        0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,
                                        0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
                                        0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC};
  if (b < 0x80) return b;
  if (b < 0xA0) return kLow[b - 0x80];
  if (b < 0xC0) return static_cast<char16_t>(b - 0x80);
  if (b >= 0xE0 && b <= 0xFA) return static_cast<char16_t>(0x05D0 + (b - 0xE0));
  return 0xFFFD;
}

void DecodeTable(const char16_t (&high)[128], std::string_view bytes, std::u16string& out) {
  for (unsigned char b : bytes) out.push_back(b < 0x80 ? char16_t(b) : high[b - 0x80]);
}

void DecodeCp1252(std::string_view bytes, std::u16string& out) {
  for (unsigned char b : bytes) out.push_back(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b));
}

// The glibc name of a code page's converter. The Mac code pages of the East-Asian scripts and of
// Thai differ from the Windows ones by a few characters only; those converters read them, with
// ASCII as itself (the standard Shift JIS converter reads 0x5C and 0x7E as yen and overline, and
// text written as ASCII would not read back).
std::string IconvName(int cp) {
  switch (cp) {
    case 10000: return "MACINTOSH";
    case 10001: return "CP932";
    case 10002: return "CP950";
    case 10003: return "CP949";
    case 10007: return "MACCYRILLIC";
    case 10008: return "CP936";
    case 10017: return "MACUKRAINIAN";
    case 10021: return "CP874";
    case 10029: return "MAC-CENTRALEUROPE";
    case 10079: return "MAC-IS";
    case 20127: return "ASCII";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 28591: case 28592: case 28593: case 28594: case 28595: case 28596: case 28597: case 28598:
    case 28599: case 28605:
      return "ISO-8859-" + std::to_string(cp == 28605 ? 15 : cp - 28590);
    default:
      // The Windows and DOS code pages: CP874, CP932, CP1250 ... CP437, CP850, CP866.
      if (cp > 0 && cp < 10000) return "CP" + std::to_string(cp);
      return {};
  }
}

// One converter per code page, opened on first use. iconv descriptors are not shared between
// threads at the same time, hence the lock around each use.
constexpr std::size_t kMaxConverters = 256;

struct Converters {
  std::mutex lock;
  std::map<int, iconv_t> open;
};

Converters& converters() {
  static Converters* c = new Converters;  // lives until exit; descriptors are cheap
  return *c;
}

// Appends what the converter produced into buffer[0, produced) as UTF-16LE.
void TakeUtf16(const std::string& buffer, std::size_t produced, std::u16string& out) {
  for (std::size_t i = 0; i + 1 < produced; i += 2)
    out.push_back(static_cast<char16_t>(static_cast<unsigned char>(buffer[i]) |
                                        (static_cast<unsigned char>(buffer[i + 1]) << 8)));
}

bool DecodeIconv(int cp, std::string_view bytes, std::u16string& out) {
  Converters& cs = converters();
  std::lock_guard<std::mutex> guard(cs.lock);
  auto it = cs.open.find(cp);
  if (it == cs.open.end()) {
    if (cs.open.size() >= kMaxConverters) return false;  // a file naming every number there is
    std::string name = IconvName(cp);
    iconv_t cd = name.empty() ? reinterpret_cast<iconv_t>(-1) : iconv_open("UTF-16LE", name.c_str());
    it = cs.open.emplace(cp, cd).first;
  }
  iconv_t cd = it->second;
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  std::string buffer(bytes.size() * 4 + 16, '\0');
  // Converters that wait for combining marks after a base character (1255, 1258) hold the last
  // character back until they are flushed: at the end of the run and before a broken byte.
  auto flush = [&] {
    char* outPtr = buffer.data();
    std::size_t outLeft = buffer.size();
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    TakeUtf16(buffer, buffer.size() - outLeft, out);
  };
  while (inLeft > 0) {
    char* outPtr = buffer.data();
    std::size_t outLeft = buffer.size();
    std::size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    TakeUtf16(buffer, buffer.size() - outLeft, out);
    if (r == static_cast<std::size_t>(-1)) {
      if (errno == E2BIG) continue;
      // A broken or cut sequence: one replacement character, then go on after the byte.
      flush();
      out.push_back(0xFFFD);
      ++in;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  flush();
  return true;
}

}  // namespace

int CodePageOfCharset(int charset) {
  switch (charset) {
    case 0: return 1252;
    case 2: return kCodePageSymbol;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    // The Mac character sets.
    case 77: return 10000;   // Roman
    case 78: return 10001;   // Japanese
    case 79: return 10003;   // Korean
    case 80: return 10008;   // simplified Chinese
    case 81: return 10002;   // traditional Chinese
    case 83: return 10005;   // Hebrew
    case 84: return 10004;   // Arabic
    case 85: return 10006;   // Greek
    case 86: return 10081;   // Turkish
    case 87: return 10021;   // Thai
    case 88: return 10029;   // Central European
    case 89: return 10007;   // Cyrillic
    default: return 0;
  }
}

void DecodeBytes(int codePage, std::string_view bytes, std::u16string& out) {
  if (bytes.empty()) return;
  if (codePage == kCodePageSymbol) {
    for (unsigned char b : bytes) out.push_back(b);
    return;
  }
  if (codePage == kCodePageUtf8) {
    out += base::Utf8ToUtf16(bytes);
    return;
  }
  switch (codePage) {
    case 10004: DecodeTable(kMacArabic, bytes, out); return;
    case 10005:
      for (unsigned char b : bytes) out.push_back(MacHebrew(b));
      return;
    case 10006: DecodeTable(kMacGreek, bytes, out); return;
    case 10081: DecodeTable(kMacTurkish, bytes, out); return;
    default: break;
  }
  if (codePage != 1252 && codePage != 0) {
    if (DecodeIconv(codePage, bytes, out)) return;
  }
  DecodeCp1252(bytes, out);
}

std::optional<unsigned char> EncodeCp1252(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == c && c != 0xFFFD) return static_cast<unsigned char>(0x80 + i);
  return std::nullopt;
}

}  // namespace textsvc
