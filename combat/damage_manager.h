#pragma once
// Damage receivers: the base `DamageManager` that plain targets carry, and the
// game's own receivers for enemies and for the player's ship. Projectiles
// reach them through the engine message "ApplyDamage" with an int amount.

#include <cstdint>
#include <functional>
#include <vector>

#include "combat/object_pool.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/content/enemy_type.h"

class DamageManager : public engine::Component {
 public:
  // One is played per hit.
  std::vector<engine::AudioClipPtr> HitSound;
  // Spawned at death.
  engine::Ref<engine::SceneObject> Effect;
  int32_t HP = 100;

  // Only while `HP` is not negative; dies when it falls below 1.
  virtual void ApplyDamage(int damage);
  virtual void Dead();

  bool receiveMessage(std::string_view message, const engine::MessageArg& arg) override;

 protected:
  // The own pool component, taken at creation.
  engine::Ref<ObjectPool> objPool;

  void onCreate() override;
  void playHitSound();
  // The death effect at the object's pose; `parent` only for a plain copy.
  void spawnEffect(engine::Transform* parent);

 private:
  // A hit that finds exactly 0 hit points must not run the death again.
  bool died_ = false;
};

// EnemyType: framework/content/enemy_type.h, shared with the content files.

class DamageManagerEnemy : public DamageManager {
 public:
  DamageManagerEnemy() { HP = 100; }

  // Chooses the death motion.
  EnemyType enemyType = EnemyType::BattleShip;

 private:
  bool isdead = false;

 public:
  // Fill = remaining fraction of the hit points at creation.
  engine::Ref<engine::Image> HealthBar;
  // The figure beside the bar; may be empty.
  engine::Ref<engine::Text> HealthText;

 private:
  float maxHealth = 0;

 public:
  void ApplyDamage(int damage) override;
  void Dead() override;

  bool dead() const { return isdead; }
  float maxHealthAtCreation() const { return maxHealth; }

 protected:
  void onCreate() override;
};

class DamageManagerPlayer : public DamageManager {
 public:
  DamageManagerPlayer() { HP = 100; }

  // Divisor of the bar.
  int32_t maxHealth = 1000;
  engine::Ref<engine::Image> healthBar;
  // The figure beside the bar; may be empty.
  engine::Ref<engine::Text> healthText;
  // Ends the level once the ship is lost (kPlayerFailureDelay after its
  // death); the scene wires it to the game controller.
  std::function<void()> onLevelLost;

  void ApplyDamage(int damage) override;
  // Runs once: the ship is lost for this level.
  void Dead() override;

  bool dead() const { return dead_; }
  // The ship was lost by running into an enemy rather than to its hits.
  bool rammed() const { return rammed_; }
  // The level failure is still owed (its 2 seconds have not passed).
  bool failurePending() const { return failureDue_ >= 0; }

 protected:
  void onEnable() override;
  void onCollisionBegin(const engine::Collision& collision) override;

 private:
  void requestFailure(float seconds);

  bool dead_ = false;
  bool rammed_ = false;
  double failureDue_ = -1;  // game time
  engine::RoutineHandle failure_;
};

// The delay between the player's death and the level's failure, game seconds.
inline constexpr float kPlayerFailureDelay = 2;
