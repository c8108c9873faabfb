/*
 * Exercises the store controller on the fixture's four ships: stepping round the ring, buying,
 * unlocking by video, the timed messages and the stat bars. A typical test seeds the saved keys,
 * opens the store through the menu, steps to a ship and acts, then checks the saved keys and the
 * labels, which have to agree. Timers and bar fills move only as frames are advanced. The last
 * test repeats one purchase on a database file, stopping it at successive points.
 */
#include "menus/store_manager.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/core/log.h"
#include "framework/saved_keys.h"
#include "menus/menu_fixture.h"
#include "support/kill_points.h"
#include "support/temp_dir.h"

namespace keys = Orvik::SavedKeys;
using menus_test::kFrame;

class Store : public menus_test::MenuScene {
 protected:
  // The final clicked() throws away any click made by opening the store, so that a later one
  // belongs to the test.
  void openStore() {
    open();
    menu->OnclickStore();
    clicked();
  }
  // Steps the ring to ship `index` from ship 0.
  void showShip(int index) {
    // Next() is relative, so this lands on `index` only from ship 0: showShip(2) with ship 1 on
    // screen would end on ship 3.
    for (int i = 0; i < index; ++i) store->Next();
  }
  bool isShown(int ship) const { return models[ship]->activeSelf(); }
};

TEST_F(Store, FirstStartOwnsShipZeroOnlyAndOpensOnIt) {
  openStore();
  EXPECT_EQ(keys().getInt(keys::kTotalCash), 100);
  EXPECT_EQ(keys().getInt(keys::PlayerLock(0)), 1);
  for (int i = 1; i < 4; ++i) {
    EXPECT_TRUE(keys().hasKey(keys::PlayerLock(i)));
    EXPECT_EQ(keys().getInt(keys::PlayerLock(i)), 0);
  }
  EXPECT_EQ(keys().getInt(keys::kUnlockedElements), 1);
  EXPECT_EQ(keys().getInt(keys::kSelectedPlayer), 0);
  EXPECT_EQ(wallet->text, "100");
  EXPECT_EQ(nameLabel->text, "Corsair");
  EXPECT_EQ(buyLabel->text, "NEXT");
  EXPECT_FALSE(lock->object().activeSelf());
  EXPECT_TRUE(isShown(0));
  EXPECT_FALSE(isShown(1));
}

TEST_F(Store, LaterStartsKeepSavedOwnership) {
  keys().setInt(keys::PlayerLock(0), 1);
  keys().setInt(keys::PlayerLock(2), 1);
  keys().setInt(keys::kTotalCash, 7);
  openStore();
  EXPECT_EQ(keys().getInt(keys::PlayerLock(2)), 1);
  EXPECT_EQ(wallet->text, "7");
}

// With four ships, Previous() from 0 goes to 3 and Next() from 3 goes to 0. OldIndex keeps the
// ship just left, whose model is hidden.
TEST_F(Store, TheRingWrapsBothWays) {
  openStore();
  store->Previous();
  EXPECT_TRUE(clicked());
  EXPECT_EQ(store->Index, 3);
  EXPECT_EQ(store->OldIndex, 0);
  EXPECT_EQ(nameLabel->text, "Bastion");
  EXPECT_EQ(priceLabel->text, "1000");
  EXPECT_EQ(buyLabel->text, "BUY");
  EXPECT_TRUE(lock->object().activeSelf());
  EXPECT_TRUE(isShown(3));
  EXPECT_FALSE(isShown(0));

  store->Next();
  EXPECT_EQ(store->Index, 0);
  EXPECT_EQ(nameLabel->text, "Corsair");
  EXPECT_TRUE(isShown(0));
  EXPECT_FALSE(isShown(3));
}

TEST_F(Store, AWalletExactlyEqualToThePriceBuysTheShipAndLeavesZero) {
  // Marlin costs 300, so 300 - 300 leaves 0 and the price check has to accept equality.
  keys().setInt(keys::kTotalCash, 300);
  openStore();
  showShip(1);
  store->Buy();
  EXPECT_TRUE(clicked());
  EXPECT_EQ(keys().getInt(keys::kTotalCash), 0);
  EXPECT_EQ(wallet->text, "0");
  EXPECT_EQ(keys().getInt(keys::PlayerLock(1)), 1);
  EXPECT_EQ(keys().getInt(keys::kUnlockedElements), 2);
  EXPECT_EQ(buyLabel->text, "NEXT");
  EXPECT_TRUE(shown(dialoguePanel));
  EXPECT_EQ(dialogueText(), "Purchased!");
  // Buying does not select; the next press does, and goes on to the levels.
  EXPECT_EQ(keys().getInt(keys::kSelectedPlayer), 0);
  store->Buy();
  EXPECT_EQ(keys().getInt(keys::kSelectedPlayer), 1);
  EXPECT_TRUE(shown(levelSelectionPanel));
  EXPECT_FALSE(shown(storePanel));
  EXPECT_FALSE(shown(storeDisplay));
  EXPECT_EQ(keys().getInt(keys::kTotalCash), 0);
}

// One more than this count would overflow a 32-bit integer, so the purchase goes through while the
// count stays at its limit.
TEST_F(Store, AFullShipCountStaysFullOnAPurchase) {
  keys().setInt(keys::kTotalCash, 300);
  keys().setInt(keys::kUnlockedElements, std::numeric_limits<int32_t>::max());
  openStore();
  showShip(1);
  store->Buy();
  EXPECT_EQ(keys().getInt(keys::PlayerLock(1)), 1);
  EXPECT_EQ(keys().getInt(keys::kUnlockedElements), std::numeric_limits<int32_t>::max());
}

TEST_F(Store, TooLittleCashShowsNotEnoughCoinsAndChangesNothing) {
  keys().setInt(keys::kTotalCash, 299);
  openStore();
  showShip(1);
  engine::LogCapture log;
  store->Buy();
  EXPECT_TRUE(log.contains("Not Enough Coins!"));
  EXPECT_EQ(dialogueText(), "Not Enough Coins!");
  EXPECT_TRUE(shown(dialoguePanel));
  EXPECT_EQ(keys().getInt(keys::kTotalCash), 299);
  EXPECT_EQ(keys().getInt(keys::PlayerLock(1)), 0);
  EXPECT_EQ(keys().getInt(keys::kUnlockedElements), 1);
  EXPECT_EQ(buyLabel->text, "BUY");
}

TEST_F(Store, TheButtonOnAnOwnedShipChangesNoCashAndNoOwnership) {
  keys().setInt(keys::kTotalCash, 5000);
  openStore();
  store->Buy();
  EXPECT_EQ(keys().getInt(keys::kTotalCash), 5000);
  EXPECT_EQ(keys().getInt(keys::kUnlockedElements), 1);
  EXPECT_FALSE(shown(dialoguePanel));
}

TEST_F(Store, AMessageStaysThreeSecondsAndASecondOneReplacesItForItsOwnThree) {
  openStore();
  showShip(1);
  store->Buy();  // not enough
  // The first message is due to go at 3 s; the second starts at 2 s and is due at 5 s. The checks
  // fall at 4.5 s, still shown, and 5.1 s, gone.
  engine.advanceSeconds(2, kFrame);
  store->AddCashWatchVideo();
  EXPECT_EQ(dialogueText(), "Watch to Get Cash");
  // The first message's hide (due at 3 s) must not cut the second short.
  engine.advanceSeconds(2.5, kFrame);
  EXPECT_TRUE(shown(dialoguePanel));
  engine.advanceSeconds(0.6, kFrame);
  EXPECT_FALSE(shown(dialoguePanel));
}

TEST_F(Store, MessagesWaitInGameTime) {
  openStore();
  store->AddCashWatchVideo();
  // Four seconds of frames at scale 0 use up none of the message's three; it takes 3.1 s at scale
  // 1 to end it.
  engine.time().setTimeScale(0);
  engine.advanceSeconds(4, kFrame);
  EXPECT_TRUE(shown(dialoguePanel));
  engine.time().setTimeScale(1);
  engine.advanceSeconds(3.1, kFrame);
  EXPECT_FALSE(shown(dialoguePanel));
}

TEST_F(Store, BarsFillAtOneBarPerSecondAndEndOnTheirTargets) {
  openStore();
  showShip(1);  // every figure at its maximum
  EXPECT_EQ(hpBar->fillAmount(), 0);
  engine.advanceSeconds(0.5, kFrame);
  // The tolerance of 0.05 allows for three frames. The checks after 1.1 s can be exact because a
  // fill ends on its target and not merely near it.
  EXPECT_NEAR(hpBar->fillAmount(), 0.5, 0.05);
  engine.advanceSeconds(0.6, kFrame);
  for (engine::Image* bar : {hpBar.get(), armorBar.get(), speedBar.get(), turnBar.get()})
    EXPECT_EQ(bar->fillAmount(), 1);

  store->Next();  // every figure 0
  engine.advanceSeconds(1, kFrame);
  EXPECT_EQ(hpBar->fillAmount(), 0);
  // No time passes between the two steps from Trident through Marlin to Corsair, so the fill
  // towards Marlin's figures must give way to Corsair's.
  store->Previous();
  store->Previous();  // Corsair: 40 of 100, 3 of 10
  engine.advanceSeconds(1.1, kFrame);
  EXPECT_FLOAT_EQ(hpBar->fillAmount(), 0.4f);
  EXPECT_FLOAT_EQ(armorBar->fillAmount(), 0.3f);
}

TEST_F(Store, ShowingAnotherShipMidFillEndsOnTheNewShipsFigures) {
  openStore();
  showShip(1);
  // The bar is at about 0.3 and rising to 1 when Trident replaces Marlin; an old fill left running
  // would pull it away from 0.
  engine.advanceSeconds(0.3, kFrame);
  store->Next();  // figures 0
  engine.advanceSeconds(1.5, kFrame);
  EXPECT_EQ(hpBar->fillAmount(), 0);
}

TEST_F(Store, BarsStillFillAfterAPurchaseAndAMessage) {
  keys().setInt(keys::kTotalCash, 300);
  openStore();
  showShip(1);
  store->Buy();
  engine.advanceSeconds(1.1, kFrame);
  EXPECT_EQ(hpBar->fillAmount(), 1);
}

TEST_F(Store, AFigureAboveItsMaximumFillsTheWholeBar) {
  // Set before opening because build() copies the figures at load. 150 of 100 would be 1.5, and
  // the bar is held at 1.
  ships[0].hp = 150;
  openStore();
  engine.advanceSeconds(1.1, kFrame);
  EXPECT_EQ(hpBar->fillAmount(), 1);
}

TEST_F(Store, UnlockByVideoOwnsTheShownShipAndKeepsTheWallet) {
  // Trident costs 500, so with 42 in the wallet only the video can have unlocked it.
  keys().setInt(keys::kTotalCash, 42);
  openStore();
  showShip(2);
  store->WatchADGetFreeCoins();
  ASSERT_TRUE(video->object().activeSelf());
  EXPECT_EQ(video->TitleText->text, "Unlock Ship");
  EXPECT_EQ(video->RewardforText->text, "Watch video ad to unlock Ship.");
  watchVideo();
  EXPECT_FALSE(video->object().activeSelf());
  EXPECT_EQ(keys().getInt(keys::PlayerLock(2)), 1);
  EXPECT_EQ(keys().getInt(keys::kUnlockedElements), 2);
  EXPECT_EQ(keys().getInt(keys::kTotalCash), 42);
  EXPECT_EQ(buyLabel->text, "NEXT");
}

TEST_F(Store, CashVideoRewardAddsAHundred) {
  keys().setInt(keys::kTotalCash, 250);
  openStore();
  store->RewardForWatchVideo();
  EXPECT_EQ(keys().getInt(keys::kTotalCash), 350);
  EXPECT_EQ(wallet->text, "350");
}

TEST_F(Store, ReopeningShowsTheShipLastShown) {
  openStore();
  showShip(2);
  // The scene is not reloaded, so the store keeps its index between visits.
  store->BackToMenu();
  EXPECT_TRUE(shown(menuPanel));
  EXPECT_FALSE(shown(storeDisplay));
  menu->OnclickStore();
  EXPECT_TRUE(shown(storeDisplay));
  EXPECT_EQ(nameLabel->text, "Trident");
  EXPECT_TRUE(isShown(2));
  EXPECT_FALSE(isShown(0));
}

// A kill at any write or sync of a purchase leaves the file before it (cash
// kept, ship for sale) or after it (paid and owned), never in between.
TEST_F(Store, AKillAtAnyWriteOfAPurchaseLeavesItWholeOrUndone) {
  namespace kp = test_support::kill_points;
  const std::vector<std::string> names = {std::string(keys::kTotalCash), keys::PlayerLock(1),
                                          std::string(keys::kUnlockedElements)};
  const std::map<std::string, int32_t> before = {{names[0], 300}, {names[1], 0}, {names[2], 1}};
  const std::map<std::string, int32_t> after = {{names[0], 0}, {names[1], 1}, {names[2], 2}};
  int kills = 0;
  // Each round stops the purchase one point later; the first round that runs to the end finishes
  // the loop.
  for (long n = 1; n < 200; ++n) {
    // A fresh file each round keeps one purchase from being found by the next.
    test_support::TempDir dir;
    const auto file = dir / "progress.sqlite";
    const bool killed = kp::runKilledAt(n, [&](long killAt) {
      engine.setStore(engine::SqliteStore::open(file));
      keys().setInt(keys::kTotalCash, 300);
      openStore();
      showShip(1);
      // Armed only now, so the writes made while opening the store do not count as points of the
      // purchase.
      kp::arm(killAt);
      store->Buy();
    });
    bool opened = false;
    const auto found = kp::readInts(file, names, &opened);
    ASSERT_TRUE(opened) << "kill point " << n;
    EXPECT_TRUE(found == before || found == after)
        << "kill point " << n << ": cash " << found.at(names[0]) << ", owned " << found.at(names[1])
        << ", count " << found.at(names[2]);
    if (!killed) {
      EXPECT_EQ(found, after);
      break;
    }
    ++kills;
  }
  // Without this the test could pass with no kill having happened at all.
  EXPECT_GE(kills, 2);
}
