#pragma once
// The game's real scenes, built by scenes/ from the shipped content, on an
// engine with an in-memory store and the ad stand-in started as the consent
// scene leaves it. Driven by the simulated clock.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "combat/templates.h"
#include "engine/app/standard_systems.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/store/memory_store.h"
#include "gameflow/content.h"
#include "platform/ads/ad_components.h"
#include "platform/ads/ad_mediation.h"
#include "scenes/common.h"
#include "scenes/game_scenes.h"

namespace hud_test {

class GameScenes : public ::testing::Test {
 protected:
  GameScenes() {
    platform::AdMediation::reset();
    engine::installStandardSystems(engine);
    engine.setStore(std::make_unique<engine::MemoryStore>());
    content = std::make_shared<const gameflow::GameContent>(
        gameflow::loadContent(gameflow::defaultContentDirectory()));
    scenes::registerGameScenes(engine, content);
    // What the consent scene leaves behind: the SDK's component, started.
    auto& sdk = platform::AdMediation::instance();
    EXPECT_FALSE(sdk.loadConfig(gameflow::defaultContentDirectory() / "ads.json").has_value());
    sdk.initialise(true);
    engine.scenes().load(scenes::kConsentScene);
  }
  ~GameScenes() override { platform::AdMediation::reset(); }

  void load(const char* scene) {
    engine.scenes().load(scene);
    frames(2);
  }
  void frames(int count, float dt = 1.0f / 60) { engine.advanceFrames(count, dt); }
  void seconds(double s, float dt = 1.0f / 60) { engine.advanceSeconds(s, dt); }

  engine::SceneObject* find(const std::string& name) const { return engine.find(name); }

  engine::Engine engine;
  std::shared_ptr<const gameflow::GameContent> content;
};

}  // namespace hud_test
