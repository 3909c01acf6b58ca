#pragma once
// IUnknown, interface ids bound to interface types, a base that implements IUnknown for a list of
// interfaces, and nested faces that forward to an owner's counts.
#include <atomic>
#include <tuple>
#include <utility>
#include <type_traits>

#include "platform/com/Guid.h"
#include "platform/com/HResult.h"

/// Binds an interface id to an interface type: `struct IFoo : IUnknown { VL_INTERFACE("{...}") ... };`
#define VL_INTERFACE(text) \
  static constexpr IID kIID = ::com::MakeGuid(text);

struct IUnknown {
  VL_INTERFACE("{00000000-0000-0000-C000-000000000046}")
  virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

protected:
  ~IUnknown() = default;
};

constexpr IID IID_IUnknown = IUnknown::kIID;

namespace com {

template <typename I>
constexpr const IID& IidOf() {
  return I::kIID;
}

/// Typed QueryInterface.
template <typename I>
HRESULT QueryInterface(IUnknown* from, I** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!from) return E_INVALIDARG;
  return from->QueryInterface(IidOf<I>(), reinterpret_cast<void**>(out));
}

/// Implements IUnknown for every interface in Is. The first interface answers IID_IUnknown.
/// Objects start with a count of 0; the creator's AddRef (or com::MakeObject) takes the first reference.
template <typename... Is>
class Object : public Is... {
  static_assert(sizeof...(Is) > 0);
  using First = std::tuple_element_t<0, std::tuple<Is...>>;

public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown) {
      *out = static_cast<IUnknown*>(static_cast<First*>(this));
    } else {
      (void)((Match<Is>(iid, out)) || ...);
      if (!*out) *out = QueryExtra(iid);
    }
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG Release() override {
    ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }
  IUnknown* Identity() { return static_cast<IUnknown*>(static_cast<First*>(this)); }

protected:
  Object() = default;
  virtual ~Object() = default;
  /// Further interfaces (base interfaces of those in Is, nested faces). Return without AddRef.
  virtual void* QueryExtra(REFIID) { return nullptr; }

private:
  template <typename I>
  bool Match(REFIID iid, void** out) {
    if (iid != IidOf<I>()) return false;
    *out = static_cast<I*>(this);
    return true;
  }
  std::atomic<ULONG> refs_{0};
};

/// Creates an object of an Object<> class with one reference held by the caller.
template <typename T, typename... Args>
T* MakeObject(Args&&... args) {
  T* p = new T(std::forward<Args>(args)...);
  p->AddRef();
  return p;
}

/// A COM face living inside an owner object (`CPDoc::XPPTImpEx` and the like). It forwards AddRef,
/// Release and QueryInterface to the owner, which provides ExternalAddRef, ExternalRelease and
/// ExternalQueryInterface (the command-target counts of platform/framework).
template <typename Owner, typename I>
class NestedFace : public I {
public:
  explicit NestedFace(Owner* owner) : owner_(owner) {}
  HRESULT QueryInterface(REFIID iid, void** out) override { return owner_->ExternalQueryInterface(iid, out); }
  ULONG AddRef() override { return owner_->ExternalAddRef(); }
  ULONG Release() override { return owner_->ExternalRelease(); }
  Owner* owner() const { return owner_; }

private:
  Owner* owner_;
};

}  // namespace com
