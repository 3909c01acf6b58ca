// Shapes of the files of other producers: the theme styles that style references apply agree with the
// theme entries that xmllint reads and that the test resolves by hand, and shapes with their own
// fill and line come back through import and export with their frame, geometry, fill and line, in
// shape properties that validate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "drawingml/Group.h"
#include "drawingml/ShapeStyle.h"
#include "drawingml/Theme.h"
#include "drawingml/TokenMap.h"
#include "drawingml/Transform.h"
#include "drawingml/colour/XmlColor.h"
#include "drawingml/tests/Support.h"
#include "geometry/PresetDefinitions.h"
#include "geometry/PresetGeometry.h"
#include "platform/base/Utf.h"
#include "platform/drawing/PropertyIds.h"
#include "platform/opc/Package.h"
#include "tests/support/TestPaths.h"

namespace a = msox::ooxml::dml::_2006::main;
namespace p = msox::ooxml::pml::_2006::main;
namespace fs = std::filesystem;
using namespace dgxio;

namespace {

// Slides of the corpus packages go through the shape import code, and xmllint reads the same parts
// independently to give the expected values. One test compares the fill colours and line widths of
// style references with theme entries resolved by hand; the other imports, exports, validates and
// compares shapes. Both collect their shapes first, then run one xmllint script for the lot and
// match the answers by position. Queries, their order and the indexes that read them therefore
// have to change together. Lower limits on the number of shapes keep a run that found next to
// nothing from passing.
constexpr const char* kA = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr const char* kP = "http://schemas.openxmlformats.org/presentationml/2006/main";

using vltest::RunCommand;

std::vector<fs::path> Packages(const fs::path& shared) { return vltest::CorpusPackages(shared); }

std::string Bytes(opc::Part* part) {
  auto data = part->content()->data();
  return std::string(reinterpret_cast<const char*>(data.data()), data.size());
}

bool IsSlide(const std::u16string& name) {
  return name.rfind(u"/ppt/slides/slide", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == u".xml";
}

// The target of the part's first relationship whose type ends with `kind`.
opc::Part* Related(opc::Part* part, std::u16string_view kind) {
  // A null part gives null, so calls can be nested: a slide without a layout ends as a null
  // master, with no check in between.
  if (!part) return nullptr;
  const opc::Relationships& rels = part->relationships();
  for (std::size_t i = 0; i < rels.count(); ++i) {
    const std::u16string& type = rels.item(i)->type().str();
    // The size test comes first because the difference is unsigned and would wrap for a type
    // shorter than kind. Comparing the end lets a short name such as /theme match whatever
    // namespace stands before it.
    if (type.size() >= kind.size() && type.compare(type.size() - kind.size(), kind.size(), kind) == 0)
      return rels.item(i)->target_part();
  }
  return nullptr;
}

template <typename T>
void Collect(const sbind::Element* e, std::vector<const T*>& out) {
  if (!e) return;
  // An element is added before its children, so out is in document order. The round-trip test
  // relies on that when it uses the position in this list as the index in (//p:sp)[n].
  if (auto* t = sbind::cast<T>(e)) out.push_back(t);
  for (std::size_t i = 0; i < e->node_count(); ++i) Collect(e->node(i), out);
}

// Runs an xmllint shell script and gives the values of its xpath answers; "@@" answers separate
// the groups of the script.
std::vector<std::vector<std::string>> Xmllint(const std::string& script, const fs::path& dir, const fs::path& first) {
  const fs::path file = dir / "script.cmd";
  // The stream is a temporary, so the file is flushed and closed at the end of this line, before
  // the shell reads it.
  std::ofstream(file) << script;
  std::string out = RunCommand("xmllint --shell '" + first.string() + "' < '" + file.string() + "' 2>&1");
  std::vector<std::vector<std::string>> groups;
  static const std::regex kValue("Object is a (?:string|number) : ([^\n]*)");
  for (std::sregex_iterator it(out.begin(), out.end(), kValue), end; it != end; ++it) {
    std::string v = (*it)[1];
    // Answers before the first marker are dropped. After that a group holds the answers up to the
    // next marker, in script order, and an empty string counts as an answer too, so positions do
    // not shift.
    if (v == "@@") groups.emplace_back();
    else if (!groups.empty()) groups.back().push_back(v);
  }
  return groups;
}

std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> f;
  // The extra bar keeps a trailing empty field: "srgbClr|FF0000|" gives three fields instead of
  // two. Padding to 16 lets callers index fields such as f[2] or entry[3] without a size check.
  std::stringstream ss(s + "|");
  for (std::string item; std::getline(ss, item, '|');) f.push_back(item);
  if (f.size() < 16) f.resize(16);  // xmllint answers an empty string without a value
  return f;
}

// The "@@" answer at the end starts a new group in Xmllint, so one call stands for one group. The
// namespace prefixes are set again after each load.
std::string Load(const fs::path& f) {
  return "load " + f.string() + "\nsetns a=" + kA + "\nsetns p=" + kP + "\nxpath string('@@')\n";
}

// An RRGGBB text as its three bytes; nothing for anything else.
std::optional<std::array<int, 3>> Hex(const std::string& s) {
  // Length and digits are checked first, so std::stoi sees nothing it would throw on. "FF8000"
  // gives {255, 128, 0}; an empty text or a colour name gives nothing.
  if (s.size() != 6 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return std::nullopt;
  int v = std::stoi(s, nullptr, 16);
  return std::array<int, 3>{(v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF};
}

// The set keeps red in the low byte, the reverse of the RRGGBB text: 0x0080FF is {255, 128, 0}.
std::array<int, 3> FromColorRef(std::int32_t c) { return {c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF}; }

void ExpectNearColor(const std::array<double, 3>& got, const std::array<int, 3>& want) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i] / 255.0, 1.0 / 255 + 1e-6) << "channel " << i;
}

// The page of a slide as the PresentationML layer hands it to the shapes: the master's theme and
// the master's colour map over the theme's colours.
class PageContext : public AShapePropsContext {
public:
  Theme* theme = nullptr;
  vlo::smart_pointer<color::AScheme> scheme;
  void GetColorScheme(vlo::smart_pointer<color::AScheme>& out) override { out = scheme; }
  Theme* GetTheme() override { return theme; }
};

class ShapeCorpus : public ::testing::Test {
protected:
  dmltest::Run run;
};

// --- Style references ----------------------------------------------------------------------------

const char* kSchemeNames[] = {"dk1", "lt1", "dk2", "lt2", "accent1", "accent2", "accent3", "accent4",
                              "accent5", "accent6", "hlink", "folHlink"};
// These are the attribute names of p:clrMap; kSchemeNames holds the element names of a:clrScheme
// that they can point to, such as bg1 to lt1. Answers are matched by index, so both arrays keep
// their order and their 12 entries.
const char* kMapNames[] = {"bg1", "tx1", "bg2", "tx2", "accent1", "accent2", "accent3", "accent4",
                           "accent5", "accent6", "hlink", "folHlink"};
// A fixed number of queries per list makes the answer group of a theme equally long however many
// entries it has. Entries after the eighth are not compared.
constexpr int kListMax = 8;

// What xmllint reads of a theme and a master's colour map.
struct ThemeReading {
  std::map<std::string, std::string> colours;  // scheme name to RRGGBB
  std::vector<std::vector<std::string>> fills, bgFills;  // kind, colour kind, val, modifier count
  std::vector<std::string> lineWidths;
  std::size_t fillCount = 0, bgCount = 0, lineCount = 0;
};

// The answers come in the order in which ReadTheme slices them: one with the counts, 12 colours, 8
// fills, 8 background fills and 8 line widths, 37 together. A query that joins several values
// separates them with bars for Split.
std::string ThemeQueries() {
  std::string q;
  q += "xpath concat(count(//a:fmtScheme/a:fillStyleLst/*),'|',count(//a:fmtScheme/a:bgFillStyleLst/*),'|',"
       "count(//a:fmtScheme/a:lnStyleLst/a:ln))\n";
  for (const char* name : kSchemeNames) {
    std::string e = std::string("//a:clrScheme/a:") + name + "/*[1]";
    q += "xpath concat(local-name(" + e + "),'|'," + e + "/@val,'|'," + e + "/@lastClr)\n";
  }
  for (const char* list : {"fillStyleLst", "bgFillStyleLst"})
    for (int i = 1; i <= kListMax; ++i) {
      // The parentheses make the index count through the whole node set; without them [i] would
      // count within each parent. The last field counts the children of the fill's first child,
      // which for a solid fill are the modifiers of its colour.
      std::string e = std::string("(//a:fmtScheme/a:") + list + "/*)[" + std::to_string(i) + "]";
      q += "xpath concat(local-name(" + e + "),'|',local-name(" + e + "/*[1]),'|'," + e + "/*[1]/@val,'|',count(" + e +
           "/*[1]/*))\n";
    }
  for (int i = 1; i <= kListMax; ++i) q += "xpath string((//a:fmtScheme/a:lnStyleLst/a:ln)[" + std::to_string(i) + "]/@w)\n";
  return q;
}

std::optional<ThemeReading> ReadTheme(const std::vector<std::string>& v) {
  // 1 + 12 + 16 + 8 = 37. A missing answer would shift the slices below, so a group of another
  // length is refused as a whole.
  const std::size_t need = 1 + 12 + 2 * kListMax + kListMax;
  if (v.size() != need) return std::nullopt;
  ThemeReading t;
  auto counts = Split(v[0]);
  t.fillCount = std::stoul(counts[0]);
  t.bgCount = std::stoul(counts[1]);
  t.lineCount = std::stoul(counts[2]);
  for (int i = 0; i < 12; ++i) {
    auto f = Split(v[1 + i]);
    // A system colour has a name in val, so its lastClr is used instead. Other colour kinds store
    // an empty text, which Hex turns into no colour.
    t.colours[kSchemeNames[i]] = f[0] == "sysClr" ? f[2] : f[0] == "srgbClr" ? f[1] : "";
  }
  for (int i = 0; i < kListMax; ++i) t.fills.push_back(Split(v[13 + i]));
  for (int i = 0; i < kListMax; ++i) t.bgFills.push_back(Split(v[13 + kListMax + i]));
  for (int i = 0; i < kListMax; ++i) t.lineWidths.push_back(v[13 + 2 * kListMax + i]);
  return t;
}

// The theme colour of a scheme name through the colour map; nothing when it cannot be resolved.
std::optional<std::array<int, 3>> SchemeColour(const ThemeReading& t, const std::map<std::string, std::string>& map,
                                               std::string name) {
  // The map is applied once: bg1 mapped to lt1 looks up lt1. A name the map does not have, such as
  // dk2, is looked up in the theme as it is.
  if (auto it = map.find(name); it != map.end() && !it->second.empty()) name = it->second;
  auto c = t.colours.find(name);
  if (c == t.colours.end()) return std::nullopt;
  return Hex(c->second);
}

TEST_F(ShapeCorpus, StyleReferencesApplyTheThemeEntriesTheyName) {
  VL_REQUIRE_SHARED(shared);
  if (!vltest::HaveProgram("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  const fs::path tmp = vltest::TempDir("dml-style-refs");

  // The shapes to check, with the files of their theme and master.
  struct Candidate {
    std::string where;
    std::size_t page;  // index into pages
    std::optional<std::int32_t> fill;
    std::optional<float> width;
    std::optional<std::uint32_t> fillIdx, lnIdx;
    std::string refKind, refVal;  // the fill reference's colour element, without modifiers
  };
  struct Page {
    fs::path theme, master;
  };
  std::vector<Candidate> candidates;
  std::vector<Page> pages;
  // Declared outside the loops so that packages, scopes and parsed trees outlive the objects taken
  // from them. At the end of the test the trees go first, then the scopes, then the packages.
  std::vector<vlo::smart_pointer<opc::Package>> packages;
  std::vector<vlo::smart_pointer<CScope>> scopes;
  std::vector<std::unique_ptr<sbind::Element>> trees;

  for (const fs::path& file : Packages(shared)) {
    if (candidates.size() >= 300) break;
    auto pkg = opc::zip_package(file);
    if (!pkg || !pkg->valid()) continue;
    packages.push_back(pkg);
    vlo::smart_pointer<CScope> scope;
    CScope::Create(scope, run.scope.get(), nullptr, nullptr);
    scopes.push_back(scope);
    std::map<opc::Part*, std::size_t> pageOfMaster;
    std::map<opc::Part*, Theme*> themes;
    for (opc::Part* part : pkg->parts()) {
      if (candidates.size() >= 300) break;
      if (!IsSlide(part->uri().str())) continue;
      // A slide reaches its theme in three steps: layout, master, theme. A missing link in this
      // chain skips the slide.
      opc::Part* master = Related(Related(part, u"/slideLayout"), u"/slideMaster");
      opc::Part* themePart = Related(master, u"/theme");
      if (!master || !themePart) continue;
      auto load = [&](opc::Part* x) {
        std::string bytes = Bytes(x);
        auto stream = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream(bytes, "part"));
        return sbind::sax::load_node_tree(run.io, nullptr, stream.get());
      };
      auto root = load(part);
      if (!root) continue;
      std::vector<const p::C_CT_Shape*> shapes;
      Collect(root.get(), shapes);
      std::vector<const p::C_CT_Shape*> styled;
      for (const p::C_CT_Shape* sp : shapes) {
        const a::C_CT_ShapeStyle* style = sp->get_style();
        const a::C_CT_ShapeProperties* spPr = sp->get_spPr();
        if (!style || !spPr || !(style->get_fillRef() || style->get_lnRef())) continue;
        // A fill or line of the shape's own would hide what the reference gives, so a shape stays
        // in when it has neither. The set then shows the theme's values.
        if (spPr->kind_FillProperties() != 0 || spPr->get_ln()) continue;
        styled.push_back(sp);
      }
      if (styled.empty()) continue;

      // The page: the theme item of the master (shared by the master's slides) and its colour map.
      if (!themes.count(themePart)) {
        // Loaded once per theme part of a package; slides of the same master, and masters with the
        // same theme part, share the item.
        Theme* theme = scope->GetFactory()->CreateThemePart(scope.get(), themePart)->GetTheme();
        theme->Load();
        themes[themePart] = theme;
      }
      if (!pageOfMaster.count(master)) {
        const fs::path t = tmp / ("t" + std::to_string(pages.size()) + ".xml");
        const fs::path m = tmp / ("m" + std::to_string(pages.size()) + ".xml");
        std::ofstream(t, std::ios::binary) << Bytes(themePart);
        std::ofstream(m, std::ios::binary) << Bytes(master);
        pageOfMaster[master] = pages.size();
        pages.push_back({t, m});
      }
      PageContext context;
      context.theme = themes[themePart];
      vlo::smart_pointer<color::AScheme> themeScheme;
      context.theme->GetColorScheme(themeScheme);
      vlo::smart_pointer<color::Mapping> mapping;
      vlo::smart_pointer<color::Manager> manager;
      scope->GetColorManager(manager);
      // The mapping sits over the theme's scheme, and the master's clrMap fills it. A name such as
      // tx1 is then resolved in two steps, as SchemeColour does on the expected side.
      manager->NewMapping(mapping, themeScheme.get());
      auto masterRoot = load(master);
      if (auto* m = sbind::cast<p::C_CT_SlideMaster>(masterRoot.get()); m && m->get_clrMap())
        ColorMapLoad(m->get_clrMap(), mapping.get());
      context.scheme = mapping;

      Group* tree = scope->GetFactory()->CreateRootGroup(scope.get());
      for (const p::C_CT_Shape* sp : styled) {
        if (candidates.size() >= 300) break;
        Shape* shape = tree->AddShape();
        if (sp->get_nvSpPr()) shape->ReadId(sp->get_nvSpPr()->get_cNvPr());
        shape->LoadShapeProperties(sp->get_spPr());
        shape->LoadStyle(sp->get_style());
        AttrSet set = run.NewSet();
        shape->ApplyTo(&context, set);
        Candidate c;
        c.where = file.filename().string() + base::Utf16ToUtf8(part->uri().str()) + " id " +
                  std::to_string(shape->GetId().value_or(-1));
        c.page = pageOfMaster[master];
        // An empty optional records that the style set no fill colour, which the check for index 0
        // needs.
        c.fill = set.Find(pid::kFillColor, false);
        if (auto w = set.Find(pid::kLineWidth, false)) c.width = drawing::prop::BitsFloat(*w);
        const a::C_CT_ShapeStyle* style = sp->get_style();
        if (auto* ref = style->get_fillRef()) {
          c.fillIdx = ref->get_idx();
          for (std::size_t i = 0; i < ref->node_count(); ++i)
            if (const sbind::Element* e = ref->node(i); e && e->type()) {
              // A colour with modifiers leaves refKind empty, so no colour is expected for a
              // placeholder that takes it. The modifiers would change the result, and the test
              // does not compute them.
              if (e->node_count() == 0) {
                c.refKind = std::string(e->local_name());
                if (auto* s = sbind::cast<a::C_CT_SchemeColor>(e)) {
                  if (auto val = s->get_val()) c.refVal = EnumWord(a::C_CT_SchemeColor::kType, "val", *val);
                } else if (auto* rgb = sbind::cast<a::C_CT_SRgbColor>(e)) {
                  if (auto val = rgb->get_val()) {
                    char hex[8];
                    // Six digits with leading zeros, since Hex refuses a shorter text: 0x00FF00
                    // has to become 00FF00 and not FF00.
                    std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(*val) & 0xFFFFFFu);
                    c.refVal = hex;
                  }
                }
              }
              break;
            }
        }
        if (auto* ref = style->get_lnRef()) c.lnIdx = ref->get_idx();
        candidates.push_back(std::move(c));
      }
      trees.push_back(std::move(root));
    }
  }
  ASSERT_GE(candidates.size(), 100u);

  // xmllint reads every theme and colour map once.
  std::string script;
  for (const Page& page : pages) {
    // A page adds two groups, the theme's at 2 * page and the master's at 2 * page + 1.
    script += Load(page.theme) + ThemeQueries();
    script += Load(page.master);
    for (const char* name : kMapNames) script += std::string("xpath string(//p:clrMap/@") + name + ")\n";
  }
  auto groups = Xmllint(script, tmp, pages.front().theme);
  ASSERT_EQ(groups.size(), 2 * pages.size());

  std::size_t colours = 0, widths = 0;
  for (const Candidate& c : candidates) {
    SCOPED_TRACE(c.where);
    auto theme = ReadTheme(groups[2 * c.page]);
    ASSERT_TRUE(theme);
    std::map<std::string, std::string> map;
    ASSERT_EQ(groups[2 * c.page + 1].size(), 12u);
    for (int i = 0; i < 12; ++i) map[kMapNames[i]] = groups[2 * c.page + 1][i];

    if (c.fillIdx && *c.fillIdx == 0) {
      EXPECT_FALSE(c.fill);
    }
    if (c.fillIdx && *c.fillIdx != 0) {
      // The entry the index names, clamped into its list.
      const bool background = *c.fillIdx >= 1000;
      const std::size_t count = background ? theme->bgCount : theme->fillCount;
      std::uint32_t n = background ? *c.fillIdx - 1000 : *c.fillIdx;
      // Index 1 is the first entry, and 1001 the first of the background list. With three entries,
      // 7 clamps to 3 and so to position 2; 1000 gives n = 0 and clamps up to the first. std::max
      // keeps the upper bound at 1 or more for an empty list, as std::clamp needs.
      std::size_t i = std::clamp<std::size_t>(n, 1, std::max<std::size_t>(count, 1)) - 1;
      if (i < kListMax && count > 0) {
        const auto& entry = (background ? theme->bgFills : theme->fills)[i];
        std::optional<std::array<int, 3>> want;
        // Solid fills without modifiers are compared; gradients, pictures and modified colours
        // leave want empty and do not count towards the minimum at the end.
        if (entry[0] == "solidFill" && entry[3] == "0") {
          if (entry[1] == "srgbClr") want = Hex(entry[2]);
          else if (entry[1] == "sysClr") want.reset();
          else if (entry[1] == "schemeClr" && entry[2] == "phClr") {
            // phClr is the placeholder that the reference's own colour replaces, so the expected
            // value comes from the fillRef; a scheme name there still passes through the map.
            if (c.refKind == "srgbClr") want = Hex(c.refVal);
            else if (c.refKind == "schemeClr" && c.refVal != "phClr") want = SchemeColour(*theme, map, c.refVal);
          } else if (entry[1] == "schemeClr") {
            want = SchemeColour(*theme, map, entry[2]);
          }
        }
        if (want) {
          ++colours;
          ASSERT_TRUE(c.fill);
          auto got = FromColorRef(*c.fill);
          ExpectNearColor({got[0] / 255.0, got[1] / 255.0, got[2] / 255.0}, *want);
        }
      }
    }
    if (c.lnIdx && *c.lnIdx == 0) {
      EXPECT_FALSE(c.width);
    }
    if (c.lnIdx && *c.lnIdx != 0 && theme->lineCount > 0) {
      // The index is clamped into the line list in the same way as for fills. Widths are EMU, so
      // 9525 for example is 0.75 points.
      std::size_t i = std::clamp<std::size_t>(*c.lnIdx, 1, theme->lineCount) - 1;
      if (i < kListMax && !theme->lineWidths[i].empty()) {
        ++widths;
        ASSERT_TRUE(c.width);
        EXPECT_NEAR(*c.width, std::stod(theme->lineWidths[i]) / 12700.0, 1e-4);
      }
    }
  }
  EXPECT_GE(colours, 50u);
  EXPECT_GE(widths, 50u);
  std::printf("style references: %zu shapes, %zu fill colours, %zu line widths checked\n", candidates.size(), colours, widths);
}

// --- Shapes with their own fill and line ---------------------------------------------------------

// Queries on an spPr node (the shell's current node), one value each: the shell shortens answers
// of more than a few dozen characters.
const char* kSpPrQueries[] = {
    "string(a:xfrm/a:off/@x)", "string(a:xfrm/a:off/@y)", "string(a:xfrm/a:ext/@cx)", "string(a:xfrm/a:ext/@cy)",
    "string(a:xfrm/@rot)", "string(a:xfrm/@flipH)", "string(a:xfrm/@flipV)", "count(a:ln/a:noFill)",
    "string(a:prstGeom/@prst)", "string(a:ln/@w)", "string(a:ln/a:prstDash/@val)", "string(a:solidFill/a:srgbClr/@val)",
    "count(a:solidFill/a:srgbClr/*[local-name()!='alpha'])", "string(a:solidFill/a:scrgbClr/@r)",
    "string(a:solidFill/a:scrgbClr/@g)", "string(a:solidFill/a:scrgbClr/@b)", "count(a:custGeom)",
    "count(a:prstGeom/a:avLst/a:gd)",
    "concat(a:prstGeom/a:avLst/a:gd[1]/@name,'=',a:prstGeom/a:avLst/a:gd[1]/@fmla)",
    "concat(a:prstGeom/a:avLst/a:gd[2]/@name,'=',a:prstGeom/a:avLst/a:gd[2]/@fmla)",
    "concat(a:prstGeom/a:avLst/a:gd[3]/@name,'=',a:prstGeom/a:avLst/a:gd[3]/@fmla)",
    "concat(a:prstGeom/a:avLst/a:gd[4]/@name,'=',a:prstGeom/a:avLst/a:gd[4]/@fmla)",
};
// Indexes into the answers, in the order of kSpPrQueries. kGuide1 is 18, the first of four guide
// queries, so 18 to 21 are reached as kGuide1 + i; a new query in the middle needs its name here
// at the same place.
enum { kOffX, kOffY, kExtCx, kExtCy, kRot, kFlipH, kFlipV, kLnNoFill, kPrst, kLnW, kDash, kSrgb, kSrgbMods, kScR, kScG,
       kScB, kCustGeom, kGuideCount, kGuide1 };
constexpr std::size_t kQueryCount = std::size(kSpPrQueries);

// A missing attribute is an empty text and reads as false, so an omitted flipH equals one written
// as 0.
bool Flag(const std::string& s) { return s == "1" || s == "true"; }

// A percentage as the binding writes it (1000ths of a percent, or with a percent sign).
double Percent(const std::string& s) {
  // An empty text gives 0; "50%" and "50000" both give 0.5.
  if (s.empty()) return 0;
  if (s.back() == '%') return std::stod(s.substr(0, s.size() - 1)) / 100;
  return std::stod(s) / 100000;
}

TEST_F(ShapeCorpus, ShapesWithTheirOwnFillAndLineComeBack) {
  VL_REQUIRE_SHARED(shared);
  if (!vltest::HaveProgram("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  const fs::path tmp = vltest::TempDir("dml-real-shapes");
  const fs::path xsd = shared / "schemas" / "ecma376-transitional";
  const fs::path wrapper = tmp / "sppr.xsd";
  // spPr is not a global element of dml-main.xsd: the wrapper declares it.
  std::ofstream(wrapper) << "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"" << kA
                         << "\" xmlns=\"" << kA << "\" elementFormDefault=\"qualified\">\n"
                         << "<xsd:include schemaLocation=\"" << (xsd / "dml-main.xsd").string() << "\"/>\n"
                         << "<xsd:element name=\"spPr\" type=\"CT_ShapeProperties\"/>\n</xsd:schema>\n";

  struct Checked {
    std::string where;
    fs::path original;  // the slide part
    std::size_t index;  // of the p:sp among the part's p:sp, from 1
    fs::path written;
    std::string prst;   // the preset and guides the geometry's own export gives
    std::vector<std::string> guides;
  };
  std::vector<Checked> checked;
  std::vector<fs::path> slides;
  std::vector<vlo::smart_pointer<CScope>> scopes;

  for (const fs::path& file : Packages(shared)) {
    auto pkg = opc::zip_package(file);
    if (!pkg || !pkg->valid()) continue;
    vlo::smart_pointer<CScope> scope;
    CScope::Create(scope, run.scope.get(), nullptr, nullptr);
    scopes.push_back(scope);
    AFactory* factory = scope->GetFactory();
    Group* tree = factory->CreateRootGroup(scope.get());
    for (opc::Part* part : pkg->parts()) {
      if (!IsSlide(part->uri().str())) continue;
      std::string bytes = Bytes(part);
      auto stream = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream(bytes, "part"));
      auto root = sbind::sax::load_node_tree(run.io, nullptr, stream.get());
      if (!root) continue;
      std::vector<const p::C_CT_Shape*> shapes;
      Collect(root.get(), shapes);
      fs::path slideFile;
      for (std::size_t k = 0; k < shapes.size(); ++k) {
        const p::C_CT_Shape* sp = shapes[k];
        const a::C_CT_ShapeProperties* spPr = sp->get_spPr();
        // A style reference could supply part of the fill or line, so shapes with a style are left
        // to the other test.
        if (sp->get_style() || !spPr) continue;
        const a::C_CT_SolidColorFillProperties* solid = spPr->get_solidFill();
        const a::C_CT_LineProperties* ln = spPr->get_ln();
        if (!solid || !solid->get_srgbClr() || !ln || !ln->get_w() || !ln->get_prstDash()) continue;
        if (slideFile.empty()) {
          slideFile = tmp / ("s" + std::to_string(slides.size()) + ".xml");
          std::ofstream(slideFile, std::ios::binary) << bytes;
          slides.push_back(slideFile);
        }
        const std::string where = file.filename().string() + base::Utf16ToUtf8(part->uri().str()) + " p:sp " + std::to_string(k + 1);

        // Import: read and apply.
        Shape* in = tree->AddShape();
        if (sp->get_nvSpPr()) in->ReadId(sp->get_nvSpPr()->get_cNvPr());
        in->LoadShapeProperties(spPr);
        AttrSet set = run.NewSet();
        in->ApplyTo(&run.context, set);

        // Export: what the writer does with the editor object's set, frame and shape type.
        Shape* out = tree->AddShape();
        out->SetId(in->GetId().value_or(0));
        out->ExtractFrom(&run.context, set);
        // The frame is carried over from the imported transform and not through the set. A
        // rotation goes in together with the rectangle in one call; without a rotation the
        // rectangle alone is set.
        if (const Transform2D* t = in->GetTransform()) {
          Transform2D* made = out->CreateTransform();
          if (t->GetRotation()) made->SetFrame(t->GetRect().value_or(RectD{}), *t->GetRotation());
          else if (t->GetRect()) made->SetRect(*t->GetRect());
        }
        Checked c{where, slideFile, k + 1, tmp / ("w" + std::to_string(checked.size()) + ".xml"), "", {}};
        if (in->presetGeometry) {
          out->GetPresetGeometry()->ExtractFrom(in->presetGeometry->GetShapeType(), set.get());
          // The geometry's own export of the same preset, through a set of its own.
          PresetGeometry* alone = factory->CreatePresetGeometry(scope.get());
          alone->LoadXml(spPr->get_prstGeom());
          // The expected guides come from a second pass through the geometry alone, with a new
          // set, so the shape's fill, line or frame handling cannot affect them.
          AttrSet values = run.NewSet();
          alone->ApplyTo(values.get());
          PresetGeometry* back = factory->CreatePresetGeometry(scope.get());
          back->ExtractFrom(alone->GetShapeType(), values.get());
          c.prst = base::Utf16ToUtf8(PresetNameOf(back->PresetOrdinal().value_or(1)));
          if (c.prst.empty()) c.prst = "rect";
          for (const AdjustGuide& g : back->Guides())
            c.guides.push_back(base::Utf16ToUtf8(g.GetName()) + "=" + base::Utf16ToUtf8(g.GetFormula()));
        } else if (in->GetCustomGeometry()) {
          // A custom geometry is handed on as it was imported, so for such shapes the test covers
          // its saving but no trip through the set.
          out->customGeometry = in->GetCustomGeometry();
        }
        auto written = out->SaveShapeProperties();
        // The wrapper schema declares spPr as a global element, and the shell later goes to
        // /a:spPr, so the root has to bear that name.
        SetDmlName(written.get(), "spPr");
        std::ofstream(c.written, std::ios::binary) << dmltest::Save(run.io, *written);
        checked.push_back(std::move(c));
      }
    }
  }
  ASSERT_GE(checked.size(), 20u);

  // Every written spPr validates.
  for (std::size_t from = 0; from < checked.size(); from += 200) {
    // Batches of 200 files keep the command line from growing with the corpus. One run reports on
    // its files by name, and the check looks for the line that calls the file valid.
    std::string cmd = "xmllint --noout --schema '" + wrapper.string() + "'";
    for (std::size_t i = from; i < std::min(checked.size(), from + 200); ++i) cmd += " '" + checked[i].written.string() + "'";
    std::string out = RunCommand(cmd + " 2>&1");
    for (std::size_t i = from; i < std::min(checked.size(), from + 200); ++i)
      EXPECT_NE(out.find(checked[i].written.string() + " validates"), std::string::npos)
          << checked[i].where << "\n" << out.substr(0, 2000) << "\n" << std::ifstream(checked[i].written).rdbuf();
  }

  // xmllint reads the original and the written spPr. A slide whose p:sp lie inside
  // mc:AlternateContent is left out: the binding reads one branch of it, xmllint both.
  std::string script;
  for (const Checked& c : checked) {
    script += Load(c.original);
    script += "xpath count(//p:sp[ancestor::*[local-name()='AlternateContent']])\n";
    // The queries are relative to the current node, so cd has to come before them. The original's
    // group has one more answer in front, the AlternateContent count.
    script += "cd (//p:sp)[" + std::to_string(c.index) + "]/p:spPr\n";
    for (const char* q : kSpPrQueries) script += std::string("xpath ") + q + "\n";
    script += Load(c.written) + "cd /a:spPr\n";
    for (const char* q : kSpPrQueries) script += std::string("xpath ") + q + "\n";
  }
  auto groups = Xmllint(script, tmp, checked.front().written);
  ASSERT_EQ(groups.size(), 2 * checked.size());
  std::size_t compared = 0, fills = 0;
  for (std::size_t n = 0; n < checked.size(); ++n) {
    const Checked& c = checked[n];
    SCOPED_TRACE(c.where);
    const auto& o = groups[2 * n];
    const auto& w = groups[2 * n + 1];
    ASSERT_EQ(o.size(), kQueryCount + 1);
    ASSERT_EQ(w.size(), kQueryCount);
    std::string answers;
    for (const auto& x : o) answers += x + "\n";
    for (const auto& x : w) answers += x + "\n";
    std::ifstream writtenFile(c.written);
    answers += std::string(std::istreambuf_iterator<char>(writtenFile), {});
    SCOPED_TRACE(answers);
    if (o[0] != "0") continue;
    ++compared;
    // Skips the AlternateContent count, so the same index reads the original and the written
    // answers.
    const std::string* of = o.data() + 1;
    const std::string* wf = w.data();
    for (int i : {kOffX, kOffY, kExtCx, kExtCy}) {
      if (of[i].empty()) continue;  // no frame in the original
      EXPECT_NEAR(std::stod(wf[i]), std::stod(of[i]), 1) << "off/ext " << i;
    }
    EXPECT_EQ(wf[kRot], of[kRot]) << "rot";
    EXPECT_EQ(Flag(wf[kFlipH]), Flag(of[kFlipH])) << "flipH";
    EXPECT_EQ(Flag(wf[kFlipV]), Flag(of[kFlipV])) << "flipV";
    // The preset is compared with the geometry's own export and not with the original text. Up to
    // four guides are compared by name and formula, and their total number is checked too.
    if (!c.prst.empty()) {
      EXPECT_EQ(wf[kPrst], c.prst);
      EXPECT_EQ(wf[kGuideCount], std::to_string(c.guides.size()));
      for (std::size_t i = 0; i < c.guides.size() && i < 4; ++i) EXPECT_EQ(wf[kGuide1 + i], c.guides[i]);
    } else {
      EXPECT_EQ(wf[kCustGeom], of[kCustGeom]) << "custGeom";
    }
    if (of[kLnNoFill] != "0") {
      // A line switched off is written as a:noFill alone.
      EXPECT_EQ(wf[kLnNoFill], "1") << "ln noFill";
    } else {
      EXPECT_EQ(wf[kLnW], of[kLnW]) << "ln w";
      EXPECT_EQ(wf[kDash], of[kDash]) << "prstDash";
    }
    // alpha does not alter red, green and blue, so a colour with alpha alone is still compared.
    if (of[kSrgbMods] == "0") {
      ++fills;
      auto want = Hex(of[kSrgb]);
      ASSERT_TRUE(want);
      auto srgb = [](const std::string& v) {
        // The written colour is linear light and the original is sRGB text, so a power of 1 / 2.2
        // goes in between: 21764 is 0.21764 and gives 0.5, within one step of 0x80 (0.502). Zero
        // and below skip the power and give 0.
        const double lin = Percent(v);
        return lin > 0 ? std::pow(lin, 1 / 2.2) : 0.0;
      };
      ExpectNearColor({srgb(wf[kScR]), srgb(wf[kScG]), srgb(wf[kScB])}, *want);
    }
  }
  EXPECT_GE(compared, 20u);
  std::printf("real shapes: %zu written, %zu compared, %zu fills compared\n", checked.size(), compared, fills);
}

}  // namespace
