/*
 * Exercises coroutines and delayed calls run by a component, stepping the engine by hand so that
 * each resume falls on a known frame. The fixture owns an engine and one host; a test starts
 * routines on the host, advances frames or seconds, then looks at flags and counters the routines
 * write by reference. The cases cover when each kind of wait ends, how time scale affects it, and
 * how deactivating or destroying the host ends what it runs.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"

using engine::Engine;
using engine::Routine;

namespace {
struct Host : engine::Component {};

// Counts before it waits, so starting it already gives 1. The counter is held by reference and
// must outlive the routine.
Routine countFrames(int& counter) {
  for (;;) {
    ++counter;
    co_await engine::nextFrame();
  }
}

Routine afterGameSeconds(double s, bool& done) {
  co_await engine::waitSeconds(s);
  done = true;
}

Routine afterRealSeconds(double s, bool& done) {
  co_await engine::waitRealSeconds(s);
  done = true;
}
}  // namespace

class Routines : public ::testing::Test {
 protected:
  Engine engine;
  // Initialised from the engine member, which therefore has to be declared before it.
  Host* host = engine.createObject("host")->addComponent<Host>();
  static constexpr float kFrame = 1.0f / 60;
};

TEST_F(Routines, StartRunsAtOnceUpToTheFirstWait) {
  int counter = 0;
  auto handle = host->startRoutine(countFrames(counter));
  EXPECT_EQ(counter, 1);
  EXPECT_TRUE(handle.running());
  engine.advanceFrames(3, kFrame);
  // One count from the start and one for each of the three frames.
  EXPECT_EQ(counter, 4);
  host->stopRoutine(handle);
  EXPECT_FALSE(handle.running());
  engine.advanceFrames(3, kFrame);
  EXPECT_EQ(counter, 4);
}

TEST_F(Routines, RoutineWithoutWaitEndsDuringStart) {
  bool ran = false;
  // The flag comes in as a parameter, so the routine does not depend on captures of the lambda.
  auto body = [](bool& flag) -> Routine {
    flag = true;
    co_return;
  };
  auto handle = host->startRoutine(body(ran));
  EXPECT_TRUE(ran);
  EXPECT_FALSE(handle.running());
}

TEST_F(Routines, GameTimeWaitsFreezeAtTimeScaleZeroRealTimeWaitsDoNot) {
  bool game = false, real = false;
  host->startRoutine(afterGameSeconds(2, game));
  host->startRoutine(afterRealSeconds(2, real));
  engine.advanceSeconds(1, kFrame);
  engine.time().setTimeScale(0);
  // Both waits have one second left here. Five seconds of frames at scale 0 finish the real-time
  // wait but add nothing to the game-time one, which then needs the further 1.01 seconds below.
  engine.advanceSeconds(5, kFrame);
  EXPECT_FALSE(game);
  EXPECT_TRUE(real);
  engine.time().setTimeScale(1);
  engine.advanceSeconds(1.01, kFrame);
  EXPECT_TRUE(game);
}

TEST_F(Routines, WaitOfZeroSecondsLastsUntilTheNextFrame) {
  bool done = false;
  host->startRoutine(afterGameSeconds(0, done));
  // Even a wait of zero suspends the routine, so nothing after it has run yet.
  EXPECT_FALSE(done);
  engine.advanceFrame(kFrame);
  EXPECT_TRUE(done);
}

TEST_F(Routines, WaitUntilIsFirstTestedAtTheRoutinePointAfterTheWaitBegan) {
  // The predicate holds when the wait begins but is switched off before the
  // routine point: the routine must keep waiting, as a held counter does.
  bool flag = true, passed = false;
  int tests = 0;
  // The captures live in the lambda object and not in the coroutine, so the lambda is kept in a
  // named variable that outlasts the frames run below.
  auto body = [&]() -> Routine {
    co_await engine::waitUntil([&] {
      ++tests;
      return flag;
    });
    passed = true;
  };
  host->startRoutine(body());
  flag = false;
  // Beginning the wait must not call the predicate, or it would see the flag while still true and
  // pass at once.
  EXPECT_EQ(tests, 0);
  engine.advanceFrames(3, kFrame);
  EXPECT_EQ(tests, 3);  // once per frame
  EXPECT_FALSE(passed);
  flag = true;
  engine.advanceFrame(kFrame);
  EXPECT_TRUE(passed);
}

TEST_F(Routines, PhysicsStepWaitsResumeAfterTheStepOrAtTheRoutinePointWhenFrozen) {
  int resumed = 0;
  int64_t stepAtResume = -1;
  auto body = [&]() -> Routine {
    for (;;) {
      co_await engine::nextPhysicsStep();
      ++resumed;
      stepAtResume = engine.time().physicsStepCount();
    }
  };
  host->startRoutine(body());
  engine.advanceFrame(0.01f);  // no step yet
  EXPECT_EQ(resumed, 0);
  // Two frames of 0.01 make up the first step, and 0.04 gives two more, which fits a step of 0.02
  // seconds.
  engine.advanceFrame(0.01f);  // one step
  EXPECT_EQ(resumed, 1);
  EXPECT_EQ(stepAtResume, 1);
  engine.advanceFrame(0.04f);  // two steps, one resume each
  EXPECT_EQ(resumed, 3);
  engine.time().setTimeScale(0);
  engine.advanceFrames(4, kFrame);
  // With time frozen no step runs, yet each of the four frames resumes the routine once: 3 + 4 =
  // 7, while the step count stays at 3.
  EXPECT_EQ(resumed, 7);
  EXPECT_EQ(engine.time().physicsStepCount(), 3);
}

TEST_F(Routines, NestedRoutineRunsToItsEndBeforeTheOuterGoesOn) {
  std::vector<std::string> order;
  auto inner = [&]() -> Routine {
    order.push_back("inner start");
    co_await engine::nextFrame();
    order.push_back("inner end");
  };
  auto outer = [&]() -> Routine {
    order.push_back("outer start");
    // The inner routine starts within this await and runs to its own first wait before control
    // returns to the caller.
    co_await inner();
    order.push_back("outer end");
  };
  host->startRoutine(outer());
  EXPECT_EQ(order, (std::vector<std::string>{"outer start", "inner start"}));
  engine.advanceFrame(kFrame);
  // The outer routine goes on in the same frame in which the inner one ends, with no extra frame
  // between.
  EXPECT_EQ(order.back(), "outer end");
}

TEST_F(Routines, DeactivatingTheHostEndsItsRoutinesAndTheirPendingActions) {
  bool done = false;
  auto handle = host->startRoutine(afterGameSeconds(1, done));
  engine.advanceSeconds(0.5, kFrame);
  host->object().setActive(false);
  EXPECT_FALSE(handle.running());
  // Activating the host again must not bring the ended routine back, even though its one second
  // passes below.
  host->object().setActive(true);
  engine.advanceSeconds(2, kFrame);
  EXPECT_FALSE(done);
  // Starting on an inactive host does nothing.
  host->object().setActive(false);
  bool never = false;
  // The call still returns a handle, but one that is not running.
  EXPECT_FALSE(host->startRoutine(afterGameSeconds(0, never)).running());
}

TEST_F(Routines, ARoutineThatDeactivatesItsOwnHostStopsThere) {
  int steps = 0;
  auto body = [&]() -> Routine {
    ++steps;
    co_await engine::nextFrame();
    ++steps;
    // Here the routine ends its own host while it is itself executing. The increments at the start
    // and after the first wait make 2; the third must not be reached.
    host->object().setActive(false);
    co_await engine::nextFrame();
    ++steps;
  };
  host->startRoutine(body());
  engine.advanceFrames(3, kFrame);
  EXPECT_EQ(steps, 2);
}

TEST_F(Routines, DestroyingTheHostEndsItsRoutines) {
  int counter = 0;
  auto handle = host->startRoutine(countFrames(counter));
  engine.destroy(&host->object());
  engine.advanceFrame(kFrame);
  EXPECT_FALSE(handle.running());
  // The count is taken after the frame that carries out the destruction, so the test does not fix
  // whether the routine ran once more within that frame.
  int at = counter;
  engine.advanceFrames(2, kFrame);
  EXPECT_EQ(counter, at);
}

TEST_F(Routines, RepeatingCallsRunInGameTimeAndCancelTogether) {
  int a = 0, b = 0;
  // The first number is the delay before the first call, the second the interval between calls.
  host->invokeRepeating("A", [&] { ++a; }, 0.5f, 1.0f);
  host->invoke("B", [&] { ++b; }, 0.25f);
  engine.advanceSeconds(2.6, 0.05f);
  EXPECT_EQ(a, 3);  // at 0.5, 1.5, 2.5
  EXPECT_EQ(b, 1);
  engine.time().setTimeScale(0);
  engine.advanceSeconds(5, 0.05f);
  EXPECT_EQ(a, 3);
  engine.time().setTimeScale(1);
  // Frozen time holds the repeating call back but leaves it scheduled.
  EXPECT_TRUE(host->isInvoking("A"));
  host->cancelInvokes();
  EXPECT_FALSE(host->isInvoking("A"));
  engine.advanceSeconds(3, 0.05f);
  EXPECT_EQ(a, 3);
}

// Most frames nothing is due and the routine point passes over its lists; a
// wait begun later but ending sooner than the others must still end on time,
// whether it begins from a component's frame or from a routine just resumed.
TEST_F(Routines, EachWaitEndsOnTheFirstFrameAfterItsTime) {
  std::vector<std::pair<std::string, double>> ended;
  // The name and lengths are taken by value because they are still read after the waits, when the
  // caller's temporaries are gone.
  auto wait = [&](std::string name, std::vector<double> lengths) -> Routine {
    for (double s : lengths) co_await engine::waitSeconds(s);
    ended.emplace_back(name, engine.time().time());
  };
  host->startRoutine(wait("long", {3.0}));
  engine.advanceSeconds(0.5, kFrame);
  host->startRoutine(wait("short, begun later", {0.25}));
  host->startRoutine(wait("chained", {0.1, 0.05, 0.3}));
  bool call = false;
  // Due far beyond the end of the test; its presence must not hold up the earlier call added after
  // it.
  host->invoke("late", [] {}, 5.0f);
  host->invoke("soon", [&] { call = true; }, 0.2f);
  engine.advanceSeconds(0.21 + kFrame, kFrame);
  EXPECT_TRUE(call);
  engine.advanceSeconds(3, kFrame);
  // The later waits begin at 0.5, so the short one is due at 0.5 + 0.25 = 0.75 and the chain at
  // 0.5 + 0.1 + 0.05 + 0.3 = 0.95.
  const std::vector<std::pair<std::string, double>> expected = {
      {"short, begun later", 0.75}, {"chained", 0.95}, {"long", 3.0}};
  ASSERT_EQ(ended.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(ended[i].first, expected[i].first);
    // The small allowance covers rounding in the summed frame times; beyond that, ending early is
    // a failure.
    EXPECT_GE(ended[i].second + 1e-6, expected[i].second) << expected[i].first;
    // A chained wait begins at the frame its last one ended, so it may end
    // up to a frame later for each link.
    EXPECT_LT(ended[i].second, expected[i].second + 3 * kFrame + 1e-6) << expected[i].first;
  }
}

TEST_F(Routines, AHostWhoseRoutineEndedStillHasItsOthersStopped) {
  bool shortDone = false, longDone = false;
  host->startRoutine(afterGameSeconds(0.1, shortDone));
  auto handle = host->startRoutine(afterGameSeconds(2, longDone));
  engine.advanceSeconds(0.5, kFrame);
  EXPECT_TRUE(shortDone);
  // One of the two routines has already ended by now; the other must still be found and stopped.
  host->object().setActive(false);
  EXPECT_FALSE(handle.running());
  host->object().setActive(true);
  engine.advanceSeconds(3, kFrame);
  EXPECT_FALSE(longDone);
  // And a routine started again after that is stopped again.
  handle = host->startRoutine(afterGameSeconds(1, longDone));
  host->object().setActive(false);
  EXPECT_FALSE(handle.running());
}
