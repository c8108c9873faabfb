#pragma once
// Small scene parts that tell the player where things stand in the menus: a
// passing note ("Ship unlocked!"), the wallet, the state of a switch, the
// store's owned and selected ships, and the level a video unlocked.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/math/color.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace Orvik {
class StoreManager;
}

namespace scenes {

// A note over the screen that hides itself after a few seconds of real time,
// so it also passes while the game stands still.
class Toast : public engine::Component {
 public:
  engine::Ref<engine::Text> message;
  static constexpr float kSeconds = 2.5f;

  void Show(const std::string& text);
  bool showing() const { return left_ > 0; }

 protected:
  void onFrame() override;

 private:
  float left_ = 0;
};

// "CASH 250" from the saved wallet, every frame it is shown.
class WalletLabel : public engine::Component {
 public:
  engine::Ref<engine::Text> label;

  static std::string Caption(int32_t cash) { return "CASH " + std::to_string(cash); }

 protected:
  void onFrame() override;
};

// Colours an image, and captions it, by whether it shows `onSprite`: the
// music and sound switches show "ON" or "OFF", the chosen level stands out.
class SpriteState : public engine::Component {
 public:
  engine::Ref<engine::Image> image;
  std::string onSprite;
  engine::Color onColor = engine::Color::white();
  engine::Color offColor = engine::Color::white();
  engine::Ref<engine::Text> caption;
  std::string onText, offText;

 protected:
  void onLateFrame() override;
};

// The store's labels beyond the price: "OWNED" or "SELECTED" instead of the
// price, a BUY button that looks out of reach when the wallet is short, the
// unlock-by-video button on locked ships only, a note when a video unlocked
// the ship, and the selected ship on show when the store first opens.
class StoreView : public engine::Component {
 public:
  engine::Ref<Orvik::StoreManager> store;
  engine::Ref<engine::Text> status;
  engine::Ref<engine::SceneObject> price;
  engine::Ref<engine::Image> buyImage;
  engine::Color buyColor = engine::Color::white();
  engine::Color buyShortColor{0.45f, 0.47f, 0.5f, 1};
  engine::Ref<engine::SceneObject> unlockByVideo;
  engine::Ref<Toast> toast;
  // The weapon packs of each ship, in store order, and where they are named.
  std::vector<std::string> weapons;
  engine::Ref<engine::Text> weaponsLabel;

  // The badge for a ship: "SELECTED", "OWNED" or nothing.
  static std::string Status(bool owned, bool selected);

 protected:
  void onEnable() override;
  void onLateFrame() override;

 private:
  bool opened_ = false;
  int32_t lastIndex_ = -1;
  bool lastOwned_ = false;
  int32_t lastCash_ = 0;
};

// Says which level a video unlocked in the level selection.
class LevelUnlockNotice : public engine::Component {
 public:
  engine::Ref<Toast> toast;

 protected:
  void onEnable() override;
  void onFrame() override;

 private:
  int32_t seen_ = 0;
};

// Play steers with the arrows, so the keyboard focus moves only while the
// game stands still (a panel is up).
class FocusWhileFrozen : public engine::Component {
 protected:
  void onFrame() override;
  void onDisable() override;
};

}  // namespace scenes
