#pragma once
// A small VARIANT: the seven types the callers exchange.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "platform/com/HResult.h"
#include "platform/com/Unknown.h"

using VARTYPE = std::uint16_t;
constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_I2 = 2;
constexpr VARTYPE VT_I4 = 3;
constexpr VARTYPE VT_R8 = 5;
constexpr VARTYPE VT_BSTR = 8;
constexpr VARTYPE VT_BOOL = 11;
constexpr VARTYPE VT_UNKNOWN = 13;

namespace com {

/// Holds a counted IUnknown reference.
class UnknownRef {
public:
  UnknownRef() = default;
  explicit UnknownRef(IUnknown* p) : p_(p) { if (p_) p_->AddRef(); }
  UnknownRef(const UnknownRef& o) : UnknownRef(o.p_) {}
  UnknownRef(UnknownRef&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  UnknownRef& operator=(UnknownRef o) noexcept { std::swap(p_, o.p_); return *this; }
  ~UnknownRef() { if (p_) p_->Release(); }
  IUnknown* get() const { return p_; }
  friend bool operator==(const UnknownRef& a, const UnknownRef& b) { return a.p_ == b.p_; }
private:
  IUnknown* p_ = nullptr;
};

class Variant {
public:
  Variant() = default;
  static Variant I2(std::int16_t v) { Variant r; r.value_ = v; return r; }
  static Variant I4(std::int32_t v) { Variant r; r.value_ = v; return r; }
  static Variant R8(double v) { Variant r; r.value_ = v; return r; }
  static Variant Bool(bool v) { Variant r; r.value_ = v; return r; }
  static Variant Bstr(std::u16string v) { Variant r; r.value_ = std::move(v); return r; }
  static Variant Unknown(IUnknown* p) { Variant r; r.value_ = UnknownRef(p); return r; }

  VARTYPE vt() const;
  bool empty() const { return value_.index() == 0; }
  std::int16_t i2() const { return std::get<std::int16_t>(value_); }
  std::int32_t i4() const { return std::get<std::int32_t>(value_); }
  double r8() const { return std::get<double>(value_); }
  bool boolVal() const { return std::get<bool>(value_); }
  const std::u16string& bstr() const { return std::get<std::u16string>(value_); }
  IUnknown* unknown() const { return std::get<UnknownRef>(value_).get(); }

  void Clear() { value_ = std::monostate{}; }
  /// VariantChangeType to VT_BSTR in the invariant locale (decimal point ".", no grouping):
  /// numbers as the shortest text that reads back the same, booleans as "True"/"False" (as the
  /// invariant conversion writes them), empty as "". An IUnknown cannot be converted.
  std::optional<std::u16string> ToString() const;
  HRESULT ChangeTypeToBstr(Variant& out) const;

  friend bool operator==(const Variant&, const Variant&) = default;

private:
  std::variant<std::monostate, std::int16_t, std::int32_t, double, bool, std::u16string, UnknownRef> value_;
};

}  // namespace com

using VARIANT = com::Variant;
