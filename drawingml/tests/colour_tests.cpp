// Colour values, modifiers, schemes and maps, and the DrawingML colour reader and writer.
#include <gtest/gtest.h>

#include <cmath>

#include "drawingml/TokenMap.h"
#include "drawingml/colour/XmlColor.h"
#include "drawingml/tests/Support.h"

namespace a = msox::ooxml::dml::_2006::main;
using namespace dgxio;
using color::RGBA;

namespace {

// One step of an 8-bit channel, the default tolerance of ExpectNear.
constexpr float kByte = 1.0f / 255;

void ExpectNear(const RGBA& got, const RGBA& want, float tol = kByte) {
  EXPECT_NEAR(got.r, want.r, tol);
  EXPECT_NEAR(got.g, want.g, tol);
  EXPECT_NEAR(got.b, want.b, tol);
  EXPECT_NEAR(got.a, want.a, tol);
}

// Builds an RGB value whose modifiers stand in the order given, since the order affects the
// result.
color::Value Rgb(color::Manager& m, RGBA c, std::initializer_list<std::pair<const char*, float>> mods = {}) {
  color::C_mod_list list;
  for (auto [name, v] : mods) {
    vlo::smart_pointer<color::AMod> mod;
    m.CreateMod(mod, std::string_view(name), v);
    list.Add(mod);
  }
  color::Value out;
  m.NewRGB(out, &c, list);
  return out;
}

// One row of the modifier table: a start colour, the modifiers in order, and the colour they must
// resolve to.
struct ModCase {
  const char* what;
  RGBA in;
  std::vector<std::pair<const char*, float>> mods;
  RGBA want;
};

TEST(Modifiers, AppliedInOrderGiveTheStandardsColours) {
  auto m = color::Manager::Create();
  // The first row worked out: the colour has luminance 0.4 and saturation 0.5. 0.4 * 0.75 + 0.25
  // gives luminance 0.55; with the saturation kept, the channels spread 0.225 to either side, so
  // 0.325 and 0.775.
  const ModCase cases[] = {
      {"lumMod then lumOff", {0.2f, 0.4f, 0.6f, 1}, {{"lumMod", 0.75f}, {"lumOff", 0.25f}}, {0.325f, 0.55f, 0.775f, 1}},
      {"lumMod 1 keeps the colour", {1, 0, 0.5f, 1}, {{"lumMod", 1}}, {1, 0, 0.5f, 1}},
      // Tint and shade mix in linear light: a quarter of black is 0.75 of white's light (0.881 in sRGB).
      {"tint", {0, 0, 0, 0.5f}, {{"tint", 0.25f}}, {0.88083f, 0.88083f, 0.88083f, 0.5f}},
      {"tint 20 % of black is E7", {0, 0, 0, 1}, {{"tint", 0.2f}}, {231 / 255.f, 231 / 255.f, 231 / 255.f, 1}},
      {"tint 1 keeps the colour", {0.2f, 0.4f, 0.6f, 1}, {{"tint", 1}}, {0.2f, 0.4f, 0.6f, 1}},
      {"shade", {1, 1, 1, 1}, {{"shade", 0.5f}}, {0.73536f, 0.73536f, 0.73536f, 1}},
      {"shade 0 is black", {0.3f, 0.6f, 0.9f, 1}, {{"shade", 0}}, {0, 0, 0, 1}},
      {"gray", {1, 0, 0, 1}, {{"gray", 0}}, {0.212671f, 0.212671f, 0.212671f, 1}},
      {"inv inverts", {1, 0.2f, 0.2f, 1}, {{"inv", 0}}, {0, 0.8f, 0.8f, 1}},
      {"comp turns the hue half way", {1, 0.2f, 0.2f, 1}, {{"comp", 0}}, {0.2f, 1, 1, 1}},
      {"hue", {1, 0, 0, 1}, {{"hue", 120}}, {0, 1, 0, 1}},
      {"hueOff wraps past 360", {1, 0, 1, 1}, {{"hueOff", 90}}, {1, 0.5f, 0, 1}},
      {"hueOff wraps below 0", {1, 0, 0, 1}, {{"hueOff", -90}}, {0.5f, 0, 1, 1}},
      {"hueMod", {0, 1, 0, 1}, {{"hueMod", 2}}, {0, 0, 1, 1}},
      {"satMod 0 gives the grey of the luminance", {0.2f, 0.4f, 0.6f, 1}, {{"satMod", 0}}, {0.4f, 0.4f, 0.4f, 1}},
      {"sat and satOff", {0.5f, 0.5f, 0.5f, 1}, {{"sat", 0.5f}, {"satOff", 0.5f}}, {1, 0, 0, 1}},
      {"lum", {1, 0, 0, 1}, {{"lum", 0.75f}}, {1, 0.5f, 0.5f, 1}},
      {"alphaOff clamps only at the end", {0, 0, 0, 0.8f}, {{"alphaOff", 0.5f}}, {0, 0, 0, 1}},
      {"alphaOff then alphaMod", {0, 0, 0, 0.8f}, {{"alphaOff", 0.5f}, {"alphaMod", 0.5f}}, {0, 0, 0, 0.65f}},
      {"alpha", {1, 1, 1, 1}, {{"alpha", 0.4f}}, {1, 1, 1, 0.4f}},
      {"channels", {1, 1, 1, 1}, {{"redMod", 0.5f}, {"green", 0.25f}, {"blueOff", -1}}, {0.5f, 0.25f, 0, 1}},
      {"channel offsets", {0, 0, 0, 1}, {{"redOff", 0.2f}, {"greenMod", 2}, {"blue", 0.6f}, {"red", 0.1f}}, {0.1f, 0, 0.6f, 1}},
      {"gamma then invGamma and unknown names change nothing", {0.3f, 0.6f, 0.9f, 1}, {{"gamma", 0}, {"invGamma", 0}, {"LumMod", 0.1f}}, {0.3f, 0.6f, 0.9f, 1}},
      {"gamma is the sRGB shift", {0.5f, 0, 1, 1}, {{"gamma", 0}}, {0.73536f, 0, 1, 1}},
      {"invGamma its inverse", {0.73536f, 0, 1, 1}, {{"invGamma", 0}}, {0.5f, 0, 1, 1}},
      // Between gamma and invGamma a tint mixes the stored components: 005528 at 48.6 % is 83AC96.
      {"gamma, tint, invGamma", {0, 85 / 255.f, 40 / 255.f, 1}, {{"gamma", 0}, {"tint", 0.48627f}, {"invGamma", 0}},
       {131 / 255.f, 172 / 255.f, 150 / 255.f, 1}},
  };
  for (const auto& c : cases) {
    // All rows share the same check, so the trace is what tells which one failed.
    SCOPED_TRACE(c.what);
    color::C_mod_list list;
    // Order matters: alpha 0.8 with alphaOff 0.5 and then alphaMod 0.5 gives 1.3 * 0.5 = 0.65.
    // Clamping after the first step would give 0.5.
    for (auto [name, v] : c.mods) {
      vlo::smart_pointer<color::AMod> mod;
      m->CreateMod(mod, std::string_view(name), v);
      list.Add(mod);
    }
    color::Value value;
    m->NewRGB(value, &c.in, list);
    RGBA out;
    // An RGB value refers to no scheme entry, so it resolves without a scheme.
    value->Resolve(out, nullptr);
    ExpectNear(out, c.want);
  }
}

TEST(Modifiers, ListsCopyOnWriteAndNamesShareOnePointer) {
  auto m = color::Manager::Create();
  vlo::smart_pointer<color::AMod> x, y, bad, wide;
  m->CreateMod(x, std::string_view("lumMod"), 0.5f);
  m->CreateMod(y, std::string_view("lumMod"), 0.5f);
  // Names are matched by exact case, so this one is unknown and is reported as "null".
  m->CreateMod(bad, std::string_view("LumMod"), 0.5f);
  // An overlong name, passed as UTF-16, must end the same way as any unknown one.
  m->CreateMod(wide, std::u16string(70, u'a'), 0.5f);
  EXPECT_NE(x.get(), y.get());
  // This compares the addresses of the names, not their characters: two separate modifiers of one
  // kind point to the same name text.
  EXPECT_EQ(x->GetName(), y->GetName());
  EXPECT_STREQ(bad->GetName(), "null");
  EXPECT_STREQ(wide->GetName(), "null");
  color::C_mod_list one;
  one.Add(x);
  // Copying shares the storage. The Add below has to split it first, or the modifier would turn up
  // in the first list as well.
  color::C_mod_list two = one;
  EXPECT_TRUE(two.SharesWith(one));
  two.Add(y);
  EXPECT_EQ(one.size(), 1u);
  EXPECT_EQ(two.size(), 2u);
  EXPECT_FALSE(two.SharesWith(one));
}

TEST(Schemes, MappingPlaceholderAndCycles) {
  auto m = color::Manager::Create();
  vlo::smart_pointer<color::Scheme> scheme;
  m->NewScheme(scheme);
  scheme->SetValue(9, Rgb(*m, {0, 0, 1, 1}));
  scheme->SetValue(5, Rgb(*m, {0, 1, 0, 1}));
  vlo::smart_pointer<color::Mapping> map;
  m->NewMapping(map, scheme.get());
  // Entry 4 is redirected to slot 9, which holds blue. Entry 5 has no mapping and reads slot 5,
  // green, directly.
  map->SetMapping(4, 9);
  color::Value e4, e5;
  m->NewSchemeEntry(e4, 4);
  m->NewSchemeEntry(e5, 5);
  RGBA out;
  e4->Resolve(out, map.get());
  ExpectNear(out, {0, 0, 1, 1});
  e5->Resolve(out, map.get());
  ExpectNear(out, {0, 1, 0, 1});
  // An empty slot resolves to opaque black, whereas GetValue hands back an empty value, so callers
  // can tell the two apart.
  scheme->GetColor(out, 3);
  ExpectNear(out, {0, 0, 0, 1});
  color::Value none;
  scheme->GetValue(none, 3);
  EXPECT_FALSE(none);

  // phClr with a shade: the placeholder's colour, black without one or without a scheme.
  vlo::smart_pointer<color::AMod> shade;
  m->CreateMod(shade, std::string_view("shade"), 0.5f);
  color::C_mod_list mods;
  mods.Add(shade);
  color::Value ph;
  m->NewSchemeEntry(ph, color::kPhClr, mods);
  auto red = Rgb(*m, {1, 0, 0, 1});
  // The placeholder takes the place of phClr first and the entry's own shade is applied to it
  // afterwards.
  ph->ResolveWithPlaceholder(out, scheme.get(), red.get());
  ExpectNear(out, {0.73536f, 0, 0, 1});  // half of red's light
  ph->ResolveWithPlaceholder(out, scheme.get(), nullptr);
  ExpectNear(out, {0, 0, 0, 1});
  // A placeholder alone is not enough: without a scheme the result is black too.
  ph->ResolveWithPlaceholder(out, nullptr, red.get());
  ExpectNear(out, {0, 0, 0, 1});

  // A scheme whose accent1 refers to itself, or two entries referring to each other, ends in black.
  scheme->SetValue(4, e4);
  scheme->GetColor(out, 4);
  ExpectNear(out, {0, 0, 0, 1});
  // Slots 6 and 7 refer to each other, a loop that a check for direct self-reference would miss.
  // It is entered through the map this time.
  color::Value e6;
  m->NewSchemeEntry(e6, 6);
  scheme->SetValue(7, e6);
  color::Value e7;
  m->NewSchemeEntry(e7, 7);
  scheme->SetValue(6, e7);
  e6->Resolve(out, map.get());
  ExpectNear(out, {0, 0, 0, 1});
}

TEST(Manager, SharedValuesWithoutModifiers) {
  auto m = color::Manager::Create();
  color::Value a1, a2, b1, b2, s25;
  m->NewSchemeEntry(a1, 3);
  m->NewSchemeEntry(a2, 3);
  // Entries without modifiers are shared per index, so pointer equality holds. A modifier list,
  // even the same one, gives separate values.
  EXPECT_EQ(a1.get(), a2.get());
  vlo::smart_pointer<color::AMod> mod;
  m->CreateMod(mod, std::string_view("alpha"), 0.5f);
  color::C_mod_list list;
  list.Add(mod);
  m->NewSchemeEntry(b1, 3, list);
  m->NewSchemeEntry(b2, 3, list);
  EXPECT_NE(b1.get(), b2.get());
  m->NewSystemColor(s25, 25);
  RGBA out;
  s25->Resolve(out, nullptr);
  ExpectNear(out, {0, 0, 0, 1});
}

TEST(Conversions, BytesRoundToNearestAndSurvive) {
  // 0.5 * 255 is 127.5, which rounds up to 128. Input outside 0 to 1 is clamped rather than
  // wrapped.
  EXPECT_EQ(color::UnitToByte(0.5f), 128);
  EXPECT_EQ(color::UnitToByte(1.2f), 255);
  EXPECT_EQ(color::UnitToByte(-0.1f), 0);
  // Each byte must come back from its unit value; truncation instead of rounding could lose a step
  // here.
  for (int n = 0; n < 256; ++n) EXPECT_EQ(color::UnitToByte(static_cast<float>(n / 255.0)), n);
  // Red sits in the lowest byte: 0.2, 0.4 and 0.6 are 0x33, 0x66 and 0x99, read from the right.
  EXPECT_EQ(color::ToColorRef({0.2f, 0.4f, 0.6f, 1}), 0x996633u);
}

// Reads and writes colours with the manager of the run's scope. The colour markup is wrapped in a
// solidFill, because LoadChoice looks for the colour among the children of the element it gets.
struct Xml : ::testing::Test {
  dmltest::Run run;
  vlo::smart_pointer<color::Manager> m;
  Xml() { run.scope->GetColorManager(m); }
  color::Value Read(const std::string& xml) {
    auto fill = dmltest::Parse<a::C_CT_SolidColorFillProperties>(run.io, "<a:solidFill>" + xml + "</a:solidFill>");
    color::Value v;
    XML_color(m).LoadChoice(v, fill.get());
    return v;
  }
  // Writes the value and parses the written markup again.
  std::unique_ptr<a::C_CT_SolidColorFillProperties> io_fill(const color::Value& v) {
    auto fill = io_->Create<a::C_CT_SolidColorFillProperties>();
    SetDmlName(fill.get(), "solidFill");
    // The fill takes over the saved colour element, so nothing is left to free here.
    fill->adopt_node(XML_color::Save(io_, v));
    // Going through text, not just through elements, brings the precision of the written numbers
    // into the test.
    auto text = dmltest::Save(io_, *fill);
    auto back = io_->Create<a::C_CT_SolidColorFillProperties>();
    auto s = vlo::smart_pointer<vlo::Stream>::adopt(vlo::create_Stream(text, "c.xml"));
    EXPECT_TRUE(sbind::sax::load_element_here(io_, nullptr, s.get(), back.get()));
    return back;
  }
  // Must stay declared after run: members are initialised in order of declaration, and this one
  // reads run.io.
  sbind::impl::IOSCOPE* io_ = run.io;
  RGBA Resolved(const color::Value& v, color::AScheme* scheme = nullptr) {
    RGBA out;
    v->Resolve(out, scheme);
    return out;
  }
};

TEST_F(Xml, ReadsEachKindWithItsModifiers) {
  // The unknown child between the two modifiers must be skipped without dropping the one after it,
  // which leaves two. Values are in thousandths of a percent, so 25000 reads as 0.25.
  auto v = Read("<a:srgbClr val=\"4F81BD\"><a:lumMod val=\"75000\"/><a:bogus val=\"1\"/><a:lumOff val=\"25000\"/></a:srgbClr>");
  color::C_mod_list mods;
  v->GetMods(mods);
  ASSERT_EQ(mods.size(), 2u);
  EXPECT_STREQ(mods.at(0)->GetName(), "lumMod");
  EXPECT_FLOAT_EQ(mods.at(1)->GetParam(0), 0.25f);
  auto* rgb = dynamic_cast<color::RGBConstant*>(v.get());
  ASSERT_TRUE(rgb);
  ExpectNear(rgb->Color(), {0.3098f, 0.5059f, 0.7412f, 1}, 0.0005f);

  // Scheme colours without modifiers are shared by the manager, so two separate reads give the
  // same object.
  EXPECT_EQ(Read("<a:schemeClr val=\"accent1\"/>").get(), Read("<a:schemeClr val=\"accent1\"/>").get());
  auto ph = Read("<a:schemeClr val=\"phClr\"><a:shade val=\"50000\"/></a:schemeClr>");
  EXPECT_EQ(dynamic_cast<color::SchemeEntry*>(ph.get())->Index(), color::kPhClr);
  // The system colour's index is kept; the white in lastClr does not turn it into a fixed RGB
  // value.
  auto sys = Read("<a:sysClr val=\"windowText\" lastClr=\"FFFFFF\"/>");
  EXPECT_EQ(dynamic_cast<color::SystemColor*>(sys.get())->Index(), 8);
  // Hue is in 60000ths of a degree: 14400000 is 240 degrees, pure blue at full saturation and half
  // luminance.
  ExpectNear(Resolved(Read("<a:hslClr hue=\"14400000\" sat=\"100000\" lum=\"50000\"/>")), {0, 0, 1, 1});
  // Half of full light becomes 0.5 to the power of 1/2.2, about 0.7297. The modifiers use the sRGB
  // curve instead, which gives 0.73536.
  ExpectNear(Resolved(Read("<a:scrgbClr r=\"50000\" g=\"0\" b=\"100000\"/>")), {0.7297f, 0, 1, 1}, 0.0005f);
  // The two spellings are separate entries with different blue, 139 and 143, so one must not be
  // made an alias of the other.
  ExpectNear(Resolved(Read("<a:prstClr val=\"dkSeaGreen\"/>")), {143 * kByte, 188 * kByte, 139 * kByte, 1});
  ExpectNear(Resolved(Read("<a:prstClr val=\"darkSeaGreen\"/>")), {143 * kByte, 188 * kByte, 143 * kByte, 1});
  // A preset colour without a name reads as red, not as an empty value.
  ExpectNear(Resolved(Read("<a:prstClr/>")), {1, 0, 0, 1});
  ExpectNear(Resolved(Read("<a:srgbClr val=\"FF8000\"><a:comp/></a:srgbClr>")), {0, 0.5f, 1, 1});
  EXPECT_FALSE(Read("<a:bogus/>"));
}

TEST_F(Xml, WritesScRgbWithTheLastAlphaOnly) {
  // Two alphas with a lumMod between them: the saved element carries the last alpha, 25 %, while
  // the lumMod is neither written nor worked into the channels.
  auto v = Read("<a:srgbClr val=\"FF8000\"><a:alpha val=\"50000\"/><a:lumMod val=\"50000\"/><a:alpha val=\"25000\"/></a:srgbClr>");
  auto e = XML_color::Save(run.io, v);
  auto* sc = sbind::cast<a::C_CT_ScRgbColor>(e.get());
  ASSERT_TRUE(sc);
  EXPECT_EQ(sc->local_name(), "scrgbClr");
  EXPECT_NEAR(*sc->get_r(), 1.0, 1e-5);
  // 0x80 is 128, so green is written as (128 / 255) to the power of 2.2, a linear value.
  EXPECT_NEAR(*sc->get_g(), std::pow(128 / 255.0, 2.2), 1e-5);
  ASSERT_EQ(sc->count_alpha(), 1u);
  EXPECT_NEAR(*sc->item_alpha(0)->get_val(), 0.25, 1e-5);
  EXPECT_EQ(sc->count_lumMod(), 0u);

  auto scheme = XML_color::Save(run.io, Read("<a:schemeClr val=\"tx2\"/>"));
  EXPECT_EQ(sbind::cast<a::C_CT_SchemeColor>(scheme.get())->get_val(),
            EnumToken(a::C_CT_SchemeColor::kType, "val", "tx2"));
  // An empty value gives no element, so callers must be ready for null.
  EXPECT_FALSE(XML_color::Save(run.io, color::Value()));
}

TEST_F(Xml, EveryGreyLevelSurvivesAHundredSaves) {
  for (int n = 0; n < 256; ++n) {
    RGBA c{static_cast<float>(n / 255.0), static_cast<float>(n / 255.0), static_cast<float>(n / 255.0), 1};
    color::Value v;
    m->NewRGB(v, &c);
    // Each round starts from what the previous one read, so even a tiny drift per save would add
    // up to a visible step.
    for (int cycle = 0; cycle < 100; ++cycle) {
      auto fill = io_fill(v);
      XML_color(m).LoadChoice(v, fill.get());
    }
    // A grey has the same byte in all three channels, hence n * 0x010101. The assertion ends the
    // test at the first level that fails.
    ASSERT_EQ(color::ToColorRef(Resolved(v)), static_cast<std::uint32_t>(n * 0x010101)) << n;
  }
}

TEST_F(Xml, ColorMapSetsOnlyThePresentSlots) {
  auto map = dmltest::Parse<a::C_CT_ColorMapping>(run.io, "<a:clrMap bg1=\"lt1\" tx1=\"dk1\"/>");
  vlo::smart_pointer<color::Mapping> mapping;
  m->NewMapping(mapping, nullptr);
  ColorMapLoad(map.get(), mapping.get());
  // bg1 is slot 0 and points to lt1, 14; tx1 is slot 1 and points to dk1, 13. Attributes that are
  // absent leave no pair behind, which an exact comparison of the map shows.
  EXPECT_EQ(mapping->Pairs(), (std::map<std::int32_t, std::int32_t>{{0, 14}, {1, 13}}));
}

}  // namespace
