#pragma once
// The ship store of the menu scene: one ship at a time in a ring, with its
// name, price and four stat bars; buying with cash, unlocking by video, and
// taking an owned ship into play.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/singleton.h"

namespace platform {
class IconAdElement;
}

namespace Orvik {

class WatchVideoAdHandler;

// One ship of the store.
struct _StoreElementProperties {
  std::string _Name;
  float _Price = 0;
  // Bar figures, each from 0 to the store's maximum for it.
  float HP = 0;
  float Armor = 0;
  float Speed = 0;
  float Turn = 0;
  // The ship's display model; only the shown ship's is active.
  engine::Ref<engine::SceneObject> _Element;
};

class StoreManager : public SingletonScene<StoreManager> {
 public:
  // The figures that fill a bar completely.
  static constexpr float kMaxHP = 100;
  static constexpr float kMaxArmor = 10;
  static constexpr float kMaxSpeed = 50;
  static constexpr float kMaxTurn = 10;

  StoreManager() = default;
  StoreManager(const StoreManager& other) = default;

  // The wallet as the store shows and spends it.
  float _TotalCash = 0;
  const float maxHP = kMaxHP;
  const float maxArmor = kMaxArmor;
  const float maxSpeed = kMaxSpeed;
  const float maxTurn = kMaxTurn;
  // The ship shown, and the one shown before the last step.
  int32_t Index = 0;
  int32_t OldIndex = 0;
  // The shown ship is locked, so the main button buys it.
  bool isBuy = false;
  engine::Ref<engine::Text> TotalCash;
  engine::Ref<engine::Text> _NameText;
  engine::Ref<engine::Text> _PriceText;
  engine::Ref<engine::Image> hpBar;
  engine::Ref<engine::Image> armorBar;
  engine::Ref<engine::Image> speedBar;
  engine::Ref<engine::Image> turnBar;
  engine::Ref<engine::Text> btnBuyText;
  engine::Ref<engine::Image> LockImage;
  // Message panel; its first text element, itself or a child, shows the text.
  engine::Ref<engine::Transform> _DialoguePanel;
  engine::Ref<WatchVideoAdHandler> videoADhandler;
  // The ships, in ring order.
  std::vector<_StoreElementProperties> StoreElements;
  engine::Ref<platform::IconAdElement> iconAdHandler;
  // The unlock-by-video button, shown only while the shown ship is locked.
  engine::Ref<engine::SceneObject> unlockVideoButton;

  void Next();
  void Previous();
  // Buys the shown ship, or takes an owned one into play.
  void Buy();
  void BackToMenu();
  // Offers the shown ship for a video; nothing on a ship already owned.
  void WatchADGetFreeCoins();
  void AddCashWatchVideo();
  void RewardForWatchVideo();
  // Shows `msg` for 3 seconds of game time.
  engine::Routine ShowDialogue(std::string msg, bool watchVideo);
  // Each fills its bar from empty to `to` at one bar per second of game time.
  void BarHPAnimation(float to);
  void BarArmorAnimation(float to);
  void BarSpeedAnimation(float to);
  void BarTurnAnimation(float to);

  // How long a message stays, in seconds of game time.
  static constexpr float kMessageSeconds = 3;
  // What a cash video pays.
  static constexpr float kVideoCash = 100;
  // What a first run starts with.
  static constexpr int32_t kStartingCash = 100;

 protected:
  void onCreate() override;
  void onEnable() override;

 private:
  void ShowStoreElement();
  void HideStoreElement();
  void CheckBuyStatus();
  void UnlockElement();
  void ShowWalletLabel();
  void ShowMessage(std::string msg);
  void FillBar(engine::Ref<engine::Image> bar, float to, engine::RoutineHandle& running);
  void Click();
  bool HasShips() const { return !StoreElements.empty(); }

  // This component's own routines; a copy starts with none.
  struct Running {
    engine::RoutineHandle message, hpFill, armorFill, speedFill, turnFill;
    Running() = default;
    Running(const Running&) {}
    Running& operator=(const Running&) { return *this; }
  };
  Running running;
};

}  // namespace Orvik
