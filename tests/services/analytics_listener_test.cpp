/*
 * Checks that each navigation button method of the analytics listener reports its own event id
 * with value zero and also registers a click. One test body runs over a table that pairs a method
 * with the id it must send. It calls the method twice and then reads the event list of the shared
 * analytics instance, which must hold nothing but those two events.
 */
#include "services/analytics_listener.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "services_fixture.h"

namespace {

// The id serves both as the expected value and as the label printed when a case fails.
struct EventCase {
  void (AnalyticsListener::*operation)();
  const char* id;
};
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.id; }

class NavigationEvent : public services_test::ServicesTest,
                        public ::testing::WithParamInterface<EventCase> {};

// Two presses must give two events, so repeats are neither merged nor dropped. The exact count
// also relies on the event list being empty when the test begins.
TEST_P(NavigationEvent, SendsItsIdWithValueZeroEachPress) {
  auto* listener = engine.createObject("Analytics")->addComponent<AnalyticsListener>();
  (listener->*GetParam().operation)();
  EXPECT_TRUE(clicked());
  (listener->*GetParam().operation)();
  const auto& events = platform::Analytics::instance().events();
  // Stops here on a wrong count, because the loop below would pass without checking anything if
  // the list were empty.
  ASSERT_EQ(events.size(), 2u);
  for (const platform::AnalyticsEvent& e : events) {
    EXPECT_EQ(e.id, GetParam().id);
    EXPECT_EQ(e.value, 0.0f);
  }
}

// No name generator is given, so the tests are numbered from 0 in table order and a new row in the
// middle renumbers those after it. Method names and ids are built differently:
// PauseResume_BtnClick sends "Pause_Panel:Resume_BtnClick", with the panel as a part of its own,
// so an id cannot be derived by copying the method name.
INSTANTIATE_TEST_SUITE_P(
    Buttons, NavigationEvent,
    ::testing::Values(
        EventCase{&AnalyticsListener::Play_BtnClick,
                  "UI_Navigation:Main_Menu_Screen:Play_BtnClick"},
        EventCase{&AnalyticsListener::MoreApps_BtnClick,
                  "UI_Navigation:Main_Menu_Screen:MoreApps_BtnClick"},
        EventCase{&AnalyticsListener::RateUs_BtnClick,
                  "UI_Navigation:Main_Menu_Screen:RateUs_BtnClick"},
        EventCase{&AnalyticsListener::PrivacyPolicy_BtnClick,
                  "UI_Navigation:Main_Menu_Screen:PrivacyPolicy_BtnClick"},
        EventCase{&AnalyticsListener::Exit_BtnClick,
                  "UI_Navigation:Main_Menu_Screen:Exit_BtnClick"},
        EventCase{&AnalyticsListener::Back_BtnClick,
                  "UI_Navigation:Level_Selection_Screen:Back_BtnClick"},
        EventCase{&AnalyticsListener::PauseResume_BtnClick,
                  "UI_Navigation:Pause_Panel:Resume_BtnClick"},
        EventCase{&AnalyticsListener::PauseMainMenu_BtnClick,
                  "UI_Navigation:Pause_Panel:MainMenu_BtnClick"},
        EventCase{&AnalyticsListener::PauseRestart_BtnClick,
                  "UI_Navigation:Pause_Panel:Restart_BtnClick"},
        EventCase{&AnalyticsListener::LevelCompleteNext_BtnClick,
                  "UI_Navigation:LevelComplete_Panel:Next_BtnClick"},
        EventCase{&AnalyticsListener::LevelCompleteMainMenu_BtnClick,
                  "UI_Navigation:LevelComplete_Panel:MainMenu_BtnClick"},
        EventCase{&AnalyticsListener::LevelCompleteRestart_BtnClick,
                  "UI_Navigation:LevelComplete_Panel:Restart_BtnClick"},
        EventCase{&AnalyticsListener::LevelFailedMainMenu_BtnClick,
                  "UI_Navigation:LevelFailed_Panel:MainMenu_BtnClick"},
        EventCase{&AnalyticsListener::LevelFailedRestart_BtnClick,
                  "UI_Navigation:LevelFailed_Panel:Restart_BtnClick"},
        EventCase{&AnalyticsListener::ExitYes_BtnClick, "UI_Navigation:Exit_Panel:Yes_BtnClick"},
        EventCase{&AnalyticsListener::ExitNo_BtnClick, "UI_Navigation:Exit_Panel:No_BtnClick"},
        EventCase{&AnalyticsListener::UserConsentYes_BtnClick,
                  "UI_Navigation:UserConsent_Panel:Yes_BtnClick"},
        EventCase{&AnalyticsListener::UserConsentNo_BtnClick,
                  "UI_Navigation:UserConsent_Panel:No_BtnClick"}));

}  // namespace
