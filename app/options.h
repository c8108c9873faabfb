#pragma once
// The command line of the program.

#include <filesystem>
#include <optional>
#include <string>

namespace app {

struct Options {
  bool headless = false;
  bool listNotifications = false;
  bool noAudio = false;
  bool autoplay = false;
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
};

}  // namespace app
