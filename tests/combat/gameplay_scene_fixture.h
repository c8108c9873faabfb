#pragma once
// The real "GamePlay" scene, built from the shipped content files, for one
// level and one ship, driven by the simulated clock past its orders.

#include <memory>
#include <string>

#include "combat/ship_controller.h"
#include "engine/app/standard_systems.h"
#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/input/input.h"
#include "engine/math/quaternion.h"
#include "engine/store/memory_store.h"
#include "framework/saved_keys.h"
#include "framework/tools/random.h"
#include "gameflow/content.h"
#include "gameflow/game_controller.h"
#include "scenes/game_scenes.h"

namespace gameplay_test {

inline constexpr float kFrame = 1.0f / 60.0f;

struct GamePlayScene {
  engine::Engine e;
  engine::LogCapture log;  // "Apply Damage" lines and the like
  std::shared_ptr<const gameflow::GameContent> content;
  engine::Ref<GameController> game;

  // `level` from 1, `ship` the store index; `picture` false plays it as a
  // headless run does, with nothing shown.
  GamePlayScene(int level, int ship, bool picture = true) {
    namespace Keys = Orvik::SavedKeys;
    Orvik::Random::seed(1234);
    engine::installStandardSystems(e);
    engine::Camera::setPictureShown(e, picture);
    e.setStore(std::make_unique<engine::MemoryStore>());
    e.store().setInt(Keys::kCurrentLevel, level);
    e.store().setInt(Keys::kUnlockLevel, 10);
    e.store().setInt(Keys::kSelectedPlayer, ship);
    e.store().setInt(Keys::PlayerLock(ship), 1);
    content = std::make_shared<const gameflow::GameContent>(
        gameflow::loadContent(gameflow::defaultContentDirectory()));
    scenes::registerGameScenes(e, content);
    e.scenes().load("GamePlay");
    frames(2);
    game = e.findObjectOfType<GameController>();
    if (game) game->OnClickOK();  // the orders' SET SAIL
    frames(2);
  }

  void frames(int n = 1) { e.advanceFrames(n, kFrame); }
  void run(double seconds) { e.advanceSeconds(seconds, kFrame); }
  engine::Input& input() { return engine::input(e); }

  ShipController* ship() const { return game ? game->levelController.player.get() : nullptr; }
  bool shown(const std::string& path) const { return e.find(path) != nullptr; }

  // Puts the ship at `at`, bow toward `toward`, at rest.
  void place(engine::Vector3 at, engine::Vector3 toward) {
    engine::Transform& t = ship()->transform();
    t.setPosition(at);
    engine::Vector3 d = toward - at;
    d.y = 0;
    t.setRotation(engine::Quaternion::lookRotation(d));
    if (auto* body = ship()->body()) body->setVelocity({});
  }
};

}  // namespace gameplay_test
