#include "scenes/level_content.h"

#include <fmt/core.h>

#include "combat/ship_controller.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/camera/camera.h"
#include "engine/render/renderer_model.h"

namespace scenes {

using engine::SceneObject;

Orvik::StoreSelector buildPlayerShips(engine::Engine& engine,
                                      const gameflow::GameContent& content) {
  std::vector<engine::Ref<SceneObject>> ships;
  for (size_t i = 0; i < content.ships.size(); ++i) {
    const gameflow::ShipContent& entry = content.ships[i];
    ShipTemplate shape;
    shape.hullSize = {3.0f + 0.4f * static_cast<float>(i), 2, 9.0f + 1.5f * static_cast<float>(i)};
    shape.finalSpeed = entry.settings.m_FinalSpeed;
    ShipController* ship = createShip(engine, entry.name, shape);
    SceneObject& object = ship->object();
    object.setTag("Player");
    gameflow::applyShip(entry.settings, *ship);

    auto* hull = object.addComponent<engine::MeshRenderer>();
    hull->mesh = engine::MeshKind::ShipHull;
    hull->size = shape.hullSize;
    hull->color = {0.45f, 0.5f, 0.55f, 1};

    auto* engineSound = object.addComponent<engine::AudioSource>();
    engineSound->clip = engine::AudioClip::make("engine", 2.0f);
    engineSound->loop = true;
    engineSound->playOnEnable = true;
    engineSound->setSpatialBlend(0);
    ship->setEngineSound(engineSound, entry.settings.m_enableAudio);

    // The on-board view: a first-person camera on the bridge, off until asked.
    SceneObject* onBoard = engine.createObject("FPSMain", &object.transform());
    onBoard->transform().setLocalPosition({0, 3, shape.hullSize.z * 0.2f});
    onBoard->addComponent<engine::Camera>();
    onBoard->setActive(false);
    ship->FPSMain = onBoard;

    object.setActive(false);
    ships.emplace_back(&object);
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
    levels.emplace_back(objective);
  }
  return levels;
}

}  // namespace scenes
