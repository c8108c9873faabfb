#pragma once
// A half-line: where it starts and which way it goes.

#include "engine/math/vector.h"

namespace engine {

struct Ray {
  Vector3 origin;
  Vector3 direction;  // unit length when made by the camera

  Vector3 point(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
