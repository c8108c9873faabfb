#pragma once
// The game's data files, read and checked in one place for every folder:
// ships.json, levels.json, settings.json and enemies.json.
//
// Each loader checks every field it reads and refuses what no level could
// play; a malformed or incomplete file throws ContentError with a message
// that names the file and the field, e.g. "content/levels.json:
// levels[3].timeLimit must be a positive number", so the start can stop with
// that message instead of running on half a file. A new optional field is
// read with `if (entry.has("name"))` and keeps its default otherwise.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vector.h"
#include "framework/content/content_field.h"
#include "framework/content/enemy_type.h"

namespace content {

// The number of levels the level selection offers; levels.json and
// enemies.json hold exactly this many.
inline constexpr int kLevelCount = 10;
inline constexpr int kEnemyTypeCount = 6;

// The store's bars run from 0 to these.
inline constexpr float kMaxBarHP = 100;
inline constexpr float kMaxBarArmor = 10;
inline constexpr float kMaxBarSpeed = 50;
inline constexpr float kMaxBarTurn = 10;

// The gameplay settings of one ship template (its ship controller and damage
// receiver); the store's figures below serve the store's bars only.
struct ShipSettings {
  float m_FinalSpeed = 100;
  float m_boatAudioMinPitch = 0.4f;
  float m_boatAudioMaxPitch = 1.2f;
  bool m_enableAudio = true;
  int32_t HP = 100;
  int32_t maxHealth = 1000;
};

struct ShipContent {
  std::string name;
  float price = 0;
  // Store bars, each from 0 to its kMaxBar... figure.
  float hp = 0;
  float armor = 0;
  float speed = 0;
  float turn = 0;
  ShipSettings settings;
  // Manually fired weapon packs, in switching order (names of kWeaponPacks).
  std::vector<std::string> packs;
};

// The weapon packs a ship of ships.json may carry.
inline constexpr std::string_view kWeaponPacks[] = {"torpedoes", "rockets", "railgun", "tesla"};

struct LevelContent {
  std::string objective;
  int32_t timeLimit = 0;    // whole seconds
  int32_t killsNeeded = 0;  // at least 1 for a kill level; 0 for a checkpoint level
  engine::Vector3 startPosition;
  float startYaw = 0;  // degrees
  // "objectiveType": "checkpoints": the course to sail, in order; empty for
  // a kill level.
  std::vector<engine::Vector3> checkpoints;
};

struct MenuSettings {
  std::string privacyPolicyUrl;
  std::string developerPageUrl;
};

// A turret gun of the enemies.
struct WeaponStats {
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
  float speed = 0;     // above 0: rides the level's path at this speed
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
  std::map<std::string, WeaponStats, std::less<>> weapons;
  std::array<EnemyKind, kEnemyTypeCount> kinds;  // by EnemyType
  std::vector<LevelEnemies> levels;              // exactly kLevelCount
};

struct GameContent {
  std::vector<ShipContent> ships;
  std::vector<LevelContent> levels;
  MenuSettings settings;
};

// The name used in enemies.json and in messages ("Crusier", "OilTankers"...).
std::string_view enemyTypeName(EnemyType type);

// `file` is the name used in messages.
std::vector<ShipContent> parseShips(std::string_view json, const std::string& file);
std::vector<LevelContent> parseLevels(std::string_view json, const std::string& file);
MenuSettings parseSettings(std::string_view json, const std::string& file);
EnemyContent parseEnemies(std::string_view json, const std::string& file);

// What only the two files together can tell: every level's kill target can
// be met by the enemies it places. Names `levelsFile`.
void checkLevelsAgainstEnemies(const std::vector<LevelContent>& levels, const EnemyContent& enemies,
                               const std::string& levelsFile);

// Reads ships.json, levels.json and settings.json from `directory`; messages
// name each file by its path there.
GameContent loadContent(const std::filesystem::path& directory);
EnemyContent loadEnemies(const std::filesystem::path& directory);

// The folder the content is read from: the one given to
// useContentDirectory(), else the first of "content" beside the program,
// "../share/broadside/content" from the program's folder, and the source
// folder the build was configured with, that holds ships.json.
std::filesystem::path contentDirectory();
void useContentDirectory(std::filesystem::path directory);

}  // namespace content
