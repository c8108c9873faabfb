// The gameplay scene: one level per load.

#include <fmt/core.h>

#include "camera_hud/camera_controller.h"
#include "combat/ship_controller.h"
#include "engine/camera/camera.h"
#include "engine/render/renderer_model.h"
#include "framework/relays/event_relays.h"
#include "gameflow/game_controller.h"
#include "gameflow/level_data.h"
#include "platform/virtual_input.h"
#include "scenes/common.h"
#include "scenes/game_scenes.h"
#include "scenes/level_content.h"
#include "scenes/throttle_input.h"
#include "services/ad_placements.h"
#include "services/analytics_listener.h"
#include "services/watch_video_ad_handler.h"

namespace scenes {

using engine::SceneObject;

namespace {

constexpr const char* kControlsHelp =
    "Steer: A / D or the arrows, or drag on the left of the screen\n"
    "Throttle: W / S, or the slider on the right\n"
    "Camera: C     Pause: Esc     Full screen: F11     Screenshot: F12";

SceneObject* endPanel(UiKit& ui, SceneObject* canvas, const std::string& name,
                      const std::string& title, engine::Color titleColor) {
  SceneObject* panel = ui.fullPanel(canvas, name);
  SceneObject* box = ui.panel(panel, "Box", Place::centre({0, 0}, {640, 420}));
  ui.label(box, "Title", title, Place::at({0.5f, 1}, {0, -60}, {600, 80}), 54, titleColor);
  return panel;
}

}  // namespace

void buildGamePlayScene(engine::Engine& engine, const gameflow::GameContent& content) {
  addSound(engine, true);
  addWater(engine);
  SceneObject* camera = addCamera(engine, {0, 12, -25}, {0, 0, 0});
  auto* cameraController = camera->addComponent<CameraController>();
  // The ships are 20 to 30 units long: trail far enough to see the hull.
  cameraController->smoothFollowSettings.distance = 36;
  cameraController->smoothFollowSettings.height = 14;

  UiKit ui(engine);
  SceneObject* canvas = ui.canvas("Canvas");
  SceneObject* controllers = engine.createObject("GameControllers");
  auto* ads = controllers->addComponent<AdsListener>();
  auto* analytics = controllers->addComponent<AnalyticsListener>();
  auto* game = controllers->addComponent<GameController>();
  auto* throttleKeys = controllers->addComponent<ThrottleInput>();
  LevelController& level = game->levelController;
  level.playerCam = cameraController;

  // --- the in-level screen
  SceneObject* gameplayPanel = ui.fullPanel(canvas, "GamePlayPanel", {0, 0, 0, 0});
  gameplayPanel->getComponent<engine::Image>()->raycastTarget = false;
  level.TimerText = ui.label(gameplayPanel, "Timer", "", Place::at({0.5f, 1}, {0, -30}, {300, 56}),
                             44, palette::kAccent);
  level.levelDiscriptionText2 =
      ui.label(gameplayPanel, "Kills", "", Place::at({0, 1}, {30, -75}, {420, 50}), 30,
               palette::kText, engine::TextAlignment::MiddleLeft);
  engine::Button* pause = ui.button(gameplayPanel, "Pause", "II",
                                    Place::at({1, 1}, {-30, -30}, {80, 80}), palette::kButtonQuiet,
                                    34);
  engine::Button* switchView = ui.button(gameplayPanel, "SwitchView", "VIEW",
                                         Place::at({1, 1}, {-130, -30}, {110, 80}),
                                         palette::kButtonQuiet, 24);

  SceneObject* shipControls = ui.fullPanel(gameplayPanel, "ShipControls", {0, 0, 0, 0});
  shipControls->getComponent<engine::Image>()->raycastTarget = false;
  engine::Image* stickArea = ui.image(shipControls, "Joystick", "joystick",
                                      Place::at({0, 0}, {40, 40}, {260, 260}), {1, 1, 1, 0.25f});
  auto* stick = stickArea->object().addComponent<platform::VirtualJoystick>();
  stick->horizontalAxis = "Horizontal";
  stick->verticalAxis = "";
  stick->radius = 110;
  engine::Image* throttleArea = ui.image(shipControls, "Throttle", "throttle",
                                         Place::at({1, 0}, {-40, 40}, {110, 300}), {1, 1, 1, 0.25f});
  auto* throttle = throttleArea->object().addComponent<platform::VirtualThrottle>();
  throttle->minValue = -0.5f;
  throttle->maxValue = 1;
  throttle->onValueChanged().add([game = engine::Ref<GameController>(game)](float value) {
    if (game) game->VerticalValue(value);
  });
  throttleKeys->lever = throttle;
  game->shipControls = shipControls;

  // --- description, pause, complete, failed, loading
  SceneObject* description = ui.fullPanel(canvas, "LevelDescriptionPanel");
  SceneObject* descriptionBox = ui.panel(description, "Box", Place::centre({0, 0}, {720, 380}));
  ui.label(descriptionBox, "Title", "ORDERS", Place::at({0.5f, 1}, {0, -50}, {600, 60}), 46,
           palette::kAccent);
  level.levelDiscriptionText =
      ui.label(descriptionBox, "Objective", "", Place::centre({0, 20}, {660, 140}), 30);
  engine::Button* ok = ui.button(descriptionBox, "OK", "SET SAIL",
                                 Place::at({0.5f, 0}, {0, 40}, {280, 80}), palette::kGood);

  SceneObject* pausePanel = endPanel(ui, canvas, "PausePanel", "PAUSED", palette::kAccent);
  SceneObject* pauseBox = &pausePanel->transform().child(0)->object();
  ui.label(pauseBox, "Controls", kControlsHelp, Place::centre({0, 40}, {600, 120}), 20);
  engine::Button* resume =
      ui.button(pauseBox, "Resume", "RESUME", Place::centre({0, -60}, {260, 70}), palette::kGood);
  engine::Button* pauseHome = ui.button(pauseBox, "Home", "MENU",
                                        Place::centre({-150, -150}, {240, 64}),
                                        palette::kButtonQuiet);
  engine::Button* pauseRestart = ui.button(pauseBox, "Restart", "RESTART",
                                           Place::centre({150, -150}, {240, 64}),
                                           palette::kButtonQuiet);
  pausePanel->setActive(false);

  SceneObject* completePanel =
      endPanel(ui, canvas, "LevelCompletePanel", "VICTORY", palette::kGood);
  SceneObject* completeBox = &completePanel->transform().child(0)->object();
  ui.label(completeBox, "RewardLabel", "Reward", Place::centre({0, 50}, {400, 40}), 28);
  game->levelCompleteRewardtext = ui.label(completeBox, "Reward", "",
                                           Place::centre({0, 0}, {400, 60}), 48, palette::kAccent);
  engine::Button* next =
      ui.button(completeBox, "Next", "NEXT", Place::centre({0, -90}, {260, 70}), palette::kGood);
  engine::Button* completeHome = ui.button(completeBox, "Home", "MENU",
                                           Place::centre({-150, -170}, {240, 60}),
                                           palette::kButtonQuiet);
  engine::Button* completeRestart = ui.button(completeBox, "Restart", "RESTART",
                                              Place::centre({150, -170}, {240, 60}),
                                              palette::kButtonQuiet);
  completePanel->addComponent<OnEnableOnDisable>()->onEnable.add(
      call(ads, &AdsListener::LevelComplete));
  completePanel->setActive(false);

  SceneObject* failedPanel = endPanel(ui, canvas, "LevelFailedPanel", "DEFEAT", palette::kBad);
  SceneObject* failedBox = &failedPanel->transform().child(0)->object();
  engine::Button* failedRestart = ui.button(failedBox, "Restart", "TRY AGAIN",
                                            Place::centre({0, -20}, {280, 76}), palette::kGood);
  engine::Button* failedHome =
      ui.button(failedBox, "Home", "MENU", Place::centre({0, -120}, {240, 64}),
                palette::kButtonQuiet);
  failedPanel->addComponent<OnEnableOnDisable>()->onEnable.add(
      call(ads, &AdsListener::LevelFailed));
  failedPanel->setActive(false);

  SceneObject* loadingPanel = ui.fullPanel(canvas, "LoadingPanel", {0.01f, 0.03f, 0.06f, 1});
  ui.label(loadingPanel, "Text", "LOADING...", Place::centre({0, 0}, {600, 80}), 48,
           palette::kAccent);
  loadingPanel->setActive(false);

  for (SceneObject* panel : {description, pausePanel, completePanel, failedPanel, loadingPanel})
    modal(panel);

  game->GamePlayPanel = gameplayPanel;
  game->PausePanel = pausePanel;
  game->levelDescriptionPanel = description;
  game->levelCompletePanel = completePanel;
  game->levelFailedPanel = failedPanel;
  game->loadingPanel = loadingPanel;
  game->videoADHandler = addVideoPanel(ui, canvas);

  // --- the ships and the levels
  level.setStoreSelector(buildPlayerShips(engine, content));
  level.setLevels(buildLevels(engine, content));

  // --- wiring
  onClick(pause, call(game, &GameController::OnClickPause), call(ads, &AdsListener::Pause));
  onClick(switchView, call(game, &GameController::SwitchControls));
  onClick(ok, call(game, &GameController::OnClickOK));
  onClick(resume, call(analytics, &AnalyticsListener::PauseResume_BtnClick),
          call(game, &GameController::OnClickResume));
  onClick(pauseHome, call(analytics, &AnalyticsListener::PauseMainMenu_BtnClick),
          call(game, &GameController::OnClickHome));
  onClick(pauseRestart, call(analytics, &AnalyticsListener::PauseRestart_BtnClick),
          call(game, &GameController::OnClickRestart));
  onClick(next, call(analytics, &AnalyticsListener::LevelCompleteNext_BtnClick),
          call(game, &GameController::OnClickNext));
  onClick(completeHome, call(analytics, &AnalyticsListener::LevelCompleteMainMenu_BtnClick),
          call(game, &GameController::OnClickHome));
  onClick(completeRestart, call(analytics, &AnalyticsListener::LevelCompleteRestart_BtnClick),
          call(game, &GameController::OnClickRestart));
  onClick(failedHome, call(analytics, &AnalyticsListener::LevelFailedMainMenu_BtnClick),
          call(game, &GameController::OnClickHome));
  onClick(failedRestart, call(analytics, &AnalyticsListener::LevelFailedRestart_BtnClick),
          call(game, &GameController::OnClickRestart));
}

}  // namespace scenes
