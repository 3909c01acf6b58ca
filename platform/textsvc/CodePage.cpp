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

void DecodeCp1252(std::string_view bytes, std::u16string& out) {
  for (unsigned char b : bytes) out.push_back(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b));
}

const char* IconvName(int cp) {
  switch (cp) {
    case 874: return "CP874";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    default: return nullptr;
  }
}

// One converter per code page, opened on first use. iconv descriptors are not shared between
// threads at the same time, hence the lock around each use.
struct Converters {
  std::mutex lock;
  std::map<int, iconv_t> open;
};

Converters& converters() {
  static Converters* c = new Converters;  // lives until exit; descriptors are cheap
  return *c;
}

bool DecodeIconv(int cp, std::string_view bytes, std::u16string& out) {
  const char* name = IconvName(cp);
  if (!name) return false;
  Converters& cs = converters();
  std::lock_guard<std::mutex> guard(cs.lock);
  auto it = cs.open.find(cp);
  if (it == cs.open.end()) {
    iconv_t cd = iconv_open("UTF-16LE", name);
    it = cs.open.emplace(cp, cd).first;
  }
  iconv_t cd = it->second;
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  std::string buffer(bytes.size() * 4 + 16, '\0');
  while (inLeft > 0) {
    char* outPtr = buffer.data();
    std::size_t outLeft = buffer.size();
    std::size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    std::size_t produced = buffer.size() - outLeft;
    for (std::size_t i = 0; i + 1 < produced; i += 2)
      out.push_back(static_cast<char16_t>(static_cast<unsigned char>(buffer[i]) |
                                          (static_cast<unsigned char>(buffer[i + 1]) << 8)));
    if (r == static_cast<std::size_t>(-1)) {
      if (errno == E2BIG) continue;
      // A broken or cut sequence: one replacement character, then go on after the byte.
      out.push_back(0xFFFD);
      ++in;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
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
  if (codePage != 1252 && codePage != 0) {
    // ASCII needs no converter in any of these code pages unless a double-byte lead precedes it.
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
