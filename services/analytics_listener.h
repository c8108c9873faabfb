#pragma once
// Navigation analytics: each operation, bound to a button in the scenes next
// to the button's own action, sends one design event
// "UI_Navigation:<screen>:<button>" with the value 0.

#include <string_view>

#include "engine/core/component.h"

class AnalyticsListener : public engine::Component {
 public:
  void Play_BtnClick();
  void MoreApps_BtnClick();
  void RateUs_BtnClick();
  void PrivacyPolicy_BtnClick();
  void Exit_BtnClick();
  void Back_BtnClick();
  void PauseResume_BtnClick();
  void PauseMainMenu_BtnClick();
  void PauseRestart_BtnClick();
  void LevelCompleteNext_BtnClick();
  void LevelCompleteMainMenu_BtnClick();
  void LevelCompleteRestart_BtnClick();
  void LevelFailedMainMenu_BtnClick();
  void LevelFailedRestart_BtnClick();
  void ExitYes_BtnClick();
  void ExitNo_BtnClick();
  void UserConsentYes_BtnClick();
  void UserConsentNo_BtnClick();

 private:
  static void send(std::string_view screen, std::string_view button);
};
