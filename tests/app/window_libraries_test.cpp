// A run that opens no window maps none of the window's libraries: SDL, OpenGL
// (libepoxy), OpenAL and what they pull in are loaded with the desktop front
// end, and only when a window may open. The dynamic loader's own log says
// what each run loaded.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A display that is named but does not answer, on X only, so the front end
// is loaded and then finds no window to open (no Xvfb needed).
const char* kDeadDisplay = "DISPLAY=:9731 SDL_VIDEODRIVER=x11 WAYLAND_DISPLAY=";
const char* kNoDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR=";

const std::vector<std::string> kWindowLibraries = {"broadside-desktop.so",
                                                   "libSDL2",
                                                   "libepoxy",
                                                   "libGL",
                                                   "libEGL",
                                                   "libopenal",
                                                   "libX11",
                                                   "libxcb",
                                                   "libwayland",
                                                   "libpulse",
                                                   "libasound"};

// The libraries the loader initialised in one run of the program.
std::vector<std::string> loadedLibraries(const fs::path& logs) {
  std::vector<std::string> out;
  for (const auto& file : fs::directory_iterator(logs))
    for (const std::string& line : app_test::lines(app_test::readFile(file.path().string()))) {
      const size_t at = line.find("calling init: ");
      if (at != std::string::npos) out.push_back(line.substr(at + 14));
    }
  return out;
}

std::vector<std::string> windowLibraries(const std::vector<std::string>& loaded) {
  std::vector<std::string> out;
  for (const std::string& path : loaded) {
    const std::string name = fs::path(path).filename().string();
    for (const std::string& prefix : kWindowLibraries)
      if (name.rfind(prefix, 0) == 0) out.push_back(name);
  }
  return out;
}

TEST(WindowLibraries, ARunWithoutAWindowLoadsNoneAndOneThatMayOpenOneLoadsTheFrontEnd) {
  const bool cardPresent = [] {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/dev/dri", error))
      if (entry.path().filename().string().rfind("card", 0) == 0) return true;
    return false;
  }();
  struct Case {
    const char* name;
    std::string environment;
    std::string arguments;
    bool frontEndLoaded;
  };
  test_support::TempDir dir("broadside-window-libraries");
  const std::string data = " --data-dir " + (dir / "data").string();
  const std::string campaign = " --data-dir " + (dir / "campaign").string();
  const std::vector<Case> cases = {
      {"--headless beside a display", kDeadDisplay, "--headless --max-seconds 5" + data, false},
      {"--monkey beside a display", kDeadDisplay, "--monkey --seed 1 --steps 100" + data, false},
      {"--campaign beside a display", kDeadDisplay, "--campaign" + campaign, false},
      {"no display at all", std::string(kNoDisplay) + (dir / "runtime").string(),
       "--max-seconds 5" + data, false},
      // The control: the same walk where a display is named loads the front end
      // (every symbol it takes from the program resolved), finds no window and
      // walks headless.
      {"a display that does not answer", kDeadDisplay, "--max-seconds 5" + data, true},
  };
  fs::create_directories(dir / "runtime");
  for (const Case& c : cases) {
    if (c.name == std::string("no display at all") && cardPresent) continue;  // SDL's KMS driver
    const fs::path logs = dir / "loader";
    fs::remove_all(logs);
    fs::create_directories(logs);
    const app_test::ProgramRun run = app_test::runBroadside(
        c.arguments, c.environment + " LD_DEBUG=libs LD_DEBUG_OUTPUT=" + (logs / "ld").string());
    ASSERT_GE(run.status, 0) << c.name << "\n" << run.output;
    EXPECT_EQ(run.output.find("front end"), std::string::npos) << c.name << "\n" << run.output;
    const std::vector<std::string> loaded = loadedLibraries(logs);
    ASSERT_FALSE(loaded.empty()) << c.name << ": the loader wrote no log";
    const std::vector<std::string> window = windowLibraries(loaded);
    if (c.frontEndLoaded) {
      EXPECT_GE(window.size(), 3u) << c.name << ": " << testing::PrintToString(loaded);
      EXPECT_NE(run.output.find("[ "), std::string::npos) << c.name << ": no headless walk\n"
                                                          << run.output;
    } else {
      EXPECT_TRUE(window.empty()) << c.name << ": " << testing::PrintToString(window);
    }
  }
}

}  // namespace
