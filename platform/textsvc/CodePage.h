#pragma once
// Decoding and encoding of the byte code pages RTF uses for its 8-bit text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace textsvc {

constexpr int kCodePageSymbol = 42;  // bytes stand for themselves
constexpr int kCodePageUtf8 = 65001;

/// The code page of a font character set (\fcharset), or 0 for "the document's".
int CodePageOfCharset(int charset);
/// Appends the bytes decoded in the code page to out. Unknown code pages read as 1252; broken
/// sequences become U+FFFD.
void DecodeBytes(int codePage, std::string_view bytes, std::u16string& out);
/// The byte of c in code page 1252, when it has one.
std::optional<unsigned char> EncodeCp1252(char16_t c);

}  // namespace textsvc
