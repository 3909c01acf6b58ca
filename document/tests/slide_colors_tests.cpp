/*
 * Checks how 32-bit colour values turn into plain RGB and back. A built-in scheme of eight colours
 * is the palette; a value may be RGB, a scheme reference, or a system index that reads an
 * attribute set and can then modify the colour it finds. RGB is written blue first, so 0x0000FF is
 * red.
 */
#include <gtest/gtest.h>

#include "document/SlideColors.h"
#include "platform/com/ClassRegistry.h"
#include "platform/drawing/DrawingInterfaces.h"

namespace {

using namespace slide_colors;

CPColorScheme BuiltIn(int i) {
  CPColorScheme s;
  s.SetColors(CPColorScheme::BuiltIn(i), 8);
  return s;
}

TEST(SlideColors, ResolveFlagsAndSchemeReferences) {
  const CPColorScheme s = BuiltIn(0);
  // An index past the eight entries falls back by property: 9 gives black for a line and white for
  // a fill. Without the 0x08 flag the top byte can pick the entry, as 0x05000000 gives entry 5,
  // yet 0x04000100 gives its own low 24 bits.
  struct Case {
    std::uint32_t value;
    std::int32_t property;
    std::uint32_t expected;
  } cases[] = {
      {0x08000004, kFillColor, 0xE3E0BB}, {0x08000009, kLineColor, 0x000000}, {0x08000009, kFillColor, 0xFFFFFF},
      {0xFE123456, kFillColor, 0x123456}, {0x04000000, kFillColor, 0xFFFFFF}, {0x04000100, kFillColor, 0x000100},
      {0x00ABCDEF, kFillColor, 0xABCDEF}, {0x05000000, kFillColor, 0x993333}, {0x01000000, kLineColor, 0x000000},
      {0x02000007, kFillColor, 0x808080},  // palette RGB without the scheme flag: scheme colour of the top byte
  };
  // Replaces the white written in the table with the scheme's real entry 4 before the loop
  // compares.
  cases[4].expected = s.GetColor(4);
  for (const Case& c : cases) EXPECT_EQ(ResolveColor(s, c.value, c.property, nullptr), c.expected) << std::hex << c.value;
}

TEST(SlideColors, SystemIndexWithModifiers) {
  drawing::RegisterClasses();
  const CPColorScheme s = BuiltIn(0);
  IAttributeSet* a = nullptr;
  ASSERT_EQ(CoCreateInstance(drawing::CLSID_AttributeSet, nullptr, CLSCTX_ALL, IAttributeSet::kIID,
                             reinterpret_cast<void**>(&a)),
            S_OK);
  EXPECT_EQ(ResolveColor(s, 0x100000F3, kShadowColor, a), 0x808080u);  // no shadow colour: grey
  // Each channel is scaled: (0x80 * 0x80) >> 8 is 0x40.
  EXPECT_EQ(ResolveColor(s, 0x108001F3, kShadowColor, a), 0x404040u);  // darkened by 0x80
  a->SetValue(kFillColor, 0x7F807F);
  EXPECT_EQ(ResolveColor(s, 0x108006F0, kFillColor, a), 0x00FF00u);  // threshold at 0x80
  a->SetValue(kFillColor, 0x08000005);                                 // a scheme reference is resolved first
  EXPECT_EQ(ResolveColor(s, 0x100000F0, kFillColor, a), 0x993333u);
  EXPECT_EQ(ResolveColor(s, 0x100020F0, kFillColor, a), 0x66CCCCu);   // inverted
  EXPECT_EQ(ResolveColor(s, 0x100040F0, kFillColor, a), 0x19B3B3u);   // XOR 0x80
  a->SetValue(kLineColor, 0x0000FF);
  // The fill is still the reference to entry 5, so 0x993333 is expected until kLineStyle gets 0x8
  // below.
  EXPECT_EQ(ResolveColor(s, 0x100000F1, kFillColor, a), 0x993333u);   // line off: the fill
  a->SetValue(kLineStyle, 0x8);
  EXPECT_EQ(ResolveColor(s, 0x100000F1, kFillColor, a), 0x0000FFu);
  EXPECT_EQ(ResolveColor(s, 0x100080F2, kLineColor, a), 0x363636u);   // grey of red
  EXPECT_EQ(ResolveColor(s, 0x10FF02F2, kLineColor, a), 0x0000FEu);   // lighten by 255: (x * 255) >> 8
  EXPECT_EQ(ResolveColor(s, 0x100000F3, kShadowColor, nullptr), 0x808080u);
  a->Release();
}

TEST(SlideColors, GreyEncodeDecodeAndReferences) {
  EXPECT_EQ(ToGrey(0x0000FF), 0x363636u);
  EXPECT_EQ(ToGrey(0xFFFFFF), 0xFFFFFFu);
  const CPColorScheme s = BuiltIn(0);  // entries 1 and 3 are both black
  // Black matches entries 1 and 3; the lower index wins and goes into the top byte.
  EXPECT_EQ(EncodeColor(s, 0x000000), 0x01000000u);
  EXPECT_EQ(EncodeColor(s, 0x123456), 0xFE123456u);
  EXPECT_EQ(DecodeColor(s, 0x03000000), 0x000000u);
  EXPECT_EQ(DecodeColor(s, 0x04000000), 0xE3E0BBu);
  EXPECT_EQ(DecodeColor(s, 0xFF000000), kNoColor);
  EXPECT_EQ(DecodeColor(s, 0xFE654321), 0x654321u);
  EXPECT_EQ(DecodeColor(s, 0x08000001), 0x08000001u);
  EXPECT_EQ(ToSchemeReference(s, 0x000000, kLineColor), 0x08000001u);
  EXPECT_EQ(ToSchemeReference(s, 0xE3E0BB, kFillColor), 0x08000004u);
  EXPECT_EQ(ToSchemeReference(s, 0x808080, kShadowColor), 0x08000002u);
  // The same grey became a reference for the shadow above but stays RGB for a fill: the property
  // decides which entries may match.
  EXPECT_EQ(ToSchemeReference(s, 0x808080, kFillColor), 0x808080u);
}

}  // namespace
