/*
 * Registers the three scene builders by name. The menu and gameplay entries each hold a share of
 * the content, so it outlives this call and serves repeated loads.
 */
#include "scenes/game_scenes.h"

#include "engine/core/scenes.h"
#include "scenes/common.h"

namespace scenes {

void registerGameScenes(engine::Engine& engine,
                        std::shared_ptr<const gameflow::GameContent> content) {
  engine.scenes().add(kConsentScene, [](engine::Engine& e) { buildConsentScene(e); });
  engine.scenes().add(kMenuScene, [content](engine::Engine& e) { buildMenuScene(e, *content); });
  engine.scenes().add(kGamePlayScene,
                      [content](engine::Engine& e) { buildGamePlayScene(e, *content); });
}

}  // namespace scenes
