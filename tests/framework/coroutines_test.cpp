/*
 * Drives the coroutine helpers on a simulated engine, where time passes only when a test advances
 * it. Waits are started either on a component through CoroutineStatic or on the shared
 * CoroutineHandler service, and each action appends to a log that shows what ran and in which
 * order. The tests cover which clock a wait follows, when a condition is first tested, and what
 * ends a routine: its host, a scene change or an explicit stop.
 */
#include "framework/coroutines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scenes.h"

using engine::Engine;
using engine::Ref;
using Orvik::CoroutineCondition;
using Orvik::CoroutineDelay;
using Orvik::CoroutineHandler;
using Orvik::CoroutineStatic;

namespace {
// A component with no behaviour, needed only as the owner of routines.
struct Host : engine::Component {};
constexpr float kFrame = 1.0f / 60;
}  // namespace

class Coroutines : public ::testing::Test {
 protected:
  // Must stay declared above host, whose initializer already creates an object in this engine.
  Engine engine;
  Host* host = engine.createObject("host")->addComponent<Host>();
  std::vector<std::string> log;
  // The returned action writes to the fixture's log when it runs, not when it is made, so an entry
  // proves that the wait came to its end.
  Orvik::Action note(std::string what) {
    return [this, what] { log.push_back(what); };
  }
};

TEST_F(Coroutines, TheServiceIsOnePersistentObjectNamedAfterItself) {
  CoroutineHandler* service = CoroutineHandler::Instance();
  EXPECT_EQ(service->object().name(), "CoroutineHandler");
  EXPECT_TRUE(service->object().survivesSceneChange());
  Ref<engine::SceneObject> second = engine.createObject("second");
  second->addComponent<CoroutineHandler>();
  engine.advanceFrame(kFrame);
  // The Ref turns false once its object is destroyed, which shows that the second service took its
  // whole object with it.
  EXPECT_FALSE(second);
  EXPECT_EQ(CoroutineHandler::Instance(), service);
}

struct ClockCase {
  bool realTime;
  bool onService;
};

class DelayClocks : public Coroutines, public ::testing::WithParamInterface<ClockCase> {};

// With a wait of 2 s, the game clock reads 1.9 s through the whole pause and reaches 2.1 s after
// it. The real clock reaches 4.9 s during the pause, so that action has already run. The final
// count of 1 also shows that neither runs twice.
TEST_P(DelayClocks, GameTimeDelaysWaitOutAPauseRealTimeDelaysDoNot) {
  const auto [realTime, onService] = GetParam();
  if (onService)
    CoroutineHandler::AfterWait(note("done"), 2, realTime);
  else
    CoroutineStatic::AfterWait(*host, note("done"), 2, realTime);
  engine.advanceSeconds(1.9, kFrame);
  engine.time().setTimeScale(0);
  engine.advanceSeconds(3, kFrame);
  EXPECT_EQ(log.size(), realTime ? 1u : 0u);
  engine.time().setTimeScale(1);
  engine.advanceSeconds(0.2, kFrame);
  EXPECT_EQ(log.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Clocks, DelayClocks,
                         ::testing::Values(ClockCase{false, true}, ClockCase{true, true},
                                           ClockCase{false, false}, ClockCase{true, false}));

TEST_F(Coroutines, ADelayOnAHostDeactivatedOrDestroyedBeforeItEndsNeverActs) {
  Host* doomed = engine.createObject("doomed")->addComponent<Host>();
  CoroutineStatic::AfterWait(*host, note("deactivated"), 1, false);
  CoroutineStatic::AfterWait(*doomed, note("destroyed"), 1, true);
  // The condition already holds, but its first test would come in the next frame, and by then the
  // host is inactive.
  CoroutineStatic::AfterWait(*host, note("condition"), [] { return true; });
  host->object().setActive(false);
  engine.destroy(&doomed->object());
  engine.advanceFrame(kFrame);
  // Switching the host back on must not revive the waits that were dropped when it was switched
  // off.
  host->object().setActive(true);
  engine.advanceSeconds(3, kFrame);
  EXPECT_TRUE(log.empty());
}

TEST_F(Coroutines, ConditionIsFirstTestedInTheFrameAfterTheWaitBegan) {
  bool ready = true;
  auto handle = CoroutineStatic::AfterWait(*host, note("go"), [&] { return ready; });
  EXPECT_TRUE(log.empty());
  // Withdrawn before a frame has passed: a test made at the call itself would have seen true and
  // logged "go".
  ready = false;
  engine.advanceFrames(3, kFrame);
  EXPECT_TRUE(log.empty());
  ready = true;
  engine.advanceFrame(kFrame);
  EXPECT_EQ(log.size(), 1u);
  EXPECT_FALSE(handle.running());
}

TEST_F(Coroutines, SequenceRunsEachStepToItsEndInArrayOrder) {
  bool open = false;
  // The null entry has to be passed over without ending the sequence, since "b" and "c" come after
  // it.
  Orvik::Sequences steps{
      std::make_shared<CoroutineDelay>(note("a"), 1, false),
      nullptr,
      std::make_shared<CoroutineCondition>(note("b"), [&] { return open; }),
      std::make_shared<CoroutineDelay>(note("c"), 0.5f, true),
  };
  // The form's own clock flag is ignored: the game-time step stays frozen.
  engine.time().setTimeScale(0);
  CoroutineStatic::AfterWait(*host, true, steps);
  steps.clear();  // the routine keeps the steps alive
  engine.advanceSeconds(2, kFrame);
  EXPECT_TRUE(log.empty());
  engine.time().setTimeScale(1);
  // This finishes the delay of 1 s, and the sequence then rests on the condition while open is
  // false.
  engine.advanceSeconds(1.1, kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
  open = true;
  engine.advanceFrame(kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  // The last step waits 0.5 s counted from the end of "b": 0.45 s is too early, and the further
  // 0.1 s makes 0.55 s.
  engine.advanceSeconds(0.45, kFrame);
  EXPECT_EQ(log.size(), 2u);
  engine.advanceSeconds(0.1, kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(Coroutines, WaitLoopWithAConditionAlreadyTrueDoesNothing) {
  auto handle = CoroutineStatic::WaitLoop(
      *host, note("x"), [] { return true; }, 0, false);
  // The condition is looked at during the call, before a first round, so no routine is left
  // running.
  EXPECT_FALSE(handle.running());
  engine.advanceFrames(5, kFrame);
  EXPECT_TRUE(log.empty());
}

TEST_F(Coroutines, WaitLoopWithoutDelayActsOncePerPhysicsStepUntilTheCondition) {
  // The condition reads the log that the action fills, so the loop ends itself after 3 of the 10
  // steps.
  CoroutineHandler::WaitLoop(
      note("x"), [&] { return log.size() >= 3; }, 0, false);
  engine.advanceFrames(10, 0.02f);  // one physics step a frame
  EXPECT_EQ(log.size(), 3u);
}

struct PausedLoopCase {
  bool realTime;
  bool keepsGoing;
};

class PausedLoops : public Coroutines, public ::testing::WithParamInterface<PausedLoopCase> {};

TEST_P(PausedLoops, ARealTimeLoopKeepsGoingWhileTheGameIsPaused) {
  engine.time().setTimeScale(0);
  int rounds = 0;
  CoroutineStatic::WaitLoop(
      *host, [&] { ++rounds; }, [] { return false; }, 0.1f, GetParam().realTime);
  engine.advanceSeconds(1, kFrame);
  if (GetParam().keepsGoing)
    EXPECT_GE(rounds, 5);
  else
    EXPECT_EQ(rounds, 0);
}

INSTANTIATE_TEST_SUITE_P(Clocks, PausedLoops,
                         ::testing::Values(PausedLoopCase{true, true},
                                           PausedLoopCase{false, false}));

TEST_F(Coroutines, ServiceRoutinesSurviveSceneChangesAndStopOnRequest) {
  engine.scenes().add("A", [](Engine&) {});
  engine.scenes().add("B", [](Engine&) {});
  engine.scenes().load("A");
  auto kept = CoroutineHandler::AfterWait(note("kept"), 1, false);
  auto stopped = CoroutineHandler::AfterWait(note("stopped"), 1, false);
  Host* local = engine.createObject("local")->addComponent<Host>();
  CoroutineStatic::AfterWait(*local, note("local"), 1, false);
  // The load destroys the local object and its wait with it, while the two waits on the service
  // carry over.
  engine.scenes().load("B");
  CoroutineHandler::StopStaticCoroutine(stopped);
  EXPECT_TRUE(kept.running());
  engine.advanceSeconds(1.1, kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"kept"}));

  CoroutineHandler::AfterWait(note("all"), 1, true);
  CoroutineHandler::WaitLoop(
      note("loop"), [] { return false; }, 0, true);
  // Both routines are stopped before a frame has passed, so the log keeps its single "kept" entry.
  CoroutineHandler::StopAll();
  engine.advanceSeconds(1.1, kFrame);
  EXPECT_EQ(log.size(), 1u);
}
