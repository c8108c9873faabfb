// The program as a player's machine runs it: the headless walk on a fresh
// data directory, then the saved progress it leaves behind.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/store/sqlite_store.h"
#include "support/program.h"

namespace {

namespace fs = std::filesystem;

using app_test::ProgramRun;

ProgramRun runProgram(const std::string& arguments) { return app_test::runBroadside(arguments); }

// The process id in the name keeps test processes running side by side out of each other's
// directories. Tests within one process share the path, so it is removed before each test as well
// as after, which also clears what an aborted run left behind.
class HeadlessWalk : public ::testing::Test {
 protected:
  void SetUp() override { fs::remove_all(dir); }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir = fs::temp_directory_path() / ("broadside-walk-" + std::to_string(getpid()));
};

TEST_F(HeadlessWalk, AFirstStartWalksToTheEndOfALevelAndSavesProgress) {
  ProgramRun run = runProgram("--headless --data-dir " + dir.string());
  ASSERT_EQ(run.status, 0) << run.output;
  // Each text is searched for from the start of the output, so this proves that the steps happened
  // but not their order.
  for (const char* line :
       {"scene   \"Consent\"", "press   Canvas/TermsPanel/Yes", "ad      initialise -1 true",
        "scene   \"Menu\"", "press   Canvas/DailyRewardPanel/Box/Claim", "scene   \"GamePlay\"",
        "press   Canvas/LevelDescriptionPanel/Box/OK", "outcome level 1",
        "event   UI_Navigation:UserConsent_Panel:Yes_BtnClick"})
    EXPECT_NE(run.output.find(line), std::string::npos) << "missing: " << line << "\n"
                                                        << run.output;

  auto store = engine::SqliteStore::open(dir / "progress.sqlite");
  ASSERT_TRUE(store);
  EXPECT_EQ(store->getInt("TermsShown"), 1);
  EXPECT_EQ(store->getInt("userConsent"), 1);
  EXPECT_EQ(store->getInt("PlayerLock0"), 1);
  EXPECT_EQ(store->getInt("CurrentLevel"), 1);
  // Only a lower bound, because the test accepts a lost level as well as a won one.
  EXPECT_GE(store->getInt("UnlockLevel"), 1);
  EXPECT_TRUE(store->hasKey("LastDateTime"));
  EXPECT_EQ(store->getInt("IsMusicAuio"), 1);
  // 100 to start with and the daily reward; a won level adds its 100 more.
  int cash = store->getInt("TotalCash");
  EXPECT_TRUE(cash == 200 || cash == 300) << cash;
  EXPECT_TRUE(fs::exists(dir / "analytics.jsonl"));
  EXPECT_TRUE(fs::exists(dir / "notifications.json"));
}

TEST_F(HeadlessWalk, ASecondStartSkipsTheQuestionAndTheClaimedReward) {
  // The first run answers no and leaves its progress in the directory. The second is given no
  // --consent, so the false it hands to the ad SDK has to come from the saved answer. This also
  // shows that a saved no is told apart from a question not yet answered.
  ASSERT_EQ(runProgram("--headless --consent no --data-dir " + dir.string()).status, 0);
  ProgramRun again = runProgram("--headless --data-dir " + dir.string());
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_EQ(again.output.find("Canvas/TermsPanel/"), std::string::npos) << again.output;
  EXPECT_EQ(again.output.find("DailyRewardPanel/Box/Claim"), std::string::npos) << again.output;
  EXPECT_NE(again.output.find("ad      initialise -1 false"), std::string::npos) << again.output;
}

TEST(ProgramOptions, BadOptionsAreRefusedWithAMessage) {
  struct Case {
    const char* arguments;
    const char* says;
  };
  // The values sit just outside what is accepted or only look like numbers: level 11 follows the
  // last of ten, nan parses as a floating-point value but is no duration, and 1e400 is beyond the
  // largest double, about 1.8e308. The second text is what the message must contain, so a failure
  // for some other reason does not pass.
  const Case cases[] = {{"--bogus", "--bogus"},
                        {"--headless --level 11", "--level"},
                        {"--headless --ads sometimes", "--ads"},
                        {"--headless --max-seconds nan", "--max-seconds"},
                        {"--headless --max-seconds 1e400", "--max-seconds"},
                        {"--headless --ship -1", "--ship"},
                        {"--headless --ship 1.5", "--ship"},
                        {"--headless --ship 99", "--ship 99: the store has"},
                        {"--headless --content-dir /nonexistent", "--content-dir"}};
  for (const auto& c : cases) {
    ProgramRun run = runProgram(c.arguments);
    EXPECT_NE(run.status, 0) << c.arguments;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << c.arguments << ": " << run.output;
    // Never the largest double written out in full.
    EXPECT_EQ(run.output.find("179769313486"), std::string::npos) << run.output;
  }
}

TEST_F(HeadlessWalk, AnUnaffordableShipIsNamedAndTheWalkGoesOn) {
  // The dearest ship of the store costs more than a first start holds.
  ProgramRun run = runProgram("--headless --ship 4 --data-dir " + dir.string());
  ASSERT_EQ(run.status, 0) << run.output;
  const auto refusal = run.output.find("ship 4 \"");
  // Has to stop the test here, since the position is the starting point of the next search.
  ASSERT_NE(refusal, std::string::npos) << run.output;
  // The 200 is the 100 of a first start plus the daily reward of 100, so the ship is chosen after
  // the claim. Searching from the refusal makes sure the amount follows the ship's name.
  EXPECT_NE(run.output.find("and the wallet holds 200; taking the dearest one affordable", refusal),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("outcome level 1"), std::string::npos) << run.output;
}

TEST_F(HeadlessWalk, AMenuLeftOnTheLevelSelectionStartsTheWalkThere) {
  {
    // The inner block destroys the store before the program opens the same database file.
    fs::create_directories(dir);
    auto store = engine::SqliteStore::open(dir / "progress.sqlite");
    ASSERT_TRUE(store);
    // With the question marked as answered, the walk does not stop at the consent panel.
    store->setInt("TermsShown", 1);
    store->setInt("isLevelSelection", 1);
  }
  ProgramRun run = runProgram("--headless --max-seconds 200 --data-dir " + dir.string());
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("outcome level 1"), std::string::npos) << run.output;
}

TEST_F(HeadlessWalk, ValuesKeptInMemoryAreNotReportedAsSaved) {
  // A data directory that cannot be created: progress lives in memory.
  ProgramRun run = runProgram("--headless --data-dir /proc/self/broadside");
  // An unusable data directory is not an error: the walk still has to finish with status 0.
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Saved progress: none"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Saved progress: /proc"), std::string::npos) << run.output;
  // The two leading spaces matter: a line such as "  unsaved TermsShown = 1" contains "saved" but
  // not "  saved   ", so the unsaved lines do not trip this check.
  EXPECT_EQ(run.output.find("  saved   "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("  unsaved TermsShown = 1"), std::string::npos) << run.output;
}

TEST_F(HeadlessWalk, ACopiedProgramFindsTheContentBesideIt) {
  // The program and its content go into one folder, while the data directory is a sibling of it.
  // The copy is started through popen because runProgram takes only arguments, not the path of a
  // program.
  const fs::path copy = dir / "install";
  fs::create_directories(copy);
  fs::copy_file(fs::path(BROADSIDE_BINARY_DIR) / "app" / "broadside", copy / "broadside");
  fs::copy(fs::path(BROADSIDE_SOURCE_DIR) / "content", copy / "content");
  // A fault only the copy has shows which folder was read.
  fs::remove(copy / "content" / "settings.json");
  // The pipe carries standard output only, so standard error is merged into it to catch the
  // message wherever it is written.
  std::string command =
      (copy / "broadside").string() + " --headless --data-dir " + (dir / "data").string() + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_TRUE(pipe);
  std::string output;
  char buffer[4096];
  // Reads until the program closes its end. Calling pclose earlier could break the pipe while the
  // program is still writing.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  // pclose gives a wait status rather than the plain exit code, so only zero or not zero is
  // compared here.
  EXPECT_NE(pclose(pipe), 0);
  EXPECT_NE(output.find((copy / "content" / "settings.json").string() + ": cannot be read"),
            std::string::npos)
      << output;

  // --content-dir names the folder outright.
  ProgramRun given =
      runProgram("--headless --max-seconds 1 --content-dir " + (copy / "content").string() +
                 " --data-dir " + (dir / "data").string());
  // The same missing file is now reached through the option, and the helper's status can be
  // compared exactly.
  EXPECT_EQ(given.status, 1);
  EXPECT_NE(given.output.find((copy / "content" / "settings.json").string()), std::string::npos)
      << given.output;
}

}  // namespace
