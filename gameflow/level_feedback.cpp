#include "gameflow/level_feedback.h"

#include <algorithm>

#include "combat/damage_manager.h"
#include "combat/ship_controller.h"
#include "engine/core/engine.h"
#include "framework/tools/number_text.h"
#include "gameflow/game_controller.h"

std::string LevelFeedback::DefeatReason(const DamageManagerPlayer* player) {
  if (player && player->dead())
    return player->rammed() ? "Rammed by an enemy ship" : "Your ship was sunk";
  return "Out of time";
}

std::string LevelFeedback::OrdersNote(int seconds) {
  seconds = std::max(seconds, 0);
  return "Time limit " + Orvik::Padded(seconds / 60, 2) + " : " + Orvik::Padded(seconds % 60, 2) +
         ". Your turrets aim and fire by themselves.";
}

DamageManagerPlayer* LevelFeedback::player() {
  GameController* game = GameController::Instance();
  return game ? player(*game) : nullptr;
}

DamageManagerPlayer* LevelFeedback::player(const GameController& game) {
  ShipController* ship = game.levelController.player.get();
  return ship ? damage_.of(ship->object()) : nullptr;
}

void LevelFeedback::onFrame() {
  GameController* game = GameController::Instance();
  if (!game) return;
  if (!noted_ && game->levelController.currnetLevel) {
    // The level is chosen on the controller's first frame; note it once.
    noted_ = true;
    const MultiTask* level = game->levelController.currnetLevel.get();
    if (ordersNote) ordersNote->text = OrdersNote(level->secsRequireToCompleteLevel);
    const auto& levels = game->levelController.levelsSetting();
    if (engine::SceneObject* help = controlsHelp.get())
      help->setActive(!levels.empty() && levels.front().get() == level);
  }
  followHealth(player(*game));

  const bool complete = completePanel && completePanel->activeInHierarchy();
  const bool failed = failedPanel && failedPanel->activeInHierarchy();
  if (complete && !completeShown_) onPanelShown(true);
  if (failed && !failedShown_) onPanelShown(false);
  completeShown_ = complete;
  failedShown_ = failed;
}

void LevelFeedback::followHealth(const DamageManagerPlayer* ship) {
  // Real time: the flash fades even over a frozen game.
  const float dt = engine().time().unscaledDeltaTime();
  if (ship) {
    if (lastHP_ != INT_MIN && ship->HP < lastHP_) flash_ = kFlashSeconds;
    lastHP_ = ship->HP;
  }
  flash_ = std::max(0.0f, flash_ - dt);
  // Stays active: a clear picture is not drawn, and the screen list stays quiet.
  // Written only when it differs: most frames nothing flashes.
  if (engine::Image* image = hitFlash.get()) {
    const float alpha = kFlashAlpha * flash_ / kFlashSeconds;
    if (image->color.a != alpha) image->color.a = alpha;
  }
  if (engine::Text* warning = lowHealthText.get()) {
    const bool low =
        ship && !ship->dead() && ship->maxHealth > 0 &&
        static_cast<float>(ship->HP) < kLowHealth * static_cast<float>(ship->maxHealth);
    blink_ = low ? blink_ + dt : 0;
    // Twice a second, so it catches the eye without hiding what is under it.
    const bool on = low && static_cast<int>(blink_ * 4) % 2 == 0;
    if (warning->object().activeSelf() != on) warning->object().setActive(on);
  }
}

void LevelFeedback::onPanelShown(bool complete) {
  if (!complete && defeatReason) defeatReason->text = DefeatReason(player());
  if (engine::AudioSource* sound = complete ? victorySound.get() : defeatSound.get()) sound->play();
}
