#pragma once
// The gameplay scene's content: the player's ships waiting to be spawned and
// the ten levels with their objectives, start points and enemies.

#include <vector>

#include "engine/core/engine.h"
#include "gameflow/checkpoint_objective.h"
#include "gameflow/content.h"
#include "gameflow/level_data.h"
#include "menus/store_selector.h"

namespace scenes {

// The minimap's icon for the armed checkpoint marker.
inline constexpr int kCheckPointIcon = 3;

// One inactive ship per entry of the store, in store order.
Orvik::StoreSelector buildPlayerShips(engine::Engine& engine,
                                      const gameflow::GameContent& content);
// One objective per level, in level order, each on its level's content object.
std::vector<engine::Ref<MultiTask>> buildLevels(engine::Engine& engine,
                                                const gameflow::GameContent& content);
// Per level, its checkpoint course (empty for a kill level), under the level's
// content object as "CheckPointCourse": the checkpoints "CheckPoint1"... and
// the hidden template of the marker. The armed marker, a copy made when the
// level starts, is the active object named kCheckPointTrigger.
std::vector<engine::Ref<CheckPoints>> buildCheckPointCourses(
    engine::Engine& engine, const gameflow::GameContent& content,
    const std::vector<engine::Ref<MultiTask>>& levels);

inline constexpr const char* kCheckPointTrigger = "CheckPointTrigger";
// Radius of the marker's trigger.
inline constexpr float kCheckPointRadius = 14;

}  // namespace scenes
