/*
 * Checks written packages from the outside: their XML parts against schemas through xmllint, their
 * relationship targets against the entries present, and ODP and PDF files by slides, pages and
 * words. Schema checking runs in two stages that share state: Add writes the XML parts of a
 * package to the scratch folder and queues them under a wrapper schema chosen by root namespace,
 * and Validate runs xmllint over the queue and empties it. Add returns at once what it can tell
 * without xmllint, so a caller needs the text of both. The remaining functions keep no state and
 * read what they are given afresh at each call.
 */
#include "tests/roundtrip/PackageChecks.h"

#include <pugixml.hpp>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include "tests/oracles/Oracles.h"
#include "tests/robustness/DocumentOpen.h"
#include "tests/support/TestPaths.h"

namespace roundtrip {

namespace {

const std::string kMarkupCompatibility = "http://schemas.openxmlformats.org/markup-compatibility/2006";

// Makes one shell word of a path for RunCommand. Inside single quotes the shell takes everything
// literally except the quote itself, so a quote closes the word, adds an escaped one and opens it
// again: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Cuts at the first colon: "p:sld" gives "sld", and a name without a prefix comes back whole.
std::string LocalName(const char* qname) {
  const char* colon = std::strchr(qname, ':');
  return colon ? colon + 1 : qname;
}

// The counterpart of LocalName: "p:sld" gives "p". An unprefixed name gives "", which NamespaceOf
// takes as a question for the default namespace.
std::string Prefix(const char* qname) {
  const char* colon = std::strchr(qname, ':');
  return colon ? std::string(qname, std::size_t(colon - qname)) : std::string();
}

/// The namespace of a prefix in scope at `node` ("" for none).
std::string NamespaceOf(pugi::xml_node node, const std::string& prefix) {
  const std::string attr = prefix.empty() ? "xmlns" : "xmlns:" + prefix;
  // Walking from the node outwards lets the nearest declaration win, as XML scoping requires. The
  // loop ends when the document node has no parent.
  for (; node; node = node.parent())
    if (pugi::xml_attribute a = node.attribute(attr.c_str())) return a.value();
  return "";
}

// The endings are compared with case. The size test comes first because the unsigned subtraction
// would wrap for a name shorter than the ending.
bool IsXmlPart(const std::string& name) {
  auto ends = [&](const char* s) {
    const std::size_t n = std::strlen(s);
    return name.size() >= n && name.compare(name.size() - n, n, s) == 0;
  };
  return ends(".xml") || ends(".rels") || ends(".vml");
}

/// The schema file for a root namespace, relative to the schemas folder ("" when there is none).
std::string SchemaOf(const std::string& ns) {
  static const std::map<std::string, std::string> table = {
      {"http://schemas.openxmlformats.org/presentationml/2006/main", "ecma376-transitional/pml.xsd"},
      {"http://schemas.openxmlformats.org/drawingml/2006/main", "ecma376-transitional/dml-main.xsd"},
      {"http://schemas.openxmlformats.org/drawingml/2006/chart", "ecma376-transitional/dml-chart.xsd"},
      {"http://schemas.openxmlformats.org/drawingml/2006/chartDrawing", "ecma376-transitional/dml-chartDrawing.xsd"},
      {"http://schemas.openxmlformats.org/drawingml/2006/diagram", "ecma376-transitional/dml-diagram.xsd"},
      {"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties",
       "ecma376-transitional/shared-documentPropertiesExtended.xsd"},
      {"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties",
       "ecma376-transitional/shared-documentPropertiesCustom.xsd"},
      {"http://schemas.openxmlformats.org/officeDocument/2006/customXml",
       "ecma376-transitional/shared-customXmlDataProperties.xsd"},
      {"http://schemas.openxmlformats.org/officeDocument/2006/bibliography", "ecma376-transitional/shared-bibliography.xsd"},
      {"http://schemas.openxmlformats.org/package/2006/relationships", "opc/opc-relationships.xsd"},
      {"http://schemas.openxmlformats.org/package/2006/content-types", "opc/opc-contentTypes.xsd"},
      {"http://schemas.openxmlformats.org/package/2006/metadata/core-properties", "opc/opc-coreProperties.xsd"},
  };
  auto it = table.find(ns);
  return it == table.end() ? "" : it->second;
}

/// Whether an xmllint line is the one schema rule our writer does not keep: the schema wants
/// a:buSzPct as "75%", while PowerPoint and every file of the corpus write "75000", the form written.
bool IsBulletPercentForm(const std::string& line) {
  // Matches the wording of xmllint's message for the pattern facet only, so a line about something
  // else in the same element is still reported.
  return line.find("buSzPct', attribute 'val': [facet 'pattern']") != std::string::npos;
}

/// The part a resolved relationship target names, without the leading slash; "" when it leaves the
/// package.
std::string Resolve(const std::string& sourceFolder, std::string target) {
  // The fragment goes before the percent escapes are decoded, so that an escaped "%23" stays part
  // of the name instead of being taken for a fragment mark.
  if (const std::size_t hash = target.find('#'); hash != std::string::npos) target.resize(hash);
  std::string decoded;
  for (std::size_t i = 0; i < target.size(); ++i) {
    // An escape needs two characters after the percent sign; one nearer the end is copied as it
    // stands. "my%20pic.png" becomes "my pic.png".
    if (target[i] == '%' && i + 2 < target.size()) {
      decoded += char(std::stoi(target.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      decoded += target[i];
    }
  }
  std::vector<std::string> segments;
  // A leading slash counts from the package root. Otherwise the source folder is simply put in
  // front, so it must be empty or end in a slash: "ppt/slides/" with "../media/image1.png" gives
  // "ppt/media/image1.png".
  const std::string path = decoded.rfind('/', 0) == 0 ? decoded.substr(1) : sourceFolder + decoded;
  std::istringstream in(path);
  for (std::string s; std::getline(in, s, '/');) {
    if (s.empty() || s == ".") continue;
    if (s == "..") {
      // Nothing is left to step out of, so the target climbs above the package root.
      // MissingTargets reports the empty result as missing.
      if (segments.empty()) return "";
      segments.pop_back();
    } else {
      segments.push_back(s);
    }
  }
  std::string out;
  for (const auto& s : segments) out += (out.empty() ? "" : "/") + s;
  return out;
}

}  // namespace

// Takes the names and bytes over by moving them from the temporary list. An archive that yields no
// entries gives an empty result, which Add reports as a problem.
std::vector<Part> ReadPackage(const fs::path& file) {
  std::vector<Part> out;
  for (auto& e : robustness::ReadZip(file)) out.push_back({std::move(e.name), std::move(e.bytes)});
  return out;
}

// The whole part is parsed although only the root is wanted, so a part that is malformed further
// down also gives an empty Root. Add then reports it as having no schema.
Root RootOf(const std::string& bytes) {
  pugi::xml_document doc;
  if (!doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata_single)) return {};
  pugi::xml_node root = doc.document_element();
  if (!root) return {};
  return {NamespaceOf(root, Prefix(root.name())), LocalName(root.name())};
}

SchemaChecks::SchemaChecks(fs::path schemas, fs::path scratch) : schemas_(std::move(schemas)), scratch_(std::move(scratch)) {
  // Uses the member, because the parameter of nearly the same name has already been moved from.
  fs::create_directories(scratch_);
}

// Returns the schema file to hand to xmllint for a root namespace, written on first use and
// remembered. The wrapper has no target namespace and imports the real schemas by path. Its number
// is the size of the map, which grows with each wrapper stored, so names do not collide. An empty
// path means that no schema is known, and that answer is not remembered.
fs::path SchemaChecks::WrapperFor(const std::string& ns) {
  if (auto it = wrappers_.find(ns); it != wrappers_.end()) return it->second;
  if (ns.empty()) {
    // A legacy VML drawing part: its root "xml" has no namespace and holds VML, Office, Excel and
    // PowerPoint elements.
    const fs::path wrapper = scratch_ / ("wrapper" + std::to_string(wrappers_.size()) + ".xsd");
    const fs::path t = schemas_ / "ecma376-transitional";
    std::ofstream w(wrapper);
    w << "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n";
    for (const auto& [n, f] : std::vector<std::pair<std::string, std::string>>{
             {"http://www.w3.org/XML/1998/namespace", "xml.xsd"},
             {"urn:schemas-microsoft-com:vml", "vml-main.xsd"},
             {"urn:schemas-microsoft-com:office:office", "vml-officeDrawing.xsd"},
             {"urn:schemas-microsoft-com:office:excel", "vml-spreadsheetDrawing.xsd"},
             {"urn:schemas-microsoft-com:office:powerpoint", "vml-presentationDrawing.xsd"}})
      w << "<xsd:import namespace=\"" << n << "\" schemaLocation=\"" << (t / f).string() << "\"/>\n";
    // With no target namespace, "##other" admits only elements that have a namespace. "strict"
    // then demands a declaration for each of them in one of the schemas imported above.
    w << "<xsd:element name=\"xml\"><xsd:complexType><xsd:sequence><xsd:any namespace=\"##other\" "
         "processContents=\"strict\" minOccurs=\"0\" maxOccurs=\"unbounded\"/></xsd:sequence>"
         "</xsd:complexType></xsd:element>\n</xsd:schema>\n";
    return wrappers_[ns] = wrapper;
  }
  const std::string schema = SchemaOf(ns);
  if (schema.empty()) return {};
  const fs::path wrapper = scratch_ / ("wrapper" + std::to_string(wrappers_.size()) + ".xsd");
  std::ofstream w(wrapper);
  w << "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
    << "<xsd:import namespace=\"http://www.w3.org/XML/1998/namespace\" schemaLocation=\""
    << (schemas_ / "ecma376-transitional" / "xml.xsd").string() << "\"/>\n";
  if (schema == "opc/opc-coreProperties.xsd") {
    // The core-properties schema imports Dublin Core's schemas from the web, which is out of reach
    // here: local stand-ins declare the elements it refers to as Dublin Core does (a literal with
    // any attributes; W3CDTF a literal for xsi:type), imported first so that its own imports are
    // skipped.
    const fs::path dc = scratch_ / "dc.xsd", terms = scratch_ / "dcterms.xsd";
    std::ofstream(dc) << "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"http://purl.org/dc/elements/1.1/\" "
                         "xmlns=\"http://purl.org/dc/elements/1.1/\" elementFormDefault=\"qualified\">"
                         "<xs:complexType name=\"SimpleLiteral\"><xs:simpleContent><xs:extension base=\"xs:string\">"
                         "<xs:anyAttribute processContents=\"lax\"/></xs:extension></xs:simpleContent></xs:complexType>"
                         "<xs:element name=\"any\" type=\"SimpleLiteral\" abstract=\"true\"/>"
                         "<xs:element name=\"title\" substitutionGroup=\"any\"/><xs:element name=\"creator\" substitutionGroup=\"any\"/>"
                         "<xs:element name=\"subject\" substitutionGroup=\"any\"/><xs:element name=\"description\" substitutionGroup=\"any\"/>"
                         "<xs:element name=\"identifier\" substitutionGroup=\"any\"/><xs:element name=\"language\" substitutionGroup=\"any\"/>"
                         "</xs:schema>\n";
    std::ofstream(terms) << "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"http://purl.org/dc/terms/\" "
                            "xmlns=\"http://purl.org/dc/terms/\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" elementFormDefault=\"qualified\">"
                            "<xs:import namespace=\"http://purl.org/dc/elements/1.1/\" schemaLocation=\"dc.xsd\"/>"
                            "<xs:element name=\"created\" substitutionGroup=\"dc:any\"/><xs:element name=\"modified\" substitutionGroup=\"dc:any\"/>"
                            "<xs:complexType name=\"W3CDTF\"><xs:simpleContent><xs:restriction base=\"dc:SimpleLiteral\">"
                            "<xs:simpleType><xs:union memberTypes=\"xs:gYear xs:gYearMonth xs:date xs:dateTime\"/></xs:simpleType>"
                            "<xs:attribute ref=\"xml:lang\" use=\"prohibited\"/></xs:restriction></xs:simpleContent></xs:complexType>"
                            "<xs:import namespace=\"http://www.w3.org/XML/1998/namespace\" schemaLocation=\""
                         << (schemas_ / "ecma376-transitional" / "xml.xsd").string() << "\"/></xs:schema>\n";
    w << "<xsd:import namespace=\"http://purl.org/dc/elements/1.1/\" schemaLocation=\"" << dc.string() << "\"/>\n"
      << "<xsd:import namespace=\"http://purl.org/dc/terms/\" schemaLocation=\"" << terms.string() << "\"/>\n";
  }
  w << "<xsd:import namespace=\"" << ns << "\" schemaLocation=\"" << (schemas_ / schema).string() << "\"/>\n</xsd:schema>\n";
  return wrappers_[ns] = wrapper;
}

// Queues the package's XML parts for Validate and returns the problems visible already:
// compatibility markup, roots without a schema and missing relationship targets. An empty result
// therefore does not yet mean that the parts are valid.
std::string SchemaChecks::Add(const fs::path& package, const std::string& label) {
  std::string problems;
  const auto parts = ReadPackage(package);
  if (parts.empty()) return label + ": no entries\n";
  // A numbered folder per package keeps equal part names apart: "ppt/presentation.xml" of two
  // packages goes to p1 and p2.
  const fs::path folder = scratch_ / ("p" + std::to_string(++packages_));
  for (const Part& p : parts) {
    if (!IsXmlPart(p.name)) continue;
    // A plain search of the bytes, so the namespace is noticed wherever it is declared, not just
    // on the root. The part is still queued for its schema.
    if (p.bytes.find(kMarkupCompatibility) != std::string::npos)
      problems += label + ": " + p.name + " has markup-compatibility markup\n";
    const Root root = RootOf(p.bytes);
    const bool vml = root.ns.empty() && root.local == "xml";
    // WrapperFor takes an empty namespace to mean VML. A root without a namespace that is not
    // "xml", or a part that did not parse, must therefore not reach it and gets the empty path
    // instead.
    const fs::path wrapper = root.ns.empty() && !vml ? fs::path() : WrapperFor(root.ns);
    if (wrapper.empty()) {
      problems += label + ": " + p.name + " has a root with no schema here: {" + root.ns + "}" + root.local + "\n";
      continue;
    }
    const fs::path file = folder / p.name;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << p.bytes;
    queued_[wrapper].push_back(file);
    // xmllint names files by their scratch path; this leads Validate back to the package and part.
    labels_[file] = label + ": " + p.name;
    ++parts_;
  }
  // Gets the full list of parts, not only the XML ones, since relationships also point at images
  // and other binary parts.
  for (const auto& m : MissingTargets(parts)) problems += label + ": relationship target missing: " + m + "\n";
  return problems;
}

// Returns one line per failing file, or nothing when no failure was found. The queue is emptied at
// the end, so a later call covers only what was added since, while wrappers and labels are kept.
std::string SchemaChecks::Validate() {
  std::string failures;
  for (const auto& [wrapper, files] : queued_) {
    // A few hundred files a run, so that the command line stays short.
    for (std::size_t from = 0; from < files.size(); from += 300) {
      // 650 files make the runs 0 to 299, 300 to 599 and 600 to 649.
      const std::size_t to = std::min(files.size(), from + 300);
      std::string cmd = "xmllint --nonet --noout --schema " + Quote(wrapper.string());
      for (std::size_t i = from; i < to; ++i) cmd += " " + Quote(files[i].string());
      // xmllint writes its verdicts and errors to standard error, so that stream has to be joined
      // to the output read here.
      const std::string out = vltest::RunCommand(cmd + " 2>&1");
      std::map<std::string, std::vector<std::string>> errors;  // file → its error lines
      std::set<std::string> validated;
      std::istringstream lines(out);
      for (std::string line; std::getline(lines, line);) {
        // The 10 is the length of " validates" with its leading space; what stands before it is
        // the file's path.
        if (line.size() > 10 && line.compare(line.size() - 10, 10, " validates") == 0) {
          validated.insert(line.substr(0, line.size() - 10));
          continue;
        }
        // The failing verdict adds nothing to the error lines, so it is not stored; the loop over
        // the files below looks for it in the raw output.
        if (line.find("fails to validate") != std::string::npos || IsBulletPercentForm(line)) continue;
        const std::size_t colon = line.find(':');
        // Error lines begin with the path and a colon, so the text before the first colon is the
        // file. Lines without a colon are kept under "".
        errors[colon == std::string::npos ? "" : line.substr(0, colon)].push_back(line);
      }
      // A file with stored error lines is reported with them. One with a failing verdict but no
      // stored lines had only the tolerated bullet form and passes, as does one that validates.
      for (std::size_t i = from; i < to; ++i) {
        const std::string f = files[i].string();
        auto it = errors.find(f);
        if (it != errors.end()) {
          failures += labels_[files[i]] + ":";
          // Three lines are enough to name the fault. The path and its colon are cut off, since
          // the label already names the part.
          for (std::size_t k = 0; k < std::min<std::size_t>(3, it->second.size()); ++k)
            failures += " " + it->second[k].substr(std::min(it->second[k].size(), f.size() + 1));
          failures += "\n";
        } else if (!validated.count(f) && out.find(f + " fails to validate") == std::string::npos) {
          // Neither verdict: xmllint could not read the schema or the file.
          failures += labels_[files[i]] + ": no verdict from xmllint\n";
        }
      }
      // The count comes first because indexing would create an empty list, and front() on that is
      // undefined.
      if (errors.count("")) failures += "xmllint: " + errors[""].front() + "\n";
    }
  }
  queued_.clear();
  return failures;
}

// Returns one text per broken internal relationship, made of the .rels part and the target as
// written there, before decoding. A .rels part that does not parse gives a single entry.
std::vector<std::string> MissingTargets(const std::vector<Part>& parts) {
  std::set<std::string> names;
  for (const Part& p : parts) names.insert(p.name);
  std::vector<std::string> out;
  for (const Part& p : parts) {
    // For the package's own "_rels/.rels" the position is 0, so the folder is "" and targets count
    // from the root.
    const std::size_t at = p.name.rfind("_rels/");
    if (at == std::string::npos || p.name.size() < 5 || p.name.compare(p.name.size() - 5, 5, ".rels") != 0) continue;
    // "ppt/slides/_rels/slide1.xml.rels" is of "ppt/slides/slide1.xml": targets are relative to "ppt/slides/".
    const std::string folder = p.name.substr(0, at);
    pugi::xml_document doc;
    if (!doc.load_buffer(p.bytes.data(), p.bytes.size())) {
      out.push_back(p.name + " (not XML)");
      continue;
    }
    for (pugi::xml_node r : doc.document_element().children()) {
      if (LocalName(r.name()) != "Relationship") continue;
      // pugixml gives "" for an absent attribute, so a relationship without TargetMode counts as
      // internal and is checked.
      if (std::string(r.attribute("TargetMode").value()) == "External") continue;
      const std::string target = r.attribute("Target").value();
      const std::string resolved = Resolve(folder, target);
      // The comparison with the entry names is exact, including case.
      if (resolved.empty() || !names.count(resolved)) out.push_back(p.name + " → " + target);
    }
  }
  return out;
}

// Works in two passes over content.xml, because a page does not say itself that it is hidden: it
// names a style, and the style says so. Without a readable content.xml the result is a default
// OdpSlides.
OdpSlides CountOdpSlides(const fs::path& odp) {
  for (const auto& e : robustness::ReadZip(odp)) {
    if (e.name != "content.xml") continue;
    pugi::xml_document doc;
    if (!doc.load_buffer(e.bytes.data(), e.bytes.size())) return {};
    std::set<std::string> hiddenStyles;
    for (pugi::xpath_node n : doc.select_nodes("//*[local-name()='drawing-page-properties']")) {
      bool hidden = false;
      for (pugi::xml_attribute a : n.node().attributes())
        if (LocalName(a.name()) == "visibility" && std::string(a.value()) == "hidden") hidden = true;
      if (!hidden) continue;
      // The properties element sits inside its style, so the name that pages refer to is read from
      // the parent.
      for (pugi::xml_attribute a : n.node().parent().attributes())
        if (LocalName(a.name()) == "name") hiddenStyles.insert(a.value());
    }
    OdpSlides out{0, 0};
    for (pugi::xpath_node n : doc.select_nodes("//*[local-name()='page']")) {
      // The query matches the local name in any namespace; the literal prefix "draw" narrows it to
      // slides.
      if (Prefix(n.node().name()) != "draw") continue;
      ++out.slides;
      for (pugi::xml_attribute a : n.node().attributes())
        if (LocalName(a.name()) == "style-name" && hiddenStyles.count(a.value())) ++out.hidden;
    }
    return out;
  }
  return {};
}

// Returns -1 when pdfinfo prints no page count, for instance because it could not read the file.
int PdfPages(const fs::path& pdf) {
  const std::string info = vltest::RunCommand("pdfinfo " + Quote(pdf.string()) + " 2>/dev/null");
  // The leading newline ties the match to the start of a line, so "Pages:" within another field's
  // text is not taken. The 7 below is the length of this search text, and atoi skips the blanks
  // that follow.
  const std::size_t at = info.find("\nPages:");
  if (at == std::string::npos) return -1;
  return std::atoi(info.c_str() + at + 7);
}

// Words are sorted within each page, so reading order is lost and two renderings can be compared
// whatever order they list their words in. A page without words has no key in the map.
std::map<int, std::vector<std::string>> PdfWords(const fs::path& pdf) {
  std::map<int, std::vector<std::string>> out;
  for (const auto& w : oracles::WordBoxes(pdf)) out[w.page].push_back(w.text);
  for (auto& [page, words] : out) std::sort(words.begin(), words.end());
  return out;
}

// Counts repeats: expected "a a b" against actual "a b" leaves one "a". Extra words in the actual
// list are ignored. Copies are sorted because set_difference needs sorted ranges, so callers may
// pass any order.
std::vector<std::string> MissingWords(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
  std::vector<std::string> a = expected, b = actual, out;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

}  // namespace roundtrip
