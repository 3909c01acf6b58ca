// Flipped groups and text art, painted at one pixel per point onto white bitmaps; the expected pixels
// are worked out by hand from the geometry of the right arrow and the warps.
#include <gtest/gtest.h>

#include <memory>

#include "platform/drawing/PropertyIds.h"
#include "platform/drawing/paint/DrawContext.h"
#include "platform/drawing/presets/PresetGeometrySource.h"
#include "platform/drawing/tests/Support.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Dc.h"

namespace {

using drawtest::Ref;
using gfx::COLORREF;
namespace pp = drawing::paint;

constexpr COLORREF kWhite = 0xFFFFFF, kRed = gfx::RGB(255, 0, 0), kBlack = 0;
constexpr std::int32_t kRightArrow = 13, kTextArchUpCurve = 144, kTextPlain = 136;

struct Canvas {
  gfx::Bitmap bitmap;
  std::unique_ptr<gfx::Dc> dc;
  Ref<IDrawingsDrawContext> context;
  Canvas(int w, int h) : bitmap(w, h), dc(gfx::Dc::ForBitmap(bitmap)), context(pp::CreateDrawContext()) {
    dc->FillSolidRect({0, 0, w, h}, kWhite);
    context->SetDC(dc.get());
    EXPECT_EQ(context->SetViewport({0, 0, w, h}, {0, 0, float(w), float(h)}), S_OK);
    context->UpdateTransform();
  }
  bool Ink(int x, int y) const { return bitmap.GetPixel(x, y) != kWhite; }
  void Paint(IDrawing* d) { ASSERT_EQ(pp::DrawTree(context.p, d), S_OK); }
};

Ref<IDrawing> Filled(std::int32_t type, float l, float t, float r, float b, COLORREF fill) {
  auto d = drawtest::Shape(type, l, t, r, b);
  Ref<IAttributeSet> a;
  d->GetAttributes(a.out());
  a->SetValue(drawing::prop::kFillColor, static_cast<std::int32_t>(fill));
  a->SetValue(drawing::prop::kLine, 0);
  return d;
}

/// A group framed 0..100 x 0..40 holding one member.
Ref<IDrawing> GroupOf(IDrawing* member) {
  auto group = drawtest::Make(drawing::CLSID_GroupDrawing);
  group->SetBounds(0, 0, 100, 40);  // an empty group: only declares its frame
  group.As<IDrawingGroup>()->Insert(member, -1);
  return group;
}

/// The right arrow of a 40 x 40 frame: the shaft (rows 10..30) on the left half, the head's tip at
/// the frame's right middle. Mirrored, the tip is at the left and the shaft on the right.
void ExpectArrow(const Canvas& c, int left, bool pointsRight, const char* what) {
  const int tipX = pointsRight ? left + 38 : left + 2, shaftX = pointsRight ? left + 2 : left + 38;
  EXPECT_TRUE(c.Ink(tipX, 20)) << what << ": tip";
  EXPECT_FALSE(c.Ink(tipX, 4)) << what << ": beside the tip";
  EXPECT_TRUE(c.Ink(shaftX, 20)) << what << ": shaft";
  EXPECT_FALSE(c.Ink(shaftX, 4)) << what << ": above the shaft";
}

}  // namespace

TEST(PaintFlippedGroup, MembersAreMirroredAboutTheGroupsCentre) {
  drawing::presets::RegisterPresetGeometry();
  {
    auto arrow = Filled(kRightArrow, 0, 0, 40, 40, kRed);
    auto group = GroupOf(arrow.p);
    Canvas plain(100, 40);
    plain.Paint(group.p);
    ExpectArrow(plain, 0, true, "unflipped");
    EXPECT_FALSE(plain.Ink(80, 20));

    // Flipped horizontally: a right arrow at the left edge becomes a left arrow at the right edge.
    group->SetBounds(100, 0, 0, 40);
    Canvas flipped(100, 40);
    flipped.Paint(group.p);
    ExpectArrow(flipped, 60, false, "flipped group");
    EXPECT_FALSE(flipped.Ink(20, 20));

    // Flipped back: as it was.
    group->SetBounds(0, 0, 100, 40);
    Canvas back(100, 40);
    back.Paint(group.p);
    ExpectArrow(back, 0, true, "flipped back");
  }
  {
    // Flips compose: a member flipped on its own, in a flipped group, points the original way.
    auto arrow = Filled(kRightArrow, 40, 0, 0, 40, kRed);
    auto group = GroupOf(arrow.p);
    Canvas own(100, 40);
    own.Paint(group.p);
    ExpectArrow(own, 0, false, "member flipped");
    group->SetBounds(100, 0, 0, 40);
    Canvas both(100, 40);
    both.Paint(group.p);
    ExpectArrow(both, 60, true, "member and group flipped");
  }
  {
    // A turned member keeps its look mirrored: turned +30 degrees, then flipped with its group, it is
    // turned -30 degrees.
    auto bar = Filled(1, 10, 15, 50, 25, kRed);
    bar->SetRotation(30);
    auto group = GroupOf(bar.p);
    group->SetBounds(100, 0, 0, 40);
    float turn = 0;
    bar->GetRotation(&turn);
    EXPECT_FLOAT_EQ(turn, -30);
    Canvas c(100, 40);
    c.Paint(group.p);
    // The bar's centre is now (70, 20); turned -30 degrees its right end rises: (85, 12) is ink and
    // (85, 28) is not.
    EXPECT_TRUE(c.Ink(85, 12));
    EXPECT_FALSE(c.Ink(85, 28));
  }
}

namespace {

/// The topmost row with ink in columns [x0, x1), or -1.
int TopInk(const Canvas& c, int x0, int x1, int height) {
  for (int y = 0; y < height; ++y)
    for (int x = x0; x < x1; ++x)
      if (c.Ink(x, y)) return y;
  return -1;
}

Ref<IDrawing> TextArt(std::int32_t type, float w, float h, const char16_t* text) {
  auto d = drawtest::Make(drawing::CLSID_TextArtDrawing, type);
  d->SetBounds(0, 0, w, h);
  Ref<IAttributeSet> a;
  d->GetAttributes(a.out());
  a->SetString(drawing::prop::kTextUnicode, text);
  a->SetValue(drawing::prop::kFillColor, static_cast<std::int32_t>(kBlack));
  a->SetValue(drawing::prop::kLine, 0);
  return d;
}

}  // namespace

TEST(PaintTextArt, TextIsDrawnThroughItsWarp) {
  drawing::presets::RegisterPresetGeometry();
  // Plain text fills its frame: ink reaches near every side.
  auto plain = TextArt(kTextPlain, 200, 60, u"HOH");
  Canvas p(200, 60);
  p.Paint(plain.p);
  EXPECT_LE(TopInk(p, 0, 200, 60), 2);
  EXPECT_TRUE(p.Ink(2, 30));
  EXPECT_TRUE(p.Ink(197, 30));
  EXPECT_FALSE(p.Ink(100, 30)) << "the hole of the O stays a hole";

  // "Arch up": the middle letter's ink is higher than its end letters'.
  auto arch = TextArt(kTextArchUpCurve, 200, 100, u"HHHHH");
  Canvas a(200, 100);
  a.Paint(arch.p);
  const int middle = TopInk(a, 90, 110, 100), left = TopInk(a, 0, 30, 100), right = TopInk(a, 170, 200, 100);
  ASSERT_GE(middle, 0);
  ASSERT_GE(left, 0);
  ASSERT_GE(right, 0);
  EXPECT_LT(middle + 8, left);
  EXPECT_LT(middle + 8, right);

  // Without text nothing of the frame is drawn.
  auto empty = TextArt(kTextArchUpCurve, 200, 100, u"");
  Canvas e(200, 100);
  e.Paint(empty.p);
  EXPECT_EQ(TopInk(e, 0, 200, 100), -1);
}
