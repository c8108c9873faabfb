/*
 * Builds the matrices that carry a point from model space through world and camera space to clip
 * space, and applies them to points. Vectors are columns, so a chain reads right to left:
 * projection * view * pose takes a model point to clip space. Each factory starts from the
 * identity and overwrites only the cells it needs. `project` adds the divide by w that
 * `transformPoint` leaves out.
 */
#pragma once
// 4×4 matrices for drawing, column-major as OpenGL takes them.
//
// The engine's world is left-handed (Y up, +Z ahead); camera space keeps
// that (+Z into the screen), and `perspective` maps it to OpenGL's clip space.

#include <cmath>

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

namespace desktop {

struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  // Row and column are the mathematical ones; storage runs down the columns. at(1, 3), the y
  // translation, is m[3 * 4 + 1] = m[13].
  float& at(int row, int column) { return m[column * 4 + row]; }
  float at(int row, int column) const { return m[column * 4 + row]; }

  // The product applies `o` first, then this matrix. The sums go to a separate result, so
  // multiplying a matrix by itself works.
  Mat4 operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int rr = 0; rr < 4; ++rr) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += at(rr, k) * o.at(k, c);
        r.at(rr, c) = s;
      }
    return r;
  }
  // Takes w as 1 and ignores the bottom row, so on its own it is right only for matrices whose
  // bottom row is 0, 0, 0, 1.
  engine::Vector3 transformPoint(engine::Vector3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
  }
  // x, y, z over w.
  engine::Vector3 project(engine::Vector3 p, float* w = nullptr) const {
    // For a `perspective` matrix this is the depth along +Z, so a negative value means the point
    // is behind the camera. Callers that care must ask for `w`, as the divided result doesn't show
    // it.
    float cw = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    if (w) *w = cw;
    engine::Vector3 q = transformPoint(p);
    // With w at 0 there is no finite point, and the undivided coordinates are returned.
    return cw != 0 ? q / cw : q;
  }

  static Mat4 translation(engine::Vector3 t) {
    Mat4 r;
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
  }
  static Mat4 scale(engine::Vector3 s) {
    Mat4 r;
    r.at(0, 0) = s.x;
    r.at(1, 1) = s.y;
    r.at(2, 2) = s.z;
    return r;
  }
  static Mat4 rotation(const engine::Quaternion& q) {
    Mat4 r;
    // The columns of a rotation matrix are the images of the three axes, so turning each unit axis
    // gives the whole matrix.
    engine::Vector3 x = q * engine::Vector3::right(), y = q * engine::Vector3::up(),
                    z = q * engine::Vector3::forward();
    r.at(0, 0) = x.x, r.at(1, 0) = x.y, r.at(2, 0) = x.z;
    r.at(0, 1) = y.x, r.at(1, 1) = y.y, r.at(2, 1) = y.z;
    r.at(0, 2) = z.x, r.at(1, 2) = z.y, r.at(2, 2) = z.z;
    return r;
  }
  // Translation × rotation × scale.
  static Mat4 pose(engine::Vector3 position, const engine::Quaternion& q, engine::Vector3 s) {
    Mat4 r = rotation(q);
    // Scaling the columns of the rotation equals multiplying by a scale matrix on the right: the
    // scale acts along the model's own axes, before the turn.
    for (int row = 0; row < 3; ++row) {
      r.at(row, 0) *= s.x;
      r.at(row, 1) *= s.y;
      r.at(row, 2) *= s.z;
    }
    r.at(0, 3) = position.x;
    r.at(1, 3) = position.y;
    r.at(2, 3) = position.z;
    return r;
  }
  // World to camera space for a camera at `position` turned by `q`.
  static Mat4 view(engine::Vector3 position, const engine::Quaternion& q) {
    Mat4 r;
    engine::Vector3 x = q * engine::Vector3::right(), y = q * engine::Vector3::up(),
                    z = q * engine::Vector3::forward();
    const engine::Vector3 axes[3] = {x, y, z};
    // The inverse of a rotation is its transpose, so the camera's axes go in as rows here where
    // `rotation` has them as columns. The last column moves the camera to the origin: an unturned
    // camera at z -10 gets +10 there, and the world origin lands 10 ahead.
    for (int row = 0; row < 3; ++row) {
      r.at(row, 0) = axes[row].x;
      r.at(row, 1) = axes[row].y;
      r.at(row, 2) = axes[row].z;
      r.at(row, 3) = -engine::Vector3::dot(axes[row], position);
    }
    return r;
  }
  // Vertical field of view in degrees; camera space looks along +Z.
  static Mat4 perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
    Mat4 r;
    // The scale that puts the edge of the view at 1: at 90 degrees the half angle is 45 and f is
    // 1, so y = z lies on the top edge.
    float f = 1.0f / std::tan(fovYDegrees * engine::math::kDeg2Rad * 0.5f);
    // An aspect of zero or less, as from an empty window, counts as 1.
    r.at(0, 0) = f / (aspect > 0 ? aspect : 1);
    r.at(1, 1) = f;
    // These two cells send nearZ to -1 and farZ to 1 after the divide. With near 1 and far 3 they
    // are 2 and -3: z 1 gives -1 / 1 and z 3 gives 3 / 3. The planes must differ, and near must be
    // above 0.
    r.at(2, 2) = (farZ + nearZ) / (farZ - nearZ);
    r.at(2, 3) = -2 * farZ * nearZ / (farZ - nearZ);
    // Copies camera z into w, positive because the view looks along +Z.
    r.at(3, 2) = 1;
    r.at(3, 3) = 0;
    return r;
  }
  // Half-size of the view in world units, camera space looking along +Z.
  static Mat4 orthographic(float halfHeight, float aspect, float nearZ, float farZ) {
    Mat4 r;
    // With halfHeight 10 and aspect 2, x runs from -20 to 20 across the view. w stays 1, so size
    // doesn't change with distance.
    r.at(0, 0) = 1 / (halfHeight * (aspect > 0 ? aspect : 1));
    r.at(1, 1) = 1 / halfHeight;
    r.at(2, 2) = 2 / (farZ - nearZ);
    r.at(2, 3) = -(farZ + nearZ) / (farZ - nearZ);
    return r;
  }
  Mat4 inverse() const;
};

// A matrix with determinant 0, such as a scale with a zero axis, gives the identity, so the caller
// can't tell that case from a real result.
inline Mat4 Mat4::inverse() const {
  // Cofactor expansion; fine for the few inversions made each frame.
  const float* a = m;
  // Filled with the transposed cofactors, still undivided. The indices work for row or column
  // storage alike, since transposing and inverting can be swapped.
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
           a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
            a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
           a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Mat4 r;
  if (det == 0) return r;
  for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
  return r;
}

}  // namespace desktop
