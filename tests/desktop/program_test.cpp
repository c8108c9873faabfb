// The program in a window: its running log goes to the data directory unless
// --verbose, and a screenshot run saves the one frame asked for.

#include "support/program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "desktop_fixture.h"

namespace {

namespace fs = std::filesystem;

using app_test::ProgramRun;

ProgramRun program(const std::string& arguments) {
  // Under the sanitizers the child's leak report would name only Mesa's
  // unloaded driver frames (the test program keeps them loaded; the child
  // cannot); its own leaks are covered by the in-process window tests.
  return app_test::runBroadside(arguments, "ASAN_OPTIONS=detect_leaks=0");
}

std::string read(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Program, TheLogGoesToTheDataDirectoryUnlessVerbose) {
  REQUIRE_DISPLAY();
  const fs::path dir = fs::temp_directory_path() / ("broadside-log-" + std::to_string(getpid()));
  fs::remove_all(dir);
  const std::string common =
      "--no-audio --data-dir " + dir.string() + " --screenshot " + (dir / "shot.png").string();
  ProgramRun quiet = program(common);
  ASSERT_EQ(quiet.status, 0) << quiet.output;
  EXPECT_TRUE(fs::exists(dir / "shot.png"));
  const std::string log = read(dir / "broadside.log");
  EXPECT_NE(log.find("desktop: screenshot saved to"), std::string::npos) << log;
  EXPECT_EQ(quiet.output.find("desktop: screenshot saved to"), std::string::npos) << quiet.output;
  EXPECT_NE(quiet.output.find("broadside.log"), std::string::npos) << quiet.output;

  ProgramRun verbose = program(common + " --verbose");
  ASSERT_EQ(verbose.status, 0) << verbose.output;
  EXPECT_NE(verbose.output.find("desktop: screenshot saved to"), std::string::npos)
      << verbose.output;
  fs::remove_all(dir);
}

}  // namespace
