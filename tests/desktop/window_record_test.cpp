// A run recorded in the window, where the picture is on, replays frame for
// frame: with its "picture on" line, and without it, as records made before
// the line existed are read.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "desktop_fixture.h"
#include "support/program.h"

namespace {

namespace fs = std::filesystem;

using app_test::ProgramRun;

// See program_test.cpp: the child's leak report would name only Mesa's frames.
ProgramRun program(const std::string& arguments) {
  return app_test::runBroadside(arguments, "ASAN_OPTIONS=detect_leaks=0");
}

TEST(WindowRecord, ReplaysWithItsPictureLineAndWithout) {
  REQUIRE_DISPLAY();
  const fs::path dir =
      fs::temp_directory_path() / ("broadside-window-record-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string record = (dir / "window.record").string();
  // Twelve seconds: the menus and the first seconds of level 1's fight.
  const ProgramRun played =
      program("--no-audio --autoplay --data-dir " + (dir / "data").string() + " --record " +
              record + " --screenshot " + (dir / "shot.png").string() + " --after 12");
  ASSERT_EQ(played.status, 0) << played.output;
  ASSERT_EQ(app_test::recordLines(record, "picture ").size(), 1u);
  EXPECT_EQ(app_test::recordLines(record, "picture ")[0], "picture on");

  std::string older;
  for (const std::string& line : app_test::lines(app_test::readFile(record)))
    if (line.rfind("picture ", 0) != 0) older += line + '\n';
  const std::string olderRecord = (dir / "older.record").string();
  std::ofstream(olderRecord) << older;

  for (const std::string& file : {record, olderRecord}) {
    const ProgramRun replay = program("--replay " + file);
    EXPECT_EQ(replay.status, 0) << file << '\n' << replay.output;
    EXPECT_NE(replay.output.find("replay matches the record"), std::string::npos) << file << '\n'
                                                                                  << replay.output;
  }
  fs::remove_all(dir);
}

}  // namespace
