// The headless run: the real scenes under the simulated clock, played by a
// scripted player that answers the consent, claims the daily reward, buys a
// ship, plays a level and reports everything that happens along the way.

#include "app/headless.h"

#include "app/scripted_player.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "app/game_setup.h"
#include "app/reporting_store.h"
#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/input/input.h"
#include "engine/store/data_dir.h"
#include "engine/ui/button.h"
#include "framework/saved_keys.h"
#include "combat/ship_controller.h"
#include "gameflow/game_controller.h"
#include "gameflow/level_data.h"
#include "menus/store_manager.h"
#include "platform/ads/ad_mediation.h"
#include "platform/analytics/analytics.h"

namespace app {

namespace {
constexpr float kFrame = 1.0f / 60;
using engine::SceneObject;
namespace Keys = Orvik::SavedKeys;

}  // namespace

int runHeadless(const Options& options) {
  fmt::print(
      "Broadside, headless: a scripted player walks the real scenes on the simulated clock,\n"
      "answering the consent, claiming the daily reward, buying a ship and playing a level.\n");
  engine::Engine engine;
  GameSetup setup;
  setup.reportSaves = true;
  if (auto error = setUpGame(engine, options, setup)) {
    fmt::print(stderr, "Broadside cannot start: {}\n", *error);
    return 1;
  }
  engine::Camera::setPictureShown(engine, false);  // nothing draws
  if (setup.progressFile.empty())
    fmt::print("Saved progress: none; this run's changes are kept in memory only\n");
  else if (setup.progressReadOnly)
    fmt::print("Saved progress: {} (read-only; this run's changes are not saved)\n",
               setup.progressFile.string());
  else
    fmt::print("Saved progress: {}\n", setup.progressFile.string());
  ScriptedPlayer& player = addScriptedPlayer(engine, options, *setup.content);
  while (!player.finished() && engine.time().realTime() < options.maxSeconds)
    engine.advanceFrame(kFrame);
  if (!player.finished()) {
    fmt::print("gave up after {:.0f} s without an outcome\n", engine.time().realTime());
    return 1;
  }
  return 0;
}

}  // namespace app
