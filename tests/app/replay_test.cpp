// Repeatable runs: the same level played twice gives the same scene state
// every frame, and a recorded run replays to the same end.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/program.h"
#include "support/temp_dir.h"

namespace {

using app_test::readFile;
using app_test::recordLines;
using app_test::runBroadside;

// Each name gets its own data folder and a record file beside it: "a" gives a/ and a.record. A
// test can therefore record several first starts that share no progress.
class Replay : public ::testing::Test {
 protected:
  // A first start that plays level 1 with its fights, recorded.
  std::string recordLevel(const std::string& name) {
    std::string record = (dir / (name + ".record")).string();
    auto run =
        runBroadside("--headless --data-dir " + (dir / name).string() + " --record " + record);
    // A failed expectation does not stop the caller, which still receives the path of whatever was
    // recorded.
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("outcome level 1"), std::string::npos) << run.output;
    return record;
  }
  test_support::TempDir dir{"broadside-replay"};
};

TEST_F(Replay, TheRecordHoldsThePlayersInputs) {
  std::string record = recordLevel("played");
  // Taps on the menus' buttons, the rudder, the throttle and the weapon packs.
  for (const char* kind :
       {"pointer+ ", "pointer- ", "axis Horizontal ", "axis Vertical ", "button Fire1 1"})
    EXPECT_FALSE(recordLines(record, kind).empty()) << kind;
  EXPECT_EQ(recordLines(record, "seed ").size(), 1u);
  // A headless run shows no picture, and its replay must not either.
  EXPECT_EQ(recordLines(record, "picture "), std::vector<std::string>{"picture off"});
  EXPECT_EQ(recordLines(record, "level 1 1 ").size(), 1u);
}

TEST_F(Replay, TwoRunsOfALevelHaveTheSameSceneStateEveryFrame) {
  // The lines starting with "= " hold one state hash per frame. Different names keep the second
  // run from continuing the first one's progress.
  auto first = recordLines(recordLevel("a"), "= ");
  auto second = recordLines(recordLevel("b"), "= ");
  ASSERT_GT(first.size(), 1000u);  // the menus and a fought level
  // Must stop on a mismatch, as the loop indexes both lists by the length of the first.
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i)
    ASSERT_EQ(first[i], second[i]) << "the runs part at frame " << i;
}

TEST_F(Replay, ARecordedLevelReplaysTwiceToTheSameEnd) {
  std::string record = recordLevel("played");
  auto saved = recordLines(record, "saved ");
  ASSERT_FALSE(saved.empty());
  // Each round replays into a new folder, replay0 and then replay1, because a used one is refused.
  for (int i = 0; i < 2; ++i) {
    auto run = runBroadside("--replay " + record + " --data-dir " +
                            (dir / ("replay" + std::to_string(i))).string());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("replay matches the record"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("level  1 won"), std::string::npos) << run.output;
    // 100 at the start, 100 from the daily reward and 100 for the won level.
    EXPECT_NE(run.output.find("saved TotalCash = 300"), std::string::npos) << run.output;
  }
}

TEST_F(Replay, ARecordThatDoesNotMatchIsReportedAtItsFrame) {
  std::string record = recordLevel("played");
  std::string text = readFile(record);
  // Change the 200th frame's hash.
  size_t at = 0;
  // Each search starts one past the previous hit, so after 200 rounds the position is at the 200th
  // frame line. Frames count from zero, hence frame 199 in the message.
  for (int i = 0; i < 200; ++i) at = text.find("\n= ", at + 1);
  // Skips the newline, the equals sign and the space to reach the first digit. A 0 becomes 1 and
  // anything else becomes 0, so the hash surely differs.
  text[at + 3] = text[at + 3] == '0' ? '1' : '0';
  std::string changed = (dir / "changed.record").string();
  // The temporary stream closes at the end of the statement, so the text is in the file before the
  // replay reads it.
  std::ofstream(changed) << text;
  auto run = runBroadside("--replay " + changed);
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("replay diverged at frame 199"), std::string::npos) << run.output;
}

TEST_F(Replay, BadRecordsAndUsedDataDirectoriesAreRefused) {
  struct Case {
    const char* text;
    const char* says;
  };
  const Case cases[] = {
      {"hello\n", "not a Broadside input record"},
      {"broadside-record 1\nseed x\n", ":2: the seed is not a number"},
      {"broadside-record 1\nkey+ Nope\n", ":2: unknown key"},
      {"broadside-record 1\npicture dim\n", ":2: picture is on or off"},
      {"broadside-record 1\n= 00\n", "ends without its \"end\" line"},
  };
  for (const Case& c : cases) {
    std::string file = (dir / "bad.record").string();
    std::ofstream(file) << c.text;
    auto run = runBroadside("--replay " + file);
    // A refused record exits with 2, unlike a divergence, which exits with 1.
    EXPECT_EQ(run.status, 2) << c.text;
    EXPECT_NE(run.output.find(c.says), std::string::npos) << c.text << run.output;
  }

  // The folder still holds the progress of the recording itself, which makes it a used one.
  std::string record = recordLevel("played");
  auto run = runBroadside("--replay " + record + " --data-dir " + (dir / "played").string());
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_NE(run.output.find("is not empty"), std::string::npos) << run.output;
}

}  // namespace
