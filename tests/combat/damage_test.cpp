/*
 * Sends "ApplyDamage" messages to the enemy, base and player damage receivers and checks hit
 * points, health bar, sounds, death messages and what follows a death. The scene structs wire a
 * receiver to a bar, a clip and message counters in their member initializers, and the tests then
 * alternate hits with steps of the simulated clock. Hits take effect inside the message call, so
 * many checks follow without a frame in between, while delayed results are bracketed by a run that
 * stops just short of the deadline and one that passes it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "combat/automatic_weapons.h"
#include "combat/damage_manager.h"
#include "combat/ship_controller.h"
#include "combat_fixture.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/image.h"
#include "gameflow/game_controller.h"

namespace {

using combat_test::countLines;
using combat_test::MessageCounter;
using engine::SceneObject;
using engine::Vector3;

// Counts the sound objects that exist at this moment, not those ever made, so the tests read it
// right after the hits, before the clock moves on.
int oneShotSounds(engine::Engine& e) {
  int n = 0;
  for (SceneObject* o : e.allObjects()) n += o->name() == "One shot audio" ? 1 : 0;
  return n;
}

// Members are initialized in the order written: the base scene supplies the engine first, and the
// enemy must come before the two counters, whose initializers dereference it.
struct EnemyScene : combat_test::Scene {
  DamageManagerEnemy* enemy = target<DamageManagerEnemy>("Cruiser", {0, 0, 0}, 100);
  engine::Image* bar = e.createObject("Bar")->addComponent<engine::Image>();
  MessageCounter* dead = enemy->object().addComponent<MessageCounter>("OnDead");
  MessageCounter* stop = enemy->object().addComponent<MessageCounter>("StopWeapons");

  EnemyScene() {
    enemy->HealthBar = bar;
    enemy->HitSound = {engine::AudioClip::make("hit", 0.2f)};
  }
  void hit(int damage) { enemy->object().sendMessage("ApplyDamage", damage); }
};

TEST(DamageManagerEnemy, FourHitsOfThirtyKillOnceAndAFifthFindsNegativeHitPoints) {
  EnemyScene s;
  // Each value is the remaining hit points over the starting 100: 70, 40 and 10 give 0.7, 0.4 and
  // 0.1, and the fourth hit leaves -20.
  const std::vector<float> bars = {0.7f, 0.4f, 0.1f, 0.0f};  // -0.2 clamped by the image
  for (float expected : bars) {
    s.hit(30);
    EXPECT_NEAR(s.bar->fillAmount(), expected, 1e-6f);
  }
  // Hit points are not clamped at zero: 100 - 4 * 30 = -20. That negative value is what makes the
  // receiver ignore the next hit.
  EXPECT_EQ(s.enemy->HP, -20);
  EXPECT_EQ(s.dead->count, 1);
  EXPECT_EQ(s.stop->count, 1);
  // Death takes the "Enemy" tag away, so a search by that tag no longer finds the wreck.
  EXPECT_EQ(s.enemy->object().tag(), "Untagged");

  // Rejecting a hit means no change at all: no loss of hit points, no log line, no sound and no
  // second death message.
  s.hit(30);
  EXPECT_EQ(s.enemy->HP, -20);
  EXPECT_EQ(countLines(s.log, "Apply Damage"), 4);
  EXPECT_EQ(oneShotSounds(s.e), 4);
  EXPECT_EQ(s.dead->count, 1);
}

TEST(DamageManagerEnemy, AHitFindingExactlyZeroStillAppliesButDoesNotDieAgain) {
  EnemyScene s;
  s.hit(50);
  s.hit(50);
  EXPECT_EQ(s.enemy->HP, 0);
  EXPECT_EQ(s.dead->count, 1);
  // Hits are refused below zero but not at zero, so this one still lowers 0 to -50 and writes a
  // third log line. Death was already reported by the second hit and must not be reported again.
  s.hit(50);
  EXPECT_EQ(s.enemy->HP, -50);
  EXPECT_EQ(countLines(s.log, "Apply Damage"), 3);
  EXPECT_EQ(s.log.lines().back().context, "Cruiser");
  EXPECT_FLOAT_EQ(s.bar->fillAmount(), 0);
  EXPECT_EQ(s.dead->count, 1);
  EXPECT_EQ(s.stop->count, 1);
}

TEST(DamageManagerEnemy, TheBarDividesByTheHitPointsAtCreation) {
  combat_test::Scene s;
  SceneObject* o = s.prefab("Tanker");
  auto* enemy = o->addComponent<DamageManagerEnemy>();
  enemy->HP = 400;  // set before the object comes to life, as templates do
  auto* bar = s.e.createObject("Bar")->addComponent<engine::Image>();
  enemy->HealthBar = bar;
  // Activation comes after the hit points are set because the bar's divisor is taken when the
  // object comes to life. One hit of 100 then leaves 300 of 400, a fill of 0.75.
  o->setActive(true);
  o->sendMessage("ApplyDamage", 100);
  EXPECT_FLOAT_EQ(bar->fillAmount(), 0.75f);
}

TEST(DamageManagerEnemy, DiesIntoThePoolAtOnceOrIsDestroyedTenSecondsLater) {
  EnemyScene unpooled;
  // The reference turns false once the object is destroyed, so it can be tested where a raw
  // pointer would dangle.
  engine::Ref<SceneObject> wreck = &unpooled.enemy->object();
  unpooled.hit(100);
  // The two runs bracket the ten second delay: the wreck is still there at 9.9 s and gone at 10.1
  // s.
  unpooled.run(9.9);
  EXPECT_TRUE(wreck);
  unpooled.run(0.2);
  EXPECT_FALSE(wreck);

  combat_test::Scene pooled;
  pooled.withPool();
  SceneObject* o = pooled.e.createObject("Boat");
  o->addComponent<ObjectPool>();
  o->addComponent<DamageManagerEnemy>();
  auto* relay = o->addComponent<MessageCounter>("OnDead");
  o->sendMessage("ApplyDamage", 100);
  // No frame has run since the hit, so the return to the pool happens within the message call
  // itself.
  EXPECT_FALSE(o->activeSelf());
  EXPECT_EQ(relay->count, 1);  // sent after the return, to the waiting object
}

// One row gives an enemy kind, whether its body starts kinematic, and the state expected after
// death. The two trigger flags tell kinds that turn both box colliders into triggers from a kind
// that turns just the first.
struct MotionCase {
  EnemyType type;
  bool kinematicBefore;
  bool boxesTrigger;
  bool firstTrigger;
  bool gravity;
  bool kinematicAfter;
};

class DeathMotion : public testing::TestWithParam<MotionCase> {};

TEST_P(DeathMotion, FollowsTheKind) {
  const MotionCase& c = GetParam();
  combat_test::Scene s;
  auto* enemy = s.target<DamageManagerEnemy>("Enemy", {0, 0, 0}, 10);
  SceneObject& o = enemy->object();
  // A second box shows whether a kind changes the first box or both, and the sphere shows that
  // other collider shapes are left alone.
  auto* second = o.addComponent<engine::BoxCollider>();
  auto* sphere = o.addComponent<engine::SphereCollider>();
  auto* body = o.addComponent<engine::Rigidbody>();
  body->setKinematic(c.kinematicBefore);
  // Gravity starts off for each kind, so finding it on afterwards can be put down to the death.
  body->setUseGravity(false);
  enemy->enemyType = c.type;
  o.sendMessage("ApplyDamage", 10);

  // The lookup returns the first box, the one the scene's target helper added, which is a trigger
  // under either flag.
  EXPECT_EQ(o.getComponent<engine::BoxCollider>()->isTrigger(), c.boxesTrigger || c.firstTrigger);
  EXPECT_EQ(second->isTrigger(), c.boxesTrigger);
  EXPECT_FALSE(sphere->isTrigger());
  EXPECT_EQ(body->useGravity(), c.gravity);
  EXPECT_EQ(body->isKinematic(), c.kinematicAfter);
}

// Ships drop through their box triggers with gravity on, while cannons and tanks just stop being
// kinematic. The oil tanker mixes both: it leaves the kinematic state, gains gravity and makes its
// first box alone a trigger.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DeathMotion,
    testing::Values(MotionCase{EnemyType::BattleShip, false, true, false, true, false},
                    MotionCase{EnemyType::Crusier, false, true, false, true, false},
                    MotionCase{EnemyType::Cannons, true, false, false, false, false},
                    MotionCase{EnemyType::Tank, true, false, false, false, false},
                    MotionCase{EnemyType::AircraftCarrier, false, true, false, true, false},
                    MotionCase{EnemyType::OilTankers, true, false, true, true, false}));

TEST(DamageManagerEnemy, ACannonIsFlungUpward) {
  combat_test::Scene s;
  auto* enemy = s.target<DamageManagerEnemy>("Cannon", {0, 0, 0}, 10);
  enemy->enemyType = EnemyType::Cannons;
  auto* body = enemy->object().addComponent<engine::Rigidbody>();
  body->setKinematic(true);
  body->setUseGravity(false);
  s.frames();
  enemy->object().sendMessage("ApplyDamage", 10);
  // With gravity off, upward speed can come just from the push at death, and a few physics frames
  // are needed before it shows in the position.
  s.frames(3);
  EXPECT_GT(body->velocity().y, 1);
  EXPECT_GT(enemy->transform().position().y, 0);
}

TEST(DamageManager, TheBaseDiesOnceBelowOneAndPushesItsBody) {
  combat_test::Scene s;
  auto* plain = s.target("Buoy", {0, 0, 0}, 100, "Untagged");
  auto* body = plain->object().addComponent<engine::Rigidbody>();
  body->setKinematic(true);
  body->setUseGravity(false);
  auto* dead = plain->object().addComponent<MessageCounter>("OnDead");
  s.frames();
  // The hit points go 100, 50, 0, -50. The second hit kills because zero is below one, and the
  // third is still subtracted without a second "OnDead".
  for (int damage : {50, 50, 50}) plain->object().sendMessage("ApplyDamage", damage);
  EXPECT_EQ(plain->HP, -50);
  EXPECT_EQ(dead->count, 1);
  EXPECT_FALSE(body->isKinematic());
  s.frames(2);
  EXPECT_GT(body->velocity().y, 0);
}

// ---------------------------------------------------------------- player

struct PlayerScene : combat_test::Scene {
  SceneObject* failed = e.createObject("Failed");
  GameController* game = e.createObject("Game")->addComponent<GameController>();
  // The ship has to exist before the receiver and the counter below, which are added to its object
  // in their own initializers.
  ShipController* ship = createShip(e, "Player");
  DamageManagerPlayer* player = ship->object().addComponent<DamageManagerPlayer>();
  engine::Image* bar = e.createObject("Bar")->addComponent<engine::Image>();
  MessageCounter* dead = ship->object().addComponent<MessageCounter>("OnDead");

  PlayerScene() {
    failed->setActive(false);
    game->levelFailedPanel = failed;
    ship->object().setTag("Player");
    player->HP = player->maxHealth = 100;
    player->healthBar = bar;
    player->HitSound = {engine::AudioClip::make("hit", 0.2f)};
    // The callback holds a checked reference rather than a raw pointer, so it does nothing if the
    // game controller is gone when the delay ends.
    player->onLevelLost = [game = engine::Ref<GameController>(game)] {
      if (game) game->ShowLevelFailed();
    };
    frames();
  }
  void hit(int damage) { ship->object().sendMessage("ApplyDamage", damage); }
  bool levelFailed() const { return failed->activeSelf(); }
};

TEST(DamageManagerPlayer, RammingAnEnemyKillsAtFullHealthAndFailsTheLevelTwoSecondsLater) {
  PlayerScene s;
  SceneObject* rock = s.e.createObject("Reef");
  rock->setTag("Enemy");
  rock->transform().setPosition({0, 0, 6});
  rock->addComponent<engine::BoxCollider>()->setSize({6, 4, 4});
  s.frames(2);
  EXPECT_EQ(s.dead->count, 1);
  // Ramming kills without taking hit points, so death cannot be recognized from them alone.
  EXPECT_EQ(s.player->HP, 100);
  EXPECT_TRUE(s.ship->object().getComponent<engine::BoxCollider>()->isTrigger());
  EXPECT_TRUE(s.player->failurePending());

  // Together with the two frames above this reaches about 1.93 s, short of the two second delay,
  // and the next run carries it past 2 s.
  s.run(1.9);
  EXPECT_FALSE(s.levelFailed());
  s.run(0.15);
  EXPECT_TRUE(s.levelFailed());
  EXPECT_FALSE(s.player->failurePending());

  s.hit(100);  // a later hit to 0 is no second death
  EXPECT_EQ(s.dead->count, 1);
}

TEST(DamageManagerPlayer, AHitToExactlyZeroKillsAndTheNextOnlyLowersTheHitPoints) {
  PlayerScene s;
  s.hit(60);
  EXPECT_FLOAT_EQ(s.bar->fillAmount(), 0.4f);
  s.hit(40);
  EXPECT_EQ(s.player->HP, 0);
  EXPECT_EQ(s.dead->count, 1);
  // At exactly zero a hit still counts, taking 0 to -10 and playing a third sound. The one after
  // it finds a negative value and changes nothing.
  s.hit(10);
  EXPECT_EQ(s.player->HP, -10);
  EXPECT_EQ(oneShotSounds(s.e), 3);
  EXPECT_EQ(s.dead->count, 1);
  s.hit(10);
  EXPECT_EQ(s.player->HP, -10);
  EXPECT_EQ(oneShotSounds(s.e), 3);
  s.run(2.1);
  EXPECT_TRUE(s.levelFailed());
}

TEST(DamageManagerPlayer, APauseDuringTheTwoSecondsDelaysTheFailureButDoesNotLoseIt) {
  PlayerScene s;
  s.hit(100);
  s.run(1);
  // What the pause screen does: freeze time, take the ship away.
  s.e.time().setTimeScale(0);
  s.ship->object().setActive(false);
  // Five seconds with time frozen and the ship inactive must add nothing to the countdown, which
  // stands at 1 s. After the resume, 0.9 s brings it to 1.9 s and a further 0.15 s to 2.05 s.
  s.run(5);
  EXPECT_FALSE(s.levelFailed());
  s.ship->object().setActive(true);
  s.e.time().setTimeScale(1);
  s.run(0.9);
  EXPECT_FALSE(s.levelFailed());
  s.run(0.15);
  EXPECT_TRUE(s.levelFailed());
}

}  // namespace
