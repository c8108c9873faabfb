#pragma once
// Which placement of the ad-mediation SDK the game asks for at which moment,
// and the components that bridge scene controls and screen events to the SDK.
// The SDK numbers each ad kind separately; the game never names an ad network.

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "platform/ads/ad_mediation.h"

namespace services::placements {

// Interstitials.
inline constexpr int kMainMenu = 0;        // menu play control, back key on the menu, start-up
inline constexpr int kLevelSelection = 1;  // menu play button, level selection's next control
inline constexpr int kPause = 2;
inline constexpr int kLevelComplete = 3;
inline constexpr int kLevelFailed = 4;
inline constexpr int kAppExit = 5;
// The one rewarded video: revive, level unlock, ship unlock.
inline constexpr int kRewardedVideo = 6;
// Banner of `BannerAdManager::ShowRectBanner()` without an index.
inline constexpr int kDefaultRectBanner = 4;

}  // namespace services::placements

// Interstitials at screen changes; its operations are bound to controls and
// screen events in the scenes.
class AdsListener : public engine::Component {
 public:
  void MainMenuPlay();
  void NextLevelSelectoion();
  void Pause();
  void LevelComplete();
  void LevelFailed();
  void AppExit();

  // Bound in the scenes but asking for nothing.
  void RequestIntSelection() {}
  void RequestIntGameplay() {}
  void CallingRect() {}
  void DestroyRect() {}
  static void RequectRect() {}
};

// The rectangle banner, shared by every scene: one persistent instance for the
// whole run; copies in scenes loaded later remove themselves.
class BannerAdManager : public engine::Component {
 public:
  BannerAdManager() = default;
  // A copy is a new SDK client: it gets banner views of its own.
  BannerAdManager(const BannerAdManager& other);

  // Not used: the top-banner operations have no effect.
  platform::BannerView topBannerView;
  // The view of every rectangle banner the game shows.
  platform::BannerView rectBannerView;
  int32_t topBannerIndex = 0;
  int32_t rectBannerIndex = services::placements::kDefaultRectBanner;

 private:
  bool isTopBannerCalled = false;
  bool isRectBannerCalled = false;

 public:
  // The registered instance; empty until one is created, and once it is gone.
  static inline engine::Ref<BannerAdManager> instance;

  void ShowRectBanner();
  void ShowRectBanner(int32_t index);
  void HideRectBanner();
  void ShowTopBanner() {}
  void ShowTopBanner(int32_t index) {}
  void HideTopBanner() {}

  bool rectBannerCalled() const { return isRectBannerCalled; }

 protected:
  void onCreate() override;
};

// Shows the rectangle banner of placement `sceneIndex` while enabled. All
// rectangle banners share one view, so enabling a second one replaces the
// first one's banner and disabling either hides the one showing.
class RectangularBanner : public engine::Component {
 public:
  int32_t sceneIndex = 0;

 protected:
  void onEnable() override;
  void onDisable() override;
};

// A second banner channel with a view of its own, driven by scene controls.
class SmartBannerScript : public engine::Component {
 public:
  SmartBannerScript() = default;
  SmartBannerScript(const SmartBannerScript& other);

  void ShowSmartBanner(int32_t Index);
  void HiddSmartBanner();

  const platform::BannerView& view() const { return SmartView; }

 private:
  platform::BannerView SmartView;
};
