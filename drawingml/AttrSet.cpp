#include "drawingml/AttrSet.h"

#include <algorithm>

#include "objects/CPRectF.h"
#include "platform/drawing/AttributeSet.h"
#include "platform/drawing/PropertyIds.h"

namespace vlo {

HRESULT T_com_ptr_0<IAttributeSet>::Attach(IUnknown* from) {
  Release();
  if (!from) return E_INVALIDARG;
  return from->QueryInterface(iid(), reinterpret_cast<void**>(&p_));
}

HRESULT T_com_ptr_0<IAttributeSet>::CreateInstance() {
  Release();
  p_ = drawing::NewAttributeSet();
  return p_ ? S_OK : E_OUTOFMEMORY;
}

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

}  // namespace dgxio
