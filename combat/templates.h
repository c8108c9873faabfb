#pragma once
// Combat templates built in code: projectiles, effects, the player's ships and
// the enemies, plus the enemies of each level from content/enemies.json.
//
// Templates are inactive scene objects of the scene being built; the game
// copies them (StoreSelector, the object pool, the level builder).

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "combat/damage_manager.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/math/vector.h"
#include "framework/content/game_content.h"

// ---------------------------------------------------------------- enemies.json

namespace combat {

using content::kEnemyTypeCount;
// Projectiles fly on this layer, which the turrets' scans leave out.
inline constexpr int kProjectileLayer = 8;
// Checkpoint markers: only ships pass through them, projectiles never meet them.
inline constexpr int kCheckpointLayer = 9;

// enemies.json is read and checked in framework/content.
using content::EnemyContent;
using content::EnemyKind;
using content::EnemyPlacement;
using content::enemyTypeName;
using content::LevelEnemies;
using content::loadEnemies;
using content::parseEnemies;
using content::PropPlacement;
using content::TurretMount;
using content::WeaponStats;

// enemies.json of the content folder, read once.
const EnemyContent& enemyContent();

// The names of the weapon packs' objects, as the HUD shows them, for the pack
// names of ships.json ("torpedoes" -> "Torpedoes").
std::string_view weaponPackName(std::string_view pack);

// A kind's hit points at a level's strength, at least 1.
int32_t scaledHp(const EnemyKind& kind, float strength);

// ---------------------------------------------------------------- templates

// Projectile, effect and enemy templates of one scene, held inactive under
// the object "CombatTemplates".
class CombatTemplates : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> playerBullet;
  engine::Ref<engine::SceneObject> playerMissile;
  engine::Ref<engine::SceneObject> enemyBullet;  // "light"
  engine::Ref<engine::SceneObject> enemyShell;   // "heavy"
  engine::Ref<engine::SceneObject> enemyRay;     // "ray"
  engine::Ref<engine::SceneObject> muzzleFlash;
  engine::Ref<engine::SceneObject> shellCase;
  engine::Ref<engine::SceneObject> hitSpark;
  engine::Ref<engine::SceneObject> explosion;  // missile warheads
  engine::Ref<engine::SceneObject> wreck;      // death of a vessel
  engine::Ref<engine::SceneObject> debris;
  // The weapon packs' projectiles and their impacts.
  engine::Ref<engine::SceneObject> torpedo;
  engine::Ref<engine::SceneObject> torpedoBlast;  // a push and flying debris
  engine::Ref<engine::SceneObject> rocket;
  engine::Ref<engine::SceneObject> railShot;  // hit-scan
  engine::Ref<engine::SceneObject> railImpact;
  engine::Ref<engine::SceneObject> arcSource;  // chains to the targets ahead
  engine::Ref<engine::SceneObject> arcLink;
  // Path props by kind.
  std::map<std::string, engine::Ref<engine::SceneObject>, std::less<>> props;
  std::array<engine::Ref<engine::SceneObject>, kEnemyTypeCount> enemies;

  engine::SceneObject* enemy(EnemyType type) const {
    return enemies[static_cast<size_t>(type)].get();
  }
};

// The scene's templates, built on first use, with a pool manager for the
// scene when it has none (call during the scene build).
CombatTemplates& combatTemplates(engine::Engine& engine);

// An object with the scene's ObjectPoolManager and WeaponSystemManager.
engine::SceneObject* buildWeaponSystem(engine::Engine& engine);

// One inactive player ship per entry, in store order: a ShipController on a
// body afloat at y = 0, a DamageManagerPlayer with a health bar on its own
// HUD canvas, and an AutomaticWeapons hunting "Enemy" with two or more gun
// turrets (missile turrets from the third ship on). Tag "Player". The ship's
// weapon packs sit under its child "WeaponPacks", one child per pack named
// by weaponPackName, driven by a WeaponPackController and a GunHanddle.
std::vector<engine::SceneObject*> buildPlayerShips(engine::Engine& engine,
                                                   const std::vector<content::ShipContent>& ships);
// The same for content/ships.json.
std::vector<engine::SceneObject*> buildPlayerShips(engine::Engine& engine);
engine::SceneObject* buildPlayerShip(engine::Engine& engine, const content::ShipContent& ship,
                                     int storeIndex);

// The path ("Waypoints", its markers hidden once the level runs, with a
// WaypointManager) and the props of level `levelIndex` under `levelObject`.
// Returns the props; none and no path when the level has no path.
std::vector<engine::SceneObject*> buildLevelProps(engine::Engine& engine, int levelIndex,
                                                  engine::Transform& levelObject);
std::vector<engine::SceneObject*> buildLevelProps(engine::Engine& engine,
                                                  const EnemyContent& content, int levelIndex,
                                                  engine::Transform& levelObject);

// Places level `levelIndex` (0-based) of enemies.json under `levelObject`:
// copies of the enemy templates, each calling `onEnemyDead` once when it dies.
// Returns the enemies in file order.
std::vector<engine::SceneObject*> buildLevelEnemies(engine::Engine& engine, int levelIndex,
                                                    engine::Transform& levelObject,
                                                    std::function<void()> onEnemyDead);
// The same from given content (tests, tools).
std::vector<engine::SceneObject*> buildLevelEnemies(engine::Engine& engine,
                                                    const EnemyContent& content, int levelIndex,
                                                    engine::Transform& levelObject,
                                                    std::function<void()> onEnemyDead);

}  // namespace combat
