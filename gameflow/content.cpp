#include "gameflow/content.h"

#include "gameflow/level_selection.h"
#include "menus/store_manager.h"

namespace gameflow {

// The content's checks and the screens that show it agree on these.
static_assert(kLevelCount == LevelSelection::kLastLevel);
static_assert(content::kMaxBarHP == Orvik::StoreManager::kMaxHP);
static_assert(content::kMaxBarArmor == Orvik::StoreManager::kMaxArmor);
static_assert(content::kMaxBarSpeed == Orvik::StoreManager::kMaxSpeed);
static_assert(content::kMaxBarTurn == Orvik::StoreManager::kMaxTurn);

}  // namespace gameflow
