/*
 * Checks how the shared Analytics instance stores design events as one JSON object per line.
 * Events sent before initialise() wait in memory, are written when it runs, and later ones go to
 * the file directly. The fixture supplies a temporary folder and a clock that tests move by hand,
 * which makes the written times exact.
 */
#include "platform/analytics/analytics.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "platform/temp_dir.h"

namespace {

using platform::Analytics;

// A line that is not valid JSON makes parse() throw and fails the test, so calling this is itself
// a check of the file.
std::vector<nlohmann::json> lines(const std::filesystem::path& file) {
  std::istringstream in(platform_test::readFile(file));
  std::vector<nlohmann::json> out;
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

class AnalyticsTest : public testing::Test {
 protected:
  AnalyticsTest() {
    Analytics::reset();
    sdk().configure(dir.path());
    // The callback reads the fixture's field at the time of a call, so changing clock in a test
    // takes effect at once. The destructor resets the instance before that field goes away.
    sdk().setClock([this] { return clock; });
  }
  ~AnalyticsTest() override { Analytics::reset(); }
  static Analytics& sdk() { return Analytics::instance(); }

  platform_test::TempDir dir;
  int64_t clock = 1'700'000'000'000;
};

TEST_F(AnalyticsTest, EventsBeforeInitialiseAreWrittenThereInOrderThenEachAtOnce) {
  sdk().newDesignEvent("UI_Navigation:UserConsent_Panel:Yes_BtnClick", 0);
  clock += 5;
  sdk().newDesignEvent("UI_Navigation:UserConsent_Panel:No_BtnClick", 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "analytics.jsonl"));

  sdk().initialise();
  EXPECT_EQ(sdk().file(), dir / "analytics.jsonl");
  EXPECT_EQ(lines(sdk().file()).size(), 2u);
  clock += 5;
  sdk().newDesignEvent("UI_Navigation:Main_Menu_Screen:Play_BtnClick", 0.1f);
  sdk().initialise();  // every visit to the menu initialises again

  // The times are those of the events, not of the write: the first two stay 5 ms apart although
  // both were written by initialise(). Widening 0.1f would give about 0.10000000149 and fail the
  // comparison with 0.1.
  const std::vector<nlohmann::json> expected = {
      {{"type", "design"},
       {"id", "UI_Navigation:UserConsent_Panel:Yes_BtnClick"},
       {"value", 0.0},
       {"utcMillis", 1'700'000'000'000}},
      {{"type", "design"},
       {"id", "UI_Navigation:UserConsent_Panel:No_BtnClick"},
       {"value", 0.0},
       {"utcMillis", 1'700'000'000'005}},
      {{"type", "design"},
       {"id", "UI_Navigation:Main_Menu_Screen:Play_BtnClick"},
       {"value", 0.1},  // the float's shortest decimal
       {"utcMillis", 1'700'000'000'010}}};
  // Three lines also show that the second initialise() did not write the waiting events again.
  EXPECT_EQ(lines(sdk().file()), expected);
  ASSERT_EQ(sdk().events().size(), 3u);
  EXPECT_TRUE(sdk().events()[1].beforeInitialise);
  EXPECT_FALSE(sdk().events()[2].beforeInitialise);
  EXPECT_FLOAT_EQ(sdk().events()[2].value, 0.1f);
}

TEST_F(AnalyticsTest, AppendsToAnEarlierRunsFileAndMendsACutLine) {
  platform_test::writeFile(dir / "analytics.jsonl", "{\"type\":\"design\",\"id\":\"old\"}\n{\"ty");
  sdk().initialise();
  sdk().newDesignEvent("new", 0);
  // The cut line is kept and only closed with a newline, so the new event starts on a line of its
  // own. The raw text is compared because lines() would throw on the cut one.
  EXPECT_EQ(platform_test::readFile(dir / "analytics.jsonl"),
            "{\"type\":\"design\",\"id\":\"old\"}\n{\"ty\n"
            "{\"type\":\"design\",\"id\":\"new\",\"value\":0.0,\"utcMillis\":1700000000000}\n");
}

// The newline must be escaped or the event would split in two, and the byte 0xff is not valid
// UTF-8, which JSON text has to be.
TEST_F(AnalyticsTest, OddIdsStayOneValidLine) {
  sdk().initialise();
  sdk().newDesignEvent("quote\" newline\n bad\xff", 2.5f);
  const auto written = lines(dir / "analytics.jsonl");
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0]["value"], 2.5);
}

TEST_F(AnalyticsTest, AnUnusableFolderIsReportedAndEventsStayInMemory) {
  // A plain file stands where a parent folder is needed, so the folder below it cannot be created.
  platform_test::writeFile(dir / "plain-file", "");
  engine::LogCapture log;
  sdk().initialise(dir / "plain-file" / "data");
  sdk().newDesignEvent("a", 0);
  EXPECT_TRUE(log.containsFragment((dir / "plain-file" / "data" / "analytics.jsonl").string() +
                                   " cannot be opened"));
  EXPECT_TRUE(sdk().initialised());
  EXPECT_EQ(sdk().events().size(), 1u);
}

}  // namespace
