/*
 * Packs raw bytes into UTF-16 units, low byte first, and unpacks them again, keeping the exact
 * byte count so that odd lengths survive.
 */
#include "platform/com/BStr.h"

#include <cstring>

namespace com {

BStr BStr::FromBytes(std::span<const std::byte> bytes) {
  BStr s;
  s.byteForm_ = true;
  s.byteLen_ = bytes.size();
  // Rounded up: 5 bytes take 3 units, and the high half of the last one stays zero.
  s.units_.assign((bytes.size() + 1) / 2, u'\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto b = static_cast<char16_t>(std::to_integer<unsigned>(bytes[i]));
    s.units_[i / 2] = static_cast<char16_t>(s.units_[i / 2] | (i % 2 ? (b << 8) : b));
  }
  return s;
}

BStr BStr::FromBytes(std::string_view bytes) {
  return FromBytes(std::span(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()));
}

std::vector<std::byte> BStr::Bytes() const {
  std::vector<std::byte> out(ByteLen());
  for (std::size_t i = 0; i < out.size(); ++i) {
    char16_t u = units_[i / 2];
    out[i] = static_cast<std::byte>(i % 2 ? (u >> 8) : (u & 0xFF));
  }
  return out;
}

}  // namespace com
