// A bullet's life of 0, and the facing of plain copies the pool makes.

#include <gtest/gtest.h>

#include "combat/object_pool.h"
#include "combat/projectiles.h"
#include "combat_fixture.h"
#include "engine/math/quaternion.h"

namespace {

using engine::Quaternion;
using engine::SceneObject;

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
  const Quaternion asked = Quaternion::euler(0, 90, 0);
  for (SceneObject* prefab : {plain, pooled}) {
    SceneObject* copy = manager->Instantiate(*prefab, {1, 0, 0}, asked);
    EXPECT_NEAR(copy->transform().forward().x, 1, 1e-4) << prefab->name();
    EXPECT_NEAR(copy->transform().forward().z, 0, 1e-4) << prefab->name();
  }
}

}  // namespace
