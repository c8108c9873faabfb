/*
 * Checks that callbacks registered on a collider through VeskTrigger and VeskCollision are run by
 * a relay component on that collider's object. The fixture moves a box in and out of a trigger
 * zone, one physics step per move, and each callback appends a line of text. A test registers
 * first, then moves, then compares the lines, so the order and number of calls are checked
 * together.
 */
#include "framework/relays/contact_relays.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

using engine::Vector3;
using Orvik::VeskCollision;
using Orvik::VeskTrigger;
using Orvik::ZentCollision;
using Orvik::ZentTrigger;

namespace {

using Lines = std::vector<std::string>;

// A static trigger at the origin and a kinematic box that code moves in and out.
class ContactRelays : public ::testing::Test {
 protected:
  // The box is placed at kAway before it gets its collider, so it starts 10 units from the zone
  // and not inside it. Being kinematic, it stays where moveBox puts it instead of falling.
  ContactRelays() {
    engine::physicsWorld(engine);
    zone = engine.createObject("zone")->addComponent<engine::SphereCollider>();
    zone->setIsTrigger(true);
    engine::SceneObject* mover = engine.createObject("mover");
    mover->transform().setPosition(kAway);
    mover->addComponent<engine::Rigidbody>()->setKinematic(true);
    box = mover->addComponent<engine::BoxCollider>();
  }
  // A new position alone reports nothing; the contact is found in the step that follows.
  void moveBox(Vector3 to) {
    box->transform().setPosition(to);
    engine.advanceFrame(0.02f);  // one physics step
  }
  // Copies the label into the callback, which runs long after this call has returned. The line
  // names the other collider's object, as in "enter:mover".
  ZentTrigger::Callback note(std::string label) {
    return [this, label](engine::Collider& other) {
      lines.push_back(label + ":" + other.object().name());
    };
  }
  static constexpr Vector3 kAway{10, 0, 0};

  Lines lines;  // outlives the engine and any moment its teardown sends
  engine::Engine engine;
  // Both components belong to objects made by the engine, so nothing here deletes them.
  engine::SphereCollider* zone = nullptr;
  engine::BoxCollider* box = nullptr;
};

TEST_F(ContactRelays, SecondEnterRegistrationReplacesTheFirst) {
  VeskTrigger::OnTriggerEnter(*zone, note("first"));
  VeskTrigger::OnTriggerEnter(*zone, note("second"));
  moveBox({0, 0, 0});
  EXPECT_EQ(lines, (Lines{"second:mover"}));
}

TEST_F(ContactRelays, EnterThenExitShareOneHiddenRelay) {
  VeskTrigger::OnTriggerEnter(*zone, note("enter"));
  VeskTrigger::OnTriggerExit(*zone, note("exit"));
  const auto relays = zone->object().getComponents<ZentTrigger>();
  ASSERT_EQ(relays.size(), 1u);
  EXPECT_TRUE(relays[0]->hideInInspector);
  // Setting enter and exit must leave the third moment of the shared relay empty.
  EXPECT_FALSE(relays[0]->stay);
  moveBox({0, 0, 0});
  moveBox(kAway);
  EXPECT_EQ(lines, (Lines{"enter:mover", "exit:mover"}));
}

TEST_F(ContactRelays, ARelayAlreadyOnTheObjectIsReusedAndHidden) {
  auto* placed = zone->object().addComponent<ZentTrigger>();
  VeskTrigger::OnTriggerStay(*zone, note("stay"));
  EXPECT_EQ(zone->object().getComponents<ZentTrigger>(), (std::vector<ZentTrigger*>{placed}));
  EXPECT_TRUE(placed->hideInInspector);
  moveBox({0, 0, 0});  // the step of the beginning reports no stay
  EXPECT_TRUE(lines.empty());
  // The box stays inside for two more steps, and each gives one stay line.
  engine.advanceFrames(2, 0.02f);
  EXPECT_EQ(lines, (Lines{"stay:mover", "stay:mover"}));
}

// The zone is disabled while the box is inside, so neither leaving nor coming back is reported. An
// exit line appears only for the move made after the zone is enabled again.
TEST_F(ContactRelays, UnsetMomentsPassAndADisabledColliderPauses) {
  VeskTrigger::OnTriggerExit(*zone, note("exit"));
  moveBox({0, 0, 0});  // enter and stay are not set
  zone->setEnabled(false);
  moveBox(kAway);
  moveBox({0, 0, 0});
  EXPECT_TRUE(lines.empty());
  zone->setEnabled(true);
  // Gives the enabled zone one step to meet the box again before the box leaves.
  engine.advanceFrame(0.02f);
  moveBox(kAway);
  EXPECT_EQ(lines, (Lines{"exit:mover"}));
}

// A ball falls on a static ground box whose top is at -1 + 0.5 = -0.5. The second enter callback
// replaces the first, and the three moments share one relay.
TEST_F(ContactRelays, CollisionRegistrarsForwardTheCollisionRecord) {
  engine::SceneObject* ground = engine.createObject("ground");
  ground->transform().setPosition({0, -1, 0});
  auto* groundBox = ground->addComponent<engine::BoxCollider>();
  groundBox->setSize({20, 1, 20});
  engine::SceneObject* ball = engine.createObject("ball");
  ball->transform().setPosition({0, 0.2f, 0});
  ball->addComponent<engine::Rigidbody>();
  ball->addComponent<engine::SphereCollider>();

  const auto record = [this](std::string label) {
    return [this, label](const engine::Collision& c) {
      // A record without an object gives "?" instead of a null dereference.
      lines.push_back(label + ":" + (c.object ? c.object->name() : "?"));
    };
  };
  VeskCollision::OnCollisionEnter(*groundBox, record("first"));
  VeskCollision::OnCollisionEnter(*groundBox, record("enter"));
  VeskCollision::OnCollisionStay(*groundBox, record("stay"));
  VeskCollision::OnCollisionExit(*groundBox, record("exit"));
  EXPECT_EQ(ground->getComponents<ZentCollision>().size(), 1u);
  // 30 steps of 0.02 s make 0.6 s, time for the ball to land and rest.
  engine.advanceFrames(30, 0.02f);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "enter:ball");
  EXPECT_EQ(lines[1], "stay:ball");
  ball->transform().setPosition({0, 50, 0});
  // Kinematic, the lifted ball no longer falls, so the contact ends and stays ended.
  ball->getComponent<engine::Rigidbody>()->setKinematic(true);
  engine.advanceFrame(0.02f);
  // The number of stay lines before this one depends on the landing step, so only the last line is
  // checked.
  EXPECT_EQ(lines.back(), "exit:ball");
}

}  // namespace
