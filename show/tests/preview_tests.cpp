// The transition preview offscreen on the manual clock: the sample toggled by each new effect, the
// wipe revealing it row by row, clicks during fixed and random effects, and effect numbers without an
// effect.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "platform/base/Random.h"
#include "platform/framework/ui/tests/WidgetsApp.h"
#include "show/CPSSPreviewWnd.h"
#include "show/effects/CVLAnimatedObject.h"
#include "show/tests/ShowTestSupport.h"

namespace {

// The clock is declared before the window, so it exists first and is destroyed last. Tests move
// time by hand and then call Paint before reading pixels.
struct Preview : ::testing::Test {
  showtest::ManualClock clock;
  CPSSPreviewWnd wnd;
  // Pixel (2, 2) supplies the background colour by which each sample is recognised.
  const gfx::COLORREF first = preview_samples::Sample(false).GetPixel(2, 2);
  const gfx::COLORREF second = preview_samples::Sample(true).GetPixel(2, 2);
  Preview() {
    // The height of 90 is the basis of every row count expected below.
    wnd.resize(120, 90);
    wnd.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&wnd));
    wnd.repaint();
  }
  ~Preview() override { base::SetRandom(nullptr); }
  /// The first row (at the left edge, where both samples show their background) that is not `c`.
  int RowsOf(gfx::COLORREF c) {
    int y = 0;
    while (y < wnd.Picture().Height() && wnd.Picture().GetPixel(2, y) == c) ++y;
    // Equals the full height when the whole left edge has the colour, so 90 means completely
    // shown.
    return y;
  }
  // repaint draws at once, where update would wait for the event loop, so Picture() can be read
  // straight afterwards.
  void Paint() { wnd.repaint(); }
  void Click() { QTest::mouseClick(&wnd, Qt::LeftButton, {}, QPoint(60, 45)); }
};

TEST_F(Preview, EffectTwentySixAtSpeedTwoWipesTheOtherSampleDownInFourHundredMs) {
  // With equal colours RowsOf could not tell the two samples apart.
  ASSERT_NE(first, second);
  EXPECT_EQ(RowsOf(first), 90) << "the first sample on view";
  wnd.SetEffect(26, 2);
  EXPECT_TRUE(wnd.Preview().IsAlternate()) << "a new effect toggles the sample";
  ASSERT_NE(wnd.EffectObject(), nullptr);
  EXPECT_EQ(wnd.EffectObject()->GetDuration(), 400);
  wnd.Play();
  EXPECT_TRUE(wnd.IsPlaying());
  for (int ms : {100, 200, 300}) {
    clock.Advance(100);
    Paint();
    // Integer division gives 22, 45 and 67 rows; one row of rounding is allowed.
    const int expected = 90 * ms / 400;
    EXPECT_NEAR(RowsOf(second), expected, 1) << ms << " ms";
    EXPECT_EQ(wnd.Picture().GetPixel(2, 89), first) << "the old sample below the wipe";
  }
  // 420 ms in total, past the 400. The play has ended before the next paint, which then shows the
  // final state.
  clock.Advance(120);
  EXPECT_FALSE(wnd.IsPlaying()) << "the play ends after its duration";
  Paint();
  EXPECT_EQ(RowsOf(second), 90);
}

TEST_F(Preview, AClickDuringAFixedEffectRestartsItWithTheSampleToggledAgain) {
  wnd.SetEffect(26, 2);
  wnd.Play();
  clock.Advance(100);
  Click();
  EXPECT_FALSE(wnd.Preview().IsAlternate()) << "toggled back to the first sample";
  EXPECT_TRUE(wnd.IsPlaying());
  clock.Advance(100);
  Paint();
  // 22 rows are 100 ms of wipe, so time counts from the click; from the first Play it would be 45.
  EXPECT_NEAR(RowsOf(first), 22, 1) << "the first sample comes in from the top again";
  // The last row already has the second sample although the interrupted wipe had only reached
  // about row 22: the restart runs over the complete previous sample.
  EXPECT_EQ(wnd.Picture().GetPixel(2, 89), second);
}

TEST_F(Preview, AClickWhileTheRandomEffectPlaysIsIgnoredAndAfterItANewPickPlays) {
  // The first pick is the wipe down (26), the second the appear (0).
  base::SetRandom(std::make_unique<base::SequenceRandom>(std::vector<int>{29380, 0}));
  wnd.SetEffect(30, 2);
  wnd.Play();
  clock.Advance(100);
  Click();
  EXPECT_TRUE(wnd.Preview().IsAlternate()) << "the click while playing did nothing";
  Paint();
  EXPECT_NEAR(RowsOf(second), 22, 1) << "the wipe goes on";
  clock.Advance(400);
  // A click during the play would be ignored, so the rest makes sense only once it has ended.
  ASSERT_FALSE(wnd.IsPlaying());
  Click();
  EXPECT_FALSE(wnd.Preview().IsAlternate());
  EXPECT_TRUE(wnd.IsPlaying());
  // One short step is enough, since this effect has no gradual stage.
  clock.Advance(16);
  Paint();
  EXPECT_EQ(RowsOf(first), 90) << "the new pick, the appear, shows the whole sample at once";
}

TEST_F(Preview, AnEffectNumberWithoutAnEffectPlaysNothing) {
  // One number above the known effects and one below zero; both leave a null effect object, which
  // Play, Click and Paint must cope with.
  for (int effect : {31, -5}) {
    wnd.SetEffect(effect, 1);
    EXPECT_EQ(wnd.EffectObject(), nullptr);
    wnd.Play();
    EXPECT_FALSE(wnd.IsPlaying()) << effect;
    Click();
    EXPECT_FALSE(wnd.IsPlaying());
    Paint();
  }
  // Effect 5 exists, so an object is made; only the speed is out of range.
  wnd.SetEffect(5, 7);
  ASSERT_NE(wnd.EffectObject(), nullptr);
  EXPECT_EQ(wnd.EffectObject()->GetDuration(), 0) << "a speed outside 0..2 gives no duration";
}

}  // namespace
