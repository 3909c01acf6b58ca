#pragma once
// Builds small EMF and WMF files record by record for the tests.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <span>
#include <vector>

namespace emftest {

using Bytes = std::vector<std::byte>;

inline void Put16(Bytes& b, std::uint32_t v) {
  b.push_back(std::byte(v & 0xFF));
  b.push_back(std::byte((v >> 8) & 0xFF));
}
inline void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
inline void PutF(Bytes& b, float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  Put32(b, bits);
}
inline void Set32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + k] = std::byte((v >> (8 * k)) & 0xFF);
}
inline void Append(Bytes& b, std::span<const std::byte> more) { b.insert(b.end(), more.begin(), more.end()); }

/// An EMF: the header (frame in hundredths of a millimetre, reference device of 1000 x 1000
/// pixels over 100 x 100 mm, so one pixel is 0.1 mm), then records of 32-bit fields.
class Emf {
public:
  explicit Emf(int frameRight = 1000, int frameBottom = 1000, std::uint16_t handles = 8) {
    Put32(b_, 1), Put32(b_, 88);
    for (int v : {0, 0, frameRight / 10 - 1, frameBottom / 10 - 1, 0, 0, frameRight, frameBottom}) Put32(b_, v);
    Put32(b_, 0x464D4520), Put32(b_, 0x10000), Put32(b_, 0), Put32(b_, 0);
    Put16(b_, handles), Put16(b_, 0);
    for (int v : {0, 0, 0, 1000, 1000, 100, 100}) Put32(b_, v);
  }
  /// A record of `type` with the given 32-bit fields.
  Emf& Rec(std::uint32_t type, std::initializer_list<std::int64_t> fields) {
    Put32(b_, type), Put32(b_, static_cast<std::uint32_t>(8 + 4 * fields.size()));
    for (auto v : fields) Put32(b_, static_cast<std::uint32_t>(v));
    ++records_;
    return *this;
  }
  /// A record with a raw body.
  Emf& Raw(std::uint32_t type, const Bytes& body) {
    Put32(b_, type), Put32(b_, static_cast<std::uint32_t>(8 + body.size()));
    Append(b_, body);
    ++records_;
    return *this;
  }
  Bytes Finish() {
    Rec(14, {0, 16, 20});
    Bytes out = b_;
    Set32(out, 48, static_cast<std::uint32_t>(out.size()));
    Set32(out, 52, records_ + 1);
    return out;
  }

private:
  Bytes b_;
  std::uint32_t records_ = 0;
};

/// EMF+ records for one EMF comment record: each a type, flags and its data.
class EmfPlus {
public:
  EmfPlus& Rec(std::uint16_t type, std::uint16_t flags, const Bytes& data = {}) {
    const std::size_t padded = (data.size() + 3) & ~std::size_t{3};  // records keep to 32-bit words
    Put16(b_, type), Put16(b_, flags);
    Put32(b_, static_cast<std::uint32_t>(12 + padded)), Put32(b_, static_cast<std::uint32_t>(padded));
    Append(b_, data);
    b_.resize(b_.size() + padded - data.size(), std::byte{0});
    return *this;
  }
  /// The body of the EMF comment record (data size, the "EMF+" identifier, the records).
  Bytes Comment() const {
    Bytes out;
    Put32(out, static_cast<std::uint32_t>(4 + b_.size()));
    Put32(out, 0x2B464D45);
    Append(out, b_);
    return out;
  }
  /// The header record: dual files keep a full EMF fallback; `dpi` of the reference device.
  static Bytes Header(std::uint32_t dpi) {
    Bytes d;
    Put32(d, 0xDBC01002), Put32(d, 1), Put32(d, dpi), Put32(d, dpi);
    return d;
  }

private:
  Bytes b_;
};

/// Data made of 32-bit words and floats, for EMF+ records.
class Data {
public:
  Data& U(std::uint32_t v) { return Put32(b_, v), *this; }
  Data& F(float v) { return PutF(b_, v), *this; }
  Data& Fs(std::initializer_list<float> vs) {
    for (float v : vs) PutF(b_, v);
    return *this;
  }
  Data& Raw(const Bytes& more) { return Append(b_, more), *this; }
  Data& Text(const std::u16string& s) {
    for (char16_t c : s) Put16(b_, c);
    if (s.size() % 2) Put16(b_, 0);
    return *this;
  }
  operator Bytes() const { return b_; }
  const Bytes& bytes() const { return b_; }

private:
  Bytes b_;
};

/// A WMF, optionally with the placeable header; records of 16-bit fields.
class Wmf {
public:
  explicit Wmf(bool placeable = true, int right = 1000, int bottom = 1000, int inch = 1000) {
    if (placeable) {
      Put32(b_, 0x9AC6CDD7), Put16(b_, 0);
      for (int v : {0, 0, right, bottom, inch}) Put16(b_, static_cast<std::uint32_t>(v));
      Put32(b_, 0), Put16(b_, 0);
    }
    start_ = b_.size();
    Put16(b_, 1), Put16(b_, 9), Put16(b_, 0x300), Put32(b_, 0), Put16(b_, 8), Put32(b_, 0), Put16(b_, 0);
  }
  Wmf& Rec(std::uint16_t function, std::initializer_list<int> fields) {
    Put32(b_, static_cast<std::uint32_t>(3 + fields.size())), Put16(b_, function);
    for (int v : fields) Put16(b_, static_cast<std::uint32_t>(v & 0xFFFF));
    return *this;
  }
  Wmf& Raw(std::uint16_t function, const Bytes& body) {
    Put32(b_, static_cast<std::uint32_t>(3 + (body.size() + 1) / 2)), Put16(b_, function);
    Append(b_, body);
    if (body.size() % 2) b_.push_back(std::byte{0});
    return *this;
  }
  Bytes Finish() {
    Rec(0, {});
    return b_;
  }

private:
  Bytes b_;
  std::size_t start_ = 0;
};

/// A BITMAPINFOHEADER (40 bytes) followed by a colour table.
inline Bytes InfoHeader(int width, int height, int bits, std::uint32_t compression = 0,
                        std::initializer_list<std::uint32_t> table = {}) {
  Bytes b;
  Put32(b, 40), Put32(b, static_cast<std::uint32_t>(width)), Put32(b, static_cast<std::uint32_t>(height));
  Put16(b, 1), Put16(b, static_cast<std::uint32_t>(bits)), Put32(b, compression);
  for (int k = 0; k < 3; ++k) Put32(b, 0);  // image size, resolutions
  Put32(b, static_cast<std::uint32_t>(table.size())), Put32(b, 0);
  for (std::uint32_t c : table) Put32(b, c);  // 0x00RRGGBB stored blue, green, red, 0
  return b;
}

inline Bytes ToBytes(std::initializer_list<int> values) {
  Bytes b;
  for (int v : values) b.push_back(std::byte(v & 0xFF));
  return b;
}

}  // namespace emftest
