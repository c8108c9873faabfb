#include "scenes/level_content.h"

#include <fmt/core.h>

#include "combat/ship_controller.h"
#include "combat/templates.h"
#include "gameflow/game_controller.h"
#include "engine/camera/camera.h"

namespace scenes {

using engine::SceneObject;

Orvik::StoreSelector buildPlayerShips(engine::Engine& engine,
                                      const gameflow::GameContent& content) {
  std::vector<engine::Ref<SceneObject>> ships;
  for (SceneObject* object : combat::buildPlayerShips(engine, content.ships)) {
    auto* ship = object->getComponent<ShipController>();
    // The on-board view: a first-person camera on the bridge, off until asked.
    SceneObject* onBoard = engine.createObject("FPSMain", &object->transform());
    onBoard->transform().setLocalPosition({0, 4, 2});
    onBoard->addComponent<engine::Camera>();
    onBoard->setActive(false);
    if (ship) ship->FPSMain = onBoard;
    ships.emplace_back(object);
  }
  Orvik::StoreSelector selector;
  selector.setStoreObjects(std::move(ships));
  return selector;
}

std::vector<engine::Ref<MultiTask>> buildLevels(engine::Engine& engine,
                                                const gameflow::GameContent& content) {
  std::vector<engine::Ref<MultiTask>> levels;
  for (size_t i = 0; i < content.levels.size(); ++i) {
    SceneObject* levelObject = engine.createObject(fmt::format("Level{}", i + 1));
    SceneObject* start = engine.createObject("StartPoint", &levelObject->transform());
    auto* objective = levelObject->addComponent<MultiTask>();
    objective->levelObject = levelObject;
    objective->startPoint = &start->transform();
    gameflow::applyLevel(content.levels[i], *objective);
    combat::buildLevelEnemies(engine, static_cast<int>(i), levelObject->transform(), [] {
      if (GameController* game = GameController::Instance()) game->UpdateTask();
    });
    levels.emplace_back(objective);
  }
  return levels;
}

}  // namespace scenes
