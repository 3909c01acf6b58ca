// Reading parts into bound elements: pugixml parses (no DTD, no entity definitions), the tree
// builder resolves namespaces, markup compatibility and the schema slots and makes the elements in
// the arena of the part.
#include <pugixml.hpp>

#include <atomic>
#include <cstring>
#include <deque>
#include <functional>
#include <type_traits>

#include "platform/xml/Sbind.h"

namespace sbind {

namespace {
constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_doctype;
const char* const kMcUri = "http://schemas.openxmlformats.org/markup-compatibility/2006";

struct Refused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline bool SameView(std::string_view a, std::string_view b) {
  return a.size() == b.size() && detail::SameChars(a.data(), b.data(), a.size());
}
inline bool IsXmlns(const char* n) {
  return n[0] == 'x' && n[1] == 'm' && n[2] == 'l' && n[3] == 'n' && n[4] == 's' && (n[5] == 0 || n[5] == ':');
}

bool AllBlank(const char* s) {
  for (; *s; ++s)
    if (*s != ' ' && *s != '\t' && *s != '\n' && *s != '\r') return false;
  return true;
}

// A qualified name split at its first ':', with the name-index hash of the local part (before
// the namespace is mixed in).
struct QName {
  const char* name;  // prefix (when qualified), ':' and local name
  std::uint32_t prefix_size, local_size;
  std::uint32_t hash;
  bool qualified;
  std::string_view prefix() const { return {name, prefix_size}; }
  std::string_view local() const { return {name + (qualified ? prefix_size + 1 : 0), local_size}; }
};
inline QName Split(const char* q) {
  std::uint32_t h = detail::kNameHashBasis;
  const char* p = q;
  for (;; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c <= ':' && (c == 0 || c == ':')) break;  // one test for most name characters
    h = detail::NameHashStep(h, static_cast<char>(c));
  }
  if (!*p) return {q, 0, static_cast<std::uint32_t>(p - q), h, false};
  const char* local = p + 1;
  h = detail::kNameHashBasis;
  for (p = local; *p; ++p) h = detail::NameHashStep(h, *p);  // later colons belong to the local name
  return {q, static_cast<std::uint32_t>(local - 1 - q), static_cast<std::uint32_t>(p - local), h, true};
}

// pugixml's parsed nodes as the library lays them out (1.x, not the compact mode). The builder
// reads them directly: the library's accessors are out-of-line calls, one per node, name, value
// and attribute, which would cost more than the rest of the walk. Whether the installed library
// matches is checked once against its accessors; if it does not, the tree is copied into these
// records through the accessors first.
struct PAttr {
  std::uintptr_t header;
  char* name;
  char* value;
  PAttr* prev_attribute_c;
  PAttr* next_attribute;
};
struct PNode {
  std::uintptr_t header;
  char* name;
  char* value;
  PNode* parent;
  PNode* first_child;
  PNode* prev_sibling_c;
  PNode* next_sibling;
  PAttr* first_attribute;
};
inline pugi::xml_node_type TypeOf(const PNode* n) { return static_cast<pugi::xml_node_type>(n->header & 15); }
inline const char* Str(const char* s) { return s ? s : ""; }

const PNode* Raw(pugi::xml_node n) { return reinterpret_cast<const PNode*>(n.internal_object()); }
const PAttr* Raw(pugi::xml_attribute a) { return reinterpret_cast<const PAttr*>(a.internal_object()); }

bool SameText(const char* raw, const char* api) { return raw ? raw == api : *api == 0; }

bool NodeMatches(pugi::xml_node n) {
  const PNode* r = Raw(n);
  if (TypeOf(r) != n.type() || !SameText(r->name, n.name()) || !SameText(r->value, n.value())) return false;
  if (r->parent != Raw(n.parent()) || r->first_child != Raw(n.first_child()) || r->next_sibling != Raw(n.next_sibling()) ||
      r->first_attribute != Raw(n.first_attribute()))
    return false;
  for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
    const PAttr* ra = Raw(a);
    if (!SameText(ra->name, a.name()) || !SameText(ra->value, a.value()) || ra->next_attribute != Raw(a.next_attribute()))
      return false;
  }
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    if (!NodeMatches(c)) return false;
  return true;
}

// Whether the library's nodes are laid out as PNode, tried on a small document of every kind of
// node the builder reads.
bool LayoutMatches() {
  static const bool matches = [] {
    if (sizeof(pugi::char_t) != 1) return false;
    char text[] = "<a:r xmlns:a=\"u\" b=\"c\" d=\"\"><x y=\"1\" z=\"2\"/>t<![CDATA[d]]><!--c--><?p q?><e/> </a:r>";
    pugi::xml_document doc;
    if (!doc.load_buffer_inplace(text, sizeof text - 1, kParseFlags | pugi::parse_comments | pugi::parse_pi)) return false;
    return NodeMatches(doc);
  }();
  return matches;
}

std::atomic<bool> g_use_copied_tree{false};

// The parsed tree as PNode records, copied through the library's accessors (iteratively: a hostile
// part may nest far deeper than the builder reads).
struct CopiedTree {
  std::deque<PNode> nodes;
  std::deque<PAttr> attrs;
  PNode* Add(pugi::xml_node n, PNode* parent) {
    PNode& p = nodes.emplace_back();
    p = PNode{static_cast<std::uintptr_t>(n.type()), const_cast<char*>(n.name()), const_cast<char*>(n.value()),
              parent, nullptr, nullptr, nullptr, nullptr};
    PAttr* last = nullptr;
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
      PAttr& q = attrs.emplace_back();
      q = PAttr{0, const_cast<char*>(a.name()), const_cast<char*>(a.value()), last, nullptr};
      (last ? last->next_attribute : p.first_attribute) = &q;
      last = &q;
    }
    return &p;
  }
  PNode* Copy(pugi::xml_node root) {
    PNode* top = Add(root, nullptr);
    std::vector<std::pair<pugi::xml_node, PNode*>> todo{{root, top}};
    while (!todo.empty()) {
      auto [n, p] = todo.back();
      todo.pop_back();
      PNode* last = nullptr;
      for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        PNode* q = Add(c, p);
        q->prev_sibling_c = last;
        (last ? last->next_sibling : p->first_child) = q;
        last = q;
        todo.emplace_back(c, q);
      }
    }
    return top;
  }
};

// The root element of a parsed document as a PNode, copied into `copy` when the layout differs.
const PNode* RootNode(pugi::xml_node root, std::unique_ptr<CopiedTree>& copy) {
  if (!g_use_copied_tree.load(std::memory_order_relaxed) && LayoutMatches()) return Raw(root);
  copy = std::make_unique<CopiedTree>();
  return copy->Copy(root);
}

const char* FindAttribute(const PNode* n, const char* name) {
  for (const PAttr* a = n->first_attribute; a; a = a->next_attribute)
    if (std::strcmp(Str(a->name), name) == 0) return Str(a->value);
  return "";
}

}  // namespace

namespace detail {
void UseCopiedTree(bool on) { g_use_copied_tree.store(on, std::memory_order_relaxed); }
}  // namespace detail

class TreeBuilder {
  // 32 bytes: the stack's size arithmetic stays a shift.
  struct Decl {
    const char* prefix_data;
    const char* uri_data;
    std::uint32_t prefix_size, uri_size;
    std::uint16_t id;
    std::string_view prefix() const { return {prefix_data, prefix_size}; }
    std::string_view uri() const { return {uri_data, uri_size}; }
  };

public:
  /// Elements are made in `arena`, which must outlive them (the root keeps it).
  TreeBuilder(const impl::IOSCOPE* scope, bool type_globals, detail::Arena* arena)
      : scope_(scope), type_globals_(type_globals), arena_(arena) {
    raw_.reserve(16);
    stack_.reserve(64);
    decls_.reserve(16);
    marks_.reserve(32);
  }
  TreeBuilder(const TreeBuilder&) = delete;
  TreeBuilder& operator=(const TreeBuilder&) = delete;
  ~TreeBuilder() {
    for (const Element::Child& c : stack_) Element::Destroy(c.elem);  // left by an exception
  }

  /// Keeps a part's text and arena with the element.
  static void Keep(Element& e, std::unique_ptr<detail::KeptText> k) {
    e.TakesOutside();
    k->next = e.kept_;
    e.kept_ = k.release();
  }

  /// Forgets the declarations read so far (the root's, read to name it before filling).
  void ForgetDeclarations() {
    PopDeclarations(0);
    ignorable_.clear();
    process_.clear();
    raw_node_ = nullptr;
  }

  /// Attribute values of the tree become views into the part's text (which the caller keeps
  /// alive with the tree) instead of copies.
  void SetViews(bool views) { views_ = views; }

  /// Fills `into` from `src`. Throws Refused for input beyond the limits; `into` then keeps its
  /// children read before.
  void Fill(const PNode* src, Element& into, std::size_t depth) {
    if (depth > sax::kMaxDepth) throw Refused("the elements are nested deeper than 256 levels");
    PushDeclarations(src);
    CheckUnderstood();
    ReadAttributes(src, into);
    try {
      ReadChildren(src, into, depth);
    } catch (const std::runtime_error&) {  // Refused, or the arena's budget
      // Children of `into` finished before the failure are kept, what was under way is not.
      arena_->Limit(~std::size_t{0});  // room for the entries of those kept
      std::size_t own_end = marks_.size() > 1 ? marks_[1] : stack_.size();
      while (stack_.size() > own_end) {
        Element::Destroy(stack_.back().elem);
        stack_.pop_back();
      }
      Flush(into, 0);
      marks_.clear();
      throw;
    }
  }

  struct Name {
    std::uint16_t ns;
    std::string_view uri, prefix, local;
    std::uint32_t hash;  // the local name's hash, namespace not mixed in
  };
  Name Resolve(const char* qname, bool attribute) const { return Resolve(Split(qname), attribute); }
  Name Resolve(const QName& q, bool attribute) const {
    std::string_view prefix = q.prefix(), local = q.local();
    if (prefix.empty() && attribute) return {ns::none, {}, {}, local, q.hash};
    if (cache_gen_ == gen_ && SameView(cache_.prefix(), prefix)) return {cache_.id, cache_.uri(), prefix, local, q.hash};
    if (prefix.size() == 3 && prefix == "xml") return {ns::xml, Namespace(ns::xml).uri, prefix, local, q.hash};
    for (std::size_t i = decls_.size(); i-- > 0;)
      if (SameView(decls_[i].prefix(), prefix)) {
        cache_ = decls_[i];
        cache_gen_ = gen_;
        return {decls_[i].id, decls_[i].uri(), prefix, local, q.hash};
      }
    return {prefix.empty() ? ns::none : ns::foreign, {}, prefix, local, q.hash};
  }

  // One pass over the attributes: namespace declarations, then mc:Ignorable under whatever prefix
  // is bound to the markup-compatibility namespace.
  // The attributes of the element last passed to PushDeclarations, read once for both passes.
  struct RawAttr {
    QName name;
    const char* value;
  };
  static_assert(sizeof(Decl) == 32 && sizeof(RawAttr) == 32, "entries a power of two in size");

  void PushDeclarations(const PNode* src) {
    bool any_mc = false;
    raw_.clear();
    raw_node_ = src;
    not_understood_ = {};
    for (const PAttr* a = src->first_attribute; a; a = a->next_attribute) {
      const char* n = Str(a->name);
      if (!*n) continue;  // parsed attributes have names
      const char* v = Str(a->value);
      if (IsXmlns(n)) {
        std::string_view uri = v, prefix = n[5] ? std::string_view(n + 6) : std::string_view();
        decls_.push_back(Decl{prefix.data(), uri.data(), static_cast<std::uint32_t>(prefix.size()),
                              static_cast<std::uint32_t>(uri.size()), NamespaceId(uri)});
        ++gen_;
        continue;
      }
      raw_.push_back(RawAttr{Split(n), v});
      const QName& q = raw_.back().name;
      any_mc |= q.qualified && (q.local() == "Ignorable" || q.local() == "MustUnderstand" || q.local() == "ProcessContent");
    }
    if (!any_mc) return;
    // The last of each counts.
    const RawAttr *ignorable = nullptr, *must = nullptr, *process = nullptr;
    for (const RawAttr& r : raw_) {
      if (!r.name.qualified || Resolve(r.name, true).ns != ns::mc) continue;
      std::string_view local = r.name.local();
      if (local == "Ignorable") ignorable = &r;
      else if (local == "MustUnderstand") must = &r;
      else if (local == "ProcessContent") process = &r;
    }
    auto each = [](std::string_view rest, auto&& f) {
      while (!rest.empty()) {
        std::size_t sp = rest.find_first_of(" \t\r\n");
        std::string_view p = rest.substr(0, sp);
        if (!p.empty()) f(p);
        if (sp == std::string_view::npos) break;
        rest.remove_prefix(sp + 1);
      }
    };
    auto find = [&](std::string_view prefix) -> const Decl* {
      for (std::size_t i = decls_.size(); i-- > 0;)
        if (SameView(decls_[i].prefix(), prefix)) return &decls_[i];
      return nullptr;
    };
    if (ignorable)
      each(ignorable->value, [&](std::string_view p) {
        if (const Decl* d = find(p); d && !Understood(*d)) ignorable_.push_back(d->uri());
      });
    if (must)
      each(must->value, [&](std::string_view p) {
        const Decl* d = find(p);
        if (not_understood_.empty() && (!d || !Understood(*d))) not_understood_ = d ? d->uri() : p;
      });
    if (process)
      each(process->value, [&](std::string_view q) {
        // "prefix:local" or "prefix:*": the content of those elements of an ignorable namespace is
        // read in their place.
        std::size_t colon = q.find(':');
        if (colon == std::string_view::npos) return;
        if (const Decl* d = find(q.substr(0, colon))) process_.push_back({d->uri(), q.substr(colon + 1)});
      });
  }

  // Refuses the element last passed to PushDeclarations when its mc:MustUnderstand names a
  // namespace this program does not understand.
  void CheckUnderstood() const {
    if (!not_understood_.empty())
      throw Refused("the part requires the markup of \"" + std::string(not_understood_) +
                    "\", which this program does not understand");
  }

  bool ProcessContent(std::string_view uri, std::string_view local) const {
    for (const auto& [u, l] : process_)
      if (u == uri && (l == "*" || l == local)) return true;
    return false;
  }

  void PopDeclarations(std::size_t mark) {
    if (decls_.size() == mark) return;
    decls_.resize(mark);
    ++gen_;
  }

  bool Ignorable(std::string_view uri) const {
    for (auto& u : ignorable_)
      if (u == uri) return true;
    return false;
  }

  void ReadAttributes(const PNode* src, Element& into) {
    if (raw_node_ != src) {  // not read by PushDeclarations just before
      std::size_t mark = decls_.size(), ign_mark = ignorable_.size(), proc_mark = process_.size();
      PushDeclarations(src);
      PopDeclarations(mark);
      ignorable_.resize(ign_mark);
      process_.resize(proc_mark);
    }
    if (raw_.empty()) return;
    const TypeInfo* t = into.type_;
    if (!into.attrs_.holds_storage())  // one block of the arena, at its size
      into.attrs_.adopt(static_cast<Element::Attr*>(arena_->Allocate(raw_.size() * sizeof(Element::Attr))),
                        static_cast<std::uint32_t>(raw_.size()));
    else {
      into.TakesOutside();
      into.attrs_.reserve(into.attrs_.size() + raw_.size());
    }
    if (!views_) into.TakesOutside();  // the values are copied
    for (const RawAttr& a : raw_) {
      std::size_t len = std::strlen(a.value);
      if (len > sax::kMaxAttributeBytes) throw Refused("an attribute value is larger than 64 MiB");
      if (!a.name.qualified && t && views_) {  // most attributes: no prefix, a slot of the type, a view
        int slot = detail::FindAttributeSlot(*t, ns::none, a.name.local(), detail::NameHashFinish(a.name.hash, ns::none));
        if (slot >= 0) {
          into.attrs_.push_back(
              Element::Attr{a.value, static_cast<std::uint32_t>(len), static_cast<std::int16_t>(slot), false, nullptr});
          continue;
        }
      }
      Name r = Resolve(a.name, true);
      if (r.ns == ns::mc) continue;  // Ignorable, MustUnderstand, ProcessContent: handled here
      if (r.ns == ns::foreign && Ignorable(r.uri)) continue;
      int slot = t ? detail::FindAttributeSlot(*t, r.ns, r.local, detail::NameHashFinish(r.hash, r.ns)) : -1;
      Element::Attr out{a.value, static_cast<std::uint32_t>(len), static_cast<std::int16_t>(slot), false, nullptr};
      std::unique_ptr<Element::ForeignName> name;
      if (slot < 0) {
        into.TakesOutside();
        name = std::make_unique<Element::ForeignName>(
            Element::ForeignName{r.ns, std::string(r.uri), std::string(r.prefix), std::string(r.local)});
      }
      if (!views_) Element::SetValue(out, std::string_view(a.value, len));
      out.name = name.release();
      into.attrs_.push_back(out);  // room made above: does not throw
    }
  }

  bool Understood(const Decl& d) const {
    if (scope_) return scope_->Understands(d.uri());
    return d.id != ns::foreign && d.id != ns::wml && d.id != ns::none;
  }

  // A choice is taken when every prefix of its Requires names a namespace this program understands.
  bool ChoiceUnderstood(const PNode* choice) const {
    std::string_view rest(FindAttribute(choice, "Requires"));
    bool any = false;
    while (!rest.empty()) {
      std::size_t sp = rest.find_first_of(" \t\r\n");
      std::string_view p = rest.substr(0, sp);
      if (!p.empty()) {
        const Decl* d = nullptr;
        for (std::size_t i = decls_.size(); i-- > 0;)
          if (SameView(decls_[i].prefix(), p)) {
            d = &decls_[i];
            break;
          }
        if (!d || !Understood(*d)) return false;
        any = true;
      }
      if (sp == std::string_view::npos) break;
      rest.remove_prefix(sp + 1);
    }
    return any;
  }

  // The children of src, read into `into`. They gather on a stack shared by all levels and move
  // into `into` in one piece at the end, so the child array is allocated once at its size.
  void ReadChildren(const PNode* src, Element& into, std::size_t depth) {
    if (!src->first_child) return;
    std::size_t mark = stack_.size();
    marks_.push_back(mark);
    Collect(src, into, depth, mark);
    marks_.pop_back();
    Flush(into, mark);
  }

  void Flush(Element& into, std::size_t mark) {
    std::size_t n = stack_.size() - mark;
    if (n == 0) return;
    if (!into.children_.holds_storage()) {
      auto* block = static_cast<Element::Child*>(arena_->Allocate(n * sizeof(Element::Child)));
      const Element::Child* from = stack_.data() + mark;
      for (std::size_t i = 0; i < n; ++i) block[i] = from[i];  // mostly a few: no call
      into.children_.adopt(block, static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(n));
    } else {
      into.TakesOutside();
      into.children_.reserve(into.children_.size() + n);
      for (std::size_t i = mark; i < stack_.size(); ++i) into.children_.push_back(stack_[i]);
    }
    stack_.resize(mark);
  }

  void Collect(const PNode* src, Element& into, std::size_t depth, std::size_t mark) {
    const TypeInfo* t = into.type_;
    bool typed = t && t != &kTextType;
    for (const PNode* c = src->first_child; c; c = c->next_sibling) {
      switch (TypeOf(c)) {
        case pugi::node_pcdata:
        case pugi::node_cdata: {
          const char* value = Str(c->value);
          if (t && t->content == Content::Simple) {
            AddText(into, value);
          } else if (!typed || t->content == Content::Mixed || !AllBlank(value)) {
            Owned text{New(nullptr)};
            text.e->is_text_ = true;
            AddText(*text.e, value);
            AddChild(into, text.e, -1, mark);
            text.e = nullptr;
          }
          break;
        }
        case pugi::node_element: {
          std::size_t dmark = decls_.size(), imark = ignorable_.size(), pmark = process_.size();
          PushDeclarations(c);
          if (typed) CheckUnderstood();
          Name rr = Resolve(Str(c->name), false);  // its own declarations may bind its prefix
          if (typed && rr.ns == ns::mc && rr.local == "AlternateContent") {
            if (depth + 1 > sax::kMaxDepth) throw Refused("the elements are nested deeper than 256 levels");
            const PNode* chosen = nullptr;
            for (const PNode* b = c->first_child; b; b = b->next_sibling) {
              if (TypeOf(b) != pugi::node_element) continue;
              std::size_t bm = decls_.size();
              PushDeclarations(b);
              Name bn = Resolve(Str(b->name), false);
              bool ok = bn.ns == ns::mc && ((bn.local == "Choice" && ChoiceUnderstood(b)) || bn.local == "Fallback");
              PopDeclarations(bm);
              if (ok) {
                chosen = b;
                break;
              }
            }
            if (chosen) {
              std::size_t bm = decls_.size(), bi = ignorable_.size(), bp = process_.size();
              PushDeclarations(chosen);
              CheckUnderstood();
              Collect(chosen, into, depth + 1, mark);
              PopDeclarations(bm);
              ignorable_.resize(bi);
              process_.resize(bp);
            }
          } else if (typed && rr.ns == ns::foreign && Ignorable(rr.uri)) {
            // An ignorable namespace this program does not understand: skipped, or its content
            // read in its place when mc:ProcessContent names it.
            if (ProcessContent(rr.uri, rr.local)) {
              if (depth + 1 > sax::kMaxDepth) throw Refused("the elements are nested deeper than 256 levels");
              Collect(c, into, depth + 1, mark);
            }
          } else {
            ReadElement(c, rr, into, depth + 1, mark);
          }
          PopDeclarations(dmark);
          if (ignorable_.size() != imark) ignorable_.resize(imark);
          if (process_.size() != pmark) process_.resize(pmark);
          break;
        }
        default:
          break;  // comments, processing instructions
      }
    }
  }

  void ReadElement(const PNode* c, const Name& r, Element& into, std::size_t depth, std::size_t mark) {
    if (depth > sax::kMaxDepth) throw Refused("the elements are nested deeper than 256 levels");
    const TypeInfo* t = into.type_;
    Owned e;
    int slot = -1;
    bool verbatim = false;
    if (t && t != &kTextType) {
      slot = detail::FindChildSlot(*t, r.ns, r.local, detail::NameHashFinish(r.hash, r.ns));
      if (slot >= 0) {
        const ChildInfo& ci = t->children[slot];
        if (ci.type) {
          e.e = New(ci.type);
          e.e->ns_ = ci.ns;
          e.e->set_local(std::string_view(ci.local, ci.local_size));
        } else {
          verbatim = true;
        }
      } else if (t->first_wildcard >= 0) {
        slot = t->first_wildcard;
        if (const GlobalElementInfo* g = r.ns != ns::foreign ? FindGlobalElement(r.ns, r.local) : nullptr) {
          e.e = NewGlobal(*g);
        } else {
          verbatim = true;
        }
      } else {
        verbatim = true;
      }
    } else if (type_globals_ && r.ns != ns::foreign) {
      if (const GlobalElementInfo* g = FindGlobalElement(r.ns, r.local)) e.e = NewGlobal(*g);
      else verbatim = true;
    } else {
      verbatim = true;
    }
    if (verbatim) {
      if (r.local.size() > Element::kMaxNameSize) throw Refused("an element name is longer than 65535 characters");
      e.e = New(nullptr);
      e.e->TakesOutside();
      e.e->name_ = std::make_unique<Element::ForeignName>(
          Element::ForeignName{r.ns, std::string(r.uri), std::string(r.prefix), std::string(r.local)});
      e.e->ns_ = r.ns;
      e.e->set_local(e.e->name_->local);
    }
    // Declarations of c are already pushed by the caller (and its attributes read, often none).
    if (raw_node_ != c || !raw_.empty()) ReadAttributes(c, *e.e);
    bool saved = type_globals_;
    if (verbatim && t) type_globals_ = false;  // verbatim content stays verbatim; node trees keep typing
    ReadChildren(c, *e.e, depth);
    type_globals_ = saved;
    AddChild(into, e.e, slot, mark);
    e.e = nullptr;
  }

  // Text content: a view into the part's text when the values are views and it is the first piece;
  // later pieces (text around a comment or a CDATA section) make an owned copy of the whole.
  void AddText(Element& e, const char* value) {
    std::size_t len = std::strlen(value);
    if (len == 0) return;
    if (len >= UINT32_MAX || std::size_t{e.text_size_} + len >= UINT32_MAX) throw Refused("a text is larger than 4 GiB");
    if (e.text_size_ == 0 && views_) {
      e.text_data_ = value;
      e.text_size_ = static_cast<std::uint32_t>(len);
      return;
    }
    std::string joined(e.text_utf8());
    joined.append(value, len);
    e.SetText(joined);
  }

  Element* NewGlobal(const GlobalElementInfo& g) {
    Element* e = New(g.type);
    e->ns_ = g.ns;
    e->set_local(g.local);
    return e;
  }

  // Adds a child to the stack; ownership moves only when it does not throw.
  void AddChild(Element& into, Element* e, int slot, std::size_t mark) {
    e->slot_ = static_cast<std::int16_t>(slot);
    std::uint16_t key;
    if (slot >= 0) key = into.type_->children[slot].key;
    else if (stack_.size() > mark) key = stack_.back().key;
    else key = into.children_.empty() ? 0 : into.children_.back().key;
    // Loaded children keep their document order: a valid part is in schema order already, and a
    // misordered one is written back as it came.
    stack_.push_back(Element::Child{key, e});
  }

private:
  // An element made for the tree and not yet handed to the stack.
  struct Owned {
    Element* e = nullptr;
    Owned() = default;
    explicit Owned(Element* p) : e(p) {}
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { Element::Destroy(e); }
  };

  // A new element of the type's generated class in the arena.
  Element* New(const TypeInfo* type) {
    void* p = arena_->Allocate(sizeof(Element));
    Element* e = type && type->make ? type->make(p) : ::new (p) Element(type);
    e->in_arena_ = true;
    return e;
  }

  const impl::IOSCOPE* scope_;
  bool type_globals_;
  bool views_ = false;
  detail::Arena* arena_;
  std::vector<Decl> decls_;
  std::size_t gen_ = 0;  // changes whenever decls_ does
  // The last prefix resolved, valid while gen_ == cache_gen_.
  mutable Decl cache_{};
  mutable std::size_t cache_gen_ = ~std::size_t{0};
  std::vector<std::string_view> ignorable_;
  std::vector<std::pair<std::string_view, std::string_view>> process_;  // mc:ProcessContent: uri, local or "*"
  std::string_view not_understood_;  // of the element last read: a namespace mc:MustUnderstand names
  std::vector<RawAttr> raw_;
  const PNode* raw_node_ = nullptr;
  std::vector<Element::Child> stack_;  // children read, not yet moved into their parent
  std::vector<std::size_t> marks_;     // where the children of each level begin on stack_
};

namespace {

std::string SourceName(vlo::Stream* s) {
  std::string n = s ? s->Name() : std::string();
  return n.empty() ? std::string("(stream)") : n;
}

void Fail(impl::IOSCOPE* scope, vlo::Stream* s, const std::string& message) {
  if (scope) scope->AddFailure(SourceName(s), message);
}

std::string Mib(std::size_t bytes) { return std::to_string((bytes + (std::size_t{1} << 20) - 1) >> 20) + " MiB"; }

// The most a part's text can take while it is read and once it is loaded, from what it holds: each
// start tag becomes at most one element and one text node in the parser's records and one element
// in the tree, each '=' at most one attribute in both. The stream's bytes and the kept copy of the
// text count too. Two scans at memory speed, before anything is built.
constexpr std::size_t kTreeNode = sizeof(Element) + 16, kTreeAttr = 24;
std::size_t Estimate(std::string_view text, std::size_t* tree) {
  constexpr std::size_t kParserNode = 64, kParserAttr = 40;
  std::size_t starts = 0, eqs = 0;
  const char* end = text.data() + text.size();
  for (const char* p = text.data(); (p = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p))));) {
    ++p;
    if (p < end && *p != '/') ++starts;
  }
  for (const char* p = text.data(); (p = static_cast<const char*>(std::memchr(p, '=', static_cast<std::size_t>(end - p))));) {
    ++p;
    ++eqs;
  }
  *tree = starts * kTreeNode + eqs * kTreeAttr;
  return text.size() * 2 + starts * (2 * kParserNode + kTreeNode) + eqs * (kParserAttr + kTreeAttr);
}

// The budget of a part of a stream's size: its share of the scope's limit.
std::size_t Budget(const impl::IOSCOPE* scope, std::size_t bytes) {
  if (scope) return scope->PartBudget(bytes);
  impl::IOSCOPE* s = msox::create_ioscope();
  std::size_t b = s->PartBudget(bytes);
  s->Release();
  return b;
}

std::string OverBudget(std::size_t need, std::size_t budget) {
  return "the part is too large to read: it would take about " + Mib(need) + " of memory, more than the " +
         Mib(budget) + " allowed for one part";
}

// Reads and parses; answers an error message (empty when the document parsed whole). A document that
// fails to parse still leaves the nodes read before the error in `doc`.
std::string Parse(vlo::Stream* stream, std::string& data, pugi::xml_document& doc, bool vml, std::size_t budget,
                  std::size_t* tree) {
  std::uint64_t size = stream->Size();
  if (size <= sax::kMaxDocumentBytes && size * 2 > budget) return OverBudget(static_cast<std::size_t>(size) * 2, budget);
  if (!vlo::ReadAll(*stream, data, sax::kMaxDocumentBytes)) return "the part is larger than 512 MiB or cannot be read";
  if (vml) data = sax::RepairVml(data);
  if (std::size_t need = Estimate(data, tree); need > budget) {
    std::string().swap(data);
    return OverBudget(need, budget);
  }
  pugi::xml_parse_result r = doc.load_buffer_inplace(data.data(), data.size(), kParseFlags, pugi::encoding_auto);
  for (auto n : doc.children())
    if (n.type() == pugi::node_doctype) {
      doc.reset();
      return "document type declarations are not accepted";
    }
  if (!r) return std::string("malformed XML: ") + r.description() + " at offset " + std::to_string(r.offset);
  if (!doc.document_element()) return "the part holds no element";
  return {};
}

// Whether the names and values parsed lie in `data`: a UTF-8 part is parsed in place, a part in
// another encoding is converted into the document's own buffer, which goes with the document.
bool ParsedInPlace(const PNode* root, const std::string& data) {
  const char* n = Str(root->name);
  std::less<const char*> before;
  return !before(n, data.data()) && before(n, data.data() + data.size());
}

}  // namespace

namespace sax {

bool load_element_here(impl::IOSCOPE* scope, void* context, vlo::Stream* stream, Element* element) {
  if (!stream || !element) return false;
  auto kept = std::make_unique<detail::KeptText>();
  pugi::xml_document doc;
  const std::size_t budget = Budget(scope, static_cast<std::size_t>(std::min<std::uint64_t>(stream->Size(), sax::kMaxDocumentBytes)));
  std::size_t tree_bytes = 0;
  std::string error = Parse(stream, kept->text, doc, false, budget, &tree_bytes);
  if (pugi::xml_node root_node = doc.document_element()) {
    std::unique_ptr<CopiedTree> copy;
    const PNode* root = RootNode(root_node, copy);
    TreeBuilder b(scope, false, &kept->arena);
    b.PushDeclarations(root);
    TreeBuilder::Name n = b.Resolve(Str(root->name), false);
    if (n.ns == ns::foreign && IsStrictNamespace(n.uri)) {
      Fail(scope, stream, "unsupported Strict markup (" + std::string(n.uri) + ")");
      return false;
    }
    if (!element->local_name().empty() && (n.ns != element->ns() || n.local != element->local_name())) {
      Fail(scope, stream, "the part's root element <" + std::string(Str(root->name)) + "> is not the expected <" +
                              std::string(element->local_name()) + ">");
      return false;
    }
    if (n.local.size() > Element::kMaxNameSize) {
      Fail(scope, stream, "the root element's name is longer than 65535 characters");
      return false;
    }
    if (element->local_name().empty()) element->SetQName(n.uri, n.prefix, n.local);
    // Kept before reading: a partial tree keeps its views and its arena. The builder goes first.
    bool in_place = ParsedInPlace(root, kept->text);
    if (!in_place) std::string().swap(kept->text);  // the values are copied
    kept->arena.Expect(tree_bytes);
    kept->arena.Limit(budget - std::min(budget, kept->text.size() * 2));
    detail::KeptText& store = *kept;
    TreeBuilder::Keep(*element, std::move(kept));
    try {
      b.ForgetDeclarations();
      b.SetViews(in_place);
      b.Fill(root, *element, 1);
    } catch (const Refused& e) {
      if (error.empty()) error = e.what();
    } catch (const exception&) {
      if (error.empty()) error = "the part's elements need more than the " + Mib(budget) + " of memory allowed for one part";
    }
    if (scope) scope->AddTreeBytes(store.text.size() + store.arena.used());
  }
  if (!error.empty()) {
    Fail(scope, stream, error);
    return false;
  }
  return true;
}

namespace {
std::unique_ptr<Element> LoadTree(impl::IOSCOPE* scope, vlo::Stream* stream, bool vml) {
  if (!stream) return nullptr;
  auto kept = std::make_unique<detail::KeptText>();
  pugi::xml_document doc;
  const std::size_t budget = Budget(scope, static_cast<std::size_t>(std::min<std::uint64_t>(stream->Size(), sax::kMaxDocumentBytes)));
  std::size_t tree_bytes = 0;
  std::string error = Parse(stream, kept->text, doc, vml, budget, &tree_bytes);
  if (!error.empty()) {
    Fail(scope, stream, error);
    return nullptr;
  }
  std::unique_ptr<CopiedTree> copy;
  const PNode* root = RootNode(doc.document_element(), copy);
  std::unique_ptr<Element> e;  // before the builder: elements an exception leaves with it end first
  TreeBuilder b(scope, true, &kept->arena);
  b.PushDeclarations(root);
  TreeBuilder::Name n = b.Resolve(Str(root->name), false);
  if (n.ns == ns::foreign && IsStrictNamespace(n.uri)) {
    Fail(scope, stream, "unsupported Strict markup (" + std::string(n.uri) + ")");
    return nullptr;
  }
  if (const GlobalElementInfo* g = n.ns != ns::foreign ? FindGlobalElement(n.ns, n.local) : nullptr) e = MakeElement(*g->type);
  else e = std::make_unique<Element>();
  if (n.local.size() > Element::kMaxNameSize) {
    Fail(scope, stream, "the root element's name is longer than 65535 characters");
    return nullptr;
  }
  e->SetQName(n.uri, n.prefix, n.local);
  bool in_place = ParsedInPlace(root, kept->text);
  if (!in_place) std::string().swap(kept->text);
  kept->arena.Expect(tree_bytes);
  kept->arena.Limit(budget - std::min(budget, kept->text.size() * 2));
  detail::KeptText& store = *kept;
  TreeBuilder::Keep(*e, std::move(kept));
  try {
    b.ForgetDeclarations();
    b.SetViews(in_place);
    b.Fill(root, *e, 1);
  } catch (const Refused& ex) {
    Fail(scope, stream, ex.what());
    return nullptr;
  } catch (const exception&) {
    Fail(scope, stream, "the part's elements need more than the " + Mib(budget) + " of memory allowed for one part");
    return nullptr;
  }
  if (scope) scope->AddTreeBytes(store.text.size() + store.arena.used());
  return e;
}
}  // namespace

std::unique_ptr<Element> load_node_tree(impl::IOSCOPE* scope, void*, vlo::Stream* stream) {
  return LoadTree(scope, stream, false);
}

std::unique_ptr<Element> vml_load_node_tree(impl::IOSCOPE* scope, void*, vlo::Stream* stream) {
  return LoadTree(scope, stream, true);
}

}  // namespace sax
}  // namespace sbind
