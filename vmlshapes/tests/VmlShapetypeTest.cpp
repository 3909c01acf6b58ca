// The shape-type writer against the records it walks, the schema and values read off by hand; the
// dispatch over every number; the reference map with malformed references.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <climits>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <vector>

#include "platform/base/Utf.h"
#include "platform/xml/generated/msox_vmlo.h"
#include "platform/xml/tests/XmlTestUtil.h"
#include "tests/support/TestPaths.h"
#include "vmlshapes/VmlShapetypeBuilder.h"
#include "vmlshapes/VmlShapetypeIds.h"

namespace {

using drawing::vml::Attribute;
using drawing::vml::ShapeTypeRecord;
namespace v = msox::vml;
namespace o = msox::office;

using AttrMap = std::map<std::string, std::string>;

// Comparing through maps makes the checks blind to attribute order. emplace keeps the first value
// if a name occurs twice.
AttrMap MapOf(std::span<const Attribute> attributes) {
  AttrMap m;
  for (const auto& a : attributes) m.emplace(a.name, a.value);
  return m;
}
// Namespace declarations are dropped because the writer puts them in the XML while the records do
// not list them as attributes.
AttrMap MapOf(pugi::xml_node n) {
  AttrMap m;
  for (auto a : n.attributes())
    if (std::string_view(a.name()).substr(0, 5) != "xmlns") m.emplace(a.name(), a.value());
  return m;
}
// Skips text and comment nodes, so an index into the result lines up with an index into a record's
// children or items.
std::vector<pugi::xml_node> Elements(pugi::xml_node n) {
  std::vector<pugi::xml_node> out;
  for (auto c : n.children())
    if (c.type() == pugi::node_element) out.push_back(c);
  return out;
}

// The catalogue's numbers as its documentation lists them, independent of the records.
std::set<int> CatalogueNumbers() {
  std::set<int> s;
  // Both ends are included: range(4, 7) adds 4, 5, 6 and 7.
  auto range = [&](int a, int b) {
    for (int i = a; i <= b; ++i) s.insert(i);
  };
  // The ranges and single numbers add up to 128. From 4 to 202 there are 199 numbers, which leaves
  // 71 gaps, 8, 12 and 14 among them.
  range(4, 7), range(9, 11), s.insert(13), range(15, 16), range(21, 23), range(32, 73), s.insert(75);
  range(77, 82), range(84, 88), range(92, 94), range(96, 98), range(102, 135), range(176, 177);
  range(183, 200), s.insert(202);
  return s;
}

// A number without a definition gives an empty string. pugixml does not accept that as a document,
// so the load_string assertions stop on it.
std::string Written(const xmltest::Scope& scope, int number) {
  auto e = dgxio::CreateVmlShapetype(*scope.p, number);
  return e ? xmltest::Save(scope, *e) : std::string();
}

// Every record written and read back: the element's attributes, its children in creation order with
// their attributes, and the list items in order, nothing more and nothing less.
TEST(VmlShapetypeWriter, WritesEveryRecordAsItStands) {
  xmltest::Scope scope;
  for (const ShapeTypeRecord& r : drawing::vml::ShapeTypeRecords()) {
    SCOPED_TRACE(r.number);
    std::string xml = Written(scope, r.number);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str())) << xml;
    pugi::xml_node root = doc.document_element();
    EXPECT_STREQ(root.name(), "v:shapetype");
    EXPECT_EQ(MapOf(root), MapOf(r.attributes));
    auto kids = Elements(root);
    // Must be an assertion, not an expectation: the loop uses the same index for kids and
    // r.children, and a surplus element would read past the record.
    ASSERT_EQ(kids.size(), r.children.size()) << xml;
    for (std::size_t i = 0; i < kids.size(); ++i) {
      const auto& want = r.children[i];
      EXPECT_EQ(kids[i].name(), want.name);
      EXPECT_EQ(MapOf(kids[i]), MapOf(want.attributes));
      auto items = Elements(kids[i]);
      // Also covers children without items, which must then have no element below them.
      ASSERT_EQ(items.size(), want.items.size()) << want.name;
      for (std::size_t k = 0; k < items.size(); ++k) {
        EXPECT_EQ(items[k].name(), want.itemName);
        EXPECT_EQ(MapOf(items[k]), MapOf(want.items[k].attributes)) << want.name << " item " << k;
      }
    }
  }
}

// Values read off the definitions by hand: false booleans and the blank switch are written, not left
// out; o:spt is the whole number; attributes a definition does not list are absent.
TEST(VmlShapetypeWriter, WritesTheValueFormsOfTheSchema) {
  // Each row names one element by XPath and one of its attributes. A row with null text differs
  // from one with "": shape 62 must have no switch at all, shape 189 a blank one.
  struct Case {
    int number;
    const char* xpath;
    const char* attribute;
    const char* text;  // null: must be absent
  } cases[] = {
      {15, "/v:shapetype", "o:spt", "15"},
      {75, "/v:shapetype", "filled", "f"},
      {75, "/v:shapetype", "stroked", "f"},
      {75, "/v:shapetype", "o:preferrelative", "t"},
      {75, "/v:shapetype/o:lock", "v:ext", "edit"},
      {75, "/v:shapetype", "adj", nullptr},
      {32, "/v:shapetype/v:path", "fillok", "f"},
      {32, "/v:shapetype/v:path", "o:connecttype", "none"},
      {40, "/v:shapetype", "path", "m,l21600,21600e"},
      {189, "/v:shapetype/v:handles/v:h", "switch", ""},
      {189, "/v:shapetype/v:path", "o:extrusionok", "f"},
      {189, "/v:shapetype/o:complex", "v:ext", "view"},
      {62, "/v:shapetype/v:handles/v:h", "switch", nullptr},
      {41, "/v:shapetype/o:callout", "type", "edit"},
      {41, "/v:shapetype/o:callout", "on", "t"},
      {15, "/v:shapetype", "path", "m@0,l,,,21600@0,21600,21600,10800xe"},
      {202, "/v:shapetype/v:path", "o:extrusionok", nullptr},
  };
  xmltest::Scope scope;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.number) + " " + c.xpath + "/@" + c.attribute);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(Written(scope, c.number).c_str()));
    // select_node gives the first match in document order, so for a shape with several v:h
    // elements the row speaks of the first.
    pugi::xml_node n = doc.select_node(c.xpath).node();
    // Without this, a row expecting an absent attribute would also pass when the whole element is
    // missing.
    ASSERT_TRUE(n);
    pugi::xml_attribute a = n.attribute(c.attribute);
    if (!c.text) {
      EXPECT_FALSE(a);
    } else {
      // pugixml returns "" as the value of a missing attribute, so presence has to be checked
      // first or the blank switch row would pass without being written.
      ASSERT_TRUE(a);
      EXPECT_STREQ(a.value(), c.text);
    }
  }

  // The typed faces read the same values back.
  auto e = dgxio::CreateVmlShapetype(*scope.p, 189);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->get_spt(), 189.0);
  ASSERT_EQ(e->count_handles(), 1u);
  // Enumeration values are the word's index plus one, as Set stores them: 5 is the word at index 4
  // of its list, and the joinstyle 3 below is the word at index 2.
  EXPECT_EQ(e->item_handles(0)->item_h(0)->get_switch_(), 5);  // the blank member of ST_TrueFalseBlank
  ASSERT_EQ(e->count_stroke(), 1u);
  EXPECT_EQ(e->item_stroke(0)->get_joinstyle(), 3);  // miter
  EXPECT_EQ(e->item_path(0)->get_connecttype(), 4);  // custom
  // Asserted first because the next line dereferences the result.
  ASSERT_TRUE(e->get_complex());
  EXPECT_EQ(e->get_complex()->get_ext(), 1);  // view
}

TEST(VmlShapetypeDispatch, BuildsExactlyTheCatalogue) {
  xmltest::Scope scope;
  std::set<int> built;
  // The extremes of int check that the look-up copes with numbers far outside the catalogue; the
  // loop below then covers both edges, 4 and 202, with a margin on each side.
  std::vector<int> numbers = {INT_MIN, -1, INT_MAX};
  for (int n = -5; n <= 300; ++n) numbers.push_back(n);
  for (int n : numbers) {
    auto e = dgxio::CreateVmlShapetype(*scope.p, n);
    // A null is not a failure here. A wrongly missing number shows up in the final set comparison,
    // just as a wrongly built one does.
    if (!e) continue;
    built.insert(n);
    // The id has no leading '#'; the keys of the reference map do.
    EXPECT_EQ(e->get_id(), u"_x0000_t" + base::Utf8ToUtf16(std::to_string(n)));
    EXPECT_EQ(e->get_spt(), static_cast<double>(n));
    EXPECT_EQ(e->local_name(), "shapetype");
    EXPECT_EQ(e->ns(), sbind::ns::vml);
  }
  EXPECT_EQ(built, CatalogueNumbers());

  // Each call builds a new, equal element that is the caller's to place.
  auto a = dgxio::CreateVmlShapetype(*scope.p, 5);
  auto b = dgxio::CreateVmlShapetype(*scope.p, 5);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(xmltest::CanonOf(xmltest::Save(scope, *a)), xmltest::CanonOf(xmltest::Save(scope, *b)));
  v::C_CT_Group group;
  // The move hands the element to the group, so a must not be used after this line.
  group.append_shapetype(std::move(a));
  EXPECT_EQ(group.count_shapetype(), 1u);
}

// A record the schema refuses stops the build with the binding's exception; the partly built
// element is freed (the sanitizer build sees a leak otherwise).
TEST(VmlShapetypeWriter, RefusesValuesTheSchemaDoesNotAllow) {
  const Attribute id[] = {{"id", "_x0000_t999"}};
  // The valid id comes first, so the element already holds an attribute when "colour" is refused.
  const Attribute unknownAttribute[] = {{"id", "_x0000_t999"}, {"colour", "red"}};
  const Attribute unknownPrefix[] = {{"q:spt", "4"}};
  const Attribute badNumber[] = {{"o:spt", "four"}};
  const Attribute badBool[] = {{"gradientshapeok", "yes"}};
  // Differs from the accepted word "custom" only in its capital, which shows that enumeration
  // words are matched case-sensitively.
  const Attribute badEnum[] = {{"o:connecttype", "Custom"}};
  const drawing::vml::Child badBoolChild[] = {{"v:path", badBool, {}, {}}};
  const drawing::vml::Child badEnumChild[] = {{"v:path", badEnum, {}, {}}};
  const drawing::vml::Child unknownChild[] = {{"v:frame", {}, {}, {}}};
  const drawing::vml::Item item[] = {{id}};
  // v:formulas is a known child and is created before the look-up of "v:g" under it fails, so this
  // case unwinds with a child already in place.
  const drawing::vml::Child badItem[] = {{"v:formulas", {}, "v:g", item}};
  // The first three records fail on the root's own attributes; the other four set a valid id and
  // fail further down. The number 999 does no harm, since BuildVmlShapetype takes the record
  // itself and looks nothing up.
  const ShapeTypeRecord records[] = {
      {999, unknownAttribute, {}}, {999, unknownPrefix, {}}, {999, badNumber, {}},  {999, id, badBoolChild},
      {999, id, badEnumChild},     {999, id, unknownChild},  {999, id, badItem},
  };
  xmltest::Scope scope;
  // All the records share one number, so the message gives the index to tell them apart.
  for (std::size_t i = 0; i < std::size(records); ++i)
    EXPECT_THROW(dgxio::BuildVmlShapetype(*scope.p, records[i]), sbind::exception) << "record " << i;
}

TEST(VmlShapetypeWriter, EveryDefinitionValidatesAgainstTheVmlSchema) {
  VL_REQUIRE_SHARED(shared);
  if (!vltest::HaveProgram("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  const std::filesystem::path xsd = shared / "schemas" / "ecma376-transitional";
  const std::filesystem::path tmp = vltest::TempDir("vmlshapes");
  {
    // The inner block closes the stream, so the schema is fully on disk before xmllint reads it.
    std::ofstream w(tmp / "vml.xsd");
    // xmllint takes a single schema file, so this wrapper imports the schemas of the three
    // namespaces.
    w << "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
      << "<xsd:import namespace=\"http://www.w3.org/XML/1998/namespace\" schemaLocation=\"" << (xsd / "xml.xsd").string() << "\"/>\n"
      << "<xsd:import namespace=\"urn:schemas-microsoft-com:vml\" schemaLocation=\"" << (xsd / "vml-main.xsd").string() << "\"/>\n"
      << "<xsd:import namespace=\"urn:schemas-microsoft-com:office:office\" schemaLocation=\"" << (xsd / "vml-officeDrawing.xsd").string() << "\"/>\n"
      << "</xsd:schema>\n";
  }
  xmltest::Scope scope;
  std::string files;
  for (const ShapeTypeRecord& r : drawing::vml::ShapeTypeRecords()) {
    std::filesystem::path f = tmp / ("t" + std::to_string(r.number) + ".xml");
    // The temporary stream is closed at the end of the statement; binary mode keeps the written
    // bytes unchanged.
    std::ofstream(f, std::ios::binary) << Written(scope, r.number);
    files += " '" + f.string() + "'";
  }
  // One run checks all the files. xmllint reports its verdicts on the error stream, hence the
  // redirection.
  std::string cmd = "xmllint --noout --schema '" + (tmp / "vml.xsd").string() + "'" + files + " 2>&1";
  std::string out = vltest::RunCommand(cmd);
  for (const ShapeTypeRecord& r : drawing::vml::ShapeTypeRecords()) {
    std::string file = (tmp / ("t" + std::to_string(r.number) + ".xml")).string();
    // Asks for a verdict on each file, because the check for "fails to validate" alone would pass
    // if xmllint had not run or had skipped a file.
    EXPECT_NE(out.find(file + " validates"), std::string::npos) << "shape type " << r.number;
  }
  EXPECT_EQ(out.find("fails to validate"), std::string::npos) << out;
}

TEST(VmlShapetypeIds, FindsExactlyTheCatalogueReferences) {
  for (int n : CatalogueNumbers()) {
    // Starts at a number outside the catalogue, so a look-up that returns true without setting it
    // is noticed.
    int got = -7;
    std::u16string ref = u"#_x0000_t" + base::Utf8ToUtf16(std::to_string(n));
    EXPECT_TRUE(dgxio::LookupVmlShapetypeId(ref, got)) << n;
    EXPECT_EQ(got, n);
  }
  // Together with the loop above, equal sizes prove that the map has no further keys.
  EXPECT_EQ(dgxio::VmlShapetypeIds().size(), CatalogueNumbers().size());

  // The misses include numbers below, above and in a gap of the catalogue (1, 203, 8). The
  // explicit length 11 keeps the trailing null character in the key, which would otherwise end the
  // literal at the ten characters of a valid reference.
  const std::u16string misses[] = {
      u"",           u"#",          u"#_x0000_t",    u"#_x0000_t99999999999", u"_x0000_t5", u"#_X0000_T5",
      u"#_x0000_t05", u"#_x0000_t5 ", u" #_x0000_t5",  u"#_x0000_t8",           u"#_x0000_t-5", u"#_x0000_t1",
      u"#_x0000_t203", std::u16string(u"#_x0000_t5\0", 11), u"#_x0000_t5#_x0000_t5",
  };
  for (const auto& ref : misses) {
    // Has to be still 1 afterwards, since a miss must leave the caller's number alone.
    int got = 1;
    EXPECT_FALSE(dgxio::LookupVmlShapetypeId(ref, got)) << base::Utf16ToUtf8(ref);
    EXPECT_EQ(got, 1);
  }
}

TEST(VmlShapetypeIds, LaterPairsReplaceEarlierOnes) {
  const std::pair<std::u16string, int> pairs[] = {{u"#a", 1}, {u"#b", 2}, {u"#a", 3}};
  auto map = dgxio::InitVmlShapetypeIds(pairs);
  EXPECT_EQ(map.size(), 2u);
  // The size alone would not tell the two behaviours apart: keeping the first pair would also give
  // two entries, but with 1 under "#a".
  EXPECT_EQ(map.at(u"#a"), 3);
}

}  // namespace
