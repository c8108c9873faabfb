// The menu scene as the game builds it: the back key over the daily reward,
// focus loss on the main menu, and the store's unlock-by-video offer, with
// taps through the pointer.

#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "engine/store/key_value_store.h"
#include "menus/store_manager.h"
#include "support/real_game.h"

namespace {

namespace keys = Orvik::SavedKeys;
using platform::AdCallKind;
using test_support::RealGame;

constexpr const char* kQuit = "Canvas/QuitPanel";
constexpr const char* kReward = "Canvas/DailyRewardPanel";
constexpr const char* kOffer = "Canvas/VideoPanel";

size_t interstitials() {
  return platform::AdMediation::instance().calls(AdCallKind::ShowInterstitial).size();
}

TEST(RealMenu, BackOverTheDailyRewardPutsItAsideWithoutTheQuitDialog) {
  RealGame g;
  g.toMenu();
  ASSERT_TRUE(g.shown(kReward));  // a first start
  const int cash = g.keys().getInt(keys::kTotalCash);
  const size_t before = interstitials();
  g.back();
  EXPECT_FALSE(g.shown(kReward));
  EXPECT_FALSE(g.shown(kQuit));
  EXPECT_EQ(interstitials(), before);
  EXPECT_EQ(g.keys().getInt(keys::kTotalCash), cash);
  EXPECT_EQ(g.timeScale(), 1);
  g.back();  // now the main menu is on top
  EXPECT_TRUE(g.shown(kQuit));
  EXPECT_EQ(g.modalsShown(), 1);
  EXPECT_EQ(g.timeScale(), 0);
}

TEST(RealMenu, FocusLossOnTheMainMenuIsNeverTheBackKey) {
  RealGame g;
  g.toMenu();
  g.tap("Canvas/DailyRewardPanel/Box/Claim");
  const size_t before = interstitials();
  g.loseFocus();
  g.regainFocus();
  EXPECT_EQ(interstitials(), before);
  EXPECT_FALSE(g.shown(kQuit));
  EXPECT_TRUE(g.shown("Canvas/MenuPanel"));
  EXPECT_FALSE(engine::application(g.engine).quitRequested());
}

TEST(RealMenu, TheUnlockOfferCoversTheStoreAndIsMadeOnlyForALockedShip) {
  RealGame g;
  g.toMenu();
  g.tap("Canvas/DailyRewardPanel/Box/Claim");
  ASSERT_TRUE(g.tap("Canvas/MenuPanel/Store"));
  g.frames(2);
  Orvik::StoreManager* store = Orvik::StoreManager::Instance();
  ASSERT_EQ(store->Index, 0);  // owned from the start
  EXPECT_FALSE(g.shown("Canvas/StorePanel/UnlockByVideo"));
  ASSERT_TRUE(g.tap("Canvas/StorePanel/Next"));
  ASSERT_EQ(g.keys().getInt(keys::PlayerLock(1)), 0);
  ASSERT_TRUE(g.tap("Canvas/StorePanel/UnlockByVideo"));
  ASSERT_TRUE(g.shown(kOffer));

  // Under the offer nothing takes a tap: the ship stays, the button too.
  for (const char* under : {"Canvas/StorePanel/Next", "Canvas/StorePanel/Previous",
                            "Canvas/StorePanel/Buy", "Canvas/StorePanel/Back"})
    EXPECT_FALSE(g.tap(under)) << under;
  EXPECT_EQ(store->Index, 1);
  EXPECT_TRUE(g.shown("Canvas/StorePanel"));
  EXPECT_EQ(g.modalsShown(), 1);

  // Drawn over everything of the store, the stats included.
  const auto items = engine::uiEvents(g.engine).drawList();
  auto at = [&](std::string_view name) {
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].object->name() == name) return static_cast<int>(i);
    return -1;
  };
  EXPECT_GT(at("VideoPanel"), at("Info"));
  EXPECT_GT(at("VideoPanel"), at("HPBar"));

  g.back();  // declined
  EXPECT_FALSE(g.shown(kOffer));
  EXPECT_EQ(g.keys().getInt(keys::PlayerLock(1)), 0);
  ASSERT_TRUE(g.tap("Canvas/StorePanel/UnlockByVideo"));
  ASSERT_TRUE(g.tap("Canvas/VideoPanel/WatchVideo"));
  g.seconds(1.5);
  EXPECT_FALSE(g.shown(kOffer));
  EXPECT_EQ(g.keys().getInt(keys::PlayerLock(1)), 1);
  EXPECT_EQ(g.keys().getInt(keys::kUnlockedElements), 2);
  EXPECT_FALSE(g.shown("Canvas/StorePanel/UnlockByVideo"));  // owned now

  // Asked again for an owned ship, the store offers nothing.
  store->WatchADGetFreeCoins();
  EXPECT_FALSE(g.shown(kOffer));
  EXPECT_EQ(g.keys().getInt(keys::kUnlockedElements), 2);
}

}  // namespace

namespace {

TEST(RealMenu, WhileTheLevelLoadsASecondTapReachesNothing) {
  RealGame g;
  g.toMenu();
  g.tap("Canvas/DailyRewardPanel/Box/Claim");
  ASSERT_TRUE(g.tap("Canvas/MenuPanel/Play"));
  g.frames(2);
  ASSERT_TRUE(g.tap("Canvas/LevelSelectionPanel/Level1"));
  ASSERT_TRUE(g.tap("Canvas/LevelSelectionPanel/Play"));
  EXPECT_TRUE(g.shown("Canvas/LoadingPanel"));
  for (const char* second : {"Canvas/LevelSelectionPanel/Back", "Canvas/LevelSelectionPanel/Play",
                             "Canvas/LevelSelectionPanel/Level1"})
    EXPECT_FALSE(g.tap(second)) << second;
  g.back();  // nor does the back key
  EXPECT_TRUE(g.waitForScene("GamePlay"));
}

}  // namespace
