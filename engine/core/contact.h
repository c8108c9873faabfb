#pragma once
// What a component learns of a contact. The physics layer fills these in.

#include <vector>

#include "engine/math/vector.h"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;

struct ContactPoint {
  Vector3 point;
  Vector3 normal;  // from the other collider toward this one
  float separation = 0;
};

struct Collision {
  Collider* collider = nullptr;    // the other collider
  SceneObject* object = nullptr;   // the other collider's object
  Rigidbody* rigidbody = nullptr;  // the other body, if it has one
  std::vector<ContactPoint> contacts;
  Vector3 relativeVelocity;
};

}  // namespace engine
