/*
 * Steers a ShipController through fixed frames of 0.02 s and compares its throttle memory,
 * velocity, heading and engine pitch with values worked out by hand. ShipScene owns the engine and
 * the ship; a test sets the throttle with VerticalValue and the rudder through the "Horizontal"
 * axis, then advances frames. The axis is read after a frame's physics step, so steering acts one
 * frame late, while a throttle set before a frame counts in that frame. Model repeats the motion
 * formulas for the scripted course.
 */
#include "combat/ship_controller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/contact.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/math/scalar.h"
#include "engine/physics/collider.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

constexpr float kDt = 0.02f;  // one physics step per frame

struct ShipScene {
  // Must stay first: the ship is created in this engine and the transform reference is taken from
  // the ship, in the order the members are declared.
  engine::Engine e;
  ShipController* ship = createShip(e);
  engine::Transform& t = ship->transform();

  ShipScene() { e.advanceFrame(kDt); }  // first frame: the body is looked up
  float speed() const { return ship->body()->velocity().magnitude(); }
  float yaw() const { return t.eulerAngles().y; }
  void steer(float axis) { engine::input(e).setAxis("Horizontal", axis); }
  // Rounded, not cut off, because a quotient such as 1.02 / 0.02 may fall just below 51 in floats
  // and would lose a step.
  void run(float seconds) { e.advanceFrames(static_cast<int>(std::lround(seconds / kDt)), kDt); }
};

class ThrottleHeld : public testing::TestWithParam<float> {};

TEST_P(ThrottleHeld, ApproachesTheSpeedJustShortOfTheThrottle) {
  ShipScene s;
  s.ship->VerticalValue(GetParam());
  s.run(12);
  // Each step sets the memory to the throttle and then takes 0.25 * 0.02 = 0.005 off, leaving
  // 0.995; a final speed of 100 thus gives 99.5. The 600 steps of 12 s close the gap by 2% each,
  // far inside the tolerance.
  float expected = (1 - 0.25f * kDt) * s.ship->m_FinalSpeed;
  Vector3 v = s.ship->body()->velocity();
  // The dot product carries the sign for going astern; with the magnitude equal to it in size
  // there is no sideways speed.
  EXPECT_NEAR(Vector3::dot(v, s.t.forward()), GetParam() * expected, 1e-2f);
  EXPECT_NEAR(v.magnitude(), expected, 1e-2f);
  EXPECT_FLOAT_EQ(s.ship->throttleMemory(), GetParam() * (1 - 0.25f * kDt));
}

INSTANTIATE_TEST_SUITE_P(AheadAndAstern, ThrottleHeld, testing::Values(1.0f, -1.0f));

TEST(ShipController, ReleasedThrottleCoastsForFourSecondsAndStillSteers) {
  ShipScene s;
  s.ship->VerticalValue(1);
  s.run(10);
  s.ship->VerticalValue(0);
  s.run(2);
  // 100 steps without throttle take 0.5 off the 0.995, leaving 0.495.
  EXPECT_NEAR(s.ship->throttleMemory(), 0.995f - 100 * 0.005f, 1e-4f);
  float coasting = s.speed();
  EXPECT_GT(coasting, 50);  // the velocity lags the throttle memory
  s.steer(1);
  s.run(1);
  EXPECT_GT(s.yaw(), 10);
  s.steer(0);
  // After the steered second 0.245 is left; these 51 steps can take off 0.255, so the memory
  // reaches exactly 0 and stays there.
  s.run(1.02f);
  EXPECT_EQ(s.ship->throttleMemory(), 0);
  EXPECT_GT(s.speed(), 1);
  s.run(10);
  EXPECT_LT(s.speed(), 0.01f);
}

TEST(ShipController, SteeringAtRestTurnsNothing) {
  ShipScene s;
  s.steer(1);
  // The share of the rudder applied in a step grows with speed, so at speed 0 it is 0 and the
  // rotation stays exactly as it was.
  s.run(1);
  EXPECT_EQ(s.t.rotation(), Quaternion::identity());
}

TEST(ShipController, AtHighSpeedTurnsTheFullInputEveryStep) {
  ShipScene s;
  s.ship->VerticalValue(1);
  s.run(5);
  s.steer(-1);
  s.e.advanceFrame(kDt);  // the axis is read after the frame's physics step
  float before = s.yaw();
  s.e.advanceFrame(kDt);
  // Near 99 units per second the share, 0.02 * speed, is about 2 and is clamped to 1, so the step
  // turns by the whole input of one degree. The difference is taken as an angle because yaw may
  // wrap from 0 to 359.
  EXPECT_NEAR(engine::math::deltaAngle(before, s.yaw()), -1, 1e-3f);
}

TEST(ShipController, StopFreezesTheBodyAndReleasingStartsFromNoThrottle) {
  ShipScene s;
  s.ship->VerticalValue(1);
  s.run(5);
  s.ship->VerticalValue(0);
  s.run(0.5f);
  // Makes sure there is throttle left to clear, about 0.87 here, so the 0 after Stop is Stop's
  // doing.
  ASSERT_GT(s.ship->throttleMemory(), 0.8f);
  s.ship->Stop(true);
  EXPECT_EQ(s.ship->throttleMemory(), 0);
  Vector3 stoppedAt = s.t.position();
  s.run(1);
  EXPECT_TRUE(s.ship->body()->isKinematic());
  EXPECT_EQ(s.t.position(), stoppedAt);

  s.ship->Stop(false);
  EXPECT_FALSE(s.ship->body()->isKinematic());
  s.run(1);
  EXPECT_EQ(s.ship->throttleMemory(), 0);
  EXPECT_LT(s.speed(), 1e-3f);
  EXPECT_EQ(s.t.position(), stoppedAt);
}

TEST(ShipController, ZeroInputKeepsTheThrottleMemoryAndAnyOtherOverwritesIt) {
  ShipScene s;
  s.ship->VerticalValue(1);
  s.run(0.2f);
  s.ship->VerticalValue(0);
  s.e.advanceFrame(kDt);
  // Ten steps at full throttle leave 0.995, and the one at zero input takes off another 0.005. The
  // next input, 0.1, replaces that 0.99 at once although it is smaller.
  EXPECT_NEAR(s.ship->throttleMemory(), 1 - 2 * 0.005f, 1e-6f);
  s.ship->VerticalValue(0.1f);
  s.e.advanceFrame(kDt);
  EXPECT_NEAR(s.ship->throttleMemory(), 0.1f - 0.005f, 1e-6f);
}

struct PitchCase {
  float throttle;
  // The pitch the sound settles at if the throttle is held.
  float target;
};

class EnginePitch : public testing::TestWithParam<PitchCase> {};

TEST_P(EnginePitch, FollowsTheRawThrottle) {
  ShipScene s;
  auto* sound = s.ship->object().addComponent<engine::AudioSource>();
  s.ship->setEngineSound(sound);
  s.ship->VerticalValue(GetParam().throttle);
  s.e.advanceFrame(kDt);
  // Each step covers 1% of the way from the current pitch, which starts at 1: for a target of 1.2
  // the first frame gives 1.002. The 2000 steps below close the rest.
  EXPECT_NEAR(sound->pitch, 1 + (GetParam().target - 1) * kDt * 0.5f, 1e-6f);
  s.run(40);
  EXPECT_NEAR(sound->pitch, GetParam().target, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Defaults, EnginePitch,
                         testing::Values(PitchCase{1, 1.2f}, PitchCase{-1, 0.84f},
                                         PitchCase{0, 0.4f}, PitchCase{0.5f, 0.6f},
                                         PitchCase{-0.3f, 0.4f}));

TEST(ShipController, SoundOffLeavesThePitchAlone) {
  ShipScene s;
  auto* sound = s.ship->object().addComponent<engine::AudioSource>();
  s.ship->setEngineSound(sound, false);
  s.ship->VerticalValue(1);
  s.run(1);
  EXPECT_EQ(sound->pitch, 1);
}

TEST(ShipController, LerpClampsOutsideTheUnitRange) {
  EXPECT_EQ(ShipController::Lerp(2, 6, -0.5f), 2);
  EXPECT_EQ(ShipController::Lerp(2, 6, 1.5f), 6);
  EXPECT_EQ(ShipController::Lerp(2, 6, 0.25f), 3);
}

// The motion step worked by hand: what the ship must do under a script.
struct Model {
  float finalSpeed = 100;
  Vector3 position;
  Quaternion rotation;
  Vector3 velocity;
  float accel = 0;

  // The order of the lines matters: the wanted velocity uses the rotation from before this step,
  // and the position uses the velocity just computed. From rest at full throttle, accel becomes
  // 0.995, the wanted speed 99.5, the velocity 1.99 and the move about 0.04.
  void step(float throttle, float steer) {
    if (throttle != 0) accel = throttle;
    accel = engine::math::moveTowards(accel, 0, kDt * 0.25f);
    Vector3 wanted = (rotation * Vector3::forward() * accel) * finalSpeed;
    velocity = Vector3::lerp(velocity, wanted, kDt);
    // The part of the rudder angle turned in this step: 0.5 at a speed of 25, and the full angle
    // from 50 up.
    float t = kDt * velocity.magnitude() * finalSpeed / 100;
    rotation = Quaternion::lerp(rotation, rotation * Quaternion::angleAxis(steer, {0, 1, 0}), t);
    position += velocity * kDt;
  }
};

TEST(ShipController, ScriptedCourseFollowsTheFormulas) {
  ShipScene s;
  Model m;
  struct Leg {
    float seconds, throttle, steer;
  };
  float latched = 0;  // the steering value read by the previous frame
  for (Leg leg : {Leg{2, 1, 0}, Leg{1.5f, 1, 1}, Leg{3, 0, 0}}) {
    s.ship->VerticalValue(leg.throttle);
    s.steer(leg.steer);
    for (int i = 0; i < static_cast<int>(std::lround(leg.seconds / kDt)); ++i) {
      // Stepped with the rudder from the frame before and updated afterwards, which matches the
      // ship's one-frame delay; swapping these two lines would make the model turn a step early.
      m.step(leg.throttle, latched);
      latched = leg.steer;
      s.e.advanceFrame(kDt);
    }
    Vector3 p = s.t.position();
    EXPECT_NEAR(p.x, m.position.x, 0.05f) << "after the leg of " << leg.seconds << " s";
    EXPECT_NEAR(p.z, m.position.z, 0.05f);
    EXPECT_FLOAT_EQ(p.y, 0);
    EXPECT_NEAR(s.yaw(), m.rotation.eulerAngles().y, 0.01f);
  }
  // Guards the comparison itself, since two courses that never turned would also agree.
  EXPECT_GT(m.rotation.eulerAngles().y, 70);  // the turn leg really turned
}

// Put on both the wall and the ship, to show that each side is told of the collision once.
class ContactCount : public engine::Component {
 public:
  int begins = 0, ends = 0;

 protected:
  void onCollisionBegin(const engine::Collision&) override { ++begins; }
  void onCollisionEnd(const engine::Collision&) override { ++ends; }
};

TEST(ShipController, RammingAStaticBoxBeginsAndEndsOneCollision) {
  ShipScene s;
  engine::SceneObject* wall = s.e.createObject("Wall");
  wall->transform().setPosition({0, 0, 30});
  wall->addComponent<engine::BoxCollider>()->setSize({20, 4, 2});
  auto* wallLog = wall->addComponent<ContactCount>();
  auto* shipLog = s.ship->object().addComponent<ContactCount>();
  s.ship->VerticalValue(1);
  s.run(2.5f);
  // The wall's near face is at 30 - 1 = 29, and the ship's centre stops 5 behind its bow, at 24.
  EXPECT_NEAR(s.t.position().z, 30 - 1 - 5, 0.05f);  // pressed against the wall
  s.ship->VerticalValue(-1);
  s.run(3);
  EXPECT_LT(s.t.position().z, 0);
  // Still 1 after a long press against the wall: lasting contact must not begin again with each
  // step.
  EXPECT_EQ(shipLog->begins, 1);
  EXPECT_EQ(shipLog->ends, 1);
  EXPECT_EQ(wallLog->begins, 1);
  EXPECT_EQ(wallLog->ends, 1);
}

}  // namespace
