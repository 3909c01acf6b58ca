#pragma once
// Small packages written as XML text for the reader's tests (through the oracle harness's package
// writer, never through our own).
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/oracles/PackageWriter.h"

namespace pptxtest {

inline const std::string kPmlNs = "http://schemas.openxmlformats.org/presentationml/2006/main";
inline const std::string kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

struct Rel {
  std::string id, type, target;  // type: the last segment of the relationship type
};

inline std::string RelsXml(const std::vector<Rel>& rels) {
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                  "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (const auto& r : rels)
    x += "<Relationship Id=\"" + r.id + "\" Type=\"" + kRelNs + "/" + r.type + "\" Target=\"" + r.target + "\"/>";
  return x + "</Relationships>";
}

struct PartSpec {
  std::string xml;
  std::vector<Rel> rels;
};

/// A package: "/ppt/presentation.xml" holding `presentation` (the children of p:presentation, or
/// the whole part when it starts with '<?' or '<p:'), its relationships, and further parts by name
/// without the leading slash ("ppt/slides/slide1.xml").
struct PackageSpec {
  std::string presentation;
  std::vector<Rel> presentationRels;
  std::map<std::string, PartSpec> parts;
};

inline bool WritePackage(const std::filesystem::path& file, const PackageSpec& spec) {
  oracles::PackageWriter w;
  w.AddDefault("rels", "application/vnd.openxmlformats-package.relationships+xml");
  w.AddDefault("xml", "application/xml");
  w.AddOverride("/ppt/presentation.xml", "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml");
  w.Add("_rels/.rels", RelsXml({{"rId1", "officeDocument", "ppt/presentation.xml"}}));
  std::string pres = spec.presentation;
  if (pres.rfind("<?", 0) != 0 && pres.rfind("<p:presentation", 0) != 0)
    pres = "<p:presentation xmlns:p=\"" + kPmlNs + "\" xmlns:r=\"" + kRelNs + "\">" + pres + "</p:presentation>";
  w.Add("ppt/presentation.xml", pres);
  w.Add("ppt/_rels/presentation.xml.rels", RelsXml(spec.presentationRels));
  for (const auto& [name, part] : spec.parts) {
    w.Add(name, part.xml);
    if (!part.rels.empty()) {
      auto slash = name.rfind('/');
      w.Add(name.substr(0, slash) + "/_rels/" + name.substr(slash + 1) + ".rels", RelsXml(part.rels));
    }
  }
  return w.Write(file);
}

inline std::string Root(const std::string& local) {
  return "<p:" + local + " xmlns:p=\"" + kPmlNs + "\"/>";
}

}  // namespace pptxtest
