// The corpus through stand-in pages: the pages the presentation makes, their order and each slide's
// layout and master, against what xmllint reads from the package's own parts.
#include "drawingml/AttrSet.h"  // before any other use of the attribute-set holder
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>

#include "pptx/PackageIO.h"
#include "pptx/tests/StandInPages.h"
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;
using namespace pptxtest;
using Strings = std::vector<std::string>;
using Attrs = std::map<std::string, std::string>;

namespace {

/// The attributes of the elements an XPath selects (written as `name="value"` by xmllint), one map
/// per element: a name seen again, or one of `starters`, starts the next element.
std::vector<Attrs> Elements(const fs::path& file, const std::string& path, const std::set<std::string>& starters = {}) {
  std::vector<Attrs> out;
  const std::string text = XPath(file, path);
  static const std::regex attr(R"(([\w:]+)=\"([^\"]*)\")");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), attr); it != std::sregex_iterator(); ++it) {
    std::string name = (*it)[1], value = (*it)[2];
    // The starters are needed where two kinds of element follow each other. After a file's name
    // comes the Id of its first relationship, a name not seen before, which would otherwise land
    // in the file's own map.
    if (out.empty() || out.back().count(name) || starters.count(name)) out.emplace_back();
    out.back()[name] = value;
  }
  return out;
}

/// A relationship target against its source part's name, as a part name.
std::string Resolve(const std::string& source, const std::string& target) {
  // A target with a leading slash replaces the source's folder; others are appended to it. From
  // "/ppt/slides/slide1.xml", "../slideLayouts/slideLayout1.xml" first becomes
  // "/ppt/slides/../slideLayouts/slideLayout1.xml", and the ".." then takes "slides" off the list.
  // A ".." with nothing left to remove is ignored.
  std::string path = target.rfind('/', 0) == 0 ? target : source.substr(0, source.rfind('/') + 1) + target;
  Strings segs;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    std::string seg = path.substr(pos, next - pos);
    if (seg == "..") {
      if (!segs.empty()) segs.pop_back();
    } else if (!seg.empty() && seg != ".") {
      segs.push_back(seg);
    }
    pos = next + 1;
  }
  std::string out;
  for (const auto& s : segs) out += "/" + s;
  return out;
}

/// The package's relationships as xmllint reads them: every relationships part unzipped at once and
/// gathered into one document, read with one XPath.
struct Reader {
  fs::path zip, dir;
  std::set<std::string> entries;
  struct Rels {
    std::map<std::string, std::string> byId;                  // id → resolved target
    std::vector<std::pair<std::string, std::string>> ordered;  // (type's last segment, target)
  };
  std::map<std::string, Rels> rels;  // source part ("/" for the package) → its relationships

  Reader(fs::path z, fs::path d) : zip(std::move(z)), dir(std::move(d)) {
    for (const auto& line : Lines(RunCommand("unzip -Z1 " + Quote(zip.string()) + " 2>/dev/null"))) entries.insert("/" + line);
    const fs::path out = dir / "rels";
    // The folder is shared by the readers of every corpus file, so the relationships of the
    // package before are cleared first.
    fs::remove_all(out);
    RunCommand("unzip -qq -o " + Quote(zip.string()) + " '*.rels' -d " + Quote(out.string()) + " 2>/dev/null");
    std::string all = "<all>";
    for (const auto& name : entries) {
      if (name.size() < 5 || name.substr(name.size() - 5) != ".rels") continue;
      std::string text = ReadFile(out / name.substr(1));
      if (text.rfind("\xEF\xBB\xBF", 0) == 0) text = text.substr(3);  // a byte-order mark
      // An XML declaration may stand only at the very start of a document. It has to go before the
      // text is put inside a file element, or the gathered document would not parse.
      if (auto decl = text.find("?>"); text.rfind("<?", 0) == 0 && decl != std::string::npos) text = text.substr(decl + 2);
      all += "<file name=\"" + name + "\">" + text + "</file>";
    }
    all += "</all>";
    const fs::path file = WriteFile(dir / "all-rels.xml", all);
    std::string source;
    // A union of paths comes back in document order, so a file's name arrives before the
    // attributes of its relationships. The source part set from the name therefore holds until the
    // next file starts.
    for (auto& a : Elements(file, "//" + L("file") + "/@name | //" + L("Relationship") + "/@*", {"name", "Id"})) {
      if (a.count("name")) {
        // "/ppt/slides/_rels/slide1.xml.rels" is of "/ppt/slides/slide1.xml"; "/_rels/.rels" of the package.
        const std::string& n = a["name"];
        const std::string folder = n.substr(0, n.rfind("/_rels/"));
        const std::string file = n.substr(n.rfind('/') + 1);
        // The last five characters are ".rels". For the package's own part the folder is empty and
        // nothing is left of the file name, which gives "/".
        source = folder + "/" + file.substr(0, file.size() - 5);
        if (source == "/") source = "/";
        continue;
      }
      if (a["TargetMode"] == "External") continue;
      std::string target = Resolve(source == "/" ? "/" : source, a["Target"]);
      if (!entries.count(target)) continue;  // names no part
      Rels& r = rels[source];
      // The map answers the presentation's lookups by id, while the list keeps document order,
      // which FirstOf needs to return the first target of a type.
      r.byId[a["Id"]] = target;
      r.ordered.emplace_back(a["Type"].substr(a["Type"].rfind('/') + 1), target);
    }
  }
  static Strings Lines(const std::string& text) {
    Strings out;
    std::size_t pos = 0;
    while (pos < text.size()) {
      std::size_t nl = text.find('\n', pos);
      if (nl == std::string::npos) nl = text.size();
      out.push_back(text.substr(pos, nl - pos));
      pos = nl + 1;
    }
    return out;
  }
  // Each call writes over the same part.xml, so a path from an earlier call then shows the newer
  // part. Zip entries carry no leading slash, hence the substr.
  fs::path Extract(const std::string& part) { return WriteFile(dir / "part.xml", Entry(zip, part.substr(1))); }
  // A part without relationships gets a shared empty object, so looking it up adds nothing to the
  // map and the reference returned stays valid.
  const Rels& RelsOf(const std::string& part) {
    static const Rels none;
    auto it = rels.find(part);
    return it == rels.end() ? none : it->second;
  }
  std::string FirstOf(const std::string& part, const std::string& type) {
    for (auto& [t, target] : RelsOf(part).ordered)
      if (t == type) return target;
    return "";
  }
};

TEST(Corpus, StandInPagesComeInTheOrderOfThePresentationPart) {
  VL_REQUIRE_SHARED(shared);
  if (!vltest::HaveProgram("xmllint") || !vltest::HaveProgram("unzip")) GTEST_SKIP() << "xmllint or unzip missing";
  const fs::path dir = vltest::TempDir("corpus");
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(shared / "corpus")) {
    const std::string name = e.path().filename().string();
    if (!e.is_regular_file() || e.path().extension().string().rfind(".p", 0) != 0) continue;
    if (name.find("encrypted") != std::string::npos || name.find("strict") != std::string::npos) continue;
    files.push_back(e.path());
  }
  // Directory iteration has no set order; sorting makes the runs repeatable.
  std::sort(files.begin(), files.end());
  // Without a lower bound, an empty or misplaced corpus folder would let the loop pass without
  // opening a file.
  ASSERT_GT(files.size(), 100u);
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    Reader r(file, dir);
    const std::string mainPart = r.FirstOf("/", "officeDocument");
    ASSERT_FALSE(mainPart.empty());
    const auto rels = r.RelsOf(mainPart);
    const fs::path pres = r.Extract(mainPart);
    const std::string rid = "r:id";

    Strings expected, created;
    std::map<std::string, std::set<std::string>> layoutsOf;  // master part → its layouts
    for (auto& a : Elements(pres, "//" + L("sldMasterIdLst") + "/" + L("sldMasterId") + "/@*")) {
      auto it = rels.byId.find(a[rid]);
      // An entry whose id leads to no part, or to a master already listed, makes no page. The
      // slide loop does the same for a repeated id or part.
      if (it == rels.byId.end() || layoutsOf.count(it->second)) continue;
      expected.push_back("load master " + it->second + " id=" + a["id"]);
      created.push_back("create master " + it->second);
      layoutsOf[it->second];  // a master without layouts is still a master
      for (auto& [type, target] : r.RelsOf(it->second).ordered)
        if (type == "slideLayout") layoutsOf[it->second].insert(target);
    }
    for (auto& a : Elements(pres, "//" + L("notesMasterIdLst") + "/" + L("notesMasterId") + "[1]/@*")) {
      auto it = rels.byId.find(a[rid]);
      if (it == rels.byId.end()) continue;
      expected.push_back("load notes " + it->second);
      created.push_back("create notes " + it->second);
    }
    std::set<std::string> ids, parts;
    for (auto& a : Elements(pres, "//" + L("sldIdLst") + "/" + L("sldId") + "/@*")) {
      auto it = rels.byId.find(a[rid]);
      if (it == rels.byId.end() || ids.count(a["id"]) || parts.count(it->second)) continue;
      ids.insert(a["id"]);
      parts.insert(it->second);
      std::string layout = r.FirstOf(it->second, "slideLayout");
      std::string master = layout.empty() ? "" : r.FirstOf(layout, "slideMaster");
      // A slide keeps its master only if the presentation lists it, and its layout only if that
      // master lists the layout. A layout under an unlisted master therefore gives "-" for both.
      if (!layoutsOf.count(master)) master.clear();
      if (master.empty() || !layoutsOf[master].count(layout)) layout.clear();
      expected.push_back("load slide " + it->second + " layout=" + (layout.empty() ? "-" : layout) +
                         " master=" + (master.empty() ? "-" : master));
      created.push_back("create slide " + it->second);
    }
    // The pages are first loaded, masters, notes and slides in turn, and then created in that same
    // order, so the create calls follow the last load call.
    expected.insert(expected.end(), created.begin(), created.end());

    DocFixture fx;
    StandInFactory pages;
    UsePages use(&pages);
    msoxie::RunReport report;
    EXPECT_TRUE(msoxie::LoadPresentation(&fx.site, file, &report)) << report.error;
    EXPECT_EQ(pages.log.calls, expected);
    EXPECT_EQ(fx.Slides().size(), ids.size());
    // By the time the load has returned, the pages it made must be gone, although the document and
    // the factory are still alive.
    EXPECT_EQ(LiveStandIns(), 0);
  }
}

}  // namespace
