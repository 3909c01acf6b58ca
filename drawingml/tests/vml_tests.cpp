// VML colours, dash-style names, the VML sides of the fills and the VML gradient.
#include <gtest/gtest.h>

#include <cmath>

#include "drawingml/VmlDashStyles.h"
#include "drawingml/colour/VmlColor.h"
#include "drawingml/fill/BlipFill.h"
#include "drawingml/fill/PatternFill.h"
#include "drawingml/fill/SolidFill.h"
#include "drawingml/fill/VmlGradientFill.h"
#include "drawingml/tests/Support.h"
#include "platform/base/Utf.h"

namespace v = msox::vml;
using namespace dgxio;

namespace {

// Members are initialised in the order they are declared, and the order matters: the manager is
// fetched through run, and the reader is built from the manager.
struct Vml : ::testing::Test {
  dmltest::Run run;
  // GetColorManager returns its result through a parameter, so a lambda is needed to initialise
  // the member in place.
  vlo::smart_pointer<color::Manager> manager = [this] {
    vlo::smart_pointer<color::Manager> m;
    run.scope->GetColorManager(m);
    return m;
  }();
  VML_color reader{manager};

  // A text that is no colour leaves the result null. Callers that go on to Rgba or Mods need a
  // text that gives a value, since both dereference it.
  color::Value Parse(std::u16string_view text, std::u16string_view opacity = {}) {
    color::Value out;
    reader.Parse(out, run.io, text, opacity);
    return out;
  }
  static color::RGBA Rgba(const color::Value& v) {
    color::RGBA c;
    v->Resolve(c, nullptr);
    return c;
  }
  // Lists the modifiers in their order, each with its first parameter only, so that a whole list
  // can be compared at once.
  static std::vector<std::pair<std::string, float>> Mods(const color::Value& v) {
    color::C_mod_list list;
    v->GetMods(list);
    std::vector<std::pair<std::string, float>> out;
    for (std::size_t i = 0; i < list.size(); ++i) out.emplace_back(list.at(i)->GetName(), list.at(i)->GetParam(0));
    return out;
  }
  static std::optional<std::int32_t> P(const AttrSet& s, std::int32_t id) { return s.Find(id, false); }

  // A VML shape read into a fill holder and applied to a fresh set.
  ShapeFill* ReadShape(const std::string& xml) {
    // The element is held by the fixture so that it outlives this call. The next ReadShape frees
    // it, so only the element of the latest shape is there.
    shape_ = dmltest::Parse<v::C_CT_Shape>(run.io, xml);
    auto* holder = run.scope->GetFactory()->CreateShapeFill(run.scope.get());
    // Attributes are loaded before children, the order in which the shape's own fill and then its
    // v:fill take effect.
    holder->LoadVmlAttributes(shape_.get());
    holder->LoadVmlChildren(shape_.get());
    return holder;
  }
  // Starts from a new set each time, so a property found in the result was put there by this item,
  // and an absent one was not written by it.
  AttrSet Apply(ShapePropsBase* item) {
    AttrSet s = run.NewSet();
    item->ApplyTo(&run.context, s, {});
    return s;
  }
  AttrSet ApplyShape(const std::string& xml) { return Apply(ReadShape(xml)); }
  // The v:fill the holder extracted from a set writes.
  std::string SaveVmlOf(AttrSet& s) {
    auto* holder = run.scope->GetFactory()->CreateShapeFill(run.scope.get());
    holder->ExtractFrom(&run.context, s);
    auto e = holder->SaveVml();
    // An empty string stands for a holder that has no v:fill to write.
    return e ? dmltest::Save(run.io, *e) : std::string();
  }
  std::unique_ptr<v::C_CT_Shape> shape_;
};

TEST_F(Vml, ColourTexts) {
  // Each pair of hex digits is a byte divided by 255: 4F is 79, 81 is 129 and BD is 189.
  EXPECT_EQ(Rgba(Parse(u"#4F81BD")), (color::RGBA{79 / 255.f, 129 / 255.f, 189 / 255.f, 1}));
  // In the short form each digit is doubled, so "a" becomes "aa".
  EXPECT_EQ(Rgba(Parse(u"#abc")), Rgba(Parse(u"#aabbcc")));
  EXPECT_TRUE(Mods(Parse(u"#abc")).empty());

  auto red = Parse(u"red", u"0.5");
  EXPECT_EQ(Rgba(red).r, 1.0f);
  EXPECT_EQ(Mods(red), (std::vector<std::pair<std::string, float>>{{"alpha", 0.5f}}));
  // Colour names are matched with their case, so "Red" is unknown. It still gives a colour with no
  // red in it and keeps the opacity, where an empty text gives null.
  auto capital = Parse(u"Red", u"0.5");
  color::RGBA c;
  capital->Resolve(c, nullptr);
  EXPECT_EQ(c.r, 0.0f);
  EXPECT_EQ(Mods(capital), (std::vector<std::pair<std::string, float>>{{"alpha", 0.5f}}));
  EXPECT_EQ(FindVmlColorName(u"silver"), 0xC0C0C0u);
  EXPECT_FALSE(FindVmlColorName(u"RED"));

  // A number in brackets at the end makes a scheme entry of that index, with or without a name
  // before it. The opacity passed along is dropped for these, as the empty modifier list shows.
  for (auto [text, index] : {std::pair{u"black [3213]", 3213}, {u"[5]", 5}}) {
    auto entry = Parse(text, u"0.5");
    auto* scheme = dynamic_cast<const color::SchemeEntry*>(entry.get());
    ASSERT_TRUE(scheme) << base::Utf16ToUtf8(text);
    EXPECT_EQ(scheme->Index(), index);
    EXPECT_TRUE(Mods(entry).empty());
  }
  EXPECT_FALSE(Parse(u""));
  // A closing bracket without an opening one is neither an index nor a colour, so the result is
  // null.
  EXPECT_FALSE(Parse(u"x]"));
  // Opacity forms of VML: fractions, 65536ths and percentages.
  EXPECT_EQ(Mods(Parse(u"#000000", u"32768f")), (std::vector<std::pair<std::string, float>>{{"alpha", 0.5f}}));
  // An opacity that cannot be read is ignored: the colour is kept and gets no alpha.
  EXPECT_TRUE(Mods(Parse(u"#000000", u"abc")).empty());
}

TEST_F(Vml, SavedColourTexts) {
  color::C_mod_list mods;
  vlo::smart_pointer<color::AMod> alpha;
  manager->CreateMod(alpha, std::string_view("alpha"), 0.25f);
  mods.Add(alpha);
  color::RGBA c{0.2f, 0.4f, 0.6f, 1};
  color::Value with, without, scheme;
  manager->NewRGB(with, &c, mods);
  manager->NewRGB(without, &c);
  manager->NewSchemeEntry(scheme, color::kAccent2, mods);
  auto t = VML_color::Save(run.io, with);
  // The channels become bytes: 0.2 * 255 = 51 is 33 in hex, 0.4 gives 102 or 66, and 0.6 gives 153
  // or 99.
  EXPECT_EQ(t.color, u"#336699");
  EXPECT_EQ(t.opacity, FormatVmlNumber(0.25));
  EXPECT_EQ(t.opacity, u"0.25");
  t = VML_color::Save(run.io, without);
  EXPECT_EQ(t.color, u"#336699");
  // Without an alpha modifier the opacity is left out, not written as 1.
  EXPECT_FALSE(t.opacity);
  // A scheme entry is saved as black whatever its index, so a theme colour does not survive this
  // path.
  EXPECT_EQ(VML_color::Save(run.io, scheme).color, u"#000000");
  color::RGBA orange{1, 0.5f, 0, 1};
  color::Value o;
  manager->NewRGB(o, &orange);
  // Here 0.5 * 255 = 127.5 goes up to 128, which is 80 in hex.
  EXPECT_EQ(VML_color::Save(run.io, o).color, u"#ff8000");  // UnitToByte rounds to nearest
  // A null colour is accepted and gives neither text.
  t = VML_color::Save(run.io, {});
  EXPECT_FALSE(t.color);
  EXPECT_FALSE(t.opacity);
}

TEST_F(Vml, DashStyleNames) {
  VmlDashStyles styles;
  std::int32_t value = -1;
  styles.FindByName(u"LongDashDot", value);
  EXPECT_EQ(value, 9);
  // The value is reset before each lookup, so -1 afterwards means that nothing was found. The
  // second name has two spaces, while the style is called "3 1" with one: the spacing has to match
  // exactly.
  for (auto name : {u"dot", u"3  1"}) {
    value = -1;
    styles.FindByName(name, value);
    EXPECT_EQ(value, -1);
  }
  std::u16string name;
  EXPECT_TRUE(styles.FindName(2, name));
  EXPECT_EQ(name, u"3 1");
  EXPECT_TRUE(styles.FindName(5, name));
  EXPECT_EQ(name, u"1 1");
  // An index without a style is reported through the return value. DefaultName is a separate call
  // and gives "solid".
  EXPECT_FALSE(styles.FindName(11, name));
  VmlDashStyles::DefaultName(name);
  EXPECT_EQ(name, u"solid");
}

TEST_F(Vml, FillAttributesAndFillChildren) {
  auto s = ApplyShape("<v:shape><v:fill color=\"#00FF00\" opacity=\"0.5\"/></v:shape>");
  EXPECT_EQ(P(s, pid::kFillColor), 0x00FF00);
  // Half of 0x10000, the opaque value.
  EXPECT_EQ(P(s, pid::kFillOpacity), 0x8000);
  EXPECT_EQ(P(s, pid::kFillType), 0);

  s = ApplyShape("<v:shape filled=\"f\"/>");
  EXPECT_EQ(P(s, pid::kFilled), 0);
  // Switching the fill off does not leave the type open: the solid type 0 is written all the same.
  EXPECT_EQ(P(s, pid::kFillType), 0);

  // The v:fill is applied after the shape's own attributes; a later v:fill replaces an earlier one.
  s = ApplyShape("<v:shape fillcolor=\"red\"><v:fill color=\"blue\"/></v:shape>");
  // Blue sits in the high byte of the stored colour, so this is the child's blue and not the red
  // of the attribute.
  EXPECT_EQ(P(s, pid::kFillColor), 0xFF0000);
  auto* holder = ReadShape("<v:shape><v:fill type=\"pattern\"/><v:fill type=\"gradientRadial\"/></v:shape>");
  EXPECT_TRUE(dynamic_cast<VmlGradientFill*>(holder->vmlFill));

  // Neither attributes nor a v:fill: the attribute fill still writes fFilled and the solid type.
  s = ApplyShape("<v:shape/>");
  EXPECT_EQ(P(s, pid::kFilled), 1);
  EXPECT_EQ(P(s, pid::kFillType), 0);
  EXPECT_FALSE(P(s, pid::kFillColor));

  // Pairs a type attribute with a check of the class made for it. The row without a type also
  // rules out BlipFill, so that a class passing as both is not taken for a plain solid fill.
  struct Kind {
    const char* type;
    bool (*is)(ConcreteFill*);
  } kinds[] = {
      {"", [](ConcreteFill* f) { return dynamic_cast<SolidFill*>(f) && !dynamic_cast<BlipFill*>(f); }},
      {" type=\"frame\"", [](ConcreteFill* f) { return dynamic_cast<BlipFill*>(f) != nullptr; }},
      {" type=\"tile\"", [](ConcreteFill* f) { return dynamic_cast<BlipFill*>(f) != nullptr; }},
      {" type=\"pattern\"", [](ConcreteFill* f) { return dynamic_cast<PatternFill*>(f) != nullptr; }},
      {" type=\"gradient\"", [](ConcreteFill* f) { return dynamic_cast<VmlGradientFill*>(f) != nullptr; }},
  };
  // All rows are read with on="f", which shows that a fill that is switched off still gets the
  // class of its type.
  for (const auto& k : kinds)
    EXPECT_TRUE(k.is(ReadShape(std::string("<v:shape><v:fill") + k.type + " on=\"f\"/></v:shape>")->vmlFill)) << k.type;
  s = ApplyShape("<v:shape><v:fill on=\"f\" color=\"red\"/></v:shape>");
  EXPECT_EQ(P(s, pid::kFilled), 0);
}

TEST_F(Vml, PatternFillFromVml) {
  auto* holder = ReadShape(
      "<v:shape><v:fill type=\"pattern\" color=\"red\" color2=\"#0000ff\" o:opacity2=\"0.5\" o:relid=\"rId9\"/></v:shape>");
  auto* pattern = dynamic_cast<PatternFill*>(holder->vmlFill);
  ASSERT_TRUE(pattern);
  ASSERT_TRUE(pattern->picture);
  EXPECT_EQ(pattern->picture->relId, u"rId9");
  // Kept as a fraction while read and turned into 65536ths only by ApplyTo: 0.5 * 65536 = 0x8000.
  EXPECT_EQ(pattern->backOpacity, 0.5);
  auto s = Apply(holder);
  EXPECT_EQ(P(s, pid::kFillBackColor), 0xFF0000);
  EXPECT_EQ(P(s, pid::kFillBackOpacity), 0x8000);
  EXPECT_EQ(P(s, pid::kFillType), 1);
}

TEST_F(Vml, FillsWrittenAsVml) {
  // A solid fill, no fill, and a preset pattern (which has no picture, so no o:relid).
  AttrSet s = run.NewSet();
  s.Set(pid::kFillColor, 0x0000FF).Set(pid::kFillOpacity, 0x8000);
  std::string xml = SaveVmlOf(s);
  // Writing reverses the byte order of the set: 0x0000FF, red in the low byte, becomes "#ff0000".
  EXPECT_NE(xml.find("color=\"#ff0000\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("opacity=\"0.5\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("type=\"solid\""), std::string::npos) << xml;

  AttrSet off = run.NewSet();
  off.Set(pid::kFilled, 0);
  xml = SaveVmlOf(off);
  EXPECT_NE(xml.find("on=\"f\""), std::string::npos) << xml;
  // The bare word also covers color2, so a fill that is off writes no colour of either kind.
  EXPECT_EQ(xml.find("color"), std::string::npos) << xml;

  AttrSet pattern = run.NewSet();
  pattern.Set(pid::kFillType, 1).Set(pid::kFillBlip, 26).Set(pid::kFillColor, 0xFF).Set(pid::kFillBackColor, 0xFFFFFF);
  xml = SaveVmlOf(pattern);
  EXPECT_NE(xml.find("type=\"pattern\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("color2=\"#ffffff\""), std::string::npos) << xml;
  EXPECT_EQ(xml.find("relid"), std::string::npos) << xml;

  // A shade writes a:gradFill as its DrawingML form and the VML gradient as its v:fill.
  AttrSet shade = run.NewSet();
  shade.Set(pid::kFillType, 5).Set(pid::kFillColor, 0xFF).Set(pid::kFillBackColor, 0xFF0000);
  auto* holder = run.scope->GetFactory()->CreateShapeFill(run.scope.get());
  holder->ExtractFrom(&run.context, shade);
  ASSERT_TRUE(holder->SaveXml());
  EXPECT_EQ(holder->SaveXml()->local_name(), "gradFill");
  auto vml = holder->SaveVml();
  ASSERT_TRUE(vml);
  xml = dmltest::Save(run.io, *vml);
  EXPECT_NE(xml.find("type=\"gradientRadial\""), std::string::npos) << xml;

  // A DrawingML gradient alone writes an empty v:fill, a picture fill a solid one.
  // (Items belong to their scope's collector: they are made with new and never deleted here.)
  auto* gradient = new GradientFill(run.scope.get());
  xml = dmltest::Save(run.io, *gradient->SaveVml());
  EXPECT_EQ(xml.find("type="), std::string::npos) << xml;
  auto* picture = new BlipFill(run.scope.get());
  xml = dmltest::Save(run.io, *picture->SaveVml());
  EXPECT_NE(xml.find("type=\"solid\""), std::string::npos) << xml;
}

// One row of the angle test: the attributes added to a red to blue gradient and what the set must
// hold afterwards. Colours have red in the low byte, so 0x0000FF is red and 0xFF0000 is blue.
struct GradientCase {
  const char* attributes;
  double fillAngle;  // NaN: not written
  std::uint32_t fillColor, fillBackColor;
  std::int32_t fillType = 7;
};

TEST_F(Vml, GradientAnglesAndColours) {
  const double none = std::nan("");
  // Angles are brought into the range from -180 up to but not including 180, so 270 becomes 270 -
  // 360 = -90 and 180 becomes -180. When the result is negative the two colours change places; for
  // 0, 90 or no angle they stay.
  const GradientCase cases[] = {
      {"angle=\"-45\"", -45, 0xFF0000, 0x0000FF},
      {"angle=\"180\"", -180, 0xFF0000, 0x0000FF},
      {"angle=\"270\"", -90, 0xFF0000, 0x0000FF},
      {"angle=\"90\"", 90, 0x0000FF, 0xFF0000},
      {"angle=\"0\"", 0, 0x0000FF, 0xFF0000},
      {"", none, 0x0000FF, 0xFF0000},
  };
  for (const auto& c : cases) {
    auto s = ApplyShape(std::string("<v:shape><v:fill type=\"gradient\" color=\"red\" color2=\"blue\" ") + c.attributes +
                        "/></v:shape>");
    SCOPED_TRACE(c.attributes);
    EXPECT_EQ(P(s, pid::kFillType), c.fillType);
    // NaN never equals itself, so the marker for an absent angle has to be tested with isnan.
    if (std::isnan(c.fillAngle)) EXPECT_FALSE(P(s, pid::kFillAngle));
    else EXPECT_EQ(P(s, pid::kFillAngle), ToFixed(c.fillAngle));
    EXPECT_EQ(P(s, pid::kFillColor), c.fillColor);
    EXPECT_EQ(P(s, pid::kFillBackColor), c.fillBackColor);
  }
}

TEST_F(Vml, GradientFocusOpacityAndRadialForm) {
  auto s = ApplyShape("<v:shape><v:fill type=\"gradient\" focus=\"50%\"/></v:shape>");
  EXPECT_EQ(P(s, pid::kFillFocus), 50);
  EXPECT_EQ(P(s, pid::kFillColor), 0xFFFFFF);  // colours default to opaque white
  s = ApplyShape("<v:shape><v:fill type=\"gradient\" focus=\"-50%\"/></v:shape>");
  EXPECT_EQ(P(s, pid::kFillFocus), -50);
  s = ApplyShape("<v:shape><v:fill type=\"gradient\" focus=\"x\"/></v:shape>");
  // An unreadable focus is stored as 0, not left out.
  EXPECT_EQ(P(s, pid::kFillFocus), 0);

  s = ApplyShape("<v:shape><v:fill type=\"gradient\" focusposition=\"0.3\"/></v:shape>");
  EXPECT_EQ(P(s, pid::kFillToLeft), ToFixed(0.3));
  // A focusposition with one number sets the left value and gives 0 for the top.
  EXPECT_EQ(P(s, pid::kFillToTop), 0);
  s = ApplyShape("<v:shape><v:fill type=\"gradient\" focusposition=\"\"/></v:shape>");
  // Present but empty, the attribute stores 0 in all four values. The radial case below, which has
  // no such attribute, gets 0.5 for the right one.
  for (std::int32_t id : {pid::kFillToLeft, pid::kFillToTop, pid::kFillToRight, pid::kFillToBottom}) EXPECT_EQ(P(s, id), 0);

  // The separate opacities replace those of the colours of a linear gradient, at the swapped ends
  // when it is reversed; a radial gradient keeps the colours' own.
  s = ApplyShape("<v:shape><v:fill type=\"gradient\" opacity=\"0.5\" color=\"red\"/></v:shape>");
  EXPECT_EQ(P(s, pid::kFillOpacity), 0x8000);
  s = ApplyShape("<v:shape><v:fill type=\"gradient\" angle=\"-90\" opacity=\"0.5\"/></v:shape>");
  // The angle of -90 reverses the gradient, so the 0.5 belonging to the first colour lands on the
  // back colour. The front gets the second colour's opacity, which was not given and so is opaque,
  // 0x10000.
  EXPECT_EQ(P(s, pid::kFillBackOpacity), 0x8000);
  EXPECT_EQ(P(s, pid::kFillOpacity), 0x10000);
  s = ApplyShape("<v:shape><v:fill type=\"gradientRadial\" opacity=\"0.5\" o:opacity2=\"0.25\"/></v:shape>");
  EXPECT_EQ(P(s, pid::kFillType), 6);
  EXPECT_EQ(P(s, pid::kFillFocus), 100);
  // Neither 0.5 nor 0.25 arrives here: both colours were left at their opaque defaults, and a
  // radial gradient takes no opacity from the separate attributes.
  EXPECT_EQ(P(s, pid::kFillOpacity), 0x10000);
  EXPECT_EQ(P(s, pid::kFillToRight), ToFixed(0.5));
  s = ApplyShape("<v:shape><v:fill type=\"gradient\" rotate=\"t\"/></v:shape>");
  EXPECT_EQ(P(s, pid::kFillRotateWithShape), 1);
}

TEST_F(Vml, GradientsWritten) {
  // Runs the writing half alone, from a set through ExtractFrom to the text of the v:fill.
  auto write = [&](AttrSet& s) {
    auto* fill = new VmlGradientFill(run.scope.get());
    fill->ExtractFrom(&run.context, s);
    return dmltest::Save(run.io, *fill->SaveVml());
  };
  AttrSet s = run.NewSet();
  s.Set(pid::kFillType, 4).Set(pid::kFillAngle, ToFixed(270)).Set(pid::kFillColor, 0xFF).Set(pid::kFillBackColor, 0xFF0000);
  std::string xml = write(s);
  // 270 is -90 in the attribute set's range: the colours were swapped on the way in.
  EXPECT_NE(xml.find("type=\"gradient\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("angle=\"270\""), std::string::npos) << xml;
  // The set has red in front, yet blue is written as the first colour, because -90 is negative and
  // the swap made on reading is undone. The space in front of the name makes the search match the
  // whole attribute name.
  EXPECT_NE(xml.find(" color=\"#0000ff\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("color2=\"#ff0000\""), std::string::npos) << xml;
  EXPECT_EQ(xml.find("focus"), std::string::npos) << xml;

  AttrSet f = run.NewSet();
  f.Set(pid::kFillType, 7).Set(pid::kFillFocus, -50).Set(pid::kFillAngle, ToFixed(30)).Set(pid::kFillColor, 0xFF)
      .Set(pid::kFillBackColor, 0xFF0000);
  xml = write(f);
  EXPECT_NE(xml.find("focus=\"50%\""), std::string::npos) << xml;
  // A negative focus is written as the positive one with the gradient turned by half a circle: -50
  // becomes 50%, the angle 30 + 180 = 210, and the colours change places.
  EXPECT_NE(xml.find("angle=\"210\""), std::string::npos) << xml;
  EXPECT_NE(xml.find(" color=\"#0000ff\""), std::string::npos) << xml;

  AttrSet r = run.NewSet();
  r.Set(pid::kFillType, 6).Set(pid::kFillToLeft, ToFixed(0.25)).Set(pid::kFillToTop, ToFixed(0.75)).Set(pid::kFillColor, 0xFF);
  xml = write(r);
  EXPECT_NE(xml.find("focusposition=\"0.25,0.75\""), std::string::npos) << xml;
  // The set says nothing about rotation here, and the attribute is still written as "t".
  EXPECT_NE(xml.find("rotate=\"t\""), std::string::npos) << xml;
}

TEST_F(Vml, GradientsSurviveOpenAndSave) {
  // Every angle, each end colour and the focus come back from apply, extract and apply again.
  for (int angle = -180; angle <= 360; angle += 15)
    for (const char* focus : {"", " focus=\"0\"", " focus=\"50%\"", " focus=\"-50%\""}) {
      // The loops cover 37 angles, from -180 to 360 in steps of 15, with four forms of focus: 148
      // round trips.
      std::string xml = "<v:shape><v:fill type=\"gradient\" color=\"#ff0000\" color2=\"#0000ff\" angle=\"" +
                        std::to_string(angle) + "\"" + focus + "/></v:shape>";
      SCOPED_TRACE(xml);
      AttrSet first = ApplyShape(xml);
      auto* fill = new VmlGradientFill(run.scope.get());
      fill->ExtractFrom(&run.context, first);
      auto written = fill->SaveVml();
      auto* again = new VmlGradientFill(run.scope.get());
      // Loads from the element in memory, which must live until the new fill has been applied.
      again->LoadVml(written.get());
      AttrSet second = Apply(again);
      for (std::int32_t id : {pid::kFillColor, pid::kFillBackColor, pid::kFillType}) EXPECT_EQ(P(second, id), P(first, id)) << id;
      // A negative focus comes back in its equivalent form, so angle and focus differ while the
      // colours agree. With 30 and -50 the fill is written as 210 and 50%; read again, 210 becomes
      // -150, which swaps the colours back to their first order.
      if (std::string(focus).find('-') == std::string::npos) {
        EXPECT_EQ(P(second, pid::kFillAngle), P(first, pid::kFillAngle));
        EXPECT_EQ(P(second, pid::kFillFocus), P(first, pid::kFillFocus));
      }
    }
}

}  // namespace
