/*
 * Builds a small menu scene for tests to derive from. Constructing the fixture only sets up the
 * services and registers two scene builders, so a test can write saved keys or change `ships`
 * before loading. Loading "Menu" runs build(), which creates the objects, wires the controllers to
 * them and stores handles in the members that tests then read. Ads and analytics are process-wide
 * instances, so they are reset before and after each test. Simulated time moves only when a test
 * advances frames.
 */
#pragma once
// The menu scene in miniature: the menu controller with its panels, the store
// with a few ships, the level selection and a rewarded-video panel, built as
// a scene so that creation steps run after the settings are in place.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/standard_systems.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/scenes.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/text.h"
#include "framework/audio_controller.h"
#include "gameflow/level_selection.h"
#include "menus/menu_manager.h"
#include "menus/store_manager.h"
#include "platform/ads/ad_mediation.h"
#include "platform/analytics/analytics.h"
#include "services/watch_video_ad_handler.h"

namespace menus_test {

constexpr float kFrame = 1.0f / 60;

// build() passes these figures on by position, so their order has to stay in step with the entries
// of StoreElements.
struct Ship {
  std::string name;
  float price;
  float hp, armor, speed, turn;
};

// The store tests lean on these exact figures: ship 0 is owned from the start, Marlin fills every
// bar, Trident leaves every bar empty, and Corsair's 40 of 100 and 3 of 10 give fills of 0.4 and
// 0.3.
inline std::vector<Ship> fourShips() {
  return {{"Corsair", 0, 40, 3, 30, 8},
          {"Marlin", 300, 100, 10, 50, 10},
          {"Trident", 500, 0, 0, 0, 0},
          {"Bastion", 1000, 90, 9, 26, 5}};
}

class MenuScene : public ::testing::Test {
 protected:
  MenuScene() {
    engine::installStandardSystems(engine);
    platform::AdMediation::reset();
    platform::AdConfig config;
    for (int i = 0; i <= 5; ++i)
      config.placements.push_back({platform::AdKind::Interstitial, i, "inter" + std::to_string(i)});
    config.placements.push_back({platform::AdKind::RewardedVideo, 6, "video6"});
    sdk().configure(config);
    sdk().initialise(true);
    platform::Analytics::reset();
    platform::Analytics::instance().configure(dataDir);
    // The builders run at load, when the derived fixture is complete, so the virtual buildGamePlay
    // reaches its override; calling it directly from this constructor would not.
    engine.scenes().add("Menu", [this](engine::Engine& e) { build(e); });
    engine.scenes().add("GamePlay", [this](engine::Engine& e) { buildGamePlay(e); });
  }
  // The members still exist while this body runs, and the directory goes only after the analytics
  // instance configured with it has been reset.
  ~MenuScene() override {
    platform::AdMediation::reset();
    platform::Analytics::reset();
    std::filesystem::remove_all(dataDir);
  }

  static platform::AdMediation& sdk() { return platform::AdMediation::instance(); }
  engine::KeyValueStore& keys() { return engine.store(); }

  // Loads the menu scene and runs its first frame.
  void open() {
    // load() alone runs the creation steps; the frame after it leaves a single main panel showing.
    engine.scenes().load("Menu");
    engine.advanceFrame(kFrame);
  }

  // The key goes down before the frame, so that the frame sees it, and comes up after, so that a
  // second call is a new press and not a held key.
  void pressBack() {
    engine::input(engine).pressKey(engine::Key::Escape);
    engine.advanceFrame(kFrame);
    engine::input(engine).releaseKey(engine::Key::Escape);
  }

  // Plays the video offered on `panel` (the menu's by default) and lets its
  // one-second grant pass.
  void watchVideo(Orvik::WatchVideoAdHandler* panel = nullptr) {
    (panel ? panel : video.get())->WatchVideo->press();
    // A tenth of a second over the grant, about six frames, so rounding in the frame steps cannot
    // leave it short.
    engine.advanceSeconds(1.1, kFrame);
  }

  // Asking also stops the source, so the next call reports only a click played since. Call it once
  // to discard an earlier click, and ask before advancing time, because the clip lasts just 0.1
  // seconds.
  bool clicked() {
    const bool playing = clickSource->isPlaying();
    clickSource->stop();
    return playing;
  }

  int calls(platform::AdCallKind kind) const {
    return static_cast<int>(platform::AdMediation::instance().calls(kind).size());
  }

  // Null counts as not shown. Only the object's own flag is read, so a child left active under a
  // hidden panel still counts as shown.
  bool shown(engine::SceneObject* object) const { return object && object->activeSelf(); }
  std::string dialogueText() const { return dialogueLabel->text; }

  // The gameplay scene; empty unless a fixture needs it.
  virtual void buildGamePlay(engine::Engine&) {}

  std::vector<Ship> ships = fourShips();

  // Declared before the handles below, so it is destroyed after them.
  engine::Engine engine;
  // The process id keeps test processes running side by side out of each other's files.
  std::filesystem::path dataDir =
      std::filesystem::temp_directory_path() / ("broadside-menus-" + std::to_string(getpid()));
  engine::Ref<engine::AudioSource> clickSource;
  engine::Ref<MenuManager> menu;
  engine::Ref<Orvik::StoreManager> store;
  engine::Ref<LevelSelection> selection;
  engine::Ref<Orvik::WatchVideoAdHandler> video;
  engine::Ref<engine::SceneObject> menuPanel, levelSelectionPanel, quitPanel, loadingPanel,
      storePanel, settingPanel, storeDisplay, dialoguePanel;
  engine::Ref<engine::Text> dialogueLabel, wallet, nameLabel, priceLabel, buyLabel;
  engine::Ref<engine::Image> musicButton, soundButton, hpBar, armorBar, speedBar, turnBar, lock;
  std::vector<engine::Ref<engine::SceneObject>> models;
  std::vector<engine::Ref<Level>> levelButtons;
  engine::Ref<engine::Scrollbar> scrollbar;

 protected:
  template <class T>
  T* child(engine::SceneObject* parent, const char* name) {
    return engine.createObject(name, &parent->transform())->addComponent<T>();
  }

 private:
  void build(engine::Engine& e) {
    engine::SceneObject* root = e.createObject("Canvas");
    auto panel = [&](const char* name) { return e.createObject(name, &root->transform()); };

    engine::SceneObject* sound = e.createObject("Sound");
    clickSource = sound->addComponent<engine::AudioSource>();
    clickSource->clip = engine::AudioClip::make("click", 0.1f);
    sound->addComponent<Orvik::AudioController>()->clickAudio = clickSource.get();

    menuPanel = panel("MenuPanel");
    levelSelectionPanel = panel("LevelSelectionPanel");
    quitPanel = panel("QuitPanel");
    loadingPanel = panel("LoadingPanel");
    storePanel = panel("StorePanel");
    settingPanel = panel("SettingPanel");
    // Stands outside the canvas, so hiding StorePanel does not hide it and the menu has to switch
    // it separately.
    storeDisplay = e.createObject("StoreDisplay");

    engine::SceneObject* videoPanel = panel("VideoPanel");
    video = videoPanel->addComponent<Orvik::WatchVideoAdHandler>();
    video->TitleText = child<engine::Text>(videoPanel, "Title");
    video->RewardforText = child<engine::Text>(videoPanel, "Message");
    video->WatchVideo = child<engine::Button>(videoPanel, "Watch");
    video->Cancel = child<engine::Button>(videoPanel, "Cancel");
    videoPanel->setActive(false);

    // Panels are built active, as the scene is: every controller registers
    // and writes its defaults at load, and the menu's first frame hides them.
    menu = e.createObject("Menu")->addComponent<MenuManager>();
    menu->MenuPanel = menuPanel.get();
    menu->LevelSelectionPanel = levelSelectionPanel.get();
    menu->QuitPanel = quitPanel.get();
    menu->LoadingPanel = loadingPanel.get();
    menu->StorePanel = storePanel.get();
    menu->SettingPanel = settingPanel.get();
    menu->StoreElements = storeDisplay.get();
    // The chained assignments here and below give the controller and the fixture the same object,
    // so tests read what the controller wrote.
    menu->Musicbtn = musicButton = child<engine::Image>(settingPanel.get(), "Music");
    menu->Soundbtn = soundButton = child<engine::Image>(settingPanel.get(), "Sound");
    // The order matters: the music pair comes before the sound pair, with on before off in each.
    menu->MusicSoundOnOff = {"music-on", "music-off", "sound-on", "sound-off"};
    menu->privacyPolicyUrl = "https://broadside.example/privacy";
    menu->developerPageUrl = "https://broadside.example/developer";

    store = storePanel->addComponent<Orvik::StoreManager>();
    store->TotalCash = wallet = child<engine::Text>(storePanel.get(), "Wallet");
    store->_NameText = nameLabel = child<engine::Text>(storePanel.get(), "Name");
    store->_PriceText = priceLabel = child<engine::Text>(storePanel.get(), "Price");
    store->hpBar = hpBar = child<engine::Image>(storePanel.get(), "HP");
    store->armorBar = armorBar = child<engine::Image>(storePanel.get(), "Armor");
    store->speedBar = speedBar = child<engine::Image>(storePanel.get(), "Speed");
    store->turnBar = turnBar = child<engine::Image>(storePanel.get(), "Turn");
    store->btnBuyText = buyLabel = child<engine::Text>(storePanel.get(), "BuyCaption");
    store->LockImage = lock = child<engine::Image>(storePanel.get(), "Lock");
    dialoguePanel = e.createObject("Dialogue", &storePanel->transform());
    dialogueLabel = child<engine::Text>(dialoguePanel.get(), "DialogueText");
    dialoguePanel->setActive(false);
    store->_DialoguePanel = &dialoguePanel->transform();
    store->videoADhandler = video.get();
    // A second load runs build() again; without clearing, models[0] would still refer to the
    // previous scene's ship.
    models.clear();
    for (const Ship& ship : ships) {
      engine::SceneObject* model = e.createObject(ship.name, &storeDisplay->transform());
      models.emplace_back(model);
      store->StoreElements.push_back(
          {ship.name, ship.price, ship.hp, ship.armor, ship.speed, ship.turn, model});
    }

    selection = levelSelectionPanel->addComponent<LevelSelection>();
    levelButtons.clear();
    for (int i = 1; i <= LevelSelection::kLastLevel; ++i) {
      engine::SceneObject* button =
          e.createObject("Level" + std::to_string(i), &levelSelectionPanel->transform());
      engine::SceneObject* padlock = e.createObject("Lock", &button->transform());
      Level* level = button->addComponent<Level>();
      level->setUp(padlock, button->addComponent<engine::Image>(), "selected", "unselected");
      levelButtons.emplace_back(level);
      selection->LevelsButtons.emplace_back(level);
    }
    selection->scrollbar = scrollbar =
        child<engine::Scrollbar>(levelSelectionPanel.get(), "Scroll");
    selection->videoADhandler = video.get();
  }
};

}  // namespace menus_test
