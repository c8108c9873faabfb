/*
 * Turns the content tables into scene objects: a store selector holding the player's ships, an
 * objective per level with its enemies and props, and a checkpoint course for levels that list
 * checkpoints. buildLevels has to run before buildCheckPointCourses, which hangs each course under
 * its level's object and takes over its start point, matching the two by index. Lost ships and
 * enemies report through GameController::Instance(), looked up when the callback fires, so the
 * content can be built before a controller exists.
 */
#include "scenes/level_content.h"

#include <fmt/core.h>

#include <cmath>

#include "camera_hud/minimap.h"
#include "combat/damage_manager.h"
#include "combat/ship_controller.h"
#include "combat/templates.h"
#include "engine/camera/camera.h"
#include "engine/math/scalar.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer_model.h"
#include "gameflow/game_controller.h"

namespace scenes {

using engine::SceneObject;

// A ship without a ShipController or DamageManagerPlayer still goes into the list, so its
// positions keep the order combat::buildPlayerShips returned.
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
    // The camera starts inactive and the ship keeps the reference, which is how it can be switched
    // on later.
    if (ship) ship->FPSMain = onBoard;
    if (auto* receiver = object->getComponent<DamageManagerPlayer>())
      receiver->onLevelLost = [] {
        // Asks for the controller at the moment of the loss and does nothing when there is none.
        if (GameController* game = GameController::Instance()) game->ShowLevelFailed();
      };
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
    // Names count from 1 while the index handed to the enemy and prop builders counts from 0:
    // "Level1" goes with index 0.
    SceneObject* levelObject = engine.createObject(fmt::format("Level{}", i + 1));
    SceneObject* start = engine.createObject("StartPoint", &levelObject->transform());
    auto* objective = levelObject->addComponent<MultiTask>();
    objective->levelObject = levelObject;
    objective->startPoint = &start->transform();
    // The level object and start point are set first, so applyLevel receives an objective that
    // already refers to both.
    gameflow::applyLevel(content.levels[i], *objective);
    combat::buildLevelEnemies(engine, static_cast<int>(i), levelObject->transform(), [] {
      if (GameController* game = GameController::Instance()) game->UpdateTask();
    });
    combat::buildLevelProps(engine, static_cast<int>(i), levelObject->transform());
    levels.emplace_back(objective);
  }
  return levels;
}

namespace {

// Adds a new renderer at each call, so repeated calls on one object layer several meshes on it,
// told apart by their offsets.
engine::MeshRenderer* look(SceneObject& o, engine::MeshKind kind, engine::Vector3 size,
                           engine::Color color, engine::Vector3 offset = {}, bool unlit = false) {
  auto* m = o.addComponent<engine::MeshRenderer>();
  m->mesh = kind;
  m->size = size;
  m->color = color;
  m->offset = offset;
  m->unlit = unlit;
  return m;
}

// The marker of the next checkpoint: a beacon buoy under a tall column of
// light, seen from afar, in a ring of small buoys that shows how close to pass.
SceneObject* checkPointMarker(engine::Engine& engine, SceneObject& course) {
  SceneObject* marker = engine.createObject(kCheckPointTrigger, &course.transform());
  marker->setLayer(combat::kCheckpointLayer);
  auto* trigger = marker->addComponent<engine::SphereCollider>();
  trigger->setRadius(kCheckPointRadius);
  trigger->setIsTrigger(true);
  // The armed copy shows on the minimap, pinned to the rim while far off.
  marker->addComponent<MiniMapComponent>()->pointerIndex = kCheckPointIcon;
  const engine::Color green{0.3f, 1, 0.45f, 1};
  look(*marker, engine::MeshKind::Buoy, {4, 6, 4}, green);
  // The offset of 25 is half the height of 50, so a column centred on it reaches from the marker's
  // origin up to 50.
  look(*marker, engine::MeshKind::Cylinder, {2.5f, 50, 2.5f}, {0.45f, 1, 0.55f, 1}, {0, 25, 0},
       true);
  // Small buoys round the edge show how close to pass.
  for (int i = 0; i < 8; ++i) {
    // Steps of 45 degrees: i = 0 puts a buoy at x = 14, i = 2 at z = 14, both on the trigger's
    // radius.
    const float a = engine::math::kPi * static_cast<float>(i) / 4;
    look(*marker, engine::MeshKind::Buoy, {1.2f, 2, 1.2f}, {0.95f, 0.95f, 0.9f, 1},
         {kCheckPointRadius * std::cos(a), 0, kCheckPointRadius * std::sin(a)});
  }
  marker->setActive(false);
  return marker;
}

}  // namespace

std::vector<engine::Ref<CheckPoints>> buildCheckPointCourses(
    engine::Engine& engine, const gameflow::GameContent& content,
    const std::vector<engine::Ref<MultiTask>>& levels) {
  std::vector<engine::Ref<CheckPoints>> courses;
  for (size_t i = 0; i < content.levels.size(); ++i) {
    const gameflow::LevelContent& level = content.levels[i];
    // A levels list shorter than the content, or a null entry in it, counts as having no
    // objective.
    MultiTask* objective = i < levels.size() ? levels[i].get() : nullptr;
    if (level.checkpoints.empty() || !objective || !objective->levelObject) {
      // The empty entry keeps courses[i] in step with level i.
      courses.emplace_back();
      continue;
    }
    SceneObject* course =
        engine.createObject("CheckPointCourse", &objective->levelObject->transform());
    auto* checkPoints = course->addComponent<CheckPoints>();
    checkPoints->objective = level.objective;
    checkPoints->secsRequireToCompleteLevel = level.timeLimit;
    checkPoints->levelObject = objective->levelObject;
    checkPoints->startPoint = objective->startPoint;
    for (size_t k = 0; k < level.checkpoints.size(); ++k) {
      SceneObject* point =
          engine.createObject(fmt::format("CheckPoint{}", k + 1), &course->transform());
      point->transform().setPosition(level.checkpoints[k]);
      // Facing the next one, so the marker's ring and the course line up.
      const engine::Vector3 next = k + 1 < level.checkpoints.size()
                                       ? level.checkpoints[k + 1] - level.checkpoints[k]
                                   : k > 0 ? level.checkpoints[k] - level.checkpoints[k - 1]
                                           : engine::Vector3{0, 0, 1};
      point->transform().setRotation(engine::Quaternion::lookRotation(next));
      checkPoints->checkPoints.emplace_back(&point->transform());
    }
    // Looked up by the base type; the sphere trigger is the one collider the marker is given.
    checkPoints->Checker = checkPointMarker(engine, *course)->getComponent<engine::Collider>();
    courses.emplace_back(checkPoints);
  }
  return courses;
}

}  // namespace scenes
