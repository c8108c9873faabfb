/*
 * Plays levels in a small gameplay scene, frame by frame, and checks what the game controller does
 * to panels, labels, time scale and saved keys. `play` stores the level number, loads the scene,
 * which runs `buildGamePlay`, and advances one frame; `playAndConfirm` also dismisses the
 * description so that the timer runs. The tests then call the button handlers, report kills or let
 * time pass. Each scene load refills the fixture's references, so they follow the newest scene.
 * The last test kills a level completion at one write after another and reads the database back.
 */
#include "gameflow/game_controller.h"

#include <gtest/gtest.h>

#include <limits>

#include "camera_hud/camera_controller.h"
#include "combat/ship_controller.h"
#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "framework/saved_keys.h"
#include "menus/menu_fixture.h"
#include "support/kill_points.h"
#include "support/temp_dir.h"

namespace keys = Orvik::SavedKeys;
using menus_test::kFrame;
using platform::AdCallKind;

namespace {

// The time limit and kill count that `buildGamePlay` copies into a level's MultiTask.
struct LevelSetup {
  int seconds;
  int kills;
};

}  // namespace

// The gameplay scene in miniature, beside the menu scene it returns to.
class GamePlay : public menus_test::MenuScene {
 protected:
  // Level 1: 90 s for 5 kills; level 2: 3 s for 2 kills; level 3: 120 s for 3.
  std::vector<LevelSetup> levels = {{90, 5}, {3, 2},  {120, 3}, {60, 1}, {60, 1},
                                    {60, 1}, {60, 1}, {60, 1},  {60, 1}, {60, 1}};
  // Read while the scene is built, so a test must change it before calling `play`.
  bool withDescription = true;

  // Assigned anew by each `buildGamePlay`. After a restart this is the new controller, and once
  // the scene is left it no longer leads to a live one.
  engine::Ref<GameController> game;
  engine::Ref<engine::SceneObject> gamePlayPanel, pausePanel, descriptionPanel, completePanel,
      failedPanel, gameLoadingPanel, shipControls, cameraObject;
  engine::Ref<engine::Text> rewardText, objectiveText, killText, timerText;
  engine::Ref<Orvik::WatchVideoAdHandler> revivePanel;
  std::vector<engine::Ref<engine::SceneObject>> shipObjects, onBoards, levelObjects;
  std::vector<engine::Ref<engine::Transform>> centers;
  engine::Ref<CameraController> camera;

  // Loads the gameplay scene on level `level` and runs its first frame.
  void play(int level) {
    // Written before the load, because the scene picks its level from this key as it starts.
    keys().setInt(keys::kCurrentLevel, level);
    // Only fills a missing key, so a test can store a higher unlocked level first and keep it.
    if (!keys().hasKey(keys::kUnlockLevel)) keys().setInt(keys::kUnlockLevel, level);
    engine.scenes().load("GamePlay");
    engine.advanceFrame(kFrame);
  }
  // Plays level `level` past its description.
  void playAndConfirm(int level) {
    play(level);
    game->OnClickOK();
    engine.advanceFrame(kFrame);
  }
  // Reports the kills straight to the controller with no frame between them, so labels still show
  // the old count afterwards.
  void kill(int times = 1) {
    for (int i = 0; i < times; ++i) game->UpdateTask();
  }
  // The first ship, which is the one played unless a test stores another choice in
  // kSelectedPlayer.
  engine::SceneObject* ship() const { return shipObjects[0].get(); }
  // Copies the current behaviour and changes one field, so the other ad settings stay as they
  // were.
  void setVideos(platform::VideoAvailability availability) {
    platform::AdBehaviour behaviour = sdk().config().behaviour;
    behaviour.videoAvailability = availability;
    sdk().setBehaviour(behaviour);
  }

  void buildGamePlay(engine::Engine& e) override {
    engine::SceneObject* sound = e.createObject("Sound");
    clickSource = sound->addComponent<engine::AudioSource>();
    clickSource->clip = engine::AudioClip::make("click", 0.1f);
    sound->addComponent<Orvik::AudioController>()->clickAudio = clickSource.get();

    engine::SceneObject* canvas = e.createObject("Canvas");
    auto panel = [&](const char* name) { return e.createObject(name, &canvas->transform()); };
    gamePlayPanel = panel("GamePlayPanel");
    pausePanel = panel("PausePanel");
    completePanel = panel("LevelCompletePanel");
    failedPanel = panel("LevelFailedPanel");
    gameLoadingPanel = panel("LoadingPanel");
    descriptionPanel = withDescription ? panel("DescriptionPanel") : nullptr;
    shipControls = e.createObject("ShipControls", &gamePlayPanel->transform());
    rewardText = child<engine::Text>(completePanel.get(), "Reward");
    timerText = child<engine::Text>(gamePlayPanel.get(), "Timer");
    killText = child<engine::Text>(gamePlayPanel.get(), "Kills");
    // Without a description panel the objective text hangs from the canvas, so the controller
    // still has a text to write to.
    objectiveText = child<engine::Text>(withDescription ? descriptionPanel.get() : canvas, "Goal");

    engine::SceneObject* videoPanel = panel("RevivePanel");
    revivePanel = videoPanel->addComponent<Orvik::WatchVideoAdHandler>();
    revivePanel->TitleText = child<engine::Text>(videoPanel, "Title");
    revivePanel->RewardforText = child<engine::Text>(videoPanel, "Message");
    revivePanel->WatchVideo = child<engine::Button>(videoPanel, "Watch");
    revivePanel->Cancel = child<engine::Button>(videoPanel, "Cancel");
    // Starts closed, so an active panel later means that the controller has opened the offer.
    videoPanel->setActive(false);

    cameraObject = e.createObject("ShipCamera");
    camera = cameraObject->addComponent<CameraController>();

    std::vector<engine::Ref<engine::SceneObject>> ships;
    // The scene is built again on each load. Without clearing, index 0 would still mean a ship of
    // the previous scene.
    shipObjects.clear();
    onBoards.clear();
    centers.clear();
    for (int i = 0; i < 2; ++i) {
      engine::SceneObject* object = e.createObject("Ship" + std::to_string(i));
      object->setTag("Player");
      object->addComponent<engine::Rigidbody>();
      auto* controller = object->addComponent<ShipController>();
      engine::SceneObject* center = e.createObject("Center", &object->transform());
      engine::SceneObject* onBoard = e.createObject("FPSMain", &object->transform());
      onBoard->setActive(false);
      controller->shipCenter = &center->transform();
      controller->FPSMain = onBoard;
      // Both ships start inactive, so the tests can tell which one the controller switched on.
      object->setActive(false);
      ships.emplace_back(object);
      shipObjects.emplace_back(object);
      onBoards.emplace_back(onBoard);
      centers.emplace_back(&center->transform());
    }

    std::vector<engine::Ref<MultiTask>> objectives;
    levelObjects.clear();
    for (size_t i = 0; i < levels.size(); ++i) {
      engine::SceneObject* content = e.createObject("Level" + std::to_string(i + 1));
      engine::SceneObject* start = e.createObject("Start", &content->transform());
      // Each level starts at its own x, five times its number, so a ship's position shows which
      // start point was used: level 3 gives 15.
      start->transform().setPosition({5.0f * (i + 1), 0, -3});
      auto* objective = content->addComponent<MultiTask>();
      objective->objective = "Destroy " + std::to_string(levels[i].kills) + " enemy vessels.";
      objective->secsRequireToCompleteLevel = levels[i].seconds;
      objective->levelObject = content;
      objective->startPoint = &start->transform();
      objective->tasks.requireNoOfAttempt = levels[i].kills;
      objectives.emplace_back(objective);
      levelObjects.emplace_back(content);
    }

    game = e.createObject("GameController")->addComponent<GameController>();
    game->GamePlayPanel = gamePlayPanel.get();
    game->PausePanel = pausePanel.get();
    game->levelDescriptionPanel = descriptionPanel.get();
    game->levelCompletePanel = completePanel.get();
    game->levelFailedPanel = failedPanel.get();
    game->loadingPanel = gameLoadingPanel.get();
    game->videoADHandler = revivePanel.get();
    game->shipControls = shipControls.get();
    game->levelCompleteRewardtext = rewardText.get();
    // A reference, so the assignments below reach the controller's own member and not a copy.
    LevelController& level = game->levelController;
    level.playerCam = camera.get();
    level.levelDiscriptionText = objectiveText.get();
    level.levelDiscriptionText2 = killText.get();
    level.TimerText = timerText.get();
    Orvik::StoreSelector selector;
    selector.setStoreObjects(ships);
    level.setStoreSelector(selector);
    level.setLevels(objectives);
  }
};

TEST_F(GamePlay, ALevelStartsHeldOnItsDescriptionWithTheChosenShipAtItsStart) {
  keys().setInt(keys::kSelectedPlayer, 1);
  play(3);
  EXPECT_TRUE(shown(gamePlayPanel));
  EXPECT_TRUE(shown(descriptionPanel));
  EXPECT_EQ(engine.time().timeScale(), 0);
  EXPECT_EQ(objectiveText->text, "Destroy 3 enemy vessels.");
  // Index 2 is level 3. The level objects are all built active, so the controller must switch the
  // other nine off.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(levelObjects[i]->activeSelf(), i == 2) << i;
  EXPECT_FALSE(shipObjects[0]->activeSelf());
  ASSERT_TRUE(shipObjects[1]->activeSelf());
  EXPECT_FLOAT_EQ(shipObjects[1]->transform().position().x, 15);
  EXPECT_EQ(camera->target.get(), centers[1].get());
  EXPECT_EQ(game->levelController.player->object().name(), "Ship1");
}

TEST_F(GamePlay, TheTimerCountsOnlyAfterOkAndStopsWhilePaused) {
  play(1);
  // The first frame already takes one second off the limit: 90 becomes 89, shown as 01 : 29.
  EXPECT_EQ(timerText->text, "01 : 29");
  EXPECT_EQ(killText->text, "KILLED ENEMY 00 / 05");
  engine.advanceSeconds(3, kFrame);
  EXPECT_EQ(timerText->text, "01 : 29");

  // Clears any earlier click, so the check after OnClickOK speaks for that press alone.
  clicked();
  game->OnClickOK();
  EXPECT_TRUE(clicked());
  EXPECT_FALSE(shown(descriptionPanel));
  EXPECT_EQ(engine.time().timeScale(), 1);
  // A tick lasts a second plus a frame, so two ticks need about 2.03 seconds at 60 frames a
  // second. 2.05 leaves room for them and not for a third: 89 - 2 = 87.
  engine.advanceSeconds(2.05, kFrame);
  EXPECT_EQ(timerText->text, "01 : 27");

  game->OnClickPause();
  engine.advanceSeconds(5, kFrame);
  EXPECT_EQ(timerText->text, "01 : 27");
  game->OnClickResume();
  engine.advanceSeconds(1.1, kFrame);
  EXPECT_EQ(timerText->text, "01 : 26");
}

// The labels must be written on each frame and not only when a figure changes. The description is
// still up here, so this has to work while the time scale is 0.
TEST_F(GamePlay, TheTimerAndKillLabelsShowTheirFiguresAgainAfterAnyOtherWrite) {
  play(1);
  timerText->text = "stale";
  killText->text = "stale";
  engine.advanceFrame(kFrame);
  EXPECT_EQ(timerText->text, "01 : 29");
  EXPECT_EQ(killText->text, "KILLED ENEMY 00 / 05");
}

TEST_F(GamePlay, WithoutADescriptionPanelTheLevelStartsInGameplayWithItsTimerHeld) {
  withDescription = false;
  play(1);
  EXPECT_TRUE(shown(gamePlayPanel));
  // Game time runs, yet the timer stays at 89. What holds it is the OK that was not pressed, not
  // the time scale.
  EXPECT_EQ(engine.time().timeScale(), 1);
  EXPECT_TRUE(ship()->activeSelf());
  engine.advanceSeconds(3, kFrame);
  EXPECT_EQ(timerText->text, "01 : 29");
}

TEST_F(GamePlay, TheBackKeyPausesAndResumes) {
  playAndConfirm(1);
  pressBack();
  EXPECT_TRUE(shown(pausePanel));
  EXPECT_FALSE(shown(gamePlayPanel));
  EXPECT_FALSE(ship()->activeSelf());
  EXPECT_EQ(engine.time().timeScale(), 0);
  pressBack();
  EXPECT_TRUE(shown(gamePlayPanel));
  EXPECT_FALSE(shown(pausePanel));
  EXPECT_TRUE(ship()->activeSelf());
  EXPECT_EQ(engine.time().timeScale(), 1);
}

TEST_F(GamePlay, TheForwardControlDrivesThePlayersShip) {
  playAndConfirm(1);
  game->VerticalValue(0.5f);
  EXPECT_EQ(game->levelController.player->verticalInput(), 0.5f);
}

TEST_F(GamePlay, CompletingLevelThreePaysThreeHundredOnce) {
  keys().setInt(keys::kTotalCash, 100);
  playAndConfirm(3);
  kill(3);
  EXPECT_EQ(killText->text,
            "KILLED ENEMY 00 / 03");  // refreshed on the next frame
  // The win comes two seconds after the last needed kill, so one second later the counter is full
  // and the panel still closed.
  engine.advanceSeconds(1, kFrame);
  EXPECT_EQ(killText->text, "KILLED ENEMY 03 / 03");
  EXPECT_FALSE(shown(completePanel));
  kill();  // a fourth kill within the 2 seconds
  // 2.1 seconds after the third kill but only 1.1 after the fourth: an extra kill must not restart
  // the wait.
  engine.advanceSeconds(1.1, kFrame);

  ASSERT_TRUE(shown(completePanel));
  EXPECT_EQ(rewardText->text, "300");
  // Level 3 pays 3 * 100, added to the 100 stored at the start.
  EXPECT_EQ(keys().getInt(keys::kTotalCash), 400);
  EXPECT_EQ(keys().getInt(keys::kUnlockLevel), 4);
  EXPECT_FALSE(ship()->activeSelf());
  EXPECT_EQ(engine.time().timeScale(), 0);

  // The level is already decided, so neither call may pay again, unlock again or swap the panel.
  game->ShowlevelComplete();
  game->ShowLevelFailed();
  EXPECT_EQ(keys().getInt(keys::kTotalCash), 400);
  EXPECT_EQ(keys().getInt(keys::kUnlockLevel), 4);
  EXPECT_TRUE(shown(completePanel));
  EXPECT_FALSE(shown(failedPanel));
}

// Level 5 is already unlocked while level 2 is played, and `play` leaves that key alone. Calling
// ShowlevelComplete directly skips the kills and the two-second wait.
TEST_F(GamePlay, CompletingALowerLevelPaysButUnlocksNothing) {
  keys().setInt(keys::kUnlockLevel, 5);
  keys().setInt(keys::kTotalCash, 0);
  play(2);
  game->ShowlevelComplete();
  EXPECT_EQ(rewardText->text, "200");
  EXPECT_EQ(keys().getInt(keys::kTotalCash), 200);
  EXPECT_EQ(keys().getInt(keys::kUnlockLevel), 5);
}

// Adding 100 to the largest 32-bit value would overflow, so the sum has to stop at the maximum.
// The unlock from level 1 to 2 still happens, although the cash does not change.
TEST_F(GamePlay, AFullWalletStaysFullWhenALevelPays) {
  keys().setInt(keys::kTotalCash, std::numeric_limits<int32_t>::max());
  play(1);
  game->ShowlevelComplete();
  EXPECT_EQ(keys().getInt(keys::kTotalCash), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(keys().getInt(keys::kUnlockLevel), 2);
}

TEST_F(GamePlay, AStoredLevelBelowOnePaysAsLevelOne) {
  keys().setInt(keys::kTotalCash, 0);
  play(1);
  // Changed after the level has started, so the completion is what meets the bad value. A reward
  // computed straight from it would be -500.
  keys().setInt(keys::kCurrentLevel, -5);
  game->ShowlevelComplete();
  EXPECT_EQ(rewardText->text, "100");
  EXPECT_EQ(keys().getInt(keys::kTotalCash), 100);
}

// The first outcome stands: after a failure a completion neither shows its panel nor pays.
TEST_F(GamePlay, AFailedLevelCannotCompleteAnyMore) {
  keys().setInt(keys::kTotalCash, 0);
  playAndConfirm(4);
  game->ShowLevelFailed();
  EXPECT_TRUE(shown(failedPanel));
  EXPECT_FALSE(ship()->activeSelf());
  game->ShowlevelComplete();
  EXPECT_FALSE(shown(completePanel));
  EXPECT_EQ(keys().getInt(keys::kTotalCash), 0);
}

TEST_F(GamePlay, ACompletionPendingDuringAPauseWaitsForTheResume) {
  playAndConfirm(4);
  kill();
  game->OnClickPause();
  // The two-second wait runs on game time, which a pause stops, so five seconds of frames bring it
  // no nearer.
  engine.advanceSeconds(5, kFrame);
  EXPECT_FALSE(shown(completePanel));
  game->OnClickResume();
  engine.advanceSeconds(2.1, kFrame);
  EXPECT_TRUE(shown(completePanel));
}

TEST_F(GamePlay, TheNextButtonOpensTheMenuOnLevelSelectionOnce) {
  playAndConfirm(1);
  game->ShowlevelComplete();
  game->OnClickNext();
  // This key tells the menu to open on the level selection. The menu sets it back to 0 when it has
  // done so.
  EXPECT_EQ(keys().getInt(keys::kIsLevelSelection), 1);
  engine.advanceFrames(3, kFrame);
  ASSERT_EQ(engine.scenes().activeName(), "Menu");
  EXPECT_TRUE(shown(levelSelectionPanel));
  EXPECT_FALSE(shown(menuPanel));
  EXPECT_EQ(keys().getInt(keys::kIsLevelSelection), 0);
  // Level 1 was completed: level 2 is the one offered now.
  EXPECT_EQ(keys().getInt(keys::kCurrentLevel), 2);

  // A second trip, left by the home button, lands on the main menu, which shows that the request
  // was used up by the first.
  playAndConfirm(2);
  game->OnClickHome();
  engine.advanceFrames(3, kFrame);
  ASSERT_EQ(engine.scenes().activeName(), "Menu");
  EXPECT_TRUE(shown(menuPanel));
  EXPECT_FALSE(shown(levelSelectionPanel));
}

TEST_F(GamePlay, LeavingTheLevelStopsItsTimer) {
  playAndConfirm(2);  // 3 seconds
  engine.advanceSeconds(1, kFrame);
  game->OnClickHome();
  // Long enough for the three-second limit to run out. A timer that outlived its scene would ask
  // for a rewarded video, which the count of 0 rules out.
  engine.advanceSeconds(10, kFrame);
  EXPECT_EQ(engine.scenes().activeName(), "Menu");
  EXPECT_EQ(calls(AdCallKind::RewardedVideoAvailable), 0);
  EXPECT_EQ(engine.findObjectOfType<GameController>(), nullptr);
  EXPECT_EQ(engine.time().timeScale(), 1);
}

TEST_F(GamePlay, RestartLoadsTheLevelAfresh) {
  playAndConfirm(3);
  kill(2);
  game->OnClickRestart();
  engine.advanceFrames(3, kFrame);
  ASSERT_EQ(engine.scenes().activeName(), "GamePlay");
  ASSERT_TRUE(game);
  // `game` is the controller of the reloaded scene. The two kills made before the restart must not
  // carry over.
  EXPECT_EQ(game->levelController.currnetLevel->tasks.AttemptCounter, 0);
  EXPECT_TRUE(shown(descriptionPanel));
}

TEST_F(GamePlay, TimeOutOffersOneReviveOfSixtySeconds) {
  playAndConfirm(2);
  kill();
  engine.advanceSeconds(3.1, kFrame);
  EXPECT_EQ(engine.time().timeScale(), 0);
  ASSERT_TRUE(revivePanel->object().activeSelf());
  EXPECT_EQ(revivePanel->TitleText->text, "Revive");
  EXPECT_EQ(revivePanel->RewardforText->text, "Watch video ad to Continue!");
  EXPECT_FALSE(shown(failedPanel));

  watchVideo(revivePanel.get());
  EXPECT_FALSE(revivePanel->object().activeSelf());
  EXPECT_TRUE(shown(gamePlayPanel));
  EXPECT_TRUE(ship()->activeSelf());
  EXPECT_EQ(engine.time().timeScale(), 1);
  // The revive gives 60 seconds and, as at a level's start, the first one is taken at once. The
  // kill made before the time-out is kept.
  EXPECT_EQ(timerText->text, "00 : 59");
  EXPECT_EQ(killText->text, "KILLED ENEMY 01 / 02");

  // Remembered so that the second time-out can be shown to fail without asking for a video again.
  const int asked = calls(AdCallKind::RewardedVideoAvailable);
  // These checks stand on either side of the revived time's end: still playing after 59.5 seconds,
  // failed by 61.5.
  engine.advanceSeconds(59.5, kFrame);
  EXPECT_FALSE(shown(failedPanel));
  // Each tick of the counter also waits for a frame: 60 ticks take a second
  // longer at 60 frames a second.
  engine.advanceSeconds(2, kFrame);
  EXPECT_TRUE(shown(failedPanel));
  EXPECT_FALSE(revivePanel->object().activeSelf());
  EXPECT_EQ(calls(AdCallKind::RewardedVideoAvailable), asked);
}

TEST_F(GamePlay, TimeOutWithoutAVideoFailsAtOnce) {
  // Availability is asked for once when time runs out. With no video to offer, the level fails
  // without opening the panel.
  setVideos(platform::VideoAvailability::Never);
  playAndConfirm(2);
  engine.advanceSeconds(3.1, kFrame);
  EXPECT_TRUE(shown(failedPanel));
  EXPECT_FALSE(revivePanel->object().activeSelf());
  EXPECT_EQ(calls(AdCallKind::RewardedVideoAvailable), 1);
  EXPECT_EQ(calls(AdCallKind::ShowRewardedVideo), 0);
}

TEST_F(GamePlay, DecliningTheReviveClosesTheOfferThenFails) {
  playAndConfirm(2);
  engine.advanceSeconds(3.1, kFrame);
  ASSERT_TRUE(revivePanel->object().activeSelf());
  revivePanel->Cancel->press();
  EXPECT_FALSE(revivePanel->object().activeSelf());
  EXPECT_TRUE(shown(failedPanel));
  EXPECT_EQ(engine.time().timeScale(), 0);
}

// While the offer is open the back key acts as its Cancel button. Once the level has failed, a
// further press must not open the pause panel either.
TEST_F(GamePlay, TheBackKeyOverTheReviveOfferDeclinesItAndNeverPauses) {
  playAndConfirm(2);
  engine.advanceSeconds(3.1, kFrame);
  ASSERT_TRUE(revivePanel->object().activeSelf());
  EXPECT_EQ(timerText->text, "00 : 00");
  pressBack();
  EXPECT_FALSE(revivePanel->object().activeSelf());
  EXPECT_FALSE(shown(pausePanel));
  EXPECT_TRUE(shown(failedPanel));
  pressBack();
  EXPECT_FALSE(shown(pausePanel));
  EXPECT_EQ(engine.time().timeScale(), 0);
}

TEST_F(GamePlay, FocusLossPausesPlayOnlyAndLeavesTheOrdersAlone) {
  play(1);
  // Losing focus reaches the controller as a button. It is ignored while the description is up,
  // because the game is already held there.
  engine::input(engine).setButton(GameController::kFocusPauseButton, true);
  engine.advanceFrame(kFrame);
  EXPECT_TRUE(shown(descriptionPanel));
  EXPECT_FALSE(shown(pausePanel));
  // Released for a frame, so that setting it again counts as a new press.
  engine::input(engine).setButton(GameController::kFocusPauseButton, false);
  engine.advanceFrame(kFrame);
  game->OnClickOK();
  engine.advanceFrame(kFrame);
  engine::input(engine).setButton(GameController::kFocusPauseButton, true);
  engine.advanceFrame(kFrame);
  EXPECT_TRUE(shown(pausePanel));
  EXPECT_EQ(engine.time().timeScale(), 0);
}

TEST_F(GamePlay, SwitchingViewsTwiceReturnsToTheCameraWithTheShipReleased) {
  playAndConfirm(1);
  auto* body = ship()->getComponent<engine::Rigidbody>();
  engine::SceneObject* onBoard = onBoards[0].get();

  // The on-board view swaps the camera object for the ship's FPSMain and hides the ship controls.
  // The body turns kinematic, so physics forces no longer move the ship. The second call must undo
  // all four changes.
  game->SwitchControls();
  EXPECT_FALSE(cameraObject->activeSelf());
  EXPECT_TRUE(onBoard->activeSelf());
  EXPECT_TRUE(body->isKinematic());
  EXPECT_FALSE(shipControls->activeSelf());

  game->SwitchControls();
  EXPECT_TRUE(cameraObject->activeSelf());
  EXPECT_FALSE(onBoard->activeSelf());
  EXPECT_FALSE(body->isKinematic());
  EXPECT_TRUE(shipControls->activeSelf());
}

TEST_F(GamePlay, AStoredLevelOutsideTheListPlaysTheNearestLevel) {
  // Created before the level loads, because the message is logged during the load.
  engine::LogCapture log;
  play(0);
  EXPECT_TRUE(levelObjects[0]->activeSelf());
  EXPECT_EQ(objectiveText->text, "Destroy 5 enemy vessels.");
  EXPECT_TRUE(log.containsFragment("level 0 does not exist"));
}

// A kill at any write or sync of a level completion leaves the level locked
// and unpaid, or unlocked and paid, never one without the other.
TEST_F(GamePlay, AKillAtAnyWriteOfALevelCompletionLeavesItWholeOrUndone) {
  namespace kp = test_support::kill_points;
  // The order matters: index 0 is the unlocked level and index 1 the cash in both maps below.
  const std::vector<std::string> names = {std::string(keys::kUnlockLevel),
                                          std::string(keys::kTotalCash)};
  const std::map<std::string, int32_t> before = {{names[0], 3}, {names[1], 50}};
  // Level 3 unlocks level 4 and pays 300 on top of 50. A mix such as 4 with 50, or 3 with 350,
  // matches neither map and fails the test.
  const std::map<std::string, int32_t> after = {{names[0], 4}, {names[1], 350}};
  int kills = 0;
  // Each pass kills one step later than the one before. The loop ends at the first run that
  // survives; 200 is only an upper limit.
  for (long n = 1; n < 200; ++n) {
    // A fresh folder per pass, so no run sees the progress of an earlier one.
    test_support::TempDir dir;
    const auto file = dir / "progress.sqlite";
    const bool killed = kp::runKilledAt(n, [&](long killAt) {
      engine.setStore(engine::SqliteStore::open(file));
      keys().setInt(keys::kTotalCash, 50);
      keys().setInt(keys::kUnlockLevel, 3);
      play(3);
      // Armed after the set-up, so only the writes of the completion itself are counted.
      kp::arm(killAt);
      game->ShowlevelComplete();
    });
    bool opened = false;
    const auto found = kp::readInts(file, names, &opened);
    ASSERT_TRUE(opened) << "kill point " << n;
    EXPECT_TRUE(found == before || found == after)
        << "kill point " << n << ": unlocked " << found.at(names[0]) << ", cash "
        << found.at(names[1]);
    // No kill means that n lies past the last kill point, so the completion ran to its end and
    // must be stored in full.
    if (!killed) {
      EXPECT_EQ(found, after);
      break;
    }
    ++kills;
  }
  // Guards against an empty pass: if the kills did not work, the first run would survive and the
  // loop would end having proved nothing.
  EXPECT_GE(kills, 2);
}
