/*
 * Stores id/value pairs, each a 32-bit word or a string, and resolves missing ids through a chain
 * of counted parent sets. Reads go through Find, which looks at the set's own entries and then
 * asks the parent; writes go through Put and then Changed, which notifies the observer. Sets of
 * another implementation are read through the IAttributeSet face, while native ones are accessed
 * directly. CopyFrom merges, replaces, or gathers the values common to several sources, with
 * gathered_ carrying the state between gathering calls.
 */
#include "platform/drawing/AttributeSet.h"

#include <algorithm>

namespace drawing {
namespace {

// Walks a snapshot of ids taken at creation, so later changes to the set do not disturb an
// enumeration in progress.
class IdEnum final : public com::Object<IAttributeSetEnum> {
public:
  explicit IdEnum(std::vector<std::int32_t> ids) : ids_(std::move(ids)) {}
  HRESULT Next(ULONG count, std::int32_t* ids, ULONG* fetched) override {
    if (!ids && count > 0) return E_POINTER;
    ULONG n = 0;
    while (n < count && pos_ < ids_.size()) ids[n++] = ids_[pos_++];
    if (fetched) *fetched = n;
    // S_FALSE marks a short read, not a failure: with three ids, Next(2) gives two and S_OK, and a
    // second Next(2) gives one and S_FALSE.
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    // Cannot wrap below zero, because Next and Skip both stop pos_ at the size.
    std::size_t left = ids_.size() - pos_;
    pos_ += std::min<std::size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    pos_ = 0;
    return S_OK;
  }

private:
  std::vector<std::int32_t> ids_;
  std::size_t pos_ = 0;
};

// Null for a null pointer or a foreign implementation; callers take that as the sign to use the
// face.
AttributeSet* Native(IAttributeSet* set) { return dynamic_cast<AttributeSet*>(set); }

// The value in effect in any set, through the face when it is not ours.
std::optional<AttributeSet::Value> ReadAny(IAttributeSet* set, std::int32_t id, bool inherit) {
  if (!set) return std::nullopt;
  if (auto* own = Native(set)) return own->Find(id, inherit);
  // The face has no call that tells the type, so the word is tried first and the string only if
  // that fails.
  std::int32_t word = 0;
  if (set->Lookup(id, inherit ? 1 : 0, &word) == S_OK) return AttributeSet::Value{word};
  std::u16string text;
  if (set->GetString(id, inherit ? 1 : 0, &text) == S_OK) return AttributeSet::Value{std::move(text)};
  return std::nullopt;
}

}  // namespace

AttributeSet* NewAttributeSet() { return com::MakeObject<AttributeSet>(); }

AttributeSet::~AttributeSet() {
  if (parent_) parent_->Release();
}

// Returns copies of the set's own entries, without inherited ones, so callers may alter this set
// while going through the result.
std::vector<AttributeSet::Entry> AttributeSet::EntriesOf(IAttributeSet* set) {
  if (!set) return {};
  if (auto* own = Native(set)) return own->entries_;
  std::vector<Entry> result;
  IAttributeSetEnum* ids = nullptr;
  if (FAILED(set->GetIds(IAttributeSetEnum::kIID, reinterpret_cast<void**>(&ids))) || !ids) return result;
  std::int32_t id = 0;
  ULONG got = 0;
  while (ids->Next(1, &id, &got) == S_OK && got == 1) {
    if (auto v = ReadAny(set, id, false)) result.push_back({id, std::move(*v)});
  }
  ids->Release();
  return result;
}

AttributeSet::Entry* AttributeSet::FindOwn(std::int32_t id) {
  for (auto& e : entries_)
    if (e.id == id) return &e;
  return nullptr;
}

// The nearest entry wins whatever its type: a string stored here hides a word with the same id in
// the parent, and a word read then fails instead of reaching further up.
std::optional<AttributeSet::Value> AttributeSet::Find(std::int32_t id, bool inherit) const {
  for (const auto& e : entries_)
    if (e.id == id) return e.value;
  if (!inherit || !parent_) return std::nullopt;
  return ReadAny(parent_, id, true);
}

std::int32_t AttributeSet::WordOr(std::int32_t id, std::int32_t fallback) const {
  auto v = Find(id, true);
  if (!v || !std::holds_alternative<std::int32_t>(*v)) return fallback;
  return std::get<std::int32_t>(*v);
}

void AttributeSet::Put(std::int32_t id, Value value) {
  if (Entry* e = FindOwn(id))
    e->value = std::move(value);
  else
    entries_.push_back({id, std::move(value)});
}

void AttributeSet::Changed() {
  // Any ordinary edit ends a gathering run, so the next mode 4 copy counts as the first object
  // again. This happens even while notifications are suspended.
  gathered_ = false;
  if (observer_ && !suspended_) observer_->OnAttributesChanged();
}

void AttributeSet::RemoveQuietly(std::int32_t id) {
  std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

HRESULT AttributeSet::GetParent(IAttributeSet** out) {
  if (!out) return E_POINTER;
  *out = parent_;
  if (parent_) parent_->AddRef();
  return S_OK;
}

HRESULT AttributeSet::SetParent(IAttributeSet* parent) {
  // A parent chain that comes back here would make every inheriting read loop for ever.
  for (IAttributeSet* p = parent; p;) {
    if (p == static_cast<IAttributeSet*>(this)) return E_INVALIDARG;
    auto* native = Native(p);
    if (!native) break;  // a foreign set cannot reach us without going through one of ours
    p = native->parent_;
  }
  // The new parent is counted before the old one is released, so passing the current parent again
  // cannot destroy it in between.
  if (parent) parent->AddRef();
  if (parent_) parent_->Release();
  parent_ = parent;
  Changed();
  return S_OK;
}

// Always inherits, and stores -1 on failure; Lookup lets the caller choose inheritance and leaves
// the output untouched when it fails.
HRESULT AttributeSet::GetValue(std::int32_t id, std::int32_t* out) {
  if (!out) return E_POINTER;
  auto v = Find(id, true);
  if (!v || !std::holds_alternative<std::int32_t>(*v)) {
    *out = static_cast<std::int32_t>(0xFFFFFFFFu);
    return E_FAIL;
  }
  *out = std::get<std::int32_t>(*v);
  return S_OK;
}

HRESULT AttributeSet::Lookup(std::int32_t id, BOOL inherit, std::int32_t* out) {
  if (!out) return E_POINTER;
  auto v = Find(id, inherit != 0);
  if (!v || !std::holds_alternative<std::int32_t>(*v)) return E_FAIL;
  *out = std::get<std::int32_t>(*v);
  return S_OK;
}

HRESULT AttributeSet::SetValue(std::int32_t id, std::int32_t value) {
  Put(id, value);
  Changed();
  return S_OK;
}

HRESULT AttributeSet::SetString(std::int32_t id, std::u16string_view text) {
  Put(id, std::u16string(text));
  Changed();
  return S_OK;
}

HRESULT AttributeSet::GetString(std::int32_t id, BOOL inherit, std::u16string* out) {
  if (!out) return E_POINTER;
  auto v = Find(id, inherit != 0);
  if (!v || !std::holds_alternative<std::u16string>(*v)) return E_FAIL;
  *out = std::get<std::u16string>(*v);
  return S_OK;
}

HRESULT AttributeSet::Remove(std::int32_t id) {
  std::size_t before = entries_.size();
  RemoveQuietly(id);
  // Nothing was removed, so the observer stays quiet and a gathering run goes on.
  if (entries_.size() == before) return S_FALSE;
  Changed();
  return S_OK;
}

HRESULT AttributeSet::Clear() {
  entries_.clear();
  Changed();
  return S_OK;
}

// Narrows the record to what all sources share. If the first source shows 7=1 and inherits 8=3, an
// empty record gains both; a second source showing 7=1 and 8=4 then leaves only 7=1.
void AttributeSet::Gather(IAttributeSet* source) {
  if (!gathered_) {
    // The first object: every value it shows, own or inherited, that the record lacks.
    std::vector<std::int32_t> ids;
    for (IAttributeSet* s = source; s;) {
      for (const auto& e : EntriesOf(s))
        if (std::find(ids.begin(), ids.end(), e.id) == ids.end()) ids.push_back(e.id);
      auto* native = Native(s);
      s = native ? native->parent_ : nullptr;
    }
    // Values are read from the source itself, not from the ancestor that listed the id, so the
    // nearest definition wins.
    for (std::int32_t id : ids)
      if (!FindOwn(id))
        if (auto v = ReadAny(source, id, true)) entries_.push_back({id, std::move(*v)});
  } else {
    // Every further object: keep only the values it shows as well.
    std::erase_if(entries_, [&](const Entry& e) {
      auto v = ReadAny(source, e.id, true);
      // The comparison covers type as well as content, so a word never matches a string.
      return !v || *v != e.value;
    });
  }
}

HRESULT AttributeSet::CopyFrom(IAttributeSet* source, std::int32_t mode) {
  if (!source) return E_INVALIDARG;
  if (source == static_cast<IAttributeSet*>(this)) return S_OK;
  switch (mode) {
    // Merges: the source's own entries overwrite equal ids, and other entries and the parent stay.
    case 0:
      for (auto& e : EntriesOf(source)) Put(e.id, std::move(e.value));
      Changed();
      return S_OK;
    case 4: {
      Gather(source);
      // Calls the observer directly because Changed would clear gathered_ and make each source
      // look like the first.
      if (observer_ && !suspended_) observer_->OnAttributesChanged();
      gathered_ = true;
      return S_OK;
    }
    // Replaces: own entries the source lacks are dropped, the rest are overwritten, and the
    // source's parent, if it has one, is taken over.
    case 5: {
      auto theirs = EntriesOf(source);
      std::erase_if(entries_, [&](const Entry& e) {
        return std::none_of(theirs.begin(), theirs.end(), [&](const Entry& t) { return t.id == e.id; });
      });
      for (auto& e : theirs) Put(e.id, std::move(e.value));
      IAttributeSet* parent = nullptr;
      if (SUCCEEDED(source->GetParent(&parent)) && parent) {
        SetParent(parent);  // reports the change
        // Gives back the reference from GetParent; SetParent has taken its own.
        parent->Release();
      } else {
        Changed();
      }
      return S_OK;
    }
    default:
      return E_INVALIDARG;
  }
}

HRESULT AttributeSet::GetIds(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  std::vector<std::int32_t> ids;
  ids.reserve(entries_.size());
  for (const auto& e : entries_) ids.push_back(e.id);
  auto* e = com::MakeObject<IdEnum>(std::move(ids));
  HRESULT hr = e->QueryInterface(iid, out);
  // Drops the creation reference. After a successful query the caller's reference keeps the
  // enumerator alive; after a failed one this destroys it.
  e->Release();
  return hr;
}

HRESULT AttributeSet::Clone(IAttributeSet** out) {
  if (!out) return E_POINTER;
  AttributeSet* copy = NewAttributeSet();
  copy->entries_ = entries_;
  copy->parent_ = parent_;
  // The copy shares the parent and needs its own reference, since its destructor releases one. The
  // observer is not carried over.
  if (parent_) parent_->AddRef();
  *out = copy;
  return S_OK;
}

}  // namespace drawing
