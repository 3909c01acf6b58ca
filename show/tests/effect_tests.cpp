// Effect clock, factory and frames: the red picture revealed over a blue surface, sampled on both
// sides of every boundary that the effects' integer arithmetic gives.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "show/effects/CVLAnimatedObject.h"
#include "show/effects/RevealEffects.h"
#include "show/tests/ShowTestSupport.h"

namespace {

using namespace showtest;

/// Draws one frame of `effect` at `ms` into the effect's duration on a fresh blue surface.
Surface FrameAt(ManualClock& clock, CVLAnimatedObject& effect, int width, int height, std::uint32_t ms) {
  // Start and Reset put the effect's clock back, so one effect can serve several frames. The query
  // has to come before the clock advances: otherwise Draw would make the first query and see no
  // time elapsed, whatever ms is.
  effect.Start();
  effect.Reset();
  effect.GetProgress();  // the clock starts at the first query
  clock.Advance(ms);
  Surface s(width, height);
  effect.Draw(s.dc.get(), 0, 0, nullptr);
  return s;
}

// Takes one effect through not started, running and finished, then repeats the running state with
// reverse and with a delay. The times add up within each block, because the clock is shared and is
// not set back between them.
TEST(EffectClock, ProgressFollowsTheFirstQueryAndTheStates) {
  ManualClock clock;
  SolidSource source(1000, 600);
  CVLAnimWipe wipe(800, &source, false, 0, 0);
  EXPECT_EQ(wipe.GetProgress(), -1.0f);
  Surface fresh(1000, 600);
  wipe.Draw(fresh.dc.get(), 0, 0, nullptr);
  EXPECT_EQ(source.paints, 0);  // not started: nothing drawn
  EXPECT_EQ(fresh.CountRed(), 0);

  wipe.Start();
  clock.Advance(500);  // the clock has not started yet: it starts at the first query
  EXPECT_EQ(wipe.GetProgress(), 0.0f);
  // 200 of 800 ms give 0.25; the 500 ms before the first query do not count.
  clock.Advance(200);
  EXPECT_FLOAT_EQ(wipe.GetProgress(), 0.25f);
  // 900 ms have now passed since the first query, more than the duration, and the progress is held
  // at 1.
  clock.Advance(700);
  EXPECT_EQ(wipe.GetProgress(), 1.0f);

  CVLAnimWipe reversed(800, &source, true, 0, 0);
  reversed.Start();
  EXPECT_EQ(reversed.GetProgress(), 1.0f);  // 1 - 0
  clock.Advance(200);
  EXPECT_FLOAT_EQ(reversed.GetProgress(), 0.75f);
  reversed.Finish();
  EXPECT_EQ(reversed.GetProgress(), 1.0f);  // finished: reverse not applied

  // The delay is added to the total time (300 + 800) but not to the progress: at 300 ms it is
  // still 0, and at 700 ms it is (700 - 300) / 800 = 0.5.
  CVLAnimWipe delayed(800, &source, false, 300, 0);
  EXPECT_EQ(delayed.GetTotalTime(), 1100);
  delayed.Start();
  delayed.GetProgress();
  clock.Advance(300);
  EXPECT_EQ(delayed.GetProgress(), 0.0f);
  clock.Advance(400);
  EXPECT_FLOAT_EQ(delayed.GetProgress(), 0.5f);
}

// The clock starts 256 ms before the 32-bit tick count wraps, so after 400 ms the counter reads
// 144. The elapsed time must still come out as 400, half of the duration.
TEST(EffectClock, ProgressAcrossTheTickCountWrap) {
  ManualClock clock(0xFFFFFF00u);
  SolidSource source(10, 10);
  CVLAnimWipe wipe(800, &source, false, 0, 0);
  wipe.Start();
  wipe.GetProgress();
  clock.Advance(400);  // past 2^32
  EXPECT_FLOAT_EQ(wipe.GetProgress(), 0.5f);
}

TEST(EffectFactory, DurationsKindsAndNumbersWithoutAnEffect) {
  ManualClock clock;
  SolidSource source(1000, 600);
  // The argument is the speed setting: 0, 1 and 2 have durations, and a value outside them gives
  // 0, which means an instant transition and not an error.
  EXPECT_EQ(TransitionDuration(0), 1400);
  EXPECT_EQ(TransitionDuration(1), 800);
  EXPECT_EQ(TransitionDuration(2), 400);
  EXPECT_EQ(TransitionDuration(3), 0);
  EXPECT_EQ(TransitionDuration(-1), 0);

  auto wipe = CreateTransitionEffect(26, 1, &source);
  ASSERT_NE(dynamic_cast<CVLAnimWipe*>(wipe.get()), nullptr);
  EXPECT_EQ(wipe->GetDuration(), 800);
  // Half of the duration uncovers half of the 600 rows, so row 299 is the last red one and row 300
  // is still blue.
  Surface half = FrameAt(clock, *wipe, 1000, 600, 400);  // from the top
  EXPECT_TRUE(half.Red(500, 299));
  EXPECT_FALSE(half.Red(500, 300));

  // An unknown speed still yields the effect that the number names, only with no duration, so its
  // first frame is already the whole picture.
  auto instant = CreateTransitionEffect(26, 5, &source);
  ASSERT_NE(dynamic_cast<CVLAnimWipe*>(instant.get()), nullptr);
  EXPECT_EQ(instant->GetDuration(), 0);
  Surface whole = FrameAt(clock, *instant, 1000, 600, 0);
  EXPECT_TRUE(whole.Red(500, 599));

  auto appear = CreateTransitionEffect(0, 0, &source);
  ASSERT_NE(dynamic_cast<CVLAnimAppear*>(appear.get()), nullptr);
  EXPECT_EQ(appear->GetDuration(), 0);

  // Numbers outside the known ones yield null and not a substitute, so a caller has to be ready
  // for a missing effect.
  for (int n : {31, -1, -5, 1000, INT32_MIN}) EXPECT_EQ(CreateTransitionEffect(n, 1, &source), nullptr) << n;
}

// A scripted generator feeds chosen picks through the random effect number 30. Of the picks
// checked, 32766 still maps to 28 and the top one, 32767, maps to 29, which is why 29 is so rare.
TEST(EffectFactory, RandomEffectKeepsItsRangeAndTwentyNineStaysRare) {
  SolidSource source(10, 10);
  base::SetRandom(std::make_unique<base::SequenceRandom>(std::vector<int>{0, 32766, 32767}));
  EXPECT_NE(dynamic_cast<CVLAnimAppear*>(CreateTransitionEffect(30, 1, &source).get()), nullptr);  // 0
  EXPECT_NE(dynamic_cast<CVLAnimWipe*>(CreateTransitionEffect(30, 1, &source).get()), nullptr);    // 28
  EXPECT_NE(dynamic_cast<CVLAnimWipe*>(CreateTransitionEffect(30, 1, &source).get()), nullptr);    // 29
  EXPECT_EQ(RandomEffectNumber(32766), 28);
  EXPECT_EQ(RandomEffectNumber(32767), 29);

  // A fixed seed makes the 100000 picks the same in each run, so the counts below cannot fail by
  // chance from one run to the next.
  base::SetRandom(base::MakeRandom(12345u));
  // low and high start outside the range of results, so the first number drawn replaces both.
  int low = 30, high = -1, twentyNine = 0;
  for (int i = 0; i < 100000; ++i) {
    const int n = RandomEffectNumber(base::RandomPick(32767));
    low = std::min(low, n);
    high = std::max(high, n);
    twentyNine += n == 29 ? 1 : 0;
  }
  EXPECT_EQ(low, 0);
  // 29 is allowed but not demanded: with one pick in 32768 leading to it, a run of this length
  // could miss it altogether.
  EXPECT_GE(high, 28);
  EXPECT_LE(high, 29);
  EXPECT_LT(twentyNine, 40);  // about 3 in 10^5 expected
  // The generator is global, so it is taken out again before other tests draw from it.
  base::SetRandom(nullptr);
}

// One pixel of the frame and whether the picture must already show there.
struct Sample {
  int x, y;
  bool red;
};

// One row of the table below. The effect is given as a function and not as an object, because it
// needs a source that exists only once the test runs.
struct FrameCase {
  std::string name;
  std::function<std::unique_ptr<CVLAnimatedObject>(CPSSObject*)> make;
  int width, height;
  std::uint32_t ms;  // of a duration of 1000
  std::vector<Sample> samples;
};

// Binds the arguments that follow the delay in the effect's constructor and leaves the source
// open. The effects made this way last 1000 ms, are not reversed and have no delay, so ms / 1000
// is the progress: 250 means p = 0.25.
template <typename T, typename... A>
std::function<std::unique_ptr<CVLAnimatedObject>(CPSSObject*)> Make(A... a) {
  return [=](CPSSObject* s) { return std::unique_ptr<CVLAnimatedObject>(new T(1000, s, false, 0, a...)); };
}

class Frames : public ::testing::TestWithParam<FrameCase> {};

// The source has the size of the surface and is declared before the effect that refers to it, so
// it is destroyed after it.
TEST_P(Frames, BoundariesFromTheIntegerArithmetic) {
  ManualClock clock;
  const FrameCase& c = GetParam();
  SolidSource source(c.width, c.height);
  auto effect = c.make(&source);
  Surface s = FrameAt(clock, *effect, c.width, c.height, c.ms);
  for (const Sample& at : c.samples)
    EXPECT_EQ(s.Red(at.x, at.y), at.red) << c.name << " at " << at.x << "," << at.y;
}

// Samples come in pairs on both sides of an edge. WipeLeft at p = 0.25 uncovers 250 of 1000
// columns, so 249 is red and 250 is not. BlindsVertical opens 83.33 pixels of each of its 6 bands:
// the second starts at 166 and ends at 249.33, cut to 249. In StripsLeftDown strip i starts at 51
// * i + 1000 - 850, hence 150, 201 and, for i = 13, 813. The AtZero cases make sure that no stray
// pixel shows before an effect has begun.
INSTANTIATE_TEST_SUITE_P(
    Effects, Frames,
    ::testing::Values(
        FrameCase{"WipeLeft", Make<CVLAnimWipe>(0), 1000, 600, 250, {{0, 0, true}, {249, 599, true}, {250, 0, false}}},
        FrameCase{"WipeRight", Make<CVLAnimWipe>(1), 1000, 600, 250, {{750, 0, true}, {999, 599, true}, {749, 0, false}}},
        FrameCase{"WipeDown", Make<CVLAnimWipe>(2), 1000, 600, 250, {{0, 149, true}, {999, 149, true}, {0, 150, false}}},
        FrameCase{"WipeUp", Make<CVLAnimWipe>(3), 1000, 600, 250, {{0, 450, true}, {0, 449, false}}},
        FrameCase{"SplitIn", Make<CVLAnimSplit>(0), 1000, 600, 500,
                  {{0, 0, true}, {999, 149, true}, {0, 150, false}, {0, 449, false}, {0, 450, true}, {999, 599, true}}},
        FrameCase{"SplitOut", Make<CVLAnimSplit>(1), 1000, 600, 500,
                  {{0, 149, false}, {0, 150, true}, {999, 449, true}, {0, 450, false}}},
        FrameCase{"SplitInSides", Make<CVLAnimSplit>(2), 1000, 600, 500,
                  {{249, 0, true}, {250, 0, false}, {749, 599, false}, {750, 599, true}}},
        FrameCase{"SplitOutMiddle", Make<CVLAnimSplit>(3), 1000, 600, 500,
                  {{249, 0, false}, {250, 0, true}, {749, 599, true}, {750, 599, false}}},
        FrameCase{"SplitAtZero", Make<CVLAnimSplit>(0), 1000, 600, 0, {{0, 0, false}, {999, 599, false}}},
        FrameCase{"BoxIn", Make<CVLAnimBox>(0), 1000, 600, 500,
                  {{249, 300, true}, {250, 300, false}, {749, 300, false}, {750, 300, true}, {500, 149, true},
                   {500, 150, false}, {500, 449, false}, {500, 450, true}}},
        FrameCase{"BoxOut", Make<CVLAnimBox>(1), 1000, 600, 500,
                  {{250, 150, true}, {249, 150, false}, {250, 149, false}, {749, 449, true}, {750, 449, false},
                   {749, 450, false}}},
        FrameCase{"BoxInAtZero", Make<CVLAnimBox>(0), 1000, 600, 0, {{0, 0, false}, {500, 300, false}, {999, 599, false}}},
        FrameCase{"BoxOutAtZero", Make<CVLAnimBox>(1), 1000, 600, 0, {{0, 0, false}, {500, 300, false}}},
        FrameCase{"BlindsHorizontal", Make<CVLAnimBlinds>(0), 1000, 600, 500,
                  {{0, 0, true}, {999, 49, true}, {0, 50, false}, {0, 99, false}, {0, 100, true}, {0, 149, true},
                   {0, 150, false}, {0, 500, true}, {0, 549, true}, {0, 550, false}, {0, 599, false}}},
        FrameCase{"BlindsVertical", Make<CVLAnimBlinds>(1), 1000, 600, 500,
                  {{0, 0, true}, {82, 599, true}, {83, 0, false}, {165, 0, false}, {166, 0, true}, {248, 0, true},
                   {249, 0, false}, {833, 0, true}, {915, 0, true}, {916, 0, false}}},
        // 700 high: k = 51, N = 13; D = 850 at p = 0.5.
        FrameCase{"StripsLeftDown", Make<CVLAnimStrips>(1), 1000, 700, 500,
                  {{149, 0, false}, {150, 0, true}, {999, 50, true}, {200, 51, false}, {201, 51, true},
                   {812, 699, false}, {813, 699, true}}},
        FrameCase{"StripsLeftUp", Make<CVLAnimStrips>(0), 1000, 700, 500,
                  // the bottom row band (N - 0) x k = 663 starts first
                  {{149, 663, false}, {150, 663, true}, {200, 612, false}, {201, 612, true}, {812, 0, false},
                   {813, 0, true}}},
        FrameCase{"StripsRightDown", Make<CVLAnimStrips>(3), 1000, 700, 500,
                  {{0, 0, true}, {849, 0, true}, {850, 0, false}, {798, 51, true}, {799, 51, false}}},
        FrameCase{"StripsRightUp", Make<CVLAnimStrips>(2), 1000, 700, 500,
                  {{849, 663, true}, {850, 663, false}, {798, 612, true}, {799, 612, false}, {186, 0, true},
                   {187, 0, false}}},
        FrameCase{"StripsAtZero", Make<CVLAnimStrips>(1), 1000, 700, 0, {{999, 0, false}, {0, 699, false}}},
        // Box {145, 87, 855, 513} after enlarging: samples inside and outside the ellipse's extremes.
        FrameCase{"Circle", Make<CVLAnimCircle>(1), 1000, 600, 500,
                  {{500, 300, true}, {148, 300, true}, {142, 300, false}, {852, 300, true}, {858, 300, false},
                   {500, 90, true}, {500, 84, false}, {500, 510, true}, {500, 516, false}, {0, 0, false}}},
        FrameCase{"CircleAtZero", Make<CVLAnimCircle>(1), 1000, 600, 0, {{500, 300, false}}},
        // Points (0, 300), (500, 0), (1000, 300), (500, 600).
        FrameCase{"Diamond", Make<CVLAnimDiamond>(1), 1000, 600, 500,
                  {{500, 300, true}, {250, 160, true}, {250, 140, false}, {750, 440, true}, {750, 460, false},
                   {5, 5, false}, {995, 595, false}}},
        FrameCase{"DiamondAtZero", Make<CVLAnimDiamond>(1), 1000, 600, 0, {{500, 300, false}}},
        FrameCase{"Plus", Make<CVLAnimPlus>(1), 1000, 600, 500,
                  {{250, 0, true}, {749, 599, true}, {249, 0, false}, {750, 599, false}, {0, 150, true},
                   {999, 449, true}, {0, 149, false}, {999, 450, false}, {500, 300, true}}},
        FrameCase{"PlusAtZero", Make<CVLAnimPlus>(1), 1000, 600, 0, {{500, 300, false}, {0, 0, false}}}),
    [](const auto& info) { return info.param.name; });

// The heights are read before anything is drawn, so they come from the constructor, which takes
// them from the source. At 14 pixels a strip is 2 high, at 700 it is 51.
TEST(Strips, StripHeightFollowsThePictureHeight) {
  SolidSource low(1000, 14), high(1000, 700);
  CVLAnimStrips a(1000, &low, false, 0, 1), b(1000, &high, false, 0, 1);
  EXPECT_EQ(a.StripHeight(), 2);
  EXPECT_EQ(14 / a.StripHeight() + 1, 8);  // strips 0..N
  EXPECT_EQ(b.StripHeight(), 51);
  EXPECT_EQ(700 / b.StripHeight(), 13);

  ManualClock clock;  // 14 high at p = 0.5: D = 507, strip i starts at 2i + 493
  Surface s = FrameAt(clock, a, 1000, 14, 500);
  EXPECT_FALSE(s.Red(492, 0));
  EXPECT_TRUE(s.Red(493, 0));
  // Row 13 belongs to strip 13 / 2 = 6. Strip 7 would begin at row 14, just below the picture, so
  // strip 6 is the last one that can be seen.
  EXPECT_FALSE(s.Red(504, 13));  // strip 6 (rows 12 and 13) starts at 2 x 6 + 493
  EXPECT_TRUE(s.Red(505, 13));
}

// At p = 0.5 the centred box is 500 by 300. Enlarging makes it 710 by 426 about the same centre, a
// factor of 1.42, close to the square root of two at which an ellipse reaches the corners of the
// box inside it. At p = 0 the box is empty and stays so when enlarged.
TEST(CircleBox, TheBoxBeforeAndAfterEnlarging) {
  EXPECT_EQ(CVLAnimCircle::BoxFor({0, 0, 1000, 600}, 0.5f, false), (base::Rect{250, 150, 750, 450}));
  EXPECT_EQ(CVLAnimCircle::BoxFor({0, 0, 1000, 600}, 0.5f, true), (base::Rect{145, 87, 855, 513}));
  EXPECT_EQ(CVLAnimCircle::BoxFor({0, 0, 1000, 600}, 0.0f, true), (base::Rect{500, 300, 500, 300}));
}

TEST(Appear, NothingAtZeroEverythingAfter) {
  ManualClock clock;
  SolidSource source(1000, 600);
  // Reversing an effect without duration gives progress 0 at once. The source's paint count then
  // shows that Draw skips the painting itself and does not merely clip it away.
  CVLAnimAppear atZero(&source, true, 0);  // reversed: p = 1 - 1 = 0
  Surface none = FrameAt(clock, atZero, 1000, 600, 0);
  EXPECT_EQ(source.paints, 0);
  EXPECT_FALSE(none.Red(0, 0));

  CVLAnimAppear appear(&source, false, 0);
  Surface all = FrameAt(clock, appear, 1000, 600, 0);  // duration 0: the first running frame has p = 1
  EXPECT_TRUE(all.Red(0, 0));
  EXPECT_TRUE(all.Red(999, 599));

  Surface clipped(1000, 600);  // an earlier clip does not hide it
  clipped.dc->IntersectClipRect(0, 0, 10, 10);
  // The effect is still at p = 1 from the frame above, so it can be drawn again without another
  // start. The far corner turns red although the clip had been cut down to 10 by 10.
  appear.Draw(clipped.dc.get(), 0, 0, nullptr);
  EXPECT_TRUE(clipped.Red(999, 599));
}

/// Every effect the factory builds, by number.
std::vector<int> BuiltNumbers() {
  // Stops at 29 because 30 stands for a random choice and would only repeat one of the others. The
  // effects are dropped at once, so the local probe is enough as their source.
  std::vector<int> n;
  SolidSource probe(1, 1);
  for (int i = 0; i < 30; ++i)
    if (CreateTransitionEffect(i, 1, &probe)) n.push_back(i);
  return n;
}

// Checks two promises for each number: a finished effect covers the whole picture, and from frame
// to frame the revealed area never gets smaller.
TEST(EveryEffect, WholePictureAtTheEndAndARevealThatNeverShrinks) {
  ManualClock clock;
  const std::vector<int> numbers = BuiltNumbers();
  EXPECT_EQ(numbers.size(), 30u);
  for (int n : numbers) {
    SolidSource big(1000, 600);
    auto effect = CreateTransitionEffect(n, 1, &big);
    // Finish takes the effect to its end without moving the clock, so no duration has to be known
    // here.
    effect->Start();
    effect->Finish();
    Surface end(1000, 600);
    effect->Draw(end.dc.get(), 0, 0, nullptr);
    // The corners and the centre are the places that the wipes, boxes and circles reach last.
    for (auto [x, y] : {std::pair{0, 0}, {999, 0}, {0, 599}, {999, 599}, {500, 300}})
      EXPECT_TRUE(end.Red(x, y)) << "effect " << n << " at " << x << "," << y;

    if (n == 14) continue;  // the flash turns a growing picture: it reveals no area to compare
    SolidSource small(100, 60);
    auto stepped = CreateTransitionEffect(n, 1, &small);
    stepped->Start();
    // Starts the effect's clock before the loop. Speed 1 lasts 800 ms and the steps are 40 ms
    // apart, so step 0 is drawn at p = 0 and step 20 at 20 * 40 = 800 ms, p = 1.
    stepped->GetProgress();
    // Below any possible count, so that a first frame without red passes.
    long before = -1;
    for (int step = 0; step <= 20; ++step) {
      // A fresh surface for each step: on a shared one the red of earlier frames would stay and
      // hide an area that shrinks.
      Surface s(100, 60);
      stepped->Draw(s.dc.get(), 0, 0, nullptr);
      const long red = s.CountRed();
      EXPECT_GE(red, before) << "effect " << n << " step " << step;
      before = red;
      clock.Advance(40);
    }
    // The last frame must be complete: 100 * 60 = 6000 pixels.
    EXPECT_EQ(before, 6000) << "effect " << n;
  }
}

}  // namespace
