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

class AutomaticWeapons;
class EnemyAlert;
class WaypointRider;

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
  friend class EnemyAlert;
  // Tells the alert acting on this sight when the player comes in range.
  void report();
  float currentDistance = 0;
  engine::Ref<EnemyAlert> alert_;
};

// What an enemy does with its sight. Its guns hold fire until the player has
// been sighted (within the detecting distance, or by hitting it); from then
// on they fire for good, a red alarm light shows, a moored vessel turns its
// bow toward the player and one under way on a path speeds up.
// It leaves the frame walk while its sight has not reported the player, and
// for good once alarmed or sunk (a copy starts in it again).
class EnemyAlert : public engine::Component {
 public:
  engine::Ref<EnemySight> sight;
  engine::Ref<AutomaticWeapons> weapons;
  // Set on vessels that ride the level's path.
  engine::Ref<WaypointRider> rider;
  // Shown from the alarm on.
  engine::Ref<engine::SceneObject> alarmLight;
  // Degrees per second a moored vessel turns toward the player; 0: it does not.
  float turnRate = 0;
  // The rider's speed is multiplied by this at the alarm.
  float speedUp = 1.6f;
  // No faster than this: a rider faster than 10 per second can miss its waypoints.
  float maxSpeed = 9;

  bool alarmed() const { return state_.alarmed; }
  // Marks the player as seen and opens fire; once.
  void Alarm();
  // The sight has the player in range or in sight: the frame moment, left
  // while it has not, looks again.
  void sighted() { resumeMoment(Moment::kFrame); }

  bool receiveMessage(std::string_view message, const engine::MessageArg& arg) override;

 protected:
  void onFirstFrame() override;
  void onFrame() override;
  void onPhysicsStep() override;

 private:
  struct State {
    bool alarmed = false;
    bool sunk = false;
    State() = default;
    State(const State&) {}
    State& operator=(const State&) { return *this; }
  };
  State state_;
  [[gnu::noinline, gnu::cold]] void leaveFrame();
  // The last physics step's turn limit, with its cosine and half-angle sine
  // and cosine: the step rarely changes.
  struct TurnStep {
    float degrees = -1;
    float cosine = 1, halfSine = 0, halfCosine = 1;
  };
  TurnStep turnStep_;
};
