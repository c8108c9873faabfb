/*
 * Drives the screens of a level: orders, play, pause, result and loading. Buttons, keys and loss
 * of focus end in one of the Show methods, which set the panels, the player's ship and the time
 * scale together. SetActivePanel keeps isGamePlay and isPause in step with the panels, while
 * awaitingOrders remembers that the orders are not yet accepted. LevelOver guards the results and
 * the back key, so the first outcome stands. Leaving goes through LoadLevelAsync, which stops the
 * timer before the scene changes.
 */
#include "gameflow/game_controller.h"

#include "combat/ship_controller.h"
#include "engine/core/engine.h"
#include "engine/core/scenes.h"
#include "engine/input/input.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/modal.h"
#include "framework/audio_controller.h"
#include "framework/saved_keys.h"
#include "framework/tools/number_text.h"
#include "gameflow/level_selection.h"
#include "services/watch_video_ad_handler.h"

namespace keys = Orvik::SavedKeys;

namespace {
// An unset reference is skipped, so a scene may leave out a panel.
void setActive(const engine::Ref<engine::SceneObject>& object, bool active) {
  if (object) object->setActive(active);
}
bool isActive(const engine::Ref<engine::SceneObject>& object) {
  return object && object->activeSelf();
}
}  // namespace

void GameController::onCreate() {
  SingletonScene<GameController>::onCreate();
  // The pause and result screens set the scale to zeroTime, so a new level sets it back
  // explicitly.
  engine().time().setTimeScale(1);
}

void GameController::onFirstFrame() {
  // Stored from 1, indexed from 0.
  levelController.StartLevel(engine().store().getInt(keys::kCurrentLevel) - 1);
  if (levelDescriptionPanel) {
    awaitingOrders = true;
    ShowLevelDescription();
  } else {
    ShowGameplay();
  }
}

void GameController::onFrame() {
  const engine::Input& in = engine::input(engine());
  if (in.buttonDown(kFocusPauseButton)) FocusLost();
  if (in.keyDown(engine::Key::Escape)) Back();
  levelController.DoUpdate();
}

bool GameController::OfferOpen() const {
  const Orvik::WatchVideoAdHandler* offer = videoADHandler.get();
  return offer && offer->IsOpen();
}

void GameController::Back() {
  if (LevelOver()) return;
  // A panel of its own (the revive offer) answers first; declining the
  // offer ends the level.
  if (engine::Modal* top = engine::topModal(engine()); top && top->back()) return;
  if (OfferOpen()) {
    videoADHandler->Decline();
    return;
  }
  // isGamePlay is also true while the orders are shown, so Back pauses there too. LeavePause then
  // returns to the orders, because awaitingOrders is still set.
  if (isGamePlay) {
    ShowPause();
  } else if (isPause) {
    LeavePause();
  }
}

void GameController::FocusLost() {
  // Unlike Back, this never closes anything: losing focus during a pause, an offer or a result
  // leaves the screen as it is.
  if (LevelOver() || !isGamePlay || OfferOpen()) return;
  if (awaitingOrders) return;  // the orders hold the level already
  ShowPause();
}

void GameController::LeavePause() {
  if (awaitingOrders)
    ShowLevelDescription();
  else
    ShowGameplay();
}

// The orders panel is not among the five, so callers that need it shown or hidden do that
// themselves, after this call.
void GameController::SetActivePanel(bool isgamply, bool ispause, bool islevelcomplete,
                                    bool islevelfailed, bool isloading) {
  setActive(GamePlayPanel, isgamply);
  setActive(PausePanel, ispause);
  setActive(levelCompletePanel, islevelcomplete);
  setActive(levelFailedPanel, islevelfailed);
  setActive(loadingPanel, isloading);
  isGamePlay = isgamply;
  isPause = ispause;
}

void GameController::SetPlayerActive(bool active) {
  if (ShipController* ship = levelController.player.get()) ship->object().setActive(active);
}

void GameController::Click() {
  if (auto* audio = Orvik::AudioController::Instance()) audio->Click();
}

bool GameController::LevelOver() const {
  // isLeaving is needed besides the panels: ShowLoading hides both result panels, and without the
  // flag a late result could still be shown and paid while the next scene loads.
  return isLeaving || isActive(levelCompletePanel) || isActive(levelFailedPanel);
}

void GameController::ShowGameplay() {
  SetActivePanel(true, false, false, false, false);
  setActive(levelDescriptionPanel, false);
  // Undoes the deactivation done by ShowPause. When a pause is left for the orders, the ship stays
  // off until OnClickOK leads here.
  SetPlayerActive(true);
  engine().time().setTimeScale(1);
}

void GameController::ShowLevelDescription() {
  SetActivePanel(true, false, false, false, false);
  setActive(levelDescriptionPanel, true);
  engine().time().setTimeScale(zeroTime);
}

void GameController::ShowPause() {
  SetActivePanel(false, true, false, false, false);
  // One panel at a time: the pause takes the orders' place until resumed.
  if (awaitingOrders) setActive(levelDescriptionPanel, false);
  SetPlayerActive(false);
  engine().time().setTimeScale(zeroTime);
}

void GameController::ShowlevelComplete() {
  // A second completion, or one that arrives after a failure, stops here, so the reward is not
  // paid again.
  if (LevelOver()) return;
  SetActivePanel(false, false, true, false, false);
  engine::KeyValueStore& store = engine().store();
  {
    // Unlocked and paid in one commit: a crash never keeps one without the other.
    engine::StoreTransaction complete(store);
    LevelSelection::UnlockNextLevel();
    // The reward grows with the level: level 4 pays four times kRewardPerLevel.
    const int reward =
        keys::ReadLevelNumber(store, keys::kCurrentLevel, LevelSelection::kLastLevel) *
        kRewardPerLevel;
    if (levelCompleteRewardtext) levelCompleteRewardtext->text = Orvik::Padded(reward, 3);
    store.setInt(keys::kTotalCash, keys::SaturatingAdd(store.getInt(keys::kTotalCash), reward));
  }
  SetPlayerActive(false);
  engine().time().setTimeScale(zeroTime);
}

void GameController::ShowLevelFailed() {
  if (LevelOver()) return;
  SetActivePanel(false, false, false, true, false);
  SetPlayerActive(false);
  engine().time().setTimeScale(zeroTime);
}

void GameController::ShowLoading() { SetActivePanel(false, false, false, false, true); }

void GameController::OnClickPause() {
  Click();
  ShowPause();
}

void GameController::OnClickResume() {
  Click();
  LeavePause();
}

void GameController::OnClickOK() {
  Click();
  // Cleared for good, so a later pause resumes into play rather than back to the orders. The level
  // timer starts here, not when the scene opens.
  awaitingOrders = false;
  if (levelController.Timer) levelController.Timer->Play();
  ShowGameplay();
}

void GameController::OnClickHome() {
  Click();
  LoadLevelAsync("Menu");
}

void GameController::OnClickNext() {
  Click();
  // Stored before the load starts, so the value is already there when the menu scene opens.
  engine().store().setInt(keys::kIsLevelSelection, 1);
  LoadLevelAsync("Menu");
}

void GameController::OnClickRestart() {
  Click();
  LoadLevelAsync("GamePlay");
}

void GameController::SwitchControls() {
  Click();
  levelController.SwitchObject();
}

void GameController::VerticalValue(float value) {
  // The ship reference is tested on every call, so input that arrives without a ship is dropped.
  if (ShipController* ship = levelController.player.get()) ship->VerticalValue(value);
}

void GameController::UpdateTask() {
  if (MultiTask* objective = levelController.currnetLevel.get()) objective->UpdateTask();
}

void GameController::LoadLevelAsync(const std::string& LevelName) {
  // The timer runs on the persistent service and would outlive the scene.
  if (levelController.Timer) levelController.Timer->Stop();
  // Set before ShowLoading hides the result panels, so LevelOver has no gap in which it turns
  // false.
  isLeaving = true;
  // Buttons on the pause and result screens call this with time stopped; the scale is restored so
  // that loading does not run frozen.
  engine().time().setTimeScale(1);
  ShowLoading();
  engine().scenes().loadInBackground(LevelName);
}
