/*
 * Tests props that ride a path of waypoints, along with the waypoint markers and their manager. A
 * rider is not handed its path: it picks up the children of the Waypoints object in order. In a
 * physics step it moves towards its target and turns half of the way to it, or, once close enough,
 * spends the step on switching to the next; at the last one its object is destroyed. Frames last
 * one physics step, so a prop covers its speed times 0.02 per step.
 */
#include "combat/level_props.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/renderer_model.h"
#include "hud/hud_fixture.h"

using engine::Vector3;
using hud_test::kStep;

namespace {

class LevelPropsTest : public hud_test::HudScene {
 protected:
  // The path object and its children at `points`, in order.
  void path(const std::vector<Vector3>& points) {
    engine::SceneObject* p = engine.createObject("Waypoints");
    for (Vector3 at : points)
      engine.createObject("Point", &p->transform())->transform().setPosition(at);
  }
  WaypointRider* rider(Vector3 at, float speed = 3) {
    engine::SceneObject* o = engine.createObject("Prop");
    o->transform().setPosition(at);
    auto* r = o->addComponent<WaypointRider>();
    r->movementSpeed = speed;
    prop = o;
    return r;
  }
  void steps(int n) { frames(n, kStep); }
  Vector3 at() const { return prop->transform().position(); }

  // Reads as false once the object is destroyed, which is how tests see that a ride has ended.
  engine::Ref<engine::SceneObject> prop;
};

TEST_F(LevelPropsTest, WaypointHidesItsMarkerAndTheManagerFindsActiveOnes) {
  engine::SceneObject* shown = engine.createObject("Marker");
  auto* look = shown->addComponent<engine::MeshRenderer>();
  shown->addComponent<Waypoint>();
  // Has no renderer to hide, so the waypoint must cope without one.
  engine.createObject("Bare")->addComponent<Waypoint>();
  engine::SceneObject* hidden = engine.createObject("Hidden");
  hidden->addComponent<Waypoint>();
  hidden->setActive(false);
  auto* manager = engine.createObject("Manager")->addComponent<WaypointManager>();
  frames(1);

  EXPECT_FALSE(look->enabled());
  // Marker and Bare are counted; Hidden is inactive and left out.
  EXPECT_EQ(manager->Waypoints.size(), 2u);
}

TEST_F(LevelPropsTest, PropWithinReachOfTheFirstWaypointMovesOnWithoutMoving) {
  path({{0, 0, 0.05f}, {0, 0, 10}});
  WaypointRider* r = rider({});
  steps(1);
  EXPECT_EQ(r->targetWaypoint(), 1);
  EXPECT_EQ(at(), Vector3::zero());
  // The first step went on changing the target, so movement starts here with 3 x 0.02 = 0.06
  // units.
  steps(1);
  EXPECT_NEAR(at().z, 3 * kStep, 1e-6);
}

TEST_F(LevelPropsTest, SingleWaypointIsRiddenToAndTheRideEndsThere) {
  path({{0.6f, 0, 0}});
  rider({});
  steps(5);
  ASSERT_TRUE(prop);
  // Five steps of 0.06 make 0.3, half of the way.
  EXPECT_NEAR(at().x, 5 * 3 * kStep, 1e-5);
  // Fifteen steps could cover 0.9 units, more than the 0.6 to the waypoint, so the arrival lies
  // within them.
  steps(10);
  EXPECT_FALSE(prop);
}

TEST_F(LevelPropsTest, ArrivalAtAnIntermediateWaypointHoldsOneStep) {
  path({{0, 0, 0.6f}, {0, 0, 10}});
  WaypointRider* r = rider({});
  // 0.06 per step: the 9th step ends 0.06 short, closer than the reach.
  steps(9);
  const Vector3 arrived = at();
  steps(1);
  EXPECT_EQ(r->targetWaypoint(), 1);
  EXPECT_EQ(at(), arrived);
  steps(1);
  EXPECT_GT(at().z, arrived.z);
}

TEST_F(LevelPropsTest, TooFastRiderOvershootsAndSwingsAroundTheWaypoint) {
  path({{0, 0, 1}});
  WaypointRider* r = rider({}, 15);  // 0.3 per step
  // A hundred steps of 0.3 are 30 units of travel for a path of 1, yet the target is unchanged and
  // the prop still exists: it jumps past the reach each time.
  steps(100);
  ASSERT_TRUE(prop);
  EXPECT_EQ(r->targetWaypoint(), 0);
  EXPECT_NEAR(at().z, 1, 0.3f);
}

TEST_F(LevelPropsTest, TurnsHalfTheRemainingWayEachStep) {
  path({{10, 0, 0}});
  rider({});  // facing +Z, the waypoint along +X
  steps(1);
  EXPECT_NEAR(prop->transform().eulerAngles().y, 45, 1e-3);
  // 45 degrees remained, and half of that brings the yaw to 45 + 22.5 = 67.5.
  steps(1);
  EXPECT_NEAR(prop->transform().eulerAngles().y, 67.5f, 0.5f);
}

TEST_F(LevelPropsTest, RiderWithoutAPathWarnsOnceAndStays) {
  engine::LogCapture log;
  rider({1, 2, 3});
  steps(3);
  // Three steps but one line, so the warning is not repeated per step.
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(at(), (Vector3{1, 2, 3}));
}

}  // namespace
