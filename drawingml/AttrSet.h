#pragma once
// The holder through which the import and export layers own one drawing-library attribute set, and
// the property ids and value forms the DrawingML items use.
//
// Every item operation that reads or writes shape properties takes an `dgxio::AttrSet&`. Colours are
// COLORREF 0x00BBGGRR, fractions and opacities 16.16 fixed point, lengths float bits in points.
// Include this header before any use of vlo::T_com_ptr_0<IAttributeSet>: it specialises the holder.
#include <cstdint>
#include <optional>

#include "platform/com/vlo.h"
#include "platform/drawing/DrawingInterfaces.h"

namespace vlo {

template <>
class T_com_ptr_0<IAttributeSet> {
public:
  T_com_ptr_0() = default;
  /// Takes over a reference the caller holds.
  explicit T_com_ptr_0(IAttributeSet* p) : p_(p) {}
  T_com_ptr_0(const T_com_ptr_0& o) : p_(o.p_) { if (p_) p_->AddRef(); }
  T_com_ptr_0(T_com_ptr_0&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  T_com_ptr_0& operator=(T_com_ptr_0 o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  virtual ~T_com_ptr_0() { Release(); }

  virtual const IID& iid() const { return com::IidOf<IAttributeSet>(); }
  /// Releases what is held; null gives E_INVALIDARG, otherwise the QueryInterface result.
  virtual HRESULT Attach(IUnknown* from);

  /// A new, empty set of the drawing library in place of what was held.
  HRESULT CreateInstance();
  void Release() {
    if (IAttributeSet* old = std::exchange(p_, nullptr)) old->Release();
  }
  void Destroy() { Release(); }

  bool Has(std::int32_t id, bool inherit) const;
  /// True and the value when present; false and `out` untouched otherwise.
  bool Get(std::int32_t id, bool inherit, std::int32_t& out) const;
  bool Get(std::int32_t id, bool inherit, std::uint32_t& out) const;
  std::optional<std::int32_t> Find(std::int32_t id, bool inherit) const;
  bool GetByte(std::int32_t id, bool inherit, std::uint8_t& out) const;
  /// lineWidth (0x1CB) with inheritance, widened to double; empty when absent.
  std::optional<double> GetLineWidth() const;
  T_com_ptr_0& Set(std::int32_t id, std::int32_t value);
  void Remove(std::int32_t id);
  /// Empties the set for reuse.
  void Reset();
  /// Merges this set into the target (the target's properties of equal id are replaced).
  void ApplyTo(IAttributeSet* target) const;
  void ApplyToPtr(const T_com_ptr_0& target) const { ApplyTo(target.get()); }
  /// Merges the source into this set and takes over the source's parent link.
  void CopyFrom(IAttributeSet* source);

  IAttributeSet* get() const { return p_; }
  IAttributeSet* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

private:
  IAttributeSet* p_ = nullptr;
};

}  // namespace vlo

namespace dgxio {

using AttrSet = vlo::T_com_ptr_0<IAttributeSet>;

/// MS-ODRAW property ids used by the items.
namespace pid {
constexpr std::int32_t kCropFromTop = 0x100, kCropFromBottom = 0x101, kCropFromLeft = 0x102,
                       kCropFromRight = 0x103, kPib = 0x104;
constexpr std::int32_t kFillType = 0x180, kFillColor = 0x181, kFillOpacity = 0x182, kFillBackColor = 0x183,
                       kFillBackOpacity = 0x184, kFillBlip = 0x186, kFillAngle = 0x18B, kFillFocus = 0x18C,
                       kFillToLeft = 0x18D, kFillToTop = 0x18E, kFillToRight = 0x18F, kFillToBottom = 0x190;
/// The gradient's "turns with the shape" flag.
constexpr std::int32_t kFillRotateWithShape = 0x1BA;
constexpr std::int32_t kFilled = 0x1BB;
constexpr std::int32_t kLineColor = 0x1C0, kLineOpacity = 0x1C1, kLineBackColor = 0x1C2, kLineWidth = 0x1CB,
                       kLineMiterLimit = 0x1CC, kLineStyle = 0x1CD, kLineDashing = 0x1CE, kLineStartArrowhead = 0x1D0,
                       kLineEndArrowhead = 0x1D1, kLineStartArrowWidth = 0x1D2, kLineStartArrowLength = 0x1D3,
                       kLineEndArrowWidth = 0x1D4, kLineEndArrowLength = 0x1D5, kLineJoinStyle = 0x1D6,
                       kLineEndCapStyle = 0x1D7, kLine = 0x1FC;
constexpr std::int32_t kShadowColor = 0x201, kShadowOpacity = 0x204, kShadowOffsetX = 0x205, kShadowOffsetY = 0x206,
                       kShadowScaleXToX = 0x209, kShadowScaleYToX = 0x20A, kShadowScaleXToY = 0x20B,
                       kShadowScaleYToY = 0x20C, kShadow = 0x23E;
}  // namespace pid

/// 16.16 fixed point of a double narrowed to float first; saturates outside [-32768, 32767].
std::int32_t ToFixed(double v);
double FromFixed(std::int32_t v);
/// Opacities (0 to 1, files hold them in 1/100000) to 16.16 rounded to the nearest, and back to the
/// fraction of 100000 nearest to it that reads back as the same 16.16 value, the one with the most
/// trailing zeros first: 16.16 steps are coarser than the file's, so a plain conversion would move
/// 85000 to 84999 or 85001 over a save.
std::int32_t OpacityToFixed(double v);
double FixedToOpacity(std::int32_t v);

}  // namespace dgxio
