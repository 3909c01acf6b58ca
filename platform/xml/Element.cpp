// Bound elements: attributes by slot with their value converters, children in schema order.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <type_traits>

#include "platform/base/Utf.h"
#include "platform/xml/Sbind.h"

namespace msox::tables {
// Implements the element tree that the loader fills and programs edit. A TypeInfo table describes
// each type's attributes and children; an element stores its attributes as text tagged with a slot
// of that table, converted on every typed read or write, and its children as owned pointers in one
// list, each with a slot and an ordering key. Names, attributes or children that match no slot are
// kept with slot -1. Setters end in SetValue or SetText for text and in insert_child for children.
// The scope class at the end creates elements by code and shares out the memory budget among
// parts.
extern const sbind::GlobalElementInfo kGlobalElements[];
extern const std::size_t kGlobalElementCount;
}  // namespace msox::tables

namespace sbind {

namespace {
}  // namespace

namespace detail {
// The sizes are taken from the literals at compile time, less the closing NUL, so lookups need no
// strlen.
#define VL_NS(uri, prefix) {uri, prefix, sizeof(uri) - 1, sizeof(prefix) - 1}
// An entry's position is its namespace id: NamespaceId returns the index it found. The order must
// therefore agree with the ids in ns.
const NamespaceInfo kNamespaceTable[ns::count + 1] = {
    VL_NS("", ""),
    VL_NS("http://schemas.openxmlformats.org/presentationml/2006/main", "p"),
    VL_NS("http://schemas.openxmlformats.org/drawingml/2006/main", "a"),
    VL_NS("http://schemas.openxmlformats.org/officeDocument/2006/relationships", "r"),
    VL_NS("http://schemas.openxmlformats.org/drawingml/2006/chart", "c"),
    VL_NS("http://schemas.openxmlformats.org/drawingml/2006/chartDrawing", "cdr"),
    VL_NS("http://schemas.openxmlformats.org/drawingml/2006/diagram", "dgm"),
    VL_NS("http://schemas.openxmlformats.org/drawingml/2006/picture", "pic"),
    VL_NS("http://schemas.openxmlformats.org/drawingml/2006/lockedCanvas", "lc"),
    VL_NS("http://schemas.openxmlformats.org/officeDocument/2006/sharedTypes", "s"),
    VL_NS("urn:schemas-microsoft-com:vml", "v"),
    VL_NS("urn:schemas-microsoft-com:office:office", "o"),
    VL_NS("urn:schemas-microsoft-com:office:word", "w10"),
    VL_NS("urn:schemas-microsoft-com:office:excel", "x"),
    VL_NS("urn:schemas-microsoft-com:office:powerpoint", "pvml"),
    VL_NS("http://schemas.microsoft.com/office/drawing/2008/diagram", "dsp"),
    VL_NS("http://www.w3.org/XML/1998/namespace", "xml"),
    VL_NS("http://schemas.openxmlformats.org/markup-compatibility/2006", "mc"),
    VL_NS("http://schemas.openxmlformats.org/wordprocessingml/2006/main", "w"),
    VL_NS("", ""),
};
#undef VL_NS
}  // namespace detail

namespace {
const NamespaceInfo* const kNamespaces = detail::kNamespaceTable;


[[noreturn]] void Refuse(const char* what) { throw exception(what); }
}  // namespace

// Text-only children are declared with this type. It is recognised by its address, and child_set,
// child_append and adopt_node skip their type check for it.
const TypeInfo kTextType = {"text", ns::none, nullptr, 0, nullptr, 0, nullptr, 0, Content::Simple, nullptr, nullptr,
                            nullptr, nullptr, 0, 0, -1};


// The empty URI gives ns::none, and every URI outside the table gives the one id ns::foreign. Code
// that meets foreign must compare the URIs as well to tell two namespaces apart.
std::uint16_t NamespaceId(std::string_view uri) {
  if (uri.empty()) return ns::none;
  for (std::uint16_t i = 1; i < ns::count; ++i)
    if (uri == std::string_view(kNamespaces[i].uri, kNamespaces[i].uri_size)) return i;
  return ns::foreign;
}

// rfind from position 0 can match only at the start, which makes this a prefix test.
bool IsStrictNamespace(std::string_view uri) { return uri.rfind("http://purl.oclc.org/ooxml/", 0) == 0; }

const GlobalElementInfo* GlobalElements(std::size_t* count) {
  if (count) *count = msox::tables::kGlobalElementCount;
  return msox::tables::kGlobalElements;
}
namespace {
// The global elements by (namespace, local name), built on first use.
struct GlobalIndex {
  std::vector<const GlobalElementInfo*> by_name;
  GlobalIndex() {
    by_name.reserve(msox::tables::kGlobalElementCount);
    for (std::size_t i = 0; i < msox::tables::kGlobalElementCount; ++i) by_name.push_back(&msox::tables::kGlobalElements[i]);
    // Stable: of two entries with one name the first in the table is found, as a scan would.
    std::stable_sort(by_name.begin(), by_name.end(), [](const GlobalElementInfo* a, const GlobalElementInfo* b) {
      // The search in FindGlobalElement must order entries the same way, namespace id first and
      // then local name by bytes, or the binary search would miss some.
      return a->ns != b->ns ? a->ns < b->ns : std::strcmp(a->local, b->local) < 0;
    });
  }
};
// A local static is built once, at the first call, even when several threads arrive together.
const GlobalIndex& Globals() {
  static const GlobalIndex index;
  return index;
}
}  // namespace

const GlobalElementInfo* FindGlobalElement(std::uint16_t ns_id, std::string_view local) {
  const auto& v = Globals().by_name;
  auto it = std::lower_bound(v.begin(), v.end(), std::pair<std::uint16_t, std::string_view>(ns_id, local),
                             [](const GlobalElementInfo* g, const std::pair<std::uint16_t, std::string_view>& k) {
                               return g->ns != k.first ? g->ns < k.first : std::string_view(g->local) < k.second;
                             });
  // lower_bound gives the first entry not less than the key, which may be another name or the end,
  // so equality is tested here.
  if (it != v.end() && (*it)->ns == ns_id && local == (*it)->local) return *it;
  return nullptr;
}
// Codes have no index: this walks the whole table and answers null for an unknown code.
const GlobalElementInfo* FindGlobalElement(std::uint32_t code) {
  for (std::size_t i = 0; i < msox::tables::kGlobalElementCount; ++i)
    if (msox::tables::kGlobalElements[i].code == code) return &msox::tables::kGlobalElements[i];
  return nullptr;
}

namespace {
// A new element of the type's generated class (a plain Element without one) from the pool.
std::unique_ptr<Element> NewElement(const TypeInfo* type) {
  // The block is exactly sizeof(Element), also when the type's make function builds a generated
  // class in it, so such a class must not be larger than Element.
  void* p = detail::PoolAllocate(sizeof(Element));
  return std::unique_ptr<Element>(type && type->make ? type->make(p) : ::new (p) Element(type));
}
}  // namespace

// Finds the name by scanning for the type's address. When several global elements share the type
// the first one names it, so callers that want another name set it afterwards, as CreateElement
// does.
std::unique_ptr<Element> MakeElement(const TypeInfo& type) {
  std::unique_ptr<Element> e = NewElement(&type);
  // Named after the first global element of the type, when there is one.
  std::size_t n = 0;
  const GlobalElementInfo* g = GlobalElements(&n);
  for (std::size_t i = 0; i < n; ++i)
    if (g[i].type == &type) {
      e->SetQName(g[i].ns, g[i].local);
      break;
    }
  return e;
}

// ---- Element ----

// Every loaded element costs this much (and 16 bytes in its parent's child array): keep it small.
static_assert(sizeof(void*) != 8 || sizeof(Element) == 96, "the element's layout grew");

Element::~Element() {
  FreeText();
  for (const Attr& a : attrs_) ReleaseAttr(a);
  for (const Child& c : children_) Destroy(c.elem);
  // Last: the children above may live in the arenas of these parts.
  for (detail::KeptText* k = kept_; k;) {
    // Read before the delete, since the link lies in the object that goes.
    detail::KeptText* next = k->next;
    delete k;
    k = next;
  }
}

// Gives the attribute its own NUL-terminated copy of v. The copy is complete before the old value
// is freed, so v may be a view of that very value.
void Element::SetValue(Attr& a, std::string_view v) {
  // Sizes are stored in 32 bits.
  if (v.size() >= UINT32_MAX) Refuse("attribute value too large");
  auto* p = static_cast<char*>(detail::PoolAllocate(v.size() + 1));
  if (!v.empty()) std::memcpy(p, v.data(), v.size());
  p[v.size()] = 0;
  // Only an owned value is freed; a view belongs to the text of a loaded part. The size passed
  // counts the NUL, as at the allocation.
  if (a.owned) detail::PoolFree(const_cast<char*>(a.data), std::size_t{a.size} + 1);
  a.data = p;
  a.size = static_cast<std::uint32_t>(v.size());
  a.owned = true;
}



// True for the element's own type and for each type up its chain of bases; false for an element
// without a type.
bool Element::IsType(const TypeInfo& t) const {
  for (const TypeInfo* p = type_; p; p = p->base)
    if (p == &t) return true;
  return false;
}

std::string_view Element::ns_uri() const {
  // Foreign namespaces share one id, so their URI is stored with the element's name; the others
  // come from the table.
  if (ns_ == ns::foreign) return name_ ? std::string_view(name_->uri) : std::string_view();
  return std::string_view(Namespace(ns_).uri, Namespace(ns_).uri_size);
}

// Only a foreign element keeps the prefix it was given. One in a known namespace answers the
// table's prefix, whatever prefix SetQName received.
std::string_view Element::prefix() const {
  if (ns_ == ns::foreign && name_) return name_->prefix;
  return std::string_view(Namespace(ns_).prefix, Namespace(ns_).prefix_size);
}

bool Element::Is(std::string_view uri, std::string_view local) const { return local_name() == local && ns_uri() == uri; }

void Element::SetQName(std::string_view uri, std::string_view prefix, std::string_view local) {
  if (local.size() > kMaxNameSize) Refuse("name too long");
  TakesOutside();
  std::uint16_t id = NamespaceId(uri);
  // The new name is built in full before it replaces the old one, so the arguments may be views of
  // the current name.
  name_ = std::make_unique<ForeignName>(ForeignName{id, std::string(uri), std::string(prefix), std::string(local)});
  ns_ = id;
  // Taken from the copy in name_, not from the argument, whose text may end with the call.
  set_local(name_->local);
}

// Stores no URI or prefix, since ns_uri and prefix find those of a known namespace in the table.
// With ns::foreign both would read as empty.
void Element::SetQName(std::uint16_t ns_id, std::string_view local) {
  if (local.size() > kMaxNameSize) Refuse("name too long");
  TakesOutside();
  ns_ = ns_id;
  name_ = std::make_unique<ForeignName>(ForeignName{ns_id, {}, {}, std::string(local)});
  set_local(name_->local);
}

void Element::BadAttributeSlot() { Refuse("attribute slot out of range"); }


// Finds only attributes that match no slot of the type. One the type knows is stored under its
// slot, even when it came through set_foreign_attribute, and is not found here.
std::optional<std::string_view> Element::foreign_attribute(std::string_view uri, std::string_view local) const {
  std::uint16_t id = NamespaceId(uri);
  for (const auto& a : attrs_) {
    if (a.slot >= 0 || !a.name || a.name->local != local || a.name->ns != id) continue;
    // All foreign URIs have the same id, so the URI itself decides.
    if (id == ns::foreign && a.name->uri != uri) continue;
    // A view of the stored value: setting or clearing the attribute ends it.
    return a.value();
  }
  return std::nullopt;
}

void Element::set_foreign_attribute(std::string_view uri, std::string_view prefix, std::string_view local,
                                    std::string_view value) {
  TakesOutside();
  std::uint16_t id = NamespaceId(uri);
  // An attribute the type knows goes to its slot.
  if (type_)
    for (int i = 0; i < type_->attr_count; ++i)
      if (type_->attrs[i].ns == id && local == type_->attrs[i].local) return attr_set_raw(i, value);
  // An attribute already there gets the new value in place, so a name is not added twice and the
  // order stays.
  for (auto& a : attrs_)
    if (a.slot < 0 && a.name && a.name->local == local && a.name->ns == id && (id != ns::foreign || a.name->uri == uri)) {
      SetValue(a, value);
      return;
    }
  auto name = std::make_unique<ForeignName>(ForeignName{id, std::string(uri), std::string(prefix), std::string(local)});
  attrs_.reserve(attrs_.size() + 1);  // push_back below cannot throw then
  Attr a{nullptr, 0, -1, false, nullptr};
  SetValue(a, value);
  // The name is handed over only after SetValue, which can throw; until then the unique_ptr frees
  // it.
  a.name = name.release();
  attrs_.push_back(a);
}

// The typed setters end here: whatever the kind, an attribute is stored as text. A slot already
// present is overwritten where it stands, a new one goes to the end.
void Element::attr_set_raw(int slot, std::string_view utf8) {
  attr_info(slot);
  TakesOutside();
  for (auto& a : attrs_)
    if (a.slot == slot) {
      SetValue(a, utf8);
      return;
    }
  attrs_.reserve(attrs_.size() + 1);
  Attr a{nullptr, 0, static_cast<std::int16_t>(slot), false, nullptr};
  SetValue(a, utf8);
  attrs_.push_back(a);
}

// Closes the gaps in place: what stays moves forward over what was freed, in its old order, and
// truncate drops the rest. Foreign attributes have slot -1 and so survive the clearing of a slot
// of the type.
void Element::attr_clear(int slot) {
  auto out = attrs_.begin();
  for (auto it = attrs_.begin(); it != attrs_.end(); ++it) {
    if (it->slot == slot) FreeAttr(*it);
    else *out++ = *it;
  }
  attrs_.truncate(static_cast<std::size_t>(out - attrs_.begin()));
}

// An absent attribute gives nullopt, an empty one an empty string.
std::optional<std::u16string> Element::attr_text(int slot) const {
  const Attr* found = find_attr(slot);
  if (!found) return std::nullopt;
  const std::string_view raw = found->value();
  return base::Utf8ToUtf16(raw);
}
void Element::attr_set_text(int slot, std::u16string_view v) { attr_set_raw(slot, base::Utf16ToUtf8(v)); }

// Answers the keyword's position counted from 1: with the words l, ctr, r the text "ctr" gives 2.
// Blanks are not trimmed, so " ctr" matches nothing.
std::optional<int> Element::attr_enum(int slot) const {
  const Attr* found = find_attr(slot);
  if (!found) return std::nullopt;
  const std::string_view raw = found->value();
  const AttrInfo& info = attr_info(slot);
  if (info.kind != ValueKind::Enum || !info.enums) return std::nullopt;
  const char first = raw.empty() ? '\0' : raw[0];  // an empty text matches an empty keyword
  for (std::uint16_t i = 0; i < info.enums->count; ++i) {
    const char* w = info.enums->words[i];
    if (w[0] != first) continue;
    if (first == '\0') {  // the empty keyword (a text starting with NUL matches none)
      if (raw.empty()) return i + 1;
      continue;
    }
    std::size_t k = 1;
    while (k < raw.size() && w[k] == raw[k]) ++k;
    // Both must end together: "ct" is not taken for "ctr", nor the other way round.
    if (k == raw.size() && w[k] == 0) return i + 1;
  }
  return std::nullopt;  // a keyword the schema does not list reads as absent
}
// Takes the same index as attr_enum answers, from 1 to the count; anything else throws before the
// attribute is touched.
void Element::attr_set_enum(int slot, int index) {
  const AttrInfo& info = attr_info(slot);
  if (info.kind != ValueKind::Enum || !info.enums || index < 1 || index > info.enums->count)
    Refuse("enumeration index out of range");
  attr_set_raw(slot, info.enums->words[index - 1]);
}

std::optional<std::uint8_t> Element::attr_bool(int slot) const {
  const Attr* found = find_attr(slot);
  if (!found) return std::nullopt;
  const std::string_view raw = found->value();
  auto b = utils::ParseBool(raw);
  if (!b) return std::nullopt;
  return static_cast<std::uint8_t>(*b ? 1 : 0);
}
void Element::attr_set_bool(int slot, bool v) {
  const AttrInfo& info = attr_info(slot);
  // VML booleans are written as t and f, the others as 1 and 0; ParseBool reads both.
  if (info.kind == ValueKind::VmlBool) attr_set_raw(slot, v ? "t" : "f");
  else attr_set_raw(slot, v ? "1" : "0");
}

namespace {
// Reads a whole decimal integer after trimming blanks. A fraction, a unit, an exponent or a value
// outside T gives nullopt, never a clipped number.
template <typename T>
std::optional<T> ParseInt(std::string_view s) {
  if (s.empty() || static_cast<unsigned char>(s.front()) <= ' ' || static_cast<unsigned char>(s.back()) <= ' ') {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
  }
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  bool neg = s.front() == '-';
  if (neg) s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  unsigned long long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    // Tested before the multiplication: up to this bound v * 10 + 9 still fits 64 bits.
    if (v > (~0ull - 9) / 10) return std::nullopt;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (neg) {
    if constexpr (std::is_signed_v<T>) {
      // The negative range reaches one further than the positive: for 32 bits 2147483648 is
      // allowed here and 2147483649 is not.
      if (v > static_cast<unsigned long long>(std::numeric_limits<T>::max()) + 1) return std::nullopt;
      // Negates v - 1 and then takes 1 off, because the lowest value has no positive counterpart
      // in T: 2147483648 goes through -2147483647 to -2147483648. For "-0" the steps give 0.
      return static_cast<T>(-static_cast<long long>(v - 1) - 1);
    } else {
      // An unsigned type accepts a minus only on zero.
      if (v != 0) return std::nullopt;
      return T{0};
    }
  }
  if (v > static_cast<unsigned long long>(std::numeric_limits<T>::max())) return std::nullopt;
  return static_cast<T>(v);
}
}  // namespace

std::optional<std::int32_t> Element::attr_i32(int slot) const {
  const Attr* found = find_attr(slot);
  if (!found) return std::nullopt;
  const std::string_view raw = found->value();
  // A coordinate may carry a unit, so "1in" reads as 914400. It is parsed in 64 bits and refused
  // if it does not fit 32.
  if (attr_info(slot).kind == ValueKind::Coordinate) {
    auto v = utils::ParseCoordinate(raw);
    if (!v || *v < INT32_MIN || *v > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(*v);
  }
  return ParseInt<std::int32_t>(raw);
}
void Element::attr_set_i32(int slot, std::int32_t v) { attr_set_raw(slot, std::to_string(v)); }

std::optional<std::uint32_t> Element::attr_u32(int slot) const {
  const Attr* found = find_attr(slot);
  if (!found) return std::nullopt;
  const std::string_view raw = found->value();
  if (attr_info(slot).kind == ValueKind::HexColor) return utils::ParseHex(raw);
  return ParseInt<std::uint32_t>(raw);
}
void Element::attr_set_u32(int slot, std::uint32_t v) {
  if (attr_info(slot).kind == ValueKind::HexColor) {
    char buf[16];
    // Padded to six digits, so 255 is written as "0000FF"; larger values take up to eight.
    std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(v));
    attr_set_raw(slot, buf);
  } else {
    attr_set_raw(slot, std::to_string(v));
  }
}

std::optional<std::int64_t> Element::attr_i64(int slot) const {
  const Attr* found = find_attr(slot);
  if (!found) return std::nullopt;
  const std::string_view raw = found->value();
  if (attr_info(slot).kind == ValueKind::Coordinate) return utils::ParseCoordinate(raw);
  return ParseInt<std::int64_t>(raw);
}
void Element::attr_set_i64(int slot, std::int64_t v) { attr_set_raw(slot, std::to_string(v)); }

// A percentage is answered as a fraction, so that "50%" and "50000" at the default scale both read
// as 0.5.
std::optional<double> Element::attr_double(int slot) const {
  const Attr* found = find_attr(slot);
  if (!found) return std::nullopt;
  const std::string_view raw = found->value();
  const AttrInfo& info = attr_info(slot);
  if (info.kind == ValueKind::Percent) return utils::ParsePercent(raw, info.scale ? info.scale : 100000);
  return utils::ParseDouble(raw);
}
void Element::attr_set_double(int slot, double v) {
  const AttrInfo& info = attr_info(slot);
  if (info.kind == ValueKind::Percent) {
    double scaled = v * (info.scale ? info.scale : 100000);
    // Adding half and cutting off the fraction rounds to the nearest integer, away from zero on a
    // tie: 33333.7 becomes 33334. The percent sign is not written, so 0.5 at the default scale
    // becomes "50000".
    attr_set_raw(slot, std::to_string(static_cast<long long>(scaled < 0 ? scaled - 0.5 : scaled + 0.5)));
  } else {
    attr_set_raw(slot, utils::FormatDouble(v));
  }
}

// ---- children ----

Element* Element::child(int slot) const {
  // With several children in the slot the first in document order is answered.
  for (const auto& c : children_)
    if (c.elem->slot_ == slot) return c.elem;
  return nullptr;
}

std::size_t Element::child_count(int slot) const {
  std::size_t n = 0;
  for (const auto& c : children_) n += c.elem->slot_ == slot;
  return n;
}

Element* Element::child_item(int slot, std::size_t index) const {
  // index counts from 0 and goes down only on children of this slot, because && tests the slot
  // first.
  for (const auto& c : children_)
    if (c.elem->slot_ == slot && index-- == 0) return c.elem;
  return nullptr;
}

// After the last child whose key is not greater: schema order for what the program builds, and
// loaded children (kept in document order, even when a producer misordered them) stay where they are.
std::size_t Element::insert_pos(std::uint16_t key) const {
  // Scans from the end, where most insertions land when a tree is built in order. With keys 1, 2,
  // 2, 5 a new key 2 gets position 3, behind its equals.
  std::size_t i = children_.size();
  while (i > 0 && children_[i - 1].key > key) --i;
  return i;
}

// Needs a type and a valid slot; callers check both. An element in a wildcard slot keeps the name
// it has, any other takes the name the schema gives the slot.
void Element::name_from_slot(Element& e, int slot) const {
  const ChildInfo& ci = type_->children[slot];
  e.slot_ = static_cast<std::int16_t>(slot);
  if (!ci.wildcard) {
    e.ns_ = ci.ns;
    e.name_.reset();
    e.set_local(std::string_view(ci.local, ci.local_size));
  }
}

// Takes ownership of e. Its slot and name must be set before, since only the key and the pointer
// are stored in the list.
void Element::insert_child(std::size_t pos, std::uint16_t key, std::unique_ptr<Element> e) {
  TakesOutside();
  // Room first, so that the insertion below cannot throw; growing to powers of two keeps long child
  // lists linear (room for one more each time copied the whole list on every insertion).
  std::size_t room = 4;
  while (room < children_.size() + 1) room *= 2;
  children_.reserve(room);
  children_.insert(children_.begin() + pos, Child{key, e.release()});
}

// Replaces everything in the slot by one element; null just empties it.
void Element::child_set(int slot, std::unique_ptr<Element> e) {
  if (!type_ || slot < 0 || slot >= type_->child_count) Refuse("child slot out of range");
  child_remove(slot);
  if (!e) return;
  const ChildInfo& ci = type_->children[slot];
  // Derived types pass, since IsType follows the bases. A slot without a type accepts any element.
  if (ci.type && ci.type != &kTextType && !e->IsType(*ci.type)) Refuse("element of the wrong type for this child");
  name_from_slot(*e, slot);
  insert_child(insert_pos(ci.key), ci.key, std::move(e));
}

// The slot must be one of the type's: its table entry is read before child_set checks the range.
Element& Element::child_ensure(int slot) {
  if (Element* e = child(slot)) return *e;
  const ChildInfo& ci = type_->children[slot];
  child_set(slot, ci.type ? MakeElement(*ci.type) : NewElement(nullptr));
  return *child(slot);
}

// Adds to the slot without removing what is there, for children that repeat. Null asks for a new
// element of the slot's type, or a plain one if it has none.
Element& Element::child_append(int slot, std::unique_ptr<Element> e) {
  if (!type_ || slot < 0 || slot >= type_->child_count) Refuse("child slot out of range");
  const ChildInfo& ci = type_->children[slot];
  if (!e) e = ci.type ? MakeElement(*ci.type) : NewElement(nullptr);
  if (ci.type && ci.type != &kTextType && !e->IsType(*ci.type)) Refuse("element of the wrong type for this child");
  name_from_slot(*e, slot);
  // Taken before the move. It stays valid when the list grows, because the list holds pointers and
  // not elements.
  Element& ref = *e;
  insert_child(insert_pos(ci.key), ci.key, std::move(e));
  return ref;
}

// Destroys all children of the slot and closes up the rest in order; nothing happens when the slot
// is empty.
void Element::child_remove(int slot) {
  Child* out = children_.begin();
  for (Child& c : children_) {
    if (c.elem->slot_ == slot) Destroy(c.elem);
    else *out++ = c;
  }
  children_.truncate(static_cast<std::size_t>(out - children_.begin()));
}

// Answers which alternative of a choice is present, counted from 1 among the slots of the group,
// or 0 for none. With groups 1, 2, 2, 2 in slots 0 to 3, a child in slot 2 gives 2 for group 2.
// The first child found decides.
int Element::choice_kind(int group) const {
  if (!type_) return 0;
  for (const auto& c : children_) {
    int s = c.elem->slot_;
    // Text and unmatched nodes have slot -1, which must not index the table.
    if (s >= 0 && type_->children[s].group == group) {
      int kind = 0;
      for (int i = 0; i <= s; ++i) kind += type_->children[i].group == group;
      return kind;
    }
  }
  return 0;
}

std::size_t Element::group_count(int group) const {
  std::size_t n = 0;
  if (!type_) return 0;
  for (const auto& c : children_) n += c.elem->slot_ >= 0 && type_->children[c.elem->slot_].group == group;
  return n;
}

Element* Element::group_item(int group, std::size_t index) const {
  if (!type_) return nullptr;
  for (const auto& c : children_)
    if (c.elem->slot_ >= 0 && type_->children[c.elem->slot_].group == group && index-- == 0) return c.elem;
  return nullptr;
}

// Counts as choice_kind does, but for the item at `index` of a repeated group; 0 when there is no
// such item. group_item answers only children with a real slot, so the loop has a valid end.
int Element::group_item_kind(int group, std::size_t index) const {
  Element* e = group_item(group, index);
  if (!e) return 0;
  int kind = 0;
  for (int i = 0; i <= e->slot_; ++i) kind += type_->children[i].group == group;
  return kind;
}

Element& Element::append_node(std::string_view uri, std::string_view prefix, std::string_view local) {
  std::unique_ptr<Element> e;
  std::uint16_t id = NamespaceId(uri);
  // A foreign id names no single namespace, so the table is asked only for known ones. Without an
  // entry the node gets no type.
  if (const GlobalElementInfo* g = id != ns::foreign ? FindGlobalElement(id, local) : nullptr) e = MakeElement(*g->type);
  else e = NewElement(nullptr);
  e->SetQName(uri, prefix, local);
  return adopt_node(std::move(e));
}

// Puts a node into the first slot whose name and type fit, wildcards aside, or else at the end
// with slot -1. The element must not be null.
Element& Element::adopt_node(std::unique_ptr<Element> e) {
  Element& ref = *e;
  if (type_)
    for (int i = 0; i < type_->child_count; ++i) {
      const ChildInfo& ci = type_->children[i];
      if (!ci.wildcard && ci.ns == e->ns_ && e->local_name() == ci.local && (!ci.type || ci.type == &kTextType || e->IsType(*ci.type))) {
        name_from_slot(*e, i);
        insert_child(insert_pos(ci.key), ci.key, std::move(e));
        return ref;
      }
    }
  e->slot_ = -1;
  // An unmatched node borrows the key of the child before it, which holds it in place: after a
  // last key of 5, a later child with key 3 goes in front of both and one with key 5 behind them.
  std::uint16_t key = children_.empty() ? 0 : children_.back().key;
  insert_child(children_.size(), key, std::move(e));
  return ref;
}

std::u16string Element::text() const { return base::Utf8ToUtf16(text_utf8()); }
void Element::set_text(std::u16string_view t) { SetText(base::Utf16ToUtf8(t)); }

// The new text is copied before the old is freed, so t may be a view of the current text. An empty
// text is stored as a null pointer that is not owned.
void Element::SetText(std::string_view t) {
  if (t.size() >= UINT32_MAX) Refuse("text too large");
  TakesOutside();
  char* p = nullptr;
  if (!t.empty()) {
    p = static_cast<char*>(detail::PoolAllocate(t.size() + 1));
    std::memcpy(p, t.data(), t.size());
    p[t.size()] = 0;
  }
  FreeText();
  text_data_ = p;
  text_size_ = static_cast<std::uint32_t>(t.size());
  text_owned_ = p != nullptr;
}

// Makes a deep copy with its own values, names and text. kept_ is not carried over and need not
// be: no view into a loaded part goes into the copy, so it may outlive the original.
std::unique_ptr<Element> Element::Clone() const {
  std::unique_ptr<Element> e = NewElement(type_);
  e->ns_ = ns_;
  e->slot_ = slot_;
  e->is_text_ = is_text_;
  if (name_) {
    e->name_ = std::make_unique<ForeignName>(*name_);
    // Must come from the copy's own name, since the original's may be freed first.
    e->set_local(e->name_->local);
  } else {
    e->set_local(local_name());
  }
  e->attrs_.reserve(attrs_.size());
  for (const auto& a : attrs_) {
    std::unique_ptr<ForeignName> name = a.name ? std::make_unique<ForeignName>(*a.name) : nullptr;
    Attr copy{nullptr, 0, a.slot, false, nullptr};
    SetValue(copy, a.value());
    copy.name = name.release();
    e->attrs_.push_back(copy);
  }
  e->children_.reserve(children_.size());
  for (const auto& c : children_) e->children_.push_back(Child{c.key, c.elem->Clone().release()});  // room reserved
  if (text_size_) e->SetText(text_utf8());
  return e;
}

// ---- scope ----

namespace impl {

std::unique_ptr<Element> IOSCOPE::CreateElement(std::uint32_t code) const {
  const GlobalElementInfo* g = FindGlobalElement(code);
  if (!g) return nullptr;
  auto e = MakeElement(*g->type);
  // Several global elements can share one type, and MakeElement names after the first of them, so
  // the name asked for is set here.
  e->SetQName(g->ns, g->local);
  return e;
}

// The scope becomes the owner; the pointer answered is good while the scope keeps the element.
Element* IOSCOPE::Keep(std::unique_ptr<Element> e) {
  kept_.push_back(std::move(e));
  return kept_.back().get();
}

void IOSCOPE::AddFailure(std::string source, std::string message) {
  failures_.push_back(LoadFailure{std::move(source), std::move(message)});
}

IOSCOPE::IOSCOPE() : tree_limit_(DefaultTreeLimit()) {}

// The least of three bounds: what is left of the limit, a quarter of the limit, and an allowance
// by the part's size that has a floor. With a limit of 1000 MiB and 900 used, a part gets at most
// 100, though a quarter would be 250.
std::size_t IOSCOPE::PartBudget(std::size_t xml_bytes) const {
  // Usage may already exceed the limit, and the unsigned difference would then wrap to a huge
  // budget.
  std::size_t left = tree_used_ < tree_limit_ ? tree_limit_ - tree_used_ : 0;
  // Saturates where the product would overflow.
  std::size_t by_size = xml_bytes > (~std::size_t{0}) / sax::kPartBytesPerXmlByte ? ~std::size_t{0}
                                                                                  : xml_bytes * sax::kPartBytesPerXmlByte;
  return std::min({left, tree_limit_ / 4, std::max(by_size, sax::kPartBudgetFloor)});
}

std::size_t DefaultTreeLimit() {
  // Worked out once per process, so a resource limit changed later is not seen. The result is the
  // built-in limit, lowered to a quarter of the address-space limit and of physical memory where
  // those are known: with 8 GiB of memory it is at most 2 GiB.
  static const std::size_t limit = [] {
    std::size_t n = sax::kDefaultTreeLimit;
    rlimit as{};
    if (::getrlimit(RLIMIT_AS, &as) == 0 && as.rlim_cur != RLIM_INFINITY) n = std::min<std::size_t>(n, as.rlim_cur / 4);
    long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && page > 0) n = std::min<std::size_t>(n, static_cast<std::size_t>(pages) * static_cast<std::size_t>(page) / 4);
    return n;
  }();
  return limit;
}

bool IOSCOPE::Understands(std::string_view uri) const {
  std::uint16_t id = NamespaceId(uri);
  // Every namespace of the table counts as understood except wml; that one and the foreign ones
  // must be listed in understood_ by their exact URI.
  if (id != ns::foreign && id != ns::none && id != ns::wml) return true;
  return std::find(understood_.begin(), understood_.end(), uri) != understood_.end();
}

}  // namespace impl
}  // namespace sbind

namespace msox {
// The scope is reference-counted: whoever creates it gives it back with Release, not delete.
sbind::impl::IOSCOPE* create_ioscope() { return vlo::FINAL_ref_count<sbind::impl::IOSCOPE>::Create(); }
}  // namespace msox
