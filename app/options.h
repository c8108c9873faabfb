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
  // In the window: info lines on the terminal instead of the data
  // directory's broadside.log.
  bool verbose = false;
  std::filesystem::path dataDir;  // empty: the default data directory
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
