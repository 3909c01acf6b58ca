// The VML items of a shape: style with "from", "to" and the kept wrap, the frame setter, text box
// properties, the shadow in both directions, and the shape's and group's VML operations.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "drawingml/Group.h"
#include "drawingml/VmlItems.h"
#include "drawingml/fill/BlipFill.h"
#include "drawingml/tests/Support.h"
#include "geometry/PresetGeometry.h"
#include "platform/base/Utf.h"
#include "platform/drawing/PropertyIds.h"

namespace v = msox::vml;
using namespace dgxio;

namespace {

// The unit is given explicitly because a length written without one is expected with
// VmlUnit::none, as for from="0,0" below.
constexpr VmlMeasure Pt(double x) { return {false, x, VmlUnit::pt}; }

// Shapes and groups are added under a fresh root group for each test, and the tests use them
// through plain pointers that they never delete.
struct VmlItems : ::testing::Test {
  dmltest::Run run;
  Group* root = run.scope->GetFactory()->CreateRootGroup(run.scope.get());
  // Owns the parsed elements for the whole test, since the tests look at wraps and text box
  // elements long after LoadVml has returned. It is declared after run, so it is destroyed before
  // run.
  std::vector<std::unique_ptr<sbind::Element>> kept;

  template <typename T = v::C_CT_Shape>
  const T* Element(const std::string& xml) {
    auto e = dmltest::Parse<T>(run.io, xml);
    // The pointer is taken before the move. It stays valid when the vector grows, because only the
    // owning unique_ptr is moved and not the element.
    const T* p = e.get();
    kept.push_back(std::move(e));
    return p;
  }
  Shape* Read(const std::string& xml) {
    Shape* s = root->AddShape();
    s->LoadVml(Element(xml));
    return s;
  }
  // An empty result means the property is absent, which the tests must tell apart from a stored 0.
  static std::optional<std::int32_t> P(const AttrSet& s, std::int32_t id) { return s.Find(id, false); }
  // Float properties are stored as the bit pattern of the float in an integer. An absent one comes
  // out as 0.0f here, so presence has to be checked with Has.
  static float F(const AttrSet& s, std::int32_t id) { return std::bit_cast<float>(s.Find(id, false).value_or(0)); }
};

}  // namespace

TEST_F(VmlItems, StyleFromToAndWrap) {
  Shape* s = Read("<v:shape style=\"left:10pt; top:20pt\">"
                  "<w10:wrap type=\"square\"/><w10:wrap type=\"none\"/></v:shape>");
  const VmlStyle* style = s->GetVmlStyle();
  ASSERT_TRUE(style);
  EXPECT_EQ(style->left, Pt(10));
  EXPECT_EQ(style->top, Pt(20));
  Shape* line = root->AddShape();
  line->LoadVml(Element<v::C_CT_Line>("<v:line from=\"0,0\" to=\"100pt,50pt\"/>"));
  const VmlStyle* ends = line->GetVmlStyle();
  EXPECT_EQ(ends->toX, Pt(100));
  EXPECT_EQ(ends->toY, Pt(50));
  // A zero without a unit is still a value that was read: the field is set and its unit is none,
  // not pt.
  EXPECT_EQ(ends->fromX, (VmlMeasure{false, 0, VmlUnit::none}));
  ASSERT_TRUE(style->GetWrap());
  EXPECT_NE(dmltest::Save(run.io, *style->GetWrap()).find("none"), std::string::npos);  // the last one
  // "from" of one or three lengths sets none of the four.
  for (const char* from : {"0", "1pt,2pt,3pt"}) {
    Shape* other = root->AddShape();
    other->LoadVml(Element<v::C_CT_Line>(std::string("<v:line from=\"") + from + "\" to=\"1pt,2pt\"/>"));
    const VmlStyle* o = other->GetVmlStyle();
    EXPECT_FALSE(o->fromX || o->fromY || o->toX || o->toY) << from;
  }
  // The wrap is written back with the shape.
  s->GetPresetGeometry();
  // Lengths are written with two decimals and a closing semicolon, so "10pt" in the source comes
  // back as "10.00pt". Searches in saved styles must use the written form.
  const std::string xml = dmltest::Save(run.io, *s->SaveVml());
  EXPECT_NE(xml.find("wrap"), std::string::npos) << xml;
  EXPECT_NE(xml.find("style=\"left:10.00pt;top:20.00pt;\""), std::string::npos) << xml;
  // A group reads its own style.
  Group* g = root->AddGroup();
  g->LoadVml(Element("<v:shape style=\"width:5pt\"/>"));
  ASSERT_TRUE(g->GetVmlStyle());
  EXPECT_EQ(g->GetVmlStyle()->width, Pt(5));
}

TEST_F(VmlItems, FrameSetsPlacementAndFlips) {
  VmlStyle* style = run.scope->GetFactory()->CreateVmlStyle(run.scope.get());
  // The rectangle is left, top, right, bottom. Here left 100 lies beyond right 0, so the edges are
  // exchanged: left becomes 0, width 100 - 0 = 100, and flip 0 records the horizontal reversal.
  // Top 50 and bottom 150 are in order and give height 100.
  style->SetFrame(RectD{100, 50, 0, 150}, 0.5f);
  EXPECT_EQ(style->flip, 0);
  EXPECT_EQ(style->left, Pt(0));
  EXPECT_EQ(style->top, Pt(50));
  EXPECT_EQ(style->width, Pt(100));
  EXPECT_EQ(style->height, Pt(100));
  EXPECT_EQ(style->position, 1);
  EXPECT_FLOAT_EQ(static_cast<float>(*style->rotation), 0.5f);
  // Both pairs are reversed, which gives flip 2. The next call reverses only top and bottom and
  // gives 1, written as "flip:y" in the text below.
  style->SetFrame(RectD{10, 10, 0, 0}, 0);
  EXPECT_EQ(style->flip, 2);
  style->SetFrame(RectD{0, 10, 10, 0}, 0);
  EXPECT_EQ(style->flip, 1);
  // Uses the same style object on purpose: the flip of 1 comes from the call before, so these
  // steps cannot be reordered.
  style->SetFrame(RectD{0, 0, 10, 10}, 0);
  EXPECT_EQ(style->flip, 1);  // corners in order keep the flip
  EXPECT_EQ(base::Utf16ToUtf8(style->GetText()),
            "flip:y;width:10.00pt;height:10.00pt;left:0.00pt;top:0.00pt;position:absolute;rotation:0.00;");
}

TEST_F(VmlItems, TextBoxPropertiesAndKeptTextbox) {
  Shape* s = Read("<v:shape style=\"position:absolute;mso-next-textbox:#_x0000_s1026;v-text-anchor:top\">"
                  "<v:textbox inset=\"1pt,1pt,1pt,1pt\"/></v:shape>");
  const VmlTextbox* box = s->GetVmlTextbox();
  ASSERT_TRUE(box && box->props);
  // "top" is stored as 0, so the anchor has to be optional. A style that names no anchor must
  // leave it empty, as the last check of this test shows.
  EXPECT_EQ(box->props->textAnchor, 0);
  // The reference is kept without its leading "#".
  EXPECT_EQ(box->props->nextTextbox, u"_x0000_s1026");
  ASSERT_TRUE(box->GetElement());
  // The result is dropped: the call is made for its effect on the shape before SaveVml, whose
  // result is dereferenced unchecked.
  s->GetPresetGeometry();
  EXPECT_NE(dmltest::Save(run.io, *s->SaveVml()).find("inset=\"1pt,1pt,1pt,1pt\""), std::string::npos);
  // Without a style the text box has no properties.
  EXPECT_FALSE(Read("<v:shape/>")->GetVmlTextbox()->props);
  EXPECT_FALSE(Read("<v:shape style=\"left:1pt\"/>")->GetVmlTextbox()->props->textAnchor);
}

TEST_F(VmlItems, ShadowsReadAndApplied) {
  // Only on: grey, 2pt and 2pt, on.
  AttrSet set = run.NewSet();
  Read("<v:shape><v:shadow on=\"t\"/></v:shape>")->ApplyTo(&run.context, set);
  EXPECT_EQ(P(set, pid::kShadowColor), 0x808080);
  // Opacity counts in 65536ths, so 65536 is opaque and the opacity="0.5" further down gives 32768.
  EXPECT_EQ(P(set, pid::kShadowOpacity), 65536);
  EXPECT_EQ(F(set, pid::kShadowOffsetX), 2.0f);
  EXPECT_EQ(F(set, pid::kShadowOffsetY), 2.0f);
  EXPECT_EQ(P(set, pid::kShadow), 1);

  // Empty x and y mean that the offset must not be set. The rows show that an offset in inches or
  // of a single length is left out while the shadow stays on, and that on="f" still brings the 2pt
  // defaults but stores 0 for the shadow.
  struct Case {
    const char* shadow;
    std::optional<float> x, y;
    std::int32_t on;
  } cases[] = {
      {"<v:shadow on=\"t\" offset=\"3pt,4pt\"/>", 3.0f, 4.0f, 1},
      {"<v:shadow on=\"t\" offset=\"0.1in,0.1in\"/>", {}, {}, 1},
      {"<v:shadow on=\"t\" offset=\"3pt\"/>", {}, {}, 1},
      {"<v:shadow on=\"f\"/>", 2.0f, 2.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shadow);
    AttrSet s = run.NewSet();
    Read(std::string("<v:shape>") + c.shadow + "</v:shape>")->ApplyTo(&run.context, s);
    EXPECT_EQ(P(s, pid::kShadow), c.on);
    EXPECT_EQ(s.Has(pid::kShadowOffsetX, false), c.x.has_value());
    if (c.x) {
      EXPECT_EQ(F(s, pid::kShadowOffsetX), *c.x);
    }
    if (c.y) {
      EXPECT_EQ(F(s, pid::kShadowOffsetY), *c.y);
    }
  }
  AttrSet colour = run.NewSet();
  Read("<v:shape><v:shadow on=\"t\" color=\"red\" opacity=\"0.5\"/></v:shape>")->ApplyTo(&run.context, colour);
  // Colours in the set hold red in the low byte, so "red" is 0x0000FF and not 0xFF0000.
  EXPECT_EQ(P(colour, pid::kShadowColor), 0x0000FF);
  EXPECT_EQ(P(colour, pid::kShadowOpacity), 32768);
  AttrSet none = run.NewSet();
  Read("<v:shape/>")->ApplyTo(&run.context, none);
  EXPECT_FALSE(none.Has(pid::kShadow, false) || none.Has(pid::kShadowColor, false));
}

TEST_F(VmlItems, ShadowsExtractedAndWritten) {
  AttrSet set = run.NewSet();
  set.Set(pid::kShadow, 1);
  set.Set(pid::kShadowOffsetX, drawing::prop::FloatBits(1.5f));
  set.Set(pid::kShadowOffsetY, drawing::prop::FloatBits(-2.0f));
  set.Set(pid::kShadowColor, 0x00FF00);
  Shape* shape = root->AddShape();
  shape->ExtractFrom(&run.context, set);
  ASSERT_TRUE(shape->vmlShadow);
  auto e = shape->vmlShadow->SaveVml();
  // A typed view of the element that e owns, valid only as long as e is.
  auto* shadow = sbind::cast<v::C_CT_Shadow>(e.get());
  ASSERT_TRUE(shadow);
  EXPECT_EQ(shadow->get_offset(), u"1.50pt,-2.00pt");
  EXPECT_EQ(shadow->get_on(), 1);
  EXPECT_EQ(shadow->get_color(), u"#00ff00");
  EXPECT_FALSE(shadow->get_offset2());
  EXPECT_EQ(e->local_name(), "shadow");
  // The shadow goes with the shape's VML.
  shape->GetPresetGeometry();
  EXPECT_NE(dmltest::Save(run.io, *shape->SaveVml()).find("offset=\"1.50pt,-2.00pt\""), std::string::npos);

  // No shadow of its own: nothing made, or nothing written.
  for (std::int32_t on : {0, -1}) {
    AttrSet s = run.NewSet();
    // The -1 of the loop is no property value: it stands for a set in which the shadow property is
    // absent, while 0 stores it as off.
    if (on == 0) s.Set(pid::kShadow, 0);
    Shape* other = root->AddShape();
    other->ExtractFrom(&run.context, s);
    EXPECT_FALSE(other->vmlShadow);
    // Goes past the shape, which makes no item at all here, to show that an item extracted from
    // the same set also returns null from SaveVml.
    VmlShadow* direct = run.scope->GetFactory()->CreateVmlShadow(run.scope.get());
    direct->ExtractFrom(&run.context, s);
    EXPECT_FALSE(direct->SaveVml());
  }
}

TEST_F(VmlItems, ShapeTypesAdjustValuesAndElements) {
  Shape* s = Read("<v:shape id=\"_x0000_s7\" type=\"#_x0000_t5\" adj=\"1,,3\" style=\"width:1pt\"/>");
  ASSERT_TRUE(s->FindPresetGeometry());
  EXPECT_EQ(s->FindPresetGeometry()->GetShapeType(), 5);
  s->SetId(7);
  std::string xml = dmltest::Save(run.io, *s->SaveVml());
  EXPECT_NE(xml.find("<v:shape "), std::string::npos) << xml;
  EXPECT_NE(xml.find("type=\"#_x0000_t5\""), std::string::npos) << xml;
  // The empty middle entry must survive: dropping it would move the 3 from the third adjust value
  // to the second.
  EXPECT_NE(xml.find("adj=\"1,,3\""), std::string::npos) << xml;
  xml = dmltest::Save(run.io, *s->SaveVmlForDrawing());
  EXPECT_NE(xml.find("adj=\"1,,3\""), std::string::npos) << xml;
  // A bad adjust list: the shape still loads, without adjust values.
  Shape* bad = Read("<v:shape type=\"#_x0000_t5\" adj=\"1&#10;2\" style=\"left:3pt\"/>");
  // The line break is given as a character reference because an XML parser turns a literal one
  // inside an attribute into a space.
  EXPECT_TRUE(bad->FindPresetGeometry()->AdjustValues().empty());
  EXPECT_EQ(bad->GetVmlStyle()->left, Pt(3));
  // An unknown reference reads as the rectangle and is written as v:rect.
  Shape* unknown = Read("<v:shape type=\"#_x0000_t9999\"/>");
  EXPECT_EQ(unknown->FindPresetGeometry()->GetShapeType(), 1);
  EXPECT_NE(dmltest::Save(run.io, *unknown->SaveVml()).find("<v:rect "), std::string::npos);
  // The picture of v:imagedata.
  Shape* picture = Read("<v:shape type=\"#_x0000_t75\"><v:imagedata o:relid=\"rId3\" r:id=\"rId9\"/></v:shape>");
  ASSERT_TRUE(picture->pictureFill);
  // With both ids present o:relid wins; r:id is used only when it stands alone, as in the next
  // check.
  EXPECT_EQ(picture->pictureFill->relId, u"rId3");
  EXPECT_EQ(Read("<v:shape><v:imagedata r:id=\"rId9\"/></v:shape>")->pictureFill->relId, u"rId9");
}
