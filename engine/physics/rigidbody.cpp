/*
 * Keeps a body's settings and velocities on the component and passes them to Bullet while the body
 * is simulated. rec_ decides where things live: when it is set, velocities are read from and
 * written to the Bullet body, otherwise they rest in the component's own fields. Settings are
 * stored here in both cases, and the core is told of a change only when there is a record.
 */
#include "engine/physics/rigidbody.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/physics/bullet_world.h"
#include "engine/physics/physics_world.h"

namespace engine {

using detail::fromBt;
using detail::toBt;

// rec_ stays null in the copy; were it shared, both destructors would ask the core to remove the
// same record.
Rigidbody::Rigidbody(const Rigidbody& other) : Component(other), settings_(other.settings_) {}

Rigidbody::~Rigidbody() {
  if (rec_) rec_->core->removeBody(*this);
}

void Rigidbody::onEnable() { physicsWorld(engine()).core().addBody(*this); }

void Rigidbody::onDisable() {
  if (rec_) rec_->core->removeBody(*this);
}

void Rigidbody::applySettings() {
  // False marks an ordinary settings change; setKinematic() is the caller that passes true.
  if (rec_) rec_->core->bodySettingsChanged(*rec_, false);
}

void Rigidbody::setMass(float mass) {
  // Zero, negative and NaN masses all end up at 1e-6, since the comparison fails for each. Bullet
  // treats a mass of 0 as a static body.
  settings_.mass = mass > 1e-6f ? mass : 1e-6f;
  applySettings();
}
void Rigidbody::setDrag(float drag) {
  settings_.drag = drag > 0 ? drag : 0;
  applySettings();
}
void Rigidbody::setAngularDrag(float drag) {
  settings_.angularDrag = drag > 0 ? drag : 0;
  applySettings();
}
void Rigidbody::setUseGravity(bool use) {
  settings_.useGravity = use;
  applySettings();
}
void Rigidbody::setConstraints(uint32_t flags) {
  // Drops bits outside the six flags: 0x47 becomes 0x07, which is kFreezePosition.
  settings_.constraints = flags & kFreezeAll;
  applySettings();
}

void Rigidbody::setKinematic(bool kinematic) {
  // Setting the mode it already has must not stop a moving body.
  if (settings_.kinematic == kinematic) return;
  settings_.kinematic = kinematic;
  velocity_ = angularVelocity_ = Vector3{};
  if (rec_) rec_->core->bodySettingsChanged(*rec_, true);
}

namespace {
// x, y and z are the flag bits to test, so one helper serves both position and rotation. With
// kFreezePositionY set, (3, 4, 5) becomes (3, 0, 5).
Vector3 frozen(Vector3 v, uint32_t flags, uint32_t x, uint32_t y, uint32_t z) {
  return {flags & x ? 0 : v.x, flags & y ? 0 : v.y, flags & z ? 0 : v.z};
}
}  // namespace

Vector3 Rigidbody::velocity() const {
  return rec_ ? fromBt(rec_->rigid->getLinearVelocity()) : velocity_;
}

void Rigidbody::setVelocity(Vector3 velocity) {
  velocity =
      frozen(velocity, settings_.constraints, kFreezePositionX, kFreezePositionY, kFreezePositionZ);
  if (rec_)
    rec_->rigid->setLinearVelocity(toBt(velocity));
  else
    velocity_ = velocity;
}

Vector3 Rigidbody::angularVelocity() const {
  return rec_ ? fromBt(rec_->rigid->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::setAngularVelocity(Vector3 velocity) {
  velocity =
      frozen(velocity, settings_.constraints, kFreezeRotationX, kFreezeRotationY, kFreezeRotationZ);
  if (rec_)
    rec_->rigid->setAngularVelocity(toBt(velocity));
  else
    angularVelocity_ = velocity;
}

void Rigidbody::addForce(Vector3 force, ForceMode mode) {
  // A push on a body that is not simulated is dropped, not saved for later.
  if (!rec_ || settings_.kinematic) return;
  btRigidBody& r = *rec_->rigid;
  btVector3 f = toBt(force);
  switch (mode) {
    case ForceMode::Force:
      r.applyCentralForce(f);
      break;
    case ForceMode::Acceleration:
      // Bullet divides by mass, so multiplying first cancels it: an acceleration of 3 on mass 4 is
      // a force of 12.
      r.applyCentralForce(f * settings_.mass);
      break;
    case ForceMode::Impulse:
      r.applyCentralImpulse(f);
      break;
    case ForceMode::VelocityChange:
      // Writing the velocity directly bypasses the linear factor that Bullet applies to impulses,
      // so it is multiplied in here; an axis with factor 0 gains nothing.
      r.setLinearVelocity(r.getLinearVelocity() + f * r.getLinearFactor());
      break;
  }
}

void Rigidbody::addTorque(Vector3 torque, ForceMode mode) {
  if (!rec_ || settings_.kinematic) return;
  btRigidBody& r = *rec_->rigid;
  btVector3 t = toBt(torque);
  switch (mode) {
    case ForceMode::Force:
      r.applyTorque(t);
      break;
    case ForceMode::Acceleration:
      // The same velocity change over one step as a continuous push would give.
      r.setAngularVelocity(r.getAngularVelocity() +
                           t * r.getAngularFactor() * engine().time().fixedDeltaTime());
      break;
    case ForceMode::Impulse:
      r.applyTorqueImpulse(t);
      break;
    case ForceMode::VelocityChange:
      r.setAngularVelocity(r.getAngularVelocity() + t * r.getAngularFactor());
      break;
  }
}

void Rigidbody::addExplosionForce(float force, Vector3 center, float radius, float upwardsModifier,
                                  ForceMode mode) {
  Vector3 at = transform().position();
  float distance = Vector3::distance(at, center);
  // A radius of 0 or less means unlimited reach at full force.
  if (radius > 0 && distance > radius) return;
  // At distance 4 with radius 10 the falloff is 0.6, so a force of 100 pushes with 60.
  float falloff = radius > 0 ? 1 - distance / radius : 1;
  // Only the direction uses the lowered centre; distance and falloff keep the real one. For a
  // centre at the origin, a modifier of 4 and a body at (3, 0, 0), the push points along (0.6,
  // 0.8, 0).
  Vector3 from = center - Vector3(0, upwardsModifier, 0);
  Vector3 dir = (at - from).normalized();
  // A body exactly at the lowered centre has no direction of its own, so it goes straight up.
  if (dir == Vector3::zero()) dir = Vector3::up();
  addForce(dir * (force * falloff), mode);
}

}  // namespace engine
