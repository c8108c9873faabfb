#pragma once
// Props that move by themselves along a path laid out in the level: the path
// is the object named "Waypoints", its children in order are the waypoints.
// A rider steers its prop from child to child at a constant speed, turning
// smoothly toward its direction of travel, and removes the prop at the end.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

// Marks a waypoint; hides its visible marker when the level starts.
class Waypoint : public engine::Component {
 protected:
  void onFirstFrame() override;
};

// Collects every waypoint marker of the scene on its first frame.
class WaypointManager : public engine::Component {
 public:
  std::vector<engine::Ref<Waypoint>> Waypoints;

 protected:
  void onFirstFrame() override;
};

class WaypointRider : public engine::Component {
 private:
  int32_t _targetWaypoint = 0;
  engine::Ref<engine::Transform> _waypoints;

 public:
  // World units per second.
  float movementSpeed = 3;

  // The name of the path object every rider follows.
  static constexpr const char* kPathName = "Waypoints";
  // Closer than this, a waypoint counts as reached.
  static constexpr double kArrivalDistance = 0.1;

  int32_t targetWaypoint() const { return _targetWaypoint; }
  engine::Transform* path() const { return _waypoints.get(); }

 protected:
  void onFirstFrame() override;
  void onPhysicsStep() override;

 private:
  // A rider without a usable path says so once and stays where it is.
  struct State {
    bool warned = false;
    State() = default;
    State(const State&) {}
    State& operator=(const State&) { return *this; }
  };
  State state_;
  // The last heading looked along and the rotation that looks along it: on a
  // straight leg the heading often comes out the same, bit for bit.
  engine::Vector3 lookedAlong_;
  engine::Quaternion look_;
  bool looked_ = false;
};
