/*
 * Reports presses of navigation buttons to analytics, and plays the click sound for them on the
 * way. The public operations differ only in the screen and button names they hand to send(), which
 * does the work and keeps no state between calls.
 */
#include "services/analytics_listener.h"

#include <string>

#include "platform/analytics/analytics.h"
#include "services/button_click.h"

// Play_BtnClick, for example, yields "UI_Navigation:Main_Menu_Screen:Play_BtnClick". The sound is
// played here, so an operation bound to a button brings the click with it.
void AnalyticsListener::send(std::string_view screen, std::string_view button) {
  services::playClick();
  std::string id = "UI_Navigation:";
  id.append(screen).append(":").append(button);
  platform::Analytics::instance().newDesignEvent(id, 0.0f);
}

void AnalyticsListener::Play_BtnClick() { send("Main_Menu_Screen", "Play_BtnClick"); }
void AnalyticsListener::MoreApps_BtnClick() { send("Main_Menu_Screen", "MoreApps_BtnClick"); }
void AnalyticsListener::RateUs_BtnClick() { send("Main_Menu_Screen", "RateUs_BtnClick"); }
void AnalyticsListener::PrivacyPolicy_BtnClick() {
  send("Main_Menu_Screen", "PrivacyPolicy_BtnClick");
}
void AnalyticsListener::Exit_BtnClick() { send("Main_Menu_Screen", "Exit_BtnClick"); }
// The method name does not mention its screen: this is the back button of level selection.
void AnalyticsListener::Back_BtnClick() { send("Level_Selection_Screen", "Back_BtnClick"); }
void AnalyticsListener::PauseResume_BtnClick() { send("Pause_Panel", "Resume_BtnClick"); }
void AnalyticsListener::PauseMainMenu_BtnClick() { send("Pause_Panel", "MainMenu_BtnClick"); }
void AnalyticsListener::PauseRestart_BtnClick() { send("Pause_Panel", "Restart_BtnClick"); }
void AnalyticsListener::LevelCompleteNext_BtnClick() {
  send("LevelComplete_Panel", "Next_BtnClick");
}
void AnalyticsListener::LevelCompleteMainMenu_BtnClick() {
  send("LevelComplete_Panel", "MainMenu_BtnClick");
}
void AnalyticsListener::LevelCompleteRestart_BtnClick() {
  send("LevelComplete_Panel", "Restart_BtnClick");
}
void AnalyticsListener::LevelFailedMainMenu_BtnClick() {
  send("LevelFailed_Panel", "MainMenu_BtnClick");
}
void AnalyticsListener::LevelFailedRestart_BtnClick() {
  send("LevelFailed_Panel", "Restart_BtnClick");
}
// Exit and consent panels send the same button names, so only the screen part keeps their events
// apart. Changing either literal starts a new event id.
void AnalyticsListener::ExitYes_BtnClick() { send("Exit_Panel", "Yes_BtnClick"); }
void AnalyticsListener::ExitNo_BtnClick() { send("Exit_Panel", "No_BtnClick"); }
void AnalyticsListener::UserConsentYes_BtnClick() { send("UserConsent_Panel", "Yes_BtnClick"); }
void AnalyticsListener::UserConsentNo_BtnClick() { send("UserConsent_Panel", "No_BtnClick"); }
