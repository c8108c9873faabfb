#pragma once
// The keyboard's or gamepad's throttle moves the on-screen lever, so the two
// always agree: a press of W or S moves the lever one step, holding it keeps
// stepping, and the lever stays where it was set when the key is let go.
// The lever alone drives the ship.

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "platform/virtual_input.h"

namespace scenes {

class ThrottleInput : public engine::Component {
 public:
  // The axis the front end feeds from W/S, the arrows or the triggers.
  std::string axis = "Vertical";
  // The on-screen lever the keys move.
  engine::Ref<platform::VirtualThrottle> lever;
  // Seconds of real time between two steps while a key is held.
  float repeatSeconds = 0.25f;

 protected:
  void onFrame() override;

 private:
  // -1, 0 or +1: the direction held last frame.
  int held_ = 0;
  double nextStep_ = 0;
};

}  // namespace scenes
