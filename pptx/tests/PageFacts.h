#pragma once
// What xmllint reads from the page parts of a package, independently of our reader: the slides of the
// presentation part whose relationships resolve, in order, and for each slide, its layout and master,
// the page attributes the page checks compare (show, layout type, colour-map override, background,
// transition). Also copies of the tables the page items follow (layout types, transition children),
// kept here as the file format and the editor define them, so that the checks do not read our tables.
#include <array>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pptx/tests/StandInPages.h"

namespace pagefacts {

namespace fs = std::filesystem;
using pptxtest::L;
using Strings = std::vector<std::string>;
using Attrs = std::map<std::string, std::string>;

// ---- the tables -------------------------------------------------------------------------------------

/// ST_SlideLayoutType in schema order (index 1 = "title") with the editor layout each gives a slide.
struct LayoutTypeRow {
  const char* type;
  int editorLayout;
};
inline const std::vector<LayoutTypeRow>& LayoutTypes() {
  static const std::vector<LayoutTypeRow> rows = {
      {"title", 2},           {"tx", 3},           {"twoColTx", 5},      {"tbl", 8},
      {"txAndChart", 22},     {"chartAndTx", 14},  {"dgm", 8},           {"chart", 28},
      {"txAndClipArt", 13},   {"clipArtAndTx", 14}, {"titleOnly", 4},    {"blank", 6},
      {"txAndObj", 13},       {"objAndTx", 14},    {"objOnly", 7},       {"obj", 8},
      {"txAndMedia", 13},     {"mediaAndTx", 14},  {"objOverTx", 18},    {"txOverObj", 17},
      {"txAndTwoObj", 15},    {"twoObjAndTx", 16}, {"twoObjOverTx", 19}, {"fourObj", 12},
      {"vertTx", 3},          {"clipArtAndVertTx", 14}, {"vertTitleAndTx", 3}, {"vertTitleAndTxOverChart", 17},
      {"twoObj", 9},          {"objAndTwoObj", 10}, {"twoObjAndObj", 11}, {"cust", 3},
      {"secHead", 2},         {"twoTxTwoObj", 9},  {"objTx", 14},        {"picTx", 14}};
  return rows;
}
/// The editor layout of a layout `type`; none for an absent or unknown type.
inline std::optional<int> EditorLayoutOf(const std::string& type) {
  for (const auto& r : LayoutTypes())
    if (type == r.type) return r.editorLayout;
  return std::nullopt;
}
/// The `type` written for an editor layout (20 of them); none for the others.
inline std::optional<std::string> TypeOfEditorLayout(int layout) {
  static const std::map<int, std::string> rows = {
      {2, "title"},        {3, "tx"},           {4, "titleOnly"},    {5, "twoColTx"},     {6, "blank"},
      {7, "objOnly"},      {8, "obj"},          {9, "twoObj"},       {10, "objAndTwoObj"}, {11, "twoObjAndObj"},
      {12, "fourObj"},     {13, "txAndObj"},    {14, "objAndTx"},    {15, "txAndTwoObj"}, {16, "twoObjAndTx"},
      {17, "txOverObj"},   {18, "objOverTx"},   {19, "twoObjOverTx"}, {22, "txAndChart"}, {28, "chart"}};
  auto it = rows.find(layout);
  if (it == rows.end()) return std::nullopt;
  return it->second;
}

/// The effect a transition child gives (the reading table): none for an unmapped child.
inline std::optional<int> EffectOf(const std::string& child, const std::string& dir, const std::string& orient) {
  if (child == "cut") return 0;
  if (child == "blinds" || child == "checker") return dir == "vert" ? 2 : 1;
  if (child == "zoom") return dir == "in" ? 3 : 4;
  if (child == "cover") {
    static const std::map<std::string, int> d = {{"u", 5}, {"l", 6}, {"", 6}, {"r", 7}, {"d", 8},
                                                 {"lu", 9}, {"ru", 10}, {"rd", 11}, {"ld", 12}};
    auto it = d.find(dir);  // compared exactly
    if (it == d.end()) return std::nullopt;
    return it->second;
  }
  if (child == "dissolve") return 13;
  if (child == "newsflash") return 14;
  if (child == "circle") return 15;
  if (child == "diamond") return 16;
  if (child == "plus") return 17;
  if (child == "split") return (orient == "vert" ? 20 : 18) + (dir == "in" ? 0 : 1);
  if (child == "strips") return dir == "ld" ? 22 : dir == "rd" ? 24 : dir == "ru" ? 25 : 23;
  if (child == "wipe") return dir == "d" ? 26 : dir == "r" ? 28 : dir == "u" ? 29 : 27;
  if (child == "random") return 30;
  return std::nullopt;  // comb, fade, pull, push, randomBar, wedge, wheel, and children of other namespaces
}

/// The child and attributes written for an effect (the writing table), as "child dir=.. orient=..".
inline std::string WrittenChildOf(int effect) {
  static const std::vector<std::string> rows = {
      "cut",          "blinds",          "blinds dir=vert",  "zoom dir=in",      "zoom",
      "cover dir=u",  "cover",           "cover dir=r",      "cover dir=d",      "cover dir=lu",
      "cover dir=ru", "cover dir=rd",    "cover dir=ld",     "dissolve",         "newsflash",
      "circle",       "diamond",         "plus",             "split dir=in",     "split",
      "split dir=in orient=vert", "split orient=vert", "strips dir=ld", "strips", "strips dir=rd",
      "strips dir=ru", "wipe dir=d",     "wipe",             "wipe dir=r",       "wipe dir=u",
      "random"};
  return effect >= 0 && effect < int(rows.size()) ? rows[std::size_t(effect)] : "";
}

// ---- the package ------------------------------------------------------------------------------------

/// A relationship target against its source part's name, as a part name.
inline std::string ResolveTarget(const std::string& source, const std::string& target) {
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
  // Part names compare without case; the corpus spells them as they are stored.
  return out;
}

inline Strings SplitLines(const std::string& text) {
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

/// The attributes of the elements an XPath selects (written as `name="value"` by xmllint), one map
/// per element: a name seen again, or one of `starters`, starts the next element.
inline std::vector<Attrs> Elements(const fs::path& file, const std::string& path,
                                   const std::set<std::string>& starters = {}) {
  std::vector<Attrs> out;
  const std::string text = pptxtest::XPath(file, path);
  static const std::regex attr(R"(([\w:]+)=\"([^\"]*)\")");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), attr); it != std::sregex_iterator(); ++it) {
    std::string name = (*it)[1], value = (*it)[2];
    if (out.empty() || out.back().count(name) || starters.count(name)) out.emplace_back();
    out.back()[name] = value;
  }
  return out;
}

/// A package unzipped into a folder, with its relationships read by xmllint.
struct Package {
  fs::path zip, dir;
  std::set<std::string> entries;  // part names, with the leading '/'
  struct Rels {
    std::map<std::string, std::string> byId;                   // id → resolved target (parts only)
    std::vector<std::pair<std::string, std::string>> ordered;  // (type's last segment, target)
  };
  std::map<std::string, Rels> rels;  // source part ("/" for the package) → its relationships

  Package(fs::path z, fs::path d) : zip(std::move(z)), dir(std::move(d)) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& line : SplitLines(pptxtest::RunCommand("unzip -Z1 " + pptxtest::Quote(zip.string()) + " 2>/dev/null")))
      if (!line.empty() && line.back() != '/') entries.insert("/" + line);
    pptxtest::RunCommand("unzip -qq -o " + pptxtest::Quote(zip.string()) + " '*.xml' '*.rels' -d " +
                         pptxtest::Quote((dir / "x").string()) + " 2>/dev/null");
    std::string all = "<all>";
    for (const auto& name : entries) {
      if (name.size() < 5 || name.substr(name.size() - 5) != ".rels") continue;
      std::string text = pptxtest::ReadFile(File(name));
      if (text.rfind("\xEF\xBB\xBF", 0) == 0) text = text.substr(3);
      if (auto decl = text.find("?>"); text.rfind("<?", 0) == 0 && decl != std::string::npos) text = text.substr(decl + 2);
      all += "<file name=\"" + name + "\">" + text + "</file>";
    }
    all += "</all>";
    const fs::path file = pptxtest::WriteFile(dir / "all-rels.xml", all);
    std::string source;
    for (auto& a : Elements(file, "//" + L("file") + "/@name | //" + L("Relationship") + "/@*", {"name", "Id"})) {
      if (a.count("name")) {
        const std::string& n = a["name"];
        const std::string folder = n.substr(0, n.rfind("/_rels/"));
        const std::string leaf = n.substr(n.rfind('/') + 1);
        source = folder + "/" + leaf.substr(0, leaf.size() - 5);
        continue;
      }
      if (a["TargetMode"] == "External") continue;
      std::string target = ResolveTarget(source, a["Target"]);
      if (!entries.count(target)) continue;  // names no part
      Rels& r = rels[source];
      r.byId[a["Id"]] = target;
      r.ordered.emplace_back(a["Type"].substr(a["Type"].rfind('/') + 1), target);
    }
  }
  /// The unzipped file of a part.
  fs::path File(const std::string& part) const { return dir / "x" / part.substr(1); }
  const Rels& RelsOf(const std::string& part) const {
    static const Rels none;
    auto it = rels.find(part);
    return it == rels.end() ? none : it->second;
  }
  std::string FirstOf(const std::string& part, const std::string& type) const {
    for (auto& [t, target] : RelsOf(part).ordered)
      if (t == type) return target;
    return "";
  }
  std::string MainPart() const { return FirstOf("/", "officeDocument"); }
};

// ---- page attributes --------------------------------------------------------------------------------

/// String-valued XPath expressions over one file, answered by one `xmllint --shell` process. The
/// shell shortens strings past 40 characters, so long values (namespace URIs) are compared inside
/// the expression, whose boolean answers "true" or "false".
class Batch {
public:
  explicit Batch(fs::path file) : file_(std::move(file)) {}
  std::size_t Add(std::string expr) {
    exprs_.push_back(std::move(expr));
    return exprs_.size() - 1;
  }
  void Run() {
    values_.assign(exprs_.size(), "");
    if (exprs_.empty()) return;
    std::string script;
    for (const auto& e : exprs_) script += "xpath " + e + "\n";
    const fs::path commands = file_.string() + ".cmd";
    pptxtest::WriteFile(commands, script);
    const std::string out = pptxtest::RunCommand("xmllint --shell " + pptxtest::Quote(file_.string()) + " < " +
                                                 pptxtest::Quote(commands.string()) + " 2>/dev/null");
    // Each answer follows a prompt: "/ > Object is a string : value".
    std::size_t i = 0, pos = 0;
    const std::string prompt = "/ > ";
    while (i < exprs_.size()) {
      std::size_t at = out.find(prompt, pos);
      if (at == std::string::npos) break;
      std::size_t next = out.find("\n" + prompt, at + prompt.size());
      std::string answer = out.substr(at + prompt.size(), next == std::string::npos ? std::string::npos : next - at - prompt.size());
      if (auto colon = answer.find(" : "); answer.rfind("Object is a ", 0) == 0 && colon != std::string::npos)
        answer = answer.substr(colon + 3);
      else
        answer.clear();
      while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
      values_[i++] = answer;
      if (next == std::string::npos) break;
      pos = next + 1;
    }
  }
  const std::string& operator[](std::size_t i) const { return values_[i]; }

private:
  fs::path file_;
  std::vector<std::string> exprs_, values_;
};

/// The namespaces the reader understands when it resolves mc:AlternateContent.
inline const std::vector<std::string>& UnderstoodNamespaces() {
  static const std::vector<std::string> known = {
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
      "http://schemas.openxmlformats.org/markup-compatibility/2006"};
  return known;
}

/// One p:transition as read: its effect child (local name, or "ext:name" for a child outside the
/// presentation namespace) and attributes; `present` false when the part has none.
struct TransitionFacts {
  bool present = false;
  std::string child, dir, orient, spd, advClick, advTm;
  bool inFallback = false;  ///< taken from an mc:Fallback
};

/// The transition settings of an editor slide, as the read table makes them.
struct Settings {
  int effect = 0, speed = 1;
  bool click = true, timed = false;
  int seconds = 0;
  bool operator==(const Settings&) const = default;
};
inline std::string Text(const Settings& s) {
  return "effect=" + std::to_string(s.effect) + " speed=" + std::to_string(s.speed) + " click=" +
         std::to_string(s.click) + (s.timed ? " time=" + std::to_string(s.seconds) : " time=-");
}
inline void Apply(const TransitionFacts& t, Settings& s) {
  if (!t.present) return;
  s.click = t.advClick.empty() || t.advClick == "1" || t.advClick == "true";
  if (!t.advTm.empty()) {
    s.timed = true;
    s.seconds = int(std::stoll(t.advTm) / 1000);
  }
  s.speed = t.spd == "slow" ? 0 : t.spd == "med" ? 1 : 2;
  if (auto e = EffectOf(t.child, t.dir, t.orient)) s.effect = *e;
}

/// The page facts of one part.
struct PartFacts {
  std::string part;
  std::string show;        ///< the `show` attribute as written ("" absent)
  std::string type;        ///< a layout's `type` ("" absent)
  std::string clrMapping;  ///< "override", "master" or "" (no p:clrMapOvr)
  /// "bgPr:<fill>:<colour>" or "bgRef:<idx>:<colour>", "" for none; the colour is the fill's first
  /// colour element ("srgbClr=4472C4", "schemeClr=bg1") when it has one.
  std::string background;
  TransitionFacts transition;
  bool hidden() const { return show == "0" || show == "false"; }
};

/// Reads the facts of many parts of a package with three xmllint processes: the parts are gathered
/// into one document, each under <file name="/part/name">.
inline std::map<std::string, PartFacts> ReadParts(const Package& pkg, const std::set<std::string>& parts) {
  std::map<std::string, PartFacts> out;
  std::string all = "<all>";
  for (const auto& name : parts) {
    if (name.empty()) continue;
    std::string text = pptxtest::ReadFile(pkg.File(name));
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text = text.substr(3);
    if (auto decl = text.find("?>"); text.rfind("<?", 0) == 0 && decl != std::string::npos) text = text.substr(decl + 2);
    all += "<file name=\"" + name + "\">" + text + "</file>";
  }
  all += "</all>";
  const fs::path file = pptxtest::WriteFile(pkg.dir / "all-parts.xml", all);

  struct Pending {
    std::string root;
    std::size_t show, type, ovr, master, prKind, prColour, prVal, refIdx, refColour, refVal, refCount, direct, ac,
        choices;
    std::vector<std::size_t> needs;               // the Requires of the first choices
    std::vector<std::vector<std::size_t>> uris;  // per choice: whether all its namespaces are understood
    std::string path;  // of the transition in effect
    std::size_t spd, click, tm, child, childNs, dir, orient;
  };
  std::map<std::string, Pending> pending;
  Batch first(file);
  constexpr int kChoices = 4;
  for (const auto& name : parts) {
    if (name.empty()) continue;
    Pending& p = pending[name];
    p.root = "/*/*[@name='" + name + "']/*";
    const std::string ovr = p.root + "/" + L("clrMapOvr");
    p.show = first.Add("string(" + p.root + "/@show)");
    p.type = first.Add("string(" + p.root + "/@type)");
    p.ovr = first.Add("count(" + ovr + "/" + L("overrideClrMapping") + ")");
    p.master = first.Add("count(" + ovr + "/" + L("masterClrMapping") + ")");
    const std::string bg = p.root + "/" + L("cSld") + "/" + L("bg");
    const std::string pr = bg + "/" + L("bgPr") + "/*[1]";
    const std::string ref = bg + "/" + L("bgRef");
    auto colour = [](const std::string& of) {
      return of + "/descendant-or-self::*[substring(local-name(), string-length(local-name()) - 2) = 'Clr' and "
                  "local-name() != 'fgClr' and local-name() != 'bgClr'][1]";
    };
    p.prKind = first.Add("local-name(" + pr + ")");
    p.prColour = first.Add("local-name(" + colour(pr) + ")");
    p.prVal = first.Add("string(" + colour(pr) + "/@val)");
    p.refIdx = first.Add("string(" + ref + "/@idx)");
    p.refColour = first.Add("local-name(" + colour(ref) + ")");
    p.refVal = first.Add("string(" + colour(ref) + "/@val)");
    p.refCount = first.Add("count(" + ref + ")");
    p.direct = first.Add("count(" + p.root + "/" + L("transition") + ")");
    const std::string ac = p.root + "/" + L("AlternateContent") + "[" + L("Choice") + "/" + L("transition") + " or " +
                           L("Fallback") + "/" + L("transition") + "][1]";
    p.ac = first.Add("count(" + ac + ")");
    p.choices = first.Add("count(" + ac + "/" + L("Choice") + ")");
    for (int i = 1; i <= kChoices; ++i)
      p.needs.push_back(first.Add("string(" + ac + "/" + L("Choice") + "[" + std::to_string(i) + "]/@Requires)"));
  }
  first.Run();

  // The namespaces of the Requires prefixes, then the chosen transition.
  Batch second(file);
  for (auto& [name, p] : pending) {
    const std::string ac = p.root + "/" + L("AlternateContent") + "[" + L("Choice") + "/" + L("transition") + " or " +
                           L("Fallback") + "/" + L("transition") + "][1]";
    p.uris.resize(kChoices);
    if (first[p.direct] != "0" || first[p.ac] == "0") continue;
    for (int i = 0; i < kChoices && i < std::atoi(first[p.choices].c_str()); ++i) {
      const std::string choice = ac + "/" + L("Choice") + "[" + std::to_string(i + 1) + "]";
      std::string all;
      std::istringstream words(first[p.needs[std::size_t(i)]]);
      for (std::string w; words >> w;) {
        std::string any;
        for (const auto& uri : UnderstoodNamespaces()) any += (any.empty() ? "" : " or ") + ("string(" + choice + "/namespace::*[name()='" + w + "']) = '" + uri + "'");
        all += (all.empty() ? "(" : " and (") + any + ")";
      }
      p.uris[std::size_t(i)].push_back(all.empty() ? second.Add("false()") : second.Add(all));
    }
  }
  second.Run();

  Batch third(file);
  for (auto& [name, p] : pending) {
    if (first[p.direct] != "0") {
      p.path = p.root + "/" + L("transition");
    } else if (first[p.ac] != "0") {
      const std::string ac = p.root + "/" + L("AlternateContent") + "[" + L("Choice") + "/" + L("transition") + " or " +
                             L("Fallback") + "/" + L("transition") + "][1]";
      p.path = ac + "/" + L("Fallback") + "/" + L("transition");
      for (int i = 0; i < kChoices && i < std::atoi(first[p.choices].c_str()); ++i) {
        const bool ok = !p.uris[std::size_t(i)].empty() && second[p.uris[std::size_t(i)][0]] == "true";
        if (ok) {
          p.path = ac + "/" + L("Choice") + "[" + std::to_string(i + 1) + "]/" + L("transition");
          break;
        }
      }
    }
    if (p.path.empty()) continue;
    const std::string child = p.path + "/*[local-name()!='sndAc' and local-name()!='extLst'][1]";
    p.spd = third.Add("string(" + p.path + "/@spd)");
    p.click = third.Add("string(" + p.path + "/@advClick)");
    p.tm = third.Add("string(" + p.path + "/@advTm)");
    p.child = third.Add("local-name(" + child + ")");
    p.childNs = third.Add("namespace-uri(" + child + ") = 'http://schemas.openxmlformats.org/presentationml/2006/main'");
    p.dir = third.Add("string(" + child + "/@dir)");
    p.orient = third.Add("string(" + child + "/@orient)");
  }
  third.Run();

  for (auto& [name, p] : pending) {
    PartFacts& f = out[name];
    f.part = name;
    f.show = first[p.show];
    f.type = first[p.type];
    f.clrMapping = first[p.ovr] != "0" ? "override" : first[p.master] != "0" ? "master" : "";
    if (!first[p.prKind].empty())
      f.background = "bgPr:" + first[p.prKind] + ":" + (first[p.prColour].empty() ? "" : first[p.prColour] + "=" + first[p.prVal]);
    else if (first[p.refCount] != "0")
      f.background = "bgRef:" + first[p.refIdx] + ":" + (first[p.refColour].empty() ? "" : first[p.refColour] + "=" + first[p.refVal]);
    if (p.path.empty()) continue;
    TransitionFacts& t = f.transition;
    t.present = true;
    t.inFallback = p.path.find("Fallback") != std::string::npos;
    t.spd = third[p.spd];
    t.advClick = third[p.click];
    t.advTm = third[p.tm];
    t.child = third[p.child];
    if (!t.child.empty() && third[p.childNs] != "true")
      t.child = "ext:" + t.child;
    t.dir = third[p.dir];
    t.orient = third[p.orient];
  }
  return out;
}

/// One slide of the presentation part, with its layout and master parts ("" when its relationship
/// names none).
struct SlideFacts {
  PartFacts slide, layout, master;
};

/// The slides the presentation part lists whose relationships resolve, in list order (an id or part
/// seen before is skipped), each with its layout and master.
inline std::vector<SlideFacts> ReadSlides(const Package& pkg) {
  std::vector<SlideFacts> out;
  const std::string main = pkg.MainPart();
  if (main.empty()) return out;
  const auto& rels = pkg.RelsOf(main);
  std::set<std::string> masters;
  for (auto& a : Elements(pkg.File(main), "//" + L("sldMasterIdLst") + "/" + L("sldMasterId") + "/@*")) {
    auto it = rels.byId.find(a["r:id"]);
    if (it != rels.byId.end()) masters.insert(it->second);
  }
  std::set<std::string> ids, seen, parts;
  std::vector<std::array<std::string, 3>> order;
  for (auto& a : Elements(pkg.File(main), "//" + L("sldIdLst") + "/" + L("sldId") + "/@*")) {
    auto it = rels.byId.find(a["r:id"]);
    if (it == rels.byId.end() || ids.count(a["id"]) || seen.count(it->second)) continue;
    ids.insert(a["id"]);
    seen.insert(it->second);
    std::string layout = pkg.FirstOf(it->second, "slideLayout");
    std::string master = layout.empty() ? "" : pkg.FirstOf(layout, "slideMaster");
    bool listed = false;  // the master relates the layout
    for (auto& [type, target] : pkg.RelsOf(master).ordered) listed = listed || (type == "slideLayout" && target == layout);
    if (!masters.count(master) || !listed) layout.clear(), master.clear();
    order.push_back({it->second, layout, master});
    for (const auto& p : order.back())
      if (!p.empty()) parts.insert(p);
  }
  const auto facts = ReadParts(pkg, parts);
  auto of = [&](const std::string& part) {
    auto it = facts.find(part);
    return it == facts.end() ? PartFacts{} : it->second;
  };
  for (const auto& [slide, layout, master] : order) out.push_back({of(slide), of(layout), of(master)});
  return out;
}

}  // namespace pagefacts
