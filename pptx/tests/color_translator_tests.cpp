// The export colour translator: editor colour values (plain, scheme references, colours derived from
// another colour property) to RGB colour values, the opacity as an "alpha" modifier, and the page's
// scheme in DrawingML slots.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "drawingml/AttrSet.h"
#include "drawingml/colour/Color.h"
#include "platform/drawing/DrawingInterfaces.h"
#include "pptx/ColorTranslator.h"

namespace {

namespace c = dgxio::color;
using msoxie::CPRZ_color_translator;

constexpr std::int32_t kFill = 385, kFillOpacity = 386, kFillBack = 387, kLine = 448, kLineBack = 450,
                       kShadow = 513, kLineOn = 508;

// Entry i of the page's scheme; the fills entry is (0xC0, 0x80, 0x40) as red, green, blue.
constexpr COLORREF kScheme[8] = {0xF0F0F0, 0x101010, 0x202020, 0x303030, 0x4080C0, 0x505050, 0x606060, 0x707070};

// RegisterClasses runs before CreateInstance on the attribute set, an order TranslatorCreate keeps
// too. The colour scheme is a local of the constructor and is gone once it returns, so the
// translator has to take what it needs from it during Create.
struct Translator : ::testing::Test {
  vlo::smart_pointer<c::Manager> manager = c::Manager::Create();
  vlo::smart_pointer<CPRZ_color_translator> translator;
  dgxio::AttrSet set;
  Translator() {
    drawing::RegisterClasses();
    CPColorScheme scheme;
    scheme.SetColors(kScheme, 8);
    CPRZ_color_translator::Create(translator, manager, scheme);
    set.CreateInstance();
  }
  // A value of any other kind fails the expectation but does not stop the test. The 0xDEADBEEF
  // returned then has its top byte set, so it cannot match one of the 24-bit colours the callers
  // compare with.
  std::uint32_t RgbOf(const c::Value& v) const {
    auto* rgb = dynamic_cast<const c::RGBConstant*>(v.get());
    EXPECT_NE(rgb, nullptr);
    return rgb ? c::ToColorRef(rgb->Color()) : 0xDEADBEEF;
  }
};

// The value is unsigned so that constants with the top bit set, such as 0xFE0000FF, can stand in a
// braced list without a narrowing error; the loop casts it when it sets the property.
struct Prop {
  std::int32_t id;
  std::uint32_t value;
};
// The value goes straight to Resolve and is not read from the set, so a row can leave its own
// property out. The two rows with 0x08000009 differ in just that: with the property present the
// result is 0x000009, without it 0.
struct Case {
  const char* what;
  std::uint32_t value;
  std::int32_t id;
  std::vector<Prop> props;
  std::uint32_t expected;  // 0x00BBGGRR
};

// In the derived values the low byte names the base colour, bits 8 to 11 the function and bits 16
// to 23 its parameter. 0x102003F0 is thus fill (F0), add (3), by 0x20, which turns 0x102030 into
// 0x304050. Bits 0x80, 0x40 and 0x20 of the second byte are changes made before or after the
// function.
TEST_F(Translator, ResolvesEveryKindOfColourValue) {
  // Results are held to a byte: subtracting 0x20 from 0x102030 gives 0x000010, the first byte
  // stopping at 0. The threshold turns bytes below the parameter to 00 and the others to FF, so
  // 0x20 counts as reached. In the chain, white fill darkened by 0x80 gives 0x7F for the line, and
  // darkening that again gives 0x3F for the shadow.
  const Case cases[] = {
      {"scheme reference", 0x08000004, kFill, {}, 0x4080C0},
      {"scheme reference without entry: its own low bytes", 0x08000009, kFill, {{kFill, 0x08000009}}, 0x000009},
      {"... or black when the property is absent", 0x08000009, kFill, {}, 0},
      {"explicit colour", 0xFE0000FF, kFill, {}, 0x0000FF},
      {"top seven bits set", 0xFF123456, kFill, {}, 0x123456},
      {"plain value", 0x00123456, kFill, {}, 0x123456},
      {"flag 4 with nothing below names entry 4", 0x04000000, kFill, {}, 0x4080C0},
      {"flag 4 with low bits is plain", 0x04000008, kFill, {}, 0x000008},
      {"flag byte 1 names entry 1", 0x01000000, kFill, {}, 0x101010},
      {"flag byte 2 names the shadow entry", 0x02000000, kFill, {}, 0x202020},
      {"flag byte 0x21 names nothing", 0x21000000, kLine, {{kLine, 0x21000077}}, 0x000077},
      {"darkened fill without fill colour", 0x108001F0, kFill, {}, 0x7F7F7F},
      {"shadow without shadow colour", 0x100000F3, kShadow, {}, 0x808080},
      {"shadow colour that is a scheme reference", 0x100000F3, kShadow, {{kShadow, 0x08000002}}, 0x202020},
      {"fill or line: line off takes the fill", 0x100000F1, kLine, {{kFill, 0x0000AA}, {kLine, 0x0000BB}}, 0x0000AA},
      {"fill or line: line on takes the line", 0x100000F1, kLine,
       {{kFill, 0x0000AA}, {kLine, 0x0000BB}, {kLineOn, 1}}, 0x0000BB},
      {"line on without line colour is black", 0x100000F1, kLine, {{kLineOn, 1}}, 0},
      {"line without colour", 0x100000F2, kLine, {}, 0},
      {"fill back", 0x100000F5, kFill, {{kFillBack, 0x0A0B0C}}, 0x0A0B0C},
      {"line back without colour", 0x100000F6, kFill, {}, 0xFFFFFF},
      {"fill kinds F4, F7, FF", 0x100000F7, kLine, {{kFill, 0x08000005}}, 0x505050},
      {"unknown index: white", 0x100000AA, kFill, {{kFill, 0x000001}}, 0xFFFFFF},
      {"lighten", 0x108002F0, kFill, {{kFill, 0}}, 0x7E7E7E},
      {"add grey", 0x102003F0, kFill, {{kFill, 0x102030}}, 0x304050},
      {"subtract grey", 0x102004F0, kFill, {{kFill, 0x102030}}, 0x000010},
      {"reverse subtract grey", 0x102005F0, kFill, {{kFill, 0x102030}}, 0x100000},
      {"threshold", 0x102006F0, kFill, {{kFill, 0x102030}}, 0x00FFFF},
      {"functions 7 to 15 change nothing", 0x10200FF0, kFill, {{kFill, 0x102030}}, 0x102030},
      {"grey", 0x100080F0, kFill, {{kFill, 0x0000FF}}, 0x363636},
      {"grey before the function", 0x104086F0, kFill, {{kFill, 0x0000FF}}, 0x000000},
      {"0x40 after the function", 0x108046F0, kFill, {{kFill, 0x202020}}, 0x808080},
      {"0x20 after the function", 0x101023F0, kFill, {{kFill, 0x202020}}, 0xCFCFCF},
      {"a chain of derived colours", 0x100000F3, kShadow,
       {{kShadow, 0x108001F2}, {kLine, 0x108001F0}, {kFill, 0xFFFFFF}}, 0x3F3F3F},
      // A derived colour whose base leads back to itself stops at the default of its kind.
      {"fill derived from itself", 0x100000F0, kFill, {{kFill, 0x100000F0}}, 0xFFFFFF},
      {"line derived from itself", 0x100000F2, kLine, {{kLine, 0x100000F2}}, 0},
      {"fill and fill back from each other", 0x100000F0, kFill, {{kFill, 0x100000F5}, {kFillBack, 0x100000F0}},
       0xFFFFFF},
  };
  for (const Case& k : cases) {
    // The set is shared by the rows, and those that test an absent property would otherwise find
    // what an earlier row left there.
    set.Reset();
    for (const Prop& p : k.props) set.Set(p.id, static_cast<std::int32_t>(p.value));
    EXPECT_EQ(translator->Resolve(k.value, k.id, set), k.expected) << k.what;
  }
}

TEST_F(Translator, TranslateColorReadsThePropertyWithInheritance) {
  dgxio::AttrSet parent;
  parent.CreateInstance();
  parent.Set(kFill, 0x08000004);
  set->SetParent(parent.get());
  c::Value out;
  // The fixture's set has no fill of its own at this point, so 0x4080C0, entry 4 of the scheme,
  // can come only from the parent.
  translator->TranslateColor(out, set, kFill);
  EXPECT_EQ(RgbOf(out), 0x4080C0u);
  c::C_mod_list mods;
  out->GetMods(mods);
  EXPECT_TRUE(mods.empty());

  // A fill colour derived from the fill colour itself resolves to white.
  set.Set(kFill, 0x100000F0);
  // The set's own fill now hides the parent's value, and the same output holder is used again, so
  // the call has to replace the colour it held.
  translator->TranslateColor(out, set, kFill);
  EXPECT_EQ(RgbOf(out), 0xFFFFFFu);

  dgxio::AttrSet none;  // no set at all: black, no failure
  translator->TranslateColor(out, none, kFill);
  EXPECT_EQ(RgbOf(out), 0u);
}

TEST_F(Translator, OpacityBecomesAnAlphaModifierOnlyWhenItIsNotOne) {
  // The opacity is a 16.16 fixed-point number: 32768 / 65536 is 0.5 and 65470 / 65536 about 0.999.
  // An empty alpha means no modifier is expected, which covers 65535, close enough to one, and
  // values above one. Negative values end at 0.
  struct Opacity {
    std::optional<std::int32_t> fixed;
    std::optional<float> alpha;
  };
  const Opacity cases[] = {
      {std::nullopt, std::nullopt}, {65536, std::nullopt}, {65535, std::nullopt}, {65470, 0.999f},
      {32768, 0.5f},                {65537, std::nullopt}, {0x7FFFFFFF, std::nullopt}, {0, 0.0f},
      {-1, 0.0f},                   {-65536 * 3, 0.0f},
  };
  for (const Opacity& k : cases) {
    set.Reset();
    set.Set(kFill, 0xFE0000FF);
    if (k.fixed) set.Set(kFillOpacity, *k.fixed);
    c::Value out;
    translator->TranslateColorWithOpacity(out, set, kFill, kFillOpacity);
    EXPECT_EQ(RgbOf(out), 0x0000FFu);
    c::C_mod_list mods;
    out->GetMods(mods);
    const std::int32_t shown = k.fixed.value_or(-42);
    if (!k.alpha) {
      EXPECT_TRUE(mods.empty()) << shown;
      continue;
    }
    ASSERT_EQ(mods.size(), 1u) << shown;
    EXPECT_EQ(mods.at(0)->GetName(), c::ModName("alpha")) << shown;
    EXPECT_NEAR(mods.at(0)->GetParam(0), *k.alpha, 1e-4) << shown;
  }
}

// Eight editor entries serve twelve slots, so entries 0, 1, 5, 6 and 7 are used more than once,
// while 2 and 3 fill no slot. The rows are compared as a vector, so their order counts as well.
TEST_F(Translator, ThePageSchemeFillsTheTwelveSlotsFromTheEditorScheme) {
  const auto& table = CPRZ_color_translator::SlotTable();
  const std::vector<std::pair<std::int32_t, std::int32_t>> rows(table.begin(), table.end());
  const std::vector<std::pair<std::int32_t, std::int32_t>> expected{
      {c::kAccent1, 4}, {c::kAccent2, 5}, {c::kAccent3, 6}, {c::kAccent4, 7}, {c::kAccent5, 5}, {c::kAccent6, 6},
      {c::kHlink, 6},   {c::kFolHlink, 7}, {c::kDk1, 1},    {c::kLt1, 0},     {c::kDk2, 1},     {c::kLt2, 0}};
  EXPECT_EQ(rows, expected);

  CPColorScheme white;
  COLORREF colours[8] = {0xFFFFFF, 0x102030, 0x222222, 0x333333, 0x444444, 0x555555, 0x666666, 0x777777};
  white.SetColors(colours, 8);
  vlo::smart_pointer<CPRZ_color_translator> page;
  CPRZ_color_translator::Create(page, manager, white);
  vlo::smart_pointer<c::AScheme> scheme;
  page->GetColorScheme(scheme);
  ASSERT_TRUE(scheme);
  for (const auto& [slot, entry] : expected) {
    c::RGBA rgba;
    scheme->GetColor(rgba, slot);
    EXPECT_EQ(c::ToColorRef(rgba), colours[entry]) << slot;
    EXPECT_EQ(rgba.a, 1.0f);
  }
  vlo::smart_pointer<c::AScheme> again;
  page->GetScheme(again);
  EXPECT_EQ(again.get(), scheme.get());
  // The scheme outlives the translator that made it.
  page.reset();
  c::RGBA lt1;
  scheme->GetColor(lt1, c::kLt1);
  EXPECT_EQ(c::ToColorRef(lt1), 0xFFFFFFu);
}

TEST(TranslatorCreate, NeedsAManager) {
  vlo::smart_pointer<CPRZ_color_translator> t;
  CPRZ_color_translator::Create(t, {}, CPColorScheme());
  EXPECT_FALSE(t);
  // Through the DrawingML face the translator is an ordinary counted colour translator.
  CPRZ_color_translator::Create(t, c::Manager::Create(), CPColorScheme());
  vlo::smart_pointer<c::DG_color_translator> face(t);
  t.reset();
  drawing::RegisterClasses();
  dgxio::AttrSet set;
  set.CreateInstance();
  set.Set(kLineBack, 0x08000003);
  c::Value out;
  face->TranslateColor(out, set, kLineBack);
  auto* rgb = dynamic_cast<const c::RGBConstant*>(out.get());
  ASSERT_NE(rgb, nullptr);
  EXPECT_EQ(c::ToColorRef(rgb->Color()), 0u);  // a scheme of zeros
}

}  // namespace
