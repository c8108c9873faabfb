/*
 * Checks which contact moments the physics world reports, to whom and how often, for solid
 * colliders and for triggers. Each test builds a small scene with the helpers from
 * physics_scene.h, attaches ContactLog components and advances the engine in fixed steps of kStep.
 * The logs then hold texts such as "triggerBegin:Wall", a moment and the partner's name, which the
 * tests count or compare in order. Many counts depend on the exact number of steps: an overlap
 * gives one Begin, then one Continue for each further step it lasts, then one End.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "physics_scene.h"

namespace {

using namespace physics_test;
using engine::Collider;
using engine::Rigidbody;

TEST(Collision, BeginsContinuesAndEndsOnceWithTheRecordFilledIn) {
  engine::Engine e;
  engine::SceneObject* g = ground(e);
  auto* groundLog = g->addComponent<ContactLog>();
  engine::SceneObject* b = box(e, "Box", {0, 1, 0});
  Rigidbody* rb = body(b);
  auto* boxLog = b->addComponent<ContactLog>();
  e.advanceSeconds(1, kStep);

  ASSERT_EQ(boxLog->count("collisionBegin"), 1);
  EXPECT_EQ(groundLog->count("collisionBegin"), 1);
  EXPECT_GT(boxLog->count("collisionContinue"), 10);
  const engine::Collision& hit = boxLog->collisions[0];
  // The record describes the partner: on the box's side it holds the ground's collider and object.
  // The ground has no body, so the rigidbody is null, while the ground's own record names the
  // box's body.
  EXPECT_EQ(hit.collider, g->getComponent<Collider>());
  EXPECT_EQ(hit.object, g);
  EXPECT_EQ(hit.rigidbody, nullptr);
  ASSERT_FALSE(hit.contacts.empty());
  EXPECT_NEAR(hit.contacts[0].normal.y, 1, 1e-3f);  // from the ground toward the box
  EXPECT_NEAR(hit.contacts[0].point.y, 0, 0.02f);
  // The velocity is the partner's minus the receiver's. The ground stands at 0 and the box falls
  // at -v, so the box reads +v.
  EXPECT_GT(hit.relativeVelocity.y, 3);  // the ground rushing up at the falling box
  EXPECT_EQ(groundLog->collisions[0].rigidbody, rb);
  EXPECT_NEAR(groundLog->collisions[0].contacts[0].normal.y, -1, 1e-3f);

  // Lifts the box clear of the ground and sends it upward, so that it can't land again within the
  // five steps and start a second contact.
  b->transform().setPosition({0, 5, 0});
  rb->setVelocity({0, 5, 0});
  e.advanceFrames(5, kStep);
  EXPECT_EQ(boxLog->count("collisionEnd"), 1);
  EXPECT_EQ(groundLog->count("collisionEnd"), 1);
  EXPECT_EQ(boxLog->moments.back(), "collisionEnd:Ground");
}

struct PairCase {
  const char* name;
  Kind a, b;
  const char* expected;  // moment both sides receive first, or "" for none
};

class PairRules : public testing::TestWithParam<PairCase> {};

TEST_P(PairRules, DecideWhichMomentsAPairReports) {
  const PairCase& c = GetParam();
  engine::Engine e;
  auto* aLog = make(e, "A", c.a, {0, 0, 0})->addComponent<ContactLog>();
  // Half a unit from A, so the two shapes overlap from the first step without having to move.
  auto* bLog = make(e, "B", c.b, {0.5f, 0, 0})->addComponent<ContactLog>();
  e.advanceFrames(3, kStep);
  std::string expected = c.expected;
  // For a pair that reports nothing both logs must stay empty, not merely lack a Begin.
  if (expected.empty()) {
    EXPECT_TRUE(aLog->moments.empty());
    EXPECT_TRUE(bLog->moments.empty());
    return;
  }
  ASSERT_FALSE(aLog->moments.empty());
  ASSERT_FALSE(bLog->moments.empty());
  EXPECT_EQ(aLog->moments.front(), expected + ":B");
  EXPECT_EQ(bLog->moments.front(), expected + ":A");
  // Three steps ran, yet there is one Begin, because an overlap that lasts reports Continue
  // afterwards.
  EXPECT_EQ(aLog->count(expected), 1);
}

// Two solids report a collision only if at least one is dynamic, so kinematic against static stays
// silent. Once either side is a trigger, a body on one side is enough, kinematic or dynamic; a
// static trigger against a static solid has none and reports nothing. Two triggers also report
// each other.
INSTANTIATE_TEST_SUITE_P(
    All, PairRules,
    testing::Values(
        PairCase{"DynamicStatic", Kind::Dynamic, Kind::Static, "collisionBegin"},
        PairCase{"DynamicKinematic", Kind::Dynamic, Kind::Kinematic, "collisionBegin"},
        PairCase{"KinematicStatic", Kind::Kinematic, Kind::Static, ""},
        PairCase{"KinematicKinematic", Kind::Kinematic, Kind::Kinematic, ""},
        PairCase{"StaticStaticTrigger", Kind::Static, Kind::StaticTrigger, ""},
        PairCase{"DynamicStaticTrigger", Kind::Dynamic, Kind::StaticTrigger, "triggerBegin"},
        PairCase{"KinematicStaticTrigger", Kind::Kinematic, Kind::StaticTrigger, "triggerBegin"},
        PairCase{"KinematicTriggerStatic", Kind::KinematicTrigger, Kind::Static, "triggerBegin"},
        PairCase{"KinematicTriggerKinematic", Kind::KinematicTrigger, Kind::Kinematic,
                 "triggerBegin"},
        PairCase{"DynamicTriggerStaticTrigger", Kind::DynamicTrigger, Kind::StaticTrigger,
                 "triggerBegin"},
        PairCase{"DynamicTriggerStatic", Kind::DynamicTrigger, Kind::Static, "triggerBegin"},
        PairCase{"DynamicTriggerDynamic", Kind::DynamicTrigger, Kind::Dynamic, "triggerBegin"},
        PairCase{"DynamicTriggerKinematic", Kind::DynamicTrigger, Kind::Kinematic, "triggerBegin"},
        PairCase{"DynamicTriggerDynamicTrigger", Kind::DynamicTrigger, Kind::DynamicTrigger,
                 "triggerBegin"},
        PairCase{"KinematicTriggerKinematicTrigger", Kind::KinematicTrigger, Kind::KinematicTrigger,
                 "triggerBegin"},
        PairCase{"KinematicTriggerStaticTrigger", Kind::KinematicTrigger, Kind::StaticTrigger,
                 "triggerBegin"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Trigger, BecomingKinematicKeepsTheOverlapButEndsACollision) {
  engine::Engine e;
  auto* zoneLog = make(e, "Zone", Kind::StaticTrigger, {0, 0, 0})->addComponent<ContactLog>();
  engine::SceneObject* wall = make(e, "Wall", Kind::Static, {0, 0, 0.9f});
  auto* wallLog = wall->addComponent<ContactLog>();
  engine::SceneObject* ship = make(e, "Ship", Kind::Dynamic, {0, 0, 0});
  e.advanceFrames(2, kStep);
  // From here the ship no longer counts as dynamic. Its overlap with the zone needs only a body
  // and goes on unbroken, while its contact with the static wall needs a dynamic side and gets its
  // End.
  ship->getComponent<Rigidbody>()->setKinematic(true);
  e.advanceFrames(3, kStep);
  EXPECT_EQ(zoneLog->count("triggerBegin"), 1);
  EXPECT_EQ(zoneLog->count("triggerEnd"), 0);
  EXPECT_EQ(wallLog->count("collisionBegin"), 1);
  EXPECT_EQ(wallLog->count("collisionEnd"), 1);
}

// An object none of whose components took a contact is passed by; one that
// gets a listener later (here a class with the moments from its base) is
// called again from the next contact on.
TEST(Trigger, AListenerAddedLaterGetsTheNextMoments) {
  struct Derived : ContactLog {};
  engine::Engine e;
  engine::SceneObject* zone = make(e, "Zone", Kind::StaticTrigger, {0, 0, 0});
  engine::SceneObject* ship = make(e, "Ship", Kind::Dynamic, {0, 0, 0});
  e.advanceFrames(3, kStep);
  // The overlap began during the three steps before this, when nobody listened. The Begin is not
  // made up for: the new logs receive just the two Continues of the next two steps, and the End
  // after the ship leaves.
  auto* zoneLog = zone->addComponent<Derived>();
  auto* shipLog = ship->addComponent<ContactLog>();
  e.advanceFrames(2, kStep);
  EXPECT_EQ(zoneLog->count("triggerContinue"), 2);
  EXPECT_EQ(shipLog->count("triggerContinue"), 2);
  ship->transform().setPosition({0, 10, 0});
  e.advanceFrames(2, kStep);
  EXPECT_EQ(zoneLog->count("triggerEnd"), 1);
  EXPECT_EQ(shipLog->count("triggerEnd"), 1);
}

TEST(Trigger, DisabledColliderStopsItsMomentsAndThePartnerGetsItsEnd) {
  engine::Engine e;
  engine::SceneObject* zone = make(e, "Zone", Kind::StaticTrigger, {0, 0, 0});
  auto* zoneLog = zone->addComponent<ContactLog>();
  engine::SceneObject* ship = make(e, "Ship", Kind::Dynamic, {0, 0, 0});
  auto* shipLog = ship->addComponent<ContactLog>();
  e.advanceFrames(3, kStep);
  // Three steps of overlap give one Begin and two Continues, the base for the counts below.
  ASSERT_EQ(shipLog->count("triggerContinue"), 2);

  zone->getComponent<Collider>()->setEnabled(false);
  e.advanceFrames(3, kStep);
  // The ship, whose collider is still on, gets one End. The zone gets nothing more, not even an
  // End, because its own collider was switched off.
  EXPECT_EQ(shipLog->count("triggerContinue"), 2);
  EXPECT_EQ(shipLog->count("triggerEnd"), 1);
  EXPECT_EQ(zoneLog->count("triggerEnd"), 0);
  EXPECT_EQ(zoneLog->count("triggerContinue"), 2);

  zone->getComponent<Collider>()->setEnabled(true);
  e.advanceFrame(kStep);
  // Switching the collider on again starts a new overlap, so both sides see a second Begin
  // although nothing moved.
  EXPECT_EQ(shipLog->count("triggerBegin"), 2);
  EXPECT_EQ(zoneLog->count("triggerBegin"), 2);
}

TEST(Trigger, DeactivatedObjectEndsItsOverlapsOnThePartnerSide) {
  engine::Engine e;
  auto* zoneLog = make(e, "Zone", Kind::StaticTrigger, {0, 0, 0})->addComponent<ContactLog>();
  engine::SceneObject* ship = make(e, "Ship", Kind::Dynamic, {0, 0, 0});
  auto* shipLog = ship->addComponent<ContactLog>();
  e.advanceFrames(2, kStep);
  ship->setActive(false);
  e.advanceFrames(2, kStep);
  // As with a disabled collider, the side that stays active gets the End and the deactivated side
  // gets none. Code that pairs Begin with End on an object that may be deactivated can't count on
  // the End.
  EXPECT_EQ(zoneLog->count("triggerEnd"), 1);
  EXPECT_EQ(shipLog->count("triggerEnd"), 0);
  ship->setActive(true);
  e.advanceFrame(kStep);
  EXPECT_EQ(zoneLog->count("triggerBegin"), 2);
}

TEST(Trigger, DestroyedObjectEndsItsOverlapsWithoutEndMoments) {
  engine::Engine e;
  auto* zoneLog = make(e, "Zone", Kind::StaticTrigger, {0, 0, 0})->addComponent<ContactLog>();
  engine::SceneObject* ship = make(e, "Ship", Kind::Dynamic, {0, 0, 0});
  e.advanceFrames(2, kStep);
  e.destroy(ship);  // at the end of the next frame, after its physics step
  e.advanceFrames(3, kStep);
  EXPECT_EQ(zoneLog->count("triggerBegin"), 1);
  // The first two steps give Begin and Continue. The queued ship still takes part in the third
  // step, which adds the second Continue, and is gone before the fourth. Unlike a deactivated
  // object, it leaves no End with its partner.
  EXPECT_EQ(zoneLog->count("triggerContinue"), 2);
  EXPECT_EQ(zoneLog->count("triggerEnd"), 0);
}

// Where a body's trigger sits decides how it is built (the body's own shape,
// or an object that follows the body); either way it passes through.
struct ShotCase {
  const char* name;
  bool onChild;
  Vector3 center;
};

class MovingTrigger : public testing::TestWithParam<ShotCase> {};

TEST_P(MovingTrigger, PassesThroughAWallReportingOneBeginAndOneEnd) {
  const ShotCase& c = GetParam();
  engine::Engine e;
  auto* wallLog = box(e, "Wall", {0, 0, 5}, {4, 4, 1})->addComponent<ContactLog>();
  engine::SceneObject* shot = e.createObject("Shot");
  Rigidbody* rb = body(shot, false);
  rb->setVelocity({0, 0, 20});
  engine::SceneObject* holder = shot;
  if (c.onChild) {
    // The child has the same name as its parent, so the expected texts hold whether a log names
    // the body's object or the child.
    holder = e.createObject("Shot", &shot->transform());
    holder->transform().setLocalPosition({0, 0.5f, 0});
  }
  auto* sphere = holder->addComponent<engine::SphereCollider>();
  sphere->setRadius(0.3f);
  sphere->setCenter(c.center);
  sphere->setIsTrigger(true);
  // The log sits on the body's object even when the sphere is on the child, so this also checks
  // that a child's trigger moments reach the body.
  auto* shotLog = shot->addComponent<ContactLog>();
  e.advanceFrames(50, kStep);

  // 50 steps of 0.02 seconds at speed 20 make 20 units, the distance without a wall; the trigger
  // is neither slowed nor pushed aside.
  EXPECT_NEAR(shot->transform().position().z, 20, 1e-3f);
  EXPECT_NEAR(rb->velocity().z, 20, 1e-4f);
  for (ContactLog* log : {wallLog, shotLog}) {
    EXPECT_EQ(log->count("triggerBegin"), 1);
    EXPECT_EQ(log->count("triggerEnd"), 1);
    // The shot moves 0.4 a step and the wall spans 4.5 to 5.5. With radius 0.3 the overlap lasts
    // while the centre is between 4.2 and 5.8, which several steps hit.
    EXPECT_GT(log->count("triggerContinue"), 0);
    EXPECT_TRUE(log->collisions.empty());
  }
  EXPECT_EQ(shotLog->moments.front(), "triggerBegin:Wall");
  EXPECT_EQ(wallLog->moments.back(), "triggerEnd:Shot");
}

INSTANTIATE_TEST_SUITE_P(All, MovingTrigger,
                         testing::Values(ShotCase{"OnItsBodyCentred", false, {}},
                                         ShotCase{"OnItsBodyOffCentre", false, {0, 0.5f, 0}},
                                         ShotCase{"OnAChild", true, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A shot crossing ten times its size in a step meets a thin wall that no
// step finds it overlapping: once, and not when it passes beside the wall, nor
// when its layers or the pair are ruled out.
struct FastShotCase {
  const char* name;
  bool onChild;      // the shot's sphere on a child object, following the body
  bool wallOnABody;  // the wall one part of a floating body's compound
  float beside;      // gap between the shot's path and the wall's edge; < 0 grazes it
  // None leaves the contact allowed, Layers ignores the layers of shot and wall, and Pair ignores
  // just their two colliders.
  enum { None, Layers, Pair } rule;
  int meetings;
};

class FastShot : public testing::TestWithParam<FastShotCase> {};

TEST_P(FastShot, MeetsAThinWallBetweenStepsOnce) {
  const FastShotCase& c = GetParam();
  engine::Engine e;
  engine::SceneObject* wall = nullptr;
  if (c.wallOnABody) {
    engine::SceneObject* raft = e.createObject("Raft");
    body(raft, false);
    // A second collider far above the shot's path. It makes the raft a compound, so the sweep has
    // to tell the wall from another part of the same body.
    box(e, "Mast", {0, 4, 4.5f}, {0.2f, 0.2f, 0.2f}, &raft->transform());
    wall = box(e, "Wall", {0, 0, 4.5f}, {2, 2, 0.1f}, &raft->transform());
  } else {
    wall = box(e, "Wall", {0, 0, 4.5f}, {2, 2, 0.1f});
  }
  wall->setLayer(9);
  auto* wallLog = wall->addComponent<ContactLog>();
  engine::SceneObject* shot = e.createObject("Shot");
  shot->setLayer(8);
  // The wall reaches to x = 1 and the sphere has radius 0.3, so at 1.3 they would just touch. A
  // beside of -0.02 puts the path at 1.28, which grazes the edge, and 0.02 puts it at 1.32, which
  // misses.
  shot->transform().setPosition({1 + 0.3f + c.beside, 0, 0});
  Rigidbody* rb = body(shot, false);
  rb->setVelocity({0, 0, 150});  // 3 units a step: before the wall at 3, past it at 6
  engine::SceneObject* holder = shot;
  if (c.onChild) holder = e.createObject("Shot", &shot->transform());
  auto* sphere = holder->addComponent<engine::SphereCollider>();
  sphere->setRadius(0.3f);
  sphere->setIsTrigger(true);
  auto* shotLog = holder->addComponent<ContactLog>();
  // The rules are set before the first step, since the meeting already happens in the second.
  if (c.rule == FastShotCase::Layers) engine::Physics::ignoreLayerCollision(8, 9);
  if (c.rule == FastShotCase::Pair)
    engine::Physics::ignoreCollision(sphere, wall->getComponent<Collider>());
  e.advanceFrames(10, kStep);

  EXPECT_NEAR(shot->transform().position().z, 30, 1e-3f);
  for (ContactLog* log : {wallLog, shotLog}) {
    EXPECT_EQ(log->count("triggerBegin"), c.meetings);
    EXPECT_EQ(log->count("triggerEnd"), c.meetings);
    // The centre is within reach of the wall only from 4.15 to 4.85, and the steps stop at 3 and
    // 6. The sweep therefore yields a Begin and an End with no Continue between them.
    EXPECT_EQ(log->count("triggerContinue"), 0);
    EXPECT_TRUE(log->collisions.empty());
  }
  if (c.meetings > 0) {
    EXPECT_EQ(shotLog->moments.front(), "triggerBegin:Wall");
  }
}

// The cases with a rule use the same path as "Through", 0.5 inside the edge, so their 0 meetings
// come from the rule and not from a miss.
INSTANTIATE_TEST_SUITE_P(
    All, FastShot,
    testing::Values(FastShotCase{"Through", false, false, -0.5f, FastShotCase::None, 1},
                    FastShotCase{"OnAChild", true, false, -0.5f, FastShotCase::None, 1},
                    FastShotCase{"ThroughAPartOfABody", false, true, -0.5f, FastShotCase::None, 1},
                    FastShotCase{"GrazingTheEdge", false, false, -0.02f, FastShotCase::None, 1},
                    FastShotCase{"PassingBeside", false, false, 0.02f, FastShotCase::None, 0},
                    FastShotCase{"PassingBesideAPart", false, true, 0.02f, FastShotCase::None, 0},
                    FastShotCase{"LayersIgnored", false, false, -0.5f, FastShotCase::Layers, 0},
                    FastShotCase{"LayersIgnoredForAPart", false, true, -0.5f, FastShotCase::Layers,
                                 0},
                    FastShotCase{"PairIgnored", false, false, -0.5f, FastShotCase::Pair, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Inside a long block a fast shot continues its overlap every step.
TEST(Trigger, FastShotThroughALongBlockContinuesEveryStepInside) {
  engine::Engine e;
  auto* blockLog = box(e, "Block", {0, 0, 15}, {2, 2, 20})->addComponent<ContactLog>();
  engine::SceneObject* shot = e.createObject("Shot");
  body(shot, false)->setVelocity({0, 0, 150});
  auto* sphere = shot->addComponent<engine::SphereCollider>();
  sphere->setRadius(0.3f);
  sphere->setIsTrigger(true);
  e.advanceFrames(15, kStep);
  // Met in the step that reaches 6, inside from there to 24, gone after 27.
  EXPECT_EQ(blockLog->count("triggerBegin"), 1);
  // Begin belongs to the step that reaches 6. The steps reaching 9, 12, 15, 18, 21, 24 and 27 give
  // the seven Continues; the last of them still starts inside the block, which ends at 25.
  EXPECT_EQ(blockLog->count("triggerContinue"), 7);
  EXPECT_EQ(blockLog->count("triggerEnd"), 1);
  EXPECT_EQ(blockLog->moments.front(), "triggerBegin:Shot");
  EXPECT_EQ(blockLog->moments.back(), "triggerEnd:Shot");
}

// A fast shot meets, where they stand, a body at rest since it was placed and
// a kinematic body moved just before the step: neither moves during the step,
// whatever pose it began an earlier one at.
TEST(Trigger, FastShotMeetsARestingAndAMovedKinematicBodyWhereTheyStand) {
  for (Kind kind : {Kind::Dynamic, Kind::Kinematic}) {
    SCOPED_TRACE(kind == Kind::Dynamic ? "resting" : "kinematic");
    engine::Engine e;
    engine::SceneObject* target = make(e, "Target", kind, {0, 0, 40});
    auto* targetLog = target->addComponent<ContactLog>();
    e.advanceFrames(3, kStep);
    target->transform().setPosition({0, 0, 4.5f});  // between the shot's steps at 3 and 6
    // The dynamic target gets four steps without a shot so that it is at rest. The kinematic one
    // goes straight from the move into the shot's first step.
    if (kind == Kind::Dynamic) e.advanceFrames(4, kStep);
    engine::SceneObject* shot = e.createObject("Shot");
    body(shot, false)->setVelocity({0, 0, 150});
    auto* sphere = shot->addComponent<engine::SphereCollider>();
    sphere->setRadius(0.3f);
    sphere->setIsTrigger(true);
    e.advanceFrames(5, kStep);
    // Compares the whole log, so an extra Continue or a meeting at the earlier place would fail as
    // well.
    EXPECT_EQ(targetLog->moments,
              (std::vector<std::string>{"triggerBegin:Shot", "triggerEnd:Shot"}));
  }
}

// Only spheres are swept: a fast box trigger that follows its body keeps the
// world in substeps, which find it in a wall that a whole step would skip
// (from 3.6 to 4.5, with the wall between 4.0 and 4.1).
TEST(Trigger, FastBoxTriggerOffItsBodyKeepsSubstepsAndMeetsAThinWall) {
  engine::Engine e;
  auto* wallLog = box(e, "Wall", {0, 0, 4.05f}, {2, 2, 0.1f})->addComponent<ContactLog>();
  engine::SceneObject* shot = e.createObject("Shot");
  body(shot, false)->setVelocity({0, 0, 45});
  auto* cube = shot->addComponent<engine::BoxCollider>();
  cube->setSize({0.4f, 0.4f, 0.4f});
  // Moving the box off the body's centre makes it a trigger that follows the body. At 45 units a
  // second it covers 0.9 a step. With a half size of 0.2 it reaches 3.8 from 3.6, and its rear is
  // at 4.3 from 4.5, so neither position touches the wall.
  cube->setCenter({0, 0.5f, 0});
  cube->setIsTrigger(true);
  e.advanceFrames(10, kStep);
  EXPECT_EQ(wallLog->count("triggerBegin"), 1);
  EXPECT_EQ(wallLog->count("triggerEnd"), 1);
}

TEST(Trigger, BodysOnlyTriggerTurnedSolidCollidesAndBackAgain) {
  engine::Engine e;
  auto* wallLog = box(e, "Wall", {0, 0, 0})->addComponent<ContactLog>();
  engine::SceneObject* ship = make(e, "Ship", Kind::DynamicTrigger, {0, 0, 0.5f});
  auto* collider = ship->getComponent<Collider>();
  auto* rb = ship->getComponent<Rigidbody>();
  e.advanceFrames(2, kStep);
  ASSERT_EQ(wallLog->moments,
            (std::vector<std::string>{"triggerBegin:Ship", "triggerContinue:Ship"}));

  collider->setIsTrigger(false);
  e.advanceFrame(kStep);
  // One step closes the overlap and opens the collision, so a listener sees both kinds of moment
  // for the same pair in that step.
  EXPECT_EQ(wallLog->count("triggerEnd"), 1);
  EXPECT_EQ(wallLog->count("collisionBegin"), 1);
  e.advanceFrames(20, kStep);
  EXPECT_GT(ship->transform().position().z, 0.99f);  // pushed out of the wall

  collider->setIsTrigger(true);
  // Puts the ship back inside the wall; the solid phase had pushed it out to about z = 1.
  ship->transform().setPosition({0, 0, 0.5f});
  rb->setVelocity({0, 0, -1});
  e.advanceFrame(kStep);
  EXPECT_EQ(wallLog->count("triggerBegin"), 2);
  EXPECT_EQ(wallLog->count("collisionEnd"), 1);

  // Switched off, the body flies on; switched on again, it meets the wall anew.
  collider->setEnabled(false);
  e.advanceFrames(2, kStep);
  EXPECT_EQ(wallLog->count("triggerEnd"), 2);
  // Three steps have passed since the ship was put at 0.5 with speed -1: one as a trigger and two
  // switched off. That gives 0.5 - 0.06 = 0.44, so the body kept moving without an active
  // collider.
  EXPECT_NEAR(ship->transform().position().z, 0.5f - 3 * kStep, 1e-4f);
  collider->setEnabled(true);
  e.advanceFrame(kStep);
  EXPECT_EQ(wallLog->count("triggerBegin"), 3);
  EXPECT_NEAR(rb->velocity().z, -1, 1e-4f);
}

TEST(Collision, ChildColliderMomentsReachTheBodyObjectToo) {
  engine::Engine e;
  ground(e);
  engine::SceneObject* ship = e.createObject("Ship");
  ship->transform().setPosition({0, 1, 0});
  body(ship);
  auto* shipLog = ship->addComponent<ContactLog>();
  // The position is in world space even with a parent, so the hull is centred on the ship. The
  // ship thus comes to rest at half the hull's height, 0.5.
  engine::SceneObject* hull = box(e, "Hull", {0, 1, 0}, {1, 1, 1}, &ship->transform());
  auto* hullLog = hull->addComponent<ContactLog>();
  box(e, "Mast", {0, 2, 0}, {0.2f, 1, 0.2f}, &ship->transform());
  e.advanceSeconds(1, kStep);
  EXPECT_EQ(hullLog->count("collisionBegin"), 1);
  // The body's object hears of the contact once, through the hull; the mast stays above the ground
  // and adds nothing.
  EXPECT_EQ(shipLog->count("collisionBegin"), 1);
  EXPECT_EQ(shipLog->moments.front(), "collisionBegin:Ground");
  EXPECT_NEAR(ship->transform().position().y, 0.5f, 0.01f);
}

TEST(Collision, IgnoredPairPassesThroughWithoutMoments) {
  engine::Engine e;
  engine::SceneObject* g = ground(e);
  auto* groundLog = g->addComponent<ContactLog>();
  engine::SceneObject* b = box(e, "Box", {0, 1, 0});
  body(b);
  engine::Physics::ignoreCollision(b->getComponent<Collider>(), g->getComponent<Collider>());
  e.advanceSeconds(1, kStep);
  // The box started at y = 1, so it fell through the ground instead of resting on it.
  EXPECT_LT(b->transform().position().y, -2);
  EXPECT_TRUE(groundLog->moments.empty());
  EXPECT_TRUE(engine::Physics::isCollisionIgnored(b->getComponent<Collider>(),
                                                  g->getComponent<Collider>()));
}

TEST(Collision, IgnoringOnePartOfABodyKeepsTheOthersColliding) {
  engine::Engine e;
  engine::SceneObject* g = ground(e);
  engine::SceneObject* ship = e.createObject("Ship");
  ship->transform().setPosition({0, 2, 0});
  body(ship);
  engine::SceneObject* keel = box(e, "Keel", {0, 1.5f, 0}, {1, 1, 1}, &ship->transform());
  box(e, "Deck", {0, 2.5f, 0}, {1, 1, 1}, &ship->transform());
  // The rule holds for these two colliders, not for the ship's body, so the deck still collides.
  // Its underside starts at 2.5 - 0.5 = 2, level with the ship's origin, which is why the ship
  // rests at y = 0.
  engine::Physics::ignoreCollision(keel->getComponent<Collider>(), g->getComponent<Collider>());
  e.advanceSeconds(2, kStep);
  // The keel sinks into the ground until the deck lands on it.
  EXPECT_NEAR(ship->transform().position().y, 0, 0.02f);
}

// Deactivates what it touches and destroys itself on the first contact.
class Wrecker : public engine::Component {
 public:
  int begins = 0;

 protected:
  void onCollisionBegin(const engine::Collision& c) override {
    ++begins;
    // Only partners with a body are switched off. A box that touches the ground gets a null
    // rigidbody and leaves the ground active.
    if (c.rigidbody) c.object->setActive(false);
    // Destruction waits until the end of the frame, so the object still exists while the rest of
    // this callback and the step run.
    engine().destroy(&object());
  }
};

TEST(Collision, CallbacksMayDeactivateAndDestroyObjects) {
  engine::Engine e;
  ground(e)->addComponent<Wrecker>();
  std::vector<engine::SceneObject*> boxes;
  for (int i = 0; i < 5; ++i) {
    // The boxes are 1.5 apart so that they don't touch each other, and they start at the same
    // height so that they land in the same step.
    boxes.push_back(box(e, "Box", {i * 1.5f, 0.6f, 0}));
    body(boxes.back());
    boxes.back()->addComponent<Wrecker>();
  }
  e.advanceSeconds(0.5, kStep);
  // The ground met the first box, switched it off and went; the others met
  // the ground in the same step and went too.
  EXPECT_EQ(e.find("Ground"), nullptr);
  // Only this pointer may still be read: the first box was switched off but not destroyed, while
  // the other four are gone.
  EXPECT_FALSE(boxes[0]->activeSelf());
  // Its own callback never ran, because the ground's came first and deactivated it. That also
  // spared it from destroying itself.
  EXPECT_EQ(boxes[0]->getComponent<Wrecker>()->begins, 0);
  // The first box still carries a Wrecker, but the search passes over inactive objects. It is also
  // the single object counted below.
  EXPECT_TRUE(e.findObjectsOfType<Wrecker>().empty());
  EXPECT_EQ(e.allObjects().size(), 1u);
}

}  // namespace
