/*
 * Plays through starts of the daily reward under a clock that the test sets. Each start makes a
 * new component whose first frame compares the stored date with the clock and opens the panel if a
 * reward is due; a claim then adds cash and writes the new date. Only the store carries over from
 * one start to the next, so the tests prepare it, move the clock and start again. The last test
 * interrupts a claim at one write after another and checks in the reopened database that cash and
 * date still agree.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <ostream>
#include <string>

#include "engine/store/key_value_store.h"
#include "engine/store/sqlite_store.h"
#include "services/daily_reward_new.h"
#include "services_fixture.h"
#include "support/kill_points.h"
#include "support/temp_dir.h"

namespace {

using services::LocalDateTime;
using services::makeLocalDateTime;
using services_test::kFrame;

class DailyReward : public services_test::ServicesTest {
 protected:
  // One start of the menu scene: a fresh component whose first frame runs now.
  DailyRewardNew* start() {
    // The panel begins inactive, so finding it active later proves that the component opened it.
    // Panel and clock must both be set before the frame below, in which the component makes its
    // decision.
    engine::SceneObject* holder = engine.createObject("DailyReward");
    engine::SceneObject* panel = engine.createObject("RewardPanel", &holder->transform());
    panel->setActive(false);
    auto* reward = holder->addComponent<DailyRewardNew>();
    reward->DailyRewardPanel = panel;
    // The clock reads the fixture's `now` through `this`, so moving `now` also affects a component
    // that has already started.
    reward->setClock([this] { return now; });
    engine.advanceFrame(kFrame);
    return reward;
  }
  static bool offered(const DailyRewardNew* reward) {
    return reward->DailyRewardPanel->activeSelf();
  }

  engine::KeyValueStore& store() { return engine.store(); }
  std::string stored() { return store().getString("LastDateTime"); }
  const std::vector<platform::Notification>& notifications() {
    return platform::LocalNotifications::instance().list();
  }

  LocalDateTime now = makeLocalDateTime(2026, 12, 22, 19, 21, 25);
};

// With no date stored, the first start opens the panel, saves the current time and schedules one
// notification. It does not log GiveReward, which sets it apart from a start on a later date.
TEST_F(DailyReward, FirstStartOffersSchedulesAndRemembersTheStart) {
  engine::LogCapture log;
  DailyRewardNew* reward = start();
  EXPECT_TRUE(offered(reward));
  EXPECT_EQ(stored(), "2026-12-22T19:21:25");
  EXPECT_FALSE(log.contains("<color=green>GiveReward</color>"));

  ASSERT_EQ(notifications().size(), 1u);
  const platform::Notification& n = notifications()[0];
  EXPECT_EQ(n.title, "YOUR DAILY REWARD IS READY");
  EXPECT_EQ(n.text, "CLICK HERE TO CLAIM!");
  EXPECT_EQ(n.smallIconColor, engine::Color::white());
  EXPECT_EQ(n.smallIcon, platform::kBellIcon);
  EXPECT_FALSE(n.silent);
  // The reminder is due a fixed 86400 seconds after it is scheduled, not at the next local
  // midnight.
  EXPECT_EQ(n.dueUtc - n.scheduledUtc, 24 * 60 * 60);
}

// A claim does not check whether the day was already paid: two claims give 100 and then 200. The
// first start scheduled one notification and each claim adds another, hence 2 and 3. The stored
// time is that of the claim, 19:26:25, five minutes after the start.
TEST_F(DailyReward, ClaimPaysEveryTimeAndRewritesTheDate) {
  DailyRewardNew* reward = start();
  now += std::chrono::minutes{5};
  reward->DailyRewardClaim();
  EXPECT_TRUE(clicked());
  EXPECT_EQ(store().getInt("TotalCash"), 100);  // absent counts as 0
  EXPECT_EQ(stored(), "2026-12-22T19:26:25");
  EXPECT_EQ(notifications().size(), 2u);
  reward->DailyRewardClaim();
  EXPECT_EQ(store().getInt("TotalCash"), 200);
  EXPECT_EQ(notifications().size(), 3u);
  EXPECT_TRUE(offered(reward));  // closing the panel is left to the scene's controls
}

// Adding 100 to a balance 50 below the int32 maximum would overflow by 50, so the sum has to stop
// at the maximum.
TEST_F(DailyReward, FullWalletStaysFull) {
  store().setInt("TotalCash", std::numeric_limits<int32_t>::max() - 50);
  start()->DailyRewardClaim();
  EXPECT_EQ(store().getInt("TotalCash"), std::numeric_limits<int32_t>::max());
}

// `offered` is the answer expected from the start at `startedAt`, after a claim made at
// `claimedAt`.
struct DayCase {
  const char* name;
  LocalDateTime claimedAt;
  LocalDateTime startedAt;
  bool offered;
};
void PrintTo(const DayCase& c, std::ostream* os) { *os << c.name; }

class NextStart : public DailyReward, public ::testing::WithParamInterface<DayCase> {};

TEST_P(NextStart, OffersOnAnyOtherCalendarDate) {
  now = GetParam().claimedAt;
  start()->DailyRewardClaim();
  now = GetParam().startedAt;
  // Capturing begins only now, so the log check covers the second start and not the first start or
  // its claim.
  engine::LogCapture log;
  EXPECT_EQ(offered(start()), GetParam().offered);
  EXPECT_EQ(log.contains("<color=green>GiveReward</color>"), GetParam().offered);
}

// The calendar date decides, not the time elapsed. SameDayLater is 59 seconds after the claim and
// gets no offer, while Midnight is 60 seconds after and does.
INSTANTIATE_TEST_SUITE_P(
    Dates, NextStart,
    ::testing::Values(DayCase{"SameDayLater", makeLocalDateTime(2026, 12, 22, 23, 59, 0),
                              makeLocalDateTime(2026, 12, 22, 23, 59, 59), false},
                      DayCase{"Midnight", makeLocalDateTime(2026, 12, 22, 23, 59, 0),
                              makeLocalDateTime(2026, 12, 23, 0, 0, 0), true},
                      DayCase{"MonthEnd", makeLocalDateTime(2026, 4, 30, 12, 0, 0),
                              makeLocalDateTime(2026, 5, 1, 0, 0, 1), true},
                      DayCase{"FebruaryEnd", makeLocalDateTime(2027, 2, 28, 8, 0, 0),
                              makeLocalDateTime(2027, 3, 1, 7, 0, 0), true},
                      DayCase{"LeapDay", makeLocalDateTime(2028, 2, 28, 8, 0, 0),
                              makeLocalDateTime(2028, 2, 29, 7, 0, 0), true},
                      DayCase{"YearEnd", makeLocalDateTime(2026, 12, 31, 23, 0, 0),
                              makeLocalDateTime(2027, 1, 1, 0, 30, 0), true},
                      DayCase{"LessThanADayButNextDate", makeLocalDateTime(2026, 6, 1, 22, 0, 0),
                              makeLocalDateTime(2026, 6, 2, 1, 0, 0), true},
                      // A stored date later than today never withholds the reward.
                      DayCase{"ClockSetBack", makeLocalDateTime(2026, 6, 10, 12, 0, 0),
                              makeLocalDateTime(2026, 6, 9, 12, 0, 0), true},
                      DayCase{"FarFuture", makeLocalDateTime(9999, 12, 31, 23, 59, 59),
                              makeLocalDateTime(2026, 6, 9, 12, 0, 0), true}),
    [](const auto& info) { return std::string(info.param.name); });

// The starts fall at 20:21:25 and 21:21:25 on the day of the claim, so neither may offer.
TEST_F(DailyReward, SameDateAfterAClaimOffersNeitherTime) {
  start()->DailyRewardClaim();
  now += std::chrono::hours{1};
  EXPECT_FALSE(offered(start()));
  now += std::chrono::hours{1};
  EXPECT_FALSE(offered(start()));
}

// The claim is dated the 22nd and both starts fall on the 23rd. The second still offers because
// the first left the stored date alone; only a claim ends the offer.
TEST_F(DailyReward, UnclaimedRewardStaysOnOffer) {
  start()->DailyRewardClaim();
  now += std::chrono::days{1};
  EXPECT_TRUE(offered(start()));
  EXPECT_TRUE(offered(start()));
  EXPECT_EQ(stored(), "2026-12-22T19:21:25");  // starts write nothing
}

// The flag says whether a start at 23:00 on 22 December 2026 offers the reward for that stored
// text.
class StoredText : public DailyReward,
                   public ::testing::WithParamInterface<std::pair<const char*, bool>> {};

// Dates that older installs wrote in their locale's form.
TEST_P(StoredText, OldLocaleFormIsRead) {
  store().setString("LastDateTime", GetParam().first);
  now = makeLocalDateTime(2026, 12, 22, 23, 0, 0);
  EXPECT_EQ(offered(start()), GetParam().second);
  // One hour later the date is the 23rd, so every text in the table must lead to an offer. This
  // also shows that the text was read as a date that can be compared and not just matched.
  now = makeLocalDateTime(2026, 12, 23, 0, 0, 0);
  EXPECT_TRUE(offered(start()));
}

INSTANTIATE_TEST_SUITE_P(Locales, StoredText,
                         ::testing::Values(std::pair{"12/22/2026 7:21:25 PM", false},
                                           std::pair{"12/22/2026 19:21:25", false},
                                           std::pair{"22.12.2026 19:21:25", false},
                                           std::pair{"12/21/2026 11:59:59 PM", true}));

TEST_F(DailyReward, UnreadableDateCountsAsANewDayUntilTheClaimRewritesIt) {
  // The literal is split because a hex escape takes in every hex digit after it, and the next
  // letters, c and e, would count as such.
  store().setString("LastDateTime",
                    "mardi 22 d\xc3\xa9"
                    "cembre");
  engine::LogCapture log;
  DailyRewardNew* reward = start();
  EXPECT_TRUE(offered(reward));
  EXPECT_TRUE(log.contains("<color=green>GiveReward</color>"));
  EXPECT_TRUE(log.containsFragment("is not a date"));
  EXPECT_EQ(stored(),
            "mardi 22 d\xc3\xa9"
            "cembre");
  // Only the very first start and the claims schedule a notification. A stored text, even an
  // unreadable one, means this is not a first start.
  EXPECT_EQ(notifications().size(), 0u);

  reward->DailyRewardClaim();
  EXPECT_EQ(stored(), "2026-12-22T19:21:25");
  EXPECT_FALSE(offered(start()));
}

// The stored text is 1048576 characters long. Every log line must stay under 300, so the warning
// may quote only a part of it.
TEST_F(DailyReward, AHugeUnreadableDateIsCutInTheWarning) {
  store().setString("LastDateTime", std::string(1 << 20, '7'));
  engine::LogCapture log;
  EXPECT_TRUE(offered(start()));
  ASSERT_TRUE(log.containsFragment("is not a date"));
  for (const auto& line : log.lines()) EXPECT_LT(line.text.size(), 300u);
}

// The number looks like a date, but the key must hold text, so the start treats it like an
// unreadable date and offers the reward.
TEST_F(DailyReward, IntegerUnderTheKeyCountsAsUnreadable) {
  store().setInt("LastDateTime", 20261222);
  EXPECT_TRUE(offered(start()));
}

// The panel is left unset. The start must still save its date, so the missing panel may not cut
// the rest of the work short.
TEST_F(DailyReward, MissingPanelIsHarmless) {
  engine::SceneObject* holder = engine.createObject("DailyReward");
  holder->addComponent<DailyRewardNew>()->setClock([this] { return now; });
  engine.advanceFrame(kFrame);
  EXPECT_EQ(stored(), "2026-12-22T19:21:25");
}

}  // namespace

// A kill at any write or sync of a claim leaves it unclaimed and unpaid, or
// claimed and paid, never one without the other.
TEST_F(DailyReward, AKillAtAnyWriteOfAClaimLeavesItWholeOrUndone) {
  namespace kp = test_support::kill_points;
  int kills = 0;
  // Each pass moves the kill one point further into the claim, until a run gets through without
  // being killed. The upper bound keeps the loop finite.
  for (long n = 1; n < 200; ++n) {
    // A new directory for each pass means that every claim starts from the same 500 cash and the
    // date of the day before, with nothing left by the previous kill.
    test_support::TempDir dir;
    const auto file = dir / "progress.sqlite";
    const bool killed = kp::runKilledAt(n, [&](long killAt) {
      engine.setStore(engine::SqliteStore::open(file));
      store().setInt("TotalCash", 500);
      store().setString("LastDateTime", "2026-12-21T08:00:00");
      DailyRewardNew* reward = start();
      // Armed only after the set-up and the start, so the points are counted from the claim's own
      // writes.
      kp::arm(killAt);
      reward->DailyRewardClaim();
    });
    // Opening the file again reads what actually reached the disk, as the next run of the game
    // would.
    auto reopened = engine::SqliteStore::open(file);
    ASSERT_TRUE(reopened) << "kill point " << n;
    const int32_t cash = reopened->getInt("TotalCash");
    const std::string date = reopened->getString("LastDateTime");
    // Only two pairs are allowed: 500 with the old date, or 600 with the new one. A mix such as
    // 600 with the old date would let the player claim again, and 500 with the new date would lose
    // the reward.
    const bool unclaimed = cash == 500 && date == "2026-12-21T08:00:00";
    const bool claimed = cash == 600 && date == "2026-12-22T19:21:25";
    EXPECT_TRUE(unclaimed || claimed) << "kill point " << n << ": cash " << cash << ", " << date;
    // No kill means that n lies past the last point of the claim, so the claim must be complete
    // and there is nothing left to try.
    if (!killed) {
      EXPECT_TRUE(claimed);
      break;
    }
    ++kills;
  }
  // Guards against an empty success: if the kill points were never reached, the first pass would
  // finish unharmed and the loop would end having tested nothing.
  EXPECT_GE(kills, 2);
}
