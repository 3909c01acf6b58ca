// Reading parts into bound elements: pugixml parses (no DTD, no entity definitions), the tree
// builder resolves namespaces, markup compatibility and the schema slots.
#include <pugixml.hpp>

#include <cstring>

#include "platform/xml/Sbind.h"

namespace sbind {

namespace {
constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_doctype;
const char* const kMcUri = "http://schemas.openxmlformats.org/markup-compatibility/2006";

struct Refused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Equality with a table's name without measuring the table string first.
inline bool SameName(std::string_view s, const char* c) {
  for (char ch : s)
    if (*c++ != ch) return false;
  return *c == 0;
}
inline bool SameView(std::string_view a, std::string_view b) {
  return a.size() == b.size() && (a.empty() || (a[0] == b[0] && std::memcmp(a.data(), b.data(), a.size()) == 0));
}
inline bool IsXmlns(const char* n) {
  return n[0] == 'x' && n[1] == 'm' && n[2] == 'l' && n[3] == 'n' && n[4] == 's' && (n[5] == 0 || n[5] == ':');
}

bool AllBlank(const char* s) {
  for (; *s; ++s)
    if (*s != ' ' && *s != '\t' && *s != '\n' && *s != '\r') return false;
  return true;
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

  /// Fills `into` from `src`. Throws Refused for input beyond the limits.
  void Fill(pugi::xml_node src, Element& into, std::size_t depth) {
    if (depth > sax::kMaxDepth) throw Refused("the elements are nested deeper than 256 levels");
    std::size_t mark = decls_.size(), ign_mark = ignorable_.size();
    PushDeclarations(src);
    ReadAttributes(src, into);
    ReadChildren(src, into, depth, false);
    decls_.resize(mark);
    ignorable_.resize(ign_mark);
  }

  struct Name {
    std::uint16_t ns;
    std::string_view uri, prefix, local;
  };
  Name Resolve(const char* qname, bool attribute) const {
    const char* colon = nullptr;
    const char* end = qname;
    for (; *end; ++end)
      if (*end == ':' && !colon) colon = end;
    return Resolve(std::string_view(qname, static_cast<std::size_t>(end - qname)), colon, attribute);
  }
  Name Resolve(std::string_view q, const char* colon, bool attribute) const {
    std::string_view prefix = colon ? std::string_view(q.data(), static_cast<std::size_t>(colon - q.data())) : std::string_view();
    std::string_view local = colon ? q.substr(prefix.size() + 1) : q;
    if (attribute && prefix.empty()) return {ns::none, {}, {}, local};
    if (prefix.size() == 3 && prefix == "xml") return {ns::xml, Namespace(ns::xml).uri, prefix, local};
    for (std::size_t i = decls_.size(); i-- > 0;)
      if (SameView(decls_[i].prefix, prefix)) return {decls_[i].id, decls_[i].uri, prefix, local};
    return {prefix.empty() ? ns::none : ns::foreign, {}, prefix, local};
  }

  // One pass over the attributes: namespace declarations, then mc:Ignorable under whatever prefix
  // is bound to the markup-compatibility namespace.
  // The attributes of the element last passed to PushDeclarations, read once for both passes.
  struct RawAttr {
    std::string_view name;
    const char* colon;  // the first ':' of the name, or null
    const char* value;
  };

  void PushDeclarations(pugi::xml_node src) {
    const char* ignorable_name = nullptr;
    const char* ignorable_list = nullptr;
    raw_.clear();
    raw_node_ = src;
    for (pugi::xml_attribute a = src.first_attribute(); a; a = a.next_attribute()) {
      const char* n = a.name();
      const char* v = a.value();
      if (IsXmlns(n)) {
        std::string_view uri = v;
        decls_.push_back(Decl{n[5] ? std::string_view(n + 6) : std::string_view(), uri, NamespaceId(uri)});
        continue;
      }
      const char* colon = nullptr;
      const char* end = n;
      for (; *end; ++end)
        if (*end == ':' && !colon) colon = end;
      raw_.push_back(RawAttr{std::string_view(n, static_cast<std::size_t>(end - n)), colon, v});
      if (colon && end - colon == 10 && std::memcmp(colon + 1, "Ignorable", 9) == 0) {
        ignorable_name = n;
        ignorable_list = v;
      }
    }
    if (!ignorable_name || Resolve(ignorable_name, true).ns != ns::mc) return;
    std::string_view rest(ignorable_list);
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

  bool Ignorable(std::string_view uri) const {
    for (auto& u : ignorable_)
      if (u == uri) return true;
    return false;
  }

  void ReadAttributes(pugi::xml_node src, Element& into) {
    if (raw_node_ != src) {  // not read by PushDeclarations just before: read them now
      std::size_t mark = decls_.size(), ign_mark = ignorable_.size();
      PushDeclarations(src);
      decls_.resize(mark);
      ignorable_.resize(ign_mark);
    }
    if (raw_.empty()) return;
    const TypeInfo* t = into.type_;
    into.attrs_.reserve(into.attrs_.size() + raw_.size());  // one allocation instead of a growing vector
    for (const RawAttr& a : raw_) {
      std::size_t len = std::strlen(a.value);
      if (len > sax::kMaxAttributeBytes) throw Refused("an attribute value is larger than 64 MiB");
      Name r = Resolve(a.name, a.colon, true);
      if (r.ns == ns::mc) continue;  // Ignorable, MustUnderstand, ProcessContent: handled here
      if (r.ns == ns::foreign && Ignorable(r.uri)) continue;
      int slot = -1;
      if (t && !r.local.empty())
        for (int i = 0; i < t->attr_count; ++i) {
          const AttrInfo& ai = t->attrs[i];
          if (ai.ns == r.ns && ai.local[0] == r.local[0] && SameName(r.local, ai.local)) {
            slot = i;
            break;
          }
        }
      if (slot >= 0) {
        into.attrs_.push_back(Element::Attr{slot, std::string(a.value, len), nullptr});
      } else {
        into.attrs_.push_back(Element::Attr{
            -1, std::string(a.value, len),
            std::make_unique<Element::ForeignName>(Element::ForeignName{r.ns, std::string(r.uri), std::string(r.prefix), std::string(r.local)})});
      }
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

  void ReadChildren(pugi::xml_node src, Element& into, std::size_t depth, bool in_mc_branch) {
    const TypeInfo* t = into.type_;
    bool typed = t && t != &kTextType;
    std::size_t count = 0;
    for (pugi::xml_node c = src.first_child(); c; c = c.next_sibling()) ++count;
    into.children_.reserve(into.children_.size() + count);
    for (pugi::xml_node c = src.first_child(); c; c = c.next_sibling()) {
      switch (c.type()) {
        case pugi::node_pcdata:
        case pugi::node_cdata: {
          if (t && t->content == Content::Simple) {
            into.text_ += c.value();
          } else if (!typed || t->content == Content::Mixed || !AllBlank(c.value())) {
            auto text = std::make_unique<Element>();
            text->is_text_ = true;
            text->text_ = c.value();
            AddChild(into, std::move(text), -1);
          }
          break;
        }
        case pugi::node_element: {
          std::size_t mark = decls_.size(), ign_mark = ignorable_.size();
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
              decls_.resize(bm);
              if (ok) {
                chosen = b;
                break;
              }
            }
            if (chosen) {
              std::size_t bm = decls_.size(), bi = ignorable_.size();
              PushDeclarations(chosen);
              ReadChildren(chosen, into, depth + 1, true);
              decls_.resize(bm);
              ignorable_.resize(bi);
            }
          } else if (typed && rr.ns == ns::foreign && Ignorable(rr.uri)) {
            // skipped: an ignorable namespace this program does not understand
          } else {
            ReadElement(c, rr, into, depth + 1);
          }
          decls_.resize(mark);
          ignorable_.resize(ign_mark);
          break;
        }
        default:
          break;  // comments, processing instructions
      }
    }
    (void)in_mc_branch;
  }

  void ReadElement(pugi::xml_node c, const Name& r, Element& into, std::size_t depth) {
    if (depth > sax::kMaxDepth) throw Refused("the elements are nested deeper than 256 levels");
    const TypeInfo* t = into.type_;
    std::unique_ptr<Element> e;
    int slot = -1;
    bool verbatim = false;
    if (t && t != &kTextType) {
      int wildcard = -1;
      for (int i = 0; i < t->child_count; ++i) {
        const ChildInfo& ci = t->children[i];
        if (ci.wildcard) {
          if (wildcard < 0) wildcard = i;
          continue;
        }
        if (ci.ns == r.ns && !r.local.empty() && ci.local[0] == r.local[0] && SameName(r.local, ci.local)) {
          slot = i;
          break;
        }
      }
      if (slot >= 0) {
        const ChildInfo& ci = t->children[slot];
        if (ci.type) {
          e.reset(ci.type->make ? ci.type->make() : new Element(ci.type));
          e->ns_ = ci.ns;
          e->local_ = ci.local;
        } else {
          verbatim = true;
        }
      } else if (wildcard >= 0) {
        slot = wildcard;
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
    if (verbatim && !t) type_globals_ = saved;   // node trees keep typing the global elements below
    else if (verbatim) type_globals_ = false;   // verbatim content stays verbatim
    ReadChildren(c, *e, depth, false);
    type_globals_ = saved;
    AddChild(into, std::move(e), slot);
  }

  std::unique_ptr<Element> NewGlobal(const GlobalElementInfo& g) {
    std::unique_ptr<Element> e(g.type->make ? g.type->make() : new Element(g.type));
    e->ns_ = g.ns;
    e->local_ = g.local;
    return e;
  }

  static void AddChild(Element& into, std::unique_ptr<Element> e, int slot) {
    e->slot_ = static_cast<std::int16_t>(slot);
    std::uint16_t key;
    if (slot >= 0) key = into.type_->children[slot].key;
    else key = into.children_.empty() ? 0 : into.children_.back().key;
    // Loaded children keep their document order: a valid part is in schema order already, and a
    // misordered one is written back as it came.
    into.children_.push_back(Element::Child{key, std::move(e)});
  }

private:
  const impl::IOSCOPE* scope_;
  bool type_globals_;
  std::vector<Decl> decls_;
  std::vector<std::string_view> ignorable_;
  std::vector<RawAttr> raw_;
  pugi::xml_node raw_node_;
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

}  // namespace

namespace sax {

bool load_element_here(impl::IOSCOPE* scope, void* context, vlo::Stream* stream, Element* element) {
  if (!stream || !element) return false;
  std::string data;
  pugi::xml_document doc;
  std::string error = Parse(stream, data, doc, false);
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
  std::string data;
  pugi::xml_document doc;
  std::string error = Parse(stream, data, doc, vml);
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
