/*
 * Watches a running game from outside and describes the first rule it breaks. The caller brackets
 * a frame: beforeFrame notes the top modal, the button press count and the throttle value, and
 * afterFrame compares them with what the frame left behind. The checks run in a fixed order and
 * stop at the first breach. Level counters restart when the active scene changes, while the saved
 * progress last seen carries over, so a loss during a scene change is still noticed.
 */
#include "app/play_invariants.h"

#include <fmt/core.h>

#include <cmath>

#include "engine/core/scenes.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_events.h"
#include "framework/saved_keys.h"
#include "gameflow/game_controller.h"
#include "menus/menu_manager.h"
#include "platform/virtual_input.h"

namespace app {

namespace {

namespace keys = Orvik::SavedKeys;

constexpr const char* kLever = "Canvas/GamePlayPanel/ShipControls/Throttle";

// Panels that stop game time while shown, per scene.
const std::vector<std::string>& freezingPanels(const std::string& scene) {
  // Static, so the returned reference outlives the call. A scene with no list here gets the empty
  // one, which turns checkTime off for it.
  static const std::vector<std::string> gameplay = {
      "Canvas/LevelDescriptionPanel", "Canvas/PausePanel", "Canvas/LevelCompletePanel",
      "Canvas/LevelFailedPanel", "Canvas/VideoPanel"};
  static const std::vector<std::string> menu = {"Canvas/QuitPanel"};
  static const std::vector<std::string> none;
  if (scene == "GamePlay") return gameplay;
  if (scene == "Menu") return menu;
  return none;
}

}  // namespace

PlayInvariants::PlayInvariants(engine::Engine& engine, const gameflow::GameContent& content)
    : engine_(engine), content_(content) {}

// A path that finds no object counts as not shown, so callers need no check that the panel exists
// in this scene.
bool PlayInvariants::shown(std::string_view path) const {
  engine::SceneObject* o = engine_.find(path);
  return o && o->activeInHierarchy();
}

void PlayInvariants::beforeFrame() {
  topModal_ = engine::topModal(engine_);
  pressCount_ = engine::uiEvents(engine_).pressCount();
  // Cleared first, so a reading from an earlier frame is not compared once the scene has no
  // throttle.
  lever_.reset();
  if (engine::SceneObject* o = engine_.find(kLever))
    if (auto* lever = o->getComponent<platform::VirtualThrottle>()) lever_ = lever->value();
}

std::optional<std::string> PlayInvariants::afterFrame() {
  const std::string scene = engine_.scenes().activeName();
  const int handle = engine_.scenes().activeHandle();
  // The handle is compared as well as the name: a scene loaded again under the same name but with
  // a new handle must also start with fresh counters.
  if (scene != scene_ || handle != sceneHandle_) {
    scene_ = scene;
    sceneHandle_ = handle;
    sceneFrames_ = 0;
    levelTime_ = 0;
    levelOver_ = false;
    ranOut_ = false;
  }
  // The frame a scene is built in has not shown its first screen yet.
  if (++sceneFrames_ < 2) return checkSaved();
  if (auto breach = checkScenes()) return breach;
  if (auto breach = checkTime()) return breach;
  if (auto breach = checkModals()) return breach;
  if (auto breach = checkLevel()) return breach;
  return checkSaved();
}

std::optional<std::string> PlayInvariants::checkScenes() {
  // A routine of one scene that outlives it would reach for the other
  // scene's controller and make one there.
  if (scene_ != "GamePlay" && engine_.findObjectOfType<GameController>())
    return "a gameplay controller exists in the scene \"" + scene_ + "\"";
  if (scene_ != "Menu" && engine_.findObjectOfType<MenuManager>())
    return "a menu controller exists in the scene \"" + scene_ + "\"";
  return std::nullopt;
}

std::optional<std::string> PlayInvariants::checkTime() {
  const auto& panels = freezingPanels(scene_);
  if (panels.empty()) return std::nullopt;
  std::string freezing;
  for (const auto& path : panels)
    if (shown(path)) freezing = path;
  const float scale = engine_.time().timeScale();
  // Checked in both directions: with the pause panel up a scale of 1 is a breach, and with no
  // listed panel up a scale of 0 is. A scale of 0.5 with no panel passes.
  if (!freezing.empty() && scale != 0)
    return fmt::format("time runs (scale {}) while {} is shown", scale, freezing);
  if (freezing.empty() && scale == 0) return std::string("time stands still with no panel up");
  return std::nullopt;
}

std::optional<std::string> PlayInvariants::checkModals() {
  std::vector<std::string> up;
  for (engine::Modal* modal : engine_.findObjectsOfType<engine::Modal>())
    if (modal->isActiveAndEnabled()) up.push_back(modal->object().name());
  if (up.size() > 1) {
    std::string names;
    for (const auto& name : up) names += (names.empty() ? "" : ", ") + name;
    return fmt::format("{} modal panels are shown at once: {}", up.size(), names);
  }
  engine::Modal* before = topModal_.get();
  if (!before) return std::nullopt;
  const engine::UiEvents& ui = engine::uiEvents(engine_);
  // The press is judged against the modal that was on top before the frame, because the press
  // itself may have closed that modal or opened another.
  if (ui.pressCount() != pressCount_) {
    engine::Button* pressed = ui.lastPressed();
    if (pressed && !engine::insideModal(*before, pressed->object()))
      return fmt::format("the button {} under the panel {} was pressed", pressed->object().name(),
                         before->object().name());
  }
  // A panel that closed in this frame lets the lever follow a throttle
  // already held; one that stayed up must keep it still.
  if (lever_ && engine::topModal(engine_) == before)
    if (engine::SceneObject* o = engine_.find(kLever))
      if (auto* lever = o->getComponent<platform::VirtualThrottle>())
        if (lever->value() != *lever_)
          return fmt::format("the throttle moved from {} to {} under the panel {}", *lever_,
                             lever->value(), before->object().name());
  return std::nullopt;
}

std::optional<std::string> PlayInvariants::checkLevel() {
  if (scene_ != "GamePlay") return std::nullopt;
  GameController* game = engine_.findObjectOfType<GameController>();
  if (!game) return std::nullopt;
  LevelController& level = game->levelController;
  if (engine::Text* timer = level.TimerText.get())
    if (timer->text.find('-') != std::string::npos)
      return "the timer reads \"" + timer->text + "\"";

  // Counts only the change to run out: a timer that stays at its end for 100 frames adds one, and
  // one that is reset and runs out again adds another.
  if (level.TimerRanOut() && !ranOut_) ++timeOuts_;
  ranOut_ = level.TimerRanOut();
  const bool over = shown("Canvas/LevelCompletePanel") || shown("Canvas/LevelFailedPanel") ||
                    shown("Canvas/LoadingPanel");
  if (over && !levelOver_) ++levelsEnded_;
  // Stays set until the scene changes, so a result panel followed by the loading panel counts as
  // one end, and the time limit no longer applies after it.
  levelOver_ = levelOver_ || over;
  if (levelOver_) return std::nullopt;
  // Only unfrozen time counts: the orders and the pause hold the level.
  levelTime_ += engine_.time().deltaTime();
  const MultiTask* task = level.currnetLevel.get();
  // A task of 120 s gives 135 s plus the revive seconds. With no task set, only the revive seconds
  // and the margin remain.
  const double limit = (task ? task->secsRequireToCompleteLevel : 0) +
                       LevelController::kReviveSeconds + kLevelMargin;
  if (levelTime_ > limit)
    return fmt::format("the level has not ended after {:.1f} s of play (limit {:.0f} s)",
                       levelTime_, limit);
  return std::nullopt;
}

std::optional<std::string> PlayInvariants::checkSaved() {
  engine::KeyValueStore& store = engine_.store();
  const int cash = store.getInt(keys::kTotalCash, 0);
  const bool hasUnlock = store.hasKey(keys::kUnlockLevel);
  const int unlock = store.getInt(keys::kUnlockLevel, 1);
  std::set<int> owned;
  for (size_t i = 0; i < content_.ships.size(); ++i)
    if (store.getInt(keys::PlayerLock(static_cast<int>(i)), 0) == 1)
      owned.insert(static_cast<int>(i));

  std::optional<std::string> breach;
  if (cash < 0) breach = fmt::format("\"TotalCash\" is {}", cash);
  if (hasUnlock && (unlock < 1 || unlock > gameflow::kLevelCount))
    breach = fmt::format("\"UnlockLevel\" is {}", unlock);
  // The first call has no earlier values and only stores a baseline; the range checks above
  // already apply to it.
  if (seenSaved_ && !breach) {
    for (int ship : owned_)
      if (!owned.count(ship)) breach = fmt::format("ship {} is no longer owned", ship);
    if (hasUnlock && unlock < unlockLevel_)
      breach = fmt::format("\"UnlockLevel\" dropped from {} to {}", unlockLevel_, unlock);
    if (cash < cash_) {
      // A drop is the price of a ship bought in the same frame.
      bool bought = false;
      // The drop must match the rounded price of one ship that was not owned before: from 5000 to
      // 3000 passes only if a new ship costs 2000.
      for (int ship : owned)
        if (!owned_.count(ship) &&
            std::lround(content_.ships[static_cast<size_t>(ship)].price) == cash_ - cash)
          bought = true;
      if (!bought)
        breach =
            fmt::format("\"TotalCash\" dropped from {} to {} with no ship bought", cash_, cash);
    }
  }
  seenSaved_ = true;
  cash_ = cash;
  // While the key is absent the last known level is kept, so a value that appears later is still
  // compared with it.
  if (hasUnlock) unlockLevel_ = unlock;
  owned_ = std::move(owned);
  return breach;
}

}  // namespace app
