// Reading parts into bound elements: pugixml parses (no DTD, no entity definitions), the tree
// builder resolves namespaces, markup compatibility and the schema slots.
#include <pugixml.hpp>

#include <cstring>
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
  std::string_view prefix, local;
  std::uint32_t hash;
  bool qualified;
};
inline QName Split(const char* q) {
  std::uint32_t h = detail::kNameHashBasis;
  const char* colon = nullptr;
  const char* p = q;
  for (; *p; ++p) {
    if (*p == ':' && !colon) {
      colon = p;
      h = detail::kNameHashBasis;
      continue;
    }
    h = detail::NameHashStep(h, *p);
  }
  if (!colon) return {{}, std::string_view(q, static_cast<std::size_t>(p - q)), h, false};
  return {std::string_view(q, static_cast<std::size_t>(colon - q)),
          std::string_view(colon + 1, static_cast<std::size_t>(p - colon - 1)), h, true};
}
}  // namespace

class TreeBuilder {
  struct Decl {
    std::string_view prefix;
    std::string_view uri;
    std::uint16_t id;
  };

public:
  TreeBuilder(const impl::IOSCOPE* scope, bool type_globals) : scope_(scope), type_globals_(type_globals) {}

  /// Keeps a part's text with the element.
  static void Keep(Element& e, std::unique_ptr<detail::KeptText> k) {
    k->next = e.kept_;
    e.kept_ = k.release();
  }

  /// Attribute values of the tree become views into the part's text (which the caller keeps
  /// alive with the tree) instead of copies.
  void SetViews(bool views) { views_ = views; }

  /// Fills `into` from `src`. Throws Refused for input beyond the limits; `into` then keeps its
  /// children read before.
  void Fill(pugi::xml_node src, Element& into, std::size_t depth) {
    if (depth > sax::kMaxDepth) throw Refused("the elements are nested deeper than 256 levels");
    PushDeclarations(src);
    ReadAttributes(src, into);
    try {
      ReadChildren(src, into, depth);
    } catch (const Refused&) {
      // Children of `into` finished before the failure are kept, what was under way is not.
      std::size_t own_end = marks_.size() > 1 ? marks_[1] : stack_.size();
      while (stack_.size() > own_end) stack_.pop_back();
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
    if (q.prefix.empty() && attribute) return {ns::none, {}, {}, q.local, q.hash};
    if (q.prefix.size() == 3 && q.prefix == "xml") return {ns::xml, Namespace(ns::xml).uri, q.prefix, q.local, q.hash};
    if (cache_gen_ == gen_ && SameView(cache_.prefix, q.prefix)) return {cache_.id, cache_.uri, q.prefix, q.local, q.hash};
    for (std::size_t i = decls_.size(); i-- > 0;)
      if (SameView(decls_[i].prefix, q.prefix)) {
        cache_ = decls_[i];
        cache_gen_ = gen_;
        return {decls_[i].id, decls_[i].uri, q.prefix, q.local, q.hash};
      }
    return {q.prefix.empty() ? ns::none : ns::foreign, {}, q.prefix, q.local, q.hash};
  }


  // One pass over the attributes: namespace declarations, then mc:Ignorable under whatever prefix
  // is bound to the markup-compatibility namespace.
  // The attributes of the element last passed to PushDeclarations, read once for both passes.
  struct RawAttr {
    QName name;
    const char* value;
  };

  void PushDeclarations(pugi::xml_node src) {
    const RawAttr* ignorable = nullptr;
    raw_.clear();
    raw_node_ = src;
    for (pugi::xml_attribute a = src.first_attribute();; a = a.next_attribute()) {
      const char* n = a.name();
      if (!*n) break;  // the null attribute past the last: parsed attributes have names
      const char* v = a.value();
      if (IsXmlns(n)) {
        std::string_view uri = v;
        decls_.push_back(Decl{n[5] ? std::string_view(n + 6) : std::string_view(), uri, NamespaceId(uri)});
        ++gen_;
        continue;
      }
      raw_.push_back(RawAttr{Split(n), v});
    }
    for (const RawAttr& r : raw_)
      if (r.name.qualified && r.name.local == "Ignorable") ignorable = &r;  // the last one counts
    if (!ignorable || Resolve(ignorable->name, true).ns != ns::mc) return;
    std::string_view rest(ignorable->value);
    while (!rest.empty()) {
      std::size_t sp = rest.find_first_of(" \t\r\n");
      std::string_view p = rest.substr(0, sp);
      if (!p.empty())
        for (std::size_t i = decls_.size(); i-- > 0;)
          if (SameView(decls_[i].prefix, p)) {
            if (!Understood(decls_[i])) ignorable_.push_back(decls_[i].uri);
            break;
          }
      if (sp == std::string_view::npos) break;
      rest.remove_prefix(sp + 1);
    }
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

  void ReadAttributes(pugi::xml_node src, Element& into) {
    // A node handle is one pointer: comparing its bytes spares pugixml's out-of-line operator.
    static_assert(sizeof(pugi::xml_node) == sizeof(void*) && std::is_trivially_copyable_v<pugi::xml_node>);
    if (std::memcmp(&raw_node_, &src, sizeof src) != 0) {  // not read by PushDeclarations just before
      std::size_t mark = decls_.size(), ign_mark = ignorable_.size();
      PushDeclarations(src);
      PopDeclarations(mark);
      ignorable_.resize(ign_mark);
    }
    if (raw_.empty()) return;
    const TypeInfo* t = into.type_;
    into.attrs_.reserve(into.attrs_.size() + raw_.size());  // one allocation instead of a growing vector
    for (const RawAttr& a : raw_) {
      std::size_t len = std::strlen(a.value);
      if (len > sax::kMaxAttributeBytes) throw Refused("an attribute value is larger than 64 MiB");
      Name r = Resolve(a.name, true);
      if (r.ns == ns::mc) continue;  // Ignorable, MustUnderstand, ProcessContent: handled here
      if (r.ns == ns::foreign && Ignorable(r.uri)) continue;
      int slot = t ? detail::FindAttributeSlot(*t, r.ns, r.local, detail::NameHashFinish(r.hash, r.ns)) : -1;
      Element::Attr out{a.value, static_cast<std::uint32_t>(len), static_cast<std::int16_t>(slot), false, nullptr};
      std::unique_ptr<Element::ForeignName> name;
      if (slot < 0)
        name = std::make_unique<Element::ForeignName>(
            Element::ForeignName{r.ns, std::string(r.uri), std::string(r.prefix), std::string(r.local)});
      if (!views_) Element::SetValue(out, std::string_view(a.value, len));
      out.name = name.release();
      into.attrs_.push_back(out);  // room reserved above: does not throw
    }
  }

  bool Understood(const Decl& d) const {
    if (scope_) return scope_->Understands(d.uri);
    return d.id != ns::foreign && d.id != ns::wml && d.id != ns::none;
  }

  // A choice is taken when every prefix of its Requires names a namespace this program understands.
  bool ChoiceUnderstood(pugi::xml_node choice) const {
    std::string_view rest(choice.attribute("Requires").value());
    bool any = false;
    while (!rest.empty()) {
      std::size_t sp = rest.find_first_of(" \t\r\n");
      std::string_view p = rest.substr(0, sp);
      if (!p.empty()) {
        const Decl* d = nullptr;
        for (std::size_t i = decls_.size(); i-- > 0;)
          if (SameView(decls_[i].prefix, p)) {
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
  void ReadChildren(pugi::xml_node src, Element& into, std::size_t depth) {
    std::size_t mark = stack_.size();
    marks_.push_back(mark);
    Collect(src, into, depth, mark);
    marks_.pop_back();
    Flush(into, mark);
  }

  void Flush(Element& into, std::size_t mark) {
    std::size_t n = stack_.size() - mark;
    if (n == 0) return;
    auto from = stack_.begin() + static_cast<std::ptrdiff_t>(mark);
    into.children_.insert(into.children_.end(), std::make_move_iterator(from), std::make_move_iterator(stack_.end()));
    stack_.erase(from, stack_.end());
  }

  void Collect(pugi::xml_node src, Element& into, std::size_t depth, std::size_t mark) {
    const TypeInfo* t = into.type_;
    bool typed = t && t != &kTextType;
    for (pugi::xml_node c = src.first_child();; c = c.next_sibling()) {
      pugi::xml_node_type type = c.type();
      if (type == pugi::node_null) break;
      switch (type) {
        case pugi::node_pcdata:
        case pugi::node_cdata: {
          if (t && t->content == Content::Simple) {
            into.text_ += c.value();
          } else if (!typed || t->content == Content::Mixed || !AllBlank(c.value())) {
            auto text = std::make_unique<Element>();
            text->is_text_ = true;
            text->text_ = c.value();
            AddChild(into, std::move(text), -1, mark);
          }
          break;
        }
        case pugi::node_element: {
          std::size_t dmark = decls_.size(), imark = ignorable_.size();
          PushDeclarations(c);
          Name rr = Resolve(c.name(), false);  // its own declarations may bind its prefix
          if (typed && rr.ns == ns::mc && rr.local == "AlternateContent") {
            if (depth + 1 > sax::kMaxDepth) throw Refused("the elements are nested deeper than 256 levels");
            pugi::xml_node chosen;
            for (auto b : c.children()) {
              if (b.type() != pugi::node_element) continue;
              std::size_t bm = decls_.size();
              PushDeclarations(b);
              Name bn = Resolve(b.name(), false);
              bool ok = bn.ns == ns::mc && ((bn.local == "Choice" && ChoiceUnderstood(b)) || bn.local == "Fallback");
              PopDeclarations(bm);
              if (ok) {
                chosen = b;
                break;
              }
            }
            if (chosen) {
              std::size_t bm = decls_.size(), bi = ignorable_.size();
              PushDeclarations(chosen);
              Collect(chosen, into, depth + 1, mark);
              PopDeclarations(bm);
              ignorable_.resize(bi);
            }
          } else if (typed && rr.ns == ns::foreign && Ignorable(rr.uri)) {
            // skipped: an ignorable namespace this program does not understand
          } else {
            ReadElement(c, rr, into, depth + 1, mark);
          }
          PopDeclarations(dmark);
          if (ignorable_.size() != imark) ignorable_.resize(imark);
          break;
        }
        default:
          break;  // comments, processing instructions
      }
    }
  }

  void ReadElement(pugi::xml_node c, const Name& r, Element& into, std::size_t depth, std::size_t mark) {
    if (depth > sax::kMaxDepth) throw Refused("the elements are nested deeper than 256 levels");
    const TypeInfo* t = into.type_;
    std::unique_ptr<Element> e;
    int slot = -1;
    bool verbatim = false;
    if (t && t != &kTextType) {
      slot = detail::FindChildSlot(*t, r.ns, r.local, detail::NameHashFinish(r.hash, r.ns));
      if (slot >= 0) {
        const ChildInfo& ci = t->children[slot];
        if (ci.type) {
          e.reset(ci.type->make ? ci.type->make() : new Element(ci.type));
          e->ns_ = ci.ns;
          e->local_ = std::string_view(ci.local, ci.local_size);
        } else {
          verbatim = true;
        }
      } else if (t->first_wildcard >= 0) {
        slot = t->first_wildcard;
        if (const GlobalElementInfo* g = r.ns != ns::foreign ? FindGlobalElement(r.ns, r.local) : nullptr) {
          e = NewGlobal(*g);
        } else {
          verbatim = true;
        }
      } else {
        verbatim = true;
      }
    } else if (type_globals_ && r.ns != ns::foreign) {
      if (const GlobalElementInfo* g = FindGlobalElement(r.ns, r.local)) e = NewGlobal(*g);
      else verbatim = true;
    } else {
      verbatim = true;
    }
    if (verbatim) {
      e = std::make_unique<Element>();
      e->name_ = std::make_unique<Element::ForeignName>(
          Element::ForeignName{r.ns, std::string(r.uri), std::string(r.prefix), std::string(r.local)});
      e->ns_ = r.ns;
      e->local_ = e->name_->local;
    }
    // Declarations of c are already pushed by the caller.
    ReadAttributes(c, *e);
    bool saved = type_globals_;
    if (verbatim && t) type_globals_ = false;  // verbatim content stays verbatim; node trees keep typing
    ReadChildren(c, *e, depth);
    type_globals_ = saved;
    AddChild(into, std::move(e), slot, mark);
  }

  std::unique_ptr<Element> NewGlobal(const GlobalElementInfo& g) {
    std::unique_ptr<Element> e(g.type->make ? g.type->make() : new Element(g.type));
    e->ns_ = g.ns;
    e->local_ = g.local;
    return e;
  }

  void AddChild(Element& into, std::unique_ptr<Element> e, int slot, std::size_t mark) {
    e->slot_ = static_cast<std::int16_t>(slot);
    std::uint16_t key;
    if (slot >= 0) key = into.type_->children[slot].key;
    else if (stack_.size() > mark) key = stack_.back().key;
    else key = into.children_.empty() ? 0 : into.children_.back().key;
    // Loaded children keep their document order: a valid part is in schema order already, and a
    // misordered one is written back as it came.
    stack_.push_back(Element::Child{key, std::move(e)});
  }

private:
  const impl::IOSCOPE* scope_;
  bool type_globals_;
  bool views_ = false;
  std::vector<Decl> decls_;
  std::size_t gen_ = 0;  // changes whenever decls_ does
  // The last prefix resolved, valid while gen_ == cache_gen_.
  mutable Decl cache_{};
  mutable std::size_t cache_gen_ = ~std::size_t{0};
  std::vector<std::string_view> ignorable_;
  std::vector<RawAttr> raw_;
  pugi::xml_node raw_node_;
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

// Reads and parses; answers an error message (empty when the document parsed whole). A document that
// fails to parse still leaves the nodes read before the error in `doc`.
std::string Parse(vlo::Stream* stream, std::string& data, pugi::xml_document& doc, bool vml) {
  if (!vlo::ReadAll(*stream, data, sax::kMaxDocumentBytes)) return "the part is larger than 512 MiB or cannot be read";
  if (vml) data = sax::RepairVml(data);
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
bool ParsedInPlace(pugi::xml_node root, const std::string& data) {
  const char* n = root.name();
  std::less<const char*> before;
  return !before(n, data.data()) && before(n, data.data() + data.size());
}

}  // namespace

namespace sax {

bool load_element_here(impl::IOSCOPE* scope, void* context, vlo::Stream* stream, Element* element) {
  if (!stream || !element) return false;
  auto kept = std::make_unique<detail::KeptText>();
  pugi::xml_document doc;
  std::string error = Parse(stream, kept->text, doc, false);
  pugi::xml_node root = doc.document_element();
  if (root) {
    TreeBuilder b(scope, false);
    b.PushDeclarations(root);
    TreeBuilder::Name n = b.Resolve(root.name(), false);
    if (n.ns == ns::foreign && IsStrictNamespace(n.uri)) {
      Fail(scope, stream, "unsupported Strict markup (" + std::string(n.uri) + ")");
      return false;
    }
    if (!element->local_name().empty() && (n.ns != element->ns() || n.local != element->local_name())) {
      Fail(scope, stream, "the part's root element <" + std::string(root.name()) + "> is not the expected <" +
                              std::string(element->local_name()) + ">");
      return false;
    }
    if (element->local_name().empty()) element->SetQName(n.uri, n.prefix, n.local);
    try {
      TreeBuilder fill(scope, false);
      if (ParsedInPlace(root, kept->text)) {
        fill.SetViews(true);
        TreeBuilder::Keep(*element, std::move(kept));  // before reading: a partial tree keeps its views
      }
      fill.Fill(root, *element, 1);
    } catch (const Refused& e) {
      if (error.empty()) error = e.what();
    }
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
  std::string error = Parse(stream, kept->text, doc, vml);
  if (!error.empty()) {
    Fail(scope, stream, error);
    return nullptr;
  }
  pugi::xml_node root = doc.document_element();
  TreeBuilder b(scope, true);
  b.PushDeclarations(root);
  TreeBuilder::Name n = b.Resolve(root.name(), false);
  if (n.ns == ns::foreign && IsStrictNamespace(n.uri)) {
    Fail(scope, stream, "unsupported Strict markup (" + std::string(n.uri) + ")");
    return nullptr;
  }
  std::unique_ptr<Element> e;
  if (const GlobalElementInfo* g = n.ns != ns::foreign ? FindGlobalElement(n.ns, n.local) : nullptr) e = MakeElement(*g->type);
  else e = std::make_unique<Element>();
  e->SetQName(n.uri, n.prefix, n.local);
  try {
    TreeBuilder fill(scope, true);
    if (ParsedInPlace(root, kept->text)) {
      fill.SetViews(true);
      TreeBuilder::Keep(*e, std::move(kept));
    }
    fill.Fill(root, *e, 1);
  } catch (const Refused& ex) {
    Fail(scope, stream, ex.what());
    return nullptr;
  }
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
