#pragma once
// The command line of the program.

#include <cstdint>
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
  std::optional<std::filesystem::path> screenshot;
  std::optional<double> screenshotAfter;
  // The scripted player of the headless run.
  int level = 1;
  int ship = -1;  // -1: the most expensive ship the player can afford
  std::string consent = "yes";
  std::string ads = "always";
  double maxSeconds = 400;
  // The random-play tester.
  bool monkey = false;
  uint64_t seed = 1;
  int steps = 2000;
};

}  // namespace app
