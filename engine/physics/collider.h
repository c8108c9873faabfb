#pragma once
// Colliders: the shapes that touch, are hit by queries and report contacts.
//
// A collider moves with the nearest enabled Rigidbody on its object or an
// ancestor; without one it is static. Its layer is its scene object's layer;
// disabling the component or deactivating the object takes it out of the world.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/math/vector.h"

namespace engine {

class Rigidbody;

namespace detail {
class PhysicsCore;
struct ColliderRec;
}  // namespace detail

// A collider's shape in its object's local space, before the object's scale.
struct ColliderGeometry {
  enum class Kind { Box, Sphere, Capsule };
  Kind kind = Kind::Box;
  Vector3 center;
  Vector3 size{1, 1, 1};  // box
  float radius = 0.5f;    // sphere, capsule
  float height = 2;       // capsule, caps included
  int axis = 1;           // capsule: 0 X, 1 Y, 2 Z
};

class Collider : public Component {
 public:
  ~Collider() override;

  // A trigger reports overlaps and is passed through instead of pushing.
  bool isTrigger() const { return isTrigger_; }
  void setIsTrigger(bool trigger);

  // The enabled body this collider moves with, or null for a static collider.
  Rigidbody* attachedRigidbody() const;

  virtual ColliderGeometry geometry() const = 0;
  // Grows whenever the geometry or the trigger flag changes.
  uint64_t revision() const { return revision_; }

 protected:
  Collider() = default;
  Collider(const Collider& other);
  void changed();

  void onEnable() override;
  void onDisable() override;

 private:
  friend class detail::PhysicsCore;
  bool isTrigger_ = false;
  uint64_t revision_ = 0;
  detail::ColliderRec* rec_ = nullptr;
  detail::ColliderRec* parked_ = nullptr;  // kept while disabled, shape and all
};

class BoxCollider : public Collider {
 public:
  Vector3 center() const { return center_; }
  void setCenter(Vector3 center);
  Vector3 size() const { return size_; }
  void setSize(Vector3 size);
  ColliderGeometry geometry() const override;

 private:
  Vector3 center_;
  Vector3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
 public:
  Vector3 center() const { return center_; }
  void setCenter(Vector3 center);
  float radius() const { return radius_; }
  void setRadius(float radius);
  ColliderGeometry geometry() const override;

 private:
  Vector3 center_;
  float radius_ = 0.5f;
};

class CapsuleCollider : public Collider {
 public:
  enum class Direction { X = 0, Y = 1, Z = 2 };
  Vector3 center() const { return center_; }
  void setCenter(Vector3 center);
  float radius() const { return radius_; }
  void setRadius(float radius);
  // Full height, both caps included; never less than twice the radius.
  float height() const { return height_; }
  void setHeight(float height);
  Direction direction() const { return direction_; }
  void setDirection(Direction direction);
  ColliderGeometry geometry() const override;

 private:
  Vector3 center_;
  float radius_ = 0.5f;
  float height_ = 2;
  Direction direction_ = Direction::Y;
};

}  // namespace engine
