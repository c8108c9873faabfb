/*
 * Turns hits into lost hit points and, when these run out, into death. A hit arrives as the
 * message "ApplyDamage" and runs the receiver's own override, which plays a sound, lowers HP,
 * refreshes the health bar for enemies and the player, and calls Dead. Dead spawns the effect,
 * gives the body its last motion and sends "OnDead" to the object. Enemies and plain targets then
 * leave through their pool or a delayed destroy, while the player's ship stays and a timed wait
 * reports the lost level.
 */
#include "combat/damage_manager.h"

#include <algorithm>

#include "combat/health_bar.h"
#include "engine/audio/audio_source.h"
#include "engine/core/contact.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "framework/coroutines.h"
#include "framework/tools/random.h"

using engine::Vector3;

namespace {

constexpr float kDeathPush = 1500;
constexpr float kSinkTorque = -20;
constexpr float kWreckSeconds = 10;

}  // namespace

// ---------------------------------------------------------------- base

void DamageManager::onCreate() { objPool = object().getComponent<ObjectPool>(); }

bool DamageManager::receiveMessage(std::string_view message, const engine::MessageArg& arg) {
  if (message == "ApplyDamage") {
    ApplyDamage(arg.asInt());
    return true;
  }
  return engine::Component::receiveMessage(message, arg);
}

void DamageManager::playHitSound() {
  if (HitSound.empty()) return;
  const auto index = Orvik::Random::range(0, static_cast<int32_t>(HitSound.size()));
  if (HitSound[static_cast<size_t>(index)])
    engine::AudioSource::playClipAtPoint(HitSound[static_cast<size_t>(index)],
                                         transform().position());
}

void DamageManager::spawnEffect(engine::Transform* parent) {
  engine::SceneObject* effect = Effect.get();
  if (!effect) return;
  const Vector3 position = transform().position();
  const engine::Quaternion rotation = transform().rotation();
  // The pool manager gets only the template and the pose, so `parent` matters just for the plain
  // copy, which is switched on whatever the template's state.
  if (ObjectPoolManager* manager = WeaponSystem::Pool.get()) {
    manager->Instantiate(*effect, position, rotation);
    return;
  }
  engine::SceneObject* copy = engine().copyObject(*effect, position, rotation, parent);
  copy->setActive(true);
}

void DamageManager::ApplyDamage(int damage) {
  // Zero still passes: with 10 hit points a hit of 10 leaves 0 and kills, a further 5 sounds and
  // leaves -5 without a second death, and later hits are ignored.
  if (HP < 0) return;
  playHitSound();
  HP -= damage;
  if (HP < 1 && !died_) {
    died_ = true;
    Dead();
  }
}

void DamageManager::Dead() {
  spawnEffect(nullptr);
  if (auto* body = object().getComponent<engine::Rigidbody>()) {
    body->setKinematic(false);
    body->addForce(transform().up() * kDeathPush, engine::ForceMode::Force);
  }
  if (ObjectPool* pool = objPool.get())
    pool->Destroying();
  else
    engine().destroy(&object(), kWreckSeconds);
  object().sendMessage("OnDead");
}

// ---------------------------------------------------------------- enemy

void DamageManagerEnemy::onCreate() {
  DamageManager::onCreate();
  // The bar's full mark is taken once, so HP must have its starting value before creation.
  maxHealth = static_cast<float>(HP);
}

void DamageManagerEnemy::ApplyDamage(int damage) {
  if (HP < 0) return;
  HP -= damage;
  engine::log::info("Apply Damage", &object());
  // Templates give positive hit points; a zero must not put NaN in the bar.
  ShowHealth(HealthBar.get(), HealthText.get(), HP, maxHealth);
  playHitSound();
  if (HP <= 0 && !isdead) {
    isdead = true;
    Dead();
  }
}

void DamageManagerEnemy::Dead() {
  engine::SceneObject& self = object();
  // Without its tag the wreck is no target for scans seeking "Enemy", and touching it does not
  // count as ramming.
  self.setTag("Untagged");
  // A wreck has nothing left to show.
  if (engine::Image* bar = HealthBar.get())
    if (engine::Transform* back = bar->transform().parent()) back->object().setActive(false);
  spawnEffect(&transform());

  auto* body = self.getComponent<engine::Rigidbody>();
  auto boxesBecomeTriggers = [&] {
    for (engine::BoxCollider* box : self.getComponents<engine::BoxCollider>())
      box->setIsTrigger(true);
  };
  switch (enemyType) {
    case EnemyType::BattleShip:
    case EnemyType::Crusier:
      boxesBecomeTriggers();
      if (body) {
        body->addTorque(transform().right() * kSinkTorque, engine::ForceMode::Force);
        body->setUseGravity(true);
      }
      break;
    case EnemyType::Cannons:
    case EnemyType::Tank:
      if (body) {
        body->setKinematic(false);
        body->addForce(transform().up() * kDeathPush, engine::ForceMode::Force);
      }
      break;
    case EnemyType::AircraftCarrier:
      boxesBecomeTriggers();
      if (body) body->setUseGravity(true);
      break;
    case EnemyType::OilTankers:
      // Only the first collider found, of whatever shape, becomes a trigger; further ones stay
      // solid.
      if (auto* first = self.getComponent<engine::Collider>()) first->setIsTrigger(true);
      if (body) {
        body->setKinematic(false);
        body->setUseGravity(true);
      }
      break;
  }

  if (ObjectPool* pool = objPool.get())
    pool->Destroying();
  else
    engine().destroy(&self, kWreckSeconds);
  // Switches off the turrets of a controller on this object; "OnDead" then stops an EnemyAlert's
  // rider and light.
  self.sendMessage("StopWeapons");
  self.sendMessage("OnDead");
}

// ---------------------------------------------------------------- player

void DamageManagerPlayer::ApplyDamage(int damage) {
  if (HP < 0) return;
  playHitSound();
  HP -= damage;
  ShowHealth(healthBar.get(), healthText.get(), HP, static_cast<float>(maxHealth));
  // A hit at exactly 0, or one after a ramming death, calls Dead again, which returns at once.
  if (HP <= 0) Dead();
}

void DamageManagerPlayer::Dead() {
  // Dying twice would push twice and fail the level twice.
  if (dead_) return;
  dead_ = true;
  spawnEffect(nullptr);
  engine::SceneObject& self = object();
  if (auto* hull = self.getComponent<engine::BoxCollider>()) hull->setIsTrigger(true);
  if (auto* body = self.getComponent<engine::Rigidbody>())
    body->addTorque(transform().right() * kSinkTorque, engine::ForceMode::Force);
  requestFailure(kPlayerFailureDelay);
  self.sendMessage("OnDead");
}

void DamageManagerPlayer::requestFailure(float seconds) {
  // The due time outlives the routine, so an interrupted wait can resume. Death at game time 30
  // makes it 32: enabled again at 31.5 the ship waits 0.5 more, at 35 not at all.
  failureDue_ = engine().time().time() + seconds;
  failure_ = Orvik::CoroutineStatic::AfterWait(
      *this,
      [this] {
        // Cleared before the callback, so failurePending is already false inside it and a later
        // enable starts no second wait.
        failureDue_ = -1;
        if (onLevelLost) onLevelLost();
      },
      seconds, false);
}

void DamageManagerPlayer::onEnable() {
  ShowHealth(healthBar.get(), healthText.get(), HP, static_cast<float>(maxHealth));
  // Deactivating the ship (the pause screen does) ends the wait; the failure
  // is still owed, with the time that was left.
  if (failureDue_ >= 0 && !failure_.running())
    requestFailure(static_cast<float>(std::max(0.0, failureDue_ - engine().time().time())));
}

void DamageManagerPlayer::onCollisionBegin(const engine::Collision& collision) {
  if (collision.object && collision.object->compareTag("Enemy")) {
    // Must precede Dead, which sets dead_; a ship already sunk by hits that drifts into an enemy
    // is not counted as rammed.
    if (!dead_) rammed_ = true;
    Dead();
  }
}
