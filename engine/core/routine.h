#pragma once
// Resumable routines on C++20 coroutines.
//
//   Routine blink(Light& light) {
//     while (true) {
//       light.toggle();
//       co_await waitSeconds(0.5f);
//     }
//   }
//   component.startRoutine(blink(light));
//
// Starting a routine runs it at once up to its first wait. Every wait goes
// through the engine's scheduler; engine/README.md says when each resumes.

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "engine/core/coroutine.h"

namespace engine {

struct RoutineTask;

class [[nodiscard]] Routine {
 public:
  struct promise_type {
    RoutineTask* task = nullptr;
    std::coroutine_handle<> continuation;  // the routine awaiting this one

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  Handle release() { return std::exchange(handle_, {}); }

  // Awaiting a routine from another runs it at once, up to its first wait,
  // and resumes the awaiting routine when it has ended.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> awaiting) noexcept;
  void await_resume() const noexcept {}

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// Identifies a started routine; stays valid (and reads as not running) after
// the routine has ended.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(uint64_t id) : id_(id) {}
  uint64_t id() const { return id_; }
  bool running() const;
  explicit operator bool() const { return id_ != 0; }
  bool operator==(const RoutineHandle&) const = default;

 private:
  uint64_t id_ = 0;
};

enum class WaitKind { None, NextFrame, GameSeconds, RealSeconds, PhysicsStep, Until };

struct WaitAwaiter {
  WaitKind kind;
  double seconds = 0;
  std::function<bool()> predicate;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h);
  void await_resume() const noexcept {}
};

// Resumes at the next frame's routine point.
inline WaitAwaiter nextFrame() { return {WaitKind::NextFrame, 0, {}}; }
// Resumes once `seconds` of game time have passed (frozen at time scale 0).
inline WaitAwaiter waitSeconds(double seconds) { return {WaitKind::GameSeconds, seconds, {}}; }
// Resumes once `seconds` of real time have passed.
inline WaitAwaiter waitRealSeconds(double seconds) { return {WaitKind::RealSeconds, seconds, {}}; }
// Resumes after the next physics step (see engine/README.md for time scale 0).
inline WaitAwaiter nextPhysicsStep() { return {WaitKind::PhysicsStep, 0, {}}; }
// Resumes at the first routine point, after the wait began, at which
// `predicate` holds.
inline WaitAwaiter waitUntil(std::function<bool()> predicate) {
  return {WaitKind::Until, 0, std::move(predicate)};
}

}  // namespace engine
