#pragma once
// The command line of the program.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "services/local_date_time.h"

namespace app {

struct Options {
  bool headless = false;
  bool listNotifications = false;
  bool noAudio = false;
  bool autoplay = false;
  // In the window: info lines on the terminal instead of the data
  // directory's broadside.log.
  bool verbose = false;
  std::filesystem::path dataDir;  // empty: the default data directory
  // Where ships.json, levels.json, settings.json, enemies.json and ads.json
  // are read; empty: beside the program, else the source folder.
  std::filesystem::path contentDir;
  std::optional<std::filesystem::path> screenshot;
  std::optional<double> screenshotAfter;
  // The scripted player of the headless run.
  int level = 1;
  int ship = -1;  // -1: the most expensive ship the player can afford
  std::string consent = "yes";
  std::string ads = "always";
  double maxSeconds = 400;
  // Levels 1 to 10 in order, through the menus and the store.
  bool campaign = false;
  // Repeatable runs (app/record.h): the seed of the game's random draws
  // (unset: a fixed one), the local clock at the first frame (unset: now),
  // and the record written or played back.
  std::optional<uint32_t> gameSeed;
  std::optional<services::LocalDateTime> startClock;
  std::optional<bool> clockRuns;  // unset: only in the window
  std::filesystem::path record;
  std::filesystem::path replay;
  // The random-play tester.
  bool monkey = false;
  uint64_t seed = 1;
  int steps = 2000;
};

}  // namespace app
