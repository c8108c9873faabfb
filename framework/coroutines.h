#pragma once
// Doing something later: after some seconds, once a condition holds, as a
// chain of such steps, or repeatedly until a condition holds.
//
// Everything is an engine routine on a component and ends with that
// component's scene object, pending action unrun. Routines run on the
// `CoroutineHandler` service belong to no scene and survive scene changes;
// their owner stops them.
//
//   CoroutineStatic::AfterWait(*this, [this] { ShowlevelComplete(); }, 2, false);

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/routine.h"
#include "framework/singleton.h"

namespace Orvik {

using Action = std::function<void()>;
using Condition = std::function<bool()>;

// One step of a chain; owned by whoever runs it, and kept alive by the
// routines this file starts for the length of the step.
class CoroutineSequence {
 public:
  virtual ~CoroutineSequence() = default;

  // The step's routine; it uses the step, which must outlive it.
  virtual engine::Routine Behaviour() = 0;

  Action action;  // an empty action does nothing

 protected:
  CoroutineSequence() = default;
  explicit CoroutineSequence(Action m_action) : action(std::move(m_action)) {}
  CoroutineSequence(const CoroutineSequence&) = default;
  CoroutineSequence& operator=(const CoroutineSequence&) = default;

  void invokeAction() const {
    if (action) action();
  }
};

using Sequences = std::vector<std::shared_ptr<CoroutineSequence>>;

// Waits `seconds` (real time if `realTime`, else game time), then acts.
class CoroutineDelay : public CoroutineSequence {
 public:
  CoroutineDelay(Action m_action, float m_seconds, bool m_realTime)
      : CoroutineSequence(std::move(m_action)), seconds(m_seconds), realTime(m_realTime) {}

  engine::Routine Behaviour() override;

  float seconds = 0;
  bool realTime = false;
};

// Waits until `condition` holds (tested once per frame after the frame's
// updates, first in the frame after the wait began), then acts. An empty
// condition counts as holding.
class CoroutineCondition : public CoroutineSequence {
 public:
  CoroutineCondition(Action m_action, Condition m_condition)
      : CoroutineSequence(std::move(m_action)), condition(std::move(m_condition)) {}

  engine::Routine Behaviour() override;

  Condition condition;
};

// The persistent service that hosts routines belonging to no scene object.
class CoroutineHandler : public Singleton<CoroutineHandler> {
 public:
  static engine::RoutineHandle StartStaticCoroutine(engine::Routine routine);
  static void StopStaticCoroutine(const engine::RoutineHandle& handle);
  static void StopAll();

  static engine::RoutineHandle AfterWait(Action action, float seconds, bool realTime);
  static engine::RoutineHandle AfterWait(engine::Component& Obj, Action action, float seconds,
                                         bool realTime);
  // Each step's own setting decides its clock; `realTime` is accepted and
  // not used. Empty elements are skipped.
  static engine::RoutineHandle AfterWait(bool realTime, Sequences sequences);
  static engine::RoutineHandle AfterWait(engine::Component& Obj, bool realTime,
                                         Sequences sequences);
  static engine::RoutineHandle AfterWait(Action action, Condition condition);
  static engine::RoutineHandle AfterWait(engine::Component& Obj, Action action,
                                         Condition condition);

  // Until `condition` holds (tested before each round): wait for the next
  // physics step, then `seconds` (none when 0), then act. An empty condition
  // counts as holding.
  static engine::RoutineHandle WaitLoop(Action action, Condition condition, float seconds,
                                        bool realTime);
  static engine::RoutineHandle WaitLoop(engine::Component& Obj, Action action, Condition condition,
                                        float seconds, bool realTime);
};

// The delays as operations on a given component, so that a delay dies with
// the component that asked for it.
class CoroutineStatic {
 public:
  CoroutineStatic() = delete;

  static engine::RoutineHandle AfterWait(engine::Component& Obj, Action action, float seconds,
                                         bool realTime);
  static engine::RoutineHandle AfterWait(engine::Component& Obj, bool realTime,
                                         Sequences sequences);
  static engine::RoutineHandle AfterWait(engine::Component& Obj, Action action,
                                         Condition condition);
  static engine::RoutineHandle WaitLoop(engine::Component& Obj, Action action, Condition condition,
                                        float seconds, bool realTime);
};

}  // namespace Orvik
