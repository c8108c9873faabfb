/*
 * Checks what sphere overlaps, raycasts and sphere casts find in small scenes of known geometry.
 * Each test builds a fresh engine and queries it straight away, with no frame advanced, so
 * colliders must be visible to queries as soon as they are made, moved or switched off. Overlap
 * results are turned into object names and compared as ordered lists, which makes the order of
 * creation part of what is tested. Casts are checked by the object hit and by distances worked out
 * from the box faces.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "physics_scene.h"

namespace {

using namespace physics_test;
using engine::Collider;
using engine::Physics;
using engine::QueryTriggers;

// Keeps the order of the query result, so comparing the names also checks the sorting. Each
// pointer is dereferenced, so a null entry is not allowed.
std::vector<std::string> names(const std::vector<Collider*>& colliders) {
  std::vector<std::string> out;
  for (Collider* c : colliders) out.push_back(c->object().name());
  return out;
}

// Four colliders around the origin, made far side first so that creation
// order and distance order differ.
struct Field {
  engine::Engine e;
  engine::SceneObject* ship;
  Field() {
    // A's near face is at x = 2.5, so a sphere of radius 3 around the origin reaches it although A
    // is the farthest. By distance the order would be D, C, B, A.
    box(e, "A", {3, 0, 0})->setLayer(0);
    box(e, "B", {-2, 0, 0})->setLayer(3);
    engine::SceneObject* c = box(e, "C", {1, 0, 0});
    c->getComponent<Collider>()->setIsTrigger(true);
    ship = e.createObject("Ship");
    body(ship, false);
    // The layer is set on the part and not on the ship that carries the body. The Layer3 case
    // finds D, so a query goes by the layer of the collider's own object.
    box(e, "D", {0, 0, 0.5f}, {1, 1, 1}, &ship->transform())->setLayer(3);
  }
};

struct OverlapCase {
  const char* name;
  uint32_t mask;
  QueryTriggers triggers;
  std::vector<std::string> expected;
};

class OverlapSphere : public testing::TestWithParam<OverlapCase> {};

TEST_P(OverlapSphere, ListsOverlappingCollidersByCreation) {
  Field f;
  // No frame is advanced between building the field and asking.
  auto found = Physics::overlapSphere({0, 0, 0}, 3, GetParam().mask, GetParam().triggers);
  EXPECT_EQ(names(found), GetParam().expected);
}

// An empty mask must give an empty list and not mean "no filter". With layer 0 and triggers
// ignored, C drops out and A alone is left.
INSTANTIATE_TEST_SUITE_P(
    All, OverlapSphere,
    testing::Values(
        OverlapCase{"AllLayers", engine::kAllLayers, QueryTriggers::Include, {"A", "B", "C", "D"}},
        OverlapCase{"Layer3", 1u << 3, QueryTriggers::Include, {"B", "D"}},
        OverlapCase{"Layer0WithoutTriggers", 1u << 0, QueryTriggers::Ignore, {"A"}},
        OverlapCase{"NoLayer", 0, QueryTriggers::Include, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Around {3, 0, 0} a radius of 0.4 stays inside A, while the next box, C, ends at x = 1.5, which
// is 1.5 away. The second sphere ends at y = 9, far above everything.
TEST(OverlapSphere, MissesWhatItDoesNotReach) {
  Field f;
  EXPECT_EQ(names(Physics::overlapSphere({3, 0, 0}, 0.4f)), std::vector<std::string>{"A"});
  EXPECT_TRUE(Physics::overlapSphere({0, 10, 0}, 1).empty());
}

// Switching off the collider alone and switching off its whole object must both hide it at once,
// before any step. C is a trigger and is still listed, so the default arguments include triggers.
TEST(OverlapSphere, SkipsDisabledAndDeactivatedColliders) {
  Field f;
  f.e.find("A")->getComponent<Collider>()->setEnabled(false);
  f.e.find("B")->setActive(false);
  EXPECT_EQ(names(Physics::overlapSphere({0, 0, 0}, 3)), (std::vector<std::string>{"C", "D"}));
}

// Each shape the layer makes, placed apart, near enough to its edges that a
// sphere query tells a true touch from a near miss: a box's corners are
// rounded by its margin, as Bullet's own sphere-box test rounds them.
struct Shapes {
  engine::Engine e;
  Shapes() {
    box(e, "Crate", {10, 0, 0}, {2, 2, 2});
    auto* cap = e.createObject("Post");
    cap->transform().setPosition({0, 0, 20});
    auto* capsule = cap->addComponent<engine::CapsuleCollider>();
    capsule->setRadius(0.5f);
    capsule->setHeight(3);
    auto* ball = e.createObject("Buoy");
    ball->transform().setPosition({0, 0, -20});
    ball->addComponent<engine::SphereCollider>()->setRadius(1);
    // A body of several parts, turned half round: its bow points to -z.
    engine::SceneObject* hull = e.createObject("Hull");
    hull->transform().setPosition({30, 0, 0});
    // Turning the hull before the parts are added does not shift them, since box() places them in
    // the world. Half a turn does mean that the bow at world z = -2 lies at local z = +2, so a
    // query that forgot the body's rotation would swap Bow and Sail.
    hull->transform().setRotation(engine::Quaternion::euler(0, 180, 0));
    body(hull, false);
    box(e, "Bow", {30, 0, -2}, {1, 1, 1}, &hull->transform())->setLayer(3);
    box(e, "Sail", {30, 0, 2}, {1, 1, 1}, &hull->transform())
        ->getComponent<Collider>()
        ->setIsTrigger(true);
    // This collider sits on the hull object itself and is added after Bow and Sail. It therefore
    // comes last in the results although its object is older than theirs: the order is that of the
    // colliders.
    auto* keel = hull->addComponent<engine::SphereCollider>();
    keel->setRadius(0.5f);
    keel->setCenter({0, -1, 0});
  }
};

struct ShapeCase {
  const char* name;
  Vector3 center;
  float radius;
  uint32_t mask;
  QueryTriggers triggers;
  std::vector<std::string> expected;
};

class OverlapShapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(OverlapShapes, MatchesEachShapesTrueOutline) {
  Shapes s;
  const ShapeCase& c = GetParam();
  EXPECT_EQ(names(Physics::overlapSphere(c.center, c.radius, c.mask, c.triggers)), c.expected);
  // The list starts with stale null entries to show that the overload filling a caller's vector
  // replaces the contents and does not append. A null left behind would be dereferenced in
  // names().
  std::vector<Collider*> reused{nullptr, nullptr, nullptr};
  Physics::overlapSphere(c.center, c.radius, reused, c.mask, c.triggers);
  EXPECT_EQ(names(reused), c.expected);
}

constexpr uint32_t kAll = engine::kAllLayers;
constexpr QueryTriggers kWith = QueryTriggers::Include;

// Most shapes are probed in pairs, one radius just beyond the gap and one just short of it. The
// crate's face is at x = 11, so from 11.5 the gap is 0.5, and 0.51 touches while 0.49 does not.
// The capsule's side is 1.2 - 0.5 = 0.7 away, its cap 2.3 - 1.5 = 0.8, and the sphere 2.5 - 1 =
// 1.5. The keel's lowest point is y = -1.5, 0.4 from the query at -1.9, inside the radius of 0.45.
INSTANTIATE_TEST_SUITE_P(
    All, OverlapShapes,
    testing::Values(
        ShapeCase{"BoxFace", {11.5f, 0, 0}, 0.51f, kAll, kWith, {"Crate"}},
        ShapeCase{"ShortOfBoxFace", {11.5f, 0, 0}, 0.49f, kAll, kWith, {}},
        ShapeCase{"InsideBox", {10.2f, 0.3f, 0}, 0.01f, kAll, kWith, {"Crate"}},
        // 0.17 from the sharp corner, 0.20 from the rounded one.
        ShapeCase{"ShortOfBoxCorner", {11.1f, 1.1f, 1.1f}, 0.19f, kAll, kWith, {}},
        ShapeCase{"BoxCorner", {11.1f, 1.1f, 1.1f}, 0.21f, kAll, kWith, {"Crate"}},
        ShapeCase{"CapsuleSide", {1.2f, 0, 20}, 0.75f, kAll, kWith, {"Post"}},
        ShapeCase{"ShortOfCapsuleSide", {1.2f, 0, 20}, 0.65f, kAll, kWith, {}},
        ShapeCase{"CapsuleCap", {0, 2.3f, 20}, 0.85f, kAll, kWith, {"Post"}},
        ShapeCase{"ShortOfCapsuleCap", {0, 2.3f, 20}, 0.75f, kAll, kWith, {}},
        ShapeCase{"Sphere", {0, 2.5f, -20}, 1.6f, kAll, kWith, {"Buoy"}},
        ShapeCase{"ShortOfSphere", {0, 2.5f, -20}, 1.4f, kAll, kWith, {}},
        ShapeCase{"BodyPart", {30, 0, -2.7f}, 0.3f, kAll, kWith, {"Bow"}},
        ShapeCase{"BodyPartOnOtherLayer", {30, 0, -2.7f}, 0.3f, 1u << 0, kWith, {}},
        ShapeCase{"BodyTrigger", {30, 0, 2.7f}, 0.3f, kAll, kWith, {"Sail"}},
        ShapeCase{"BodyTriggerIgnored", {30, 0, 2.7f}, 0.3f, kAll, QueryTriggers::Ignore, {}},
        ShapeCase{"OffCentreOwnPart", {30, -1.9f, 0}, 0.45f, kAll, kWith, {"Hull"}},
        ShapeCase{"WholeBodyByCreation", {30, 0, 0}, 3, kAll, kWith, {"Bow", "Sail", "Hull"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Raycast, ReportsTheNearestHit) {
  engine::Engine e;
  box(e, "Far", {0, 0, 10});
  box(e, "Near", {0, 0, 5})->setLayer(2);
  // The direction has length 3, yet the distance must come back in world units: the near face is
  // at 5 - 0.5 = 4.5, not a third of that. Far is created first, so returning the first collider
  // made would fail too.
  auto hit = Physics::raycast({0, 0, 0}, {0, 0, 3});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->object().name(), "Near");
  EXPECT_NEAR(hit->distance, 4.5f, 1e-4f);
  EXPECT_NEAR(hit->point.z, 4.5f, 1e-4f);
  EXPECT_NEAR(hit->normal.z, -1, 1e-4f);
  EXPECT_EQ(hit->rigidbody, nullptr);

  // Every layer but 2 is asked for, which takes Near out and lets the ray go on to Far's face at
  // 9.5.
  auto masked = Physics::raycast({0, 0, 0}, {0, 0, 1}, 100, ~(1u << 2));
  ASSERT_TRUE(masked);
  EXPECT_EQ(masked->collider->object().name(), "Far");
  EXPECT_NEAR(masked->distance, 9.5f, 1e-4f);
  // A reach of 4.4 ends just before Near's face at 4.5, so there is no hit.
  EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}, 4.4f));
}

TEST(Raycast, SkipsTriggersWhenAskedAndFindsBodyParts) {
  engine::Engine e;
  box(e, "Zone", {0, 0, 3})->getComponent<Collider>()->setIsTrigger(true);
  engine::SceneObject* ship = e.createObject("Ship");
  ship->transform().setPosition({0, 0, 8});
  engine::Rigidbody* b = body(ship, false);
  box(e, "Hull", {0, 0, 8}, {2, 2, 2}, &ship->transform());
  auto all = Physics::raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(all);
  EXPECT_EQ(all->collider->object().name(), "Zone");
  auto solid =
      Physics::raycast({0, 0, 0}, {0, 0, 1}, 100, engine::kAllLayers, QueryTriggers::Ignore);
  ASSERT_TRUE(solid);
  EXPECT_EQ(solid->collider->object().name(), "Hull");
  // The collider belongs to the child while the body sits on its parent. The hit reports both, so
  // a caller can push the ship after hitting its hull.
  EXPECT_EQ(solid->rigidbody, b);
  EXPECT_NEAR(solid->distance, 7, 1e-4f);
}

TEST(Raycast, StartingInsideAColliderDoesNotHitIt) {
  engine::Engine e;
  box(e, "Around", {0, 0, 0}, {4, 4, 4});
  box(e, "Ahead", {0, 0, 10});
  // The origin is in the middle of Around, whose walls are 2 away. Neither the wall it starts
  // behind nor the way out through it counts as a hit.
  auto hit = Physics::raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->object().name(), "Ahead");
  auto swept = Physics::sphereCast({0, 0, 1.8f}, 0.5f, {0, 0, 1});  // overlapping its wall
  ASSERT_TRUE(swept);
  EXPECT_EQ(swept->collider->object().name(), "Ahead");
  // The face of Ahead is at 9.5 and the sphere touches it with its front, 0.5 before its centre.
  // Starting from 1.8, the centre travels 7.2.
  EXPECT_NEAR(swept->distance, 9.5f - 0.5f - 1.8f, 1e-3f);
}

TEST(SphereCast, ReportsHowFarTheCentreTravelled) {
  engine::Engine e;
  box(e, "Wall", {0, 0, 5});
  box(e, "Aside", {1.4f, 0, 2}, {0.5f, 0.5f, 0.5f})->setLayer(1);
  auto hit = Physics::sphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 20, 1u << 0);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->object().name(), "Wall");
  // The distance is that of the centre, 4.5 - 0.5 = 4, while the hit point lies on the wall itself
  // at z = 4.5.
  EXPECT_NEAR(hit->distance, 4.0f, 1e-3f);
  EXPECT_NEAR(hit->point.z, 4.5f, 1e-3f);
  EXPECT_NEAR(hit->normal.z, -1, 1e-3f);
  // The wider sphere clips the box beside its path first.
  auto wide = Physics::sphereCast({0, 0, 0}, 1.3f, {0, 0, 1}, 20);
  ASSERT_TRUE(wide);
  // Aside begins at x = 1.15, within the radius of 1.3, and is met when the centre is near z =
  // 1.1. The wall would stop it at 4.5 - 1.3 = 3.2. The layer mask is left out here so that Aside
  // can be hit at all.
  EXPECT_EQ(wide->collider->object().name(), "Aside");
}

}  // namespace
