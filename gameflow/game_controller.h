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

  bool isGamePlay = false;
  bool isPause = false;
  const float zeroTime = 0;
  // Set once the scene is being left, so that a completion still pending on
  // an objective cannot pay during the loading frames.
  bool isLeaving = false;
};
