/*
 * Checks that scheduled notifications are kept in notifications.json and survive a restart, which
 * a test plays by building a new plugin on the same folder. The clock is a field of the fixture,
 * so due times, printed dates and the names of moved files can be predicted. Further tests cover
 * files that are damaged or of a newer version, and the shared instance.
 */
#include "platform/notifications/local_notifications.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "platform/temp_dir.h"

namespace {

using platform::LocalNotifications;
using platform::Notification;

constexpr int64_t kDay = 24 * 3600;
// In UTC this is 2023-11-14 22:13:20, the date that the print and damaged-file tests expect.
constexpr int64_t kStart = 1'700'000'000;

class LocalNotificationsTest : public testing::Test {
 protected:
  // Builds a plugin that reads whatever the folder holds at that moment. It looks up the fixture's
  // clock at each call, so a test can move time under an open plugin.
  std::unique_ptr<LocalNotifications> open() {
    return std::make_unique<LocalNotifications>(dir.path(), [this] { return clock; });
  }
  // Returns the identifier given to the notification; tests compare these, as title and text are
  // the same each time.
  static int64_t scheduleReward(LocalNotifications& plugin, double delay = kDay) {
    return plugin.schedule(delay, "YOUR DAILY REWARD IS READY", "CLICK HERE TO CLAIM!",
                           engine::Color::white(), platform::kBellIcon, false);
  }
  std::vector<int64_t> ids(const std::vector<Notification>& list) {
    std::vector<int64_t> out;
    for (const Notification& n : list) out.push_back(n.id);
    return out;
  }

  platform_test::TempDir dir;
  int64_t clock = kStart;
};

// The inner block destroys the first plugin, so what the second one lists can only come from the
// file.
TEST_F(LocalNotificationsTest, ScheduledOnesOutliveTheProcessWithEveryField) {
  {
    auto plugin = open();
    EXPECT_EQ(scheduleReward(*plugin), 1);
    clock += 60;
    EXPECT_EQ(plugin->schedule(90.4, "t", "x", engine::Color(1, 0, 0, 0.5f), "star", true), 2);
  }
  auto plugin = open();
  const auto& list = plugin->list();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].title, "YOUR DAILY REWARD IS READY");
  EXPECT_EQ(list[0].text, "CLICK HERE TO CLAIM!");
  EXPECT_EQ(list[0].smallIcon, "bell");
  EXPECT_EQ(list[0].smallIconColor, engine::Color::white());
  EXPECT_FALSE(list[0].silent);
  EXPECT_EQ(list[0].scheduledUtc, kStart);
  EXPECT_EQ(list[0].dueUtc, kStart + kDay);
  EXPECT_FALSE(list[0].delivered);
  // Counted from the moved clock, kStart + 60, with the fraction of the 90.4 s delay dropped.
  EXPECT_EQ(list[1].dueUtc, kStart + 60 + 90);
  EXPECT_TRUE(list[1].silent);
  // Colours are saved with 8 bits a channel: 0.5 falls between 127/255 and 128/255, so it comes
  // back slightly off.
  EXPECT_NEAR(list[1].smallIconColor.a, 0.5f, 1.0f / 255);
  // The counter is saved along with the list, so a new plugin continues at 3 rather than at 1.
  EXPECT_EQ(scheduleReward(*plugin), 3);  // identifiers are never reused
  EXPECT_EQ(dir.files(), std::vector<std::string>{"notifications.json"});  // no temp left
}

// The delays give ids 1 to 4 in the order of the calls. Id 3 is due at kStart and not 5 s earlier,
// or the step at kStart - 1 would report it.
TEST_F(LocalNotificationsTest, TakeDueReportsEachDueOneOnceAcrossStarts) {
  {
    auto plugin = open();
    scheduleReward(*plugin, kDay);
    scheduleReward(*plugin, 10);
    scheduleReward(*plugin, -5);  // a past delay is due at once
    scheduleReward(*plugin, 2 * kDay);
  }
  struct Step {
    int64_t now;
    std::vector<int64_t> due;
  };
  // Due times are inclusive: id 2 is reported at exactly kStart + 10. The order follows the due
  // time, not the id, hence 3 before 2. Repeating kStart + kDay gives nothing, because delivery
  // was saved before the next start.
  for (const Step& step :
       {Step{kStart - 1, {}}, Step{kStart + 10, {3, 2}}, Step{kStart + kDay, {1}},
        Step{kStart + kDay, {}}, Step{kStart + 3 * kDay, {4}}}) {
    SCOPED_TRACE(step.now - kStart);
    auto plugin = open();  // every step is a new start of the game
    EXPECT_EQ(ids(plugin->takeDue(step.now)), step.due);
  }
  auto plugin = open();
  for (const Notification& n : plugin->list()) EXPECT_TRUE(n.delivered);
}

// Covers the three states with the clock standing still: #1 is taken by takeDue(), #2 lies a day
// ahead, and #3 is scheduled after takeDue() and so is due but not delivered. Its delay of -1
// still prints kStart.
TEST_F(LocalNotificationsTest, PrintListsThemWithTheirState) {
  auto plugin = open();
  std::ostringstream empty;
  plugin->print(empty);
  EXPECT_NE(empty.str().find("No notifications scheduled"), std::string::npos);
  scheduleReward(*plugin, 0);
  scheduleReward(*plugin, kDay);
  plugin->takeDue(kStart);
  scheduleReward(*plugin, -1);

  std::ostringstream out;
  plugin->print(out);
  const std::string text = out.str();
  EXPECT_NE(text.find("#1   2023-11-14 22:13:20 UTC  delivered"), std::string::npos) << text;
  EXPECT_NE(text.find("#2   2023-11-15 22:13:20 UTC  pending"), std::string::npos) << text;
  EXPECT_NE(text.find("#3   2023-11-14 22:13:20 UTC  due"), std::string::npos) << text;
  EXPECT_NE(text.find("\"YOUR DAILY REWARD IS READY\" / \"CLICK HERE TO CLAIM!\"  (icon bell, "
                      "colour #FFFFFFFF, with sound)"),
            std::string::npos)
      << text;
}

// A file's content and the fragment that the reported problem must contain for it.
struct Damage {
  const char* content;
  const char* why;
};

// Names a failing case by its expected reason instead of by pointer values.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.why; }

class DamagedNotificationsFile : public LocalNotificationsTest,
                                 public testing::WithParamInterface<Damage> {};

// The damaged file is renamed with the clock's time and keeps its content, so nothing the player
// had is lost. The first schedule afterwards starts again at id 1 and writes a new, readable file.
TEST_P(DamagedNotificationsFile, IsMovedAsideNamedAndTheListStartsEmpty) {
  platform_test::writeFile(dir / "notifications.json", GetParam().content);
  engine::LogCapture log;
  auto plugin = open();

  EXPECT_TRUE(plugin->list().empty());
  const std::string& problem = plugin->problem();
  EXPECT_NE(problem.find((dir / "notifications.json").string() + " is damaged"), std::string::npos)
      << problem;
  EXPECT_NE(problem.find(GetParam().why), std::string::npos) << problem;
  EXPECT_TRUE(log.contains(problem));
  const std::string moved = "notifications.json.damaged-20231114-221320";
  EXPECT_EQ(dir.files(), std::vector<std::string>{moved});
  EXPECT_EQ(platform_test::readFile(dir / moved), GetParam().content);

  EXPECT_EQ(scheduleReward(*plugin), 1);
  EXPECT_EQ(open()->list().size(), 1u);
}

// The cases go from text that does not parse, through a wrong top level, to single fields, whose
// full path must be named. The id 9223372036854775807 is the largest int64_t, so no identifier
// could follow it.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedNotificationsFile,
    testing::Values(
        Damage{"{\"version\":1,\"notif", "not valid JSON"}, Damage{"", "not valid JSON"},
        Damage{"[1,2]", "field \"(top level)\": expected an object"},
        Damage{R"({"nextId":1,"notifications":[]})", "field \"version\": missing"},
        Damage{R"({"version":1,"nextId":1,"notifications":{}})",
               "field \"notifications\": expected a list"},
        Damage{R"({"version":1,"nextId":1,"notifications":[7]})",
               "field \"notifications[0]\": expected an object"},
        Damage{R"({"version":1,"nextId":2,"notifications":[{"id":1,"title":"a","text":"b",)"
               R"("smallIcon":"bell","smallIconColor":"#FFFFFFFF","silent":false,)"
               R"("scheduledUtc":1,"dueUtc":"tomorrow","delivered":false}]})",
               "field \"notifications[0].dueUtc\": expected a whole number"},
        Damage{R"({"version":1,"nextId":2,"notifications":[{"id":9223372036854775807,)"
               R"("title":"a","text":"b","smallIcon":"bell","smallIconColor":"#FFFFFFFF",)"
               R"("silent":false,"scheduledUtc":1,"dueUtc":2,"delivered":false}]})",
               "field \"notifications[0].id\": expected a whole number from 1"},
        Damage{R"({"version":1,"nextId":2,"notifications":[{"id":1,"title":"a","text":"b",)"
               R"("smallIcon":"bell","smallIconColor":"white","silent":false,)"
               R"("scheduledUtc":1,"dueUtc":2,"delivered":false}]})",
               "field \"notifications[0].smallIconColor\": expected a colour"},
        Damage{R"({"version":1,"nextId":2,"notifications":[{"id":1,"title":"a","text":"b",)"
               R"("smallIcon":"bell","smallIconColor":"#FFFFFFFF","silent":0,)"
               R"("scheduledUtc":1,"dueUtc":2,"delivered":false}]})",
               "field \"notifications[0].silent\": expected true or false"}));

// The plugin still works in memory, with one entry listed after the schedule, but must not save:
// writing would replace data that it cannot read.
TEST_F(LocalNotificationsTest, AFileFromANewerVersionIsLeftAlone) {
  const std::string content = R"({"version":2,"nextId":1,"things":[]})";
  platform_test::writeFile(dir / "notifications.json", content);
  engine::LogCapture log;
  auto plugin = open();
  scheduleReward(*plugin);
  EXPECT_NE(plugin->problem().find("newer version"), std::string::npos);
  EXPECT_EQ(plugin->list().size(), 1u);
  EXPECT_EQ(platform_test::readFile(dir / "notifications.json"), content);
}

TEST_F(LocalNotificationsTest, TheSharedPluginUsesTheFolderItWasOpenedOn) {
  LocalNotifications::openInstance(dir.path(), [this] { return clock; });
  scheduleReward(LocalNotifications::instance());
  // Drops the shared plugin, so the next line reads the schedule back from the folder. It also
  // lets go of the clock callback, which points into this fixture.
  LocalNotifications::reset();
  EXPECT_EQ(open()->list().size(), 1u);
}

}  // namespace
