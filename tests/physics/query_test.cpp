#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "physics_scene.h"

namespace {

using namespace physics_test;
using engine::Collider;
using engine::Physics;
using engine::QueryTriggers;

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
    box(e, "A", {3, 0, 0})->setLayer(0);
    box(e, "B", {-2, 0, 0})->setLayer(3);
    engine::SceneObject* c = box(e, "C", {1, 0, 0});
    c->getComponent<Collider>()->setIsTrigger(true);
    ship = e.createObject("Ship");
    body(ship, false);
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
  auto found = Physics::overlapSphere({0, 0, 0}, 3, GetParam().mask, GetParam().triggers);
  EXPECT_EQ(names(found), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    All, OverlapSphere,
    testing::Values(
        OverlapCase{"AllLayers", engine::kAllLayers, QueryTriggers::Include, {"A", "B", "C", "D"}},
        OverlapCase{"Layer3", 1u << 3, QueryTriggers::Include, {"B", "D"}},
        OverlapCase{"Layer0WithoutTriggers", 1u << 0, QueryTriggers::Ignore, {"A"}},
        OverlapCase{"NoLayer", 0, QueryTriggers::Include, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OverlapSphere, MissesWhatItDoesNotReach) {
  Field f;
  EXPECT_EQ(names(Physics::overlapSphere({3, 0, 0}, 0.4f)), std::vector<std::string>{"A"});
  EXPECT_TRUE(Physics::overlapSphere({0, 10, 0}, 1).empty());
}

TEST(OverlapSphere, SkipsDisabledAndDeactivatedColliders) {
  Field f;
  f.e.find("A")->getComponent<Collider>()->setEnabled(false);
  f.e.find("B")->setActive(false);
  EXPECT_EQ(names(Physics::overlapSphere({0, 0, 0}, 3)), (std::vector<std::string>{"C", "D"}));
}

TEST(Raycast, ReportsTheNearestHit) {
  engine::Engine e;
  box(e, "Far", {0, 0, 10});
  box(e, "Near", {0, 0, 5})->setLayer(2);
  auto hit = Physics::raycast({0, 0, 0}, {0, 0, 3});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->object().name(), "Near");
  EXPECT_NEAR(hit->distance, 4.5f, 1e-4f);
  EXPECT_NEAR(hit->point.z, 4.5f, 1e-4f);
  EXPECT_NEAR(hit->normal.z, -1, 1e-4f);
  EXPECT_EQ(hit->rigidbody, nullptr);

  auto masked = Physics::raycast({0, 0, 0}, {0, 0, 1}, 100, ~(1u << 2));
  ASSERT_TRUE(masked);
  EXPECT_EQ(masked->collider->object().name(), "Far");
  EXPECT_NEAR(masked->distance, 9.5f, 1e-4f);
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
  EXPECT_EQ(solid->rigidbody, b);
  EXPECT_NEAR(solid->distance, 7, 1e-4f);
}

TEST(Raycast, StartingInsideAColliderDoesNotHitIt) {
  engine::Engine e;
  box(e, "Around", {0, 0, 0}, {4, 4, 4});
  box(e, "Ahead", {0, 0, 10});
  auto hit = Physics::raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->object().name(), "Ahead");
  auto swept = Physics::sphereCast({0, 0, 1.8f}, 0.5f, {0, 0, 1});  // overlapping its wall
  ASSERT_TRUE(swept);
  EXPECT_EQ(swept->collider->object().name(), "Ahead");
  EXPECT_NEAR(swept->distance, 9.5f - 0.5f - 1.8f, 1e-3f);
}

TEST(SphereCast, ReportsHowFarTheCentreTravelled) {
  engine::Engine e;
  box(e, "Wall", {0, 0, 5});
  box(e, "Aside", {1.4f, 0, 2}, {0.5f, 0.5f, 0.5f})->setLayer(1);
  auto hit = Physics::sphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 20, 1u << 0);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->object().name(), "Wall");
  EXPECT_NEAR(hit->distance, 4.0f, 1e-3f);
  EXPECT_NEAR(hit->point.z, 4.5f, 1e-3f);
  EXPECT_NEAR(hit->normal.z, -1, 1e-3f);
  // The wider sphere clips the box beside its path first.
  auto wide = Physics::sphereCast({0, 0, 0}, 1.3f, {0, 0, 1}, 20);
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->collider->object().name(), "Aside");
}

}  // namespace
