#pragma once
// Helpers of the binding tests: loading from and saving to strings, and a comparison of two documents
// by their namespace-resolved content (names, attribute sets, non-blank text), independent of the
// binding.
#include <pugixml.hpp>

#include <map>
#include <string>

#include "platform/xml/Sbind.h"

namespace xmltest {

struct Scope {
  sbind::impl::IOSCOPE* p = msox::create_ioscope();
  ~Scope() { p->Release(); }
  sbind::impl::IOSCOPE* operator->() const { return p; }
  operator sbind::impl::IOSCOPE*() const { return p; }
};

inline bool Load(sbind::impl::IOSCOPE* scope, std::string_view xml, sbind::Element& into) {
  auto s = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream(xml, "test.xml"));
  return sbind::sax::load_element_here(scope, nullptr, s.get(), &into);
}

inline std::string Save(sbind::impl::IOSCOPE* scope, const sbind::Element& e) {
  auto s = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream());
  sbind::sax::save_element(scope, nullptr, nullptr, &e, s.get());
  return std::string(vlo::MemoryBytes(s.get()));
}

/// A canonical text of a document: every element as {uri}local with its sorted attributes
/// ({uri}local=value, namespace declarations left out) and its text with blank runs dropped.
inline void Canon(pugi::xml_node n, std::map<std::string, std::string> ns, std::string& out) {
  for (auto a : n.attributes()) {
    std::string an = a.name();
    if (an == "xmlns") ns[""] = a.value();
    else if (an.rfind("xmlns:", 0) == 0) ns[an.substr(6)] = a.value();
  }
  auto resolve = [&](const std::string& q, bool attr) {
    auto c = q.find(':');
    std::string p = c == std::string::npos ? "" : q.substr(0, c);
    std::string l = c == std::string::npos ? q : q.substr(c + 1);
    if (p == "xml") return "{xml}" + l;
    if (attr && p.empty()) return l;
    return "{" + (ns.count(p) ? ns[p] : "?" + p) + "}" + l;
  };
  out += "<" + resolve(n.name(), false);
  std::map<std::string, std::string> attrs;
  for (auto a : n.attributes()) {
    std::string an = a.name();
    if (an == "xmlns" || an.rfind("xmlns:", 0) == 0) continue;
    attrs[resolve(an, true)] = a.value();
  }
  for (auto& [k, v] : attrs) out += " " + k + "=\"" + v + "\"";
  out += ">";
  for (auto c : n.children()) {
    if (c.type() == pugi::node_element) Canon(c, ns, out);
    else if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
      std::string t = c.value();
      // Blank text is content only in text elements (a:t keeps a lone space).
      std::string local = n.name();
      local = local.substr(local.find(':') == std::string::npos ? 0 : local.find(':') + 1);
      if (t.find_first_not_of(" \t\r\n") != std::string::npos || local == "t") out += t;
    }
  }
  out += "</>";
}

inline std::string CanonOf(const pugi::xml_node& root) {
  std::string out;
  Canon(root, {}, out);
  return out;
}

inline std::string CanonOf(std::string_view xml) {
  pugi::xml_document d;
  d.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
  return CanonOf(d.document_element());
}

}  // namespace xmltest
