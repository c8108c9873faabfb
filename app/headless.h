#pragma once

#include "app/options.h"
#include "engine/core/engine.h"
#include "gameflow/content.h"

namespace app {

// Runs without a window under the simulated clock and prints what happens.
int runHeadless(const Options& options);

class ScriptedPlayer;
// The scripted player of the headless run, as a system of `engine`; the
// window can run it too (--autoplay).
ScriptedPlayer& addScriptedPlayer(engine::Engine& engine, const Options& options,
                                  const gameflow::GameContent& content);

}  // namespace app
