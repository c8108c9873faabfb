#pragma once
// Rotations as unit quaternions (x, y, z, w). Y is up; yaw 0 looks along +Z and
// yaw 90 along +X; a positive pitch looks down. Euler angles (pitch, yaw, roll)
// apply roll about Z first, then pitch about X, then yaw about Y.

#include <cmath>
#include <ostream>

#include "engine/math/vector.h"

namespace engine {

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

  // Rotation from Euler angles in degrees: roll first, then pitch, then yaw.
  static Quaternion euler(float pitch, float yaw, float roll);
  static Quaternion euler(Vector3 angles) { return euler(angles.x, angles.y, angles.z); }
  static Quaternion angleAxis(float degrees, Vector3 axis);
  // Looks along `forward` with `up` as near to up as possible; identity for a
  // zero direction.
  static Quaternion lookRotation(Vector3 forward, Vector3 up = Vector3::up());
  static Quaternion fromToRotation(Vector3 from, Vector3 to);

  // Euler angles in degrees, each in [0, 360).
  Vector3 eulerAngles() const;

  // Inline, as is normalized(): every world pose and direction read goes
  // through them.
  Quaternion operator*(const Quaternion& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Vector3 operator*(Vector3 v) const {
    Vector3 u{x, y, z};
    Vector3 t = Vector3::cross(u, v) * 2.0f;
    return v + t * w + Vector3::cross(u, t);
  }
  constexpr bool operator==(const Quaternion&) const = default;

  Quaternion inverse() const { return {-x, -y, -z, w}; }
  // Zero-length input normalises to identity.
  Quaternion normalized() const {
    float m = std::sqrt(dot(*this, *this));
    if (m < 1e-12f) return identity();
    return {x / m, y / m, z / m, w / m};
  }
  static float dot(const Quaternion& a, const Quaternion& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // Angle in degrees between two rotations.
  static float angle(const Quaternion& a, const Quaternion& b);
  // Component-wise interpolation with t clamped to [0, 1], then normalised.
  static Quaternion lerp(const Quaternion& a, const Quaternion& b, float t);
  // Spherical interpolation along the shorter arc, t clamped to [0, 1].
  static Quaternion slerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion rotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
};

inline std::ostream& operator<<(std::ostream& os, const Quaternion& q) {
  return os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}

}  // namespace engine
