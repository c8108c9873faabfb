/*
 * Exercises a checkpoint course, in which a copied trigger moves from point to point as the
 * player's ship touches it and the level-complete panel appears about two seconds after the last
 * one. The fixture builds the controller, the template trigger, three points and a ship in code,
 * runs a frame and then calls Initialize. Tests teleport bodies onto a point, step frames of one
 * physics step each, and read the index, the trigger's position and the panel.
 */
#include "gameflow/checkpoint_objective.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "gameflow/game_controller.h"
#include "hud/hud_fixture.h"

using engine::Vector3;
using hud_test::kStep;

namespace {

class CheckPointsTest : public hud_test::HudScene {
 protected:
  CheckPointsTest() {
    engine::physicsWorld(engine);
    completePanel = engine.createObject("LevelCompletePanel");
    completePanel->setActive(false);
    game = engine.createObject("Game")->addComponent<GameController>();
    game->levelCompletePanel = completePanel.get();

    engine::SceneObject* templ = engine.createObject("Checker");
    auto* trigger = templ->addComponent<engine::BoxCollider>();
    trigger->setSize({4, 4, 4});
    trigger->setIsTrigger(true);
    templ->setActive(false);
    // Keeps hold of the template, because Initialize replaces objective->Checker with a copy and
    // the tests compare the two.
    checker = trigger;

    objective = engine.createObject("Level")->addComponent<CheckPoints>();
    objective->Checker = trigger;
    for (Vector3 at : {Vector3{0, 0, 50}, Vector3{50, 0, 50}, Vector3{100, 0, 0}}) {
      engine::SceneObject* point = engine.createObject("CheckPoint");
      point->transform().setPosition(at);
      point->transform().setEulerAngles({0, 30, 0});
      objective->checkPoints.push_back(&point->transform());
    }
    // Starts 100 units short of the first checkpoint, well outside the 4-unit trigger, so setup
    // passes nothing.
    ship = body("Ship", "Player", {0, 0, -50});
    frames(1, kStep);
    objective->Initialize();
  }

  engine::SceneObject* body(const char* name, const char* tag, Vector3 at) {
    engine::SceneObject* o = engine.createObject(name);
    o->setTag(tag);
    o->transform().setPosition(at);
    // A kinematic body is not moved by gravity or contacts, so it stays exactly where a test puts
    // it.
    o->addComponent<engine::Rigidbody>()->setKinematic(true);
    o->addComponent<engine::BoxCollider>();
    return o;
  }
  // Puts `o` on checkpoint `index` for a few physics steps.
  void visit(engine::SceneObject* o, int index) {
    o->transform().setPosition(objective->checkPoints[index]->position());
    frames(3, kStep);
  }
  Vector3 triggerAt() const { return objective->Checker->transform().position(); }
  bool completed() const { return completePanel->activeSelf(); }

  engine::LogCapture log;  // the controller has no levels of its own here
  engine::Ref<engine::SceneObject> completePanel, ship;
  engine::Ref<GameController> game;
  engine::Ref<engine::Collider> checker;
  engine::Ref<CheckPoints> objective;
};

TEST_F(CheckPointsTest, InitializeArmsACopyOfTheTriggerOnTheFirstCheckpoint) {
  ASSERT_TRUE(objective->Checker);
  // The template must stay unused: what is armed is a different collider, switched on although the
  // template's object is inactive.
  EXPECT_NE(objective->Checker.get(), checker.get());
  EXPECT_TRUE(objective->Checker->isActiveAndEnabled());
  EXPECT_EQ(triggerAt(), (Vector3{0, 0, 50}));
  EXPECT_NEAR(objective->Checker->transform().eulerAngles().y, 30, 1e-3);
  EXPECT_EQ(objective->LastCheckPoint(), 3);
}

TEST_F(CheckPointsTest, PassingAllThreeInOrderCompletesTwoSecondsAfterTheLast) {
  visit(ship.get(), 0);
  EXPECT_EQ(objective->currentCheckPointIndex(), 1);
  EXPECT_EQ(triggerAt(), (Vector3{50, 0, 50}));
  EXPECT_TRUE(objective->Checker->enabled());
  visit(ship.get(), 1);
  visit(ship.get(), 2);
  EXPECT_EQ(objective->currentCheckPointIndex(), 3);
  // With the course done the trigger is switched off, so no further pass can be counted.
  EXPECT_FALSE(objective->Checker->enabled());

  // The last visit already took 3 x 0.02 = 0.06 s, so this checks at 1.86 s and the next wait at
  // 2.16 s, either side of the two seconds.
  seconds(1.8, kStep);
  EXPECT_FALSE(completed());
  seconds(0.3, kStep);
  EXPECT_TRUE(completed());
}

TEST_F(CheckPointsTest, OnlyThePlayerCounts) {
  // Both bodies are built like the ship, with another tag, so the tag is what keeps them from
  // counting.
  engine::SceneObject* enemy = body("Enemy", "Enemy", {0, 0, -80});
  engine::SceneObject* shot = body("Shot", "Untagged", {0, 0, -90});
  visit(enemy, 0);
  visit(shot, 0);
  EXPECT_EQ(objective->currentCheckPointIndex(), 0);
  EXPECT_EQ(triggerAt(), (Vector3{0, 0, 50}));
}

TEST_F(CheckPointsTest, ShipTouchingWithTwoCollidersPassesOnce) {
  // The second box is shifted by half a unit and overlaps the trigger too, so one visit brings two
  // contacts. Counting both would give index 2.
  ship->addComponent<engine::BoxCollider>()->setCenter({0, 0, 0.5f});
  visit(ship.get(), 0);
  EXPECT_EQ(objective->currentCheckPointIndex(), 1);
}

TEST_F(CheckPointsTest, CompletionIsLostWithTheObjectivesObject) {
  for (int i = 0; i < 3; ++i) visit(ship.get(), i);
  // All three points are passed but the two-second wait is still running; switching the object off
  // must cancel it, and 3 s is long enough to show that.
  objective->object().setActive(false);
  seconds(3, kStep);
  EXPECT_FALSE(completed());
}

}  // namespace
