#pragma once
// Level objectives: what every level has, and the kill objective that
// completes a level once enough enemies are destroyed.

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"

// The base of every objective: one level's text, time limit, content and start.
class LevelData : public engine::Component {
 public:
  // Shown on the level-description panel.
  std::string objective;
  // Time limit in whole seconds.
  int32_t secsRequireToCompleteLevel = 0;
  // The level's enemies and props; active only while this level is played.
  engine::Ref<engine::SceneObject> levelObject;
  // Where the ship starts.
  engine::Ref<engine::Transform> startPoint;

  // Called once when the level starts, before its content is activated.
  virtual void Initialize() {}
  // Called once per destroyed enemy.
  virtual void UpdateTask() {}
};

// Counts destroyed enemies up to a target; at the target the level completes
// 2 seconds of game time later.
class MultiTask : public LevelData {
 public:
  struct Task {
    // Kills needed to complete the level.
    int32_t requireNoOfAttempt = 0;
    // Kills so far; never reset by code.
    int32_t AttemptCounter = 0;
  };

  Task tasks;

  void UpdateTask() override;
};
