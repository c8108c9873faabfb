#pragma once
// The engine's clocks. Game time is scaled by `timeScale` (0 freezes it); real
// time always runs. Both advance only when a frame is advanced, so a simulated
// clock makes every run repeatable.

#include <cstdint>

namespace engine {

class Time {
 public:
  // Scaled duration of the current frame; during physics steps, the fixed step.
  float deltaTime() const { return inPhysicsStep_ ? fixedDeltaTime_ : deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  float fixedDeltaTime() const { return fixedDeltaTime_; }
  void setFixedDeltaTime(float step) { fixedDeltaTime_ = step > 0 ? step : fixedDeltaTime_; }

  float timeScale() const { return timeScale_; }
  void setTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }

  // Game time since start-up, in seconds.
  double time() const { return gameTime_; }
  // Real time since start-up, in seconds.
  double realTime() const { return realTime_; }
  int64_t frameCount() const { return frameCount_; }
  int64_t physicsStepCount() const { return physicsStepCount_; }
  bool inPhysicsStep() const { return inPhysicsStep_; }

 private:
  friend class Engine;
  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  float fixedDeltaTime_ = 0.02f;
  float timeScale_ = 1;
  double gameTime_ = 0;
  double realTime_ = 0;
  double physicsAccumulator_ = 0;
  int64_t frameCount_ = 0;
  int64_t physicsStepCount_ = 0;
  bool inPhysicsStep_ = false;
};

}  // namespace engine
