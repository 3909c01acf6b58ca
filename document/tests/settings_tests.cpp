/*
 * Checks animation settings, drawing helpers, update commands and the search for the nearest
 * connection site. The settings tests follow one flag word through its setters, where the advance
 * time counts only while its flag is set. The update tests build matrices from an old and a new
 * rectangle, or combine them under a key, and then push points through to see the result. The site
 * search runs against a small in-memory implementation of the connection site interface.
 */
#include <gtest/gtest.h>

#include "document/CPAnimationSettings.h"
#include "document/CPUpdateCommand.h"
#include "document/DrawingUtils.h"

#include <vector>

#include "platform/drawing/DrawingInterfaces.h"

namespace {

using namespace drawing_utils;

TEST(AnimationSettings, DefaultsAndClamping) {
  CPAnimationSettings s;
  EXPECT_EQ(s.effect, 0);
  EXPECT_EQ(s.speed, 1);
  EXPECT_EQ(s.GetFlags(), 0x0001);
  EXPECT_EQ(s.IsAdvanceOnClick(), 1);
  EXPECT_EQ(s.IsAdvanceOnTime(), 0);
  s.SetSpeed(-5);
  EXPECT_EQ(s.speed, 0);
  s.SetSpeed(7);
  EXPECT_EQ(s.speed, 2);
  // Set stores the speed as given, whereas SetSpeed clamps it to 0..2.
  s.Set(7, 3, 4, 0);
  EXPECT_EQ(s.speed, 7);
  EXPECT_EQ(s.GetAdvanceTime(), 4);
  EXPECT_EQ(s.IsAdvanceOnClick(), 0);
}

TEST(AnimationSettings, AdvanceTimeAndFlags) {
  CPAnimationSettings s;
  // Zero is a real delay and turns timed advance on; -1 turns it off and is not itself stored.
  s.SetAdvanceTime(0);
  EXPECT_EQ(s.IsAdvanceOnTime(), 1);
  s.SetAdvanceTime(-1);
  EXPECT_EQ(s.IsAdvanceOnTime(), 0);
  EXPECT_EQ(s.StoredAdvanceTime(), 0);
  s.SetAdvanceTime(5);
  s.SetFlags(0x0400);
  EXPECT_EQ(s.GetAdvanceTime(), 5);
  EXPECT_EQ(s.IsAdvanceOnClick(), 0);
  // Dropping 0x0400 makes GetAdvanceTime report 0, but the stored 5 survives.
  s.SetFlags(0);
  EXPECT_EQ(s.GetAdvanceTime(), 0);
  EXPECT_EQ(s.StoredAdvanceTime(), 5);
  s.SetFlags(0x0401 | 0x1150);
  // Hiding adds 0x0004, so 0x0401 becomes 0x0405; the bits of 0x1150 overlap none of these.
  s.SetHidden(1);
  EXPECT_EQ(s.GetFlags(), 0x0405 | 0x1150);
  s.SetHidden(0);
  s.SetAdvanceOnClick(0);
  s.SetAdvanceTime(-1);
  EXPECT_EQ(s.GetFlags(), 0x1150);  // unused bits survive every setter
  CPAnimationSettings& same = s;
  s = same;
  EXPECT_EQ(s.GetFlags(), 0x1150);
}

TEST(DrawingUtils, FontSteps) {
  const std::pair<int, int> next[] = {{9, 10}, {10, 12}, {19, 21}, {47, 51}, {71, 77}, {99, 108}, {100, 115}};
  for (auto [s, r] : next) EXPECT_EQ(GetNextFontSize(static_cast<std::uint16_t>(s)), r) << s;
  // The step depends on the size passed in, so results can fall as sizes rise: 22 loses 2 and
  // gives 20, while 23 loses 4 and gives 19. Size 1 is the floor.
  const std::pair<int, int> prev[] = {{1, 1}, {2, 1}, {12, 10}, {22, 20}, {23, 19}, {52, 46}, {78, 69}, {109, 94}, {108, 99}};
  for (auto [s, r] : prev) EXPECT_EQ(GetPrevFontSize(static_cast<std::uint16_t>(s)), r) << s;
  // Stepping up and then down must restore the size. The reverse does not hold: 23 goes down to
  // 19, which goes up to 21.
  for (int s = 1; s < 2000; ++s)
    EXPECT_EQ(GetPrevFontSize(static_cast<std::uint16_t>(GetNextFontSize(static_cast<std::uint16_t>(s)))), s) << s;
}

TEST(DrawingUtils, ColoursShapeTypesPresets) {
  const std::uint32_t black = 0;
  EXPECT_TRUE(IsColorNear(black, 0x060606));
  EXPECT_FALSE(IsColorNear(black, 0x070707));
  // A difference of 20 in red alone is too far, even with the other channels equal.
  EXPECT_FALSE(IsColorNear(black, 0x000014));
  std::uint32_t c = 0xFF336699;  // red 0x99 (153), green 0x66, blue 0x33, flags in the top byte
  // Each channel becomes 255 minus itself, so red 0x99 turns into 0x66 and blue 0x33 into 0xCC;
  // the top byte ends as 0.
  InvertColor(c);
  EXPECT_EQ(c, 0x00CC9966u);
  // Both ranges, 24 to 31 and 136 to 175, include their ends.
  for (int t : {24, 31, 136, 175}) EXPECT_TRUE(IsTextEffectShapeType(t)) << t;
  for (int t : {23, 32, 135, 176}) EXPECT_FALSE(IsTextEffectShapeType(t)) << t;
  EXPECT_EQ(GetSlideSizePresetWidth(12), 720);
  EXPECT_EQ(GetSlideSizePresetHeight(12), 540);
  EXPECT_EQ(GetSlideSizePresetWidth(14), 0);
  EXPECT_EQ(GetSlideSizePresetHeight(-1), 0);
  ColorTable8 t{};
  t[3].rgbReserved = 9;
  // The low byte of the colour is red, so 0x33 lands in rgbRed; the reserved byte keeps its 9.
  SetColorTableEntry(t, 3, 0x00112233);
  EXPECT_EQ(t[3].rgbRed, 0x33);
  EXPECT_EQ(t[3].rgbBlue, 0x11);
  EXPECT_EQ(t[3].rgbReserved, 9);
  SetColorTableEntry(t, 8, 0xFFFFFF);  // ignored
}

TEST(UpdateCommand, MatrixMapsOldRectOntoNew) {
  // Adopt takes over the reference from Create without adding one, hence the count of 1 below.
  // Width grows by 960/720, which moves x from 360 to 480.
  auto m = CPRefPtr<CPUpdateData_Matrix>::Adopt(CPUpdateData_Matrix::Create({0, 0, 720, 540}, {0, 0, 960, 540}));
  CPPointF centre{360, 270}, corner{0, 0};
  m->Matrix().TransformPoint(centre);
  m->Matrix().TransformPoint(corner);
  EXPECT_NEAR(centre.x, 480, 1e-3);
  EXPECT_NEAR(centre.y, 270, 1e-3);
  EXPECT_NEAR(corner.x, 0, 1e-3);
  EXPECT_NEAR(corner.y, 0, 1e-3);
  EXPECT_EQ(m->RefCount(), 1);
}

TEST(UpdateCommand, DegenerateOldRectOnlyTranslates) {
  auto m = CPRefPtr<CPUpdateData_Matrix>::Adopt(CPUpdateData_Matrix::Create({100, 50, 100, 80}, {130, 60, 170, 90}));
  // The old rectangle has zero width, so dividing by it would give a scale that is not finite.
  EXPECT_TRUE(m->Matrix().IsFinite());
  CPRectF b(90, 40, 110, 60);
  m->ApplyToBounds(b);
  // x: scale 1, centre 100 -> 150; y: scale 1, centre 65 -> 75.
  EXPECT_EQ(b, CPRectF(140, 50, 160, 70));
}

TEST(UpdateCommand, KeysWithoutDataAndCombinedMatrices) {
  auto cmd = CPRefPtr<CPUpdateCommand>::Adopt(CPUpdateCommand::Create(2, 1));
  // A key may hold null data, so HasData, not GetData, tells it from an absent key.
  cmd->SetData(3, nullptr);
  EXPECT_TRUE(cmd->HasData(3));
  EXPECT_EQ(cmd->GetData(3), nullptr);
  EXPECT_FALSE(cmd->HasData(4));
  CPMatrix t1, t2;
  t1.SetTranslate(10, 0);
  t2.SetTranslate(0, 5);
  // The first call finds no matrix under key 1 and stores one; the second combines with it, moving
  // (1, 1) to (11, 6).
  cmd->CombineMatrix(1, t1);
  cmd->CombineMatrix(1, t2);
  auto* d = dynamic_cast<CPUpdateData_Matrix*>(cmd->GetData(1));
  ASSERT_NE(d, nullptr);
  CPPointF p{1, 1};
  d->Matrix().TransformPoint(p);
  EXPECT_FLOAT_EQ(p.x, 11);
  EXPECT_FLOAT_EQ(p.y, 6);
}

}  // namespace

namespace {
// Sites at fixed points; a negative coordinate marks a site that cannot be placed.
class FixedSites final : public com::Object<IConnectionSites> {
public:
  explicit FixedSites(std::vector<CPPointF> p) : p_(std::move(p)) {}
  HRESULT GetCount(std::int32_t* n) override { return *n = static_cast<std::int32_t>(p_.size()), S_OK; }
  HRESULT GetSite(std::int32_t i, float* x, float* y) override {
    // The marker is tested on x alone, and a failed call leaves both outputs untouched.
    if (i < 0 || i >= static_cast<std::int32_t>(p_.size()) || p_[i].x < 0) return E_INVALIDARG;
    *x = p_[i].x, *y = p_[i].y;
    return S_OK;
  }
  HRESULT MakeConnection(std::int32_t, IConnectionAdvise*, std::uint32_t*) override { return E_NOTIMPL; }
  HRESULT BreakConnection(std::uint32_t) override { return E_NOTIMPL; }

private:
  std::vector<CPPointF> p_;
};
}  // namespace

TEST(DrawingUtils, NearestConnectionSite) {
  using drawing_utils::FindNearestConnectionSite;
  struct Case {
    std::vector<CPPointF> sites;
    CPPointF point;
    std::int32_t expected;
  };
  const Case cases[] = {
      {{{0, 0}, {10, 0}}, {5, 0}, 0},                     // a tie goes to the lower index
      {{{0, 0}, {10, 0}, {4, 3}}, {4, 2}, 2},              // the nearest, not the first
      {{{-1, 0}, {50, 50}}, {0, 0}, 1},                    // a site that cannot be placed is passed over
      {{{-1, 0}}, {0, 0}, -1},
      {{}, {0, 0}, -1},
  };
  for (const Case& c : cases) {
    auto* s = com::MakeObject<FixedSites>(c.sites);
    // The result is an index, so it stays usable after the sites object is released.
    const std::int32_t got = FindNearestConnectionSite(s, c.point);
    s->Release();
    EXPECT_EQ(got, c.expected) << c.sites.size() << " sites, point " << c.point.x << "," << c.point.y;
  }
  EXPECT_EQ(FindNearestConnectionSite(nullptr, {0, 0}), -1);
}
