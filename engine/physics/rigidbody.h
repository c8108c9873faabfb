#pragma once
// A rigid body: makes its scene object move under forces, gravity and contacts.
//
// The colliders on the body's object and on its children (down to the next
// body) form its shape. The body's centre of mass is its object's origin.
// While the component is enabled on an active object the body takes part in
// the simulation; after each physics step its pose is written to the
// transform, and a pose written to the transform moves the body.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/math/vector.h"

namespace engine {

namespace detail {
class PhysicsCore;
struct BodyRec;
}  // namespace detail

// How a force or torque is applied.
enum class ForceMode {
  Force,           // continuous, in newtons: integrated over the next step, scaled by mass
  Acceleration,    // continuous, ignoring mass
  Impulse,         // at once, scaled by mass
  VelocityChange,  // at once, ignoring mass
};

// Axes along or about which the simulation does not move the body (world axes).
enum FreezeFlags : uint32_t {
  kFreezeNone = 0,
  kFreezePositionX = 1u << 0,
  kFreezePositionY = 1u << 1,
  kFreezePositionZ = 1u << 2,
  kFreezeRotationX = 1u << 3,
  kFreezeRotationY = 1u << 4,
  kFreezeRotationZ = 1u << 5,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

class Rigidbody : public Component {
 public:
  Rigidbody() = default;
  // Copies settings only: the copy is a new body at rest.
  Rigidbody(const Rigidbody& other);
  ~Rigidbody() override;

  float mass() const { return settings_.mass; }
  void setMass(float mass);
  // Linear drag: without other forces the speed decays as exp(-drag * t).
  float drag() const { return settings_.drag; }
  void setDrag(float drag);
  float angularDrag() const { return settings_.angularDrag; }
  void setAngularDrag(float drag);
  bool useGravity() const { return settings_.useGravity; }
  void setUseGravity(bool use);
  // A kinematic body is moved only by writing its transform; it pushes
  // dynamic bodies but nothing pushes it. Switching either way stops it.
  bool isKinematic() const { return settings_.kinematic; }
  void setKinematic(bool kinematic);
  // A combination of FreezeFlags.
  uint32_t constraints() const { return settings_.constraints; }
  void setConstraints(uint32_t flags);

  // World velocity in units per second; frozen axes read and stay 0.
  Vector3 velocity() const;
  void setVelocity(Vector3 velocity);
  // World angular velocity in radians per second.
  Vector3 angularVelocity() const;
  void setAngularVelocity(Vector3 velocity);

  // Forces act only on a simulated (enabled, active, not kinematic) body.
  void addForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void addTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  // Pushes the body away from `center` with `force` scaled by 1 - d / radius
  // (d: distance from the centre; nothing beyond `radius`, no falloff when
  // radius is 0). The push points from the centre lowered by
  // `upwardsModifier` to the body, which lifts bodies near the ground.
  void addExplosionForce(float force, Vector3 center, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);

  // Taking part in the simulation right now.
  bool simulated() const { return rec_ != nullptr; }

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  friend class detail::PhysicsCore;

  struct Settings {
    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool kinematic = false;
    uint32_t constraints = kFreezeNone;
  };
  void applySettings();

  Settings settings_;
  // Kept while the body is out of the simulation, restored when it returns.
  Vector3 velocity_;
  Vector3 angularVelocity_;
  detail::BodyRec* rec_ = nullptr;
};

}  // namespace engine
