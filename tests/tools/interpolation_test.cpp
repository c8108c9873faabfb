/*
 * Checks the angle, logarithm and interpolation helpers of VeskTools against values worked out by
 * hand. The interpolation forms are also checked against each other, so an overload or a special
 * case has to agree with the general one. The last tests cover BiasedLerp and the context in which
 * it keeps the exponent of the latest bias, including what happens when that context is already
 * filled.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "framework/tools/vesk_tools.h"

using engine::Vector2;
using engine::Vector3;

namespace {

struct FloatCase {
  float in, out;
};

// The remainder of a division by 360 keeps the sign of the input, and 360 is taken off only when
// it is above 180. So 190 gives -170, while -190 stays as it is, and results lie above -360 and up
// to 180.
TEST(ClampAngle, KeepsTheSignOfTheTruncatedRemainder) {
  const FloatCase cases[] = {{190, -170}, {-190, -190}, {540, 180}, {-350, -350},
                             {180, 180},  {360, 0},     {0, 0},     {-540, -180}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(VeskTools::ClampAngle(c.in), c.out) << c.in;
}

// A negative remainder gets 360 added, so -90 gives 270. An exact multiple such as -360 must give
// 0 and not 360.
TEST(ClampAngle360, WrapsIntoZeroTo360) {
  const FloatCase cases[] = {{-90, 270}, {720, 0}, {359.5f, 359.5f}, {-360, 0}, {370, 10}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(VeskTools::ClampAngle360(c.in), c.out) << c.in;
}

// The sign is taken off, ln(1 + |x|) computed and the sign put back, so e - 1 gives ln(e) = 1 and
// its negative gives -1.
TEST(Lin2Log, IsTheSignedLogOfOnePlusTheMagnitude) {
  const float e1 = std::numbers::e_v<float> - 1;
  const FloatCase cases[] = {{0, 0}, {-e1, -1}, {e1, 1}, {1, std::log(2.0f)}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(VeskTools::Lin2Log(c.in), c.out) << c.in;
}

TEST(Lin2Log, LimitsAVectorsLengthAndKeepsItsDirection) {
  // A zero vector has no direction to scale, and the result must be zero and not NaN.
  EXPECT_EQ(VeskTools::Lin2Log(Vector3::zero()), Vector3::zero());
  const Vector3 v = VeskTools::Lin2Log(Vector3(0, 3, 4));  // length 5 -> ln 6
  EXPECT_FLOAT_EQ(v.magnitude(), std::log(6.0f));
  EXPECT_FLOAT_EQ(v.y / v.z, 0.75f);
}

// The line through (0, 10) and (2, 20) has slope 5, so x = 3 gives 25 and x = -1 gives 5, both
// beyond the end points. FastLerp gives 4 + 4 * 1.5 = 10.
TEST(Lerps, LinearFormsExtrapolate) {
  EXPECT_FLOAT_EQ(VeskTools::LinearLerp(0, 10, 2, 20, 3), 25);
  EXPECT_FLOAT_EQ(VeskTools::LinearLerp(Vector2(0, 10), Vector2(2, 20), 3), 25);
  EXPECT_FLOAT_EQ(VeskTools::LinearLerp(0, 10, 2, 20, -1), 5);
  EXPECT_FLOAT_EQ(VeskTools::FastLerp(4, 8, 1.5f), 10);
}

// At x = 3 on the range 2 to 6, t = 0.25 and 3t² - 2t³ = 0.15625, which gives 3 + 8 * 0.15625 =
// 4.25. The ends are compared exactly because they must not pick up rounding.
TEST(Lerps, CubicHitsTheEndsExactlyAndTheMeanHalfway) {
  EXPECT_EQ(VeskTools::CubicLerp(2, 3, 6, 11, 2), 3);
  EXPECT_EQ(VeskTools::CubicLerp(2, 3, 6, 11, 6), 11);
  EXPECT_FLOAT_EQ(VeskTools::CubicLerp(2, 3, 6, 11, 4), 7);
  EXPECT_FLOAT_EQ(VeskTools::CubicLerp(2, 3, 6, 11, 3), 3 + 8 * 0.15625f);  // smooth step
  EXPECT_FLOAT_EQ(VeskTools::CubicLerp(Vector2(2, 3), Vector2(6, 11), 3),
                  VeskTools::CubicLerp(2, 3, 6, 11, 3));
}

TEST(Lerps, HermiteTangentsArePerUnitOfT) {
  // At t = 0.5 the end values weigh 0.5 each and the tangents 0.125 and -0.125: 0.5 + 1.5 + 0.5 +
  // 0.25 = 2.75.
  EXPECT_FLOAT_EQ(VeskTools::HermiteLerp(0, 1, 1, 3, 4, -2, 0.5f), 2.75f);
  // Chord tangents on [0, 2] give the straight line only when not rescaled.
  EXPECT_FLOAT_EQ(VeskTools::HermiteLerp(0, 0, 2, 2, 2, 2, 0.5f), 0.5f);
}

// Tangents of 1/3 match a Hermite tangent of 4, the whole rise from 1 to 5, and tangents of 0
// match the cubic form. The range is 0 to 2, so x = -0.5 also compares the forms outside it.
TEST(Lerps, TangentLerpMatchesHermiteAndCubic) {
  for (float x : {-0.5f, 0.0f, 0.3f, 1.0f, 1.7f}) {
    EXPECT_FLOAT_EQ(VeskTools::TangentLerp(0, 1, 2, 5, 1.0f / 3, 1.0f / 3, x),
                    VeskTools::HermiteLerp(0, 1, 2, 5, 4, 4, x))
        << x;
    EXPECT_FLOAT_EQ(VeskTools::TangentLerp(0, 1, 2, 5, 0, 0, x),
                    VeskTools::CubicLerp(0, 1, 2, 5, x))
        << x;
    EXPECT_FLOAT_EQ(VeskTools::TangentLerp(Vector2(0, 1), Vector2(2, 5), 0.2f, 0.7f, x),
                    VeskTools::TangentLerp(0, 1, 2, 5, 0.2f, 0.7f, x))
        << x;
  }
}

struct BiasCase {
  float x, bias, out;
};

// Both forms, and a context reused along the table, give the same results.
TEST(BiasedLerp, ListedValuesWithAndWithoutContext) {
  const BiasCase cases[] = {
      {0.5f, 0.25f, 0.2499988f},
      {-0.5f, 0.25f, -0.2499988f},
      {0.5f, 0.75f, 0.7500012f},
      {0.9f, 0.5f, 0.9f},
      {-0.3f, 0.5f, -0.3f},
      {0, 0.3f, 0},
      {0, 0.8f, 0},
      {2, 0.1f, 1},
      {2, 0.9f, 1},
      {-2, 0.1f, -1},
      {-2, 0.9f, -1},
      {1, 0.3f, 1},
      {0.5f, 0, 0},
      {0.5f, 1, 1},
      {0.5f, -1, 0},
  };
  // Carries the exponent of one row into the next, so a cache that was not renewed for a new bias
  // would show up as a difference.
  VeskTools::BiasLerpContext shared;
  for (const auto& c : cases) {
    VeskTools::BiasLerpContext fresh;
    EXPECT_NEAR(VeskTools::BiasedLerp(c.x, c.bias), c.out, 1e-6) << c.x << " " << c.bias;
    EXPECT_EQ(VeskTools::BiasedLerp(c.x, c.bias, fresh), VeskTools::BiasedLerp(c.x, c.bias))
        << c.x << " " << c.bias;
    EXPECT_EQ(VeskTools::BiasedLerp(c.x, c.bias, shared), VeskTools::BiasedLerp(c.x, c.bias))
        << c.x << " " << c.bias;
  }
  EXPECT_LT(VeskTools::BiasedLerp(0.5f, 0.25f), 0.25f);  // the approximate constant shows
}

// A bias of 0.75 is stored as 1 - 0.75 = 0.25. For 0, 0.5 and 1 lastBias keeps its starting value
// of -1, which shows that nothing was cached.
TEST(BiasedLerp, ContextCachesTheExponentOfTheCurvesBias) {
  struct Case {
    float bias, cachedBias;
  };
  // Above 0.5 the curve runs on 1 - bias; 0, 0.5 and 1 need no exponent.
  const Case cases[] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.5f, -1}, {0, -1}, {1, -1}};
  for (const auto& c : cases) {
    VeskTools::BiasLerpContext context;
    VeskTools::BiasedLerp(0.4f, c.bias, context);
    EXPECT_FLOAT_EQ(context.lastBias, c.cachedBias) << c.bias;
    if (c.cachedBias > 0) {
      EXPECT_FLOAT_EQ(context.lastExponent, std::log(c.cachedBias) * -1.4427f);
    }
  }
}

TEST(BiasedLerp, ACachedExponentIsUsedWithoutRecomputing) {
  VeskTools::BiasLerpContext context;
  context.lastBias = 0.3f;
  // An exponent of 1 returns x unchanged, whereas the computed one, about 1.737, would give about
  // 0.3. The result 0.5 therefore proves that the cached value was used.
  context.lastExponent = 1;  // deliberately not ln(0.3) * -1.4427
  EXPECT_FLOAT_EQ(VeskTools::BiasedLerp(0.5f, 0.3f, context), 0.5f);
  // A different bias must replace the planted exponent.
  EXPECT_FLOAT_EQ(VeskTools::BiasedLerp(0.5f, 0.2f, context), VeskTools::BiasedLerp(0.5f, 0.2f));
  EXPECT_FLOAT_EQ(context.lastBias, 0.2f);
}

// -1 is also the starting value of lastBias, so this bias looks as if it were already cached. The
// result must still be 0, as it is without a context.
TEST(BiasedLerp, FreshContextWithBiasMinusOneGivesZero) {
  for (float x : {0.01f, 0.5f, 0.99f}) {
    VeskTools::BiasLerpContext context;
    EXPECT_EQ(VeskTools::BiasedLerp(x, -1, context), 0) << x;
  }
}

}  // namespace
