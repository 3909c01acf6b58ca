#pragma once
// The XML data-binding runtime: schema description tables, bound elements with typed accessors,
// I/O scopes with the element factory, and loading and saving over streams.
//
// Every element carries a pointer to the description table of its schema type (TypeInfo). Its
// attributes are kept as the text read or set (typed accessors convert on the way in and out, so an
// element saved unchanged writes what it read); its children are kept in schema order, each under the
// "order key" of its place in the content model. Members of one choice group or of one repeated
// sequence share a key, so they keep their order of creation. Content the schema does not describe
// (foreign elements and attributes) is kept with its element, in order, and written back.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/xml/Stream.h"

namespace sbind {

/// Namespaces the binding knows, by id. Elements and attributes of other namespaces keep their URI.
namespace ns {
enum : std::uint16_t {
  none = 0,   // unqualified
  pml,        // http://schemas.openxmlformats.org/presentationml/2006/main
  dml,        // http://schemas.openxmlformats.org/drawingml/2006/main
  rel,        // http://schemas.openxmlformats.org/officeDocument/2006/relationships
  ch,         // http://schemas.openxmlformats.org/drawingml/2006/chart
  cdr,        // .../drawingml/2006/chartDrawing
  dgm,        // .../drawingml/2006/diagram
  pic,        // .../drawingml/2006/picture
  lc,         // .../drawingml/2006/lockedCanvas
  st,         // .../officeDocument/2006/sharedTypes
  vml,        // urn:schemas-microsoft-com:vml
  vmlo,       // urn:schemas-microsoft-com:office:office
  w10,        // urn:schemas-microsoft-com:office:word
  xls,        // urn:schemas-microsoft-com:office:excel
  pvml,       // urn:schemas-microsoft-com:office:powerpoint
  dsp,        // http://schemas.microsoft.com/office/drawing/2008/diagram
  xml,        // http://www.w3.org/XML/1998/namespace
  mc,         // http://schemas.openxmlformats.org/markup-compatibility/2006
  wml,        // http://schemas.openxmlformats.org/wordprocessingml/2006/main (kept as foreign content)
  count,
  foreign = 0xffff  // any other namespace: the element or attribute keeps its URI
};
}  // namespace ns

struct NamespaceInfo {
  const char* uri;
  const char* prefix;  // the conventional prefix written
  std::uint16_t uri_size, prefix_size;
};
namespace detail {
extern const NamespaceInfo kNamespaceTable[ns::count + 1];  // the last entry: no namespace
}
/// The table of known namespaces, indexed by ns id.
inline const NamespaceInfo& Namespace(std::uint16_t id) {
  return detail::kNamespaceTable[id < ns::count ? id : std::uint16_t{ns::count}];
}
/// The id of a namespace URI, ns::foreign when unknown; ns::none for the empty URI.
std::uint16_t NamespaceId(std::string_view uri);
/// True for the namespaces of the Strict edition (purl.oclc.org/ooxml/...), which the binding does not read.
bool IsStrictNamespace(std::string_view uri);

/// How an attribute's text is delivered.
enum class ValueKind : std::uint8_t {
  Text,        // UTF-16 string, copied whole
  Enum,        // 1-based position of the keyword in the schema's enumeration
  Bool,        // 0/1; reads true/false/1/0 (and on/off); writes "1"/"0"
  VmlBool,     // 0/1; reads t/f/true/false; writes "t"/"f"
  Int32,
  UInt32,
  Int64,
  Double,
  Percent,     // double, 1.0 = 100 %; reads "50%" and the scaled integer form
  Coordinate,  // int64 EMU; reads plain numbers and universal measures ("2.5in", "10mm", "12pt")
  HexColor,    // 32-bit number from hex ("FF8000")
};

struct EnumInfo {
  const char* const* words;
  std::uint16_t count;
};

struct TypeInfo;
class Element;

struct AttrInfo {
  std::uint16_t ns;
  const char* local;
  ValueKind kind;
  const EnumInfo* enums;  // for Enum
  std::uint32_t scale;    // for Percent: the integer form's value of 100 % (100000 or 100)
  std::uint16_t local_size;
};

struct ChildInfo {
  std::uint16_t ns;
  const char* local;
  const TypeInfo* type;   // null: content kept verbatim (a namespace the binding does not bind)
  std::uint16_t key;      // order key: children are written in ascending key order
  std::int16_t group;     // choice group index within the type, -1 when none
  bool repeated;
  bool wildcard;          // xsd:any: elements not listed otherwise land here
  std::uint16_t local_size;
};

struct ChoiceInfo {
  const char* name;
  bool repeated;
};

enum class Content : std::uint8_t { Elements, Simple, Mixed };

struct TypeInfo {
  const char* name;        // schema type name, e.g. "CT_Slide"
  std::uint16_t ns;        // namespace of the schema that declares it
  const AttrInfo* attrs;
  std::uint16_t attr_count;
  const ChildInfo* children;
  std::uint16_t child_count;
  const ChoiceInfo* choices;
  std::uint16_t choice_count;
  Content content;
  const TypeInfo* base;    // the type it extends, or null
  // Makes an empty element of the generated class in `place` (sizeof(Element) bytes from the pool
  // or a loaded part's arena; generated classes add no data members).
  Element* (*make)(void* place);
  // Name indexes: open-addressing tables of slots (-1 marks an empty place) by NameHash, mask + 1
  // places each; of two slots with one name the first is listed. Null: search the table.
  const std::int16_t* attr_index;
  const std::int16_t* child_index;  // named children only (no wildcards)
  std::uint16_t attr_index_mask;
  std::uint16_t child_index_mask;
  std::int16_t first_wildcard;      // the first xsd:any slot, -1 when none
};

namespace detail {
/// The hash of the name indexes: FNV-1a over the local name, then the namespace id mixed in.
/// tools/schemagen computes the same function when it writes the indexes.
inline constexpr std::uint32_t kNameHashBasis = 2166136261u;
constexpr std::uint32_t NameHashStep(std::uint32_t h, char c) {
  return (h ^ static_cast<unsigned char>(c)) * 16777619u;
}
constexpr std::uint32_t NameHashFinish(std::uint32_t h, std::uint16_t ns_id) {
  h = (h ^ ns_id) * 16777619u;
  return h ^ (h >> 15);
}
constexpr std::uint32_t NameHash(std::uint16_t ns_id, std::string_view local) {
  std::uint32_t h = kNameHashBasis;
  for (char c : local) h = NameHashStep(h, c);
  return NameHashFinish(h, ns_id);
}
// Compares n bytes a word at a time, reading nothing outside [a, a + n) and [b, b + n).
inline bool SameChars(const char* a, const char* b, std::size_t n) {
  auto load8 = [](const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
  };
  auto load4 = [](const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  };
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8)
      if (load8(a + i) != load8(b + i)) return false;
    return load8(a + n - 8) == load8(b + n - 8);
  }
  if (n >= 4) return load4(a) == load4(b) && load4(a + n - 4) == load4(b + n - 4);
  if (n >= 2) return a[0] == b[0] && a[1] == b[1] && a[n - 1] == b[n - 1];
  return n == 0 || a[0] == b[0];
}
inline bool SameName(std::string_view s, const char* c) {
  for (char ch : s)
    if (*c++ != ch) return false;
  return *c == 0;
}
/// The slot of a named attribute or child through the type's index (or a search without one);
/// -1 when the type does not list the name. `hash` is NameHash(ns_id, local).
template <typename Info>
inline int FindSlot(const Info* infos, int count, const std::int16_t* index, std::uint32_t mask,
                    std::uint16_t ns_id, std::string_view local, std::uint32_t hash) {
  if (local.empty()) return -1;
  if (index) {
    for (std::uint32_t i = hash & mask;; i = (i + 1) & mask) {
      int slot = index[i];
      if (slot < 0) return -1;
      const Info& info = infos[slot];
      if (info.ns == ns_id && info.local_size == local.size() && SameChars(info.local, local.data(), local.size()))
        return slot;
    }
  }
  for (int i = 0; i < count; ++i) {
    if constexpr (requires { infos[i].wildcard; })
      if (infos[i].wildcard) continue;
    if (infos[i].ns == ns_id && SameName(local, infos[i].local)) return i;
  }
  return -1;
}
inline int FindAttributeSlot(const TypeInfo& t, std::uint16_t ns_id, std::string_view local, std::uint32_t hash) {
  return FindSlot(t.attrs, t.attr_count, t.attr_index, t.attr_index_mask, ns_id, local, hash);
}
inline int FindChildSlot(const TypeInfo& t, std::uint16_t ns_id, std::string_view local, std::uint32_t hash) {
  return FindSlot(t.children, t.child_count, t.child_index, t.child_index_mask, ns_id, local, hash);
}
}  // namespace detail

/// A global element of the schemas: its name, its type and its factory code.
struct GlobalElementInfo {
  std::uint16_t ns;
  const char* local;
  const TypeInfo* type;
  std::uint32_t code;
};
/// The table of global elements (generated).
const GlobalElementInfo* GlobalElements(std::size_t* count);
const GlobalElementInfo* FindGlobalElement(std::uint16_t ns, std::string_view local);
const GlobalElementInfo* FindGlobalElement(std::uint32_t code);

/// The type of plain text elements (a:t, c:v, c:f ...) and of untyped nodes.
extern const TypeInfo kTextType;

/// Errors of the binding: a failed write, a refused document.
class exception : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

/// One attribute as it stands, in document order.
struct AttributeView {
  std::uint16_t ns;
  std::string_view ns_uri;
  std::string_view prefix;
  std::string_view local;
  std::string_view value;  // UTF-8
  int slot;                // index in the type's table, -1 for a foreign attribute
};

// Sanitizer builds take every block from the general heap, so that they keep seeing each one.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VL_XML_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VL_XML_POOL 0
#endif
#endif
#ifndef VL_XML_POOL
#define VL_XML_POOL 1
#endif

namespace detail {
/// Pooled storage of the binding's small objects (elements, their attribute and child arrays):
/// per-thread free lists of 16-byte size classes up to kPoolMaxBlock (Pool.cpp).
inline constexpr std::size_t kPoolMaxBlock = 512;
inline constexpr std::size_t kPoolGrain = 16;
#if VL_XML_POOL
struct PoolBlock {
  PoolBlock* next;
};
struct PoolState {
  PoolBlock* free[kPoolMaxBlock / kPoolGrain];
  char* bump;
  char* bump_end;
};
extern constinit thread_local PoolState t_pool;
void* PoolCarve(std::size_t bytes);  // a new block from the thread's current chunk
inline void* PoolAllocate(std::size_t n) {
  if (n > kPoolMaxBlock) return ::operator new(n);
  std::size_t c = n == 0 ? 0 : (n - 1) / kPoolGrain;
  PoolState& pool = t_pool;
  if (PoolBlock* b = pool.free[c]) {
    pool.free[c] = b->next;
    return b;
  }
  return PoolCarve((c + 1) * kPoolGrain);
}
inline void PoolFree(void* p, std::size_t n) noexcept {
  if (!p) return;
  if (n > kPoolMaxBlock) return ::operator delete(p);
  std::size_t c = n == 0 ? 0 : (n - 1) / kPoolGrain;
  PoolState& pool = t_pool;
  auto* b = static_cast<PoolBlock*>(p);
  b->next = pool.free[c];
  pool.free[c] = b;
}
#else
inline void* PoolAllocate(std::size_t n) { return ::operator new(n); }
inline void PoolFree(void* p, std::size_t) noexcept { ::operator delete(p); }
#endif

/// Storage of one loaded part, freed as a whole: the elements the loader makes and their attribute
/// and child arrays. Blocks are carved from chunks that grow with the part; nothing is freed one by
/// one (an element removed from a loaded tree is destroyed, its block stays until the part goes).
/// Sanitizer builds take every block from the general heap, so that they keep seeing each one.
class Arena {
public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena();
  /// The size of the first chunk, from the bytes the tree is expected to take.
  void Expect(std::size_t tree_bytes);
  /// The most the arena may take; beyond it an allocation throws sbind::exception.
  void Limit(std::size_t bytes) { limit_ = bytes; }
  /// The bytes taken from the heap so far.
  std::size_t used() const { return used_; }
  void* Allocate(std::size_t n) {
#if VL_XML_POOL
    n = (n + 7) & ~std::size_t{7};
    if (n <= static_cast<std::size_t>(end_ - cur_)) {
      void* p = cur_;
      cur_ += n;
      return p;
    }
#endif
    return Grow(n);
  }

private:
  void* Grow(std::size_t n);
  struct Chunk {
    Chunk* next;
  };
  char* cur_ = nullptr;
  char* end_ = nullptr;
  Chunk* chunks_ = nullptr;
  std::size_t next_size_ = std::size_t{16} << 10;
  std::size_t used_ = 0;
  std::size_t limit_ = ~std::size_t{0};
};

/// The text of a parsed part and the arena of its elements, kept with the root of the tree read
/// from it: the attribute values of the tree are views into the text. Elements cannot be taken out
/// of a tree, so no view or arena element outlives it.
struct KeptText {
  std::string text;
  Arena arena;
  KeptText* next = nullptr;
};

/// A growable array of trivially copyable entries (an element's attributes and children). Its
/// storage is a pool block, or a block of a loaded part's arena ("borrowed": never freed here;
/// growing moves the entries to a pool block).
template <typename T>
class Array {
  static_assert(std::is_trivially_copyable_v<T>);

public:
  Array() = default;
  Array(const Array&) = delete;
  Array& operator=(const Array&) = delete;
  ~Array() { Release(); }

  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T& back() { return data_[size_ - 1]; }
  const T& back() const { return data_[size_ - 1]; }

  void reserve(std::size_t n) {
    if (n > cap_) GrowTo(n);
  }
  void push_back(const T& v) {
    if (size_ == cap_) GrowTo(cap_ < 2 ? 4 : std::size_t{cap_} * 2);
    data_[size_++] = v;
  }
  T* insert(T* pos, const T& v) {
    std::size_t i = static_cast<std::size_t>(pos - data_);
    if (size_ == cap_) GrowTo(cap_ < 2 ? 4 : std::size_t{cap_} * 2);
    if (i < size_) std::memmove(data_ + i + 1, data_ + i, (size_ - i) * sizeof(T));
    data_[i] = v;
    ++size_;
    return data_ + i;
  }
  /// Drops the entries from `n` on (they are trivially destructible).
  void truncate(std::size_t n) {
    if (n < size_) size_ = static_cast<std::uint32_t>(n);
  }
  /// Takes borrowed storage of `cap` entries, the first `size` of them filled (the array must hold
  /// no storage).
  void adopt(T* storage, std::uint32_t cap, std::uint32_t size = 0) {
    data_ = storage;
    cap_ = cap;
    size_ = size;
    borrowed_ = true;
  }
  bool holds_storage() const { return data_ != nullptr; }
  /// Whether the storage is a pool block of its own (freed with the array).
  bool owns_storage() const { return data_ != nullptr && !borrowed_; }

private:
  void GrowTo(std::size_t n) {
    if (n > 0x7fffffffu) throw std::bad_alloc();
    T* p = static_cast<T*>(PoolAllocate(n * sizeof(T)));
    if (size_) std::memcpy(p, data_, size_ * sizeof(T));
    Release();
    data_ = p;
    cap_ = static_cast<std::uint32_t>(n);
    borrowed_ = false;
  }
  void Release() noexcept {
    if (data_ && !borrowed_) PoolFree(data_, std::size_t{cap_} * sizeof(T));
  }
  T* data_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t cap_ : 31 = 0;
  std::uint32_t borrowed_ : 1 = 0;
};

/// Tests only: the loader copies pugixml's tree through its public interface instead of reading its
/// nodes directly (the path taken when the library's node layout is not the one expected).
void UseCopiedTree(bool on);

}  // namespace detail

/// A bound element. Untyped nodes (foreign content, node trees) are Elements without a type table
/// (type() == nullptr); text nodes inside foreign content are Elements with is_text().
class Element {
public:
  Element() = default;
  explicit Element(const TypeInfo* type) : type_(type) {}
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;
  virtual ~Element();

  static void* operator new(std::size_t n) { return detail::PoolAllocate(n); }
  static void operator delete(void* p, std::size_t n) noexcept { detail::PoolFree(p, n); }

  /// Names longer than this are refused where names are read or set.
  static constexpr std::size_t kMaxNameSize = 0xFFFF;

  const TypeInfo* type() const { return type_; }
  bool IsType(const TypeInfo& t) const;  // exactly this type or derived from it
  bool is_text() const { return is_text_; }

  // Name.
  std::uint16_t ns() const { return ns_; }
  std::string_view ns_uri() const;
  std::string_view prefix() const;
  std::string_view local_name() const { return {local_data_, local_size_}; }
  bool HasLocalName(std::string_view local) const { return local_name() == local; }
  bool Is(std::uint16_t ns_id, std::string_view local) const { return ns_ == ns_id && local_name() == local; }
  bool Is(std::string_view ns_uri, std::string_view local) const;
  /// Names the element: namespace URI, prefix key (kept only for a namespace the binding does not
  /// know; known namespaces are written with their conventional prefix) and local name.
  void SetQName(std::string_view ns_uri, std::string_view prefix, std::string_view local);
  void SetQName(std::uint16_t ns_id, std::string_view local);

  // Attributes in document order.
  std::size_t attribute_count() const { return attrs_.size(); }
  inline AttributeView attribute(std::size_t i) const;
  /// A foreign attribute by name; nullopt when absent.
  std::optional<std::string_view> foreign_attribute(std::string_view ns_uri, std::string_view local) const;
  void set_foreign_attribute(std::string_view ns_uri, std::string_view prefix, std::string_view local,
                             std::string_view value);

  // Attributes by slot of the type table (the generated accessors call these).
  bool attr_has(int slot) const { return find_attr(slot) != nullptr; }
  /// The text of the attribute as read or set (UTF-8); nullopt when absent.
  std::optional<std::string_view> attr_raw(int slot) const {
    const Attr* a = find_attr(slot);
    if (!a) return std::nullopt;
    return std::string_view(a->data, a->size);
  }
  void attr_set_raw(int slot, std::string_view utf8);
  void attr_clear(int slot);

  std::optional<std::u16string> attr_text(int slot) const;
  void attr_set_text(int slot, std::u16string_view v);
  std::optional<int> attr_enum(int slot) const;
  void attr_set_enum(int slot, int index);  // out-of-range indices are refused (exception)
  std::optional<std::uint8_t> attr_bool(int slot) const;
  void attr_set_bool(int slot, bool v);
  std::optional<std::int32_t> attr_i32(int slot) const;
  void attr_set_i32(int slot, std::int32_t v);
  std::optional<std::uint32_t> attr_u32(int slot) const;
  void attr_set_u32(int slot, std::uint32_t v);
  std::optional<std::int64_t> attr_i64(int slot) const;
  void attr_set_i64(int slot, std::int64_t v);
  std::optional<double> attr_double(int slot) const;
  void attr_set_double(int slot, double v);

  // Children by slot of the type table.
  Element* child(int slot) const;
  std::size_t child_count(int slot) const;
  Element* child_item(int slot, std::size_t index) const;
  /// Replaces the child of the slot (null removes it). The element is renamed to the slot's name.
  void child_set(int slot, std::unique_ptr<Element> e);
  Element& child_ensure(int slot);
  Element& child_append(int slot, std::unique_ptr<Element> e = nullptr);
  void child_remove(int slot);

  // Choice groups.
  /// 1-based alternative (in the order of the type's table) of the first member present; 0 when none.
  int choice_kind(int group) const;
  std::size_t group_count(int group) const;
  Element* group_item(int group, std::size_t index) const;
  int group_item_kind(int group, std::size_t index) const;

  // All children in order (typed, foreign and text nodes).
  std::size_t node_count() const { return children_.size(); }
  Element* node(std::size_t i) const { return i < children_.size() ? children_[i].elem : nullptr; }
  /// A new untyped child at the end (node trees), or typed when (ns, local) names a global element.
  Element& append_node(std::string_view ns_uri, std::string_view prefix, std::string_view local);
  /// Adds an element under the key of its slot or, when it fits none, at the end (ownership moves).
  Element& adopt_node(std::unique_ptr<Element> e);
  int slot() const { return slot_; }

  // Text content (simple-content elements, text nodes).
  std::u16string text() const;
  std::string_view text_utf8() const { return {text_data_ ? text_data_ : "", text_size_}; }
  void set_text(std::u16string_view t);
  void set_text_utf8(std::string_view t) { SetText(t); }

  /// A copy of the element and its subtree.
  std::unique_ptr<Element> Clone() const;

private:
  friend class TreeBuilder;
  friend class TreeWriter;
  struct ForeignName {
    static void* operator new(std::size_t n) { return detail::PoolAllocate(n); }
    static void operator delete(void* p, std::size_t n) noexcept { detail::PoolFree(p, n); }
    std::uint16_t ns;
    std::string uri, prefix, local;
  };
  // An attribute's value is a view into the text of the part it was read from (kept by the root
  // of the tree read) or, once set or copied, its own block from the pool (size + 1 bytes).
  struct Attr {
    const char* data;
    std::uint32_t size;
    std::int16_t slot;  // -1: foreign
    bool owned;
    ForeignName* name;  // foreign attributes only; owned
    std::string_view value() const { return {data, size}; }
  };
  static void SetValue(Attr& a, std::string_view v);  // an owned copy of v
  void SetText(std::string_view t);                    // an owned copy of t
  void FreeText() noexcept {
    if (text_owned_) detail::PoolFree(const_cast<char*>(text_data_), std::size_t{text_size_} + 1);
    text_data_ = nullptr;
    text_size_ = 0;
    text_owned_ = false;
  }
  static void ReleaseAttr(const Attr& a) noexcept {  // the attribute is dropped
    if (a.owned) detail::PoolFree(const_cast<char*>(a.data), std::size_t{a.size} + 1);
    delete a.name;
  }
  static void FreeAttr(Attr& a) noexcept {
    if (a.owned) detail::PoolFree(const_cast<char*>(a.data), std::size_t{a.size} + 1);
    delete a.name;
    a.owned = false;
    a.name = nullptr;
  }
  const Attr* find_attr(int slot) const {
    for (const Attr& a : attrs_)
      if (a.slot == slot) return &a;
    return nullptr;
  }
  // A child and its order key. The element is owned: made by the pool (new) or, for an element a
  // loader made (in_arena_), in the arena of the part it was read from, which the root keeps.
  struct Child {
    std::uint16_t key;
    Element* elem;
  };
  /// Ends an owned element: deleted, or, when its block belongs to an arena, destroyed only if it
  /// may hold anything outside the arena; else only its children are ended (the arena goes whole).
  static void Destroy(Element* e) noexcept {
    if (!e) return;
    if (!e->in_arena_) delete e;
    else if (e->holds_outside_) e->~Element();
    else EndChildren(e);
  }
  static void EndChildren(Element* e) noexcept {
    assert(!e->HoldsOutsideArena());
    for (const Child& c : e->children_) {
      Element* k = c.elem;
      if (k->in_arena_ && !k->holds_outside_) {
        if (!k->children_.empty()) EndChildren(k);
        else assert(!k->HoldsOutsideArena());
      } else {
        Destroy(k);
      }
    }
  }
  /// Whether destroying the element would free anything but its children: its own name, kept
  /// parts, a text longer than the string's inline buffer, pool arrays, owned values or foreign
  /// attribute names. Every place that gives an element such storage sets holds_outside_; this is
  /// the check of that in debug builds.
  bool HoldsOutsideArena() const noexcept {
    if (name_ || kept_ || attrs_.owns_storage() || children_.owns_storage() || text_owned_) return true;
    for (const Attr& a : attrs_)
      if (a.owned || a.name) return true;
    return false;
  }
  /// Marks the element as holding storage outside its part's arena (set before that storage is
  /// taken; never cleared).
  void TakesOutside() noexcept { holds_outside_ = true; }
  std::size_t insert_pos(std::uint16_t key) const;
  void name_from_slot(Element& e, int slot) const;
  const AttrInfo& attr_info(int slot) const {
    if (!type_ || slot < 0 || slot >= type_->attr_count) [[unlikely]]
      BadAttributeSlot();
    return type_->attrs[slot];
  }
  [[noreturn]] static void BadAttributeSlot();
  void insert_child(std::size_t pos, std::uint16_t key, std::unique_ptr<Element> e);
  void set_local(std::string_view local) {
    local_data_ = local.data();
    local_size_ = static_cast<std::uint16_t>(local.size());
  }

  const TypeInfo* type_ = nullptr;
  const char* local_data_ = "";            // the local name: in a static table or in name_
  std::unique_ptr<ForeignName> name_;      // own name storage (foreign names, renamed elements)
  detail::Array<Attr> attrs_;
  detail::Array<Child> children_;
  detail::KeptText* kept_ = nullptr;       // the text and arenas of the parts read into this element
  // Text content: a view into the text of the part it was read from (kept by the root of the tree
  // read) or, once set or copied, its own block from the pool (size + 1 bytes).
  const char* text_data_ = nullptr;
  std::uint32_t text_size_ = 0;
  std::uint16_t ns_ = ns::none;
  std::int16_t slot_ = -1;
  std::uint16_t local_size_ = 0;
  bool text_owned_ = false;
  bool is_text_ = false;
  bool in_arena_ = false;                  // the block belongs to a loaded part's arena
  bool holds_outside_ = false;             // may hold storage outside the arena: destroy it when it ends
};

inline AttributeView Element::attribute(std::size_t i) const {
  AttributeView v{};
  if (i >= attrs_.size()) return v;
  const Attr& a = attrs_[i];
  v.value = a.value();
  v.slot = a.slot;
  if (a.slot >= 0) {
    const AttrInfo& info = type_->attrs[a.slot];
    const NamespaceInfo& n = Namespace(info.ns);
    v.ns = info.ns;
    v.ns_uri = std::string_view(n.uri, n.uri_size);
    v.prefix = std::string_view(n.prefix, n.prefix_size);
    v.local = std::string_view(info.local, info.local_size);
  } else if (a.name) {
    const NamespaceInfo& n = Namespace(a.name->ns);
    bool foreign = a.name->ns == ns::foreign;
    v.ns = a.name->ns;
    v.ns_uri = foreign ? std::string_view(a.name->uri) : std::string_view(n.uri, n.uri_size);
    v.prefix = foreign ? std::string_view(a.name->prefix) : std::string_view(n.prefix, n.prefix_size);
    v.local = a.name->local;
  }
  return v;
}

/// Creates an empty element of a type, named after its first global element (if any).
std::unique_ptr<Element> MakeElement(const TypeInfo& type);

template <typename T>
T* cast(Element* e) {
  return e && e->IsType(T::kType) ? static_cast<T*>(e) : nullptr;
}
template <typename T>
const T* cast(const Element* e) {
  return e && e->IsType(T::kType) ? static_cast<const T*>(e) : nullptr;
}

/// Value converters of the simple types, locale-free.
namespace utils {
std::optional<bool> ParseBool(std::string_view s);        // true/false/1/0/t/f/on/off
std::optional<double> ParseDouble(std::string_view s);
std::string FormatDouble(double v);                       // shortest form that reads back; "15" not "15.0"
std::optional<double> ParsePercent(std::string_view s, std::uint32_t scale);
std::optional<std::int64_t> ParseCoordinate(std::string_view s);
std::optional<std::uint32_t> ParseHex(std::string_view s);
/// VML numbers: plain decimals and the "...f" form in 65536ths (opacity "32768f" = 0.5).
std::optional<double> ParseVmlNumber(std::string_view s);
/// VML doubles written as a wide stream's default would: 6 significant digits, no trailing zeros.
std::string FormatVmlNumber(double v);
/// VML lengths in EMU: cm, mm, in, pt, pc, px (96 per inch), em (12 pt) and plain numbers (px).
std::optional<std::int64_t> ParseVmlLength(std::string_view s);
std::string FormatVmlLength(std::int64_t emu);  // in points
}  // namespace utils

namespace impl {

/// One load or save failure, collected for the warning after an open.
struct LoadFailure {
  std::string source;   // the stream's name (the part name)
  std::string message;
};

/// An I/O scope: the element factory, the objects kept alive with the scope and the failures of the
/// loads run through it. Counted; the creator holds the first reference.
class IOSCOPE : public vlo::I_ref_count {
public:
  /// An empty element of the global element with that factory code, named after it; null for an
  /// unknown code. The caller owns it until it hands it to a parent.
  std::unique_ptr<Element> CreateElement(std::uint32_t code) const;
  /// An empty element of a schema type (unnamed until SetQName when the type has no global element).
  std::unique_ptr<Element> CreateElement(const TypeInfo& type) const { return MakeElement(type); }
  template <typename T>
  std::unique_ptr<T> Create() const {
    return std::unique_ptr<T>(static_cast<T*>(MakeElement(T::kType).release()));
  }

  /// Keeps an object alive as long as the scope ("auto objects").
  Element* Keep(std::unique_ptr<Element> e);
  template <typename T>
  T* KeepObject(std::shared_ptr<T> p) {
    auto* raw = p.get();
    kept_objects_.push_back(std::move(p));
    return raw;
  }

  const std::vector<LoadFailure>& failures() const { return failures_; }
  void AddFailure(std::string source, std::string message);

  /// The memory that the trees read through this scope may take in all, and what they took so
  /// far (the parts of one package are read through one scope). By default DefaultTreeLimit().
  void SetTreeLimit(std::size_t bytes) { tree_limit_ = bytes; }
  std::size_t tree_limit() const { return tree_limit_; }
  std::size_t tree_used() const { return tree_used_; }
  void AddTreeBytes(std::size_t n) { tree_used_ += n; }
  /// The budget of one part of `xml_bytes`: what is left of the scope's limit, at most a quarter
  /// of the limit, and no more than sax::kPartBytesPerXmlByte per byte of XML (at least
  /// sax::kPartBudgetFloor).
  std::size_t PartBudget(std::size_t xml_bytes) const;

  /// Namespaces whose mc:Choice branches this scope accepts besides those it binds (default none).
  void AddUnderstoodNamespace(std::string uri) { understood_.push_back(std::move(uri)); }
  bool Understands(std::string_view uri) const;

private:
  std::vector<std::unique_ptr<Element>> kept_;
  std::vector<std::shared_ptr<void>> kept_objects_;
  std::vector<LoadFailure> failures_;
  std::vector<std::string> understood_;
  std::size_t tree_limit_;
  std::size_t tree_used_ = 0;

public:
  IOSCOPE();
};

/// The default limit of the trees of one package: 2 GiB, or a quarter of the process's address
/// space limit or of the machine's memory when that is less.
std::size_t DefaultTreeLimit();

}  // namespace impl

namespace sax {

/// Limits of documents read.
inline constexpr std::size_t kMaxDepth = 256;
inline constexpr std::size_t kMaxAttributeBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMaxDocumentBytes = std::size_t{512} << 20;
/// The memory budget of one part (its text, its tree and the parser's records on the way) is at
/// most kPartBytesPerXmlByte per byte of its XML, at least kPartBudgetFloor, within the limit of
/// the scope (IOSCOPE::PartBudget). A part beyond its budget fails with a message; others still load.
inline constexpr std::size_t kPartBytesPerXmlByte = 32;
inline constexpr std::size_t kPartBudgetFloor = std::size_t{64} << 20;
inline constexpr std::size_t kDefaultTreeLimit = std::size_t{2} << 30;

/// Parses a part's XML into an already created root element. On failure the element keeps what was
/// read, the failure is added to the scope's list and the result is false.
bool load_element_here(impl::IOSCOPE* scope, void* context, vlo::Stream* stream, Element* element);
/// Writes the element tree as a part (UTF-8, standalone declaration). A failed write throws
/// sbind::exception; false only for a null argument.
bool save_element(impl::IOSCOPE* scope, void* context, const char* name, const Element* element,
                  vlo::Stream* stream);
/// Parses a document into an untyped node tree (global elements of the schemas below it are typed);
/// null on failure (collected in the scope).
std::unique_ptr<Element> load_node_tree(impl::IOSCOPE* scope, void* context, vlo::Stream* stream);
/// The same for VML drawing parts: accepts unquoted attribute values, unclosed <br> and stray '&'.
std::unique_ptr<Element> vml_load_node_tree(impl::IOSCOPE* scope, void* context, vlo::Stream* stream);
bool vml_save_node_tree(impl::IOSCOPE* scope, void* context, const Element* root, vlo::Stream* stream);
/// Reads a node (any element, typed or not) as an element of `into`'s type; false on a mismatch.
bool load_node_as(impl::IOSCOPE* scope, const Element& node, Element* into);

/// The pre-pass of the VML loader, exposed for tests: well-formed XML from VML's HTML-like syntax.
std::string RepairVml(std::string_view text);

}  // namespace sax
}  // namespace sbind

namespace msox {
/// A new I/O scope with one reference, the caller's.
sbind::impl::IOSCOPE* create_ioscope();
}  // namespace msox
