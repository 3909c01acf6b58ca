// The shape-type catalogue as data: its invariants, its quirks, and its texts checked against
// independent copies (definitions PowerPoint wrote into the corpus, values read off by hand).
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>

#include "platform/drawing/vml/VmlShapeTypes.h"
#include "tests/support/TestPaths.h"

namespace drawing::vml {
namespace {

// The expected catalogue is written out here apart from the records under test, so a shape dropped
// from or added to the table shows up as a difference. 47 numbers are listed singly and the five
// ranges, both ends included, add 24 + 7 + 6 + 30 + 14 = 81, which makes 128.
std::set<int> CatalogueNumbers() {
  std::set<int> s = {4, 5, 6, 7, 9, 10, 11, 56, 16, 21, 22, 23, 57, 65, 73, 84, 96, 183, 184, 85, 86, 87,
                     88, 185, 186, 13, 66, 67, 68, 69, 70, 102, 103, 104, 105, 15, 71, 72, 75, 92, 93, 94, 97,
                     98, 176, 177, 202};
  for (int n = 32; n <= 55; ++n) s.insert(n);
  for (int n = 58; n <= 64; ++n) s.insert(n);
  for (int n = 77; n <= 82; ++n) s.insert(n);
  for (int n = 106; n <= 135; ++n) s.insert(n);
  for (int n = 187; n <= 200; ++n) s.insert(n);
  return s;
}

// The marker keeps a missing attribute apart from one that is present but empty, such as the
// handle attribute "switch" of shape 193, and it reads clearly in a failure message.
std::string Attr(std::span<const Attribute> a, std::string_view name) {
  auto v = FindAttribute(a, name);
  return v ? std::string(*v) : std::string("<absent>");
}

// The position in the result is the number that @n refers to, so order matters and an item without
// an eqn still takes up its slot. A record with no v:formulas child gives an empty list.
std::vector<std::string> Formulas(const ShapeTypeRecord& r) {
  std::vector<std::string> out;
  if (const Child* f = FindChild(r, "v:formulas"))
    for (const auto& it : f->items) out.push_back(Attr(it.attributes, "eqn"));
  return out;
}

// Counts fields rather than separators: "-8280,24300,-1800,4050" has three commas and gives 4. An
// empty field between two separators still counts, while an empty list gives 0 instead of 1.
std::size_t Count(std::string_view list, char sep) {
  return list.empty() ? 0 : 1 + std::count(list.begin(), list.end(), sep);
}

// Every @n and #n in a text.
void References(std::string_view text, std::vector<int>& formulas, std::vector<int>& adjusts) {
  // Static, so the pattern is compiled once and not again for each text of each record.
  static const std::regex ref("([@#])([0-9]+)");
  // The regex iterators point into this string, so it must be a named copy that outlives the loop.
  std::string s(text);
  // References may stand back to back: "m@0@1l@2@3nfem" yields formulas 0, 1, 2 and 3. Results are
  // appended and the vectors are not cleared, so a caller can gather several texts into one list.
  for (auto it = std::sregex_iterator(s.begin(), s.end(), ref); it != std::sregex_iterator(); ++it) {
    ((*it)[1] == "@" ? formulas : adjusts).push_back(std::stoi((*it)[2]));
  }
}

TEST(VmlShapeTypes, DispatchSetIsTheCatalogue) {
  const auto want = CatalogueNumbers();
  // Guards the expected set itself: a number entered twice would vanish silently in the set and
  // leave it smaller than 128.
  ASSERT_EQ(want.size(), 128u);
  std::vector<int> numbers;
  for (const auto& r : ShapeTypeRecords()) numbers.push_back(r.number);
  EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
  EXPECT_EQ(std::set<int>(numbers.begin(), numbers.end()), want);
  // Neither the sort check nor the set comparison notices a record that appears twice; the plain
  // count does.
  EXPECT_EQ(numbers.size(), 128u);
  // The sweep runs past both ends of the catalogue, 4 and 202, and through its gaps such as 8, 12
  // and 201, so the lookup must refuse absent numbers as well as find present ones.
  for (int n = -5; n <= 210; ++n) {
    const ShapeTypeRecord* r = FindShapeTypeRecord(n);
    EXPECT_EQ(r != nullptr, want.count(n) == 1) << n;
    if (r) {
      EXPECT_EQ(r->number, n);
    }
  }
  // The two extremes cover a lookup that does arithmetic on the number or uses it as an index.
  EXPECT_EQ(FindShapeTypeRecord(INT32_MIN), nullptr);
  EXPECT_EQ(FindShapeTypeRecord(INT32_MAX), nullptr);
}

TEST(VmlShapeTypes, EveryRecordKeepsTheInvariants) {
  // Formula counts the catalogue states for its members (others have none, or are checked below).
  const std::map<int, std::size_t> stated = {
      {5, 3},    {7, 13},   {9, 6},    {10, 10},  {11, 10},  {13, 7},   {15, 2},   {16, 7},   {21, 10},
      {22, 3},   {23, 6},   {41, 4},   {42, 6},   {43, 8},   {44, 4},   {45, 6},   {46, 8},   {47, 4},
      {48, 6},   {49, 8},   {50, 4},   {51, 6},   {52, 8},   {53, 23},  {54, 30},  {55, 3},   {57, 17},
      {58, 10},  {59, 16},  {60, 28},  {61, 36},  {62, 36},  {63, 23},  {64, 39},  {65, 14},  {66, 5},
      {67, 7},   {68, 5},   {69, 7},   {70, 7},   {75, 12},  {77, 8},   {78, 7},   {79, 8},   {80, 7},
      {81, 10},  {82, 10},  {84, 9},   {85, 4},   {86, 4},   {87, 12},  {88, 12},  {92, 22},  {93, 7},
      {94, 7},   {96, 4},   {97, 15},  {98, 15},  {102, 49}, {103, 45}, {104, 45}, {105, 49}, {106, 40},
      {107, 48}, {108, 44}, {176, 10}, {183, 21}, {184, 17}, {185, 10}, {186, 15}, {187, 4},  {188, 52},
      {189, 9},  {190, 50}, {191, 62}, {192, 57}, {193, 18}, {194, 18}, {195, 25}, {196, 25}, {197, 40},
      {198, 22}, {199, 39}, {200, 71}};
  // A child's place in this list is its rank in the order check below; a name that is not listed
  // fails the test.
  const std::vector<std::string> childOrder = {"v:stroke", "v:formulas", "v:path", "v:handles",
                                               "o:callout", "o:lock",     "o:complex"};
  for (const auto& r : ShapeTypeRecords()) {
    SCOPED_TRACE(r.number);
    const std::string n = std::to_string(r.number);
    // Must be an ASSERT because the next lines index the first three attributes. The fourth is the
    // least there can be, since each record also needs a path.
    ASSERT_GE(r.attributes.size(), 4u);
    EXPECT_EQ(r.attributes[0].name, "id");
    EXPECT_EQ(r.attributes[0].value, "_x0000_t" + n);
    EXPECT_EQ(r.attributes[1].name, "coordsize");
    EXPECT_EQ(r.attributes[1].value, "21600,21600");
    EXPECT_EQ(r.attributes[2].name, "o:spt");
    EXPECT_EQ(r.attributes[2].value, n);
    EXPECT_NE(Attr(r.attributes, "path"), "<absent>");

    // Children: each kind at most once, in creation order; v:path always, with a connection type.
    std::size_t last = 0;
    // Positions start at 1 so that 0 can mean "nothing seen yet". The strict comparison catches
    // both faults at once: after v:path (3), a second v:path gives 3 > 3 and a late v:formulas
    // gives 2 > 3, and both fail.
    for (const auto& c : r.children) {
      auto at = std::find(childOrder.begin(), childOrder.end(), std::string(c.name));
      ASSERT_NE(at, childOrder.end()) << c.name;
      std::size_t pos = static_cast<std::size_t>(at - childOrder.begin()) + 1;
      EXPECT_GT(pos, last) << c.name;
      last = pos;
    }
    const Child* path = FindChild(r, "v:path");
    // Fatal, because the path child is dereferenced from here on.
    ASSERT_NE(path, nullptr);
    const std::string ct = Attr(path->attributes, "o:connecttype");
    EXPECT_TRUE(ct == "none" || ct == "rect" || ct == "custom") << ct;

    // adj exactly with formulas (the picture frame's formulas read only rendering values); handles
    // with adj (176 keeps an adjust value without one).
    const bool hasAdj = FindAttribute(r.attributes, "adj").has_value();
    // Each side is a yes or no, so the check works in both directions: an adj without formulas
    // fails, and so do formulas without an adj. For 75 the left side is true whatever its adj, so
    // it must have formulas.
    EXPECT_EQ(hasAdj || r.number == 75, FindChild(r, "v:formulas") != nullptr);
    // For 176 the left side is false, so that record must not have a v:handles child at all.
    EXPECT_EQ(hasAdj && r.number != 176, FindChild(r, "v:handles") != nullptr);
    if (const Child* s = FindChild(r, "v:stroke")) {
      ASSERT_EQ(s->attributes.size(), 1u);
      EXPECT_EQ(s->attributes[0].name, "joinstyle");
      EXPECT_EQ(s->attributes[0].value, "miter");
    }
    EXPECT_EQ(FindChild(r, "o:callout") != nullptr, r.number >= 41 && r.number <= 52);
    EXPECT_EQ(FindChild(r, "o:lock") != nullptr, r.number == 75);

    // Connection sites only for custom, one angle per site where angles are given.
    auto locs = FindAttribute(path->attributes, "o:connectlocs");
    auto angles = FindAttribute(path->attributes, "o:connectangles");
    // Sites are required for "custom" and forbidden for "none" and "rect".
    EXPECT_EQ(locs.has_value(), ct == "custom");
    if (angles) {
      ASSERT_TRUE(locs.has_value());
      // The separators differ because a site is itself an x,y pair. Shape 132 has the five angles
      // "270,270,180,90,0" and five sites divided by semicolons.
      EXPECT_EQ(Count(*angles, ','), Count(*locs, ';'));
    }

    // Counts as stated, and every reference in range (formulas refer only to earlier ones).
    const auto formulas = Formulas(r);
    auto it = stated.find(r.number);
    // A record that is not in the table must have no formulas, so a new shape with formulas needs
    // an entry there too.
    EXPECT_EQ(formulas.size(), it == stated.end() ? 0u : it->second);
    // The number of adjust values bounds the #n references: shape 44 has four, so #0 to #3 are
    // valid. With no adj the bound is 0 and any #n fails.
    const std::size_t adjCount = hasAdj ? Count(Attr(r.attributes, "adj"), ',') : 0;
    std::vector<int> f, a;
    for (std::size_t i = 0; i < formulas.size(); ++i) {
      // A fresh list for each formula, because its @n are held against its own index; the #n go
      // into the shared list and are checked once at the end.
      std::vector<int> fi;
      References(formulas[i], fi, a);
      // Strictly less, so a formula can refer neither to itself nor forward, and one pass from
      // first to last can evaluate them all. In shape 187 formula 3 uses @1, which is fine, while
      // formula 0 may use no @n.
      for (int k : fi) EXPECT_LT(static_cast<std::size_t>(k), i) << formulas[i];
    }
    // Paths, text rectangles, connection sites and handles are read after the formulas, so they
    // may use any of them; their @n are gathered in f and checked against the total.
    References(Attr(r.attributes, "path"), f, a);
    for (const auto& attr : path->attributes) References(attr.value, f, a);
    if (const Child* h = FindChild(r, "v:handles"))
      for (const auto& item : h->items)
        for (const auto& attr : item.attributes) References(attr.value, f, a);
    for (int k : f) EXPECT_LT(static_cast<std::size_t>(k), formulas.size());
    for (int k : a) EXPECT_LT(static_cast<std::size_t>(k), adjCount);
  }
}

// Texts that look like mistakes but are the catalogue's own, and stay as they are.
TEST(VmlShapeTypes, KeepsTheCatalogueQuirks) {
  // Dereferences both lookups directly, so n must be a catalogue number whose record has a v:path.
  auto pathAttr = [](int n, std::string_view name) {
    return Attr(FindChild(*FindShapeTypeRecord(n), "v:path")->attributes, name);
  };
  EXPECT_EQ(pathAttr(118, "textboxrect"), "0,4291,21600,21600");  // path edge at 4292
  EXPECT_EQ(pathAttr(121, "textboxrect"), "0,4321,21600,21600");  // cut corner reaches 4338
  // Only the agreement of the two shapes is checked here, not the rectangle itself.
  EXPECT_EQ(pathAttr(111, "textboxrect"), pathAttr(119, "textboxrect"));
  EXPECT_EQ(Attr(FindShapeTypeRecord(58)->attributes, "adj"), "2538");
  EXPECT_EQ(Attr(FindShapeTypeRecord(176)->attributes, "adj"), "2700");
  // Index 40 is the 41st of this shape's 52 formulas. Both branches name @8, so the result is @8
  // whatever @7 is.
  EXPECT_EQ(Formulas(*FindShapeTypeRecord(188))[40], "if @7 @8 @8");
  // The eight one- and three-segment line callouts carry the callout type "edit"; 42, 45, 48, 51 none.
  for (int n = 41; n <= 52; ++n) {
    // Twelve callouts less these four leaves eight with a type. For the four the attribute must be
    // missing, not merely empty.
    const bool typed = n != 42 && n != 45 && n != 48 && n != 51;
    EXPECT_EQ(Attr(FindChild(*FindShapeTypeRecord(n), "o:callout")->attributes, "type"), typed ? "edit" : "<absent>")
        << n;
  }
}

// Pairs in vectors rather than maps, so the order of attributes is part of what is compared. A
// child lists only its own attributes; the items inside v:formulas and v:handles have their own
// fields.
struct Expected {
  std::vector<std::pair<std::string, std::string>> shapetype;
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> children;
  std::vector<std::string> formulas;
  std::vector<std::vector<std::pair<std::string, std::string>>> handles;
};

void ExpectRecord(int number, const Expected& e) {
  SCOPED_TRACE(number);
  const ShapeTypeRecord* r = FindShapeTypeRecord(number);
  // A fatal failure leaves only this helper, so the calls after it in the test still run.
  ASSERT_NE(r, nullptr);
  std::vector<std::pair<std::string, std::string>> attrs;
  for (const auto& a : r->attributes) attrs.emplace_back(a.name, a.value);
  EXPECT_EQ(attrs, e.shapetype);
  // Fatal, because the loop indexes the record's children by the expected count.
  ASSERT_EQ(r->children.size(), e.children.size());
  for (std::size_t i = 0; i < e.children.size(); ++i) {
    EXPECT_EQ(r->children[i].name, e.children[i].first);
    std::vector<std::pair<std::string, std::string>> ca;
    for (const auto& a : r->children[i].attributes) ca.emplace_back(a.name, a.value);
    EXPECT_EQ(ca, e.children[i].second) << e.children[i].first;
  }
  // A missing v:formulas and an empty one look alike here; the comparison of children above tells
  // them apart.
  EXPECT_EQ(Formulas(*r), e.formulas);
  std::vector<std::vector<std::pair<std::string, std::string>>> hs;
  if (const Child* h = FindChild(*r, "v:handles"))
    for (const auto& item : h->items) {
      hs.emplace_back();
      for (const auto& a : item.attributes) hs.back().emplace_back(a.name, a.value);
    }
  EXPECT_EQ(hs, e.handles);
}

// Values read off the catalogue's text by hand, one member of each family.
TEST(VmlShapeTypes, MatchesHandCopiedMembers) {
  // Shared by the records below that have a stroke child. The star shows how formulas feed a path:
  // with adj 8100, @0 = 10800 + 0 - 8100 = 2700, @1 = 2700 * 23170 / 32768, about 1909, @2 = 1909
  // + 10800 = 12709 and @3 = 10800 - 1909 = 8891. The inner corners and the text rectangle use @2
  // and @3.
  const std::pair<std::string, std::string> miter{"joinstyle", "miter"};
  // A connector.
  ExpectRecord(34, {{{"id", "_x0000_t34"}, {"coordsize", "21600,21600"}, {"o:spt", "34"}, {"path", "m,l21600,21600e"}},
                    {{"v:stroke", {miter}},
                     {"v:path", {{"gradientshapeok", "t"}, {"fillok", "f"}, {"arrowok", "t"}, {"o:connecttype", "none"}}}},
                    {},
                    {}});
  // A flowchart shape with connection angles and no stroke child.
  ExpectRecord(132, {{{"id", "_x0000_t132"}, {"coordsize", "21600,21600"}, {"o:spt", "132"},
                      {"path", "m10800,qx,3391l,18209qy10800,21600,21600,18209l21600,3391qy10800,xem,3391nfqy10800,6782,21600,3391e"}},
                     {{"v:path", {{"textboxrect", "0,6782,21600,18209"}, {"gradientshapeok", "t"}, {"o:connecttype", "custom"},
                                  {"o:connectlocs", "10800,6782;10800,0;0,10800;10800,21600;21600,10800"},
                                  {"o:connectangles", "270,270,180,90,0"}, {"o:extrusionok", "f"}}}},
                     {},
                     {}});
  // A line callout with its o:callout.
  ExpectRecord(44, {{{"id", "_x0000_t44"}, {"coordsize", "21600,21600"}, {"o:spt", "44"}, {"adj", "-8280,24300,-1800,4050"},
                     {"path", "m@0@1l@2@3nfem@2,l@2,21600nfem,l21600,r,21600l,21600nsxe"}},
                    {{"v:stroke", {miter}},
                     {"v:formulas", {}},
                     {"v:path", {{"gradientshapeok", "t"}, {"o:connecttype", "custom"},
                                 {"o:connectlocs", "@0,@1;10800,0;10800,21600;0,10800;21600,10800"}, {"o:extrusionok", "f"}}},
                     {"v:handles", {}},
                     {"o:callout", {{"v:ext", "edit"}, {"on", "t"}, {"type", "edit"}, {"accentbar", "t"}, {"textborder", "f"}}}},
                    {"val #0", "val #1", "val #2", "val #3"},
                    {{{"position", "#0,#1"}}, {{"position", "#2,#3"}}}});
  // A star.
  ExpectRecord(187, {{{"id", "_x0000_t187"}, {"coordsize", "21600,21600"}, {"o:spt", "187"}, {"adj", "8100"},
                      {"path", "m21600,10800l@2@3,10800,0@3@3,,10800@3@2,10800,21600@2@2xe"}},
                     {{"v:stroke", {miter}},
                      {"v:formulas", {}},
                      {"v:path", {{"textboxrect", "@3,@3,@2,@2"}, {"gradientshapeok", "t"}, {"o:connecttype", "rect"}}},
                      {"v:handles", {}}},
                     {"sum 10800 0 #0", "prod @0 23170 32768", "sum @1 10800 0", "sum 10800 0 @1"},
                     {{{"position", "#0,center"}, {"xrange", "0,10800"}}}});
  // An action button: the frame's formulas, then the icon's.
  ExpectRecord(193, {{{"id", "_x0000_t193"}, {"coordsize", "21600,21600"}, {"o:spt", "193"}, {"adj", "1350"},
                      {"path", "m,l,21600r21600,l21600,xem@0@0nfl@0@2@1@2@1@0xem,nfl@0@0em,21600nfl@0@2em21600,21600nfl@1@2em21600,nfl@1@0em@11@9nfl@12@4@11@10xe"}},
                     {{"v:stroke", {miter}},
                      {"v:formulas", {}},
                      {"v:path", {{"limo", "10800,10800"}, {"textboxrect", "@0,@0,@1,@2"}, {"o:connecttype", "custom"},
                                  {"o:connectlocs", "0,@4;@0,@4;@3,21600;@3,@2;21600,@4;@1,@4;@3,0;@3,@0"}, {"o:extrusionok", "f"}}},
                      {"v:handles", {}},
                      {"o:complex", {{"v:ext", "view"}}}},
                     {"val #0", "sum width 0 #0", "sum height 0 #0", "prod width 1 2", "prod height 1 2", "prod #0 1 2",
                      "prod #0 3 2", "sum @1 @5 0", "sum @2 @5 0", "sum @0 @4 8100", "sum @2 8100 @4", "sum @0 @3 8100",
                      "sum @1 8100 @3", "sum @4 @5 0", "sum @9 @5 0", "sum @10 @5 0", "sum @11 @5 0", "sum @12 @5 0"},
                     {{{"position", "#0,topLeft"}, {"switch", ""}, {"xrange", "0,5400"}}}});
}

using vltest::RunCommand;

// A map, unlike the ordered pairs above, because attribute order has no meaning in XML and a file
// may write it differently.
std::map<std::string, std::string> AttrMap(const pugi::xml_node& n) {
  std::map<std::string, std::string> m;
  for (auto a : n.attributes()) m[a.name()] = a.value();
  return m;
}

// Brings the catalogue's attributes into the same form as the parsed ones, so the two compare
// directly.
std::map<std::string, std::string> AttrMap(std::span<const Attribute> attrs) {
  std::map<std::string, std::string> m;
  for (const auto& a : attrs) m[std::string(a.name)] = std::string(a.value);
  return m;
}

// The picture frame definition, attribute by attribute, against every copy PowerPoint wrote.
TEST(VmlShapeTypes, PictureFrameEqualsPowerPointsCopies) {
  VL_REQUIRE_SHARED(shared);
  // A .pptx is a zip package and the parts are read with this program, so without it the test is
  // skipped, not failed.
  if (!vltest::HaveProgram("unzip")) GTEST_SKIP() << "unzip is not installed";
  const ShapeTypeRecord& r = *FindShapeTypeRecord(75);
  int compared = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(shared / "corpus")) {
    if (entry.path().extension() != ".pptx") continue;
    // Quoted for the shell, so that a path with spaces stays one argument.
    const std::string file = "'" + entry.path().string() + "'";
    // -Z1 prints bare entry names, one to a line, which is what the getline loop below expects.
    std::string list = RunCommand("unzip -Z1 " + file + " 2>/dev/null");
    std::istringstream lines(list);
    for (std::string part; std::getline(lines, part);) {
      // The whole name must match and [^/] admits no subfolder: "ppt/drawings/a.vml" passes,
      // "ppt/drawings/_rels/a.vml.rels" does not.
      if (!std::regex_match(part, std::regex("ppt/drawings/[^/]*\\.vml"))) continue;
      std::string xml = RunCommand("unzip -p " + file + " '" + part + "'");
      pugi::xml_document doc;
      // A part that does not parse is passed over and not counted as compared.
      if (!doc.load_string(xml.c_str())) continue;
      // local-name() finds the element whatever its namespace prefix. One drawing may hold several
      // definitions, and each is compared.
      for (auto st : doc.select_nodes("//*[local-name()='shapetype'][@id='_x0000_t75']")) {
        SCOPED_TRACE(entry.path().filename().string() + " " + part);
        pugi::xml_node n = st.node();
        EXPECT_EQ(AttrMap(n), AttrMap(r.attributes));
        std::vector<pugi::xml_node> kids;
        // Leaves out text and comment nodes, so that the indexes line up with the record's
        // children.
        for (auto k : n.children())
          if (k.type() == pugi::node_element) kids.push_back(k);
        // Fatal, because both lists are indexed together below; it ends the whole test, with the
        // remaining files unread.
        ASSERT_EQ(kids.size(), r.children.size());
        for (std::size_t i = 0; i < kids.size(); ++i) {
          EXPECT_EQ(std::string(kids[i].name()), r.children[i].name);
          EXPECT_EQ(AttrMap(kids[i]), AttrMap(r.children[i].attributes));
          // Items stay in document order, since formulas are referred to by position; only the
          // attributes within an item are compared without regard to order.
          std::vector<std::map<std::string, std::string>> theirs, ours;
          for (auto item : kids[i].children())
            if (item.type() == pugi::node_element) theirs.push_back(AttrMap(item));
          for (const auto& item : r.children[i].items) ours.push_back(AttrMap(item.attributes));
          EXPECT_EQ(theirs, ours);
        }
        ++compared;
      }
    }
  }
  // Without this the test would pass on a corpus where nothing was found to compare.
  EXPECT_GT(compared, 0) << "no picture frame definition in the corpus";
}

}  // namespace
}  // namespace drawing::vml
