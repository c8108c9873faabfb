/*
 * Checks an enemy's repeating look for the player: once per second of game time it compares their
 * distance with the detecting distance and sets inRange. PlayerSighted stops the repetition and
 * leaves the player seen from then on. Each test calls make, which puts the player on the X axis
 * and leaves the enemy at its default place, then advances the clock and reads the flags; the last
 * test looks at the debug sphere instead.
 */
#include "combat/enemy_sight.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/scene_object.h"
#include "engine/debug/debug_draw.h"
#include "hud/hud_fixture.h"

using engine::Vector3;

namespace {

class EnemySightTest : public hud_test::HudScene {
 protected:
  void make(float detectingDistance, float playerDistance) {
    auto params = std::make_shared<AI_Sight_Parameters>();
    params->DetectingDistance = detectingDistance;
    player = engine.createObject("Player");
    player->transform().setPosition({playerDistance, 0, 0});
    // The parameters and the player are assigned after the component is added but before any frame
    // runs, so they are in place for the first check.
    sight = engine.createObject("Enemy")->addComponent<EnemySight>();
    sight->sightParam = params;
    sight->player = player.get();
  }
  engine::Ref<engine::SceneObject> player;
  engine::Ref<EnemySight> sight;
};

struct RangeCase {
  const char* name;
  float detecting;
  float distance;
  bool inRange;
};

class EnemySightRange : public EnemySightTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(EnemySightRange, InRangeOnlyStrictlyCloserThanTheDetectingDistance) {
  make(GetParam().detecting, GetParam().distance);
  // Long enough for the first check, which comes at one second.
  seconds(1.1);
  EXPECT_EQ(sight->inRange, GetParam().inRange);
  EXPECT_FALSE(sight->playerInSight);
}

// The comparison is strict: 49 < 50 is in range, 50 < 50 is not, and with a range of 0 even a
// distance of 0 fails. The names become part of the test names, so they must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(Distances, EnemySightRange,
                         ::testing::Values(RangeCase{"Inside", 50, 49, true},
                                           RangeCase{"ExactlyAtTheEdge", 50, 50, false},
                                           RangeCase{"Beyond", 50, 80, false},
                                           RangeCase{"DefaultRangeEvenWhenTouching", 0, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnemySightTest, ChecksOncePerSecondOfGameTimeFromTheFirstFrame) {
  make(50, 10);
  seconds(0.9);
  EXPECT_FALSE(sight->inRange);
  seconds(0.2);
  EXPECT_TRUE(sight->inRange);

  player->transform().setPosition({90, 0, 0});
  // The clock now stands at 1.6 s and the next check is due at 2 s, so the old answer still holds.
  seconds(0.5);
  EXPECT_TRUE(sight->inRange);
  // At scale 0 two more seconds add no game time, so the due check does not come.
  engine.time().setTimeScale(0);
  seconds(2);
  EXPECT_TRUE(sight->inRange);
  engine.time().setTimeScale(1);
  // Game time reaches 2.2 s, past the second check, which measures 90 against a range of 50.
  seconds(0.6);
  EXPECT_FALSE(sight->inRange);
  EXPECT_FLOAT_EQ(sight->lastDistance(), 90);
}

TEST_F(EnemySightTest, SightedPlayerStaysSeenWhereverItGoes) {
  make(50, 10);
  // A frame runs first so that the repeating check is already under way when PlayerSighted has to
  // end it.
  frames(1);
  sight->PlayerSighted();
  player->transform().setPosition({500, 0, 0});
  seconds(3);
  EXPECT_TRUE(sight->playerInSight);
  EXPECT_TRUE(sight->inRange);
  EXPECT_FALSE(sight->isInvoking(EnemySight::kCheckName));
}

TEST_F(EnemySightTest, MissingPlayerIsNeverInRange) {
  make(50, 10);
  sight->player = nullptr;
  seconds(1.1);
  EXPECT_FALSE(sight->inRange);
}

TEST_F(EnemySightTest, GizmoIsARedSphereOfTheRangeFiveUnitsUpTheObject) {
  make(20, 0);
  sight->transform().setPosition({3, 0, 0});
  sight->transform().setEulerAngles({0, 0, 90});  // its up axis points along -X
  engine::DebugDraw& draw = engine::debugDraw(engine);
  sight->DrawGizmos();
  EXPECT_TRUE(draw.lines().empty());

  sight->ShowGizmos = true;
  sight->DrawGizmos();
  ASSERT_FALSE(draw.lines().empty());
  // Five units along the up axis, now -X, from x = 3 gives 3 - 5 = -2.
  const Vector3 center{-2, 0, 0};
  for (const engine::DebugLine& line : draw.lines()) {
    EXPECT_EQ(line.color, (engine::Color{1, 0, 0, 1}));
    EXPECT_NEAR(Vector3::distance(line.from, center), 20, 1e-3);
  }
}

}  // namespace
