#pragma once
// Reference-counting templates of the import and export layers.
//  - vlo::I_ref_count: the counted face (virtual destructor, AddRef, Release).
//  - vlo::FINAL_ref_count<T>: makes T instantiable with a plain (not atomic) count starting at 0;
//    one import or export run uses one thread. Create() hands out the first reference.
//  - vlo::smart_pointer<T>: the owning pointer (copy AddRefs, destruction Releases).
//  - vlo::T_com_ptr_0<I>: the holder of one COM interface pointer, released on destruction.
#include <cstdint>
#include <utility>

#include "platform/com/ClassRegistry.h"
#include "platform/com/Unknown.h"

namespace vlo {

class I_ref_count {
public:
  virtual ~I_ref_count() = default;
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;
};

template <typename T>
class FINAL_ref_count final : public T {
public:
  template <typename... Args>
  explicit FINAL_ref_count(Args&&... args) : T(std::forward<Args>(args)...) {}

  std::uint32_t AddRef() override { return ++count_; }
  std::uint32_t Release() override {
    if (count_ == 0) return 0;  // a release without a reference is ignored rather than freeing twice
    if (--count_ == 0) {
      delete this;
      return 0;
    }
    return count_;
  }

  /// A new object with one reference, the caller's.
  template <typename... Args>
  static FINAL_ref_count* Create(Args&&... args) {
    auto* p = new FINAL_ref_count(std::forward<Args>(args)...);
    p->AddRef();
    return p;
  }

private:
  std::uint32_t count_ = 0;
};

struct buildin_refcount_ownership {};
template <typename T>
struct delete_storage {};

/// Owning pointer to an I_ref_count object (or anything with AddRef/Release).
template <typename T, typename Ownership = buildin_refcount_ownership, typename Storage = delete_storage<T>>
class smart_pointer {
public:
  smart_pointer() = default;
  smart_pointer(std::nullptr_t) {}  // NOLINT
  /// Takes a new reference on p.
  explicit smart_pointer(T* p) : p_(p) { if (p_) p_->AddRef(); }
  smart_pointer(const smart_pointer& o) : smart_pointer(o.p_) {}
  smart_pointer(smart_pointer&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <typename U>
  smart_pointer(const smart_pointer<U>& o) : smart_pointer(static_cast<T*>(o.get())) {}  // NOLINT
  ~smart_pointer() { reset(); }

  smart_pointer& operator=(const smart_pointer& o) {
    if (o.p_) o.p_->AddRef();
    T* old = std::exchange(p_, o.p_);
    if (old) old->Release();
    return *this;
  }
  smart_pointer& operator=(smart_pointer&& o) noexcept {
    if (this != &o) {
      T* old = std::exchange(p_, std::exchange(o.p_, nullptr));
      if (old) old->Release();
    }
    return *this;
  }
  /// Takes over a reference the caller already holds (a Create() result).
  static smart_pointer adopt(T* p) {
    smart_pointer s;
    s.p_ = p;
    return s;
  }
  void reset() {
    if (T* old = std::exchange(p_, nullptr)) old->Release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  friend bool operator==(const smart_pointer& a, const smart_pointer& b) { return a.p_ == b.p_; }

private:
  T* p_ = nullptr;
};

/// Type-erased deleter held by collections that own items of several types.
class deleter {
public:
  virtual ~deleter() = default;
  virtual void destroy(void* item) const = 0;
};
template <typename T>
struct checked_deleter {
  void operator()(T* p) const {
    static_assert(sizeof(T) > 0, "deleting an incomplete type");
    delete p;
  }
};
template <typename T, typename D = checked_deleter<T>>
class deleter_impl final : public deleter {
public:
  void destroy(void* item) const override { D{}(static_cast<T*>(item)); }
  static const deleter_impl& instance() {
    static const deleter_impl one;
    return one;
  }
};

/// Holder of one interface pointer of type I (null when empty), released on destruction.
template <typename I>
class T_com_ptr_0 {
public:
  T_com_ptr_0() = default;
  /// Takes over a reference the caller holds.
  explicit T_com_ptr_0(I* p) : p_(p) {}
  T_com_ptr_0(const T_com_ptr_0& o) : p_(o.p_) { if (p_) p_->AddRef(); }
  T_com_ptr_0(T_com_ptr_0&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  T_com_ptr_0& operator=(T_com_ptr_0 o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  virtual ~T_com_ptr_0() { Release(); }

  /// The held interface's id.
  virtual const IID& iid() const { return com::IidOf<I>(); }
  /// Releases what is held; a null argument answers E_INVALIDARG, otherwise the result of
  /// QueryInterface for iid() into the held pointer.
  virtual HRESULT Attach(IUnknown* from) {
    Release();
    if (!from) return E_INVALIDARG;
    return from->QueryInterface(iid(), reinterpret_cast<void**>(&p_));
  }

  /// Creates the class by id asking for I; a failure leaves the holder empty.
  HRESULT CreateInstance(REFCLSID clsid) {
    Release();
    HRESULT hr = com::CreateInstance(clsid, iid(), reinterpret_cast<void**>(&p_));
    if (FAILED(hr)) p_ = nullptr;
    return hr;
  }
  HRESULT QueryFrom(IUnknown* from) { return Attach(from); }
  void Release() {
    if (I* old = std::exchange(p_, nullptr)) old->Release();
  }
  void Destroy() { Release(); }
  /// Gives up the held reference to the caller.
  I* Detach() { return std::exchange(p_, nullptr); }
  /// For out parameters: releases what is held and answers the slot.
  I** Receive() {
    Release();
    return &p_;
  }

  I* get() const { return p_; }
  I* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

private:
  I* p_ = nullptr;
};

}  // namespace vlo
