#include "scenes/throttle_input.h"

#include "engine/input/input.h"
#include "engine/ui/modal.h"

namespace scenes {

void ThrottleInput::onFrame() {
  const float value = engine::input(engine()).axis(axis);
  const int direction = value > 0 ? 1 : value < 0 ? -1 : 0;
  const double now = engine().time().realTime();
  const bool fresh = direction != held_;
  held_ = direction;
  platform::VirtualThrottle* throttle = lever.get();
  // Keys reach the lever only where a player could touch it: not while it
  // is hidden, nor while a panel covers the level.
  if (direction == 0 || !throttle || !throttle->object().activeInHierarchy() ||
      engine::topModal(engine()))
    return;
  if (!fresh && now < nextStep_) return;
  nextStep_ = now + repeatSeconds;
  if (direction > 0)
    throttle->increase();
  else
    throttle->decrease();
}

}  // namespace scenes
