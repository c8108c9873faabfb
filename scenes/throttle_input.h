#pragma once
// Hands the keyboard's or gamepad's forward input to the gameplay
// controller, as the on-screen throttle does.

#include "engine/core/component.h"

namespace scenes {

class ThrottleInput : public engine::Component {
 public:
  // The axis the front end feeds from W/S, the arrows or a stick.
  std::string axis = "Vertical";

 protected:
  void onFrame() override;

 private:
  float last_ = 0;
};

}  // namespace scenes
