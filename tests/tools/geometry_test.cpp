/*
 * Checks the geometry, random and sensing helpers of VeskTools and the two boundary types against
 * values worked out by hand. Pure functions run over small tables of cases, while those that need
 * transforms, debug lines or colliders use a fixture with its own engine. Random helpers are
 * seeded before they draw, so that their results repeat from run to run.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/debug/debug_draw.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "framework/tools/random.h"
#include "framework/tools/vesk_tools.h"

using engine::Vector2;
using engine::Vector3;

namespace {

void expectNear(Vector2 actual, Vector2 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
}

// The tolerance absorbs rounding from square roots and trigonometry, where exact equality would be
// too strict.
void expectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct PointCase {
  Vector2 in, out;
};

// A point beyond the rim moves along its direction from the centre. For (4, 5) the offset from (1,
// 1) is (3, 4), of length 5, so the result is (1, 1) + 2 * (0.6, 0.8) = (2.2, 2.6).
TEST(CircleBoundary, InsideKeepsInnerPointsAndPinsOthersToTheRim) {
  const CircleBoundary circle{{1, 1}, 2};
  const PointCase cases[] = {
      {{1.5f, 1}, {1.5f, 1}},  // inside
      {{3, 1}, {3, 1}},        // exactly on the rim: the rim point
      {{5, 1}, {3, 1}},        // outside, along x
      {{4, 5}, {2.2f, 2.6f}},  // outside, direction (0.6, 0.8)
  };
  for (const auto& c : cases) expectNear(circle.Inside(c.in), c.out);
  // With radius 0 the centre has no direction to follow, and the result must be the centre and not
  // NaN.
  EXPECT_EQ((CircleBoundary{{1, 1}, 0}).Inside({1, 1}), Vector2(1, 1));
}

// The half sides are 2 and 1. (1.9, 0.9) lies outside the inscribed ellipse but inside the
// rectangle, so it is left alone. (3, 4) has direction (0.6, 0.8) and lands on (0.6 * 2, 0.8 * 1)
// = (1.2, 0.8).
TEST(RectBoundary, InsideKeepsStrictlyInnerPointsAndUsesTheInscribedEllipse) {
  const RectBoundary rect{{0, 0}, 4, 2};
  const PointCase cases[] = {
      {{1.9f, 0.9f}, {1.9f, 0.9f}},  // inside
      {{5, 0}, {2, 0}},              // to the right: right of centre, on the ellipse
      {{2, 0}, {2, 0}},              // on the edge is not inside
      {{0, 3}, {0, 1}},
      {{3, 4}, {1.2f, 0.8f}},  // d = (0.6, 0.8) scaled by the half sides
  };
  for (const auto& c : cases) expectNear(rect.Inside(c.in), c.out);
}

TEST(RandomPointInCircle, OffsetsTheTwoOtherAxesWithinTheRadius) {
  struct Case {
    Axis axis;
    int fixed;  // the coordinate left as it is
  };
  // The value 7 is outside the named axes and must act as z.
  const Case cases[] = {{Axis::x, 0}, {Axis::y, 1}, {Axis::z, 2}, {static_cast<Axis>(7), 2}};
  const Vector3 origin(1, 2, 3);
  Orvik::Random::seed(11);
  for (const auto& c : cases)
    for (int i = 0; i < 200; ++i) {
      const Vector3 p = VeskTools::RandomPointInCircle(origin, 0.5f, c.axis);
      for (int k = 0; k < 3; ++k) {
        if (k == c.fixed) {
          // The fixed coordinate is compared exactly because nothing may be added to it. The other
          // two get an offset from 0 to 0.5, so with y fixed, x lies in 1 to 1.5 and z in 3 to
          // 3.5.
          EXPECT_EQ(p[k], origin[k]);
        } else {
          EXPECT_GE(p[k], origin[k]);
          EXPECT_LE(p[k], origin[k] + 0.5f);
        }
      }
    }
}

TEST(RandomRange, FloatIncludesBothEndsAndIntExcludesTheUpper) {
  Orvik::Random::seed(3);
  for (int i = 0; i < 1000; ++i) {
    const float f = Orvik::Random::range(-1.0f, 1.0f);
    EXPECT_TRUE(f >= -1 && f <= 1) << f;
    const int n = Orvik::Random::range(2, 5);
    EXPECT_TRUE(n >= 2 && n < 5) << n;
  }
  // With equal bounds there is no integer below the upper one, and the bound itself is returned.
  EXPECT_EQ(Orvik::Random::range(4, 4), 4);
  EXPECT_EQ(Orvik::Random::range(7.5f, 7.5f), 7.5f);
}

class GeometryScene : public ::testing::Test {
 protected:
  // Makes a new object on each call and returns its transform, which lives in the fixture's
  // engine.
  engine::Transform& at(Vector3 position) {
    engine::SceneObject* o = engine.createObject("p");
    o->transform().setPosition(position);
    return o->transform();
  }
  engine::Engine engine;
};

// A later object at the same distance must not replace an earlier one: distances 3, 2, 2 give
// index 1. An empty list gives -1.
TEST_F(GeometryScene, MiniDistanceFormlistTakesTheFirstOfTheNearest) {
  engine::Transform& origin = at({0, 0, 0});
  struct Case {
    std::vector<Vector3> points;
    int32_t index;
  };
  const Case cases[] = {
      {{{1, 0, 0}, {-1, 0, 0}}, 0},
      {{{0, 0, 3}, {0, 2, 0}, {2, 0, 0}}, 1},
      {{{5, 0, 0}, {4, 0, 0}, {0, 0, 0.5f}}, 2},
      {{}, -1},
  };
  for (const auto& c : cases) {
    std::vector<engine::SceneObject*> objects;
    for (Vector3 p : c.points) objects.push_back(&at(p).object());
    EXPECT_EQ(VeskTools::MiniDistanceFormlist(origin, objects), c.index);
  }
}

// Distances are taken from (1, 0, 0): far is 9 away, near 1 and middle 4.
TEST_F(GeometryScene, DistanceSortlistSortsInPlaceAndReturnsTheList) {
  engine::Transform& origin = at({1, 0, 0});
  engine::Transform* far = &at({10, 0, 0});
  engine::Transform* near = &at({1, 1, 0});
  engine::Transform* middle = &at({1, 0, -4});
  std::vector<engine::Transform*> list{far, near, middle};
  std::vector<engine::Transform*>& result = VeskTools::DistanceSortlist(origin, list);
  // The addresses are compared to prove that the result is the caller's own list and not a copy.
  EXPECT_EQ(&result, &list);
  EXPECT_EQ(list, (std::vector<engine::Transform*>{near, middle, far}));
}

// Solves x = (z - b) / m, with b taken at the second point. For (0, 0) and (2, 4), m = 2 and b =
// 0, so z = 8 gives x = 4. For the level line, m becomes 1 and b = 3 - 5 = -2, so z = 8 gives x =
// 10. The height 7 passes through unchanged.
TEST(LinePoint, SolvesTheGroundLineAtDepthZ) {
  struct Case {
    Vector2 first, second;
    float z, x;
  };
  const Case cases[] = {
      {{0, 0}, {2, 4}, 8, 4},
      {{0, 3}, {5, 3}, 8, 10},  // slope 0 replaced by 1: x = z + 2
      {{0, 3}, {5, 3}, -1, 1},  // the same line elsewhere
      {{1, 0}, {1, 4}, 8, 2},   // width 0 replaced by 1: m = 4, b = 0
  };
  for (const auto& c : cases)
    EXPECT_EQ(VeskTools::LinePoint(c.first, c.second, 7, c.z), Vector3(c.x, 7, c.z)) << c.z;
}

// Angles run from +Z towards +X, so the full direction is (sin, 0, cos). With an axis given, x
// gets the sine, y the tangent and z the cosine; an unknown axis acts as z.
TEST(DirFromAngle, GivesTheHorizontalDirectionOrOneComponent) {
  expectNear(VeskTools::DirFromAngle(0), {0, 0, 1});
  expectNear(VeskTools::DirFromAngle(90), {1, 0, 0});
  expectNear(VeskTools::DirFromAngle(90, Axis::x), {1, 0, 0});
  expectNear(VeskTools::DirFromAngle(45, Axis::y), {0, 1, 0});
  expectNear(VeskTools::DirFromAngle(60, Axis::z), {0, 0, 0.5f});
  expectNear(VeskTools::DirFromAngle(60, static_cast<Axis>(-1)), {0, 0, 0.5f});
  // A right angle is not exact in floating point, so the tangent is huge but finite and its sign
  // is not relied on.
  EXPECT_GT(std::fabs(VeskTools::DirFromAngle(90, Axis::y).y), 1e6f);
}

// The chance is one in 100 / percentage, divided as integers: 34 gives 2 and 33 gives 3. From 51
// to 100 the quotient is 1, so the draw is 0 each time. Zero and negative percentages must give
// false.
TEST(Probability, IsOneDrawInHundredOverThePercentage) {
  for (int32_t always : {51, 60, 100, 200}) {
    Orvik::Random::seed(5);
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(VeskTools::Probability(always)) << always;
  }
  for (int32_t never : {0, -5}) EXPECT_FALSE(VeskTools::Probability(never)) << never;
  struct Case {
    int32_t percentage, n;
  };
  for (const Case c : {Case{50, 2}, Case{34, 2}, Case{33, 3}, Case{25, 4}, Case{1, 100}}) {
    std::vector<bool> expected, actual;
    Orvik::Random::seed(9);
    for (int i = 0; i < 400; ++i) expected.push_back(Orvik::Random::range(0, c.n) == 0);
    // The same seed replays the same draws, so the two lists agree only if each Probability call
    // uses exactly one draw with the same upper bound.
    Orvik::Random::seed(9);
    for (int i = 0; i < 400; ++i) actual.push_back(VeskTools::Probability(c.percentage));
    EXPECT_EQ(actual, expected) << c.percentage;
  }
  Orvik::Random::seed(1);
  int hits = 0;
  for (int i = 0; i < 4000; ++i) hits += VeskTools::Probability(25);
  // 25 percent of 4000 is 1000. The standard deviation is about 27, so a margin of 120 is wide.
  EXPECT_NEAR(hits, 1000, 120);
}

// The centre is (0, 0, 10), with size 2 along x and 4 along z, so x must lie between -1 and 1 and
// z between 8 and 12. Points on an edge are outside, and y is not looked at.
TEST(IsExistInBoundary, IsStrictAndIgnoresHeight) {
  struct Case {
    Vector3 target;
    bool inside;
  };
  const Case cases[] = {
      {{0, 5, 11.9f}, true},     {{0, 0, 12}, false}, {{0, 0, 8}, false},
      {{0.99f, -3, 8.1f}, true}, {{1, 0, 10}, false}, {{-1, 0, 10}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VeskTools::IsExistInBoundary({0, 0, 10}, 2, 4, c.target), c.inside) << c.target;
}

// An opening of 90 degrees reaches 45 to each side of the view direction, so targets 40 degrees
// off are seen and those 50 degrees off are not.
TEST_F(GeometryScene, IsExistAngleComparesWithHalfTheOpening) {
  engine::Transform& eye = at({2, 0, 2});
  eye.setEulerAngles({0, 90, 0});  // looking along +X
  struct Case {
    float yaw;
    bool seen;
  };
  for (const Case c :
       {Case{90 + 40, true}, Case{90 - 40, true}, Case{90 + 50, false}, Case{90 - 50, false}}) {
    // The eye is not at the world origin, so the angle has to be taken from the difference of the
    // two positions.
    engine::Transform& target = at(eye.position() + VeskTools::DirFromAngle(c.yaw) * 10);
    EXPECT_EQ(VeskTools::IsExistAngle(eye, target, 90), c.seen) << c.yaw;
  }
}

}  // namespace

namespace {

// Length 4 puts 2 units on each side of the centre. The turned transform shows that the lines
// follow its own axes, in the order forward, up, right.
TEST_F(GeometryScene, DrawCrossMarkRecordsThreeLinesForOneFrame) {
  engine::Transform& t = at({0, 0, 0});
  t.setEulerAngles({0, 90, 0});
  const engine::Color col(0.2f, 0.4f, 0.6f, 1);
  VeskTools::DrawCrossMark({1, 2, 3}, t, col, 4);
  const auto& lines = engine::debugDraw(engine).lines();
  ASSERT_EQ(lines.size(), 3u);
  const Vector3 directions[] = {t.forward(), t.up(), t.right()};
  for (size_t i = 0; i < 3; ++i) {
    expectNear(lines[i].from, Vector3(1, 2, 3) - directions[i] * 2);
    expectNear(lines[i].to, Vector3(1, 2, 3) + directions[i] * 2);
    EXPECT_EQ(lines[i].color, col);
    EXPECT_FALSE(lines[i].timed);
  }
  // The lines are not timed, so one frame is enough to clear them.
  engine.advanceFrame(0.02f);
  EXPECT_TRUE(engine::debugDraw(engine).lines().empty());
}

}  // namespace

namespace {

// Colliders of sensing tests sit at the origin; the sphere query is there too.
class SensorScene : public GeometryScene {
 protected:
  SensorScene() { engine::physicsWorld(engine); }
  // A null parent leaves the new collider's object at the top level, which is the case Sensor must
  // answer with false.
  engine::SphereCollider* collider(engine::SceneObject* parent, int layer = 0) {
    engine::SceneObject* o = engine.createObject("c", parent ? &parent->transform() : nullptr);
    o->setLayer(layer);
    return o->addComponent<engine::SphereCollider>();
  }
  // The tag goes on the parent, and collider() then adds the child that the query finds.
  engine::SceneObject* tagged(const char* tag) {
    engine::SceneObject* o = engine.createObject("parent");
    o->setTag(tag);
    return o;
  }
};

TEST_F(SensorScene, TestsTheTagOfTheFirstCollidersParent) {
  collider(tagged("Enemy"));
  EXPECT_TRUE(VeskTools::Sensor(Vector3(0, 0, 0.5f), 1, engine::kAllLayers, "Enemy"));
  EXPECT_TRUE(VeskTools::Sensor(at({0.5f, 0, 0}), 1, engine::kAllLayers, "Enemy"));
  EXPECT_FALSE(VeskTools::Sensor(Vector3(0, 0, 0), 1, engine::kAllLayers, "Player"));
  EXPECT_FALSE(VeskTools::Sensor(Vector3(5, 0, 0), 1, engine::kAllLayers, "Enemy"));  // none
  EXPECT_FALSE(VeskTools::Sensor(Vector3(0, 0, 0), 1, 1u << 3, "Enemy"));             // other layer
}

// The tag is on the collider's own object here, which does not count without a parent.
TEST_F(SensorScene, AnUnparentedColliderGivesFalseEvenWhenTagged) {
  collider(nullptr)->object().setTag("Enemy");
  EXPECT_FALSE(VeskTools::Sensor(Vector3(0, 0, 0), 1, engine::kAllLayers, "Enemy"));
}

// Creation order matters: the collider under "Untagged" is made first and is the one reported, so
// the later match is ignored. On layer 4 the mask leaves only the third collider, which then comes
// first.
TEST_F(SensorScene, OnlyTheFirstColliderReportedCounts) {
  collider(tagged("Untagged"));
  collider(tagged("Enemy"));
  EXPECT_FALSE(VeskTools::Sensor(Vector3(0, 0, 0), 1, engine::kAllLayers, "Enemy"));
  collider(tagged("Enemy"), 4);
  EXPECT_TRUE(VeskTools::Sensor(Vector3(0, 0, 0), 1, 1u << 4, "Enemy"));
}

}  // namespace
