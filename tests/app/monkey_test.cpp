// The random-play tester over a bounded set of seeds: each seed plays the
// real scenes with random inputs and must break none of the game's rules.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/program.h"
#include "support/temp_dir.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The sanitizers slow every frame down many times over.
constexpr int kSeeds = 4;
constexpr int kSteps = 300;
#else
constexpr int kSeeds = 20;
constexpr int kSteps = 2000;
#endif

using app_test::ProgramRun;

ProgramRun broadside(const std::string& arguments) { return app_test::runBroadside(arguments); }

std::string monkeyArguments(int seed) {
  return "--monkey --seed " + std::to_string(seed) + " --steps " + std::to_string(kSteps);
}

class Monkey : public ::testing::TestWithParam<int> {};

TEST_P(Monkey, PlaysWithoutBreakingARule) {
  test_support::TempDir dir("broadside-monkey");
  const ProgramRun run =
      broadside(monkeyArguments(GetParam()) + " --data-dir " + dir.path().string());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("no breach"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Seeds, Monkey, ::testing::Range(1, kSeeds + 1));

TEST(MonkeyRecord, ARecordedRunReplaysFrameForFrame) {
  test_support::TempDir dir("broadside-monkey-record");
  const std::string record = (dir / "run.record").string();
  const ProgramRun run = broadside("--monkey --seed 11 --steps 150 --record " + record);
  ASSERT_EQ(run.status, 0) << run.output;
  const ProgramRun replay = broadside("--replay " + record);
  EXPECT_EQ(replay.status, 0) << replay.output;
  EXPECT_NE(replay.output.find("replay matches the record"), std::string::npos) << replay.output;
}

TEST(MonkeyOptions, ABadStepCountIsRefused) {
  const ProgramRun run = broadside("--monkey --seed 1 --steps 0");
  EXPECT_NE(run.status, 0) << run.output;
}

}  // namespace
