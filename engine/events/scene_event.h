#pragma once
// The event a scene sets up on its objects: calls without arguments, run in
// the order they were added. A call that was never given a target (an empty
// function) is skipped silently.

#include <functional>

#include "engine/events/event.h"

namespace engine {

class SceneEvent {
 public:
  void add(std::function<void()> call) { calls_.add(std::move(call)); }
  // Runs the calls present when it began (see Event).
  void invoke() const { calls_.invoke(); }
  void clear() { calls_.removeAll(); }
  // Every call added, empty ones included.
  int count() const { return calls_.count(); }

 private:
  Event<> calls_;
};

}  // namespace engine
