// The binding against files of other programs and against independent tools: every XML part of the
// corpus loads; loaded parts saved unchanged equal their input after markup-compatibility resolution;
// typed reads agree with xmllint; parts built from scratch validate against the schemas.
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>

#include "platform/xml/generated/msox_all.h"
#include "platform/xml/tests/XmlTestUtil.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;
namespace p = msox::ooxml::pml::_2006::main;
namespace a = msox::ooxml::dml::_2006::main;
namespace v = msox::vml;

namespace {

// One XML part held whole in memory. The package field is the file name alone, without its
// directory, and bytes is the uncompressed content exactly as stored.
struct Part {
  std::string package, name, bytes;
};

// Directory iteration has no defined order, so the list is sorted to give parts and samples the
// same order on each run. Everything but .md files is returned; files that are not ZIPs drop out
// later, when XmlParts gives null.
std::vector<fs::path> Packages(const fs::path& shared) {
  std::vector<fs::path> out;
  for (auto& e : fs::recursive_directory_iterator(shared / "corpus"))
    if (e.is_regular_file() && e.path().extension() != ".md") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// The XML parts of one package, read with libzip (null when it is not a ZIP).
std::optional<std::vector<Part>> XmlParts(const fs::path& file) {
  int err = 0;
  zip_t* z = zip_open(file.c_str(), ZIP_RDONLY, &err);
  if (!z) return std::nullopt;
  std::vector<Part> parts;
  for (zip_int64_t i = 0, n = zip_get_num_entries(z, 0); i < n; ++i) {
    std::string name = zip_get_name(z, i, 0);
    // Relationship parts end in .rels and so fail this test, and the size check drops a bare
    // ".xml".
    bool xml = name.size() > 4 && (name.ends_with(".xml") || name.ends_with(".vml"));
    if (!xml || name == "[Content_Types].xml") continue;
    zip_stat_t st;
    // 64u << 20 is 67,108,864 bytes. A larger entry, or one whose size cannot be read, is passed
    // over without failing the package.
    if (zip_stat_index(z, i, 0, &st) != 0 || st.size > (64u << 20)) continue;
    zip_file_t* f = zip_fopen_index(z, i, 0);
    if (!f) continue;
    std::string bytes(st.size, '\0');
    zip_int64_t got = zip_fread(f, bytes.data(), st.size);
    zip_fclose(f);
    // A read error gives -1 and a short read gives less than st.size. Either drops the part, so
    // the tests see complete parts only.
    if (got == static_cast<zip_int64_t>(st.size)) parts.push_back({file.filename().string(), name, std::move(bytes)});
  }
  zip_close(z);
  return parts;
}

// The namespaces that the test's own resolution treats as understood. A Choice is taken only if
// each namespace it requires is listed here, and a listed namespace is not dropped even when a
// part declares it ignorable. The set has to agree with what the loader understands, or
// ResolvedCanon picks other branches than the loaded tree and the round trip comparison fails.
const std::set<std::string> kUnderstood = {
    "http://schemas.openxmlformats.org/presentationml/2006/main",
    "http://schemas.openxmlformats.org/drawingml/2006/main",
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "http://schemas.openxmlformats.org/drawingml/2006/chart",
    "http://schemas.openxmlformats.org/drawingml/2006/chartDrawing",
    "http://schemas.openxmlformats.org/drawingml/2006/diagram",
    "http://schemas.openxmlformats.org/drawingml/2006/picture",
    "http://schemas.openxmlformats.org/drawingml/2006/lockedCanvas",
    "http://schemas.openxmlformats.org/officeDocument/2006/sharedTypes",
    "urn:schemas-microsoft-com:vml",
    "urn:schemas-microsoft-com:office:office",
    "urn:schemas-microsoft-com:office:word",
    "urn:schemas-microsoft-com:office:excel",
    "urn:schemas-microsoft-com:office:powerpoint",
    "http://schemas.microsoft.com/office/drawing/2008/diagram",
    "http://www.w3.org/XML/1998/namespace",
    "http://schemas.openxmlformats.org/markup-compatibility/2006",
};
const char* const kMc = "http://schemas.openxmlformats.org/markup-compatibility/2006";

using NsMap = std::map<std::string, std::string>;

// Returns the scope inside n: the outer declarations, overridden by n's own. The map is taken by
// value, so the caller's scope stays as it was for n's siblings. The default namespace is stored
// under the empty prefix.
NsMap With(NsMap ns, pugi::xml_node n) {
  for (auto at : n.attributes()) {
    std::string an = at.name();
    if (an == "xmlns") ns[""] = at.value();
    else if (an.rfind("xmlns:", 0) == 0) ns[an.substr(6)] = at.value();
  }
  return ns;
}
// An unprefixed attribute is in no namespace, whereas an unprefixed element takes the default one;
// attr makes that choice. An undeclared prefix gives "?", which equals no listed URI. That also
// happens to xml:space when no xmlns:xml is written, so the attribute is neither ignorable nor mc
// and is kept.
std::string UriOf(const NsMap& ns, const std::string& q, bool attr) {
  auto c = q.find(':');
  if (c == std::string::npos) return attr ? "" : (ns.count("") ? ns.at("") : "");
  auto it = ns.find(q.substr(0, c));
  return it == ns.end() ? "?" : it->second;
}
std::string LocalOf(const std::string& q) {
  auto c = q.find(':');
  return c == std::string::npos ? q : q.substr(c + 1);
}

// Markup-compatibility resolution on a DOM, written for the tests from the rules of the format:
// AlternateContent becomes its first understood Choice (else its Fallback); elements and attributes of
// ignorable namespaces go, except inside extension elements, whose content is kept as it stands, and
// except the content of elements that mc:ProcessContent names, which stands in their place.
void AddIgnorable(const NsMap& ns, pugi::xml_node n, std::set<std::string>& ignorable) {
  // The prefixes in the list are looked up in ns, so ns must already include n's own declarations.
  // URIs are stored rather than prefixes, so an element that binds another prefix to the same
  // namespace is still recognised. Undeclared prefixes are passed over.
  for (auto at : n.attributes())
    if (UriOf(ns, at.name(), true) == kMc && LocalOf(at.name()) == "Ignorable") {
      std::istringstream in(at.value());
      for (std::string pfx; in >> pfx;)
        if (ns.count(pfx) && !kUnderstood.count(ns.at(pfx))) ignorable.insert(ns.at(pfx));
    }
}

// mc:ProcessContent: "uri local" entries (local "*" for every element of the namespace).
void AddProcess(const NsMap& ns, pugi::xml_node n, std::set<std::string>& process) {
  // With p bound to urn:x, the entry "p:foo" is stored as "urn:x foo" and "p:*" as "urn:x *", the
  // two forms ResolveInto looks up. Entries without a colon or with an undeclared prefix are left
  // out.
  for (auto at : n.attributes())
    if (UriOf(ns, at.name(), true) == kMc && LocalOf(at.name()) == "ProcessContent") {
      std::istringstream in(at.value());
      for (std::string q; in >> q;) {
        auto c = q.find(':');
        if (c != std::string::npos && ns.count(q.substr(0, c))) process.insert(ns.at(q.substr(0, c)) + " " + q.substr(c + 1));
      }
    }
}

// Appends to `out` the resolved children of `in`; ns, ignorable and process hold `in`'s scope.
// Every element written carries the declarations in its scope, so that it reads alike wherever
// a branch or a processed element put it.
void ResolveInto(pugi::xml_node in, pugi::xml_node out, const NsMap& ns, const std::set<std::string>& ignorable,
                 const std::set<std::string>& process) {
  for (auto c : in.children()) {
    if (c.type() != pugi::node_element) {
      out.append_copy(c);
      continue;
    }
    // The scope has to be extended first, because the element's own name and its Ignorable and
    // ProcessContent lists may use prefixes declared on the element itself.
    NsMap cns = With(ns, c);
    // Copies, so that what this element adds reaches its descendants but not its following
    // siblings.
    std::set<std::string> ign = ignorable, proc = process;
    AddIgnorable(cns, c, ign);
    AddProcess(cns, c, proc);
    std::string uri = UriOf(cns, c.name(), false), local = LocalOf(c.name());
    if (uri == kMc && local == "AlternateContent") {
      for (auto b : c.children()) {
        if (b.type() != pugi::node_element) continue;
        NsMap bns = With(cns, b);
        // Branches are tried in document order and the loop stops at the first one taken, so a
        // Fallback counts only if no Choice before it matched. If no branch is taken, the whole
        // AlternateContent leaves nothing behind.
        bool take = LocalOf(b.name()) == "Fallback";
        if (LocalOf(b.name()) == "Choice") {
          std::istringstream req(b.attribute("Requires").value());
          bool ok = true, any = false;
          // Each required prefix must be declared and understood: with Requires="a q", an unlisted
          // namespace behind q rejects the Choice even though a is known. The flag any rejects a
          // Choice whose Requires is missing or empty, which would otherwise pass with nothing to
          // check.
          for (std::string pfx; req >> pfx; any = true) ok = ok && bns.count(pfx) && kUnderstood.count(bns[pfx]);
          take = ok && any;
        }
        if (!take) continue;
        std::set<std::string> bign = ign, bproc = proc;
        AddIgnorable(bns, b, bign);
        AddProcess(bns, b, bproc);
        // The branch's children go straight into out, so neither AlternateContent nor the branch
        // element appears in the result.
        ResolveInto(b, out, bns, bign, bproc);
        break;
      }
    } else if (ign.count(uri)) {
      // An ignorable element goes with its whole subtree, unless a ProcessContent entry names it
      // or its namespace; then only the element itself goes and its resolved children take its
      // place.
      if (proc.count(uri + " " + local) || proc.count(uri + " *")) ResolveInto(c, out, cns, ign, proc);
    } else {
      pugi::xml_node e = out.append_child(c.name());
      // cns already holds the element's own declarations, which is why the loop below skips xmlns
      // attributes; copying them too would write them twice.
      for (auto& [pfx, u] : cns) e.append_attribute(pfx.empty() ? "xmlns" : ("xmlns:" + pfx).c_str()) = u.c_str();
      for (auto at : c.attributes()) {
        std::string an = at.name();
        if (an == "xmlns" || an.rfind("xmlns:", 0) == 0) continue;
        std::string auri = UriOf(cns, an, true);
        // Attributes such as Ignorable and ProcessContent have done their work by now. They are
        // removed by this explicit test, because the mc namespace is in kUnderstood and so never
        // gets into the ignorable set.
        if (auri == kMc || ign.count(auri)) continue;
        e.append_attribute(at.name()) = at.value();
      }
      // Only the local name is compared, so the ext with cx and cy inside a transform comes here
      // as well; having no child elements, it comes out the same either way. The attributes of an
      // ext have already been resolved above; just its content is exempt.
      if (local == "ext") {  // extension content is kept as it stands
        for (auto k : c.children()) e.append_copy(k);
      } else {
        ResolveInto(c, e, cns, ign, proc);
      }
    }
  }
}

// Gives the expected side of the round trip: parses the original bytes, resolves them and puts the
// result in canonical form.
std::string ResolvedCanon(const std::string& xml) {
  pugi::xml_document d;
  // parse_ws_pcdata_single keeps white space that is the sole content of an element, such as a
  // text run holding one space, and still drops the indentation between elements.
  d.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
  pugi::xml_document out;
  // The root itself: always kept (its own attributes resolved like any element's).
  pugi::xml_node holder = out.append_child("holder");
  // The walk starts from the document node, so the root element passes through the same code as
  // the others, with no namespaces, ignorable or process entries in scope yet.
  ResolveInto(d, holder, {}, {}, {});
  return xmltest::CanonOf(holder.first_child());
}

// The outcome of LoadPart. With no root, ok false and an empty message, the part was not covered
// and callers skip it; a failure reported by the loader leaves its text in message.
struct Loaded {
  std::unique_ptr<sbind::Element> root;
  bool ok = false;
  bool strict = false;
  std::string message;
};

// Loads one part into a tree. VML goes to its own loader; for other parts the root's namespace and
// local name choose the element type, and the loader then fills an element of that type from the
// stream.
Loaded LoadPart(sbind::impl::IOSCOPE* scope, const Part& part) {
  Loaded r;
  auto s = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream(part.bytes, part.name));
  // The tests use one scope for several parts, so earlier failures may still be listed. Comparing
  // the count before and after ties a message to this part alone.
  std::size_t before = scope->failures().size();
  if (part.name.ends_with(".vml")) {
    r.root = sbind::sax::vml_load_node_tree(scope, nullptr, s.get());
    r.ok = r.root != nullptr;
  } else {
    // This DOM serves only to learn the root's name before the typed element is made; the load
    // itself reads the stream.
    pugi::xml_document d;
    d.load_buffer(part.bytes.data(), part.bytes.size());
    auto root = d.document_element();
    NsMap ns = With({}, root);
    std::string uri = UriOf(ns, root.name(), false);
    const sbind::GlobalElementInfo* g = sbind::FindGlobalElement(sbind::NamespaceId(uri), LocalOf(root.name()));
    if (!g && !sbind::IsStrictNamespace(uri)) return r;  // a part the binding does not cover
    // A Strict root has no entry in the global element table. It gets a plain Element with a
    // PresentationML name, so that the loader still runs and can report the Strict markup itself.
    r.root = g ? sbind::MakeElement(*g->type) : std::make_unique<sbind::Element>();
    if (!g) r.root->SetQName(sbind::ns::pml, LocalOf(root.name()));
    r.ok = sbind::sax::load_element_here(scope, nullptr, s.get(), r.root.get());
  }
  if (scope->failures().size() > before) {
    r.message = scope->failures().back().message;
    // Strict refusals are told apart by the wording of the loader's message. If that wording
    // changes, strict stays false and the corpus test's checks on Strict packages fail.
    r.strict = r.message.find("unsupported Strict markup") != std::string::npos;
  }
  return r;
}

// The presentation part alone decides for the whole package; a package without
// ppt/presentation.xml counts as not Strict.
bool IsStrictPackage(const std::vector<Part>& parts) {
  for (auto& p : parts)
    if (p.name == "ppt/presentation.xml") return p.bytes.find("http://purl.oclc.org/ooxml/presentationml/main") != std::string::npos;
  return false;
}

using vltest::RunCommand;

}  // namespace

// Loads each part, saves it without changes and compares canonical forms, so differences in
// serialisation that canonical form removes do not matter. Strict packages are checked for their
// load result only and are never saved.
TEST(XmlCorpus, EveryCoveredPartLoadsAndSavesBackUnchanged) {
  VL_REQUIRE_SHARED(shared);
  std::size_t packages = 0, loaded = 0, strict = 0, compared = 0;
  for (const auto& file : Packages(shared)) {
    auto parts = XmlParts(file);
    if (!parts) continue;  // not a ZIP: the package library refuses it
    ++packages;
    bool strict_package = IsStrictPackage(*parts);
    // One scope per package: its parts load into the same scope, while failures do not carry over
    // to the next package.
    xmltest::Scope scope;
    for (const auto& part : *parts) {
      Loaded r = LoadPart(scope, part);
      // The result LoadPart leaves for a part whose root element the binding does not know.
      if (!r.root && !r.ok && r.message.empty()) continue;
      if (strict_package) {
        // In a Strict package a part may be refused as Strict, be VML, or load normally. Any other
        // failure is an error.
        EXPECT_TRUE(r.strict || part.name.ends_with(".vml") || r.ok) << file.filename() << " " << part.name << ": " << r.message;
        strict += r.strict;
        continue;
      }
      ASSERT_TRUE(r.ok) << file.filename() << " " << part.name << ": " << r.message;
      ++loaded;
      auto out = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream());
      if (part.name.ends_with(".vml")) {
        sbind::sax::vml_save_node_tree(scope, nullptr, r.root.get(), out.get());
        // The expected side is the repaired input, not the raw bytes, so changes made by RepairVml
        // do not count as differences. Markup-compatibility resolution is not applied to VML here.
        EXPECT_EQ(xmltest::CanonOf(vlo::MemoryBytes(out.get())), xmltest::CanonOf(sbind::sax::RepairVml(part.bytes)))
            << file.filename() << " " << part.name;
      } else {
        sbind::sax::save_element(scope, nullptr, nullptr, r.root.get(), out.get());
        std::string saved(vlo::MemoryBytes(out.get()));
        EXPECT_EQ(xmltest::CanonOf(saved), ResolvedCanon(part.bytes)) << file.filename() << " " << part.name;
      }
      ++compared;
    }
  }
  // These floors keep the test from passing on an empty corpus or one where nearly everything was
  // skipped.
  EXPECT_GT(packages, 100u);
  EXPECT_GT(loaded, 1000u);
  EXPECT_GT(strict, 0u);
  EXPECT_EQ(compared, loaded);
}

// Works in two passes: first it walks the loaded trees and records typed values with an XPath to
// each, then it asks xmllint for the raw attribute at that path and checks that both mean the
// same.
TEST(XmlCorpus, TypedReadsAgreeWithXmllint) {
  VL_REQUIRE_SHARED(shared);
  if (!vltest::HaveProgram("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  const fs::path tmp = vltest::TempDir("xpath");
  struct Sample {
    fs::path file;
    std::string xpath, attr;
    // Holds a copy of the typed value, not a pointer into the tree, because the tree and its scope
    // are gone by the time the samples are checked.
    std::function<bool(const std::string&)> agrees;
    std::string what;
  };
  std::vector<Sample> samples;
  std::set<std::string> kinds;
  int part_no = 0;
  for (const auto& file : Packages(shared)) {
    auto parts = XmlParts(file);
    if (!parts || IsStrictPackage(*parts)) continue;
    for (const auto& part : *parts) {
      // Resolution at load time removes or replaces elements, so positions counted in the loaded
      // tree would not match the raw file xmllint reads. Parts that mention this markup are
      // therefore left out.
      if (part.name.ends_with(".vml") || part.bytes.find("AlternateContent") != std::string::npos ||
          part.bytes.find("Ignorable") != std::string::npos)
        continue;
      xmltest::Scope scope;
      Loaded r = LoadPart(scope, part);
      if (!r.ok || !r.root) continue;
      // Part names such as ppt/presentation.xml recur in many packages, so a running number keeps
      // the files apart.
      fs::path on_disk = tmp / ("part" + std::to_string(++part_no) + ".xml");
      std::ofstream(on_disk, std::ios::binary) << part.bytes;
      std::size_t taken = 0;
      // Visits the tree depth first, carrying the XPath of the current element. It is a
      // std::function so that the lambda can call itself.
      std::function<void(const sbind::Element&, const std::string&)> walk = [&](const sbind::Element& e, const std::string& path) {
        auto add = [&](const char* attr, const char* kind, std::function<bool(const std::string&)> f) {
          // At most 12 samples come from one part, so a few large parts cannot crowd out the rest.
          if (taken >= 12) return;
          samples.push_back({on_disk, path, attr, std::move(f), std::string(kind) + " " + part.name});
          kinds.insert(kind);
          ++taken;
        };
        auto num = [](const std::string& s) { return std::stod(s); };
        // The cast gives null for other element types, and the getter is tested before use, so
        // only attributes present in the part are sampled. The later check that xmllint's answer
        // is not empty relies on this.
        if (auto* pt = sbind::cast<a::C_CT_Point2D>(&e); pt && pt->get_x())
          add("x", "coordinate", [v = *pt->get_x()](const std::string& s) { return std::stoll(s) == v; });
        if (auto* sz = sbind::cast<a::C_CT_PositiveSize2D>(&e); sz && sz->get_cx())
          add("cx", "emu", [v = *sz->get_cx()](const std::string& s) { return std::stoll(s) == v; });
        // Colours are held as a number: the text "336699" read in base 16 is 0x336699, or 3368601.
        if (auto* c = sbind::cast<a::C_CT_SRgbColor>(&e); c && c->get_val())
          add("val", "colour", [v = *c->get_val()](const std::string& s) { return std::stoul(s, nullptr, 16) == v; });
        if (auto* g = sbind::cast<a::C_CT_PresetGeometry2D>(&e); g && g->get_prst())
          add("prst", "enumeration", [v = *g->get_prst()](const std::string& s) {
            // Enumeration values count from 1, so value 1 is words[0]. The index 0 into attrs
            // assumes that prst is the first attribute in the type's table.
            return std::string(a::C_CT_PresetGeometry2D::kType.attrs[0].enums->words[v - 1]) == s;
          });
        if (auto* b = sbind::cast<a::C_CT_TextBodyProperties>(&e); b && b->get_anchor())
          add("anchor", "enumeration", [v = *b->get_anchor()](const std::string& s) {
            // The anchor words in the order of their values, again from 1: a typed value of 2 must
            // read "ctr" in the file.
            static const char* const w[] = {"t", "ctr", "b", "just", "dist"};
            return v >= 1 && v <= 5 && s == w[v - 1];
          });
        if (auto* rp = sbind::cast<a::C_CT_TextCharacterProperties>(&e); rp && rp->get_b())
          add("b", "boolean", [v = *rp->get_b()](const std::string& s) { return (s == "1" || s == "true") == (v == 1); });
        if (auto* rp = sbind::cast<a::C_CT_TextCharacterProperties>(&e); rp && rp->get_dirty())
          add("dirty", "boolean", [v = *rp->get_dirty()](const std::string& s) { return (s == "1" || s == "true") == (v == 1); });
        auto pct = [&](auto* x) {
          if (x && x->get_val())
            add("val", "percentage", [v = *x->get_val(), num](const std::string& s) {
              // Both spellings of a percentage must give the same fraction: "50%" is 50 / 100 =
              // 0.5 and "50000" is 50000 / 100000 = 0.5. The small tolerance absorbs rounding in
              // the division. s.back() needs a non-empty string, which the caller asserts first.
              double want = s.back() == '%' ? num(s.substr(0, s.size() - 1)) / 100 : num(s) / 100000;
              return std::abs(want - v) < 1e-9;
            });
        };
        pct(sbind::cast<a::C_CT_PositiveFixedPercentage>(&e));
        pct(sbind::cast<a::C_CT_Percentage>(&e));
        pct(sbind::cast<a::C_CT_PositivePercentage>(&e));
        // Counts earlier siblings with the same namespace and local name, to give the XPath
        // position, which starts at 1. Among the children nvGrpSpPr, sp, pic, sp, the last gets
        // [2]. Each child element must be counted, sampled or not, or later paths would point at
        // the wrong one.
        std::map<std::string, int> seen;
        for (std::size_t i = 0; i < e.node_count(); ++i) {
          const sbind::Element* c = e.node(i);
          if (c->is_text()) continue;
          std::string key = std::string(c->ns_uri()) + "|" + std::string(c->local_name());
          int k = ++seen[key];
          // Names are matched through local-name() and namespace-uri(), since a prefix in the path
          // would need a binding that this xmllint command line does not give.
          walk(*c, path + "/*[local-name()='" + std::string(c->local_name()) + "' and namespace-uri()='" +
                       std::string(c->ns_uri()) + "'][" + std::to_string(k) + "]");
        }
      };
      walk(*r.root, "/*");
    }
  }
  ASSERT_GE(samples.size(), 200u);
  // The six kinds are coordinate, emu, colour, enumeration, boolean and percentage; a kind the
  // corpus no longer yields makes this fail.
  EXPECT_EQ(kinds.size(), 6u);
  // Spread the checks over the whole sample: every n-th, at least 300.
  std::size_t step = std::max<std::size_t>(1, samples.size() / 300), checked = 0;
  for (std::size_t i = 0; i < samples.size(); i += step) {
    const Sample& s = samples[i];
    // The path contains single quotes, so it is wrapped in double quotes. string() gives empty
    // text for a missing attribute and error output is discarded, so a wrong path shows up as an
    // empty answer below.
    std::string got = RunCommand("xmllint --xpath \"string(" + s.xpath + "/@" + s.attr + ")\" '" + s.file.string() + "' 2>/dev/null");
    while (!got.empty() && (got.back() == '\n' || got.back() == '\r')) got.pop_back();
    ASSERT_FALSE(got.empty()) << s.what << " " << s.xpath;
    EXPECT_TRUE(s.agrees(got)) << s.what << " " << s.xpath << "/@" << s.attr << " = " << got;
    ++checked;
  }
  EXPECT_GE(checked, 200u);
}

// Sets properties in shuffled order, saves the trees and lets xmllint judge them. Since the
// schemas fix the order of many child elements, this shows that the saved order does not depend on
// the order of the calls.
TEST(XmlCorpus, PartsBuiltFromScratchValidateAgainstTheSchemas) {
  VL_REQUIRE_SHARED(shared);
  if (!vltest::HaveProgram("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  const fs::path xsd = shared / "schemas" / "ecma376-transitional";
  const fs::path tmp = vltest::TempDir("validate");
  {
    // xmllint takes a single schema, so this wrapper imports the others, each under its own target
    // namespace. The enclosing block closes the stream before xmllint reads the file.
    std::ofstream w(tmp / "all.xsd");
    w << "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
      << "<xsd:import namespace=\"http://www.w3.org/XML/1998/namespace\" schemaLocation=\"" << (xsd / "xml.xsd").string() << "\"/>\n";
    for (const char* f : {"pml.xsd", "vml-main.xsd", "vml-officeDrawing.xsd"})
      w << "<xsd:import namespace=\"" << (std::string(f) == "pml.xsd" ? "http://schemas.openxmlformats.org/presentationml/2006/main"
                                          : std::string(f) == "vml-main.xsd" ? "urn:schemas-microsoft-com:vml"
                                                                             : "urn:schemas-microsoft-com:office:office")
        << "\" schemaLocation=\"" << (xsd / f).string() << "\"/>\n";
    w << "</xsd:schema>\n";
  }
  xmltest::Scope scope;
  // The fixed seed repeats the same orders from run to run with a given standard library, so a
  // failure can be reproduced.
  std::mt19937 rng(7);
  // Takes the steps by value and runs each once. Steps must not depend on one another: those
  // sharing an element reach it through ensure_ calls, which must return the existing element if
  // there is one, while an append_ call adds another each time.
  auto shuffled = [&](std::vector<std::function<void()>> steps) {
    std::shuffle(steps.begin(), steps.end(), rng);
    for (auto& s : steps) s();
  };

  // A slide with a title placeholder, a text box and a picture, set in shuffled order.
  auto sld = scope->Create<p::C_CT_Slide>();
  // The shape and the picture are appended before the shuffle, so their order in the tree is fixed
  // and the steps can hold references to them. Those references must stay valid while the steps
  // add further children.
  auto& tree = sld->ensure_cSld().ensure_spTree();
  auto& sp = tree.append_sp();
  auto& pic = tree.append_pic();
  shuffled({
      [&] { sld->ensure_clrMapOvr().ensure_masterClrMapping(); },
      [&] { sld->ensure_transition().set_spd(2); },
      [&] { sld->ensure_transition().ensure_fade(); },
      [&] { tree.ensure_grpSpPr(); },
      [&] { tree.ensure_nvGrpSpPr().ensure_cNvPr().set_id(1); },
      [&] { tree.ensure_nvGrpSpPr().ensure_cNvPr().set_name(u""); },
      [&] { tree.ensure_nvGrpSpPr().ensure_cNvGrpSpPr(); },
      [&] { tree.ensure_nvGrpSpPr().ensure_nvPr(); },
      [&] { sp.ensure_nvSpPr().ensure_nvPr().ensure_ph().set_type(1); },
      [&] { sp.ensure_nvSpPr().ensure_cNvSpPr().set_txBox(true); },
      [&] { sp.ensure_nvSpPr().ensure_cNvPr().set_name(u"Title 1"); },
      [&] { sp.ensure_nvSpPr().ensure_cNvPr().set_id(2); },
      [&] { sp.ensure_spPr().ensure_ln().set_w(12700); },
      [&] { sp.ensure_spPr().ensure_ln().ensure_prstDash().set_val(2); },
      [&] { sp.ensure_spPr().ensure_solidFill().ensure_srgbClr().append_alpha().set_val(0.5); },
      [&] { sp.ensure_spPr().ensure_solidFill().ensure_srgbClr().set_val(0x336699); },
      [&] { sp.ensure_spPr().ensure_prstGeom().set_prst(5); },
      [&] { sp.ensure_spPr().ensure_prstGeom().ensure_avLst(); },
      [&] { sp.ensure_spPr().ensure_xfrm().ensure_off().set_x(914400); },
      [&] { sp.ensure_spPr().ensure_xfrm().ensure_off().set_y(0); },
      [&] { sp.ensure_spPr().ensure_xfrm().ensure_ext().set_cx(100); },
      [&] { sp.ensure_spPr().ensure_xfrm().ensure_ext().set_cy(100); },
      [&] { sp.ensure_txBody().ensure_lstStyle(); },
      [&] { sp.ensure_txBody().ensure_bodyPr().set_anchor(2); },
      [&] { sp.ensure_txBody().append_p().append_r().ensure_t().set_text(u"Hello"); },
      [&] { pic.ensure_spPr(); },
      [&] { pic.ensure_blipFill().ensure_stretch().ensure_fillRect(); },
      [&] { pic.ensure_blipFill().ensure_blip().set_embed(u"rId2"); },
      [&] { pic.ensure_nvPicPr().ensure_cNvPicPr(); },
      [&] { pic.ensure_nvPicPr().ensure_nvPr(); },
      [&] { pic.ensure_nvPicPr().ensure_cNvPr().set_name(u"Picture"); },
      [&] { pic.ensure_nvPicPr().ensure_cNvPr().set_id(3); },
  });
  // The same paragraph's runs in creation order, after its properties.
  auto& para = sp.ensure_txBody().append_p();
  // append_p starts a second paragraph beside the one holding "Hello". The end properties are set
  // first and pPr last, the reverse of the schema's order, so saving has to put pPr in front and
  // endParaRPr behind, with the runs and the break between them as created.
  para.ensure_endParaRPr().set_lang(u"en-US");
  para.append_r().ensure_t().set_text(u"one");
  para.append_br();
  para.append_r().ensure_t().set_text(u"two");
  para.ensure_pPr().set_algn(2);

  // A presentation part.
  auto pres = scope->Create<p::C_CT_Presentation>();
  shuffled({
      [&] { pres->ensure_notesSz().set_cx(6858000); },
      [&] { pres->ensure_notesSz().set_cy(9144000); },
      [&] { pres->ensure_sldSz().set_cx(9144000); },
      [&] { pres->ensure_sldSz().set_cy(6858000); },
      [&] { pres->ensure_sldSz().set_type(2); },
      [&] { pres->ensure_sldIdLst().append_sldId().set_id(256); },
      [&] { pres->ensure_sldMasterIdLst().append_sldMasterId().set_rel_id(u"rId1"); },
      [&] { pres->set_saveSubsetFonts(true); },
      [&] { pres->ensure_defaultTextStyle().ensure_lvl1pPr().set_marL(0); },
  });
  // These run after the shuffle because item 0 exists only once the append steps have run. They
  // also complete each entry, which needs both an id and a relationship id.
  pres->get_sldIdLst()->item_sldId(0)->set_rel_id(u"rId2");
  // 2147483648 is 2 to the power 31, one more than a signed 32-bit integer holds, so this also
  // exercises the unsigned range of the id.
  pres->get_sldMasterIdLst()->item_sldMasterId(0)->set_id(2147483648u);

  // A VML shape type.
  auto st = scope->Create<v::C_CT_Shapetype>();
  shuffled({
      [&] { st->set_id(u"_x0000_t75"); },
      [&] { st->set_coordsize(u"21600,21600"); },
      [&] { st->set_spt(75); },
      [&] { st->set_preferrelative(true); },
      [&] { st->set_path_attr(u"m@4@5l@4@11@9@11@9@5xe"); },
      [&] { st->set_filled(false); },
      [&] { st->set_stroked(false); },
      [&] { st->append_stroke().set_joinstyle(3); },
      [&] { st->append_formulas().append_f().set_eqn(u"if lineDrawn pixelLineWidth 0"); },
      [&] { auto& path = st->append_path(); path.set_extrusionok(false); path.set_gradientshapeok(true); path.set_connecttype(2); },
      [&] { auto& lock = st->append_lock(); lock.set_ext(2); lock.set_aspectratio(true); },
  });

  // The roots are borrowed; sld, pres and st own the trees and outlive the loop.
  struct Doc {
    const char* name;
    const sbind::Element* root;
  } docs[] = {{"slide.xml", sld.get()}, {"presentation.xml", pres.get()}, {"shapetype.xml", st.get()}};
  for (const auto& d : docs) {
    std::string xml = xmltest::Save(scope, *d.root);
    std::ofstream(tmp / d.name, std::ios::binary) << xml;
    // xmllint writes its verdict to standard error, hence the redirection. A bad file is reported
    // as "fails to validate", which does not contain the word "validates" looked for below.
    std::string out = RunCommand("xmllint --noout --schema '" + (tmp / "all.xsd").string() + "' '" + (tmp / d.name).string() + "' 2>&1");
    EXPECT_NE(out.find("validates"), std::string::npos) << d.name << ":\n" << out << "\n" << xml;
  }
}
