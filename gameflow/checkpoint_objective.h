#pragma once
// The checkpoint objective: one trigger moves from checkpoint to checkpoint;
// each time the player's ship enters it, it moves on, and after the last one
// the level completes 2 seconds of game time later.

#include <cstdint>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "gameflow/level_data.h"

class CheckPoints : public LevelData {
 public:
  CheckPoints() = default;
  CheckPoints(const CheckPoints& other) = default;

  // Template of the checkpoint trigger; Initialize replaces it by its copy.
  engine::Ref<engine::Collider> Checker;
  // In the order they must be passed; at least one.
  std::vector<engine::Ref<engine::Transform>> checkPoints;

 private:
  int32_t currentCheckPoint = 0;

 public:
  int32_t LastCheckPoint() const { return static_cast<int32_t>(checkPoints.size()); }
  int32_t currentCheckPointIndex() const { return currentCheckPoint; }

  // Copies the trigger, listens to it and puts it on the current checkpoint.
  void Initialize() override;
  // The trigger's enter callback: only the player's ship counts.
  void TriggerEvent(engine::Collider& col);

  static constexpr float kCompleteDelay = 2;

 private:
  void OnCheckPoint();
  // Puts the trigger on checkpoint `index`.
  void moveTrigger(int32_t index);

  // Physics step of the last passage: a ship touching with several
  // colliders enters in one step several times, and that is one passage.
  struct State {
    int64_t passedStep = -1;
    State() = default;
    State(const State&) {}
    State& operator=(const State&) { return *this; }
  };
  State state_;
};
