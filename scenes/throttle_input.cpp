#include "scenes/throttle_input.h"

#include "engine/input/input.h"
#include "engine/ui/modal.h"

namespace scenes {

namespace {

bool anyHeld(const engine::Input& in, engine::Key a, engine::Key b) {
  return in.keyHeld(a) || in.keyHeld(b);
}
bool anyUp(const engine::Input& in, engine::Key a, engine::Key b) {
  return in.keyUp(a) || in.keyUp(b);
}

}  // namespace

void ThrottleInput::onFrame() {
  using engine::Key;
  const engine::Input& in = engine::input(engine());
  const bool ahead = anyHeld(in, Key::W, Key::Up);
  const bool astern = anyHeld(in, Key::S, Key::Down);
  const int direction = ahead == astern ? 0 : ahead ? 1 : -1;
  const bool fresh = direction != held_;
  held_ = direction;
  // The front end also writes the keys to the axis, and back to 0 when they
  // are let go: while a throttle key is in play the axis is theirs.
  const bool keysInPlay =
      ahead || astern || anyUp(in, Key::W, Key::Up) || anyUp(in, Key::S, Key::Down);
  const float value = in.axis(axis);
  // Most frames nothing touches the throttle: nothing to look up either.
  if (!keysInPlay && value == last_) return;

  platform::VirtualThrottle* throttle = lever.get();
  // Input reaches the lever only where a player could touch it: not while
  // it is hidden, nor while a panel covers the level.
  if (!throttle || !throttle->object().activeInHierarchy() || engine::topModal(engine())) return;

  if (keysInPlay) {
    last_ = value;
    const double now = engine().time().realTime();
    if (direction == 0 || (!fresh && now < nextStep_)) return;
    nextStep_ = now + repeatSeconds;
    if (direction > 0)
      throttle->increase();
    else
      throttle->decrease();
    return;
  }
  last_ = value;
  throttle->setValue(value);
}

}  // namespace scenes
