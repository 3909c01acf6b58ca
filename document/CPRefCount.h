#pragma once
// Shared ownership for the model: CPRefCount for the model's own auxiliary objects (collections,
// undo commands and records, update commands and data) and CPSmartPtr for the command-target
// objects (slides, slide objects), which count through the framework's external reference count.
#include <atomic>
#include <cstdint>
#include <utility>

/// Polymorphic base with an interlocked count, 0 after construction. The holder that brings the count
/// to 0 deletes the object.
class CPRefCount {
public:
  CPRefCount() = default;
  CPRefCount(const CPRefCount&) = delete;
  CPRefCount& operator=(const CPRefCount&) = delete;
  virtual ~CPRefCount() = default;

  void AddRefCount() { count_.fetch_add(1, std::memory_order_relaxed); }
  /// Drops one reference and deletes the object when it was the last one.
  void ReleaseCount() {
    if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  std::int32_t RefCount() const { return count_.load(std::memory_order_relaxed); }

private:
  std::atomic<std::int32_t> count_{0};
};

/// A counted holder of a CPRefCount object. `Adopt` takes over a reference the caller already holds
/// (the Create functions return objects with a count of 1).
template <typename T>
class CPRefPtr {
public:
  CPRefPtr() = default;
  CPRefPtr(T* p) : p_(p) {  // NOLINT: implicit on purpose, adds a reference
    if (p_) p_->AddRefCount();
  }
  CPRefPtr(const CPRefPtr& o) : CPRefPtr(o.p_) {}
  CPRefPtr(CPRefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <typename U>
  CPRefPtr(const CPRefPtr<U>& o) : CPRefPtr(o.get()) {}
  ~CPRefPtr() { reset(); }
  CPRefPtr& operator=(CPRefPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  static CPRefPtr Adopt(T* p) {
    CPRefPtr r;
    r.p_ = p;
    return r;
  }
  void reset() {
    if (T* p = std::exchange(p_, nullptr)) p->ReleaseCount();
  }
  T* detach() { return std::exchange(p_, nullptr); }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(const CPRefPtr& o) const { return p_ == o.p_; }

private:
  T* p_ = nullptr;
};

/// Gives a command-target class T the counting that CPSmartPtr expects, forwarding to its external
/// reference count. The framework deletes T when that count reaches 0.
template <typename T>
struct CPRefCountT2 {
  static void AddRef(T* p) { p->ExternalAddRef(); }
  static void Release(T* p) { p->ExternalRelease(); }
};

template <typename T>
class CPSmartPtr;

/// A single counted pointer to a command target: copying adds a reference, destruction and reset drop
/// it. `Adopt` takes over the creation reference.
template <typename T>
class CPSmartPtr<CPRefCountT2<T>> {
public:
  using element_type = T;
  CPSmartPtr() = default;
  CPSmartPtr(std::nullptr_t) {}  // NOLINT
  explicit CPSmartPtr(T* p) : p_(p) {
    if (p_) CPRefCountT2<T>::AddRef(p_);
  }
  CPSmartPtr(const CPSmartPtr& o) : CPSmartPtr(o.p_) {}
  CPSmartPtr(CPSmartPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ~CPSmartPtr() { reset(); }
  CPSmartPtr& operator=(CPSmartPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  static CPSmartPtr Adopt(T* p) {
    CPSmartPtr r;
    r.p_ = p;
    return r;
  }
  void reset() {
    if (T* p = std::exchange(p_, nullptr)) CPRefCountT2<T>::Release(p);
  }
  T* detach() { return std::exchange(p_, nullptr); }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(const CPSmartPtr& o) const { return p_ == o.p_; }
  bool operator==(std::nullptr_t) const { return p_ == nullptr; }

private:
  T* p_ = nullptr;
};

/// Shorthand for the model's element holder.
template <typename T>
using CPRef = CPSmartPtr<CPRefCountT2<T>>;
