// Peek-in, dissolve and flash frame by frame on the manual clock: pixel samples worked out from the
// effects' arithmetic, over a blue surface.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/gfx/OffscreenImage.h"
#include "show/effects/CVLAnimNewFlash.h"
#include "show/effects/CVLAnimatedObject.h"
#include "show/effects/RevealEffects.h"
#include "show/tests/ShowTestSupport.h"

namespace {

using namespace showtest;
using gfx::COLORREF;
using gfx::RGB;

/// Starts the effect's clock and draws one frame `ms` into its (1000 ms) duration on a blue surface.
Surface FrameAt(ManualClock& clock, CVLAnimatedObject& effect, int width, int height, std::uint32_t ms) {
  // Every expected sample counts ms from this point, so all three calls come before Advance; the
  // progress value itself is dropped. ms is an absolute time, not a fraction: the factory-built
  // flash below takes 400 for the middle of its 800 ms.
  effect.Start();
  effect.Reset();
  effect.GetProgress();
  clock.Advance(ms);
  Surface s(width, height);
  effect.Draw(s.dc.get(), 0, 0, nullptr);
  return s;
}

// ---- peek-in ------------------------------------------------------------------------------------

struct PeekSample {
  int x, y;
  // Only srcX is tested for the blue case; srcY is then ignored.
  int srcX, srcY;  // -1: the blue surface shows
};

// One frame of one direction. The effect runs 1000 ms, so ms / 1000 is the progress p.
struct PeekCase {
  std::string name;
  // 0 left, 1 right, 2 top, 3 bottom, 4 top left, 5 top right, 6 bottom left, 7 bottom right: the
  // side or corner the picture comes in from.
  int direction;
  std::uint32_t ms;
  std::vector<PeekSample> samples;
};

class PeekIn : public ::testing::TestWithParam<PeekCase> {};

TEST_P(PeekIn, ThePictureMovesInAndShowsWhereItHasEntered) {
  ManualClock clock;
  const PeekCase& c = GetParam();
  PatternSource source(1000, 600);
  CVLAnimPeekIn effect(1000, &source, false, 0, c.direction);
  Surface s = FrameAt(clock, effect, 1000, 600, c.ms);
  for (const PeekSample& at : c.samples) {
    // PatternSource::At gives the colour expected from one source pixel, so a match proves the
    // offset and not merely that some picture was painted there.
    const COLORREF want = at.srcX < 0 ? kBlue : PatternSource::At(at.srcX, at.srcY);
    EXPECT_EQ(s.At(at.x, at.y), want) << c.name << " at " << at.x << "," << at.y;
  }
}

// A source coordinate is the screen coordinate minus the picture's offset, which is -(1 - p) *
// size when coming from the left or top and +(1 - p) * size from the right or bottom. "Right" at p
// = 0.5 has offset 500, so screen 999 shows source 499. Samples sit in pairs on both sides of the
// moving edge, such as 499 and 500, to catch an error of one pixel.
INSTANTIATE_TEST_SUITE_P(
    Directions, PeekIn,
    ::testing::Values(
        // p = 0.3 from the left: painted at x = -700, columns 0-299 visible.
        PeekCase{"LeftAt03", 0, 300, {{0, 0, 700, 0}, {299, 599, 999, 599}, {300, 0, -1, -1}, {999, 300, -1, -1}}},
        PeekCase{"Left", 0, 500, {{0, 10, 500, 10}, {499, 10, 999, 10}, {500, 10, -1, -1}}},
        PeekCase{"Right", 1, 500, {{500, 10, 0, 10}, {999, 10, 499, 10}, {499, 10, -1, -1}}},
        PeekCase{"Top", 2, 500, {{10, 0, 10, 300}, {10, 299, 10, 599}, {10, 300, -1, -1}}},
        PeekCase{"Bottom", 3, 500, {{10, 300, 10, 0}, {10, 599, 10, 299}, {10, 299, -1, -1}}},
        PeekCase{"TopLeft", 4, 500, {{0, 0, 500, 300}, {499, 299, 999, 599}, {500, 0, -1, -1}, {0, 300, -1, -1}}},
        PeekCase{"TopRight", 5, 500, {{500, 0, 0, 300}, {999, 299, 499, 599}, {499, 0, -1, -1}, {500, 300, -1, -1}}},
        PeekCase{"BottomLeft", 6, 500, {{0, 300, 500, 0}, {499, 599, 999, 299}, {0, 299, -1, -1}, {500, 300, -1, -1}}},
        // The picture's top-left quarter fills the bottom-right quarter.
        PeekCase{"BottomRight", 7, 500,
                 {{500, 300, 0, 0}, {999, 599, 499, 299}, {499, 300, -1, -1}, {500, 299, -1, -1}, {0, 0, -1, -1}}},
        PeekCase{"Whole", 7, 1000, {{0, 0, 0, 0}, {999, 599, 999, 599}}}),
    [](const auto& info) { return info.param.name; });

TEST(PeekIn, NothingAtZeroInEveryDirectionAndTheFactoryDirections) {
  ManualClock clock;
  SolidSource source(1000, 600);
  for (int direction = 0; direction < 8; ++direction) {
    // A new effect for each direction, so no state carries over from the previous one.
    CVLAnimPeekIn effect(1000, &source, false, 0, direction);
    EXPECT_EQ(FrameAt(clock, effect, 1000, 600, 0).CountRed(), 0) << direction;
  }
  // Indexed by effect number minus 5: effect 5 enters from the bottom (3), effect 9 from the
  // bottom right (7).
  const int expected[] = {3, 0, 1, 2, 7, 6, 4, 5};  // effects 5 to 12
  for (int n = 5; n <= 12; ++n) {
    auto effect = CreateTransitionEffect(n, 0, &source);
    auto* peek = dynamic_cast<CVLAnimPeekIn*>(effect.get());
    // The cast gives null for another effect class; the assert stops before the pointer is used.
    ASSERT_NE(peek, nullptr) << n;
    EXPECT_EQ(peek->Direction(), expected[n - 5]) << n;
    // The factory's second argument is the speed: 0 gives 1400 ms here.
    EXPECT_EQ(peek->GetDuration(), 1400);
  }
}

// ---- dissolve -----------------------------------------------------------------------------------

/// The squares whose top-left pixel shows the picture.
std::set<std::pair<int, int>> Revealed(const Surface& s, const CVLAnimDissolveIn& d) {
  std::set<std::pair<int, int>> out;
  // One pixel stands for a whole square. The top-left one is inside the surface even for squares
  // that overhang the right or bottom edge, which their other corners are not.
  for (const base::Point& c : d.Cells())
    if (s.Red(c.x, c.y)) out.insert({c.x, c.y});
  return out;
}

TEST(Dissolve, SquaresOfAThousandTwentyFourPicture) {
  ManualClock clock;
  // A fixed seed makes the shuffled order repeatable from run to run.
  base::SetRandom(base::MakeRandom(7u));
  SolidSource source(1024, 768);
  auto effect = CreateTransitionEffect(13, 1, &source);
  auto* d = dynamic_cast<CVLAnimDissolveIn*>(effect.get());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->CellSize(), 17);
  // Partial squares count: 1024 / 17 is a little over 60 and 768 / 17 a little over 45, which
  // round up to 61 columns and 46 rows.
  EXPECT_EQ(d->CellCount(), 61 * 46);
  ASSERT_EQ(d->Cells().size(), 2806u);
  // The set drops duplicates, so an unchanged size of 2806 proves that no square is listed twice.
  std::set<std::pair<int, int>> distinct;
  for (const base::Point& c : d->Cells()) distinct.insert({c.x, c.y});
  EXPECT_EQ(distinct.size(), 2806u) << "a shuffle of every square";
  // This square starts at (1020, 765), leaving only 4 by 3 of its 17 by 17 pixels inside the
  // picture.
  EXPECT_TRUE(distinct.count({60 * 17, 45 * 17})) << "the last column and row reach past the picture";

  CVLAnimDissolveIn half(1000, &source, false, 0);
  const Surface s = FrameAt(clock, half, 1024, 768, 500);
  const auto first = Revealed(s, half);
  // Half of the 2806 squares at p = 0.5.
  EXPECT_EQ(first.size(), 1403u);

  // Grown frame by frame it reveals the same squares; after Reset the replay does too, in order.
  const std::vector<base::Point> order = half.Cells();
  // Rewinds the same object. The order was copied beforehand, so the comparison below is against
  // the first run and not against the list itself.
  half.Reset();
  half.GetProgress();
  // One surface is kept for all five frames, so squares drawn earlier stay and the result adds up
  // to 500 ms, the same p = 0.5.
  Surface stepped(1024, 768);
  for (int i = 0; i < 5; ++i) {
    clock.Advance(100);
    half.Draw(stepped.dc.get(), 0, 0, nullptr);
  }
  EXPECT_EQ(Revealed(stepped, half), first);
  // std::equal below takes its length from the first range alone, so the sizes are compared
  // separately.
  EXPECT_EQ(half.Cells().size(), order.size());
  EXPECT_TRUE(std::equal(order.begin(), order.end(), half.Cells().begin(),
                         [](const base::Point& a, const base::Point& b) { return a.x == b.x && a.y == b.y; }));

  EXPECT_EQ(FrameAt(clock, half, 1024, 768, 0).CountRed(), 0) << "nothing at p = 0";
  // Removes the seeded generator so that it does not carry over into later tests.
  base::SetRandom(nullptr);
}

TEST(Dissolve, SmallPicturesHaveOnePixelSquares) {
  EXPECT_EQ(CVLAnimDissolveIn::CellSizeFor(49, 49), 1);
  EXPECT_EQ(CVLAnimDissolveIn::CellSizeFor(10, 10), 1);
  EXPECT_EQ(CVLAnimDissolveIn::CellSizeFor(1024, 768), 17);
  // Zero and negative sizes also give 1, so a cell size taken from here can be used as a divisor.
  EXPECT_EQ(CVLAnimDissolveIn::CellSizeFor(0, 0), 1);
  EXPECT_EQ(CVLAnimDissolveIn::CellSizeFor(-5, 100), 1);
  SolidSource none(0, 0);
  CVLAnimDissolveIn empty(1000, &none, false, 0);
  // Even a picture without pixels counts one square, not zero.
  EXPECT_EQ(empty.CellCount(), 1);
}

// ---- flash --------------------------------------------------------------------------------------

constexpr COLORREF kGreen = RGB(0, 255, 0), kYellow = RGB(255, 255, 0), kMagenta = RGB(255, 0, 255);

/// Four coloured quadrants: red top left, green top right, yellow bottom left, magenta bottom right.
class QuadrantSource final : public CPSSObject {
public:
  QuadrantSource(int w, int h) : w_(w), h_(h) {}
  std::int32_t GetHeight() override { return h_; }
  std::int32_t GetWidth() override { return w_; }
  void Draw(IPPaintContext* c, std::int32_t x, std::int32_t y, std::int32_t v) override {
    ++draws;
    // Asks the effect for another frame while it is still fetching its picture. other must be set
    // whenever reenter is, as it is dereferenced unchecked.
    if (reenter) reenter->Draw(other->dc.get(), 0, 0, nullptr);
    Paint(c, x, y, v);
  }
  void Paint(IPPaintContext* c, std::int32_t x, std::int32_t y, std::int32_t) override {
    if (!c || !c->dc) return;
    // Four different colours make any turn visible: after 180 degrees red must lie at the bottom
    // right.
    c->dc->FillSolidRect({x, y, x + w_ / 2, y + h_ / 2}, kRed);
    c->dc->FillSolidRect({x + w_ / 2, y, x + w_, y + h_ / 2}, kGreen);
    c->dc->FillSolidRect({x, y + h_ / 2, x + w_ / 2, y + h_}, kYellow);
    c->dc->FillSolidRect({x + w_ / 2, y + h_ / 2, x + w_, y + h_}, kMagenta);
  }
  // Counts calls of Draw only; Paint called directly leaves it alone.
  int draws = 0;
  CVLAnimatedObject* reenter = nullptr;
  Surface* other = nullptr;

private:
  int w_, h_;
};

// Visits every pixel. Tests subtract the blue count from the surface's area to get the area the
// effect covered.
long CountColour(const Surface& s, COLORREF c) {
  long n = 0;
  for (int y = 0; y < s.bitmap.Height(); ++y)
    for (int x = 0; x < s.bitmap.Width(); ++x) n += s.At(x, y) == c ? 1 : 0;
  return n;
}

TEST(Flash, SquareSideSetupAndTheFirstAndHalfwayFrames) {
  ManualClock clock;
  // The diagonal of 1000 by 600 is about 1166.2, so a square of 1168 holds the picture at any
  // angle.
  EXPECT_EQ(CVLAnimNewFlash::SquareSideFor(1000, 600), 1168);
  QuadrantSource source(1000, 600);
  auto effect = CreateTransitionEffect(14, 1, &source);
  auto* flash = dynamic_cast<CVLAnimNewFlash*>(effect.get());
  ASSERT_NE(flash, nullptr);

  Surface none = FrameAt(clock, *flash, 1000, 600, 0);
  EXPECT_FALSE(flash->NeedsSetup());
  EXPECT_EQ(source.draws, 1) << "the picture is captured once, at the first frame";
  ASSERT_NE(flash->TurningSquare(), nullptr);
  EXPECT_EQ(flash->TurningSquare()->GetWidth(), 1168);
  EXPECT_EQ(flash->PictureCopy()->GetWidth(), 1000);
  EXPECT_EQ(CountColour(none, kBlue), 1000 * 600) << "nothing shows at p = 0";

  // p = 0.5 (400 ms of 800): half size, turned by 180 degrees about the centre: x 250-749, y 150-449.
  Surface half = FrameAt(clock, *flash, 1000, 600, 400);
  // FrameAt has called Start and Reset again, yet the count stays at 1: the captured picture
  // outlives a restart.
  EXPECT_EQ(source.draws, 1);
  // (625, 375) is (+125, +75) from the centre. Undoing the half size and the half turn gives
  // (-250, -150), source pixel (250, 150), in the red quadrant.
  EXPECT_EQ(half.At(625, 375), kRed);
  EXPECT_EQ(half.At(375, 375), kGreen);
  EXPECT_EQ(half.At(625, 225), kYellow);
  EXPECT_EQ(half.At(375, 225), kMagenta);
  for (auto [x, y] : {std::pair{245, 300}, {755, 300}, {500, 145}, {500, 455}, {0, 0}})
    EXPECT_EQ(half.At(x, y), kBlue) << x << "," << y;
  const long shown = 1000 * 600 - CountColour(half, kBlue);
  // Two percent of the 150000 pixels, 3000, is allowed for rounding at the edges.
  EXPECT_NEAR(shown, 500 * 300, 500 * 300 / 50);

  // The end: the captured picture as it is.
  flash->Finish();
  // A fresh blue surface, so nothing from the earlier frames can pass for the final one.
  Surface end(1000, 600);
  flash->Draw(end.dc.get(), 0, 0, nullptr);
  EXPECT_EQ(end.At(0, 0), kRed);
  EXPECT_EQ(end.At(999, 599), kMagenta);
}

TEST(Flash, TheClipLiesOverTheTurnedPicture) {
  ManualClock clock;
  QuadrantSource source(1000, 600);
  CVLAnimNewFlash flash(1000, &source, false, 0);
  // p = 0.125: an eighth of a turn, anticlockwise on the screen, at an eighth of the size.
  Surface s = FrameAt(clock, flash, 1000, 600, 125);
  // Turned 45 degrees anticlockwise, the upper-left quadrant points left, the upper-right one up,
  // the lower-left one down and the lower-right one right.
  EXPECT_EQ(s.At(470, 300), kRed);
  EXPECT_EQ(s.At(500, 270), kGreen);
  EXPECT_EQ(s.At(500, 330), kYellow);
  EXPECT_EQ(s.At(530, 300), kMagenta);
  const long shown = 1000 * 600 - CountColour(s, kBlue);
  // The tolerance is 5 percent, as a smaller picture has more edge for its area.
  EXPECT_NEAR(shown, 125 * 75, 125 * 75 / 20);
  // The square's white shows at most along one edge, where the clip and the picture round apart.
  EXPECT_LT(CountColour(s, RGB(255, 255, 255)), 125 * 75 * 3 / 100);
}

TEST(Flash, AFrameAskedForInsideAnotherIsDropped) {
  ManualClock clock;
  QuadrantSource source(200, 100);
  Surface other(200, 100);
  CVLAnimNewFlash flash(1000, &source, false, 0);
  source.reenter = &flash;
  source.other = &other;
  Surface s = FrameAt(clock, flash, 200, 100, 500);
  // A count of 1 shows that the inner call never reached the source; had it done so, Draw would
  // have called itself again through reenter.
  EXPECT_EQ(source.draws, 1);
  EXPECT_EQ(CountColour(other, kBlue), 200 * 100) << "the inner frame drew nothing";
  EXPECT_NE(CountColour(s, kBlue), 200 * 100) << "the outer frame was drawn";
}

TEST(Flash, PicturesWithoutPixelsDrawNothing) {
  ManualClock clock;
  SolidSource empty(0, 0);
  CVLAnimNewFlash flash(1000, &empty, false, 0);
  Surface s = FrameAt(clock, flash, 10, 10, 500);
  EXPECT_EQ(s.CountRed(), 0);
  // Checks the finished state as well as the middle of the run.
  flash.Finish();
  flash.Draw(s.dc.get(), 0, 0, nullptr);
  EXPECT_EQ(s.CountRed(), 0);
}

}  // namespace
