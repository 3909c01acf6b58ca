/*
 * Wraps a COM attribute set in an owning pointer with typed reads and writes, and converts between
 * doubles and 16.16 fixed point. The reads all go through the signed Get, which fails alike for an
 * empty pointer and a missing value; writes to an empty pointer do nothing. Attach or
 * CreateInstance must therefore succeed before values are stored.
 */
#include "drawingml/AttrSet.h"

#include <algorithm>
#include <cmath>

#include "objects/CPRectF.h"
#include "platform/drawing/AttributeSet.h"
#include "platform/drawing/PropertyIds.h"

namespace vlo {

HRESULT T_com_ptr_0<IAttributeSet>::Attach(IUnknown* from) {
  Release();
  if (!from) return E_INVALIDARG;
  // QueryInterface hands out a counted reference that this pointer then owns; the caller keeps its
  // own.
  return from->QueryInterface(iid(), reinterpret_cast<void**>(&p_));
}

HRESULT T_com_ptr_0<IAttributeSet>::CreateInstance() {
  Release();
  p_ = drawing::NewAttributeSet();
  return p_ ? S_OK : E_OUTOFMEMORY;
}

// Leaves out untouched on failure, so a caller can preset a default.
bool T_com_ptr_0<IAttributeSet>::Get(std::int32_t id, bool inherit, std::int32_t& out) const {
  std::int32_t v = 0;
  if (!p_ || p_->Lookup(id, inherit ? 1 : 0, &v) != S_OK) return false;
  out = v;
  return true;
}

bool T_com_ptr_0<IAttributeSet>::Get(std::int32_t id, bool inherit, std::uint32_t& out) const {
  std::int32_t v = 0;
  if (!Get(id, inherit, v)) return false;
  out = static_cast<std::uint32_t>(v);
  return true;
}

std::optional<std::int32_t> T_com_ptr_0<IAttributeSet>::Find(std::int32_t id, bool inherit) const {
  std::int32_t v = 0;
  if (!Get(id, inherit, v)) return std::nullopt;
  return v;
}

bool T_com_ptr_0<IAttributeSet>::Has(std::int32_t id, bool inherit) const { return Find(id, inherit).has_value(); }

bool T_com_ptr_0<IAttributeSet>::GetByte(std::int32_t id, bool inherit, std::uint8_t& out) const {
  std::int32_t v = 0;
  if (!Get(id, inherit, v)) return false;
  out = static_cast<std::uint8_t>(v & 0xFF);
  return true;
}

std::optional<double> T_com_ptr_0<IAttributeSet>::GetLineWidth() const {
  auto v = Find(dgxio::pid::kLineWidth, true);
  if (!v) return std::nullopt;
  // The width is stored as the bits of a float in the integer value, so it is reinterpreted, not
  // converted.
  return static_cast<double>(drawing::prop::BitsFloat(*v));
}

T_com_ptr_0<IAttributeSet>& T_com_ptr_0<IAttributeSet>::Set(std::int32_t id, std::int32_t value) {
  if (p_) p_->SetValue(id, value);
  return *this;
}

void T_com_ptr_0<IAttributeSet>::Remove(std::int32_t id) {
  if (p_) p_->Remove(id);
}

void T_com_ptr_0<IAttributeSet>::Reset() {
  if (p_) p_->Clear();
}

void T_com_ptr_0<IAttributeSet>::ApplyTo(IAttributeSet* target) const {
  if (p_ && target && target != p_) target->CopyFrom(p_, 0);
}

// Takes over the parent as well as the values, so inherited lookups work as in the source. A
// source without a parent leaves the present one in place. GetParent returns a counted reference,
// released once SetParent has been called.
void T_com_ptr_0<IAttributeSet>::CopyFrom(IAttributeSet* source) {
  if (!p_ || !source || source == p_) return;
  p_->CopyFrom(source, 0);
  IAttributeSet* parent = nullptr;
  if (SUCCEEDED(source->GetParent(&parent)) && parent) {
    p_->SetParent(parent);
    parent->Release();
  }
}

}  // namespace vlo

namespace dgxio {

std::int32_t ToFixed(double v) {
  // Values read from files may lie outside what 16.16 holds: they saturate (NaN gives 0).
  if (!(v == v)) return 0;
  v = std::clamp(v, -32768.0, 32767.0);
  return CPFloatToFixed(static_cast<float>(v));
}
double FromFixed(std::int32_t v) { return CPFixedToFloat(v); }

std::int32_t OpacityToFixed(double v) {
  if (!(v == v)) return 0;
  return static_cast<std::int32_t>(std::llround(std::clamp(v, 0.0, 1.0) * 65536.0));
}

// Finds the decimal that someone would have written: among the five-place values that convert back
// to v, the one with most trailing zeros. For 6554 the nearest is 0.10001, but 0.10000 also gives
// 6554 (6553.6 rounded), so the result is 0.1.
double FixedToOpacity(std::int32_t v) {
  if (v <= 0) return 0.0;
  if (v >= 65536) return 1.0;
  const auto nearest = static_cast<std::int64_t>(std::llround(v * 100000.0 / 65536.0));
  std::int64_t best = nearest;
  int bestZeros = -1;
  for (std::int64_t n = nearest - 2; n <= nearest + 2; ++n) {
    if (n < 0 || n > 100000 || std::llround(static_cast<double>(n) * 65536.0 / 100000.0) != v) continue;
    int zeros = 0;
    for (std::int64_t m = n; m != 0 && m % 10 == 0 && zeros < 5; m /= 10) ++zeros;
    if (n == 0) zeros = 5;
    // Between equally round candidates the one closer to the exact quotient wins.
    if (zeros > bestZeros || (zeros == bestZeros && std::llabs(n - nearest) < std::llabs(best - nearest))) {
      best = n;
      bestZeros = zeros;
    }
  }
  return static_cast<double>(best) / 100000.0;
}

}  // namespace dgxio
