#pragma once
// The gameplay scene's content: the player's ships waiting to be spawned and
// the ten levels with their objectives, start points and enemies.

#include <vector>

#include "engine/core/engine.h"
#include "gameflow/content.h"
#include "gameflow/level_data.h"
#include "menus/store_selector.h"

namespace scenes {

// One inactive ship per entry of the store, in store order.
Orvik::StoreSelector buildPlayerShips(engine::Engine& engine,
                                      const gameflow::GameContent& content);
// One objective per level, in level order, each on its level's content object.
std::vector<engine::Ref<MultiTask>> buildLevels(engine::Engine& engine,
                                                const gameflow::GameContent& content);

}  // namespace scenes
