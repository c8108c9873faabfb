#pragma once
// The keyboard's and gamepad's throttle move the on-screen lever, so the
// lever and the ship always agree. W / S (or the arrows) move the lever one
// step per press, and keep stepping while held; let go, it stays where it
// was set. An analog throttle (a gamepad's triggers) puts the lever where it
// points. The lever alone drives the ship.

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "platform/virtual_input.h"

namespace scenes {

class ThrottleInput : public engine::Component {
 public:
  // The analog axis the front end feeds from the triggers (and the keys).
  std::string axis = "Vertical";
  // The on-screen lever the keys and the axis move.
  engine::Ref<platform::VirtualThrottle> lever;
  // Seconds of real time between two steps while a key is held.
  float repeatSeconds = 0.25f;

 protected:
  void onFrame() override;

 private:
  // -1, 0 or +1: the direction of the throttle keys held last frame.
  int held_ = 0;
  double nextStep_ = 0;
  // The axis value last put on the lever.
  float last_ = 0;
};

}  // namespace scenes
