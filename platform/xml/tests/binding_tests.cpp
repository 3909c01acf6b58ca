// The binding: typed reads and writes, schema order on write, choices, markup compatibility,
// foreign content, failures, the VML loader, the factory and the committed generated code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/xml/generated/msox_all.h"
#include "platform/xml/tests/XmlTestUtil.h"
#include "tests/support/TestPaths.h"

namespace p = msox::ooxml::pml::_2006::main;
namespace a = msox::ooxml::dml::_2006::main;
namespace v = msox::vml;
namespace o = msox::office;
using xmltest::Load;
using xmltest::Save;
using xmltest::Scope;

namespace {

// Exercises the binding through small documents assembled as strings. Slide puts shape markup into
// a minimal slide, Load binds it to a typed tree, getters are checked against the attribute texts,
// and Save turns the tree back into text that is searched or compared in canonical form. Tests
// that load markup make their own Scope, because failures collect there and are counted or read by
// index. The generated tables are checked by walking the types reachable from the global elements,
// and the generated files by running the generator again and comparing bytes.
const char* const kNs =
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";

// The content lands after the group's own properties, as siblings inside the shape tree.
// extra_root is pasted into the root tag right after the namespace declarations, so it has to
// begin with a space. Other tests rely on the fixed ends of this text: one inserts before the
// closing root tag, another cuts off the XML declaration at its "?>".
std::string Slide(const std::string& tree_content, const std::string& extra_root = "") {
  return std::string("<?xml version=\"1.0\"?><p:sld") + kNs + extra_root +
         "><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
         "<p:grpSpPr/>" + tree_content + "</p:spTree></p:cSld></p:sld>";
}

// The attribute texts are picked for their forms: a length with a unit beside a plain negative
// number, a percentage with a sign beside one in thousandths, booleans as words and as digits, and
// a text run holding a single space. Tests expect exact values from it, so a change here has to be
// carried into them.
const char* const kShape =
    "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"T\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr>"
    "<p:spPr><a:xfrm><a:off x=\"1in\" y=\"-12700\"/><a:ext cx=\"914400\" cy=\"2.54cm\"/></a:xfrm>"
    "<a:prstGeom prst=\"ellipse\"><a:avLst/></a:prstGeom>"
    "<a:solidFill><a:srgbClr val=\"FF8000\"><a:alpha val=\"50%\"/><a:lumMod val=\"75000\"/></a:srgbClr></a:solidFill>"
    "</p:spPr><p:txBody><a:bodyPr wrap=\"none\" rtlCol=\"false\" anchor=\"ctr\"/><a:p><a:r><a:rPr b=\"true\" i=\"0\" lang=\"en-US\"/>"
    "<a:t> </a:t></a:r></a:p></p:txBody></p:sp>";

// Dereferences each step without a check, so it needs a slide with a shape tree and at least one
// sp. Index 0 counts sp elements alone, not the other members of the tree. The reference belongs
// to the slide and ends with it.
p::C_CT_Shape& FirstShape(p::C_CT_Slide& sld) { return *sld.get_cSld()->get_spTree()->item_sp(0); }

}  // namespace

// One shape is read through the typed getters, with the expected values worked out by hand from
// the texts in kShape. Optional results are compared as optionals where it matters that false and
// absent stay apart.
TEST(XmlBinding, TypedReadsDeliverTheDocumentedForms) {
  Scope scope;
  auto sld = scope->Create<p::C_CT_Slide>();
  ASSERT_TRUE(Load(scope, Slide(kShape), *sld)) << scope->failures().back().message;
  auto& sp = FirstShape(*sld);
  auto* spPr = sp.get_spPr();
  auto* xfrm = spPr->get_xfrm();
  EXPECT_EQ(xfrm->get_off()->get_x(), 914400);  // universal measure in EMU
  EXPECT_EQ(xfrm->get_off()->get_y(), -12700);
  EXPECT_EQ(xfrm->get_ext()->get_cx(), 914400);
  EXPECT_FALSE(xfrm->get_ext()->get_cy().has_value());  // a positive coordinate takes no unit
  // Enumerations are 1-based positions in the schema's list ("ellipse" is the 35th shape type).
  EXPECT_EQ(spPr->get_prstGeom()->get_prst(), 35);
  EXPECT_EQ(spPr->kind_Geometry(), a::C_CT_ShapeProperties::kGeometry_prstGeom);
  EXPECT_EQ(spPr->kind_FillProperties(), a::C_CT_ShapeProperties::kFillProperties_solidFill);
  auto* clr = spPr->get_solidFill()->get_srgbClr();
  // The six hex digits are read as one number, red in the highest byte.
  EXPECT_EQ(clr->get_val(), 0xFF8000u);
  // Both notations come out as a fraction: 50% is 50 / 100 and 75000 is 75000 / 100000.
  EXPECT_DOUBLE_EQ(*clr->item_alpha(0)->get_val(), 0.5);   // "50%"
  EXPECT_DOUBLE_EQ(*clr->item_lumMod(0)->get_val(), 0.75); // "75000"
  auto* body = sp.get_txBody()->get_bodyPr();
  // Booleans come as an optional byte, so three states exist: absent, 0 and 1. Here rtlCol="false"
  // has to be a present 0.
  EXPECT_EQ(body->get_rtlCol(), std::optional<std::uint8_t>(0));
  EXPECT_EQ(body->get_wrap(), 1);  // none
  auto* rPr = sp.get_txBody()->item_p(0)->item_r(0)->get_rPr();
  EXPECT_EQ(rPr->get_b(), std::optional<std::uint8_t>(1));
  EXPECT_EQ(rPr->get_i(), std::optional<std::uint8_t>(0));
  EXPECT_EQ(sp.get_txBody()->item_p(0)->item_r(0)->get_t()->text(), u" ");  // whitespace kept whole
  EXPECT_EQ(sp.get_nvSpPr()->get_cNvSpPr()->get_txBox(), std::optional<std::uint8_t>(1));
  // Absent stays absent: no schema default is filled in (rot defaults to 0, flipH to false).
  EXPECT_FALSE(xfrm->get_rot().has_value());
  EXPECT_FALSE(xfrm->get_flipH().has_value());
  EXPECT_FALSE(sp.has_useBgFill());
  EXPECT_FALSE(sld->get_show().has_value());
  // get answers null for an absent child; ensure answers the existing one.
  EXPECT_EQ(spPr->get_ln(), nullptr);
  // Addresses are compared, because an ensure that made a second spPr could hold equal values and
  // still be wrong.
  EXPECT_EQ(&sp.ensure_spPr(), spPr);
}

// Each attribute is bad in its own way: letters where a number belongs, a fraction for a
// whole-number angle, an unknown unit, a number of twenty digits that exceeds 64 bits, and an
// unlisted keyword. The load still has to succeed, since a bad value costs that value and not the
// part.
TEST(XmlBinding, ValuesThatDoNotConvertReadAsAbsent) {
  Scope scope;
  auto sld = scope->Create<p::C_CT_Slide>();
  ASSERT_TRUE(Load(scope, Slide("<p:sp><p:nvSpPr><p:cNvPr id=\"x\" name=\"\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>"
                                "<a:xfrm rot=\"1.5\"><a:off x=\"12qq\" y=\"99999999999999999999\"/></a:xfrm>"
                                "<a:prstGeom prst=\"noSuchShape\"/></p:spPr></p:sp>"),
                   *sld));
  auto& sp = FirstShape(*sld);
  EXPECT_FALSE(sp.get_nvSpPr()->get_cNvPr()->get_id().has_value());
  EXPECT_FALSE(sp.get_spPr()->get_xfrm()->get_rot().has_value());
  EXPECT_FALSE(sp.get_spPr()->get_xfrm()->get_off()->get_x().has_value());
  EXPECT_FALSE(sp.get_spPr()->get_xfrm()->get_off()->get_y().has_value());
  EXPECT_FALSE(sp.get_spPr()->get_prstGeom()->get_prst().has_value());
  // The text itself survives a save unchanged.
  EXPECT_NE(Save(scope, *sld).find("prst=\"noSuchShape\""), std::string::npos);
}

// The near misses matter most: "lin" is a prefix of a keyword, "rectangle" extends one, and "Rect"
// differs in case. A lookup by prefix or without regard to case would give them an index. 187 is
// the highest index the setter accepts, as the setter test shows.
TEST(XmlBinding, EnumerationKeywordsMatchWhole) {
  struct {
    const char* prst;
    std::optional<int> index;
  } cases[] = {{"line", 1}, {"lineInv", 2}, {"rect", 5}, {"chartPlus", 187}, {"lin", std::nullopt},
               {"rectangle", std::nullopt}, {"Rect", std::nullopt}, {"", std::nullopt}};
  for (auto& c : cases) {
    Scope scope;
    auto geom = scope->Create<a::C_CT_PresetGeometry2D>();
    std::string xml = std::string("<a:prstGeom xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" prst=\"") +
                      c.prst + "\"/>";
    // Loading succeeds for the unknown words too; the getter is what tells them apart.
    ASSERT_TRUE(Load(scope, xml, *geom)) << c.prst;
    EXPECT_EQ(geom->get_prst(), c.index) << c.prst;
  }
}

// Trees are often loaded on a worker and released elsewhere: storage freed on another thread is
// reused safely and the trees read right.
TEST(XmlBinding, TreesLoadedOnWorkersCanBeFreedElsewhere) {
  // Declared outside the rounds and filled by the workers, so the slides outlive both the thread
  // that loaded them and the Scope they were created from, which ends with its loop pass.
  std::vector<std::unique_ptr<p::C_CT_Slide>> slides;
  std::mutex m;
  // The first round has no storage freed by an earlier one; the second and third are the ones that
  // can reuse what this thread released.
  for (int round = 0; round < 3; ++round) {
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
      workers.emplace_back([&] {
        for (int i = 0; i < 20; ++i) {
          Scope scope;
          auto sld = scope->Create<p::C_CT_Slide>();
          // A failed load is skipped here and shows up after the join as a count below 80.
          if (!Load(scope, Slide(std::string(kShape) + kShape), *sld)) continue;
          // Taken after the load, so parsing runs in parallel and just the append to the shared
          // vector is serialised.
          std::lock_guard<std::mutex> lock(m);
          slides.push_back(std::move(sld));
        }
      });
    for (auto& t : workers) t.join();
    // Four workers with twenty slides each make 80. The joins come first, so the vector can be
    // read here without the lock.
    ASSERT_EQ(slides.size(), 80u);
    for (auto& sld : slides) {
      ASSERT_EQ(sld->get_cSld()->get_spTree()->count_sp(), 2u);
      EXPECT_EQ(FirstShape(*sld).get_spPr()->get_xfrm()->get_off()->get_x(), 914400);
    }
    slides.clear();  // freed on this thread, reused by the next round's workers
  }
}

// Children are created in nearly the reverse of their schema order, then the offsets of their tags
// in the saved text are compared. Order within a sequence has to come from the schema, while
// members of a repeated choice keep the order in which they were appended.
TEST(XmlBinding, WritesChildrenInSchemaOrderWhateverTheCallOrder) {
  Scope scope;
  auto sld = scope->Create<p::C_CT_Slide>();
  sld->ensure_clrMapOvr().ensure_masterClrMapping();
  auto& tree = sld->ensure_cSld().ensure_spTree();
  // Members of the shape-tree choice keep their order of creation: sp, pic, sp.
  auto& sp1 = tree.append_sp();
  tree.append_pic();
  tree.append_sp();
  tree.ensure_grpSpPr();
  tree.ensure_nvGrpSpPr().ensure_cNvPr().set_name(u"");
  // sp1 was obtained before two further appends, so this also relies on elements keeping their
  // address while the tree's child list grows.
  auto& spPr = sp1.ensure_spPr();
  spPr.ensure_ln().set_w(12700);
  spPr.ensure_solidFill().ensure_srgbClr().set_val(0x00FF00);
  spPr.ensure_prstGeom().set_prst(1);
  spPr.ensure_xfrm().ensure_ext().set_cx(5);
  sp1.ensure_nvSpPr().ensure_cNvPr().set_id(7);
  sld->set_show(false);
  std::string xml = Save(scope, *sld);
  auto pos = [&](const char* s) { return xml.find(s); };
  EXPECT_LT(pos("<p:cSld"), pos("<p:clrMapOvr"));
  EXPECT_LT(pos("<p:nvGrpSpPr"), pos("<p:grpSpPr"));
  // The closing bracket is part of the search text, since "<p:sp" alone would match the opening
  // tag of spTree first. It works because sp1 has children and no attributes.
  EXPECT_LT(pos("<p:grpSpPr"), pos("<p:sp>"));
  EXPECT_LT(pos("<p:sp>"), pos("<p:pic"));
  // The third member was left empty and is written as a self-closed tag. Searching from the end
  // finds it after the picture, which proves the order sp, pic, sp.
  EXPECT_LT(pos("<p:pic"), xml.rfind("<p:sp/>"));
  EXPECT_LT(pos("<p:nvSpPr"), pos("<p:spPr"));
  EXPECT_LT(pos("<a:xfrm"), pos("<a:prstGeom"));
  EXPECT_LT(pos("<a:prstGeom"), pos("<a:solidFill"));
  EXPECT_LT(pos("<a:solidFill"), pos("<a:ln"));
  EXPECT_NE(pos("show=\"0\""), std::string::npos);
  EXPECT_NE(pos("prst=\"line\""), std::string::npos);
  // The leading zeros have to be kept: 0x00FF00 is written with six digits, not as FF00.
  EXPECT_NE(pos("val=\"00FF00\""), std::string::npos);
  // rfind with start 0 can match nowhere but at the front, so a result of 0 means the text begins
  // with the declaration.
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>", 0), 0u);
  // This index counts members of the choice of whatever kind, so 1 is the picture between the two
  // shapes.
  EXPECT_EQ(tree.kind_choice0(1), p::C_CT_GroupShape::kchoice0_pic);
  EXPECT_EQ(tree.count_choice0(), 3u);
}

// Covers the way from typed value to attribute text, the bounds of an enumeration and the check on
// a child's type. Refusals are exceptions here, unlike reads, where a bad text gives an absent
// value.
TEST(XmlBinding, SettersConvertBothWaysAndRefuseBadInput) {
  Scope scope;
  auto clr = scope->Create<a::C_CT_SRgbColor>();
  clr->append_alpha().set_val(0.25);
  // 0.25 is stored in thousandths of a percent, 0.25 * 100000 = 25000. The condition keeps an
  // absent attribute from being dereferenced and turns it into a plain mismatch.
  EXPECT_EQ(clr->item_alpha(0)->attr_raw(0) ? *clr->item_alpha(0)->attr_raw(0) : "", "25000");
  // Positions start at 1 and end at 187, so 0 and 188 are the nearest values outside on either
  // side.
  EXPECT_THROW(scope->Create<a::C_CT_PresetGeometry2D>()->set_prst(0), sbind::exception);
  EXPECT_THROW(scope->Create<a::C_CT_PresetGeometry2D>()->set_prst(188), sbind::exception);
  auto geom = scope->Create<a::C_CT_PresetGeometry2D>();
  geom->set_prst(187);
  EXPECT_EQ(geom->get_prst(), 187);
  // A child of the wrong type is refused rather than written under a wrong name.
  auto sp = scope->Create<p::C_CT_Shape>();
  // child_set takes a slot number and a general element, so the compiler cannot catch a mismatch
  // and the check has to happen at run time.
  EXPECT_THROW(sp->child_set(1, scope->Create<a::C_CT_SRgbColor>()), sbind::exception);
  // VML booleans read t/f/true/false and write t/f; o:spt is a double written as a whole number.
  auto st = scope->Create<v::C_CT_Shapetype>();
  st->set_filled(false);
  st->set_spt(15.0);
  std::string xml = Save(scope, *st);
  EXPECT_NE(xml.find("filled=\"f\""), std::string::npos);
  EXPECT_NE(xml.find("o:spt=\"15\""), std::string::npos);
  EXPECT_NE(xml.find("<v:shapetype"), std::string::npos);
  for (const char* t : {"t", "true"}) {
    // Set back to false before each spelling, so the 1 read below can come from nothing but the
    // raw text just stored.
    st->set_filled(false);
    // Raw access works by slot number, so the slot is looked up by local name in the type's
    // attribute table instead of being fixed here.
    for (int i = 0; i < st->kType.attr_count; ++i)
      if (std::string_view(st->kType.attrs[i].local) == "filled") st->attr_set_raw(i, t);
    EXPECT_EQ(st->get_filled(), std::optional<std::uint8_t>(1)) << t;
  }
}

// A choice is taken when the namespace behind its Requires prefix is understood, otherwise the
// fallback is. The tree then holds the selected content as if it had been written there directly,
// and a save does not bring the wrapper back.
TEST(XmlBinding, MarkupCompatibilityChoosesAnUnderstoodBranch) {
  const std::string mc = " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
                         " xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\""
                         " xmlns:v=\"urn:schemas-microsoft-com:vml\" mc:Ignorable=\"p14\"";
  // Three pieces arrive as three members, in this order: the fallback picture, the shape of the
  // understood choice, and the plain shape. The p14:future element between them leaves no member.
  const std::string content =
      // p14 is not understood: the fallback picture arrives.
      "<mc:AlternateContent><mc:Choice Requires=\"p14\"><p:sp><p:nvSpPr><p:cNvPr id=\"9\" name=\"new\"/>"
      "<p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr/></p:sp></mc:Choice><mc:Fallback><p:pic><p:nvPicPr><p:cNvPr id=\"10\" "
      "name=\"fallback\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill/><p:spPr/></p:pic></mc:Fallback></mc:AlternateContent>"
      // v is understood: the choice arrives.
      "<mc:AlternateContent><mc:Choice Requires=\"v\"><p:sp><p:nvSpPr><p:cNvPr id=\"11\" name=\"choice\"/>"
      "<p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr/></p:sp></mc:Choice><mc:Fallback/></mc:AlternateContent>"
      // Ignorable content is skipped.
      "<p14:future/><p:sp p14:flag=\"1\"><p:nvSpPr><p:cNvPr id=\"12\" name=\"plain\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr>"
      "<p:spPr/></p:sp>";
  Scope scope;
  auto sld = scope->Create<p::C_CT_Slide>();
  ASSERT_TRUE(Load(scope, Slide(content, mc), *sld));
  auto* tree = sld->get_cSld()->get_spTree();
  ASSERT_EQ(tree->count_choice0(), 3u);
  EXPECT_EQ(tree->kind_choice0(0), p::C_CT_GroupShape::kchoice0_pic);
  EXPECT_EQ(tree->item_pic(0)->get_nvPicPr()->get_cNvPr()->get_name(), u"fallback");
  // Among sp elements this is the first, although it is the second member of the tree, after the
  // picture.
  EXPECT_EQ(tree->item_sp(0)->get_nvSpPr()->get_cNvPr()->get_name(), u"choice");
  // p14:flag was the shape's one attribute and its namespace is ignorable, so none is left.
  EXPECT_EQ(tree->item_sp(1)->attribute_count(), 0u);
  // The saved text is searched for the wrapper, the skipped element and the Ignorable attribute,
  // because content that getters do not show could still have been kept and written.
  std::string xml = Save(scope, *sld);
  EXPECT_EQ(xml.find("AlternateContent"), std::string::npos);
  EXPECT_EQ(xml.find("future"), std::string::npos);
  EXPECT_EQ(xml.find("Ignorable"), std::string::npos);
}

// Covers the two directions of ignorable markup: content that is kept although its wrapper is
// unknown, and a part that is refused because it demands understanding.
TEST(XmlBinding, MarkupCompatibilityProcessesContentAndRefusesWhatMustBeUnderstood) {
  const std::string mc = " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
                         " xmlns:w9=\"http://example.org/wrapping\" mc:Ignorable=\"w9\"";
  // The name identifies a shape afterwards, so a test can tell which ones survived and in what
  // order.
  auto shape = [](const char* name) {
    return std::string("<p:sp><p:nvSpPr><p:cNvPr id=\"5\" name=\"") + name +
           "\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr/></p:sp>";
  };
  {
    // The content of a processed element of an ignorable namespace stays in its place.
    Scope scope;
    auto sld = scope->Create<p::C_CT_Slide>();
    // Four shapes go in and three come out. The wrapper named in ProcessContent gives up its child
    // in place, between first and last; the other wrapper is not named and goes together with its
    // content.
    std::string content = shape("first") + "<w9:wrap>" + shape("wrapped") + "</w9:wrap><w9:other>" + shape("dropped") +
                          "</w9:other>" + shape("last");
    ASSERT_TRUE(Load(scope, Slide(content, mc + " mc:ProcessContent=\"w9:wrap\""), *sld));
    auto* tree = sld->get_cSld()->get_spTree();
    ASSERT_EQ(tree->count_sp(), 3u);
    EXPECT_EQ(tree->item_sp(0)->get_nvSpPr()->get_cNvPr()->get_name(), u"first");
    EXPECT_EQ(tree->item_sp(1)->get_nvSpPr()->get_cNvPr()->get_name(), u"wrapped");
    EXPECT_EQ(tree->item_sp(2)->get_nvSpPr()->get_cNvPr()->get_name(), u"last");
    std::string saved = Save(scope, *sld);
    EXPECT_EQ(saved.find("w9:"), std::string::npos) << saved;
  }
  {
    // "prefix:*" processes every element of the namespace.
    Scope scope;
    auto sld = scope->Create<p::C_CT_Slide>();
    // Two differently named wrappers both have to give up their shape, which a match on a single
    // element name would not do.
    ASSERT_TRUE(Load(scope, Slide("<w9:a>" + shape("x") + "</w9:a><w9:b>" + shape("y") + "</w9:b>", mc + " mc:ProcessContent=\"w9:*\""), *sld));
    EXPECT_EQ(sld->get_cSld()->get_spTree()->count_sp(), 2u);
  }
  {
    // A namespace the part says must be understood and this program does not: the part fails.
    Scope scope;
    auto sld = scope->Create<p::C_CT_Slide>();
    // The prefix is listed in Ignorable as well, so this also shows that MustUnderstand wins over
    // it.
    EXPECT_FALSE(Load(scope, Slide(shape("s"), mc + " mc:MustUnderstand=\"w9\""), *sld));
    ASSERT_EQ(scope->failures().size(), 1u);
    // The message has to name the namespace itself, since a prefix is meaningful just inside its
    // part.
    EXPECT_NE(scope->failures()[0].message.find("http://example.org/wrapping"), std::string::npos) << scope->failures()[0].message;
    EXPECT_NE(scope->failures()[0].message.find("does not understand"), std::string::npos);
  }
  {
    // Deeper in the part, and in a namespace this program binds.
    Scope scope;
    auto sld = scope->Create<p::C_CT_Slide>();
    // The demand stands on a nested shape while its prefix is declared on the root, so the check
    // has to run below the root and resolve prefixes from outer elements.
    EXPECT_FALSE(Load(scope, Slide("<p:sp mc:MustUnderstand=\"w9\"/>", mc), *sld));
    // A second scope keeps the failure just collected away from the load that has to succeed.
    Scope scope2;
    auto ok = scope2->Create<p::C_CT_Slide>();
    // The value is a list separated by blanks, and both prefixes name namespaces that the program
    // binds.
    EXPECT_TRUE(Load(scope2, Slide(shape("s"), mc + " mc:MustUnderstand=\"a p\""), *ok));
  }
}

// A part whose elements would take more than its share of the scope's limit fails before anything
// is built; the parts after it still load, and what they keep is counted.
TEST(XmlBinding, APartBeyondItsMemoryBudgetFailsAndTheRestLoads) {
  Scope scope;
  // 16 << 20 is 16 MiB, so a quarter of it is the 4 MiB named in the expected message.
  scope->SetTreeLimit(std::size_t{16} << 20);  // a quarter of it per part at most
  std::string tiny;
  // The text itself is small, 100,000 times 7 characters or 700,000 bytes. It is the elements that
  // break the budget: 4 MiB spread over 100,000 of them leaves about 41 bytes each.
  for (int i = 0; i < 100'000; ++i) tiny += "<p:sp/>";
  auto big = scope->Create<p::C_CT_Slide>();
  EXPECT_FALSE(Load(scope, Slide(tiny), *big));
  ASSERT_EQ(scope->failures().size(), 1u);
  EXPECT_NE(scope->failures()[0].message.find("more than the 4 MiB allowed for one part"), std::string::npos)
      << scope->failures()[0].message;
  EXPECT_EQ(big->get_cSld(), nullptr) << "nothing was built";
  // Taken after the failed part and before the good one, so the growth checked below belongs to
  // the part that was kept.
  const std::size_t before = scope->tree_used();
  auto small = scope->Create<p::C_CT_Slide>();
  EXPECT_TRUE(Load(scope, Slide(kShape), *small));
  EXPECT_EQ(small->get_cSld()->get_spTree()->count_sp(), 1u);
  EXPECT_GT(scope->tree_used(), before);
  // What the scope already holds must not raise the budget above a quarter of the limit.
  EXPECT_LE(scope->PartBudget(1000), std::size_t{4} << 20);
}

// Content in namespaces unknown to the schema has to survive a load and a save: an attribute on a
// known element, a subtree with text and a child, and an extension at the end of the slide. None
// of it is declared ignorable, which is what separates it from the content the compatibility tests
// expect to be dropped.
TEST(XmlBinding, ForeignContentIsKeptInOrderAndWrittenBack) {
  const std::string input = Slide(
      "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"n\" q:extra=\"1\" xmlns:q=\"urn:example:q\"/><p:cNvSpPr/><p:nvPr/>"
      "</p:nvSpPr><p:spPr/><q:note xmlns:q=\"urn:example:q\" k=\"v\">text<q:b/></q:note></p:sp>",
      "");
  const std::string ext =
      "<p:extLst><p:ext uri=\"{BB962C8B-B14F-4D97-AF65-F5344CB8AC3E}\"><p14:creationId "
      "xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\" val=\"42\"/></p:ext></p:extLst>";
  std::string with_ext = input;
  // Placed just before the closing root tag, so the extension list becomes the last child of the
  // slide.
  with_ext.insert(with_ext.rfind("</p:sld>"), ext);
  Scope scope;
  auto sld = scope->Create<p::C_CT_Slide>();
  ASSERT_TRUE(Load(scope, with_ext, *sld));
  auto* cNvPr = FirstShape(*sld).get_nvSpPr()->get_cNvPr();
  ASSERT_TRUE(cNvPr->foreign_attribute("urn:example:q", "extra").has_value());
  // Attributes in document order with their local names.
  EXPECT_EQ(cNvPr->attribute(2).local, "extra");
  std::string out = Save(scope, *sld);
  // The comparison resolves prefixes and sorts attributes, so the writer may choose other prefixes
  // or declare them elsewhere. Element order and text still have to match.
  EXPECT_EQ(xmltest::CanonOf(out), xmltest::CanonOf(with_ext));
}

// First a part damaged halfway, whose earlier content has to stay readable in the target element,
// then inputs refused because of their root or because they hold no document. Load answers false
// in each case and the reason is found in the scope's failures.
TEST(XmlBinding, AFailedParseKeepsWhatWasReadAndIsCollected) {
  Scope scope;
  auto sld = scope->Create<p::C_CT_Slide>();
  std::string broken = Slide(kShape);
  // The search text is ten characters long, so 20 keeps ten more: the cut falls right after
  // "<a:bodyPr " and leaves a tag without its attributes or end.
  broken.resize(broken.find("<p:txBody>") + 20);  // cut inside the text body
  EXPECT_FALSE(Load(scope, broken, *sld));
  ASSERT_EQ(scope->failures().size(), 1u);
  // The source is the name that the Load helper gives its stream.
  EXPECT_EQ(scope->failures()[0].source, "test.xml");
  EXPECT_NE(scope->failures()[0].message.find("malformed XML"), std::string::npos);
  // Everything before the damage arrived.
  EXPECT_EQ(FirstShape(*sld).get_spPr()->get_prstGeom()->get_prst(), 35);

  struct Case {
    const char* xml;
    const char* message;
  } cases[] = {
      {"<p:notes xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"/>", "not the expected"},
      {"<p:sld xmlns:p=\"http://purl.oclc.org/ooxml/presentationml/main\"/>", "unsupported Strict markup"},
      {"", "malformed XML"},
  };
  for (const auto& c : cases) {
    // A new scope per case, so that the first failure read below belongs to this input.
    Scope s;
    auto e = s->Create<p::C_CT_Slide>();
    EXPECT_FALSE(Load(s, c.xml, *e)) << c.xml;
    // An assertion instead of an expectation, because the next line reads the first entry.
    ASSERT_FALSE(s->failures().empty());
    EXPECT_NE(s->failures()[0].message.find(c.message), std::string::npos) << s->failures()[0].message;
  }
}

// Two causes of a refused save: a stream that does not take the bytes and an element that cannot
// be written as a root. Both have to reach the caller as an exception, not as a short or empty
// result.
TEST(XmlBinding, AFailedWriteThrows) {
  Scope scope;
  auto sld = scope->Create<p::C_CT_Slide>();
  sld->ensure_cSld();
  // An array cannot have zero elements, so it has one and the span over it has length 0. The
  // stream built from a span answers false to Write, and that is the refusal tested here.
  static const std::byte kNothing[1] = {};
  auto readonly = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream(std::span<const std::byte>(kNothing, 0), "/ppt/slides/slide1.xml"));
  EXPECT_THROW(sbind::sax::save_element(scope, nullptr, nullptr, sld.get(), readonly.get()), sbind::exception);
  auto unnamed = scope->CreateElement(p::C_CT_CommonSlideData::kType);
  auto mem = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream());
  // This stream can be written, so the refusal has to come from the element, which was created
  // from its type and given no name.
  EXPECT_THROW(sbind::sax::save_element(scope, nullptr, nullptr, unnamed.get(), mem.get()), sbind::exception);
}

// Two control characters and half of a surrogate pair have no place in XML 1.0. They are replaced
// instead of making the save fail, so the rest of the text is kept and the result can be parsed
// again.
TEST(XmlBinding, WritesOnlyCharactersXmlCanCarry) {
  Scope scope;
  auto t = scope->Create<a::C_CT_RegularTextRun>();
  // The type alone does not say which tag to write, so the root gets its name before the save.
  t->SetQName(sbind::ns::dml, "r");
  // The lone surrogate is appended as a number because a string literal may not name one with an
  // escape.
  t->ensure_t().set_text(std::u16string(u"a\u0001b<&>\"\u000Bc") + char16_t(0xD800) + u"d\u00E9");
  std::string xml = Save(scope, *t);
  // The three bytes are U+FFFD in UTF-8. The literals are split after them because a hex escape
  // would take the following b or c as another digit. The quotation mark stays as it is, since it
  // needs no escape in text.
  EXPECT_NE(xml.find("a\xEF\xBF\xBD" "b&lt;&amp;&gt;\"\xEF\xBF\xBD" "c"), std::string::npos) << xml;
  pugi::xml_document d;
  EXPECT_TRUE(d.load_string(xml.c_str()));
}

// Elements can be made from a number or from a type. Made from a number they already know their
// name; made from a type without a global element they have to be told it before a save.
TEST(XmlBinding, FactoryByCodeAndByType) {
  Scope scope;
  auto st = scope->CreateElement(0x65000d);
  ASSERT_NE(st, nullptr);
  EXPECT_TRUE(st->IsType(v::C_CT_Shapetype::kType));
  EXPECT_EQ(st->local_name(), "shapetype");
  EXPECT_EQ(st->ns_uri(), "urn:schemas-microsoft-com:vml");
  // An unknown code gives null and does not throw, so callers have to check the result.
  EXPECT_EQ(scope->CreateElement(0x12345678), nullptr);
  // Every code names its element and creates its type.
  std::size_t n = 0;
  const sbind::GlobalElementInfo* g = sbind::GlobalElements(&n);
  for (std::size_t i = 0; i < n; ++i) {
    auto e = scope->CreateElement(g[i].code);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->local_name(), g[i].local);
    // Pointers are compared: a type has one TypeInfo object, and IsType and the casts can build on
    // that.
    EXPECT_EQ(e->type(), g[i].type);
  }
  // A new part root is named by the caller when its type has no global element of its own.
  auto bg = scope->Create<p::C_CT_BackgroundProperties>();
  bg->SetQName("http://schemas.openxmlformats.org/presentationml/2006/main", "pml", "bgPr");
  // The name was set with pml as its middle part, yet the tag is written with p.
  EXPECT_NE(Save(scope, *bg).find("<p:bgPr"), std::string::npos);
  EXPECT_TRUE(sbind::cast<p::C_CT_BackgroundProperties>(bg.get()));
  // The conversion to the base class comes first, so the refusal has to come from the type the
  // element carries at run time.
  EXPECT_FALSE(sbind::cast<p::C_CT_Slide>(static_cast<sbind::Element*>(bg.get())));
}

// The input is not well-formed XML: attribute values without quotes, a br that is not closed and a
// bare ampersand. The loader has to repair these and still deliver typed elements for the VML
// parts of the tree.
TEST(XmlBinding, VmlLoaderAcceptsHtmlHabits) {
  const std::string vml =
      "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\""
      " xmlns:x=\"urn:schemas-microsoft-com:office:excel\">\n"
      " <o:shapelayout v:ext=edit><o:idmap v:ext=\"edit\" data=\"1\"/></o:shapelayout>"
      " <v:shapetype id=\"_x0000_t202\" coordsize=21600,21600 o:spt=\"202\" path=\"m,l,21600r21600,l21600,xe\">"
      "<v:stroke joinstyle=miter/><v:path gradientshapeok=t o:connecttype=\"rect\"/></v:shapetype>\n"
      " <v:shape id=s1 type=\"#_x0000_t202\" filled=f><v:textbox><div>A & B<br>C</div></v:textbox>"
      "<x:ClientData ObjectType=\"Note\"><x:Row>1</x:Row></x:ClientData></v:shape></xml>";
  Scope scope;
  auto s = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream(vml, "vmlDrawing1.vml"));
  auto root = sbind::sax::vml_load_node_tree(scope, nullptr, s.get());
  ASSERT_NE(root, nullptr) << scope->failures().back().message;
  EXPECT_EQ(root->local_name(), "xml");
  // The expected nodes are the layout, the shape type and the shape, at 0, 1 and 2. The line
  // breaks and blanks between them take no index, which the fixed positions below depend on.
  ASSERT_GE(root->node_count(), 3u);
  auto* st = sbind::cast<v::C_CT_Shapetype>(root->node(1));
  ASSERT_NE(st, nullptr);
  // The comma belongs to the unquoted value; a repair that ended the value there would lose the
  // second number.
  EXPECT_EQ(st->get_coordsize(), u"21600,21600");
  EXPECT_EQ(st->get_spt(), 202.0);
  EXPECT_EQ(st->item_stroke(0)->get_joinstyle(), 3);  // miter
  EXPECT_EQ(st->item_path(0)->get_gradientshapeok(), std::optional<std::uint8_t>(1));
  EXPECT_EQ(st->item_path(0)->get_connecttype(), 2);  // rect
  auto* shape = sbind::cast<v::C_CT_Shape>(root->node(2));
  ASSERT_NE(shape, nullptr);
  // filled=f is present and false, which differs from a shape that does not mention filled.
  EXPECT_EQ(shape->get_filled(), std::optional<std::uint8_t>(0));
  // Foreign subtrees come back verbatim.
  auto out = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream());
  ASSERT_TRUE(sbind::sax::vml_save_node_tree(scope, nullptr, root.get(), out.get()));
  std::string text(vlo::MemoryBytes(out.get()));
  // Verbatim means the same content in well-formed shape: the ampersand is escaped and br is
  // closed.
  EXPECT_NE(text.find("<div>A &amp; B<br/>C</div>"), std::string::npos) << text;
  EXPECT_NE(text.find("<x:Row>1</x:Row>"), std::string::npos);
  // The expected side goes through RepairVml first, because the comparison parses its input with
  // an XML parser that needs well-formed text.
  EXPECT_EQ(xmltest::CanonOf(text), xmltest::CanonOf(sbind::sax::RepairVml(vml)));
  // A node read again as a schema type.
  auto again = scope->Create<v::C_CT_Shape>();
  // The source is a node of the loaded tree and not a stream, and the target is a separate
  // element, so the tree can be read as another type without parsing the text again.
  EXPECT_TRUE(sbind::sax::load_node_as(scope, *root->node(2), again.get()));
  EXPECT_EQ(again->get_id(), u"s1");
}

// Calls the converters directly, without a document, with values whose result can be worked out by
// hand.
TEST(XmlBinding, Converters) {
  using namespace sbind::utils;
  struct {
    const char* text;
    // The suffix f counts in 65536ths, so 32768f is 32768 / 65536 = 0.5, the same as 50% and 0.5.
    std::optional<double> vml_number;
  } numbers[] = {{"0.5", 0.5}, {"32768f", 0.5}, {".25", 0.25}, {"50%", 0.5}, {"abc", std::nullopt}, {"", std::nullopt}};
  for (auto& c : numbers) EXPECT_EQ(ParseVmlNumber(c.text), c.vml_number) << c.text;
  struct {
    const char* text;
    // One inch is 914400 EMU, and 72 points, 2.54 centimetres and 96 pixels are the same length. A
    // bare 96 counts as pixels, and a pica is a sixth of an inch, 914400 / 6 = 152400.
    std::optional<std::int64_t> emu;
  } lengths[] = {{"1in", 914400}, {"72pt", 914400}, {"2.54cm", 914400}, {"96px", 914400}, {"96", 914400},
                 {"1pc", 152400}, {"12qq", std::nullopt}};
  for (auto& c : lengths) EXPECT_EQ(ParseVmlLength(c.text), c.emu) << c.text;
  // At most six digits follow the point, and a whole number is written without a point.
  EXPECT_EQ(FormatVmlNumber(1.0 / 3.0), "0.333333");
  EXPECT_EQ(FormatVmlNumber(15.0), "15");
  EXPECT_EQ(FormatDouble(15.0), "15");
  EXPECT_EQ(ParseHex("ff8000"), 0xFF8000u);
  EXPECT_EQ(ParseHex("xyz"), std::nullopt);
  // A millimetre is 914400 / 25.4 = 36000 EMU, and the sign goes before the number.
  EXPECT_EQ(ParseCoordinate("-1mm"), -36000);
  EXPECT_EQ(ParseCoordinate("1.5"), std::nullopt);
  // Plain integers take a short path; it must agree with the general one at its edges.
  struct {
    // Blanks around the number and leading zeros are accepted, a blank inside it is not, and a
    // sign needs a digit. The values of fifteen and sixteen digits have to come out exact, and
    // twenty nines exceed 64 bits and give no value.
    const char* text;
    std::optional<std::int64_t> emu;
  } coordinates[] = {{"0", 0},        {"-0", 0},          {"+12", 12},       {" 007 ", 7},
                     {"-", std::nullopt}, {"12 3", std::nullopt},
                     {"999999999999999", 999999999999999}, {"-999999999999999", -999999999999999},
                     {"1000000000000000", 1000000000000000}, {"99999999999999999999", std::nullopt}};
  for (auto& c : coordinates) EXPECT_EQ(ParseCoordinate(c.text), c.emu) << c.text;
  // A number without a sign is divided by the second argument, here 50 / 100.
  EXPECT_EQ(ParsePercent("50", 100), 0.5);
}

// Attribute values read are views into the part's text, which the tree keeps: they outlive the
// stream, survive a clone of a subtree and setters replace them with the element's own copies.
// A part in UTF-16 (converted by the parser into a buffer of its own) reads the same values.
TEST(XmlBinding, ValuesReadOutliveTheirSourceInEveryEncoding) {
  const std::string utf8 = Slide(kShape);
  // Two bytes mark the encoding, and the loop below adds the text as pairs of bytes.
  std::string utf16 = "\xFF\xFE";  // little-endian with its byte order mark
  // Starts after the XML declaration, so the mark is followed directly by the root tag.
  const std::string body = utf8.substr(utf8.find("?>") + 2);
  for (char c : body) {
    // The low byte goes first and the high byte is zero, which is right because this markup is
    // plain ASCII: 'p' becomes 70 00.
    utf16 += c;
    utf16 += '\0';
  }
  // The cast gives both pointers one type, which the list in the loop needs: utf8 is const and
  // utf16 is not.
  for (const std::string* text : {&utf8, static_cast<const std::string*>(&utf16)}) {
    Scope scope;
    auto sld = scope->Create<p::C_CT_Slide>();
    {
      std::string copy = *text;
      ASSERT_TRUE(Load(scope, copy, *sld)) << scope->failures().back().message;
      // Overwritten before it is released, so a value still pointing here would read as x and not
      // happen to look right.
      std::fill(copy.begin(), copy.end(), 'x');  // the caller's bytes are gone
    }
    auto& sp = FirstShape(*sld);
    // The fallback is a text that the shape does not contain, so an absent name fails the
    // comparison too.
    EXPECT_EQ(sp.get_nvSpPr()->get_cNvPr()->attr_raw(1).value_or("?"), "T");
    std::unique_ptr<sbind::Element> copy = sp.Clone();
    // The clone was made first and now has to keep the text its values point at, because the
    // original tree is gone.
    sld.reset();  // the tree and the text it kept
    auto& clone = static_cast<p::C_CT_Shape&>(*copy);
    auto* off = clone.get_spPr()->get_xfrm()->get_off();
    EXPECT_EQ(off->get_x(), 914400);
    // Setting x gives that attribute its own copy. y on the same element was not set and still has
    // to read its value from the part's text.
    off->set_x(5);
    EXPECT_EQ(off->get_x(), 5);
    EXPECT_EQ(off->get_y(), -12700);
    EXPECT_EQ(clone.get_nvSpPr()->get_cNvPr()->attr_raw(1).value_or("?"), "T");
  }
}

// Loaded elements live in the arena of their part: edits of a loaded tree (elements removed,
// values set, elements added and copied) and a second part read into one root keep working, and the
// tree read through pugixml's accessors (the fallback walk) is the one read from its nodes.
TEST(XmlBinding, LoadedTreesTakeEditsAndReadAlikeThroughEitherWalk) {
  const std::string input = Slide(std::string(kShape) + kShape);
  Scope scope;
  std::string direct, copied;
  {
    auto sld = scope->Create<p::C_CT_Slide>();
    ASSERT_TRUE(Load(scope, input, *sld));
    // Saved as text, so the two walks can be compared byte for byte below.
    direct = Save(scope, *sld);
    sbind::detail::UseCopiedTree(true);
    auto again = scope->Create<p::C_CT_Slide>();
    bool ok = Load(scope, input, *again);
    // The switch is put back before the result is asserted, because a failed ASSERT leaves the
    // test and later loads would then run with the fallback walk.
    sbind::detail::UseCopiedTree(false);
    ASSERT_TRUE(ok);
    copied = Save(scope, *again);
  }
  EXPECT_EQ(direct, copied);
  EXPECT_EQ(xmltest::CanonOf(direct), xmltest::CanonOf(input));

  auto sld = scope->Create<p::C_CT_Slide>();
  ASSERT_TRUE(Load(scope, input, *sld));
  auto* tree = sld->get_cSld()->get_spTree();
  // Copied before the edits. The clone therefore keeps its xfrm, which is checked further down
  // after the original has lost its own.
  std::unique_ptr<sbind::Element> copy = tree->item_sp(0)->Clone();
  tree->item_sp(0)->get_spPr()->set_xfrm(nullptr);  // an element of the arena goes
  tree->item_sp(0)->get_nvSpPr()->get_cNvPr()->set_name(u"a name longer than the view it replaces");
  tree->item_sp(1)->get_spPr()->ensure_xfrm().ensure_off().set_x(7);
  // Clone returns the general element type, so the pointer is released and wrapped again as a
  // shape; the tree owns it from here on.
  tree->append_sp(std::unique_ptr<p::C_CT_Shape>(static_cast<p::C_CT_Shape*>(copy.release())));
  // The same attribute is replaced forty times, and the last value, 39, is the one the saved text
  // has to show.
  for (int i = 0; i < 40; ++i) tree->item_sp(1)->get_nvSpPr()->get_cNvPr()->set_id(static_cast<std::uint32_t>(i));
  ASSERT_EQ(tree->count_sp(), 3u);
  EXPECT_FALSE(tree->item_sp(0)->get_spPr()->has_xfrm());
  EXPECT_EQ(tree->item_sp(1)->get_spPr()->get_xfrm()->get_off()->get_x(), 7);
  EXPECT_EQ(tree->item_sp(2)->get_spPr()->get_xfrm()->get_off()->get_x(), 914400);
  // A second part read into an element of the first tree: it keeps its own text and arena.
  auto& body = *tree->item_sp(2)->get_txBody();
  // The target here is the appended clone. The same is done below with a shape that came from the
  // loaded part.
  ASSERT_TRUE(Load(scope,
                   "<p:txBody xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
                   "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:bodyPr/><a:p/></p:txBody>",
                   body));
  // Edits that give elements of the arena storage of their own, each freed with the tree (the
  // sanitizer build's leak check sees any that is not): a second part read into an arena element,
  // a long text, a foreign attribute, a new name, a child array grown past its loaded size.
  auto& body0 = *tree->item_sp(0)->get_txBody();
  ASSERT_TRUE(Load(scope,
                   "<p:txBody xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
                   "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:bodyPr/><a:p/></p:txBody>",
                   body0));
  // In the text body, node 0 is bodyPr and node 1 the paragraph, whose first node is the run.
  // Inside the run, node 0 is rPr and node 1 the text.
  sbind::Element* run = tree->item_sp(1)->get_txBody()->node(1)->node(0);
  ASSERT_NE(run, nullptr);
  run->node(1)->set_text_utf8(std::string(200, 'x'));
  run->set_foreign_attribute("urn:example", "ex", "mark", "a value of its own");
  tree->item_sp(1)->get_nvSpPr()->SetQName("urn:example", "ex", "renamed-element-with-a-long-name");
  // The xfrm was loaded with two children, off and ext, so six more take it past that size.
  for (int i = 0; i < 6; ++i) tree->item_sp(1)->get_spPr()->node(0)->append_node("urn:example", "ex", "n");
  std::string xml = Save(scope, *sld);
  EXPECT_NE(xml.find(std::string(200, 'x')), std::string::npos);
  EXPECT_NE(xml.find("ex:mark=\"a value of its own\""), std::string::npos);
  EXPECT_NE(xml.find("name=\"a name longer than the view it replaces\""), std::string::npos);
  EXPECT_NE(xml.find("<a:off x=\"7\""), std::string::npos);
  EXPECT_NE(xml.find("id=\"39\""), std::string::npos);
}

// The name indexes of the generated tables find every listed name at its first slot, and the
// first wildcard of each type is the one the table lists.
TEST(XmlGenerated, NameIndexesFindEverySlot) {
  // Holds the types already visited. Types can contain each other, so without it the walk would
  // not end.
  std::set<const sbind::TypeInfo*> types;
  std::function<void(const sbind::TypeInfo*)> visit = [&](const sbind::TypeInfo* t) {
    if (!t || !types.insert(t).second) return;
    for (int i = 0; i < t->child_count; ++i) visit(t->children[i].type);
    visit(t->base);
  };
  std::size_t n = 0;
  const sbind::GlobalElementInfo* g = sbind::GlobalElements(&n);
  for (std::size_t i = 0; i < n; ++i) visit(g[i].type);
  // Guards against a walk that reaches almost nothing, in which case the checks below would pass
  // without testing much.
  ASSERT_GT(types.size(), 300u);
  for (const sbind::TypeInfo* t : types) {
    for (int i = 0; i < t->attr_count; ++i) {
      const sbind::AttrInfo& a = t->attrs[i];
      // A name may be listed more than once, and the index has to answer with its first slot. For
      // names x, y, x the expected slots are 0, 1 and 0.
      int first = i;
      for (int j = 0; j < i; ++j)
        if (t->attrs[j].ns == a.ns && std::string_view(t->attrs[j].local) == a.local) {
          first = j;
          break;
        }
      EXPECT_EQ(a.local_size, std::string_view(a.local).size());
      // The caller computes the hash from the same namespace and name that it passes along.
      EXPECT_EQ(sbind::detail::FindAttributeSlot(*t, a.ns, a.local, sbind::detail::NameHash(a.ns, a.local)), first)
          << t->name << " @" << a.local;
    }
    int wildcard = -1;
    for (int i = 0; i < t->child_count; ++i) {
      const sbind::ChildInfo& c = t->children[i];
      EXPECT_EQ(c.local_size, std::string_view(c.local).size());
      // A wildcard has no name to look up, so it is left out of the name check. It still takes a
      // slot, which is why the loop counts it.
      if (c.wildcard) {
        if (wildcard < 0) wildcard = i;
        continue;
      }
      int first = i;
      for (int j = 0; j < i; ++j)
        if (!t->children[j].wildcard && t->children[j].ns == c.ns && std::string_view(t->children[j].local) == c.local) {
          first = j;
          break;
        }
      EXPECT_EQ(sbind::detail::FindChildSlot(*t, c.ns, c.local, sbind::detail::NameHash(c.ns, c.local)), first)
          << t->name << " <" << c.local;
    }
    EXPECT_EQ(t->first_wildcard, wildcard) << t->name;
    // A name that is not in the table has to give -1, also for types that have a wildcard.
    EXPECT_EQ(sbind::detail::FindChildSlot(*t, sbind::ns::dml, "noSuchChild", sbind::detail::NameHash(sbind::ns::dml, "noSuchChild")), -1);
  }
}

// The span stream is checked for partial reads, its seek limit and its refusal to write, the
// growable one for replacing the rest of its content.
TEST(XmlBinding, StreamsOverMemoryAndResourceBytes) {
  static const std::byte kBytes[] = {std::byte{'a'}, std::byte{'b'}, std::byte{'c'}};
  auto s = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream(std::span<const std::byte>(kBytes), "res"));
  char buf[8] = {};
  EXPECT_EQ(s->Size(), 3u);
  EXPECT_TRUE(s->Seek(1));
  // Eight bytes are asked for and two are left after position 1, so the count is 2.
  EXPECT_EQ(s->Read(buf, sizeof buf), 2u);
  EXPECT_EQ(std::string(buf, 2), "bc");
  // The size is 3, and position 3, the end itself, would be accepted; 4 is the first one out of
  // range.
  EXPECT_FALSE(s->Seek(4));
  EXPECT_FALSE(s->Write("x", 1));
  auto m = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream());
  EXPECT_TRUE(m->Write("hello", 5));
  EXPECT_TRUE(m->Seek(1));
  // Written at 1 into "hello", two bytes end the stream at 3, so "llo" does not remain.
  EXPECT_TRUE(m->Write("EL", 2));
  EXPECT_EQ(vlo::MemoryBytes(m.get()), "hEL") << "a write replaces what stood from its position on";
}

// Runs the schema generator into a temporary directory and compares its output with the files in
// the source tree. It skips when the schemas are not there. A change to the generator or its
// inputs therefore has to be committed together with the regenerated files.
TEST(XmlGenerated, CommittedCodeMatchesTheSchemas) {
  VL_REQUIRE_SHARED(shared);
  const auto schemas = shared / "schemas" / "ecma376-transitional";
  if (!std::filesystem::exists(schemas)) GTEST_SKIP() << "no schemas";
  const auto out = vltest::TempDir("schemagen");
  const auto src = vltest::SourceDir();
  // The paths are put in single quotes because the command goes through a shell, which would split
  // them at blanks.
  std::string cmd = std::string(VL_SCHEMAGEN) + " '" + schemas.string() + "' '" + out.string() + "' '" +
                    (src / "tools/schemagen/dsp.xsd").string() + "' > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(out)) {
    auto committed = src / "platform/xml/generated" / e.path().filename();
    // Opened in binary mode, so a difference in line ends counts as well. A committed file that
    // does not exist reads as empty and so differs from output that has content.
    std::ifstream a(e.path(), std::ios::binary), b(committed, std::ios::binary);
    std::stringstream sa, sb;
    sa << a.rdbuf();
    sb << b.rdbuf();
    // Compared inside EXPECT_TRUE, so a mismatch reports the file name and does not print both
    // contents.
    EXPECT_TRUE(sa.str() == sb.str()) << e.path().filename() << " differs from the committed copy";
    ++files;
  }
  std::size_t committed = 0;
  for (const auto& e : std::filesystem::directory_iterator(src / "platform/xml/generated")) committed += e.is_regular_file();
  // The loop above goes through the new output and cannot notice a committed file that is no
  // longer generated; the counts can.
  EXPECT_EQ(files, committed) << "stale or missing generated files";
}
