// Broadside: the program. Opens a window where there is a display and runs
// the headless walk otherwise.

#include <fmt/core.h>

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include "app/campaign.h"
#include "app/game_setup.h"
#include "app/headless.h"
#include "app/monkey.h"
#include "app/options.h"
#include "app/record.h"
#include "app/scripted_player.h"
#include "engine/core/log.h"
#include "engine/store/data_dir.h"
#include "platform/notifications/local_notifications.h"

#ifdef BROADSIDE_HAS_DESKTOP
#include "app/desktop_module.h"
#include "platform/desktop/desktop.h"
#endif

namespace {

// A number option's check, with a message of our own: CLI11's ranges accept
// "nan" and print the largest double in full.
CLI::Validator numberCheck(const char* requirement, double low, bool lowIncluded, bool whole) {
  // The lambda copies the limits and the requirement pointer, so the requirement text must outlive
  // the validator; the callers pass string literals. An empty result means the text is accepted.
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        double value = 0;
        const char* end = text.data() + text.size();
        auto [stop, error] = std::from_chars(text.data(), end, value);
        // The whole text must be one number: "3s" stops before the end and is refused. from_chars
        // does accept "nan" and "inf", which isfinite then rejects. The 1e9 limit on whole numbers
        // keeps them within a 32-bit int.
        const bool ok = error == std::errc() && stop == end && std::isfinite(value) &&
                        (lowIncluded ? value >= low : value > low) &&
                        (!whole || (value == std::floor(value) && value <= 1e9));
        if (ok) return "";
        // Quotes at most 40 characters of the input, so a very long argument cannot flood the
        // message.
        return "\"" + text.substr(0, 40) + (text.size() > 40 ? "...\"" : "\"") + " is not " +
               requirement;
      },
      "", "");
}

int listNotifications(const app::Options& options) {
  // The same choice of folder as in setUpGame, so the list shows what a game started with these
  // options would use. No engine is needed.
  std::filesystem::path dir =
      options.dataDir.empty() ? engine::defaultDataDirectory() : options.dataDir;
  auto& notifications = platform::LocalNotifications::openInstance(dir);
  notifications.print(std::cout);
  return 0;
}

#ifdef BROADSIDE_HAS_DESKTOP
// The engine is set up before the window opens, so a content or option error is reported on the
// terminal without a window appearing.
int runWindow(const BroadsideDesktopModule& desktop, const app::Options& options) {
  engine::Engine engine;
  app::GameSetup setup;
  if (auto error = app::setUpGame(engine, options, setup)) {
    fmt::print(stderr, "Broadside cannot start: {}\n", *error);
    return 1;
  }
  // Must follow setUpGame, which fills setup.content.
  if (options.autoplay) app::addScriptedPlayer(engine, options, *setup.content);
  // The terminal keeps warnings and errors; the game's running commentary
  // goes to a log file beside the saved progress.
  std::FILE* logFile = nullptr;
  if (!options.verbose) {
    const std::filesystem::path file = setup.dataDir / "broadside.log";
    // Mode "w" empties the log of the previous run. If the file cannot be opened, the log keeps
    // its usual output and the game still starts.
    logFile = std::fopen(file.string().c_str(), "w");
    if (logFile) {
      fmt::print(stderr, "Broadside: the game's log goes to {} (--verbose shows it here)\n",
                 file.string());
      engine::log::setInfoFile(logFile);
    }
  }
  desktop::Options window;
  window.menuScenes = {"Consent", "Menu"};
  window.noAudio = options.noAudio;
  window.screenshot = options.screenshot;
  window.screenshotAfterSeconds = options.screenshotAfter;
  window.dataDir = setup.dataDir;
  const int status = desktop.run(engine, window);
  // The log lets go of the file before it is closed. The engine is destroyed only when this
  // function returns, and anything logged then must not reach a closed file.
  engine::log::setInfoFile(nullptr);
  if (logFile) std::fclose(logFile);
  return status;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  app::Options options;
  CLI::App cli{"Broadside: ship combat over open water."};
  cli.add_flag("--headless", options.headless,
               "Run without a window: a scripted player walks the game on the simulated clock");
  cli.add_option("--data-dir", options.dataDir,
                 "Folder of the saved progress (default: $BROADSIDE_DATA_DIR, "
                 "$XDG_DATA_HOME/broadside or ~/.local/share/broadside)");
  cli.add_option("--content-dir", options.contentDir,
                 "Folder of the content files (default: \"content\" beside the program, "
                 "else the source folder)");
  cli.add_flag("--notifications", options.listNotifications,
               "List the scheduled reminder notifications and exit");
  cli.add_flag("--no-audio", options.noAudio, "Play without sound");
  cli.add_flag("--verbose", options.verbose,
               "In the window: print the game's log on the terminal instead of broadside.log");
  cli.add_flag("--autoplay", options.autoplay,
               "In the window: let the headless walk's scripted player play");
  cli.add_option("--screenshot", options.screenshot,
                 "Play from the start, save one frame as PNG to this file and exit");
  cli.add_option("--after", options.screenshotAfter,
                 "With --screenshot: seconds of game time to play first")
      ->check(numberCheck("a number of seconds of at least 0", 0, true, false));
  cli.add_option("--level", options.level, "Headless: the level to play")->check(CLI::Range(1, 10));
  // The check runs only on a value given on the command line, so the default in Options need not
  // pass it.
  cli.add_option("--ship", options.ship,
                 "Headless: the store index of the ship to buy and sail (default: the dearest "
                 "one affordable)")
      ->check(numberCheck("a ship's store index (0, 1, 2, ...)", 0, true, true));
  cli.add_option("--consent", options.consent, "Headless: the answer to the consent question")
      ->check(CLI::IsMember({"yes", "no"}));
  cli.add_option("--ads", options.ads,
                 "Rewarded-video fill: always, never, after-load or fill:<rate from 0 to 1>");
  // The lower limit is excluded here: 0 is refused, while --after accepts it.
  cli.add_option("--max-seconds", options.maxSeconds,
                 "Headless: give up after this many simulated seconds")
      ->check(numberCheck("a positive number of seconds", 0, false, false));
  cli.add_flag("--campaign", options.campaign,
               "Headless: play levels 1 to 10 in order on a fresh data directory; exit 0 only "
               "if all are won");
  cli.add_option("--record", options.record,
                 "Write the run's seed and inputs to this file (with --headless, --campaign or "
                 "--monkey)");
  cli.add_option("--replay", options.replay,
                 "Play a recorded run back on a fresh data directory and check it frame for frame")
      ->check(CLI::ExistingFile);
  cli.add_flag("--monkey", options.monkey,
               "Random play of the real scenes headless, checking the game's rules after every "
               "frame; exits 1 on the first breach");
  cli.add_option("--seed", options.seed, "With --monkey: the seed the inputs are chosen from");
  cli.add_option("--steps", options.steps, "With --monkey: how many inputs to play")
      ->check(CLI::PositiveNumber);
  // Returns from main by itself, with CLI11's exit code, on a bad option or after printing the
  // help.
  CLI11_PARSE(cli, argc, argv);

  // The order of these tests decides which mode wins when several are given: monkey,
  // notifications, replay, campaign, then window or headless.
  if (options.monkey) return app::runMonkey(options);

  if (options.listNotifications) return listNotifications(options);
  if (!options.replay.empty()) return app::runReplay(options);
  if (options.campaign) return app::runCampaign(options);
#ifdef BROADSIDE_HAS_DESKTOP
  // The window's libraries are loaded only where a window may open.
  if (!options.headless && (options.screenshot || app::displayMayBeAvailable())) {
    // A screenshot gets here without asking whether a display may exist, and below it also skips
    // the front end's own displayAvailable.
    const BroadsideDesktopModule* desktop = app::loadDesktopModule();
    if (desktop && (options.screenshot || desktop->displayAvailable()))
      return runWindow(*desktop, options);
    // Printed only when the module could not be loaded. A module that loads but finds no display
    // leads to the headless walk without this line.
    if (!desktop && !options.screenshot)
      fmt::print(stderr, "Broadside: running the headless walk instead\n");
  }
#endif
  // A screenshot request that did not reach runWindow ends here, so it never turns into a headless
  // walk. That covers a front end that failed to load, a build without one, and --headless given
  // alongside.
  if (options.screenshot) {
    fmt::print(stderr, "--screenshot needs a display, and none can be opened here\n");
    return 1;
  }
  return app::runHeadless(options);
}
