/*
 * Passes the game's requests for interstitials and banners on to the ad-mediation SDK.
 * Interstitial calls go straight through with a fixed placement number. Rectangle banners take a
 * longer path: a RectangularBanner in a scene finds the one registered BannerAdManager, which
 * shows or hides the banner in its own view. The smart banner skips the manager and talks to the
 * SDK directly.
 */
#include "services/ad_placements.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace {

void showInterstitial(int index) { platform::AdMediation::instance().showInterstitial(index); }

}  // namespace

// --- AdsListener

void AdsListener::MainMenuPlay() { showInterstitial(services::placements::kMainMenu); }
void AdsListener::NextLevelSelectoion() { showInterstitial(services::placements::kLevelSelection); }
void AdsListener::Pause() { showInterstitial(services::placements::kPause); }
void AdsListener::LevelComplete() { showInterstitial(services::placements::kLevelComplete); }
void AdsListener::LevelFailed() { showInterstitial(services::placements::kLevelFailed); }
void AdsListener::AppExit() { showInterstitial(services::placements::kAppExit); }

// --- BannerAdManager

BannerAdManager::BannerAdManager(const BannerAdManager& other)
    : engine::Component(other),
      topBannerIndex(other.topBannerIndex),
      rectBannerIndex(other.rectBannerIndex) {}

// The first manager to be created wins. A registered manager that is already marked destroyed does
// not count, so a new one can take its place.
void BannerAdManager::onCreate() {
  BannerAdManager* registered = instance.get();
  if (registered && registered != this && !registered->isDestroyed()) {
    // Only the component goes: the object may carry other parts of its scene.
    engine().destroy(this);
    return;
  }
  instance = this;
  engine().keepAcrossScenes(&object());
}

// Uses the placement stored in rectBannerIndex, which is 4 unless the scene sets another.
void BannerAdManager::ShowRectBanner() {
  platform::AdMediation::instance().showBanner(rectBannerIndex, rectBannerView);
  isRectBannerCalled = true;
  engine::log::info("rect banner called");
}

void BannerAdManager::ShowRectBanner(int32_t index) {
  platform::AdMediation& sdk = platform::AdMediation::instance();
  sdk.showBanner(index, rectBannerView);
  isRectBannerCalled = true;
  engine::log::info("<color=green>rect banner called from : </color>" +
                    sdk.placementName(platform::AdKind::Banner, index));
}

// Until a show has been asked for there is nothing to hide, and the SDK is left alone.
void BannerAdManager::HideRectBanner() {
  if (!isRectBannerCalled) return;
  engine::log::info("$HideRectBanner$");
  platform::AdMediation::instance().hideBanner(rectBannerView);
}

// --- RectangularBanner

namespace {

// The manager that should exist whenever the SDK does; a scene without one
// loses its banner rather than the game.
BannerAdManager* bannerManagerFor(const engine::Component& caller) {
  // Both a missing and a destroyed manager end in null, which callers take as a reason to do
  // nothing.
  BannerAdManager* manager = BannerAdManager::instance.get();
  if (!manager || manager->isDestroyed()) {
    engine::log::warning("RectangularBanner: no BannerAdManager in the game; no banner.",
                         &caller.object());
    return nullptr;
  }
  return manager;
}

}  // namespace

void RectangularBanner::onEnable() {
  // Checked before the manager is looked up, so a game running without the SDK does not log a
  // warning for each banner.
  if (!platform::AdMediation::instanceExists()) return;
  if (BannerAdManager* manager = bannerManagerFor(*this)) manager->ShowRectBanner(sceneIndex);
}

void RectangularBanner::onDisable() {
  if (!platform::AdMediation::instanceExists()) return;
  if (BannerAdManager* manager = bannerManagerFor(*this)) manager->HideRectBanner();
}

// --- SmartBannerScript

SmartBannerScript::SmartBannerScript(const SmartBannerScript& other) : engine::Component(other) {}

void SmartBannerScript::ShowSmartBanner(int32_t Index) {
  platform::AdMediation::instance().showBanner(Index, SmartView);
}

// Unlike HideRectBanner, this passes the hide on even if no banner was shown before.
void SmartBannerScript::HiddSmartBanner() {
  platform::AdMediation::instance().hideBanner(SmartView);
}
