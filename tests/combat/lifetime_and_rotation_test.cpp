// A bullet's life of 0, the facing of plain copies the pool makes, and a
// moored vessel turning toward the player.

#include <gtest/gtest.h>

#include "combat/enemy_sight.h"
#include "combat/object_pool.h"
#include "combat/projectiles.h"
#include "combat_fixture.h"
#include "engine/math/quaternion.h"

namespace {

using engine::Quaternion;
using engine::SceneObject;

// True gives the round a pool manager and an ObjectPool, so its end is a return to the pool; false
// leaves it plain, so its end is destruction.
class Bullets : public ::testing::TestWithParam<bool> {};

TEST_P(Bullets, ALifeOfZeroEndsOnTheFirstFrameInsteadOfNever) {
  combat_test::Scene s;
  SceneObject* round = s.prefab("Round");
  round->addComponent<engine::Rigidbody>()->setUseGravity(false);
  round->addComponent<MoverBullet>()->Lifetime = 0;
  if (GetParam()) {
    s.withPool();
    round->addComponent<ObjectPool>();
  }
  SceneObject* shot = combat::spawn(*round, {0, 0, 0}, Quaternion::identity());
  // The unpooled shot is destroyed during the run, after which the raw pointer must not be
  // followed; the Ref turns false instead and can still be asked.
  engine::Ref<SceneObject> ref = shot;
  s.run(0.1);
  if (GetParam()) {
    ASSERT_TRUE(ref);
    EXPECT_FALSE(shot->activeSelf());  // back in the pool
  } else {
    EXPECT_FALSE(ref);
  }
}

INSTANTIATE_TEST_SUITE_P(PooledOrNot, Bullets, ::testing::Bool());

TEST(ObjectPoolManager, APlainCopyFacesTheWayAskedForLikeAPooledOne) {
  combat_test::Scene s;
  ObjectPoolManager* manager = s.withPool();
  SceneObject* plain = s.prefab("Link");
  SceneObject* pooled = s.prefab("Pooled");
  pooled->addComponent<ObjectPool>();
  // A yaw of 90 turns forward from +Z to +X, so a copy that ignored the rotation would show x 0
  // and z 1 and fail both checks.
  const Quaternion asked = Quaternion::euler(0, 90, 0);
  for (SceneObject* prefab : {plain, pooled}) {
    SceneObject* copy = manager->Instantiate(*prefab, {1, 0, 0}, asked);
    EXPECT_NEAR(copy->transform().forward().x, 1, 1e-4) << prefab->name();
    EXPECT_NEAR(copy->transform().forward().z, 0, 1e-4) << prefab->name();
  }
}

struct MooredTurn {
  engine::Vector3 player;
  float startPitch;
  // Signed, positive toward +X. It is 12 unless the bearing is nearer than that: for a player at
  // {1, 0, 100} the bearing is atan(1/100), about 0.573 degrees, and the turn must stop there
  // without overshooting.
  float afterOneSecond;  // the yaw after a second at 12 degrees per second
};

class MooredVessel : public ::testing::TestWithParam<MooredTurn> {};

TEST_P(MooredVessel, TurnsItsBowTowardThePlayerAtItsRateAboutTheVerticalOnly) {
  const MooredTurn& c = GetParam();
  combat_test::Scene s;
  SceneObject* player = s.e.createObject("Player");
  player->transform().setPosition(c.player);
  SceneObject* vessel = s.e.createObject("Vessel");
  vessel->transform().setEulerAngles({c.startPitch, 0, 0});
  auto* sight = vessel->addComponent<EnemySight>();
  sight->player = player;
  auto* alert = vessel->addComponent<EnemyAlert>();
  alert->sight = sight;
  alert->turnRate = 12;
  alert->Alarm();
  s.run(1);
  // Euler yaw is brought to the signed form the table uses: 348 becomes -12.
  auto yawOf = [&] {
    const float yaw = vessel->transform().eulerAngles().y;
    return yaw > 180 ? yaw - 360 : yaw;
  };
  // 0.02 s steps: a second holds 50 of them, give or take one.
  EXPECT_NEAR(yawOf(), c.afterOneSecond, 0.25f);
  EXPECT_NEAR(vessel->transform().eulerAngles().x, c.startPitch, 1e-3f);
  EXPECT_NEAR(vessel->transform().eulerAngles().z, 0, 1e-3f);
  // At 12 degrees per second 20 s covers 240 degrees, more than the 180 of the worst case, so each
  // vessel has come to rest on its bearing.
  s.run(20);
  const engine::Vector3 bow = vessel->transform().forward();
  // The bearing is measured from +Z and leaves the player's height out: {-50, 3, -50} gives -135.
  const float wanted = std::atan2(c.player.x, c.player.z) * engine::math::kRad2Deg;
  EXPECT_NEAR(yawOf(), wanted, 1e-2f) << bow.x << " " << bow.z;
  EXPECT_NEAR(vessel->transform().eulerAngles().x, c.startPitch, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Bearings, MooredVessel,
                         ::testing::Values(MooredTurn{{100, 0, 0}, 0, 12},
                                           MooredTurn{{-50, 3, -50}, 0, -12},
                                           MooredTurn{{0, 0, -80}, 0, 12},  // dead astern
                                           MooredTurn{{30, 0, 30}, 4, 12},
                                           MooredTurn{{1, 0, 100}, 0, 0.573f}));

}  // namespace
