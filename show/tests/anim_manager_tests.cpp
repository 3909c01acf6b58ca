// The animation timer on a manual clock: start, the frames, the end notification, stop and reset.
#include <gtest/gtest.h>

#include "show/CPAnimManager.h"
#include "show/effects/RevealEffects.h"
#include "show/tests/ShowTestSupport.h"

namespace {

using namespace showtest;

/// An owner that stops the animation when told that it ended, as both real owners do.
struct Owner : IPAnimCallback {
  Surface surface{1000, 600};
  CPAnimManager* manager = nullptr;
  int ends = 0;
  void OnAnimationEnd() override {
    ++ends;
    manager->Stop();
  }
  gfx::Dc* GetDC() override { return surface.dc.get(); }
};

TEST(AnimManager, AppearEndsAtTheFirstTickWithTimeElapsedAndStopDrawsItsFinalFrame) {
  ManualClock clock;
  SolidSource source(1000, 600);
  Owner owner;
  CPAnimManager manager(&owner, 1);
  owner.manager = &manager;
  CVLAnimAppear appear(&source, false, 0);
  ASSERT_TRUE(manager.Start(&appear));
  EXPECT_TRUE(appear.IsRunning());
  EXPECT_FALSE(owner.surface.Red(0, 0));
  clock.Advance(1);
  EXPECT_EQ(owner.ends, 1);
  EXPECT_FALSE(manager.IsPlaying());
  EXPECT_TRUE(owner.surface.Red(0, 0));  // the final frame, drawn by Stop
  EXPECT_TRUE(owner.surface.Red(999, 599));
  EXPECT_TRUE(appear.IsFinished());
  EXPECT_EQ(clock.timers->ActiveTimers(), 0u);
}

TEST(AnimManager, FramesFollowTheEffectUntilItsTimeIsUp) {
  ManualClock clock;
  SolidSource source(1000, 600);
  Owner owner;
  CPAnimManager manager(&owner);  // the display's frame period
  owner.manager = &manager;
  CVLAnimWipe wipe(800, &source, false, 0, 0);
  ASSERT_TRUE(manager.Start(&wipe));
  clock.Advance(CPAnimManager::kDefaultFramePeriod);  // the first frame starts the effect's clock
  EXPECT_FALSE(owner.surface.Red(0, 0));
  clock.Advance(400);
  EXPECT_EQ(owner.ends, 0);
  EXPECT_TRUE(owner.surface.Red(0, 300));
  EXPECT_FALSE(owner.surface.Red(999, 300));
  clock.Advance(400);  // 816 ms after the start: past delay + duration
  EXPECT_EQ(owner.ends, 1);
  EXPECT_TRUE(owner.surface.Red(999, 300));
  EXPECT_EQ(wipe.GetProgress(), 1.0f);
  EXPECT_EQ(manager.Effect(), nullptr);
}

TEST(AnimManager, StartWhilePlayingIsRefusedAndStopAnswersOnce) {
  ManualClock clock;
  SolidSource source(1000, 600);
  Owner owner;
  CPAnimManager manager(&owner);
  owner.manager = &manager;
  CVLAnimWipe first(800, &source, false, 0, 0), second(800, &source, false, 0, 1);
  EXPECT_TRUE(manager.Start(&first));
  EXPECT_FALSE(manager.Start(&second));
  EXPECT_EQ(manager.Effect(), &first);
  EXPECT_TRUE(second.IsNotStarted());
  EXPECT_TRUE(manager.Stop());
  EXPECT_TRUE(owner.surface.Red(999, 599));  // the final frame of the first effect
  EXPECT_FALSE(manager.Stop());
  EXPECT_EQ(owner.ends, 0);

  // After Reset the effect's clock starts again at its next query.
  first.Start();
  clock.Advance(300);
  EXPECT_EQ(first.GetProgress(), 0.0f);
  EXPECT_TRUE(manager.Start(&second));  // idle again: a new effect plays
  manager.DrawFrame(owner.surface.dc.get(), nullptr);
  EXPECT_EQ(manager.Effect(), &second);
}

TEST(AnimManager, DestroyingWhilePlayingKillsTheTick) {
  ManualClock clock;
  SolidSource source(10, 10);
  Owner owner;
  CVLAnimWipe wipe(800, &source, false, 0, 0);
  {
    CPAnimManager manager(&owner);
    owner.manager = &manager;
    ASSERT_TRUE(manager.Start(&wipe));
  }
  EXPECT_EQ(clock.timers->ActiveTimers(), 0u);
  clock.Advance(2000);
  EXPECT_EQ(owner.ends, 0);
}

}  // namespace
