/*
 * Watches the saved game and the menu's widgets frame by frame and turns what it finds into
 * captions, colours and notes. The scene builder wires the parts through their Ref fields, and an
 * unset Ref is skipped. Parts that announce a change compare a remembered value with the present
 * one, so they must update the memory after the test.
 */
#include "scenes/menu_feedback.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/ui/ui_focus.h"
#include "framework/saved_keys.h"
#include "menus/store_manager.h"

namespace scenes {

namespace keys = Orvik::SavedKeys;

// A second call while a note is showing replaces the text and restarts the countdown.
void Toast::Show(const std::string& text) {
  if (message) message->text = text;
  left_ = kSeconds;
  object().setActive(true);
}

void Toast::onFrame() {
  if (left_ <= 0) return;
  left_ -= engine().time().unscaledDeltaTime();
  if (left_ <= 0) object().setActive(false);
}

void WalletLabel::onFrame() {
  if (label) label->text = Caption(engine().store().getInt(keys::kTotalCash));
}

void SpriteState::onLateFrame() {
  engine::Image* shown = image.get();
  if (!shown) return;
  const bool on = shown->sprite == onSprite;
  shown->color = on ? onColor : offColor;
  if (caption) caption->text = on ? onText : offText;
}

std::string StoreView::Status(bool owned, bool selected) {
  if (selected) return "SELECTED";
  return owned ? "OWNED" : "";
}

void StoreView::onEnable() {
  Orvik::StoreManager* shop = store.get();
  // An enable before the store is wired leaves opened_ false, so the first real opening still
  // counts. Later openings keep the ship last browsed.
  if (!shop || opened_) return;
  opened_ = true;
  // The first look at the store is the ship the player sails.
  const int32_t ships = static_cast<int32_t>(shop->StoreElements.size());
  const int32_t selected = engine().store().getInt(keys::kSelectedPlayer);
  // With five ships a saved 3 is taken, while 0 or 5 leaves Index alone.
  if (selected > 0 && selected < ships) {
    shop->OldIndex = shop->Index;
    shop->Index = selected;
  }
}

void StoreView::onLateFrame() {
  Orvik::StoreManager* shop = store.get();
  if (!shop || shop->StoreElements.empty()) return;
  // Needs the empty check above: with no ships the upper bound would be -1, below the lower one.
  const int32_t index =
      std::clamp<int32_t>(shop->Index, 0, static_cast<int32_t>(shop->StoreElements.size()) - 1);
  engine::KeyValueStore& saved = engine().store();
  const bool owned = saved.getInt(keys::PlayerLock(index)) == 1;
  const bool selected = owned && saved.getInt(keys::kSelectedPlayer) == index;
  const int32_t cash = saved.getInt(keys::kTotalCash);
  if (engine::Text* badge = status.get()) {
    badge->text = Status(owned, selected);
    badge->object().setActive(!badge->text.empty());
  }
  if (price) price->setActive(!owned);
  if (weaponsLabel && index < static_cast<int32_t>(weapons.size()))
    weaponsLabel->text = weapons[index];
  if (unlockByVideo) unlockByVideo->setActive(!owned);
  if (buyImage)
    buyImage->color = !owned && shop->StoreElements[index]._Price > static_cast<float>(cash)
                          ? buyShortColor
                          : buyColor;
  // A ship that became owned without a payment was unlocked by a video.
  if (index == lastIndex_ && owned && !lastOwned_ && cash == lastCash_ && toast)
    toast->Show("Ship unlocked!");
  // Updated after the test; the initial -1 keeps the first frame from announcing a ship, as does
  // browsing to another.
  lastIndex_ = index;
  lastOwned_ = owned;
  lastCash_ = cash;
}

// Levels unlocked before this moment are not announced.
void LevelUnlockNotice::onEnable() { seen_ = engine().store().getInt(keys::kUnlockLevel); }

void LevelUnlockNotice::onFrame() {
  const int32_t unlocked = engine().store().getInt(keys::kUnlockLevel);
  // A jump from 2 to 4 gives one note, for level 4.
  if (unlocked > seen_ && toast) toast->Show("Level " + std::to_string(unlocked) + " unlocked!");
  seen_ = unlocked;
}

void FocusWhileFrozen::onFrame() {
  engine::uiFocus(engine()).setEnabled(engine().time().timeScale() == 0);
}

// Restores the focus, which would otherwise stay off if play was running.
void FocusWhileFrozen::onDisable() { engine::uiFocus(engine()).setEnabled(true); }

}  // namespace scenes
