#pragma once
// The game's data files: ships, levels and the menu's settings.
//
// Each loader checks every field it reads; a malformed or incomplete file
// throws ContentError with a message that names the file and the field, e.g.
// "content/levels.json: levels[3].timeLimit must be a positive number", so the
// start can stop with that message instead of running on half a file.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vector.h"

class MultiTask;
class MenuManager;
class ShipController;
namespace engine {
class SceneObject;
}
namespace Orvik {
struct _StoreElementProperties;
}

namespace gameflow {

class ContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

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
  // Store bars, each from 0 to the store's maximum for it (StoreManager::kMax...).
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

struct GameContent {
  std::vector<ShipContent> ships;
  std::vector<LevelContent> levels;
  MenuSettings settings;
};

// The number of levels the level selection offers; levels.json holds exactly
// this many.
inline constexpr int kLevelCount = 10;

// `file` is the name used in messages.
std::vector<ShipContent> parseShips(std::string_view json, const std::string& file);
std::vector<LevelContent> parseLevels(std::string_view json, const std::string& file);
MenuSettings parseSettings(std::string_view json, const std::string& file);

// Scene building: the content's values on the components that use them.
// `objective`'s start point, when set, is placed at the level's start.
void applyLevel(const LevelContent& level, MultiTask& objective);
Orvik::_StoreElementProperties storeElement(const ShipContent& ship, engine::SceneObject* model);
void applySettings(const MenuSettings& settings, MenuManager& menu);
// The controller's part of a ship's settings: speed and engine-pitch range.
void applyShip(const ShipSettings& settings, ShipController& ship);

// Reads ships.json, levels.json and settings.json from `directory`.
GameContent loadContent(const std::filesystem::path& directory);
// The folder the build was configured with.
std::filesystem::path defaultContentDirectory();

}  // namespace gameflow
