/*
 * Pins the conventions of the scalar, vector and quaternion helpers: clamping, angle wrapping,
 * axis directions and the order of rotations. Computed vectors are compared through a small
 * tolerance helper, while results that must be exact, such as zero or identity, use plain
 * equality.
 */
#include <gtest/gtest.h>

#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"
#include "engine/math/vector.h"

using engine::Quaternion;
using engine::Vector3;
namespace math = engine::math;

namespace {
// The tolerance is absolute and per component, so it suits the unit-sized vectors used here.
void expectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Scalar, MoveTowardsLerpAndAngles) {
  EXPECT_FLOAT_EQ(math::moveTowards(0.0f, 1.0f, 0.25f), 0.25f);
  // A full step would reach 1.15; the result stops at the target instead.
  EXPECT_FLOAT_EQ(math::moveTowards(0.9f, 1.0f, 0.25f), 1.0f);
  EXPECT_FLOAT_EQ(math::moveTowards(0.0f, -1.0f, 0.25f), -0.25f);
  // The factor is clamped to 0..1: 1.5 counts as 1 and gives 4, not 5.
  EXPECT_FLOAT_EQ(math::lerp(2, 4, 1.5f), 4.0f);
  EXPECT_FLOAT_EQ(math::lerp(2, 4, -1.0f), 2.0f);
  // The difference takes the short way round: 10 - 350 = -340, which wraps to +20.
  EXPECT_FLOAT_EQ(math::deltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(math::deltaAngle(10, 350), -20);
  // 350 plus half of the 20 degree difference gives 360; the result is not wrapped back to 0.
  EXPECT_FLOAT_EQ(math::lerpAngle(350, 10, 0.5f), 360);
  EXPECT_FLOAT_EQ(math::lerpAngle(0, 90, 2.0f), 90);
}

TEST(Vector, NormaliseGivesZeroBelowThreshold) {
  EXPECT_EQ((Vector3{1e-6f, 0, 0}.normalized()), Vector3::zero());
  expectNear(Vector3{3, 0, 4}.normalized(), {0.6f, 0, 0.8f});
  EXPECT_FLOAT_EQ(Vector3::angle({1, 0, 0}, {0, 0, 1}), 90);
  // A zero vector has no direction, and the angle to it is defined as 0.
  EXPECT_FLOAT_EQ(Vector3::angle({0, 0, 0}, {0, 0, 1}), 0);
}

TEST(Quaternion, YawPitchRollConventions) {
  // Yaw 0 looks along +Z, yaw 90 along +X; a positive pitch looks down.
  expectNear(Quaternion::euler(0, 0, 0) * Vector3::forward(), {0, 0, 1});
  expectNear(Quaternion::euler(0, 90, 0) * Vector3::forward(), {1, 0, 0});
  expectNear(Quaternion::euler(90, 0, 0) * Vector3::forward(), {0, -1, 0});
  // Roll is applied first, then pitch, then yaw.
  Quaternion composed = Quaternion::angleAxis(40, Vector3::up()) *
                        Quaternion::angleAxis(20, Vector3::right()) *
                        Quaternion::angleAxis(10, Vector3::forward());
  // The arguments are pitch, yaw and roll, so 20, 40, 10 match the right, up and forward turns
  // above.
  Quaternion e = Quaternion::euler(20, 40, 10);
  // A quaternion and its negation are the same rotation, so a dot product of -1 is as good a match
  // as 1.
  EXPECT_NEAR(std::fabs(Quaternion::dot(composed, e)), 1.0f, 1e-5f);
}

TEST(Quaternion, EulerAnglesReadBackInRange) {
  struct Case {
    Vector3 in, out;
  };
  // Negative and oversized angles come back in 0..360: -10 reads as 350, and 370 as 10.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},         {{10, 20, 30}, {10, 20, 30}},
      {{-10, -20, -30}, {350, 340, 330}}, {{0, 370, 0}, {0, 10, 0}},
      {{45, 180, 0}, {45, 180, 0}},   {{0, -90, 0}, {0, 270, 0}},
  };
  for (const auto& c : cases) {
    Vector3 got = Quaternion::euler(c.in).eulerAngles();
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(got[i], 0.0f);
      EXPECT_LT(got[i], 360.0f);
      // Compared as angles, so that 359.999 counts as close to 0.
      float diff = std::fabs(math::deltaAngle(got[i], c.out[i]));
      EXPECT_LT(diff, 1e-2f) << "axis " << i << " of " << c.in;
    }
  }
}

TEST(Quaternion, LookRotationFacesTheDirection) {
  // The last two directions lie almost or exactly along the vertical, where world up gives little
  // or no help in choosing the roll.
  const Vector3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {0, -1, 0.001f}, {0, 1, 0}};
  for (Vector3 d : dirs) {
    Quaternion q = Quaternion::lookRotation(d);
    expectNear(q * Vector3::forward(), d.normalized());
  }
  EXPECT_EQ(Quaternion::lookRotation(Vector3::zero()), Quaternion::identity());
  // Up stays as near to world up as it can.
  Quaternion q = Quaternion::lookRotation({1, 0, 0});
  expectNear(q * Vector3::up(), {0, 1, 0});
}

TEST(Quaternion, LerpIsComponentWiseThenNormalised) {
  Quaternion a = Quaternion::euler(0, 0, 0), b = Quaternion::euler(0, 90, 0);
  Quaternion half = Quaternion::lerp(a, b, 0.5f);
  Quaternion manual =
      Quaternion{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2, (a.w + b.w) / 2}.normalized();
  EXPECT_FLOAT_EQ(half.y, manual.y);
  EXPECT_FLOAT_EQ(half.w, manual.w);
  // A factor of 7 is clamped to 1, so the result is the end rotation itself.
  EXPECT_EQ(Quaternion::lerp(a, b, 7.0f), b.normalized());
  // Slerp clamps t as well and lands on the ends.
  EXPECT_NEAR(Quaternion::angle(Quaternion::slerp(a, b, 2.0f), b), 0.0f, 1e-3f);
  EXPECT_NEAR(Quaternion::angle(Quaternion::slerp(a, b, 0.5f), Quaternion::euler(0, 45, 0)), 0.0f,
              1e-2f);
}
