#pragma once
// An enemy's sight sensor: once per second of game time it measures the
// distance to the watched object and publishes whether it is within the
// detecting distance. `PlayerSighted` marks the player as seen for good.
// The flags are for scene wiring; no game code reads them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

// Sight parameters shared by several sensors. Only `DetectingDistance` is
// read by the sensor; the rest belongs to the asset format.
struct AI_Sight_Parameters {
  // Full view-cone angle in degrees.
  float fieldOfViewAngle = 110;
  // The sensor's range in world units.
  float DetectingDistance = 0;
  std::vector<std::string> tagToDetect{"Player"};
  uint32_t layerOfTargets = 0;
  uint32_t layerOfObstacles = 0;
};

class EnemySight : public engine::Component {
 public:
  std::shared_ptr<const AI_Sight_Parameters> sightParam;
  // The player was reported seen; final once set.
  bool playerInSight = false;
  // The player was within DetectingDistance at the last check.
  bool inRange = false;
  // The watched object.
  engine::Ref<engine::SceneObject> player;
  bool ShowGizmos = false;

  // The periodic check, repeated by name every second of game time.
  void CheckEnemy();
  // Marks the player as seen and ends the checks on this component for good.
  void PlayerSighted();
  // For an editor or debug overlay: the detecting sphere as red debug lines,
  // when ShowGizmos is set. Never drawn by the game itself.
  void DrawGizmos() const;

  float lastDistance() const { return currentDistance; }

  static constexpr const char* kCheckName = "CheckEnemy";

 protected:
  void onFirstFrame() override;

 private:
  float currentDistance = 0;
};
