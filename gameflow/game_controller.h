#pragma once
// The controller of the gameplay scene: the screens of a level, freezing and
// unfreezing game time, the reward of a completed level, and leaving the
// scene. Everything about the level itself lives in `levelController`.

#include <string>

#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/ui/text.h"
#include "framework/singleton.h"
#include "gameflow/level_controller.h"

namespace Orvik {
class WatchVideoAdHandler;
}

class GameController : public Orvik::SingletonScene<GameController> {
 public:
  GameController() = default;
  GameController(const GameController& other) = default;

  engine::Ref<engine::SceneObject> GamePlayPanel;
  engine::Ref<engine::SceneObject> PausePanel;
  // May be empty: the level then starts directly in gameplay.
  engine::Ref<engine::SceneObject> levelDescriptionPanel;
  engine::Ref<engine::SceneObject> levelCompletePanel;
  engine::Ref<engine::SceneObject> levelFailedPanel;
  engine::Ref<engine::SceneObject> loadingPanel;
  // The rewarded-video panel of the revive offer.
  engine::Ref<Orvik::WatchVideoAdHandler> videoADHandler;
  // Shown only while the ship camera is active.
  engine::Ref<engine::SceneObject> shipControls;
  engine::Ref<engine::Text> levelCompleteRewardtext;
  LevelController levelController;

  void ShowGameplay();
  void ShowLevelDescription();
  void ShowPause();
  // Pays once per level: later calls, and calls after a failure, do nothing.
  void ShowlevelComplete();
  void ShowLevelFailed();
  void ShowLoading();

  // Buttons; each plays the click first.
  void OnClickPause();
  void OnClickResume();
  void OnClickOK();
  void OnClickHome();
  void OnClickNext();
  void OnClickRestart();
  void SwitchControls();

  // The forward-input control.
  void VerticalValue(float value);
  // Once per destroyed enemy.
  void UpdateTask();

  // The back key: the top panel closes (the revive offer is declined, the
  // pause returns to where it came from), and in play the game pauses.
  void Back();
  // The window lost focus: the game pauses, and nothing else happens.
  void FocusLost();

  // The named input button the front end holds down while the game has lost
  // its focus.
  static constexpr const char* kFocusPauseButton = "Pause";

  // The cash paid for completing a level.
  static constexpr int kRewardPerLevel = 100;

 protected:
  void onCreate() override;
  void onFirstFrame() override;
  void onFrame() override;

 private:
  void SetActivePanel(bool isgamply, bool ispause, bool islevelcomplete, bool islevelfailed,
                      bool isloading);
  void LoadLevelAsync(const std::string& LevelName);
  // The level has ended, or the scene is being left: no further end screen.
  bool LevelOver() const;
  void SetPlayerActive(bool active);
  void Click();
  // The revive offer is showing over the level.
  bool OfferOpen() const;
  // Back to the screen a pause was taken from.
  void LeavePause();

  bool isGamePlay = false;
  bool isPause = false;
  // The orders are still to be confirmed: a pause taken from them returns
  // to them, since only their OK button starts the level.
  bool awaitingOrders = false;
  const float zeroTime = 0;
  // Set once the scene is being left, so that a completion still pending on
  // an objective cannot pay during the loading frames.
  bool isLeaving = false;
};
