// The whole campaign as CI plays it: ten levels through the menus and the
// store on a fresh data directory. (Not recorded here: the replay tests
// cover records, and this is the longest test under the sanitizers.)

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "support/program.h"
#include "engine/store/sqlite_store.h"
#include "support/temp_dir.h"

namespace {

using app_test::lines;
using app_test::runBroadside;

TEST(Campaign, TheScriptedPlayerWinsAllTenLevelsBuyingShipsOnTheWay) {
  test_support::TempDir dir("broadside-campaign");
  auto run = runBroadside("--campaign --data-dir " + (dir / "data").string());
  ASSERT_EQ(run.status, 0) << run.output;

  std::regex won(
      R"(^level +(\d+) won +(kills|checkpoints) +(\d+) of +(\d+) +[0-9.]+ s +cash (\d+)$)");
  int expected = 1;
  for (const std::string& line : lines(run.output)) {
    std::smatch m;
    if (!std::regex_match(line, m, won)) continue;
    EXPECT_EQ(std::stoi(m[1]), expected) << line;
    EXPECT_EQ(m[3], m[4]) << line;
    ++expected;
  }
  EXPECT_EQ(expected, 11) << run.output;
  EXPECT_NE(run.output.find("campaign won"), std::string::npos) << run.output;

  // The progress it leaves: every level open, and the winnings spent on ships.
  auto store = engine::SqliteStore::open(dir / "data" / "progress.sqlite");
  ASSERT_TRUE(store);
  EXPECT_EQ(store->getInt("UnlockLevel"), 10);
  EXPECT_EQ(store->getInt("PlayerLock1"), 1);
  EXPECT_GE(store->getInt("UnlockedElements"), 2);
  EXPECT_GT(store->getInt("SelectedPlayer"), 0);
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
