/*
 * Tests of the camera controller's three modes: smooth follow, mouse orbit and fixed. A small
 * scene holds a ship and a camera that targets it; tests move the ship or feed input frame by
 * frame, then compare the camera's pose and the controller's smoothed values with the expected
 * ones. Chase tests run for seconds of game time so the smoothing can settle, whereas orbit and
 * fixed results are checked after a few frames at most.
 */
#include "camera_hud/camera_controller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"

namespace {

using engine::Quaternion;
using engine::Vector3;
using Mode = CameraController::Mode;

constexpr float kDt = 0.02f;

void expectNear(Vector3 a, Vector3 b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

float yawOf(const engine::Transform& t) { return t.eulerAngles().y; }

// Members are built in order, so the engine comes first and the camera exists before its transform
// is bound. The reset comes last in the constructor because it takes its starting direction from
// the target's heading.
struct ChaseScene {
  engine::Engine e;
  engine::SceneObject* ship = e.createObject("Ship");
  CameraController* cam = e.createObject("Camera")->addComponent<CameraController>();
  engine::Transform& camT = cam->transform();

  explicit ChaseScene(float heading = 0) {
    ship->transform().setRotation(Quaternion::euler(0, heading, 0));
    cam->target = &ship->transform();
    cam->ResetCamera();
  }
  engine::Input& in() { return engine::input(e); }
  // Moves the ship by `velocity` per second for `seconds`, one frame at a time.
  void sail(Vector3 velocity, float seconds, float dt = kDt) {
    // Rounded because a float quotient such as 6 / 0.02 can fall just below 300, and plain
    // truncation would then lose a frame.
    for (int i = 0; i < static_cast<int>(std::lround(seconds / dt)); ++i) {
      // The ship moves before the frame runs, so the camera sees this step's travel in the same
      // frame. World space keeps the ship's heading from turning the velocity.
      ship->transform().translate(velocity * dt, engine::Space::World);
      e.advanceFrame(dt);
    }
  }
  Vector3 shipPos() const { return ship->transform().position(); }
};

TEST(CameraController, ChaseTrailsTheDirectionOfTravel) {
  ChaseScene s;  // heading +Z, sailing sideways along +X
  s.sail({10, 0, 0}, 6);
  // The camera settles 10 behind the travel and 5 above: with the ship at x = 60 it stands near
  // (50, 5, 0). It looks at a point 2.5 above the ship, not at the ship's origin.
  expectNear(s.camT.position(), s.shipPos() + Vector3(-10, 5, 0), 0.05f);
  EXPECT_NEAR(yawOf(s.camT), 90, 0.2f);
  Vector3 look = s.shipPos() + Vector3(0, 2.5f, 0) - s.camT.position();
  expectNear(s.camT.forward(), look.normalized(), 1e-4f);
}

TEST(CameraController, SailingBackwardsSwingsTheCameraAheadOfTheBow) {
  ChaseScene s;  // heading +Z
  s.sail({0, 0, -5}, 8);
  expectNear(s.camT.position(), s.shipPos() + Vector3(0, 5, 10), 0.05f);
  // Compared as an angle difference, so that readings on either side of the half turn count as
  // close.
  EXPECT_NEAR(engine::math::deltaAngle(yawOf(s.camT), 180), 0, 0.2f);
}

TEST(CameraController, WithoutFollowVelocityTrailsTheHeadingYetTracksTravel) {
  ChaseScene s(0);
  s.cam->smoothFollowSettings.followVelocity = false;
  s.sail({10, 0, 0}, 6);
  expectNear(s.camT.position(), s.shipPos() + Vector3(0, 5, -10), 0.05f);
  EXPECT_NEAR(s.cam->smoothVelocity().x, 10, 0.01f);
}

TEST(CameraController, SlowTargetKeepsTheLastDirectionOfTravel) {
  ChaseScene s(90);  // right after the reset the direction is the heading
  EXPECT_FLOAT_EQ(s.cam->smoothTargetAngle(), 90);
  // At 0.9 per second the ship is too slow to set a new direction. Its travel along +Z would give
  // an angle of 0, but the heading of 90 taken at the reset stays.
  s.sail({0, 0, 0.9f}, 4);
  EXPECT_NEAR(s.cam->smoothTargetAngle(), 90, 1e-3f);
  expectNear(s.camT.position(), s.shipPos() + Vector3(-10, 5, 0), 0.05f);
}

TEST(CameraController, ZeroFrameTimeKeepsTheCameraSteady) {
  ChaseScene s;
  s.sail({0, 0, 10}, 2);
  float yaw = yawOf(s.camT);
  float height = s.camT.position().y;
  Vector3 velocity = s.cam->smoothVelocity();
  s.e.time().setTimeScale(0);
  // Five frames of zero length move the ship 3 units in all. Dividing that travel by the frame
  // time would give infinite or NaN velocities.
  s.sail({30, 0, 0}, 0.1f);  // dragged sideways while frozen
  s.e.time().setTimeScale(1);
  s.e.advanceFrame(kDt);  // standing still: nothing moved since the last frame
  EXPECT_NEAR(yawOf(s.camT), yaw, 1e-3f);
  EXPECT_NEAR(s.camT.position().y, height, 0.2f);
  // Exact equality: neither the drag while frozen nor the frame spent standing still may alter the
  // smoothed velocity.
  EXPECT_EQ(s.cam->smoothVelocity(), velocity);
  EXPECT_FALSE(std::isnan(s.camT.position().x));
}

TEST(CameraController, DampingAboveOneSnapsInOneFrame) {
  ChaseScene s(90);
  s.cam->smoothFollowSettings.followVelocity = false;
  // A single frame of half a second. The damping has to stop at its goal, yaw 90 and height 5, and
  // not overshoot it.
  s.sail({}, 0.5f, 0.5f);
  EXPECT_NEAR(yawOf(s.camT), 90, 1e-3f);
  EXPECT_NEAR(s.camT.position().y, 5, 1e-4f);
}

TEST(CameraController, OrbitClampsAnUpwardPitchReadNear350) {
  ChaseScene s;
  s.camT.setRotation(Quaternion::euler(-10, 0, 0));
  s.cam->setEnabled(false);
  s.cam->setEnabled(true);  // re-initialises the orbit from the pose
  EXPECT_NEAR(s.cam->orbitY(), 350, 1e-3f);
  s.cam->mode = Mode::MouseOrbit;
  s.e.advanceFrame(kDt);
  // The clamp works on the raw reading: an upward pitch of -10 is read as 350, which lies above
  // the range and so becomes the upper limit of 80.
  EXPECT_FLOAT_EQ(s.cam->orbitY(), 80);
}

TEST(CameraController, OrbitFollowsTheAxesAndPlacesTheCameraAtItsDistance) {
  ChaseScene s;
  s.cam->mode = Mode::MouseOrbit;
  s.in().setAxis("Horizontal1", 1);
  s.in().setAxis("Vertical1", -1);
  s.e.advanceFrames(4, kDt);
  EXPECT_NEAR(s.cam->orbitX(), 4 * 5, 1e-4f);  // per frame, not per second
  // The vertical axis counts in reverse: holding it at -1 raises the pitch by 2.5 each frame.
  EXPECT_NEAR(s.cam->orbitY(), 4 * 2.5f, 1e-4f);
  expectNear(s.camT.position(),
             s.shipPos() + s.camT.rotation() * Vector3(0, 0, -s.cam->orbitDistance()), 1e-4f);
}

TEST(CameraController, ScrolledDistanceStaysClampedInTheRecord) {
  ChaseScene s;
  s.cam->mode = Mode::MouseOrbit;
  s.in().scroll(-30);
  s.e.advanceFrame(kDt);
  EXPECT_FLOAT_EQ(s.cam->orbitSettings.distance, 50);
  s.e.advanceFrame(kDt);
  EXPECT_FLOAT_EQ(s.cam->orbitSettings.distance, 50);
  s.cam->ResetCamToForward();
  EXPECT_FLOAT_EQ(s.cam->orbitDistance(), 50);
  expectNear(s.camT.position(), s.shipPos() + Vector3(0, 0, -50), 1e-4f);
  // The clamped 50 is what is stored, so scrolling back starts from there and reaches the lower
  // limit of 5. Had the unclamped sum been kept, this scroll would only have cancelled the first.
  s.in().scroll(30);
  s.e.advanceFrame(kDt);
  EXPECT_FLOAT_EQ(s.cam->orbitSettings.distance, 5);
}

// This camera has no target either, so it must hold its position in all three modes. It starts in
// smooth follow, which is why the first press gives mouse orbit.
TEST(CameraController, KeyCyclesTheModesAndFixedWithoutSourcesStaysPut) {
  engine::Engine e;
  auto* cam = e.createObject("Camera")->addComponent<CameraController>();
  cam->transform().setPosition({1, 2, 3});
  for (Mode expected : {Mode::MouseOrbit, Mode::Fixed, Mode::SmoothFollow}) {
    engine::input(e).pressKey(engine::Key::C);
    e.advanceFrame(kDt);
    // Released on every pass so that the next press counts as a new one.
    engine::input(e).releaseKey(engine::Key::C);
    EXPECT_EQ(cam->mode, expected);
    EXPECT_EQ(cam->prevMode(), expected);
    EXPECT_EQ(cam->transform().position(), Vector3(1, 2, 3));
  }
  cam->ChangeCamera();
  EXPECT_EQ(cam->mode, Mode::MouseOrbit);
}

// The marker wins while it is set; once it is cleared, the next frame puts the camera at the
// target's own position.
TEST(CameraController, FixedModeCopiesTheMarkerElseTheTarget) {
  ChaseScene s;
  engine::SceneObject* marker = s.e.createObject("Marker");
  marker->transform().setPositionAndRotation({5, 6, 7}, Quaternion::euler(10, 20, 0));
  s.cam->mode = Mode::Fixed;
  s.cam->targetFixedPosition = &marker->transform();
  s.e.advanceFrame(kDt);
  expectNear(s.camT.position(), {5, 6, 7}, 1e-5f);
  EXPECT_NEAR(Quaternion::angle(s.camT.rotation(), marker->transform().rotation()), 0, 1e-2f);
  s.cam->targetFixedPosition = nullptr;
  s.e.advanceFrame(kDt);
  expectNear(s.camT.position(), s.shipPos(), 1e-5f);
}

TEST(CameraController, ReenablingRestartsTheChaseFromTheTarget) {
  ChaseScene s;
  s.sail({10, 0, 0}, 2);
  s.ship->transform().setRotation(Quaternion::euler(0, 180, 0));
  s.cam->object().setActive(false);
  s.cam->object().setActive(true);
  EXPECT_NEAR(s.cam->smoothTargetAngle(), 180, 1e-3f);
  // The restart drops the old velocity along +X and seeds a new one of 2 per second along the
  // ship's heading, which at 180 degrees points to -Z.
  expectNear(s.cam->smoothVelocity(), {0, 0, -2}, 1e-4f);
}

}  // namespace
