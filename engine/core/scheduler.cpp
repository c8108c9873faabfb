/*
 * Runs routines and delayed calls for components. `start` wraps a routine in a task and resumes
 * it; each wait then stores in that task where and when to go on, and `runRoutinePoint` or
 * `afterPhysicsStep` resumes it when due. Ending is split in two: `finish` marks a task and frees
 * its coroutine as soon as it is not running, while `compact` later removes the list entry. Loops
 * can therefore walk the lists by index while user code starts, stops or cancels things.
 */
#include "engine/core/scheduler.h"

#include <algorithm>
#include <limits>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace engine {

namespace {
// Sums of float frame times drift by far less than this; waits end within it.
constexpr double kTimeEpsilon = 1e-6;
// Infinity stands for no wait at all: no finite time reaches it, and `std::min` with a real due
// time replaces it.
constexpr double kNever = std::numeric_limits<double>::infinity();
}  // namespace

Scheduler::Scheduler(const Time& time)
    : time_(time), earliestGameWait_(kNever), earliestRealWait_(kNever), earliestInvoke_(kNever) {}

Scheduler* Scheduler::current() { return &Engine::current().scheduler(); }

Scheduler::~Scheduler() {
  for (auto& task : tasks_)
    if (task->root) task->root.destroy();
}

RoutineHandle Scheduler::start(Component& host, Routine routine) {
  if (!routine.valid()) return {};
  auto task = std::make_unique<RoutineTask>();
  task->id = nextId_++;
  task->host = &host;
  task->root = routine.release();
  // Set before the first resume, because a wait finds its task through the promise. The task is
  // held by `unique_ptr`, so this address survives growth of `tasks_`.
  task->root.promise().task = task.get();
  task->resumePoint = task->root;
  task->counted = true;
  ++host.liveRoutines_;
  RoutineTask& ref = *task;
  byId_[task->id] = task.get();
  tasks_.push_back(std::move(task));
  RoutineHandle handle(ref.id);
  // A routine runs at once up to its first wait, on an active host only.
  if (!host.object().activeInHierarchy() || host.isDestroyed()) {
    // The routine never ran; destroying it here makes the returned handle read as not running.
    finish(ref);
    return handle;
  }
  resume(ref);
  return handle;
}

void Scheduler::resume(RoutineTask& task) {
  task.wait = WaitKind::None;
  task.predicate = nullptr;
  task.running = true;
  // A local copy, since waits and nested routines overwrite `resumePoint` while the coroutine
  // runs.
  std::coroutine_handle<> point = task.resumePoint;
  point.resume();
  task.running = false;
  if (task.finished || task.root.done()) finish(task);
}

// May run twice for one task. A routine that stops itself is only marked at first, as its frame is
// still executing; `resume` calls again after it suspends, and that call destroys it. `counted`
// keeps the host's count from dropping twice.
void Scheduler::finish(RoutineTask& task) {
  task.finished = true;
  needsCompact_ = true;
  // The first call comes while the host is alive: a host is only freed
  // after its routines were stopped.
  if (task.counted) {
    task.counted = false;
    --task.host->liveRoutines_;
  }
  if (task.running) return;  // destroyed once it next suspends
  if (task.root) {
    // Destroying the root is enough: a routine awaited as a temporary lives in the awaiting frame,
    // and its destructor destroys its own frame.
    task.root.destroy();
    task.root = {};
  }
  byId_.erase(task.id);
}

void Scheduler::stop(const RoutineHandle& handle) {
  auto it = byId_.find(handle.id());
  if (it != byId_.end()) finish(*it->second);
}

void Scheduler::stopRoutinesOf(const Component& host) {
  if (host.liveRoutines_ == 0) return;  // most components run none
  for (auto& task : tasks_)
    if (task->host == &host && !task->finished) finish(*task);
}

void Scheduler::stopAllOf(const Component& host) {
  stopRoutinesOf(host);
  cancelInvokesOf(host);
}

bool Scheduler::running(const RoutineHandle& handle) const {
  auto it = byId_.find(handle.id());
  return it != byId_.end() && !it->second->finished;
}

void Scheduler::beginWait(RoutineTask& task, std::coroutine_handle<> at, WaitKind kind,
                          double seconds, std::function<bool()> predicate) {
  task.resumePoint = at;
  task.wait = kind;
  // Frame and pass numbers are kept so that a wait cannot end in the very pass that began it. For
  // timed waits, 0.5 seconds begun at 2.0 gives `until` 2.5.
  task.waitFrame = time_.frameCount();
  task.waitPass = pass_;
  task.waitPhysicsPass = physicsPass_;
  task.predicate = std::move(predicate);
  if (kind == WaitKind::GameSeconds) task.until = time_.time() + seconds;
  if (kind == WaitKind::RealSeconds) task.until = time_.realTime() + seconds;
  countWait(task);
}

// These totals only decide whether a scan is worthwhile. A stopped routine stays counted until
// `rememberWaits` recounts, so they may be too high or too early, which costs a needless scan but
// misses no routine.
void Scheduler::countWait(const RoutineTask& task) {
  switch (task.wait) {
    case WaitKind::GameSeconds:
      earliestGameWait_ = std::min(earliestGameWait_, task.until);
      break;
    case WaitKind::RealSeconds:
      earliestRealWait_ = std::min(earliestRealWait_, task.until);
      break;
    case WaitKind::PhysicsStep:
      ++physicsWaits_;
      break;
    case WaitKind::NextFrame:
    case WaitKind::Until:
      ++frameWaits_;
      break;
    case WaitKind::None:
      break;
  }
}

// Whether due() may hold for some routine, by the same tests.
bool Scheduler::anyRoutineMayBeDue(bool physicsStepRanThisFrame) const {
  return frameWaits_ > 0 || time_.time() + kTimeEpsilon >= earliestGameWait_ ||
         time_.realTime() + kTimeEpsilon >= earliestRealWait_ ||
         (physicsWaits_ > 0 && !physicsStepRanThisFrame && time_.timeScale() == 0.0f);
}

void Scheduler::rememberWaits() {
  earliestGameWait_ = earliestRealWait_ = kNever;
  frameWaits_ = physicsWaits_ = 0;
  for (const auto& task : tasks_)
    if (!task->finished) countWait(*task);
}

bool Scheduler::due(const RoutineTask& task, bool physicsStepRanThisFrame) const {
  switch (task.wait) {
    case WaitKind::NextFrame:
      return time_.frameCount() > task.waitFrame;
    case WaitKind::GameSeconds:
      // The frame test makes even a wait of 0 seconds last until a later frame.
      return time_.frameCount() > task.waitFrame && time_.time() + kTimeEpsilon >= task.until;
    case WaitKind::RealSeconds:
      return time_.frameCount() > task.waitFrame && time_.realTime() + kTimeEpsilon >= task.until;
    case WaitKind::PhysicsStep:
      // With time frozen no step comes; the wait then ends at the routine point.
      return !physicsStepRanThisFrame && time_.timeScale() == 0.0f && pass_ > task.waitPass;
    case WaitKind::Until:
      // Passes are compared, not frames: a wait begun after pass 7 is tested in pass 8 even within
      // the same frame, while one begun during pass 8 is first tested in pass 9.
      return pass_ > task.waitPass;
    case WaitKind::None:
      return false;
  }
  return false;
}

void Scheduler::runRoutinePoint(bool physicsStepRanThisFrame) {
  ++pass_;
  inRoutinePoint_ = true;
  if (time_.time() + kTimeEpsilon >= earliestInvoke_) runDueInvokes();
  if (anyRoutineMayBeDue(physicsStepRanThisFrame)) runDueRoutines(physicsStepRanThisFrame);
  inRoutinePoint_ = false;
  // Only now, as the loops above index into both lists.
  compact();
}

void Scheduler::runDueInvokes() {
  // Calls added during this loop wait for the next pass.
  size_t invokeCount = invokes_.size();
  for (size_t i = 0; i < invokeCount; ++i) {
    if (invokes_[i].cancelled) continue;
    auto* host = static_cast<Component*>(invokes_[i].host.tracked());
    if (!host || host->isDestroyed()) {
      invokes_[i].cancelled = true;
      needsCompact_ = true;
      continue;
    }
    if (time_.time() + kTimeEpsilon < invokes_[i].due) continue;
    if (invokes_[i].period > 0) {
      // Counted from the old due time, so the rhythm does not drift with frame length. At most one
      // call is made per pass: due 1.0 with period 0.5, seen at 1.7, moves to 1.5 and is called
      // again next pass.
      invokes_[i].due += invokes_[i].period;
    } else {
      invokes_[i].cancelled = true;
      needsCompact_ = true;
    }
    // The due time has already moved on, so an inactive host loses this call for good, even a
    // single one.
    if (!host->object().activeInHierarchy()) continue;
    auto call = invokes_[i].call;  // the call may add invokes and move the list
    call();
  }
  earliestInvoke_ = kNever;
  for (const Invoke& v : invokes_)
    if (!v.cancelled) earliestInvoke_ = std::min(earliestInvoke_, v.due);
}

void Scheduler::runDueRoutines(bool physicsStepRanThisFrame) {
  // Routines started meanwhile have already run to their first wait and are left for a later pass.
  size_t count = tasks_.size();
  for (size_t i = 0; i < count; ++i) {
    RoutineTask& task = *tasks_[i];
    if (task.finished) continue;
    if (!due(task, physicsStepRanThisFrame)) continue;
    if (task.wait == WaitKind::Until) {
      task.running = true;  // the predicate may stop this very routine
      bool ready = task.predicate && task.predicate();
      task.running = false;
      if (task.finished) {
        // The stop inside the predicate could only mark the task; this second call destroys the
        // coroutine.
        finish(task);
        continue;
      }
      if (!ready) continue;
    }
    resume(task);
  }
  rememberWaits();
}

void Scheduler::afterPhysicsStep() {
  ++physicsPass_;
  if (physicsWaits_ == 0) return;
  size_t count = tasks_.size();
  for (size_t i = 0; i < count; ++i) {
    RoutineTask& task = *tasks_[i];
    if (!task.finished && task.wait == WaitKind::PhysicsStep && physicsPass_ > task.waitPhysicsPass)
      resume(task);
  }
  rememberWaits();
}

void Scheduler::compact() {
  if (!needsCompact_) return;
  // Cleared first, because the test below sets it again for a finished task that is still running
  // and must be kept.
  needsCompact_ = false;
  tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(),
                              [this](const auto& t) {
                                if (!t->finished) return false;
                                if (t->running) needsCompact_ = true;  // next time
                                return !t->running;
                              }),
               tasks_.end());
  invokes_.erase(
      std::remove_if(invokes_.begin(), invokes_.end(), [](const Invoke& v) { return v.cancelled; }),
      invokes_.end());
}

void Scheduler::addInvoke(Component& host, std::string name, std::function<void()> call,
                          float delay, float period) {
  // A period of 0 or less means a single call. With a delay of 2 at game time 10, it is due at 12.
  invokes_.push_back(
      Invoke{RefBase(&host), std::move(name), std::move(call), time_.time() + delay, period});
  earliestInvoke_ = std::min(earliestInvoke_, invokes_.back().due);
}

void Scheduler::cancelInvoke(const Component& host, std::string_view name) {
  // Only marks entries, so a call may cancel others, or itself, while `runDueInvokes` walks the
  // list.
  for (auto& v : invokes_)
    if (v.host.serial() == host.serial() && v.name == name) v.cancelled = needsCompact_ = true;
}

void Scheduler::cancelInvokesOf(const Component& host) {
  for (auto& v : invokes_)
    if (v.host.serial() == host.serial()) v.cancelled = needsCompact_ = true;
}

bool Scheduler::isInvoking(const Component& host, std::string_view name) const {
  // A single call is marked cancelled before it is made, so from inside it this no longer finds
  // it.
  for (const auto& v : invokes_)
    if (!v.cancelled && v.host.serial() == host.serial() && v.name == name) return true;
  return false;
}

// --- routine plumbing

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  promise_type& p = h.promise();
  // An awaited routine hands control straight back to the one awaiting it, unless the task was
  // stopped or failed meanwhile. Then nothing more is resumed, and control returns to `resume`,
  // which cleans up.
  if (p.continuation && p.task && !p.task->finished) {
    p.task->resumePoint = p.continuation;
    return p.continuation;
  }
  if (p.task) p.task->finished = true;
  return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    log::error(std::string("A routine failed: ") + e.what());
  } catch (...) {
    log::error("A routine failed with an unknown error");
  }
  // Ends the whole task: an error in an awaited routine also ends the routines awaiting it.
  if (task) task->finished = true;
}

std::coroutine_handle<> Routine::await_suspend(
    std::coroutine_handle<promise_type> awaiting) noexcept {
  promise_type& child = handle_.promise();
  // Nested routines share one task, so stopping it ends the whole chain, and a wait in the child
  // suspends the parent too.
  child.task = awaiting.promise().task;
  child.continuation = awaiting;
  if (child.task) child.task->resumePoint = handle_;
  return handle_;
}

void WaitAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
  RoutineTask* task = h.promise().task;
  if (!task) return;
  // `h` is the innermost waiting routine, so the task continues there and not at its root.
  Scheduler::current()->beginWait(*task, h, kind, seconds, std::move(predicate));
}

bool RoutineHandle::running() const {
  // The engine is checked first, so a handle may be asked after the engine is gone.
  return id_ != 0 && Engine::exists() && Engine::current().scheduler().running(*this);
}

}  // namespace engine
