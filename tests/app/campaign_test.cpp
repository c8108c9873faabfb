// The whole campaign as CI plays it: ten levels through the menus and the
// store on a fresh data directory, recorded as it goes.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "app/program.h"
#include "support/temp_dir.h"

namespace {

using app_test::lines;
using app_test::recordLines;
using app_test::runBroadside;

TEST(Campaign, TheScriptedPlayerWinsAllTenLevelsBuyingShipsOnTheWay) {
  test_support::TempDir dir("broadside-campaign");
  const std::string record = (dir / "campaign.record").string();
  auto run =
      runBroadside("--campaign --data-dir " + (dir / "data").string() + " --record " + record);
  ASSERT_EQ(run.status, 0) << run.output;

  std::regex won(R"(^level +(\d+) won +kills +(\d+) of +(\d+) +[0-9.]+ s +cash (\d+)$)");
  int expected = 1;
  for (const std::string& line : lines(run.output)) {
    std::smatch m;
    if (!std::regex_match(line, m, won)) continue;
    EXPECT_EQ(std::stoi(m[1]), expected) << line;
    EXPECT_EQ(m[2], m[3]) << line;
    ++expected;
  }
  EXPECT_EQ(expected, 11) << run.output;
  EXPECT_NE(run.output.find("campaign won"), std::string::npos) << run.output;

  // The record closes with every level and the saved progress.
  EXPECT_GE(recordLines(record, "level ").size(), 10u);
  auto saved = recordLines(record, "saved ");
  EXPECT_NE(std::find(saved.begin(), saved.end(), "saved UnlockLevel 10"), saved.end());
  // The winnings bought at least one ship beyond the first.
  EXPECT_NE(std::find(saved.begin(), saved.end(), "saved PlayerLock1 1"), saved.end());
  EXPECT_EQ(recordLines(record, "end ").size(), 1u);
}

TEST(Campaign, LeavesADataDirectoryWithProgressAlone) {
  test_support::TempDir dir("broadside-campaign");
  std::filesystem::create_directories(dir / "data");
  { std::ofstream(dir / "data" / "progress.sqlite") << "not touched"; }
  auto run = runBroadside("--campaign --data-dir " + (dir / "data").string());
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_NE(run.output.find("already holds saved progress"), std::string::npos) << run.output;
  EXPECT_EQ(app_test::readFile((dir / "data" / "progress.sqlite").string()), "not touched");
}

}  // namespace
