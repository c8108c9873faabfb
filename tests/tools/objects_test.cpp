/*
 * Checks the VeskTools helpers that switch objects, move and copy transforms, convert numbers and
 * collections, and parse colours. The pose tests build small parent and child trees in a fixture
 * with its own engine, so that a mix-up of local and world values changes the result. The rest are
 * tables of inputs and results that include the limits of a type and text that cannot be parsed.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>

#include "engine/core/engine.h"
#include "framework/tools/vesk_tools.h"

using engine::Color;
using engine::Vector3;

namespace {

// Wider than a plain rounding margin, since the angles compared here pass through rotations and
// back.
void expectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

class Poses : public ::testing::Test {
 protected:
  // The position is local, so under a parent it is an offset from it. Objects belong to the engine
  // and stay in the scene until the test ends.
  engine::Transform& make(Vector3 position, engine::Transform* parent = nullptr) {
    engine::SceneObject* o = engine.createObject("o", parent);
    o->transform().setLocalPosition(position);
    return o->transform();
  }
  engine::Engine engine;
};

TEST_F(Poses, SetActiveSwitchesObjects) {
  engine::SceneObject& a = make({}).object();
  engine::SceneObject& b = make({}).object();
  // b is switched off first so that the next call has something to change on both objects: it
  // turns a off and b on.
  VeskTools::SetActiveFalse(b);
  VeskTools::SetActiveOther(a, b);
  EXPECT_FALSE(a.activeSelf());
  EXPECT_TRUE(b.activeSelf());
  VeskTools::SetActiveTrue(a);
  EXPECT_TRUE(a.activeSelf());
}

// The child sits at local (1, 2, 3) under a parent at (10, 0, 0), so its world position is (11, 2,
// 3). Setting x to 5 must give world x = 5; writing it as a local value would give 15. An unknown
// axis acts as z.
TEST_F(Poses, SetPositionWorksInWorldSpaceAxisByAxis) {
  engine::Transform& parent = make({10, 0, 0});
  struct Case {
    Axis axis;
    Vector3 world;
  };
  const Case cases[] = {{Axis::x, {5, 2, 3}},
                        {Axis::y, {11, 5, 3}},
                        {Axis::z, {11, 2, 5}},
                        {static_cast<Axis>(9), {11, 2, 5}}};
  for (const auto& c : cases) {
    engine::Transform& t = make({1, 2, 3}, &parent);
    VeskTools::SetPosition(t, 5, c.axis);
    expectNear(t.position(), c.world);
  }
}

// The named axis is the one that keeps its old value: ignoring y moves (1, 2, 3) to (7, 2, 9).
TEST_F(Poses, SetPositionWithAnIgnoredAxisKeepsThatCoordinate) {
  const Vector3 target(7, 8, 9);
  struct Case {
    Axis ignore;
    Vector3 result;
  };
  for (const Case c :
       {Case{Axis::y, {7, 2, 9}}, Case{Axis::x, {1, 8, 9}}, Case{Axis::z, {7, 8, 3}}}) {
    engine::Transform& t = make({1, 2, 3});
    VeskTools::SetPosition(t, target, c.ignore);
    EXPECT_EQ(t.position(), c.result);
  }
  engine::Transform& t = make({1, 2, 3});
  // The source is at local (4, 5, 6) under (1, 1, 1), so its world position (5, 6, 7) is what must
  // be copied.
  VeskTools::SetPosition(t, make({4, 5, 6}, &make({1, 1, 1})));
  expectNear(t.position(), {5, 6, 7});
}

// p is const and used three times, so each call has to return a changed copy.
TEST(SetVector3Axis, ReplacesOneCoordinate) {
  const Vector3 p(1, 2, 3);
  EXPECT_EQ(VeskTools::SetVector3Axis(p, 9, Axis::x), Vector3(9, 2, 3));
  EXPECT_EQ(VeskTools::SetVector3Axis(p, 9, Axis::y), Vector3(1, 9, 3));
  EXPECT_EQ(VeskTools::SetVector3Axis(p, 9, Axis::z), Vector3(1, 2, 9));
}

// The parent's yaw of 90 and the source's own 30 add up to 120 in world space. Rotated by the
// parent, local (1, 2, 3) becomes (3, 2, -1), so the source's world position is (13, 2, -1). Local
// and world values thus differ in both position and angle.
TEST_F(Poses, TransformValuesLocalVersusWorld) {
  engine::Transform& parentA = make({10, 0, 0});
  parentA.setEulerAngles({0, 90, 0});
  engine::Transform& parentB = make({0, 0, -5});
  engine::Transform& source = make({1, 2, 3}, &parentA);
  source.setLocalEulerAngles({0, 30, 0});

  const TransfromObj world = VeskTools::GetTransformValues(source);
  expectNear(world.position, source.position());
  expectNear(world.rotation, {0, 120, 0});
  const TransfromObj local = VeskTools::GetTransformValues(source, true);
  expectNear(local.position, {1, 2, 3});
  expectNear(local.rotation, {0, 30, 0});

  // Local to local under another parent: same local values, different world pose.
  engine::Transform& copyLocal = make({}, &parentB);
  VeskTools::SetTransformValues(copyLocal, source, true);
  expectNear(copyLocal.localPosition(), {1, 2, 3});
  expectNear(copyLocal.localEulerAngles(), {0, 30, 0});
  // The same local values under parentB give world (1, 2, -2), about 12 units from the source.
  EXPECT_GT(Vector3::distance(copyLocal.position(), source.position()), 1);

  engine::Transform& copyWorld = make({}, &parentB);
  // An unusual scale, set beforehand to show that copying a pose leaves the scale alone.
  copyWorld.setLocalScale({2, 2, 2});
  VeskTools::SetTransformValues(copyWorld, source, false);
  expectNear(copyWorld.position(), source.position());
  expectNear(copyWorld.eulerAngles(), {0, 120, 0});
  EXPECT_EQ(copyWorld.localScale(), Vector3(2, 2, 2));

  engine::Transform& fromSnapshot = make({}, &parentB);
  // A snapshot does not show here which space it was taken in, so the flag must match the one
  // given to GetTransformValues: false for world, true for local.
  VeskTools::SetTransformValues(fromSnapshot, world, false);
  expectNear(fromSnapshot.position(), source.position());
  VeskTools::SetTransformValues(fromSnapshot, local, true);
  expectNear(fromSnapshot.localPosition(), {1, 2, 3});
}

// A tie goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, where rounding away from zero
// would give 3 for the first. 2147483520 is the largest float below 2^31, and -2^31 itself still
// fits.
TEST(ToInt, RoundsHalfToEven) {
  struct Case {
    float in;
    int32_t out;
  };
  const Case cases[] = {{2.5f, 2},
                        {3.5f, 4},
                        {-2.5f, -2},
                        {-3.5f, -4},
                        {0.5f, 0},
                        {1.5f, 2},
                        {2.49f, 2},
                        {2.51f, 3},
                        {-0.4f, 0},
                        {7, 7},
                        {2147483520.0f, 2147483520},
                        {-2147483648.0f, INT32_MIN}};
  for (const auto& c : cases) EXPECT_EQ(VeskTools::ToInt(c.in), c.out) << c.in;
}

// 2147483648 is one more than INT32_MAX, and -2147483904 is the next float below INT32_MIN.
// Casting such values to int32_t is undefined in C++, so the range has to be checked before the
// cast.
TEST(ToInt, ReportsOverflowOutsideTheRangeAndForNaN) {
  const float cases[] = {2147483648.0f,
                         -2147483904.0f,
                         1e30f,
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
  for (float f : cases) EXPECT_THROW(VeskTools::ToInt(f), Orvik::OverflowException) << f;
}

// 200 divided by 10 makes 20 per unit, so 50 is 2.5 units. ConvertToValue is the inverse: 2.5 * 20
// = 50. Rateof gives the reciprocal.
TEST(Conversions, UnitsValuesAndRates) {
  EXPECT_FLOAT_EQ(VeskTools::ConvertToUnit(200, 10, 50), 2.5f);
  EXPECT_FLOAT_EQ(VeskTools::ConvertToValue(200, 10, 2.5f), 50);
  EXPECT_FLOAT_EQ(VeskTools::Rateof(4), 0.25f);
}

TEST(Collections, ListsInArrayOrderAndKeysInMapOrder) {
  const int raw[] = {3, 1, 2};
  EXPECT_EQ(VeskTools::ConvertToList(raw), (std::vector<int>{3, 1, 2}));
  const std::array<std::string, 2> names{"b", "a"};
  EXPECT_EQ(VeskTools::ConvertToList(names), (std::vector<std::string>{"b", "a"}));
  EXPECT_TRUE(VeskTools::ConvertToList(std::vector<float>{}).empty());

  // std::map keeps its keys sorted, so they come out as a, m, z although z was inserted first.
  const std::map<std::string, int> ordered{{"z", 1}, {"a", 2}, {"m", 3}};
  EXPECT_EQ(VeskTools::GetDictionaryKeys(ordered), (std::vector<std::string>{"a", "m", "z"}));
  const std::unordered_map<int, int> hashed{{1, 0}, {2, 0}, {3, 0}};
  std::vector<int> expected;
  // The order of an unordered_map is unspecified, but it is the same for each pass over an
  // unchanged map, so the expected keys come from the same object.
  for (const auto& [k, v] : hashed) expected.push_back(k);
  EXPECT_EQ(VeskTools::GetDictionaryKeys(hashed), expected);
}

// Any other character gives 0, so the result alone does not tell '0' from an invalid digit.
TEST(HexToDecimal, DigitsAndLettersInBothCases) {
  const std::pair<char, int32_t> cases[] = {{'0', 0},  {'9', 9}, {'A', 10}, {'F', 15}, {'a', 10},
                                            {'f', 15}, {'G', 0}, {'g', 0},  {'#', 0},  {' ', 0}};
  for (const auto& [ch, value] : cases) EXPECT_EQ(VeskTools::HexToDecimal(ch), value) << ch;
}

// With '#', 3 or 4 digits give one digit per channel, scaled by 1/15, and 6 or 8 give two, scaled
// by 1/255. Without an alpha part the colour is opaque. Any other length, an unknown name or a
// missing '#' gives opaque black.
TEST(ParseColor, NamesAndHexStrings) {
  // 1/15 and 1/255 rounded to float. The expected colours are products of these, so they carry
  // nearly the same rounding as the parsed ones.
  const float s15 = 0.06666667f, s255 = 0.003921569f;
  struct Case {
    const char* text;
    Color colour;
  };
  const Case cases[] = {
      {"red", {1, 0, 0, 1}},
      {"green", {0, 1, 0, 1}},
      {"blue", {0, 0, 1, 1}},
      {"white", {1, 1, 1, 1}},
      {"black", {0, 0, 0, 1}},
      {"yellow", {1, 0.9215686f, 0.01568628f, 1}},
      {"cyan", {0, 1, 1, 1}},
      {"magenta", {1, 0, 1, 1}},
      {"gray", {0.5f, 0.5f, 0.5f, 1}},
      {"grey", {0.5f, 0.5f, 0.5f, 1}},
      {"clear", {0, 0, 0, 0}},  // transparent, unlike the fallback
      {"Red", {0, 0, 0, 1}},    // names are case-sensitive
      {"", {0, 0, 0, 1}},
      {"F00", {0, 0, 0, 1}},  // no '#'
      {"#F00", {15 * s15, 0, 0, 1}},
      {"#f008", {15 * s15, 0, 0, 8 * s15}},
      {"#FF000080", {255 * s255, 0, 0, 128 * s255}},
      {"#00ff7f", {0, 255 * s255, 127 * s255, 1}},
      {"#12345", {0, 0, 0, 1}},   // length 6
      {"#GG0000", {0, 0, 0, 1}},  // G counts as 0
      {"#", {0, 0, 0, 1}},
      {"#1234567890", {0, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    const Color got = VeskTools::ParseColor(c.text);
    EXPECT_FLOAT_EQ(got.r, c.colour.r) << c.text;
    EXPECT_FLOAT_EQ(got.g, c.colour.g) << c.text;
    EXPECT_FLOAT_EQ(got.b, c.colour.b) << c.text;
    EXPECT_FLOAT_EQ(got.a, c.colour.a) << c.text;
  }
  // Checks both alpha forms against plain decimals, independent of the two factors above: 8 / 15
  // is about 0.533 and 128 / 255 about 0.502.
  EXPECT_NEAR(VeskTools::ParseColor("#f008").a, 0.533f, 1e-3f);
  EXPECT_NEAR(VeskTools::ParseColor("#FF000080").a, 0.502f, 1e-3f);
}

}  // namespace
