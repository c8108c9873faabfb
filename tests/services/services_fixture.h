#pragma once

#include "support/temp_dir.h"
// A fresh engine with the ad SDK, analytics and notifications reset, an SDK
// host object, and a click sound whose playing shows that a button clicked.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "engine/app/standard_systems.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "framework/audio_controller.h"
#include "platform/ads/ad_components.h"
#include "platform/ads/ad_mediation.h"
#include "platform/analytics/analytics.h"
#include "platform/notifications/local_notifications.h"

namespace services_test {

constexpr float kFrame = 1.0f / 60;

using test_support::TempDir;

// Placements as the game's content configures them, with names of our own.
inline platform::AdConfig testAdConfig() {
  using platform::AdKind;
  platform::AdConfig config;
  for (int i = 0; i <= 5; ++i)
    config.placements.push_back({AdKind::Interstitial, i, "inter" + std::to_string(i)});
  config.placements.push_back({AdKind::RewardedVideo, 6, "video6"});
  for (int i = 0; i <= 4; ++i)
    config.placements.push_back({AdKind::Banner, i, "banner" + std::to_string(i)});
  config.behaviour.videoSeconds = 3;
  config.behaviour.interstitialSeconds = 0.5;
  return config;
}

class ServicesTest : public ::testing::Test {
 protected:
  ServicesTest() {
    engine::installStandardSystems(engine);
    platform::AdMediation::reset();
    sdk().configure(testAdConfig());
    platform::Analytics::reset();
    platform::LocalNotifications::openInstance(notificationsDir.path(), [] { return 1'000'000; });

    // Kept across scene loads so that clicks stay observable in every scene.
    engine::SceneObject* sound = engine.createObject("Sound");
    engine.keepAcrossScenes(sound);
    clickSource = sound->addComponent<engine::AudioSource>();
    clickSource->clip = engine::AudioClip::make("click", 0.1f);
    sound->addComponent<Orvik::AudioController>()->clickAudio = clickSource.get();
  }
  ~ServicesTest() override {
    platform::AdMediation::reset();
    platform::Analytics::reset();
    platform::LocalNotifications::reset();
  }

  static platform::AdMediation& sdk() { return platform::AdMediation::instance(); }

  // The SDK's scene component: makes its instance exist and pumps it each frame.
  void addSdkHost() { engine.createObject("AdSdk")->addComponent<platform::AdMediationHost>(); }

  // Whether a click played since the last call.
  bool clicked() {
    const bool playing = clickSource->isPlaying();
    clickSource->stop();
    return playing;
  }

  int count(platform::AdCallKind kind) const {
    return static_cast<int>(platform::AdMediation::instance().calls(kind).size());
  }
  std::vector<int> indices(platform::AdCallKind kind) const {
    std::vector<int> out;
    for (const platform::AdCall& call : platform::AdMediation::instance().calls(kind))
      out.push_back(call.index);
    return out;
  }

  engine::Engine engine;
  TempDir notificationsDir;
  engine::Ref<engine::AudioSource> clickSource;
};

}  // namespace services_test
