/*
 * Runs the scripted player through the whole campaign with nothing drawn, in fixed 1/60 s frames,
 * until it finishes or the time limit passes. The data directory is settled first, because the run
 * may not touch earlier progress; then the game is set up, and only then is the player added,
 * since it needs the loaded content.
 */
#include "app/campaign.h"

#include <fmt/core.h>
#include <unistd.h>

#include <filesystem>

#include "app/game_setup.h"
#include "app/scripted_player.h"
#include "engine/camera/camera.h"
#include "engine/core/engine.h"

namespace app {

namespace {
constexpr float kFrame = 1.0f / 60;
// Ten levels of at most five minutes, a revive each, and the menus between.
constexpr double kMaxSeconds = 6000;
}  // namespace

int runCampaign(const Options& options) {
  Options run = options;
  run.campaign = true;
  // Overrides any --ship value; -1 also passes setUpGame's upper-bound check.
  run.ship = -1;
  std::filesystem::path temporary;
  std::error_code error;
  if (run.dataDir.empty()) {
    temporary = std::filesystem::temp_directory_path() /
                fmt::format("broadside-campaign-{}", static_cast<long>(getpid()));
    // Process ids are reused, so a folder of this name may be left from an earlier run.
    std::filesystem::remove_all(temporary, error);
    run.dataDir = temporary;
  } else if (std::filesystem::exists(run.dataDir / "progress.sqlite", error)) {
    fmt::print(stderr,
               "--campaign: {} already holds saved progress; a campaign starts from a fresh data "
               "directory and leaves existing progress alone\n",
               run.dataDir.string());
    return 2;
  }

  fmt::print("Broadside campaign: levels 1 to 10 on a fresh data directory ({})\n",
             run.dataDir.string());
  int status = 1;
  {
    engine::Engine engine;
    GameSetup setup;
    if (auto failure = setUpGame(engine, run, setup)) {
      fmt::print(stderr, "Broadside cannot start: {}\n", *failure);
      return 1;
    }
    engine::Camera::setPictureShown(engine, false);  // nothing draws
    ScriptedPlayer& player = addScriptedPlayer(engine, run, *setup.content);
    while (!player.finished() && engine.time().realTime() < kMaxSeconds)
      engine.advanceFrame(kFrame);
    // Only a win sets 0; a loss and a timeout both keep the initial 1.
    if (player.campaignWon()) {
      fmt::print("campaign won: all ten levels in {:.0f} s of play\n", engine.time().realTime());
      status = 0;
    } else if (player.finished()) {
      fmt::print("campaign lost\n");
    } else {
      fmt::print("campaign gave up after {:.0f} s without an end\n", engine.time().realTime());
    }
  }
  // The block above has ended, so the engine is destroyed before its folder goes.
  if (!temporary.empty()) std::filesystem::remove_all(temporary, error);
  return status;
}

}  // namespace app
