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

  /// Adds the element and moves it to `position` (every element from there on moves up by one); the
  /// new count, or -1 for a duplicate id. A position at or past the end appends.
  virtual std::int32_t Insert(std::int32_t position, T element) {
    const std::int32_t count = Add(std::move(element));
    if (count < 0) return -1;
    if (position < 0) position = 0;
    if (position < count - 1) {
      Entry* e = order_.back();
      order_.pop_back();
      order_.insert(order_.begin() + position, e);
      Renumber(static_cast<std::size_t>(position));
    }
    return count;
  }
  /// Appends the element; the new count, or -1 for a duplicate id.
  virtual std::int32_t Add(T element) {
    const std::int32_t id = GetId::Get(element);
    auto [it, added] = map_.try_emplace(id, Entry{id, static_cast<std::int32_t>(order_.size()), T()});
    if (!added) return -1;
    it->second.element = std::move(element);
    order_.push_back(&it->second);
    return GetCount();
  }
  /// Removes the element with the element's id; 0, or -1 when absent.
  virtual std::int32_t Remove(T element) {
    auto it = map_.find(GetId::Get(element));
    if (it == map_.end()) return -1;
    const auto pos = static_cast<std::size_t>(it->second.position);
    order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(pos));
    map_.erase(it);
    Renumber(pos);
    return 0;
  }
  virtual void RemoveAll() {
    order_.clear();
    map_.clear();
  }
  virtual bool IsEmpty() const { return map_.empty(); }
  virtual std::int32_t GetCount() const { return static_cast<std::int32_t>(map_.size()); }
  virtual T GetFirst() const { return GetAt(0); }
  virtual T GetLast() const { return order_.empty() ? T() : order_.back()->element; }
  /// The element at a position, or null when the position, taken as unsigned, is not below the count.
  virtual T GetAt(std::int32_t position) const {
    if (static_cast<std::uint32_t>(position) >= static_cast<std::uint32_t>(order_.size())) return T();
    return order_[static_cast<std::size_t>(position)]->element;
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
    return SwapAt(ia->second.position, ib->second.position);
  }
  /// Exchanges the elements at two positions (both inside the collection).
  virtual bool SwapAt(std::int32_t a, std::int32_t b) {
    const std::int32_t n = GetCount();
    if (a < 0 || b < 0 || a >= n || b >= n) return false;
    if (a == b) return true;
    auto& ea = order_[static_cast<std::size_t>(a)];
    auto& eb = order_[static_cast<std::size_t>(b)];
    std::swap(ea, eb);
    ea->position = a;
    eb->position = b;
    return true;
  }
  virtual bool Copy(const TOrderIdCollection& source) {
    if (&source == this) return true;
    RemoveAll();
    map_ = source.map_;
    order_.assign(map_.size(), nullptr);
    for (auto& [id, e] : map_) order_[static_cast<std::size_t>(e.position)] = &e;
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

  /// The ids in display order.
  std::vector<std::int32_t> Order() const {
    std::vector<std::int32_t> ids;
    ids.reserve(order_.size());
    for (const Entry* e : order_) ids.push_back(e->id);
    return ids;
  }

private:
  struct Entry {
    std::int32_t id;
    std::int32_t position;
    T element;
  };
  void Renumber(std::size_t from) {
    for (std::size_t i = from; i < order_.size(); ++i) order_[i]->position = static_cast<std::int32_t>(i);
  }
  // The map's nodes never move, so the display order can point at them.
  std::map<std::int32_t, Entry> map_;
  std::vector<Entry*> order_;
};

/// Ends an iterator handed out by a collection.
template <typename It>
struct IteratorRelease {
  void operator()(It* it) const {
    if (it) it->Release();
  }
};
