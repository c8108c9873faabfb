#pragma once
// The controller of the menu scene: its panels, the music and sound switches,
// the quit dialog on the back key, two outside web pages, and the start of
// the gameplay scene.

#include <array>
#include <string>

#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/ui/image.h"
#include "framework/singleton.h"

class MenuManager : public Orvik::SingletonScene<MenuManager> {
 public:
  MenuManager() = default;
  MenuManager(const MenuManager& other) = default;

  engine::Ref<engine::SceneObject> MenuPanel;
  engine::Ref<engine::SceneObject> LevelSelectionPanel;
  engine::Ref<engine::SceneObject> QuitPanel;
  engine::Ref<engine::SceneObject> LoadingPanel;
  engine::Ref<engine::SceneObject> StorePanel;
  engine::Ref<engine::SceneObject> SettingPanel;
  engine::Ref<engine::Image> Musicbtn;
  engine::Ref<engine::Image> Soundbtn;
  // Sprite names: music on, music off, sound on, sound off.
  std::array<std::string, 4> MusicSoundOnOff;
  // The store's 3D ship display, shown only while the store is open.
  engine::Ref<engine::SceneObject> StoreElements;
  // The outside pages opened by the share and more-games buttons.
  std::string privacyPolicyUrl;
  std::string developerPageUrl;

  // Sets the panels in this order: menu, level selection, settings, quit,
  // loading, store (the arguments come in their own order).
  void PanelActivity(bool isMenu, bool isSetting, bool isLevelSelection, bool isQuit,
                     bool isLoading, bool isStore);
  void ShowMenu();
  void ShowLevelSelection();
  void ShowQuit();
  void OnClickSetting();
  void OnclickPlay();
  void OnclickStore();
  void OnClickYES();
  void OnClickNO();
  void OnClickShare();
  void OnClickMoreGames();
  void OnClickMusic();
  void OnClickSound();
  void SetMusicAudioButton(bool isMusic);
  void SetSoundAudioButton(bool isSound);
  void CheckAudioBackup();
  void LoadGamePlay();

 protected:
  void onCreate() override;
  void onFirstFrame() override;
  void onFrame() override;

 private:
  void ShowStore(bool isTrue);
  void Click();
};
