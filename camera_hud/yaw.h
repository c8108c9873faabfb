#pragma once
// The yaw (Euler y, in [0, 360)) of a rotation, worked out exactly as the full
// Euler angles give it, without the pitch and roll: the chase view and the
// minimap read only the yaw, every frame.

#include <cmath>

#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"

namespace camera_hud {

inline float yawOf(const engine::Quaternion& q) {
  namespace math = engine::math;
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  const float m12 = 2 * (y * z - w * x);
  const float sp = math::clamp(-m12, -1.0f, 1.0f);
  float yaw;
  if (std::fabs(sp) < 0.99999f) {
    const float m02 = 2 * (x * z + w * y);
    const float m22 = 1 - 2 * (x * x + y * y);
    yaw = std::atan2(m02, m22);
  } else {
    // Looking straight up or down: the roll is folded into the yaw.
    const float m00 = 1 - 2 * (y * y + z * z);
    const float m20 = 2 * (x * z - w * y);
    yaw = std::atan2(-m20, m00);
  }
  float d = yaw * math::kRad2Deg;
  // An atan2 in degrees lies within a half turn, where the remainder by a
  // whole turn is the value itself: the call is only for what cannot happen.
  if (!(std::fabs(d) < 360.0f)) d = std::fmod(d, 360.0f);
  if (d < 0) d += 360.0f;
  if (d >= 360.0f) d -= 360.0f;
  return d;
}

// Looking straight down, rolled by `roll` degrees: exactly the rotation of
// the Euler angles (90, 0, roll). The unturned yaw part is the identity, which
// leaves the product as it is bit for bit, and the pitch part is the same
// every time: only the roll is worked out per call (the minimap, every frame).
inline engine::Quaternion lookingDownRolled(float roll) {
  namespace math = engine::math;
  static const engine::Quaternion down = [] {
    const float half = 90 * math::kDeg2Rad * 0.5f;
    return engine::Quaternion{std::sin(half), 0, 0, std::cos(half)};
  }();
  const float half = roll * math::kDeg2Rad * 0.5f;
  return down * engine::Quaternion{0, 0, std::sin(half), std::cos(half)};
}

}  // namespace camera_hud
