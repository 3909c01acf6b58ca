// The shape outline in its four directions, the effect list with its outer shadow, and input that
// is out of range.
#include <gtest/gtest.h>

#include <cmath>

#include "drawingml/ShapeEffect.h"
#include "drawingml/ShapeOutline.h"
#include "drawingml/colour/VmlColor.h"
#include "drawingml/fill/VmlGradientFill.h"
#include "drawingml/tests/Support.h"
#include "platform/drawing/AttributeSet.h"
#include "platform/drawing/PropertyIds.h"

namespace a = msox::ooxml::dml::_2006::main;
namespace v = msox::vml;
using namespace dgxio;

namespace {

// Short XML strings are parsed into binding elements, loaded into outline and effect items from
// the run's factory, and checked in the item's fields, in a property set or in saved XML. Property
// sets go the other way too: an item is extracted from a set and written as DrawingML or VML. A
// round trip joins both directions through the set. The parsed element sits in a fixture member
// until the next call of the same helper replaces it, which ends the earlier element's life.
struct Outlines : ::testing::Test {
  dmltest::Run run;

  ShapeOutline* Line(const std::string& xml) {
    ln_ = dmltest::Parse<a::C_CT_LineProperties>(run.io, xml);
    auto* outline = run.scope->GetFactory()->CreateShapeOutline(run.scope.get());
    outline->LoadLine(ln_.get());
    return outline;
  }
  // The shape's own attributes load first and its children second; VmlStrokes expects a v:stroke
  // with on="t" to switch the line on although the shape says stroked="f".
  ShapeOutline* Vml(const std::string& xml) {
    shape_ = dmltest::Parse<v::C_CT_Shape>(run.io, xml);
    auto* outline = run.scope->GetFactory()->CreateShapeOutline(run.scope.get());
    outline->LoadVmlAttributes(shape_.get());
    outline->LoadVmlChildren(shape_.get());
    return outline;
  }
  AttrSet Apply(ShapePropsBase* item) {
    AttrSet s = run.NewSet();
    item->ApplyTo(&run.context, s, {});
    return s;
  }
  ShapeOutline* Extract(AttrSet& s) {
    auto* outline = run.scope->GetFactory()->CreateShapeOutline(run.scope.get());
    outline->ExtractFrom(&run.context, s);
    return outline;
  }
  // An outline that gives no a:ln comes back as the empty string, so a test can tell "no element
  // written" from an element without content.
  std::string Saved(ShapeOutline* outline) {
    auto e = outline->SaveLine();
    return e ? dmltest::Save(run.io, *e) : std::string();
  }
  // An unset property is an empty optional. EXPECT_FALSE on the result therefore asks for a
  // missing property; a stored 0 is a present value and would fail it.
  static std::optional<std::int32_t> P(const AttrSet& s, std::int32_t id) { return s.Find(id, false); }
  // Floats lie in the set as the bits of a 32-bit integer, so they have to be turned back before a
  // comparison; P would give the raw bits.
  static std::optional<float> F(const AttrSet& s, std::int32_t id) {
    auto v = s.Find(id, false);
    if (!v) return std::nullopt;
    return drawing::prop::BitsFloat(*v);
  }

  std::unique_ptr<a::C_CT_LineProperties> ln_;
  std::unique_ptr<v::C_CT_Shape> shape_;
};

TEST_F(Outlines, LinesRead) {
  // 12700 EMU are one point, hence the width 1.0. The set's colour has red in the low byte, so
  // FF0000 reads as 0xFF, and an opacity of 65536 is 1.0 in 16.16 fixed point.
  auto s = Apply(Line("<a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln>"));
  EXPECT_EQ(P(s, pid::kLine), 1);
  EXPECT_EQ(P(s, pid::kLineColor), 0xFF);
  EXPECT_EQ(P(s, pid::kLineOpacity), 65536);
  EXPECT_EQ(F(s, pid::kLineWidth), 1.0f);

  s = Apply(Line("<a:ln><a:noFill/><a:prstDash val=\"dash\"/></a:ln>"));
  EXPECT_EQ(P(s, pid::kLine), 0);
  EXPECT_FALSE(P(s, pid::kLineColor));
  EXPECT_EQ(P(s, pid::kLineDashing), 6);

  s = Apply(Line("<a:ln><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs></a:gsLst></a:gradFill></a:ln>"));
  EXPECT_EQ(P(s, pid::kLine), 1);
  EXPECT_FALSE(P(s, pid::kLineColor));

  // The head end fills the start arrow properties and the tail end the end arrow ones. A size left
  // out, as on the tail here, sets no property, and a:miter without lim sets the join but no
  // limit. The custom dash is read as 5, the number that LinesWritten sees come back as dot.
  auto* o = Line("<a:ln cap=\"sq\" cmpd=\"thickThin\"><a:custDash><a:ds d=\"1\" sp=\"1\"/></a:custDash><a:miter/>"
                 "<a:headEnd type=\"stealth\" w=\"lg\" len=\"sm\"/><a:tailEnd type=\"arrow\"/></a:ln>");
  EXPECT_EQ(o->dash, 5);
  EXPECT_EQ(o->join, 1);
  EXPECT_FALSE(o->miterLimit);
  s = Apply(o);
  EXPECT_EQ(P(s, pid::kLineEndCapStyle), 1);
  EXPECT_EQ(P(s, pid::kLineStyle), 2);
  EXPECT_EQ(P(s, pid::kLineStartArrowhead), 2);
  EXPECT_EQ(P(s, pid::kLineStartArrowWidth), 2);
  EXPECT_EQ(P(s, pid::kLineStartArrowLength), 0);
  EXPECT_EQ(P(s, pid::kLineEndArrowhead), 5);
  EXPECT_FALSE(P(s, pid::kLineEndArrowWidth));
  EXPECT_EQ(P(s, pid::kLineJoinStyle), 1);
  EXPECT_FALSE(P(s, pid::kLine));  // no fill child: fLine stays as inherited
  // lim counts in thousandths of a percent: 800000 / 100000 = 8.
  EXPECT_EQ(Line("<a:ln><a:miter lim=\"800000\"/></a:ln>")->miterLimit, 8.0);
}

TEST_F(Outlines, LinesWritten) {
  // The dash values one to one; a:custDash comes back as a:prstDash dot.
  for (auto [prst, dash] : {std::pair{"lgDashDot", 9}, {"dashDot", 8}, {"sysDot", 2}, {"solid", 0}}) {
    auto s = Apply(Line(std::string("<a:ln w=\"9525\"><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill><a:prstDash val=\"") +
                        prst + "\"/></a:ln>"));
    EXPECT_EQ(P(s, pid::kLineDashing), dash);
    EXPECT_NE(Saved(Extract(s)).find(std::string("val=\"") + prst + "\""), std::string::npos) << prst;
  }
  auto s = Apply(Line("<a:ln><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill><a:custDash/></a:ln>"));
  EXPECT_NE(Saved(Extract(s)).find("prstDash val=\"dot\""), std::string::npos);

  // 1.5 points times 12700 are the 19050 EMU expected below. The set is used again as the parent
  // of two other sets and as the input of the theme style, so a property added here changes those
  // checks as well.
  AttrSet w = run.NewSet();
  w.Set(pid::kLineWidth, drawing::prop::FloatBits(1.5f));
  std::string xml = Saved(Extract(w));
  EXPECT_NE(xml.find("w=\"19050\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("<a:prstDash/>"), std::string::npos) << xml;  // always written, without val when unset

  // Off only by inheritance: nothing; off on the object: a:ln with a:noFill and the object's own
  // width (no a:prstDash the object does not have).
  AttrSet master = run.NewSet();
  master.Set(pid::kLine, 0);
  AttrSet object = run.NewSet();
  object->SetParent(master.get());
  object.Set(pid::kLineWidth, drawing::prop::FloatBits(2.0f));
  EXPECT_EQ(Saved(Extract(object)), "");
  object.Set(pid::kLine, 0);
  xml = Saved(Extract(object));
  EXPECT_NE(xml.find("<a:noFill/>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("w=\"25400\""), std::string::npos) << xml;
  EXPECT_EQ(xml.find("prstDash"), std::string::npos) << xml;
  // The width comes from the object itself, not from above it.
  AttrSet bare = run.NewSet();
  bare->SetParent(w.get());
  bare.Set(pid::kLine, 0);
  xml = Saved(Extract(bare));
  EXPECT_NE(xml.find("<a:noFill/>"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("w="), std::string::npos) << xml;

  // No own line property at all: no a:ln, even with the line on by default.
  AttrSet inherits = run.NewSet();
  inherits->SetParent(w.get());
  EXPECT_EQ(Saved(Extract(inherits)), "");

  // An a:ln without a fill child keeps its other properties and writes no fill child.
  xml = Saved(Line("<a:ln w=\"25400\"><a:prstDash val=\"dash\"/></a:ln>"));
  EXPECT_EQ(xml.find("Fill"), std::string::npos) << xml;
  EXPECT_NE(xml.find("w=\"2\""), std::string::npos) << xml;  // points, as the reader keeps them
  EXPECT_NE(xml.find("val=\"dash\""), std::string::npos) << xml;

  // The theme's line styles take their widths whatever the set holds.
  auto* theme = run.scope->GetFactory()->CreateShapeOutline(run.scope.get());
  theme->ExtractThemeStyle(0x102, &run.context, w);
  EXPECT_NE(Saved(theme).find("w=\"25400\""), std::string::npos);
  EXPECT_EQ(F(w, pid::kLineWidth), 1.5f);  // the set itself is left alone
}

TEST_F(Outlines, VmlStrokes) {
  // The miter limit is dropped when the join is not a miter; with joinstyle="miter" the same
  // attribute is read as 8.0.
  auto* o = Vml("<v:shape><v:stroke joinstyle=\"round\" miterlimit=\"8\"/></v:shape>");
  EXPECT_EQ(o->join, 2);
  EXPECT_FALSE(o->miterLimit);
  EXPECT_EQ(Vml("<v:shape><v:stroke joinstyle=\"miter\" miterlimit=\"8\"/></v:shape>")->miterLimit, 8.0);
  o = Vml("<v:shape><v:stroke startarrow=\"block\"/></v:shape>");
  EXPECT_EQ(o->headType, 2);
  EXPECT_FALSE(o->tailType);
  EXPECT_EQ(Vml("<v:shape stroked=\"f\"><v:stroke on=\"t\"/></v:shape>")->fillKind, 1);

  // The weight is already in points, and an opacity of 0.5 becomes 0x8000, half of 65536. The VML
  // word thinThick gives style 2, the number that cmpd="thickThin" gives in LinesRead, so the two
  // formats cannot share one mapping by name.
  auto s = Apply(Vml("<v:shape strokecolor=\"#ff0000\" strokeweight=\"2pt\"><v:stroke opacity=\"0.5\" dashstyle=\"LongDash\" "
                     "endcap=\"flat\" linestyle=\"thinThick\" endarrow=\"oval\" endarrowwidth=\"wide\" endarrowlength=\"long\"/>"
                     "</v:shape>"));
  EXPECT_EQ(P(s, pid::kLineColor), 0xFF);
  EXPECT_EQ(P(s, pid::kLineOpacity), 0x8000);
  EXPECT_EQ(F(s, pid::kLineWidth), 2.0f);
  EXPECT_EQ(P(s, pid::kLineDashing), 7);
  EXPECT_EQ(P(s, pid::kLineEndCapStyle), 2);
  EXPECT_EQ(P(s, pid::kLineStyle), 2);
  EXPECT_EQ(P(s, pid::kLineEndArrowhead), 4);
  EXPECT_EQ(P(s, pid::kLineEndArrowWidth), 2);
  EXPECT_EQ(P(s, pid::kLineEndArrowLength), 2);
  EXPECT_EQ(Vml("<v:shape><v:stroke dashstyle=\"dotted\"/></v:shape>")->dash, 0);

  // Word borders: the last one wins.
  o = Vml("<v:shape><w10:bordertop type=\"single\" width=\"4\"/><w10:borderleft type=\"dot\" width=\"12\"/></v:shape>");
  // Border widths are eighths of a point: 12 / 8 = 1.5. The bordertop before it would have given 4
  // / 8 = 0.5.
  EXPECT_EQ(o->dash, 5);
  EXPECT_EQ(o->width, 1.5);
  EXPECT_EQ(o->fillKind, 1);
  o = Vml("<v:shape><w10:borderbottom type=\"double\"/></v:shape>");
  EXPECT_EQ(o->compound, 1);
  EXPECT_EQ(o->dash, 0);
  EXPECT_EQ(Vml("<v:shape><w10:borderright type=\"none\"/></v:shape>")->fillKind, 0);

  // Written: dash names through the table, "solid" for a value it lacks.
  AttrSet set = run.NewSet();
  set.Set(pid::kLineDashing, 2).Set(pid::kLineColor, 0xFF0000).Set(pid::kLineOpacity, 0x8000)
      .Set(pid::kLineWidth, drawing::prop::FloatBits(1.5f)).Set(pid::kLineJoinStyle, 1)
      .Set(pid::kLineMiterLimit, ToFixed(8)).Set(pid::kLineStartArrowhead, 1);
  std::string xml = dmltest::Save(run.io, *Extract(set)->SaveVml());
  for (const char* part : {"dashstyle=\"3 1\"", "color=\"#0000ff\"", "opacity=\"0.5\"", "weight=\"1.5pt\"",
                           "joinstyle=\"miter\"", "miterlimit=\"8\"", "startarrow=\"classic\"", "on=\"t\""})
    EXPECT_NE(xml.find(part), std::string::npos) << part << " in " << xml;
  set.Set(pid::kLineDashing, 11);
  xml = dmltest::Save(run.io, *Extract(set)->SaveVml());
  EXPECT_NE(xml.find("dashstyle=\"solid\""), std::string::npos) << xml;
}

struct Effects : Outlines {
  ShapeEffect* List(const std::string& children) {
    list_ = dmltest::Parse<a::C_CT_EffectList>(run.io, "<a:effectLst>" + children + "</a:effectLst>");
    auto* effect = run.scope->GetFactory()->CreateShapeEffect(run.scope.get());
    effect->Load(list_.get());
    return effect;
  }
  // The result points into saved_, so it ends with the next call. Null can mean no element at all
  // or a list without an outer shadow; a test that must tell them apart looks at saved_.
  a::C_CT_OuterShadowEffect* Exported(AttrSet& s) {
    auto* effect = run.scope->GetFactory()->CreateShapeEffect(run.scope.get());
    effect->ExtractFrom(&run.context, s);
    saved_ = effect->SaveXml();
    auto* list = sbind::cast<a::C_CT_EffectList>(saved_.get());
    return list ? list->get_outerShdw() : nullptr;
  }
  std::unique_ptr<a::C_CT_EffectList> list_;
  std::unique_ptr<sbind::Element> saved_;
};

TEST_F(Effects, ShadowsApplied) {
  // 38100 EMU are 3 points and 2700000 is 45 degrees in 60000ths, so both offsets are 3 * cos 45 =
  // 2.1213. Without dist the distance is 10 points, and without dir the angle is 0, which puts the
  // whole distance on x.
  struct Case {
    const char* attributes;
    float x, y;
  } cases[] = {
      {"dist=\"38100\" dir=\"2700000\"", 2.1213203f, 2.1213203f},
      {"dir=\"5400000\"", 0.0f, 10.0f},
      {"", 10.0f, 0.0f},
  };
  for (const auto& c : cases) {
    auto s = Apply(List(std::string("<a:outerShdw ") + c.attributes + "><a:srgbClr val=\"000000\"><a:alpha val=\"40%\"/></a:srgbClr></a:outerShdw>"));
    SCOPED_TRACE(c.attributes);
    EXPECT_NEAR(*F(s, pid::kShadowOffsetX), c.x, 1e-5);
    EXPECT_NEAR(*F(s, pid::kShadowOffsetY), c.y, 1e-5);
    EXPECT_EQ(P(s, pid::kShadow), 1);
    EXPECT_EQ(P(s, pid::kShadowColor), 0);
    EXPECT_EQ(P(s, pid::kShadowOpacity), ToFixed(0.4f));
  }
  // Scales become 16.16 factors and skews the tangents of their angles: 50000 is 50% and so
  // 0x8000, kx of 2700000 is 45 degrees with tangent 1, and ky of -1200000 is -20 degrees. A
  // shadow without a colour child sets no colour.
  auto s = Apply(List("<a:outerShdw sx=\"50000\" sy=\"-100000\" kx=\"2700000\" ky=\"-1200000\"/>"));
  EXPECT_FALSE(P(s, pid::kShadowColor));
  EXPECT_EQ(P(s, pid::kShadowScaleXToX), 0x8000);
  EXPECT_EQ(P(s, pid::kShadowScaleYToY), -0x10000);
  EXPECT_NEAR(FromFixed(*P(s, pid::kShadowScaleXToY)), 1.0, 1e-4);
  EXPECT_NEAR(FromFixed(*P(s, pid::kShadowScaleYToX)), std::tan(-20 * 3.14159265358979 / 180), 1e-4);

  // Only a:outerShdw counts; an a:effectDag reads nothing.
  auto* glow = List("<a:glow rad=\"10\"><a:srgbClr val=\"FF0000\"/></a:glow>");
  // An effect that read no shadow saves nothing at all, unlike one extracted from a set without a
  // shadow, which writes an empty list.
  EXPECT_TRUE(glow->effects.empty());
  EXPECT_FALSE(glow->SaveXml());
  auto dag = dmltest::Parse<a::C_CT_EffectContainer>(run.io, "<a:effectDag><a:outerShdw dist=\"1\"/></a:effectDag>");
  auto* effect = run.scope->GetFactory()->CreateShapeEffect(run.scope.get());
  effect->Load(dag.get());
  EXPECT_TRUE(effect->effects.empty());
}

TEST_F(Effects, ShadowsExported) {
  // The expected values are the polar form of the offsets: (2, -2) has a length of 2.8284 points,
  // which times 12700 is 35921, and its angle of -45 degrees is written as 315. A zero offset
  // gives direction 0.
  struct Case {
    float x, y;
    std::int64_t dist;
    std::int32_t dir;
  } cases[] = {{0, 2, 25400, 5400000}, {2, -2, 35921, 315 * 60000}, {0, 0, 0, 0}, {-3, 0, 38100, 180 * 60000}};
  for (const auto& c : cases) {
    AttrSet s = run.NewSet();
    s.Set(pid::kShadow, 1).Set(pid::kShadowOffsetX, drawing::prop::FloatBits(c.x)).Set(pid::kShadowOffsetY, drawing::prop::FloatBits(c.y));
    auto* shadow = Exported(s);
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->get_dist(), c.dist);
    EXPECT_NEAR(*shadow->get_dir(), c.dir, 1);
    EXPECT_EQ(shadow->get_blurRad(), 0);
    EXPECT_EQ(shadow->get_rotWithShape(), 0);
    EXPECT_FALSE(shadow->kind_ColorChoice());
  }
  // Without an own fShadow of 1 the list is written empty.
  AttrSet parent = run.NewSet();
  parent.Set(pid::kShadow, 1);
  AttrSet child = run.NewSet();
  child->SetParent(parent.get());
  EXPECT_FALSE(Exported(child));
  ASSERT_TRUE(saved_);
  EXPECT_EQ(saved_->node_count(), 0u);

  // Colour, opacity, scale and skew go back the way they came.
  auto s = Apply(List("<a:outerShdw dist=\"50800\" dir=\"13500000\" sx=\"90000\" sy=\"-23000\" kx=\"-800000\" ky=\"1200000\">"
                      "<a:srgbClr val=\"3366CC\"><a:alpha val=\"50%\"/></a:srgbClr></a:outerShdw>"));
  auto* shadow = Exported(s);
  ASSERT_TRUE(shadow);
  // The tolerances allow for what the set stores: float offsets, 16.16 scales, and tangents in
  // place of the skew angles. kx of -800000 is -13.33 degrees, kept as about -0.237 and turned
  // back into an angle. The binding gives sx as the fraction 0.9, not as 90000.
  EXPECT_NEAR(*shadow->get_dist(), 50800, 2);
  EXPECT_NEAR(*shadow->get_dir(), 13500000, 2);
  EXPECT_NEAR(*shadow->get_sx(), 0.9, 1e-3);
  EXPECT_NEAR(*shadow->get_sy(), -0.23, 1e-3);
  EXPECT_NEAR(*shadow->get_kx(), -800000, 800);
  EXPECT_NEAR(*shadow->get_ky(), 1200000, 1200);
  EXPECT_TRUE(shadow->get_scrgbClr() || shadow->get_srgbClr());
  std::string xml = dmltest::Save(run.io, *saved_);
  EXPECT_NE(xml.find("alpha val=\"50000\""), std::string::npos) << xml;

  // The theme's effect styles have fixed contents.
  auto* theme = run.scope->GetFactory()->CreateShapeEffect(run.scope.get());
  // s still holds the shadow applied above, 50800 EMU away; the expected 23000 shows that the
  // style does not take its distance from the set.
  theme->ExtractThemeStyle(0x302, &run.context, s);
  auto style = theme->SaveEffectStyle();
  xml = dmltest::Save(run.io, *style);
  for (const char* part : {"blurRad=\"40000\"", "dist=\"23000\"", "dir=\"5400000\"", "rotWithShape=\"0\"", "alpha val=\"35000\""})
    EXPECT_NE(xml.find(part), std::string::npos) << part << " in " << xml;
  auto* other = run.scope->GetFactory()->CreateShapeEffect(run.scope.get());
  other->ExtractThemeStyle(0x301, &run.context, s);
  xml = dmltest::Save(run.io, *other->SaveXml());
  EXPECT_NE(xml.find("dist=\"20000\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("alpha val=\"38000\""), std::string::npos) << xml;
}

// Out-of-range input reads without a crash, and every float written into the set is finite.
TEST_F(Effects, BadInputReadsAndStaysFinite) {
  // Looks at the float properties named here, since the bits of an integer or fixed-point entry
  // would mean nothing as a float. std::get throws on an entry that is not a 32-bit integer, so
  // the sets given to it must hold no other kind.
  auto finite = [&](const AttrSet& s) {
    for (const auto& entry : drawing::AttributeSet::EntriesOf(s.get())) {
      std::int32_t bits = std::get<std::int32_t>(entry.value);
      if (entry.id == pid::kLineWidth || entry.id == pid::kShadowOffsetX || entry.id == pid::kShadowOffsetY) {
        EXPECT_TRUE(std::isfinite(drawing::prop::BitsFloat(bits))) << std::hex << entry.id;
      }
    }
  };
  vlo::smart_pointer<color::Manager> m;
  run.scope->GetColorManager(m);
  VML_color reader(m);
  for (auto [text, opacity] : {std::pair{u"#", u""}, {u"#0123456789abcdef0123456789abcdef01234567", u""},
                               {u"[99999999999999999999]", u"0.5"}, {u"x]", u""}, {u"red", u"abc"}, {u"#fff", u"1e400"}}) {
    color::Value out;
    reader.Parse(out, run.io, text, opacity);
    if (out) {
      color::RGBA c;
      out->Resolve(c, nullptr);
      EXPECT_TRUE(std::isfinite(c.r) && std::isfinite(c.a));
    }
  }
  // The numbers overflow at different stages: 1e400 exceeds a double, 1e308 fits a double but not
  // a float, and the long percentages exceed a 32-bit integer. The focus check after the loop
  // takes the first entry by index, so that one has to stay in front.
  const char* shapes[] = {
      "<v:shape><v:fill type=\"gradient\" focus=\"99999999999%\" focusposition=\"1e400,x\" angle=\"1e300\"/></v:shape>",
      "<v:shape><v:fill type=\"gradient\" focus=\"-99999999999%\" opacity=\"1e30\" o:opacity2=\"-1e30\"/></v:shape>",
      "<v:shape strokeweight=\"-5pt\"/>",
      "<v:shape strokeweight=\"1e308pt\"/>",
      "<v:shape><v:stroke weight=\"1e30in\" miterlimit=\"1e300\" joinstyle=\"miter\"/></v:shape>",
      "<v:shape><w10:borderleft type=\"dot\" width=\"99999999999999\"/></v:shape>",
  };
  for (const char* xml : shapes) {
    SCOPED_TRACE(xml);
    auto shape = dmltest::Parse<v::C_CT_Shape>(run.io, xml);
    auto* fill = run.scope->GetFactory()->CreateShapeFill(run.scope.get());
    fill->LoadVmlAttributes(shape.get());
    fill->LoadVmlChildren(shape.get());
    auto* outline = run.scope->GetFactory()->CreateShapeOutline(run.scope.get());
    outline->LoadVmlAttributes(shape.get());
    outline->LoadVmlChildren(shape.get());
    AttrSet s = run.NewSet();
    fill->ApplyTo(&run.context, s, {});
    outline->ApplyTo(&run.context, s, {});
    finite(s);
    Extract(s)->SaveVml();
  }
  // The parsed shape goes out of scope when the lambda returns, so the focus values checked below
  // have to be held by the fill itself.
  auto* saturated = dynamic_cast<VmlGradientFill*>([&] {
    auto shape = dmltest::Parse<v::C_CT_Shape>(run.io, shapes[0]);
    auto* fill = run.scope->GetFactory()->CreateShapeFill(run.scope.get());
    fill->LoadVmlChildren(shape.get());
    return fill->vmlFill;
  }());
  ASSERT_TRUE(saturated);
  // The 99999999999% saturates at the largest 32-bit integer, and the focus position of 1e400
  // falls back to 0.
  EXPECT_EQ(saturated->focus, 2147483647.0);
  EXPECT_EQ(saturated->focusX, 0.0);

  for (const char* xml : {"<a:ln w=\"99999999999\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln>",
                          "<a:ln w=\"-12700\"/>"}) {
    auto s = Apply(Line(xml));
    finite(s);
    Saved(Extract(s));
  }
  // Directions must wrap into one full turn: 2147483647 is 99 turns of 21600000 and 9083647 over,
  // about 151 degrees. The smallest 32-bit value has no positive counterpart, so negating it would
  // overflow, and kx of 5400000 is 90 degrees, where the tangent has no finite value.
  for (const char* xml : {"<a:outerShdw dir=\"2147483647\" dist=\"9223372036854775807\"/>", "<a:outerShdw dir=\"-2147483648\" kx=\"5400000\" sx=\"1e300\"/>"}) {
    auto s = Apply(List(xml));
    finite(s);
    auto* shadow = Exported(s);
    ASSERT_TRUE(shadow);
    EXPECT_GE(*shadow->get_dir(), 0);
    EXPECT_LT(*shadow->get_dir(), 21600000);
  }
}

}  // namespace
