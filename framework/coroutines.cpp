/*
 * Builds delays, condition waits, chains and repeating loops as engine routines and starts them on
 * a component. The overloads without a component pass the CoroutineHandler service as the host,
 * and CoroutineStatic forwards to CoroutineHandler, so each kind of wait is started in one place.
 * The waiting itself happens in the two Behaviour routines and in the helpers below, which take
 * their arguments by value so that the routine's frame owns them across suspensions.
 */
#include "framework/coroutines.h"

#include <utility>

namespace Orvik {

namespace {

// The parameters live in the routine's frame, so each step outlives its run.
engine::Routine runStep(std::shared_ptr<CoroutineSequence> step) { co_await step->Behaviour(); }

// Each step finishes, its action included, before the next one begins, so the waits add up: delays
// of 2 and 3 seconds run their actions after about 2 and 5. The frame owns the list but shares the
// steps with the caller, so a step changed before its turn runs with the new values.
engine::Routine runSteps(Sequences sequences) {
  for (const auto& step : sequences)
    if (step) co_await step->Behaviour();
}

// The condition is tested only at the start of a round. If it comes to hold during the wait, that
// round's action still runs; if it holds at the outset, the action never does. The physics step
// comes on top of the delay.
engine::Routine waitLoop(Action action, Condition condition, float seconds, bool realTime) {
  while (condition && !condition()) {
    // At time scale 0 this ends at the routine point, so real-time loops go on
    // while the game is paused.
    co_await engine::nextPhysicsStep();
    // The delay's own wait, awaited here rather than in a step routine of its
    // own: the same waits in the same frames, without a routine made and
    // freed every round.
    if (seconds != 0) {
      if (realTime)
        co_await engine::waitRealSeconds(seconds);
      else
        co_await engine::waitSeconds(seconds);
    }
    if (action) action();
  }
}

}  // namespace

// Reads the members through `this`, so the step has to outlive the routine; runStep and runSteps
// see to that by holding a shared_ptr in their frames.
engine::Routine CoroutineDelay::Behaviour() {
  if (realTime)
    co_await engine::waitRealSeconds(seconds);
  else
    co_await engine::waitSeconds(seconds);
  invokeAction();
}

engine::Routine CoroutineCondition::Behaviour() {
  // An empty std::function throws when called, so the emptiness test has to come first.
  co_await engine::waitUntil([this] { return !condition || condition(); });
  invokeAction();
}

// ---------------------------------------------------------------- the service

engine::RoutineHandle CoroutineHandler::StartStaticCoroutine(engine::Routine routine) {
  return Instance()->startRoutine(std::move(routine));
}

void CoroutineHandler::StopStaticCoroutine(const engine::RoutineHandle& handle) {
  Instance()->stopRoutine(handle);
}

// Reaches the routines of all callers that used the service, not just those of the caller at hand.
void CoroutineHandler::StopAll() { Instance()->stopAllRoutines(); }

engine::RoutineHandle CoroutineHandler::AfterWait(Action action, float seconds, bool realTime) {
  return AfterWait(*Instance(), std::move(action), seconds, realTime);
}

engine::RoutineHandle CoroutineHandler::AfterWait(engine::Component& Obj, Action action,
                                                  float seconds, bool realTime) {
  // The new step has no other owner than the routine's frame and is freed along with it.
  return Obj.startRoutine(
      runStep(std::make_shared<CoroutineDelay>(std::move(action), seconds, realTime)));
}

engine::RoutineHandle CoroutineHandler::AfterWait(bool realTime, Sequences sequences) {
  return AfterWait(*Instance(), realTime, std::move(sequences));
}

engine::RoutineHandle CoroutineHandler::AfterWait(engine::Component& Obj, bool realTime,
                                                  Sequences sequences) {
  // The steps carry their own clocks, so one chain can mix game time and real time.
  return Obj.startRoutine(runSteps(std::move(sequences)));
}

engine::RoutineHandle CoroutineHandler::AfterWait(Action action, Condition condition) {
  return AfterWait(*Instance(), std::move(action), std::move(condition));
}

engine::RoutineHandle CoroutineHandler::AfterWait(engine::Component& Obj, Action action,
                                                  Condition condition) {
  return Obj.startRoutine(
      runStep(std::make_shared<CoroutineCondition>(std::move(action), std::move(condition))));
}

engine::RoutineHandle CoroutineHandler::WaitLoop(Action action, Condition condition, float seconds,
                                                 bool realTime) {
  return WaitLoop(*Instance(), std::move(action), std::move(condition), seconds, realTime);
}

engine::RoutineHandle CoroutineHandler::WaitLoop(engine::Component& Obj, Action action,
                                                 Condition condition, float seconds,
                                                 bool realTime) {
  // No step object is needed here, as the action and condition move straight into the loop's
  // frame.
  return Obj.startRoutine(waitLoop(std::move(action), std::move(condition), seconds, realTime));
}

// ---------------------------------------------------------------- on a component

engine::RoutineHandle CoroutineStatic::AfterWait(engine::Component& Obj, Action action,
                                                 float seconds, bool realTime) {
  // Forwards with the component as host, so a change to the waiting belongs in CoroutineHandler or
  // the helpers above.
  return CoroutineHandler::AfterWait(Obj, std::move(action), seconds, realTime);
}

engine::RoutineHandle CoroutineStatic::AfterWait(engine::Component& Obj, bool realTime,
                                                 Sequences sequences) {
  return CoroutineHandler::AfterWait(Obj, realTime, std::move(sequences));
}

engine::RoutineHandle CoroutineStatic::AfterWait(engine::Component& Obj, Action action,
                                                 Condition condition) {
  return CoroutineHandler::AfterWait(Obj, std::move(action), std::move(condition));
}

engine::RoutineHandle CoroutineStatic::WaitLoop(engine::Component& Obj, Action action,
                                                Condition condition, float seconds, bool realTime) {
  return CoroutineHandler::WaitLoop(Obj, std::move(action), std::move(condition), seconds,
                                    realTime);
}

}  // namespace Orvik
