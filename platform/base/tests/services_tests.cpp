/*
 * Exercises the replaceable base services: timers, message boxes, wait cursor, random picks,
 * numbered resources and machine facts. A test typically installs a scripted implementation, calls
 * the free functions that go through it, and then reads back what the implementation recorded or
 * answered. The installed objects are shared by the whole process, so the message box, random and
 * machine tests end by passing null, and the machine test shows that this brings the headless
 * default back.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/Machine.h"
#include "platform/base/Random.h"
#include "platform/base/Resources.h"
#include "platform/base/Timers.h"
#include "platform/base/UiServices.h"

namespace {

TEST(ManualClock, FiresTimersInOrderOfTheirDueTimes) {
  base::ManualTimerService clock(0xFFFFFFF0u);  // crosses the 32-bit wrap on the way
  std::vector<std::string> fired;
  auto log = [&](const char* what) {
    return [&fired, &clock, what](base::TimerId) {
      // The label carries the time elapsed since the start, not the raw count, so it stays
      // readable across the wrap: 20 ticks after 0xFFFFFFF0 the raw count is 4, yet the entry ends
      // in @20.
      fired.push_back(std::string(what) + "@" + std::to_string(base::TickDiff(0xFFFFFFF0u, clock.TickCount())));
    };
  };
  base::TimerId periodic = clock.Start(10, true, log("tick"));
  clock.Start(25, false, log("once"));
  // Due together with the periodic timer's second tick, and set before that tick was: fires first.
  clock.Start(20, false, log("same-as-second-tick"));
  base::TimerId never = clock.Start(5, false, log("killed"));
  clock.Kill(never);
  base::TimerId self = 0;
  int selfCalls = 0;
  // With a period of 7 it would also come due at 14, 21 and 28 within the advance below, so a
  // count of one shows that the kill took effect during the callback.
  self = clock.Start(7, true, [&](base::TimerId id) {
    ++selfCalls;
    clock.Kill(id);  // a periodic timer killed from inside its own callback
  });

  clock.Advance(30);
  // The last entry shows that a timer due exactly at the end of the advance still fires.
  EXPECT_EQ(fired, (std::vector<std::string>{"tick@10", "same-as-second-tick@20", "tick@20", "once@25", "tick@30"}));
  EXPECT_EQ(selfCalls, 1);
  EXPECT_EQ(base::TickDiff(0xFFFFFFF0u, clock.TickCount()), 30);
  EXPECT_LT(clock.TickCount(), 0xFFFFFFF0u) << "the count wrapped";
  // Only the periodic timer is left: the two one-shots ended by firing, and the other two were
  // killed.
  EXPECT_EQ(clock.ActiveTimers(), 1u);
  clock.Kill(periodic);
  // This id was already killed in its callback; killing it again must do no harm.
  clock.Kill(self);
  clock.Advance(100);
  EXPECT_EQ(fired.size(), 5u);
}

TEST(QtTimers, DeliverOnTheUiThreadAlsoWhenStartedElsewhere) {
  int argc = 1;
  char name[] = "services_tests";
  char* argv[] = {name, nullptr};
  // Qt keeps references to argc and argv, so both are locals that outlive the application object.
  QCoreApplication app(argc, argv);
  auto timers = base::MakeQtTimerService();
  std::thread::id uiThread = std::this_thread::get_id();
  std::vector<std::thread::id> seenOn;
  int periodicCalls = 0;

  std::thread worker([&] {
    timers->Start(5, false, [&](base::TimerId) { seenOn.push_back(std::this_thread::get_id()); });
  });
  // Joining first means the start request is complete before events are pumped, and the unlocked
  // vector is not touched by two threads at once.
  worker.join();
  timers->Start(1, true, [&](base::TimerId id) {
    if (++periodicCalls == 3) timers->Kill(id);
  });

  // The time limit turns a timer that is never delivered into a failed assertion instead of an
  // endless loop.
  QElapsedTimer waited;
  waited.start();
  while ((seenOn.empty() || periodicCalls < 3) && waited.elapsed() < 5000) QCoreApplication::processEvents();
  ASSERT_EQ(seenOn.size(), 1u);
  EXPECT_EQ(seenOn[0], uiThread);
  EXPECT_EQ(periodicCalls, 3);
  // Further rounds give a 1 ms timer that survived its kill a chance to show itself.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(periodicCalls, 3) << "killed from inside its callback";
  // The callbacks refer to locals declared after the service, which would be destroyed before it;
  // resetting here ends the service while they still exist.
  timers.reset();
}

TEST(MessageBox, CaptionIsTheProgramNameAndTestsAnswer) {
  auto host = std::make_unique<base::ScriptedMessageBoxHost>();
  // Ownership moves to the installed host below, so this plain pointer may be used only until the
  // host is replaced at the end.
  auto* script = host.get();
  script->answers = {base::MessageAnswer::No};
  base::SetMessageBoxHost(std::move(host));

  EXPECT_EQ(base::DoMessageBox(u"Save changes?", base::MessageButtons::YesNo), base::MessageAnswer::No);
  EXPECT_EQ(base::DoMessageBox(u"Done."), base::MessageAnswer::Ok) << "an empty script answers the first button";
  // No text is registered under this number, and the single scripted answer is used up, so the
  // first button, Yes, comes back.
  EXPECT_EQ(base::DoMessageBox(4000000000u, base::MessageButtons::YesNoCancel), base::MessageAnswer::Yes);
  ASSERT_EQ(script->shown.size(), 3u);
  EXPECT_EQ(script->shown[0].caption, base::LoadString(17101).value());
  EXPECT_EQ(script->shown[0].buttons, base::MessageButtons::YesNo);
  EXPECT_EQ(script->shown[2].text, u"#4000000000") << "an absent text still shows its number";
  base::SetMessageBoxHost(nullptr);
}

TEST(WaitCursor, ScopesNest) {
  base::SetWaitCursor(std::make_unique<base::CountingWaitCursor>());
  // The cast holds only because the counting cursor was installed just before.
  auto& cursor = static_cast<base::CountingWaitCursor&>(base::WaitCursor());
  {
    base::WaitCursorScope outer;
    {
      base::WaitCursorScope inner;
      EXPECT_EQ(cursor.depth, 2);
    }
    EXPECT_EQ(cursor.depth, 1);
  }
  EXPECT_EQ(cursor.depth, 0);
  cursor.End();
  EXPECT_EQ(cursor.depth, 0) << "an unbalanced End does not go below zero";
}

TEST(Random, PicksCoverTheWholeRangeAndTestsCanFixThem) {
  auto random = base::MakeRandom(1234);
  std::set<int> seen;
  // With 30 possible values, the chance that 3000 draws miss a given one is about (29/30)^3000,
  // practically nil, and the fixed seed makes the outcome repeatable.
  for (int i = 0; i < 3000; ++i) {
    int v = random->Pick(29);
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 29);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 30u) << "every effect number 0..29 comes up, none above";
  EXPECT_EQ(random->Pick(0), 0);
  EXPECT_EQ(random->Pick(-3), 0);

  // The sequence covers a value in range, one above it and one below it; the fourth pick shows
  // that it starts over at 3.
  base::SetRandom(std::make_unique<base::SequenceRandom>(std::vector<int>{3, 50, -1}));
  EXPECT_EQ(base::RandomPick(10), 3);
  EXPECT_EQ(base::RandomPick(10), 10) << "clamped into the asked range";
  EXPECT_EQ(base::RandomPick(10), 0);
  EXPECT_EQ(base::RandomPick(10), 3);
  base::SetRandom(nullptr);
}

TEST(Resources, NumberedResourcesAnswerAbsentUntilRegistered) {
  EXPECT_FALSE(base::FindMenu(17106));
  // One top-level entry holds three children: a command, a separator with command 0, and another
  // command, which is why the layout command is found at index 2.
  base::RegisterMenu(17106, {{{0, u"Slides", {{40366, u"New slide"}, {0, u"", {}, true}, {40359, u"Layout"}}}}});
  auto menu = base::FindMenu(17106);
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->items.size(), 1u);
  EXPECT_EQ(menu->items[0].items[2].command, 40359u);
  EXPECT_TRUE(menu->items[0].items[1].separator);

  base::RegisterAccelerators(18005, {{0x74, base::kAccelShift, 40345}});
  EXPECT_EQ(base::FindAccelerators(18005)->at(0).command, 40345u);

  static const std::byte png[] = {std::byte{0x89}, std::byte{'P'}};
  base::RegisterImage(base::ImageKind::Cursor, 18018, {png, {7, 8}});
  EXPECT_EQ(base::FindImage(base::ImageKind::Cursor, 18018)->hotspot, (base::Point{7, 8}));
  EXPECT_FALSE(base::FindImage(base::ImageKind::Bitmap, 18018)) << "kinds are separate";
  EXPECT_FALSE(base::FindImage(base::ImageKind::Cursor, 32648)) << "the show hides the pointer with this id";
}

TEST(Machine, HeadlessDefaultAndInstalledFacts) {
  struct Fixed : base::IMachineFacts {
    int ScreenDpiX() override { return 120; }
    int ScreenDpiY() override { return 144; }
    base::Size ScreenSize() override { return {800, 600}; }
    base::MeasurementSystem Measurement() override { return base::MeasurementSystem::Metric; }
  };
  // The defaults must be read before the fixed facts are installed.
  EXPECT_EQ(base::Machine().ScreenDpiX(), 96);
  EXPECT_EQ(base::Machine().ScreenSize(), (base::Size{1920, 1080}));
  base::SetMachine(std::make_unique<Fixed>());
  EXPECT_EQ(base::Machine().ScreenDpiY(), 144);
  EXPECT_EQ(base::Machine().Measurement(), base::MeasurementSystem::Metric);
  base::SetMachine(nullptr);
  EXPECT_EQ(base::Machine().ScreenDpiY(), 96);
}

}  // namespace
