/*
 * Checks the rule that lets pairs of layers ignore each other: how it is stored, that it stops
 * contacts but not queries, and that it can change while the world runs. The rule is set through
 * static Physics functions and belongs to the current engine, so each test starts with all layers
 * colliding. The contact tests assign layers, set the rule, advance by kStep and read the moments
 * from ContactLog components. A change of the rule shows at the next step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "physics_scene.h"

namespace {

using namespace physics_test;
using engine::Collider;
using engine::Physics;

// Keeps the order of the colliders, so a comparison with a list of names also checks the order of
// the result.
std::vector<std::string> names(const std::vector<Collider*>& colliders) {
  std::vector<std::string> out;
  for (Collider* c : colliders) out.push_back(c->object().name());
  return out;
}

TEST(LayerCollision, EveryPairCollidesUntilToldAndTheRuleGoesBothWays) {
  {
    engine::Engine e;
    EXPECT_FALSE(Physics::getIgnoreLayerCollision(1, 2));
    Physics::ignoreLayerCollision(2, 1);
    // A layer can ignore itself; layer 1 still collides with itself and with 4, as checked below.
    Physics::ignoreLayerCollision(4, 4);
    EXPECT_TRUE(Physics::getIgnoreLayerCollision(1, 2));
    EXPECT_TRUE(Physics::getIgnoreLayerCollision(2, 1));
    EXPECT_TRUE(Physics::getIgnoreLayerCollision(4, 4));
    EXPECT_FALSE(Physics::getIgnoreLayerCollision(1, 1));
    EXPECT_FALSE(Physics::getIgnoreLayerCollision(1, 4));
    Physics::ignoreLayerCollision(-1, 32);  // out of range: left alone
    EXPECT_FALSE(Physics::getIgnoreLayerCollision(-1, 32));
    Physics::ignoreLayerCollision(1, 2, false);
    EXPECT_FALSE(Physics::getIgnoreLayerCollision(2, 1));
  }
  engine::Engine next;  // each world starts afresh
  EXPECT_FALSE(Physics::getIgnoreLayerCollision(4, 4));
}

struct LayerCase {
  const char* name;
  Kind a, b;
  int layerA, layerB;
  const char* expected;  // the first moment once the layers collide again
};

class IgnoredLayers : public testing::TestWithParam<LayerCase> {};

TEST_P(IgnoredLayers, FormNoPairsUntilReenabledButQueriesSeeThem) {
  const LayerCase& c = GetParam();
  engine::Engine e;
  engine::SceneObject* a = make(e, "A", c.a, {0, 0, 0});
  engine::SceneObject* b = make(e, "B", c.b, {0.5f, 0, 0});
  a->setLayer(c.layerA);
  b->setLayer(c.layerB);
  auto* aLog = a->addComponent<ContactLog>();
  auto* bLog = b->addComponent<ContactLog>();
  // Set before the first step, so the overlapping pair never starts and neither log may hold
  // anything.
  Physics::ignoreLayerCollision(c.layerA, c.layerB);
  e.advanceFrames(3, kStep);
  EXPECT_TRUE(aLog->moments.empty());
  EXPECT_TRUE(bLog->moments.empty());
  // The sphere lies where the two shapes overlap, between x = 0 and 0.5, so a query that obeyed
  // the rule would lose one of them.
  EXPECT_EQ(names(Physics::overlapSphere({0.25f, 0, 0}, 0.1f)),
            (std::vector<std::string>{"A", "B"}));
  // At x = 0.75 the ray passes beside A and can meet only B. This matters when both share a layer,
  // where the mask alone would let A through. The unsigned 1u keeps the shift valid for layer 31.
  auto hit = Physics::raycast({0.75f, 5, 0}, {0, -1, 0}, 10, 1u << c.layerB);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->object().name(), "B");

  Physics::ignoreLayerCollision(c.layerA, c.layerB, false);
  // One step is enough: the pair already overlaps and begins without either object moving.
  e.advanceFrame(kStep);
  ASSERT_FALSE(aLog->moments.empty());
  ASSERT_FALSE(bLog->moments.empty());
  EXPECT_EQ(aLog->moments.front(), std::string(c.expected) + ":B");
  EXPECT_EQ(bLog->moments.front(), std::string(c.expected) + ":A");
}

// The cases include both ends of the layer range, 0 and 31, a pair given in descending order, and
// a layer paired with itself.
INSTANTIATE_TEST_SUITE_P(All, IgnoredLayers,
                         testing::Values(LayerCase{"DynamicStatic", Kind::Dynamic, Kind::Static, 1,
                                                   2, "collisionBegin"},
                                         LayerCase{"DynamicDynamic", Kind::Dynamic, Kind::Dynamic,
                                                   2, 1, "collisionBegin"},
                                         LayerCase{"DynamicTriggerStatic", Kind::DynamicTrigger,
                                                   Kind::Static, 3, 5, "triggerBegin"},
                                         LayerCase{"KinematicStaticTrigger", Kind::Kinematic,
                                                   Kind::StaticTrigger, 0, 31, "triggerBegin"},
                                         LayerCase{"SameLayerTriggers", Kind::DynamicTrigger,
                                                   Kind::DynamicTrigger, 8, 8, "triggerBegin"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LayerCollision, OtherLayerPairsKeepColliding) {
  engine::Engine e;
  engine::SceneObject* a = make(e, "A", Kind::DynamicTrigger, {0, 0, 0});
  make(e, "B", Kind::Static, {0.5f, 0, 0})->setLayer(2);
  make(e, "C", Kind::Static, {-0.5f, 0, 0})->setLayer(3);
  a->setLayer(1);
  auto* log = a->addComponent<ContactLog>();
  Physics::ignoreLayerCollision(1, 2);
  Physics::ignoreLayerCollision(2, 3);
  e.advanceFrames(2, kStep);
  // A touches B on one side and C on the other, and only layers 1 and 2 ignore each other. The
  // rule for 2 and 3 must not affect the pair of 1 and 3, so C alone gives a Begin and then a
  // Continue.
  EXPECT_EQ(log->moments, (std::vector<std::string>{"triggerBegin:C", "triggerContinue:C"}));
}

TEST(LayerCollision, IgnoringLayersEndsAnOngoingContactAtTheNextStep) {
  engine::Engine e;
  engine::SceneObject* zone = make(e, "Zone", Kind::StaticTrigger, {0, 0, 0});
  engine::SceneObject* ship = make(e, "Ship", Kind::Dynamic, {0, 0, 0});
  zone->setLayer(3);
  ship->setLayer(4);
  auto* zoneLog = zone->addComponent<ContactLog>();
  auto* shipLog = ship->addComponent<ContactLog>();
  e.advanceFrames(2, kStep);
  // Names the layers in the opposite order to the objects above, as the rule has no direction.
  Physics::ignoreLayerCollision(4, 3);
  e.advanceFrames(3, kStep);
  for (ContactLog* log : {zoneLog, shipLog}) {
    EXPECT_EQ(log->count("triggerBegin"), 1);
    // The first two steps give Begin and Continue. The first step under the rule gives End to both
    // sides, since both colliders are still active, and the two after it add nothing.
    EXPECT_EQ(log->count("triggerContinue"), 1);
    EXPECT_EQ(log->count("triggerEnd"), 1);
  }
  EXPECT_EQ(zoneLog->moments.back(), "triggerEnd:Ship");
}

TEST(LayerCollision, DecidesPerPartOfABody) {
  engine::Engine e;
  ground(e)->setLayer(7);
  engine::SceneObject* ship = e.createObject("Ship");
  ship->transform().setPosition({0, 2, 0});
  body(ship);
  // Only the keel gets layer 6; the deck keeps its default layer. If the keel still collided, the
  // ship would rest at y = 1, and if the rule covered the whole body, it would fall through.
  box(e, "Keel", {0, 1.5f, 0}, {1, 1, 1}, &ship->transform())->setLayer(6);
  box(e, "Deck", {0, 2.5f, 0}, {1, 1, 1}, &ship->transform());
  Physics::ignoreLayerCollision(6, 7);
  e.advanceSeconds(2, kStep);
  // The keel sinks into the ground until the deck lands on it.
  EXPECT_NEAR(ship->transform().position().y, 0, 0.02f);
}

}  // namespace
