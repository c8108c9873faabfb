/*
 * Runs pooled copies through their whole cycle: made from a template, put away on return, taken
 * again by a later spawn. PoolScene supplies the manager and a template with an ObjectPool; the
 * tests spawn through the manager's Instantiate, return copies by calling Destroying or by letting
 * the clock run, then compare active flags and the manager's waiting and made counts. Settings
 * meant for the copies go on the template before the first spawn. The last tests cover templates
 * without the component, a scene without a manager, and the shared WeaponSystem::Pool.
 */
#include <gtest/gtest.h>

#include "combat/object_pool.h"
#include "combat_fixture.h"
#include "engine/render/renderer_model.h"

namespace {

using combat_test::kFrame;
using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

// The members are initialised in the order declared, so the template must stay above the pool
// component that is added to it.
struct PoolScene : combat_test::Scene {
  ObjectPoolManager* manager = withPool();
  SceneObject* shot = prefab("Shot");
  ObjectPool* pool = shot->addComponent<ObjectPool>();

  // Passes no lifetime, so the copy keeps the LifeTime of its own ObjectPool component.
  SceneObject* spawn(Vector3 at = {}) { return manager->Instantiate(*shot, at, {}); }
};

TEST(ObjectPool, ASecondSpawnWhileTheFirstIsOutMakesACopyAndAReturnedOneIsReused) {
  PoolScene s;
  SceneObject* first = s.spawn({1, 0, 0});
  SceneObject* second = s.spawn({2, 0, 0});
  EXPECT_NE(first, second);
  EXPECT_TRUE(first->activeSelf());
  EXPECT_TRUE(first->getComponent<ObjectPool>()->Active);
  EXPECT_EQ(first->getComponent<ObjectPool>()->Prefab.get(), s.shot);

  // Destroying is the return to the pool: the copy is switched off and counted as waiting, not
  // destroyed, so the pointer stays good for the checks below.
  first->getComponent<ObjectPool>()->Destroying();
  EXPECT_FALSE(first->activeSelf());
  EXPECT_EQ(s.manager->waitingCount(*s.shot), 1u);

  EXPECT_EQ(s.spawn({3, 0, 0}), first);
  EXPECT_EQ(first->transform().position(), Vector3(3, 0, 0));
  EXPECT_EQ(s.manager->madeCount(), 2u);
  EXPECT_EQ(s.manager->waitingCount(*s.shot), 0u);
}

TEST(ObjectPool, WaitingCopiesOfAnotherTemplateAreNotTaken) {
  PoolScene s;
  SceneObject* other = s.prefab("Other");
  other->addComponent<ObjectPool>();
  SceneObject* a = s.manager->Instantiate(*other, {}, {});
  // Leaves one copy waiting in the same manager, so the spawn below would get it if the manager
  // did not match copies by their template.
  a->getComponent<ObjectPool>()->Destroying();
  SceneObject* b = s.spawn();
  EXPECT_NE(a, b);
  EXPECT_EQ(b->getComponent<ObjectPool>()->Prefab.get(), s.shot);
}

TEST(ObjectPool, ADestroyedWaitingCopyIsSkipped) {
  PoolScene s;
  SceneObject* a = s.spawn();
  a->getComponent<ObjectPool>()->Destroying();
  // The copy is destroyed while the manager still has it waiting. From here on its pointer is
  // dead; the next spawn must pass over it and make a new one. The made count ends at 1, not 2, so
  // the lost copy no longer counts.
  s.e.destroy(a);
  s.frames();
  SceneObject* b = s.spawn();
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->activeSelf());
  EXPECT_EQ(s.manager->madeCount(), 1u);
}

TEST(ObjectPool, SpawnAndReturnResetTheParts) {
  PoolScene s;
  auto* body = s.shot->addComponent<engine::Rigidbody>();
  body->setUseGravity(false);
  // Added before the trail, which makes it the first renderer, the one whose enabled flag a return
  // clears and a spawn sets again.
  s.shot->addComponent<engine::LineRenderer>();
  auto* trail = s.shot->addComponent<engine::TrailRenderer>();
  trail->time = 0.7f;
  auto* fx = s.shot->addComponent<engine::ParticleEffect>();
  // With play on enable off, the effect found playing after the spawn was started by the spawn
  // itself.
  fx->playOnEnable = false;
  s.shot->transform().setLocalScale({2, 2, 2});

  const Quaternion turned = Quaternion::euler(0, 90, 0);
  SceneObject* a = s.manager->Instantiate(*s.shot, {5, 0, 5}, turned);
  auto* aBody = a->getComponent<engine::Rigidbody>();
  auto* aLine = a->getComponent<engine::LineRenderer>();
  auto* aTrail = a->getComponent<engine::TrailRenderer>();
  auto* aFx = a->getComponent<engine::ParticleEffect>();
  EXPECT_EQ(a->transform().localScale(), Vector3(2, 2, 2));
  EXPECT_EQ(aLine->positions, (std::vector<Vector3>{{5, 0, 5}, {5, 0, 5}}));
  EXPECT_TRUE(aFx->isPlaying());

  // Velocity, scale and a line point are all moved off their spawn values first, so the checks
  // after the return can't pass merely because nothing had changed.
  aBody->setVelocity({0, 0, 30});
  s.run(0.5);
  a->transform().setLocalScale({7, 7, 7});
  aLine->setPosition(1, {9, 9, 9});
  a->getComponent<ObjectPool>()->Destroying();

  EXPECT_FALSE(aFx->isPlaying());
  EXPECT_FLOAT_EQ(aTrail->time, 0);
  EXPECT_TRUE(aTrail->points().empty());
  EXPECT_FALSE(aLine->enabled());  // the object's first renderer is switched off
  EXPECT_EQ(a->transform().position(), Vector3(5, 0, 5));
  EXPECT_EQ(a->transform().localScale(), Vector3(2, 2, 2));
  EXPECT_EQ(aLine->positions[1], Vector3(5, 0, 5));

  // The one waiting copy is taken again, so the part pointers from the first spawn still apply.
  // The trail time, 0 while waiting, is back at the template's 0.7, and the old velocity of 30 is
  // gone.
  s.manager->Instantiate(*s.shot, {0, 0, 1}, {});
  EXPECT_TRUE(aLine->enabled());
  EXPECT_FLOAT_EQ(aTrail->time, 0.7f);
  EXPECT_EQ(aBody->velocity(), Vector3());
}

TEST(ObjectPool, ReturnsAfterItsLifetimeAndRestartsTheCountWhenReEnabled) {
  PoolScene s;
  SceneObject* a = s.manager->Instantiate(*s.shot, {}, {}, 1.0f);
  s.run(0.5);
  // Half of the one second has been used up here. Switching on again starts a full second: the
  // copy is still out after 0.9 s, where a resumed count would have ended it at 0.5, and is back
  // by 1.05.
  a->setActive(false);
  s.run(2);
  a->setActive(true);
  s.run(0.9);
  EXPECT_TRUE(a->getComponent<ObjectPool>()->Active);
  s.run(0.15);
  EXPECT_FALSE(a->getComponent<ObjectPool>()->Active);
  EXPECT_FALSE(a->activeSelf());
}

TEST(ObjectPool, ASpawnUnderASwitchedOffParentStillSetsItsTimedReturn) {
  // Its activation switches nothing on, so the spawn itself must set the
  // return that `onEnable` sets otherwise.
  PoolScene s;
  SceneObject* a = s.spawn();
  auto* pool = a->getComponent<ObjectPool>();
  pool->Destroying();
  SceneObject* off = s.e.createObject("Off");
  off->setActive(false);
  a->transform().setParent(&off->transform());
  // Moves the clock on, so that a return time counted from the first spawn would differ from one
  // counted from the second.
  s.run(0.5);
  EXPECT_EQ(s.manager->Instantiate(*s.shot, {}, {}, 1.0f), a);
  EXPECT_FALSE(a->activeInHierarchy());
  EXPECT_NEAR(pool->returnTime(), s.e.time().time() + 1.0, 1e-9);
}

TEST(ObjectPool, TheFormWithoutALifetimeKeepsTheComponentsOwn) {
  PoolScene s;
  s.pool->LifeTime = 0.5f;
  SceneObject* a = s.spawn();
  s.run(0.55);
  EXPECT_FALSE(a->activeSelf());
  // An explicit 0 overrides the component's 0.5, while leaving the argument out keeps it.
  SceneObject* b = s.manager->Instantiate(*s.shot, {}, {}, 0);  // 0: never by itself
  EXPECT_EQ(b, a);
  s.run(2);
  EXPECT_TRUE(b->activeSelf());
}

TEST(ObjectPool, AReturnTimedLongAfterTheSpawnStillComesOnTime) {
  PoolScene s;
  SceneObject* a = s.spawn();  // no lifetime: nothing to watch for a while
  s.run(1);
  // The delay counts from this call, not from the spawn: called at 1 s, the return is due at 1.5,
  // between the checks at 1.45 and 1.55.
  a->getComponent<ObjectPool>()->SetDestroy(0.5f);
  s.run(0.45);
  EXPECT_TRUE(a->activeSelf());
  s.run(0.1);
  EXPECT_FALSE(a->activeSelf());
}

TEST(ObjectPool, AReturnSetAgainComesAtTheNewTimeOnly) {
  PoolScene s;
  SceneObject* later = s.manager->Instantiate(*s.shot, {}, {}, 0.2f);
  SceneObject* sooner = s.manager->Instantiate(*s.shot, {}, {}, 1.0f);
  // The two swap order: 0.2 becomes 0.6 and 1.0 becomes 0.3. The checks fall at 0.25, 0.35, 0.55
  // and 0.65 s, so a return left over from the old 0.2 would show at the first of them.
  later->getComponent<ObjectPool>()->SetDestroy(0.6f);
  sooner->getComponent<ObjectPool>()->SetDestroy(0.3f);
  s.run(0.25);
  EXPECT_TRUE(later->activeSelf());
  EXPECT_TRUE(sooner->activeSelf());
  s.run(0.1);
  EXPECT_FALSE(sooner->activeSelf());
  s.run(0.2);
  EXPECT_TRUE(later->activeSelf());
  s.run(0.1);
  EXPECT_FALSE(later->activeSelf());
}

TEST(ObjectPool, ATemplateWithoutPoolComponentComesOutAsAPlainActiveCopy) {
  PoolScene s;
  SceneObject* plain = s.prefab("Plain");
  SceneObject* a = s.manager->Instantiate(*plain, {1, 2, 3}, {}, 0.5f);
  EXPECT_TRUE(a->activeInHierarchy());
  // Plain copies stay out of the manager's count, and they end by being destroyed rather than put
  // away.
  EXPECT_EQ(s.manager->madeCount(), 0u);
  engine::Ref<SceneObject> ref = a;
  s.run(0.6);
  EXPECT_FALSE(ref);  // the lifetime asked for still ends it
}

TEST(ObjectPool, WithoutAManagerSpawningMakesCopiesThatAreDestroyed) {
  combat_test::Scene s;
  SceneObject* shot = s.prefab("Shot");
  shot->addComponent<ObjectPool>();
  SceneObject* a = combat::spawn(*shot, {}, {}, combat::lifeOf(0.5f));
  EXPECT_TRUE(a->activeInHierarchy());
  // The ObjectPool component alone does not make a copy pooled; without a manager there is nowhere
  // to return it, so its lifetime ends in destruction.
  EXPECT_FALSE(combat::pooled(a->getComponent<ObjectPool>()));
  engine::Ref<SceneObject> ref = a;
  s.run(0.6);
  EXPECT_FALSE(ref);
}

TEST(WeaponSystemManager, PublishesTheScenesFirstPoolManager) {
  combat_test::Scene s;
  // The pointer lives outside any scene, so this also fails if a manager from an earlier test were
  // still published.
  EXPECT_FALSE(WeaponSystem::Pool);
  ObjectPoolManager* manager = s.withPool();
  EXPECT_EQ(WeaponSystem::Pool.get(), manager);
}

}  // namespace
