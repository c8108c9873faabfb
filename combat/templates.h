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
#include "gameflow/content.h"

// ---------------------------------------------------------------- enemies.json

namespace combat {

inline constexpr int kEnemyTypeCount = 6;
// Projectiles fly on this layer, which the turrets' scans leave out.
inline constexpr int kProjectileLayer = 8;
// Checkpoint markers: only ships pass through them, projectiles never meet them.
inline constexpr int kCheckpointLayer = 9;

// A turret gun of the enemies.
struct WeaponSpec {
  std::string projectile;  // "light", "heavy" or "ray" (hit-scan)
  float fireRate = 0.1f;
  int32_t ammo = 10;
  float reload = 1;
  int32_t barrels = 1;  // muzzle points, fired in turn
};

struct TurretMount {
  engine::Vector3 position;  // on the hull
  float yaw = 0;             // rest heading relative to the bow
  std::string weapon;        // a key of `EnemyContent::weapons`
};

struct EnemyKind {
  int32_t hp = 100;
  engine::Vector3 hull{5, 5, 18};  // beam, height, length of the box collider
  float mass = 50;
  float range = 90;  // of its turrets' scan
  float sight = 60;  // its lookouts' detecting distance; its guns hold fire till then
  std::vector<TurretMount> turrets;
};

struct EnemyPlacement {
  EnemyType type = EnemyType::Crusier;
  engine::Vector3 position;  // under the level's content object
  float yaw = 0;
  float speed = 0;  // above 0: rides the level's path at this speed
  std::string weapon;  // when set, every turret of this vessel carries it
};

// A vessel that only sails the level's path: "wreck", "barge" or "patrol".
struct PropPlacement {
  std::string kind;
  engine::Vector3 position;  // under the level's content object
  float yaw = 0;
  float speed = 3;
};

struct LevelEnemies {
  float strength = 1;  // multiplies the kinds' hit points
  std::vector<EnemyPlacement> enemies;
  // The level's "Waypoints" path, sailed `laps` times; empty: none.
  std::vector<engine::Vector3> path;
  int32_t laps = 1;
  std::vector<PropPlacement> props;
};

struct EnemyContent {
  std::map<std::string, WeaponSpec, std::less<>> weapons;
  std::array<EnemyKind, kEnemyTypeCount> kinds;  // by EnemyType
  std::vector<LevelEnemies> levels;              // exactly gameflow::kLevelCount
};

// Throws gameflow::ContentError naming the file and the field.
EnemyContent parseEnemies(std::string_view json, const std::string& file);
EnemyContent loadEnemies(const std::filesystem::path& directory);
// content/enemies.json of the configured content folder, read once.
const EnemyContent& enemyContent();

// The names of the weapon packs' objects, as the HUD shows them, for the pack
// names of ships.json ("torpedoes" -> "Torpedoes").
std::string_view weaponPackName(std::string_view pack);

// The name used in enemies.json and in messages ("Crusier", "OilTankers"...).
std::string_view enemyTypeName(EnemyType type);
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
                                                   const std::vector<gameflow::ShipContent>& ships);
// The same for content/ships.json.
std::vector<engine::SceneObject*> buildPlayerShips(engine::Engine& engine);
engine::SceneObject* buildPlayerShip(engine::Engine& engine, const gameflow::ShipContent& ship,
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
