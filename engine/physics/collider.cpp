/*
 * Connects collider components to the physics core. Enabling one registers it with its engine's
 * world, and disabling or destroying it takes it out again. Setters store the new value and go
 * through changed(), which raises the revision and, while rec_ is set, notifies the core.
 * geometry() turns each shape's fields into one common struct.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/physics/bullet_world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

// The revision restarts at 0 and both record pointers stay null, so a copy never shares the
// original's record.
Collider::Collider(const Collider& other) : Component(other), isTrigger_(other.isTrigger_) {}

Collider::~Collider() {
  // The derived shape is already gone here, so removal must not call geometry().
  if (rec_) rec_->core->removeCollider(*this);
}

void Collider::onEnable() { physicsWorld(engine()).core().addCollider(*this); }

void Collider::onDisable() {
  if (rec_) rec_->core->removeCollider(*this);
}

void Collider::changed() {
  // Counts even while rec_ is null, so a change made outside the world still shows in the
  // revision.
  ++revision_;
  if (rec_) rec_->core->colliderChanged();
}

void Collider::setIsTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  changed();
}

Rigidbody* Collider::attachedRigidbody() const {
  // Starts at the collider's own object; a disabled body is skipped and the search goes on
  // upwards.
  for (const Transform* t = &transform(); t; t = t->parent())
    for (const auto& c : t->object().components())
      if (auto* body = detail::componentAs<Rigidbody>(c.get()))
        if (body->isActiveAndEnabled() && !body->isDestroyed()) return body;
  return nullptr;
}

void BoxCollider::setCenter(Vector3 center) {
  center_ = center;
  changed();
}
void BoxCollider::setSize(Vector3 size) {
  size_ = {std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)};
  changed();
}
ColliderGeometry BoxCollider::geometry() const {
  ColliderGeometry g;
  g.kind = ColliderGeometry::Kind::Box;
  g.center = center_;
  g.size = size_;
  return g;
}

void SphereCollider::setCenter(Vector3 center) {
  center_ = center;
  changed();
}
void SphereCollider::setRadius(float radius) {
  radius_ = std::fabs(radius);
  changed();
}
ColliderGeometry SphereCollider::geometry() const {
  ColliderGeometry g;
  g.kind = ColliderGeometry::Kind::Sphere;
  g.center = center_;
  g.radius = radius_;
  return g;
}

void CapsuleCollider::setCenter(Vector3 center) {
  center_ = center;
  changed();
}
void CapsuleCollider::setRadius(float radius) {
  radius_ = std::fabs(radius);
  changed();
}
void CapsuleCollider::setHeight(float height) {
  height_ = std::fabs(height);
  changed();
}
void CapsuleCollider::setDirection(Direction direction) {
  direction_ = direction;
  changed();
}
ColliderGeometry CapsuleCollider::geometry() const {
  ColliderGeometry g;
  g.kind = ColliderGeometry::Kind::Capsule;
  g.center = center_;
  g.radius = radius_;
  // With radius 1.5 and height 2 this gives 3; height_ itself stays 2 and counts again once the
  // radius shrinks.
  g.height = std::max(height_, 2 * radius_);
  g.axis = static_cast<int>(direction_);
  return g;
}

}  // namespace engine
