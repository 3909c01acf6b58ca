#pragma once
// The library's attribute set: MS-ODRAW property ids to 32-bit words or strings, insertion-ordered,
// with one parent link for inheritance.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/com/Unknown.h"
#include "platform/drawing/DrawingInterfaces.h"

namespace drawing {

/// Told when the own properties or the parent of a set change (the drawing that owns the set).
class AttributeObserver {
public:
  virtual void OnAttributesChanged() = 0;

protected:
  ~AttributeObserver() = default;
};

class AttributeSet final : public com::Object<IAttributeSet> {
public:
  using Value = std::variant<std::int32_t, std::u16string>;
  struct Entry {
    std::int32_t id;
    Value value;
  };

  AttributeSet() = default;
  ~AttributeSet() override;

  HRESULT GetParent(IAttributeSet** out) override;
  HRESULT SetParent(IAttributeSet* parent) override;
  HRESULT GetValue(std::int32_t id, std::int32_t* out) override;
  HRESULT Lookup(std::int32_t id, BOOL inherit, std::int32_t* out) override;
  HRESULT SetValue(std::int32_t id, std::int32_t value) override;
  HRESULT Remove(std::int32_t id) override;
  HRESULT CopyFrom(IAttributeSet* source, std::int32_t mode) override;
  HRESULT Clear() override;
  HRESULT GetIds(REFIID iid, void** out) override;
  HRESULT Clone(IAttributeSet** out) override;
  HRESULT SetString(std::int32_t id, std::u16string_view text) override;
  HRESULT GetString(std::int32_t id, BOOL inherit, std::u16string* out) override;

  /// Own entries in insertion order.
  const std::vector<Entry>& Entries() const { return entries_; }
  /// The value in effect (own, else inherited when asked), or nothing.
  std::optional<Value> Find(std::int32_t id, bool inherit) const;
  std::int32_t WordOr(std::int32_t id, std::int32_t fallback) const;
  IAttributeSet* Parent() const { return parent_; }
  /// Sets without telling the observer (the library's own bookkeeping, such as taking 3007 back).
  void RemoveQuietly(std::int32_t id);
  void SetObserver(AttributeObserver* observer) { observer_ = observer; }
  /// Suspends change reports while the owner runs a sink callback on this set.
  void SuspendReports(bool on) { suspended_ = on; }

  /// Every own property of any IAttributeSet, in insertion order.
  static std::vector<Entry> EntriesOf(IAttributeSet* set);

private:
  Entry* FindOwn(std::int32_t id);
  void Put(std::int32_t id, Value value);
  void Changed();
  void Gather(IAttributeSet* source);

  std::vector<Entry> entries_;
  IAttributeSet* parent_ = nullptr;  // counted
  AttributeObserver* observer_ = nullptr;
  bool suspended_ = false;
  bool gathered_ = false;  // a gather (mode 4) started on this set and nothing else changed it since
};

/// A new empty set with one reference for the caller.
AttributeSet* NewAttributeSet();

}  // namespace drawing
