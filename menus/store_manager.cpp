/*
 * Runs the ship store: one ship of a ring is shown at a time, and cash or a video reward unlocks
 * it. Saved keys hold the wallet, the locks, the unlock count and the chosen ship; onCreate fills
 * in missing ones and onEnable reloads the wallet. ShowStoreElement redraws the ship at Index and
 * ends in CheckBuyStatus, which sets isBuy, the flag that decides what Buy and the video offer do.
 * Both ways of unlocking meet in UnlockElement, which saves and redraws.
 */
#include "menus/store_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/math/scalar.h"
#include "engine/store/key_value_store.h"
#include "framework/audio_controller.h"
#include "framework/coroutines.h"
#include "framework/saved_keys.h"
#include "framework/tools/number_text.h"
#include "menus/menu_manager.h"
#include "services/watch_video_ad_handler.h"

namespace Orvik {

namespace {

void setActive(const engine::Ref<engine::SceneObject>& object, bool active) {
  if (object) object->setActive(active);
}

// A float wallet as the integer the store keeps, without overflowing.
int32_t toSaved(double value) {
  // Both int32_t limits are exact in a double, and clamping comes before the cast because
  // converting an out-of-range value is undefined. A wallet of 3e9 is saved as 2147483647.
  constexpr double low = std::numeric_limits<int32_t>::min();
  constexpr double high = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(value, low, high));
}

}  // namespace

void StoreManager::Click() {
  if (auto* audio = AudioController::Instance()) audio->Click();
}

void StoreManager::onCreate() {
  SingletonScene<StoreManager>::onCreate();
  engine::KeyValueStore& store = engine().store();
  if (!store.hasKey(SavedKeys::kTotalCash)) store.setInt(SavedKeys::kTotalCash, kStartingCash);
  // The lock of ship 0 stands for the whole set: if it is missing, every ship is written as locked
  // and then ship 0 as owned. Testing it first keeps later runs from wiping purchases.
  if (!store.hasKey(SavedKeys::PlayerLock(0))) {
    for (size_t i = 0; i < StoreElements.size(); ++i)
      store.setInt(SavedKeys::PlayerLock(static_cast<int>(i)), 0);
    store.setInt(SavedKeys::PlayerLock(0), 1);
  }
  // Starts at 1 because ship 0 is owned from the first run.
  if (!store.hasKey(SavedKeys::kUnlockedElements)) store.setInt(SavedKeys::kUnlockedElements, 1);
  if (!store.hasKey(SavedKeys::kSelectedPlayer)) store.setInt(SavedKeys::kSelectedPlayer, 0);
}

void StoreManager::onEnable() {
  _TotalCash = static_cast<float>(engine().store().getInt(SavedKeys::kTotalCash));
  ShowWalletLabel();
  // Every model goes off, not just the one at OldIndex, since the scene may start with others
  // active.
  for (const auto& ship : StoreElements) setActive(ship._Element, false);
  ShowStoreElement();
}

void StoreManager::ShowWalletLabel() {
  if (TotalCash) TotalCash->text = Orvik::FloatText(_TotalCash);
}

// Works on OldIndex, so a caller that moves Index must first copy it there. The range check covers
// an OldIndex left from a longer ship list.
void StoreManager::HideStoreElement() {
  if (OldIndex >= 0 && OldIndex < static_cast<int32_t>(StoreElements.size()))
    setActive(StoreElements[OldIndex]._Element, false);
  if (_PriceText) _PriceText->text = "";
}

void StoreManager::ShowStoreElement() {
  if (!HasShips()) {
    engine::log::error("StoreManager: the store has no ships to show", &object());
    return;
  }
  // Indices kept from a longer ship list would point past this one.
  if (Index < 0 || Index >= static_cast<int32_t>(StoreElements.size())) Index = 0;
  // Hiding comes before showing: after UnlockElement or in a ring of one ship, OldIndex can equal
  // Index, and the reverse order would switch off the ship just shown.
  HideStoreElement();
  const _StoreElementProperties& ship = StoreElements[Index];
  if (_NameText) _NameText->text = ship._Name;
  if (_PriceText) _PriceText->text = Orvik::FloatText(ship._Price);
  setActive(ship._Element, true);
  // Each figure becomes a share of its maximum: an Armor of 5 out of 10 fills half the bar, which
  // takes half a second.
  BarArmorAnimation(ship.Armor / maxArmor);
  BarHPAnimation(ship.HP / maxHP);
  BarSpeedAnimation(ship.Speed / maxSpeed);
  BarTurnAnimation(ship.Turn / maxTurn);
  CheckBuyStatus();
}

void StoreManager::CheckBuyStatus() {
  // Only a saved 1 counts as owned. The button text, lock image, video button and isBuy all follow
  // from this one read, so they cannot disagree.
  const bool owned = engine().store().getInt(SavedKeys::PlayerLock(Index)) == 1;
  if (btnBuyText) btnBuyText->text = owned ? "NEXT" : "BUY";
  if (LockImage) LockImage->object().setActive(!owned);
  setActive(unlockVideoButton, !owned);
  isBuy = !owned;
}

void StoreManager::Next() {
  Click();
  if (!HasShips()) return;
  OldIndex = Index;
  // With three ships, Index 2 wraps to 0, while 0 and 1 step up by one.
  Index = Index >= static_cast<int32_t>(StoreElements.size()) - 1 ? 0 : Index + 1;
  ShowStoreElement();
}

void StoreManager::Previous() {
  Click();
  if (!HasShips()) return;
  OldIndex = Index;
  // An Index below 1 is replaced by the ship count before the subtraction: with three ships, 0
  // becomes 3 - 1 = 2.
  Index = (Index < 1 ? static_cast<int32_t>(StoreElements.size()) : Index) - 1;
  ShowStoreElement();
}

void StoreManager::Buy() {
  Click();
  if (!HasShips()) return;
  if (!isBuy) {
    // StoreSelector later uses this number as a position in its own list, so both lists must keep
    // the same ship order.
    engine().store().setInt(SavedKeys::kSelectedPlayer, Index);
    MenuManager::Instance()->ShowLevelSelection();
    return;
  }
  const float price = StoreElements[Index]._Price;
  // A price equal to the wallet is accepted and leaves 0. The price is taken off before
  // UnlockElement because that method saves whatever _TotalCash holds; the video path calls it
  // without any deduction.
  if (price <= _TotalCash) {
    _TotalCash -= price;
    ShowWalletLabel();
    UnlockElement();
    ShowMessage("Purchased!");
  } else {
    engine::log::info("Not Enough Coins!", &object());
    ShowMessage("Not Enough Coins!");
  }
}

void StoreManager::UnlockElement() {
  if (!HasShips()) return;
  engine::KeyValueStore& store = engine().store();
  // Paid, owned and counted in one commit: a crash never keeps the cash
  // without the ship.
  engine::StoreTransaction purchase(store);
  // Halves to even, as the wallet's float is rounded everywhere else.
  store.setInt(SavedKeys::kTotalCash, toSaved(std::nearbyint(static_cast<double>(_TotalCash))));
  store.setInt(SavedKeys::PlayerLock(Index), 1);
  store.setInt(SavedKeys::kUnlockedElements,
               SavedKeys::SaturatingAdd(store.getInt(SavedKeys::kUnlockedElements), 1));
  ShowStoreElement();
}

void StoreManager::BackToMenu() { MenuManager::Instance()->ShowMenu(); }

void StoreManager::WatchADGetFreeCoins() {
  Click();
  WatchVideoAdHandler* panel = videoADhandler.get();
  if (!panel || !HasShips() || !isBuy) return;
  engine::Ref<StoreManager> self = this;
  // The ship unlocked is the one shown when the reward arrives; the offer
  // covers the store, so that is the one offered. A ship owned by then is
  // not counted twice.
  panel->CallWatchVideoAd("Unlock Ship", "Watch video ad to unlock Ship.", [self] {
    if (self && self->isBuy) self->UnlockElement();
  });
}

void StoreManager::AddCashWatchVideo() {
  Click();
  ShowMessage("Watch to Get Cash");
}

void StoreManager::RewardForWatchVideo() {
  _TotalCash += kVideoCash;
  // Truncation drops the fraction from the saved amount only: a wallet of 150.75 is saved as 150,
  // while _TotalCash keeps 150.75.
  engine().store().setInt(SavedKeys::kTotalCash, toSaved(std::trunc(_TotalCash)));
  ShowWalletLabel();
}

void StoreManager::ShowMessage(std::string msg) {
  // Only the older message goes: its pending hide must not cut the new one
  // short, while the bars keep filling.
  stopRoutine(running.message);
  running.message = startRoutine(ShowDialogue(std::move(msg), false));
}

// The text is taken by value so that the coroutine owns it, whatever happens to the caller's
// string.
engine::Routine StoreManager::ShowDialogue(std::string msg, bool watchVideo) {
  if (engine::Transform* panel = _DialoguePanel.get()) {
    panel->object().setActive(true);
    if (auto* label = panel->object().getComponentInChildren<engine::Text>(true)) label->text = msg;
  }
  co_await engine::waitSeconds(kMessageSeconds);
  // The panel is looked up again because it may have gone during the wait.
  if (engine::Transform* panel = _DialoguePanel.get()) panel->object().setActive(false);
}

void StoreManager::FillBar(engine::Ref<engine::Image> bar, float to, engine::RoutineHandle& fill) {
  // A figure outside its range would never be reached by the clamped fill,
  // and the loop would never end.
  to = engine::math::clamp01(to);
  // The handle belongs to this bar alone, so a new fill replaces the old one without touching the
  // other bars. Left running, the old fill would pull the bar towards the previous ship's figure.
  stopRoutine(fill);
  if (!bar) return;
  bar->setFillAmount(0);
  fill = CoroutineStatic::WaitLoop(
      *this,
      [this, bar, to] {
        if (bar)
          bar->setFillAmount(
              engine::math::moveTowards(bar->fillAmount(), to, engine().time().deltaTime()));
      },
      [bar, to] { return !bar || bar->fillAmount() == to; }, 0, false);
}

void StoreManager::BarHPAnimation(float to) { FillBar(hpBar, to, running.hpFill); }
void StoreManager::BarArmorAnimation(float to) { FillBar(armorBar, to, running.armorFill); }
void StoreManager::BarSpeedAnimation(float to) { FillBar(speedBar, to, running.speedFill); }
void StoreManager::BarTurnAnimation(float to) { FillBar(turnBar, to, running.turnFill); }

}  // namespace Orvik
