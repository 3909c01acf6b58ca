// schemagen: reads the Transitional XSDs and writes the msox description tables and thin typed
// accessor classes of platform/xml/generated.
//
//   schemagen <schema-folder> <output-folder> [extra.xsd ...]
//
// What is generated: every complex type reachable from the root elements below, one description
// table (attributes, children with their order keys, choice groups) and one class per type. Elements
// of namespaces the binding does not bind (WordprocessingML, SpreadsheetML, math ...) become slots
// whose content is kept verbatim.
#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/xml/Sbind.h"

namespace fs = std::filesystem;

namespace {

struct NsDef {
  const char* uri;
  const char* id;      // sbind::ns enumerator
  const char* tag;     // file and table tag
  const char* cppns;   // C++ namespace of the classes
  unsigned code;       // high byte of the factory codes of its global elements
};

const NsDef kNamespaces[] = {
    {"http://schemas.openxmlformats.org/presentationml/2006/main", "pml", "pml", "msox::ooxml::pml::_2006::main", 0x60},
    {"http://schemas.openxmlformats.org/drawingml/2006/main", "dml", "dml", "msox::ooxml::dml::_2006::main", 0x61},
    {"http://schemas.openxmlformats.org/drawingml/2006/chart", "ch", "chart", "msox::ooxml::dml::_2006::chart", 0x62},
    {"http://schemas.openxmlformats.org/drawingml/2006/diagram", "dgm", "dgm", "msox::ooxml::dml::_2006::diagram", 0x63},
    {"http://schemas.openxmlformats.org/drawingml/2006/chartDrawing", "cdr", "cdr", "msox::ooxml::dml::_2006::chartDrawing", 0x64},
    {"urn:schemas-microsoft-com:vml", "vml", "vml", "msox::vml", 0x65},
    {"urn:schemas-microsoft-com:office:office", "vmlo", "vmlo", "msox::office", 0x66},
    {"urn:schemas-microsoft-com:office:word", "w10", "w10", "msox::office::word", 0x67},
    {"urn:schemas-microsoft-com:office:excel", "xls", "xls", "msox::office::excel", 0x68},
    {"urn:schemas-microsoft-com:office:powerpoint", "pvml", "pvml", "msox::office::powerpoint", 0x69},
    {"http://schemas.openxmlformats.org/drawingml/2006/picture", "pic", "pic", "msox::ooxml::dml::_2006::picture", 0x6a},
    {"http://schemas.openxmlformats.org/drawingml/2006/lockedCanvas", "lc", "lc", "msox::ooxml::dml::_2006::lockedCanvas", 0x6b},
    {"http://schemas.microsoft.com/office/drawing/2008/diagram", "dsp", "dsp", "msox::office::drawing::_2008::diagram", 0x6c},
    {"http://schemas.openxmlformats.org/officeDocument/2006/relationships", "rel", "rel", "msox::ooxml::rel", 0x6d},
    {"http://schemas.openxmlformats.org/officeDocument/2006/sharedTypes", "st", "st", "msox::ooxml::shared", 0x6e},
    {"http://www.w3.org/XML/1998/namespace", "xml", "xml", "msox::xml", 0x6f},
};

// The numbers of the sbind::ns enumerators, for the name indexes.
std::uint16_t NsNumber(const std::string& id) {
  static const std::map<std::string, std::uint16_t> numbers = {
      {"none", sbind::ns::none}, {"pml", sbind::ns::pml},   {"dml", sbind::ns::dml},   {"rel", sbind::ns::rel},
      {"ch", sbind::ns::ch},     {"cdr", sbind::ns::cdr},   {"dgm", sbind::ns::dgm},   {"pic", sbind::ns::pic},
      {"lc", sbind::ns::lc},     {"st", sbind::ns::st},     {"vml", sbind::ns::vml},   {"vmlo", sbind::ns::vmlo},
      {"w10", sbind::ns::w10},   {"xls", sbind::ns::xls},   {"pvml", sbind::ns::pvml}, {"dsp", sbind::ns::dsp},
      {"xml", sbind::ns::xml},   {"mc", sbind::ns::mc},     {"wml", sbind::ns::wml},
  };
  auto it = numbers.find(id.empty() ? "none" : id);
  if (it == numbers.end()) {
    std::cerr << "schemagen: no namespace number for " << id << "\n";
    std::exit(1);
  }
  return it->second;
}

// An open-addressing index of slots by name hash (sbind::detail::NameHash), twice the entries
// rounded up to a power of two; the first slot of a name wins. Answers the table text and its mask.
std::pair<std::string, unsigned> NameIndex(const std::vector<std::pair<std::string, std::string>>& names,
                                           const std::vector<bool>& skip) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < names.size(); ++i) n += !skip[i];
  if (n == 0) return {"", 0};
  std::size_t size = 2;
  while (size < 2 * n) size *= 2;
  std::vector<int> table(size, -1);
  std::set<std::pair<std::string, std::string>> seen;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (skip[i] || !seen.insert(names[i]).second) continue;
    std::uint32_t h = sbind::detail::NameHash(NsNumber(names[i].first), names[i].second);
    std::size_t k = h & (size - 1);
    while (table[k] >= 0) k = (k + 1) & (size - 1);
    table[k] = static_cast<int>(i);
  }
  std::string text;
  for (std::size_t k = 0; k < size; ++k) text += (k ? ", " : "") + std::to_string(table[k]);
  return {text, static_cast<unsigned>(size - 1)};
}

// The roots: the part roots the program reads and writes, and the global elements that arrive under
// wildcards (the children of a:graphicData) or stand alone (the VML elements).
const std::pair<const char*, const char*> kRoots[] = {
    {"pml", "presentation"}, {"pml", "sld"},       {"pml", "sldMaster"},     {"pml", "sldLayout"},
    {"pml", "notesMaster"},  {"pml", "notes"},     {"pml", "presentationPr"}, {"pml", "oleObj"},
    {"dml", "theme"},        {"dml", "tblStyleLst"}, {"dml", "tbl"},          {"dml", "graphic"},
    {"ch", "chartSpace"},    {"ch", "chart"},      {"dgm", "relIds"},        {"dgm", "dataModel"},
    {"dsp", "drawing"},      {"dsp", "dataModelExt"}, {"lc", "lockedCanvas"}, {"pic", "pic"},
    {"vml", "*"},            {"vmlo", "*"},        {"w10", "*"},             {"xls", "*"},
    {"pvml", "*"},
};

const NsDef* FindNs(const std::string& uri) {
  for (const auto& n : kNamespaces)
    if (uri == n.uri) return &n;
  return nullptr;
}
const NsDef* FindNsById(const std::string& id) {
  for (const auto& n : kNamespaces)
    if (id == n.id) return &n;
  return nullptr;
}

const char* const kXsd = "http://www.w3.org/2001/XMLSchema";

struct QN {
  std::string ns, local;
  bool operator<(const QN& o) const { return std::tie(ns, local) < std::tie(o.ns, o.local); }
  bool operator==(const QN& o) const { return ns == o.ns && local == o.local; }
};

struct Schema {
  std::string file;
  pugi::xml_document doc;
  std::string tns;
  std::map<std::string, std::string> prefixes;  // prefix -> URI
  bool attr_qualified = false;
};

struct Def {
  pugi::xml_node node;
  Schema* schema;
};

std::vector<std::unique_ptr<Schema>> g_schemas;
std::map<QN, Def> g_complex, g_simple, g_groups, g_attr_groups, g_elements, g_attributes;
std::map<std::string, std::vector<std::string>> g_element_order;  // ns -> global element names in order

std::string LocalOf(const std::string& n) {
  auto p = n.find(':');
  return p == std::string::npos ? n : n.substr(p + 1);
}

QN Resolve(const Schema& s, const std::string& name) {
  auto p = name.find(':');
  std::string prefix = p == std::string::npos ? "" : name.substr(0, p);
  auto it = s.prefixes.find(prefix);
  std::string uri = it != s.prefixes.end() ? it->second : (prefix.empty() ? s.tns : "");
  if (prefix == "xml") uri = "http://www.w3.org/XML/1998/namespace";
  return {uri, LocalOf(name)};
}

std::string XsdName(pugi::xml_node n) { return LocalOf(n.name()); }

void LoadSchema(const fs::path& file) {
  auto s = std::make_unique<Schema>();
  s->file = file.filename().string();
  if (!s->doc.load_file(file.c_str())) {
    std::cerr << "schemagen: cannot parse " << file << "\n";
    std::exit(2);
  }
  auto root = s->doc.document_element();
  s->tns = root.attribute("targetNamespace").value();
  s->attr_qualified = std::string(root.attribute("attributeFormDefault").value()) == "qualified";
  for (auto a : root.attributes()) {
    std::string n = a.name();
    if (n == "xmlns") s->prefixes[""] = a.value();
    else if (n.rfind("xmlns:", 0) == 0) s->prefixes[n.substr(6)] = a.value();
  }
  for (auto c : root.children()) {
    std::string kind = XsdName(c);
    std::string name = c.attribute("name").value();
    if (name.empty()) continue;
    QN qn{s->tns, name};
    Def d{c, s.get()};
    if (kind == "complexType") g_complex.emplace(qn, d);
    else if (kind == "simpleType") g_simple.emplace(qn, d);
    else if (kind == "group") g_groups.emplace(qn, d);
    else if (kind == "attributeGroup") g_attr_groups.emplace(qn, d);
    else if (kind == "element") {
      g_elements.emplace(qn, d);
      g_element_order[s->tns].push_back(name);
    } else if (kind == "attribute") g_attributes.emplace(qn, d);
  }
  g_schemas.push_back(std::move(s));
}

// ---- simple types ----

struct Kind {
  std::string kind = "Text";  // sbind::ValueKind enumerator
  std::vector<std::string> words;
  unsigned scale = 0;
  QN enum_type;  // the type owning the enumeration
};

bool IsBuiltin(const QN& q) { return q.ns == kXsd; }

Kind BuiltinKind(const std::string& l) {
  Kind k;
  if (l == "boolean") k.kind = "Bool";
  else if (l == "int" || l == "short" || l == "byte" || l == "unsignedByte" || l == "unsignedShort") k.kind = "Int32";
  else if (l == "unsignedInt") k.kind = "UInt32";
  else if (l == "long" || l == "integer" || l == "unsignedLong" || l == "nonNegativeInteger" ||
           l == "positiveInteger" || l == "negativeInteger" || l == "nonPositiveInteger")
    k.kind = "Int64";
  else if (l == "double" || l == "float" || l == "decimal") k.kind = "Double";
  return k;
}

Kind SimpleKind(const QN& q);
Kind SimpleKindOfNode(pugi::xml_node st, const Schema& s, const QN& self);

std::string PatternOf(pugi::xml_node st) {
  std::string all;
  for (auto r : st.children())
    if (XsdName(r) == "restriction")
      for (auto f : r.children())
        if (XsdName(f) == "pattern") all += f.attribute("value").value();
  return all;
}

// Follows restrictions to the pattern text of a string type (for the "%" and measure forms).
std::string PatternChain(const QN& q, int depth = 0) {
  if (depth > 8 || IsBuiltin(q)) return {};
  auto it = g_simple.find(q);
  if (it == g_simple.end()) return {};
  std::string p = PatternOf(it->second.node);
  if (!p.empty()) return p;
  for (auto r : it->second.node.children())
    if (XsdName(r) == "restriction" && r.attribute("base"))
      return PatternChain(Resolve(*it->second.schema, r.attribute("base").value()), depth + 1);
  return {};
}

Kind SimpleKindOfNode(pugi::xml_node st, const Schema& s, const QN& self) {
  for (auto c : st.children()) {
    std::string k = XsdName(c);
    if (k == "restriction") {
      std::vector<std::string> words;
      std::string length;
      for (auto f : c.children()) {
        if (XsdName(f) == "enumeration") words.push_back(f.attribute("value").value());
        if (XsdName(f) == "length") length = f.attribute("value").value();
      }
      QN base = c.attribute("base") ? Resolve(s, c.attribute("base").value()) : QN{kXsd, "string"};
      if (!words.empty()) {
        Kind r;
        r.kind = "Enum";
        r.words = words;
        r.enum_type = self;
        return r;
      }
      if (IsBuiltin(base) && base.local == "hexBinary") {
        Kind r;
        if (length == "3" || length == "4") r.kind = "HexColor";
        return r;
      }
      std::string pat = PatternOf(st);
      if (!pat.empty()) {
        Kind r;
        if (pat.find('%') != std::string::npos) { r.kind = "Percent"; r.scale = 100000; }
        else if (pat.find("(mm|cm|in|pt|pc|pi)") != std::string::npos) r.kind = "Coordinate";
        return r;
      }
      return IsBuiltin(base) ? BuiltinKind(base.local) : SimpleKind(base);
    }
    if (k == "union") {
      std::vector<Kind> members;
      std::istringstream in(c.attribute("memberTypes").value());
      std::string m;
      while (in >> m) members.push_back(SimpleKind(Resolve(s, m)));
      for (auto inner : c.children())
        if (XsdName(inner) == "simpleType") members.push_back(SimpleKindOfNode(inner, s, {}));
      bool percent = false, measure = false;
      std::string numeric;
      for (auto& mk : members) {
        if (mk.kind == "Percent") percent = true;
        if (mk.kind == "Coordinate") measure = true;
        if (mk.kind == "Int32" || mk.kind == "Int64" || mk.kind == "UInt32" || mk.kind == "Double") numeric = mk.kind;
      }
      Kind r;
      if (percent) {
        r.kind = "Percent";
        r.scale = 100000;
        // The plain-number member of the chart unions is a percentage (0..100), not 1000ths.
        std::istringstream again(c.attribute("memberTypes").value());
        while (again >> m) {
          QN mq = Resolve(s, m);
          auto it = g_simple.find(mq);
          if (it == g_simple.end()) continue;
          for (auto rr : it->second.node.children())
            if (XsdName(rr) == "restriction") {
              std::string b = LocalOf(rr.attribute("base").value());
              if (b == "unsignedByte" || b == "unsignedShort") r.scale = 100;
            }
        }
      } else if (measure && !numeric.empty()) {
        r.kind = "Coordinate";
      }
      return r;
    }
    if (k == "list") return Kind{};
  }
  return Kind{};
}

std::map<QN, Kind> g_kind_cache;

Kind SimpleKind(const QN& q) {
  if (IsBuiltin(q)) return BuiltinKind(q.local);
  if (q.ns == "http://schemas.openxmlformats.org/officeDocument/2006/sharedTypes") {
    if (q.local == "ST_TrueFalse") return Kind{"VmlBool", {}, 0, {}};
    if (q.local == "ST_OnOff") return Kind{"Bool", {}, 0, {}};
  }
  auto c = g_kind_cache.find(q);
  if (c != g_kind_cache.end()) return c->second;
  auto it = g_simple.find(q);
  Kind k;
  if (it != g_simple.end()) {
    g_kind_cache[q] = Kind{};  // guards recursion
    k = SimpleKindOfNode(it->second.node, *it->second.schema, q);
  }
  g_kind_cache[q] = k;
  return k;
}

// ---- complex types ----

struct AttrOut {
  std::string ns_id;  // sbind::ns enumerator
  std::string local;
  Kind kind;
  std::string cpp;
};

struct SlotOut {
  std::string ns_id;
  std::string local;
  std::string type_key;  // "" verbatim, "text" plain text, else the generated type key
  int key = 0;
  int group = -1;
  bool repeated = false;
  bool wildcard = false;
  std::string cpp;
};

struct GroupOut {
  std::string name;
  bool repeated = false;
  std::vector<int> members;  // slot indices
};

struct TypeOut {
  QN qn;
  std::string key;      // unique id: "<tag>_<name>"
  const NsDef* ns = nullptr;
  std::string cls;      // C++ class name
  std::string content = "Elements";
  std::string base_key;  // C++ base (extension)
  std::vector<AttrOut> attrs;
  std::vector<SlotOut> slots;
  std::vector<GroupOut> groups;
  int next_key = 0;
  std::size_t own_attrs = 0, own_slots = 0, own_groups = 0;
};

std::map<std::string, TypeOut> g_types;  // by key
std::vector<std::string> g_type_order;
std::vector<std::string> g_worklist;

std::string TypeKey(const NsDef& n, const std::string& name) { return std::string(n.tag) + "_" + name; }

// Returns the type key for a complex type, queueing it for generation.
std::string Want(const QN& q);

std::string ElementTypeKey(pugi::xml_node el, const Schema& s, const QN& owner, const std::string& elname) {
  if (auto t = el.attribute("type")) {
    QN tq = Resolve(s, t.value());
    if (g_complex.count(tq)) return Want(tq);
    return "text";
  }
  for (auto c : el.children()) {
    if (XsdName(c) == "complexType") {
      // An anonymous type: named after its owner and the element.
      QN aq{s.tns, owner.local + "_" + elname};
      if (!g_complex.count(aq)) g_complex.emplace(aq, Def{c, const_cast<Schema*>(&s)});
      return Want(aq);
    }
  }
  return "text";
}

int MaxOf(pugi::xml_node n) {
  std::string m = n.attribute("maxOccurs").value();
  if (m.empty()) return 1;
  if (m == "unbounded") return 1 << 20;
  return std::stoi(m);
}

// Occurrence products saturate at "unbounded".
int Mul(int a, int b) { return static_cast<int>(std::min<long long>(1 << 20, static_cast<long long>(a) * b)); }

void AddSlot(TypeOut& t, SlotOut s) {
  for (auto& e : t.slots)
    if (e.ns_id == s.ns_id && e.local == s.local && !s.wildcard && !e.wildcard) {
      e.repeated = true;  // the same name twice in one content model: one repeated slot
      return;
    }
  t.slots.push_back(std::move(s));
}

void WalkParticle(TypeOut& t, pugi::xml_node n, const Schema& s, int shared_key, int group, int mul,
                  const std::string& hint);

// A new choice group of the type; answers its index.
int NewGroup(TypeOut& t, std::string name, bool repeated) {
  for (auto& other : t.groups)
    if (other.name == name) name += std::to_string(t.groups.size());
  GroupOut go;
  go.name = std::move(name);
  go.repeated = repeated;
  t.groups.push_back(go);
  return static_cast<int>(t.groups.size()) - 1;
}

void WalkChildren(TypeOut& t, pugi::xml_node n, const Schema& s, int shared_key, int group, int mul) {
  for (auto c : n.children()) {
    std::string k = XsdName(c);
    if (k == "sequence" || k == "choice" || k == "element" || k == "group" || k == "any" || k == "all")
      WalkParticle(t, c, s, shared_key, group, mul, "");
  }
}

void WalkParticle(TypeOut& t, pugi::xml_node n, const Schema& s, int shared_key, int group, int mul,
                  const std::string& hint) {
  std::string k = XsdName(n);
  int m = Mul(mul, std::max(1, MaxOf(n)));
  if (k == "sequence" || k == "all") {
    int key = shared_key;
    if (key < 0 && MaxOf(n) > 1) key = t.next_key++;
    WalkChildren(t, n, s, key, group, m);
  } else if (k == "choice") {
    int key = shared_key >= 0 ? shared_key : t.next_key++;
    int g = group >= 0 ? group : NewGroup(t, hint.empty() ? "choice" + std::to_string(t.groups.size()) : hint, m > 1);
    WalkChildren(t, n, s, key, g, m);
  } else if (k == "group") {
    QN gq = Resolve(s, n.attribute("ref").value());
    auto it = g_groups.find(gq);
    if (it == g_groups.end()) {
      std::cerr << "schemagen: unknown group " << gq.local << "\n";
      return;
    }
    std::string name = gq.local.rfind("EG_", 0) == 0 ? gq.local.substr(3) : gq.local;
    for (auto c : it->second.node.children()) {
      std::string ck = XsdName(c);
      if (ck == "sequence" || ck == "choice" || ck == "all") {
        // The group's own occurrence multiplies its content.
        pugi::xml_node content = c;
        int gm = m;
        if (ck == "choice") {
          int key = shared_key >= 0 ? shared_key : t.next_key++;
          int g = group >= 0 ? group : NewGroup(t, name, Mul(gm, std::max(1, MaxOf(content))) > 1);
          WalkChildren(t, content, *it->second.schema, key, g, Mul(gm, std::max(1, MaxOf(content))));
        } else {
          WalkParticle(t, content, *it->second.schema, shared_key, group, gm, name);
        }
      }
    }
  } else if (k == "element") {
    SlotOut so;
    so.key = shared_key >= 0 ? shared_key : t.next_key++;
    so.group = group;
    so.repeated = m > 1;
    QN eq;
    std::string type_key;
    if (auto r = n.attribute("ref")) {
      eq = Resolve(s, r.value());
      auto it = g_elements.find(eq);
      const NsDef* nd = FindNs(eq.ns);
      if (it == g_elements.end() || !nd) {
        type_key = "";  // a namespace the binding does not bind: verbatim
      } else {
        type_key = ElementTypeKey(it->second.node, *it->second.schema, t.qn, eq.local);
      }
    } else {
      eq = {s.tns, n.attribute("name").value()};
      type_key = ElementTypeKey(n, s, t.qn, eq.local);
    }
    const NsDef* nd = FindNs(eq.ns);
    so.ns_id = nd ? nd->id : "";
    if (!nd) {
      // Elements of unbound namespaces are kept verbatim under a wildcard slot.
      so.wildcard = true;
      so.ns_id = "none";
      so.local = "*" + eq.local;
      type_key = "";
    }
    so.local = so.wildcard ? so.local : eq.local;
    so.type_key = type_key;
    if (so.group >= 0) t.groups[so.group].members.push_back(static_cast<int>(t.slots.size()));
    AddSlot(t, so);
  } else if (k == "any") {
    SlotOut so;
    so.key = shared_key >= 0 ? shared_key : t.next_key++;
    so.group = -1;
    so.repeated = m > 1;
    so.wildcard = true;
    so.ns_id = "none";
    so.local = "*";
    AddSlot(t, so);
  }
}

void AddAttribute(TypeOut& t, const AttrOut& a) {
  for (auto& e : t.attrs)
    if (e.ns_id == a.ns_id && e.local == a.local) {
      e.kind = a.kind;  // a restriction or extension redeclares it
      return;
    }
  t.attrs.push_back(a);
}

void WalkAttributes(TypeOut& t, pugi::xml_node n, const Schema& s) {
  for (auto c : n.children()) {
    std::string k = XsdName(c);
    if (k == "attribute") {
      if (std::string(c.attribute("use").value()) == "prohibited") continue;
      AttrOut a;
      pugi::xml_node decl = c;
      const Schema* ds = &s;
      QN aq;
      if (auto r = c.attribute("ref")) {
        aq = Resolve(s, r.value());
        auto it = g_attributes.find(aq);
        if (it != g_attributes.end()) {
          decl = it->second.node;
          ds = it->second.schema;
        }
        const NsDef* nd = FindNs(aq.ns);
        a.ns_id = nd ? nd->id : "none";
        if (!nd) continue;
      } else {
        std::string form = c.attribute("form").value();
        bool qualified = form == "qualified" || (s.attr_qualified && form != "unqualified");
        aq = {qualified ? s.tns : "", c.attribute("name").value()};
        const NsDef* nd = aq.ns.empty() ? nullptr : FindNs(aq.ns);
        a.ns_id = nd ? nd->id : "none";
      }
      a.local = aq.local;
      if (auto ty = decl.attribute("type")) {
        a.kind = SimpleKind(Resolve(*ds, ty.value()));
      } else {
        for (auto st : decl.children())
          if (XsdName(st) == "simpleType") {
            a.kind = SimpleKindOfNode(st, *ds, QN{ds->tns, t.qn.local + "_" + a.local});
            if (a.kind.kind == "Enum") a.kind.enum_type = QN{ds->tns, t.qn.local + "_" + a.local};
          }
      }
      AddAttribute(t, a);
    } else if (k == "attributeGroup") {
      QN gq = Resolve(s, c.attribute("ref").value());
      auto it = g_attr_groups.find(gq);
      if (it == g_attr_groups.end()) {
        std::cerr << "schemagen: unknown attribute group " << gq.local << "\n";
        continue;
      }
      WalkAttributes(t, it->second.node, *it->second.schema);
    }
  }
}

void Generate(const QN& q, TypeOut& t) {
  const Def& d = g_complex.at(q);
  const Schema& s = *d.schema;
  pugi::xml_node ct = d.node;
  if (std::string(ct.attribute("mixed").value()) == "true") t.content = "Mixed";
  for (auto c : ct.children()) {
    std::string k = XsdName(c);
    if (k == "complexContent" || k == "simpleContent") {
      if (std::string(c.attribute("mixed").value()) == "true") t.content = "Mixed";
      for (auto e : c.children()) {
        std::string ek = XsdName(e);
        if (ek != "extension" && ek != "restriction") continue;
        QN bq = Resolve(s, e.attribute("base").value());
        if (k == "simpleContent") {
          t.content = "Simple";
          if (g_complex.count(bq)) {
            std::string bk = Want(bq);
            (void)bk;
          }
        } else if (g_complex.count(bq)) {
          std::string bk = Want(bq);
          TypeOut& b = g_types.at(bk);
          if (b.slots.empty() && b.attrs.empty() && b.next_key == 0 && !b.qn.local.empty() && b.own_slots == 0) {
            // base not generated yet (recursion): generate it now
          }
          if (ek == "extension") {
            t.base_key = bk;
            t.attrs = b.attrs;
            t.slots = b.slots;
            t.groups = b.groups;
            t.next_key = b.next_key;
            if (b.content == "Mixed") t.content = "Mixed";
          } else {
            t.attrs = b.attrs;  // a restriction keeps the attributes it does not prohibit
          }
        }
        t.own_attrs = t.attrs.size();
        t.own_slots = t.slots.size();
        t.own_groups = t.groups.size();
        WalkChildren(t, e, s, -1, -1, 1);
        WalkAttributes(t, e, s);
      }
    } else if (k == "sequence" || k == "choice" || k == "group" || k == "all") {
      WalkParticle(t, c, s, -1, -1, 1, "");
    }
  }
  WalkAttributes(t, ct, s);
}

std::set<std::string> g_generating;

std::string Want(const QN& q) {
  const NsDef* nd = FindNs(q.ns);
  if (!nd) return "";
  std::string key = TypeKey(*nd, q.local);
  if (g_types.count(key)) return key;
  TypeOut& t = g_types[key];
  t.qn = q;
  t.key = key;
  t.ns = nd;
  t.cls = "C_" + q.local;
  g_generating.insert(key);
  TypeOut tmp = t;
  Generate(q, tmp);
  g_types[key] = std::move(tmp);
  g_type_order.push_back(key);
  return key;
}

// ---- naming ----

const std::set<std::string> kKeywords = {
    "alignas", "alignof", "and", "asm", "auto", "bool", "break", "case", "catch", "char", "class", "const",
    "continue", "default", "delete", "do", "double", "else", "enum", "explicit", "export", "extern", "false",
    "float", "for", "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "not",
    "operator", "or", "private", "protected", "public", "register", "return", "short", "signed", "sizeof",
    "static", "struct", "switch", "template", "this", "throw", "true", "try", "typedef", "union", "unsigned",
    "using", "virtual", "void", "volatile", "while", "xor"};

std::string Ident(std::string s) {
  for (auto& ch : s)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  if (!s.empty() && std::isdigit(static_cast<unsigned char>(s[0]))) s = "_" + s;
  if (kKeywords.count(s)) s += "_";
  return s;
}

void NameMembers(TypeOut& t) {
  std::set<std::string> used;
  for (auto& s : t.slots) {
    if (s.wildcard) continue;
    std::string n = Ident(s.local);
    if (used.count(n)) n = Ident(std::string(s.ns_id) + "_" + s.local);
    s.cpp = n;
    used.insert(n);
  }
  for (auto& a : t.attrs) {
    std::string n = Ident(a.local);
    if (used.count(n)) n = Ident((a.ns_id == "none" ? std::string() : a.ns_id + "_") + a.local);
    if (used.count(n)) n += "_attr";
    a.cpp = n;
    used.insert(n);
  }
  for (auto& g : t.groups) {
    std::string n = Ident(g.name);
    while (used.count(n)) n += "_";
    g.name = n;
    used.insert(n);
  }
}

std::string Quote(const std::string& s) {
  std::string r = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') r += '\\';
    r += c;
  }
  return r + "\"";
}

struct Accessor {
  const char* type;
  const char* get;
  const char* set;
  const char* param;
};

Accessor AccessorOf(const std::string& kind) {
  if (kind == "Enum") return {"int", "attr_enum", "attr_set_enum", "int"};
  if (kind == "Bool" || kind == "VmlBool") return {"std::uint8_t", "attr_bool", "attr_set_bool", "bool"};
  if (kind == "Int32") return {"std::int32_t", "attr_i32", "attr_set_i32", "std::int32_t"};
  if (kind == "UInt32" || kind == "HexColor") return {"std::uint32_t", "attr_u32", "attr_set_u32", "std::uint32_t"};
  if (kind == "Int64" || kind == "Coordinate") return {"std::int64_t", "attr_i64", "attr_set_i64", "std::int64_t"};
  if (kind == "Double" || kind == "Percent") return {"double", "attr_double", "attr_set_double", "double"};
  return {"std::u16string", "attr_text", "attr_set_text", "std::u16string_view"};
}

std::string ClassRef(const std::string& key) {
  const TypeOut& t = g_types.at(key);
  return std::string("::") + t.ns->cppns + "::" + t.cls;
}

bool WriteIfChanged(const fs::path& p, const std::string& text) {
  std::ifstream in(p, std::ios::binary);
  if (in) {
    std::stringstream ss;
    ss << in.rdbuf();
    if (ss.str() == text) return true;
  }
  std::ofstream out(p, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

const char* const kBanner = "// Generated by tools/schemagen from the Transitional schemas. Do not edit.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: schemagen <schema-folder> <output-folder> [extra.xsd ...]\n";
    return 2;
  }
  fs::path in = argv[1], out = argv[2];
  std::error_code ec;
  fs::create_directories(out, ec);
  std::vector<fs::path> files;
  for (auto& e : fs::directory_iterator(in))
    if (e.path().extension() == ".xsd") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (int i = 3; i < argc; ++i) files.push_back(argv[i]);
  for (auto& f : files) LoadSchema(f);

  // Roots.
  std::vector<QN> root_elements;
  for (auto& [nsid, local] : kRoots) {
    const NsDef* nd = FindNsById(nsid);
    if (std::string(local) == "*") {
      for (auto& name : g_element_order[nd->uri]) root_elements.push_back({nd->uri, name});
    } else {
      root_elements.push_back({nd->uri, local});
    }
  }
  for (auto& q : root_elements) {
    auto it = g_elements.find(q);
    if (it == g_elements.end()) {
      std::cerr << "schemagen: root " << q.local << " not found\n";
      return 1;
    }
    ElementTypeKey(it->second.node, *it->second.schema, QN{q.ns, "root"}, q.local);
  }

  // Global elements of the bound namespaces whose types were generated, with their codes.
  struct Global {
    QN qn;
    std::string type_key;
    unsigned code;
  };
  std::vector<Global> globals;
  for (const auto& nd : kNamespaces) {
    auto& names = g_element_order[nd.uri];
    unsigned index = 0;
    std::vector<Global> mine;
    for (auto& name : names) {
      const Def& d = g_elements.at({nd.uri, name});
      std::string tk;
      if (auto ty = d.node.attribute("type")) {
        QN tq = Resolve(*d.schema, ty.value());
        if (!g_complex.count(tq)) tk = "text";
        else if (const NsDef* tn = FindNs(tq.ns); tn && g_types.count(TypeKey(*tn, tq.local))) tk = TypeKey(*tn, tq.local);
      }
      unsigned code = (nd.code << 16) | index++;
      if (!tk.empty()) mine.push_back({{nd.uri, name}, tk, code});
    }
    // The one code fixed outside: v:shapetype is 0x65000d.
    if (std::string(nd.id) == "vml") {
      for (auto& g : mine)
        if (g.qn.local == "shapetype") {
          unsigned want = 0x65000d;
          for (auto& o : mine)
            if (o.code == want) o.code = g.code;
          g.code = want;
        }
    }
    globals.insert(globals.end(), mine.begin(), mine.end());
  }

  for (auto& [k, t] : g_types) NameMembers(t);

  // Per-namespace files.
  std::set<std::string> tags;
  std::map<std::string, std::vector<std::string>> by_tag;
  for (auto& k : g_type_order) by_tag[g_types.at(k).ns->tag].push_back(k);

  std::ostringstream fwd;
  fwd << kBanner << "#pragma once\n// Forward declarations of every generated class.\n\n";
  for (const auto& nd : kNamespaces) {
    auto it = by_tag.find(nd.tag);
    if (it == by_tag.end()) continue;
    fwd << "namespace " << nd.cppns << " {\n";
    for (auto& k : it->second) fwd << "class " << g_types.at(k).cls << ";\n";
    fwd << "}  // namespace " << nd.cppns << "\n";
  }

  // Enumeration tables, one per simple type.
  std::map<std::string, std::string> enum_var;  // QN text -> variable
  std::vector<std::string> enum_names;
  std::ostringstream enums;
  auto EnumVar = [&](const Kind& k) {
    std::string id = k.enum_type.ns + "|" + k.enum_type.local;
    auto it = enum_var.find(id);
    if (it != enum_var.end()) return it->second;
    const NsDef* nd = FindNs(k.enum_type.ns);
    std::string v = "E_" + std::string(nd ? nd->tag : "x") + "_" + Ident(k.enum_type.local);
    enums << "const char* const " << v << "_words[] = {";
    enum_names.push_back(v);
    for (std::size_t i = 0; i < k.words.size(); ++i) enums << (i ? ", " : "") << Quote(k.words[i]);
    enums << "};\nconst sbind::EnumInfo " << v << " = {" << v << "_words, " << k.words.size() << "};\n";
    enum_var[id] = v;
    return v;
  };

  std::ostringstream tables_h;
  tables_h << kBanner << "#pragma once\n// The description tables of the generated types (internal to platform/xml).\n"
           << "#include \"platform/xml/Sbind.h\"\n\nnamespace msox::tables {\n";
  for (auto& k : g_type_order) tables_h << "extern const sbind::TypeInfo T_" << k << ";\n";

  // Order of headers: a class's C++ base must be defined first.
  std::map<std::string, std::set<std::string>> header_deps;
  for (auto& k : g_type_order) {
    auto& t = g_types.at(k);
    if (!t.base_key.empty() && g_types.at(t.base_key).ns->tag != std::string(t.ns->tag))
      header_deps[t.ns->tag].insert(g_types.at(t.base_key).ns->tag);
  }

  std::vector<std::string> written;
  for (const auto& nd : kNamespaces) {
    auto it = by_tag.find(nd.tag);
    if (it == by_tag.end()) continue;
    std::ostringstream h, c;
    h << kBanner << "#pragma once\n#include \"platform/xml/Sbind.h\"\n#include \"platform/xml/generated/msox_forward.h\"\n";
    for (auto& dep : header_deps[nd.tag]) h << "#include \"platform/xml/generated/msox_" << dep << ".h\"\n";
    h << "\nnamespace " << nd.cppns << " {\n\n";
    c << kBanner << "#include \"platform/xml/generated/msox_all.h\"\n#include \"platform/xml/generated/msox_tables.h\"\n\n";
    c << "namespace msox::tables {\nnamespace {\n";

    // Classes in an order where bases come first.
    std::vector<std::string> order;
    std::set<std::string> done;
    std::function<void(const std::string&)> visit = [&](const std::string& k) {
      if (done.count(k)) return;
      done.insert(k);
      auto& t = g_types.at(k);
      if (!t.base_key.empty() && g_types.at(t.base_key).ns == t.ns) visit(t.base_key);
      order.push_back(k);
    };
    for (auto& k : it->second) visit(k);

    std::ostringstream defs;   // table definitions
    std::map<std::string, std::pair<unsigned, unsigned>> index_masks;  // type -> masks of its name indexes
    std::ostringstream bodies; // accessor bodies
    for (auto& k : order) {
      auto& t = g_types.at(k);
      std::string base = t.base_key.empty() ? "::sbind::Element" : ClassRef(t.base_key);
      h << "class " << t.cls << " : public " << base << " {\npublic:\n";
      h << "  static const ::sbind::TypeInfo& kType;\n";
      h << "  " << t.cls << "();\n";
      // Attributes.
      for (std::size_t i = 0; i < t.attrs.size(); ++i) {
        if (!t.base_key.empty() && i < g_types.at(t.base_key).attrs.size()) continue;
        auto& a = t.attrs[i];
        Accessor ac = AccessorOf(a.kind.kind);
        h << "  bool has_" << a.cpp << "() const; std::optional<" << ac.type << "> get_" << a.cpp
          << "() const; void set_" << a.cpp << "(" << ac.param << " v); void clear_" << a.cpp << "();\n";
        std::string q = t.cls + "::";
        bodies << "bool " << q << "has_" << a.cpp << "() const { return attr_has(" << i << "); }\n";
        bodies << "std::optional<" << ac.type << "> " << q << "get_" << a.cpp << "() const { return " << ac.get << "(" << i << "); }\n";
        bodies << "void " << q << "set_" << a.cpp << "(" << ac.param << " v) { " << ac.set << "(" << i << ", v); }\n";
        bodies << "void " << q << "clear_" << a.cpp << "() { attr_clear(" << i << "); }\n";
      }
      // Children.
      for (std::size_t i = 0; i < t.slots.size(); ++i) {
        if (!t.base_key.empty() && i < g_types.at(t.base_key).slots.size()) continue;
        auto& s = t.slots[i];
        if (s.wildcard) continue;
        std::string ty = (s.type_key.empty() || s.type_key == "text") ? "::sbind::Element" : ClassRef(s.type_key);
        std::string q = t.cls + "::";
        std::string cast = "static_cast<" + ty + "*>";
        if (s.repeated) {
          h << "  std::size_t count_" << s.cpp << "() const; " << ty << "* item_" << s.cpp
            << "(std::size_t i) const; " << ty << "& append_" << s.cpp << "(); " << ty << "& append_" << s.cpp
            << "(std::unique_ptr<" << ty << "> e);\n";
          bodies << "std::size_t " << q << "count_" << s.cpp << "() const { return child_count(" << i << "); }\n";
          bodies << ty << "* " << q << "item_" << s.cpp << "(std::size_t i) const { return " << cast << "(child_item(" << i << ", i)); }\n";
          bodies << ty << "& " << q << "append_" << s.cpp << "() { return static_cast<" << ty << "&>(child_append(" << i << ")); }\n";
          bodies << ty << "& " << q << "append_" << s.cpp << "(std::unique_ptr<" << ty << "> e) { return static_cast<" << ty
                 << "&>(child_append(" << i << ", std::move(e))); }\n";
        } else {
          h << "  bool has_" << s.cpp << "() const; " << ty << "* get_" << s.cpp << "() const; void set_" << s.cpp
            << "(std::unique_ptr<" << ty << "> e); " << ty << "& ensure_" << s.cpp << "();\n";
          bodies << "bool " << q << "has_" << s.cpp << "() const { return child(" << i << ") != nullptr; }\n";
          bodies << ty << "* " << q << "get_" << s.cpp << "() const { return " << cast << "(child(" << i << ")); }\n";
          bodies << "void " << q << "set_" << s.cpp << "(std::unique_ptr<" << ty << "> e) { child_set(" << i << ", std::move(e)); }\n";
          bodies << ty << "& " << q << "ensure_" << s.cpp << "() { return static_cast<" << ty << "&>(child_ensure(" << i << ")); }\n";
        }
      }
      // Choice groups.
      for (std::size_t g = 0; g < t.groups.size(); ++g) {
        if (!t.base_key.empty() && g < g_types.at(t.base_key).groups.size()) continue;
        auto& gr = t.groups[g];
        h << "  enum : int { ";
        for (std::size_t m = 0; m < gr.members.size(); ++m)
          h << (m ? ", " : "") << "k" << gr.name << "_" << t.slots[gr.members[m]].cpp << " = " << m + 1;
        h << " };\n";
        std::string q = t.cls + "::";
        h << "  int kind_" << gr.name << "() const;";
        bodies << "int " << q << "kind_" << gr.name << "() const { return choice_kind(" << g << "); }\n";
        if (gr.repeated) {
          h << " std::size_t count_" << gr.name << "() const; ::sbind::Element* item_" << gr.name
            << "(std::size_t i) const; int kind_" << gr.name << "(std::size_t i) const;";
          bodies << "std::size_t " << q << "count_" << gr.name << "() const { return group_count(" << g << "); }\n";
          bodies << "::sbind::Element* " << q << "item_" << gr.name << "(std::size_t i) const { return group_item(" << g << ", i); }\n";
          bodies << "int " << q << "kind_" << gr.name << "(std::size_t i) const { return group_item_kind(" << g << ", i); }\n";
        }
        h << "\n";
      }
      h << "protected:\n  explicit " << t.cls << "(const ::sbind::TypeInfo* t) : " << base << "(t) {}\n};\n\n";

      // Tables.
      std::string v = "T_" + k;
      if (!t.attrs.empty()) {
        defs << "const sbind::AttrInfo A_" << k << "[] = {\n";
        for (auto& a : t.attrs) {
          std::string en = a.kind.kind == "Enum" ? "&" + EnumVar(a.kind) : "nullptr";
          defs << "  {sbind::ns::" << a.ns_id << ", " << Quote(a.local) << ", sbind::ValueKind::" << a.kind.kind << ", "
               << en << ", " << a.kind.scale << ", " << a.local.size() << "},\n";
        }
        defs << "};\n";
      }
      if (!t.slots.empty()) {
        defs << "const sbind::ChildInfo C_" << k << "[] = {\n";
        for (auto& s : t.slots) {
          std::string ty = s.type_key.empty() ? "nullptr" : s.type_key == "text" ? "&sbind::kTextType" : "&T_" + s.type_key;
          defs << "  {sbind::ns::" << (s.ns_id.empty() ? "none" : s.ns_id) << ", " << Quote(s.local) << ", " << ty << ", "
               << s.key << ", " << s.group << ", " << (s.repeated ? "true" : "false") << ", "
               << (s.wildcard ? "true" : "false") << ", " << s.local.size() << "},\n";
        }
        defs << "};\n";
      }
      {
        std::vector<std::pair<std::string, std::string>> names;
        std::vector<bool> skip;
        for (auto& a : t.attrs) {
          names.emplace_back(a.ns_id, a.local);
          skip.push_back(a.local.empty());
        }
        auto [text, mask] = NameIndex(names, skip);
        if (!text.empty()) defs << "const std::int16_t IA_" << k << "[] = {" << text << "};\n";
        index_masks[k].first = mask;
        names.clear();
        skip.clear();
        for (auto& sl : t.slots) {
          names.emplace_back(sl.ns_id, sl.local);
          skip.push_back(sl.wildcard || sl.local.empty());
        }
        auto [ctext, cmask] = NameIndex(names, skip);
        if (!ctext.empty()) defs << "const std::int16_t IC_" << k << "[] = {" << ctext << "};\n";
        index_masks[k].second = cmask;
      }
      if (!t.groups.empty()) {
        defs << "const sbind::ChoiceInfo G_" << k << "[] = {";
        for (auto& g : t.groups) defs << "{" << Quote(g.name) << ", " << (g.repeated ? "true" : "false") << "}, ";
        defs << "};\n";
      }
      // Elements are made in blocks of sizeof(Element): the generated classes add no members.
      defs << "sbind::Element* Make_" << k << "(void* p) {\n  static_assert(sizeof(" << ClassRef(k)
           << ") == sizeof(sbind::Element));\n  return ::new (p) " << ClassRef(k) << ";\n}\n";
    }
    c << defs.str() << "}  // namespace\n\n";
    for (auto& k : order) {
      auto& t = g_types.at(k);
      int first_wildcard = -1;
      for (std::size_t i = 0; i < t.slots.size() && first_wildcard < 0; ++i)
        if (t.slots[i].wildcard) first_wildcard = static_cast<int>(i);
      c << "const sbind::TypeInfo T_" << k << " = {" << Quote(t.qn.local) << ", sbind::ns::" << t.ns->id << ", "
        << (t.attrs.empty() ? "nullptr" : "A_" + k) << ", " << t.attrs.size() << ", "
        << (t.slots.empty() ? "nullptr" : "C_" + k) << ", " << t.slots.size() << ", "
        << (t.groups.empty() ? "nullptr" : "G_" + k) << ", " << t.groups.size() << ", sbind::Content::" << t.content << ", "
        << (t.base_key.empty() ? "nullptr" : "&T_" + t.base_key) << ", &Make_" << k << ", "
        << (index_masks[k].first ? "IA_" + k : "nullptr") << ", " << (index_masks[k].second ? "IC_" + k : "nullptr")
        << ", " << index_masks[k].first << ", " << index_masks[k].second << ", " << first_wildcard << "};\n";
    }
    c << "}  // namespace msox::tables\n\nnamespace " << nd.cppns << " {\n";
    for (auto& k : order) {
      auto& t = g_types.at(k);
      c << "const ::sbind::TypeInfo& " << t.cls << "::kType = ::msox::tables::T_" << k << ";\n";
      c << t.cls << "::" << t.cls << "() : " << t.cls << "(&kType) {}\n";
    }
    c << bodies.str() << "}  // namespace " << nd.cppns << "\n";
    h << "}  // namespace " << nd.cppns << "\n";
    if (!WriteIfChanged(out / ("msox_" + std::string(nd.tag) + ".h"), h.str()) ||
        !WriteIfChanged(out / ("msox_" + std::string(nd.tag) + ".cpp"), c.str())) {
      std::cerr << "schemagen: cannot write into " << out << "\n";
      return 1;
    }
    written.push_back(nd.tag);
  }

  for (auto& v : enum_names) tables_h << "extern const sbind::EnumInfo " << v << ";\n";
  tables_h << "}  // namespace msox::tables\n";
  std::ostringstream enum_cpp;
  enum_cpp << kBanner << "#include \"platform/xml/generated/msox_tables.h\"\n\nnamespace msox::tables {\n" << enums.str()
           << "}  // namespace msox::tables\n";
  if (!WriteIfChanged(out / "msox_enums.cpp", enum_cpp.str())) return 1;

  std::ostringstream all;
  all << kBanner << "#pragma once\n// Every generated class.\n";
  for (auto& t : written) all << "#include \"platform/xml/generated/msox_" << t << ".h\"\n";

  std::ostringstream reg;
  reg << kBanner << "#include \"platform/xml/generated/msox_tables.h\"\n\nnamespace msox::tables {\n"
      << "extern const sbind::GlobalElementInfo kGlobalElements[];\nextern const std::size_t kGlobalElementCount;\n"
      << "const sbind::GlobalElementInfo kGlobalElements[] = {\n";
  for (auto& g : globals) {
    const NsDef* nd = FindNs(g.qn.ns);
    std::string ty = g.type_key == "text" ? "&sbind::kTextType" : "&T_" + g.type_key;
    if (g.type_key != "text" && !g_types.count(g.type_key)) continue;
    char code[16];
    std::snprintf(code, sizeof code, "0x%06x", g.code);
    reg << "  {sbind::ns::" << nd->id << ", " << Quote(g.qn.local) << ", " << ty << ", " << code << "},\n";
  }
  reg << "};\nconst std::size_t kGlobalElementCount = sizeof kGlobalElements / sizeof kGlobalElements[0];\n"
      << "}  // namespace msox::tables\n";

  std::ostringstream list;
  list << "# Generated by tools/schemagen. Do not edit.\nset(VL_XML_GENERATED_SOURCES\n";
  for (auto& t : written) list << "  generated/msox_" << t << ".cpp\n";
  list << "  generated/msox_enums.cpp\n  generated/msox_globals.cpp)\n";

  bool ok = WriteIfChanged(out / "msox_forward.h", fwd.str()) && WriteIfChanged(out / "msox_tables.h", tables_h.str()) &&
            WriteIfChanged(out / "msox_all.h", all.str()) && WriteIfChanged(out / "msox_globals.cpp", reg.str()) &&
            WriteIfChanged(out / "sources.cmake", list.str());
  if (!ok) {
    std::cerr << "schemagen: cannot write into " << out << "\n";
    return 1;
  }
  std::cout << "schemagen: " << g_type_order.size() << " types, " << globals.size() << " global elements\n";
  return 0;
}
