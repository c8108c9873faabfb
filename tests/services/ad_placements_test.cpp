/*
 * Drives the ad components against a simulated ad SDK and checks which calls reach it and which
 * ads are then on screen. The fixture first sets up and initialises the SDK host, then creates the
 * banner manager that the rectangular banners work through. Tests call a component or switch its
 * object on and off, then read the SDK's screen and its record of calls. That record also holds
 * calls made during set-up, so tests that expect silence clear it first.
 */
#include "services/ad_placements.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/scenes.h"
#include "services/icon_ads.h"
#include "services_fixture.h"

namespace {

using platform::AdCallKind;
using services_test::kFrame;

// `manager` points to a component the engine holds. One test destroys it, after which the pointer
// must not be used.
class AdPlacements : public services_test::ServicesTest {
 protected:
  AdPlacements() {
    addSdkHost();
    sdk().initialise(true);
    manager = engine.createObject("Banners")->addComponent<BannerAdManager>();
  }

  // Added while inactive so that the index is in place when it is first enabled.
  RectangularBanner* rectangularBanner(int sceneIndex) {
    // The object is returned still inactive, so the caller decides when the banner is enabled. The
    // index in the name keeps two banners of one test apart.
    engine::SceneObject* o = engine.createObject("Rect" + std::to_string(sceneIndex));
    o->setActive(false);
    auto* banner = o->addComponent<RectangularBanner>();
    banner->sceneIndex = sceneIndex;
    return banner;
  }

  // Keeps the order of the SDK's screen list, so comparisons with more than one index depend on
  // that order too.
  std::vector<int> bannersOnScreen() const {
    std::vector<int> out;
    for (const platform::ShownBanner& b : sdk().screen().banners) out.push_back(b.index);
    return out;
  }

  BannerAdManager* manager = nullptr;
};

// `operation` is a pointer to a member function, which lets one test body run every listener
// method in the table.
struct ListenerCase {
  const char* name;
  void (AdsListener::*operation)();
  int placement;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ListenerCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const ListenerCase& c, std::ostream* os) { *os << c.name; }

class AdsListenerPlacements : public AdPlacements,
                              public ::testing::WithParamInterface<ListenerCase> {};

// Comparing the whole list of indices also fails on a second or missing request, not just on a
// wrong placement. The full-screen check then shows that the request really put the ad up.
TEST_P(AdsListenerPlacements, ShowsItsInterstitial) {
  auto* listener = engine.createObject("Listener")->addComponent<AdsListener>();
  (listener->*GetParam().operation)();
  EXPECT_EQ(indices(AdCallKind::ShowInterstitial), std::vector<int>{GetParam().placement});
  ASSERT_TRUE(sdk().screen().fullScreen.has_value());
  EXPECT_EQ(sdk().screen().fullScreen->index, GetParam().placement);
}

// The case names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Moments, AdsListenerPlacements,
    ::testing::Values(ListenerCase{"MainMenuPlay", &AdsListener::MainMenuPlay, 0},
                      ListenerCase{"NextLevelSelectoion", &AdsListener::NextLevelSelectoion, 1},
                      ListenerCase{"Pause", &AdsListener::Pause, 2},
                      ListenerCase{"LevelComplete", &AdsListener::LevelComplete, 3},
                      ListenerCase{"LevelFailed", &AdsListener::LevelFailed, 4},
                      ListenerCase{"AppExit", &AdsListener::AppExit, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// These methods may be called but must not reach the SDK. Clearing first drops the calls of
// set-up, so an empty record speaks for these operations alone.
TEST_F(AdPlacements, InertListenerOperationsAskForNothing) {
  auto* listener = engine.createObject("Listener")->addComponent<AdsListener>();
  sdk().clearCalls();
  listener->RequestIntSelection();
  listener->RequestIntGameplay();
  listener->CallingRect();
  listener->DestroyRect();
  AdsListener::RequectRect();
  manager->ShowTopBanner();
  manager->ShowTopBanner(0);
  manager->HideTopBanner();
  EXPECT_TRUE(sdk().calls().empty());
}

// The first manager keeps the instance. The frame gives the removal of the duplicate time to take
// effect, and its object must survive because a scene may keep other components on it.
TEST_F(AdPlacements, SecondManagerRemovesOnlyItsOwnComponent) {
  engine::SceneObject* later = engine.createObject("LaterScene");
  later->addComponent<BannerAdManager>();
  engine.advanceFrame(kFrame);
  EXPECT_EQ(BannerAdManager::instance.get(), manager);
  EXPECT_EQ(later->getComponent<BannerAdManager>(), nullptr);
  EXPECT_FALSE(later->isDestroyed());
}

// The loaded scene brings a manager of its own, as when a player returns to a scene. The old one
// must outlive the load, and the count of 1 shows that the newcomer did not stay beside it.
TEST_F(AdPlacements, ManagerSurvivesSceneLoads) {
  engine.scenes().add("Other", [](engine::Engine& e) {
    e.createObject("Banners")->addComponent<BannerAdManager>();
  });
  engine.scenes().load("Other");
  EXPECT_EQ(BannerAdManager::instance.get(), manager);
  EXPECT_EQ(engine.findObjectsOfType<BannerAdManager>().size(), 1u);
}

TEST_F(AdPlacements, RectangleBannerWithoutIndexUsesPlacementFour) {
  engine::LogCapture log;
  manager->ShowRectBanner();
  EXPECT_EQ(indices(AdCallKind::ShowBanner), std::vector<int>{4});
  EXPECT_TRUE(log.contains("rect banner called"));
}

// Both components work through the manager's single rectangle view. Enabling the second swaps 2
// for 3 on screen, and disabling the first then hides 3, although that banner belongs to the
// second. The single hide call shows that the swap itself sent none.
TEST_F(AdPlacements, SecondRectangularBannerReplacesTheFirstAndEitherHidesIt) {
  engine::LogCapture log;
  RectangularBanner* first = rectangularBanner(2);
  RectangularBanner* second = rectangularBanner(3);

  first->object().setActive(true);
  EXPECT_EQ(bannersOnScreen(), std::vector<int>{2});
  EXPECT_TRUE(log.contains("<color=green>rect banner called from : </color>banner2"));

  second->object().setActive(true);
  EXPECT_EQ(bannersOnScreen(), std::vector<int>{3});

  first->object().setActive(false);
  EXPECT_TRUE(bannersOnScreen().empty());
  EXPECT_TRUE(log.contains("$HideRectBanner$"));
  const auto hides = sdk().calls(AdCallKind::HideBanner);
  ASSERT_EQ(hides.size(), 1u);
  EXPECT_EQ(hides[0].detail, "view " + std::to_string(manager->rectBannerView.id()));
}

TEST_F(AdPlacements, DisablingBeforeAnyBannerWasShownSendsNothing) {
  engine::LogCapture log;
  // Enabled while the SDK was not there yet: nothing was shown.
  engine.destroy(engine.find("AdSdk"));
  // The frame lets the destruction finish, so the banner below is enabled with no SDK present.
  engine.advanceFrame(kFrame);
  RectangularBanner* banner = rectangularBanner(2);
  banner->object().setActive(true);
  // The SDK is back before the banner is disabled, so silence cannot be put down to its absence:
  // the hide must be skipped because nothing had been shown.
  addSdkHost();
  sdk().clearCalls();

  banner->object().setActive(false);
  EXPECT_TRUE(sdk().calls().empty());
  EXPECT_FALSE(log.contains("$HideRectBanner$"));
}

// Here the SDK is missing for both enabling and disabling. Its call record can still be read
// through sdk() after the host object is gone.
TEST_F(AdPlacements, WithoutTheSdkInstanceRectangularBannersDoNothing) {
  engine.destroy(engine.find("AdSdk"));
  engine.advanceFrame(kFrame);
  ASSERT_FALSE(platform::AdMediation::instanceExists());
  sdk().clearCalls();
  RectangularBanner* banner = rectangularBanner(2);
  banner->object().setActive(true);
  banner->object().setActive(false);
  EXPECT_TRUE(sdk().calls().empty());
}

// Only ShowBanner calls are counted, since without a manager there is nothing to show the banner
// through.
TEST_F(AdPlacements, RectangularBannerWithoutManagerIsHarmless) {
  engine.destroy(manager);
  engine.advanceFrame(kFrame);
  RectangularBanner* banner = rectangularBanner(2);
  banner->object().setActive(true);
  banner->object().setActive(false);
  EXPECT_EQ(count(AdCallKind::ShowBanner), 0);
}

// The rectangle stays when the smart banner is hidden, which would fail if the two shared a view.
TEST_F(AdPlacements, SmartBannerHasAViewOfItsOwn) {
  auto* smart = engine.createObject("Smart")->addComponent<SmartBannerScript>();
  rectangularBanner(2)->object().setActive(true);
  smart->ShowSmartBanner(1);
  EXPECT_EQ(bannersOnScreen(), (std::vector<int>{2, 1}));
  smart->HiddSmartBanner();
  EXPECT_EQ(bannersOnScreen(), std::vector<int>{2});
}

// Unlike the banner manager, where the first one created stays the instance, the latest wins here.
// CallAd and DestroyAd send nothing to the SDK, and the last check pins the numeric value of
// BottomRight.
TEST_F(AdPlacements, IconAdManagerInstanceIsTheLastCreated) {
  engine.createObject("A")->addComponent<IconAdManager>();
  auto* last = engine.createObject("B")->addComponent<IconAdManager>();
  EXPECT_EQ(IconAdManager::instance.get(), last);
  sdk().clearCalls();
  last->CallAd(0, PositionLocation::BottomRight);
  last->DestroyAd(0, PositionLocation::TopCenter);
  EXPECT_TRUE(sdk().calls().empty());
  EXPECT_EQ(static_cast<int>(PositionLocation::BottomRight), 8);
}

}  // namespace
