// [Content_Types].xml and the relationships parts, over pugixml.
#include <cstring>
#include <sstream>

#include <pugixml.hpp>

#include "platform/base/Utf.h"
#include "platform/opc/Package.h"
#include "platform/opc/PackageIo.h"

namespace opc::io {

namespace {

constexpr char kTypesNs[] = "http://schemas.openxmlformats.org/package/2006/content-types";
constexpr char kRelsNs[] = "http://schemas.openxmlformats.org/package/2006/relationships";

// The prefix is cut off, not resolved: "x:Types" and "Types" both give "Types". The view points
// into the document's memory, so it must not outlive the document.
std::string_view LocalName(const pugi::xml_node& node) {
  std::string_view name = node.name();
  auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// A missing attribute reads as an empty string, because pugixml hands back a null attribute whose
// value is "". Callers therefore test for empty and need no separate check for absence.
std::u16string Attr(const pugi::xml_node& node, const char* name) {
  return base::Utf8ToUtf16(node.attribute(name).value());
}

bool Load(pugi::xml_document& doc, std::span<const std::byte> xml) {
  // pugixml never reads a DTD or an external entity; the default options only decode the
  // predefined and numeric character references. A document with a DTD is refused, as the XML
  // binding refuses one in every other part.
  auto result = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_doctype, pugi::encoding_auto);
  if (!result) return false;
  // The parse_doctype flag is what makes a DTD appear as a node here; with parse_default alone
  // pugixml would skip it silently and the document would pass.
  for (auto n : doc.children())
    if (n.type() == pugi::node_doctype) return false;
  return true;
}

std::string Save(const pugi::xml_document& doc) {
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
  return out.str();
}

// Children appended to the returned root need no prefix: the default xmlns puts them under `ns`.
// The declaration goes in first because it has to open the document.
pugi::xml_node Root(pugi::xml_document& doc, const char* name, const char* ns) {
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  decl.append_attribute("standalone") = "yes";
  auto root = doc.append_child(name);
  root.append_attribute("xmlns") = ns;
  return root;
}

std::string Utf8(std::u16string_view s) { return base::Utf16ToUtf8(s); }

}  // namespace

bool IsReservedName(std::u16string_view part_name) {
  std::u16string source;
  return base::EqualsNoCase(part_name, kContentTypesName) || RelsSource(part_name, &source);
}

// "/ppt/presentation.xml" gives "/ppt/_rels/presentation.xml.rels". For the package itself, "/",
// the file name is empty and the same steps give "/_rels/.rels".
std::u16string RelsPartName(std::u16string_view source) {
  auto slash = source.rfind(u'/');
  if (slash == std::u16string_view::npos) return u"/_rels/.rels";
  std::u16string out(source.substr(0, slash + 1));
  out += u"_rels/";
  out += source.substr(slash + 1);
  out += u".rels";
  return out;
}

// Undoes RelsPartName: "/ppt/_rels/presentation.xml.rels" gives "/ppt/presentation.xml", and
// "/_rels/.rels" gives "/". `source` is written only on success.
bool RelsSource(std::u16string_view rels_name, std::u16string* source) {
  constexpr std::u16string_view kExt = u".rels", kFolder = u"_rels/";
  // The shortest name that fits is "/_rels/.rels", 5 + 6 + 1 = 12 characters, the 1 being the
  // leading slash.
  if (rels_name.size() < kExt.size() + kFolder.size() + 1) return false;
  if (!base::EqualsNoCase(rels_name.substr(rels_name.size() - kExt.size()), kExt)) return false;
  auto slash = rels_name.rfind(u'/');
  // With the slash at index 6 or later, the unsigned subtraction for folder_start cannot wrap.
  if (slash == std::u16string_view::npos || slash < kFolder.size()) return false;
  auto folder_start = slash + 1 - kFolder.size();
  if (!base::EqualsNoCase(rels_name.substr(folder_start, kFolder.size()), kFolder)) return false;
  // The folder must be named exactly "_rels": in "/ppt/my_rels/a.rels" the character before the
  // match is "y", so the name is refused.
  if (folder_start == 0 || rels_name[folder_start - 1] != u'/') return false;
  auto stem = rels_name.substr(slash + 1, rels_name.size() - slash - 1 - kExt.size());
  *source = std::u16string(rels_name.substr(0, folder_start)) + std::u16string(stem);
  return true;
}

// Entries are appended to `out` in document order, duplicates included. One without its key is
// dropped, while one without a ContentType is kept with an empty type.
bool ParseContentTypes(std::span<const std::byte> xml, ContentTypes* out) {
  pugi::xml_document doc;
  if (!Load(doc, xml)) return false;
  auto root = doc.document_element();
  if (LocalName(root) != "Types") return false;
  for (auto child : root.children()) {
    if (child.type() != pugi::node_element) continue;
    auto local = LocalName(child);
    if (local == "Default") {
      auto ext = Attr(child, "Extension");
      if (!ext.empty()) out->defaults.push_back({ext, Attr(child, "ContentType")});
    } else if (local == "Override") {
      auto name = Attr(child, "PartName");
      if (!name.empty()) out->overrides.push_back({name, Attr(child, "ContentType")});
    }
  }
  return true;
}

std::string WriteContentTypes(const ContentTypes& types) {
  pugi::xml_document doc;
  auto root = Root(doc, "Types", kTypesNs);
  for (const auto& d : types.defaults) {
    auto e = root.append_child("Default");
    // Assigning to an attribute copies the text, so the temporary string may end with the
    // statement.
    e.append_attribute("Extension") = Utf8(d.key).c_str();
    e.append_attribute("ContentType") = Utf8(d.content_type).c_str();
  }
  for (const auto& o : types.overrides) {
    auto e = root.append_child("Override");
    e.append_attribute("PartName") = Utf8(o.key).c_str();
    e.append_attribute("ContentType") = Utf8(o.content_type).c_str();
  }
  return Save(doc);
}

// One broken entry does not fail the whole part: it is reported in `bad` and the rest are still
// read. False means the XML did not load or has another root.
bool ParseRelationships(std::span<const std::byte> xml, std::vector<RelEntry>* out, std::vector<std::u16string>* bad) {
  pugi::xml_document doc;
  if (!Load(doc, xml)) return false;
  auto root = doc.document_element();
  if (LocalName(root) != "Relationships") return false;
  for (auto child : root.children()) {
    if (child.type() != pugi::node_element || LocalName(child) != "Relationship") continue;
    RelEntry e;
    e.id = Attr(child, "Id");
    e.type = Attr(child, "Type");
    e.target = Attr(child, "Target");
    // The match is exact, so a missing TargetMode, or "external" in lower case, counts as
    // internal.
    e.external = std::strcmp(child.attribute("TargetMode").value(), "External") == 0;
    if (e.id.empty() || e.type.empty() || e.target.empty()) {
      bad->push_back(e.id.empty() ? std::u16string(u"(without an id)") : e.id);
      continue;
    }
    out->push_back(std::move(e));
  }
  return true;
}

std::string WriteRelationships(const Relationships& rels) {
  pugi::xml_document doc;
  auto root = Root(doc, "Relationships", kRelsNs);
  for (std::size_t i = 0; i < rels.count(); ++i) {
    const Relationship* r = rels.item(i);
    auto e = root.append_child("Relationship");
    e.append_attribute("Id") = Utf8(r->id()).c_str();
    e.append_attribute("Type") = Utf8(r->type().str()).c_str();
    e.append_attribute("Target") = Utf8(r->target().str()).c_str();
    // Internal is written by leaving the attribute out, which ParseRelationships reads back as
    // internal.
    if (r->target_mode() == TargetMode::external) e.append_attribute("TargetMode") = "External";
  }
  return Save(doc);
}

}  // namespace opc::io
