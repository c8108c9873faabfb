#include "combat/level_props.h"

#include <cstring>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/math/quaternion.h"
#include "engine/render/renderer_model.h"

using engine::Quaternion;
using engine::Vector3;

void Waypoint::onFirstFrame() {
  if (auto* renderer = object().getComponent<engine::Renderer>()) renderer->setEnabled(false);
}

void WaypointManager::onFirstFrame() {
  std::vector<Waypoint*> found = engine().findObjectsOfType<Waypoint>();
  Waypoints.assign(found.begin(), found.end());
}

void WaypointRider::onFirstFrame() {
  engine::SceneObject* path = engine().find(kPathName);
  _waypoints = path ? &path->transform() : nullptr;
}

void WaypointRider::onPhysicsStep() {
  if (object().isDestroyed()) return;
  engine::Transform* path = _waypoints.get();
  if (!path || path->childCount() == 0) {
    if (!state_.warned)
      engine::log::warning(path ? "The \"Waypoints\" path has no waypoints to ride"
                                : "No active \"Waypoints\" path to ride",
                           &object());
    state_.warned = true;
    return;
  }
  // Waypoints removed since the rider passed them: the ride is over.
  if (_targetWaypoint >= path->childCount()) {
    engine().destroy(&object());
    return;
  }

  engine::Transform& self = transform();
  const Vector3 here = self.position();
  // Read with the position, before the move: the move leaves the rotation as
  // it is but would have it worked out again.
  const Quaternion facing = self.rotation();
  const Vector3 d = path->child(_targetWaypoint)->position() - here;
  // One length for both the direction and the arrival test.
  const float length = d.magnitude();
  const Vector3 u = length > engine::math::kNormalizeEpsilon ? d / length : Vector3::zero();
  if (static_cast<double>(length) >= kArrivalDistance) {
    self.setPosition(here + u * movementSpeed * engine().time().fixedDeltaTime());
  } else if (_targetWaypoint + 1 >= path->childCount()) {
    engine().destroy(&object());
    return;
  } else {
    ++_targetWaypoint;
  }
  // Sitting exactly on a waypoint gives no direction to turn to.
  if (u == Vector3::zero()) return;
  if (!looked_ || std::memcmp(&u, &lookedAlong_, sizeof u) != 0) {
    lookedAlong_ = u;
    look_ = Quaternion::lookRotation(u);
    looked_ = true;
  }
  self.setRotation(Quaternion::lerp(facing, look_, 0.5f));
}
