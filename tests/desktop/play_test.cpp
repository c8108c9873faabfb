// `make play` on a machine without a display: the headless walk, not an
// invisible window.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/desktop/desktop.h"

namespace {

namespace fs = std::filesystem;

TEST(Play, WithoutADisplayMakePlayRunsTheHeadlessWalk) {
  const fs::path dir = fs::temp_directory_path() / ("broadside-play-" + std::to_string(getpid()));
  fs::remove_all(dir);
  // No display of any kind: SDL then falls back to its offscreen or dummy
  // driver, which must not count as one. (Nor the jobserver of a make that
  // runs these tests.)
  const std::string command = "cd '" + std::string(BROADSIDE_SOURCE_DIR) +
                              "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u "
                              "MAKEFLAGS -u MFLAGS -u MAKELEVEL "
                              "BROADSIDE_DATA_DIR='" +
                              dir.string() + "' make --no-print-directory play BUILD='" +
                              std::string(BROADSIDE_BINARY_DIR) + "' 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int status = pclose(pipe);
  fs::remove_all(dir);
  ASSERT_TRUE(WIFEXITED(status)) << output;
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  for (const char* line : {"scene   \"Consent\"", "scene   \"GamePlay\"", "outcome level 1"})
    EXPECT_NE(output.find(line), std::string::npos) << "missing: " << line << "\n" << output;
}

TEST(Play, SdlsFallbackDriversCountOnlyWhenAskedFor) {
  struct Case {
    const char* driver;
    const char* asked;
    bool counts;
  };
  const Case cases[] = {
      {"x11", nullptr, true},           {"wayland", nullptr, true},
      {"offscreen", nullptr, false},    {"dummy", nullptr, false},
      {"offscreen", "offscreen", true}, {"dummy", "x11,dummy", true},
      {"offscreen", "x11", false},      {"offscreen", "offscreenx", false},
      {nullptr, nullptr, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(desktop::virtualDriverAllowed(c.driver, c.asked), c.counts)
        << (c.driver ? c.driver : "(none)") << " asked " << (c.asked ? c.asked : "(unset)");
}

}  // namespace
