/*
 * Supplies the arithmetic, products, interpolation and printing for small vector values. The
 * compound operators assign the result of the plain ones. normalized() turns a very short vector
 * into exactly zero, so callers can compare with zero() to detect a missing direction, as the
 * quaternion builders do. Helpers that divide by a length check it first and return a defined
 * result, while operator/ divides by whatever it is given.
 */
#pragma once
// 2D and 3D vectors of 32-bit floats.

#include <cmath>
#include <ostream>

#include "engine/math/scalar.h"

namespace engine {

struct Vector2 {
  float x = 0, y = 0;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  static constexpr Vector2 zero() { return {0, 0}; }
  static constexpr Vector2 one() { return {1, 1}; }
  static constexpr Vector2 up() { return {0, 1}; }
  static constexpr Vector2 right() { return {1, 0}; }

  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  Vector2& operator+=(Vector2 o) { return *this = *this + o; }
  Vector2& operator-=(Vector2 o) { return *this = *this - o; }
  Vector2& operator*=(float s) { return *this = *this * s; }
  // Compares components exactly, with no tolerance for rounding.
  constexpr bool operator==(const Vector2&) const = default;

  float sqrMagnitude() const { return x * x + y * y; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  Vector2 normalized() const {
    float m = magnitude();
    // (3, 4) has length 5 and becomes (0.6, 0.8). A NaN length fails the comparison and also
    // yields zero.
    return m > math::kNormalizeEpsilon ? *this / m : zero();
  }
  static float dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
  static Vector2 lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * math::clamp01(t); }
  static Vector2 lerpUnclamped(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
  static Vector2 moveTowards(Vector2 a, Vector2 b, float d) {
    Vector2 delta = b - a;
    float m = delta.magnitude();
    // Landing on b when it is within reach prevents overshoot. The zero test matters for a
    // negative d, which otherwise steps away from b: equal points would divide by zero. From (0,
    // 0) to (3, 4) with d = 2, the result is (1.2, 1.6).
    if (m <= d || m == 0.0f) return b;
    return a + delta / m * d;
  }
};
inline constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
  float x = 0, y = 0, z = 0;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  // Explicit, so that a 2D vector never turns into a 3D one unnoticed; z becomes 0.
  constexpr explicit Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}

  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }

  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(Vector3 o) { return *this = *this + o; }
  Vector3& operator-=(Vector3 o) { return *this = *this - o; }
  Vector3& operator*=(float s) { return *this = *this * s; }
  Vector3& operator/=(float s) { return *this = *this / s; }
  constexpr bool operator==(const Vector3&) const = default;
  // Indices are not range-checked: anything other than 0 or 1 selects z.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

  constexpr Vector2 xy() const { return {x, y}; }
  // The ground-plane view: z lands in the result's y, and the height is dropped.
  constexpr Vector2 xz() const { return {x, z}; }

  float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  Vector3 normalized() const {
    float m = magnitude();
    return m > math::kNormalizeEpsilon ? *this / m : zero();
  }

  static float dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Order matters: right × up gives forward, and swapping the arguments negates the result.
  // lookRotation depends on this to get its right and up vectors.
  static Vector3 cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static Vector3 scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
  static Vector3 lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * math::clamp01(t); }
  static Vector3 lerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  static Vector3 moveTowards(Vector3 a, Vector3 b, float d) {
    Vector3 delta = b - a;
    float m = delta.magnitude();
    if (m <= d || m == 0.0f) return b;
    return a + delta / m * d;
  }
  // Unsigned angle in degrees, 0 when either vector is (near) zero.
  static float angle(Vector3 a, Vector3 b) {
    float denom = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    // Rounding can carry the cosine of parallel vectors slightly past 1, so it is clamped before
    // acos.
    return std::acos(math::clamp(dot(a, b) / denom, -1.0f, 1.0f)) * math::kRad2Deg;
  }
  // Angle from a to b, signed by the rotation's sense about `axis`.
  static float signedAngle(Vector3 a, Vector3 b, Vector3 axis) {
    float unsignedAngle = angle(a, b);
    // Only the sign of the dot product counts, so `axis` may have any length. About forward, right
    // to up is +90 and up to right is -90; a zero product keeps the angle positive.
    return dot(axis, cross(a, b)) < 0.0f ? -unsignedAngle : unsignedAngle;
  }
  static Vector3 project(Vector3 v, Vector3 onNormal) {
    float sq = onNormal.sqrMagnitude();
    if (sq < 1e-15f) return zero();
    // Dividing by the squared length lets onNormal have any length. Projecting (3, 4, 0) on (2, 0,
    // 0) gives a factor of 6 / 4 = 1.5, hence (3, 0, 0).
    return onNormal * (dot(v, onNormal) / sq);
  }
  static Vector3 projectOnPlane(Vector3 v, Vector3 planeNormal) {
    // Removes the part along the normal. With a near-zero normal project returns zero, so v comes
    // back unchanged.
    return v - project(v, planeNormal);
  }
  static Vector3 min(Vector3 a, Vector3 b) {
    // Works per component, so the result may equal neither input. fmin prefers a number over NaN,
    // as fmax does below.
    return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
  }
  static Vector3 max(Vector3 a, Vector3 b) {
    return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
  }
};
inline constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

inline std::ostream& operator<<(std::ostream& os, Vector2 v) {
  return os << "(" << v.x << ", " << v.y << ")";
}
inline std::ostream& operator<<(std::ostream& os, Vector3 v) {
  return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

}  // namespace engine
