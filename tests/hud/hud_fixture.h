#pragma once
// A fresh engine with its standard systems, driven by a simulated clock.

#include <gtest/gtest.h>

#include "engine/app/standard_systems.h"
#include "engine/core/engine.h"

namespace hud_test {

inline constexpr float kFrame = 1.0f / 60;
// One frame of exactly one physics step.
inline constexpr float kStep = 0.02f;

class HudScene : public ::testing::Test {
 protected:
  HudScene() { engine::installStandardSystems(engine); }

  void frames(int count, float dt = kFrame) { engine.advanceFrames(count, dt); }
  void seconds(double s, float dt = kFrame) { engine.advanceSeconds(s, dt); }

  engine::Engine engine;
};

}  // namespace hud_test
