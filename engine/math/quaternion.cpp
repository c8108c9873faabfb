/*
 * Builds rotations from angles, axes and directions, reads Euler angles back, and interpolates
 * between rotations. The builders normalise directions first and fall back to identity when one is
 * too short. lookRotation goes through a matrix basis, and fromToRotation hands opposite
 * directions to angleAxis. A quaternion and its negation stand for the same rotation: angle and
 * slerp allow for that, while lerp blends the components as they are.
 */
#include "engine/math/quaternion.h"

#include <cmath>

namespace engine {

using math::kDeg2Rad;
using math::kRad2Deg;

Quaternion Quaternion::euler(float pitch, float yaw, float roll) {
  float hp = pitch * kDeg2Rad * 0.5f, hy = yaw * kDeg2Rad * 0.5f, hr = roll * kDeg2Rad * 0.5f;
  Quaternion qx{std::sin(hp), 0, 0, std::cos(hp)};
  Quaternion qy{0, std::sin(hy), 0, std::cos(hy)};
  Quaternion qz{0, 0, std::sin(hr), std::cos(hr)};
  // The rightmost factor acts first on a vector. eulerAngles relies on this order, so the two must
  // change together.
  return qy * qx * qz;
}

Quaternion Quaternion::angleAxis(float degrees, Vector3 axis) {
  Vector3 n = axis.normalized();
  if (n == Vector3::zero()) return identity();
  float half = degrees * kDeg2Rad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

namespace {
// Quaternion of the rotation whose matrix has columns right, up, forward.
Quaternion fromBasis(Vector3 r, Vector3 u, Vector3 f) {
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  // For a unit quaternion the trace is 4w² - 1, so a positive one means |w| > 0.5. Otherwise the
  // largest diagonal entry picks the component to solve for, which keeps the divisor s, four times
  // that component, away from zero. A half turn about Y has diagonal (-1, 1, -1), giving s = 4 and
  // y = 1.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}
}  // namespace

Quaternion Quaternion::lookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.normalized();
  if (f == Vector3::zero()) return identity();
  Vector3 r = Vector3::cross(up, f).normalized();
  if (r == Vector3::zero()) {
    // Looking straight along `up`: any right vector perpendicular to it will do.
    r = Vector3::cross(Vector3::forward(), f).normalized();
    if (r == Vector3::zero()) r = Vector3::right();
  }
  // Rebuilt from f and r, since the given `up` need not be perpendicular to f.
  Vector3 u = Vector3::cross(f, r);
  return fromBasis(r, u, f);
}

Quaternion Quaternion::fromToRotation(Vector3 from, Vector3 to) {
  Vector3 a = from.normalized(), b = to.normalized();
  if (a == Vector3::zero() || b == Vector3::zero()) return identity();
  float d = Vector3::dot(a, b);
  if (d > 0.999999f) return identity();
  // Opposite directions have no unique axis and would leave the sum below near zero, so turn half
  // way round any axis perpendicular to a. X serves unless a lies along it, then Y.
  if (d < -0.999999f) {
    Vector3 axis = Vector3::cross(Vector3::right(), a);
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::cross(Vector3::up(), a);
    return angleAxis(180.0f, axis);
  }
  Vector3 c = Vector3::cross(a, b);
  // The cross product and 1 + d are the half-angle terms, both scaled by 2cos(half). From X to Y:
  // (0, 0, 1, 1) normalises to a 90 degree turn about Z.
  return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Vector3 Quaternion::eulerAngles() const {
  // Matrix entries of R = Ry * Rx * Rz.
  float m02 = 2 * (x * z + w * y);
  float m22 = 1 - 2 * (x * x + y * y);
  float m12 = 2 * (y * z - w * x);
  float m10 = 2 * (x * y + w * z);
  float m11 = 1 - 2 * (x * x + z * z);
  float m00 = 1 - 2 * (y * y + z * z);
  float m20 = 2 * (x * z - w * y);

  // Rounding can push the sine just past 1, where asin would return NaN.
  float sp = math::clamp(-m12, -1.0f, 1.0f);
  float pitch = std::asin(sp);
  float yaw, roll;
  if (std::fabs(sp) < 0.99999f) {
    yaw = std::atan2(m02, m22);
    roll = std::atan2(m10, m11);
  } else {
    // Looking straight up or down: fold the roll into the yaw.
    yaw = std::atan2(-m20, m00);
    roll = 0;
  }
  auto wrap = [](float radians) {
    float d = radians * kRad2Deg;
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    // Adding 360 to a tiny negative angle can round to exactly 360, which must become 0.
    if (d >= 360.0f) d -= 360.0f;
    return d;
  };
  return {wrap(pitch), wrap(yaw), wrap(roll)};
}

float Quaternion::angle(const Quaternion& a, const Quaternion& b) {
  float d = std::fabs(dot(a.normalized(), b.normalized()));
  // This cut-off treats rotations within about 0.16 degrees as equal.
  if (d > 0.999999f) return 0.0f;
  return 2.0f * std::acos(math::clamp(d, -1.0f, 1.0f)) * kRad2Deg;
}

Quaternion Quaternion::lerp(const Quaternion& a, const Quaternion& b, float t) {
  t = math::clamp01(t);
  return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                    a.w + (b.w - a.w) * t}
      .normalized();
}

Quaternion Quaternion::slerp(const Quaternion& a, const Quaternion& b, float t) {
  t = math::clamp01(t);
  Quaternion qa = a.normalized(), qb = b.normalized();
  float d = dot(qa, qb);
  if (d < 0) {
    qb = {-qb.x, -qb.y, -qb.z, -qb.w};
    d = -d;
  }
  // Near-parallel inputs make sin(theta) almost zero, so the division below would lose precision;
  // a normalised blend is as good there.
  if (d > 0.9995f) {
    return Quaternion{qa.x + (qb.x - qa.x) * t, qa.y + (qb.y - qa.y) * t, qa.z + (qb.z - qa.z) * t,
                      qa.w + (qb.w - qa.w) * t}
        .normalized();
  }
  float theta = std::acos(d);
  float s = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
  return {qa.x * wa + qb.x * wb, qa.y * wa + qb.y * wb, qa.z * wa + qb.z * wb,
          qa.w * wa + qb.w * wb};
}

Quaternion Quaternion::rotateTowards(const Quaternion& from, const Quaternion& to,
                                     float maxDegrees) {
  float total = angle(from, to);
  // Avoids dividing by zero and snaps to the target once angle reports no difference.
  if (total == 0.0f) return to;
  // With 90 degrees to go and a limit of 30, t is 1/3.
  return slerp(from, to, std::min(1.0f, maxDegrees / total));
}

}  // namespace engine
