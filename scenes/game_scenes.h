#pragma once
// The game's three scenes, built in code: the consent gate (build index 0),
// "Menu" and "GamePlay".

#include <memory>

#include "engine/core/engine.h"
#include "gameflow/content.h"

namespace scenes {

// Registers the scenes in build order; loading is left to the caller.
void registerGameScenes(engine::Engine& engine,
                        std::shared_ptr<const gameflow::GameContent> content);

void buildConsentScene(engine::Engine& engine);
void buildMenuScene(engine::Engine& engine, const gameflow::GameContent& content);
void buildGamePlayScene(engine::Engine& engine, const gameflow::GameContent& content);

}  // namespace scenes
