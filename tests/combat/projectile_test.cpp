/*
 * Fires bullets, missiles and a hit-scan ray into small scenes and checks where they fly, what
 * they damage and when they end. ShotScene and MissileScene each build a template whose settings a
 * test changes before calling fire(), since the shot is a copy. The test then runs the clock and
 * reads the targets' HP, and a Ref to the shot that turns false once the shot is destroyed. Speeds
 * are constant in most scenes, so distances translate directly into times.
 */
#include <gtest/gtest.h>

#include "combat/projectiles.h"
#include "combat_fixture.h"
#include "engine/math/quaternion.h"

namespace {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

struct ShotScene : combat_test::Scene {
  SceneObject* round = prefab("Round");
  Damage* damage = nullptr;
  MoverBullet* mover = nullptr;

  ShotScene() {
    round->setTag("Projectile");
    round->setLayer(8);
    auto* body = round->addComponent<engine::Rigidbody>();
    body->setUseGravity(false);
    auto* sphere = round->addComponent<engine::SphereCollider>();
    sphere->setRadius(0.3f);
    sphere->setIsTrigger(true);
    mover = round->addComponent<MoverBullet>();
    // Equal start and top speed keep the flight at 50 units per second, one unit per 0.02 s step,
    // which the positions and times in the tests rely on.
    mover->Speed = mover->SpeedMax = 50;
    mover->Lifetime = 3;
    damage = round->addComponent<Damage>();
    // The qualifier is needed: inside the class Damage its own name hides the inherited field of
    // the same name.
    damage->DamageBase::Damage = 25;
    damage->IgnoreTag = {"Player"};
  }
  // Fired from the origin along +Z.
  SceneObject* fire() { return combat::spawn(*round, {0, 0, 0}, Quaternion::identity()); }
};

TEST(Damage, AnExplosiveShotDamagesEverythingInItsSphereIncludingTheObjectHit) {
  ShotScene s;
  s.damage->Explosive = true;
  s.damage->ExplosionRadius = 6;
  auto* hit = s.target("Hit", {0, 0, 20});
  // The shot goes off near the front of the object hit, about z 18, from where this centre is 5
  // away and inside the radius of 6. The friend is just as near and is spared by its tag; the far
  // target is some 22 away.
  auto* near = s.target("Near", {4, 0, 21}, 100, "Enemy", {1, 1, 1});
  auto* friendly = s.target("Friend", {-4, 0, 21}, 100, "Player", {1, 1, 1});
  auto* far = s.target("Far", {0, 0, 40});
  engine::Ref<SceneObject> shot = s.fire();
  s.run(1);
  // 75 rather than 50: the object struck is also inside the sphere, yet takes the 25 once.
  EXPECT_EQ(hit->HP, 75);
  EXPECT_EQ(near->HP, 75);
  EXPECT_EQ(friendly->HP, 100);
  EXPECT_EQ(far->HP, 100);
  EXPECT_FALSE(shot);
}

TEST(Damage, IgnoredTagsAndOwnProjectilesArePassedThrough) {
  ShotScene s;
  auto* friendly = s.target("Friend", {0, 0, 10}, 100, "Player");
  SceneObject* other = s.e.createObject("OtherShot");
  other->setTag("Projectile");
  other->transform().setPosition({0, 0, 20});
  // A solid box across the line of flight; its tag, the same as the round's, is what lets the shot
  // through to the enemy behind it.
  other->addComponent<engine::BoxCollider>()->setSize({4, 4, 1});
  auto* enemy = s.target("Enemy", {0, 0, 35});
  s.fire();
  s.run(1.2);
  EXPECT_EQ(friendly->HP, 100);
  EXPECT_EQ(enemy->HP, 75);
}

TEST(Damage, APooledShotReturnsOnImpactAndFliesAgainAtItsFirstSpeed) {
  ShotScene s;
  s.withPool();
  s.round->addComponent<ObjectPool>();
  // Lets the bullet gather speed in flight, so that a reused copy has a changed speed to be rid
  // of.
  s.mover->SpeedMult = 100;
  s.mover->SpeedMax = 1000;
  auto* enemy = s.target("Enemy", {0, 0, 30});
  SceneObject* first = s.fire();
  s.run(1);
  EXPECT_EQ(enemy->HP, 75);
  EXPECT_FALSE(first->activeSelf());
  // The raised speed is still there while the copy waits; it is the next spawn that puts back the
  // 50.
  EXPECT_GT(first->getComponent<MoverBullet>()->Speed, 70);
  SceneObject* again = s.fire();
  EXPECT_EQ(again, first);
  EXPECT_FLOAT_EQ(again->getComponent<MoverBullet>()->Speed, 50);
}

TEST(MoverBullet, DisappearsAtTheEndOfItsLifetime) {
  ShotScene s;
  engine::Ref<SceneObject> shot = s.fire();
  s.run(2.9);
  ASSERT_TRUE(shot);
  // 2.9 s at 50 is 145 units; the tolerance of 2 allows for two steps.
  EXPECT_NEAR(shot->transform().position().z, 50 * 2.9f, 2.0f);
  s.run(0.2);
  EXPECT_FALSE(shot);
}

// Flying straight at full speed a bullet leaves its steps, its velocity kept
// by the physics; pushed, or spawned again from its pool, it must fly its
// line again at its speed, as when it wrote its velocity every step.
TEST(MoverBullet, PushedOrSpawnedAgainItFliesItsLineAtItsSpeed) {
  ShotScene s;
  s.withPool();
  s.round->addComponent<ObjectPool>();
  SceneObject* shot = s.fire();
  auto* body = shot->getComponent<engine::Rigidbody>();
  s.run(0.3);
  EXPECT_EQ(body->velocity(), Vector3(0, 0, 50));

  SceneObject* blast = s.e.createObject("Blast");
  // Switched off while it is set up, so that the explosion has its place and force by the time it
  // is activated.
  blast->setActive(false);
  // Two units to the -X side, so the push goes toward +X, across the line of flight.
  blast->transform().setPosition(shot->transform().position() + Vector3{-2, 0, 0});
  blast->addComponent<Explosion>()->Force = 5000;
  blast->setActive(true);
  s.frames(3);
  const Vector3 pushed = shot->transform().position();
  EXPECT_GT(pushed.x, 0);  // the push's step moved it aside
  // The sideways speed is gone again but the shift it caused remains: the bullet goes on along a
  // parallel line and does not return to its old one.
  EXPECT_EQ(body->velocity(), Vector3(0, 0, 50));
  s.run(0.2);
  EXPECT_FLOAT_EQ(shot->transform().position().x, pushed.x);  // straight on

  shot->getComponent<ObjectPool>()->Destroying();
  ASSERT_EQ(s.fire(), shot);
  s.run(0.5);
  EXPECT_EQ(body->velocity(), Vector3(0, 0, 50));
  // Half a second at 50 from the origin gives 25, so the second flight runs at full speed from its
  // start.
  EXPECT_NEAR(shot->transform().position().z, 25, 1.0f);
}

TEST(Damage, ATimedShotSetsItselfOff) {
  ShotScene s;
  s.damage->HitedActive = false;
  s.damage->TimeActive = 0.5f;
  s.damage->Explosive = true;
  s.damage->ExplosionRadius = 5;
  auto* enemy = s.target("Enemy", {0, 0, 26});  // reached at 0.5 s
  engine::Ref<SceneObject> shot = s.fire();
  // At 0.45 s the shot is at about 22.5, short of the enemy; when the time of 0.5 s is up it is
  // near 25 and the enemy is well inside the radius of 5.
  s.run(0.45);
  EXPECT_TRUE(shot);
  EXPECT_EQ(enemy->HP, 100);
  s.run(0.1);
  EXPECT_FALSE(shot);
  EXPECT_EQ(enemy->HP, 75);
}

// ---------------------------------------------------------------- missiles

struct MissileScene : combat_test::Scene {
  SceneObject* round = prefab("Missile");
  // This is the template's component. Changes to it must come before fire(), which returns the
  // copy's own.
  MoverMissile* mover = round->addComponent<MoverMissile>();

  MissileScene() {
    round->addComponent<engine::Rigidbody>()->setUseGravity(false);
    // Cleared so that a straight flight can be held to within 1e-3 of its line.
    mover->Noise = {};
    mover->Speed = mover->SpeedMax = 40;
  }
  MoverMissile* fire() {
    return combat::spawn(*round, {}, Quaternion::identity())->getComponent<MoverMissile>();
  }
  // Gets a tag and a place but no collider or HP here, as these tests check steering and not hits.
  SceneObject* boat(Vector3 at) {
    SceneObject* b = e.createObject("Boat");
    b->setTag("Enemy");
    b->transform().setPosition(at);
    return b;
  }
};

TEST(MoverMissile, WithoutTargetOrSeekerItFliesStraightAtItsSpeed) {
  MissileScene s;
  MoverMissile* m = s.fire();
  s.run(1);
  const Vector3 p = m->transform().position();
  EXPECT_NEAR(p.x, 0, 1e-3f);
  EXPECT_NEAR(p.z, 40, 1.5f);
}

TEST(MoverMissile, HomesOnItsTargetAndDropsItOnceItFallsBehind) {
  MissileScene s;
  SceneObject* boat = s.boat({30, 0, 60});
  MoverMissile* m = s.fire();
  m->Target = boat;
  s.run(0.5);
  EXPECT_GT(m->transform().forward().x, 0.2f);
  EXPECT_EQ(m->Target.get(), boat);
  // Put behind the missile while the boat still exists, so an empty Target means the missile let
  // go of it, not that the boat was destroyed.
  boat->transform().setPosition({0, 0, -100});
  s.frames();
  EXPECT_EQ(m->Target.get(), nullptr);
}

TEST(MoverMissile, ASeekerFindsTheNearestTargetInItsCone) {
  MissileScene s;
  s.mover->Seeker = true;
  s.mover->DurationLock = 5;
  s.boat({0, 0, 60});
  // About 40.3 away against 60 for the boat dead ahead. The one behind is nearest of all at 20, so
  // picking by distance alone would choose wrongly.
  SceneObject* nearer = s.boat({5, 0, 40});
  s.boat({0, 0, -20});  // behind
  MoverMissile* m = s.fire();
  s.frames(7);
  EXPECT_EQ(m->Target.get(), nearer);
  EXPECT_TRUE(m->isLocked());
}

TEST(MoverMissile, AWarheadGoesOffHalfASecondBeforeTheEndOfLife) {
  MissileScene s;
  s.mover->LifeTime = 2;
  auto* warhead = s.round->addComponent<Damage>();
  warhead->Explosive = true;
  warhead->ExplosionRadius = 3;
  auto* probe = s.target("Probe", {0, 0, 0}, 100, "Enemy", {1, 1, 1});
  MoverMissile* m = s.fire();
  engine::Ref<SceneObject> missile = &m->object();
  s.run(1.45);
  ASSERT_TRUE(missile);
  // With a life of 2 s the warhead is due at 1.5. The probe is brought to the missile at 1.45,
  // which leaves it about 2 units of flight before then, less than the radius of 3.
  probe->transform().setPosition(missile->transform().position());
  s.run(0.1);
  EXPECT_FALSE(missile);
  EXPECT_EQ(probe->HP, 80);
}

TEST(MoverMissile, WithoutWarheadItDisappearsAtTheEndOfLife) {
  MissileScene s;
  s.mover->LifeTime = 1;
  engine::Ref<SceneObject> missile = &s.fire()->object();
  s.run(0.9);
  EXPECT_TRUE(missile);
  s.run(0.15);
  EXPECT_FALSE(missile);
}

// ---------------------------------------------------------------- hit-scan

TEST(RayShoot, HitsTheFirstObjectOnItsRayAndDrawsTheTrail) {
  combat_test::Scene s;
  SceneObject* ray = s.prefab("Ray");
  auto* shot = ray->addComponent<RayShoot>();
  shot->Range = 100;
  shot->LifeTime = 0.5f;
  shot->Trail = ray->addComponent<engine::LineRenderer>();
  auto* victim = s.target("Boat", {0, 0, 30});
  SceneObject* copy = combat::spawn(*ray, {0, 0, 0}, Quaternion::identity());
  engine::Ref<SceneObject> ref = copy;
  s.frames();
  auto* fired = copy->getComponent<RayShoot>();
  // The ray stops at the front face of the target, 2 in front of its centre at 30, and one frame
  // is enough for the hit and the damage.
  EXPECT_NEAR(fired->AimPoint.z, 28, 1e-3f);
  EXPECT_EQ(victim->HP, 80);
  ASSERT_EQ(fired->Trail->positionCount(), 2);
  EXPECT_EQ(fired->Trail->positions[1], fired->AimPoint);
  s.run(0.6);
  EXPECT_FALSE(ref);
}

}  // namespace
