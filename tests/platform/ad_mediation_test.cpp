/*
 * Exercises the shared AdMediation instance through its public calls and checks what comes back in
 * the recorded calls, the screen snapshot and the log. That instance outlives a single test, so
 * reset() clears it before and after use. The fixture loads the placements, adds a host component
 * to an engine and then initialises; advancing that engine's frames is what moves loads, videos
 * and interstitials forward. Two tests do without the fixture, because they look at the time
 * before a host exists and before initialise() has run.
 */
#include "platform/ads/ad_mediation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "platform/ads/ad_components.h"

namespace {

using platform::AdCallKind;
using platform::AdKind;
using platform::AdMediation;
using platform::BannerPosition;
using platform::BannerSize;
using platform::BannerView;
using platform::VideoAvailability;

constexpr float kFrame = 0.1f;

// Rounds to the nearest frame because kFrame is a float slightly above 0.1: 1.9 / kFrame is about
// 18.9999997, which a plain cast would cut to 18 while lround gives 19.
int frames(double seconds) { return static_cast<int>(std::lround(seconds / kFrame)); }

// An initialised SDK with the shipped placements and a host pumping it every frame.
class AdMediationTest : public testing::Test {
 protected:
  // The reset comes first so that nothing from an earlier test remains, and clearCalls() comes
  // last so that a test finds its own first request at position 0 of the call list.
  AdMediationTest() {
    AdMediation::reset();
    // A result that tests true would be a problem, so EXPECT_FALSE means the placements were read.
    EXPECT_FALSE(sdk().loadConfig(BROADSIDE_SOURCE_DIR "/content/ads.json"));
    engine.createObject("AdSdk")->addComponent<platform::AdMediationHost>();
    sdk().initialise(true);
    sdk().clearCalls();
  }
  // The body runs before the members are destroyed, so the instance is reset while the engine and
  // its host still exist.
  ~AdMediationTest() override { AdMediation::reset(); }

  static AdMediation& sdk() { return AdMediation::instance(); }
  // The defaults give a 3 second video, a load that fills at once and a fill rate of 1. The braces
  // fill the behaviour by position, so the arguments must stay in the order of its fields.
  static void behave(VideoAvailability availability, double videoSeconds = 3,
                     double loadSeconds = 0, double fillRate = 1, uint32_t seed = 1) {
    sdk().setBehaviour({availability, videoSeconds, loadSeconds, fillRate, seed, 3});
  }

  // Declared before the engine, hence built first and destroyed last: the capture spans the
  // engine's whole life.
  engine::LogCapture log;  // warnings of unshown ads stay out of the test output
  engine::Engine engine;
};

// Both scenes add a host. The first one is remembered by address, so the test can tell that it
// survived the scene change and that the later copy is the one removed.
TEST(AdMediationHost, ExistsWhileAliveSurvivesScenesAndRemovesLaterCopies) {
  AdMediation::reset();
  engine::Engine e;
  e.scenes().add("consent", [](engine::Engine& en) {
    en.createObject("sdk")->addComponent<platform::AdMediationHost>();
  });
  e.scenes().add("menu", [](engine::Engine& en) {
    en.createObject("sdk again")->addComponent<platform::AdMediationHost>();
  });
  EXPECT_FALSE(AdMediation::instanceExists());

  e.scenes().load("consent");
  ASSERT_TRUE(AdMediation::instanceExists());
  auto* first = e.findObjectOfType<platform::AdMediationHost>();
  e.scenes().load("menu");
  // The second host may still be there right after the load; a frame has to pass before the list
  // of hosts is compared.
  e.advanceFrame(kFrame);

  EXPECT_TRUE(AdMediation::instanceExists());
  EXPECT_EQ(e.findObjectsOfType<platform::AdMediationHost>(),
            std::vector<platform::AdMediationHost*>{first});
  EXPECT_NE(e.find("sdk again"), nullptr);  // only the component goes
  // Destroying the surviving host's object takes the shared instance with it, again checked after
  // a frame.
  e.destroy(&first->object());
  e.advanceFrame(kFrame);
  EXPECT_FALSE(AdMediation::instanceExists());
}

TEST(AdMediationBeforeInitialise, RecordsRequestsButShowsNothing) {
  AdMediation::reset();
  engine::Engine e;
  auto& sdk = AdMediation::instance();
  ASSERT_FALSE(sdk.loadConfig(BROADSIDE_SOURCE_DIR "/content/ads.json"));
  engine::LogCapture log;
  BannerView view;

  sdk.showInterstitial(0);
  sdk.showBanner(4, view);
  sdk.loadRewardedVideo(6);
  sdk.showIcon(0);

  EXPECT_FALSE(sdk.rewardedVideoAvailable(6));
  EXPECT_FALSE(sdk.interstitialLoaded(0));
  const platform::AdScreen screen = sdk.screen();
  EXPECT_FALSE(screen.fullScreen);
  EXPECT_TRUE(screen.banners.empty());
  EXPECT_TRUE(screen.elements.empty());
  // Four requests plus the two availability queries: a query is recorded like a request, while
  // screen() and loadConfig() add nothing.
  EXPECT_EQ(sdk.calls().size(), 6u);
  EXPECT_TRUE(log.containsFragment("before the ad SDK was initialised: interstitial 0"));
  // Refused consent still initialises the SDK, and interstitial 0, reported as not loaded a moment
  // ago, is now available.
  sdk.initialise(false);
  EXPECT_TRUE(sdk.initialised());
  EXPECT_FALSE(sdk.consent());
  EXPECT_TRUE(sdk.interstitialLoaded(0));
  AdMediation::reset();
}

// Advancing 1.0 s and then 5 frames of 0.1 s gives the expected times 1.0 and 1.5.
// closeInterstitial() and hideBanner() are given no index, so the recorded 2 and 4 must come from
// the ad that was on show.
TEST_F(AdMediationTest, RecordsEveryCallWithItsIndexAndRealTime) {
  BannerView view;
  sdk().registerTestDevice("device-1");
  engine.advanceSeconds(1.0, kFrame);
  sdk().showInterstitial(2);
  sdk().closeInterstitial();
  engine.advanceFrames(5, kFrame);
  sdk().loadRewardedVideo(6);
  sdk().rewardedVideoAvailable(6);
  sdk().showBanner(4, view);
  sdk().hideBanner(view);
  sdk().showNative(0);

  // An index of -1 marks a call that concerns no placement, such as registering a test device.
  struct Expected {
    AdCallKind kind;
    int index;
    double realTime;
  };
  const std::vector<Expected> expected = {{AdCallKind::RegisterTestDevice, -1, 0.0},
                                          {AdCallKind::ShowInterstitial, 2, 1.0},
                                          {AdCallKind::CloseInterstitial, 2, 1.0},
                                          {AdCallKind::LoadRewardedVideo, 6, 1.5},
                                          {AdCallKind::RewardedVideoAvailable, 6, 1.5},
                                          {AdCallKind::ShowBanner, 4, 1.5},
                                          {AdCallKind::HideBanner, 4, 1.5},
                                          {AdCallKind::ShowNative, 0, 1.5}};
  const auto& calls = sdk().calls();
  ASSERT_EQ(calls.size(), expected.size());
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(calls[i].kind, expected[i].kind) << platform::toString(calls[i].kind);
    EXPECT_EQ(calls[i].index, expected[i].index);
    // The tolerance absorbs the small error that builds up from adding float frames.
    EXPECT_NEAR(calls[i].realTime, expected[i].realTime, 1e-4);
  }
  EXPECT_EQ(calls[0].detail, "device-1");
  // Positions 5 and 6 are the show and the hide of one view, which must carry the same detail so
  // that the two can be matched.
  EXPECT_EQ(calls[5].detail, calls[6].detail);
  EXPECT_EQ(sdk().calls(AdCallKind::ShowBanner).size(), 1u);
  EXPECT_EQ(sdk().testDevices(), std::vector<std::string>{"device-1"});
}

struct AvailabilityCase {
  VideoAvailability mode;
  double fillRate;
  // Expected answers of rewardedVideoAvailable(6) before a load, after it, and once the show has
  // run its course.
  bool beforeLoad, afterLoad, afterShow;
};

// Found by GoogleTest through the argument's namespace; a failing case is then printed as its mode
// and fill rate rather than as raw bytes.
void PrintTo(const AvailabilityCase& c, std::ostream* os) {
  *os << platform::toString(c.mode) << " " << c.fillRate;
}

class VideoAvailabilityModes : public AdMediationTest,
                               public testing::WithParamInterface<AvailabilityCase> {};

// The load time is 0, so the answer may change straight after the load call, without a frame. In
// AfterLoad mode the show uses up the fill: false, true, then false again. The 3.5 s advance is
// longer than the 3 s video, so the last check comes after it has ended.
TEST_P(VideoAvailabilityModes, FollowLoadsAndShows) {
  const AvailabilityCase c = GetParam();
  behave(c.mode, 3, 0, c.fillRate);
  EXPECT_EQ(sdk().rewardedVideoAvailable(6), c.beforeLoad);
  sdk().loadRewardedVideo(6);
  EXPECT_EQ(sdk().rewardedVideoAvailable(6), c.afterLoad);
  sdk().showRewardedVideo(6);
  // A show without an available video opens nothing, hence the same expectation as for
  // availability after the load.
  EXPECT_EQ(sdk().screen().fullScreen.has_value(), c.afterLoad);
  engine.advanceSeconds(3.5, kFrame);
  EXPECT_EQ(sdk().rewardedVideoAvailable(6), c.afterShow);
  EXPECT_FALSE(sdk().rewardedVideoAvailable(5));  // an interstitial index is no video
}

// The fill rates 1 and 0 make the FillRate outcome certain, so these cases do not depend on the
// seed.
INSTANTIATE_TEST_SUITE_P(
    Cases, VideoAvailabilityModes,
    testing::Values(AvailabilityCase{VideoAvailability::Always, 1, true, true, true},
                    AvailabilityCase{VideoAvailability::Never, 1, false, false, false},
                    AvailabilityCase{VideoAvailability::AfterLoad, 1, false, true, false},
                    AvailabilityCase{VideoAvailability::FillRate, 1, false, true, false},
                    AvailabilityCase{VideoAvailability::FillRate, 0, false, false, false}));

TEST_F(AdMediationTest, LoadFillsAfterItsRealTime) {
  behave(VideoAvailability::AfterLoad, 3, 2);
  // Game time stands still from here on, so the load can complete through real time alone. With a
  // load of 2 s, 19 frames reach 1.9 s and are too few; the 20th fills it.
  engine.time().setTimeScale(0);
  sdk().loadRewardedVideo(6);
  engine.advanceFrames(frames(1.9), kFrame);
  EXPECT_FALSE(sdk().rewardedVideoAvailable(6));
  engine.advanceFrame(kFrame);
  EXPECT_TRUE(sdk().rewardedVideoAvailable(6));
}

// Which of `loads` load requests filled, each fill used up by a show.
std::vector<bool> fillPattern(int loads) {
  // Relies on a load time of 0, as no frame runs in the loop. Show and close are also called when
  // nothing was filled, and the close frees the full-screen slot for the next round.
  std::vector<bool> filled;
  for (int i = 0; i < loads; ++i) {
    AdMediation::instance().loadRewardedVideo(6);
    filled.push_back(AdMediation::instance().rewardedVideoAvailable(6));
    AdMediation::instance().showRewardedVideo(6);
    AdMediation::instance().closeRewardedVideo();
  }
  return filled;
}

TEST_F(AdMediationTest, FillRateIsSeededSoRunsRepeat) {
  behave(VideoAvailability::FillRate, 3, 0, 0.5, 7);
  const std::vector<bool> first = fillPattern(40);
  // Setting the same behaviour again restarts the seeded sequence; without it the second pattern
  // would carry on where the first one stopped.
  behave(VideoAvailability::FillRate, 3, 0, 0.5, 7);
  EXPECT_EQ(fillPattern(40), first);
  const auto fills = std::count(first.begin(), first.end(), true);
  // At a rate of 0.5 about 20 of 40 loads should fill. The wide bounds, 9 to 31, rule out a rate
  // that is ignored, and the fixed seed keeps the result from varying between runs.
  EXPECT_GT(fills, 8);
  EXPECT_LT(fills, 32);
}

class VideoDuration : public AdMediationTest, public testing::WithParamInterface<double> {};

// For 3.0 s, 29 frames leave one frame's time on the clock and no completion; the 30th completes
// the video and clears the screen. Running the same duration once more shows that the callback
// does not fire again.
TEST_P(VideoDuration, CompletesOnceAfterTheConfiguredRealTimeWhileGameTimeIsFrozen) {
  const double seconds = GetParam();
  behave(VideoAvailability::Always, seconds);
  engine.time().setTimeScale(0);
  int completions = 0;
  sdk().subscribeRewardedVideoCompleted([&] { ++completions; });

  sdk().showRewardedVideo(6);
  ASSERT_TRUE(sdk().screen().fullScreen);
  EXPECT_EQ(sdk().screen().fullScreen->kind, AdKind::RewardedVideo);
  engine.advanceFrames(frames(seconds) - 1, kFrame);
  EXPECT_EQ(completions, 0);
  ASSERT_TRUE(sdk().screen().fullScreen);
  EXPECT_NEAR(sdk().screen().fullScreen->secondsLeft, kFrame, 1e-4);

  engine.advanceFrame(kFrame);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(sdk().screen().fullScreen);
  engine.advanceSeconds(seconds, kFrame);
  EXPECT_EQ(completions, 1);
}

INSTANTIATE_TEST_SUITE_P(Seconds, VideoDuration, testing::Values(3.0, 0.5, 5.0));

TEST_F(AdMediationTest, UnsubscribedCallbacksAreNotCalled) {
  std::vector<std::string> calls;
  const auto a = sdk().subscribeRewardedVideoCompleted([&] { calls.push_back("a"); });
  // Declared ahead of the callbacks because "b" captures it by reference; it receives its real
  // value when "c" subscribes, before a video is shown.
  AdMediation::SubscriptionId c = 0;
  sdk().subscribeRewardedVideoCompleted([&] {
    calls.push_back("b");
    sdk().unsubscribeRewardedVideoCompleted(c);  // as a panel closing in its reward does
  });
  c = sdk().subscribeRewardedVideoCompleted([&] { calls.push_back("c"); });
  sdk().unsubscribeRewardedVideoCompleted(a);

  sdk().showRewardedVideo(6);
  engine.advanceSeconds(3.0, kFrame);
  // "a" left before the show and "c" was removed by "b" while the completion was being delivered,
  // so neither may be called, even in that same round.
  EXPECT_EQ(calls, std::vector<std::string>{"b"});

  // "b" is still subscribed, so an empty list after this point proves that closing early gives no
  // completion, not that nobody was listening.
  calls.clear();
  sdk().showRewardedVideo(6);
  sdk().closeRewardedVideo();  // left early: no reward
  engine.advanceSeconds(3.5, kFrame);
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(sdk().screen().fullScreen);
}

// The second and third requests arrive while interstitial 2 is up and are dropped, not queued:
// once it closes at the 30th frame the screen is empty.
TEST_F(AdMediationTest, InterstitialClosesByItselfOrByTheCloseCall) {
  sdk().showInterstitial(2);
  sdk().showInterstitial(3);  // one full-screen ad at a time
  sdk().showRewardedVideo(6);
  auto shown = sdk().screen().fullScreen;
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->kind, AdKind::Interstitial);
  EXPECT_EQ(shown->index, 2);
  EXPECT_EQ(shown->name, "interstitial_pause");
  EXPECT_NEAR(shown->secondsLeft, 3, 1e-9);

  engine.advanceFrames(frames(2.9), kFrame);
  ASSERT_TRUE(sdk().screen().fullScreen);
  engine.advanceFrame(kFrame);
  EXPECT_FALSE(sdk().screen().fullScreen);

  sdk().showInterstitial(5);
  sdk().closeInterstitial();
  EXPECT_FALSE(sdk().screen().fullScreen);
}

// A banner belongs to its view: showing placement 4 on the view that held placement 2 leaves one
// banner, still first in the list. Placement 9 does not exist, so it adds a warning and no banner,
// which is why two remain.
TEST_F(AdMediationTest, BannersFollowTheirViews) {
  BannerView rect;
  BannerView top;
  top.position = BannerPosition::Center;

  sdk().showBanner(2, rect);
  sdk().showBanner(4, rect);  // the same view: replaces
  sdk().showBanner(0, top);
  sdk().showBanner(9, BannerView());

  auto banners = sdk().screen().banners;
  ASSERT_EQ(banners.size(), 2u);
  EXPECT_EQ(banners[0].viewId, rect.id());
  EXPECT_EQ(banners[0].index, 4);
  EXPECT_EQ(banners[0].name, "banner_rect_bottom_left");
  EXPECT_EQ(banners[0].position, BannerPosition::BottomLeft);
  EXPECT_EQ(banners[0].size, BannerSize::Rectangle);
  EXPECT_EQ(banners[1].viewId, top.id());
  EXPECT_EQ(banners[1].position, BannerPosition::Center);  // the view's own
  EXPECT_EQ(banners[1].size, BannerSize::Standard);        // the placement's
  EXPECT_TRUE(log.containsFragment("No banner placement 9 is configured"));

  sdk().hideBanner(rect);
  ASSERT_EQ(sdk().screen().banners.size(), 1u);
  EXPECT_EQ(sdk().screen().banners[0].viewId, top.id());
  // A hidden view can be shown again, and destroying the other view removes its banner just as
  // hiding does.
  sdk().showBanner(4, rect);
  sdk().destroyBanner(top);
  ASSERT_EQ(sdk().screen().banners.size(), 1u);
  EXPECT_EQ(sdk().screen().banners[0].viewId, rect.id());
}

TEST_F(AdMediationTest, IconAndNativeElementsShowWhileEnabled) {
  auto* icon = engine.createObject("icon")->addComponent<platform::IconAdElement>();
  // Disabled while its fields are set, then enabled, so that the element appears with the chosen
  // placement instead of the default one.
  icon->setEnabled(false);
  icon->placementIndex = 1;
  icon->setEnabled(true);
  auto* native = engine.createObject("native")->addComponent<platform::IconAdElement>();
  native->setEnabled(false);
  native->native = true;
  native->setEnabled(true);

  auto elements = sdk().screen().elements;
  ASSERT_EQ(elements.size(), 2u);
  EXPECT_EQ(elements[0].kind, AdKind::Icon);
  EXPECT_EQ(elements[0].index, 1);
  EXPECT_EQ(elements[0].name, "icon_gameplay");
  EXPECT_EQ(elements[1].kind, AdKind::Native);
  EXPECT_EQ(elements[1].name, "native_store");

  // One element is hidden through its object and the other through the component; both ways must
  // empty the list.
  icon->object().setActive(false);
  native->setEnabled(false);
  EXPECT_TRUE(sdk().screen().elements.empty());
  EXPECT_EQ(sdk().calls(AdCallKind::HideIcon).back().index, 1);
}

// Indices are counted per kind, so 4 names one banner and a different interstitial. An unknown
// index gives an empty name.
TEST_F(AdMediationTest, PlacementNamesComeFromTheConfig) {
  EXPECT_EQ(sdk().placementName(AdKind::Banner, 4), "banner_rect_bottom_left");
  EXPECT_EQ(sdk().placementName(AdKind::Interstitial, 4), "interstitial_level_failed");
  EXPECT_EQ(sdk().placementName(AdKind::Banner, 99), "");
}

}  // namespace
