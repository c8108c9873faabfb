/*
 * Runs rigid bodies through whole frames and checks where they end up and how fast they move. A
 * typical test builds a scene, changes a body through its component or its transform, advances the
 * engine and compares the result with a value worked out by hand. Others run the same motion by
 * two routes and demand identical floats, because the engine may step bodies in different ways but
 * must not let that show. Several tests also query the world after a move, since the pose of the
 * object and the place where queries find it have to agree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"
#include "physics_scene.h"

namespace {

using namespace physics_test;
using engine::ForceMode;
using engine::Quaternion;
using engine::Rigidbody;

constexpr float kTol = 1e-4f;

// Compares each component by itself. A tolerance of 0 demands equal values.
void expectNear(Vector3 a, Vector3 b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Rigidbody, FallingBoxRestsOnTheGroundWithoutSinking) {
  engine::Engine e;
  ground(e);
  engine::SceneObject* b = box(e, "Box", {0, 3, 0});
  body(b);
  // The box has 2.5 units to fall, which takes about 0.7 s. The rest of the 3 seconds lets it
  // settle, so both the height and the leftover speed can be checked.
  e.advanceSeconds(3, kStep);
  EXPECT_NEAR(b->transform().position().y, 0.5f, 0.01f);
  EXPECT_NEAR(b->getComponent<Rigidbody>()->velocity().magnitude(), 0, 0.05f);
}

struct ShapeCase {
  const char* name;
  // Adds the collider under test, and whatever scale it needs, to an object that is already placed
  // but has no body yet.
  std::function<void(engine::SceneObject*)> add;
  float restingHeight;  // of the object's origin on the ground
};

// The query tests use the names Shapes and ShapeCase as well. The unnamed namespaces keep the two
// sets apart.
class Shapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(Shapes, RestOnTheGroundAtTheirSize) {
  engine::Engine e;
  ground(e);
  engine::SceneObject* o = e.createObject("Body");
  o->transform().setPosition({0, 3, 0});
  GetParam().add(o);
  // Without frozen rotation an upright capsule could tip over and a lying one roll, and the height
  // would no longer tell the size of the shape.
  body(o)->setConstraints(engine::kFreezeRotation);
  e.advanceSeconds(3, kStep);
  EXPECT_NEAR(o->transform().position().y, GetParam().restingHeight, 0.01f);
}

// The colliders keep their default sizes, so these heights pin the defaults too: a sphere of
// radius 0.5, and a capsule 2 tall that rests at 1 upright and at 0.5 lying. The off-centre box
// has its bottom 0.5 above the object's origin, so the origin ends at -0.5. The scaled box is 3
// tall and rests at 1.5. The lambdas take auto, which is why calling addComponent needs the word
// template.
INSTANTIATE_TEST_SUITE_P(
    All, Shapes,
    testing::Values(
        ShapeCase{"Sphere", [](auto* o) { o->template addComponent<engine::SphereCollider>(); },
                  0.5f},
        ShapeCase{"UprightCapsule",
                  [](auto* o) { o->template addComponent<engine::CapsuleCollider>(); }, 1.0f},
        ShapeCase{"LyingCapsule",
                  [](auto* o) {
                    o->template addComponent<engine::CapsuleCollider>()->setDirection(
                        engine::CapsuleCollider::Direction::Z);
                  },
                  0.5f},
        ShapeCase{"OffCentreBox",
                  [](auto* o) {
                    o->template addComponent<engine::BoxCollider>()->setCenter({0, 1, 0});
                  },
                  -0.5f},
        ShapeCase{"ScaledBox",
                  [](auto* o) {
                    o->transform().setLocalScale({1, 3, 1});
                    o->template addComponent<engine::BoxCollider>();
                  },
                  1.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Rigidbody, FallsUnderGravityOnlyWhenAskedTo) {
  engine::Engine e;
  engine::SceneObject* falling = e.createObject("Falling");
  body(falling, true);
  engine::SceneObject* floating = e.createObject("Floating");
  floating->transform().setPosition({5, 0, 0});
  body(floating, false);
  e.advanceFrames(50, kStep);  // one second
  EXPECT_NEAR(falling->getComponent<Rigidbody>()->velocity().y, -9.81f, 1e-3f);
  // Putting gravity into the velocity first and then moving by it would reach -5.003 in 50 steps,
  // 0.098 away from the exact -4.905. The tolerance of 0.05 is tight enough to rule that out.
  EXPECT_NEAR(falling->transform().position().y, -0.5f * 9.81f, 0.05f);
  // No drift at all is accepted here.
  expectNear(floating->transform().position(), {5, 0, 0}, 0);
}

TEST(Rigidbody, KinematicBodyIgnoresGravityAndPushesDynamicOnes) {
  engine::Engine e;
  engine::SceneObject* pusher = box(e, "Pusher", {0, 0, 0});
  // Gravity is left on, so the unchanged height checked below shows that a kinematic body ignores
  // it.
  body(pusher)->setKinematic(true);
  engine::SceneObject* pushed = box(e, "Pushed", {1.2f, 0, 0});
  body(pushed, false);
  for (int i = 0; i < 25; ++i) {
    // Moves 0.04 a frame, or 2 units a second. The gap between the boxes is 0.2, so they meet
    // after about five moves. By the last frame the pusher's face is at 0.96 + 0.5 = 1.46, well
    // past the 0.7 where the other box's face began.
    pusher->transform().setPosition({i * 0.04f, 0, 0});
    e.advanceFrame(kStep);
  }
  EXPECT_FLOAT_EQ(pusher->transform().position().y, 0);
  EXPECT_GT(pushed->transform().position().x, 1.2f);
}

TEST(Rigidbody, WritingThePoseMovesTheBody) {
  engine::Engine e;
  engine::SceneObject* o = box(e, "Box", {0, 0, 0});
  Rigidbody* b = body(o, false);
  b->setVelocity({1, 0, 0});
  e.advanceFrame(kStep);
  // Writes the pose between two frames while the body is moving. The step must start from the
  // written pose and keep the velocity: one more frame at speed 1 adds 0.02 to x.
  o->transform().setPositionAndRotation({10, 2, 0}, Quaternion::euler(0, 90, 0));
  e.advanceFrame(kStep);
  expectNear(o->transform().position(), {10 + kStep, 2, 0}, kTol);
  EXPECT_NEAR(o->transform().eulerAngles().y, 90, 1e-3f);
  // Queries see the new pose too.
  EXPECT_EQ(engine::Physics::overlapSphere({10, 2, 0}, 0.1f).size(), 1u);
}

// A written pose moves the body's broadphase bounds too: the next step meets
// what stands there, and a query before any step finds it there.
TEST(Rigidbody, WrittenPoseIsMetThereByTheNextStepAndByQueries) {
  engine::Engine e;
  box(e, "Wall", {20, 0, 0});
  engine::SceneObject* o = box(e, "Box", {0, 0, 0});
  body(o, false);
  auto* log = o->addComponent<ContactLog>();
  e.advanceFrame(kStep);
  // The wall ends at x = 20.5 and the box now begins at 20.4, so they overlap by 0.1 without
  // having approached each other. Bounds left at the old place would miss the pair.
  o->transform().setPosition({20.9f, 0, 0});
  e.advanceFrame(kStep);
  EXPECT_EQ(log->count("collisionBegin"), 1);
  // Leaves the wall by another jump. The query comes before the step on purpose, and the end of
  // the contact is reported by the step after it.
  o->transform().setPosition({-20, 0, 0});
  EXPECT_EQ(engine::Physics::overlapSphere({-20, 0, 0}, 0.1f).size(), 1u);
  e.advanceFrame(kStep);
  EXPECT_EQ(log->count("collisionEnd"), 1);
}

struct ForceCase {
  const char* name;
  ForceMode mode;
  float expectedDeltaV;  // for a push of 4 on mass 2 over one 0.02 s step
};

class ForceModes : public testing::TestWithParam<ForceCase> {};

TEST_P(ForceModes, ChangeVelocityAsTheirModeSays) {
  engine::Engine e;
  engine::SceneObject* o = e.createObject("Body");
  Rigidbody* b = body(o, false);
  b->setMass(2);
  e.advanceFrame(kStep);
  // Added between frames and read after one full frame, since Force and Acceleration act over the
  // length of a step.
  b->addForce({4, 0, 0}, GetParam().mode);
  e.advanceFrame(kStep);
  EXPECT_NEAR(b->velocity().x, GetParam().expectedDeltaV, kTol);
}

// Force and Impulse are divided by the mass, Force and Acceleration multiplied by the step. The
// push of 4 on mass 2 gives 0.04, 0.08, 2 and 4, so mixing up two modes cannot pass.
INSTANTIATE_TEST_SUITE_P(
    All, ForceModes,
    testing::Values(ForceCase{"Force", ForceMode::Force, 4.0f / 2 * kStep},
                    ForceCase{"Acceleration", ForceMode::Acceleration, 4.0f * kStep},
                    ForceCase{"Impulse", ForceMode::Impulse, 4.0f / 2},
                    ForceCase{"VelocityChange", ForceMode::VelocityChange, 4.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Rigidbody, ExplosionPushesAwayFromTheLoweredCentreWithFalloff) {
  engine::Engine e;
  engine::SceneObject* near = e.createObject("Near");
  near->transform().setPosition({3, 0, 0});
  Rigidbody* b = body(near, false);
  engine::SceneObject* far = e.createObject("Far");
  far->transform().setPosition({0, 0, 11});
  Rigidbody* out = body(far, false);
  // No frame is advanced afterwards: an impulse must change the velocity at once.
  for (Rigidbody* r : {b, out}) r->addExplosionForce(10, {0, 0, 0}, 10, 2, ForceMode::Impulse);
  // The falloff uses the distance to the real centre, 3 of 10, which leaves 7. Measured from the
  // lowered centre the distance would be about 3.6 and the push about 6.4.
  float magnitude = 10 * (1 - 3.0f / 10);
  // The direction runs from the centre lowered by 2, {0, -2, 0}, to the body at {3, 0, 0}, which
  // gives the push its lift. The mass is left at its default, and the expected speed equals the
  // impulse, so that default is 1.
  Vector3 dir = Vector3(3, 2, 0).normalized();
  expectNear(b->velocity(), dir * magnitude, kTol);
  // At distance 11 the body is outside the radius of 10. It must get nothing, not a negative push
  // from 1 - 11/10.
  expectNear(out->velocity(), {0, 0, 0}, 0);
}

struct FreezeCase {
  const char* name;
  uint32_t flags;
  Vector3 push;        // velocity change
  Vector3 spin;        // angular velocity change
  Vector3 stillAxes;   // 1 where position must not change
  Vector3 stillSpins;  // 1 where angular velocity must stay 0
};

class Freezing : public testing::TestWithParam<FreezeCase> {};

TEST_P(Freezing, KeepsFrozenAxesStill) {
  const FreezeCase& c = GetParam();
  engine::Engine e;
  ground(e);
  engine::SceneObject* o = box(e, "Box", {0, 2, 0});
  Rigidbody* b = body(o);
  // The flags are set before the pushes, so these pushes already meet the constraints.
  b->setConstraints(c.flags);
  b->addForce(c.push, ForceMode::VelocityChange);
  b->addTorque(c.spin, ForceMode::VelocityChange);
  Vector3 start = o->transform().position();
  // Checks after every frame and not just at the end, so a body that leaves its axis and comes
  // back is caught too. The 60 frames cover 1.2 s, long enough for a box free to fall to drop 1.5
  // units and hit the ground, so contacts must respect the frozen axes as well.
  for (int i = 0; i < 60; ++i) {
    e.advanceFrame(kStep);
    Vector3 moved = o->transform().position() - start;
    for (int a = 0; a < 3; ++a) {
      if (c.stillAxes[a] > 0) {
        EXPECT_NEAR(moved[a], 0, 1e-5f) << "axis " << a;
      }
      if (c.stillSpins[a] > 0) {
        EXPECT_NEAR(b->angularVelocity()[a], 0, 1e-6f) << "axis " << a;
      }
    }
  }
}

// Each case pushes or spins along the frozen axes, since an axis nothing acts on would prove
// little. PositionY needs its upward push of 5 cancelled together with gravity. PitchAndRoll also
// spins about y, which stays free and is not checked.
INSTANTIATE_TEST_SUITE_P(
    All, Freezing,
    testing::Values(FreezeCase{"PositionY", engine::kFreezePositionY, {1, 5, 0}, {}, {0, 1, 0}, {}},
                    FreezeCase{"PositionXZ",
                               engine::kFreezePositionX | engine::kFreezePositionZ,
                               {3, 0, 3},
                               {},
                               {1, 0, 1},
                               {}},
                    FreezeCase{"PitchAndRoll",
                               engine::kFreezeRotationX | engine::kFreezeRotationZ,
                               {2, 0, 0},
                               {4, 3, 4},
                               {},
                               {1, 0, 1}},
                    FreezeCase{
                        "All", engine::kFreezeAll, {2, 2, 2}, {4, 4, 4}, {1, 1, 1}, {1, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Rigidbody, DragDecaysSpeedExponentially) {
  engine::Engine e;
  engine::SceneObject* o = e.createObject("Body");
  Rigidbody* b = body(o, false);
  b->setDrag(1);
  b->setVelocity({10, 0, 0});
  e.advanceFrames(50, kStep);
  // The exact decay gives 10/e, about 3.679. Multiplying by 1 - 0.02 each step would give about
  // 3.642, which the tolerance of 0.01 rejects.
  EXPECT_NEAR(b->velocity().x, 10 * std::exp(-1.0f), 0.01f);
}

TEST(Rigidbody, CopiedObjectGetsAnIndependentBodyWithTheSameSettings) {
  engine::Engine e;
  engine::SceneObject* original = box(e, "Box", {0, 0, 0});
  Rigidbody* b = body(original, false);
  b->setMass(3);
  b->setVelocity({1, 0, 0});
  engine::SceneObject* copy = e.copyObject(*original, {0, 5, 0}, Quaternion::identity());
  Rigidbody* cb = copy->getComponent<Rigidbody>();
  EXPECT_FLOAT_EQ(cb->mass(), 3);
  // Settings are copied but motion is not: the original moves at speed 1 while the copy starts at
  // rest.
  EXPECT_EQ(cb->velocity(), Vector3::zero());
  // Destroying the original must not take the copy's body with it. The copy stays at y = 5 over
  // all 20 frames, which shows that switched-off gravity was copied too.
  e.destroy(original);
  e.advanceFrames(10, kStep);
  cb->setVelocity({0, 0, 2});
  e.advanceFrames(10, kStep);
  expectNear(copy->transform().position(), {0, 5, 2 * 10 * kStep}, kTol);
}

// A body spinning about no principal axis wobbles: its spin axis wanders. One
// set spinning after resting must wobble as one spinning from the start does.
class Spin : public testing::TestWithParam<int> {};

TEST_P(Spin, AboutNoPrincipalAxisWanders) {
  engine::Engine e;
  // Three different sides give three different moments of inertia. In a cube they would be equal
  // and the spin axis would stay put.
  engine::SceneObject* brick = box(e, "Brick", {0, 0, 0}, {1, 2, 4});
  Rigidbody* rb = body(brick, false);
  // With no drag and no torque, a change in angular velocity can come from the wobble alone.
  rb->setAngularDrag(0);
  // The parameter is the number of frames spent at rest first. With 0 the spin is set before the
  // body has ever been stepped.
  e.advanceFrames(GetParam(), kStep);
  const Vector3 spin{2, 0.2f, 2};
  rb->setAngularVelocity(spin);
  e.advanceSeconds(1, kStep);
  EXPECT_GT((rb->angularVelocity() - spin).magnitude(), 0.2f);
}

INSTANTIATE_TEST_SUITE_P(RestingFrames, Spin, testing::Values(0, 5));

// A body left at rest is passed by the stepping; whatever moves it must
// bring it back: a push, a hit, a written pose, a part moved on it.
TEST(Rigidbody, BodyAtRestWakesToWhatMovesIt) {
  // act disturbs a resting body and expect checks it 15 frames later. Both are functions because
  // each way of waking needs its own calls and checks.
  struct Case {
    const char* name;
    std::function<void(engine::Engine&, engine::SceneObject& self, engine::SceneObject& part)> act;
    std::function<void(engine::SceneObject& self)> expect;
  };
  const Case cases[] = {
      {"push",
       [](engine::Engine&, engine::SceneObject& self, engine::SceneObject&) {
         // Speed 1 over 15 frames of 0.02 s gives the 0.3 checked below.
         self.getComponent<Rigidbody>()->addForce({1, 0, 0}, ForceMode::VelocityChange);
       },
       [](engine::SceneObject& self) { EXPECT_NEAR(self.transform().position().x, 0.3f, kTol); }},
      {"hit",
       [](engine::Engine& e, engine::SceneObject&, engine::SceneObject&) {
         // The bullet's front face is 2 units from the resting box and covers 0.4 a frame, so it
         // arrives after about 5 of the 15 frames.
         body(box(e, "Bullet", {-3, 0, 0}), false)->setVelocity({20, 0, 0});
       },
       [](engine::SceneObject& self) { EXPECT_GT(self.transform().position().x, 0.05f); }},
      {"written pose",
       [](engine::Engine&, engine::SceneObject& self, engine::SceneObject&) {
         self.transform().setPosition({0, 5, 0});
       },
       [](engine::SceneObject& self) {
         EXPECT_FLOAT_EQ(self.transform().position().y, 5);
         EXPECT_EQ(engine::Physics::overlapSphere({0, 5, 0}, 0.1f).size(), 1u);
       }},
      {"given a parent",
       [](engine::Engine& e, engine::SceneObject& self, engine::SceneObject&) {
         engine::SceneObject* mount = e.createObject("Mount");
         mount->transform().setPosition({0, 7, 0});
         // With false the local pose is kept, so the box at local zero jumps to the mount's height
         // of 7. Its own transform is not written: the change comes from above it and must still
         // reach the body.
         self.transform().setParent(&mount->transform(), false);
       },
       [](engine::SceneObject& self) {
         EXPECT_FLOAT_EQ(self.transform().position().y, 7);
         EXPECT_EQ(engine::Physics::overlapSphere({0, 7, 0}, 0.1f).size(), 1u);
         // The old place must be empty as well, or queries would find the box twice.
         EXPECT_EQ(engine::Physics::overlapSphere({0, 0, 0}, 0.1f).size(), 0u);
       }},
      {"given a parent, then none",
       [](engine::Engine& e, engine::SceneObject& self, engine::SceneObject&) {
         engine::SceneObject* mount = e.createObject("Mount");
         mount->transform().setPosition({0, 7, 0});
         self.transform().setParent(&mount->transform(), false);
         // Gives the body time to come to rest again at the mount, so that losing the parent has
         // to wake it a second time.
         e.advanceFrames(5, kStep);
         self.transform().setParent(nullptr, false);
       },
       [](engine::SceneObject& self) {
         EXPECT_FLOAT_EQ(self.transform().position().y, 0);
         EXPECT_EQ(engine::Physics::overlapSphere({0, 0, 0}, 0.1f).size(), 1u);
         EXPECT_EQ(engine::Physics::overlapSphere({0, 7, 0}, 0.1f).size(), 0u);
       }},
      {"moved part",
       [](engine::Engine&, engine::SceneObject&, engine::SceneObject& part) {
         // The body itself stays where it is and only its child moves. The body is at the origin
         // without rotation, so local z = 8 is also world z = 8.
         part.transform().setLocalPosition({0, 0, 8});
       },
       [](engine::SceneObject&) {
         EXPECT_EQ(engine::Physics::overlapSphere({0, 0, 8}, 0.1f).size(), 1u);
         EXPECT_EQ(engine::Physics::overlapSphere({0, 0, 3}, 0.1f).size(), 0u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Engine e;
    engine::SceneObject* self = box(e, "Resting", {0, 0, 0});
    body(self, false);
    engine::SceneObject* part = box(e, "Part", {0, 0, 3}, {1, 1, 1}, &self->transform());
    // These frames leave the body at rest before act touches it.
    e.advanceFrames(5, kStep);
    c.act(e, *self, *part);
    e.advanceFrames(15, kStep);
    c.expect(*self);
  }
}

// A body that touches nothing is stepped apart from the rest; it must move
// exactly as one whose only part (a lone trigger) touches nothing either.
TEST(Rigidbody, BodyWithoutCollidersMovesAsOneThatTouchesNothing) {
  auto run = [](bool trigger) {
    engine::Engine e;
    engine::SceneObject* o = e.createObject("Case");
    o->transform().setPosition({1, 2, 3});
    // A trigger takes part in the world but gives no collision response, so both runs should
    // follow the same path.
    if (trigger) o->addComponent<engine::SphereCollider>()->setIsTrigger(true);
    Rigidbody* b = body(o);
    b->setDrag(0.3f);
    b->setAngularDrag(0.2f);
    b->setVelocity({4, 6, -1});
    b->setAngularVelocity({2, -1, 0.5f});
    e.advanceFrames(10, kStep);
    // Pushes and turns the body in mid-flight, so the comparison also covers mass and inertia,
    // which the two ways of stepping must agree on.
    b->addForce({0, 0, 30}, ForceMode::Impulse);
    b->addTorque({1, 0, 0}, ForceMode::Impulse);
    e.advanceFrames(40, kStep);
    Vector3 p = o->transform().position();
    Quaternion q = o->transform().rotation();
    Vector3 v = b->velocity(), w = b->angularVelocity();
    return std::vector<float>{p.x, p.y, p.z, q.x, q.y, q.z, q.w, v.x, v.y, v.z, w.x, w.y, w.z};
  };
  // Compares 13 floats for exact equality. A formula that is merely equivalent, with its
  // operations in another order, can already break this.
  EXPECT_EQ(run(false), run(true));
}

// Such a body meets the world again once it gets a solid part, and leaves it
// when the part is switched off, keeping its motion either way.
TEST(Rigidbody, BodyGivenAColliderLaterMeetsTheWorld) {
  engine::Engine e;
  ground(e);
  engine::SceneObject* o = e.createObject("Case");
  o->transform().setPosition({0, 3, 0});
  Rigidbody* b = body(o);
  e.advanceFrames(10, kStep);
  const float fallen = o->transform().position().y;
  EXPECT_LT(fallen, 3);
  // After 0.2 s of free fall the speed is about 1.96, so the collider is added to a body that is
  // already moving.
  EXPECT_LT(b->velocity().y, -1);
  auto* part = o->addComponent<engine::BoxCollider>();
  e.advanceSeconds(3, kStep);
  EXPECT_NEAR(o->transform().position().y, 0.5f, 0.01f);
  EXPECT_EQ(engine::Physics::overlapSphere({0, 0.5f, 0}, 0.1f).size(), 1u);
  part->setEnabled(false);
  e.advanceFrames(25, kStep);
  // Half a second of free fall from 0.5 covers about 1.2 units and ends near -0.7, inside the
  // slab, with a speed near 4.9. Still being held by the ground would fail both checks.
  EXPECT_LT(o->transform().position().y, -0.5f);
  EXPECT_LT(b->velocity().y, -4);
}

TEST(Rigidbody, SameSceneGivesTheSameTrackEveryRun) {
  // Builds its own engine each time, so state that survives from the first run would show up as a
  // difference in the second.
  auto run = [] {
    engine::Engine e;
    ground(e);
    std::vector<engine::SceneObject*> boxes;
    for (int i = 0; i < 6; ++i) {
      // The boxes are 1.1 apart in height, each shifted sideways, so they tumble onto one another.
      // Small differences in the order of contacts would grow into different tracks.
      boxes.push_back(box(e, "Box", {i * 0.3f, 1.0f + i * 1.1f, i * 0.2f}));
      body(boxes.back())->setAngularVelocity({0.3f * i, 0.1f, 0});
    }
    e.advanceFrames(120, kStep);
    std::vector<float> out;
    for (auto* b : boxes) {
      Vector3 p = b->transform().position();
      out.insert(out.end(), {p.x, p.y, p.z});
    }
    return out;
  };
  EXPECT_EQ(run(), run());
}

// A body placed anew by its transform between steps, only moved or turned
// too, spins under a torque exactly as one set there from the start: its
// world inertia follows the pose it was given.
struct PlacedCase {
  const char* name;
  Quaternion turn;  // applied with the move
};

class Placed : public testing::TestWithParam<PlacedCase> {};

TEST_P(Placed, SpinsAsABodySetThereFromTheStart) {
  const Quaternion first = Quaternion::euler(20, 35, 10);
  // The turn is applied after the first rotation, about world axes. With the identity the
  // orientation stays as it was and the position alone is new.
  const Quaternion then = GetParam().turn * first;
  const Vector3 there{7, 1, -3};
  auto run = [&](bool placedLater) {
    engine::Engine e;
    engine::SceneObject* o = box(e, "Hull", placedLater ? Vector3{} : there, {1, 2, 6});
    // One run starts in another pose and is moved after the first frame, the other starts in the
    // final pose. Both then have the same frames and the same torque ahead of them.
    o->transform().setRotation(placedLater ? first : then);
    Rigidbody* b = body(o, false);
    e.advanceFrame(kStep);
    if (placedLater) o->transform().setPositionAndRotation(there, then);
    e.advanceFrame(kStep);
    // The sides 1, 2 and 6 make the inertia depend strongly on orientation, so a value left over
    // from the old pose would turn the body differently.
    b->addTorque({3, -2, 5}, ForceMode::Impulse);
    e.advanceFrames(20, kStep);
    Vector3 p = o->transform().position();
    Quaternion q = o->transform().rotation();
    Vector3 w = b->angularVelocity();
    return std::vector<float>{p.x, p.y, p.z, q.x, q.y, q.z, q.w, w.x, w.y, w.z};
  };
  EXPECT_EQ(run(true), run(false));
}

INSTANTIATE_TEST_SUITE_P(All, Placed,
                         testing::Values(PlacedCase{"MovedOnly", Quaternion::identity()},
                                         PlacedCase{"MovedAndTurned",
                                                    Quaternion::angleAxis(40, {0, 1, 0})}),
                         [](const auto& info) { return std::string(info.param.name); });

// A fast sphere switched between trigger and solid is stepped as what it
// has become: made solid it lands on the ground, made a trigger it passes
// through it (a shot is swept, not paired by the simulation).
struct SwitchedCase {
  const char* name;
  bool triggerAtFirst;
  bool lands;
};

class Switched : public testing::TestWithParam<SwitchedCase> {};

TEST_P(Switched, SphereIsSteppedAsWhatItBecame) {
  engine::Engine e;
  ground(e);
  engine::SceneObject* o = e.createObject("Ball");
  o->transform().setPosition({0, 4, 0});
  auto* sphere = o->addComponent<engine::SphereCollider>();
  sphere->setIsTrigger(GetParam().triggerAtFirst);
  Rigidbody* b = body(o);
  b->setVelocity({0, -20, 0});
  // One frame runs in the first role, so the switch meets a body already being stepped that way.
  // At speed 20 the ball falls about 0.4 and is still well above the ground.
  e.advanceFrame(kStep);
  sphere->setIsTrigger(!GetParam().triggerAtFirst);
  e.advanceSeconds(2, kStep);
  if (GetParam().lands) {
    EXPECT_NEAR(o->transform().position().y, 0.5f, 0.01f);
  } else {
    // The slab reaches down to y = -1, so below -5 the ball has gone right through it.
    EXPECT_LT(o->transform().position().y, -5);
  }
}

// The second role decides the outcome, which is why lands equals triggerAtFirst: a ball that
// begins as a trigger ends solid.
INSTANTIATE_TEST_SUITE_P(All, Switched,
                         testing::Values(SwitchedCase{"ShotMadeSolid", true, true},
                                         SwitchedCase{"SolidMadeAShot", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
