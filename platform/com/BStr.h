#pragma once
// BSTR as owned UTF-16 text. A null BSTR and an empty one compare equal and both have length 0.
// The byte-length form carries raw bytes (an RTF image) whose length may be odd.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace com {

class BStr {
public:
  BStr() = default;
  BStr(std::u16string_view text) : units_(text) {}  // NOLINT: implicit, as the Parts pass text freely
  BStr(const char16_t* text) : units_(text ? text : u"") {}  // NOLINT

  /// SysAllocStringByteLen: the bytes as given, padded to whole units internally.
  static BStr FromBytes(std::span<const std::byte> bytes);
  static BStr FromBytes(std::string_view bytes);

  /// SysStringLen: length in UTF-16 units (for a byte string, the bytes / 2 rounded down).
  std::size_t Len() const { return byteForm_ ? byteLen_ / 2 : units_.size(); }
  /// SysStringByteLen.
  std::size_t ByteLen() const { return byteForm_ ? byteLen_ : units_.size() * 2; }
  bool Empty() const { return ByteLen() == 0; }

  const std::u16string& Text() const { return units_; }
  /// The bytes: for a byte string exactly as stored, otherwise the units in little-endian order.
  std::vector<std::byte> Bytes() const;

  friend bool operator==(const BStr& a, const BStr& b) { return a.Bytes() == b.Bytes(); }

private:
  std::u16string units_;
  bool byteForm_ = false;
  std::size_t byteLen_ = 0;
};

}  // namespace com

using BSTR = com::BStr;
inline BSTR SysAllocString(const char16_t* text) { return BSTR(text); }
inline BSTR SysAllocStringLen(const char16_t* text, std::size_t len) {
  return text ? BSTR(std::u16string_view(text, len)) : BSTR(std::u16string(len, u'\0'));
}
inline BSTR SysAllocStringByteLen(const char* bytes, std::size_t len) {
  return bytes ? BSTR::FromBytes(std::string_view(bytes, len)) : BSTR::FromBytes(std::string(len, '\0'));
}
inline std::size_t SysStringLen(const BSTR& s) { return s.Len(); }
inline std::size_t SysStringByteLen(const BSTR& s) { return s.ByteLen(); }
