/*
 * Drives the menu scene: which of six panels is visible, the saved music and sound switches, and
 * the move into gameplay. Creation seeds the saved settings; the first frame then picks the
 * opening panel and brings the audio buttons in line with the store. Most buttons end in
 * PanelActivity, which sets all six panels together, while the store's display is switched
 * separately by ShowStore. The quit panel freezes time, and returning to the menu releases it.
 */
#include "menus/menu_manager.h"

#include "engine/app/application.h"
#include "engine/core/engine.h"
#include "engine/core/scenes.h"
#include "engine/input/input.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/modal.h"
#include "framework/audio_controller.h"
#include "framework/coroutines.h"
#include "framework/saved_keys.h"
#include "menus/store_manager.h"
#include "platform/ads/ad_mediation.h"
#include "platform/analytics/analytics.h"
#include "services/ad_placements.h"

namespace keys = Orvik::SavedKeys;

namespace {
// Panels are optional scene references; an empty one is skipped.
void setActive(const engine::Ref<engine::SceneObject>& object, bool active) {
  if (object) object->setActive(active);
}
}  // namespace

void MenuManager::onCreate() {
  SingletonScene<MenuManager>::onCreate();
  engine::KeyValueStore& store = engine().store();
  if (!store.hasKey(keys::kIsLevelSelection)) store.setInt(keys::kIsLevelSelection, 0);
  // Only a first run gets the defaults: one key present means the player
  // has been here before.
  if (!store.hasKey(keys::kIsMusicAuio) && !store.hasKey(keys::kIsSoundAuio)) {
    SetMusicAudioButton(true);
    SetSoundAudioButton(true);
  }
}

void MenuManager::onFirstFrame() {
  if (BannerAdManager* banners = BannerAdManager::instance.get()) banners->ShowTopBanner(0);
  // The scale may have been left at 0 by a frozen level. The waits started in this scene count
  // game time, so at 0 LoadGamePlay would never reach its load.
  engine().time().setTimeScale(1);
  engine::KeyValueStore& store = engine().store();
  // A one-time request: 1 opens the level selection directly, and it is reset to 0 so that the
  // next visit starts on the main menu.
  if (store.getInt(keys::kIsLevelSelection) == 1) {
    ShowLevelSelection();
    store.setInt(keys::kIsLevelSelection, 0);
  } else {
    // The display belongs to the store only, however the scene was built.
    ShowStore(false);
    PanelActivity(true, false, false, false, false, false);
  }
  CheckAudioBackup();
  platform::Analytics::instance().initialise();
}

void MenuManager::onFrame() {
  if (!engine::input(engine()).keyDown(engine::Key::Escape)) return;
  // A panel over the menu (the daily reward, a video offer) is closed by the
  // back key, and nothing under it hears the key.
  if (engine::Modal* top = engine::topModal(engine())) {
    top->back();
    return;
  }
  // On the other panels the back key does nothing; only the main menu leads to the quit question.
  if (MenuPanel && MenuPanel->activeSelf()) {
    platform::AdMediation::instance().showInterstitial(services::placements::kMainMenu);
    ShowQuit();
  }
}

void MenuManager::Click() {
  if (auto* audio = Orvik::AudioController::Instance()) audio->Click();
}

// The arguments are positional and easy to swap: settings come second and level selection third,
// although the calls below set level selection first. Every panel not passed as true is hidden.
void MenuManager::PanelActivity(bool isMenu, bool isSetting, bool isLevelSelection, bool isQuit,
                                bool isLoading, bool isStore) {
  setActive(MenuPanel, isMenu);
  setActive(LevelSelectionPanel, isLevelSelection);
  setActive(SettingPanel, isSetting);
  setActive(QuitPanel, isQuit);
  setActive(LoadingPanel, isLoading);
  setActive(StorePanel, isStore);
}

void MenuManager::ShowStore(bool isTrue) {
  setActive(StoreElements, isTrue);
  if (!isTrue) return;
  // Closes a dialogue still open from an earlier visit, so that the store opens without it. Hiding
  // the store returns before this and leaves the dialogue's state alone.
  if (Orvik::StoreManager* store = Orvik::StoreManager::Instance())
    if (engine::Transform* dialogue = store->_DialoguePanel.get())
      if (dialogue->object().activeSelf()) dialogue->object().setActive(false);
}

void MenuManager::ShowMenu() {
  Click();
  ShowStore(false);
  PanelActivity(true, false, false, false, false, false);
  // Undoes the freeze set by ShowQuit. Any other way out of the quit panel that stays in the menu
  // has to do the same.
  engine().time().setTimeScale(1);
}

void MenuManager::ShowLevelSelection() {
  Click();
  ShowStore(false);
  PanelActivity(false, false, true, false, false, false);
}

void MenuManager::ShowQuit() {
  // A repeated request while the question is already showing plays no second click.
  if (QuitPanel && QuitPanel->activeSelf()) return;
  Click();
  PanelActivity(false, false, false, true, false, false);
  engine().time().setTimeScale(0);
}

void MenuManager::OnClickSetting() {
  Click();
  PanelActivity(false, true, false, false, false, false);
}

void MenuManager::OnclickPlay() {
  platform::AdMediation::instance().showInterstitial(services::placements::kLevelSelection);
  Click();
  ShowLevelSelection();
}

void MenuManager::OnclickStore() {
  Click();
  ShowStore(true);
  PanelActivity(false, false, false, false, false, true);
}

void MenuManager::OnClickYES() {
  Click();
  engine::application(engine()).quit();
}

void MenuManager::OnClickNO() {
  Click();
  ShowMenu();
}

void MenuManager::OnClickShare() {
  Click();
  engine::application(engine()).openUrl(privacyPolicyUrl);
}

void MenuManager::OnClickMoreGames() {
  Click();
  engine::application(engine()).openUrl(developerPageUrl);
}

void MenuManager::OnClickMusic() {
  // Flips the saved switch: 0 turns music on, any other value turns it off.
  SetMusicAudioButton(engine().store().getInt(keys::kIsMusicAuio) == 0);
  Click();
}

void MenuManager::OnClickSound() {
  SetSoundAudioButton(engine().store().getInt(keys::kIsSoundAuio) == 0);
  Click();
}

void MenuManager::SetMusicAudioButton(bool isMusic) {
  engine().store().setInt(keys::kIsMusicAuio, isMusic ? 1 : 0);
  // The sprite list needs four entries in a fixed order: music on, music off, sound on, sound off.
  // SetSoundAudioButton uses the last two.
  if (Musicbtn) Musicbtn->sprite = MusicSoundOnOff[isMusic ? 0 : 1];
}

void MenuManager::SetSoundAudioButton(bool isSound) {
  engine().store().setInt(keys::kIsSoundAuio, isSound ? 1 : 0);
  if (Soundbtn) Soundbtn->sprite = MusicSoundOnOff[isSound ? 2 : 3];
}

// Reading each switch and setting it again also updates its button's sprite, so the buttons match
// the store from the first frame. A stored 2, for example, becomes 0 and shows as off.
void MenuManager::CheckAudioBackup() {
  // Anything but exactly 1 is off, and is rewritten as 0.
  SetMusicAudioButton(keys::SwitchIsOn(engine().store(), keys::kIsMusicAuio));
  SetSoundAudioButton(keys::SwitchIsOn(engine().store(), keys::kIsSoundAuio));
}

void MenuManager::LoadGamePlay() {
  // Shown on top of the current panel, without PanelActivity, so nothing underneath is hidden. The
  // one-second wait gives the loading panel time on screen before the load begins, and it belongs
  // to this component, so it is dropped if the menu goes away first.
  setActive(LoadingPanel, true);
  Orvik::CoroutineStatic::AfterWait(
      *this, [this] { engine().scenes().loadInBackground("GamePlay"); }, 1, false);
}
