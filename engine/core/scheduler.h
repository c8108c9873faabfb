#pragma once
// One scheduler for every kind of wait: routines and repeating calls.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace engine {

class Component;
class Time;

struct RoutineTask {
  uint64_t id = 0;
  Component* host = nullptr;
  Routine::Handle root;
  std::coroutine_handle<> resumePoint;  // innermost suspended routine
  WaitKind wait = WaitKind::None;
  double until = 0;
  std::function<bool()> predicate;
  int64_t waitFrame = 0;  // frame in which the wait began
  int64_t waitPass = 0;   // routine pass during or after which the wait began
  int64_t waitPhysicsPass = 0;
  bool running = false;
  bool finished = false;
  bool counted = false;  // in its host's count of live routines
};

class Scheduler {
 public:
  explicit Scheduler(const Time& time);
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  RoutineHandle start(Component& host, Routine routine);
  void stop(const RoutineHandle& handle);
  // Ends the host's routines; its repeating calls stay.
  void stopRoutinesOf(const Component& host);
  // Ends the host's routines and cancels its repeating calls.
  void stopAllOf(const Component& host);
  bool running(const RoutineHandle& handle) const;
  size_t liveRoutines() const { return byId_.size(); }

  void addInvoke(Component& host, std::string name, std::function<void()> call, float delay,
                 float period);
  void cancelInvoke(const Component& host, std::string_view name);
  void cancelInvokesOf(const Component& host);
  bool isInvoking(const Component& host, std::string_view name) const;

  // The frame's routine point: due repeating calls, then due routines.
  void runRoutinePoint(bool physicsStepRanThisFrame);
  // Resumes routines waiting for the physics step that just ran.
  void afterPhysicsStep();

  // Called by the wait awaiters.
  void beginWait(RoutineTask& task, std::coroutine_handle<> at, WaitKind kind, double seconds,
                 std::function<bool()> predicate);

  static Scheduler* current();

 private:
  struct Invoke {
    RefBase host;
    std::string name;
    std::function<void()> call;
    double due;
    float period;
    bool cancelled = false;
  };

  void resume(RoutineTask& task);
  void finish(RoutineTask& task);
  void compact();
  bool due(const RoutineTask& task, bool physicsStepRanThisFrame) const;
  bool anyRoutineMayBeDue(bool physicsStepRanThisFrame) const;
  void countWait(const RoutineTask& task);
  void rememberWaits();
  void runDueInvokes();
  void runDueRoutines(bool physicsStepRanThisFrame);

  const Time& time_;
  uint64_t nextId_ = 1;
  int64_t pass_ = 0;
  int64_t physicsPass_ = 0;
  bool inRoutinePoint_ = false;
  // Most frames nothing is due: the waits are for times still to come or
  // for the next physics step. These bounds let such a frame pass over the
  // lists; they are exact after each pass over a list and in between only
  // lowered (the counts only raised), so a list passed over held nothing due.
  double earliestGameWait_;    // no game-time wait ends before this
  double earliestRealWait_;    // nor a real-time one before this
  int frameWaits_ = 0;         // waits for a next frame or a condition (at most)
  int physicsWaits_ = 0;       // waits for a physics step (at most)
  double earliestInvoke_;      // no repeating call is due before this
  bool needsCompact_ = false;  // a routine finished or a call was cancelled
  std::vector<std::unique_ptr<RoutineTask>> tasks_;
  std::unordered_map<uint64_t, RoutineTask*> byId_;
  std::vector<Invoke> invokes_;
};

}  // namespace engine
