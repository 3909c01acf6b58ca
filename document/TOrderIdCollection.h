#pragma once
// The ordered id collection of slides and slide objects: every element is found by its 32-bit id and
// has a display position; iterators walk the positions forwards or backwards, reading the live count.
#include <cstdint>
#include <map>
#include <new>
#include <vector>

#include "document/CPRefCount.h"

/// The id policy: `TGetId<E>::Get(element)` answers the element's id.
template <typename E>
struct TGetId;

template <typename E>
struct TGetId<CPSmartPtr<CPRefCountT2<E>>> {
  static std::int32_t Get(const CPSmartPtr<CPRefCountT2<E>>& e) { return E::CollectionId(*e); }
};

struct NONCONST_TYPE_POLICY {};
struct CONST_TYPE_POLICY {};

template <typename Collection, typename Policy>
class TOIIterator {
public:
  using Element = typename Collection::Element;
  virtual ~TOIIterator() = default;
  virtual void Release() { delete this; }
  virtual bool IsDone(bool opposite = false) const = 0;
  virtual void Next() = 0;
  virtual void Prev() = 0;
  virtual void Reset() = 0;
  virtual Element Current() const = 0;

protected:
  TOIIterator(const Collection* c, std::int32_t pos) : collection_(c), position_(pos) {}
  const Collection* collection_;  // not counted: the collection outlives the iterator
  std::int32_t position_;

public:
  std::int32_t Position() const { return position_; }
};

template <typename Collection, typename Policy>
class TOIFIterator final : public TOIIterator<Collection, Policy> {
  using Base = TOIIterator<Collection, Policy>;

public:
  explicit TOIFIterator(const Collection* c) : Base(c, 0) {}
  bool IsDone(bool opposite) const override {
    return opposite ? this->position_ == -1 : this->position_ == this->collection_->GetCount();
  }
  void Next() override {
    if (this->position_ != this->collection_->GetCount()) ++this->position_;
  }
  void Prev() override {
    if (this->position_ >= 0) --this->position_;
  }
  void Reset() override { this->position_ = 0; }
  typename Base::Element Current() const override { return this->collection_->GetAt(this->position_); }
};

template <typename Collection, typename Policy>
class TOIBIterator final : public TOIIterator<Collection, Policy> {
  using Base = TOIIterator<Collection, Policy>;

public:
  explicit TOIBIterator(const Collection* c) : Base(c, c->GetCount() - 1) {}
  bool IsDone(bool opposite) const override {
    return opposite ? this->position_ == this->collection_->GetCount() : this->position_ == -1;
  }
  void Next() override {
    if (this->position_ >= 0) --this->position_;
  }
  void Prev() override {
    if (this->position_ != this->collection_->GetCount()) ++this->position_;
  }
  void Reset() override { this->position_ = this->collection_->GetCount() - 1; }
  typename Base::Element Current() const override { return this->collection_->GetAt(this->position_); }
};

template <typename T, typename GetId = TGetId<T>>
class TOrderIdCollection : public CPRefCount {
public:
  using Element = T;
  using Iterator = TOIIterator<TOrderIdCollection, NONCONST_TYPE_POLICY>;
  using ConstIterator = TOIIterator<TOrderIdCollection, CONST_TYPE_POLICY>;

  ~TOrderIdCollection() override = default;

  /// Adds the element and moves it to `position`; the new count, or -1 for a duplicate id.
  virtual std::int32_t Insert(std::int32_t position, T element) {
    const std::int32_t count = Add(std::move(element));
    if (count < 0) return -1;
    for (std::int32_t i = count - 1; i > position && i > 0; --i) SwapAt(i, i - 1);
    return count;
  }
  /// Appends the element; the new count, or -1 for a duplicate id.
  virtual std::int32_t Add(T element) {
    const std::int32_t id = GetId::Get(element);
    if (map_.count(id)) return -1;
    map_.emplace(id, Entry{id, static_cast<std::int32_t>(order_.size()), std::move(element)});
    order_.push_back(id);
    return GetCount();
  }
  /// Removes the element with the element's id; 0, or -1 when absent.
  virtual std::int32_t Remove(T element) {
    const std::int32_t id = GetId::Get(element);
    auto it = map_.find(id);
    if (it == map_.end()) return -1;
    const std::int32_t pos = it->second.position;
    map_.erase(it);
    order_.erase(order_.begin() + pos);
    for (std::size_t i = static_cast<std::size_t>(pos); i < order_.size(); ++i)
      map_.find(order_[i])->second.position = static_cast<std::int32_t>(i);
    return 0;
  }
  virtual void RemoveAll() {
    map_.clear();
    order_.clear();
  }
  virtual bool IsEmpty() const { return map_.empty(); }
  virtual std::int32_t GetCount() const { return static_cast<std::int32_t>(map_.size()); }
  virtual T GetFirst() const { return GetAt(0); }
  virtual T GetLast() const { return order_.empty() ? T() : Find(order_.back()); }
  /// The element at a position, or null when the position, taken as unsigned, is not below the count.
  virtual T GetAt(std::int32_t position) const {
    if (static_cast<std::uint32_t>(position) >= static_cast<std::uint32_t>(order_.size())) return T();
    return map_.find(order_[static_cast<std::size_t>(position)])->second.element;
  }
  virtual T Find(std::int32_t id) const {
    auto it = map_.find(id);
    return it == map_.end() ? T() : it->second.element;
  }
  virtual std::int32_t GetIndex(std::int32_t id) const {
    auto it = map_.find(id);
    return it == map_.end() ? -1 : it->second.position;
  }
  virtual std::int32_t GetIndexOf(T element) const { return GetIndex(GetId::Get(element)); }
  /// Exchanges the display positions of two elements; false when either is absent.
  virtual bool Swap(T a, T b) {
    if (!a || !b) return false;
    auto ia = map_.find(GetId::Get(a));
    auto ib = map_.find(GetId::Get(b));
    if (ia == map_.end() || ib == map_.end()) return false;
    std::swap(ia->second.position, ib->second.position);
    order_[static_cast<std::size_t>(ia->second.position)] = ia->first;
    order_[static_cast<std::size_t>(ib->second.position)] = ib->first;
    return true;
  }
  /// Exchanges the elements at two positions (both inside the collection).
  virtual bool SwapAt(std::int32_t a, std::int32_t b) {
    if (a == b) return true;
    const std::int32_t n = GetCount();
    if (a < 0 || b < 0 || a >= n || b >= n) return false;
    auto ia = map_.find(order_[static_cast<std::size_t>(a)]);
    auto ib = map_.find(order_[static_cast<std::size_t>(b)]);
    if (ia == map_.end() || ib == map_.end()) return false;
    ia->second.position = b;
    ib->second.position = a;
    order_[static_cast<std::size_t>(b)] = ia->first;
    order_[static_cast<std::size_t>(a)] = ib->first;
    return true;
  }
  virtual bool Copy(const TOrderIdCollection& source) {
    if (&source == this) return true;
    RemoveAll();
    order_ = source.order_;
    map_ = source.map_;
    return true;
  }
  virtual ConstIterator* CreateIterator() const {
    return new (std::nothrow) TOIFIterator<TOrderIdCollection, CONST_TYPE_POLICY>(this);
  }
  virtual Iterator* CreateIterator() {
    return new (std::nothrow) TOIFIterator<TOrderIdCollection, NONCONST_TYPE_POLICY>(this);
  }
  virtual ConstIterator* CreateReverseIterator() const {
    return new (std::nothrow) TOIBIterator<TOrderIdCollection, CONST_TYPE_POLICY>(this);
  }
  virtual Iterator* CreateReverseIterator() {
    return new (std::nothrow) TOIBIterator<TOrderIdCollection, NONCONST_TYPE_POLICY>(this);
  }

  /// The ids in display order (for walks that need no references).
  const std::vector<std::int32_t>& Order() const { return order_; }

private:
  struct Entry {
    std::int32_t id;
    std::int32_t position;
    T element;
  };
  std::map<std::int32_t, Entry> map_;
  std::vector<std::int32_t> order_;
};

/// Ends an iterator handed out by a collection.
template <typename It>
struct IteratorRelease {
  void operator()(It* it) const {
    if (it) it->Release();
  }
};
