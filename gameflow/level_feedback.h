#pragma once
// What the gameplay screen tells the player beyond the level's own texts: a
// red flash when the ship is hit, a warning at low health, why a level was
// lost, the victory and defeat sounds, and the orders' time limit with a
// word on the turrets (and the controls on the first level).

#include <climits>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

class DamageManagerPlayer;
class GameController;

class LevelFeedback : public engine::Component {
 public:
  // Full-screen red picture; its alpha is the flash.
  engine::Ref<engine::Image> hitFlash;
  engine::Ref<engine::Text> lowHealthText;
  // On the failed screen.
  engine::Ref<engine::Text> defeatReason;
  // On the orders panel, under the objective.
  engine::Ref<engine::Text> ordersNote;
  // Shown on the orders panel of the first level only.
  engine::Ref<engine::SceneObject> controlsHelp;
  engine::Ref<engine::SceneObject> completePanel;
  engine::Ref<engine::SceneObject> failedPanel;
  engine::Ref<engine::AudioSource> victorySound;
  engine::Ref<engine::AudioSource> defeatSound;

  static constexpr float kFlashSeconds = 0.35f;
  static constexpr float kFlashAlpha = 0.45f;
  // Below this share of the hit points the warning blinks.
  static constexpr float kLowHealth = 0.25f;

  // The failed screen's line for how the level was lost.
  static std::string DefeatReason(const DamageManagerPlayer* player);
  // "Time limit 02 : 00. Your turrets aim and fire by themselves."
  static std::string OrdersNote(int seconds);

 protected:
  void onFrame() override;

 private:
  DamageManagerPlayer* player();
  DamageManagerPlayer* player(const GameController& game);
  void followHealth(const DamageManagerPlayer* ship);
  void onPanelShown(bool complete);

  // The player's damage component, looked up again only when the ship
  // changes or the component goes.
  engine::CachedComponent<DamageManagerPlayer> damage_;

  bool noted_ = false;
  int lastHP_ = INT_MIN;
  float flash_ = 0;
  float blink_ = 0;
  bool completeShown_ = false;
  bool failedShown_ = false;
};
