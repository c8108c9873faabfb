#pragma once
// The game's data files as the gameplay and menu scenes use them. Reading and
// checking them is framework/content's work.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vector.h"
#include "framework/content/game_content.h"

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

// Loading lives in framework/content; these names stay for the game's folders.
using content::ContentError;
using content::GameContent;
using content::kLevelCount;
using content::kWeaponPacks;
using content::LevelContent;
using content::loadContent;
using content::MenuSettings;
using content::parseLevels;
using content::parseSettings;
using content::parseShips;
using content::ShipContent;
using content::ShipSettings;

// Scene building: the content's values on the components that use them.
// `objective`'s start point, when set, is placed at the level's start.
void applyLevel(const LevelContent& level, MultiTask& objective);
Orvik::_StoreElementProperties storeElement(const ShipContent& ship, engine::SceneObject* model);
void applySettings(const MenuSettings& settings, MenuManager& menu);
// The controller's part of a ship's settings: speed and engine-pitch range.
void applyShip(const ShipSettings& settings, ShipController& ship);

// The folder the content is read from (see content::contentDirectory).
inline std::filesystem::path defaultContentDirectory() { return content::contentDirectory(); }

}  // namespace gameflow
